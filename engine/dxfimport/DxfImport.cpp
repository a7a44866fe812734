/*
 * Turns a text or binary DXF into a drawing held in memory and saves it as a DOV file. Run checks
 * the paths, opens the stream and walks the sections. The tables give layers, line types and text
 * styles by name, blocks are converted once into held drawings, and entities go through typed
 * records to the converter, which plots them. Names are looked up while reading, so tables must
 * precede what uses them, and blocks their inserts. A stop, a broken section or a passed figure
 * limit ends the import before anything is saved.
 */
#include "engine/dxfimport/DxfImport.h"

#include "core/base/AnsiTextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfImportInternal.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/dxfimport/EntityFigures.h"
#include "engine/dxfimport/ImportCommon.h"
#include "engine/render/PlotSwitches.h"
#include "platform/dwgfile/DwgRecords.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <numbers>
#include <unordered_map>
#include <variant>

#include <unistd.h>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

std::atomic<bool> g3DSwitch{false};
// Tick and ReadInsert read the limit anew at each check, so a change also acts on an import that
// is already running.
std::atomic<int64_t> gFigureLimit{50'000'000};
std::atomic<TDxfAutoScaleProc> gAutoScale{nullptr};

// The 32 words of the keyword table.
enum TKw {
    // The answer for a word outside the table. Callers compare it with the words they expect, so
    // an unknown word simply matches none of them.
    kwNone = 0,
    kwLayer0 = 1,
    kw3DFACE,
    kwARC,
    kwBLOCK,
    kwBLOCKS,
    kwBYBLOCK,
    kwBYLAYER,
    kwCIRCLE,
    kwENDBLK,
    kwENDSEC,
    kwENDTAB,
    kwENTITIES,
    kwEOF,
    kwHEADER,
    kwINSERT,
    kwLAYER,
    kwLINE,
    kwLTYPE,
    kwLWPOLYLINE,
    kwPOLYLINE,
    kwSECTION,
    kwSEQEND,
    kwSTYLE,
    kwTABLES,
    kwTEXT,
    kwVERTEX,
    kwPOINT,
    kwDIMENSION,
    kwSOLID,
    kwELLIPSE,
    kwMTEXT,
    kwSPLINE,
    kwRAY,
    kwXLINE
};

// The whole value must match, ASCII letter case aside; nothing is trimmed here. "Line" has four
// letters, so it is compared with LINE and TEXT alone and gives kwLINE.
TKw Keyword(std::string_view s) noexcept {
    static constexpr std::pair<std::string_view, TKw> kWords[] = {
        {"0", kwLayer0},
        {"3DFACE", kw3DFACE},
        {"ARC", kwARC},
        {"BLOCK", kwBLOCK},
        {"BLOCKS", kwBLOCKS},
        {"BYBLOCK", kwBYBLOCK},
        {"BYLAYER", kwBYLAYER},
        {"CIRCLE", kwCIRCLE},
        {"ENDBLK", kwENDBLK},
        {"ENDSEC", kwENDSEC},
        {"ENDTAB", kwENDTAB},
        {"ENTITIES", kwENTITIES},
        {"EOF", kwEOF},
        {"HEADER", kwHEADER},
        {"INSERT", kwINSERT},
        {"LAYER", kwLAYER},
        {"LINE", kwLINE},
        {"LTYPE", kwLTYPE},
        {"LWPOLYLINE", kwLWPOLYLINE},
        {"POLYLINE", kwPOLYLINE},
        {"SECTION", kwSECTION},
        {"SEQEND", kwSEQEND},
        {"STYLE", kwSTYLE},
        {"TABLES", kwTABLES},
        {"TEXT", kwTEXT},
        {"VERTEX", kwVERTEX},
        {"POINT", kwPOINT},
        {"DIMENSION", kwDIMENSION},
        {"SOLID", kwSOLID},
        {"ELLIPSE", kwELLIPSE},
        {"MTEXT", kwMTEXT},
        {"SPLINE", kwSPLINE},
        {"RAY", kwRAY},
        {"XLINE", kwXLINE},
    };
    // Ten is the length of LWPOLYLINE, the longest word, and the last index of the tables below. A
    // longer value would index past them, so it is turned away first. A longer new word needs both
    // sizes raised.
    if (s.empty() || s.size() > 10)
        return kwNone;
    // The words by their length (a value is compared with those of its own
    // length only), made once.
    struct TByLength {
        // Each length has room for the whole word list, so filling cannot overrun whatever the
        // lengths of the words are.
        std::pair<std::string_view, TKw> Words[11][std::size(kWords)];
        uint8_t Count[11] = {};
        TByLength() {
            for (const auto& w : kWords)
                Words[w.first.size()][Count[w.first.size()]++] = w;
        }
    };
    // A function-local static is built once, even when several threads come here first at the same
    // time.
    static const TByLength byLength;
    const size_t len = s.size();
    for (uint8_t j = 0; j < byLength.Count[len]; ++j) {
        const auto& [w, k] = byLength.Words[len][j];
        bool eq = true;
        for (size_t i = 0; i < w.size(); ++i) {
            char c = s[i];
            // Lower case letters lie 32 above the capitals, so "i" (105) is compared as "I" (73).
            // Other bytes are compared as they are.
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            if (c != w[i]) {
                eq = false;
                break;
            }
        }
        if (eq)
            return k;
    }
    return kwNone;
}

// The form in which layer, line type and block names are stored in the index maps and looked up
// there. Both sides must go through it, or names differing in blanks or letter case would not
// meet.
std::string UpperKey(std::string_view s) {
    std::string r(DxfTrim(s));
    for (size_t i = 0; i < r.size(); ++i) {
        // The second byte of a double-byte character can have the value of a letter from a to z.
        // Raising it would make another character of it, so both bytes are passed over together.
        if (IsAnsiLeadByte(static_cast<unsigned char>(r[i])) && i + 1 < r.size()) {
            ++i;
            continue;
        }
        if (r[i] >= 'a' && r[i] <= 'z')
            r[i] = static_cast<char>(r[i] - 32);
    }
    return r;
}

std::string U8(std::string_view ansi) {
    // Text without a byte of 0x80 or more is copied as it is, which spares the conversion for the
    // usual section and entity names.
    for (char c : ansi)
        if (static_cast<unsigned char>(c) >= 0x80)
            return FromAnsi(ansi);
    return std::string(ansi); // entity and section names are ASCII
}

// At most n bytes of s, never cutting a double-byte character.
std::string_view CutAnsi(std::string_view s, size_t n) {
    // The result points into s, so s must live as long as it is used; the callers copy it into a
    // string within the same expression. With n = 4, one ASCII letter followed by two double-byte
    // characters is cut to 3 bytes, not 4.
    return s.size() <= n ? s : s.substr(0, AnsiPrefixLength(s, n));
}

// A table or block name: writers before the UTF-8 versions escape the
// characters their code page lacks as \U+XXXX (or \M+nXXXX).
std::string Name(std::string_view v) {
    // The test for an escape comes first, so that an ordinary name is just trimmed and copied and
    // only a name with an escape goes through the decoder.
    const std::string_view t = DxfTrim(v);
    if (t.find("\\U+") == std::string_view::npos && t.find("\\u+") == std::string_view::npos &&
        t.find("\\M+") == std::string_view::npos && t.find("\\m+") == std::string_view::npos)
        return std::string(t);
    return DecodeDxfText(AnsiString(t)).bytes();
}

double NormRad(double a) {
    return NormalizeRad(a);
}

// The groups of the entity being read, for its typed field record
// (RecordOfGroups): each number as this import reads it; a later group of a
// code that the entity gives once takes the place of an earlier one (the
// last one counts).
struct TEntityGroups {
    // One entity object is used again and again. Its group list keeps its storage between
    // entities, which matters in files with very many of them.
    dwgfile::TEntity E;
    void Begin(const char* type) {
        // Must run before the groups of an entity are stored. Without the clearing, values of the
        // entity before would stay in the list and fill fields that this one leaves out.
        E.type = type;
        E.body.clear();
    }
    double Last(int32_t code, double v) {
        // Searches the groups stored so far and overwrites the first with this code. Two groups 40
        // with 5 and then 8 leave one group holding 8, at the place of the first.
        for (dwgfile::TGroup& g : E.body)
            if (g.code == code) {
                g.number = v;
                return v;
            }
        E.body.emplace_back(code, v);
        return v;
    }
    // Keeps repeated codes in the order they come, as needed for vertices, control points and
    // knots, where the order tells which numbers belong together. Last would fold them into one.
    void Add(int32_t code, double v) { E.body.emplace_back(code, v); }
    void Text(int32_t code, std::string v) {
        for (dwgfile::TGroup& g : E.body)
            if (g.code == code) {
                g.value = std::move(v);
                return;
            }
        E.body.emplace_back(code, std::move(v));
    }
    // F must be the field type that belongs to the type name given to Begin. A wrong pairing makes
    // std::get throw, which Run turns into kDxfInOther.
    template <class F> F Record() const { return std::get<F>(dwgfile::RecordOfGroups(E)->value); }
};

// The array must hold three numbers, as the point fields of the records do.
TDwgPoint Pt(const double* p) {
    return {p[0], p[1], p[2]};
}

// Thrown to end an import at once with a code (after its message was added).
struct TDxfStop {
    // What Run returns for the import. The type is not a std::exception, so Run has a handler of
    // its own for it.
    int32_t Code;
};

} // namespace

std::string DxfInCodeText(int32_t code) {
    // Stands for a code that has no case below, so each code gets some text.
    const char* r = "原因不明のエラー";
    switch (code) {
    case 0x1000001:
    case 0x4000000:
        r = "無効なDXFファイルです";
        break;
    case kDxfInReloadMemory:
        r = "図面表示に必要なメモリが足りません";
        break;
    case kDxfInFileError:
        r = "ファイル入出力エラー";
        break;
    case kDxfInMemory:
        r = "DXF読み込みに必要なメモリが足りません";
        break;
    default:
        break;
    }
    return std::string("ERROR:") + r;
}

void SetDxfInFigureLimit(int64_t n) noexcept {
    // The count of a running import is compared with the new value at its next figure.
    gFigureLimit = n;
}
int64_t GetDxfInFigureLimit() noexcept {
    return gFigureLimit;
}
void SetDxfInAutoScale(TDxfAutoScaleProc proc) noexcept {
    gAutoScale = proc;
}
TDxfAutoScaleProc GetDxfInAutoScale() noexcept {
    return gAutoScale.load();
}

void SetDxfIn3DSwitch(bool on) noexcept {
    g3DSwitch = on;
}
void GetDxfIn3DSwitch(bool& on) noexcept {
    on = g3DSwitch;
}
bool GetDxfIn3DSwitch() noexcept {
    return g3DSwitch;
}

// ---------------------------------------------------------------------------
// Format codes of MTEXT

