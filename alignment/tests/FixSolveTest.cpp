#include <gtest/gtest.h>

#include <thread>

#include "alignment/internal/FixSolve.h"
#include "alignment/tests/SolveTestSupport.h"
#include "platform/sys/CBoundary.h"

using namespace kel;
using namespace kel::testing;

TEST(FixOptions, DefaultsAndPreviousValuesPerThread) {
    std::int32_t r1 = 1, r2 = 1, g = 1, m2 = 1;
    std::thread t([&] {
        r1 = newFixMode(0); // on by default
        r2 = newFixMode(0);
        g = GetNewFixMode();
        m2 = newFixMode2(1); // off by default
        newFixMode2(0);
        newFixMode(1);
    });
    t.join();
    EXPECT_EQ(r1, -1);
    EXPECT_EQ(r2, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(m2, 0);
    // Another thread's settings never reach this one.
    std::int32_t mine = newFixMode(0);
    std::thread u([&] { r1 = GetNewFixMode(); });
    u.join();
    EXPECT_EQ(r1, -1);
    EXPECT_EQ(GetNewFixMode(), 0);
    newFixMode(mine);
}

TEST(ArcCenter3, CircleThroughThreePoints) {
    double xc = 9, yc = 9, r = 9;
    ASSERT_EQ(orvArcCenter3(1, 0, 0, 1, 1, 2, 0, &xc, &yc, &r), 0);
    EXPECT_NEAR(xc, 1, 1e-12);
    EXPECT_NEAR(yc, 0, 1e-12);
    EXPECT_NEAR(std::fabs(r), 1, 1e-12);
    // Surveying order: the same circle with X and Y exchanged.
    ASSERT_EQ(orvArcCenter3(2, 0, 0, 1, 1, 0, 2, &xc, &yc, &r), 0);
    EXPECT_NEAR(xc, 0, 1e-12);
    EXPECT_NEAR(yc, 1, 1e-12);
    EXPECT_NEAR(std::fabs(r), 1, 1e-12);
}

TEST(ArcCenter3, CollinearOrCoincidentPointsGive2003) {
    const double cases[][6] = {{0, 0, 1, 1, 2, 2}, {0, 0, 0, 0, 5, 1}, {3, 4, 3, 4, 3, 4}};
    for (const auto& c : cases) {
        double xc = 9, yc = 9, r = 9;
        EXPECT_EQ(orvArcCenter3(1, c[0], c[1], c[2], c[3], c[4], c[5], &xc, &yc, &r), 2003);
        EXPECT_EQ(xc, 0);
        EXPECT_EQ(yc, 0);
        EXPECT_EQ(r, 0);
    }
}

TEST(FixSolve, OneFixedStraight) {
    Fix f;
    auto& r = f.Add();
    r.mode1 = 2;
    r.x2 = 100;
    OutSyu o(16, 5);
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(int(o.syu.nn), 2);
    EXPECT_NEAR(o.R(0).len, 100, 1e-9);
    EXPECT_EQ(int(o.R(1).curve), 65535);
    EXPECT_NEAR(o.syu.esta, 105, 1e-9);
    EXPECT_EQ(int(o.syu.inputflg), 4);
    std::int32_t count = 0, *table = nullptr;
    std::int32_t* p = GetLastFixIndexTable(&count, &table);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(p, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0);
}

TEST(FixSolve, FixedStraightsMeetAtTheirIntersection) {
    Fix f;
    auto& a = f.Add();
    a.mode1 = 2;
    a.x2 = 10; // north through (0,0)
    auto& b = f.Add();
    b.mode1 = 2;
    b.x1 = 100;
    b.y1 = 50;
    b.x2 = 100;
    b.y2 = 100; // east through (100, 50)
    OutSyu o;
    ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, nullptr), 0);
    ASSERT_EQ(int(o.syu.nn), 3);
    EXPECT_NEAR(o.R(1).x1, 100, 1e-9);
    EXPECT_NEAR(o.R(1).y1, 0, 1e-9);
    EXPECT_NEAR(o.R(0).len, 100, 1e-9);
    EXPECT_NEAR(o.R(1).len, 100, 1e-9);
    EXPECT_NEAR(o.R(2).y1, 100, 1e-9);
}

TEST(FixSolve, ParallelFixedStraightsGive5001) {
    Fix f;
    auto& a = f.Add();
    a.mode1 = 2;
    a.x2 = 10;
    auto& b = f.Add();
    b.mode1 = 2;
    b.y1 = 5;
    b.x1 = 20;
    b.x2 = 40;
    b.y2 = 5;
    OutSyu o;
    EXPECT_EQ(orvSyu4(2, &f.fix, &o.syu, nullptr), 5001);
}

