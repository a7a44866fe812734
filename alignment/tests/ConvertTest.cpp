/*
 * Builds reference alignments from straights, clothoids and arcs, converts their main points into
 * fixed-element rows or an element list, and compares the rows with the radii, parameters and
 * poses that went in. One case also feeds the converted rows back through the solver, which must
 * return the main points it started from. The others pin row counts, mode numbers, centres and
 * return codes for alignments that start or end on a curve, for ramps and for input that cannot be
 * converted.
 */
#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {
const double kA = 60, kR = 150;
// Each clothoid is A²/R = 3600/150 = 24 long, so the alignment runs 80 + 24 + 90 + 24 + 70 = 288.
// Five elements give six main points, the last being the end point.
void BuildScacs(TestAlignment& a) {
    a.Build({0, 0, 0.2}, 0,
            {Straight(80), Clothoid(kA, 0, kR), Arc(kR, 90), Clothoid(kA, kR, 0), Straight(70)});
}
} // namespace

TEST(Convert, StraightClothoidArcClothoidStraightToFixedElements) {
    TestAlignment a;
    BuildScacs(a);
    Fix f;
    f.Room(int(a.rows.size()) + 1);
    ASSERT_EQ(orvCvToFIX(&a.syu, &f.fix), 0);
    // The clothoids get no rows of their own: they become al1 and al2 of the arc between them, so
    // five elements shrink to three rows.
    ASSERT_EQ(int(f.fix.nn), 3);
    EXPECT_NEAR(f.rows[0].rr, 0, 0);
    // A tolerance of 0 demands the exact input value, so the radius must come through without
    // rounding.
    EXPECT_NEAR(f.rows[1].rr, kR, 0);
    EXPECT_NEAR(f.rows[1].al1, kA, 1e-12);
    EXPECT_NEAR(f.rows[1].al2, kA, 1e-12);
    EXPECT_NEAR(f.rows[2].rr, 0, 0);
    EXPECT_EQ(int(f.rows[1].mode1), 0); // released between two fixed straights
    EXPECT_EQ(int(f.rows[0].mode1), 2);
    EXPECT_EQ(int(f.rows[2].mode1), 2);
    // Solving the converted input reproduces the main points.
    OutSyu o;
    ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, nullptr), 0);
    // Must stop the test on a mismatch, because the loop below indexes six rows.
    ASSERT_EQ(int(o.syu.nn), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(o.R(i).x1, a.rows[i].x1, 1e-6);
        EXPECT_NEAR(o.R(i).y1, a.rows[i].y1, 1e-6);
        EXPECT_NEAR(o.R(i).sta, a.rows[i].sta, 1e-6);
    }
}

TEST(Convert, EggShapedTransitionGivesNegativeParameter) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(20), Arc(300, 50), Clothoid(100, 300, 150), Arc(150, 40), Straight(10)});
    Fix f;
    f.Room(int(a.rows.size()) + 1);
    ASSERT_EQ(orvCvToFIX(&a.syu, &f.fix), 0);
    ASSERT_EQ(int(f.fix.nn), 4);
    // The transition from 300 to 150 is stored once, as a negative al2 on the arc before it; al1
    // of the following arc stays 0 so that it is not counted twice.
    EXPECT_NEAR(f.rows[1].al2, -100, 1e-12);
    EXPECT_NEAR(f.rows[2].al1, 0, 0);
}

TEST(Convert, StartInsideATransition) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Clothoid(80, 400, 200), Arc(200, 30), Straight(10)});
    Fix f;
    f.Room(int(a.rows.size()) + 1);
    ASSERT_EQ(orvCvToFIX(&a.syu, &f.fix), 0);
    EXPECT_EQ(int(f.rows[0].mode1), 3);
    EXPECT_EQ(int(f.rows[0].mode2), 1);
    // The start row takes the radius at which the cut transition begins, 400, not the 200 it
    // reaches.
    EXPECT_NEAR(f.rows[0].rr, 400, 0);
    EXPECT_NEAR(f.rows[0].al2, -80, 0);
}

