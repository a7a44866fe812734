// The boundary-line sub-editor opened to its first frame over a drawing of
// the bench's 100 000 figures, with 10 boundary lists of 1 000 points each,
// through the export a host calls (drawing loaded, copies of the lists
// made, window shown, fitted and painted, closed unchanged); against the
// plain edit window opened on the same file to its first frame. And grid
// fitting of the bench's 1 M figures through the window's whole-drawing
// transform, against the same affine map applied directly to arrays of
// all the drawing's coordinates.
#include "BigDrawing.h"
#include "Ratio.h"
#include "engine/dov/DovFile.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/subeditors/GridFitting.h"
#include "engine/subeditors/SubEditorExports.h"
#include "engine/subeditors/ui/SubEditorWindowExports.h"
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/sys/Codec.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace kel {
namespace {

QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "subeditors_window_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    gdi::InstallQtDIBSections();
    return *app;
}

// The bench drawing of 100 000 figures (BigDrawing.h) as a file.
const std::string& BigFile() {
    static const std::string file = [] {
        const std::string f = (std::filesystem::temp_directory_path() / "kel_bench_subeditor.dov").string();
        bench::TBig b = bench::Build(100000);
        b.plot->lpViewAngle[0]->nNo = 1;
        b.plot->lpViewAngle[1] = nullptr;
        SaveDrawingFileW(Utf8ToUtf16(f).c_str(), b.plot);
        return f;
    }();
    return file;
}

std::vector<TKelRef<IRvPolylineList>> Lists() {
    std::vector<TKelRef<IRvPolylineList>> lists;
    for (int t = 0; t < 10; ++t) {
        auto l = TKelRef<IRvPolylineList>::Adopt(brelCreatePolylineList());
        l->Add();
        for (int i = 0; i < 1000; ++i)
            l->GetItems(0)->Add(1000 + t * 800 + 500 * std::cos(i * 0.00628),
                                5000 + 500 * std::sin(i * 0.00628), 0);
        l->SetModified(false);
        lists.push_back(l);
    }
    return lists;
}

void BM_BoundaryEditorToFirstFrame(benchmark::State& st) {
    WidgetApp();
    const std::string file = BigFile();
    auto lists = Lists();
    std::vector<IRvPolylineList*> raw;
    for (auto& l : lists)
        raw.push_back(l.get());
    for (auto _ : st) {
        QTimer::singleShot(0, [] {
            TKelAD00Form* f = TKelAD00Form::LiveForms().back();
            f->PaintBox->repaint();
            f->close();
        });
        brelOpenEditPolyForm2(ToAnsi(file).c_str(), raw.data(), int32_t(raw.size()), nullptr, "", 0);
    }
}

void BM_EditWindowToFirstFrame(benchmark::State& st) {
    WidgetApp();
    const std::string file = BigFile();
    for (auto _ : st) {
        auto form = std::make_unique<TKelAD00Form>(NewPlotCtl(), true);
        TDovFileList e{};
        std::memcpy(e.lpFileName, file.c_str(), std::min<size_t>(file.size(), 259));
        form->Model().SetDovList(1, &e);
        form->Model().SetZuIdx(0);
        form->resize(800, 600);
        form->show();
        form->Model().AutoZoom();
        form->DovPlot();
        QApplication::processEvents();
        form->PaintBox->repaint();
        benchmark::DoNotOptimize(form->BackImage().constBits());
    }
}

BENCHMARK(BM_BoundaryEditorToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

KEL_BENCH_RATIO("boundary sub-editor to its first frame over the plain edit window on the same drawing",
                "BM_BoundaryEditorToFirstFrame", "BM_EditWindowToFirstFrame");

// A fit that turns by 0.3 degrees, scales by 1.0002 and moves by (12, -7);
// the next iteration undoes it, so the drawing stays where it was.
TGridAdjust Fit(bool back) {
    TGridAdjust a;
    a.mx = back ? -12 : 12;
    a.my = back ? 7 : -7;
    a.r = (back ? -0.3 : 0.3) * 3.14159265358979 / 180;
    a.s = back ? 1 / 1.0002 : 1.0002;
    return a;
}

void BM_GridFitting1M(benchmark::State& state) {
    bench::TBig& big = bench::Big();
    static const std::shared_ptr<TEditWindow> w = TEditWindow::Create(big.plot, false);
    bool back = false;
    for (auto _ : state) {
        ApplyGridAdjust(*w, TPointD(5000, 5000), Fit(back));
        back = !back;
        benchmark::DoNotOptimize(big.plot->lpTopBlock);
    }
    state.counters["figures"] = 1e6;
}

// Every coordinate pair of the same drawing (line ends, polyline vertices,
// arc and text positions) through the same map, in place.
void BM_GridFittingDirect1M(benchmark::State& state) {
    std::vector<double> xs, ys;
    for (TBlock* b = bench::Big().plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nType == BREL_LINE) {
                const auto* l = static_cast<const TLine*>(h->lpData);
                xs.insert(xs.end(), {l->dX1, l->dX2});
                ys.insert(ys.end(), {l->dY1, l->dY2});
            } else if (h->nType == BREL_POLYLINE) {
                const auto* p = static_cast<const TPolyLine*>(h->lpData);
                for (int32_t k = 0; k < p->nN; ++k) {
                    xs.push_back(p->lpPoint[k].dX);
                    ys.push_back(p->lpPoint[k].dY);
                }
            } else if (h->nType == BREL_CIRCLE) {
                xs.push_back(static_cast<const TCircle*>(h->lpData)->dX);
                ys.push_back(static_cast<const TCircle*>(h->lpData)->dY);
            } else if (h->nType == BREL_TEXT) {
                xs.push_back(static_cast<const TText*>(h->lpData)->dX);
                ys.push_back(static_cast<const TText*>(h->lpData)->dY);
            }
        }
    bool back = false;
    for (auto _ : state) {
        const TGridAdjust a = Fit(back);
        const double c = std::cos(a.r) * a.s, sn = std::sin(a.r) * a.s;
        for (size_t i = 0; i < xs.size(); ++i) {
            const double dx = xs[i] - 5000, dy = ys[i] - 5000;
            xs[i] = 5000 + a.mx + c * dx - sn * dy;
            ys[i] = 5000 + a.my + sn * dx + c * dy;
        }
        back = !back;
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
    }
    state.counters["points"] = double(xs.size());
}

BENCHMARK(BM_GridFitting1M)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_GridFittingDirect1M)->Unit(benchmark::kMillisecond)->Iterations(6);

KEL_BENCH_RATIO("grid fitting of 1 M figures through the window over the same map on arrays",
                "BM_GridFitting1M", "BM_GridFittingDirect1M");

} // namespace
} // namespace kel
