#include "viewer/slope/NoriConvert.h"

#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/tests/SlopeHeads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

using test::AddHead;
using test::RoadFixture;

struct Conv {
    std::unique_ptr<THeiData> hei;
    std::unique_ptr<TJsfData> jsf;
};

Conv Convert(RoadFixture& f, const TNorimen& n, int maxTiers, bool changeSeg = false, int km = 3,
             int headCount = 0, bool midExact = false) {
    Conv c;
    c.hei = Nori2Hei_CoreX(f.Syu(), nullptr, nullptr, n, -1e-6, 100 + 1e-6, 1, maxTiers,
                           headCount ? headCount : n.Count(), false, changeSeg, c.jsf, km, nullptr, false,
                           nullptr, midExact);
    return c;
}

const TTeskHEI_DATA& Item(const Conv& c, int row, int i) {
    return const_cast<THeiData&>(*c.hei).GetBlocks(row)->DATA[i];
}
int Items(const Conv& c, int row) {
    return c.hei->GetDataCounts(row);
}
int Code(const TTeskHEI_DATA& it) {
    return static_cast<unsigned char>(it.comment[39]);
}

TEST(NewFormConverter, OneTierEachGivesStraightSlopeStartAndFoot) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 0, 1).Getdata(1, 0)->noriY = 6; // the slope start moves out by 1 m
    Conv c = Convert(f, n, 1);
    ASSERT_EQ(c.hei->BlockCount(), 7);
    ASSERT_EQ(Items(c, 0), 1);
    ASSERT_EQ(Items(c, 1), 1);
    for (int k = 2; k < 7; ++k)
        EXPECT_EQ(Items(c, k), 0) << k;
    const TTeskHEI_DATA& a = Item(c, 0, 0);
    EXPECT_STREQ(a.comment, "\x90\xd8");
    EXPECT_EQ(Code(a), 0);
    EXPECT_DOUBLE_EQ(a.lsta1, 0);
    EXPECT_DOUBLE_EQ(a.d1, 5);
    EXPECT_DOUBLE_EQ(a.lsta2, 100);
    EXPECT_DOUBLE_EQ(a.d2, 6);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(Item(c, 1, 0).mode, 0);
    // Profiles: the slope start at 100 at both heads, first and last points
    // at the alignment's ends.
    ASSERT_TRUE(c.jsf);
    TJsfBlock* b = c.jsf->GetData(0);
    ASSERT_EQ(b->DataCount(), 4);
    EXPECT_DOUBLE_EQ(b->Data()[0].sta, 0);
    EXPECT_DOUBLE_EQ(b->Data()[1].hyoko, 100);
    EXPECT_EQ(b->Data()[1].InpFlg, 0x1000);
    EXPECT_DOUBLE_EQ(c.jsf->GetData(1)->Data()[2].hyoko, 97);
}

TEST(NewFormConverter, AnAppearingTierRunsFromItsCrossingOnTheFootLine) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 2);
    AddHead(n, 100, 1, 0, 3);
    Conv c = Convert(f, n, 3);
    ASSERT_EQ(c.hei->BlockCount(), 21);
    // Tier 2 (P's last): the foot line from 18 to 28 meets its berm end at
    // 23 halfway: slope start and foot to the crossing, then all seven lines.
    ASSERT_EQ(Items(c, 7), 2);
    EXPECT_DOUBLE_EQ(Item(c, 7, 0).lsta2, 50);
    EXPECT_DOUBLE_EQ(Item(c, 7, 0).d2, 15);
    EXPECT_DOUBLE_EQ(Item(c, 8, 0).d2, 18);
    EXPECT_EQ(Code(Item(c, 7, 0)), 0);
    EXPECT_EQ(Code(Item(c, 7, 1)), 16);
    ASSERT_EQ(Items(c, 13), 1);
    EXPECT_DOUBLE_EQ(Item(c, 13, 0).lsta1, 50);
    EXPECT_DOUBLE_EQ(Item(c, 13, 0).d1, 23);
    EXPECT_DOUBLE_EQ(Item(c, 13, 0).d2, 23);
    // Tier 3 begins where the foot line reaches its start offset 25 (70 %).
    ASSERT_EQ(Items(c, 14), 1);
    ASSERT_EQ(Items(c, 15), 1);
    for (int row : {14, 15}) {
        const TTeskHEI_DATA& it = Item(c, row, 0);
        EXPECT_NEAR(it.lsta1, 70, 1e-9);
        EXPECT_DOUBLE_EQ(it.lsta2, 100);
        EXPECT_NEAR(it.d1, 25, 1e-9);
        EXPECT_DOUBLE_EQ(it.d2, row == 14 ? 25 : 28);
        EXPECT_EQ(Code(it), 1);
    }
    for (int row = 16; row < 21; ++row)
        EXPECT_EQ(Items(c, row), 0);
    // Its profile gains the crossing point at 70.
    TJsfBlock* b = c.jsf->GetData(14);
    ASSERT_EQ(b->DataCount(), 5);
    EXPECT_NEAR(b->Data()[2].sta, 70, 1e-9);
    EXPECT_DOUBLE_EQ(b->Data()[3].sta, 100);
    EXPECT_DOUBLE_EQ(b->Data()[3].hyoko, 102);
}

