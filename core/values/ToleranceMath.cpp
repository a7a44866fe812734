/*
 * Provides the numeric groundwork for geometry with tolerances: comparing and rounding values,
 * converting between station/offset and XY, testing lines and polygons, normalizing angles, and
 * solving simple motion and vector problems. Most comparisons take a digit count n that Epsilon
 * turns into a tolerance, while others use fixed constants. The offset functions share one sign
 * convention set by MovePointSC, and the Side variants flip it for the left. The default tolerance
 * is the one piece of shared state; changing it affects calls made with n = -1.
 */
#include "core/values/ToleranceMath.h"

#include "core/base/Precision.h"

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

// The entry for 10^n sits at index n + 9, so 1 is at index 9.
constexpr double kPowTable[19] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1,
                                  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9};

} // namespace

// Below -1 the tolerance is 0, at -1 it is the current default, and from 0 on it comes from EPS.
double Epsilon(int n) {
    if (n < -1)
        return 0.0;
    if (n == -1)
        return DefaultTolerance();
    return EPS(n);
}

// The default tolerance is the engine's one setting, shared with MinValueTol
// and MaxValueTol.
double SetDefaultEpsilon(int n) {
    // Passing -1 stores the current default again, and anything lower sets it to 0.
    SetDefaultTolerance(Epsilon(n));
    return DefaultTolerance();
}

double Pow10(int n) {
    if (n >= -9 && n <= 9)
        return kPowTable[n + 9];
    return std::pow(10.0, n);
}

// The comparison is strict, so a difference of exactly the tolerance counts as different. If
// either value is not a number the result is 1.
int CompareValueTol(double A, double B, int n) {
    // Equal values are equal also at a tolerance of 0.
    if (A == B || std::fabs(A - B) < Epsilon(n))
        return 0;
    return A < B ? -1 : 1;
}

int CompareTol6(double A, double B) {
    if (std::fabs(A - B) < kStaTolHalf)
        return 0;
    return A < B ? -1 : 1;
}

int CompareExact(double A, double B) {
    if (A == B)
        return 0;
    return A < B ? -1 : 1;
}

// Halves go away from zero: -2.5 with n = 0 gives -3. A negative n rounds to tens or hundreds:
// 1234.5 with n = -2 is scaled to 12.345, rounded to 12 and returned as 1200. Infinities and
// not-a-number values come back unchanged.
double RoundDigits(double V, int n) {
    const double f = Pow10(n);
    // A unit of 10^-n beyond the Double range (n below about -308): every
    // finite value rounds to 0 (V * 0 / 0 would be not a number).
    if (f == 0)
        return std::isfinite(V) ? 0.0 : V;
    const double s = V * f;
    // From 2^52 on every Double is whole, so V is already at this precision
    // (and s + 0.5 would round to the next even number).
    if (!(std::fabs(s) < 4503599627370496.0))
        return V;
    // round() is trunc(s +/- 0.5) without the rounding error of the addition
    // (0.49999999999999994 + 0.5 is 1 in binary).
    return std::round(s) / f;
}

// A and B may come in either order, and both ends are widened by the tolerance.
bool InRangeTol(double A, double B, double C, int n) {
    const double lo = std::min(A, B), hi = std::max(A, B);
    return CompareValueTol(C, lo, n) >= 0 && CompareValueTol(C, hi, n) <= 0;
}

// The limits are not sorted here, unlike in InRangeTol, so A must be the lower one.
bool InRangeTol6(double A, double B, double C) {
    return A - kStaTolHalf < C && C < B + kStaTolHalf;
}

// Ranges that only touch count as overlapping: 0..10 and 10..20 give true, as does a gap no larger
// than kStaTolHalf.
bool RangesOverlap(double A1, double A2, double B1, double B2) {
    if (A1 > A2)
        std::swap(A1, A2);
    if (B1 > B2)
        std::swap(B1, B2);
    if (B1 < A1 - kStaTolHalf && B2 < A1 - kStaTolHalf)
        return false;
    if (B1 > A2 + kStaTolHalf && B2 > A2 + kStaTolHalf)
        return false;
    return true;
}

int SignOf(double V) {
    return V > 0 ? 1 : (V < 0 ? -1 : 0);
}
double CeilValue(double V) {
    return std::ceil(V);
}
double FloorValue(double V) {
    return std::floor(V);
}

// Division truncates towards zero, so -17 gives quotient -1 and remainder -7; quotient * 10 +
// remainder gives A again.
void DivMod10(int64_t A, int64_t& quotient, int64_t& remainder) {
    quotient = A / 10;
    remainder = A % 10;
}
int64_t Mod10(int64_t A) {
    return A % 10;
}

