// The drawing editor's memory on a drawing of 10^6 figures (lines,
// circles, arcs, texts and polylines on ten layers, as the DWG save
// benchmark makes them), written as DXF by the DWG library backend: the
// peak resident size of the program (drawing_memory_probe, started afresh
// for each case as drafton starts) that imports the DXF through its window
// and shows it, and of the program that opens the drawing that import
// wrote; beside the program with an empty window (its own share) and the
// drawing's .dov size, the reference. Counters: peak_MB (the whole process),
// dov_MB, and peak_vs_dov (the peak over the file's size).
#include "BenchFolder.h"
#include "OdaGridDrawing.h"

#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace kel;

constexpr int kFigures = 1000000;

// Circles and arcs of many sizes beside the others.
void WriteDxf(const std::string& file) {
    std::unique_ptr<IDwgateWriter> w = NewDxfDwgateWriter();
    w->odaSetRaiseProc(OdaRaiseError);
    const TOdaHandle h = w->odaCreateDWG();
    // Radii from 0.3 to 30 m; arcs from 0.25 rad over 0.06 to 6 rad.
    bench::AddOdaGridFigures(*w, h, kFigures, [](int i) {
        const double k = double(1 + (i / 5) % 100);
        return bench::TOdaArc{0.3 * k, 0.25, 0.25 + 0.06 * k};
    });
    w->odaSaveFile(h, Utf8ToUtf16(file).c_str(), kOdaVer2000, kOdaSaveDxf);
    w->odaDestroyDWG(h);
}

struct TFiles {
    std::string Dxf, Dov;
};

const TFiles& Files() {
    static const TFiles f = [] {
        TFiles r;
        const std::string dir = kelbench::BenchFolder("drawing-memory");
        r.Dxf = dir + "/big.dxf";
        r.Dov = dir + "/big.dov";
        WriteDxf(r.Dxf);
        std::fprintf(stderr, "DXF: %.1f MB\n", double(std::filesystem::file_size(r.Dxf)) / 1e6);
        return r;
    }();
    return f;
}

// The probe's stages (name to peak and resident KiB); empty when it failed.
std::map<std::string, std::pair<double, double>> RunProbe(const std::string& args) {
    std::map<std::string, std::pair<double, double>> stages;
    const std::string cmd = std::string(KEL_DRAWING_MEMORY_PROBE) + " " + args;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return stages;
    char name[64];
    long long peak = 0, rss = 0;
    while (std::fscanf(p, " stage %63s %lld %lld", name, &peak, &rss) == 3)
        stages[name] = {double(peak), double(rss)};
    if (::pclose(p) != 0)
        stages.clear();
    return stages;
}

void Report(benchmark::State& state, const std::map<std::string, std::pair<double, double>>& s) {
    for (const auto& [name, kib] : s) {
        state.counters[name + "_peak_MB"] = kib.first / 1024;
        state.counters[name + "_rss_MB"] = kib.second / 1024;
    }
    const auto shown = s.find("shown");
    if (shown == s.end()) {
        state.SkipWithError("the probe failed");
        return;
    }
    state.counters["peak_MB"] = shown->second.first / 1024;
    if (std::filesystem::exists(Files().Dov)) {
        const double dov = double(std::filesystem::file_size(Files().Dov)) / (1 << 20);
        state.counters["dov_MB"] = dov;
        state.counters["peak_vs_dov"] = shown->second.first / 1024 / dov;
    }
}

// The program's own share: started, an empty window shown.
void BM_EmptyWindow(benchmark::State& state) {
    for (auto _ : state)
        Report(state, RunProbe("empty"));
}

// The DXF imported through the window's open command and shown; it leaves
// the drawing the next case opens.
void BM_ImportedThenOpened(benchmark::State& state) {
    const TFiles& f = Files();
    for (auto _ : state) {
        std::filesystem::remove(f.Dov);
        Report(state, RunProbe("import " + f.Dxf));
    }
}

void BM_Opened(benchmark::State& state) {
    const TFiles& f = Files();
    if (!std::filesystem::exists(f.Dov)) {
        state.SkipWithError("no drawing: the import failed");
        return;
    }
    for (auto _ : state)
        Report(state, RunProbe("open " + f.Dov));
}

BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportedThenOpened)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Opened)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
