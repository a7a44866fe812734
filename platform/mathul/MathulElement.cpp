// Element evaluation with offsets, offset lengths, crossings and the
// constructions from points and directions.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/mathul/MathulElement.h"

#include "platform/mathul/Mathul.h"
#include "platform/mathul/internal/CurveCache.h"
#include "platform/mathul/internal/Roots.h"
#include "platform/sys/CBoundary.h"

using namespace kel;
using namespace kel::mathul;

namespace {

constexpr double kRangeTol = 1e-9;
constexpr double kTanTol = 1e-9;
// Searches on elements winding more than this (about 32 turns) are refused.
constexpr double kMaxTurning = 200.0;
// Evaluating a transition so far beyond its ends that it has turned through
// this much (about 160 turns) is refused: the point means nothing and its
// integration would take very long.
constexpr double kMaxEvalTurning = 1000.0;
constexpr double kMaxEvalExtents = 5000.0;

// The searches sample their range widened by the range tolerance on both
// sides, so the turning is taken over that: an element whose curvature
// changes so fast that it turns through many turns within the tolerance of
// its ends (a transition of parameter 1e-108) is refused, not integrated.
bool TooWound(const Curve& c, double a, double b) {
    return c.Turning(std::min(a, b) - kRangeTol, std::max(a, b) + kRangeTol) > kMaxTurning;
}
// A position so far beyond a transition's ends that it has turned through
// hundreds of turns; straights and arcs are closed forms and always answer.
[[gnu::always_inline]] inline bool TooFarBeyond(const Curve& c, double t) {
    if (c.sh.law == Law::Straight || c.sh.law == Law::Arc)
        return false;
    if (!(std::fabs(t) <= c.safeT) && c.Turning(0.0, t) > kMaxEvalTurning)
        return true;
    // A sine transition's integration resolves its half-waves, whose count
    // grows with t over its extent; more than the integration's panels can
    // resolve (thousands of extents beyond its ends) is refused likewise.
    return c.sh.law == Law::SineLen && !(std::fabs(t) <= kMaxEvalExtents * c.sh.ext);
}

template <class T> void Put(T* p, T v) {
    if (p)
        *p = v;
}

// One affine piece of a straight's offset line: q(t) = a0 + t a1 on [ta, tb].
struct Affine {
    Vec a0, a1;
    double ta, tb;
};

// The offset line of a straight as up to three affine pieces, clipped to
// the element's range unless it is unbounded.
int StraightPieces(const Curve& c, Affine out[3]) {
    const Vec T0{c.ss, c.cs}, N0{c.cs, -c.ss};
    const double inf = 1e300;
    const double ra = c.unbounded ? -inf : c.lo - kRangeTol;
    const double rb = c.unbounded ? inf : c.hi + kRangeTol;
    int n = 0;
    const auto add = [&](double ta, double tb, double dA, double dB) {
        ta = std::max(ta, ra);
        tb = std::min(tb, rb);
        if (ta > tb)
            return;
        out[n++] = {c.p0 + dA * N0, T0 + dB * N0, ta, tb};
    };
    const Piece& p = c.pc;
    if (p.Constant()) {
        add(-inf, inf, p.present ? p.d1 : 0.0, 0.0);
    } else if (p.l1 == p.l2) {
        add(-inf, p.l1, p.d1, 0.0);
        add(p.l1, inf, p.d2, 0.0);
    } else {
        const double lo = std::min(p.l1, p.l2), hi = std::max(p.l1, p.l2);
        const double slope = (p.d2 - p.d1) / (p.l2 - p.l1);
        add(-inf, lo, p.D(lo), 0.0);
        add(lo, hi, p.d1 - slope * p.l1, slope);
        add(hi, inf, p.D(hi), 0.0);
    }
    return n;
}

// Piece break points as positions of the curve.
int BreakPositions(const Curve& c, double out[2]) {
    if (!c.pc.present)
        return 0;
    int n = 0;
    for (double l : {c.pc.l1, c.pc.l2})
        out[n++] = c.sh.abscissaPos ? c.sh.XOfLen(l) : l;
    return n;
}

// Samples over [a, b] widened by the range tolerance on both sides, so that a
// root lying on an end of the range (within rounding) is bracketed instead of
// being lost to the sign of the rounding error there.
std::vector<double> CurveSamples(const Curve& c, double a, double b) {
    double bp[2];
    const int nb = BreakPositions(c, bp);
    return Samples(a - kRangeTol, b + kRangeTol, c.Step(a, b), bp, nb);
}

// Roots of g over the samples of [a, b] of the curve, g taking the curve's
// point record: the samples are evaluated in one sweep along the curve, the
// roots refined by direct evaluation.
template <class G> std::vector<double> RootsAlong(const Curve& c, double a, double b, G&& g, double tanTol) {
    const std::vector<double> t = CurveSamples(c, a, b);
    const std::vector<Curve::Pt> q = c.AtEach(t);
    std::vector<double> v(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        v[i] = g(q[i]);
    return FindRootsFrom([&](double x) { return g(c.At(x)); }, t, v, tanTol);
}

// Feet of the perpendiculars from p on a centre line whose positions are
// lengths (arcs, clothoids): the roots of g(t) = (p - q(t)) . q'(t), the same
// roots the dense sampling of RootsAlong brackets. With unit speed,
// g'(t) = -1 + kappa (p - q) . n, so an interval on which |kappa| |p - q| < 1
// holds throughout has g strictly decreasing and at most one root, found from
// its ends alone. The dense samples are taken every kCoarse-th; an interval
// between two that passes this test is bracketed as a whole, the others are
// sampled densely as before. Each root is refined to the same tolerance, so
// the answers agree with the dense search's to that tolerance.
std::atomic<bool> gFootBrackets{true};
constexpr size_t kCoarse = 16;

// The roots over n samples t (indexed), bracketing certified intervals.
template <class T> std::vector<double> FootRootsAt(const Curve& c, Vec p, const T& t, size_t n) {
    const auto g = [&](const Curve::Pt& q) { return Dot(p - q.q, q.dq); };
    const auto f = [&](double x) { return g(c.At(x)); };
    std::vector<double> roots;
    const auto refine = [&](double t0, double t1, double v0, double v1) {
        if (v0 == 0.0)
            roots.push_back(t0);
        if (v0 != 0.0 && v1 != 0.0 && (v0 < 0.0) != (v1 < 0.0))
            roots.push_back(Brent(f, t0, t1, v0, v1, 1e-13 * std::max(1.0, std::fabs(t0))));
    };
    // An interval whose ends certify it is bracketed as a whole, one whose
    // ends are too far from zero for g's rate holds no root, and any other
    // is halved, down to kCoarse samples, which are then taken densely. Near
    // a curve of small curvature the whole range certifies.
    const auto dense = [&](size_t i, size_t j, double v0, double v1) {
        std::vector<double> sub(j - i + 1);
        for (size_t k = i; k <= j; ++k)
            sub[k - i] = t[k];
        const std::vector<Curve::Pt> qs = c.AtEach(sub);
        std::vector<double> vs(sub.size());
        for (size_t k = 0; k < sub.size(); ++k)
            vs[k] = g(qs[k]);
        vs.front() = v0;
        vs.back() = v1;
        for (size_t k = 0; k + 1 < sub.size(); ++k)
            if (std::isfinite(vs[k]) && std::isfinite(vs[k + 1]))
                refine(sub[k], sub[k + 1], vs[k], vs[k + 1]);
            else if (vs[k] == 0.0)
                roots.push_back(sub[k]);
    };
    const auto span = [&](auto&& self, size_t i, size_t j, const Curve::Pt& q0, double v0,
                          const Curve::Pt& q1, double v1) -> void {
        const double kmax = std::max(std::fabs(q0.kGeo), std::fabs(q1.kGeo));
        const double d = std::min(Norm(p - q0.q), Norm(p - q1.q)) + (t[j] - t[i]);
        const bool unit = std::fabs(Norm(q0.dq) - 1.0) <= 1e-9 && std::fabs(Norm(q1.dq) - 1.0) <= 1e-9;
        const bool finite = unit && std::isfinite(v0) && std::isfinite(v1);
        if (finite && kmax * d < 0.9) {
            refine(t[i], t[j], v0, v1);
        } else if (finite && v0 != 0.0 && v1 != 0.0 && (v0 < 0.0) == (v1 < 0.0) &&
                   std::fabs(v0) + std::fabs(v1) > (1.0 + kmax * d) * (t[j] - t[i])) {
            // |g'| <= 1 + kappa |p - q| bounds how fast g can change: from
            // these ends it cannot reach zero in between, so no root.
        } else if (j - i <= kCoarse) {
            dense(i, j, v0, v1);
        } else {
            const size_t m = i + (j - i) / 2;
            const Curve::Pt qm = c.At(t[m]);
            const double vm = g(qm);
            self(self, i, m, q0, v0, qm, vm);
            self(self, m, j, qm, vm, q1, v1);
        }
    };
    double v0 = 0.0;
    if (n > 1) {
        const Curve::Pt q0 = c.At(t[0]), q1 = c.At(t[n - 1]);
        v0 = g(q0);
        const double v1 = g(q1);
        span(span, 0, n - 1, q0, v0, q1, v1);
        v0 = v1;
    } else if (n == 1) {
        v0 = g(c.At(t[0]));
    }
    if (n > 0 && v0 == 0.0)
        roots.push_back(t[n - 1]);
    std::sort(roots.begin(), roots.end());
    std::vector<double> out;
    for (double r : roots)
        if (out.empty() || std::fabs(r - out.back()) > 1e-9)
            out.push_back(r);
    return out;
}
std::vector<double> FootRoots(const Curve& c, Vec p, double a, double b) {
    const auto g = [&](const Curve::Pt& q) { return Dot(p - q.q, q.dq); };
    const auto f = [&](double x) { return g(c.At(x)); };
    // The samples CurveSamples takes (no break positions without a piece),
    // computed where needed.
    double lo = a - kRangeTol, hi = b + kRangeTol;
    if (hi < lo)
        std::swap(lo, hi);
    const double h = c.Step(a, b);
    int steps = 1;
    if (hi > lo && h > 0.0) {
        const double m = std::ceil((hi - lo) / h);
        steps = m < 40000.0 ? std::max(1, static_cast<int>(m)) : 40000;
    }
    const auto sample = [&](size_t i) { return int(i) == steps ? hi : lo + (hi - lo) * int(i) / steps; };
    // Equal neighbours (a range below the rounding of its ends) take the
    // samples as the list would, duplicates removed.
    if (!(lo + (hi - lo) * 1 / steps > lo)) {
        const std::vector<double> t = CurveSamples(c, a, b);
        const std::vector<Curve::Pt> q = c.AtEach(t);
        std::vector<double> v(t.size());
        for (size_t i = 0; i < t.size(); ++i)
            v[i] = g(q[i]);
        return FindRootsFrom(f, t, v, 0.0);
    }
    const size_t n = size_t(steps) + 1;
    struct TSamples {
        const decltype(sample)& at;
        double operator[](size_t i) const { return at(i); }
    } t{sample};
    return FootRootsAt(c, p, t, n);
}

bool InRange(const Curve& c, double t) {
    return c.unbounded || (t >= c.lo - kRangeTol && t <= c.hi + kRangeTol);
}

// Writes at most six sorted positions.
void Emit(std::vector<double>& r, int32_t* N, double T[6]) {
    std::sort(r.begin(), r.end());
    int n = 0;
    for (size_t i = 0; i < r.size() && n < kNubMaxCross; ++i) {
        if (n > 0 && std::fabs(r[i] - T[n - 1]) <= 1e-9)
            continue;
        if (T)
            T[n] = r[i];
        ++n;
        if (!T)
            break;
    }
    Put(N, static_cast<int32_t>(n));
}

// Crossings of the line (b, w) with a curve whose positions are lengths: the roots of g(t) = w x (q(t) - b),
// the same roots the dense sampling of RootsAlong finds. With unit speed g'(t) = sin(phi), phi the angle from
// w to the tangent, and the tangent turns by at most kmax L over an interval of length L; an interval whose
// turning stays below the angle from its first tangent to the nearest direction of the line has g strictly
// monotone and at most one root, found from its ends alone. The other
// intervals are sampled densely as before, and the tangencies the dense
// search looks for at the samples between intervals are looked for there
// with the same neighbours.
std::atomic<bool> gLineBrackets{true};

std::vector<double> LineRoots(const Curve& c, Vec b, Vec w) {
    const auto g = [&](const Curve::Pt& q) { return Cross(w, q.q - b); };
    const auto f = [&](double x) { return g(c.At(x)); };
    // The dense search's samples (with the break positions of a piece).
    const std::vector<double> ts = CurveSamples(c, c.lo, c.hi);
    if (ts.size() < 2)
        return RootsAlong(c, c.lo, c.hi, g, kTanTol);
    const auto t = [&](size_t i) { return ts[i]; };
    const size_t n = ts.size();
    std::vector<double> roots;
    int tangencySearches = 0;
    const auto refine = [&](double t0, double t1, double v0, double v1) {
        if (v0 == 0.0)
            roots.push_back(t0);
        if (v0 != 0.0 && v1 != 0.0 && (v0 < 0.0) != (v1 < 0.0))
            roots.push_back(Brent(f, t0, t1, v0, v1, 1e-13 * std::max(1.0, std::fabs(t0))));
    };
    // The dense search's tangency test at sample k with its neighbours.
    const auto tangency = [&](double tm, double tp, double vm, double vk, double vp) {
        if (vk != 0.0 && tangencySearches < 64 && std::isfinite(vm) && std::isfinite(vk) &&
            std::isfinite(vp) && std::fabs(vk) <= std::fabs(vm) && std::fabs(vk) <= std::fabs(vp) &&
            (vm < 0.0) == (vk < 0.0) && (vp < 0.0) == (vk < 0.0)) {
            ++tangencySearches;
            const double m = GoldenMin([&](double x) { return std::fabs(f(x)); }, tm, tp);
            if (std::fabs(f(m)) <= kTanTol)
                roots.push_back(m);
        }
    };
    Curve::Pt q0 = c.At(t(0));
    double v0 = g(q0);
    bool prevCertified = false;
    for (size_t i = 0; i + 1 < n;) {
        const size_t j = std::min(i + kCoarse, n - 1);
        const Curve::Pt q1 = c.At(t(j));
        const double v1 = g(q1);
        const double turn = std::max(std::fabs(q0.kGeo), std::fabs(q1.kGeo)) * (t(j) - t(i));
        const double n0 = Norm(q0.dq), n1 = Norm(q1.dq);
        const bool unit = std::fabs(n0 - 1.0) <= 1e-9 && std::fabs(n1 - 1.0) <= 1e-9;
        const double s0 = Cross(w, q0.dq), s1 = Cross(w, q1.dq);
        const double apart = std::asin(std::min(1.0, std::fabs(s0) / n0));
        const bool certified = unit && std::isfinite(v0) && std::isfinite(v1) && turn < 1.2 &&
                               turn < 0.9 * apart && (s0 < 0.0) == (s1 < 0.0) && s1 != 0.0;
        if (certified) {
            refine(t(i), t(j), v0, v1);
        } else {
            std::vector<double> sub(j - i + 1);
            for (size_t k = i; k <= j; ++k)
                sub[k - i] = t(k);
            const std::vector<Curve::Pt> qs = c.AtEach(sub);
            std::vector<double> vs(sub.size());
            for (size_t k = 0; k < sub.size(); ++k)
                vs[k] = g(qs[k]);
            vs.front() = v0;
            vs.back() = v1;
            for (size_t k = 0; k + 1 < sub.size(); ++k) {
                if (!std::isfinite(vs[k]))
                    continue;
                if (std::isfinite(vs[k + 1]))
                    refine(sub[k], sub[k + 1], vs[k], vs[k + 1]);
                else if (vs[k] == 0.0)
                    roots.push_back(sub[k]);
                if (k > 0)
                    tangency(sub[k - 1], sub[k + 1], vs[k - 1], vs[k], vs[k + 1]);
            }
        }
        // The sample between the last interval and this one, with its dense
        // neighbours; between two monotone intervals (g' of one sign at the
        // sample they share) |g| has no minimum there.
        if (i > 0 && !(certified && prevCertified))
            tangency(t(i - 1), t(i + 1), f(t(i - 1)), v0, f(t(i + 1)));
        prevCertified = certified;
        i = j;
        q0 = q1;
        v0 = v1;
    }
    if (n > 0 && v0 == 0.0)
        roots.push_back(t(n - 1));
    std::sort(roots.begin(), roots.end());
    std::vector<double> out;
    for (double r : roots)
        if (out.empty() || std::fabs(r - out.back()) > 1e-9)
            out.push_back(r);
    return out;
}

// Positions on c where the infinite line (b, w) crosses it, into r.
void LineCross(const Curve& c, Vec b, Vec w, std::vector<double>& r) {
    r.clear();
    if (c.sh.law == Law::Straight) {
        Affine seg[3];
        const int n = StraightPieces(c, seg);
        for (int i = 0; i < n; ++i) {
            const double den = Cross(w, seg[i].a1);
            if (!(std::fabs(den) > 1e-12 * Norm(seg[i].a1)))
                continue;
            const double t = -Cross(w, seg[i].a0 - b) / den;
            if (t >= seg[i].ta - kRangeTol && t <= seg[i].tb + kRangeTol)
                r.push_back(t);
        }
        return;
    }
    // A zero offset piece keeps the centre line (unit speed throughout,
    // which the brackets need); any other offset takes the dense search.
    const bool lengths = (!c.pc.present || (c.pc.d1 == 0.0 && c.pc.d2 == 0.0)) && !c.sh.abscissaPos &&
                         (c.sh.law == Law::Arc || c.sh.law == Law::Linear);
    if (lengths && gLineBrackets.load(std::memory_order_relaxed))
        r = LineRoots(c, b, w);
    else
        r = RootsAlong(
            c, c.lo, c.hi, [&](const Curve::Pt& q) { return Cross(w, q.q - b); }, kTanTol);
}

std::vector<double> CircleCross(const Curve& c, Vec ctr, double rad) {
    std::vector<double> r;
    if (c.sh.law == Law::Straight) {
        Affine seg[3];
        const int n = StraightPieces(c, seg);
        for (int i = 0; i < n; ++i) {
            const Vec d = seg[i].a0 - ctr;
            const double A = Dot(seg[i].a1, seg[i].a1);
            if (!(A > 0.0))
                continue;
            const double B = Dot(d, seg[i].a1);
            const double C = Dot(d, d) - rad * rad;
            const double disc = B * B - A * C;
            if (disc < -1e-18 * (B * B + std::fabs(A * C)))
                continue;
            const double sq = std::sqrt(std::max(0.0, disc));
            for (double t : {(-B - sq) / A, (-B + sq) / A})
                if (t >= seg[i].ta - kRangeTol && t <= seg[i].tb + kRangeTol)
                    r.push_back(t);
        }
        return r;
    }
    r = RootsAlong(
        c, c.lo, c.hi, [&](const Curve::Pt& q) { return Norm(q.q - ctr) - rad; }, kTanTol);
    return r;
}

// Crossings of two curves; pairs (ta, tb).
struct Pair {
    double ta, tb;
};

void AddPair(std::vector<Pair>& out, double ta, double tb) {
    for (const Pair& p : out)
        if (std::fabs(p.ta - ta) <= 1e-9 && std::fabs(p.tb - tb) <= 1e-9)
            return;
    out.push_back({ta, tb});
}

std::vector<Pair> CurveCross(const Curve& A, const Curve& B) {
    std::vector<Pair> out;
    const bool sa = A.sh.law == Law::Straight, sb = B.sh.law == Law::Straight;
    if (sa || sb) {
        const Curve& S = sa ? A : B;
        const Curve& O = sa ? B : A;
        Affine seg[3];
        const int n = StraightPieces(S, seg);
        for (int i = 0; i < n; ++i) {
            const Affine& g = seg[i];
            const double g2 = Dot(g.a1, g.a1);
            if (!(g2 > 0.0))
                continue;
            if (O.sh.law == Law::Straight) {
                Affine os[3];
                const int m = StraightPieces(O, os);
                for (int j = 0; j < m; ++j) {
                    const double den = Cross(g.a1, os[j].a1);
                    if (!(std::fabs(den) > 1e-12 * std::sqrt(g2) * Norm(os[j].a1)))
                        continue;
                    const Vec d = os[j].a0 - g.a0;
                    const double ts = Cross(d, os[j].a1) / den;
                    const double to = Cross(d, g.a1) / den;
                    if (ts >= g.ta - kRangeTol && ts <= g.tb + kRangeTol && to >= os[j].ta - kRangeTol &&
                        to <= os[j].tb + kRangeTol)
                        AddPair(out, sa ? ts : to, sa ? to : ts);
                }
                continue;
            }
            const Vec w = (1.0 / std::sqrt(g2)) * g.a1;
            const auto f = [&](const Curve::Pt& q) { return Cross(w, q.q - g.a0); };
            for (double to : RootsAlong(O, O.lo, O.hi, f, kTanTol)) {
                const double ts = Dot(O.At(to).q - g.a0, g.a1) / g2;
                if (ts >= g.ta - kRangeTol && ts <= g.tb + kRangeTol)
                    AddPair(out, sa ? ts : to, sa ? to : ts);
            }
        }
        return out;
    }
    // Both curved: polylines, segment crossings, then 2-D Newton.
    const std::vector<double> ta = CurveSamples(A, A.lo, A.hi);
    const std::vector<double> tb = CurveSamples(B, B.lo, B.hi);
    std::vector<Vec> qa(ta.size()), qb(tb.size());
    const std::vector<Curve::Pt> pa = A.AtEach(ta), pb = B.AtEach(tb);
    for (size_t i = 0; i < ta.size(); ++i)
        qa[i] = pa[i].q;
    for (size_t j = 0; j < tb.size(); ++j)
        qb[j] = pb[j].q;
    constexpr size_t kChunk = 16;
    struct Box {
        double x0, y0, x1, y1;
    };
    const auto boxes = [&](const std::vector<Vec>& q) {
        std::vector<Box> b;
        for (size_t s = 0; s + 1 < q.size(); s += kChunk) {
            Box bx{q[s].x, q[s].y, q[s].x, q[s].y};
            for (size_t k = s; k <= std::min(s + kChunk, q.size() - 1); ++k) {
                bx.x0 = std::min(bx.x0, q[k].x);
                bx.y0 = std::min(bx.y0, q[k].y);
                bx.x1 = std::max(bx.x1, q[k].x);
                bx.y1 = std::max(bx.y1, q[k].y);
            }
            b.push_back(bx);
        }
        return b;
    };
    const std::vector<Box> ba = boxes(qa), bb = boxes(qb);
    const double margin = 1e-6;
    // Coincident curves cross everywhere: stop after enough distinct results.
    constexpr size_t kMaxPairs = 64;
    for (size_t ia = 0; ia < ba.size() && out.size() < kMaxPairs; ++ia) {
        for (size_t ib = 0; ib < bb.size() && out.size() < kMaxPairs; ++ib) {
            if (ba[ia].x1 + margin < bb[ib].x0 || bb[ib].x1 + margin < ba[ia].x0 ||
                ba[ia].y1 + margin < bb[ib].y0 || bb[ib].y1 + margin < ba[ia].y0)
                continue;
            const size_t ea = std::min((ia + 1) * kChunk, qa.size() - 1);
            const size_t eb = std::min((ib + 1) * kChunk, qb.size() - 1);
            for (size_t i = ia * kChunk; i < ea; ++i) {
                for (size_t j = ib * kChunk; j < eb; ++j) {
                    const Vec da = qa[i + 1] - qa[i], db = qb[j + 1] - qb[j];
                    const double den = Cross(da, db);
                    if (!(std::fabs(den) > 1e-12 * Norm(da) * Norm(db)))
                        continue;
                    const Vec d = qb[j] - qa[i];
                    const double ua = Cross(d, db) / den, ub = Cross(d, da) / den;
                    const double slack = 0.05;
                    if (ua < -slack || ua > 1 + slack || ub < -slack || ub > 1 + slack)
                        continue;
                    double xa = ta[i] + ua * (ta[i + 1] - ta[i]);
                    double xb = tb[j] + ub * (tb[j + 1] - tb[j]);
                    double err = 1e300;
                    // Newton stays near the element ranges, or the candidate is dropped.
                    const double ma = 0.1 * (A.hi - A.lo) + 1.0, mb = 0.1 * (B.hi - B.lo) + 1.0;
                    for (int it = 0; it < 40; ++it) {
                        if (xa < A.lo - ma || xa > A.hi + ma || xb < B.lo - mb || xb > B.hi + mb)
                            break;
                        const Curve::Pt pa = A.At(xa), pb = B.At(xb);
                        const Vec F = pa.q - pb.q;
                        err = Norm(F);
                        if (err < 1e-13)
                            break;
                        const double det = -Cross(pa.dq, pb.dq);
                        if (!(std::fabs(det) > 1e-300))
                            break;
                        const double sa2 = Cross(F, pb.dq) / det;
                        const double sb2 = Cross(pa.dq, F) / det;
                        xa += sa2;
                        xb -= sb2;
                        if (!std::isfinite(xa) || !std::isfinite(xb))
                            break;
                    }
                    if (!(err < 1e-9))
                        continue;
                    if (!InRange(A, xa) || !InRange(B, xb))
                        continue;
                    AddPair(out, xa, xb);
                }
            }
        }
    }
    return out;
}

// Nearest position of curve c to point p on [a, b], seeded near t0 (step h).
double NearestOn(const Curve& c, Vec p, double a, double b, double t0, double h) {
    const double lo = std::max(a, t0 - h), hi = std::min(b, t0 + h);
    const auto d2 = [&](double t) {
        const Vec e = c.At(t).q - p;
        return Dot(e, e);
    };
    const auto g = [&](double t) {
        const Curve::Pt q = c.At(t);
        return Dot(q.q - p, q.dq);
    };
    double best = t0, bd = d2(t0);
    for (double t : {lo, hi}) {
        const double v = d2(t);
        if (v < bd) {
            bd = v;
            best = t;
        }
    }
    double bp[2];
    const int nb = BreakPositions(c, bp);
    for (double t : FindRoots(g, Samples(lo, hi, (hi - lo) / 8.0, bp, nb), 0.0)) {
        const double v = d2(t);
        if (v < bd) {
            bd = v;
            best = t;
        }
    }
    return best;
}

// The search range: [L1, L2] (the whole element when they are equal), cut
// to the element's own positions widened by the range tolerance, so that no
// search looks beyond the element (an unbounded straight has no ends).
// False when no position of the range lies on the element.
bool Range(const Curve& c, double L1, double L2, double& a, double& b) {
    if (L1 == L2) {
        a = c.lo;
        b = c.hi;
    } else {
        a = std::min(L1, L2);
        b = std::max(L1, L2);
    }
    if (c.unbounded)
        return a <= b;
    a = std::max(a, c.lo - kRangeTol);
    b = std::min(b, c.hi + kRangeTol);
    return a <= b;
}

int32_t Feet(int32_t Mode, double PX, double PY, const TSENKEId* E, const THEIKOUd* P, double L1, double L2,
             double* T1, double* T2) {
    if (!E)
        return kNubBadKind;
    const ModeConv mc(Mode);
    Curve c;
    const int32_t rc = c.Init(mc, E, P);
    if (rc)
        return rc;
    const Vec p = mc.Pt(PX, PY);
    double a, b;
    if (!Range(c, L1, L2, a, b))
        return kNubNoSolution;
    if (TooWound(c, a, b))
        return kNubErrorTooLarge;
    std::vector<double> r;
    if (c.sh.law == Law::Straight && c.pc.Constant()) {
        const double t = Dot(p - c.p0, Vec{c.ss, c.cs});
        if ((t >= a - kRangeTol && t <= b + kRangeTol) || (L1 == L2 && c.unbounded))
            r.push_back(t);
    } else {
        const bool lengths = !c.sh.abscissaPos && (c.sh.law == Law::Arc || c.sh.law == Law::Linear);
        // A constant offset d keeps the centre line's perpendiculars: g of
        // the offset curve is g of the centre line times 1 - kappa d, which
        // stays positive while |kappa d| < 1, so both have the same roots.
        const double kmax = std::max(std::fabs(c.sh.k1), std::fabs(c.sh.k2));
        const bool parallel = c.pc.Constant() && kmax * std::fabs(c.pc.d1) < 0.5;
        if (lengths && parallel && gFootBrackets.load(std::memory_order_relaxed)) {
            Curve centre;
            if (!c.pc.present || centre.Init(mc, E, nullptr) != 0)
                r = FootRoots(c, p, a, b);
            else
                r = FootRoots(centre, p, a, b);
        } else
            r = RootsAlong(
                c, a, b, [&](const Curve::Pt& q) { return Dot(p - q.q, q.dq); }, 0.0);
    }
    if (r.empty())
        return kNubNoSolution;
    if (r.size() > 2) {
        std::sort(r.begin(), r.end(),
                  [&](double x, double y) { return Norm(c.At(x).q - p) < Norm(c.At(y).q - p); });
        r.resize(2);
        std::sort(r.begin(), r.end());
    }
    Put(T1, r[0]);
    Put(T2, r.size() > 1 ? r[1] : r[0]);
    return kNubOk;
}

// Tangent points from Q on the offset line of the piece (the centre line
// without one). The tangent is the offset curve's own (ownTangent) or the
// line through the offset point in the centre line's direction; the two
// agree for constant offsets.
int32_t Tangents(int32_t Mode, double PX, double PY, const TSENKEId* E, const THEIKOUd* P, double L1,
                 double L2, double* T1, double* T2, bool ownTangent) {
    if (!E)
        return kNubBadKind;
    const ModeConv mc(Mode);
    Curve c;
    const int32_t rc = c.Init(mc, E, P);
    if (rc)
        return rc;
    const Vec p = mc.Pt(PX, PY);
    double a, b;
    if (!Range(c, L1, L2, a, b))
        return kNubNoSolution;
    if (TooWound(c, a, b))
        return kNubErrorTooLarge;
    if (c.sh.law == Law::Straight && c.pc.Constant())
        return kNubNoSolution;
    const auto h = [&](const Curve::Pt& q) {
        if (!ownTangent) {
            double sd, cd;
            SinCos(q.dir, sd, cd);
            return Cross(Vec{sd, cd}, p - q.q);
        }
        const double n = Norm(q.dq);
        return n > 0.0 ? Cross(q.dq, p - q.q) / n : 0.0;
    };
    const std::vector<double> r = RootsAlong(c, a, b, h, kTanTol);
    // One tangent point inside the range is reported as both results.
    if (r.empty())
        return kNubNoSolution;
    Put(T1, r[0]);
    Put(T2, r.size() > 1 ? r[1] : r[0]);
    return kNubOk;
}

int32_t DirPoint(int32_t Mode, double Dir, const TSENKEId* E, const THEIKOUd* P, double L1, double L2,
                 double* T) {
    if (!E)
        return kNubBadKind;
    const ModeConv mc(Mode);
    Curve c;
    const int32_t rc = c.Init(mc, E, P);
    if (rc)
        return rc;
    const double want = mc.Ang(Dir);
    double a, b;
    if (!Range(c, L1, L2, a, b))
        return kNubNoSolution;
    if (TooWound(c, a, b))
        return kNubErrorTooLarge;
    // The offset curve's own tangent direction with a piece, else the centre line's.
    const auto dirOf = [&](const Curve::Pt& q) {
        return c.pc.present ? q.dir + std::atan2(q.dd, 1.0 - q.kGeo * q.d) : q.dir;
    };
    const auto dirAt = [&](double t) { return dirOf(c.At(t)); };
    if (c.sh.law == Law::Straight && c.pc.Constant()) {
        const double d = NormShift(dirAt(a) - want);
        if (std::fabs(d) <= 1e-12) {
            Put(T, a);
            return kNubOk;
        }
        return kNubNoSolution;
    }
    const auto f = [&](const Curve::Pt& q) { return std::sin(dirOf(q) - want); };
    for (double t : RootsAlong(c, a, b, f, 1e-12)) {
        if (std::cos(dirAt(t) - want) > 0.0 && t >= a - kRangeTol && t <= b + kRangeTol) {
            Put(T, t);
            return kNubOk;
        }
    }
    return kNubNoSolution;
}

int32_t Closest(int32_t Mode, const TSENKEId* EA, const THEIKOUd* PA, double L1A, double L2A,
                const TSENKEId* EB, const THEIKOUd* PB, double L1B, double L2B, double* TA, double* TB) {
    if (!EA || !EB)
        return kNubBadKind;
    const ModeConv mc(Mode);
    Curve A, B;
    int32_t rc = A.Init(mc, EA, PA);
    if (rc)
        return rc;
    rc = B.Init(mc, EB, PB);
    if (rc)
        return rc;
    double a0, a1, b0, b1;
    if (!Range(A, L1A, L2A, a0, a1) || !Range(B, L1B, L2B, b0, b1))
        return kNubNoSolution;
    if (TooWound(A, a0, a1) || TooWound(B, b0, b1))
        return kNubErrorTooLarge;
    // Crossings inside both ranges give distance 0.
    Curve Ar = A, Br = B;
    Ar.lo = a0;
    Ar.hi = a1;
    Ar.unbounded = false;
    Br.lo = b0;
    Br.hi = b1;
    Br.unbounded = false;
    const std::vector<Pair> cr = CurveCross(Ar, Br);
    if (!cr.empty()) {
        Put(TA, cr[0].ta);
        Put(TB, cr[0].tb);
        return kNubOk;
    }
    const auto samples = [](double lo, double hi, double step) {
        std::vector<double> s;
        const int n = std::clamp(static_cast<int>(std::ceil((hi - lo) / std::max(step, 1e-9))), 1, 256);
        for (int i = 0; i <= n; ++i)
            s.push_back(i == n ? hi : lo + (hi - lo) * i / n);
        return s;
    };
    const std::vector<double> sa = samples(a0, a1, A.Step(a0, a1));
    const std::vector<double> sb = samples(b0, b1, B.Step(b0, b1));
    std::vector<Vec> qb(sb.size());
    for (size_t j = 0; j < sb.size(); ++j)
        qb[j] = B.At(sb[j]).q;
    double best = 1e300, ta = a0, tb = b0;
    for (double t : sa) {
        const Vec q = A.At(t).q;
        for (size_t j = 0; j < sb.size(); ++j) {
            const Vec e = q - qb[j];
            const double d = Dot(e, e);
            if (d < best) {
                best = d;
                ta = t;
                tb = sb[j];
            }
        }
    }
    const double ha = sa.size() > 1 ? sa[1] - sa[0] : 0.0;
    const double hb = sb.size() > 1 ? sb[1] - sb[0] : 0.0;
    for (int it = 0; it < 100; ++it) {
        const double nb2 = NearestOn(B, A.At(ta).q, b0, b1, tb, hb);
        const double na = NearestOn(A, B.At(nb2).q, a0, a1, ta, ha);
        const bool done = std::fabs(na - ta) < 1e-12 && std::fabs(nb2 - tb) < 1e-12;
        ta = na;
        tb = nb2;
        if (done)
            break;
    }
    Put(TA, ta);
    Put(TB, tb);
    return kNubOk;
}

// The point and direction at position T of a built element.
[[gnu::always_inline]] inline int32_t PointOf(const ModeConv& mc, const Curve& c, int32_t rc, double T,
                                              double* X, double* Y, double* Dir) {
    if (rc) {
        mc.PtOut(c.p0, X, Y);
        Put(Dir, mc.AngOut(c.s0));
        return rc;
    }
    if (TooFarBeyond(c, T)) {
        mc.PtOut(c.p0, X, Y);
        Put(Dir, mc.AngOut(c.s0));
        return kNubErrorTooLarge;
    }
    double x, y, d;
    c.Point(T, x, y, d);
    mc.PtOut(Vec{x, y}, X, Y);
    Put(Dir, mc.AngOut(d));
    return kNubOk;
}

// The element built for this call alone (no memory for the thread's entry).
[[gnu::noinline]] int32_t PointUncached(const ModeConv& mc, const TSENKEId* E, const THEIKOUd* P, double T,
                                        double* X, double* Y, double* Dir) {
    Curve c;
    const int32_t rc = c.Init(mc, E, P);
    return PointOf(mc, c, rc, T, X, Y, Dir);
}

// The point and direction at position T of the element, on the piece's
// offset line when one is given (both evaluation entries). Callers sample
// many positions of one element in turn: its set-up is reused while the
// same record comes again.
[[gnu::always_inline]] inline int32_t SenkeiXYDIn(const ModeConv& mc, int32_t Mode, const TSENKEId* E,
                                                  const THEIKOUd* P, double T, double* X, double* Y,
                                                  double* Dir) {
    int32_t rc = kNubOk;
    const Curve* c = LastOrCachedCurve(Mode, E, P, rc);
    if (!c) [[unlikely]]
        return PointUncached(mc, E, P, T, X, Y, Dir);
    return PointOf(mc, *c, rc, T, X, Y, Dir);
}

int32_t SenkeiXYDAt(int32_t Mode, const TSENKEId* E, const THEIKOUd* P, double T, double* X, double* Y,
                    double* Dir) {
    if (!E)
        return kNubBadKind;
    // Axis mode 1, the callers' usual one, with its conversions folded away.
    if (Mode == 1) [[likely]]
        return SenkeiXYDIn(ModeConv(1), 1, E, P, T, X, Y, Dir);
    return SenkeiXYDIn(ModeConv(Mode), Mode, E, P, T, X, Y, Dir);
}

} // namespace

std::int32_t kel::mathul::SenkeiXYD(std::int32_t Mode, const TSENKEId* E, const THEIKOUd* P, double T,
                                    double* X, double* Y, double* Dir) noexcept {
    try {
        return SenkeiXYDAt(Mode, E, P, T, X, Y, Dir);
    } catch (...) {
        return kNubErrorTooLarge;
    }
}

namespace {

// SenkeiXYDPair's body over the element get(piece, rc) gives (null: none
// kept, E is built for the call).
template <class Get>
std::int32_t PairAt(const ModeConv& mc, Get&& get, const TSENKEId* E, const THEIKOUd* P, double T,
                    double* XYD, double* OXYD, std::int32_t* CentreCode) {
    std::int32_t rc = kNubOk;
    const Curve* c = get(nullptr, rc);
    if (!c) [[unlikely]] {
        *CentreCode = PointUncached(mc, E, nullptr, T, &XYD[0], &XYD[1], &XYD[2]);
        return PointUncached(mc, E, P, T, &OXYD[0], &OXYD[1], &OXYD[2]);
    }
    // The offset's code as the element gives it with the piece.
    const Piece off = Piece::Read(P);
    std::int32_t orc = PieceCode(rc, off);
    double x, y, d, ox, oy;
    if (rc == kNubOk && orc == kNubOk && !TooFarBeyond(*c, T) && c->PointPair(T, off, x, y, d, ox, oy)) {
        mc.PtOut(Vec{x, y}, &XYD[0], &XYD[1]);
        mc.PtOut(Vec{ox, oy}, &OXYD[0], &OXYD[1]);
        XYD[2] = OXYD[2] = mc.AngOut(d);
        *CentreCode = kNubOk;
        return kNubOk;
    }
    *CentreCode = PointOf(mc, *c, rc, T, &XYD[0], &XYD[1], &XYD[2]);
    c = get(P, orc);
    return PointOf(mc, *c, orc, T, &OXYD[0], &OXYD[1], &OXYD[2]);
}

} // namespace

std::int32_t kel::mathul::SenkeiXYDPair(std::int32_t Mode, const TSENKEId* E, const THEIKOUd* P, double T,
                                        double* XYD, double* OXYD, std::int32_t* CentreCode) noexcept {
    try {
        if (!E) {
            *CentreCode = kNubBadKind;
            return kNubBadKind;
        }
        const auto cached = [&](const THEIKOUd* p, std::int32_t& rc) {
            return LastOrCachedCurve(Mode, E, p, rc);
        };
        return PairAt(ModeConv(Mode), cached, E, P, T, XYD, OXYD, CentreCode);
    } catch (...) {
        *CentreCode = kNubErrorTooLarge;
        return kNubErrorTooLarge;
    }
}

kel::mathul::TElementTable::TElementTable(std::int32_t Mode, int Count)
    : FMode(Mode), FEntries(NewCurveTableEntries(Mode, Count)), FCount(FEntries->count),
      FBits(FEntries->bits.data()) {}

kel::mathul::TElementTable::~TElementTable() {
    DeleteCurveTableEntries(FEntries);
}

int kel::mathul::TElementTable::Count() const noexcept {
    return int(FEntries->count);
}

std::int32_t kel::mathul::TElementTable::XYD(int I, const TElementKey& K, double T, double* X, double* Y,
                                             double* Dir) noexcept {
    try {
        if (unsigned(I) >= FEntries->count) [[unlikely]] {
            const TSENKEId e = RecordOf(K);
            return SenkeiXYDAt(FMode, &e, nullptr, T, X, Y, Dir);
        }
        std::int32_t rc = kNubOk;
        const Curve* c = TableCurve(*FEntries, I, K, nullptr, rc);
        // Axis mode 1, the callers' usual one, with its conversions folded
        // away (no exchange, no turn of the direction).
        if (FMode == 1) [[likely]]
            return PointOf(ModeConv(1), *c, rc, T, X, Y, Dir);
        return PointOf(ModeConv(FMode), *c, rc, T, X, Y, Dir);
    } catch (...) {
        return kNubErrorTooLarge;
    }
}

std::int32_t kel::mathul::TElementTable::BuiltXYD(int I, double T, double* X, double* Y,
                                                  double* Dir) noexcept {
    try {
        std::int32_t rc = kNubOk;
        const Curve* c = WithPiece(FEntries->entries[std::size_t(I)], nullptr, rc);
        if (FMode == 1) [[likely]]
            return PointOf(ModeConv(1), *c, rc, T, X, Y, Dir);
        return PointOf(ModeConv(FMode), *c, rc, T, X, Y, Dir);
    } catch (...) {
        return kNubErrorTooLarge;
    }
}

std::int32_t kel::mathul::TElementTable::BuiltXYDPair(int I, const THEIKOUd* P, double T, double* XYD,
                                                      double* OXYD, std::int32_t* CentreCode) noexcept {
    try {
        CurveCacheEntry& s = FEntries->entries[std::size_t(I)];
        const auto kept = [&](const THEIKOUd* p, std::int32_t& rc) { return WithPiece(s, p, rc); };
        return PairAt(ModeConv(FMode), kept, nullptr, P, T, XYD, OXYD, CentreCode);
    } catch (...) {
        *CentreCode = kNubErrorTooLarge;
        return kNubErrorTooLarge;
    }
}

std::int32_t kel::mathul::TElementTable::XYDPair(int I, const TElementKey& K, const THEIKOUd* P, double T,
                                                 double* XYD, double* OXYD,
                                                 std::int32_t* CentreCode) noexcept {
    if (unsigned(I) >= FEntries->count) [[unlikely]] {
        const TSENKEId e = RecordOf(K);
        return SenkeiXYDPair(FMode, &e, P, T, XYD, OXYD, CentreCode);
    }
    try {
        const auto kept = [&](const THEIKOUd* p, std::int32_t& rc) {
            return TableCurve(*FEntries, I, K, p, rc);
        };
        return PairAt(ModeConv(FMode), kept, nullptr, P, T, XYD, OXYD, CentreCode);
    } catch (...) {
        *CentreCode = kNubErrorTooLarge;
        return kNubErrorTooLarge;
    }
}

void kel::mathul::SetFootBracketing(bool on) noexcept {
    gFootBrackets.store(on);
}

void kel::mathul::SetLineBracketing(bool on) noexcept {
    gLineBrackets.store(on);
}

extern "C" {

int32_t nubSenkeiXYD1d(int32_t Mode, const kel::TSENKEId* E, const kel::THEIKOUd* P, double T, double* X,
                       double* Y, double* Dir) {
    return kel::CBoundary(kNubErrorTooLarge, [&] { return SenkeiXYDAt(Mode, E, P, T, X, Y, Dir); });
}

int32_t nubSenkeiXYD2d(int32_t Mode, const kel::TSENKEId* E, const kel::THEIKOUd* P, double T, double* X,
                       double* Y, double* Dir) {
    return kel::CBoundary(kNubErrorTooLarge, [&] { return SenkeiXYDAt(Mode, E, P, T, X, Y, Dir); });
}

int32_t nubKfkxd(const kel::TSENKEId* E, const kel::THEIKOUd* P, double X, double* Len) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        if (!E)
            return kNubBadKind;
        // Lengths are asked for many positions of one element in turn, as
        // its points are: the element kept on this thread serves both.
        int32_t rc = kNubOk;
        std::optional<Curve> own;
        const Curve* cached = CachedCurve(1, E, P, rc);
        if (!cached) {
            rc = own.emplace().Init(ModeConv(1), E, P);
            cached = &*own;
        }
        const Curve& c = *cached;
        if (rc) {
            Put(Len, 0.0);
            return rc;
        }
        if (!P || (c.sh.law == Law::Straight && c.pc.Constant())) {
            Put(Len, c.sh.abscissaPos ? c.sh.LenOfX(X) : X);
            return kNubOk;
        }
        if (TooFarBeyond(c, X)) {
            Put(Len, 0.0);
            return kNubErrorTooLarge;
        }
        // A transition measured more than its own extent beyond either end (on
        // either side: callers measure reversed elements on the positive side)
        // is no length of this element, and its evaluation there grows without
        // bound.
        if (c.sh.law != Law::Arc && c.sh.law != Law::Straight &&
            !(std::fabs(X) <= 2.0 * std::max(std::fabs(c.lo), std::fabs(c.hi)) + 1.0)) {
            Put(Len, 0.0);
            return kNubBeyondEnd;
        }
        Put(Len, c.OffsetLength(X));
        return kNubOk;
    });
}

