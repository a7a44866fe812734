#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PointSimplify.h"

#include "PointListTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kel;

namespace {
using testing_util::Line;
void ExpectPoints(const TMakePolyline& p, std::vector<TPointX> want, double tol = 1e-9) {
    ASSERT_EQ(p.Count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(p.Points()[i].dX, want[i].dX, tol) << i;
        EXPECT_NEAR(p.Points()[i].dY, want[i].dY, tol) << i;
    }
}
} // namespace

// --- split-at-farthest-point thinning ----------------------------------------

TEST(PointSimplify, KeepFlags) {
    std::vector<TPointD> pts;
    auto src = [&](int i) { return pts[static_cast<size_t>(i)]; };
    std::vector<bool> keep;
    pts = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_TRUE(BrelSimplify(0.001, 5, src, {}, keep));
    EXPECT_EQ(keep, (std::vector<bool>{true, false, false, false, true}));
    for (double tol : {-1.0, 0.0}) {
        EXPECT_FALSE(BrelSimplify(tol, 5, src, {}, keep)) << tol;
        EXPECT_EQ(keep, std::vector<bool>(5, true));
    }
    EXPECT_FALSE(BrelSimplify(1, 2, src, {}, keep));
    EXPECT_EQ(keep, std::vector<bool>(2, true));
    EXPECT_TRUE(BrelSimplify(
        0.001, 5, src, [](int i) { return i == 2; }, keep));
    EXPECT_EQ(keep, (std::vector<bool>{true, false, true, false, true}));
    // Equal largest offsets at 3 and 5: the later one splits; the rest stay
    // below the tolerance around it.
    pts = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 2}, {6, 0}};
    // Offsets 2 at 3 and 5: splitting at 5 leaves (0..5), whose farthest
    // inner point (4) lies 8 / sqrt(29) ~ 1.49 from the chord to (5, 2).
    EXPECT_TRUE(BrelSimplify(1.9, 7, src, {}, keep));
    EXPECT_EQ(keep, (std::vector<bool>{true, false, false, false, false, true, true}));
}

// --- crossings -----------------------------------------------------------------

TEST(PointListCross, SelfCrossings) {
    TMakePolyline eight = Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    TCrossIndex idx;
    TMakePolyline c = eight.CrossPoint(idx);
    ExpectPoints(c, {{5, 5}});
    EXPECT_EQ(idx[0], std::vector<int32_t>{0});
    EXPECT_EQ(idx[1], std::vector<int32_t>{2});
    eight.AddPoint(0, 0, 0); // closing: first and last segments meet at the closing point only
    c = eight.CrossPoint(idx);
    EXPECT_EQ(c.Count(), 1);

    TMakePolyline loop = eight;
    loop.Clear();
    loop = Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_TRUE(loop.NotCrossPolygon());
    ExpectPoints(loop, {{0, 0}, {5, 5}, {0, 10}});
    TMakePolyline plain = Line({{0, 0}, {1, 0}, {2, 1}});
    EXPECT_FALSE(plain.NotCrossPolygon());
    EXPECT_EQ(plain.Count(), 3);
}

