// The texture picker on a folder of 1,000 bitmaps (off-screen): the dialog
// opens on the folder and its first screen of thumbnails is drawn. The
// reference builds the same icon list the plain way, every thumbnail read
// before the list is shown.
#include "viewer/dialogs/ui/TexturePickerForm.h"

#include "engine/controls/MessageDlg.h"
#include "platform/gdi/Bitmap.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
        for (int i = 0; i < f.ListView1->count(); ++i) n += f.ListView1->item(i)->data(Qt::UserRole + 1).toBool();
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

} // namespace
