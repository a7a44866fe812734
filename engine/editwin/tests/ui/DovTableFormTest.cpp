// The drawing-check dialog driven on Qt's off-screen platform.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/DovTableReport.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/editwin/ui/DovTableForm.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

using namespace kel;

namespace {

// Each test builds a fresh TKelAD97Form over the drawing p_. The form must come after the figures
// and blocks that the test expects it to count.
class DovTableFormTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        // Runs ahead of the base set-up because Qt cannot construct a widget before the
        // application object exists.
        formtest::App();
        DrawingTestBase::SetUp();
    }
    // The figure carries no data record (null, length 0), so it suits checks that need only the
    // header, such as counts by type and the bPlot flag. The returned pointer lets a test watch
    // that flag after the form changes it.
    THeader* Figure(int32_t block, uint32_t type) {
        THeader* h = AddFigure(block, type, nullptr, 0);
        h->bPlot = true;
        return h;
    }
    // Without Qt::MatchRecursive, findItems looks at top-level items alone. Gives nullptr when no
    // caption matches exactly; the text must be Latin-1.
    static QTreeWidgetItem* Root(TKelAD97Form& f, const char* text) {
        auto items = f.ShapeTree->findItems(QString::fromLatin1(text), Qt::MatchExactly);
        return items.isEmpty() ? nullptr : items.front();
    }
};

} // namespace

TEST_F(DovTableFormTest, CountsTreeAndHiding) {
    Figure(0, BREL_LINE);
    THeader* second = Figure(0, BREL_LINE);
    Figure(0, BREL_CIRCLE);
    ASSERT_TRUE(brelAddBlock_mem(p_, 9, "empty", 0));
    TKelAD97Form f(p_);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dov情報の表示"));
    EXPECT_TRUE(f.meShape->toPlainText().contains(QStringLiteral("BREL_LINE        = 2")));
    EXPECT_TRUE(f.meShape->toPlainText().contains(QStringLiteral("BREL_CIRCLE      = 1")));
    EXPECT_GT(f.LvModule->rowCount(), 0) << "the modules of this process";

    QTreeWidgetItem* blocks = Root(f, "Block");
    ASSERT_NE(blocks, nullptr);
    EXPECT_TRUE(blocks->isExpanded());
    QTreeWidgetItem* block0 = nullptr;
    QTreeWidgetItem* block9 = nullptr;
    // Blocks are found by caption prefix, with the number padded to three places, so the test does
    // not depend on their order in the tree.
    for (int i = 0; i < blocks->childCount(); ++i) {
        const QString t = blocks->child(i)->text(0);
        if (t.startsWith(QStringLiteral("[  0]:")))
            block0 = blocks->child(i);
        if (t.startsWith(QStringLiteral("[  9]:")))
            block9 = blocks->child(i);
    }
    ASSERT_TRUE(block0 && block9);
    EXPECT_TRUE(block9->text(0).endsWith(QStringLiteral("[空]")));
    EXPECT_EQ(block9->childCount(), 0) << "an empty block has no placeholder";
    block0->setExpanded(true);
    // Three figures give two rows because the children are grouped by type, with the number of
    // figures in brackets.
    ASSERT_EQ(block0->childCount(), 2);
    EXPECT_EQ(block0->child(0)->text(0), QStringLiteral("BREL_LINE[2]"));
    EXPECT_EQ(block0->child(1)->text(0), QStringLiteral("BREL_CIRCLE[1]"));

    f.ShapeTree->setCurrentItem(block0->child(0));
    ASSERT_EQ(f.ShapeView->rowCount(), 2);
    EXPECT_EQ(f.ShapeView->horizontalHeaderItem(0)->text(), QStringLiteral("図形名"));
    // Row 1 is the line added second. The popup's actions work on the current cell, so it is set
    // before they are triggered, and the menu never has to open.
    f.ShapeView->setCurrentCell(1, 0);
    f.PopupShape->findChild<QAction*>("itmShapeDelete")->trigger();
    EXPECT_FALSE(second->bPlot) << "hidden, not deleted";
    EXPECT_EQ(f.ShapeView->item(1, 3)->text(), QStringLiteral("×"));
    f.PopupShape->findChild<QAction*>("itmShapeShow")->trigger();
    EXPECT_TRUE(second->bPlot);

    f.ShapeTree->setCurrentItem(Root(f, "Layer"));
    EXPECT_EQ(f.ShapeView->columnCount(), 7);
}

TEST_F(DovTableFormTest, PurgeRemovesEmptyBlocksAndSaysSo) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 9, "empty", 0));
    TKelAD97Form f(p_);
    QStringList told;
    // Collects the texts in place of a message box, which would wait for a user.
    f.ShowMessage = [&](const QString& s) { told << s; };
    QTest::mouseClick(f.BtnPurgeTest, Qt::LeftButton);
    EXPECT_TRUE(told.contains(QStringLiteral("未使用のブロックを削除しました")));
    EXPECT_EQ(FindBlockByNo(p_, 9), nullptr);
    // Without this the text from the first purge would still be in the list and the last check
    // would fail.
    told.clear();
    QTest::mouseClick(f.BtnPurgeTest, Qt::LeftButton);
    EXPECT_FALSE(told.contains(QStringLiteral("未使用のブロックを削除しました"))) << "nothing left to remove";
}

TEST_F(DovTableFormTest, ColourRowAndNumber) {
    TKelAD97Form f(p_);
    f.edtColorNo->setText(QStringLiteral("3"));
    QTest::mouseClick(f.btnUp, Qt::LeftButton);
    const QString r = f.gridRGB->item(0, 0)->text(), g = f.gridRGB->item(0, 1)->text(),
                  b = f.gridRGB->item(0, 2)->text();
    // Overwrites the 3 so that the number read below has to come from the down button and not from
    // the earlier input.
    f.edtColorNo->setText(QStringLiteral("0"));
    QTest::mouseClick(f.btnDown, Qt::LeftButton);
    int32_t r2, g2, b2;
    // The number is turned back into its colour before comparing, since several numbers may stand
    // for one colour and the result need not be 3 again.
    RowOfColorNo(f.edtColorNo->text().toInt(), r2, g2, b2);
    EXPECT_EQ(QString::number(r2) + QString::number(g2) + QString::number(b2), r + g + b)
        << "down gives a number of the same colour";
}
