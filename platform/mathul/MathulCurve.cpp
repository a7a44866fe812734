#include "platform/mathul/internal/CurveCache.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace kel::mathul {

namespace {

// Gauss-Legendre, 10 points on [-1, 1] (positive half; symmetric).
constexpr double kGlX[5] = {0.14887433898163121088, 0.43339539412924719080, 0.67940956829902440623,
                            0.86506336668898451073, 0.97390652851717172008};
constexpr double kGlW[5] = {0.29552422471475287017, 0.26926671930999635509, 0.21908636251598204400,
                            0.14945134915058059315, 0.06667134430868813759};

// Range of the origin-frame clothoid series (tau = sigma^2 / (2 A^2)).
constexpr double kTauMax = 3.0;
constexpr int kMaxPanels = 20000;

int PanelCount(double span, double perPanel) {
    if (!(span > 0.0) || !(perPanel > 0.0))
        return 1;
    const double m = std::ceil(span / perPanel);
    if (!(m < kMaxPanels))
        return kMaxPanels;
    return std::max(1, static_cast<int>(m));
}

// The nodes are evaluated in order from a towards b, so that a sweep can
// carry its state from node to node.
template <class F> double GaussLegendre(double a, double b, int panels, F&& f) {
    const double h = (b - a) / panels;
    double sum = 0.0;
    for (int k = 0; k < panels; ++k) {
        const double m = a + (k + 0.5) * h;
        const double r = 0.5 * h;
        double lo[5], hi[5];
        for (int i = 4; i >= 0; --i)
            lo[i] = f(m - r * kGlX[i]);
        for (int i = 0; i < 5; ++i)
            hi[i] = f(m + r * kGlX[i]);
        double ps = 0.0;
        for (int i = 0; i < 5; ++i)
            ps += kGlW[i] * (lo[i] + hi[i]);
        sum += ps * r;
    }
    return sum;
}

} // namespace

