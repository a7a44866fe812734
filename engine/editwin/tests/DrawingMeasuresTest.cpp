// The drawing measurements without a window: view paper, bounding box,
// automatic scale (worked out by hand from the paper and the content's
// extent) and view parameters, through the exports a host calls.
#include "engine/editwin/DrawingMeasures.h"

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/render/AreaIndex.h"
#include "plot/Plotan.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace kel {
namespace {

class MeasureTest : public dovtest::DrawingTestBase {
protected:
    TSetViewAngle& View() { return *p_->lpViewAngle[0]; }
    // A paper of w x h mm without margins, portrait.
    void Paper(double w, double h, double left = 0, double right = 0) {
        TDiskSetPaper p{};
        p.nWidth = w;
        p.nHeight = h;
        p.nLeft = left;
        p.nRight = right;
        View().PaperSize = p;
    }
    // The view's scale and centre, copied out of the packed record.
    struct TGot {
        int32_t Scale;
        double X, Y;
    };
    TGot Got() { return {View().nScale, View().dX, View().dY}; }
    THeader* Poly(const std::vector<TPointX>& pts) {
        return AddFigure(0, BREL_POLYLINE, NewPolyLine(pts), 1);
    }
};

TEST_F(MeasureTest, ViewPaperFollowsTheDirection) {
    struct Case {
        double W, H, Left, Right, Top, Bottom;
        int32_t Direct;
        double SizeW, SizeH, WakuW, WakuH;
    } cases[] = {
        // A4 with direction 1: the sides exchange.
        {297, 210, 0, 0, 0, 0, 1, 210, 297, 210, 297},
        // Direction 0 keeps them; the frame is the paper less the margins.
        {297, 210, 10, 5, 7, 3, 0, 297, 210, 282, 200},
    };
    for (const Case& c : cases) {
        TSetViewAngle v{};
        TDiskSetPaper p{};
        p.nWidth = c.W;
        p.nHeight = c.H;
        p.nLeft = c.Left;
        p.nRight = c.Right;
        p.nTop = c.Top;
        p.nBottom = c.Bottom;
        p.nDirect = c.Direct;
        v.PaperSize = p;
        TVvSize vv{};
        vv.iSizeW = 77;
        brelViewAngleToVvSize(&v, &vv);
        EXPECT_EQ(vv.dSizeW, c.SizeW);
        EXPECT_EQ(vv.dSizeH, c.SizeH);
        EXPECT_EQ(vv.dWakuW, c.WakuW);
        EXPECT_EQ(vv.dWakuH, c.WakuH);
        EXPECT_EQ(vv.dLeft, c.Left);
        EXPECT_EQ(vv.dBottom, c.Bottom);
        EXPECT_EQ(vv.iSizeW, 77); // pixels are not this routine's
    }
}

TEST_F(MeasureTest, BoundingBoxOfVisibleFigures) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    TPointX lo, hi;
    EXPECT_FALSE(brelGetBoundingBox_Mem(p_, &lo, &hi));
    EXPECT_EQ(lo.dX, inf);
    EXPECT_EQ(hi.dY, -inf);
    Poly({{1, 2, 0}, {5, -3, 4}});
    auto* c = dovtest::NewRecord<TCircle>();
    c->dX = 10, c->dY = 10, c->dR = 2, c->dS1 = 0, c->dS2 = 2 * M_PI;
    AddFigure(0, BREL_CIRCLE, c, 1);
    // A figure that is not shown does not count.
    THeader* hidden = Poly({{-100, -100, -100}, {200, 200, 200}});
    hidden->bPlot = 0;
    ASSERT_TRUE(brelGetBoundingBox_Mem(p_, &lo, &hi));
    EXPECT_EQ(lo.dX, 1);
    EXPECT_EQ(lo.dY, -3);
    EXPECT_EQ(lo.dZ, 0);
    EXPECT_NEAR(hi.dX, 12, 0.1);
    EXPECT_NEAR(hi.dY, 12, 0.1);
    EXPECT_EQ(hi.dZ, 4);

    // The same through a file; a missing file is refused.
    const std::string file = ::testing::TempDir() + "/measure_" + std::to_string(::getpid()) + ".dov";
    ASSERT_TRUE(brelMemToFile(file.c_str(), p_));
    TPointX flo, fhi;
    ASSERT_TRUE(brelGetBoundingBox_File(file.c_str(), &flo, &fhi));
    EXPECT_EQ(flo.dX, lo.dX);
    EXPECT_EQ(fhi.dZ, hi.dZ);
    EXPECT_FALSE(brelGetBoundingBox_File((file + ".none").c_str(), &flo, &fhi));
    std::filesystem::remove(file);
}

