// A line with texts edited through the edit window's tools: the flag tool
// drags its leader step (direction, and length with Shift) with a preview
// of the dragged copy, the move tool drags the whole figure while the
// window edits such figures; each drag is one undo step.
#include "engine/drawing/MakePolyline2.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/subeditors/TextTools.h"
#include "platform/mathul/Mathul.h"

#include <cmath>

using namespace kel;
using namespace kel::formtest;

namespace {

// From (1010, 2010) a step of 10 east, then a step of 10 straight on whose
// direction and length may be edited.
class Polyline2EditForm : public FormFixture {
protected:
    void SetUp() override {
        RegisterTextTools();
        FormFixture::SetUp();
        // Both segments are steps, so that the figure follows its first point.
        double east = 0, one = 0;
        // Direction of (0,0) to (1,0), taken from the library so that the angle handed to MoveTo
        // follows its own convention.
        nubDirectiond(2, 0, 0, 1, 0, &east, &one);
        TMakePolyline2 m;
        m.MoveTo(1010, 2010, east);
        m.SMode = 1;
        m.LineTo_SL(0, 10);
        // Set between the two steps, so only the second one is editable. The points are then 0 at
        // (1010, 2010), 1 at (1020, 2010) and 2 at (1030, 2010).
        m.EditFlg = 3;
        m.LineTo_SL(0, 10);
        TPolyline2* data = nullptr;
        m.CopyData(data);
        Leader = AddFigure(0, BREL_POLYLINE2, data, 0);
        Leader->HeaderID = p_->ID_Current++;
        Leader->bPlot = true;
        Form->Model().RegisterFigures({Leader});
        Form->DovPlot();
    }
    // Expands the figure afresh from its record at each call, so a change to a step shows up at
    // once. The old buffers are freed and nulled first because the new ones are stored in the same
    // fields; i runs from 0 to 2 for this figure.
    TPointD Point(int32_t i) {
        auto* p = static_cast<TPolyline2*>(Leader->lpData);
        BrelFreeMem(p->PntBuf);
        BrelFreeMem(p->TxtBuf);
        p->PntBuf = nullptr, p->TxtBuf = nullptr;
        EXPECT_GE(brelPoly2ToPolyList(p_, Form->Model().View().vScale(), Leader, &p->PntBuf, &p->TxtBuf), 0);
        return {p->PntBuf[i].Pnt.dX, p->PntBuf[i].Pnt.dY};
    }
    // Converts a paper pixel to drawing coordinates, adding the scroll offset first. Expected
    // values go through it because a click lands on a whole pixel, which need not be the exact
    // point given to At.
    TPointD World(QPoint px) {
        int32_t sx = 0, sy = 0;
        Form->Model().View().ScrollOffset(sx, sy);
        double X = 0, Y = 0;
        Form->Model().ConvAxis2(px.x() + sx, px.y() + sy, X, Y);
        return {X, Y};
    }
    void Choose(int32_t tool) {
        Form->Model().ToolMgr().SetToolFlg(tool);
        ASSERT_EQ(Form->Model().ToolMgr().ToolFlg(), tool);
    }
    // Counts inked pixels in the square of side 2r + 1 around c, 25 of them for r = 2; pixels
    // outside the image count as none.
    static int InkAround(const QImage& img, QPoint c, int r) {
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                n += img.valid(c.x() + dx, c.y() + dy) && IsInk(img.pixel(c.x() + dx, c.y() + dy));
        return n;
    }
    THeader* Leader = nullptr;
};

} // namespace