TEST(PointListCross, CrossingsWithAnotherLineOrderedAlongThisOne) {
    TCrossIndex idx;
    TMakePolyline a = Line({{0, 0}, {10, 10}});
    TMakePolyline c = a.CrossPoint(Line({{0, 10}, {10, 0}}), idx);
    ExpectPoints(c, {{5, 5}});
    EXPECT_EQ(idx[0], std::vector<int32_t>{0});
    EXPECT_EQ(idx[1], std::vector<int32_t>{0});

    // A crossing at vertex 1 of this line belongs to segment 0.
    TMakePolyline v = Line({{0, 0}, {5, 0}, {10, 0}});
    c = v.CrossPoint(Line({{5, -5}, {5, 5}}), idx);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(idx[0][0], 0);

    // Crossings found on segments 2, 0 (t 0.7) and 0 (t 0.2) of this line,
    // in that order of line2's segments.
    TMakePolyline self = Line({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    TMakePolyline line2 = Line({{5, 10}, {5, 2}, {7, 2}, {7, -1}, {2, -1}, {2, 1}});
    c = self.CrossPoint(line2, idx);
    ExpectPoints(c, {{2, 0}, {7, 0}, {5, 5}});
    EXPECT_EQ(idx[0], (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(idx[1], (std::vector<int32_t>{4, 2, 0}));

    // Adjacent repeats collapse, separate ones stay.
    TMakePolyline cp = Line({{1, 1}, {1, 1}, {2, 2}, {1, 1}});
    TCrossIndex ci{std::vector<int32_t>{0, 1, 2, 3}, std::vector<int32_t>{4, 5, 6, 7}};
    TMakePolyline::CrossPoly_ZahyoCheck(cp, ci);
    EXPECT_EQ(cp.Count(), 3);
    EXPECT_EQ(ci[0], (std::vector<int32_t>{0, 2, 3}));
}

TEST(PointListCross, SnapTestAndComposite) {
    TCrossIndex idx;
    TMakePolyline cross;
    TMakePolyline a = Line({{0, 5}, {20, 5}});
    TMakePolyline b = Line({{10.000004, 0}, {10.000004, 10}, {10, 5}});
    // The first segment of b crosses at (10.000004, 5): snapped to b's end (10, 5).
    a.CrossPointOpRoad(b, cross, idx);
    ASSERT_GE(cross.Count(), 1);
    EXPECT_EQ(cross.First().dX, 10.0);
    EXPECT_EQ(cross.First().dY, 5.0);

    TMakePolyline u = Line({{0, 0}, {10, 0}, {10, 10}}); // closing side (10,10)-(0,0)
    TMakePolyline w = Line({{0, 8}, {8, 0}});
    EXPECT_TRUE(u.CrossTest(w, true, false));
    EXPECT_FALSE(Line({{0, 0}, {10, 0}, {10, 10}}).CrossTest(Line({{2, 6}, {6, 2}}), false, false));
    EXPECT_TRUE(Line({{0, 0}, {10, 0}, {10, 10}}).CrossTest(Line({{2, 6}, {6, 2}}), true, false));

    TMakePolyline base = Line({{0, 0}, {10, 0}, {10, 10}});
    TMakePolyline pts = Line({{10, 5}, {5, 0}});
    TMakePolyline comp;
    EXPECT_TRUE(comp.MakeCompositePoly(&pts, &base));
    ExpectPoints(comp, {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}});
    EXPECT_FALSE(comp.MakeCompositePoly(nullptr, &base));
}

TEST(PointListCross, LongLinesUseGrowingIndices) {
    // 70,000 segments: indices beyond 16 bits and no product-sized arrays.
    TMakePolyline zig, flat = Line({{-1, 0.5}, {80000, 0.5}});
    for (int i = 0; i <= 70000; ++i)
        zig.AddPoint(i, (i % 2) ? 1.0 : 0.0, 0);
    TCrossIndex idx;
    TMakePolyline c = flat.CrossPoint(zig, idx);
    ASSERT_EQ(c.Count(), 70000);
    EXPECT_EQ(idx[1].back(), 69999);
    EXPECT_NEAR(c.Last().dX, 69999.5, 1e-9);
}

// --- simplification -----------------------------------------------------------

TEST(PointListSimplify, Optimization) {
    struct Case {
        std::vector<TPointX> in;
        double eps;
        std::vector<TPointX> out;
        bool changed;
    } cases[] = {
        {{{0, 0}, {5, 0}, {10, 0}}, 0, {{0, 0}, {10, 0}}, true},
        {{{0, 0}, {5, 1}, {10, 0}}, 0.5, {{0, 0}, {5, 1}, {10, 0}}, false},
        {{{0, 0}, {5, 1}, {10, 0}}, 2, {{0, 0}, {10, 0}}, true},
        {{{0, 0}, {10, 0}, {0, 0}}, 0, {{0, 0}, {10, 0}, {0, 0}}, false},
        {{{0, 0}, {0, 0}, {5, 5}}, 0, {{0, 0}, {5, 5}}, true},
        {{{0, 0}, {15, 0}, {10, 0}}, 0, {{0, 0}, {15, 0}, {10, 0}}, false}, // beyond the chord
    };
    for (const auto& c : cases) {
        TMakePolyline p;
        for (const auto& q : c.in)
            p.AddPoint(q);
        EXPECT_EQ(p.Optimization(c.eps), c.changed);
        ExpectPoints(p, c.out);
    }
}

TEST(PointListSimplify, SimplyOptPolylineOnlineFilter) {
    TMakePolyline p = Line({{0, 0}, {5, 1}, {10, 0}});
    for (double tol : {-1.0, 0.0, 1.0})
        EXPECT_FALSE(p.Simply(tol)) << tol;
    EXPECT_EQ(p.Count(), 3);
    EXPECT_TRUE(p.Simply(1.5));
    ExpectPoints(p, {{0, 0}, {10, 0}});

    TMakePolyline sq = Line({{0, 0}, {1, 0}, {1, 1}});
    TMakePolyline o;
    EXPECT_FALSE(sq.OptPolyline(o, true, 0, 0, 0));
    ExpectPoints(o, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});

    TMakePolyline line;
    for (int i = 0; i < 11; ++i)
        line.AddPoint(3.0 * i, 0, 0); // 0, 3, ..., 30
    EXPECT_TRUE(line.OptPolyline(o, false, 10, 0, 2));
    ExpectPoints(o, {{0, 0}, {12, 0}, {24, 0}, {30, 0}});
    // A height change keeps both points around it.
    line.SetPoint(6, {18, 0, 1});
    line.OptPolyline(o, false, 100, 0, 2);
    ExpectPoints(o, {{0, 0}, {15, 0}, {18, 0}, {21, 0}, {30, 0}});
    // Angle rule: a right-angle turn stays.
    // Angle rule: the turn after an entry keeps it, the summed turn keeps
    // the next one; the last inner entry turns towards direction 0.
    TMakePolyline bend = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}});
    EXPECT_TRUE(bend.OptPolyline(o, false, 0, 0.5, 3));
    ExpectPoints(o, {{0, 0}, {2, 0}, {3, 0}, {3, 2}, {3, 3}});

    TMakePolyline f = Line({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    EXPECT_TRUE(f.OnlineFilter(false, 1e-6, 6));
    ExpectPoints(f, {{0, 0}, {10, 0}, {10, 0}, {10, 5}});
    EXPECT_FALSE(Line({{0, 0}, {1, 1}, {3, 0}}).OnlineFilter(false, 1e-6, 6));
}

// --- offsets and arcs -------------------------------------------------------------

TEST(PointListArc, DivisionAndArcs) {
    struct Case {
        double r;
        int c;
    } cases[] = {{0.3, 4}, {0.5, 4}, {0.7, 8}, {1, 8}, {10, 12}, {100, 16}, {1000, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(TMakePolyline::ArcDivision(c.r), c.c) << c.r;

    TMakePolyline a;
    a.ArcToPolyLine(0, 0, 1, 0, M_PI / 2);
    ASSERT_EQ(a.Count(), 16);
    EXPECT_NEAR(a.First().dX, 1, 1e-12);
    EXPECT_NEAR(a.Last().dY, 1, 1e-12);
    a.ArcToPolyLine(0, 0, 1, 3 * M_PI / 2, M_PI / 2);
    // From (0, -1) through the right half to (0, 1).
    EXPECT_NEAR(a.First().dY, -1, 1e-12);
    EXPECT_NEAR(a.Last().dY, 1, 1e-12);
    for (const auto& p : a.Points())
        EXPECT_GE(p.dX, -1e-12);
    a.CheckMode = mdpSquare;
    a.ArcToPolyLine(0, 0, 100, 0, 2 * M_PI);
    EXPECT_EQ(a.Count(), 128);
    EXPECT_TRUE(SamePoint2D(a.First(), a.Last()));

    double cx, cy, r;
    ASSERT_TRUE(TMakePolyline::CalcArcCenter({0, 0}, {1, 1}, {2, 0}, cx, cy, r));
    EXPECT_NEAR(cx, 1, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    ASSERT_TRUE(TMakePolyline::CalcArcCenter({2, 0}, {1, 1}, {0, 0}, cx, cy, r));
    EXPECT_NEAR(r, -1, 1e-12);
    EXPECT_FALSE(TMakePolyline::CalcArcCenter({0, 0}, {1, 1}, {2, 2}, cx, cy, r));
    EXPECT_EQ(r, 0);

    TMakePolyline t;
    ASSERT_TRUE(t.ArcToPolyLine(TPointX{0, 0}, TPointX{1, 1}, TPointX{2, 0}));
    EXPECT_NEAR(t.First().dX, 2, 1e-12);
    EXPECT_NEAR(t.Last().dX, 0, 1e-12);
    // The upper half of the circle about (1, 0): it runs through (1, 1).
    for (const auto& p : t.Points()) {
        EXPECT_NEAR(std::hypot(p.dX - 1, p.dY), 1, 1e-12);
        EXPECT_GE(p.dY, -1e-12);
    }

    TMakePolyline e;
    e.EllipseToPolyLine(3, 4, 2, 2, 0, 0.3, 2.0);
    a.CheckMode = mdpNone;
    a.ArcToPolyLine(3, 4, 2, 0.3, 2.0);
    ASSERT_EQ(e.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i)
        EXPECT_TRUE(SamePoint2D(e.GetPoint(i), a.GetPoint(i))) << i;
    e.EllipseToPolyLine(0, 0, 2, 1, M_PI / 2, 0, M_PI); // the major axis turned onto +Y
    EXPECT_NEAR(e.First().dX, 0, 1e-12);
    EXPECT_NEAR(e.First().dY, 2, 1e-12);
}

TEST(PointListArc, ParallelLines) {
    TMakePolyline l = Line({{0, 0, 5}, {10, 0, 6}, {10, 10, 7}});
    TMakePolyline d;
    l.MakeParallel(&d, 1, false);
    ExpectPoints(d, {{0, 1}, {9, 1}, {9, 10}});
    EXPECT_EQ(d.GetPoint(1).dZ, 6);
    l.MakeParallel(&d, -1, false);
    ExpectPoints(d, {{0, -1}, {11, -1}, {11, 10}});
    Line({{0, 0}, {0, 0}, {10, 0}}).MakeParallel(&d, 1, false);
    ExpectPoints(d, {{0, 1}, {0, 1}, {10, 1}});
    Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}).MakeParallel(&d, 1, true);
    ExpectPoints(d, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}});
    l.MakeParallel(&d, 1e-9, false);
    EXPECT_TRUE(d.IsEqual(l));
    Line({{0, 0}, {0, 0}}).MakeParallel(&d, 1, false);
    EXPECT_EQ(d.Count(), 0);
    // Straight continuation: the parallel lines meet nowhere.
    Line({{0, 0}, {5, 0}, {10, 0}}).MakeParallel(&d, 2, false);
    ExpectPoints(d, {{0, 2}, {5, 2}, {10, 2}});
}

