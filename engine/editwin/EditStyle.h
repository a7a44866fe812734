#pragma once
// The style word of an edit window decides which of its commands exist:
// the items of the style, the rule that shows each menu item and button,
// and the snap status text of the status bar. Plain data, so that the
// window and its tests read the same table.
#include "engine/drawing/BrelInterface.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// The items of the style word are TBrelStyleItem (engine/drawing/DxfOption.h).

// What the rule of a control reads besides the style word.
struct TStyleContext {
    uint32_t LuVersion = 0;       // the height host's version, 0 without one
    bool LuMode = false;          // the height host is in height mode
    bool HasLuInterface = false;  // a height host is attached
    bool WriteFileAll = false;    // the process-wide write-all switch
    bool ValidZRestrain = false;  // the height-calculation suppression switch
    bool HelpItemVisible = false; // the process-wide help switch
    bool WheelConfig = true;      // the process-wide wheel-settings switch
};

// The stored form of a style word: csLineWeight always, csPages with
// csPagesTab.
TBrelStyle NormalizeStyle(TBrelStyle s) noexcept;

// Whether SetStyle touches the control of that name.
bool IsStyledControl(std::string_view name) noexcept;
// Its visibility under the (normalised) style word; true for a control the
// rules do not touch.
bool StyleControlVisible(std::string_view name, const TBrelStyle& s, const TStyleContext& ctx);

// The tool flag that a command tag of the dispatcher selects, 0 for none
// (tag 1 redraws, tags 100..103 and unknown tags select nothing).
int32_t ToolFlagOfTag(int32_t tag) noexcept;

// The status text of the snap settings: "スナップ機能OFF" when off, else
// the enabled kinds in brackets ("[端/交/CP/登/円]"), preceded by "破棄 "
// while only snapped points are taken.
std::string SnapStatusText(const TSnapRec& snap);

} // namespace kel
