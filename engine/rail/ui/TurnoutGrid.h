#pragma once
// The parameters of a turnout in a data grid: value columns 1 and 3 of rows
// 0 to 3 (more for the curve kinds), each with its label in the column to its
// left, and in input mode column 5 with the number text (and the ratio of
// the asymmetrical kind). A label carries "(*)" for a parameter the kind
// needs, in input mode; a row without a name shows "-".
#include <cstdint>
#include <string>

namespace kel {

class TKelGrid;
class TTurnParamKind;

inline constexpr uint16_t kTurnCellNumber = 0x0100;
inline constexpr uint16_t kTurnCellAngle = 0x0700;
inline constexpr uint16_t kTurnCellInput = 0x8000;

void SetGridValue(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name, double Value,
                  bool InputMode, bool Mark, uint16_t CellType);
void SetGridText(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name,
                 const std::string& Text, bool InputMode, bool Mark);
void GetGridValue(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name, double& Value);
void GetGridText(TKelGrid& AGrid, int32_t ACol, int32_t ARow, const std::string& Name, std::string& Text);

// DispGrid and GetGrid of a turnout: its parameters shown, and read back
// from the same cells (the shapes are not rebuilt).
void DispTurnoutGrid(TTurnParamKind& ATurn, TKelGrid& AGrid, bool InputMode);
void GetTurnoutGrid(TTurnParamKind& ATurn, TKelGrid& AGrid);

} // namespace kel
