// Hit tests, snaps and selection of the window model over the renderer's
// searches, on a drawing drawn into an off-screen image.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/gdi/qt/QtPainterDevice.h"

#include <QGuiApplication>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "editwin_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// Sheet 254 x 127 mm at 254 dpi: 10 pixels a millimetre, 1:1000 so 10
// pixels a metre, mathematical axes; world (1000, 2000) at pixel (1270, 634).
// A runs left to right through it, B bottom to top.
class HitFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        App();
        gdi::InstallQtDIBSections();
        DrawingTestBase::SetUp();
        for (int32_t i = 0; i < 2; ++i)
            if (!p_->lpLayer[i] || p_->lpLayer[i] == kReservedSlot) {
                auto* l = NewRecord<TSetLayer>();
                l->nNo = i;
                l->nColor = 7;
                l->bVisible = -1;
                p_->lpLayer[i] = l;
            }
        TSetViewAngle* v = p_->lpViewAngle[0];
        v->PaperSize = {};
        v->PaperSize.nWidth = 254;
        v->PaperSize.nHeight = 127;
        v->nScale = 1000;
        v->dOrgX = 127;
        v->dOrgY = 63.5;
        v->dX = 1000;
        v->dY = 2000;
        Dev = std::make_unique<gdi::TQtImageDevice>(2540, 1270);
        Win = TEditWindow::Create(p_, false);
        Win->View().SetDpi(254);
        Win->View().SetAxisMode(0);
        Win->View().SetZoomDirect(100);
        Win->SetDevice(Dev.get());
        A = Line(990, 2000, 1010, 2000);
        B = Line(1000, 1990, 1000, 2010);
        Win->UpdateDRect();
    }
    void TearDown() override {
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Line(double x1, double y1, double x2, double y2) {
        auto* l = NewRecord<TLine>();
        l->dX1 = x1, l->dY1 = y1, l->dX2 = x2, l->dY2 = y2;
        THeader* h = AddFigure(0, BREL_LINE, l, 0);
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    bool Selected(THeader* h) { return Win->SelectList().IndexOf(h, -1) >= 0 && h->nAlign != 0; }

    std::unique_ptr<gdi::TQtImageDevice> Dev;
    std::shared_ptr<TEditWindow> Win;
    THeader* A = nullptr;
    THeader* B = nullptr;
};

} // namespace

TEST_F(HitFixture, PixelsOfTheFixture) {
    double px, py;
    Win->ConvAxis1(1000, 2000, px, py);
    EXPECT_DOUBLE_EQ(px, 1270);
    EXPECT_DOUBLE_EQ(py, 634);
}

// Overlapping figures: a plain click takes the first, ctrl-clicks go round.
TEST_F(HitFixture, CtrlClicksCycleThroughOverlappingFigures) {
    ASSERT_TRUE(Win->ClickSelect(1270, 634, 0));
    EXPECT_TRUE(Selected(A));
    EXPECT_FALSE(Selected(B));
    Win->ClickSelect(1270, 634, kShiftCtrl);
    EXPECT_FALSE(Selected(A));
    EXPECT_TRUE(Selected(B));
    Win->ClickSelect(1270, 634, kShiftCtrl);
    EXPECT_TRUE(Selected(A));
    EXPECT_FALSE(Selected(B));
    // A plain click where one of them is selected deselects it.
    Win->ClickSelect(1270, 634, 0);
    EXPECT_FALSE(Selected(A));
    EXPECT_EQ(Win->SelectList().Count(), 0);
    EXPECT_FALSE(Win->ClickSelect(100, 100, 0)) << "nothing there";
}

TEST_F(HitFixture, HitTestsAndTheGroupRule) {
    THitTestEx req;
    ASSERT_TRUE(Win->HitTest(1000, 2000, req));
    EXPECT_EQ(static_cast<THeader*>(req.lpHeader), A);
    B->nGroupNo = 5;
    THitTestEx grp;
    ASSERT_TRUE(Win->HitTestGrp(1000, 2000, grp));
    EXPECT_EQ(static_cast<THeader*>(grp.lpHeader), B) << "a grouped figure is preferred";
    THitTestRecAry all;
    THitTestEx any;
    ASSERT_TRUE(Win->HitTestEx(1000, 2000, any, all));
    EXPECT_EQ(all.size(), 2u);
    THitTestEx none;
    EXPECT_FALSE(Win->HitTest(1100, 2100, none));
    Win->SelectHeader(B, -1);
    EXPECT_EQ(Win->HitTest_Select(1000, 2000), 0);
    EXPECT_EQ(Win->HitTest_Select(990, 2000), -1) << "A's end is not B";
}

TEST_F(HitFixture, EndPointSnapAndItsExclusion) {
    THitInfo info;
    ASSERT_TRUE(Win->GetTanten(990.2, 2000.1, nullptr, -1, info));
    EXPECT_EQ(info.HitShape, A);
    EXPECT_DOUBLE_EQ(info.HitXYD.dX, 990);
    EXPECT_EQ(info.iTanFlg, 0);
    THitInfo again;
    EXPECT_FALSE(Win->GetTanten(990.2, 2000.1, A, 0, again)) << "the excluded end";
    EXPECT_EQ(again.HitShape, nullptr);
    EXPECT_DOUBLE_EQ(again.HitXYD.dS, -1);
}

