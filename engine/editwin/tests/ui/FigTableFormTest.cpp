// The figure-table dialog on the window's movable blocks.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/ui/FigTableForm.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

using namespace kel;
using namespace kel::formtest;

namespace {

class FigTableFormTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        for (const auto& [no, parent] :
             {std::pair{100, 0}, std::pair{101, 100}, std::pair{102, 100}, std::pair{200, 0}}) {
            ASSERT_TRUE(brelAddBlock_mem(p_, no, ToAnsi("表" + std::to_string(no)).c_str(), 1));
            TBlock* b = FindBlockByNo(p_, no);
            b->ParentBlock = parent;
            b->bMoveBlock = true;
            auto* l = dovtest::NewRecord<TLine>();
            l->dX2 = 10;
            AddFigure(no, BREL_LINE, l, 0)->bPlot = true;
        }
        Dlg = std::make_unique<TKelAD03Form>(Form->Model(), Form.get(), [this] {
            ++Refreshed;
            Dlg->UpdateInsideBlock();
        });
        Dlg->UpdateInsideBlock();
    }
    void TearDown() override {
        Dlg.reset();
        FormFixture::TearDown();
    }
    QTreeWidgetItem* Node(const QString& text) {
        const auto found = Dlg->BlockTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    bool Visible(int32_t no) { return brelBlockVisible(p_, FindBlockByNo(p_, no)); }
    std::unique_ptr<TKelAD03Form> Dlg;
    int Refreshed = 0;
};

} // namespace

TEST_F(FigTableFormTest, ChildTablesDriveTheirTable) {
    QTreeWidgetItem* table = Node(QString::fromStdString("表100"));
    QTreeWidgetItem* a = Node(QString::fromStdString("表101"));
    QTreeWidgetItem* b = Node(QString::fromStdString("表102"));
    ASSERT_TRUE(table && a && b);
    EXPECT_EQ(a->parent(), table) << "a child table under its table";
    EXPECT_FALSE(Dlg->btnModified->isEnabled());
    Dlg->SetChecked(a, false);
    EXPECT_EQ(table->checkState(0), Qt::Checked) << "one child still shown";
    Dlg->SetChecked(b, false);
    EXPECT_EQ(table->checkState(0), Qt::Unchecked) << "the last child unchecked";
    Dlg->SetChecked(a, true);
    EXPECT_EQ(table->checkState(0), Qt::Checked);
    Dlg->SetChecked(table, false);
    EXPECT_EQ(a->checkState(0), Qt::Unchecked);
    EXPECT_EQ(b->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(Dlg->btnModified->isEnabled());
    EXPECT_TRUE(Visible(101)) << "nothing applied yet";
    QTest::mouseClick(Dlg->btnModified, Qt::LeftButton);
    EXPECT_FALSE(Visible(100));
    EXPECT_FALSE(Visible(101));
    EXPECT_TRUE(Visible(200));
    EXPECT_EQ(Refreshed, 1);
    EXPECT_FALSE(Dlg->btnModified->isEnabled());
}

TEST_F(FigTableFormTest, InvertAndCancel) {
    Dlg->SetChecked(Node(QString::fromStdString("表101")), false);
    Dlg->PopupMenu1->findChild<QAction*>("itmNotAll")->trigger();
    EXPECT_EQ(Node(QString::fromStdString("表101"))->checkState(0), Qt::Checked);
    EXPECT_EQ(Node(QString::fromStdString("表102"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Node(QString::fromStdString("表200"))->checkState(0), Qt::Unchecked)
        << "a lone table inverts itself";
    QTest::mouseClick(Dlg->btnCancel, Qt::LeftButton);
    for (int32_t no : {100, 101, 102, 200})
        EXPECT_TRUE(Visible(no)) << "Cancel applies nothing: " << no;
}

TEST_F(FigTableFormTest, DrawingWithoutTables) {
    TPlotCtl* plain = NewPlotCtl();
    InitDrawingDefaults(plain);
    auto win = TEditWindow::Create(plain, true);
    TKelAD03Form d(*win, nullptr, {});
    d.UpdateInsideBlock();
    ASSERT_EQ(d.BlockTree->topLevelItemCount(), 1);
    EXPECT_EQ(d.BlockTree->topLevelItem(0)->text(0), QStringLiteral("対象となる図表はありません"));
    EXPECT_FALSE(d.BlockTree->isEnabled());
    EXPECT_FALSE(d.btnModified->isEnabled());
}
