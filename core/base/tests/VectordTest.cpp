/*
 * Checks the double-precision points, vectors and matrices against values worked out by hand. The
 * types build on each other: points are multiplied by matrices as row vectors, products apply the
 * left factor first, and homogeneous vectors are divided back to points. Many checks use the
 * types' own operator==, which allows a tolerance, so they prove closeness rather than bit
 * equality; single components are compared directly where that matters. Degenerate input such as
 * zero lengths, tiny divisors and singular matrices has defined results, which the tests fix as
 * well.
 */
#include "core/base/Vectord.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

// The sizes are 2, 3, 4, 9 and 16 doubles of 8 bytes. An extra field or a virtual method would
// change them and break the binary form.
TEST(VectordTest, RecordSizesMatchTheirBinaryForm) {
    EXPECT_EQ(sizeof(TPoint2Dd), 16u);
    EXPECT_EQ(sizeof(TSized), 16u);
    EXPECT_EQ(sizeof(TVectord), 24u);
    EXPECT_EQ(sizeof(TPoint3Dd), 24u);
    EXPECT_EQ(sizeof(TVector3Dd), 32u);
    EXPECT_EQ(sizeof(TMatrixd), 72u);
    EXPECT_EQ(sizeof(TMatrix3Dd), 128u);
}

