#pragma once
// The height line-style table of the line-style dialog without widgets: the
// 19 entries in the dialog's grid order and in stored order, the sort of
// the seven level elevations, the spread of elevations over the levels, and
// the standard file "TeskLu.ini" (section "STYLE"), read from the per-user
// settings folder with the install folder as fallback and written to the
// per-user folder.
#include "engine/drawing/EditRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace kel {

inline constexpr int32_t kLuStyleCount = 19;
using TLuStyleTable = std::array<TLuLineStyle, kLuStyleCount>;

int32_t GridToStored(int32_t grid) noexcept;
int32_t StoredToGrid(int32_t stored) noexcept;
TLuStyleTable ToGridOrder(const TLuStyleTable& stored);
TLuStyleTable ToStoredOrder(const TLuStyleTable& grid);
// The built-in entries in stored order.
const TLuStyleTable& LuStyleDefaults();

// Sorts the values of the levels (grid entries 10..16) ascending, styles
// and colours staying with their rows; true when anything moved.
bool SortLevelValues(TLuStyleTable& grid);
// A negative round pitch becomes 0.
double ClampRoundPitch(double v) noexcept;
// The elevations of levels 0..n from two fixed levels: every level e1 when
// the levels or the elevations agree, else the straight line through
// (l1, e1) and (l2, e2).
void SpreadLevelHeights(TLuLineStyle* levels, int32_t n, int32_t l1, double e1, int32_t l2, double e2);

// The key of grid entry g: "LINE0".."LINE8", "LEVEL0".."LEVEL7", "LINE9",
// "LINE10".
std::string StandardFileKey(int32_t grid);
std::string UserStandardFile();
std::string InstallStandardFile();
// The standard entries in grid order: the user's file, else the install
// folder's; a missing key or a value that does not parse gives that
// entry's built-in default.
TLuStyleTable LoadStandardFile();
// Written to the user's file through a temporary file.
void SaveStandardFile(const TLuStyleTable& grid);
// The text form of a file's body, and its reading (for tests and fuzzing).
std::string StandardFileText(const TLuStyleTable& grid);
TLuStyleTable ParseStandardFile(const std::string& text);

} // namespace kel
