#pragma once
// The editor of one SXF settings table as a grid: one row per table entry
// with its figure name and check box, colour, line layer, line type and
// width, text layer, font and text size, each column present only where
// the entries shown use it; what the grid writes back, the modified check
// against the table as handed over, the cell rules of its events. The Qt
// form (ui/SxfLayerGridForm.h) places it on a panel.
#include "engine/controls/GridModel.h"
#include "engine/sxf/SxfConst.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

inline constexpr const char* kSxfLayerColTitles[8] = {
    "図形", "色", "線画レイヤ名", "線種", "線幅(mm)", "文字レイヤ名", "フォント", "文字サイズ(mm)"};
inline constexpr const char* kSxfLayerNote = "※\"%d\"は線形番号(登録順)に置き換えて出力します";

// True when the bit is at most 15 and set in the entry's mode.
bool HasMode(const TSxfSetLAYER& Entry, int Bit) noexcept;

class TSxfLayerGrid {
public:
    explicit TSxfLayerGrid(TKelGridModel& Grid);

    // ---- the table
    TCSXFSetLAYERS* Table() const noexcept { return FTable; }
    void SetDataX(TCSXFSetLAYERS* Table);
    void SetData(TCSXFSetLAYERS* Table, std::int32_t Top, std::int32_t Bottom);
    // Writes the grid back into the table; the table (nullptr when unset).
    TCSXFSetLAYERS* GetData();
    void UpDateData() { DispAll(); }
    void NewData() { FBak.clear(); }
    void UpdateBackupData();
    bool Modified();

    // ---- columns
    bool ColPresent(TCOlFLG Flag) const {
        return Flag >= 0 && Flag < 8 && FColList[static_cast<std::size_t>(Flag)];
    }
    std::int32_t GetCol(TCOlFLG Flag) const;
    bool DeleteCol(TCOlFLG Flag);
    void DeleteCols(std::uint32_t Bits);
    // The master buttons follow the line-type and line-width columns.
    bool LineTypeButton() const { return ColPresent(COL_LineType); }
    bool LineWidthButton() const { return ColPresent(COL_LineWidth); }

    // ---- options
    bool UseCustomStyle() const { return FUseCustomStyle; }
    void SetUseCustomStyle(bool v) { FUseCustomStyle = v; }
    bool SymbolMode() const { return FSymbolMode; }
    void SetSymbolMode(bool v);
    void UpdatePen(const TSXFLineStyles* Styles, const TSXFLineWidths* Widths);
    std::int32_t TopItem() const;
    std::int32_t BottomItem() const;

    // ---- display
    void GridInit();
    void DispAll();
    void DispRow(std::int32_t Row);
    // Rebuilds one line list (COL_LineType or COL_LineWidth) from the table,
    // keeping every row's position; true when the grid's list changed.
    bool UpdateLineList(TCOlFLG Flag);
    const TSxfStringList& LineTypes() const { return FLineTypes; }
    const TSxfStringList& LineWidths() const { return FLineWidthItems; }

    // ---- cells
    std::int32_t EntryOfRow(std::int32_t Row) const { return TopItem() + Row - 1; }
    // The cell of the logical column is open in Row (the entry uses it).
    bool IsCellUsed(TCOlFLG Flag, std::int32_t Row) const;
    bool IsComboCell(TCOlFLG Flag, std::int32_t Row) const;
    // Style and width numbers for the colour sample of Row.
    void SampleStyle(std::int32_t Row, std::int32_t& Style, std::int32_t& Width) const;

    // ---- events
    // The current cell left a colour cell: invalid numbers become 7.
    void ColorCellLeft(std::int32_t ACol, std::int32_t ARow);
    // Keys: digits and control keys in the colour column; digits, control
    // keys and one decimal point in the text-size column; anything elsewhere.
    bool KeyAllowed(std::int32_t ACol, const std::string& CellText, char32_t Key) const;
    // A check box was clicked in Row.
    void CheckClicked(std::int32_t Row);
    // A drop-down item was chosen in (ACol, ARow): every selected row whose
    // cell in that column is a drop-down in use takes the same position.
    void ComboChosen(std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    // A colour number was chosen for (ACol, ARow).
    void ColorChosen(std::int32_t ACol, std::int32_t ARow, std::int32_t Number);
    // Wheel steps. LastRowVisible: the view shows the last row already.
    bool WheelDown(bool LastRowVisible);
    bool WheelUp(std::int32_t VisibleTopRow, std::int32_t VisibleBottomRow);
    // Rows a view could not move to: scrolling is asked of the host.
    std::function<void(int Rows)> OnScroll;
    std::function<void()> OnNotifyChange;

    std::int32_t GridNeedHeight() const;
    std::int32_t GridNeedWidth() const;

private:
    TCOlFLG LogicalOfCol(std::int32_t ACol) const;
    void Notify() {
        if (OnNotifyChange)
            OnNotifyChange();
    }
    std::vector<std::string> ItemTexts(const TSxfStringList& L) const;
    std::int32_t PositionOf(const TSxfStringList& L, std::int32_t Value) const;

    TKelGridModel& FGrid;
    TCSXFSetLAYERS* FTable = nullptr;
    std::vector<std::uint8_t> FBak;
    std::array<bool, 8> FColList{};
    std::int32_t FTopItem = 0, FBottomItem = -1;
    bool FUseCustomStyle = true;
    bool FSymbolMode = false;
    TSxfStringList FLineTypes, FLineWidthItems;
};

} // namespace kel
