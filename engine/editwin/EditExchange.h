#pragma once
// The exchange-format services of the edit window: the converters that make
// other file kinds openable as drawings and the writers of the output kinds
// other than the own drawing format. One process-wide table, filled by the
// converters' modules when the library starts; a kind whose entry is empty
// is not offered, and writing it fails.
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TLuxFile;

// Result codes of the DXF and DWG readers.
inline constexpr int32_t kReaderBadInputName = 0x1000000, kReaderBadInput = 0x1000001,
                         kReaderBadOutputName = 0x2000000, kReaderBadDxf = 0x4000000,
                         kReaderNoMemory = 0x4000001, kReaderIoError = 0x4000002,
                         kReaderCancelled = 0x8000000;
// The flag added to the DWG reader's unit in height-editing mode.
inline constexpr int32_t kDwgInHeightMode = 0x40000000;

// The open dialog's filter ("caption|pattern|…", every importable kind
// first) and the one-based filter indexes for which the import options
// and the spline division count are enabled.
struct TOpenDialogFilter {
    std::string Filter;
    std::vector<int32_t> OptionIndexes, SpDivIndexes;
};

struct TEditExchangeServices {
    // Readers into a drawing file: source, destination, unit index, spline
    // division count, spline tidying tolerance (-1 off); 0 on success.
    using TReader = std::function<int32_t(const std::string& source, const std::string& dov, int32_t unit,
                                          int32_t spDivCount, double tolerance)>;
    TReader DxfIn, DwgIn;
    // The SXF reader: mode 0 P21, 1 SFC.
    std::function<int32_t(const std::string& source, const std::string& dov, int32_t spDivCount, int32_t mode,
                          double tolerance)>
        SxfIn;
    // The readers' switch that takes nonzero elevations as entered heights:
    // set to the value given, answering the value it had.
    std::function<bool(bool on)> EnteredHeightsSwitch;
    // The SXF colour dialog: the colour number in and out, the by-layer
    // choice shown, the owner window (0 none), the help context; true when
    // a different number was confirmed.
    std::function<bool(int32_t& colour, bool showByLayer, uintptr_t ownerWindow, int32_t helpContext)>
        SxfColorDialog;
    // The import dialogs of the other kinds (extension with its dot, lower
    // case): the destination drawing file, empty when cancelled.
    std::function<std::string(const std::string& ext, const std::string& source, int32_t helpContext)>
        ImportDialog;

    // The import dialog of a project's drawing that does not exist yet (in
    // project mode, with the raster and PDF input switches): the entry's
    // text as its source; the produced file, empty when none was made.
    std::function<std::string(const std::string& source)> ProjectImportDialog;

    // Writers: the drawings (the page and, when asked, the height view), the
    // output file, the options; true when the file was written.
    using TDrawingWriter = std::function<bool(const std::vector<TPlotCtl*>& drawings,
                                              const std::string& outFile, const IDxfOpt& opt)>;
    TDrawingWriter DxfOut, DwgOut, SfcOut, P21Out;
    // LandXML of a surface; projectFile names the shown page.
    std::function<bool(TLuxFile* surface, const std::string& projectFile, const std::string& outFile)>
        LandXmlOut;
    // The open command's filter over the kinds offered (the map and survey
    // kinds too when gis is set); filled by the library start from the
    // importable kinds. Empty: the own drawing format alone.
    std::function<TOpenDialogFilter(bool gis)> OpenDialogFilter;
    // Enhanced metafiles (Windows metafiles are written by the window): the
    // drawing, the further drawings drawn under it (a host's list or the
    // window's placed rasters; often none), the output file, the options.
    std::function<bool(TPlotCtl* drawing, const std::vector<TPlotCtl*>& under, const std::string& outFile,
                       const TBrelOutInfo& info)>
        EmfOut;

    // The export library's removal of unused table entries: the drawing and
    // the kinds (bits 1 line styles, 2 layers, 4 text styles, 8 system
    // layers too); the kinds of which entries were removed. Bound from the
    // export library on first use (ExchangeClearUnusedTable).
    std::function<int32_t(TPlotCtl* drawing, int32_t kinds)> ClearUnusedTable;
};

TEditExchangeServices& EditExchangeServices() noexcept;

// The export library, libquillon.so in the folder of the module that holds
// this code (the engine library), loaded once on first use by that absolute
// path (never through the library search path); whether it is loaded.
// Loading it fills the writer entries it provides.
bool LoadExportLibrary();
// The export library's entry of that name, or null without the library or
// the name.
void* ExportLibraryEntry(const char* name);
// The export library's dovClearUnusedTable through the table's entry, which
// is bound by name on first use when empty; 0 (nothing removed) without it.
int32_t ExchangeClearUnusedTable(TPlotCtl* drawing, int32_t kinds);

// A DXF writer as a library above this one hands it in: the drawings, the
// output file (UTF-8) and the options; nonzero when the file was written.
using TDxfOutWriter = int32_t (*)(TPlotCtl* const* drawings, int32_t count, const char* outFileUtf8,
                                  const IDxfOpt* opt);

// An SXF writer as a library above this one hands it in: as the DXF
// writer, with the SXF form (0 P21, 1 SFC).
using TSxfOutWriter = int32_t (*)(TPlotCtl* const* drawings, int32_t count, const char* outFileUtf8,
                                  const IDxfOpt* opt, int32_t sxfMode);

// The kinds of the open routine, by the file's extension (case-insensitive):
// 0 .dov, 1 .dxf, 2 .p21, 3 .sfc, 4 .dm, 5 .shp, 6 .xml, 7 .sim, 8..10 .txt
// .xyz .csv, 11 .zip, 12 .dwg, 13..15 .las .laz .pts; -1 other.
int32_t OpenKindOfFile(const std::string& fileName);
// Whether the open routine can handle the kind now (its converter is there).
bool OpenKindOffered(int32_t kind);
// The kinds of the save core: 0 .dxf, 1 .wmf, 2 .emf, 3 .sfc, 4 .p21,
// 5 .xml, 6 .dwg, 7 the own drawing format (any other extension).
int32_t SaveKindOfFile(const std::string& fileName);
bool SaveKindOffered(int32_t kind);
// The reader's reason for a result code; empty for 0 and for a cancel.
std::string DxfInReason(int32_t code);

} // namespace kel

extern "C" {
// Fills the DXF entry of the exchange table with the writer (null empties
// it): the export library calls this when it is loaded.
KEL_EXPORT void brelSetDxfOutWriter(kel::TDxfOutWriter writer);
// Fills the DWG entry with the writer (null empties it): the export
// library calls this when it is loaded.
KEL_EXPORT void brelSetDwgOutWriter(kel::TDxfOutWriter writer);
// Fills the SFC and P21 entries with the SXF writer (null empties them).
KEL_EXPORT void brelSetSxfOutWriter(kel::TSxfOutWriter writer);
}
