#include "engine/dxfimport/EntityFigures.h"

#include "core/values/ToleranceMath.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/dxfimport/ImportCommon.h"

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

} // namespace kel
