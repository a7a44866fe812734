#pragma once
// The data grid's logic without a toolkit: the texts, the 16-bit cell type
// words, control types, merged rectangles, titles and styles of every cell;
// formatting and reading of values; Enter and arrow movement; inserting,
// deleting, exchanging and sorting lines; clipboard blocks and CSV; the
// declared form properties; the spreadsheet transfer. The Qt grid
// (ui/KelGrid.h) draws it and feeds it keys and mouse; tests drive it alone.
//
// Cell texts are stored single-line: CR, LF, TAB and the backslash itself
// are escaped as backslash sequences; drawing, copying, CSV and measuring
// unescape them.
#include "engine/controls/EditStyle.h"
#include "engine/controls/GridCellsStyle.h"
#include "engine/controls/GridStorage.h"
#include "engine/controls/ValueList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kel {

// The cell type word: bit 15 input allowed, bits 8-14 the kind, bits 0-7
// the station setting of a station cell.
inline constexpr uint16_t ckInput = 0x8000;
inline constexpr uint16_t ckString = 0x0000;
inline constexpr uint16_t ckLength = 0x0100;
inline constexpr uint16_t ckHeight = 0x0200;
inline constexpr uint16_t ckAxis = 0x0300;
inline constexpr uint16_t ckParam = 0x0400;
inline constexpr uint16_t ckInteger = 0x0500;
inline constexpr uint16_t ckSlope = 0x0600;
inline constexpr uint16_t ckDeg = 0x0700;
inline constexpr uint16_t ckStation = 0x0800;
inline constexpr uint16_t ckSpecial = 0x7000;
inline constexpr uint16_t CellKind(uint16_t w) {
    return w & 0x7F00;
}
inline constexpr bool IsValueKind(uint16_t kind) {
    return kind >= ckLength && kind <= ckStation;
}

// Control types.
inline constexpr int32_t ctNone = 0;
inline constexpr int32_t ctCheck = 1;
inline constexpr int32_t ctCheckDisabled = 2;
inline constexpr int32_t ctValueList = 256;
inline constexpr int32_t ctOther1 = 257; // .. ctOther8 = 264
inline constexpr int32_t ctFontName = 265;
inline constexpr int32_t ctOther9 = 266; // .. ctOther32 = 289
inline constexpr int32_t ctButton = 512;

enum TMGRetKeyAlign : uint8_t { mgNorm, mgTabCol, mgTabRow };
enum TMGFillType : uint8_t { ftNone, ftRow, ftCol, ftBoth };
enum TPopupMergeStyle : uint8_t { psNone, psMergeTop, psMergeBottom, psAuto };
enum TPopupOption : uint8_t { poCut, poCopy, poPaste, poCopyAll, poCopyAllWithTitle, poSendExcel, poSaveCSV };
using TPopupOptions = uint32_t; // bit set of TPopupOption
inline constexpr TPopupOptions kAllPopupOptions = 0x7F;
enum TMGClipboardAction : uint8_t { maCut, maCopy, maPaste };
enum TGetBookMode : uint8_t { bmNewBook, bmNewSheet, bmCurrent };
enum TFormatForm : uint8_t { ffDisplay, ffEditor };

// Grid options (bit set).
enum TGridOption : uint32_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = uint32_t;

struct TGridPos {
    int32_t Col = 0, Row = 0;
};

class TKelGridModel;
class ISpreadsheet;
// Pos1 against Pos2; must honour Ascending itself.
using TMGCompareEx = std::function<int(TKelGridModel& Sender, TGridPos Pos1, TGridPos Pos2, bool Ascending)>;

// What the grid needs from its window: repainting, the in-place editor,
// messages, the clipboard and text measuring. The defaults serve tests and
// grids without a window (an in-memory clipboard, 8 pixels per column).
class IGridHost {
public:
    virtual ~IGridHost() = default;
    virtual void InvalidateCells(const TGridRect&) {}
    virtual void InvalidateAll() {}
    // The editor must show (On) or hide, and reload its text from the model.
    virtual void EditorChanged(bool /*On*/) {}
    // A modal error message ("エラー", error icon, OK).
    virtual void ShowError(const std::string& Message) { LastError = Message; }
    virtual std::string ClipboardText() { return Clipboard; }
    virtual void SetClipboardText(const std::string& Text) { Clipboard = Text; }
    // Width in pixels of a one-line text in the grid's font.
    virtual int TextWidth(const std::string& Text);
    // Enter on the last input cell with FocusChange: move to the next control.
    virtual void FocusNextControl() { ++FocusNextRequests; }

