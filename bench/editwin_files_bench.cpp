// The edit window's files and measurements on pages of 1 M figures (the
// shared bench drawing): switching to a page read from its file beside the
// plain file read, saving the shown page beside the drawing file writer,
// the bounding box of the visible figures beside a plain loop over every
// figure's outline, the automatic scale of the whole drawing and the whole
// drawing on A1 as PDF.
#include "BigDrawing.h"
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "engine/drawing/FigureOutline.h"
#include "engine/editwin/DrawingMeasures.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/qt/RenderOutput.h"
#include "platform/sys/Codec.h"

#include <filesystem>
#include <limits>
#include <unistd.h>
#include <vector>

using namespace kel;

namespace {

namespace fs = std::filesystem;

// The bench's folder, removed with its files when the program ends.
struct TBenchFolder {
    std::string Path;
    TBenchFolder() {
        const fs::path p =
            fs::temp_directory_path() / ("kel-editwin-files-bench-" + std::to_string(::getpid()));
        fs::create_directories(p);
        Path = p.string();
    }
    ~TBenchFolder() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

std::string Folder() {
    static const TBenchFolder d;
    return d.Path;
}

// Two page files of the bench drawing, written once.
const std::string& PageFile(int i) {
    static const std::vector<std::string> names = [] {
        bench::App();
        std::vector<std::string> f;
        for (int k = 0; k < 2; ++k) {
            f.push_back(Folder() + "/page" + std::to_string(k) + ".dov");
            brelMemToFile(f.back().c_str(), bench::Big().plot);
        }
        return f;
    }();
    return names[size_t(i)];
}

std::shared_ptr<TEditWindow>& Window() {
    static std::shared_ptr<TEditWindow> w = [] {
        auto win = TEditWindow::Create(NewPlotCtl(), true);
        TDovFileList pages[2]{};
        for (int k = 0; k < 2; ++k)
            pages[k].SetData(AnsiString(PageFile(k)), AnsiString("p" + std::to_string(k)));
        win->SetDovList(2, pages);
        win->SetZuIdx(0);
        return win;
    }();
    return w;
}

// A page switch: the other page read from its file and shown.
void BM_PageSwitch(benchmark::State& state) {
    TEditWindow& w = *Window();
    for (auto _ : state) {
        w.SetZuIdx(1 - w.ZuIdx());
        benchmark::DoNotOptimize(w.GetPlotCtl());
    }
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond)->Iterations(4);

// Reference: the page file read into a fresh drawing.
void BM_FileRead(benchmark::State& state) {
    const std::string& f = PageFile(0);
    for (auto _ : state) {
        TPlotCtl* p = NewPlotCtl();
        brelFileToMem(f.c_str(), p);
        benchmark::DoNotOptimize(p->lpTopBlock);
        DeletePlotCtl(p);
    }
}
BENCHMARK(BM_FileRead)->Unit(benchmark::kMillisecond)->Iterations(4);

// Saving the shown page in the own format through the window.
void BM_WindowSave(benchmark::State& state) {
    TEditWindow& w = *Window();
    const std::string out = Folder() + "/saved.dov";
    for (auto _ : state)
        benchmark::DoNotOptimize(w.SaveFileCore(w.ZuIdx(), out, nullptr));
}
BENCHMARK(BM_WindowSave)->Unit(benchmark::kMillisecond)->Iterations(4);

// Reference: the drawing file writer on the same drawing.
void BM_DrawingSave(benchmark::State& state) {
    TEditWindow& w = *Window();
    const std::string out = Folder() + "/plain.dov";
    for (auto _ : state)
        benchmark::DoNotOptimize(brelMemToFile(out.c_str(), w.GetPlotCtl()));
}
BENCHMARK(BM_DrawingSave)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_BoundingBox(benchmark::State& state) {
    bench::App();
    TPlotCtl* p = bench::Big().plot;
    for (auto _ : state) {
        TPointX lo, hi;
        benchmark::DoNotOptimize(brelGetBoundingBox_Mem(p, &lo, &hi));
    }
}
BENCHMARK(BM_BoundingBox)->Unit(benchmark::kMillisecond);

// Reference: every figure's outline points, without the visibility test.
void BM_OutlineLoop(benchmark::State& state) {
    bench::App();
    TPlotCtl* p = bench::Big().plot;
    for (auto _ : state) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                TPolyLine pl;
                HeaderToPolyLine(h, pl);
                for (int32_t i = 0; i < pl.nN; ++i) {
                    lo = std::min(lo, pl.lpPoint[i].dX);
                    hi = std::max(hi, pl.lpPoint[i].dX);
                }
                FreePolyLine(pl);
            }
        benchmark::DoNotOptimize(lo + hi);
    }
}
BENCHMARK(BM_OutlineLoop)->Unit(benchmark::kMillisecond);

void BM_AutoScale(benchmark::State& state) {
    bench::App();
    TPlotCtl* p = bench::Big().plot;
    for (auto _ : state)
        benchmark::DoNotOptimize(brelAutoScale_Mem(p, true, 100));
}
BENCHMARK(BM_AutoScale)->Unit(benchmark::kMillisecond);

// The whole drawing on A1 as a one-page PDF.
void BM_A1ToPdf(benchmark::State& state) {
    bench::App();
    TPlotCtl* p = bench::Big().plot;
    TSetViewAngle* v = p->lpViewAngle[0];
    const TDiskSetPaper before = v->PaperSize;
    TDiskSetPaper a1{};
    a1.nWidth = 841;
    a1.nHeight = 594;
    v->PaperSize = a1;
    const QString out = QString::fromStdString(Folder() + "/a1.pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderToPdf(p, out));
    v->PaperSize = before;
}
BENCHMARK(BM_A1ToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

KEL_BENCH_RATIO("page switch (1 M figures), beside the plain file read", "BM_PageSwitch", "BM_FileRead");
KEL_BENCH_RATIO("saving the shown page, beside the drawing file writer", "BM_WindowSave", "BM_DrawingSave");
KEL_BENCH_RATIO("bounding box of 1 M figures, beside a plain outline loop", "BM_BoundingBox",
                "BM_OutlineLoop");
