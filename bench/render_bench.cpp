// Rendering a large drawing: 1 M figures over 10 x 10 km (700k lines, 200k
// polylines of 10 vertices, 50k arcs, 50k texts, a fifth of the texts
// turned; 64 layers, solid and dashed styles) into 4000 x 3000 pixels,
// through the plot pipeline on an image, on the null device and in a 1 %
// window, the rectangle and index build, and a 100k-figure sheet. The
// reference draws the same figures with a direct QPainter loop. The 1 %
// window also over the road plan and the clustered site of
// BenchDrawings.h (10^6 figures each).
#include "BigDrawing.h"
#include "PerfWindow.h"
#include "QPainterFigures.h"
#include "engine/dov/DovFile.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/sys/Codec.h"
#include "platform/sys/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>

namespace kel {
namespace {

using namespace kel::bench;

void PlotInto(gdi::TGdiDevice* dev, double x0, double y0, double size, TBig& b = Big()) {
    TMgrCtrl ctl{};
    FitCtrl(ctl, dev, x0, y0, size);
    const gdi::TGdiRect frame{0, 0, kW, kH};
    brelPlot(&ctl, b.plot, &frame);
}

// FNV-1a over an image's pixels, row by row (the picture, whatever the
// padding): equal before and after a change that keeps the picture.
uint64_t ImageHash(const QImage& img) {
    uint64_t h = 14695981039346656037ull;
    const qsizetype row = qsizetype(img.width()) * (img.depth() / 8);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* b = img.constScanLine(y);
        for (qsizetype k = 0; k < row; ++k)
            h = (h ^ b[k]) * 1099511628211ull;
    }
    return h;
}

// Shown as a counter: the hash folded into the 53 bits a double holds.
double HashCounter(uint64_t h) {
    return double((h ^ (h >> 53)) & ((uint64_t(1) << 53) - 1));
}

// CPU time of every thread of the process, in milliseconds (the pool's
// threads work for the plot too: on one core their time is its wall time).
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The whole drawing and the 1 % window (1 km square at 4 km, 4 km), each
// plotted onto a fresh image (its hash into *hash when asked).
void PlotFullImage(uint64_t* hash = nullptr) {
    gdi::TQtImageDevice dev(kW, kH);
    PlotInto(&dev, 0, 0, 10000);
    dev.End();
    benchmark::DoNotOptimize(dev.Image().constBits());
    if (hash)
        *hash = ImageHash(dev.Image());
}

void PlotWindowImage(uint64_t* hash = nullptr, TBig& b = Big()) {
    gdi::TQtImageDevice dev(kW, kH);
    PlotInto(&dev, 4000, 4000, 1000, b);
    dev.End();
    if (hash)
        *hash = ImageHash(dev.Image());
}

// The figures whose world rectangle meets the 1 % window (X 4 to 5 km up
// the image, Y 4 km to 4 km and a third across it).
double FiguresInWindow(const TBig& b) {
    size_t n = 0;
    for (TBlock* blk = b.plot->lpTopBlock; blk; blk = blk->lpNext)
        for (THeader* h = blk->lpTop; h; h = h->lpNext)
            n += h->dRect[1].dX >= 4000 && h->dRect[0].dX <= 5000 && h->dRect[1].dY >= 4000 &&
                         h->dRect[0].dY <= 4000 + 1000.0 * kW / kH
                     ? 1
                     : 0;
    return double(n);
}

void BM_PlotFullView(benchmark::State& st) {
    App();
    Big();
    for (auto _ : st)
        PlotFullImage();
    // The picture, from a plot outside the timing.
    uint64_t hash = 0;
    PlotFullImage(&hash);
    st.counters["image_hash"] = HashCounter(hash);
}

void BM_PlotNullDevice(benchmark::State& st) {
    App();
    Big();
    for (auto _ : st) {
        gdi::TNullDevice dev(kW, kH);
        PlotInto(&dev, 0, 0, 10000);
    }
}

// The window plotted again, as when the user pans or redraws it: the first
// plot at this view (texts of this size are new to every thread's masks)
// is timed apart and reported as first_plot_ms.
void PlotOnePercentWindow(benchmark::State& st, TBenchDrawing kind) {
    App();
    TBig& b = BenchDrawing(kind);
    const auto plot = [&b] { PlotWindowImage(nullptr, b); };
    const auto t0 = std::chrono::steady_clock::now();
    plot();
    const double first =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const TRectPassStats before = GetRectPassStats();
    const double cpu0 = ProcessCpuMs();
    {
        const TPerfWindow perf; // the redraws alone, not the first plot (PerfWindow.h)
        for (auto _ : st)
            plot();
    }
    st.counters["process_cpu_ms"] = (ProcessCpuMs() - cpu0) / double(st.iterations());
    const TRectPassStats after = GetRectPassStats();
    uint64_t hash = 0;
    PlotWindowImage(&hash, b);
    st.counters["image_hash"] = HashCounter(hash);
    st.counters["first_plot_ms"] = first;
    // Redraws whose rectangle pass walked the chains (none, unless a
    // record was freed in between).
    st.counters["walked_passes"] = double(after.Walked - before.Walked);
    // Redraws whose rectangle pass left its world steps out (all, as the
    // drawing and the view stay as they were).
    st.counters["skipped_steps"] = double(after.StepsSkipped - before.StepsSkipped);
    st.counters["figures_in_window"] = FiguresInWindow(b);
    st.SetLabel(BenchDrawingName(kind));
}

void BM_PlotOnePercentWindow(benchmark::State& st) {
    PlotOnePercentWindow(st, TBenchDrawing::Uniform);
}
void BM_PlotOnePercentWindowRoadPlan(benchmark::State& st) {
    PlotOnePercentWindow(st, TBenchDrawing::RoadPlan);
}
void BM_PlotOnePercentWindowSite(benchmark::State& st) {
    PlotOnePercentWindow(st, TBenchDrawing::Site);
}

// The road plan's window redrawn in horizontal bands one after the other
// (on one core the pool's threads take turns): what drawing the window band
// by band costs beside the one pass above, every band walking the figures
// that reach its rows (the picture is the same, image_hash).
void BM_PlotOnePercentWindowRoadPlanInBands(benchmark::State& st) {
    SetPlotBands(int(st.range(0)));
    PlotOnePercentWindow(st, TBenchDrawing::RoadPlan);
    SetPlotBands(0);
}

// The circles and arcs of the clustered site that meet its 1 % window,
// each plotted on its own onto one image at the window's view, solid ones
// (st.range(0) 0) or the others (1): the part of the site's redraw that
// they take.
void BM_SiteWindowCirclesAlone(benchmark::State& st) {
    App();
    TBig& b = BenchDrawing(TBenchDrawing::Site);
    std::vector<THeader*> circles;
    for (TBlock* blk = b.plot->lpTopBlock; blk; blk = blk->lpNext)
        for (THeader* h = blk->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_CIRCLE && (h->nAttr == 0) == (st.range(0) == 0) && h->dRect[1].dX >= 4000 &&
                h->dRect[0].dX <= 5000 && h->dRect[1].dY >= 4000 && h->dRect[0].dY <= 4000 + 1000.0 * kW / kH)
                circles.push_back(h);
    gdi::TQtImageDevice dev(kW, kH);
    TMgrCtrl ctl{};
    FitCtrl(ctl, &dev, 4000, 4000, 1000);
    const gdi::TGdiRect frame{0, 0, kW, kH};
    {
        const TPerfWindow perf; // the plots alone (PerfWindow.h)
        for (auto _ : st)
            for (THeader* h : circles)
                brelOnePlotStd(&ctl, b.plot, h, &frame);
    }
    dev.End();
    st.counters["image_hash"] = HashCounter(ImageHash(dev.Image()));
    st.counters["circles"] = double(circles.size());
}

// The arcs in and around the 1 % window alone, each plotted on its own onto
// one image at the window's view: the part of its plot that arcs take.
void BM_WindowArcsAlone(benchmark::State& st) {
    App();
    TBig& b = Big();
    std::vector<THeader*> arcs;
    for (TBlock* blk = b.plot->lpTopBlock; blk; blk = blk->lpNext)
        for (THeader* h = blk->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_CIRCLE) {
                const auto* c = static_cast<const TCircle*>(h->lpData);
                if (c->dX > 3950 && c->dX < 5050 && c->dY > 3950 && c->dY < 5400)
                    arcs.push_back(h);
            }
    gdi::TQtImageDevice dev(kW, kH);
    TMgrCtrl ctl{};
    FitCtrl(ctl, &dev, 4000, 4000, 1000);
    const gdi::TGdiRect frame{0, 0, kW, kH};
    for (auto _ : st)
        for (THeader* h : arcs)
            brelOnePlotStd(&ctl, b.plot, h, &frame);
    dev.End();
    st.counters["arcs"] = double(arcs.size());
}

// What a window plot costs besides the plot: the fresh image it is drawn
// on (allocated, filled, ended), as PlotWindowImage makes it.
void BM_FreshWindowImage(benchmark::State& st) {
    App();
    for (auto _ : st) {
        gdi::TQtImageDevice dev(kW, kH);
        dev.End();
        benchmark::DoNotOptimize(dev.Image().constBits());
    }
}

// The window redrawn after an edit: a record freed before each plot makes
// its rectangle pass walk the chains again.
void BM_PlotOnePercentWindowAfterEdit(benchmark::State& st) {
    App();
    Big();
    const auto plot = [] {
        BrelFreeMem(BrelAllocMem(16));
        PlotWindowImage();
    };
    plot();
    const TRectPassStats before = GetRectPassStats();
    const double cpu0 = ProcessCpuMs();
    for (auto _ : st)
        plot();
    st.counters["process_cpu_ms"] = (ProcessCpuMs() - cpu0) / double(st.iterations());
    st.counters["walked_passes"] = double(GetRectPassStats().Walked - before.Walked);
}

void BM_RectanglesAndIndex(benchmark::State& st) {
    App();
    TBig& b = Big();
    gdi::TNullDevice dev(kW, kH);
    TMgrCtrl ctl{};
    FitCtrl(ctl, &dev, 0, 0, 10000);
    for (auto _ : st) {
        b.plot->nRangeFlg = 0;
        brelUpdateDRect(b.plot, 1000);
        brelCalcRect(&ctl, b.plot);
    }
}

void BM_CalcRectOnly(benchmark::State& st) {
    App();
    TBig& b = Big();
    gdi::TNullDevice dev(kW, kH);
    TMgrCtrl ctl{};
    FitCtrl(ctl, &dev, 0, 0, 10000);
    for (auto _ : st)
        brelCalcRect(&ctl, b.plot);
}

void BM_Sheet100k(benchmark::State& st) {
    App();
    static TBig sheet = Build(100000);
    for (auto _ : st) {
        gdi::TQtImageDevice dev(kW, kH);
        TMgrCtrl ctl{};
        FitCtrl(ctl, &dev, 0, 0, 10000);
        const gdi::TGdiRect frame{0, 0, kW, kH};
        brelPlot(&ctl, sheet.plot, &frame);
        dev.End();
    }
}

// The reference: the same figures straight through QPainter on one
// thread, the texts at a given pixel height, in one font or (asPlotted) in
// the fonts the plot prints them in: its text styles 0 and 1 (the figure's
// attribute), fixed pitch, without antialiasing or shaping.
class TReference {
public:
    TReference(int textPx, bool asPlotted)
        : FAsPlotted(asPlotted), FFonts{QFont(QStringLiteral("Noto Sans CJK JP")),
                                        QFont(QStringLiteral("Noto Serif CJK JP"))} {
        for (QFont& font : FFonts) {
            font.setPixelSize(textPx);
            if (asPlotted) {
                font.setFixedPitch(true);
                font.setStyleHint(QFont::Monospace);
                font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::NoAntialias));
            }
        }
    }
    void Draw() const;

