// Constructions: feet of perpendiculars, tangent directions, closest
// approach and the nearest foot.
#include <gtest/gtest.h>

#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

TEST(SyuGeoTest, FeetOfPerpendiculars) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(100, 50), Straight(100)});
    double range[2] = {0, 0}, pt[6] = {40, -20, 0, 0, 0, 0};
    std::int32_t n = 0;
    double st[32];
    ASSERT_EQ(orvGeo1(0, &a.syu, nullptr, range, pt, &n, st), 0);
    ASSERT_GE(n, 1);
    EXPECT_NEAR(st[0], 40, 1e-8);
    // A point on the arc: its station; the nearest foot has no offset.
    Pose p = a.At(130);
    double on[6] = {p.x, p.y, 0, 0, 0, 0};
    TTeskXYD r;
    ASSERT_EQ(orvGeo1x(&a.syu, range, on, &r), 0);
    EXPECT_NEAR(+r.sta, 130, 1e-7);
    EXPECT_NEAR(+r.dd, 0, 1e-7);
    EXPECT_NEAR(+r.dx, 0, 1e-7);
    EXPECT_NEAR(+r.xc, p.x, 1e-6);
    // Abreast of a joint of two straights meeting at an angle: once.
    TestAlignment v;
    v.Build({0, 0, 0}, 0, {Straight(100), Straight(100)});
    v.rows[1].s1 = 0.3;
    v.rows[2].x1 = 100 + 100 * std::cos(0.3);
    v.rows[2].y1 = 100 * std::sin(0.3);
    double ab[6] = {99.0, -5, 0, 0, 0, 0};
    ASSERT_EQ(orvGeo1(0, &v.syu, nullptr, range, ab, &n, st), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(st[0], 99, 1e-8);
    EXPECT_EQ(orvGeo1(0, nullptr, nullptr, range, ab, &n, st), 3009);
}

TEST(SyuGeoTest, NearestFootOfSeveral) {
    // Up 100, a half turn of radius 30 to the right, back down 100: a point
    // between the legs, nearer the second one.
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(30, kPi * 30), Straight(100)});
    double range[2] = {0, 0}, pt[6] = {50, 45, 0, 0, 0, 0};
    TTeskXYD r;
    ASSERT_EQ(orvGeo1x(&a.syu, range, pt, &r), 0);
    EXPECT_NEAR(+r.xc, 50, 1e-6);
    EXPECT_NEAR(+r.yc, 60, 1e-6);
    EXPECT_NEAR(std::fabs(+r.dd), 15, 1e-6);
    EXPECT_NEAR(+r.sta, 100 + kPi * 30 + 50, 1e-6);
}

TEST(SyuGeoTest, TangentDirectionOnAnArc) {
    TestAlignment a;
    a.Build({0, 0, 0.1}, 0, {Straight(50), Arc(120, 100), Straight(50)});
    double range[2] = {0, 0};
    std::int32_t n = 0;
    double st[16];
    double dir = 0.1 + 40 / 120.0;
    ASSERT_EQ(orvGeo3(0, &a.syu, nullptr, range, dir, &n, st), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(st[0], 90, 1e-7);
}

TEST(SyuGeoTest, TangentPointsFromAPoint) {
    // A half circle of radius 50 turning right from heading north; a point
    // 100 m from the centre sees it under two tangents, touching at 60
    // degrees either side of the line to the centre.
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Arc(50, kPi * 50)});
    const Pose centre = a.At(kPi * 25, 50); // the centre lies 50 m right of the top point
    double range[2] = {0, 0}, pt[2] = {centre.x + 100, centre.y};
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        std::int32_t n = 0;
        double st[16];
        ASSERT_EQ(orvGeo2(mode, &a.syu, nullptr, range, pt, &n, st), 0);
        ASSERT_EQ(n, 2);
        EXPECT_NEAR(st[0], 50 * kPi / 6, 1e-7);
        EXPECT_NEAR(st[1], 50 * 5 * kPi / 6, 1e-7);
        for (int i = 0; i < n; ++i) {
            // The tangent at each station passes through the point.
            const Pose q = a.At(st[i]);
            const double cross = std::cos(q.s) * (pt[1] - q.y) - std::sin(q.s) * (pt[0] - q.x);
            EXPECT_NEAR(cross, 0, 1e-6);
        }
    }
    std::int32_t n = 0;
    double st[16];
    EXPECT_EQ(orvGeo2(0, nullptr, nullptr, range, pt, &n, st), 3009);
}

TEST(SyuGeoTest, ClosestApproachOfTwoAlignments) {
    TestAlignment a, b;
    a.Build({0, 0, 0}, 0, {Straight(200)});
    b.Build({100, 20, kPi / 2}, 500, {Straight(100)});
    double ra[2] = {0, 0}, rb[2] = {0, 0};
    double sa = 0, sb = 0, d = 0;
    ASSERT_EQ(orvGeo4(0, &a.syu, nullptr, ra, &b.syu, nullptr, rb, &sa, &sb, &d), 0);
    EXPECT_NEAR(sa, 100, 1e-7);
    EXPECT_NEAR(sb, 500, 1e-7);
    EXPECT_NEAR(std::fabs(d), 20, 1e-7);
    EXPECT_EQ(orvGeo4(0, &a.syu, nullptr, ra, nullptr, nullptr, rb, &sa, &sb, &d), 3009);
}

} // namespace
