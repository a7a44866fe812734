// The area helpers bound to a loaded route: heights, cut-point heights, the
// coordinate cache's offset-line points and the line ranges answer with the
// route's own computations.
#include "viewer/scene/RouteSources.h"
#include "viewer/scene/RDRoute.h"

#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/NoseFixture.h"
#include "viewer/scene3d/FukuInfo.h"

#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kel {
namespace {

using test::RoadFixture;
using test::TakeRoadData;

// A scene route on the fixture's road: its widths (also as margin widths)
// and profile copied in. Centre height 10 + 1 % of the station; to the
// right a 3.5 m lane falling 2 %.
struct RoadRoute {
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TRDRoute route{nullptr, nullptr, ""};
    RoadRoute() {
        road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
        TakeRoadData(route, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
    }
};

TEST(RouteSources, HeightsAndCutHeightsComeFromTheRoutesSections) {
    RoadRoute r;
    const TRDCalcHeightRec rec = r.route.MakeCalcHeightRec_Sta(100);
    const TRouteHeights3 h = RouteHeights3Of(r.route, rec);
    double z[3] = {0, 0, 0};
    h(100, {0, 2, -3.5}, z);
    EXPECT_NEAR(z[0], 11.0, 1e-9);
    EXPECT_NEAR(z[1], 11.0 - 0.04, 1e-9);
    EXPECT_NEAR(z[2], 11.0 + 0.07, 1e-9); // the left lane rises towards its edge

    const TRDMakeModelInfo info = r.route.GetMakeModelInfo(0);
    ASSERT_NE(info.lpOfkY, nullptr);
    const rdpoly::TCutHeightSource cut = CutHeightSourceOf(r.route, info, nullptr, nullptr);
    EXPECT_FALSE(cut.CachedSection);
    double zz[2] = {0, 0};
    cut.HeightsAtOffset(50, 2, zz);
    EXPECT_NEAR(zz[0], 10.5 - 0.04, 1e-9);
    EXPECT_NEAR(zz[1], 10.5 - 0.04, 1e-9);
}

TEST(RouteSources, CoordinateCacheTakesTheRoutesOffsetLinePoints) {
    RoadRoute r;
    const TRDMakeModelInfo info = r.route.GetMakeModelInfo(0);
    ASSERT_NE(info.OfkHeiY, nullptr);
    TFukuInfo fuku;
    fuku.SetLnn(1);
    TRomenXyzCache cache;
    cache.Init(RomenCacheSourceOf(r.route, info, &fuku, false));
    const int lines = info.OfkHeiY->Count();
    ASSERT_GE(lines, 2);
    for (int fk = 0; fk < lines; ++fk) {
        double xx = 0, yy = 0, zz[2] = {0, 0};
        cache.CalcXyz(0, fk, 120, xx, yy, zz);
        TRDOfkXyd want;
        r.route.RouteOfkXyd(info, true, 120, fk, want);
        EXPECT_NEAR(xx, want.xx, 1e-9) << fk;
        EXPECT_NEAR(yy, want.yy, 1e-9) << fk;
    }
}

TEST(RouteSources, LineRangesUseTheRoutesNoseListsAndExclusions) {
    RoadRoute r;
    const auto nose = [&](double s, double e, int lowest, int highest) {
        TNoseStaRangeItem it;
        it.Setssta(s);
        it.Setesta(e);
        it.SetAttr1(highest << 16);
        it.SetAttr2(lowest << 16);
        r.route.GetNoseRange(1).Append(it);
    };
    nose(20, 40, 3, 3);
    nose(60, 70, 2, 2);
    r.route.ExcludeRangeRD().Add(150, 160);
    const TRDMakeModelInfo info = r.route.GetMakeModelInfo(0);
    const TPlotRangeSource src = PlotRangeSourceOf(r.route, nullptr);
    TStaRange out;
    // Line 2 with one left line stands at position 2, on the right: the
    // first nose (positions 3 .. 3) cuts it, the second keeps it.
    MakePlotRage2(src, out, info.OfkHeiY->Memory(), 2, 1, 0, 200);
    std::vector<std::pair<double, double>> got;
    for (int i = 0; i < out.Count(); ++i)
        got.emplace_back(out[i].ssta(), out[i].esta());
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{0, 20}, {40, 150}, {160, 200}}));
}

TEST(RouteSources, WidthKindIsTheRecordsKindCode) {
    TFukuInfo fuku;
    fuku.GetItem(fuku.Add("lane"))->fkIdx = 2;
    fuku.GetItem(0)->MstAttr = kWidthKindLane;
    const int i = fuku.Add("shoulder");
    fuku.GetItem(i)->fkIdx = 3;
    fuku.GetItem(i)->MstAttr = 5;
    EXPECT_EQ(WidthKindOf(&fuku, 2), kWidthKindLane);
    EXPECT_EQ(WidthKindOf(&fuku, 3), 5);
    EXPECT_EQ(WidthKindOf(&fuku, 9), -1);
    EXPECT_EQ(WidthKindOf(nullptr, 2), -1);
    TRDRoute route{nullptr, nullptr, ""};
    EXPECT_EQ(PlotRangeSourceOf(route, &fuku).WidthKind(3), 5);
}

} // namespace
} // namespace kel
