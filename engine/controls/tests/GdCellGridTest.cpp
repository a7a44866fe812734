#include "engine/controls/GdCellGrid.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

constexpr TGdKeisenTypes kL = Ks(ktLeft), kT = Ks(ktTop), kR = Ks(ktRight), kB = Ks(ktBottom);

struct Sheet {
    TGdCellGrid g;
    Sheet(int cols, int rows) {
        g.SetColCount(cols);
        g.SetRowCount(rows);
    }
    TGdCell& C(int c, int r) { return g.GetOrgCells(c, r); }
};

TEST(GdCellGrid, NewSheetAndCounts) {
    TGdCellGrid g;
    EXPECT_EQ(g.ColCount(), 0);
    EXPECT_EQ(g.RowCount(), 0);
    g.SetColCount(3);
    g.SetRowCount(2);
    int cells = 0;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(g.GetOrgCells(c, r).Keisen(), kGdOuterKeisen) << c << "," << r;
            ++cells;
        }
    EXPECT_EQ(cells, 6);
    EXPECT_THROW(g.GetOrgCells(3, 0), EListError);
    EXPECT_THROW(g.SetColCount(-1), EKelError);
    try {
        g.SetRowCount(-1);
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "TGdCellGrid.SetRowCountにマイナス値は設定不可");
    }
    TGdCellGrid w;
    w.SetColCount(2);
    w.SetColWidth(0, 12);
    w.SetColCount(4);
    EXPECT_EQ(w.GetColWidth(0), 12);
    EXPECT_EQ(w.GetColWidth(2), -1);
    EXPECT_EQ(w.GetColWidth(3), -1);
}

TEST(GdCellGrid, AddRowTakesTheBottomLinesAbove) {
    Sheet s(2, 1);
    s.C(0, 0).SetKeisenWeight(ktBottom, kwMedium);
    s.C(0, 0).SetKeisenLineStyle(ktBottom, klDash);
    s.C(1, 0).SetKeisen(kL | kT | kR); // no bottom line
    TGdRowCellList& row = s.g.AddRow(false);
    EXPECT_EQ(row.GetItems(0).Keisen(), kT);
    EXPECT_EQ(row.GetItems(0).GetKeisenWeight(ktTop), kwMedium);
    EXPECT_EQ(row.GetItems(0).GetKeisenLineStyle(ktTop), klDash);
    EXPECT_EQ(row.GetItems(0).OrgKeisen(), 0);
    EXPECT_EQ(row.GetItems(1).Keisen(), 0);
}

TEST(GdCellGrid, BordersAgreeWithTheirNeighbours) {
    Sheet s(3, 3);
    // Removing the left line of (1, 0) removes the right line of (0, 0) from both sets.
    s.C(1, 0).SetKeisen(kT | kR | kB);
    EXPECT_FALSE(s.C(0, 0).KeisenRight());
    EXPECT_FALSE(s.C(0, 0).OrgKeisen() & kR);
    // Setting it again makes (0, 0) show its right line (without owning it).
    s.C(1, 0).SetKeisenLeft(true);
    EXPECT_TRUE(s.C(0, 0).KeisenRight());
    EXPECT_FALSE(s.C(0, 0).OrgKeisen() & kR);
    EXPECT_TRUE(s.C(1, 0).OrgKeisen() & kL);
    // Weights and styles follow to the facing line.
    s.C(0, 0).SetKeisenWeight(ktBottom, kwThick);
    EXPECT_EQ(s.C(0, 1).GetKeisenWeight(ktTop), kwThick);
    s.C(1, 1).SetKeisenLineStyle(ktRight, klDot);
    EXPECT_EQ(s.C(2, 1).GetKeisenLineStyle(ktLeft), klDot);
    // Both lines added with their style and weight.
    s.C(2, 2).SetFmtKeisen(0);
    s.C(2, 2).AddKeisen(kL | kT, klDash, kwMedium);
    EXPECT_EQ(s.C(2, 2).Keisen(), kL | kT);
    EXPECT_EQ(s.C(2, 2).GetKeisenLineStyle(ktLeft), klDash);
    EXPECT_EQ(s.C(2, 2).GetKeisenWeight(ktTop), kwMedium);
    EXPECT_EQ(s.C(1, 2).GetKeisenWeight(ktRight), kwMedium);
    EXPECT_EQ(s.C(2, 1).GetKeisenLineStyle(ktBottom), klDash);
}

