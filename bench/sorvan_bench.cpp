// Station evaluation and alignment crossings of the alignment library.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "ScaAlignment.h"
#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;
using namespace kelbench;

namespace {

// The test alignments, built once per size outside the timed loops (the
// benchmark library runs a function several times while it sizes its runs).
const TestAlignment& Alignment(int n) {
    static std::map<int, std::unique_ptr<TestAlignment>> built;
    auto& a = built[n];
    if (!a) {
        a = std::make_unique<TestAlignment>();
        BuildSca(*a, n, 0, 0, 0);
    }
    return *a;
}

// Centre-line points at stations stepped in order along the alignment.
void BM_SyuXYD1_InOrder(benchmark::State& state) {
    TestAlignment& a = const_cast<TestAlignment&>(Alignment(int(state.range(0))));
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
BENCHMARK(BM_SyuXYD1_InOrder)->Arg(10)->Arg(1000)->Arg(100000);

// The same at stations taken at random over the whole alignment.
void BM_SyuXYD1_Random(benchmark::State& state) {
    TestAlignment& a = const_cast<TestAlignment&>(Alignment(int(state.range(0))));
    const double len = a.syu.esta;
    std::vector<double> stas(1 << 16);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.0, len);
    for (double& v : stas)
        v = u(rng);
    std::size_t k = 0;
    TTeskXYD r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvSyuXYD1(&a.syu, nullptr, stas[k], &r));
        benchmark::DoNotOptimize(r);
        k = (k + 1) & (stas.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyuXYD1_Random)->Arg(10)->Arg(1000)->Arg(100000);

// The floor under the random figures: reading the station of one row at
// random, which every evaluation must do at least once (on a long alignment
// the rows lie far beyond the caches). Each read waits for the one before,
// as one evaluation's result is needed before the caller asks the next.
void BM_RowRead_Random(benchmark::State& state) {
    const TestAlignment& a = Alignment(int(state.range(0)));
    const int n = int(a.rows.size());
    std::vector<int> at(1 << 16);
    std::mt19937_64 rng(7);
    for (int& v : at)
        v = int(rng() % std::uint64_t(n));
    std::size_t k = 0;
    double sum = 0;
    for (auto _ : state) {
        const double v = a.rows[std::size_t(at[k])].sta;
        sum += v;
        k = (k + 1 + (v < 0 ? 1 : 0)) & (at.size() - 1); // depends on the read
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowRead_Random)->Arg(10)->Arg(1000)->Arg(100000);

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

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("station evaluation at random among 10 rows, beside reading one row at random (the floor)",
                "BM_SyuXYD1_Random/10", "BM_RowRead_Random/10");
KEL_BENCH_RATIO("station evaluation at random among 1000 rows, beside reading one row at random (the floor)",
                "BM_SyuXYD1_Random/1000", "BM_RowRead_Random/1000");
KEL_BENCH_RATIO(
    "station evaluation at random among 100000 rows, beside reading one row at random (the floor)",
    "BM_SyuXYD1_Random/100000", "BM_RowRead_Random/100000");
