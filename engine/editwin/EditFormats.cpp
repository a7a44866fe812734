// The formats the edit window writes itself: the own drawing format (read
// as it is, written with its surface), Windows and enhanced metafiles. The
// formats the export library writes declare their save rows in
// engine/formats (ExportFormats.h) and get their writers from that library.
#include "core/base/Stream.h"
#include "engine/dov/DovFile.h"
#include "engine/editwin/DrawingOutput.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/formats/ExportFormats.h"
#include "engine/render/PlotSwitches.h"
#include "platform/win/SafeFile.h"

#include <mutex>

namespace kel {

namespace {

TExchangeFormat OwnDrawingFormat() {
    TExchangeFormat f;
    f.Name = kOwnDrawingFormat;
    f.Extensions = {".dov"};
    f.Description = "Kel 図面ファイル";
    f.OpenKind = TDwaOpenFileType::mftDov;
    f.Options = foDrawingFile | foSavesItself;
    f.Sniff = [](std::string_view head) { return head.starts_with(kDovMagic); };
    const TFormatSwitches debug = FormatSwitches({fsDebug});
    f.SaveRows = {{stDov, "Kel 図面ファイル (*.dov)", ".dov", 0, FormatSwitches({fsDebug, fsHeightEdit})},
                  {stDovV1, "Kel 図面ファイル V1 (*.dov)", ".dov", 70, debug},
                  {stDovV2, "Kel 図面ファイル V2 SXF対応 (*.dov)", ".dov", 80, debug},
                  {stDovV3, "Kel 図面ファイル V3 Single型廃止 (*.dov)", ".dov", 90, debug}};
    // The whole file in memory, then the one safe saver (a temporary
    // beside the target, renamed over it).
    f.Write = [](const TFormatWriteArgs& a) {
        TMemoryStream m;
        if (a.Drawings.empty() || !a.Drawings.front())
            return false;
        SaveDrawingToStream(m, *a.Drawings.front(), a.Surface);
        const std::vector<uint8_t>& bytes = m.Bytes();
        win::SaveFileSafely(
            a.OutFile, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0644);
        return true;
    };
    return f;
}

// Both metafile kinds through the one writer.
TExchangeFormat MetafileFormat(const char* name, TDwaSelectType kind, const char* caption, const char* ext,
                               int32_t order, bool enhanced) {
    TExchangeFormat f;
    f.Name = name;
    f.Extensions = {ext};
    f.Options = foOutInfo | foSavesItself | (enhanced ? foEnhancedMetafile : 0u);
    f.SaveRows = {{kind, caption, ext, order, {}}};
    f.Write = [enhanced](const TFormatWriteArgs& a) {
        return !a.Drawings.empty() && a.OutInfo &&
               DrawingToMetafile(a.Drawings.front(), a.OutFile, *a.OutInfo, enhanced);
    };
    return f;
}

} // namespace

void RegisterEditWindowFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterExchangeFormat(OwnDrawingFormat());
        // The formats the export library writes: offered before it is
        // loaded, listed between the own drawing format and the metafiles.
        DeclareExportLibraryFormats();
        RegisterExchangeFormat(
            MetafileFormat("WMF", stWmf, "Windowsメタファイル (*.wmf)", ".wmf", 50, false));
        RegisterExchangeFormat(MetafileFormat("EMF", stEmf, "拡張メタファイル (*.emf)", ".emf", 60, true));
    });
}

TOpenDialogFilter OpenDialogFilter(bool debug) {
    RegisterEditWindowFormats();
    TFormatSwitches on;
    on.set(fsDebug, debug);
    on.set(fsDm, brelGetDm());
    on.set(fsAllowDwg, DwgFilesAllowed());
    on.set(fsPdfIn, brelGetPdfIn());
    TOpenDialogFilter r;
    const TFormatFilter filter = FormatFilter("すべてのファイル", OpenFormats(on));
    r.Filter = filter.Text;
    r.OptionIndexes.push_back(filter.IndexOf(nullptr));
    r.SpDivIndexes.push_back(filter.IndexOf(nullptr));
    for (const TExchangeFormat* f : filter.Entries) {
        if (f->Has(foImportUnit))
            r.OptionIndexes.push_back(filter.IndexOf(f));
        if (f->Has(foSpDivCount))
            r.SpDivIndexes.push_back(filter.IndexOf(f));
    }
    return r;
}

bool EnhancedMetafileWritable() {
    return bool(EditExchangeServices().EmfOut);
}

bool FormatWriterReady(const TExchangeFormat& f) {
    if (f.Has(foEnhancedMetafile))
        return EnhancedMetafileWritable();
    if (WriterOf(f))
        return true;
    // The export library fills its writers when it loads.
    return f.Has(foExportLibrary) && LoadExportLibrary() && bool(WriterOf(f));
}

} // namespace kel
