// Connecting pieces between cut and fill slope ends, and the slope edge.
#include "viewer/roadmodel/RouteSlopes.h"

#include "core/base/TextHelpers.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

// One slope item as the tests state it: value d1 at station s1 running to value d2 at station s2.
// Fill writes such rows into a THeiData and Items reads them back, so input and expectation use
// the same four numbers.
struct Item {
    double s1, d1, s2, d2;
};

void Fill(THeiData& h, const char* kind, const std::vector<Item>& items) {
    h.SetBlockCount(1);
    h.SetDataCounts(0, static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        TTeskHEI_DATA& d = h.GetBlocks(0)->DATA[i];
        // The whole field is zeroed before the kind, at most 39 bytes of it, is copied in, so
        // nothing undefined stands behind the text.
        std::memset(d.comment, 0, sizeof d.comment);
        StrPLCopyAnsi(d.comment, sizeof d.comment, kind, 39);
        d.lsta1 = items[i].s1;
        d.d1 = items[i].d1;
        d.lsta2 = items[i].s2;
        d.d2 = items[i].d2;
        d.mode = HeiModeOf(d.d1, d.d2);
    }
}

// A straight grade from (0, z0) to (1000, z1).
void Grade(TJsfData& j, double z0, double z1) {
    j.SetBlockCount(1);
    j.SetDataCount(0, 2);
    TTeskJSF_DATA* p = j.Block()[0].Data;
    p[0].sta = 0;
    p[0].hyoko = z0;
    p[1].sta = 1000;
    p[1].hyoko = z1;
}

// An output without blocks gives an empty vector, because block 0 must not be touched then; tests
// can compare the size in both cases.
std::vector<Item> Items(THeiData& h) {
    std::vector<Item> v;
    if (h.BlockCount() == 0)
        return v;
    const TTeskHEI_BLOCK* b = h.GetBlocks(0);
    for (int i = 0; i < b->NN; ++i)
        v.push_back({b->DATA[i].lsta1, b->DATA[i].d1, b->DATA[i].lsta2, b->DATA[i].d2});
    return v;
}

class LinkNori : public ::testing::Test {
protected:
    THeiData kiri, mori, out;
    TJsfData kiriJ, moriJ, outJ;
    TRDNoriOutline nori;
    void SetUp() override {
        Grade(kiriJ, 10, 20); // 10 + s / 100
        Grade(moriJ, 5, 5);
        nori.Heads = {
            {0, 0, {true, true}, {0, 0}}, {100, 0, {true, true}, {0, 0}}, {200, 0, {true, true}, {0, 0}}};
    }
    // Tests call this several times on the same out and outJ, so a call that finds nothing to join
    // has to clear what the previous call left there.
    void Link(int lr = 0) { LinkNoriHeiSide({&kiri, &kiriJ, &mori, &moriJ}, nori, lr, out, outJ); }
};

TEST_F(LinkNori, EndsWithinHalfTheToleranceMeet) {
    // The second cut item touches the first and is merged; the fill meets it.
    Fill(kiri, "切", {{0, -8, 60, -8}, {60, -8, 120, -9}});
    // The fill begins 3e-7 behind the cut's end at 120, which still counts as touching, so no
    // piece is made.
    Fill(mori, "盛", {{120.0000003, -6, 180, -6}});
    Link();
    EXPECT_EQ(out.BlockCount(), 0);
    EXPECT_EQ(outJ.BlockCount(), 0);
}

TEST_F(LinkNori, AGapGetsAPieceUnlessItBordersAHeadWithoutSlopes) {
    Fill(kiri, "切", {{0, -8, 120, -9}});
    Fill(mori, "盛", {{130, -6, 180, -6}});
    Link();
    const auto items = Items(out);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0].s1, 120);
    EXPECT_DOUBLE_EQ(items[0].d1, -9);
    EXPECT_DOUBLE_EQ(items[0].s2, 130);
    EXPECT_DOUBLE_EQ(items[0].d2, -6);
    ASSERT_EQ(outJ.BlockCount(), 1);
    ASSERT_EQ(outJ.Block()[0].nn, 2);
    EXPECT_DOUBLE_EQ(outJ.Block()[0].Data[0].sta, 120);
    EXPECT_NEAR(outJ.Block()[0].Data[0].hyoko, 11.2, 1e-9); // the cut profile at 120
    EXPECT_DOUBLE_EQ(outJ.Block()[0].Data[1].sta, 130);
    EXPECT_NEAR(outJ.Block()[0].Data[1].hyoko, 5, 1e-9); // the fill profile at 130

    // The head after the one holding 120 has no slope on this side: skipped.
    nori.Heads[2].HasSlope[0] = false;
    Link();
    EXPECT_EQ(out.BlockCount(), 0);
    // The other side is not affected.
    Link(1);
    EXPECT_EQ(Items(out).size(), 1u);
    // Inside a section range of the side the gap is bridged all the same.
    nori.Sections[0].push_back({125, 150});
    // The section starts at 125, inside the gap from 120 to 130, and outweighs Heads[2], whose
    // slope on side 0 is still switched off.
    Link();
    EXPECT_EQ(Items(out).size(), 1u);
}

