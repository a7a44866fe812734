#pragma once
// The printer form of the QPainter device: draws on the pages of a QPrinter
// that the caller has set up (printer, page size, resolution). A printer
// writing a PDF file writes a temporary beside it (TPrintFile): End()
// completes the document and gives it the file's name; a device dropped
// without End() leaves the earlier file as it was.
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/gdi/qt/QtPrintFile.h"

#include <optional>

class QPrinter;

namespace kel::gdi {

class TQtPrinterDevice final : public TQtPainterDevice {
public:
    // Raises EFCreateError naming the PDF file when no temporary can be
    // made beside it.
    explicit TQtPrinterDevice(QPrinter* printer);
    ~TQtPrinterDevice() override;
    // Ends the current page and starts the next one.
    bool NewPage();
    // Ends the document; a PDF file takes its name (EWriteError naming it
    // when that fails).
    void End();

private:
    QPrinter* FPrinter;
    std::optional<TPrintFile> FFile;
};

} // namespace kel::gdi
