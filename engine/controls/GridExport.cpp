/*
 * Copies a grid into a spreadsheet through ISpreadsheet and provides the address and format
 * helpers this needs. SendGridToExcel opens the sheet, then sends number formats, widths, values,
 * colours, merges and alignments, in that order, because later steps build on or override earlier
 * ones. Cells that share a setting are collected as A1 addresses and sent in joined groups, which
 * keeps the number of calls low. TRecordingSpreadsheet takes the same calls, logs them and uses
 * ParseRanges to turn the address lists back into cells.
 */
#include "engine/controls/GridExport.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace kel {

int ExcelHAlign(TStrStyle s) {
    switch (s) {
    case esLeft:
        return xlLeft;
    case esRight:
        return xlRight;
    default:
        return xlCenter;
    }
}
int ExcelVAlign(TStrVStyle s) {
    switch (s) {
    case esTop:
        return xlTop;
    case esBottom:
        return xlBottom;
    default:
        return xlVCenter;
    }
}

// Builds the name from the last letter forwards. The digits run from 1 to 26 without a zero, hence
// the minus 1 in both steps: 28 gives B and leaves 1, which gives A, so "AB"; 52 gives Z and
// leaves 1, so "AZ". Zero or a negative column gives an empty string.
std::string ExcelColumnName(int32_t Col) {
    std::string s;
    while (Col > 0) {
        const int32_t d = (Col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + d));
        Col = (Col - 1) / 26;
    }
    return s;
}
std::string ExcelCellName(int32_t Col, int32_t Row) {
    return ExcelColumnName(Col) + std::to_string(Row);
}
std::string ExcelRangeName(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    return ExcelCellName(Col1, Row1) + ":" + ExcelCellName(Col2, Row2);
}
// Three decimals with separators give "#,##0.000_ ". In a number format "_ " leaves a gap as wide
// as a space after the number.
std::string ExcelNumberFormat(int Decimals, bool NoSeparators) {
    std::string s = NoSeparators ? "0" : "#,##0";
    if (Decimals > 0)
        s += "." + std::string(Decimals, '0');
    return s + "_ ";
}

std::vector<std::string> JoinAddressGroups(const std::vector<std::string>& Addresses) {
    std::vector<std::string> groups;
    std::string cur;
    for (const auto& a : Addresses) {
        // The 1 counts the comma. A group of 250 characters still takes an address of 4 (255 in
        // all), but one of 5 would make 256 and starts a new group. An empty list yields no group,
        // so the callers' loops then send nothing.
        if (!cur.empty() && cur.size() + 1 + a.size() >= 256) {
            groups.push_back(cur);
            cur.clear();
        }
        if (!cur.empty())
            cur += ',';
        cur += a;
    }
    if (!cur.empty())
        groups.push_back(cur);
    return groups;
}

namespace {

struct TCellsList {
    std::string Format;
    std::vector<std::string> Cells;
};

} // namespace

