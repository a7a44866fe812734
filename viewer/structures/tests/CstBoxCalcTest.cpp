// Box culverts under crossing roads: a route 0..1000 along X at height 10
// with 5 m on each side, and straight crossing roads of 100 m through a
// point of it at a given angle and height.
#include "viewer/structures/CstBoxCalc.h"
#include "viewer/structures/CstBoxModel.h"
#include "viewer/structures/CstRoute.h"

#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/SlopePlan.h"
#include "viewer/slopegen/SlopeStruct.h"
#include "viewer/structures/CesData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

struct Crossing {
    testing::TestAlignment align;
    std::vector<TTeskJSF_DATA> pts;
    TTeskJSF_BLOCK jsf{};
    // Through (x, 0) at its station at, at angle a to the route, at height h.
    Crossing(double x, double a, double h, double at = 50) {
        align.Build({x - at * std::cos(a), -at * std::sin(a), a}, 0, {testing::Straight(100)});
        for (double s : {0.0, 100.0}) {
            TTeskJSF_DATA p{};
            p.sta = s;
            p.hyoko = h;
            pts.push_back(p);
        }
        jsf.nn = 2;
        jsf.Data = pts.data();
        jsf.esta = 100;
    }
};

struct Site {
    test::RoadFixture road{1000, 10, 0};
    std::vector<std::unique_ptr<Crossing>> crossings;
    TCESData ces;
    Site() { road.AddArea(0, {{1, 5, 2, 0}}, {{1, 5, 2, 0}}); }
    void Cross(double x, double deg, double h, double at = 50) {
        crossings.push_back(std::make_unique<Crossing>(x, deg * kPi / 180, h, at));
    }
    std::vector<TCstBoxRoute> Routes() {
        std::vector<TCstBoxRoute> r{{0, true, road.Syu(), road.Jsf(), road.Ofk()}};
        for (std::size_t i = 0; i < crossings.size(); ++i)
            r.push_back({static_cast<std::int32_t>(i + 1), true, &crossings[i]->align.syu, &crossings[i]->jsf,
                         nullptr});
        return r;
    }
    TCEBoxData& Box(double s1, double s2) {
        TCEBoxData& b = ces.BoxList().GetItems(ces.BoxList().Add("BOX"));
        b.SetdSta1(s1);
        b.SetdSta2(s2);
        return b;
    }
};

TEST(CstBoxCalc, CrossingAngles) {
    struct {
        double deg;
        bool taken;
    } const cases[] = {{10, false}, {14.9, false}, {15.1, true},   {60, true},  {90, true},
                       {120, true}, {164.9, true}, {165.1, false}, {170, false}};
    for (const auto& c : cases) {
        Site s;
        s.Cross(500, c.deg, 20);
        s.Box(490, 510);
        TCSTBoxCalc calc;
        ASSERT_TRUE(calc.BoxCalc(s.Routes(), &s.ces));
        EXPECT_EQ(calc.IntsctList().size(), c.taken ? 1u : 0u) << c.deg;
        if (c.taken) {
            EXPECT_NEAR(calc.IntsctList()[0].ASta, 500, 1e-6);
            EXPECT_NEAR(calc.IntsctList()[0].AXydMain.sta, 50, 1e-6);
        }
    }
}

