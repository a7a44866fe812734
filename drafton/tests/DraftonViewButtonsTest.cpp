// The buttons of the editor's windows and forms do what they say: the
// paper dialog and the printer set-up without a printer ask for no file,
// the 3D view opens again after it was closed, the height view's 線種設定
// sets how its cut lines are shown.
#include "DraftonTestKit.h"

#include "engine/editwin/ui/PrintDlg.h"
#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "engine/tools/ui/LuPap00Form.h"

#include <QComboBox>
#include <QMenuBar>
#include <QTableWidget>

using namespace kel::drafton_test;

namespace {

// A step that answers whichever of the print-to-file dialog and the named
// dialog comes up: the first is cancelled and counted, the second run.
TDialogScript::TStep FileOr(const QString& title, int& fileAsked, std::function<void(QWidget*)> act) {
    return {[title](QWidget* w) {
                return w->windowTitle() == title || w->windowTitle() == QStringLiteral("PDFファイルに印刷");
            },
            [title, &fileAsked, act](QWidget* w) {
                if (w->windowTitle() == title) {
                    act(w);
                    return;
                }
                ++fileAsked;
                qobject_cast<QDialog*>(w)->reject();
            }};
}

// The shown main windows that were not there before.
QMainWindow* NewMainWindow(const QWidgetList& before) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible())
            if (auto* m = qobject_cast<QMainWindow*>(w); m && !dynamic_cast<TKelAD00Form*>(m))
                return m;
    return nullptr;
}

} // namespace

// Without a printer, ファイル → 画面表示用紙選択 goes straight to the paper
// dialog, which says that there is no default printer, and its OK sets the
// chosen paper; プリンタの設定 tells that there is no printer. Neither asks
// for a PDF file name.
TEST_F(DraftonWindowTest, PaperDialogAndPrinterSetupAskNoFileWithoutAPrinter) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "the system has a printer";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    int fileAsked = 0;
    bool paperShown = false, errorShown = false;
    TDialogScript paper;
    for (int i = 0; i < 2; ++i)
        paper.Then(FileOr(QStringLiteral("表示用紙の設定"), fileAsked, [&](QWidget* w) {
            auto* d = dynamic_cast<TLuPap00Form*>(w);
            ASSERT_NE(d, nullptr);
            paperShown = true;
            errorShown = d->pnlPrinterError->isVisible();
            d->cbxSelPaper->setFocus();
            // A3 from the list (the user-defined size first, then A0 to A5).
            d->cbxSelPaper->setCurrentIndex(4);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        }));
    MenuKeys(*form, Qt::Key_F, Qt::Key_E);
    EXPECT_TRUE(WaitFor([&] { return paperShown; }));
    EXPECT_EQ(fileAsked, 0);
    EXPECT_TRUE(errorShown) << "標準プリンタが存在しません";
    EXPECT_EQ(double(form->Model().GetPlotCtl()->lpViewAngle[0]->PaperSize.nHeight), 420);

    TDialogScript setup;
    setup.Then(FileOr(QStringLiteral("never"), fileAsked, [](QWidget*) {}));
    QString told;
    PrintErrorHook() = [&](QWidget*, const QString& text) { told = text; };
    MenuKeys(*form, Qt::Key_F, Qt::Key_U);
    EXPECT_TRUE(WaitFor([&] { return !told.isEmpty(); }));
    PrintErrorHook() = nullptr;
    EXPECT_EQ(told.toStdString(), "標準プリンタが存在しないか、設定に問題があります");
    EXPECT_EQ(fileAsked, 0);
}

