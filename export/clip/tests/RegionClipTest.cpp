// Region clipping against a field window of 10 x 10 at the origin (mathe-
// matical axes), a sub window and clip-out windows. Pieces are worked out
// by hand from the window edges; random lines are checked against a
// Cyrus-Beck clipper of this test's own.
#include "export/clip/RegionClip.h"

#include "export/clip/LineRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <span>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

struct TWindowItem {
    TBlockFieldItem item;
    TDxfOutInfo field = ZeroDxfOutInfo();

    // Counter-clockwise rectangle [x1, x2] x [y1, y2] as the field window.
    explicit TWindowItem(double x1 = 0, double y1 = 0, double x2 = 10, double y2 = 10, bool clip = true) {
        field.ClipFlg = clip ? 1 : 0;
        Rect(field.ClipRect, x1, y1, x2, y2);
        item.Assign(nullptr, field);
    }
    static void Rect(TPointX* c, double x1, double y1, double x2, double y2) {
        c[0] = TPointX(x1, y1, 0);
        c[1] = TPointX(x2, y1, 0);
        c[2] = TPointX(x2, y2, 0);
        c[3] = TPointX(x1, y2, 0);
    }
    void AddClipOut(double x1, double y1, double x2, double y2) {
        TPointX* w = item.ClipOutList().Items(item.ClipOutList().Add(5));
        Rect(w, x1, y1, x2, y2);
        w[4] = w[0];
    }
};

TLine L(double x1, double y1, double z1, double x2, double y2, double z2) {
    TLine l;
    l.dX1 = x1, l.dY1 = y1, l.dZ1 = z1, l.dX2 = x2, l.dY2 = y2, l.dZ2 = z2;
    return l;
}

void ExpectLine(const TLine& l, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(l.dX1, x1, 1e-9);
    EXPECT_NEAR(l.dY1, y1, 1e-9);
    EXPECT_NEAR(l.dX2, x2, 1e-9);
    EXPECT_NEAR(l.dY2, y2, 1e-9);
}

TEST(RegionClipTest, LinesAgainstTheFieldWindow) {
    TWindowItem w;
    std::vector<TLine> out;
    // Both ends inside: the line itself, no crossing.
    ASSERT_TRUE(dclpLineClp(w.item, L(1, 1, 0, 9, 9, 0), out));
    ASSERT_EQ(out.size(), 1u);
    ExpectLine(out[0], 1, 1, 9, 9);

    // Entering and leaving: the piece between the crossings, heights
    // linear along the line (0 at x = -5, 20 at x = 15).
    ASSERT_TRUE(dclpLineClp(w.item, L(-5, 5, 0, 15, 5, 20), out));
    ASSERT_EQ(out.size(), 1u);
    ExpectLine(out[0], 0, 5, 10, 5);
    EXPECT_NEAR(out[0].dZ1, 5, 1e-9);
    EXPECT_NEAR(out[0].dZ2, 15, 1e-9);

    // From the corner region below left: edge 0 missed (y = 0 at x = -2),
    // so edge 3 gives the crossing (0, 2).
    ASSERT_TRUE(dclpLineClp(w.item, L(-3, -1, 0, 3, 5, 0), out));
    ASSERT_EQ(out.size(), 1u);
    ExpectLine(out[0], 0, 2, 3, 5);
    // From the same region through edge 0 at (2, 0).
    ASSERT_TRUE(dclpLineClp(w.item, L(-1, -3, 0, 5, 3, 0), out));
    ExpectLine(out[0], 2, 0, 5, 3);

    // Past the lower left corner, beyond two adjacent edges: nothing.
    EXPECT_FALSE(dclpLineClp(w.item, L(-3, 1, 0, 1, -3, 0), out));
    EXPECT_TRUE(out.empty());

    // No field window: the line itself.
    TWindowItem none(0, 0, 10, 10, false);
    ASSERT_TRUE(dclpLineClp(none.item, L(-50, 0, 0, 50, 0, 0), out));
    ExpectLine(out[0], -50, 0, 50, 0);
}

TEST(RegionClipTest, ClipOutWindowSplitsALine) {
    TWindowItem w;
    w.AddClipOut(4, 4, 6, 6);
    std::vector<TLine> out;
    ASSERT_TRUE(dclpLineClp(w.item, L(0, 5, 0, 10, 5, 0), out));
    ASSERT_EQ(out.size(), 2u);
    ExpectLine(out[0], 0, 5, 4, 5);
    ExpectLine(out[1], 6, 5, 10, 5);
    // Wholly inside the clip-out window: hidden.
    EXPECT_FALSE(dclpLineClp(w.item, L(4.5, 5, 0, 5.5, 5, 0), out));
}

TEST(RegionClipTest, PointsOnTheBoundary) {
    TWindowItem w;
    EXPECT_TRUE(dclpPointVisible(w.item, TPointX(10 + 5e-9, 5, 0)));
    EXPECT_FALSE(dclpPointVisible(w.item, TPointX(10 + 2e-8, 5, 0)));
    w.AddClipOut(10 + 1e-8 / 2, 4, 12, 6);
    EXPECT_FALSE(dclpPointVisible(w.item, TPointX(10, 5, 0)));
    EXPECT_TRUE(dclpPointVisible(w.item, TPointX(9, 5, 0)));
}

TEST(RegionClipTest, EndlessLines) {
    TWindowItem none(0, 0, 10, 10, false);
    std::vector<TLine> out;
    EXPECT_TRUE(dclpXLineClp(none.item, {5, 5, 0, 0}, out));
    EXPECT_TRUE(out.empty());
    TWindowItem w;
    ASSERT_TRUE(dclpXLineClp(w.item, {5, 5, 2, 0}, out));
    ASSERT_EQ(out.size(), 1u);
    // Edge 1 (x = 10) is met first, edge 3 (x = 0) second.
    ExpectLine(out[0], 10, 5, 0, 5);
    EXPECT_DOUBLE_EQ(out[0].dZ1, 2);
    EXPECT_FALSE(dclpXLineClp(w.item, {5, 20, 0, 0}, out));
}

TCircle Arc(double x, double y, double r, double s1, double s2) {
    TCircle c;
    c.dX = x, c.dY = y, c.dR = r, c.dS1 = s1, c.dS2 = s2;
    return c;
}

TEST(RegionClipTest, ArcsKeepTheirInputAngles) {
    TWindowItem w;
    std::vector<TCircle> out;
    const double s = 0.3;
    ASSERT_TRUE(dclpArcClp(w.item, Arc(5, 5, 2, s, s + 2 * kPi), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].dS1, s);
    EXPECT_EQ(out[0].dS2, s + 2 * kPi);

    // A circle about (10, 5) keeps its left half, cut at pi/2 and 3pi/2.
    ASSERT_TRUE(dclpArcClp(w.item, Arc(10, 5, 2, 0, 2 * kPi), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].dS1, kPi / 2, 1e-9);
    EXPECT_NEAR(out[0].dS2, 3 * kPi / 2, 1e-9);
    EXPECT_DOUBLE_EQ(out[0].dR, 2);

    // An arc from pi to 2pi about (5, 0): the lower half lies outside.
    ASSERT_TRUE(dclpArcClp(w.item, Arc(5, 1, 2, 0, kPi), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].dS1, 0.0);
    EXPECT_EQ(out[0].dS2, kPi);
    ASSERT_TRUE(dclpArcClp(w.item, Arc(5, 1, 2, kPi, 2 * kPi), out));
    ASSERT_EQ(out.size(), 2u);
    // sin a = -1/2 at the cuts: 7pi/6 and 11pi/6.
    EXPECT_EQ(out[0].dS1, kPi);
    EXPECT_NEAR(out[0].dS2, 7 * kPi / 6, 1e-9);
    EXPECT_NEAR(out[1].dS1, 11 * kPi / 6, 1e-9);
    EXPECT_EQ(out[1].dS2, 2 * kPi);

    // A clip-out window over the top of a circle about (5, 5).
    w.AddClipOut(4, 6, 6, 8);
    ASSERT_TRUE(dclpArcClp(w.item, Arc(5, 5, 2, 0, 2 * kPi), out));
    ASSERT_EQ(out.size(), 2u);
    // Its sides x = 6 and x = 4 meet the circle where cos a = 1/2 and
    // -1/2 (at y = 6.73, inside the window's height): pi/3 and 2pi/3.
    EXPECT_EQ(out[0].dS1, 0.0);
    EXPECT_NEAR(out[0].dS2, kPi / 3, 1e-9);
    EXPECT_NEAR(out[1].dS1, 2 * kPi / 3, 1e-9);
    EXPECT_EQ(out[1].dS2, 2 * kPi);
}

