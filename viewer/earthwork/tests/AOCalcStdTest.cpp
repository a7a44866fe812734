#include "viewer/earthwork/AOCalcStd.h"

#include "core/records/TeskHei.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/earthwork/AOComConfig.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/earthwork/EarthworkSettings.h"
#include "viewer/earthwork/tests/RampNoseFiles.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kel {
namespace {

TEST(AOCalcStd, SteepSlopes) {
    const TPointX o(0, 0, 0), b(1, 0, 1), level(5, 0, 0);
    EXPECT_TRUE(IsSteepSlope(o, b, o, b, 1.5));
    EXPECT_FALSE(IsSteepSlope(o, b, o, b, 1.0)); // 1.0 equals 1.0 within 1e-4
    EXPECT_FALSE(IsSteepSlope(o, level, o, level, 100));
    EXPECT_TRUE(IsSteepSlope(o, level, o, b, 1.5)); // the second segment decides
}

// A road whose sections have, from the inside, a lane, a surface strip
// (kind 18) and a protective shoulder (kind 64) on each side.
class OwnSection : public ::testing::Test {
protected:
    std::string dir, file;
    test::RoadFixture road{1000, 100, 1.0};
    void SetUp() override {
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/earthwork_calcstd_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir + "/main.ARA";
        const std::vector<test::Comp> side = {{16, 3.5, 2.0, 0.0}, {18, 0.5, 4.0, 0.0}, {64, 0.75, 6.0, 0.0}};
        road.AddArea(0, side, side);
        ASSERT_TRUE(test::WriteRouteFiles(road, file, 0, 1));
    }
};

TEST_F(OwnSection, OutermostComponentAndTheCache) {
    TTeskRampCacheList caches;
    TTeskRampCache* c = caches.GetItems(caches.IndexOfName(file, true));
    ASSERT_NE(c, nullptr);
    c->SetJsfIdx(0);
    c->SetOfkIdx(0);
    TOfkSingleData sec;
    MakeOfkSingleData(sec, c->GetSyuData(), c->GetJsfBlock(0), c->GetOfkBlock(0), 250);
    for (bool hogo : {true, false})
        for (int lr : {0, 1}) {
            TAOPtnFkEdgeList rows;
            TAOStaList edges;
            TAOCalcStd_Rec rec;
            rec.Init();
            rec.SetAraCache(&caches, c, hogo, -1, -1);
            rec.SetHeadData(&rows, &edges, lr);
            TPointX p;
            double slp = 0, dir = 7;
            EXPECT_FALSE(rec.GetEdgeAtSta(250, p, slp, dir));
            const int i = hogo ? 2 : 0; // without the shoulder the lane is the edge
            EXPECT_DOUBLE_EQ(p.dX, sec.fuku[lr][i] + sec.shift) << hogo << lr;
            EXPECT_DOUBLE_EQ(p.dY, sec.fukuh[lr][i][1]) << hogo << lr;
            EXPECT_DOUBLE_EQ(slp, lr == 0 ? -sec.FukuK[lr][i] : sec.FukuK[lr][i]) << hogo << lr;
            EXPECT_EQ(dir, 7); // this path leaves the direction
            // A repeated station is answered from the cache, even when the
            // data would now give something else.
            rec.Ofk = 99;
            TPointX q;
            double s2 = 0, d2 = 0;
            EXPECT_FALSE(rec.GetEdgeAtSta(250.000000005, q, s2, d2));
            EXPECT_EQ(q.dX, p.dX);
            EXPECT_EQ(s2, slp);
            EXPECT_EQ(edges.Count(), 1);
            // A new station without the width block: centre height, no slope.
            EXPECT_FALSE(rec.GetEdgeAtSta(300, q, s2, d2));
            EXPECT_EQ(q.dX, 0);
            EXPECT_EQ(s2, 0);
            EXPECT_EQ(edges.Count(), 2);
            rec.Clear();
            EXPECT_EQ(edges.Count(), 0);
        }
    EXPECT_EQ(sec.MST->DATA[0].nl, 3);
}

TEST_F(OwnSection, RowsOfAnUnknownRouteFallBackToTheOwnSection) {
    TTeskRampCacheList caches;
    TTeskRampCache* c = caches.GetItems(caches.IndexOfName(file, true));
    c->SetJsfIdx(0);
    c->SetOfkIdx(0);
    TAOCalcStd_Rec rec;
    rec.SetAraCache(&caches, c, true, 0, 0);
    rec.SetHeadData3D(1); // no ramp attributes: no rows
    ASSERT_NE(rec.FkEdge, nullptr);
    EXPECT_EQ(rec.FkEdge->Count(), 0);
    rec.FkEdge->Add(0, 500);
    rec.FkEdge->GetItems(0).SetFileName(dir + "/none.ARA");
    double dd = 0, dh = 0, s = 0, d = 0;
    EXPECT_FALSE(rec.GetEdgeAtStaXY(100, dd, dh, s, d));
    EXPECT_GT(dd, 4);
    rec.Clear();
    EXPECT_EQ(rec.FkEdge, nullptr);
    // The nose hook: installed, it is called through the route caches.
    TStaList l;
    InstallCollectNoseSta();
    TAOPtnFkEdgeList rows;
    CollectNoseSta(&caches, c->CacheID(), &rows, l, true, false, 1e-6);
    EXPECT_EQ(l.Count(), 0);
    kel::CollectNoseSta(static_cast<void*>(&caches), c->CacheID(), static_cast<void*>(&rows), l, false, false,
                        1e-5);
    EXPECT_EQ(l.Count(), 0);
    SetCollectNoseSta(nullptr);
}

// A ramp with a nose at its start on the main route: branch point at 100,
// nose point at 300 (see the route caches' test files).
class RampNose : public ::testing::Test {
protected:
    std::string dir, mainFile, rampFile;
    test::RoadFixture road{1000, 100, 1.0};
    void SetUp() override {
        test::TRampNoseFiles f;
        ASSERT_NO_FATAL_FAILURE(test::WriteRampNoseFiles(road, "earthwork_nose_", f));
        dir = f.Dir;
        mainFile = f.MainFile;
        rampFile = f.RampFile;
    }
};

TEST_F(RampNose, NoseStationsWithOffsets) {
    TTeskRampCacheList caches;
    TTeskRampCache* ramp = caches.GetItems(caches.IndexOfName(rampFile, true));
    TTeskRampCache* main = caches.GetItems(caches.IndexOfName(mainFile, true));
    for (TTeskAraCache* c : {static_cast<TTeskAraCache*>(ramp), static_cast<TTeskAraCache*>(main)}) {
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
    }
    ASSERT_TRUE(ramp->IsNose());
    ramp->UpdateNoseAraCache();
    TCNoseData* n = ramp->GetCNoseData(0);
    if (!n || !IsQualifyingNoseEnd(*ramp, 0, main->CacheID()))
        GTEST_SKIP() << "the test ramp's nose is not laid out";
    TAOPtnFkEdgeList rows;
    rows.Add(0, 1000);
    rows.GetItems(0).SetFileName(rampFile);
    TStaList l;
    CollectNoseSta(&caches, main->CacheID(), &rows, l, true, false, 1e-6);
    ASSERT_GE(l.Count(), 2);
    const double bp = n->NoseOUT.dBpStaC, np = n->NoseOUT.dNpStaC;
    const double off = bp > np ? -1e-6 : 1e-6;
    EXPECT_NEAR(l.Items(0), bp - off, 1e-9);
    EXPECT_NEAR(l.Items(1), np + off, 1e-9);
    EXPECT_NEAR(l.Items(0), 99.999999, 1e-9);
}

// A nose whose nose-point range begins 0.001 before the beginning point,
// where the ramp's line does not yet cross the section line: the station
// line fails there. At 99.9995 the trial stations move towards the nose
// point, 10 steps of 2e-5 to 99.9997 and then steps of 2e-4: the second of
// these, just past 100, gives the edge (the ramp's outer right component at
// 13.5, with the height and direction of that trial station). At 99.997 all
// 20 trials (up to 99.9992) fail: the station is nearer the beginning point
// and the route's own lane edge at 3.5 is the edge.
TEST_F(RampNose, StationLineRetriedNearTheBeginningPoint) {
    TTeskRampCacheList caches;
    TTeskRampCache* ramp = caches.GetItems(caches.IndexOfName(rampFile, true));
    TTeskRampCache* main = caches.GetItems(caches.IndexOfName(mainFile, true));
    for (TTeskAraCache* c : {static_cast<TTeskAraCache*>(ramp), static_cast<TTeskAraCache*>(main)}) {
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
    }
    ramp->UpdateNoseAraCache();
    TCNoseData* n = ramp->GetCNoseData(0);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(IsQualifyingNoseEnd(*ramp, 0, main->CacheID()));
    ASSERT_EQ(n->NoseOUT.dBpStaC, 100);
    ASSERT_EQ(n->NoseOUT.dNpStaC, 300);
    ASSERT_EQ(n->HeiData.Mode, 1); // one pass
    n->DAT.dNoseStaC[0] = 99.999;
    const int c = 2; // the ramp's outer right component
    auto line = [&](double s, TPointX& q, double& cs, double& h1) {
        double ds = 0, h2 = 0, dd = 0, oc = 0, orr = 0;
        return n->CalcStaLineCore2(s, true, 1, c, q, ds, cs, h1, h2, dd, oc, orr, false, true);
    };
    TPointX q;
    double cs = 0, h1 = 0;
    const std::vector<TNoseTrial> trials = NoseTrialStations(99.9995, 100, 300, 1, false);
    ASSERT_FALSE(line(99.9995, q, cs, h1));
    ASSERT_NEAR(trials[10].sta, 99.9999, 1e-12);
    ASSERT_FALSE(line(trials[10].sta, q, cs, h1));
    ASSERT_NEAR(trials[11].sta, 100.0001, 1e-12);
    ASSERT_TRUE(line(trials[11].sta, q, cs, h1));

    TAOPtnFkEdgeList rows;
    rows.Add(0, 1000);
    rows.GetItems(0).SetFileName(rampFile);
    TAOStaList edges;
    TAOCalcStd_Rec rec;
    rec.SetAraCache(&caches, main, true, 0, 0);
    rec.SetHeadData(&rows, &edges, 1);
    TPointX p;
    double slp = 0, dir = 0;
    EXPECT_TRUE(rec.GetEdgeAtSta(99.9995, p, slp, dir));
    EXPECT_NEAR(p.dX, 13.5, 1e-6);
    EXPECT_EQ(p.dY, h1);
    EXPECT_EQ(dir, cs);
    EXPECT_FALSE(rec.GetEdgeAtSta(99.997, p, slp, dir));
    EXPECT_NEAR(p.dX, 3.5, 1e-9);
}

// The trial stations of a failed nose station line, worked out by hand.
TEST(AOCalcStd, NoseTrialStations) {
    struct Case {
        int k;
        double bp, np;
        bool twoPasses;
        double step;    // of the first pass
        int secondKind; // 0: no second pass
        double step2;
    } cases[] = {
        {1, 100, 300, false, 2e-5, 0, 0},  // towards the nose point
        {1, 300, 100, false, -2e-5, 0, 0}, // a nose running backwards
        {3, 100, 300, false, -2e-5, 0, 0}, // the taper: away from the nose point
        {3, 300, 100, false, 2e-5, 0, 0},    {1, 100, 300, true, 2e-5, 3, -2e-5}, // then the taper
        {3, 100, 300, true, -2e-5, 1, 2e-5},                                      // then the nose-point range
        {3, 100, 100, true, 2e-5, 1, -2e-5},                                      // np <= bp
    };
    const double sta = 101.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << " bp " << c.bp << " np " << c.np);
        const std::vector<TNoseTrial> t = NoseTrialStations(sta, c.bp, c.np, c.k, c.twoPasses);
        ASSERT_EQ(t.size(), c.twoPasses ? 40u : 20u);
        for (int pass = 0; pass < (c.twoPasses ? 2 : 1); ++pass) {
            const double s = pass == 0 ? c.step : c.step2;
            const int kind = pass == 0 ? c.k : c.secondKind;
            for (int i = 1; i <= 20; ++i) {
                const TNoseTrial& x = t[std::size_t(pass * 20 + i - 1)];
                EXPECT_EQ(x.kind, kind);
                // 10 steps of s, then steps of 10 s.
                const double want = i <= 10 ? sta + i * s : sta + 10 * s + (i - 10) * 10 * s;
                EXPECT_NEAR(x.sta, want, 1e-12) << i;
            }
            EXPECT_NEAR(t[std::size_t(pass * 20 + 19)].sta - sta, s / 2e-5 * 0.0022, 1e-12);
        }
    }
}

