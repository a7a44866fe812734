/*
 * Implements the SXF library calls over two file forms, SFC and P21, holding a whole document in
 * memory between open and close. WRAP_ChangeCommonLib has to select a form first; the file calls
 * then reach it through Call, which turns exceptions into a failure result and a queued message.
 * On reading, SXF_open parses the file and cursors hand out tables, assemblies and features one by
 * one; on writing, records are checked and gathered, and SXF_close saves them. Features belong to
 * the assembly last read or written, so an assembly call must precede them. The selected form and
 * the message queue are shared by the whole process.
 */
#include "engine/sxf/SxfLibrary.h"

#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <new>

namespace kel {

namespace {

// First in, first out: SxfPushMessage appends at the back and SXF_PopMsgEx takes from the front.
std::deque<TSxfMessage>& Queue() {
    static std::deque<TSxfMessage> q;
    return q;
}

// Messages of the library itself are written in UTF-8 here and queued in
// the code page.
void Note(int32_t code, const std::string& utf8) {
    SxfPushMessage(std::string(), code, ToAnsi(utf8).bytes());
}

// Expects UTF-8, as FPath holds it: in Shift-JIS the byte of a backslash can be the second half of
// a character and would split the name. A path without a separator comes back whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The time is UTC, written without a zone mark.
std::string NowStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// For plain records only, since the bytes are copied without a constructor. The block comes from
// SxfAlloc so that DeleteAssembly can release it with SxfFree.
template <class T> void* NewCopy(const T& v) {
    void* p = SxfAlloc(sizeof(T));
    std::memcpy(p, &v, sizeof(T));
    return p;
}

// The SFC and P21 forms over a whole document: a file is read into memory
// on opening and served from there; a written file is gathered and saved on
// closing. The two differ only in the bytes of the file.
class TSfcForm final : public ISxfForm {
public:
    explicit TSfcForm(bool p21) : FP21(p21) {}

    int32_t Open(const char* fileName, int32_t access, char* headers[4]) override {
        // A second open is refused before anything is cleared, so the document already open is not
        // disturbed.
        if (FState != None) {
            Note(sfcErrState, "ファイルは既に開かれています");
            return -1;
        }
        // A failed read returns without tidying up, so remains of it may still be here.
        FDoc.Clear();
        FPath = FromAnsi(std::string_view(fileName));
        ResetCursors();
        if (access == 0) {
            std::string bytes;
            {
                // The inner block closes the file before parsing starts.
                std::ifstream in(FPath, std::ios::binary);
                if (!in) {
                    Note(sfcErrFile, "ファイルを開けません: " + FPath);
                    return -1;
                }
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                if (in.bad()) {
                    Note(sfcErrFile, "ファイルを読めません: " + FPath);
                    return -1;
                }
            }
            std::vector<TSfcIssue> issues;
            const bool ok = FP21 ? ReadP21(bytes, FDoc, issues) : ReadSfc(bytes, FDoc, issues);
            for (const TSfcIssue& i : issues)
                SxfPushMessage(i.line > 0 ? ToAnsi(std::to_string(i.line) + "行").bytes() : std::string(),
                               i.code, i.text);
            // FState is still None here, so reads are refused and another Open is possible.
            if (!ok)
                return -1;
            // On reading the four slots are file name, author, organisation and translator; a null
            // slot is skipped.
            const std::string* texts[4] = {&FDoc.fileName, &FDoc.author, &FDoc.organisation,
                                           &FDoc.translator};
            for (int i = 0; i < 4; ++i)
                if (headers[i])
                    SetSxfText(headers[i], *texts[i]);
            FState = Reading;
            return 0;
        }
        // On writing the file name comes from the path, and the slots shift: headers[0] is the
        // author, headers[1] the organisation, headers[2] the translator. The fourth is not used.
        FDoc.fileName = ToAnsi(BaseName(FPath)).bytes();
        FDoc.timeStamp = NowStamp();
        std::string* texts[3] = {&FDoc.author, &FDoc.organisation, &FDoc.translator};
        for (int i = 0; i < 3; ++i)
            if (headers[i])
                *texts[i] = std::string(headers[i], strnlen(headers[i], kSxfTextSize - 1));
        // Nothing is on disk yet; the path is first written to in Close.
        FState = Writing;
        return 0;
    }

