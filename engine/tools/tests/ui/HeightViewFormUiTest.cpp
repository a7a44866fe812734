// The ground height check window driven off screen: the page rule, the
// line and point buttons with one undo record per change, the results
// list and the section drawings handed to the preview.
#include <gtest/gtest.h>

#include "engine/controls/tests/ui/UserTyping.h"
#include "engine/drawing/PageRecords.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "platform/win/FileSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace kel;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

} // namespace

TEST(HeightViewForm, PagesButtonsResultsAndDrawings) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor editor(lines, [&](const TLuLineList&) { ++records; });
    TLuHViewForm f(nullptr, editor, nullptr);
    QStringList errors;
    std::vector<std::string> previewed;
    f.Error = [&](const QString& m) { errors << m; };
    f.OpenPreview = [&](const std::vector<TDovFileList>& pages) {
        for (const TDovFileList& p : pages)
            previewed.push_back(p.lpFileName);
    };
    f.show();
    EXPECT_FALSE(f.GridPolylist->isEnabled());
    EXPECT_EQ(f.GridPolylist->item(0, 1)->text(), QStringLiteral("-"));
    // No valid cut line: the results page is refused.
    f.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("有効な切断線が登録されていません"));
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    EXPECT_EQ(records, 3);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(f.gridPointList->rowCount(), 2);
    f.gridPointList->item(1, 1)->setText(QStringLiteral("40"));
    EXPECT_EQ(lines.GetItems(0).Points[1].dX, 40);
    EXPECT_EQ(records, 4);
    QTest::mouseClick(f.btnExchangeU_Poly, Qt::LeftButton); // the first row: nothing
    EXPECT_EQ(records, 4);
    f.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(f.PageControl1->currentIndex(), 2);
    EXPECT_EQ(f.TabIndex(), 2);
    ASSERT_EQ(f.lstLineList->count(), 2);
    EXPECT_EQ(f.lstLineList->item(0)->text(), QStringLiteral("<全て表示>"));
    EXPECT_EQ(f.lstLineList->item(1)->text(), QStringLiteral("L1 - <コメント未設定>"));
    EXPECT_EQ(f.GridAnsList->item(0, 1)->text(), QStringLiteral("-"));
    f.lstLineList->setCurrentRow(0);
    EXPECT_EQ(f.GridAnsList->item(1, 1)->text(), QStringLiteral("交点無し"));
    EXPECT_FALSE(f.sbnDraw->isEnabled());
    QTest::mouseClick(f.sbnDrawAll, Qt::LeftButton);
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_TRUE(win::FileExists(previewed[0]));
    // Drawing again replaces the earlier temporary files.
    const std::string first = previewed[0];
    QTest::mouseClick(f.sbnDrawAll, Qt::LeftButton);
    EXPECT_FALSE(win::FileExists(first) && first != previewed.back());
    EXPECT_EQ(records, 4);
}

#include <QMenu>

TEST(HeightViewForm, PopupMenuModesAndNewLine) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor editor(lines, [&](const TLuLineList&) { ++records; });
    TLuHViewForm f(nullptr, editor, nullptr);
    int closed = 0;
    f.OnClose = [&] { ++closed; };
    QMenu* m = f.BuildPopupTool();
    const auto top = m->actions();
    ASSERT_GE(top.size(), 5);
    EXPECT_EQ(top[0]->text(), QStringLiteral("新規の切断線を入力(&N)"));
    top[0]->trigger();
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(records, 1);
    QMenu* modes = top[1]->menu();
    ASSERT_NE(modes, nullptr);
    modes->actions()[1]->trigger(); // "座標編集(&E)"
    EXPECT_EQ(editor.EditMode(), hvmEdit);
    EXPECT_TRUE(f.sbnMode_Edit->isChecked());
    modes->actions().last()->trigger(); // "マウス操作解除(&N)"
    EXPECT_EQ(editor.EditMode(), hvmNone);
    EXPECT_FALSE(f.sbnMode_Edit->isChecked());
    top.last()->trigger();
    EXPECT_EQ(closed, 1);
    delete m;
}