// The ramp runs 10 m right of the main route: beyond its nose the main
// route's right edge is the ramp's outer right component, where the
// section line crosses it.
TEST_F(RampNose, EdgeWhereTheSectionCrossesTheRamp) {
    TTeskRampCacheList caches;
    TTeskRampCache* ramp = caches.GetItems(caches.IndexOfName(rampFile, true));
    TTeskRampCache* main = caches.GetItems(caches.IndexOfName(mainFile, true));
    for (TTeskAraCache* c : {static_cast<TTeskAraCache*>(ramp), static_cast<TTeskAraCache*>(main)}) {
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
    }
    TAOPtnFkEdgeList rows;
    rows.Add(500, 700);
    rows.GetItems(0).SetFileName(rampFile);
    TAOStaList edges;
    TAOCalcStd_Rec rec;
    rec.SetAraCache(&caches, main, true, 0, 0);
    rec.SetHeadData(&rows, &edges, 1);
    TPointX p;
    double slp = 0, dir = 0;
    ASSERT_TRUE(rec.GetEdgeAtSta(600, p, slp, dir));
    EXPECT_NEAR(p.dX, 13.5, 1e-6);
    TOfkSingleData sec;
    MakeOfkSingleData(sec, ramp->GetSyuData(), ramp->GetJsfBlock(0), ramp->GetOfkBlock(0), 600);
    EXPECT_NEAR(p.dY, sec.fukuh[1][0][0], 1e-6);
    // Inside the lane lies only the ramp's centre line, whose offset 0
    // accepts no crossing: no slope.
    EXPECT_EQ(slp, 0);
    // Without the ramp's profile block the crossing has no height and gives
    // no edge: this route's own section does.
    ramp->SetJsfIdx(5);
    rec.Clear();
    EXPECT_FALSE(rec.GetEdgeAtSta(600, p, slp, dir));
    EXPECT_NEAR(p.dX, 3.5, 1e-9);
}

