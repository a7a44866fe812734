// Route geometry: the output-range ends, nearest stations, centre-line
// points and offset-line points with their heights.
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RouteModelInfo.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using test::Comp;
using test::RoadFixture;

// A road of 200 m: profile 10 + 1 % along, two lanes of 3.5 m on the left,
// a lane of 3.5 m and a shoulder of 2.5 m on the right, all at -2 %. The alignment is either the fixture's
// straight line along X or an arc of radius 300 from (0, 0) to (200, 0).
struct GeometryFixture {
    RoadFixture road{200, 10, 1};
    TTeskSYU arc{};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TRDRouteData route;
    TRDMakeModelInfo info;
    // Offsets of the offset lines: centre, the first side (outer, inner),
    // the second side (inner, outer).
    double lineD[5] = {0, 7, 3.5, -3.5, -6};

    explicit GeometryFixture(bool curved) {
        road.AddArea(0, {{1, 3.5, -2, 0}, {1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}, {16, 2.5, -2, 0}});
        ofkRoot.bnn = 1;
        ofkRoot.BLOCK = road.Ofk();
        jsfRoot.bnn = 1;
        jsfRoot.BLOCK = road.Jsf();
        if (curved)
            MakeSyuFromElement(MakeSyuElement(0, 0, 200, 0, 300), arc);
        TTeskSYU* syu = curved ? &arc : road.Syu();
        route.SetSyu(std::shared_ptr<TTeskSYU>(syu, [](TTeskSYU*) {}));
        route.FPlotSSta = syu->ssta;
        route.FPlotESta = syu->esta;
        TOfkData view; // the fixture's block, copied into the route
        view.SetShareData(&ofkRoot);
        route.Ofk().Assign(view);
        view.SetShareData(nullptr);
        route.Jsf().Assign(&jsfRoot);

        info.lpOfk = info.lpOfkY = road.Ofk();
        info.lpJsf = road.Jsf();
        info.FkMst[0] = info.FkMstY[0] = road.Master(0).DATA[0];
        info.FkMst[1] = info.FkMstY[1] = road.Master(0).DATA[1];
        info.OfkHei = Lines(1.0);
        info.OfkHeiY = Lines(1.5);
    }
    ~GeometryFixture() { FreeSyuRows(arc); }

    std::unique_ptr<THeiData> Lines(double scale) const {
        auto h = std::make_unique<THeiData>();
        h->SetBlockCount(5);
        for (int b = 0; b < 5; ++b) {
            h->SetDataCounts(b, 1);
            TTeskHEI_DATA& it = h->GetBlocks(b)->DATA[0];
            it.lsta1 = 0;
            it.lsta2 = 200;
            it.mode = 0;
            it.d1 = it.d2 = lineD[b] * scale;
        }
        return h;
    }
};

TEST(RouteGeometry, EdgesOfTheOutputRangeFallBackToTheAlignmentEnds) {
    GeometryFixture f(false);
    f.route.FPlotSSta = 50;
    f.route.FPlotESta = 150;
    double sx, sy, ss, ex, ey, es;
    f.route.GetEdgeXy(sx, sy, ss, ex, ey, es);
    EXPECT_NEAR(sx, 50, 1e-9);
    EXPECT_NEAR(sy, 0, 1e-9);
    EXPECT_NEAR(ss, 0, 1e-9);
    EXPECT_NEAR(ex, 150, 1e-9);
    // Outside the alignment: the first element's start and the last one's end.
    f.route.FPlotSSta = -50;
    f.route.FPlotESta = 900;
    f.route.GetEdgeXy(sx, sy, ss, ex, ey, es);
    EXPECT_NEAR(sx, 0, 1e-9);
    EXPECT_NEAR(ex, 200, 1e-9);
    EXPECT_NEAR(ey, 0, 1e-9);
}

TEST(RouteGeometry, CentrePointHeightAndVerticalAngleClampedToTheAlignment) {
    GeometryFixture f(false);
    struct Case {
        double sta, x, z;
    } cases[] = {{100, 100, 11.0}, {-5, 0, 10.0}, {250, 200, 12.0}};
    for (const Case& c : cases) {
        double ax, ay, az, hss, vss;
        f.route.RouteXyd(c.sta, ax, ay, az, hss, vss);
        EXPECT_NEAR(ax, c.x, 1e-9) << c.sta;
        EXPECT_NEAR(ay, 0, 1e-9) << c.sta;
        EXPECT_NEAR(az, c.z, 1e-9) << c.sta;
        EXPECT_NEAR(hss, 0, 1e-9) << c.sta;
        EXPECT_NEAR(vss, std::atan(0.01), 1e-9) << c.sta;
    }
}

