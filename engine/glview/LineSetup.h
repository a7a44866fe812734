#pragma once
// The logic of the line setup dialog: colour items and numbers shared by
// its two colour pages, the line kinds of its buttons, which parts a flag
// shows, and the Japanese labels of surface description keywords.
#include <cstdint>
#include <string>

namespace kel {

// Line style codes.
inline constexpr std::int32_t kLineSolid = 0, kLineDash = 1, kLineDashDot = 2, kLineDashDotDot = 3,
                              kLineDot = 4, kByLayer = 256;

// Colour number of a colour item (0..14); item 7 takes the number field's
// value (truncated), an item outside 0..14 gives 7.
std::int32_t ItemToColorNo(int AItem, double ANumberField);
// The item of a colour number; any number not in the table gives item 7
// (with the number for the number field). With AItemCount 8 (the eight-item
// page) a number whose item is 8 or more selects item 7 as well.
int ColorNoToItem(std::int32_t AColorNo, int AItemCount = 15);

// Line button (0 .. 4: "実線", "破線", "点線", "一点鎖線", "二点鎖線") of a
// style code and back.
int StyleToLineButton(std::int32_t AStyle);
std::int32_t LineButtonToStyle(int AButton);

// Which parts a flag shows and offers by layer for.
struct TLineSetupParts {
    bool LineKinds = true, Colors = true, ByLayerLine = false, ByLayerColor = false;
};
TLineSetupParts LineSetupPartsOf(int nFlg);

// The Japanese label of a surface description keyword (ASCII case
// ignored); empty for any other text.
std::string LandXmlDescLabel(const std::string& ADesc);

// Compares texts as the shell's logical order does: runs of digits
// compare as numbers, other characters without regard to ASCII case.
int StrCmpLogical(const std::string& a, const std::string& b);

} // namespace kel
