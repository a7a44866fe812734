#include "viewer/slopegen/OrvODNNorimen20.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// A side with n plain styles; style i > 0 has its first fill and cut slope
// gradient set to i, so that no two styles are equal.
void Styles(TOrvODNnorimenData& s, int n) {
    s.ConfigMstNorimen().Clear();
    for (int i = 0; i < n; ++i) {
        TAONoriMstData& d = s.ConfigMstNorimen().GetItems(s.ConfigMstNorimen().Add());
        if (i > 0)
            for (int mk = 0; mk < 2; ++mk)
                d.GetEarth(mk).ERSlpList().GetItems(0).Data()->nSlp = i;
    }
}

TAOPtnStdNoriData& Row(TOrvODNnorimenData& s, double a, double b, int style) {
    TAOPtnStdNoriData* r = s.ConfigPtnNorimen().GetItems(s.ConfigPtnNorimen().Add(a, b));
    r->SetDataIndex(style);
    return *r;
}

TEST(ConfigToData, UnusedStylesAreDropped) {
    TOrvODNnorimenData s;
    Styles(s, 5);
    s.ConfigPtnNorimen().SetDataIndex(3);
    Row(s, 0, 10, 3);
    Row(s, 30, 40, 3);
    s.ConfigToData();
    ASSERT_EQ(s.ConfigMstNorimen().Count(), 1);
    ASSERT_EQ(s.MstNorimen().Count(), 1);
    EXPECT_DOUBLE_EQ(s.MstNorimen().GetItems(0).GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp, 3);
    EXPECT_EQ(s.ConfigPtnNorimen().DataIndex(), 0);
    EXPECT_EQ(s.ConfigPtnNorimen().GetItems(1)->DataIndex(), 0);
    // Both rows equal the list's own style: nothing is left of them.
    EXPECT_EQ(s.PtnNorimen().Count(), 0);
    EXPECT_DOUBLE_EQ(s.FindStdEarth(5).GetEarth(1).ERSlpList().GetItems(0).Data()->nSlp, 3);
}

TEST(ConfigToData, StyleIndicesOutsideTheListAreRefused) {
    TOrvODNnorimenData s;
    Styles(s, 3);
    s.ConfigPtnNorimen().SetDataIndex(9);
    Row(s, 0, 10, 7);
    EXPECT_THROW(s.ConfigToData(), EKelError);
    // One index within the list is enough; the others become -1 and the
    // lookups clamp them.
    Row(s, 20, 30, 2);
    s.ConfigToData();
    EXPECT_EQ(s.MstNorimen().Count(), 1);
    EXPECT_DOUBLE_EQ(s.FindStdEarth(5).GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp, 2);
}

TEST(ConfigToData, TouchingEqualRowsMerge) {
    TOrvODNnorimenData s;
    Styles(s, 2);
    Row(s, 0, 50, 1);
    TAOPtnStdNoriData& b = Row(s, 50, 100, 1);
    b.SetDispIsEarthRound(1, true);
    b.SetDispEarthRoundLen(1, 3);
    s.ConfigToData();
    ASSERT_EQ(s.PtnNorimen().Count(), 1);
    const TAOPtnStdNoriData* r = s.PtnNorimen().GetItems(0);
    EXPECT_DOUBLE_EQ(r->Sta1(), 0);
    EXPECT_DOUBLE_EQ(r->Sta2(), 100);
    EXPECT_TRUE(r->GetIsEarthRound(1));
    EXPECT_DOUBLE_EQ(r->GetEarthRoundLen(1), 3);
}

TEST(ConfigToData, RowsEqualToTheDefaults) {
    for (const bool rounding : {false, true}) {
        TOrvODNnorimenData s;
        Styles(s, 2);
        TAOPtnStdNoriData& r = Row(s, 10, 30, 0);
        r.SetDispIsEarthRound(0, true);
        r.SetDispEarthRoundLen(0, 4);
        if (rounding) {
            r.SetDispIsEarthRound(1, true);
            r.SetDispEarthRoundLen(1, 2);
        }
        s.ConfigToData();
        if (!rounding) {
            EXPECT_EQ(s.PtnNorimen().Count(), 0);
            continue;
        }
        ASSERT_EQ(s.PtnNorimen().Count(), 1);
        const TAOPtnStdNoriData* g = s.PtnNorimen().GetItems(0);
        EXPECT_DOUBLE_EQ(g->Sta1(), 28);
        EXPECT_DOUBLE_EQ(g->Sta2(), 30);
        EXPECT_FALSE(g->GetIsEarthRound(0));
    }
}

