// Point-cloud down-sampling (engine/tin/PCDownSample.h) of a synthetic road
// corridor, 100 points/m^2, 20 m wide, thinned to 0.5 m plan cells:
// - 10^7 points in memory through Process on one core, cold (fresh pages,
//   which the down-sampler has made ahead on a thread of its own) and warm
//   (the point memory an earlier down-sampler left), against a plain hash
//   map of cell vectors doing the same grouping (the direct reference);
//   measured in real time, the CPU column being the grouping thread's own;
// - Totalize in modes 0, 1 and 2 on the pool;
// - 10^8 points in file mode (coarse 25 m cells, limit 10^7 points in
//   memory): peak resident size and, where the system can reset the peak,
//   what the run adds to the resident size; work files and bytes written.
// The 10^7 points of the in-memory runs are made once beforehand (making
// them costs about as much as the grouping itself); the 10^8 points of the
// file mode are made on the fly by the same generator (counted in the time).
#include "Ratio.h"
#include "bench/MemoryUse.h"
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/tin/PCDownSample.h"
#include "platform/sys/ThreadPool.h"

namespace {

using kel::bench::PeakRssKiB;
using kel::bench::ResetPeakRss;
using kel::bench::StatusKiB;

using namespace kel;

// The corridor: y across 0 .. 20 m, x along it, one point in every 0.1 m
// square (100 points/m^2) in scan order with a jitter, z a gentle surface.
struct TCorridor {
    uint64_t s = 88172645463325252ull;
    double Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
    void Point(int64_t i, double& x, double& y, double& z) {
        const int64_t row = i / 200; // 200 points a 20 m row, 10 rows a metre
        x = static_cast<double>(row) * 0.1 + Next() * 0.1;
        y = static_cast<double>(i % 200) * 0.1 + Next() * 0.1;
        z = 30 + 0.01 * x + 0.2 * std::sin(y);
    }
};

struct TXyz {
    double x, y, z;
};

// The first 10^7 corridor points, made once.
const std::vector<TXyz>& Points1e7() {
    static const std::vector<TXyz> pts = [] {
        std::vector<TXyz> v(10000000);
        TCorridor g;
        for (size_t i = 0; i < v.size(); ++i)
            g.Point(static_cast<int64_t>(i), v[i].x, v[i].y, v[i].z);
        return v;
    }();
    return pts;
}

// Arg 0: every down-sampler starts cold, on fresh pages from the system
// (the spare point memory of the process is given back before each); arg 1:
// warm, on the spare memory an earlier down-sampler of the process left.
void BM_ProcessInMemory(benchmark::State& state) {
    const auto& pts = Points1e7();
    const int64_t n = static_cast<int64_t>(pts.size());
    const bool warm = state.range(0) != 0;
    const std::string code = "2";
    auto run = [&] {
        auto ds = std::make_unique<TPCDownSample>("corridor.las");
        ds->SetSize(0, 0.5);
        for (const TXyz& p : pts)
            ds->Process(p.x, p.y, p.z, 100, 120, 140, code, false, true, nullptr, 0);
        return ds;
    };
    // Spare memory is kept only while a down-sampler is alive.
    auto holder = warm ? std::make_unique<TPCDownSample>("holder.las") : nullptr;
    if (warm)
        run().reset();
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm)
            TPCDownSample::ReleaseSpareMemory();
        state.ResumeTiming();
        auto ds = run();
        state.counters["cells"] = static_cast<double>(ds->CellCount());
        state.PauseTiming(); // freeing is not part of the measure
        ds.reset();
        state.ResumeTiming();
    }
    TPCDownSample::ReleaseSpareMemory();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProcessInMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The direct reference: the same cells as a hash map of point vectors.
void BM_ReferenceHashGrouping(benchmark::State& state) {
    const auto& pts = Points1e7();
    const int64_t n = static_cast<int64_t>(pts.size());
    for (auto _ : state) {
        std::unordered_map<TRoundPos, std::vector<TCoordRec>, TRoundPosHash> cells;
        for (const TXyz& p : pts) {
            const TRoundPos k{0, static_cast<int32_t>(std::floor(p.x / 0.5 + 0.5)),
                              static_cast<int32_t>(std::floor(p.y / 0.5 + 0.5)), 0};
            cells[k].push_back({p.x, p.y, p.z, 100, 120, 140, 1, 1});
        }
        benchmark::DoNotOptimize(cells.size());
        state.PauseTiming(); // freeing is not part of the measure
        cells.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReferenceHashGrouping)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Range 0: the totalling mode; range 1: pool workers (0: the caller alone).
void BM_Totalize(benchmark::State& state) {
    const auto& pts = Points1e7();
    const int64_t n = static_cast<int64_t>(pts.size());
    TThreadPool pool(static_cast<int>(state.range(1)));
    ParallelFor(64, 1, &pool, [](int64_t) {}); // the workers start before the measure
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = std::make_unique<TPCDownSample>("corridor.las");
        ds->SetSize(0, 0.5);
        for (const TXyz& p : pts)
            ds->Process(p.x, p.y, p.z, 100, 120, 140, "2", false, true, nullptr, 0);
        state.ResumeTiming();
        ParallelFor(1, 1, &pool, [&](int64_t) { ds->Totalize(static_cast<int>(state.range(0))); });
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Totalize)
    ->ArgsProduct({{0, 1, 2}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime() // the pool's workers run beside the caller
    ->Iterations(3);

void BM_FileMode1e8(benchmark::State& state) {
    const int64_t n = 100000000;
    // What the run itself adds to the resident size at its peak.
    const bool own = ResetPeakRss();
    const int64_t before = StatusKiB("VmRSS:");
    for (auto _ : state) {
        TPCDownSample ds("corridor_big.las");
        ds.SetSize(0, 25.0);
        ds.SetMemoryLimit(10000000);
        TCorridor g;
        double x, y, z;
        for (int64_t i = 0; i < n; ++i) {
            g.Point(i, x, y, z);
            ds.Process(x, y, z, 100, 120, 140, "2", true, true, nullptr, 0);
        }
        ds.Flush();
        uintmax_t bytes = 0;
        for (auto& e : std::filesystem::recursive_directory_iterator(ds.Path()))
            if (e.is_regular_file())
                bytes += e.file_size();
        state.counters["cells"] = static_cast<double>(ds.CellCount());
        state.counters["file_writes"] = static_cast<double>(ds.FilesWritten());
        state.counters["work_MB"] = static_cast<double>(bytes) / 1e6;
    }
    const int64_t peak = own ? StatusKiB("VmHWM:") : -1;
    state.counters["peak_rss_MB"] = static_cast<double>(peak >= 0 ? peak : PeakRssKiB()) / 1024.0;
    if (peak >= 0 && before >= 0)
        state.counters["peak_rss_added_MB"] = static_cast<double>(peak - before) / 1024.0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FileMode1e8)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("down-sampling in memory, cold, beside hash grouping", "BM_ProcessInMemory/0",
                "BM_ReferenceHashGrouping");
KEL_BENCH_RATIO("down-sampling in memory, warm, beside hash grouping", "BM_ProcessInMemory/1",
                "BM_ReferenceHashGrouping");
