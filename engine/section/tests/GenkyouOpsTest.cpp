// Existing-ground operations: heights at offsets, break-point editing,
// polylines, station search, sorting, clean-up and station transforms.
#include "GenkyouTestSupport.h"
#include "core/base/DebugOutput.h"
#include "core/values/DebugMemo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using test::SetLine;

TEST(GenkyouOre, HyoukouAtTable) {
    TGenkyou_Ore l;
    SetLine(l, {{-10, 5}, {0, 4}, {10, 6}});
    struct Case {
        double x, z;
    } cases[] = {{-5, 4.5}, {5, 5}, {-20, 5}, {20, 6}, {0, 4}, {-10, 5}, {10, 6}, {2.5, 4.5}};
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(c.z, l.HyoukouAt(c.x)) << c.x;
    TGenkyou_Ore empty;
    EXPECT_EQ(99999.0, empty.HyoukouAt(0));
    TGenkyou_Ore one;
    SetLine(one, {{3, 7}});
    EXPECT_EQ(7.0, one.HyoukouAt(-50));
}

TEST(GenkyouOre, TurnedBackLineTakesTheOutermostSegment) {
    TGenkyou_Ore l;
    SetLine(l, {{0, 0}, {10, 10}, {5, 20}, {15, 30}});
    // 7 lies in (0,10), (10,5) and (5,15): the right side searches from the
    // right end, so (5,20)-(15,30) serves: 20 + 2/10 * 10.
    EXPECT_DOUBLE_EQ(22.0, l.HyoukouAt(7));
    TGenkyou_Ore m;
    SetLine(m, {{-15, 30}, {-5, 20}, {-10, 10}, {0, 0}});
    // Mirror on the left: searched from the left end.
    EXPECT_DOUBLE_EQ(22.0, m.HyoukouAt(-7));
}

TEST(GenkyouOre, InsertDeleteSortAndTrim) {
    TGenkyou_Ore l;
    SetLine(l, {{1, 10}, {2, 20}});
    l.Insert(0);
    ASSERT_EQ(3, l.Count());
    EXPECT_EQ(1.0, l[0].Hanare);
    EXPECT_EQ(10.0, l[1].Hyoukou);
    SetLine(l, {{1, 10}, {2, 20}});
    l.Insert(1);
    EXPECT_EQ(1.5, l[1].Hanare);
    EXPECT_EQ(15.0, l[1].Hyoukou);
    l.Delete(0);
    EXPECT_EQ(2, l.Count());
    EXPECT_EQ(0, l.IndexOfOreData(1.500001));

    SetLine(l, {{3, 1}, {1, 2}, {3, 3}, {2, 4}});
    EXPECT_TRUE(l.Sort(false)); // ascending whatever the flag, equal offsets keep their order
    EXPECT_EQ(2.0, l[0].Hyoukou);
    EXPECT_EQ(4.0, l[1].Hyoukou);
    EXPECT_EQ(1.0, l[2].Hyoukou);
    EXPECT_EQ(3.0, l[3].Hyoukou);
    EXPECT_FALSE(l.Sort(true));

    SetLine(l, {{-10, 0}, {0, 10}, {10, 0}});
    l.TrimLeft(-5);
    ASSERT_EQ(3, l.Count());
    EXPECT_EQ(-5.0, l[0].Hanare);
    EXPECT_DOUBLE_EQ(5.0, l[0].Hyoukou);
    l.TrimRight(5);
    ASSERT_EQ(3, l.Count());
    EXPECT_EQ(5.0, l[2].Hanare);
    EXPECT_DOUBLE_EQ(5.0, l[2].Hyoukou);
    l.TrimLeft(-20); // before the first point: nothing
    EXPECT_EQ(-5.0, l[0].Hanare);
}