AnsiString RemoveMTextCodes(std::string_view s) {
    // One pass over the bytes copies plain text and drops or replaces codes. "{\fArial;AB\PCD}"
    // loses its braces and the font code up to the semicolon, and \P becomes a line break, which
    // leaves AB and CD on two lines.
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    auto lead = [&](size_t k) { return IsAnsiLeadByte(static_cast<unsigned char>(s[k])); };
    while (i < n) {
        const char c = s[i];
        // Tested before braces and backslashes, because the second byte of a double-byte character
        // can have the value of one of them and would be taken for a code.
        if (lead(i)) {
            if (i + 1 >= n)
                break; // a lead byte without its trail byte ends the scan
            out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        // Bare braces only group text and are dropped. Braces that belong to the text are written
        // with a backslash and come out through the short codes.
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        // A code: find its extent.
        const size_t start = i;
        if (i + 1 >= n || lead(i + 1)) {
            out.append(s.substr(start)); // incomplete: copied as read
            if (i + 1 >= n)
                break;
            out.append("");
            i = n; // the rest was copied
            break;
        }
        char k = s[i + 1];
        if (k >= 'a' && k <= 'z')
            k = static_cast<char>(k - 32);
        bool shortCode = k == 'L' || k == 'O' || k == '\\' || k == '{' || k == '}' || k == '~';
        if (k == 'P') {
            char k2 = i + 2 < n ? s[i + 2] : '\0';
            if (k2 >= 'a' && k2 <= 'z')
                k2 = static_cast<char>(k2 - 32);
            shortCode = k2 != 'I';
        }
        if (shortCode) {
            switch (k) {
            case 'P':
                out += "\r\n";
                break;
            case '~':
                out += ' ';
                break;
            case '\\':
                out += '\\';
                break;
            case '{':
                out += '{';
                break;
            case '}':
                out += '}';
                break;
            default:
                break; // \L \O: underline and overline switches
            }
            i += 2;
            continue;
        }
        // A long code up to and including the next ";".
        size_t j = i + 2;
        bool complete = false;
        while (j < n) {
            // On a lead byte at the very end j steps past n. The loop test still ends the scan,
            // and the code counts as not closed.
            if (lead(j)) {
                j += 2;
                continue;
            }
            if (s[j] == ';') {
                complete = true;
                break;
            }
            ++j;
        }
        // Without a closing semicolon there is no telling where the code ends, so the backslash
        // and everything after it are kept as read.
        if (!complete) {
            out.append(s.substr(start));
            break;
        }
        // A stacked text is content, not formatting, so the part between the letter and the
        // semicolon is cleaned in turn and kept: "\S1/2;" gives "1/2". Other long codes vanish.
        if (k == 'S')
            out += RemoveMTextCodes(s.substr(i + 2, j - (i + 2))).bytes();
        i = j + 1;
    }
    return AnsiString(std::move(out));
}

// ---------------------------------------------------------------------------
// The importer

class TDxfImporter {
public:
    // The parameters are held by reference and must outlive the importer. The options set here are
    // this route's way of drawing what the shared entity converter can draw in several ways.
    explicit TDxfImporter(const TDxfInParams& p) : P(p) {
        TEntityFigureOptions o;
        o.TriangleEdgesByAnyFlag = true;
        o.DividedEllipses = true;
        o.OuterBoundaryKeepsHeights = true;
        o.PlainTextsByAlignment = true;
        // A count outside 5 to 20 is replaced by 20, not moved to the nearer bound: 4 and 21 both
        // give 20, while 12 stays 12.
        o.SplineDivisions = (P.SPDivCount < 5 || P.SPDivCount > 20) ? 20 : P.SPDivCount;
        o.SplineTolerance = P.SimplyCapa;
        // The caller may change the options above before the converter is built from them.
        if (P.Converter)
            P.Converter(o);
        // Set after the caller's hook, so the hook cannot replace it and the figures the converter
        // makes are held against the limit. It holds this importer's address, so the importer must
        // not be moved.
        o.Counted = [this] { Tick(); };
        FConverter = std::make_unique<TEntityFigures>(Mes, std::move(o));
    }
    // Meant to run once for each importer: it clears the messages, but the figure count, the stop
    // flag and the tables of layers, line types and styles keep their values.
    int32_t Run(std::vector<std::string>* log);
    TMesList Mes;

private:
    // ---- reading
    // The progress is asked before every record; a stop ends every reader.
    bool Cancelled() {
        // Once the answer was yes it is kept and not asked again, so readers nested in each other
        // all see the same stop. Without a progress object there is no stop.
        if (!FCancelled && P.IProgress && P.IProgress->ProgressTerminated())
            FCancelled = true;
        return FCancelled;
    }
    bool Read(TDxfStmBase& s, TDxfInRec& r) {
        // False means a stop as well as a failed read. Callers answer both by calling Broken,
        // which tells the two apart.
        if (Cancelled() || !s.ReadOneRecord(r))
            return false;
        if (P.IProgress && s.CanProgreass())
            P.IProgress->SetProgressPos(s.Position());
        return true;
    }
    void Broken() {
        // A stop by the user makes Read fail too; it must not be told as a broken file.
        if (!FCancelled)
            Mes.Add("不正なファイル構造");
    }
    void Section(std::string_view name) { Mes.SetSection(U8(UpperKey(name))); }
    void Tick(int64_t n = 1) {
        // Counts first and compares after, so with a limit of 100 the hundred and first figure
        // stops the import. The exception leaves all the nested readers at once, and Run then
        // frees the drawing without saving it.
        FFigures += n;
        if (FFigures > gFigureLimit.load()) {
            Mes.Add("図形数が制限値(" + std::to_string(gFigureLimit.load()) +
                    ")を超えたため、読み込みを中止しました");
            throw TDxfStop{kDxfInStopped};
        }
    }

    // ---- one import
    void OpenDrawing();
    bool ReadSections(TDxfStream& s);
    int32_t CloseDrawing(bool reachedEof);
    void ReleaseDrawing();
    void ReportEnd(int32_t code, std::vector<std::string>* log);

    bool ReadHeader(TDxfStmBase& s);
    bool ReadTables(TDxfStmBase& s);
    bool ReadLayerTable(TDxfStmBase& s);
    bool ReadLTypeTable(TDxfStmBase& s);
    bool ReadStyleTable(TDxfStmBase& s);
    bool SkipTable(TDxfStmBase& s);
    template <class Begin, class Group, class Complete>
    bool ReadTableEntries(TDxfStmBase& s, TKw Entry, Begin begin, Group group, Complete complete);
    template <class Group> bool ReadSectionGroups(TDxfStmBase& s, Group group);
    bool SkipSection(TDxfStmBase& s);
    void CreateTextStyles();
    bool ReadBlocks(TDxfStmBase& s);
    bool ConvertBlock(TDxfInRecs& b, TPlotCtl* temp, int32_t i);

    // ---- entities
    struct TEnt {
        // Cleared by a group 60 that is not 0. The entity is still read to its end, so that the
        // stream stands at the next one.
        bool Visible = true;
    };
    bool ReadEntities(TDxfStmBase& s, TDovCanvas& c);
    bool Common(TDxfStmBase& s, TDovCanvas& c, const TDxfInRec& r, TEnt& e);
    // Asked after the whole entity was read: paper space and hidden entities and those with a bad
    // number are left out. The readers then still answer true, since the file itself can be read
    // on.
    bool Writable(TDxfStmBase& s, const TEnt& e) const { return !FPaper && e.Visible && s.ValidShape(); }
    void EndEntity(TDxfStmBase& s, const TEnt& e) {
        // What the stream noted about this entity's numbers is passed on only when the entity was
        // wanted. A hidden or paper space one leaves no such message.
        if (!FPaper && e.Visible)
            for (const std::string& m : s.ErrList())
                Mes.Add(m);
    }
    // Reads the next record of an entity: 1 a record of the entity, 0 the
    // group-0 record that ends it (pushed back), -1 a failed read.
    int NextOf(TDxfStmBase& s, TDxfInRec& r) {
        // The three answers keep a broken file apart from the normal end of an entity. The record
        // that ends it is given back because ReadEntities needs it as the start of the next
        // entity.
        if (!Read(s, r)) {
            Broken();
            return -1;
        }
        if (r.GrpCode == 0) {
            s.RecycleCurRec();
            return 0;
        }
        return 1;
    }
    // Group 101: skips the rest of the entity; false when that failed.
    bool Skip101(TDxfStmBase& s) {
        // What follows group 101 can use codes of the entity itself again, such as 10 or 40.
        // Reading on would put those values in place of the ones already stored.
        if (s.NextEntity())
            return true;
        Broken();
        return false;
    }
    bool Read3DFace(TDxfStmBase& s, TDovCanvas& c);
    enum class TLineKind { Line, XLine, Ray };
    bool ReadLine(TDxfStmBase& s, TDovCanvas& c, TLineKind kind);
    bool ReadPoint(TDxfStmBase& s, TDovCanvas& c);
    bool ReadArc(TDxfStmBase& s, TDovCanvas& c, bool circle);
    bool ReadEllipse(TDxfStmBase& s, TDovCanvas& c);
    bool ReadLwPolyline(TDxfStmBase& s, TDovCanvas& c);
    bool ReadPolyline(TDxfStmBase& s, TDovCanvas& c);
    bool ReadSpline(TDxfStmBase& s, TDovCanvas& c);
    bool ReadText(TDxfStmBase& s, TDovCanvas& c);
    bool ReadMText(TDxfStmBase& s, TDovCanvas& c);
    bool ReadInsert(TDxfStmBase& s, TDovCanvas& c);
    void PolylineOut(TDovCanvas& c, int32_t flags);
    void Expand(TDovCanvas& c, std::string_view name, int32_t layer, int32_t color, int32_t lineNo, double X,
                double Y, double Z, double th, double sx, double sy, double sz);
    int32_t StyleNo(std::string_view name) const {
        // Styles are numbered from 10 in the order of the list, as CreateTextStyles writes them:
        // index 0 is style 10, index 245 is style 255. Results outside that range become 0, the
        // style a text has without a group 7.
        const int32_t i = FStyles.SearchName(name) + 10;
        return i >= 10 && i <= 255 ? i : 0;
    }
    bool AdjustFont(const TDovCanvas& c) const { return GetAdjustFontSize() && c.StrHeightMode != 1; }

    // ---- rewrite
    int32_t Rewrite();

    // Held by reference: the caller's parameters must stay alive until Run has returned.
    const TDxfInParams& P;
    // The entities, read into their groups (FGroups) and handed to the
    // converter as their typed records.
    TEntityGroups FGroups;
    // Working lists of the polyline and spline readers, kept as members so their storage is used
    // again. Each reader clears them before filling.
    std::vector<TDwgPoint> FPoints;
    std::vector<double> FBulges;
    std::unique_ptr<TEntityFigures> FConverter;
    std::unique_ptr<TDxfStream> FStm;
    // Writes into FPlot, so it is destroyed before that drawing is deleted.
    std::unique_ptr<TDovCanvas> FCvs;
    // Owned here: made by OpenDrawing and deleted by ReleaseDrawing, which Run calls after success
    // and failure alike.
    TPlotCtl* FPlot = nullptr;
    // One held drawing of block figures per BLOCKS section; a later section
    // adds its blocks to the table after those of the earlier ones.
    std::vector<TPlotCtl*> FTemps;
    // Starts as a text made from the file name; a comment record between the sections replaces it,
    // and Rewrite hands it on.
    std::string FTitle;
    // Set by Common for the entity being read, and cleared by ReadEntities after each one, so it
    // does not spread to the next.
    bool FPaper = false;
    bool FCancelled = false;
    // Counts the figures made inside blocks as well as the ones copied out of them by inserts. The
    // limit thus covers the memory of both.
    int64_t FFigures = 0;
    std::unordered_map<std::string, int32_t> FLayerIndex;
    std::vector<AnsiString> FLTypes;
    // Holds the position in FLTypes plus one. Users add 9 to reach the line style number: the
    // first line type has 1 here and is style 10.
    std::unordered_map<std::string, int32_t> FLTypeIndex;
    // The value of the last layer and line type group and what it gave
    // (the figures of a file come in runs of one layer and line type):
    // looked up again only for another value or after the index changed.
    struct TLastLookup {
        // False until the first lookup, and again after a table changed the index, since a name
        // not found before may be there now.
        bool Valid = false;
        std::string Raw;
        int32_t Result = 0;
    };
    TLastLookup FLastLayer, FLastLType;
    TStyleList FStyles;
    TPolyPoints FPts;
    // The placed points of one polyline or polygon in Expand; free for use again once that figure
    // is plotted.
    std::vector<TPointX> FScratch;
    // One converted block. Base holds the file's X, Y and Z, unlike the points of the figures,
    // which are stored north first.
    struct TBlockEntry {
        TPointX Base;
        // Points into one of the drawings in FTemps, which own it; null when no block of that
        // number was found.
        TBlock* Block = nullptr;
        // The figures the block makes when placed once, those of nested inserts included.
        // ReadInsert uses it to count an array beforehand.
        int64_t Figures = 0;
    };
    std::vector<TBlockEntry> FBlockTable;
    // Holds the position in FBlockTable plus one, by the block's UpperKey name.
    std::unordered_map<std::string, int32_t> FBlockIndex;
    // Set only while ReadBlocks converts its blocks. ConvertBlock uses it without a test and must
    // not be called at other times.
    TDovCanvas* FBlockCvs = nullptr;
};

// ---- HEADER

// The one walk over a section's groups: ENDSEC ends it; the end of the file
// or another section within it is a broken file; every group but a group 0
// goes to group, which may read on from s and answers false for a broken file.
template <class Group> bool TDxfImporter::ReadSectionGroups(TDxfStmBase& s, Group group) {
    TDxfInRec r;
    while (!s.Eof()) {
        // A stop answers true, as there is nothing wrong with the section. ReadSections asks again
        // itself and leaves its loop.
        if (Cancelled())
            return true;
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        if (r.GrpCode == 0) {
            const TKw k = Keyword(r.lpData);
            if (k == kwENDSEC)
                return true;
            if (k == kwEOF || k == kwSECTION) {
                Broken();
                return false;
            }
            // Another group 0 inside the section is passed over; only the words above end the
            // walk.
            continue;
        }
        if (!group(r)) {
            Broken();
            return false;
        }
    }
    // The data ran out before ENDSEC, so the section counts as not read.
    return false;
}

bool TDxfImporter::SkipSection(TDxfStmBase& s) {
    return ReadSectionGroups(s, [](const TDxfInRec&) { return true; });
}

bool TDxfImporter::ReadHeader(TDxfStmBase& s) {
    return ReadSectionGroups(s, [&](const TDxfInRec& name) {
        // A group 9 names a variable and its value is in the record after it, which the branches
        // below read themselves. Values of other variables come back here as ordinary groups and
        // are passed over.
        if (name.GrpCode != 9)
            return true;
        TDxfInRec r;
        if (SameTextAnsi(name.lpData, "$ACADVER")) {
            if (!Read(s, r))
                return false;
            int64_t v = 0;
            // The version text loses its two letters: "AC1015" gives 1015. A text that is too
            // short or no number counts as 0, which is treated like an old version.
            if (r.lpData.size() <= 2 || !DxfParseInt(r.lpData.substr(2), v))
                v = 0;
            // From this version on the file's texts are UTF-8. The flag has to be set before names
            // are read, and ReadBlocks copies it to the records it holds back.
            if (v >= 1021)
                s.IsUTF8 = true;
            // Only a message; reading goes on with whatever this import understands.
            if (v > 1009)
                Mes.Add("未対応のDXFバージョン(" + std::to_string(v) + ")");
        } else if (SameTextAnsi(name.lpData, "$LTSCALE")) {
            if (!Read(s, r) || r.GrpCode != 40)
                return false;
            double v = s.StrToFloat(r);
            // The number belongs to no figure, so a fault in it must not count against one.
            s.ClearInvalidShapeFlg();
            // Dash lengths are multiplied by this scale. Zero, negative and tiny values would make
            // the dashes vanish or turn their sign, so they count as 1.
            s.LTScale = v < 1e-6 ? 1.0 : v;
        }
        return true;
    });
}

// ---- TABLES

// The one walk over a table's entries: every group 0 completes the entry
// before it; an entry of kind Entry starts (begin) and hands its groups to
// group; ENDTAB ends the table; the end of a section or of the file within a
// table is a broken file.
template <class Begin, class Group, class Complete>
bool TDxfImporter::ReadTableEntries(TDxfStmBase& s, TKw Entry, Begin begin, Group group, Complete complete) {
    TDxfInRec r;
    // False until the first entry of the wanted kind. The groups of the table's own head, such as
    // its 70, are thereby not taken for those of an entry.
    bool inEntry = false;
    while (!s.Eof()) {
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        if (r.GrpCode == 0) {
            // The entry before is completed first, because begin and the groups after it reuse the
            // same variables. ENDTAB completes the last entry in the same way.
            if (inEntry)
                complete();
            const TKw k = Keyword(r.lpData);
            if (k == kwENDTAB)
                return true;
            if (k == kwEOF || k == kwSECTION || k == kwENDSEC) {
                Broken();
                return false;
            }
            inEntry = k == Entry;
            if (inEntry)
                begin();
            continue;
        }
        if (inEntry)
            group(r);
    }
    return false;
}

bool TDxfImporter::SkipTable(TDxfStmBase& s) {
    // No entry ever starts here: ENDTAB, the kind asked for, ends the walk before it is compared
    // with that kind. The empty functions therefore have nothing to do.
    return ReadTableEntries(
        s, kwENDTAB, [] {}, [](const TDxfInRec&) {}, [] {});
}

bool TDxfImporter::ReadTables(TDxfStmBase& s) {
    // The tables read, by name; the others are skipped.
    using TTableRead = bool (TDxfImporter::*)(TDxfStmBase&);
    static constexpr std::pair<TKw, TTableRead> kTables[] = {
        {kwLAYER, &TDxfImporter::ReadLayerTable},
        {kwLTYPE, &TDxfImporter::ReadLTypeTable},
        {kwSTYLE, &TDxfImporter::ReadStyleTable},
    };
    TDxfInRec r;
    while (!s.Eof()) {
        if (Cancelled())
            return true;
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        if (r.GrpCode != 0)
            continue;
        const TKw k = Keyword(r.lpData);
        if (k == kwENDSEC)
            return true;
        if (k == kwEOF || k == kwSECTION) {
            Broken();
            return false;
        }
        // A table starts.
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        // A table's name must follow at once. If another group comes instead, the walk looks for
        // the next group 0.
        if (r.GrpCode != 2)
            continue;
        Section(r.lpData);
        const TKw t = Keyword(r.lpData);
        // Stays in place for a table that is not in the list, whose entries are then walked over
        // without effect.
        TTableRead read = &TDxfImporter::SkipTable;
        for (const auto& [kw, fn] : kTables)
            if (kw == t)
                read = fn;
        if (!(this->*read)(s))
            return false;
    }
    return false;
}

bool TDxfImporter::ReadLayerTable(TDxfStmBase& s) {
    std::string name;
    int32_t color = 7, lineNo = 0;
    bool frozen = false;
    const auto group = [&](const TDxfInRec& r) {
        switch (r.GrpCode) {
        case 2:
            // The name is cut at 259 bytes here, but Common looks up the full name of a group 8.
            name = std::string(CutAnsi(Name(r.lpData), 259));
            break;
        case 6: {
            // Finds the line type only if the LTYPE table was read before this one; otherwise the
            // layer gets line style 0. The stored number plus 9 is the style number.
            const auto it = FLTypeIndex.find(UpperKey(Name(r.lpData)));
            lineNo = it == FLTypeIndex.end() ? 0 : it->second + 9;
            break;
        }
        case 62:
            color = s.StrToInt(r);
            break;
        case 70:
            frozen = (s.StrToInt(r) & 1) != 0;
            break;
        default:
            break;
        }
    };
    const auto complete = [&] {
        // The sign carries the visibility: a negative colour is a layer switched off, and a frozen
        // layer is made to look like one. Colour 3 with the frozen bit becomes -3, so the layer is
        // added with colour 3 and not shown.
        int32_t col = color;
        if (frozen) {
            Mes.Add("フリーズされた画層は非表示として扱います");
            col = -std::abs(col);
        }
        const int32_t n = FCvs->addLayer(name.c_str(), std::abs(col), lineNo, col >= 0, true);
        if (n < 0)
            Mes.Add("画層数が制限数を超えました");
        else {
            // Entities find the layer by this key. Where a name comes twice, the later number
            // replaces the earlier.
            FLayerIndex[UpperKey(name)] = n;
            // The value looked up last may have had another answer before this layer was added.
            FLastLayer.Valid = false;
            // The drawing in memory takes the visibility from here.
            if (n < kLayerCount && IsTableRecord(FPlot->lpLayer[n]))
                FPlot->lpLayer[n]->bVisible = col >= 0 ? -1 : 0;
        }
        lineNo = 0;
        name.clear();
    };
    return ReadTableEntries(
        s, kwLAYER, [] {}, group, complete);
}

bool TDxfImporter::ReadLTypeTable(TDxfStmBase& s) {
    std::string name;
    int32_t elements = 0, dashes = 0;
    double len[3] = {0, 0, 0};
    bool warned = false;
    const auto group = [&](const TDxfInRec& r) {
        switch (r.GrpCode) {
        case 2:
            name = std::string(CutAnsi(Name(r.lpData), 31));
            break;
        case 73:
            elements = s.StrToInt(r);
            break;
        case 49:
            // Gaps are given as negative lengths, so the sign is dropped. Only the first three
            // lengths have a place in the line style; later ones are just counted. The scale comes
            // from the header, which must have been read by now.
            if (dashes < 3)
                len[dashes] = std::fabs(s.StrToFloat(r)) * s.LTScale;
            ++dashes;
            break;
        case 74: {
            const int32_t f = s.StrToInt(r);
            if (f & 2)
                Mes.Add("文字列を含む線種は未対応");
            if (f & 4)
                Mes.Add("シェイプを含む線種は未対応");
            break;
        }
        default:
            break;
        }
    };
    const auto complete = [&] {
        // Keeps 245 line types, numbered 10 to 254. Names beyond that are left out of the index,
        // so layers and entities using them get style 0.
        if (FLTypes.size() > 244) {
            if (!warned)
                Mes.Add("線種数が制限値を超えました - 以後の線種はすべて実線として扱います");
            warned = true;
        } else {
            const int32_t i = static_cast<int32_t>(FLTypes.size());
            FLTypes.push_back(AnsiString(name));
            // The number of elements picks the kind of pattern: 0 or 1 is solid, 2 or 3 gives kind
            // 1, 4 or 5 kind 2, and 6 or more kind 3.
            const int32_t kind = elements < 2 ? 0 : elements < 4 ? 1 : elements < 6 ? 2 : 3;
            FCvs->addLineStyle(i + 10, name.c_str(), kind, 0, 1.0, len[0], len[1], len[2], 0, 0);
        }
        name.clear();
        dashes = 0;
    };
    if (!ReadTableEntries(
            s, kwLTYPE, [] {}, group, complete))
        return false;
    // Line types are found by name once the table is read.
    FLTypeIndex.clear();
    FLastLType.Valid = false;
    // Built anew from the whole list, so line types of an earlier table stay found. Of two equal
    // names emplace keeps the first.
    for (size_t i = 0; i < FLTypes.size(); ++i)
        FLTypeIndex.emplace(UpperKey(FLTypes[i].view()), static_cast<int32_t>(i) + 1);
    return true;
}

bool TDxfImporter::ReadStyleTable(TDxfStmBase& s) {
    bool first = true;
    std::string name;
    double h = 1.0, w = 1.0;
    bool warnedCount = false;
    const auto begin = [&] {
        // The height a style has until its group 40 is read: 1.0 for the first style of the table,
        // 3.5 for those after it.
        h = first ? 1.0 : 3.5;
        w = 1.0;
        first = false;
    };
    const auto group = [&](const TDxfInRec& r) {
        switch (r.GrpCode) {
        case 2:
            name = std::string(CutAnsi(Name(r.lpData), 259));
            break;
        case 40:
            h = s.StrToFloat(r);
            break;
        case 41:
            w = s.StrToFloat(r);
            break;
        case 42:
            // A height of 0 means the style does not fix one. The height used last, group 42, then
            // stands in for it, which works because 42 comes after 40.
            if (h == 0)
                h = s.StrToFloat(r);
            break;
        case 70:
            if (s.StrToInt(r) & 4)
                Mes.Add("縦書き文字に未対応 - 横書き文字として扱います");
            break;
        case 71: {
            const int32_t f = s.StrToInt(r);
            if (f & 2)
                Mes.Add("X方向の鏡面複写に未対応");
            if (f & 4)
                Mes.Add("Y方向の鏡面複写に未対応");
            break;
        }
        default:
            break;
        }
    };
    const auto complete = [&] {
        // A height that is still zero or negative here is replaced by 3.5, so that a usable size
        // goes into the list.
        double hh = h <= 0 ? 3.5 : h;
        // While the font size is adjusted the stored height is larger: 3.5 becomes about 4.07.
        if (AdjustFont(*FCvs))
            hh /= 0.86;
        if (!FStyles.AddStyle(AnsiString(name), w, hh))
            Mes.Add("同一設定の文字種を統合しました");
        if (FStyles.Count() > 245 && !warnedCount) {
            Mes.Add("文字種数が制限値を超えました");
            warnedCount = true;
        }
        name.clear();
    };
    return ReadTableEntries(s, kwSTYLE, begin, group, complete);
}

void TDxfImporter::CreateTextStyles() {
    const AnsiString font = ToAnsi("ＭＳ ゴシック");
    // Numbers the styles from 10 as StyleNo does; the two must agree. Styles past number 255 are
    // not written, and StyleNo answers 0 for them.
    for (int32_t i = 0; i < FStyles.Count() && i + 10 <= 255; ++i) {
        const auto& it = FStyles.GetItems(i);
        // The list holds height and width ratio as ten thousandths. A HeightCode of 35000 and a
        // WidthCode of 8000 give a height of 3.5 and a width of 2.8, as the width is a share of
        // the height.
        const double hh = it.HeightCode / 10000.0;
        const double ww = hh * it.WidthCode / 10000.0;
        FCvs->addTextStyle(i + 10, font.c_str(), static_cast<float>(hh), static_cast<float>(ww), 0.0f);
    }
}

// ---- ENTITIES

bool TDxfImporter::ReadEntities(TDxfStmBase& s, TDovCanvas& c) {
    // Serves the ENTITIES section and the records of a single block alike, which is why ENDSEC and
    // ENDBLK both end it.
    FPaper = false;
    TDxfInRec r;
    while (!s.Eof()) {
        if (Cancelled())
            return true;
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        if (r.GrpCode != 0)
            continue;
        Mes.SetSection(U8(r.lpData));
        Mes.LineCount = r.LineCount;
        // Puts the object axes back to the world's. An entity without an extrusion direction would
        // otherwise be drawn in the axes of the one before.
        c.InitArbitraryAxis();
        const TKw k = Keyword(r.lpData);
        switch (k) {
        case kwENDBLK:
        case kwENDSEC:
            // An end marker with nothing behind it means a file cut short, because an EOF record
            // should still follow a section.
            return !s.Eof();
        case kwEOF:
            Broken();
            return false;
        case kwSECTION:
            return false;
        case kw3DFACE:
        case kwARC:
        case kwCIRCLE:
        case kwLINE:
        case kwLWPOLYLINE:
        case kwPOLYLINE:
        case kwPOINT:
        case kwELLIPSE:
        case kwSPLINE:
        case kwRAY:
        case kwXLINE:
        case kwTEXT:
        case kwMTEXT:
        case kwINSERT: {
            // 256 stands for "by layer", and holds for an entity that names no colour or line type
            // of its own.
            c.Color = 256;
            c.TextColor = 256;
            c.LineNo = 256;
            // A bad number found in an earlier entity must not make this one invalid.
            s.ClearInvalidShapeFlg();
            bool ok = true;
            switch (k) {
            case kw3DFACE:
                ok = Read3DFace(s, c);
                break;
            case kwARC:
                ok = ReadArc(s, c, false);
                break;
            case kwCIRCLE:
                ok = ReadArc(s, c, true);
                break;
            case kwLINE:
                ok = ReadLine(s, c, TLineKind::Line);
                break;
            case kwLWPOLYLINE:
                ok = ReadLwPolyline(s, c);
                break;
            case kwPOLYLINE:
                ok = ReadPolyline(s, c);
                break;
            case kwPOINT:
                ok = ReadPoint(s, c);
                break;
            case kwELLIPSE:
                ok = ReadEllipse(s, c);
                break;
            case kwSPLINE:
                ok = ReadSpline(s, c);
                break;
            case kwRAY:
            case kwXLINE:
                ok = ReadLine(s, c, k == kwRAY ? TLineKind::Ray : TLineKind::XLine);
                break;
            case kwTEXT:
                ok = ReadText(s, c);
                break;
            case kwMTEXT:
                ok = ReadMText(s, c);
                break;
            default:
                ok = ReadInsert(s, c);
                break;
            }
            // The paper space mark belongs to the entity just read. An entity without a group 67
            // relies on finding it cleared.
            FPaper = false;
            if (!ok)
                return false;
            break;
        }
        default:
            // Also where DIMENSION and SOLID end up: they are known words but have no reader here.
            // The entity's groups are skipped and reading goes on behind them.
            Mes.Add("未対応の図形");
            if (!s.NextEntity()) {
                Broken();
                return false;
            }
            break;
        }
    }
    return false;
}

bool TDxfImporter::Common(TDxfStmBase& s, TDovCanvas& c, const TDxfInRec& r, TEnt& e) {
    // Handles the groups that entities have in common and answers true for those. False leaves the
    // group to the reader of the entity.
    switch (r.GrpCode) {
    case 6: {
        const TKw k = Keyword(r.lpData);
        // Inside a block 32767 marks a line type left open. SetPlacedAttributes puts the insert's
        // line type in its place when the block is placed.
        if (s.ReadBlock && k == kwBYBLOCK)
            c.LineNo = 32767;
        else if (k == kwBYLAYER)
            c.LineNo = 256;
        else {
            // Compared with the raw value, so a run of entities with the same line type skips both
            // the making of the key and the search.
            TLastLookup& last = FLastLType;
            if (!last.Valid || last.Raw != r.lpData) {
                const auto it = FLTypeIndex.find(UpperKey(Name(r.lpData)));
                // A line type missing from the table gives style 0.
                last.Result = it == FLTypeIndex.end() ? 0 : it->second + 9;
                last.Raw.assign(r.lpData);
                last.Valid = true;
            }
            c.LineNo = last.Result;
        }
        return true;
    }
    case 8: {
        // An entity on layer 0 of a block goes to the layer of the insert, which is not known yet;
        // 32767 marks it as open. Outside a block "0" is looked up like another name.
        if (s.ReadBlock && DxfTrim(r.lpData) == "0") {
            c.SetLayerNo(32767);
            return true;
        }
        // The layer number to set, or -1 for none.
        TLastLookup& last = FLastLayer;
        if (!last.Valid || last.Raw != r.lpData) {
            const std::string key = UpperKey(Name(r.lpData));
            const auto it = FLayerIndex.find(key);
            last.Result = it != FLayerIndex.end() ? it->second : key == "BYBLOCK" ? 0 : -1;
            last.Raw.assign(r.lpData);
            last.Valid = true;
        }
        if (last.Result >= 0)
            c.SetLayerNo(last.Result);
        return true;
    }
    case 60:
        e.Visible = s.StrToInt(r) == 0;
        return true;
    case 62: {
        int32_t col = s.StrToInt(r);
        if (col == 8)
            col = 7;
        c.Color = col;
        c.TextColor = col;
        return true;
    }
    case 67:
        // The entity is read to its end all the same; Writable keeps it from being drawn.
        if (s.StrToInt(r) != 0) {
            FPaper = true;
            Mes.Add("ペーパー空間の図形は読込みません");
        }
        return true;
    case 210:
        c.SetAxisComponent(2, 0, s.StrToFloat(r));
        return true;
    case 220:
        c.SetAxisComponent(2, 1, s.StrToFloat(r));
        return true;
    // The Z component comes last of the three, so the object axes are worked out here, when 210
    // and 220 are already stored.
    case 230:
        c.SetAxisComponent(2, 2, s.StrToFloat(r));
        c.CalcArbitraryAxis(2);
        return true;
    default:
        return false;
    }
}

// The reading loop shared by the simple entity readers. It declares r and e in the function
// itself, so the code after it can use e. A break in the body must sit inside a switch, or it ends
// this loop. The body is a macro argument: a comma outside parentheses, as in "int a, b;", would
// split it, and braces do not prevent that.
#define KEL_DXF_ENTITY_LOOP(body)                                                                            \
    TDxfInRec r;                                                                                             \
    TEnt e;                                                                                                  \
    for (;;) {                                                                                               \
        const int nst = NextOf(s, r);                                                                        \
        if (nst < 0)                                                                                         \
            return false;                                                                                    \
        if (nst == 0)                                                                                        \
            break;                                                                                           \
        if (r.GrpCode == 101) {                                                                              \
            if (!Skip101(s))                                                                                 \
                return false;                                                                                \
            break;                                                                                           \
        }                                                                                                    \
        if (Common(s, c, r, e))                                                                              \
            continue;                                                                                        \
        body                                                                                                 \
    }

bool TDxfImporter::Read3DFace(TDxfStmBase& s, TDovCanvas& c) {
    FGroups.Begin("3DFACE");
    // The tens of a code tell the axis and the last digit the corner: 11, 21 and 31 are X, Y and Z
    // of the second corner. Group 70 holds the marks of the invisible edges.
    KEL_DXF_ENTITY_LOOP({
        const int32_t g = r.GrpCode;
        if ((g >= 10 && g <= 13) || (g >= 20 && g <= 23) || (g >= 30 && g <= 33))
            FGroups.Last(g, s.StrToFloat(r));
        else if (g == 70)
            FGroups.Last(g, s.StrToInt(r));
    })
    EndEntity(s, e);
    // Decided only now, with the stream already at the next entity, so a face that is left out
    // needs no further skipping.
    if (!Writable(s, e))
        return true;
    const auto f = FGroups.Record<dwgfile::fields::TFace3dFields>();
    const TDwgPoint q[4] = {Pt(f.p[0]), Pt(f.p[1]), Pt(f.p[2]), Pt(f.p[3])};
    FConverter->Face(c, q, f.invisible, false);
    return true;
}

// LINE: start 10/20/30, end 11/21/31. XLINE (a construction line, infinite
// both ways) and RAY (one way from its base point): base point 10/20/30,
// direction 11/21/31, written as the DWG import writes them, at the base
// point with the direction's angle.
bool TDxfImporter::ReadLine(TDxfStmBase& s, TDovCanvas& c, TLineKind kind) {
    // The type name decides which record the groups make. It must fit the Record calls below: line
    // fields for LINE, ray fields for RAY and XLINE.
    FGroups.Begin(kind == TLineKind::Line ? "LINE" : kind == TLineKind::Ray ? "RAY" : "XLINE");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 31:
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
            break;
        case 39:
            // Told for a LINE only. The line itself is drawn without the thickness.
            if (kind == TLineKind::Line && std::fabs(s.StrToFloat(r)) > 0)
                Mes.Add("厚さデータに未対応");
            break;
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    if (kind == TLineKind::Line) {
        const auto f = FGroups.Record<dwgfile::fields::TLineFields>();
        FConverter->Line(c, Pt(f.a), Pt(f.b));
        return true;
    }
    const auto f = FGroups.Record<dwgfile::fields::TRayFields>();
    // The last argument tells a ray, which runs one way, from a line without end on both sides.
    FConverter->ConstructionLine(c, Pt(f.p), Pt(f.v), kind == TLineKind::Ray);
    return true;
}

bool TDxfImporter::ReadPoint(TDxfStmBase& s, TDovCanvas& c) {
    FGroups.Begin("POINT");
    KEL_DXF_ENTITY_LOOP({
        if (r.GrpCode == 10 || r.GrpCode == 20 || r.GrpCode == 30)
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    FConverter->Point(c, Pt(FGroups.Record<dwgfile::fields::TPointFields>().p));
    return true;
}

bool TDxfImporter::ReadArc(TDxfStmBase& s, TDovCanvas& c, bool circle) {
    // Both kinds give the same field type, so one reader serves them. The angles are stored for a
    // circle too if it has them, but only an arc passes them on.
    FGroups.Begin(circle ? "CIRCLE" : "ARC");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 10:
        case 20:
        case 30:
        case 40:
        case 50:
        case 51:
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
            break;
        case 39: {
            const double t = s.StrToFloat(r);
            if (std::fabs(t) > 0)
                Mes.Add("厚さデータに未対応");
            break;
        }
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    const auto f = FGroups.Record<dwgfile::fields::TCircleFields>();
    if (circle)
        FConverter->Circle(c, Pt(f.c), f.radius, 0);
    else
        FConverter->Arc(c, Pt(f.c), f.radius, f.start, f.end, 0);
    return true;
}

bool TDxfImporter::ReadEllipse(TDxfStmBase& s, TDovCanvas& c) {
    FGroups.Begin("ELLIPSE");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 40:
        case 41:
        case 42:
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
            break;
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    const auto f = FGroups.Record<dwgfile::fields::TEllipseFields>();
    FConverter->Ellipse(c, Pt(f.c), Pt(f.major), f.ratio, f.start, f.end, 0);
    return true;
}

void TDxfImporter::PolylineOut(TDovCanvas& c, int32_t flags) {
    // Bit 1 of the POLYLINE's group 70 closes it; bit 8 marks a 3D polyline.
    const bool closed = (flags & 1) != 0;
    const int32_t n = FPts.Count();
    TPointX* p = FPts.Pnt();
    double* bu = FPts.Bulge();
    // A 3D polyline lies in world coordinates, a plane one in its object
    // axes.
    if (flags & 8)
        c.InitArbitraryAxis();
    FPoints.clear();
    // The vertices are copied because the converter takes points of another type. The bulges
    // follow in a list of the same length, each belonging to the vertex of the same index.
    for (int32_t i = 0; i < n; ++i)
        FPoints.push_back({p[i].dX, p[i].dY, p[i].dZ});
    FBulges.assign(bu, bu + n);
    FConverter->Polyline(c, FPoints, FBulges, closed, false);
}

bool TDxfImporter::ReadLwPolyline(TDxfStmBase& s, TDovCanvas& c) {
    FPts.Clear();
    double elev = 0;
    int32_t flags = 0;
    TDxfInRec r;
    TEnt e;
    // A loop of its own instead of the shared one, because the layer has to be tested before
    // Common sees the group.
    for (;;) {
        const int nst = NextOf(s, r);
        if (nst < 0)
            return false;
        if (nst == 0)
            break;
        if (r.GrpCode == 101) {
            if (!Skip101(s))
                return false;
            break;
        }
        // The layer belongs to the whole polyline and is taken from before the first vertex; a
        // later group 8 must not change it.
        if (r.GrpCode == 8 && FPts.Count() > 0)
            continue;
        if (Common(s, c, r, e))
            continue;
        switch (r.GrpCode) {
        case 10:
            // Group 10 opens a new vertex with no bulge. The 20 and 42 that follow go to the
            // vertex opened last, so they are passed over while there is none.
            FPts.AddPoint(s.StrToFloat(r), 0, 0, 0);
            break;
        case 20:
            if (FPts.Count() > 0)
                FPts.EndPoint()->dY = s.StrToFloat(r);
            break;
        case 42:
            if (FPts.Count() > 0)
                *FPts.EndBulge() = s.StrToFloat(r);
            break;
        case 38:
            elev = s.StrToFloat(r);
            break;
        case 70:
            flags = s.StrToInt(r);
            break;
        case 40:
        case 41:
        case 43:
            // Widths are told but not drawn; the polyline becomes a plain line.
            if (std::fabs(s.StrToFloat(r)) > 0)
                Mes.Add("幅データに未対応");
            break;
        case 39:
            if (std::fabs(s.StrToFloat(r)) > 0)
                Mes.Add("厚さデータに未対応");
            break;
        default:
            break;
        }
    }
    // A single point makes no line. The entity is dropped without a message, and reading goes on
    // with the next one.
    if (FPts.Count() < 2)
        return true;
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    FGroups.Begin("LWPOLYLINE");
    FGroups.Last(38, elev);
    FGroups.Last(70, flags);
    // Each vertex is written with all three groups, the bulge even when the file gave none. Points
    // and bulges thus stay in step in the record.
    for (int32_t i = 0; i < FPts.Count(); ++i) {
        FGroups.Add(10, FPts.Pnt()[i].dX);
        FGroups.Add(20, FPts.Pnt()[i].dY);
        FGroups.Add(42, FPts.Bulge()[i]);
    }
    const auto f = FGroups.Record<dwgfile::fields::TLwpolylineFields>();
    FPoints.clear();
    // The vertices have no Z of their own and all lie at the height of group 38.
    for (const auto& [x, y] : f.pts)
        FPoints.push_back({x, y, f.elevation});
    // Closed is read from bit 512 of the record's flags, not from bit 1 of group 70 as PolylineOut
    // does for the older kind.
    FConverter->Polyline(c, FPoints, f.bulges, (f.flags & 512) != 0, false);
    return true;
}

bool TDxfImporter::ReadPolyline(TDxfStmBase& s, TDovCanvas& c) {
    FPts.Clear();
    double elev = 0;
    int32_t flags = 0, vflags = 0;
    // Tells the groups of the polyline itself from those of its vertices: before the first VERTEX
    // a 70 gives the polyline's flags, after it the vertex's.
    bool vertices = false;
    TDxfInRec r;
    TEnt e;
    for (;;) {
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        if (r.GrpCode == 0) {
            const TKw k = Keyword(r.lpData);
            if (k == kwVERTEX) {
                // A polyline smoothed to a spline (bit 4) holds both the frame points and the
                // curve's points, and only the latter are drawn. When the vertex just finished was
                // no curve point (bit 8) or was a frame point (bit 16), its place is used again
                // for the new one. Vertices marked 16, 8, 8, 16 leave the two in the middle; the
                // last is dropped at SEQEND.
                if (vertices && (flags & 4) && (!(vflags & 8) || (vflags & 16))) {
                    *FPts.EndPoint() = TPointX(0, 0, 0);
                    *FPts.EndBulge() = 0;
                } else
                    FPts.AddPoint(0, 0, 0, 0);
                // The flags of the vertex before were needed by the test above and are cleared
                // only after it.
                vflags = 0;
                vertices = true;
                continue;
            }
            if (k == kwSEQEND && FPts.Count() >= 2) {
                if (FPaper || (flags & (16 | 32 | 64))) {
                    Mes.Add("メッシュに未対応");
                    return true;
                }
                // The last vertex has no successor to overwrite it, so the same test removes it
                // here.
                if ((flags & 4) && (!(vflags & 8) || (vflags & 16)))
                    FPts.SetCount(FPts.Count() - 1);
                EndEntity(s, e);
                if (FPts.Count() >= 2 && Writable(s, e))
                    PolylineOut(c, flags);
                return true;
            }
            // Any other record ends the polyline unwritten; it is consumed.
            return true;
        }
        if (r.GrpCode == 101) {
            if (!Skip101(s))
                return false;
            // The polyline does not end here, unlike other entities at group 101, since its
            // vertices are entities of their own and still follow.
            continue;
        }
        // The vertices carry a layer too; the one of the polyline itself counts.
        if (vertices && r.GrpCode == 8)
            continue;
        if (Common(s, c, r, e))
            continue;
        if (!vertices) {
            if (r.GrpCode == 70)
                flags = s.StrToInt(r);
            else if (r.GrpCode == 30)
                elev = s.StrToFloat(r);
            else if (r.GrpCode == 39 && std::fabs(s.StrToFloat(r)) > 0)
                Mes.Add("厚さデータに未対応");
            continue;
        }
        switch (r.GrpCode) {
        case 10:
            FPts.EndPoint()->dX = s.StrToFloat(r);
            break;
        case 20:
            FPts.EndPoint()->dY = s.StrToFloat(r);
            break;
        case 30:
            // A 3D polyline has a height at each vertex. A plane one takes the elevation from its
            // head; the vertex's own number is still converted, and the comma drops the result.
            FPts.EndPoint()->dZ = (flags & 8) ? s.StrToFloat(r) : (s.StrToFloat(r), elev);
            break;
        case 42:
            *FPts.EndBulge() = s.StrToFloat(r);
            break;
        case 70:
            vflags = s.StrToInt(r);
            break;
        case 40:
        case 41:
        case 43:
            if (std::fabs(s.StrToFloat(r)) > 0)
                Mes.Add("幅データに未対応");
            break;
        default:
            break;
        }
    }
}

bool TDxfImporter::ReadSpline(TDxfStmBase& s, TDovCanvas& c) {
    // Told for each spline, whether or not it is drawn in the end, since the result is a polyline
    // and no longer the exact curve.
    Mes.Add("折れ線に変換します");
    c.InitArbitraryAxis();
    // The control points, fit points and knots given, against the counts
    // the entity tells.
    int64_t ctrl = 0, fit = 0, knots = 0, nKnots = -1, nCtrl = -1;
    // Points, knots and weights are stored with Add, because their order in the file is what joins
    // a 20 and a 30 to the 10 before them. A 20 or 30 ahead of the first point has nothing to join
    // and is left out.
    FGroups.Begin("SPLINE");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 10:
            ++ctrl;
            FGroups.Add(10, s.StrToFloat(r));
            break;
        case 20:
        case 30:
            if (ctrl > 0)
                FGroups.Add(r.GrpCode, s.StrToFloat(r));
            break;
        case 11:
            ++fit;
            FGroups.Add(11, s.StrToFloat(r));
            break;
        case 21:
        case 31:
            if (fit > 0)
                FGroups.Add(r.GrpCode, s.StrToFloat(r));
            break;
        case 40:
            ++knots;
            FGroups.Add(40, s.StrToFloat(r));
            break;
        case 41:
            FGroups.Add(41, s.StrToFloat(r));
            break;
        case 70:
        case 71:
            FGroups.Last(r.GrpCode, s.StrToInt(r));
            break;
        case 72:
            nKnots = s.StrToInt(r);
            break;
        case 73:
            nCtrl = s.StrToInt(r);
            break;
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    // The counts told by 72 and 73 must match what was found; three control points where 73 says 4
    // mean damaged data, and nothing is drawn. The counts start at -1, so a spline without these
    // groups fails too. One given by fit points alone passes when both say 0.
    if (ctrl != nCtrl || knots != nKnots)
        return true;
    const auto f = FGroups.Record<dwgfile::fields::TSplineFields>();
    TDwgSpline sp;
    sp.Degree = f.degree;
    sp.Closed = f.closed;
    for (const auto& q : f.control)
        sp.Ctrl.push_back({q[0], q[1], q[2]});
    sp.Knots = f.knots;
    sp.Weights = f.weights;
    FPoints.clear();
    for (const auto& q : f.fit)
        FPoints.push_back({q[0], q[1], q[2]});
    FConverter->Spline(c, sp, FPoints);
    return true;
}

// ---- TEXT and MTEXT

bool TDxfImporter::ReadText(TDxfStmBase& s, TDovCanvas& c) {
    c.TextColor = 256;
    // The style of a text that has no group 7.
    c.TextNo = 0;
    c.InitArbitraryAxis();
    FGroups.Begin("TEXT");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 1: {
            // A text of one line: line breaks, which only a binary file's
            // value can hold, are left out (as a text file's line ends
            // them).
            std::string v = DecodeDxfText(AnsiString(r.lpData)).bytes();
            DropLineBreaks(v);
            // Cut after decoding, so that the limit counts the real characters: the seven bytes of
            // "\U+3042" are one character by then.
            FGroups.Text(1, std::string(CutAnsi(v, 259)));
            break;
        }
        case 7:
            // Styles are found by name in the list the STYLE table filled, which must have been
            // read before the texts.
            c.TextNo = StyleNo(Name(r.lpData));
            break;
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 31:
        case 40:
        case 50:
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
            break;
        case 51:
            // The slant is told and then left out, so the text is drawn upright.
            if (std::fabs(s.StrToFloat(r)) > 0)
                Mes.Add("傾斜データに未対応");
            break;
        case 39:
            if (s.StrToFloat(r) > 0)
                Mes.Add("厚さデータに未対応");
            break;
        case 71:
        case 72:
        case 73:
            FGroups.Last(r.GrpCode, s.StrToInt(r));
            break;
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    const auto f = FGroups.Record<dwgfile::fields::TTextFields>();
    TEntityText t;
    t.Text = AnsiString(f.text);
    t.Pos = Pt(f.p);
    // The second point counts only for an aligned text; otherwise it is set to the insertion
    // point, so it has a defined value.
    t.Pos2 = f.aligned ? Pt(f.a) : t.Pos;
    t.Angle = f.rotation;
    t.Height = f.height;
    t.Width = f.width;
    t.Horizontal = f.horizontal;
    t.Vertical = f.vertical;
    t.Generation = f.generation;
    FConverter->Text(c, t, true, {});
    return true;
}

bool TDxfImporter::ReadMText(TDxfStmBase& s, TDovCanvas& c) {
    Mes.Add("書式コード削除後、行単位に分解します");
    c.TextColor = 256;
    c.TextNo = 0;
    c.InitArbitraryAxis();
    std::string lastChunk;
    const char* dirSuffix = "(「左から右」として描画します)";
    FGroups.Begin("MTEXT");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 1:
        case 3:
            lastChunk = std::string(CutAnsi(DecodeDxfText(AnsiString(r.lpData)).view(), 259));
            // Added as a group of its own and not through Text, which would replace the piece
            // before. A long paragraph comes in several pieces, and their order makes the whole
            // text.
            FGroups.E.body.emplace_back(r.GrpCode, lastChunk);
            break;
        case 7:
            c.TextNo = StyleNo(Name(r.lpData));
            break;
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 40:
        case 44:
        case 50:
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
            break;
        case 71:
            FGroups.Last(71, s.StrToInt(r));
            break;
        case 41:
            // The paragraph's width is not used for wrapping; lines end only where the text itself
            // breaks them.
            Mes.Add("参照矩形による改行は未対応");
            break;
        case 73:
            Mes.Add("行間隔スタイルは未対応");
            break;
        case 72: {
            const int32_t d = s.StrToInt(r);
            if (d == 2)
                Mes.Add(std::string("描画方向「右から左」は未対応") + dirSuffix);
            else if (d == 3)
                Mes.Add(std::string("描画方向「上から下」は未対応") + dirSuffix);
            else if (d == 4)
                Mes.Add(std::string("描画方向「下から上」は未対応") + dirSuffix);
            break;
        }
        case 39:
            if (s.StrToFloat(r) > 0)
                Mes.Add("厚さデータに未対応");
            break;
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e) || DxfTrim(lastChunk).empty())
        return true;
    const auto f = FGroups.Record<dwgfile::fields::TMtextFields>();
    TEntityParagraph t;
    t.Text = AnsiString(f.text);
    t.Pos = Pt(f.p);
    t.Height = f.height;
    t.SpacingFactor = f.spacingFactor;
    t.Rotation = f.rotation;
    // The direction vector and the rotation are both handed on as the record gives them; no choice
    // between them is made here.
    t.Direction[0] = f.x[0];
    t.Direction[1] = f.x[1];
    t.Attachment = f.attachment;
    FConverter->Paragraph(c, t);
    return true;
}

// ---- BLOCKS and INSERT

bool TDxfImporter::ReadBlocks(TDxfStmBase& s) {
    // Blocks are first held as raw records and converted only when the section has been read,
    // because a block may insert one that comes later in the file.
    TDxfInBlocks blocks;
    TDxfInRecs* cur = nullptr;
    bool inEntity = false;
    bool entInserts = false;
    TDxfInRec r;
    bool result = true;
    while (!s.Eof()) {
        if (Cancelled())
            break;
        if (!Read(s, r)) {
            Broken();
            return false;
        }
        if (r.GrpCode == 0) {
            Section(r.lpData);
            const TKw k = Keyword(r.lpData);
            if (k == kwENDSEC)
                break;
            if (k == kwEOF || k == kwSECTION)
                return false;
            if (k == kwBLOCK) {
                // The held records are read again later by the same entity readers, so they need
                // the text coding and line type scale of the stream they came from.
                auto b = std::make_unique<TDxfInRecs>();
                b->IsUTF8 = s.IsUTF8;
                b->LTScale = s.LTScale;
                cur = b.get();
                blocks.Add(std::move(b));
                cur->Add(r);
                inEntity = false;
                continue;
            }
            // Whatever comes before the first BLOCK belongs to no block and is dropped.
            if (!cur)
                continue;
            cur->Add(r);
            if (k == kwENDBLK) {
                inEntity = false;
                continue;
            }
            inEntity = true;
            // These two kinds name a block in their group 2. Other kinds use that code for other
            // things.
            entInserts = k == kwINSERT || k == kwDIMENSION;
            continue;
        }
        if (!cur)
            continue;
        if (r.GrpCode == 2) {
            // The same code 2 has two meanings: before the first entity it is the block's own
            // name, within an insert or dimension the name of a block it needs.
            if (inEntity && entInserts)
                cur->InsertBlocks.push_back(AnsiString(Name(r.lpData)));
            else if (!inEntity)
                cur->Name = AnsiString(Name(r.lpData));
        }
        cur->Add(r);
    }
    // ReadInsert finds only blocks that are already converted, so the order made here decides
    // whether a nested insert gets its figures. The names gathered in InsertBlocks are there for
    // it.
    blocks.Sort();
    const size_t first = FBlockTable.size();
    // Grown in one step before converting. ConvertBlock and ReadInsert hold references to entries,
    // which growth in between would leave dangling.
    FBlockTable.resize(first + static_cast<size_t>(blocks.Count()));
    // The place in the list is made first and filled after. If the list could not grow once the
    // drawing existed, nobody would own that drawing.
    FTemps.push_back(nullptr);
    FTemps.back() = NewPlotCtl();
    TPlotCtl* temp = FTemps.back();
    TDovCanvas bc;
    bc.BeginWriteDataMem(temp, "Block TempFile");
    bc.StrHeightMode = 1;
    const TDiskSetPaper paper{841, 1189, 0, 0, 0, 0, 1};
    bc.addViewAngle(1, 1000, "Dummy", 0, 0, 0, 0, 0, &paper);
    FBlockCvs = &bc;
    // Clears the pointer also when an exception, such as the figure limit's, leaves the function;
    // the canvas it points to is a local object.
    struct Reset {
        TDovCanvas*& p;
        ~Reset() { p = nullptr; }
    } reset{FBlockCvs};
    for (int32_t i = 0; i < blocks.Count(); ++i) {
        TDxfInRecs& b = blocks.GetItems(i);
        b.InitCounter();
        // The difference after the conversion is the block's own count: 100 before and 112 after
        // mean that each placing makes 12 figures.
        const int64_t before = FFigures;
        const int32_t at = static_cast<int32_t>(first) + i;
        ConvertBlock(b, temp, at);
        FBlockTable[static_cast<size_t>(at)].Figures = FFigures - before;
        // Entered only after the conversion, so a block that inserts itself does not find itself
        // and cannot expand without end. Of two blocks with one name emplace keeps the first.
        FBlockIndex.emplace(UpperKey(b.Name.view()), at + 1);
        // The raw records are no longer needed, and freeing them here keeps the memory low while
        // the remaining blocks are converted.
        b.Clear();
    }
    bc.EndWriteData();
    return result;
}

bool TDxfImporter::ConvertBlock(TDxfInRecs& b, TPlotCtl* temp, int32_t i) {
    TDovCanvas& c = *FBlockCvs;
    TDxfInRec r;
    double base[3] = {};
    for (;;) {
        // First reads the head of the block up to the first group 0, then hands the rest to
        // ReadEntities in one go.
        if (!b.ReadOneRecord(r)) {
            Broken();
            return false;
        }
        if (r.GrpCode != 0) {
            switch (r.GrpCode) {
            case 1:
                if (!DxfTrim(r.lpData).empty())
                    Mes.Add("外部参照は未対応");
                break;
            case 10:
            case 20:
            case 30:
                // The code gives the axis: 10 / 10 - 1 is 0 for X, 20 gives 1 and 30 gives 2.
                base[r.GrpCode / 10 - 1] = b.StrToFloat(r);
                break;
            case 70: {
                const int32_t f = b.StrToInt(r);
                if (f & 2)
                    Mes.Add("属性定義は未対応");
                if (f & (4 | 8 | 16 | 32 | 64))
                    Mes.Add("外部参照は未対応");
                break;
            }
            default:
                break;
            }
            continue;
        }
        // A bad number in the head must not make the first entity invalid.
        b.ClearInvalidShapeFlg();
        // The position in the whole table makes the number unique also across several BLOCKS
        // sections.
        const int32_t no = 10000 + i;
        c.addBlock(no, "Kel_TEMP_DXFIN", 0);
        TBlockEntry& ent = FBlockTable[static_cast<size_t>(i)];
        ent.Base = TPointX(base[0], base[1], base[2]);
        ent.Block = nullptr;
        // Looks for the block just added by its number in the drawing's list. If it is not there,
        // Block stays null and Expand places nothing.
        for (TBlock* bl = temp->lpTopBlock; bl; bl = bl->lpNext)
            if (bl->nBlock == no)
                ent.Block = bl;
        c.SetLayerNo(0);
        c.LineNo = 0;
        c.BlockNo = no;
        c.Color = 7;
        // An empty block ends here. It has an entry all the same, so an insert finds it and draws
        // nothing.
        if (Keyword(r.lpData) == kwENDBLK)
            return true;
        // The record just read starts the first entity, and ReadEntities has to see it again.
        b.RecycleCurRec();
        // Makes Common leave layer 0 and line types by block open, to be filled in by each insert.
        b.ReadBlock = true;
        const bool ok = ReadEntities(b, c);
        // Points gathered into clouds (a route's option) are the block's.
        FConverter->PlotPointClouds(c);
        b.ReadBlock = false;
        return ok;
    }
}

bool TDxfImporter::ReadInsert(TDxfStmBase& s, TDovCanvas& c) {
    std::string name;
    FGroups.Begin("INSERT");
    KEL_DXF_ENTITY_LOOP({
        switch (r.GrpCode) {
        case 2:
            name = Name(r.lpData);
            break;
        case 10:
        case 20:
        case 30:
        case 41:
        case 42:
        case 43:
        case 50:
        case 44:
        case 45:
            FGroups.Last(r.GrpCode, s.StrToFloat(r));
            break;
        case 70:
        case 71:
            FGroups.Last(r.GrpCode, s.StrToInt(r));
            break;
        case 1000:
            Mes.Add("複合図形(BLOCK)のハッチングは未対応");
            break;
        default:
            break;
        }
    })
    EndEntity(s, e);
    if (!Writable(s, e))
        return true;
    // The placement as its typed record gives it; the block's figures are
    // then copied as this import holds blocks.
    const auto f = FGroups.Record<dwgfile::fields::TInsertFields>();
    const int32_t cols = f.columns, rows = f.rows;
    // A name without a block draws nothing and gives no error; the import goes on.
    const auto it = FBlockIndex.find(UpperKey(name));
    if (it != FBlockIndex.end() && cols > 0 && rows > 0) {
        const TBlockEntry& be = FBlockTable[static_cast<size_t>(it->second - 1)];
        // The whole array is counted before anything is written.
        // (in floating point: rows x columns x figures can pass 2^63).
        const double total =
            static_cast<double>(cols) * rows * static_cast<double>(std::max<int64_t>(be.Figures, 0));
        // The copies are refused before the first is made. At a limit of 50,000,000 and nothing
        // counted yet, 1000 x 1000 copies of a block of 60 figures make 60 million; Tick then gets
        // the remaining count plus one, which passes the limit by one and throws.
        if (total > static_cast<double>(gFigureLimit.load() - FFigures))
            Tick(gFigureLimit.load() - FFigures + 1);
        // Kept aside because Expand sets these on the canvas for each figure it copies; the second
        // copy would otherwise start from the last figure's values.
        const int32_t layer = c.LayerNo(), color = c.Color, lineNo = c.LineNo;
        for (int32_t ro = 0; ro < rows; ++ro)
            for (int32_t co = 0; co < cols; ++co)
                Expand(c, name, layer, color, lineNo, f.p[0] + co * f.columnSpacing,
                       f.p[1] + ro * f.rowSpacing, f.p[2], f.rotation, f.s[0], f.s[1], f.s[2]);
    }
    Mes.Add("複合図形(BLOCK)は展開して扱います");
    return true;
}

namespace {

// A block's placement: engine points (north, east) of the block placed by
// the insertion's point, turn and scales about the block's base.
struct TBlockPlacement {
    TPointX B;
    double X, Y, Z, th, sx, sy, sz;
    // Not in the initializer list Expand gives, so they are worked out from th, which must stay
    // declared before them.
    double ct = std::cos(th), st = std::sin(th);

    TPointX Place(const TPointX& q) const {
        // Stored points have north in dX and east in dY, while the base is in the file's X and Y;
        // hence the crossed subtraction and the swapped result. With base 0, insertion (10, 20), a
        // quarter turn and scale 2, the file's point (1, 0) comes to X 10, Y 22 and is returned as
        // (22, 10).
        const double px = q.dY - B.dX, py = q.dX - B.dY;
        const double x = X + ct * sx * px - st * sy * py;
        const double y = Y + st * sx * px + ct * sy * py;
        return TPointX(y, x, Z + sz * (q.dZ - B.dZ));
    }
    // An angle as the scales' signs mirror it.
    double Mirror(double a) const {
        // Works on angles counted from east against the clock. 30 degrees become 150 when X is
        // mirrored, 330 when Y is, and 210 when both are. The result can leave the range of one
        // turn, so callers normalize it.
        if (sx < 0 && sy < 0)
            return kPi + a;
        if (sx < 0)
            return kPi - a;
        if (sy < 0)
            return kTwoPi - a;
        return a;
    }
    // Two mirrors together are a half turn and keep the sense of an arc; only a single one
    // reverses it.
    bool Mirrored() const { return sx * sy < 0; }
    // An arc's start and end placed (turned by turn besides the mirror); a
    // mirror swaps them, a whole circle stays whole.
    void ArcAngles(double dS1, double dS2, double turn, double& s1, double& s2) const {
        // Handled apart, as normalizing would bring both ends of a whole circle to the same angle
        // and leave an arc of no length.
        if (dS2 - dS1 >= kTwoPi) {
            s1 = 0;
            s2 = kTwoPi;
        } else if (!Mirrored()) {
            // Stored angles run clockwise from north. Taking them from a quarter turn changes to
            // the other way of counting, and doing it again changes back.
            s1 = NormRad(kPi / 2 - (Mirror(kPi / 2 - dS1) + turn));
            s2 = NormRad(kPi / 2 - (Mirror(kPi / 2 - dS2) + turn));
        } else {
            // Mirrored in X without a turn, the stored arc from 0 to 90 degrees, north to east,
            // becomes 270 to 0, west to north. The start comes from the old end, as the sense is
            // reversed.
            s1 = NormRad(kPi / 2 - (Mirror(kPi / 2 - dS2) + turn));
            s2 = NormRad(kPi / 2 - (Mirror(kPi / 2 - dS1) + turn));
        }
    }
};

// A block figure's layer, line or text style and colour: its own, or the
// insertion's where it has none (layer 32767, style 32767, colour 0).
void SetPlacedAttributes(TDovCanvas& c, const THeader& h, int32_t layer, int32_t color, int32_t lineNo) {
    c.SetLayerNo(h.nLayer == 32767 ? layer : h.nLayer);
    // For a text the attribute is the number of a text style, for other figures that of a line
    // style. Only the latter can be left open by 32767.
    if (h.nType == BREL_TEXT) {
        c.TextNo = h.nAttr;
        c.TextNo2 = h.nAttr;
        c.TextNo3 = h.nAttr;
    } else {
        const int32_t ln = h.nAttr == 32767 ? lineNo : h.nAttr;
        c.LineNo = ln;
        c.LineNo2 = ln;
        c.LineNo3 = ln;
    }
    // Colour 0 is the file's "by block", which Common stores unchanged.
    if (h.nColor != 0) {
        c.Color = h.nColor;
        c.TextColor = h.nColor;
    } else {
        c.Color = color;
        c.Color2 = color;
        c.TextColor = color;
        c.TextColor2 = color;
        c.TextColor3 = color;
    }
}

// The cloud's plotted points, each in its own colour or the insertion's.
void PlacePointCloud(TDovCanvas& c, const TBlockPlacement& P, const TBrelPointCloud& pc, int32_t color) {
    for (int32_t i = 0; i < pc.nN && pc.lpPoint; ++i) {
        const TPointXColor& it2 = pc.lpPoint[i];
        if (!it2.bPlot)
            continue;
        // A point's own colour wins over the one SetPlacedAttributes chose for the cloud as a
        // whole.
        const TPointX q = P.Place(it2.Pnt);
        c.Color = it2.nColor != 0 ? it2.nColor : color;
        c.PlotPointZ(q.dX, q.dY, q.dZ, it2.nAllowZ);
    }
}

// A circle stays a circle: unequal scales are told and the larger taken.
void PlaceCircle(TDovCanvas& c, const TBlockPlacement& P, const TCircle& ci, TMesList& mes) {
    const TPointX q = P.Place(TPointX(ci.dX, ci.dY, ci.dZ));
    double s1, s2;
    P.ArcAngles(ci.dS1, ci.dS2, P.th, s1, s2);
    if (P.sx != P.sy)
        mes.Add("楕円に未対応");
    const double rr = ci.dR * (P.sx > P.sy ? P.sx : P.sy);
    c.PlotArcZ(q.dX, q.dY, q.dZ, rr, s1, s2, 0);
}

void PlaceEllipse(TDovCanvas& c, const TBlockPlacement& P, const TEllipse& el) {
    const TPointX q = P.Place(TPointX(el.dX, el.dY, el.dZ));
    double s1, s2;
    // The turn given is 0 because the rotation goes into the angle of the axes below. Adding it
    // here as well would turn the arc's ends twice.
    P.ArcAngles(el.dS1, el.dS2, 0, s1, s2);
    c.PlotEllipseZ(q.dX, q.dY, q.dZ, el.dR1 * P.sx, el.dR2 * P.sy, s1, s2, el.dRad + P.th, 0);
}

// The direction placed as a vector, so that mirrors and unequal scales turn
// it as they turn the block's lines.
void PlaceConstructionLine(TDovCanvas& c, const TBlockPlacement& P, const TBrelLine2& l) {
    const TPointX q = P.Place(TPointX(l.dX, l.dY, l.dZ));
    // Changes the stored angle into a vector, scales and turns it and changes back. Base and
    // insertion point are left out, since a direction has no place. With scales 2 and 1, a line at
    // 45 degrees from north lands at about 63.4.
    const double a = kPi / 2 - l.dS, dx = std::cos(a), dy = std::sin(a);
    const double vx = P.ct * P.sx * dx - P.st * P.sy * dy, vy = P.st * P.sx * dx + P.ct * P.sy * dy;
    const double angle = NormRad(kPi / 2 - std::atan2(vy, vx));
    if (l.nMode == 1)
        c.PlotLineTo(q.dX, q.dY, angle);
    else
        c.PlotLineHalf(q.dX, q.dY, angle);
}

} // namespace

void TDxfImporter::Expand(TDovCanvas& c, std::string_view name, int32_t layer, int32_t color, int32_t lineNo,
                          double X, double Y, double Z, double th, double sx, double sy, double sz) {
    const auto it = FBlockIndex.find(UpperKey(name));
    if (it == FBlockIndex.end())
        return;
    const TBlockEntry& be = FBlockTable[static_cast<size_t>(it->second - 1)];
    // The name is known, but its block could not be found when it was converted.
    if (!be.Block)
        return;
    const TBlockPlacement P{be.Base, X, Y, Z, th, sx, sy, sz};
    std::vector<TPointX>& pts = FScratch;
    // One level of copying is enough: nested inserts were expanded into the block's own figures
    // when it was converted. The block is only read here and can be placed any number of times.
    for (THeader* h = be.Block->lpTop; h; h = h->lpNext) {
        if (h->nType > 0x0FFFFFFF || !h->lpData)
            continue;
        // Set anew for each figure, because the one before may have left its own layer, style or
        // colour on the canvas.
        SetPlacedAttributes(c, *h, layer, color, lineNo);
        switch (h->nType) {
        case BREL_POINT:
        case BREL_POINTZ: {
            const TPointX q = P.Place(*static_cast<TPointX*>(h->lpData));
            c.PlotPointZ(q.dX, q.dY, q.dZ, 0);
            break;
        }
        case BREL_POINTCLOUD:
            PlacePointCloud(c, P, *static_cast<TBrelPointCloud*>(h->lpData), color);
            break;
        case BREL_LINE: {
            const TLine& l = *static_cast<TLine*>(h->lpData);
            const TPointX a = P.Place(TPointX(l.dX1, l.dY1, l.dZ1)),
                          b = P.Place(TPointX(l.dX2, l.dY2, l.dZ2));
            c.PlotLineZ(a.dX, a.dY, a.dZ, b.dX, b.dY, b.dZ);
            break;
        }
        case BREL_CIRCLE:
            PlaceCircle(c, P, *static_cast<TCircle*>(h->lpData), Mes);
            break;
        case BREL_ELLIPSE:
            PlaceEllipse(c, P, *static_cast<TEllipse*>(h->lpData));
            break;
        case BREL_LINE2:
            PlaceConstructionLine(c, P, *static_cast<TBrelLine2*>(h->lpData));
            break;
        case BREL_TEXT: {
            const TText& t = *static_cast<TText*>(h->lpData);
            const TPointX q = P.Place(TPointX(t.dX, t.dY, t.dZ));
            c.StrBase = t.nBase;
            // Stored angles run clockwise and the insert's turn runs the other way, so it is
            // subtracted. The height follows the Y scale, and a missing string is drawn as an
            // empty one.
            c.PlotTextZ(q.dX, q.dY, q.dZ, t.dS - th, t.dHeight * sy, t.lpStr ? t.lpStr : "");
            break;
        }
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            const TPolyLine& pl = *static_cast<TPolyLine*>(h->lpData);
            pts.clear();
            // The points are placed into the scratch list first, so the block's own vertices stay
            // as they are for the next insert.
            for (int32_t i = 0; i < pl.nN && pl.lpPoint; ++i)
                pts.push_back(P.Place(pl.lpPoint[i]));
            if (h->nType == BREL_POLYLINE)
                c.PlotPolyLineZ(static_cast<int32_t>(pts.size()), pts.data());
            else
                c.PlotPolygonZ(static_cast<int32_t>(pts.size()), pts.data());
            pts.clear();
            break;
        }
        default: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%08X", h->nType);
            Mes.Add(std::string("未対応の図形[") + buf + "]");
            // Goes on with the next figure of the loop, past the Tick below: what was not drawn is
            // not counted.
            continue;
        }
        }
        // Counts copies made inside a block too. If B inserts a block of 3 lines twice, B itself
        // gets 6 figures, which later inserts of B are measured by.
        Tick();
    }
}

