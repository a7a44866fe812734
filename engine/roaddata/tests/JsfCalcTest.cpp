/*
 * Checks the planned heights, grades and sight lines computed from a JSF block, whose points may
 * carry a vertical curve and whose shifts raise or lower the profile from a station on. Expected
 * values come from worked numbers, from a separate parabola formula run over random profiles, and
 * from numerical derivatives. The sight tests build on the same heights: they place an eye and an
 * object above the profile and ask whether the ground between them rises above the line. Many
 * tests refill one block, so each refill starts a new case.
 */
#include "JsfTestSupport.h"
#include "RoadDataTestSupport.h"
#include "engine/roaddata/JsfData.h"

#include <cfloat>
#include <cmath>
#include <random>

namespace kel {
namespace {

using test::V;

using Pt = test::JsfPt;

// The point fields run station, height, curve length, radius. With vflg 1 the curve is computed
// from its length, with 2 from its radius.
void Set(TJsfBlock& b, std::initializer_list<Pt> pts, int vflg = 1) {
    test::SetPoints(b, pts, vflg);
}

// The grades are 2 and -2 percent and the curve of 40 spans 80 to 120. At 90 the straight grade
// gives 11.8 and the curve takes off 4 * 10 * 10 / (200 * 40) = 0.05, leaving 11.75; the grade
// there is 2 - 4 * 10 / 40 = 1.
TEST(JsfCalc, WorkedValuesOfACrest) {
    TJsfBlock b;
    Set(b, {{0, 10}, {100, 12, 40}, {200, 10}});
    struct Case {
        double sta, hk, kk;
    } cases[] = {
        {100, 11.8, 0}, {80, 11.6, 2}, {90, 11.75, 1}, {120, 11.6, -2},
        {-50, 9, 2},    {250, 9, -2},  {150, 11, -2},
    };
    for (const Case& c : cases) {
        double hs = 0, hk = 0, kk = 0;
        EXPECT_EQ(0, b.OrvSyuXYD3(c.sta, hs, hk, kk, false));
        EXPECT_NEAR(c.hk, hk, 1e-12) << c.sta;
        EXPECT_NEAR(c.kk, kk, 1e-12) << c.sta;
    }
    double hs = 0, hk = 0, kk = 0;
    b.OrvSyuXYD3(90, hs, hk, kk, false);
    // The first height returned is the one on the straight grade, before the curve offset is
    // applied.
    EXPECT_NEAR(11.8, hs, 1e-12);

    // Radius mode: the offset from the radius, rounded to the millimetre.
    Set(b, {{0, 10}, {100, 12, 40, 1000}, {200, 10}}, 2);
    // Station 90 lies 10 into the curve, so the offset is 10 * 10 / (2 * 1000) = 0.05.
    EXPECT_NEAR(11.75, b.GetKeikaku(90, false), 1e-12);
    b.GetData2(1)->vcr = 1500; // 100 / 3000 = 0.0333.. -> 0.033
    EXPECT_NEAR(11.8 - 0.033, b.GetKeikaku(90, false), 1e-12);

    TJsfBlock two;
    // Curve lengths on the first and last points have no effect, as no two grades meet there.
    // Before the start the first grade is extended: -20 at 5 percent gives -1.
    Set(two, {{0, 0, 50}, {100, 5, 50}});
    EXPECT_NEAR(2.5, two.GetKeikaku(50, false), 1e-12);
    EXPECT_NEAR(-1, two.GetKeikaku(-20, false), 1e-12);
    TJsfBlock one;
    // Starting at 1 shows that the zero in a is written by the call and not left over.
    double a = 1, c = 1, d = 1;
    one.Memory()->nn = 0;
    EXPECT_EQ(3009, one.OrvSyuXYD3(5, a, c, d, true));
    EXPECT_EQ(0.0, a);
}

// The planned height of a profile whose curves do not overlap, from the
// parabola through each curve's beginning (independent of the evaluation).
double Parabola(const std::vector<Pt>& p, double s) {
    const size_t n = p.size();
    // Grade of the segment from point k to k + 1, in percent; hence the divisors of 100 and 200
    // below.
    auto g = [&](size_t k) { return (p[k + 1].h - p[k].h) / (p[k + 1].sta - p[k].sta) * 100; };
    for (size_t i = 1; i + 1 < n; ++i) {
        const double L = p[i].vcl, b = p[i].sta - L / 2;
        if (L > 0 && s > b && s < p[i].sta + L / 2) {
            const double gin = g(i - 1), gout = g(i), x = s - b;
            // Height at the curve's beginning, plus the incoming grade, plus the bend. For the
            // crest above at 90: 12 - 0.4 + 0.2 - 0.05 = 11.75.
            return p[i].h - gin * L / 200 + gin * x / 100 + (gout - gin) * x * x / (200 * L);
        }
    }
    // Stops at the last segment, so stations beyond either end follow the first or last grade. At
    // least two points are needed.
    size_t k = 0;
    while (k + 2 < n && s > p[k + 1].sta)
        ++k;
    return p[k].h + g(k) * (s - p[k].sta) / 100;
}

TEST(JsfCalc, PlannedHeightAgreesWithTheParabolaOnRandomProfiles) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> run(60, 200), rise(-8, 8), frac(0, 0.9);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = 3 + int(rng() % 8);
        std::vector<Pt> p(static_cast<size_t>(n));
        double s = 0, h = 50;
        for (int i = 0; i < n; ++i) {
            p[size_t(i)] = {s, h};
            const double r = run(rng);
            s += r;
            h += rise(rng);
        }
        for (int i = 1; i + 1 < n; ++i) {
            // A curve reaches half its length to each side, so at most 0.45 of the shorter
            // neighbouring segment. Two adjacent curves together use at most 0.9 of the segment
            // they share, which the parabola formula relies on.
            const double room =
                std::min(p[size_t(i)].sta - p[size_t(i) - 1].sta, p[size_t(i) + 1].sta - p[size_t(i)].sta);
            p[size_t(i)].vcl = room * frac(rng); // at most 0.9 of the shorter side: no overlap
        }
        TJsfBlock b;
        b.Setvflg(1);
        b.SetDataCount(n);
        for (int i = 0; i < n; ++i) {
            b.GetData2(i)->sta = p[size_t(i)].sta;
            b.GetData2(i)->hyoko = p[size_t(i)].h;
            b.GetData2(i)->vcl = p[size_t(i)].vcl;
        }
        // After the loop above, s is already one run past the last point, so the samples go well
        // beyond both ends as well as through the curves.
        for (double t = -30; t < s + 30; t += 3.7)
            EXPECT_NEAR(Parabola(p, t), b.GetKeikaku(t, false), 1e-9) << t;
    }
}

