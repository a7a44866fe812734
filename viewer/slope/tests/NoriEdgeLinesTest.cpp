/*
 * Tests two stages that turn slope heads into output blocks. The accessors map a tier and point
 * index, or a single row number, to an offset or height, and TNoriEdgeLines gathers items and
 * profile points by row before building blocks from them. Both use the same numbering of seven
 * rows to a tier, so row 8 is tier 1, point 1. Heads come from SetRegularTiers, and RoadFixture
 * supplies the alignment for the road edge.
 */
#include "viewer/slope/NoriEdgeLines.h"

#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/tests/SlopeHeads.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

using test::RoadFixture;
using test::SetRegularTiers;

TEST(NoriEdgeAccessors, OffsetsOfTierPoints) {
    TNoriHead h;
    SetRegularTiers(h, 1, 2);
    h.SetShift(0.5);
    // OD has no effect while the side has tiers: the first point is 5 + 0.5 shift = 5.5, and the
    // 4.0 set here shows up in no result.
    h.SetOD(1, 4.0);
    struct Case {
        int tier, index;
        double dd;
    } cases[] = {
        {0, 0, 5.5},  {0, 1, 8.5},  {0, 2, 9.5},
        {0, 6, 13.5}, {1, 0, 15.5}, {2, 0, 18.5}, // beyond the last tier: its slope foot
        {5, 4, 18.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetNoriDD(h, c.tier, c.index, 1), c.dd) << c.tier << "," << c.index;
    // Without tiers on the left: the road edge plus the shift.
    h.SetOD(0, -3.0);
    EXPECT_DOUBLE_EQ(GetNoriDD(h, 0, 3, 0), -2.5);
    try {
        // Point indexes run from 0 to 6, so 7 is refused although tier 1 exists.
        GetNoriDD(h, 1, 7, 1);
        FAIL() << "no error";
    } catch (const ENoriDDError& e) {
        EXPECT_STREQ(e.what(), "GetNoriDD");
    }
    EXPECT_THROW(GetNoriDD(h, 0, -1, 1), EKelError);
}

TEST(NoriEdgeAccessors, HeightsOfTierPointsWithTheSlopeStart) {
    TNoriHead h;
    SetRegularTiers(h, 0, 2);
    double base = -1;
    // base is purely an output: each call overwrites it, here from -1 to 100, and on the side
    // without tiers to 0.
    EXPECT_DOUBLE_EQ(GetNoriDH(h, 1, 0, 0, base), 101);
    EXPECT_DOUBLE_EQ(base, 100);
    EXPECT_DOUBLE_EQ(GetNoriDHRow(h, 8, 0, base), 98);  // tier 1, slope foot
    EXPECT_DOUBLE_EQ(GetNoriDHRow(h, 20, 0, base), 98); // beyond: last foot
    EXPECT_DOUBLE_EQ(GetNoriDH(h, 0, 0, 1, base), 0);
    EXPECT_DOUBLE_EQ(base, 0);
}

TEST(NoriEdgeAccessors, ZeroSlopesAndKindChanges) {
    TNoriHead cut, cut0, fill, none;
    SetRegularTiers(cut, 0, 1);
    cut.SetPata(0, 0);
    // This tier is counted but gets no dimensions, which is what makes the slope zero; cut has a
    // tier with a real size.
    cut0.Setdansuu(0, 1);
    cut0.SetPata(0, 0);
    fill.SetPata(0, 1);
    SetRegularTiers(fill, 0, 1);
    none.SetPata(0, 2);
    EXPECT_FALSE(IsZeroNori(cut, 0));
    EXPECT_TRUE(IsZeroNori(cut0, 0));
    struct Case {
        const TNoriHead *a, *b;
        int lr;
        bool zero, change;
    } cases[] = {
        {&cut, &cut, 0, false, false},  {&cut, &fill, 0, false, true},  {&cut, &cut0, 0, false, false},
        {&cut, &cut0, 0, true, true},   {&cut, &none, 0, false, false}, {&cut, nullptr, 0, false, false},
        {&cut, &fill, 2, false, false},
    };
    // The cut and cut0 pair appears twice: a zero slope counts as a change only when the flag asks
    // for it. A missing head, a head of kind 2 or a side outside 0 and 1 gives no change.
    for (const Case& c : cases)
        EXPECT_EQ(IsNoriChange(c.a, c.b, c.lr, c.zero), c.change);
}

TEST(NoriEdgeAccessors, NextHeadInRange) {
    TNorimen n;
    for (double s : {10.0, 20.0, 30.0, 40.0})
        n.AddNoriHead().Setsta(s);
    n[1].SetstaType(3); // valid, not strict
    n[2].SetstaType(-1);
    EXPECT_EQ(NextNoriHeadInRange(n, 15, 35, 0, false), 1);
    EXPECT_EQ(NextNoriHeadInRange(n, 15, 35, 0, true), -1);
    // The search starts at index 2, skips that head for its type -1 and accepts the one at 40,
    // which lies exactly on the range's end.
    EXPECT_EQ(NextNoriHeadInRange(n, 15, 40, 2, true), 3);
    // Equal ends: the first valid head from the start, wherever it lies.
    EXPECT_EQ(NextNoriHeadInRange(n, 5, 5, 2, false), 3);
    EXPECT_EQ(NextNoriHeadInRange(n, 5, 5, 0, false), 0);
}

TEST(NoriEdgeAccessors, RoadEdgeOfTheOutermostComponent) {
    RoadFixture f(100, 10, 1.0);
    f.AddArea(0, {{16, 3.0, -2, 0}, {32, 1.0, -4, 0}}, {{16, 3.5, -2, 0}});
    double oh = -7, od = -7;
    GetRoadEdge(1, f.Syu(), f.Jsf(), nullptr, 50, oh, od);
    EXPECT_DOUBLE_EQ(oh, -7); // no width block: unchanged
    EXPECT_DOUBLE_EQ(od, -7);
    GetRoadEdge(1, f.Syu(), nullptr, f.Ofk(), 50, oh, od);
    EXPECT_NEAR(od, 3.5, 1e-9);
    EXPECT_DOUBLE_EQ(oh, -7); // no profile block: no height
    GetRoadEdge(0, f.Syu(), nullptr, f.Ofk(), 50, oh, od);
    // Component widths add up outward from the centre, negative on the left: -(3.0 + 1.0) = -4.0.
    EXPECT_NEAR(od, -4.0, 1e-9);
    GetRoadEdge(1, f.Syu(), f.Jsf(), f.Ofk(), 50, oh, od);
    // 10 + 1 % of 50 at the centre, 3.5 m at -2 % to the edge.
    EXPECT_NEAR(oh, 10.5 - 0.07, 1e-9);
    // The same answers with the area's lines kept for the scope.
    TRoadEdgeCacheScope keep;
    // Side and station alternate, and the second pass repeats both lookups, so kept lines must not
    // leak from one side or station into the other.
    for (int i = 0; i < 2; ++i) {
        GetRoadEdge(0, f.Syu(), nullptr, f.Ofk(), 50, oh, od);
        EXPECT_NEAR(od, -4.0, 1e-9);
        GetRoadEdge(1, f.Syu(), f.Jsf(), f.Ofk(), 80, oh, od);
        EXPECT_NEAR(od, 3.5, 1e-9);
        EXPECT_NEAR(oh, 10.8 - 0.07, 1e-9);
    }
}

TEST(NoriEdgeOutput, ThreeTiersGiveTwentyOneNamedBlocks) {
    TNoriEdgeLines out(3, 0, 100, true);
    auto h = out.MakeHei();
    ASSERT_EQ(h->BlockCount(), 21);
    EXPECT_EQ(h->GetNames(0), "法面1");
    // Block k belongs to tier k / 7 + 1; a remainder of 0 is the slope, and the other six share
    // the berm name.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(h->GetNames(k), "小段形状1");
    EXPECT_EQ(h->GetNames(7), "法面2");
    EXPECT_EQ(h->GetNames(20), "小段形状3");
    EXPECT_EQ(h->GetBlocks(20)->Flg, 0);
    EXPECT_DOUBLE_EQ(h->GetBlocks(20)->Esta, 100);
    // Zero tiers still give one block.
    EXPECT_EQ(TNoriEdgeLines(0, 0, 1, false).MakeHei()->BlockCount(), 1);
}

TEST(NoriEdgeOutput, ItemNamesAndCodesInTheSystemCodePage) {
    TNoriEdgeLines out(1, 0, 100, false);
    struct Case {
        int kp, kc;
        std::uint8_t code;
        const char* bytes;
    } cases[] = {
        {0, 0, 0, "\x90\xd8"},
        {1, 1, 16, "\x90\xb7"},
        {0, 1, 161, "\x90\xd8-\x90\xb7"},
        {1, 0, 2, "\x90\xb7-\x90\xd8"},
    };
    // Equal kinds get equal offsets (1.0 to 1.0) and the others 1.0 to 2.0, which lets the mode
    // check below reuse the kinds: mode is 1 only where the offset changes.
    for (const Case& c : cases)
        out.AddItem(0, 0, 1.0, 10, c.kp == c.kc ? 1.0 : 2.0, c.kp, c.kc, c.code);
    auto h = out.MakeHei();
    ASSERT_EQ(h->GetDataCounts(0), 4);
    for (int i = 0; i < 4; ++i) {
        const TTeskHEI_DATA& it = h->GetBlocks(0)->DATA[i];
        EXPECT_STREQ(it.comment, cases[i].bytes);
        // The code sits in the last byte of the comment field, behind the text's terminator. The
        // cast matters for 161, which a signed char would return as -95.
        EXPECT_EQ(static_cast<std::uint8_t>(it.comment[39]), cases[i].code);
        EXPECT_EQ(it.mode, cases[i].kp == cases[i].kc ? 0 : 1);
    }
    EXPECT_EQ(out.MakeJsf(0, 100), nullptr);
}

TEST(NoriEdgeOutput, ProfilesGetFirstAndLastPoints) {
    TNoriEdgeLines out(1, 0, 100, true);
    out.AddPoint(0, 20, 5.0, 0x1000);
    out.AddPoint(0, 60, 7.0, 0x1001, 3);
    auto j = out.MakeJsf(-5, 105);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->BlockCount(), 7);
    TJsfBlock* b = j->GetData(0);
    ASSERT_EQ(b->DataCount(), 4);
    EXPECT_EQ(b->Titles(), "法面1");
    const TTeskJSF_DATA* d = b->Data();
    EXPECT_DOUBLE_EQ(d[0].sta, -5);
    // The added end points copy the nearest real point's height: 5.0 back to -5 and 7.0 on to 105,
    // so the profile is level outside its points.
    EXPECT_DOUBLE_EQ(d[0].hyoko, 5.0);
    EXPECT_DOUBLE_EQ(d[2].sta, 60);
    EXPECT_EQ(d[2].InpFlg, 0x1001);
    EXPECT_DOUBLE_EQ(d[2].vcl, 0);
    EXPECT_DOUBLE_EQ(d[3].sta, 105);
    EXPECT_DOUBLE_EQ(d[3].hyoko, 7.0);
}

} // namespace
} // namespace kel
