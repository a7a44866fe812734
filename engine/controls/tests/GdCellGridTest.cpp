#include "engine/controls/GdCellGrid.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(GdCellGrid, CellsRowsAndColumns) {
    TGdCellGrid g;
    EXPECT_THROW(g.SetColCount(-1), ERangeError);
    g.SetColCount(3);
    g.AddRow(true);
    auto& r = g.AddRow(false);
    EXPECT_EQ(r.Row(), 1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.GetCells(3, 0), nullptr);
    EXPECT_EQ(g.GetColWidth(1), TGdCellGrid::kDefaultColWidth);
    // the bottom line of the row above shows as the new row's top line
    EXPECT_EQ(g.GetCells(0, 1)->Keisen, 0);
    EXPECT_EQ(g.ShownKeisen(0, 1), ktTop);

    TGdCell* n = g.GetCells(1, 0);
    n->EditType = gtNumber;
    n->SKeta = 3;
    n->SetValue(2.5);
    EXPECT_EQ(n->StrValue(), "2.500");
    n->SetStrValue("１２．２５");
    EXPECT_EQ(n->Value(), 12.25);
    EXPECT_EQ(n->StrValue(), "12.250");
    g.GetCells(2, 0)->SetStrValue("c");

    g.MRects().AddRect({2, 1, 1, 0});
    ASSERT_NE(g.MRects().CellToMRect(2, 1), nullptr);
    EXPECT_EQ(g.MRects().CellToMRect(2, 1)->Left, 1);
    EXPECT_EQ(g.MRects().CellToMRect(0, 0), nullptr);
    g.SetColWidth(2, 7);
    g.DeleteColEx(1);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.GetCells(1, 0)->StrValue(), "c");
    EXPECT_EQ(g.GetColWidth(1), 7);
    EXPECT_EQ(g.MRects().Count(), 1);
    EXPECT_EQ(g.MRects().Items(0).Left, 1);
    EXPECT_EQ(g.MRects().Items(0).Right, 1);
    g.Clear();
    EXPECT_EQ(g.ColCount(), 0);
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.MRects().Count(), 0);
}

} // namespace
} // namespace kel
