#include "engine/formats/ExchangeFormats.h"

#include "engine/controls/MessageDlg.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace kel {

namespace {

// The system's save kinds end here; registered rows without a kind take
// the next ones up to the width of the kinds' set.
constexpr int32_t kFirstFreeSaveKind = stDovV3 + 1;
constexpr int32_t kSaveKindLimit = int32_t(TDwaSelectTypes().size());

struct TRegistry {
    std::mutex Lock;
    std::vector<std::unique_ptr<TExchangeFormat>> Formats;
};

TRegistry& Registry() {
    static TRegistry r;
    return r;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

std::string LowerExt(const std::string& fileName) {
    return Lower(std::filesystem::path(fileName).extension().string());
}

TExchangeFormat* FindLocked(TRegistry& r, std::string_view name) {
    for (auto& f : r.Formats)
        if (f->Name == name)
            return f.get();
    return nullptr;
}

template <class T>
void Agree(const std::string& name, const char* what, T& have, const T& given, const T& none) {
    if (given == none)
        return;
    if (have != none && have != given)
        throw EKelError("exchange format " + name + ": a second " + what + " differs from the first");
    have = given;
}

// Taken by a record of the list (other than the one being merged) or by
// the merged record as it grows.
bool KindTaken(const TRegistry& r, const TExchangeFormat& into, int32_t kind) {
    const auto in = [kind](const TExchangeFormat& f) {
        return std::any_of(f.SaveRows.begin(), f.SaveRows.end(),
                           [kind](const TSaveRow& row) { return row.Kind == kind; });
    };
    if (in(into))
        return true;
    for (const auto& f : r.Formats)
        if (f->Name != into.Name && in(*f))
            return true;
    return false;
}

void MergeRows(TRegistry& r, TExchangeFormat& into, std::vector<TSaveRow> rows) {
    for (TSaveRow& row : rows) {
        row.Ext = Lower(row.Ext);
        auto same = std::find_if(into.SaveRows.begin(), into.SaveRows.end(), [&](const TSaveRow& have) {
            return row.Kind >= 0 ? have.Kind == row.Kind : have.Caption == row.Caption && have.Ext == row.Ext;
        });
        if (same != into.SaveRows.end()) {
            row.Kind = same->Kind;
            *same = row;
            continue;
        }
        if (row.Kind < 0) {
            int32_t k = kFirstFreeSaveKind;
            while (k < kSaveKindLimit && KindTaken(r, into, k))
                ++k;
            if (k >= kSaveKindLimit)
                throw EKelError("exchange format " + into.Name + ": no save kind is left for " + row.Caption);
            row.Kind = k;
        } else if (row.Kind >= kSaveKindLimit || KindTaken(r, into, row.Kind)) {
            throw EKelError("exchange format " + into.Name + ": save kind " + std::to_string(row.Kind) +
                            " is out of range or taken");
        }
        into.SaveRows.push_back(std::move(row));
    }
}

template <class Pred> std::vector<const TExchangeFormat*> Select(Pred pred) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    std::vector<const TExchangeFormat*> out;
    for (const auto& f : r.Formats)
        if (pred(*f))
            out.push_back(f.get());
    return out;
}

template <class Pred> const TExchangeFormat* First(Pred pred) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    for (const auto& f : r.Formats)
        if (pred(*f))
            return f.get();
    return nullptr;
}

} // namespace

TFormatSwitches FormatSwitches(std::initializer_list<TFormatSwitch> on) {
    TFormatSwitches s;
    for (TFormatSwitch w : on)
        s.set(size_t(w));
    return s;
}

bool GateOpen(TFormatSwitches gate, TFormatSwitches on) noexcept {
    return gate.none() || (gate & on).any();
}

bool TExchangeFormat::HasExt(std::string_view ext) const {
    const std::string e = Lower(ext);
    return std::find(Extensions.begin(), Extensions.end(), e) != Extensions.end();
}

std::string TExchangeFormat::Patterns() const {
    return FilePatterns(Extensions);
}

std::string FilePatterns(const std::vector<std::string>& extensions) {
    std::string s;
    for (const std::string& e : extensions) {
        if (!s.empty())
            s += ';';
        s += "*" + e;
    }
    return s;
}

