/*
 * Checks alignment geometry on shapes small enough to work out by hand. The tests build an
 * alignment from one element or from points, then evaluate it by station or search it for
 * crossings, feet of perpendiculars and arc hits; two more cover height lines and tolerance
 * helpers. The alignment's rows need freeing, so tests hold it in an OwnedSyu.
 */
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {

TTeskXYD At(TTeskSYU& s, double sta) {
    TTeskXYD x{};
    EXPECT_EQ(orvSyuXYD1(&s, nullptr, sta, &x), 0);
    return x;
}

// The destructor frees the rows even when a failed ASSERT leaves the test early.
struct OwnedSyu {
    TTeskSYU s{};
    ~OwnedSyu() { FreeSyuRows(s); }
};

} // namespace

TEST(NoseGeometry, OneElementAlignmentEvaluatesToItsEnds) {
    struct Case {
        double x1, y1, x2, y2, r;
        int curve;
    } cases[] = {
        {0, 0, 30, 40, 0, 1},     // R 0: straight
        {0, 0, 30, 40, 20, 1},    // 2|R| below the chord 50: straight
        {0, 0, 30, 40, 100, 2},   // arc to the right
        {10, 5, 60, -20, -80, 2}, // arc to the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        TTeskSYU_DATA e = MakeSyuElement(c.x1, c.y1, c.x2, c.y2, c.r);
        EXPECT_EQ(e.curve, c.curve);
        OwnedSyu o;
        MakeSyuFromElement(e, o.s);
        ASSERT_EQ(o.s.nn, 2);
        EXPECT_EQ(o.s.data[1].curve, 65535);
        // An arc is longer than its chord: with R 100 over the chord 50 it is 200 * asin(0.25),
        // about 50.54.
        const double chord = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
        if (c.curve == 1)
            EXPECT_NEAR(o.s.esta, chord, 1e-9);
        else
            EXPECT_GT(o.s.esta, chord);
        TTeskXYD a = At(o.s, 0), b = At(o.s, o.s.esta);
        EXPECT_NEAR(a.xc, c.x1, 1e-6);
        EXPECT_NEAR(a.yc, c.y1, 1e-6);
        EXPECT_NEAR(b.xc, c.x2, 1e-6);
        EXPECT_NEAR(b.yc, c.y2, 1e-6);
        if (c.curve == 2) {
            // The middle lies |R| from the centre.
            TTeskXYD m = At(o.s, o.s.esta / 2);
            EXPECT_NEAR(std::hypot(m.xc - e.xm1, m.yc - e.ym1), std::fabs(c.r), 1e-6);
        }
    }
}

TEST(NoseGeometry, PointsAlignmentNeedsTwoPoints) {
    OwnedSyu o;
    EXPECT_FALSE(MakeSyuFromPoints({1.0}, {2.0}, o.s));
    EXPECT_EQ(o.s.data, nullptr);
    // Legs of 10 and 10 give the length 20, so station 15 lies 5 into the second leg, at (10, 5).
    ASSERT_TRUE(MakeSyuFromPoints({0, 10, 10}, {0, 0, 10}, o.s));
    EXPECT_EQ(o.s.nn, 3);
    EXPECT_NEAR(o.s.esta, 20, 1e-12);
    TTeskXYD m = At(o.s, 15);
    EXPECT_NEAR(m.xc, 10, 1e-6);
    EXPECT_NEAR(m.yc, 5, 1e-6);
}

TEST(NoseGeometry, LineCrossPerpAndArcOnAStraight) {
    OwnedSyu o; // along X from (0,0) to (100,0)
    MakeSyuFromElement(MakeSyuElement(0, 0, 100, 0, 0), o.s);
    TTeskXYD x{};
    // A line heading along -Y (east to west) through (30, 20): crosses at sta 30, 20 ahead.
    ASSERT_TRUE(SyuLineCrossXYD(&o.s, nullptr, SortRange(5, 5), 30, 20, -M_PI / 2, 0, x));
    // The range 5 to 5 does not contain station 30, yet the crossing is found: equal ends set no
    // limit. Here dx is the distance along the crossing line from (30, 20).
    EXPECT_NEAR(x.sta, 30, 1e-6);
    EXPECT_NEAR(x.dx, 20, 1e-6);
    // Shifted 5 to the right of that direction (heading west, right is
    // north, +X): sta 35.
    ASSERT_TRUE(SyuLineCrossXYD(&o.s, nullptr, SortRange(0, 100), 30, 20, -M_PI / 2, 5, x));
    EXPECT_NEAR(x.sta, 35, 1e-6);
    // A range that misses the crossing fails.
    EXPECT_FALSE(SyuLineCrossXYD(&o.s, nullptr, SortRange(40, 60), 30, 20, -M_PI / 2, 0, x));

    ASSERT_TRUE(SyuPerpXYD(&o.s, nullptr, SortRange(0, 100), 42, 7, x));
    EXPECT_NEAR(x.sta, 42, 1e-6);
    EXPECT_NEAR(x.dx, 7, 1e-6); // east is right of a line heading north
    ASSERT_TRUE(SyuPerpXYD(&o.s, nullptr, SortRange(0, 100), 42, -3, x));
    EXPECT_NEAR(x.dx, -3, 1e-6);
    EXPECT_FALSE(SyuPerpXYD(&o.s, nullptr, SortRange(50, 100), 42, 7, x));

    ASSERT_TRUE(SyuArcXYD(&o.s, nullptr, SortRange(0, 50), 20, 3, 5, x));
    // The circle meets the line at X 16 and 24, both within the range, so the test accepts either
    // and checks just the radius.
    EXPECT_NEAR(std::hypot(x.xc - 20, x.yc - 3), 5, 1e-6);
}

TEST(NoseGeometry, TaperAndShiftLine) {
    TTeskHEI_BLOCK b{};
    SetTaperHeiLine(b, 50, 4, 30, 3, 10, 3); // given backwards: swapped
    // Three points make two rows: 10 to 30 stays at 3, and 30 to 50 rises from 3 to 4.
    ASSERT_EQ(b.NN, 2);
    EXPECT_EQ(double(b.Ssta), 10);
    EXPECT_EQ(double(b.Esta), 50);
    EXPECT_EQ(int(b.DATA[0].mode), 0); // 3 -> 3
    EXPECT_EQ(int(b.DATA[1].mode), 1); // 3 -> 4
    EXPECT_EQ(double(b.DATA[1].d2), 4);
    EXPECT_STREQ(b.DATA[0].comment, "?");
    ShiftHeiLine(b, 1.5);
    EXPECT_EQ(double(b.DATA[0].d1), 4.5);
    EXPECT_EQ(double(b.DATA[1].d2), 5.5);
    HeiBlockFree(b);
}

TEST(NoseGeometry, ToleranceHelpers) {
    EXPECT_TRUE(SameSta6(1, 1 + 1e-6));
    EXPECT_FALSE(SameSta6(1, 1 + 2e-6));
    EXPECT_TRUE(Between6(5, 1, 5.0000005));
    EXPECT_FALSE(BetweenExact(5.0000005, 1, 5));
    EXPECT_TRUE(OnSegment6(0, 0, 10, 0, 4, 0));
    // The two segment ends come first, then the point: 0.01 to the side fails, and so does 11,
    // past the end at 10.
    EXPECT_FALSE(OnSegment6(0, 0, 10, 0, 4, 0.01));
    EXPECT_FALSE(OnSegment6(0, 0, 10, 0, 11, 0));
    TNoseRange r = SortRange(9, 2);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[1], 9);
}