#include <QCheckBox>

TEST(HeightViewForm, HiddenControlsAfterThreeShiftDoubleClicks) {
    App();
    TLuLineList lines;
    TLuHViewEditor editor(lines, [](const TLuLineList&) {});
    TLuHViewForm f(nullptr, editor, nullptr);
    f.Error = [](const QString&) {};
    f.show();
    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    f.gridPointList->item(1, 1)->setText(QStringLiteral("40"));
    f.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(f.PageControl1->currentIndex(), 2);
    QWidget* page = f.PageControl1->widget(2);
    EXPECT_FALSE(f.chkPlotPolygon->isVisible());
    EXPECT_FALSE(f.SpeedButton1->isVisible());
    const QPoint inside = f.chkPlotPolygon->geometry().center();
    const QPoint outside = f.GridAnsList->geometry().center();
    ASSERT_FALSE(f.chkPlotPolygon->geometry().contains(outside));
    struct TClick {
        QPoint at;
        Qt::KeyboardModifiers mods;
        bool shownAfter;
    };
    // Plain or misplaced double clicks do not count; the third counted one shows both.
    for (const TClick& c :
         {TClick{inside, Qt::NoModifier, false}, TClick{outside, Qt::ShiftModifier, false},
          TClick{inside, Qt::ShiftModifier, false}, TClick{inside, Qt::ShiftModifier, false},
          TClick{inside, Qt::ShiftModifier, true}}) {
        QTest::mouseDClick(page, Qt::LeftButton, c.mods, c.at);
        EXPECT_EQ(f.chkPlotPolygon->isVisible(), c.shownAfter);
        EXPECT_EQ(f.SpeedButton1->isVisible(), c.shownAfter);
    }
    // Without closed areas the list window stays shut.
    int views = 0;
    f.ShowPolyView = [&](TPolyViewForm&) { ++views; };
    f.lstLineList->setCurrentRow(1);
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(views, 0);
}

TEST(HeightViewForm, WindowSizeKeptByTheToolManager) {
    App();
    TLuLineList lines;
    TLuHViewEditor editor(lines, [](const TLuLineList&) {});
    TBrelToolManager mgr(nullptr);
    QSize first;
    QPoint at;
    {
        TLuHViewForm f(nullptr, editor, nullptr);
        f.SetToolManager(&mgr); // nothing kept yet: the form keeps its size
        f.show();
        first = f.size() + QSize(40, 120);
        f.resize(first);
        f.move(70, 90);
        at = f.pos();
        first = f.size();
    }
    TLuHViewForm g(nullptr, editor, nullptr);
    EXPECT_NE(g.size(), first);
    g.SetToolManager(&mgr);
    EXPECT_EQ(g.size(), first);
    EXPECT_EQ(g.pos(), at);
    // Without a manager nothing is restored or kept.
    TLuHViewForm h(nullptr, editor, nullptr);
    h.SetToolManager(nullptr);
    EXPECT_NE(h.size(), first);
}

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>

