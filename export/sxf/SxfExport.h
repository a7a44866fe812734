#pragma once
// The SXF writer: one or several drawings held in memory written into one
// SXF file (SFC for a non-zero mode, P21 for mode 0) through the in-process
// SXF library (engine/sxf). Calling order of the library for one export:
// open; the tables (layers, line types, fonts, colours, widths); drawing by
// drawing the composite figures and curves it keeps and, block by block,
// the raster figure, the curves of filled hatches, the block's composite
// figure with its fills, hatch outlines and figures; the sheet; the shapes
// placed on the sheet; one placement per block; the paper frames; close.
//
// Paths are absolute and the process's current directory is never changed.
// The library writes into a private folder beside the target, and the file
// is moved over the target only when the whole export succeeded, so a
// failed export leaves an older file as it was. The surface and contour
// layers are hidden for the export as the options say and restored on
// every path. Failures go to the message sink and to the export log;
// nothing is thrown out of DovToSxfRun.
#include "engine/formats/ExchangeFormats.h"
#include "export/common/DovList.h"
#include "export/options/DxfOutInfo.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

using TSxfMessageSink = std::function<void(const std::string& Text, const std::string& Caption)>;
// Null restores the default: the message goes to stderr.
void SetSxfMessageSink(TSxfMessageSink sink);

// The lines the latest export logged (UTF-8): failed table entries, skipped
// figures, the library's messages.
const std::vector<std::string>& SxfExportLog() noexcept;

// What loads the SXF library before an export; null restores the library's
// own loader. A loader that throws makes the export fail with its message.
void SetSxfLibraryLoader(std::function<void()> loader);

// Called as each writing step begins ("CheckBlockName", "SXF_WriteTables",
// "SXF_WriteAssemble"); what it throws fails the export as a fault of that
// step does. Null removes it.
void SetSxfStepObserver(std::function<void(const std::string& Step)> observer);

// -1 when the file was written, 0 otherwise. FileName is the UTF-8 path,
// the texts are code page 932 bytes; the SXF library takes the file's name
// in the code page, so a name it cannot spell is refused with a message,
// and each must fit 256 bytes there (the absolute path too).
int32_t DovToSxfRun(TPlotCtl* lpPlot, const TDovList_p* OutPlot, const TDxfOutInfo* Field,
                    const std::string& FileName, int32_t SxfMode, const char* SxfText1, const char* SxfText2);

class IDxfOpt;
// The edit window's SXF entry: the drawings (the first is the page) into
// FileNameUtf8 with the window's output options; SxfMode 0 P21, else SFC;
// nonzero when the file was written.
int32_t EditWindowSxfOut(TPlotCtl* const* Drawings, int32_t Count, const char* FileNameUtf8,
                         const IDxfOpt* Opt, int32_t SxfMode);
// The SXF record's writer (engine/formats ExportFormats.h): the save's
// drawings, file and options through EditWindowSxfOut, in the form of the
// save row chosen (SFC for its row, else P21).
TFormatWriter SxfFormatWriter();
// The module's start in the export library: the writer's failure messages
// go to the engine's output messages (kept for the window's failure
// notice, else shown), and the SXF record is declared and given its
// writer. RemoveSxfFormatWriter undoes it when the library goes away.
void InstallSxfFormatWriter();
void RemoveSxfFormatWriter();

} // namespace kel

extern "C" {
KEL_EXPORT int32_t DovToSxf(kel::TPlotCtl* lpPlot, kel::TDxfOutInfo* Field, const char* FileName,
                            int32_t SxfMode, const char* SxfText1, const char* SxfText2);
KEL_EXPORT int32_t DovToSxf2(kel::TPlotCtl* lpPlot, kel::TDovList_p* OutPlot, kel::TDxfOutInfo* Field,
                             const char* FileName, int32_t SxfMode, const char* SxfText1,
                             const char* SxfText2);
}
