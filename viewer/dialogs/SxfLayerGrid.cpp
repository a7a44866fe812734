/*
 * Shows the entries of an SXF settings table as grid rows and writes the edited cells back into
 * the same table. DispAll refreshes the line lists, sizes the grid, fills it through DispRow and
 * drops columns that no shown entry uses, while GetData walks the same rows in the other
 * direction. Both rely on EntryOfRow for the entry behind a row and on GetCol for the present
 * position of a logical column, so FTopItem and FColList must agree with what the grid holds. The
 * bits of an entry's mode decide which cells are open; closed cells are marked special and are
 * skipped on the way back. The event methods change grid cells and then notify the host, and
 * CheckClicked also stores the grid first.
 */
#include "viewer/dialogs/SxfLayerGrid.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Drop-down lists of the grid: line types and widths are other value
// lists 2 and 3 (control types 259 and 260).
constexpr std::int32_t kCtLineType = ctOther1 + 2;
constexpr std::int32_t kCtLineWidth = ctOther1 + 3;
constexpr int kOtLineType = 2, kOtLineWidth = 3;

constexpr std::uint16_t kFmtColor = 0x8500, kFmtName = 0x8000, kFmtSize = ckInput | ckLength;

struct TColFormat {
    std::uint16_t Word;
    std::int32_t Ctrl;
};
// Indexed by logical column, so the order must follow the values of TCOlFLG: entry 3 is the line
// type, entry 4 the line width.
constexpr TColFormat kFormats[8] = {{0, ctCheck},     {kFmtColor, ctButton}, {kFmtName, ctNone},
                                    {0, kCtLineType}, {0, kCtLineWidth},     {kFmtName, ctNone},
                                    {0, ctFontName},  {kFmtSize, ctNone}};

// The special mark matters more than the cleared text: GetData and IsCellUsed test it, so the
// empty string never reaches the table and the entry keeps its value.
void CloseCell(TKelGridModel& G, std::int32_t c, std::int32_t r) {
    G.SetCtrlType(c, r, ctNone);
    G.SetCellType(c, r, ckSpecial);
    G.SetCells(c, r, "");
}

// Overwrites the cell type, which also takes back an earlier CloseCell. The index l is not checked
// and must be 0 to 7.
void OpenCell(TKelGridModel& G, std::int32_t c, std::int32_t r, TCOlFLG l) {
    G.SetCellType(c, r, kFormats[l].Word);
    G.SetCtrlType(c, r, kFormats[l].Ctrl);
}

} // namespace

// Bits outside 0 to 15 answer false, which also keeps the shift in range. A mode of 6 has bits 1
// and 2 set, so columns 1 and 2 are in use.
bool HasMode(const TSxfSetLAYER& Entry, int Bit) noexcept {
    return Bit >= 0 && Bit <= 15 && (Entry.mode & (1u << Bit)) != 0;
}

// The grid is held by reference and must outlive this object.
TSxfLayerGrid::TSxfLayerGrid(TKelGridModel& Grid) : FGrid(Grid) {
    FGrid.EditStyle().Length().SetSKeta(2);
    GridInit();
}

// A stored top outside the table counts as 0, so the first row shows the first entry even after
// the table has become shorter.
std::int32_t TSxfLayerGrid::TopItem() const {
    const std::int32_t n = FTable ? FTable->Count() : 0;
    return FTopItem < 0 || FTopItem >= n ? 0 : FTopItem;
}

// A negative or too large bottom means the last entry. With no table or an empty one the result is
// -1, below TopItem, so loops from top to bottom do not run.
std::int32_t TSxfLayerGrid::BottomItem() const {
    const std::int32_t n = FTable ? FTable->Count() : 0;
    return FBottomItem < 0 || FBottomItem >= n ? n - 1 : FBottomItem;
}

void TSxfLayerGrid::SetDataX(TCSXFSetLAYERS* Table) {
    FTable = Table;
    // The snapshot is taken only while none is held. Handing over a table again, or another one,
    // keeps the first snapshot as the base for Modified until NewData, GridInit or
    // UpdateBackupData clears it.
    if (FTable && FBak.empty()) {
        TMemoryStream m;
        FTable->SaveToStream(m);
        FBak = m.Bytes();
    }
    DispAll();
}

