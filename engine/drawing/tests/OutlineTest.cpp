/*
 * Checks how figures become plain point lists, how world rectangles become pixel rectangles, and
 * how blocks get plotting contexts of their own. Outline tests put a figure into a block of the
 * fixture's drawing, convert its header into a polyline and compare the points, with care for who
 * frees the polyline and whether the figure itself was changed. Rectangle tests start from one
 * small context with round numbers and compare the conversion with a plain calculation from the
 * four corners. The last test covers the replaceable handler for error messages.
 */
#include "engine/drawing/FigureOutline.h"

#include "DrawingFixture.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

using namespace kel;
using namespace kel::test;

namespace {

class Outline : public DrawingFixture {
protected:
    // The conversion allocates the points and the caller has to free them, so they are copied into
    // a vector first. A figure without an outline, or a null header, leaves nN at 0 and gives an
    // empty vector.
    std::vector<TPointX> Points(const THeader* h, bool divide, int32_t index) {
        TPolyLine out;
        HeaderToPolyLineEx(h, out, divide, index);
        std::vector<TPointX> pts(out.lpPoint, out.lpPoint + out.nN);
        FreePolyLine(out);
        return pts;
    }
    // Block 11 is made on first use and then shared by the figures of a test. A test that adds a
    // block 11 itself must not call this as well.
    TBlock* Block() {
        if (!block_)
            block_ = AddBlock(11);
        return block_;
    }
    TBlock* block_ = nullptr;
};

// 2000 pixels over a width of 200 give 10 pixels per unit of paper size, and 1000 over 100 give
// the same for the height, so X and Y scale alike. Tests change axis, scale or zero point
// afterwards.
TMgrCtrl MakeContext() {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 2000, 1000);
    mgrSetVVSize(&c, 200, 100);
    mgrSetVPort(&c, 0, 0, 2000, 1000);
    mgrSetScale(&c, 1000);
    return c;
}

} // namespace

TEST_F(Outline, PointsLinesAndOtherKinds) {
    THeader* pz = AddFigure(Block(), BREL_POINTZ, sizeof(TPointX));
    *static_cast<TPointX*>(pz->lpData) = TPointX(1, 2, 3);
    // A single point comes back twice, so that whoever draws the outline still has a start and an
    // end.
    const auto two = Points(pz, true, -1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], two[1]);
    EXPECT_EQ(two[0].dZ, 3);

    THeader* text = AddFigure(Block(), BREL_TEXT, sizeof(TText));
    EXPECT_TRUE(Points(text, true, -1).empty());
    EXPECT_TRUE(Points(nullptr, true, -1).empty());

    THeader* line = AddFigure(Block(), BREL_LINE, sizeof(TLine));
    *static_cast<TLine*>(line->lpData) = TLine{0, 0, 1, 5, 5, 2};
    const auto l = Points(line, false, -1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1], TPointX(5, 5, 2));

    THeader* poly = AddFigure(Block(), BREL_POLYGON, sizeof(TPolyLine));
    AllocPolyLine(*static_cast<TPolyLine*>(poly->lpData), 3);
    EXPECT_EQ(Points(poly, false, -1).size(), 3u);
}

TEST_F(Outline, PointCloudPresentPointsOrOnePoint) {
    THeader* h = AddFigure(Block(), BREL_POINTCLOUD, sizeof(TBrelPointCloud));
    auto* pc = static_cast<TBrelPointCloud*>(h->lpData);
    pc->nN = 5;
    pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(5, sizeof(TPointXColor)));
    for (int i = 0; i < 5; ++i) {
        pc->lpPoint[i].Pnt = TPointX(i, 0, i);
        // Points 1 and 3 are switched off, which leaves 0, 2 and 4. That is why the second point
        // returned is the one with index 2.
        pc->lpPoint[i].bPlot = i != 1 && i != 3;
    }
    const auto all = Points(h, true, -1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], TPointX(2, 0, 2));
    // An index of 0 or more picks one point, returned doubled like a lone point, while -1 takes
    // the whole cloud. Index 5 equals nN, is one past the end and gives nothing.
    const auto one = Points(h, true, 4);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], TPointX(4, 0, 4));
    EXPECT_EQ(one[1], TPointX(4, 0, 4));
    EXPECT_TRUE(Points(h, true, 5).empty());
}

