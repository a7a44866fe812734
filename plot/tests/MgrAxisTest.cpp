/*
 * Checks the path from world point to device pixel and back, and the context fields it depends on.
 * Most tests build a context without a device, set the device extent, paper size, scale, origin
 * and viewport, and then convert points or read the derived factors. The paper size must come
 * before the scale, because setting it returns the scale to 1:1. Setters return -1 on success and
 * 0 when they refuse their arguments. The Margin array holds more than margins: slots 4 and 5 are
 * the sine and cosine of the text direction, and slot 6 is a tolerance.
 */
#include "PlotFixture.h"

#include <cmath>
#include <numbers>

namespace kel {
namespace {

TEST(MgrAxis, NilContextGivesZero) {
    double x, y;
    std::int32_t ix, iy;
    EXPECT_EQ(mgrSetVVPort(nullptr, 1, 1), 0);
    EXPECT_EQ(mgrSetVPort(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(mgrSetVVSize(nullptr, 1, 1), 0);
    EXPECT_EQ(mgrSetScale(nullptr, 1), 0);
    EXPECT_EQ(mgrSetV0Point(nullptr, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(mgrSetAxis(nullptr, 1), 0);
    EXPECT_EQ(mgrSetVVMargin(nullptr, 1, 2, 3, 4), 0);
    EXPECT_EQ(mgrConvAxis(nullptr, 0, 0, &x, &y), 0);
    EXPECT_EQ(mgrConvAxis1(nullptr, 0, 0, &ix, &iy), 0);
    EXPECT_EQ(mgrConvAxis2(nullptr, 0, 0, &x, &y), 0);
    // Starts non-zero, so that the zeros expected below prove the rectangle was written and not
    // just left alone.
    TMgrRect r{1, 2, 3, 4};
    mgrSetVVRect(&r, nullptr);
    EXPECT_EQ(r, (TMgrRect{0, 0, 0, 0}));
}

TEST(MgrAxis, ScaleAndSizeFactors) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 2000, 1000);
    ASSERT_EQ(mgrSetVVSize(&c, 20, 10), -1); // 100 pixels per millimetre
    EXPECT_EQ(c.dvvFact[0], 100.0);
    EXPECT_EQ(c.dvvFact[1], -100.0); // Y grows downwards
    EXPECT_EQ(c.lScale, 1);          // reset to 1:1
    ASSERT_EQ(mgrSetScale(&c, 1000), -1);
    EXPECT_EQ(c.dscFact[0], 1.0);
    // The pixels per world unit are the two factors multiplied: 2000 / 20 = 100 pixels per
    // millimetre, times 1 millimetre of paper per metre at 1:1000.
    EXPECT_EQ(c.dvpFact[0], 100.0);
    EXPECT_EQ(c.dvpFact[1], -100.0);
    EXPECT_DOUBLE_EQ(c.Margin[6], 0.005);
    // Rejected arguments change nothing.
    EXPECT_EQ(mgrSetScale(&c, 0), 0);
    EXPECT_EQ(c.lScale, 1000);
    EXPECT_EQ(mgrSetVVSize(&c, 0, 10), 0);
    EXPECT_EQ(mgrSetVVSize(&c, 10, -1), 0);
    EXPECT_EQ(mgrSetVVSize(&c, NAN, 10), 0);
    EXPECT_EQ(c.dvvSize[0], 20.0);
    // A device whose Y grows upwards gets a positive Y factor.
    mgrSetVVPort(&c, 2000, -1000);
    // The factors come from dividing the device extent by the paper size, so the size is set again
    // after the extent changes sign.
    mgrSetVVSize(&c, 20, 10);
    EXPECT_EQ(c.dvvFact[1], 100.0);
    EXPECT_EQ(c.lScale, 1);
    // Tolerances below 1e-6 (here negative, for a negative scale) are raised to 1e-6.
    EXPECT_EQ(mgrSetScale(&c, -1000), -1);
    EXPECT_EQ(c.lScale, -1000);
    EXPECT_EQ(c.Margin[6], 1e-6);
}

TEST(MgrAxis, ViewportYOffset) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 100, 100);
    mgrSetVPort(&c, 10, 20, 50, 40);
    // 59 is 20 + 40 - 1. A point 20 pixels up the page then gets device y -20 + 59 = 39, the last
    // row of a viewport 40 pixels high. With Y growing upwards no such flip is needed and the
    // offset is 0.
    EXPECT_EQ(c.nYOffset, 59);
    mgrSetVVPort(&c, 100, -100);
    mgrSetVPort(&c, 10, 20, 50, 40);
    EXPECT_EQ(c.nYOffset, 0);
}

TEST(MgrAxis, MarginsAreStoredCrosswise) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    // The arguments are left, top, right, bottom, but the slots hold left, right, top, bottom.
    // Four different values make a swapped pair show.
    mgrSetVVMargin(&c, 1, 2, 3, 4);
    EXPECT_EQ(c.Margin[0], 1.0);
    EXPECT_EQ(c.Margin[1], 3.0);
    EXPECT_EQ(c.Margin[2], 2.0);
    EXPECT_EQ(c.Margin[3], 4.0);
}

TEST(MgrAxis, SurveyingAxesAtAngleZero) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 1000, 1000);
    mgrSetVVSize(&c, 1000, 1000);
    mgrSetScale(&c, 1000); // one pixel per metre
    mgrSetV0Point(&c, 500, 500, 0, 0, 0);
    mgrSetVPort(&c, 0, 0, 1000, 1000);
    mgrSetAxis(&c, 1);
    double x0, y0, x, y;
    // The later points are compared with this one, so the origin and viewport offsets cancel out
    // and only the axis directions are tested.
    mgrConvAxis(&c, 0, 0, &x0, &y0);
    mgrConvAxis(&c, 10, 0, &x, &y); // north: up the page
    EXPECT_DOUBLE_EQ(x, x0);
    EXPECT_DOUBLE_EQ(y, y0 - 10);
    mgrConvAxis(&c, 0, 10, &x, &y); // east: to the right
    EXPECT_DOUBLE_EQ(x, x0 + 10);
    EXPECT_DOUBLE_EQ(y, y0);
}