class TFakeRailway : public IRDRailwayServices {
public:
    bool BaseStationHeight(const TRDRouteData&, double Sta, double& Height) override {
        Height = 100 + Sta;
        return true;
    }
    std::int32_t RailCount(const TRDRouteData&) override { return 0; }
    bool MaxTrainSpeed(const TRDRouteData&, double&) override { return false; }
};

TEST(RouteGeometry, ARailwayLineTakesTheBaseStationHeight) {
    GeometryFixture f(false);
    TFakeRailway rail;
    TRDRouteServices sv;
    sv.Railway = &rail;
    f.route.SetServices(&sv);
    double ax, ay, az, hss, vss;
    f.route.RouteXyd(40, ax, ay, az, hss, vss);
    EXPECT_NEAR(az, 140, 1e-9);
}

TEST(RouteGeometry, OffsetLinePointsSidesAndBreakHeights) {
    GeometryFixture f(false);
    // Centre 11.0 at station 100; a cross-fall changes the height by the
    // signed width (left negative) times the fall: -2 % is +0.07 per left
    // lane, -0.07 for the right lane and -0.05 for the shoulder.
    struct Case {
        int fkIdx, LR;
        double z;
    } cases[] = {{0, 0, 11.0}, {1, -1, 11.14}, {2, -1, 11.07}, {3, 1, 10.93}, {4, 1, 10.88}};
    for (const Case& c : cases) {
        TRDOfkXyd o;
        f.route.RouteOfkXyd(f.info, false, 100, c.fkIdx, o);
        EXPECT_EQ(o.LR, c.LR) << c.fkIdx;
        EXPECT_NEAR(o.xx, 100, 1e-9) << c.fkIdx;
        EXPECT_NEAR(o.yy, f.lineD[c.fkIdx], 1e-9) << c.fkIdx;
        EXPECT_NEAR(o.zz[0], c.z, 1e-9) << c.fkIdx;
        // The caller's point and section give the same answer.
        TRDXydCache xc;
        xc.Calced = true;
        xc.Sta = 100, xc.xc = 100, xc.yc = 0, xc.sc = 0, xc.sinsg = 0, xc.cossg = 1;
        TOfkSingleData sec;
        MakeOfkSingleData(sec, f.road.Syu(), f.road.Jsf(), f.road.Ofk(), 100);
        TRDOfkXyd e;
        f.route.RouteOfkXydEx(xc, sec, f.info, false, c.fkIdx, e);
        EXPECT_EQ(e.LR, o.LR);
        EXPECT_NEAR(e.yy, o.yy, 1e-12);
        EXPECT_NEAR(e.zz[0], o.zz[0], 1e-12);
        EXPECT_NEAR(e.zz[1], o.zz[1], 1e-12);
    }
    // The margin set takes its own offset lines.
    TRDOfkXyd y;
    f.route.RouteOfkXyd(f.info, true, 100, 1, y);
    EXPECT_NEAR(y.yy, 10.5, 1e-9);
}

TEST(RouteGeometry, OffsetLinePointsOnACurveGiveBackStationAndOffset) {
    GeometryFixture f(true);
    for (double sta : {10.0, 77.7, 150.0}) {
        for (int k = 0; k < 5; ++k) {
            TRDOfkXyd o;
            f.route.RouteOfkXyd(f.info, false, sta, k, o);
            double range[2] = {0, f.arc.esta};
            double pt[6] = {o.xx, o.yy, 0, 0, 0, 0};
            TTeskXYD foot{};
            ASSERT_EQ(orvGeo1x(&f.arc, range, pt, &foot), 0);
            EXPECT_NEAR(foot.sta, sta, 1e-6) << sta << " " << k;
            EXPECT_NEAR(foot.dd, f.lineD[k], 1e-6) << sta << " " << k;
            double dSta, ax, ay, ass, dd;
            ASSERT_TRUE(f.route.Geo1(o.xx, o.yy, dSta, ax, ay, ass, dd));
            EXPECT_NEAR(dSta, sta, 1e-6);
            EXPECT_NEAR(dd, f.lineD[k], 1e-6);
            EXPECT_NEAR(std::sin(o.sc), o.sinsg, 1e-15);
        }
    }
}

