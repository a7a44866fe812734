#include "viewer/earthwork/AOOdnFkPoly.h"

#include "core/values/StaList.h"
#include "engine/section/OfkMst.h"
#include "viewer/earthwork/AOPtnKinds.h"
#include "viewer/earthwork/tests/RampNoseFiles.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

TAOOdnFkPnt_Rec Pnt(int nType, int nFk, int lr, double x, double y0, double y1 = NAN, int nAttr = 0) {
    TAOOdnFkPnt_Rec p;
    p.nType = nType;
    p.nFk = nFk;
    p.lr = lr;
    p.dx[0] = p.dx[1] = x;
    p.dy[0] = y0;
    p.dy[1] = std::isnan(y1) ? y0 : y1;
    p.nAttr = nAttr;
    p.Xyd.dd = x;
    return p;
}

// Left lane edge, a flagged planned-height point, centre line, width
// centre and a right lane edge with a 0.1 step, in the order across.
void FillSection(TAOOdnFkPolyLine& P, double fhX) {
    P.Add(Pnt(16, 0, 0, -3.5, 9.93));
    TAOOdnFkPnt_Rec fh = Pnt(-1, -1, 0, fhX, 10);
    fh.bInsFh = true;
    P.Add(fh);
    P.Add(Pnt(-1, -1, -1, 0, 10));
    P.Add(Pnt(0, 1, -1, 0.2, 10));
    P.Add(Pnt(16, 2, 1, 3.5, 10.07, 9.97));
}

TEST(OdnFkPolyLine, SideViewsAndDrawingPolyline) {
    TAOOdnFkPolyLine P;
    FillSection(P, -1.0);
    const TAOOdnFkPntList& L = P.GetLRPoly(0);
    ASSERT_EQ(L.size(), 3u); // edge, planned height (flagged, 2.5 from the edge), width centre
    EXPECT_EQ(L[0]->dx[0], -3.5);
    EXPECT_EQ(L[1]->nType, -1);
    EXPECT_EQ(L[2]->nType, 0);
    const TAOOdnFkPntList& R = P.GetLRPoly(1);
    ASSERT_EQ(R.size(), 2u); // from the right edge: edge, width centre; the left planned height ends it
    EXPECT_EQ(R[0]->dx[0], 3.5);
    EXPECT_EQ(R[1]->nType, 0);
    // The land view stops at the width centre.
    const TAOOdnFkPntList& LL = P.GetLRLandPoly(1);
    ASSERT_EQ(LL.size(), 2u);
    EXPECT_EQ(LL.back()->nType, 0);
    // The drawing polyline: the left edge, the width centre, the right edge
    // on its centre side and then on its outer side (the step).
    const TMakePolyline& D = P.GetPoly();
    ASSERT_EQ(D.Count(), 4);
    EXPECT_EQ(D[0].dX, -3.5);
    EXPECT_EQ(D[1].dX, 0.2);
    EXPECT_EQ(D[2].dY, 10.07);
    EXPECT_EQ(D[3].dY, 9.97);
    EXPECT_DOUBLE_EQ(P.GetMindY(), 9.93);
    EXPECT_EQ(P.GetCLPnt().dX, 0);
    EXPECT_EQ(P.GetFCPnt().dX, 0.2);
    EXPECT_EQ(P.GetFHPnt(1).dX, 0); // none on the right
}

TEST(OdnFkPolyLine, PlannedHeightPointsNearTheLastViewPointAndWithFHExecute) {
    struct Case {
        double fhX;
        bool fhExecute;
        std::size_t n;
    } cases[] = {{-3.4995, false, 2u}, {-3.498, false, 3u}, {-1.0, true, 2u}};
    for (const Case& c : cases) {
        TAOOdnFkPolyLine P;
        P.Data()->IsFHExecute = c.fhExecute;
        FillSection(P, c.fhX);
        EXPECT_EQ(P.GetLRPoly(0).size(), c.n) << c.fhX;
    }
}

