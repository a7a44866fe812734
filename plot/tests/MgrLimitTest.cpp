/*
 * Checks how the extent of a drawing is gathered in a context and turned into a rounded scale and
 * a centre. The mgrLim calls widen the minima and maxima in LimPoint; mgrGetLimScale and
 * mgrGetV0Axis then read these together with the paper size in dvvSize. mgrLimInit has to empty
 * the limits before a new drawing is measured, or the old extent stays in the result. The rounding
 * pitch is kept outside the context and so is shared between tests.
 */
#include "PlotFixture.h"

#include <cfloat>
#include <numbers>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

// Needs no device, since measuring works on the context alone. The shared pitch is cleared before
// and after each test, so that rounding follows the built-in series unless a test sets a pitch.
struct LimitTest : ::testing::Test {
    void SetUp() override {
        mgrSetAutoScalePitch(0);
        mgrInit(&c, nullptr);
        mgrLimInit(&c);
    }
    void TearDown() override { mgrSetAutoScalePitch(0); }
    TMgrCtrl c{};
};

TEST_F(LimitTest, RoundScaleSeries) {
    // Type 0 rounds up to the series, type 1 gives the entry before that result and type 2 the one
    // after. So 1234 gives 2000 and 2500, while 999 rounds to 1000 and steps back to 750. Zero,
    // negative and NaN input gives 1.
    struct {
        double x;
        int type;
        std::int32_t want;
    } cases[] = {
        {1234, 0, 2000},
        {1000, 0, 1000},
        {999, 0, 1000},
        {7, 0, 10},
        {0.5, 0, 1},
        {1000, 1, 750},
        {999, 1, 750},
        {1234, 2, 2500},
        {500, 0, 500},
        {501, 0, 750},
        {2.1, 0, 3},
        {2.1, 1, 2},
        {24, 0, 25},
        {3, 0, 3},
        {10, 0, 10},
        {45, 0, 50},
        {0, 0, 1},
        {-5, 0, 1},
        {NAN, 0, 1},
        {1e300, 0, 2000000000},
        {INFINITY, 1, 2147483647},
    };
    for (const auto& k : cases)
        EXPECT_EQ(mgrGetRoundScale(k.x, k.type), k.want) << k.x << " type " << k.type;
}

TEST_F(LimitTest, RoundScaleWithPitch) {
    mgrSetAutoScalePitch(50);
    EXPECT_EQ(mgrGetAutoScalePitch(), 50);
    // With a pitch the series is its multiples: 1234 rounds up to 25 * 50 = 1250, and types 1 and
    // 2 lie one pitch either side.
    EXPECT_EQ(mgrGetRoundScale(1234, 0), 1250);
    EXPECT_EQ(mgrGetRoundScale(1234, 1), 1200);
    EXPECT_EQ(mgrGetRoundScale(1234, 2), 1300);
    EXPECT_EQ(mgrGetRoundScale(-100, 0), 1);
    EXPECT_EQ(mgrGetRoundScale(1e30, 0), 2000000000);
    EXPECT_EQ(mgrGetRoundScale(NAN, 0), 1);
}

