/*
 * Checks the margin lists kept by station and the search for stations where a road's slope changes
 * between cut and fill. The list tests build records by hand or from slope heads, then read back
 * interpolated, sorted and thinned values. The search tests share a fixture whose sloping ground
 * crosses a level road at station 50, between a cut head at 20 and a fill head at 80. A search
 * through the slope definition must lie between its begin and end calls, while a TPlanBoundary
 * takes its inputs through SetAra.
 */
#include "viewer/slope/PlanBoundary.h"

#include "core/base/Precision.h"
#include "engine/dovcalc/tests/DovCalcFixture.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using test::RoadFixture;

TYoyuuRec& AddRec(TYoyuuList& l, double s, double yl, double yr) {
    TYoyuuRec& r = l.Add();
    r.dSta = s;
    r.Yoyuu[0] = yl;
    r.Yoyuu[1] = yr;
    return r;
}

TEST(YoyuuList, MarginAtAStation) {
    TYoyuuList l;
    // Starting at -1 shows that an empty list really writes 0 to both outputs.
    double a = -1, b = -1;
    l.GetYoyuu(5, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    AddRec(l, 10, 1.0, 2.0);
    AddRec(l, 20, 3.0, 2.0);
    // Outside the records the nearest end's margins hold; between them each side is interpolated
    // by itself. At 17.5 the first side gives 1 + (3 - 1) * 7.5 / 10 = 2.5.
    struct Case {
        double sta, l, r;
    } cases[] = {{0, 1.0, 2.0},    {10, 1.0, 2.0}, {15, 2.0, 2.0},
                 {17.5, 2.5, 2.0}, {20, 3.0, 2.0}, {30, 3.0, 2.0}};
    for (const Case& c : cases) {
        l.GetYoyuu(c.sta, a, b);
        EXPECT_DOUBLE_EQ(a, c.l) << c.sta;
        EXPECT_DOUBLE_EQ(b, c.r) << c.sta;
    }
    // IndexOf wants a record at the station and forgives 3e-7, while SearchArea wants the interval
    // holding it, so a station past the last record gives -1.
    EXPECT_EQ(l.IndexOf(20.0000003), 1);
    EXPECT_EQ(l.IndexOf(15), -1);
    EXPECT_EQ(l.SearchArea(12), 0);
    EXPECT_EQ(l.SearchArea(25), -1);
}

TEST(YoyuuList, OptimizationKeepsTheEnds) {
    TYoyuuList l;
    for (double s : {0.0, 10.0, 20.0, 30.0})
        AddRec(l, s, 1, 1);
    l.Optimization();
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetItems(0).dSta, 0);
    EXPECT_EQ(l.GetItems(1).dSta, 30);
}

TEST(YoyuuList, EachListSortsWithItsOwnPrecision) {
    // 4e-7 apart: one station at 6 decimals, two at 8.
    TOrvPrec fine;
    fine.SetFineMode(true);
    // Without a precision of its own, b takes the two stations as equal and leaves them in the
    // order they were added.
    TYoyuuList a(&fine), b;
    for (TYoyuuList* l : {&a, &b}) {
        AddRec(*l, 1.0000004, 1, 1);
        AddRec(*l, 1.0, 2, 2);
    }
    a.Sort();
    b.Sort();
    EXPECT_EQ(a.GetItems(0).dSta, 1.0);
    EXPECT_EQ(b.GetItems(0).dSta, 1.0000004);
}

TEST(YoyuuList, MakeListInsertsTheFillMarginWhereKindsChange) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    const int kinds[3] = {0, 1, 1};
    const double sta[3] = {0, 20, 40};
    const double marginR[3] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        TNoriHead& h = n.AddNoriHead();
        h.Setsta(sta[i]);
        h.SetPata(1, kinds[i]);
        h.SetPata(0, 1);
        h.Setyoyuu(1, marginR[i]);
        // The negative margin comes out as 0.5 below: the list holds its size without the sign.
        h.Setyoyuu(0, -0.5);
    }
    TYoyuuList l;
    l.MakeList(f.Syu(), &n);
    ASSERT_EQ(l.Count(), 3); // 0, the midpoint 10, 40 (20 equals both neighbours)
    EXPECT_DOUBLE_EQ(l.GetItems(1).dSta, 10);
    EXPECT_DOUBLE_EQ(l.GetItems(1).Yoyuu[1], 2);
    EXPECT_DOUBLE_EQ(l.GetItems(1).Yoyuu[0], 0.5);
    // The record at the midpoint already has the fill margin 2 but still carries the cut kind of
    // the head before it.
    EXPECT_EQ(l.GetItems(1).Pata[1], 0);
    EXPECT_DOUBLE_EQ(l.GetItems(2).dSta, 40);

    // No head in range: one item at the start with no margins.
    TNorimen far;
    far.AddNoriHead().Setsta(500);
    l.MakeList(f.Syu(), &far);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_DOUBLE_EQ(l.GetItems(0).dSta, 0);
    EXPECT_EQ(l.GetItems(0).Yoyuu[0], 0);
    EXPECT_EQ(l.GetItems(0).Pata[0], 1);
    // A null alignment still empties the list, so the item of the call before must be gone.
    l.MakeList(nullptr, &far);
    EXPECT_EQ(l.Count(), 0);
}

