#include "viewer/slope/SlopeServices.h"

#include "engine/dovcalc/tests/DovCalcFixture.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/tests/SlopeTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// A left fill tier of 1:1.5 and height 2 from (height 2, offset -5): its
// face ends at (0, -8).
TNoriHead LeftFill() {
    TNoriHead h;
    h.SetPata(0, 1);
    h.Setkouten(0, 1);
    h.SetOD(0, -5);
    h.SetOH(0, 2);
    h.Setdansuu(0, 1);
    TNoriData& d = *h.Getdata(0, 0);
    d.noriG = 1.5;
    d.noriH = 2;
    d.noriX = 2;
    d.noriY = -5;
    h.NoriKeisan(0, 0);
    h.SetPata(1, 1);
    h.Setkouten(1, 1); // but no tiers on the right
    return h;
}

TGenKyou_Data Ground(double Height, double Hanare = 0) {
    TGenKyou_Data g;
    g.SetHanare(Hanare);
    g.Data(0).Add(-20 + Hanare, Height);
    g.Data(0).Add(-10 + Hanare, Height);
    g.Data(0).Add(20 + Hanare, Height);
    return g;
}

TEST(SlopeToesTest, TheSlopeMeetsTheGroundWhereItCrossesIt) {
    const TNoriHead h = LeftFill();
    TSlopeToeResult r[2];
    // Ground at 1: the face crosses it halfway, at offset -6.5.
    FindSlopeToes(Ground(1), h, r);
    EXPECT_EQ(r[0].Seg, 1);
    EXPECT_NEAR(r[0].Offset, -6.5, 1e-9);
    EXPECT_NEAR(r[0].Height, 1, 1e-9);
    EXPECT_EQ(r[1].Seg, -2);
}

TEST(SlopeToesTest, ASlopeShortOfTheGroundTakesItsLastTierEnd) {
    TNoriHead h = LeftFill();
    TSlopeToeResult r[2];
    FindSlopeToes(Ground(-3), h, r);
    EXPECT_EQ(r[0].Seg, -1); // (0, -8) lies on no ground segment
    // A ground line passing through the end without the face crossing it.
    TGenKyou_Data g;
    g.Data(0).Add(-20, 0);
    g.Data(0).Add(-8, 0);
    g.Data(0).Add(20, -5);
    h.Setdata(0, 0, *h.Getdata(0, 0));
    FindSlopeToes(g, h, r);
    EXPECT_EQ(r[0].Seg, 0);
    EXPECT_NEAR(r[0].Offset, -8, 1e-9);
    EXPECT_NEAR(r[0].Height, 0, 1e-9);
}

TEST(SlopeToesTest, SidesWithoutSlopeAreSkipped) {
    struct Case {
        int kouten, pata;
    };
    for (const Case c : {Case{-1, 1}, Case{1, 2}}) {
        TNoriHead h = LeftFill();
        h.Setkouten(0, c.kouten);
        h.SetPata(0, c.pata);
        TSlopeToeResult r[2];
        FindSlopeToes(Ground(1), h, r);
        EXPECT_EQ(r[0].Seg, -1) << c.kouten << " " << c.pata;
    }
}

