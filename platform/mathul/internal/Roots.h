#pragma once
// Scalar root finding on sampled functions: bracketing, Brent refinement,
// tangency detection and duplicate merging. Header-only templates.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kel::mathul {

// Brent's method on [a, b] with f(a), f(b) of opposite signs (or one zero).
template <class F> double Brent(F&& f, double a, double b, double fa, double fb, double tol) {
    if (fa == 0.0)
        return a;
    if (fb == 0.0)
        return b;
    double c = a, fc = fa, d = b - a, e = d;
    for (int it = 0; it < 200; ++it) {
        if ((fb > 0.0) == (fc > 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double t = 2.0 * 2.2e-16 * std::fabs(b) + 0.5 * tol;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= t || fb == 0.0)
            return b;
        if (std::fabs(e) >= t && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            const double s = fb / fa;
            if (a == c) {
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = s * (2.0 * m * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < std::min(3.0 * m * q - std::fabs(t * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > t ? d : (m > 0.0 ? t : -t);
        fb = f(b);
        if (!std::isfinite(fb))
            return b;
    }
    return b;
}

// Golden-section minimisation of g on [a, b].
template <class G> double GoldenMin(G&& g, double a, double b, int iters = 80) {
    const double r = 0.6180339887498949;
    double c = b - r * (b - a), d = a + r * (b - a);
    double gc = g(c), gd = g(d);
    for (int i = 0; i < iters && std::fabs(b - a) > 1e-14 * (1.0 + std::fabs(a)); ++i) {
        if (gc < gd) {
            b = d;
            d = c;
            gd = gc;
            c = b - r * (b - a);
            gc = g(c);
        } else {
            a = c;
            c = d;
            gc = gd;
            d = a + r * (b - a);
            gd = g(d);
        }
    }
    return gc < gd ? c : d;
}

// Sample positions over [a, b] with step at most h, plus extra break points.
inline std::vector<double> Samples(double a, double b, double h, const double* extra, int nExtra) {
    std::vector<double> t;
    if (b < a)
        std::swap(a, b);
    int n = 1;
    if (b > a && h > 0.0) {
        const double m = std::ceil((b - a) / h);
        n = m < 40000.0 ? std::max(1, static_cast<int>(m)) : 40000;
    }
    t.reserve(n + 1 + nExtra);
    // The regular positions ascend already; the few break points are put in
    // their places.
    for (int i = 0; i <= n; ++i)
        t.push_back(i == n ? b : a + (b - a) * i / n);
    for (int i = 0; i < nExtra; ++i)
        if (extra[i] > a && extra[i] < b)
            t.insert(std::upper_bound(t.begin(), t.end(), extra[i]), extra[i]);
    t.erase(std::unique(t.begin(), t.end()), t.end());
    return t;
}

// All roots of f at the samples' sign changes, plus tangencies where |f|
// has a local minimum below tanTol. Sorted, merged within mergeTol. v holds
// f at the samples, computed by the caller.
template <class F>
std::vector<double> FindRootsFrom(F&& f, const std::vector<double>& t, const std::vector<double>& v,
                                  double tanTol, double mergeTol = 1e-9) {
    std::vector<double> roots;
    const size_t n = std::min(t.size(), v.size());
    if (n == 0)
        return roots;
    // Enough for every caller (at most six results are used); bounds the work
    // on degenerate input such as coincident curves.
    constexpr size_t kMaxRoots = 256;
    int tangencySearches = 0;
    for (size_t i = 0; i < n && roots.size() < kMaxRoots; ++i) {
        if (!std::isfinite(v[i]))
            continue;
        if (v[i] == 0.0)
            roots.push_back(t[i]);
        if (i + 1 < n && std::isfinite(v[i + 1]) && v[i] != 0.0 && v[i + 1] != 0.0 &&
            ((v[i] < 0.0) != (v[i + 1] < 0.0))) {
            const double tol = 1e-13 * std::max(1.0, std::fabs(t[i]));
            roots.push_back(Brent(f, t[i], t[i + 1], v[i], v[i + 1], tol));
        }
        if (tanTol > 0.0 && i > 0 && i + 1 < n && v[i] != 0.0 && tangencySearches < 64 &&
            std::fabs(v[i]) <= std::fabs(v[i - 1]) && std::fabs(v[i]) <= std::fabs(v[i + 1]) &&
            (v[i - 1] < 0.0) == (v[i] < 0.0) && (v[i + 1] < 0.0) == (v[i] < 0.0)) {
            ++tangencySearches;
            const double m = GoldenMin([&](double x) { return std::fabs(f(x)); }, t[i - 1], t[i + 1]);
            if (std::fabs(f(m)) <= tanTol)
                roots.push_back(m);
        }
    }
    std::sort(roots.begin(), roots.end());
    std::vector<double> out;
    for (double r : roots)
        if (out.empty() || std::fabs(r - out.back()) > mergeTol)
            out.push_back(r);
    return out;
}

// The same with f evaluated at every sample.
template <class F>
std::vector<double> FindRoots(F&& f, const std::vector<double>& t, double tanTol, double mergeTol = 1e-9) {
    std::vector<double> v(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        v[i] = f(t[i]);
    return FindRootsFrom(f, t, v, tanTol, mergeTol);
}

// Feet of perpendiculars on arcs and clothoids bracket whole intervals where
// the foot is provably unique (on by default); off, every dense sample is
// taken. For tests comparing the two.
void SetFootBracketing(bool on) noexcept;
// The same for the crossings of a line with arcs and clothoids.
void SetLineBracketing(bool on) noexcept;

} // namespace kel::mathul