const TExchangeFormat& RegisterExchangeFormat(TExchangeFormat part) {
    if (part.Name.empty())
        throw EKelError("exchange format without a name");
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    TExchangeFormat* f = FindLocked(r, part.Name);
    const bool created = !f;
    if (created) {
        r.Formats.push_back(std::make_unique<TExchangeFormat>());
        f = r.Formats.back().get();
        f->Name = part.Name;
    }
    // Work on a copy so that a refused part leaves the record as it was.
    TExchangeFormat merged = *f;
    for (const std::string& e : part.Extensions)
        if (!merged.HasExt(e))
            merged.Extensions.push_back(Lower(e));
    Agree(merged.Name, "description", merged.Description, part.Description, std::string());
    Agree(merged.Name, "open kind", merged.OpenKind, part.OpenKind, TDwaOpenFileType::mftUnknown);
    Agree(merged.Name, "help context", merged.HelpContext, part.HelpContext, 0);
    Agree(merged.Name, "code-page rule", merged.CodePage, part.CodePage, TCodePageRule::Utf8Names);
    Agree(merged.Name, "conversion help context", merged.ConvertHelpContext, part.ConvertHelpContext, 0);
    Agree(merged.Name, "conversion route", merged.ConvertVia, part.ConvertVia, std::string());
    merged.OpenGate |= part.OpenGate;
    merged.ConvertGate |= part.ConvertGate;
    merged.ConvertViaGate |= part.ConvertViaGate;
    merged.Options |= part.Options;
    if (part.Sniff)
        merged.Sniff = std::move(part.Sniff);
    if (part.ContentExtension)
        merged.ContentExtension = std::move(part.ContentExtension);
    if (part.Read)
        merged.Read = std::move(part.Read);
    if (part.Write)
        merged.Write = std::move(part.Write);
    try {
        MergeRows(r, merged, std::move(part.SaveRows));
    } catch (...) {
        if (created)
            r.Formats.pop_back();
        throw;
    }
    *f = std::move(merged);
    return *f;
}

void UnregisterExchangeFormat(const std::string& name) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    std::erase_if(r.Formats, [&](const std::unique_ptr<TExchangeFormat>& f) { return f->Name == name; });
}

namespace {
template <class E> bool SetEntry(const std::string& name, E TExchangeFormat::*entry, E value) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    TExchangeFormat* f = FindLocked(r, name);
    if (f)
        f->*entry = std::move(value);
    return f != nullptr;
}
} // namespace

bool SetFormatReader(const std::string& name, TFormatReader reader) {
    return SetEntry(name, &TExchangeFormat::Read, std::move(reader));
}

bool SetFormatWriter(const std::string& name, TFormatWriter writer) {
    return SetEntry(name, &TExchangeFormat::Write, std::move(writer));
}

TFormatReader ReaderOf(const TExchangeFormat& f) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    return f.Read;
}

TFormatWriter WriterOf(const TExchangeFormat& f) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    return f.Write;
}

TFormatReadResult ReadFormat(const TExchangeFormat& f, const TFormatReadArgs& args) {
    const TFormatReader read = ReaderOf(f);
    if (!read)
        throw EKelError("[" + args.Source + "]はサポートされていない形式です");
    return read(args);
}

std::string ReaderReason(int32_t code) {
    switch (code) {
    case 0:
    case kReaderCancelled:
        return {};
    case kReaderBadInputName:
        return "入力ファイル名が不正";
    case kReaderBadInput:
        return "入力ファイルが不正";
    case kReaderBadOutputName:
        return "出力ファイル名が不正";
    case kReaderBadDxf:
        return "無効、又は不正なDXFファイル";
    case kReaderNoMemory:
        return "現況読み込みに必要なメモリが不足しています";
    case kReaderIoError:
        return "ファイル入出力エラー";
    case kReaderOutOfMemory:
        return "メモリが不足しました(図面がこのコンピューターで読み込むには大きすぎます)";
    default:
        return "原因不明のエラー";
    }
}

std::string ReadFailedLine(const std::string& source) {
    return "\r\n\r\n[" + source + "] の読み込みに失敗しました";
}

std::string OverwriteQuestion(const std::string& drawing) {
    return "[" + drawing + "]は既に存在します\r\n上書きしますか？";
}

bool MayOverwrite(const std::string& drawing, const std::function<bool(const std::string& question)>& ask) {
    std::error_code ec;
    const auto state = std::filesystem::status(drawing, ec);
    if (ec || !std::filesystem::exists(state) || std::filesystem::is_directory(state))
        return true;
    return ask && ask(OverwriteQuestion(drawing));
}

bool MayOverwrite(const std::string& drawing) {
    return MayOverwrite(drawing, [](const std::string& q) {
        return dwaMessageDlg(q, mtWarning, {mbYes, mbNo}, 0) == mrYes;
    });
}

namespace {
// The record f is read through while a switch of its via gate is on; null
// when none.
const TExchangeFormat* ViaRecord(const TExchangeFormat& f, TFormatSwitches on) {
    if (f.ConvertVia.empty() || !f.ConvertViaGate.any() || !(f.ConvertViaGate & on).any())
        return nullptr;
    return FindFormat(f.ConvertVia);
}
} // namespace

