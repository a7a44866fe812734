#include "engine/controls/ui/KelGrid.h"
#include "engine/controls/tests/ui/WidgetApp.h"

#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kel;

namespace {

// A shown, focused 5 x 4 grid: a title row, input lengths in columns 1-2,
// an input text column 3 with a drop-down, a check column 4.
class KelGridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kel::testing::EnsureWidgetApp();
        grid = std::make_unique<TKelGrid>();
        grid->resize(520, 200);
        grid->SetColCount(5);
        grid->SetRowCount(4);
        grid->SetDefaultColWidth(90);
        for (int r = 1; r < 4; ++r) {
            grid->SetCellType(1, r, 0x8100);
            grid->SetCellType(2, r, 0x8100);
            grid->SetCellType(3, r, 0x8000);
            grid->SetCtrlType(3, r, ctValueList);
            grid->SetCellType(4, r, 0x0000);
            grid->SetCtrlType(4, r, ctCheck);
        }
        grid->ValueList().MojiValues() = {"盛土", "切土", "橋梁"};
        grid->MessageHandler = [this](const QString& m) { messages << m; };
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        QApplication::processEvents();
        grid->MoveCell(1, 1);
        QApplication::processEvents();
    }
    void TearDown() override { grid.reset(); }
    QWidget* FocusTarget() {
        return grid->InplaceEditor()->isVisible() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid.get();
    }
    std::unique_ptr<TKelGrid> grid;
    QStringList messages;
};

} // namespace

TEST_F(KelGridFixture, EnterCommitsAndMoves) {
    ASSERT_TRUE(grid->Focused());
    ASSERT_TRUE(grid->InplaceEditor()->isVisible());
    std::vector<std::pair<int, int>> left;
    grid->OnCheckCellEvent = [&](int c, int r) { left.push_back({c, r}); };
    QTest::keyClicks(grid->InplaceEditor(), "12.3456");
    EXPECT_EQ(grid->EditorText(), "12.3456");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(grid->StoredText(1, 1), "12.34560");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front(), (std::pair<int, int>{1, 1}));
    // The editor shows the editor form of the next cell.
    EXPECT_EQ(grid->InplaceEditor()->text().toStdString(), "0.00000");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 1);
    // Thousands separators appear only in the stored display form.
    QTest::keyClicks(grid->InplaceEditor(), "1234");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(grid->StoredText(1, 1), "1,234.00000");
}

TEST_F(KelGridFixture, ArrowsMoveAndJumpSpecialCells) {
    grid->SetCellType(2, 1, ckSpecial);
    QTest::keyClick(FocusTarget(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);
    QTest::keyClick(FocusTarget(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
}

// The key hook sees keys pressed on the grid first: a handled key does not
// reach the grid's navigation, an unhandled one does; the editor's keys and
// a dropped-down list's keys never reach the hook.
TEST_F(KelGridFixture, KeyHookRunsBeforeTheGridsKeys) {
    grid->MoveCell(4, 1); // the check column: no editor
    ASSERT_FALSE(grid->InplaceEditor()->isVisible());
    std::vector<int> seen;
    grid->OnKeyDown = [&](int Key, Qt::KeyboardModifiers) {
        seen.push_back(Key);
        return Key == Qt::Key_Down;
    };
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_Down, Qt::Key_Left}));
    seen.clear();
    QTest::keyClick(FocusTarget(), Qt::Key_F4);
    ASSERT_TRUE(grid->DroppedDown());
    QTest::keyClick(FocusTarget(), Qt::Key_Down);
    QTest::keyClick(FocusTarget(), Qt::Key_Escape);
    EXPECT_TRUE(seen.empty());
}

