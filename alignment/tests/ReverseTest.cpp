/*
 * Exercises reversal in place of three kinds of row arrays: solved alignments, element lists and
 * fixed-element lists. Geometry changes places, start and end values are exchanged, directions
 * turn by pi and radii change sign, while names and the start station stay with the row position.
 * Because the rows are overwritten, expected values come from copies taken beforehand or from
 * constants of the input.
 */
#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

TEST(Reverse, OneStraight) {
    TestAlignment a;
    a.Build({0, 0, 0.25}, 100, {Straight(50)});
    // The names must stay with their positions, so row 0 is still BP although it then holds the
    // former end point.
    std::strcpy(a.rows[0].sokmei, "BP");
    std::strcpy(a.rows[1].sokmei, "EP");
    const double ex = a.rows[1].x1, ey = a.rows[1].y1;
    orvSyuRev(&a.syu);
    EXPECT_NEAR(a.rows[0].x1, ex, 1e-12);
    EXPECT_NEAR(a.rows[0].y1, ey, 1e-12);
    EXPECT_NEAR(a.rows[0].s1, 0.25 + kPi, 1e-12);
    EXPECT_NEAR(a.rows[1].x1, 0, 1e-12);
    EXPECT_NEAR(a.rows[0].sta, 100, 1e-12);
    EXPECT_NEAR(a.rows[1].sta, 150, 1e-12);
    EXPECT_NEAR(a.rows[0].x2, 0, 1e-9);
    EXPECT_NEAR(a.rows[0].y2, 0, 1e-9);
    EXPECT_STREQ(a.rows[0].sokmei, "BP");
    EXPECT_EQ(int(a.rows[1].curve), 65535);
}

TEST(Reverse, TwiceIsTheIdentity) {
    TestAlignment a;
    a.Build(
        {5, 7, 1.0}, 0,
        {Straight(40), Clothoid(50, 0, 100), Arc(100, 30), Clothoid(50, 100, 0), Straight(20), Straight(10)});
    // An angle point between the two straights: the last straight turns to 1.3.
    TTeskSYU_DATA& l = a.rows[5];
    TTeskSYU_DATA& e = a.rows[6];
    l.s1 = l.s2 = e.s1 = e.s2 = 1.3;
    e.x1 = e.x2 = l.x2 = l.x1 + 10 * std::cos(1.3);
    e.y1 = e.y2 = l.y2 = l.y1 + 10 * std::sin(1.3);
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        a.rows[i].sokmei[0] = char('A' + i);
    std::vector<TTeskSYU_DATA> before = a.rows;
    // The six elements change places as i to 5 - i and the end row stays last, so the arc from row
    // 2 arrives in row 3 with radius -100.
    orvSyuRev(&a.syu);
    EXPECT_EQ(a.rows[0].sokmei[0], 'A');
    EXPECT_NEAR(a.rows[3].sr, -100, 1e-12); // the clothoid now runs out of the arc
    orvSyuRev(&a.syu);
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TTeskSYU_DATA& r = a.rows[i];
        const TTeskSYU_DATA& b = before[i];
        EXPECT_EQ(r.sokmei[0], b.sokmei[0]);
        EXPECT_NEAR(r.sta, b.sta, 1e-9);
        EXPECT_NEAR(r.len, b.len, 1e-12);
        EXPECT_EQ(int(r.curve), int(b.curve));
        EXPECT_NEAR(r.sr, b.sr, 1e-12);
        EXPECT_NEAR(r.er, b.er, 1e-12);
        EXPECT_NEAR(r.para, b.para, 1e-12);
        EXPECT_NEAR(r.x1, b.x1, 1e-9);
        EXPECT_NEAR(r.y1, b.y1, 1e-9);
        // Two half turns may add up to a full one; the shift by pi moves the expected difference
        // away from the wrap at zero.
        EXPECT_NEAR(NormRad(r.s1 - b.s1 + kPi), kPi, 1e-9);
        EXPECT_NEAR(r.xm1, b.xm1, 1e-9);
        EXPECT_NEAR(r.ym2, b.ym2, 1e-9);
    }
}

TEST(Reverse, ElementListMiddleElement) {
    TTeskKAT_DATA rows[4];
    std::memset(rows, 0, sizeof rows);
    for (int i = 0; i < 4; ++i) {
        rows[i].xx = i;
        rows[i].ll = 10 * (i + 1);
    }
    rows[1].sr = 100;
    rows[1].er = 200;
    rows[1].para = 40;
    orvKatRev(4, rows);
    // Points swap over all four rows (i to 3 - i), elements over the first three (i to 2 - i):
    // element 1 stays in place and ll 30 goes from row 2 to row 0.
    EXPECT_NEAR(rows[0].xx, 3, 0);
    EXPECT_NEAR(rows[3].xx, 0, 0);
    EXPECT_NEAR(rows[1].sr, -200, 0); // start and end exchanged, and negated
    EXPECT_NEAR(rows[1].er, -100, 0);
    EXPECT_NEAR(rows[0].ll, 30, 0);
    EXPECT_NEAR(rows[2].ll, 10, 0);
    orvKatRev(4, nullptr);
}

TEST(Reverse, FixedElementsMoveEggTransition) {
    TTeskFIX_DATA rows[3];
    std::memset(rows, 0, sizeof rows);
    rows[0].rr = 300;
    rows[0].al1 = 80;
    rows[0].al2 = -50; // egg-shaped transition to the next arc
    rows[1].rr = 150;
    rows[1].al2 = 60;
    rows[2].mode1 = 3;
    rows[2].s1 = 0.5;
    orvFixRev(3, rows);
    // New order: (former 2), (former 1), (former 0).
    EXPECT_NEAR(rows[0].s1, 0.5 + kPi, 1e-12);
    EXPECT_NEAR(rows[1].rr, -150, 0);
    // An ordinary transition stays with its arc and just changes sides.
    EXPECT_NEAR(rows[1].al1, 60, 0);
    EXPECT_NEAR(rows[1].al2, -50, 0); // the egg transition now follows row 1
    EXPECT_NEAR(rows[2].al1, 0, 0);
    EXPECT_NEAR(rows[2].al2, 80, 0);
}
