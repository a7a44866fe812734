#include "platform/gdi/qt/QtPrinterDevice.h"

#include <QPrinter>

namespace kel::gdi {

TQtPrinterDevice::TQtPrinterDevice(QPrinter* printer)
    : TQtPainterDevice(EGdiDeviceKind::Printer), FPrinter(printer) {
    if (!printer)
        return;
    FFile.emplace(*printer);
    Begin(printer);
}

TQtPrinterDevice::~TQtPrinterDevice() {
    // Not ended: the document is not complete, the temporary goes.
    TQtPainterDevice::End();
    FFile.reset();
}

void TQtPrinterDevice::End() {
    const bool printing = Painter() != nullptr;
    TQtPainterDevice::End();
    if (FFile && printing)
        FFile->Commit();
    FFile.reset();
}

bool TQtPrinterDevice::NewPage() {
    FlushLines(); // the lines waiting belong on this page
    return FPrinter && Painter() && FPrinter->newPage();
}

} // namespace kel::gdi
