#pragma once
// Grid rows of the guide styles of 3D views (the bounding box and the
// guide plane, engine/tin/LuGuideStyle.h) in the data grid: title, line
// shown, line colour, height text shown, text colour and the elevation.
#include <cstdint>
#include <string>

#include "engine/controls/GridModel.h"
#include "engine/tin/LuGuideStyle.h"

namespace kel {

// The grid's column kinds of a guide-style row (the objects of its cells).
enum TGuideStyleCell : int { gcNone = 0, gcVisible = 1, gcColor = 2 };
// Column -> cell kind: 0 title, 1/3 visibility drop-downs, 2/4 colours, 5 value.
TGuideStyleCell GuideStyleCellKind(int ACol);

// "$" and 8 upper-case hexadecimal digits.
std::string GuideColorText(std::uint32_t AColor);
// The integer of a colour cell: "$" hexadecimal, "0x" hexadecimal or
// decimal; false when the text is not a number.
bool ParseGuideColorText(const std::string& AText, std::uint32_t& AColor);

// Fills row ARow (columns 0 to 5); the value list Other1 ("表示",
// "非表示") must be set on the grid.
void DispGuideStyleRow(const TLu3DViewGuideStyle& AStyle, TKelGridModel& AGrid, int ARow);
// Reads the row back into AStyle (column 0 is not read; a colour or value
// that does not read as a number keeps the style's value).
void GetGuideStyleRow(TLu3DViewGuideStyle& AStyle, const TKelGridModel& AGrid, int ARow);

} // namespace kel
