#include "engine/tin/Predicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kel {

namespace {

// Error-free transformations.
inline void TwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}
inline void TwoDiff(double a, double b, double& x, double& y) {
    TwoSum(a, -b, x, y);
}
inline void TwoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

// Expansions: components in increasing magnitude, non-overlapping, zeros
// removed. The buffers are sized by the callers for the worst case.

// h = e + f in one pass over both, merged by magnitude (the linear sum of
// nonoverlapping expansions with zero elimination).
int Sum(const double* e, int n, const double* f, int m, double* h) {
    int i = 0, j = 0, k = 0;
    auto next = [&]() -> double {
        if (j >= m || (i < n && std::fabs(e[i]) <= std::fabs(f[j])))
            return e[i++];
        return f[j++];
    };
    const int total = n + m;
    if (total == 0) {
        h[0] = 0;
        return 1;
    }
    double Q = next();
    if (total == 1) {
        h[0] = Q;
        return 1;
    }
    {
        // |g| >= |Q|: the fast two-sum is exact.
        const double g = next();
        const double x = g + Q;
        const double y = Q - (x - g);
        Q = x;
        if (y != 0)
            h[k++] = y;
    }
    for (int c = 2; c < total; ++c) {
        double x, y;
        TwoSum(Q, next(), x, y);
        Q = x;
        if (y != 0)
            h[k++] = y;
    }
    if (Q != 0 || k == 0)
        h[k++] = Q;
    return k;
}

int Scale(const double* e, int n, double b, double* h) {
    int k = 0;
    double q, hh;
    TwoProduct(e[0], b, q, hh);
    if (hh != 0)
        h[k++] = hh;
    for (int i = 1; i < n; ++i) {
        double p1, p0, s, t;
        TwoProduct(e[i], b, p1, p0);
        TwoSum(q, p0, s, t);
        if (t != 0)
            h[k++] = t;
        TwoSum(p1, s, q, t);
        if (t != 0)
            h[k++] = t;
    }
    if (q != 0 || k == 0)
        h[k++] = q;
    return k;
}

int Mul(const double* e, int n, const double* f, int m, double* h) {
    double part[2048], acc[2048];
    int k = 1;
    h[0] = 0;
    for (int j = 0; j < m; ++j) {
        const int p = Scale(e, n, f[j], part);
        k = Sum(h, k, part, p, acc);
        for (int i = 0; i < k; ++i)
            h[i] = acc[i];
    }
    return k;
}

int Negate(const double* e, int n, double* h) {
    for (int i = 0; i < n; ++i)
        h[i] = -e[i];
    return n;
}

double Sign(const double* e, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (e[i] != 0)
            return e[i];
    return 0;
}

struct TExp2 {
    double v[2];
    int n;
};
inline TExp2 Diff(double a, double b) {
    TExp2 r{};
    double x, y;
    TwoDiff(a, b, x, y);
    r.n = 0;
    if (y != 0)
        r.v[r.n++] = y;
    r.v[r.n++] = x;
    return r;
}

// Exact differences on one power-of-two grain: scaled by one power of two,
// which keeps the sign of a homogeneous determinant, they are whole numbers
// below 2^30 in magnitude. Such inputs (survey grids, lattices, designs on
// halves and quarters) are decided in 128-bit integers.
template <int N> bool SmallScaled(const double (&a)[N], const double (&b)[N], int64_t (&d)[N]) {
    double x[N];
    double m = 0;
    for (int i = 0; i < N; ++i) {
        double e;
        TwoDiff(a[i], b[i], x[i], e);
        if (e != 0 || !std::isfinite(x[i]))
            return false;
        m = std::max(m, std::fabs(x[i]));
    }
    if (m == 0) {
        for (int i = 0; i < N; ++i)
            d[i] = 0;
        return true;
    }
    // The largest difference scales to [2^29, 2^30); the scale and its
    // inverse are normal powers of two (a subnormal largest difference is
    // left to the expansions).
    const int e = static_cast<int>(std::bit_cast<uint64_t>(m) >> 52) - 1023;
    if (e < -990)
        return false;
    const int shift = 29 - e;
    const double up = std::bit_cast<double>(static_cast<uint64_t>(1023 + shift) << 52);
    const double down = std::bit_cast<double>(static_cast<uint64_t>(1023 - shift) << 52);
    for (int i = 0; i < N; ++i) {
        const double v = x[i] * up;
        // Whole, and the scaling lost nothing (a tiny value scaled down).
        const auto w = static_cast<int64_t>(v);
        if (static_cast<double>(w) != v || v * down != x[i])
            return false;
        d[i] = w;
    }
    return true;
}