TEST(CstBoxCalc, DirectionsEndsAndSkew) {
    Site s;
    s.Cross(500, 60, 20);
    TCEBoxData& b = s.Box(490, 510);
    b.BoxSect().dA = 9.5;
    b.BoxSect().dT3 = 0.5;
    b.SetdTW(0, 0.5);
    b.SetdTW(1, 0.5);
    b.SetdL(0, 0, 0.5);
    TCSTBoxCalc calc;
    ASSERT_TRUE(calc.BoxCalc(s.Routes(), &s.ces));
    ASSERT_EQ(calc.Count(), 1);
    const TCSTBoxCalcData& d = calc.GetItems(0);
    ASSERT_EQ(d.Crossings().size(), 1u);
    EXPECT_NEAR(b.GetBoxPntSE(0).dX, 490, 1e-9);
    EXPECT_NEAR(b.GetBoxPntSE(1).dX, 510, 1e-9);
    EXPECT_NEAR(b.SyahiCalc(0), 1.154701, 1e-12);
    EXPECT_NEAR(b.SyahiCalc(1), 1.154701, 1e-12);
    // The top corners lie on the crossing direction, 5.25 x 1.154701 from the end.
    for (int e = 0; e < 2; ++e)
        for (int lr = 0; lr < 2; ++lr) {
            const TPointX c = b.GetBoxTembaLR(e, lr), p = b.GetBoxPntSE(e);
            EXPECT_NEAR(std::hypot(c.dX - p.dX, c.dY - p.dY), 5.25 * 1.154701, 1e-9);
            EXPECT_NEAR(std::fabs(c.dY), 5.25 * 1.154701 * std::sin(kPi / 3), 1e-9);
        }
    // The top slab: the route height plus dB + dT1 - dDH at the inner faces.
    b.BoxSect().dB = 5;
    b.BoxSect().dT1 = 0.5;
    b.BoxSect().dDH = 0.3;
    calc.GetItems(0).Calc3dModel();
    EXPECT_EQ(d.Temba3d().Count(), 2);
    EXPECT_NEAR(d.TembaEdge3D(0, 0).dZ, 15.2, 1e-12);
    EXPECT_NEAR(d.TembaEdge3D(1, 1).dZ, 15.2, 1e-12);
    EXPECT_EQ(d.BoxClip2D().Count(), 4);
    EXPECT_NEAR(
        std::hypot(d.BoxClip2D()[0].dX - d.BoxClip2D()[1].dX, d.BoxClip2D()[0].dY - d.BoxClip2D()[1].dY),
        2 * (5.25 * 1.154701 + 30.5), 1e-9);
    TPolylineList ring;
    calc.Make2dPlotStruct(ring);
    ASSERT_EQ(ring.Count(), 1);
    EXPECT_EQ(ring.Items(0).Count(), 13);

    // Without crossings the culvert runs square.
    Site q;
    TCEBoxData& c = q.Box(100, 120);
    TCSTBoxCalc sq;
    ASSERT_TRUE(sq.BoxCalc(q.Routes(), &q.ces));
    EXPECT_NEAR(c.GetdHonSS(0), c.dBoxSS() + kPi / 2, 1e-12);
    EXPECT_EQ(c.SyahiCalc(1), 1);
    // An input skew takes the place of the crossing.
    Site k;
    k.Cross(500, 60, 20);
    TCEBoxData& x = k.Box(490, 510);
    TCEBoxSyakaku_Rec r{};
    r.SetSyakakuType(1);
    r.SetInputAngleRad(kPi / 2);
    x.SetBoxSyakaku(1, r);
    TCSTBoxCalc ks;
    ASSERT_TRUE(ks.BoxCalc(k.Routes(), &k.ces));
    EXPECT_NEAR(x.SyahiCalc(0), 1.154701, 1e-12);
    EXPECT_EQ(x.SyahiCalc(1), 1);
    TCESData none;
    EXPECT_FALSE(ks.BoxCalc(k.Routes(), &none));
    EXPECT_FALSE(ks.BoxCalc(k.Routes(), nullptr));
}

