/*
 * Checks the section result record, the slope outline helper and the functions that derive planned
 * height lines, component lines and crossing points from a road. The record tests fill the arrays
 * by hand, while the road tests build a straight 100 m route with RoadFixture, add areas to it and
 * compare the lines with widths and stations worked out from those areas. The planned height
 * points need two steps in order: MakePhHei makes the lines, then CalcFhPoints intersects a
 * section line with them.
 */
#include "viewer/slope/TeskOW3H.h"

#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kel {
namespace {

using test::Comp;
using test::RoadFixture;

// The source is on the heap and destroyed before the checks, so an array or polyline that the copy
// merely shared would be gone by then. The nested EXdata record and the HogoLine list are filled
// too, because both need a deep copy of their own.
TEST(KekkaData, CopyOwnsItsArraysAndOutlivesTheSource) {
    TM4_OP3_Kekka_Data copy;
    {
        auto src = std::make_unique<TM4_OP3_Kekka_Data>();
        src->InitOudan();
        src->data[0][3].d = -4.5;
        src->ndata[1].resize(2);
        src->nnum[1] = 2;
        src->ndata[1][1].noriY = 7.25;
        src->EXnum = 1;
        src->EXdata.resize(1);
        src->EXdata[0].InitOudan();
        src->EXdata[0].sta = 12.5;
        TMakePolyline pl;
        pl.AddPoint(1, 2, 3);
        src->AddHogoLine(0, TM4_OP3_LineAttr::la_HogoOver, pl);
        copy.Assign(*src);
        // Changing the source after the copy leaves the copy as it was.
        src->data[0][3].d = 99;
        src->EXdata[0].sta = 77;
        src->FreeOudan();
    }
    ASSERT_EQ(copy.num[0], 100);
    ASSERT_EQ(copy.data[0].size(), 100u);
    EXPECT_DOUBLE_EQ(copy.data[0][3].d, -4.5);
    ASSERT_EQ(copy.ndata[1].size(), 2u);
    EXPECT_DOUBLE_EQ(copy.ndata[1][1].noriY, 7.25);
    ASSERT_EQ(copy.EXdata.size(), 1u);
    EXPECT_DOUBLE_EQ(copy.EXdata[0].sta, 12.5);
    ASSERT_TRUE(copy.HogoLine[0]);
    ASSERT_EQ(copy.HogoLine[0]->Count(), 1);
    // The attribute given to AddHogoLine comes back as the polyline's Tag.
    EXPECT_EQ(copy.HogoLine[0]->Items(0).Tag, 2);
    EXPECT_EQ(copy.HogoLine[0]->Items(0).Count(), 1);
}

// InitOudan gives 100 entries and a line list to both sides but leaves Pt3dNorimen null; FreeOudan
// sets the counts back to 0 along with the arrays, so that a count never points past an emptied
// array.
TEST(KekkaData, InitAndFree) {
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    EXPECT_EQ(k.num[0], 100);
    EXPECT_EQ(k.num[1], 100);
    EXPECT_TRUE(k.HogoLine[0] && k.HogoLine[1]);
    EXPECT_EQ(k.Pt3dNorimen, nullptr);
    k.FreeOudan();
    EXPECT_EQ(k.num[0], 0);
    EXPECT_TRUE(k.data[0].empty());
    EXPECT_FALSE(k.HogoLine[0]);
}

// The edge is h2 of the last counted entry, index 2 for num 3. Against a tier start of 10.0, an
// edge of 10.0000005 is off by 5e-7 and passes, 10.00001 is off by 1e-5 and fails, and a side
// without tiers has nothing to compare and passes.
TEST(KekkaData, IsNoriOKComparesRoadEdgeWithTierStartAtOneMillionth) {
    struct Case {
        double edge;
        bool withTier;
        bool ok;
    } cases[] = {{10.0000005, true, true}, {10.00001, true, false}, {12.0, false, true}};
    for (const Case& c : cases) {
        TM4_OP3_Kekka_Data k;
        k.InitOudan();
        k.num[0] = 3;
        k.data[0][2].h2 = c.edge;
        if (c.withTier) {
            k.ndata[0].resize(1);
            k.nnum[0] = 1;
            k.ndata[0][0].noriX = 10.0;
        }
        // Without entries on the second side the result rests on the first side alone.
        k.num[1] = 0;
        EXPECT_EQ(k.IsNoriOK(), c.ok) << c.edge;
    }
}

// Side 0 has three entries and answers with its last, 4.0. Side 1 has just one, and the answer is
// then the first entry of side 0, 5.5, not its own 9.0 and not the other side's edge of 4.0.
TEST(KekkaData, RoadEdgeHeightFallsBackToTheOtherSide) {
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    k.num[0] = 3;
    k.data[0][0].h2 = 5.5;
    k.data[0][2].h2 = 4.0;
    k.num[1] = 1;
    k.data[1][0].h2 = 9.0;
    EXPECT_DOUBLE_EQ(k.GetRoadEdgeH(1), 5.5);
    EXPECT_DOUBLE_EQ(k.GetRoadEdgeH(0), 4.0);
}

// Given null, Round works to six decimals, so PH goes from 1.23456789 to 1.234568, while the
// station keeps all its digits. Only entries below num are touched.
TEST(KekkaData, RoundUsesTheXYPrecision) {
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    k.sta = 1.23456789;
    k.PH = 1.23456789;
    k.num[0] = 1;
    k.data[0][0].d = 2.0000004;
    k.data[0][1].d = 2.0000004; // beyond the count: stays
    k.Round(nullptr);
    EXPECT_DOUBLE_EQ(k.sta, 1.23456789);
    EXPECT_DOUBLE_EQ(k.PH, 1.234568);
    EXPECT_DOUBLE_EQ(k.data[0][0].d, 2.0);
    EXPECT_DOUBLE_EQ(k.data[0][1].d, 2.0000004);
}

TEST(SlopeOP3Data, RectAndTierEdge) {
    TPolylineList cur(true), other(true);
    TMakePolyline& a = cur.Items(cur.Add());
    a.AddPoint(1.5, 10, 0);
    a.AddPoint(2.0, 12, 0);
    TMakePolyline& b = other.Items(other.Add());
    b.AddPoint(4.0, 20, 0);
    b.AddPoint(6.0, 21, 0);
    // The order of the two lists matters: the rectangle comes from the first list alone, so the
    // points at x 4 and 6 don't widen it, while the edge found below lies in the second.
    T3dNorimenOP3Data d{&cur, &other};
    TRectX r;
    ASSERT_TRUE(d.GetRect(r));
    EXPECT_DOUBLE_EQ(r.dX1, 1.5);
    EXPECT_DOUBLE_EQ(r.dX2, 2.0);
    EXPECT_DOUBLE_EQ(r.dY1, 10);
    EXPECT_DOUBLE_EQ(r.dY2, 12);
    // With dHaba 3 only the polyline starting at 4 counts: its start (1 away).
    double x = 0, y = 0;
    ASSERT_TRUE(d.SearchNrKdnEdge(3.0, x, y));
    EXPECT_DOUBLE_EQ(x, 4.0);
    EXPECT_DOUBLE_EQ(y, 20.0);
    T3dNorimenOP3Data none;
    EXPECT_FALSE(none.GetRect(r));
    EXPECT_FALSE(none.SearchNrKdnEdge(3.0, x, y));
}

// The last two arguments of AddArea, 2.0 and 3.0, are distances without a sign. Block 0 holds the
// left side and gets -2.0, block 1 the right side and gets 3.0.
TEST(PlanHeightLines, OneAreaGivesOneItemPerSideOverTheWholeRoute) {
    RoadFixture f(100, 10, 0);
    f.AddArea(0, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}, 1, 1.0, 0, 2.0, 3.0);
    auto h = MakePhHei(f.Syu(), f.Ofk());
    ASSERT_EQ(h->BlockCount(), 2);
    for (int b = 0; b < 2; ++b) {
        ASSERT_EQ(h->GetDataCounts(b), 1);
        const TTeskHEI_DATA& it = h->GetBlocks(b)->DATA[0];
        EXPECT_DOUBLE_EQ(it.lsta1, 0);
        EXPECT_DOUBLE_EQ(it.lsta2, 100);
        EXPECT_DOUBLE_EQ(it.d1, b == 0 ? -2.0 : 3.0);
        EXPECT_DOUBLE_EQ(it.d2, b == 0 ? -2.0 : 3.0);
        EXPECT_EQ(it.mode, 0);
    }
}