void TSxfLayerGrid::SetData(TCSXFSetLAYERS* Table, std::int32_t Top, std::int32_t Bottom) {
    // The range has to be stored before SetDataX, because the display it starts reads both ends.
    FTopItem = Top;
    FBottomItem = Bottom;
    SetDataX(Table);
}

void TSxfLayerGrid::UpdateBackupData() {
    FBak.clear();
    // Stores the grid in the table first, so that edits still standing only in cells become part
    // of the new snapshot. Without a table the backup stays empty.
    if (!GetData())
        return;
    TMemoryStream m;
    FTable->SaveToStream(m);
    FBak = m.Bytes();
}

// Not a pure query: the grid is written into the table before the serialised bytes are compared
// with the snapshot.
bool TSxfLayerGrid::Modified() {
    if (!GetData())
        return false;
    TMemoryStream m;
    FTable->SaveToStream(m);
    return m.Bytes() != FBak;
}

// Counts the present columns in front of Flag. With logical column 1 deleted, Flag 3 finds columns
// 0 and 2 before it and gives grid column 2; a deleted column gives -1.
std::int32_t TSxfLayerGrid::GetCol(TCOlFLG Flag) const {
    if (!ColPresent(Flag))
        return -1;
    std::int32_t n = 0;
    for (int l = 0; l < Flag; ++l)
        n += FColList[static_cast<std::size_t>(l)] ? 1 : 0;
    return n;
}

TCOlFLG TSxfLayerGrid::LogicalOfCol(std::int32_t ACol) const {
    for (int l = 0; l < 8; ++l)
        if (GetCol(static_cast<TCOlFLG>(l)) == ACol)
            return static_cast<TCOlFLG>(l);
    return COL_GrayBox; // no logical column
}

// The grid position is taken before the flag is cleared, since GetCol answers -1 afterwards.
// Column 0 carries the name and the check box and is never removed.
bool TSxfLayerGrid::DeleteCol(TCOlFLG Flag) {
    const std::int32_t c = GetCol(Flag);
    if (c < 0 || Flag == COL_CHECKBOX)
        return false;
    FGrid.DeleteCol(c, 1);
    FColList[static_cast<std::size_t>(Flag)] = false;
    return true;
}

void TSxfLayerGrid::DeleteCols(std::uint32_t Bits) {
    // Bit 0 is ignored. Deleting in rising order works because DeleteCol asks GetCol for the
    // shifted position each time.
    for (int l = 1; l < 8; ++l)
        if (Bits & (1u << l))
            DeleteCol(static_cast<TCOlFLG>(l));
}

void TSxfLayerGrid::SetSymbolMode(bool v) {
    FSymbolMode = v;
    if (FTable) {
        UpdateLineList(COL_LineType);
        UpdateLineList(COL_LineWidth);
    }
}

// A null pointer leaves that part of the table as it is. The tables are copied in first because
// the lists are rebuilt from them.
void TSxfLayerGrid::UpdatePen(const TSXFLineStyles* Styles, const TSXFLineWidths* Widths) {
    if (!FTable)
        return;
    if (Styles)
        FTable->LineStyles = *Styles;
    if (Widths)
        FTable->LineWidths = *Widths;
    UpdateLineList(COL_LineType);
    UpdateLineList(COL_LineWidth);
}

void TSxfLayerGrid::GridInit() {
    FTopItem = 0;
    FBottomItem = -1;
    FBak.clear();
    // Must go together with the column count of 8 below: the only place where deleted columns
    // become present again, so a table that needs them calls for GridInit before it is shown.
    FColList.fill(true);
    FGrid.SetFixedCols(0);
    FGrid.SetColCount(8);
    FGrid.SetRowCount(2);
    FGrid.SetFixedRows(1);
    for (int l = 0; l < 8; ++l) {
        FGrid.SetCells(l, 0, kSxfLayerColTitles[l]);
        // Row 1 is formatted although no entry is shown yet, as the grid keeps one body row below
        // the titles even when empty.
        OpenCell(FGrid, l, 1, static_cast<TCOlFLG>(l));
        FGrid.SetCells(l, 1, "");
    }
}

std::vector<std::string> TSxfLayerGrid::ItemTexts(const TSxfStringList& L) const {
    std::vector<std::string> out;
    out.reserve(L.size());
    for (const auto& i : L)
        out.push_back(FromAnsi(i.Text));
    return out;
}