TEST(NewFormConverter, CutToFillGetsBoundaryHeadsAtTheMidpoint) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1, 1.5);
    AddHead(n, 100, 1, 1, 1, 1.5);
    Conv c = Convert(f, n, 1);
    for (int row : {0, 1}) {
        ASSERT_EQ(Items(c, row), 2) << row;
        const TTeskHEI_DATA& cut = Item(c, row, 0);
        EXPECT_STREQ(cut.comment, "\x90\xd8");
        EXPECT_EQ(Code(cut), 2);
        EXPECT_DOUBLE_EQ(cut.lsta1, 0);
        EXPECT_NEAR(cut.lsta2, 50 - 1e-6, 1e-9);
        EXPECT_DOUBLE_EQ(cut.d2, 1.5); // the road edge (0 without widths) plus the margin
        const TTeskHEI_DATA& fill = Item(c, row, 1);
        EXPECT_STREQ(fill.comment, "\x90\xb7");
        EXPECT_EQ(Code(fill), 1);
        EXPECT_NEAR(fill.lsta1, 50 + 1e-6, 1e-9);
        EXPECT_DOUBLE_EQ(fill.d1, 1.5);
        EXPECT_DOUBLE_EQ(fill.lsta2, 100);
    }
    TJsfBlock* b = c.jsf->GetData(0);
    ASSERT_EQ(b->DataCount(), 6);
    EXPECT_EQ(b->Data()[2].InpFlg, 0x1000);
    EXPECT_EQ(b->Data()[3].InpFlg, 0x1001);
    EXPECT_DOUBLE_EQ(b->Data()[2].hyoko, 0);
    // Exactly at the midpoint with bMidExact.
    Conv e = Convert(f, n, 1, false, 3, 0, true);
    EXPECT_DOUBLE_EQ(Item(e, 0, 0).lsta2, 50);
}

TEST(NewFormConverter, NoBoundaryHeadsNextToAHeadWithoutSlope) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 2, 1);
    Conv c = Convert(f, n, 1);
    EXPECT_EQ(Items(c, 0), 0);
    EXPECT_EQ(c.jsf->GetData(0)->DataCount(), 4);
}

TEST(NewFormConverter, KindsNotSelectedGiveNoItemsAndNoPoints) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 1, 1);
    AddHead(n, 50, 1, 1, 1);
    AddHead(n, 100, 1, 0, 1);
    Conv c = Convert(f, n, 1, false, 1);
    // Only the cut head and the boundary head next to it give points.
    ASSERT_EQ(Items(c, 0), 1);
    EXPECT_EQ(Code(Item(c, 0, 0)), 1);
    EXPECT_EQ(c.jsf->GetData(0)->DataCount(), 2 + 3);
    EXPECT_EQ(Convert(f, n, 1, false, 5).jsf, nullptr);
}