TEST(CstBoxCalc, ProposedCulverts) {
    struct {
        double second;
        std::vector<std::pair<double, double>> ranges;
    } const cases[] = {
        {309.9, {{298.7, 311.2}}},
        {310.0, {{298.7, 301.3}, {308.7, 311.3}}},
    };
    for (const auto& c : cases) {
        Site s;
        s.Cross(300, 90, 15);
        s.Cross(c.second, 90, 15);
        s.Cross(600, 90, 14); // only 4 above: no culvert
        TCSTBoxCalc calc;
        calc.InitCommon(s.Routes(), &s.ces);
        const auto r = calc.MakeAutoData();
        ASSERT_EQ(r.size(), c.ranges.size()) << c.second;
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_NEAR(r[i].first, c.ranges[i].first, 1e-9);
            EXPECT_NEAR(r[i].second, c.ranges[i].second, 1e-9);
        }
        calc.CESAutoSetBox(s.ces);
        ASSERT_EQ(s.ces.BoxCount(), static_cast<int>(c.ranges.size()));
        EXPECT_EQ(s.ces.BoxList().GetItems(0).Name(), "ボックス(1)");
        EXPECT_TRUE(+s.ces.BoxList().GetItems(0).BoxSect().bInitflg);
    }
}

TEST(CstBoxCalc, DefaultSizesFromTheCrossingHeight) {
    struct {
        double above, dDH, TH;
    } const cases[] = {{7.0, 0.3, 1.8}, {4.0, 2.5, 1.0}, {5.0, 1.5, 1.0}, {6.5, 0.3, 1.3}, {3.9, 0.3, 1.25}};
    for (const auto& c : cases) {
        Site s;
        s.Cross(500, 90, 10 + c.above);
        TCEBoxData& b = s.Box(490, 510);
        TCSTBoxCalc calc;
        calc.InitCommon(s.Routes(), &s.ces);
        TCSTBoxCalcData d(calc, b, -1);
        double th1 = 0, th2 = 0;
        d.CalcInitSize(th1, th2);
        EXPECT_NEAR(+b.BoxSect().dDH, c.dDH, 1e-12) << c.above;
        EXPECT_NEAR(th1, c.TH, 1e-12) << c.above;
        EXPECT_NEAR(th2, c.TH, 1e-12) << c.above;
        EXPECT_NEAR(+b.BoxSect().dA, 12, 1e-12);
        EXPECT_NEAR(+b.BoxSect().dKW, 13.2, 1e-12);
        EXPECT_EQ(+b.BoxSect().dDW, 0);
        EXPECT_EQ(b.GetdH(0, 1), 6.5);
    }
}

TEST(CstBoxCalc, LabelTexts) {
    // Three roads cross the culvert at their stations 30, 50 and 70.
    Site s;
    s.Cross(505, 90, 20, 30);
    s.Cross(495, 90, 20, 50);
    s.Cross(500, 70, 20, 70);
    TCEBoxData& b = s.Box(490, 510.25);
    TCSTBoxCalc calc;
    calc.InitCommon(s.Routes(), &s.ces);
    calc.CalcInitSize(b);
    ASSERT_TRUE(calc.BoxCalc(s.Routes(), &s.ces));
    ASSERT_EQ(calc.Count(), 1);
    const TcstBoxSyuDblToStaProc text = [](std::int32_t id, double sta) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d:%.1f", id, sta);
        return std::string(buf);
    };
    std::vector<std::string> one{"old"}, two{"old"};
    struct Case {
        std::int32_t id;
        int keta;
        std::string label;
        std::vector<std::string> stations;
    };
    const std::vector<Case> cases = {
        {-1, 2, "BOX 12.0*5.0 L=20.25m", {"1:30.0", "2:50.0", "3:70.0"}},
        {3, 1, "BOX 12.0*5.0 L=20.3m", {"3:70.0", "1:30.0", "2:50.0"}},
        {2, 0, "BOX 12.0*5.0 L=20m", {"2:50.0", "1:30.0", "3:70.0"}},
        {9, 3, "BOX 12.0*5.0 L=20.250m", {"1:30.0", "2:50.0", "3:70.0"}},
    };
    for (const Case& c : cases) {
        calc.GetItems(0).MakeHataText(one, two, c.id, c.keta, text);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], c.label);
        EXPECT_EQ(two, c.stations) << c.id;
    }
    calc.GetItems(0).MakeHataText(one, two, -1, 2, nullptr);
    EXPECT_TRUE(two.empty()) << "no station texts without a converter";
}