TEST(SlopeToesTest, GroundSegmentsAreTakenLessTheReferenceDistance) {
    const TGenKyou_Data g = Ground(1, 3);
    EXPECT_EQ(FindGroundSegment(g, -15, 1), 0);
    EXPECT_EQ(FindGroundSegment(g, 5, 1), 1);
    EXPECT_EQ(FindGroundSegment(g, 5, 1.01), -1);
    EXPECT_EQ(FindGroundSegment(g, 25, 1), -1);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

class SlopeServicesTest : public test::SlopeFolderTest {};

TEST_F(SlopeServicesTest, LoadSlopesAlignsTheHeadsWithTheGroundAndOutlinesThem) {
    const std::string route = File("r.ARA");
    {
        TNorimen n;
        n.clear();
        n.SetCount(2);
        n[0].Setsta(0);
        n[0].SetstaType(1);
        n[0].SetPata(0, 0);
        n[0].Setkouten(0, 1);
        n[0].Setdansuu(0, 1);
        TNoriData& d = *n[0].Getdata(0, 0);
        d.noriG = 1.0;
        d.noriH = 2;
        d.noriY = -4;
        n[0].NoriKeisan(0);
        n[0].SetPata(1, 2);
        n[0].SetOD(1, 3.5);
        n[1].Setsta(40);
        n[1].SetstaType(-1); // a placeholder: dropped
        n.kukanDataLR().GetData(1).Add("", 10, 30);
        ASSERT_TRUE(n.SaveToFile(route, true));
    }
    TRDRouteData r;
    r.Gen().SetCount(2);
    r.Gen()[0].Setsta(0);
    r.Gen()[1].Setsta(20);
    TRDSlopeServices sv;
    TRDNoriOutline o;
    ASSERT_TRUE(sv.LoadSlopes(r, route, o));
    ASSERT_EQ(o.Heads.size(), 2u);
    EXPECT_EQ(o.Heads[0].Sta, 0);
    EXPECT_TRUE(o.Heads[0].HasSlope[0]);
    EXPECT_FALSE(o.Heads[0].HasSlope[1]);
    EXPECT_DOUBLE_EQ(o.Heads[0].EdgeOffset[0], -6);
    EXPECT_DOUBLE_EQ(o.Heads[0].EdgeOffset[1], 3.5);
    EXPECT_EQ(o.Heads[1].Sta, 20);
    EXPECT_EQ(o.Heads[1].StaType, -1);
    ASSERT_EQ(o.Sections[1].size(), 1u);
    EXPECT_EQ(o.Sections[1][0].second, 30);
    EXPECT_EQ(r.Gen().Count(), 2);
    EXPECT_EQ(r.Gen()[0].statype(), 1);
    ASSERT_NE(sv.RouteNorimen(r), nullptr);
    EXPECT_EQ(sv.RouteNorimen(r)->Count(), 2);
    // A missing file: no outline and no definition.
    EXPECT_FALSE(sv.LoadSlopes(r, File("none.ARA"), o));
    EXPECT_TRUE(o.Empty());
    EXPECT_EQ(sv.RouteNorimen(r), nullptr);
}

TEST_F(SlopeServicesTest, ConversionMakesEdgeLinesOfTheLoadedDefinition) {
    const std::string route = File("c.ARA");
    {
        TNorimen n;
        n.clear();
        for (double sta : {0.0, 100.0}) {
            TNoriHead& h = n.AddNoriHead();
            h.Setsta(sta);
            h.SetstaType(1);
            h.SetPata(0, 0);
            h.SetPata(1, 2);
            h.Setdansuu(0, 1);
            TNoriData& d = *h.Getdata(0, 0);
            d.noriG = 1.0;
            d.noriH = 2;
            d.noriY = -4;
            h.NoriKeisan(0);
        }
        ASSERT_TRUE(n.SaveToFile(route, true));
    }
    test::RoadFixture f(100, 0, 0);
    TRDRouteData r;
    r.SetSyu(std::shared_ptr<TTeskSYU>(f.Syu(), [](TTeskSYU*) {}));
    TRDSlopeServices sv;
    std::unique_ptr<THeiData> hei[2];
    std::unique_ptr<TJsfData> jsf[2];
    EXPECT_FALSE(sv.ConvNoriToHei(r, 1, true, hei, jsf)); // nothing loaded yet
    EXPECT_FALSE(hei[0]);
    TRDNoriOutline o;
    ASSERT_TRUE(sv.LoadSlopes(r, route, o));
    ASSERT_TRUE(sv.ConvNoriToHei(r, 1, true, hei, jsf));
    ASSERT_TRUE(hei[0] && hei[1]);
    ASSERT_EQ(hei[0]->BlockCount(), 7);
    ASSERT_EQ(hei[0]->GetDataCounts(0), 1);
    EXPECT_DOUBLE_EQ(hei[0]->GetBlocks(0)->DATA[0].d1, -4);
    EXPECT_DOUBLE_EQ(hei[0]->GetBlocks(1)->DATA[0].d2, -6);
    EXPECT_EQ(hei[1]->BlockCount(), 0);
    EXPECT_TRUE(jsf[0]);
    // Fill only: the lines stay empty.
    ASSERT_TRUE(sv.ConvNoriToHei(r, 2, false, hei, jsf));
    EXPECT_EQ(hei[0]->GetDataCounts(0), 0);
}

// A definition is kept by the route's address: a route that goes away takes
// it along, so that a later route at the same address never finds it.
TEST_F(SlopeServicesTest, ADestroyedRouteTakesItsDefinitionAlong) {
    const std::string route = File("g.ARA");
    {
        TNorimen n;
        n.clear();
        n.SetCount(1);
        n[0].Setsta(0);
        n[0].SetstaType(1);
        ASSERT_TRUE(n.SaveToFile(route, true));
    }
    TRDSlopeServices sv;
    TRDRouteServices services;
    services.Slopes = &sv;
    {
        TRDRouteData r;
        r.SetServices(&services);
        TRDNoriOutline o;
        ASSERT_TRUE(sv.LoadSlopes(r, route, o));
        EXPECT_EQ(sv.RouteCount(), 1u);
    }
    EXPECT_EQ(sv.RouteCount(), 0u);
}

// The ground z = -0.04 (x - 50) as a TIN drawing, under a level road at 0
// with 5 m lanes: cut before station 50, fill after it.
struct SlopedGround : dctest::DrawingFixture {
    SlopedGround() {
        SetUp();
        auto z = [](double x) { return -0.04 * (x - 50); };
        AddTri({-20, -60, z(-20)}, {220, -60, z(220)}, {220, 60, z(220)});
        AddTri({-20, -60, z(-20)}, {220, 60, z(220)}, {-20, 60, z(-20)});
        Index();
    }
    ~SlopedGround() override { TearDown(); }
    void TestBody() override {}
    TPlotCtl* Plot() const { return p_; }
};

// A cut head at 20 and a fill head at 80 on both sides, 1:1 tiers 5 m high
// from the road edge at 5 m, saved as the route's slope file.
void SaveCutThenFill(const std::string& FileName) {
    TNorimen n;
    n.clear();
    n.NoriMst().Assign(TNoriMst(TNoriMst::TBuiltIn{}));
    for (double s : {20.0, 80.0}) {
        TNoriHead& h = n.AddNoriHead();
        h.Setsta(s);
        h.SetstaType(1);
        for (int lr = 0; lr < 2; ++lr) {
            h.SetPata(lr, s < 50 ? 0 : 1);
            h.SetMstIdx(lr, 0, 0);
            h.SetMstIdx(lr, 1, 0);
            h.SetOD(lr, lr == 0 ? -5 : 5);
            h.Setdansuu(lr, 1);
            TNoriData& d = *h.Getdata(lr, 0);
            d.noriG = 1;
            d.noriH = 5;
            d.noriY = lr == 0 ? -5 : 5;
            h.NoriKeisan(lr);
        }
    }
    ASSERT_TRUE(n.SaveToFile(FileName, true));
}

// The route's slope conversion searches the route's drawing for the cut/fill
// boundary: the definition it keeps gets the double section at the ground
// crossing; without a drawing the step is skipped.
TEST_F(SlopeServicesTest, TheRoutesDrawingGivesItsSlopesTheirBoundary) {
    const std::string file = File("b.ARA");
    SaveCutThenFill(file);
    test::RoadFixture road(100, 0, 0);
    road.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    SlopedGround ground;
    for (bool withDrawing : {false, true}) {
        SCOPED_TRACE(withDrawing);
        TRDSlopeServices sv;
        TRDRouteServices services;
        services.Slopes = &sv;
        TRDRouteData r;
        r.SetServices(&services);
        test::TakeRoadData(r, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot);
        r.SetbNoriBoundary(true);
        if (withDrawing)
            r.SetPlotCtl(std::shared_ptr<TPlotCtl>(ground.Plot(), [](TPlotCtl*) {}));
        TRDNoriOutline o;
        ASSERT_TRUE(sv.LoadSlopes(r, file, o));
        r.ConvNoriHei();
        ASSERT_TRUE(r.GetNoriHei_Kiri(0));
        EXPECT_GT(r.GetNoriHei_Kiri(0)->GetDataCounts(0), 0);
        const TNorimen& n = *sv.RouteNorimen(r);
        if (!withDrawing) {
            EXPECT_EQ(n.Count(), 2);
            continue;
        }
        ASSERT_EQ(n.Count(), 4);
        EXPECT_DOUBLE_EQ(n[0].sta(), 20);
        EXPECT_NEAR(n[1].sta(), 50, 3e-7);
        EXPECT_NEAR(n[2].sta() - n[1].sta(), 1e-5, 1e-9);
        EXPECT_DOUBLE_EQ(n[3].sta(), 80);
        EXPECT_TRUE(n[1].IsBoundary() || n[1].IsBoundaryDummy());
        EXPECT_TRUE(n[2].IsBoundary() || n[2].IsBoundaryDummy());
    }
}

} // namespace
} // namespace kel
