// Angles, numbers, points, frames, lines, circles and vertical-curve entries.
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/mathul/TransitionPoints.h"
#include "platform/mathul/internal/Curve.h"
#include "platform/sys/CBoundary.h"

using namespace kel;
using namespace kel::mathul;

namespace {

// What an entry with a number for its result gives when it fails.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Stores a result unless the caller passed null for it. The entries below share one pattern: the
// body runs inside CBoundary with a fallback result, ModeConv turns coordinates and angles of the
// caller's axis mode into the internal ones, and results are turned back before they are stored.
template <class T> void Put(T* p, T v) {
    if (p)
        *p = v;
}

} // namespace

namespace kel::mathul {

// Converts the origin and both axes once and keeps them in internal coordinates. The mode is kept
// as well, since the points given later still arrive in the caller's axes.
LocalFrame::LocalFrame(int32_t Mode, double X0, double Y0, double Dir) : mode_(Mode) {
    const ModeConv mc(Mode);
    const double a = mc.Ang(Dir);
    const Vec o = mc.Pt(X0, Y0), t = Tangent(a), n = RightNormal(a);
    ox_ = o.x;
    oy_ = o.y;
    tx_ = t.x;
    ty_ = t.y;
    nx_ = n.x;
    ny_ = n.y;
}

void LocalFrame::ToGlobal(double U, double V, double* X, double* Y) const {
    const Vec p = Vec{ox_, oy_} + U * Vec{tx_, ty_} + V * Vec{nx_, ny_};
    ModeConv(mode_).PtOut(p, X, Y);
}

// Undoes ToGlobal by projecting the difference from the origin onto the two axes. This works
// without a matrix inverse because the axes are perpendicular unit vectors.
void LocalFrame::ToLocal(double X, double Y, double* U, double* V) const {
    const Vec d = ModeConv(mode_).Pt(X, Y) - Vec{ox_, oy_};
    if (U)
        *U = Dot(d, Vec{tx_, ty_});
    if (V)
        *V = Dot(d, Vec{nx_, ny_});
}

} // namespace kel::mathul

extern "C" {

// ---- Angles and numbers -------------------------------------------------

void nubSwapd(double* A, double* B) {
    // Both pointers are needed; with either one null, neither value changes.
    kel::CBoundaryVoid([&] {
        if (!A || !B)
            return;
        const double t = *A;
        *A = *B;
        *B = t;
    });
}

double nubSgnd(double V) {
    return kel::CBoundary(kNoValue, [&] { return Sgn(V); });
}

double nubRecipd(double V) {
    return kel::CBoundary(kNoValue, [&] { return Recip(V); });
}

double nubDeg2Radd(double D) {
    return kel::CBoundary(kNoValue, [&] { return D * (kPi / 180.0); });
}

double nubRad2Degd(double R) {
    return kel::CBoundary(kNoValue, [&] { return R * (180.0 / kPi); });
}

double nubNormRadd(double A) {
    return kel::CBoundary(kNoValue, [&] { return NormRad(A); });
}

double nubNormShiftRadd(double A, double Eps) {
    return kel::CBoundary(kNoValue, [&]() -> double {
        const double r = NormShift(A);
        // Snaps angles close to the ends of the range, so that noise cannot flip the sign of a
        // half turn. With Eps 0.01, -0.005 gives 0, and -3.14 gives +pi because it is only about
        // 0.0016 away from -pi. An Eps of 0 or less turns snapping off.
        if (Eps > 0.0) {
            if (std::fabs(r) <= Eps)
                return 0.0;
            if (kPi - std::fabs(r) <= Eps)
                return kPi;
        }
        return r;
    });
}

// Converts between an angle counter-clockwise from +X and an azimuth clockwise from +Y. The same
// formula works both ways: 0 gives pi/2, and pi/2 gives 0.
double nubChangeRadd(double A) {
    return kel::CBoundary(kNoValue, [&] { return NormRad(kHalfPi - A); });
}

// Straight-line interpolation that also extends beyond both points: through (0, 10) and (20, 14),
// X = 5 gives 11 and X = 25 gives 15.
double nubHDaiked(double X1, double Y1, double X2, double Y2, double X) {
    return kel::CBoundary(kNoValue, [&]() -> double {
        const double dx = X2 - X1;
        // The negated comparison is also true for NaN, so both a vertical pair and an undefined
        // difference return Y1 instead of dividing.
        if (!(std::fabs(dx) >= 1e-12))
            return Y1;
        return Y1 + (Y2 - Y1) * (X - X1) / dx;
    });
}

// ---- Points, frames, lines and circles ----------------------------------

int32_t nubDirectiond(int32_t Mode, double X1, double Y1, double X2, double Y2, double* Dir, double* Dist) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const ModeConv mc(Mode);
        const Vec d = mc.Pt(X2, Y2) - mc.Pt(X1, Y1);
        const double dist = Norm(d);
        Put(Dist, dist);
        // Coincident points have no direction; they report 0 for it and still count as success, so
        // a caller must look at Dist to notice them.
        Put(Dir, dist > 0.0 ? mc.AngOut(DirOf(d)) : 0.0);
        return kNubOk;
    });
}

