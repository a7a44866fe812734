/*
 * Holds the cells of a grid and edits, formats, sorts, copies and navigates them, while a host
 * measures text, keeps the clipboard and is told what to repaint. Cell texts sit in one row-major
 * array in escaped form, and the type word of a cell decides how its text is parsed to a double
 * and formatted back. SetCells and SetValue go through StoreNormalised, which brings a text into
 * the display form of its type. During editing the newest text of the focus cell is in
 * FEditorText, so code that moves the focus or that cell's line commits the editor first.
 */
#include "engine/controls/GridModel.h"

#include "core/base/Stream.h"
#include "core/values/CharWidth.h"
#include "engine/controls/GridExport.h"
#include "engine/controls/internal/GridMatrix.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace kel {

namespace {

const std::string kEmpty;
// New lines of texts are empty.
std::string NoText(const std::string&) {
    return {};
}

// Trims ASCII blanks and control characters at both ends, as the system's
// trim does (every character up to the space).
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// The pattern has to contain the whole 9-character placeholder; without it find returns npos and
// replace throws std::out_of_range. Name G, column 2 and row 3 give G[2,3].
std::string Fmt3(const char* pattern, const std::string& name, int32_t c, int32_t r) {
    // pattern holds "%s[%d,%d]".
    std::string out = pattern;
    const auto p = out.find("%s[%d,%d]");
    out.replace(p, 9, name + "[" + std::to_string(c) + "," + std::to_string(r) + "]");
    return out;
}

} // namespace

int IGridHost::TextWidth(const std::string& Text) {
    return 8 * TextDisplayWidth(Text);
}

// Turns line breaks, tabs and backslashes into two visible characters, so that a stored text is a
// single line. A CR directly before LF is dropped, so a text with CR LF comes back from
// UnescapeCellText with LF only. The backslash is doubled, or a typed backslash followed by n
// could not be told from a line break.
std::string EscapeCellText(const std::string& Text) {
    std::string o;
    o.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
            continue; // CR LF -> LF
        if (c == '\r')
            o += "\\r";
        else if (c == '\n')
            o += "\\n";
        else if (c == '\t')
            o += "\\t";
        else if (c == '\\')
            o += "\\\\";
        else
            o += c;
    }
    return o;
}

namespace {

// The escapes undone. A backslash before any other character is dropped
// in a stored text; in what the user typed in the editor (which shows a
// text cell's stored escapes) it is the character typed.
std::string Unescape(const std::string& Text, bool KeepLoneBackslash) {
    std::string o;
    o.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        const char n = i + 1 < Text.size() ? Text[i + 1] : '\0';
        // A backslash at the very end has nothing to escape and stays in both modes. The editor's
        // mode keeps C:\dir as it is, while a stored text gives C:dir; C:\new turns into C:, a
        // line break and ew in both.
        const bool escape = c == '\\' && i + 1 < Text.size() &&
                            (!KeepLoneBackslash || n == 'r' || n == 'n' || n == 't' || n == '\\');
        if (!escape) {
            o += c;
            continue;
        }
        ++i;
        o += n == 'r' ? '\r' : n == 'n' ? '\n' : n == 't' ? '\t' : n;
    }
    return o;
}

std::string UnescapeEditorText(const std::string& Text) {
    return Unescape(Text, true);
}

} // namespace

std::string UnescapeCellText(const std::string& Text) {
    return Unescape(Text, false);
}

// Quotes only where the text holds the separator, a tab, a line break or a quote, and doubles the
// inner quotes: a"b becomes "a""b". An empty text stays empty and unquoted.
std::string QuoteField(const std::string& Text, char Separator) {
    if (Text.find_first_of("\t\r\n\"") == std::string::npos && Text.find(Separator) == std::string::npos)
        return Text;
    std::string o = "\"";
    for (char c : Text) {
        if (c == '"')
            o += '"';
        o += c;
    }
    return o + "\"";
}

// --- construction and dimensions ---

TKelGridModel::TKelGridModel() : FValueList(nullptr) {
    // Stored texts hold the display form and not the number, so they have to be rewritten when the
    // edit style reports a refresh. The callbacks capture this and are therefore tied to this one
    // object.
    FEditStyle.SetOnRefresh([this] { ReformatAll(); });
    FColTitles.SetOnUpdateTitle([this](TStringsCollection&, int k) {
        if (!FSyncingTitles)
            SyncTitleCorner(true), (void)k;
    });
    FRowTitles.SetOnUpdateTitle([this](TStringsCollection&, int k) {
        if (!FSyncingTitles)
            SyncTitleCorner(false), (void)k;
    });
    FOptions =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goAlwaysShowEditor;
    // The base string grid's defaults: 5 x 5 with one fixed line each.
    FFixedCols = 1;
    FFixedRows = 1;
    // The fixed counts are already set directly, because SetFixedCols would have clamped them to
    // the column count in force before this call.
    SetColCount(5);
    SetRowCount(5);
    FCol = FFixedCols;
    FRow = FFixedRows;
    FSelection = {FCol, FRow, FCol, FRow};
}

// Finishes a change of size once the arrays have their new shape. Only cells outside the old size
// are normalised: going from 5 to 7 columns touches columns 5 and 6 and leaves the other texts
// alone. A new empty cell of a value type becomes a formatted 0 unless CanSpaceOnly is set.
void TKelGridModel::Resized(int32_t oldCols, int32_t oldRows) {
    if (CanReformat) {
        for (int32_t r = 0; r < FRowCount; ++r)
            for (int32_t c = 0; c < FColCount; ++c)
                if (c >= oldCols || r >= oldRows)
                    StoreNormalised(c, r, UnescapeCellText(StoredText(c, r)));
    }
    // std::clamp needs a lower bound that does not exceed the upper one. With 5 columns and 1
    // fixed the bounds are 1 and 4; with no columns left they are -1 and 0, which still holds.
    FCol = std::clamp(FCol, std::min(FFixedCols, FColCount - 1), std::max(FColCount - 1, 0));
    FRow = std::clamp(FRow, std::min(FFixedRows, FRowCount - 1), std::max(FRowCount - 1, 0));
    Host().InvalidateAll();
}

void TKelGridModel::SetColCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    if (Value == FColCount)
        return;
    const int32_t old = FColCount;
    // In a row-major array a new column count shifts the texts of the later rows, so a helper
    // rebuilds it, whereas SetRowCount only changes the length. FColCount is not assigned in this
    // method, and Resized reads it, so both rely on ResizeCols to update it.
    gridmatrix::ResizeCols<std::string>(FTexts, FColCount, FRowCount, Value, NoText);
    FColWidths.resize(Value, FDefaultColWidth);
    FCellTypes.SetColCount(Value);
    FCtrlTypes.SetColCount(Value);
    if (FFixedCols >= Value)
        FFixedCols = std::max(Value - 1, 0);
    Resized(old, FRowCount);
}

void TKelGridModel::SetRowCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    if (Value == FRowCount)
        return;
    const int32_t old = FRowCount;
    FTexts.resize(size_t(Value) * FColCount);
    FRowCount = Value;
    FRowHeights.resize(Value, FDefaultRowHeight);
    FCellTypes.SetRowCount(Value);
    FCtrlTypes.SetRowCount(Value);
    if (FFixedRows >= Value)
        FFixedRows = std::max(Value - 1, 0);
    Resized(FColCount, old);
}

// Keeps the fixed part free of input cells by taking ckInput off each cell it covers; lowering the
// count later does not give the flag back. The count is limited to one less than the number of
// columns, so the column count has to be set first.
void TKelGridModel::SetFixedCols(int32_t Value) {
    FFixedCols = std::clamp(Value, 0, std::max(FColCount - 1, 0));
    for (int32_t r = 0; r < FRowCount; ++r)
        for (int32_t c = 0; c < FFixedCols; ++c)
            FCellTypes.SetCellType(c, r, FCellTypes.GetCellType(c, r) & ~ckInput);
    if (FCol < FFixedCols)
        FCol = FFixedCols;
    Host().InvalidateAll();
}

void TKelGridModel::SetFixedRows(int32_t Value) {
    FFixedRows = std::clamp(Value, 0, std::max(FRowCount - 1, 0));
    for (int32_t r = 0; r < FFixedRows; ++r)
        for (int32_t c = 0; c < FColCount; ++c)
            FCellTypes.SetCellType(c, r, FCellTypes.GetCellType(c, r) & ~ckInput);
    if (FRow < FFixedRows)
        FRow = FFixedRows;
    Host().InvalidateAll();
}

int32_t TKelGridModel::ColWidths(int32_t ACol) const {
    return ACol >= 0 && ACol < FColCount ? FColWidths[ACol] : FDefaultColWidth;
}
int32_t TKelGridModel::RowHeights(int32_t ARow) const {
    return ARow >= 0 && ARow < FRowCount ? FRowHeights[ARow] : FDefaultRowHeight;
}
void TKelGridModel::SetColWidths(int32_t ACol, int32_t W) {
    if (ACol >= 0 && ACol < FColCount)
        FColWidths[ACol] = std::max(W, 0);
}
void TKelGridModel::SetRowHeights(int32_t ARow, int32_t H) {
    if (ARow >= 0 && ARow < FRowCount)
        FRowHeights[ARow] = std::max(H, 0);
}
void TKelGridModel::SetDefaultColWidth(int32_t W) {
    FDefaultColWidth = W;
    std::fill(FColWidths.begin(), FColWidths.end(), W);
}
void TKelGridModel::SetDefaultRowHeight(int32_t H) {
    FDefaultRowHeight = H;
    std::fill(FRowHeights.begin(), FRowHeights.end(), H);
}