// In symbol mode the table stores the code held in an item's Object, not its place in the list. If
// the item at index 4 has Object 20, the value 20 gives position 4.
std::int32_t TSxfLayerGrid::PositionOf(const TSxfStringList& L, std::int32_t Value) const {
    if (!FSymbolMode)
        return Value;
    for (std::size_t i = 0; i < L.size(); ++i)
        if (L[i].Object == Value)
            return static_cast<std::int32_t>(i);
    return Value;
}

// The drop-down cells hold positions in a list shared by the whole column. Their positions are
// therefore read before the list is exchanged and set again afterwards; what is kept is the
// position, not the text that stood there.
bool TSxfLayerGrid::UpdateLineList(TCOlFLG Flag) {
    if (!FTable || (Flag != COL_LineType && Flag != COL_LineWidth))
        return false;
    TSxfStringList l;
    if (Flag == COL_LineType)
        FTable->GetStringLineStyle(l, FUseCustomStyle, FSymbolMode);
    else
        FTable->GetStringLineWidth(l, FUseCustomStyle, FSymbolMode);
    if (l.empty())
        return false;
    TSxfStringList& cur = Flag == COL_LineType ? FLineTypes : FLineWidthItems;
    const int other = Flag == COL_LineType ? kOtLineType : kOtLineWidth;
    const auto texts = ItemTexts(l);
    // Taken by reference, so the assignment further down replaces the grid's own list.
    auto& gridList = FGrid.ValueList().OtherValues().GetOtherValue(other);
    if (texts == gridList) {
        // Equal texts may still carry other Object codes, so the item list is renewed even when
        // the grid needs no change.
        cur = l;
        return false;
    }
    const std::int32_t c = GetCol(Flag);
    // -1 marks rows without a drop-down or without a choice; these are not written again. Index 0,
    // the title row, stays unused.
    std::vector<std::int32_t> pos(static_cast<std::size_t>(FGrid.RowCount()), -1);
    if (c >= 0)
        for (std::int32_t r = 1; r < FGrid.RowCount(); ++r)
            if (FGrid.HasDropDown(c, r))
                pos[static_cast<std::size_t>(r)] = FGrid.GetItemIndex(c, r);
    gridList = texts;
    cur = l;
    if (c >= 0)
        for (std::int32_t r = 1; r < FGrid.RowCount(); ++r)
            if (FGrid.HasDropDown(c, r) && pos[static_cast<std::size_t>(r)] >= 0)
                FGrid.SetItemIndex(c, r, pos[static_cast<std::size_t>(r)]);
    return true;
}

// The line lists come first because DispRow selects items by their position in them. Columns are
// only ever removed here; one that was dropped earlier does not return when a later table uses it.
void TSxfLayerGrid::DispAll() {
    if (!FTable)
        return;
    UpdateLineList(COL_LineType);
    UpdateLineList(COL_LineWidth);
    const std::int32_t top = TopItem(), bottom = BottomItem();
    // One row for each entry plus the titles: top 0 and bottom 4 give 6 rows. The minimum of 2
    // keeps a body row when nothing is shown.
    FGrid.SetRowCount(std::max(bottom - top + 2, 2));
    for (std::int32_t r = 1; r < FGrid.RowCount(); ++r)
        DispRow(r);
    // A column stays if at least one entry of the shown range has its mode bit; entries outside
    // the range do not count.
    for (int l = 1; l < 8; ++l) {
        bool used = false;
        for (std::int32_t i = top; i <= bottom && !used; ++i)
            used = HasMode(FTable->GetLAYER(i), l);
        if (!used)
            DeleteCol(static_cast<TCOlFLG>(l));
    }
}

