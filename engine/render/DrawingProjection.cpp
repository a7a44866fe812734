/*
 * Folds the heights of a drawing's figures into their plan coordinates, in place. A view function
 * sets the shared angles in gAngles, settles an origin and hands the figures to ProjectHeader
 * together with a projection function; from there the points go one by one through ProjectPoint.
 * The projection functions read gAngles, so SetProjectionAngles has to run before them. A
 * projected point ends with height 0, so its former position cannot be worked out from the result.
 */
#include "engine/render/DrawingProjection.h"

#include "engine/drawing/CircleDivision.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace kel {

namespace {

// Written on the user-interface thread before each command.
struct TAngles {
    double s1 = 0, c1 = 1, s2 = 0, c2 = 1;
} gAngles;

void ProjectPoint(TPointX& p, double o1, double o2, double o3, TProjectionProc proc) {
    // The projections take Y before X: a point with dX = 10 and dY = 20 goes in as first = 20,
    // second = 10, and the results are swapped back. dZ is cleared only after the call, which
    // still needs the height.
    double first = p.dY, second = p.dX;
    proc(first, second, p.dZ, o1, o2, o3);
    p.dX = second;
    p.dY = first;
    p.dZ = 0;
}

void ProjectXYZ(double& x, double& y, double& z, double o1, double o2, double o3, TProjectionProc proc) {
    TPointX p(x, y, z);
    ProjectPoint(p, o1, o2, o3, proc);
    x = p.dX;
    y = p.dY;
    z = 0;
}

void ProjectPoints(TPolyLine& pl, double o1, double o2, double o3, TProjectionProc proc) {
    for (int32_t i = 0; pl.lpPoint && i < pl.nN; ++i)
        ProjectPoint(pl.lpPoint[i], o1, o2, o3, proc);
}

void ProjectFigure(THeader* h, double o1, double o2, double o3, TProjectionProc proc) {
    // A route is let through without data because its sub-figures are what gets projected.
    if (!h->lpData && h->nType != BREL_ROUTE)
        return;
    switch (h->nType) {
    case BREL_POINTZ:
        ProjectPoint(*static_cast<TPointX*>(h->lpData), o1, o2, o3, proc);
        break;
    case BREL_LINE: {
        auto* l = static_cast<TLine*>(h->lpData);
        ProjectXYZ(l->dX1, l->dY1, l->dZ1, o1, o2, o3, proc);
        ProjectXYZ(l->dX2, l->dY2, l->dZ2, o1, o2, o3, proc);
        break;
    }
    case BREL_CIRCLE: {
        auto* c = static_cast<TCircle*>(h->lpData);
        // The outline points must exist before the centre moves. They are projected singly while
        // dR stays as it is, so a division made afterwards would start from an already projected
        // centre.
        EnsureCircleDivision(c);
        ProjectPoints(c->PlotPoly, o1, o2, o3, proc);
        ProjectXYZ(c->dX, c->dY, c->dZ, o1, o2, o3, proc);
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON:
        ProjectPoints(*static_cast<TPolyLine*>(h->lpData), o1, o2, o3, proc);
        break;
    case BREL_ROUTE:
        for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
            ProjectFigure(s, o1, o2, o3, proc);
        break;
    default:
        break;
    }
}

} // namespace

void SetProjectionAngles(double a1, double a2) noexcept {
    gAngles = {std::sin(a1), std::cos(a1), std::sin(a2), std::cos(a2)};
}

void PerspectivePoint(double& first, double& second, double z, double oY, double oX, double zMax) {
    const TAngles& a = gAngles;
    // The offsets are taken before first and second are overwritten. A point on the origin with z
    // = 0 gives t = v = w = 0 and so stays where it is.
    const double dy = first - oY, dx = second - oX;
    const double t = dy * a.s1 + dx * a.c1;
    const double u = t * a.s2 - 2 * z * a.c2 + std::fabs(4 * zMax);
    const double v = t * a.c2 + 2 * z * a.s2;
    const double w = (dy * a.c1 - dx * a.s1) * 256;
    // u divides both coordinates; when it is exactly 0 the undivided values are used instead.
    if (u != 0) {
        first = w / u + oY;
        second = v * 256 / u + oX;
    } else {
        first = w + oY;
        second = v * 256 + oX;
    }
}

void IsometricPoint(double& first, double& second, double z, double, double, double) {
    const TAngles& a = gAngles;
    // The line through (Y, 0) along a1 meets the horizontal through X * (cos
    // a1, sin a1) at P2.
    const double y = first, x = second;
    // With a1 = 120 and a2 = 30 degrees, the point x = 2, y = 3, z = 1 gives p2x = 2 and p2y =
    // 1.732, hence first = 2.598 and second = 0.5.
    const double p2x = y + x * a.c1, p2y = x * a.s1;
    first = p2x * a.c2 + p2y * a.s2;
    second = p2x * a.s2 - p2y * a.c2 + z;
}

void ProjectHeader(THeader* h, double o1, double o2, double o3, TProjectionProc projection) {
    if (!h || !projection)
        return;
    if (h->lpParent && h->lpParent->nPlotMode != 0)
        return;
    ProjectFigure(h, o1, o2, o3, projection);
}

void PerspectiveView(TPlotCtl* plot) {
    if (!plot)
        return;
    SetProjectionAngles(std::numbers::pi / 4, 1.3962634015954636);
    // Origin: the lower-left corner of all figure rectangles; nothing to do
    // without figures.
    bool any = false;
    // The smallest positive double as the start keeps zMax above 0 when no height is, so u is not
    // 0 for a point on the origin at height 0.
    double oX = 0, oY = 0, zMax = std::numeric_limits<double>::denorm_min();
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            TDRect r;
            std::memcpy(static_cast<void*>(r), h->dRect, sizeof r);
            const double x = std::fmin(r[0].dX, r[1].dX), y = std::fmin(r[0].dY, r[1].dY);
            oX = any ? std::fmin(oX, x) : x;
            oY = any ? std::fmin(oY, y) : y;
            any = true;
            if (!h->lpData)
                continue;
            if (h->nType == BREL_LINE) {
                const auto* l = static_cast<const TLine*>(h->lpData);
                zMax = std::fmax(zMax, std::fmax(l->dZ1, l->dZ2));
            } else if (h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON) {
                const auto* p = static_cast<const TPolyLine*>(h->lpData);
                for (int32_t i = 0; p->lpPoint && i < p->nN; ++i)
                    zMax = std::fmax(zMax, p->lpPoint[i].dZ);
            }
        }
    if (!any)
        return;
    // A second pass is needed: the origin and zMax must be final, and the same for all figures,
    // before the first point changes.
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ProjectHeader(h, oY, oX, zMax, PerspectivePoint);
}

void IsometricView(TPlotCtl* plot) {
    if (!plot)
        return;
    SetProjectionAngles(2.0943951023931953, 0.5235987755982988);
    double oX = 0, oY = 0;
    if (plot->lpViewAngle[0] && IsTableRecord(plot->lpViewAngle[0])) {
        oX = plot->lpViewAngle[0]->dX;
        oY = plot->lpViewAngle[0]->dY;
    }
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ProjectHeader(h, oY, oX, 0, IsometricPoint);
}

} // namespace kel
