// Hit tests and area selection on the 1 M-figure bench drawing shown whole
// on 4000 x 3000 pixels: brelHitTestEx at 1000 random clicks with a 7 x 7
// box (the area-index walk, against the reference chain walk over every
// figure that the index walk replaces, on the same clicks), and the
// crossing selection of a 1 % window (against plotting that window, the
// same figures drawn once each).
#include "ClickFixture.h"
#include "Ratio.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/HitTest.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kel {
namespace {

using namespace kel::bench;

using THitFixture = TClickFixture;

THitFixture& Fixture() {
    static THitFixture f(11);
    return f;
}

THeader* Click(THitFixture& f, const gdi::TGdiRect& r) {
    THitTestEx hit;
    brelHitTestEx(&f.Ctl, f.Plot, &r, &hit);
    THeader* h = nullptr;
    std::memcpy(&h, reinterpret_cast<const char*>(&hit) + offsetof(THitTestEx, lpHeader), sizeof h);
    return h;
}

// The chain walk: the drawing without its area index for the call.
THeader* ClickByChain(THitFixture& f, const gdi::TGdiRect& r) {
    return WithoutAreaIndex(f.Plot, [&] { return Click(f, r); });
}

void BM_HitTestEx(benchmark::State& st) {
    THitFixture& f = Fixture();
    size_t k = 0, hits = 0;
    for (auto _ : st) {
        hits += Click(f, f.Boxes[k]) != nullptr;
        k = (k + 1) % f.Boxes.size();
    }
    st.counters["hit_share"] = double(hits) / double(st.iterations());
}

void BM_HitTestEx_ReferenceChainWalk(benchmark::State& st) {
    THitFixture& f = Fixture();
    // Both walks give the same figure at every click.
    static const bool agree = [&] {
        int differ = 0;
        for (size_t i = 0; i < 100; ++i)
            differ += Click(f, f.Boxes[i]) != ClickByChain(f, f.Boxes[i]);
        if (differ)
            std::fprintf(stderr, "index and chain walks differ at %d of 100 clicks\n", differ);
        return differ == 0;
    }();
    if (!agree)
        st.SkipWithError("walks differ");
    size_t k = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(ClickByChain(f, f.Boxes[k]));
        k = (k + 1) % f.Boxes.size();
    }
}

// A 400 x 300 window (1 % of the picture) at a few places.
gdi::TGdiRect Window(int i) {
    const int x = 300 + (i * 1237) % (kW - 1000), y = 200 + (i * 911) % (kH - 800);
    return {x, y, x + 399, y + 299};
}

void BM_AreaSelectOnePercent(benchmark::State& st) {
    THitFixture& f = Fixture();
    int i = 0;
    size_t taken = 0;
    for (auto _ : st) {
        const gdi::TGdiRect r = Window(i++ % 8);
        THitTestRecList list;
        gdi::TGdiRect u{};
        brelGetHitHeaders(&f.Ctl, f.Plot, &r, 0, 0, 0, &list, &u);
        taken += list.size();
    }
    st.counters["taken"] = double(taken) / double(st.iterations());
}

void BM_AreaSelect_ReferencePlotWindow(benchmark::State& st) {
    THitFixture& f = Fixture();
    int i = 0;
    for (auto _ : st) {
        const gdi::TGdiRect r = Window(i++ % 8);
        __DovPlot_Area(&f.Ctl, f.Plot, &r, nullptr);
    }
}

BENCHMARK(BM_HitTestEx)->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(BM_HitTestEx_ReferenceChainWalk)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_AreaSelectOnePercent)->Unit(benchmark::kMillisecond)->Iterations(64);
BENCHMARK(BM_AreaSelect_ReferencePlotWindow)->Unit(benchmark::kMillisecond)->Iterations(16);

} // namespace
} // namespace kel

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("hit test, beside walking the figure chain", "BM_HitTestEx",
                "BM_HitTestEx_ReferenceChainWalk");
KEL_BENCH_RATIO("area selection of one percent, beside the plot-window walk", "BM_AreaSelectOnePercent",
                "BM_AreaSelect_ReferencePlotWindow");
