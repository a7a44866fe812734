#include "engine/dxfimport/ConvertKinds.h"

#include "core/base/AppPaths.h"
#include "engine/dxfimport/ImportLog.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/KelError.h"

#include <link.h>

#include <algorithm>
#include <filesystem>

namespace kel {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string Ext(const std::string& name) {
    return std::filesystem::path(name).extension().string();
}

std::string FileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec) ? name : std::string();
}

} // namespace

void AddOpenFileType(TDwaOpenFileTypeDynArray& a, TDwaOpenFileType t) {
    a.push_back(t);
}

std::string TDwaFileExtItem::GetExtText() const {
    return FilePatterns(Ext);
}

std::string TDwaFileExtItem::GetFilter() const {
    return DialogFilterText("", {{Desc, Ext}});
}

bool TDwaFileExtItem::HasExt(const std::string& AExt) const {
    return std::any_of(Ext.begin(), Ext.end(),
                       [&](const std::string& e) { return CompareFileNames(e, AExt) == 0; });
}

void TDwaFileExtList::Init(const std::string& AAllExtDesc, const TDwaOpenFileTypeDynArray& AFileTypes) {
    FItems.clear();
    FAllExtDesc = AAllExtDesc;
    // The kinds' descriptions and extensions are their formats' records.
    RegisterDxfImportFormats();
    for (TDwaOpenFileType t : AFileTypes)
        if (const TExchangeFormat* f = FormatOfOpenKind(t))
            AddItem(t, f->Description, f->Extensions, f);
}

void TDwaFileExtList::AddItem(TDwaOpenFileType kind, const std::string& desc,
                              const std::vector<std::string>& exts, const TExchangeFormat* format) {
    auto item = std::make_unique<TDwaFileExtItem>();
    item->FileType = kind;
    item->Format = format;
    item->Desc = desc;
    item->Ext = exts;
    FItems.push_back(std::move(item));
}

std::string TDwaFileExtList::GetFilter() const {
    std::vector<TFilterEntry> entries;
    for (const auto& i : FItems)
        entries.push_back({i->Desc, i->Ext});
    return DialogFilterText(FAllExtDesc, entries);
}

int TDwaFileExtList::FilterIndex(TDwaOpenFileType AType) const {
    const bool all = !FAllExtDesc.empty();
    if (AType == TDwaOpenFileType::mftExtAll)
        return all ? 1 : -1;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FileType == AType)
            return int(i) + (all ? 2 : 1);
    return -1;
}

TDwaOpenFileType TDwaFileExtList::FindExt(const std::string& AExt) const {
    for (const auto& i : FItems)
        if (i->HasExt(AExt))
            return i->FileType;
    return TDwaOpenFileType::mftUnknown;
}

const TExchangeFormat* TDwaFileExtList::FindFormat(const std::string& AExt) const {
    for (const auto& i : FItems)
        if (i->HasExt(AExt))
            return i->Format;
    return nullptr;
}

TFormatSwitches ConversionSwitches(const TDxfInEnvironment& env, bool allowBmp, bool allowPdf) {
    TFormatSwitches on;
    on.set(fsAllowDwg, env.AllowDwg);
    on.set(fsSxf, env.SxfOn);
    on.set(fsDm, env.DmOn);
    on.set(fsProjel, env.Projel);
    on.set(fsRasterIn, allowBmp);
    on.set(fsPdfIn, allowPdf);
    return on;
}

TDwaOpenFileTypeDynArray OfferedKinds(const TDxfInEnvironment& env, bool allowBmp, bool allowPdf) {
    RegisterDxfImportFormats();
    TDwaOpenFileTypeDynArray a;
    for (const TExchangeFormat* f : ConversionFormats(ConversionSwitches(env, allowBmp, allowPdf)))
        AddOpenFileType(a, f->OpenKind);
    return a;
}