    int32_t Close() override {
        const State was = FState;
        // The form counts as closed whatever follows. If saving fails, the gathered document is
        // dropped all the same, so Close cannot be repeated to try again.
        FState = None;
        int32_t result = 0;
        if (was == None) {
            Note(sfcErrState, "ファイルが開かれていません");
            result = -1;
        } else if (was == Writing) {
            // Catching here rather than leaving it to Call lets the clearing below run after a
            // failed save.
            try {
                win::SaveFileSafely(FPath, FP21 ? WriteP21(FDoc) : WriteSfc(FDoc));
            } catch (const std::exception& e) {
                Note(sfcErrFile, std::string("ファイルを書けません: ") + e.what());
                result = -1;
            }
        }
        FDoc.Clear();
        ResetCursors();
        return result;
    }

    // Hands out the next record of one table and returns its one-based code, or -1 when there is
    // none. Each kind has its own cursor, so tables may be read in turn or mixed, but a cursor
    // goes back to the start only through Open or Close. With three layers the calls return 1, 2,
    // 3 and then -1, with endFlag 0, 0, 1 and 1.
    int32_t ReadTable(int32_t kind, void* record, int32_t& endFlag) override {
        endFlag = 1;
        if (!Check(Reading) || !record)
            return -1;
        // Reading a table ends the preview of the first sheet, so the next sheet read is a real
        // one.
        FPeekSheet = false;
        size_t size = 0;
        // User colours and user line types are numbered after the predefined ones, so their codes
        // start at base + 1 although their lists start at 0.
        int32_t base = 0;
        switch (kind) {
        case sxfTblLayer:
            size = FDoc.layers.size();
            break;
        case sxfTblUserColour:
            size = FDoc.userColours.size();
            base = kSxfPreColours;
            break;
        case sxfTblPreLinetype:
            size = FDoc.preLinetypes.size();
            break;
        case sxfTblUserLinetype:
            size = FDoc.userLinetypes.size();
            base = kSxfMaxPreLinetypes;
            break;
        case sxfTblWidth:
            size = FDoc.widths.size();
            break;
        case sxfTblFont:
            size = FDoc.fonts.size();
            break;
        default:
            Note(sfcErrState, "表の種類が不正です(" + std::to_string(kind) + ")");
            return -1;
        }
        // Unknown kinds have returned above, so only the listed constants index the cursors.
        size_t& at = FTableAt[kind];
        if (at >= size)
            return -1;
        const size_t i = at++;
        switch (kind) {
        case sxfTblLayer:
            std::memcpy(record, &FDoc.layers[i], sizeof(TLayer_Struct));
            break;
        case sxfTblUserColour:
            std::memcpy(record, &FDoc.userColours[i], sizeof(TUserdefined_Colour_Struct));
            break;
        case sxfTblPreLinetype:
            std::memcpy(record, &FDoc.preLinetypes[i], sizeof(TPredefined_Linetype_Struct));
            break;
        case sxfTblUserLinetype:
            std::memcpy(record, &FDoc.userLinetypes[i], sizeof(TUserdefined_Linetype_Struct));
            break;
        case sxfTblWidth:
            // Widths are kept as bare numbers, so just this one field of the caller's record is
            // set.
            static_cast<TLine_Width_Struct*>(record)->width = FDoc.widths[i];
            break;
        // Only fonts are left at this point.
        default:
            std::memcpy(record, &FDoc.fonts[i], sizeof(TText_Font_Struct));
            break;
        }
        // The flag is raised together with the last record, so a caller can stop without an extra
        // call.
        endFlag = at >= size ? 1 : 0;
        return base + int32_t(i) + 1;
    }

