#pragma once
// The printer form of the QPainter device: draws on the pages of a QPrinter
// that the caller has set up (printer, page size, resolution).
#include "platform/gdi/qt/QtPainterDevice.h"

class QPrinter;

namespace kel::gdi {

class TQtPrinterDevice final : public TQtPainterDevice {
public:
    explicit TQtPrinterDevice(QPrinter* printer);
    ~TQtPrinterDevice() override;
    // Ends the current page and starts the next one.
    bool NewPage();

private:
    QPrinter* FPrinter;
};

} // namespace kel::gdi