// Sta runs along the direction (cs, sn) and a positive Ofs goes to its right, with Y pointing up.
// From the origin at angle 0, Sta = 10 and Ofs = 2 give (10, -2).
void MovePointSC(double X0, double Y0, double sn, double cs, double Sta, double Ofs, double& X, double& Y) {
    X = X0 + Sta * cs + Ofs * sn;
    Y = Y0 + Sta * sn - Ofs * cs;
}

void StaOffsetToXYSCSide(bool Left, double X0, double Y0, double sn, double cs, double Sta, double Ofs,
                         double& X, double& Y) {
    MovePointSC(X0, Y0, sn, cs, Sta, Left ? -Ofs : Ofs, X, Y);
}

void StaOffsetToXY(double X0, double Y0, double angle, double Sta, double Ofs, double& X, double& Y) {
    MovePointSC(X0, Y0, std::sin(angle), std::cos(angle), Sta, Ofs, X, Y);
}

void StaOffsetToXYSide(bool Left, double X0, double Y0, double angle, double Sta, double Ofs, double& X,
                       double& Y) {
    StaOffsetToXY(X0, Y0, angle, Sta, Left ? -Ofs : Ofs, X, Y);
}

// The inverse of MovePointSC, provided sn and cs belong to one angle: (10, -2) seen from the
// origin at angle 0 gives Sta = 10 and Ofs = 2.
void ToLocalXY(double X0, double Y0, double sn, double cs, double X, double Y, double& Sta, double& Ofs) {
    const double dX = X - X0, dY = Y - Y0;
    Sta = dX * cs + dY * sn;
    Ofs = dX * sn - dY * cs;
}

void XYToStaOfsSC(bool Left, double X0, double Y0, double sn, double cs, double X, double Y, double& Sta,
                  double& Ofs) {
    const double dX = X - X0, dY = Y - Y0;
    Sta = dX * cs + dY * sn;
    Ofs = Left ? -dX * sn + dY * cs : dX * sn - dY * cs;
}

void XYToStaOfsAng(double X0, double Y0, double angle, double X, double Y, double& Sta, double& Ofs) {
    ToLocalXY(X0, Y0, std::sin(angle), std::cos(angle), X, Y, Sta, Ofs);
}

void XYToStaOffsetSide(bool Left, double X0, double Y0, double angle, double X, double Y, double& Sta,
                       double& Ofs) {
    XYToStaOfsAng(X0, Y0, angle, X, Y, Sta, Ofs);
    // Makes offsets to the left positive, matching StaOffsetToXYSide with the same Left.
    if (Left)
        Ofs = -Ofs;
}

double XYToOffsetSC(double X0, double Y0, double sn, double cs, double X, double Y) {
    return (X - X0) * sn - (Y - Y0) * cs;
}

double XYToOffsetSCSide(bool Left, double X0, double Y0, double sn, double cs, double X, double Y) {
    const double o = XYToOffsetSC(X0, Y0, sn, cs, X, Y);
    return Left ? -o : o;
}

double TFloatLine::Len() const {
    return Distance2D(sx, sy, ex, ey);
}

// The angle lies in 0 up to but not including a full turn; coincident points have no direction and
// get 0.
void DirectionDistance(double X1, double Y1, double X2, double Y2, double& angle, double& distance) {
    const double dX = X2 - X1, dY = Y2 - Y1;
    distance = std::hypot(dX, dY);
    if (distance == 0) {
        angle = 0;
        return;
    }
    angle = std::atan2(dY, dX);
    if (angle < 0)
        angle += k2PI;
    // Adding a full turn to a tiny negative angle can round to exactly k2PI, which would fall
    // outside the range.
    if (angle >= k2PI)
        angle = 0;
}

double PointDistance(double X1, double Y1, double X2, double Y2, double& distance) {
    distance = std::hypot(X2 - X1, Y2 - Y1);
    return distance;
}

double Distance2D(double X1, double Y1, double X2, double Y2) {
    return std::hypot(std::fabs(X2 - X1), Y2 - Y1);
}

void SquaredDistance(double X1, double Y1, double X2, double Y2, double& squared) {
    const double dX = X2 - X1, dY = Y2 - Y1;
    squared = dX * dX + dY * dY;
}