// Fills one row from the table and does not read the cells, so edits not yet stored by GetData are
// lost. A row without a valid entry is left as it stands.
void TSxfLayerGrid::DispRow(std::int32_t Row) {
    if (!FTable)
        return;
    const std::int32_t i = EntryOfRow(Row);
    if (!FTable->ValidIndex(i))
        return;
    const TSxfSetLAYER e = FTable->GetLAYER(i);
    FGrid.SetCellType(0, Row, 0);
    FGrid.SetCells(0, Row, FromAnsi(e.name));
    const bool check = HasMode(e, COL_CHECKBOX);
    const bool grey = HasMode(e, COL_GrayBox) || HasMode(e, COL_GrayBox2);
    const bool box = check || grey;
    // An entry with both kinds of bit gets the box that can be clicked; the grey one is shown only
    // without COL_CHECKBOX.
    FGrid.SetCtrlType(0, Row, check ? ctCheck : grey ? ctCheckDisabled : ctNone);
    const bool on = FTable->GetChecked(i);
    if (box)
        FGrid.SetChecked(0, Row, on);
    for (int l = 1; l < 8; ++l) {
        const auto flag = static_cast<TCOlFLG>(l);
        const std::int32_t c = GetCol(flag);
        if (c < 0)
            continue;
        // An unchecked box closes every cell of the row, whatever the mode says. An entry without
        // any box is ruled by its mode bits alone.
        if ((box && !on) || !HasMode(e, l)) {
            CloseCell(FGrid, c, Row);
            continue;
        }
        // Opening comes before filling, because the line and font cases below work on the
        // drop-down that OpenCell gives the cell.
        OpenCell(FGrid, c, Row, flag);
        switch (flag) {
        case COL_Color:
            FGrid.SetCells(c, Row, std::to_string(e.Color));
            break;
        case COL_LineName:
            FGrid.SetCells(c, Row, FromAnsi(e.LineName));
            break;
        case COL_LineType:
            // Symbol mode looks the stored code up in the item list; otherwise the table itself
            // supplies the position through GetLineType2. GetData uses the matching pair on the
            // way back.
            FGrid.SetItemIndex(c, Row,
                               FSymbolMode ? PositionOf(FLineTypes, e.LineType) : FTable->GetLineType2(i));
            break;
        case COL_LineWidth:
            FGrid.SetItemIndex(
                c, Row, FSymbolMode ? PositionOf(FLineWidthItems, e.LineWidth) : FTable->GetLineWidth2(i));
            break;
        case COL_MojiName:
            FGrid.SetCells(c, Row, FromAnsi(e.MojiName));
            break;
        case COL_MojiFont: {
            const auto fonts = FGrid.GetStringItems(c, Row);
            const std::string f = FromAnsi(e.MojiFont);
            const bool known = std::find(fonts.begin(), fonts.end(), f) != fonts.end();
            if (known)
                FGrid.SetCells(c, Row, f);
            else
                FGrid.SetItemIndex(c, Row, 0);
            break;
        }
        case COL_MojiSize:
            FGrid.SetValue(c, Row, FTable->GetMojiSize_D(i));
            break;
        default:
            break;
        }
    }
}

// Writes into the table that was handed over, not into a copy, and returns that same pointer. Only
// entries with a row in the grid are touched.
TCSXFSetLAYERS* TSxfLayerGrid::GetData() {
    if (!FTable)
        return nullptr;
    for (std::int32_t r = 1; r < FGrid.RowCount(); ++r) {
        const std::int32_t i = EntryOfRow(r);
        if (!FTable->ValidIndex(i))
            continue;
        const TSxfSetLAYER e = FTable->GetLAYER(i);
        // Grey boxes are display only, so their state is not stored from the grid.
        if (HasMode(e, COL_CHECKBOX))
            FTable->SetChecked(i, FGrid.GetChecked(0, r));
        for (int l = 1; l < 8; ++l) {
            const auto flag = static_cast<TCOlFLG>(l);
            const std::int32_t c = GetCol(flag);
            // Skips columns that are deleted, unused by the entry or closed. An unchecked entry
            // thus keeps its colour, names and line settings and shows them again once it is
            // checked.
            if (c < 0 || !HasMode(e, l) || FGrid.IsSpecial(c, r))
                continue;
            switch (flag) {
            case COL_Color:
                FTable->SetColor(i, FGrid.GetIntValue(c, r));
                break;
            case COL_LineName:
                FTable->SetLineName(i, ToAnsi(FGrid.GetCells(c, r)));
                break;
            case COL_LineType: {
                const std::int32_t p = FGrid.GetItemIndex(c, r);
                // No choice in the drop-down leaves the entry's line type untouched.
                if (p < 0)
                    break;
                // The position is turned back into the item's code here. The size test keeps the
                // index inside FLineTypes, and a position beyond it stores nothing.
                if (FSymbolMode && p < static_cast<std::int32_t>(FLineTypes.size()))
                    FTable->SetLineType(i, FLineTypes[static_cast<std::size_t>(p)].Object);
                else if (!FSymbolMode)
                    FTable->SetLineType2(i, p);
                break;
            }
            case COL_LineWidth: {
                const std::int32_t p = FGrid.GetItemIndex(c, r);
                if (p < 0)
                    break;
                if (FSymbolMode && p < static_cast<std::int32_t>(FLineWidthItems.size()))
                    FTable->SetLineWidth(i, FLineWidthItems[static_cast<std::size_t>(p)].Object);
                else if (!FSymbolMode)
                    FTable->SetLineWidth2(i, p);
                break;
            }
            case COL_MojiName:
                FTable->SetMojiName(i, ToAnsi(FGrid.GetCells(c, r)));
                break;
            case COL_MojiFont:
                // A font the list does not offer keeps the entry's font.
                if (FGrid.GetItemIndex(c, r) >= 0)
                    FTable->SetMojiFont(i, ToAnsi(FGrid.GetCells(c, r)));
                break;
            case COL_MojiSize:
                FTable->SetMojiSize_D(i, FGrid.GetValue(c, r));
                break;
            default:
                break;
            }
        }
    }
    return FTable;
}

