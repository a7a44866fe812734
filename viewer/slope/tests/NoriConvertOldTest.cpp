/*
 * Runs the old-form conversion of slope heads into offset lines and profile blocks over a straight
 * 100-unit road, and checks single rows and points of the result. The tests set up heads at chosen
 * stations, convert them through one shared helper and read the lines by row, seven rows to a
 * tier. Where neighbouring heads change between types 0 and 1, boundary heads are expected midway,
 * and the last test checks the function that makes them directly.
 */
#include "viewer/slope/NoriConvert.h"

#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/tests/SlopeHeads.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using test::AddHead;
using test::RoadFixture;

struct Old {
    std::unique_ptr<THeiData> hei;
    std::unique_ptr<TJsfData> jsf;
    // The reference points into hei, so it is valid only while this object lives; callers check
    // Items(row) before indexing.
    const TTeskHEI_DATA& Item(int row, int i) const { return hei->GetBlocks(row)->DATA[i]; }
    int Items(int row) const { return hei->GetDataCounts(row); }
};

// The range is widened by 1e-6 at both ends so that heads at exactly 0 and 100 lie inside it. A
// headCount of 0 stands for the real number of heads.
Old ConvertOld(RoadFixture& f, const TNorimen& n, int maxTiers, bool opt1 = true, int headCount = 0) {
    Old o;
    o.hei = Nori2Hei_Core(f.Syu(), n, -1e-6, 100 + 1e-6, 1, maxTiers, headCount ? headCount : n.Count(), true,
                          opt1, false, true, o.jsf, 3);
    return o;
}

TEST(OldFormConverter, CutToFillGetsAveragedBoundaryHeads) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    TNoriHead& a = AddHead(n, 0, 1, 0, 1, 1.0);
    a.SetOD(1, 3);
    a.SetOH(1, 10);
    TNoriHead& b = AddHead(n, 100, 1, 1, 1, 1.0);
    b.SetOD(1, 5);
    b.SetOH(1, 12);
    Old o = ConvertOld(f, n, 1);
    // Seven lines into the first boundary head and seven out of the second.
    for (int k = 0; k < 7; ++k) {
        // Stops the test before item 1 is read from a row that is too short.
        ASSERT_EQ(o.Items(k), 2) << k;
        const TTeskHEI_DATA& cut = o.Item(k, 0);
        EXPECT_STREQ(cut.comment, "\x90\xd8");
        EXPECT_NEAR(cut.lsta2, 50 - 1e-6, 1e-9);
        EXPECT_DOUBLE_EQ(cut.d2, 5); // road edge 4 on average, plus the margin
        const TTeskHEI_DATA& fill = o.Item(k, 1);
        EXPECT_STREQ(fill.comment, "\x90\xb7");
        EXPECT_NEAR(fill.lsta1, 50 + 1e-6, 1e-9);
        EXPECT_DOUBLE_EQ(fill.d1, 5);
    }
    TJsfBlock* p = o.jsf->GetData(0);
    // Two heads, two boundary heads and two further points; indexes 2 and 3 are the boundary pair,
    // at the mean height (10 + 12) / 2 = 11.
    ASSERT_EQ(p->DataCount(), 6);
    EXPECT_DOUBLE_EQ(p->Data()[2].hyoko, 11);
    EXPECT_DOUBLE_EQ(p->Data()[3].hyoko, 11);
    EXPECT_EQ(p->Data()[2].InpFlg, 0);
}

TEST(OldFormConverter, NoBoundaryHeadsNextToAHeadWithoutSlope) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 1);
    AddHead(n, 100, 1, 2, 1);
    Old o = ConvertOld(f, n, 1);
    EXPECT_EQ(o.Items(0), 0);
    // Two heads plus two further points, so no boundary pair was added.
    EXPECT_EQ(o.jsf->GetData(0)->DataCount(), 4);
}

TEST(OldFormConverter, WithoutOption1AMissingTierLiesAtTheOuterFootPlusBerms) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 2);
    AddHead(n, 100, 1, 0, 1);
    Old o = ConvertOld(f, n, 2, false);
    // Rows 7 to 13 belong to tier 2, which the head at 100 lacks: its first two lines meet at 15
    // and the others follow 1 apart.
    const double want[7] = {15, 15, 16, 17, 18, 19, 20};
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(o.Items(7 + k), 1) << k;
        EXPECT_DOUBLE_EQ(o.Item(7 + k, 0).lsta1, 0);
        EXPECT_DOUBLE_EQ(o.Item(7 + k, 0).lsta2, 100);
        EXPECT_DOUBLE_EQ(o.Item(7 + k, 0).d2, want[k]) << k;
    }
}