TEST(GdCellGrid, MergedCellsAndTheirNeighbours) {
    Sheet s(4, 5);
    s.g.MRects().AddRect({3, 3, 1, 3}); // given reversed: normalised to (1,3)-(3,3)
    ASSERT_EQ(s.g.MRects().Count(), 1);
    EXPECT_EQ(s.g.MRects().GetRects(0), (TGdRect{1, 3, 3, 3}));
    EXPECT_EQ(&s.g.GetCells(2, 3), &s.C(1, 3));
    s.g.GetCells(2, 3).SetStrValue("x");
    EXPECT_EQ(s.C(1, 3).StrValue(), "x");
    EXPECT_EQ(s.C(2, 3).StrValue(), "");
    s.g.MRects().Enabled = false;
    EXPECT_EQ(&s.g.GetCells(2, 3), &s.C(2, 3));
    s.g.MRects().Enabled = true;
    ASSERT_NE(s.g.MRects().CellToMRect(3, 3), nullptr);
    EXPECT_EQ(s.g.MRects().CellToMRect(0, 3), nullptr);

    // An overlapping range replaces the older one completely.
    s.g.MRects().AddRect({0, 2, 1, 3});
    ASSERT_EQ(s.g.MRects().Count(), 1);
    EXPECT_FALSE(s.C(3, 3).HasMergeRect());
    EXPECT_EQ(s.C(1, 2).MergeRect(), (TGdRect{0, 2, 1, 3}));
    // The bottom line of the merged origin reaches the cell below the range.
    s.g.GetCells(1, 3).SetKeisenWeight(ktBottom, kwThick);
    EXPECT_EQ(s.C(0, 4).GetKeisenWeight(ktTop), kwThick);
    s.g.MRects().DeleteRect(1, 3);
    EXPECT_EQ(s.g.MRects().Count(), 0);
    EXPECT_FALSE(s.C(1, 3).HasMergeRect());
}

TEST(GdCellGrid, DeletingRowsThroughMergedRanges) {
    Sheet s(3, 8);
    s.g.MRects().AddRect({0, 1, 2, 1}); // one row high
    s.g.MRects().AddRect({0, 2, 0, 5});
    s.g.MRects().AddRect({1, 6, 2, 7}); // ends at the row below
    s.g.RngCenter().AddRect({1, 3, 2, 4});
    s.g.PageSetup().SetPrintTitleRow(4, 6);
    s.C(0, 7).SetStrValue("last");
    s.g.DeleteRow(1);
    ASSERT_EQ(s.g.RowCount(), 7);
    ASSERT_EQ(s.g.MRects().Count(), 2);
    EXPECT_EQ(s.g.MRects().GetRects(0), (TGdRect{0, 1, 0, 4}));
    EXPECT_EQ(s.g.RngCenter().GetRects(0), (TGdRect{1, 2, 2, 3}));
    EXPECT_EQ(s.g.PageSetup().PrintTitleRowSt(), 3);
    EXPECT_EQ(s.g.PageSetup().PrintTitleRowEd(), 5);
    EXPECT_EQ(s.C(0, 6).StrValue(), "last");
    EXPECT_EQ(s.C(0, 6).Row(), 6);
    EXPECT_EQ(s.C(0, 3).MergeRect(), (TGdRect{0, 1, 0, 4}));
    // A range spanning 2 to 5 becomes 2 to 4 when row 3 goes.
    Sheet t(2, 7);
    t.g.MRects().AddRect({0, 2, 1, 5});
    t.g.DeleteRow(3);
    EXPECT_EQ(t.g.MRects().GetRects(0), (TGdRect{0, 2, 1, 4}));
    // Deleting the last row of a range shortens it rather than taking in the next row.
    t.g.DeleteRow(4);
    EXPECT_EQ(t.g.MRects().GetRects(0), (TGdRect{0, 2, 1, 3}));
    EXPECT_FALSE(t.C(0, 4).HasMergeRect());
    // Title rows of exactly the deleted row are cleared.
    t.g.PageSetup().SetPrintTitleRow(0);
    t.g.DeleteRow(0);
    EXPECT_EQ(t.g.PageSetup().PrintTitleRowSt(), -1);
    EXPECT_THROW(t.g.DeleteRow(10), EListError);
}