int32_t nubXY2Gbld(int32_t Mode, double X0, double Y0, double Dir, double U, double V, double* X, double* Y) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        LocalFrame(Mode, X0, Y0, Dir).ToGlobal(U, V, X, Y);
        return kNubOk;
    });
}

int32_t nubXY2Lcld(int32_t Mode, double X0, double Y0, double Dir, double X, double Y, double* U, double* V) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        LocalFrame(Mode, X0, Y0, Dir).ToLocal(X, Y, U, V);
        return kNubOk;
    });
}

int32_t nubInterLined(int32_t Mode, double X1, double Y1, double Dir1, double Off1, double X2, double Y2,
                      double Dir2, double Off2, double* X, double* Y) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const ModeConv mc(Mode);
        const double a1 = mc.Ang(Dir1), a2 = mc.Ang(Dir2);
        const Vec t1 = Tangent(a1), t2 = Tangent(a2);
        // For unit directions this is the sine of the angle between the lines. Below 1e-12 they
        // count as parallel, and X and Y stay untouched.
        const double den = Cross(t1, t2);
        if (!(std::fabs(den) >= 1e-12))
            return kNubNoIntersection;
        const Vec p1 = mc.Pt(X1, Y1) + Off1 * RightNormal(a1);
        const Vec p2 = mc.Pt(X2, Y2) + Off2 * RightNormal(a2);
        // Crossing p1 + s * t1 = p2 + u * t2 with t2 removes u and leaves s. The lines are
        // unbounded, so s may be negative.
        const double s = Cross(p2 - p1, t2) / den;
        mc.PtOut(p1 + s * t1, X, Y);
        return kNubOk;
    });
}

// On each failure reported from within the body the chord's midpoint is still written, so X and Y
// have a value next to the error code.
int32_t nubCircleCenterd(int32_t Mode, double X1, double Y1, double X2, double Y2, double R, double* XC,
                         double* YC) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const ModeConv mc(Mode);
        const Vec p1 = mc.Pt(X1, Y1), p2 = mc.Pt(X2, Y2);
        const Vec d = p2 - p1;
        const double chord = Norm(d);
        const Vec m = 0.5 * (p1 + p2);
        if (!(chord > 1e-12)) {
            mc.PtOut(m, XC, YC);
            return kNubSamePoint;
        }
        if (!(std::fabs(R) > kRecipEps)) {
            mc.PtOut(m, XC, YC);
            return kNubZeroRadius;
        }
        const double c = 0.5 * chord, r = std::fabs(R);
        // The 1e-9 slack accepts a chord that exceeds the diameter only by rounding. The root
        // below is then clamped to 0 and the centre falls on the midpoint.
        if (c > r + 1e-9) {
            mc.PtOut(m, XC, YC);
            return kNubBadDistance;
        }
        // Distance from the chord to the centre: points 6 apart with R = 5 give c = 3 and h =
        // sqrt(2 * 8) = 4. The product form loses fewer digits than r * r - c * c when the two are
        // close.
        const double h = std::sqrt(std::max(0.0, (r - c) * (r + c)));
        const Vec n{d.y / chord, -d.x / chord}; // right normal of the chord
        // A positive R puts the centre to the right of the way from point 1 to point 2, a negative
        // one to the left.
        mc.PtOut(m + (R > 0.0 ? h : -h) * n, XC, YC);
        return kNubOk;
    });
}

