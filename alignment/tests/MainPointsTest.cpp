#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

TEST(MainPoints, OneStraightGivesTwoRows) {
    Kat k;
    k.Add(0, 0, 0, 100);
    OutSyu o(8, 10);
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu1(2, &k.kat, &o.syu, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(o.syu.nn, 2);
    EXPECT_EQ(int(o.R(0).curve), 1);
    EXPECT_DOUBLE_EQ(o.R(0).sta, 10);
    EXPECT_NEAR(o.R(0).len, 100, 1e-12);
    EXPECT_EQ(int(o.R(1).curve), 65535);
    EXPECT_NEAR(o.R(1).sta, 110, 1e-12);
    EXPECT_NEAR(o.syu.esta, 110, 1e-12);
    // Direction 0 is north: the end point is 100 along X (surveying order).
    EXPECT_NEAR(o.R(1).x1, 100, 1e-9);
    EXPECT_NEAR(o.R(1).y1, 0, 1e-9);
    EXPECT_EQ(int(o.syu.inputflg), 1);
}

// Straight, clothoid, arc, clothoid, straight against independent integration.
TEST(MainPoints, ElementListMatchesIndependentGeometry) {
    const double A = 60, R = 120;
    std::vector<Elem> es = {Straight(50), Clothoid(A, 0, R), Arc(R, 40), Clothoid(A, R, 0), Straight(30)};
    TestAlignment ref;
    ref.Build({10, 20, 0.3}, 0, es);
    Kat k;
    k.kat.xx = 10;
    k.kat.yy = 20;
    k.kat.ss = 0.3;
    k.Add(0, 0, 0, 50);
    k.Add(0, -A, R, 0); // negative parameter is stored positive
    k.Add(R, 0, R, 40);
    k.Add(R, A, 0, 0);
    k.Add(0, 0, 0, 30);
    OutSyu o;
    ASSERT_EQ(orvSyu1(2, &k.kat, &o.syu, nullptr), 0);
    ASSERT_EQ(o.syu.nn, 6);
    EXPECT_DOUBLE_EQ(k.rows[1].para, A);
    EXPECT_NEAR(k.rows[1].ll, A * A / R, 1e-9);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(o.R(i).x1, ref.rows[i].x1, 1e-6);
        EXPECT_NEAR(o.R(i).y1, ref.rows[i].y1, 1e-6);
        EXPECT_NEAR(NormRad(o.R(i).s1 - ref.rows[i].s1 + kPi), kPi, 1e-8);
        EXPECT_NEAR(o.R(i).sta, ref.rows[i].sta, 1e-9);
    }
    // Arc centre at lateral distance R to the right of its start.
    Pose c = Offset({ref.rows[2].x1, ref.rows[2].y1, ref.rows[2].s1}, R);
    EXPECT_NEAR(o.R(2).xm1, c.x, 1e-6);
    EXPECT_NEAR(o.R(2).ym1, c.y, 1e-6);
}