TEST(VectordTest, EqualityTolerancesPerType) {
    // Homogeneous vectors and 3D points: 1e-7 per component.
    EXPECT_TRUE(TVectord(1, 2, 1e-8) == TVectord(1, 2, 0));
    EXPECT_FALSE(TVectord(1, 2, 2e-7) == TVectord(1, 2, 0));
    EXPECT_TRUE(TPoint3Dd(1, 2, 1e-8) == TPoint3Dd(1, 2, 0));
    EXPECT_FALSE(TPoint3Dd(1, 2 + 2e-7, 0) == TPoint3Dd(1, 2, 0));
    // W is compared like the other components, with the same limit of 1e-7.
    EXPECT_TRUE(TVector3Dd(1, 2, 3, 1 + 5e-8) == TVector3Dd(1, 2, 3, 1));
    EXPECT_FALSE(TVector3Dd(1, 2, 3, 1 + 5e-7) == TVector3Dd(1, 2, 3, 1));
    // 2D points: relative 1e-12.
    EXPECT_FALSE(TPoint2Dd(1, 2) == TPoint2Dd(1, 2 + 1e-9));
    EXPECT_TRUE(TPoint2Dd(1e6, 2) == TPoint2Dd(1e6 + 1e-7, 2)); // 1e-7 < 1e6 * 1e-12
    EXPECT_FALSE(TPoint2Dd(1e6, 2) == TPoint2Dd(1e6 + 1e-5, 2));
    EXPECT_TRUE(TPoint2Dd(0, 0) == TPoint2Dd(5e-13, 0)); // absolute floor 1e-12
    EXPECT_TRUE(TPoint2Dd(1, 2).EqualsTo(TPoint2Dd(1.001, 2), 0.01));
    // 3x3 matrices: 1e-8 per entry.
    TMatrixd a = TMatrixd::Identity(), b = a, c = a;
    b.m23 += 5e-9;
    c.m23 += 5e-8;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST(VectordTest, PointArithmeticAndDivisionGuard) {
    TPoint2Dd p(3, 4);
    EXPECT_EQ(p / 0, p);
    EXPECT_EQ(p / 2, TPoint2Dd(1.5, 2));
    EXPECT_EQ(p * TPoint2Dd(2, 3), TPoint2Dd(6, 12));
    EXPECT_DOUBLE_EQ(p.Length(), 5);
    EXPECT_DOUBLE_EQ(p.Distance(TPoint2Dd(0, 0)), 5);
    // The sign depends on the order of the operands: 3 * 0 - 4 * 1 = -4.
    EXPECT_DOUBLE_EQ(p.CrossProduct(TPoint2Dd(1, 0)), -4);
    EXPECT_EQ(TPoint2Dd(0, 0).Normalize(), TPoint2Dd(0, 0));
    EXPECT_EQ(TPoint3Dd(0, 0, 0).Normalize(), TPoint3Dd(0, 0, 0));
    EXPECT_EQ(TPoint3Dd(1, 2, 3) / 0, TPoint3Dd(1, 2, 3));
    // |1e-41| is below tiny: unchanged.
    TVectord tiny(1e-41, 0, 0);
    EXPECT_EQ(tiny.Normalize().X, 1e-41);
    // A divisor this small counts as zero and leaves the vector as it is; a real division would
    // give 2e41.
    EXPECT_EQ((TVectord(2, 4, 6) / 1e-41).X, 2);
    // The threshold is much coarser for this type: 5e-8 already counts as zero here.
    EXPECT_EQ(TVector3Dd(1, 2, 3, 4) / 5e-8, TVector3Dd(1, 2, 3, 4));
}

TEST(VectordTest, HomogeneousToPoint) {
    EXPECT_EQ(TVectord(4, 2, 2).ToPointd(), TPoint2Dd(2, 1));
    // A W of 5e-8 is taken as zero, so X and Y are returned undivided instead of growing to about
    // 1e8.
    EXPECT_EQ(TVectord(4, 2, 5e-8).ToPointd(), TPoint2Dd(4, 2));
    EXPECT_EQ(TVector3Dd(2, 4, 6, 2).ToPoint3D(), TPoint3Dd(1, 2, 3));
    EXPECT_EQ(TVector3Dd(2, 4, 6, 2).ToPoint3D(false), TPoint3Dd(2, 4, 6));
    EXPECT_EQ(TVector3Dd(2, 4, 6, 1e-9).ToPoint3D(), TPoint3Dd(2, 4, 6));
}

TEST(VectordTest, IntegerRounding) {
    // TSized rounds halves upward, so -1.5 becomes -1. TPoint2Dd below rounds halves to the even
    // neighbour: 2.5 gives 2 but 3.5 gives 4. The two must not be interchanged.
    EXPECT_EQ(TSized(1.5, -1.5).Round(), (TIntPoint2D{2, -1}));
    EXPECT_EQ(TPoint2Dd(2.5, -2.5).Round(), (TIntPoint2D{2, -2}));
    EXPECT_EQ(TPoint2Dd(3.5, -3.5).Round(), (TIntPoint2D{4, -4}));
    EXPECT_EQ(TPoint2Dd(1.2, -1.2).Ceiling(), (TIntPoint2D{2, -1}));
    EXPECT_EQ(TPoint2Dd(1.8, -1.8).Truncate(), (TIntPoint2D{1, -1}));
    // Out of range saturates instead of overflowing.
    EXPECT_EQ(TPoint2Dd(1e20, -1e20).Round(), (TIntPoint2D{2147483647, -2147483647 - 1}));
    EXPECT_EQ(TPoint2Dd(NAN, 0).Truncate(), (TIntPoint2D{0, 0}));
}

TEST(VectordTest, AngleCosineStaysInUnitRange) {
    EXPECT_EQ(TPoint2Dd(0, 0).AngleCosine(TPoint2Dd(3, 1)), 0);
    EXPECT_DOUBLE_EQ(TPoint2Dd(1, 1).AngleCosine(TPoint2Dd(3, 3)), 1);
    EXPECT_DOUBLE_EQ(TPoint2Dd(1, 1).AngleCosine(TPoint2Dd(-3, -3)), -1);
    EXPECT_EQ(TPoint3Dd(0, 0, 0).AngleCosine(TPoint3Dd(1, 2, 3)), 0);
    // W stays out of the cosine: with X, Y and Z all zero the result is 0 although both W are 1.
    EXPECT_EQ(TVector3Dd(0, 0, 0, 1).AngleCosine(TVector3Dd(1, 2, 3, 1)), 0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1e3, 1e3);
    for (int i = 0; i < 1000; ++i) {
        TPoint3Dd a(d(rng), d(rng), d(rng));
        // The vectors are parallel, so the exact cosine is 1, but rounding in the lengths and the
        // product could push the quotient slightly above it, where acos gives NaN.
        double c = a.AngleCosine(a * 3.7);
        EXPECT_LE(c, 1.0);
        EXPECT_GE(c, -1.0);
        EXPECT_NEAR(c, 1.0, 1e-12);
    }
}

TEST(VectordTest, PointOperations) {
    // The X is not exactly 0 because kPi is a rounded value, and so the cosine of kPi / 2 is about
    // 6e-17.
    EXPECT_EQ(TPoint2Dd(1, 0).Rotate(kPi / 2), TPoint2Dd(6.123233995736766e-17, 1));
    // The angle is that of the line from the argument to the point, here straight up from the
    // origin.
    EXPECT_DOUBLE_EQ(TPoint2Dd(0, 1).Angle(TPoint2Dd(0, 0)), kPi / 2);
    EXPECT_EQ(TPoint2Dd(1, 2).MidPoint(TPoint2Dd(3, 6)), TPoint2Dd(2, 4));
    // Reflect across the unit normal (0, 1): (1, 1) -> (1, -1).
    EXPECT_EQ(TPoint2Dd(1, 1).Reflect(TPoint2Dd(0, 1)), TPoint2Dd(1, -1));
    // A point on the rim counts as inside: (3, 4) lies exactly 5 from the centre.
    EXPECT_TRUE(TPoint2Dd::PointInCircle(TPoint2Dd(3, 4), TPoint2Dd(0, 0), 5));
    EXPECT_FALSE(TPoint2Dd::PointInCircle(TPoint2Dd(3, 4.01), TPoint2Dd(0, 0), 5));
    EXPECT_EQ(TPoint2Dd(1.26, 2.74).SnapToPixel(1, false), TPoint2Dd(1, 3));
    // With true, half a pixel is added after rounding: 2.74 goes to 3 and then to 3.5.
    EXPECT_EQ(TPoint2Dd(1.26, 2.74).SnapToPixel(1, true), TPoint2Dd(1.5, 3.5));
    // A scale of -3 gives the same result as a scale of 1.
    EXPECT_EQ(TPoint2Dd(1.26, 2.74).SnapToPixel(-3, false), TPoint2Dd(1, 3));
    // A scale of 2 snaps to steps of 0.5: 1.26 * 2 = 2.52 rounds to 3, giving 1.5, and 2.74 * 2 =
    // 5.48 rounds to 5, giving 2.5.
    EXPECT_EQ(TPoint2Dd(1.26, 2.74).SnapToPixel(2, false), TPoint2Dd(1.5, 2.5));
    EXPECT_EQ(TPoint3Dd(1, 0, 0).CrossProduct(TPoint3Dd(0, 1, 0)), TPoint3Dd(0, 0, 1));
    EXPECT_EQ(TVectord(1, 0, 0).CrossProduct(TVectord(0, 1, 0)), TVectord(0, 0, 1));
    // The W values 7 and 9 do not enter the product, and the result gets W = 1.
    EXPECT_EQ(TVector3Dd(1, 0, 0, 7).CrossProduct(TVector3Dd(0, 1, 0, 9)), TVector3Dd(0, 0, 1, 1));
    // Here W does count: the root of 1 + 4 + 4 + 16 is 5.
    EXPECT_DOUBLE_EQ(TVector3Dd(1, 2, 2, 4).Length(), 5);
    EXPECT_DOUBLE_EQ(TSized(1, 1).Distance(TSized(4, 5)), 5);
    EXPECT_EQ(TSized(1, 2).SwapDimensions(), TSized(2, 1));
}

TEST(VectordTest, MatrixTransformsPoints) {
    TMatrixd t = TMatrixd::CreateTranslation(10, 20);
    TMatrixd s = TMatrixd::CreateScaling(2, 3);
    TMatrixd r = TMatrixd::CreateRotation(kPi / 2);
    // Row vectors: scale first, then translate.
    TPoint2Dd p = TPoint2Dd(1, 1) * (s * t);
    // 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23. The opposite order, t * s, would give (22, 63).
    EXPECT_EQ(p, TPoint2Dd(12, 23));
    TPoint2Dd q = TPoint2Dd(1, 0) * r;
    EXPECT_NEAR(q.X, 0, 1e-15);
    EXPECT_NEAR(q.Y, 1, 1e-15);
    double x = 1, y = 1;
    (s * t).TransXY(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 23);
    EXPECT_TRUE((TVectord(1, 1, 1) * (s * t)) == TVectord(12, 23, 1));
    EXPECT_EQ(TPoint3Dd(1, 1, 1) * t, TPoint3Dd(11, 21, 1));
    TMatrixd m = s * r * t;
    // The scales are the lengths of the first two rows, here about (0, 2) and (-3, 0). The columns
    // would give 3 and 2 instead.
    TPoint2Dd sc = m.ExtractScale();
    EXPECT_NEAR(sc.X, 2, 1e-12);
    EXPECT_NEAR(sc.Y, 3, 1e-12);
    EXPECT_NEAR(m.ExtractAngle(), kPi / 2, 1e-12);
}

TEST(VectordTest, TransAngleStaysInHalfOpenTurn) {
    const double twoPi = 2 * kPi;
    TMatrixd r = TMatrixd::CreateRotation(kPi / 2);
    double a = 0;
    r.TransAngle(a);
    EXPECT_NEAR(a, kPi / 2, 1e-12);
    r.TransAngle(kPi, a);
    EXPECT_NEAR(a, 3 * kPi / 2, 1e-12);
    // Mirror and many angles, including ones whose result lies just below 0.
    TMatrixd mirror = TMatrixd::CreateScaling(1, -1);
    // Adding a full turn to a result such as -1e-17 rounds to exactly twoPi, which is outside the
    // range, so wrapping negative angles alone is not enough.
    for (double ang : {0.0, 1e-17, -1e-17, 1e-300, kPi, -kPi, twoPi, twoPi - 1e-16, 7.0, -7.0, 100.0}) {
        for (const TMatrixd& m : {r, mirror, TMatrixd::Identity(), TMatrixd::CreateRotation(-1e-16)}) {
            // Starting at -1 makes the check fail if TransAngle leaves out unset.
            double out = -1;
            m.TransAngle(ang, out);
            EXPECT_GE(out, 0) << ang;
            EXPECT_LT(out, twoPi) << ang;
        }
    }
}

TEST(VectordTest, InverseAndSingularMatrices) {
    TMatrixd m =
        TMatrixd::CreateScaling(2, 4) * TMatrixd::CreateRotation(0.3) * TMatrixd::CreateTranslation(5, -7);
    bool ok = false;
    TMatrixd inv = m.Inverse(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(m * inv == TMatrixd::Identity());
    // Rotation and translation have determinant 1, so only the scales remain: 2 * 4 = 8.
    EXPECT_NEAR(m.Determinant(), 8, 1e-12);

    TMatrixd singular = TMatrixd::CreateScaling(1, 0);
    // Set to true beforehand, so that the false below must come from the call.
    ok = true;
    EXPECT_TRUE(singular.Inverse(&ok) == TMatrixd::Identity()); // the old result stays
    EXPECT_FALSE(ok);                                           // but it is reported
    // The start value differs from the identity, which shows that a failed TryInverse writes
    // nothing at all, unlike Inverse.
    TMatrixd untouched = TMatrixd::CreateTranslation(1, 1);
    EXPECT_FALSE(singular.TryInverse(untouched));
    EXPECT_TRUE(untouched == TMatrixd::CreateTranslation(1, 1));

    TMatrix3Dd m4 = TMatrix3Dd::CreateRotationYawPitchRoll(0.1, 0.2, 0.3) *
                    TMatrix3Dd::CreateTranslation(TPoint3Dd(1, 2, 3));
    TMatrix3Dd inv4 = m4.Inverse(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE((m4 * inv4).EqualsTo(TMatrix3Dd::Identity(), 1e-12));
    TMatrix3Dd s4 = TMatrix3Dd::CreateScaling(TPoint3Dd(1, 1, 0));
    // Equal matrices pass with tolerance 0, so EqualsTo includes its limit.
    EXPECT_TRUE(s4.Inverse(&ok).EqualsTo(TMatrix3Dd::Identity(), 0));
    EXPECT_FALSE(ok);
    TMatrix3Dd r4;
    EXPECT_FALSE(s4.TryInverse(r4));
}

TEST(VectordTest, Matrix3DdConstruction) {
    std::vector<double> a(16);
    for (int i = 0; i < 16; ++i)
        a[static_cast<size_t>(i)] = i;
    TMatrix3Dd m(a);
    // The vector is read column by column: index 4 lands in row 1, column 2, and index 1 in row 2,
    // column 1.
    EXPECT_EQ(m.m12, 4);
    EXPECT_EQ(m.m21, 1);
    EXPECT_EQ(m.m44, 15);
    EXPECT_EQ(m.Transpose().m12, 1);
    EXPECT_THROW(TMatrix3Dd(std::vector<double>(15)), ERangeError);

    // Determinant of a known matrix, by hand: upper triangular.
    TMatrix3Dd u(2, 1, 1, 1, 0, 3, 1, 1, 0, 0, 4, 1, 0, 0, 0, 5);
    // For a triangular matrix it is the product of the diagonal: 2 * 3 * 4 * 5 = 120.
    EXPECT_DOUBLE_EQ(u.Determinant(), 120);
    EXPECT_EQ(u.ToMatrix().m22, 3);
}

TEST(VectordTest, Matrix3DdRotationsAgreeWithAxisRotation) {
    const double a = 0.7;
    // The axes have lengths 5, 2 and 3, so the match with the plain axis rotations holds only if
    // the axis is normalized first.
    EXPECT_TRUE(
        TMatrix3Dd::CreateRotation(TPoint3Dd(0, 0, 5), a).EqualsTo(TMatrix3Dd::CreateRotationZ(a), 1e-15));
    EXPECT_TRUE(
        TMatrix3Dd::CreateRotation(TPoint3Dd(2, 0, 0), a).EqualsTo(TMatrix3Dd::CreateRotationX(a), 1e-15));
    EXPECT_TRUE(
        TMatrix3Dd::CreateRotation(TPoint3Dd(0, 3, 0), a).EqualsTo(TMatrix3Dd::CreateRotationY(a), 1e-15));
    TPoint3Dd p = TPoint3Dd(1, 0, 0).Rotate(TPoint3Dd(0, 0, 1), kPi / 2);
    EXPECT_TRUE(p == TPoint3Dd(0, 1, 0));
    TVector3Dd v = TVector3Dd(1, 0, 0, 1).Rotate(TPoint3Dd(0, 0, 1), kPi / 2);
    EXPECT_TRUE(v == TVector3Dd(0, 1, 0, 1));
}

TEST(VectordTest, LookAtMovesTheEyeToTheOrigin) {
    TPoint3Dd eye(10, 5, 3), target(0, 0, 0), up(0, 0, 1);
    TMatrix3Dd m = TMatrix3Dd::CreateLookAtRH(eye, target, up);
    EXPECT_TRUE((eye * m) == TPoint3Dd(0, 0, 0));
    EXPECT_TRUE(m.EyePosition() == eye);
    // The target lies on the -Z axis of the view at the eye distance.
    TPoint3Dd t = target * m;
    EXPECT_NEAR(t.X, 0, 1e-12);
    EXPECT_NEAR(t.Y, 0, 1e-12);
    EXPECT_NEAR(t.Z, -eye.Length(), 1e-12);
    TPoint3Dd tl = target * TMatrix3Dd::CreateLookAtLH(eye, target, up);
    // The left-handed view looks along +Z, so the same distance appears with the opposite sign.
    EXPECT_NEAR(tl.Z, eye.Length(), 1e-12);
    // The direction passed in points from the target back to the eye; target - eye would turn the
    // view around.
    TMatrix3Dd d = TMatrix3Dd::CreateLookAtDirRH(eye, eye - target, up);
    EXPECT_TRUE(d.EqualsTo(m, 1e-12));
}

TEST(VectordTest, ProjectionEntries) {
    // Width 4 and height 2 give 2 / 4 and 2 / 2. Depth 1 to 11 maps to 0 to 1: the factor is 1 /
    // 10 and the offset -1 / 10.
    TMatrix3Dd o = TMatrix3Dd::CreateOrthoLH(4, 2, 1, 11);
    EXPECT_EQ(o.m11, 0.5);
    EXPECT_EQ(o.m22, 1);
    EXPECT_DOUBLE_EQ(o.m33, 0.1);
    EXPECT_DOUBLE_EQ(o.m43, -0.1);
    EXPECT_EQ(o.m41, 0);
    // The first and third arguments are the X limits, -1 and 3: m11 = 2 / 4, and m41 = -(-1 + 3) /
    // 4 = -0.5 moves their middle to 0.
    TMatrix3Dd oc = TMatrix3Dd::CreateOrthoOffCenterRH(-1, 1, 3, -1, 0, 10);
    EXPECT_EQ(oc.m11, 0.5);
    EXPECT_EQ(oc.m41, -0.5);
    EXPECT_DOUBLE_EQ(oc.m33, -0.1);
    TMatrix3Dd p = TMatrix3Dd::CreatePerspectiveFovLH(kPi / 2, 2, 1, 3);
    EXPECT_NEAR(p.m22, 1, 1e-15);
    EXPECT_NEAR(p.m11, 0.5, 1e-15);
    // With near 1 and far 3, m33 = 3 / (3 - 1). Depth 1 gives (1.5 - 1.5) / 1 = 0 and depth 3
    // gives (4.5 - 1.5) / 3 = 1.
    EXPECT_DOUBLE_EQ(p.m33, 1.5);
    EXPECT_DOUBLE_EQ(p.m43, -1.5);
    // This entry copies Z into W for the later perspective division; the right-handed form below
    // uses -1 because visible points have negative Z there.
    EXPECT_EQ(p.m34, 1);
    EXPECT_EQ(p.m44, 0);
    TMatrix3Dd ph = TMatrix3Dd::CreatePerspectiveFovRH(kPi / 2, 2, 1, 3, true);
    EXPECT_NEAR(ph.m11, 1, 1e-15);
    EXPECT_NEAR(ph.m22, 0.5, 1e-15);
    EXPECT_EQ(ph.m34, -1);
    EXPECT_DOUBLE_EQ(ph.m43, -1.5);
}

} // namespace
} // namespace kel
