// Throughput of the plane-geometry library's hot entries.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BareClothoid.h"
#include "Interleaved.h"
#include "platform/mathul/Mathul.h"

namespace {

using namespace kelbench;

// Baseline for BM_SenkeiXYD1d_Clothoid: the same record and length go to AtStations, and only the
// point calculation differs. The BareClothoid is built before the stations are run.
void BM_BareSeries_Clothoid(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    const BareClothoid b(e);
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) { b.Point(t, x, y, d); });
}
BENCHMARK(BM_BareSeries_Clothoid);

void BM_BareSeries_ClothoidWithOffset(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    const BareClothoid b(e);
    // The offset 3.5 must equal the one set in BM_SenkeiXYD1d_ClothoidWithOffset, or the two would
    // no longer compute the same points.
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) { b.OffsetPoint(t, 3.5, x, y, d); });
}
BENCHMARK(BM_BareSeries_ClothoidWithOffset);

void BM_SenkeiXYD1d_Clothoid(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    // Compares the bare series with the library before timing, here without an offset (null and
    // 0). A mismatch marks the run as an error, so that a speed is not compared between differing
    // results.
    if (!SameAsMathul(e, nullptr, 0))
        st.SkipWithError("the reference differs from the library");
    AtStations(st, e.len, [&](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, nullptr, t, &x, &y, &d);
    });
}
BENCHMARK(BM_SenkeiXYD1d_Clothoid);

void BM_SenkeiXYD1d_ClothoidWithOffset(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    kel::THEIKOUd p{};
    // Equal values at 0 and at e.len make the offset constant, which is the only kind
    // BareClothoid::OffsetPoint is given.
    p.SetData(0, 3.5, e.len, 3.5);
    if (!SameAsMathul(e, &p, 3.5))
        st.SkipWithError("the reference differs from the library");
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_SenkeiXYD1d_ClothoidWithOffset);

// An offset changing along the element (a widening).
void BM_SenkeiXYD1d_ClothoidWithVaryingOffset(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    kel::THEIKOUd p{};
    // The offset goes from 3.5 to 5.0 between 10 and 40. The bare series takes a single offset
    // value, so there is no comparison with it here.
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
    kel::TSENKEId e = ClothoidRecord();
    // The other fields keep the plain clothoid's values unless a branch below replaces them.
    e.mode = kind;
    if (kind == 3) { // egg: from radius 800 to 400
        e.rs = 800;
        // The new length has to be in place before SetData and AtStations read e.len.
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
// One separate run for each kind from 1 to 14.
BENCHMARK(BM_SenkeiXYD1d_Transition)->DenseRange(1, 14);

void BM_SenkeiXYD1d_EggClothoidMode0(benchmark::State& st) {
    kel::TSENKEId e = ClothoidRecord();
    e.rs = 800;
    // By the clothoid relation, parameter 150 between radii 800 and 400 gives a length of 150^2 *
    // (1/400 - 1/800) = 28.125.
    e.len = nubCloAtoLd(150, 800, 400);
    kel::THEIKOUd p{};
    // Unlike the runs above, the second position is 0 and not e.len, and the library call gets 0
    // as its first argument.
    p.SetData(0, -2.0, 0, -2.0);
    AtStations(st, e.len,
               [&](double t, double& x, double& y, double& d) { nubSenkeiXYD1d(0, &e, &p, t, &x, &y, &d); });
}
BENCHMARK(BM_SenkeiXYD1d_EggClothoidMode0);

void BM_InterLined(benchmark::State& st) {
    double a = 0.1, sum = 0;
    for (auto _ : st) {
        double x, y;
        // Both angles grow together, so their difference stays 1.2 while the input still changes
        // with every call.
        nubInterLined(2, 100, 200, a, 1.5, 300, -50, a + 1.2, -0.5, &x, &y);
        sum += x + y;
        a += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_InterLined);

void BM_Geo1xd_Clothoid(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    double x0, y0, d0;
    // Computed once, outside the timing: the point and direction at station 31, from which the
    // query points are set off.
    nubSenkeiXYD1d(1, &e, nullptr, 31.0, &x0, &y0, &d0);
    double off = 0, sum = 0;
    for (auto _ : st) {
        double t1, t2;
        // (cos d0, -sin d0) has length 1 and is at right angles to (sin d0, cos d0). The query
        // starts 5 away from the station's point and moves out by 1e-6 per call, so no two calls
        // get the same input.
        nubGeo1xd(1, x0 + (5 + off) * std::cos(d0), y0 - (5 + off) * std::sin(d0), &e, 0, e.len, &t1, &t2);
        sum += t1;
        off += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Geo1xd_Clothoid);

void BM_Geo1xd_Straight(benchmark::State& st) {
    // Zeroed first, so every field not set below is 0. The length 500 matches the range 0 to 500
    // passed to nubGeo1xd.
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

// The clothoid point and the point at a constant offset beside the bare
// series, in turns (Interleaved.h: speed ratios per pair of rounds).
void BM_Pairs_Clothoid(benchmark::State& st) {
    ClothoidPairs(st);
}
BENCHMARK(BM_Pairs_Clothoid)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Pairs_ClothoidWithOffset(benchmark::State& st) {
    const kel::TSENKEId e = ClothoidRecord();
    kel::THEIKOUd p{};
    p.SetData(0, 3.5, e.len, 3.5);
    if (!SameAsMathul(e, &p, 3.5))
        st.SkipWithError("the reference differs from the library");
    const BareClothoid b(e);
    // These lambdas capture by value, unlike those given to AtStations: the runs are stored and
    // used later by InterleavedPairs, so each carries its own copy of what it needs.
    auto series = StationRuns(
        e.len, [b](double t, double& x, double& y, double& d) { b.OffsetPoint(t, 3.5, x, y, d); });
    auto lib = StationRuns(e.len, [e, p](double t, double& x, double& y, double& d) {
        nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d);
    });
    InterleavedPairs(st, series, lib);
}
// One iteration is enough, as the alternating rounds take place inside the single InterleavedPairs
// call.
BENCHMARK(BM_Pairs_ClothoidWithOffset)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
