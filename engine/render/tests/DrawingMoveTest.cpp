// Moving, rotating and scaling figures and whole drawings in place.
#include "engine/render/DrawingMove.h"

#include "RenderFixture.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/PlotSwitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

using rtest::NewRecord;
using rtest::Val;
constexpr double kPi = std::numbers::pi;

class DrawingMoveTest : public rtest::RenderFixture {};

// The last row tells the order of the steps: (2, 1) less the centre (1, 1) is (1, 0), tripled (3,
// 0), turned (0, 3), and centre plus move (3, 1) brings it to (3, 4). Moving before the turn would
// give (1, 10) instead. A row without a turn or a scale could not tell the two apart.
TEST_F(DrawingMoveTest, FilterMatrixRotatesAndScalesAboutTheCentreThenMoves) {
    struct Case {
        double cx, cy, dx, dy, angle, scale, x, y, ex, ey;
    };
    // (p - c) * scale turned by angle, plus c + d, worked out by hand.
    const Case cases[] = {
        {0, 0, 0, 0, kPi / 2, 2, 1, 0, 0, 2},
        {0, 0, 5, -3, 0, 1, 1, 2, 6, -1},
        {10, 10, 0, 0, kPi, 1, 11, 10, 9, 10},
        {1, 1, 2, 0, kPi / 2, 3, 2, 1, 3, 4},
    };
    for (const Case& c : cases) {
        TXYMoveMat m;
        m.FMat = Make2DFilterMatrix(c.cx, c.cy, c.dx, c.dy, c.angle, c.scale);
        double x = 0, y = 0;
        m.XY(c.x, c.y, x, y);
        EXPECT_NEAR(x, c.ex, 1e-12);
        EXPECT_NEAR(y, c.ey, 1e-12);
    }
}

// One filter call, a quarter turn doubled about the origin, takes (x, y) to (-2y, 2x), so the
// line's end (0, 1) lands on (-2, 0). Lengths such as the radius are multiplied by the scale,
// while arc and text angles have the turn added in radians. The 1e-12 tolerance is needed because
// the cosine of the rounded kPi / 2 is not exactly 0.
TEST_F(DrawingMoveTest, FilterMovesEveryFigureKindByItsFields) {
    THeader* line = AddLine(1, 0, 0, 1);
    THeader* circle = AddCircle(1, 0, 2, 0, 0.25, 1.0);
    THeader* text = AddText("AB", 1, 0, 3.0, 10, 0.5);
    THeader* poly = AddPolyline({{1, 0, 7}, {2, 0, 8}});
    brel2DFilter(p_, 0, 0, 0, 0, kPi / 2, 2);

    const auto* l = static_cast<const TLine*>(line->lpData);
    EXPECT_NEAR(l->dX1, 0, 1e-12);
    EXPECT_NEAR(l->dY1, 2, 1e-12);
    EXPECT_NEAR(l->dX2, -2, 1e-12);
    EXPECT_NEAR(l->dY2, 0, 1e-12);
    const auto* c = static_cast<const TCircle*>(circle->lpData);
    EXPECT_NEAR(c->dY, 2, 1e-12);
    EXPECT_NEAR(c->dR, 4, 1e-12);
    EXPECT_NEAR(c->dS1, 0.25 + kPi / 2, 1e-12);
    EXPECT_NEAR(c->dS2, 1.0 + kPi / 2, 1e-12);
    const auto* t = static_cast<const TText*>(text->lpData);
    EXPECT_NEAR(t->dY, 2, 1e-12);
    EXPECT_NEAR(t->dS, 0.5 + kPi / 2, 1e-12);
    EXPECT_EQ(Val(t->dHeight), 3.0) << "heights of ordinary texts stay";
    const auto* pl = static_cast<const TPolyLine*>(poly->lpData);
    EXPECT_NEAR(pl->lpPoint[1].dY, 4, 1e-12);
    EXPECT_EQ(Val(pl->lpPoint[1].dZ), 8) << "heights are not touched";
}

