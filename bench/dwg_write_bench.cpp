// A drawing of 10^6 figures (lines, circles, arcs, texts, polylines on ten
// layers) saved through the DWG library backend as DWG of releases 2000,
// 2004 and 2018 (the later two in compressed pages) beside the same drawing saved as DXF
// of release 2000 by the DXF writer of that backend: the time of the save
// alone (the drawing is built once) and the bytes of each file (counter
// "bytes").
#include "BenchFolder.h"
#include "OdaGridDrawing.h"
#include "Ratio.h"

#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace kel;

constexpr int kFigures = 1000000;

struct TBigDrawing {
    std::unique_ptr<IDwgateWriter> w = NewDxfDwgateWriter();
    TOdaHandle h = 0;
    TBigDrawing() {
        w->odaSetRaiseProc(OdaRaiseError);
        h = w->odaCreateDWG();
        // Circles of radius 2.5, arcs of radius 3 from 0.25 to 2.5 rad.
        bench::AddOdaGridFigures(*w, h, kFigures, [](int i) {
            return i % 5 == 1 ? bench::TOdaArc{2.5, 0, 0} : bench::TOdaArc{3, 0.25, 2.5};
        });
    }
    ~TBigDrawing() { w->odaDestroyDWG(h); }
};

TBigDrawing& Drawing() {
    static TBigDrawing d;
    return d;
}

void Save(benchmark::State& state, int8_t type, uint16_t version = kOdaVer2000) {
    TBigDrawing& d = Drawing();
    const std::filesystem::path f =
        kelbench::RunFolder() / (type == kOdaSaveDwg ? "kel-bench.dwg" : "kel-bench.dxf");
    const std::u16string name = Utf8ToUtf16(f.string());
    for (auto _ : state)
        d.w->odaSaveFile(d.h, name.c_str(), version, type);
    state.counters["bytes"] = double(std::filesystem::file_size(f));
    // A hash of the file's bytes, to compare the files of two versions.
    std::ifstream in(f, std::ios::binary);
    uint64_t hash = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> c(in), end; c != end; ++c)
        hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    std::fprintf(stderr, "%s %u: %ju bytes, FNV-1a %016llx\n", type == kOdaSaveDwg ? "DWG" : "DXF",
                 unsigned(version), uintmax_t(std::filesystem::file_size(f)), (unsigned long long)hash);
    if (const char* keep = std::getenv("KEL_BENCH_KEEP"))
        std::filesystem::copy_file(
            f, std::filesystem::path(keep) / (std::to_string(version) + f.filename().string()),
            std::filesystem::copy_options::overwrite_existing);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFigures);
    std::filesystem::remove(f);
}

void BM_SaveDwg(benchmark::State& state) {
    Save(state, kOdaSaveDwg);
}
void BM_SaveDwg2004(benchmark::State& state) {
    Save(state, kOdaSaveDwg, kOdaVer2004);
}
void BM_SaveDwg2018(benchmark::State& state) {
    Save(state, kOdaSaveDwg, kOdaVer2018);
}
void BM_SaveDxf(benchmark::State& state) {
    Save(state, kOdaSaveDxf);
}
BENCHMARK(BM_SaveDwg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveDwg2004)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveDwg2018)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
KEL_BENCH_RATIO("save 10^6 figures as DWG (R2000) against DXF", "BM_SaveDwg", "BM_SaveDxf");
KEL_BENCH_RATIO("save 10^6 figures as DWG 2018 (AC1032) against DXF", "BM_SaveDwg2018", "BM_SaveDxf");

} // namespace
