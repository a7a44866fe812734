// Tunnel sections on a straight road 0..1000 along X, 5 m each side,
// stations every 10 m.
#include "viewer/structures/CstTnlModel.h"

#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstRoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

// Builds tunnel geometry step by step and checks it against closed formulas: sampled arcs first,
// then the elements of the three-circle section, then whole 3D bodies with their portal walls. The
// 3D cases share a fixture that holds the road, its widths, the tunnel list and the stations. They
// add a tunnel, adjust its sizes and only then call MakeTnl3DList, which reads the stations and
// the route and fills a list of bodies. Bad section sizes are reported by a false result, while a
// body station off the route throws.
constexpr double kPi = std::numbers::pi;

// Init is handed pointers to road, ofk and ces, so these are declared before route and are
// destroyed after it.
struct TunnelRoute {
    test::RoadFixture road{1000, 10, 0};
    TTeskOFK root{};
    TOfkData ofk;
    TCESData ces;
    TCSTRouteData route;
    TStaList stations;
    TunnelRoute() {
        road.AddArea(0, {{1, 5, 2, 0}}, {{1, 5, 2, 0}});
        root.bnn = 1;
        root.BLOCK = road.Ofk();
        ofk.SetShareData(&root);
        route.Init("r.ARA", road.Syu(), nullptr, &ofk, nullptr, &ces, -1, 0, -1, true);
        stations.SetStSta(0);
        stations.SetEdSta(1000);
        for (int s = 0; s <= 1000; s += 10)
            stations.Add(s);
    }
    // Shape and stations are set before InitTnlList, which fills in the defaults from the road
    // section. Callers change sizes through the returned reference afterwards, so their values are
    // not replaced by defaults.
    TCETnlData& Add(double s1, double s2, int shape = tnl3Circles) {
        TCETnlData& t = ces.TnlList().GetItems(ces.TnlList().Add("T"));
        t.SetShapeType(shape);
        t.SetdSta1(s1);
        t.SetdSta2(s2);
        ces.InitTnlList(TTnlRoadSection(route.SyuData(), route.JsfBlock(), route.OfkBlock()), true);
        return t;
    }
};

// With a step of 1, a length of 7.85 gives points at 0 to 7 and one at the end, nine in all. At
// 7.2 the rest of 0.2 is too short for a point of its own, so eight remain, while a rest just
// above 0.25 still gets one. A length of 0.2 leaves only the end point.
TEST(CstTnlModel, ArcSampling) {
    struct {
        double len;
        int points;
    } const cases[] = {{7.85, 9}, {7.2, 8}, {7.0 + 0.25 + 1e-9, 9}, {0.2, 1}};
    for (const auto& c : cases) {
        TSENKEId e{};
        e.mode = 2;
        // The arc starts at (0, 5) on a circle about the origin, so arc length s ends at (5
        // sin(s/5), 5 cos(s/5)).
        e.y1 = 5;
        e.rs = e.re = 5;
        e.len = c.len;
        TMakePolyline p;
        SampleElement(e, 1.0, p);
        ASSERT_EQ(p.Count(), c.points) << c.len;
        // The last point lies at len - 1e-8 along the arc of radius 5.
        const double a = (c.len - 1e-8) / 5;
        EXPECT_NEAR(p.Last().dX, 5 * std::sin(a), 1e-9);
        EXPECT_NEAR(p.Last().dY, 5 * std::cos(a), 1e-9);
    }
}