// The 3D culvert after the calculation: frames at both ends, foundation,
// top slab and wings.
struct Built {
    Site site;
    TTeskOFK root{};
    TOfkData ofk;
    TCSTRouteData route;
    TStaList stations;
    TCEBox3DList boxes;
    explicit Built(double deg) {
        site.Cross(500, deg, 20);
        TCEBoxData& b = site.Box(490, 510);
        TCSTBoxCalc calc;
        calc.InitCommon(site.Routes(), &site.ces);
        TCSTBoxCalcData init(calc, b, -1);
        double th1, th2;
        init.CalcInitSize(th1, th2);
        b.SetdTH(0, th1);
        b.SetdTH(1, th2);
        b.SetdL(0, 0, 2);
        calc.BoxCalc(site.Routes(), &site.ces);
        root.bnn = 1;
        root.BLOCK = site.road.Ofk();
        ofk.SetShareData(&root);
        route.Init("r.ARA", site.road.Syu(), nullptr, &ofk, nullptr, &site.ces, -1, 0, -1, true);
        stations.SetStSta(0);
        stations.SetEdSta(1000);
        for (int s = 0; s <= 1000; s += 10)
            stations.Add(s);
        MakeBox3DList(&stations, route, boxes);
    }
};

TEST(CstBoxModel, FramesFoundationTopAndWings) {
    Built w(90);
    ASSERT_EQ(w.boxes.Count(), 1);
    TCEBox3D& b = w.boxes.GetItems(0);
    const TCEBoxSection_Rec& S = w.site.ces.BoxList().GetItems(0).BoxSect();
    EXPECT_TRUE(b.IsNOERROR);
    ASSERT_EQ(b.StaList().Count(), 2);
    ASSERT_EQ(b.PolyListD().Count(), 2);
    const TMakePolyline& f = b.PolyListD().Items(0);
    ASSERT_EQ(f.Count(), 22);
    EXPECT_EQ(b.PolyListD().Items(1).Count(), 22);
    // Square: the frame is symmetric about the culvert axis (y = 0 here),
    // the outer walls at +-(A/2 + T3) and the haunches at +-(A/2 - H2).
    const double o = S.dA / 2 + S.dT3;
    EXPECT_NEAR(std::fabs(f[1].dY), o, 1e-9);
    EXPECT_NEAR(f[1].dY, -f[19].dY, 1e-9);
    EXPECT_NEAR(std::fabs(f[5].dY), S.dA / 2 - S.dH2, 1e-9);
    EXPECT_NEAR(f[5].dY, -f[16].dY, 1e-9);
    EXPECT_NEAR(f[0].dX, 490, 1e-9);
    EXPECT_NEAR(f[2].dZ - f[1].dZ, S.dB + S.dT1 + S.dT2, 1e-9);
    // The foundation centred under the frame, dKW wide.
    const TMakePolyline& k = b.PolyListKH().Items(0);
    ASSERT_EQ(k.Count(), 5);
    EXPECT_NEAR(std::hypot(k[1].dX - k[0].dX, k[1].dY - k[0].dY), S.dKW, 1e-9);
    EXPECT_NEAR(k[0].dY, -k[1].dY, 1e-9);
    // The top slab as two triangles, the top lines from end to end.
    EXPECT_EQ(b.PolyBoxTemba().Count(), 2);
    EXPECT_EQ(b.BoxTenbaArea().Count(), 6);
    EXPECT_EQ(b.BoxTembaLineL().Items(0).Count(), 2);
    EXPECT_NEAR(b.BoxTembaLineL().Items(0)[0].dZ, f[2].dZ, 1e-9);
    // Wings: the wall above the slab twice, one end wall apart; the station twice.
    for (int e = 0; e < 2; ++e) {
        TCEBoxWing3D& g = b.GetBoxWing3D(e);
        EXPECT_TRUE(g.IsNOERROR);
        ASSERT_EQ(g.PolyListTH().Count(), 2);
        EXPECT_NEAR(std::fabs(g.PolyListTH().Items(0)[0].dX - g.PolyListTH().Items(1)[0].dX), 0.5, 1e-9);
        EXPECT_EQ(g.StaList().Count(), 2);
        EXPECT_EQ(g.GetPoltListW(0).Count(), 2);
        EXPECT_EQ(g.GetPoltListW(1).Items(0).Count(), 5);
    }
    EXPECT_EQ(b.GetBoxWing3D(0).Name, "起点側ウイング");
    EXPECT_EQ(b.GetBoxWing3D(1).Name, "終点側ウイング");
}

