#include "engine/dxfimport/EntityFigures.h"

#include "core/values/ToleranceMath.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/dxfimport/ImportCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A file's angle (counter-clockwise from x) as an angle of the drawing.
double DrawingAngle(double a) {
    return NormalizeRad(kPi / 2 - a);
}

bool SamePoint(const TDwgPoint& a, const TDwgPoint& b) {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

TPointX Swapped(const TDwgPoint& p) {
    return TPointX(p.Y, p.X, p.Z);
}

} // namespace

TEntityFigures::TEntityFigures(TMesList& messages, TEntityFigureOptions options)
    : FMessages(messages), FOptions(std::move(options)) {}

TEntityFigures::~TEntityFigures() = default;

bool TEntityFigures::ValueOk(const TDwgPoint& c, double radius) {
    if (!FOptions.LeaveOutHugeValues)
        return true;
    if (std::fabs(c.X) >= 1e15 || std::fabs(c.Y) >= 1e15) {
        FMessages.Add("座標が異常値の図形を削除しました");
        return false;
    }
    if (!(std::fabs(radius) < 1e15)) {
        FMessages.Add("半径が異常値の図形を削除しました");
        return false;
    }
    return true;
}

void TEntityFigures::Line(TDovCanvas& c, const TDwgPoint& a, const TDwgPoint& b) {
    c.InitArbitraryAxis();
    Count();
    c.PlotLineZ(a.Y, a.X, a.Z, b.Y, b.X, b.Z);
}

void TEntityFigures::Point(TDovCanvas& c, const TDwgPoint& p) {
    c.InitArbitraryAxis();
    if (!FOptions.PointClouds) {
        Count();
        c.PlotPointZ(p.Y, p.X, p.Z, 0);
        return;
    }
    TPointXColor q;
    q.Pnt = Swapped(p);
    q.nColor = c.Color;
    q.bPlot = true;
    const int32_t layer = c.LayerNo();
    auto [it, fresh] = FPointLayer.emplace(layer, FPointCloud.size());
    if (fresh)
        FPointCloud.emplace_back(layer, std::vector<TPointXColor>());
    FPointCloud[it->second].second.push_back(q);
}

void TEntityFigures::PlotPointClouds(TDovCanvas& c) {
    for (auto& [layer, points] : FPointCloud) {
        c.SetLayerNo(layer);
        Count();
        c.PlotPointCloudZ(points.data(), int32_t(points.size()));
    }
    FPointCloud.clear();
    FPointLayer.clear();
}

void TEntityFigures::Circle(TDovCanvas& c, const TDwgPoint& centre, double radius, int32_t mode) {
    if (!ValueOk(centre, radius))
        return;
    Count();
    c.PlotArcZ(centre.Y, centre.X, centre.Z, radius, 0, kTwoPi, mode);
}

void TEntityFigures::Arc(TDovCanvas& c, const TDwgPoint& centre, double radius, double start, double end,
                         int32_t mode) {
    if (!ValueOk(centre, radius))
        return;
    Count();
    c.PlotArcZ(centre.Y, centre.X, centre.Z, radius, DrawingAngle(end), DrawingAngle(start), mode);
}

void TEntityFigures::ConstructionLine(TDovCanvas& c, const TDwgPoint& base, const TDwgPoint& dir, bool ray) {
    c.InitArbitraryAxis();
    Count();
    const double angle = DrawingAngle(std::atan2(dir.Y, dir.X));
    if (ray)
        c.PlotLineHalf(base.Y, base.X, angle);
    else
        c.PlotLineTo(base.Y, base.X, angle);
}

void TEntityFigures::Face(TDovCanvas& c, const TDwgPoint (&p)[4], int32_t invisible, bool merge) {
    c.InitArbitraryAxis();
    const int32_t n = SamePoint(p[2], p[3]) ? 3 : 4;
    const int32_t bits =
        (n == 3 && !(FOptions.TriangleEdgesByAnyFlag && (invisible & 15))) ? invisible & 7 : invisible & 15;
    if (bits != 0) {
        for (int32_t i = 0; i < n; ++i)
            if (!(bits & (1 << i))) {
                const TDwgPoint& a = p[i];
                const TDwgPoint& b = p[(i + 1) % n];
                Count();
                c.PlotLineZ(a.Y, a.X, a.Z, b.Y, b.X, b.Z);
            }
        return;
    }
    if (merge && FOptions.MergeFace) {
        FOptions.MergeFace(n, p);
        return;
    }
    TPointX q[4];
    for (int32_t i = 0; i < n; ++i)
        q[i] = Swapped(p[i]);
    Count();
    if (AllCoincide(q, n))
        return;
    c.PlotPolygonZ(n, q);
}

