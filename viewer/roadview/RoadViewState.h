#pragma once
// The state-dependent face of the road viewer window: which menu items and
// tool buttons are shown, enabled, and how they are captioned, by mode
// (viewer or hosted, road or railway host), options and drive; the hosted
// caption; the hidden word and the debug chord typed into the window; the
// placement of a two-screen partner's panel.
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kel {

enum class TRoadOpFunc : std::uint8_t { rfDebug, rfPers, rfIC, rfXML };
using TRoadOpFuncs = std::uint8_t; // bit set in TRoadOpFunc order
constexpr TRoadOpFuncs OpBit(TRoadOpFunc f) {
    return static_cast<TRoadOpFuncs>(1u << static_cast<unsigned>(f));
}

struct TRoadViewState {
    bool ViewerMode = true;
    bool RoadMode = true;
    bool Driving = false;
    bool Paused = false;
    bool HasRoute = false;
    TRoadOpFuncs Granted = 0;
    bool DebugMode() const noexcept { return Granted & OpBit(TRoadOpFunc::rfDebug); }
    // Granted, or the debug mode is on.
    bool CheckOP(TRoadOpFunc f) const noexcept { return (Granted & OpBit(f)) || DebugMode(); }
};

// What one item shows; unset parts are left as they are.
struct TItemFace {
    std::optional<bool> Visible, Enabled;
    std::optional<std::string> Caption, Hint;
    std::optional<int> ImageIndex;
};
using TItemFaces = std::map<std::string, TItemFace>;

// Every state-dependent item by its name.
TItemFaces RoadViewItemFaces(const TRoadViewState& S);

// The hosted caption: "走行シミュレータ Velmar [%s]" (road) or "確認動画 [%s]",
// a marker of "DEBUG MODE" and the hidden word in front in square
// brackets, and in road mode the slope-data format.
std::string HostedCaption(bool RoadMode, const std::string& DataName, int DebugCount, bool HiddenMode,
                          TACOperation Aco);

inline constexpr const char* kHiddenWord = "ZEZIZUZ";

// The characters typed into the window: the hidden word switches the
// hidden output mode on; Shift+Ctrl with both letter keys of the debug
// chord (K and L) held counts towards the debug mode: on at 3, off at 4.
class THiddenWord {
public:
    // One character; Chord: Shift, Ctrl and both chord letters are down.
    // True when the display objects are to be rebuilt.
    bool KeyPress(char32_t Ch, bool Chord);
    bool HiddenMode() const noexcept { return FHiddenMode; }
    int DebugCount() const noexcept { return FDebugCount; }
    bool DebugMode() const noexcept { return FDebug; }
    int Index() const noexcept { return FIdx; }

private:
    std::string FText = kHiddenWord;
    int FIdx = 1;
    bool FHiddenMode = false;
    int FDebugCount = 0;
    bool FDebug = false;
};

// The bounds (left, top, width, height) of the own and the partner's
// panel in a canvas of W x H for division 0 to 3.
struct TPanelBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TPanelBounds&) const = default;
};
void SubFormBounds(int Division, int W, int H, TPanelBounds& Own, TPanelBounds& Partner);
inline constexpr const char* kDivisionNames[4] = {"左右(縦横比を維持)", "上下(縦横比を維持)", "左右", "上下"};

// The display-area menu: the ten sizes, a new column from the sixth.
struct TGlAreaSize {
    int W, H;
};
inline constexpr TGlAreaSize kGlAreaSizes[10] = {{320, 240},  {640, 480},  {800, 600}, {1024, 768},
                                                 {1280, 960}, {426, 240},  {640, 360}, {854, 480},
                                                 {1280, 720}, {1920, 1080}};

// The per-user switch that turns hardware acceleration off; read at the
// next start (the OpenGL driver is chosen when it loads).
bool GetGenericDrive();
void SetGenericDrive(bool v);

} // namespace kel