// The item of the first area stops 1e-6 short of station 40, where the second begins, so that
// station 40 belongs to the second item alone and yields its 4.0.
TEST(PlanHeightLines, TwoAreasLeaveAGapOfOneMillionth) {
    RoadFixture f(100, 10, 0);
    f.AddArea(0, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}, 1, 1.0, 0, 2.0, 3.0);
    f.AddArea(40, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}, 1, 1.0, 0, 1.0, 4.0);
    auto h = MakePhHei(f.Syu(), f.Ofk());
    ASSERT_EQ(h->BlockCount(), 2);
    ASSERT_EQ(h->GetDataCounts(1), 2);
    const TTeskHEI_DATA* d = h->GetBlocks(1)->DATA;
    EXPECT_DOUBLE_EQ(d[0].lsta1, 0);
    EXPECT_NEAR(d[0].lsta2, 40 - 1e-6, 1e-12);
    EXPECT_DOUBLE_EQ(d[1].lsta1, 40);
    EXPECT_DOUBLE_EQ(d[1].lsta2, 100);
    EXPECT_DOUBLE_EQ(d[1].d1, 4.0);
    EXPECT_DOUBLE_EQ(h->GetBlocks(0)->DATA[1].d1, -1.0);
}

TEST(PlanHeightLines, NoWidthBlockGivesNoBlocks) {
    RoadFixture f(100, 10, 0);
    // The result is dereferenced without a check: a missing width block must still give an object,
    // only one without blocks.
    EXPECT_EQ(MakePhHei(f.Syu(), nullptr)->BlockCount(), 0);
}

