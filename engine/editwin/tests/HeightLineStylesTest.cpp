/*
 * Checks the functions behind the height line style table: changing between grid and stored order,
 * sorting and spreading level elevations, and reading and writing the standard file. The built-in
 * defaults are in stored order while the file functions work in grid order, so an index has to be
 * converted before entries of the two are compared.
 */
#include <gtest/gtest.h>

#include "engine/editwin/HeightLineStyles.h"

#include <cstdio>

using namespace kel;

// The pairs are the ends of the runs: rows 3 to 8 move up by 8 (3 to 11, 8 to 16), rows 9 to 16
// move down by 6 (9 to 3, 16 to 10), and the rest keep their place.
TEST(HeightLineStyles, GridAndStoredOrders) {
    const std::pair<int32_t, int32_t> map[] = {{0, 0}, {2, 2},   {3, 11},  {8, 16},
                                               {9, 3}, {16, 10}, {17, 17}, {18, 18}};
    for (const auto& [g, s] : map) {
        EXPECT_EQ(GridToStored(g), s) << g;
        EXPECT_EQ(StoredToGrid(s), g) << s;
    }
    TLuStyleTable stored{};
    // Each entry carries its own index as its value, so after reordering the value tells where the
    // entry came from.
    for (int i = 0; i < kLuStyleCount; ++i)
        stored[size_t(i)].dValue = i;
    const TLuStyleTable grid = ToGridOrder(stored);
    EXPECT_EQ(grid[3].dValue, 11) << "grid row 4 (面データ以前の処理対象外図形) is stored entry 11";
    EXPECT_EQ(grid[9].dValue, 3);
    const TLuStyleTable back = ToStoredOrder(grid);
    for (int i = 0; i < kLuStyleCount; ++i)
        EXPECT_EQ(back[size_t(i)].dValue, i);
    // The built-in round pitch and the level 1 to 7 elevations.
    EXPECT_EQ(LuStyleDefaults()[0].dValue, 5.0);
    EXPECT_EQ(LuStyleDefaults()[4].dValue, 0.0);
    EXPECT_EQ(LuStyleDefaults()[10].dValue, 60.0);
}

// Grid rows 10 to 16 hold levels 1 to 7. Sorting moves only the elevations: row 10 goes from 30 to
// 0 but keeps colour 100. The result says whether anything changed, so a second call on the sorted
// rows gives false.
TEST(HeightLineStyles, LevelsSortByValueKeepingTheirColours) {
    TLuStyleTable g{};
    const double values[] = {30, 10, 20, 0, 40, 50, 60};
    for (int i = 0; i < 7; ++i) {
        g[size_t(10 + i)].dValue = values[i];
        g[size_t(10 + i)].LStyle.nColor = 100 + i;
    }
    EXPECT_TRUE(SortLevelValues(g));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g[size_t(10 + i)].dValue, 10.0 * i);
        EXPECT_EQ(g[size_t(10 + i)].LStyle.nColor, 100 + i) << "colours stay with their rows";
    }
    EXPECT_FALSE(SortLevelValues(g));
    EXPECT_EQ(ClampRoundPitch(-2), 0);
    EXPECT_EQ(ClampRoundPitch(2.5), 2.5);
}

TEST(HeightLineStyles, LevelHeightsFromTwoFixedLevels) {
    TLuLineStyle levels[7]{};
    SpreadLevelHeights(levels, 6, 0, 100, 6, 100);
    for (const auto& l : levels)
        EXPECT_EQ(l.dValue, 100);
    // With both fixed rows at 2 there is no slope to work out, so every level takes the first
    // elevation, 7, and the 50 is ignored.
    SpreadLevelHeights(levels, 6, 2, 7, 2, 50);
    for (const auto& l : levels)
        EXPECT_EQ(l.dValue, 7) << "the same level twice: row 1's elevation";
    // From 0 at row 0 to 60 at row 6 is 10 per row, so row 3 gets 30. The tolerance allows for
    // rounding in the interpolation.
    SpreadLevelHeights(levels, 6, 0, 0, 6, 60);
    EXPECT_NEAR(levels[3].dValue, 30, 1e-9);
    EXPECT_NEAR(levels[6].dValue, 60, 1e-9);
}

// LEVEL keys sit between LINE8 and LINE9 in grid order. Only the [STYLE] section counts, so the
// LINE0 under [OTHER] does not reach entry 0. LEVEL1 is grid row 10, whose default is stored entry
// 4.
TEST(HeightLineStyles, StandardFileKeysAndBadValues) {
    EXPECT_EQ(StandardFileKey(0), "LINE0");
    EXPECT_EQ(StandardFileKey(8), "LINE8");
    EXPECT_EQ(StandardFileKey(9), "LEVEL0");
    EXPECT_EQ(StandardFileKey(16), "LEVEL7");
    EXPECT_EQ(StandardFileKey(17), "LINE9");
    EXPECT_EQ(StandardFileKey(18), "LINE10");
    const TLuStyleTable t = ParseStandardFile("[OTHER]\r\nLINE0=\"9.00000\", \"9\", \"9\"\r\n"
                                              "[STYLE]\r\nLINE0=\"2.50000\", \"3\", \"1\"\r\n"
                                              "LEVEL1=abc\r\nLINE1=\"1\", \"x\", \"0\"\r\n");
    EXPECT_EQ(t[0].dValue, 2.5);
    EXPECT_EQ(t[0].LStyle.nColor, 3);
    EXPECT_EQ(t[0].LStyle.nStyle, 1);
    // A value that does not parse gives that entry's default instead of
    // failing the whole load.
    EXPECT_EQ(t[10].dValue, LuStyleDefaults()[4].dValue);
    EXPECT_EQ(t[10].LStyle.nColor, LuStyleDefaults()[4].LStyle.nColor);
    EXPECT_EQ(t[1].LStyle.nColor, LuStyleDefaults()[1].LStyle.nColor);
    EXPECT_EQ(t[18].LStyle.nColor, LuStyleDefaults()[18].LStyle.nColor) << "missing keys give defaults";
}

TEST(HeightLineStyles, StandardFileLivesInTheUsersFolder) {
    // The defaults are converted first because saving and loading both use grid order.
    TLuStyleTable g = ToGridOrder(LuStyleDefaults());
    g[5].LStyle.nColor = 77;
    g[12].dValue = 12.5;
    SaveStandardFile(g);
    const TLuStyleTable back = LoadStandardFile();
    EXPECT_EQ(back[5].LStyle.nColor, 77);
    EXPECT_EQ(back[12].dValue, 12.5);
    // With the file gone, loading falls back to the defaults, and the changed colour 77 must not
    // survive.
    std::remove(UserStandardFile().c_str());
    const TLuStyleTable none = LoadStandardFile();
    EXPECT_EQ(none[5].LStyle.nColor, LuStyleDefaults()[GridToStored(5)].LStyle.nColor);
}