TEST(CstTnlModel, ThreeCircleElementsAndRefusals) {
    TCETnlData t;
    t.SetdR1(5);
    t.SetdR3(10);
    t.SetdThicknessOfLining(0.4);
    // The side arc drops 1.5 + 0.5 = 2 below the spring line. On the outer face its radius is 10 +
    // 0.4, which gives the angle asin(2 / 10.4). Its centre at 5 - 10 = -5 makes it start at -5 +
    // 10.4 = 5.4, where the upper arc ends.
    t.TnlSect().dFH2SL = 1.5;
    t.TnlSect().dFH2FL = 0.5;
    TSENKEId e1, e2;
    ASSERT_TRUE(MakeTnl3CircleElements(t, true, true, e1, e2));
    EXPECT_NEAR(e1.len, 5.4 * kPi / 2, 1e-12);
    EXPECT_NEAR(e2.xm, -5, 1e-12) << "the outer side arc keeps the inner centre";
    EXPECT_NEAR(e2.len, 10.4 * std::asin(2 / 10.4), 1e-12);
    TMakePolyline p;
    SampleElement(e2, 1.0, p);
    EXPECT_NEAR(p.Last().dY, -2, 1e-6);
    ASSERT_TRUE(MakeTnl3CircleElements(t, false, false, e1, e2));
    TMakePolyline q;
    SampleElement(e1, 1.0, q);
    EXPECT_NEAR(q.Last().dX, -5, 1e-6) << "the left half";
    // h at R3 is refused, just below it taken.
    t.SetdR3(2);
    EXPECT_FALSE(MakeTnl3CircleElements(t, false, true, e1, e2));
    t.SetdR3(2.0000001);
    EXPECT_TRUE(MakeTnl3CircleElements(t, false, true, e1, e2));
    // R3 was just accepted, so this refusal comes from R1 alone, and the 2D section below has to
    // pass it on.
    t.SetdR1(0.05);
    EXPECT_FALSE(MakeTnl3CircleElements(t, false, true, e1, e2));
    TTnlSectionPolyline d;
    TMakePolyline x;
    EXPECT_FALSE(MakeTnl2DSection(t, d, x, true));
}

TEST(CstTnlModel, BodyBetweenThePortalWalls) {
    TunnelRoute r;
    TCETnlData& t = r.Add(100, 300);
    TCETnl3DList list;
    MakeTnl3DList(r.stations, r.route, list);
    ASSERT_EQ(list.Count(), 1);
    TCETnl3D& a = list.GetItems(0);
    ASSERT_TRUE(a.IsNOERROR);
    // Each portal wall takes 0.7 off the body: the 19 stations 110 to 290 and the two ends 100.7
    // and 299.3 make 21.
    ASSERT_EQ(a.StaList().Count(), 21);
    EXPECT_NEAR(a.StaList()[0], 100.7, 1e-9);
    EXPECT_NEAR(a.StaList()[20], 299.3, 1e-9);
    // One point count per list, all sections closed.
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p) {
            TPolylineList& l = a.GetPolyListD(s, p);
            ASSERT_EQ(l.Count(), 21);
            for (int i = 1; i < l.Count(); ++i)
                EXPECT_EQ(l.Items(i).Count(), l.Items(0).Count());
            EXPECT_NEAR(l.Items(0).First().dX, l.Items(0).Last().dX, 1e-12);
        }
    // The lining's outer crown lies R1 + lining above the spring line.
    double top = -1e9;
    const TMakePolyline& up = a.GetPolyListD(0, 0).Items(5);
    for (int i = 0; i < up.Count(); ++i)
        top = std::max(top, up[i].dZ);
    // Section 5 is compared with station 5, as the polylines run parallel to the station list.
    EXPECT_NEAR(top, a.StaList().StaRec(5).dZ + t.dFH2SL() + t.dR1() + t.dThicknessOfLining(), 1e-9);
    // Both portals.
    for (int e = 0; e < 2; ++e) {
        TCEEnt3D& p = a.GetEnt(e);
        ASSERT_TRUE(p.IsNOERROR) << e;
        EXPECT_EQ(p.StaList().Count(), 2);
        EXPECT_EQ(p.PolyListD().Count(), 2);
        EXPECT_EQ(p.GetPolyListB(1).Count(), 2);
        ASSERT_EQ(p.PolyListSurf().Count(), 2);
        EXPECT_NEAR(p.PolyListSurf().Items(0)[0].dZ - p.PolyListSurf().Items(1)[0].dZ, 0.001, 1e-12);
        // The road is level, so the height at the first station serves both portals.
        EXPECT_NEAR(p.SurfH, a.StaList().StaRec(0).dZ + t.dR1() + t.dFH2SL() + 2.5 - 0.5, 1e-9);
    }
    EXPECT_EQ(a.GetEnt(0).Name, "起点側面壁");
    EXPECT_NEAR(a.GetEnt(1).StaList()[0], 299.3, 1e-9);
}