const TExchangeFormat* ConversionOf(const TExchangeFormat& f, TFormatSwitches on) {
    if (const TExchangeFormat* via = ViaRecord(f, on); via && via->Converts())
        return via;
    return f.Converts() ? &f : nullptr;
}

const TExchangeFormat& OpenRoute(const TExchangeFormat& f, TFormatSwitches on) {
    const TExchangeFormat* via = ViaRecord(f, on);
    return via && via->Read && via->Opens() ? *via : f;
}

std::vector<const TExchangeFormat*> ConversionFormats(TFormatSwitches on) {
    std::vector<const TExchangeFormat*> out = Select([&](const TExchangeFormat& f) {
        return f.OpenKind != TDwaOpenFileType::mftUnknown && GateOpen(f.ConvertGate, on);
    });
    std::erase_if(out, [&](const TExchangeFormat* f) { return !ConversionOf(*f, on); });
    std::stable_sort(out.begin(), out.end(), [](const TExchangeFormat* a, const TExchangeFormat* b) {
        return a->OpenKind < b->OpenKind;
    });
    return out;
}

std::vector<const TExchangeFormat*> ExchangeFormats() {
    return Select([](const TExchangeFormat&) { return true; });
}

std::vector<const TExchangeFormat*> FormatReaders() {
    return Select([](const TExchangeFormat& f) { return f.OpenReads(); });
}

std::vector<const TExchangeFormat*> FormatWriters() {
    return Select([](const TExchangeFormat& f) { return bool(f.Write); });
}

const TExchangeFormat* FindFormat(std::string_view name) {
    return First([&](const TExchangeFormat& f) { return f.Name == name; });
}

namespace {
// The first record registered with the lower-case extension; null for none.
const TExchangeFormat* FormatOfExt(const std::string& ext) {
    if (ext.empty())
        return nullptr;
    return First([&](const TExchangeFormat& f) { return f.HasExt(ext); });
}
} // namespace

const TExchangeFormat* FormatOfFile(const std::string& fileName) {
    return FormatOfExt(LowerExt(fileName));
}

const TExchangeFormat* SniffFormat(std::string_view head) {
    return First([&](const TExchangeFormat& f) { return f.Sniff && f.Sniff(head); });
}

TOpenInfo::TOpenInfo(std::string path) : Path(std::move(path)), Ext(LowerExt(Path)) {
    // Only a file's bytes are looked at: a pipe or a device would wait for
    // its writer.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Path, ec))
        return;
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return;
    Readable = true;
    Head.resize(kHeadBytes);
    in.read(Head.data(), std::streamsize(Head.size()));
    Head.resize(size_t(in.gcount()));
}

const TExchangeFormat* SniffFileFormat(const std::string& fileName) {
    const TOpenInfo info(fileName);
    return info.Readable ? SniffFormat(info.Head) : nullptr;
}

namespace {
// The record of the file's extension when it takes the file, else the
// record whose sniffer knows the file's first bytes when that one takes it;
// null when neither does.
const TExchangeFormat* FormatTaking(const TOpenInfo& info, bool (*takes)(const TExchangeFormat&)) {
    if (const TExchangeFormat* f = FormatOfExt(info.Ext); f && takes(*f))
        return f;
    const TExchangeFormat* sniffed = info.Readable ? SniffFormat(info.Head) : nullptr;
    return sniffed && takes(*sniffed) ? sniffed : nullptr;
}
} // namespace

const TExchangeFormat* FormatToOpen(const TOpenInfo& info) {
    return FormatTaking(info, [](const TExchangeFormat& r) { return r.Opens(); });
}

const TExchangeFormat* FormatToOpen(const std::string& fileName) {
    return FormatToOpen(TOpenInfo(fileName));
}

TReadableFile::TReadableFile(const TExchangeFormat& format, const std::string& fileName)
    : TReadableFile(format, TOpenInfo(fileName)) {}

TReadableFile::TReadableFile(const TExchangeFormat& format, const TOpenInfo& info) : FPath(info.Path) {
    namespace fs = std::filesystem;
    const std::string& fileName = info.Path;
    const std::string& ext = info.Ext;
    if (format.Extensions.empty() || (!ext.empty() && format.HasExt(ext)))
        return;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "kel-read-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data()))
        throw EKelError("[" + fileName + "] を読み込み用にコピーできません");
    FFolder = pattern;
    std::string own = format.Extensions.front();
    if (format.ContentExtension) {
        const std::string named = Lower(format.ContentExtension(info.Head));
        if (format.HasExt(named))
            own = named;
    }
    const fs::path copy = fs::path(FFolder) / (fs::path(fileName).stem().string() + own);
    if (!fs::copy_file(fileName, copy, ec)) {
        fs::remove_all(FFolder, ec);
        throw EKelError("[" + fileName + "] を読み込み用にコピーできません");
    }
    FPath = copy.string();
}