TEST(OdnFkPolyLine, EmptyPolylineAndComponentCache) {
    TAOOdnFkPolyLine E;
    EXPECT_EQ(E.GetMindY(), 1e10);
    EXPECT_EQ(E.GetMinSta(), 0);
    EXPECT_EQ(E.GetMaxSta(), 0);
    EXPECT_FALSE(E.GetIsRev());
    // Asked first without break points, the shared cache answers both.
    TAOOdnFkPolyLine P;
    P.Add(Pnt(16, 0, 0, -3.5, 10));
    P.Add(Pnt(0, 0, 0, -2.0, 10, NAN, 2)); // a break point of a nose
    P.Add(Pnt(0, 1, -1, 0, 10));
    EXPECT_EQ(P.GetFkList_FkOnly(0).size(), 1u);
    EXPECT_EQ(P.GetFkList(0).size(), 1u);
    TAOOdnFkPolyLine Q;
    Q.Add(Pnt(16, 0, 0, -3.5, 10));
    Q.Add(Pnt(0, 0, 0, -2.0, 10, NAN, 2));
    Q.Add(Pnt(0, 1, -1, 0, 10));
    EXPECT_EQ(Q.GetFkList(0).size(), 2u);
}

TEST(OdnFkPolyLine, WidthMasterFromTheComponents) {
    TAOOdnFkPolyLine P;
    P.Add(Pnt(64, 0, 0, -4.25, 10.0, 9.8));
    P.Add(Pnt(16, 1, 0, -3.5, 10.1));
    P.Add(Pnt(-1, -1, -1, 0, 10.2));
    P.Add(Pnt(0, 2, -1, 0.5, 10.2));
    P.Add(Pnt(16, 3, 1, 3.5, 10.1));
    TOfkMstData M;
    P.MakeOfkMst(M);
    ASSERT_EQ(M.BlockCount(), 1);
    EXPECT_EQ(M.GetNames(0), "横断面");
    EXPECT_DOUBLE_EQ(M.GetFK_CL(0), 0.5);
    ASSERT_EQ(M.GetFK_Counts(0, 0), 2);
    EXPECT_DOUBLE_EQ(M.GetFK_DD(0, 0, 0), 4.0); // from the width centre at 0.5
    EXPECT_DOUBLE_EQ(M.GetFK_DD(0, 1, 0), 0.75);
    EXPECT_EQ(M.GetFK_TP(0, 1, 0), 64);
    EXPECT_NEAR(M.GetFK_MH(0, 1, 0), 0.2, 1e-12);
    EXPECT_EQ(M.GetFK_Names(0, 0, 0), GetFkTypeName(16));
    ASSERT_EQ(M.GetFK_Counts(0, 1), 1);
    EXPECT_DOUBLE_EQ(M.GetFK_DD(0, 0, 1), 3.0);
}

// A side whose only boundary is a break point keeps the point's own kind
// instead of reading a neighbour that does not exist.
TEST(OdnFkPolyLine, LoneBreakPointTakesItsOwnKind) {
    TAOOdnFkPolyLine P;
    P.Add(Pnt(0, 0, 0, -2.0, 10, NAN, 2));
    P.Add(Pnt(-1, -1, -1, 0, 10));
    P.Add(Pnt(0, 1, -1, 0, 10));
    TOfkMstData M;
    P.MakeOfkMst(M);
    ASSERT_EQ(M.GetFK_Counts(0, 0), 1);
    EXPECT_EQ(M.GetFK_TP(0, 0, 0), 0);
    EXPECT_EQ(M.GetFK_Names(0, 0, 0), "横断折れ点");
}