TEST_F(Outline, CirclesDividedOnACopy) {
    THeader* h = AddFigure(Block(), BREL_CIRCLE, sizeof(TCircle));
    auto* c = static_cast<TCircle*>(h->lpData);
    c->dX = 10;
    c->dR = 2;
    c->dZ = 4;
    c->dS2 = 2 * std::numbers::pi;
    const auto pts = Points(h, true, -1);
    // One point more than the division count, because a full turn repeats its first point at the
    // end to close the ring.
    EXPECT_EQ(static_cast<int32_t>(pts.size()), CircleDivisionCount(2, 0) + 1);
    for (const auto& p : pts) {
        EXPECT_NEAR(std::hypot(p.dX - 10, p.dY), 2, 1e-12);
        EXPECT_EQ(+p.dZ, 4);
    }
    EXPECT_EQ(+c->PlotPoly.nN, 0); // the figure's own outline stays empty
    EXPECT_EQ(+c->PlotPoly.lpPoint, nullptr);
    // Without division a circle is reduced to its centre, again given twice.
    const auto centre = Points(h, false, -1);
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_EQ(centre[0], TPointX(10, 0, 4));

    // Stores a coarse outline in the circle itself. From then on the conversion returns that one:
    // mode 1 has a tenth of the divisions of mode 0, so the size tells a cached outline from a
    // fresh one.
    DivideCircleToPlotPoly(*c, 1);
    EXPECT_EQ(+c->PlotPoly.nN, CircleDivisionCount(2, 1) + 1);
    EXPECT_EQ(Points(h, true, -1).size(), static_cast<size_t>(c->PlotPoly.nN)); // the cached outline

    struct {
        double r;
        int32_t n;
    } counts[] = {{0.5, 4}, {0.7, 8}, {1, 8}, {10, 12}, {100, 16}};
    // The count grows in steps with the radius, and mode 0 is ten times as fine as mode 1: radius
    // 10 gives 12 divisions in mode 1 and 120 in mode 0.
    for (auto k : counts) {
        EXPECT_EQ(CircleDivisionCount(k.r, 1), +k.n) << k.r;
        EXPECT_EQ(CircleDivisionCount(k.r, 0), 10 * k.n) << k.r;
    }

    THeader* e = AddFigure(Block(), BREL_ELLIPSE, sizeof(TEllipse));
    auto* el = static_cast<TEllipse*>(e->lpData);
    el->dR1 = 4;
    el->dR2 = 1;
    el->dRad = std::numbers::pi / 2;
    el->dS2 = 2 * std::numbers::pi;
    const auto ep = Points(e, true, -1);
    ASSERT_FALSE(ep.empty());
    // Unrotated, the outline would start at (4, 0), the end of the first axis. Turned by a quarter
    // it starts at (0, 4).
    EXPECT_NEAR(ep[0].dX, 0, 1e-12); // the first axis turned onto +Y
    EXPECT_NEAR(ep[0].dY, 4, 1e-12);
    EXPECT_EQ(+el->PlotPoly.nN, 0);
}

TEST_F(Outline, CircleByChordDeviation) {
    THeader* h = AddFigure(Block(), BREL_CIRCLE, sizeof(TCircle));
    auto* c = static_cast<TCircle*>(h->lpData);
    c->dR = 50;
    c->dS1 = 0;
    c->dS2 = std::numbers::pi / 2;
    TPolyLine out;
    HeaderToPolyLine(h, out);
    // The minimum also keeps the division by nN - 1 below meaningful. For radius 50 and deviation
    // 0.1 a step may be at most 2 * acos(0.998), about 0.1265, so a quarter needs at least 13
    // chords.
    ASSERT_GE(+out.nN, 4);
    // No chord lies more than 0.1 from the arc: sagitta = R(1 - cos(step / 2)).
    const double step = (std::numbers::pi / 2) / (out.nN - 1);
    EXPECT_LE(50 * (1 - std::cos(step / 2)), 0.1 + 1e-12);
    // The arc has to end exactly on its end angle, here at (0, 50), and not one step short of it.
    EXPECT_NEAR(out.lpPoint[out.nN - 1].dY, 50, 1e-9);
    FreePolyLine(out);

    c->dR = 0.05; // not above the deviation: four per quarter
    HeaderToPolyLine(h, out);
    EXPECT_EQ(+out.nN, 4);
    FreePolyLine(out);
    c->dR = 0;
    // A circle of radius 0 has no outline: the function reports false and leaves the polyline
    // empty, so there is nothing to free.
    EXPECT_FALSE(DivideCircleByDeviation(*c, 0, 0.1, out));
    EXPECT_EQ(+out.nN, 0);
}

