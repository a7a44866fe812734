#pragma once
// The clothoid the benchmarks of the plane-geometry library measure, and the
// reference they measure it beside: a clothoid point written directly, the
// Fresnel power series of the clothoid starting straight, placed in the
// element's frame (x east, y north, direction clockwise from north, turning
// right); the frame's sine and cosine are computed once, outside the timed
// loop.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Interleaved.h"
#include "platform/mathul/Mathul.h"

namespace kelbench {

constexpr double kA = 150.0;
constexpr double kRe = 400.0;

inline kel::TSENKEId ClothoidRecord() {
    kel::TSENKEId e{};
    e.mode = 3;
    e.x1 = -12000.5;
    e.y1 = 34000.25;
    e.s1 = 0.8;
    e.rs = 0;
    e.para = kA;
    e.re = kRe;
    e.len = kA * kA / kRe;
    return e;
}

// Fresnel integrals of the clothoid of parameter a2 = A^2 from its origin:
// u = int cos(s^2 / 2A^2), v = int sin(s^2 / 2A^2) from 0 to t (both odd in
// t); tau is the heading change.
inline void FresnelUV(double a2, double t, double& u, double& v, double& tau) {
    tau = t * t / (2.0 * a2);
    const double q = tau * tau;
    double tu = 1.0, tv = tau / 3.0, su = tu, sv = tv;
    for (int n = 1; n < 30; ++n) {
        tu *= -q / ((2.0 * n - 1.0) * (2.0 * n));
        tv *= -q / ((2.0 * n) * (2.0 * n + 1.0));
        su += tu / (4.0 * n + 1.0);
        sv += tv * 3.0 / (4.0 * n + 3.0);
        if (std::fabs(tu) < 1e-17)
            break;
    }
    u = t * su;
    v = t * sv;
}

struct BareClothoid {
    double x0, y0, s0, sn, cs, a2;
    explicit BareClothoid(const kel::TSENKEId& e)
        : x0(e.x1), y0(e.y1), s0(e.s1), sn(std::sin(e.s1)), cs(std::cos(e.s1)), a2(e.para * e.para) {}
    void Point(double t, double& x, double& y, double& d) const {
        double u, v, tau;
        FresnelUV(a2, t, u, v, tau);
        x = x0 + u * sn + v * cs;
        y = y0 + u * cs - v * sn;
        d = s0 + tau;
    }
    // The point at a constant offset to the right, along the normal at t.
    void OffsetPoint(double t, double off, double& x, double& y, double& d) const {
        Point(t, x, y, d);
        double sd, cd;
        ::sincos(d, &sd, &cd);
        x += off * cd;
        y -= off * sd;
    }
};

// Stations stepped along the element, the same on both sides.
inline double Next(double t, double len) {
    t += 0.37;
    return t > len ? 0.0 : t;
}

// Times eval(t, x, y, d) at the stations stepped along an element of length len.
template <class F> void AtStations(benchmark::State& st, double len, F&& eval) {
    double t = 0, sum = 0;
    for (auto _ : st) {
        double x, y, d;
        eval(t, x, y, d);
        sum += x + y + d;
        t = Next(t, len);
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}

// The same stepping as runs of calls, for rounds taken in turns with another
// side (Interleaved.h): run(n) makes n calls, continuing from the station
// the last run stopped at, and returns the sum of the results.
template <class F> auto StationRuns(double len, F eval) {
    return [len, eval, t = 0.0](long n) mutable {
        double sum = 0;
        for (long i = 0; i < n; ++i) {
            double x, y, d;
            eval(t, x, y, d);
            sum += x + y + d;
            t = Next(t, len);
        }
        return sum;
    };
}

// Both sides must give the same points (the library's with the widening p,
// the reference's at the offset off), else the comparison means nothing.
inline bool SameAsMathul(const kel::TSENKEId& e, const kel::THEIKOUd* p, double off) {
    const BareClothoid b(e);
    for (double t = 0; t <= e.len; t += 0.37) {
        double x, y, d, bx, by, bd;
        nubSenkeiXYD1d(1, &e, p, t, &x, &y, &d);
        b.OffsetPoint(t, off, bx, by, bd);
        if (!(std::fabs(x - bx) < 1e-9 && std::fabs(y - by) < 1e-9))
            return false;
    }
    return true;
}

// The clothoid point through the library (nubSenkeiXYD1d) beside the direct
// series, in turns (Interleaved.h).
inline void ClothoidPairs(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    if (!SameAsMathul(e, nullptr, 0))
        st.SkipWithError("the reference differs from the library");
    const BareClothoid b(e);
    auto series = StationRuns(e.len, [b](double t, double& x, double& y, double& d) { b.Point(t, x, y, d); });
    auto lib = StationRuns(e.len, [e](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d);
    });
    InterleavedPairs(st, series, lib);
}

} // namespace kelbench