TEST(HeightViewForm, GridClipboardKeys) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor editor(lines, [&](const TLuLineList&) { ++records; });
    TLuHViewForm f(nullptr, editor, nullptr);
    f.show();
    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    f.gridPointList->item(1, 1)->setText(QStringLiteral("40"));
    ASSERT_EQ(lines.GetItems(0).PntCount(), 2);
    const int before = records;
    QTableWidget* g = f.gridPointList;
    g->setFocus();
    g->setCurrentCell(0, 1);
    g->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied[1].split('\t').size(), 2);
    EXPECT_EQ(copied[1].split('\t')[0].toDouble(), 40);
    EXPECT_EQ(records, before); // copying changes nothing
    // A block pasted from the current cell on, the number column left alone;
    // one undo step.
    QApplication::clipboard()->setText(QStringLiteral("9\t5\t6\r\n7\t8\t3\n"));
    g->setCurrentCell(0, 0);
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(records, before + 1);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(lines.GetItems(0).Points[1].dX, 8);
    EXPECT_EQ(lines.GetItems(0).Points[1].dY, 3);
    g->setCurrentCell(0, 1);
    QApplication::clipboard()->setText(QStringLiteral("5\t6\r\n7\t8\n"));
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(records, before + 2);
    const TLuPoints& l = lines.GetItems(0);
    EXPECT_EQ(l.Points[0].dX, 5);
    EXPECT_EQ(l.Points[0].dY, 6);
    EXPECT_EQ(l.Points[1].dX, 7);
    EXPECT_EQ(l.Points[1].dY, 8);
    // Cut on the line grid: the comment goes to the clipboard and its cell empties.
    QTableWidget* lg = f.GridPolylist;
    lg->item(0, 1)->setText(QStringLiteral("本線"));
    lg->setFocus();
    lg->setCurrentCell(0, 1);
    QTest::keyClick(lg, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("本線"));
    EXPECT_TRUE(lg->item(0, 1)->text().isEmpty());
}

// The grids' right-click menu, opened by a context-menu event on a cell
// and used by clicking its items.
TEST(HeightViewForm, GridPopupMenuCutCopyPaste) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor editor(lines, [&](const TLuLineList&) { ++records; });
    TLuHViewForm f(nullptr, editor, nullptr);
    f.show();
    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    f.gridPointList->item(1, 1)->setText(QStringLiteral("40"));
    ASSERT_EQ(lines.GetItems(0).Points[1].dX, 40);
    QStringList captions;
    for (QAction* a : f.PopupMenu1->actions())
        captions << a->text() + QLatin1Char('|') + a->shortcut().toString();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("切り取り(&T)|Ctrl+X"), QStringLiteral("コピー(&C)|Ctrl+C"),
                           QStringLiteral("貼り付け(&P)|Ctrl+V")}));
    auto use = [&](QTableWidget* g, int row, int col, QAction* item) {
        const QPoint at = g->visualItemRect(g->item(row, col)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &e);
        ASSERT_TRUE(f.PopupMenu1->isVisible());
        QTest::mouseClick(f.PopupMenu1, Qt::LeftButton, {}, f.PopupMenu1->actionGeometry(item).center());
        EXPECT_FALSE(f.PopupMenu1->isVisible());
    };
    QTableWidget* g = f.gridPointList;
    const int before = records;
    g->setCurrentCell(1, 1);
    g->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 2), true);
    use(g, 1, 1, f.itmCopy);
    ASSERT_EQ(QApplication::clipboard()->text().split('\t').size(), 2);
    EXPECT_EQ(QApplication::clipboard()->text().split('\t')[0].toDouble(), 40);
    EXPECT_EQ(records, before);
    // A paste is written back at once: one undo step.
    QApplication::clipboard()->setText(QStringLiteral("7\t8\n"));
    g->clearSelection();
    g->setCurrentCell(0, 1);
    use(g, 0, 1, f.itmPaste);
    EXPECT_EQ(records, before + 1);
    EXPECT_EQ(lines.GetItems(0).Points[0].dX, 7);
    EXPECT_EQ(lines.GetItems(0).Points[0].dY, 8);
    // A cut empties the cell and fills the clipboard; the line follows at
    // the next write-back (here the next paste).
    g->clearSelection();
    g->setCurrentCell(1, 1);
    g->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
    use(g, 1, 1, f.itmCut);
    EXPECT_EQ(QApplication::clipboard()->text().toDouble(), 40);
    EXPECT_TRUE(g->item(1, 1)->text().isEmpty());
    EXPECT_EQ(lines.GetItems(0).Points[1].dX, 40);
    EXPECT_EQ(records, before + 1);
    QApplication::clipboard()->setText(QStringLiteral("9"));
    g->clearSelection();
    g->setCurrentCell(0, 2);
    use(g, 0, 2, f.itmPaste);
    EXPECT_EQ(lines.GetItems(0).Points[0].dY, 9);
    EXPECT_EQ(lines.GetItems(0).Points[1].dX, 0);
    EXPECT_EQ(records, before + 2);
    // On the line grid the menu works on that grid.
    QTableWidget* lg = f.GridPolylist;
    lg->item(0, 1)->setText(QStringLiteral("本線"));
    lg->setCurrentCell(0, 1);
    lg->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 1), true);
    use(lg, 0, 1, f.itmCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("本線"));
}

