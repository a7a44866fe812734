// Widening and cross-fall transitions over a route of many curves
// (clothoid-arc-clothoid, reverse curves, arc-line-arc, bare arcs) with the
// template "標準横断1": the transition item's execution for 100 and 1,000
// curves (the time per curve shows whether the merge stays linear), and a
// cross-section every metre through the alignment library over the result.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "engine/roaddata/AraData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"
#include "engine/section/WR60Data.h"
#include "engine/section/tests/WRTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kel;

namespace {

// curves patterns of 100 m each, four kinds in turn.
void BuildRoute(TARAData& a, int curves) {
    std::vector<test::El> els;
    for (int i = 0; i < curves; ++i) {
        const double R = 150 + 10 * (i % 7);
        const double sgn = (i / 4) % 2 ? -1 : 1;
        switch (i % 4) {
        case 0:
            els.insert(els.end(), {{20, 1, 0, 0},
                                   {20, 3, 0, sgn * R},
                                   {20, 2, sgn * R, sgn * R},
                                   {20, 3, sgn * R, 0},
                                   {20, 1, 0, 0}});
            break;
        case 1:
            els.insert(
                els.end(),
                {{20, 1, 0, 0}, {30, 2, sgn * R, sgn * R}, {30, 2, -sgn * R, -sgn * R}, {20, 1, 0, 0}});
            break;
        case 2:
            els.insert(els.end(),
                       {{30, 2, sgn * R, sgn * R}, {5, 1, 0, 0}, {30, 2, sgn * R, sgn * R}, {35, 1, 0, 0}});
            break;
        default:
            els.insert(els.end(), {{40, 1, 0, 0}, {20, 2, sgn * R, sgn * R}, {40, 1, 0, 0}});
            break;
        }
    }
    test::MakeAlignment(a, els);
}

void PrepareItem(TTeskWR60DATA& item, TARAData& ara) {
    item.InitData(0, 0, 4);
    TOfkMstRsmp templates;
    for (int b = 0; b < templates.BlockCount(); ++b)
        if (templates.GetNames(b) == "標準横断1")
            item.FHead.MstData.Assign(&templates.GetData(b));
    item.FEnbled = true;
    item.FAraData = &ara;
}

// The width data of the 100-curve route after the transitions.
void ExecutedRoute(TARAData& ara, TTeskWR60DATA& item, TOfkData& ofk) {
    BuildRoute(ara, 100);
    PrepareItem(item, ara);
    item.execute(ofk, 0);
}

void BM_TransitionExecute(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    TARAData ara;
    BuildRoute(ara, curves);
    TTeskWR60DATA item;
    PrepareItem(item, ara);
    for (auto _ : state) {
        TOfkData ofk;
        item.execute(ofk, 0);
        benchmark::DoNotOptimize(ofk.GetFkCounts(0, 0));
    }
    state.counters["per_curve"] =
        benchmark::Counter(static_cast<double>(curves),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransitionExecute)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A cross-section (offsets and slopes of both sides) every metre of 10 km.
void BM_SectionsEveryMetre(benchmark::State& state) {
    TARAData ara;
    TTeskWR60DATA item;
    TOfkData ofk;
    ExecutedRoute(ara, item, ofk);
    double off[64], slp[64];
    for (auto _ : state) {
        double sum = 0;
        for (int x = 0; x <= 10000; ++x)
            for (int side = 0; side < 2; ++side) {
                orvOfk_f(side, ofk.GetBlocks(0), x, off);
                orvOfk_k(side, ofk.GetBlocks(0), x, slp);
                sum += off[0] + slp[0];
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SectionsEveryMetre)->Unit(benchmark::kMillisecond);

// The reference: the same widths and slopes by a direct walk over the
// written rows (linear interpolation between neighbouring rows).
void BM_SectionsDirect(benchmark::State& state) {
    TARAData ara;
    TTeskWR60DATA item;
    TOfkData ofk;
    ExecutedRoute(ara, item, ofk);
    const TTeskOFK_AREA& a = *ofk.GetAreaPtr(0, 0);
    const int nl[2] = {a.FK.MstBlk->DATA[0].nl, a.FK.MstBlk->DATA[1].nl};
    auto lerp = [](const double* sta, int n, const double* v, int stride, int k, double x, int& j) {
        while (j + 1 < n && sta[j + 1] < x)
            ++j;
        if (j + 1 >= n)
            return v[(n - 1) * stride + k];
        const double t = sta[j + 1] > sta[j] ? (x - sta[j]) / (sta[j + 1] - sta[j]) : 0.0;
        return v[j * stride + k] + (v[(j + 1) * stride + k] - v[j * stride + k]) * std::clamp(t, 0.0, 1.0);
    };
    for (auto _ : state) {
        double sum = 0;
        int jf[2] = {0, 0}, js[2] = {0, 0};
        for (int x = 0; x <= 10000; ++x)
            for (int side = 0; side < 2; ++side) {
                const double* fk = side == 0 ? a.FK.FK_L : a.FK.FK_R;
                const double* sl = side == 0 ? a.SLP.Slp_L : a.SLP.Slp_R;
                double off = 0;
                for (int k = 0; k < nl[side]; ++k) {
                    int j = jf[side];
                    off += lerp(a.FK.sta, a.FK.nn, fk, nl[side], k, x, j);
                    if (k == nl[side] - 1)
                        jf[side] = j;
                }
                int j = js[side];
                sum += off + lerp(a.SLP.sta, a.SLP.nn, sl, nl[side], 0, x, j);
                js[side] = j;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SectionsDirect)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("a cross-section every metre, beside the alignment library directly", "BM_SectionsEveryMetre",
                "BM_SectionsDirect");
