// Range building of a track: run-off length rules, the extended cant list,
// inserted cant, joined reverse run-offs of the subway modes and the sides
// of the widening items.
#include "engine/rail/RailData.h"

#include "RailTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::Row;
using railtest::TrackFixture;

int CountMode(TRailRangeSta& l, int32_t tmode) {
    int n = 0;
    for (int i = 0; i < l.Count(); ++i)
        n += l.GetItem(i).TMode == tmode ? 1 : 0;
    return n;
}

TEST(TransitionLengths, Rules) {
    TrackFixture f(railtest::ClothoidArcClothoid());
    TRailData& t = f.Track();
    TTransitionInfo i;
    t.GetTransitionInfoDef(0, 0, i);
    EXPECT_TRUE(i.IsLength);
    EXPECT_EQ(i.LenType, tlmOverflow);
    EXPECT_DOUBLE_EQ(i.CLen, 60);
    EXPECT_DOUBLE_EQ(i.WLen, 77);
    // With a standard shift the default keeps the whole length, the update
    // takes the shift off.
    t.RailInfo().SetWideShiftStd(2);
    t.GetTransitionInfoDef(0, 1, i);
    EXPECT_DOUBLE_EQ(i.WLen, 77);
    EXPECT_DOUBLE_EQ(i.WShift, 2);
    TTransitionInfo u = i;
    u.IsLengthOld = false;
    t.UpdateTransitionInfo(u, false, false);
    EXPECT_DOUBLE_EQ(u.WLen, 75);
    // An unchanged old length without Force and Auto is left alone.
    TTransitionInfo k = i;
    k.IsLengthOld = true;
    k.LenOld = 60;
    k.WLen = 11;
    t.UpdateTransitionInfo(k, false, true);
    EXPECT_DOUBLE_EQ(k.WLen, 11);
    k.LenOld = 50; // the alignment changed, and lengths follow it (Auto)
    t.UpdateTransitionInfo(k, false, true);
    EXPECT_DOUBLE_EQ(k.WLen, 75);
    k.IsLength = false;
    t.UpdateTransitionInfo(k, true, true);
    EXPECT_DOUBLE_EQ(k.CLen + k.WLen + k.KLen + k.SLen, 0);
    // Subway modes: the mode's widening length, no shift.
    t.RailInfo().SetCalcMode(RCM_SubM);
    t.GetTransitionInfoDef(0, 0, i);
    EXPECT_DOUBLE_EQ(i.WLen, 60 + 15);
    EXPECT_DOUBLE_EQ(i.WShift, 0);
}

TEST(RangeBuild, ExtendedCantListLosesAShortArc) {
    TrackFixture f(railtest::ClothoidArcClothoid());
    f.Track().RailInfo().SetPF_ExtendCHGLenStd(50); // half of the 100 m arc
    f.Rebuild();
    EXPECT_EQ(CountMode(f.Track().RangeStaCex(), cmNone), 0);
    EXPECT_EQ(CountMode(f.Track().RangeStaC(), cmNone), 1);
}

TEST(RangeBuild, InsertedCant) {
    TrackFixture f(railtest::ClothoidArcClothoid());
    TRailCant_Rec& c = f.Track().RailCant().GetItem(0);
    c.HasInsCant = 1;
    c.InsCantSta = 210;
    c.InsCant = 60;
    c.InsCLen = 20;
    c.InsCMode = 0;
    f.Rebuild();
    TRailRangeSta& l = f.Track().RangeStaC();
    ASSERT_EQ(l.Count(), 5);
    EXPECT_DOUBLE_EQ(l.GetItem(1).Sta2, 200);
    EXPECT_EQ(l.GetItem(2).TMode, cmRtoR2);
    EXPECT_EQ(l.GetItem(4).C1, 60);
    TRailD_Rec r;
    f.Track().GetRailD(210, r, false, true);
    EXPECT_EQ(r.Cant, 82); // 103 -> 60 half way: 81.5
    f.Track().GetRailD(240, r, false, true);
    EXPECT_EQ(r.Cant, 60);
    f.Track().GetRailD(290, r, false, true);
    EXPECT_EQ(r.Cant, 30); // the exit runs down from 60
}