TEST(HeightViewForm, MarkerFollowsTheCurrentLine) {
    App();
    TLuLineList lines;
    TLuHViewEditor editor(lines, [](const TLuLineList&) {});
    TLuHViewForm f(nullptr, editor, nullptr);
    f.resize(600, 500);
    f.show();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    ASSERT_EQ(f.GridPolylist->rowCount(), 3);
    // The marker's middle at the height of a row's cell.
    auto markedAt = [&](int row) {
        const QImage img = f.PaintBox->grab().toImage();
        const QRect cell = f.GridPolylist->visualRect(f.GridPolylist->model()->index(row, 0));
        const int y = f.GridPolylist->viewport()->mapTo(f.PaintBox->parentWidget(), cell.center()).y() -
                      f.PaintBox->y();
        const int x = (f.PaintBox->width() / 4 * 3) / 2 + f.PaintBox->width() / 8;
        return img.pixelColor(x * img.width() / f.PaintBox->width(),
                              y * img.height() / f.PaintBox->height()) == QColor(Qt::black);
    };
    for (int cur : {0, 2, 1}) {
        f.GridPolylist->setCurrentCell(cur, 1);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(markedAt(r), r == cur) << cur << " " << r;
    }
}

// "直線入力": shown only while the window has no tool manager; lines come
// from two clicks by the page's own input mode, typed rows are written back
// as straight lines, the count edit sets the number of lines.
TEST(HeightViewForm, StraightLinePageWithoutAToolManager) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor editor(lines, [&](const TLuLineList&) { ++records; });
    TLuHViewForm f(nullptr, editor, nullptr);
    QStringList errors;
    f.Error = [&](const QString& m) { errors << m; };
    f.show();
    ASSERT_EQ(f.PageControl1->count(), 3);
    EXPECT_EQ(f.PageControl1->tabText(1), QStringLiteral("直線入力"));
    EXPECT_TRUE(f.PageControl1->isTabVisible(1));
    QStringList heads;
    for (int c = 0; c < f.GridLineList->columnCount(); ++c)
        heads << f.GridLineList->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, QStringList({QString(), QStringLiteral("コメント"), QStringLiteral("始点 X座標"),
                                  QStringLiteral("始点 Y座標"), QStringLiteral("終点 X座標"),
                                  QStringLiteral("終点 Y座標")}));
    EXPECT_EQ(f.edtLineCount->maximum(), 9999);
    // Leaving the first input page needs a valid line, as for the results.
    f.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(f.TabIndex(), 0);
    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
    f.gridPointList->item(1, 1)->setText(QStringLiteral("40"));
    // The menu's "座標リストを表示(&L)" goes to the next visible page.
    QMenu* menu = f.BuildPopupTool();
    menu->actions()[menu->actions().size() - 3]->trigger();
    delete menu;
    ASSERT_EQ(f.TabIndex(), 1);
    EXPECT_EQ(f.PageControl1->currentIndex(), 1);
    ASSERT_TRUE(f.GridLineList->isEnabled());
    ASSERT_EQ(f.GridLineList->rowCount(), 1);
    EXPECT_EQ(f.GridLineList->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(f.GridLineList->item(0, 4)->text(), QStringLiteral("40.000"));
    const int before = records;
    // Two clicks make a line: the first records nothing.
    EXPECT_FALSE(f.AddLineData(100, 200));
    EXPECT_EQ(records, before);
    EXPECT_TRUE(f.AddLineData(150, 260));
    EXPECT_EQ(records, before + 1);
    ASSERT_EQ(lines.Count(), 2);
    ASSERT_EQ(f.GridLineList->rowCount(), 2);
    const QStringList row2 = {f.GridLineList->item(1, 2)->text(), f.GridLineList->item(1, 3)->text(),
                              f.GridLineList->item(1, 4)->text(), f.GridLineList->item(1, 5)->text()};
    EXPECT_EQ(row2, QStringList({"100.000", "200.000", "150.000", "260.000"}));
    // "置換" on the first row (chosen in the grid) gives it the two points.
    f.cbxInputMode2->setCurrentIndex(2);
    QTest::mouseClick(f.GridLineList->viewport(), Qt::LeftButton, {},
                      f.GridLineList->visualItemRect(f.GridLineList->item(0, 1)).center());
    f.AddLineData(-1, -2);
    f.AddLineData(-3, -4);
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.GetItems(0).PntCount(), 2);
    EXPECT_EQ(lines.GetItems(0).Points[1].dX, -3);
    // A typed end point: the line is its two points, Z 0; an unchanged
    // write records nothing.
    const int typed = records;
    f.GridLineList->item(1, 5)->setText(QStringLiteral("999.5"));
    EXPECT_EQ(records, typed + 1);
    EXPECT_EQ(lines.GetItems(1).Points[1].dY, 999.5);
    f.GridLineList->item(1, 5)->setText(QStringLiteral("999.500"));
    EXPECT_EQ(records, typed + 1);
    // A cell that is not a number writes nothing.
    f.GridLineList->item(1, 2)->setText(QStringLiteral("abc"));
    EXPECT_EQ(lines.GetItems(1).Points[0].dX, 100);
    // The count edit: one line left.
    kel::testing::TypeInto(f.edtLineCount, "1");
    QTest::keyClick(f.edtLineCount, Qt::Key_Return);
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(f.GridLineList->rowCount(), 1);
    // With a tool manager the page is hidden and the first page shown.
    TBrelToolManager mgr(nullptr);
    f.SetToolManager(&mgr);
    EXPECT_FALSE(f.PageControl1->isTabVisible(1));
    EXPECT_EQ(f.TabIndex(), 0);
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    menu = f.BuildPopupTool();
    menu->actions()[menu->actions().size() - 3]->trigger();
    delete menu;
    EXPECT_EQ(f.TabIndex(), 2);
    f.SetToolManager(nullptr);
}