TEST(OdnFkPolyLine, RampCentreReductionAndNoseDuplicates) {
    TAOOdnFkPolyLine P;
    P.Add(Pnt(16, 0, 0, -3.5, 10));
    TAOOdnFkPnt_Rec fc = Pnt(0, 3, 1, 7.0, 11, NAN, 1), cl = Pnt(-1, -1, 1, 6.5, 11.5, NAN, 1);
    P.InitRmpCL(fc, cl);
    ASSERT_EQ(P.Count(), 4);
    EXPECT_TRUE(P.Data()->IsRmpCL);
    EXPECT_EQ(P.GetItems(0)->lr, 0);
    EXPECT_EQ(P.GetItems(1)->lr, -1);
    EXPECT_EQ(P.IndexOfCL(), 1);
    EXPECT_EQ(P.GetCLPnt().dX, 6.5);
    EXPECT_EQ(P.GetFCPnt().dX, 7.0);
    // Without a width centre found, the centre point stands for it.
    fc.nAttr = 0;
    P.InitRmpCL(fc, cl);
    EXPECT_EQ(P.GetFCPnt().dX, 6.5);

    TAOOdnFkPolyLine Q;
    TAOOdnFkPnt_Rec taper = Pnt(16, 1, 0, -5, 10, NAN, 3), ramp = Pnt(17, 2, 0, -5, 10, NAN, 1);
    Q.Add(taper);
    Q.Add(ramp);
    Q.Add(Pnt(16, 3, 0, -6, 10, NAN, 3));
    Q.PurgeNoseDup();
    ASSERT_EQ(Q.Count(), 2);
    EXPECT_EQ(Q.GetItems(0)->nAttr, 1); // the ramp point's data
    EXPECT_EQ(Q.GetItems(0)->nType, 17);
}

// A main-route polyline whose right side touches the nose of ramp 7 at
// ramp station 300; the ramp's own polyline on the section is reduced to its
// centre when the main section met the ramp centre, and removed otherwise.
TEST(OdnFkPolyLineList, RampPolylinesAtTheirNose) {
    for (bool centreFound : {true, false}) {
        TAOOdnFkPolyLineList L;
        TAOOdnFkPolyLine& M = *L.GetItems(L.Add());
        M.Data()->CacheID = 1;
        M.Add(Pnt(-1, -1, -1, 0, 10));
        M.Data()->ID[1] = 7;
        M.Data()->se[1] = 0;
        M.Data()->rSta[1] = 300;
        M.Data()->CLPnt[1] = Pnt(-1, -1, 1, 12, 10.5, NAN, centreFound ? 1 : 0);
        M.Data()->FCPnt[1] = Pnt(0, 3, 1, 12.2, 10.5, NAN, 1);
        TAOOdnFkPolyLine& R = *L.GetItems(L.Add());
        R.Data()->CacheID = 7;
        for (double x : {9.0, 12.0, 15.0}) {
            TAOOdnFkPnt_Rec p = Pnt(16, 0, 0, x, 10.4);
            p.Xyd.sta = 305;
            R.Add(p);
        }
        // A ramp polyline far from the nose (its stations more than 10 past
        // it) is passed over.
        TAOOdnFkPolyLine& F = *L.GetItems(L.Add());
        F.Data()->CacheID = 7;
        TAOOdnFkPnt_Rec far = Pnt(16, 0, 0, 40, 10);
        far.Xyd.sta = 400;
        F.Add(far);
        L.AdjustNoseSection();
        if (centreFound) {
            ASSERT_EQ(L.Count(), 3);
            ASSERT_EQ(L.GetItems(1)->Count(), 4);
            EXPECT_TRUE(L.GetItems(1)->Data()->IsRmpCL);
            EXPECT_EQ(L.GetItems(1)->GetCLPnt().dX, 12);
            EXPECT_EQ(L.GetItems(1)->GetFCPnt().dX, 12.2);
        } else {
            ASSERT_EQ(L.Count(), 2);
            EXPECT_EQ(L.GetItems(1)->GetItems(0)->dx[0], 40);
        }
    }
}