// ---- Rewrite of the written drawing

int32_t TDxfImporter::Rewrite() {
    // Works on the finished drawing in memory: the units are adjusted first, so both the Inspect
    // hook and the saved file see the final coordinates.
    TPlotCtl* p = FPlot;
    TUnitAdjust a;
    a.SPDivCount = P.SPDivCount;
    a.FixedScale = P.FixedScale;
    a.UnitFlg = P.UnitFlg;
    a.Title = FTitle;
    AdjustDrawingUnits(p, a, Mes);
    if (P.Inspect)
        P.Inspect(*p);
    // For a caller that only wants to look at the drawing through Inspect; no file is written
    // then.
    if (P.SkipSave)
        return kDxfInOk;
    if (!SaveDrawingToFile(P.DovFile, p))
        return kDxfInFileError;
    return kDxfInOk;
}

// ---- one import

namespace {

bool HasExtension(const std::string& f, const char* ext) {
    const std::string e = std::filesystem::path(f).extension().string();
    return SameTextAnsi(e, ext);
}

// The paths of an import: an existing .dxf file in, a .dov file in an
// existing folder out.
int32_t CheckImportPaths(const TDxfInParams& P) {
    namespace fs = std::filesystem;
    // The calls with an error code answer false for a path that cannot be examined, instead of
    // throwing.
    std::error_code ec;
    if (P.DxfFile.empty() || !fs::is_regular_file(P.DxfFile, ec) || !HasExtension(P.DxfFile, ".dxf"))
        return kDxfInBadInput;
    const fs::path out(P.DovFile);
    // An output name without a folder means the current one.
    const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    if (P.DovFile.empty() || out.filename().empty() || !fs::is_directory(folder, ec) ||
        !HasExtension(P.DovFile, ".dov"))
        return kDxfInBadOutput;
    return kDxfInOk;
}

} // namespace

