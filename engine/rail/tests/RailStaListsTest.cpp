/*
 * Checks how stations and cross-section values of a track become station lists and offset lines.
 * The first tests take the helpers one by one with numbers worked out by hand: crossing widenings,
 * comparing evaluated records, merging polylines and filling a block of offset items. The later
 * ones run a whole track on a clothoid, arc, clothoid alignment, where the ranges of the track and
 * the points of the alignment feed the station list, and MakeHeiData fills the named blocks of
 * offset lines.
 */
#include "engine/rail/RailStaLists.h"

#include "RailTestSupport.h"
#include "engine/rail/RailData.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimSection.h"
#include "engine/roaddata/HeiData.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::TrackFixture;

TEST(RailStaLists, CrossingsOfFallingAndRisingWidenings) {
    struct Case {
        int32_t W1a, W2a;
        double s1a, s2a;
        int32_t W1b, W2b;
        double s1b, s2b;
        bool found;
        double sta;
    };
    // The first widening is W1a (s2a - s) / (s2a - s1a), the second W2b (s - s1b) / (s2b - s1b),
    // and the crossing has to lie inside both ranges. In the last case 10 x 104 + 0.6 x 102 =
    // 1101.2 is divided by 10.6, which gives 103.89, between 102 and 104.
    const Case cases[] = {
        // 140 - s = s - 120.
        {40, 0, 100, 140, 0, 30, 120, 150, true, 130},
        // The first must fall to zero, the second rise from zero.
        {40, 5, 100, 140, 0, 30, 120, 150, false, 0},
        {40, 0, 100, 140, 5, 30, 120, 150, false, 0},
        {0, 0, 100, 140, 0, 30, 120, 150, false, 0},
        {40, 0, 100, 140, 0, 0, 120, 150, false, 0},
        // 10 (104 - s) = 0.6 (s - 106) meets at s = 104.113, after the first
        // ends and before the second starts.
        {40, 0, 100, 104, 0, 30, 106, 156, false, 0},
        // 10 (104 - s) = 0.6 (s - 102) at s = 1101.2 / 10.6.
        {40, 0, 100, 104, 0, 30, 102, 152, true, 1101.2 / 10.6},
    };
    for (const Case& c : cases) {
        double s = -1;
        EXPECT_EQ(CrossWideLines(c.W1a, c.W2a, c.s1a, c.s2a, c.W1b, c.W2b, c.s1b, c.s2b, s), c.found)
            << c.W1a;
        // The station is compared only when a crossing is reported.
        if (c.found)
            EXPECT_NEAR(s, c.sta, 1e-9);
    }
}

TEST(RailStaLists, SameRailDComparesTheDrawnValues) {
    TRailD_Rec a, b;
    a.Cant = b.Cant = 105;
    a.Sta = 1; // not compared
    a.ce = 3;  // not compared
    EXPECT_TRUE(SameRailD(a, b));
    // The tolerance lies between these two steps: a difference of 2e-8 counts as a change, 0.5e-8
    // does not.
    b.Cant = 105 + 2e-8;
    EXPECT_FALSE(SameRailD(a, b));
    b.Cant = 105 + 0.5e-8;
    EXPECT_TRUE(SameRailD(a, b));
    b.IsFormR = true;
    EXPECT_FALSE(SameRailD(a, b));
    // The flag is set back first, so that KR is the only difference in the last check.
    b.IsFormR = false;
    b.KR = 40;
    EXPECT_FALSE(SameRailD(a, b));
}

TEST(RailStaLists, LargerOrSmallerPointsOfTwoPolylines) {
    TMakePolyline a, b, out;
    a.Points() = {TPointX(1, 0, 0), TPointX(-3, 1, 0)};
    b.Points() = {TPointX(2, 5, 0), TPointX(-4, 6, 0)};
    // The points are compared by dX with its sign, and the whole point is taken over. Larger picks
    // 2 over 1 and -3 over -4; dY tells which polyline each point came from.
    MakeMaxMinPolyline(a, b, true, out);
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out.GetPoint(0).dY, 5);
    EXPECT_EQ(out.GetPoint(1).dY, 1);
    MakeMaxMinPolyline(a, b, false, out);
    EXPECT_EQ(out.GetPoint(0).dY, 0);
    EXPECT_EQ(out.GetPoint(1).dY, 6);
    // With different point counts there are no pairs to compare, and the output is emptied instead
    // of keeping the earlier points.
    b.Points().pop_back();
    MakeMaxMinPolyline(a, b, true, out);
    EXPECT_EQ(out.Count(), 0);
}