// An arc's cuts do not depend on the turn its angles are given in: the arc
// from -1 to 1 rad of radius 10 about the origin, cut by the window y >= -5,
// keeps the piece from -pi/6 (sin a = -1/2) to 1; the same with both angles
// shifted by whole turns, and an arc wholly inside stays whole.
TEST(RegionClipTest, ArcsCutAlikeInEveryTurn) {
    TWindowItem w(-20, -5, 20, 20);
    struct TCase {
        double s1, s2; // input angles (radians), before the shift
        double c1, c2; // expected piece, before the shift
    } const cases[] = {
        {-1, 1, -kPi / 6, 1},                     // start below the window
        {kPi - 1, kPi + 1, kPi - 1, 7 * kPi / 6}, // end below it
        {-kPi / 2 + 0.2, kPi / 2, -kPi / 6, kPi / 2},
        {0.1, 0.5, 0.1, 0.5}, // wholly inside
    };
    for (const TCase& c : cases)
        for (int turn = -3; turn <= 3; ++turn) {
            SCOPED_TRACE(testing::Message() << "arc " << c.s1 << " .. " << c.s2 << ", turn " << turn);
            const double k = 2 * kPi * turn;
            std::vector<TCircle> out;
            ASSERT_TRUE(dclpArcClp(w.item, Arc(0, 0, 10, c.s1 + k, c.s2 + k), out));
            ASSERT_EQ(out.size(), 1u);
            EXPECT_NEAR(out[0].dS1, c.c1 + k, 1e-9);
            EXPECT_NEAR(out[0].dS2, c.c2 + k, 1e-9);
        }
    // Random arcs against the 10 x 10 sheet with a clip-out window: shifting
    // both angles by a turn shifts every piece by that turn.
    TWindowItem sheet;
    sheet.AddClipOut(3, 3, 6, 5);
    std::mt19937 g(7);
    std::uniform_real_distribution<double> pos(-2, 12), rad(0.5, 8), ang(0, 2 * kPi);
    for (int i = 0; i < 300; ++i) {
        const double x = pos(g), y = pos(g), r = rad(g), s1 = ang(g), s2 = s1 + ang(g);
        std::vector<TCircle> base, shifted;
        const bool any = dclpArcClp(sheet.item, Arc(x, y, r, s1, s2), base);
        for (const int turn : {-2, -1, 1}) {
            const double k = 2 * kPi * turn;
            EXPECT_EQ(dclpArcClp(sheet.item, Arc(x, y, r, s1 + k, s2 + k), shifted), any) << i;
            ASSERT_EQ(shifted.size(), base.size()) << i << " turn " << turn;
            for (size_t p = 0; p < base.size(); ++p) {
                EXPECT_NEAR(shifted[p].dS1, base[p].dS1 + k, 1e-9) << i;
                EXPECT_NEAR(shifted[p].dS2, base[p].dS2 + k, 1e-9) << i;
            }
        }
    }
    // An ellipse whose main axis points the other way round (-3pi/2 is
    // pi/2): the edge x = 10 meets it at the ends of its minor axis.
    for (const double rad : {kPi / 2, -3 * kPi / 2}) {
        SCOPED_TRACE(rad);
        TEllipse e;
        e.dX = 10, e.dY = 5, e.dR1 = 2, e.dR2 = 1, e.dRad = rad, e.dS1 = 0, e.dS2 = 2 * kPi;
        std::vector<TEllipse> out;
        ASSERT_TRUE(dclpEllipseClp(sheet.item, e, out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(out[0].dS1, 0, 1e-9);
        EXPECT_NEAR(out[0].dS2, kPi, 1e-9);
    }
}

TEST(RegionClipTest, ArcsInSurveyingAxes) {
    // Angles from +X towards +Y: the point at angle a lies at (cos a, sin a)
    // from the centre as in mathematical axes, so the cuts are the same.
    TWindowItem w;
    w.field.bSurvey = 2;
    w.item.Assign(nullptr, w.field);
    std::vector<TCircle> out;
    ASSERT_TRUE(dclpArcClp(w.item, Arc(10, 5, 2, 0, 2 * kPi), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].dS1, kPi / 2, 1e-9);
    EXPECT_NEAR(out[0].dS2, 3 * kPi / 2, 1e-9);
}

TEST(RegionClipTest, EllipseIsCutAsAStretchedCircle) {
    TWindowItem w;
    TEllipse e;
    e.dX = 10, e.dY = 5, e.dR1 = 2, e.dR2 = 1, e.dRad = 0, e.dS1 = 0, e.dS2 = 2 * kPi;
    std::vector<TEllipse> out;
    ASSERT_TRUE(dclpEllipseClp(w.item, e, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].dS1, kPi / 2, 1e-9);
    EXPECT_NEAR(out[0].dS2, 3 * kPi / 2, 1e-9);
    EXPECT_EQ(out[0].dR1, 2);
    EXPECT_EQ(out[0].dR2, 1);
    // Turned by a quarter: its main axis runs north, the window's edge
    // x = 10 meets it at the ends of the minor axis.
    e.dRad = kPi / 2;
    e.dS1 = 0;
    e.dS2 = 2 * kPi;
    ASSERT_TRUE(dclpEllipseClp(w.item, e, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].dS1, 0, 1e-9);
    EXPECT_NEAR(out[0].dS2, kPi, 1e-9);
}

TPolyLine Poly(std::vector<TPointX>& pts) {
    TPolyLine p;
    p.nN = int32_t(pts.size());
    p.lpPoint = pts.data();
    return p;
}

TEST(RegionClipTest, Polylines) {
    TWindowItem w;
    std::vector<TPolyLine> out;
    std::vector<TPointX> square{{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
    EXPECT_FALSE(dclpPolyLineClp(w.item, Poly(square), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].nN, 5);

    // First segment inside, ending on the edge; the second outside.
    std::vector<TPointX> two{{2, 2}, {10, 2}, {15, 2}};
    EXPECT_TRUE(dclpPolyLineClp(w.item, Poly(two), out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].nN, 2);
    EXPECT_DOUBLE_EQ(out[0].lpPoint[1].dX, 10);

    // A closed line from an inside start, cut at x = 10: two pieces, not
    // joined across the start.
    std::vector<TPointX> loop{{5, 5}, {15, 5}, {15, 8}, {5, 8}, {5, 5}};
    EXPECT_TRUE(dclpPolyLineClp(w.item, Poly(loop), out));
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].nN, 2);
    EXPECT_NEAR(out[0].lpPoint[1].dX, 10, 1e-9);
    ASSERT_EQ(out[1].nN, 3);
    EXPECT_NEAR(out[1].lpPoint[0].dX, 10, 1e-9);
    EXPECT_NEAR(out[1].lpPoint[0].dY, 8, 1e-9);
    EXPECT_DOUBLE_EQ(out[1].lpPoint[2].dY, 5);

    // Without a field window: a copy and false.
    TWindowItem none(0, 0, 10, 10, false);
    EXPECT_FALSE(dclpPolyLineClp(none.item, Poly(loop), out));
    ASSERT_EQ(out.size(), 1u);
    const TPointX* copy = out[0].lpPoint;
    EXPECT_NE(copy, loop.data());
    dclpFreePolyLines(out);
    EXPECT_TRUE(out.empty());
}

TEST(RegionClipTest, TextFrames) {
    TWindowItem w;
    const TPointX beyond[4] = {{8, 8}, {12, 8}, {12, 9}, {8, 9}};
    EXPECT_TRUE(dclpRectVisible(w.item, beyond));
    const TPointX outside[4] = {{20, 8}, {22, 8}, {22, 9}, {20, 9}};
    EXPECT_FALSE(dclpRectVisible(w.item, outside));
    w.AddClipOut(3, 3, 4, 4);
    const TPointX touched[4] = {{1, 1}, {3.5, 1}, {3.5, 2}, {1, 2}};
    EXPECT_TRUE(dclpRectVisible(w.item, touched)); // apart from the window
    const TPointX overlap[4] = {{1, 1}, {3.5, 1}, {3.5, 3.5}, {1, 3.5}};
    EXPECT_FALSE(dclpRectVisible(w.item, overlap));
}

TEST(RegionClipTest, Areas) {
    TWindowItem w;
    w.AddClipOut(1, 1, 9, 9);
    std::vector<TPolyLine> out;
    std::vector<TPointX> inner{{2, 2}, {3, 2}, {3, 3}, {2, 3}};
    EXPECT_FALSE(dclpAreaClp(w.item, Poly(inner), out));
    EXPECT_TRUE(out.empty());

    TWindowItem v;
    v.AddClipOut(4, 4, 5, 5);
    std::vector<TPointX> big{{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    ASSERT_TRUE(dclpAreaClp(v.item, Poly(big), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].nN, 5); // closed by the copy
    dclpFreePolyLines(out);

    // Half over the field window's edge: the inside half.
    TWindowItem f;
    std::vector<TPointX> half{{5, 2}, {15, 2}, {15, 4}, {5, 4}};
    ASSERT_TRUE(dclpAreaClp(f.item, Poly(half), out));
    ASSERT_EQ(out.size(), 1u);
    double maxX = 0;
    for (int i = 0; i < out[0].nN; ++i)
        maxX = std::max(maxX, double(out[0].lpPoint[i].dX));
    EXPECT_NEAR(maxX, 10, 1e-9);
    dclpFreePolyLines(out);
    std::vector<TPointX> empty;
    EXPECT_FALSE(dclpAreaClp(f.item, Poly(empty), out));
}

// The test's own clipper: a segment against a convex counter-clockwise
// polygon by the parametric Cyrus-Beck rule.
bool CyrusBeck(const TPointX* poly, TLine& l) {
    double t0 = 0, t1 = 1;
    const double dx = l.dX2 - l.dX1, dy = l.dY2 - l.dY1;
    for (int i = 0; i < 4; ++i) {
        const TPointX &a = poly[i], &b = poly[(i + 1) % 4];
        // Inward normal of a counter-clockwise edge.
        const double nx = -(b.dY - a.dY), ny = b.dX - a.dX;
        const double num = nx * (l.dX1 - a.dX) + ny * (l.dY1 - a.dY);
        const double den = nx * dx + ny * dy;
        if (std::fabs(den) < 1e-15) {
            if (num < 0)
                return false;
            continue;
        }
        const double t = -num / den;
        if (den > 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 >= t1)
        return false;
    const TLine in = l;
    l.dX1 = in.dX1 + t0 * dx, l.dY1 = in.dY1 + t0 * dy;
    l.dX2 = in.dX1 + t1 * dx, l.dY2 = in.dY1 + t1 * dy;
    return true;
}

double Length(const TLine& l) {
    return std::hypot(l.dX2 - l.dX1, l.dY2 - l.dY1);
}

TEST(RegionClipTest, RandomLinesAgreeWithCyrusBeckAndSplitTheLine) {
    // A rotated window (a square of side 10 turned by 0.4 about (3, 4)).
    TPointX c[4];
    const double a = 0.4;
    const double corner[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i)
        c[i] = TPointX(3 + corner[i][0] * std::cos(a) - corner[i][1] * std::sin(a),
                       4 + corner[i][0] * std::sin(a) + corner[i][1] * std::cos(a), 0);
    TWindowItem in;
    for (int i = 0; i < 4; ++i)
        in.field.ClipRect[i] = c[i];
    in.item.Assign(nullptr, in.field);
    TWindowItem out(-100, -100, 100, 100);
    TPointX* w = out.item.ClipOutList().Items(out.item.ClipOutList().Add(5));
    for (int i = 0; i < 4; ++i)
        w[i] = c[i];
    w[4] = c[0];

    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-15, 25);
    int crossing = 0;
    for (int i = 0; i < 2000; ++i) {
        const TLine l = L(u(rng), u(rng), 0, u(rng), u(rng), 0);
        std::vector<TLine> inside, outside;
        const bool hasIn = dclpLineClp(in.item, l, inside);
        dclpLineClp(out.item, l, outside);
        TLine cb = l;
        const bool cbIn = CyrusBeck(c, cb);
        if (cbIn && Length(cb) > 1e-6) {
            ASSERT_TRUE(hasIn) << i;
            ASSERT_EQ(inside.size(), 1u) << i;
            EXPECT_NEAR(inside[0].dX1, cb.dX1, 1e-7) << i;
            EXPECT_NEAR(inside[0].dY1, cb.dY1, 1e-7) << i;
            EXPECT_NEAR(inside[0].dX2, cb.dX2, 1e-7) << i;
            EXPECT_NEAR(inside[0].dY2, cb.dY2, 1e-7) << i;
            crossing += Length(cb) < Length(l) - 1e-6;
        } else if (!cbIn) {
            EXPECT_FALSE(hasIn) << i;
        }
        double total = 0;
        for (const TLine& p : inside)
            total += Length(p);
        for (const TLine& p : outside)
            total += Length(p);
        EXPECT_NEAR(total, Length(l), 1e-6) << i;
    }
    EXPECT_GT(crossing, 100);
}

TEST(RegionClipTest, BadNumbersAndDegenerateWindows) {
    const double nan = std::nan(""), big = 1e300;
    TWindowItem degenerate(5, 5, 5, 5);
    TWindowItem w;
    w.AddClipOut(nan, 0, 1, big);
    // Cells too small for their inverse size.
    TWindowItem tiny(0, 0, 1e-310, 1e-310);
    std::vector<TLine> at;
    dclpLineClp(tiny.item, L(0, 0, 0, 5e-311, 5e-311, 0), at);
    for (TWindowItem* item : {&degenerate, &w, &tiny}) {
        std::vector<TLine> lines;
        dclpLineClp(item->item, L(nan, 0, 0, 1, 1, 0), lines);
        dclpLineClp(item->item, L(-big, -big, 0, big, big, 0), lines);
        dclpXLineClp(item->item, {nan, big, 0, nan}, lines);
        std::vector<TCircle> arcs;
        dclpArcClp(item->item, Arc(nan, 0, big, 0, nan), arcs);
        dclpArcClp(item->item, Arc(0, 0, 0, 0, 2 * kPi), arcs);
        std::vector<TEllipse> ells;
        TEllipse e;
        e.dR1 = big;
        e.dR2 = 1 / big;
        dclpEllipseClp(item->item, e, ells);
        std::vector<TPointX> pts{{nan, 0}, {big, -big}, {0, nan}, {1, 1}};
        std::vector<TPolyLine> polys;
        dclpPolyLineClp(item->item, Poly(pts), polys);
        dclpFreePolyLines(polys);
        dclpAreaClp(item->item, Poly(pts), polys);
        dclpFreePolyLines(polys);
        dclpRectVisible(item->item, pts.data());
        dclpPointVisible(item->item, pts[0]);
    }
}

// A field of random size, turn and place (within 1000 of the origin, or
// on it), with a sub window inside it and clip-out windows along its
// middle: the fields of the clear-cell tests.
struct TRandomField {
    double a = 0, cx = 0, cy = 0, hw = 0, hh = 0;
    TPointX sub[4];
    TDxfOutInfo f = ZeroDxfOutInfo();
    TRandomField(std::mt19937& rng, bool withSub, bool square = false, bool onOrigin = false) {
        std::uniform_real_distribution<double> unit(-1, 1), pos(0, 1);
        a = kPi * unit(rng), cx = 1000 * unit(rng), cy = 1000 * unit(rng);
        hw = 50 + 500 * pos(rng), hh = 50 + 500 * pos(rng);
        if (onOrigin)
            cx = cy = 0;
        f.ClipFlg = 1;
        const double c[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int i = 0; i < 4; ++i)
            f.ClipRect[i] = square ? TPointX(cx + c[i][0], cy + c[i][1], 0) : At(c[i][0], c[i][1]);
        if (withSub) {
            for (int i = 0; i < 4; ++i)
                sub[i] = At(0.7 * c[i][0] + 0.1 * hw, 0.8 * c[i][1]);
            f.SubClip = sub;
        }
    }
    TPointX At(double u, double v) const {
        return TPointX(cx + u * std::cos(a) - v * std::sin(a), cy + u * std::sin(a) + v * std::cos(a), 0);
    }
    // The field's item with `count` clip-out windows.
    void Make(TBlockFieldItem& item, int count) const {
        item.Assign(nullptr, f);
        for (int k = 0; k < count; ++k) {
            const double u = hw * 0.6 * (k - 1), s = 5 + 20 * k;
            TPointX* w = item.ClipOutList().Items(item.ClipOutList().Add(5));
            const double d[4][2] = {{u - s, -s}, {u + s, -s}, {u + s, s}, {u - s, s}};
            for (int i = 0; i < 4; ++i)
                w[i] = At(d[i][0], d[i][1]);
            w[4] = w[0];
        }
    }
};

// The clear cells only skip work: on random rotated fields with and without
// a sub window and with up to three clip-out windows, lines and polylines
// (inside, crossing, near the edges, with bad numbers) give the same pieces
// with the cells as with the full test of every window, and most figures
// inside do take the cells.
TEST(RegionClipTest, ClearCellsGiveWhatTheFullTestGives) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(-1, 1), pos(0, 1);
    const double nan = std::nan("");
    size_t held = 0, inside = 0, ends = 0, known = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const TRandomField rnd(rng, trial % 3 == 1);
        const double hw = rnd.hw, hh = rnd.hh;
        auto at = [&](double u, double v) { return rnd.At(u, v); };
        TBlockFieldItem fast, slow;
        for (TBlockFieldItem* item : {&fast, &slow})
            rnd.Make(*item, trial % 4);
        slow.UseClearGrid(false);
        ASSERT_FALSE(fast.Windows().Clear.Empty());
        ASSERT_TRUE(slow.Windows().Clear.Empty());
        auto point = [&](double reach) { return at(reach * hw * unit(rng), reach * hh * unit(rng)); };
        std::vector<TLine> lf, ls;
        for (int i = 0; i < 2000; ++i) {
            TPointX p = point(i % 5 == 0 ? 1.1 : 0.98);
            const double step = i % 7 == 0 ? hw : 25;
            TPointX q(p.dX + step * unit(rng), p.dY + step * unit(rng), 0);
            if (i % 97 == 0)
                q.dX = nan;
            if (i % 101 == 0)
                p.dX = nan;
            if (i % 103 == 0)
                p.dY = nan;
            if (i % 89 == 0)
                p.dY = 1e300;
            const TLine l = L(p.dX, p.dY, 1, q.dX, q.dY, 2);
            // An end the cells know inside the field and sub windows is.
            for (const TPointX& e : {p, q}) {
                const TFieldWindows& w = fast.Windows();
                ++ends;
                if (w.Clear.InsideWindows(e.dX, e.dY)) {
                    ASSERT_TRUE(w.Field.Inside(e.dX, e.dY) && w.Sub.Inside(e.dX, e.dY)) << trial << " " << i;
                    ++known;
                }
            }
            const bool rf = dclpLineClp(fast, l, lf), rs = dclpLineClp(slow, l, ls);
            ASSERT_EQ(rf, rs) << trial << " " << i;
            ASSERT_EQ(lf.size(), ls.size()) << trial << " " << i;
            if (!lf.empty())
                EXPECT_EQ(std::memcmp(lf.data(), ls.data(), lf.size() * sizeof(TLine)), 0)
                    << trial << " " << i;
            if (step == 25 && i % 5 != 0 && std::isfinite(q.dX) && std::isfinite(p.dX) &&
                std::isfinite(p.dY) && p.dY != 1e300) {
                ++inside;
                held += fast.Windows().Clear.Holds(l.dX1, l.dY1, l.dX2, l.dY2) ? 1 : 0;
            }
        }
        std::vector<TPolyLine> pf, ps;
        for (int i = 0; i < 300; ++i) {
            std::vector<TPointX> pts{point(0.95)};
            for (int k = 1; k < 8; ++k)
                pts.push_back(TPointX(pts.back().dX + 20 * unit(rng), pts.back().dY + 20 * unit(rng), k));
            if (i % 10 == 0)
                pts.back() = point(1.3);
            if (i % 37 == 0)
                pts[3].dX = nan;
            const bool rf = dclpPolyLineClp(fast, Poly(pts), pf), rs = dclpPolyLineClp(slow, Poly(pts), ps);
            ASSERT_EQ(rf, rs) << trial << " " << i;
            ASSERT_EQ(pf.size(), ps.size()) << trial << " " << i;
            for (size_t k = 0; k < pf.size(); ++k) {
                ASSERT_EQ(pf[k].nN, ps[k].nN);
                EXPECT_EQ(std::memcmp(pf[k].lpPoint, ps[k].lpPoint, size_t(pf[k].nN) * sizeof(TPointX)), 0);
            }
            dclpFreePolyLines(pf);
            dclpFreePolyLines(ps);
        }
    }
    EXPECT_GT(held, inside / 2);
    EXPECT_GT(known, ends / 4);
}

// A segment whose ends lie within a clip-out window (within its edges'
// tolerance) leaves nothing, whether the window is square to the axes or
// turned, the segment a point, on an edge or from corner to corner; one
// whose end lies beyond that tolerance keeps the piece beyond, and one
// across the window keeps both sides. Every answer is the same with the
// clear cells and with the full test of every window.
TEST(RegionClipTest, SegmentsWithinAClipOutWindowLeaveNothing) {
    const double a = 0.4, tol = 5e-9, beyond = 1e-6;
    // The window's corners: (40..50, 40..50), or that square turned by a
    // about its centre.
    auto corner = [&](bool turned, double u, double v) {
        if (!turned)
            return TPointX(45 + u, 45 + v, 0);
        return TPointX(45 + u * std::cos(a) - v * std::sin(a), 45 + u * std::sin(a) + v * std::cos(a), 0);
    };
    struct TCase {
        const char* what;
        double u1, v1, u2, v2; // in the window's frame, its centre the origin
        size_t pieces;         // at least this many (0: none at all)
    };
    const TCase cases[] = {
        {"inside", -2, -1, 3, 2, 0},
        {"a point", 1, 1, 1, 1, 0},
        {"along an edge", -5, -5, 5, -5, 0},
        {"corner to corner", -5, -5, 5, 5, 0},
        {"ends within the tolerance outside", -5 - tol, 0, 5 + tol, 1, 0},
        {"short, at a corner", 5, 5, 5 - 1e-12, 5, 0},
        {"one end beyond", 0, 0, 5 + beyond, 0, 1},
        {"across", -8, 0, 8, 1, 2},
    };
    for (const bool turned : {false, true}) {
        TWindowItem fast(0, 0, 100, 100), slow(0, 0, 100, 100);
        for (TWindowItem* w : {&fast, &slow}) {
            TPointX* c = w->item.ClipOutList().Items(w->item.ClipOutList().Add(5));
            c[0] = corner(turned, -5, -5), c[1] = corner(turned, 5, -5);
            c[2] = corner(turned, 5, 5), c[3] = corner(turned, -5, 5), c[4] = c[0];
        }
        slow.item.UseClearGrid(false);
        for (const TCase& k : cases) {
            const TPointX p = corner(turned, k.u1, k.v1), q = corner(turned, k.u2, k.v2);
            const TLine l = L(p.dX, p.dY, 1, q.dX, q.dY, 2);
            std::vector<TLine> got, full;
            dclpLineClp(fast.item, l, got);
            dclpLineClp(slow.item, l, full);
            // The full test alone (no shortcut for segments the cells do
            // not hold) gives the same.
            std::vector<TLine> alone;
            ASSERT_EQ(dclpLineClpFull(slow.item, l, alone), !got.empty()) << turned << " " << k.what;
            ASSERT_EQ(alone.size(), got.size()) << turned << " " << k.what;
            if (!got.empty()) {
                EXPECT_EQ(std::memcmp(got.data(), alone.data(), got.size() * sizeof(TLine)), 0)
                    << turned << " " << k.what;
            }
            if (k.pieces == 0) {
                EXPECT_TRUE(got.empty()) << turned << " " << k.what;
            } else {
                EXPECT_GE(got.size(), k.pieces) << turned << " " << k.what;
            }
            ASSERT_EQ(got.size(), full.size()) << turned << " " << k.what;
            if (!got.empty()) {
                EXPECT_EQ(std::memcmp(got.data(), full.data(), got.size() * sizeof(TLine)), 0)
                    << turned << " " << k.what;
            }
        }
    }
}

// A run of lines clipped at once gives each line the pieces it gets alone,
// and those the full test of every window gives: a field of 100 x 100 with
// a clip-out window (a hole whose cells are cut) at (40..50, 40..50), a
// rotated field with a sub window, and items without a field window (no
// cells at all) or without clipping. Each run holds every case, in one
// order and in the reverse order.
TEST(RegionClipTest, RunsOfLinesGiveTheOneByOnePieces) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double below = std::nextafter(0.0, -1.0), far = std::nextafter(100.0, 200.0);
    struct TCase {
        const char* what;
        TLine line;
    };
    const TCase cases[] = {
        {"inside", L(10, 10, 1, 20, 25, 2)},
        {"inside, short", L(70.5, 70.5, 0, 70.6, 70.5, 0)},
        {"a point", L(30, 30, 0, 30, 30, 0)},
        {"inside, long", L(5, 5, 0, 95, 30, 3)},
        {"crossing the field's edge", L(90, 50, 0, 110, 55, 0)},
        {"crossing two edges", L(-10, 50, 0, 110, 50, 0)},
        {"wholly outside", L(120, 120, 0, 130, 140, 0)},
        {"ending on an edge", L(50, 80, 0, 100, 80, 0)},
        {"along an edge", L(0, 10, 0, 0, 90, 0)},
        {"just beyond an edge", L(below, 10, 0, below, 20, 0)},
        {"at the far side", L(far, 10, 0, 99, 20, 0)},
        {"inside the hole", L(42, 42, 0, 48, 47, 0)},
        {"crossing the hole", L(30, 45, 0, 60, 45, 0)},
        {"touching the hole", L(30, 40, 0, 40, 40, 0)},
        {"in the hole's cells, apart from it", L(39.9, 39.5, 0, 39.95, 39.9, 0)},
        {"beside the hole", L(30, 30, 0, 38, 38, 0)},
        {"NaN first", L(nan, 10, 0, 20, 20, 0)},
        {"NaN last", L(10, 10, 0, 20, nan, 0)},
        {"infinite", L(10, 10, 0, inf, 20, 0)},
        {"minus infinite", L(-inf, 10, 0, 20, 20, 0)},
        {"huge", L(-1e300, -1e300, 0, 1e300, 1e300, 0)},
    };
    auto items = [] {
        std::vector<std::unique_ptr<TWindowItem>> v;
        v.push_back(std::make_unique<TWindowItem>(0, 0, 100, 100));
        v.back()->AddClipOut(40, 40, 50, 50);
        v.push_back(std::make_unique<TWindowItem>(0, 0, 100, 100));
        v.push_back(std::make_unique<TWindowItem>(0, 0, 100, 100, false));
        v.push_back(std::make_unique<TWindowItem>(0, 0, 0, 0));
        return v;
    };
    auto fast = items(), slow = items();
    // A rotated field with a sub window and two clip-out windows.
    std::mt19937 rng(5);
    const TRandomField rnd(rng, true);
    for (auto* set : {&fast, &slow}) {
        set->push_back(std::make_unique<TWindowItem>());
        rnd.Make(set->back()->item, 2);
    }
    for (auto& i : slow)
        i->item.UseClearGrid(false);
    std::vector<TLine> run;
    for (const TCase& c : cases)
        run.push_back(c.line);
    // The rotated field's own cases: its centre and a line across it.
    const TPointX m = rnd.At(0, 0), e = rnd.At(rnd.hw * 2, 0);
    run.push_back(L(m.dX, m.dY, 0, m.dX + 1, m.dY + 1, 0));
    run.push_back(L(m.dX, m.dY, 0, e.dX, e.dY, 0));
    for (int order = 0; order < 2; ++order) {
        if (order == 1)
            std::reverse(run.begin(), run.end());
        for (size_t k = 0; k < fast.size(); ++k) {
            std::vector<TLine> pieces, one, full, walked;
            std::vector<uint32_t> ends, walkedEnds;
            dclpLinesClp(fast[k]->item, run, pieces, ends);
            ASSERT_EQ(ends.size(), run.size());
            // Cut one by one as a walk meets them: the same pieces.
            TLinePiecesCut cut;
            cut.Start(fast[k]->item, run.size());
            for (const TLine& l : run)
                cut.Add(l);
            walked.assign(cut.Pieces().begin(), cut.Pieces().end());
            walkedEnds.assign(cut.Ends().begin(), cut.Ends().end());
            ASSERT_EQ(walkedEnds, ends) << k;
            ASSERT_EQ(walked.size(), pieces.size()) << k;
            if (!pieces.empty()) {
                EXPECT_EQ(std::memcmp(walked.data(), pieces.data(), pieces.size() * sizeof(TLine)), 0) << k;
            }
            for (size_t i = 0; i < run.size(); ++i) {
                const size_t n = order == 0 ? i : run.size() - 1 - i;
                const char* what = n < std::size(cases) ? cases[n].what : "rotated field";
                const bool any = dclpLineClp(fast[k]->item, run[i], one);
                const bool anyFull = dclpLineClp(slow[k]->item, run[i], full);
                std::vector<TLine> alone;
                ASSERT_EQ(dclpLineClpFull(slow[k]->item, run[i], alone), any) << k << " " << what;
                ASSERT_EQ(alone.size(), one.size()) << k << " " << what;
                if (!one.empty()) {
                    EXPECT_EQ(std::memcmp(alone.data(), one.data(), one.size() * sizeof(TLine)), 0)
                        << k << " " << what;
                }
                const uint32_t from = i ? ends[i - 1] : 0;
                ASSERT_LE(from, ends[i]);
                ASSERT_EQ(any, anyFull) << k << " " << what;
                ASSERT_EQ(ends[i] - from, one.size()) << k << " " << what;
                ASSERT_EQ(one.size(), full.size()) << k << " " << what;
                if (!one.empty()) {
                    EXPECT_EQ(std::memcmp(pieces.data() + from, one.data(), one.size() * sizeof(TLine)), 0)
                        << k << " " << what;
                    EXPECT_EQ(std::memcmp(full.data(), one.data(), one.size() * sizeof(TLine)), 0)
                        << k << " " << what;
                }
            }
            EXPECT_EQ(pieces.size(), ends.back());
        }
    }
    // The field with the hole holds the cases inside it apart from the hole
    // within clear cells; its hole's cells and the rim hold nothing.
    const TClearGrid& g = fast[0]->item.Windows().Clear;
    EXPECT_TRUE(g.Reaches(10, 10, 20, 25));
    EXPECT_TRUE(g.Reaches(70.5, 70.5, 70.6, 70.5));
    EXPECT_FALSE(g.Holds(42, 42, 48, 47));
    EXPECT_FALSE(g.Holds(39.9, 39.5, 39.95, 39.9));
    EXPECT_FALSE(g.Holds(0.1, 10, 0.2, 20));
    EXPECT_FALSE(g.Holds(99.9, 10, 99.95, 20));
}

// Runs in the order a drawing holds its lines: chains of short segments
// (steps of a hundredth of a cell to several cells), chains along the cell
// edges themselves (coordinates exactly on them and one place below),
// stretches at random between them and bad numbers inside a chain, over a
// field with a hole, rotated fields with a sub window and clip-out windows,
// and an item without clipping: every line's pieces are those it gives
// alone, with the cells and with the full test of every window, from an
// array of lines, from their addresses and from a figure chain a run at a
// time (each line cut as the walk meets it).
TEST(RegionClipTest, RunsInDrawingOrderGiveTheOneByOnePieces) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(-1, 1), pos(0, 1);
    struct TField {
        std::unique_ptr<TWindowItem> fast, slow;
        double x0, y0, x1, y1;
    };
    std::vector<TField> fields;
    auto add = [&](auto make) {
        TField f{make(), make(), 0, 0, 0, 0};
        f.slow->item.UseClearGrid(false);
        const TClipPoly& w = f.fast->item.Windows().Field;
        f.x0 = w.Valid() ? w.MinX : 0, f.y0 = w.Valid() ? w.MinY : 0;
        f.x1 = w.Valid() ? w.MaxX : 100, f.y1 = w.Valid() ? w.MaxY : 100;
        fields.push_back(std::move(f));
    };
    add([] {
        auto w = std::make_unique<TWindowItem>(0, 0, 100, 100);
        w->AddClipOut(40, 40, 50, 50);
        return w;
    });
    // The items point to their sub windows' corners.
    std::vector<std::unique_ptr<TRandomField>> rotated;
    for (int k = 0; k < 3; ++k) {
        rotated.push_back(std::make_unique<TRandomField>(rng, k != 1, false, k == 2));
        add([&] {
            auto w = std::make_unique<TWindowItem>();
            rotated.back()->Make(w->item, k + 1);
            return w;
        });
    }
    add([] { return std::make_unique<TWindowItem>(0, 0, 100, 100, false); });
    const double nan = std::nan("");
    size_t pieces = 0, lines = 0;
    for (const TField& f : fields) {
        const double cw = (f.x1 - f.x0) / 128, ch = (f.y1 - f.y0) / 128;
        std::vector<TLine> run;
        for (int chain = 0; chain < 300; ++chain) {
            const int kind = chain % 6;
            double x = f.x0 + (f.x1 - f.x0) * (1.2 * pos(rng) - 0.1);
            double y = f.y0 + (f.y1 - f.y0) * (1.2 * pos(rng) - 0.1);
            const double step = kind == 0 ? cw / 100 : kind == 1 ? cw / 3 : kind == 2 ? 4 * cw : cw;
            const int n = 5 + int(rng() % 60);
            for (int i = 0; i < n; ++i) {
                double nx = x + step * unit(rng), ny = y + step * unit(rng);
                if (kind == 3) {
                    // On the cell edges as the cells are counted from the
                    // extent's corner, or one place below them.
                    nx = f.x0 + cw * double(rng() % 129), ny = f.y0 + ch * double(rng() % 129);
                    if (rng() % 2)
                        nx = std::nextafter(nx, -HUGE_VAL);
                    x = std::clamp(nx + cw * double(int(rng() % 3) - 1), f.x0 - cw, f.x1 + cw);
                } else if (kind == 4) {
                    nx = f.x0 + (f.x1 - f.x0) * pos(rng), ny = f.y0 + (f.y1 - f.y0) * pos(rng);
                }
                TLine l = L(x, y, double(i), nx, ny, double(i + 1));
                if (kind == 5 && i == n / 2)
                    (i % 2 ? l.dY2 : l.dX1) = nan;
                run.push_back(l);
                x = nx, y = ny;
            }
        }
        std::vector<TLine> all, one, full, byAddress;
        std::vector<uint32_t> ends, endsByAddress;
        TLineRunClip walk;
        // Runs of every length the exports hand over, and longer.
        for (size_t from = 0, len = 1; from < run.size(); from += len, len = len * 3 % 700 + 1) {
            const auto part = std::span(run).subspan(from, std::min(len, run.size() - from));
            dclpLinesClp(f.fast->item, part, all, ends);
            ASSERT_EQ(ends.size(), part.size());
            ASSERT_EQ(all.size(), ends.back());
            // Over the lines' addresses the same pieces.
            std::vector<const TLine*> at;
            for (const TLine& l : part)
                at.push_back(&l);
            dclpLinesClp(f.fast->item, std::span<const TLine* const>(at), byAddress, endsByAddress);
            ASSERT_EQ(endsByAddress, ends);
            ASSERT_EQ(byAddress.size(), all.size());
            ASSERT_EQ(std::memcmp(byAddress.data(), all.data(), all.size() * sizeof(TLine)), 0);
            // Taken from a figure chain a run at a time, as the exports
            // take them, the same pieces.
            std::vector<THeader> heads(part.size());
            for (size_t i = 0; i < part.size(); ++i) {
                heads[i].nType = BREL_LINE;
                heads[i].lpData = const_cast<TLine*>(&part[i]);
                heads[i].lpNext = i + 1 < part.size() ? &heads[i + 1] : nullptr;
            }
            std::vector<TLine> chained;
            std::vector<uint32_t> chainedEnds;
            for (THeader* h = heads.data(); h;) {
                h = walk.Clip(f.fast->item, h, [](const THeader*) { return true; });
                for (size_t i = 0; i < walk.Count(); ++i) {
                    const std::span<const TLine> got = walk.Pieces(i);
                    chained.insert(chained.end(), got.begin(), got.end());
                    chainedEnds.push_back(uint32_t(chained.size()));
                }
            }
            ASSERT_EQ(chainedEnds, ends);
            if (!all.empty()) {
                ASSERT_EQ(std::memcmp(chained.data(), all.data(), all.size() * sizeof(TLine)), 0);
            }
            for (size_t i = 0; i < part.size(); ++i) {
                const uint32_t b = i ? ends[i - 1] : 0;
                dclpLineClp(f.fast->item, part[i], one);
                dclpLineClp(f.slow->item, part[i], full);
                // The full test alone, without the shortcut for segments
                // the cells do not hold, the same.
                std::vector<TLine> alone;
                dclpLineClpFull(f.slow->item, part[i], alone);
                ASSERT_EQ(alone.size(), one.size()) << from + i;
                if (!one.empty()) {
                    ASSERT_EQ(std::memcmp(alone.data(), one.data(), one.size() * sizeof(TLine)), 0)
                        << from + i;
                }
                ASSERT_EQ(ends[i] - b, one.size()) << from + i;
                ASSERT_EQ(one.size(), full.size()) << from + i;
                if (!one.empty()) {
                    ASSERT_EQ(std::memcmp(all.data() + b, one.data(), one.size() * sizeof(TLine)), 0)
                        << from + i;
                    ASSERT_EQ(std::memcmp(full.data(), one.data(), one.size() * sizeof(TLine)), 0)
                        << from + i;
                }
            }
            pieces += all.size(), lines += part.size();
        }
    }
    // Most lines came through whole, and some were cut or dropped.
    EXPECT_GT(pieces, lines / 2);
    EXPECT_LT(pieces, lines);
}

