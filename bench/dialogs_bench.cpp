// The texture picker on a folder of 1,000 bitmaps (off-screen): the dialog
// opens on the folder and its first screen of thumbnails is drawn. The
// reference builds the same icon list the plain way, every thumbnail read
// before the list is shown.
// The display data dialog over 50 routes of 20 areas each: it opens with
// all its pages and shows the first route; the reference makes plain Qt
// widgets of the same shape (the list, seven tabs of 20-row tables).
// Apply after one changed guardrail row of two 10 km routes rebuilds only
// that route; the reference builds both routes again.
#include "Ratio.h"
#include "viewer/dialogs/ui/DisplayDataForm.h"
#include "viewer/dialogs/ui/TexturePickerForm.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"

#include "engine/controls/MessageDlg.h"
#include "platform/gdi/Bitmap.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers every question with Cancel: the benchmark writes no list.
struct TQuietMessages : kel::IMessageDialogs {
    kel::TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const kel::TMessageRequest&) override { return kel::mrCancel; }
};

QApplication& App() {
    static int argc = 1;
    static char name[] = "dialogs_bench";
    static char* argv[] = {name, nullptr};
    // Headless unless a platform is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    static TQuietMessages quiet;
    kel::SetMessageDialogs(&quiet);
    return *app;
}

