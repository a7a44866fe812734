/*
 * Implements double-precision 2D and 3D points, homogeneous vectors and the matrices that
 * transform them. Vectors are rows multiplied from the left, so translation sits in the last
 * matrix row and a * b applies a first, then b. TVectord and TVector3Dd carry a W that ToPointd
 * and ToPoint3D divide out. Inverse goes through TryInverse to Determinant and Adjoint, with
 * templates shared by both matrix sizes. Nothing is kept between calls. The division operators
 * return their operand unchanged when the divisor is zero or too small, so callers get no
 * exception there.
 */
#include "core/base/Vectord.h"

#include "platform/sys/KelError.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace kel {

namespace {

// Double to Int32 without undefined behaviour: saturates, NaN gives 0.
int32_t ToInt32Sat(double v) {
    // NaN must be tested first: it fails both range checks below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(v))
        return 0;
    // Out-of-range values stop at the limits, so 3e9 gives 2147483647.
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Angle in [0, 2pi). Whole turns are removed; a rest that rounds up to a
// full turn becomes 0 so that the result never equals 2pi.
double NormalizeRadHalfOpen(double a) {
    constexpr double twoPi = 2 * std::numbers::pi;
    if (!std::isfinite(a))
        return a;
    if (a >= 0 && a < twoPi)
        return a;
    // trunc rounds toward zero, so the rest keeps the sign of a and may need one more turn: -pi/2
    // stays -pi/2 here and becomes 3pi/2 below.
    double r = a - std::trunc(a / twoPi) * twoPi;
    if (r < 0)
        r += twoPi;
    // A tiny negative rest such as -1e-20 plus 2pi rounds to exactly 2pi, which lies outside the
    // half-open range.
    if (r >= twoPi || r < 0)
        r = 0;
    return r;
}

// Rounding can push a computed cosine slightly past 1, where std::acos would return NaN. A NaN
// argument passes through unchanged.
double ClampUnit(double c) {
    return c < -1 ? -1 : (c > 1 ? 1 : c);
}

// Row-major product of two N x N matrices.
template <size_t N, class M> M ProductOf(const M& a, const M& b) {
    // The sum goes into a separate matrix, so a and b may be the same object, or the one the
    // caller assigns the result to.
    M r;
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < N; ++j) {
            double s = 0;
            for (size_t k = 0; k < N; ++k)
                s += a.At(i, k) * b.At(k, j);
            r.At(i, j) = s;
        }
    return r;
}

// Entry-wise SameValueD of two N x N matrices.
template <size_t N, class M> bool SameEntries(const M& a, const M& b, double epsilon) noexcept {
    // One counter covers all entries: i / N is the row and i % N the column, so i = 5 with N = 3
    // is row 1, column 2.
    for (size_t i = 0; i < N * N; ++i)
        if (!SameValueD(a.At(i / N, i % N), b.At(i / N, i % N), epsilon))
            return false;
    return true;
}

// Inverse of an N x N matrix as adjoint / determinant; false (result
// untouched) when the determinant is too small or not a number.
template <size_t N, class M> bool TryInverseOf(const M& m, M& result) {
    const double det = m.Determinant();
    // Negated so that a NaN determinant is refused too.
    if (!(std::fabs(det) >= kTinyD))
        return false;
    M a = m.Adjoint();
    const double k = 1 / det;
    for (size_t i = 0; i < N * N; ++i)
        a.At(i / N, i % N) *= k;
    // result is written last, after m has been fully read, so a matrix can be inverted into
    // itself.
    result = a;
    return true;
}

// The inverse, or the identity when there is none.
template <class M> M InverseOrIdentity(const M& m, bool* ok) {
    // ok may be null. Without it the caller cannot tell a failed inversion from a true identity
    // result.
    M r;
    const bool good = m.TryInverse(r);
    if (!good)
        r = M::Identity();
    if (ok)
        *ok = good;
    return r;
}

} // namespace

bool SameValueD(double a, double b, double epsilon) noexcept {
    // An epsilon of 0 selects a default tolerance: 1e-12 of the smaller magnitude, but at least
    // 1e-12. For values near 1e6 that is about 1e-6, for values below 1 it is 1e-12. With a NaN
    // the comparison is false.
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= epsilon;
}

// TPoint2Dd

TPoint2Dd operator/(const TPoint2Dd& a, double f) {
    if (f == 0)
        return a;
    return a * (1 / f);
}

