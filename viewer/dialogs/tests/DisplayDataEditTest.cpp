// The display data dialog's working copies: editing without Apply leaves
// the scene alone; Apply writes back with exactly the rebuilds needed; an
// invalid copy is refused before anything is written.
#include "viewer/dialogs/tests/DisplayDataScene.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace kel {
namespace {

// Each test on its own scene.
struct DisplayDataEdit : ::testing::Test, test::DisplayDataScene {
    DisplayDataEdit()
        : test::DisplayDataScene(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
};

TEST_F(DisplayDataEdit, EditingWithoutApplyLeavesTheScene) {
    {
        TDisplayDataEdit e(ape, &loader, master);
        ASSERT_EQ(2, e.ListCount());
        e.GetRoute(0)->FOfkPitch = 5;
        e.MoveDown(0);
        std::vector<std::string> w;
        EXPECT_EQ(2, e.AddRoute(&c.ctl, w));
    }
    ASSERT_EQ(2, ape.RouteList()->Count());
    EXPECT_EQ(&a.ctl, Route(0)->DataFileCtl());
    EXPECT_EQ(20.0, Route(0)->FOfkPitch);
}

TEST_F(DisplayDataEdit, ApplyRebuildsOnlyTheChangedRouteAndTwiceOnlyRepaints) {
    TDisplayDataEdit e(ape, &loader, master);
    e.GetRoute(1)->FOfkPitch = 5;
    test::TWindow w;
    TDisplayDataEdit::TApplyResult r = e.Apply(w);
    EXPECT_EQ(5.0, Route(1)->FOfkPitch);
    EXPECT_EQ(20.0, Route(0)->FOfkPitch);
    EXPECT_EQ(std::vector<int>{1}, r.ChangedRoutes);
    EXPECT_EQ(1, w.rebuilds);
    EXPECT_EQ(std::vector<int>{1}, w.rebuilt);
    EXPECT_FALSE(w.all);
    EXPECT_EQ(1, w.updates);
    EXPECT_EQ(-1, w.viewpoint);
    // Nothing changed since: only a repaint, and the master is not written.
    r = e.Apply(w);
    EXPECT_FALSE(r.Rebuilt);
    EXPECT_FALSE(r.MasterSaved);
    EXPECT_EQ(1, w.rebuilds);
    EXPECT_EQ(1, w.repaints);
}

TEST_F(DisplayDataEdit, ReorderingChangesTheOrderWithoutARebuild) {
    TDisplayDataEdit e(ape, &loader, master);
    TRDRoute* first = Route(0);
    EXPECT_FALSE(e.MoveUp(0));
    EXPECT_TRUE(e.MoveDown(0));
    EXPECT_FALSE(e.MoveDown(1));
    test::TWindow w;
    const auto r = e.Apply(w);
    EXPECT_EQ(&b.ctl, Route(0)->DataFileCtl());
    EXPECT_EQ(first, Route(1)); // the same route object, moved
    EXPECT_FALSE(r.Rebuilt);
    EXPECT_EQ(0, w.rebuilds);
    EXPECT_EQ(1, w.repaints);
}

TEST_F(DisplayDataEdit, AddingAndDeletingRoutes) {
    TDisplayDataEdit e(ape, &loader, master);
    std::vector<std::string> warnings;
    EXPECT_EQ(-1, e.AddRoute(&a.ctl, warnings));
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("登録済みの線形データです", warnings[0]);
    EXPECT_EQ(2, e.AddRoute(&c.ctl, warnings));
    EXPECT_EQ(0, e.DeleteRoute(0)); // A goes; B takes its position
    EXPECT_EQ(2, e.ListCount());
    test::TWindow w;
    const auto r = e.Apply(w);
    ASSERT_EQ(2, ape.RouteList()->Count());
    EXPECT_EQ(&b.ctl, Route(0)->DataFileCtl());
    EXPECT_EQ(&c.ctl, Route(1)->DataFileCtl());
    EXPECT_TRUE(r.Rebuilt);
    EXPECT_EQ(1, r.NewRoute);
    EXPECT_EQ(1, w.viewpoint); // the viewpoint goes to the new route
    EXPECT_EQ(std::vector<int>{1}, w.rebuilt);
    EXPECT_TRUE(w.all); // B is the first route now: the scene's origin moves
}

TEST_F(DisplayDataEdit, AnInvalidEntryIsRefusedBeforeAnythingIsWritten) {
    TDisplayDataEdit e(ape, &loader, master);
    e.GetRoute(1)->FOfkPitch = 5;
    e.MoveDown(0);
    e.Entries().Add(); // an entry without alignment
    test::TWindow w;
    EXPECT_THROW(e.Apply(w), EKelError);
    ASSERT_EQ(2, ape.RouteList()->Count());
    EXPECT_EQ(&a.ctl, Route(0)->DataFileCtl());
    EXPECT_EQ(20.0, Route(1)->FOfkPitch);
    EXPECT_EQ(0, w.rebuilds + w.repaints);
}

TEST_F(DisplayDataEdit, MasterChoicesMarkSceneOnlyEntries) {
    TDisplayDataEdit e(ape, &loader, master);
    TMstColorList& local = e.SceneMst().ColorList();
    // Entry 0 is a built-in colour set the user master has as well.
    auto c0 = e.MasterChoice(kMstColor, 0);
    EXPECT_EQ(0, c0.Tag);
    EXPECT_EQ(e.GblIndexOf(kMstColor, 0), c0.ItemIndex);
    // A changed copy under the first entry's name, and one under a new name.
    const std::string sameName = local.Names()[0];
    const std::int32_t blue = local.Add(sameName, false);
    local.GetItem(blue)->Color[0] = 0x123456;
    local.GetItem(blue)->Count = 1;
    const std::int32_t red = local.Add("現場専用", false);
    local.GetItem(red)->Color[0] = 0x654321;
    local.GetItem(red)->Count = 1;
    const std::size_t userCount = e.UserMst().ColorList().Names().size();
    for (auto [idx, tag, name] :
         {std::tuple{blue, 1, sameName}, std::tuple{red, 2, std::string("現場専用")}}) {
        const auto ch = e.MasterChoice(kMstColor, idx);
        EXPECT_EQ(tag, ch.Tag);
        ASSERT_EQ(userCount + 1, ch.Items.size());
        EXPECT_EQ(int(userCount), ch.ItemIndex);
        EXPECT_EQ(name, ch.Items.back());
        EXPECT_LT(e.GblIndexOf(kMstColor, idx), 0);
    }
    // Registering the red one in the user master: found there afterwards,
    // and written to the master file by Apply.
    const std::int32_t added = e.AddMstItem(kMstColor, red);
    EXPECT_EQ(int(userCount), added);
    EXPECT_EQ(0, e.MasterChoice(kMstColor, red).Tag);
    EXPECT_EQ(red, e.LclIndexOf(kMstColor, added));
    test::TWindow w;
    EXPECT_TRUE(e.Apply(w).MasterSaved);
    TRDMST disk;
    disk.LoadFromFile(master);
    EXPECT_EQ(userCount + 1, disk.ColorList().Names().size());
}

TEST_F(DisplayDataEdit, ChoosingPlanDataFollowsThePlansShownRoutes) {
    TDisplayDataEdit e(ape, &loader, master);
    test::TPlan plan;
    plan.routes = {{u"/data/A.ARA", false, 0, 0},  // hidden: A goes
                   {u"/DATA/b.ara", true, 5, 0},   // shown, any case; one width block only
                   {u"/data/C.ARA", true, 0, -3},  // new
                   {u"/data/D.ARA", true, 0, 0},   // not in the project: skipped
                   {u"/data/B.ARA", true, -1, 0}}; // no width block: not shown
    TDisplayDataEdit::TPlanChoiceHost host;
    host.DataFileCtl = [&](const std::string& f) -> TDataFileCtl* {
        return f == "/data/C.ARA" ? &c.ctl : nullptr;
    };
    int links = 0;
    host.UpdateLinks = [&] { ++links; };
    std::string warning;
    ASSERT_EQ(TDisplayDataEdit::TPlanChoice::Chosen, e.ChoosePlan("/plans/P1.pln", &plan, host, warning));
    EXPECT_TRUE(warning.empty());
    EXPECT_EQ(1, links);
    ASSERT_EQ(2, e.ListCount());
    EXPECT_EQ(&b.ctl, e.GetRoute(0)->DataFileCtl());
    EXPECT_EQ(&c.ctl, e.GetRoute(1)->DataFileCtl());
    EXPECT_EQ(0, e.GetRoute(0)->OfkIdx());
    EXPECT_EQ(0, e.GetRoute(1)->JsfIdx());
    EXPECT_EQ("P1", e.GetRoute(1)->plnName());
    EXPECT_EQ("/plans/P1.pln", e.Entries().FPlnFileName);
    // The same file again (any case) changes nothing.
    EXPECT_EQ(TDisplayDataEdit::TPlanChoice::Same, e.ChoosePlan("/PLANS/p1.PLN", &plan, host, warning));
    EXPECT_EQ("選択中の線形検討データです", warning);
    EXPECT_EQ(2, e.ListCount());
    // Without the plan library only the name is taken.
    EXPECT_EQ(TDisplayDataEdit::TPlanChoice::NoInterface,
              e.ChoosePlan("/plans/P2.pln", nullptr, host, warning));
    EXPECT_EQ("/plans/P2.pln", e.Entries().FPlnFileName);
    EXPECT_EQ(2, e.ListCount());
}

// Where Apply puts the viewpoint: onto a new route; failing that, with a new
// platform, the eye onto the platforms' origin (angles kept); otherwise the
// viewpoint stays.
TEST_F(DisplayDataEdit, ViewpointAfterANewRouteOrPlatform) {
    plattest::LineFolder folder("vp");
    const std::string line = folder.AddStraight("線P", 1000, -500, 0, 100, 20);
    const std::string p1 = test::SavePlatform(folder, line, "P1", 0),
                      p2 = test::SavePlatform(folder, line, "P2", 1);
    ape.PFormList().Resolver = folder.Resolver();
    struct Case {
        const char* what;
        bool addRoute, addPForm, swapPForms;
        int viewpoint; // route the viewpoint goes to, -1 none
        bool eye;      // the eye goes to the platforms' origin
    } cases[] = {
        {"a new platform", false, true, false, -1, true},
        {"a new route and a new platform", true, true, false, 2, false},
        {"platforms reordered only", false, false, true, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ape.PFormList().Clear();
        ASSERT_EQ(ape.PFormList().AddDataFileCtl(folder.Ctl(p1)), 0);
        if (!k.addPForm)
            ASSERT_EQ(ape.PFormList().AddDataFileCtl(folder.Ctl(p2)), 1);
        while (ape.RouteList()->Count() > 2)
            ape.RouteList()->Delete(ape.RouteList()->Count() - 1);
        TDisplayDataEdit e(ape, &loader, master);
        std::vector<std::string> warnings;
        if (k.addRoute)
            ASSERT_EQ(2, e.AddRoute(&c.ctl, warnings));
        std::string warning;
        if (k.addPForm)
            ASSERT_EQ(e.AddPForm(folder.Ctl(p2), warning), 1);
        if (k.swapPForms)
            ASSERT_TRUE(e.MovePFormDown(0));
        test::TWindow w;
        w.vp = {1, 2, 3, 0.5, 0.25, 0.125};
        const auto r = e.Apply(w);
        EXPECT_TRUE(r.Rebuilt);
        EXPECT_EQ(w.viewpoint, k.viewpoint);
        EXPECT_EQ(r.EyeOnPForm, k.eye);
        EXPECT_EQ(w.vpSets, k.eye ? 1 : 0);
        const TViewPoint want =
            k.eye ? TViewPoint{1010, -500, 20, 0.5, 0.25, 0.125} : TViewPoint{1, 2, 3, 0.5, 0.25, 0.125};
        EXPECT_EQ(std::memcmp(&w.vp, &want, sizeof want), 0)
            << w.vp.eyeX << " " << w.vp.eyeY << " " << w.vp.eyeZ;
    }
}

} // namespace
} // namespace kel
