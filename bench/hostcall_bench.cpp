// Per-call cost through the shared libraries, as a host program pays it: this
// program links libmathul.so and libsorvan.so (not their archives), so every
// call goes through the dynamic linker's tables, the C boundary and the
// libraries' per-thread state, beside references written directly in the
// program: the clothoid's power series, and a station lookup over the same
// alignment rows (a search of the station column and the element's closed
// form or series).
//
// The comparisons with a reference run in turns (Interleaved.h): short
// rounds of the reference and of ours one after the other in one
// benchmark, a speed ratio per pair of rounds, the median and the worst
// pair printed, so that load on the machine falls on both sides alike:
// BM_Pairs_Clothoid (the clothoid through libmathul.so beside the direct
// series), BM_Pairs_Random/n and BM_Pairs_InOrder/n (orvSyuXYD1 over n
// elements beside the direct lookup, at random and in order). The BM_Lib_,
// BM_Series_, BM_Direct_ and BM_SyuXYD1_ benchmarks time each side alone.
#include "BareClothoid.h"
#include "Interleaved.h"
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ScaAlignment.h"
#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;
using namespace kelbench;

namespace {

// ---- Clothoid points --------------------------------------------------------

void BM_Series_Clothoid(benchmark::State& st) {
    const TSENKEId e = ClothoidRecord();
    const BareClothoid b(e);
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) { b.Point(t, x, y, d); });
}

void BM_Lib_Clothoid(benchmark::State& st) {
    const TSENKEId e = ClothoidRecord();
    if (!SameAsMathul(e, nullptr, 0))
        st.SkipWithError("the reference differs from the library");
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d);
    });
}

// The same clothoid with a constant offset piece of 3.5 m.
void BM_Lib_ClothoidOffset(benchmark::State& st) {
    const TSENKEId e = ClothoidRecord();
    THEIKOUd p{};
    p.SetData(0, 3.5, e.len, 3.5);
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d); });
}

BENCHMARK(BM_Series_Clothoid);
BENCHMARK(BM_Lib_Clothoid);
BENCHMARK(BM_Lib_ClothoidOffset);

// The clothoid point through the library beside the direct series, in turns.
void BM_Pairs_Clothoid(benchmark::State& st) {
    ClothoidPairs(st);
}
BENCHMARK(BM_Pairs_Clothoid)->Iterations(1)->Unit(benchmark::kMillisecond);

// The point at a constant offset of 3.5 m beside the plain point, both
// through the library, in turns.
void BM_Pairs_ClothoidOffsetToPlain(benchmark::State& st) {
    const TSENKEId e = ClothoidRecord();
    THEIKOUd p{};
    p.SetData(0, 3.5, e.len, 3.5);
    auto plain = StationRuns(e.len, [e](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d);
    });
    auto offset = StationRuns(e.len, [e, p](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d);
    });
    InterleavedPairs(st, plain, offset);
}
BENCHMARK(BM_Pairs_ClothoidOffsetToPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Transitions of the other kinds -------------------------------------------

// Kind 3 is the clothoid above; the others over a comparable length to the
// same end radius, each with a constant offset of 2 m to the left: the
// offset point and the length along the offset line.
TSENKEId TransitionRecord(int kind) {
    TSENKEId e = ClothoidRecord();
    e.mode = kind;
    if (kind != 3)
        e.para = e.len; // the length, or the abscissa extent
    return e;
}

void BM_Lib_TransitionOffsetPoint(benchmark::State& st) {
    const TSENKEId e = TransitionRecord(int(st.range(0)));
    THEIKOUd p{};
    p.SetData(0, -2.0, e.len, -2.0);
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_Lib_TransitionOffsetPoint)->Arg(3)->DenseRange(6, 14);

void BM_Lib_TransitionOffsetLength(benchmark::State& st) {
    const TSENKEId e = TransitionRecord(int(st.range(0)));
    THEIKOUd p{};
    p.SetData(0, -2.0, e.len, -2.0);
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) {
        nubKfkxd(&e, &p, t, &x);
        y = d = 0;
    });
}
BENCHMARK(BM_Lib_TransitionOffsetLength)->Arg(3)->DenseRange(6, 14);

