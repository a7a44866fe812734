// The drawing editor's memory on one drawing, in a process of its own: the
// program started as drafton starts it (off-screen), then
//   open FILE.dov    the drawing opened in an edit window to its first frame;
//   import FILE.dxf  an empty window, the DXF converted through the window's
//                    open command (the drawing beside the source, the
//                    importer's automatic scale as the editor's start
//                    installs it), then opened to its first frame;
//   empty            the empty window only (the program's own share).
// The import's progress window is closed as the user closes it, once it
// offers its close button (its messages are copied to standard error).
// Each stage prints "stage <name> <peak KiB> <resident KiB>" (VmHWM, VmRSS)
// on standard output; the exit code is 0 when the drawing showed.
#include "MemoryUse.h"

#include "drafton/DraftonProgram.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/ui/EditForm.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Stage(const char* name) {
    std::printf("stage %s %lld %lld\n", name, static_cast<long long>(kel::bench::StatusKiB("VmHWM:")),
                static_cast<long long>(kel::bench::StatusKiB("VmRSS:")));
    std::fflush(stdout);
}

void FirstFrame(kel::TKelAD00Form* form) {
    form->resize(1600, 1100);
    form->show();
    QApplication::processEvents();
    form->PaintBox->repaint();
    QApplication::processEvents();
}

// Clicks the close (or OK) button of a window the import shows when it
// is done (its progress window with the messages).
void CloseFinishedProgress() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !qobject_cast<QDialog*>(w))
            continue;
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            const QString t = b->text();
            if (!b->isEnabled() || !(t.startsWith(QString::fromUtf8("閉じる")) || t.startsWith("OK")))
                continue;
            for (QPlainTextEdit* m : w->findChildren<QPlainTextEdit*>())
                if (!m->toPlainText().isEmpty())
                    std::fprintf(stderr, "import messages:\n%s\n", m->toPlainText().toStdString().c_str());
            b->click();
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "empty") != 0 && argc < 3)) {
        std::fprintf(stderr, "usage: drawing_memory_probe open FILE.dov | import FILE.dxf | empty\n");
        return 2;
    }
    const std::string mode = argv[1], file = argc > 2 ? argv[2] : "";
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication app(qargc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    kel::StartDraftonHost();
    Stage("started");
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &CloseFinishedProgress);
    closer.start(100);
    std::string problem;
    kel::TKelAD00Form* form = kel::OpenDraftonWindow(
        mode == "open" ? std::vector<std::string>{file} : std::vector<std::string>{}, problem);
    if (!form) {
        std::fprintf(stderr, "drawing_memory_probe: %s\n", problem.c_str());
        return 1;
    }
    if (mode == "import") {
        if (!form->Model().OpenDov(file, 0, false, false)) {
            std::fprintf(stderr, "drawing_memory_probe: %s\n", form->Model().OpenProblem().c_str());
            return 1;
        }
        form->RefreshPages();
        Stage("converted");
    }
    FirstFrame(form);
    Stage("shown");
    const bool shown = mode == "empty" || form->Model().GetPlotCtl()->lpTopBlock;
    delete form;
    return shown ? 0 : 1;
}
