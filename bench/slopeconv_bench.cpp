// The slope-to-height conversion of a 10 km route (three curves, three
// width areas of 5 + 5 components): heads every 20 m (501) with 1 to 5
// tiers a side and 40 cut/fill changes, converted for cut, fill and both;
// and the same route with heads every 2 m (5,001), which must stay within
// about ten times the work (nothing quadratic in the heads).
#include <benchmark/benchmark.h>

#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriToHei.h"
#include "viewer/slope/Norimen.h"

#include <memory>
#include <vector>

using namespace kel;

namespace {

struct TRoute {
    testing::TestAlignment syu;
    test::RoadFixture road{10000, 100, 0.5, 11};
    TRoute() {
        using namespace kel::testing;
        syu.Build({0, 0, 0}, 0,
                  {Straight(2000), Arc(600, 500), Straight(2000), Arc(-800, 500), Straight(2000),
                   Arc(500, 500), Straight(2500)});
        const std::vector<test::Comp> side = {
            {1, 1.0, -2, 0}, {16, 3.5, -2, 0}, {16, 3.5, -2, 0}, {17, 0.5, -2, 0}, {32, 1.0, -4, 0}};
        for (double s : {0.0, 3000.0, 6500.0})
            road.AddArea(s, side, side, 4, 250.0);
    }
    TTeskSYU* Syu() { return &syu.syu; }
};

TRoute& Route() {
    static TRoute r;
    return r;
}

// Heads every Pitch m, tier counts 1 to 5, the kind flipping 40 times.
std::unique_ptr<TNorimen> Heads(double Pitch) {
    auto n = std::make_unique<TNorimen>();
    const int count = static_cast<int>(10000 / Pitch) + 1;
    const int run = (count + 40) / 41;
    for (int i = 0; i < count; ++i) {
        TNoriHead& h = n->AddNoriHead();
        h.Setsta(i * Pitch);
        h.SetstaType(1);
        const int kind = (i / run) % 2;
        const int tiers = 1 + (i / 3) % 5;
        for (int lr = 0; lr < 2; ++lr) {
            h.SetPata(lr, kind);
            h.Setyoyuu(lr, 0.5);
            h.SetOD(lr, lr == 0 ? -9.5 : 9.5);
            h.SetOH(lr, 100);
            h.Setdansuu(lr, tiers);
            for (int t = 0; t < tiers; ++t) {
                TNoriData& d = *h.Getdata(lr, t);
                d.noriG = kind == 0 ? 1.0 : 1.5;
                d.noriH = 5;
                d.KW[0] = 1.5;
                if (t == 0) {
                    d.noriX = 100;
                    d.noriY = lr == 0 ? -10 : 10;
                }
            }
            h.NoriKeisan(lr);
        }
    }
    return n;
}

void Convert(benchmark::State& state, double pitch) {
    TRoute& r = Route();
    auto nori = Heads(pitch);
    const int kind = static_cast<int>(state.range(0));
    std::size_t items = 0;
    for (auto _ : state) {
        std::unique_ptr<THeiData> hei[2];
        std::unique_ptr<TJsfData> jsf[2];
        NoriToHei(r.Syu(), r.road.Jsf(), r.road.Ofk(), nori.get(), true, kind, hei[0], hei[1], jsf[0], jsf[1],
                  true, false, true, nullptr, nullptr, false, false);
        items = 0;
        for (int b = 0; b < hei[1]->BlockCount(); ++b)
            items += static_cast<std::size_t>(hei[1]->GetDataCounts(b));
        benchmark::DoNotOptimize(hei);
    }
    state.counters["heads"] = nori->Count();
    state.counters["right_items"] = static_cast<double>(items);
}

void BM_NoriToHei_Every20m(benchmark::State& state) {
    Convert(state, 20);
}
void BM_NoriToHei_Every2m(benchmark::State& state) {
    Convert(state, 2);
}

} // namespace

BENCHMARK(BM_NoriToHei_Every20m)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoriToHei_Every2m)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