TEST(JsfCalc, SearchesGradesAndShifts) {
    TJsfBlock b;
    Set(b, {{0, 0}, {100, 2, 40}, {200, 0, 20}, {300, 1}});
    // The result is the index of the segment's first point, held within 0 and 2 for four points,
    // so stations off either end still get a segment.
    EXPECT_EQ(1, b.SerchIndex(100));
    EXPECT_EQ(0, b.SerchIndex(-5));
    EXPECT_EQ(2, b.SerchIndex(250));
    EXPECT_EQ(2, b.SerchIndex(500));
    EXPECT_EQ(1, b.SerchVcl(90));
    // The curve at 100 spans 80 to 120, and its starting station does not count as inside.
    EXPECT_EQ(-1, b.SerchVcl(80));
    // The sign tells the side of the vertex within a curve. Zero means either exactly at the
    // vertex or outside the curves, as at 150.
    EXPECT_EQ(-1, b.GetVCFlg(99.9));
    EXPECT_EQ(0, b.GetVCFlg(100));
    EXPECT_EQ(1, b.GetVCFlg(100.1));
    EXPECT_EQ(0, b.GetVCFlg(150));
    // Slope1 is the grade arriving at a point and Slope2 the one leaving it. The first and last
    // points have only one segment and use it for both; an index out of range gives 0.
    EXPECT_DOUBLE_EQ(2, b.Slope1(0));
    EXPECT_DOUBLE_EQ(2, b.Slope2(0));
    EXPECT_DOUBLE_EQ(-2, b.Slope2(1));
    EXPECT_DOUBLE_EQ(1, b.Slope2(3));
    EXPECT_EQ(0.0, b.Slope1(7));
    EXPECT_TRUE(b.GetbConvex(1));
    EXPECT_FALSE(b.GetbConvex(2));
    EXPECT_DOUBLE_EQ(0.02, b.Slope2x(0));
    // The grade along the curve follows the height's derivative.
    for (double s : {85.0, 95.0, 105.0, 195.0, 205.0, 50.0}) {
        // Central difference over 2e-4, times 100 to get percent. At 105 the curve is 25 along, so
        // the grade is 2 - 4 * 25 / 40 = -0.5.
        const double d = (b.GetKeikaku(s + 1e-4, false) - b.GetKeikaku(s - 1e-4, false)) / 2e-4 * 100;
        EXPECT_NEAR(d, b.GetSlope(s), 1e-5) << s;
    }
    EXPECT_DOUBLE_EQ(0.0, b.GetSsta());
    EXPECT_DOUBLE_EQ(300.0, b.GetEsta());
    b.Setflg(1);
    b.Memory()->ssta = 10;
    b.Memory()->esta = 20;
    EXPECT_DOUBLE_EQ(10.0, b.BlockLength());
    // Taken from the point heights: neither the curve, which passes below the vertex at 2, nor the
    // range 10 to 20 just set changes the result.
    EXPECT_DOUBLE_EQ(2.0, b.MaxHyoko());
    EXPECT_DOUBLE_EQ(0.0, b.MinHyoko());

    b.SetShiftCount(1);
    b.Shift()[0].sta = 150;
    b.Shift()[0].hs = 0.3;
    const double plain = b.GetKeikaku(150, false);
    EXPECT_NEAR(plain + 0.3, b.GetKeikaku(150, true), 1e-12);
    // Says that at 149.9 the heights with and without shifts are equal: a shift starts at its own
    // station, not before.
    EXPECT_NEAR(plain, b.GetKeikaku(149.9, true) + (plain - b.GetKeikaku(149.9, false)), 1e-12);
    TJsfDouble2 hx;
    // At a shift station the pair holds the height just before the step and just after it.
    b.GetKeikaku2(150, true, hx);
    EXPECT_NEAR(plain, hx[0], 1e-12);
    EXPECT_NEAR(plain + 0.3, hx[1], 1e-12);
    b.GetSessen2(160, true, hx);
    EXPECT_NEAR(b.GetSessen(160, false) + 0.3, hx[0], 1e-12);
    EXPECT_EQ(0, b.IsShiftSta(150.0000005));
    EXPECT_EQ(-1, b.IsShiftSta(150.01));
    // A shift stays in force past the end of the profile.
    EXPECT_NEAR(0.3, b.GetSHIFT(400), 1e-12);
    EXPECT_EQ(0.0, b.GetSHIFT(100));
}

