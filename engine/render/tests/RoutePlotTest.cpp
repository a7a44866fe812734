// Flag figures as geometry, route dimensions and route figures through a
// recording device.
#include "engine/render/RoutePlot.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/dov/tests/FlagFixture.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/FigureRect.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/ParaDimShape.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/SectionMark.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

using namespace routetest;

template <class T> T V(T v) {
    return v;
}

struct Shapes {
    TBrelPtrList lines{}, texts{};
    TShapeListsGuard guard{lines, texts};
    const TPolyline2_Line& Line(int i) const { return *static_cast<TPolyline2_Line*>(lines.Items[i]); }
    const TPolyline2_Text& Text(int i) const { return *static_cast<TPolyline2_Text*>(texts.Items[i]); }
};

TEST(ParaDimShape, DimensionLineAtItsOffsetAndTextsAtTheFractions) {
    FlagDrawing d;
    THeader* h = d.AddFlag(0, 0, 150, 2, 0, "L=150", "X", nullptr, nullptr);
    Shapes s;
    ASSERT_TRUE(brelGetShape_ParaDim(d.p, h, 500, &s.lines, &s.texts));
    // Base 4 (the offset line), first level 10 mm, one further level 5 mm at 1:500.
    const double t = (10 + 5) * 0.5 + 4;
    ASSERT_GT(s.lines.Count, 10);
    for (int i = 0; i < s.lines.Count; ++i) {
        double sta = 0;
        EXPECT_NEAR(t, d.Offset(V(s.Line(i).StX), V(s.Line(i).StY), sta), 1e-3) << i;
        EXPECT_NEAR(t, d.Offset(V(s.Line(i).EdX), V(s.Line(i).EdY), sta), 1e-3) << i;
    }
    ASSERT_EQ(2, s.texts.Count);
    // Half the length along the parallel line: 50 straight, the arc inside at
    // radius 200 - t, 50 straight.
    const double half = (50 + 50 * (200 - t) / 200 + 50) / 2;
    const double expected = half <= 50 ? half : 50 + (half - 50) * 200 / (200 - t);
    for (int k = 0; k < 2; ++k) {
        double sta = 0;
        const double off = d.Offset(V(s.Text(k).dx), V(s.Text(k).dy), sta);
        EXPECT_NEAR(expected, sta, 1e-3);
        // -0.1 mm and +(0.1 mm + half the 2 mm height) across, at 1:500.
        EXPECT_NEAR(k == 0 ? 0.05 : 0.55, std::fabs(off - t), 1e-6);
        EXPECT_EQ(k == 0 ? 20 : 22, V(s.Text(k).StrBase));
        EXPECT_EQ(1.0, V(s.Text(k).dHeight));
        EXPECT_EQ(uint32_t(k == 0 ? 11 : 12), V(s.Text(k).Color));
    }
}