TEST(OutlineZ, ConstantHeight) {
    TPolyLine p;
    AllocPolyLine(p, 1);
    p.lpPoint[0] = TPointX(0, 0, 5);
    EXPECT_FALSE(PolyLineHasConstZ(p));
    FreePolyLine(p);
    AllocPolyLine(p, 2);
    p.lpPoint[0] = TPointX(0, 0, NAN);
    p.lpPoint[1] = TPointX(1, 0, NAN);
    EXPECT_FALSE(PolyLineHasConstZ(p));
    FreePolyLine(p);
    AllocPolyLine(p, 3);
    for (int i = 0; i < 3; ++i)
        p.lpPoint[i] = TPointX(i, i, 5.0);
    EXPECT_TRUE(PolyLineHasConstZ(p));
    p.lpPoint[2].dZ = 5.0000001;
    EXPECT_FALSE(PolyLineHasConstZ(p));
    FreePolyLine(p);
}

TEST(DeviceRect, CornersAndZeroSize) {
    TMgrCtrl c = MakeContext();
    const TDRect point = {TPointD(1, 1), TPointD(1, 1)};
    // The result starts with values that are not expected, so the test notices if the function
    // leaves it unwritten. A rectangle of no size still covers one pixel each way and stays
    // visible.
    gdi::TGdiRect r{9, 9, 9, 9};
    DRectToDeviceRect(&c, point, r);
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.bottom - r.top, 1);
    // 10 pixels per millimetre at 1:1000: one metre is 10 pixels, Y upwards.
    const TDRect box = {TPointD(0, 0), TPointD(2, 3)};
    DRectToDeviceRect(&c, box, r);
    EXPECT_EQ(r.right - r.left, 20);
    EXPECT_EQ(r.bottom - r.top, 30);
    // Without a context the result is cleared to zeros instead of keeping the previous rectangle.
    DRectToDeviceRect(nullptr, box, r);
    EXPECT_EQ(r, (gdi::TGdiRect{0, 0, 0, 0}));
}

// The device rectangle as the four corners through mgrConvAxis1, the way
// it was computed before the unrotated shortcut.
gdi::TGdiRect CornerRect(TMgrCtrl* c, const TDRect& w) {
    // The extremes start at the opposite ends of the range, so the first corner replaces them all.
    // Looking at four corners matters under rotation, where the two given ones need not hold the
    // smallest and largest device values.
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (double x : {w[0].dX, w[1].dX})
        for (double y : {w[0].dY, w[1].dY}) {
            int32_t dx = 0, dy = 0;
            mgrConvAxis1(c, x, y, &dx, &dy);
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
        }
    // An extent of zero is widened to one pixel, except at INT32_MAX, where adding 1 would
    // overflow.
    if (maxX == minX && maxX != INT32_MAX)
        maxX = minX + 1;
    if (maxY == minY && maxY != INT32_MAX)
        maxY = minY + 1;
    return {minX, minY, maxX, maxY};
}

// Random rectangles (inverted, of no size, at half-pixel and 1/200-pixel
// steps where rounding turns, huge, infinite and NaN corners) through
// unrotated and rotated contexts of both axis kinds, with zero points far
// and near, equal the four-corner computation.
TEST(DeviceRect, EqualsTheFourCornersThroughThePlottingLibrary) {
    // The fixed seed makes each run draw the same rectangles, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(-3000, 3000), unit(0, 1);
    const double specials[] = {0.0, -0.0, 1e300, -1e300, INFINITY, -INFINITY, NAN, 1e15, 0.005, 0.0025};
    int shortcut = 0;
    // The remainders mix the settings. Context 11, for example, has axis kind 1, scale 250 + 37 *
    // 11 = 657, a zero point at X = 1e17, a rotation of 0.3 and a Y offset of 1.
    for (int ctxNo = 0; ctxNo < 24; ++ctxNo) {
        TMgrCtrl c = MakeContext();
        mgrSetAxis(&c, ctxNo % 2);
        mgrSetScale(&c, (ctxNo % 3 == 0) ? 1000 : 250 + 37 * ctxNo);
        const double zx = ctxNo % 4 == 3 ? 1e17 : pos(rng), zy = pos(rng);
        mgrSetV0Point(&c, 10, 20, zx, zy, ctxNo % 6 == 5 ? 0.3 : 0.0);
        c.nYOffset = ctxNo % 5;
        for (int i = 0; i < 3000; ++i) {
            double v[4];
            for (double& x : v) {
                // About 5 % of the coordinates are special values, 35 % lie on 1/200 steps and the
                // rest fall anywhere in the range.
                const double r = unit(rng);
                if (r < 0.05)
                    x = specials[size_t(unit(rng) * std::size(specials)) % std::size(specials)];
                else if (r < 0.4)
                    x = std::round(pos(rng) * 200) / 200; // where the two-decimal rounding turns
                else
                    x = pos(rng);
            }
            if (i % 7 == 0)
                v[2] = v[0]; // no width
            const TDRect w = {TPointD(v[0], v[1]), TPointD(v[2], v[3])};
            gdi::TGdiRect got{};
            DRectToDeviceRect(&c, w, got);
            const gdi::TGdiRect want = CornerRect(&c, w);
            ASSERT_EQ(got, want) << "context " << ctxNo << " rect " << v[0] << " " << v[1] << " " << v[2]
                                 << " " << v[3];
            // Counts the cases without rotation whose first corner is finite. Of 24 contexts 20
            // are unrotated, which makes 60000 rectangles, so the limit below is missed only if
            // the settings stop producing such cases.
            shortcut += c.dAngleSin == 0 && std::isfinite(v[0]) && std::isfinite(v[1]);
        }
    }
    EXPECT_GT(shortcut, 10000) << "most cases go through the unrotated shortcut";
}

