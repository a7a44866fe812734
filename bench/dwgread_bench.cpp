// A large drawing (120 000 entities on 20 layers: lines, 10-vertex light
// polylines, arcs, circles, texts in code page 932, points and inserts of
// a two-entity block; fixed seed) written by our DWG encoder as DWG of
// releases 2000, 2004 and 2018 (argument 0, 1, 2; the last two paged and
// compressed) and as DXF: each DWG read by our reader alone and converted
// through the DWG import (brelDwgIn), the DXF converted by the DXF import
// (brelDxfIn2). Counters: MB/s of the file read. Then a drawing
// of the CAD program both ways, as it saved them. The imports' CPU time is
// the process's: the DXF import reckons its figures' extents on worker
// threads, which on one core take their time from the same core; the
// counter thread_ms gives the calling thread's alone.
#include "BenchFolder.h"
#include "Ratio.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfDwgate.h"
#include "engine/dxfimport/DxfImport.h"
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/sys/Codec.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <time.h>

#include <unistd.h>

using namespace kel;

namespace {

std::string N(double v) {
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

dwgfile::TEntity Ent(const char* type, const std::string& layer, std::vector<dwgfile::TGroup> body) {
    dwgfile::TEntity e;
    e.type = type;
    e.layer = layer;
    e.body = std::move(body);
    return e;
}

dwgfile::TDrawing Big(int entities, uint32_t seed) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    dwgfile::TDrawing d;
    for (int i = 0; i < 20; ++i)
        d.layers.push_back({"層" + std::to_string(i), "Continuous", uint32_t(1 + i % 7), false});
    dwgfile::TBlock b;
    b.name = "標識";
    b.entities.push_back(
        Ent("LINE", "0", {{10, "0"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "5"}, {31, "0"}}));
    b.entities.push_back(Ent("CIRCLE", "0", {{10, "0"}, {20, "6"}, {30, "0"}, {40, "1"}}));
    d.blocks.push_back(b);
    for (int i = 0; i < entities; ++i) {
        const std::string layer = d.layers[size_t(rng() % 20)].name;
        const double x = real(-1e5, 1e5), y = real(-1e5, 1e5);
        switch (i % 7) {
        case 0:
            d.model.push_back(Ent("LINE", layer,
                                  {{10, N(x)},
                                   {20, N(y)},
                                   {30, "0"},
                                   {11, N(x + real(1, 50))},
                                   {21, N(y + real(1, 50))},
                                   {31, "0"}}));
            break;
        case 1: {
            std::vector<dwgfile::TGroup> g = {{90, "10"}, {70, "0"}};
            for (int k = 0; k < 10; ++k) {
                g.push_back({10, N(x + k * 3.5)});
                g.push_back({20, N(y + real(-2, 2))});
            }
            d.model.push_back(Ent("LWPOLYLINE", layer, std::move(g)));
            break;
        }
        case 2:
            d.model.push_back(Ent("ARC", layer,
                                  {{10, N(x)},
                                   {20, N(y)},
                                   {30, "0"},
                                   {40, N(real(1, 30))},
                                   {50, N(real(0, 180))},
                                   {51, N(real(180, 360))}}));
            break;
        case 3:
            d.model.push_back(
                Ent("CIRCLE", layer, {{10, N(x)}, {20, N(y)}, {30, "0"}, {40, N(real(1, 30))}}));
            break;
        case 4:
            d.model.push_back(Ent("TEXT", layer,
                                  {{10, N(x)},
                                   {20, N(y)},
                                   {30, "0"},
                                   {40, "2.5"},
                                   {1, "測点 No." + std::to_string(i)},
                                   {50, N(real(0, 90))}}));
            break;
        case 5:
            d.model.push_back(Ent("POINT", layer, {{10, N(x)}, {20, N(y)}, {30, N(real(0, 100))}}));
            break;
        default:
            d.model.push_back(
                Ent("INSERT", layer, {{2, "標識"}, {10, N(x)}, {20, N(y)}, {30, "0"}, {50, "30"}}));
            break;
        }
    }
    return d;
}

// The drawing as DXF groups, texts in code page 932.
std::string AsDxf(const dwgfile::TDrawing& d) {
    std::string s;
    auto g = [&](int code, const std::string& v) {
        s += std::to_string(code);
        s += "\r\n";
        s += std::string(ToAnsi(v).view());
        s += "\r\n";
    };
    auto entity = [&](const dwgfile::TEntity& e) {
        g(0, e.type);
        g(8, e.layer);
        for (const dwgfile::TGroup& x : e.body)
            g(x.code, x.Text());
    };
    g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1015"), g(0, "ENDSEC");
    g(0, "SECTION"), g(2, "TABLES"), g(0, "TABLE"), g(2, "LAYER");
    for (const dwgfile::TLayer& l : d.layers)
        g(0, "LAYER"), g(2, l.name), g(62, std::to_string(l.color)), g(6, l.ltype);
    g(0, "ENDTAB"), g(0, "ENDSEC"), g(0, "SECTION"), g(2, "BLOCKS");
    for (const dwgfile::TBlock& b : d.blocks) {
        g(0, "BLOCK"), g(8, "0"), g(2, b.name), g(70, "0"), g(10, "0"), g(20, "0"), g(30, "0"), g(3, b.name);
        for (const dwgfile::TEntity& e : b.entities)
            entity(e);
        g(0, "ENDBLK"), g(8, "0");
    }
    g(0, "ENDSEC"), g(0, "SECTION"), g(2, "ENTITIES");
    for (const dwgfile::TEntity& e : d.model)
        entity(e);
    g(0, "ENDSEC"), g(0, "EOF");
    return s;
}

const char* const kReleases[] = {"AC1015", "AC1018", "AC1032"};

struct TFiles {
    std::string Dir, Dxf, Dov;
    std::string Dwg[3], DwgBytes[3];
    double DwgMB[3] = {}, DxfMB = 0;
};

const TFiles& Files() {
    static const TFiles f = [] {
        TFiles r;
        r.Dir = kelbench::BenchFolder("dwgreadbench");
        const dwgfile::TDrawing d = Big(120000, 20261230);
        for (size_t i = 0; i < 3; ++i) {
            r.DwgBytes[i] = dwgfile::WriteDwg(d, kReleases[i]);
            r.Dwg[i] = r.Dir + "/big" + kReleases[i] + ".dwg";
            std::ofstream(r.Dwg[i], std::ios::binary) << r.DwgBytes[i];
            r.DwgMB[i] = double(r.DwgBytes[i].size()) / 1e6;
            std::fprintf(stderr, "DWG %s: %.1f MB\n", kReleases[i], r.DwgMB[i]);
        }
        const std::string dxf = AsDxf(d);
        r.Dxf = r.Dir + "/big.dxf";
        r.Dov = r.Dir + "/big.dov";
        std::ofstream(r.Dxf, std::ios::binary) << dxf;
        r.DxfMB = double(dxf.size()) / 1e6;
        std::fprintf(stderr, "DXF: %.1f MB, %zu entities\n", r.DxfMB, d.model.size());
        return r;
    }();
    // The generator's freed pieces merged now, and kept: the allocator
    // merges them at the first large request, which would else be the first
    // import's, paying for the setup (the reference, run later, does not).
    static const bool merged = [] {
        void* large = std::malloc(size_t(64) << 20);
        benchmark::DoNotOptimize(large);
        std::free(large);
        return true;
    }();
    (void)merged;
    return f;
}

// FNV-1a of a file's bytes, as 16 hexadecimal digits: the drawing written
// is the same from one build to the next.
std::string FileHash(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t h = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> c(in), end; c != end; ++c) {
        h ^= uint8_t(*c);
        h *= 1099511628211ull;
    }
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
}