// The plot marks the dimension line's ends with arrow heads where the arrow
// state opens an angle and with strokes beside the line where it does not;
// the plain geometry keeps the wings.
TEST(ParaDimShape, PlotEndMarksHeadsAndStrokes) {
    FlagDrawing d;
    THeader* h = d.AddFlag(0, 0, 150, 1, 0, nullptr, nullptr, nullptr, nullptr);
    auto* rec = static_cast<TBrelParaDim*>(h->lpData);
    rec->Arrow[0].lFlg = rec->Arrow[1].lFlg = awBoth;
    rec->Arrow[0].FdWidth = rec->Arrow[1].FdWidth = 4; // 2 at 1:500
    rec->Arrow[0].FdDist = rec->Arrow[1].FdDist = 1;   // 0.5 at 1:500
    rec->Arrow[0].FdAngle = 30;
    rec->Arrow[1].FdAngle = 0;
    const double t = 10 * 0.5 + 4; // first level beside the offset line at 4
    Shapes plain, plot;
    ASSERT_TRUE(brelGetShape_ParaDim(d.p, h, 500, &plain.lines, &plain.texts));
    std::vector<TParaDimHead> heads;
    ASSERT_TRUE(ParaDimPlotParts(d.p, h, 500, &plot.lines, &plot.texts, &heads));
    // One head at the start, pointing back along the line.
    ASSERT_EQ(1u, heads.size());
    EXPECT_FALSE(heads[0].atEnd);
    double sta = 0;
    EXPECT_NEAR(t, d.Offset(heads[0].x, heads[0].y, sta), 1e-6);
    EXPECT_NEAR(0.0, sta, 1e-6);
    EXPECT_NEAR(std::cos(testing::kPi), std::cos(heads[0].dir), 1e-9);
    // Strokes at the end: beside the line at t - 0.5 and t + 0.5, within 2
    // of the end station.
    int inner = 0, outer = 0;
    for (int i = 0; i < plot.lines.Count; ++i) {
        const auto& l = plot.Line(i);
        double s1 = 0, s2 = 0;
        const double o1 = d.Offset(l.StX, l.StY, s1), o2 = d.Offset(l.EdX, l.EdY, s2);
        if (std::fabs(o1 - t) < 1e-6)
            continue; // the dimension line
        EXPECT_NEAR(o1, o2, 1e-6);
        EXPECT_GE(std::min(s1, s2), 150 - 2 - 1e-6);
        inner += std::fabs(o1 - (t - 0.5)) < 1e-6;
        outer += std::fabs(o1 - (t + 0.5)) < 1e-6;
    }
    EXPECT_GT(inner, 0);
    EXPECT_GT(outer, 0);
    // The geometry keeps two wings at each end.
    EXPECT_EQ(plain.lines.Count, plot.lines.Count - inner - outer + 4);
}

TEST(ParaDimShape, StationLinesOnly) {
    FlagDrawing d;
    THeader* h = d.AddFlag(1, 10, 20, 1, 3, "a", "b", "10.0", "20.0");
    Shapes s;
    ASSERT_TRUE(brelGetShape_ParaDim(d.p, h, 500, &s.lines, &s.texts));
    ASSERT_EQ(2, s.lines.Count);
    ASSERT_EQ(2, s.texts.Count);
    // On the first straight: outer end 0.5 mm beyond the dimension line,
    // inner end the gap of 1 mm outside the offset line.
    const auto& l = s.Line(0);
    EXPECT_NEAR(10.0, V(l.StX), 1e-9);
    EXPECT_NEAR((10 + 0.5) * 0.5 + 4, V(l.StY), 1e-9);
    EXPECT_NEAR(1 * 0.5 + 4, V(l.EdY), 1e-9);
    EXPECT_EQ(0, V(s.Text(0).TextIndex));
    EXPECT_STREQ("10.0", s.Text(0).Text);
    // The station text starts at the inner end (placement 0).
    EXPECT_NEAR(4.5, V(s.Text(0).dy), 1e-9);
    // Equal stations: no dimension line for kind 0.
    THeader* same = d.AddFlag(0, 30, 30, 1, 0, "a", nullptr, nullptr, nullptr);
    Shapes e;
    ASSERT_TRUE(brelGetShape_ParaDim(d.p, same, 500, &e.lines, &e.texts));
    EXPECT_EQ(0, e.lines.Count);
    // No flag style: false and nothing.
    same->nAttr = 9;
    Shapes f;
    EXPECT_FALSE(brelGetShape_ParaDim(d.p, same, 500, &f.lines, &f.texts));
    EXPECT_EQ(0, f.lines.Count);
}