TEST(RailStaLists, OffsetBlockItemsAreRoundedAndFlagged) {
    TStaList st;
    for (double s : {0.0, 10.0000004, 20.0})
        st.Add(s);
    TMakePolyline p;
    p.Points() = {TPointX(0.123456, 0, 0), TPointX(0.123456, 0, 0), TPointX(-1.5, 0, 0)};
    THeiData h;
    h.SetBlockCount(1);
    // Three stations give two items, each running from one station to the next. Offsets are
    // rounded to five decimals, so 0.123456 becomes 0.12346, and station 10.0000004 becomes 10.
    // The mode is 0 where both ends have the same offset and 1 where they differ.
    StaListToHeiBlock(st, p, 0, h);
    const TTeskHEI_BLOCK& b = h.Block()[0];
    ASSERT_EQ(int32_t(b.NN), 2);
    const double ssta = b.Ssta, esta = b.Esta, d1 = b.DATA[0].d1, s2 = b.DATA[0].lsta2, d2 = b.DATA[1].d2;
    EXPECT_EQ(ssta, 0);
    EXPECT_EQ(esta, 20);
    EXPECT_DOUBLE_EQ(d1, 0.12346);
    EXPECT_DOUBLE_EQ(s2, 10);
    EXPECT_EQ(int32_t(b.DATA[0].mode), 0);
    EXPECT_DOUBLE_EQ(d2, -1.5);
    EXPECT_EQ(int32_t(b.DATA[1].mode), 1);
    // An empty polyline leaves the block without items.
    StaListToHeiBlock(st, TMakePolyline(), 0, h);
    EXPECT_EQ(int32_t(h.Block()[0].NN), 0);
}

// A section of a rail type without the outermost vertical edges (the
// high-speed outline) between two that have them: the station is left out
// of both the points and their stations, which stay aligned.
TEST(RailStaLists, SectionsWithoutTheAttributeAreSkippedWithTheirStations) {
    TZimSectList sects;
    TStaList st;
    // Only the middle section, at station 10, has the type without these edges.
    const int types[] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        TRailD_Rec d;
        d.Gauge = 1067;
        TZimSection& s = sects.GetItem(sects.Add());
        s.SetRailD(RCM_Zim, d);
        s.MakeSection(TZimLimData("t", types[i]));
        s.SetDummyPoint();
        st.Add(i * 10.0);
    }
    TMakePolyline p;
    TStaList hit;
    GetBasePolyAttrPoints(sects, st, NUBKEN_HTOP_R, p, hit);
    ASSERT_EQ(p.Count(), 2);
    ASSERT_EQ(hit.Count(), 2);
    EXPECT_EQ(hit.Items(0), 0);
    EXPECT_EQ(hit.Items(1), 20);
    EXPECT_GT(p.GetPoint(0).dX, 0);
    EXPECT_EQ(p.GetPoint(0).dX, p.GetPoint(1).dX);
    THeiData h;
    h.SetBlockCount(1);
    // The remaining stations 0 and 20 form a single item that bridges the skipped one. Had station
    // 10 stayed in the list, the second point would be paired with the wrong station.
    StaListToHeiBlock(hit, p, 0, h);
    ASSERT_EQ(int32_t(h.Block()[0].NN), 1);
    EXPECT_EQ(double(h.Block()[0].DATA[0].lsta2), 20);
}

// A track with nothing but the given widening ranges.
class WideRanges : public ::testing::Test {
protected:
    WideRanges() : F(railtest::ClothoidArcClothoid()) {
        TRailData& t = F.Track();
        // Each of these lists can add stations of its own, so they are emptied; the exact counts
        // in the tests below rely on it.
        for (TRailRangeSta* r :
             {&t.RangeStaC(), &t.RangeStaCex(), &t.RangeStaS(), &t.RangeStaW(), &t.RangeStaK()})
            r->Clear();
        t.RailFormRange().Clear();
        t.RailKimen().Clear();
        t.RailKenRange().Clear();
    }
    void AddWide(double s1, double s2, int32_t w1, int32_t w2) {
        TRailRangeSta& W = F.Track().RangeStaW();
        TRailRangeSta_Rec& r = W.GetItem(W.Add());
        r.Sta1 = s1;
        r.Sta2 = s2;
        // Setting Wib alone is enough to make the two end records equal or different.
        r.Kaku1.Wib = w1;
        r.Kaku2.Wib = w2;
    }
    TrackFixture F;
};

TEST_F(WideRanges, OverlappingWideningsAddTheirCrossing) {
    AddWide(100, 140, 40, 0);
    AddWide(120, 150, 0, 30);
    TStaList l;
    // The list needs its limits before the track adds stations; 0 to 500 takes in both ranges.
    l.SetStSta(0);
    l.SetEdSta(500);
    F.Track().AddStaList(l);
    ASSERT_EQ(l.Count(), 5);
    const double sta[] = {100, 120, 130, 140, 150};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.Items(i), sta[i]);
        // Index 2 is the crossing at 130, where 140 - s equals s - 120. It is a plain station,
        // while the four range ends are marked as widening.
        EXPECT_EQ(l.Kinds(i).Bits, i == 2 ? kRailStaPlain : kRailStaWide) << sta[i];
    }
}

