// The width edge and the lowest section height of a route from its slope
// model: a straight road 0..1000 (3.5 lane at 2 %, 0.75 protective shoulder
// at 6 %, centre 100 + 1 %) whose earthwork model cuts 1:1 on the right
// between 100 and 300.
#include "viewer/structures/CstRoute.h"

#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace kel {
namespace {

class ModelCache : public TTeskOdnNrCache {
public:
    using TTeskOdnNrCache::TTeskOdnNrCache;
    TOrvODNNRData* Model = nullptr;
    void* GetOdnNrData() override { return Model; }
    bool OdnNrDataIsData() override { return Model && Model->IsData(); }
};
class ModelCacheList : public TTeskOdnNrCacheList {
public:
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<ModelCache>(this); }
};

struct SlopeRoute {
    // One folder a process: ctest runs the cases side by side.
    std::string dir =
        std::string(KEL_TEST_OUTPUT_DIR) + "/structures_slope_route_" + std::to_string(::getpid());
    test::RoadFixture road{1000, 100, 1.0};
    ModelCacheList caches;
    ModelCache* c = nullptr;
    TOrvODNNRData model;
    TCSTRouteData route;
    SlopeRoute() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::vector<test::Comp> side = {{16, 3.5, 2.0, 0.0}, {64, 0.75, 6.0, 0.0}};
        road.AddArea(0, side, side);
        EXPECT_TRUE(test::WriteRouteFiles(road, dir + "/main.ARA", 0, 1));
        c = dynamic_cast<ModelCache*>(caches.GetItems(caches.IndexOfName(dir + "/main.ARA", true)));
        EXPECT_NE(c, nullptr);
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
        model.Config().InitData();
        model.Config().Data()->IsHogoInclude = true;
        TAONrHead& h = model.Items(1);
        h.NrFixHead().SetCount(1);
        TAONrFixHeads& g = h.NrFixHead().GetItems(0);
        g.SetCount(2);
        int i = 0;
        for (double s : {100.0, 300.0}) {
            h.NrHead().Add(s);
            TAONrFixLineList& l = g.GetItems(i++);
            l.SetSta(s);
            l.Data()->EarthDir = 1;
            l.SetCount(1);
            TAONrFixLine_Rec& d = *l.GetItems(0).Data();
            d.NrDirect = 1;
            d.nHeight = 2;
            d.nSlp = 1;
        }
        c->Model = &model;
    }
    ~SlopeRoute() { std::filesystem::remove_all(dir); }
    void Init(int flg) {
        route.Init(dir + "/main.ARA", c->GetSyuData(), nullptr, nullptr, nullptr, nullptr, 0, 0, -1, false,
                   flg);
        route.SetCacheData(c);
    }
};

TEST(CstRouteSlope, WidthEdgeFromTheEarthworkModel) {
    SlopeRoute r;
    r.Init(1);
    // Without width-edge rows in the model the edge is the outer width
    // edge of the section, and no row gave it: the shoulder edge 3.5 + 0.75
    // out, 100 + 2.5 + 3.5 * 2 % + 0.75 * 6 %.
    double dd = 0, dh = 0;
    EXPECT_FALSE(r.route.CalcFkEdge(1, 250, dd, dh));
    EXPECT_NEAR(dd, 4.25, 1e-9);
    EXPECT_NEAR(dh, 102.615, 1e-9);
    EXPECT_TRUE(r.route.IsHogoInclude()) << "the model's setting on a road";
    // The model leaves the protective shoulder out: the lane edge.
    r.model.Config().Data()->IsHogoInclude = false;
    EXPECT_FALSE(r.route.IsHogoInclude());
    EXPECT_FALSE(r.route.CalcFkEdge(1, 250, dd, dh));
    EXPECT_NEAR(dd, 3.5, 1e-9);
    EXPECT_NEAR(dh, 102.57, 1e-9);

    // No slope model kind, no cache, or no model: nothing is asked.
    for (int k = 0; k < 3; ++k) {
        r.Init(k == 0 ? 0 : 1);
        if (k == 1)
            r.route.SetCacheData(nullptr);
        if (k == 2)
            r.c->Model = nullptr;
        dd = dh = -1;
        EXPECT_FALSE(r.route.CalcFkEdge(1, 250, dd, dh)) << k;
        EXPECT_EQ(dd, -1) << k;
    }
}

TEST(CstRouteSlope, LowestEarthworkWidthPointOfASide) {
    SlopeRoute r;
    r.Init(1);
    // Width points at the lane and shoulder edges of each side: right
    // 102.5 + 0.07 and + 0.115, left 102.5 - 0.07 and - 0.115.
    double dh = 0;
    ASSERT_TRUE(r.route.CalcFkLowest(1, 250, dh));
    EXPECT_NEAR(dh, 102.57, 1e-9);
    ASSERT_TRUE(r.route.CalcFkLowest(0, 250, dh));
    EXPECT_NEAR(dh, 102.385, 1e-9);
    r.Init(0);
    EXPECT_FALSE(r.route.CalcFkLowest(1, 250, dh));
}

TEST(CstRouteSlope, LowestHeightOfTheWidthPolyline) {
    SlopeRoute r;
    r.Init(1);
    double dd = 7, dh = 0;
    ASSERT_TRUE(r.route.CalcMinDy(0, 250, dd, dh));
    // The section falls to the left: the lowest point is the left
    // shoulder edge.
    EXPECT_NEAR(dh, 102.5 - 3.5 * 0.02 - 0.75 * 0.06, 1e-9);
    EXPECT_EQ(dd, 7) << "dd is not used";
    r.route.SetCacheData(nullptr);
    EXPECT_FALSE(r.route.CalcMinDy(0, 250, dd, dh));
}

} // namespace
} // namespace kel