TEST(EarthworkSettings, FromTheConfiguration) {
    TRDRouteData route;
    TAOComConfig cfg;
    cfg.Data()->IsHogoInclude = false;
    cfg.Data()->IsAll = false;
    cfg.Data()->Sta1 = 30;
    cfg.Data()->Sta2 = 10;
    TEarthworkSettings none([](const TRDRouteData&) { return nullptr; });
    TEarthworkSettings with([&](const TRDRouteData&) { return &cfg; });
    EXPECT_TRUE(none.IsHogoInclude(route));
    EXPECT_FALSE(with.IsHogoInclude(route));
    double a = 0, b = 0;
    EXPECT_FALSE(none.ConfigSta(route, a, b));
    EXPECT_TRUE(with.ConfigSta(route, a, b)); // no alignment: the stored range
    EXPECT_EQ(a, 30);
    EXPECT_EQ(b, 10);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(AOFixHeadHei, SideStations) {
    TAONrHeadList heads(1);
    for (double s : {10.0, 11.3, 20.0, 20.4})
        heads.Add(s);
    for (int i = 0; i < 4; ++i)
        heads.Items(i)->Data()->IsFkEdge = true;
    heads.Items(2)->Data()->IsFkEdge = false;
    heads.Items(3)->Data()->IsUsedMdl = false;
    TAOCalcStd_Rec rec;
    TAOStaList S;
    rec.MakeFixHeadSta(heads, S);
    std::vector<double> v;
    S.GetStaList(v);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 10.15, 1e-12);
    EXPECT_NEAR(v[1], 10.65, 1e-12);
    EXPECT_EQ(v[2], 20.4); // a head not used for the model
}

