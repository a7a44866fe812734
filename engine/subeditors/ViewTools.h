#pragma once
// The view tools of the edit window: window zoom (16), zoom in (17) and out
// (18) by the manager's zoom step, the whole drawing (19), the previous zoom
// (20), the view centre at a point (80) or at the centre of a rectangle
// (81), and the view angle from a picked direction (82). They act through
// the window's interface only.
#include "engine/editwin/DwaTool.h"

#include <cstdint>

namespace kel {

inline constexpr int32_t kToolZoomRect = 16, kToolZoomUp = 17, kToolZoomDown = 18, kToolZoomAll = 19,
                         kToolZoomUndo = 20, kToolCenterXY = 80, kToolCenterRect = 81, kToolAngle = 82;

// Registers the eight tools (in the order 19, 17, 18, 20, 16, 80, 81, 82);
// called once when the library starts, a second call does nothing.
void RegisterViewTools();

// The zoom after one step in or out: with a fixed pitch (zoom mode 1) the
// pitch (ten times while shift is held) through ZoomInc, else the ratio
// (110 + 5 k) / 100 of slider position k, at least one percent of change.
int32_t ViewZoomStep(int32_t zoom, bool in, int32_t zoomMode, int32_t ratio) noexcept;

} // namespace kel