TEST_F(KelGridFixture, DropDownByKeys) {
    grid->MoveCell(3, 1);
    std::vector<std::string> events;
    grid->OnComboCloseUp = [&](int, int) { events.push_back("closeup"); };
    grid->OnComboSelected = [&](int, int, int i) { events.push_back("selected " + std::to_string(i)); };
    QTest::keyClick(FocusTarget(), Qt::Key_F4);
    ASSERT_TRUE(grid->DroppedDown());
    EXPECT_EQ(grid->DropDownList()->count(), 3);
    QTest::keyClick(FocusTarget(), Qt::Key_Down);
    QTest::keyClick(FocusTarget(), Qt::Key_Return);
    EXPECT_FALSE(grid->DroppedDown());
    EXPECT_EQ(grid->GetCells(3, 1), "盛土");
    EXPECT_EQ(events, (std::vector<std::string>{"closeup", "selected 0"}));

    QTest::keyClick(FocusTarget(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(grid->DroppedDown());
    EXPECT_EQ(grid->DropDownList()->currentRow(), 0); // preselects the cell's text
    QTest::keyClick(FocusTarget(), Qt::Key_Down);
    QTest::keyClick(FocusTarget(), Qt::Key_Escape);
    EXPECT_FALSE(grid->DroppedDown());
    EXPECT_EQ(grid->GetCells(3, 1), "盛土");
}

TEST_F(KelGridFixture, ClickTogglesCheckBoxes) {
    int downs = 0;
    grid->OnCtrlMouseDown = [&](int, int) { ++downs; };
    QApplication::processEvents();
    const QRect box = grid->CellChkRect(4, 2);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(grid->GetChecked(4, 2));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(grid->Row(), 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_FALSE(grid->GetChecked(4, 2));
    grid->SetCtrlType(4, 3, ctCheckDisabled);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellChkRect(4, 3).center());
    EXPECT_FALSE(grid->GetChecked(4, 3));
    EXPECT_EQ(downs, 2);
}

TEST_F(KelGridFixture, ClickOnAReadOnlyDropDownOpensAndCloses) {
    grid->SetCellType(3, 2, 0x0000);
    const QPoint at = grid->CellRect(3, 2).center() - QPoint(20, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(grid->Row(), 2);
    EXPECT_FALSE(grid->DroppedDown());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(grid->DroppedDown());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(grid->DroppedDown());
}

TEST_F(KelGridFixture, TintFollowsTheCurrentRow) {
    grid->FillType = ftRow;
    grid->MoveCell(2, 2);
    EXPECT_EQ(grid->CellDrawState(4, 2), 3); // the current row beyond the fixed columns
    EXPECT_EQ(grid->CellDrawState(2, 2), 3); // the current cell itself
    EXPECT_EQ(grid->CellDrawState(2, 1), 0);
    EXPECT_EQ(grid->CellDrawState(0, 2), 1); // fixed
    grid->SetOptions(grid->Options() | goDrawFocusSelected);
    EXPECT_EQ(grid->CellDrawState(2, 2), 4);
    grid->FillType = ftBoth;
    EXPECT_EQ(grid->CellDrawState(2, 3), 3);
    EXPECT_EQ(grid->CellDrawState(2, 2), 4);
}

TEST_F(KelGridFixture, ShortcutsOffAndFocusChange) {
    QGuiApplication::clipboard()->setText("9");
    grid->EnableDefaultShortcut = false;
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(grid->InplaceEditor()->text().toStdString(), "0.00000");
    grid->FocusChange = true;
    grid->MoveCell(3, 3); // the last input cell of the walk
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Host().FocusNextRequests, 1);
}

TEST_F(KelGridFixture, CtrlVInTheEditorPastesABlock) {
    grid->MoveCell(3, 1);
    QGuiApplication::clipboard()->setText("a\r\nb\r\n");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->StoredText(3, 1), "a");
    EXPECT_EQ(grid->StoredText(3, 2), "b");
    QGuiApplication::clipboard()->setText("one");
    grid->InplaceEditor()->setText("x");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_V, Qt::ControlModifier); // one cell: the editor pastes
    EXPECT_EQ(grid->InplaceEditor()->text().toStdString(), "xone");
}

TEST_F(KelGridFixture, BoundsFitTheCells) {
    grid->AdjustBoundsRect(true, true);
    QApplication::processEvents();
    int cx, cy;
    grid->CalcClientSize(cx, cy);
    EXPECT_EQ(grid->viewport()->width(), cx);
    EXPECT_EQ(grid->viewport()->height(), cy);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
}