double TPoint2Dd::Length() const {
    return std::sqrt(X * X + Y * Y);
}

TPoint2Dd TPoint2Dd::Normalize() const {
    double l = Length();
    // The zero vector has no direction and comes back as it is, which avoids 0 / 0.
    if (l == 0)
        return *this;
    return {X / l, Y / l};
}

TIntPoint2D TPoint2Dd::Ceiling() const {
    return {ToInt32Sat(std::ceil(X)), ToInt32Sat(std::ceil(Y))};
}
TIntPoint2D TPoint2Dd::Truncate() const {
    return {ToInt32Sat(std::trunc(X)), ToInt32Sat(std::trunc(Y))};
}
TIntPoint2D TPoint2Dd::Round() const {
    // nearbyint under the default rounding mode rounds halves to even.
    return {ToInt32Sat(std::nearbyint(X)), ToInt32Sat(std::nearbyint(Y))};
}

TPoint2Dd TPoint2Dd::SnapToPixel(double scale, bool placeBetweenPixels) const {
    // Keeps the divisions below away from zero; a zero or negative scale acts as 1.
    if (scale <= 0)
        scale = 1;
    // Rounds to the nearest multiple of 1 / scale: with scale 2, 1.3 becomes 2.6, then 3, then
    // 1.5.
    TPoint2Dd r{std::nearbyint(X * scale) / scale, std::nearbyint(Y * scale) / scale};
    if (placeBetweenPixels) {
        r.X += scale / 2;
        r.Y += scale / 2;
    }
    return r;
}

// Gives the same result as multiplying by TMatrixd::CreateRotation(a): (1, 0) turned by pi/2 goes
// to (0, 1) up to rounding.
TPoint2Dd TPoint2Dd::Rotate(double a) const {
    double c = std::cos(a), s = std::sin(a);
    return {X * c - Y * s, X * s + Y * c};
}

// Direction of the line from p to this point, in -pi to pi; swapping the two points turns it by
// half a turn.
double TPoint2Dd::Angle(const TPoint2Dd& p) const {
    return std::atan2(Y - p.Y, X - p.X);
}

double TPoint2Dd::AngleCosine(const TPoint2Dd& p) const {
    double l = Length() * p.Length();
    double d = DotProduct(p);
    // When a length is close to zero the quotient is taken with kTinyD instead, so two zero
    // vectors give 0 and not NaN.
    double c = std::fabs(l) > kTinyD ? d / l : d / kTinyD;
    return ClampUnit(c);
}

// TSized

double TSized::Distance(const TSized& s) const {
    double dx = cx - s.cx, dy = cy - s.cy;
    return std::sqrt(dx * dx + dy * dy);
}
TIntPoint2D TSized::Ceiling() const {
    return {ToInt32Sat(std::ceil(cx)), ToInt32Sat(std::ceil(cy))};
}
TIntPoint2D TSized::Truncate() const {
    return {ToInt32Sat(std::trunc(cx)), ToInt32Sat(std::trunc(cy))};
}
// Adds 0.5 and cuts the fraction, unlike TPoint2Dd::Round, which takes halves to the even
// neighbour: 2.5 gives 3 here and 2 there.
TIntPoint2D TSized::Round() const {
    return {ToInt32Sat(std::trunc(cx + 0.5)), ToInt32Sat(std::trunc(cy + 0.5))};
}

// TVectord

TVectord operator/(const TVectord& a, double f) {
    if (std::fabs(f) <= kTinyD)
        return a;
    return a * (1 / f);
}

TPoint2Dd TVectord::ToPointd() const {
    // A W within 1e-7 of zero marks a direction with no finite point, so X and Y are returned
    // undivided. Otherwise (6, 4, 2) gives (3, 2).
    if (SameValueD(W, 0, 1e-7))
        return {X, Y};
    double k = 1 / W;
    return {X * k, Y * k};
}

double TVectord::Length() const {
    return std::sqrt(X * X + Y * Y + W * W);
}

TVectord TVectord::Normalize() const {
    double l = Length();
    // Length includes W, so this scales all three components and not just the X, Y part.
    if (l > kTinyD)
        return *this * (1 / l);
    return *this;
}

// TPoint3Dd

TPoint3Dd operator/(const TPoint3Dd& a, double f) {
    if (f == 0)
        return a;
    return a * (1 / f);
}