// Returns the position of the foot along P1-P2 as a fraction, not limited to 0..1. Offset is P1
// moved by the perpendicular from the foot to P. For P1 = (0, 0), P2 = (10, 0) and P = (3, 4) the
// result is 0.3, Foot = (3, 0) and Offset = (0, 4).
double PerpendicularFoot(const TFloatPoint& P1, const TFloatPoint& P2, const TFloatPoint& P,
                         TFloatPoint& Foot, TFloatPoint& Offset) {
    const double dx = P2.x - P1.x, dy = P2.y - P1.y;
    const double q = dx * dx + dy * dy;
    // With P1 and P2 practically equal there is no line to project on, and dividing by q would
    // blow up.
    if (std::fabs(q) < 1e-8) {
        Foot = P2;
        Offset = P2;
        return 0.0;
    }
    const double t = (dx * (P.x - P1.x) + dy * (P.y - P1.y)) / q;
    Foot = {P1.x + t * dx, P1.y + t * dy};
    Offset = {P1.x + (P.x - Foot.x), P1.y + (P.y - Foot.y)};
    return t;
}

// Negative to the left of the line and positive to the right, with Y up: for (0, 0)-(10, 0) the
// point (3, 4) gives -40. The size is twice the area of the triangle, so the tolerance applies to
// an area and not to a distance.
double PointLineSide(double X1, double Y1, double X2, double Y2, double PX, double PY, int n) {
    const double s = -((X2 - X1) * (PY - Y1) - (Y2 - Y1) * (PX - X1));
    return std::fabs(s) < Epsilon(n) ? 0.0 : s;
}

double PointSide(double X1, double Y1, double X2, double Y2, double PX, double PY) {
    return PointLineSide(X1, Y1, X2, Y2, PX, PY, 8);
}

bool FloatLinesCross(const TFloatLine& L1, const TFloatLine& L2) {
    const double t = kSegmentTol;
    const double xmin = std::min(L1.sx, L1.ex), xmax = std::max(L1.sx, L1.ex);
    const double ymin = std::min(L1.sy, L1.ey), ymax = std::max(L1.sy, L1.ey);
    // Rejecting separate bounding boxes is more than a shortcut: for segments on one straight line
    // the side tests below all give 0, and these checks alone tell them apart.
    if ((L2.sx > xmax + t && L2.ex > xmax + t) || (L2.sx < xmin - t && L2.ex < xmin - t))
        return false;
    if ((L2.sy > ymax + t && L2.ey > ymax + t) || (L2.sy < ymin - t && L2.ey < ymin - t))
        return false;
    const double a = PointSide(L1.sx, L1.sy, L1.ex, L1.ey, L2.sx, L2.sy);
    const double b = PointSide(L1.sx, L1.sy, L1.ex, L1.ey, L2.ex, L2.ey);
    // The product is positive only when both ends of L2 lie strictly on one side of L1. An end on
    // the line gives 0 and passes, so touching counts as crossing.
    if (a * b > 0)
        return false;
    const double c = PointSide(L2.sx, L2.sy, L2.ex, L2.ey, L1.sx, L1.sy);
    const double d = PointSide(L2.sx, L2.sy, L2.ex, L2.ey, L1.ex, L1.ey);
    if (c * d > 0)
        return false;
    return true;
}

bool SegmentsIntersect(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                       double Y4) {
    return FloatLinesCross({X1, Y1, X2, Y2}, {X3, Y3, X4, Y4});
}

// P receives the crossing of the two infinite lines even when the result is false; for parallel
// lines it is the start of A. With A = (0, 0)-(10, 0) and B = (5, -5)-(5, 5), k is 100, both
// fractions are 0.5 and P = (5, 0).
bool SegmentCrossPoint(const TFloatLine& A, const TFloatLine& B, TFloatPoint& P) {
    const double dAx = A.ex - A.sx, dAy = A.ey - A.sy;
    const double dBx = B.ex - B.sx, dBy = B.ey - B.sy;
    const double k = dAx * dBy - dAy * dBx;
    if (std::fabs(k) < kSegmentTol) {
        P = A.stPnt();
        return false;
    }
    const double ox = A.sx - B.sx, oy = A.sy - B.sy;
    const double tB = (dAx * oy - dAy * ox) / k;
    const double tA = (dBx * oy - dBy * ox) / k;
    P = {B.sx + tB * dBx, B.sy + tB * dBy};
    // The tolerance widens the fractions, so the distance allowed past an end grows with the
    // segment's length.
    const double lo = -kSegmentTol, hi = 1 + kSegmentTol;
    return tA >= lo && tA <= hi && tB >= lo && tB <= hi;
}