TEST_F(KelGridFixture, DraggingOutOfTheEditorSelectsARange) {
    TInplaceEditEx* ed = grid->InplaceEditor();
    ASSERT_TRUE(ed->isVisible());
    QTest::mousePress(ed, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint next = ed->mapFrom(grid->viewport(), grid->CellRect(2, 2).center());
    QMouseEvent move(QEvent::MouseMove, QPointF(next), QPointF(ed->mapToGlobal(next)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed, &move);
    EXPECT_TRUE(grid->RangeDragging());
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 2}));
    EXPECT_FALSE(grid->InplaceEditor()->isVisible());
    EXPECT_EQ(grid->EffectiveCellType(1, 1) & ckInput, 0);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 2).center());
    EXPECT_FALSE(grid->RangeDragging());
}

TEST_F(KelGridFixture, BordersSizeColumnsAndRows) {
    grid->SetOptions(grid->Options() | goColSizing | goRowSizing);
    const QRect c1 = grid->CellRect(1, 0);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(c1.right() + 2, c1.center().y()));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(c1.left() + 40, c1.center().y()));
    EXPECT_EQ(grid->ColWidths(1), 40);
    const QRect r2 = grid->CellRect(0, 2);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(r2.center().x(), r2.bottom() + 1));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(r2.center().x(), r2.top() + 35));
    EXPECT_EQ(grid->RowHeights(2), 35);
    // Away from a border the press is an ordinary click.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 0).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 0).center() + QPoint(20, 0));
    EXPECT_EQ(grid->ColWidths(2), 90);
}

TEST_F(KelGridFixture, ClickingACellMakesItCurrent) {
    const QRect r = grid->CellRect(2, 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_TRUE(grid->InplaceEditor()->isVisible());
    EXPECT_EQ(grid->InplaceEditor()->geometry().top(), r.top());
}

TEST_F(KelGridFixture, PopupMenuFollowsOptions) {
    auto names = [&] {
        QStringList n;
        for (QAction* a : grid->GetPopupMenu()->actions())
            n << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return n;
    };
    EXPECT_EQ(names().size(), 11); // eight items (the send item a sub-menu) and three separators
    EXPECT_TRUE(grid->GetPopupMenu()->actions().back()->isEnabled()); // the workbook export can run
    grid->PopupOptions = kAllPopupOptions & ~(1u << poSendExcel) & ~(1u << poSaveCSV);
    EXPECT_EQ(names(), (QStringList{"KelGrid_InternalCut", "KelGrid_InternalCopy", "KelGrid_InternalPaste",
                                    "-", "KelGrid_InternalCopyAll_N", "KelGrid_InternalCopyAll", "-", "-"}));
    QMenu own;
    own.addAction("own")->setObjectName("own");
    grid->SetPopupMenu(&own);
    EXPECT_EQ(grid->GetPopupMenu(), &own); // psAuto: only the caller's menu
    grid->PopupMergeStyle = psMergeBottom;
    EXPECT_EQ(names().mid(0, 3), (QStringList{"own", "-", "KelGrid_InternalCut"}));
    EXPECT_EQ(grid->GetPopupMenu()->parent(), grid.get());
}

TEST_F(KelGridFixture, CopyAllShortcutAndCsvCommand) {
    grid->SetValue(1, 1, 2);
    QTest::keyClick(FocusTarget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("2.00000\t"));
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "grid_ui";
    std::filesystem::create_directories(dir);
    const QString file = QString::fromStdString((dir / "data").string());
    grid->CsvFileNameHandler = [&] { return file; };
    grid->SaveCSV_Rect(grid->DataRect());
    EXPECT_TRUE(std::filesystem::exists((dir / "data.csv")));
}

TEST_F(KelGridFixture, WorkbookCommandWritesAndOpens) {
    QString opened;
    grid->OpenFileHandler = [&](const QString& f) { opened = f; };
    grid->SetValue(1, 1, 3);
    grid->SendExcelToWorkbook(bmNewBook);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.endsWith(".xlsx"));
    EXPECT_GT(std::filesystem::file_size(opened.toStdString()), 0u);
    EXPECT_TRUE(messages.isEmpty());
    std::filesystem::remove(opened.toStdString());
}