TEST_F(Polyline2EditForm, FlagToolTurnsTheStepWithAPreviewAndOneUndo) {
    Choose(kToolDimEdit);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1025, 2010));
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1) << "the step was picked";
    // Towards a point up and right: the copy is drawn there, the figure not.
    const QPoint to = At(1026, 2018);
    // Halfway along the dragged step: from (1020, 2010) to (1026, 2018) is (6, 8), length 10, so
    // its middle is (1023, 2014), clear of the undragged step at Y 2010.
    const QPoint mid = At(1023, 2014);
    EXPECT_EQ(InkAround(Form->GrabPaper(), mid, 1), 0) << "nothing there before";
    QTest::mouseMove(Form->PaintBox, to);
    // Lets queued repaints run before the paper is grabbed.
    QApplication::processEvents();
    EXPECT_GT(InkAround(Form->GrabPaper(), mid, 2), 0) << "the dragged step is previewed";
    EXPECT_EQ(InkAround(Form->BackImage(), mid, 2), 0) << "on the overlay only";
    EXPECT_NEAR(Point(2).dX, 1030, 1e-9) << "the preview changed nothing";

    // Read after the pick, so the difference below counts the second click alone; the modified
    // flag is cleared for the same reason.
    const int32_t undo0 = Form->Model().GetUndoList()->Index();
    Form->Model().SetModified(false);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, to);
    // Length 10 kept, direction to the mouse.
    const TPointD w = World(to);
    const double len = std::hypot(w.dX - 1020, w.dY - 2010);
    // Unit vector from the step's start to the clicked point, times the old length. For exactly
    // (1026, 2018) that gives 1020 + 10 * 6 / 10 = 1026.
    EXPECT_NEAR(Point(2).dX, 1020 + 10 * (w.dX - 1020) / len, 1e-6);
    EXPECT_NEAR(Point(2).dY, 2010 + 10 * (w.dY - 2010) / len, 1e-6);
    EXPECT_TRUE(Form->Model().Modified());
    EXPECT_EQ(Form->Model().GetUndoList()->Index(), undo0 + 1) << "one undo step";
    EXPECT_GT(InkAround(Form->BackImage(), mid, 2), 0) << "drawn at its new place";

    Form->Model().ToolMgr().Cancel();
    ASSERT_TRUE(Form->Model().UndoCommand());
    EXPECT_NEAR(Point(2).dX, 1030, 1e-9);
    EXPECT_NEAR(Point(2).dY, 2010, 1e-9);
}

TEST_F(Polyline2EditForm, ShiftAtTheSecondClickStretchesTheStepToTheMouse) {
    Choose(kToolDimEdit);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1025, 2010));
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1);
    // 16 from the step's start and straight on, so only the length can change; a step still 10
    // long would end at 1030.
    const QPoint to = At(1036, 2010);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, to);
    EXPECT_NEAR(Point(2).dX, World(to).dX, 1e-6) << "the point lands on the mouse";
    EXPECT_NEAR(Point(2).dY, World(to).dY, 1e-6);
}

TEST_F(Polyline2EditForm, MoveToolDragsTheWholeFigureWhileTheWindowEditsSuchFigures) {
    // Switched on before the tool is chosen, since the move tool takes this kind of figure only in
    // that mode.
    Form->Model().SetExtendPoly2Edit(true);
    Choose(kToolMoveText);
    const QPoint from = At(1025, 2010);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, from);
    ASSERT_EQ(Form->Model().ToolMgr().CurTool()->ActionIndex(), 1) << "the figure was picked";
    // Pixel rows grow downwards, so -30 is up the screen.
    const QPoint to = from + QPoint(0, -30);
    QTest::mouseMove(Form->PaintBox, to);
    QApplication::processEvents();
    EXPECT_GT(InkAround(Form->GrabPaper(), At(1025, 2010) + QPoint(0, -30), 2), 0) << "the copy follows";
    const int32_t undo0 = Form->Model().GetUndoList()->Index();
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, to);
    // The displacement between the two clicked pixels, not between nominal points, so rounding to
    // pixels cancels out of the comparison.
    const TPointD d{World(to).dX - World(from).dX, World(to).dY - World(from).dY};
    EXPECT_NEAR(Point(0).dX, 1010 + d.dX, 1e-6);
    EXPECT_NEAR(Point(0).dY, 2010 + d.dY, 1e-6);
    EXPECT_NEAR(Point(2).dX, 1030 + d.dX, 1e-6) << "the steps follow";
    EXPECT_EQ(Form->Model().GetUndoList()->Index(), undo0 + 1);
    Form->Model().ToolMgr().Cancel();
    ASSERT_TRUE(Form->Model().UndoCommand());
    // The drag ran up the screen, so Y is the coordinate that shows the undo.
    EXPECT_NEAR(Point(0).dY, 2010, 1e-9);
}
