// The curve list built from an alignment, its station lookups, reversal and
// shift, and the stream layout shared by the railway lists.
#include "engine/rail/RailLists.h"

#include "MasterTestSupport.h"
#include "RailTestSupport.h"
#include "platform/mathul/Mathul.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::Bytes;
using railtest::Row;
using railtest::TestAlignment;

// Small hand-written alignments go through MakeCurveData, and the resulting records are checked
// field by field; the formation and platform lists are filled by hand and go through similar
// lookups, stream round trips and reversals. An alignment row holds start station, element kind (1
// straight, 2 arc, 3 clothoid), start radius, clothoid parameter and end radius, and a 65535 row
// closes the list at the end station. The tests share no objects, so their order does not matter.
TEST(MakeCurveData, ClothoidArcClothoid) {
    TestAlignment a(railtest::ClothoidArcClothoid());
    TRailCurve c;
    c.MakeCurveData(&a.Syu);
    ASSERT_EQ(c.Count(), 1);
    const TRailCurve_Rec& r = c.GetItem(0);
    EXPECT_EQ(r.no, 2);
    EXPECT_EQ(r.CvType, 0);
    EXPECT_DOUBLE_EQ(double(r.sta1), 160);
    EXPECT_DOUBLE_EQ(double(r.sta2), 260);
    EXPECT_DOUBLE_EQ(double(r.rr), 400);
    EXPECT_EQ(r.mode1, 0);
    EXPECT_EQ(r.mode2, 0);
    EXPECT_EQ(r.curve1, 3);
    EXPECT_DOUBLE_EQ(double(r.len1), 60);
    // The entry transition ends, and the exit transition starts, at the arc's own radius, so re1
    // and rs2 both equal rr.
    EXPECT_DOUBLE_EQ(double(r.re1), 400);
    EXPECT_DOUBLE_EQ(double(r.rs2), 400);
    EXPECT_DOUBLE_EQ(double(r.len2), 60);
    // Lookups: within the entry transition only IndexOf finds the curve; a
    // station 0.4e-6 before the arc is found by both.
    EXPECT_EQ(c.IndexOf(130), 0);
    EXPECT_EQ(c.IndexOfArc(130), -1);
    EXPECT_EQ(c.IndexOf(160 - 0.4e-6), 0);
    EXPECT_EQ(c.IndexOfArc(160 - 0.4e-6), 0);
    EXPECT_EQ(c.IndexOf(50), -1);
    // The whole range has to lie on the arc 160 to 260. 150 is still in the entry transition, so
    // 150 to 250 finds nothing although most of it is on the arc.
    EXPECT_EQ(c.ItemOfStaRange(170, 250), 0);
    EXPECT_EQ(c.ItemOfStaRange(150, 250), -1);
}

// Two arcs touch at 200 with no clothoid between them. The flatter one (800) gets mode -1 and
// length 100 at the joint, the sharper one (400) mode 1 and length 0. The second case swaps the
// radii to show that the radius decides this, not the order.
TEST(MakeCurveData, CompoundCurves) {
    struct Case {
        double r1, r2;
        int mode2First, mode1Second;
        double len2First, len1Second;
    } cases[] = {{800, 400, -1, 1, 100, 0}, {400, 800, 1, -1, 0, 100}};
    for (const Case& k : cases) {
        TestAlignment a({{0, 1, 0, 0, 0},
                         {100, 2, k.r1, 0, k.r1},
                         {200, 2, k.r2, 0, k.r2},
                         {300, 1, 0, 0, 0},
                         {400, 65535, 0, 0, 0}});
        TRailCurve c;
        c.MakeCurveData(&a.Syu);
        ASSERT_EQ(c.Count(), 2);
        EXPECT_EQ(c.GetItem(0).mode2, k.mode2First) << k.r1;
        EXPECT_EQ(c.GetItem(1).mode1, k.mode1Second) << k.r1;
        EXPECT_DOUBLE_EQ(double(c.GetItem(0).len2), k.len2First);
        EXPECT_DOUBLE_EQ(double(c.GetItem(1).len1), k.len1Second);
    }
}

