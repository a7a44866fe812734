#pragma once
// Internal geometry of the plane-geometry library. Everything is computed in
// the internal frame (x east, y north, azimuth clockwise from north, right
// positive); the exported entries convert their inputs and outputs.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/mathul/Mathul.h"
#include "platform/mathul/MathulElement.h"

namespace kel::mathul {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kRecipEps = 2.220446049250313e-16;
// A straight shorter than this is an unbounded line for the crossings.
constexpr double kUnboundedLen = 1e-8;

// Sine and cosine in one call.
inline void SinCos(double a, double& s, double& c) {
    ::sincos(a, &s, &c);
}

inline double Recip(double v) {
    return std::fabs(v) <= kRecipEps ? 0.0 : 1.0 / v;
}
inline double Sgn(double v) {
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}
// An angle outside [0, 2 pi) (or not finite: 0) brought into it.
double NormRadOutside(double a);
// The angle in [0, 2 pi); the usual one, already there, without a call.
inline double NormRad(double a) {
    if (a >= 0.0 && a < kTwoPi)
        return a;
    return NormRadOutside(a);
}
double NormShift(double a);

struct Vec {
    double x = 0.0;
    double y = 0.0;
};
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y};
}
inline double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
inline double Cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
inline double Norm(Vec a) {
    return std::hypot(a.x, a.y);
}
// Unit tangent and right normal of an internal direction.
inline Vec Tangent(double a) {
    return {std::sin(a), std::cos(a)};
}
inline Vec RightNormal(double a) {
    return {std::cos(a), -std::sin(a)};
}
// Internal direction of a vector.
inline double DirOf(Vec v) {
    return NormRad(std::atan2(v.x, v.y));
}

// Axis-mode conversion; every conversion is its own inverse.
struct ModeConv {
    int mode = 1; // 0, 1 or 2 (3 and unknown values act as 1)
    explicit ModeConv(std::int32_t m) : mode(m == 0 ? 0 : (m == 2 ? 2 : 1)) {}
    Vec Pt(double x, double y) const { return mode == 2 ? Vec{y, x} : Vec{x, y}; }
    void PtOut(Vec p, double* x, double* y) const {
        const double ox = mode == 2 ? p.y : p.x;
        const double oy = mode == 2 ? p.x : p.y;
        if (x)
            *x = ox;
        if (y)
            *y = oy;
    }
    double Ang(double a) const { return mode == 0 ? kHalfPi - a : a; }
    double AngOut(double a) const { return NormRad(mode == 0 ? kHalfPi - a : a); }
};

// Curvature laws.
enum class Law : std::uint8_t {
    Straight, // kappa = 0
    Arc,      // kappa = k1
    Linear,   // kappa linear along the length (clothoid)
    SineLen,  // sine half-wave along the length
    CubicX,   // y'' linear along the abscissa (cubic parabola)
    SineX,    // y'' a sine half-wave along the abscissa
};

// Offset piece, read from the first 32 bytes only.
struct Piece {
    bool present = false;
    double l1 = 0, d1 = 0, l2 = 0, d2 = 0;
    static Piece Read(const THEIKOUd* p) {
        Piece r;
        if (!p)
            return r;
        r.present = true;
        r.l1 = p->l1;
        r.d1 = p->d1;
        r.l2 = p->l2;
        r.d2 = p->d2;
        return r;
    }
    // Offset at curve length s and its derivative with respect to s.
    double D(double s) const;
    double DDs(double s) const;
    bool Constant() const { return !present || (d1 == d2); }
};

// The code of an element built with code rc once the piece p is set: a
// piece with a value that is not finite is refused.
inline std::int32_t PieceCode(std::int32_t rc, const Piece& p) {
    if (rc == kNubOk && p.present &&
        !(std::isfinite(p.l1) && std::isfinite(p.d1) && std::isfinite(p.l2) && std::isfinite(p.d2)))
        return kNubBadKind;
    return rc;
}