// The reach of a cell answers for the rectangle sum: on random rotated
// fields with up to three clip-out windows, every box it holds the sum
// holds too, and it holds nearly every short box the sum holds. Boxes with
// a NaN in any coordinate, or touching the extent's far edges or beyond
// its near ones, it never holds. The same for the clear cells about a
// box's first corner, and the whole rectangle those cells give (its far
// edges just excluded) lies within clear cells. A box whose first
// corner's cell is marked blocked the sum never holds.
TEST(RegionClipTest, CellReachHoldsWhatTheSumsHold) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> unit(-1, 1), pos(0, 1);
    const double nan = std::nan("");
    size_t sums = 0, reached = 0, nears = 0, blocks = 0, boxes = 0;
    for (int trial = 0; trial < 40; ++trial) {
        // The first fields lie on the origin: cell edges near zero.
        const TRandomField rnd(rng, false, trial % 5 == 0, trial < 2);
        const double hw = rnd.hw;
        TBlockFieldItem item;
        rnd.Make(item, trial % 4);
        const TClearGrid& g = item.Windows().Clear;
        ASSERT_FALSE(g.Empty());
        const TClipPoly& field = item.Windows().Field;
        const double x0 = field.MinX, y0 = field.MinY, x1 = field.MaxX, y1 = field.MaxY;
        for (int i = 0; i < 20000; ++i) {
            const double step = i % 7 == 0 ? hw / 2 : 25;
            double p[4] = {x0 + (x1 - x0) * (1.1 * pos(rng) - 0.05), y0 + (y1 - y0) * (1.1 * pos(rng) - 0.05),
                           0, 0};
            p[2] = p[0] + step * unit(rng);
            p[3] = p[1] + step * unit(rng);
            const bool r = g.Reaches(p[0], p[1], p[2], p[3]), h = g.Sums(p[0], p[1], p[2], p[3]);
            ASSERT_TRUE(!r || h) << trial << " " << i;
            TClearRect around;
            const bool n = g.Near(p[0], p[1], p[2], p[3], around);
            ASSERT_TRUE(!n || h) << trial << " " << i;
            const bool b = g.Blocked(p[0], p[1]);
            ASSERT_TRUE(!b || !h) << trial << " " << i;
            ASSERT_TRUE(!b || !n) << trial << " " << i;
            blocks += b ? 1 : 0;
            // Whatever the answer, the rectangle left holds clear cells alone
            // (or nothing): the lines after this one are tested against it.
            if (around.Lo[0] < around.Hi[0] && around.Lo[1] < around.Hi[1]) {
                const double hx = std::nextafter(around.Hi[0], -HUGE_VAL);
                const double hy = std::nextafter(around.Hi[1], -HUGE_VAL);
                ASSERT_TRUE(g.Sums(around.Lo[0], around.Lo[1], hx, hy)) << trial << " " << i;
            }
            nears += n ? 1 : 0;
            ASSERT_EQ(g.Holds(p[0], p[1], p[2], p[3]), h);
            ++boxes;
            if (step == 25 && h) {
                ++sums;
                reached += r ? 1 : 0;
            }
            // Each coordinate in turn NaN, at the far edge, below the near one.
            for (int k = 0; k < 4 && h; ++k) {
                double q[4] = {p[0], p[1], p[2], p[3]};
                TClearRect r2;
                q[k] = nan;
                EXPECT_FALSE(g.Reaches(q[0], q[1], q[2], q[3])) << k;
                EXPECT_FALSE(g.Near(q[0], q[1], q[2], q[3], r2)) << k;
                EXPECT_EQ(g.Blocked(q[0], q[1]), k < 2) << k;
                q[k] = k % 2 == 0 ? x1 : y1;
                EXPECT_FALSE(g.Reaches(q[0], q[1], q[2], q[3])) << k;
                EXPECT_FALSE(g.Near(q[0], q[1], q[2], q[3], r2)) << k;
                EXPECT_EQ(g.Blocked(q[0], q[1]), k < 2) << k;
                q[k] = std::nextafter(k % 2 == 0 ? x0 : y0, -1e300);
                EXPECT_FALSE(g.Reaches(q[0], q[1], q[2], q[3])) << k;
                EXPECT_FALSE(g.Near(q[0], q[1], q[2], q[3], r2)) << k;
                EXPECT_EQ(g.Blocked(q[0], q[1]), k < 2) << k;
            }
        }
    }
    EXPECT_GT(reached, sums * 95 / 100);
    // Boxes up to 50 across against cells of 1 to 9: a part lie within three.
    EXPECT_GT(nears, sums / 10);
    // The boxes that begin in a cell that is not clear (beyond the field,
    // at its rim, about the clip-out windows) are a part of all.
    EXPECT_GT(blocks, boxes / 50);
    EXPECT_LT(blocks, boxes / 2);
    // Without a field window none answers.
    TWindowItem none(0, 0, 10, 10, false);
    EXPECT_TRUE(none.item.Windows().Clear.Empty());
    EXPECT_FALSE(none.item.Windows().Clear.Reaches(1, 1, 2, 2));
    EXPECT_FALSE(none.item.Windows().Clear.Reaches(0, 0, 0, 0));
    TClearRect r;
    EXPECT_FALSE(none.item.Windows().Clear.Near(1, 1, 2, 2, r));
    EXPECT_FALSE(none.item.Windows().Clear.Near(0, 0, 0, 0, r));
    // No clear cells: every box is blocked.
    EXPECT_TRUE(none.item.Windows().Clear.Blocked(1, 1));
    EXPECT_TRUE(none.item.Windows().Clear.Blocked(nan, 1));
}