    // Checks one record, appends it and returns the code that later records use to refer to it.
    // Names are not compared, so writing the same one twice gives two codes. On a refusal the
    // table stays as it was, and no code is used up.
    int32_t WriteTable(int32_t kind, const void* record) override {
        if (!Check(Writing) || !record)
            return -1;
        // Queues the message itself, so callers only have to return -1.
        auto full = [&](size_t n, size_t max) {
            if (n < max)
                return false;
            Note(sfcErrTableFull, "表が一杯です(" + std::to_string(kind) + ")");
            return true;
        };
        switch (kind) {
        case sxfTblLayer: {
            // Name and flag are taken over one by one into a zeroed record, so nothing else in the
            // caller's memory gets into the document.
            TLayer_Struct l{};
            const auto& s = *static_cast<const TLayer_Struct*>(record);
            SetSxfText(l.name, TextOf(s.name));
            l.lflag = s.lflag;
            if (l.lflag < 0 || l.lflag > 1)
                return Refuse("レイヤの表示フラグが範囲外です");
            if (full(FDoc.layers.size(), kSxfMaxLayers))
                return -1;
            FDoc.layers.push_back(l);
            return int32_t(FDoc.layers.size());
        }
        case sxfTblUserColour: {
            const auto& c = *static_cast<const TUserdefined_Colour_Struct*>(record);
            for (int32_t v : {c.red, c.green, c.blue})
                if (v < 0 || v > 255)
                    return Refuse("色の値が範囲外です");
            // The room is the number of codes left above the predefined colours, which keeps the
            // returned code within kSxfMaxColour.
            if (full(FDoc.userColours.size(), kSxfMaxColour - kSxfPreColours))
                return -1;
            FDoc.userColours.push_back(c);
            return kSxfPreColours + int32_t(FDoc.userColours.size());
        }
        case sxfTblPreLinetype: {
            TPredefined_Linetype_Struct l{};
            SetSxfText(l.name, TextOf(static_cast<const TPredefined_Linetype_Struct*>(record)->name));
            if (full(FDoc.preLinetypes.size(), kSxfMaxPreLinetypes))
                return -1;
            FDoc.preLinetypes.push_back(l);
            return int32_t(FDoc.preLinetypes.size());
        }
        case sxfTblUserLinetype: {
            TUserdefined_Linetype_Struct l{};
            const auto& s = *static_cast<const TUserdefined_Linetype_Struct*>(record);
            SetSxfText(l.name, TextOf(s.name));
            l.segment = s.segment;
            // This has to come before the loop, which uses the count to index the pitches.
            if (l.segment < 1 || l.segment > 8)
                return Refuse("線種のセグメント数が範囲外です");
            // Only the pitches in use are checked and copied; the rest stay zero whatever the
            // caller's record holds there.
            for (int32_t i = 0; i < l.segment; ++i) {
                if (!std::isfinite(s.pitch[i]))
                    return Refuse("線種のピッチが不正です");
                l.pitch[i] = s.pitch[i];
            }
            if (full(FDoc.userLinetypes.size(), kSxfMaxLinetype - kSxfMaxPreLinetypes))
                return -1;
            FDoc.userLinetypes.push_back(l);
            return kSxfMaxPreLinetypes + int32_t(FDoc.userLinetypes.size());
        }
        case sxfTblWidth: {
            const double w = static_cast<const TLine_Width_Struct*>(record)->width;
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // widths.
            if (!(w > 0) || !std::isfinite(w))
                return Refuse("線幅が不正です");
            if (full(FDoc.widths.size(), kSxfMaxWidths))
                return -1;
            FDoc.widths.push_back(w);
            return int32_t(FDoc.widths.size());
        }
        case sxfTblFont: {
            TText_Font_Struct f{};
            SetSxfText(f.name, TextOf(static_cast<const TText_Font_Struct*>(record)->name));
            if (full(FDoc.fonts.size(), kSxfMaxFonts))
                return -1;
            FDoc.fonts.push_back(f);
            return int32_t(FDoc.fonts.size());
        }
        default:
            return Refuse("表の種類が不正です(" + std::to_string(kind) + ")");
        }
    }