TEST(CstBoxModel, SkewedFramesWidenAndFailuresRaise) {
    Built w(60);
    TCEBox3D& b = w.boxes.GetItems(0);
    const TCEBoxSection_Rec& S = w.site.ces.BoxList().GetItems(0).BoxSect();
    const TMakePolyline& f = b.PolyListD().Items(0);
    const double k = 1.154701;
    EXPECT_NEAR(std::hypot(f[1].dX - f[0].dX, f[1].dY - f[0].dY), k * (S.dA / 2 + S.dT3), 1e-9);
    EXPECT_NEAR(std::hypot(f[5].dX - f[0].dX, f[5].dY - f[0].dY), k * (S.dA / 2 - S.dH2), 1e-9);
    // A culvert off the route cannot be built.
    w.site.ces.BoxList().GetItems(0).SetdSta2(1200);
    EXPECT_THROW(MakeBox3DList(&w.stations, w.route, w.boxes), EKelError);
}

// A slope line of the plan along Y at x = edge (y from -30 to 30, running
// length y + 30) with one plane face per 10 m strip, falling 1 : 1 from
// height 18.2 at the edge to 8.2 at x = foot.
struct PlanSlope {
    TAOExPoints edges;
    void Build(TOrv3DNorimenLineData& L, double edge, double foot, double y0 = -30) {
        TAOExPoints* ref = L.RefLine().NewPoints();
        TOrvODNnorimenData& side = L.Norimen().Items(L.Norimen().Add());
        TaoStdEarthData& layer = side.GetEarthList(0).Add();
        layer.InitData(0, 0, 0, nkNori);
        TaoStdEarthArea& a = layer.EarthFace();
        for (double y = y0; y <= 30; y += 10) {
            auto* r = new TAOExPoint(ref);
            r->SetData(TPointX(edge, y, 18.2), y + 30, 0, 1);
            ref->Add(r);
            auto* p = new TAOExPoint(&edges);
            p->SetData(TPointX(edge, y, 18.2), y + 30, 0, 1);
            edges.Add(p);
            TMakePolyline poly;
            poly.AddPoint(edge, y, 18.2);
            poly.AddPoint(foot, y, 8.2);
            a.Add().SetData(p, poly);
        }
        a.LinkLines();
        for (int i = 0; i + 1 < a.Count(); ++i) {
            TaoStdEarthLine& l0 = a.Items(i);
            TaoStdEarthLine& l1 = a.Items(i + 1);
            TaoStdEarthLineFace& f = l0.Face().Add();
            f.AddTin(l0.First(), l0.Last(), l1.Last());
            f.AddTin(l0.First(), l1.Last(), l1.First());
            for (int k = 0; k < 2; ++k) {
                auto* c = new TaoVertexList(false);
                const TaoVertexList& o = f.AddrOrigin()[k];
                for (int v = 0; v < o.Count(); ++v)
                    c->AddItem(o.GetVertexRec(v));
                c->IsEnabled = true;
                f.AddClipPoly(c);
            }
        }
        L.Norimen().ConfigRef().AddFile("GROUND.TIN", 1, true);
    }
};