TEST(ConfigToData, OverlappingRoundingsMeetInTheMiddle) {
    TOrvODNnorimenData s;
    Styles(s, 2);
    TAOPtnStdNoriData& r = Row(s, 0, 10, 1);
    for (int se = 0; se < 2; ++se) {
        r.SetDispIsEarthRound(se, true);
        r.SetDispEarthRoundLen(se, 8);
    }
    s.ConfigToData();
    ASSERT_EQ(s.PtnNorimen().Count(), 1);
    EXPECT_DOUBLE_EQ(s.PtnNorimen().GetItems(0)->GetEarthRoundLen(0), 5);
    EXPECT_DOUBLE_EQ(s.PtnNorimen().GetItems(0)->GetEarthRoundLen(1), 5);
}

TEST(ConfigToData, FlatStylesFoldIntoFillAndCut) {
    TOrvODNnorimenData s;
    Styles(s, 2);
    TAONoriMstData& st = s.ConfigMstNorimen().GetItems(1);
    TAOEarth& flat = st.GetEarth(mkFlat);
    flat.ERSlpList().Clear();
    for (int i = 0; i < 2; ++i) {
        TAOERSlpData& row = flat.ERSlpList().GetItems(flat.ERSlpList().Add());
        row.InitData(mkFlat);
        row.Data()->nHeight = 1.5 + i;
    }
    flat.Hogo().Data()->IsHogo = !st.GetEarth(0).Hogo().Data()->IsHogo;
    st.GetEarth(mkMori).WallEarth()->IsWall = true;
    const int fillRows = st.GetEarth(mkMori).ERSlpList().Count();
    Row(s, 0, 10, 1).SetValidEarthType(kEarthFlat);
    s.ConfigToData();
    ASSERT_EQ(s.PtnNorimen().Count(), 1);
    EXPECT_EQ(s.PtnNorimen().GetItems(0)->ValidEarthType(), kEarthFill | kEarthCut);
    const TAONoriMstData& g = s.MstNorimen().GetItems(s.PtnNorimen().GetItems(0)->DataIndex());
    const TAOEarth& fill = g.GetEarth(mkMori);
    // The two flat rows, the fill rows, one new fill row.
    ASSERT_EQ(fill.ERSlpList().Count(), 2 + fillRows + 1);
    EXPECT_DOUBLE_EQ(fill.ERSlpList().GetItems(0).Data()->nHeight, 1.5);
    EXPECT_DOUBLE_EQ(fill.ERSlpList().GetItems(1).Data()->nHeight, 2.5);
    EXPECT_EQ(fill.ERSlpList().GetItems(0).Data()->TypeOfEarth, mkFlat);
    EXPECT_DOUBLE_EQ(fill.ERSlpList().Last().Data()->nHeight, 7.0);
    EXPECT_DOUBLE_EQ(fill.ERSlpList().Last().Data()->nSlp, 1.8);
    EXPECT_DOUBLE_EQ(g.GetEarth(mkKiri).ERSlpList().Last().Data()->nSlp, 1.0);
    EXPECT_EQ(fill.Hogo().Data()->IsHogo, flat.Hogo().Data()->IsHogo);
    EXPECT_FALSE(fill.WallEarth()->IsWall);
    EXPECT_DOUBLE_EQ(fill.WallEarth()->Slope, 0.5);
    EXPECT_DOUBLE_EQ(fill.WallEarth()->Height, 5.0);
    EXPECT_DOUBLE_EQ(fill.WallEarth()->Depth, 0.3);
}

TEST(ConfigToData, TierLimitFollowsTheLongestDefinition) {
    TOrvODNnorimenData s;
    Styles(s, 1);
    TAOERSlpList& cut = s.ConfigMstNorimen().GetItems(0).GetEarth(mkKiri).ERSlpList();
    while (cut.Count() < 12)
        cut.GetItems(cut.Add()).InitData(mkKiri);
    ASSERT_LE(s.ConfigMstNorimen().GetItems(0).GetEarth(mkMori).ERSlpList().Count(), 8);
    s.ConfigToData();
    EXPECT_EQ(s.GetEarthList(0).FEnabledNrKdn, 10);
    EXPECT_EQ(s.GetEarthList(1).FEnabledNrKdn, 14);
}