int32_t nubLineArcd(int32_t Mode, double X, double Y, double Dir, double Off, double XC, double YC, double R,
                    double ROff, kel::Double2 PX, kel::Double2 PY) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const ModeConv mc(Mode);
        const double a = mc.Ang(Dir);
        const Vec t = Tangent(a);
        const Vec b = mc.Pt(X, Y) + Off * RightNormal(a);
        // The sign of R is dropped before ROff is added, so a positive ROff always enlarges the
        // circle. An offset that uses up the whole radius is reported as a zero radius.
        const double r = std::fabs(R) + ROff;
        if (!(std::fabs(R) > kRecipEps) || !(r > 0.0))
            return kNubZeroRadius;
        const Vec w = mc.Pt(XC, YC) - b;
        const double along = Dot(w, t);
        const double across = Cross(t, w);
        if (std::fabs(across) > r * (1.0 + 1e-12))
            return kNubNoIntersection;
        // Half the chord cut from the line: a centre 3 off the line with r = 5 gives 4. For a
        // tangent h is 0 and both points coincide.
        const double h = std::sqrt(std::max(0.0, (r - std::fabs(across)) * (r + std::fabs(across))));
        double ox, oy;
        // Points are written only when both arrays are given; otherwise the call just tells
        // whether there is a crossing. Index 0 is the first point in the direction of travel.
        if (PX && PY) {
            mc.PtOut(b + (along - h) * t, &ox, &oy);
            PX[0] = ox;
            PY[0] = oy;
            mc.PtOut(b + (along + h) * t, &ox, &oy);
            PX[1] = ox;
            PY[1] = oy;
        }
        return kNubOk;
    });
}

int32_t nubCircleTangd(int32_t Mode, double XC1, double YC1, double R1, double XC2, double YC2, double R2,
                       double* X, double* Y, double* Dir) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const ModeConv mc(Mode);
        const Vec c1 = mc.Pt(XC1, YC1), c2 = mc.Pt(XC2, YC2);
        const Vec D = c2 - c1;
        const double dd = Dot(D, D);
        // The radii are signed, and a positive one puts its centre to the right of the tangent.
        // Equal signs thus give an outer tangent and opposite signs a crossing one: for 5 and -3,
        // b is -8 and the centres must be at least 8 apart.
        const double b = R2 - R1;
        if (!(dd > 1e-24) || dd < b * b)
            return kNubNoIntersection;
        // The length between the two tangent points: radii 2 and 5 with centres 5 apart give
        // sqrt(25 - 9) = 4.
        const double a = std::sqrt(dd - b * b);
        const Vec JD{D.y, -D.x}; // right-normal rotation
        const Vec u = (1.0 / dd) * (a * D - b * JD);
        const Vec Ju{u.y, -u.x};
        // The point returned is the one on the first circle; Dir runs from there towards the
        // second.
        mc.PtOut(c1 - R1 * Ju, X, Y);
        Put(Dir, mc.AngOut(DirOf(u)));
        return kNubOk;
    });
}

