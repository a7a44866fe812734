#pragma once
// The simple shapes of the edit window's small controls (the hit box and
// the cross-hair lines): where a shape of a control of a given size and pen
// width is drawn, and its drawing with the device's current pen and brush.
#include "platform/gdi/GdiDevice.h"

#include <cstdint>

namespace kel {

enum TShapeExType : uint8_t {
    stRectangle,
    stSquare,
    stRoundRect,
    stRoundSquare,
    stEllipse,
    stCircle,
    stLineDrops,
    stLineRises,
    stRectNot
};

// The shape's box (X, Y, W, H) inside a control of width x height pixels
// drawn with a pen penWidth pixels wide; squares and circles centred.
struct TShapeExBox {
    int32_t X = 0, Y = 0, W = 0, H = 0;
};
TShapeExBox ShapeExBox(int32_t width, int32_t height, int32_t penWidth, TShapeExType shape) noexcept;

// Draws the shape with the device's selected pen and brush. stRectNot is not
// drawn here (false): the caller inverts the box's pixels on its surface.
bool PaintShapeEx(gdi::TGdiDevice& dev, int32_t width, int32_t height, int32_t penWidth, TShapeExType shape);

} // namespace kel