TEST(NorimenPattern, RowsBetweenTwoStationsWithFillers) {
    TOrvODNnorimenData s;
    Styles(s, 3);
    s.ConfigPtnNorimen().SetDataIndex(2);
    Row(s, 20, 40, 1);
    Row(s, 60, 120, 1);
    TAONoriMstList mst;
    TAOPtnStdNoriList ptn;
    s.MakeNorimenPattern(0, 100, mst, ptn);
    ASSERT_EQ(ptn.Count(), 4);
    const double expect[4][2] = {{20, 40}, {60, 100}, {40, 60}, {0, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ptn.GetItems(i)->Sta1(), expect[i][0]) << i;
        EXPECT_DOUBLE_EQ(ptn.GetItems(i)->Sta2(), expect[i][1]) << i;
    }
    // Styles copied once, in order of first use: the rows' style, then the default.
    ASSERT_EQ(mst.Count(), 2);
    EXPECT_EQ(ptn.GetItems(0)->DataIndex(), 0);
    EXPECT_EQ(ptn.GetItems(2)->DataIndex(), 1);
    EXPECT_DOUBLE_EQ(mst.GetItems(1).GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp, 2);
    // A range no row touches: one row of the default style.
    s.MakeNorimenPattern(200, 300, mst, ptn);
    ASSERT_EQ(ptn.Count(), 1);
    EXPECT_DOUBLE_EQ(ptn.GetItems(0)->Sta1(), 200);
    EXPECT_DOUBLE_EQ(ptn.GetItems(0)->Sta2(), 300);
    ASSERT_EQ(mst.Count(), 1);
    EXPECT_DOUBLE_EQ(mst.GetItems(0).GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp, 2);
}

TEST(NorimenPattern, GapsAreClosedByRounding) {
    TOrvODNnorimenData s;
    Styles(s, 2);
    Row(s, 0, 10, 1);
    TAOPtnStdNoriData& b = Row(s, 13, 20, 0);
    b.SetDispIsEarthRound(0, true);
    Row(s, 24, 30, 1);
    s.NorimenPatternInterpolate();
    const TAOPtnStdNoriList& p = s.ConfigPtnNorimen();
    // The later row rounds at its start: it reaches back over the gap of 3.
    EXPECT_DOUBLE_EQ(p.GetItems(0)->Sta2(), 10);
    EXPECT_FALSE(p.GetItems(0)->GetIsEarthRound(1));
    EXPECT_DOUBLE_EQ(p.GetItems(1)->Sta1(), 10);
    EXPECT_DOUBLE_EQ(p.GetItems(1)->GetEarthRoundLen(0), 3);
    // Neither row rounds at the gap of 4: the earlier row grows and rounds.
    EXPECT_DOUBLE_EQ(p.GetItems(1)->Sta2(), 24);
    EXPECT_TRUE(p.GetItems(1)->GetIsEarthRound(1));
    EXPECT_DOUBLE_EQ(p.GetItems(1)->GetEarthRoundLen(1), 4);
    EXPECT_DOUBLE_EQ(p.GetItems(2)->Sta1(), 24);
}

TEST(NorimenPattern, AddedPatternsAndRangesWithoutSlope) {
    TOrvODNnorimenData s;
    Styles(s, 1);
    TAONoriMstList mst;
    mst.Add();
    mst.Add();
    mst.GetItems(1).GetEarth(0).ERSlpList().GetItems(0).Data()->nSlp = 9;
    TAOPtnStdNoriList ptn;
    ptn.GetItems(ptn.Add(0, 10))->SetDataIndex(1);
    ptn.GetItems(ptn.Add(5, 5.0000001))->SetDataIndex(0);
    ptn.SetDataIndex(1);
    s.AddNorimenPattern(mst, ptn);
    ASSERT_EQ(s.ConfigPtnNorimen().Count(), 1);
    ASSERT_EQ(s.ConfigMstNorimen().Count(), 2);
    EXPECT_EQ(s.ConfigPtnNorimen().GetItems(0)->DataIndex(), 1);
    s.AddStdNorimenPattPattern(mst, ptn);
    // Style 1 of mst was copied already; a second map copies it again.
    EXPECT_EQ(s.ConfigPtnNorimen().DataIndex(), 2);
    s.ConfigNoneNorimen().Add(3, 4);
    s.AddNoneNorimen(8, 9);
    s.ClearStructNone();
    ASSERT_EQ(s.NoneNorimen().Count(), 1);
    EXPECT_DOUBLE_EQ(s.NoneNorimen().GetItems(0)->Sta1(), 3);
}

} // namespace
} // namespace kel
