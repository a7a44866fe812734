#pragma once
// Paper in device pixels for a host. The printer a host passes is checked
// against the library's own printer object: anything else is ignored, and
// the printer's resolution comes from the print layer's printer (the print
// commands' hook), never from the host's object.
#include "engine/drawing/PageRecords.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

extern "C" {
// Mode 0 screen, 1 printer, 2 metafile, 3 clipboard. Converts the paper in
// millimetres of VvSize to device pixels of that target (Zoom 0 counts as
// 1; the screen also gets the sizes zoomed by Zoom percent). With no
// printer installed the printer mode logs the error and leaves VvSize as
// it was.
KEL_EXPORT void brelGetPixel(void* Printer, std::int32_t Mode, std::int32_t Zoom, bool FitPage,
                             kel::TVvSize* VvSize, double ZoomValue);
// Print on the host's running job: the library's printer object has no job
// of a host's, so these log "brelDovPrintOut3: BeginDocが実行されていません"
// and print nothing.
KEL_EXPORT void brelDovPrintOut2(void* Printer, kel::TPlotCtl* PlotCtl, bool FitPage, bool Gray);
KEL_EXPORT void brelDovPrintOut2_File(void* Printer, const char* DovFile, bool FitPage, bool Gray);
// One drawing as a job of its own on the print layer's printer, ended in
// every case; nothing when the printer object is not the library's, there
// is no printer or the job does not start. FitPage reduces a paper larger
// than the printable area onto it; Gray prints every figure in black.
KEL_EXPORT void brelDovPrintOutEx(void* Printer, kel::TPlotCtl* PlotCtl, bool FitPage, bool Gray,
                                  void* Reserved);
// The print dialog on the list's comments; the chosen pages (all unless
// "selected") printed as one job with the dialog's copies and collation.
// True when the dialog was confirmed; printing errors are shown, not raised.
KEL_EXPORT bool brelDovPrintOut_List(void* Printer, std::int32_t Count, const kel::TDovFileList* List,
                                     bool FitPage, bool Gray);
KEL_EXPORT void brelDovPrintOutEx_File(void* Printer, const char* DovFile, bool FitPage, bool Gray,
                                       void* Reserved);
}
