// The plan-drawing settings in the Qt settings grid, driven by mouse and
// keys: a typed length, a choice picked from the drop-down list and a
// digit count come back into the record; the rows not touched keep their
// fields exactly.
#include "engine/controls/ui/KelGrid.h"
#include "viewer/railmodel/ZimSettings.h"

#include "UiTestSupport.h"

#include "core/base/Stream.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kel {
namespace {

std::vector<uint8_t> Bytes(const TZimHeimenItem& h) {
    TMemoryStream m;
    h.SaveToStream(m);
    return m.Bytes();
}

class HeimenSettingsGrid : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        grid = std::make_unique<TKelGrid>();
        grid->SetColCount(2);
        grid->SetRowCount(30);
        grid->SetFixedCols(1);
        grid->SetFixedRows(1);
        grid->SetDefaultColWidth(140);
        grid->resize(320, 30 * grid->DefaultRowHeight() + 8);
        item.SyuR = 1.234567891; // finer than the grid shows
        item.DispGrid(*grid, 1);
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        QApplication::processEvents();
    }
    void Click(int Col, int Row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(Col, Row).center());
        QApplication::processEvents();
    }
    std::unique_ptr<TKelGrid> grid;
    TZimHeimenItem item;
};

TEST_F(HeimenSettingsGrid, EditsByMouseAndKeysReachTheRecord) {
    const auto before = Bytes(item);
    // A length typed into row 2 (ChuLen).
    Click(1, 2);
    ASSERT_EQ(grid->Row(), 2);
    ASSERT_TRUE(grid->InplaceEditor()->isVisible());
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid->InplaceEditor(), "2.75");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    // The curve leader's side (row 15) picked from its list with the mouse.
    Click(1, 15);
    ASSERT_EQ(grid->Row(), 15);
    Click(1, 15);
    ASSERT_TRUE(grid->DroppedDown());
    ASSERT_EQ(grid->DropDownList()->count(), 4);
    QListWidget* list = grid->DropDownList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    QApplication::processEvents();
    EXPECT_FALSE(grid->DroppedDown());
    EXPECT_EQ(grid->GetCells(1, 15), "右側");
    // The IP direction (row 14) by keys: F4, down, Enter.
    Click(1, 14);
    ASSERT_EQ(grid->Row(), 14);
    QTest::keyClick(grid.get(), Qt::Key_F4);
    ASSERT_TRUE(grid->DroppedDown());
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->GetCells(1, 14), "線形方向");
    // The station digits (row 24).
    Click(1, 24);
    ASSERT_EQ(grid->Row(), 24);
    ASSERT_TRUE(grid->InplaceEditor()->isVisible());
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid->InplaceEditor(), "4");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(grid->GetCells(1, 24), "4");

    item.GetGrid(*grid, 1);
    EXPECT_DOUBLE_EQ(item.ChuLen, 2.75);
    EXPECT_EQ(item.HatDirect, 3);
    EXPECT_EQ(item.IPDirect, 1);
    EXPECT_EQ(item.KetaSta, 4);
    EXPECT_DOUBLE_EQ(item.SyuR, 1.234567891) << "a row not edited keeps its field";

    // Put back by hand, the record is the one first shown.
    item.ChuLen = 2.0;
    item.HatDirect = 0;
    item.IPDirect = 0;
    item.KetaSta = 6;
    EXPECT_EQ(Bytes(item), before);
}

} // namespace
} // namespace kel