TEST(JsfCalc, StationsAtEqualSlopeDistance) {
    TJsfBlock b;
    Set(b, {{0, 5}, {200, 5}});
    auto st = b.CalcLen(0, 100, 10);
    ASSERT_EQ(11u, st.size());
    // The last station falls a hair short of 100, so a caller must compare it with the end using a
    // tolerance.
    EXPECT_NEAR(100, st.back(), 1e-8);
    EXPECT_LT(st.back(), 100);
    // On a 10 % grade each step covers 10 / sqrt(1.01) of station.
    Set(b, {{0, 0}, {200, 20}});
    st = b.CalcLen(0, 50, 10);
    ASSERT_GE(st.size(), 2u);
    EXPECT_NEAR(10 / std::sqrt(1.01), st[1] - st[0], 1e-9);
    // A pitch that is not positive (or NaN) gives no stations instead of never ending.
    EXPECT_TRUE(b.CalcLen(0, 50, 0).empty());
    EXPECT_TRUE(b.CalcLen(0, 50, -1).empty());
    EXPECT_TRUE(b.CalcLen(0, 50, std::nan("")).empty());
    EXPECT_TRUE(b.CalcLen(50, 50, 10).empty());
}

TEST(JsfCalc, ForwardersAnswerForInvalidBlocks) {
    TJsfData j;
    j.SetBlockCount(1);
    Set(*j.GetData(0), {{0, 0}, {100, 10}});
    EXPECT_DOUBLE_EQ(5.0, j.GetKeikaku(0, 50, false));
    EXPECT_EQ(0.0, j.GetKeikaku(1, 50, false));
    EXPECT_EQ(-1, j.IsShiftSta(3, 0));
    // Preset so that the 7 afterwards shows the pair is left untouched for an invalid block; the
    // caller has to initialise it.
    TJsfDouble2 hx = {7, 7};
    j.GetKeikaku2(2, 0, false, hx);
    EXPECT_EQ(7.0, hx[0]);
    EXPECT_DOUBLE_EQ(10.0, j.Slope1(0, 1));
    EXPECT_EQ(0.0, j.Slope1(-1, 1));
    EXPECT_DOUBLE_EQ(100.0, j.BlockLength(0));
}