TEST(ParaDimShape, ColoursAndRotationAboutTheAxis) {
    FlagDrawing d;
    THeader* h = d.AddFlag(2, 0, 20, 1, 3, nullptr, nullptr, nullptr, nullptr);
    const auto* r = static_cast<TBrelParaDim*>(h->lpData);
    const int32_t expected[5] = {13, 11, 12, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], brelGetParaDimColor(i == 4 ? -1 : i, r));
    // nHataMode 1 turns the axis direction by pi: (0, 3) right of the
    // straight stands up to (0, 0, -3); points on the axis stay.
    TPointX out;
    const TPointX p(20, 3, 0);
    brelParaDimAngle(&out, d.p, h, &p, std::acos(-1.0) / 2);
    EXPECT_NEAR(20, out.dX, 1e-9);
    EXPECT_NEAR(0, out.dY, 1e-9);
    EXPECT_NEAR(-3, out.dZ, 1e-9);
    const TPointX onAxis(30, 0, 0);
    brelParaDimAngle(&out, d.p, h, &onAxis, 1.0);
    EXPECT_NEAR(30, out.dX, 1e-9);
    EXPECT_NEAR(0, out.dY, 1e-9);
    EXPECT_NEAR(0, out.dZ, 1e-9);
}

// ---- through the recording device

struct Recorded {
    gdi::TRecordingDevice dev{PaperPixels(297, 96), PaperPixels(210, 96), gdi::EGdiDeviceKind::Memory, 96};
    TMgrCtrl ctl{};
    explicit Recorded(TPlotCtl* p, int32_t scale) {
        auto* v = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
        v->nScale = scale;
        v->PaperSize.nWidth = 297;
        v->PaperSize.nHeight = 210;
        BrelFreeMem(IsTableRecord(p->lpViewAngle[0]) ? p->lpViewAngle[0] : nullptr);
        p->lpViewAngle[0] = v;
        SetupViewCtrl(p, ctl, &dev, 96);
    }
    size_t Lines() { return dev.Find(gdi::EGdiOp::LineTo).size() + dev.Find(gdi::EGdiOp::Polyline).size(); }
    size_t Texts() { return dev.Find(gdi::EGdiOp::TextOut).size(); }
};

TEST(RoutePlot, RouteDimensionArrowModes) {
    RouteDrawing d({Straight(100)});
    THeader* h = brelAddHeader_mem(d.p, 0);
    h->nType = BREL_ROUTEDIM;
    h->bPlot = true;
    auto* rd = static_cast<TRouteDim*>(BrelAllocMem(sizeof(TRouteDim)));
    new (rd) TRouteDim();
    rd->dX = 10;
    rd->dLen = 20;
    rd->dAngle = std::acos(-1.0) / 2;
    rd->szStr1 = BrelStrAlloc(AnsiString("BC"));
    rd->szStr2 = BrelStrAlloc(AnsiString("R=300\r\nL=50"));
    h->lpData = rd;
    {
        Recorded r(d.p, 1000);
        PlotRouteDim(&r.ctl, d.p, h);
        EXPECT_GE(r.Lines(), 1u);
        EXPECT_EQ(3u, r.Texts()); // the upper text and both lines of the lower one
    }
    TDRect box{};
    ASSERT_TRUE(RouteDimDRect(d.p, 1000, h, box));
    EXPECT_LE(box[0].dX, 10.0);
    EXPECT_GE(box[1].dY, 20.0); // the leader reaches 20 mm at 1:1000
    rd->RRInfo.ArrMode = 1;
    Recorded r(d.p, 1000);
    PlotRouteDim(&r.ctl, d.p, h);
    EXPECT_EQ(0u, r.Lines());
    EXPECT_EQ(0u, r.Texts());
}

