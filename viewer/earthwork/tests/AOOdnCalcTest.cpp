#include "viewer/earthwork/AOOdnCalc.h"

#include "alignment/Sorvan.h"
#include "engine/drawing/PolylineList.h"
#include "engine/section/OfkMst.h"
#include "viewer/earthwork/AONrMesh.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Route caches that hand each route the model set for it.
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

// One fixed head list: cut tiers of 2 m at 1:1 (a berm of 1.5 m at 5 %
// after each tier but the last when berm is set) at the stations given.
void SetCutHeads(TOrvODNNRData& m, int lr, std::initializer_list<double> stas, int tiers, bool berm) {
    TAONrHead& h = m.Items(lr);
    TAONrFixHeadList& fix = h.NrFixHead();
    fix.SetCount(1);
    TAONrFixHeads& g = fix.GetItems(0);
    g.SetCount(static_cast<int>(stas.size()));
    int i = 0;
    for (double s : stas) {
        h.NrHead().Add(s);
        TAONrFixLineList& l = g.GetItems(i++);
        l.SetSta(s);
        l.Data()->EarthDir = 1;
        l.SetCount(tiers);
        for (int t = 0; t < tiers; ++t) {
            TAONrFixLine_Rec& d = *l.GetItems(t).Data();
            d.NrDirect = 1;
            d.nHeight = 2;
            d.nSlp = 1;
            d.kUmu = berm && t + 1 < tiers;
            d.kWidth = 1.5;
            d.kSlp = 5;
        }
    }
}

// The straight road of the width polyline tests (3.5 lane at 2 %, 0.75
// protective shoulder at 6 %, centre 100 + 1 %), its model cut on the right
// between 100 and 300, and a second road crossing it at station 500.
class CalcRoads : public ::testing::Test {
protected:
    std::string dir;
    test::RoadFixture road{1000, 100, 1.0};
    test::RoadFixture cross{60, 90, 0.0};
    ModelCacheList caches;
    ModelCache* c = nullptr;
    ModelCache* c2 = nullptr;
    TOrvODNNRData model;
    void SetUp() override {
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/earthwork_odncalc_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::vector<test::Comp> side = {{16, 3.5, 2.0, 0.0}, {64, 0.75, 6.0, 0.0}};
        road.AddArea(0, side, side);
        ASSERT_TRUE(test::WriteRouteFiles(road, dir + "/main.ARA", 0, 1));
        cross.AddArea(0, {{16, 3.0, 2.0, 0.0}}, {{16, 3.0, 2.0, 0.0}});
        // The second road runs across the first: from (500, -30) towards +Y.
        cross.ara.GetData(0)->x1 = cross.ara.GetData(0)->x2 = 500;
        cross.ara.GetData(1)->x1 = cross.ara.GetData(1)->x2 = 500;
        cross.ara.GetData(0)->y1 = -30;
        cross.ara.GetData(0)->y2 = 30;
        cross.ara.GetData(1)->y1 = cross.ara.GetData(1)->y2 = 30;
        for (int i = 0; i < 2; ++i)
            cross.ara.GetData(i)->s1 = cross.ara.GetData(i)->s2 = kPi / 2;
        ASSERT_TRUE(TeskSYU_WriteFile(dir + "/cross.ARA", cross.ara.Memory()));
        {
            TOfkData d;
            d.SetBlockCount(1);
            Assign(*d.GetBlocks(0), *cross.Ofk());
            ASSERT_TRUE(d.SaveToFile(dir + "/cross.ARA"));
            TJsfData j;
            j.SetBlockCount(1);
            TeskJSF_BLOCK_CopyBlock(*cross.Jsf(), j.Block()[0]);
            ASSERT_TRUE(j.SaveToFile(dir + "/cross.ARA"));
        }
        c = dynamic_cast<ModelCache*>(caches.GetItems(caches.IndexOfName(dir + "/main.ARA", true)));
        c2 = dynamic_cast<ModelCache*>(caches.GetItems(caches.IndexOfName(dir + "/cross.ARA", true)));
        ASSERT_TRUE(c && c2);
        for (ModelCache* k : {c, c2}) {
            k->SetJsfIdx(0);
            k->SetOfkIdx(0);
        }
        model.Config().InitData();
        model.Config().Data()->IsHogoInclude = true;
    }
};

