#pragma once
// Window rectangles and the placement rules of dialogs and forms: centring
// over a reference rectangle with the monitor clamp, fitting to a work area,
// choosing the monitor nearest to a point. Pixels, screen coordinates.
#include <vector>

namespace kel {

struct TWndPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TWndPoint&, const TWndPoint&) = default;
};

struct TWndRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TWndPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    static TWndRect FromSize(int left, int top, int width, int height) {
        return {left, top, left + width, top + height};
    }
    friend bool operator==(const TWndRect&, const TWndRect&) = default;
};

TWndRect IntersectRect(const TWndRect& a, const TWndRect& b);

// Top-left corner for a window of the given size centred over ref (integer
// halves); a position left of or above monitor moves onto its left or top
// edge, right and bottom are not clamped.
TWndPoint CenterOver(const TWndRect& ref, int width, int height, const TWndRect& monitor);

// Top-left corner for a window of the given size centred on the centre of
// rc (left = centre x - width / 2, integer halves).
TWndPoint CenterOnCentre(const TWndRect& rc, int width, int height);

// The monitor (by its full rectangle) nearest to p: the one containing it,
// else the one at the smallest distance; -1 for an empty list.
int NearestMonitor(const std::vector<TWndRect>& monitors, TWndPoint p);

// Moves a rectangle into a work area without changing its size: the bottom
// and right edges are pulled inside first, then the top and left, so a
// window larger than the work area sits on its top-left corner.
TWndRect FitToWorkArea(const TWndRect& rc, const TWndRect& workArea);

// Where a caption label bound to a control goes: above or below (left edges
// aligned), left or right (vertically centred), Spacing pixels away.
enum TLabelPosition : unsigned char { lpAbove, lpBelow, lpLeft, lpRight };
TWndPoint BoundLabelPos(TLabelPosition Position, int Spacing, const TWndRect& Control, int LabelWidth,
                        int LabelHeight);

} // namespace kel
