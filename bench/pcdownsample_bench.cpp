// Point-cloud down-sampling (engine/tin/PCDownSample.h) of a synthetic road
// corridor, 100 points/m^2, 20 m wide, thinned to 0.5 m plan cells:
// - 10^7 points in memory through Process on one core, cold (fresh pages,
//   which the down-sampler has made ahead on a thread of its own) and warm
//   (the point memory an earlier down-sampler left), against a plain hash
//   map of cell vectors doing the same grouping (the direct reference);
//   measured in real time, the CPU column being the grouping thread's own;
// - the whole thinning in memory to the averages as the point plot's second
//   stage makes it (the average told ahead, so the cells keep sums; Process
//   with the list of new cells, then TotalizeCells of them), against a voxel
//   grid keeping per-cell sums (a hash map of the cells' sums and counts, the
//   averages made at the end), whose averages are checked to be those of the
//   down-sampler; also against the same sums in a flat array over the extent
//   known ahead; and the same with every point kept (as the kept-point mode
//   needs them), totalled in mode 1;
// - the thinning to the averages and the flat grid each in a child process
//   of its own, cold and warm, so that both meet the same memory whatever
//   the program ran before (the flat grid's time otherwise depends on what
//   earlier benchmarks left on the heap);
// - Totalize in modes 0, 1 and 2 on the pool;
// - 10^8 points in file mode (coarse 25 m cells, limit 10^7 points in
//   memory): peak resident size and, where the system can reset the peak,
//   what the run adds to the resident size; work files and bytes written.
// The 10^7 points of the in-memory runs are made once beforehand (making
// them costs about as much as the grouping itself); the 10^8 points of the
// file mode are made on the fly by the same generator (counted in the time).
#include "FreshChild.h"
#include "Ratio.h"
#include "bench/MemoryUse.h"
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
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

// The corridor's points processed into a down-sampler of 0.5 m cells in
// memory, then AFinish done on it.
template <class F> std::unique_ptr<TPCDownSample> ProcessedCorridor(F AFinish) {
    static const std::string code = "2";
    auto ds = std::make_unique<TPCDownSample>("corridor.las");
    ds->SetSize(0, 0.5);
    for (const TXyz& p : Points1e7())
        ds->Process(p.x, p.y, p.z, 100, 120, 140, code, false, true, nullptr, 0);
    AFinish(*ds);
    return ds;
}

// The same points as one tile of the point plot's first stage, loaded
// (coloured, class "2"), made once.
const TCoordDataList& CorridorTile() {
    static const std::unique_ptr<TCoordDataList> tile = [] {
        auto t = std::make_unique<TCoordDataList>();
        const uint32_t code = t->Codes().Intern("2");
        for (const TXyz& p : Points1e7())
            t->Add(TCoordRec{p.x, p.y, p.z, 100, 120, 140, 1, code});
        return t;
    }();
    return *tile;
}

// The corridor thinned to the averages as the point plot's second stage
// thins a tile: the mode told ahead, the tile's points processed with the
// list of new cells, then those cells totalled with their colour flags.
std::unique_ptr<TPCDownSample> ThinnedCorridor() {
    auto ds = std::make_unique<TPCDownSample>("corridor.las");
    ds->SetSize(0, 0.5);
    ds->SetTotalMode(0, 1);
    std::vector<TCoordDataList*> fresh;
    ds->ProcessList(
        CorridorTile(), [](const std::string&) { return 0; }, &fresh);
    ds->TotalizeCells(fresh);
    return ds;
}

// Measures ARun (a down-sampler made and filled) each iteration; arg 0:
// every down-sampler starts cold, on fresh pages from the system (the spare
// point memory of the process is given back before each); arg 1: warm, on
// the spare memory an earlier down-sampler of the process left. ALook sees
// each result before it is freed, both outside the measure; false stops.
template <class R, class L> void ColdOrWarm(benchmark::State& state, R ARun, L ALook) {
    const bool warm = state.range(0) != 0;
    // Spare memory is kept only while a down-sampler is alive.
    auto holder = warm ? std::make_unique<TPCDownSample>("holder.las") : nullptr;
    if (warm)
        ARun().reset();
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm)
            TPCDownSample::ReleaseSpareMemory();
        state.ResumeTiming();
        auto ds = ARun();
        state.PauseTiming();
        state.counters["cells"] = static_cast<double>(ds->CellCount());
        const bool go_on = ALook(*ds);
        ds.reset();
        state.ResumeTiming();
        if (!go_on)
            break;
    }
    TPCDownSample::ReleaseSpareMemory();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Points1e7().size()));
}