// Local result of a law at a position: (u along, v right) from the start,
// heading change phi, the law's curvature and the geometric curvature
// dphi/ds, curve length s and ds/dt.
struct Local {
    double u = 0, v = 0, phi = 0;
    double kLaw = 0, kGeo = 0;
    double s = 0, dsdt = 1;
    // cos and sin of phi where the law gives them without a further sine
    // (straights, arcs, laws along the abscissa).
    bool trig = false;
    double cphi = 1, sphi = 0;
};

struct Shape;

// Power series of a transition law in its position, for the laws whose
// points or lengths are otherwise integrated: the sine law along the length
// (a, b: the integrals u, v of the cosine and sine of the heading) and the
// laws along the abscissa (a: the curve length S(x)). The element's extent
// [0, ext] is cut into four or eight segments, each expanded about its
// centre from the integrated value there. A segment is built the first time
// a position in it is asked for, so an element asked for once costs no more
// than before; what a position gets depends only on its segment, never on
// what was asked before. Positions outside the extent, and segments whose
// series does not converge well, are integrated.
struct LawSeries {
    static constexpr int kTerms = 20;
    static constexpr int kMaxSegments = 8;
    enum : std::uint8_t { kUnbuilt, kBuilt, kRefused };
    int segments = -1; // -1: the cut is not chosen yet; 0: no series
    double width = 0.0, ext = 0.0;
    // With heading, also the heading phi as a series (base + sum
    // c[k] h^(k+1)) for the sine law of the length (with its cosine c and
    // sine s) and the laws along the abscissa; nHeading terms of each and of
    // a and b.
    struct Segment {
        std::uint8_t state = kUnbuilt;
        bool heading = false;
        int n = 0, nHeading = 0; // terms used
        double centre = 0.0, a0 = 0.0, b0 = 0.0, phi0 = 0.0, c0 = 1.0, s0 = 0.0;
        double a[kTerms] = {}, b[kTerms] = {}, phi[kTerms] = {}, c[kTerms] = {}, s[kTerms] = {};
    } seg[kMaxSegments];
    // The built segment holding position t, or null (integrate).
    const Segment* At(const Shape& sh, double t);
    // The inverse for the laws of the abscissa that take lengths: the
    // abscissa as a series in the length about the centres of an equal cut
    // of the length extent (as many pieces as the cut above), the abscissa
    // at each centre solved on the forward series, the terms by reverting
    // the forward series about that abscissa. Built on first use like the
    // segments; null outside the length extent or where the reverted series
    // does not converge well (then solved on the forward series).
    // n terms of the abscissa; with full, also the ordinate, slope and
    // heading as series in the length (the forward ones composed with the
    // reverted one), nAll terms of each of the four.
    struct InvSegment {
        std::uint8_t state = kUnbuilt;
        bool full = false;
        int n = 0, nAll = 0;
        double centre = 0.0, x0 = 0.0, y0 = 0.0, p0 = 0.0, phi0 = 0.0;
        double b[kTerms] = {}, by[kTerms] = {}, bp[kTerms] = {}, bphi[kTerms] = {};
    } inv[kMaxSegments];
    double invWidth = 0.0;
    const InvSegment* InvAt(const Shape& sh, double s);
    // Chooses the cut on first use; false when there is no series.
    bool Cut(const Shape& sh);
    // a0 + sum c[k] h^(k+1) over the terms used, h from the centre.
    static double Eval(const Segment& g, const double* c, double base, double t) {
        const double h = t - g.centre;
        double r = 0.0;
        for (int k = g.n - 1; k >= 0; --k)
            r = r * h + c[k];
        return base + r * h;
    }
    // Both sums of a segment in one pass (the same operations as two Evals):
    // the two chains run side by side.
    static void EvalBoth(const Segment& g, double t, double& u, double& v) {
        const double h = t - g.centre;
        double ru = 0.0, rv = 0.0;
        for (int k = g.n - 1; k >= 0; --k) {
            ru = ru * h + g.a[k];
            rv = rv * h + g.b[k];
        }
        u = g.a0 + ru * h;
        v = g.b0 + rv * h;
    }
};