// The special mark is read last, after the column and the row are known to lie in the grid. The
// title row never counts as used.
bool TSxfLayerGrid::IsCellUsed(TCOlFLG Flag, std::int32_t Row) const {
    const std::int32_t c = GetCol(Flag);
    return FTable && c >= 0 && FGrid.IsCellInGrid(c, Row) && Row >= 1 && !FGrid.IsSpecial(c, Row);
}

bool TSxfLayerGrid::IsComboCell(TCOlFLG Flag, std::int32_t Row) const {
    return IsCellUsed(Flag, Row) && FGrid.HasDropDown(GetCol(Flag), Row);
}

// Turns list positions into numbers by skipping one value: style position 14 stays 14 but 15
// becomes 16, and width position 8 stays 8 but 9 becomes 10. Those are the first user entries
// named in SxfLineMasters.h. No choice (-1) gives 0, as does a cell that is not an open drop-down.
void TSxfLayerGrid::SampleStyle(std::int32_t Row, std::int32_t& Style, std::int32_t& Width) const {
    Style = Width = 0;
    if (IsComboCell(COL_LineType, Row)) {
        const std::int32_t p = FGrid.GetItemIndex(GetCol(COL_LineType), Row);
        Style = p > 14 ? p + 1 : std::max(p, 0);
    }
    if (IsComboCell(COL_LineWidth, Row)) {
        const std::int32_t p = FGrid.GetItemIndex(GetCol(COL_LineWidth), Row);
        Width = p > 8 ? p + 1 : std::max(p, 0);
    }
}

void TSxfLayerGrid::ColorCellLeft(std::int32_t ACol, std::int32_t ARow) {
    if (LogicalOfCol(ACol) != COL_Color || !IsCellUsed(COL_Color, ARow))
        return;
    const std::int32_t v = FGrid.GetIntValue(ACol, ARow);
    const std::int32_t ok = TCSXFSetLAYERS::ChkColor(v);
    // The empty test is needed on its own, since the number read from an empty cell could pass
    // ChkColor unchanged and leave the cell blank.
    if (ok != v || FGrid.GetCells(ACol, ARow).empty())
        FGrid.SetCells(ACol, ARow, std::to_string(ok));
}

bool TSxfLayerGrid::KeyAllowed(std::int32_t ACol, const std::string& CellText, char32_t Key) const {
    const TCOlFLG l = LogicalOfCol(ACol);
    // Covers editing keys that arrive as characters, such as Backspace (8) and Delete (0x7F).
    const bool control = Key < 0x20 || Key == 0x7F;
    const bool digit = Key >= '0' && Key <= '9';
    if (l == COL_Color)
        return digit || control;
    if (l == COL_MojiSize) {
        // With "2" in the cell a point is accepted, with "2.5" it is refused.
        if (Key == '.')
            return CellText.find('.') == std::string::npos;
        return digit || control;
    }
    return true;
}

void TSxfLayerGrid::CheckClicked(std::int32_t Row) {
    if (!FTable)
        return;
    // The new check state and any open edits must be in the table before rows are redrawn, because
    // DispRow takes everything from there.
    GetData();
    DispRow(Row);
    // The rows directly below with the COL_GrayBox2 bit are redrawn along with the clicked one.
    // The first row without that bit ends the run, even if more follow later.
    for (std::int32_t r = Row + 1; r < FGrid.RowCount(); ++r) {
        const std::int32_t i = EntryOfRow(r);
        if (!FTable->ValidIndex(i) || !HasMode(FTable->GetLAYER(i), COL_GrayBox2))
            break;
        DispRow(r);
    }
    Notify();
}

