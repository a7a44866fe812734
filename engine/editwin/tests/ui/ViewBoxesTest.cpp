// The tool bar's scale, angle and zoom boxes on the real form: the labels
// show the view at once, the spins step it and the settle applies the
// steps as one entry and one plot; the style word shows the boxes and their
// hints; the labels' double clicks fit the scale and turn the view back to
// 0 (the zoom box drives the view tools: their tests).
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/controls/tests/ui/CaptionFit.h"
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/editwin/DwaUndo.h"

#include <QToolBar>
#include <QToolButton>

#include <numbers>

namespace kel::formtest {
namespace {

class ViewBoxes : public FormFixture {
protected:
    QAction* Holder(const char* name) {
        return Form->tbToolBar->findChild<QAction*>(QString::fromLatin1(name) + "_holder");
    }
    static void Click(QToolButton* b, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(b, Qt::LeftButton, m);
    }
    static void DoubleClick(QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton); }
    int32_t UndoCount() { return Form->Model().GetUndoList()->Count(); }
    double Degrees() { return Form->View().vAngle() * 180 / std::numbers::pi; }
};

TEST_F(ViewBoxes, TheStyleShowsEachBoxAndTheLabelsOfferTheirDoubleClickOnlyWithTheirSpin) {
    struct TCase {
        TBrelStyle Style;
        bool Scale, ScaleSpin, Angle, AngleSpin;
        const char* ScaleHint;
    } cases[] = {
        {StyleOf({}), false, false, false, false, ""},
        {StyleOf({csScale, csAngle}), true, false, true, false, ""},
        {StyleOf({csScale, csScaleEdit, csAngle, csAngleEdit}), true, true, true, true,
         "ダブルクリックで最適値の計算"},
        {StyleOf({csScaleEdit, csScalePitch}), false, true, false, false, "ダブルクリックで初期値へ戻す"},
        {StyleOf({csDebug}), true, true, true, true, "ダブルクリックで最適値の計算"},
    };
    for (const TCase& c : cases) {
        Form->SetStyle(c.Style);
        const std::string what = c.Style.to_string();
        EXPECT_EQ(Holder("ScaleLabel")->isVisible(), c.Scale) << what;
        EXPECT_EQ(Holder("spbScale")->isVisible(), c.ScaleSpin) << what;
        EXPECT_EQ(Holder("SSLabel")->isVisible(), c.Angle) << what;
        EXPECT_EQ(Holder("spbRotate")->isVisible(), c.AngleSpin) << what;
        EXPECT_EQ(Form->tbShortCutBar->findChild<QAction*>("btnAngle1_holder")->isVisible(), c.AngleSpin)
            << what;
        EXPECT_TRUE(Holder("ZmLabel")->isVisible() && Holder("spbLoope")->isVisible())
            << "the zoom box always";
        EXPECT_EQ(Form->ScaleLabel->toolTip().toStdString(), c.ScaleHint) << what;
        EXPECT_EQ(Form->SSLabel->toolTip().isEmpty(), !c.AngleSpin) << what;
        EXPECT_EQ(Form->ZmLabel->toolTip(), QStringLiteral("ダブルクリックで最適値の計算"));
    }
    // The boxes stand between the placement button and the close button.
    const QList<QAction*> actions = Form->tbToolBar->actions();
    auto index = [&](const char* name) { return actions.indexOf(Holder(name)); };
    EXPECT_LT(actions.indexOf(Form->tbToolBar->findChild<QAction*>("sbnZuSetup_holder")),
              index("ScaleLabel"));
    EXPECT_LT(index("ScaleLabel"), index("spbScale"));
    EXPECT_LT(index("spbScale"), index("SSLabel"));
    EXPECT_LT(index("spbRotate"), index("ZmLabel"));
    EXPECT_LT(index("spbLoope"), actions.indexOf(Form->tbToolBar->findChild<QAction*>("btnClose_holder")));
}

TEST_F(ViewBoxes, ScaleSpinStepsShowAtOnceAndSettleAsOneEntryAndOnePlot) {
    Form->SetStyle(StyleOf({csScale, csScaleEdit, csScalePitch}));
    EXPECT_EQ(Form->ScaleLabel->text(), "1/1000");
    const int32_t undo = UndoCount(), plots = Form->PlotCount();
    // Pitch 5: up from 1000 gives 995, then 990 and 985.
    for (int i = 0; i < 3; ++i)
        Click(Form->spbScale->Up);
    EXPECT_EQ(Form->ScaleLabel->text(), "1/985") << "the label shows each step at once";
    EXPECT_EQ(Form->View().vScale(), 1000) << "the steps wait for the settle";
    EXPECT_EQ(Form->PlotCount(), plots);
    Form->SettleElapsed();
    EXPECT_EQ(Form->View().vScale(), 985);
    EXPECT_EQ(+p_->lpViewAngle[0]->nScale, 985);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(Form->PlotCount(), plots + 1);
    EXPECT_TRUE(Form->Model().Modified());
    Click(Form->spbScale->Down);
    Form->SettleElapsed();
    EXPECT_EQ(Form->View().vScale(), 990);
    EXPECT_EQ(Form->ScaleLabel->text(), "1/990");
    // Undo brings the view back step by step.
    ASSERT_TRUE(Form->Model().UndoCommand());
    EXPECT_EQ(Form->View().vScale(), 985);
}

TEST_F(ViewBoxes, AngleSpinStepsTenDegreesOneWithCtrlAndAQuarterTurnWithShift) {
    Form->SetStyle(StyleOf({csAngle, csAngleEdit}));
    EXPECT_EQ(Form->SSLabel->text(), QStringLiteral("  0ﾟ"));
    const int32_t undo = UndoCount();
    Click(Form->spbRotate->Up);
    EXPECT_EQ(Form->SSLabel->text(), QStringLiteral("350ﾟ")) << "up turns back, wrapped into a full turn";
    Click(Form->spbRotate->Down, Qt::ControlModifier);
    EXPECT_EQ(Form->SSLabel->text(), QStringLiteral("351ﾟ"));
    Click(Form->spbRotate->Down, Qt::ShiftModifier);
    EXPECT_EQ(Form->SSLabel->text(), QStringLiteral(" 81ﾟ"));
    EXPECT_NEAR(Degrees(), 0, 1e-9) << "nothing applied before the settle";
    Form->SettleElapsed();
    EXPECT_NEAR(Degrees(), 81, 1e-9);
    EXPECT_EQ(UndoCount(), undo + 1);
    // Another step size: the modifiers count only with the step of 10.
    Form->Model().SetRotatePitch(15);
    Click(Form->spbRotate->Down, Qt::ControlModifier);
    Form->SettleElapsed();
    EXPECT_NEAR(Degrees(), 96, 1e-9);
}

TEST_F(ViewBoxes, TheAngleLabelsDoubleClickTurnsTheViewBackWithoutAnEntry) {
    Form->SetStyle(StyleOf({csAngle}));
    Form->View().ApplyAngle(std::numbers::pi / 6);
    Form->SettleElapsed();
    ASSERT_EQ(Form->SSLabel->text(), QStringLiteral(" 30ﾟ"));
    DoubleClick(Form->SSLabel);
    EXPECT_NEAR(Degrees(), 30, 1e-9) << "without the angle spin the label does nothing";
    Form->SetStyle(StyleOf({csAngle, csAngleEdit}));
    Form->Model().SetModified(false);
    const int32_t undo = UndoCount(), plots = Form->PlotCount();
    int notified = 0;
    Form->Model().SetModifiedProc([&](int32_t, TMoveFigInfo*) { ++notified; });
    DoubleClick(Form->SSLabel);
    EXPECT_NEAR(Degrees(), 0, 1e-12);
    EXPECT_NEAR(p_->lpViewAngle[0]->dAngle, 0, 1e-12);
    EXPECT_EQ(Form->SSLabel->text(), QStringLiteral("  0ﾟ"));
    EXPECT_EQ(UndoCount(), undo) << "no undo entry";
    EXPECT_GT(Form->PlotCount(), plots);
    EXPECT_TRUE(Form->Model().Modified());
    EXPECT_EQ(notified, 1);
    // The drawing is upright again: the horizontal line is level on screen.
    const QPoint a = At(960, 2000), b = At(1040, 2000);
    EXPECT_EQ(a.y(), b.y());
}

TEST_F(ViewBoxes, TheScaleLabelsDoubleClickFitsTheScaleOnlyWithTheScaleSpin) {
    Form->SetStyle(StyleOf({csScale}));
    DoubleClick(Form->ScaleLabel);
    EXPECT_EQ(Form->View().vScale(), 1000) << "a window without the spin keeps its scale";
    Form->SetStyle(StyleOf({csScale, csScaleEdit}));
    DoubleClick(Form->ScaleLabel);
    const int32_t fitted = Form->View().vScale();
    EXPECT_NE(fitted, 1000) << "the fixture's lines fit another scale";
    EXPECT_EQ(Form->ScaleLabel->text(), QString("1/%1").arg(fitted));
    EXPECT_EQ(Form->ZmLabel->text().toStdString(), Form->View().ZoomLabel()) << "the fit zoom shows too";
}

// The boxes show their values whole, a whole country's scale included.
TEST_F(ViewBoxes, TheBoxesShowTheirValuesWhole) {
    Form->SetStyle(StyleOf({csScale, csScaleEdit, csAngle, csAngleEdit}));
    for (const int32_t scale : {1, 1000, 3285470, 99999999, 2147483647}) {
        Form->View().ApplyScale(scale);
        Form->SettleElapsed();
        EXPECT_EQ(Form->ScaleLabel->text(), QString("1/%1").arg(scale));
        for (QLabel* box : {Form->ScaleLabel, Form->SSLabel, Form->ZmLabel})
            EXPECT_EQ(uitest::CutCaptionText(box), "") << scale;
    }
}

} // namespace
} // namespace kel::formtest
