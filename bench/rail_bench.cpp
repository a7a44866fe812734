// Railway design data of a long route: a 50 km alignment of 120 curves
// (clothoid-arc-clothoid, compound, reverse and egg-shaped runs) with four
// tracks. Measured: rebuilding the curve list and the range lists of every
// track, the evaluation of every track at every metre (200,000 stations)
// through the station index and, as reference, through a scan of every range
// item per lookup, and saving and loading the rail file.
#include "RailBenchRoute.h"
#include "Ratio.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/rail/RailList.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

using railbench::Route;
using railbench::TBenchRoute;

void BM_RebuildCurvesAndRanges(benchmark::State& st) {
    TBenchRoute& r = Route();
    for (auto _ : st) {
        r.List.MakeCurveData();
        r.List.ResetData();
    }
    st.counters["curves"] = r.List.RailCurve().Count();
}
BENCHMARK(BM_RebuildCurvesAndRanges)->Unit(benchmark::kMillisecond);

void EvaluateEveryMetre(benchmark::State& st, bool indexed) {
    TBenchRoute& r = Route();
    TRailRangeSta::SetIndexedLookup(indexed);
    TRailD_Rec d;
    const int n = static_cast<int>(r.Syu.esta);
    for (auto _ : st) {
        double sum = 0;
        for (int t = 0; t < r.List.Count(); ++t)
            for (int s = 0; s < n; ++s) {
                r.List.GetItem(t).GetRailD(s, d, true, true);
                sum += d.Cant + d.WL1;
            }
        benchmark::DoNotOptimize(sum);
    }
    TRailRangeSta::SetIndexedLookup(true);
    st.counters["calls"] = static_cast<double>(n) * r.List.Count();
}

void BM_GetRailDEveryMetre(benchmark::State& st) {
    EvaluateEveryMetre(st, true);
}
BENCHMARK(BM_GetRailDEveryMetre)->Unit(benchmark::kMillisecond);

// Reference: every lookup scans all range items.
void BM_GetRailDEveryMetre_Scan(benchmark::State& st) {
    EvaluateEveryMetre(st, false);
}
BENCHMARK(BM_GetRailDEveryMetre_Scan)->Unit(benchmark::kMillisecond)->Iterations(1);
KEL_BENCH_RATIO("every track at every metre, through the station index beside a scan of every item",
                "BM_GetRailDEveryMetre", "BM_GetRailDEveryMetre_Scan");

void BM_RailFileSaveLoad(benchmark::State& st) {
    TBenchRoute& r = Route();
    size_t bytes = 0;
    for (auto _ : st) {
        TMemoryStream m;
        r.List.SaveToStream(m);
        bytes = m.Bytes().size();
        m.SetPosition(0);
        TRailList back(false);
        back.SetSYU(&r.Syu);
        back.LoadFromStream(m);
        benchmark::DoNotOptimize(back.Count());
    }
    st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RailFileSaveLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kel
