// SFC files of the SXF library: a 300 000-feature file of every kind (about
// 50 MB) written by our writer; one core, warm cache. The bare tokenizer
// pass over the same bytes (instances and parameter trees, nothing kept) is
// the floor of reading; the reader into feature records is measured beside
// it, and the writer on its own; the import of the file into a drawing
// file (reading, writing, the reload with the expansion of the composite
// figures) is measured whole. Counters: MB/s of the SFC bytes. The same
// drawing in the P21 form: p21_bench.cpp.
#include "Ratio.h"
#include "SxfBenchDrawing.h"
#include <benchmark/benchmark.h>

#include "engine/sxf/SfcFile.h"
#include "engine/sxf/StepFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace kel;
using namespace kel::bench;

namespace {

void BM_SfcTokenizerPass(benchmark::State& state) {
    TokenizerPass(state, Big());
}
BENCHMARK(BM_SfcTokenizerPass)->Unit(benchmark::kMillisecond);

void BM_SfcRead(benchmark::State& state) {
    ReadForm(state, Big(), ReadSfc);
}
BENCHMARK(BM_SfcRead)->Unit(benchmark::kMillisecond);

void BM_SfcWrite(benchmark::State& state) {
    WriteForm(state, Big(), ReadSfc, WriteSfc);
}
BENCHMARK(BM_SfcWrite)->Unit(benchmark::kMillisecond);

void BM_SxfImport(benchmark::State& state) {
    ImportForm(state, Big(), "sfc", sxfSFC);
}
BENCHMARK(BM_SxfImport)->Unit(benchmark::kMillisecond)->Iterations(1);

KEL_BENCH_RATIO("SFC reading into records against the bare tokenizer pass", "BM_SfcRead",
                "BM_SfcTokenizerPass");
} // namespace