int32_t nubLineCurved(int32_t Mode, double X, double Y, double Dir, const kel::TSENKEId* E,
                      const kel::THEIKOUd* P, int32_t* N, double T[6]) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(N, 0);
        if (!E)
            return kNubBadKind;
        const ModeConv mc(Mode);
        Curve c;
        const int32_t rc = c.Init(mc, E, P);
        if (rc)
            return rc;
        if (TooWound(c, c.lo, c.hi))
            return kNubErrorTooLarge;
        // One result vector a thread, kept: a straight element's crossings
        // (the common case, asked for every line of every section) allocate
        // nothing once it has room.
        thread_local std::vector<double> r;
        LineCross(c, mc.Pt(X, Y), Tangent(mc.Ang(Dir)), r);
        Emit(r, N, T);
        return kNubOk;
    });
}

int32_t nubArcCurved(int32_t Mode, double XC, double YC, double R, const kel::TSENKEId* E,
                     const kel::THEIKOUd* P, int32_t* N, double T[6]) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(N, 0);
        if (!E)
            return kNubBadKind;
        if (!(std::fabs(R) > kRecipEps))
            return kNubZeroRadius;
        const ModeConv mc(Mode);
        Curve c;
        const int32_t rc = c.Init(mc, E, P);
        if (rc)
            return rc;
        if (TooWound(c, c.lo, c.hi))
            return kNubErrorTooLarge;
        std::vector<double> r = CircleCross(c, mc.Pt(XC, YC), std::fabs(R));
        Emit(r, N, T);
        return kNubOk;
    });
}

