// Fixed-element solvers: a known alignment is built element by element, the
// solver gets only the fixing conditions, and must find the same alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/mathul/Mathul.h"

using kel::TELEINd;
using kel::TSENKEId;

namespace {

// Checks the fixed-element solvers by a round trip. A test writes down a truth chain of pieces,
// Walk turns it into poses, and Row packs radii, transition parameters and some of those poses
// into solver input. The solver must then recover the lengths that were held back from it. Where a
// full chain comes back, ExpectChain first tests that its elements join up, and the test then
// compares lengths and points with the truth. Walk and ExpectChain both evaluate elements with
// nubSenkeiXYD1d in mode 1, so truth and result share one geometry.
constexpr double kPi = 3.14159265358979323846;

// A point and the direction of travel there, in radians. In mode 1 direction 0 runs along +Y and
// angles grow clockwise.
struct Pose {
    double x, y, s;
};

// One element of a truth chain: kind, rs, para, re, length.
struct Piece {
    // In the truth chains 1 is a straight, 2 an arc and 3 a clothoid with its A in para. A radius
    // of 0 stands for zero curvature, a positive radius turns right and a negative one left.
    int kind;
    double rs, para, re, len;
};

// Length that fits a clothoid of parameter A between two radii, A * A times the change of
// curvature: A = 100 from 0 to 200 gives 10000 / 200 = 50. Truth pieces need it because Walk takes
// the length as given; a length that disagreed with A would describe another curve than the one
// the solver is asked for.
double CloLen(double A, double r1, double r2) {
    return nubCloAtoLd(A, r1, r2);
}

// Evaluates a chain from p0; returns the pose after every element.
std::vector<Pose> Walk(Pose p0, const std::vector<Piece>& ps) {
    // The start pose goes in first, so w[i] is the start of piece i and w[i + 1] its end. A chain
    // of five pieces gives w[0] to w[5].
    std::vector<Pose> out{p0};
    Pose p = p0;
    for (const Piece& q : ps) {
        TSENKEId e{};
        e.mode = q.kind;
        e.x1 = p.x;
        e.y1 = p.y;
        e.s1 = p.s;
        e.rs = q.rs;
        e.para = q.para;
        e.re = q.re;
        e.len = q.len;
        // The end pose overwrites p, which becomes the start of the next piece. The element
        // already holds its own copy of the start.
        nubSenkeiXYD1d(1, &e, nullptr, q.len, &p.x, &p.y, &p.s);
        out.push_back(p);
    }
    return out;
}

// Builds one solver row: rr is the radius of the body, para1 and para2 are the transitions before
// and after it, and tl is the straight that follows before the next row. Rows with mode1 0 are
// free; the pose they are handed does not lie on their arc and is no condition. The direction of
// p2 is not passed on, so a direction can be given through p1 alone.
TELEINd Row(double rr, double para1, double para2, double tl, int mode1, Pose p1, Pose p2, double ll = 0) {
    TELEINd r{};
    r.rr = rr;
    r.para1 = para1;
    r.para2 = para2;
    r.tl = tl;
    r.mode1 = mode1;
    r.x1 = p1.x;
    r.y1 = p1.y;
    r.s1 = p1.s;
    r.x2 = p2.x;
    r.y2 = p2.y;
    r.ll = ll;
    // The length condition is switched on by a nonzero ll, so a known length of exactly 0 cannot
    // be expressed through this helper.
    r.modeL = ll != 0;
    return r;
}

// The output must be a continuous, tangent chain closed by an end element.
void ExpectChain(const TSENKEId* e, int n) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
    // checks. ASSERT macros also require the helper to return void.
    ASSERT_GE(n, 2);
    for (int i = 0; i + 1 < n; ++i) {
        double x, y, s;
        // Re-evaluates the element over its full length, so its stored end point and the start of
        // its successor are both tested against computed geometry.
        ASSERT_EQ(nubSenkeiXYD1d(1, &e[i], nullptr, e[i].len, &x, &y, &s), 0);
        EXPECT_NEAR(x, e[i].x2, 1e-7);
        EXPECT_NEAR(y, e[i].y2, 1e-7);
        EXPECT_NEAR(x, e[i + 1].x1, 1e-6) << "gap after element " << i;
        EXPECT_NEAR(y, e[i + 1].y1, 1e-6) << "gap after element " << i;
        // The remainder brings the difference into -pi to pi, so directions a full turn apart,
        // such as 0.1 and 0.1 + 2 pi, count as equal.
        EXPECT_NEAR(std::remainder(s - e[i + 1].s1, 2 * kPi), 0, 1e-8) << "kink after " << i;
    }
    // EXPECT_EQ takes its arguments by reference, which cannot bind to a packed member.
    // EXPECT_NEAR takes doubles by value, so the checks above need no copies.
    const int32_t lastKind = e[n - 1].mode; // copies: the record is packed
    const double lastLen = e[n - 1].len;
    // The end element is a straight of length 0. Its start, compared in the last pass of the loop,
    // is the end point of the alignment.
    EXPECT_EQ(lastKind, 1);
    EXPECT_EQ(lastLen, 0.0);
}

