#pragma once
// The command surface of the edit window as data: the menus with their
// items (name, caption, shortcut, dispatcher tag) and the buttons of the
// tool bars (name, caption, hint, tag, toggle kind).
#include <cstdint>
#include <string_view>
#include <vector>

namespace kel {

struct TMenuEntry {
    std::string_view Parent; // name of the menu or submenu; "" for the menu bar
    std::string_view Name;   // "" for a separator
    std::string_view Caption;
    std::string_view Keys = {}; // QKeySequence text
    int32_t Tag = 0;            // ItemClick tag, 0 when it has its own handler
    bool Submenu = false;
};

enum class TButtonKind : uint8_t { Plain, Exclusive, Toggle, ToggleDown, Separator };

struct TButtonEntry {
    std::string_view Bar; // tbToolBar, tbShortCutBar, tbLuDummy
    std::string_view Name;
    std::string_view Caption;
    std::string_view Hint;
    int32_t Tag = 0;
    TButtonKind Kind = TButtonKind::Plain;
};

const std::vector<TMenuEntry>& MainMenuEntries();
const std::vector<TMenuEntry>& PopupMenuEntries(); // Parent "PopupMenu" or "SnapPopup"
const std::vector<TButtonEntry>& ToolButtonEntries();
// The short label a tool button without a caption shows as its picture (one
// or two characters of its command); empty for a button not listed.
std::string_view ButtonGlyph(std::string_view name);

} // namespace kel