private:
    bool FAsPlotted;
    QFont FFonts[2];
};

void TReference::Draw() const {
    TBig& b = Big();
    const bool asPlotted = FAsPlotted;
    const QFont* fonts = FFonts;
    const double f = kH / 10000.0; // pixels per metre
    const auto px = [&](double Y) { return Y * f; };
    const auto py = [&](double X) { return kH - 1 - X * f; };
    const QString label = QString::fromUtf8("測点12");
    {
        QImage img(kW, kH, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(fonts[0]);
        QPen pen;
        for (TBlock* blk = b.plot->lpTopBlock; blk; blk = blk->lpNext)
            for (THeader* h = blk->lpTop; h; h = h->lpNext) {
                DrawBenchFigure(
                    p, pen, h, [&](double X, double Y) { return QPointF(px(Y), py(X)); }, f, label,
                    [&](const THeader* t) {
                        if (asPlotted)
                            p.setFont(fonts[t->nAttr == 1 ? 1 : 0]);
                    });
            }
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void ReferenceQPainter(benchmark::State& st, int textPx, bool asPlotted = false) {
    App();
    Big();
    const TReference ref(textPx, asPlotted);
    for (auto _ : st)
        ref.Draw();
}

double MsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The reference (texts as plotted) and the plot's cases one after the
// other in every iteration, so that the machine's load falls on both
// alike; wall times and their ratios.
void BM_AlternatingWithReference(benchmark::State& st) {
    App();
    Big();
    const TReference ref(int(std::lround(2.5 * 96 / 25.4)), true);
    double r = 0, full = 0, null = 0, window = 0;
    for (auto _ : st) {
        r += MsOf([&] { ref.Draw(); });
        full += MsOf([] { PlotFullImage(); });
        null += MsOf([] {
            gdi::TNullDevice dev(kW, kH);
            PlotInto(&dev, 0, 0, 10000);
        });
        window += MsOf([] { PlotWindowImage(); });
    }
    const double n = double(st.iterations());
    const TPlotBandStats bands = GetPlotBandStats();
    st.counters["banded_plots"] = double(bands.Banded);
    st.counters["redrawn_plots"] = double(bands.Redrawn);
    st.counters["reference_ms"] = r / n;
    st.counters["full_ms"] = full / n;
    st.counters["null_ms"] = null / n;
    st.counters["window_ms"] = window / n;
    st.counters["full_ratio"] = full / r;
    st.counters["null_ratio"] = null / r;
    st.counters["pool_workers"] = dwaGetThreadPool().MaxWorkers();
}

// Texts as 2.5 m at 1:1000 (under one pixel here).
void BM_ReferenceQPainter(benchmark::State& st) {
    ReferenceQPainter(st, std::max(1, int(2.5 * 1000 / 1000 * (kH / 10000.0))));
}

// Texts as the full view prints them: 2.5 mm of paper on the 96 dpi image
// (9 pixels), in the fonts of their styles.
void BM_ReferenceQPainterPlotTexts(benchmark::State& st) {
    ReferenceQPainter(st, int(std::lround(2.5 * 96 / 25.4)), true);
}

// Wall time throughout: the plot runs on the pool's threads.
BENCHMARK(BM_AlternatingWithReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReferenceQPainter)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReferenceQPainterPlotTexts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_AlternatingWithReference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlotFullView)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlotNullDevice)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlotOnePercentWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotOnePercentWindowRoadPlan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotOnePercentWindowSite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotOnePercentWindowRoadPlanInBands)
    ->Arg(8)
    ->Arg(46)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_WindowArcsAlone)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SiteWindowCirclesAlone)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_FreshWindowImage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotOnePercentWindowAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RectanglesAndIndex)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CalcRectOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Sheet100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace kel
