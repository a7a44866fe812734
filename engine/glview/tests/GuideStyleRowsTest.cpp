/*
 * Guide styles are written into grid rows, the cells are edited and the rows read back; the
 * lookups behind line setup are then checked on their own. Grid calls take the column first, then
 * the row. Columns 0 to 5 hold name, line visibility, line colour, text visibility, text colour
 * and value.
 */
#include <gtest/gtest.h>

#include "engine/glview/GuideStyleRows.h"
#include "engine/glview/LineSetup.h"

using namespace kel;

namespace {

struct TRowGrid : TKelGridModel {
    TRowGrid() {
        SetColCount(6);
        SetRowCount(3);
        SetFixedRows(1);
        SetFixedCols(1);
        // Item 0 means visible, so SetItemIndex(1, 2, 0) below turns LineVisible on.
        ValueList().OtherValues().GetOtherValue(0) = {"表示", "非表示"};
    }
};

} // namespace

TEST(GuideStyleRows, RowsShowTheStylesAndReadThemBack) {
    TLu3DViewGuideStyleList l;
    l.Init();
    TRowGrid g;
    DispGuideStyleRow(*l.BoundingBox(), g, 1);
    DispGuideStyleRow(*l.GuideFace(), g, 2);
    EXPECT_EQ(g.GetCells(0, 1), "3D境界ボックス(全域)");
    EXPECT_EQ(g.GetCells(1, 1), "表示");
    EXPECT_EQ(g.GetCells(2, 1), "$00B0B0B0");
    EXPECT_EQ(g.GetCells(3, 1), "表示");
    EXPECT_EQ(g.GetCells(4, 1), "$00000000");
    EXPECT_EQ(g.GetCells(5, 1), "-");
    EXPECT_EQ(g.GetCtrlType(1, 1), ctOther1);
    EXPECT_EQ(g.GetCtrlType(2, 1), ctButton);
    EXPECT_EQ(g.GetCellType(5, 2), ckInput | ckLength);
    EXPECT_EQ(g.GetCells(1, 2), "非表示");
    EXPECT_EQ(g.GetCells(2, 2), "$00FFFF00");

    g.SetItemIndex(1, 2, 0);
    g.SetCells(2, 2, "$00123456");
    // Colour cells accept plain decimal as well as hex after a dollar sign.
    g.SetCells(4, 2, "255");
    g.SetValue(5, 2, 12.5);
    g.SetCells(4, 1, "not a colour");
    TLu3DViewGuideStyle& face = *l.GuideFace();
    GetGuideStyleRow(face, g, 2);
    EXPECT_TRUE(face.LineVisible);
    EXPECT_EQ(face.LineColor, 0x123456u);
    EXPECT_FALSE(face.TextVisible);
    EXPECT_EQ(face.TextColor, 255u);
    EXPECT_DOUBLE_EQ(face.Value, 12.5);
    TLu3DViewGuideStyle& box = *l.BoundingBox();
    // Row 1 was written while this colour was 0, so 7 survives only if the bad text is skipped.
    box.TextColor = 7;
    GetGuideStyleRow(box, g, 1);
    EXPECT_EQ(box.TextColor, 7u) << "an unreadable colour keeps the style's";
    EXPECT_EQ(box.Value, 0);
}

TEST(LineSetup, ColourItemsAndNumbers) {
    // Number 7 is item 0, while item 7 takes numbers without an item of their own. With 8 items,
    // 253 moves from item 8 to 7.
    const struct {
        int no, item15, item8;
    } cases[] = {{7, 0, 0},  {1, 1, 1},    {6, 6, 6},   {253, 8, 7},
                 {14, 9, 7}, {214, 14, 7}, {100, 7, 7}, {0, 7, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorNoToItem(c.no), c.item15) << c.no;
        EXPECT_EQ(ColorNoToItem(c.no, 8), c.item8) << c.no;
        // The item gives the number back (item 7 through the number field).
        EXPECT_EQ(ItemToColorNo(c.item15, c.no), c.no == 0 ? 0 : c.no) << c.no;
    }
    // The fraction is cut off, not rounded.
    EXPECT_EQ(ItemToColorNo(7, 42.9), 42);
    EXPECT_EQ(ItemToColorNo(-1, 5), 7);
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(StyleToLineButton(LineButtonToStyle(b)), b);
    EXPECT_EQ(LineButtonToStyle(2), kLineDot);
    // An unknown style falls back to button 0.
    EXPECT_EQ(StyleToLineButton(99), 0);
    EXPECT_TRUE(LineSetupPartsOf(3).ByLayerLine && LineSetupPartsOf(3).ByLayerColor);
    EXPECT_FALSE(LineSetupPartsOf(1).LineKinds);
    EXPECT_FALSE(LineSetupPartsOf(5).Colors);
    EXPECT_TRUE(LineSetupPartsOf(9).LineKinds && LineSetupPartsOf(9).Colors &&
                !LineSetupPartsOf(9).ByLayerLine);
}

TEST(LineSetup, DescriptionLabelsAndLogicalOrder) {
    EXPECT_EQ(LandXmlDescLabel("Carriageway"), "車道");
    EXPECT_EQ(LandXmlDescLabel("carriageWAY"), "車道");
    EXPECT_EQ(LandXmlDescLabel("SideWalk"), "歩道");
    // The whole text must match; a known prefix is not enough.
    EXPECT_EQ(LandXmlDescLabel("Carriageway2"), "");
    // Digit runs compare as numbers, so 2 comes before 10 although the character 2 sorts after 1.
    EXPECT_LT(StrCmpLogical("土層2", "土層10"), 0);
    EXPECT_GT(StrCmpLogical("a10", "a9"), 0);
    // Leading zeros and letter case do not count.
    EXPECT_EQ(StrCmpLogical("A007", "a7"), 0);
    EXPECT_LT(StrCmpLogical("abc", "abd"), 0);
    EXPECT_LT(StrCmpLogical("ab", "abc"), 0);
}