int32_t nubInter2d(int32_t Mode, const kel::TSENKEId* EA, const kel::THEIKOUd* PA, const kel::TSENKEId* EB,
                   const kel::THEIKOUd* PB, int32_t* N, double TA[6], double TB[6]) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(N, 0);
        if (!EA || !EB)
            return kNubBadKind;
        const ModeConv mc(Mode);
        Curve A, B;
        int32_t rc = A.Init(mc, EA, PA);
        if (rc)
            return rc;
        rc = B.Init(mc, EB, PB);
        if (rc)
            return rc;
        if (TooWound(A, A.lo, A.hi) || TooWound(B, B.lo, B.hi))
            return kNubErrorTooLarge;
        std::vector<Pair> r = CurveCross(A, B);
        std::sort(r.begin(), r.end(),
                  [](const Pair& x, const Pair& y) { return x.ta < y.ta || (x.ta == y.ta && x.tb < y.tb); });
        int n = 0;
        for (const Pair& p : r) {
            if (n >= kNubMaxCross)
                break;
            if (TA)
                TA[n] = p.ta;
            if (TB)
                TB[n] = p.tb;
            ++n;
        }
        Put(N, static_cast<int32_t>(n));
        return kNubOk;
    });
}

int32_t nubGeo1xd(int32_t Mode, double PX, double PY, const kel::TSENKEId* E, double L1, double L2,
                  double* T1, double* T2) {
    return kel::CBoundary(kNubErrorTooLarge, [&] { return Feet(Mode, PX, PY, E, nullptr, L1, L2, T1, T2); });
}

