#pragma once
// Print jobs on the library's printer object. A job takes the printer of the
// print commands' hook with the object's settings applied (orientation,
// paper, collation), begins its document with a title (the global print
// title when none is given), draws drawings sheet by sheet and is ended
// once, also when its owner goes. While a job runs the object is printing:
// the print-outs that draw on a running job (a host's) find it through the
// object. One job per object at a time.
//
//     TPrintJob job(EnginePrinter());
//     job.Begin(u"", false);                       // the host's job
//     brelDovPrintOut2(&EnginePrinter(), plot, …); // drawn on its sheet
//     job.NewSheet();
//     …
//     job.End();
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/PrintPages.h"

#include <QString>

#include <memory>

class QPrinter;

namespace kel {

struct TPrinterObject;

namespace gdi {
class TQtPrinterDevice;
}

// The object's device-mode settings on a printer: orientation, paper size
// (the A-series codes and the custom size in tenths of a millimetre) and
// collation, each only when the device mode declares it.
void ApplyPrinterObject(const TPrinterObject& obj, QPrinter& printer);

// The paper and orientation a page takes when paper follows the pages: a
// standard paper that holds the page, else the page's own size.
void SetPrinterPaperOfPage(QPrinter& printer, const TPagePaper& page);

class TPrintJob {
public:
    // The printer of the hook with the object's settings; no printer when
    // the system has none.
    explicit TPrintJob(TPrinterObject& obj);
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    QPrinter* Printer() const noexcept { return FPrinter.get(); }
    // Begins the document: the object is printing from now on. fullPage
    // puts the drawing's origin on the sheet's corner (the unprintable area
    // deducted) instead of the printable area's. False without a printer,
    // while another job runs on the object, or when the printer does not
    // start.
    bool Begin(const QString& title, bool fullPage);
    bool Printing() const noexcept;
    // Ends the sheet and starts the next, on the paper and orientation the
    // printer holds now; false when not printing or the printer refuses.
    bool NewSheet();
    // Draws the drawing's view 0 on the current sheet: reduced onto the
    // printable area when fit is set and it is larger, at zoomPercent when
    // that is above 0, every figure black when gray is set. False when not
    // printing or the drawing has no view.
    bool PrintDrawing(TPlotCtl* plot, bool fit, bool gray, double zoomPercent = 0);
    // Ends the document (nothing when not printing); the object is free. A
    // PDF file takes its name only here (EWriteError naming it when that
    // fails); a job dropped without End leaves the earlier file.
    void End();

private:
    // The object is no longer this job's.
    void LeaveRunning();
    TPrinterObject& FObj;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<gdi::TQtPrinterDevice> FDev;
};

// The job running on the object; null when it is not printing.
TPrintJob* RunningPrintJob(const TPrinterObject& obj) noexcept;

} // namespace kel
