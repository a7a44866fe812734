#pragma once
// The DWG writer: drawings held in memory written through the DWG library's
// writing interface (DwgateWriter) and saved as DXF of a chosen release
// (save type 1; no DWG encoder exists here, so save type 0, and 255 for a
// name without ".dxf", are refused before anything is built, with the
// target untouched). The run: arrow blocks, line types, layers, text and
// dimension styles, hatch-pattern blocks, then the figures of every drawing
// of the list and of the drawings the first one inserts, each in its user
// coordinate system (points, lines and double lines, endless lines and
// rays, circles and arcs with their fill, ellipses, polylines, curve
// figures through their drawn points, polygons as 3D faces or polyface
// meshes with switch 9, solid hatches, texts and SXF texts, linear
// dimensions, rasters as side files, hatch-block references, composed
// figures through the common decompositions), then the meshes and paper
// frames, zoom and save. The backend saves through the safe saver, so a
// failed export leaves an older file as it was. Failures go to the message
// sink; nothing is thrown out of the run.
#include "engine/formats/ExchangeFormats.h"
#include "export/common/DovList.h"
#include "export/options/DxfOutInfo.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

// Where the export's failure boxes go (text and caption of a box); the
// import's message sink (DwgTables.h) is a list line, not a box.
using TDwgMessageBoxSink = std::function<void(const std::string& Text, const std::string& Caption)>;
// Null restores the default: a modal box (OK, no icon) through the installed
// dialog layer, or stderr without one.
void SetDwgMessageSink(TDwgMessageBoxSink sink);

// Whether DWG files can be written (the DWG library's backend writes them
// in the releases of DwgateWriter.h): while false, a DWG save is refused
// with its message and the model output offers no DWG type.
bool DwgWriteAvailable() noexcept;

uint16_t GetDefaultDwgVer() noexcept;
void SetDefaultDwgVer(uint16_t ver) noexcept;

// The raster side files written by the latest export.
std::vector<std::u16string>& LastRasterFiles() noexcept;

// -1 when the file was written, 0 otherwise. FileName: a native path (UTF-16).
int32_t DovToDwgRun(TPlotCtl* lpPlot, const TDovList2_p& OutPlot, const TDxfOutInfo* AField,
                    const std::u16string& FileName, int8_t SaveType, uint16_t DwgVer);

// The edit window's DWG entry: the drawings (the page first) into one file
// with the options record and switches 1, 6 and 9 of the edit window's
// options (restored afterwards), the type by the file's extension and the
// default version; 1 when the file was written.
class IDxfOpt;
int32_t EditWindowDwgOut(TPlotCtl* const* Drawings, int32_t Count, const char* FileNameUtf8,
                         const IDxfOpt* Opt);
// The DWG record's writer (engine/formats ExportFormats.h): the save's
// drawings, file and options through EditWindowDwgOut, in the default
// release (2007 unless set).
TFormatWriter DwgFormatWriter();
// The module's start in the export library: the writer's failure messages
// go to the engine's output messages (kept for the window's failure
// notice, else shown), and the DWG record is declared and given its
// writer. RemoveDwgFormatWriter undoes it when the library goes away.
void InstallDwgFormatWriter();
void RemoveDwgFormatWriter();

} // namespace kel

extern "C" {
KEL_EXPORT int32_t DovToDwg(kel::TPlotCtl* lpPlot, kel::TDxfOutInfo* AField, const char16_t* FileName,
                            int8_t SaveType, uint16_t DwgVer);
KEL_EXPORT int32_t DovToDwg2(kel::TPlotCtl* lpPlot, kel::TDovList_p* OutPlot, kel::TDxfOutInfo* AField,
                             const char16_t* FileName, int8_t SaveType, uint16_t DwgVer);
KEL_EXPORT void dovSetDefaultDwgVer(int32_t Ver);
KEL_EXPORT int32_t dovGetDefaultDwgVer();
KEL_EXPORT int32_t dovGetLastRasterCount();
// The path of side file Index (0-based), valid until the list changes;
// nullptr outside the list.
KEL_EXPORT const char16_t* dovGetLastRasterFile(int32_t Index);
KEL_EXPORT void dovClearLastRasterFile();
// The list-object form (C++ callers of the library).
KEL_EXPORT int32_t DovToDwg3(kel::TPlotCtl* lpPlot, kel::TDovList2_p* OutPlot, kel::TDxfOutInfo* AField,
                             const char16_t* FileName, int8_t SaveType, uint16_t DwgVer);
}