// A square culvert 490..510 (top at 15.2, 10.5 wide between the outer
// walls, wings 0.5) under a road whose embankment slopes fall towards both
// ends: line 0 from x = 495 down to 485 (top cut at x = 492), line 1 from
// x = 505 down to 515 (top cut at x = 508).
TEST(CstBoxCalc, CutAgainstSlopePlan) {
    Site s;
    TCEBoxData& b = s.Box(490, 510);
    TCEBoxSection_Rec& S = b.BoxSect();
    S.dA = 9.5, S.dT3 = 0.5, S.dB = 5, S.dT1 = 0.5, S.dDH = 0.3;
    b.SetdTW(0, 0.5);
    b.SetdTW(1, 0.5);
    b.SetdL(0, 0, 0.5);
    TOrv3DNorimenFile plan;
    PlanSlope a, c;
    a.Build(plan.LineList().Add(), 495, 485);
    c.Build(plan.LineList().Add(), 505, 515);
    TAoStructList sl;
    sl.AddDataBoxLite(0, -1);
    sl.AddDataBoxLite(0, 0);
    sl.AddDataBoxLite(0, 1);
    TCSTBoxCalc calc;
    ASSERT_TRUE(calc.CalcPlan3d(s.Routes(), &s.ces, plan, &sl));
    ASSERT_EQ(calc.Count(), 1);
    const TCSTBoxCalcData& d = calc.GetItems(0);
    TAoStructDataBoxLite* whole = nullptr;
    ASSERT_TRUE(sl.FindBox(0, -1, whole));
    EXPECT_EQ(whole->PolyList2DBox().Count(), 4);
    EXPECT_TRUE(whole->LineID().empty());
    for (int e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        const double cut = e == 0 ? 492 : 508, wing = e == 0 ? 490 : 510;
        // The cut line runs across the top from the left corner to the right.
        const TMakePolyline& L = d.CrossLine(e);
        ASSERT_GE(L.Count(), 2);
        for (int i = 0; i < L.Count(); ++i) {
            EXPECT_NEAR(L[i].dX, cut, 1e-9);
            EXPECT_NEAR(L[i].dZ, 15.2, 1e-9);
        }
        for (int lr = 0; lr < 2; ++lr) {
            const TPointX C = d.TembaEdge3D(e, lr), P = lr == 0 ? L.First() : L.Last();
            EXPECT_NEAR(P.dY, C.dY, 1e-9) << lr;
            EXPECT_NEAR(std::fabs(P.dY), 5.25, 1e-9);
        }
        // Rays of 30 from the wing ends outwards along the culvert.
        for (int lr = 0; lr < 2; ++lr) {
            const TMakePolyline& R = d.NorimenEdge(e, lr);
            ASSERT_EQ(R.Count(), 2);
            EXPECT_NEAR(R.First().dX, wing, 1e-9);
            EXPECT_NEAR(std::fabs(R.First().dY), 5.75, 1e-9);
            EXPECT_NEAR(R.Last().dX, e == 0 ? 460 : 540, 1e-9);
            EXPECT_NEAR(R.Last().dY, R.First().dY, 1e-9);
        }
        EXPECT_EQ(d.NorimenClip2D(e).Count(), 2 + 3 + L.Count() + 3 + 2);
        TAoStructDataBoxLite* entry = nullptr;
        ASSERT_TRUE(sl.FindBox(0, e, entry));
        ASSERT_EQ(entry->LineID().size(), 1u);
        EXPECT_EQ(entry->LineID()[0], e);
        EXPECT_EQ(entry->PolyList2DBox().Count(), d.NorimenClip2D(e).Count());
        EXPECT_EQ(entry->GetGrdFileName(), "GROUND.TIN");
        // Down the slope face from the wing end (z = 13.2 there) to its
        // foot at 8.2, every point on the face's plane; the side at -5.75
        // crosses the strip's diagonal behind the wing end, the one at
        // +5.75 in front of it (at 489.25 / 510.75, z = 12.45).
        ASSERT_EQ(entry->VertEdge().Count(), 2);
        std::vector<int> counts;
        for (int lr = 0; lr < 2; ++lr) {
            const TMakePolyline& V = entry->VertEdge().Items(lr);
            ASSERT_GE(V.Count(), 2);
            EXPECT_NEAR(V.First().dX, wing, 1e-9);
            EXPECT_NEAR(V.First().dZ, 13.2, 1e-9);
            EXPECT_NEAR(V.Last().dX, e == 0 ? 485 : 515, 1e-9);
            EXPECT_NEAR(V.Last().dZ, 8.2, 1e-9);
            for (int i = 0; i < V.Count(); ++i) {
                EXPECT_NEAR(std::fabs(V[i].dY), 5.75, 1e-9);
                EXPECT_NEAR(V[i].dZ, 8.2 + 10 - std::fabs(V[i].dX - (e == 0 ? 495 : 505)), 1e-9);
            }
            counts.push_back(V.Count());
            if (V.Count() == 3) {
                EXPECT_GT(V[1].dY, 0);
            }
        }
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, (std::vector<int>{2, 3}));
    }
}