void Rate(benchmark::State& state, double mb) {
    state.counters["MB/s"] = benchmark::Counter(mb * double(state.iterations()), benchmark::Counter::kIsRate);
}

// CPU time of the calling thread alone, in milliseconds: the part of an
// import that its worker threads do not take.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void ThreadCounter(benchmark::State& state, double ms) {
    state.counters["thread_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
}

void BM_ReadDwg(benchmark::State& state) {
    const TFiles& f = Files();
    const size_t i = size_t(state.range(0));
    for (auto _ : state) {
        const dwgfile::TReadDrawing r = dwgfile::ReadDwg(f.DwgBytes[i]);
        benchmark::DoNotOptimize(r.drawing.model.size());
    }
    Rate(state, f.DwgMB[i]);
}
BENCHMARK(BM_ReadDwg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DwgIn_Dwg(benchmark::State& state) {
    const TFiles& f = Files();
    const size_t i = size_t(state.range(0));
    const std::u16string in = Utf8ToUtf16(f.Dwg[i]), out = Utf8ToUtf16(f.Dov);
    const double t0 = ThreadMs();
    for (auto _ : state)
        if (brelDwgIn(in.c_str(), out.c_str(), 0, 20, nullptr, 0.01) != 0)
            state.SkipWithError("brelDwgIn failed");
    ThreadCounter(state, ThreadMs() - t0);
    Rate(state, f.DwgMB[i]);
    state.SetLabel("drawing " + FileHash(f.Dov));
}
BENCHMARK(BM_DwgIn_Dwg)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_DxfIn2_Dxf(benchmark::State& state) {
    const TFiles& f = Files();
    const double t0 = ThreadMs();
    for (auto _ : state)
        if (brelDxfIn2(ToAnsi(f.Dxf).c_str(), ToAnsi(f.Dov).c_str(), 0, 20, nullptr, 0.01) != 0)
            state.SkipWithError("brelDxfIn2 failed");
    ThreadCounter(state, ThreadMs() - t0);
    Rate(state, f.DxfMB);
}
BENCHMARK(BM_DxfIn2_Dxf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

KEL_BENCH_RATIO(
    "120 000 entities to .dov: the DWG 2000 through the DWG import over the DXF through the DXF import",
    "BM_DwgIn_Dwg/0", "BM_DxfIn2_Dxf");
KEL_BENCH_RATIO("the same, DWG 2004 (paged)", "BM_DwgIn_Dwg/1", "BM_DxfIn2_Dxf");
KEL_BENCH_RATIO("the same, DWG 2018 (paged)", "BM_DwgIn_Dwg/2", "BM_DxfIn2_Dxf");

// A drawing of the CAD program (about 3 800 figures: blocks, dimensions,
// splines, a hatch, a polyline of thousands of arcs) as it saved it: its
// DWG of release R14 (0) or 2013 (1, paged) through the DWG import and its
// DXF through the DXF import. Skipped without the shared data.
const char* const kCadDrawings[] = {"r14/example_r14", "2013/example_2013"};

std::string CadDrawing(int64_t i, const char* ext) {
    return std::string(KEL_SHARED_DATA_DIR) + "/dwg-drawings/" + kCadDrawings[i] + ext;
}

void BM_DwgIn_CadDrawing(benchmark::State& state) {
    const std::string dwg = CadDrawing(state.range(0), ".dwg");
    if (!std::filesystem::exists(dwg)) {
        state.SkipWithError(("no drawing " + dwg).c_str());
        return;
    }
    const std::u16string in = Utf8ToUtf16(dwg), out = Utf8ToUtf16(Files().Dir + "/cad.dov");
    const double t0 = ThreadMs();
    for (auto _ : state)
        if (brelDwgIn(in.c_str(), out.c_str(), 0, 20, nullptr, 0.01) != 0)
            state.SkipWithError("brelDwgIn failed");
    ThreadCounter(state, ThreadMs() - t0);
    Rate(state, double(std::filesystem::file_size(dwg)) / 1e6);
}
BENCHMARK(BM_DwgIn_CadDrawing)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_DxfIn2_CadDrawing(benchmark::State& state) {
    const std::string dxf = CadDrawing(state.range(0), ".dxf");
    if (!std::filesystem::exists(dxf)) {
        state.SkipWithError(("no drawing " + dxf).c_str());
        return;
    }
    const std::string out = Files().Dir + "/cad.dov";
    const double t0 = ThreadMs();
    for (auto _ : state)
        if (brelDxfIn2(ToAnsi(dxf).c_str(), ToAnsi(out).c_str(), 0, 20, nullptr, 0.01) != 0)
            state.SkipWithError("brelDxfIn2 failed");
    ThreadCounter(state, ThreadMs() - t0);
    Rate(state, double(std::filesystem::file_size(dxf)) / 1e6);
}
BENCHMARK(BM_DxfIn2_CadDrawing)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

KEL_BENCH_RATIO(
    "the CAD program's drawing, R14: its DWG through the DWG import over its DXF through the DXF import",
    "BM_DwgIn_CadDrawing/0", "BM_DxfIn2_CadDrawing/0");
KEL_BENCH_RATIO("the same, 2013 (paged)", "BM_DwgIn_CadDrawing/1", "BM_DxfIn2_CadDrawing/1");

} // namespace