std::string CleanFileName(const std::string& name) {
    std::string s;
    for (char c : name)
        if (c != '"')
            s += c;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string DefaultOutputName(const std::string& input) {
    return std::filesystem::path(input).replace_extension(".dov").string();
}

std::string FinalOutputName(const std::string& input, const std::string& output) {
    // An empty output takes the input's name with ".dov" in place of its
    // extension: removing the extension first and replacing "the" extension
    // again would cut a name with dots ("a.b.dxf") down to "a.dov".
    if (output.empty())
        return DefaultOutputName(input);
    std::filesystem::path p(output);
    if (!SameFileExt(output, ".dov"))
        p.replace_extension(".dov");
    return p.string();
}

bool HasForbiddenChar(const std::string& fileName) {
    // The name part: after the last separator of the path.
    const size_t slash = fileName.find_last_of('/');
    const std::string part = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return part.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

TDxfInConvertResult RunConversion(const TDwaFileExtList& kinds, TFormatSwitches on, TFormatReadArgs args,
                                  const TDxfInConvertUi& ui) {
    TDxfInConvertResult r;
    auto warn = [&](const std::string& m) {
        if (ui.Warn)
            ui.Warn(m);
    };
    args.Source = CleanFileName(args.Source);
    args.Dest = CleanFileName(args.Dest);
    if (FileExists(args.Source).empty()) {
        warn(kMsgInputInvalid);
        return r;
    }
    // A kind of the list whose gate the switches close is not offered either.
    const TExchangeFormat* format = kinds.FindFormat(Ext(args.Source));
    if (!format || !GateOpen(format->ConvertGate, on)) {
        warn("[" + args.Source + "]はサポートされていない形式です");
        return r;
    }
    args.Dest = FinalOutputName(args.Source, args.Dest);
    if (HasForbiddenChar(args.Dest)) {
        warn(kMsgForbiddenChar);
        return r;
    }
    r.FinalOutput = args.Dest;
    if (!format->Has(foConvertNamesOutput) && !MayOverwrite(args.Dest, ui.AskOverwrite))
        return r;
    const TExchangeFormat* run = ConversionOf(*format, on);
    if (!run)
        return r;
    const TFormatReader read = ReaderOf(*run);
    if (!read)
        return r;
    args.HelpContext = run->ConvertHelpContext;
    try {
        const TFormatReadResult got = ui.Run ? ui.Run(*run, read, args) : read(args);
        if (got.Code == kReaderOk) {
            r.ConvFlg = format->Has(foConvertPicture) ? 2 : 1;
            r.ConvFileName = got.Written.empty() ? args.Dest : got.Written;
        } else if (got.Code == kReaderBadInputName || got.Code == kReaderBadOutputName ||
                   got.Code == kReaderNoMemory || got.Code == kReaderOutOfMemory) {
            // These end before the reader's progress window shows anything.
            warn(ReaderReason(got.Code) + ReadFailedLine(args.Source));
        }
    } catch (const std::exception& e) {
        warn(e.what());
    } catch (...) {
        warn("変換中にエラーが発生しました");
    }
    return r;
}

namespace {
bool gAllowDwg = false;

int FindProjel(dl_phdr_info* info, size_t, void* found) {
    const std::string name = Lower(info->dlpi_name ? info->dlpi_name : "");
    const std::string base = std::filesystem::path(name).filename().string();
    if (base.rfind("libprojel", 0) == 0 || base.rfind("projel", 0) == 0) {
        *static_cast<bool*>(found) = true;
        return 1;
    }
    return 0;
}
} // namespace

void SetAllowDwgFile(bool on) noexcept {
    gAllowDwg = on;
}
bool GetAllowDwgFile() noexcept {
    return gAllowDwg;
}

bool ProjelLoaded() {
    bool found = false;
    dl_iterate_phdr(FindProjel, &found);
    return found;
}

TDxfInEnvironment SystemDxfInEnvironment() {
    TDxfInEnvironment e;
    e.AllowDwg = GetAllowDwgFile();
    e.SxfOn = brelGetSxfFlg();
    e.DmOn = IsDmInEnabled();
    e.Projel = ProjelLoaded();
    return e;
}

} // namespace kel