// The file opened, the surface file beside the output removed, and the
// drawing begun in memory with the system layers.
void TDxfImporter::OpenDrawing() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Opened before anything else is touched: if this throws, the surface file beside the output
    // is still there.
    FStm = std::make_unique<TDxfStream>(P.DxfFile);
    if (IBrelProgress* prog = P.IProgress) {
        prog->SetProgressMax(FStm->Size());
        prog->SetProgressPos(FStm->Position());
    }
    // "plan.dov" gives "plan.lux". Surfaces kept there would belong to an earlier drawing of the
    // same name.
    const std::string lux = fs::path(P.DovFile).replace_extension(".lux").string();
    if (fs::exists(lux, ec))
        fs::remove(lux, ec);
    FPlot = NewPlotCtl();
    FCvs = std::make_unique<TDovCanvas>();
    FCvs->StrHeightMode = GetMFontMode() ? 1 : 0;
    FCvs->BeginWriteDataMem(FPlot, FTitle.c_str());
    static constexpr TSystemLayerInfo kDxfSystemLayers[9] = {{LU_HATA, "Lu_HATA", 7},
                                                             {LU_HICN_HTXT, "Lu_HICN_HTXT", 1},
                                                             {LU_LWCN_HTXT, "Lu_LWCN_HTXT", 7},
                                                             {LU_TIN_TRANS, "Lu_TIN_TRANS", 171},
                                                             {LU_HICN, "Lu_HICN", 1},
                                                             {LU_LWCN, "Lu_LWCN", 7},
                                                             {LU_TIN, "Lu_TIN", 4},
                                                             {LU_TIN_OUTER, "Lu_TIN_OUTER", 33},
                                                             {LU_YOUCHI, "Lu_YOUCHI", 7}};
    for (const TSystemLayerInfo& l : kDxfSystemLayers)
        FCvs->addLayerNo(l.Number, l.Name, l.Color, 0, true, true, false, 0);
    // The state that holds before the first entity sets its own.
    FCvs->SetLayerNo(0);
    FCvs->LineNo = 0;
    FCvs->BlockNo = 0;
    FCvs->Color = 7;
}