TEST(MainPoints, HouTowardsPointKeepsHeader) {
    Kat k;
    k.kat.hou = 1;
    k.kat.ss = 0.5;
    k.kat.xx = 1;
    k.kat.yy = 2;
    k.kat.xp = 1 + 10 * std::cos(0.5);
    k.kat.yp = 2 + 10 * std::sin(0.5);
    k.Add(0, 0, 0, 20);
    OutSyu o;
    ASSERT_EQ(orvSyu1(2, &k.kat, &o.syu, nullptr), 0);
    EXPECT_NEAR(o.R(0).s1, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(k.kat.ss, 0.5);
    EXPECT_DOUBLE_EQ(k.kat.xx, 1);
    EXPECT_DOUBLE_EQ(k.kat.yy, 2);
}

TEST(MainPoints, PointsSkipCoincidentFirstPoints) {
    Kat k;
    k.kat.mode = 3;
    k.Add(0, 0, 0, 0, 0, 0);
    k.Add(0, 0, 0, 0, 0, 0);
    k.Add(0, 0, 0, 0, 100, 0);
    k.Add(0, 0, 0, 0, 100, 50);
    OutSyu o;
    ASSERT_EQ(orvSyu2(2, &k.kat, &o.syu, nullptr), 0);
    ASSERT_EQ(o.syu.nn, 4);
    EXPECT_NEAR(k.kat.ss, 0, 1e-12); // north, found from the first distinct pair
    EXPECT_NEAR(o.R(1).len, 100, 1e-9);
    EXPECT_NEAR(o.R(2).s1, kPi / 2, 1e-12);
    EXPECT_NEAR(o.R(3).x1, 100, 1e-9);
    EXPECT_NEAR(o.R(3).y1, 50, 1e-9);
    EXPECT_NEAR(o.syu.esta, 150, 1e-9);
    EXPECT_EQ(int(o.syu.inputflg), 2);
}

TEST(MainPoints, MissingInputIsRejected) {
    Kat k;
    OutSyu o;
    std::int32_t err = 7;
    EXPECT_EQ(orvSyu1(2, nullptr, &o.syu, &err), 3009);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(orvSyu1(2, &k.kat, &o.syu, &err), 3009);
    k.Add(0, 0, 0, 10);
    EXPECT_EQ(orvSyu1(2, &k.kat, nullptr, &err), 3009);
    EXPECT_EQ(orvSyu2(2, &k.kat, &o.syu, &err), 3009); // one point is too few
    EXPECT_EQ(int(o.syu.nn), 0);
}

namespace {

// Direction from one point to another in surveying axes.
double DirS(double x1, double y1, double x2, double y2) {
    return std::atan2(y2 - y1, x2 - x1);
}
// Difference of two directions in (-pi, pi].
double AngDiff(double a, double b) {
    return std::remainder(a - b, 2 * kPi);
}

} // namespace

// Points as main points (mode 2): an arc whose end lies behind the current
// direction is put on the far circle; its sweep above 315 degrees is taken
// as a short backward arc of negative length. Mode 3 keeps the near circle.
TEST(MainPoints, PointsLongArcRunsBackwards) {
    const double R = 50, theta = kPi / 6;
    const double c = 2 * R * std::sin(theta / 2); // chord of the short arc
    const double h = R * std::cos(theta / 2);     // centre distance from the chord
    const double ax = 100, ay = 0, bx = 100 - c, by = 0;
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Kat k;
        k.kat.mode = mode;
        k.Add(0, 0, 0, 0, 0, 0);
        k.Add(R, 0, R, 0, ax, ay);
        k.Add(0, 0, 0, 0, bx, by);
        OutSyu o;
        ASSERT_EQ(orvSyu2(2, &k.kat, &o.syu, nullptr), 0);
        ASSERT_EQ(o.syu.nn, 3);
        EXPECT_EQ(int(o.R(1).curve), 2);
        // Centre east of the chord (far side) in mode 2, west of it in mode 3.
        const double cy = mode == 2 ? h : -h, cx = (ax + bx) / 2;
        EXPECT_NEAR(o.R(1).xm1, cx, 1e-9);
        EXPECT_NEAR(o.R(1).ym1, cy, 1e-9);
        const double s1 = DirS(cx, cy, ax, ay) + kPi / 2;
        EXPECT_NEAR(AngDiff(o.R(1).s1, s1), 0, 1e-9);
        const double len = mode == 2 ? -R * theta : R * theta;
        EXPECT_NEAR(o.R(1).len, len, 1e-9);
        EXPECT_NEAR(o.R(2).sta, 100 + len, 1e-9); // the station runs back in mode 2
        EXPECT_NEAR(o.syu.esta, 100 + len, 1e-9);
        EXPECT_NEAR(o.R(2).x1, bx, 1e-9);
        EXPECT_NEAR(o.R(2).y1, by, 1e-9);
        EXPECT_NEAR(o.R(1).x2, bx, 1e-9);
        EXPECT_NEAR(o.R(1).y2, by, 1e-9);
    }
}

// Modes 0 and 1: the elements follow each other and the points only aim
// them; mode 0 restarts every element at its own point.
TEST(MainPoints, PointsAimTheFollowingElements) {
    const double R = 50;
    const double px = 120, py = 100, qx = 0, qy = 100;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Kat k;
        k.kat.mode = mode;
        k.Add(0, 0, 0, 0, 0, 0);
        k.Add(R, 0, R, 0, 100, 0);
        k.Add(0, 0, 0, 0, px, py);
        k.Add(0, 0, 0, 0, qx, qy);
        OutSyu o;
        ASSERT_EQ(orvSyu2(2, &k.kat, &o.syu, nullptr), 0);
        ASSERT_EQ(o.syu.nn, 4);
        EXPECT_NEAR(o.R(0).s1, 0, 1e-12);
        EXPECT_NEAR(o.R(0).len, 100, 1e-9);
        // The arc turns right about (100, 50) until it faces the next point.
        const double cx = 100, cy = 50;
        EXPECT_NEAR(o.R(1).xm1, cx, 1e-9);
        EXPECT_NEAR(o.R(1).ym1, cy, 1e-9);
        const double toP = DirS(cx, cy, px, py);
        const double sweep = toP - DirS(cx, cy, 100, 0);
        EXPECT_NEAR(o.R(1).len, R * sweep, 1e-9);
        const double ex = cx + R * std::cos(toP), ey = cy + R * std::sin(toP);
        EXPECT_NEAR(o.R(2).x1 - (mode == 0 ? px : ex), 0, 1e-9);
        EXPECT_NEAR(o.R(2).y1 - (mode == 0 ? py : ey), 0, 1e-9);
        // The straight after an arc keeps the arc's end direction.
        const double dir = toP + kPi / 2;
        EXPECT_NEAR(AngDiff(o.R(2).s1, dir), 0, 1e-9);
        const double sx = mode == 0 ? px : ex, sy = mode == 0 ? py : ey;
        const double l = Dist2(sx, sy, qx, qy);
        EXPECT_NEAR(o.R(2).len, l, 1e-9);
        EXPECT_NEAR(o.R(3).x1, sx + l * std::cos(dir), 1e-9);
        EXPECT_NEAR(o.R(3).y1, sy + l * std::sin(dir), 1e-9);
        EXPECT_NEAR(o.syu.esta, 100 + R * sweep + l, 1e-9);
    }
}

