// The device clip rectangle, segment and polygon clipping, and dots.
#include "plot/internal/MgrInternal.h"

#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

namespace kel::mgr {

namespace {

int OutCode(const TGdiRect& r, std::int64_t x, std::int64_t y) noexcept {
    int c = 0;
    if (x < r.left)
        c |= 1;
    else if (x > r.right)
        c |= 2;
    if (y < r.top)
        c |= 4;
    else if (y > r.bottom)
        c |= 8;
    return c;
}

// Moves the end (x, y) onto an edge of its outcode along the line of the
// unclipped deltas, through the reference point (rx, ry) for the first edge
// tried and through the end as last moved for each edge after it. Every
// accepted edge moves the end (a later one overriding an earlier one) and
// records its bit (shifted by shift), so an end moved onto a corner carries
// both edges' bits. Returns the bits, 0 when no edge accepts.
int ClipEnd(const TGdiRect& r, int code, std::int32_t& x, std::int32_t& y, std::int32_t rx, std::int32_t ry,
            double dx, double dy, int shift) noexcept {
    int bits = 0;
    std::int32_t nx = x, ny = y;
    double refX = rx, refY = ry;
    if (dx != 0) {
        for (int edge : {1, 2}) {
            if (!(code & edge))
                continue;
            const double ex = edge == 1 ? r.left : r.right;
            const double v = std::floor(dy / dx * (ex - refX) + refY + 0.5);
            if (v >= r.top && v <= r.bottom) {
                nx = static_cast<std::int32_t>(ex);
                ny = static_cast<std::int32_t>(v);
                refX = nx;
                refY = ny;
                bits |= edge;
            }
        }
    }
    if (dy != 0) {
        for (int edge : {4, 8}) {
            if (!(code & edge))
                continue;
            const double ey = edge == 4 ? r.top : r.bottom;
            const double v = std::floor(dx / dy * (ey - refY) + refX + 0.5);
            if (v >= r.left && v <= r.right) {
                nx = static_cast<std::int32_t>(v);
                ny = static_cast<std::int32_t>(ey);
                refX = nx;
                refY = ny;
                bits |= edge;
            }
        }
    }
    if (bits) {
        x = nx;
        y = ny;
    }
    return bits << shift;
}

struct TEdge {
    int side; // 0 left, 1 right, 2 top, 3 bottom
    std::int32_t value;
    bool Inside(const TGdiPoint& p) const noexcept {
        switch (side) {
        case 0:
            return p.x >= value;
        case 1:
            return p.x <= value;
        case 2:
            return p.y >= value;
        default:
            return p.y <= value;
        }
    }
};

// Crossing of the clip edge's line with the line from a towards b.
TGdiPoint Crossing(const TEdge& e, const TGdiPoint& a, const TGdiPoint& b) {
    const bool vertical = e.side < 2;
    const double ex = vertical ? e.value : 0.0, ey = vertical ? 0.0 : e.value;
    const double edir = vertical ? kPi / 2 : 0.0;
    double sdir, dist;
    DirectionDistance(a.x, a.y, b.x, b.y, sdir, dist);
    double X = 0, Y = 0;
    if (nubInterLined(0, ex, ey, edir, 0.0, a.x, a.y, sdir, 0.0, &X, &Y) != 0 || !std::isfinite(X) ||
        !std::isfinite(Y)) {
        // The library found no crossing: compute it directly along a -> b.
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        if (vertical) {
            const double t = dx != 0 ? (e.value - a.x) / dx : 0.0;
            X = e.value;
            Y = a.y + t * dy;
        } else {
            const double t = dy != 0 ? (e.value - a.y) / dy : 0.0;
            X = a.x + t * dx;
            Y = e.value;
        }
    }
    return {DevicePixel(X), DevicePixel(Y)};
}

} // namespace

std::int32_t ClipSegment(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) noexcept {
    const TGdiRect& r = Globals().clip;
    const int c1 = OutCode(r, x1, y1), c2 = OutCode(r, x2, y2);
    if (c1 == 0 && c2 == 0)
        return 0x100;
    if (c1 & c2)
        return 0;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    std::int32_t result = 0;
    std::int32_t ax = x1, ay = y1, bx = x2, by = y2;
    if (c1) {
        const int b = ClipEnd(r, c1, ax, ay, x1, y1, dx, dy, 0);
        if (!b)
            return 0;
        result |= b;
    }
    if (c2) {
        const int b = ClipEnd(r, c2, bx, by, ax, ay, dx, dy, 4);
        if (!b)
            return 0;
        result |= b;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return result;
}

void DrawClippedSegment(const TMgrCtrl* c, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                        std::int32_t y2) {
    if (ClipSegment(x1, y1, x2, y2) == 0)
        return;
    if (x1 == x2 && y1 == y2)
        GdiSegment(c->vphDC, x1, y1, x1 < INT32_MAX ? x1 + 1 : x1, y1 < INT32_MAX ? y1 + 1 : y1);
    else
        GdiSegment(c->vphDC, x1, y1, x2, y2);
}

std::vector<TGdiPoint> ClipPolygon(const TGdiPoint* pts, int count) {
    std::vector<TGdiPoint> poly;
    if (!pts || count <= 0)
        return poly;
    poly.assign(pts, pts + count);
    const TGdiRect& r = Globals().clip;
    const TEdge edges[] = {{0, r.left}, {1, r.right}, {2, r.top}, {3, r.bottom}};
    std::vector<TGdiPoint> out;
    for (const TEdge& e : edges) {
        if (poly.empty())
            break;
        out.clear();
        out.reserve(poly.size() * 2);
        TGdiPoint prev = poly.back();
        bool prevIn = e.Inside(prev);
        for (const TGdiPoint& cur : poly) {
            const bool curIn = e.Inside(cur);
            if (curIn) {
                if (!prevIn)
                    out.push_back(Crossing(e, prev, cur));
                out.push_back(cur);
            } else if (prevIn) {
                out.push_back(Crossing(e, prev, cur));
            }
            prev = cur;
            prevIn = curIn;
        }
        poly.swap(out);
    }
    return poly;
}

void DrawDot(const TMgrCtrl* c, std::int32_t x, std::int32_t y) {
    const TGlobals& g = Globals();
    const TGdiRect& r = g.clip;
    if (g.dotSize <= 1) {
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            GdiSetPixel(c->vphDC, x, y, c->lColor);
        return;
    }
    const std::int64_t h = g.dotSize / 2;
    std::int64_t x1 = x - h, y1 = y - h, x2 = x + h, y2 = y + h;
    if ((x1 < r.left && x2 < r.left) || (x1 > r.right && x2 > r.right) || (y1 < r.top && y2 < r.top) ||
        (y1 > r.bottom && y2 > r.bottom))
        return;
    x1 = std::max<std::int64_t>(x1, r.left);
    y1 = std::max<std::int64_t>(y1, r.top);
    x2 = std::min<std::int64_t>(x2, r.right);
    y2 = std::min<std::int64_t>(y2, r.bottom);
    TSelectGuard sel(c->vphDC, ContextPen(c), SolidBrush(c->lColor));
    GdiRectangle(c->vphDC, static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1),
                 static_cast<std::int32_t>(std::min<std::int64_t>(x2 + 1, INT32_MAX)),
                 static_cast<std::int32_t>(std::min<std::int64_t>(y2 + 1, INT32_MAX)));
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

void mgrSetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    kel::CBoundaryVoid([&] { Globals().clip = {left, top, right, bottom}; });
}

void mgrGetClipRect(TMgrRect* rect) {
    kel::CBoundaryVoid([&] {
        if (rect)
            *rect = Globals().clip;
    });
}

void mgrInitClipRect() {
    kel::CBoundaryVoid([&] { mgrSetClipRect(-16383, -16383, 16383, 16383); });
}

void mgrSetDotSize(std::int32_t size) {
    kel::CBoundaryVoid(
        [&] { Globals().dotSize = size == INT32_MIN ? INT32_MAX : (size < 0 ? -size : size); });
}

std::int32_t mgrGetDotSize() {
    return kel::CBoundary(0, [&] { return Globals().dotSize; });
}

} // extern "C"
