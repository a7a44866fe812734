// The slope-to-height conversion of a 10 km route (three curves, three
// width areas of 5 + 5 components): heads every 20 m (501) with 1 to 5
// tiers a side and 40 cut/fill changes, converted for cut, fill and both;
// and the same route with heads every 2 m (5,001), which must stay within
// about ten times the work (nothing quadratic in the heads). With the
// boundary step on a drawing holding a 1 M-triangle ground TIN (layer 4093,
// area index): the conversion beside the same number of direct alignment
// points and TIN heights that its boundary searches evaluate.
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include "alignment/tests/SorvanTestSupport.h"
#include "engine/dov/DovFile.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/render/AreaIndex.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriBoundary.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriToHei.h"
#include "viewer/slope/Norimen.h"

#include <cmath>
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

template <class T> T* Rec() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// The ground: rolling around the profile, over the corridor of the route.
double GroundZ(double x, double y) {
    return 100 + 0.005 * std::hypot(x, y) + 2.0 * std::sin(x / 80.0) - 1.0;
}

TPlotCtl* Ground() {
    static TPlotCtl* plot = [] {
        TTeskSYU* syu = Route().Syu();
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (double s = 0; s <= 10000; s += 10) {
            TTeskXYD p{};
            orvSyuXYD1(syu, nullptr, s, &p);
            x0 = std::min(x0, double{p.xc});
            x1 = std::max(x1, double{p.xc});
            y0 = std::min(y0, double{p.yc});
            y1 = std::max(y1, double{p.yc});
        }
        x0 -= 150;
        y0 -= 150;
        x1 += 150;
        y1 += 150;
        TPlotCtl* p = NewPlotCtl();
        InitDrawingDefaults(p);
        auto* layer = Rec<TSetLayer>();
        layer->nNo = LU_TIN;
        layer->bVisible = -1;
        p->lpLayer[LU_TIN] = layer;
        const int nx = 1000, ny = 500; // 1 M triangles
        const double dx = (x1 - x0) / nx, dy = (y1 - y0) / ny;
        TBlock* b = FindBlockByNo(p, 0);
        auto tri = [&](TPointX a, TPointX c, TPointX d) {
            THeader* h = AppendNewFigure(b);
            auto* pl = Rec<TPolyLine>();
            AllocPolyLine(*pl, 3);
            pl->lpPoint[0] = a;
            pl->lpPoint[1] = c;
            pl->lpPoint[2] = d;
            h->nType = BREL_POLYGON;
            h->lpData = pl;
            h->nLayer = LU_TIN;
            h->nAllowZ = 1;
            h->bPlot = true;
        };
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                const double xa = x0 + i * dx, xb = xa + dx, ya = y0 + j * dy, yb = ya + dy;
                const TPointX A{xa, ya, GroundZ(xa, ya)}, B{xb, ya, GroundZ(xb, ya)},
                    C{xb, yb, GroundZ(xb, yb)}, D{xa, yb, GroundZ(xa, yb)};
                tri(A, B, C);
                tri(A, C, D);
            }
        brelUpdateDRect(p, 500);
        return p;
    }();
    return plot;
}

std::uint64_t gEvals = 0;
std::size_t gBoundaries = 0;

void BM_NoriToHei_Boundary(benchmark::State& state) {
    TRoute& r = Route();
    TPlotCtl* plot = Ground();
    auto base = Heads(20);
    for (auto _ : state) {
        state.PauseTiming();
        TNorimen nori;
        nori.Assign(*base);
        const std::uint64_t e0 = NoriBoundaryEvalTotal();
        state.ResumeTiming();
        std::unique_ptr<THeiData> hei[2];
        std::unique_ptr<TJsfData> jsf[2];
        NoriToHei(r.Syu(), r.road.Jsf(), r.road.Ofk(), &nori, true, 3, hei[0], hei[1], jsf[0], jsf[1], true,
                  false, true, nullptr, plot, true, false);
        state.PauseTiming();
        gEvals = NoriBoundaryEvalTotal() - e0;
        gBoundaries = static_cast<std::size_t>(nori.Count() - base->Count());
        state.ResumeTiming();
    }
    state.counters["evaluations"] = static_cast<double>(gEvals);
    state.counters["boundary_heads"] = static_cast<double>(gBoundaries);
    state.counters["evals_per_boundary"] =
        gBoundaries ? static_cast<double>(gEvals) / static_cast<double>(gBoundaries) : 0.0;
}

// The same number of alignment points and TIN heights, called directly.
void BM_DirectPointAndTinHeight(benchmark::State& state) {
    TRoute& r = Route();
    TPlotCtl* plot = Ground();
    const std::uint64_t n = gEvals ? gEvals : 10000;
    for (auto _ : state) {
        double sum = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            TTeskXYD p{};
            orvSyuXYD2(r.Syu(), static_cast<double>(i % 10000), 10.0, 0, &p);
            double z = 0;
            brelCalcTinHeight(plot, p.xx, p.yy, &z);
            sum += z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calls"] = static_cast<double>(n);
}

} // namespace

BENCHMARK(BM_NoriToHei_Boundary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectPointAndTinHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoriToHei_Every20m)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoriToHei_Every2m)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

KEL_BENCH_RATIO("cut/fill boundary step against its evaluations called directly", "BM_NoriToHei_Boundary",
                "BM_DirectPointAndTinHeight");
KEL_BENCH_RATIO("offset lines with heads every 2 m against every 20 m, slope kind 1",
                "BM_NoriToHei_Every2m/1", "BM_NoriToHei_Every20m/1");
KEL_BENCH_RATIO("offset lines with heads every 2 m against every 20 m, slope kind 2",
                "BM_NoriToHei_Every2m/2", "BM_NoriToHei_Every20m/2");
KEL_BENCH_RATIO("offset lines with heads every 2 m against every 20 m, slope kind 3",
                "BM_NoriToHei_Every2m/3", "BM_NoriToHei_Every20m/3");
