// Grid and tree bindings of the transition tables.
#include <QMenu>

#include "engine/controls/tests/ui/WidgetApp.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/SlpData.h"
#include "engine/section/ui/SectionUi.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kel {
namespace {

// Qt needs its application object before the first widget is built, so each test calls this ahead
// of creating its grid or tree.
void EnsureApp() {
    testing::EnsureWidgetApp();
}

TEST(SectionUi, CrossFallTableThroughTheGrid) {
    EnsureApp();
    TSlpList list;
    const TSlpData& t = *list.SercID(1005); // 50 km/h: FData[12] is 0
    TKelGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(12);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    SetKelGrid(t, grid, false);
    EXPECT_EQ(grid.GetIntValue(1, 1), 80);
    EXPECT_EQ(grid.GetIntValue(2, 1), 100);
    EXPECT_EQ(grid.GetCellType(1, 1), 0x0500);
    // Row 9 shows FData[10], FData[11]; row 10 FData[11], FData[12].
    EXPECT_EQ(grid.GetIntValue(1, 10), 590);
    EXPECT_EQ(grid.GetIntValue(2, 10), 1000);
    TSlpData back;
    // The grid is refilled with the flag set before it is read back; the fill above, with the flag
    // clear, serves only the display checks.
    SetKelGrid(t, grid, true);
    GetKelGrid(back, grid);
    // Thirteen entries take in FData[12], so the zero at the end has to survive the round trip
    // too.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(back.GetData(i), t.GetData(i)) << i;
    // A table whose first bands are missing shows them empty for display.
    const TSlpData& f = *list.SercID(1007);
    // The grid is reused: cell (1, 1) held 80 with type 0x0500, so this fill has to clear both the
    // old text and the old type.
    SetKelGrid(f, grid, false);
    EXPECT_EQ(grid.GetCellType(1, 1), 0);
    EXPECT_EQ(grid.GetCells(1, 1), "");
}

TEST(SectionUi, WideningTableInTheGrid) {
    EnsureApp();
    TWidthList list;
    const TWidthData& t = *list.SercID(2104); // step 8 has no threshold
    TKelGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(13);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    for (int r = 1; r < 13; ++r)
        grid.SetCellType(3, r, ckLength);
    // Below the one fixed row, step s stands in row s + 1: step 0 in row 1, step 8 in row 9.
    SetKelGrid(t, grid, false, true);
    EXPECT_EQ(grid.GetIntValue(1, 1), 31);
    EXPECT_EQ(grid.GetCells(2, 1), "以上");
    EXPECT_TRUE(grid.GetChecked(0, 1));
    EXPECT_EQ(grid.GetCells(1, 9), "---");
    EXPECT_FALSE(grid.GetChecked(0, 9));
    EXPECT_EQ(grid.GetValue(3, 10), 2.25);
    // Rows beyond the table's ten steps.
    EXPECT_EQ(grid.GetCtrlType(0, 12), ctNone);
    // Reversed: the last row shows step 0.
    SetKelGrid(t, grid, true, false);
    EXPECT_EQ(grid.GetIntValue(1, 12), 31);
    EXPECT_EQ(grid.GetCellType(1, 12), 0x0500);
    EXPECT_EQ(grid.Row(), 12);
}

TEST(SectionUi, RunoffTableThroughTheGrid) {
    EnsureApp();
    TTeskWR36DATA t;
    t.InitData(4);
    TKelGrid grid;
    grid.SetColCount(4);
    grid.SetFixedRows(1);
    // The test sets no row count; this first fill makes the rows, and only then can the loop below
    // give each of them its cell types.
    SetGrid(t, grid);
    EXPECT_EQ(grid.RowCount(), 1 + t.Fnn);
    // The dialog gives the columns their number formats.
    for (int r = 1; r < grid.RowCount(); ++r) {
        grid.SetCellType(1, r, ckInput | ckLength);
        grid.SetCellType(3, r, ckInput | ckLength);
    }
    SetGrid(t, grid);
    TTeskWR36DATA back;
    // Starts from another index than t's 4, so that a match below is not owed to equal starting
    // values.
    back.InitData(0);
    GetGrid(back, grid);
    EXPECT_EQ(back.dSlp, t.dSlp);
    EXPECT_EQ(back.LenInput, t.LenInput);
}

TEST(SectionUi, TreesOfTheBuiltInTables) {
    EnsureApp();
    QTreeWidget tree;
    // The list is a temporary that ends with this statement, so the checks below rely on what the
    // tree items hold themselves.
    ShowTreeView(TSlpList(), tree);
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    const QTreeWidgetItem* main = tree.topLevelItem(0);
    // "第4種特例値" holds the five special tables.
    const QTreeWidgetItem* special = nullptr;
    // Found by its id, not its position; the pointer stays null when no child has 1100, and the
    // assertion then stops the test before it is used.
    for (int i = 0; i < main->childCount(); ++i)
        if (main->child(i)->data(0, Qt::UserRole).toInt() == 1100)
            special = main->child(i);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->childCount(), 5);
    EXPECT_EQ(special->child(0)->data(0, Qt::UserRole).toInt(), 1114);
    QTreeWidget wt;
    ShowTreeView(TWidthList(), wt);
    EXPECT_EQ(wt.topLevelItemCount(), 3);
}

} // namespace
} // namespace kel