TEST(Ele21, StraightThenPointPassingArc) {
    const Pose o{100, 200, 0.3};
    const double A = 100, R = 200;
    const std::vector<Piece> truth = {{1, 0, 0, 0, 30}, {3, 0, A, R, CloLen(A, 0, R)}, {2, R, 0, R, 40}};
    const std::vector<Pose> w = Walk(o, truth);
    // The straight is fixed by point and direction, the arc by its radius and the point w[3]. The
    // lengths 30 and 40 are not passed on and must come out of the solution.
    TELEINd rows[2] = {Row(0, 0, 0, 0, 3, o, o), Row(R, A, 0, 0, 5, w[3], w[3])};
    // The buffers in these tests hold five records per row plus one for the end element: 11 for
    // two rows, 16 for three, 21 for four.
    TSENKEId e[11];
    int32_t n = 0;
    ASSERT_EQ(nubEle21d(3, 2, rows, e, &n), 0);
    ExpectChain(e, n);
    ASSERT_EQ(n, 4); // body, transition, body, end
    EXPECT_NEAR(e[0].len, 30, 1e-7);
    EXPECT_NEAR(e[2].len, 40, 1e-7);
    EXPECT_NEAR(e[2].x2, w[3].x, 1e-7);
    EXPECT_NEAR(e[2].y2, w[3].y, 1e-7);
    // In mode 1 the right-hand normal of direction s is (cos s, -sin s), so the centre of a
    // right-turning arc lies R along it from the arc's start w[2].
    EXPECT_NEAR(e[2].xm, w[2].x + R * std::cos(w[2].s), 1e-7);
}

TEST(Ele12, PointPassingArcThenFixedStraight) {
    const Pose o{0, 0, 1.0};
    const double A = 90, R = -150;
    const std::vector<Piece> truth = {{2, R, 0, R, 35}, {3, R, A, 0, CloLen(A, R, 0)}, {1, 0, 0, 0, 25}};
    const std::vector<Pose> w = Walk(o, truth);
    // The transition leaves the arc here, so A = 90 goes into para2 instead of para1. The straight
    // is fixed at its far end w[3], 25 past the end of a transition of 8100 / 150 = 54.
    TELEINd rows[2] = {Row(R, 0, A, 0, 5, o, o), Row(0, 0, 0, 0, 3, w[3], w[3])};
    TSENKEId e[11];
    int32_t n = 0;
    ASSERT_EQ(nubEle12d(3, 2, rows, e, &n), 0);
    ExpectChain(e, n);
    ASSERT_EQ(n, 4);
    EXPECT_NEAR(e[0].x1, o.x, 1e-7);
    EXPECT_NEAR(e[0].y1, o.y, 1e-7);
    EXPECT_NEAR(e[0].len, 35, 1e-7);
    EXPECT_NEAR(e[0].rs, R, 1e-12);
    EXPECT_NEAR(e[1].rs, R, 1e-9); // the exit transition runs from R to 0
    EXPECT_NEAR(e[1].re, 0, 1e-9);
}