// The swept crossing test against the full scan of CrossPoint on random
// lines: coarse grids give touching vertices, collinear overlaps and
// shared points; closed rings, a section-like line (a function of offset
// closed far above) and large coordinates are mixed in.
TEST(PointListCross, HasCrossPointMatchesFullScan) {
    std::mt19937 rng(34);
    int crossing = 0, simple = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int kind = trial % 4;
        const int n = 3 + static_cast<int>(rng() % 40);
        const double step = kind == 0 ? 1.0 : (kind == 1 ? 0.25 : 1e-6);
        const double base = kind == 3 ? 1e5 : 0.0;
        TMakePolyline p;
        if (kind == 2) {
            // Offsets increasing, heights random: simple unless the
            // closing edge is made to cross.
            for (int i = 0; i < n; ++i)
                p.AddPoint(TPointX{50 + static_cast<double>(rng() % 2000) * 1e-3,
                                   i + static_cast<double>(rng() % 5) * 0.1, 0});
            const double high = (trial % 8 == 2) ? 50.5 : 150.0;
            p.AddPoint(TPointX{high, p.Last().dY, 0});
            p.AddPoint(TPointX{high, p.First().dY, 0});
        } else {
            for (int i = 0; i < n; ++i)
                p.AddPoint(TPointX{base + static_cast<double>(rng() % 8) * step,
                                   base + static_cast<double>(rng() % 8) * step, 0});
        }
        if (trial % 3 == 0)
            p.AddPoint(p.First());
        TCrossIndex idx;
        const bool want = p.CrossPoint(idx).Count() > 0;
        ASSERT_EQ(p.HasCrossPoint(), want) << "trial " << trial;
        (want ? crossing : simple)++;
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(crossing, 500);
    EXPECT_GT(simple, 500);
}

