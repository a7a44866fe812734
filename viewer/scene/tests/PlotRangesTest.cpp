// Drawing ranges of a line on an offset line (noses, zero-width elements,
// exclusions) and shifted offset-line blocks.
#include "viewer/scene/PlotRanges.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kel;

namespace {

std::vector<std::pair<double, double>> Ranges(const TStaRange& r) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < r.Count(); ++i)
        out.emplace_back(r[i].ssta(), r[i].esta());
    return out;
}

using Items = std::vector<std::array<double, 4>>; // lsta1, d1, lsta2, d2

// Offset lines of an area with one left line (Lnn = 1): block 0 the centre,
// block 1 the left line, blocks 2.. the right lines.
struct Area {
    THeiData hei;
    explicit Area(const std::vector<Items>& blocks) {
        hei.SetBlockCount(static_cast<int32_t>(blocks.size()));
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            TTeskHEI_BLOCK& blk = *hei.GetBlocks(static_cast<int>(b));
            HeiBlockSetDataCount(blk, static_cast<int32_t>(blocks[b].size()));
            for (std::size_t k = 0; k < blocks[b].size(); ++k) {
                blk.DATA[k].lsta1 = blocks[b][k][0];
                blk.DATA[k].d1 = blocks[b][k][1];
                blk.DATA[k].lsta2 = blocks[b][k][2];
                blk.DATA[k].d2 = blocks[b][k][3];
            }
        }
    }
    TTeskHEI& raw() {
        FRaw.hnn = hei.BlockCount();
        FRaw.Block = hei.Block();
        return FRaw;
    }
    TTeskHEI FRaw{};
};

TEST(PlotRanges, NoNosesNoExclusions) {
    Area a({{{0, 0, 100, 0}}, {{0, -3, 100, -3}}, {{0, 3, 100, 3}}});
    TPlotRangeSource src;
    TStaRange r;
    MakePlotRage2(src, r, &a.raw(), 2, 1, 10, 90);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{10, 90}}));
}

TEST(PlotRanges, NoseBandsAndExclusions) {
    Area a({{{0, 0, 200, 0}}, {{0, -3, 200, -3}}, {{0, 3, 200, 3}}, {{0, 6, 200, 6}}});
    TStaRange right, ex;
    // Applies to positions 2 .. 3: line 2 (position 2) keeps it, line 3
    // (position 3) too; position 1 is outside.
    right.Add(20, 40, 3 << 16, 2 << 16);
    right.Add(60, 70, 2 << 16, 2 << 16);
    ex.Add(150, 160);
    TPlotRangeSource src;
    src.NoseRange[1] = &right;
    src.ExcludeRangeRD = &ex;
    TStaRange r;
    MakePlotRage2(src, r, &a.raw(), 3, 1, 0, 200);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{0, 60}, {70, 150}, {160, 200}}));
    MakePlotRage2(src, r, &a.raw(), 2, 1, 0, 200);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{0, 150}, {160, 200}}));
    // The centre line (position 1) is on the left: the right noses do not apply.
    MakePlotRage2(src, r, &a.raw(), 0, 1, 0, 200);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{0, 150}, {160, 200}}));
}

TEST(PlotRanges, ZeroWidthElementsSuppressCoincidingSegments) {
    // Block 3 coincides with block 2 on its first item only.
    const Items line2{{0, 3, 50, 3}, {50, 3, 100, 3}};
    Area a({{{0, 0, 100, 0}}, {{0, -3, 100, -3}}, line2, {{0, 3, 50, 3}, {50, 3, 100, 4}}});
    TPlotRangeSource src;
    src.WidthKind = [](int fk) { return fk == 2 ? kWidthKindLane : 5; };
    TStaRange r;
    // Line 2 is a lane, its right neighbour 3 is not.
    MakePlotRage2(src, r, &a.raw(), 2, 1, 0, 100);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{50, 100}}));
    // Different item counts are never compared.
    Area b({{{0, 0, 100, 0}}, {{0, -3, 100, -3}}, line2, {{0, 3, 100, 3}}});
    MakePlotRage2(src, r, &b.raw(), 2, 1, 0, 100);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{0, 100}}));
    // The centre line is never compared.
    Area c({{{0, 0, 100, 0}}, {{0, 0, 100, 0}}, {{0, 0, 100, 0}}});
    MakePlotRage2(src, r, &c.raw(), 0, 1, 0, 100);
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{0, 100}}));
}

TEST(PlotRanges, OffsetHei) {
    Area a({{{0, 1, 50, 2}, {50, 2, 90, 2}}, {}});
    TTeskHEI_BLOCK& src = *a.hei.GetBlocks(0);
    std::strcpy(src.Comment, "edge");
    src.Flg = 1;
    src.Ssta = 5;
    src.DATA[1].comment[39] = static_cast<char>(0xA3);
    OffsetHei(a.hei, 1, *a.hei.GetBlocks(0), 0.5);
    const TTeskHEI_BLOCK& b = *a.hei.GetBlocks(1);
    ASSERT_EQ(static_cast<int>(b.NN), 2);
    const double d1 = b.DATA[0].d1, d2 = b.DATA[1].d2, s2 = b.DATA[1].lsta2, ss = b.Ssta;
    EXPECT_EQ(d1, 1.5);
    EXPECT_EQ(d2, 2.5);
    EXPECT_EQ(s2, 90);
    EXPECT_EQ(ss, 5);
    EXPECT_STREQ(b.Comment, "edge");
    EXPECT_EQ(static_cast<uint8_t>(b.DATA[1].comment[39]), 0xA3); // items copied whole
    try {
        OffsetHei(a.hei, 2, src, 1);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "OffsetHei : out of index");
    }
    EXPECT_THROW(OffsetHei(a.hei, -1, src, 1), ERangeError);

    // Three strands from a block of the same data.
    OffsetHei(a.hei, *a.hei.GetBlocks(0), {-0.2, 0, 0.2});
    ASSERT_EQ(a.hei.BlockCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const double d = a.hei.GetBlocks(i)->DATA[0].d1;
        EXPECT_NEAR(d, 1 + (i - 1) * 0.2, 1e-12);
    }
    // An empty source gives an empty block.
    TTeskHEI_BLOCK empty{};
    OffsetHei(a.hei, 0, empty, 1);
    EXPECT_EQ(static_cast<int>(a.hei.GetBlocks(0)->NN), 0);
}

} // namespace