TEST_F(Outline, BlockContexts) {
    void* raw = nullptr;
    // The pointer returned is the aligned one and raw is the start of the allocation. Only raw may
    // be freed. The aligned address lies at most 7 bytes further on: a raw address of 8k + 1 moves
    // up by 7.
    void* p = AllocMemAligned(488, raw, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_GE(static_cast<char*>(p), static_cast<char*>(raw));
    EXPECT_LE(static_cast<char*>(p) + 488, static_cast<char*>(raw) + 488 + 7);
    BrelFreeMem(raw);

    TBlock* plain = AddBlock(11);
    TBlock* paper = AddBlock(12);
    paper->nPlotMode = 1;
    TBlock* placed = AddBlock(13);
    placed->nSpMode = 1;
    placed->SpInfo.SpScale = 500;
    auto* view = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
    view->PaperSize.nLeft = 20;
    view->PaperSize.nTop = 10;
    view->PaperSize.nHeight = 297;
    p_->lpViewAngle[0] = view;

    TMgrCtrl window = MakeContext();
    // The window gets axis kind 1 so that the paper block, which always uses kind 0, can be told
    // from a mere copy of the window.
    mgrSetAxis(&window, 1);
    InitBlockMgrCtrls(&window, p_);
    for (TBlock* b : {plain, paper, placed}) {
        ASSERT_NE(+b->BlkCtl, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->BlkCtl) % 8, 0u);
    }
    // An ordinary block gets a byte for byte copy of the window's context. A paper block changes
    // the axis kind, and a placed block keeps the axis but takes its own scale of 500.
    EXPECT_EQ(std::memcmp(plain->BlkCtl, &window, sizeof window), 0);
    EXPECT_EQ(+paper->BlkCtl->nAxisType, 0);
    EXPECT_EQ(+paper->BlkCtl->lScale, 1000);
    EXPECT_EQ(+placed->BlkCtl->nAxisType, 1);
    EXPECT_EQ(+placed->BlkCtl->lScale, 500);
    // A second run keeps the contexts it made.
    TMgrCtrl* kept = paper->BlkCtl;
    InitBlockMgrCtrls(&window, p_);
    EXPECT_EQ(+paper->BlkCtl, kept);

    TMgrCtrl margin{};
    SetupPaperMarginCtrl(&margin, &window, p_);
    EXPECT_EQ(+margin.lScale, 1000);
    EXPECT_EQ(+margin.nAxisType, 0);
    TMgrCtrl zero{};
    SetupPaperZeroCtrl(&zero, &window);
    EXPECT_EQ(+zero.lScale, 1000);
}

TEST(ErrorMessage, GoesToTheHandler) {
    std::string shown;
    // The handler refers to the local string, so the old handler has to be put back before the
    // test ends. Both entry points, UTF-16 and ANSI, reach it as the same kind of string.
    auto old = SetErrorMessageHandler([&](const std::string& s) { shown = s; });
    ShowErrorMessage(u"[図面.dov]を展開できません。");
    EXPECT_EQ(shown, "[図面.dov]を展開できません。");
    ShowErrorMessageA(ToAnsi("abc"));
    EXPECT_EQ(shown, "abc");
    SetErrorMessageHandler(old);
}
