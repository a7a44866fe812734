// Writing and reading a drawing of 1 million mixed figures (lines,
// polylines of 8 points, texts, circles) in the current file version,
// beside a plain copy of the same bytes as the reference.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/drawing/BrelSettings.h"

#include <cstring>

using namespace kel;
using namespace kel::dovtest;

namespace {

constexpr int kFigures = 1000000;

TPlotCtl* BigDrawing() {
    static TPlotCtl* p = [] {
        brelSetDOVFileVer(2);
        TPlotCtl* d = NewPlotCtl();
        BuildSampleDrawing(*d, false);
        for (int i = 0; i < kFigures; ++i) {
            switch (i % 4) {
            case 0: {
                auto* l = NewRecord<TLine>();
                l->dX1 = i;
                l->dX2 = i + 1.5;
                AppendFigure(*d, 0, BREL_LINE, l);
                break;
            }
            case 1:
                AppendFigure(*d, 0, BREL_POLYLINE, NewPolyLine(8, i));
                break;
            case 2:
                AppendFigure(*d, 0, BREL_TEXT, NewText("No.12+5.00"));
                break;
            default: {
                auto* c = NewRecord<TCircle>();
                c->dX = i;
                c->dR = 2;
                AppendFigure(*d, 0, BREL_CIRCLE, c);
            }
            }
        }
        return d;
    }();
    return p;
}

const std::vector<uint8_t>& BigFile() {
    static const std::vector<uint8_t> bytes = [] {
        TMemoryStream m;
        brelSaveToStream(m, BigDrawing(), nullptr);
        return m.Bytes();
    }();
    return bytes;
}

void BM_DovWrite(benchmark::State& state) {
    TPlotCtl* p = BigDrawing();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream m;
        brelSaveToStream(m, p, nullptr);
        bytes += m.Size();
        benchmark::DoNotOptimize(m.Memory());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DovWrite)->Unit(benchmark::kMillisecond);

void BM_DovRead(benchmark::State& state) {
    const auto& file = BigFile();
    TPlotCtl* q = NewPlotCtl();
    for (auto _ : state) {
        // Freeing the previous round's drawing is not part of reading.
        state.PauseTiming();
        FreePlotCtl(q);
        TMemoryStream m(file.data(), file.size());
        state.ResumeTiming();
        brelLoadFromStream(q, nullptr, m);
        benchmark::DoNotOptimize(q->lpTopBlock);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    DeletePlotCtl(q);
}
BENCHMARK(BM_DovRead)->Unit(benchmark::kMillisecond);

// Reference: the same number of bytes copied into a growing memory stream
// in record-sized pieces (what a writer costs at the least).
void BM_ReferenceCopy(benchmark::State& state) {
    const auto& file = BigFile();
    for (auto _ : state) {
        TMemoryStream m;
        for (size_t off = 0; off < file.size(); off += 64)
            m.WriteBuffer(file.data() + off, int64_t(std::min<size_t>(64, file.size() - off)));
        benchmark::DoNotOptimize(m.Memory());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_ReferenceCopy)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("writing 1 M figures, beside a plain copy of the bytes", "BM_DovWrite", "BM_ReferenceCopy");
KEL_BENCH_RATIO("reading 1 M figures, beside a plain copy of the bytes", "BM_DovRead", "BM_ReferenceCopy");