// The sections up to EOF; true when EOF was reached.
bool TDxfImporter::ReadSections(TDxfStream& s) {
    IBrelProgress* prog = P.IProgress;
    bool reachedEof = false;
    TDxfInRec r;
    bool stop = false;
    while (!s.Eof() && !stop) {
        if (Cancelled())
            break;
        // The section readers leave their own name behind; messages from this level belong to the
        // import as a whole.
        Mes.SetSection("DXFIN");
        if (!Read(s, r)) {
            if (!FCancelled)
                Mes.Add("不正なファイル構成");
            break;
        }
        // A comment between sections becomes the title, the last one if there are several. The
        // drawing was begun with the title made from the file name, and Rewrite passes on this
        // one.
        if (r.GrpCode == 999) {
            FTitle.assign(r.lpData);
            continue;
        }
        if (r.GrpCode != 0)
            continue;
        const TKw k = Keyword(r.lpData);
        if (k == kwEOF) {
            // Set nowhere else, so a file that merely runs out is not taken for a complete one.
            reachedEof = true;
            break;
        }
        if (k != kwSECTION)
            continue;
        if (!Read(s, r)) {
            Broken();
            break;
        }
        if (r.GrpCode != 2)
            continue;
        Section(r.lpData);
        const TKw w = Keyword(r.lpData);
        bool ok = true;
        if (w == kwBLOCKS) {
            if (prog)
                prog->SetReadSection("BLOCKS SECTION 読み込み中...");
            ok = ReadBlocks(s);
        } else if (w == kwENTITIES) {
            if (prog)
                prog->SetReadSection("ENTITIES SECTION 読み込み中...");
            // Inserts are expanded while this runs, from the blocks read so far.
            ok = ReadEntities(s, *FCvs);
            FConverter->PlotPointClouds(*FCvs);
        } else if (w == kwHEADER) {
            if (prog)
                prog->SetReadSection("HEADER SECTION 読み込み中...");
            ok = ReadHeader(s);
        } else if (w == kwTABLES) {
            if (prog)
                prog->SetReadSection("TABLES SECTION 読み込み中...");
            ok = ReadTables(s);
            // The styles are written to the drawing after the whole section, when the list has its
            // final numbers.
            CreateTextStyles();
        } else {
            Mes.SetSection("未対応のSCTION");
            ok = SkipSection(s);
        }
        // No attempt is made to find the next section. The EOF record is then not reached, and
        // CloseDrawing reports the import as stopped.
        if (!ok)
            stop = true;
    }
    return reachedEof;
}