// Right curve, a 10 m straight, left curve.
std::vector<Row> ReverseWithGap(double gap, double r2 = -400) {
    const double e = 320 + gap;
    return {{0, 1, 0, 0, 0},          {100, 3, 0, 154.92, 400},    {160, 2, 400, 0, 400},
            {260, 3, 400, 154.92, 0}, {320, 1, 0, 0, 0},           {e, 3, 0, 154.92, r2},
            {e + 60, 2, r2, 0, r2},   {e + 160, 3, r2, 154.92, 0}, {e + 220, 1, 0, 0, 0},
            {e + 400, 65535, 0, 0, 0}};
}

TEST(RangeBuild, JoinedReverseRunOffInSubwayModes) {
    {
        TrackFixture f(ReverseWithGap(10));
        EXPECT_EQ(f.Track().RangeStaC().Count(), 6); // RCM_Zim: separate run-offs
    }
    TrackFixture f(ReverseWithGap(10));
    f.Track().RailInfo().SetCalcMode(RCM_SubZN);
    f.Rebuild();
    TRailRangeSta& l = f.Track().RangeStaC();
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(CountMode(l, cmIn), 1);
    const TRailRangeSta_Rec& j = l.GetItem(2);
    EXPECT_EQ(j.mode, 6);
    EXPECT_DOUBLE_EQ(j.Sta1, 260);
    EXPECT_DOUBLE_EQ(j.Sta2, 390);
    // gap 10 / 2 + the first run-off 60.
    EXPECT_DOUBLE_EQ(j.RLen, 65);
    TRailD_Rec r;
    f.Track().GetRailD(260 + 65, r, false, true);
    EXPECT_NEAR(r.Cant, 0, 1e-9);
    EXPECT_GT(r.CantH, 0);
}

TEST(RangeBuild, WideningSidesAlternateWhenGroupsOverlap) {
    // Two right-hand curves: with a short straight their widening run-offs
    // (77 m) overlap and the second takes the other side.
    TrackFixture near(ReverseWithGap(10, 400));
    TRailRangeSta& w = near.Track().RangeStaW();
    ASSERT_EQ(w.Count(), 6);
    EXPECT_EQ(w.GetItem(0).LR, 0);
    EXPECT_EQ(w.GetItem(5).LR, 1);
    TrackFixture far(ReverseWithGap(300, 400));
    TRailRangeSta& v = far.Track().RangeStaW();
    EXPECT_EQ(v.GetItem(5).LR, 0);
    // A left-hand curve alone takes side 1.
    TrackFixture left(ReverseWithGap(300, -400));
    EXPECT_EQ(left.Track().RangeStaW().GetItem(5).LR, 1);
}

TEST(RangeBuild, CurvesWithoutRunOffsGiveOneItemPerList) {
    TrackFixture f({{0, 2, 500, 0, 500}, {200, 65535, 0, 0, 0}});
    TRailData& t = f.Track();
    t.RailSlack().GetItem(0).Slack = 5;
    f.Rebuild();
    EXPECT_EQ(t.RangeStaC().Count(), 1);
    EXPECT_EQ(t.RangeStaS().Count(), 1);
    EXPECT_EQ(t.RangeStaW().Count(), 1);
    EXPECT_EQ(t.RangeStaK().Count(), 1);
    TRailD_Rec r;
    t.GetRailD(100, r, true, true);
    EXPECT_EQ(r.SlackR, 5);
    // Slack on the inner (right) side joins the widening: 46 + 5 + cant term.
    EXPECT_GT(r.WR1, r.WL1);
}

} // namespace
} // namespace kel
