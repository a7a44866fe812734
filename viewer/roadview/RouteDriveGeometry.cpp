#include "viewer/roadview/RouteDriveGeometry.h"

#include "alignment/Sorvan.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

class TAlignmentDriveLine : public IDriveLine {
public:
    TAlignmentDriveLine(TRDRouteData& R, double Offset) : FRoute(R), FOffset(Offset) {}
    double LenAtSta(double Sta) override { return Sta - FRoute.ssta(); }
    double StaAtLen(double Len) override { return Len + FRoute.ssta(); }
    void PointAt(double Sta, TRDXYD& xyd, double& GradePercent) override {
        TTeskXYD x{};
        GradePercent = 0;
        if (!FRoute.Syu() || orvSyuXYD2(FRoute.Syu(), Sta, FOffset, 0, &x) != 0)
            return;
        xyd.sta = Sta;
        xyd.xc = x.xc;
        xyd.yc = x.yc;
        xyd.sc = x.sc;
        xyd.xx = x.xx;
        xyd.yy = x.yy;
        xyd.dd = FOffset;
        double gh = 0, h = 0, g = 0;
        if (FRoute.CurJsfBlock() && orvSyuXYD3(FRoute.Syu(), FRoute.CurJsfBlock(), Sta, &gh, &h, &g) == 0)
            GradePercent = g;
    }
    double HeightAt(double Sta) override {
        double gh = 0, h = 0, g = 0;
        if (!FRoute.Syu() || !FRoute.CurJsfBlock() ||
            orvSyuXYD3(FRoute.Syu(), FRoute.CurJsfBlock(), Sta, &gh, &h, &g) != 0)
            return 0;
        return h;
    }
    void Extent(double Sta1, double Sta2, double& x1, double& y1, double& x2, double& y2) override {
        // Sampled every 10 m with both ends.
        x1 = y1 = 1e300;
        x2 = y2 = -1e300;
        const double a = std::min(Sta1, Sta2), b = std::max(Sta1, Sta2);
        const int n = std::max(1, static_cast<int>(std::ceil((b - a) / 10.0)));
        for (int i = 0; i <= n; ++i) {
            TRDXYD p;
            double g = 0;
            PointAt(a + (b - a) * i / n, p, g);
            x1 = std::min(x1, p.xx), y1 = std::min(y1, p.yy);
            x2 = std::max(x2, p.xx), y2 = std::max(y2, p.yy);
        }
        // The chord between samples may bulge out by a little.
        x1 -= 1, y1 -= 1, x2 += 1, y2 += 1;
    }
    void CircleStations(double cx, double cy, double r, double Sta1, double Sta2,
                        std::vector<double>& Out) override {
        // Sign changes of the distance minus r along 1 m steps, refined by bisection.
        const double a = std::min(Sta1, Sta2), b = std::max(Sta1, Sta2);
        auto f = [&](double s) {
            TRDXYD p;
            double g = 0;
            PointAt(s, p, g);
            return std::hypot(p.xx - cx, p.yy - cy) - r;
        };
        const int n = std::max(1, static_cast<int>(std::ceil(b - a)));
        double s0 = a, f0 = f(a);
        for (int i = 1; i <= n; ++i) {
            const double s1 = a + (b - a) * i / n, f1 = f(s1);
            if (f0 == 0)
                Out.push_back(s0);
            else if ((f0 < 0) != (f1 < 0)) {
                double lo = s0, hi = s1, flo = f0;
                for (int k = 0; k < 50; ++k) {
                    const double m = (lo + hi) / 2, fm = f(m);
                    if ((fm < 0) == (flo < 0))
                        lo = m, flo = fm;
                    else
                        hi = m;
                }
                Out.push_back((lo + hi) / 2);
            }
            s0 = s1, f0 = f1;
        }
    }

private:
    TRDRouteData& FRoute;
    double FOffset;
};

} // namespace

std::int32_t TRouteDriveGeometry::AreaCount(const TRDRouteData&) {
    return 1;
}

void TRouteDriveGeometry::AreaRange(const TRDRouteData& Route, std::int32_t, double& s, double& e) {
    s = Route.ssta();
    e = Route.esta();
}

std::unique_ptr<IDriveLine> TRouteDriveGeometry::DriveLine(TRDRouteData& Route, std::int32_t, bool,
                                                           double Offset) {
    return std::make_unique<TAlignmentDriveLine>(Route, Offset);
}

double TRouteDriveGeometry::PlotSSta(const TRDRouteData& Route) {
    return Route.FPlotSSta;
}
double TRouteDriveGeometry::PlotESta(const TRDRouteData& Route) {
    return Route.FPlotESta;
}

} // namespace kel
