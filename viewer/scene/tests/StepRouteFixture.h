#pragma once
// A scene route for the build-step tests: a 200 m alignment (straight or
// straight-arc-straight), centre height 10 + 1 % of the station, one width
// area of the given components (also the margin widths), and helpers that
// compute points independently through the alignment library.
#include "viewer/scene/RDRoute.h"

#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "alignment/Sorvan.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "engine/section/OfkData.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <memory>
#include <vector>

namespace kel::test {

// A scene route whose slope lines a test can set.
class TStepRouteData : public TRDRoute {
public:
    TStepRouteData() : TRDRoute(nullptr, nullptr, "") {}
    void SetCutLines(int lr, std::unique_ptr<THeiData> Hei, std::unique_ptr<TJsfData> Jsf) {
        FNoriHei_Kiri[lr] = std::move(Hei);
        FNoriJsf_Kiri[lr] = std::move(Jsf);
    }
};

// The plan point at a signed offset (right positive) of a 200 m alignment,
// through the alignment library's evaluation of a constant offset line.
inline void OffsetPlanPoint(TTeskSYU* Syu, double Sta, double Offset, double& X, double& Y) {
    TTeskHEI_DATA d{};
    d.lsta1 = 0;
    d.d1 = Offset;
    d.lsta2 = 200;
    d.d2 = Offset;
    TTeskHEI_BLOCK b{};
    b.NN = 1;
    b.DATA = &d;
    TTeskXYD xyd{};
    orvSyuXYD1(Syu, &b, Sta, &xyd);
    X = xyd.xx;
    Y = xyd.yy;
}

struct StepRoute {
    kel::testing::TestAlignment align;
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TStepRouteData route;

    StepRoute(bool curved, const std::vector<Comp>& left, const std::vector<Comp>& right) {
        namespace kt = kel::testing;
        if (curved)
            align.Build({1000, 2000, 0.4}, 0, {kt::Straight(50), kt::Arc(200, 100), kt::Straight(50)});
        else
            align.Build({1000, 2000, 0.4}, 0, {kt::Straight(200)});
        road.AddArea(0, left, right);
        TakeRoadData(route, &align.syu, road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
        route.MakeFukuList();
        route.FPlotSSta = 0;
        route.FPlotESta = 200;
    }

    // The plan point at a signed offset (right positive) through the
    // alignment library's offset-line evaluation.
    void OffsetPoint(double Sta, double Offset, double& X, double& Y) {
        OffsetPlanPoint(&align.syu, Sta, Offset, X, Y);
    }
    // Station and signed offset of a plan point (nearest station).
    void StaOffsetOf(double X, double Y, double& Sta, double& Offset) {
        double xc = 0, yc = 0, dir = 0;
        SyuNearestStaAll(nullptr, &align.syu, nullptr, X, Y, Sta, xc, yc, dir);
        double px = 0, py = 0;
        OffsetPoint(Sta, 1, px, py);
        Offset = (X - xc) * (px - xc) + (Y - yc) * (py - yc);
    }
    static double CentreHeight(double Sta) { return 10 + 0.01 * Sta; }
    // Cross-fall: a signed width w of slope p % changes the height by w * p / 100
    // (so a lane "falling 2 %" rises to the left).
};

// A model vertex in surveying axes (the model keeps X and Y exchanged).
inline TPointX PlanVertex(const TKel3DModel& m, int idx) {
    const TPointX p = *m.GetVertex(idx);
    return m.ReverseXY() ? TPointX{p.dY, p.dX, p.dZ} : p;
}

} // namespace kel::test