void TKelGridModel::SetOptions(TGridOptions v) {
    // The editor flag is forced on unless whole rows are selected, so a caller cannot switch it
    // off alone. The exclusive or below finds a change in the fixed line flags, which is the only
    // change that asks for a repaint.
    if (!(v & goRowSelect))
        v |= goAlwaysShowEditor;
    const bool lines = (v ^ FOptions) & (goFixedVertLine | goFixedHorzLine);
    FOptions = v;
    if (lines)
        Host().InvalidateAll();
}

// Adds up the widths and grid lines to the left of ACol: with widths of 50 and a line of 1, column
// 2 begins at 102. An index at or past the end gives the full width, which CalcClientSize uses.
int32_t TKelGridModel::ColLeft(int32_t ACol) const {
    int32_t x = 0;
    for (int32_t c = 0; c < ACol && c < FColCount; ++c)
        x += FColWidths[c] + FGridLineWidth;
    return x;
}
int32_t TKelGridModel::RowTop(int32_t ARow) const {
    int32_t y = 0;
    for (int32_t r = 0; r < ARow && r < FRowCount; ++r)
        y += FRowHeights[r] + FGridLineWidth;
    return y;
}
void TKelGridModel::CalcClientSize(int32_t& cx, int32_t& cy) const {
    cx = ColLeft(FColCount);
    cy = RowTop(FRowCount);
}

// --- cells ---

const std::string& TKelGridModel::StoredText(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow))
        return kEmpty;
    // With 5 columns, column 2 of row 3 is element 17. The product is formed in size_t, so it is
    // not limited to the range of int32_t.
    return FTexts[size_t(ARow) * FColCount + ACol];
}

void TKelGridModel::SetStoredText(int32_t ACol, int32_t ARow, const std::string& Text) {
    if (IsCellInGrid(ACol, ARow))
        FTexts[size_t(ARow) * FColCount + ACol] = Text;
}

uint16_t TKelGridModel::GetCellType(int32_t ACol, int32_t ARow) const {
    return IsCellInGrid(ACol, ARow) ? FCellTypes.GetCellType(ACol, ARow) : 0;
}

// Hides the input flag while a range is dragged or whole rows are selected, without touching the
// stored type. TakesInputNow, parsing and formatting start from this word, so during that time the
// cell is treated as one without input.
uint16_t TKelGridModel::EffectiveCellType(int32_t ACol, int32_t ARow) const {
    uint16_t w = GetCellType(ACol, ARow);
    if (FRangeDrag || (FOptions & goRowSelect))
        w &= ~ckInput;
    return w;
}

bool TKelGridModel::TakesInputNow(int32_t ACol, int32_t ARow) const {
    return FFocused && (EffectiveCellType(ACol, ARow) & ckInput);
}

bool TKelGridModel::CanSelectCell(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow) || IsSpecial(ACol, ARow) || IsFixed(ACol, ARow))
        return false;
    return OnSelectCell ? OnSelectCell(ACol, ARow) : true;
}

// Maps a cell of a merged area to the area's top left cell, whose text, control type and check
// state are read for the whole area. A negative Left means that the cell is not merged. The min
// calls allow for rectangles whose sides are given in reverse.
TGridCoord TKelGridModel::RefColRow(int32_t ACol, int32_t ARow) const {
    const TGridRect r = FMergeRects.CellToGridRect(ACol, ARow);
    if (r.Left < 0)
        return {ACol, ARow};
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)};
}

std::string TKelGridModel::GetCells(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow))
        return {};
    // The cell being edited answers with the editor's text, which may be newer than the stored
    // one.
    if (FEditorActive && ACol == FCol && ARow == FRow && TakesInputNow(ACol, ARow))
        return FEditorText;
    const TGridCoord a = RefColRow(ACol, ARow);
    return StoredText(a.X, a.Y);
}

void TKelGridModel::Repaint(int32_t ACol, int32_t ARow) {
    TGridRect r = FMergeRects.CellToGridRect(ACol, ARow);
    if (r.Left < 0)
        r = {ACol, ARow, ACol, ARow};
    Host().InvalidateCells(r);
}

// Takes an unescaped text and stores it in the display form of the cell's type. Text is trimmed
// unless its alignment is esNone; fixed and special cells go by the fixed style. Value cells are
// parsed and formatted again, and blank input becomes 0 unless CanSpaceOnly allows blanks. If
// formatting fails the cell ends up empty, because FormatValue returns an empty string on an
// exception. A stored text must pass through UnescapeCellText before it is handed in, or its
// backslashes would be doubled.
void TKelGridModel::StoreNormalised(int32_t ACol, int32_t ARow, const std::string& Data) {
    const uint16_t w = EffectiveCellType(ACol, ARow);
    const uint16_t kind = CellKind(w);
    std::string out;
    if (kind == ckString || w == ckSpecial || !IsValueKind(kind)) {
        const TStrStyle align =
            (IsFixed(ACol, ARow) || w == ckSpecial) ? FEditStyle.StrFixedSty() : FEditStyle.StrSty();
        out = EscapeCellText(align == esNone ? Data : Trim(Data));
    } else {
        out = EscapeCellText(Trim(Data));
        if (out.empty() && !CanSpaceOnly)
            out = "0";
        if (!out.empty())
            out = Trim(FormatValue(w, ACol, ffDisplay, ParseText(w, ffEditor, out)));
    }
    SetStoredText(ACol, ARow, out);
}

void TKelGridModel::SetCells(int32_t ACol, int32_t ARow, const std::string& Data) {
    if (!IsCellInGrid(ACol, ARow))
        return;
    // This comes first because EditorTextFor builds the editor's new content from the stored text.
    StoreNormalised(ACol, ARow, Data);
    if (FEditorActive && ACol == FCol && ARow == FRow && TakesInputNow(ACol, ARow)) {
        FEditorText = EditorTextFor(ACol, ARow);
        Host().EditorChanged(true);
    }
    Repaint(ACol, ARow);
}

double TKelGridModel::GetValue(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow))
        return 0;
    const uint16_t w = EffectiveCellType(ACol, ARow);
    if (!IsValueKind(CellKind(w)) || w == ckSpecial)
        return 0;
    const bool editing = FEditorActive && ACol == FCol && ARow == FRow && TakesInputNow(ACol, ARow);
    return ParseText(w, ffDisplay, editing ? FEditorText : StoredText(ACol, ARow));
}

void TKelGridModel::SetValue(int32_t ACol, int32_t ARow, double Data) {
    if (!IsCellInGrid(ACol, ARow))
        return;
    const uint16_t w = EffectiveCellType(ACol, ARow);
    SetCells(ACol, ARow, FormatValue(w, ACol, ffDisplay, Data));
}

int32_t TKelGridModel::GetIntValue(int32_t ACol, int32_t ARow) const {
    const double v = GetValue(ACol, ARow);
    // NaN would pass through std::clamp, so it is turned into 0 here. The clamp below comes before
    // the cast, since converting a double outside the range of int32_t is undefined. In the
    // default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, double(INT32_MIN), double(INT32_MAX))));
}

// With CanReformat the content is carried over: it is read under the old type, before FCellTypes
// changes, and written under the new one. An integer cell with 12 still has the value 12 as a
// length cell. A cell that was no value cell starts from 0, and a value cell turned into text
// keeps its displayed characters.
void TKelGridModel::SetCellType(int32_t ACol, int32_t ARow, uint16_t Style) {
    if (!IsCellInGrid(ACol, ARow))
        return;
    if (IsFixed(ACol, ARow))
        Style &= ~ckInput;
    const uint16_t old = FCellTypes.GetCellType(ACol, ARow);
    if (Style == old)
        return;
    std::string text;
    double value = 0;
    if (CanReformat) {
        text = GetCells(ACol, ARow);
        if (IsValueKind(CellKind(old)) && old != ckSpecial)
            value = GetValue(ACol, ARow);
    }
    FCellTypes.SetCellType(ACol, ARow, Style);
    if (CanReformat) {
        if (IsValueKind(CellKind(Style)) && Style != ckSpecial)
            SetValue(ACol, ARow, value);
        else
            SetCells(ACol, ARow, UnescapeCellText(text)); // stored escaped: not escaped twice
    }
    if (ACol == FCol && ARow == FRow && FFocused) {
        FEditorActive = (Style & ckInput) != 0;
        if (FEditorActive)
            FEditorText = EditorTextFor(ACol, ARow);
        Host().EditorChanged(FEditorActive);
    }
}

int32_t TKelGridModel::GetCtrlType(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow))
        return 0;
    const TGridCoord a = RefColRow(ACol, ARow);
    return FCtrlTypes.GetTypeData(a.X, a.Y).nType;
}

void TKelGridModel::SetCtrlType(int32_t ACol, int32_t ARow, int32_t nType) {
    if (!IsCellInGrid(ACol, ARow))
        return;
    TCtrlRec& rec = FCtrlTypes.GetTypeData(ACol, ARow);
    if (rec.nType == nType)
        return;
    rec.nType = nType;
    if ((EffectiveCellType(ACol, ARow) & ckInput) && (ACol == FCol || ARow == FRow) && FEditorActive)
        Host().EditorChanged(true);
    Repaint(ACol, ARow);
}

bool TKelGridModel::GetChecked(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow))
        return false;
    const TGridCoord a = RefColRow(ACol, ARow);
    return FCtrlTypes.GetTypeData(a.X, a.Y).data[0] != 0;
}