#include "engine/tools/ui/CutLineSetupForm.h"

#include <QTimer>

#include <memory>

namespace {

// An edit window that notes when the plan's cut lines are rebuilt and
// the drawing redrawn, with the width of the second line at the rebuild.
class TPlanWindow : public IBrelInterface {
public:
    TLuLineList* Lines = nullptr;
    std::vector<double> RebuiltWidths;
    int Redraws = 0;
    void MakeHViewDov(bool) override {
        RebuiltWidths.push_back(Lines && Lines->Count() > 1 ? Lines->GetItems(1).DrawInfo.dWidth : -1);
    }
    void AllRedraw() override { ++Redraws; }
};

// Types a line's width into its cell of the display dialog as a user does:
// a click on the cell and F2 open its editor, the text typed over, Return.
bool TypeWidth(TLuHLSetupForm& d, int row, const char* text) {
    QTableWidget* g = d.GridSetup;
    QTableWidgetItem* cell = g->item(row, 2);
    if (!cell)
        return false;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(cell).center());
    QTest::keyClick(g, Qt::Key_F2);
    // The cell's editor (not the line of a font cell's drop-down).
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromLatin1(text));
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell takes the text once the editor's queued commit has run.
    QApplication::processEvents();
    return true;
}

} // namespace

// The window opened again over lines the drawing already holds (the tool
// started a second time) shows the first line's points, and closing it
// keeps them.
TEST(HeightViewForm, OpenedAgainShowsTheLinesPoints) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor first(lines, [&](const TLuLineList&) { ++records; });
    {
        TLuHViewForm f(nullptr, first, nullptr);
        f.show();
        QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
        QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
        QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
        f.close();
    }
    ASSERT_EQ(lines.Count(), 1);
    ASSERT_EQ(lines.GetItems(0).PntCount(), 2);
    records = 0;
    TLuHViewEditor again(lines, [&](const TLuLineList&) { ++records; });
    TLuHViewForm f(nullptr, again, nullptr);
    f.show();
    EXPECT_EQ(f.edtPointCount->value(), 2);
    EXPECT_EQ(f.gridPointList->rowCount(), 2);
    EXPECT_TRUE(f.gridPointList->isEnabled());
    f.close();
    EXPECT_EQ(lines.GetItems(0).PntCount(), 2);
    EXPECT_EQ(records, 0);
}