TEST(EleCP21, OnlyTheEntryTransition) {
    const Pose o{0, 0, 0};
    const double A = 80, R = 120;
    const std::vector<Piece> truth = {{1, 0, 0, 0, 10}, {3, 0, A, R, CloLen(A, 0, R)}, {2, R, 0, R, 15}};
    const std::vector<Pose> w = Walk(o, truth);
    TELEINd rows[2] = {Row(0, 0, 0, 20.0, 3, o, o), Row(R, A, 0, 0, 5, w[3], w[3])};
    TSENKEId e[11];
    int32_t n = 0;
    ASSERT_EQ(nubEleCP21d(3, 2, rows, e, &n), 0); // tl 20 is not used
    ExpectChain(e, n);
    EXPECT_NEAR(e[0].len, 10, 1e-7);
    // The count is not asserted here, so the end element is addressed from the back; it must start
    // at the point the arc was told to pass.
    EXPECT_NEAR(e[n - 1].x1, w[3].x, 1e-7);
    EXPECT_NEAR(e[n - 1].y1, w[3].y, 1e-7);
}

TEST(Ele2f2, SimpleCurveBetweenTwoStraights) {
    const Pose o{0, 0, 0.2};
    const double A1 = 120, A2 = 150, R = 300;
    const std::vector<Piece> truth = {{1, 0, 0, 0, 50},
                                      {3, 0, A1, R, CloLen(A1, 0, R)},
                                      {2, R, 0, R, 80},
                                      {3, R, A2, 0, CloLen(A2, R, 0)},
                                      {1, 0, 0, 0, 60}};
    const std::vector<Pose> w = Walk(o, truth);
    // The middle row gives radius and transitions but no position. The outer straights pin the
    // curve down, and the lengths 50, 80 and 60 are the unknowns.
    TELEINd rows[3] = {Row(0, 0, 0, 0, 3, o, o), Row(R, A1, A2, 0, 0, o, o), Row(0, 0, 0, 0, 3, w[4], w[5])};
    TSENKEId e[16];
    int32_t n = 0;
    ASSERT_EQ(nubEle2f2d(3, 3, rows, e, &n), 0);
    ExpectChain(e, n);
    ASSERT_EQ(n, 6);
    EXPECT_NEAR(e[0].len, 50, 1e-7);
    EXPECT_NEAR(e[2].len, 80, 1e-7);
    EXPECT_NEAR(e[4].len, 60, 1e-7);
    EXPECT_NEAR(e[4].x2, w[5].x, 1e-7);
}

// The same corner with transitions that turn further than the tangents do
// (two clothoids of A = R = 200 turn 0.5 each, the corner only 0.56): the arc
// would have to go the far way round, a full loop, and is refused; a corner
// that leaves the arc room is solved.
TEST(Ele2f2, TransitionsTurningPastTheCornerHaveNoSolution) {
    const Pose o{0, 0, 0};
    for (const double corner : {0.56, 1.2}) {
        SCOPED_TRACE(corner);
        // The point lies on both tangents. With the shift 8.26 and abscissa 99.17 of this
        // clothoid, the tangent length is about 208.26 * tan(0.28) + 99.17 = 159 for the corner
        // 0.56 and 242 for 1.2. Both fit into the 300 available, so the turning angle alone
        // decides the outcome.
        const Pose out{0, 300, corner}; // the corner, 300 ahead of the start
        TELEINd rows[3] = {Row(0, 0, 0, 0, 3, o, o), Row(200, 200, 200, 0, 0, o, o),
                           Row(0, 0, 0, 0, 3, out, out)};
        TSENKEId e[16];
        int32_t n = 0;
        const int32_t rc = nubEle2f2d(3, 3, rows, e, &n);
        if (corner < 1.0) {
            EXPECT_EQ(rc, kel::kNubNoSolution);
            EXPECT_EQ(n, 0);
        } else {
            ASSERT_EQ(rc, 0);
            ExpectChain(e, n);
            ASSERT_EQ(n, 6);
            // The transitions use up 1.0 of the corner and the arc turns the rest: 200 * (1.2 -
            // 1.0) = 40.
            EXPECT_NEAR(e[2].len, 200 * (corner - 1.0), 1e-6);
        }
    }
}

