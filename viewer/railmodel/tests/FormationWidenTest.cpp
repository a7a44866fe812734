// The widened formation on the railway test curve: R 400 to the right,
// arc 160-260 with 60 m transitions, cant 103 (engine/rail's fixture).
// With KimenA 2.0, unit 1 mm and rounding up the widening is 2 x 103 = 206
// mm on the outer (left) side over 100 .. 320.
#include "viewer/railmodel/FormationWiden.h"

#include "engine/rail/RailData.h"
#include "engine/rail/RailInfo.h"
#include "engine/rail/RailList.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"

#include "engine/rail/tests/RailTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(KimenKakuList, RangesMeetingTheItems) {
    TZimKimenKakuList l;
    l.Add(120, 100, 50, 0); // stored ascending
    l.Add(200, 300, 10, 30);
    EXPECT_DOUBLE_EQ(l.Item(0).sta1, 100);
    struct Case {
        double s1, s2;
        bool found;
        double L, R;
    } cases[] = {
        {120, 150, true, 50, 0},  // touches the first item's end
        {150, 200, true, 10, 30}, // touches the second item's start
        {300, 90, true, 50, 30},  // reversed, over both: the larger of each side
        {130, 190, false, 0, 0},  // between them
        {110, 110, true, 50, 0},  // a zero range inside
    };
    for (const Case& c : cases) {
        double L = -1, R = -1;
        EXPECT_EQ(l.GetKaku(c.s1, c.s2, L, R), c.found) << c.s1 << " " << c.s2;
        EXPECT_EQ(L, c.L) << c.s1;
        EXPECT_EQ(R, c.R) << c.s1;
    }
}

class WidenTrack : public ::testing::Test {
protected:
    void SetUp() override {
        TRailInfo& info = T().RailInfo();
        info.SetKimenA(2.0);
        info.SetKimenTani(0);
        info.SetKimenRound(0);
        TRailKimen& k = T().RailKimen();
        ASSERT_EQ(k.Count(), 1);
        k.GetItem(0).SSta = 0;
        k.GetItem(0).ESta = 400;
        k.GetItem(0).Width = 3.0;
        k.GetItem(0).Width2 = 2.5;
        k.GetItem(0).DuctWidth1 = 1.0;
        k.GetItem(0).DuctWidth2 = 1.2;
        k.GetItem(0).WideFlg = 1;
    }
    TRailData& T() { return F.Track(); }
    railtest::TrackFixture F{railtest::ClothoidArcClothoid()};
};

TEST_F(WidenTrack, CurveWideningOnTheOuterSide) {
    TZimKimenKakuList l;
    l.MakeKakuList(&F.List);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_DOUBLE_EQ(l.Item(0).sta1, 100);
    EXPECT_DOUBLE_EQ(l.Item(0).sta2, 320);
    EXPECT_DOUBLE_EQ(l.Item(0).KakuL, 206);
    EXPECT_DOUBLE_EQ(l.Item(0).KakuR, 0);
    // Without the widening switch no item.
    T().RailKimen().GetItem(0).WideFlg = 0;
    l.MakeKakuList(&F.List);
    EXPECT_EQ(l.Count(), 0);
    l.MakeKakuList(nullptr);
    EXPECT_EQ(l.Count(), 0);
}

// An inserted cant of 150 at 230 with a 20 m run-off: the widening is looked
// up at both ends of the run-off, 220 (cant 103) and 240 (cant 150), and the
// larger, 2 x 150 = 300 mm, covers the whole curve. Half the inserted cant
// read as metres (75 m) would look at 155 and 305, inside the transitions
// (cants about 95 and 38), and miss the inserted cant.
TEST_F(WidenTrack, InsertedCantLooksAtBothEndsOfItsRunOff) {
    TRailCant_Rec& c = T().RailCant().GetItem(0);
    c.HasInsCant = 1;
    c.InsCantSta = 230;
    c.InsCant = 150;
    c.InsCLen = 20;
    c.InsCMode = 0;
    F.Rebuild();
    ASSERT_TRUE(T().RailCant().HasInsCant(0));
    TRailD_Rec r;
    T().GetRailD(220, r, false, true);
    ASSERT_EQ(r.Cant, 103);
    T().GetRailD(240, r, false, true);
    ASSERT_EQ(r.Cant, 150);
    TZimKimenKakuList l;
    l.MakeKakuList(&F.List);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_DOUBLE_EQ(l.Item(0).sta1, 100);
    EXPECT_DOUBLE_EQ(l.Item(0).sta2, 320);
    EXPECT_DOUBLE_EQ(l.Item(0).KakuL, 300);
    // A formation entry that ends before the run-off's far end: only 220
    // lies in a widened entry, so its cant decides.
    T().RailKimen().GetItem(0).ESta = 230;
    l.MakeKakuList(&F.List);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_DOUBLE_EQ(l.Item(0).KakuL, 206);
}