TEST(GenkyouOre, PolylinesAndOptimize) {
    TGenkyou_Ore l;
    SetLine(l, {{0, 0}, {5, 2}});
    TMakePolyline p = l.ToPolyLine(true);
    ASSERT_EQ(2, p.Count());
    EXPECT_EQ(5.0, p[0].dX);
    EXPECT_EQ(5.0, p[1].dX);
    EXPECT_EQ(2.0, p[1].dY);
    SetLine(l, {{0, 1}, {1, 6e6}, {2, NAN}, {3, 2}});
    EXPECT_EQ(2, l.ToPolyLine(false).Count());

    SetLine(l, {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {3, 0}});
    EXPECT_TRUE(l.Optimize(false));
    ASSERT_EQ(3, l.Count());
    EXPECT_EQ(2.0, l[1].Hanare);
    EXPECT_FALSE(l.Optimize(false));
}

TEST(GenkyouSection, HeightsFromTheCentre) {
    TGenKyou_Data d;
    d.SetHanare(3);
    SetLine(d.Data(0), {{-10, 5}, {3, 4}, {10, 6}});
    EXPECT_EQ(4.0, d.CalcHyoko(0, 0)); // stored offset 3
    EXPECT_EQ(4.0, d.owCalcGH());
    SetLine(d.Data(0), {{-10, 5}, {10, 6}});
    d.SetHanare(0);
    EXPECT_EQ(-100000000000.0, d.owCalcGH(50, false));
    EXPECT_EQ(6.0, d.owCalcGH(50, true));
    EXPECT_TRUE(d.InRange(0, 10));
    EXPECT_FALSE(d.InRange(1, 0));
}

TEST(GenkyouSection, InsPointGen) {
    TGenKyou_Data d;
    SetLine(d.Data(0), {{-10, 5}, {0, 4}, {10, 6}});
    EXPECT_FALSE(d.InsPoint_Gen(0));
    EXPECT_EQ(3, d.Data(0).Count());
    EXPECT_TRUE(d.InsPoint_Gen(-30));
    EXPECT_EQ(-30.0, d.Data(0)[0].Hanare);
    EXPECT_EQ(5.0, d.Data(0)[0].Hyoukou);
    EXPECT_TRUE(d.InsPoint_Gen(40));
    EXPECT_EQ(6.0, d.Data(0).Last().Hyoukou);
    EXPECT_TRUE(d.InsPoint_Gen(5));
    EXPECT_EQ(5.0, d.Data(0)[3].Hanare);
    EXPECT_DOUBLE_EQ(5.0, d.Data(0)[3].Hyoukou);
    EXPECT_FALSE(d.InsPoint_Gen(5.000001)); // within 1e-5 of an existing point
    // With a centre offset: DD is from the centre, the stored offset adds Hanare.
    TGenKyou_Data e;
    e.SetHanare(2);
    SetLine(e.Data(0), {{-8, 0}, {12, 10}});
    EXPECT_TRUE(e.InsPoint_Gen(0));
    EXPECT_EQ(2.0, e.Data(0)[1].Hanare);
    EXPECT_DOUBLE_EQ(5.0, e.Data(0)[1].Hyoukou);
    TGenKyou_Data empty;
    EXPECT_FALSE(empty.InsPoint_Gen(1));
}

TEST(GenkyouSection, PolylinesRelativeToTheCentreAndIn3D) {
    TGenKyou_Data d;
    d.SetHanare(2);
    SetLine(d.Data(0), {{-8, 1}, {12, 3}});
    TMakePolyline p = d.MakePolyLine(0);
    EXPECT_EQ(-10.0, p[0].dX);
    EXPECT_EQ(10.0, p[1].dX);
    // Direction 0 (+X north in surveying axes): the offset runs along Y.
    TMakePolyline q = d.MakePolyLine3D(0, 100, 200, 0);
    EXPECT_NEAR(100.0, q[0].dX, 1e-9);
    EXPECT_NEAR(10.0, std::fabs(q[0].dY - 200), 1e-9);
    EXPECT_EQ(1.0, q[0].dZ);
}

