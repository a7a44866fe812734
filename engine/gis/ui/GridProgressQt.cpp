#include "engine/gis/ui/GridProgressQt.h"

#include "engine/controls/ui/ProgressForm.h"
#include "engine/gis/KmlExport.h"
#include "engine/gis/MapDrawing.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace kel {
namespace {

class TQtGridProgress final : public IGridProgress {
public:
    void Begin(void* parent, const std::string& title, std::int64_t max) override {
        FPos = 0;
        ProgressCreate(static_cast<QWidget*>(parent));
        ProgressSetTitle(title);
        ProgressSetMax(max);
        ProgressShowCancel();
        ProgressStart();
    }
    void Step() override { ProgressSetPos(++FPos); }
    void End() override { ProgressFree(); }
    bool Poll() override {
        // The progress window is application-modal: only it takes input.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ProgressIsCancel();
    }

private:
    std::int64_t FPos = 0;
};

} // namespace

void InstallQtGridProgress() {
    static TQtGridProgress progress;
    SetGridProgress(&progress);
}

void InstallQtDocumentOpener() {
    SetOpenDocumentProc([](const std::string& fileName) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fileName)));
    });
}

} // namespace kel
