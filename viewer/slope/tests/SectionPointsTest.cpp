/*
 * Checks how a cross-section's rows of points are computed at a station and how planned-height
 * points are put into them. Small helpers for slopes, areas and stations are tested first, then a
 * whole section from a fixture road, and last the insertion on a row filled by hand. In a section,
 * index 0 is the left side and 1 the right, and each row runs outward from the centre.
 */
#include "viewer/slope/SectionPoints.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/TeskOW3H.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

using test::RoadFixture;

TEST(SectionPoints, SlopePercentAndPowers) {
    // The rise of 0.2 over a run of 5 - 3 = 2 gives 10 %.
    EXPECT_NEAR(SlopePercent(10.2, 10.0, 5.0, 3.0), 10.0, 1e-12);
    struct Case {
        int n;
        double v;
    } cases[] = {{0, 1}, {3, 1e-3}, {9, 1e-9}, {12, 1e-12}, {-2, 100}};
    // The exponent is negated, so -2 gives 100.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Pow10Neg(c.n), c.v) << c.n;
}

TEST(SectionPoints, AreaAndCounts) {
    RoadFixture f(100, 10, 0);
    f.AddArea(10, {{16, 3, -2, 0}}, {{16, 3, -2, 0}, {32, 1, -4, 0}});
    f.AddArea(50, {}, {{16, 3, -2, 0}});
    int a = 0, l = 0, r = 0;
    // A station before the first area, such as 0, takes area 0, and one exactly at a start, such
    // as 50, already belongs to the new area. The last area has no end of its own.
    struct Case {
        double sta;
        int area, nl, nr;
    } cases[] = {{0, 0, 1, 2}, {10, 0, 1, 2}, {49.9, 0, 1, 2}, {50, 1, 0, 1}, {90, 1, 0, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GetAreaAndCounts(f.Ofk(), c.sta, a, l, r));
        EXPECT_EQ(a, c.area) << c.sta;
        EXPECT_EQ(l, c.nl);
        EXPECT_EQ(r, c.nr);
    }
    EXPECT_FALSE(GetAreaAndCounts(nullptr, 5, a, l, r));
}

TEST(SectionPoints, NearestStationSnapsToAMainPoint) {
    RoadFixture f(123.4572, 10, 0);
    const double range[2] = {0, 123.4572};
    // Rounded to three decimals this would be 123.457, but the alignment's end at 123.4572 is only
    // 0.00042 away and wins. The second point has no main point near it and is just rounded to
    // 60.123.
    const double pnt[3] = {123.45678, 5, M_PI / 2};
    TTeskXYD x{};
    ASSERT_EQ(NearestSyuSta(f.Syu(), nullptr, range, pnt, x, 3), 0);
    EXPECT_DOUBLE_EQ(x.sta, 123.4572);
    const double pnt2[3] = {60.12345, 5, M_PI / 2};
    ASSERT_EQ(NearestSyuSta(f.Syu(), nullptr, range, pnt2, x, 3), 0);
    EXPECT_NEAR(x.sta, 60.123, 1e-9);
}

class SectionAtStation : public ::testing::Test {
protected:
    void SetUp() override {
        f.AddArea(0, {{16, 3.0, -2, 0}, {32, 1.0, -4, 0}}, {}, 1, 1.0, 0, 2.0, 3.0);
        std::memcpy(f.Master(0).DATA[0].Name, "LANE", 5);
        // The height lines are built from the areas, so the area must be added before this call.
        MakeAreaHeiList(f.Syu(), f.Ofk(), lines);
        k.InitOudan();
        // The station is set after InitOudan so that the initialisation cannot overwrite it.
        k.sta = 50;
    }
    RoadFixture f{100, 10, 0};
    std::vector<std::unique_ptr<THeiData>> lines;
    TM4_OP3_Kekka_Data k;
};

