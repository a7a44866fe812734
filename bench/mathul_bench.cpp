// Throughput of the plane-geometry library's hot entries.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/mathul/Mathul.h"

namespace {

constexpr double kA = 150.0;
constexpr double kRe = 400.0;

kel::TSENKEId Clothoid() {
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

// The reference: a clothoid point written directly, the Fresnel power series
// of the clothoid starting straight, placed in the element's frame (x east,
// y north, direction clockwise from north, turning right); the frame's sine
// and cosine are computed once, outside the timed loop.
struct BareClothoid {
    double x0, y0, s0, sn, cs, a2;
    explicit BareClothoid(const kel::TSENKEId& e)
        : x0(e.x1), y0(e.y1), s0(e.s1), sn(std::sin(e.s1)), cs(std::cos(e.s1)), a2(e.para * e.para) {}
    // Along (u) and right (v) of the start at length t, and the heading change.
    void Local(double t, double& u, double& v, double& tau) const {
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
    void Point(double t, double& x, double& y, double& d) const {
        double u, v, tau;
        Local(t, u, v, tau);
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

// Both sides must give the same points, else the comparison means nothing.
bool SameAsMathul(const kel::TSENKEId& e, const kel::THEIKOUd* p, double off) {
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

void BM_BareSeries_Clothoid(benchmark::State& st) {
    const kel::TSENKEId e = Clothoid();
    const BareClothoid b(e);
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) { b.Point(t, x, y, d); });
}
BENCHMARK(BM_BareSeries_Clothoid);

void BM_BareSeries_ClothoidWithOffset(benchmark::State& st) {
    const kel::TSENKEId e = Clothoid();
    const BareClothoid b(e);
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) { b.OffsetPoint(t, 3.5, x, y, d); });
}
BENCHMARK(BM_BareSeries_ClothoidWithOffset);

void BM_SenkeiXYD1d_Clothoid(benchmark::State& st) {
    const kel::TSENKEId e = Clothoid();
    if (!SameAsMathul(e, nullptr, 0))
        st.SkipWithError("the reference differs from the library");
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d);
    });
}
BENCHMARK(BM_SenkeiXYD1d_Clothoid);

void BM_SenkeiXYD1d_ClothoidWithOffset(benchmark::State& st) {
    const kel::TSENKEId e = Clothoid();
    kel::THEIKOUd p{};
    p.SetData(0, 3.5, e.len, 3.5);
    if (!SameAsMathul(e, &p, 3.5))
        st.SkipWithError("the reference differs from the library");
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_SenkeiXYD1d_ClothoidWithOffset);

// An offset changing along the element (a widening).
void BM_SenkeiXYD1d_ClothoidWithVaryingOffset(benchmark::State& st) {
    const kel::TSENKEId e = Clothoid();
    kel::THEIKOUd p{};
    p.SetData(10, 3.5, 40, 5.0);
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_SenkeiXYD1d_ClothoidWithVaryingOffset);

// The other transitions over the same stations: an egg clothoid and every
// further kind with a comparable length and the same end radius; and, as
// kinds 1 and 2, a straight and an arc of that radius.
void BM_SenkeiXYD1d_Transition(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    kel::TSENKEId e = Clothoid();
    e.mode = kind;
    if (kind == 3) { // egg: from radius 800 to 400
        e.rs = 800;
        e.len = nubCloAtoLd(kA, 800, kRe);
    } else if (kind == 2) {
        e.rs = kRe;
    } else {
        e.para = e.len; // length or abscissa extent
    }
    kel::THEIKOUd p{};
    p.SetData(0, -2.0, e.len, -2.0);
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_SenkeiXYD1d_Transition)->DenseRange(1, 14);

void BM_SenkeiXYD1d_EggClothoidMode0(benchmark::State& st) {
    kel::TSENKEId e = Clothoid();
    e.rs = 800;
    e.len = nubCloAtoLd(150, 800, 400);
    kel::THEIKOUd p{};
    p.SetData(0, -2.0, 0, -2.0);
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(0, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_SenkeiXYD1d_EggClothoidMode0);

void BM_InterLined(benchmark::State& st) {
    double a = 0.1, sum = 0;
    for (auto _ : st) {
        double x, y;
        nubInterLined(2, 100, 200, a, 1.5, 300, -50, a + 1.2, -0.5, &x, &y);
        sum += x + y;
        a += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_InterLined);

void BM_Geo1xd_Clothoid(benchmark::State& st) {
    const kel::TSENKEId e = Clothoid();
    double x0, y0, d0;
    nubSenkeiXYD1d(1, &e, nullptr, 31.0, &x0, &y0, &d0);
    double off = 0, sum = 0;
    for (auto _ : st) {
        double t1, t2;
        nubGeo1xd(1, x0 + (5 + off) * std::cos(d0), y0 - (5 + off) * std::sin(d0), &e, 0, e.len, &t1, &t2);
        sum += t1;
        off += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Geo1xd_Clothoid);

void BM_Geo1xd_Straight(benchmark::State& st) {
    kel::TSENKEId e{};
    e.mode = 1;
    e.s1 = 0.3;
    e.len = 500;
    double off = 0, sum = 0;
    for (auto _ : st) {
        double t1, t2;
        nubGeo1xd(1, 50 + off, 120, &e, 0, 500, &t1, &t2);
        sum += t1;
        off += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Geo1xd_Straight);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("clothoid point (nubSenkeiXYD1d), beside the bare series", "BM_SenkeiXYD1d_Clothoid",
                "BM_BareSeries_Clothoid");
KEL_BENCH_RATIO("clothoid point with offset, beside the bare series", "BM_SenkeiXYD1d_ClothoidWithOffset",
                "BM_BareSeries_ClothoidWithOffset");