TEST(JsfCalc, BareBlockGradesWithRounding) {
    TJsfBlock b;
    Set(b, {{0, 0}, {99.9999996, 1.000004}});
    const TTeskJSF_BLOCK& r = *b.Memory();
    EXPECT_NEAR(1.000004 / 99.9999996 * 100, JsfBlockSlope(r, 1), 1e-12);
    // With six decimals for the station and five for the height the points become 100 and 1,
    // giving exactly 1 percent. The unrounded grade is about 1.000004.
    EXPECT_NEAR(1.0, JsfBlockSlopeRnd(r, 1, 6, 5), 1e-12);
    EXPECT_NEAR(1.0, JsfBlockSlope2Rnd(r, 0, 6, 5), 1e-12);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(JsfSight, ObstructedSightLines) {
    TJsfBlock b;
    test::SetPoints(b, {{0, 0}, {100, 5}, {200, 0}});
    EXPECT_TRUE(b.CheckSightError(1, 100));
    // The eye at 50 (3.7) does not see the object at 150 (2.6).
    EXPECT_TRUE(b.CheckCrossing(TPointX(50, 3.7), TPointX(150, 2.6)));
    std::vector<std::array<double, 3>> lines; // eye station, target station, tag
    b.WalkSightLines(1, 100, 5.0, [&](const TPointX& e, const TPointX& t, int tag) {
        lines.push_back({e.dX, t.dX, double(tag)});
        return true;
    });
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(lines.empty());
    for (auto& l : lines) {
        if (l[2] == 0)
            EXPECT_LT(l[0], l[1]);
        else
            EXPECT_GT(l[0], l[1]);
        EXPECT_DOUBLE_EQ(100.0, std::fabs(l[1] - l[0]));
    }
    // A straight grade and a sag hide nothing; the window clips at the start.
    test::SetPoints(b, {{0, 0}, {100, 5}, {200, 10}});
    // The line starts 1.2 above the grade and ends 0.1 above it, so it stays clear all the way.
    EXPECT_FALSE(b.CheckSightError(1, 100));
    test::SetPoints(b, {{0, 5}, {100, 0, 40}, {200, 5}});
    EXPECT_FALSE(b.CheckSightError(1, 60));
    test::SetPoints(b, {{0, 0}, {30, 5}, {200, 0}});
    EXPECT_TRUE(b.CheckSightError(1, 50));
    EXPECT_FALSE(b.CheckSightError(1, 500)); // no eye station fits the window
    // A sample exactly on the line is no obstruction.
    test::SetPoints(b, {{0, 0}, {100, 0}});
    EXPECT_FALSE(b.CheckCrossing(TPointX(0, 0), TPointX(100, 0)));
}

TEST(JsfSight, SightLinesIntoList) {
    TJsfBlock b;
    test::SetPoints(b, {{0, 0}, {100, 5}, {200, 0}});
    TPolylineList lines;
    lines.Add(); // the list is appended to, not cleared
    EXPECT_TRUE(b.CheckSightError2(1, 0, 100, lines));
    // Eyes 0, 5, ..., 100: the line from the eye at s to the object at
    // s + 100 passes below the crest at 100 when s*s - 89*s + 100 < 0, that
    // is for s = 5 .. 85 (17 lines); the backward lines mirror them.
    ASSERT_EQ(1 + 2 * 17, lines.Count());
    EXPECT_EQ(0, lines[0].Count());
    int fwd = 0, bwd = 0;
    bool sawEye50 = false;
    for (int i = 1; i < lines.Count(); ++i) {
        const TMakePolyline& l = lines[i];
        ASSERT_EQ(2, l.Count());
        const TPointX &e = l[0], &t = l[1];
        if (l.Tag == 0) {
            ++fwd;
            EXPECT_DOUBLE_EQ(e.dX + 100, t.dX);
        } else {
            ASSERT_EQ(1, l.Tag);
            ++bwd;
            EXPECT_DOUBLE_EQ(e.dX - 100, t.dX);
        }
        // The eye stands 1.2 and the object 0.1 above the planned height, shifts included.
        EXPECT_NEAR(b.GetKeikaku(e.dX, true) + 1.2, e.dY, 1e-9);
        EXPECT_NEAR(b.GetKeikaku(t.dX, true) + 0.1, t.dY, 1e-9);
        if (l.Tag == 0 && e.dX == 50) {
            sawEye50 = true;
            EXPECT_NEAR(3.7, e.dY, 1e-9);
            EXPECT_NEAR(2.6, t.dY, 1e-9);
        }
    }
    EXPECT_EQ(17, fwd);
    EXPECT_EQ(17, bwd);
    // Makes sure the height checks for the eye at 50 really ran.
    EXPECT_TRUE(sawEye50);

    // A sag, and a window shorter than the distance, add nothing.
    TPolylineList none;
    test::SetPoints(b, {{0, 5}, {100, 0, 40}, {200, 5}});
    EXPECT_FALSE(b.CheckSightError2(1, 0, 60, none));
    test::SetPoints(b, {{0, 0}, {30, 5}, {200, 0}});
    EXPECT_FALSE(b.CheckSightError2(1, 0, 500, none));
    EXPECT_EQ(0, none.Count());
}

} // namespace
} // namespace kel