TEST(OldFormConverter, ATierVanishingAtABoundaryHeadEndsThere) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    AddHead(n, 0, 1, 0, 2);
    AddHead(n, 100, 1, 1, 2);
    Old o = ConvertOld(f, n, 2);
    // Tier 2 of the cut head runs into the first boundary head (flag 2).
    ASSERT_EQ(o.Items(7), 2);
    const TTeskHEI_DATA& it = o.Item(7, 0);
    EXPECT_NEAR(it.lsta2, 50 - 1e-6, 1e-9);
    EXPECT_EQ(static_cast<unsigned char>(it.comment[39]), 2);
    EXPECT_DOUBLE_EQ(o.Item(8, 0).d2, 15); // the foot line closes onto the slope start
    for (int k = 2; k < 7; ++k)
        EXPECT_EQ(o.Items(7 + k), 0);
    // Its profile point at the boundary head keeps its station.
    TJsfBlock* p = o.jsf->GetData(7);
    EXPECT_NEAR(p->Data()[2].sta, 50 - 1e-6, 1e-9);
    for (int b = 0; b < o.jsf->BlockCount(); ++b) {
        TJsfBlock* q = o.jsf->GetData(b);
        for (int i = 0; i < q->DataCount(); ++i)
            EXPECT_EQ(q->Data()[i].vcl, 0);
    }
}

TEST(OldFormConverter, BoundaryHeadsBeyondTheFirstReservation) {
    RoadFixture f(100, 0, 0);
    TNorimen n;
    for (int i = 0; i <= 50; ++i)
        AddHead(n, 2.0 * i, 1, i % 2, 1, 0.5);
    Old o = ConvertOld(f, n, 1, true, 1);
    // The 51 heads alternate in type, giving 50 changes with two items each; the profile holds 51
    // + 100 heads plus two points.
    EXPECT_EQ(o.Items(0), 100);
    EXPECT_EQ(o.jsf->GetData(0)->DataCount(), 151 + 2);
}

TEST(OldFormConverter, MidBoundaryHeads) {
    TNoriHead a, b;
    a.Setsta(10);
    a.SetPata(0, 1);
    a.SetOD(0, -4);
    a.SetOH(0, 2);
    a.Setyoyuu(0, 0.5);
    b.Setsta(20);
    b.SetPata(0, 0);
    b.SetOD(0, -6);
    b.SetOH(0, 4);
    b.Setyoyuu(0, 1.5);
    std::unique_ptr<TNoriHead> h1, h2;
    // With the last argument true only h1 is made, at the exact middle; with false the pair stands
    // 1e-6 to either side.
    ASSERT_TRUE(MakeMidBoundary(0, a, b, h1, h2, true));
    ASSERT_TRUE(h1);
    EXPECT_FALSE(h2);
    EXPECT_DOUBLE_EQ(h1->sta(), 15);
    EXPECT_DOUBLE_EQ(h1->GetYoyuu(0), 0.5); // the previous one is not cut
    // Mean offset -5, moved outward by the margin of a: -5 - 0.5. On this side outward is
    // negative; h2 below takes the margin of b, giving -6.5.
    EXPECT_DOUBLE_EQ(h1->GetOD(0), -5.5);
    EXPECT_DOUBLE_EQ(h1->GetOH(0), 3);
    EXPECT_EQ(h1->GetPata(0), 99);
    ASSERT_TRUE(MakeMidBoundary(0, a, b, h1, h2, false));
    EXPECT_DOUBLE_EQ(h1->sta(), 15 - 1e-6);
    EXPECT_DOUBLE_EQ(h2->sta(), 15 + 1e-6);
    EXPECT_DOUBLE_EQ(h2->GetOD(0), -6.5);
    b.SetPata(0, 1);
    // Equal types need no boundary, and the h1 left from the call before is cleared.
    EXPECT_FALSE(MakeMidBoundary(0, a, b, h1, h2, true));
    EXPECT_FALSE(h1);
}

} // namespace
} // namespace kel