TEST(GenkyouSection, SameDataIgnoresStationTypeAndMemo) {
    TGenKyou_Data a, b;
    SetLine(a.Data(0), {{0, 1}});
    SetLine(b.Data(0), {{0, 1}});
    a.Setsta(1);
    b.Setsta(2);
    a.SetMemo("x");
    b.Setstatype(3);
    EXPECT_TRUE(a.SameData(b));
    b.SetHanare(1);
    EXPECT_FALSE(a.SameData(b));
}

std::vector<double> Stations(const TGenkyou& g) {
    std::vector<double> s;
    for (int32_t i = 0; i < g.Count(); ++i)
        s.push_back(g.Getdata(i).sta());
    return s;
}

TEST(GenkyouOps, SortStaKeepsTheSoilEntriesAlongside) {
    TGenkyou g;
    test::FillSample(g, {20, 0, 40});
    EXPECT_TRUE(g.SortSta(false));
    EXPECT_EQ((std::vector<double>{40, 20, 0}), Stations(g));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g.Getdata(i).sta(), g.DosouList().Items(i).dSta);
    EXPECT_FALSE(g.SortSta(false));
    EXPECT_TRUE(g.SortSta(true));
    EXPECT_EQ((std::vector<double>{0, 20, 40}), Stations(g));

    TGenkyou e;
    test::FillSample(e, {5, 5});
    e.Getdata(0).SetMemo("first");
    EXPECT_FALSE(e.SortSta(true)); // stable ascending
    EXPECT_TRUE(e.SortSta(false)); // equal keys come out reversed
    EXPECT_EQ("first", e.Getdata(1).Memo());
}

TEST(GenkyouOps, SortStaMatchesAStableSortOnManyStations) {
    TGenkyou g;
    std::mt19937 rng(7);
    std::vector<double> st;
    for (int i = 0; i < 3000; ++i)
        st.push_back(double(rng() % 500));
    test::FillSample(g, st);
    for (int32_t i = 0; i < g.Count(); ++i)
        g.Getdata(i)._FNo = i;
    std::vector<std::pair<double, int>> ref;
    for (int i = 0; i < int(st.size()); ++i)
        ref.push_back({st[size_t(i)], i});
    std::stable_sort(ref.begin(), ref.end(), [](auto a, auto b) { return a.first < b.first; });
    g.SortSta(true);
    for (int32_t i = 0; i < g.Count(); ++i)
        ASSERT_EQ(ref[size_t(i)].second, g.Getdata(i)._FNo) << i;
    g.SortSta(false);
    for (int32_t i = 0; i < g.Count(); ++i)
        ASSERT_EQ(ref[ref.size() - 1 - size_t(i)].second, g.Getdata(i)._FNo) << i;
}

TEST(GenkyouOps, UniqPurgeAndDeleteNotUseReportToTheDebugSinks) {
    std::vector<std::string> dbg, memo;
    auto oldDbg = SetDebugSink([&](const std::string& t) { dbg.push_back(t); });
    auto oldMemo = SetDebugMemoSink([&](const std::string& t) { memo.push_back(t); });
    TGenkyou g;
    test::FillSample(g, {0, 0, 0, 20});
    EXPECT_TRUE(g.UniqSta(true));
    EXPECT_EQ((std::vector<double>{0, 20}), Stations(g));
    EXPECT_EQ(2, g.DosouList().Count());
    EXPECT_EQ("メモ0", g.Getdata(0).Memo());
    EXPECT_FALSE(g.UniqSta(true));
    ASSERT_EQ(1u, dbg.size());
    EXPECT_EQ("[]TGenkyou:データの整理をしました(4->2)", dbg[0]);

    TGenkyou p;
    test::FillSample(p, {0, 10, 20, 30});
    p.Getdata(1).Data(0).clear(); // no ground, soil entry without ground line
    p.Getdata(2).Data(0).clear();
    p.DosouList().Items(2).GenLine().AddPoint(TPointX{1, 0, 0}); // soil ground line keeps it
    p.Getdata(3).Setstatype(-1);
    EXPECT_TRUE(p.PurgeData());
    EXPECT_EQ((std::vector<double>{0, 20}), Stations(p));
    ASSERT_EQ(1u, memo.size());
    EXPECT_EQ("[]TGenkyou:データの整理をしました(4->2)", memo[0]);

    TGenkyou n;
    test::FillSample(n, {0, 10, 20});
    n.Getdata(0).Setstatype(-2);
    n.Getdata(2).Setstatype(-1);
    EXPECT_TRUE(n.DeleteNotUse());
    EXPECT_EQ((std::vector<double>{10}), Stations(n));
    EXPECT_EQ("TGenkyou:データの整理をしました(3->1)", memo.back());
    SetDebugSink(oldDbg);
    SetDebugMemoSink(oldMemo);
}