// Whole turns (start s, end s + 2 pi) in every start quadrant and turn,
// against each kind of window. The arc pieces and the ellipse pieces are
// checked against a dense sampling of the curve: a sample away from every
// window edge is visible (inside the field and sub windows, outside every
// clip-out window) exactly when a piece holds it.
struct TTurnWindows {
    TBlockFieldItem item;
    TDxfOutInfo f = ZeroDxfOutInfo();
    TPointX sub[4];
    std::vector<std::array<TPointX, 4>> field, out; // corners, counter-clockwise

    // kind 0: field window only; 1: with a sub window; 2: with clip-out
    // windows; 3: all three; rotated by `a` about (5, 5).
    TTurnWindows(int kind, double a) {
        auto at = [&](double x, double y) {
            const double u = x - 5, v = y - 5;
            return TPointX(5 + u * std::cos(a) - v * std::sin(a), 5 + u * std::sin(a) + v * std::cos(a), 0);
        };
        auto rect = [&](TPointX* c, double x1, double y1, double x2, double y2) {
            c[0] = at(x1, y1), c[1] = at(x2, y1), c[2] = at(x2, y2), c[3] = at(x1, y2);
        };
        f.ClipFlg = 1;
        rect(f.ClipRect, 0, 0, 10, 10);
        field.push_back({f.ClipRect[0], f.ClipRect[1], f.ClipRect[2], f.ClipRect[3]});
        if (kind == 1 || kind == 3) {
            rect(sub, 1, 2, 9, 8);
            f.SubClip = sub;
            field.push_back({sub[0], sub[1], sub[2], sub[3]});
        }
        item.Assign(nullptr, f);
        if (kind >= 2)
            for (const auto& r : {std::array<double, 4>{4, 6, 6, 8}, {7, 2, 8.5, 3.5}, {-1, -1, 2, 2}}) {
                TPointX* w = item.ClipOutList().Items(item.ClipOutList().Add(5));
                rect(w, r[0], r[1], r[2], r[3]);
                w[4] = w[0];
                out.push_back({w[0], w[1], w[2], w[3]});
            }
    }
    // Signed distances to the edges: 1 visible, 0 hidden, -1 too near an edge.
    int Visible(double x, double y, double tol) const {
        auto inside = [&](const std::array<TPointX, 4>& c, bool& near) {
            bool in = true;
            for (int e = 0; e < 4; ++e) {
                const TPointX &p = c[e], &q = c[(e + 1) % 4];
                const double len = std::hypot(q.dX - p.dX, q.dY - p.dY);
                const double d = ((q.dX - p.dX) * (y - p.dY) - (q.dY - p.dY) * (x - p.dX)) / len;
                near = near || std::fabs(d) < tol;
                in = in && d > 0;
            }
            return in;
        };
        bool near = false, visible = true;
        for (const auto& c : field)
            visible = inside(c, near) && visible;
        for (const auto& c : out)
            visible = !inside(c, near) && visible;
        return near ? -1 : visible ? 1 : 0;
    }
};