TEST_F(KelGridFixture, ScreenshotOfTitlesStationsAnglesAndList) {
    grid->resize(560, 190);
    grid->SetRowCount(5);
    grid->SetFixedRows(2);
    for (int c = 0; c < 5; ++c)
        grid->SetCellType(c, 1, 0x0000);
    for (int r = 2; r < 5; ++r) {
        grid->SetCellType(1, r, 0x8700);
        grid->SetCellType(2, r, 0x8800);
        grid->SetValue(1, r, 0.5 * r);
        grid->SetValue(2, r, 1234.5 * r);
        grid->SetCells(3, r, r == 4 ? "橋梁" : "盛土");
        grid->SetChecked(4, r, r != 3);
    }
    grid->SetCells(1, 0, "線形");
    grid->AddMergeRect(1, 0, 2, 0);
    grid->SetCells(1, 1, "角度");
    grid->SetCells(2, 1, "測点");
    grid->SetCells(3, 0, "区分");
    grid->AddMergeRect(3, 0, 3, 1);
    grid->SetCells(4, 0, "有効");
    grid->AddMergeRect(4, 0, 4, 1);
    grid->SetCells(0, 2, "1");
    grid->SetCells(0, 3, "2");
    grid->SetCells(0, 4, "3");
    grid->AdjustColWidthAll(true, true);
    grid->SetColWidths(0, 30);
    grid->MoveCell(3, 3);
    grid->DropDown();
    QApplication::processEvents();
    ASSERT_TRUE(grid->DroppedDown());
    // The list is a window of its own: the picture puts it where it shows.
    QImage img(grid->size() + QSize(0, grid->DropDownList()->height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawImage(0, 0, grid->grab().toImage());
        p.drawImage(grid->mapFromGlobal(grid->DropDownList()->pos()), grid->DropDownList()->grab().toImage());
    }
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "grid_ui";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(img.save(QString::fromStdString((dir / "grid.png").string())));
    if (QGuiApplication::platformName() == "xcb")
        grid->screen()->grabWindow(0).save(QString::fromStdString((dir / "grid_screen.png").string()));
    // The merged title covers its inner grid line: one colour across it.
    const QImage plain = grid->grab().toImage();
    const QRect title = grid->BlockRect({1, 0, 2, 0});
    const QPoint inner =
        grid->viewport()->mapTo(grid.get(), QPoint(title.left() + grid->ColWidths(1), title.bottom() - 3));
    EXPECT_EQ(plain.pixelColor(inner), grid->palette().color(QPalette::Button));
    EXPECT_TRUE(grid->InternalButton()->isVisible());
    EXPECT_EQ(grid->InternalButton()->Mode(), dmCommboBox);
    // The whole texts fit their fitted columns.
    EXPECT_GE(grid->ColWidths(2),
              QFontMetrics(grid->font()).horizontalAdvance(QString::fromStdString(grid->GetCells(2, 4))));
}

// A grid that drops its fixed lines after it was made shows its first
// line and column at the top left, also with more lines than room (the
// scroll position is counted from the fixed lines); a click there takes it.
TEST_F(KelGridFixture, FewerFixedLinesShowTheFirstLines) {
    const struct { int Rows, Cols; } cases[] = {{0, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fixed rows " << c.Rows << ", cols " << c.Cols);
        grid->SetFixedRows(1);
        grid->SetFixedCols(1);
        grid->SetRowCount(40);
        grid->SetColCount(20);
        grid->SetFixedRows(c.Rows);
        grid->SetFixedCols(c.Cols);
        QApplication::processEvents();
        EXPECT_EQ(grid->CellRect(0, 0).topLeft(), QPoint(0, 0));
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 1).center());
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->Row(), 1);
        if (c.Rows == 0 && c.Cols == 0) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->CellRect(0, 0).center());
            EXPECT_EQ(grid->Col(), 0);
            EXPECT_EQ(grid->Row(), 0);
        }
    }
}