double NormRadOutside(double a) {
    if (!std::isfinite(a))
        return 0.0;
    if (a >= kTwoPi && a < 2.0 * kTwoPi) {
        const double r = a - kTwoPi;
        return r < kTwoPi ? r : 0.0;
    }
    if (a < 0.0 && a >= -kTwoPi) {
        const double r = a + kTwoPi;
        return r < kTwoPi ? r : 0.0;
    }
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

double NormShift(double a) {
    double r = NormRad(a);
    if (r > kPi)
        r -= kTwoPi;
    return r;
}

// ---- Piece -------------------------------------------------------------

double Piece::D(double s) const {
    if (!present)
        return 0.0;
    // A constant offset (the usual piece): the interpolation below gives d1
    // exactly for every position (d1 plus a zero), so its division is left
    // out; a zero offset and NaN positions take it for their signs.
    if (d1 == d2 && d1 != 0.0 && s == s)
        return d1;
    if (l1 == l2)
        return s <= l1 ? d1 : d2;
    const double lo = std::min(l1, l2), hi = std::max(l1, l2);
    if (s <= lo)
        return l1 < l2 ? d1 : d2;
    if (s >= hi)
        return l1 < l2 ? d2 : d1;
    return d1 + (d2 - d1) * (s - l1) / (l2 - l1);
}

double Piece::DDs(double s) const {
    if (!present || l1 == l2)
        return 0.0;
    const double lo = std::min(l1, l2), hi = std::max(l1, l2);
    if (s < lo || s > hi)
        return 0.0;
    return (d2 - d1) / (l2 - l1);
}

// ---- Clothoid series ---------------------------------------------------

// Series coefficients: U / sigma = sum (-1)^n tau^2n / ((4n+1)(2n)!),
// V / sigma = sum (-1)^n tau^(2n+1) / ((4n+3)(2n+1)!); and those of the
// heading's cosine and sine, whose terms share the powers of tau:
// cos tau = sum (-1)^n tau^2n / (2n)!, sin tau / tau = sum (-1)^n tau^2n / (2n+1)!.
// The heading in the origin frame is sign(kp) tau.
struct SeriesTable {
    double u[40];
    double v[40];
    double c[40];
    double s[40];
    constexpr SeriesTable() : u(), v(), c(), s() {
        double f = 1.0; // (2n)!
        for (int n = 0; n < 40; ++n) {
            if (n > 0)
                f *= (2.0 * n - 1.0) * (2.0 * n);
            const double sg = (n % 2) ? -1.0 : 1.0;
            u[n] = sg / ((4.0 * n + 1.0) * f);
            v[n] = sg / ((4.0 * n + 3.0) * f * (2.0 * n + 1.0));
            c[n] = sg / f;
            s[n] = sg / (f * (2.0 * n + 1.0));
        }
    }
};
constexpr SeriesTable kSeries;

namespace {
// The four sums; Short: the cosine's test alone ends them (tau <= 1 only).
template <bool Short>
[[gnu::always_inline]] inline void UVHeadingSums(double kp, double sigma, double& U, double& V, double& ca,
                                                 double& sa) {
    const double tau = 0.5 * std::fabs(kp) * sigma * sigma;
    const double t2 = tau * tau;
    double su = 1.0, sv = kSeries.v[0], sc = 1.0, ssn = 1.0;
    double p = 1.0;
    for (int n = 1; n < 40; ++n) {
        p *= t2;
        const double tu = kSeries.u[n] * p;
        const double tv = kSeries.v[n] * p;
        const double tc = kSeries.c[n] * p;
        const double ts = kSeries.s[n] * p;
        su += tu;
        sv += tv;
        sc += tc;
        ssn += ts;
        // The cosine's terms are the largest of the four and its sum the
        // smallest near tau = pi/2, so it is tested absolutely.
        if (Short ? std::fabs(tc) <= 1e-17
                  : (std::fabs(tc) <= 1e-17 && std::fabs(tu) <= 1e-17 * std::fabs(su) &&
                     std::fabs(tv) <= 1e-17 * std::fabs(sv)))
            break;
    }
    const double sg = kp < 0.0 ? -1.0 : 1.0;
    U = sigma * su;
    V = sigma * tau * sv * sg;
    ca = sc;
    sa = sg * tau * ssn;
}

// Up to tau = 1 the partial sums stay above 0.9 (U) and 0.3 (V), and the U
// and V terms are at most a fifth and a twenty-first of the cosine's: the
// cosine's test implies the other two there, so it alone ends the sums
// where the full test would.
[[gnu::always_inline]] inline void UVHeading(double kp, double sigma, double& U, double& V, double& ca,
                                             double& sa) {
    if (0.5 * std::fabs(kp) * sigma * sigma <= 1.0)
        UVHeadingSums<true>(kp, sigma, U, V, ca, sa);
    else
        UVHeadingSums<false>(kp, sigma, U, V, ca, sa);
}
} // namespace

void ClothoidUVHeadingFullTest(double kp, double sigma, double& U, double& V, double& ca, double& sa) {
    UVHeadingSums<false>(kp, sigma, U, V, ca, sa);
}

void ClothoidUVHeading(double kp, double sigma, double& U, double& V, double& ca, double& sa) {
    UVHeading(kp, sigma, U, V, ca, sa);
}

void ClothoidUV(double kp, double sigma, double& U, double& V) {
    const double tau = 0.5 * std::fabs(kp) * sigma * sigma;
    const double t2 = tau * tau;
    double su = 1.0, sv = kSeries.v[0];
    double p = 1.0;
    for (int n = 1; n < 40; ++n) {
        p *= t2;
        const double tu = kSeries.u[n] * p;
        const double tv = kSeries.v[n] * p;
        su += tu;
        sv += tv;
        if (std::fabs(tu) <= 1e-17 * std::fabs(su) && std::fabs(tv) <= 1e-17 * std::fabs(sv))
            break;
    }
    U = sigma * su;
    V = sigma * tau * sv * (kp < 0.0 ? -1.0 : 1.0);
}

void IntegrateHeading(const Shape& sh, double t, double& u, double& v) {
    double kmax = std::max(std::fabs(sh.k1), std::fabs(sh.k2));
    kmax = std::max(kmax, std::fabs(sh.KappaLen(t)));
    int m = PanelCount(std::fabs(t) * kmax, 0.5);
    if (sh.law == Law::SineLen && sh.ext > 0.0)
        m = std::max(m, PanelCount(std::fabs(t) * 4.0, sh.ext));
    u = GaussLegendre(0.0, t, m, [&](double s) { return std::cos(sh.PhiLen(s)); });
    v = GaussLegendre(0.0, t, m, [&](double s) { return std::sin(sh.PhiLen(s)); });
}

namespace {
std::atomic<bool> gInverseLawSeries{true};
} // namespace

void SetInverseLawSeries(bool on) noexcept {
    gInverseLawSeries.store(on);
}

// ---- Law series ----------------------------------------------------------

namespace {

// Taylor coefficients f[0..N-1] about c of the heading (sine law along the
// length) or of y' (laws along the abscissa): k1 s + dk H(s), H = s^2 / (2 ext)
// for the cubic, H = (s - sin(w s) / w) / 2 for the sine laws.
template <int N> void LawTaylor(const Shape& sh, double c, double (&f)[N]) {
    for (double& v : f)
        v = 0.0;
    const double dk = sh.k2 - sh.k1;
    f[0] = sh.k1 * c;
    f[1] = sh.k1;
    if (sh.law == Law::CubicX) {
        f[0] += dk * c * c / (2.0 * sh.ext);
        f[1] += dk * c / sh.ext;
        f[2] = dk / (2.0 * sh.ext);
        return;
    }
    const double w = kPi / sh.ext;
    double sn, cs;
    SinCos(w * c, sn, cs);
    f[0] += 0.5 * dk * c;
    f[1] += 0.5 * dk;
    // sin(w (c + h)) / w = sum over j of (sin wc or cos wc) (+-) w^(j-1) h^j / j!
    double p = 1.0 / w; // w^(j-1) / j!
    for (int j = 0; j < N; ++j) {
        const double term = (j % 2 == 0 ? sn : cs) * ((j / 2) % 2 == 0 ? 1.0 : -1.0) * p;
        f[j] -= 0.5 * dk * term;
        p *= w / (j + 1.0);
    }
}

// Terms of a[j] h^(j+1) needed for |h| up to r, of a quantity of the size
// scale: the last one above the rounding there; the last eight must lie well
// below it (the series converges), and the terms' sizes together may exceed
// the scale by little (no digits lost to cancellation). -1 when it fails.
int TermsUsed(const double* a, double r, double scale) {
    constexpr int N = LawSeries::kTerms;
    int last = -1;
    double abs = 0.0, pw = r;
    for (int j = 0; j < N; ++j, pw *= r) {
        const double t = std::fabs(a[j]) * pw;
        if (!std::isfinite(t))
            return -1;
        abs += t;
        if (t > 1e-17 * scale)
            last = j;
    }
    if (last > N - 9 || !(abs <= 16.0 * scale))
        return -1;
    return last + 1;
}

// Lengths: the scale is the span.
int TermsUsed(const double* a, double r) {
    return TermsUsed(a, r, r);
}

// sum c[k] h^(k+1), k < n, in four chains of every fourth term (in h^4), so
// that the sum's latency is a quarter of one chain's; n is at most
// kTerms - 3 (the terms past n are the series' own, below the rounding).
inline double Sum4(const double* c, int n, double h, double h2, double h4) {
    double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
    for (int k = (n + 3) / 4 * 4 - 4; k >= 0; k -= 4) {
        r0 = r0 * h4 + c[k];
        r1 = r1 * h4 + c[k + 1];
        r2 = r2 * h4 + c[k + 2];
        r3 = r3 * h4 + c[k + 3];
    }
    return h * ((r0 + h * r1) + h2 * (r2 + h * r3));
}

// The same in two chains (in h^2); n at most kTerms - 1.
inline double Sum2(const double* c, int n, double h, double h2) {
    double r0 = 0.0, r1 = 0.0;
    for (int k = (n + 1) / 2 * 2 - 2; k >= 0; k -= 2) {
        r0 = r0 * h2 + c[k];
        r1 = r1 * h2 + c[k + 1];
    }
    return h * (r0 + h * r1);
}

// From the Taylor terms f of y' about c, the terms (of h^(k+1)) of the
// ordinate (y' = p), the slope p and the heading atan p
// (phi' = p' / (1 + p^2)) about c.
void AbscissaTaylor(const double (&f)[LawSeries::kTerms], double (&fy)[LawSeries::kTerms],
                    double (&fp)[LawSeries::kTerms], double (&fphi)[LawSeries::kTerms]) {
    constexpr int N = LawSeries::kTerms;
    double q[N] = {}, d[N];
    for (int k = 0; k < N; ++k) {
        fy[k] = f[k] / (k + 1.0);
        fp[k] = k + 1 < N ? f[k + 1] : 0.0;
    }
    for (int n = 0; n < N; ++n)
        for (int j = 0; j <= n; ++j)
            q[n] += f[j] * f[n - j];
    q[0] += 1.0;
    for (int k = 0; k < N; ++k) {
        double sum = k + 1 < N ? (k + 1.0) * f[k + 1] : 0.0;
        for (int j = 1; j <= k; ++j)
            sum -= q[j] * d[k - j];
        d[k] = sum / q[0];
        fphi[k] = d[k] / (k + 1.0);
    }
}

// Terms a[n] of the curve length S(c + h) - S(c) = sum a[n] h^(n+1) of a law
// along the abscissa from the Taylor terms f of y' about c: S' = sqrt(1 + p^2),
// q = 1 + p^2 and g = sqrt(q), g[0] = sqrt(q[0]),
// 2 g[0] g[n] = q[n] - sum g[j] g[n-j] (0 < j < n).
void LengthTerms(const double (&f)[LawSeries::kTerms], double (&a)[LawSeries::kTerms]) {
    constexpr int N = LawSeries::kTerms;
    double q[N] = {}, sq[N] = {};
    for (int n = 0; n < N; ++n)
        for (int j = 0; j <= n; ++j)
            q[n] += f[j] * f[n - j];
    q[0] += 1.0;
    sq[0] = std::sqrt(q[0]);
    for (int n = 1; n < N; ++n) {
        double sum = 0.0;
        for (int j = 1; j < n; ++j)
            sum += sq[j] * sq[n - j];
        sq[n] = (q[n] - sum) / (2.0 * sq[0]);
    }
    for (int n = 0; n < N; ++n)
        a[n] = sq[n] / (n + 1.0);
}

} // namespace

void Shape::BuildSegment(int k, int i, LawSeries::Segment& g, bool base) const {
    constexpr int N = LawSeries::kTerms;
    const double width = ext / k, r = 0.5 * width;
    g.state = LawSeries::kRefused;
    g.heading = false;
    g.centre = (i + 0.5) * width;
    double f[N];
    LawTaylor(*this, g.centre, f);
    int terms = 0;
    if (law == Law::SineLen) {
        // E = exp(i f): E' = i f' E, e[0] = exp(i f(c)); u + i v grows by
        // sum e[n] h^(n+1) / (n+1) from the centre.
        double ec[N] = {}, es[N] = {};
        SinCos(f[0], es[0], ec[0]);
        for (int n = 0; n + 1 < N; ++n) {
            double sc = 0.0, ss = 0.0;
            for (int j = 0; j <= n && j + 1 < N; ++j) {
                const double fp = (j + 1.0) * f[j + 1];
                sc += fp * ec[n - j];
                ss += fp * es[n - j];
            }
            ec[n + 1] = -ss / (n + 1.0);
            es[n + 1] = sc / (n + 1.0);
        }
        for (int n = 0; n < N; ++n) {
            g.a[n] = ec[n] / (n + 1.0);
            g.b[n] = es[n] / (n + 1.0);
        }
        const int nu = TermsUsed(g.a, r), nv = TermsUsed(g.b, r);
        if (nu < 0 || nv < 0)
            return;
        terms = std::max(nu, nv);
        if (base)
            IntegrateHeading(*this, g.centre, g.a0, g.b0);
        // The heading f and its cosine and sine ec, es about the centre.
        g.phi0 = f[0];
        g.c0 = ec[0];
        g.s0 = es[0];
        for (int n = 0; n < N; ++n) {
            g.phi[n] = n + 1 < N ? f[n + 1] : 0.0;
            g.c[n] = n + 1 < N ? ec[n + 1] : 0.0;
            g.s[n] = n + 1 < N ? es[n + 1] : 0.0;
        }
        const int nphi = TermsUsed(g.phi, r, 1.0), nc = TermsUsed(g.c, r, 1.0), ns = TermsUsed(g.s, r, 1.0);
        g.heading = base && nphi >= 0 && nc >= 0 && ns >= 0;
        if (g.heading)
            g.nHeading = std::max({terms, nphi, nc, ns});
    } else {
        LengthTerms(f, g.a);
        for (double& b : g.b)
            b = 0.0;
        terms = TermsUsed(g.a, r);
        if (terms < 0)
            return;
        g.a0 = base ? LenOfXIntegrated(g.centre) : 0.0;
        g.b0 = 0.0;
        if (base && abscissaPos) { // the heading, for constant-offset lengths
            double fy[N], fp[N];
            AbscissaTaylor(f, fy, fp, g.phi);
            g.phi0 = std::atan(f[0]);
            const int nphi = TermsUsed(g.phi, r, 1.0);
            g.heading = nphi >= 0;
            if (g.heading)
                g.nHeading = std::max(terms, nphi);
        }
    }
    if (!(std::isfinite(g.a0) && std::isfinite(g.b0)))
        return;
    g.n = std::max(terms, 1);
    g.state = LawSeries::kBuilt;
}

void Shape::BuildInvSegment(int k, int j, LawSeries::InvSegment& g) const {
    constexpr int N = LawSeries::kTerms;
    const double width = lenExt / k, r = 0.5 * width;
    g.state = LawSeries::kRefused;
    g.full = false;
    g.centre = (j + 0.5) * width;
    g.x0 = XOfLenSolved(g.centre);
    if (!(std::isfinite(g.x0) && g.x0 >= 0.0 && g.x0 <= ext))
        return;
    double f[N], a[N];
    LawTaylor(*this, g.x0, f);
    LengthTerms(f, a);
    // Reversion of sigma = sum a[k] h^(k+1): with P[j][n] the term of
    // sigma^n in h^j, the term of sigma^n of the sum is a[0] b[n-1] plus
    // terms of lower b only, so each b follows from the ones before; the
    // powers of h then give the other quantities as series in sigma too.
    if (!(a[0] > 0.0))
        return;
    double P[N + 1][N + 1] = {};
    for (int n = 1; n <= N; ++n) {
        for (int j = 2; j <= n; ++j) {
            double sum = 0.0;
            for (int i = j - 1; i <= n - 1; ++i)
                sum += P[j - 1][i] * P[1][n - i];
            P[j][n] = sum;
        }
        double rest = 0.0;
        for (int k = 1; k + 1 <= n; ++k)
            rest += a[k] * P[k + 1][n];
        P[1][n] = ((n == 1 ? 1.0 : 0.0) - rest) / a[0];
        g.b[n - 1] = P[1][n];
    }
    // F(x0 + h) - F(x0) = sum f[k] h^(k+1): its term of sigma^n.
    const auto compose = [&P](const double(&fk)[N], double(&out)[N]) {
        for (int n = 1; n <= N; ++n) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += fk[k] * P[k + 1][n];
            out[n - 1] = sum;
        }
    };
    const int terms = TermsUsed(g.b, r);
    if (terms < 0)
        return;
    g.n = std::max(terms, 1);
    g.state = LawSeries::kBuilt;
    // The ordinate, slope and heading about x0, each composed with the
    // reverted series.
    double fy[N], fp[N], fphi[N];
    AbscissaTaylor(f, fy, fp, fphi);
    compose(fy, g.by);
    compose(fp, g.bp);
    compose(fphi, g.bphi);
    g.y0 = YOfX(g.x0);
    g.p0 = f[0];
    g.phi0 = std::atan(f[0]);
    const int ny = TermsUsed(g.by, r), np = TermsUsed(g.bp, r, 1.0), nphi = TermsUsed(g.bphi, r, 1.0);
    if (ny < 0 || np < 0 || nphi < 0 || !std::isfinite(g.y0))
        return;
    g.nAll = std::max({g.n, ny, np, nphi});
    g.full = true;
}