TEST_F(WideRanges, EqualEndRecordsArePlainStations) {
    AddWide(100, 140, 40, 40);
    TStaList l;
    MakeRailStaList(&F.Align.Syu, nullptr, &F.Track(), nullptr, 20, 0, 0, 3, l, true, true, false, false);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Kinds(0).Bits, kRailStaPlain);
    EXPECT_EQ(l.StaRec(0).Text, "");
    // Different end records are a widening transition.
    F.Track().RangeStaW().GetItem(0).Kaku2.Wib = 0;
    // The same list is filled again and still holds two stations, not four. Only the kind and text
    // depend on whether the end records differ.
    MakeRailStaList(&F.Align.Syu, nullptr, &F.Track(), nullptr, 20, 0, 0, 3, l, true, true, false, false);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.StaRec(1).Text, "W逓減");
}

TEST(RailStaLists, WholeAlignmentWithMainPointsAndPitch) {
    TrackFixture F(railtest::ClothoidArcClothoid());
    // The name goes into the alignment before the list is made and comes back as the text of
    // station 100.
    std::strcpy(F.Align.Data[1].sokmei, "KA1");
    TStaList l;
    // Sta1 = Sta2: the whole alignment; pitch 100 from the start.
    MakeRailStaList(&F.Align.Syu, nullptr, &F.Track(), nullptr, 100, 0, 0, 1, l, true, false, false, true);
    std::vector<double> got;
    for (int i = 0; i < l.Count(); ++i)
        got.push_back(l.Items(i));
    // The pitch gives 0, 100 and so on up to 500; 160, 260 and 320 come from the alignment alone.
    // Station 100 is both a pitch and a main point and appears once.
    EXPECT_EQ(got, (std::vector<double>{0, 100, 160, 200, 260, 300, 320, 400, 500}));
    const int k = l.IndexOf(100);
    EXPECT_EQ(l.Kinds(k).Bits & kRailStaMain, kRailStaMain);
    EXPECT_EQ(l.Attr(k), 1);
    EXPECT_EQ(l.StaRec(k).Text, "KA1");
}

TEST(RailStaLists, OffsetLinesOfATrack) {
    TrackFixture F(railtest::ClothoidArcClothoid());
    TRailData& t = F.Track();
    EXPECT_FALSE(t.MakeHeiFlg());
    t.MakeHeiData(false);
    ASSERT_TRUE(t.MakeHeiFlg());
    // The reference stays in use across the second MakeHeiData call below, which refills the same
    // object.
    TRailHeiLines& h = t.HeiLines();
    const std::string n = t.Name();
    ASSERT_EQ(h.RHei.BlockCount(), 3);
    EXPECT_EQ(h.RHei.GetNames(0), n + "RailL");
    EXPECT_EQ(h.RHei.GetNames(1), n + "RCL");
    EXPECT_EQ(h.RHei.GetNames(2), n + "RailR");
    // On the straight start the left rail lies half the gauge to the left.
    const double half = t.RailInfo().Gauge() / 2000.0;
    ASSERT_GT(int32_t(h.RHei.Block()[0].NN), 0);
    EXPECT_NEAR(double(h.RHei.Block()[0].DATA[0].d1), -half, 1e-5);
    EXPECT_NEAR(double(h.RHei.Block()[1].DATA[0].d1), 0, 1e-9);
    ASSERT_EQ(h.DHei.BlockCount(), 6);
    const char* dn[] = {"L1", "L2", "R1", "R2", "WL", "WR"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(h.DHei.GetNames(i), n + dn[i]);
    // The touch lines at half the touch distance on the straight start.
    ASSERT_GT(int32_t(h.DHei.Block()[5].NN), 0);
    // The touch distance is already in metres and is only halved. Block 5 is the right line, WR,
    // and block 4 the left one, WL.
    EXPECT_NEAR(double(h.DHei.Block()[5].DATA[0].d1), t.RailInfo().TouchDist() / 2, 1e-5);
    EXPECT_NEAR(double(h.DHei.Block()[4].DATA[0].d1), -t.RailInfo().TouchDist() / 2, 1e-5);
    EXPECT_EQ(h.DHeiMax.GetNames(0), n + "LMAX");
    EXPECT_EQ(h.BDHeiMax.GetNames(1), n + "BRMAX");
    EXPECT_GT(h.BHei.BlockCount(), 0);
    EXPECT_GT(h.HeiSect->BasePoly().Count(), 0);
    // For the file the base, top and trolley lines stay empty.
    t.MakeHeiData(true);
    // The base lines had blocks after the first call, so the call for the file clears them as
    // well. The rail lines are made anew and stay at three blocks instead of growing to six.
    EXPECT_EQ(h.BHei.BlockCount(), 0);
    EXPECT_EQ(h.THei.BlockCount(), 0);
    EXPECT_EQ(h.TroHei.BlockCount(), 0);
    EXPECT_EQ(h.RHei.BlockCount(), 3);
}

} // namespace
} // namespace kel