// Cross-falls of the lanes. Left, across from the outside: a shoulder (64)
// at -4.25, a lane (16) at -3.5, a lane (17) at -1.5 and the centre at 0,
// height 10; right: a lane (16) at 3.5 with a 0.1 step and a shoulder at
// 4.25. The left record starts at the centre (the innermost boundary is a
// lane), falls from the lane at -1.5 to -3.5 at (9.97 - 9.93) / 2 = 2 % and
// ends where the second lane boundary lies; the right one runs from the
// centre to the shoulder edge at (10.1 - 9.97) / 0.75.
TEST(OdnFkPolyLine, CrossFallsOfTheLanes) {
    TAOOdnFkPolyLine P;
    P.Add(Pnt(64, 0, 0, -4.25, 9.885));
    P.Add(Pnt(16, 1, 0, -3.5, 9.93));
    P.Add(Pnt(17, 2, 0, -1.5, 9.97));
    P.Add(Pnt(-1, -1, -1, 0, 10));
    P.Add(Pnt(0, 3, -1, 0, 10));
    P.Add(Pnt(16, 4, 1, 3.5, 10.07, 9.97));
    P.Add(Pnt(64, 5, 1, 4.25, 10.1));

    // The component lists were never asked for: empty records.
    TOfkSlopeList S;
    S.NewRec(0)->nType = 9; // emptied first
    P.MakeSlopeList(S);
    for (int lr = 0; lr < 2; ++lr) {
        ASSERT_EQ(S.GetCount(lr), 1) << lr;
        EXPECT_EQ(S.GetItems(lr, 0)->nType, 0) << lr;
        EXPECT_EQ(S.GetItems(lr, 0)->x2, 0) << lr;
    }

    ASSERT_EQ(P.GetFkList(0).size(), 3u);
    ASSERT_EQ(P.GetFkList(1).size(), 2u);
    P.MakeSlopeList(S);
    ASSERT_EQ(S.GetCount(0), 1);
    ASSERT_EQ(S.GetCount(1), 1);
    const TOfkSlopeData& L = *S.GetItems(0, 0);
    EXPECT_EQ(L.nType, 17);
    EXPECT_EQ(L.x1, 0);
    EXPECT_EQ(L.y1, 10);
    EXPECT_EQ(L.x2, -3.5);
    EXPECT_EQ(L.y2, 9.93);
    EXPECT_NEAR(L.Slp, 2, 1e-12);
    const TOfkSlopeData& R = *S.GetItems(1, 0);
    EXPECT_EQ(R.nType, 16);
    EXPECT_EQ(R.x1, 0);
    EXPECT_EQ(R.y1, 10);
    EXPECT_EQ(R.x2, 4.25);
    EXPECT_EQ(R.y2, 10.1);
    EXPECT_NEAR(R.Slp, (10.1 - 9.97) * 100 / 0.75, 1e-9);

    // A side whose innermost boundary is no lane (a shoulder at 0.5): the
    // record starts at the lane boundary at 1.5 with its second height and
    // ends at the next boundary outwards.
    TAOOdnFkPolyLine Q;
    Q.Add(Pnt(-1, -1, -1, 0, 10));
    Q.Add(Pnt(64, 0, 1, 0.5, 10.0, 9.9));
    Q.Add(Pnt(16, 1, 1, 1.5, 9.95, 9.85));
    Q.Add(Pnt(18, 2, 1, 3.5, 9.8));
    ASSERT_EQ(Q.GetFkList(1).size(), 3u);
    Q.MakeSlopeList(S);
    const TOfkSlopeData& T = *S.GetItems(1, 0);
    EXPECT_EQ(T.nType, 16);
    EXPECT_EQ(T.x1, 1.5); // L[1].GetPnt(1)
    EXPECT_EQ(T.y1, 9.85);
    EXPECT_EQ(T.x2, 3.5);
    EXPECT_EQ(T.y2, 9.8);
    EXPECT_NEAR(T.Slp, (9.8 - 9.85) * 100 / 2, 1e-9);
    EXPECT_EQ(S.GetItems(0, 0)->nType, 0); // nothing on the left
}