bool Shape::SineLenSeries(double t, double& u, double& v, double& phi, double& c, double& s) const {
    const LawSeries::Segment* g = series ? series->At(*this, t) : nullptr;
    if (!g || !g->heading)
        return false;
    const double h = t - g->centre, h2 = h * h;
    u = g->a0 + Sum2(g->a, g->nHeading, h, h2);
    v = g->b0 + Sum2(g->b, g->nHeading, h, h2);
    phi = g->phi0 + Sum2(g->phi, g->nHeading, h, h2);
    c = g->c0 + Sum2(g->c, g->nHeading, h, h2);
    s = g->s0 + Sum2(g->s, g->nHeading, h, h2);
    return true;
}

bool Shape::LenPhiSeries(double t, double& x, double& len, double& phi) const {
    if (!series)
        return false;
    if (lengthOnX) {
        if (!gInverseLawSeries.load(std::memory_order_relaxed))
            return false;
        const LawSeries::InvSegment* g = series->InvAt(*this, t);
        if (!g || !g->full)
            return false;
        const double h = t - g->centre, h2 = h * h, h4 = h2 * h2;
        x = g->x0 + Sum4(g->b, g->nAll, h, h2, h4);
        phi = g->phi0 + Sum4(g->bphi, g->nAll, h, h2, h4);
        len = t;
        return true;
    }
    const LawSeries::Segment* g = series->At(*this, t);
    if (!g || !g->heading)
        return false;
    const double h = t - g->centre, h2 = h * h, h4 = h2 * h2;
    x = t;
    len = g->a0 + Sum4(g->a, g->nHeading, h, h2, h4);
    phi = g->phi0 + Sum4(g->phi, g->nHeading, h, h2, h4);
    return true;
}

bool Shape::AtLenSeries(double s, double& x, double& y, double& p, double& phi) const {
    if (!series || !gInverseLawSeries.load(std::memory_order_relaxed))
        return false;
    const LawSeries::InvSegment* g = series->InvAt(*this, s);
    if (!g || !g->full)
        return false;
    const double h = s - g->centre, h2 = h * h, h4 = h2 * h2;
    x = g->x0 + Sum4(g->b, g->nAll, h, h2, h4);
    y = g->y0 + Sum4(g->by, g->nAll, h, h2, h4);
    p = g->p0 + Sum4(g->bp, g->nAll, h, h2, h4);
    phi = g->phi0 + Sum4(g->bphi, g->nAll, h, h2, h4);
    return true;
}

bool LawSeries::Cut(const Shape& sh) {
    if (segments >= 0)
        return segments > 0;
    // The cut: four segments when the last one (the sharper end) has a
    // short series, else eight, else none; chosen from that one segment
    // alone, so the same for every caller.
    segments = 0;
    for (int k : {4, kMaxSegments}) {
        Segment g;
        sh.BuildSegment(k, k - 1, g, false);
        if (g.state == kBuilt && g.n <= 12) {
            segments = k;
            break;
        }
    }
    if (segments == 0)
        return false;
    ext = sh.ext;
    width = ext / segments;
    invWidth = sh.lenExt / segments;
    for (Segment& g : seg)
        g.state = kUnbuilt;
    for (InvSegment& g : inv)
        g.state = kUnbuilt;
    return true;
}

const LawSeries::Segment* LawSeries::At(const Shape& sh, double t) {
    if (segments == 0 || !(t >= 0.0 && t <= sh.ext))
        return nullptr;
    if (!Cut(sh))
        return nullptr;
    const int i = std::min(static_cast<int>(t / width), segments - 1);
    Segment& g = seg[i];
    if (g.state == kUnbuilt)
        sh.BuildSegment(segments, i, g);
    return g.state == kBuilt ? &g : nullptr;
}

const LawSeries::InvSegment* LawSeries::InvAt(const Shape& sh, double s) {
    if (segments == 0 || !sh.lengthOnX || !(s >= 0.0 && s <= sh.lenExt))
        return nullptr;
    if (!Cut(sh) || !(invWidth > 0.0))
        return nullptr;
    const int j = std::min(static_cast<int>(s / invWidth), segments - 1);
    InvSegment& g = inv[j];
    if (g.state == kUnbuilt)
        sh.BuildInvSegment(segments, j, g);
    return g.state == kBuilt ? &g : nullptr;
}

// ---- Shape -------------------------------------------------------------