TEST_F(CalcRoads, NormalSectionWidthAndSlopePolylines) {
    SetCutHeads(model, 1, {100, 300}, 2, true);
    c->Model = &model;
    ASSERT_TRUE(c->IsOdnNr());
    TAOOdnCalc calc(&caches, false, true);
    calc.AddCalcID(c->CacheID(), true);
    calc.BeginCalc();
    calc.CalcOdn(*c, 250);
    ASSERT_EQ(calc.Count(), 1);
    TAOOdnCalcInfo& info = calc.Items(0);
    EXPECT_TRUE(info.IsNrCalc());
    ASSERT_EQ(info.Count(), 1);
    TAOOdnCalcLine& L = info.GetOdnLineItems(0);
    TOfkSingleData sec;
    MakeOfkSingleData(sec, c->GetSyuData(), c->GetJsfBlock(0), c->GetOfkBlock(0), 250);
    for (int lr = 0; lr < 2; ++lr) {
        const TAOOdnFkPntList& F = L.FkPoly().GetFkList(lr);
        ASSERT_EQ(F.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(F[1 - k]->dx[0], sec.fuku[lr][k], 1e-9);
            EXPECT_NEAR(F[1 - k]->dy[0], sec.fukuh[lr][k][0], 1e-9);
            EXPECT_NEAR(F[1 - k]->dy[1], sec.fukuh[lr][k][1], 1e-9);
        }
    }
    // Right: from the shoulder edge (4.25, 102.615) a 1:1 cut of 2 m, a berm
    // of 1.5 m rising 5 %, a second cut of 2 m.
    TAOOdnNrPolyLine& N = L.GetNrPoly(1);
    const TMakePolyline& P = N.GetPolyNrKdn();
    const double x[6] = {4.25, 6.25, 6.25, 7.75, 7.75, 9.75};
    const double y[6] = {102.615, 104.615, 104.615, 104.69, 104.69, 106.69};
    ASSERT_EQ(P.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(P[i].dX, x[i], 1e-9) << i;
        EXPECT_NEAR(P[i].dY, y[i], 1e-9) << i;
    }
    // The slope points are those of the section rebuilt at the station.
    TAOCalcStd_Rec rec;
    rec.SetAraCache(&caches, c, true, 0, 0);
    rec.SetHeadData(&model.Items(1).FkEdge(), &model.Items(1).EdgeList(), 1);
    TAONrMeshLineList mesh;
    ASSERT_TRUE(OdnNrMeshAt(rec, model.Items(1).NrFixHead().GetItems(0), 250, mesh));
    EXPECT_NEAR(mesh.GetItems(1).NrPnt2().dX, P[5].dX, 1e-9);
    EXPECT_NEAR(mesh.GetItems(1).NrPnt2().dY, P[5].dY, 1e-9);
    EXPECT_EQ(L.GetNrPoly(0).Count(), 0); // no heads on the left
    calc.EndCalc();
    EXPECT_FALSE(info.IsCalc());
}