void BM_ProcessInMemory(benchmark::State& state) {
    ColdOrWarm(
        state, [] { return ProcessedCorridor([](TPCDownSample&) {}); }, [](TPCDownSample&) { return true; });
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

// The averages of the cells as the voxel grid keeps them: per cell the sums
// of X, Y, Z and of the colours and the count, in the order the points come.
struct TVoxelSums {
    double X = 0, Y = 0, Z = 0;
    uint64_t R = 0, G = 0, B = 0, Colored = 0, N = 0;
};
using TVoxelGrid = std::unordered_map<TRoundPos, TVoxelSums, TRoundPosHash>;

TRoundPos VoxelOf(const TXyz& p) {
    return {0, static_cast<int32_t>(std::floor(p.x / 0.5 + 0.5)),
            static_cast<int32_t>(std::floor(p.y / 0.5 + 0.5)), 0};
}

void AddToVoxel(TVoxelSums& c, const TXyz& p) {
    c.X += p.x;
    c.Y += p.y;
    c.Z += p.z;
    c.R += 100;
    c.G += 120;
    c.B += 140;
    ++c.Colored;
    ++c.N;
}

// The cell's representative as the averages give it.
TCoordData VoxelAverage(const TVoxelSums& c) {
    TCoordData d;
    const double n = static_cast<double>(c.N);
    d.PosX = c.X / n;
    d.PosY = c.Y / n;
    d.PosZ = c.Z / n;
    auto avg = [&c](uint64_t s) {
        return static_cast<uint8_t>(
            std::floor(static_cast<double>(s) / static_cast<double>(c.Colored) + 0.5));
    };
    d.Red = avg(c.R);
    d.Green = avg(c.G);
    d.Blue = avg(c.B);
    return d;
}

// Whether every cell of the down-sampler has the voxel grid's average
// (within ATol in each coordinate: points summed in another order).
bool SameAverages(const TPCDownSample& ds, const TVoxelGrid& grid, double ATol = 0) {
    if (static_cast<size_t>(ds.CellCount()) != grid.size())
        return false;
    for (int i = 0; i < ds.CellCount(); ++i) {
        const auto it = grid.find(ds.CellKey(i));
        if (it == grid.end())
            return false;
        const TCoordData want = VoxelAverage(it->second), &got = ds.Cell(i).CoordData();
        if (!(std::fabs(got.PosX - want.PosX) <= ATol) || !(std::fabs(got.PosY - want.PosY) <= ATol) ||
            !(std::fabs(got.PosZ - want.PosZ) <= ATol) || got.Red != want.Red || got.Green != want.Green ||
            got.Blue != want.Blue || got.ClassID != "2")
            return false;
    }
    return true;
}

// Cold and warm as in BM_ProcessInMemory; the averages of the first run
// are checked against the voxel grid's. ARun makes the thinned corridor.
template <class R> void ThinToAverages(benchmark::State& state, R ARun) {
    bool checked = false;
    ColdOrWarm(state, ARun, [&](TPCDownSample& ds) {
        if (checked)
            return true;
        TVoxelGrid grid;
        for (const TXyz& p : Points1e7())
            AddToVoxel(grid[VoxelOf(p)], p);
        checked = SameAverages(ds, grid);
        if (!checked)
            state.SkipWithError("the averages differ from the voxel grid's");
        return checked;
    });
}

void BM_ThinInMemoryToAverages(benchmark::State& state) {
    CorridorTile(); // made before the measure
    ThinToAverages(state, ThinnedCorridor);
}
BENCHMARK(BM_ThinInMemoryToAverages)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Every point kept, then Totalize in mode 1 on the calling thread.
void BM_ThinInMemoryKeptPoints(benchmark::State& state) {
    TThreadPool alone(0);
    ThinToAverages(state, [&] {
        return ProcessedCorridor(
            [&](TPCDownSample& ds) { ParallelFor(1, 1, &alone, [&](int64_t) { ds.Totalize(1); }); });
    });
}
BENCHMARK(BM_ThinInMemoryKeptPoints)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The reference: a voxel grid keeping per-cell sums, the averages made at
// the end. AFresh: as a process's first run meets the heap, its free memory
// given back to the system before each run (outside the measure), so that
// the grid's cells fault in fresh pages as the down-sampler's first run
// does its own (whose spare memory is given back before each).
void ReferenceVoxelSums(benchmark::State& state, bool AFresh) {
    const auto& pts = Points1e7();
    const int64_t n = static_cast<int64_t>(pts.size());
    for (auto _ : state) {
        if (AFresh) {
            state.PauseTiming();
            malloc_trim(0);
            state.ResumeTiming();
        }
        TVoxelGrid grid;
        for (const TXyz& p : pts)
            AddToVoxel(grid[VoxelOf(p)], p);
        std::vector<TCoordData> reps;
        reps.reserve(grid.size());
        for (const auto& [key, sums] : grid)
            reps.push_back(VoxelAverage(sums));
        benchmark::DoNotOptimize(reps.data());
        state.counters["cells"] = static_cast<double>(reps.size());
        state.PauseTiming();
        grid.clear();
        reps.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReferenceVoxelSums(benchmark::State& state) {
    ReferenceVoxelSums(state, false);
}
BENCHMARK(BM_ReferenceVoxelSums)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ReferenceVoxelSumsOnFreshMemory(benchmark::State& state) {
    ReferenceVoxelSums(state, true);
}
BENCHMARK(BM_ReferenceVoxelSumsOnFreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same sums in a flat array over the cloud's extent, found by a first
// pass (counted): what a grid knowing the extent ahead costs. The
// down-sampler cannot know it (points stream in, and the cells of the
// first stage go to files), and it keeps every point for the highest and
// the kept-point modes. The averages of the cells holding points.
std::vector<TCoordData> FlatVoxelAverages(const std::vector<TXyz>& pts) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const TXyz& p : pts) {
        const TRoundPos k = VoxelOf(p);
        x0 = std::min(x0, k.X), x1 = std::max(x1, k.X), y0 = std::min(y0, k.Y), y1 = std::max(y1, k.Y);
    }
    const size_t ny = static_cast<size_t>(y1 - y0 + 1);
    std::vector<TVoxelSums> grid(static_cast<size_t>(x1 - x0 + 1) * ny);
    for (const TXyz& p : pts) {
        const TRoundPos k = VoxelOf(p);
        AddToVoxel(grid[static_cast<size_t>(k.X - x0) * ny + static_cast<size_t>(k.Y - y0)], p);
    }
    std::vector<TCoordData> reps;
    for (const TVoxelSums& c : grid)
        if (c.N > 0)
            reps.push_back(VoxelAverage(c));
    return reps;
}

void BM_ReferenceFlatVoxelSums(benchmark::State& state) {
    const auto& pts = Points1e7();
    const int64_t n = static_cast<int64_t>(pts.size());
    for (auto _ : state) {
        const std::vector<TCoordData> reps = FlatVoxelAverages(pts);
        benchmark::DoNotOptimize(reps.data());
        state.counters["cells"] = static_cast<double>(reps.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReferenceFlatVoxelSums)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The thinning to the averages (as BM_ThinInMemoryToAverages) and the flat
// grid of sums, each measured in a child process forked for it, so that
// both meet the same memory whatever ran before: arg 0, cold: the run is
// the child's first, and the heap maps fresh pages for every large block
// (a fixed mapping threshold), as the down-sampler's first run takes fresh
// ones; arg 1, warm: one run of the same side in the child before the
// measured one, the heap keeping what it freed (no mappings of its own, no
// trimming), as the down-sampler keeps its spare memory while one is
// alive. Best of 5 each, in alternating order; wall and CPU time of the
// measured run, what each frees after it not counted.
void BM_ThinToAveragesBesideFlatGridInChildren(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    const auto& pts = Points1e7();
    CorridorTile(); // both made before the children
    TPCDownSample::ReleaseSpareMemory();
    auto heap = [warm] {
        if (warm) {
            mallopt(M_MMAP_MAX, 0);
            mallopt(M_TRIM_THRESHOLD, INT_MAX);
        } else {
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        }
    };
    kel::bench::TChildTimes ours{INFINITY, INFINITY}, flat{INFINITY, INFINITY};
    auto best = [](kel::bench::TChildTimes& b, const kel::bench::TChildTimes& t) {
        b.Cpu = std::min(b.Cpu, t.Cpu); // NaN (a failed child) stays out
        b.Wall = std::min(b.Wall, t.Wall);
        return std::isfinite(t.Wall);
    };
    bool ok = true;
    for (auto _ : state)
        for (int r = 0; r < 5; ++r) {
            auto runOurs = [&] {
                std::unique_ptr<TPCDownSample> holder, ds;
                ok &= best(ours, kel::bench::InFreshChild(
                                     [&] {
                                         heap();
                                         if (warm) {
                                             holder = std::make_unique<TPCDownSample>("holder.las");
                                             ThinnedCorridor().reset();
                                         }
                                     },
                                     [&] { ds = ThinnedCorridor(); }));
            };
            auto runFlat = [&] {
                std::vector<TCoordData> reps;
                ok &= best(flat, kel::bench::InFreshChild(
                                     [&] {
                                         heap();
                                         if (warm)
                                             FlatVoxelAverages(pts);
                                     },
                                     [&] { reps = FlatVoxelAverages(pts); }));
            };
            kel::bench::InTurn(r, runOurs, runFlat);
        }
    if (!ok)
        state.SkipWithError("a child process failed");
    state.counters["ours_ms"] = ours.Wall * 1e3;
    state.counters["flat_ms"] = flat.Wall * 1e3;
    // Above 1 the down-sampler is the faster.
    state.counters["speed_vs_flat"] = flat.Wall / ours.Wall;
    state.counters["speed_vs_flat_cpu"] = flat.Cpu / ours.Cpu;
}
BENCHMARK(BM_ThinToAveragesBesideFlatGridInChildren)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The thinning to the averages as the point plot makes it from a cloud
// whose count is known (a LAS file within the memory limit): the first
// stage of 2 m tiles (the tile size of 0.5 m cells) takes every point one
// by one with its class code, the second stage of 0.5 m cells told the
// average thins the tiles (TPCDownSample::ThinCellsInto) and every
// representative is read; both stages go at the end, as the point plot's
// do. Arg 0: the tiles handed over from memory, as the point plot does;
// arg 1: the first stage flushed to its work files and read back tile by
// tile (the path of a cloud that spilled). Range 1: 0, cold: every run is
// the process's first (the spare memory given back before it); 1, warm: the
// runs after a first one, on the memory the earlier run left (nothing holds
// it between the runs). The averages are checked against the voxel grid's.
void BM_ThinTwoStagesAsThePointPlot(benchmark::State& state) {
    const bool throughFiles = state.range(0) != 0, warm = state.range(1) != 0;
    const auto& pts = Points1e7();
    const std::string code = "2";
    bool checked = false;
    const auto run = [&](bool check) {
        TPCDownSample first("corridor.las"), second("corridor.las");
        second.SetSize(0, 0.5);
        second.SetMode(0, 0);
        first.SetSize(0, 2);
        first.SetMode(0, 1);
        for (const TXyz& p : pts)
            first.Process(p.x, p.y, p.z, 100, 120, 140, code, false, true, nullptr, 0);
        if (throughFiles)
            first.Flush();
        second.SetTotalMode(0, 1);
        second.SetTotalMode(1, 1);
        first.ThinCellsInto(second, [](const std::string&) { return 0; });
        double sum = 0;
        for (int i = 0; i < second.CellCount(); ++i)
            sum += second.Cell(i).CoordData().PosZ;
        benchmark::DoNotOptimize(sum);
        if (!check)
            return true;
        state.PauseTiming();
        state.counters["cells"] = static_cast<double>(second.CellCount());
        state.counters["work_files"] = static_cast<double>(first.FilesWritten());
        TVoxelGrid grid;
        for (const TXyz& p : pts)
            AddToVoxel(grid[VoxelOf(p)], p);
        const bool same = SameAverages(second, grid, 1e-9);
        state.ResumeTiming();
        return same;
    };
    TPCDownSample::ReleaseSpareMemory();
    if (warm)
        run(false);
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            TPCDownSample::ReleaseSpareMemory();
            state.ResumeTiming();
        }
        if (!run(!checked)) {
            state.SkipWithError("the averages differ from the voxel grid's");
            break;
        }
        checked = true;
    }
    TPCDownSample::ReleaseSpareMemory();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_ThinTwoStagesAsThePointPlot)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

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
KEL_BENCH_RATIO("thinning in memory to the averages, cold, beside a voxel grid of sums",
                "BM_ThinInMemoryToAverages/0", "BM_ReferenceVoxelSums");
KEL_BENCH_RATIO("thinning in memory to the averages, warm, beside a voxel grid of sums",
                "BM_ThinInMemoryToAverages/1", "BM_ReferenceVoxelSums");
KEL_BENCH_RATIO("thinning in memory to the averages, warm, beside a flat grid of sums over the known extent",
                "BM_ThinInMemoryToAverages/1", "BM_ReferenceFlatVoxelSums");
KEL_BENCH_RATIO("thinning to the averages in two stages as the point plot makes it, the process's first run, "
                "beside a voxel grid of sums",
                "BM_ThinTwoStagesAsThePointPlot/0/0", "BM_ReferenceVoxelSums");
KEL_BENCH_RATIO("the same, the process's first run, beside a voxel grid of sums on fresh memory as well",
                "BM_ThinTwoStagesAsThePointPlot/0/0", "BM_ReferenceVoxelSumsOnFreshMemory");
KEL_BENCH_RATIO("the same, later runs, beside a voxel grid of sums", "BM_ThinTwoStagesAsThePointPlot/0/1",
                "BM_ReferenceVoxelSums");
KEL_BENCH_RATIO("the same through the first stage's work files, beside a voxel grid of sums",
                "BM_ThinTwoStagesAsThePointPlot/1/0", "BM_ReferenceVoxelSums");
KEL_BENCH_RATIO("thinning in memory to the averages with every point kept, warm, beside a flat grid of sums",
                "BM_ThinInMemoryKeptPoints/1", "BM_ReferenceFlatVoxelSums");