std::int32_t Shape::Init(std::int32_t k, double rs, double para, double re) {
    const std::int32_t rc = InitLaw(k, rs, para, re);
    // A transition turning through more than about 160 turns is not a road.
    if (rc == kNubOk && law != Law::Straight && law != Law::Arc &&
        !(ext * std::max(std::fabs(k1), std::fabs(k2)) <= 1000.0)) {
        law = Law::Straight;
        k1 = k2 = 0.0;
        return kNubErrorTooLarge;
    }
    return rc;
}

std::int32_t Shape::InitLaw(std::int32_t k, double rs, double para, double re) {
    kind = k;
    k1 = Recip(rs);
    k2 = Recip(re);
    para = std::fabs(para);
    // Transitions shorter than a micrometre are no transitions.
    if (k >= 4 && para < 1e-6)
        para = 0.0;
    const auto constant = [&]() {
        law = k1 == 0.0 ? Law::Straight : Law::Arc;
        k2 = k1;
        ext = 0.0;
        abscissaPos = false;
        lengthOnX = false;
    };
    switch (k) {
    case 1:
        law = Law::Straight;
        k1 = k2 = 0.0;
        return kNubOk;
    case 2:
        if (k1 == 0.0) {
            law = Law::Straight;
            return kNubZeroRadius;
        }
        law = Law::Arc;
        k2 = k1;
        return kNubOk;
    case 3:
    case 4:
    case 5: {
        if (para == 0.0 || k1 == k2) {
            constant();
            return kNubOk;
        }
        law = Law::Linear;
        if (k == 3) {
            A2 = para * para;
            kp = (k2 > k1 ? 1.0 : -1.0) / A2;
            ext = A2 * std::fabs(k2 - k1);
        } else {
            ext = para;
            kp = (k2 - k1) / para;
            A2 = 1.0 / std::fabs(kp);
        }
        if (!(std::isfinite(kp) && kp != 0.0 && std::isfinite(A2))) {
            constant();
            return kNubOk;
        }
        sig0 = k1 / kp;
        const double tau0 = 0.5 * std::fabs(kp) * sig0 * sig0;
        originSeriesOk = tau0 <= kTauMax;
        if (originSeriesOk && sig0 != 0.0) {
            ClothoidUV(kp, sig0, U0, V0);
            a0 = 0.5 * kp * sig0 * sig0;
            ca0 = std::cos(a0);
            sa0 = std::sin(a0);
        }
        return kNubOk;
    }
    case 6:
        if (para == 0.0 || k1 == k2) {
            constant();
            return kNubOk;
        }
        law = Law::SineLen;
        ext = para;
        return kNubOk;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: {
        if (para == 0.0) {
            constant();
            return kNubOk;
        }
        law = (k == 7 || k == 9 || k == 11 || k == 13) ? Law::CubicX : Law::SineX;
        abscissaPos = (k == 9 || k == 10 || k == 13 || k == 14);
        lengthOnX = !abscissaPos;
        ext = para;
        lenExt = lengthOnX ? para : 0.0;
        if (lengthOnX) {
            // Abscissa extent X such that the curve length over [0, X] is para.
            double x = para;
            for (int i = 0; i < 200; ++i) {
                ext = x;
                const double s = LenOfX(x);
                if (!(s > 0.0))
                    break;
                const double nx = x * para / s;
                if (std::fabs(nx - x) <= 1e-15 * para) {
                    x = nx;
                    break;
                }
                x = nx;
            }
            ext = x;
        }
        return kNubOk;
    }
    default:
        law = Law::Straight;
        k1 = k2 = 0.0;
        return kNubBadKind;
    }
}

double Shape::PhiLen(double s) const {
    switch (law) {
    case Law::Straight:
        return 0.0;
    case Law::Arc:
        return k1 * s;
    case Law::Linear:
        return k1 * s + 0.5 * kp * s * s;
    case Law::SineLen: {
        const double w = kPi / ext;
        return k1 * s + 0.5 * (k2 - k1) * (s - std::sin(w * s) / w);
    }
    default:
        return std::atan(DyOfX(s));
    }
}

double Shape::KappaLen(double s) const {
    switch (law) {
    case Law::Straight:
        return 0.0;
    case Law::Arc:
        return k1;
    case Law::Linear:
        return k1 + kp * s;
    case Law::SineLen: {
        const double h = std::sin(0.5 * kPi * s / ext);
        return k1 + (k2 - k1) * h * h;
    }
    default:
        return D2yOfX(s);
    }
}

double Shape::D2yOfX(double x) const {
    if (law == Law::CubicX)
        return k1 + (k2 - k1) * x / ext;
    const double h = std::sin(0.5 * kPi * x / ext);
    return k1 + (k2 - k1) * h * h;
}

double Shape::DyOfX(double x) const {
    if (law == Law::CubicX)
        return k1 * x + (k2 - k1) * x * x / (2.0 * ext);
    const double w = kPi / ext;
    return k1 * x + 0.5 * (k2 - k1) * (x - std::sin(w * x) / w);
}

double Shape::YOfX(double x) const {
    if (law == Law::CubicX)
        return 0.5 * k1 * x * x + (k2 - k1) * x * x * x / (6.0 * ext);
    const double w = kPi / ext;
    const double h = std::sin(0.5 * w * x);
    return 0.5 * k1 * x * x + 0.5 * (k2 - k1) * (0.5 * x * x - 2.0 * h * h / (w * w));
}

double Shape::PhiOfX(double x) const {
    return std::atan(DyOfX(x));
}

double Shape::LenOfX(double x) const {
    if (x == 0.0)
        return 0.0;
    if (series)
        if (const LawSeries::Segment* g = series->At(*this, x))
            return LawSeries::Eval(*g, g->a, g->a0, x);
    return LenOfXIntegrated(x);
}

double Shape::LenOfXIntegrated(double x) const {
    if (x == 0.0)
        return 0.0;
    const double kmax = std::max({std::fabs(k1), std::fabs(k2), std::fabs(D2yOfX(x))});
    int m = PanelCount(std::fabs(x) * kmax, 0.25);
    if (law == Law::SineX)
        m = std::max(m, PanelCount(std::fabs(x) * 4.0, ext));
    m = std::min(m, 200);
    return GaussLegendre(0.0, x, m, [&](double xi) {
        const double p = DyOfX(xi);
        return std::sqrt(1.0 + p * p);
    });
}

double Shape::XOfLen(double s) const {
    if (series && gInverseLawSeries.load(std::memory_order_relaxed))
        if (const LawSeries::InvSegment* g = series->InvAt(*this, s)) {
            const double h = s - g->centre, h2 = h * h;
            return g->x0 + Sum4(g->b, g->n, h, h2, h2 * h2);
        }
    return XOfLenSolved(s);
}

double Shape::XOfLenSolved(double s) const {
    double x = s;
    // With the series, Newton takes the length and its slope from one
    // segment's sum while the iterate stays inside the element.
    if (const LawSeries::Segment* g0 = series ? series->At(*this, x) : nullptr) {
        const double tol = 1e-14 * std::max(1.0, std::fabs(s));
        {
            // A start from the inverse of the segment's first two terms.
            const double a1 = g0->a[0], a2 = g0->a[1], sg = s - g0->a0;
            const double x0 = g0->centre + sg / a1 - a2 * sg * sg / (a1 * a1 * a1);
            if (std::isfinite(x0) && x0 >= 0.0 && x0 <= ext)
                x = x0;
        }
        for (int i = 0; i < 60; ++i) {
            const LawSeries::Segment* gp = series->At(*this, x);
            if (!gp)
                break;
            const LawSeries::Segment& g = *gp;
            const double h = x - g.centre;
            // S = a0 + h v(h), with v and its first three derivatives summed
            // together.
            double v = 0.0, dv = 0.0, d2v = 0.0, d3v = 0.0;
            for (int k = g.n - 1; k >= 0; --k) {
                d3v = d3v * h + 3.0 * d2v;
                d2v = d2v * h + 2.0 * dv;
                dv = dv * h + v;
                v = v * h + g.a[k];
            }
            const double f = g.a0 + h * v - s;
            const double f1 = v + h * dv;          // first derivative of S
            const double f2 = 2.0 * dv + h * d2v;  // second
            const double f3 = 3.0 * d2v + h * d3v; // third
            // Halley's step; its error is about C dx^3 with C below
            // (f2 / f1)^2 + |f3 / f1|, so a step that leaves less than the
            // tolerance ends the search.
            const double dx = f / (f1 - 0.5 * f * f2 / f1);
            x -= dx;
            if (!std::isfinite(x))
                return s;
            const double c = (f2 / f1) * (f2 / f1) + std::fabs(f3 / f1);
            const double e = std::fabs(dx);
            if (e <= tol || (e <= 1e-3 && c * e * e * e <= 1e-2 * tol))
                return x;
        }
        x = s; // left the element: from the start, integrated
    }
    for (int i = 0; i < 60; ++i) {
        const double f = LenOfX(x) - s;
        const double p = DyOfX(x);
        const double dx = f / std::sqrt(1.0 + p * p);
        x -= dx;
        if (!std::isfinite(x))
            return s;
        if (std::fabs(dx) <= 1e-14 * std::max(1.0, std::fabs(s)))
            break;
    }
    return x;
}