// Width points made on worker threads (more than a thread keeps of those it
// frees), handed over and freed on others, lines copied, taken over and
// cleared while the threads come and go: every point keeps the values it
// was given, and under the address sanitizer nothing is read after its
// free or left unfreed when the threads have ended.
TEST(OdnFkPolyLine, WidthPointsMadeAndFreedOnManyThreads) {
    constexpr int kThreads = 4, kRounds = 6, kPoints = 700;
    auto fill = [](TAOOdnFkPolyLine& P, int seed) {
        for (int k = 0; k < kPoints; ++k)
            P.Add(Pnt(16, k, k % 2, seed + 0.001 * k, k));
    };
    auto holds = [](const TAOOdnFkPolyLine& P, int seed) {
        if (P.Count() != kPoints)
            return false;
        for (int k = 0; k < kPoints; ++k)
            if (P.GetItems(k)->nFk != k || P.GetItems(k)->dx[0] != seed + 0.001 * k ||
                P.GetItems(k)->dy[0] != k)
                return false;
        return true;
    };
    std::vector<std::unique_ptr<TAOOdnFkPolyLine>> handed(kThreads);
    std::atomic<int> bad{0};
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back([&, t] {
                const int seed = 1000 * round + t;
                // The line the worker before it made, freed here.
                const int prev = 1000 * (round - 1) + (t + 1) % kThreads;
                if (handed[t] && !holds(*handed[t], prev))
                    ++bad;
                handed[t].reset();
                TAOOdnFkPolyLine a, b;
                fill(a, seed);
                b.Assign(a);
                a.Clear();
                fill(a, seed); // from the points just freed
                if (!holds(a, seed) || !holds(b, seed))
                    ++bad;
                auto c = std::make_unique<TAOOdnFkPolyLine>();
                c->TakeFrom(b);
                if (b.Count() != 0 || !holds(*c, seed))
                    ++bad;
                handed[t] = std::move(c);
            });
        for (std::thread& w : workers)
            w.join();
        std::rotate(handed.begin(), handed.begin() + 1, handed.end());
    }
    EXPECT_EQ(bad.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(handed[t]);
        EXPECT_TRUE(holds(*handed[t], 1000 * (kRounds - 1) + (t + 1) % kThreads)) << t;
    }
    handed.clear(); // freed on this thread, which keeps some of them
}

TEST(OdnFkPolyLine, AngleTest) {
    EXPECT_TRUE(IsAngleApart(0, 0.0524, 0.05235987755982989));
    EXPECT_FALSE(IsAngleApart(0, 0.05, 0.05235987755982989));
    EXPECT_FALSE(IsAngleApart(0.01, 2 * kPi - 0.01, 0.05)); // folded across 0
}

// A straight road, centre 100 + 1 % grade, with a 3.5 lane at 2 % and a
// 0.75 protective shoulder (64) at 6 % on both sides; left offsets are
// negative.
class StraightRoad : public ::testing::Test {
protected:
    std::string dir, file;
    test::RoadFixture road{1000, 100, 1.0};
    TTeskOdnNrCacheList caches;
    TTeskRampCache* c = nullptr;
    void SetUp() override {
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/earthwork_fkpoly_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir + "/main.ARA";
        const std::vector<test::Comp> side = {{16, 3.5, 2.0, 0.0}, {64, 0.75, 6.0, 0.0}};
        road.AddArea(0, side, side);
        ASSERT_TRUE(test::WriteRouteFiles(road, file, 0, 1));
        c = caches.GetItems(caches.IndexOfName(file, true));
        ASSERT_NE(c, nullptr);
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
    }
};