// The drawing ended with its view and rewritten to the output; a stopped
// or cut short import is stopped.
int32_t TDxfImporter::CloseDrawing(bool reachedEof) {
    // The blocks were needed for inserts only, and there are no more to come.
    FBlockTable.clear();
    FBlockIndex.clear();
    // A partly read drawing is not saved; an earlier output file stays as it was.
    if (!reachedEof || Cancelled())
        return kDxfInStopped;
    const TDiskSetPaper paper{1189, 841, 0, 0, 0, 0, 1};
    // The view looks at the middle of the sheet: 594.5 is half of 1189 and 420.5 half of 841.
    FCvs->addViewAngle(1, 1000, ToAnsi("B1横").c_str(), 594.5, 420.5, 0, 0, 0, &paper);
    FCvs->EndWriteData();
    // The canvas must have finished writing before Rewrite changes the drawing it wrote to.
    FCvs.reset();
    const int32_t code = Rewrite();
    if (IBrelProgress* prog = P.IProgress)
        prog->SetReadSection("変換終了");
    return code;
}

// Nothing is left of a failed import: the drawing was held in memory.
void TDxfImporter::ReleaseDrawing() {
    // The canvas goes first, as it refers to the drawing deleted next.
    FCvs.reset();
    if (FPlot) {
        DeletePlotCtl(FPlot);
        FPlot = nullptr;
    }
    // An entry is null when its drawing could not be made after its place in the list was.
    for (TPlotCtl* t : FTemps)
        if (t)
            DeletePlotCtl(t);
    FTemps.clear();
    FStm.reset();
}

