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
    std::vector<Elem> es = {Straight(50), Clothoid(A, 0, R), Arc(R, 40), Clothoid(A, R, 0),
                            Straight(30)};
    TestAlignment ref;
    ref.Build({10, 20, 0.3}, 0, es);
    Kat k;
    k.kat.xx = 10;
    k.kat.yy = 20;
    k.kat.ss = 0.3;
    k.Add(0, 0, 0, 50);
    k.Add(0, -A, R, 0);  // negative parameter is stored positive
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
    EXPECT_NEAR(k.kat.ss, 0, 1e-12);  // north, found from the first distinct pair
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
    EXPECT_EQ(orvSyu2(2, &k.kat, &o.syu, &err), 3009);  // one point is too few
    EXPECT_EQ(int(o.syu.nn), 0);
}