    // Hands out the next assembly of a kind as a copy, which the caller gives back through
    // DeleteAssembly, and makes it the one ReadNextFeature reads from. The result is its one-based
    // number, or -1 at the end of the list.
    int32_t ReadAssemblyName(int32_t kind, void*& record, int32_t& endFlag) override {
        endFlag = 1;
        record = nullptr;
        if (!Check(Reading))
            return -1;
        std::vector<TSfcAssembly>* list = List(kind);
        if (!list)
            return Refuse("アセンブリの種類が不正です(" + std::to_string(kind) + ")");
        size_t& at = FAsmAt[kind];
        // The first sheet is looked at once before the tables; the sheets
        // are read again from the first after them.
        const bool peek = kind == sxfAsmSheet && FPeekSheet;
        // Reading a figure or curve assembly also ends the preview, as a table read does.
        if (kind != sxfAsmSheet)
            FPeekSheet = false;
        if (at >= list->size()) {
            // Without this, ReadNextFeature would go on with the assembly read before.
            FCurrent = nullptr;
            return -1;
        }
        TSfcAssembly& a = (*list)[at];
        switch (kind) {
        case sxfAsmSheet:
            record = NewCopy(a.sheet);
            break;
        case sxfAsmSfig:
            record = NewCopy(a.sfig);
            break;
        default:
            record = NewCopy(a.curve);
            break;
        }
        const int32_t number = int32_t(at) + 1;
        // A preview leaves the cursor where it is and reports more to come even for a single
        // sheet. With two sheets the calls therefore return 1, 1 and 2. No assembly is current
        // after it, so features cannot be read until the sheet is read again.
        if (peek) {
            FPeekSheet = false;
            endFlag = 0;
            FCurrent = nullptr;
            return number;
        }
        ++at;
        FCurrent = &a;
        // Features start from the first for every assembly read.
        FFeatureAt = 0;
        endFlag = at >= list->size() ? 1 : 0;
        return number;
    }

    // The kind is not needed, as each assembly record is a single block. The record is a copy, so
    // it can be released after the file has been closed.
    int32_t DeleteAssembly(int32_t, void*& record) override {
        SxfFree(record);
        record = nullptr;
        return 0;
    }

    // Starts a new assembly and returns its one-based number; the features written next go into it
    // until another is started.
    int32_t WriteAssemblyName(int32_t kind, const void* record) override {
        if (!Check(Writing) || !record)
            return -1;
        std::vector<TSfcAssembly>* list = List(kind);
        if (!list)
            return Refuse("アセンブリの種類が不正です(" + std::to_string(kind) + ")");
        // Built on the side and added only when its values pass. After a refusal the previous
        // assembly is still current, so a caller that ignores the -1 would add features to that
        // one.
        TSfcAssembly a;
        a.kind = kind;
        if (kind == sxfAsmSheet) {
            const auto& s = *static_cast<const TSheet_Struct*>(record);
            SetSxfText(a.sheet.name, TextOf(s.name));
            a.sheet.SheetType = s.SheetType;
            a.sheet.orient = s.orient;
            a.sheet.x = s.x;
            a.sheet.y = s.y;
            if (s.SheetType < 0 || s.SheetType > 9 || s.orient < 0 || s.orient > 1 || s.x < 0 || s.y < 0)
                return Refuse("用紙の値が範囲外です");
        } else if (kind == sxfAsmSfig) {
            const auto& s = *static_cast<const TSfigorg_Struct*>(record);
            SetSxfText(a.sfig.name, TextOf(s.name));
            a.sfig.flag = s.flag;
            if (s.flag < 1 || s.flag > 4)
                return Refuse("複合図形種別が範囲外です");
        } else {
            a.curve = *static_cast<const TCcurve_Org_Struct*>(record);
            const TCcurve_Org_Struct& c = a.curve;
            if (c.color < 1 || c.color > kSxfMaxColour || c.type < 1 || c.type > kSxfMaxLinetype ||
                c.line_width < 1 || c.line_width > kSxfMaxWidths || c.flag < 0 || c.flag > 1)
                return Refuse("複合曲線のコードが範囲外です");
        }
        // Pointers into the lists stay valid: each list only grows at its
        // end and the current assembly is always its last.
        list->push_back(std::move(a));
        // Taken after the append, because growth may have moved the elements.
        FCurrent = &list->back();
        return int32_t(list->size());
    }

