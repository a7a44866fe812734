#pragma once
// Fixed tolerances and the small plane-geometry functions built on them.
// Plane coordinates are mathematical axes; directions are radians from +X
// counter-clockwise; offsets are positive to the right of the direction of
// travel (a Left flag makes the left side positive). Where a direction is
// given by sine and cosine, the sine comes first.
#include <cstdint>
#include <numbers>
#include <vector>

namespace kel {

inline constexpr double kPI = std::numbers::pi;
inline constexpr double k2PI = 2.0 * std::numbers::pi;
inline constexpr double kPI2 = std::numbers::pi / 2.0;
inline constexpr double kPI4 = std::numbers::pi / 4.0;
inline constexpr double kSegmentTol = 1e-8;
inline constexpr double kStaTol = 1e-6; // compared at half its size
inline constexpr double kStaTolHalf = 0.5e-6;
inline constexpr double kAngleSnap = 1e-11;
inline constexpr double kOneBy360000 = 1.0 / 360000.0;
inline constexpr double kDegPerRad = 180.0 / std::numbers::pi;
inline constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// Tolerances and rounding -------------------------------------------------

// n < -1: 0; n = -1: the default tolerance; 0..9 exact table; else 10^-n.
double Epsilon(int n);
// Sets the default tolerance to Epsilon(n) and returns it.
double SetDefaultEpsilon(int n);
double Pow10(int n);

int CompareValueTol(double A, double B, int n);
int CompareTol6(double A, double B);
int CompareExact(double A, double B);
// Half away from zero at n decimals with binary arithmetic.
double RoundDigits(double V, int n);
bool InRangeTol(double A, double B, double C, int n);
bool InRangeTol6(double A, double B, double C);
bool RangesOverlap(double A1, double A2, double B1, double B2);
int SignOf(double V);
double CeilValue(double V);
double FloorValue(double V);
void DivMod10(int64_t A, int64_t& quotient, int64_t& remainder);
int64_t Mod10(int64_t A);

// Station, offset and plane coordinates -----------------------------------

void MovePointSC(double X0, double Y0, double sn, double cs, double Sta, double Ofs, double& X, double& Y);
void StaOffsetToXYSCSide(bool Left, double X0, double Y0, double sn, double cs, double Sta, double Ofs,
                         double& X, double& Y);
void StaOffsetToXY(double X0, double Y0, double angle, double Sta, double Ofs, double& X, double& Y);
void StaOffsetToXYSide(bool Left, double X0, double Y0, double angle, double Sta, double Ofs, double& X,
                       double& Y);
void ToLocalXY(double X0, double Y0, double sn, double cs, double X, double Y, double& Sta, double& Ofs);
void XYToStaOfsSC(bool Left, double X0, double Y0, double sn, double cs, double X, double Y, double& Sta,
                  double& Ofs);
void XYToStaOfsAng(double X0, double Y0, double angle, double X, double Y, double& Sta, double& Ofs);
void XYToStaOffsetSide(bool Left, double X0, double Y0, double angle, double X, double Y, double& Sta,
                       double& Ofs);
double XYToOffsetSC(double X0, double Y0, double sn, double cs, double X, double Y);
double XYToOffsetSCSide(bool Left, double X0, double Y0, double sn, double cs, double X, double Y);

// Directions, distances and lines ------------------------------------------

struct TFloatPoint {
    double x = 0, y = 0;
};

struct TFloatLine {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    double x1() const { return sx; }
    double y1() const { return sy; }
    double x2() const { return ex; }
    double y2() const { return ey; }
    TFloatPoint stPnt() const { return {sx, sy}; }
    TFloatPoint edPnt() const { return {ex, ey}; }
    double Len() const;
};
using TFloatLineAry = std::vector<TFloatLine>;

// Distance and direction in [0, 2pi) from point 1 to point 2 (0 for equal points).
void DirectionDistance(double X1, double Y1, double X2, double Y2, double& angle, double& distance);
double PointDistance(double X1, double Y1, double X2, double Y2, double& distance);
double Distance2D(double X1, double Y1, double X2, double Y2);
void SquaredDistance(double X1, double Y1, double X2, double Y2, double& squared);
// Foot F of P on the line P1->P2 (parameter t returned); Offset = P1 + (P - F).
double PerpendicularFoot(const TFloatPoint& P1, const TFloatPoint& P2, const TFloatPoint& P,
                         TFloatPoint& Foot, TFloatPoint& Offset);
double PointLineSide(double X1, double Y1, double X2, double Y2, double PX, double PY, int n);
double PointSide(double X1, double Y1, double X2, double Y2, double PX, double PY);
bool SegmentsIntersect(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                       double Y4);
bool FloatLinesCross(const TFloatLine& L1, const TFloatLine& L2);
bool SegmentCrossPoint(const TFloatLine& A, const TFloatLine& B, TFloatPoint& P);
struct TPoint3 {
    double x = 0, y = 0, z = 0;
};
double TriangleInterpolateZ(double X, double Y, const TPoint3& P1, const TPoint3& P2, const TPoint3& P3);
double ArcLenForChordTol(double R, double T);
// True when P lies on the boundary (n decimals) or inside the closed polygon
// of vertices 0..lastIndex.
bool PtInPolygonOrEdge(const std::vector<TFloatPoint>& polygon, int lastIndex, const TFloatPoint& P, int n);
double NormalizeDeg(double A);
double NormalizeRad(double A);

// Drive kinematics (km/h, m/s^2, m, s) ------------------------------------

inline constexpr double kKmhToMs = 0.2777777777777778;
double DriveAcceleration(double V1, double V2, double L);
double DriveDistance(double V, double a, double t);
double DriveTime(double V, double a, double L);

// The kind of roots SolveQuadratic found. With qrComplex, r1 is the real part
// and r2 the imaginary part: no real solution exists.
enum class TQuadRoots : uint8_t { qrNone, qrReal, qrDouble, qrComplex };
TQuadRoots SolveQuadratic(double a, double b, double c, double& r1, double& r2);

// 3D vectors ----------------------------------------------------------------

bool NormalizeXYZ(double& x, double& y, double& z);
// Unit normal (C - B) x (A - B); false when the points are collinear.
bool PlaneNormal3P(const TPoint3& A, const TPoint3& B, const TPoint3& C, TPoint3& N);

class TVector3D {
public:
    TVector3D() = default;
    TVector3D(double x, double y, double z) : FX(x), FY(y), FZ(z) {}
    double X() const { return FX; }
    double Y() const { return FY; }
    double Z() const { return FZ; }
    void SetX(double v) { FX = v; }
    void SetY(double v) { FY = v; }
    void SetZ(double v) { FZ = v; }
    double Length() const;
    double LengthSquare() const { return FX * FX + FY * FY + FZ * FZ; }

    void SetXYZ(double x, double y, double z) {
        FX = x;
        FY = y;
        FZ = z;
    }
    void SetXYZ(const TVector3D& v) { SetXYZ(v.FX, v.FY, v.FZ); }
    void Add(const TVector3D& v);
    void Sub(const TVector3D& v);
    void Mul(double a);
    void Div_(double a);
    double InnerProduct(const TVector3D& v) const;
    // self := self x v
    void OuterProduct(const TVector3D& v);
    // Unit length in place; a zero vector becomes (0, 0, 0).
    void Norm();
    // A fast estimate: the largest component difference plus half of the others.
    double Distance(const TVector3D& v) const;
    void Assign(const TVector3D& v) { SetXYZ(v); }

private:
    double FX = 0, FY = 0, FZ = 0;
};

} // namespace kel
