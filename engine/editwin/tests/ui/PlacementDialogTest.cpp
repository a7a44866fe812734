// "図面配置設定" opened from the window's placement button: the dialog
// shows the window's scale and centre, an edited scale is applied as one
// undo step, Cancel changes nothing, and "自動計算" shows the window's
// automatic scale.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/controls/tests/ui/UserTyping.h"

#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/editwin/ui/KelAD93Form.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>

using namespace kel;
using namespace kel::formtest;

namespace {

class PlacementDialogTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        TBrelStyle s;
        s.set(size_t(csLuFunctions));
        s.set(size_t(csArrangementBtn));
        Form->SetStyle(s);
        Form->resize(1900, 760);
        QApplication::processEvents();
        Button = Form->Button("sbnZuSetup");
        ASSERT_TRUE(Button && Button->isVisible());
    }
    void TearDown() override {
        WindowViewServices() = TWindowViewServices{};
        FormFixture::TearDown();
    }
    // Clicks the button; the dialog, once open, is handed to answer.
    void Open(std::function<void(TKelAD93Form&)> answer) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<TKelAD93Form*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d) << "the placement dialog is open";
            seen = true;
            answer(*d);
        });
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
    static void Type(TKelEdit* e, const char* text) { kel::testing::TypeInto(e, QString::fromUtf8(text)); }
    QToolButton* Button = nullptr;
};

} // namespace

TEST_F(PlacementDialogTest, EditedScaleIsAppliedAsOneUndoStep) {
    Open([](TKelAD93Form& d) {
        EXPECT_EQ(d.windowTitle(), "図面配置設定");
        EXPECT_EQ(d.DblEScale->Value(), 1000);
        EXPECT_EQ(d.DblECx->Value(), 1000);
        EXPECT_EQ(d.DblECy->Value(), 2000);
        EXPECT_FALSE(d.ChkAngle() || d.ChkCx() || d.ChkCy() || d.ChkZoom()) << "nothing edited yet";
        Type(d.DblEScale, "2000");
        EXPECT_TRUE(d.ChkScale());
        QTest::mouseClick(d.btn, Qt::LeftButton);
    });
    EXPECT_EQ(+p_->lpViewAngle[0]->nScale, 2000);
    EXPECT_EQ(+p_->lpViewAngle[0]->dX, 1000) << "an untouched centre stays";
    EXPECT_EQ(Form->Model().GetUndoList()->Count(), 1) << "only the edited value is recorded";
    EXPECT_TRUE(Form->Model().Modified());
    ASSERT_TRUE(Form->Model().UndoCommand());
    EXPECT_EQ(+p_->lpViewAngle[0]->nScale, 1000);
}

TEST_F(PlacementDialogTest, CancelChangesNothing) {
    Form->Model().SetModified(false);
    Open([](TKelAD93Form& d) {
        Type(d.DblEScale, "3000");
        Type(d.DblECx, "5");
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(+p_->lpViewAngle[0]->nScale, 1000);
    EXPECT_EQ(Form->Model().GetUndoList()->Count(), 0);
    EXPECT_FALSE(Form->Model().Modified());
}

TEST_F(PlacementDialogTest, AutoScaleShowsTheWindowsFit) {
    int32_t fitted = 0;
    Open([&](TKelAD93Form& d) {
        QTest::mouseClick(d.sbnAutoScale, Qt::LeftButton);
        fitted = Form->Model().View().vScale();
        EXPECT_EQ(d.DblEScale->Value(), fitted) << "the scale the window chose";
        EXPECT_TRUE(d.ChkScale());
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    EXPECT_NE(fitted, 1000) << "the fixture's drawing fits another scale";
}

// A zoom typed in "表示倍率(%)" is taken as typed, down to the smallest,
// 1 %, and up to the window's zoom limit.
TEST_F(PlacementDialogTest, TypedZoomIsTaken) {
    for (const char* typed : {"1", "250"}) {
        SCOPED_TRACE(typed);
        Open([&](TKelAD93Form& d) {
            Type(d.DblEZoom, typed);
            EXPECT_TRUE(d.ChkZoom());
            QTest::mouseClick(d.btn, Qt::LeftButton);
        });
        // The settled zoom.
        for (int i = 0; i < 40 && Form->Model().View().vZoom() != std::atoi(typed); ++i)
            QTest::qWait(25);
        EXPECT_EQ(Form->Model().View().vZoom(), std::atoi(typed));
    }
}

// As a user enters the zoom with the keys: the value typed in
// "表示倍率(%)", Return (which moves on to the next control), and Return
// again: the dialog closes with the zoom taken, 1 % as typed (Return landed
// on 自動計算 before, which refits the scale and leaves the dialog open).
TEST_F(PlacementDialogTest, AZoomTypedAndReturnPressedTwiceIsTaken) {
    bool closed = false;
    Open([&](TKelAD93Form& d) {
        ASSERT_TRUE(kel::testing::ActivateWindowOf(&d));
        d.DblEZoom->setFocus();
        Type(d.DblEZoom, "1");
        QTest::keyClick(d.DblEZoom, Qt::Key_Return);
        QWidget* next = QApplication::focusWidget();
        EXPECT_EQ(next, d.btn) << (next ? next->objectName().toStdString() : std::string("none"));
        if (next)
            QTest::keyClick(next, Qt::Key_Return);
        closed = !d.isVisible();
        if (!closed)
            QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    EXPECT_TRUE(closed);
    for (int i = 0; i < 40 && Form->Model().View().vZoom() != 1; ++i)
        QTest::qWait(25);
    EXPECT_EQ(Form->Model().View().vZoom(), 1);
}