    // Returns 1 with a feature, 0 when the assembly has no more, including one that is empty, and
    // -1 on an error.
    int32_t ReadNextFeature(char* name, void*& record, int32_t& endFlag) override {
        endFlag = 1;
        record = nullptr;
        if (!Check(Reading))
            return -1;
        if (!FCurrent)
            return Refuse("アセンブリが読まれていません");
        if (FFeatureAt >= FCurrent->features.size())
            return 0;
        const TSfcFeature& f = FCurrent->features[FFeatureAt++];
        // The caller gets its own copy and releases it through DeleteFeature, passing the name
        // returned here.
        CopySxfFeatureKind(f.kind, record, f.record);
        if (name) {
            // The caller's name buffer must hold at least 64 bytes, as all of them are cleared.
            std::memset(name, 0, 64);
            SxfFeatureTypeToName(name, f.kind);
        }
        endFlag = FFeatureAt >= FCurrent->features.size() ? 1 : 0;
        return 1;
    }

    // The name has to be the one that came with the record: it is all FreeSxfFeature is told about
    // the kind of data behind the pointer.
    int32_t DeleteFeature(const char* name, void*& record) override {
        FreeSxfFeature(name ? std::string_view(name, strnlen(name, 64)) : std::string_view(), record);
        record = nullptr;
        return 0;
    }

    int32_t WriteNextFeature(const char* name, const void* record) override {
        if (!Check(Writing) || !record || !name)
            return -1;
        // At most 64 bytes of the name are looked at, the size ReadNextFeature clears for it.
        const TFeatureType kind = SxfFeatureNameToType(std::string_view(name, strnlen(name, 64)));
        if (kind == fnNone)
            return Refuse("要素名が不正です");
        if (!FCurrent)
            return Refuse("アセンブリの外に要素は書けません");
        std::vector<TSfcIssue> issues;
        // A feature that fails the check is not added; each finding becomes a message of its own.
        if (!CheckSfcFeature(kind, record, issues)) {
            for (const TSfcIssue& i : issues)
                SxfPushMessage(std::string(), i.code, i.text);
            return -1;
        }
        FDoc.AddFeature(*FCurrent, kind, record);
        return 1;
    }

private:
    enum State { None, Reading, Writing };

    // Reads a fixed text field that may lack its terminator, taking at most kSxfTextSize - 1
    // bytes.
    static std::string TextOf(const char* t) { return std::string(t, strnlen(t, kSxfTextSize - 1)); }

    // Fails both for a closed form and for one opened in the other direction; the message depends
    // only on what was wanted.
    bool Check(State want) {
        if (FState == want)
            return true;
        Note(sfcErrState, want == Reading ? "読み込み用に開かれていません" : "書き込み用に開かれていません");
        return false;
    }
    // Returns the failure value so that a check can queue its message and leave in one statement.
    int32_t Refuse(const std::string& why) {
        Note(sfcErrState, why);
        return -1;
    }
    std::vector<TSfcAssembly>* List(int32_t kind) {
        switch (kind) {
        case sxfAsmSheet:
            return &FDoc.sheets;
        case sxfAsmSfig:
            return &FDoc.sfigs;
        case sxfAsmCurve:
            return &FDoc.curves;
        default:
            return nullptr;
        }
    }
    // Has to accompany every clearing of FDoc, since FCurrent points into its lists.
    void ResetCursors() {
        for (size_t& a : FTableAt)
            a = 0;
        for (size_t& a : FAsmAt)
            a = 0;
        FCurrent = nullptr;
        FFeatureAt = 0;
        FPeekSheet = true;
    }