// Fits a circle in two stages: a linear least-squares fit supplies a start, then the true
// distances to the circle are refined. A receives the radius and B the root mean square of the
// distances. Both are zeroed first, so the failure returns below leave 0 in them and do not touch
// Centre. Mode is not used, because swapping the axes changes neither radius nor residuals, and
// the centre comes back in the order of the points.
int32_t nubKaikiCircled(int32_t /*Mode*/, int32_t N, const kel::Double2* Pts, kel::Double2 Centre, double* A,
                        double* B) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(A, 0.0);
        Put(B, 0.0);
        if (!Pts || N < 3)
            return kNubSamePoint;
        // Centre the data for conditioning.
        double mx = 0, my = 0;
        for (int32_t i = 0; i < N; ++i) {
            mx += Pts[i][0];
            my += Pts[i][1];
        }
        mx /= N;
        my /= N;
        // Dividing by the largest distance from the mean brings the data to size 1, so the fixed
        // limits below work for any unit or extent.
        double scale = 0.0;
        for (int32_t i = 0; i < N; ++i)
            scale = std::max(scale, std::hypot(Pts[i][0] - mx, Pts[i][1] - my));
        if (!(scale > 1e-12))
            return kNubSamePoint;
        // Algebraic fit: x^2 + y^2 + D x + E y + F = 0, least squares (normal equations).
        double m[3][4] = {};
        for (int32_t i = 0; i < N; ++i) {
            const double x = (Pts[i][0] - mx) / scale, y = (Pts[i][1] - my) / scale;
            const double row[3] = {x, y, 1.0};
            const double rhs = -(x * x + y * y);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    m[r][c] += row[r] * row[c];
                m[r][3] += row[r] * rhs;
            }
        }
        // Gauss-Jordan elimination clears each column above and below its pivot, so no back
        // substitution is needed. A pivot near zero means the points do not determine a circle,
        // for example when they lie on one line.
        for (int col = 0; col < 3; ++col) {
            int piv = col;
            for (int r = col + 1; r < 3; ++r)
                if (std::fabs(m[r][col]) > std::fabs(m[piv][col]))
                    piv = r;
            if (!(std::fabs(m[piv][col]) > 1e-12 * N))
                return kNubSamePoint;
            if (piv != col)
                for (int c = 0; c < 4; ++c)
                    std::swap(m[col][c], m[piv][c]);
            for (int r = 0; r < 3; ++r) {
                if (r == col)
                    continue;
                const double f = m[r][col] / m[col][col];
                for (int c = col; c < 4; ++c)
                    m[r][c] -= f * m[col][c];
            }
        }
        const double D = m[0][3] / m[0][0], E = m[1][3] / m[1][1], F = m[2][3] / m[2][2];
        // Completing the square gives the centre (-D/2, -E/2). For the four points (1,0), (0,1),
        // (-1,0), (0,-1) the solution is D = E = 0 and F = -1, hence r = 1.
        double cx = -D / 2, cy = -E / 2;
        const double r2 = cx * cx + cy * cy - F;
        if (!(r2 > 0.0))
            return kNubSamePoint;
        double r = std::sqrt(r2);
        if (!(r < 1e7))
            return kNubSamePoint; // collinear within rounding
        // Geometric refinement (Gauss-Newton on the distances).
        for (int it = 0; it < 50 && N > 3; ++it) {
            double jtj[3][3] = {}, jtr[3] = {};
            for (int32_t i = 0; i < N; ++i) {
                const double x = (Pts[i][0] - mx) / scale, y = (Pts[i][1] - my) / scale;
                const double dx = x - cx, dy = y - cy;
                const double di = std::hypot(dx, dy);
                // A point on the centre has no direction to it; it is left out of this step to
                // avoid dividing by zero.
                if (!(di > 1e-15))
                    continue;
                // Derivatives of the residual di - r by centre x, centre y and radius.
                const double j[3] = {-dx / di, -dy / di, -1.0};
                const double res = di - r;
                for (int a = 0; a < 3; ++a) {
                    for (int b = 0; b < 3; ++b)
                        jtj[a][b] += j[a] * j[b];
                    jtr[a] += j[a] * res;
                }
            }
            // Solve jtj * delta = -jtr by Cramer's rule.
            const auto det3 = [](const double q[3][3]) {
                return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                       q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                       q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
            };
            const double det = det3(jtj);
            // With a singular system no step can be computed, and the values reached so far are
            // kept.
            if (!(std::fabs(det) > 1e-30))
                break;
            double delta[3];
            for (int k = 0; k < 3; ++k) {
                double q[3][3];
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        q[a][b] = (b == k) ? -jtr[a] : jtj[a][b];
                delta[k] = det3(q) / det;
            }
            cx += delta[0];
            cy += delta[1];
            r += delta[2];
            if (std::fabs(delta[0]) + std::fabs(delta[1]) + std::fabs(delta[2]) < 1e-15)
                break;
        }
        double rms = 0.0;
        for (int32_t i = 0; i < N; ++i) {
            const double x = (Pts[i][0] - mx) / scale, y = (Pts[i][1] - my) / scale;
            const double res = std::hypot(x - cx, y - cy) - r;
            rms += res * res;
        }
        // Residuals were taken in scaled units, so the result is multiplied back to the caller's
        // unit.
        rms = std::sqrt(rms / N) * scale;
        if (Centre) {
            Centre[0] = mx + cx * scale;
            Centre[1] = my + cy * scale;
        }
        Put(A, std::fabs(r) * scale);
        Put(B, rms);
        return kNubOk;
    });
}