    std::string Clipboard;
    std::string LastError;
    int FocusNextRequests = 0;
};

// Stored-text escapes: CR LF and CR, LF, TAB and '\' become "\r", "\n",
// "\t" and "\\"; unescaping reverses them and keeps the character after any
// other backslash.
std::string EscapeCellText(const std::string& Text);
std::string UnescapeCellText(const std::string& Text);
// One field of a clipboard (Separator TAB) or CSV (Separator ',') line:
// quoted, with quotes doubled, when it holds a TAB, CR, LF, quote or the
// separator, so that every such text reads back as one field.
std::string QuoteField(const std::string& Text, char Separator);

class TKelGridModel {
public:
    TKelGridModel();
    TKelGridModel(const TKelGridModel&) = delete;
    TKelGridModel& operator=(const TKelGridModel&) = delete;
    virtual ~TKelGridModel() = default;

    void SetHost(IGridHost* Host) { FHost = Host ? Host : &FDefaultHost; }
    IGridHost& Host() const { return *FHost; }

    // --- dimensions ---
    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }
    int32_t FixedCols() const { return FFixedCols; }
    int32_t FixedRows() const { return FFixedRows; }
    // New lines take the types of the last old line and, with CanReformat,
    // show formatted values.
    void SetColCount(int32_t Value);
    void SetRowCount(int32_t Value);
    void SetFixedCols(int32_t Value);
    void SetFixedRows(int32_t Value);
    int32_t ColWidths(int32_t ACol) const;
    int32_t RowHeights(int32_t ARow) const;
    void SetColWidths(int32_t ACol, int32_t W);
    void SetRowHeights(int32_t ARow, int32_t H);
    int32_t DefaultColWidth() const { return FDefaultColWidth; }
    int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultColWidth(int32_t W);
    void SetDefaultRowHeight(int32_t H);
    int32_t GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int32_t W) { FGridLineWidth = W < 0 ? 0 : W; }

    // --- current cell, selection, focus ---
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    TGridRect Selection() const { return FSelection; }
    void SetSelection(const TGridRect& R) { FSelection = R; }
    // Focused: the grid or its editor has the keyboard focus. EditorText is
    // what the in-place editor shows while it stands on the current cell.
    bool Focused() const { return FFocused; }
    void SetFocused(bool v) { FFocused = v; }
    bool EditorActive() const { return FEditorActive; }
    void SetEditorActive(bool v) { FEditorActive = v; }
    const std::string& EditorText() const { return FEditorText; }
    void SetEditorText(const std::string& t) { FEditorText = t; }
    bool RangeDragging() const { return FRangeDrag; }
    void SetRangeDragging(bool v) { FRangeDrag = v; }

    // --- options and properties ---
    TGridOptions Options() const { return FOptions; }
    // goAlwaysShowEditor is added whenever goRowSelect is absent.
    void SetOptions(TGridOptions v);
    TCellsStyle& EditStyle() { return FEditStyle; }
    const TCellsStyle& EditStyle() const { return FEditStyle; }
    TBreakStaPack& BreakSta() { return FBreakSta; }
    TGridValues& ValueList() { return FValueList; }
    const TMergeRects& MergeRects() const { return FMergeRects; }
    TStringsCollection& ColTitles() { return FColTitles; }
    TStringsCollection& RowTitles() { return FRowTitles; }
    void SetColTitles(const TStringsCollection& v);
    void SetRowTitles(const TStringsCollection& v);
    TMGRetKeyAlign InRetKeyAlign = mgTabCol;
    bool FocusChange = false;
    bool CanSpaceOnly = false;
    bool OutputTabStop = false;
    bool CanReformat = true;
    bool DefaultCellDrawing = true;
    bool EnableDefaultShortcut = true;
    TMGFillType FillType = ftNone;
    uint32_t FillColor = 0xFFFF00; // aqua
    uint32_t OutFontColor = 0;
    uint32_t UnselectFontColor = 0;
    int32_t DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int32_t v) { FDropDownCount = v <= 0 ? 1 : v; }
    int32_t ComboItemHeight = 16;
    TPopupMergeStyle PopupMergeStyle = psAuto;
    TPopupOptions PopupOptions = kAllPopupOptions;
    TExcelOptions ExcelOptions = 0;
    std::string Name = "KelGrid";

    // --- cells (outside the grid: empty, 0, false; writes do nothing) ---
    bool IsCellInGrid(int32_t ACol, int32_t ARow) const {
        return ACol >= 0 && ACol < FColCount && ARow >= 0 && ARow < FRowCount;
    }
    bool IsFixed(int32_t ACol, int32_t ARow) const { return ACol < FFixedCols || ARow < FFixedRows; }
    bool IsSpecial(int32_t ACol, int32_t ARow) const { return GetCellType(ACol, ARow) == ckSpecial; }
    // The stored escaped text of the cell itself.
    const std::string& StoredText(int32_t ACol, int32_t ARow) const;
    // Stores a text as it stands (no normalising), as the base string grid does.
    void SetStoredText(int32_t ACol, int32_t ARow, const std::string& Text);
    std::string GetCells(int32_t ACol, int32_t ARow) const;
    void SetCells(int32_t ACol, int32_t ARow, const std::string& Data);
    double GetValue(int32_t ACol, int32_t ARow) const;
    void SetValue(int32_t ACol, int32_t ARow, double Data);
    int32_t GetIntValue(int32_t ACol, int32_t ARow) const;
    void SetIntValue(int32_t ACol, int32_t ARow, int32_t Data) { SetValue(ACol, ARow, Data); }
    uint16_t GetCellType(int32_t ACol, int32_t ARow) const;
    void SetCellType(int32_t ACol, int32_t ARow, uint16_t Style);
    // The stored word without the input bit during a range drag or with goRowSelect.
    uint16_t EffectiveCellType(int32_t ACol, int32_t ARow) const;
    bool CanInput(int32_t ACol, int32_t ARow) const { return (GetCellType(ACol, ARow) & ckInput) != 0; }
    bool TakesInputNow(int32_t ACol, int32_t ARow) const;
    bool CanSelectCell(int32_t ACol, int32_t ARow) const;
    TGridCoord RefColRow(int32_t ACol, int32_t ARow) const;
    int32_t GetCtrlType(int32_t ACol, int32_t ARow) const;
    void SetCtrlType(int32_t ACol, int32_t ARow, int32_t nType);
    bool GetChecked(int32_t ACol, int32_t ARow) const;
    void SetChecked(int32_t ACol, int32_t ARow, bool nFlg);
    bool HasDropDown(int32_t ACol, int32_t ARow) const;
    bool HasButton(int32_t ACol, int32_t ARow) const;
    // Drop-down items of the cell; EReadError "Combobox is not arranged ..."
    // on a cell without a drop-down.
    std::vector<std::string> GetStringItems(int32_t ACol, int32_t ARow) const;
    const TValueList& GetValueItems(int32_t ACol, int32_t ARow);
    int32_t GetItemIndex(int32_t ACol, int32_t ARow) const;
    // A negative index empties the cell; one at or beyond the items writes
    // the first item.
    void SetItemIndex(int32_t ACol, int32_t ARow, int32_t Value);
    TStaNode* GetStaStyle(uint16_t ACellType);
    TBreakSta* GetBrkStyle(uint16_t ACellType);
    // True when the text of a drop-down cell is not one of its items.
    bool TextNotInItems(int32_t ACol, int32_t ARow) const;

    // --- formatting ---
    std::string FormatValue(uint16_t Word, int32_t ACol, TFormatForm Form, double Value) const;
    double ParseText(uint16_t Word, TFormatForm Form, const std::string& Text) const;
    // The editor's first text for a cell, and its text after Enter.
    std::string EditorTextFor(int32_t ACol, int32_t ARow) const;
    std::string ReformatEditorText(int32_t ACol, int32_t ARow, const std::string& Text) const;
    // Commits a value typed in the editor of the current cell.
    void CommitEditor();
    // Reads every cell and stores it again.
    void ReformatAll();

    // --- titles ---
    void DispColRowTitles(bool Flg, bool bLoaded);

    // --- navigation ---
    TGridPos NextInputCell(TMGRetKeyAlign Align, bool Backwards, int32_t ACol, int32_t ARow);
    bool MoveCell(int32_t ACol, int32_t ARow);
    // The cell beyond a run of special cells in the direction (dCol, dRow),
    // or false when the next cell is not special or nothing lies beyond.
    bool JumpOverSpecial(int dCol, int dRow, TGridPos& Target) const;
    // Enter in the grid or the editor: walks or fires OnCheckCellEvent.
    void EnterKey(bool Shift);
    // Steps of a change of the current cell (the base grid's click).
    void ClickHandling();
    // The focus entered the grid: the current cell is the one a later move leaves.
    void EnterGrid() {
        FPrevCol = FCol;
        FPrevRow = FRow;
    }
    // Sets the current cell as the base grid does when it focuses a cell.
    void FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor);
    // A mouse-down on the check box of a ctCheck cell.
    void ToggleCheck(int32_t ACol, int32_t ARow);
    // Wheel steps; true when handled.
    bool WheelDown();
    bool WheelUp();

    // --- lines ---
    void InsertRow(int32_t ARow, int32_t nCount);
    void InsertCol(int32_t ACol, int32_t nCount);
    // ERangeError for fixed lines or when no data line would remain; a
    // range past the end is cut at the end.
    void DeleteRow(int32_t ARow, int32_t nCount);
    void DeleteCol(int32_t ACol, int32_t nCount);
    void ExchangeRow(int32_t nRow1, int32_t nRow2);
    void ExchangeCol(int32_t nCol1, int32_t nCol2);
    // A line moved as the base grid's move operation does: texts and cell types
    // move, control records stay.
    void MoveRow(int32_t FromIndex, int32_t ToIndex);
    void MoveColumn(int32_t FromIndex, int32_t ToIndex);
    // Stable sort of the data rows by column nCol (columns by row nRow);
    // true when any line moved.
    bool CustomRowSortEx(const TMGCompareEx& SortProc, int32_t nCol, bool bFlg);
    bool CustomColSortEx(const TMGCompareEx& SortProc, int32_t nRow, bool bFlg);
    int MergeRectCount() const { return FMergeRects.Count(); }
    void AddMergeRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
    void DeleteMergeRect(int32_t ACol, int32_t ARow);
    void ClearMergeRect();
    bool AssignMergeRects(const TMergeRects& Src);
    TGridRect CellToMergeRect(int32_t Col, int32_t Row) const { return FMergeRects.CellToGridRect(Col, Row); }
    int32_t AdjustColWidthEx(int32_t ACol, int32_t MinW, int32_t MaxW,
                             const std::vector<std::string>* AddStrings, bool AddCtlWidth, bool SetTitles,
                             bool SetInput);
    int32_t AdjustColWidth(int32_t ACol, bool SetTitles, bool SetInput) {
        return AdjustColWidthEx(ACol, 0, 0, nullptr, false, SetTitles, SetInput);
    }
    int32_t AdjustColWidthAll(bool SetTitles, bool SetInput);
    void CalcClientSize(int32_t& cx, int32_t& cy) const;
    // Left/top of a cell block in unscrolled grid pixels (see RealBoxRect of the view).
    int32_t ColLeft(int32_t ACol) const;
    int32_t RowTop(int32_t ARow) const;

    // --- clipboard and CSV ---
    std::string BlockText(const TGridRect& R) const;
    void CopyToClipboard_Rect(const TGridRect& R);
    void CutToClipboard_Rect(const TGridRect& R);
    void PasteFromClipboard_Rect(const TGridRect& R);
    void PasteFromClipboard_Rect2(const TGridRect& R, const TTabMatrix& ACells);
    // The block in the ANSI code page, lines ended by CR LF; written to a
    // temporary file beside the target and renamed over it.
    void SaveToCsvFile(const std::string& AFileName, const TGridRect& R) const;
    TGridRect DataRect() const { return {FFixedCols, FFixedRows, FColCount - 1, FRowCount - 1}; }
    TGridRect WholeRect() const { return {0, 0, FColCount - 1, FRowCount - 1}; }

    // --- spreadsheet ---
    // Checks the program and the limits (messages through the host), then
    // transfers the grid.
    void SendExcel(TGetBookMode Mode);
    void SetSpreadsheet(ISpreadsheet* S) { FSpreadsheet = S; }
    ISpreadsheet* Spreadsheet() const { return FSpreadsheet; }

    // --- declared form properties ---
    // The ten binary or integer properties the grid stores beside its
    // published ones, by name; with an ancestor only what differs.
    std::map<std::string, std::vector<uint8_t>>
    WriteDeclaredProperties(const TKelGridModel* Ancestor = nullptr) const;
    // Reads them (dimensions and break counts already set); each property is
    // read into fresh storage and taken only when it is whole (EReadError otherwise).
    void ReadDeclaredProperties(const std::map<std::string, std::vector<uint8_t>>& Props);
    // The loading steps after a form is read.
    void Loaded();

    // --- events ---
    std::function<void(int32_t OldCol, int32_t OldRow)> OnColRowChanged;
    std::function<void(int32_t ACol, int32_t ARow)> OnCtrlMouseDown;
    std::function<void(int32_t ACol, int32_t ARow)> OnGridButtonClick;
    std::function<void(int32_t ACol, int32_t ARow, int32_t& SelectIndex)> OnComboDropDown;
    std::function<void(int32_t ACol, int32_t ARow, int32_t SelectIndex)> OnComboSelected;
    std::function<void(int32_t ACol, int32_t ARow)> OnComboCloseUp;
    std::function<void(TMGClipboardAction AAction, const TGridRect& R)> OnGridClipboardEvent;
    std::function<void(int32_t ACol, int32_t ARow)> OnCheckCellEvent;
    std::function<bool(int32_t ACol, int32_t ARow)> OnSelectCell;
    std::function<void()> OnClick;
    std::function<void(ISpreadsheet& Sheet, int32_t BeginCol, int32_t BeginRow)> OnSentExcel;
    // Lets a caller change a cell's text colour before it is sent (the
    // draw handler of the view); receives the colour chosen by the grid.
    std::function<void(int32_t ACol, int32_t ARow, uint32_t& Color)> OnCellFontColor;
    uint32_t FontColor = 0;
    std::string FontName = "Noto Sans CJK JP";
    int FontSize = 9;