// A first arc in modes 0 and 1: both circles through the first two points
// are tried, and the one whose main points meet the rows' points wins.
TEST(MainPoints, PointsFirstArcSideTrial) {
    const double R = 50;
    struct Case {
        double x3, y3; // the third point
        double s1, len0, s2;
    } cases[] = {
        {50, 150, 0, R * kPi / 2, kPi / 2},           // short arc, then east
        {-50, 50, 3 * kPi / 2, R * 3 * kPi / 2, kPi}, // long arc, then south
    };
    for (int mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(mode);
            SCOPED_TRACE(c.x3);
            Kat k;
            k.kat.mode = mode;
            k.Add(R, 0, R, 0, 0, 0);
            k.Add(0, 0, 0, 0, 50, 50);
            k.Add(0, 0, 0, 0, c.x3, c.y3);
            OutSyu o;
            ASSERT_EQ(orvSyu2(2, &k.kat, &o.syu, nullptr), 0);
            EXPECT_NEAR(AngDiff(o.R(0).s1, c.s1), 0, 1e-9);
            EXPECT_NEAR(AngDiff(k.kat.ss, c.s1), 0, 1e-9);
            EXPECT_NEAR(o.R(0).len, c.len0, 1e-9);
            EXPECT_NEAR(o.R(1).x1, 50, 1e-9);
            EXPECT_NEAR(o.R(1).y1, 50, 1e-9);
            EXPECT_NEAR(AngDiff(o.R(1).s1, c.s2), 0, 1e-9);
            EXPECT_NEAR(o.R(2).x1, c.x3, 1e-9);
            EXPECT_NEAR(o.R(2).y1, c.y3, 1e-9);
        }
    }
}

// Axis mode 0: internal coordinates (x east, y north), directions counted
// anticlockwise from east. The header's direction reads back unchanged.
TEST(MainPoints, AxisMode0ConvertsDirectionsOnly) {
    const double R = 50;
    Kat k;
    k.kat.ss = 0; // east
    k.kat.xx = 10;
    k.kat.yy = 20;
    k.Add(0, 0, 0, 100);
    k.Add(R, 0, R, R * kPi / 2); // right turn: east to south
    OutSyu o;
    ASSERT_EQ(orvSyu1(0, &k.kat, &o.syu, nullptr), 0);
    ASSERT_EQ(o.syu.nn, 3);
    EXPECT_NEAR(o.R(1).x1, 110, 1e-9);
    EXPECT_NEAR(o.R(1).y1, 20, 1e-9);
    EXPECT_NEAR(AngDiff(o.R(0).s1, 0), 0, 1e-12);
    EXPECT_NEAR(AngDiff(o.R(0).s2, 0), 0, 1e-12);
    EXPECT_NEAR(o.R(1).xm1, 110, 1e-9); // centre to the right (south)
    EXPECT_NEAR(o.R(1).ym1, 20 - R, 1e-9);
    EXPECT_NEAR(o.R(2).x1, 110 + R, 1e-9);
    EXPECT_NEAR(o.R(2).y1, 20 - R, 1e-9);
    EXPECT_NEAR(AngDiff(o.R(2).s1, -kPi / 2), 0, 1e-9);
    EXPECT_NEAR(AngDiff(o.R(1).s2, -kPi / 2), 0, 1e-9);
    EXPECT_DOUBLE_EQ(k.kat.ss, 0);
    EXPECT_DOUBLE_EQ(k.kat.xx, 10);
}

// An element the math library cannot evaluate ends the call: the rows before
// it are written and the end station is the start station of the last row
// written (the running station when that row was stored).
TEST(MainPoints, FailingElementKeepsRowsBefore) {
    struct Case {
        bool byPoints;
        int failRow; // 1-based failing row
        double esta; // running station of the last row written
    } cases[] = {{false, 3, 10 + 100}, {true, 3, 10 + 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byPoints);
        Kat k;
        k.kat.curve = 50; // a transition kind the math library does not know
        k.kat.mode = 3;
        k.Add(0, 0, 0, 100, 0, 0);
        k.Add(0, 0, 0, 50, 100, 0);
        k.Add(0, 30, 200, 0, 150, 0);
        k.Add(0, 0, 0, 0, 180, 0);
        OutSyu o(8, 10);
        o.syu.esta = -1; // left from an earlier alignment
        std::int32_t err = 0;
        std::int32_t rc = c.byPoints ? orvSyu2(2, &k.kat, &o.syu, &err) : orvSyu1(2, &k.kat, &o.syu, &err);
        EXPECT_NE(rc, 0);
        EXPECT_EQ(err, c.failRow);
        EXPECT_EQ(int(o.syu.nn), c.byPoints ? 4 : 5);
        EXPECT_NEAR(o.syu.esta, c.esta, 1e-9);
        EXPECT_NEAR(o.R(1).sta, 110, 1e-9);
        EXPECT_NEAR(o.R(1).x1, 100, 1e-9); // back in surveying order
        EXPECT_NEAR(o.R(1).y1, 0, 1e-9);
    }
}
