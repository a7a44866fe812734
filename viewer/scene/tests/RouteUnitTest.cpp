// Route unit helpers: offset-line numbering, offsets on a block, station
// drop-downs, texture folders and the list refill.
#include "viewer/scene/RouteUnit.h"

#include "engine/roaddata/HeiData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace kel;

namespace {

TEST(RouteUnit, SplitAndJoinHeiIndex) {
    struct Case {
        int index, left, line, side;
    };
    const Case cases[] = {
        {-3, 3, -3, 0}, {0, 3, 1, -1}, {2, 3, 3, -1}, {3, 3, 0, 0}, {5, 3, 5, 1}, {0, 0, 0, 0}, {1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an output that is left unwritten fails the comparison.
        int line = 99, side = 99;
        SplitHeiIndex(c.index, c.left, line, side);
        EXPECT_EQ(line, c.line) << c.index << "/" << c.left;
        EXPECT_EQ(side, c.side) << c.index << "/" << c.left;
        // Joining the line gives the combined index back.
        EXPECT_EQ(JoinHeiIndex(line, c.left), c.index) << c.index << "/" << c.left;
    }
    EXPECT_EQ(JoinHeiIndex(3, 3), 2);
    EXPECT_EQ(JoinHeiIndex(4, 3), 4);
    EXPECT_EQ(JoinHeiIndex(-2, 3), -2);
}

// The block borrows the storage of items, so it is valid only while this object lives and items
// does not grow. The block in a copy would still point at the rows of the source.
struct Block {
    std::vector<TTeskHEI_DATA> items;
    TTeskHEI_BLOCK b{};
    // Each row is start station, start offset, end station, end offset. Flags pair with rows by
    // position, and rows beyond the end of the flag list keep a zero flag.
    explicit Block(std::vector<std::array<double, 4>> rows, std::vector<uint8_t> flags = {}) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            TTeskHEI_DATA d{};
            d.mode = 1;
            d.lsta1 = rows[i][0];
            d.d1 = rows[i][1];
            d.lsta2 = rows[i][2];
            d.d2 = rows[i][3];
            // Byte 39 of the comment carries the flag that HeiBlockOffsetFlag hands back.
            if (i < flags.size())
                d.comment[39] = static_cast<char>(flags[i]);
            items.push_back(d);
        }
        // Count and pointer are taken after the loop because push_back may move the elements.
        b.NN = static_cast<int32_t>(items.size());
        b.DATA = items.data();
    }
};

