#include "engine/editwin/ui/PrintJob.h"

#include "engine/drawing/BrelColor.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/PrintPages.h"
#include "engine/editwin/internal/DrawPassScope.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/raster/PrinterInfo.h"
#include "engine/render/DrawParam.h"
#include "engine/render/qt/RenderOutput.h"
#include "platform/gdi/qt/QtPrinterDevice.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <map>

namespace kel {

namespace {

// The objects printing now and their jobs.
std::map<const TPrinterObject*, TPrintJob*>& Running() {
    static std::map<const TPrinterObject*, TPrintJob*> jobs;
    return jobs;
}

} // namespace

void ApplyPrinterObject(const TPrinterObject& obj, QPrinter& printer) {
    const TDevMode& dm = obj.DevMode;
    if (dm.dmFields & DM_ORIENTATION)
        printer.setPageOrientation(dm.dmOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (dm.dmFields & DM_PAPERSIZE) {
        switch (dm.dmPaperSize) {
        case 66:
            printer.setPageSize(QPageSize(QPageSize::A2));
            break;
        case DMPAPER_A3:
            printer.setPageSize(QPageSize(QPageSize::A3));
            break;
        case DMPAPER_A4:
            printer.setPageSize(QPageSize(QPageSize::A4));
            break;
        case 11:
            printer.setPageSize(QPageSize(QPageSize::A5));
            break;
        case 70:
            printer.setPageSize(QPageSize(QPageSize::A6));
            break;
        default:
            break;
        }
    }
    if ((dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH) &&
        dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
        printer.setPageSize(
            QPageSize(QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0), QPageSize::Millimeter));
    if (dm.dmFields & DM_COLLATE)
        printer.setCollateCopies(dm.dmCollate != 0);
}

void SetPrinterPaperOfPage(QPrinter& printer, const TPagePaper& page) {
    static constexpr QPageSize::PageSizeId kA[7] = {QPageSize::A0, QPageSize::A1, QPageSize::A2,
                                                    QPageSize::A3, QPageSize::A4, QPageSize::A5,
                                                    QPageSize::A6};
    const TPrinterPaper sheet = PrinterPaperOfPage(page);
    printer.setPageSize(sheet.Kind >= 0 && sheet.Kind < 7
                            ? QPageSize(kA[sheet.Kind])
                            : QPageSize(QSizeF(page.Width, page.Length), QPageSize::Millimeter));
    printer.setPageOrientation(page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

TPrintJob::TPrintJob(TPrinterObject& obj) : FObj(obj) {
    FPrinter = JobPrinter();
    if (FPrinter)
        ApplyPrinterObject(obj, *FPrinter);
}

TPrintJob::~TPrintJob() {
    // A job dropped without End did not finish: a PDF file keeps what it
    // held.
    if (!FDev)
        return;
    LeaveRunning();
    FDev.reset();
}

void TPrintJob::LeaveRunning() {
    auto it = Running().find(&FObj);
    if (it != Running().end() && it->second == this)
        Running().erase(it);
}

bool TPrintJob::Printing() const noexcept {
    return FDev != nullptr;
}

bool TPrintJob::Begin(const QString& title, bool fullPage) {
    if (!FPrinter || FDev || RunningPrintJob(FObj))
        return false;
    FPrinter->setDocName(title.isEmpty() ? QString::fromStdU16String(EditSwitches().GBLPrintTitle) : title);
    FPrinter->setFullPage(fullPage);
    auto dev = std::make_unique<gdi::TQtPrinterDevice>(FPrinter.get());
    if (!dev->Painter())
        return false;
    FDev = std::move(dev);
    Running()[&FObj] = this;
    return true;
}

bool TPrintJob::NewSheet() {
    return FDev && FDev->NewPage();
}

bool TPrintJob::PrintDrawing(TPlotCtl* plot, bool fit, bool gray, double zoomPercent) {
    if (!FDev || !plot || !IsTableRecord(plot->lpViewAngle[0]))
        return false;
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    const QRectF area = FPrinter->pageLayout().paintRect(QPageLayout::Millimeter);
    const double scale = PrintScaleFactor(w, h, area.width(), area.height(), fit, zoomPercent);
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    if (gray)
        brelSetColorMode(16, fixed);
    const TColorModeRestore restore{mode, fixed};
    return PrintDrawingOnPage(plot, *FDev, *FPrinter, scale);
}

void TPrintJob::End() {
    if (!FDev)
        return;
    LeaveRunning();
    // The document complete: a PDF file takes its name.
    const std::unique_ptr<gdi::TQtPrinterDevice> dev = std::move(FDev);
    dev->End();
}

TPrintJob* RunningPrintJob(const TPrinterObject& obj) noexcept {
    auto it = Running().find(&obj);
    return it == Running().end() ? nullptr : it->second;
}

} // namespace kel