// Forward then inverse is the identity for both axis kinds, both device
// orientations and any angle.
TEST(MgrAxis, InverseUndoesForward) {
    const double angles[] = {0, 0.3, std::numbers::pi / 2, 2.5, -1.1, 7.0};
    for (int axis : {0, 1}) {
        for (int height : {800, -800}) {
            for (double a : angles) {
                TMgrCtrl c{};
                mgrInit(&c, nullptr);
                mgrSetVVPort(&c, 1000, height);
                mgrSetVVSize(&c, 250, 200);
                mgrSetAxis(&c, axis);
                mgrSetScale(&c, 500);
                mgrSetV0Point(&c, 120, 90, 12345.5, -6789.25, a);
                mgrSetVPort(&c, 30, 40, 900, 700);
                for (double wx : {12345.5, 12000.0, 13000.25}) {
                    for (double wy : {-6789.25, -7000.5, -6500.0}) {
                        double dx, dy, bx, by;
                        ASSERT_EQ(mgrConvAxis(&c, wx, wy, &dx, &dy), -1);
                        // Takes the unrounded device values; the whole pixels of mgrConvAxis1
                        // would lose up to half a pixel, far more than the 1e-7 allowed here.
                        ASSERT_EQ(mgrConvAxis2(&c, dx, dy, &bx, &by), -1);
                        EXPECT_NEAR(bx, wx, 1e-7) << axis << " " << height << " " << a;
                        EXPECT_NEAR(by, wy, 1e-7) << axis << " " << height << " " << a;
                    }
                }
            }
        }
    }
}

TEST(MgrAxis, RotationTurnsTheWorldCounterClockwise) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 1000, -1000); // Y up, so device = paper directions
    mgrSetVVSize(&c, 1000, 1000);
    mgrSetScale(&c, 1000);
    mgrSetV0Point(&c, 0, 0, 0, 0, std::numbers::pi / 2);
    mgrSetVPort(&c, 0, 0, 1000, 1000);
    double x, y;
    // With sine 1 and cosine 0, (10, 0) becomes (10 * 0 - 0 * 1, 10 * 1 + 0 * 0) = (0, 10). The
    // tolerance is there because the cosine of the double nearest pi / 2 is not exactly 0.
    mgrConvAxis_zmath(&c, 10, 0, &x, &y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 10, 1e-12);
}

