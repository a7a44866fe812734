#pragma once
// Double-precision value records for 2D and 3D geometry: points, sizes,
// homogeneous vectors, 3x3 and 4x4 matrices, and a quaternion that turns a
// point about an axis. Points and vectors are row vectors multiplied on the
// left of a matrix (p' = p * M); translations sit in the last row; angles are
// radians counter-clockwise from +X. Component layout matches the records'
// binary form (all Doubles, no padding).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

// SameValue with the relative rule for an epsilon of 0:
// E = max(min(|A|, |B|) * 1e-12, 1e-12); equal when |A - B| <= E.
bool SameValueD(double a, double b, double epsilon = 0.0) noexcept;
// 1e-40 as a single-precision constant, widened.
inline constexpr double kTinyD = static_cast<double>(1e-40f);

// Integer point and size (the results of Ceiling/Truncate/Round).
struct TIntPoint2D {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TIntPoint2D&, const TIntPoint2D&) = default;
};

struct TPoint2Dd {
    double X = 0, Y = 0;

    constexpr TPoint2Dd() = default;
    constexpr TPoint2Dd(double ax, double ay) : X(ax), Y(ay) {}
    constexpr TPoint2Dd(const TIntPoint2D& p) : X(p.X), Y(p.Y) {}

    double& operator[](size_t i) noexcept { return i == 0 ? X : Y; }
    double operator[](size_t i) const noexcept { return i == 0 ? X : Y; }

    friend TPoint2Dd operator+(const TPoint2Dd& a, const TPoint2Dd& b) { return {a.X + b.X, a.Y + b.Y}; }
    friend TPoint2Dd operator-(const TPoint2Dd& a, const TPoint2Dd& b) { return {a.X - b.X, a.Y - b.Y}; }
    friend TPoint2Dd operator-(const TPoint2Dd& a) { return {-a.X, -a.Y}; }
    friend TPoint2Dd operator*(const TPoint2Dd& a, const TPoint2Dd& b) { return {a.X * b.X, a.Y * b.Y}; }
    friend TPoint2Dd operator*(const TPoint2Dd& a, double f) { return {a.X * f, a.Y * f}; }
    friend TPoint2Dd operator*(double f, const TPoint2Dd& a) { return {a.X * f, a.Y * f}; }
    // Division by exactly 0 returns the point unchanged.
    friend TPoint2Dd operator/(const TPoint2Dd& a, double f);
    friend bool operator==(const TPoint2Dd& a, const TPoint2Dd& b) noexcept { return a.EqualsTo(b, 0); }

    bool EqualsTo(const TPoint2Dd& p, double epsilon = 0) const noexcept {
        return SameValueD(X, p.X, epsilon) && SameValueD(Y, p.Y, epsilon);
    }
    TPoint2Dd Add(const TPoint2Dd& p) const { return *this + p; }
    TPoint2Dd Subtract(const TPoint2Dd& p) const { return *this - p; }
    void Offset(const TPoint2Dd& p) {
        X += p.X;
        Y += p.Y;
    }
    void Offset(double dx, double dy) {
        X += dx;
        Y += dy;
    }
    void SetLocation(double ax, double ay) {
        X = ax;
        Y = ay;
    }
    void SetLocation(const TPoint2Dd& p) { *this = p; }
    TPoint2Dd Scale(double f) const { return *this * f; }
    double Distance(const TPoint2Dd& p) const { return (p - *this).Length(); }
    double Length() const;
    double DotProduct(const TPoint2Dd& p) const { return X * p.X + Y * p.Y; }
    double CrossProduct(const TPoint2Dd& p) const { return X * p.Y - Y * p.X; }
    TPoint2Dd Normalize() const;
    bool IsZero() const noexcept { return SameValueD(X, 0) && SameValueD(Y, 0); }
    // Integer points; components outside the Int32 range saturate, NaN gives 0.
    TIntPoint2D Ceiling() const;
    TIntPoint2D Truncate() const;
    TIntPoint2D Round() const; // halves to even
    // Each component Round(v * scale) / scale (scale <= 0 counts as 1); with
    // placeBetweenPixels half the scale is added to both.
    TPoint2Dd SnapToPixel(double scale, bool placeBetweenPixels) const;
    TPoint2Dd Rotate(double angle) const;
    TPoint2Dd Reflect(const TPoint2Dd& p) const { return *this + p * (-2 * DotProduct(p)); }
    TPoint2Dd MidPoint(const TPoint2Dd& p) const { return {(X + p.X) / 2, (Y + p.Y) / 2}; }
    // Direction from p to this point, not normalised.
    double Angle(const TPoint2Dd& p) const;
    double AngleCosine(const TPoint2Dd& p) const;
    static bool PointInCircle(const TPoint2Dd& point, const TPoint2Dd& center, int32_t radius) {
        return point.Distance(center) <= radius;
    }
    static constexpr TPoint2Dd Zero() { return {0, 0}; }
};
static_assert(sizeof(TPoint2Dd) == 16);