int32_t nubGeo1zd(int32_t Mode, double PX, double PY, const kel::TSENKEId* E, const kel::THEIKOUd* P,
                  double L1, double L2, double* T1, double* T2) {
    return kel::CBoundary(kNubErrorTooLarge, [&] { return Feet(Mode, PX, PY, E, P, L1, L2, T1, T2); });
}

int32_t nubGeo1d(int32_t Mode, int32_t Kind, double /*Eps*/, double PX, double PY, double X0, double Y0,
                 double S0, double R1, double Para, double R2, double D, kel::Double2 FX, kel::Double2 FY,
                 kel::Double2 FT, int32_t* N) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(N, 0);
        const ModeConv mc(Mode);
        const Vec s = mc.Pt(X0, Y0);
        Curve c;
        // Straights and arcs take Para as their length; a clothoid's length
        // follows from its parameter and radii, other kinds' from Para.
        const double len = (Kind == 1 || Kind == 2) ? Para : 0.0;
        const int32_t rc = c.InitInline(Kind, s.x, s.y, mc.Ang(S0), R1, Para, R2, len);
        if (rc)
            return rc;
        if (D != 0.0) {
            c.pc.present = true;
            c.pc.l1 = c.pc.l2 = 0.0;
            c.pc.d1 = c.pc.d2 = D;
        }
        const Vec p = mc.Pt(PX, PY);
        std::vector<double> r;
        if (c.sh.law == Law::Straight) {
            r.push_back(Dot(p - c.p0, Vec{c.ss, c.cs}));
        } else {
            const double ext = std::max(c.hi - c.lo, 1.0);
            double a = c.lo - ext, b = c.hi + ext;
            if (c.sh.law == Law::Arc) {
                const double circ = kTwoPi / std::fabs(c.sh.k1);
                a = 0.0;
                b = circ * (1.0 - 1e-12);
            }
            if (TooWound(c, a, b))
                return kNubErrorTooLarge;
            const auto g = [&](double t) {
                const Curve::Pt q = c.At(t);
                return Dot(p - q.q, q.dq);
            };
            r = FindRoots(g, Samples(a, b, c.Step(a, b), nullptr, 0), 0.0);
        }
        if (r.empty())
            return kNubNoSolution;
        std::sort(r.begin(), r.end(),
                  [&](double x, double y) { return Norm(c.At(x).q - p) < Norm(c.At(y).q - p); });
        const int n = static_cast<int>(std::min<size_t>(r.size(), 2));
        for (int i = 0; i < n; ++i) {
            double x, y;
            mc.PtOut(c.At(r[i]).q, &x, &y);
            if (FX)
                FX[i] = x;
            if (FY)
                FY[i] = y;
            if (FT)
                FT[i] = r[i];
        }
        Put(N, static_cast<int32_t>(n));
        return kNubOk;
    });
}