// Every result line of every route, the doubles in hexadecimal (bit for bit).
std::string DumpResults(TAOOdnCalc& calc) {
    std::ostringstream o;
    o << std::hexfloat;
    auto xyd = [&](const TTeskXYD& x) {
        o << " xyd " << x.sta << ' ' << x.nn << ' ' << x.xc << ' ' << x.yc << ' ' << x.sc << ' ' << x.rx
          << ' ' << x.dd << ' ' << x.sx << ' ' << x.xx << ' ' << x.yy << ' ' << x.ss << ' ' << x.dx;
    };
    auto fk = [&](const TAOOdnFkPnt_Rec& p) {
        o << " fk " << p.nType << ' ' << p.nArea << ' ' << p.nFk << ' ' << p.lr << ' ' << p.bInsFh << ' '
          << p.dx[0] << ' ' << p.dx[1] << ' ' << p.dy[0] << ' ' << p.dy[1] << ' ' << p.nAttr << ' ' << p.dCSta
          << ' ' << p.dCDist << ' ' << p.IsDmyExtOfk;
        xyd(p.Xyd);
        o << '\n';
    };
    auto nr = [&](const TAOOdnNrPnt_Rec& p) {
        o << " nr " << p.nType << ' ' << p.nSe << ' ' << p.idx << ' ' << p.dx << ' ' << p.dy << ' '
          << p.EarthDir;
        xyd(p.Xyd);
        o << '\n';
    };
    for (int r = 0; r < calc.Count(); ++r) {
        TAOOdnCalcInfo& info = calc.Items(r);
        o << "route " << r << " lines " << info.Count() << '\n';
        for (int i = 0; i < info.Count(); ++i) {
            TAOOdnCalcLine& L = info.GetOdnLineItems(i);
            TAOOdnFkPolyLine& F = L.FkPoly();
            const TAOOdnFkPolyLine_Rec& h = *F.Data();
            o << "line " << h.CacheID << ' ' << h.IsRmpCL << ' ' << h.IsOfkEdge << ' ' << h.ID[0] << ' '
              << h.ID[1] << ' ' << h.se[0] << ' ' << h.se[1] << ' ' << h.rSta[0] << ' ' << h.rSta[1] << '\n';
            for (int k = 0; k < F.Count(); ++k)
                fk(*F.GetItems(k));
            for (int lr = 0; lr < 2; ++lr) {
                o << "side " << lr << " lr " << F.GetLRPoly(lr).size() << " fk " << F.GetFkCount(lr) << '\n';
                TAOOdnNrPolyLine& N = L.GetNrPoly(lr);
                for (int k = 0; k < N.Count(); ++k)
                    nr(*N.GetItems(k));
                for (int k = 0; k < N.AscCount(); ++k)
                    nr(N.AscItems(k));
            }
        }
        const TM4_OP3_Kekka_Data& R = info.Ok();
        o << "ok " << R.sta << ' ' << R.EXnum << ' ' << R.num[0] << ' ' << R.num[1] << '\n';
    }
    return o.str();
}

// The results take the lines of the calculation's own work lists: the same
// to the bit as copies of them, on seeded heads of both sides, at seeded
// stations, at the station where the second road crosses and on skew lines
// meeting both roads.
TEST_F(CalcRoads, TakenLinesEqualCopiedLines) {
    std::mt19937 rng(20261230);
    for (int lr = 0; lr < 2; ++lr) {
        const double a = 100 + 20.0 * static_cast<double>(rng() % 5);
        const double b = 600 + 20.0 * static_cast<double>(rng() % 5);
        SetCutHeads(model, lr, {a, b}, 1 + static_cast<int>(rng() % 4), rng() % 2 == 0);
    }
    c->Model = &model;
    TAOOdnCalc take(&caches, false, true), copy(&caches, false, true);
    copy.SetIsTakeLines(false);
    EXPECT_TRUE(take.IsTakeLines());
    for (TAOOdnCalc* k : {&take, &copy}) {
        k->AddCalcID(c->CacheID(), true);
        k->AddCalcID(c2->CacheID(), true);
        k->BeginCalc();
    }
    std::vector<double> stas = {500, 100, 600};
    std::uniform_real_distribution<double> st(0, 1000);
    for (int i = 0; i < 40; ++i)
        stas.push_back(st(rng));
    int lines = 0, slopePoints = 0;
    for (double s : stas) {
        take.CalcOdn(*c, s);
        copy.CalcOdn(*c, s);
        const std::string d = DumpResults(take);
        ASSERT_EQ(d, DumpResults(copy)) << "station " << s;
        lines += take.Items(0).Count();
        for (int i = 0; i < take.Items(0).Count(); ++i)
            for (int lr = 0; lr < 2; ++lr)
                slopePoints += take.Items(0).GetOdnLineItems(i).GetNrPoly(lr).Count();
    }
    // Through points near the second road's centre line at 5 to 10 m from
    // the first one's.
    std::uniform_real_distribution<double> ang(0.4, 1.1);
    for (int i = 0; i < 10; ++i) {
        const double line[3] = {498 + 0.4 * i, 5 + 0.5 * i, ang(rng)};
        take.Calc(line);
        copy.Calc(line);
        ASSERT_EQ(DumpResults(take), DumpResults(copy)) << "line " << i;
        EXPECT_GT(take.Items(1).Count(), 0) << "line " << i;
    }
    EXPECT_GT(lines, 30);
    EXPECT_GT(slopePoints, 100);
}