// Surveying axes: the paper's width shows Y, its height X. A line over
// X 0..30 and Y 0..100 on 200 x 100 mm needs 100 m / 200 mm = 1:500
// across and 30 m / 100 mm = 1:300 up: 500, rounded up to the pitch.
TEST_F(MeasureTest, AutoScaleFitsTheContentAtThePitch) {
    Paper(200, 100);
    Poly({{0, 0, 0}, {30, 100, 0}});
    struct Case {
        int32_t Pitch;
        double Left, Right;
        int32_t Scale;
    } cases[] = {
        {100, 0, 0, 500},
        {300, 0, 0, 600},   // ceil(500 / 300) * 300
        {100, 30, 10, 700}, // 100 m on 160 mm: 625, up to 700
    };
    const int32_t pitchBefore = mgrGetAutoScalePitch();
    for (const Case& c : cases) {
        Paper(200, 100, c.Left, c.Right);
        View().nScale = 0;
        EXPECT_TRUE(brelAutoScale_Mem(p_, false, c.Pitch));
        const TGot v = Got();
        EXPECT_EQ(v.Scale, c.Scale) << c.Pitch;
        EXPECT_NEAR(v.X, 15, 1e-9);
        EXPECT_NEAR(v.Y, 50, 1e-9);
        EXPECT_EQ(mgrGetAutoScalePitch(), pitchBefore);
        // Again: nothing changes, without force nothing is looked at.
        EXPECT_FALSE(brelAutoScale_Mem(p_, true, c.Pitch));
        View().nScale = 123;
        EXPECT_FALSE(brelAutoScale_Mem(p_, false, c.Pitch));
        EXPECT_EQ(Got().Scale, 123);
    }
}

// A circle of radius 50 about (10, 20) spans 100 m both ways: 100 m on the
// 200 mm across is 1:500, on the 100 mm up 1:1000, so 1:1000 about its
// centre. With its rectangle made (its division due, as in a drawing read
// or converted), measuring it keeps no point list in the circle, and the
// circle with its division made and kept measures the same, bit for bit.
TEST_F(MeasureTest, AutoScaleOfACircleKeepsNoPointList) {
    Paper(200, 100);
    auto* c = dovtest::NewRecord<TCircle>();
    c->dX = 10;
    c->dY = 20;
    c->dR = 50;
    c->dS2 = 2 * 3.141592653589793;
    AddFigure(0, BREL_CIRCLE, c, 1);
    brelUpdateDRect(p_, 1000);
    ASSERT_TRUE(DivisionDue(c->PlotPoly));
    View().nScale = 0;
    EXPECT_TRUE(brelAutoScale_Mem(p_, true, 100));
    const TGot due = Got();
    EXPECT_EQ(due.Scale, 1000);
    EXPECT_NEAR(due.X, 10, 1e-2);
    EXPECT_NEAR(due.Y, 20, 1e-2);
    EXPECT_TRUE(DivisionDue(c->PlotPoly)) << "the measure kept a point list";
    ASSERT_TRUE(EnsureCircleDivision(c));
    View().nScale = 0;
    EXPECT_TRUE(brelAutoScale_Mem(p_, true, 100));
    const TGot kept = Got();
    EXPECT_EQ(kept.Scale, due.Scale);
    EXPECT_EQ(kept.X, due.X);
    EXPECT_EQ(kept.Y, due.Y);
}

TEST_F(MeasureTest, AutoScaleOfAnEmptyDrawingAndThroughAFile) {
    const int32_t pitchBefore = mgrGetAutoScalePitch();
    View().nScale = 250;
    View().dX = 7;
    EXPECT_TRUE(brelAutoScale_Mem(p_, true, 100));
    const TGot v = Got();
    EXPECT_EQ(v.Scale, 1000);
    EXPECT_EQ(v.X, 0);
    EXPECT_EQ(v.Y, 0);
    EXPECT_EQ(mgrGetAutoScalePitch(), pitchBefore);
    EXPECT_FALSE(brelAutoScale_Mem(nullptr, true, 100));

    // The file is written back only when something changed.
    Paper(200, 100);
    Poly({{0, 0, 0}, {30, 100, 0}});
    View().nScale = 0;
    // The file keeps the views from number 1.
    auto* view1 = dovtest::NewRecord<TSetViewAngle>();
    *view1 = View();
    view1->nNo = 1;
    p_->lpViewAngle[1] = view1;
    const std::string file = ::testing::TempDir() + "/autoscale_" + std::to_string(::getpid()) + ".dov";
    ASSERT_TRUE(brelMemToFile(file.c_str(), p_));
    EXPECT_TRUE(brelAutoScale_File(file.c_str(), false, 100));
    TPlotCtl* back = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(file.c_str(), back));
    TBrelViewParam vp{};
    brelGetViewParam(back, &vp);
    const int32_t readScale = vp.nScale;
    const double readX = vp.dX, readY = vp.dY;
    EXPECT_EQ(readScale, 500);
    EXPECT_NEAR(readX, 15, 1e-9);
    EXPECT_NEAR(readY, 50, 1e-9);
    DeletePlotCtl(back);
    const auto stamp = std::filesystem::last_write_time(file);
    EXPECT_FALSE(brelAutoScale_File(file.c_str(), true, 100));
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    EXPECT_FALSE(brelAutoScale_File((file + ".none").c_str(), true, 100));
    std::filesystem::remove(file);

    // Without a drawing the parameters are zero.
    vp.nScale = 9;
    brelGetViewParam(nullptr, &vp);
    const int32_t noneScale = vp.nScale;
    const double noneAngle = vp.dAngle;
    EXPECT_EQ(noneScale, 0);
    EXPECT_EQ(noneAngle, 0);
}

} // namespace
} // namespace kel