// Evaluates the plane through the three points, also outside the triangle. When they lie on one
// line in plan there is no such slope, and the mean height is returned.
double TriangleInterpolateZ(double X, double Y, const TPoint3& P1, const TPoint3& P2, const TPoint3& P3) {
    const double k = (P2.x - P1.x) * (P3.y - P1.y) - (P2.y - P1.y) * (P3.x - P1.x);
    if (std::fabs(k) <= 1e-12)
        return (P1.z + P2.z + P3.z) / 3.0;
    const double a = ((P2.z - P1.z) * (P3.y - P1.y) - (P2.y - P1.y) * (P3.z - P1.z)) / k;
    const double b = ((P2.x - P1.x) * (P3.z - P1.z) - (P2.z - P1.z) * (P3.x - P1.x)) / k;
    return P1.z + a * (X - P1.x) + b * (Y - P1.y);
}

// Half the arc's angle is acos((R - T) / R), where T is the largest gap between arc and chord. R =
// 10 and T = 2 give acos(0.8), about 0.6435, and a length of about 12.87.
double ArcLenForChordTol(double R, double T) {
    if (R <= T)
        return 0.0;
    return 2.0 * R * std::acos((R - T) / R);
}

bool PtInPolygonOrEdge(const std::vector<TFloatPoint>& polygon, int lastIndex, const TFloatPoint& P, int n) {
    if (lastIndex < 0 || polygon.empty())
        return false;
    // lastIndex is the last vertex to use, not a count, and is cut to the size of the vector. The
    // modulo below joins the last vertex to the first.
    const size_t count = std::min(polygon.size(), static_cast<size_t>(lastIndex) + 1);
    for (size_t i = 0; i < count; ++i) {
        const TFloatPoint& a = polygon[i];
        const TFloatPoint& b = polygon[(i + 1) % count];
        if (InRangeTol(a.x, b.x, P.x, n) && InRangeTol(a.y, b.y, P.y, n) &&
            PointLineSide(a.x, a.y, b.x, b.y, P.x, P.y, n) == 0)
            return true;
    }
    // Adds 1 for every edge that spans P.x with P on its left and subtracts 1 otherwise. For the
    // square (0, 0), (10, 0), (10, 10), (0, 10) the point (5, 5) gets 2 and (5, 15) gets 1 - 1 =
    // 0. The half-open test counts a vertex shared by two edges once when the outline passes
    // through its X.
    int counter = 0;
    for (size_t i = 0; i < count; ++i) {
        const TFloatPoint& a = polygon[i];
        const TFloatPoint& b = polygon[(i + 1) % count];
        const double di = P.x - a.x, dj = P.x - b.x;
        if ((di < 0 && dj >= 0) || (di >= 0 && dj < 0)) {
            if ((P.y - a.y) * (b.x - a.x) > (P.x - a.x) * (b.y - a.y))
                ++counter;
            else
                --counter;
        }
    }
    return counter != 0;
}

// Brings degrees into 0 up to 360: 370 becomes 10 and -30 becomes 330.
double NormalizeDeg(double A) {
    if (!std::isfinite(A))
        return A;
    if (A >= 360.0)
        A -= std::trunc(A / 360.0) * 360.0;
    else if (A < 0)
        A += (std::trunc(-A / 360.0) + 1.0) * 360.0;
    // Also catches exact negative turns: -360 has two turns added, gives 360 and ends as 0.
    if (std::fabs(A) < kAngleSnap || std::fabs(A - 360.0) < kAngleSnap)
        A = 0;
    return A;
}

// Same range idea in radians, but values near 0 or a full turn are not snapped.
double NormalizeRad(double A) {
    if (!std::isfinite(A) || (A >= 0 && A < k2PI))
        return A;
    A -= std::trunc(A / k2PI) * k2PI;
    if (A < 0)
        A += k2PI;
    if (A >= k2PI) // rounding of the addition above
        A = 0;
    return A;
}

// Divides the change in speed by the time needed for L at the mean speed. From 36 to 72 km/h over
// 150 m that is 10 m/s in 10 s, so 1 m/s².
double DriveAcceleration(double V1, double V2, double L) {
    const double s1 = V1 * kKmhToMs, s2 = V2 * kKmhToMs;
    return (s2 - s1) / (L / ((s1 + s2) / 2.0));
}

double DriveDistance(double V, double a, double t) {
    return a / 2.0 * t * t + V * kKmhToMs * t;
}

