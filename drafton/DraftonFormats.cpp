#include "drafton/DraftonFormats.h"

#include "engine/editwin/EditExchange.h"
#include "engine/formats/ExchangeFormats.h"
#include "platform/sys/Codec.h"

#include <filesystem>

namespace kel {

TDraftonFile ClassifyDraftonFile(const std::string& file) {
    return ClassifyDraftonFile(TOpenInfo(file));
}

TDraftonFile ClassifyDraftonFile(const TOpenInfo& info) {
    std::error_code ec;
    if (info.Path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(info.Path), ec))
        return TDraftonFile::dfMissing;
    // The format records decide: by the extension, else by the first bytes.
    RegisterEditWindowFormats();
    const TExchangeFormat* f = FormatToOpen(info);
    if (!f)
        return TDraftonFile::dfUnknown;
    if (f->Name == kOwnDrawingFormat)
        return TDraftonFile::dfDrawing;
    // What the window's open command reads (the program turns every
    // import switch on, so every listed reader is offered).
    return f->OpenKind != TDwaOpenFileType::mftUnknown && f->Read ? TDraftonFile::dfImport
                                                                  : TDraftonFile::dfUnknown;
}

std::string DraftonFileProblem(TDraftonFile kind, const std::string& file) {
    switch (kind) {
    case TDraftonFile::dfMissing:
        return file + " は開けませんでした";
    case TDraftonFile::dfUnknown:
        return "[" + file + "]はサポートされていない形式です";
    default:
        break;
    }
    // The page list and the readers carry names in the system code page:
    // a name it cannot spell is told as such, not as a drawing that failed.
    return UnspellableFileNameProblem(file);
}

} // namespace kel