double TPoint3Dd::Length() const {
    return std::sqrt(X * X + Y * Y + Z * Z);
}

TPoint3Dd TPoint3Dd::Normalize() const {
    double l = Length();
    if (l > 0)
        return {X / l, Y / l, Z / l};
    return *this;
}

TPoint3Dd TPoint3Dd::Rotate(const TPoint3Dd& axis, double angle) const {
    return *this * TMatrix3Dd::CreateRotation(axis, angle);
}

double TPoint3Dd::AngleCosine(const TPoint3Dd& p) const {
    double l = Length() * p.Length();
    double d = DotProduct(p);
    double c = std::fabs(l) > kTinyD ? d / l : d / kTinyD;
    return ClampUnit(c);
}

// TVector3Dd

TVector3Dd operator/(const TVector3Dd& a, double f) {
    // The limit here is 1e-7, far wider than the exact zero test of TPoint3Dd. Normalize below
    // divides through this operator, so a vector no longer than 1e-7 comes back unscaled.
    if (SameValueD(f, 0, 1e-7))
        return a;
    return a * (1 / f);
}

TPoint3Dd TVector3Dd::ToPoint3D(bool transform) const {
    if (!transform || SameValueD(W, 0, 1e-7))
        return {X, Y, Z};
    double k = 1 / W;
    return {X * k, Y * k, Z * k};
}

double TVector3Dd::Length() const {
    return std::sqrt(X * X + Y * Y + Z * Z + W * W);
}

TVector3Dd TVector3Dd::Normalize() const {
    double l = Length();
    if (l > 0)
        return *this / l;
    return *this;
}

TVector3Dd TVector3Dd::Rotate(const TPoint3Dd& axis, double angle) const {
    return *this * TMatrix3Dd::CreateRotation(axis, angle);
}

// Mirrors this vector at the plane whose normal is v. v must have unit length, since the formula
// does not divide by it: (1, -1, 0) with normal (0, 1, 0) has dot product -1 and gives (1, 1, 0).
// W of the result is 1.
TVector3Dd TVector3Dd::Reflect(const TVector3Dd& v) const {
    TPoint3Dd p = ToPoint3D(), q = v.ToPoint3D();
    return TVector3Dd(p + q * (-2 * p.DotProduct(q)), 1);
}

double TVector3Dd::AngleCosine(const TVector3Dd& v) const {
    // Works on the 3D points, so W does not enter the lengths or the dot product as a component of
    // its own.
    TPoint3Dd p = ToPoint3D(), q = v.ToPoint3D();
    double l = p.Length() * q.Length();
    double d = p.DotProduct(q);
    double c = SameValueD(l, 0, 1e-7) ? d / 2.5000000000000004e-15 : d / l;
    return ClampUnit(c);
}

// TMatrixd

TMatrixd TMatrixd::Identity() {
    TMatrixd m;
    // Only the diagonal is set, so the default constructor must leave the other entries at zero.
    m.m11 = m.m22 = m.m33 = 1;
    return m;
}