struct TSized {
    double cx = 0, cy = 0;

    constexpr TSized() = default;
    constexpr TSized(double x, double y) : cx(x), cy(y) {}
    constexpr TSized(const TPoint2Dd& p) : cx(p.X), cy(p.Y) {}
    constexpr operator TPoint2Dd() const { return {cx, cy}; }

    friend TSized operator+(const TSized& a, const TSized& b) { return {a.cx + b.cx, a.cy + b.cy}; }
    friend TSized operator-(const TSized& a, const TSized& b) { return {a.cx - b.cx, a.cy - b.cy}; }
    friend bool operator==(const TSized& a, const TSized& b) noexcept {
        return SameValueD(a.cx, b.cx) && SameValueD(a.cy, b.cy);
    }
    TSized Add(const TSized& s) const { return *this + s; }
    TSized Subtract(const TSized& s) const { return *this - s; }
    double Distance(const TSized& s) const;
    bool IsZero() const noexcept { return SameValueD(cx, 0) && SameValueD(cy, 0); }
    TSized SwapDimensions() const { return {cy, cx}; }
    TIntPoint2D Ceiling() const;
    TIntPoint2D Truncate() const;
    TIntPoint2D Round() const; // Trunc(v + 0.5)
};
static_assert(sizeof(TSized) == 16);

struct TVectord {
    double X = 0, Y = 0, W = 0;

    constexpr TVectord() = default;
    constexpr TVectord(double ax, double ay, double aw) : X(ax), Y(ay), W(aw) {}
    constexpr TVectord(const TPoint2Dd& p) : X(p.X), Y(p.Y), W(1) {}
    constexpr TVectord(const TSized& s) : X(s.cx), Y(s.cy), W(1) {}

    double& operator[](size_t i) noexcept { return i == 0 ? X : (i == 1 ? Y : W); }
    double operator[](size_t i) const noexcept { return i == 0 ? X : (i == 1 ? Y : W); }

    friend TVectord operator+(const TVectord& a, const TVectord& b) {
        return {a.X + b.X, a.Y + b.Y, a.W + b.W};
    }
    friend TVectord operator-(const TVectord& a, const TVectord& b) {
        return {a.X - b.X, a.Y - b.Y, a.W - b.W};
    }
    friend TVectord operator*(const TVectord& a, double f) { return {a.X * f, a.Y * f, a.W * f}; }
    friend TVectord operator*(double f, const TVectord& a) { return a * f; }
    // Unchanged when |f| <= tiny.
    friend TVectord operator/(const TVectord& a, double f);
    // Within 1e-7 per component.
    friend bool operator==(const TVectord& a, const TVectord& b) noexcept {
        return SameValueD(a.X, b.X, 1e-7) && SameValueD(a.Y, b.Y, 1e-7) && SameValueD(a.W, b.W, 1e-7);
    }
    // (X, Y) / W, or (X, Y) when W is 0 within 1e-7.
    TPoint2Dd ToPointd() const;
    operator TPoint2Dd() const { return ToPointd(); }
    double Length() const;
    double DotProduct(const TVectord& v) const { return X * v.X + Y * v.Y + W * v.W; }
    TVectord CrossProduct(const TVectord& v) const {
        return {Y * v.W - W * v.Y, W * v.X - X * v.W, X * v.Y - Y * v.X};
    }
    TVectord Normalize() const;
    TVectord MidVector(const TVectord& v) const { return (*this + v) * 0.5; }
    static constexpr TVectord Zero() { return {0, 0, 0}; }
};
static_assert(sizeof(TVectord) == 24);

struct TVector3Dd;
struct TMatrix3Dd;
struct TMatrixd;

struct TPoint3Dd {
    double X = 0, Y = 0, Z = 0;

    constexpr TPoint3Dd() = default;
    constexpr TPoint3Dd(double ax, double ay, double az) : X(ax), Y(ay), Z(az) {}
    // From the first three of four values.
    explicit constexpr TPoint3Dd(const double (&v)[4]) : X(v[0]), Y(v[1]), Z(v[2]) {}
    constexpr TPoint3Dd(const TPoint2Dd& p, double az) : X(p.X), Y(p.Y), Z(az) {}

