// The math calls in the forms the build steps rely on, checked against the
// alignment evaluation and closed forms.
#include "viewer/scene/SceneMath.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using namespace kel::scenemath;

namespace {

const double kPi = std::acos(-1.0);

// An offset point of the frame is the offset point of the alignment
// evaluation: v has the sign of the offsets of offset lines.
TEST(SceneMath, LocalFrameAgreesWithAlignmentOffsets) {
    kel::testing::TestAlignment a;
    a.Build({1000, 2000, 0.4}, 100,
            {kel::testing::Straight(80), kel::testing::Arc(150, 60), kel::testing::Straight(50)});
    for (double sta : {120.0, 170.0, 230.0})
        for (double off : {-3.5, 0.0, 2.25}) {
            TTeskXYD xyd{};
            ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, sta, &xyd), 0);
            const TPlanPt p = LocalToPlan(xyd.xc, xyd.yc, xyd.sc, 0, off);
            const kel::testing::Pose ref = a.At(sta, off);
            EXPECT_NEAR(p.x, ref.x, 1e-6) << sta << " " << off;
            EXPECT_NEAR(p.y, ref.y, 1e-6) << sta << " " << off;
            double u = 0, v = 0;
            PlanToLocal(xyd.xc, xyd.yc, xyd.sc, p.x, p.y, u, v);
            EXPECT_NEAR(u, 0, 1e-9);
            EXPECT_NEAR(v, off, 1e-9);
        }
}

TEST(SceneMath, FrameAlongAndAcross) {
    // Heading north: u runs north (+X), positive v east (+Y).
    const TPlanPt p = LocalToPlan(10, 20, 0, 3, 4);
    EXPECT_NEAR(p.x, 13, 1e-12);
    EXPECT_NEAR(p.y, 24, 1e-12);
    // Mode 0 from the origin with u = 0, v = 1 is a unit vector.
    for (double a : {0.0, 0.7, 2.5, -1.2}) {
        const TPlanPt r = Rotate(0, 0, a, 0, 1);
        EXPECT_NEAR(std::hypot(r.x, r.y), 1, 1e-12);
    }
}

TEST(SceneMath, DirectionLineValueAndCross) {
    double dir = 0, dist = 0;
    DirectionDistance(0, 0, 0, 5, dir, dist); // due east
    EXPECT_NEAR(dir, kPi / 2, 1e-12);
    EXPECT_NEAR(dist, 5, 1e-12);
    EXPECT_NEAR(PlanDistance(1, 1, 4, 5), 5, 1e-12);
    EXPECT_NEAR(LineValueAt(2, 10, 6, 30, 3), 15, 1e-12);
    // A north-running line through (0, 3) and an east-running one through (7, 0).
    TPlanPt c;
    ASSERT_TRUE(LineCross(0, 3, 0, 7, 0, kPi / 2, c));
    EXPECT_NEAR(c.x, 7, 1e-9);
    EXPECT_NEAR(c.y, 3, 1e-9);
    TPlanPt keep{-1, -1};
    EXPECT_FALSE(LineCross(0, 0, 0.3, 5, 5, 0.3, keep));
    EXPECT_EQ(keep.x, -1);
}

TEST(SceneMath, ArcPointInItsOwnFrame) {
    // A quarter circle of radius 10 turning right: u = w = 10 at its end.
    double u = 0, w = 0, d = 0;
    ArcPointAt(10, 10 * kPi / 2, u, w, d);
    EXPECT_NEAR(u, 10, 1e-9);
    EXPECT_NEAR(w, 10, 1e-9);
    EXPECT_NEAR(NormRad(d), kPi / 2, 1e-9);
    // Half way along: the chord point of 45 degrees.
    ArcPointAt(10, 10 * kPi / 4, u, w, d);
    EXPECT_NEAR(u, 10 * std::sin(kPi / 4), 1e-9);
    EXPECT_NEAR(w, 10 - 10 * std::cos(kPi / 4), 1e-9);
}

TEST(SceneMath, Angles) {
    EXPECT_NEAR(Deg2Rad(180), kPi, 1e-15);
    EXPECT_NEAR(Rad2Deg(kPi / 2), 90, 1e-12);
    EXPECT_NEAR(NormRad(-kPi / 2), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(NormRad(5 * kPi), kPi, 1e-12);
    double a = 1, b = 2;
    Swap(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

} // namespace
