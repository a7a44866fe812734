// A drawing of 10^6 figures (lines, circles, arcs, texts, polylines on ten
// layers) saved through the DWG library backend as DWG of releases 2000,
// 2004 and 2018 (the later two in compressed pages) beside the same drawing saved as DXF
// of release 2000 by the DXF writer of that backend: the time of the save
// alone (the drawing is built once) and the bytes of each file (counter
// "bytes").
#include "BenchFolder.h"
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
        for (int l = 0; l < 10; ++l)
            w->odaAddLayer(h, Utf8ToUtf16("画層" + std::to_string(l)).c_str(), 0);
        for (int i = 0; i < kFigures; ++i) {
            w->odaSetLayer(h, 0, Utf8ToUtf16("画層" + std::to_string(i % 10)).c_str());
            const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
            const TOdaPoint p{x, y, 0}, q{x + 7.5, y + 3.25, 0};
            switch (i % 5) {
            case 0:
                w->odaAddLine(h, &p, &q);
                break;
            case 1:
                w->odaAddCircle(h, &p, 2.5, 0);
                break;
            case 2:
                w->odaAddArc(h, &p, 3, 0.25, 2.5, 0);
                break;
            case 3:
                w->odaAddText(h, &p, 0, 2.5, 1, 0, u"測点 No.1");
                break;
            default: {
                const TOdaPoint pts[4] = {p, q, {x + 9, y, 0}, {x, y + 9, 0}};
                w->odaAddPolyline2d(h, 4, pts, 0, 0, 0);
                break;
            }
            }
        }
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