void TKelGridModel::SetChecked(int32_t ACol, int32_t ARow, bool nFlg) {
    if (!IsCellInGrid(ACol, ARow))
        return;
    const TGridCoord a = RefColRow(ACol, ARow);
    uint8_t& b = FCtrlTypes.GetTypeData(a.X, a.Y).data[0];
    // Any nonzero byte counts as checked, and bytes loaded from a form can be other than 0 and 1.
    // Work is skipped only if the state matches and the byte is already 0 or 1; a 7 set to true is
    // rewritten as 1.
    if ((b != 0) == nFlg && (b == 0 || b == 1))
        return;
    b = nFlg ? 1 : 0;
    const int32_t t = GetCtrlType(ACol, ARow);
    if (t == ctCheck || t == ctCheckDisabled)
        Repaint(ACol, ARow);
}

bool TKelGridModel::HasDropDown(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow) || IsFixed(ACol, ARow) || IsSpecial(ACol, ARow))
        return false;
    const int32_t t = GetCtrlType(ACol, ARow);
    return t >= ctValueList && t <= 289;
}

bool TKelGridModel::HasButton(int32_t ACol, int32_t ARow) const {
    if (!IsCellInGrid(ACol, ARow) || IsFixed(ACol, ARow) || IsSpecial(ACol, ARow))
        return false;
    return GetCtrlType(ACol, ARow) == ctButton;
}

// Builds the texts of the drop-down list. For ctValueList the kind of the cell picks the list,
// with the low byte of the type choosing among the station lists, and numbers are formatted for
// this cell. A kind without a list gives an empty result, while a cell without a drop-down throws.
std::vector<std::string> TKelGridModel::GetStringItems(int32_t ACol, int32_t ARow) const {
    if (!HasDropDown(ACol, ARow))
        throw EReadError(Fmt3("Combobox is not arranged %s[%d,%d]", Name, ACol, ARow));
    auto& vl = const_cast<TGridValues&>(FValueList);
    const int32_t t = GetCtrlType(ACol, ARow);
    const uint16_t w = GetCellType(ACol, ARow);
    std::vector<std::string> items;
    if (t == ctValueList) {
        if (CellKind(w) == ckString)
            return vl.MojiValues();
        const TValueList* list = nullptr;
        switch (CellKind(w)) {
        case ckLength:
            list = &vl.LengthValues();
            break;
        case ckHeight:
            list = &vl.HeightValues();
            break;
        case ckAxis:
            list = &vl.AxisValues();
            break;
        case ckParam:
            list = &vl.ParamValues();
            break;
        case ckInteger:
            list = &vl.IntegerValues();
            break;
        case ckSlope:
            list = &vl.SlopeValues();
            break;
        case ckDeg:
            list = &vl.DegValues();
            break;
        case ckStation:
            list = &vl.StationValues().GetStaValue(w & 0xFF);
            break;
        default:
            break;
        }
        // Without ckInput, FormatValue keeps the sign and angle styles of the display, while
        // ffEditor still selects esUnKamma for numbers.
        if (list)
            for (int i = 0; i < list->Count(); ++i)
                items.push_back(Trim(FormatValue(w & ~ckInput, ACol, ffEditor, list->GetValues(i))));
        return items;
    }
    if (t == ctFontName)
        return vl.OtherValues().FontNameList();
    // The second range of control types continues the numbering of the first: ctOther1 maps to
    // index 0 and ctOther9 to 8.
    const int idx = t <= 264 ? t - ctOther1 : t - ctOther9 + 8;
    return vl.OtherValues().GetOtherValue(idx);
}

const TValueList& TKelGridModel::GetValueItems(int32_t ACol, int32_t ARow) {
    if (!HasDropDown(ACol, ARow))
        throw EReadError(Fmt3("Combobox is not arranged %s[%d,%d]", Name, ACol, ARow));
    const uint16_t w = GetCellType(ACol, ARow);
    if (GetCtrlType(ACol, ARow) == ctValueList) {
        switch (CellKind(w)) {
        case ckLength:
            return FValueList.LengthValues();
        case ckHeight:
            return FValueList.HeightValues();
        case ckAxis:
            return FValueList.AxisValues();
        case ckParam:
            return FValueList.ParamValues();
        case ckInteger:
            return FValueList.IntegerValues();
        case ckSlope:
            return FValueList.SlopeValues();
        case ckDeg:
            return FValueList.DegValues();
        case ckStation:
            return FValueList.StationValues().GetStaValue(w & 0xFF);
        default:
            break;
        }
    }
    throw EReadError(Fmt3("Can not get realvalues from %s[%d,%d]", Name, ACol, ARow));
}