TEST(RoutePlot, MainPointTicksAre65mmOnTheRadiusSide) {
    for (double radius : {300.0, -300.0}) {
        RouteDrawing d({Straight(100), Arc(radius, 50), Straight(100)});
        THeader* h = d.AddRoute(RouteRec(20, 0, 250)); // not expanded: drawn by its own procedure
        Recorded r(d.p, 1000);
        PlotRouteFigure(&r.ctl, d.p, h);
        const double px = 65 * 96 / 25.4; // 65 mm on paper
        int ticks = 0, leftAcrossFirstStraight = 0;
        for (const auto& seg : r.dev.Segments()) {
            const double dx = seg.to.x - seg.from.x, dy = seg.to.y - seg.from.y;
            if (std::fabs(std::hypot(dx, dy) - px) >= 2)
                continue;
            ++ticks;
            // Across the first straight (world X is up on the sheet): a
            // negative radius puts the curve's tick to the left.
            if (std::fabs(dy) < 2 && dx < 0)
                ++leftAcrossFirstStraight;
        }
        // The alignment's start, both ends of the curve and the last main point.
        EXPECT_EQ(4, ticks) << radius;
        EXPECT_EQ(radius < 0 ? 1 : 0, leftAcrossFirstStraight) << radius;
    }
}