// Sections walked in one calculation (stations repeated, both sides cut
// with berms, the second road crossing at 500) give what a calculation
// begun afresh for each section gives: nothing kept from one section or
// one side to the next changes a value.
TEST_F(CalcRoads, WalkedSectionsEqualFreshCalculations) {
    SetCutHeads(model, 0, {60, 420, 880}, 3, true);
    SetCutHeads(model, 1, {100, 300, 700}, 4, true);
    c->Model = &model;
    TAOOdnCalc walk(&caches, false, true);
    walk.AddCalcID(c->CacheID(), true);
    walk.AddCalcID(c2->CacheID(), true);
    walk.BeginCalc();
    std::vector<double> stas;
    for (int k = 0; k <= 50; ++k)
        stas.push_back(k * 20.0);
    std::mt19937 rng(20270101);
    std::uniform_real_distribution<double> st(0, 1000);
    for (int i = 0; i < 20; ++i) {
        stas.push_back(st(rng));
        stas.push_back(stas.back()); // the same station twice running
    }
    stas.push_back(500);
    int lines = 0, slopePoints = 0;
    for (double s : stas) {
        walk.CalcOdn(*c, s);
        TAOOdnCalc fresh(&caches, false, true);
        fresh.AddCalcID(c->CacheID(), true);
        fresh.AddCalcID(c2->CacheID(), true);
        fresh.BeginCalc();
        fresh.CalcOdn(*c, s);
        ASSERT_EQ(DumpResults(walk), DumpResults(fresh)) << "station " << s;
        fresh.EndCalc();
        lines += walk.Items(0).Count();
        for (int i = 0; i < walk.Items(0).Count(); ++i)
            for (int lr = 0; lr < 2; ++lr)
                slopePoints += walk.Items(0).GetOdnLineItems(i).GetNrPoly(lr).Count();
    }
    walk.EndCalc();
    EXPECT_GE(lines, static_cast<int>(stas.size()));
    EXPECT_GT(slopePoints, 10 * static_cast<int>(stas.size()));
}

TEST_F(CalcRoads, NoSlopeBeyondTheHeadsAndNoneMarkedGroups) {
    SetCutHeads(model, 1, {100, 300}, 1, false);
    c->Model = &model;
    TAOOdnCalc calc(&caches, false, true);
    calc.AddCalcID(c->CacheID(), true);
    calc.BeginCalc();
    calc.CalcOdn(*c, 350); // after the last head
    ASSERT_EQ(calc.Items(0).Count(), 1);
    EXPECT_EQ(calc.Items(0).GetOdnLineItems(0).GetNrPoly(1).Count(), 0);
    calc.CalcOdn(*c, 200);
    EXPECT_EQ(calc.Items(0).GetOdnLineItems(0).GetNrPoly(1).GetPolyNrKdn().Count(), 2);
    calc.EndCalc();
}