// Each area gets its own list entry, with one block for the centre and one per component: 1 + 2 +
// 1 = 4 for the first area and 1 + 1 + 1 = 3 for the second. Component widths add up outwards, so
// the outer left line lies 3.0 + 1.0 = 4 m from the centre.
TEST(AreaHeiList, BlocksPerComponentWithAreaRanges) {
    RoadFixture f(100, 10, 0);
    f.AddArea(0, {{16, 3.0, -2, 0}, {32, 1.0, -4, 0}}, {{16, 3.5, -2, 0}});
    f.AddArea(60, {{16, 3.0, -2, 0}}, {{16, 3.5, -2, 0}});
    std::vector<std::unique_ptr<THeiData>> list;
    MakeAreaHeiList(f.Syu(), f.Ofk(), list);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0]->BlockCount(), 4); // centre, two left, one right
    EXPECT_EQ(list[1]->BlockCount(), 3);
    // Left component 1 (block 2) is the outermost: 4 m to the left.
    double kx = 0;
    int code = 0;
    kx = list[0]->CalcHanare(2, 30, code);
    EXPECT_NEAR(std::fabs(kx), 4.0, 1e-9);
    EXPECT_NEAR(std::fabs(list[0]->CalcHanare(3, 30, code)), 3.5, 1e-9);
    EXPECT_DOUBLE_EQ(list[0]->GetBlocks(0)->Ssta, 0);
    // The centre block runs right up to the next area at 60, while a component block stops 1e-6
    // before it.
    EXPECT_DOUBLE_EQ(list[0]->GetBlocks(0)->Esta, 60);
    EXPECT_NEAR(list[0]->GetBlocks(3)->Esta, 60 - 1e-6, 1e-12);
    EXPECT_DOUBLE_EQ(list[1]->GetBlocks(2)->Ssta, 60);
    EXPECT_DOUBLE_EQ(list[1]->GetBlocks(2)->Esta, 100);
    FreeAreaHeiList(list);
    EXPECT_TRUE(list.empty());
}

