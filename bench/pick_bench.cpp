// The crossing pick (brelGetInterPoint) on the large bench drawing (1 M
// figures over 10 x 10 km on 4000 x 3000 pixels) at 1000 random 7 x 7
// boxes, against the same picks walking every figure chain without the
// area index.
#include "ClickFixture.h"
#include "Ratio.h"
#include "engine/dovcalc/PointPick.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace kel {
namespace {

using namespace kel::bench;

using TPickFixture = TClickFixture;

TPickFixture& Fixture() {
    static TPickFixture f(13);
    return f;
}

bool Pick(TPickFixture& f, const gdi::TGdiRect& r, TPointX& p) {
    THitTestEx hit;
    TPlotCtl* plots[1] = {f.Plot};
    return brelGetInterPoint(&f.Ctl, 1, plots, &r, &hit, &p);
}

bool PickByChain(TPickFixture& f, const gdi::TGdiRect& r, TPointX& p) {
    return WithoutAreaIndex(f.Plot, [&] { return Pick(f, r, p); });
}

void BM_GetInterPoint(benchmark::State& st) {
    TPickFixture& f = Fixture();
    size_t k = 0, found = 0;
    for (auto _ : st) {
        TPointX p;
        found += Pick(f, f.Boxes[k], p);
        k = (k + 1) % f.Boxes.size();
    }
    st.counters["found_share"] = double(found) / double(st.iterations());
}

void BM_GetInterPoint_ReferenceChainWalk(benchmark::State& st) {
    TPickFixture& f = Fixture();
    static const bool agree = [&] {
        int differ = 0;
        for (size_t i = 0; i < 50; ++i) {
            TPointX a, b;
            const bool ra = Pick(f, f.Boxes[i], a), rb = PickByChain(f, f.Boxes[i], b);
            differ += ra != rb || (ra && !(a == b));
        }
        if (differ)
            std::fprintf(stderr, "index and chain picks differ at %d of 50 boxes\n", differ);
        return differ == 0;
    }();
    if (!agree)
        st.SkipWithError("walks differ");
    size_t k = 0;
    for (auto _ : st) {
        TPointX p;
        benchmark::DoNotOptimize(PickByChain(f, f.Boxes[k], p));
        k = (k + 1) % f.Boxes.size();
    }
}

BENCHMARK(BM_GetInterPoint)->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(BM_GetInterPoint_ReferenceChainWalk)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
} // namespace kel

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("intersection point pick, beside walking the figure chain", "BM_GetInterPoint",
                "BM_GetInterPoint_ReferenceChainWalk");