TEST(GdCellGrid, InsertRowShiftsRangesAndPictures) {
    Sheet s(2, 5);
    s.C(0, 1).SetStrValue("above");
    s.C(0, 1).FontName = "MS";
    s.C(0, 1).SetKeisen(kL);
    s.g.MRects().AddRect({0, 1, 1, 3});
    TGdShape& p = s.g.Shapes().GetItems(s.g.Shapes().Add());
    p.SetRow(2);
    s.g.InsertRow(2);
    ASSERT_EQ(s.g.RowCount(), 6);
    EXPECT_EQ(s.g.MRects().GetRects(0), (TGdRect{0, 1, 1, 4}));
    EXPECT_EQ(p.Row(), 3);
    // The new row is the row above with its contents cleared, inside the range.
    EXPECT_EQ(s.C(0, 2).StrValue(), "");
    EXPECT_EQ(s.C(0, 2).Keisen(), 0);
    EXPECT_EQ(s.C(0, 2).MergeRect(), (TGdRect{0, 1, 1, 4}));
    EXPECT_EQ(s.C(0, 4).MergeRect(), (TGdRect{0, 1, 1, 4}));
    s.g.InsertRow(9); // outside: nothing
    EXPECT_EQ(s.g.RowCount(), 6);
}

TEST(GdCellGrid, DeleteColumnsWithAndWithoutRanges) {
    Sheet s(4, 2);
    s.C(3, 0).SetStrValue("d");
    s.g.MRects().AddRect({1, 0, 1, 1}); // one column wide
    s.g.MRects().AddRect({2, 0, 3, 0});
    s.g.DeleteColEx(1);
    EXPECT_EQ(s.g.ColCount(), 3);
    EXPECT_EQ(s.C(2, 0).StrValue(), "d");
    EXPECT_EQ(s.C(2, 0).Col(), 2);
    ASSERT_EQ(s.g.MRects().Count(), 1);
    EXPECT_EQ(s.g.MRects().GetRects(0), (TGdRect{1, 0, 2, 0}));
    EXPECT_EQ(&s.g.GetCells(2, 0), &s.C(1, 0));
    s.g.DeleteCol(0);
    EXPECT_EQ(s.g.ColCount(), 2);
    EXPECT_EQ(s.g.MRects().GetRects(0), (TGdRect{1, 0, 2, 0})); // not looked at
}

TEST(GdCellGrid, RectangleBorderOperations) {
    Sheet s(3, 3);
    s.g.CellOuterKeisen(false, {0, 0, 2, 2});
    s.g.CellInnerKeisen(false, {0, 0, 2, 2});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s.C(c, r).Keisen(), 0);
    s.g.CellOuterKeisen(true, {1, 1, 1, 1});
    EXPECT_EQ(s.C(1, 1).Keisen(), kGdOuterKeisen);
    EXPECT_TRUE(s.C(0, 1).KeisenRight());
    s.g.CellInnerKeisen(true, {1, 1, 1, 1}); // a single cell: nothing
    EXPECT_EQ(s.C(1, 1).Keisen(), kGdOuterKeisen);
    s.g.CellInnerKeisen(true, {0, 0, 1, 0});
    EXPECT_EQ(s.C(0, 0).Keisen(), kR);
    EXPECT_TRUE(s.C(1, 0).KeisenLeft());
    s.g.CellBoldLine(kwThick, {0, 0, 2, 2});
    EXPECT_EQ(s.C(1, 0).GetKeisenWeight(ktTop), kwThick);
    EXPECT_EQ(s.C(0, 1).GetKeisenWeight(ktLeft), kwThick);
    EXPECT_EQ(s.C(1, 1).GetKeisenWeight(ktTop), kwThin);
    s.g.CellColorSet(0xFF, {2, 2, 1, 1});
    EXPECT_EQ(s.C(2, 1).BackColor, 0xFFu);
    EXPECT_EQ(s.C(0, 0).BackColor, 0u);
}

TEST(GdCellGrid, CellValues) {
    Sheet s(1, 1);
    TGdCell& c = s.C(0, 0);
    c.SetSKeta(12);
    EXPECT_EQ(c.SKeta(), 8);
    c.SetSKeta(2);
    c.SetValue(1.23456);
    EXPECT_EQ(c.StrValue(), "1.23");
    c.SetStrValue("any text");
    EXPECT_EQ(c.Value(), 0);
    c.EditType = gtNumber;
    c.SetStrValue(" 2.345 ");
    EXPECT_EQ(c.Value(), 2.345);
    EXPECT_EQ(c.StrValue(), "2.35");
    EXPECT_THROW(c.SetStrValue("abc"), EConvertError);
    c.SetIntValue(42);
    EXPECT_EQ(c.StrValue(), "42");
    c.SetValue(2.6);
    EXPECT_EQ(c.IntValue(), 3);
    c.Mark = {"Head"};
    EXPECT_TRUE(c.HasMark("HEAD"));
    c.FontSize = 11;
    c.ClearContents();
    EXPECT_EQ(c.Keisen(), 0);
    EXPECT_EQ(c.EditType, gtText);
    EXPECT_EQ(c.FontSize, 11); // font size stays
    EXPECT_TRUE(c.HasMark("head"));
}

