#include "platform/gdi/qt/QtPrinterDevice.h"

#include <QPrinter>

namespace kel::gdi {

TQtPrinterDevice::TQtPrinterDevice(QPrinter* printer)
    : TQtPainterDevice(static_cast<QPaintDevice*>(printer), EGdiDeviceKind::Printer), FPrinter(printer) {}

TQtPrinterDevice::~TQtPrinterDevice() {
    End();
}

bool TQtPrinterDevice::NewPage() {
    FlushLines(); // the lines waiting belong on this page
    return FPrinter && Painter() && FPrinter->newPage();
}

} // namespace kel::gdi