TEST_F(DrawingMoveTest, TextHeightScalesOnlyWithFontSubstitutionAndHeightMode1) {
    THeader* t = AddText("A", 0, 0, 2.0);
    // The height mode is set before both calls, so the font switch alone makes the difference: 2.0
    // stays 2.0 under the first scale of 3 and becomes 6.0 under the second.
    static_cast<TText*>(t->lpData)->StrHeightMode = 1;
    // The switch takes no drawing, so it outlives this one. Its old value is kept and put back at
    // the end to leave other tests unaffected. The checks between are EXPECTs, which do not leave
    // the test early, so a failed check still reaches the restore.
    const bool old = brelGetMFontMode();
    brelSetMFontMode(false);
    brel2DFilter(p_, 0, 0, 0, 0, 0, 3);
    EXPECT_EQ(Val(static_cast<TText*>(t->lpData)->dHeight), 2.0);
    brelSetMFontMode(true);
    brel2DFilter(p_, 0, 0, 0, 0, 0, 3);
    EXPECT_NEAR(static_cast<TText*>(t->lpData)->dHeight, 6.0, 1e-12);
    brelSetMFontMode(old);
}

TEST_F(DrawingMoveTest, RoutesMoveThroughTheirPiecesOnlyForAlignmentKinds) {
    // Builds a route whose geometry is a single line held in a sub-header, and hands back that
    // line so the test can see whether the filter went down into the pieces.
    auto route = [&](int32_t kind) {
        auto* r = NewRecord<TBrelRoute>();
        r->nKind = kind;
        THeader* h = Add(BREL_ROUTE, r);
        THeader* s = NewSubHeader(h);
        s->nType = BREL_LINE;
        auto* l = NewRecord<TLine>();
        l->dX1 = 1;
        l->dX2 = 2;
        s->lpData = l;
        return static_cast<const TLine*>(s->lpData);
    };
    const TLine* centre = route(0);
    const TLine* ip = route(10);
    brel2DFilter(p_, 0, 0, 100, 0, 0, 1);
    EXPECT_NEAR(centre->dX1, 101, 1e-12);
    EXPECT_EQ(Val(ip->dX1), 1) << "an IP-line route follows its alignment, not the filter";
}

TEST_F(DrawingMoveTest, ViewsMoveOnceAndFigureKindsWithoutGeometryStay) {
    auto* v1 = NewRecord<TSetViewAngle>();
    v1->nNo = 1;
    v1->dX = 1;
    p_->lpViewAngle[1] = v1;
    TSetViewAngle* v0 = p_->lpViewAngle[0];
    v0->dX = 1;
    // With the same record in two slots, a loop that moved each slot blindly would shift it twice,
    // to 21. The expected 11 shows one move per record.
    p_->lpViewAngle[0] = v1; // slot 0 aliases view 1
    auto* pd = NewRecord<TBrelParaDim>();
    Add(BREL_PARADIM, pd);
    // A copy of the raw bytes, taken before the filter runs, so that a change to any parameter
    // byte shows up in the comparison.
    const std::vector<uint8_t> before(pd->Param, pd->Param + sizeof pd->Param);
    brel2DFilter(p_, 0, 0, 10, 0, 0, 1);
    EXPECT_NEAR(Val(v1->dX), 11, 1e-12);
    EXPECT_EQ(std::vector<uint8_t>(pd->Param, pd->Param + sizeof pd->Param), before);
    // Puts the drawing's own view back, so that v1 is again held by one slot and v0 is not lost
    // from the drawing.
    p_->lpViewAngle[0] = v0;
}

