// The programs' application object: a command whose handler throws ends
// with an error box and the program goes on, the window answering the
// next click; the silent abort ends a command without a box.
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelApplication.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include "WidgetApp.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace kel;
using kel::testing::WidgetTest;

namespace {

// The boxes shown, noted instead.
struct TNotedBoxes : IMessageDialogs {
    std::vector<TMessageRequest> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r);
        return mrOk;
    }
};

struct KelApplicationTest : WidgetTest {
    void SetUp() override {
        WidgetTest::SetUp();
        Previous = SetMessageDialogs(&Boxes);
    }
    void TearDown() override { SetMessageDialogs(Previous); }
    TNotedBoxes Boxes;
    IMessageDialogs* Previous = nullptr;
};

} // namespace

TEST_F(KelApplicationTest, TheApplicationIsTheProgramsOwn) {
    EXPECT_NE(dynamic_cast<TKelApplication*>(QCoreApplication::instance()), nullptr);
}

TEST_F(KelApplicationTest, AFailingCommandShowsItsErrorAndTheProgramGoesOn) {
    const struct {
        const char* What;
        std::function<void()> Throw;
        const char* Box; // nullptr: no box
    } cases[] = {
        {"an error of ours: its own message",
         [] {
             throw EWriteError(
                 "ファイル \"/p/a.APE\" に書き込めません。ディスクに十分な空き領域がありません。");
         },
         "ファイル \"/p/a.APE\" に書き込めません。ディスクに十分な空き領域がありません。"},
        {"no memory", [] { throw std::bad_alloc(); }, "メモリが不足しています。操作を中止しました。"},
        {"a library's error: what it says, after a general line",
         [] { throw std::runtime_error("vector::at"); },
         "予期しないエラーが発生しました。操作を中止しました。\nvector::at"},
        {"anything else", [] { throw 42; }, "予期しないエラーが発生しました。操作を中止しました。"},
        {"the silent abort", [] { throw EAbort(); }, nullptr},
    };
    QPushButton button(QStringLiteral("実行"));
    button.resize(120, 30);
    button.show();
    std::function<void()> command;
    int ran = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++ran;
        if (command)
            command();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Boxes.Shown.clear();
        ran = 0;
        // By a click, and from a timer.
        command = c.Throw;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTimer::singleShot(0, c.Throw);
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1);
        ASSERT_EQ(Boxes.Shown.size(), c.Box ? 2u : 0u);
        for (const TMessageRequest& r : Boxes.Shown) {
            EXPECT_EQ(r.Msg, c.Box);
            EXPECT_EQ(r.DlgType, mtError);
        }
        // The window answers the next click.
        command = nullptr;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(ran, 2);
        EXPECT_EQ(Boxes.Shown.size(), c.Box ? 2u : 0u);
    }
}
