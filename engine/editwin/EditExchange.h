#pragma once
// The exchange services of the edit window that are no file format: the
// readers' height switch, the SXF colour dialog, the project import
// dialog, the enhanced-metafile device and the export library's table
// clean-up. One process-wide table, filled by the modules above this one
// when the library starts. The formats themselves (readers, writers, their
// dialog texts) are records of engine/formats/ExchangeFormats.h.
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/formats/ExchangeFormats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TLuxFile;

// The readers' result codes (kReader...) are those of the exchange formats.
// A progress window that a conversion started from the window reports to
// (the importers' IBrelProgress), which keeps what the import reported at
// its end: the window then tells why a failed conversion failed.
class IConversionProgress {
public:
    virtual ~IConversionProgress() = default;
    // What the reader is handed.
    virtual IBrelProgress* Progress() = 0;
    // Whether the user asked the import to stop (and confirmed it).
    virtual bool StopAsked() const = 0;
    // The message list of the import's error end; empty when it ended
    // well or never reached its end.
    virtual const std::vector<std::string>& ErrorLog() const = 0;
};

struct TEditExchangeServices {
    // The readers' switch that takes nonzero elevations as entered heights:
    // set to the value given, answering the value it had.
    std::function<bool(bool on)> EnteredHeightsSwitch;
    // The SXF colour dialog: the colour number in and out, the by-layer
    // choice shown, the owner window (0 none), the help context; true when
    // a different number was confirmed.
    std::function<bool(int32_t& colour, bool showByLayer, uintptr_t ownerWindow, int32_t helpContext)>
        SxfColorDialog;
    // The import dialog of a project's drawing that does not exist yet (in
    // project mode, with the raster and PDF input switches): the entry's
    // text as its source; the produced file, empty when none was made.
    std::function<std::string(const std::string& source)> ProjectImportDialog;

    // Enhanced metafiles (Windows metafiles are written by the window): the
    // drawing, the further drawings drawn under it (a host's list or the
    // window's placed rasters; often none), the output file, the options.
    std::function<bool(TPlotCtl* drawing, const std::vector<TPlotCtl*>& under, const std::string& outFile,
                       const TBrelOutInfo& info)>
        EmfOut;

    // The progress window of a conversion the window starts (owned by the
    // window's form); null without one, the conversion then runs silent.
    std::function<std::unique_ptr<IConversionProgress>(void* ownerForm)> ConversionProgress;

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

// The open routine's refusals: a file of no known format (or one this
// build has no reader for), a name the reader's code page cannot spell.
inline constexpr const char* kMsgUnsupportedFile = "未対応のファイル";
inline constexpr const char* kMsgNameOutsideCodePage =
    "ファイル名、フォルダー名に環境依存文字が含まれています。選択をやり直して下さい。";
// The open dialog's filter ("caption|pattern|…", the all-files entry
// first, then the formats the window's open list offers: the map and
// survey formats in the debug style or with the digital-map features on,
// DWG when allowed) and the one-based filter indexes for which the import
// options and the spline division count are enabled.
struct TOpenDialogFilter {
    std::string Filter;
    std::vector<int32_t> OptionIndexes, SpDivIndexes;
};
TOpenDialogFilter OpenDialogFilter(bool debug);
// The name of the own drawing format's record.
inline constexpr const char* kOwnDrawingFormat = "Kel";
// Registers the formats this module writes (the own drawing format, the
// metafiles) and declares those of the export library (engine/formats
// ExportFormats.h), whose writers that library fills when it loads. Runs
// once; every look-up of this module runs it.
void RegisterEditWindowFormats();
// Whether the format's writer is there, loading the export library for the
// formats it writes.
bool FormatWriterReady(const TExchangeFormat& f);
// Whether enhanced metafiles can be written (an EmfOut entry is installed).
bool EnhancedMetafileWritable();

} // namespace kel