TEST_F(DrawingMoveTest, FilterRebuildsTheAreaIndexAtTheNewPlace) {
    THeader* line = AddLine(0, 0, 10, 10);
    for (int i = 0; i < 20; ++i)
        AddLine(i * 1000.0, 0, i * 1000.0 + 1, 1);
    // Gives the figures their rectangles and index cells at the old place first. The checks after
    // the filter can then tell a rebuilt index from a stale one.
    brelUpdateDRect(p_, 500);
    brel2DFilter(p_, 0, 0, 15000, 0, 0, 1);
    EXPECT_EQ(Val(p_->nRangeFlg), 1);
    rtest::ExpectRect(line, 15000, 0, 15010, 10, 0.2); // widened by the line weight
    int32_t i0, j0, i1, j1;
    TDRect r;
    // TDRect is an array type, which cannot be assigned, hence the copy by bytes.
    std::memcpy(static_cast<void*>(r), line->dRect, sizeof r);
    // Must be an ASSERT: i0 and j0 index the cell table on the next line and hold no usable value
    // if the range lookup fails.
    ASSERT_TRUE(AreaCellRange(p_, r, i0, j0, i1, j1));
    EXPECT_TRUE(AreaContains((*p_->AreaHed)[size_t(i0)][size_t(j0)], line));
}

TEST_F(DrawingMoveTest, XYMoveTurnsAboutItsCentreAndRotateRefusesUnknownModes) {
    THeader* line = AddLine(2, 1, 3, 1);
    // About (1, 1) by a quarter turn, doubled, then moved by (0, 5).
    ASSERT_TRUE(brelXYMove(p_, line, 1, 1, 0, 5, kPi / 2, 0, 1, 2));
    const auto* l = static_cast<const TLine*>(line->lpData);
    EXPECT_NEAR(l->dX1, 1, 1e-12);
    EXPECT_NEAR(l->dY1, 8, 1e-12);
    EXPECT_NEAR(l->dY2, 10, 1e-12);
    TXYMoveOld m;
    EXPECT_THROW(m.Rotate(0, 2), EKelError);
    TXYMoveParam base;
    double x, y;
    // The base class has no move of its own and throws instead of returning a point, so x and y
    // need no starting values here.
    EXPECT_THROW(base.XY(0, 0, x, y), EKelError);
}

// The figures of one block under one move as brelXYMove moves a figure:
// about (1, 1) by a quarter turn, doubled, then by (0, 5); the other
// blocks' figures stay. A move that fails ends the walk: the figures after
// it stay.
TEST_F(DrawingMoveTest, MoveBlockFiguresMovesTheFiguresOfItsBlockOnly) {
    // The line goes in before the text of the same block, an order the failing move at the end
    // relies on. The line in the other block has the same coordinates as this one, so the block
    // number is what separates them.
    THeader* in2 = AddLine(2, 1, 3, 1, 2);
    THeader* text = AddText("A", 2, 1, 1.0, 10, 0.5, 2);
    THeader* in0 = AddLine(2, 1, 3, 1);
    TXYMoveOld m;
    m.x0 = 1;
    m.y0 = 1;
    m.my = 5;
    // As with brelXYMove, ss has to match cosX and sinX. The text checks cover both sides: its
    // position turns about the centre and its own angle grows by a quarter turn.
    m.ss = kPi / 2;
    m.cosX = 0;
    m.sinX = 1;
    m.scl = 2;
    MoveBlockFigures(p_, 2, m);
    const auto* l = static_cast<const TLine*>(in2->lpData);
    EXPECT_NEAR(l->dX1, 1, 1e-12);
    EXPECT_NEAR(l->dY1, 8, 1e-12);
    EXPECT_NEAR(l->dX2, 1, 1e-12);
    EXPECT_NEAR(l->dY2, 10, 1e-12);
    const auto* t = static_cast<const TText*>(text->lpData);
    EXPECT_NEAR(t->dY, 8, 1e-12);
    EXPECT_NEAR(t->dS, 0.5 + kPi / 2, 1e-12);
    const auto* other = static_cast<const TLine*>(in0->lpData);
    EXPECT_EQ(Val(other->dX1), 2);
    EXPECT_EQ(Val(other->dY2), 1);

    MoveBlockFigures(p_, 99, m); // no such block: nothing
    EXPECT_EQ(Val(other->dX1), 2);

    TXYMoveParam fails; // moves no point
    // The base move throws at the first point it is given, yet the call stands here without a
    // guard, so the exception has to end inside the walk. The text keeps the place and angle from
    // the first move.
    MoveBlockFigures(p_, 2, fails);
    EXPECT_NEAR(t->dY, 8, 1e-12) << "the walk ended at the line";
    EXPECT_NEAR(t->dS, 0.5 + kPi / 2, 1e-12);
}