// With one pixel per world unit and no offsets, device values equal world values.
TEST(MgrAxis, IntegerPointRoundsHalvesUpAfterTwoDecimals) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 1000, -1000);
    mgrSetVVSize(&c, 1000, 1000);
    mgrSetScale(&c, 1000);
    mgrSetV0Point(&c, 0, 0, 0, 0, 0);
    mgrSetVPort(&c, 0, 0, 1000, 1000);
    struct {
        double in;
        // 2.4999999 first rounds to 2.50 and so gives 3, while 2.494 becomes 2.49 and gives 2. For
        // -2.5 the floor of -2.5 + 0.5 is -2, but -2.51 gives floor(-2.01) = -3.
        std::int32_t out;
    } cases[] = {{2.5, 3}, {-2.5, -2}, {2.4999999, 3}, {2.494, 2}, {-2.51, -3}, {0.0, 0}, {7.0, 7}};
    for (const auto& k : cases) {
        std::int32_t x = 99, y = 99;
        ASSERT_EQ(mgrConvAxis1(&c, k.in, k.in, &x, &y), -1);
        EXPECT_EQ(x, k.out) << k.in;
        EXPECT_EQ(y, k.out) << k.in;
    }
}

TEST(MgrAxis, FarAndNonFiniteValuesAreClamped) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 1000, -1000);
    mgrSetVVSize(&c, 1000, 1000);
    mgrSetScale(&c, 1000);
    mgrSetVPort(&c, 0, 0, 1000, 1000);
    std::int32_t x, y;
    mgrConvAxis1(&c, 1e300, -1e300, &x, &y);
    EXPECT_EQ(x, 1000000000);
    EXPECT_EQ(y, -1000000000);
    // The rotation mixes both coordinates, so the NaN in y reaches x too, even at angle 0, where
    // it is multiplied by a zero sine. NaN is taken as +1e9, hence the same value twice.
    mgrConvAxis1(&c, INFINITY, NAN, &x, &y);
    EXPECT_EQ(x, 1000000000);
    EXPECT_EQ(y, 1000000000);
    // The origin point too.
    EXPECT_EQ(mgrSetV0Point(&c, 1e308, NAN, 0, 0, 0), -1);
    EXPECT_EQ(c.lvvZero[0], 1000000000);
}

TEST(MgrAxis, VisibleRectangle) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetVVPort(&c, 1000, 800);
    mgrSetVVSize(&c, 250, 200); // 4 px/mm
    mgrSetVPort(&c, 100, 100, 800, 600);
    mgrSetVVMargin(&c, 10, 10, 10, 10); // 40 px each, the gaps are 100
    TMgrRect r;
    mgrSetVVRect(&r, &c);
    EXPECT_EQ(r, (TMgrRect{0, 0, 800, 600})); // margins off: whole viewport
    // This bit turns the margins on. The low byte stays 0, so the context is not in extent mode.
    c.nModeFlag = 0x100;
    mgrSetVVRect(&r, &c);
    EXPECT_EQ(r, (TMgrRect{0, 0, 800, 600})); // margins within the gaps
    // Only the part of a margin beyond the 100-pixel gap around the viewport trims it: the right
    // edge is 800 - (200 - 100) = 700 and the bottom 600 - (240 - 100) = 460.
    mgrSetVVMargin(&c, 30, 40, 50, 60);       // left 120, top 160, right 200, bottom 240 px
    mgrSetVVRect(&r, &c);
    // left 120-100, top 160-(800-100-600), r = 200-(1000-100-800), b = 240-100
    EXPECT_EQ(r, (TMgrRect{20, 60, 700, 460}));
}

TEST(MgrAxis, TextDirectionFollowsAngleAndAxes) {
    TMgrCtrl c{};
    mgrInit(&c, nullptr);
    mgrSetV0Point(&c, 0, 0, 0, 0, 0.5);
    EXPECT_NEAR(c.Margin[4], std::sin(2 * std::numbers::pi - 0.5), 1e-15);
    EXPECT_NEAR(c.Margin[5], std::cos(2 * std::numbers::pi - 0.5), 1e-15);
    // Changing the axes alone must refresh the stored sine and cosine; the origin is not set
    // again. The angle 0.5 now counts as pi / 2 - 0.5.
    mgrSetAxis(&c, 1);
    const double a = std::numbers::pi / 2 - 0.5;
    EXPECT_NEAR(c.Margin[4], std::sin(2 * std::numbers::pi - a), 1e-15);
    EXPECT_NEAR(c.Margin[5], std::cos(2 * std::numbers::pi - a), 1e-15);
}

} // namespace
} // namespace kel