// ---- Vertical alignment -------------------------------------------------

int32_t nubJyuKoubaid(double H1, double Run, double H2, double* G) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        if (!(std::fabs(Run) > 0.0)) {
            Put(G, 0.0);
            return kNubZeroDenominator;
        }
        Put(G, (H2 - H1) / Run * 100.0);
        return kNubOk;
    });
}

// The inverse of nubJyuKoubaid: a rise of 2 at 4 percent needs a run of 50. If rise and grade have
// opposite signs, the run is negative.
int32_t nubJyuKouKyorid(double H1, double H2, double G, double* Run) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        if (!(std::fabs(G) > 0.0)) {
            Put(Run, 0.0);
            return kNubZeroDenominator;
        }
        Put(Run, (H2 - H1) * 100.0 / G);
        return kNubOk;
    });
}

int32_t nubJyuKouDakad(double H, double G, double Run, double* H2) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(H2, H + G * Run / 100.0);
        return kNubOk;
    });
}

// Radius that spreads the change of grade over the curve length: from 2 to -3 percent over 100
// gives 100 * 100 / 5 = 2000. Signs are dropped, so crest and sag give the same value, and equal
// grades have no radius.
int32_t nubJyuVcl2Vcrd(double G1, double G2, double L, double* R) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const double dg = std::fabs(G2 - G1);
        if (!(dg > 0.0)) {
            Put(R, 0.0);
            return kNubZeroDenominator;
        }
        Put(R, 100.0 * std::fabs(L) / dg);
        return kNubOk;
    });
}

// Inverse of nubJyuVcl2Vcrd: 2000 * 5 / 100 = 100. Equal grades are no error here and give length
// 0.
int32_t nubJyuVcr2Vcld(double G1, double G2, double R, double* L) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(L, std::fabs(R) * std::fabs(G2 - G1) / 100.0);
        return kNubOk;
    });
}

// X is counted from the point where the two grades meet, and H is the height there. R1 is the
// height on the grade lines, R2 the height on the curve and R3 the grade in percent.
int32_t nubJyuKyokusend(double H, double G1, double G2, double L, double X, double* R1, double* R2,
                        double* R3) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const double line = H + (X < 0.0 ? G1 : G2) * X / 100.0;
        double curve = line, grade = X < 0.0 ? G1 : G2;
        const double half = 0.5 * L;
        // Outside the curve, or with no positive length, height and grade stay those of the
        // straight lines.
        if (L > 0.0 && std::fabs(X) < half) {
            const double dg = G2 - G1;
            const double f = half - std::fabs(X);
            // The correction falls to 0 at both curve ends, so the parabola joins the lines
            // smoothly. With H = 50, grades 2 and -3, L = 100 and X = 0 it is -5 * 2500 / 20000 =
            // -0.625, giving 49.375 and a grade of -0.5.
            curve = line + dg * f * f / (200.0 * L);
            grade = G1 + dg * (X + half) / L;
        }
        Put(R1, line);
        Put(R2, curve);
        Put(R3, grade);
        return kNubOk;
    });
}

int32_t nubJyuKoubaiKensakud(double G1, double G2, double L, double /*M*/, double* D) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        // A level point inside the curve exists only if the grades have opposite signs; a grade of
        // exactly 0 also counts as no solution.
        if (!(G1 * G2 < 0.0) || !(L > 0.0)) {
            Put(D, 0.0);
            return kNubNoSolution;
        }
        // Found by setting the grade formula of nubJyuKyokusend to zero. Grades 2 and -3 with L =
        // 100 give -10, so the highest point lies 10 before the point where the grades meet.
        Put(D, L * (G1 + G2) / (2.0 * (G1 - G2)));
        return kNubOk;
    });
}

} // extern "C"
