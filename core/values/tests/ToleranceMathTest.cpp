/*
 * Exercises tolerance comparisons, rounding, plane geometry, drive formulas, the quadratic solver
 * and the 3D vector. The default tolerance is state shared by the whole process: SetDefaultEpsilon
 * and SetDefaultTolerance write it, and Epsilon(-1), DefaultTolerance and MinValueTol depend on
 * it. Tests that change it finish with SetDefaultEpsilon(6), so that later tests find 1e-6 again.
 * The geometry functions mostly hand results back through reference parameters, and several use
 * the return value to tell whether there is a result.
 */
#include "core/values/ToleranceMath.h"

#include "core/base/Precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kel;

TEST(Tolerances, EpsilonAndCompareTable) {
    // The argument is a number of decimals, so 0 gives 1 and 9 gives 1e-9. Two negative values are
    // special: -1 stands for the current default and -2 for no tolerance at all.
    EXPECT_EQ(Epsilon(-2), 0.0);
    EXPECT_EQ(Epsilon(-1), 1e-6);
    EXPECT_EQ(Epsilon(0), 1.0);
    EXPECT_EQ(Epsilon(9), 1e-9);
    EXPECT_DOUBLE_EQ(Epsilon(12), 1e-12);
    EXPECT_EQ(SetDefaultEpsilon(3), 0.001);
    EXPECT_EQ(Epsilon(-1), 0.001);
    SetDefaultEpsilon(6);
    EXPECT_EQ(Pow10(-9), 1e-9);
    EXPECT_EQ(Pow10(9), 1e9);
    EXPECT_DOUBLE_EQ(Pow10(12), 1e12);

    // With 6 decimals a difference of 1e-7 is equal and one of 2e-6 is not. With 0 decimals the
    // tolerance is 1, so 5.0 equals 5.4. With -2 even 1e-15 counts.
    struct C {
        double a, b;
        int n;
        int expected;
    } cases[] = {
        {1.0000001, 1.0, 6, 0}, {1.000002, 1.0, 6, 1},      {1.0, 1.000002, 6, -1},
        {1.0, 1.0, -2, 0},      {1.0, 1.0 + 1e-15, -2, -1}, {5.0, 5.4, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareValueTol(c.a, c.b, c.n), c.expected) << c.a << " " << c.b << " " << c.n;
    // The limit lies near half of 1e-6: a difference of 4e-7 is equal, but 6e-7 already is not.
    EXPECT_EQ(CompareTol6(2.0000004, 2.0), 0);
    EXPECT_EQ(CompareTol6(2.0000006, 2.0), 1);
    EXPECT_EQ(CompareTol6(1.9999994, 2.0), -1);
    EXPECT_EQ(CompareExact(1.0, 1.0), 0);
    EXPECT_EQ(CompareExact(1.0, 1.0 + 1e-15), -1);
}

TEST(Tolerances, DefaultToleranceIsTheEngineSetting) {
    // One setting: the engine's tolerance helpers see what SetDefaultEpsilon sets.
    EXPECT_EQ(SetDefaultEpsilon(3), 0.001);
    EXPECT_EQ(DefaultTolerance(), 0.001);
    // Values that are equal within the tolerance yield the first argument, even if it is the
    // larger one. With the default back at 1e-6, the last line of this test gets the true minimum.
    EXPECT_EQ(MinValueTol(1.0005, 1.0), 1.0005); // equal within 1e-3
    EXPECT_EQ(CompareValueTol(1.0005, 1.0, -1), 0);
    SetDefaultTolerance(1e-4);
    EXPECT_EQ(Epsilon(-1), 1e-4);
    EXPECT_EQ(CompareValueTol(1.0005, 1.0, -1), 1);
    EXPECT_EQ(SetDefaultEpsilon(-1), 1e-4); // the default itself: unchanged
    SetDefaultEpsilon(6);
    EXPECT_EQ(DefaultTolerance(), 1e-6);
    EXPECT_EQ(MinValueTol(1.0005, 1.0), 1.0);
}

// Half away from zero must hold for the value itself, not for the binary sum
// V * 10^n + 0.5: below 0.5 stays down, and a whole number stays as it is.
TEST(Tolerances, RoundDigitsNearBinaryLimits) {
    // Adding 0.5 and taking the floor fails for the first entries. 0.49999999999999994 + 0.5
    // rounds to 1.0 in a double, and 2^52 + 1.5 has no exact double and rounds to 2^52 + 2. A
    // negative n rounds to tens, hundreds and so on: -3 turns 1234 into 1000.
    struct Case {
        double v;
        int n;
        double expect;
    } cases[] = {
        {0.49999999999999994, 0, 0.0}, // largest Double below 0.5
        {-0.49999999999999994, 0, 0.0},
        {4503599627370497.0, 0, 4503599627370497.0}, // 2^52 + 1, already whole
        {-4503599627370497.0, 0, -4503599627370497.0},
        {4503599627370495.5, 0, 4503599627370496.0}, // a true half below 2^52 goes up
        {1234.0, -3, 1000.0},
        {5.0, -400, 0.0}, // 10^400 units: 10^-400 underflows to 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDigits(c.v, c.n), c.expect) << c.v;
}

TEST(Tolerances, RoundingAndRanges) {
    EXPECT_EQ(RoundDigits(2.5, 0), 3);
    EXPECT_EQ(RoundDigits(-2.5, 0), -3);
    EXPECT_EQ(RoundDigits(1.005, 2), 1.0); // 1.005 * 100 is just below 100.5
    // Scaling by 10^9 would overflow to infinity, so the value has to come back unchanged.
    EXPECT_EQ(RoundDigits(1e300, 9), 1e300);
    EXPECT_DOUBLE_EQ(RoundDigits(-1.125, 2), -1.13); // -112.5 exactly: half away from zero
    // The bounds come first and may be given in either order; the tested value is third.
    EXPECT_TRUE(InRangeTol(10, 0, 10.0000001, 6));
    EXPECT_FALSE(InRangeTol(0, 10, 10.00001, 6));
    EXPECT_TRUE(InRangeTol6(0, 10, 10.0000004));
    EXPECT_FALSE(InRangeTol6(0, 10, 10.0000006));
    // Ends that miss each other by 4e-7 still count as touching, while a gap of 1e-6 does not.
    EXPECT_TRUE(RangesOverlap(0, 10, 10.0000004, 20));
    EXPECT_TRUE(RangesOverlap(10, 0, 20, 5));
    EXPECT_FALSE(RangesOverlap(0, 10, 10.000001, 20));
    EXPECT_FALSE(RangesOverlap(0, 10, -5, -0.000001));
    EXPECT_EQ(SignOf(-3), -1);
    EXPECT_EQ(SignOf(0), 0);
    EXPECT_EQ(CeilValue(1.2), 2);
    EXPECT_EQ(FloorValue(-1.2), -2);
    int64_t q = 0, r = 0;
    DivMod10(47, q, r);
    EXPECT_EQ(q, 4);
    EXPECT_EQ(r, 7);
}

TEST(PlaneGeometry, StationOffsetConversions) {
    double x = 0, y = 0;
    StaOffsetToXY(0, 0, 0, 10, 2, x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, -2); // right of +X is -Y
    // The side flag turns the sign of the offset: offset 2 now lies on the left of the direction,
    // at y = 2.
    StaOffsetToXYSide(true, 0, 0, 0, 10, 2, x, y);
    EXPECT_DOUBLE_EQ(y, 2);
    double sta = 0, ofs = 0;
    XYToStaOfsAng(0, 0, 0, 10, -2, sta, ofs);
    EXPECT_DOUBLE_EQ(sta, 10);
    EXPECT_DOUBLE_EQ(ofs, 2);
    XYToStaOffsetSide(true, 0, 0, 0, 10, -2, sta, ofs);
    EXPECT_DOUBLE_EQ(ofs, -2);
    // Round trip along a direction of 30 degrees from an origin.
    const double a = std::numbers::pi / 6;
    StaOffsetToXY(5, 7, a, 12.5, -3.25, x, y);
    // The sine comes before the cosine. At 30 degrees they differ (0.5 and 0.866), so swapped
    // arguments would show here.
    XYToStaOfsSC(false, 5, 7, std::sin(a), std::cos(a), x, y, sta, ofs);
    EXPECT_NEAR(sta, 12.5, 1e-12);
    EXPECT_NEAR(ofs, -3.25, 1e-12);
    EXPECT_NEAR(XYToOffsetSCSide(true, 5, 7, std::sin(a), std::cos(a), x, y), 3.25, 1e-12);
}

TEST(PlaneGeometry, DirectionsAndDistances) {
    double ang = -1, d = -1;
    // Directions lie in the range from 0 up to 2 pi, so straight down is 3 pi / 2 and not -pi / 2.
    // Coincident points have no direction and yield 0 for both results. The starting values of -1
    // prove that both are written.
    DirectionDistance(0, 0, 0, -1, ang, d);
    EXPECT_DOUBLE_EQ(ang, 3 * std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(d, 1);
    DirectionDistance(3, 3, 3, 3, ang, d);
    EXPECT_EQ(ang, 0);
    EXPECT_EQ(d, 0);
    EXPECT_DOUBLE_EQ(Distance2D(0, 0, 3, 4), 5);
    double sq = 0;
    SquaredDistance(1, 1, 4, 5, sq);
    EXPECT_DOUBLE_EQ(sq, 25);
    TFloatPoint foot, off;
    // The result is the position along the segment as a fraction: the foot (4, 0) lies at 4 / 10 =
    // 0.4. `off` is the vector from the foot to the point, here (0, 3).
    const double t = PerpendicularFoot({0, 0}, {10, 0}, {4, 3}, foot, off);
    EXPECT_DOUBLE_EQ(t, 0.4);
    EXPECT_DOUBLE_EQ(foot.x, 4);
    EXPECT_DOUBLE_EQ(foot.y, 0);
    EXPECT_DOUBLE_EQ(off.y, 3);
    EXPECT_GT(PointSide(0, 0, 10, 0, 5, -1), 0); // right of the line
    EXPECT_LT(PointSide(0, 0, 10, 0, 5, 1), 0);
    // A deviation of 1e-10 counts as lying on the line, so the sign has a small dead zone.
    EXPECT_EQ(PointSide(0, 0, 10, 0, 5, 1e-10), 0);
}

TEST(PlaneGeometry, SegmentCrossing) {
    EXPECT_TRUE(FloatLinesCross({0, 0, 10, 0}, {10, 0, 20, 5}));  // touching ends
    EXPECT_TRUE(FloatLinesCross({0, 0, 10, 0}, {5, 0, 15, 0}));   // collinear overlap
    EXPECT_FALSE(FloatLinesCross({0, 0, 10, 0}, {11, 0, 15, 0})); // collinear apart
    EXPECT_TRUE(SegmentsIntersect(0, 0, 10, 10, 0, 10, 10, 0));
    // The second segment ends at (4, 6.5), still above the diagonal; only its extension would
    // cross.
    EXPECT_FALSE(SegmentsIntersect(0, 0, 10, 10, 0, 10, 4, 6.5));
    TFloatPoint p;
    EXPECT_TRUE(SegmentCrossPoint({0, 0, 10, 10}, {0, 10, 10, 0}, p));
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_DOUBLE_EQ(p.y, 5);
    // Parallel lines reset the point to zero, which shows because p still held (5, 5) from the
    // call before.
    EXPECT_FALSE(SegmentCrossPoint({0, 0, 10, 0}, {0, 1, 10, 1}, p)); // parallel
    EXPECT_EQ(p.x, 0);
    // The point is written even though the result is false: it is where the extended lines meet.
    // Callers have to look at the result before they use it.
    EXPECT_FALSE(SegmentCrossPoint({0, 0, 1, 0}, {5, -1, 5, 1}, p)); // lines cross outside A
    EXPECT_DOUBLE_EQ(p.x, 5);
}

TEST(PlaneGeometry, PolygonAndTriangle) {
    // The same square in both windings, since the answer must not depend on the orientation.
    const std::vector<TFloatPoint> ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<TFloatPoint> cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (const auto* poly : {&ccw, &cw}) {
        // The second argument is the index of the last vertex, not the number of vertices: 3 for
        // four points, and -1 for the empty polygon below.
        EXPECT_TRUE(PtInPolygonOrEdge(*poly, 3, {5, 5}, 8));
        EXPECT_TRUE(PtInPolygonOrEdge(*poly, 3, {10, 5}, 8)); // on an edge
        EXPECT_TRUE(PtInPolygonOrEdge(*poly, 3, {0, 0}, 8));  // on a vertex
        EXPECT_FALSE(PtInPolygonOrEdge(*poly, 3, {10.1, 5}, 8));
        EXPECT_FALSE(PtInPolygonOrEdge(*poly, 3, {-1, -1}, 8));
    }
    EXPECT_FALSE(PtInPolygonOrEdge({}, -1, {0, 0}, 8));
    // The three corners lie on one line and span no plane, so the result is (1 + 2 + 6) / 3 = 3.
    EXPECT_DOUBLE_EQ(TriangleInterpolateZ(1, 1, {0, 0, 1}, {1, 0, 2}, {2, 0, 6}), 3); // collinear: mean
    // Plane z = 1 + 2x + 3y.
    EXPECT_NEAR(TriangleInterpolateZ(0.25, 0.5, {0, 0, 1}, {1, 0, 3}, {0, 1, 4}), 1 + 0.5 + 1.5, 1e-12);
    // The second argument is the permitted distance between chord and arc. For radius 2 and
    // distance 1, half the angle is acos(1 - 1/2) = pi / 3, and the arc is 2 * 2 * pi / 3. A
    // distance of twice the radius yields 0.
    EXPECT_EQ(ArcLenForChordTol(1, 2), 0);
    EXPECT_NEAR(ArcLenForChordTol(2, 1), 2 * 2 * std::acos(0.5), 1e-12);
}

TEST(PlaneGeometry, AngleNormalisation) {
    EXPECT_DOUBLE_EQ(NormalizeDeg(-30), 330);
    // An angle a hair below a full turn is taken as the full turn and becomes 0.
    EXPECT_EQ(NormalizeDeg(359.999999999995), 0);
    EXPECT_EQ(NormalizeDeg(720), 0);
    EXPECT_DOUBLE_EQ(NormalizeDeg(725), 5);
    EXPECT_DOUBLE_EQ(NormalizeRad(-std::numbers::pi / 2), 3 * std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(NormalizeRad(1.0), 1.0);
    // The value -1e-17 is the delicate one: adding 2 pi to it rounds to 2 pi itself, which is
    // outside the half-open range.
    for (double a : {-100.0, -1e-17, 7.0, 2 * std::numbers::pi, 1e6}) {
        const double r = NormalizeRad(a);
        EXPECT_GE(r, 0) << a;
        EXPECT_LT(r, 2 * std::numbers::pi) << a;
    }
}

TEST(DriveKinematics, AccelerationDistanceTime) {
    // Speeds are in km/h, while the other quantities are in metres and seconds. 36 and 72 km/h are
    // 10 and 20 m/s, so the acceleration is (400 - 100) / (2 * 150) = 1.
    EXPECT_NEAR(DriveAcceleration(36, 72, 150), 1, 1e-12);
    EXPECT_NEAR(DriveDistance(36, 1, 10), 150, 1e-12);
    EXPECT_NEAR(DriveTime(36, 1, 150), 10, 1e-9);
    EXPECT_NEAR(DriveTime(36, 0, 100), 10, 1e-9);  // constant speed
    EXPECT_NEAR(DriveTime(72, -1, 150), 10, 1e-9); // decelerating: 20 m/s to 10 m/s over 150 m
    // Decelerating from 10 m/s at 1 m/s^2 stops after 50 m: 100 m is never reached.
    EXPECT_EQ(DriveTime(36, -1, 100), 0);
}

TEST(DriveKinematics, SolveQuadraticTellsTheRootKind) {
    double r1 = 0, r2 = 0;
    EXPECT_EQ(SolveQuadratic(1, -3, 2, r1, r2), TQuadRoots::qrReal);
    EXPECT_DOUBLE_EQ(std::min(r1, r2), 1);
    EXPECT_DOUBLE_EQ(std::max(r1, r2), 2);
    EXPECT_EQ(SolveQuadratic(1, -2, 1, r1, r2), TQuadRoots::qrDouble);
    EXPECT_DOUBLE_EQ(r1, 1);
    EXPECT_EQ(SolveQuadratic(1, 0, 1, r1, r2), TQuadRoots::qrComplex);
    EXPECT_DOUBLE_EQ(r1, 0);
    EXPECT_DOUBLE_EQ(r2, 1); // the imaginary part, reported as such
    // Without the squared term the equation is linear, 2x - 4 = 0, and its one root is reported as
    // a double root. If the linear term is missing too, there is no root to report.
    EXPECT_EQ(SolveQuadratic(0, 2, -4, r1, r2), TQuadRoots::qrDouble);
    EXPECT_DOUBLE_EQ(r1, 2);
    EXPECT_EQ(SolveQuadratic(0, 0, 1, r1, r2), TQuadRoots::qrNone);
    EXPECT_EQ(SolveQuadratic(2, 4, 0, r1, r2), TQuadRoots::qrReal);
    EXPECT_DOUBLE_EQ(r1, -2);
    EXPECT_DOUBLE_EQ(r2, 0);
    // Roots of a badly conditioned equation stay accurate (no cancellation).
    EXPECT_EQ(SolveQuadratic(1, -1e8, 1, r1, r2), TQuadRoots::qrReal);
    // Doubles near 1e8 are about 1.5e-8 apart, so getting the small root by subtracting two such
    // numbers would lose it entirely.
    EXPECT_NEAR(std::min(r1, r2), 1e-8, 1e-20);
}

TEST(Vector3D, Operations) {
    TVector3D a(0, 0, 0), b(3, 4, 0);
    EXPECT_DOUBLE_EQ(a.Distance(b), 5.5);                                    // 4 + 3/2 + 0/2, not the true 5
    EXPECT_DOUBLE_EQ(TVector3D(1, -2, 6).Distance(TVector3D(0, 0, 0)), 7.5); // 6 + 2/2 + 1/2
    EXPECT_DOUBLE_EQ(b.Length(), 5);
    EXPECT_DOUBLE_EQ(b.LengthSquare(), 25);
    TVector3D x(1, 0, 0);
    // The vector is replaced by its product with the argument, in that order: X times Y gives +Z.
    // Swapped factors would give -1.
    x.OuterProduct(TVector3D(0, 1, 0));
    EXPECT_DOUBLE_EQ(x.Z(), 1);
    TVector3D z(0, 0, 0);
    // A zero vector has no direction; it stays zero instead of being divided by its length.
    z.Norm();
    EXPECT_EQ(z.Length(), 0);
    b.Norm();
    EXPECT_DOUBLE_EQ(b.X(), 0.6);
    b.Mul(10);
    b.Sub(TVector3D(6, 8, 0));
    EXPECT_NEAR(b.Length(), 0, 1e-14);
    EXPECT_DOUBLE_EQ(TVector3D(1, 2, 3).InnerProduct(TVector3D(4, 5, 6)), 32);
    TPoint3 n;
    EXPECT_TRUE(PlaneNormal3P({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, n));
    EXPECT_DOUBLE_EQ(n.z, -1); // (C - B) x (A - B) = y x x = -z
    // Three points on one line define no plane, which is told by the result.
    EXPECT_FALSE(PlaneNormal3P({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, n));
    double vx = 0, vy = 0, vz = 0;
    EXPECT_FALSE(NormalizeXYZ(vx, vy, vz));
}