void TEntityFigures::Ellipse(TDovCanvas& c, const TDwgPoint& centre, const TDwgPoint& axis, double ratio,
                             double start, double end, int32_t mode) {
    // Two parameters that differ but are one angle once normalised: the
    // whole ellipse.
    const bool whole =
        std::fabs(start - end) >= 1e-8 && std::fabs(NormalizeRad(start) - NormalizeRad(end)) < 1e-8;
    double p1 = whole ? 0 : NormalizeRad(start), p2 = whole ? kTwoPi : NormalizeRad(end);
    if (FOptions.DividedEllipses) {
        double ang = 0, r1 = 0;
        DirectionDistance(0, 0, axis.X, axis.Y, ang, r1);
        const double r2 = r1 * ratio;
        if (c.IsRevOcsZ()) {
            const double o1 = p1;
            p1 = -p2;
            p2 = -o1;
        }
        c.InitArbitraryAxis();
        const bool full = std::fabs(p2 - p1 - kTwoPi) < 1e-8;
        if (std::fabs(r1 - r2) < 1e-8) {
            Count();
            // A whole one is a circle as CIRCLE gives it: its two ends, each
            // normalised, would be one angle.
            if (full)
                c.PlotArcZ(centre.Y, centre.X, centre.Z, r1, 0, kTwoPi, mode);
            else
                c.PlotArcZ(centre.Y, centre.X, centre.Z, r1, DrawingAngle(ang + p2), DrawingAngle(ang + p1),
                           mode);
            return;
        }
        if (!(r1 > 0) || !(std::fabs(r2) > 0) || !std::isfinite(r1 * r2))
            return;
        FMessages.Add("折れ線に変換します");
        TMakePolyline pl;
        pl.EllipseToPolyLine(centre.X, centre.Y, r1, std::fabs(r2), ang, p1, p2);
        for (TPointX& q : pl.Points())
            q.dZ = centre.Z;
        pl.ExchangeXY();
        if (pl.Count() < 2)
            return;
        Count();
        const TPointX& f = pl.Points().front();
        const TPointX& l = pl.Points().back();
        // A whole ellipse is closed though rounding may part its ends.
        if (full || (f.dX == l.dX && f.dY == l.dY)) {
            if (std::fabs(f.dX - l.dX) <= 1e-9 * r1 && std::fabs(f.dY - l.dY) <= 1e-9 * r1)
                pl.Points().pop_back();
            c.PlotPolygon(pl);
        } else
            c.PlotPolyLine(pl);
        return;
    }
    const double ax = std::fabs(axis.X) < 1e-8 ? 0 : axis.X, ay = std::fabs(axis.Y) < 1e-8 ? 0 : axis.Y;
    const double r1 = std::hypot(ax, ay), r2 = r1 * ratio;
    if (!ValueOk(centre, r1) || !ValueOk(centre, r2))
        return;
    const double u = NormalizeRad(std::atan2(ay, ax));
    Count();
    if (std::fabs(r1 - r2) < 1e-8) {
        const double d = kPi / 2 - u;
        c.PlotArcZ(centre.Y, centre.X, centre.Z, r1, whole ? 0 : NormalizeRad(d - p2),
                   whole ? kTwoPi : NormalizeRad(d - p1), mode);
        return;
    }
    auto param = [&](double a) {
        if (r1 < 1e-8 || r2 < 1e-8)
            return 0.0;
        return NormalizeRad(std::atan2(std::sin(a) * r1 / r2, std::cos(a)));
    };
    const double s1 = whole ? 0 : NormalizeRad(-param(p2)), s2 = whole ? kTwoPi : NormalizeRad(-param(p1));
    c.PlotEllipseZ(centre.Y, centre.X, centre.Z, r1, r2, s1, s2, DrawingAngle(u), mode);
}

void TEntityFigures::Polyline(TDovCanvas& c, const std::vector<TDwgPoint>& pts,
                              const std::vector<double>& bulges, bool closed, bool mergeTriangle) {
    const int32_t n = int32_t(pts.size());
    if (n < 2)
        return;
    std::vector<TPointX> q;
    q.reserve(pts.size());
    for (const TDwgPoint& p : pts)
        q.emplace_back(p.X, p.Y, p.Z);
    // A closed polyline whose vertices all coincide encloses nothing.
    const bool nothing = closed && AllCoincide(q.data(), n);
    if (bulges.size() == pts.size() && !nothing &&
        PlotBulgedPolyline(c, q.data(), bulges.data(), n, closed, FMessages, [this] { Count(); }))
        return;
    if (closed && n == 3 && mergeTriangle && FOptions.MergeFace) {
        FOptions.MergeFace(3, pts.data());
        return;
    }
    if (nothing)
        return;
    for (TPointX& p : q)
        p = TPointX(p.dY, p.dX, p.dZ);
    Count();
    if (!closed) {
        c.PlotPolyLineZ(n, q.data());
        return;
    }
    const bool outer = FOptions.OuterBoundaryKeepsHeights && c.LayerNo() == LU_TIN_OUTER;
    if (outer)
        c.DisableCalcH = true;
    c.PlotPolygonZ(n, q.data());
    if (outer)
        c.DisableCalcH = false;
}

void TEntityFigures::Spline(TDovCanvas& c, const TDwgSpline& sp, const std::vector<TDwgPoint>& fit) {
    std::vector<TPointX> ctrl;
    ctrl.reserve(sp.Ctrl.size());
    for (const TDwgPoint& p : sp.Ctrl)
        ctrl.emplace_back(p.X, p.Y, p.Z);
    TMakePolyline pl;
    if (!SplineToPolyline(ctrl, sp.Weights, sp.Knots, sp.Degree, FOptions.SplineDivisions,
                          FOptions.SplineTolerance, FMessages.LineCount, FMessages, pl))
        return;
    if (pl.Count() < 2)
        return;
    FMessages.Add("折れ線に変換します");
    c.InitArbitraryAxis();
    pl.ExchangeXY();
    const auto raised = [](const TDwgPoint& q) { return std::fabs(q.Z) >= 1e-6; };
    auto z = std::find_if(fit.begin(), fit.end(), raised);
    const bool hasZ =
        z != fit.end() || (z = std::find_if(sp.Ctrl.begin(), sp.Ctrl.end(), raised)) != sp.Ctrl.end();
    for (TPointX& q : pl.Points())
        q.dZ = hasZ ? z->Z : 0;
    Count();
    if (hasZ) {
        if (sp.Closed)
            c.PlotPolygonZ(pl);
        else
            c.PlotPolyLineZ(pl);
    } else if (sp.Closed) {
        c.PlotPolygon(pl);
    } else {
        c.PlotPolyLine(pl);
    }
}

} // namespace kel
