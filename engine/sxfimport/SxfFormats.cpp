// The reading side of SXF as an exchange-format record: the reader (the
// form by the extension), without the import's log window, which comes
// with the user interface together with the conversion dialog's offer.
#include "core/base/AppPaths.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/sxfimport/SxfIn.h"

namespace kel {

TFormatReadResult ImportSxf(const TFormatReadArgs& a, IBrelProgress* progress) {
    return {SxfImport(a.Source, a.Dest, 0, a.SpDivCount, SameFileExt(a.Source, ".p21") ? sxfP21 : sxfSFC,
                      true, progress, a.Tolerance),
            {}};
}

void RegisterSxfImportFormat() {
    TExchangeFormat sxf;
    sxf.Name = "SXF";
    sxf.Extensions = {".p21", ".sfc"};
    sxf.Description = "SXFファイル";
    sxf.OpenKind = TDwaOpenFileType::mftSxf;
    // The import shows its own messages: the drawing tells the outcome.
    sxf.Options = foSpDivCount | foTellsOutcome;
    sxf.ConvertGate = FormatSwitches({fsSxf});
    // Both forms are STEP exchange files.
    sxf.Sniff = [](std::string_view head) { return head.starts_with("ISO-10303-21;"); };
    // Both forms are: the SFC form describes itself as the feature mode.
    sxf.ContentExtension = [](std::string_view head) {
        return std::string(head.find("feature_mode") != std::string_view::npos ? ".sfc" : ".p21");
    };
    sxf.Read = [](const TFormatReadArgs& a) { return ImportSxf(a, a.Progress); };
    RegisterExchangeFormat(std::move(sxf));
}

} // namespace kel