TEST(CstTnlModel, BackfillHeightAndAutomaticWalls) {
    TunnelRoute r;
    TCETnlData& t = r.Add(100, 300);
    t.SetdWallHeight(0, 1.0); // below the lower bound: lining + 1.0
    const double stored = t.GetTnlEnt(0).GetWallLen(0);
    struct {
        double slopeEdge, surfW;
    } const cases[] = {{-25, -25 + 5}, {-40, -stored + 5}};
    for (const auto& c : cases) {
        // The callback refers to c, so it is valid for this pass only and is replaced before the
        // next build. Its outer points are the slope ends, its inner ones the road edges at -5 and
        // 5.
        r.route.SetCalcNrKdnPoly([&](double, TMakePolyline& p) {
            p.Clear();
            p.AddPoint(c.slopeEdge, 0, 0);
            p.AddPoint(-5, 0, 0);
            p.AddPoint(5, 0, 0);
            p.AddPoint(40, 0, 0);
            return true;
        });
        TCETnl3DList list;
        MakeTnl3DList(r.stations, r.route, list);
        TCEEnt3D& p = list.GetItems(0).GetEnt(0);
        ASSERT_TRUE(p.IsNOERROR);
        EXPECT_NEAR(p.SurfH, t.dR1() + t.dFH2SL() + t.dThicknessOfLining() + 1.0, 1e-9);
        // Widths count from the road edge: a slope end at -25 is within 20 of the stored length,
        // so the wall reaches it and gives -20. At -40 the gap is too large and the stored length
        // stays.
        EXPECT_NEAR(p.SurfW[0], c.surfW, 1e-9) << c.slopeEdge;
        // The right slope end at 40 is more than 20 longer than the stored
        // length: the wall end stays at the stored length, 5 beyond the edge.
        EXPECT_NEAR(p.SurfW[1], stored - 5, 1e-9);
        EXPECT_EQ(t.GetTnlEnt(0).GetWallLen(0), stored) << "the stored length comes back";
    }
}

TEST(CstTnlModel, BoxShapedTunnels) {
    TunnelRoute r;
    TCETnlData& t = r.Add(400, 450, tnlCube);
    t.TnlCubeSect().SetdH1(0);
    t.TnlCubeSect().SetdH2(0);
    TTnlSectionPolyline d;
    TMakePolyline x;
    ASSERT_TRUE(MakeTnl2DSection(t, d, x, true));
    // Corners without haunches: the duplicate corner dropped, the quarter
    // ring keeps its six corners and closing point.
    EXPECT_EQ(d.GetItems(0, 0).Count(), 7);
    EXPECT_EQ(d.GetItems(0, 2).Count(), 0);
    TCETnl3DList list;
    MakeTnl3DList(r.stations, r.route, list);
    ASSERT_TRUE(list.GetItems(0).IsNOERROR);
    EXPECT_NEAR(list.GetItems(0).StaList()[0], 400, 1e-9) << "no portal walls";
    EXPECT_FALSE(list.GetItems(0).GetEnt(0).IsNOERROR);
    // Off the route a body section fails.
    r.ces.TnlList().GetItems(0).SetdSta2(1100);
    // Only the station list is stretched here. The road still ends at 1000, so the section at 1100
    // finds no road point.
    r.stations.SetEdSta(2000);
    r.stations.Add(1100);
    EXPECT_THROW(MakeTnl3DList(r.stations, r.route, list), EKelError);
}

} // namespace
} // namespace kel