TEST(Ele2f2, ArcsWithStraightAndEggTransition) {
    const Pose o{10, -20, 2.0};
    const double Ra = -400, Rb = 250, Rc = 120;
    const std::vector<Piece> truth = {{2, Ra, 0, Ra, 70}, {3, Ra, 100, 0, CloLen(100, Ra, 0)},
                                      {1, 0, 0, 0, 20},   {3, 0, 90, Rb, CloLen(90, 0, Rb)},
                                      {2, Rb, 0, Rb, 60}, {3, Rb, 60, Rc, CloLen(60, Rb, Rc)},
                                      {2, Rc, 0, Rc, 50}};
    const std::vector<Pose> w = Walk(o, truth);
    // The minus sign on para2 marks an egg transition: A = 60 leads from radius 250 directly to
    // 120, with no straight between, over 3600 * (1 / 120 - 1 / 250) = 15.6. The next row
    // therefore has para1 0. The 20 in the first row is the straight between the transitions of
    // the reverse curve.
    TELEINd rows[3] = {Row(Ra, 0, 100, 20, 3, o, o), Row(Rb, 90, -60, 0, 0, o, o),
                       Row(Rc, 0, 0, 0, 2, w[6], w[7])};
    TSENKEId e[16];
    int32_t n = 0;
    ASSERT_EQ(nubEle2f2d(3, 3, rows, e, &n), 0);
    ExpectChain(e, n);
    ASSERT_EQ(n, 8);
    EXPECT_NEAR(e[0].len, 70, 1e-6);
    EXPECT_NEAR(e[4].len, 60, 1e-6);
    EXPECT_NEAR(e[6].len, 50, 1e-6);
}

TEST(Ele2LF2, KnownLengthRowThenFreeRow) {
    const Pose o{0, 0, 0};
    const std::vector<Piece> truth = {{1, 0, 0, 0, 40},
                                      {3, 0, 150, 500, CloLen(150, 0, 500)},
                                      {2, 500, 0, 500, 100},
                                      {3, 500, 150, 0, CloLen(150, 500, 0)},
                                      {3, 0, 120, -300, CloLen(120, 0, -300)},
                                      {2, -300, 0, -300, 70},
                                      {3, -300, 100, 0, CloLen(100, -300, 0)},
                                      {1, 0, 0, 0, 30}};
    const std::vector<Pose> w = Walk(o, truth);
    // With tl 0 the exit transition of the 500 arc and the entry transition of the -300 arc meet
    // back to back at zero curvature. The 100 is a given length; 40, 70 and 30 have to be found.
    TELEINd rows[4] = {Row(0, 0, 0, 0, 3, o, o), Row(500, 150, 150, 0, 0, o, o, 100),
                       Row(-300, 120, 100, 0, 0, o, o), Row(0, 0, 0, 0, 3, w[7], w[8])};
    TSENKEId e[21];
    int32_t n = 0;
    ASSERT_EQ(nubEle2LF2d(3, 4, rows, e, &n), 0);
    ExpectChain(e, n);
    ASSERT_EQ(n, 9);
    EXPECT_NEAR(e[0].len, 40, 1e-6);
    // A given length must come back almost exactly, hence the tighter tolerance than for the
    // solved ones.
    EXPECT_NEAR(e[2].len, 100, 1e-9);
    EXPECT_NEAR(e[5].len, 70, 1e-6);
    EXPECT_NEAR(e[7].len, 30, 1e-6);
}

TEST(Ele2L1, KnownLengthRowThenPoint) {
    const Pose o{5, 5, 0.5};
    const std::vector<Piece> truth = {{1, 0, 0, 0, 25},      {3, 0, 100, 250, CloLen(100, 0, 250)},
                                      {2, 250, 0, 250, 60},  {3, 250, 100, 0, CloLen(100, 250, 0)},
                                      {1, 0, 0, 0, 15},      {3, 0, 80, -200, CloLen(80, 0, -200)},
                                      {2, -200, 0, -200, 45}};
    const std::vector<Pose> w = Walk(o, truth);
    // The last row has just a point to pass, so the known body length 60 and the straight of 15
    // are what settle the remaining unknowns, 25 and 45.
    TELEINd rows[3] = {Row(0, 0, 0, 0, 3, o, o), Row(250, 100, 100, 15, 0, o, o, 60),
                       Row(-200, 80, 0, 0, 1, w[7], w[7])};
    TSENKEId e[16];
    int32_t n = 0;
    ASSERT_EQ(nubEle2L1d(3, 3, rows, e, &n), 0);
    ExpectChain(e, n);
    EXPECT_NEAR(e[0].len, 25, 1e-6);
    // The last body sits just before the end element, at n - 2.
    EXPECT_NEAR(e[n - 2].len, 45, 1e-6);
    EXPECT_NEAR(e[n - 2].x2, w[7].x, 1e-7);
}

