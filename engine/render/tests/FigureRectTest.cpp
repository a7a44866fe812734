#include "engine/render/FigureRect.h"

#include "engine/dov/ArcDivision.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/tests/RenderFixture.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kel::rtest {
namespace {

class FigureRect : public RenderFixture {
protected:
    void Calc(THeader* h, int32_t scale = 500) { CalcHeaderDRect(p_, scale, h, h->dRect); }
};

TEST_F(FigureRect, TextBoxFromHeightAndCharacterCounts) {
    // Two double-byte and three single-byte characters, 1 mm at 1:500.
    const AnsiString s = ToAnsi("道路ABC");
    THeader* h = AddText(s.c_str(), 100, 200, 1.0);
    Calc(h);
    ExpectRect(h, 100, 200 - 0.5, 100 + 2.05, 200);
    // Centred and middle: shifted by half of each side.
    static_cast<TText*>(h->lpData)->nBase = 21;
    Calc(h);
    ExpectRect(h, 100 - 1.025, 200 - 0.25, 100 + 1.025, 200 + 0.25);
    // "%%S" counts as the scale's digits (case-sensitive): at 1:10000 e = 20,
    // "10000" is five characters, "%%s" stays three.
    SetScale(10000);
    THeader* mark = AddText("%%S", 0, 0, 2.0);
    Calc(mark);
    ExpectRect(mark, 0, -20, 5 * 0.7 * 20, 0);
    THeader* lower = AddText("%%s", 0, 0, 2.0);
    Calc(lower);
    ExpectRect(lower, 0, -20, 3 * 0.7 * 20, 0);
}

TEST_F(FigureRect, TextBoxTurnsWithItsAngleAndBlock) {
    THeader* h = AddText("AB", 0, 0, 2.0, 10, 3.141592653589793 / 2);
    Calc(h);
    // e = 1, t = 1.4 along +Y, offset to the right of +Y is +X.
    ExpectRect(h, 0, 0, 1, 1.4);
    // In the paper block sizes are millimetres: e = 2.
    THeader* mm = AddText("AB", 0, 0, 2.0, 10, 0, 1);
    Calc(mm);
    ExpectRect(mm, 0, -2, 2.8, 0);
    // No text style: the box stays.
    THeader* none = AddText("AB", 5, 5, 2.0);
    none->nAttr = 9;
    none->dRect[0] = TPointD(-1, -1);
    Calc(none);
    ExpectRect(none, -1, -1, 0, 0);
}

TEST_F(FigureRect, CircleBoxesBySizeMode) {
    SetLineWeight(0);
    brelSetDivArcMode(1);
    // Mode 2: 5 mm at 1:200 is 1 unit; thin style: divided anew.
    THeader* c = AddCircle(10, 20, 5, 2);
    Calc(c, 200);
    ExpectRect(c, 9, 19, 11, 21, 2e-3);
    const auto* rec = static_cast<const TCircle*>(c->lpData);
    ASSERT_GT(rec->PlotPoly.nN, 0);
    EXPECT_NEAR(std::hypot(rec->PlotPoly.lpPoint[3].dX - 10, rec->PlotPoly.lpPoint[3].dY - 20), 1, 1e-12);
    // Thick style: the square, no division.
    SetLineWeight(5);
    SetRectLineWeight(false);
    THeader* thick = AddCircle(0, 0, 3);
    Calc(thick);
    ExpectRect(thick, -3, -3, 3, 3);
    EXPECT_EQ(static_cast<const TCircle*>(thick->lpData)->PlotPoly.nN, 0);
    // A quarter arc: the box of its points only.
    SetLineWeight(0);
    THeader* arc = AddCircle(0, 0, 2, 0, 0, 3.141592653589793 / 2);
    Calc(arc);
    ExpectRect(arc, 0, 0, 2, 2, 1e-12);
    brelSetDivArcMode(0);
}

TEST_F(FigureRect, LineWeightWidensBoxes) {
    THeader* l = AddLine(0, 0, 10, 5);
    const struct {
        int32_t weight, mode;
        double e; // millimetres on paper
    } cases[] = {{0, 0, 0}, {35, 0x400, 0.35}, {5, 0x100, 0.5}, {2, 0, 2 / (96 * 0.03937007874015748)}};
    for (const auto& c : cases) {
        SetLineWeight(c.weight, c.mode);
        Calc(l, 1000);
        ExpectRect(l, -c.e, -c.e, 10 + c.e, 5 + c.e, 1e-12);
    }
    SetRectLineWeight(false);
    Calc(l, 1000);
    ExpectRect(l, 0, 0, 10, 5);
}

TEST_F(FigureRect, SmallKinds) {
    SetLineWeight(0);
    // Line dimension: 250 mm on paper around its points (125 at 1:500).
    auto* dim = NewRecord<TBrelLineDim>();
    dim->Line.dX1 = 10;
    dim->Line.dY1 = 20;
    dim->Line.dX2 = 30;
    dim->Line.dY2 = 25;
    THeader* d = Add(BREL_LINEDIM, dim);
    d->UnknownRect = 2;
    Calc(d);
    ExpectRect(d, 10 - 125, 20 - 125, 30 + 125, 25 + 125);
    EXPECT_EQ(d->UnknownRect, 0);
    // Construction line and plain point: the point itself.
    auto* l2 = NewRecord<TBrelLine2>();
    l2->dX = 4;
    l2->dY = 5;
    THeader* c = Add(BREL_LINE2, l2);
    Calc(c);
    ExpectRect(c, 4, 5, 4, 5);
    // A point cloud with nothing plotted: all zero.
    auto* pc = NewRecord<TBrelPointCloud>();
    pc->nN = 2;
    pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(2, sizeof(TPointXColor)));
    pc->lpPoint[0].Pnt = TPointX(5, 6, 0);
    pc->lpPoint[1].Pnt = TPointX(7, 9, 0);
    THeader* cloud = Add(BREL_POINTCLOUD, pc);
    cloud->dRect[1] = TPointD(99, 99);
    Calc(cloud);
    ExpectRect(cloud, 0, 0, 0, 0);
    pc->lpPoint[1].bPlot = true;
    pc->lpPoint[0].bPlot = true;
    Calc(cloud);
    ExpectRect(cloud, 5, 6, 7, 9);
    // An unknown kind keeps what it had and reports true.
    THeader* odd = Add(0x00770000, NewRecord<TLine>());
    odd->dRect[0] = TPointD(1, 2);
    odd->dRect[1] = TPointD(3, 4);
    EXPECT_TRUE(CalcHeaderDRect(p_, 500, odd, odd->dRect));
    ExpectRect(odd, 1, 2, 3, 4);
    // Offset line: 1 mm (0.5 units at 1:500) off each end, along X.
    auto* off = NewRecord<TBrelLineOffset>();
    off->nFlg[0] = 1;
    off->nFlg[1] = 0;
    off->Line.dX1 = 0;
    off->Line.dX2 = 10;
    off->dLen1 = 1;
    off->dLen2 = 2;
    THeader* o = Add(BREL_LINEOFFSET, off);
    Calc(o);
    ExpectRect(o, 0.5, 0, 8, 0);
}