// The 3D view closed by the user opens again from its button and from
// 表示 → 3DModelView, as often as asked.
TEST_F(DraftonWindowTest, TheModelViewOpensAgainAfterItWasClosed) {
    QOpenGLContext probe;
    if (!probe.create())
        GTEST_SKIP() << "no OpenGL in this window system";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QToolButton* button = form->Button("sbnModelView");
    ASSERT_NE(button, nullptr);
    QAction* item = form->Item("itmModelView");
    ASSERT_NE(item, nullptr);
    for (int round = 0; round < 3; ++round) {
        const QWidgetList before = QApplication::topLevelWidgets();
        TDialogScript refusal;
        if (round == 2) {
            // Through the menu bar's 表示 menu, with the mouse.
            QMenu* view = nullptr;
            for (QAction* a : form->menuBar()->actions())
                if (a->menu() && a->menu()->actions().contains(item))
                    view = a->menu();
            ASSERT_NE(view, nullptr);
            QTest::mouseClick(form->menuBar(), Qt::LeftButton, {},
                              form->menuBar()->actionGeometry(view->menuAction()).center());
            ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
            QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(item).center());
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QMainWindow* shown = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (shown = NewMainWindow(before)) || !refusal.Messages.empty(); }))
            << "round " << round;
        ASSERT_NE(shown, nullptr) << "round " << round << ": "
                                  << (refusal.Messages.empty() ? "" : refusal.Messages.front());
        QTest::qWait(200);
        QPointer<QMainWindow> closing(shown);
        shown->close();
        EXPECT_TRUE(WaitFor([&] { return !closing; })) << "round " << round << ": the closed view is freed";
    }
}

// 地盤高確認機能 from its tool button: a cut line of two points, then
// 線種設定 opens 切断線の表示設定 on it; a width typed there, 適用 and OK
// reach the line, and 元に戻す takes the dialog's change back in one
// step, leaving the line's points.
TEST_F(DraftonWindowTest, TheHeightViewSetsHowItsCutLinesAreShown) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QToolButton* tool = form->Button("sbnHVLine");
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool, Qt::LeftButton);
    TLuHViewForm* view = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = dynamic_cast<TLuHViewForm*>(w); v && v->isVisible())
                view = v;
        return view != nullptr;
    }));
    QTest::mouseClick(view->btnAdd_Poly, Qt::LeftButton);
    QTest::mouseClick(view->btnAdd_Pnt, Qt::LeftButton);
    QTest::mouseClick(view->btnAdd_Pnt, Qt::LeftButton);
    TLuLineList* lines = form->Model().GetHViewLines();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->Count(), 1);
    ASSERT_EQ(lines->GetItems(0).PntCount(), 2);
    const double before = lines->GetItems(0).DrawInfo.dWidth;
    ASSERT_NE(before, 0.75);

    bool shown = false, applied = false;
    TDialogScript script;
    script.Then(
        {[](QWidget* w) { return dynamic_cast<TLuHLSetupForm*>(w) != nullptr; },
         [&](QWidget* w) {
             auto* d = dynamic_cast<TLuHLSetupForm*>(w);
             shown = d->windowTitle() == QStringLiteral("切断線の表示設定");
             // The first line's width cell: clicked, F2, typed over.
             QTableWidget* g = d->GridSetup;
             QTableWidgetItem* width = g->item(0, 2);
             QLineEdit* edit = nullptr;
             if (width) {
                 QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(width).center());
                 QTest::keyClick(g, Qt::Key_F2);
                 // The cell's editor, not a font cell's drop-down.
                 for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
                     if (e->isVisible())
                         edit = e;
             }
             if (!edit) {
                 d->reject();
                 return;
             }
             QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(edit, QStringLiteral("0.75"));
             QTest::keyClick(edit, Qt::Key_Return);
             QApplication::processEvents(); // the editor's queued commit
             applied = d->btnApply->isEnabled();
             QTest::mouseClick(d->btnApply, Qt::LeftButton);
             QTest::mouseClick(d->btnOK, Qt::LeftButton);
         }});
    QTest::mouseClick(view->sbnLineSetup, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return script.Done(); }));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(applied) << "適用(&A) enabled by the width typed";
    EXPECT_TRUE(script.Messages.empty()) << script.Messages.front();
    EXPECT_DOUBLE_EQ(lines->GetItems(0).DrawInfo.dWidth, 0.75);

    // The window closed ends the tool; then 元に戻す (Ctrl+Z).
    QPointer<TLuHViewForm> closing(view);
    view->close();
    EXPECT_TRUE(WaitFor([&] { return !closing || !closing->isVisible(); }));
    QAction* undo = form->Item("itmUndo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    ASSERT_TRUE(ActivateWindowOf(form));
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(50);
    lines = form->Model().GetHViewLines();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_DOUBLE_EQ(lines->GetItems(0).DrawInfo.dWidth, before);
    EXPECT_EQ(lines->GetItems(0).PntCount(), 2) << "only the dialog's change undone";
}