namespace {
bool SameNoCase(const std::string& a, const std::string& b) {
    // The casts are needed because std::tolower is undefined for negative values, which bytes
    // above 127 are where char is signed.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

// Returns the first entry that equals the cell's text apart from case, so of two equal entries the
// first is reported; -1 means that none fits. The cell's text is unescaped because it is compared
// with plain texts.
int32_t TKelGridModel::GetItemIndex(int32_t ACol, int32_t ARow) const {
    const auto items = GetStringItems(ACol, ARow);
    const std::string text = UnescapeCellText(GetCells(ACol, ARow));
    for (size_t i = 0; i < items.size(); ++i)
        if (SameNoCase(items[i], text))
            return static_cast<int32_t>(i);
    return -1;
}

// A negative index clears the cell, which a value cell turns into 0 unless CanSpaceOnly is set. An
// index past the end falls back to the first entry, or to an empty text if there are no entries.
void TKelGridModel::SetItemIndex(int32_t ACol, int32_t ARow, int32_t Value) {
    const auto items = GetStringItems(ACol, ARow);
    if (Value < 0)
        SetCells(ACol, ARow, "");
    else if (Value < static_cast<int32_t>(items.size()))
        SetCells(ACol, ARow, items[Value]);
    else
        SetCells(ACol, ARow, items.empty() ? std::string() : items[0]);
}

bool TKelGridModel::TextNotInItems(int32_t ACol, int32_t ARow) const {
    return HasDropDown(ACol, ARow) && GetItemIndex(ACol, ARow) < 0;
}

TStaNode* TKelGridModel::GetStaStyle(uint16_t ACellType) {
    if (CellKind(ACellType) != ckStation)
        return nullptr;
    return &FEditStyle.Station().GetStaAry(ACellType & 0xFF);
}
TBreakSta* TKelGridModel::GetBrkStyle(uint16_t ACellType) {
    if (CellKind(ACellType) != ckStation)
        return nullptr;
    return &FBreakSta.GetBreakAry(ACellType & 0xFF);
}

// --- formatting ---

int TKelGridModel::CharWidth() const {
    const int w = FHost->TextWidth("A");
    return w > 0 ? w : 8;
}

// The column width sets how many characters are available, though never fewer than the style's
// Keta: 64 pixels with a line of 1 and characters of 8 leave (64 - 1 - 2) / 8 = 7. An input cell
// in editor form is written with esUnSigned. Exceptions from the conversion are caught and give an
// empty text, so a caller cannot see that it failed.
std::string TKelGridModel::FormatValue(uint16_t Word, int32_t ACol, TFormatForm Form, double Value) const {
    const uint16_t kind = CellKind(Word);
    const bool input = (Word & ckInput) != 0;
    const bool plain = Form == ffEditor && input; // editor form of an input cell
    int width = (ColWidths(ACol) - FGridLineWidth - 2) / CharWidth();
    try {
        std::string s;
        if (kind == ckDeg) {
            const TDegEditStyle& st = FEditStyle.Degnity();
            width = std::max(width, st.Keta());
            // In the editor form of an input cell, styles other than esDpMS and esDpDD are
            // replaced by esDMS. ParseText makes the same replacement, and the two must agree for
            // an edited angle to keep its value.
            TDegStyle ds = st.DegStyle();
            if (plain && ds != esDpMS && ds != esDpDD)
                ds = esDMS;
            s = AngleToText(ds, plain ? esUnSigned : st.Sign(), width, st.SKeta(), st.NormDeg(), Value);
        } else if (kind == ckStation) {
            const TStaRoot& root = FEditStyle.Station();
            const TStaNode& node = root.GetStaAry(Word & 0xFF);
            const TBreakSta& brk = FBreakSta.GetBreakAry(Word & 0xFF);
            width = std::max(width, root.Keta());
            // Equal limits mean that no range applies. With limits of 0 and 100 a value of 120 is
            // shown as 100; ParseText limits what it reads in the same way.
            if (node.Min() != node.Max())
                Value = std::min(std::max(Value, node.Min()), node.Max());
            s = StationToText(node.StaStyle(), node.LessSta(), plain ? esUnSigned : root.Sign(), width,
                              root.SKeta(), node.Pitch(), brk.Breaks(), Value);
        } else {
            const TEditStyle* st = FEditStyle.StyleOfKind(kind);
            if (!st)
                st = &FEditStyle.Param();
            width = std::max(width, st->Keta());
            s = NumberToText(Form == ffDisplay ? st->Kamma() : esUnKamma, plain ? esUnSigned : st->Sign(),
                             width, st->SKeta(), Value);
        }
        return Trim(s);
    } catch (const std::exception&) {
        return {};
    }
}

// Reads a text back to a number by the cell's type, with Form telling which notation to expect.
// Blank text gives 0, as does a kind with no branch here. The first range test relies on the
// number kinds lying in one run from ckLength to ckSlope.
double TKelGridModel::ParseText(uint16_t Word, TFormatForm Form, const std::string& Text) const {
    const std::string t = Trim(Text);
    if (t.empty())
        return 0;
    const uint16_t kind = CellKind(Word);
    if (kind >= ckLength && kind <= ckSlope)
        return TextToNumber(t);
    if (kind == ckDeg) {
        const TDegStyle own = FEditStyle.Degnity().DegStyle();
        TDegStyle ds = own;
        if (Form == ffEditor && (Word & ckInput) && ds != esDpMS && ds != esDpDD)
            ds = esDMS;
        // The editor shows the kanji and symbol notations as plain DMS: a text
        // of the other form is read in that form, so re-formatting and the
        // editor's text keep their values.
        const double v = TextToAngle(t, ds);
        // A 0 is taken as a hint that the text is in the other notation, so a true zero costs a
        // second reading. Only esKjDMS and esSymDMS cells get that second reading.
        if (v != 0 || (own != esKjDMS && own != esSymDMS))
            return v;
        return TextToAngle(t, ds == esDMS ? own : esDMS);
    }
    if (kind == ckStation) {
        const TStaNode& node = FEditStyle.Station().GetStaAry(Word & 0xFF);
        const TBreakSta& brk = FBreakSta.GetBreakAry(Word & 0xFF);
        double v = TextToStation(t, node.LessSta(), node.bkPitch, brk.Breaks());
        if (node.Min() != node.Max()) {
            if (v < node.Min())
                v = std::min(node.Min(), node.Max());
            else if (v > node.Max())
                v = node.Max();
        }
        return v;
    }
    return 0;
}

// Parses the stored display text and formats it again in editor form. The types 0 and ckInput
// alone are plain text and keep their stored escapes, which CommitEditor undoes. FCol and FRow
// must already point to the cell, or the display form is returned. Spaces at the ends survive only
// in text cells with esNone.
std::string TKelGridModel::EditorTextFor(int32_t ACol, int32_t ARow) const {
    std::string t = StoredText(ACol, ARow);
    const uint16_t w = EffectiveCellType(ACol, ARow);
    if (ACol == FCol && ARow == FRow && TakesInputNow(ACol, ARow) && w != 0 && w != ckInput && !t.empty())
        t = FormatValue(w, ACol, ffEditor, ParseText(w, ffDisplay, t));
    const bool keep = CellKind(w) == ckString && FEditStyle.StrSty() == esNone;
    return keep ? t : Trim(t);
}

std::string TKelGridModel::ReformatEditorText(int32_t ACol, int32_t ARow, const std::string& Text) const {
    const uint16_t w = EffectiveCellType(ACol, ARow);
    if (w == ckInput)
        return Text;
    if (Trim(Text).empty() && CanSpaceOnly)
        return {};
    return FormatValue(w, ACol, ffEditor, ParseText(w, ffEditor, Text));
}

// Moves the editor's text into the cell and closes the editor; if no editor is active or the cell
// takes no input, nothing happens. Value cells go through a number, text cells through
// UnescapeEditorText. A blank under CanSpaceOnly is stored directly, because parsing it would give
// 0. The editor stays closed until FocusCell or ReshowEditor opens it again.
void TKelGridModel::CommitEditor() {
    if (!FEditorActive || !TakesInputNow(FCol, FRow))
        return;
    const uint16_t w = EffectiveCellType(FCol, FRow);
    if (w != 0 && w != ckInput) {
        if (!Trim(FEditorText).empty() || !CanSpaceOnly) {
            const double v = ParseText(w, ffEditor, FEditorText);
            // Cleared before SetValue, or SetCells would still see an active editor, fill
            // FEditorText again and report the editor as open.
            FEditorActive = false;
            SetValue(FCol, FRow, v);
        } else {
            FEditorActive = false;
            SetStoredText(FCol, FRow, "");
        }
    } else {
        FEditorActive = false;
        StoreNormalised(FCol, FRow, UnescapeEditorText(FEditorText));
    }
    Host().EditorChanged(false);
    Repaint(FCol, FRow);
}

// Runs each cell through StoreNormalised again, so that the stored texts follow the present styles
// and types. The cell being edited is read from the editor, the others from the store, unescaped
// because StoreNormalised escapes what it gets. The editor's text is rebuilt last, from the new
// stored text.
void TKelGridModel::ReformatAll() {
    for (int32_t r = 0; r < FRowCount; ++r)
        for (int32_t c = 0; c < FColCount; ++c) {
            const bool editing = FEditorActive && c == FCol && r == FRow && TakesInputNow(c, r);
            StoreNormalised(c, r,
                            editing ? UnescapeEditorText(FEditorText) : UnescapeCellText(StoredText(c, r)));
        }
    if (FEditorActive && TakesInputNow(FCol, FRow)) {
        FEditorText = EditorTextFor(FCol, FRow);
        Host().EditorChanged(true);
    }
    Host().InvalidateAll();
}

// --- titles ---

void TKelGridModel::SetColTitles(const TStringsCollection& v) {
    FColTitles.Assign(v);
}
void TKelGridModel::SetRowTitles(const TStringsCollection& v) {
    FRowTitles.Assign(v);
}

void TKelGridModel::SyncTitleCorner(bool fromCols) {
    // Where title rows and title columns cross both collections hold the
    // same texts: item j of the target gets string j of every source item i
    // at position i.
    FSyncingTitles = true;
    TStringsCollection& src = fromCols ? FColTitles : FRowTitles;
    TStringsCollection& dst = fromCols ? FRowTitles : FColTitles;
    // This works like a transposition: column title item 0 with the texts A and B sets string 0 of
    // row title items 0 and 1 to A and B. The target gets no new items, because the loop ends at
    // the count it already has.
    for (int j = 0; j < dst.Count(); ++j)
        for (int i = 0; i < src.Count(); ++i) {
            const auto& s = src.GetItem(i);
            if (j >= static_cast<int>(s.size()))
                break;
            dst.SetStringQuiet(j, i, s[j]);
        }
    FSyncingTitles = false;
    DispColRowTitles(false, false);
}

// Writes the titles into the cells. Where both collections have a text, the column title wins
// unless it is empty. Fixed cells are overwritten in any case, with an empty text if there is no
// title. Other cells get titles only at loading and only if they are plain or special, so a value
// cell outside the fixed part keeps its number.
void TKelGridModel::DispColRowTitles(bool Flg, bool bLoaded) {
    if (!Flg)
        return; // no design time here
    auto title = [&](int32_t c, int32_t r) -> std::string {
        if (r < FColTitles.Count()) {
            const auto& it = FColTitles.GetItem(r);
            if (c < static_cast<int32_t>(it.size()) && !it[c].empty())
                return it[c];
        }
        if (c < FRowTitles.Count()) {
            const auto& it = FRowTitles.GetItem(c);
            if (r < static_cast<int32_t>(it.size()))
                return it[r];
        }
        return {};
    };
    auto put = [&](int32_t c, int32_t r) {
        if (!IsCellInGrid(c, r))
            return;
        const uint16_t w = GetCellType(c, r);
        if (IsFixed(c, r) || (bLoaded && (w == 0 || w == ckInput || w == ckSpecial)))
            SetCells(c, r, title(c, r));
    };
    // The top rows come first over the full width, then the left columns for the rows below the
    // fixed ones. If there are more title rows than fixed rows, some cells are written twice with
    // the same text. Titles for lines the grid does not have are dropped by put.
    for (int32_t r = 0; r < std::max(FFixedRows, FColTitles.Count()); ++r)
        for (int32_t c = 0; c < FColCount; ++c)
            put(c, r);
    for (int32_t r = FFixedRows; r < FRowCount; ++r)
        for (int32_t c = 0; c < std::max(FFixedCols, FRowTitles.Count()); ++c)
            put(c, r);
}

// --- navigation ---

TGridPos TKelGridModel::NextInputCell(TMGRetKeyAlign Align, bool Backwards, int32_t ACol, int32_t ARow) {
    // Searches for the next input cell, along the row for mgTabCol and down the column otherwise.
    // With 3 columns, 1 of them fixed, the step after column 2 leads to column 1 of the next row.
    // Past the last cell the focus goes to the next control if FocusChange is set; if not, the
    // search goes on from the first data cell. Without a find the starting cell is returned, which
    // MoveCell treats as no move if the focus is there.
    if (Align == mgNorm || FColCount <= FFixedCols || FRowCount <= FFixedRows)
        return {ACol, ARow};
    const bool byCol = Align == mgTabCol;
    int32_t c = ACol, r = ARow;
    // This bound ends the search if nothing qualifies and the starting cell lies in the fixed
    // part, which the loop does not visit.
    const int32_t maxSteps = FColCount * FRowCount + 1;
    for (int step = 0; step < maxSteps; ++step) {
        bool wrapped = false;
        if (byCol) {
            if (!Backwards) {
                if (++c >= FColCount) {
                    c = FFixedCols;
                    if (++r >= FRowCount) {
                        r = FFixedRows;
                        wrapped = true;
                    }
                }
            } else {
                if (--c < FFixedCols) {
                    c = FColCount - 1;
                    if (--r < FFixedRows) {
                        r = FRowCount - 1;
                        wrapped = true;
                    }
                }
            }
        } else {
            if (!Backwards) {
                if (++r >= FRowCount) {
                    r = FFixedRows;
                    if (++c >= FColCount) {
                        c = FFixedCols;
                        wrapped = true;
                    }
                }
            } else {
                if (--r < FFixedRows) {
                    r = FRowCount - 1;
                    if (--c < FFixedCols) {
                        c = FColCount - 1;
                        wrapped = true;
                    }
                }
            }
        }
        if (wrapped && FocusChange) {
            Host().FocusNextControl();
            return {ACol, ARow};
        }
        if (c == ACol && r == ARow)
            break;
        const uint16_t w = GetCellType(c, r);
        if ((w & ckInput) || (OutputTabStop && w != ckSpecial))
            return {c, r};
    }
    return {ACol, ARow};
}

// Makes a cell the focus cell and opens the editor if it takes input. The position is set first
// because EditorTextFor compares with FCol and FRow. The old cell's text must be committed before
// the call, since FEditorText may be overwritten here.
void TKelGridModel::FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor) {
    FCol = ACol;
    FRow = ARow;
    if (MoveAnchor)
        FSelection = {ACol, ARow, ACol, ARow};
    FEditorActive = FFocused && !(FOptions & goRowSelect) && TakesInputNow(ACol, ARow);
    if (FEditorActive)
        FEditorText = EditorTextFor(ACol, ARow);
    Host().EditorChanged(FEditorActive);
    ClickHandling();
}

// Pulls the target into the data area, so positions outside the grid are allowed. It returns false
// if the focus is already there. A grid without data cells is refused first, because the clamp
// bounds would be reversed.
bool TKelGridModel::MoveCell(int32_t ACol, int32_t ARow) {
    if (FColCount <= FFixedCols || FRowCount <= FFixedRows)
        return false;
    ACol = std::clamp(ACol, FFixedCols, FColCount - 1);
    ARow = std::clamp(ARow, FFixedRows, FRowCount - 1);
    if (ACol == FCol && ARow == FRow)
        return false;
    if (FEditorActive)
        CommitEditor();
    FocusCell(ACol, ARow, true);
    return true;
}

// Reports a new focus position in a fixed order: repaint of the old and new lines,
// OnCheckCellEvent for the cell left, OnClick, then OnColRowChanged. FPrevCol and FPrevRow are
// updated before OnClick, so a handler that moves the focus again does not make the same cell be
// checked twice. FOldCol and FOldRow keep the old position until the end.
void TKelGridModel::ClickHandling() {
    if (FillType != ftNone) {
        if (FillType == ftRow || FillType == ftBoth) {
            if (FOldRow >= 0 && FOldRow != FRow)
                Host().InvalidateCells({0, FOldRow, FColCount - 1, FOldRow});
            Host().InvalidateCells({0, FRow, FColCount - 1, FRow});
        }
        if (FillType == ftCol || FillType == ftBoth) {
            if (FOldCol >= 0 && FOldCol != FCol)
                Host().InvalidateCells({FOldCol, 0, FOldCol, FRowCount - 1});
            Host().InvalidateCells({FCol, 0, FCol, FRowCount - 1});
        }
    }
    if (FPrevCol >= 0 && FPrevRow >= 0 && (FPrevCol != FCol || FPrevRow != FRow) && OnCheckCellEvent)
        OnCheckCellEvent(FPrevCol, FPrevRow);
    FPrevCol = FCol;
    FPrevRow = FRow;
    if (OnClick)
        OnClick();
    if (FOldCol >= 0 && FOldRow >= 0 && (FOldCol != FCol || FOldRow != FRow) && OnColRowChanged)
        OnColRowChanged(FOldCol, FOldRow);
    FOldCol = FCol;
    FOldRow = FRow;
}

// A value being edited is first brought into editor form. With mgNorm the focus stays and the cell
// is only reported to OnCheckCellEvent. Otherwise the focus moves on; if MoveCell finds no other
// cell, the text is committed here and the check event is raised directly, because ClickHandling
// has not run.
void TKelGridModel::EnterKey(bool Shift) {
    if (FEditorActive && TakesInputNow(FCol, FRow) && EffectiveCellType(FCol, FRow) != ckInput)
        FEditorText = ReformatEditorText(FCol, FRow, FEditorText);
    if (InRetKeyAlign == mgNorm) {
        if (OnCheckCellEvent)
            OnCheckCellEvent(FCol, FRow);
        return;
    }
    const TGridPos t = NextInputCell(InRetKeyAlign, Shift, FCol, FRow);
    if (!CanSelectCell(FCol, FRow))
        return;
    if (!MoveCell(t.Col, t.Row)) {
        if (FEditorActive)
            CommitEditor();
        if (OnCheckCellEvent)
            OnCheckCellEvent(FCol, FRow);
    }
}

// Finds the first cell behind a run of special cells: from column 2 with a step of 1 and columns 3
// and 4 special, the target is column 5. It returns false if the neighbour is not special or the
// run reaches the edge of the data area. dCol and dRow must not both be 0, or the loop could stay
// on one cell.
bool TKelGridModel::JumpOverSpecial(int dCol, int dRow, TGridPos& Target) const {
    int32_t c = FCol + dCol, r = FRow + dRow;
    auto inside = [&] { return c >= FFixedCols && c < FColCount && r >= FFixedRows && r < FRowCount; };
    if (!inside() || !IsSpecial(c, r))
        return false;
    while (inside() && IsSpecial(c, r))
        c += dCol, r += dRow;
    if (!inside())
        return false;
    Target = {c, r};
    return true;
}

void TKelGridModel::ToggleCheck(int32_t ACol, int32_t ARow) {
    if (GetCtrlType(ACol, ARow) != ctCheck)
        return;
    SetChecked(ACol, ARow, !GetChecked(ACol, ARow));
    if (OnCtrlMouseDown)
        OnCtrlMouseDown(ACol, ARow);
    // Ticking a box outside the focus cell also moves the focus there. FocusCell replaces the
    // editor's text, hence the commit before it.
    if (!(ACol == FCol && ARow == FRow) && !IsSpecial(ACol, ARow) && !IsFixed(ACol, ARow)) {
        if (FEditorActive)
            CommitEditor();
        FocusCell(ACol, ARow, true);
    }
}

bool TKelGridModel::WheelDown() {
    for (int32_t r = FRow + 1; r < FRowCount; ++r)
        if (!IsSpecial(FCol, r))
            return MoveCell(FCol, r);
    return false;
}
bool TKelGridModel::WheelUp() {
    for (int32_t r = FRow - 1; r >= FFixedRows; --r)
        if (!IsSpecial(FCol, r))
            return MoveCell(FCol, r);
    return false;
}

// --- lines ---

void TKelGridModel::InsertRow(int32_t ARow, int32_t nCount) {
    if (nCount <= 0)
        return;
    // ARow may equal the row count, which appends. The editor is committed next, while its row
    // index still means the same row.
    ARow = std::clamp(ARow, 0, FRowCount);
    if (FEditorActive)
        CommitEditor();
    FCellTypes.InsertRow(ARow, nCount);
    FCtrlTypes.InsertRow(ARow, nCount);
    gridmatrix::InsertRows<std::string>(FTexts, FColCount, FRowCount, ARow, nCount, NoText);
    FRowHeights.insert(FRowHeights.begin() + ARow, nCount, FDefaultRowHeight);
    for (int k = 0; k < nCount; ++k)
        FMergeRects.InsertRow(ARow);
    Host().InvalidateAll();
}

void TKelGridModel::InsertCol(int32_t ACol, int32_t nCount) {
    if (nCount <= 0)
        return;
    ACol = std::clamp(ACol, 0, FColCount);
    if (FEditorActive)
        CommitEditor();
    FCellTypes.InsertCol(ACol, nCount);
    FCtrlTypes.InsertCol(ACol, nCount);
    gridmatrix::InsertCols<std::string>(FTexts, FColCount, FRowCount, ACol, nCount, NoText);
    FColWidths.insert(FColWidths.begin() + ACol, nCount, FDefaultColWidth);
    for (int k = 0; k < nCount; ++k)
        FMergeRects.InsertCol(ACol);
    Host().InvalidateAll();
}

void TKelGridModel::DeleteRow(int32_t ARow, int32_t nCount) {
    if (nCount <= 0)
        return;
    if (ARow < FFixedRows)
        throw ERangeError("固定行を含む行削除はできません");
    if (ARow >= FRowCount)
        throw ERangeError("これ以上の行削除はできません");
    // A count that runs past the end is cut to the rows that exist. At least one data row must
    // remain: with 5 rows and 1 fixed, deleting 3 is allowed and deleting 4 throws. The checks
    // come before the commit, so a refused deletion changes nothing.
    nCount = std::min(nCount, FRowCount - ARow);
    if (nCount + FFixedRows >= FRowCount)
        throw ERangeError("これ以上の行削除はできません");
    if (FEditorActive)
        CommitEditor();
    FCellTypes.DeleteRow(ARow, nCount);
    FCtrlTypes.DeleteRow(ARow, nCount);
    gridmatrix::DeleteRows(FTexts, FColCount, FRowCount, ARow, nCount);
    FRowHeights.erase(FRowHeights.begin() + ARow, FRowHeights.begin() + ARow + nCount);
    for (int k = 0; k < nCount; ++k)
        FMergeRects.DeleteRow(ARow);
    // Deleting the last rows can leave the focus past the end, so it is pulled back before
    // AfterLineChange reads it for the selection and the editor.
    FRow = std::min(FRow, FRowCount - 1);
    AfterLineChange();
}

void TKelGridModel::AfterLineChange() {
    FSelection = {FCol, FRow, FCol, FRow};
    ReshowEditor();
    Host().InvalidateAll();
}

void TKelGridModel::ReshowEditor() {
    if (FFocused && TakesInputNow(FCol, FRow)) {
        FEditorActive = true;
        FEditorText = EditorTextFor(FCol, FRow);
        Host().EditorChanged(true);
    }
}

void TKelGridModel::DeleteCol(int32_t ACol, int32_t nCount) {
    if (nCount <= 0)
        return;
    if (ACol < FFixedCols)
        throw ERangeError("固定列を含む列削除はできません");
    if (ACol >= FColCount)
        throw ERangeError("これ以上の列削除はできません");
    nCount = std::min(nCount, FColCount - ACol);
    if (nCount + FFixedCols >= FColCount)
        throw ERangeError("これ以上の列削除はできません");
    if (FEditorActive)
        CommitEditor();
    FCellTypes.DeleteCol(ACol, nCount);
    FCtrlTypes.DeleteCol(ACol, nCount);
    gridmatrix::DeleteCols(FTexts, FColCount, FRowCount, ACol, nCount);
    FColWidths.erase(FColWidths.begin() + ACol, FColWidths.begin() + ACol + nCount);
    for (int k = 0; k < nCount; ++k)
        FMergeRects.DeleteCol(ACol);
    FCol = std::min(FCol, FColCount - 1);
    AfterLineChange();
}

void TKelGridModel::ExchangeRow(int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= FRowCount || b >= FRowCount)
        return;
    // Only an editor in one of the two rows needs a commit. Its text then travels with the row,
    // and the editor reopens on the row that has come under the focus.
    const bool editing = FEditorActive && (FRow == a || FRow == b) && TakesInputNow(FCol, FRow);
    if (editing)
        CommitEditor();
    gridmatrix::SwapRows(FTexts, FColCount, FRowCount, a, b);
    FCellTypes.ExchangeRow(a, b);
    FCtrlTypes.ExchangeRow(a, b);
    if (editing)
        ReshowEditor();
    Host().InvalidateCells({0, std::min(a, b), FColCount - 1, std::max(a, b)});
}