// A drawing embedded in an inserted-drawing figure gets its figure
// rectangles when its container is loaded.
TEST(InsertedDrawing, EmbeddedDrawingsGetTheirRectanglesOnLoading) {
    // Inserted drawings are written from file version 3.
    const int32_t version = brelGetDOVFileVer();
    brelSetDOVFileVer(2);
    TPlotCtl* inner = NewPlotCtl();
    dovtest::BuildSampleDrawing(*inner, false);
    TPlotCtl* outer = NewPlotCtl();
    dovtest::BuildSampleDrawing(*outer, false);
    auto* ins = new TBrelInsertFile();
    ins->SetlpPlot(inner);
    dovtest::AppendFigure(*outer, 3, BREL_INSERTFILE, ins);
    std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    const std::string path =
        std::string(KEL_TEST_OUTPUT_DIR) + "/render-inserted-" + std::to_string(::getpid()) + ".dov";
    ASSERT_TRUE(brelMemToFile(path.c_str(), outer));

    TPlotCtl* loaded = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem(path.c_str(), loaded));
    TPlotCtl* held = nullptr;
    for (TBlock* b = loaded->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_INSERTFILE)
                held = static_cast<TBrelInsertFile*>(h->lpData)->HeldPlot();
    ASSERT_NE(held, nullptr);
    // What the load left equals a fresh update, and the line has extent.
    std::vector<std::array<double, 4>> got, want;
    auto rects = [](TPlotCtl* p, std::vector<std::array<double, 4>>& out) {
        out.clear();
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                TDRect r;
                std::memcpy(&r, &h->dRect, sizeof r);
                out.push_back({r[0].dX, r[0].dY, r[1].dX, r[1].dY});
            }
    };
    rects(held, got);
    bool someExtent = false;
    for (const auto& r : got)
        someExtent = someExtent || r[2] > r[0] || r[3] > r[1];
    EXPECT_TRUE(someExtent);
    brelUpdateDRect(held, View0Scale(held, 1000));
    rects(held, want);
    EXPECT_EQ(got, want);
    DeletePlotCtl(loaded);
    DeletePlotCtl(outer);
    DeletePlotCtl(inner);
    brelSetDOVFileVer(version);
}

} // namespace
} // namespace kel::rtest