// Whether the pieces [S1, S2] (sweeps of at most a turn) hold angle t.
template <class Piece> bool Holds(const std::vector<Piece>& pieces, double t) {
    for (const Piece& p : pieces) {
        const double sweep = p.dS2 - p.dS1;
        double d = std::fmod(t - p.dS1, 2 * kPi);
        if (d < 0)
            d += 2 * kPi;
        if (d <= sweep)
            return true;
    }
    return false;
}

template <class Piece> double TotalSweep(const std::vector<Piece>& pieces) {
    double s = 0;
    for (const Piece& p : pieces)
        s += p.dS2 - p.dS1;
    return s;
}

TEST(RegionClipTest, WholeTurnsFromEveryStartAgainstEveryWindowKind) {
    // Starts in each quadrant, the two of the report among them, in three
    // turns; the sum s + 2 pi rounds away from s by more than 2 pi for many.
    std::vector<double> starts;
    for (const double s : {0.3, 1.9, 3.4, 4.8558, 5.5986, kPi / 2, kPi, 3 * kPi / 2})
        for (const int turn : {-1, 0, 1})
            starts.push_back(s + 2 * kPi * turn);
    // A circle about a centre with the sweep the windows leave of it.
    struct TCase {
        int kind;
        double x, y, r;
        double visible; // radians of the circle left visible
        const char* what;
    } const cases[] = {
        {0, 10, 5, 2, kPi, "half outside the field window's right edge"},
        {0, 5, 5, 2, 2 * kPi, "wholly inside the field window"},
        {0, 5, 5, 0.1617, 2 * kPi, "small, wholly inside"},
        {1, 9, 5, 2, kPi, "half outside the sub window's right edge"},
        {2, 5, 5, 2, 2 * kPi - kPi / 3, "a clip-out window over its top"},
        {2, 5, 4, 0.1617, 2 * kPi, "small, apart from the clip-out windows"},
        {3, 5, 4.5, 2.478, 0, "with every kind at once (sweep from the samples)"},
    };
    for (const TCase& c : cases)
        for (const double s : starts) {
            SCOPED_TRACE(testing::Message() << c.what << ", start " << s);
            TTurnWindows w(c.kind, 0);
            std::vector<TCircle> out;
            ASSERT_TRUE(dclpArcClp(w.item, Arc(c.x, c.y, c.r, s, s + 2 * kPi), out));
            if (c.visible > 0) {
                EXPECT_NEAR(TotalSweep(out), c.visible, 1e-9);
            }
            if (c.visible == 2 * kPi) {
                ASSERT_EQ(out.size(), 1u) << "a whole visible circle stays one piece";
                EXPECT_EQ(out[0].dS1, s);
                EXPECT_EQ(out[0].dS2, s + 2 * kPi);
            }
            for (int k = 0; k < 720; ++k) {
                const double t = s + 2 * kPi * k / 720;
                const int v = w.Visible(c.x + c.r * std::cos(t), c.y + c.r * std::sin(t), 1e-7);
                if (v >= 0) {
                    ASSERT_EQ(Holds(out, t), v == 1) << "angle " << t;
                }
            }
        }

    // Random whole turns of circles and ellipses about the windows, every
    // window kind, rotated windows: the pieces hold the visible samples.
    std::mt19937 g(133);
    std::uniform_real_distribution<double> pos(-3, 13), rad(0.05, 6), unit(0, 1);
    int checked = 0;
    for (int i = 0; i < 1200; ++i) {
        const int kind = i % 4;
        const TTurnWindows w(kind, i % 3 == 0 ? 0.0 : 2 * kPi * unit(g));
        const double x = pos(g), y = pos(g), r = rad(g);
        // A start in quadrant i / 4 % 4, in one of three turns.
        const double s = kPi / 2 * ((i / 4) % 4 + unit(g)) + 2 * kPi * ((i / 16) % 3 - 1);
        SCOPED_TRACE(testing::Message() << "case " << i << ": kind " << kind << ", centre (" << x << ", " << y
                                        << "), radius " << r << ", start " << s);
        std::vector<TCircle> arcs;
        const bool any = dclpArcClp(w.item, Arc(x, y, r, s, s + 2 * kPi), arcs);
        EXPECT_EQ(any, !arcs.empty());
        // The ellipse: radii r and r / q, its main axis at rho.
        const double q = 1 + 2 * unit(g), rho = 2 * kPi * unit(g) - kPi;
        TEllipse e;
        e.dX = x, e.dY = y, e.dR1 = r, e.dR2 = r / q, e.dRad = rho, e.dS1 = s, e.dS2 = s + 2 * kPi;
        std::vector<TEllipse> ells;
        const bool anyE = dclpEllipseClp(w.item, e, ells);
        EXPECT_EQ(anyE, !ells.empty());
        for (const TEllipse& p : ells) {
            EXPECT_EQ(p.dR1, e.dR1);
            EXPECT_EQ(p.dRad, e.dRad);
        }
        if (ells.size() == 1 && ells[0].dS2 - ells[0].dS1 > 2 * kPi - 1e-9) {
            EXPECT_EQ(ells[0].dS1, e.dS1) << "a whole ellipse keeps its angles";
            EXPECT_EQ(ells[0].dS2, e.dS2);
        }
        bool seen = false, seenE = false;
        for (int k = 0; k < 400; ++k) {
            const double t = s + 2 * kPi * k / 400;
            const int v = w.Visible(x + r * std::cos(t), y + r * std::sin(t), 1e-6);
            if (v >= 0) {
                ASSERT_EQ(Holds(arcs, t), v == 1) << "circle at angle " << t;
                seen = seen || v == 1;
            }
            const double u = r * std::cos(t), vv = e.dR2 * std::sin(t);
            const int ve = w.Visible(x + u * std::cos(rho) - vv * std::sin(rho),
                                     y + u * std::sin(rho) + vv * std::cos(rho), 1e-6);
            if (ve >= 0) {
                ASSERT_EQ(Holds(ells, t), ve == 1) << "ellipse at parameter " << t;
                seenE = seenE || ve == 1;
            }
        }
        if (seen) {
            EXPECT_TRUE(any);
        }
        if (seenE) {
            EXPECT_TRUE(anyE);
        }
        checked += seen ? 1 : 0;
    }
    EXPECT_GT(checked, 600);
}

} // namespace
} // namespace kel