int32_t nubGeo2xd(int32_t Mode, double PX, double PY, const kel::TSENKEId* E, const kel::THEIKOUd* P,
                  double L1, double L2, double* T1, double* T2) {
    return kel::CBoundary(kNubErrorTooLarge,
                          [&] { return Tangents(Mode, PX, PY, E, P, L1, L2, T1, T2, false); });
}

int32_t nubGeo2zd(int32_t Mode, double PX, double PY, const kel::TSENKEId* E, const kel::THEIKOUd* P,
                  double L1, double L2, double* T1, double* T2) {
    return kel::CBoundary(kNubErrorTooLarge,
                          [&] { return Tangents(Mode, PX, PY, E, P, L1, L2, T1, T2, true); });
}

int32_t nubGeo3xd(int32_t Mode, double Dir, const kel::TSENKEId* E, double L1, double L2, double* T) {
    return kel::CBoundary(kNubErrorTooLarge, [&] { return DirPoint(Mode, Dir, E, nullptr, L1, L2, T); });
}

int32_t nubGeo3zd(int32_t Mode, double Dir, const kel::TSENKEId* E, const kel::THEIKOUd* P, double L1,
                  double L2, double* T) {
    return kel::CBoundary(kNubErrorTooLarge, [&] { return DirPoint(Mode, Dir, E, P, L1, L2, T); });
}

int32_t nubGeo4xd(int32_t Mode, const kel::TSENKEId* EA, const kel::THEIKOUd* /*PA*/, double L1A, double L2A,
                  const kel::TSENKEId* EB, const kel::THEIKOUd* /*PB*/, double L1B, double L2B, double* TA,
                  double* TB) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Closest(Mode, EA, nullptr, L1A, L2A, EB, nullptr, L1B, L2B, TA, TB);
    });
}

int32_t nubGeo4zd(int32_t Mode, const kel::TSENKEId* EA, const kel::THEIKOUd* PA, double L1A, double L2A,
                  const kel::TSENKEId* EB, const kel::THEIKOUd* PB, double L1B, double L2B, double* TA,
                  double* TB) {
    return kel::CBoundary(kNubErrorTooLarge,
                          [&] { return Closest(Mode, EA, PA, L1A, L2A, EB, PB, L1B, L2B, TA, TB); });
}

} // extern "C"