TEST(AOFixHeadHei, PiecesBetweenTwoSections) {
    TAONrHeadList heads(1);
    for (double s : {100.0, 105.0, 112.0, 120.0})
        heads.Add(s);
    heads.Items(1)->Data()->IsUsedMdl = false;
    heads.Items(2)->Data()->IsUsedMdl = false;
    // The width edge at the stations, as calculated before.
    TAOPtnFkEdgeList rows;
    TAOStaList edges;
    const double sta[4] = {100, 105, 112, 120}, ex[4] = {5, 6, 5.5, 5};
    for (int i = 0; i < 4; ++i) {
        const int k = edges.Add2(sta[i], {});
        edges.SetFkEdge(k, TPointX(ex[i], 0, 0));
    }
    TAOCalcStd_Rec rec;
    rec.SetHeadData(&rows, &edges, 1);
    TAONrFixHeadList fix(1);
    fix.SetCount(1);
    TAONrFixHeads& g = fix.GetItems(0);
    g.SetCount(2);
    for (int i = 0; i < 2; ++i) {
        TAONrFixLineList& l = g.GetItems(i);
        l.SetSta(i == 0 ? 100 : 120);
        l.Data()->EarthDir = 1;
        l.SetCount(1);
        TAONrFixLine_Rec& d = *l.GetItems(0).Data();
        d.NrDirect = 1;
        d.nHeight = 2;
        d.nSlp = 1;
    }
    rec.MakeFixHeadHei(heads, fix);
    ASSERT_EQ(g.HeiData().BlockCount(), 7);
    ASSERT_EQ(g.HeiData().GetDataCounts(0), 3);
    TTeskHEI_BLOCK* b0 = g.HeiData().GetBlocks(0);
    TTeskHEI_BLOCK* b1 = g.HeiData().GetBlocks(1);
    const double s1[3] = {100, 105, 112}, s2[3] = {105, 112, 120};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+b0->DATA[i].lsta1, s1[i]);
        EXPECT_EQ(+b0->DATA[i].lsta2, s2[i]);
        EXPECT_EQ(HeiNameToStr(b0->DATA[i].comment), "切");      // read through the code page
        EXPECT_NEAR(+b1->DATA[i].d2 - b0->DATA[i].d2, 2, 1e-12); // the slope's 2 m run
    }
    EXPECT_EQ(+b0->DATA[0].d1, 5);
    EXPECT_EQ(+b0->DATA[1].d1, 6);
    EXPECT_EQ(g.HeiData().GetDataCounts(2), 0);
    EXPECT_EQ(g.HeiNrKdn().BlockCount(), 4);
    EXPECT_EQ(g.HeiNrKdn().GetDataCounts(2), 0); // no berms
    EXPECT_EQ(g.HeiHogo().GetDataCounts(0), 0);  // no strips
}

} // namespace
} // namespace kel