// The same on lines long enough for the sweep's sort by keys: random walks
// round zero (negative, zero and positive X, both signs of zero), stars
// whose closing side is made to cross, and coarse grids.
TEST(PointListCross, HasCrossPointMatchesFullScanOnLongLines) {
    std::mt19937 rng(35);
    int crossing = 0, simple = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int kind = trial % 3;
        const int n = 64 + static_cast<int>(rng() % 300);
        TMakePolyline p;
        if (kind == 0) {
            double x = -0.0, y = 0;
            for (int i = 0; i < n; ++i) {
                p.AddPoint(TPointX{x, y, 0});
                x += (static_cast<double>(rng() % 2001) - 1000) * 1e-3;
                y += static_cast<double>(rng() % 1000) * 1e-3 * (trial % 6 == 0 ? -1 : 1);
            }
        } else if (kind == 1) {
            for (int i = 0; i < n; ++i) {
                const double t = 2 * M_PI * i / n, r = 10 + static_cast<double>(rng() % 100) * 1e-2;
                p.AddPoint(TPointX{r * std::cos(t), r * std::sin(t), 0});
            }
            if (trial % 2 == 0)
                p.AddPoint(TPointX{p.Points()[static_cast<size_t>(n / 2)].dX * 1.2, 0.5, 0});
        } else {
            for (int i = 0; i < n; ++i)
                p.AddPoint(TPointX{static_cast<double>(rng() % 40) - 20, static_cast<double>(rng() % 40), 0});
        }
        if (trial % 4 == 0)
            p.AddPoint(p.First());
        TCrossIndex idx;
        const bool want = p.CrossPoint(idx).Count() > 0;
        ASSERT_EQ(p.HasCrossPoint(), want) << "trial " << trial;
        (want ? crossing : simple)++;
    }
    EXPECT_GT(crossing, 50);
    EXPECT_GT(simple, 50);
}
