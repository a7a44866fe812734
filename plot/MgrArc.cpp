// Point lists of circular and elliptic arcs, and arrowheads.
#include "plot/internal/MgrInternal.h"

namespace kel::mgr {

int ArcPointCount(const TMgrCtrl* c, double radius, double start, double end) noexcept {
    double sweep = end - start;
    if (start > end)
        sweep += kTwoPi;
    const double n = std::ceil(radius * c->dvpFact[0] * sweep);
    if (!(n >= 8))
        return 8;
    if (n > 2000)
        return 2000;
    return static_cast<int>(n);
}

namespace {

// n points of the unit-radius arc from s to e (e already past s): first
// and last computed directly, the others by rotating the previous point.
std::vector<TMgrPointX> UnitArc(double s, double e, int n, double rx, double ry) {
    std::vector<TMgrPointX> pts(static_cast<std::size_t>(n));
    double x = std::cos(s), y = std::sin(s);
    pts[0] = {x * rx, y * ry, 0};
    const double step = (e - s) / (n - 1);
    const double cs = std::cos(step), sn = std::sin(step);
    for (int i = 1; i < n - 1; ++i) {
        const double nx = x * cs - y * sn, ny = x * sn + y * cs;
        x = nx;
        y = ny;
        pts[static_cast<std::size_t>(i)] = {x * rx, y * ry, 0};
    }
    pts[static_cast<std::size_t>(n - 1)] = {std::cos(e) * rx, std::sin(e) * ry, 0};
    return pts;
}

double CurveParameter(double angle, double a, double b) noexcept {
    if (std::fabs(a) < 1e-8 || std::fabs(b) < 1e-8)
        return 0.0;
    double dir, dist;
    DirectionDistance(0, 0, std::cos(angle), (b / a) * std::sin(angle), dir, dist);
    return dir;
}

} // namespace

std::vector<TMgrPointX> CircleArcPoints(const TMgrCtrl* c, double cx, double cy, double radius, double start,
                                        double end) {
    const double r = std::fabs(radius);
    const int n = ArcPointCount(c, r, start, end);
    if (start > end)
        end += kTwoPi;
    auto pts = UnitArc(start, end, n, r, r);
    for (auto& p : pts) {
        p.X += cx;
        p.Y += cy;
    }
    return pts;
}

std::vector<TMgrPointX> EllipseArcPoints(const TMgrCtrl* c, double cx, double cy, double a, double b,
                                         double start, double end, double rotation) {
    const double ra = std::fabs(a), rb = std::fabs(b);
    const int n = ArcPointCount(c, std::max(ra, rb), start, end);
    const double g = CurveParameter(start, ra, rb);
    double h = CurveParameter(end, ra, rb);
    if (g >= h)
        h += kTwoPi;
    auto pts = UnitArc(g, h, n, ra, rb);
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    for (auto& p : pts) {
        const double x = p.X * cr - p.Y * sr, y = p.X * sr + p.Y * cr;
        p.X = x + cx;
        p.Y = y + cy;
    }
    return pts;
}

void DrawArrowHead(TMgrCtrl* c, double x, double y, double dir) {
    const double half = c->nArrowSeta / 2.0 * 0.017453292519943295;
    const double len = c->dArrowWidth / c->dscFact[0] / std::cos(half);
    // Without a scale the paper length has no world length: an infinite
    // stroke would only spoil the extent or run off to the device's limits.
    if (!std::isfinite(len))
        return;
    TGdiRef<TGdiPen> pen = TGdiRef<TGdiPen>::Share(GetMgrStockPen(0, c->lColor));
    TSelectGuard sel(c->vphDC, std::move(pen), ContextBrush(c));
    DrawWorldSegment(c, x, y, x - len * std::cos(dir + half), y - len * std::sin(dir + half));
    DrawWorldSegment(c, x, y, x - len * std::cos(dir - half), y - len * std::sin(dir - half));
}

} // namespace kel::mgr
