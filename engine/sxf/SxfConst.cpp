/*
 * Keeps a table of SXF layer settings together with the line styles and line widths its entries
 * index into. Built-in styles are held as UTF-8 constants and converted to the system code page by
 * one shared cache, from which a table refreshes its own copies. Entries are read through
 * accessors that tolerate bad indexes and out-of-range values, and free functions bring a table in
 * line with a set of default entries while keeping the values a user may have set. Saving and
 * loading share one byte layout, which is used bare, behind a short header, or padded to
 * fixed-size records. The chooser lists and the sample drawing work from the same style and width
 * arrays, so their numbering depends on the reserved slots 15 (styles) and 9 (widths).
 */
#include "engine/sxf/SxfConst.h"

#include "core/base/AnsiTextHelpers.h"
#include "engine/drawing/BrelColor.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace kel {

namespace {

// seg counts dash and gap pairs, and style holds them in turn. With seg 2, {12, 1.5, 0.25, 1.5}
// means dash 12, gap 1.5, dash 0.25, gap 1.5. Elements not listed are zero, and seg 0 is a solid
// line.
struct TStdStyleDef {
    const char* name; // UTF-8
    int32_t seg;
    std::array<double, 10> style;
};

// The position in this array is the line type number kept in entries and files, so the order must
// not change. The last row is the reserved slot 15, which the chooser lists leave out.
const TStdStyleDef kStdStyles[kSxfStandardStyleCount] = {
    {"実線", 0, {}},
    {"破線", 1, {6, 1.5}},
    {"跳び破線", 1, {6, 6}},
    {"一点長鎖線", 2, {12, 1.5, 0.25, 1.5}},
    {"二点長鎖線", 3, {12, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"三点長鎖線", 4, {12, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"点線", 1, {0.25, 1.5}},
    {"一点鎖線", 2, {12, 1.5, 3.5, 1.5}},
    {"二点鎖線", 3, {12, 1.5, 3.5, 1.5, 3.5, 1.5}},
    {"一点短鎖線", 2, {6, 1.5, 0.25, 1.5}},
    {"一点二短鎖線", 3, {6, 1.5, 6, 1.5, 0.25, 1.5}},
    {"二点短鎖線", 3, {6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"二点二短鎖線", 4, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"三点鎖線", 4, {6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"三点二短鎖線", 5, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"予約(未使用)", 0, {}},
};

// Widths are in hundredths, so 13 stands for 0.13. The final 0 fills the reserved slot 9, which
// the chooser lists leave out.
const int32_t kStdWidths[kSxfStandardWidthCount] = {13, 18, 25, 35, 50, 70, 100, 140, 200, 0};

// GetSymbolLineStyles numbers these seven 15 to 21 and expects the user styles to follow from 22,
// so adding or removing a row shifts that numbering.
const TStdStyleDef kSymbolStyles[7] = {
    {"破線(0.5,0.25)", 1, {0.5, 0.25}},
    {"破線(1,0.5)", 1, {1, 0.5}},
    {"破線(2,0.5)", 1, {2, 0.5}},
    {"破線(2,1)", 1, {2, 1}},
    {"破線(4,1)", 1, {4, 1}},
    {"破線(5,1)", 1, {5, 1}},
    {"三点鎖線(15,1)", 3, {15, 1, 1, 1, 1, 1}},
};

// Tables converted to the system code page, rebuilt when the code page changes.
struct TAnsiTables {
    // Starts at a value unlike a real code page so that the first call builds the tables.
    int codePage = -1;
    AnsiString font;
    std::array<TSXFLineStyle, kSxfStandardStyleCount> std;
    std::vector<TSXFLineStyle> symbol;
    std::vector<AnsiString> symbolWidths;
};

// Returns the one shared object, built on first use and rebuilt in place when the system code page
// differs from the one it was built for. The mutex keeps two threads from building at once.
// References handed out by the functions below point into this object, so their contents change at
// a rebuild.
const TAnsiTables& Tables() {
    static TAnsiTables t;
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    if (t.codePage != SystemCodePage()) {
        t.codePage = SystemCodePage();
        t.font = ToAnsi("ＭＳ ゴシック");
        for (int i = 0; i < kSxfStandardStyleCount; ++i) {
            t.std[i].Name = ToAnsi(kStdStyles[i].name);
            t.std[i].Seg = kStdStyles[i].seg;
            t.std[i].Style = kStdStyles[i].style;
        }
        // The vectors grow by push_back, so they must be emptied first or a rebuild would double
        // them. The fixed array above is simply overwritten.
        t.symbol.clear();
        for (const auto& d : kSymbolStyles) {
            TSXFLineStyle s;
            s.Name = ToAnsi(d.name);
            s.Seg = d.seg;
            s.Style = d.style;
            t.symbol.push_back(s);
        }
        t.symbolWidths.clear();
        for (const char* w : {"0.10", "0.15", "0.20", "0.30", "0.40"})
            t.symbolWidths.push_back(AnsiString(std::string(w)));
    }
    return t;
}

// Pairs a style really has (Seg held to the 5 stored pairs).
int PairCount(const TSXFLineStyle& s) {
    // Seg can come from a stream without a range check, and Style has room for ten numbers. Loops
    // over Style take their bound from here so that a negative or large Seg cannot index outside
    // it.
    return std::clamp<int32_t>(s.Seg, 0, 5);
}

// Joins a UTF-8 prefix, a number and a tail. Only the prefix is converted, so the tail must
// already be in the system code page.
AnsiString Fmt(const char* utf8Prefix, int n, const AnsiString& tail) {
    char num[16];
    std::snprintf(num, sizeof num, "%d", n);
    AnsiString r = ToAnsi(utf8Prefix);
    r += num;
    r += tail;
    return r;
}

// Turns hundredths into text with two decimals: 13 gives "0.13" and 200 gives "2.00".
AnsiString MmText(int32_t hundredths) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", hundredths * 0.01);
    // "%.2f" uses '.' in the C locale the library runs in; make sure.
    for (char* p = buf; *p; ++p)
        if (*p == ',')
            *p = '.';
    return AnsiString(std::string(buf));
}

const char* const kLineBreak = "\n";

// Adding 0.5 before truncating rounds a non-negative value to the nearest hundredth, which absorbs
// the error of dividing by 0.01: 0.25 gives 25.5 and then 25.
int32_t TruncHundredths(double v) {
    const double t = std::trunc(v / 0.01 + 0.5);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends up as
    // 0. Casting a value outside the int32 range would be undefined.
    if (!(t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(t);
}

// Converts a colour number under colour mode 80 whatever mode is current. The mode is global
// drawing state, so it is read first and put back afterwards; the fixed colour is passed through
// unchanged both times.
uint32_t ColorRefMode80(int32_t colorNo) {
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    brelSetColorMode(80, fixed);
    const uint32_t rgb = brelColorNoToRef(nullptr, nullptr, colorNo);
    brelSetColorMode(mode, fixed);
    return rgb;
}

} // namespace

const AnsiString& SxfDefaultFont() {
    return Tables().font;
}

// ---------------------------------------------------------------------------
// Records

void TSxfSetLAYER::TBLClear() {
    *this = TSxfSetLAYER();
    // Fields not named from here on, such as Color, LineType, LineWidth and MojiSize, keep the
    // values a newly constructed record has.
    name = AnsiString();
    mode = 0;
    Checked = false;
    LineName = AnsiString();
    MojiName = AnsiString();
    MojiFont = AnsiString();
    LineLayerVisible = false;
    MojiLayerVisible = false;
    RegHMoji = false;
    HRatio = 0;
}

// The first group is exactly what SaveToStream writes for an entry. The second holds working
// values that are not stored, so with CheckWork false an entry equals its saved and reloaded copy
// even when those differ.
bool TSxfSetLAYER::Same(const TSxfSetLAYER& o, bool CheckWork) const {
    if (!(name == o.name && mode == o.mode && Checked == o.Checked && Color == o.Color &&
          LineName == o.LineName && LineType == o.LineType && LineWidth == o.LineWidth &&
          MojiName == o.MojiName && MojiFont == o.MojiFont && MojiSize == o.MojiSize))
        return false;
    if (!CheckWork)
        return true;
    return LayerNo == o.LayerNo && MojiLayerNo == o.MojiLayerNo && LineNo == o.LineNo &&
           LineLayerVisible == o.LineLayerVisible && MojiLayerVisible == o.MojiLayerVisible &&
           MojiNo == o.MojiNo && RegHMoji == o.RegHMoji && HMojiNo == o.HMojiNo && HRatio == o.HRatio;
}

void TSXFLineStyle::TBLClear() {
    Name = AnsiString();
    Seg = 0;
    Style.fill(0);
}

// Compares only the pairs in use, within 1e-8, so leftover numbers past Seg do not matter. Seg is
// already known to be equal, so one PairCount serves both sides. The negated test makes a NaN
// count as different.
bool TSXFLineStyle::Same(const TSXFLineStyle& o) const {
    if (!(Name == o.Name) || Seg != o.Seg)
        return false;
    for (int i = 0; i < PairCount(*this) * 2; ++i)
        if (!(std::fabs(Style[i] - o.Style[i]) < 1e-8))
            return false;
    return true;
}

// Takes the zero-based type number, 0 being the solid line, and throws outside the standard range
// instead of falling back to 0 as the table accessors do.
const TSXFLineStyle& StandardSxfLineStyle(int n) {
    if (n < 0 || n >= kSxfStandardStyleCount)
        throw ERangeError("SXF line type out of range");
    return Tables().std[n];
}

// Returns hundredths, so 2 gives 25. The reserved slot 9 is accepted and gives 0.
int32_t StandardSxfLineWidth(int n) {
    if (n < 0 || n >= kSxfStandardWidthCount)
        throw ERangeError("SXF line width out of range");
    return kStdWidths[n];
}

// Restores the standard slots and leaves the user styles after them alone. The numbers are
// compared exactly and in full, unlike in Same, so even a difference in an unused element is put
// back. Returns true if at least one slot was rewritten.
bool SetDefaultSxfLineStyles(TSXFLineStyles& styles) {
    bool changed = false;
    for (int i = 0; i < kSxfStandardStyleCount; ++i) {
        const TSXFLineStyle& s = Tables().std[i];
        if (!(styles[i].Name == s.Name) || styles[i].Seg != s.Seg || styles[i].Style != s.Style) {
            styles[i] = s;
            changed = true;
        }
    }
    return changed;
}

// Same contract as for the styles: only the standard slots are touched, and the result tells
// whether something changed.
bool SetDefaultSxfLineWidths(TSXFLineWidths& widths) {
    bool changed = false;
    for (int i = 0; i < kSxfStandardWidthCount; ++i)
        if (widths[i] != kStdWidths[i]) {
            widths[i] = kStdWidths[i];
            changed = true;
        }
    return changed;
}

const std::vector<TSXFLineStyle>& SymbolSxfLineStyles() {
    return Tables().symbol;
}

const std::vector<AnsiString>& SymbolSxfLineWidthTexts() {
    return Tables().symbolWidths;
}

// ---------------------------------------------------------------------------
// Table

TCSXFSetLAYERS::TCSXFSetLAYERS() {
    Clear();
}

// Copying goes through AssignTo, so a new member of the table has to be added there to be copied.
TCSXFSetLAYERS::TCSXFSetLAYERS(const TCSXFSetLAYERS& other) {
    other.AssignTo(*this);
}

TCSXFSetLAYERS& TCSXFSetLAYERS::operator=(const TCSXFSetLAYERS& other) {
    if (this != &other)
        other.AssignTo(*this);
    return *this;
}

TCSXFSetLAYERS::~TCSXFSetLAYERS() = default;

// Empties the entries and restores the standard styles and widths. The caption and the user styles
// and widths stay as they were.
void TCSXFSetLAYERS::Clear() {
    FLAYER.clear();
    SetDefaultSxfLineStyles(LineStyles);
    SetDefaultSxfLineWidths(LineWidths);
}

// A count of zero or less empties the table. If the memory cannot be had, the table also ends up
// empty and no exception leaves, so callers should go by Count() afterwards and not by the number
// they asked for.
void TCSXFSetLAYERS::SetCount(int32_t n) {
    if (n == Count())
        return;
    if (n <= 0) {
        FLAYER.clear();
        return;
    }
    try {
        FLAYER.resize(static_cast<size_t>(n));
    } catch (const std::exception&) {
        FLAYER.clear();
    }
}

void TCSXFSetLAYERS::Add(const TSxfSetLAYER& entry) {
    FLAYER.push_back(entry);
}

// Duplicates the entry at index: A, B, C with index 1 becomes A, B, B, C. The index must name an
// existing entry, so this cannot append or work on an empty table; Add does that.
void TCSXFSetLAYERS::Insert(int32_t index) {
    if (!ValidIndex(index))
        return;
    const TSxfSetLAYER copy = FLAYER[index];
    FLAYER.insert(FLAYER.begin() + index, copy);
}

void TCSXFSetLAYERS::Insert(int32_t index, const TSxfSetLAYER& entry) {
    if (!ValidIndex(index))
        return;
    // Opens the slot by duplicating, after which the first of the two twins is overwritten and the
    // old entry stands at index + 1.
    Insert(index);
    FLAYER[index] = entry;
}

void TCSXFSetLAYERS::Delete(int32_t index) {
    if (!ValidIndex(index))
        return;
    FLAYER.erase(FLAYER.begin() + index);
}

void TCSXFSetLAYERS::Swap(int32_t a, int32_t b) {
    if (!ValidIndex(a) || !ValidIndex(b))
        return;
    std::swap(FLAYER[a], FLAYER[b]);
}

// The target is the index the entry has after the move, checked against the count before removal.
// For A, B, C, moving 0 to 2 first leaves B, C; the target then equals the count, so the entry is
// appended and the result is B, C, A.
void TCSXFSetLAYERS::Move(int32_t cur, int32_t to) {
    if (!ValidIndex(cur) || !ValidIndex(to))
        return;
    TSxfSetLAYER e = std::move(FLAYER[cur]);
    FLAYER.erase(FLAYER.begin() + cur);
    if (to < Count())
        FLAYER.insert(FLAYER.begin() + to, std::move(e));
    else
        FLAYER.push_back(std::move(e));
}

// Names are stored in the system code page, so the search text is converted to it before
// comparing.
int32_t TCSXFSetLAYERS::IndexOfName(const std::u16string& name) const {
    return IndexOfName(ToAnsi(Utf16ToUtf8(name)));
}

// With duplicate names the lowest index wins; -1 means not found.
int32_t TCSXFSetLAYERS::IndexOfName(const AnsiString& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameTextAnsi(FLAYER[i].name, name))
            return i;
    return -1;
}

void TCSXFSetLAYERS::AssignTo(TCSXFSetLAYERS& dest) const {
    // Clear on the destination would wipe the source if both were the same object.
    if (&dest == this)
        return;
    dest.Clear();
    dest.FCaption = FCaption;
    dest.LineStyles = LineStyles;
    dest.LineWidths = LineWidths;
    dest.FLAYER = FLAYER;
}

// Returns true when the tables are equal in what gets saved: caption, all styles and widths
// including the user ones, and the stored fields of each entry in order. Working fields of the
// entries are left out.
bool TCSXFSetLAYERS::CheckSXFSetLAYERS(const TCSXFSetLAYERS& o) const {
    if (Count() != o.Count() || !(FCaption == o.FCaption))
        return false;
    for (int i = 0; i < kSxfLineStyleCount; ++i)
        if (!SAME_Line(LineStyles[i], o.LineStyles[i]))
            return false;
    if (LineWidths != o.LineWidths)
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!FLAYER[i].Same(o.FLAYER[i], false))
            return false;
    return true;
}

namespace {

// Steps 1 to 3 of bringing an entry in line with its default; the grey bits
// are left to the caller.
void AdjustColumns(TSxfSetLAYER& e, const TSxfSetLAYER& d, const AnsiString& removedFont) {
    // The name follows the default even when the column sets already agree and nothing else is
    // done.
    e.name = d.name;
    if (e.mode == d.mode)
        return;
    // Relies on the column enumerators from COL_CHECKBOX to COL_MojiSize being consecutive.
    // Suppose the default has colour and line type while the entry has colour and line width: the
    // entry's colour stays, the line type is copied from the default, and the line width is reset
    // to 0.
    for (int c = COL_CHECKBOX; c <= COL_MojiSize; ++c) {
        const TCOlFLGS bit = ColBit(static_cast<TCOlFLG>(c));
        const bool inDef = (d.mode & bit) != 0, inEntry = (e.mode & bit) != 0;
        // A column present on both sides keeps the entry's own value; this is what preserves
        // earlier choices.
        if (inDef == inEntry)
            continue;
        if (inDef) {
            e.mode |= bit;
            switch (c) {
            case COL_CHECKBOX:
                e.Checked = d.Checked;
                break;
            case COL_Color:
                e.Color = d.Color;
                break;
            case COL_LineName:
                e.LineName = d.LineName;
                break;
            case COL_LineType:
                e.LineType = d.LineType;
                break;
            case COL_LineWidth:
                e.LineWidth = d.LineWidth;
                break;
            case COL_MojiName:
                e.MojiName = d.MojiName;
                break;
            case COL_MojiFont:
                e.MojiFont = d.MojiFont;
                break;
            case COL_MojiSize:
                e.MojiSize = d.MojiSize;
                break;
            }
        } else {
            // A column the default lacks is dropped and its field set to a neutral value. Checked
            // becomes true and the colour 7, matching what GetChecked gives for a row without a
            // box and ChkColor for an invalid colour.
            e.mode &= static_cast<TCOlFLGS>(~bit);
            switch (c) {
            case COL_CHECKBOX:
                e.Checked = true;
                break;
            case COL_Color:
                e.Color = 7;
                break;
            case COL_LineName:
                e.LineName = AnsiString();
                break;
            case COL_LineType:
                e.LineType = 0;
                break;
            case COL_LineWidth:
                e.LineWidth = 0;
                break;
            case COL_MojiName:
                e.MojiName = AnsiString();
                break;
            case COL_MojiFont:
                // The two callers differ here: one passes an empty font, which GetMojiFont reads
                // as the default font, and the other passes that font's name itself.
                e.MojiFont = removedFont;
                break;
            case COL_MojiSize:
                e.MojiSize = 0;
                break;
            }
        }
    }
}

} // namespace

// Leaves the grey bits of the entry as they are, in contrast to AdjustSxfSetLAYER, which takes
// them from the default.
void TCSXFSetLAYERS::AdjsutSxfLayer(int32_t index, const TSxfSetLAYER& def) {
    if (!ValidIndex(index))
        return;
    AdjustColumns(FLAYER[index], def, AnsiString());
}

void TCSXFSetLAYERS::AdjsutSxfLayerAll(const std::vector<TSxfSetLAYER>& defs) {
    const int32_t oldCount = Count();
    SetCount(static_cast<int32_t>(defs.size()));
    // Entries added by the resize start with no columns, so each column of the default counts as
    // gained and its value is copied. Going from 2 entries to 5 defaults, this clears the modes of
    // 2, 3 and 4.
    for (int32_t i = std::max<int32_t>(oldCount, 0); i < Count(); ++i)
        FLAYER[i].mode = 0;
    for (int32_t i = 0; i < Count(); ++i)
        AdjsutSxfLayer(i, defs[i]);
}

void AdjustSxfSetLAYER(TSxfSetLAYER& entry, const TSxfSetLAYER& def) {
    const TCOlFLGS grey = ColBit(COL_GrayBox) | ColBit(COL_GrayBox2);
    AdjustColumns(entry, def, SxfDefaultFont());
    // Done separately because AdjustColumns visits only the value columns. It also covers modes
    // that differ in nothing but the grey bits.
    entry.mode = static_cast<TCOlFLGS>((entry.mode & ~grey) | (def.mode & grey));
}

// Makes the table as long as the defaults, appending full copies or cutting from the end, and then
// adjusts each entry by position. Entries are matched by index and not by name, so reordered
// defaults meet the wrong values.
void AdjustSXFSetLAYERSTo(TCSXFSetLAYERS& table, const TCSXFSetLAYERS& def) {
    const int32_t n = table.Count();
    if (n < def.Count()) {
        for (int32_t i = n; i < def.Count(); ++i)
            table.Add(def.GetLAYER(i));
    } else if (n > def.Count()) {
        table.SetCount(def.Count());
    }
    for (int32_t i = 0; i < table.Count(); ++i) {
        TSxfSetLAYER e = table.GetLAYER(i);
        AdjustSxfSetLAYER(e, def.GetLAYER(i));
        table.SetLAYER(i, e);
    }
}

// Wraps the array in a temporary table so that both forms follow the same rules; only its entries
// are used.
void AdjustSXFSetLAYERSToArray(TCSXFSetLAYERS& table, const std::vector<TSxfSetLAYER>& defs) {
    TCSXFSetLAYERS t;
    for (const auto& d : defs)
        t.Add(d);
    AdjustSXFSetLAYERSTo(table, t);
}

// AHighIndex is the last index wanted, so the length is one more, limited to the defaults
// available: 4 with three defaults gives 3 entries, and -1 gives none. Entries already present
// keep their grey bits, while appended ones are full copies.
void AdjustLayersToDefaults(TCSXFSetLAYERS& ATable, const TCSXFSetLAYERS& ADefaults, int32_t AHighIndex) {
    const int32_t n = std::clamp<int32_t>(AHighIndex + 1, 0, ADefaults.Count());
    if (ATable.Count() > n)
        ATable.SetCount(n);
    for (int32_t i = ATable.Count(); i < n; ++i)
        ATable.Add(ADefaults.GetLAYER(i));
    for (int32_t i = 0; i < n; ++i)
        ATable.AdjsutSxfLayer(i, ADefaults.GetLAYER(i));
}

// ---------------------------------------------------------------------------
// Entry access

int32_t TCSXFSetLAYERS::ChkColor(int32_t c) {
    // Values whose top byte is 3 pass through untouched. Of the rest only 1 to 255 are kept, so 0,
    // 256 and negative numbers become 7. The unsigned cast keeps the shift from carrying a sign.
    if ((static_cast<uint32_t>(c) >> 24) == 3)
        return c;
    if (c <= 0 || c > 255)
        return 7;
    return c;
}

// Returns a copy, so changes need SetLAYER to take effect. A bad index gives a cleared record
// instead of an error.
TSxfSetLAYER TCSXFSetLAYERS::GetLAYER(int32_t i) const {
    if (ValidIndex(i))
        return FLAYER[i];
    TSxfSetLAYER z;
    z.TBLClear();
    return z;
}

void TCSXFSetLAYERS::SetLAYER(int32_t i, const TSxfSetLAYER& v) {
    if (ValidIndex(i))
        FLAYER[i] = v;
}

// Generates accessor pairs for fields that need no range check. Reading a bad index gives the
// Invalid value and writing to one does nothing.
#define KEL_SXF_FIELD(Getter, Setter, Type, Field, Invalid)                                                  \
    Type TCSXFSetLAYERS::Getter(int32_t i) const {                                                           \
        return ValidIndex(i) ? FLAYER[i].Field : Invalid;                                                    \
    }                                                                                                        \
    void TCSXFSetLAYERS::Setter(int32_t i, Type v) {                                                         \
        if (ValidIndex(i))                                                                                   \
            FLAYER[i].Field = v;                                                                             \
    }

KEL_SXF_FIELD(GetMode, SetMode, TCOlFLGS, mode, 0)
KEL_SXF_FIELD(GetMojiSize, SetMojiSize, int32_t, MojiSize, 0)
KEL_SXF_FIELD(GetRegHMoji, SetRegHMoji, bool, RegHMoji, false)
KEL_SXF_FIELD(GetRatio_HMoji, SetRatio_HMoji, double, HRatio, 0)
KEL_SXF_FIELD(GetLayerNo, SetLayerNo, int32_t, LayerNo, 0)
KEL_SXF_FIELD(GetMojiLayerNo, SetMojiLayerNo, int32_t, MojiLayerNo, 0)
KEL_SXF_FIELD(GetLineNo, SetLineNo, int32_t, LineNo, 0)
KEL_SXF_FIELD(GetMojiNo, SetMojiNo, int32_t, MojiNo, 0)
KEL_SXF_FIELD(GetHMojiNo, SetHMojiNo, int32_t, HMojiNo, 0)
KEL_SXF_FIELD(GetLineLayerVisible, SetLineLayerVisible, bool, LineLayerVisible, false)
KEL_SXF_FIELD(GetMojiLayerVisible, SetMojiLayerVisible, bool, MojiLayerVisible, false)
#undef KEL_SXF_FIELD

#define KEL_SXF_TEXT(Getter, Setter, Field)                                                                  \
    AnsiString TCSXFSetLAYERS::Getter(int32_t i) const {                                                     \
        return ValidIndex(i) ? FLAYER[i].Field : AnsiString();                                               \
    }                                                                                                        \
    void TCSXFSetLAYERS::Setter(int32_t i, const AnsiString& v) {                                            \
        if (ValidIndex(i))                                                                                   \
            FLAYER[i].Field = v;                                                                             \
    }

KEL_SXF_TEXT(GetLname, SetLname, name)
KEL_SXF_TEXT(GetLineName, SetLineName, LineName)
KEL_SXF_TEXT(GetMojiName, SetMojiName, MojiName)
#undef KEL_SXF_TEXT

bool TCSXFSetLAYERS::GetChecked(int32_t i) const {
    if (!ValidIndex(i))
        return true;
    // A row without its own box but with COL_GrayBox2 takes the state of the nearest row above
    // that has a box. If row 2 has an unchecked box and rows 3 and 4 carry only that bit, row 4
    // reads false. A row with neither bit, or running out of rows at the top, ends the search with
    // true.
    for (; i >= 0; --i) {
        const TCOlFLGS m = FLAYER[i].mode;
        if (m & ColBit(COL_CHECKBOX))
            return FLAYER[i].Checked;
        if (!(m & ColBit(COL_GrayBox2)))
            return true;
    }
    return true;
}

// Writes the row's own field only. For a row that inherits its state, GetChecked keeps returning
// the state from above.
void TCSXFSetLAYERS::SetChecked(int32_t i, bool v) {
    if (ValidIndex(i))
        FLAYER[i].Checked = v;
}

// A valid row never yields 0, since ChkColor turns that into 7, so 0 marks a bad index.
int32_t TCSXFSetLAYERS::GetColor(int32_t i) const {
    return ValidIndex(i) ? ChkColor(FLAYER[i].Color) : 0;
}

void TCSXFSetLAYERS::SetColor(int32_t i, int32_t v) {
    if (ValidIndex(i))
        FLAYER[i].Color = ChkColor(v);
}

uint32_t TCSXFSetLAYERS::GetRGBColor(int32_t i) const {
    return ColorRefMode80(GetColor(i));
}

int32_t TCSXFSetLAYERS::GetLineType(int32_t i) const {
    if (!ValidIndex(i))
        return 0;
    const int32_t t = FLAYER[i].LineType;
    // Checked on reading as well as in the setter, because loading and adjusting to defaults store
    // the field directly. The result can index LineStyles.
    return (t < 0 || t >= kSxfLineStyleCount) ? 0 : t;
}

void TCSXFSetLAYERS::SetLineType(int32_t i, int32_t v) {
    if (ValidIndex(i))
        FLAYER[i].LineType = (v < 0 || v >= kSxfLineStyleCount) ? 0 : v;
}

// Maps the type to a numbering without the reserved slot 15: 0 to 14 stay, and later ones move
// down by one, so type 23 becomes 22. This is also the position in the full list from
// LineStyleItems.
int32_t TCSXFSetLAYERS::GetLineType2(int32_t i) const {
    const int32_t t = GetLineType(i);
    return t < 16 ? t : t - 1;
}

// Reverses GetLineType2: 14 stays 14, 15 becomes type 16 and 22 becomes type 23.
void TCSXFSetLAYERS::SetLineType2(int32_t i, int32_t v) {
    SetLineType(i, v > 14 ? v + 1 : v);
}

int32_t TCSXFSetLAYERS::GetLineWidth(int32_t i) const {
    if (!ValidIndex(i))
        return 0;
    const int32_t w = FLAYER[i].LineWidth;
    return (w < 0 || w >= kSxfLineWidthCount) ? 0 : w;
}

void TCSXFSetLAYERS::SetLineWidth(int32_t i, int32_t v) {
    if (ValidIndex(i))
        FLAYER[i].LineWidth = (v < 0 || v >= kSxfLineWidthCount) ? 0 : v;
}

// Closes the gap at the reserved width slot 9, so slot 10 is reported as 9 and slot 15 as 14.
// SetLineWidth2 opens it again.
int32_t TCSXFSetLAYERS::GetLineWidth2(int32_t i) const {
    const int32_t w = GetLineWidth(i);
    return w < 10 ? w : w - 1;
}

void TCSXFSetLAYERS::SetLineWidth2(int32_t i, int32_t v) {
    SetLineWidth(i, v > 8 ? v + 1 : v);
}

double TCSXFSetLAYERS::GetLineWidth_D(int32_t i) const {
    // The fallback equals the first standard width.
    if (!ValidIndex(i))
        return 0.13;
    return LineWidths[GetLineWidth(i)] * 0.01;
}

void TCSXFSetLAYERS::SetLineWidth_D(int32_t i, double v) {
    if (!ValidIndex(i))
        return;
    // Comparing whole hundredths avoids matching floating-point numbers: 0.25 becomes 25 and finds
    // slot 2 of the standard widths. The lowest matching slot is taken, and a width not in the
    // table selects slot 0.
    const int32_t w = TruncHundredths(v);
    int32_t idx = 0;
    for (int k = 0; k < kSxfLineWidthCount; ++k)
        if (LineWidths[k] == w) {
            idx = k;
            break;
        }
    FLAYER[i].LineWidth = idx;
}

// An empty font name means the default font, and a bad index gives it too.
AnsiString TCSXFSetLAYERS::GetMojiFont(int32_t i) const {
    if (!ValidIndex(i) || FLAYER[i].MojiFont.empty())
        return SxfDefaultFont();
    return FLAYER[i].MojiFont;
}

void TCSXFSetLAYERS::SetMojiFont(int32_t i, const AnsiString& v) {
    if (ValidIndex(i))
        FLAYER[i].MojiFont = v;
}

double TCSXFSetLAYERS::GetMojiSize_D(int32_t i) const {
    return ValidIndex(i) ? FLAYER[i].MojiSize * 0.01 : 0;
}

// Stores hundredths, so 3.5 is kept as 350.
void TCSXFSetLAYERS::SetMojiSize_D(int32_t i, double v) {
    if (ValidIndex(i))
        FLAYER[i].MojiSize = TruncHundredths(v);
}

bool TCSXFSetLAYERS::GetchkLINE(int32_t i) const {
    // True if the row has at least one of the three line columns, whatever values they hold.
    const TCOlFLGS m = ColBit(COL_LineName) | ColBit(COL_LineType) | ColBit(COL_LineWidth);
    return ValidIndex(i) && (FLAYER[i].mode & m) != 0;
}

bool TCSXFSetLAYERS::GetchkMOJI(int32_t i) const {
    const TCOlFLGS m = ColBit(COL_MojiName) | ColBit(COL_MojiFont) | ColBit(COL_MojiSize);
    return ValidIndex(i) && (FLAYER[i].mode & m) != 0;
}

// Both layers must be visible for true, so a row with only one of them shown reads as hidden. The
// setter writes both.
bool TCSXFSetLAYERS::GetLayerVisible(int32_t i) const {
    return ValidIndex(i) && FLAYER[i].LineLayerVisible && FLAYER[i].MojiLayerVisible;
}

void TCSXFSetLAYERS::SetLayerVisible(int32_t i, bool v) {
    if (!ValidIndex(i))
        return;
    FLAYER[i].LineLayerVisible = v;
    FLAYER[i].MojiLayerVisible = v;
}

// ---------------------------------------------------------------------------
// Chooser lists

namespace {
// Builds labels such as "既定1:実線" with numbers starting at 1, and at 1 again for the user styles,
// where slot 16 is user 1. Slot 15 is skipped, so with custom on, the position in the list equals
// the GetLineType2 number and the second value can stay 0.
TSxfStringList LineStyleItems(const TSXFLineStyles& st, bool custom) {
    TSxfStringList l;
    for (int i = 0; i < kSxfLineStyleCount; ++i) {
        if (i == 15)
            continue;
        if (i < 15)
            l.push_back({Fmt("既定", i + 1, AnsiString(std::string(":")) + st[i].Name), 0});
        else if (custom)
            l.push_back({Fmt("ユーザ", i - 15, AnsiString(std::string(":")) + st[i].Name), 0});
    }
    return l;
}

// Follows the same scheme with slot 9 left out, so the list position equals the GetLineWidth2
// number and slot 10 is labelled user 1.
TSxfStringList LineWidthItems(const TSXFLineWidths& w, bool custom) {
    TSxfStringList l;
    for (int i = 0; i < kSxfLineWidthCount; ++i) {
        if (i == 9)
            continue;
        if (i < 9)
            l.push_back({Fmt("既定", i + 1, AnsiString(std::string(":")) + MmText(w[i])), 0});
        else if (custom)
            l.push_back({Fmt("ユーザ", i - 9, AnsiString(std::string(":")) + MmText(w[i])), 0});
    }
    return l;
}

// Each line ends with a break, the last one included.
AnsiString JoinLines(const TSxfStringList& l) {
    AnsiString r;
    for (const auto& it : l) {
        r += it.Text;
        r += kLineBreak;
    }
    return r;
}
} // namespace

AnsiString TCSXFSetLAYERS::GetTextLineStyle(bool useCustom) {
    // Refreshing first gives the standard names in the current code page, as the table holds
    // copies that may date from another one. This is why the method is not const, while the width
    // version, which has no names to convert, is.
    SetDefaultSxfLineStyles(LineStyles);
    return JoinLines(LineStyleItems(LineStyles, useCustom));
}

AnsiString TCSXFSetLAYERS::GetTextLineWidth(bool useCustom) const {
    return JoinLines(LineWidthItems(LineWidths, useCustom));
}

void TCSXFSetLAYERS::GetStringLineStyle(TSxfStringList& list, bool useCustom, bool symbol) {
    list.clear();
    // The symbol list has a fixed make-up, so useCustom has no effect on it.
    if (symbol) {
        list = GetSymbolLineStyles();
        return;
    }
    SetDefaultSxfLineStyles(LineStyles);
    list = LineStyleItems(LineStyles, useCustom);
}

void TCSXFSetLAYERS::GetStringLineWidth(TSxfStringList& list, bool useCustom, bool symbol) const {
    list.clear();
    list = symbol ? GetSymbolLineWidths() : LineWidthItems(LineWidths, useCustom);
}

TSxfStringList TCSXFSetLAYERS::GetSymbolLineStyles() {
    SetDefaultSxfLineStyles(LineStyles);
    TSxfStringList l;
    l.push_back({ToAnsi("実線"), 0});
    // The second value of each item is a number in the GetLineType2 scheme, needed because the
    // display order differs from it. The solid line is 0 and the seven symbol styles take 15 to
    // 21, which SetLineType2 maps to slots 16 to 22.
    int32_t obj = 15;
    for (const auto& s : SymbolSxfLineStyles())
        l.push_back({s.Name, obj++});
    for (int i = 1; i <= 14; ++i)
        l.push_back({Fmt("SXF", i + 1, AnsiString(std::string(":")) + LineStyles[i].Name), i});
    for (int i = 23; i <= 31; ++i) {
        // One solid line, seven symbol styles and fourteen standard ones come before, so slot 23
        // gets 22, again its GetLineType2 number. This holds only while the parts above keep their
        // sizes. The label numbers start at 8, as 23 - 15.
        const int32_t pos = static_cast<int32_t>(l.size());
        l.push_back({Fmt("ユーザ", i - 15, AnsiString(std::string(":")) + LineStyles[i].Name), pos});
    }
    return l;
}

TSxfStringList TCSXFSetLAYERS::GetSymbolLineWidths() const {
    TSxfStringList l;
    // Numbers follow the GetLineWidth2 scheme: the five symbol widths take 9 to 13, meaning slots
    // 10 to 14, the standard ones keep 0 to 8, and the last item is slot 15, numbered 14 and
    // labelled user 6.
    int32_t obj = 9;
    for (const auto& t : SymbolSxfLineWidthTexts())
        l.push_back({t, obj++});
    auto paren = [](const AnsiString& v) {
        AnsiString r(std::string("("));
        r += v;
        r += ")";
        return r;
    };
    for (int i = 0; i <= 8; ++i)
        l.push_back({Fmt("SXF", i + 1, paren(MmText(LineWidths[i]))), i});
    l.push_back({Fmt("ユーザ", 6, paren(MmText(LineWidths[15]))), 14});
    return l;
}

// ---------------------------------------------------------------------------
// Streams and files

namespace {
const char kFrameMagic[4] = {'S', 'X', 'F', 'L'};
// Smallest stored entry: four empty strings (2 bytes each), mode, Checked
// and four Int32.
constexpr int64_t kMinEntryBytes = 4 * 2 + 2 + 1 + 4 * 4;
// An empty name, Seg and ten doubles, 86 bytes in all.
constexpr int64_t kMinStyleBytes = 2 + 4 + 80;

[[noreturn]] void DataError() {
    throw EReadError("Data Error");
}
} // namespace

// Defines the byte layout, which ReadStreamForm must read in the same order and with the same
// sizes. The widths carry no count of their own, so changing their number changes the format. The
// working fields of the entries are not written.
void TCSXFSetLAYERS::SaveToStream(TStream& S) const {
    WriteString16(S, FCaption);
    for (int32_t w : LineWidths)
        WriteValue(S, w);
    WriteValue(S, static_cast<int32_t>(kSxfLineStyleCount));
    for (const auto& st : LineStyles) {
        WriteString16(S, st.Name);
        WriteValue(S, st.Seg);
        // All ten numbers are written whatever Seg says, which keeps the style record's size fixed
        // apart from its name.
        for (double d : st.Style)
            WriteValue(S, d);
    }
    WriteValue(S, Count());
    for (const auto& e : FLAYER) {
        WriteString16(S, e.name);
        WriteValue(S, static_cast<uint16_t>(e.mode));
        WriteValue(S, static_cast<uint8_t>(e.Checked ? 1 : 0));
        WriteValue(S, e.Color);
        WriteString16(S, e.LineName);
        WriteValue(S, e.LineType);
        WriteValue(S, e.LineWidth);
        WriteString16(S, e.MojiName);
        WriteString16(S, e.MojiFont);
        WriteValue(S, e.MojiSize);
    }
}

// Reads straight into this object, so an exception leaves it partly filled. LoadFromStream calls
// it on a temporary for that reason.
void TCSXFSetLAYERS::ReadStreamForm(TStream& S) {
    Clear();
    ReadString16(S, FCaption);
    for (int32_t& w : LineWidths)
        ReadValue(S, w);
    int32_t nStyles = 0;
    ReadValue(S, nStyles);
    // Fewer styles than the table holds are accepted, and the remaining slots keep what they had.
    // More would overrun LineStyles, and a count the remaining bytes cannot hold is refused before
    // reading starts.
    if (nStyles < 0 || nStyles > kSxfLineStyleCount || nStyles * kMinStyleBytes > BytesLeft(S))
        DataError();
    for (int32_t i = 0; i < nStyles; ++i) {
        TSXFLineStyle& st = LineStyles[i];
        ReadString16(S, st.Name);
        ReadValue(S, st.Seg);
        // Dash and gap lengths are numbers: one that is not never equals
        // itself, so the table would not read back as the one written.
        for (double& d : st.Style) {
            ReadValue(S, d);
            if (!std::isfinite(d))
                DataError();
        }
    }
    int32_t n = 0;
    ReadValue(S, n);
    // Limits the count by what the stream can still contain before memory is reserved for it. An
    // entry takes at least 27 bytes, so 270 bytes left allow at most 10 entries.
    if (n < 0 || n > BytesLeft(S) / kMinEntryBytes)
        DataError();
    SetCount(n);
    for (auto& e : FLAYER) {
        ReadString16(S, e.name);
        uint16_t mode = 0;
        ReadValue(S, mode);
        e.mode = mode;
        uint8_t checked = 0;
        ReadValue(S, checked);
        e.Checked = checked != 0;
        ReadValue(S, e.Color);
        ReadString16(S, e.LineName);
        // Line type and width are taken as stored; GetLineType and GetLineWidth bring bad values
        // back to 0 when they are used.
        ReadValue(S, e.LineType);
        ReadValue(S, e.LineWidth);
        ReadString16(S, e.MojiName);
        ReadString16(S, e.MojiFont);
        ReadValue(S, e.MojiSize);
    }
}

void TCSXFSetLAYERS::LoadFromStream(TStream& S) {
    // Loading into a temporary and assigning at the end leaves the current table unchanged if the
    // data turns out to be bad.
    TCSXFSetLAYERS fresh;
    fresh.ReadStreamForm(S);
    *this = fresh;
}

// Writes the whole table to memory to learn its size, so the cost is that of a save. The header of
// the framed forms is not counted.
int64_t TCSXFSetLAYERS::GetSaveSize() const {
    TMemoryStream m;
    SaveToStream(m);
    return m.Size();
}

void TCSXFSetLAYERS::SaveToStream_F(TStream& S) const {
    // The body is built in memory first because its length has to be written ahead of it.
    TMemoryStream m;
    SaveToStream(m);
    S.WriteBuffer(kFrameMagic, 4);
    WriteValue(S, static_cast<int32_t>(m.Size()));
    S.WriteBuffer(m.Bytes().data(), m.Size());
}

void TCSXFSetLAYERS::LoadFromStream_F(TStream& S) {
    char magic[4];
    S.ReadBuffer(magic, 4);
    int32_t size = 0;
    ReadValue(S, size);
    // A wrong mark raises the error before the table is touched, though the stream has then
    // already advanced past the header.
    if (std::memcmp(magic, kFrameMagic, 4) != 0)
        DataError();
    LoadFromStream(S);
}

void TCSXFSetLAYERS::SaveToFile(const std::string& fileName) const {
    // Everything is serialised before the file is involved, so a failure while building the data
    // does not reach it.
    TMemoryStream m;
    SaveToStream(m);
    win::SaveFileSafely(fileName,
                        std::string_view(reinterpret_cast<const char*>(m.Bytes().data()), m.Bytes().size()));
}

void TCSXFSetLAYERS::SaveToFile(const std::u16string& fileName) const {
    SaveToFile(Utf16ToUtf8(fileName));
}

void TCSXFSetLAYERS::LoadFromFile(const std::string& fileName) {
    TMemoryStream m;
    {
        // The inner block closes the file before parsing begins. Other processes may read it
        // meanwhile but not write to it.
        TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
        m.LoadFromStream(f);
    }
    // Parsing must begin at the first byte, wherever filling the stream left its position.
    m.SetPosition(0);
    LoadFromStream(m);
}

void TCSXFSetLAYERS::LoadFromFile(const std::u16string& fileName) {
    LoadFromFile(Utf16ToUtf8(fileName));
}

namespace {
void WriteRecords(TStream& F, const uint8_t* data, int64_t n, int32_t recSize) {
    F.WriteBuffer(data, n);
    // Fills up the last record: 8 bytes with records of 128 need 120 more. The outer remainder
    // turns a full 128 into 0 when the data already ends on a boundary.
    const int64_t pad = (recSize - n % recSize) % recSize;
    if (pad > 0)
        WriteReserved(F, pad);
}

std::vector<uint8_t> ReadRecords(TStream& F, int64_t n, int32_t recSize) {
    // Rounds up to whole records: 300 bytes with records of 128 give 3 records, or 384 bytes. The
    // padding is read too, so the stream ends on a record boundary, and it is cut off before
    // returning.
    const int64_t whole = (n + recSize - 1) / recSize * recSize;
    // Comes before the allocation, so a negative or oversized length from the header is refused
    // without reserving memory for it. The last record must be present in full, padding included.
    if (n < 0 || whole > BytesLeft(F))
        DataError();
    std::vector<uint8_t> buf(static_cast<size_t>(whole));
    F.ReadBuffer(buf.data(), whole);
    buf.resize(static_cast<size_t>(n));
    return buf;
}
} // namespace

void TCSXFSetLAYERS::SaveToFile_F(TStream& file, int32_t recSize) const {
    // Both record helpers divide by the record size, so zero has to be stopped here.
    if (recSize < 1)
        throw ERangeError("record size");
    TMemoryStream m;
    SaveToStream(m);
    uint8_t header[8];
    std::memcpy(header, kFrameMagic, 4);
    const int32_t size = static_cast<int32_t>(m.Size());
    std::memcpy(header + 4, &size, 4);
    // Header and body are padded separately, so the body starts on a record boundary: with records
    // of 128 the header takes bytes 0 to 127. The size in the header is that of the body without
    // padding.
    WriteRecords(file, header, 8, recSize);
    WriteRecords(file, m.Bytes().data(), m.Size(), recSize);
}

void TCSXFSetLAYERS::LoadFromFile_F(TStream& file, int32_t recSize) {
    if (recSize < 1)
        throw ERangeError("record size");
    const std::vector<uint8_t> header = ReadRecords(file, 8, recSize);
    if (std::memcmp(header.data(), kFrameMagic, 4) != 0)
        DataError();
    int32_t size = 0;
    std::memcpy(&size, header.data() + 4, 4);
    // The size from the header is not checked here because ReadRecords does so.
    std::vector<uint8_t> body = ReadRecords(file, size, recSize);
    TMemoryStream m(std::move(body));
    LoadFromStream(m);
}

// ---------------------------------------------------------------------------
// Sample drawing

void TCSXFSetLAYERS::DrawImageLine(gdi::TGdiDevice& canvas, const gdi::TGdiRect& rc, bool fill,
                                   int32_t colorNo, int32_t style, int32_t width) const {
    if (style < 0 || style >= kSxfLineStyleCount)
        style = 0;
    if (width < 0 || width >= kSxfLineWidthCount)
        width = 0;
    // This is half the thickness in device units, as the band reaches h above and below the
    // centre. Width 200 gives 4 and a band 8 high; 13 gives 0 and is raised to 1. The limit to
    // half the rectangle's height comes last and therefore wins over that minimum.
    int32_t h = LineWidths[width] / 50;
    h = std::max(h, 1);
    h = std::min(h, (rc.bottom - rc.top) / 2);
    const TSXFLineStyle& st = LineStyles[style];
    const int pairs = PairCount(st);
    // Length of one run of the pattern, counting only the pairs in use.
    double L = 0;
    for (int k = 0; k < pairs * 2; ++k)
        L += st.Style[k];
    if (fill) {
        auto white = gdi::TGdiBrush::CreateSolid(0xFFFFFF);
        canvas.FillRect(rc, white.get());
    }
    auto brush = gdi::TGdiBrush::CreateSolid(ColorRefMode80(colorNo));
    const int32_t c = (rc.top + rc.bottom) / 2;
    gdi::TGdiRect band{rc.left, c - h, rc.right, c + h};
    // The limits lie inside the int32 range, so the cast stays defined even for extreme lengths.
    auto toInt = [](double x) { return static_cast<int32_t>(std::clamp(std::trunc(x), -1e9, 1e9)); };
    // A solid style has no pairs and so L is 0; skipping the loop avoids dividing by it and leaves
    // the whole line to the final fill.
    if (L != 0 && std::isfinite(L)) {
        // Scales the pattern so that three runs fill the width. For a width of 300 and the pattern
        // 6, 1.5, L is 7.5 and unit 13.33, which gives dashes of 80 and gaps of 20.
        const double unit = static_cast<double>(rc.right - rc.left) / L / 3.0;
        double x = rc.left;
        for (int rep = 0; rep < 3; ++rep)
            for (int k = 0; k < pairs; ++k) {
                // The position is added up as a double and truncated only for the band edges, so
                // rounding does not build up from dash to dash. The left edge moves only after the
                // gap, ready for the next dash.
                x += st.Style[2 * k] * unit;
                band.right = toInt(x);
                canvas.FillRect(band, brush.get());
                x += st.Style[2 * k + 1] * unit;
                band.left = toInt(x);
            }
    }
    // Draws from the current left edge to the right end. For a solid style that is the full line;
    // after dashes it is only what rounding left over.
    band.right = rc.right;
    canvas.FillRect(band, brush.get());
}

} // namespace kel