TEST(GdCellGrid, CharacterSubsRecordsRuns) {
    Sheet s(1, 1);
    TGdCell& c = s.C(0, 0);
    EXPECT_EQ(c.CharecterSubs(AnsiString("m^2^")).bytes(), "m2");
    ASSERT_EQ(c.Characters.Count(), 1);
    EXPECT_EQ(c.Characters.GetItems(0).Start, 2);
    EXPECT_EQ(c.Characters.GetItems(0).Length, 1);
    EXPECT_EQ(c.Characters.GetItems(0).FontTypes, GdCharType(ctSuperScript));
    // A double-byte character counts as one; later runs index the result.
    const std::string kanji = "\x8A\xBF"; // one character in code page 932
    EXPECT_EQ(c.CharecterSubs(AnsiString(kanji + "H!2!O^+^")).bytes(), kanji + "H2O+");
    ASSERT_EQ(c.Characters.Count(), 2);
    EXPECT_EQ(c.Characters.GetItems(0).Start, 3);
    EXPECT_EQ(c.Characters.GetItems(0).FontTypes, GdCharType(ctSubscript));
    EXPECT_EQ(c.Characters.GetItems(1).Start, 5);
    // An unpaired marker is dropped and the rest is copied as it is.
    EXPECT_EQ(c.CharecterSubs(AnsiString("a^b!c")).bytes(), "ab!c");
    EXPECT_EQ(c.Characters.Count(), 0);
}

TEST(GdCellGrid, AssignAndMultiPage) {
    Sheet s(2, 2);
    s.C(1, 1).SetStrValue("v");
    s.g.MRects().AddRect({0, 0, 1, 0});
    s.g.SetColWidth(1, 30);
    s.g.SheetName = "表";
    s.g.Shape2().NewItem().Row = 1;
    TGdCellGrid copy;
    copy.Assign(s.g);
    EXPECT_EQ(copy.RowCount(), 2);
    EXPECT_EQ(copy.GetOrgCells(1, 1).StrValue(), "v");
    EXPECT_EQ(copy.GetColWidth(1), 30);
    EXPECT_EQ(copy.SheetName, "表");
    EXPECT_EQ(&copy.GetCells(1, 0), &copy.GetOrgCells(0, 0));

    s.g.BeginMultiPage();
    s.g.NewPage();
    s.g.NewPage();
    EXPECT_EQ(s.g.RowCount(), 6);
    EXPECT_EQ(s.g.GetOrgCells(1, 5).StrValue(), "v");
    ASSERT_EQ(s.g.MRects().Count(), 3);
    EXPECT_EQ(s.g.MRects().GetRects(2), (TGdRect{0, 4, 1, 4}));
    ASSERT_EQ(s.g.PageSetup().HPageBreakCount(), 2);
    EXPECT_EQ(s.g.PageSetup().GetHPageBreak(1), 4);
    EXPECT_EQ(s.g.Shape2().Count(), 3);
    EXPECT_EQ(s.g.Shape2().GetItems(2).Row, 5);
    s.g.EndMultiPage();
    s.g.NewPage(); // without a template: nothing
    EXPECT_EQ(s.g.RowCount(), 6);

    Sheet big(4, 4);
    big.g.InsertCellGrid(2, 2, copy);
    EXPECT_EQ(big.C(3, 3).StrValue(), "v");
    EXPECT_EQ(big.g.MRects().GetRects(0), (TGdRect{2, 2, 3, 2}));

    s.g.ClearContents();
    EXPECT_EQ(s.g.MRects().Count(), 0);
    EXPECT_EQ(s.g.GetOrgCells(1, 5).StrValue(), "");
    EXPECT_EQ(s.g.GetColWidth(1), -1);
    EXPECT_EQ(s.g.Shape2().Count(), 3); // drawn shapes stay
}

} // namespace
} // namespace kel