    bool FP21 = false;
    State FState = None;
    std::string FPath;
    TSfcDocument FDoc;
    size_t FTableAt[8]{};
    size_t FAsmAt[4]{};
    // Not owned: an element of one of the lists in FDoc, or null when no assembly is current.
    TSfcAssembly* FCurrent = nullptr;
    size_t FFeatureAt = 0;
    bool FPeekSheet = true;
};

// The forms are owned here and current only points at one of them. A currentMode of -1 means that
// none has been chosen yet.
struct TLibraryState {
    std::unique_ptr<ISxfForm> forms[2]; // [0] P21, [1] SFC
    ISxfForm* current = nullptr;
    int32_t currentMode = -1;
    bool loaded = false;
};

TLibraryState& Lib() {
    static TLibraryState s;
    return s;
}

// Creates the built-in form on first use; one put in place by SxfInstallForm is kept. Any mode
// other than 0 means SFC.
ISxfForm* Form(int32_t mode) {
    TLibraryState& s = Lib();
    auto& f = s.forms[mode ? 1 : 0];
    if (!f)
        f = mode ? NewSfcForm() : NewP21Form();
    return f.get();
}

// Runs an entry point on the current form; no exception leaves it.
template <class F> int32_t Call(int32_t failure, F&& f) {
    ISxfForm* form = Lib().current;
    if (!form) {
        Note(sfcErrState, "SXFライブラリの形式が選ばれていません");
        return failure;
    }
    try {
        return f(*form);
    } catch (const std::bad_alloc&) {
        Note(sfcErrState, "メモリが足りません");
    } catch (const std::exception& e) {
        Note(sfcErrState, e.what());
    } catch (...) {
        Note(sfcErrState, "不明なエラー");
    }
    return failure;
}

} // namespace

// A message that cannot be queued is dropped. This runs while another failure is being reported,
// and an exception from here would replace that result.
void SxfPushMessage(const std::string& text1, int32_t code, const std::string& text2, int32_t flag) {
    try {
        Queue().push_back(TSxfMessage{text1, code, text2, flag});
    } catch (...) {
    }
}

void SxfClearMessages() noexcept {
    Queue().clear();
}

std::unique_ptr<ISxfForm> NewSfcForm() {
    return std::make_unique<TSfcForm>(false);
}

std::unique_ptr<ISxfForm> NewP21Form() {
    return std::make_unique<TSfcForm>(true);
}

void SxfInstallForm(int32_t mode, std::unique_ptr<ISxfForm> form) {
    TLibraryState& s = Lib();
    const int i = mode ? 1 : 0;
    // The assignment below destroys the old form, together with any document open in it, so the
    // pointer has to be let go first.
    if (s.current == s.forms[i].get())
        s.current = nullptr;
    s.forms[i] = std::move(form);
    // If this mode is the selected one, calls go to the new form at once; when a null form was
    // passed, Form creates the built-in one.
    if (s.currentMode == i)
        s.current = Form(i);
}

// Switching does not close the form being left. A document open in it stays there and can be
// continued after switching back.
int32_t WRAP_ChangeCommonLib(int32_t mode) {
    TLibraryState& s = Lib();
    s.currentMode = mode ? 1 : 0;
    s.current = Form(mode);
    return 0;
}

// The unnamed parameters are accepted but have no effect.
int32_t SXF_open(const char* fileName, int32_t access, double, double, intptr_t, int32_t, int32_t form,
                 char* header1, char* header2, char* header3, char* header4) {
    return Call(-1, [&](ISxfForm& f) -> int32_t {
        // The length is measured only up to the limit, so an overlong name is refused without
        // reading to its end.
        if (!fileName || !*fileName || strnlen(fileName, kSxfTextSize) > kSxfTextSize - 1) {
            Note(sfcErrFile, "ファイル名が不正です");
            return -1;
        }
        if (access != 0 && access != 1) {
            Note(sfcErrState, "アクセス種別が不正です");
            return -1;
        }
        // Form 1 belongs to mode 1 (SFC) and form 2 to mode 0 (P21). With mode 0, form 1 fails the
        // first test; form 3 passes it and is caught by the second.
        if ((form == 1) != (Lib().currentMode == 1) || (form != 1 && form != 2)) {
            Note(sfcErrState, "ファイル形式がライブラリの形式と合いません");
            return -1;
        }
        char* headers[4] = {header1, header2, header3, header4};
        return f.Open(fileName, access, headers);
    });
}

int32_t SXF_close() {
    return Call(-1, [&](ISxfForm& f) { return f.Close(); });
}

int32_t SXF_read_table(int32_t kind, void* record, int32_t& endFlag) {
    // Set here as well because Call can return without reaching a form, and a loop waiting for the
    // flag must still end.
    endFlag = 1;
    return Call(-1, [&](ISxfForm& f) { return f.ReadTable(kind, record, endFlag); });
}

int32_t SXF_write_table(int32_t kind, const void* record) {
    return Call(-1, [&](ISxfForm& f) { return f.WriteTable(kind, record); });
}

int32_t SXF_read_assembly_name(int32_t kind, void*& record, int32_t& endFlag) {
    endFlag = 1;
    return Call(-1, [&](ISxfForm& f) { return f.ReadAssemblyName(kind, record, endFlag); });
}

int32_t SXF_delete_assembly(int32_t kind, void*& record) {
    return Call(-1, [&](ISxfForm& f) { return f.DeleteAssembly(kind, record); });
}

int32_t SXF_write_assembly_name(int32_t kind, const void* record) {
    return Call(-1, [&](ISxfForm& f) { return f.WriteAssemblyName(kind, record); });
}

int32_t SXF_read_next_feature(char* name, void*& record, int32_t& endFlag) {
    endFlag = 1;
    return Call(-1, [&](ISxfForm& f) { return f.ReadNextFeature(name, record, endFlag); });
}

int32_t SXF_delete_feature(const char* name, void*& record) {
    return Call(-1, [&](ISxfForm& f) { return f.DeleteFeature(name, record); });
}

int32_t SXF_write_next_feature(const char* name, const void* record) {
    return Call(-1, [&](ISxfForm& f) { return f.WriteNextFeature(name, record); });
}

int32_t SXF_write_next_feature(const std::string& utf8Name, const void* record) {
    // The converted name is a temporary that lives until the call returns, so the form must not
    // keep the pointer.
    return Call(-1, [&](ISxfForm& f) { return f.WriteNextFeature(ToAnsi(utf8Name).c_str(), record); });
}

void SXF_PopMsg(char* text1, int32_t& code, char* text2) {
    int32_t flag = 0;
    SXF_PopMsgEx(text1, code, text2, flag);
}

// Returns 0 with the oldest message and removes it, or 1 when the queue is empty, leaving the
// outputs as they were. Either text pointer may be null, and that text is then lost with the
// message.
int32_t SXF_PopMsgEx(char* text1, int32_t& code, char* text2, int32_t& flag) {
    auto& q = Queue();
    if (q.empty())
        return 1;
    const TSxfMessage m = std::move(q.front());
    q.pop_front();
    if (text1)
        SetSxfText(text1, m.text1);
    if (text2)
        SetSxfText(text2, m.text2);
    code = m.code;
    flag = m.flag;
    return 0;
}

// Creates both forms in advance but selects neither, so a mode still has to be chosen before a
// file can be opened. Repeated calls do nothing.
void LoadSxfLibraries() {
    TLibraryState& s = Lib();
    if (s.loaded)
        return;
    Form(1);
    Form(0);
    s.loaded = true;
}

bool SxfLibrariesLoaded() noexcept {
    return Lib().loaded;
}

// Has no effect before LoadSxfLibraries, whereas WRAP_ChangeCommonLib creates the form it needs at
// any time.
void SxfChangeCommonLib(int32_t mode) {
    if (!Lib().loaded)
        return;
    WRAP_ChangeCommonLib(mode);
}

} // namespace kel
