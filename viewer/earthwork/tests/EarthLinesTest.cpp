/*
 * Checks the geometry of roadside earthwork in cross-section, with X across and Y up, against
 * points worked out by hand. The first tests build curb, strip and tier lines from their
 * parameters and compare them point by point through ExpectPoints. The next ones cover the choice
 * of tier rows and the crossing of two lines. The EarthDaikeiTest group blends two sections at a
 * station between them and watches a flag that reports whether they had to be treated separately.
 */
#include "viewer/earthwork/AOEarth.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel {
namespace {

// The count is checked first because the loop indexes both sides with it. A failed ASSERT leaves
// only this helper, so the calling test goes on. Z is not compared.
void ExpectPoints(const TMakePolyline& L, const std::vector<std::pair<double, double>>& want) {
    ASSERT_EQ(L.Count(), static_cast<int>(want.size()));
    for (int i = 0; i < L.Count(); ++i) {
        EXPECT_NEAR(L.GetPoint(i).dX, want[static_cast<std::size_t>(i)].first, 1e-12) << i;
        EXPECT_NEAR(L.GetPoint(i).dY, want[static_cast<std::size_t>(i)].second, 1e-12) << i;
    }
}

TEST(EarthLinesTest, TheDefaultType1CurbOnALevelRoad) {
    TAOASC c;
    c.InitData(1);
    c.Data()->dShift = 0.1;
    c.CalcASCLine(0);
    ExpectPoints(c.ASCLine(), {{0.1, 0}, {0.12, 0.04}, {0.20, 0.12}, {0.30, 0.12}, {0.33, 0}});
    EXPECT_NEAR(c.ASCPnt2().dX, 0.30, 1e-12);
    EXPECT_NEAR(c.ASCPnt2().dY, 0.12, 1e-12);
    // On a cross fall without IsSit the back ends on the road surface.
    c.Data()->dShift = 0;
    // The line has to be calculated again after a change to the data. A cross fall of -2 is in
    // percent, hence the factor -0.02.
    c.CalcASCLine(-2);
    EXPECT_NEAR(c.ASCLine().Last().dY, c.ASCLine().Last().dX * -0.02, 1e-12);
    EXPECT_EQ(c.BackCount(), 1);
}

TEST(EarthLinesTest, StripsOfOneAndTwoParts) {
    TAOHogoWidth h;
    h.InitData(mkKiri);
    h.ASC().Data()->IsASC = false;
    h.Data()->dWidth = 1.0;
    h.Data()->dWidth1 = 0;
    h.Data()->dSlope1 = 4;
    // A width of 1.0 at 4 percent rises 0.04. The line still has five points, and the parts that
    // are not in use repeat a neighbour.
    const TPointX end = h.CalcHogoEdge(1, TPointX{0, 0, 0}, 2);
    ExpectPoints(h.HogoLine(), {{0, 0}, {0, 0}, {1.0, 0.04}, {1.0, 0.04}, {1.0, 0.04}});
    EXPECT_NEAR(end.dX, 1.0, 1e-12);
    h.Data()->dWidth1 = 1.0; // equal to the width: one part
    h.CalcHogoEdge(1, TPointX{0, 0, 0}, 2);
    ExpectPoints(h.HogoLine(), {{0, 0}, {0, 0}, {1.0, 0.04}, {1.0, 0.04}, {1.0, 0.04}});
    h.Data()->dWidth1 = 0.4;
    h.Data()->nSlpType2 = 1; // the second part follows the cross fall
    // Side 0 runs towards negative X. The first part rises 0.4 x 0.04 = 0.016, the other 0.6 at
    // the 2 percent cross fall adds 0.012, and so the end is at 10.028.
    const TPointX left = h.CalcHogoEdge(0, TPointX{-3, 10, 0}, 2);
    ExpectPoints(h.HogoLine(), {{-3, 10}, {-3, 10}, {-3.4, 10.016}, {-4.0, 10.028}, {-4.0, 10.028}});
    EXPECT_NEAR(left.dX, -4.0, 1e-12);
    TPointX a, b;
    // The second part is returned as its two end points, starting where the first part stops.
    EXPECT_TRUE(h.GetHogoSub(a, b));
    EXPECT_NEAR(a.dX, -3.4, 1e-12);
}

TEST(EarthLinesTest, TierSizesAndLines) {
    TAOERSlpData t;
    t.InitData(mkMori);
    t.Data()->nHeight = 5;
    t.Data()->nSlp = 1.8;
    double w = 0, h = 0;
    // The gradient is width per height: 5 x 1.8 = 9. Both results are negative because side 0 runs
    // to negative X and fill goes down.
    t.CalcNr(0, w, h);
    EXPECT_DOUBLE_EQ(w, -9);
    EXPECT_DOUBLE_EQ(h, -5);
    t.Data()->kWidth = 2;
    t.Data()->kSlp = -5;
    TMakePolyline p;
    // Side 1 goes from (1, 1) to (10, -4). The berm then runs 2 further and falls 5 percent of
    // that, 0.1.
    const TPointX last = t.CalcNrStep(1, TPointX{1, 1, 0}, p);
    ExpectPoints(p, {{1, 1}, {10, -4}, {12, -4.1}});
    EXPECT_DOUBLE_EQ(last.dX, 12);
}

TEST(EarthLinesTest, MakeLineWalksTheTiersAndKeepsTheAskedElement) {
    TAOEarth e;
    e.InitData(mkKiri);
    // Without the strip the first slope begins at the origin, which keeps the expected points
    // simple.
    e.SetIsHogo(false);
    TAOERSlpData_Rec& r = *e.ERSlpList()[0].Data();
    r.nHeight = 2;
    r.nSlp = 1;
    r.kWidth = 1;
    TMakePolyline line;
    // The element number counts from 0. The single tier row serves all the tiers: slope to (2, 2),
    // berm to (3, 2), slope to (5, 4), berm to (6, 4), then the slope asked for.
    e.MakeLine(0, 1, 2, false, nkNori, line);
    // Tiers of 2 x 2 with berms of 1: the third slope runs from (6, 4) to (8, 6).
    ExpectPoints(line, {{6, 4}, {8, 6}});
    e.MakeLine(0, 1, 1, false, nkKdn, line);
    ExpectPoints(line, {{5, 4}, {6, 4}});
    // The line still holds two points from the call before, so a count of 0 shows that it is
    // cleared when there is nothing to build.
    e.MakeLine(0, 1, -1, false, nkNori, line);
    EXPECT_EQ(line.Count(), 0);
}

TEST(EarthLinesTest, FindERSlpIdxGoesBackPastFlatRows) {
    TAOEarth e;
    e.InitData(mkKiri);
    e.ERSlpList()[e.ERSlpList().Add()].InitData(mkFlat);
    e.ERSlpList()[e.ERSlpList().Add()].InitData(mkFlat);
    struct Case {
        int n, idx;
        bool end;
    };
    // Rows 1 and 2 are flat. Asking for either returns that row itself; asking for 5, past the
    // end, goes back over the flat rows to row 0 and sets the end flag.
    for (const Case c : {Case{5, 0, true}, Case{1, 1, false}, Case{2, 2, false}}) {
        int idx = -1;
        bool end = false;
        e.FindERSlpIdx(c.n, idx, end);
        EXPECT_EQ(idx, c.idx) << c.n;
        EXPECT_EQ(end, c.end) << c.n;
    }
    bool end = false;
    e.EarthUnUsedDump(nkHogo, 0, end);
    EXPECT_TRUE(end);
    EXPECT_EQ(e.ERSlpList().Count(), 0);
}

TEST(EarthLinesTest, GetCrossPntKeepsTheFirstDistanceAsItsMeasure) {
    // B runs along X from 0; A zigzags across it at X = 3, 1 and 2.
    TMakePolyline A, B;
    for (const auto& p :
         std::vector<std::pair<double, double>>{{3, 1}, {3, -1}, {1, -1}, {1, 1}, {2, 1}, {2, -1}})
        A.AddPoint(p.first, p.second, 0);
    B.AddPoint(0, 0, 0);
    B.AddPoint(10, 0, 0);
    TPointX p;
    // Crossings are met at 3, 1 and 2. Both later ones are nearer than the first distance, 3, so
    // the last of them, 2, is the result. With true a crossing has to be farther than 3, and the
    // first one stays.
    ASSERT_TRUE(GetCrossPnt(&A, &B, p, false));
    EXPECT_NEAR(p.dX, 2, 1e-12);
    ASSERT_TRUE(GetCrossPnt(&A, &B, p, true));
    EXPECT_NEAR(p.dX, 3, 1e-12);
    EXPECT_FALSE(GetCrossPnt(nullptr, &B, p, true));
    // The section's Y is added to the base height: 10 + 2 = 12.
    const TPointX q = SectionPntToXyz(100, 200, 10, 0, TPointX{5, 2, 0});
    EXPECT_NEAR(q.dZ, 12, 1e-12);
}

TAOEarth Fill(double nSlp) {
    TAOEarth e;
    e.InitData(mkMori);
    e.ERSlpList()[0].Data()->nSlp = nSlp;
    return e;
}

TEST(EarthDaikeiTest, ATierGradientBlendsHalfway) {
    TAOEarth a = Fill(1.5), b = Fill(2.0), r;
    bool sep = true;
    // Station 150 is halfway from 100 to 200, giving 1.5 + 0.5 x 0.5 = 1.75. The flag starts as
    // true so that the call has to clear it.
    r.SetDataDaikeiEx(a, b, 100, 200, 150, sep);
    // The plus sign passes a plain value to the macro, which takes its arguments by reference.
    EXPECT_DOUBLE_EQ(+r.ERSlpList()[0].Data()->nSlp, 1.75);
    EXPECT_FALSE(sep);
}

TEST(EarthDaikeiTest, CutIntoFillHalfwayHasNoHeight) {
    TAOEarth a, b, r;
    a.InitData(mkKiri);
    a.ERSlpList()[0].Data()->nHeight = 5;
    a.ERSlpList()[0].Data()->nSlp = 1;
    b.InitData(mkMori);
    b.ERSlpList()[0].Data()->nHeight = 5;
    b.ERSlpList()[0].Data()->nSlp = 1.5;
    // A cut of 5 up and a fill of 5 down cancel out at the middle. Height and gradient are then
    // both 0, and the type is that of the first section.
    r.SetDataDaikei(a, b, 0, 10, 5);
    const TAOERSlpData_Rec s = *r.ERSlpList()[0].Data();
    EXPECT_EQ(+s.nHeight, 0);
    EXPECT_EQ(+s.nSlp, 0);
    EXPECT_EQ(+s.TypeOfEarth, +mkKiri);
}

TEST(EarthDaikeiTest, AStripAtOneEndOnly) {
    TAOEarth a = Fill(1.5), b = Fill(1.5), r;
    a.Hogo().Data()->dWidth = 1.0;
    a.Hogo().ASC().Data()->IsASC = false;
    b.SetIsHogo(false);
    // A strip that is switched off counts as width 0 in this blend, so halfway from 1.0 gives 0.5.
    r.SetDataDaikei(a, b, 0, 10, 5);
    EXPECT_DOUBLE_EQ(+r.Hogo().Data()->dWidth, 0.5);
    for (double sta : {2.0, 5.0, 8.0}) {
        bool sep = false;
        // The extended blend does not taper a strip found only in the first section: it keeps 1.0
        // at each station tried and reports the separation.
        r.SetDataDaikeiEx(a, b, 0, 10, sta, sep);
        EXPECT_DOUBLE_EQ(+r.Hogo().Data()->dWidth, 1.0) << sta;
        EXPECT_TRUE(sep);
    }
    // Only at station 2: no first width, so it grows from 0.
    bool sep = false;
    r.SetDataDaikeiEx(b, a, 0, 10, 5, sep);
    EXPECT_DOUBLE_EQ(+r.Hogo().Data()->dWidth, 0.5);
    EXPECT_TRUE(sep);
}

TEST(EarthDaikeiTest, CurbsGetTheSecondSetWhenOneLacksIt) {
    TAOEarth a = Fill(1.5), b = Fill(1.5), r;
    a.Hogo().ASC().InitData(1);
    a.Hogo().ASC().Data()->IsASC = true;
    b.Hogo().ASC().InitData(1);
    b.Hogo().ASC().Data()->IsASC = true;
    b.Hogo().Data()->dWidth = 1.5;
    b.Hogo().ASC().bkStr()->IsEnabled = true;
    bool sep = true;
    // Only the second section has the additional curb set enabled, yet the result has it too and
    // no separation is reported. The width is still blended: halfway to 1.5 gives 1.125, so the
    // first section's default is 0.75.
    r.SetDataDaikeiEx(a, b, 0, 10, 5, sep);
    EXPECT_TRUE(r.Hogo().ASC().bkStr()->IsEnabled);
    EXPECT_FALSE(sep);
    EXPECT_DOUBLE_EQ(+r.Hogo().Data()->dWidth, 1.125);
}

} // namespace
} // namespace kel