TEST_F(LinkNori, AnOverlapRunsFromTheLaterStartToTheEarlierEnd) {
    Fill(kiri, "切", {{0, -8, 120, -9}});
    Fill(mori, "盛", {{110, -6, 180, -6}});
    // The fill begins at 110 and the cut ends at 120, so the piece starts with the fill's values
    // (-6, height 5) and ends with the cut's (-9, height 10 + 120 / 100 = 11.2), the reverse of
    // the gap case.
    Link();
    const auto items = Items(out);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0].s1, 110);
    EXPECT_DOUBLE_EQ(items[0].d1, -6);
    EXPECT_DOUBLE_EQ(items[0].s2, 120);
    EXPECT_DOUBLE_EQ(items[0].d2, -9);
    EXPECT_NEAR(outJ.Block()[0].Data[0].hyoko, 5, 1e-9);
    EXPECT_NEAR(outJ.Block()[0].Data[1].hyoko, 11.2, 1e-9);
}

TEST_F(LinkNori, SameKindsAndUnknownKindsAreNotJoined) {
    Fill(kiri, "切", {{0, -8, 50, -8}, {70, -8, 90, -8}});
    Fill(mori, "その他", {{100, -6, 180, -6}});
    // Two gaps are on offer: 50 to 70 between two cuts, and 90 to 100 between a cut and an item
    // that is neither cut nor fill. All heads have slopes, so the kinds alone keep them open.
    Link();
    EXPECT_EQ(out.BlockCount(), 0);
}

TEST(NoriEdge, OneItemWithFewerThanTwoHeads) {
    TRDNoriOutline nori;
    nori.Heads = {{50, 0, {true, true}, {-4, 4}}, {80, -1, {true, true}, {-9, 9}}};
    THeiData edge;
    // The head with -1 does not count, which leaves one. Its value -4 is not used either: a single
    // zero item spans the full range 0 to 500.
    MakeNoriEdge(nori, 0, 0, 500, edge);
    const auto items = Items(edge);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].s1, 0);
    EXPECT_EQ(items[0].s2, 500);
    EXPECT_EQ(items[0].d1, 0);
    EXPECT_EQ(items[0].d2, 0);
}

TEST(NoriEdge, ItemsBetweenHeadsMergedWhereTheyContinue) {
    TRDNoriOutline nori;
    // Out of order on purpose; the head at 150 is not a station of the route.
    nori.Heads = {{100, 0, {true, true}, {-5, 5}},
                  {0, 0, {true, true}, {-5, 6}},
                  {150, -1, {true, true}, {-1, 1}},
                  {200, 0, {true, true}, {-7, 5}},
                  {300, 0, {true, true}, {-9, 5}}};
    THeiData edge;
    // Sorted and without the head at 150, side 0 reads -5, -5, -7, -9 at 0, 100, 200, 300. The
    // last two pieces both fall by 0.02 per metre and become one item; the level piece before them
    // stays apart.
    MakeNoriEdge(nori, 0, 0, 300, edge);
    auto items = Items(edge);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].s1, 0);
    EXPECT_EQ(items[0].s2, 100);
    EXPECT_EQ(items[1].s1, 100);
    EXPECT_EQ(items[1].d1, -5);
    EXPECT_EQ(items[1].s2, 300);
    EXPECT_EQ(items[1].d2, -9);
    // Mode is 1 for an item whose value changes along it and 0 for a constant one, as the item of
    // side 1 below shows.
    EXPECT_EQ(edge.GetBlocks(0)->DATA[1].mode, 1);
    MakeNoriEdge(nori, 1, 0, 300, edge);
    items = Items(edge);
    ASSERT_EQ(items.size(), 2u); // 6 -> 5, then 5 constant to 300
    EXPECT_EQ(items[1].s1, 100);
    EXPECT_EQ(items[1].s2, 300);
    EXPECT_EQ(edge.GetBlocks(0)->DATA[1].mode, 0);
}

} // namespace
} // namespace kel
