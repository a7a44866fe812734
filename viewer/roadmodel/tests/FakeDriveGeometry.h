#pragma once
// A drive geometry for tests and benchmarks: every route runs straight
// along X from its start station, the drive line Offset to the side, the
// height rising 2 % and width areas of equal length.
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kel::testing_drive {

class TStraightLine : public IDriveLine {
public:
    double y0 = 0, dd = 0;
    double LenAtSta(double s) override { return s; }
    double StaAtLen(double l) override { return l; }
    void PointAt(double s, TRDXYD& x, double& grade) override {
        x.xc = s, x.yc = y0, x.sc = 0, x.xx = s, x.yy = y0 + dd, x.dd = dd;
        grade = 2.0;
    }
    double HeightAt(double s) override { return 0.02 * s; }
    void Extent(double s1, double s2, double& x1, double& y1, double& x2, double& y2) override {
        x1 = std::min(s1, s2), x2 = std::max(s1, s2), y1 = y2 = y0 + dd;
    }
    void CircleStations(double cx, double cy, double r, double s1, double s2,
                        std::vector<double>& out) override {
        const double dy = y0 + dd - cy;
        if (std::fabs(dy) > r)
            return;
        const double h = std::sqrt(r * r - dy * dy);
        for (double s : {cx - h, cx + h})
            if (s >= std::min(s1, s2) - 1e-9 && s <= std::max(s1, s2) + 1e-9)
                out.push_back(s);
    }
};

class TStraightGeometry : public IDriveRouteGeometry {
public:
    std::map<const TRDRouteData*, std::int32_t> areas;
    std::map<const TRDRouteData*, double> y0;
    std::int32_t AreaCount(const TRDRouteData& r) override {
        auto it = areas.find(&r);
        return it == areas.end() ? 1 : it->second;
    }
    void AreaRange(const TRDRouteData& r, std::int32_t a, double& s, double& e) override {
        const double n = AreaCount(r), w = (r.esta() - r.ssta()) / n;
        s = r.ssta() + a * w;
        e = a + 1 == AreaCount(r) ? r.esta() : s + w;
    }
    std::unique_ptr<IDriveLine> DriveLine(TRDRouteData& r, std::int32_t, bool, double off) override {
        auto l = std::make_unique<TStraightLine>();
        l->y0 = y0[&r];
        l->dd = off;
        return l;
    }
    double PlotSSta(const TRDRouteData& r) override { return r.FPlotSSta; }
    double PlotESta(const TRDRouteData& r) override { return r.FPlotESta; }
};

inline void MakeRoute(TRDRouteData& r, double s, double e) {
    auto syu = std::make_shared<TTeskSYU>();
    syu->ssta = s;
    syu->esta = e;
    r.SetSyu(syu);
    r.FPlotSSta = s;
    r.FPlotESta = e;
}

inline TDriveInfo Drive(double kmh, double s, double e, bool rev = false) {
    TDriveInfo d;
    d.Kmh = kmh;
    d.RSSta = s;
    d.RESta = e;
    d.RevFlg = rev;
    return d;
}

} // namespace kel::testing_drive
