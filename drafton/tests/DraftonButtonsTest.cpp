// The buttons of the editor's windows and forms do what they say: the
// paper dialog and the printer set-up without a printer ask for no file,
// the 3D view opens again after it was closed.
#include "DraftonTestKit.h"

#include "engine/editwin/ui/PrintDlg.h"
#include "engine/tools/ui/LuPap00Form.h"

#include <QComboBox>
#include <QMenuBar>

using namespace kel::drafton_test;

namespace {

// Waits until the condition holds (at most about five seconds).
template <class F> bool WaitFor(F&& done) {
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(25);
    return done();
}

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
