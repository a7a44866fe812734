// Width data of a 10 km route: .AWR save and load, a cross-section every
// metre beside the alignment library's evaluation of the same records, and
// the reduction of 10,000 width rows.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

using namespace kel;

namespace {

// Items per side, and so the stride of the row arrays below: item k of row r is at r * kSide + k.
constexpr int kSide = 14;

// One template block with equal sides: items 0 to 3 are AWRTP_SY, 4 to 7 AWRTP_RO and 8 to 13
// AWRTP_EV, with widths from 1 to 14. The counts are set before the items are written by index.
void FillMaster(TOfkMstData& m) {
    m.SetBlockCount(1);
    m.SetNames(0, "bench");
    for (int lr = 0; lr < 2; ++lr) {
        m.SetFK_Counts(0, lr, kSide);
        for (int k = 0; k < kSide; ++k)
            m.SETFK_DATA(0, lr, k, k < 4 ? AWRTP_SY : (k < 8 ? AWRTP_RO : AWRTP_EV), "c" + std::to_string(k),
                         1.0 + k, 0);
    }
    m.InitHata(0, true);
}

// blocks x 50 areas over 10 km, width and cross-fall rows every metre.
void BuildRoute(TOfkData& d, int blocks) {
    TOfkMstData m;
    FillMaster(m);
    d.SetBlockCount(blocks);
    const int areas = 50;
    const double len = 10000.0 / areas;
    for (int b = 0; b < blocks; ++b) {
        d.SetNames(b, "block" + std::to_string(b));
        d.SetAreaCounts(b, areas);
        for (int a = 0; a < areas; ++a) {
            // The template goes in before the row counts, as it gives the kSide items per side
            // that make up each row.
            d.ChangeOfkMst(b, a, m.GetData(0), false);
            d.GetAreaPtr(b, a)->sta = a * len;
            // Areas are 200 m long and hold rows 0 to 199; the next area starts with the following
            // station. The last one gets 201 rows so that station 10000 is present, which makes
            // 10,001 rows per block.
            const int rows = static_cast<int>(len) + (a == areas - 1 ? 1 : 0);
            d.SetFkCounts(b, a, rows);
            d.SetSlpCounts(b, a, rows);
            // Taken after the counts are set, so the arrays written below are those of the final
            // size.
            TTeskOFK_AREA& ar = *d.GetAreaPtr(b, a);
            for (int r = 0; r < rows; ++r) {
                const double s = a * len + r;
                ar.FK.sta[r] = s;
                ar.FK.Shift[r] = 0.1 * std::sin(s / 300);
                ar.SLP.sta[r] = s;
                for (int k = 0; k < kSide; ++k) {
                    ar.FK.FK_L[r * kSide + k] = 1.0 + k + 0.2 * std::sin(s / 100 + k);
                    ar.FK.FK_R[r * kSide + k] = 1.0 + k + 0.2 * std::cos(s / 100 + k);
                    // All items of a row share one cross-fall, while the widths above differ from
                    // item to item.
                    ar.SLP.Slp_L[r * kSide + k] = 2.0 + std::sin(s / 500);
                    ar.SLP.Slp_R[r * kSide + k] = -2.0 + std::cos(s / 500);
                }
            }
        }
    }
}

// One route of 4 blocks, built at the first call and shared by the benchmarks of this file, which
// must therefore leave it unchanged.
TOfkData& Route() {
    static TOfkData d;
    static bool built = false;
    if (!built) {
        BuildRoute(d, 4);
        built = true;
    }
    return d;
}

void BM_AwrSave(benchmark::State& state) {
    TOfkData& d = Route();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream ms;
        d.SaveToStream(ms);
        bytes = ms.Size();
        benchmark::DoNotOptimize(ms.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_AwrSave)->Unit(benchmark::kMillisecond);

// The whole .AWR reader, normalisation included, from a file in the page cache.
void BM_AwrLoadFile(benchmark::State& state) {
    const std::string path = "/tmp/kel-bench-" + std::to_string(::getpid()) + ".AWR";
    Route().SaveToFile(path);
    int64_t bytes = 0;
    for (auto _ : state) {
        TOfkData d;
        benchmark::DoNotOptimize(d.LoadFromFile(path));
        // Takes the block count just to use the loaded object; the size for the throughput comes
        // from the memory stream filled after the loop.
        bytes = d.BlockCount();
    }
    TMemoryStream ms;
    Route().SaveToStream(ms);
    state.SetBytesProcessed(state.iterations() * ms.Size());
    std::remove(path.c_str());
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_AwrLoadFile)->Unit(benchmark::kMillisecond);

// 10,001 cross-sections (edge offsets and cross-falls of both sides).
void BM_SectionsEvaluateAreaAt(benchmark::State& state) {
    TOfkData& d = Route();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i <= 10000; ++i) {
            const double s = i;
            // The area is looked up for every station, so that search is part of the measured
            // time.
            const int a = d.GetAreaNo(0, s);
            // The evaluated area belongs to the caller and has to go back through
            // FreeEvaluatedArea below, once per station, or the loop would leak 10,001 of them per
            // pass.
            TTeskOFK_AREA* e = TOfkData::EvaluateAreaAt(*d.GetAreaPtr(0, a), s);
            // The result is read as a single row: widths from row 0, cross-falls directly at index
            // k.
            for (int lr = 0; lr < 2; ++lr)
                for (int k = 0; k < kSide; ++k)
                    sum += GetFK_WW(e->FK, 0, lr, k) + (lr == 0 ? e->SLP.Slp_L[k] : e->SLP.Slp_R[k]);
            TOfkData::FreeEvaluatedArea(e);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10001);
}
BENCHMARK(BM_SectionsEvaluateAreaAt)->Unit(benchmark::kMillisecond);

// The same stations through the alignment library reading the block in place.
void BM_SectionsSorvan(benchmark::State& state) {
    // Works on a copy, because the library is given a pointer straight into the block and the
    // shared route must stay as built.
    TOfkData copy;
    Route().AssignTo(copy);
    TTeskOFK_BLOCK* blk = copy.GetBlocks(0);
    for (auto _ : state) {
        // The library writes one side's values into these arrays; the loop reads the first 14 of
        // the 100 places.
        double sum = 0, off[100], slope[100];
        for (int i = 0; i <= 10000; ++i)
            for (int lr = 0; lr < 2; ++lr) {
                orvOfk_f(lr, blk, i, off);
                orvOfk_k(lr, blk, i, slope);
                for (int k = 0; k < kSide; ++k)
                    sum += off[k] + slope[k];
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10001);
}
BENCHMARK(BM_SectionsSorvan)->Unit(benchmark::kMillisecond);

// Reduction of 10,000 width rows whose widths run in straight pieces.
void BM_FkUNIQ(benchmark::State& state) {
    TOfkMstData m;
    FillMaster(m);
    for (auto _ : state) {
        // The reduction changes its rows, so each iteration needs a fresh 10,000; building them is
        // kept out of the time.
        state.PauseTiming();
        TOfkData d;
        d.SetBlockCount(1);
        d.SetAreaCounts(0, 1);
        d.ChangeOfkMst(0, 0, m.GetData(0), false);
        d.SetFkCounts(0, 0, 10000);
        TTeskOFK_AREA& ar = *d.GetAreaPtr(0, 0);
        for (int r = 0; r < 10000; ++r) {
            ar.FK.sta[r] = r;
            for (int k = 0; k < kSide; ++k) {
                // Left widths climb by 0.001 per row and fall back every 500 rows (row 499 adds
                // 0.499, row 500 adds 0). Right widths switch between +0 and +0.5 every 50 rows,
                // so the straight pieces of the two sides have different lengths.
                ar.FK.FK_L[r * kSide + k] = 1.0 + k + (r % 500) * 0.001;
                ar.FK.FK_R[r * kSide + k] = 1.0 + k + ((r / 50) % 2) * 0.5;
            }
        }
        state.ResumeTiming();
        d.FkUNIQ(0, 0);
        benchmark::DoNotOptimize(d.GetFkCounts(0, 0));
    }
}
BENCHMARK(BM_FkUNIQ)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("a cross-section every metre, beside the alignment library's evaluation",
                "BM_SectionsEvaluateAreaAt", "BM_SectionsSorvan");
