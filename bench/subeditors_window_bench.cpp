// The boundary-line sub-editor opened to its first frame over a drawing of
// the bench's 100 000 figures, with 10 boundary lists of 1 000 points each,
// through the export a host calls (drawing loaded, copies of the lists
// made, window shown, fitted and painted, closed unchanged); against the
// plain edit window opened on the same file to its first frame.
#include "BigDrawing.h"
#include "Ratio.h"
#include "engine/dov/DovFile.h"
#include "engine/editwin/ui/EditForm.h"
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

} // namespace
} // namespace kel