// The log handed back and the progress ended.
void TDxfImporter::ReportEnd(int32_t code, std::vector<std::string>* log) {
    // Copied before the progress calls, so the caller has the messages whatever the progress
    // object does.
    if (log)
        *log = Mes.Lines();
    if (IBrelProgress* prog = P.IProgress) {
        if (code == kDxfInOk)
            prog->ProgressEnd("正常に読み込まれました", &Mes.Lines());
        else
            prog->ErrorEnd(DxfInCodeText(code), &Mes.Lines());
        prog->Hide();
    }
}

int32_t TDxfImporter::Run(std::vector<std::string>* log) {
    // Bad paths are answered before the progress is started, so there is neither a window nor a
    // log for them.
    if (const int32_t bad = CheckImportPaths(P); bad != kDxfInOk)
        return bad;
    IBrelProgress* prog = P.IProgress;
    if (prog) {
        prog->ProgressStart("進行状況 - " + P.DxfFile);
        prog->Show();
    }
    Mes.Clear();
    Mes.SetSection("DXFIN");
    FTitle = ToAnsi("DXFIN from \"" + std::filesystem::path(P.DxfFile).filename().string() + "\"").bytes();
    int32_t code = kDxfInOk;
    try {
        // The inner handlers give each kind of failure its code; the specific ones stand before
        // std::exception, as the first that fits is taken. The outer one catches the rest,
        // including an exception thrown while a handler adds its message.
        try {
            OpenDrawing();
            // CloseDrawing runs also when the sections were not read to the end, and decides from
            // the answer whether anything is saved.
            code = CloseDrawing(ReadSections(*FStm));
        } catch (const TDxfStop& st) {
            code = st.Code;
        } catch (const std::bad_alloc&) {
            Mes.Add("メモリが不足しています");
            code = kDxfInMemory;
        } catch (const EInOutError& e) {
            Mes.Add(e.what());
            code = kDxfInFileError;
        } catch (const EStreamError& e) {
            Mes.Add(e.what());
            code = kDxfInFileError;
        } catch (const std::exception& e) {
            Mes.Add(e.what());
            code = kDxfInOther;
        }
    } catch (...) {
        code = kDxfInOther;
    }
    // Reached after success and after failure alike. The drawing and the input file are let go
    // before the progress object shows the end.
    ReleaseDrawing();
    ReportEnd(code, log);
    return code;
}