void SendGridToExcel(TKelGridModel& Grid, ISpreadsheet& Sheet, TGetBookMode Mode, TExcelOptions Options) {
    int32_t col0 = 1, row0 = 1;
    Sheet.Open(Mode, col0, row0);
    const double digit = Sheet.DigitWidth();
    Sheet.BeginTransfer();
    // Ends the transfer on every way out of the function, exceptions included. Destructors are
    // noexcept by default, so noexcept(false) is needed for an error from EndTransfer to reach the
    // caller.
    struct End {
        ISpreadsheet& s;
        ~End() noexcept(false) { s.EndTransfer(); }
    } end{Sheet};

    const TCellsStyle& st = Grid.EditStyle();
    auto fmt = [](const TEditStyle& s, int dec) { return ExcelNumberFormat(dec, s.Kamma() == esUnKamma); };
    // The order is tied to the values of k in the switch below: 0 length, 1 axis, 2 parameter, 3
    // height, 4 integer, 5 slope, 6 text. A change here must be made there as well. "@" is the
    // text format.
    TCellsList lists[7] = {{fmt(st.Length(), st.Length().SKeta()), {}},
                           {fmt(st.Axis(), st.Axis().SKeta()), {}},
                           {fmt(st.Param(), st.Param().SKeta()), {}},
                           {fmt(st.Height(), st.Height().SKeta()), {}},
                           {fmt(st.Integer(), 0), {}},
                           {fmt(st.Slope(), st.Slope().SKeta()), {}},
                           {"@", {}}};
    const int32_t cols = Grid.ColCount(), rows = Grid.RowCount();
    // Grid cells count from 0 and are offset by the sheet's start cell: with col0 3 and row0 5,
    // grid cell (1, 2) becomes D7.
    auto addr = [&](int32_t c, int32_t r) { return ExcelCellName(col0 + c, row0 + r); };
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            int k;
            switch (CellKind(Grid.GetCellType(c, r))) {
            case ckLength:
                k = 0;
                break;
            case ckHeight:
                k = 3;
                break;
            case ckAxis:
                k = 1;
                break;
            case ckParam:
                k = 2;
                break;
            case ckInteger:
                k = 4;
                break;
            case ckSlope:
                k = 5;
                break;
            default:
                // Kinds without a list of their own go out as text, and their empty cells get no
                // format. Empty cells of the numeric kinds above do get theirs.
                k = Grid.GetCells(c, r).empty() ? -1 : 6;
                break;
            }
            if (k >= 0)
                lists[k].Cells.push_back(addr(c, r));
        }
    // Formats go before the values, because a spreadsheet interprets an entry as it arrives: in a
    // cell already marked as text, "007" keeps its zeros.
    for (const auto& l : lists)
        for (const auto& g : JoinAddressGroups(l.Cells))
            Sheet.SetNumberFormat(g, l.Format);

    for (int32_t c = 0; c < cols; ++c) {
        // Turns pixels into the sheet's unit, digits of the standard font: 70 pixels at 7 per
        // digit are 10. Without a usable digit width the pixels are passed on unchanged.
        const double w = digit > 0 ? Grid.ColWidths(c) / digit : Grid.ColWidths(c);
        // On the user's current sheet columns are only ever widened. Mode is the value Open left,
        // so a workbook that had to be made gets the exact widths.
        if (Mode != bmCurrent || Sheet.ColumnWidth(col0 + c) < w)
            Sheet.SetColumnWidth(col0 + c, w);
    }

    std::vector<std::vector<std::string>> values(rows, std::vector<std::string>(cols));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            // A cell that refers to another one stays empty here, so text shared by several cells
            // is sent once, at the cell that owns it.
            const TGridCoord a = Grid.RefColRow(c, r);
            if (a.X == c && a.Y == r)
                values[r][c] = UnescapeCellText(Grid.GetCells(c, r));
        }
    // An empty grid has no valid range, as its last column or row would lie before the first.
    if (rows > 0 && cols > 0) {
        const std::string all = ExcelRangeName(col0, row0, col0 + cols - 1, row0 + rows - 1);
        Sheet.SetValues(col0, row0, values);
        Sheet.SetFont(all, Grid.FontName, Grid.FontSize);
        Sheet.SetBorders(all, xlContinuous);
        // Right alignment is the base for all cells; the fixed cells and the text cells override
        // it further down, so this must come first.
        Sheet.SetAlignment(all, xlRight, ExcelVAlign(st.StrOtherVSty()));
    }

    if (Options & (1u << eoSendFontColor)) {
        std::map<uint32_t, std::vector<std::string>> byColor;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                const uint16_t w = Grid.GetCellType(c, r);
                // Input, special and fixed cells start with FontColor, the others with
                // OutFontColor; OnCellFontColor may then replace either.
                uint32_t color = ((w & ckInput) || w == ckSpecial || Grid.IsFixed(c, r)) ? Grid.FontColor
                                                                                         : Grid.OutFontColor;
                if (Grid.OnCellFontColor)
                    Grid.OnCellFontColor(c, r, color);
                // The mask drops the top byte, so colours that differ only there share one group.
                byColor[color & 0xFFFFFF].push_back(addr(c, r));
            }
        for (const auto& [color, cells] : byColor)
            for (const auto& g : JoinAddressGroups(cells))
                Sheet.SetFontColor(g, color);
    }

    std::vector<std::string> merged;
    for (int i = 0; i < Grid.MergeRectCount(); ++i) {
        const TGridRect& m = Grid.MergeRects().GetRects(i);
        // The corners may be stored in either order, hence min and max. Both edges are inclusive,
        // and a rectangle that reaches outside the grid is skipped whole, not clipped. Left 2 and
        // Right 0 in the top row become A1:C1 when the sheet starts at A1.
        const bool inside = std::min(m.Left, m.Right) >= 0 && std::max(m.Left, m.Right) < cols &&
                            std::min(m.Top, m.Bottom) >= 0 && std::max(m.Top, m.Bottom) < rows;
        if (inside)
            merged.push_back(
                ExcelRangeName(col0 + std::min(m.Left, m.Right), row0 + std::min(m.Top, m.Bottom),
                               col0 + std::max(m.Left, m.Right), row0 + std::max(m.Top, m.Bottom)));
    }
    for (const auto& g : JoinAddressGroups(merged))
        Sheet.MergeCells(g);

    std::string fixed;
    if (Grid.FixedRows() > 0)
        fixed = ExcelRangeName(col0, row0, col0 + cols - 1, row0 + Grid.FixedRows() - 1);
    if (Grid.FixedCols() > 0) {
        if (!fixed.empty())
            fixed += ",";
        // The column part starts at the last fixed row, or at the top if there is none. For 4
        // columns and 10 rows with one fixed row and column, starting at A1, the list is
        // "A1:D1,A1:A10".
        fixed += ExcelRangeName(col0, row0 + std::max(0, Grid.FixedRows() - 1), col0 + Grid.FixedCols() - 1,
                                row0 + rows - 1);
    }
    if (!fixed.empty())
        Sheet.SetAlignment(fixed, ExcelHAlign(st.StrFixedSty()), ExcelVAlign(st.StrFixedVSty()));

    // Fixed cells are left out so that they keep the alignment just set.
    std::vector<std::string> texts;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            if (!Grid.IsFixed(c, r) && CellKind(Grid.GetCellType(c, r)) == ckString)
                texts.push_back(addr(c, r));
    for (const auto& g : JoinAddressGroups(texts))
        Sheet.SetAlignment(g, ExcelHAlign(st.StrSty()), ExcelVAlign(st.StrVSty()));

    // The guard has not run yet, so the handler's own calls still belong to the open transfer.
    if (Grid.OnSentExcel)
        Grid.OnSentExcel(Sheet, col0, row0);
}

