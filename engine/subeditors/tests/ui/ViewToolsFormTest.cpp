// The view tools in the edit window, driven by wheel, mouse and keys: the
// zoom about the cursor with its settle wait and scaled preview, the window
// zoom's two clicks, Esc, and button against menu item on a running tool.
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/subeditors/ViewTools.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace kel;
using namespace kel::formtest;

namespace {

// The fixture counts the model's modified notifications, so that a test can tell one settled
// change from one notification per wheel step. GoogleTest builds a fresh fixture for each test, so
// the count starts at zero each time.
class ViewToolsForm : public FormFixture {
protected:
    void SetUp() override {
        RegisterViewTools();
        FormFixture::SetUp();
        // Attached after the base set-up, so that notifications raised while the form is being
        // prepared are not counted.
        Form->Model().SetModifiedProc([this](int32_t, TMoveFigInfo*) { ++Modified; });
    }
    // Sends the wheel event straight to the paint box and returns once it has been handled. Qt
    // counts the angle in eighths of a degree, so a delta of 120 is one notch away from the user
    // and -120 one notch towards the user.
    void Wheel(const QPoint& at, int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(at), QPointF(Form->PaintBox->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form->PaintBox, &e);
    }
    int Modified = 0;
};

} // namespace

TEST_F(ViewToolsForm, CtrlWheelZoomsAboutTheCursorOnceSettled) {
    TEditView& v = Form->Model().View();
    // A sheet larger than the area both ways, so that both bars scroll.
    v.SetZoomDirect(300);
    // The middle of the sheet leaves room to scroll either way, so that holding the point under
    // the cursor is not cut short at an end of a bar.
    v.ScrollTo(v.VvSize().iSizeZW / 2, v.VvSize().iSizeZH / 2);
    Form->DovPlot();
    ASSERT_TRUE(v.ScrollBarH().Enabled && v.ScrollBarV().Enabled);
    const int32_t z0 = v.vZoom();
    const int plots = Form->PlotCount();
    // At gives a whole pixel and Pixel the fractional place. The small difference between the two
    // is carried into the expected position after the zoom.
    const QPoint cursor = At(1030, 2000); // a point of the horizontal line
    const QPointF pointBefore = Pixel(1030, 2000);
    QTest::mouseMove(Form->PaintBox, cursor);
    for (int i = 0; i < 3; ++i)
        Wheel(cursor, 120, Qt::ControlModifier);
    // Waiting: nothing plotted or recorded yet, the target zoom shown.
    EXPECT_TRUE(v.Waiting());
    EXPECT_TRUE(Form->SettleTimer->isActive());
    // The steps add up on the target zoom although nothing has settled: from 300 the three notches
    // give 305, 310 and 315.
    EXPECT_EQ(v.vZoom(), z0 + 15) << "three steps of the fixed 5 % pitch";
    EXPECT_EQ(Form->PlotCount(), plots);
    EXPECT_EQ(v.ZoomHistory().PositionDW(), 0);
    // The preview: the old picture scaled about the cursor at once.
    const double f = double(z0 + 15) / z0;
    const QImage preview = Form->GrabPaper();
    // Pixel has to answer for the old plot here, because the factor is applied by hand below. With
    // a factor of 1.05, a point 100 pixels left of the cursor is expected 105 pixels left of it.
    const QPointF q = Pixel(1010, 2000);
    const QPointF scaled = QPointF(cursor) + (q - QPointF(cursor)) * f;
    EXPECT_TRUE(Near(preview, scaled.x(), scaled.y(), IsInk, 2))
        << "a point of the line, scaled about the cursor";
    EXPECT_TRUE(Near(preview, cursor.x(), cursor.y(), IsInk, 2)) << "the point under the cursor stays";

    // Called directly in place of waiting for the timer, so that this test does not depend on the
    // length of the wait.
    Form->SettleElapsed();
    EXPECT_FALSE(v.Waiting());
    EXPECT_EQ(v.vZoom(), z0 + 15);
    EXPECT_EQ(Form->PlotCount() - plots, 1) << "one plot for three steps";
    ASSERT_EQ(v.ZoomHistory().PositionDW(), 1) << "one history entry";
    // The entry holds the zoom from before the first notch; the values passed on the way, such as
    // z0 + 5, leave no entry.
    EXPECT_EQ(int32_t(v.ZoomHistory().DataAryDW(0)), z0);
    EXPECT_EQ(Modified, 1) << "one notification of the settled value";
    const QPointF after = Pixel(1030, 2000);
    // The point keeps its place at the cursor, its offset from the cursor
    // pixel scaled with the zoom (within a pixel).
    const QPointF expected = QPointF(cursor) + (pointBefore - QPointF(cursor)) * f;
    EXPECT_NEAR(after.x(), expected.x(), 1.0);
    EXPECT_NEAR(after.y(), expected.y(), 1.0);
    EXPECT_TRUE(Near(Form->BackImage(), cursor.x(), cursor.y(), IsInk));
}