TReadableFile::~TReadableFile() {
    if (FFolder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
}

const TExchangeFormat& RequireReader(const std::string& fileName) {
    // The open command's lookup, a record taking the file only by a reader
    // (the own drawing format is opened, not read).
    const TExchangeFormat* f =
        FormatTaking(TOpenInfo(fileName), [](const TExchangeFormat& r) { return r.OpenReads(); });
    if (!f)
        throw EKelError("[" + fileName + "]はサポートされていない形式です");
    return *f;
}

const TExchangeFormat* FormatOfOpenKind(TDwaOpenFileType kind) {
    if (kind == TDwaOpenFileType::mftUnknown || kind == TDwaOpenFileType::mftExtAll)
        return nullptr;
    return First([&](const TExchangeFormat& f) { return f.OpenKind == kind; });
}

const TExchangeFormat* FormatOfSaveKind(int32_t kind) {
    return First([&](const TExchangeFormat& f) {
        return std::any_of(f.SaveRows.begin(), f.SaveRows.end(),
                           [&](const TSaveRow& r) { return r.Kind == kind; });
    });
}

const TSaveRow* SaveRowOf(int32_t kind) {
    const TExchangeFormat* f = FormatOfSaveKind(kind);
    if (!f)
        return nullptr;
    for (const TSaveRow& r : f->SaveRows)
        if (r.Kind == kind)
            return &r;
    return nullptr;
}

const TExchangeFormat* FormatOfSaveFile(const std::string& fileName) {
    const std::string ext = LowerExt(fileName);
    if (ext.empty())
        return nullptr;
    return First([&](const TExchangeFormat& f) {
        return std::any_of(f.SaveRows.begin(), f.SaveRows.end(),
                           [&](const TSaveRow& r) { return r.Ext == ext; });
    });
}

std::vector<int32_t> OfferedSaveKinds(TFormatSwitches on) {
    struct TListed {
        int32_t Order, Kind;
    };
    std::vector<TListed> rows;
    {
        TRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        for (const auto& f : r.Formats)
            for (const TSaveRow& row : f->SaveRows)
                if (GateOpen(row.Gate, on))
                    rows.push_back({row.Order, row.Kind});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TListed& a, const TListed& b) { return a.Order < b.Order; });
    std::vector<int32_t> kinds;
    for (const TListed& l : rows)
        kinds.push_back(l.Kind);
    return kinds;
}

std::vector<const TExchangeFormat*> OpenFormats(TFormatSwitches on) {
    std::vector<const TExchangeFormat*> list = Select([&](const TExchangeFormat& f) {
        return !f.Description.empty() && f.Opens() && GateOpen(f.OpenGate, on);
    });
    // Formats of the stored kinds in the kinds' order, new ones after them.
    const auto rank = [](const TExchangeFormat* f) {
        return f->OpenKind == TDwaOpenFileType::mftUnknown ? 256 : int(f->OpenKind);
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const TExchangeFormat* a, const TExchangeFormat* b) { return rank(a) < rank(b); });
    return list;
}

int32_t TFormatFilter::IndexOf(const TExchangeFormat* f) const {
    if (!f)
        return HasAll ? 1 : -1;
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i] == f)
            return int32_t(i) + (HasAll ? 2 : 1);
    return -1;
}

std::string DialogFilterText(const std::string& allDesc, const std::vector<TFilterEntry>& entries) {
    std::string text;
    if (!allDesc.empty()) {
        std::string all;
        for (const TFilterEntry& e : entries) {
            const std::string p = FilePatterns(e.Extensions);
            if (p.empty())
                continue;
            if (!all.empty())
                all += ';';
            all += p;
        }
        text = allDesc + "(" + all + ")|" + all;
    }
    for (const TFilterEntry& e : entries) {
        if (!text.empty())
            text += '|';
        const std::string p = FilePatterns(e.Extensions);
        text += e.Description + "(" + p + ")|" + p;
    }
    return text;
}

TFormatFilter FormatFilter(const std::string& allDesc, const std::vector<const TExchangeFormat*>& formats) {
    TFormatFilter r;
    r.Entries = formats;
    r.HasAll = !allDesc.empty();
    std::vector<TFilterEntry> entries;
    for (const TExchangeFormat* f : formats)
        entries.push_back({f->Description, f->Extensions});
    r.Text = DialogFilterText(allDesc, entries);
    return r;
}

} // namespace kel
