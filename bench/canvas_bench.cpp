// The drawing canvas with 1 million mixed figures (lines, 10-vertex
// polylines, arcs, texts): into a new file and into memory. References in
// the same program: saving the same drawing with brelMemToFile, and building
// it with the memory-building exports. Then the end of a memory drawing
// (identifiers, rectangles, area index) and dot hatching of a large outline.
#include "BenchFolder.h"
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "engine/canvas/DovCanvas.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/AreaIndex.h"

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>

using namespace kel;

namespace {

// CPU time of every thread of the process so far, in milliseconds.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added, and seconds and microseconds are both brought to
    // milliseconds: 2 s and 500,000 µs give 2000 + 500 = 2500. Only the difference of two calls is
    // of use here, since the figure counts from the start of the process.
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// The peak resident size of the process, in kilobytes on Linux. It is a high-water mark: it
// doesn't drop when memory is freed, so a difference of two calls shows only growth beyond every
// earlier peak.
int64_t MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string TempFile(const char* name) {
    return (kelbench::RunFolder() / name).string();
}

// Scratch vertices for the polylines in Draw, refilled for each one. The size must stay equal to
// the 10 used in Draw's loop and in its PlotPolyLine call.
TPointX gPts[10];

// Plots n figures, cycling through the four kinds by i % 4, so 1,000,000 gives 250,000 of each.
// Each figure starts 0.01 further along x, the last at 9999.99. The callers open the canvas first.
// DirectBuild must keep the same mix and coordinates, or the ratios compare different drawings.
void Draw(TDovCanvas& c, int n) {
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.01;
        switch (i % 4) {
        case 0:
            c.PlotLine(x, 0, x + 1.5, 2);
            break;
        case 1:
            for (int k = 0; k < 10; ++k)
                gPts[k] = TPointX(x + k, k * 0.5, 0);
            c.PlotPolyLine(10, gPts);
            break;
        case 2:
            c.PlotArc(x, 5, 2.5, 0, 1.5, 0);
            break;
        default:
            c.PlotText(x, 7, 0, 2.5, "No.12+5.00");
            break;
        }
    }
}

// The same drawing through the memory-building exports.
void DirectBuild(TPlotCtl* p, int n) {
    InitDrawingDefaults(p);
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.01;
        THeader* h = brelAddHeader_mem(p, 0);
        h->bPlot = true;
        h->nColor = 7;
        switch (i % 4) {
        case 0: {
            h->nType = BREL_LINE;
            auto* l = static_cast<TLine*>(BrelAllocMem(sizeof(TLine)));
            *l = TLine{x, 0, 0, x + 1.5, 2, 0};
            h->lpData = l;
            break;
        }
        case 1: {
            h->nType = BREL_POLYLINE;
            auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
            // The vertices are a separate allocation from the polyline record, so each polyline
            // costs two allocations besides its header; a text does too, for its characters.
            pl->lpPoint = static_cast<TPointX*>(BrelAllocArray(10, sizeof(TPointX)));
            pl->nN = 10;
            for (int k = 0; k < 10; ++k)
                pl->lpPoint[k] = TPointX(x + k, k * 0.5, 0);
            h->lpData = pl;
            break;
        }
        case 2: {
            h->nType = BREL_CIRCLE;
            auto* c = static_cast<TCircle*>(BrelAllocMem(sizeof(TCircle)));
            c->dX = x;
            c->dY = 5;
            c->dR = 2.5;
            // Matches the canvas call for the same i: centre (x, 5), radius 2.5, end value 1.5.
            c->dS2 = 1.5;
            h->lpData = c;
            break;
        }
        default: {
            h->nType = BREL_TEXT;
            auto* t = static_cast<TText*>(BrelAllocMem(sizeof(TText)));
            const char* s = "No.12+5.00";
            t->lpStr = static_cast<char*>(BrelAllocMem(std::strlen(s) + 1));
            std::memcpy(t->lpStr, s, std::strlen(s));
            // The length leaves out the terminator: 10 for this string, in a buffer of 11 bytes.
            t->nLen[0] = int16_t(std::strlen(s));
            t->dX = x;
            t->dY = 7;
            t->dHeight = 2.5;
            h->lpData = t;
            break;
        }
        }
    }
}