TEST_F(StraightRoad, NormalSectionGivesTheCrossSection) {
    for (bool hogo : {true, false}) {
        TAOCalcFk_Rec rec;
        rec.SetAraCache(&caches, c, hogo, nullptr, nullptr, -1, -1);
        TAOOdnFkPolyLineList l(false);
        l.CalcOdnPoly(rec, 250);
        ASSERT_EQ(l.Count(), 1);
        TAOOdnFkPolyLine& P = *l.GetItems(0);
        EXPECT_TRUE(P.Data()->IsOfkEdge) << hogo;
        EXPECT_FALSE(P.GetIsRev());
        EXPECT_NEAR(P.GetCLPnt().dY, 102.5, 1e-9);
        const double offs[2] = {3.5, 4.25}, hs[2] = {0.07, 0.07 + 0.045};
        for (int lr = 0; lr < 2; ++lr) {
            const TAOOdnFkPntList& F = P.GetFkList(lr);
            ASSERT_EQ(F.size(), hogo ? 2u : 1u);
            const double sg = lr == 0 ? -1 : 1;
            for (std::size_t k = 0; k < F.size(); ++k) {
                const TAOOdnFkPnt_Rec& p = *F[F.size() - 1 - k]; // from the centre outward
                EXPECT_NEAR(p.dx[0], sg * offs[k], 1e-9);
                EXPECT_NEAR(p.dy[0], 102.5 + sg * hs[k], 1e-9);
                EXPECT_EQ(p.nType, k == 0 ? 16 : 64);
            }
            ASSERT_EQ(P.GetFkHata(lr).size(), hogo ? 2u : 1u);
        }
        EXPECT_NEAR(P.GetMindY(), hogo ? 102.385 : 102.43, 1e-9);
        rec.FreeHei();
    }
}

TEST_F(StraightRoad, SectionLinesNearlyParallelToTheRoadAddNothing) {
    TAOCalcFk_Rec rec;
    rec.SetAraCache(&caches, c, true, nullptr, nullptr, -1, -1);
    for (double deg : {2.5, 3.5}) {
        // Through the centre at 250, turned from the road's direction by deg.
        const double line[3] = {250, 0, deg * kPi / 180};
        TAOOdnFkPolyLineList l;
        l.CalcOdnPoly(rec, 0, 0, line); // equal stations: the whole alignment
        if (deg < 3) {
            EXPECT_EQ(l.Count(), 0);
        } else {
            ASSERT_EQ(l.Count(), 1);
            EXPECT_EQ(l.GetItems(0)->Count(),
                      8); // four boundaries, two planned heights, centre, width centre
            // The left shoulder edge lies 4.25 / sin(3.5 deg) back along the line.
            EXPECT_NEAR(l.GetItems(0)->GetItems(0)->dx[0], -4.25 / std::sin(3.5 * kPi / 180), 1e-6);
        }
    }
}

TEST_F(StraightRoad, SkewSectionAtTheEndMissesTheOuterEdge) {
    TAOCalcFk_Rec rec;
    rec.SetAraCache(&caches, c, true, nullptr, nullptr, -1, -1);
    // At 998 turned 30 degrees: the right edges would lie beyond 1000.
    const double line[3] = {998, 0, kPi / 2 - kPi / 6};
    TAOOdnFkPolyLineList l;
    l.CalcOdnPoly(rec, 0, 0, line);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_FALSE(l.GetItems(0)->Data()->IsOfkEdge);
    EXPECT_FALSE(l.GetItems(0)->IsFkHata());
    EXPECT_EQ(l.GetItems(0)->GetFkCount(1), 0);
}

TEST_F(StraightRoad, SimplifiedCalculationKeepsCrossingsNearTheOrigin) {
    TAOCalcFk_Rec rec;
    rec.SetAraCache(&caches, c, true, nullptr, nullptr, -1, -1);
    const double line[3] = {250, -8, kPi / 2}; // the normal at 250, origin 8 to the left
    for (double dist : {0.0, 5.0, 10.0}) {
        TAOOdnFkPolyLineList l;
        TStaList cl;
        const bool ok = l.CalcSimple(rec, 0, 1000, line, dist, cl);
        EXPECT_EQ(ok, dist != 5.0) << dist;
        EXPECT_EQ(l.Count(), dist != 5.0 ? 1 : 0);
        EXPECT_EQ(cl.Count(), dist != 5.0 ? 1 : 0);
    }
}

