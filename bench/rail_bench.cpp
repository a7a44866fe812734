// Railway design data of a long route: a 50 km alignment of 120 curves
// (clothoid-arc-clothoid, compound, reverse and egg-shaped runs) with four
// tracks. Measured: rebuilding the curve list and the range lists of every
// track, the evaluation of every track at every metre (200,000 stations)
// through the station index and, as reference, through a scan of every range
// item per lookup, and saving and loading the rail file.
#include "Ratio.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/rail/RailList.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

struct TRow {
    int32_t curve;
    double len, sr, para, er;
};

// The route: units of a straight and one of four curve runs, 120 curves.
class TBenchRoute {
public:
    TBenchRoute() {
        std::vector<TRow> rows;
        int curves = 0;
        for (int k = 0; curves < 120; ++k) {
            const double R = 300 + 50 * (k % 7);
            const double A = 150;
            const double L = A * A / R;
            rows.push_back({1, 150, 0, 0, 0});
            rows.push_back({3, L, 0, A, R});
            rows.push_back({2, 120, R, 0, R});
            switch (k % 4) {
            case 0: // clothoid-arc-clothoid
                rows.push_back({3, L, R, A, 0});
                curves += 1;
                break;
            case 1: // compound: a sharper arc joined directly
                rows.push_back({2, 80, R / 2, 0, R / 2});
                rows.push_back({3, 2 * L, R / 2, A, 0});
                curves += 2;
                break;
            case 2: // reverse: an S-shaped clothoid to the opposite arc
                rows.push_back({3, 2 * L, R, A, -R});
                rows.push_back({2, 120, -R, 0, -R});
                rows.push_back({3, L, -R, A, 0});
                curves += 2;
                break;
            default: // egg: a clothoid between two arcs of one direction
                rows.push_back({3, L, R, A, R / 2});
                rows.push_back({2, 100, R / 2, 0, R / 2});
                rows.push_back({3, 2 * L, R / 2, A, 0});
                curves += 2;
                break;
            }
        }
        double sta = 0;
        for (const TRow& r : rows) {
            TTeskSYU_DATA d;
            std::memset(&d, 0, sizeof(d));
            d.sta = sta;
            d.curve = r.curve;
            d.len = r.len;
            d.sr = r.sr;
            d.para = r.para;
            d.er = r.er;
            Data.push_back(d);
            sta += r.len;
        }
        // Stretch the last straight to 50 km and close with the end point.
        const double tail = 50000 - sta;
        TTeskSYU_DATA s;
        std::memset(&s, 0, sizeof(s));
        s.sta = sta;
        s.curve = 1;
        s.len = tail > 0 ? tail : 0;
        Data.push_back(s);
        TTeskSYU_DATA e;
        std::memset(&e, 0, sizeof(e));
        e.sta = sta + s.len;
        e.curve = 65535;
        Data.push_back(e);
        std::memset(&Syu, 0, sizeof(Syu));
        Syu.curve = 3;
        Syu.nn = static_cast<int32_t>(Data.size());
        Syu.data = Data.data();
        Syu.ssta = 0;
        Syu.esta = e.sta;
        List.SetSYU(&Syu);
        for (int t = 0; t < 4; ++t) {
            List.Add(true);
            List.GetItem(t).RailSlack().SetCount(List.RailCurve().Count());
            for (int c = 0; c < List.RailCurve().Count(); c += 3)
                List.GetItem(t).RailSlack().GetItem(c).Slack = 5 + t;
        }
        List.ResetData();
    }
    TTeskSYU Syu;
    std::vector<TTeskSYU_DATA> Data;
    TRailList List{false};
};

TBenchRoute& Route() {
    static TBenchRoute r;
    return r;
}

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