TEST(MakeCurveData, EggAndReverseAndMeetingTransitions) {
    // Egg: arc 600, clothoid 600 -> 300, arc 300.
    {
        // The single clothoid is credited to one neighbour only: the sharper arc of 300 takes it
        // as its entry with mode 2, while the arc of 600 gets -1 on that side.
        TestAlignment a(
            {{0, 2, 600, 0, 600}, {100, 3, 600, 200, 300}, {150, 2, 300, 0, 300}, {300, 65535, 0, 0, 0}});
        TRailCurve c;
        c.MakeCurveData(&a.Syu);
        ASSERT_EQ(c.Count(), 2);
        EXPECT_EQ(c.GetItem(0).mode2, -1);
        EXPECT_EQ(c.GetItem(1).mode1, 2);
    }
    // Reverse curves joined by one clothoid from +500 to -400.
    {
        TestAlignment a({{0, 1, 0, 0, 0},
                         {50, 2, 500, 0, 500},
                         {150, 3, 500, 150, -400},
                         {200, 2, -400, 0, -400},
                         {300, 1, 0, 0, 0},
                         {400, 65535, 0, 0, 0}});
        TRailCurve c;
        c.MakeCurveData(&a.Syu);
        ASSERT_EQ(c.Count(), 2);
        EXPECT_EQ(c.GetItem(0).mode2, 3);
        EXPECT_EQ(c.GetItem(1).mode1, -1);
        double k0 = 0;
        // The expected distance comes from the library routine with the same radii and parameter.
        // The curvature changes sign inside the clothoid from 150 to 200, so the distance must lie
        // strictly between 0 and 50.
        nubTetuK0d(3, 500, 150, -400, 0, &k0);
        EXPECT_DOUBLE_EQ(double(c.GetItem(0).pl), k0);
        EXPECT_GT(k0, 0);
        EXPECT_LT(k0, 50);
    }
    // Two clothoids meeting at zero curvature between reverse curves.
    {
        // The stations follow from parameter squared over radius: 150 x 150 / 500 = 45 puts the
        // meeting point at 145, and 150 x 150 / 400 = 56.25 puts the second arc at 201.25.
        TestAlignment a({{0, 2, 500, 0, 500},
                         {100, 3, 500, 150, 0},
                         {145, 3, 0, 150, -400},
                         {201.25, 2, -400, 0, -400},
                         {300, 65535, 0, 0, 0}});
        TRailCurve c;
        c.MakeCurveData(&a.Syu);
        ASSERT_EQ(c.Count(), 2);
        EXPECT_EQ(c.GetItem(0).mode2, 4);
        EXPECT_EQ(c.GetItem(1).mode1, 4);
    }
}

TEST(MakeCurveData, PointCurvesOfTransitions) {
    // Clothoid 500 -> 300 followed by 300 -> 200 without an arc: a curve of
    // kind 1 where they meet.
    {
        TestAlignment a({{0, 1, 0, 0, 0},
                         {100, 3, 500, 150, 300},
                         {150, 3, 300, 150, 200},
                         {200, 2, 200, 0, 200},
                         {300, 65535, 0, 0, 0}});
        TRailCurve c;
        c.MakeCurveData(&a.Syu);
        // Only the first record is pinned here; the arc of 200 that follows may add its own. The
        // point curve has no length, so sta1 and sta2 are both 150.
        ASSERT_GE(c.Count(), 1);
        const TRailCurve_Rec& r = c.GetItem(0);
        EXPECT_EQ(r.CvType, 1);
        EXPECT_DOUBLE_EQ(double(r.sta1), 150);
        EXPECT_DOUBLE_EQ(double(r.sta2), 150);
        EXPECT_DOUBLE_EQ(double(r.rr), 300);
    }
    // The last element is a clothoid ending at radius 250.
    {
        TestAlignment a({{0, 1, 0, 0, 0}, {100, 3, 0, 120, 250}, {160, 65535, 0, 0, 0}});
        TRailCurve c;
        c.MakeCurveData(&a.Syu);
        ASSERT_EQ(c.Count(), 1);
        const TRailCurve_Rec& r = c.GetItem(0);
        EXPECT_EQ(r.CvType, 2);
        EXPECT_EQ(r.no, 2);
        // The record sits at the end of the clothoid, which is the closing row's station 160, and
        // takes the end radius 250. Nothing follows it, hence mode2 -1.
        EXPECT_DOUBLE_EQ(double(r.sta1), 160);
        EXPECT_DOUBLE_EQ(double(r.rr), 250);
        EXPECT_EQ(r.mode1, 0);
        EXPECT_EQ(r.curve1, 3);
        EXPECT_EQ(r.mode2, -1);
    }
    TRailCurve c;
    c.MakeCurveData(nullptr);
    EXPECT_EQ(c.Count(), 0);
}

TEST(RailCurve, ReverseTwiceAndShift) {
    TestAlignment a({{0, 1, 0, 0, 0},
                     {50, 2, 500, 0, 500},
                     {150, 3, 500, 150, -400},
                     {200, 2, -400, 0, -400},
                     {300, 1, 0, 0, 0},
                     {400, 65535, 0, 0, 0}});
    TRailCurve c;
    c.MakeCurveData(&a.Syu);
    const auto before = Bytes([&](TStream& s) { c.SaveToStream(s); });
    // A station s becomes 400 - s, the records change order and the radii change sign: the arc of
    // -400 from 200 to 300 becomes item 0, starting at 100 with radius +400.
    c.ReverseSta(0, 400);
    EXPECT_DOUBLE_EQ(double(c.GetItem(0).sta1), 400 - 300);
    EXPECT_DOUBLE_EQ(double(c.GetItem(0).rr), 400);
    EXPECT_EQ(c.GetItem(1).mode1, 3);
    EXPECT_DOUBLE_EQ(double(c.GetItem(1).rs1), 400); // from re2 -400, negated
    c.ReverseSta(0, 400);
    // Comparing the saved bytes covers the stored fields at once, so a field that reversal forgets
    // to swap back shows up here.
    EXPECT_EQ(Bytes([&](TStream& s) { c.SaveToStream(s); }), before);
    // The shift is the difference of the two arguments, +10: 50 becomes 60 and 300 becomes 310.
    c.ShiftSta(1000, 1010);
    EXPECT_DOUBLE_EQ(double(c.GetItem(0).sta1), 60);
    EXPECT_DOUBLE_EQ(double(c.GetItem(1).sta2), 310);
}

