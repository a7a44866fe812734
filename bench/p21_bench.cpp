// P21 files of the SXF library: the 300 000-feature drawing of every kind
// of sfc_bench.cpp written as P21 (associative-draughting entity graphs);
// one core, warm cache. The bare tokenizer pass over the same bytes
// (instances and parameter trees, nothing kept) is the floor of reading;
// lexing alone lies under it. Reading into records and writing are
// measured beside the SFC form of the same drawing, and the import of the
// .p21 into a drawing file whole. Counters: MB/s of each form's own bytes;
// the peak memory of a read as a multiple of the P21 file's size. Each
// pass runs for several seconds, so that one page-faulting first run on a
// loaded machine does not decide the figure.
#include "MemoryUse.h"
#include "Ratio.h"
#include "SxfBenchDrawing.h"
#include <benchmark/benchmark.h>

#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxf/StepFile.h"

#include <cstdio>

using namespace kel;
using namespace kel::bench;

namespace {

const TBigSfc& BigP21() {
    static const TBigSfc big = [] {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        ReadSfc(Big().Bytes, doc, issues);
        TBigSfc r;
        r.Bytes = WriteP21(doc);
        r.MB = r.Bytes.size() / 1e6;
        TSfcDocument check;
        if (!ReadP21(r.Bytes, check, issues) || !issues.empty() || check.sheets.empty() ||
            check.sheets[0].features.size() != size_t(kFeatures) || WriteSfc(check) != Big().Bytes) {
            std::fprintf(stderr, "the P21 file does not read back whole (%zu messages%s%s)\n", issues.size(),
                         issues.empty() ? "" : ": ", issues.empty() ? "" : issues[0].text.c_str());
            std::abort();
        }
        std::fprintf(stderr, "P21: %.1f MB, %d features\n", r.MB, kFeatures);
        return r;
    }();
    return big;
}

void BM_P21TokenizerPass(benchmark::State& state) {
    TokenizerPass(state, BigP21());
}
BENCHMARK(BM_P21TokenizerPass)->Unit(benchmark::kMillisecond)->MinTime(5);

// Lexing alone over the P21 bytes (every token, no instances built).
void BM_P21LexPass(benchmark::State& state) {
    const TBigSfc& b = BigP21();
    for (auto _ : state) {
        TStepReader r(b.Bytes);
        int64_t n = 0;
        benchmark::DoNotOptimize(r.LexAll(n));
        benchmark::DoNotOptimize(n);
    }
    state.counters["MB/s"] = benchmark::Counter(b.MB, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_P21LexPass)->Unit(benchmark::kMillisecond)->MinTime(5);

// The flat parse alone (every instance indexed, nothing resolved).
void BM_P21FlatParse(benchmark::State& state) {
    const TBigSfc& b = BigP21();
    size_t instances = 0;
    for (auto _ : state) {
        TStepFile f;
        benchmark::DoNotOptimize(f.Parse(b.Bytes));
        instances = f.Data.size();
    }
    state.counters["instances"] = double(instances);
    state.counters["MB/s"] = benchmark::Counter(b.MB, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_P21FlatParse)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_P21Read(benchmark::State& state) {
    ReadForm(state, BigP21(), ReadP21);
}
BENCHMARK(BM_P21Read)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_P21Write(benchmark::State& state) {
    WriteForm(state, BigP21(), ReadP21, WriteP21);
}
BENCHMARK(BM_P21Write)->Unit(benchmark::kMillisecond)->MinTime(5);

// The SFC form of the same drawing.
void BM_SfcRead(benchmark::State& state) {
    ReadForm(state, Big(), ReadSfc);
}
BENCHMARK(BM_SfcRead)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_SfcWrite(benchmark::State& state) {
    WriteForm(state, Big(), ReadSfc, WriteSfc);
}
BENCHMARK(BM_SfcWrite)->Unit(benchmark::kMillisecond)->MinTime(5);

// What one read holds at its peak beyond the bytes it reads (the flat
// tables, the decoded strings and the records), over the file's size.
void BM_P21ReadPeakMemory(benchmark::State& state) {
    const TBigSfc& b = BigP21();
    double ratio = 0;
    for (auto _ : state) {
        if (!ResetPeakRss()) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        const int64_t before = StatusKiB("VmRSS:");
        {
            TSfcDocument doc;
            std::vector<TSfcIssue> issues;
            benchmark::DoNotOptimize(ReadP21(b.Bytes, doc, issues));
        }
        const int64_t peak = StatusKiB("VmHWM:");
        ratio = double(peak - before) * 1024 / double(b.Bytes.size());
    }
    state.counters["peak/file"] = ratio;
    state.counters["file MB"] = b.MB;
}
BENCHMARK(BM_P21ReadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_P21Import(benchmark::State& state) {
    ImportForm(state, BigP21(), "p21", sxfP21);
}
BENCHMARK(BM_P21Import)->Unit(benchmark::kMillisecond)->Iterations(1);

KEL_BENCH_RATIO("P21 reading into records against the bare tokenizer pass", "BM_P21Read",
                "BM_P21TokenizerPass");
KEL_BENCH_RATIO("P21 reading into records against lexing alone", "BM_P21Read", "BM_P21LexPass");
KEL_BENCH_RATIO("P21 reading against SFC reading of the same drawing", "BM_P21Read", "BM_SfcRead");
KEL_BENCH_RATIO("P21 writing against SFC writing of the same drawing", "BM_P21Write", "BM_SfcWrite");

} // namespace
