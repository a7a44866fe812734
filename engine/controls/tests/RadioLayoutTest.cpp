#include "engine/controls/RadioLayout.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(RadioLayout, RowsAndColumnsOfFiveButtons) {
    TRadioLayoutParams p;
    p.Width = 210;
    p.Height = 105;
    p.Columns = 2;
    p.CaptionHeight = 13;
    p.AutoButtonWidth = false;
    p.TextWidths = {30, 30, 30, 30, 30};
    auto r = ArrangeRadioButtons(p);
    ASSERT_EQ(r.size(), 5u);
    // 3 rows: buttons 0-2 in the first column, 3 and 4 in the second.
    int w = (210 - 10) / 2, I = 105 - 13 - 5, h = I / 3, top = (I % 3) / 2 + 13 + 1;
    EXPECT_EQ(r[0], TWndRect::FromSize(8, top, w, h));
    EXPECT_EQ(r[2], TWndRect::FromSize(8, 2 * h + top, w, h));
    EXPECT_EQ(r[3], TWndRect::FromSize(w + 8, top, w, h));
    EXPECT_EQ(r[4], TWndRect::FromSize(w + 8, h + top, w, h));
}

TEST(RadioLayout, CaptionLeftAndAutomaticWidths) {
    TRadioLayoutParams p;
    p.Width = 300;
    p.Height = 60;
    p.Columns = 2;
    p.CaptionPos = cpLeft;
    p.CaptionWidth = 40;
    p.TextWidths = {10, 12, 80, 20};
    auto r = ArrangeRadioButtons(p);
    int I = 60 - 5, h = I / 2, top = (I % 2) / 2 + 3;
    // Columns start right of the caption; a column of short captions is narrower.
    EXPECT_EQ(r[0].Left, 48);
    EXPECT_EQ(r[0].Top, top);
    EXPECT_EQ(r[1].Top, h + top);
    EXPECT_EQ(r[0].Width(), 12 + 12 + 4);
    EXPECT_EQ(r[2].Width(), 80 + 12 + 4);
    EXPECT_EQ(r[2].Left, 48 + 28 + 8);
    p.VisualStyles = false;
    p.ScreenPpi = 144;
    EXPECT_EQ(ArrangeRadioButtons(p)[0].Width(), 12 + 20 + 5); // 13 scaled to 19.5 -> 20
    EXPECT_TRUE(ArrangeRadioButtons(TRadioLayoutParams{}).empty());
}

TEST(RadioLayout, ClampsAndClientArea) {
    EXPECT_EQ(ClampColumns(0), 1);
    EXPECT_EQ(ClampColumns(20), 16);
    EXPECT_EQ(ClampItemIndex(7, 3), 2);
    EXPECT_EQ(ClampItemIndex(-5, 3), -1);
    EXPECT_EQ(GroupBoxClientRect(185, 105, cpTop, 50, 13, false), (TWndRect{1, 14, 184, 104}));
    EXPECT_EQ(GroupBoxClientRect(185, 105, cpLeft, 50, 13, true), (TWndRect{56, 2, 183, 103}));
}