TEST(RailCurve, StreamRoundTripZeroesTails) {
    TestAlignment a(railtest::ClothoidArcClothoid());
    TRailCurve c;
    c.MakeCurveData(&a.Syu);
    c.GetItem(0).fill[10] = 9;
    const auto b = Bytes([&](TStream& s) { c.SaveToStream(s); });
    // 512 bytes of header, a 4-byte count and one record of 384 bytes.
    ASSERT_EQ(b.size(), 512u + 4 + 384);
    // The filler starts 128 bytes into the record. The 9 put there in memory must reach the stream
    // as 0.
    EXPECT_EQ(b[512 + 4 + 128 + 10], 0);
    TRailCurve r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_TRUE(r.Same(c));
    r.GetItem(0).rr = 401;
    EXPECT_FALSE(r.Same(c));
    // A count beyond the bytes left is refused and the list kept.
    auto big = b;
    // The count follows the header at offset 512. Three records would need 1152 bytes where 384
    // are left, so loading has to fail before the existing record is dropped.
    railtest::PutI32(big, 512, 3);
    TMemoryStream bin(big);
    EXPECT_THROW(r.LoadFromStream(bin), EReadError);
    EXPECT_EQ(r.Count(), 1);
}

TEST(RailKimen, FormationSections) {
    TRailKimen k;
    k.InitData(0, 500);
    EXPECT_EQ(k.GetName(0), "高架区間");
    EXPECT_DOUBLE_EQ(double(k.GetItem(0).DuctWidth2), 2.4);
    k.Add();
    k.InitData(1, 100, 200);
    k.GetItem(1).Width = 3.5;
    // Both sections cover 150. Only Width changes between the two lookups, so it is the width that
    // decides which overlapping section answers.
    EXPECT_EQ(k.IndexOf(150), 1);
    k.GetItem(1).Width = 2.75;
    EXPECT_EQ(k.IndexOf(150), 0);
    // The section's end counts as part of it: a range starting at exactly 200 still meets 100 to
    // 200, one starting at 200.001 does not.
    EXPECT_TRUE(k.ChkRange(1, 200, 300));
    EXPECT_FALSE(k.ChkRange(1, 200.001, 300));
    k.SetName(0, std::string(100, 'x'));
    EXPECT_EQ(k.GetName(0), std::string(79, 'x'));
    // Sections with a gap: before the first gives its type, in the gap 0.
    TRailKimen g;
    g.Add();
    g.InitData(0, 100, 200);
    g.GetItem(0).TrackType = 1;
    g.Add();
    g.InitData(1, 300, 400);
    EXPECT_EQ(g.RailTypeToSta(50), 1);
    EXPECT_EQ(g.RailTypeToSta(250), 0);
    EXPECT_EQ(g.RailTypeToSta(450), 0);
    EXPECT_TRUE(g.IncludeDoubleTrack());
    // A list read from data without the default flag is replaced on Convert.
    TRailInfo info;
    const auto b = Bytes([&](TStream& s) { g.SaveToStream(s); });
    auto old = b;
    // The first byte of the stream holds the default flag that IsMakeDef reports.
    old[0] = 0;
    TRailKimen r;
    TMemoryStream in(old);
    r.LoadFromStream(in);
    EXPECT_FALSE(r.IsMakeDef());
    r.Convert(info, 0, 700);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_DOUBLE_EQ(double(r.GetItem(0).ESta), 700);
}

TEST(RailFormRange, PlatformsAtStations) {
    TRailFormRange f;
    const int i = f.Add("駅");
    f.GetItem(i).Sta1 = 100;
    f.GetItem(i).Sta2 = 200;
    f.GetItem(i).Umu1 = 0;
    // Both flags start true so that the false results at 250, beyond the platform, prove GetForm
    // writes them.
    bool l = true, r = true;
    f.GetForm(250, l, r);
    EXPECT_FALSE(l);
    EXPECT_FALSE(r);
    f.GetForm(150, l, r);
    EXPECT_FALSE(l);
    EXPECT_TRUE(r);
    EXPECT_EQ(f.GetIdent(0), 2);
    const auto b = Bytes([&](TStream& s) { f.SaveToStream(s); });
    TRailFormRange g;
    TMemoryStream in(b);
    g.LoadFromStream(in);
    EXPECT_EQ(g.GetName(0), "駅");
    f.ReverseSta(0, 500);
    EXPECT_DOUBLE_EQ(double(f.GetItem(0).Sta1), 300);
    // Reversing the direction also swaps the sides: the platform that stood only on the right (2)
    // now stands only on the left (1).
    EXPECT_EQ(f.GetIdent(0), 1);
}

} // namespace
} // namespace kel
