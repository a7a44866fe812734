#include "engine/controls/GdShapes.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(GdShapes, FreshPageSetupAndMarginUnits) {
    TGdPrintPageSetup p;
    double h, f, l, t, r, b;
    p.GetMargin_mm(h, f, l, t, r, b);
    EXPECT_EQ(h, 0.8);
    EXPECT_EQ(f, 0.8);
    EXPECT_EQ(l, 1.8);
    EXPECT_EQ(t, 1.9);
    EXPECT_EQ(r, 1.8);
    EXPECT_EQ(b, 1.9);
    EXPECT_FALSE(p.ValideMargin());
    p.GetMargin_Point(h, f, l, t, r, b);
    EXPECT_NEAR(h, 0.8 * 72 / 25.4, 1e-12);
    EXPECT_NEAR(h, 2.27, 0.005);
    p.GetMargin_Inch(h, f, l, t, r, b);
    EXPECT_NEAR(b, 1.9 / 25.4, 1e-15);
    EXPECT_EQ(p.PaperSize(), psA4);
    EXPECT_EQ(p.Orientation(), poPortrait);
    EXPECT_EQ(p.Zoom(), 100u);
    EXPECT_EQ(p.PrintTitleRowSt(), -1);

    EXPECT_FALSE(p.ValidePageSize());
    p.SetZoom(80);
    EXPECT_TRUE(p.ValidePageSize());
    p.SetMargin(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(p.ValideMargin());
    p.GetMargin_mm(h, f, l, t, r, b);
    EXPECT_EQ(t, 4);
    p.SetPrintTitleRow(3);
    EXPECT_EQ(p.PrintTitleRowSt(), 3);
    EXPECT_EQ(p.PrintTitleRowEd(), 3);

    p.AddHPageBreak(10);
    p.AddHPageBreak(20);
    p.AddHPageBreak(10);
    p.DeleteHPageBreak(10);
    ASSERT_EQ(p.HPageBreakCount(), 2);
    EXPECT_EQ(p.GetHPageBreak(0), 20);
    EXPECT_THROW(p.DeleteHPageBreak(99), EListError);
    p.HFInformations().Add().Text = "ヘッダ";

    TGdPrintPageSetup q;
    q.Assign(p);
    EXPECT_EQ(q.HPageBreakCount(), 2);
    EXPECT_EQ(q.HFInformations().GetItems(0).Text, "ヘッダ");
    EXPECT_EQ(q.Zoom(), 80u);
    q.Clear();
    EXPECT_EQ(q.HPageBreakCount(), 0);
    EXPECT_EQ(q.HFInformations().Count(), 0);
    EXPECT_EQ(q.Zoom(), 100u);
}

TEST(GdShapes, PictureSettersGuardTheirValues) {
    TGdShapeList list;
    TGdShape& s = list.GetItems(list.Add());
    EXPECT_EQ(s.Fact(), 1);
    EXPECT_EQ(s.Col(), 1);
    EXPECT_EQ(s.Row(), 1);
    s.SetFact(-2);
    EXPECT_EQ(s.Fact(), 1);
    s.SetFact(0.5);
    EXPECT_EQ(s.Fact(), 0.5);
    s.SetCol(-1);
    EXPECT_EQ(s.Col(), 0);
    s.SetRow(-4);
    EXPECT_EQ(s.Row(), 0);
    EXPECT_THROW(list.GetItems(1), EListError);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(GdShapes, GroupOffsetRowMovesEachShapeByItsOwnRow) {
    TGdShape2List list;
    TGdShape2& g = list.NewItem();
    g.Row = 12;
    TGdShape2& m = g.List().NewItem();
    m.Row = 8;
    TGdShape2& m2 = g.List().NewItem();
    m2.Row = 10;
    list.OffsetRow(10, 5);
    EXPECT_EQ(g.Row, 17);
    EXPECT_EQ(g.GetItems(0).Row, 8);
    EXPECT_EQ(g.GetItems(1).Row, 15);
    EXPECT_THROW(list.GetItems(3), EListError);
}

TEST(GdShapes, AssignCopiesEveryPart) {
    TGdShape2 a;
    a.ShapeType = 5;
    a.TextFrame.Text = "abc";
    a.TextFrame.FontUnderLine = fuDouble;
    a.TextFrame.Characters.Add().Length = 3;
    a.TextFrame.Paragraphs.Add().SpaceAfter = 2;
    a.Line.DashStyle = dsLongDash;
    a.Fill.Pattern = ptnWave;
    a.ShapeNodes.GetItem(a.ShapeNodes.Add()).X = 4;
    a.Adjustments = {0.5};
    a.List().NewItem().Row = 3;
    TGdShape2 b;
    b.Assign(a);
    EXPECT_EQ(b.ShapeType, 5);
    EXPECT_EQ(b.TextFrame.Text, "abc");
    EXPECT_EQ(b.TextFrame.FontUnderLine, fuDouble);
    EXPECT_EQ(b.TextFrame.Characters.GetItems(0).Length, 3);
    EXPECT_EQ(+b.TextFrame.Paragraphs.GetItems(0).SpaceAfter, 2);
    EXPECT_EQ(b.Line.DashStyle, dsLongDash);
    EXPECT_EQ(b.Fill.Pattern, ptnWave);
    EXPECT_EQ(b.ShapeNodes.GetItem(0).X, 4);
    EXPECT_EQ(b.Adjustments, std::vector<double>{0.5});
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetItems(0).Row, 3);
    // A deep copy: changing the source leaves the copy.
    a.List().GetItems(0).Row = 9;
    EXPECT_EQ(b.GetItems(0).Row, 3);

    TGdShape2List l;
    l.NewItem().Row = 1;
    l.AddRange(l); // appending a list to itself doubles it once
    EXPECT_EQ(l.Count(), 2);
}

} // namespace
} // namespace kel
