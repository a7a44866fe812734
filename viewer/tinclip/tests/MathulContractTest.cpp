// What the mesh geometry relies on of the math library's plane primitives.
#include "platform/mathul/Mathul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
using kel::kNubOk;

TEST(MathulContract, DirectionAndDistanceInThePlanFrame) {
    struct Case {
        double x2, y2, angle, dist;
    };
    // From (1, 2): angles counter-clockwise from +X.
    const Case cases[] = {
        {4, 2, 0, 3}, {1, 6, kPi / 2, 4}, {-2, 2, kPi, 3}, {4, 5, kPi / 4, std::sqrt(18.0)}};
    for (const Case& c : cases) {
        double a = -1, d = -1;
        nubDirectiond(2, 1, 2, c.x2, c.y2, &a, &d);
        EXPECT_NEAR(std::remainder(a - c.angle, 2 * kPi), 0, 1e-12) << c.x2 << "," << c.y2;
        EXPECT_NEAR(d, c.dist, 1e-12);
    }
    // Mode 1 on (running length, height): a rise of 1 over 1 is 45 degrees.
    double a = 0, d = 0;
    nubDirectiond(1, 0, 0, 1, 1, &a, &d);
    EXPECT_NEAR(std::fabs(std::sin(a)), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
}

TEST(MathulContract, LocalFrameAlongAndAcrossAndBack) {
    // Angle 0: u = 0 is the line X = x0, v the signed offset to the left.
    double u = 0, v = 0;
    nubXY2Lcld(2, 10, 20, 0, 13, 24, &u, &v);
    EXPECT_NEAR(u, 3, 1e-12);
    EXPECT_NEAR(v, 4, 1e-12);
    // Angle pi/2: u = 0 is the line Y = y0.
    nubXY2Lcld(2, 10, 20, kPi / 2, 13, 24, &u, &v);
    EXPECT_NEAR(u, 4, 1e-12);
    EXPECT_NEAR(std::fabs(v), 3, 1e-12);
    // The inverse gives the point back, also far from the origin.
    const double x0 = -120000, y0 = 250000, ang = 0.7;
    nubXY2Lcld(2, x0, y0, ang, x0 + 5.5, y0 - 2.25, &u, &v);
    EXPECT_NEAR(u * u + v * v, 5.5 * 5.5 + 2.25 * 2.25, 1e-6);
    double x = 0, y = 0;
    nubXY2Gbld(2, x0, y0, ang, u, v, &x, &y);
    EXPECT_NEAR(x, x0 + 5.5, 1e-8);
    EXPECT_NEAR(y, y0 - 2.25, 1e-8);
}

TEST(MathulContract, LineCrossingAndItsFailureOnParallels) {
    double x = 0, y = 0;
    EXPECT_EQ(nubInterLined(0, 0, 0, 0, 0, 10, 10, kPi / 2, 0, &x, &y), kNubOk);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_NE(nubInterLined(0, 0, 0, 0, 0, 0, 5, 0, 0, &x, &y), kNubOk);
}

TEST(MathulContract, StraightLineValueNormalisedAnglesAndSwap) {
    EXPECT_NEAR(nubHDaiked(0, 1, 2, 5, 1), 3, 1e-12);
    EXPECT_NEAR(nubHDaiked(0, 1, 2, 5, 4), 9, 1e-12); // beyond the points
    const double n = nubNormRadd(-kPi / 2);
    EXPECT_NEAR(n, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(nubNormRadd(5 * kPi / 2), kPi / 2, 1e-12);
    EXPECT_GT(nubNormShiftRadd(0.2 - 0.1), 0);
    EXPECT_LT(nubNormShiftRadd(0.1 - 0.2), 0);
    EXPECT_EQ(nubNormShiftRadd(0.0), 0);
    double a = 2, b = 1;
    nubSwapd(&a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

} // namespace
