#include "engine/rail/ui/TurnoutGrid.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/ui/KelGrid.h"
#include "engine/rail/Turnout.h"

#include <cmath>
#include <vector>

namespace kel {

namespace {

// One value row: column, row, label, parameter index (-1: the row is
// empty), angle cell, marked as needed, editable in every mode.
struct TGridRow {
    int32_t Col, Row;
    const char* Name;
    int Param;
    bool Angle, Mark, AlwaysInput;
};

struct TGridLayout {
    int Rows; // 0: the row count is left as it is
    std::vector<TGridRow> Cells;
};

const TGridLayout& LayoutOf(TTurnType t) {
    static const TGridLayout simple{4,
                                    {{1, 0, "θ", 0, true, true, false},
                                     {1, 1, "l1", 1, false, true, false},
                                     {1, 2, "l2", 2, false, true, false},
                                     {1, 3, "L", 3, false, false, false},
                                     {3, 0, "i", 4, false, false, false},
                                     {3, 1, "R", 5, false, false, false},
                                     {3, 2, "a", 6, false, false, false},
                                     {3, 3, "g", 7, false, false, false}}};
    static const TGridLayout asym{0,
                                  {{1, 0, "θ1", 0, true, true, false},
                                   {1, 1, "θ2", 1, true, true, false},
                                   {1, 2, "R1", 2, false, false, false},
                                   {1, 3, "R2", 3, false, false, false},
                                   {3, 0, "l1", 4, false, true, true},
                                   {3, 1, "l2", 5, false, true, true},
                                   {3, 2, "a", 6, false, false, false},
                                   {3, 3, "g", 7, false, false, false}}};
    static const TGridLayout runOver{4,
                                     {{1, 0, "θ", 0, true, true, false},
                                      {1, 1, "l1", 1, false, true, false},
                                      {1, 2, "l2", 2, false, true, false},
                                      {1, 3, "l3", 3, false, true, false},
                                      {3, 0, "L", 4, false, false, false},
                                      {3, 1, "i", 5, false, false, false},
                                      {3, 2, "", -1, false, false, false},
                                      {3, 3, "", -1, false, false, false}}};
    static const TGridLayout diamond{4,
                                     {{1, 0, "θ", 0, true, true, false},
                                      {1, 1, "l1", 1, false, false, false},
                                      {1, 2, "l2", 2, false, true, false},
                                      {1, 3, "L", 3, false, false, false},
                                      {3, 0, "i", 4, false, false, false},
                                      {3, 1, "", -1, false, false, false},
                                      {3, 2, "", -1, false, false, false},
                                      {3, 3, "", -1, false, false, false}}};
    static const TGridLayout slip{4,
                                  {{1, 0, "θ", 0, true, true, false},
                                   {1, 1, "l1", 1, false, false, false},
                                   {1, 2, "l2", 2, false, true, false},
                                   {1, 3, "l3", 3, false, false, false},
                                   {3, 0, "l4", 4, false, true, false},
                                   {3, 1, "L", 5, false, false, false},
                                   {3, 2, "i", 6, false, false, false},
                                   {3, 3, "R", 7, false, false, false}}};
    static const TGridLayout scissors{4,
                                      {{1, 0, "D", 0, false, false, false},
                                       {1, 1, "l1", 1, false, false, false},
                                       {1, 2, "l2", 2, false, false, false},
                                       {1, 3, "l", 3, false, false, false},
                                       {3, 0, "L", 4, false, false, false},
                                       {3, 1, "l", 5, false, false, false},
                                       {3, 2, "Φ", 6, true, false, false},
                                       {3, 3, "", -1, false, false, false}}};
    static const TGridLayout opposite{6,
                                      {{1, 0, "R1", 1, false, false, false},
                                       {1, 1, "R2", 2, false, false, false},
                                       {1, 2, "l2", 3, false, true, false},
                                       {1, 3, "l4", 4, false, false, false},
                                       {1, 4, "l5", 5, false, true, false},
                                       {1, 5, "l6", 6, false, false, false},
                                       {3, 0, "h2", 7, false, false, false},
                                       {3, 1, "h5", 8, false, false, false},
                                       {3, 2, "i", 9, false, false, false},
                                       {3, 3, "j", 10, false, true, false},
                                       {3, 4, "β", 11, true, true, false},
                                       {3, 5, "", -1, false, false, false}}};
    static const TGridLayout same{5,
                                  {{1, 0, "R2", 1, false, false, false},
                                   {1, 1, "l2", 2, false, true, false},
                                   {1, 2, "l4", 3, false, false, false},
                                   {1, 3, "l5", 4, false, true, false},
                                   {1, 4, "l6", 5, false, false, false},
                                   {3, 0, "h2", 6, false, false, false},
                                   {3, 1, "h5", 7, false, false, false},
                                   {3, 2, "i", 8, false, false, false},
                                   {3, 3, "j", 9, false, true, false},
                                   {3, 4, "β", 10, true, true, false}}};
    switch (t) {
    case ttAsymmetrical:
        return asym;
    case ttRunOver:
    case ttMovable:
        return runOver;
    case ttDiamond:
        return diamond;
    case ttSingle:
    case ttDouble:
        return slip;
    case ttScissors:
        return scissors;
    case ttOpposite:
        return opposite;
    case ttSame:
        return same;
    default:
        return simple;
    }
}

std::string Label(const std::string& Name, bool InputMode, bool Mark) {
    return InputMode && Mark ? Name + "(*)" : Name;
}

} // namespace

void SetGridValue(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name, double Value,
                  bool InputMode, bool Mark, uint16_t CellType) {
    AGrid.SetCells(ACol - 1, ARow, Label(Name, InputMode, Mark));
    if (Name.empty()) {
        AGrid.SetCellType(ACol, ARow, 0);
        AGrid.SetCells(ACol, ARow, "-");
        return;
    }
    const uint16_t type = InputMode ? (CellType | kTurnCellInput) : (CellType & ~kTurnCellInput);
    AGrid.SetCellType(ACol, ARow, type);
    AGrid.SetValue(ACol, ARow, Value);
}

void SetGridText(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name,
                 const std::string& Text, bool InputMode, bool Mark) {
    AGrid.SetCells(ACol - 1, ARow, Label(Name, InputMode, Mark));
    if (Name.empty()) {
        AGrid.SetCellType(ACol, ARow, 0);
        AGrid.SetCells(ACol, ARow, "-");
        return;
    }
    AGrid.SetCellType(ACol, ARow, InputMode ? kTurnCellInput : 0);
    AGrid.SetCells(ACol, ARow, Text);
}

void GetGridValue(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name, double& Value) {
    if (!Name.empty())
        Value = AGrid.GetValue(ACol, ARow);
}

void GetGridText(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name, std::string& Text) {
    if (!Name.empty())
        Text = AGrid.GetCells(ACol, ARow);
}

void DispTurnoutGrid(TTurnParamKind& ATurn, TKelGrid& AGrid, bool InputMode) {
    const TGridLayout& lay = LayoutOf(ATurn.GetTurnType());
    if (lay.Rows > 0)
        AGrid.SetRowCount(lay.Rows);
    AGrid.AdjustBoundsRect(true, true);
    for (const TGridRow& r : lay.Cells) {
        if (r.Param < 0) {
            SetGridValue(AGrid, r.Col, r.Row, "", 0, InputMode, false, 0);
            continue;
        }
        SetGridValue(AGrid, r.Col, r.Row, r.Name, ATurn.Param(r.Param), InputMode || r.AlwaysInput,
                     r.Mark && InputMode, r.Angle ? kTurnCellAngle : kTurnCellNumber);
    }
    if (!InputMode)
        return;
    const bool asym = ATurn.GetTurnType() == ttAsymmetrical;
    const int rows = lay.Rows > 0 ? lay.Rows : 4;
    const bool curve = ATurn.GetTurnType() == ttOpposite || ATurn.GetTurnType() == ttSame;
    for (int row = 0; row < rows; ++row) {
        if (row == 0)
            SetGridText(AGrid, 5, 0, "番数", ATurn.No(), true, true);
        else if (row == 1 && asym)
            SetGridText(AGrid, 5, 1, "比率", ATurn.Ratio(), true, true);
        else if (row == 1 && curve)
            SetGridValue(AGrid, 5, 1, "基準曲線半径", ATurn.Param(0), true, true, kTurnCellNumber);
        else
            SetGridText(AGrid, 5, row, "", "", true, false);
    }
}

void GetTurnoutGrid(TTurnParamKind& ATurn, TKelGrid& AGrid) {
    // The scissors crossing reads nothing back.
    if (ATurn.GetTurnType() == ttScissors)
        return;
    const TGridLayout& lay = LayoutOf(ATurn.GetTurnType());
    for (const TGridRow& r : lay.Cells) {
        if (r.Param < 0)
            continue;
        double v = ATurn.Param(r.Param);
        GetGridValue(AGrid, r.Col, r.Row, r.Name, v);
        ATurn.SetParam(r.Param, v);
    }
    if (AGrid.ColCount() > 5 && AGrid.GetCells(4, 0).rfind("番数", 0) == 0) {
        std::string no = ATurn.No();
        GetGridText(AGrid, 5, 0, "番数", no);
        ATurn.SetNo(no);
        if (ATurn.GetTurnType() == ttAsymmetrical && AGrid.RowCount() > 1 &&
            AGrid.GetCells(4, 1).rfind("比率", 0) == 0) {
            std::string ratio = ATurn.Ratio();
            GetGridText(AGrid, 5, 1, "比率", ratio);
            ATurn.SetRatio(ratio);
        }
    }
    // The reference curve radius, as a magnitude.
    if ((ATurn.GetTurnType() == ttOpposite || ATurn.GetTurnType() == ttSame) && AGrid.ColCount() > 5 &&
        AGrid.RowCount() > 1 && AGrid.GetCells(4, 1).rfind("基準曲線半径", 0) == 0) {
        double r = ATurn.Param(0);
        GetGridValue(AGrid, 5, 1, "基準曲線半径", r);
        ATurn.SetParam(0, std::fabs(r));
    }
}

} // namespace kel