void TKelGridModel::ExchangeCol(int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= FColCount || b >= FColCount)
        return;
    const bool editing = FEditorActive && (FCol == a || FCol == b) && TakesInputNow(FCol, FRow);
    if (editing)
        CommitEditor();
    gridmatrix::SwapCols(FTexts, FColCount, FRowCount, a, b);
    FCellTypes.ExchangeCol(a, b);
    FCtrlTypes.ExchangeCol(a, b);
    if (editing)
        ReshowEditor();
    Host().InvalidateCells({std::min(a, b), 0, std::max(a, b), FRowCount - 1});
}

void TKelGridModel::MoveRow(int32_t f, int32_t t) {
    if (f == t || f < 0 || t < 0 || f >= FRowCount || t >= FRowCount)
        return;
    if (FEditorActive)
        CommitEditor();
    FCellTypes.MoveRow(f, t);
    gridmatrix::MoveRows(FTexts, FColCount, FRowCount, f, t);
    // After the erase, inserting at t puts the height at its final index: moving 1 to 3 in 10, 20,
    // 30, 40 gives 10, 30, 40, 20.
    const int32_t h = FRowHeights[f];
    FRowHeights.erase(FRowHeights.begin() + f);
    FRowHeights.insert(FRowHeights.begin() + t, h);
    Host().InvalidateAll();
}