// A level road at height 0 with 5 m lanes at 0 % on both sides over the
// ground z = -0.04 (x - 50): cut before 50, fill after.
class KiriMoriSearch : public dctest::DrawingFixture {
protected:
    // The base set-up comes first because the triangles go into its drawing, and Index follows
    // once both are in. They share a diagonal and lie in one plane, so the ground height depends
    // on x alone.
    void SetUp() override {
        DrawingFixture::SetUp();
        auto z = [](double x) { return -0.04 * (x - 50); };
        AddTri({-20, -30, z(-20)}, {220, -30, z(220)}, {220, 30, z(220)});
        AddTri({-20, -30, z(-20)}, {220, 30, z(220)}, {-20, 30, z(-20)});
        Index();
        road.AddArea(0, {{16, 5, 0, 0}}, {{16, 5, 0, 0}});
        for (double s : {20.0, 80.0}) {
            TNoriHead& h = nori.AddNoriHead();
            h.Setsta(s);
            h.SetPata(0, s < 50 ? 0 : 1);
            h.SetPata(1, s < 50 ? 0 : 1);
        }
    }
    RoadFixture road{100, 0, 0};
    TNorimen nori;
};

TEST_F(KiriMoriSearch, BoundaryAtTheGroundCrossingWithItsPartner) {
    nori.BeginSearchKiriMori(p_, road.Syu(), road.Jsf(), road.Ofk());
    // A third argument of 0 must give the same boundary as 100.
    for (double range : {100.0, 0.0}) {
        TNoriBoundaryStaList list;
        ASSERT_TRUE(nori.SearchKiriMori(1, 0, range, &list)) << range;
        ASSERT_EQ(list.Count(), 2);
        const TNRBStaListItem& cut = list.GetBoundaryItems(0);
        const TNRBStaListItem& fill = list.GetBoundaryItems(1);
        EXPECT_TRUE(cut.IsKiri());
        EXPECT_NEAR(cut.Sta(), 50, 3e-7);
        EXPECT_EQ(cut.PushDir(), 0);
        EXPECT_DOUBLE_EQ(cut.PushSta(), 20);
        EXPECT_TRUE(fill.IsMori());
        // The partner stands 1e-5 further on, so cut and fill never share a station. Each item
        // points back to the head of its own kind, 20 or 80.
        EXPECT_NEAR(fill.Sta() - cut.Sta(), 1e-5, 1e-12);
        EXPECT_EQ(fill.Attr(), 2);
        EXPECT_DOUBLE_EQ(fill.PushSta(), 80);
    }
    // Ending the search drops the drawing, which is why the same call fails afterwards.
    nori.EndSearchKiriMori();
    // Without a drawing nothing is found.
    TNoriBoundaryStaList list;
    EXPECT_FALSE(nori.SearchKiriMori(1, 0, 100, &list));
    EXPECT_FALSE(nori.SearchKiriMori(1, 0, 100, nullptr));
}

TEST_F(KiriMoriSearch, SameKindsGiveNothing) {
    // Both heads are now cut on this side, so there is no change to look for, even where forced
    // stations are asked for.
    nori[1].SetPata(1, 0);
    nori.BeginSearchKiriMori(p_, road.Syu(), road.Jsf(), road.Ofk());
    TNoriBoundaryStaList list;
    EXPECT_FALSE(nori.SearchKiriMori(1, 0, 100, &list));
    TPlanBoundary pb;
    pb.SetAra(road.Syu(), road.Jsf(), road.Ofk(), p_);
    EXPECT_FALSE(pb.SearchNearRD(&nori[0], &nori[1], 1, &list, true));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(KiriMoriSearch, ForcedMidpointsWhenTheGroundIsNotMet) {
    // The line at the margin 20 m above the road never meets this ground
    // within the heads' range: the forced stations lie either side of the middle.
    TPlanBoundary pb;
    // No drawing is handed over here, so no crossing can be found and the pair is placed around
    // (20 + 80) / 2 = 50.
    pb.SetAra(road.Syu(), road.Jsf(), road.Ofk(), nullptr);
    TNoriBoundaryStaList list;
    ASSERT_TRUE(pb.SearchNearRD(&nori[0], &nori[1], 1, &list, true));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_NEAR(list.Sta(0), 50 - 1e-5, 1e-12);
    EXPECT_NEAR(list.Sta(1), 50 + 1e-5, 1e-12);
    EXPECT_EQ(list.GetBoundaryItems(1).PushDir(), 1);
}

TEST_F(KiriMoriSearch, TierLineMeetsTheGround) {
    // A cut tier whose slope foot lies 4 m outside the road edge and 1 m
    // above the slope start.
    TNoriHead& h = nori[0];
    h.SetOD(1, 5);
    h.Setdansuu(1, 1);
    // Less the road edge at 5, kodanY 9 gives the 4 m; kodanX 2 less noriX 1 gives the 1 m. The
    // ground reaches that height where -0.04 (x - 50) = 1.
    TNoriData& d = *h.Getdata(1, 0);
    d.noriY = 7;
    d.noriX = 1;
    d.kodanY = 9;
    d.kodanX = 2;
    TPlanBoundary pb;
    pb.SetAra(road.Syu(), road.Jsf(), road.Ofk(), p_);
    TNoriBoundaryStaList list;
    ASSERT_TRUE(pb.SearchNearNR(&h, 0, 1, 1, true, 0, 100, &list));
    ASSERT_EQ(list.Count(), 1);
    // The line is 1 m above a level road; the ground is there at x = 25.
    EXPECT_NEAR(list.Sta(0), 25, 3e-7);
    EXPECT_TRUE(list.GetBoundaryItems(0).IsKiri());
    EXPECT_FALSE(pb.SearchNearNR(&h, 0, 0, 2, true, 0, 100, &list));
}

} // namespace
} // namespace kel