TEST_F(LimitTest, EmptyAccumulator) {
    // Minima start at the largest value and maxima at the lowest, so the first point replaces
    // both.
    EXPECT_EQ(c.LimPoint[0], DBL_MAX);
    EXPECT_EQ(c.LimPoint[2], -DBL_MAX);
    c.dvvSize[0] = 200;
    c.dvvSize[1] = 100;
    EXPECT_EQ(mgrGetLimScale(&c), 1000);
    double x = 5, y = 5;
    // Without an extent the call fails and also overwrites the caller's 5s with zero.
    EXPECT_EQ(mgrGetV0Axis(&c, &x, &y), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(mgrGetLimScale(nullptr), 1000);
}

TEST_F(LimitTest, FittedScaleAndCentre) {
    c.dvvSize[0] = 200;
    c.dvvSize[1] = 100;
    // The larger of the two scales wins, since the drawing has to fit both ways.
    mgrLimRect(&c, 1000, 2000, 1100, 2010); // 100 m wide, 10 m high
    // sH = 100 * 1000 / 200 = 500, sV = 10 * 1000 / 100 = 100.
    EXPECT_EQ(mgrGetLimScale(&c), 500);
    // Margins shrink the paper: 100 * 1000 / 150 = 666.7 -> 750.
    EXPECT_EQ(mgrGetLimScaleMgn(&c, 50, 0), 750);
    double x, y;
    EXPECT_EQ(mgrGetV0Axis(&c, &x, &y), -1);
    // The centre is the middle of the limits: (1000 + 1100) / 2.
    EXPECT_EQ(x, 1050.0);
    EXPECT_EQ(y, 2005.0);
    // In surveying axes the width runs along world Y: spans 10 across, 100 up.
    mgrSetAxis(&c, 1);
    // sH = 10 * 1000 / 200 = 50, sV = 100 * 1000 / 100 = 1000.
    EXPECT_EQ(mgrGetLimScale(&c), 1000);
    // Exchanging width and height of the drawing gives the first scale again.
    mgrLimInit(&c);
    mgrLimRect(&c, 1000, 2000, 1010, 2100);
    EXPECT_EQ(mgrGetLimScale(&c), 500);
}

TEST_F(LimitTest, SinglePointHasNoScaleOrCentre) {
    c.dvvSize[0] = 200;
    c.dvvSize[1] = 100;
    // One point leaves both spans zero, so the default scale comes back as for an empty extent.
    mgrLimPoint(&c, 5, 5);
    EXPECT_EQ(mgrGetLimScale(&c), 1000);
    double x, y;
    EXPECT_EQ(mgrGetV0Axis(&c, &x, &y), 0);
}

TEST_F(LimitTest, RotatedExtentUsesRotatedCoordinates) {
    // The view angle must be set before points are added, because the turned limits in slots 4 and
    // up are gathered point by point.
    mgrSetV0Point(&c, 0, 0, 0, 0, kPi / 2);
    mgrLimPoint(&c, 10, 0);
    // u = x cos - y sin = 0, v = x sin + y cos = 10.
    EXPECT_NEAR(c.LimPoint[4], 0, 1e-12);
    EXPECT_NEAR(c.LimPoint[5], 10, 1e-12);
    EXPECT_EQ(c.LimPoint[0], 10.0);
}

TEST_F(LimitTest, CircleExtents) {
    // Quarter arc 0..pi/2: only its end points.
    mgrLimCircle(&c, 0, 0, 10, 0, kPi / 2);
    EXPECT_NEAR(c.LimPoint[0], 0, 1e-12);
    EXPECT_NEAR(c.LimPoint[1], 0, 1e-12);
    EXPECT_NEAR(c.LimPoint[2], 10, 1e-12);
    EXPECT_NEAR(c.LimPoint[3], 10, 1e-12);
    // Around the bottom: adds (0, -10).
    mgrLimInit(&c);
    // The ends alone reach down only to -10 * cos(0.1), about -9.95, so the bottom of the circle
    // has to be added.
    mgrLimCircle(&c, 0, 0, 10, -kPi / 2 - 0.1, -kPi / 2 + 0.1);
    EXPECT_NEAR(c.LimPoint[1], -10, 1e-12);
    EXPECT_NEAR(c.LimPoint[0], -10 * std::sin(0.1), 1e-12);
    // Across angle 0: adds (10, 0).
    mgrLimInit(&c);
    // Both ends lie at x = 7.07; the 10 comes from the crossing at angle 0.
    mgrLimCircle(&c, 0, 0, 10, -kPi / 4, kPi / 4);
    EXPECT_NEAR(c.LimPoint[2], 10, 1e-12);
    EXPECT_NEAR(c.LimPoint[0], 10 * std::cos(kPi / 4), 1e-12);
    // Equal angles: the full box.
    mgrLimInit(&c);
    // Centre (1, 2) and radius 3 give x from -2 to 4 and y from -1 to 5.
    mgrLimCircle(&c, 1, 2, 3, 1, 1);
    EXPECT_EQ(c.LimPoint[0], -2.0);
    EXPECT_EQ(c.LimPoint[3], 5.0);
}

TEST_F(LimitTest, EllipseExtents) {
    mgrLimEllipse(&c, 0, 0, 10, 4, 2, 2, 0.7); // full: square of the larger radius
    EXPECT_EQ(c.LimPoint[0], -10.0);
    EXPECT_EQ(c.LimPoint[1], -10.0);
    EXPECT_EQ(c.LimPoint[2], 10.0);
    EXPECT_EQ(c.LimPoint[3], 10.0);
    // Half ellipse 0..pi unrotated: x from -10 to 10, y from 0 to 4.
    mgrLimInit(&c);
    c.dvpFact[0] = 100; // enough points to reach the top
    mgrLimEllipse(&c, 0, 0, 10, 4, 0, kPi, 0);
    EXPECT_NEAR(c.LimPoint[0], -10, 1e-9);
    EXPECT_NEAR(c.LimPoint[2], 10, 1e-9);
    EXPECT_NEAR(c.LimPoint[1], 0, 1e-9);
    // The top is found from points along the curve and may fall between two of them, hence the
    // wider tolerance; the x limits are the arc's own ends.
    EXPECT_NEAR(c.LimPoint[3], 4, 1e-3);
}

TEST_F(LimitTest, NilContext) {
    EXPECT_EQ(mgrLimInit(nullptr), 0);
    EXPECT_EQ(mgrLimPoint(nullptr, 0, 0), 0);
    EXPECT_EQ(mgrLimRect(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(mgrLimLine(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(mgrLimCircle(nullptr, 0, 0, 1, 0, 1), 0);
    EXPECT_EQ(mgrLimEllipse(nullptr, 0, 0, 1, 1, 0, 1, 0), 0);
}

} // namespace
} // namespace kel
