// Station evaluation and alignment crossings of the alignment library.
#include <benchmark/benchmark.h>

#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

// Repeats straight - clothoid - arc - clothoid until n elements.
void BuildSca(TestAlignment& a, int n, double x0, double y0, double s0) {
    std::vector<Elem> es;
    for (int i = 0; es.size() < std::size_t(n); ++i) {
        double r = (i % 2 == 0) ? 300 : -300;
        es.push_back(Straight(40));
        if (es.size() < std::size_t(n)) es.push_back(Clothoid(120, 0, r));
        if (es.size() < std::size_t(n)) es.push_back(Arc(r, 30));
        if (es.size() < std::size_t(n)) es.push_back(Clothoid(120, r, 0));
    }
    a.Build({x0, y0, s0}, 0, es);
}

void BM_SyuXYD1(benchmark::State& state) {
    TestAlignment a;
    BuildSca(a, int(state.range(0)), 0, 0, 0);
    const double len = a.syu.esta;
    double sta = 0;
    TTeskXYD r;
    for (auto _ : state) {
        sta += 37.1;
        if (sta > len)
            sta -= len;
        benchmark::DoNotOptimize(orvSyuXYD1(&a.syu, nullptr, sta, &r));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyuXYD1)->Arg(10)->Arg(10000);

void BM_Inter(benchmark::State& state) {
    TestAlignment a, b;
    BuildSca(a, int(state.range(0)), 0, 0, 0);
    BuildSca(b, int(state.range(0)), 1000, -2000, kPi / 2);
    std::vector<double> sa(100000), sb(100000);
    double ra[2] = {0, 0}, rb[2] = {0, 0};
    std::int32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            orvInter(&a.syu, nullptr, ra, &b.syu, nullptr, rb, &n, sa.data(), sb.data()));
    state.counters["crossings"] = n;
}
BENCHMARK(BM_Inter)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