// The law part of an element (start frame independent).
struct Shape {
    std::int32_t kind = 1;
    Law law = Law::Straight;
    bool abscissaPos = false; // positions are abscissae (kinds 9, 10, 13, 14)
    bool lengthOnX = false;   // kinds 7, 8, 11, 12: length positions, abscissa law
    double k1 = 0, k2 = 0;    // curvature at start and at the law's end
    double ext = 0;           // law extent: length, or abscissa extent
    double lenExt = 0;        // kinds 7, 8, 11, 12: the length extent
    // Clothoid data: slope kp, origin offset sig0, start in the origin frame.
    double kp = 0, sig0 = 0, a0 = 0, ca0 = 1, sa0 = 0, U0 = 0, V0 = 0;
    double A2 = 0; // A squared
    bool originSeriesOk = false;
    // The law's series for this shape (elements kept for many evaluations;
    // its segments are built as they are needed), else null: integrated.
    LawSeries* series = nullptr;
    // Builds segment i of a cut into k segments (its state tells whether it
    // converges); its value at the centre is integrated unless base is false.
    void BuildSegment(int k, int i, LawSeries::Segment& g, bool base = true) const;
    void BuildInvSegment(int k, int j, LawSeries::InvSegment& g) const;
    double LenOfXIntegrated(double x) const;

    // Builds a shape; returns 0, 2004 (absurd winding), 3006 (arc of radius 0)
    // or 3007 (bad kind).
    // For kinds 7, 8, 11, 12 the abscissa extent is found from the length.
    std::int32_t Init(std::int32_t kind, double rs, double para, double re);
    std::int32_t InitLaw(std::int32_t kind, double rs, double para, double re);
    Local At(double t, bool needS) const;
    // Curve length from the start to abscissa x, and its inverse (abscissa laws).
    double LenOfX(double x) const;
    double XOfLen(double s) const;
    double XOfLenSolved(double s) const; // by Halley's method, never the inverse series
    // Abscissa x, ordinate y, slope p and heading phi at length s from the
    // reverted series (kinds 7, 8, 11, 12); false where there is none.
    bool AtLenSeries(double s, double& x, double& y, double& p, double& phi) const;
    // Point u, v, heading phi and its cosine and sine at length t of the
    // sine law of the length from its segment's series; false where there is
    // none.
    bool SineLenSeries(double t, double& u, double& v, double& phi, double& c, double& s) const;
    // Abscissa x, curve length len and heading phi at position t of a law of
    // the abscissa from the series (reverted for the kinds that take
    // lengths); false where there is none.
    bool LenPhiSeries(double t, double& x, double& len, double& phi) const;
    double PhiOfX(double x) const;
    double YOfX(double x) const;
    double DyOfX(double x) const;
    double D2yOfX(double x) const;
    double PhiLen(double s) const;   // heading change at length s (length laws)
    double KappaLen(double s) const; // curvature at length s (length laws)
};

// A whole element in the internal frame, with an optional offset piece.
struct Curve {
    Shape sh;
    Vec p0;
    double s0 = 0, cs = 1, ss = 0; // start direction and its cos, sin
    double len = 0;                // signed length from the record
    double lo = 0, hi = 0;         // position range of the element
    bool unbounded = false;        // straight with |len| < 1e-8
    Piece pc;

    // Reads the 60-byte prefix of the record; returns 0, 3006 or 3007.
    std::int32_t Init(const ModeConv& mc, const TSENKEId* e, const THEIKOUd* p);
    std::int32_t InitInline(std::int32_t kind, double x0, double y0, double s0, double rs, double para,
                            double re, double len);