// 1,000 bitmaps of 128 x 128 pixels in a folder of the temporary directory,
// made once and removed at exit.
const std::string& Folder() {
    static const std::string dir = [] {
        const std::string d = std::filesystem::temp_directory_path().string() + "/kel_dialogs_bench_" +
                              std::to_string(::getpid());
        std::filesystem::create_directories(d);
        kel::gdi::TBitmap b(128, 128, 24);
        for (int i = 0; i < 1000; ++i) {
            b.Fill(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
            const auto bytes = b.SaveToBytes();
            std::ofstream(d + "/tex" + std::to_string(10000 + i) + ".bmp", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        // Holds its own copy of the name: removed after the benchmarks end.
        static struct TRemove {
            std::string Dir;
            ~TRemove() { std::filesystem::remove_all(Dir); }
        } remove{d};
        return d;
    }();
    return dir;
}

void BM_TexturePickerFirstScreen(benchmark::State& state) {
    QApplication& app = App();
    const std::string dir = Folder();
    for (auto _ : state) {
        kel::TTeskRDIA01FORM f(nullptr, dir + "/tex10000.bmp", true);
        f.ComboBox3->setCurrentIndex(1);
        f.resize(800, 600);
        f.show();
        app.processEvents();
        f.LoadVisibleThumbnails();
        f.ListView1->viewport()->repaint();
        int n = 0;
        for (int i = 0; i < f.ListView1->count(); ++i)
            n += f.ListView1->item(i)->data(Qt::UserRole + 1).toBool();
        benchmark::DoNotOptimize(n);
        state.counters["thumbs"] = n;
    }
}
BENCHMARK(BM_TexturePickerFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReferenceEagerIconList(benchmark::State& state) {
    QApplication& app = App();
    const std::string dir = Folder();
    for (auto _ : state) {
        QListWidget list;
        list.setViewMode(QListView::IconMode);
        list.setIconSize(QSize(64, 64));
        const QDir d(QString::fromStdString(dir));
        for (const QFileInfo& fi : d.entryInfoList({"*.bmp"}, QDir::Files, QDir::Name)) {
            QImage img = QImageReader(fi.absoluteFilePath()).read();
            list.addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(img.scaled(64, 64))), fi.fileName()));
        }
        list.resize(600, 500);
        list.show();
        app.processEvents();
        list.viewport()->repaint();
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_ReferenceEagerIconList)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the display data dialog

// A scene of Routes routes on one road of Length metres with Areas areas.
struct TBenchScene {
    kel::test::RoadFixture road;
    kel::TTeskOFK ofkRoot{};
    kel::TTeskJSF jsfRoot{};
    kel::TTeskAPE ape;
    std::vector<std::unique_ptr<kel::TDataFileCtl>> ctls;
    std::vector<std::u16string> names;
    TBenchScene(int Routes, int Areas, double Length) : road(Length, 10, 1) {
        for (int a = 0; a < Areas; ++a)
            road.AddArea(a * Length / Areas, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
        names.reserve(static_cast<std::size_t>(Routes));
        for (int i = 0; i < Routes; ++i) {
            names.push_back(u"route" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26));
            auto c = std::make_unique<kel::TDataFileCtl>();
            std::memset(c.get(), 0, sizeof(kel::TDataFileCtl));
            c->lpName = c->lpText = names.back().data();
            auto r = std::make_unique<kel::TRDRoute>(ape.RouteList(), nullptr, "");
            kel::test::TakeRoadData(*r, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
            r->MakeFukuList();
            r->SetDataFileCtl(c.get());
            r->FDivPitch = 20;
            r->FPlotSSta = 0;
            r->FPlotESta = Length;
            ape.RouteList()->Add(std::move(r));
            ctls.push_back(std::move(c));
        }
    }
};

// Builds inside one build of the scene's route list.
struct TBenchWindow : kel::IDisplayDataWindow {
    kel::TRDRouteList& list;
    explicit TBenchWindow(kel::TRDRouteList& l) : list(l) {}
    bool HasInterchangeOption() const override { return false; }
    void RecreateRoutes(const std::vector<int>& Routes, bool AllRoutes) override {
        list.BeginMakeModel(false);
        if (AllRoutes)
            list.RecreateObj(true, kel::TDrawType::dtFace);
        else
            list.RecreateRoutes(Routes, kel::TDrawType::dtFace);
        list.EndMakeModel();
    }
    void DoUpdateRouteList() override {}
    void InitViewPoint(int) override {}
    kel::TViewPoint GetVP() const override { return {}; }
    void SetVP(const kel::TViewPoint&) override {}
    void GLRepaint() override {}
};

std::string BenchMaster() {
    static const std::string file = [] {
        const std::string f = std::filesystem::temp_directory_path().string() + "/kel_dialogs_bench_" +
                              std::to_string(::getpid()) + ".MST";
        kel::TRDMST m;
        m.InitData();
        m.SaveToFile(f);
        static struct TRemove {
            std::string File;
            ~TRemove() { std::filesystem::remove(File); }
        } remove{f};
        return f;
    }();
    return file;
}

void BM_DisplayDataDialogOpen(benchmark::State& state) {
    App();
    TBenchScene scene(50, 20, 2000);
    const std::string master = BenchMaster();
    TBenchWindow window(*scene.ape.RouteList());
    for (auto _ : state) {
        kel::TDisplayDataEdit edit(scene.ape, nullptr, master);
        kel::TTeskRD10Form f(nullptr, edit, window, true, kel::TDisplayDataHost{});
        benchmark::DoNotOptimize(f.lstRoute->count());
        state.counters["areas"] = static_cast<double>(f.AreaItems().size());
    }
}
BENCHMARK(BM_DisplayDataDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReferencePlainDialogWidgets(benchmark::State& state) {
    App();
    for (auto _ : state) {
        QDialog d;
        auto* lay = new QVBoxLayout(&d);
        auto* list = new QListWidget(&d);
        for (int i = 0; i < 50; ++i)
            list->addItem(QString("route%1").arg(i));
        lay->addWidget(list);
        auto* tabs = new QTabWidget(&d);
        for (int t = 0; t < 7; ++t) {
            auto* grid = new QTableWidget(20, 10, tabs);
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 10; ++c)
                    grid->setItem(r, c, new QTableWidgetItem(QString::number(r * c)));
            tabs->addTab(grid, QString("tab%1").arg(t));
        }
        lay->addWidget(tabs);
        benchmark::DoNotOptimize(tabs->count());
    }
}
BENCHMARK(BM_ReferencePlainDialogWidgets)->Unit(benchmark::kMillisecond)->Iterations(5);

// One changed guardrail row: only that route is built again.
void BM_DisplayDataApplyOneGuardRow(benchmark::State& state) {
    App();
    TBenchScene scene(2, 1, 10000);
    const std::string master = BenchMaster();
    TBenchWindow window(*scene.ape.RouteList());
    window.RecreateRoutes({}, true);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kel::TDisplayDataEdit edit(scene.ape, nullptr, master);
        kel::TRDRouteInfo* r = edit.GetRoute(1);
        kel::TGuardData& g = r->GuardData();
        if (g.Count() == 0)
            g.Add();
        kel::TGuardBlock& b = g.GetItems(0);
        if (b.Count() == 0)
            b.Add();
        kel::TGuardInfo& info = b.GetItems(0);
        kel::TGuardInfoRec* row = info.GetItem(info.Add());
        row->SSta = 100 + 10 * (n++ % 50);
        row->ESta = 900;
        state.ResumeTiming();
        const auto res = edit.Apply(window);
        state.counters["rebuilt"] = static_cast<double>(res.ChangedRoutes.size());
    }
}
BENCHMARK(BM_DisplayDataApplyOneGuardRow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceRebuildAllRoutes(benchmark::State& state) {
    App();
    TBenchScene scene(2, 1, 10000);
    TBenchWindow window(*scene.ape.RouteList());
    for (auto _ : state)
        window.RecreateRoutes({}, true);
}
BENCHMARK(BM_ReferenceRebuildAllRoutes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("texture picker, first screen, beside the eagerly filled icon list",
                "BM_TexturePickerFirstScreen", "BM_ReferenceEagerIconList");
KEL_BENCH_RATIO("display data dialog opening, beside plain dialog widgets", "BM_DisplayDataDialogOpen",
                "BM_ReferencePlainDialogWidgets");
KEL_BENCH_RATIO("applying one guardrail row, beside rebuilding all routes", "BM_DisplayDataApplyOneGuardRow",
                "BM_ReferenceRebuildAllRoutes");