TEST_F(WidenTrack, WidenedFormationCutAtTheAlignmentEnds) {
    TRailKimen out;
    MakeKakuData(out, F.List);
    // Entry 0..400 on an alignment 0..500: nothing before (zero range), the
    // entry itself widened, then 400..500 (no curve there) unwidened.
    ASSERT_EQ(out.Count(), 2);
    EXPECT_DOUBLE_EQ(out.GetItem(0).SSta, 0);
    EXPECT_DOUBLE_EQ(out.GetItem(0).ESta, 400);
    EXPECT_DOUBLE_EQ(out.GetItem(0).Width, 3.206);
    EXPECT_DOUBLE_EQ(out.GetItem(0).Width2, 2.5);
    EXPECT_DOUBLE_EQ(out.GetItem(0).DuctWidth1, 1.206);
    EXPECT_DOUBLE_EQ(out.GetItem(0).DuctWidth2, 1.2);
    EXPECT_DOUBLE_EQ(out.GetItem(1).SSta, 400);
    EXPECT_DOUBLE_EQ(out.GetItem(1).ESta, 500);
    EXPECT_DOUBLE_EQ(out.GetItem(1).Width, 3.0);
    // A zero-length range adds nothing.
    TZimKimenKakuList none;
    AddKimenKakuItem(250, 250 + 1e-7, none, T().RailKimen().GetItem(0), out);
    EXPECT_EQ(out.Count(), 2);
}

TEST_F(WidenTrack, FormationWidthBlock) {
    TOfkData ofk;
    ofk.SetBlockCount(1);
    // One entry: the widening over (alignment start, its end).
    ASSERT_EQ(MakeKimenBlock(ofk, 0, F.List), 1);
    ASSERT_EQ(ofk.GetAreaCounts(0), 1);
    ASSERT_EQ(ofk.GetFkCounts(0, 0), 1);
    EXPECT_DOUBLE_EQ(ofk.GetFK_Sta(0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, 0, 0, 0), 3.206);
    EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, 0, 1, 0), 2.5);
    EXPECT_EQ(ofk.GetSlpCounts(0, 0), 1);
    // Two entries: a repeat of the first widths just before the second, the
    // second widened over (its start, the alignment's end).
    TRailKimen& k = T().RailKimen();
    k.GetItem(0).ESta = 350;
    const int b = k.Add();
    k.GetItem(b) = k.GetItem(0);
    k.GetItem(b).SSta = 350;
    k.GetItem(b).ESta = 500;
    k.GetItem(b).Width = 4.0;
    ASSERT_EQ(MakeKimenBlock(ofk, 0, F.List), 1);
    ASSERT_EQ(ofk.GetFkCounts(0, 0), 3);
    EXPECT_DOUBLE_EQ(ofk.GetFK_Sta(0, 0, 1), 349.999);
    EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, 1, 0, 0), 3.206);
    EXPECT_DOUBLE_EQ(ofk.GetFK_Sta(0, 0, 2), 350);
    EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, 2, 0, 0), 4.0); // the curve ends at 320
    // The width master: the first entry's width, the formation depth.
    auto mst = MakeKimenOfkMst(T());
    EXPECT_EQ(mst->GetFK_Counts(0, 0), 1);
    EXPECT_EQ(mst->GetFK_TP(0, 0, 1), 16);
    EXPECT_DOUBLE_EQ(mst->GetFK_DD(0, 0, 1), 3.0);
    EXPECT_DOUBLE_EQ(mst->GetFK_MH(0, 0, 0), -T().RailInfo().KimenH() / 1000.0);
    // No track: nothing built.
    TRailList none(false);
    EXPECT_EQ(MakeKimenBlock(ofk, 0, none), 0);
}

TEST_F(WidenTrack, FormGroupsByPlatformSide) {
    TRailFormRange& f = T().RailFormRange();
    f.Clear();
    const int a = f.Add();
    f.GetItem(a).Sta1 = 100;
    f.GetItem(a).Sta2 = 150;
    f.GetItem(a).Umu1 = 1; // left
    f.GetItem(a).Umu2 = 0;
    const int b = f.Add();
    f.GetItem(b).Sta1 = 200;
    f.GetItem(b).Sta2 = 260;
    f.GetItem(b).Umu1 = 1;
    f.GetItem(b).Umu2 = 1; // both
    TRailFormGroup g[4];
    SplitFormGroups(g, 3, 0, 500, T());
    EXPECT_EQ(g[1].FormRange.Count(), 1);
    EXPECT_EQ(g[3].FormRange.Count(), 1);
    EXPECT_EQ(g[2].FormRange.Count(), 0);
    ASSERT_EQ(g[1].StaRange.Count(), 1);
    EXPECT_DOUBLE_EQ(g[1].StaRange[0].ssta(), 100);
    EXPECT_DOUBLE_EQ(g[1].StaRange[0].esta(), 150);
    EXPECT_EQ(g[2].StaRange.Count(), 0);
    // Group 0: the clearance range 0..500 without the two platforms.
    ASSERT_EQ(g[0].StaRange.Count(), 3);
    EXPECT_DOUBLE_EQ(g[0].StaRange[1].ssta(), 150);
    EXPECT_DOUBLE_EQ(g[0].StaRange[1].esta(), 200);
}

} // namespace
} // namespace kel