TEST(Ele2F1L, FreeRowThenPointWithLength) {
    const Pose o{0, 0, 0};
    const std::vector<Piece> truth = {{1, 0, 0, 0, 35},
                                      {3, 0, 110, 280, CloLen(110, 0, 280)},
                                      {2, 280, 0, 280, 55},
                                      {3, 280, 110, 0, CloLen(110, 280, 0)},
                                      {1, 0, 0, 0, 40}};
    const std::vector<Pose> w = Walk(o, truth);
    // The final straight has a known length of 40 and must end at w[5]; its direction follows from
    // the solution.
    TELEINd rows[3] = {Row(0, 0, 0, 0, 3, o, o), Row(280, 110, 110, 0, 0, o, o),
                       Row(0, 0, 0, 0, 1, w[5], w[5], 40)};
    TSENKEId e[16];
    int32_t n = 0;
    ASSERT_EQ(nubEle2F1Ld(3, 3, rows, e, &n), 0);
    ExpectChain(e, n);
    ASSERT_EQ(n, 6);
    EXPECT_NEAR(e[0].len, 35, 1e-6);
    EXPECT_NEAR(e[2].len, 55, 1e-6);
    EXPECT_NEAR(e[4].x2, w[5].x, 1e-7);
    EXPECT_NEAR(e[4].y2, w[5].y, 1e-7);
}