// A ramp 10 m right of a straight main route, leaving it with a nose at its
// start: branch point at 100, nose point at 300 (the route caches' test
// files). The right side's pattern rows name the ramp.
class RampNoseSection : public ::testing::Test {
protected:
    std::string dir, mainFile, rampFile;
    test::RoadFixture road{1000, 100, 1.0};
    TTeskRampCacheList caches;
    TTeskRampCache* ramp = nullptr;
    TTeskRampCache* main = nullptr;
    TCNoseData* nose = nullptr;
    TAOPtnFkEdgeList rows;
    void SetUp() override {
        test::TRampNoseFiles f;
        ASSERT_NO_FATAL_FAILURE(test::WriteRampNoseFiles(road, "earthwork_fknose_", f));
        dir = f.Dir;
        mainFile = f.MainFile;
        rampFile = f.RampFile;
        ramp = caches.GetItems(caches.IndexOfName(rampFile, true));
        main = caches.GetItems(caches.IndexOfName(mainFile, true));
        ASSERT_NE(ramp, nullptr);
        ASSERT_NE(main, nullptr);
        for (TTeskAraCache* c : {static_cast<TTeskAraCache*>(ramp), static_cast<TTeskAraCache*>(main)}) {
            c->SetJsfIdx(0);
            c->SetOfkIdx(0);
        }
        ramp->UpdateNoseAraCache();
        nose = ramp->GetCNoseData(0);
        ASSERT_NE(nose, nullptr);
        rows.Add(0, 1000);
        rows.GetItems(0).SetFileName(rampFile);
    }
};