// A slope that starts at y = -3, inside the culvert's top: the cut line
// keeps its inner end and gets the point on the top's side line at the same
// along coordinate, at height 0.
TEST(CstBoxCalc, CutEndFittedToTopEdge) {
    Site s;
    TCEBoxData& b = s.Box(490, 510);
    TCEBoxSection_Rec& S = b.BoxSect();
    S.dA = 9.5, S.dT3 = 0.5, S.dB = 5, S.dT1 = 0.5, S.dDH = 0.3;
    b.SetdTW(0, 0.5);
    b.SetdTW(1, 0.5);
    b.SetdL(0, 0, 0.5);
    TOrv3DNorimenFile plan;
    PlanSlope a, c;
    a.Build(plan.LineList().Add(), 495, 485, -3);
    c.Build(plan.LineList().Add(), 505, 515);
    TCSTBoxCalc calc;
    ASSERT_TRUE(calc.CalcPlan3d(s.Routes(), &s.ces, plan, nullptr));
    const TMakePolyline& L = calc.GetItems(0).CrossLine(0);
    ASSERT_GE(L.Count(), 3);
    const TPointX end = L.First().dY < L.Last().dY ? L.First() : L.Last();
    const TPointX next = L.First().dY < L.Last().dY ? L[1] : L[L.Count() - 2];
    EXPECT_NEAR(end.dX, 492, 1e-9);
    EXPECT_NEAR(end.dY, -5.25, 1e-9);
    EXPECT_EQ(end.dZ, 0);
    EXPECT_NEAR(next.dX, 492, 1e-9);
    EXPECT_NEAR(next.dY, -3, 1e-9);
    EXPECT_NEAR(next.dZ, 15.2, 1e-9);
    const TPointX far = L.First().dY < L.Last().dY ? L.Last() : L.First();
    EXPECT_NEAR(far.dY, 5.25, 1e-9);
    EXPECT_NEAR(far.dZ, 15.2, 1e-9);
}

// Without slope lines or structure-slope entries nothing is cut and the
// clip outlines hold only the rays and wings.
TEST(CstBoxCalc, CutWithoutSlopes) {
    Site s;
    s.Box(490, 510);
    TOrv3DNorimenFile plan;
    TCSTBoxCalc calc;
    ASSERT_TRUE(calc.CalcPlan3d(s.Routes(), &s.ces, plan, nullptr));
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(calc.GetItems(0).CrossLine(e).Count(), 0);
        EXPECT_EQ(calc.GetItems(0).NorimenClip2D(e).Count(), 10);
    }
    TCESData none;
    EXPECT_FALSE(calc.CalcPlan3d(s.Routes(), &none, plan, nullptr));
    EXPECT_FALSE(calc.CalcPlan3d(s.Routes(), nullptr, plan, nullptr));
}

} // namespace
} // namespace kel