TEST_F(DrawingMoveTest, MoveBlockByHonoursTheAxisBits) {
    TBlock* b = Block(2);
    ASSERT_NE(b, nullptr);
    b->nSpMode = 1;
    struct Case {
        uint8_t mode;
        double ex, ey;
        bool refill;
    };
    // Bit 2 lets the X part of the move (3, 4) through, bits 1 and 4 the Y part. With no bit set
    // the offsets stay 0 and no refill is asked for.
    const Case cases[] = {{2, 3, 0, true}, {1, 0, 4, true}, {4, 0, 4, true}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        // Offsets and plot mode are reset for each row, so a row's expected values come from its
        // own call and not from the one before.
        b->SpInfo = TBlockSpInfo{};
        b->nClpMode = 0;
        EXPECT_EQ(MoveBlockBy(p_, b, 3, 4, c.mode), c.refill) << int(c.mode);
        EXPECT_EQ(Val(b->SpInfo.dSpX), c.ex);
        EXPECT_EQ(Val(b->SpInfo.dSpY), c.ey);
    }
    TBlock* plain = Block(0);
    plain->nClpMode = 0;
    // The same axis mode 0 returned false for the block above, so the result depends on the
    // block's state as well as on the axis bits.
    EXPECT_TRUE(MoveBlockBy(p_, plain, 3, 4, 0)) << "a plain block of plot mode 0 asks for a refill";
}

// A sheet's placement is held in SXF axes: the filter moves (y, x), turns
// the angle against the rotation and scales both ratios; sizes in the
// records scale with it. Filter: scale 2, a quarter turn, then (10, 20).
TEST_F(DrawingMoveTest, SheetPlacementsAndRecordSizesFollowTheFilter) {
    TBlock* b = Block(0);
    b->SFigParam = {1, 3, 30, 1, 0.5};
    auto* f = new TSFigShapes(AnsiString("S"), kSFigFlagSheet);
    TPoint_Marker_Struct marker{0, 7, 0, 0, 1, 0, 0, 1.5};
    f->AddShape("POINT_MARKER", &marker, nullptr);
    TLine_Struct line{0, 7, 1, 1, 1, 2, 3, 4};
    f->AddShape("LINE", &line, nullptr);
    Add(BREL_SFIGSHAPES, f);
    brel2DFilter(p_, 0, 0, 10, 20, kPi / 2, 2);
    // (y, x) = (3, 1) doubled is (6, 2), turned (-2, 6), moved (8, 26).
    EXPECT_NEAR(Val(b->SFigParam.y), 8, 1e-12);
    EXPECT_NEAR(Val(b->SFigParam.x), 26, 1e-12);
    // In degrees: 30 less the quarter turn is -60, which is held as 300. The looser tolerance
    // leaves room for the conversion from radians.
    EXPECT_NEAR(Val(b->SFigParam.angle), 300, 1e-9);
    EXPECT_EQ(Val(b->SFigParam.ratio_x), 2);
    EXPECT_EQ(Val(b->SFigParam.ratio_y), 1);
    // The marker's scale is a size, so 1.5 doubles to 3. The line's coordinates must not be
    // doubled as well, since the sheet's ratios already carry the scale.
    EXPECT_EQ(static_cast<const TPoint_Marker_Struct*>(f->GetItems(0)->lpStruct)->scale, 3);
    const auto* l = static_cast<const TLine_Struct*>(f->GetItems(1)->lpStruct);
    EXPECT_EQ(l->end_y, 4) << "shape coordinates stay in the figure's own frame";
}

} // namespace
} // namespace kel