// Here the timer itself has to end the wait, where the other tests call SettleElapsed by hand.
TEST_F(ViewToolsForm, SettleTimerRunsOutByItself) {
    TEditView& v = Form->Model().View();
    const int32_t z0 = v.vZoom();
    const QPoint cursor = At(1000, 2000);
    QTest::mouseMove(Form->PaintBox, cursor);
    Wheel(cursor, -120, Qt::ControlModifier);
    EXPECT_EQ(v.vZoom(), z0 - 5);
    EXPECT_TRUE(v.Waiting());
    // The macro keeps the event loop running while it polls, which lets the timer fire. It gives
    // up after 3000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!v.Waiting(), 3000);
    EXPECT_EQ(v.ZoomHistory().PositionDW(), 1);
    EXPECT_EQ(Modified, 1);
}

TEST_F(ViewToolsForm, PlainWheelScrollsInsteadOfZooming) {
    TEditView& v = Form->Model().View();
    // Enlarged and centred first, so that the sheet can move a full step and the exact comparison
    // below is not spoilt by the end of the bar.
    v.SetZoomDirect(400);
    v.ScrollTo(v.VvSize().iSizeZW / 2, v.VvSize().iSizeZH / 2);
    Form->DovPlot();
    const int32_t z0 = v.vZoom(), top = v.ViewBox().Top;
    Wheel(QPoint(100, 100), -120, Qt::NoModifier);
    EXPECT_EQ(v.vZoom(), z0);
    EXPECT_EQ(v.ViewBox().Top - top, kScrollSmallChange) << "a step down scrolls down";
    EXPECT_FALSE(v.Waiting());
}

TEST_F(ViewToolsForm, WindowZoomTakesTwoClicksAndOneHistoryEntry) {
    TEditView& v = Form->Model().View();
    QToolButton* button = Form->Button("sbnZoomWnd");
    QTest::mouseClick(button, Qt::LeftButton);
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    ASSERT_EQ(mgr.ToolFlg(), kToolZoomRect);
    EXPECT_TRUE(button->isChecked());
    const int32_t z0 = v.vZoom();
    // The first click only stores a corner and moves the tool to step 1; the zoom and its history
    // entry come with the second click.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(980, 1990));
    EXPECT_EQ(mgr.CurTool()->ActionIndex(), 1);
    EXPECT_EQ(v.ZoomHistory().PositionDW(), 0);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2010));
    // Checked without SettleElapsed: unlike a wheel step, the window zoom is recorded as soon as
    // the second corner is clicked.
    EXPECT_EQ(v.ZoomHistory().PositionDW(), 1);
    EXPECT_GT(v.vZoom(), z0);
    // The window now shows the rectangle's centre near the middle of the view.
    const QPointF c = Pixel(1000, 2000);
    // The corners (980, 1990) and (1020, 2010) have their centre at (1000, 2000), which lies on
    // the horizontal line, so ink can be looked for there too.
    EXPECT_NEAR(c.x(), Form->PaintBox->width() / 2.0, 2.0);
    EXPECT_TRUE(Near(Form->BackImage(), c.x(), c.y(), IsInk)) << "plotted again at the new zoom";
    ASSERT_NE(mgr.CurTool(), nullptr) << "the tool starts over";
    EXPECT_EQ(mgr.CurTool()->ActionIndex(), 0);
}

TEST_F(ViewToolsForm, EscStepsBackThenEndsTheTool) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    QTest::mouseClick(Form->Button("sbnZoomWnd"), Qt::LeftButton);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(980, 1990));
    ASSERT_EQ(mgr.CurTool()->ActionIndex(), 1);
    // The keys go to the form and not to the paint box, so the form has to pass Esc on to the
    // running tool.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    ASSERT_NE(mgr.CurTool(), nullptr);
    EXPECT_EQ(mgr.CurTool()->ActionIndex(), 0) << "Esc at step 1 goes back to step 0";
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(mgr.CurTool(), nullptr) << "Esc at step 0 ends the tool";
    EXPECT_FALSE(Form->Button("sbnZoomWnd")->isChecked());
}

