#include "engine/controls/ui/ProgressForm.h"

#include <gtest/gtest.h>

#include "WidgetApp.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace kel;
using kel::testing::WidgetTest;

namespace {
struct SharedProgress : WidgetTest {
    uint32_t now = 5000;
    std::unique_ptr<QWidget> main, other;
    void SetUp() override {
        WidgetTest::SetUp();
        SetProgressClock([this] { return now; });
        main = std::make_unique<QWidget>();
        main->show();
        other = std::make_unique<QWidget>();
        other->show();
    }
    void TearDown() override {
        ProgressFree();
        SetProgressClock(nullptr);
    }
};
} // namespace

TEST_F(SharedProgress, ThrottledTitleAndDisabledWindows) {
    ProgressCreate(main.get());
    TProgressForm* first = ProgressForm();
    ProgressCreate(nullptr); // a nested operation shares the first window
    EXPECT_EQ(ProgressForm(), first);
    ProgressSetMax(1000);
    ProgressSetTitle("変換中");
    ProgressStart();
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(main->isEnabled()); // the owner is blocked by the modal window
    EXPECT_EQ(QApplication::activeModalWidget(), first);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(first->isVisible());
    ProgressSetPos(0);
    EXPECT_EQ(first->lblTitle->text(), "変換中(1/1,000)");
    now += 50;
    ProgressSetPos(500);
    EXPECT_EQ(first->Bar1->value(), 0);
    ProgressSetPos(999);
    EXPECT_EQ(first->lblTitle->text(), "変換中(999/1,000)");
    EXPECT_EQ(first->Bar1->value(), 99);
    ProgressFree();
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(other->isEnabled());
    ProgressFree(); // without a form: nothing
    EXPECT_FALSE(ProgressIsCancel());
}

TEST_F(SharedProgress, CancelButtonAndCloseRequests) {
    ProgressCreate(main.get());
    ProgressStart();
    TProgressForm* f = ProgressForm();
    QCloseEvent refused;
    QApplication::sendEvent(f, &refused);
    EXPECT_TRUE(f->isVisible()); // no cancel offered: closing is refused
    EXPECT_FALSE(ProgressIsCancel());
    ProgressShowCancel();
    EXPECT_FALSE(ProgressIsCancel());
    EXPECT_GE(f->height(), f->BtnCancel->geometry().bottom() + 4);
    f->BtnCancel->click();
    EXPECT_TRUE(ProgressIsCancel());
    ProgressShowCancel(); // clears the earlier request
    EXPECT_FALSE(ProgressIsCancel());
    QCloseEvent asCancel;
    QApplication::sendEvent(f, &asCancel);
    EXPECT_TRUE(ProgressIsCancel());
    EXPECT_TRUE(f->isVisible());
}

TEST_F(WidgetTest, TwoBarFormSteps) {
    QWidget owner, other;
    owner.show();
    other.show();
    TProgress2Form f(&owner);
    f.InitProgress(std::vector<int32_t>{10, 30});
    f.ShowProgress();
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(f.isEnabled());
    f.SetPosition(5);
    EXPECT_EQ(f.Bar->value(), 50);
    EXPECT_EQ(f.BarAll->value(), 12);
    f.NextStep();
    f.SetPosition(15);
    EXPECT_EQ(f.Bar->value(), 50);
    EXPECT_EQ(f.BarAll->value(), 62);
    f.NextStep();
    EXPECT_EQ(f.Bar->value(), 100);
    EXPECT_EQ(f.BarAll->value(), 100);
    f.SetBarCaption("断面");
    EXPECT_EQ(f.BarCaption(), "断面");
    EXPECT_FALSE(f.IsCancel());
    f.HideProgress();
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(f.isVisible());
}
