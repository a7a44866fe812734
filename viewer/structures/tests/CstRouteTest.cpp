// The route context of structures on a straight road 0..1000 along X with
// 5 m on each side: skewed end lines, edge points and wing chords.
#include "viewer/structures/CstRoute.h"

#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/structures/CesData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using test::Comp;
using test::RoadFixture;

struct StraightRoute {
    RoadFixture road{1000, 10, 0};
    TTeskOFK root{};
    TOfkData ofk;
    TCSTRouteData route;
    StraightRoute() {
        road.AddArea(0, {{1, 5, 2, 0}}, {{1, 5, 2, 0}});
        root.bnn = 1;
        root.BLOCK = road.Ofk();
        ofk.SetShareData(&root);
        route.Init("r.ARA", road.Syu(), nullptr, &ofk, nullptr, nullptr, -1, 0, -1, true);
    }
};

TEST(CstRoute, SkewedLinesMeetTheOuterEdges) {
    StraightRoute r;
    const double k = 5 * std::tan(0.3); // 1.546683...
    struct {
        double sta, dir;
        int result;
        double left, right;
    } const cases[] = {
        {500, 0.3, 0, 500 + k, 500 - k},
        {500, -0.3, 0, 500 - k, 500 + k},
        {500, 0, 1, 500, 500},
        {500, 2e-6, 1, 500, 500},
        {500, 2 * 3.141592653589793, 1, 500, 500},
        {2, 0.3, 0, 2 + k, 2 - k},
        // The window starts at the alignment's start: the right crossing
        // before it is not found.
        {1, 0.3, 3, 1 + k, 1},
        {1200, 0.3, 2, 1200, 1200},
    };
    for (const auto& c : cases) {
        double s[2] = {-1, -1};
        EXPECT_EQ(r.route.CalcDirFkSta(c.sta, c.dir, s), c.result) << c.sta << " " << c.dir;
        EXPECT_NEAR(s[0], c.left, 1e-6) << c.sta << " " << c.dir;
        EXPECT_NEAR(s[1], c.right, 1e-6) << c.sta << " " << c.dir;
    }
    // Rounded to 6 decimals.
    double s[2];
    r.route.CalcDirFkSta(500, 0.3, s);
    EXPECT_EQ(s[1], std::round((500 - k) * 1e6) / 1e6);
}

TEST(CstRoute, EdgePointsAndChords) {
    StraightRoute r;
    TTeskXYD c{};
    ASSERT_TRUE(r.route.SyuXyd(500, c));
    TTeskXYD p{};
    ASSERT_TRUE(r.route.CalcFkXyd(1, c, 0, 2, p));
    EXPECT_NEAR(p.sta, 500, 1e-9);
    EXPECT_NEAR(std::hypot(p.xx - c.xc, p.yy - c.yc), 7, 1e-9);
    TTeskXYD q{};
    ASSERT_TRUE(r.route.CalcFkXyd(0, c, 0, 2, q));
    EXPECT_NEAR(std::hypot(q.xx - c.xc, q.yy - c.yc), 7, 1e-9);
    EXPECT_LT((p.yy - c.yc) * (q.yy - c.yc), 0) << "opposite sides";
    // A skewed line: the point lies 7 / cos(0.3) from the centre.
    ASSERT_TRUE(r.route.CalcFkXyd(1, c, 0.3, 2, p));
    EXPECT_NEAR(std::hypot(p.xx - c.xc, p.yy - c.yc), 7 / std::cos(0.3), 1e-9);
    EXPECT_NEAR(std::fabs(p.sta - 500), 7 * std::tan(0.3), 1e-9);

    // A chord of 10 from a point on the right edge: the edge point 10 on.
    TTeskXYD e{};
    ASSERT_TRUE(r.route.CalcFkXyd(1, c, 0, 0, e));
    TTeskXYD w{};
    ASSERT_TRUE(r.route.CalcCordXyd(1, e.xx, e.yy, 500, 0, 10, w));
    EXPECT_NEAR(w.sta, 510, 1e-9);
    ASSERT_TRUE(r.route.CalcCordXyd(1, e.xx, e.yy, 500, 0, -10, w));
    EXPECT_NEAR(w.sta, 490, 1e-9);
    // Moved outward by 3: the circle meets the moved edge at +-sqrt(100 - 9).
    ASSERT_TRUE(r.route.CalcCordXyd(1, e.xx, e.yy, 500, 3, 10, w));
    EXPECT_NEAR(w.sta, 500 + std::sqrt(91.0), 1e-9);
    EXPECT_FALSE(r.route.CalcCordXyd(1, e.xx, e.yy, 500, 11, 10, w)) << "circle too small";
}