TEST_F(HitFixture, AreaSelectionRules) {
    // The box holds A whole; the strip holds A's right end only.
    const std::vector<gdi::TGdiPoint> box{{1150, 620}, {1390, 620}, {1390, 650}, {1150, 650}};
    const std::vector<gdi::TGdiPoint> strip{{1350, 620}, {1400, 620}, {1400, 650}, {1350, 650}};
    gdi::TGdiRect r;
    Win->SetSelMode(amConnotation);
    EXPECT_FALSE(Win->SelectByArea(strip, 1, nullptr, r)) << "A leaves the strip";
    ASSERT_TRUE(Win->SelectByArea(box, 1, nullptr, r));
    EXPECT_TRUE(Selected(A));
    EXPECT_FALSE(Selected(B)) << "B leaves the box";
    ASSERT_TRUE(Win->SelectByArea(box, 2, nullptr, r));
    EXPECT_EQ(Win->SelectList().Count(), 0) << "mode 2 deselects";
    Win->SetSelMode(amCross);
    ASSERT_TRUE(Win->SelectByArea(strip, 1, nullptr, r));
    EXPECT_TRUE(Selected(A)) << "A crosses the strip";
    Win->SelectList().Clear();
    const THitTestRecAry skip{{A, -1}};
    EXPECT_TRUE(Win->SelectByArea(strip, 1, &skip, r));
    EXPECT_FALSE(Selected(A)) << "a skipped hit stays as it was";
    EXPECT_FALSE(Win->SelectByArea({{0, 0}, {5, 0}}, 1, nullptr, r)) << "fewer than 3 points";
}

namespace {
struct TContourInput : TBrelTool {
    using TBrelTool::TBrelTool;
    bool IsShapeSelect() override { return true; }
};
} // namespace

TEST_F(HitFixture, SelectAllAndItsBlockingTools) {
    auto t = std::make_unique<TContourInput>(kContourInputTool, Win.get(), &Win->ToolMgr());
    t->Construct();
    Win->ToolMgr().SetCurTool(std::move(t));
    Win->SelectAll();
    EXPECT_EQ(Win->SelectList().Count(), 0) << "the contour height input blocks it";
    Win->ToolMgr().AllCancel();
    const int32_t steps = Win->GetUndoList()->Count();
    Win->SelectAll();
    EXPECT_EQ(Win->SelectList().Count(), 2);
    EXPECT_EQ(Win->GetUndoList()->Count(), steps + 1) << "one step for the whole selection";
    Win->DeleteSelectHeader();
    EXPECT_FALSE(A->bPlot);
    Win->GetUndoList()->Undo();
    EXPECT_TRUE(A->bPlot);
    EXPECT_TRUE(B->bPlot);
    EXPECT_EQ(Win->SelectList().Count(), 2);
}

// Renewing the rectangles keeps every figure in the area index, so that the
// area-order plots still find them.
TEST_F(HitFixture, RectangleUpdateKeepsTheAreaIndex) {
    auto listed = [&] {
        int n = 0;
        if (p_->AreaHed)
            for (auto& row : *p_->AreaHed)
                for (auto& cell : row)
                    for (THeaderCtl* c = cell.lpHedCtl; c; c = c->lpNext)
                        ++n;
        for (THeaderCtl* c = p_->outHed.lpHedCtl; c; c = c->lpNext)
            ++n;
        return n;
    };
    const int before = listed();
    ASSERT_GE(before, 2);
    Win->UpdateDRect();
    Win->UpdateDRect();
    EXPECT_EQ(listed(), before);
}

// Selecting inside the selected figures: the outline of a selected polygon
// selects what lies in it by the area rule, in one undo step; outlines of
// fewer than three points select nothing and leave no step.
TEST_F(HitFixture, SelectInsideTheSelectedFigures) {
    THeader* square = AddFigure(
        0, BREL_POLYGON, NewPolyLine({{985, 1995, 0}, {1015, 1995, 0}, {1015, 2005, 0}, {985, 2005, 0}}), 0);
    square->HeaderID = p_->ID_Current++;
    Win->UpdateDRect();
    TUndoManager& undo = *Win->GetUndoList();
    Win->SelectHeader(B, -1);
    const int32_t steps = undo.Count();
    EXPECT_FALSE(Win->SelectInner()) << "a line has no area";
    EXPECT_EQ(undo.Count(), steps);
    EXPECT_EQ(Win->SelectList().Count(), 1);

    Win->SelectList().Clear();
    B->nAlign = 0;
    Win->SelectHeader(square, -1);
    Win->SetSelMode(amConnotation);
    ASSERT_TRUE(Win->SelectInner());
    EXPECT_TRUE(Selected(A));
    EXPECT_FALSE(Selected(B)) << "B leaves the square";
    EXPECT_TRUE(Selected(square));
    EXPECT_EQ(undo.Count(), steps + 2) << "the square's selection and one step for what it added";
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_FALSE(Selected(A));
    EXPECT_TRUE(Selected(square));

    Win->SetSelMode(amCross);
    ASSERT_TRUE(Win->SelectInner());
    EXPECT_TRUE(Selected(A));
    EXPECT_TRUE(Selected(B)) << "B crosses the square";
}

// The crossing rule takes a figure that runs through the area with both
// ends outside it, whichever way it runs.
TEST_F(HitFixture, CrossingRuleTakesFiguresRunningThrough) {
    Win->SetSelMode(amCross);
    gdi::TGdiRect r;
    const std::vector<gdi::TGdiPoint> across{{1250, 620}, {1300, 620}, {1300, 650}, {1250, 650}};
    ASSERT_TRUE(Win->SelectByArea(across, 1, nullptr, r));
    EXPECT_TRUE(Selected(A)) << "A runs through from left to right";
    EXPECT_TRUE(Selected(B)) << "B runs through from bottom to top";
    Win->SetSelMode(amConnotation);
    Win->SelectList().Clear();
    EXPECT_FALSE(Win->SelectByArea(across, 1, nullptr, r)) << "neither lies inside";
}