protected:
    void StoreNormalised(int32_t ACol, int32_t ARow, const std::string& Data);
    void Resized(int32_t oldCols, int32_t oldRows);
    void Repaint(int32_t ACol, int32_t ARow);
    void SyncTitleCorner(bool fromCols);
    // After lines were deleted: the selection is the current cell and the
    // editor comes back on an input cell.
    void AfterLineChange();
    void ReshowEditor();
    int CompareCells(int32_t c1, int32_t r1, int32_t c2, int32_t r2, bool asc) const;
    bool SortLines(bool rows, const TMGCompareEx& SortProc, int32_t key, bool bFlg);
    int CharWidth() const;

    IGridHost FDefaultHost;
    IGridHost* FHost = &FDefaultHost;
    ISpreadsheet* FSpreadsheet = nullptr;
    int32_t FColCount = 0, FRowCount = 0, FFixedCols = 0, FFixedRows = 0;
    int32_t FDefaultColWidth = 64, FDefaultRowHeight = 21, FGridLineWidth = 1;
    std::vector<int32_t> FColWidths, FRowHeights;
    std::vector<std::string> FTexts; // row-major, escaped
    int32_t FCol = 0, FRow = 0;
    TGridRect FSelection{0, 0, 0, 0};
    int32_t FPrevCol = -1, FPrevRow = -1, FOldCol = -1, FOldRow = -1;
    bool FFocused = false, FEditorActive = false, FRangeDrag = false;
    std::string FEditorText;
    TGridOptions FOptions = 0;
    TCellsStyle FEditStyle;
    TCellTypeMem FCellTypes;
    TCtrlMem FCtrlTypes;
    TMergeRects FMergeRects;
    TStringsCollection FColTitles, FRowTitles;
    bool FSyncingTitles = false;
    TBreakStaPack FBreakSta;
    TGridValues FValueList;
    int32_t FDropDownCount = 8;
    int32_t FStoredCols = 0, FStoredRows = 0, FStoredFixedCols = 0, FStoredFixedRows = 0;
};

// Fills station setting No - 1 (No 1..256) of the grid from an alignment:
// pitch, notation, negative form, range, main-point stations (when asked)
// and breaks. The station decimals are raised to 6 first in every case.
struct TTeskSYU;
void SetGridStaColumn(const TTeskSYU* Syu, int No, TKelGridModel& Grid, bool WithMainPoints);

} // namespace kel