TEST_F(ViewToolsForm, MenuItemKeepsARunningToolWhileItsButtonEndsIt) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    QToolButton* button = Form->Button("sbnZoomWnd");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(mgr.ToolFlg(), kToolZoomRect);
    // The tool is brought to step 1 first. At step 0, a tool that was kept and one that was
    // started again would look the same.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(980, 1990));
    Form->Item("ZoomWindow")->trigger();
    ASSERT_NE(mgr.CurTool(), nullptr);
    EXPECT_EQ(mgr.ToolFlg(), kToolZoomRect);
    EXPECT_EQ(mgr.CurTool()->ActionIndex(), 1) << "the menu item keeps the running tool and its step";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(mgr.CurTool(), nullptr) << "its button again ends it";
    EXPECT_FALSE(button->isChecked());
}

TEST_F(ViewToolsForm, ZoomButtonsAndTheirUndo) {
    TEditView& v = Form->Model().View();
    const int32_t z0 = v.vZoom();
    QTest::mouseClick(Form->Button("sbnZoomUp"), Qt::LeftButton);
    // A zoom step enters the history only when it settles, so the undo below needs this call to
    // have an entry to go back to.
    Form->SettleElapsed();
    EXPECT_EQ(v.vZoom(), z0 + 5);
    EXPECT_EQ(Form->Model().ToolMgr().CurTool(), nullptr) << "the zoom step runs at once and ends";
    QTest::mouseClick(Form->Button("sbnZoonUndo"), Qt::LeftButton);
    EXPECT_EQ(v.vZoom(), z0);
    QTest::mouseClick(Form->Button("sbnZoomAll"), Qt::LeftButton);
    EXPECT_EQ(v.vZoom(), z0) << "the fit of a fitted sheet changes nothing";
}

// The tool bar's zoom box: its spin steps as the zoom buttons do and its
// label shows the zoom at once; the label's double click is the
// whole-drawing button.
TEST_F(ViewToolsForm, TheZoomBoxStepsAndFitsAsTheZoomButtons) {
    TEditView& v = Form->Model().View();
    const int32_t fit = v.vZoom();
    ASSERT_GT(fit, 0);
    EXPECT_EQ(Form->ZmLabel->text().toStdString(), v.ZoomLabel());
    QTest::mouseClick(Form->spbLoope->Up, Qt::LeftButton);
    // Compared before SettleElapsed, so the label has to follow the target zoom and not the
    // plotted one.
    EXPECT_EQ(Form->ZmLabel->text().toStdString(), v.ZoomLabel()) << "shown before the settle";
    Form->SettleElapsed();
    const int32_t up = v.vZoom();
    EXPECT_GT(up, fit);
    QTest::mouseClick(Form->spbLoope->Down, Qt::LeftButton);
    Form->SettleElapsed();
    EXPECT_LT(v.vZoom(), up);
    EXPECT_EQ(Form->ZmLabel->text().toStdString(), v.ZoomLabel());
    // The label's double click gives what the whole-drawing button gives.
    auto zoomAway = [&] {
        // Both ways of fitting start from the same zoom, three times the first one, so their
        // results can be compared.
        v.ZoomValue(fit * 3);
        Form->SettleElapsed();
        // ASSERT_EQ can stand here because the lambda returns nothing.
        ASSERT_EQ(v.vZoom(), fit * 3);
    };
    zoomAway();
    QTest::mouseDClick(Form->ZmLabel, Qt::LeftButton);
    Form->SettleElapsed();
    const int32_t byLabel = v.vZoom();
    // Without this check, a double click that did nothing would go unnoticed until the comparison
    // with the button.
    EXPECT_NE(byLabel, fit * 3);
    // Zoomed away again, since on a sheet that is already fitted the button would have nothing to
    // change.
    zoomAway();
    QTest::mouseClick(Form->Button("sbnZoomAll"), Qt::LeftButton);
    Form->SettleElapsed();
    EXPECT_EQ(v.vZoom(), byLabel);
    EXPECT_EQ(Form->ZmLabel->text().toStdString(), v.ZoomLabel());
}