TEST(RoutePlot, FlagLinesFollowTheSwitch) {
    FlagDrawing d;
    THeader* h = d.AddFlag(2, 0, 100, 1, 3, "L", nullptr, "0", "100");
    {
        Recorded r(d.p, 500);
        PlotParaDimFigure(&r.ctl, d.p, h);
        EXPECT_GT(r.Lines(), 2u);
        EXPECT_EQ(3u, r.Texts());
    }
    SetParaDimDrawLines(false);
    Recorded r(d.p, 500);
    PlotParaDimFigure(&r.ctl, d.p, h);
    SetParaDimDrawLines(true);
    EXPECT_EQ(0u, r.Lines());
    EXPECT_EQ(3u, r.Texts());
    TDRect box{};
    ASSERT_TRUE(ParaDimDRect(d.p, 500, h, box));
    EXPECT_GE(box[1].dY, (10 + 0.5) * 0.5 + 4 - 1e-9); // station lines reach 0.5 mm beyond the dimension
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// An axis-line figure in block 0 with its cross or tick size and the plot
// flags (ticks, labels, crosses).
TBrelAxisLine* AddAxisLine(routetest::RouteDrawing& d, THeader*& h, double size, const uint8_t (&flags)[4]) {
    h = brelAddHeader_mem(d.p, 0);
    h->nType = BREL_AXISLINE;
    h->bPlot = true;
    auto* ax = static_cast<TBrelAxisLine*>(BrelAllocMem(sizeof(TBrelAxisLine)));
    new (ax) TBrelAxisLine();
    ax->dLen2 = size;
    std::memcpy(&ax->Keta, flags, 4);
    h->lpData = ax;
    return ax;
}

TEST(RoutePlot, AxisGridNotFinerThanOneAndAHalfPixels) {
    routetest::RouteDrawing d({routetest::Straight(100)});
    THeader* h = nullptr;
    TBrelAxisLine* ax = AddAxisLine(d, h, 2, {0, 0, 1, 0}); // crosses only
    struct Case {
        double pitch;
        int32_t clip;
        bool drawn;
    } cases[] = {{20, 0, true}, {0.3, 0, false}, {20, 3, false}};
    for (const Case& c : cases) {
        ax->dPitch = c.pitch;
        FindBlockByNo(d.p, 0)->nClpMode = c.clip;
        Recorded r(d.p, 1000);
        PlotAxisLineFigure(&r.ctl, d.p, h);
        EXPECT_EQ(c.drawn, r.Lines() > 0) << c.pitch << " " << c.clip;
    }
}

// Ticks keep their length on every side of a turned view (a tangent or
// cotangent of the view angle would make them arbitrarily long or short as
// the view nears a quarter turn).
TEST(RoutePlot, AxisTicksKeepTheirLengthInATurnedView) {
    routetest::RouteDrawing d({routetest::Straight(100)});
    THeader* h = nullptr;
    AddAxisLine(d, h, 5, {1, 0, 0, 0})->dPitch = 20; // ticks only
    const double px = 5 * 96 / 25.4;                 // 5 mm at 96 dpi
    for (double angle : {0.0, 0.3, testing::kPi / 2 - 1e-6}) {
        Recorded r(d.p, 1000);
        d.p->lpViewAngle[0]->dAngle = angle;
        SetupViewCtrl(d.p, r.ctl, &r.dev, 96);
        PlotAxisLineFigure(&r.ctl, d.p, h);
        const auto segs = r.dev.Segments();
        ASSERT_FALSE(segs.empty()) << angle;
        for (const auto& g : segs)
            EXPECT_NEAR(px, std::hypot(double(g.to.x - g.from.x), double(g.to.y - g.from.y)), 2.0) << angle;
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A route expanded again after the area index was built: the index drops
// the old sub-figures and holds the new ones.
TEST(RoutePlot, ReexpandedRouteInAnIndexedDrawing) {
    routetest::RouteDrawing d({routetest::Straight(100), routetest::Arc(200, 50), routetest::Straight(50)});
    THeader* h = d.AddRoute(routetest::RouteRec(0));
    brelExpandPlotRoute(d.p, h);
    size_t before = 0;
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        ++before;
    Recorded first(d.p, 1000);
    EnsureAreaIndex(d.p, 1000);
    brelPlot(&first.ctl, d.p, nullptr);
    brelExpandPlotRoute(d.p, h);
    size_t after = 0;
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        ++after;
    EXPECT_EQ(before, after); // replaced, not appended
    Recorded second(d.p, 1000);
    brelPlot(&second.ctl, d.p, nullptr);
    EXPECT_EQ(first.Lines(), second.Lines());
}

// A section mark's record as the plot and the writers read it: kind 1 (as
// the canvas builds every mark) with its section style and offset lines
// -4, 2 and 5 at the station (the last line takes no part); reversed, the
// offsets from the other side and the widths in reverse order; width mode
// 1 asks for the total only where the widths come from offset lines; kind
// 0 or a missing style draw nothing.
TEST(RoutePlot, SectionMarkRecord) {
    RouteDrawing d({Straight(200)}, {{0, 200, -4}, {0, 200, 2}, {0, 200, 5}, {0, 200, 9}});
    auto* st = static_cast<TSetDan*>(BrelAllocMem(sizeof(TSetDan)));
    std::memset(static_cast<void*>(st), 0, sizeof *st);
    d.p->lpDanInfo[1] = st;
    TBrelDanmen rec{};
    rec.nOne = 1;
    rec.dSta = 100;
    THeader h{};
    h.nType = BREL_DANMEN;
    h.nAttr = 1;
    h.lpData = &rec;
    TSectionMark m;
    ASSERT_TRUE(ReadSectionMark(d.p, &h, m));
    EXPECT_EQ(m.style, st);
    EXPECT_EQ(m.route, d.route);
    EXPECT_FALSE(m.reversed);
    EXPECT_FALSE(m.totalOnly);
    EXPECT_DOUBLE_EQ(m.list.dLeft, -4);
    EXPECT_DOUBLE_EQ(m.list.dRight, 5);
    ASSERT_EQ(m.list.count, 2);
    EXPECT_DOUBLE_EQ(m.list.widths[0], 6);
    EXPECT_DOUBLE_EQ(m.list.widths[1], 3);
    const int32_t one = 1;
    std::memcpy(rec.FlagMode, &one, 4);
    rec.nDanMode = 1;
    ASSERT_TRUE(ReadSectionMark(d.p, &h, m));
    EXPECT_TRUE(m.reversed);
    EXPECT_TRUE(m.totalOnly);
    EXPECT_DOUBLE_EQ(m.list.dLeft, -5);
    EXPECT_DOUBLE_EQ(m.list.dRight, 4);
    EXPECT_DOUBLE_EQ(m.list.widths[0], 3);
    rec.nOne = 0;
    EXPECT_FALSE(ReadSectionMark(d.p, &h, m));
    rec.nOne = 1;
    h.nAttr = 2;
    EXPECT_FALSE(ReadSectionMark(d.p, &h, m));
}

} // namespace
} // namespace kel