// The first point of an element: every call asks for a new element (its
// start moved), so the library builds it anew, with the series segments the
// point needs, as a caller visiting each element once pays.
void BM_Lib_TransitionFirstPoint(benchmark::State& st) {
    TSENKEId e = TransitionRecord(int(st.range(0)));
    THEIKOUd p{};
    p.SetData(0, -2.0, e.len, -2.0);
    double t = 0, sum = 0;
    for (auto _ : st) {
        double x, y, d;
        e.x1 += 0.001;
        nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d);
        sum += x + y + d;
        t = Next(t, e.len);
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Lib_TransitionFirstPoint)->Arg(3)->DenseRange(6, 14);

[[maybe_unused]] const bool kTransitionRatios = [] {
    for (int k = 6; k <= 14; ++k) {
        const std::string n = std::to_string(k);
        kelbench::AddRatio("kind " + n + " offset point, beside the clothoid's",
                           "BM_Lib_TransitionOffsetPoint/" + n, "BM_Lib_TransitionOffsetPoint/3");
        kelbench::AddRatio("kind " + n + " offset length, beside the clothoid's",
                           "BM_Lib_TransitionOffsetLength/" + n, "BM_Lib_TransitionOffsetLength/3");
        kelbench::AddRatio("kind " + n + " first point of an element, beside the clothoid's",
                           "BM_Lib_TransitionFirstPoint/" + n, "BM_Lib_TransitionFirstPoint/3");
    }
    return true;
}();

// ---- Station lookup -----------------------------------------------------------

TestAlignment& Alignment(int n) {
    static std::map<int, std::unique_ptr<TestAlignment>> built;
    auto& a = built[n];
    if (!a) {
        a = std::make_unique<TestAlignment>();
        BuildSca(*a, n);
    }
    return *a;
}

// The reference lookup over the caller's rows, in surveying order (X north,
// Y east, directions from +X towards +Y, positive radii turning right): the
// first row at or after the station by bisection of the rows' stations, then
// the element in closed form (straight, arc) or by the series (clothoid, from
// its origin: the clothoid of slope kp through curvature 0).
struct DirectLookup {
    const TTeskSYU_DATA* rows;
    int n;
    double ssta, esta;
    explicit DirectLookup(const TestAlignment& a)
        : rows(a.rows.data()), n(int(a.rows.size())), ssta(a.syu.ssta), esta(a.syu.esta) {}

    bool At(double sta, double& x, double& y, double& s) const {
        if (!(sta >= ssta && sta <= esta) || n < 2)
            return false;
        int lo = 1, hi = n - 1; // first j in 1 .. n-1 with rows[j].sta >= sta
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (rows[mid].sta < sta)
                lo = mid + 1;
            else
                hi = mid;
        }
        const TTeskSYU_DATA& r = rows[lo - 1];
        const double t = sta - r.sta;
        const double c1 = std::cos(r.s1), s1 = std::sin(r.s1);
        if (r.curve == 1 || r.para == 0.0) {
            if (r.sr == 0.0) {
                x = r.x1 + t * c1;
                y = r.y1 + t * s1;
                s = r.s1;
                return true;
            }
            const double th = r.s1 + t / r.sr;
            x = r.x1 - r.sr * s1 + r.sr * std::sin(th);
            y = r.y1 + r.sr * c1 - r.sr * std::cos(th);
            s = th;
            return true;
        }
        const double k1 = r.sr != 0.0 ? 1.0 / r.sr : 0.0, k2 = r.er != 0.0 ? 1.0 / r.er : 0.0;
        const double kp = (k2 - k1) / r.len, a2 = 1.0 / std::fabs(kp), sg = kp < 0 ? -1.0 : 1.0;
        const double sig0 = k1 / kp;
        double u0 = 0, v0 = 0, tau0 = 0, u1, v1, tau1;
        if (sig0 != 0.0)
            FresnelUV(a2, sig0, u0, v0, tau0);
        FresnelUV(a2, sig0 + t, u1, v1, tau1);
        const double c = r.s1 - 0.5 * kp * sig0 * sig0; // heading at the origin
        const double cc = std::cos(c), sc = std::sin(c);
        const double du = u1 - u0, dv = sg * (v1 - v0);
        x = r.x1 + du * cc - dv * sc;
        y = r.y1 + du * sc + dv * cc;
        s = r.s1 + k1 * t + 0.5 * kp * t * t;
        return true;
    }
};