TEST_F(SectionAtStation, RowsOfComponentEdges) {
    const double range[2] = {0, 100};
    const double ref[3] = {50, 0, 0}; // the centre point and the alignment's direction
    ASSERT_EQ(CalcOP3Section(1, f.Syu(), lines, f.Jsf(), f.Ofk(), range, ref, k, 6, false), 0);
    EXPECT_TRUE(k.InterFlg);
    EXPECT_TRUE(k.InterRangeFlg);
    EXPECT_EQ(k.AreaNo, 0);
    EXPECT_DOUBLE_EQ(k.CenH, 10);
    // Left: the centre and two edges 3 and 4 m out; no FH point inserted
    // beyond them (the planned height lies 2 m out, inside the row).
    ASSERT_GE(k.num[0], 3);
    // The unary plus hands the macro a temporary value, so it binds no reference to the record's
    // member itself.
    EXPECT_NEAR(+k.data[0][0].d, 0, 1e-9);
    int edges = 0;
    // A planned-height point may sit among the edges, so such rows are left out of the count.
    for (int i = 0; i < k.num[0]; ++i)
        if (!k.data[0][i].FHFLG)
            ++edges;
    EXPECT_EQ(edges, 3);
    const TM4_OP3_Sakuzu_Data& outer = k.data[0][k.num[0] - 1];
    EXPECT_NEAR(std::fabs(+outer.d), 4.0, 1e-9);
    EXPECT_EQ(+outer.AWRTP, 32);
    EXPECT_EQ(+outer.ofkIdx, 2);
    EXPECT_EQ(+outer.LOfkIdx, 0);
    EXPECT_DOUBLE_EQ(+outer.Slp, -4);
    // The planned height at 2 m comes before the first edge at 3 m; if it has its own row, the
    // edge's name is one row further out.
    EXPECT_STREQ(+k.data[0][1].FHFLG ? k.data[0][2].Name : k.data[0][1].Name, "LANE");
    // Right: no components, one point at the centre height.
    ASSERT_EQ(k.num[1], 1);
    EXPECT_DOUBLE_EQ(+k.data[1][0].d, 0);
    EXPECT_DOUBLE_EQ(+k.data[1][0].h1, 10);
    // Missing height lines and missing area data are told apart by their return codes.
    EXPECT_EQ(CalcOP3Section(1, f.Syu(), {}, f.Jsf(), f.Ofk(), range, ref, k, 6, false), kOP3NoLines);
    EXPECT_EQ(CalcOP3Section(1, f.Syu(), lines, f.Jsf(), nullptr, range, ref, k, 6, false), kOP3NoArea);
}

// A right row at 0, 3.5 and 5 m with heights falling 2 % and 4 %.
TM4_OP3_Kekka_Data RightRow() {
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    k.num[0] = 1;
    k.num[1] = 3;
    const double d[3] = {0, 3.5, 5}, h[3] = {10, 9.93, 9.87};
    for (int i = 0; i < 3; ++i) {
        k.data[1][i].d = d[i];
        k.data[1][i].h1 = k.data[1][i].h2 = h[i];
        k.data[1][i].AWRTP = 16 + i;
        // With all bits set, the tests can see which bits of this byte an insertion leaves to each
        // point.
        k.data[1][i].Name[19] = static_cast<char>(0xFF);
    }
    k.PHD[0] = 0;
    k.PHD[1] = 2;
    k.LRPH[1] = 9.96;
    k.StaFH[0] = k.StaFH[1] = 50;
    return k;
}

TEST(PlanHeightPoints, InsertedInOrderWithItsCrossFalls) {
    TM4_OP3_Kekka_Data k = RightRow();
    InsertPlanHeightPoints(k, false);
    ASSERT_EQ(k.num[1], 4);
    const TM4_OP3_Sakuzu_Data& p = k.data[1][1];
    EXPECT_TRUE(+p.FHFLG);
    EXPECT_DOUBLE_EQ(+p.d, 2);
    EXPECT_DOUBLE_EQ(+p.h2, 9.96);
    // The new point takes the component type of the point outside it, 16 + 1 = 17. Both cross
    // falls are worked out anew: (9.96 - 10) / 2 and (9.93 - 9.96) / 1.5 are each -2 %.
    EXPECT_EQ(+p.AWRTP, 17);
    EXPECT_NEAR(+p.Slp, -2, 1e-9);
    EXPECT_NEAR(+k.data[1][2].Slp, -2, 1e-9);
    // The byte 0xFF is split between the two: the inserted point has the bits of 0x55 and the
    // point after it those of 0xAA.
    EXPECT_EQ(static_cast<unsigned char>(p.Name[19]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(k.data[1][2].Name[19]), 0xAA);
    // The left one at the centre is not inserted without the flag.
    EXPECT_EQ(k.num[0], 1);
}

TEST(PlanHeightPoints, OnAnExistingPointOnlyWithTheFlag) {
    TM4_OP3_Kekka_Data k = RightRow();
    // A distance of 5e-9 counts as the same place, so nothing is added without the flag.
    k.PHD[1] = 3.5 + 5e-9;
    InsertPlanHeightPoints(k, false);
    EXPECT_EQ(k.num[1], 3);
    k = RightRow();
    k.StaFH[0] = kOW3HMissing; // with the flag the left one at 0 would count too
    k.PHD[1] = 3.5;
    InsertPlanHeightPoints(k, true);
    ASSERT_EQ(k.num[1], 4);
    EXPECT_TRUE(+k.data[1][1].FHFLG);
    // The planned-height point goes in front of the edge at the same offset, which moves to index
    // 2.
    EXPECT_DOUBLE_EQ(+k.data[1][2].d, 3.5);
    k = RightRow();
    // A missing planned height on both sides outweighs the flag, and the row stays as it was.
    k.StaFH[0] = k.StaFH[1] = kOW3HMissing;
    InsertPlanHeightPoints(k, true);
    EXPECT_EQ(k.num[1], 3);
}

} // namespace
} // namespace kel