TEST(CstRoute, TunnelDefaultsFromTheRoadSection) {
    StraightRoute r;
    TCESData ces;
    TCETnlData& t = ces.TnlList().GetItems(ces.TnlList().Add("T"));
    t.SetdSta1(100);
    t.SetdSta2(300);
    ces.InitTnlList(TTnlRoadSection(r.route.SyuData(), r.route.JsfBlock(), r.route.OfkBlock()), true);
    // The section runs from -5 to 5: xa -5.05, xb 5.05.
    EXPECT_NEAR(t.dR1(), 5.05, 1e-12);
    EXPECT_NEAR(t.dShiftE(), 0, 1e-12);
    EXPECT_NEAR(t.GetTnlEnt(0).GetWallLen(0), 5.05 + 0.35 + 4.5, 1e-12);
    TCETnlData& c = ces.TnlList().GetItems(ces.TnlList().Add("C"));
    c.SetShapeType(tnlCube);
    c.SetdSta1(400);
    c.SetdSta2(500);
    ces.InitTnlList(TTnlRoadSection(r.route.SyuData(), r.route.JsfBlock(), r.route.OfkBlock()), true);
    EXPECT_NEAR(+c.TnlCubeSect().FdA, 10 + 0.8, 1e-12);
}

TEST(CstRoute, OffsetLinesAndDefaults) {
    StraightRoute r;
    THeiList l;
    r.route.MakeHeiList(1, 2.5, l);
    ASSERT_EQ(l.Count(), 1);
    THeiData& h = l.GetHeiData(0);
    int hit = 0;
    double d = 0;
    ASSERT_TRUE(h.CalcHanareEx(h.BlockCount() - 1, 300, hit, d));
    EXPECT_NEAR(d, 7.5, 1e-12);
    ASSERT_TRUE(h.CalcHanareEx(0, 300, hit, d));
    EXPECT_NEAR(d, -5, 1e-12);

    // Without widths: one centre line, no skewed search.
    TCSTRouteData bare;
    RoadFixture road(100, 0, 0);
    bare.Init("", road.Syu(), nullptr, nullptr, nullptr, nullptr, -1, -1, -1, true);
    double s[2];
    EXPECT_EQ(bare.CalcDirFkSta(50, 0.3, s), 2);
    THeiList c;
    bare.MakeHeiList(0, 1, c);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_FALSE(bare.IsRail());
    ASSERT_NE(bare.CESData(), nullptr);
    EXPECT_EQ(bare.CESData()->dTnlLen(), 50);
    EXPECT_TRUE(bare.IsHogoInclude());
    TMakePolyline poly;
    EXPECT_FALSE(bare.NrKdnPoly(10, poly));
    bare.SetCalcNrKdnPoly([](double sta, TMakePolyline& p) { return p.AddPoint(sta, 0, 0); });
    EXPECT_TRUE(bare.NrKdnPoly(10, poly));
    bare.Clear();
    EXPECT_EQ(bare.OfkIdx(), -1);
    EXPECT_EQ(bare.SyuData(), nullptr);
}

} // namespace
} // namespace kel