double SignOf(__int128 v) {
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

double Orient2DExpansion(double ax, double ay, double bx, double by, double cx, double cy);

double Orient2DExactImpl(double ax, double ay, double bx, double by, double cx, double cy) {
    int64_t d[4];
    if (SmallScaled({ax, by, ay, bx}, {cx, cy, cy, cx}, d))
        return SignOf(static_cast<__int128>(d[0]) * d[1] - static_cast<__int128>(d[2]) * d[3]);
    return Orient2DExpansion(ax, ay, bx, by, cx, cy);
}

double Orient2DExpansion(double ax, double ay, double bx, double by, double cx, double cy) {
    const TExp2 acx = Diff(ax, cx), bcy = Diff(by, cy), acy = Diff(ay, cy), bcx = Diff(bx, cx);
    double p1[8], p2[8], np2[8], d[16];
    const int n1 = Mul(acx.v, acx.n, bcy.v, bcy.n, p1);
    int n2 = Mul(acy.v, acy.n, bcx.v, bcx.n, p2);
    n2 = Negate(p2, n2, np2);
    const int nd = Sum(p1, n1, np2, n2, d);
    return Sign(d, nd);
}

// bdx*cdy - cdx*bdy as an expansion (at most 16 components).
int Cross(const TExp2& bx, const TExp2& cy, const TExp2& cx, const TExp2& by, double* h) {
    double p1[8], p2[8];
    const int n1 = Mul(bx.v, bx.n, cy.v, cy.n, p1);
    int n2 = Mul(cx.v, cx.n, by.v, by.n, p2);
    for (int i = 0; i < n2; ++i)
        p2[i] = -p2[i];
    return Sum(p1, n1, p2, n2, h);
}

int Lift(const TExp2& dx, const TExp2& dy, double* h) {
    double a[8], b[8];
    const int na = Mul(dx.v, dx.n, dx.v, dx.n, a);
    const int nb = Mul(dy.v, dy.n, dy.v, dy.n, b);
    return Sum(a, na, b, nb, h);
}

double InCircleExpansion(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                         double dy);

double InCircleExactImpl(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                         double dy) {
    int64_t d[6];
    if (SmallScaled({ax, ay, bx, by, cx, cy}, {dx, dy, dx, dy, dx, dy}, d)) {
        // Each lift and cross term is below 2^61, the sum below 2^125.
        using I = __int128;
        const I adx = d[0], ady = d[1], bdx = d[2], bdy = d[3], cdx = d[4], cdy = d[5];
        const I alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
        const I bc = bdx * cdy - cdx * bdy, ca = cdx * ady - adx * cdy, ab = adx * bdy - bdx * ady;
        return SignOf(alift * bc + blift * ca + clift * ab);
    }
    return InCircleExpansion(ax, ay, bx, by, cx, cy, dx, dy);
}

double InCircleExpansion(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                         double dy) {
    const TExp2 adx = Diff(ax, dx), ady = Diff(ay, dy), bdx = Diff(bx, dx), bdy = Diff(by, dy),
                cdx = Diff(cx, dx), cdy = Diff(cy, dy);
    double bc[16], ca[16], ab[16], la[16], lb[16], lc[16];
    const int nbc = Cross(bdx, cdy, cdx, bdy, bc);
    const int nca = Cross(cdx, ady, adx, cdy, ca);
    const int nab = Cross(adx, bdy, bdx, ady, ab);
    const int nla = Lift(adx, ady, la), nlb = Lift(bdx, bdy, lb), nlc = Lift(cdx, cdy, lc);
    double t1[512], t2[512], t3[512], s12[1024], all[1536];
    const int n1 = Mul(la, nla, bc, nbc, t1);
    const int n2 = Mul(lb, nlb, ca, nca, t2);
    const int n3 = Mul(lc, nlc, ab, nab, t3);
    const int n12 = Sum(t1, n1, t2, n2, s12);
    const int n = Sum(s12, n12, t3, n3, all);
    return Sign(all, n);
}

} // namespace

namespace predicates_detail {
double Orient2DExact(double ax, double ay, double bx, double by, double cx, double cy) {
    return kel::Orient2DExactImpl(ax, ay, bx, by, cx, cy);
}
double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    return kel::InCircleExactImpl(ax, ay, bx, by, cx, cy, dx, dy);
}
double Orient2DByExpansion(double ax, double ay, double bx, double by, double cx, double cy) {
    return kel::Orient2DExpansion(ax, ay, bx, by, cx, cy);
}
double InCircleByExpansion(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                           double dy) {
    return kel::InCircleExpansion(ax, ay, bx, by, cx, cy, dx, dy);
}
} // namespace predicates_detail

} // namespace kel
