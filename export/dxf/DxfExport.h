#pragma once
// The DXF writer: drawings held in memory become a DXF text file of release
// 12 ("AC1009"). DovToDxf2 writes the drawings of a list into one file (the
// first argument is the main drawing whose view and sheet give the header
// and the sheet frame); DovToDxf writes one drawing. The file is HEADER,
// TABLES (LTYPE, LAYER, STYLE, DIMSTYLE), BLOCKS (the arrow blocks),
// ENTITIES and EOF; every group is " code" CR LF value CR LF; there are no
// handles and no CLASSES or OBJECTS section. Names and texts are the
// drawings' code page 932 bytes, declared by $DWGCODEPAGE.
//
// The file is built in one large buffer and saved through a temporary beside
// the target that replaces it only when complete, so a failed export leaves
// an older file as it was. Failure messages go to the message sink; the
// question whether unusable characters of layer and line-type names may be
// replaced goes to the question callback, and without one (no user
// interface) the answer is "replace". The writer's state is module-wide: one
// export of any format runs at a time.
#include "engine/formats/ExchangeFormats.h"
#include "export/common/DovList.h"
#include "export/common/WriteProcs.h"
#include "export/options/DxfOutInfo.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Texts are UTF-8. The answer is a modal result (mrYes replaces).
using TDxfQuestion = std::function<int(const std::string& Text, const std::string& Caption)>;
using TDxfMessageSink = std::function<void(const std::string& Text, const std::string& Caption)>;
// Null restores the default: a registered dialog layer asks, else replace.
void SetDxfQuestion(TDxfQuestion question);
// Null restores the default: the message goes to stderr.
void SetDxfMessageSink(TDxfMessageSink sink);

// Called with the section name as each section begins (diagnostics and
// tests; an exception it raises fails the export in that section).
void SetDxfSectionHook(std::function<void(const std::string& Section)> hook);

// One group: " " code CR LF value CR LF.
void AppendDxfGroup(std::string& out, int32_t code, std::string_view value);

// The DXF name of a layer or line-type name (code page 932 bytes) as the
// current export gives it: upper case, unusable characters "_" (when the
// answer is to replace), at most 31 bytes, unique within the export.
std::string ConvertDxfTableName(std::string_view name);
// Empties the name map, the used names and the answer (start of an export).
void ResetDxfNames();

// Writes the file; false (with a message for a failure after the file was
// begun) when nothing was written.
bool DovToDxfFile(TPlotCtl* lpPlot, const TDovList_p* OutPlot, const TDxfOutInfo* AField,
                  const std::string& FileName);

// The edit window's DXF output: the export record of the first drawing
// (real coordinates, the paper's lower left or its centre by the axis
// option; the rotation, unit, arc-division, surface, contour and figure-kind
// options), switches 1, 6 and 9 from the options for the call (restored
// afterwards), all drawings into one file. FileName is UTF-8.
class IDxfOpt;
// The options record of an edit window's output for its main drawing: the
// axis, origin, rotation and arc-division options, the unit, surface,
// contour and figure-kind options, line widths not written; false when the
// drawing gives none.
bool MakeEditWindowField(TPlotCtl* Main, const IDxfOpt& Opt, TDxfOutInfo& Field);
bool WriteEditWindowDxf(const std::vector<TPlotCtl*>& Drawings, const std::string& FileName,
                        const IDxfOpt& Opt);
// The same as a plain function: 1 when the file was written.
int32_t EditWindowDxfOut(TPlotCtl* const* Drawings, int32_t Count, const char* FileNameUtf8,
                         const IDxfOpt* Opt);
// The DXF record's writer (engine/formats ExportFormats.h): the save's
// drawings, file and options through EditWindowDxfOut.
TFormatWriter DxfFormatWriter();
// The module's start in the export library: the writer's failure messages
// go to the engine's output messages (kept for the window's failure
// notice, else shown), the text styles of the DXF and DWG writers are
// matched against the fonts the engine lists, and the DXF record is
// declared and given its writer. RemoveDxfFormatWriter undoes it when the
// library goes away.
void InstallDxfFormatWriter();
void RemoveDxfFormatWriter();

} // namespace kel

extern "C" {
// -1 when the file was written, 0 otherwise (a nil or empty list touches
// nothing). FileName: NUL-terminated code page 932 bytes.
KEL_EXPORT int32_t DovToDxf(kel::TPlotCtl* lpPlot, kel::TDxfOutInfo* AField, const char* FileName);
KEL_EXPORT int32_t DovToDxf2(kel::TPlotCtl* lpPlot, kel::TDovList_p* OutPlot, kel::TDxfOutInfo* AField,
                             const char* FileName);
}