namespace kel::rtest {
namespace {

// The box of every point a division makes, for comparing with the box found
// from its few possible extremes.
void BoxOfAllPoints(const TPolyLine& p, double box[4]) {
    box[0] = box[2] = p.lpPoint[0].dX;
    box[1] = box[3] = p.lpPoint[0].dY;
    for (int32_t i = 1; i < p.nN; ++i) {
        box[0] = std::min(box[0], p.lpPoint[i].dX);
        box[2] = std::max(box[2], p.lpPoint[i].dX);
        box[1] = std::min(box[1], p.lpPoint[i].dY);
        box[3] = std::max(box[3], p.lpPoint[i].dY);
    }
}

// Random circles and arcs (any start, sweeps from a sliver to beyond a full
// turn, radii from below 0.5 to 10^5, negative radii, far-off centres, both
// division modes): the box from the extremes equals the box of all points
// bit for bit.
TEST(ArcPointsBox, EqualsTheBoxOfEveryPoint) {
    uint64_t seed = 88172645463325252ull;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return double(seed >> 11) / double(1ull << 53);
    };
    int compared = 0;
    for (int divMode : {0, 1}) {
        brelSetDivArcMode(divMode);
        for (int i = 0; i < 4000; ++i) {
            TCircle c;
            c.dX = (next() - 0.5) * (i % 3 == 0 ? 2e6 : 200);
            c.dY = (next() - 0.5) * 200;
            c.dR = (next() < 0.1 ? -1 : 1) * std::pow(10.0, next() * 5.5 - 0.5);
            c.dS1 = (next() - 0.5) * 20;
            const double sweep = i % 7 == 0 ? 1e-6 * next() : next() * 7.5;
            c.dS2 = i % 11 == 0 ? c.dS1 : c.dS1 + sweep;
            c.nMode = i % 2;
            int32_t count = 0;
            double a1 = 0, a2 = 0;
            ASSERT_TRUE(CircleDivisionPlan(c, c.dR, count, a1, a2));
            TCircle divided = c;
            ASSERT_TRUE(DivideCircleToPlotPoly(&divided));
            ASSERT_EQ(divided.PlotPoly.nN, count);
            double all[4], fast[4];
            BoxOfAllPoints(divided.PlotPoly, all);
            ArcPointsBox(c.dX, c.dY, c.dR, a1, a2, count, fast);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(fast[k], all[k]) << "case " << i << " side " << k;
            FreePolyLine(divided.PlotPoly);
            ++compared;
        }
    }
    brelSetDivArcMode(0);
    EXPECT_EQ(compared, 8000);
    double box[4];
    ArcPointsBox(std::nan(""), 0, 1, 0, 1, 10, box);
    EXPECT_TRUE(std::isnan(box[0]) && std::isnan(box[3]));
}

// A thin circle sized in drawing units keeps its division due after the
// rectangle pass; its rectangle is that of the division, which is made
// when the circle is drawn, measured or outlined, with the points the pass
// used to make at once.
TEST_F(FigureRect, DueDivisionOfCirclesInDrawingUnits) {
    SetLineWeight(0);
    THeader* arc = AddCircle(3, 4, 2.5, 0, 0.3, 1.8);
    Calc(arc);
    auto* c = static_cast<TCircle*>(arc->lpData);
    EXPECT_TRUE(DivisionDue(c->PlotPoly));
    TCircle fresh = *c;
    fresh.PlotPoly = TPolyLine();
    ASSERT_TRUE(DivideCircleToPlotPoly(&fresh));
    double box[4];
    BoxOfAllPoints(fresh.PlotPoly, box);
    ExpectRect(arc, box[0], box[1], box[2], box[3], 0);
    // An outline of the figure is the division, the figure stays due.
    TPolyLine outline;
    HeaderToPolyLineEx(arc, outline, true, -1);
    ASSERT_EQ(outline.nN, fresh.PlotPoly.nN);
    for (int32_t i = 0; i < outline.nN; ++i)
        ASSERT_EQ(std::memcmp(&outline.lpPoint[i], &fresh.PlotPoly.lpPoint[i], sizeof(TPointX)), 0) << i;
    FreePolyLine(outline);
    EXPECT_TRUE(DivisionDue(c->PlotPoly));
    // Made on first need, then kept; a second pass leaves it alone.
    ASSERT_TRUE(EnsureCircleDivision(c));
    ASSERT_EQ(c->PlotPoly.nN, fresh.PlotPoly.nN);
    for (int32_t i = 0; i < c->PlotPoly.nN; ++i)
        ASSERT_EQ(std::memcmp(&c->PlotPoly.lpPoint[i], &fresh.PlotPoly.lpPoint[i], sizeof(TPointX)), 0) << i;
    const TPointX* kept = c->PlotPoly.lpPoint;
    Calc(arc);
    EXPECT_EQ(c->PlotPoly.lpPoint, kept);
    ExpectRect(arc, box[0], box[1], box[2], box[3], 0);
    FreePolyLine(fresh.PlotPoly);
    // Scale-bound sizes are still divided at once.
    THeader* mm = AddCircle(0, 0, 5, 2);
    Calc(mm, 200);
    EXPECT_GT(static_cast<TCircle*>(mm->lpData)->PlotPoly.nN, 0);
}

} // namespace
} // namespace kel::rtest