// Normal sections of the main route through the nose zone (100 to 300 on
// both routes). The main route's right lane boundary (line 2, no own-height
// flag) gives way inside the zone; of the ramp, the centre and the width
// centre always stand, the left lane boundary (no own-height flag) only
// beyond the zone and the right one (flagged) everywhere; the nose position
// lies at the nose offset 5, on the section at the nose point only. Beyond
// the zone the ramp's points carry the ramp's own heights: its profile
// 100 + 1 % and lanes at 2 % rising to the right.
TEST_F(RampNoseSection, MainSectionsThroughTheNose) {
    const TNoseData& D = nose->DAT;
    ASSERT_EQ(nose->NpStaC(), 300);
    ASSERT_EQ(nose->NpStaR(), 300);
    ASSERT_EQ(D.dNoseSta[0], 100);
    ASSERT_EQ(D.dNoseSta[1], 300);
    ASSERT_EQ(D.dNoseStaR[0], 100);
    ASSERT_EQ(D.dNoseStaR[1], 300);
    ASSERT_FALSE(D.HeiFlgC2[2]);
    ASSERT_FALSE(D.HeiFlgR[0]);
    ASSERT_TRUE(D.HeiFlgR[2]);
    ASSERT_EQ(D.lrFlgR, 0);
    ASSERT_EQ(nose->HeiData.Mode, 1); // no taper lines
    ASSERT_FALSE(D.OreFlg);

    struct Case {
        double sta;
        bool mainLane, rampLeft, nosePos;
    } cases[] = {
        {200, false, false, false},
        {300, false, false, true},
        {300.01, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "station " << c.sta);
        TAOCalcFk_Rec rec;
        rec.SetAraCache(&caches, main, true, nullptr, &rows, -1, -1);
        TAOOdnFkPolyLineList l;
        l.CalcOdnPoly(rec, c.sta);
        ASSERT_EQ(l.Count(), 1);
        TAOOdnFkPolyLine& P = *l.GetItems(0);
        const TAOOdnFkPolyLine_Rec& H = *P.Data();
        EXPECT_EQ(H.ID[0], -1);
        EXPECT_EQ(H.ID[1], ramp->CacheID());
        EXPECT_EQ(H.se[1], 0);
        EXPECT_EQ(H.cSta[1], 300);
        EXPECT_EQ(H.rSta[1], 300);
        EXPECT_EQ(H.CLPnt[1].nAttr, 1);
        EXPECT_NEAR(H.CLPnt[1].dx[0], 10, 1e-9);
        EXPECT_EQ(H.FCPnt[1].nAttr, 1);
        EXPECT_NEAR(H.FCPnt[1].dx[0], 10, 1e-9);
        EXPECT_EQ(P.GetRmpAttr(1), (std::vector<std::int32_t>{16, 0, 16}));
        EXPECT_TRUE(P.GetRmpAttr(0).empty());

        int mainLane = 0, rampLeft = 0, rampRight = 0, rampCL = 0, rampFC = 0, nosePos = 0, mainLeft = 0;
        const double h = 100 + 0.01 * c.sta;
        for (int k = 0; k < P.Count(); ++k) {
            const TAOOdnFkPnt_Rec& q = *P.GetItems(k);
            if (k > 0)
                EXPECT_GE(q.dx[0], P.GetItems(k - 1)->dx[0] - 1e-9) << "in order across";
            if (q.lr == 0 && q.nType == 16) {
                ++mainLeft;
                EXPECT_NEAR(q.dx[0], -3.5, 1e-9);
            }
            if (q.lr != 1)
                continue;
            if (q.nAttr == 0 && q.nType == 16) {
                ++mainLane;
                EXPECT_NEAR(q.dx[0], 3.5, 1e-9);
            } else if (q.nAttr == 4) {
                ++nosePos;
                EXPECT_NEAR(q.dx[0], 5, 1e-9);
                EXPECT_EQ(q.testTypeName(), "ノーズ位置");
            } else if (q.nAttr == 1) {
                EXPECT_NEAR(q.dCSta, c.sta, 1e-6); // the main route's station of a parallel ramp
                if (q.nType == -1) {
                    ++rampCL;
                    EXPECT_NEAR(q.dx[0], 10, 1e-9);
                } else if (q.nType == 0) {
                    ++rampFC;
                    EXPECT_NEAR(q.dx[0], 10, 1e-9);
                } else if (q.nFk == 0) {
                    ++rampLeft;
                    EXPECT_NEAR(q.dx[0], 6.5, 1e-9);
                    EXPECT_NEAR(q.dy[0], h - 0.07, 1e-9);
                } else if (q.nFk == 2) {
                    ++rampRight;
                    EXPECT_NEAR(q.dx[0], 13.5, 1e-9);
                    if (c.sta > 300)
                        EXPECT_NEAR(q.dy[0], h + 0.07, 1e-9);
                }
            }
        }
        EXPECT_EQ(mainLeft, 1);
        EXPECT_EQ(mainLane, c.mainLane ? 1 : 0);
        EXPECT_EQ(rampLeft, c.rampLeft ? 1 : 0);
        EXPECT_EQ(nosePos, c.nosePos ? 1 : 0);
        EXPECT_EQ(rampCL, 1);
        EXPECT_EQ(rampFC, 1);
        EXPECT_EQ(rampRight, 1);
    }

    // Past the nose zone by more than 10 no nose is found: the side stays.
    TAOCalcFk_Rec rec;
    rec.SetAraCache(&caches, main, true, nullptr, &rows, -1, -1);
    TAOOdnFkPolyLineList l;
    l.CalcOdnPoly(rec, 350);
    ASSERT_EQ(l.Count(), 1);
    TAOOdnFkPolyLine& P = *l.GetItems(0);
    EXPECT_EQ(P.Data()->ID[1], -1);
    EXPECT_TRUE(P.GetRmpAttr(1).empty());
    for (int k = 0; k < P.Count(); ++k)
        EXPECT_EQ(P.GetItems(k)->nAttr, 0);
    ASSERT_EQ(P.GetFkList(1).size(), 1u);
    EXPECT_NEAR(P.GetFkList(1)[0]->dx[0], 3.5, 1e-9);
}

} // namespace
} // namespace kel