TEST(RouteGeometry, NearestStationStaysInsideTheOutputRange) {
    GeometryFixture f(false);
    f.route.FPlotSSta = 20;
    f.route.FPlotESta = 120;
    double dSta, ax, ay, ass, dd;
    // Beyond the end of the range: the foot is the range end or nothing.
    if (f.route.Geo1(180, 3, dSta, ax, ay, ass, dd)) {
        EXPECT_GE(dSta, 20 - 1e-6);
        EXPECT_LE(dSta, 120 + 1e-6);
    }
    ASSERT_TRUE(f.route.Geo1(60, -4, dSta, ax, ay, ass, dd));
    EXPECT_NEAR(dSta, 60, 1e-9);
    EXPECT_NEAR(dd, -4, 1e-9);
    TRDRouteData empty;
    EXPECT_FALSE(empty.Geo1(0, 0, dSta, ax, ay, ass, dd));
}

TEST(RouteGeometry, TheAlignmentIsEvaluatedOncePerStation) {
    GeometryFixture f(false);
    TRDOfkXyd o;
    for (int k = 0; k < 5; ++k)
        f.route.RouteOfkXyd(f.info, false, 30, k, o);
    EXPECT_EQ(f.route.SyuEvalCount(), 1u);
    f.route.RouteOfkXyd(f.info, false, 31, 0, o);
    EXPECT_EQ(f.route.SyuEvalCount(), 2u);
    f.route.ClearXydCache();
    f.route.RouteOfkXyd(f.info, false, 31, 0, o);
    EXPECT_EQ(f.route.SyuEvalCount(), 3u);
    // Clear forgets the point with the alignment.
    auto syu = f.route.SyuShared();
    f.route.Clear();
    f.route.SetSyu(syu);
    f.route.RouteOfkXyd(f.info, false, 31, 0, o);
    EXPECT_EQ(f.route.SyuEvalCount(), 4u);
}

TEST(RouteGeometry, OffsetLineIndexesOutsideTheLinesRaiseNoSolution) {
    GeometryFixture f(false);
    TRDXydCache xc;
    xc.Calced = true;
    xc.Sta = 100, xc.xc = 100, xc.cossg = 1;
    TOfkSingleData sec;
    MakeOfkSingleData(sec, f.road.Syu(), f.road.Jsf(), f.road.Ofk(), 100);
    TRDOfkXyd o;
    for (int bad : {-1, 5, 1000}) {
        try {
            f.route.RouteOfkXydEx(xc, sec, f.info, false, bad, o);
            ADD_FAILURE() << bad;
        } catch (const EKelError& e) {
            EXPECT_EQ(std::string(e.what()), "PasOrvOfk_hh2 : 解無し (" + std::to_string(bad) + ")");
        }
        EXPECT_THROW(f.route.RouteOfkXyd(f.info, false, 100, bad, o), EKelError);
    }
    EXPECT_EQ(f.route.SyuEvalCount(), 0u); // refused before the alignment is read
    // Without offset lines every index is outside.
    TRDMakeModelInfo none;
    EXPECT_THROW(f.route.RouteOfkXydEx(xc, sec, none, false, 0, o), EKelError);
    // A station no item of the line holds.
    EXPECT_THROW(f.route.RouteOfkXyd(f.info, false, 250, 0, o), EKelError);
}

TEST(RouteGeometry, AStationOutsideTheAlignmentRaisesTheAlignmentError) {
    GeometryFixture f(false);
    f.info.OfkHei->GetBlocks(0)->DATA[0].lsta1 = -100;
    TRDOfkXyd o;
    try {
        f.route.RouteOfkXyd(f.info, false, -50, 0, o);
        ADD_FAILURE();
    } catch (const EKelError& e) {
        EXPECT_EQ(std::string(e.what()), "orvSyuXyd1");
    }
}

} // namespace
} // namespace kel