Local Shape::At(double t, bool needS) const {
    Local r;
    switch (law) {
    case Law::Straight:
        r.u = t;
        r.s = t;
        r.trig = true;
        return r;
    case Law::Arc: {
        r.phi = k1 * t;
        const double h = std::sin(0.5 * r.phi);
        r.sphi = std::sin(r.phi);
        r.cphi = 1.0 - 2.0 * h * h;
        r.trig = true;
        r.u = r.sphi / k1;
        r.v = 2.0 * h * h / k1;
        r.kLaw = r.kGeo = k1;
        r.s = t;
        return r;
    }
    case Law::Linear: {
        const double sig = sig0 + t;
        if (originSeriesOk && 0.5 * std::fabs(kp) * sig * sig <= kTauMax) {
            double U, V;
            ClothoidUV(kp, sig, U, V);
            const double du = U - U0, dv = V - V0;
            r.u = du * ca0 + dv * sa0;
            r.v = -du * sa0 + dv * ca0;
        } else {
            IntegrateHeading(*this, t, r.u, r.v);
        }
        r.phi = k1 * t + 0.5 * kp * t * t;
        r.kLaw = r.kGeo = k1 + kp * t;
        r.s = t;
        return r;
    }
    case Law::SineLen:
        if (const LawSeries::Segment* g = series ? series->At(*this, t) : nullptr) {
            LawSeries::EvalBoth(*g, t, r.u, r.v);
        } else {
            IntegrateHeading(*this, t, r.u, r.v);
        }
        {
            // Heading and curvature from one sine and cosine of w t / 2.
            const double w = kPi / ext;
            double h, c;
            SinCos(0.5 * w * t, h, c);
            r.phi = k1 * t + 0.5 * (k2 - k1) * (t - 2.0 * h * c / w);
            r.kLaw = r.kGeo = k1 + (k2 - k1) * h * h;
        }
        r.s = t;
        return r;
    case Law::CubicX:
    case Law::SineX: {
        const double x = abscissaPos ? t : XOfLen(t);
        double p;
        if (law == Law::SineX) {
            // y, y' and y'' of the sine law from one sine and cosine of w x / 2.
            const double w = kPi / ext;
            double h, c;
            SinCos(0.5 * w * x, h, c);
            const double dk = k2 - k1;
            p = k1 * x + 0.5 * dk * (x - 2.0 * h * c / w);
            r.v = 0.5 * k1 * x * x + 0.5 * dk * (0.5 * x * x - 2.0 * h * h / (w * w));
            r.kLaw = k1 + dk * h * h;
        } else {
            p = DyOfX(x);
            r.v = YOfX(x);
            r.kLaw = D2yOfX(x);
        }
        const double q = 1.0 + p * p;
        r.u = x;
        r.phi = std::atan(p);
        const double rq = std::sqrt(q);
        r.cphi = 1.0 / rq; // the heading's tangent is p
        r.sphi = p / rq;
        r.trig = true;
        r.kGeo = r.kLaw / (q * rq);
        if (abscissaPos) {
            r.dsdt = rq;
            r.s = needS ? LenOfX(x) : x;
        } else {
            r.s = t;
        }
        return r;
    }
    }
    return r;
}

// ---- Curve -------------------------------------------------------------

namespace {
std::atomic<bool> gClosedOffsetLengths{true};
std::atomic<bool> gLawSeries{true};
std::atomic<bool> gCurveSpare{true};
} // namespace

void SetCurveSpare(bool on) noexcept {
    gCurveSpare.store(on);
}

void SetLawSeries(bool on) noexcept {
    gLawSeries.store(on);
}

void SetClosedOffsetLengths(bool on) noexcept {
    gClosedOffsetLengths.store(on);
}

std::int32_t Curve::InitInline(std::int32_t kind, double x0, double y0, double dir, double rs, double para,
                               double re, double l) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(dir) && std::isfinite(rs) &&
          std::isfinite(para) && std::isfinite(re) && std::isfinite(l))) {
        p0 = {std::isfinite(x0) ? x0 : 0.0, std::isfinite(y0) ? y0 : 0.0};
        s0 = std::isfinite(dir) ? dir : 0.0;
        return kNubBadKind;
    }
    p0 = {x0, y0};
    s0 = dir;
    SinCos(s0, ss, cs);
    len = l;
    const std::int32_t rc = sh.Init(kind, rs, para, re);
    double ext = 0.0;
    if (kind == 1 || kind == 2)
        ext = std::fabs(l);
    else if (kind == 3)
        ext = l != 0.0 ? std::fabs(l) : sh.ext;
    else
        ext = std::fabs(para);
    if (l < 0.0) {
        lo = -ext;
        hi = 0.0;
    } else {
        lo = 0.0;
        hi = ext;
    }
    unbounded = kind == 1 && std::fabs(l) < kUnboundedLen;
    return rc;
}

std::int32_t Curve::Init(const ModeConv& mc, const TSENKEId* e, const THEIKOUd* p) {
    pc = Piece::Read(p);
    const Vec pt = mc.Pt(e->x1, e->y1);
    const std::int32_t rc = InitInline(e->mode, pt.x, pt.y, mc.Ang(e->s1), e->rs, e->para, e->re, e->len);
    if (rc == kNubOk && pc.present &&
        !(std::isfinite(pc.l1) && std::isfinite(pc.d1) && std::isfinite(pc.l2) && std::isfinite(pc.d2)))
        return kNubBadKind;
    return rc;
}

namespace {
// A span around the start inside which a linear-curvature law turns through
// less than the evaluation limit (its turning grows with the distance).
double LinearSafeSpan(const Curve& c) {
    const double a = std::fabs(c.sh.k1), b = std::fabs(c.sh.kp);
    // |t| (|k1| + |kp| |t|) <= 100 turns, well inside the limit of 1000.
    const double lim = 100.0;
    if (b == 0.0)
        return a > 0.0 ? lim / a : 0.0;
    const double r = (-a + std::sqrt(a * a + 4.0 * b * lim)) / (2.0 * b);
    return std::isfinite(r) ? r : 0.0;
}

// The same for the sine law of the length: its curvature stays between its
// end values at every position, inside the element and beyond it.
double SineSafeSpan(const Curve& c) {
    const double k = std::max(std::fabs(c.sh.k1), std::fabs(c.sh.k2));
    const double r = 100.0 / k;
    return std::isfinite(r) ? r : 0.0;
}

// The abscissa x of length t on a law of the abscissa that takes lengths,
// from the abscissa xa of a nearby length ta: Newton on the curve length,
// integrated over the gap only. False when it does not converge to a number.
bool AbscissaFrom(const Shape& sh, double ta, double xa, double t, double& x) {
    const auto slope = [&](double xi) { return std::sqrt(1.0 + sh.DyOfX(xi) * sh.DyOfX(xi)); };
    x = xa + (t - ta) / slope(xa);
    for (int it = 0; it < 60; ++it) {
        const double kmax =
            std::max({std::fabs(sh.k1), std::fabs(sh.k2), std::fabs(sh.D2yOfX(xa)), std::fabs(sh.D2yOfX(x))});
        int m = PanelCount(std::fabs(x - xa) * kmax, 0.25);
        if (sh.law == Law::SineX)
            m = std::max(m, PanelCount(std::fabs(x - xa) * 4.0, sh.ext));
        m = std::min(m, 200);
        const double f = ta + GaussLegendre(xa, x, m, slope) - t;
        const double dx = f / slope(x);
        x -= dx;
        if (!std::isfinite(x))
            return false;
        if (std::fabs(dx) <= 1e-14 * std::max(1.0, std::fabs(t)))
            break;
    }
    return true;
}

} // namespace

