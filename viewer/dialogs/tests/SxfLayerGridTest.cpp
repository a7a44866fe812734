// The SXF settings table editor on a grid without a window: columns by the
// entries' modes, check boxes, colour numbers, keys and the modified check.
#include "viewer/dialogs/SxfLayerGrid.h"

#include "platform/sys/Codec.h"
#include "viewer/scene3d/RDMasterLists.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Row 0 holds the headings, so entry i stands on row i + 1: 14 rows are 13 entries, and the cell
// (1, 2) edited below is the line name of entry 1.
TEST(SxfLayerGrid, TheDefaultLayerSetShowsFigureAndLineLayerColumnsOnly) {
    TCSXFSetLAYERS t;
    InitDefLayers(t);
    TKelGridModel g;
    TSxfLayerGrid e(g);
    e.SetDataX(&t);
    EXPECT_EQ(g.RowCount(), 14);
    ASSERT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.GetCells(0, 0), "図形");
    EXPECT_EQ(g.GetCells(1, 0), "線画レイヤ名");
    EXPECT_EQ(g.GetCells(0, 1), "路面");
    EXPECT_EQ(g.GetCells(1, 1), "L_ROAD_%d");
    EXPECT_EQ(g.GetCells(0, 13), "ボックス");
    EXPECT_EQ(g.GetCells(1, 13), "L_BOX_%d");
    EXPECT_EQ(e.GetCol(COL_LineName), 1);
    // A column that no entry uses is left out of the grid, and GetCol answers -1 for it; callers
    // have to test for that before using it as an index.
    EXPECT_EQ(e.GetCol(COL_LineType), -1);
    EXPECT_FALSE(e.LineTypeButton());
    EXPECT_FALSE(e.LineWidthButton());
    EXPECT_FALSE(e.Modified());
    g.SetCells(1, 2, "LINES");
    EXPECT_TRUE(e.Modified());
    // The edited cell has reached the table by now although the test never called GetData.
    EXPECT_EQ(FromAnsi(t.GetLineName(1)), "LINES");
    // Takes the present state as the new base of comparison, so the same edit no longer counts as
    // a change.
    e.UpdateBackupData();
    EXPECT_FALSE(e.Modified());
}

// A table of three entries: a check box entry with colour, types and size,
// a grey-box follower, and one without a box.
TCSXFSetLAYERS ThreeEntries() {
    TCSXFSetLAYERS t;
    t.SetCount(3);
    // All three entries use the same columns and differ only in their box mode, so a difference
    // between rows in a test comes from the box alone.
    const TCOlFLGS cols =
        ColBit(COL_Color) | ColBit(COL_LineType) | ColBit(COL_LineWidth) | ColBit(COL_MojiSize);
    t.SetMode(0, cols | ColBit(COL_CHECKBOX));
    t.SetMode(1, cols | ColBit(COL_GrayBox2));
    t.SetMode(2, cols);
    for (int i = 0; i < 3; ++i) {
        t.SetLname(i, ToAnsi("E" + std::to_string(i)));
        t.SetColor(i, 3);
        t.SetMojiSize(i, 250);
    }
    // Entry 0 starts checked, so its cells and those of its follower are filled when the grid is
    // first shown.
    t.SetChecked(0, true);
    return t;
}

TEST(SxfLayerGrid, UncheckingClearsTheRowAndItsGreyFollowersAndCheckingRefills) {
    TCSXFSetLAYERS t = ThreeEntries();
    TKelGridModel g;
    TSxfLayerGrid e(g);
    int notified = 0;
    e.OnNotifyChange = [&] { ++notified; };
    e.SetDataX(&t);
    const std::int32_t color = e.GetCol(COL_Color);
    ASSERT_EQ(color, 1);
    EXPECT_EQ(g.GetCtrlType(0, 1), ctCheck);
    EXPECT_EQ(g.GetCtrlType(0, 2), ctCheckDisabled);
    EXPECT_EQ(g.GetCtrlType(0, 3), ctNone);
    EXPECT_EQ(g.GetCells(color, 2), "3");
    // Setting the box in the grid stands for the user's click; CheckClicked then carries the new
    // state to the table and to the cells of rows 1 and 2. Row 3 has no box and must stay as it
    // is.
    g.SetChecked(0, 1, false);
    e.CheckClicked(1);
    EXPECT_TRUE(g.IsSpecial(color, 1));
    EXPECT_TRUE(g.IsSpecial(color, 2));
    EXPECT_FALSE(g.IsSpecial(color, 3));
    EXPECT_FALSE(t.GetChecked(0));
    g.SetChecked(0, 1, true);
    e.CheckClicked(1);
    // The colour 3 is back in both rows, so unchecking blanks the cells without losing the values
    // behind them.
    EXPECT_EQ(g.GetCells(color, 1), "3");
    EXPECT_EQ(g.GetCells(color, 2), "3");
    // One notice for each click, not for each row changed: two clicks that touched two rows each
    // give 2.
    EXPECT_EQ(notified, 2);
}