// The meaning of r1 and r2 depends on the result: qrNone leaves them untouched, and qrComplex puts
// the real part in r1 and the size of the imaginary part in r2. With a = 0 the equation is solved
// as a linear one and its single root reported as qrDouble.
TQuadRoots SolveQuadratic(double a, double b, double c, double& r1, double& r2) {
    if (a == 0) {
        if (b != 0) {
            r1 = r2 = -c / b;
            return TQuadRoots::qrDouble;
        }
        return TQuadRoots::qrNone;
    }
    const double bb = b / a, cc = c / a;
    if (cc == 0) {
        r1 = -bb;
        r2 = 0;
        return r1 == 0 ? TQuadRoots::qrDouble : TQuadRoots::qrReal;
    }
    const double h = bb / 2.0;
    const double D = h * h - cc;
    if (D > 0) {
        // The sign is chosen so that both terms add up, avoiding the loss of digits when h * h is
        // much larger than cc. The other root follows from the product of the roots being cc, and
        // q cannot be 0 here.
        const double q = h > 0 ? -h - std::sqrt(D) : -h + std::sqrt(D);
        r1 = q;
        r2 = cc / q;
        return TQuadRoots::qrReal;
    }
    if (D == 0) {
        r1 = r2 = -h;
        return TQuadRoots::qrDouble;
    }
    r1 = -h;
    r2 = std::sqrt(-D);
    return TQuadRoots::qrComplex;
}

// Solves DriveDistance for t. With V = 36, a = 1 and L = 150 the roots are -30 and 10, and the one
// that is not negative, 10 s, is returned.
double DriveTime(double V, double a, double L) {
    double r1 = 0, r2 = 0;
    switch (SolveQuadratic(a / 2.0, V * kKmhToMs, -L, r1, r2)) {
    case TQuadRoots::qrNone:
    case TQuadRoots::qrComplex:
        return 0.0; // the vehicle stops before reaching L
    case TQuadRoots::qrDouble:
        return r1;
    case TQuadRoots::qrReal:
        break;
    }
    const bool p1 = r1 >= 0, p2 = r2 >= 0;
    // While braking, the formula passes L once going forward and again after reversing; the
    // smaller root is the first arrival.
    if (p1 && p2)
        return a < 0 ? std::min(r1, r2) : 0.0;
    if (p1)
        return r1;
    if (p2)
        return r2;
    return 0.0;
}

bool NormalizeXYZ(double& x, double& y, double& z) {
    const double s = x * x + y * y + z * z;
    // Written as a negation so that a sum that is not a number is refused too; the components then
    // stay unchanged.
    if (!(s > 0))
        return false;
    const double l = std::sqrt(s);
    x /= l;
    y /= l;
    z /= l;
    return true;
}

// The normal points to the side from which A, B, C run counterclockwise. For points on one line
// the result is false and N is not written.
bool PlaneNormal3P(const TPoint3& A, const TPoint3& B, const TPoint3& C, TPoint3& N) {
    const double ux = C.x - B.x, uy = C.y - B.y, uz = C.z - B.z;
    const double vx = A.x - B.x, vy = A.y - B.y, vz = A.z - B.z;
    double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
    if (!NormalizeXYZ(x, y, z))
        return false;
    N = {x, y, z};
    return true;
}

double TVector3D::Length() const {
    return std::sqrt(LengthSquare());
}

void TVector3D::Add(const TVector3D& v) {
    FX += v.FX;
    FY += v.FY;
    FZ += v.FZ;
}
void TVector3D::Sub(const TVector3D& v) {
    FX -= v.FX;
    FY -= v.FY;
    FZ -= v.FZ;
}
void TVector3D::Mul(double a) {
    FX *= a;
    FY *= a;
    FZ *= a;
}
void TVector3D::Div_(double a) {
    FX /= a;
    FY /= a;
    FZ /= a;
}
double TVector3D::InnerProduct(const TVector3D& v) const {
    return FX * v.FX + FY * v.FY + FZ * v.FZ;
}
void TVector3D::OuterProduct(const TVector3D& v) {
    // All three components are computed before any is stored, because each needs the old values; v
    // may therefore be this same vector.
    const double x = FY * v.FZ - FZ * v.FY, y = FZ * v.FX - FX * v.FZ, z = FX * v.FY - FY * v.FX;
    SetXYZ(x, y, z);
}
void TVector3D::Norm() {
    if (!NormalizeXYZ(FX, FY, FZ))
        SetXYZ(0, 0, 0);
}
// An estimate without a square root: the largest difference plus half of the other two.
// Differences 3, 4 and 0 give 5.5 where the true distance is 5, so do not mix it with Length.
double TVector3D::Distance(const TVector3D& v) const {
    double d[3] = {std::fabs(FX - v.FX), std::fabs(FY - v.FY), std::fabs(FZ - v.FZ)};
    std::sort(d, d + 3);
    return d[2] + d[1] / 2.0 + d[0] / 2.0;
}

} // namespace kel