namespace {

// The elements last built on this thread, by a hash of their record, in
// pairs of slots (a record goes into either slot of its pair, in place of
// the one of the two used less recently): a caller alternating between a
// few elements (stations at random on a short alignment, two alignments
// side by side) keeps them all, and two records whose hashes meet do not
// drive each other out. A thread that keeps asking for more elements than
// the table holds (stations at random along a long alignment: more than
// half of a run of calls rebuilt their element) moves on to a table of
// 512 pairs, made then (the small table's elements are built again as
// they are asked for).
//
// Where even that table is found in fewer than one call in 16 over a run
// (stations at random among far more elements), the next run builds most
// elements in one spare entry instead of their slots: a slot written at
// random in a table of some hundred kilobytes costs the caller's own data
// its place in the cache, and would almost never be found again. One
// element in kCurveKeepEvery still goes to its slot, so that a caller who
// comes back to fewer elements finds them again and the table is used
// whole once more.
constexpr unsigned kCurveSlotBits = 4;
constexpr unsigned kLargeCurveSlotBits = 9;
constexpr unsigned kCurveMissRun = 1024;
constexpr unsigned kCurveSpareBelowHits = kCurveMissRun / 16;
constexpr unsigned kCurveKeepEvery = 8;
} // namespace

struct CurveCache {
    CurveCacheEntry small[2u << kCurveSlotBits];
    std::unique_ptr<CurveCacheEntry[]> large;
    CurveCacheEntry* slots = small;
    unsigned bits = kCurveSlotBits;
    CurveCacheEntry* last = &small[0]; // the one used last, tried first
    // Calls that did not find the last element, and those that built one,
    // in the current run.
    unsigned asked = 0, built = 0;
    // The large table is found too seldom: build in the spare entry.
    bool useSpare = false;
    CurveCacheEntry spare;
};

namespace {

// The calling thread's cache: reached through a plain per-thread record
// (tCurveHead, through a TLS descriptor, see CMakeLists.txt), the cache
// itself on the heap, owned by a thread-local holder that frees it at the
// thread's end and is touched only when the cache is made.
CurveCache* MakeCurveCache() noexcept {
    thread_local std::unique_ptr<CurveCache> owner;
    if (!owner) {
        try {
            owner = std::make_unique<CurveCache>();
        } catch (...) {
            return nullptr;
        }
    }
    tCurveHead.cache = owner.get();
    return tCurveHead.cache;
}

void BuildCached(Curve& c, std::int32_t& rc, std::int32_t mode, const TSENKEId* e) {
    c = Curve{}; // Init leaves fields it does not need as they were
    rc = c.Init(ModeConv(mode), e, nullptr);
    // Laws along the abscissa turn through less than a half-turn within 1e6
    // of their start (their heading is an arctangent): no turning to ask.
    c.safeT = c.sh.law == Law::Linear                               ? LinearSafeSpan(c)
              : c.sh.law == Law::SineLen                            ? SineSafeSpan(c)
              : (c.sh.law == Law::CubicX || c.sh.law == Law::SineX) ? 1e6
                                                                    : 0.0;
}

} // namespace

__thread CurveCacheHead tCurveHead = {nullptr, nullptr};

void BuildEntry(CurveCacheEntry& s, std::int32_t mode, const TSENKEId* e, const CurveKey& key) {
    s.valid = false;
    BuildCached(s.c, s.rc, mode, e);
    const Law law = s.c.sh.law;
    if (s.rc == kNubOk && (law == Law::SineLen || law == Law::CubicX || law == Law::SineX) &&
        gLawSeries.load(std::memory_order_relaxed)) {
        if (!s.series) {
            try {
                s.series = std::make_unique<LawSeries>();
            } catch (...) {
                // without memory for it the law is integrated
            }
        }
        if (s.series) {
            s.series->segments = -1; // segments built as they are asked for
            s.c.sh.series = s.series.get();
        }
    }
    s.key = key;
    s.valid = true;
}

namespace {
CurveCacheEntry* Rebuilt(CurveCache& cache, std::int32_t mode, const TSENKEId* e);
} // namespace

const Curve* CachedCurve(std::int32_t mode, const TSENKEId* e, const THEIKOUd* p, std::int32_t& rc) {
    CurveCache* cache = tCurveHead.cache;
    if (!cache) [[unlikely]] {
        cache = MakeCurveCache();
        if (!cache)
            return nullptr;
    }
    CurveCacheEntry* hit = cache->last;
    if (!hit->valid || !hit->key.Same(mode, e)) [[unlikely]]
        return CachedCurveBesideLast(*cache, mode, e, p, rc);
    tCurveHead.last = hit;
    return WithPiece(*hit, p, rc);
}

const Curve* CachedCurveBesideLast(CurveCache& cache, std::int32_t mode, const TSENKEId* e, const THEIKOUd* p,
                                   std::int32_t& rc) {
    CurveCacheEntry* hit = cache.last = Rebuilt(cache, mode, e);
    tCurveHead.last = hit;
    return WithPiece(*hit, p, rc);
}

CurveTableEntries* NewCurveTableEntries(std::int32_t mode, int n) {
    auto t = std::make_unique<CurveTableEntries>();
    t->mode = mode;
    t->entries.resize(std::size_t(std::max(n, 0)));
    t->bits.resize(t->entries.size(), TElementKeyBits{0, 1, {}});
    t->count = unsigned(t->entries.size());
    return t.release();
}

void DeleteCurveTableEntries(CurveTableEntries* t) noexcept {
    delete t;
}

void BuildTableEntry(CurveTableEntries& t, CurveCacheEntry& s, const TElementKey& k) {
    TElementKeyBits& bits = t.bits[std::size_t(&s - t.entries.data())];
    bits.unbuilt = 1;
    CurveKey key;
    key.Load(t.mode, k);
    const TSENKEId e = RecordOf(k);
    BuildEntry(s, t.mode, &e, key);
    bits.kind = key.kind;
    std::memcpy(bits.w, key.w, sizeof bits.w);
    bits.unbuilt = 0;
}

namespace {

// The slot of a record other than the last one: found by its hash, built
// anew when it holds another record.
CurveCacheEntry* Rebuilt(CurveCache& cache, std::int32_t mode, const TSENKEId* e) {
    CurveKey key;
    key.Load(mode, e);
    CurveCacheEntry* pair = &cache.slots[2 * std::size_t(key.Slot(cache.bits))];
    const bool in0 = pair[0].valid && pair[0].key == key, in1 = pair[1].valid && pair[1].key == key;
    // Found, or else an empty slot of the pair, or else the one used less recently.
    const int way = in0 ? 0 : in1 ? 1 : !pair[0].valid ? 0 : !pair[1].valid ? 1 : pair[0].recent ? 1 : 0;
    CurveCacheEntry* at = &pair[way];
    if (++cache.asked >= kCurveMissRun) {
        cache.useSpare =
            cache.bits == kLargeCurveSlotBits && cache.asked - cache.built < kCurveSpareBelowHits;
        cache.asked = cache.built = 0;
    }
    const auto use = [](CurveCacheEntry* p, int w) {
        p[w].recent = true;
        p[1 - w].recent = false;
    };
    if (in0 || in1) [[likely]] {
        use(pair, way);
        return at;
    }
    if (++cache.built > kCurveMissRun / 2 && cache.bits == kCurveSlotBits) {
        CurveCacheEntry* large = nullptr;
        try {
            large = new CurveCacheEntry[std::size_t(2) << kLargeCurveSlotBits];
        } catch (...) {
            // without memory for it the small table stays
        }
        if (large) {
            cache.large.reset(large);
            cache.slots = large;
            cache.bits = kLargeCurveSlotBits;
            pair = &large[2 * std::size_t(key.Slot(kLargeCurveSlotBits))];
            at = pair;
        }
        cache.asked = cache.built = 0;
    }
    if (cache.useSpare && cache.built % kCurveKeepEvery != 0 && gCurveSpare.load(std::memory_order_relaxed))
        at = &cache.spare;
    else
        use(pair, int(at - pair));
    BuildEntry(*at, mode, e, key);
    return at;
}

} // namespace