void TSxfLayerGrid::ComboChosen(std::int32_t ACol, std::int32_t ARow, std::int32_t Index) {
    if (!FTable)
        return;
    const TCOlFLG l = LogicalOfCol(ACol);
    if (l != COL_LineType && l != COL_LineWidth && l != COL_MojiFont)
        return;
    const TGridRect s = FGrid.Selection();
    // The chosen cell is set on its own because it may lie outside the selection.
    if (IsComboCell(l, ARow))
        FGrid.SetItemIndex(ACol, ARow, Index);
    // Starts at row 1 so that a selection reaching into the titles leaves them alone. Only ACol is
    // changed, even when the selection spans more columns.
    for (std::int32_t r = std::max(1, s.Top); r <= s.Bottom && r < FGrid.RowCount(); ++r)
        if (IsComboCell(l, r))
            FGrid.SetItemIndex(ACol, r, Index);
    Notify();
}

void TSxfLayerGrid::ColorChosen(std::int32_t ACol, std::int32_t ARow, std::int32_t Number) {
    if (!FTable || LogicalOfCol(ACol) != COL_Color)
        return;
    // Choosing the number already there ends the call: the other selected rows stay as they are
    // and the host is not notified.
    if (FGrid.GetIntValue(ACol, ARow) == Number)
        return;
    FGrid.SetCells(ACol, ARow, std::to_string(Number));
    const TGridRect s = FGrid.Selection();
    // Selected rows follow only when the selection includes the column of the chosen cell;
    // otherwise just that one cell changes.
    if (ACol >= s.Left && ACol <= s.Right)
        for (std::int32_t r = std::max(1, s.Top); r <= s.Bottom && r < FGrid.RowCount(); ++r)
            if (IsCellUsed(COL_Color, r))
                FGrid.SetCells(ACol, r, std::to_string(Number));
    Notify();
}

bool TSxfLayerGrid::WheelDown(bool LastRowVisible) {
    if (!FTable)
        return false;
    const TCOlFLG l = LogicalOfCol(FGrid.Col());
    for (std::int32_t r = FGrid.Row() + 1; r < FGrid.RowCount(); ++r)
        if (l == COL_CHECKBOX || IsCellUsed(l, r) || l == COL_GrayBox) {
            FGrid.FocusCell(FGrid.Col(), r, true);
            return true;
        }
    // No further row can take the focus. The host is asked to scroll only while rows remain below
    // the view; false tells the caller that the step was not used.
    if (!LastRowVisible && OnScroll) {
        OnScroll(1);
        return true;
    }
    return false;
}

bool TSxfLayerGrid::WheelUp(std::int32_t VisibleTopRow, std::int32_t VisibleBottomRow) {
    if (!FTable)
        return false;
    const TCOlFLG l = LogicalOfCol(FGrid.Col());
    // Ends at row 1, so the focus never moves onto the titles.
    for (std::int32_t r = FGrid.Row() - 1; r >= 1; --r)
        if (l == COL_CHECKBOX || IsCellUsed(l, r) || l == COL_GrayBox) {
            FGrid.FocusCell(FGrid.Col(), r, true);
            return true;
        }
    // Moving the view up by one pushes its last row out. The focused row must therefore lie above
    // that last row, or it would leave the view.
    if (VisibleTopRow > 1 && FGrid.Row() < VisibleBottomRow && OnScroll) {
        OnScroll(-1);
        return true;
    }
    return false;
}

// Adds one grid line for each row, one more for the outer edge and 2 extra. Three rows of 20 with
// lines of 1 need 3 + 3 × 21 = 66.
std::int32_t TSxfLayerGrid::GridNeedHeight() const {
    std::int32_t h = FGrid.GridLineWidth() + 2;
    for (std::int32_t r = 0; r < FGrid.RowCount(); ++r)
        h += FGrid.RowHeights(r) + FGrid.GridLineWidth();
    return h;
}

std::int32_t TSxfLayerGrid::GridNeedWidth() const {
    std::int32_t w = FGrid.GridLineWidth() + 2;
    // Deleted columns are no longer in the grid's count, so the width shrinks with them.
    for (std::int32_t c = 0; c < FGrid.ColCount(); ++c)
        w += FGrid.ColWidths(c) + FGrid.GridLineWidth();
    return w;
}

} // namespace kel