// Backward forms: the same alignments described from the other end.
TEST(Backward, MirrorFormsFindTheSameAlignment) {
    // The 1L2 and 1LF2 chains are those of Ele2L1 and Ele2F1L travelled the other way, which
    // reverses the order and flips the sign of the radii. The 2FL2 chain reverses the order of
    // Ele2LF2 but keeps the signs, so it is a mirror image as well.
    const Pose o{0, 0, 0};
    {
        // 2FL2: fixed, free, known length, fixed.
        const std::vector<Piece> truth = {{1, 0, 0, 0, 30},
                                          {3, 0, 100, -300, CloLen(100, 0, -300)},
                                          {2, -300, 0, -300, 70},
                                          {3, -300, 120, 0, CloLen(120, -300, 0)},
                                          {3, 0, 150, 500, CloLen(150, 0, 500)},
                                          {2, 500, 0, 500, 100},
                                          {3, 500, 150, 0, CloLen(150, 500, 0)},
                                          {1, 0, 0, 0, 40}};
        const std::vector<Pose> w = Walk(o, truth);
        TELEINd rows[4] = {Row(0, 0, 0, 0, 3, o, o), Row(-300, 100, 120, 0, 0, o, o),
                           Row(500, 150, 150, 0, 0, o, o, 100), Row(0, 0, 0, 0, 3, w[7], w[8])};
        TSENKEId e[21];
        int32_t n = 0;
        ASSERT_EQ(nubEle2FL2d(3, 4, rows, e, &n), 0);
        ExpectChain(e, n);
        ASSERT_EQ(n, 9);
        EXPECT_NEAR(e[0].x1, 0, 1e-9);
        EXPECT_NEAR(e[0].len, 30, 1e-6);
        EXPECT_NEAR(e[2].len, 70, 1e-6);
        EXPECT_NEAR(e[5].len, 100, 1e-9);
        EXPECT_NEAR(e[7].len, 40, 1e-6);
    }
    {
        // 1L2: point, known length, fixed.
        const std::vector<Piece> truth = {{2, 200, 0, 200, 45},   {3, 200, 80, 0, CloLen(80, 200, 0)},
                                          {1, 0, 0, 0, 15},       {3, 0, 100, -250, CloLen(100, 0, -250)},
                                          {2, -250, 0, -250, 60}, {3, -250, 100, 0, CloLen(100, -250, 0)},
                                          {1, 0, 0, 0, 25}};
        const std::vector<Pose> w = Walk(o, truth);
        // In the forward form the point closed the chain; here it is the start of the first arc,
        // and the straight of 15 belongs to the first row because tl counts towards the following
        // row.
        TELEINd rows[3] = {Row(200, 0, 80, 15, 1, o, o), Row(-250, 100, 100, 0, 0, o, o, 60),
                           Row(0, 0, 0, 0, 3, w[7], w[7])};
        TSENKEId e[16];
        int32_t n = 0;
        ASSERT_EQ(nubEle1L2d(3, 3, rows, e, &n), 0);
        ExpectChain(e, n);
        EXPECT_NEAR(e[0].x1, 0, 1e-7);
        EXPECT_NEAR(e[0].y1, 0, 1e-7);
        EXPECT_NEAR(e[0].len, 45, 1e-6);
    }
    {
        // 1LF2: point with length, free, fixed.
        const std::vector<Piece> truth = {{1, 0, 0, 0, 40},
                                          {3, 0, 110, -280, CloLen(110, 0, -280)},
                                          {2, -280, 0, -280, 55},
                                          {3, -280, 110, 0, CloLen(110, -280, 0)},
                                          {1, 0, 0, 0, 35}};
        const std::vector<Pose> w = Walk(o, truth);
        TELEINd rows[3] = {Row(0, 0, 0, 0, 1, o, o, 40), Row(-280, 110, 110, 0, 0, o, o),
                           Row(0, 0, 0, 0, 3, w[4], w[5])};
        TSENKEId e[16];
        int32_t n = 0;
        ASSERT_EQ(nubEle1LF2d(3, 3, rows, e, &n), 0);
        ExpectChain(e, n);
        ASSERT_EQ(n, 6);
        EXPECT_NEAR(e[0].x1, 0, 1e-7);
        EXPECT_NEAR(e[0].len, 40, 1e-6);
        EXPECT_NEAR(e[2].len, 55, 1e-6);
        EXPECT_NEAR(e[4].len, 35, 1e-6);
    }
    {
        // CP12: point-only row, then the fixed row, joined by one transition.
        const std::vector<Piece> truth = {
            {2, 150, 0, 150, 20}, {3, 150, 70, 0, CloLen(70, 150, 0)}, {1, 0, 0, 0, 30}};
        const std::vector<Pose> w = Walk(o, truth);
        TELEINd rows[2] = {Row(150, 0, 70, 0, 5, o, o), Row(0, 0, 0, 0, 3, w[3], w[3])};
        TSENKEId e[11];
        int32_t n = 0;
        ASSERT_EQ(nubEleCP12d(3, 2, rows, e, &n), 0);
        // Read back as element 0 (the point row, from its point) and element 1
        // (the fixed row's body); the transition lies between them.
        ASSERT_EQ(n, 3);
        // ExpectChain does not fit this result: element 0 ends at w[1] and element 1 starts at
        // w[2], 4900 / 150 = 32.67 further along the transition, which it would report as a gap.
        EXPECT_NEAR(e[0].x1, 0, 1e-7);
        EXPECT_NEAR(e[0].len, 20, 1e-6);
        EXPECT_NEAR(e[0].x2, w[1].x, 1e-7);
        EXPECT_NEAR(e[1].x1, w[2].x, 1e-7);
        EXPECT_NEAR(e[1].y1, w[2].y, 1e-7);
        EXPECT_NEAR(e[1].len, 30, 1e-6);
    }
}

TEST(Solvers, FailuresAreCodesAndBuffersAreRespected) {
    const Pose o{0, 0, 0};
    // A point on the straight itself cannot be reached by a right-turning arc
    // entered through a transition: no solution.
    TELEINd rows[2] = {Row(0, 0, 0, 0, 3, o, o), Row(200, 100, 0, 0, 5, {0, -50, 0}, {0, -50, 0})};
    TSENKEId e[11];
    // Starts at a nonzero value so that the check for 0 below proves the solver resets the count
    // on failure.
    int32_t n = 7;
    EXPECT_EQ(nubEle21d(3, 2, rows, e, &n), kel::kNubNoSolution);
    EXPECT_EQ(n, 0);
    // These rows have no solution under kind 3, yet the bad kind is what gets reported, so the
    // kind is judged first.
    EXPECT_EQ(nubEle21d(99, 2, rows, e, &n), kel::kNubBadKind);
    // Null rows must come back as an error code like other unsolvable input.
    EXPECT_EQ(nubEle21d(3, 2, nullptr, e, &n), kel::kNubNoSolution);
    EXPECT_EQ(nubEle2f2d(3, 2, rows, e, &n), kel::kNubNoSolution); // needs three rows
}

} // namespace