    double& operator[](size_t i) noexcept { return i == 0 ? X : (i == 1 ? Y : Z); }
    double operator[](size_t i) const noexcept { return i == 0 ? X : (i == 1 ? Y : Z); }

    friend TPoint3Dd operator+(const TPoint3Dd& a, const TPoint3Dd& b) {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
    }
    friend TPoint3Dd operator-(const TPoint3Dd& a, const TPoint3Dd& b) {
        return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
    }
    friend TPoint3Dd operator-(const TPoint3Dd& a) { return {-a.X, -a.Y, -a.Z}; }
    friend TPoint3Dd operator*(const TPoint3Dd& a, const TPoint3Dd& b) {
        return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
    }
    friend TPoint3Dd operator*(const TPoint3Dd& a, double f) { return {a.X * f, a.Y * f, a.Z * f}; }
    friend TPoint3Dd operator*(double f, const TPoint3Dd& a) { return a * f; }
    // Division by exactly 0 returns the point unchanged.
    friend TPoint3Dd operator/(const TPoint3Dd& a, double f);
    // Within 1e-7 per component.
    friend bool operator==(const TPoint3Dd& a, const TPoint3Dd& b) noexcept { return a.EqualsTo(b, 1e-7); }

    bool EqualsTo(const TPoint3Dd& p, double epsilon) const noexcept {
        return SameValueD(X, p.X, epsilon) && SameValueD(Y, p.Y, epsilon) && SameValueD(Z, p.Z, epsilon);
    }
    void Offset(const TPoint3Dd& d) { *this = *this + d; }
    void Offset(double dx, double dy, double dz) { *this = *this + TPoint3Dd(dx, dy, dz); }
    double DotProduct(const TPoint3Dd& p) const { return X * p.X + Y * p.Y + Z * p.Z; }
    TPoint3Dd CrossProduct(const TPoint3Dd& p) const {
        return {Y * p.Z - Z * p.Y, Z * p.X - X * p.Z, X * p.Y - Y * p.X};
    }
    double Length() const;
    double Distance(const TPoint3Dd& p) const { return (*this - p).Length(); }
    TPoint3Dd Normalize() const;
    TPoint3Dd Rotate(const TPoint3Dd& axis, double angle) const;
    TPoint3Dd Reflect(const TPoint3Dd& p) const { return *this + p * (-2 * DotProduct(p)); }
    TPoint3Dd MidPoint(const TPoint3Dd& p) const { return {(X + p.X) / 2, (Y + p.Y) / 2, (Z + p.Z) / 2}; }
    double AngleCosine(const TPoint3Dd& p) const;
    static constexpr TPoint3Dd Zero() { return {0, 0, 0}; }
};
static_assert(sizeof(TPoint3Dd) == 24);

struct TVector3Dd {
    double X = 0, Y = 0, Z = 0, W = 0;

    constexpr TVector3Dd() = default;
    constexpr TVector3Dd(double ax, double ay, double az, double aw) : X(ax), Y(ay), Z(az), W(aw) {}
    constexpr TVector3Dd(const TPoint3Dd& p, double aw) : X(p.X), Y(p.Y), Z(p.Z), W(aw) {}
    constexpr TVector3Dd(const TPoint3Dd& p) : X(p.X), Y(p.Y), Z(p.Z), W(1) {}

    double& operator[](size_t i) noexcept { return i == 0 ? X : (i == 1 ? Y : (i == 2 ? Z : W)); }
    double operator[](size_t i) const noexcept { return i == 0 ? X : (i == 1 ? Y : (i == 2 ? Z : W)); }