void TKelGridModel::MoveColumn(int32_t f, int32_t t) {
    if (f == t || f < 0 || t < 0 || f >= FColCount || t >= FColCount)
        return;
    if (FEditorActive)
        CommitEditor();
    FCellTypes.MoveCol(f, t);
    gridmatrix::MoveCols(FTexts, FColCount, FRowCount, f, t);
    const int32_t w = FColWidths[f];
    FColWidths.erase(FColWidths.begin() + f);
    FColWidths.insert(FColWidths.begin() + t, w);
    Host().InvalidateAll();
}

// The type of the first cell alone decides between numbers and texts. NaN is neither less nor
// greater, so it counts as equal.
int TKelGridModel::CompareCells(int32_t c1, int32_t r1, int32_t c2, int32_t r2, bool asc) const {
    int res;
    const uint16_t w = GetCellType(c1, r1);
    if (IsValueKind(CellKind(w)) && w != ckSpecial) {
        const double a = GetValue(c1, r1), b = GetValue(c2, r2);
        res = a < b ? -1 : a > b ? 1 : 0;
    } else {
        const std::string a = GetCells(c1, r1), b = GetCells(c2, r2);
        res = a < b ? -1 : a > b ? 1 : 0;
    }
    return asc ? res : -res;
}

// Sorts the data rows or columns by one key line, using a quicksort that exchanges the grid's own
// lines. p records which original line sits at each position; it breaks ties and shows at the end
// whether anything moved. The result is true only if the final order differs from the first one.
bool TKelGridModel::SortLines(bool rows, const TMGCompareEx& SortProc, int32_t key, bool bFlg) {
    const int32_t lo = rows ? FFixedRows : FFixedCols;
    const int32_t hi = (rows ? FRowCount : FColCount) - 1;
    if (hi - lo < 1)
        return false;
    // The comparison key is chosen by the first data cell of the key line.
    const uint16_t keyWord = rows ? GetCellType(key, lo) : GetCellType(lo, key);
    std::vector<int32_t> p(hi + 1);
    std::iota(p.begin(), p.end(), 0);
    auto cmp = [&](int32_t i, int32_t j) {
        int res;
        const TGridPos a = rows ? TGridPos{key, i} : TGridPos{i, key};
        const TGridPos b = rows ? TGridPos{key, j} : TGridPos{j, key};
        // A SortProc has to apply bFlg itself, since its result is not negated. It must return 0
        // for a cell compared with itself, because the scans below rely on stopping at the pivot.
        if (SortProc) {
            res = SortProc(*this, a, b, bFlg);
        } else if (IsValueKind(CellKind(keyWord)) && keyWord != ckSpecial) {
            const double x = GetValue(a.Col, a.Row), y = GetValue(b.Col, b.Row);
            res = x < y ? -1 : x > y ? 1 : 0;
            if (!bFlg)
                res = -res;
        } else {
            const std::string x = GetCells(a.Col, a.Row), y = GetCells(b.Col, b.Row);
            res = x < y ? -1 : x > y ? 1 : 0;
            if (!bFlg)
                res = -res;
        }
        // Equal keys keep their original order in both directions, which makes the sort stable
        // although a plain quicksort is not.
        return res != 0 ? res : p[i] - p[j];
    };
    auto exchange = [&](int32_t i, int32_t j) {
        if (rows)
            ExchangeRow(i, j);
        else
            ExchangeCol(i, j);
        std::swap(p[i], p[j]);
    };
    std::function<void(int32_t, int32_t)> qs = [&](int32_t l, int32_t h) {
        int32_t i = l, j = h, m = (l + h) / 2;
        do {
            while (cmp(i, m) < 0)
                ++i;
            while (cmp(j, m) > 0)
                --j;
            if (i <= j) {
                if (i != j) {
                    exchange(i, j);
                    if (m == i)
                        m = j;
                    else if (m == j)
                        m = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            qs(l, j);
        if (i < h)
            qs(i, h);
    };
    qs(lo, hi);
    for (int32_t k = lo; k <= hi; ++k)
        if (p[k] != k)
            return true;
    return false;
}

bool TKelGridModel::CustomRowSortEx(const TMGCompareEx& SortProc, int32_t nCol, bool bFlg) {
    return SortLines(true, SortProc, nCol, bFlg);
}
bool TKelGridModel::CustomColSortEx(const TMGCompareEx& SortProc, int32_t nRow, bool bFlg) {
    return SortLines(false, SortProc, nRow, bFlg);
}

void TKelGridModel::AddMergeRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
    FMergeRects.AddRect({ALeft, ATop, ARight, ABottom});
    Host().InvalidateAll();
}
void TKelGridModel::DeleteMergeRect(int32_t ACol, int32_t ARow) {
    FMergeRects.DeleteRect(ACol, ARow);
    Host().InvalidateAll();
}
void TKelGridModel::ClearMergeRect() {
    FMergeRects.Clear();
    Host().InvalidateAll();
}
bool TKelGridModel::AssignMergeRects(const TMergeRects& Src) {
    const bool changed = FMergeRects.Assign(Src);
    Host().InvalidateAll();
    return changed;
}

namespace {
constexpr int32_t kCheckColumnWidth = 16; // the check box column: check width 13 + 3
}

// Fits a column to its widest text and returns the new width, or 0 for a column outside the grid.
// Without SetInput a column that has an input cell among the rows looked at keeps its width;
// SetTitles adds the fixed rows to them. A MaxW above 0 is a cap, but the 4 extra pixels are added
// after it, so 100 allows up to 104.
int32_t TKelGridModel::AdjustColWidthEx(int32_t ACol, int32_t MinW, int32_t MaxW,
                                        const std::vector<std::string>* AddStrings, bool AddCtlWidth,
                                        bool SetTitles, bool SetInput) {
    if (ACol < 0 || ACol >= FColCount)
        return 0;
    const int32_t r0 = SetTitles ? 0 : FFixedRows;
    if (!SetInput)
        for (int32_t r = r0; r < FRowCount; ++r)
            if (CanInput(ACol, r))
                return FColWidths[ACol];
    // Gives the width of the widest line plus that of one underscore. The text must be in escaped
    // form, which applies to the entries of AddStrings as well.
    auto measure = [&](const std::string& escaped) {
        const std::string t = UnescapeCellText(escaped);
        int widest = 0;
        size_t b = 0;
        while (true) {
            const size_t e = t.find('\n', b);
            std::string line = t.substr(b, e == std::string::npos ? std::string::npos : e - b);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            widest = std::max(widest, FHost->TextWidth(line));
            if (e == std::string::npos)
                break;
            b = e + 1;
        }
        return widest + FHost->TextWidth("_");
    };
    int32_t w = MinW;
    for (int32_t r = r0; r < FRowCount; ++r) {
        int32_t cw = measure(GetCells(ACol, r));
        const TGridRect m = FMergeRects.CellToGridRect(ACol, r);
        // A merged text spreads over its columns, so each needs only a share: 90 pixels over 3
        // columns count as 30. The control's width is added after the division because it is not
        // shared.
        const int32_t span = m.Left < 0 ? 1 : std::abs(m.Right - m.Left) + 1;
        if (span > 1)
            cw /= span;
        if (GetCtrlType(ACol, r) != 0)
            cw += kCheckColumnWidth;
        w = std::max(w, cw);
    }
    if (AddStrings)
        for (const auto& s : *AddStrings)
            w = std::max(w, measure(s) + (AddCtlWidth ? kCheckColumnWidth : 0));
    if (MaxW > 0)
        w = std::min(w, MaxW);
    FColWidths[ACol] = w + 4;
    Host().InvalidateAll();
    return w + 4;
}

int32_t TKelGridModel::AdjustColWidthAll(bool SetTitles, bool SetInput) {
    int32_t sum = 0;
    for (int32_t c = 0; c < FColCount; ++c)
        sum += AdjustColWidth(c, SetTitles, SetInput);
    return sum;
}

// --- clipboard and CSV ---

std::string TKelGridModel::BlockText(const TGridRect& R) const {
    const int32_t l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int32_t t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    // A single cell is returned without a line end, while a block closes each row with CR LF, the
    // last one included. Quoting keeps a cell with tabs or line breaks together as one field.
    if (l == r && t == b)
        return QuoteField(UnescapeCellText(GetCells(l, t)), '\t');
    std::string out;
    for (int32_t row = t; row <= b; ++row) {
        for (int32_t c = l; c <= r; ++c) {
            if (c > l)
                out += '\t';
            out += QuoteField(UnescapeCellText(GetCells(c, row)), '\t');
        }
        out += "\r\n";
    }
    return out;
}

void TKelGridModel::CopyToClipboard_Rect(const TGridRect& R) {
    Host().SetClipboardText(BlockText(R));
    if (!(R.Left == R.Right && R.Top == R.Bottom) && OnGridClipboardEvent)
        OnGridClipboardEvent(maCopy, R);
}

// The text is copied before the cells are cleared. Only cells that take input are cleared, yet
// OnCheckCellEvent is raised for each cell of the block, and only after the clearing, so a handler
// sees the final state. A block raises maCopy and then maCut, a single cell maCut alone.
void TKelGridModel::CutToClipboard_Rect(const TGridRect& R) {
    CopyToClipboard_Rect(R);
    const int32_t l = std::max(0, std::min(R.Left, R.Right)),
                  r = std::min(FColCount - 1, std::max(R.Left, R.Right));
    const int32_t t = std::max(0, std::min(R.Top, R.Bottom)),
                  b = std::min(FRowCount - 1, std::max(R.Top, R.Bottom));
    for (int32_t row = t; row <= b; ++row)
        for (int32_t c = l; c <= r; ++c)
            if (CanInput(c, row))
                SetCells(c, row, "");
    if (OnCheckCellEvent)
        for (int32_t row = t; row <= b; ++row)
            for (int32_t c = l; c <= r; ++c)
                OnCheckCellEvent(c, row);
    if (OnGridClipboardEvent)
        OnGridClipboardEvent(maCut, R);
}

void TKelGridModel::PasteFromClipboard_Rect(const TGridRect& R) {
    TTabMatrix m;
    m.SetTabText(Host().ClipboardText());
    PasteFromClipboard_Rect2(R, m);
}

// A single target cell is the top left corner of the paste, which then reaches as far as the data
// and the grid allow. A larger target is filled by repeating the data: 2 data columns in a target
// 5 wide give columns 0, 1, 0, 1, 0. Cells that take no input are skipped, and the data meant for
// them is not shifted to others.
void TKelGridModel::PasteFromClipboard_Rect2(const TGridRect& R, const TTabMatrix& ACells) {
    const int32_t sc = std::min(R.Left, R.Right), sr = std::min(R.Top, R.Bottom);
    int32_t ec, er;
    const bool single = R.Left == R.Right && R.Top == R.Bottom;
    if (single) {
        ec = FColCount - 1;
        er = FRowCount - 1;
    } else {
        ec = std::min(FColCount - 1, std::max(R.Left, R.Right));
        er = std::min(FRowCount - 1, std::max(R.Top, R.Bottom));
    }
    // These hold the furthest column and row written, so the events below cover the pasted block
    // and not the whole target.
    int32_t maxC = sc, maxR = sr;
    if (ACells.ColCount() > 0 && ACells.RowCount() > 0 && sc >= 0 && sr >= 0) {
        for (int32_t r = sr; r <= er; ++r)
            for (int32_t c = sc; c <= ec; ++c) {
                int mc = c - sc, mr = r - sr;
                if (!single) {
                    mc %= ACells.ColCount();
                    mr %= ACells.RowCount();
                }
                if (!CanInput(c, r) || !ACells.InRange(mc, mr))
                    continue;
                SetCells(c, r, ACells.GetCells(mc, mr));
                maxC = std::max(maxC, c);
                maxR = std::max(maxR, r);
            }
    }
    if (OnCheckCellEvent)
        for (int32_t r = sr; r <= maxR; ++r)
            for (int32_t c = sc; c <= maxC; ++c)
                OnCheckCellEvent(c, r);
    if (OnGridClipboardEvent)
        OnGridClipboardEvent(maPaste, {sc, sr, maxC, maxR});
}

void TKelGridModel::SaveToCsvFile(const std::string& AFileName, const TGridRect& R) const {
    const int32_t l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int32_t t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    // The text is collected in memory and saved once at the end. Line breaks inside a cell stay
    // within its quotes, so only the CR LF after each row separates records.
    TMemoryStream out;
    for (int32_t row = t; row <= b; ++row) {
        std::string line;
        for (int32_t c = l; c <= r; ++c) {
            if (c > l)
                line += ',';
            line += QuoteField(UnescapeCellText(GetCells(c, row)), ',');
        }
        const AnsiString ansi = ToAnsi(line);
        out.WriteBuffer(ansi.data(), static_cast<int64_t>(ansi.size()));
        out.WriteBuffer("\r\n", 2);
    }
    out.SaveToFile(AFileName);
}

// --- spreadsheet ---

void TKelGridModel::SendExcel(TGetBookMode Mode) {
    // FSpreadsheet may be null, so it is tested before IsInstalled is called. Each refusal is
    // shown by the host and ends the method before any transfer.
    if (!FSpreadsheet || !FSpreadsheet->IsInstalled()) {
        Host().ShowError("Microsoft(R) Excel が導入されていません");
        return;
    }
    if (FRowCount > 2097152) {
        Host().ShowError("行数がMicrosoft(R)Excelの制限値(2097152行)を超えているので転送できません");
        return;
    }
    if (FColCount > 32768) {
        Host().ShowError("列数がMicrosoft(R)Excelの制限値(32768列)を超えているので転送できません");
        return;
    }
    SendGridToExcel(*this, *FSpreadsheet, Mode, ExcelOptions);
}

// --- declared form properties ---

namespace {

std::vector<uint8_t> Bytes(const TMemoryStream& s) {
    return s.Bytes();
}

std::vector<uint8_t> IntBytes(int32_t v) {
    TMemoryStream s;
    WriteValue(s, v);
    return s.Bytes();
}

} // namespace

// Packs the grid's state into named byte blocks. Without A each block except the Self sizes is
// written; with A only the blocks that differ from A, plus this grid's sizes, so that the reader
// can tell whether the cell-wise blocks fit. The flags below start as !A, which also keeps the
// loops from using a null A.
std::map<std::string, std::vector<uint8_t>>
TKelGridModel::WriteDeclaredProperties(const TKelGridModel* A) const {
    std::map<std::string, std::vector<uint8_t>> out;
    if (A) {
        out["SelfColCount"] = IntBytes(FColCount);
        out["SelfRowCount"] = IntBytes(FRowCount);
        out["SelfFixedCols"] = IntBytes(FFixedCols);
        out["SelfFixedRows"] = IntBytes(FFixedRows);
    }
    bool typesDiffer = !A;
    for (int32_t r = 0; r < FRowCount && !typesDiffer; ++r)
        for (int32_t c = 0; c < FColCount && !typesDiffer; ++c)
            typesDiffer = GetCellType(c, r) != A->GetCellType(c, r);
    if (typesDiffer) {
        TMemoryStream s;
        WriteCellTypeMatrix(s, FCellTypes);
        out["nCellType"] = Bytes(s);
    }
    bool brkDiffer = !A;
    for (int i = 0; i < 16 && !brkDiffer; ++i) {
        const auto x = FBreakSta.GetBreakAry(i).Breaks(), y = A->FBreakSta.GetBreakAry(i).Breaks();
        brkDiffer = x.size() != y.size() || !std::equal(x.begin(), x.end(), y.begin());
    }
    if (brkDiffer) {
        // The pairs are written without their counts. The reader goes by the counts of its own
        // break tables, which must be sized beforehand.
        TMemoryStream s;
        for (int i = 0; i < 16; ++i)
            for (const auto& p : FBreakSta.GetBreakAry(i).Breaks())
                WriteValue(s, p[0]), WriteValue(s, p[1]);
        out["BreakData"] = Bytes(s);
    }
    bool ctrlDiffer = !A || A->FColCount != FColCount || A->FRowCount != FRowCount;
    for (int32_t r = 0; r < FRowCount && !ctrlDiffer; ++r)
        for (int32_t c = 0; c < FColCount && !ctrlDiffer; ++c)
            ctrlDiffer = FCtrlTypes.GetTypeData(c, r).nType != A->FCtrlTypes.GetTypeData(c, r).nType;
    if (ctrlDiffer)
        out["nCtrlType"] =
            std::vector<uint8_t>(FCtrlTypes.Memory(), FCtrlTypes.Memory() + FCtrlTypes.ByteSize());
    if (!A || !FMergeRects.Equals(A->FMergeRects)) {
        TMemoryStream s;
        WriteValue(s, static_cast<int32_t>(FMergeRects.Count()));
        for (int i = 0; i < FMergeRects.Count(); ++i) {
            const TGridRect& g = FMergeRects.GetRects(i);
            for (int32_t v : {g.Left, g.Top, g.Right, g.Bottom})
                WriteValue(s, v);
        }
        out["nMergeRects"] = Bytes(s);
    }
    const TStaRoot& root = FEditStyle.Station();
    bool st1 = !A, st2 = !A;
    for (int i = 0; i < 16 && A; ++i) {
        const TStaNode &x = root.GetStaAry(i), &y = A->FEditStyle.Station().GetStaAry(i);
        st1 = st1 || x.Pitch() != y.Pitch() || x.StaStyle() != y.StaStyle() || x.LessSta() != y.LessSta();
        st2 = st2 || !(x.Min() == y.Min()) || !(x.Max() == y.Max());
    }
    if (st1) {
        TMemoryStream s;
        for (int i = 0; i < 16; ++i) {
            const TStaNode& n = root.GetStaAry(i);
            WriteValue(s, n.Pitch());
            WriteValue(s, static_cast<uint8_t>(n.StaStyle()));
            WriteValue(s, static_cast<uint8_t>(n.LessSta()));
        }
        out["nStationChild"] = Bytes(s);
    }
    if (st2) {
        TMemoryStream s;
        for (int i = 0; i < 16; ++i)
            root.GetStaAry(i).WriteStream_MinMax(s);
        out["nStationChild2"] = Bytes(s);
    }
    auto& vl = const_cast<TGridValues&>(FValueList);
    if (!A || !vl.Equals(const_cast<TGridValues&>(A->FValueList))) {
        TMemoryStream s;
        // The lists carry no names, so this order has to match the one in ReadDeclaredProperties.
        for (TValueList* l : {&vl.LengthValues(), &vl.AxisValues(), &vl.ParamValues(), &vl.DegValues(),
                              &vl.IntegerValues(), &vl.SlopeValues(), &vl.HeightValues()})
            l->SaveToStream(s);
        for (int i = 0; i < 16; ++i)
            vl.StationValues().GetStaValue(i).SaveToStream(s);
        out["ValueLists"] = Bytes(s);
    }
    return out;
}

// Applies the blocks that are present; a missing one leaves its part of the grid as it is. Blocks
// are applied one after another, and those already applied stay if a later one throws. A caller
// that needs all or nothing has to try the properties on another grid first, as LoadGridForm does.
void TKelGridModel::ReadDeclaredProperties(const std::map<std::string, std::vector<uint8_t>>& Props) {
    auto find = [&](const char* name) -> const std::vector<uint8_t>* {
        auto it = Props.find(name);
        return it == Props.end() ? nullptr : &it->second;
    };
    auto readInt = [&](const char* name, int32_t& dst) {
        if (const auto* b = find(name)) {
            TMemoryStream s(b->data(), b->size());
            int32_t v;
            ReadValue(s, v);
            dst = v;
        }
    };
    readInt("SelfColCount", FStoredCols);
    readInt("SelfRowCount", FStoredRows);
    readInt("SelfFixedCols", FStoredFixedCols);
    readInt("SelfFixedRows", FStoredFixedRows);
    // Cell-wise blocks fit if no size is stored or if it equals the present one. nCtrlType is a
    // raw memory image whose layout depends on the size, so it is skipped if they differ.
    const bool dims = FStoredCols <= 0 || (FStoredCols == FColCount && FStoredRows == FRowCount);

    if (const auto* b = find("nCellType")) {
        TMemoryStream s(b->data(), b->size());
        ReadCellTypeMatrix(s, FCellTypes, dims);
    }
    if (const auto* b = find("BreakData")) {
        TMemoryStream s(b->data(), b->size());
        // The pairs are collected here first, so short data throws before any break entry has
        // changed. A table of 3 entries takes 48 bytes, two 8-byte numbers each.
        std::vector<std::vector<TdatBrk>> tables(16);
        for (int i = 0; i < 16; ++i) {
            const int32_t n = FBreakSta.GetBreakAry(i).Count();
            if (BytesLeft(s) < int64_t(n) * 16)
                throw EReadError("Stream read error");
            tables[i].resize(n);
            for (auto& p : tables[i])
                ReadValue(s, p[0]), ReadValue(s, p[1]);
        }
        for (int i = 0; i < 16; ++i)
            for (size_t k = 0; k < tables[i].size(); ++k)
                FBreakSta.GetBreakAry(i).SetBrkDat(int32_t(k), tables[i][k]);
    }
    if (const auto* b = find("nCtrlType")) {
        if (dims) {
            if (b->size() < FCtrlTypes.ByteSize())
                throw EReadError("Stream read error");
            if (FCtrlTypes.ByteSize() > 0)
                std::copy_n(b->data(), FCtrlTypes.ByteSize(), FCtrlTypes.Memory());
        }
    }
    if (const auto* b = find("nMergeRects")) {
        TMemoryStream s(b->data(), b->size());
        int32_t n;
        ReadValue(s, n);
        // The 64-bit product keeps a huge count from wrapping around and passing the test. A
        // rectangle takes four 4-byte numbers.
        if (n < 0 || BytesLeft(s) < int64_t(n) * 16)
            throw EReadError("Stream read error");
        TMergeRects fresh;
        for (int32_t i = 0; i < n; ++i) {
            TGridRect g;
            ReadValue(s, g.Left), ReadValue(s, g.Top), ReadValue(s, g.Right), ReadValue(s, g.Bottom);
            fresh.AddRect(g);
        }
        FMergeRects.Assign(fresh);
    }
    if (const auto* b = find("nStationChild")) {
        TMemoryStream s(b->data(), b->size());
        // One record is a 4-byte pitch and two single bytes, so 16 records need 96 bytes.
        if (BytesLeft(s) < 16 * 6)
            throw EReadError("Stream read error");
        for (int i = 0; i < 16; ++i) {
            int32_t pitch;
            uint8_t style, less;
            ReadValue(s, pitch), ReadValue(s, style), ReadValue(s, less);
            TStaNode& n = FEditStyle.Station().GetStaAry(i);
            n.SetPitch(pitch);
            // Any byte can stand in the data, so it is cut to esKP here, and the next one to
            // esStaKyori, before the cast to the enumeration.
            n.SetStaStyle(static_cast<TStaStyle>(std::min<uint8_t>(style, esKP)));
            n.SetLessSta(static_cast<TStaMinus>(std::min<uint8_t>(less, esStaKyori)));
        }
    }
    if (const auto* b = find("nStationChild2")) {
        TMemoryStream s(b->data(), b->size());
        if (BytesLeft(s) < 16 * 16)
            throw EReadError("Stream read error");
        for (int i = 0; i < 16; ++i)
            FEditStyle.Station().GetStaAry(i).ReadStream_MinMax(s);
    }
    if (const auto* b = find("ValueLists")) {
        TMemoryStream s(b->data(), b->size());
        // The lists are loaded into a separate object and assigned only after the last one has
        // been read, so an exception on the way leaves FValueList unchanged.
        TGridValues fresh(nullptr);
        for (TValueList* l :
             {&fresh.LengthValues(), &fresh.AxisValues(), &fresh.ParamValues(), &fresh.DegValues(),
              &fresh.IntegerValues(), &fresh.SlopeValues(), &fresh.HeightValues()})
            l->LoadFromStream(s);
        for (int i = 0; i < 16; ++i)
            fresh.StationValues().GetStaValue(i).LoadFromStream(s);
        auto& vl = FValueList;
        vl.LengthValues().Assign(fresh.LengthValues());
        vl.AxisValues().Assign(fresh.AxisValues());
        vl.ParamValues().Assign(fresh.ParamValues());
        vl.DegValues().Assign(fresh.DegValues());
        vl.IntegerValues().Assign(fresh.IntegerValues());
        vl.SlopeValues().Assign(fresh.SlopeValues());
        vl.HeightValues().Assign(fresh.HeightValues());
        for (int i = 0; i < 16; ++i)
            vl.StationValues().GetStaValue(i).Assign(fresh.StationValues().GetStaValue(i));
    }
}

// Finishes loading once sizes, types and styles are in place. The old and previous positions are
// set to the focus, so that the next ClickHandling does not report a move from a stale cell.
// Titles are written before ReformatAll, which then brings them and the other texts into the form
// of their types.
void TKelGridModel::Loaded() {
    SetOptions(FOptions | goEditing | goAlwaysShowEditor);
    if (IsNonJapaneseLocale())
        FontName = DefaultFontName();
    FOldCol = FPrevCol = FCol;
    FOldRow = FPrevRow = FRow;
    DispColRowTitles(true, true);
    FValueList.OtherValues().UpdateFontNameList();
    ReformatAll();
}

} // namespace kel