    struct Pt {
        Vec c;       // centre-line point
        double dir;  // centre-line direction
        Vec q;       // offset point
        Vec dq;      // derivative of q with respect to the position
        double kGeo; // geometric curvature
        double d;    // offset
        double dd;   // rate of the offset along the curve
    };
    Pt At(double t) const;
    // At for ascending positions in one sweep along the curve: a heading
    // integration then covers each gap between neighbours once instead of
    // running from the start for every point.
    std::vector<Pt> AtEach(const std::vector<double>& t) const;
    Pt FromLocal(const Local& l) const;
    // Offset point and centre direction only (fast path).
    void Point(double t, double& x, double& y, double& dir) const;
    // On a curve without a piece: Point at t, and Point at t as it would be
    // with the piece Off, from one local result. False, with nothing
    // written, where the two would not share it (the clothoid's series, an
    // offset changing along an abscissa).
    bool PointPair(double t, const Piece& Off, double& x, double& y, double& dir, double& ox,
                   double& oy) const;
    // Point's local result of the law at t, and its offset point.
    Local PointLocal(double t, bool alongX) const;
    void OffsetPoint(const Local& l, double d, double dir, double& x, double& y) const;
    // Speed |dq| of the offset point at t, without evaluating the point;
    // SpeedAt takes the abscissa of t for the laws of the abscissa (t itself
    // for the others).
    double Speed(double t) const;
    double SpeedAt(double t, double xOfT) const;
    // Point at offset d of a linear-curvature law through its origin-frame
    // series, the direction's sine and cosine coming from the same series;
    // false where the series does not apply.
    template <bool kOffset> bool SeriesPoint(double t, double d, double& x, double& y, double& dir) const;
    // Positions with |t| up to this never turn through the evaluation limit
    // (0: not known, ask Turning).
    double safeT = 0;
    // Running length of the offset curve from 0 to t: in closed form along a
    // constant offset that never reaches a centre of curvature, else by
    // integration of the offset point's speed.
    double OffsetLength(double t) const;
    bool ConstantOffsetLength(double t, double& len) const;
    // Straights and arcs, the offset linear between the piece's ends.
    bool CircularOffsetLength(double t, double& len) const;
    double IntegratedOffsetLength(double t) const;
    // Direction of the offset curve's tangent at t.
    double OffsetDir(double t) const;
    // Bound of the heading change over [a, b]; searches refuse absurd windings.
    double Turning(double a, double b) const;
    // Sample step over [a, b].
    double Step(double a, double b) const;
};

// Clothoid in its origin frame: U, V for slope kp at sigma.
void ClothoidUV(double kp, double sigma, double& U, double& V);
// The same with the cosine and sine of the origin-frame heading at sigma.
void ClothoidUVHeading(double kp, double sigma, double& U, double& V, double& ca, double& sa);
// The same, its sums always ended by the test of all their terms (the one
// ClothoidUVHeading shortens where that gives the same sums).
void ClothoidUVHeadingFullTest(double kp, double sigma, double& U, double& V, double& ca, double& sa);
// The element of a record as last built on this thread: built anew only when
// the axis mode or the record's 60 bytes that describe it differ (compared
// byte for byte), so it is never stale. The offset piece is set on every
// call. Returns the build's code; the curve stays valid until the next call.
// Null when the thread's entry cannot be had (no memory): the caller then
// builds the curve itself.
const Curve* CachedCurve(std::int32_t mode, const TSENKEId* e, const THEIKOUd* p, std::int32_t& rc);
// The entries of a caller's element table (TElementTable), defined with the
// cache's entries (CurveCache.h).
struct CurveTableEntries;
// n entries, none built, for axis mode `mode` (throws when out of memory).
CurveTableEntries* NewCurveTableEntries(std::int32_t mode, int n);
void DeleteCurveTableEntries(CurveTableEntries* t) noexcept;
// Series of the integrated laws for cached elements (on by default); off,
// they are integrated (tests compare the two). Elements already cached keep
// what they were built with.
void SetLawSeries(bool on) noexcept;
// A thread whose large element table is seldom found builds most elements
// in one spare entry (on by default); off, every element goes to its slot
// (tests compare the two).
void SetCurveSpare(bool on) noexcept;
// The inverse series of the abscissa of a length (on by default); off, the
// abscissa is solved on the forward series (tests compare the two).
void SetInverseLawSeries(bool on) noexcept;
// Offset lengths in closed form where they have one (on by default); off,
// every length is integrated (tests compare the two).
void SetClosedOffsetLengths(bool on) noexcept;
// Composite Gauss-Legendre over a heading function (length laws).
void IntegrateHeading(const Shape& sh, double t, double& u, double& v);

} // namespace kel::mathul
