// Railway cross-sections, base-route stations and the railway settings file
// on the 50 km route of the railway benchmarks. Measured: the clearance
// section of four tracks at 25,000 stations each (station result, section of
// every rail type in turn, dummy points and index tables) beside the
// alignment evaluation alone at the same stations; 100,000 route stations
// converted to base stations and back through the indexes of both alignments
// (and 1,000 with the searches sampling every element); the offset lines of
// a track over the whole route; a settings file with 1,000 turnouts saved and
// loaded.
#include "RailBenchRoute.h"
#include "Ratio.h"
#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailLineStations.h"
#include "engine/rail/RailSettings.h"
#include "engine/rail/RailStaLists.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimSection.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <benchmark/benchmark.h>

namespace kel {
namespace {

using railbench::Route;
using railbench::TBenchRoute;

constexpr int kStations = 25000;
constexpr double kPitch = 2.0;

void BM_SectionsOfFourTracks(benchmark::State& st) {
    TBenchRoute& r = Route();
    std::vector<TZimLimData> sets;
    for (int rt = 0; rt < 7; ++rt)
        sets.emplace_back("bench", rt);
    TRailD_Rec d;
    size_t points = 0;
    for (auto _ : st) {
        points = 0;
        for (int t = 0; t < r.List.Count(); ++t) {
            TRailData& rail = r.List.GetItem(t);
            // One section per track, cleared and rebuilt at each station.
            TZimSection s;
            for (int k = 0; k < kStations; ++k) {
                rail.GetRailD(k * kPitch, d, true, true);
                s.Clear();
                s.SetRailD(static_cast<TRailCalcMode>(rail.RailInfo().CalcMode()), d);
                s.MakeSection(sets[(k + t) % 7]);
                s.SetDummyPoint();
                points += s.BasePoly().Count();
            }
        }
        benchmark::DoNotOptimize(points);
    }
    st.counters["sections"] = 4.0 * kStations;
    st.counters["base points"] = static_cast<double>(points);
}
BENCHMARK(BM_SectionsOfFourTracks)->Unit(benchmark::kMillisecond);

// Reference: the alignment point at the same stations.
void BM_AlignmentPointsOfFourTracks(benchmark::State& st) {
    TBenchRoute& r = Route();
    TTeskXYD p{};
    for (auto _ : st) {
        double sum = 0;
        for (int t = 0; t < 4; ++t)
            for (int k = 0; k < kStations; ++k) {
                orvSyuXYD1(&r.Syu, nullptr, k * kPitch, &p);
                sum += p.xc;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AlignmentPointsOfFourTracks)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("sections of four tracks at 25,000 stations beside the alignment points there",
                "BM_SectionsOfFourTracks", "BM_AlignmentPointsOfFourTracks");

// The base route: the same geometry with stations 1,000 m on.
struct TBase {
    TBase() {
        TBenchRoute& r = Route();
        Data = r.Data;
        for (TTeskSYU_DATA& d : Data)
            d.sta += 1000;
        Syu = r.Syu;
        Syu.data = Data.data();
        Syu.ssta += 1000;
        Syu.esta += 1000;
    }
    TTeskSYU Syu;
    std::vector<TTeskSYU_DATA> Data;
};

// Arg 1: the local nearest-station and crossing searches; 0: every element
// sampled on each search (the reference), over fewer stations.
void BM_BaseRouteConversions(benchmark::State& st) {
    TBenchRoute& r = Route();
    static TBase base;
    const bool local = st.range(0) != 0;
    const int n = local ? 50000 : 500;
    SetSyuLocalSearch(local);
    // The caller's indexes of both alignments, as the railway line data of
    // a route keep them.
    TRailBaseStaIndex ix;
    ix.Build(&r.Syu, &base.Syu);
    for (auto _ : st) {
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            double b = 0, z = 0, sz = 0, s = 0;
            int32_t flg = 0;
            TRailLineStations::CalcBaseStaSZ_Core(&ix, false, &r.Syu, &base.Syu, nullptr, k * 0.99 + 0.3, b,
                                                  z, sz, flg);
            TRailLineStations::RestoreBaseSta_Core(&ix, false, &r.Syu, &base.Syu, b, s);
            sum += s;
        }
        benchmark::DoNotOptimize(sum);
    }
    SetSyuLocalSearch(true);
    st.counters["conversions"] = 2.0 * n;
}
BENCHMARK(BM_BaseRouteConversions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The offset lines of one track along the whole 50 km route at its pitch.
void BM_OffsetLinesOf50km(benchmark::State& st) {
    TBenchRoute& r = Route();
    TRailData& rail = r.List.GetItem(0);
    for (auto _ : st) {
        rail.MakeHeiData(false);
        benchmark::DoNotOptimize(rail.HeiLines().BHei.BlockCount());
    }
    st.counters["base blocks"] = rail.HeiLines().BHei.BlockCount();
}
BENCHMARK(BM_OffsetLinesOf50km)->Unit(benchmark::kMillisecond);

void BM_SettingsFileOf1000Turnouts(benchmark::State& st) {
    TRWBData d;
    d.SetBaseFile("基準線.ARA");
    for (int i = 0; i < 1000; ++i) {
        d.TurnList().Add(NewTurnout(static_cast<uint8_t>(i % kTurnTypeCount)));
        d.TurnList().GetItems(i).SetTurnID("T" + std::to_string(i));
        const int k = d.TurnStaList().Add(0, 0, TStaKinds{0}, 0);
        d.TurnStaList().StaRec(k).dSta = i * 40.0;
    }
    size_t bytes = 0;
    for (auto _ : st) {
        TMemoryStream m;
        d.SaveToStream(m);
        bytes = m.Bytes().size();
        m.SetPosition(0);
        TRWBData back;
        back.LoadFromStream(m);
        benchmark::DoNotOptimize(back.TurnList().Count());
    }
    st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SettingsFileOf1000Turnouts)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kel