TEST(GenkyouOps, SearchesByStation) {
    TGenkyou g;
    test::FillSample(g, {0, 20, 40});
    EXPECT_EQ(1, g.SerchSta(20.0000004));
    EXPECT_EQ(-1, g.SerchSta(20.00001));
    int32_t idx = -1;
    EXPECT_FALSE(g.Find(30, idx));
    EXPECT_EQ(2, idx);
    EXPECT_FALSE(g.Find(50, idx));
    EXPECT_EQ(3, idx);
    EXPECT_EQ(1, g.Find(20));
    EXPECT_EQ(1, g.SerchStaBefor(25));
    EXPECT_EQ(-1, g.SerchStaBefor(0));
    g.Getdata(1).Setstatype(-1);
    EXPECT_EQ(0, g.SerchStaBefor(25));

    TGenkyou l;
    test::FillSample(l, {99.99999});
    l.Getdata(0).Setstatype(3);
    EXPECT_EQ(0, l.owSearchGen(nullptr, 100, true));
    EXPECT_EQ(-1, l.owSearchGen(nullptr, 100, false));
}

TEST(GenkyouOps, InsertDeleteExchangeKeepTheSoilListParallel) {
    TGenkyou g;
    test::FillSample(g, {0, 20});
    TGenKyou_Data& n = g.Insert(1);
    n.Setsta(10);
    g.DosouList().Items(1).dSta = 10;
    EXPECT_EQ((std::vector<double>{0, 10, 20}), Stations(g));
    EXPECT_EQ(3, g.DosouList().Count());
    EXPECT_EQ(20.0, g.DosouList().Items(2).dSta);
    EXPECT_TRUE(g.DosouList().Items(0).IsCalced);
    g.Delete(0);
    EXPECT_EQ((std::vector<double>{10, 20}), Stations(g));
    EXPECT_EQ(10.0, g.DosouList().Items(0).dSta);
    EXPECT_EQ(&g.Add(20), &g.Getdata(1));
    EXPECT_EQ(3, (g.Add(30), g.Count()));
}

TEST(GenkyouOps, OffsetCopyDerivesLayersFromThicknesses) {
    TGenkyou g;
    test::FillSample(g, {0, 20});
    g.SetOffset(0, 1.5);
    g.SetOffset(1, 0);
    g.SetOffset(2, 2);
    SetLine(g.Getdata(0).Data(3), {{0, 0}});
    EXPECT_TRUE(g.OffsetCopy(-1));
    for (int32_t s = 0; s < 2; ++s) {
        const auto& d = g.Getdata(s);
        ASSERT_EQ(3, d.Data(1).Count());
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(d.Data(0)[k].Hanare, d.Data(1)[k].Hanare);
            EXPECT_DOUBLE_EQ(d.Data(0)[k].Hyoukou - 1.5, d.Data(1)[k].Hyoukou);
        }
        for (int32_t k = 2; k < 21; ++k)
            EXPECT_EQ(0, d.Data(k).Count()) << k;
    }
    EXPECT_FALSE(g.OffsetCopy(-1));
    EXPECT_FALSE(g.OffsetCopy(1));
}