Curve::Pt Curve::At(double t) const {
    return FromLocal(sh.At(t, pc.present && sh.abscissaPos));
}

std::vector<Curve::Pt> Curve::AtEach(const std::vector<double>& ts) const {
    std::vector<Pt> out(ts.size());
    // Only the laws whose points come from a heading integration, or from
    // the abscissa of a length, gain from the sweep; the others are closed
    // forms (or a series) at every point.
    const auto integrated = [&](double t) {
        if (sh.law == Law::SineLen)
            return true;
        if (sh.law != Law::Linear)
            return false;
        const double sig = sh.sig0 + t;
        return !(sh.originSeriesOk && 0.5 * std::fabs(sh.kp) * sig * sig <= kTauMax);
    };
    // The heading integral (or the length of the abscissa) runs from
    // position 0 outwards on either side; each point adds the integral from
    // the previous integrated one.
    const auto sweep = [&](size_t from, size_t to, int dir) {
        double ta = 0.0, u = 0.0, v = 0.0, xa = 0.0;
        for (size_t i = from; i != to; i += dir) {
            const double t = ts[i];
            if (sh.lengthOnX && (sh.law == Law::CubicX || sh.law == Law::SineX)) {
                double x;
                if (!AbscissaFrom(sh, ta, xa, t, x)) {
                    out[i] = At(t);
                    continue;
                }
                ta = t;
                xa = x;
                const double p = sh.DyOfX(x), q = 1.0 + p * p;
                Local l;
                l.u = x;
                l.v = sh.YOfX(x);
                l.phi = std::atan(p);
                l.kLaw = sh.D2yOfX(x);
                l.kGeo = l.kLaw / (q * std::sqrt(q));
                l.s = t;
                out[i] = FromLocal(l);
                continue;
            }
            if (!integrated(t)) {
                out[i] = At(t);
                continue;
            }
            const double kmax = std::max(
                {std::fabs(sh.k1), std::fabs(sh.k2), std::fabs(sh.KappaLen(ta)), std::fabs(sh.KappaLen(t))});
            int m = PanelCount(std::fabs(t - ta) * kmax, 0.5);
            if (sh.law == Law::SineLen && sh.ext > 0.0)
                m = std::max(m, PanelCount(std::fabs(t - ta) * 4.0, sh.ext));
            u += GaussLegendre(ta, t, m, [&](double x) { return std::cos(sh.PhiLen(x)); });
            v += GaussLegendre(ta, t, m, [&](double x) { return std::sin(sh.PhiLen(x)); });
            ta = t;
            Local l;
            l.u = u;
            l.v = v;
            l.phi = sh.PhiLen(t);
            l.kLaw = l.kGeo = sh.KappaLen(t);
            l.s = t;
            out[i] = FromLocal(l);
        }
    };
    const size_t z = static_cast<size_t>(std::lower_bound(ts.begin(), ts.end(), 0.0) - ts.begin());
    sweep(z, ts.size(), 1);
    if (z > 0)
        sweep(z - 1, static_cast<size_t>(-1), -1);
    return out;
}

Curve::Pt Curve::FromLocal(const Local& l) const {
    Pt r;
    const Vec T0{ss, cs}, N0{cs, -ss};
    r.c = p0 + l.u * T0 + l.v * N0;
    r.dir = s0 + l.phi;
    double sd, cd;
    SinCos(r.dir, sd, cd);
    const Vec T{sd, cd}, N{cd, -sd};
    r.d = pc.D(l.s);
    const double dd = pc.DDs(l.s);
    r.q = r.c + r.d * N;
    r.kGeo = l.kGeo;
    r.dd = dd;
    r.dq = l.dsdt * ((1.0 - l.kGeo * r.d) * T + dd * N);
    return r;
}

template <bool kOffset> bool Curve::SeriesPoint(double t, double d, double& x, double& y, double& dir) const {
    const double sig = sh.sig0 + t;
    if (!(sh.originSeriesOk && 0.5 * std::fabs(sh.kp) * sig * sig <= kTauMax))
        return false;
    double U, V;
    [[maybe_unused]] double ca = 1.0, sa = 0.0;
    if constexpr (kOffset)
        UVHeading(sh.kp, sig, U, V, ca, sa);
    else
        ClothoidUV(sh.kp, sig, U, V);
    const double du = U - sh.U0, dv = V - sh.V0;
    const double u = du * sh.ca0 + dv * sh.sa0;
    const double v = -du * sh.sa0 + dv * sh.ca0;
    x = p0.x + u * ss + v * cs;
    y = p0.y + u * cs - v * ss;
    dir = s0 + sh.k1 * t + 0.5 * sh.kp * t * t;
    if constexpr (kOffset) {
        // Heading change from the start: the origin-frame heading less a0.
        const double cphi = ca * sh.ca0 + sa * sh.sa0;
        const double sphi = sa * sh.ca0 - ca * sh.sa0;
        x += d * (cs * cphi - ss * sphi); // d times the cosine of the direction
        y -= d * (ss * cphi + cs * sphi); // and its sine
    }
    return true;
}

// The law's local result at t for Point: the series of the heading replace
// the sines and arctangents of the closed forms for the laws of the length
// (along the abscissa the closed forms need no segment, which a caller
// asking once would pay for).
Local Curve::PointLocal(double t, bool alongX) const {
    Local l;
    double px, py, pp, pphi;
    if (sh.law == Law::SineLen && sh.SineLenSeries(t, l.u, l.v, l.phi, l.cphi, l.sphi)) {
        l.trig = true;
        l.s = t;
    } else if (sh.lengthOnX && sh.AtLenSeries(t, px, py, pp, pphi)) {
        // the heading's tangent is p
        const double rq = std::sqrt(1.0 + pp * pp);
        l.u = px;
        l.v = py;
        l.phi = pphi;
        l.cphi = 1.0 / rq;
        l.sphi = pp / rq;
        l.trig = true;
        l.s = t;
    } else {
        l = sh.At(t, alongX);
    }
    return l;
}

// The point d to the right of the centre point (x, y) of l, heading dir.
void Curve::OffsetPoint(const Local& l, double d, double dir, double& x, double& y) const {
    if (d == 0.0)
        return;
    double sd, cd;
    if (l.trig) { // the start direction turned by phi
        sd = ss * l.cphi + cs * l.sphi;
        cd = cs * l.cphi - ss * l.sphi;
    } else {
        SinCos(dir, sd, cd);
    }
    x += d * cd;
    y -= d * sd;
}

void Curve::Point(double t, double& x, double& y, double& dir) const {
    if (sh.law == Law::Linear) {
        const double d = pc.D(t);
        if (d != 0.0 ? SeriesPoint<true>(t, d, x, y, dir) : SeriesPoint<false>(t, 0.0, x, y, dir))
            return;
    }
    // A constant offset needs no curve length of an abscissa position.
    const Local l = PointLocal(t, !pc.Constant() && sh.abscissaPos);
    x = p0.x + l.u * ss + l.v * cs;
    y = p0.y + l.u * cs - l.v * ss;
    dir = s0 + l.phi;
    if (pc.present)
        OffsetPoint(l, pc.D(l.s), dir, x, y);
}

bool Curve::PointPair(double t, const Piece& Off, double& x, double& y, double& dir, double& ox,
                      double& oy) const {
    // Point with pc empty, and the offset as Point takes it with pc = Off
    // from the same local result (its choice of the law's evaluation
    // depends on the piece only for an offset changing along an abscissa).
    if (pc.present || sh.law == Law::Linear || (!Off.Constant() && sh.abscissaPos))
        return false;
    const Local l = PointLocal(t, false);
    x = p0.x + l.u * ss + l.v * cs;
    y = p0.y + l.u * cs - l.v * ss;
    dir = s0 + l.phi;
    ox = x;
    oy = y;
    if (Off.present)
        OffsetPoint(l, Off.D(l.s), dir, ox, oy);
    return true;
}

double Curve::OffsetDir(double t) const {
    const Local l = sh.At(t, pc.present && sh.abscissaPos);
    const double d = pc.D(l.s), dd = pc.DDs(l.s);
    return s0 + l.phi + std::atan2(dd, 1.0 - l.kGeo * d);
}