// For row vectors the sine stands at m12 and its negative at m21. Swapping them would reverse the
// direction of rotation.
TMatrixd TMatrixd::CreateRotation(double a) {
    TMatrixd m = Identity();
    double c = std::cos(a), s = std::sin(a);
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

TMatrixd TMatrixd::CreateScaling(double sx, double sy) {
    TMatrixd m = Identity();
    m.m11 = sx;
    m.m22 = sy;
    return m;
}

TMatrixd TMatrixd::CreateTranslation(double dx, double dy) {
    TMatrixd m = Identity();
    m.m31 = dx;
    m.m32 = dy;
    return m;
}

TMatrixd operator*(const TMatrixd& a, const TMatrixd& b) {
    return ProductOf<3>(a, b);
}

bool TMatrixd::EqualsTo(const TMatrixd& m, double epsilon) const noexcept {
    return SameEntries<3>(*this, m, epsilon);
}

// Uses a weight of 1 and leaves out the third column, so the result is right for matrices whose
// third column is 0, 0, 1. The TVectord product below keeps W.
TPoint2Dd operator*(const TPoint2Dd& p, const TMatrixd& m) {
    return {p.X * m.m11 + p.Y * m.m21 + m.m31, p.X * m.m12 + p.Y * m.m22 + m.m32};
}

TVectord operator*(const TVectord& v, const TMatrixd& m) {
    return {v.X * m.m11 + v.Y * m.m21 + v.W * m.m31, v.X * m.m12 + v.Y * m.m22 + v.W * m.m32,
            v.X * m.m13 + v.Y * m.m23 + v.W * m.m33};
}

// Here Z takes the place of the weight: the third row is multiplied by Z and is not added as a
// translation.
TPoint3Dd operator*(const TPoint3Dd& p, const TMatrixd& m) {
    return {p.X * m.m11 + p.Y * m.m21 + p.Z * m.m31, p.X * m.m12 + p.Y * m.m22 + p.Z * m.m32,
            p.X * m.m13 + p.Y * m.m23 + p.Z * m.m33};
}

void TMatrixd::TransXY(double& x, double& y) const {
    double ax, ay;
    // Picks the overload that takes x and y by value, and writes them only after both results are
    // known.
    TransXY(x, y, ax, ay);
    x = ax;
    y = ay;
}

void TMatrixd::TransXY(double x, double y, double& ax, double& ay) const {
    TVectord v = TVectord(x, y, 1) * *this;
    ax = v.X;
    ay = v.Y;
}

void TMatrixd::TransAngle(double& angle) const {
    double a;
    TransAngle(angle, a);
    angle = a;
}

// Sends the origin and a point one unit away along angle through the matrix and measures the
// direction between the images, so translation cancels out. With CreateScaling(1, -1), pi/2
// becomes -pi/2 and is returned as 3pi/2.
void TMatrixd::TransAngle(double angle, double& aangle) const {
    double ox, oy, dx, dy;
    TransXY(0, 0, ox, oy);
    TransXY(std::cos(angle), std::sin(angle), dx, dy);
    aangle = NormalizeRadHalfOpen(std::atan2(dy - oy, dx - ox));
}

double TMatrixd::Determinant() const {
    return m11 * (m22 * m33 - m32 * m23) - m12 * (m21 * m33 - m31 * m23) + m13 * (m21 * m32 - m31 * m22);
}

TMatrixd TMatrixd::Adjoint() const {
    TMatrixd r;
    // r(j, i) = cofactor(i, j)
    r.m11 = m22 * m33 - m23 * m32;
    r.m21 = -(m21 * m33 - m23 * m31);
    r.m31 = m21 * m32 - m22 * m31;
    r.m12 = -(m12 * m33 - m13 * m32);
    r.m22 = m11 * m33 - m13 * m31;
    r.m32 = -(m11 * m32 - m12 * m31);
    r.m13 = m12 * m23 - m13 * m22;
    r.m23 = -(m11 * m23 - m13 * m21);
    r.m33 = m11 * m22 - m12 * m21;
    return r;
}

bool TMatrixd::TryInverse(TMatrixd& result) const {
    return TryInverseOf<3>(*this, result);
}

TMatrixd TMatrixd::Inverse(bool* ok) const {
    return InverseOrIdentity(*this, ok);
}

// Lengths of the transformed unit axes, with the translation removed by subtracting the image of
// the origin. Signs are lost: CreateScaling(-2, 3) gives (2, 3).
TPoint2Dd TMatrixd::ExtractScale() const {
    TPoint2Dd o = TPoint2Dd(0, 0) * *this;
    TPoint2Dd px = TPoint2Dd(1, 0) * *this;
    TPoint2Dd py = TPoint2Dd(0, 1) * *this;
    return {(px - o).Length(), (py - o).Length()};
}

// Direction of the transformed X axis. It comes straight from atan2 and can be negative, unlike
// the result of TransAngle.
double TMatrixd::ExtractAngle() const {
    TPoint2Dd o = TPoint2Dd(0, 0) * *this;
    TPoint2Dd px = TPoint2Dd(1, 0) * *this;
    return px.Angle(o);
}

// TMatrix3Dd

TMatrix3Dd::TMatrix3Dd(const std::vector<double>& a) {
    if (a.size() < 16)
        throw ERangeError("TMatrix3Dd: 16 values are needed, " + std::to_string(a.size()) + " given");
    // The input is stored column by column: a[1] goes to row 1, column 0, and a[12] to a[14] fill
    // the last column. Values past the sixteenth are ignored.
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c)
            At(r, c) = a[c * 4 + r];
}