TEST(GenkyouOps, ReverseAndShiftStations) {
    TGenkyou g;
    test::FillSample(g, {30, 60});
    g.Getdata(0).SetHanare(2);
    SetLine(g.Getdata(0).Data(0), {{-5, 1}, {5, 2}});
    g.PreData().StDD = -100;
    g.PreData().EdDD = 80;
    g.ReverseSta(0, 100);
    EXPECT_EQ((std::vector<double>{40, 70}), Stations(g));
    const auto& d = g.Getdata(1);
    EXPECT_EQ(-2.0, d.Hanare());
    EXPECT_EQ(-5.0, d.Data(0)[0].Hanare);
    EXPECT_EQ(2.0, d.Data(0)[0].Hyoukou);
    EXPECT_EQ(5.0, d.Data(0)[1].Hanare);
    EXPECT_EQ(1.0, d.Data(0)[1].Hyoukou);
    EXPECT_EQ(10.0, g.dSta1); // 10, 90 exchanged and mirrored
    EXPECT_EQ(90.0, g.dSta2);
    EXPECT_EQ(-80.0, g.PreData().StDD);
    EXPECT_EQ(100.0, g.PreData().EdDD);
    EXPECT_TRUE(g.DosouList().Items(1).IsCalced); // the soil list follows
    EXPECT_EQ(30.0, g.DosouList().Items(1).dSta);

    TGenkyou s;
    test::FillSample(s, {20});
    s.ShiftSta(0, 10);
    EXPECT_EQ(30.0, s.Getdata(0).sta());
    EXPECT_EQ(30.0, s.DosouList().Items(0).dSta);
    EXPECT_EQ(20.0, s.dSta1);
}

TEST(GenkyouOps, StationChecksAndSnaps) {
    TGenkyou g;
    test::FillSample(g, {0, 10, 20, 30});
    for (int32_t i = 0; i < 4; ++i)
        g.Getdata(i).Setstatype(1);
    g.Getdata(3).Setstatype(0);
    const double range[2] = {5, 20};
    g.aowGenCheck(range);
    EXPECT_EQ(-1, g.Getdata(0).statype());
    EXPECT_EQ(1, g.Getdata(2).statype());
    EXPECT_EQ(0, g.Getdata(3).statype());
    g.FixNearSta({9.99, 29}, 0.05);
    EXPECT_EQ(9.99, g.Getdata(1).sta());
    EXPECT_EQ(30.0, g.Getdata(3).sta());

    TGenkyou x;
    test::FillSample(x, {10, 10.00001, 20});
    x.Getdata(1).SetHanare(x.Getdata(0).Hanare());
    x.Getdata(1).Data(0).Assign(x.Getdata(0).Data(0));
    x.Getdata(1)._FNo = x.Getdata(0)._FNo;
    EXPECT_TRUE(x.CheckLandXMLData());
    EXPECT_EQ((std::vector<double>{10, 20}), Stations(x));
    TGenkyou y;
    test::FillSample(y, {10, 10.00001});
    y.PurgeJLXMLDBL();
    EXPECT_EQ(1, y.Count());
}

TEST(GenkyouOps, SoilGroundLinesCopiedIntoTheSections) {
    TGenkyou g;
    test::FillSample(g, {0, 20});
    g.SetDosouToGenkyou();
    const auto& d = g.Getdata(0);
    ASSERT_EQ(2, d.Data(0).Count());
    EXPECT_EQ(-10.0, d.Data(0)[0].Hanare); // offset from Y
    EXPECT_EQ(4.0, d.Data(0)[0].Hyoukou);  // elevation from X
    EXPECT_EQ(0, d.Data(1).Count());
    EXPECT_EQ(3, g.Getdata(1).Data(0).Count()); // not calculated: untouched
    g.DosouList().SetStaEnabled(0, false);
    g.DosouToGenData(0, g.Getdata(0));
    EXPECT_EQ(0, g.Getdata(0).Data(0).Count());
    EXPECT_EQ(0.0, g.Getdata(0).sta());
}

} // namespace
} // namespace kel