TEST(NewFormConverter, BoundaryHeadsBeyondTheFirstReservation) {
    // 51 heads alternating between cut and fill: 100 boundary heads, far
    // beyond 10 x 1 + 30 entries.
    RoadFixture f(100, 0, 0);
    TNorimen n;
    for (int i = 0; i <= 50; ++i)
        AddHead(n, 2.0 * i, 1, i % 2, 1, 0.5);
    Conv c = Convert(f, n, 1, false, 3, 1);
    EXPECT_EQ(Items(c, 0), 100);
    EXPECT_EQ(c.jsf->GetData(0)->DataCount(), 151 + 2);
}

// Tier 2 (rows 7 to 13) between heads of 3 and 2, 1 and 3, 3 and 1 tiers:
// the states where a tier ends before the second head, starts and runs
// in, or runs out in two steps. Items per row as (start, d1, end, d2, code).
TEST(NewFormConverter, TierStatesOfUnequalHeads) {
    struct Want {
        double s1, d1, s2, d2;
        int code;
    };
    struct Case {
        int nP, nC;
        int row;
        std::vector<Want> items;
    } cases[] = {
        // State 2: all seven lines to the crossing at 50, the start and foot on.
        {3, 2, 7, {{0, 15, 50, 15, 32}, {50, 15, 100, 15, 0}}},
        {3, 2, 13, {{0, 23, 50, 23, 32}}},
        {3, 2, 8, {{0, 18, 50, 18, 32}, {50, 18, 100, 18, 0}}},
        // State 17: the start appears at 35, the whole tier at 75.
        {1, 3, 7, {{35, 15, 75, 15, 1}, {75, 15, 100, 15, 16}}},
        {1, 3, 8, {{35, 15, 75, 18, 1}, {75, 18, 100, 18, 16}}},
        {1, 3, 13, {{75, 23, 100, 23, 16}}},
        // State 34: the whole tier to 25, the start and foot to 65.
        {3, 1, 7, {{0, 15, 25, 15, 32}, {25, 15, 65, 15, 2}}},
        {3, 1, 8, {{0, 18, 25, 18, 32}, {25, 18, 65, 15, 2}}},
        {3, 1, 12, {{0, 22, 25, 22, 32}}},
    };
    for (const Case& c : cases) {
        RoadFixture f(100, 0, 0);
        TNorimen n;
        AddHead(n, 0, 1, 0, c.nP);
        AddHead(n, 100, 1, 0, c.nC);
        Conv v = Convert(f, n, 3);
        ASSERT_EQ(Items(v, c.row), static_cast<int>(c.items.size()))
            << c.nP << "/" << c.nC << " row " << c.row;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const TTeskHEI_DATA& it = Item(v, c.row, static_cast<int>(i));
            const Want& w = c.items[i];
            EXPECT_NEAR(it.lsta1, w.s1, 1e-9) << c.nP << "/" << c.nC << " row " << c.row << " #" << i;
            EXPECT_NEAR(it.d1, w.d1, 1e-9) << c.nP << "/" << c.nC << " row " << c.row << " #" << i;
            EXPECT_NEAR(it.lsta2, w.s2, 1e-9) << c.nP << "/" << c.nC << " row " << c.row << " #" << i;
            EXPECT_NEAR(it.d2, w.d2, 1e-9) << c.nP << "/" << c.nC << " row " << c.row << " #" << i;
            EXPECT_EQ(Code(it), w.code) << c.nP << "/" << c.nC << " row " << c.row << " #" << i;
        }
    }
}

TEST(SegmentCrossing, SharedEndsAndCrossings) {
    TNoriStaPnt x;
    ASSERT_TRUE(CrossSegments({0, 0}, {10, 10}, {0, 10}, {10, 0}, x));
    EXPECT_DOUBLE_EQ(x.s, 5);
    EXPECT_DOUBLE_EQ(x.d, 5);
    ASSERT_TRUE(CrossSegments({0, 0}, {10, 10}, {10, 10}, {20, 0}, x));
    EXPECT_DOUBLE_EQ(x.s, 10);
    EXPECT_FALSE(CrossSegments({0, 0}, {10, 10}, {0, 1}, {10, 11}, x));
    EXPECT_FALSE(CrossSegments({0, 0}, {1, 1}, {5, 0}, {6, -1}, x));
}

} // namespace
} // namespace kel