// Rows fixed by point and direction at a radius (an alignment that begins or
// ends inside a transition) carry no centre: only arc elements have one, the
// point at distance R to the right of the arc's start.
TEST(Convert, OnlyArcElementsCarryCentres) {
    const double R = 200;
    TestAlignment a;
    const Pose start{10, 20, 0.3};
    a.Build(start, 0, {Clothoid(80, 400, R), Arc(R, 30), Clothoid(70, R, 350)});
    const Pose arcStart = a.starts[1];
    // The unit vector to the right of direction s is (-sin s, cos s); for s = 0 the centre would
    // be (x, y + 200).
    const double cx = arcStart.x - R * std::sin(arcStart.s), cy = arcStart.y + R * std::cos(arcStart.s);
    for (int ramp : {0, 1}) {
        SCOPED_TRACE(ramp);
        Fix f;
        f.Room(int(a.rows.size()) + 1);
        ASSERT_EQ(ramp ? orvRmToFIX(0, &a.syu, &f.fix) : orvCvToFIX(&a.syu, &f.fix), 0);
        ASSERT_EQ(int(f.fix.nn), 3); // start row, the arc, end row
        EXPECT_NEAR(f.rows[0].rr, 400, 0);
        EXPECT_NEAR(f.rows[2].rr, 350, 0);
        for (int i : {0, 2}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(double(f.rows[i].xm), 0.0);
            EXPECT_EQ(double(f.rows[i].ym), 0.0);
            EXPECT_EQ(int(f.rows[i].mode3), 0);
        }
        EXPECT_NEAR(f.rows[1].xm, cx, 1e-9);
        EXPECT_NEAR(f.rows[1].ym, cy, 1e-9);
    }
}

TEST(Convert, ElementListAndCodes) {
    Kat k;
    k.Add(0, 0, 0, 30);
    k.Add(0, 0, 0, 40);
    OutSyu o;
    ASSERT_EQ(orvSyu1(2, &k.kat, &o.syu, nullptr), 0);
    Kat back;
    back.rows.resize(8);
    back.kat.data = back.rows.data();
    EXPECT_EQ(orvCvToKAT(&o.syu, &back.kat), 10); // angle point in a length list
    TestAlignment a;
    BuildScacs(a);
    ASSERT_EQ(orvCvToKAT(&a.syu, &back.kat), 0);
    // Six rows for five elements, matching the main points including the end.
    EXPECT_EQ(int(back.kat.nn), 6);
    EXPECT_NEAR(back.rows[1].para, kA, 0);
    EXPECT_NEAR(back.rows[2].ll, 90, 1e-12);
    EXPECT_NEAR(back.kat.ss, 0.2, 0);
    TestAlignment shortA;
    shortA.Build({0, 0, 0}, 0, {});
    Fix f;
    f.Room(4);
    EXPECT_EQ(orvCvToFIX(&shortA.syu, &f.fix), 99);
    EXPECT_EQ(orvRmToFIX(0, nullptr, &f.fix), 99);
    // Reuses the alignment solved from the two-entry list above, so that solve has to succeed
    // first.
    EXPECT_EQ(orvRmToFIX(0, &o.syu, &f.fix), 36); // two straights in a ramp
}

TEST(Convert, RampRowsByPointAndDirection) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(50), Arc(100, 40)});
    Fix f;
    f.Room(4);
    ASSERT_EQ(orvRmToFIX(1, &a.syu, &f.fix), 0);
    ASSERT_EQ(int(f.fix.nn), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(int(f.rows[i].mode1), 3);
    // Moved to the element ends, with the arc's direction there.
    EXPECT_NEAR(f.rows[1].x1, a.rows[2].x1, 1e-9);
    // The arc turns 40/100 = 0.4 from direction 0.
    EXPECT_NEAR(f.rows[1].s1, a.rows[2].s1, 1e-9);
    // The straight's row sits at its end, 50, not at its start.
    EXPECT_NEAR(f.rows[0].x1, 50, 1e-9);
}