int32_t DxfImport(const TDxfInParams& params, std::vector<std::string>* log) {
    // A new importer for each call, so no count, table or stop flag is carried from one file to
    // the next.
    TDxfImporter imp(params);
    return imp.Run(log);
}

// ---------------------------------------------------------------------------
// TKelDxfIn

void TKelDxfIn::SetDxfFile(const std::string& name) {
    FDxfFile = name;
    // "plans/a.dxf" gives "plans/a.dov". An output name that is already set, also one derived by
    // an earlier call, is kept.
    if (FDovFile.empty())
        FDovFile = std::filesystem::path(name).replace_extension(".dov").string();
}

int32_t TKelDxfIn::Extcute() {
    // The fields are copied at the call, so changes made to them later do not reach this import.
    TDxfInParams p;
    p.DxfFile = FDxfFile;
    p.DovFile = FDovFile;
    p.UnitFlg = UnitFlg;
    p.SPDivCount = SPDivCount;
    p.FixedScale = FixedScale;
    p.IProgress = IProgress;
    p.SimplyCapa = SimplyCapa;
    return CBoundary(kDxfInOther, [&] { return DxfImport(p); });
}

} // namespace kel

using namespace kel;

std::int32_t brelDxfIn2(const char* DxfFile, const char* DovFile, std::int32_t UnitFlg,
                        std::int32_t SPDivCount, IBrelProgress* IProgress, double SimplyCapa) {
    return CBoundary(kDxfInOther, [&] {
        TDxfInParams p;
        // The names come as ANSI text from the caller and are converted before use.
        p.DxfFile = AnsiFileName(DxfFile);
        p.DovFile = AnsiFileName(DovFile);
        p.UnitFlg = UnitFlg;
        p.SPDivCount = SPDivCount;
        p.IProgress = IProgress;
        p.SimplyCapa = SimplyCapa;
        return DxfImport(p);
    });
}

std::int32_t brelDxfIn(const char* DxfFile, const char* DovFile, std::int32_t UnitFlg,
                       std::int32_t SPDivCount, IBrelProgress* IProgress) {
    // The older entry without a tolerance of its own; it uses 0.01.
    return brelDxfIn2(DxfFile, DovFile, UnitFlg, SPDivCount, IProgress, 0.01);
}
