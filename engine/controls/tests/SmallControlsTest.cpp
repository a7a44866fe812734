#include "engine/controls/CheckTreeSupport.h"
#include "engine/controls/FileDialogs.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/OwnedForms.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(OwnedForms, WheelPassing) {
    EXPECT_TRUE(PassWheelToOwner(etAllPass, true, true));
    EXPECT_FALSE(PassWheelToOwner(etNCPass, true, false)); // over the tool window: its own
    EXPECT_TRUE(PassWheelToOwner(etNCPass, false, false)); // outside: the owner
    EXPECT_FALSE(PassWheelToOwner(etNCPass, false, true)); // a dropped-down combo keeps it
    EXPECT_FALSE(PassWheelToOwner(etNone, false, false));
}

TEST(OwnedForms, OwnersStayListedWhileTheyOwnAForm) {
    TOwnedFormRegistry r;
    int owner = 0, a = 0, b = 0;
    r.Register(&a, &owner);
    r.Register(&b, &owner);
    EXPECT_EQ(r.OwnerCount(), 1u);
    EXPECT_EQ(r.FormsOf(&owner).size(), 2u);
    r.Unregister(&a);
    EXPECT_TRUE(r.IsOwner(&owner));
    r.Unregister(&b);
    EXPECT_FALSE(r.IsOwner(&owner));
    r.Unregister(&b); // twice: nothing
    EXPECT_EQ(r.FormCount(), 0u);
}

TEST(CheckTreeSupport, TickEpsAndDoubleClickWindow) {
    EXPECT_EQ(TickEpsFromTimeIncrement(156250), 16u);
    EXPECT_EQ(TickEpsFromTimeIncrement(0), 100u);
    uint32_t now = 100000;
    TCheckTvSupCore s([&] { return now; }, 500, 4, 4, 156250);
    s.Clear();
    EXPECT_FALSE(s.InDoubleClickTime());
    s.UpdateTime();
    now += 515;
    EXPECT_TRUE(s.InDoubleClickTime());
    now += 1;
    EXPECT_FALSE(s.InDoubleClickTime());
}

TEST(CheckTreeSupport, DragThresholds) {
    uint32_t now = 0;
    TCheckTvSupCore s([&] { return now; }, 500, 4, 4, 0);
    EXPECT_FALSE(s.CanDrag(true, {100, 100})); // no press recorded
    s.UpdateMouseDownPos({10, 10});
    EXPECT_FALSE(s.CanDrag(true, {14, 14}));
    EXPECT_TRUE(s.CanDrag(true, {15, 10}));
    EXPECT_TRUE(s.CanDrag(true, {10, 5}));
    EXPECT_FALSE(s.CanDrag(false, {50, 50}));
    s.OnCanDrag = [](TWndPoint, TWndPoint c) { return c.X == 11; };
    EXPECT_TRUE(s.CanDrag(true, {11, 10}));
    s.ClearMouseDown();
    EXPECT_FALSE(s.CanDrag(true, {11, 10}));
}

namespace {
struct CountingDialogs : IMessageDialogs {
    int shown = 0;
    std::string last;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        ++shown;
        last = r.Msg;
        return mrOk;
    }
};
} // namespace

TEST(FileDialogs, UnsafeNamesAreChosenAgain) {
    EXPECT_TRUE(IsAnsiSafeFileName("/data/図面1.dov"));
    EXPECT_FALSE(IsAnsiSafeFileName("/data/\xF0\x9F\x98\x80.dov")); // an emoji has no code-page form
    CountingDialogs d;
    IMessageDialogs* prev = SetMessageDialogs(&d);
    int runs = 0;
    bool ok = ExecuteDlgAnsiSafe([&](std::string& name) {
        name = ++runs == 1 ? "/data/\xE2\x91\xA0\xF0\x9F\x98\x80.dov" : "/data/a.dov";
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(d.shown, 1);
    EXPECT_EQ(d.last, kAnsiUnsafeFileNameMessage);
    EXPECT_FALSE(ExecuteDlgAnsiSafe([](std::string&) { return false; }));
    SetMessageDialogs(prev);
    std::string dir = "/home/u", file = "a.dov";
    MergeInitialDir(dir, file);
    EXPECT_EQ(file, "/home/u/a.dov");
    EXPECT_EQ(dir, "");
    dir = "/home/u";
    file = "sub/a.dov";
    MergeInitialDir(dir, file);
    EXPECT_EQ(file, "sub/a.dov");
    EXPECT_EQ(dir, "/home/u");
}
