#include "engine/controls/ui/GroupBox.h"

#include <gtest/gtest.h>

#include "UserTyping.h"
#include "WidgetApp.h"

#include <QTest>

using namespace kel;
using kel::testing::WidgetTest;

TEST_F(WidgetTest, RadioGroupItemsIndexAndColumns) {
    TKelRadioGroup g;
    EXPECT_EQ(g.ButtonCount(), 0);
    EXPECT_EQ(g.ItemIndex(), -1);
    g.SetColumns(0);
    EXPECT_EQ(g.Columns(), 1);
    g.SetColumns(20);
    EXPECT_EQ(g.Columns(), 16);
    g.SetColumns(2);
    g.SetItems({"a", "b", "c", "d", "e"});
    ASSERT_EQ(g.ButtonCount(), 5);
    EXPECT_EQ(g.GetButtons(0)->x(), g.GetButtons(2)->x());
    EXPECT_EQ(g.GetButtons(3)->y(), g.GetButtons(0)->y());
    EXPECT_GT(g.GetButtons(3)->x(), g.GetButtons(0)->x());
    g.SetItemIndex(7);
    EXPECT_EQ(g.ItemIndex(), 4);
    EXPECT_TRUE(g.GetButtons(4)->isChecked());
    g.SetItemIndex(-5);
    EXPECT_EQ(g.ItemIndex(), -1);
    EXPECT_FALSE(g.GetButtons(4)->isChecked());
    g.SetItemIndex(4);
    g.SetItems({"a", "b", "c"});
    EXPECT_EQ(g.ItemIndex(), 2);
    EXPECT_TRUE(g.GetButtons(2)->isChecked());
    g.setEnabled(false);
    EXPECT_FALSE(g.GetButtonEnabled(0));
}

TEST_F(WidgetTest, RadioGroupClickAndFocus) {
    QWidget form;
    auto* g = new TKelRadioGroup(&form);
    g->resize(200, 100);
    g->SetItems({"一", "二", "三"});
    std::vector<int> clicks;
    g->OnClick = [&](TKelRadioGroup* s) { clicks.push_back(s->ItemIndex()); };
    ASSERT_TRUE(kel::testing::ActivateWindowOf(&form));
    QTest::mouseClick(g->GetButtons(1), Qt::LeftButton);
    EXPECT_EQ(clicks, std::vector<int>{1});
    QTest::mouseClick(g->GetButtons(2), Qt::LeftButton);
    EXPECT_FALSE(g->GetButtons(1)->isChecked());
    EXPECT_EQ(g->ItemIndex(), 2);
    g->GetButtons(2)->setFocus();
    g->SetItemIndex(0);
    EXPECT_TRUE(g->GetButtons(0)->hasFocus()); // the newly checked button takes the focus
    g->SetItemIndex(-1);
    EXPECT_TRUE(g->GetButtons(0)->hasFocus()); // none selected: the focus stays
}

TEST_F(WidgetTest, CaptionLeftPutsButtonsRightOfTheCaption) {
    TKelRadioGroup g;
    g.resize(300, 80);
    g.SetCaption("方向");
    g.SetItems({"左", "右"});
    g.SetCaptionPos(cpLeft);
    int cw = g.fontMetrics().horizontalAdvance("方向");
    EXPECT_EQ(g.GetButtons(0)->x(), 8 + cw);
    EXPECT_EQ(g.ClientRect().left(), cw + 4 + 2);
}