double Curve::Step(double a, double b) const {
    const double span = std::fabs(b - a);
    if (sh.law == Law::Straight)
        return std::max(span / 4.0, 1e-9);
    double h = span / 64.0;
    const double kmax = std::max(std::fabs(sh.k1), std::fabs(sh.k2));
    if (kmax > 0.0)
        h = std::min(h, 1.0 / (16.0 * kmax));
    if (sh.law != Law::Arc)
        h = std::min(h, 1.0);
    if (pc.present && !pc.Constant())
        h = std::min(h, 1.0);
    h = std::max(h, span / 20000.0);
    return std::max(h, 1e-9);
}

double Curve::Turning(double a, double b) const {
    const double k =
        std::max({std::fabs(sh.k1), std::fabs(sh.k2), std::fabs(sh.KappaLen(a)), std::fabs(sh.KappaLen(b))});
    if (sh.law == Law::Straight)
        return 0.0;
    if (sh.law == Law::CubicX || sh.law == Law::SineX)
        return std::fabs(std::atan(sh.DyOfX(b)) - std::atan(sh.DyOfX(a))) +
               (std::fabs(b - a) > 1e6 ? 1e9 : 0.0);
    return std::fabs(b - a) * k;
}

double Curve::Speed(double t) const {
    const bool onX = sh.law == Law::CubicX || sh.law == Law::SineX;
    return SpeedAt(t, onX && !sh.abscissaPos ? sh.XOfLen(t) : t);
}

double Curve::SpeedAt(double t, double xOfT) const {
    // The norm of At(t).dq from the law's curvature and the offset alone:
    // the point itself (a heading integration for most transitions) is not
    // needed.
    double kGeo = 0.0, dsdt = 1.0, s = t;
    switch (sh.law) {
    case Law::Straight:
        break;
    case Law::Arc:
        kGeo = sh.k1;
        break;
    case Law::Linear:
        kGeo = sh.k1 + sh.kp * t;
        break;
    case Law::SineLen:
        kGeo = sh.KappaLen(t);
        break;
    case Law::CubicX:
    case Law::SineX: {
        const double x = xOfT;
        const double p = sh.DyOfX(x);
        const double q = 1.0 + p * p;
        kGeo = sh.D2yOfX(x) / (q * std::sqrt(q));
        if (sh.abscissaPos) {
            dsdt = std::sqrt(q);
            s = pc.present ? sh.LenOfX(x) : x;
        }
        break;
    }
    }
    return dsdt * std::hypot(1.0 - kGeo * pc.D(s), pc.DDs(s));
}

bool Curve::ConstantOffsetLength(double t, double& len) const {
    if (!pc.Constant())
        return false;
    // Along a constant offset d the offset point runs at |1 - kappa d| of
    // the centre line's speed (kappa the geometric curvature, d positive to
    // the right): where |kappa d| stays below 1 the length is the centre
    // line's length less d times its turning, s(t) - d phi(t).
    const double d = pc.D(0.0);
    double s = t, phi = 0.0, kmax = 0.0;
    switch (sh.law) {
    case Law::Straight:
        break;
    case Law::Arc:
        phi = sh.k1 * t;
        kmax = std::fabs(sh.k1);
        break;
    case Law::Linear:
        phi = sh.PhiLen(t);
        kmax = std::max(std::fabs(sh.k1), std::fabs(sh.k1 + sh.kp * t));
        break;
    case Law::SineLen: // the curvature stays between its end values
        phi = sh.PhiLen(t);
        kmax = std::max(std::fabs(sh.k1), std::fabs(sh.k2));
        break;
    case Law::CubicX:
    case Law::SineX: {
        double x;
        if (!sh.LenPhiSeries(t, x, s, phi)) {
            x = sh.abscissaPos ? t : sh.XOfLen(t);
            phi = std::atan(sh.DyOfX(x));
            if (sh.abscissaPos)
                s = sh.LenOfX(x);
        }
        // |kappa| <= |y''|: linear in x for the cubic, between its end
        // values for the sine law.
        kmax = sh.law == Law::CubicX ? std::max(std::fabs(sh.k1), std::fabs(sh.D2yOfX(x)))
                                     : std::max(std::fabs(sh.k1), std::fabs(sh.k2));
        break;
    }
    }
    if (!(kmax * std::fabs(d) < 1.0) || !std::isfinite(s) || !std::isfinite(phi))
        return false;
    len = s - d * phi;
    return true;
}

bool Curve::CircularOffsetLength(double t, double& len) const {
    if (sh.law != Law::Arc && sh.law != Law::Straight)
        return false;
    // Pieces on which the offset is linear: split at the piece's ends.
    double bp[4];
    int nb = 0;
    bp[nb++] = 0.0;
    for (double l : {std::min(pc.l1, pc.l2), std::max(pc.l1, pc.l2)})
        if ((l > 0.0 && l < t) || (l < 0.0 && l > t))
            bp[nb++] = l;
    bp[nb++] = t;
    if (nb == 4 && (t > 0 ? bp[2] < bp[1] : bp[2] > bp[1]))
        std::swap(bp[1], bp[2]);
    const double k = sh.law == Law::Arc ? sh.k1 : 0.0;
    double total = 0.0;
    for (int i = 0; i + 1 < nb; ++i) {
        const double a = bp[i], b = bp[i + 1];
        if (a == b)
            continue;
        // Speed sqrt(u^2 + m^2) with u = 1 - k d(s) and the offset's rate m.
        const double m = pc.DDs(0.5 * (a + b));
        const double ua = 1.0 - k * pc.D(a);
        if (m == 0.0) {
            total += std::fabs(ua) * (b - a);
            continue;
        }
        if (k == 0.0) {
            total += std::sqrt(1.0 + m * m) * (b - a);
            continue;
        }
        // u runs linearly, du = -k m ds: the antiderivative of
        // sqrt(u^2 + m^2) in u, divided by -k m. Too small a k m would
        // cancel away the digits: integrated then.
        const double km = k * m;
        if (!(std::fabs(km) >= 1e-6))
            return false;
        const double ub = ua - km * (b - a);
        const double am = std::fabs(m);
        const auto F = [am](double u) {
            return 0.5 * (u * std::hypot(u, am) + am * am * std::asinh(u / am));
        };
        total += (F(ub) - F(ua)) / -km;
    }
    if (!std::isfinite(total))
        return false;
    len = total;
    return true;
}

double Curve::OffsetLength(double t) const {
    if (t == 0.0)
        return 0.0;
    double closed;
    if (gClosedOffsetLengths.load(std::memory_order_relaxed) &&
        (ConstantOffsetLength(t, closed) || CircularOffsetLength(t, closed)))
        return closed;
    return IntegratedOffsetLength(t);
}

double Curve::IntegratedOffsetLength(double t) const {
    if (t == 0.0)
        return 0.0;
    // Break points of the offset law, as positions.
    double bp[4];
    int nb = 0;
    bp[nb++] = 0.0;
    if (pc.present) {
        for (double l : {std::min(pc.l1, pc.l2), std::max(pc.l1, pc.l2)}) {
            const double pos = sh.abscissaPos ? sh.XOfLen(l) : l;
            if ((pos > 0.0 && pos < t) || (pos < 0.0 && pos > t))
                bp[nb++] = pos;
        }
    }
    bp[nb++] = t;
    for (int i = 1; i < nb; ++i) // insertion sort in the direction of t
        for (int j = i; j > 0 && (t > 0 ? bp[j] < bp[j - 1] : bp[j] > bp[j - 1]); --j)
            std::swap(bp[j], bp[j - 1]);
    double total = 0.0, ta = 0.0, xa = 0.0;
    for (int i = 0; i + 1 < nb; ++i) {
        const double a = bp[i], b = bp[i + 1];
        if (a == b)
            continue;
        const int m = std::min(PanelCount(std::fabs(b - a), std::min(Step(a, b) * 4.0, 10.0)), 1000);
        if (sh.lengthOnX && (sh.law == Law::CubicX || sh.law == Law::SineX)) {
            // The nodes outwards from 0, each node's abscissa found from the
            // previous one's instead of from the start.
            total += GaussLegendre(a, b, m, [&](double x) {
                double ax;
                if (!AbscissaFrom(sh, ta, xa, x, ax))
                    ax = sh.XOfLen(x);
                ta = x;
                xa = ax;
                return SpeedAt(x, ax);
            });
        } else {
            total += GaussLegendre(a, b, m, [&](double x) { return Speed(x); });
        }
    }
    return total;
}

} // namespace kel::mathul