    friend TVector3Dd operator+(const TVector3Dd& a, const TVector3Dd& b) {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W};
    }
    friend TVector3Dd operator-(const TVector3Dd& a, const TVector3Dd& b) {
        return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, a.W - b.W};
    }
    friend TVector3Dd operator-(const TVector3Dd& a) { return {-a.X, -a.Y, -a.Z, -a.W}; }
    friend TVector3Dd operator*(const TVector3Dd& a, const TVector3Dd& b) {
        return {a.X * b.X, a.Y * b.Y, a.Z * b.Z, a.W * b.W};
    }
    friend TVector3Dd operator*(const TVector3Dd& a, double f) {
        return {a.X * f, a.Y * f, a.Z * f, a.W * f};
    }
    friend TVector3Dd operator*(double f, const TVector3Dd& a) { return a * f; }
    // Unchanged when f is 0 within 1e-7.
    friend TVector3Dd operator/(const TVector3Dd& a, double f);
    friend bool operator==(const TVector3Dd& a, const TVector3Dd& b) noexcept { return a.EqualsTo(b, 1e-7); }

    bool EqualsTo(const TVector3Dd& v, double epsilon) const noexcept {
        return SameValueD(X, v.X, epsilon) && SameValueD(Y, v.Y, epsilon) && SameValueD(Z, v.Z, epsilon) &&
               SameValueD(W, v.W, epsilon);
    }
    // (X, Y, Z) / W unless W is 0 within 1e-7.
    TPoint3Dd ToPoint3D(bool transform = true) const;
    operator TPoint3Dd() const { return ToPoint3D(true); }
    void Offset(double dx, double dy, double dz) {
        X += dx;
        Y += dy;
        Z += dz;
    }
    void Offset(const TPoint3Dd& d) { Offset(d.X, d.Y, d.Z); }
    double DotProduct(const TVector3Dd& v) const { return X * v.X + Y * v.Y + Z * v.Z; }
    TVector3Dd CrossProduct(const TVector3Dd& v) const {
        return {Y * v.Z - Z * v.Y, Z * v.X - X * v.Z, X * v.Y - Y * v.X, 1};
    }
    double Length() const; // W included
    double Distance(const TVector3Dd& v) const { return (v - *this).Length(); }
    TVector3Dd Normalize() const;
    TVector3Dd MidVector(const TVector3Dd& v) const { return (*this + v) * 0.5; }
    TVector3Dd Rotate(const TPoint3Dd& axis, double angle) const;
    TVector3Dd Reflect(const TVector3Dd& v) const;
    double AngleCosine(const TVector3Dd& v) const;
    static constexpr TVector3Dd Zero() { return {0, 0, 0, 0}; }
};
static_assert(sizeof(TVector3Dd) == 32);

struct TMatrixd {
    // Row-major m11 .. m33.
    double m11 = 0, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 0, m23 = 0;
    double m31 = 0, m32 = 0, m33 = 0;

    static TMatrixd Identity();
    static TMatrixd CreateRotation(double angle);
    static TMatrixd CreateScaling(double sx, double sy);
    static TMatrixd CreateTranslation(double dx, double dy);

    // Entry (row, col), 0-based.
    double& At(size_t r, size_t c) noexcept { return this->*kEntries[(r * 3 + c) % 9]; }
    double At(size_t r, size_t c) const noexcept { return this->*kEntries[(r * 3 + c) % 9]; }
    static constexpr double TMatrixd::*kEntries[9] = {&TMatrixd::m11, &TMatrixd::m12, &TMatrixd::m13,
                                                      &TMatrixd::m21, &TMatrixd::m22, &TMatrixd::m23,
                                                      &TMatrixd::m31, &TMatrixd::m32, &TMatrixd::m33};
    TVectord Row(size_t r) const { return {At(r, 0), At(r, 1), At(r, 2)}; }

    friend TMatrixd operator*(const TMatrixd& a, const TMatrixd& b);
    // Within 1e-8 per entry.
    friend bool operator==(const TMatrixd& a, const TMatrixd& b) noexcept { return a.EqualsTo(b, 1e-8); }
    bool EqualsTo(const TMatrixd& m, double epsilon) const noexcept;

    void TransXY(double& x, double& y) const;
    void TransXY(double x, double y, double& ax, double& ay) const;
    // The direction of angle after the transform, in [0, 2pi).
    void TransAngle(double& angle) const;
    void TransAngle(double angle, double& aangle) const;

    double Determinant() const;
    TMatrixd Adjoint() const;
    // A singular matrix (|det| < tiny) has no inverse: the identity is
    // returned and *ok (when given) is set false.
    TMatrixd Inverse(bool* ok = nullptr) const;
    // False, leaving result untouched, for a singular matrix.
    [[nodiscard]] bool TryInverse(TMatrixd& result) const;
    TPoint2Dd ExtractScale() const;
    double ExtractAngle() const;
};
static_assert(sizeof(TMatrixd) == 72);

TPoint2Dd operator*(const TPoint2Dd& p, const TMatrixd& m);
TVectord operator*(const TVectord& v, const TMatrixd& m);
TPoint3Dd operator*(const TPoint3Dd& p, const TMatrixd& m);

struct TMatrix3Dd {
    double m11 = 0, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 0, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 0, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 0;

