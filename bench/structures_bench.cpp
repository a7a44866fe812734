// Structures of a road route. Measured: the bridge decks and piers of a
// 10 km straight road at 2 m stations with 20 bridges of 300 m beside the
// road-section evaluation at every one of those stations (the work each
// section needs at least); the wing and edge questions of the route
// context (CalcFkXyd, CalcCordXyd) per call beside one alignment
// evaluation; and an .AST of 1,000 structures saved and loaded beside a
// plain copy of its bytes.
#include "Ratio.h"
#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstBrdModel.h"
#include "viewer/structures/CstRoute.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace kel {
namespace {

constexpr double kLength = 10000;
constexpr double kPitch = 2;

struct Road {
    test::RoadFixture road{kLength, 10, 0.5};
    TTeskOFK root{};
    TOfkData ofk;
    TCESData ces;
    TCSTRouteData route;
    TStaList stations;
    Road() {
        road.AddArea(0, {{1, 3.5, 2, 0}, {2, 1.5, 4, 0}}, {{1, 3.5, 2, 0}, {2, 1.5, 4, 0}});
        root.bnn = 1;
        root.BLOCK = road.Ofk();
        ofk.SetShareData(&root);
        route.Init("bench.ARA", road.Syu(), nullptr, &ofk, nullptr, &ces, -1, 0, -1, true);
        stations.SetStSta(0);
        stations.SetEdSta(kLength);
        for (double s = 0; s <= kLength; s += kPitch)
            stations.Add(s);
        for (int i = 0; i < 20; ++i) {
            TCEBrdData& b = ces.BrdList().GetItems(ces.BrdList().Add("B"));
            b.SetdSta1(200 + 480.0 * i);
            b.SetdSta2(500 + 480.0 * i);
            b.InitData(true, 0);
        }
    }
};

Road& TheRoad() {
    static Road r;
    return r;
}

void BM_MakeBrd3DList(benchmark::State& state) {
    Road& r = TheRoad();
    for (auto _ : state) {
        TCEBrd3DList decks;
        MakeBrd3DList(r.stations, r.route, decks);
        benchmark::DoNotOptimize(decks.Count());
    }
}
BENCHMARK(BM_MakeBrd3DList)->Unit(benchmark::kMillisecond);

// The road section at every deck and pier station (about 3,000 of them).
void BM_RoadSections(benchmark::State& state) {
    Road& r = TheRoad();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 20; ++i)
            for (double s = 200 + 480.0 * i; s <= 500 + 480.0 * i; s += kPitch) {
                TOfkSingleData rec;
                rec.Clear();
                MakeOfkSingleData(rec, r.road.Syu(), r.road.Jsf(), r.road.Ofk(), s);
                TMakePolyline p;
                rec.MakePolyLine(-1, p, true, true);
                sum += p.Count();
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RoadSections)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("bridge decks and piers over the road sections they need", "BM_MakeBrd3DList",
                "BM_RoadSections");

void BM_CalcFkXyd(benchmark::State& state) {
    Road& r = TheRoad();
    double s = 100;
    for (auto _ : state) {
        TTeskXYD c{}, out{};
        r.route.SyuXyd(s, c);
        benchmark::DoNotOptimize(r.route.CalcFkXyd(1, c, 0.2, 0.34, out));
        s = s > 9800 ? 100 : s + 37;
    }
}
BENCHMARK(BM_CalcFkXyd);

void BM_CalcCordXyd(benchmark::State& state) {
    Road& r = TheRoad();
    double s = 100;
    for (auto _ : state) {
        TTeskXYD out{};
        benchmark::DoNotOptimize(r.route.CalcCordXyd(0, s, -5.34, s, 0.34, 10, out));
        s = s > 9800 ? 100 : s + 37;
    }
}
BENCHMARK(BM_CalcCordXyd);

void BM_SyuXyd1(benchmark::State& state) {
    Road& r = TheRoad();
    double s = 100;
    for (auto _ : state) {
        TTeskXYD x{};
        benchmark::DoNotOptimize(orvSyuXYD1(r.road.Syu(), nullptr, s, &x));
        s = s > 9800 ? 100 : s + 37;
    }
}
BENCHMARK(BM_SyuXyd1);
KEL_BENCH_RATIO("edge point of a skewed line over one alignment evaluation", "BM_CalcFkXyd", "BM_SyuXyd1");
KEL_BENCH_RATIO("wing chord over one alignment evaluation", "BM_CalcCordXyd", "BM_SyuXyd1");

TCESData& Thousand() {
    static TCESData d;
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < 400; ++i) {
            TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("トンネル"));
            t.SetdSta1(i * 25.0);
            t.SetdSta2(i * 25.0 + 20);
            TCEBrdData& b = d.BrdList().GetItems(d.BrdList().Add("橋梁"));
            b.SetdSta1(i * 25.0);
            b.SetdSta2(i * 25.0 + 65);
            b.InitData(true, 2);
        }
        for (int i = 0; i < 200; ++i) {
            TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("ボックス"));
            x.SetdSta1(i * 50.0);
            x.SetdSta2(i * 50.0 + 10);
        }
    }
    return d;
}

void BM_AstSaveLoad(benchmark::State& state) {
    TCESData& d = Thousand();
    for (auto _ : state) {
        TMemoryStream m;
        d.SaveToStream(m);
        m.SetPosition(0);
        TCESData e;
        benchmark::DoNotOptimize(e.LoadFromStream(m));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.SavedBytes().size()));
}
BENCHMARK(BM_AstSaveLoad)->Unit(benchmark::kMillisecond);

void BM_CopyAstBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> b = Thousand().SavedBytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> a(b.size());
        std::memcpy(a.data(), b.data(), b.size());
        std::vector<std::uint8_t> c(a);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_CopyAstBytes)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("an .AST of 1,000 structures saved and loaded over copying its bytes twice", "BM_AstSaveLoad",
                "BM_CopyAstBytes");

} // namespace
} // namespace kel
