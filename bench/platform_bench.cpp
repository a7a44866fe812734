// Platforms and the railway drawing project, on one core:
//  - Calc and MakePFormAcis of a 400 m two-edge platform between two
//    straight tracks 6 m apart at a 1 m pitch (target 40 ms and 20 ms);
//  - the .JFM image of that platform saved and loaded (5 ms);
//  - InSide and InRange over 10,000 sorted interference ranges (10 us a
//    call), beside a plain scan of the same list as the reference;
//  - a .RWP with 200 grid groups and 500 ranges loaded (5 ms).
#include "bench/Ratio.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/railmodel/JpmData.h"
#include "viewer/railmodel/ZimpData.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>

namespace kel {
namespace {

// The tracks as files in a temporary folder, kept for the whole run.
// Straight tracks, or concentric curves (A of radius 600 m, B 6 m inside).
struct TPlatformFixture {
    explicit TPlatformFixture(bool curved) : folder(curved ? "bench-curved" : "bench") {
        if (curved) {
            const testing::Pose p{0, 0, 0};
            a = folder.AddArc("A", p, 600, 600);
            b = folder.AddArc("B", testing::Offset(p, 6), 594, 600 * 594.0 / 600.0);
        } else {
            a = folder.AddStraight("A", 0, 0, 0, 600);
            b = folder.AddStraight("B", 0, 6, 0, 600);
        }
        doc.SetResolver(folder.Resolver());
        doc.init();
        doc.SetPF_TYPE(1);
        doc.ALine().LoadFromDataFileCtl(folder.Ctl(a));
        doc.BLine().LoadFromDataFileCtl(folder.Ctl(b));
        doc.ALine().SetSSta(100);
        doc.ALine().SetESta(500);
        doc.ALine().SetdPit(1);
        doc.BLine().SetdPit(1);
        doc.Calc();
    }
    plattest::LineFolder folder;
    std::string a, b;
    TJpmData doc;
};

TPlatformFixture& Fixture(bool curved = false) {
    static TPlatformFixture straight(false), curve(true);
    return curved ? curve : straight;
}

// Argument 1: the curved tracks.
void BM_PlatformCalc(benchmark::State& st) {
    TJpmData& d = Fixture(st.range(0) != 0).doc;
    for (auto _ : st)
        benchmark::DoNotOptimize(d.Calc());
    st.counters["sections"] = d.PlatDList().Count();
}
BENCHMARK(BM_PlatformCalc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlatformSolids(benchmark::State& st) {
    TJpmData& d = Fixture(st.range(0) != 0).doc;
    for (auto _ : st) {
        TZimAcisSection slab, base;
        benchmark::DoNotOptimize(MakePFormAcis(slab, base, &d));
    }
}
BENCHMARK(BM_PlatformSolids)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_JfmSaveLoad(benchmark::State& st) {
    TJpmData& d = Fixture(st.range(0) != 0).doc;
    TJpmData back;
    back.SetResolver(Fixture(st.range(0) != 0).folder.Resolver());
    for (auto _ : st) {
        TMemoryStream m;
        d.SaveToStream(m);
        m.SetPosition(0);
        back.LoadFromStream(m);
    }
}
BENCHMARK(BM_JfmSaveLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 ranges of 5 to 50 m over 100 km, four facilities.
void FillRanges(TInterfereInfoList& l, int n) {
    std::mt19937 rng(10000);
    for (int i = 0; i < n; ++i) {
        const double s = (rng() % 10000000) / 100.0;
        l.Add(std::string("施設") + std::to_string(i % 4), s, s + 5 + rng() % 45);
    }
    l.Sort();
}

TInterfereInfoList& Ranges() {
    static TInterfereInfoList l;
    static bool made = false;
    if (!made) {
        FillRanges(l, 10000);
        made = true;
    }
    return l;
}

std::vector<double> Stations() {
    std::mt19937 rng(7);
    std::vector<double> s(1024);
    for (double& v : s)
        v = (rng() % 10000000) / 100.0;
    return s;
}

void BM_InSide(benchmark::State& st) {
    const TInterfereInfoList& l = Ranges();
    const auto stas = Stations();
    size_t i = 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(l.InSide("施設2", stas[i++ & 1023]));
}
BENCHMARK(BM_InSide);

// The reference: the first entry of the facility holding the station, by a
// plain scan of the same list.
void BM_InSide_Scan(benchmark::State& st) {
    const TInterfereInfoList& l = Ranges();
    const auto stas = Stations();
    size_t i = 0;
    for (auto _ : st) {
        const double s = stas[i++ & 1023];
        int hit = -1;
        for (int k = 0; k < l.Count(); ++k)
            if (l.GetItems(k).InSide(s) && l.GetItems(k).GenName == "施設2") {
                hit = k;
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_InSide_Scan);
KEL_BENCH_RATIO("InSide over 10,000 sorted ranges", "BM_InSide", "BM_InSide_Scan");

void BM_InRange(benchmark::State& st) {
    const TInterfereInfoList& l = Ranges();
    const auto stas = Stations();
    std::vector<int> idx;
    size_t i = 0;
    for (auto _ : st) {
        const double s = stas[i++ & 1023];
        benchmark::DoNotOptimize(l.InRange("施設1", s, s + 30, idx));
    }
}
BENCHMARK(BM_InRange);

void BM_RwpLoad(benchmark::State& st) {
    TZimpData z;
    z.Init("bench.ARA");
    FillRanges(z.Interfere(), 500);
    for (int g = 0; g < 200; ++g) {
        const int k = z.GridData().Add();
        z.GridData().Group(k).SetCount(3);
    }
    TMemoryStream m;
    z.SaveToStream(m);
    TZimpData r;
    for (auto _ : st) {
        m.SetPosition(0);
        r.LoadFromStream(m);
    }
    st.counters["bytes"] = static_cast<double>(m.Size());
}
BENCHMARK(BM_RwpLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kel