// Without an alignment the call returns 2001 and leaves the caller's station as it was.
TEST(NearestCross, NoAlignmentData) {
    double sta = 5;
    const double range[2] = {0, 0};
    const double pnt[3] = {0, 0, 0};
    EXPECT_EQ(NearestCrossSta(nullptr, nullptr, range, pnt, sta), 2001);
    EXPECT_DOUBLE_EQ(sta, 5);
}

// The centre line runs along the x axis, so a line through (37.5, 8) at a right angle to it meets
// it at station 37.5. Starting from -1 shows that the station was really written.
TEST(NearestCross, PerpendicularLineMeetsTheCentreLineAtItsStation) {
    RoadFixture f(100, 10, 0);
    double sta = -1;
    const double range[2] = {0, 0};
    const double pnt[3] = {37.5, 8.0, M_PI / 2};
    ASSERT_EQ(NearestCrossSta(f.Syu(), nullptr, range, pnt, sta), 0);
    EXPECT_NEAR(sta, 37.5, 1e-7);
}

// Area -1 makes the call return with the record untouched, so PHD keeps 1.25. With area 0 the same
// line is intersected, meets neither height line and sets all three values of both sides to
// kOW3HMissing.
TEST(FhPoints, NoAreaChangesNothingAndAMissedLineGivesMissingValues) {
    RoadFixture f(100, 10, 1.0);
    f.AddArea(0, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}, 1, 1.0, 0, 2.0, 3.0);
    auto ph = MakePhHei(f.Syu(), f.Ofk());
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    k.AreaNo = -1;
    k.PHD[0] = 1.25;
    const double along[3] = {50, 30, 0}; // parallel to the lines, 30 m away
    CalcFhPoints(f.Syu(), f.Jsf(), f.Ofk(), ph->Memory(), along, k);
    EXPECT_DOUBLE_EQ(k.PHD[0], 1.25);
    k.AreaNo = 0;
    CalcFhPoints(f.Syu(), f.Jsf(), f.Ofk(), ph->Memory(), along, k);
    for (int lr = 0; lr < 2; ++lr) {
        EXPECT_EQ(k.PHD[lr], kOW3HMissing);
        EXPECT_EQ(k.LRPH[lr], kOW3HMissing);
        EXPECT_EQ(k.StaFH[lr], kOW3HMissing);
    }
}

TEST(FhPoints, SectionLineMeetsBothPlannedHeightLines) {
    RoadFixture f(100, 10, 1.0);
    f.AddArea(0, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}, 1, 1.0, 0, 2.0, 3.0);
    auto ph = MakePhHei(f.Syu(), f.Ofk());
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    k.AreaNo = 0;
    k.x = 50;
    k.y = 0;
    k.Shift = 0;
    const double across[3] = {50, 0, M_PI / 2};
    CalcFhPoints(f.Syu(), f.Jsf(), f.Ofk(), ph->Memory(), across, k);
    // 2 m to one side and 3 m to the other; the profile is 10 + 1 % at 50.
    EXPECT_NEAR(std::fabs(k.PHD[0]), 2.0, 1e-7);
    EXPECT_NEAR(std::fabs(k.PHD[1]), 3.0, 1e-7);
    // The opposite signs show that the two points lie on different sides of the centre, which the
    // absolute values above leave open.
    EXPECT_LT(k.PHD[0] * k.PHD[1], 0);
    EXPECT_NEAR(k.LRPH[0], 10.5, 1e-9);
    EXPECT_NEAR(k.LRPH[1], 10.5, 1e-9);
}

} // namespace
} // namespace kel