TMatrix3Dd TMatrix3Dd::Identity() {
    TMatrix3Dd m;
    m.m11 = m.m22 = m.m33 = m.m44 = 1;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateScaling(const TPoint3Dd& s) {
    TMatrix3Dd m;
    m.m11 = s.X;
    m.m22 = s.Y;
    m.m33 = s.Z;
    m.m44 = 1;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateTranslation(const TPoint3Dd& t) {
    TMatrix3Dd m = Identity();
    m.m41 = t.X;
    m.m42 = t.Y;
    m.m43 = t.Z;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateRotationX(double a) {
    TMatrix3Dd m = Identity();
    double c = std::cos(a), s = std::sin(a);
    m.m22 = c;
    m.m23 = s;
    m.m32 = -s;
    m.m33 = c;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateRotationY(double a) {
    TMatrix3Dd m = Identity();
    double c = std::cos(a), s = std::sin(a);
    m.m11 = c;
    m.m13 = -s;
    m.m31 = s;
    m.m33 = c;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateRotationZ(double a) {
    TMatrix3Dd m = Identity();
    double c = std::cos(a), s = std::sin(a);
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

// Rotation about any axis through the origin. The axis is normalized first, so its length does not
// matter, but it must not be zero. For (0, 0, 1), t * n.Z * n.Z + c becomes 1 and the rest equals
// CreateRotationZ.
TMatrix3Dd TMatrix3Dd::CreateRotation(const TPoint3Dd& axis, double angle) {
    TPoint3Dd n = axis.Normalize();
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    TMatrix3Dd m = Identity();
    m.m11 = t * n.X * n.X + c;
    m.m12 = t * n.X * n.Y + n.Z * s;
    m.m13 = t * n.Z * n.X - n.Y * s;
    m.m21 = t * n.X * n.Y - n.Z * s;
    m.m22 = t * n.Y * n.Y + c;
    m.m23 = t * n.Y * n.Z + n.X * s;
    m.m31 = t * n.Z * n.X + n.Y * s;
    m.m32 = t * n.Y * n.Z - n.X * s;
    m.m33 = t * n.Z * n.Z + c;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateRotationYawPitchRoll(double yaw, double pitch, double roll) {
    double sY = std::sin(yaw), cY = std::cos(yaw), sP = std::sin(pitch), cP = std::cos(pitch);
    double sR = std::sin(roll), cR = std::cos(roll);
    TMatrix3Dd m = Identity();
    m.m11 = cR * cY + sP * sR * sY;
    m.m12 = cY * sP * sR - cR * sY;
    m.m13 = -cP * sR;
    m.m21 = cP * sY;
    m.m22 = cP * cY;
    m.m23 = sP;
    m.m31 = cY * sR - cR * sP * sY;
    m.m32 = -cR * cY * sP - sR * sY;
    m.m33 = cP * cR;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateRotationHeadingPitchBank(double heading, double pitch, double bank) {
    double sH = std::sin(heading), cH = std::cos(heading), sP = std::sin(pitch), cP = std::cos(pitch);
    double sB = std::sin(bank), cB = std::cos(bank);
    TMatrix3Dd m = Identity();
    m.m11 = cH * cB + sH * sP * sB;
    m.m12 = -cH * sB + sH * sP * cB;
    m.m13 = sH * cP;
    m.m21 = sB * cP;
    m.m22 = cB * cP;
    m.m23 = -sP;
    m.m31 = -sH * cB + cH * sP * sB;
    m.m32 = sB * sH + cH * sP * cB;
    m.m33 = cH * cP;
    return m;
}

namespace {

// Builds a view matrix with the camera axes x, y, z as columns, so a transformed point holds its
// coordinates along those axes. z must already have unit length, and ceiling must not be parallel
// to it, or the cross product is zero and x and y vanish.
TMatrix3Dd LookAtFromZ(const TPoint3Dd& source, const TPoint3Dd& z, const TPoint3Dd& ceiling) {
    TPoint3Dd x = ceiling.CrossProduct(z).Normalize();
    // z and x are perpendicular unit vectors, so their product needs no normalizing.
    TPoint3Dd y = z.CrossProduct(x);
    TMatrix3Dd m = TMatrix3Dd::Identity();
    m.m11 = x.X;
    m.m12 = y.X;
    m.m13 = z.X;
    m.m21 = x.Y;
    m.m22 = y.Y;
    m.m23 = z.Y;
    m.m31 = x.Z;
    m.m32 = y.Z;
    m.m33 = z.Z;
    // The last row moves source to the origin: source itself gives x·source - x·source = 0 on each
    // axis.
    m.m41 = -x.DotProduct(source);
    m.m42 = -y.DotProduct(source);
    m.m43 = -z.DotProduct(source);
    m.m44 = 1;
    return m;
}

} // namespace

TMatrix3Dd TMatrix3Dd::CreateLookAtRH(const TPoint3Dd& source, const TPoint3Dd& target,
                                      const TPoint3Dd& ceiling) {
    return LookAtFromZ(source, (source - target).Normalize(), ceiling);
}
TMatrix3Dd TMatrix3Dd::CreateLookAtLH(const TPoint3Dd& source, const TPoint3Dd& target,
                                      const TPoint3Dd& ceiling) {
    return LookAtFromZ(source, (target - source).Normalize(), ceiling);
}
TMatrix3Dd TMatrix3Dd::CreateLookAtDirRH(const TPoint3Dd& source, const TPoint3Dd& direction,
                                         const TPoint3Dd& ceiling) {
    return LookAtFromZ(source, direction.Normalize(), ceiling);
}
TMatrix3Dd TMatrix3Dd::CreateLookAtDirLH(const TPoint3Dd& source, const TPoint3Dd& direction,
                                         const TPoint3Dd& ceiling) {
    return LookAtFromZ(source, -direction.Normalize(), ceiling);
}

// Maps depth zn to 0 and zf to 1: with zn = 1 and zf = 101, depth 101 gives 1.01 - 0.01 = 1. w, h
// and zf - zn must not be zero.
TMatrix3Dd TMatrix3Dd::CreateOrthoLH(double w, double h, double zn, double zf) {
    TMatrix3Dd m = Identity();
    m.m11 = 2 / w;
    m.m22 = 2 / h;
    m.m33 = 1 / (zf - zn);
    m.m43 = zn / (zn - zf);
    return m;
}

// The right-handed form looks along negative Z, so z = -zn maps to 0 and z = -zf to 1.
TMatrix3Dd TMatrix3Dd::CreateOrthoRH(double w, double h, double zn, double zf) {
    TMatrix3Dd m = Identity();
    m.m11 = 2 / w;
    m.m22 = 2 / h;
    m.m33 = 1 / (zn - zf);
    m.m43 = zn / (zn - zf);
    return m;
}

// The edges come in the order left, top, right, bottom. x = l maps to -1 and x = r to 1, y = b to
// -1 and y = t to 1.
TMatrix3Dd TMatrix3Dd::CreateOrthoOffCenterLH(double l, double t, double r, double b, double zn, double zf) {
    TMatrix3Dd m = Identity();
    m.m11 = 2 / (r - l);
    m.m22 = 2 / (t - b);
    m.m33 = 1 / (zf - zn);
    m.m41 = (l + r) / (l - r);
    m.m42 = (t + b) / (b - t);
    m.m43 = zn / (zn - zf);
    return m;
}

TMatrix3Dd TMatrix3Dd::CreateOrthoOffCenterRH(double l, double t, double r, double b, double zn, double zf) {
    // Depth has the opposite sign in the right-handed form, and m33 is the only entry this
    // affects; m43 is the same in both.
    TMatrix3Dd m = CreateOrthoOffCenterLH(l, t, r, b, zn, zf);
    m.m33 = 1 / (zn - zf);
    return m;
}

TMatrix3Dd TMatrix3Dd::CreatePerspectiveFovLH(double fov, double aspect, double zn, double zf,
                                              bool horizontal) {
    double f = 1 / std::tan(fov / 2);
    // Starts from a default-constructed matrix and not from Identity, because m44 must be 0 for
    // the resulting W to be the depth alone.
    TMatrix3Dd m;
    if (horizontal) {
        m.m11 = f;
        m.m22 = f / aspect;
    } else {
        m.m22 = f;
        m.m11 = f / aspect;
    }
    m.m33 = zf / (zf - zn);
    // Copies the depth into W, so the result must be divided by W to get coordinates. After that
    // division, depth zn gives 0 and depth zf gives 1.
    m.m34 = 1;
    m.m43 = -zn * zf / (zf - zn);
    m.m44 = 0;
    return m;
}

TMatrix3Dd TMatrix3Dd::CreatePerspectiveFovRH(double fov, double aspect, double zn, double zf,
                                              bool horizontal) {
    TMatrix3Dd m = CreatePerspectiveFovLH(fov, aspect, zn, zf, horizontal);
    m.m33 = zf / (zn - zf);
    // Depth is negative in front of a right-handed viewer, so W takes -Z to stay positive there.
    // The field-of-view factors from the left-handed matrix are kept.
    m.m34 = -1;
    m.m43 = zn * zf / (zn - zf);
    m.m44 = 0;
    return m;
}

TMatrix3Dd operator*(const TMatrix3Dd& a, const TMatrix3Dd& b) {
    return ProductOf<4>(a, b);
}

bool TMatrix3Dd::EqualsTo(const TMatrix3Dd& m, double epsilon) const noexcept {
    return SameEntries<4>(*this, m, epsilon);
}

// Assumes a weight of 1 and does not compute W, so a perspective matrix needs the TVector3Dd
// product below, followed by ToPoint3D.
TPoint3Dd operator*(const TPoint3Dd& p, const TMatrix3Dd& m) {
    return {p.X * m.m11 + p.Y * m.m21 + p.Z * m.m31 + m.m41, p.X * m.m12 + p.Y * m.m22 + p.Z * m.m32 + m.m42,
            p.X * m.m13 + p.Y * m.m23 + p.Z * m.m33 + m.m43};
}

TVector3Dd operator*(const TVector3Dd& v, const TMatrix3Dd& m) {
    TVector3Dd r;
    for (size_t j = 0; j < 4; ++j) {
        double s = 0;
        for (size_t k = 0; k < 4; ++k)
            s += v[k] * m.At(k, j);
        r[j] = s;
    }
    return r;
}

TMatrix3Dd TMatrix3Dd::Transpose() const {
    TMatrix3Dd r;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            r.At(j, i) = At(i, j);
    return r;
}

namespace {

// Determinant of the 3x3 minor of m without row r and column c.
double Minor3(const TMatrix3Dd& m, size_t r, size_t c) {
    double a[3][3];
    // ii and jj count only the rows and columns that are kept. Without row 0 and column 1, entry
    // (1, 2) of m lands in a[0][1].
    size_t ii = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (i == r)
            continue;
        size_t jj = 0;
        for (size_t j = 0; j < 4; ++j) {
            if (j == c)
                continue;
            a[ii][jj++] = m.At(i, j);
        }
        ++ii;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) -
           a[0][1] * (a[1][0] * a[2][2] - a[2][0] * a[1][2]) +
           a[0][2] * (a[1][0] * a[2][1] - a[2][0] * a[1][1]);
}

double Cofactor(const TMatrix3Dd& m, size_t r, size_t c) {
    double d = Minor3(m, r, c);
    // Signs alternate like a chessboard, starting with plus at (0, 0).
    return ((r + c) % 2 == 0) ? d : -d;
}

} // namespace

double TMatrix3Dd::Determinant() const {
    double d = 0;
    // Expansion along the first row, using the same cofactors as Adjoint, so the two agree in sign
    // when TryInverse combines them.
    for (size_t c = 0; c < 4; ++c)
        d += At(0, c) * Cofactor(*this, 0, c);
    return d;
}

TMatrix3Dd TMatrix3Dd::Adjoint() const {
    TMatrix3Dd r;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            r.At(j, i) = Cofactor(*this, i, j);
    return r;
}

bool TMatrix3Dd::TryInverse(TMatrix3Dd& result) const {
    return TryInverseOf<4>(*this, result);
}

TMatrix3Dd TMatrix3Dd::Inverse(bool* ok) const {
    return InverseOrIdentity(*this, ok);
}

// Keeps the upper left 3x3 part. The translation in m41 to m43 is dropped and does not move to the
// last row of the result.
TMatrixd TMatrix3Dd::ToMatrix() const {
    TMatrixd r;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            r.At(i, j) = At(i, j);
    return r;
}

// Recovers source from a look-at matrix by undoing the last row with the transposed 3x3 part. This
// holds only while that part is a pure rotation, because then its transpose is its inverse; a view
// matrix combined with scaling or a projection gives another point.
TPoint3Dd TMatrix3Dd::EyePosition() const {
    return {-(m11 * m41 + m12 * m42 + m13 * m43), -(m21 * m41 + m22 * m42 + m23 * m43),
            -(m31 * m41 + m32 * m42 + m33 * m43)};
}

} // namespace kel