TEST(FixSolve, RowCheckFailsBeforeAnythingIsWritten) {
    Fix f;
    auto& a = f.Add();
    a.mode1 = 3;
    auto& b = f.Add();
    b.mode1 = 2;
    b.rr = 5;
    b.x2 = 12; // 12 apart, more than the diameter
    OutSyu o;
    o.syu.nn = 77;
    std::int32_t err = -1;
    EXPECT_EQ(orvSyu4(2, &f.fix, &o.syu, &err), 5001);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(int(o.syu.nn), 77);
    Fix empty;
    EXPECT_EQ(orvSyu4(2, &empty.fix, &o.syu, &err), -1);
    EXPECT_EQ(orvSyu4(2, nullptr, &o.syu, &err), 3009);
}

TEST(FixSolve, LengthBetweenPointsIsWrittenBack) {
    Fix f;
    auto& a = f.Add();
    a.mode1 = 2;
    a.mode2 = 2;
    a.x2 = 30;
    a.y2 = 40;
    f.Add(); // trailing row without condition: ignored
    OutSyu o;
    ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, nullptr), 0);
    EXPECT_NEAR(f.rows[0].ll, 50, 1e-12);
    EXPECT_EQ(int(o.syu.nn), 2);
}

// Straight, free arc with clothoids, straight: the solved alignment is
// continuous, tangent, and its arc has the given radius.
TEST(FixSolve, FreeArcBetweenFixedStraights) {
    const double R = 150, A = 60, delta = 1.0;
    Fix f;
    auto& a = f.Add();
    a.mode1 = 2;
    a.x2 = 100;
    auto& m = f.Add();
    m.rr = R;
    m.al1 = A;
    m.al2 = A;
    auto& b = f.Add();
    b.mode1 = 2;
    b.x1 = 300;
    b.x2 = 300 + 200 * std::cos(delta);
    b.y2 = 200 * std::sin(delta);
    OutSyu o;
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, &err), 0) << err;
    ASSERT_EQ(int(o.syu.nn), 6);
    const int kinds[] = {1, 3, 2, 3, 1, 65535};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(int(o.R(i).curve), kinds[i]) << i;
    for (int i = 0; i + 1 < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(o.R(i).x2, o.R(i + 1).x1, 1e-6);
        EXPECT_NEAR(o.R(i).y2, o.R(i + 1).y1, 1e-6);
        EXPECT_NEAR(NormRad(o.R(i).s2 - o.R(i + 1).s1 + kPi), kPi, 1e-7);
    }
    EXPECT_NEAR(o.R(2).sr, R, 1e-9);
    EXPECT_NEAR(o.R(1).len, A * A / R, 1e-6);
    // The arc turns by the deflection less the two clothoid angles.
    double tau = A * A / R / (2 * R);
    EXPECT_NEAR(o.R(2).len, R * (delta - 2 * tau), 1e-6);
    // The end lies on the second line's end point.
    EXPECT_NEAR(o.R(5).x1, b.x2, 1e-6);
    EXPECT_NEAR(o.R(5).y1, b.y2, 1e-6);
}

// A failure inside the solve is reported as a failure, directly and through
// the method dispatcher: the library's no-data code, the reason kept as the
// thread's last error (cleared by the next call that succeeds); the rows stay.
TEST(FixSolve, ExceptionInsideSolveIsAFailure) {
    for (bool dispatched : {false, true}) {
        SCOPED_TRACE(dispatched ? "orvSyu" : "orvSyu4");
        Fix f;
        auto& a = f.Add();
        a.mode1 = 2;
        a.x2 = 100;
        OutSyu o;
        solve::tFailAfterMainPointsForTest = true;
        std::int32_t rc =
            dispatched ? orvSyu(2, 4, &f.fix, &o.syu, nullptr) : orvSyu4(2, &f.fix, &o.syu, nullptr);
        solve::tFailAfterMainPointsForTest = false;
        EXPECT_EQ(rc, 3009);
        EXPECT_EQ(LastErrorMessage(), "injected solve failure");
        EXPECT_EQ(int(o.syu.nn), 2);
        EXPECT_NEAR(o.R(1).x1, 100, 1e-9); // converted back into surveying order
        double xc, yc, r;
        EXPECT_EQ(orvArcCenter3(1, 0, 0, 1, 1, 2, 0, &xc, &yc, &r), 0);
        EXPECT_TRUE(LastErrorMessage().empty());
    }
}