// Times the whole life of a canvas writing to disk: opening, plotting, EndWriteData and
// destruction. Every iteration writes to the same path, and the file is removed only after the
// last.
void BM_CanvasToFile(benchmark::State& state) {
    brelSetDOVFileVer(2);
    const int n = int(state.range(0));
    const std::string f = TempFile("canvas_bench_stream.dov");
    // Taken before the loop, so the counter shows how far the streaming raises the process's peak.
    // Rows run earlier have already raised that mark, and a smaller need than theirs shows as 0.
    const int64_t rss0 = MaxRssKb();
    for (auto _ : state) {
        TDovCanvas c;
        c._BeginWriteData(f.c_str(), "bench");
        Draw(c, n);
        c.EndWriteData();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["rss_growth_MB"] = double(MaxRssKb() - rss0) / 1024.0;
    std::filesystem::remove(f);
}

void BM_MemToFileReference(benchmark::State& state) {
    brelSetDOVFileVer(2);
    const int n = int(state.range(0));
    const std::string f = TempFile("canvas_bench_save.dov");
    TPlotCtl* p = NewPlotCtl();
    // Built once, outside the timed loop, so this row measures saving alone, while BM_CanvasToFile
    // also pays for producing the figures.
    DirectBuild(p, n);
    for (auto _ : state)
        benchmark::DoNotOptimize(brelMemToFile(f.c_str(), p));
    state.SetItemsProcessed(state.iterations() * n);
    DeletePlotCtl(p);
    std::filesystem::remove(f);
}

// Creating and deleting the drawing are untimed; the canvas's construction, plotting and
// destruction are timed. EndWriteData isn't called here, as BM_EndWriteData measures it by itself.
void BM_CanvasToMemory(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TPlotCtl* p = NewPlotCtl();
        state.ResumeTiming();
        {
            // The canvas goes before the drawing: freeing it after the
            // drawing would charge the allocator's tidying of the drawing's
            // freed memory to the canvas.
            TDovCanvas c;
            c.BeginWriteDataMem(p, "bench");
            Draw(c, n);
        }
        state.PauseTiming();
        DeletePlotCtl(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DirectBuildReference(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TPlotCtl* p = NewPlotCtl();
        state.ResumeTiming();
        DirectBuild(p, n);
        state.PauseTiming();
        DeletePlotCtl(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_EndWriteData(benchmark::State& state) {
    const int n = int(state.range(0));
    double cpu = 0; // all threads: the rectangles and the index are made in parallel
    for (auto _ : state) {
        state.PauseTiming();
        TPlotCtl* p = NewPlotCtl();
        // Held by pointer so that it can be destroyed at a chosen point, inside the untimed
        // stretch and before the drawing it writes to.
        auto c = std::make_unique<TDovCanvas>();
        c->BeginWriteDataMem(p, "bench");
        const TDiskSetPaper paper{297, 420, 10, 10, 10, 10, 1};
        c->addViewAngle(1, 500, "v", 0, 0, 0, 0, 0, &paper);
        Draw(*c, n);
        state.ResumeTiming();
        // Read right beside the call, after the untimed setup, so the CPU spent in Draw stays out
        // of the sum. A CPU figure well above the row's wall time shows work spread over several
        // threads.
        const double cpu0 = ProcessCpuMs();
        c->EndWriteData();
        cpu += ProcessCpuMs() - cpu0;
        state.PauseTiming();
        // Canvas and drawing freed untimed, the canvas first (see above).
        c.reset();
        DeletePlotCtl(p);
        state.ResumeTiming();
    }
    // The sum over all iterations, divided back to one run.
    state.counters["process_cpu_ms"] = cpu / double(state.iterations());
}

// The part of EndWriteData that belongs to the rendering module.
void BM_UpdateDRectOnly(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TPlotCtl* p = NewPlotCtl();
        DirectBuild(p, n);
        state.ResumeTiming();
        // The same 500 as the view scale in BM_EndWriteData, on the same number and mix of
        // figures, so the two rows can be set side by side.
        brelUpdateDRect(p, 500);
        state.PauseTiming();
        DeletePlotCtl(p);
        state.ResumeTiming();
    }
}

void BM_Hatch2Dot(benchmark::State& state) {
    // A 1,000-vertex outline about 200 m across, dots every 1 mm at 1:500.
    TMakePolyline outline;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * std::numbers::pi * i / 1000;
        // The radius swings between 95 and 105 in seven waves, which makes the outline non-convex.
        // The first vertex is (100, 0), and it isn't repeated at the end.
        const double r = 100 + 5 * std::sin(7 * a);
        outline.AddPoint(r * std::cos(a), r * std::sin(a), 0);
    }
    int64_t figures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TPlotCtl* p = NewPlotCtl();
        TDovCanvas c;
        c.BeginWriteDataMem(p, "hatch");
        const TDiskSetPaper paper{297, 420, 10, 10, 10, 10, 1};
        c.addViewAngle(1, 500, "v", 0, 0, 0, 0, 0, &paper);
        state.ResumeTiming();
        c.PlotHatch2(outline, true, hteDot, 1.0, 0, 0.3, 0);
        state.PauseTiming();
        // Reset in each iteration, so the counter holds the figures of one hatch and not a sum
        // over the runs. The count walks every header of every block, with the clock stopped.
        figures = 0;
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                ++figures;
        DeletePlotCtl(p);
        state.ResumeTiming();
    }
    state.counters["figures"] = double(figures);
}

} // namespace

// The argument becomes part of the row's name, as in BM_CanvasToFile/1000000, which the ratio
// lines below refer to; changing a size here means changing it there. The smaller size runs first,
// so its peak memory is already in the baseline of the larger.
BENCHMARK(BM_CanvasToFile)->Arg(250000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemToFileReference)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasToMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectBuildReference)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndWriteData)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateDRectOnly)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
// No size argument: the outline and dot spacing are fixed in the function.
BENCHMARK(BM_Hatch2Dot)->Iterations(2)->Unit(benchmark::kMillisecond);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("1 M figures into a new file, the canvas beside brelMemToFile", "BM_CanvasToFile/1000000",
                "BM_MemToFileReference/1000000");
// Both rows leave out creating and deleting the drawing, so the ratio shows what the canvas adds
// over filling the records by hand.
KEL_BENCH_RATIO("1 M figures into memory, the canvas beside the memory-building exports",
                "BM_CanvasToMemory/1000000", "BM_DirectBuildReference/1000000");