TEST(SxfLayerGrid, ColourNumbersOutsideTheRangeBecomeSevenWhenLeft) {
    TCSXFSetLAYERS t = ThreeEntries();
    TKelGridModel g;
    TSxfLayerGrid e(g);
    e.SetDataX(&t);
    const std::int32_t c = e.GetCol(COL_Color);
    // A direct colour, 0x3000000 plus its RGB part, is typed in decimal as 51524694. It is far
    // above 255 and is still kept, while 300 becomes 7.
    const std::string direct = std::to_string(0x3000000 + 0x123456);
    const struct {
        const char* in;
        std::string out;
    } cases[] = {{"300", "7"}, {"0", "7"}, {"255", "255"}, {"", "7"}, {direct.c_str(), direct}};
    for (const auto& k : cases) {
        g.SetCells(c, 3, k.in);
        // The correction runs when the cell is left, so half-typed numbers are not replaced during
        // input.
        e.ColorCellLeft(c, 3);
        EXPECT_EQ(g.GetCells(c, 3), k.out) << k.in;
    }
    e.GetData();
    EXPECT_EQ(t.GetColor(2), 0x3000000 + 0x123456);
}

TEST(SxfLayerGrid, KeysAreFilteredInTheNumberColumns) {
    TCSXFSetLAYERS t = ThreeEntries();
    TKelGridModel g;
    TSxfLayerGrid e(g);
    e.SetDataX(&t);
    const std::int32_t color = e.GetCol(COL_Color), size = e.GetCol(COL_MojiSize);
    EXPECT_TRUE(e.KeyAllowed(color, "1", U'5'));
    EXPECT_FALSE(e.KeyAllowed(color, "1", U'.'));
    // Backspace arrives as a character too; a filter for digits alone would make it impossible to
    // delete.
    EXPECT_TRUE(e.KeyAllowed(color, "1", U'\b'));
    EXPECT_TRUE(e.KeyAllowed(size, "2", U'.'));
    // The filter looks at the text already in the cell: "2" may still take a decimal point, "2.5"
    // has one and may not.
    EXPECT_FALSE(e.KeyAllowed(size, "2.5", U'.'));
    EXPECT_FALSE(e.KeyAllowed(size, "2", U'x'));
    EXPECT_TRUE(e.KeyAllowed(0, "", U'x'));
    // 2.5 mm is stored as 250 hundredths.
    g.SetCells(size, 3, "3.75");
    e.GetData();
    EXPECT_EQ(t.GetMojiSize(2), 375);
}

TEST(SxfLayerGrid, StandardStylesOnlyWithoutCustomStyles) {
    TCSXFSetLAYERS t = ThreeEntries();
    TKelGridModel g;
    TSxfLayerGrid custom(g);
    custom.SetDataX(&t);
    const std::size_t withUser = custom.LineTypes().size();
    const std::size_t widthsWithUser = custom.LineWidths().size();
    TKelGridModel g2;
    TSxfLayerGrid plain(g2);
    // Set before SetDataX, so the lists compared below are those of a table shown without user
    // styles.
    plain.SetUseCustomStyle(false);
    plain.SetDataX(&t);
    EXPECT_LT(plain.LineTypes().size(), withUser);
    EXPECT_LT(plain.LineWidths().size(), widthsWithUser);
    // A position chosen is stored as the style number past the reserved slot.
    const std::int32_t c = custom.GetCol(COL_LineType);
    g.SetItemIndex(c, 3, 15);
    custom.GetData();
    // Position 15 counts from zero and the stored style numbers from one, hence 16.
    EXPECT_EQ(t.GetLineType(2), 16);
}

TEST(SxfLayerGrid, ADrop_downChoiceGoesToEverySelectedRowThatUsesIt) {
    TCSXFSetLAYERS t = ThreeEntries();
    TKelGridModel g;
    TSxfLayerGrid e(g);
    e.SetDataX(&t);
    const std::int32_t w = e.GetCol(COL_LineWidth);
    g.SetSelection({w, 1, w, 3});
    // The choice is made on row 1 only; rows 2 and 3 get it because the selection spans them.
    // Unlike the line type position above, the 4 passed here is stored as 4.
    e.ComboChosen(w, 1, 4);
    e.GetData();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.GetLineWidth(i), 4) << i;
}

TEST(SxfLayerGrid, TheWheelMovesToTheNextRowThatUsesTheColumn) {
    TCSXFSetLAYERS t = ThreeEntries();
    // The middle entry has no size cell.
    t.SetMode(1, t.GetMode(1) & ~ColBit(COL_MojiSize));
    TKelGridModel g;
    TSxfLayerGrid e(g);
    int scrolled = 0;
    e.OnScroll = [&](int Rows) { scrolled += Rows; };
    e.SetDataX(&t);
    const std::int32_t size = e.GetCol(COL_MojiSize);
    g.FocusCell(size, 1, true);
    // Row 2 belongs to the middle entry and has no size cell, so the focus goes from row 1
    // straight to row 3.
    EXPECT_TRUE(e.WheelDown(false));
    EXPECT_EQ(g.Row(), 3);
    // Nothing further below: the view scrolls unless the last row shows.
    EXPECT_TRUE(e.WheelDown(false));
    EXPECT_EQ(scrolled, 1);
    // With the last row already in view there is nothing to move or scroll, and false reports the
    // wheel step as unused.
    EXPECT_FALSE(e.WheelDown(true));
    EXPECT_TRUE(e.WheelUp(1, 3));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_FALSE(e.WheelUp(1, 3));
}

} // namespace
} // namespace kel