namespace {

// Restores both fixed-element options of this thread at the end of a test.
struct FixOptions {
    std::int32_t m1, m2;
    FixOptions(bool on, bool on2) {
        m1 = newFixMode(on ? 1 : 0);
        m2 = newFixMode2(on2 ? 1 : 0);
    }
    ~FixOptions() {
        newFixMode(m1 != 0);
        newFixMode2(m2 != 0);
    }
};

double AngDiff(double a, double b) {
    return std::remainder(a - b, 2 * kPi);
}

// The solved main points equal those of the reference alignment.
void ExpectSameMainPoints(const OutSyu& o, const TestAlignment& ref, double tol = 1e-5) {
    ASSERT_EQ(int(o.syu.nn), ref.syu.nn);
    for (int i = 0; i < ref.syu.nn; ++i) {
        SCOPED_TRACE(i);
        const TTeskSYU_DATA& a = o.R(i);
        const TTeskSYU_DATA& b = ref.rows[i];
        EXPECT_EQ(int(a.curve), int(b.curve));
        EXPECT_NEAR(a.x1, b.x1, tol);
        EXPECT_NEAR(a.y1, b.y1, tol);
        EXPECT_NEAR(AngDiff(a.s1, b.s1), 0, tol);
        EXPECT_NEAR(a.sr, b.sr, 1e-9);
        EXPECT_NEAR(a.er, b.er, 1e-9);
        EXPECT_NEAR(a.len, b.len, tol);
        EXPECT_NEAR(a.sta - o.syu.ssta, b.sta - ref.syu.ssta, tol);
    }
}

// A fixed straight through two points of the reference (stations s and t).
void FixedStraight(TTeskFIX_DATA& r, const TestAlignment& ref, double s, double t) {
    Pose p = ref.At(s), q = ref.At(t);
    r.mode1 = 2;
    r.x1 = p.x;
    r.y1 = p.y;
    r.x2 = q.x;
    r.y2 = q.y;
}

} // namespace

// Straight, clothoid, arc of known length, arc, clothoid, straight: a chain
// of known-length and free elements between two fixed straights, solved
// forwards (length first) and backwards (free element first).
TEST(FixSolveJoins, ChainBetweenFixedStraights) {
    const double A = 80, R1 = 200, R2 = 120, L1 = 60, L2 = 50;
    TestAlignment ref;
    ref.Build(
        {5, 7, 0.2}, 0,
        {Straight(100), Clothoid(A, 0, R1), Arc(R1, L1), Arc(R2, L2), Clothoid(A, R2, 0), Straight(100)});
    const double sEnd = ref.syu.esta, sLast = ref.rows[5].sta;
    for (bool lengthFirst : {true, false}) {
        SCOPED_TRACE(lengthFirst);
        FixOptions opt(true, false);
        Fix f;
        FixedStraight(f.Add(), ref, 0, 50);
        auto& a = f.Add();
        a.rr = R1;
        a.al1 = A;
        auto& b = f.Add();
        b.rr = R2;
        b.al2 = A;
        FixedStraight(f.Add(), ref, sLast + 50, sEnd);
        TTeskFIX_DATA& known = f.rows[lengthFirst ? 1 : 2];
        known.mode2 = 1;
        known.ll = lengthFirst ? L1 : L2;
        OutSyu o;
        std::int32_t err = -1;
        ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, &err), 0) << err;
        ExpectSameMainPoints(o, ref);
        // With the new fix mode off the chain is not joined.
        newFixMode(0);
        OutSyu o2;
        EXPECT_EQ(orvSyu4(2, &f.fix, &o2.syu, &err), 5001);
        EXPECT_EQ(err, 2); // the first element left unfixed
        EXPECT_EQ(int(o2.syu.nn), 0);
    }
}