    constexpr TMatrix3Dd() = default;
    constexpr TMatrix3Dd(double a11, double a12, double a13, double a14, double a21, double a22, double a23,
                         double a24, double a31, double a32, double a33, double a34, double a41, double a42,
                         double a43, double a44)
        : m11(a11), m12(a12), m13(a13), m14(a14), m21(a21), m22(a22), m23(a23), m24(a24), m31(a31), m32(a32),
          m33(a33), m34(a34), m41(a41), m42(a42), m43(a43), m44(a44) {}
    // From 16 values in column-major order; fewer than 16 raises ERangeError.
    explicit TMatrix3Dd(const std::vector<double>& columnMajor);

    static TMatrix3Dd Identity();
    static TMatrix3Dd CreateScaling(const TPoint3Dd& scale);
    static TMatrix3Dd CreateTranslation(const TPoint3Dd& t);
    static TMatrix3Dd CreateRotationX(double a);
    static TMatrix3Dd CreateRotationY(double a);
    static TMatrix3Dd CreateRotationZ(double a);
    static TMatrix3Dd CreateRotation(const TPoint3Dd& axis, double angle);
    static TMatrix3Dd CreateRotationYawPitchRoll(double yaw, double pitch, double roll);
    static TMatrix3Dd CreateRotationHeadingPitchBank(double heading, double pitch, double bank);
    static TMatrix3Dd CreateLookAtRH(const TPoint3Dd& source, const TPoint3Dd& target,
                                     const TPoint3Dd& ceiling);
    static TMatrix3Dd CreateLookAtLH(const TPoint3Dd& source, const TPoint3Dd& target,
                                     const TPoint3Dd& ceiling);
    static TMatrix3Dd CreateLookAtDirRH(const TPoint3Dd& source, const TPoint3Dd& direction,
                                        const TPoint3Dd& ceiling);
    static TMatrix3Dd CreateLookAtDirLH(const TPoint3Dd& source, const TPoint3Dd& direction,
                                        const TPoint3Dd& ceiling);
    static TMatrix3Dd CreateOrthoLH(double width, double height, double zNear, double zFar);
    static TMatrix3Dd CreateOrthoRH(double width, double height, double zNear, double zFar);
    static TMatrix3Dd CreateOrthoOffCenterLH(double left, double top, double right, double bottom,
                                             double zNear, double zFar);
    static TMatrix3Dd CreateOrthoOffCenterRH(double left, double top, double right, double bottom,
                                             double zNear, double zFar);
    static TMatrix3Dd CreatePerspectiveFovLH(double fov, double aspect, double zNear, double zFar,
                                             bool horizontalFov = false);
    static TMatrix3Dd CreatePerspectiveFovRH(double fov, double aspect, double zNear, double zFar,
                                             bool horizontalFov = false);

    double& At(size_t r, size_t c) noexcept { return this->*kEntries[(r * 4 + c) % 16]; }
    double At(size_t r, size_t c) const noexcept { return this->*kEntries[(r * 4 + c) % 16]; }
    static constexpr double TMatrix3Dd::*kEntries[16] = {
        &TMatrix3Dd::m11, &TMatrix3Dd::m12, &TMatrix3Dd::m13, &TMatrix3Dd::m14,
        &TMatrix3Dd::m21, &TMatrix3Dd::m22, &TMatrix3Dd::m23, &TMatrix3Dd::m24,
        &TMatrix3Dd::m31, &TMatrix3Dd::m32, &TMatrix3Dd::m33, &TMatrix3Dd::m34,
        &TMatrix3Dd::m41, &TMatrix3Dd::m42, &TMatrix3Dd::m43, &TMatrix3Dd::m44};
    TVector3Dd Row(size_t r) const { return {At(r, 0), At(r, 1), At(r, 2), At(r, 3)}; }

    friend TMatrix3Dd operator*(const TMatrix3Dd& a, const TMatrix3Dd& b);
    bool EqualsTo(const TMatrix3Dd& m, double epsilon) const noexcept;

    TMatrix3Dd Transpose() const;
    double Determinant() const;
    TMatrix3Dd Adjoint() const;
    // A singular matrix (|det| < tiny) gives the identity and *ok = false.
    TMatrix3Dd Inverse(bool* ok = nullptr) const;
    [[nodiscard]] bool TryInverse(TMatrix3Dd& result) const;
    TMatrixd ToMatrix() const;
    TPoint3Dd EyePosition() const;
};
static_assert(sizeof(TMatrix3Dd) == 128);

TPoint3Dd operator*(const TPoint3Dd& p, const TMatrix3Dd& m);
TVector3Dd operator*(const TVector3Dd& v, const TMatrix3Dd& m);

} // namespace kel