// --- address parsing ---

namespace {

// "AB12" -> (28, 12).
bool ParseCell(std::string_view a, int32_t& col, int32_t& row) {
    size_t i = 0;
    col = 0;
    while (i < a.size() && std::isalpha(static_cast<unsigned char>(a[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
        // Checked after each letter, which keeps the next multiplication by 26 far from
        // overflowing on a long run of letters.
        if (col > 1 << 20)
            return false;
        ++i;
    }
    if (i == 0 || i == a.size())
        return false;
    auto [p, ec] = std::from_chars(a.data() + i, a.data() + a.size(), row);
    // The whole rest must be a number, so "A1x" fails. from_chars accepts a minus sign, so the
    // last test is what rejects "A-5", along with row 0.
    return ec == std::errc() && p == a.data() + a.size() && row > 0;
}

} // namespace

// Cuts the list at commas and each part at its colon; a part without one is a single cell. An
// empty string gives no rectangles, while an empty part, as in "A1,,B2", throws.
std::vector<TSheetRect> ParseRanges(const std::string& Ranges) {
    std::vector<TSheetRect> out;
    std::string_view rest = Ranges;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t colon = part.find(':');
        TSheetRect r{};
        if (!ParseCell(part.substr(0, colon), r.Col1, r.Row1))
            throw EConvertError("bad address: " + Ranges);
        if (colon == std::string_view::npos) {
            r.Col2 = r.Col1;
            r.Row2 = r.Row1;
        } else if (!ParseCell(part.substr(colon + 1), r.Col2, r.Row2)) {
            throw EConvertError("bad address: " + Ranges);
        }
        // Puts the corners in ascending order, so "C5:A1" equals "A1:C5". ForCells counts upwards
        // and would visit nothing in a reversed rectangle.
        if (r.Col2 < r.Col1)
            std::swap(r.Col1, r.Col2);
        if (r.Row2 < r.Row1)
            std::swap(r.Row1, r.Row2);
        out.push_back(r);
    }
    return out;
}

// --- recording spreadsheet ---

void TRecordingSpreadsheet::Open(TGetBookMode& Mode, int32_t& Col0, int32_t& Row0) {
    // Without an open book every mode turns into bmNewBook, and the caller sees that through the
    // reference. The log line below holds the mode after this change.
    if (Mode == bmNewBook || OpenBooks <= 0) {
        Mode = bmNewBook;
        ++OpenBooks;
        Col0 = Row0 = 1;
    } else if (Mode == bmNewSheet) {
        Col0 = Row0 = 1;
    } else {
        Col0 = ActiveCol;
        Row0 = ActiveRow;
    }
    Calls.push_back("Open " + std::to_string(Mode));
}
void TRecordingSpreadsheet::BeginTransfer() {
    Interactive = false;
    Calls.push_back("BeginTransfer");
}
void TRecordingSpreadsheet::SetNumberFormat(const std::string& Ranges, const std::string& Format) {
    // Logged before the ranges are parsed, so a malformed address still leaves its line in Calls
    // when ParseRanges throws.
    Calls.push_back("NumberFormatLocal " + Ranges + " = " + Format);
    ForCells(Ranges, [&](TSheetCell& c) { c.NumberFormat = Format; });
}
double TRecordingSpreadsheet::ColumnWidth(int32_t SheetCol) {
    auto it = ColumnWidths.find(SheetCol);
    // A column that was never set reports the usual default width of 8.43. The query adds no line
    // to Calls.
    return it == ColumnWidths.end() ? 8.43 : it->second;
}
void TRecordingSpreadsheet::SetColumnWidth(int32_t SheetCol, double Width) {
    Calls.push_back("ColumnWidth " + ExcelColumnName(SheetCol) + " = " + std::to_string(Width));
    ColumnWidths[SheetCol] = Width;
}
void TRecordingSpreadsheet::SetValues(int32_t Col0, int32_t Row0,
                                      const std::vector<std::vector<std::string>>& Values) {
    Calls.push_back("Value " + ExcelCellName(Col0, Row0) + " rows " + std::to_string(Values.size()));
    for (size_t r = 0; r < Values.size(); ++r)
        for (size_t c = 0; c < Values[r].size(); ++c)
            Cells[{Col0 + int32_t(c), Row0 + int32_t(r)}].Value = Values[r][c];
}
// Font name and size are kept once for the whole sheet; the range appears only in the log.
void TRecordingSpreadsheet::SetFont(const std::string& Range, const std::string& Name, int Size) {
    Calls.push_back("Font " + Range + " = " + Name + " " + std::to_string(Size));
    FontName = Name;
    FontSize = Size;
}
void TRecordingSpreadsheet::SetBorders(const std::string& Range, int LineStyle) {
    Calls.push_back("Borders " + Range + " = " + std::to_string(LineStyle));
    ForCells(Range, [&](TSheetCell& c) { c.Border = LineStyle != 0; });
}
void TRecordingSpreadsheet::SetAlignment(const std::string& Ranges, int Horizontal, int Vertical) {
    Calls.push_back("Alignment " + Ranges + " = " + std::to_string(Horizontal) + " " +
                    std::to_string(Vertical));
    ForCells(Ranges, [&](TSheetCell& c) {
        if (Horizontal)
            c.HAlign = Horizontal;
        if (Vertical)
            c.VAlign = Vertical;
    });
}
void TRecordingSpreadsheet::SetFontColor(const std::string& Ranges, uint32_t Rgb) {
    Calls.push_back("Font.Color " + Ranges + " = " + std::to_string(Rgb));
    ForCells(Ranges, [&](TSheetCell& c) {
        c.FontColor = Rgb;
        // Colour 0 is a valid black, so the flag is what tells a coloured cell from an untouched
        // one.
        c.HasFontColor = true;
    });
}
void TRecordingSpreadsheet::MergeCells(const std::string& Ranges) {
    Calls.push_back("MergeCells " + Ranges);
    // Rectangles are only collected, in call order; the cells beneath keep their values.
    for (const auto& r : ParseRanges(Ranges))
        Merges.push_back(r);
}
void TRecordingSpreadsheet::EndTransfer() {
    Interactive = true;
    Calls.push_back("EndTransfer");
}

} // namespace kel
