#include "engine/editwin/ShapeEx.h"

#include <algorithm>

namespace kel {

TShapeExBox ShapeExBox(int32_t width, int32_t height, int32_t penWidth, TShapeExType shape) noexcept {
    TShapeExBox b;
    const int32_t p = std::max(penWidth, 0);
    b.X = b.Y = p / 2;
    b.W = width - p + 1 - (p == 0 ? 1 : 0);
    b.H = height - p + 1 - (p == 0 ? 1 : 0);
    const int32_t s = std::min(b.W, b.H);
    if (shape == stSquare || shape == stRoundSquare || shape == stCircle) {
        b.X += (b.W - s) / 2;
        b.Y += (b.H - s) / 2;
        b.W = b.H = s;
    }
    return b;
}

bool PaintShapeEx(gdi::TGdiDevice& dev, int32_t width, int32_t height, int32_t penWidth, TShapeExType shape) {
    const TShapeExBox b = ShapeExBox(width, height, penWidth, shape);
    const int32_t s = std::min(b.W, b.H);
    switch (shape) {
    case stRectangle:
    case stSquare:
        dev.Rectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
        return true;
    case stRoundRect:
    case stRoundSquare:
        dev.RoundRect(b.X, b.Y, b.X + b.W, b.Y + b.H, s / 4, s / 4);
        return true;
    case stEllipse:
    case stCircle:
        dev.Ellipse(b.X, b.Y, b.X + b.W, b.Y + b.H);
        return true;
    case stLineDrops:
        dev.MoveToEx(b.X, b.Y, nullptr);
        dev.LineTo(b.X + b.W - 1, b.Y + b.H - 1);
        return true;
    case stLineRises:
        dev.MoveToEx(b.X, b.Y + b.H - 1, nullptr);
        dev.LineTo(b.X + b.W - 1, b.Y);
        return true;
    case stRectNot:
        return false;
    }
    return false;
}

} // namespace kel