// Known-length arc towards a point-passing straight at the far end
// (forwards) or at the start (backwards), with new fix mode 2 on.
TEST(FixSolveJoins, ChainTowardsPointPassingElement) {
    const double A = 70, R = -150, L = 80;
    TestAlignment ref;
    ref.Build({-20, 30, 1.1}, 100,
              {Straight(100), Clothoid(A, 0, R), Arc(R, L), Clothoid(A, R, 0), Straight(80)});
    const double sEnd = ref.syu.esta, sLast = ref.rows[4].sta;
    for (bool pointAtEnd : {true, false}) {
        SCOPED_TRACE(pointAtEnd);
        FixOptions opt(true, true);
        Fix f;
        f.Add();
        auto& arc = f.Add();
        arc.rr = R;
        arc.al1 = A;
        arc.al2 = A;
        arc.mode2 = 1;
        arc.ll = L;
        f.Add();
        if (pointAtEnd) {
            FixedStraight(f.rows[0], ref, 100, 150);
            f.rows[2].mode1 = 1;
            f.rows[2].x1 = ref.rows[5].x1;
            f.rows[2].y1 = ref.rows[5].y1;
        } else {
            f.rows[0].mode1 = 1;
            f.rows[0].x1 = ref.rows[0].x1;
            f.rows[0].y1 = ref.rows[0].y1;
            FixedStraight(f.rows[2], ref, sLast + 30, sEnd);
        }
        OutSyu o(32, 100);
        std::int32_t err = -1;
        ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, &err), 0) << err;
        ExpectSameMainPoints(o, ref);
        // Without new fix mode 2 nothing joins the point-passing straight.
        newFixMode2(0);
        OutSyu o2;
        EXPECT_EQ(orvSyu4(2, &f.fix, &o2.syu, &err), 5001);
        EXPECT_EQ(err, pointAtEnd ? 2 : 1);
    }
}

// Three-row joins: a fixed straight, a free arc and a point-passing straight
// of known length at the end, or the same mirrored at the start.
TEST(FixSolveJoins, ThreeRowJoinsWithPointAndLength) {
    const double A = 60, R = 180, Ls = 70;
    for (bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd);
        TestAlignment ref;
        if (atEnd)
            ref.Build({0, 0, 0.4}, 0,
                      {Straight(120), Clothoid(A, 0, R), Arc(R, 90), Clothoid(A, R, 0), Straight(Ls)});
        else
            ref.Build({0, 0, 0.4}, 0,
                      {Straight(Ls), Clothoid(A, 0, R), Arc(R, 90), Clothoid(A, R, 0), Straight(120)});
        FixOptions opt(true, true);
        Fix f;
        f.Add();
        auto& arc = f.Add();
        arc.rr = R;
        arc.al1 = A;
        arc.al2 = A;
        f.Add();
        TTeskFIX_DATA& fixed = f.rows[atEnd ? 0 : 2];
        TTeskFIX_DATA& point = f.rows[atEnd ? 2 : 0];
        if (atEnd)
            FixedStraight(fixed, ref, 0, 60);
        else
            FixedStraight(fixed, ref, ref.rows[4].sta + 40, ref.syu.esta);
        const TTeskSYU_DATA& pr = ref.rows[atEnd ? 5 : 0];
        point.mode1 = 1;
        point.x1 = pr.x1;
        point.y1 = pr.y1;
        point.mode2 = 1;
        point.ll = Ls;
        OutSyu o;
        std::int32_t err = -1;
        ASSERT_EQ(orvSyu4(2, &f.fix, &o.syu, &err), 0) << err;
        ExpectSameMainPoints(o, ref);
    }
}

// Axis mode 0: internal coordinates, directions of point-and-direction rows
// anticlockwise from east; the input's directions read back unchanged.
TEST(FixSolve, AxisMode0PointAndDirectionRows) {
    Fix f;
    auto& a = f.Add();
    a.mode1 = 3;
    a.s1 = 0; // east from (0, 0)
    auto& b = f.Add();
    b.mode1 = 3;
    b.x1 = 100;
    b.y1 = 50;
    b.s1 = kPi / 2; // north through (100, 50)
    OutSyu o;
    std::int32_t err = -1;
    ASSERT_EQ(orvSyu4(0, &f.fix, &o.syu, &err), 0) << err;
    ASSERT_EQ(int(o.syu.nn), 3);
    EXPECT_NEAR(o.R(1).x1, 100, 1e-9);
    EXPECT_NEAR(o.R(1).y1, 0, 1e-9);
    EXPECT_NEAR(AngDiff(o.R(0).s1, 0), 0, 1e-12);
    EXPECT_NEAR(AngDiff(o.R(1).s1, kPi / 2), 0, 1e-12);
    EXPECT_NEAR(o.R(0).len, 100, 1e-9);
    EXPECT_NEAR(o.R(1).len, 50, 1e-9);
    EXPECT_DOUBLE_EQ(f.rows[1].s1, kPi / 2);
    EXPECT_DOUBLE_EQ(f.rows[0].s1, 0);
}
