#include "engine/controls/WndGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kel {

TWndRect IntersectRect(const TWndRect& a, const TWndRect& b) {
    TWndRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty())
        return {};
    return r;
}

TWndPoint CenterOver(const TWndRect& ref, int width, int height, const TWndRect& monitor) {
    TWndPoint p{ref.Left + (ref.Width() - width) / 2, ref.Top + (ref.Height() - height) / 2};
    p.X = std::max(p.X, monitor.Left);
    p.Y = std::max(p.Y, monitor.Top);
    return p;
}

TWndPoint CenterOnCentre(const TWndRect& rc, int width, int height) {
    int cx = rc.Left + rc.Width() / 2;
    int cy = rc.Top + rc.Height() / 2;
    return {cx - width / 2, cy - height / 2};
}

int NearestMonitor(const std::vector<TWndRect>& monitors, TWndPoint p) {
    int best = -1;
    int64_t bestDist = std::numeric_limits<int64_t>::max();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const TWndRect& m = monitors[i];
        if (m.Contains(p))
            return static_cast<int>(i);
        int64_t dx =
            p.X < m.Left ? int64_t(m.Left) - p.X : (p.X >= m.Right ? int64_t(p.X) - (m.Right - 1) : 0);
        int64_t dy =
            p.Y < m.Top ? int64_t(m.Top) - p.Y : (p.Y >= m.Bottom ? int64_t(p.Y) - (m.Bottom - 1) : 0);
        int64_t d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

TWndRect FitToWorkArea(const TWndRect& rc, const TWndRect& workArea) {
    int w = rc.Width(), h = rc.Height();
    int left = rc.Left, top = rc.Top;
    if (top + h > workArea.Bottom)
        top = workArea.Bottom - h;
    if (left + w > workArea.Right)
        left = workArea.Right - w;
    top = std::max(top, workArea.Top);
    left = std::max(left, workArea.Left);
    return TWndRect::FromSize(left, top, w, h);
}

TWndPoint BoundLabelPos(TLabelPosition Position, int Spacing, const TWndRect& Control, int LabelWidth,
                        int LabelHeight) {
    int centredTop = Control.Top + (Control.Height() - LabelHeight) / 2;
    switch (Position) {
    case lpAbove:
        return {Control.Left, Control.Top - LabelHeight - Spacing};
    case lpBelow:
        return {Control.Left, Control.Bottom + Spacing};
    case lpLeft:
        return {Control.Left - LabelWidth - Spacing, centredTop};
    case lpRight:
        return {Control.Right + Spacing, centredTop};
    }
    return {Control.Left, Control.Top};
}

} // namespace kel