TEST(RouteUnit, OffsetsOnABlock) {
    // Two linear pieces with a gap between 100 and 150.
    Block blk({{{0, 3, 100, 5}}, {{150, -2, 250, -2}}}, {0x00, 0x5C});
    struct Case {
        double sta;
        bool found;
        int index;
        double offset;
    };
    // Offsets are interpolated: station 50 gives 3 + (5 - 3) x 50 / 100 = 4. A station 0.0000004
    // outside an element still belongs to it, 0.0000009 outside does not, and 120 falls in the
    // gap.
    const Case cases[] = {
        {0, true, 0, 3},           {50, true, 0, 4},
        {100.0000004, true, 0, 5}, {-0.0000004, true, 0, 3},
        {-0.000001, false, -1, 0}, {120, false, -1, 0},
        {200, true, 1, -2},        {250.0000009, false, -1, 0},
    };
    for (const Case& c : cases) {
        // Presetting 77 shows that a miss also writes its outputs: offset 0 and index -1.
        double off = 77;
        int idx = 77;
        EXPECT_EQ(HeiBlockOffsetIdx(&blk.b, c.sta, off, idx), c.found) << c.sta;
        EXPECT_EQ(idx, c.index) << c.sta;
        EXPECT_NEAR(off, c.offset, 1e-5) << c.sta;
        double o2 = 77;
        EXPECT_EQ(HeiBlockHeight(&blk.b, c.sta, o2), c.found);
        EXPECT_EQ(o2, off);
    }
    EXPECT_EQ(FindHeiData(nullptr, 10), -1);
    uint8_t flag = 1;
    double off = 0;
    EXPECT_TRUE(HeiBlockOffsetFlag(&blk.b, 200, off, flag));
    EXPECT_EQ(flag, 0x5C);
    // The call before left -2 and 0x5C in these variables, so the zeros below prove that a miss
    // clears both.
    EXPECT_FALSE(HeiBlockOffsetFlag(&blk.b, 120, off, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(off, 0);
}

TEST(RouteUnit, BinarySearchOverManyElements) {
    // The elements touch without gaps, and each carries its own number as a constant offset. The
    // stations tested first are midpoints, where only one element can match.
    std::vector<std::array<double, 4>> rows;
    for (int i = 0; i < 37; ++i)
        rows.push_back({10.0 * i, double(i), 10.0 * i + 10, double(i)});
    Block blk(rows);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(FindHeiData(&blk.b, 10.0 * i + 5), i);
    // A shared border is held by one of the two neighbours.
    const int k = FindHeiData(&blk.b, 100);
    EXPECT_TRUE(k == 9 || k == 10) << k;
}

TEST(RouteUnit, DeleteFlaggedElements) {
    TTeskHEI* hei = static_cast<TTeskHEI*>(std::calloc(1, sizeof(TTeskHEI)));
    hei->hnn = 2;
    hei->Block = static_cast<TTeskHEI_BLOCK*>(std::calloc(2, sizeof(TTeskHEI_BLOCK)));
    HeiBlockSetDataCount(hei->Block[0], 4);
    // The two flags whose upper four bits are 0xA mark elements to delete; 0x10 and 0xB0 stay. The
    // survivors, starting at 10 and 30, close up at the front in their old order.
    const uint8_t flags[4] = {0xA1, 0x10, 0xAF, 0xB0};
    for (int i = 0; i < 4; ++i) {
        hei->Block[0].DATA[i].lsta1 = 10.0 * i;
        hei->Block[0].DATA[i].lsta2 = 10.0 * i + 10;
        hei->Block[0].DATA[i].comment[39] = static_cast<char>(flags[i]);
    }
    HeiBlockSetDataCount(hei->Block[1], 1);
    hei->Block[1].DATA[0].comment[39] = static_cast<char>(0xA0);

    DeleteFlaggedHeiData(hei, 0);
    // The expectation macros take their arguments by reference, so the fields are copied to locals
    // first.
    const int32_t nn0 = hei->Block[0].NN;
    ASSERT_EQ(nn0, 2);
    const double kept0 = hei->Block[0].DATA[0].lsta1, kept1 = hei->Block[0].DATA[1].lsta1;
    EXPECT_EQ(kept0, 10);
    EXPECT_EQ(kept1, 30);
    // A block of one element keeps it; bad block numbers do nothing.
    DeleteFlaggedHeiData(hei, 1);
    const int32_t nn1 = hei->Block[1].NN;
    EXPECT_EQ(nn1, 1);
    // There are two blocks, so 2 is the first number past the end.
    DeleteFlaggedHeiData(hei, 2);
    DeleteFlaggedHeiData(hei, -1);
    DeleteFlaggedHeiData(nullptr, 0);
    TeskHEI_Free(hei);
}

// The record points into the two vectors, which must not change size once the constructor is done.
struct Alignment {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    std::vector<TTeskSYU_BREAK> breaks;
    Alignment() {
        for (double s : {0.0, 120.0, 250.0, 400.0, 500.0}) {
            TTeskSYU_DATA d{};
            d.sta = s;
            rows.push_back(d);
        }
        TTeskSYU_BREAK b{};
        b.bsta1 = 300;
        b.bsta2 = 310;
        breaks.push_back(b);
        syu.sokpit = 20;
        syu.soksyu1 = 2;
        syu.soksyu2 = 1;
        syu.ssta = 0;
        syu.esta = 500;
        syu.nn = static_cast<int32_t>(rows.size());
        syu.data = rows.data();
        syu.bnn = 1;
        syu.break_ = breaks.data();
    }
};

TEST(RouteUnit, StationDropDown) {
    Alignment a;
    std::vector<TTeskOFK_AREA> areas(3);
    std::memset(areas.data(), 0, areas.size() * sizeof(TTeskOFK_AREA));
    areas[0].sta = 0;
    areas[1].sta = 120.0000001; // the same station as a main point
    areas[2].sta = 333;
    TTeskOFK_BLOCK ofk{};
    ofk.nn = 3;
    ofk.AREA = areas.data();

    TStaEditSetup e;
    // The alignment is required, whereas the width block may be null, as the later calls show.
    EXPECT_FALSE(SetStaEditStations(nullptr, &ofk, e, 0, 0));
    // A range of 0 to 0 selects the whole alignment.
    ASSERT_TRUE(SetStaEditStations(&a.syu, &ofk, e, 0, 0));
    EXPECT_EQ(e.Pitch, 20);
    EXPECT_EQ(e.StaStyle, 2);
    EXPECT_EQ(e.LessSta, 1);
    EXPECT_EQ(e.Decimals, 6);
    EXPECT_EQ(e.DropDownCount, 20);
    ASSERT_EQ(e.Breaks.size(), 1u);
    EXPECT_EQ(e.Breaks[0], std::make_pair(300.0, 310.0));
    EXPECT_EQ(e.Min, 0);
    EXPECT_EQ(e.Max, 500);
    // Five main points and three area stations merge into six sorted values: 0 and 120 occur in
    // both lists and are kept once.
    const std::vector<double> all{0, 120, 250, 333, 400, 500};
    ASSERT_EQ(e.Values.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_NEAR(e.Values[i], all[i], 1e-6);
    EXPECT_TRUE(e.DropDown(true, false));
    EXPECT_FALSE(e.DropDown(true, true));

    // A narrower range clamps and filters; a wider one is cut to the alignment.
    ASSERT_TRUE(SetStaEditStations(&a.syu, &ofk, e, 120, 400));
    EXPECT_EQ(e.Min, 120);
    EXPECT_EQ(e.Max, 400);
    // Both ends of the range count: 120, 250, 333 and 400.
    EXPECT_EQ(e.Values.size(), 4u);
    ASSERT_TRUE(SetStaEditStations(&a.syu, nullptr, e, -50, 900));
    EXPECT_EQ(e.Min, 0);
    EXPECT_EQ(e.Max, 500);
    EXPECT_EQ(e.Values.size(), 5u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with every number, yet it must give the whole list, not an empty one.
    ASSERT_TRUE(SetStaEditStations(&a.syu, nullptr, e, nan, nan));
    EXPECT_EQ(e.Values.size(), 5u);

    TStaGridColumns grid;
    // Grid columns are numbered from 1 to 15, so 0 and 16 are refused and column 15 fills element
    // 14.
    EXPECT_FALSE(SetGridStaColumn(0, &a.syu, nullptr, grid, 0, 0));
    EXPECT_FALSE(SetGridStaItems(16, &a.syu, nullptr, grid, 0, 0));
    ASSERT_TRUE(SetGridStaItems(15, &a.syu, nullptr, grid, 0, 0));
    EXPECT_EQ(grid[14].Values.size(), 5u);
    EXPECT_TRUE(grid[0].Values.empty());
}

TEST(RouteUnit, SignTextureFolders) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KEL_TEST_OUTPUT_DIR) / "route_unit_textures";
    // Folders left by an earlier run could satisfy the lookup that has to miss.
    fs::remove_all(root);
    fs::create_directories(root / "Texture" / "案内標識");
    const std::string app = root.string() + "/";
    // Matched without case, kept as it stands on disk.
    EXPECT_EQ(SignTextureFolderIn(app, true), app + "Texture/案内標識/");
    // The auxiliary folder is missing: the program folder.
    EXPECT_EQ(SignTextureFolderIn(app, false), app);
    fs::remove_all(root);
    EXPECT_EQ(SignTextureFolderIn(app, true), app);
    // This lookup depends on where the program runs, so only a non-empty result can be expected.
    EXPECT_FALSE(GetTextureFolder(true).empty());
}

// The selection is clamped to the new list: 3 becomes 1 with two items, -1 becomes 0 with one
// item, and an empty list gives -1.
TEST(RouteUnit, ListBoxRefill) {
    TListBoxItems lb{{"a", "b", "c", "d"}, 3};
    AssignListBoxItems(lb, {"x", "y"});
    EXPECT_EQ(lb.Items, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(lb.ItemIndex, 1);
    lb.ItemIndex = -1;
    AssignListBoxItems(lb, {"p"});
    EXPECT_EQ(lb.ItemIndex, 0);
    AssignListBoxItems(lb, {});
    EXPECT_TRUE(lb.Items.empty());
    EXPECT_EQ(lb.ItemIndex, -1);
}

} // namespace