std::vector<double> Stations(const TestAlignment& a, bool inOrder) {
    std::vector<double> v(1 << 16);
    const double len = a.syu.esta;
    if (inOrder) {
        // Pitch stations along the alignment, as a build walks them.
        double sta = 0;
        for (double& s : v) {
            sta += 5.3;
            if (sta > len)
                sta -= len;
            s = sta;
        }
    } else {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> u(0.0, len);
        for (double& s : v)
            s = u(rng);
    }
    return v;
}

bool SameAsSorvan(TestAlignment& a, const std::vector<double>& stas) {
    const DirectLookup d(a);
    for (std::size_t k = 0; k < stas.size(); k += 97) {
        TTeskXYD r;
        double x, y, s;
        if (orvSyuXYD1(&a.syu, nullptr, stas[k], &r) != 0 || !d.At(stas[k], x, y, s))
            return false;
        if (!(std::fabs(r.xc - x) < 1e-8 && std::fabs(r.yc - y) < 1e-8))
            return false;
    }
    return true;
}

// Runs of lookups through the library over the stations stas, each run
// continuing where the last stopped.
auto SorvanRuns(TestAlignment& a, const std::vector<double>& stas) {
    return [&a, &stas, k = std::size_t(0)](long n) mutable {
        TTeskXYD r;
        double sum = 0;
        for (long i = 0; i < n; ++i) {
            orvSyuXYD1(&a.syu, nullptr, stas[k], &r);
            sum += r.xc + r.yc + r.sc;
            k = (k + 1) & (stas.size() - 1);
        }
        return sum;
    };
}

// The same through the direct lookup.
auto DirectRuns(const DirectLookup& d, const std::vector<double>& stas) {
    return [&d, &stas, k = std::size_t(0)](long n) mutable {
        double sum = 0;
        for (long i = 0; i < n; ++i) {
            double x = 0, y = 0, s = 0;
            d.At(stas[k], x, y, s);
            sum += x + y + s;
            k = (k + 1) & (stas.size() - 1);
        }
        return sum;
    };
}

// Each side alone (its time per call; one side for a profile).
void SorvanLookup(benchmark::State& st, bool inOrder) {
    TestAlignment& a = Alignment(int(st.range(0)));
    const std::vector<double> stas = Stations(a, inOrder);
    if (!SameAsSorvan(a, stas))
        st.SkipWithError("the reference differs from the library");
    auto run = SorvanRuns(a, stas);
    double sum = 0;
    for (auto _ : st)
        sum += run(1);
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}

void DirectLookupRun(benchmark::State& st, bool inOrder) {
    const TestAlignment& a = Alignment(int(st.range(0)));
    const std::vector<double> stas = Stations(a, inOrder);
    const DirectLookup d(a);
    auto run = DirectRuns(d, stas);
    double sum = 0;
    for (auto _ : st)
        sum += run(1);
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}

// Both in turns over the same stations.
void LookupPairs(benchmark::State& st, bool inOrder) {
    TestAlignment& a = Alignment(int(st.range(0)));
    const std::vector<double> stas = Stations(a, inOrder);
    if (!SameAsSorvan(a, stas))
        st.SkipWithError("the reference differs from the library");
    const DirectLookup d(a);
    InterleavedPairs(st, DirectRuns(d, stas), SorvanRuns(a, stas));
}

void BM_Direct_Random(benchmark::State& st) {
    DirectLookupRun(st, false);
}
void BM_SyuXYD1_Random(benchmark::State& st) {
    SorvanLookup(st, false);
}
void BM_Direct_InOrder(benchmark::State& st) {
    DirectLookupRun(st, true);
}
void BM_SyuXYD1_InOrder(benchmark::State& st) {
    SorvanLookup(st, true);
}
void BM_Pairs_Random(benchmark::State& st) {
    LookupPairs(st, false);
}
void BM_Pairs_InOrder(benchmark::State& st) {
    LookupPairs(st, true);
}
BENCHMARK(BM_Direct_Random)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_SyuXYD1_Random)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Direct_InOrder)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_SyuXYD1_InOrder)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Pairs_Random)->Arg(10)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pairs_InOrder)->Arg(10)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