// "線種設定": without cut lines the user is told so; with two lines the
// display dialog opens on them; a width typed and applied reaches the
// lines and the plan at once, and after OK the dialog is one undo item;
// Cancel records nothing.
TEST(HeightViewForm, LineSetupButtonEditsTheDisplayInOneUndoItem) {
    App();
    TLuLineList lines;
    int records = 0;
    TLuHViewEditor editor(lines, [&](const TLuLineList&) { ++records; });
    TPlanWindow plan;
    plan.Lines = &lines;
    TLuHViewForm f(nullptr, editor, &plan);
    QStringList errors;
    f.Error = [&](const QString& m) { errors << m; };
    f.show();
    ASSERT_TRUE(f.sbnLineSetup->isVisible());
    EXPECT_EQ(f.sbnLineSetup->toolTip(), QStringLiteral("線種設定"));
    QTest::mouseClick(f.sbnLineSetup, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{QStringLiteral("切断線が登録されていません")});
    EXPECT_EQ(records, 0);

    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
    ASSERT_EQ(lines.Count(), 2);
    records = 0;
    plan.RebuiltWidths.clear();
    plan.Redraws = 0;
    bool shown = false;
    int rows = -1;
    std::vector<double> rebuiltOnApply;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<TLuHLSetupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        rows = d->GridSetup->rowCount();
        // Whatever fails below, the dialog does not stay open.
        const std::shared_ptr<void> closing(nullptr, [d](void*) {
            if (d->isVisible())
                d->reject();
        });
        // The second line's width: typed into its cell, confirmed with Return.
        ASSERT_TRUE(TypeWidth(*d, 1, "0.75"));
        EXPECT_TRUE(d->btnApply->isEnabled());
        QTest::mouseClick(d->btnApply, Qt::LeftButton);
        EXPECT_FALSE(d->btnApply->isEnabled()) << "the lines equal the copy after applying";
        rebuiltOnApply = plan.RebuiltWidths;
        EXPECT_GE(plan.Redraws, 1) << "applied settings are shown at once";
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(f.sbnLineSetup, Qt::LeftButton);
    ASSERT_TRUE(shown);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(rebuiltOnApply, std::vector<double>{0.75}) << "the plan's cut lines rebuilt with the new width";
    EXPECT_DOUBLE_EQ(lines.GetItems(1).DrawInfo.dWidth, 0.75);
    EXPECT_EQ(records, 1) << "one undo item for the dialog";

    QTimer::singleShot(0, [&] {
        if (auto* d = dynamic_cast<TLuHLSetupForm*>(QApplication::activeModalWidget()))
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(f.sbnLineSetup, Qt::LeftButton);
    EXPECT_EQ(records, 1);
    EXPECT_DOUBLE_EQ(lines.GetItems(1).DrawInfo.dWidth, 0.75);
}