TEST_F(CalcRoads, SecondRouteCrossedByTheSectionGoesToTheExtraResults) {
    TAOOdnCalc calc(&caches, false, true);
    calc.AddCalcID(c->CacheID(), false);
    calc.AddCalcID(c2->CacheID(), false);
    EXPECT_EQ(calc.AddCalcID(c->CacheID(), false), 0); // the same id shares its entry
    calc.BeginCalc();
    // A skew line through (495, 10) at 45 degrees: it meets the first road
    // at (485, 0), station 485, 10 * sqrt 2 behind its origin, and the
    // second road at (500, 15), its station 45, 5 * sqrt 2 ahead.
    const double line[3] = {495, 10, kPi / 4};
    calc.Calc(line);
    ASSERT_EQ(calc.Items(0).Count(), 1);
    ASSERT_EQ(calc.Items(1).Count(), 1);
    const TM4_OP3_Kekka_Data &R1 = calc.Items(0).Ok(), &R2 = calc.Items(1).Ok();
    EXPECT_EQ(R1.EXnum, 0);
    EXPECT_NEAR(R1.sta, 485, 1e-6);
    EXPECT_NEAR(R1.Hanare, -10 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(R2.sta, 45, 1e-6);
    EXPECT_NEAR(R2.Hanare, 5 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(R2.PH, 90, 1e-9);
    // The skew section measures the lanes along the line: 3.5 * sqrt 2.
    ASSERT_EQ(R1.num[1], 3);
    EXPECT_NEAR(+R1.data[1][1].d, 3.5 * std::sqrt(2.0), 1e-6);
    // The section line runs against the second road's right side.
    EXPECT_TRUE(calc.Items(1).GetOdnLineItems(0).FkPoly().GetIsRev());
    EXPECT_FALSE(calc.Items(0).GetOdnLineItems(0).FkPoly().GetIsRev());
    calc.EndCalc();
}

TEST_F(CalcRoads, ResultRecordRelativeToTheCentreLine) {
    TAOOdnCalc calc(&caches, false, true);
    calc.AddCalcID(c->CacheID(), false);
    calc.BeginCalc();
    // The normal of the road at 250 with its origin 12.5 to the left: the
    // centre line lies 12.5 along the line.
    TTeskXYD xyd{};
    ASSERT_EQ(orvSyuXYD2(c->GetSyuData(), 250, -12.5, 0, &xyd), 0);
    const double line[3] = {xyd.xx, xyd.yy, kPi / 2};
    for (bool shift : {true, false}) {
        calc.SetIsMakeOkShift(shift);
        calc.Calc(line);
        const TM4_OP3_Kekka_Data& R = calc.Items(0).Ok();
        EXPECT_NEAR(R.Hanare, 12.5, 1e-9);
        EXPECT_NEAR(R.sta, 250, 1e-9);
        // The plan position stays the centre point whatever the shift.
        EXPECT_NEAR(R.x, 250, 1e-9);
        EXPECT_NEAR(R.y, 0, 1e-9);
        EXPECT_NEAR(R.PH, 102.5, 1e-9);
        EXPECT_NEAR(R.Shift, 0, 1e-9);
        ASSERT_EQ(R.num[1], 3); // width centre, lane edge, shoulder edge
        EXPECT_EQ(+R.data[1][0].AWRTP, 0);
        EXPECT_NEAR(+R.data[1][0].d, shift ? 0 : 12.5, 1e-9);
        EXPECT_NEAR(+R.data[1][1].d, shift ? 3.5 : 16.0, 1e-9);
        EXPECT_NEAR(+R.data[1][1].Slp, 2.0, 1e-9);
        EXPECT_NEAR(+R.data[1][2].Slp, 6.0, 1e-9);
        EXPECT_NEAR(+R.data[0][1].Slp, 2.0, 1e-9); // falling outward on the left too
        EXPECT_EQ(R.HabW[0], -1e11);
        EXPECT_EQ(R.GH, -1e11);
    }
    calc.EndCalc();
}

TEST_F(CalcRoads, LinesCutOffByTheRouteEnd) {
    struct Case {
        TAOAddHalfMode mode;
        int lines, points;
    } cases[] = {{ahmDelete, 0, 0}, {ahmCLOnly, 1, 1}, {ahmAdd, 1, 0}};
    for (const Case& k : cases) {
        TAOOdnCalc calc(&caches, false, true);
        calc.SetAddHalfMode(k.mode);
        calc.AddCalcID(c->CacheID(), false);
        calc.BeginCalc();
        const double line[3] = {998, 0, kPi / 2 - kPi / 6};
        calc.Calc(line);
        ASSERT_EQ(calc.Items(0).Count(), k.lines) << k.mode;
        if (k.mode == ahmCLOnly)
            EXPECT_EQ(calc.Items(0).GetOdnLineItems(0).FkPoly().Count(), 1);
        if (k.mode == ahmAdd)
            EXPECT_GT(calc.Items(0).GetOdnLineItems(0).FkPoly().Count(), 1);
        calc.EndCalc();
    }
}

// An L-shaped road: 100 along +X, then 100 along +Y from (100, 0); a
// section line crosses both legs, so the route has two calculated lines.
TEST(OdnCalcLShaped, TwoLinesOfOneRouteGiveTheExtraResult) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/earthwork_odncalc_lshape";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    test::RoadFixture road{200, 100, 0.0};
    road.AddArea(0, {{16, 3.0, 2.0, 0.0}}, {{16, 3.0, 2.0, 0.0}});
    road.ara.Setnn(3);
    TTeskSYU_DATA* d = road.ara.GetData(0);
    *d = TTeskSYU_DATA{};
    d->sta = 0;
    d->len = 100;
    d->curve = 1;
    d->x2 = 100;
    TTeskSYU_DATA* e = road.ara.GetData(1);
    *e = TTeskSYU_DATA{};
    e->sta = 100;
    e->len = 100;
    e->curve = 1;
    e->x1 = e->x2 = 100;
    e->y2 = 100;
    e->s1 = e->s2 = kPi / 2;
    TTeskSYU_DATA* f = road.ara.GetData(2);
    *f = TTeskSYU_DATA{};
    f->sta = 200;
    f->curve = 65535;
    f->x1 = f->x2 = 100;
    f->y1 = f->y2 = 100;
    f->s1 = f->s2 = kPi / 2;
    road.ara.Memory().ssta = 0;
    road.ara.Memory().esta = 200;
    const std::string file = dir + "/l.ARA";
    ASSERT_TRUE(TeskSYU_WriteFile(file, road.ara.Memory()));
    {
        TOfkData o;
        o.SetBlockCount(1);
        Assign(*o.GetBlocks(0), *road.Ofk());
        ASSERT_TRUE(o.SaveToFile(file));
        TJsfData j;
        j.SetBlockCount(1);
        TeskJSF_BLOCK_CopyBlock(*road.Jsf(), j.Block()[0]);
        ASSERT_TRUE(j.SaveToFile(file));
    }
    ModelCacheList caches;
    TTeskOdnNrCache* c = caches.GetItems(caches.IndexOfName(file, true));
    ASSERT_NE(c, nullptr);
    c->SetJsfIdx(0);
    c->SetOfkIdx(0);
    TAOOdnCalc calc(&caches, false, true);
    calc.AddCalcID(c->CacheID(), false);
    calc.BeginCalc();
    // Through (70, 10) at 45 degrees: the first leg at (60, 0), 10 sqrt 2
    // behind the origin; the second leg at (100, 40), 30 sqrt 2 ahead.
    const double line[3] = {70, 10, kPi / 4};
    calc.Calc(line);
    ASSERT_EQ(calc.Items(0).Count(), 2);
    const TM4_OP3_Kekka_Data& R = calc.Items(0).Ok();
    EXPECT_NEAR(R.sta, 60, 1e-6); // the line nearest the origin first
    EXPECT_NEAR(R.Hanare, -10 * std::sqrt(2.0), 1e-6);
    ASSERT_EQ(R.EXnum, 1);
    ASSERT_EQ(R.EXdata.size(), 1u);
    EXPECT_NEAR(R.EXdata[0].sta, 140, 1e-6);
    EXPECT_NEAR(R.EXdata[0].Hanare, 30 * std::sqrt(2.0), 1e-6);
    calc.EndCalc();
}

TEST(OdnResult, SakuzuRowsAndMasterFromRows) {
    TAOOdnFkPolyLine P;
    auto add = [&](int nType, int nFk, int lr, double x, double y0, double y1) {
        TAOOdnFkPnt_Rec p;
        p.nType = nType;
        p.nFk = nFk;
        p.lr = lr;
        p.dx[0] = p.dx[1] = x;
        p.dy[0] = y0;
        p.dy[1] = y1;
        P.Add(p);
    };
    add(17, 0, 0, -4, 9.9, 9.7); // a 0.2 step at the outer boundary
    add(16, 1, 0, -3, 9.94, 9.94);
    add(-1, -1, -1, 0, 10, 10);
    add(0, 2, -1, 0, 10, 10);
    TM4_OP3_Kekka_Data R;
    R.InitOudan();
    MakeSakuzuData(P, R);
    ASSERT_EQ(R.num[0], 3);
    EXPECT_EQ(+R.data[0][0].AWRTP, 0);
    EXPECT_EQ(+R.data[0][2].AWRTP, 17);
    EXPECT_NEAR(+R.data[0][1].Slp, 2.0, 1e-9);                     // (9.94 - 10) / (-3 - 0)
    EXPECT_NEAR(+R.data[0][2].Slp, (9.9 - 9.94) * 100 / -1, 1e-9); // 4 %
    EXPECT_NEAR(+R.data[0][2].mh, 0.2, 1e-12);
    EXPECT_NEAR(+R.data[0][2].h2, 9.7, 1e-12);
    EXPECT_EQ(R.num[1], 1);
    std::unique_ptr<TOfkMstData> M = OkDataToOfkMst(R);
    EXPECT_EQ(M->GetNames(0), "横断面計算結果");
    ASSERT_EQ(M->GetFK_Counts(0, 0), 2);
    EXPECT_EQ(M->GetFK_TP(0, 1, 0), 17);
    EXPECT_DOUBLE_EQ(M->GetFK_DD(0, 0, 0), 3);
    EXPECT_DOUBLE_EQ(M->GetFK_DD(0, 1, 0), 1);
    EXPECT_EQ(M->GetFK_Counts(0, 1), 0);
}

} // namespace
} // namespace kel
