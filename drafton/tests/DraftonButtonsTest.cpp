// Every button does what it says: the drawing editor's menus driven by
// their letters (each letter once in its menu), the surface dialog with
// its layers shown and closed unchanged without a question, the help
// items and the open dialog's help answering with a box, the LandXML
// header dialog with the user's own author, the master folder's notice in
// a box, the tool windows closed with Escape, and the captions of the
// windows met on the way shown whole.
#include "DraftonTestKit.h"

#include "core/base/FileCache.h"
#include "core/base/Registry.h"
#include "engine/controls/tests/ui/CaptionFit.h"
#include "engine/dxfimport/ui/BrelProgressForm.h"
#include "engine/subeditors/ui/GridForm.h"
#include "engine/tools/ui/LuSnapWnd.h"
#include "engine/tools/ui/MeshSettingsForm.h"
#include "platform/win/SettingsStore.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeView>
#include <QWheelEvent>

#include <map>
#include <set>

using namespace kel::drafton_test;

namespace {

// Waits until the condition holds (at most about three seconds).
template <class F> bool WaitFor(F&& done) {
    for (int i = 0; i < 120 && !done(); ++i)
        QTest::qWait(25);
    return done();
}

// The letter of a menu caption ("&&" is no letter), upper case; 0 for none.
QChar MenuLetter(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&')
                return text[i + 1].toUpper();
            ++i;
        }
    return QChar();
}

// Each menu's items whose letter another item of the same menu has, with
// the menu's path.
void LetterClashes(QMenu* menu, const std::string& path, std::vector<std::string>& clashes) {
    std::map<QChar, QString> seen;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QChar letter = MenuLetter(a->text());
        if (!letter.isNull()) {
            auto [at, fresh] = seen.emplace(letter, a->text());
            if (!fresh)
                clashes.push_back(path + ": " + at->second.toStdString() + " / " + a->text().toStdString());
        }
        if (a->menu())
            LetterClashes(a->menu(), path + " → " + a->text().toStdString(), clashes);
    }
}

// Text typed through the input method: committed characters, no key codes.
void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Watches the import progress windows as they are shown: for each text of
// the first bar's step, the highest value the second bar showed meanwhile.
class TSecondBarWatch : public QObject {
public:
    TSecondBarWatch() { qApp->installEventFilter(this); }
    ~TSecondBarWatch() override { qApp->removeEventFilter(this); }
    std::map<std::string, int> Highest;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* form = e->type() == QEvent::Show ? dynamic_cast<TBrelProgressForm*>(o) : nullptr;
        if (form && form->ItemCount() >= 2 && !FSeen.count(form)) {
            FSeen.insert(form);
            auto* first = static_cast<TBrelProgressItem*>(form->GetProgress(0));
            auto* second = static_cast<TBrelProgressItem*>(form->GetProgress(1));
            QObject::connect(second->Bar(), &QProgressBar::valueChanged, this, [this, first](int v) {
                int& h = Highest[first->Title()->text().toStdString()];
                h = std::max(h, v);
            });
        }
        return false;
    }

private:
    std::set<QObject*> FSeen;
};

class DraftonButtonsTest : public DraftonWindowTest {
protected:
    std::string SampleGround() { return SampleCopy("現況地形.dov"); }
};

// Every menu of the menu bar and the popup menus: no two items of one menu
// share a letter, so that a letter always chooses its item.
TEST_F(DraftonButtonsTest, EveryMenuGivesEachItemItsOwnLetter) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    std::vector<std::string> clashes;
    int menus = 0;
    for (QAction* top : form->menuBar()->actions())
        if (top->menu()) {
            ++menus;
            LetterClashes(top->menu(), top->text().toStdString(), clashes);
        }
    for (QMenu* popup : form->findChildren<QMenu*>())
        if (!popup->menuAction() || popup->parent() == form)
            LetterClashes(popup, popup->objectName().toStdString(), clashes);
    EXPECT_GE(menus, 8);
    std::string all;
    for (const std::string& c : clashes)
        all += c + "\n";
    EXPECT_TRUE(clashes.empty()) << all;
}

// 修正(&M) → 面データ作成(&T)... chosen with Alt+M and T on the sample's
// ground: the dialog opens, its grid shows every layer's row whole with its
// choices and its captions fit; Escape closes it without a question, since
// nothing was changed.
TEST_F(DraftonButtonsTest, TheSurfaceDialogShowsItsLayersAndClosesUnchangedWithoutAQuestion) {
    const std::string ground = SampleGround();
    if (ground.empty())
        GTEST_SKIP() << "the sample project is not built";
    TKelAD00Form* form = Open({ground});
    ASSERT_NE(form, nullptr);
    bool shown = false;
    TDialogScript script;
    script.Then({[](QWidget* w) { return dynamic_cast<TLuMeshForm*>(w) != nullptr; },
                 [&](QWidget* w) {
                     shown = true;
                     auto* f = static_cast<TLuMeshForm*>(w);
                     QTableWidget* g = f->gridLayerInfo;
                     ASSERT_GE(g->rowCount(), 1);
                     const QRect view = g->viewport()->rect();
                     for (int r = 0; r < g->rowCount(); ++r)
                         for (int c = 0; c < g->columnCount(); ++c)
                             EXPECT_TRUE(view.contains(g->visualRect(g->model()->index(r, c))))
                                 << "row " << r << " column " << c << " is not shown whole";
                     EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
                     EXPECT_FALSE(g->verticalScrollBar()->isVisible());
                     EXPECT_EQ(uitest::CutCaptionText(f), "");
                     QTest::keyClick(g, Qt::Key_Escape);
                 }});
    MenuKeys(*form, Qt::Key_M, Qt::Key_T);
    EXPECT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(script.Messages.empty()) << script.Messages.front();
}

// ヘルプ → バージョン情報 shows the program's about box; 操作手順書(PDF)
// without the manual says so in a box, as the help key does without help.
TEST_F(DraftonButtonsTest, TheHelpItemsAnswerWithABox) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    {
        TDialogScript script;
        MenuKeys(*form, Qt::Key_H, Qt::Key_I);
        ASSERT_TRUE(WaitFor([&] { return !script.Messages.empty(); })) << "no about box";
        EXPECT_EQ(script.Messages.front(), DraftonAboutText());
        EXPECT_NE(script.Messages.front().find("Ver."), std::string::npos);
    }
    {
        TDialogScript script;
        MenuKeys(*form, Qt::Key_H, Qt::Key_M);
        ASSERT_TRUE(WaitFor([&] { return !script.Messages.empty(); })) << "the manual's absence is not told";
        EXPECT_EQ(script.Messages.front().rfind("操作手順書(PDF)がインストールされていません", 0), 0u)
            << script.Messages.front();
    }
    {
        TDialogScript script;
        form->activateWindow();
        QTest::keyClick(form, Qt::Key_F1);
        ASSERT_TRUE(WaitFor([&] { return !script.Messages.empty(); })) << "F1 tells nothing";
        EXPECT_EQ(script.Messages.front(), "ヘルプファイルがインストールされていません");
    }
}

// The open dialog's ヘルプ button, clicked, says that no help is installed
// (as the help key does); the dialog stays and is cancelled with Escape.
TEST_F(DraftonButtonsTest, TheOpenDialogsHelpButtonAnswers) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    bool helpShown = false;
    TDialogScript script;
    script.Then(FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) {
        QPushButton* help = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("ヘルプ(&H)"))
                help = b;
        ASSERT_NE(help, nullptr);
        helpShown = help->isVisible();
        if (helpShown) {
            QTest::mouseClick(help, Qt::LeftButton);
            QPointer<QFileDialog> alive(&d);
            // The notice comes and is answered; then the dialog is left.
            QTimer::singleShot(800, [alive] {
                if (alive)
                    QTest::keyClick(alive, Qt::Key_Escape);
            });
        } else
            QTest::keyClick(&d, Qt::Key_Escape);
    }));
    MenuKeys(*form, Qt::Key_F, Qt::Key_O);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(helpShown);
    ASSERT_EQ(script.Messages.size(), helpShown ? 1u : 0u);
    if (helpShown) {
        EXPECT_EQ(script.Messages.front(), "ヘルプファイルがインストールされていません");
    }
}

// The LandXML header dialog: author and company empty the first time (no
// made-up names), then the user's last entries; every caption whole.
TEST_F(DraftonButtonsTest, TheLandXmlHeaderKeepsTheUsersAuthorAndShowsItsCaptionsWhole) {
    const std::string ground = SampleGround();
    if (ground.empty())
        GTEST_SKIP() << "the sample project is not built";
    TKelAD00Form* form = Open({ground});
    ASSERT_NE(form, nullptr);
    const auto exportOnce = [&](const std::string& name, const std::function<void(QWidget*)>& act) {
        TDialogScript save;
        save.Then(ExportDialog(QStringLiteral("LandXMLファイル (*.xml)"), (Dir / name).string()));
        save.Then({[](QWidget* w) { return w->objectName() == QStringLiteral("LandXML01Form"); }, act});
        MenuKeys(*form, Qt::Key_F, Qt::Key_A);
        EXPECT_TRUE(save.Done());
    };
    // The first time: nothing saved yet.
    WriteFormRegString("TLandXML01Form", "LeCreatedBy1.Text", "");
    WriteFormRegString("TLandXML01Form", "LeCompany1.Text", "");
    QString author, company;
    exportOnce("first", [&](QWidget* w) {
        auto* by = w->findChild<QLineEdit*>(QStringLiteral("LeCreatedBy1"));
        auto* co = w->findChild<QLineEdit*>(QStringLiteral("LeCompany1"));
        ASSERT_TRUE(by && co);
        author = by->text();
        company = co->text();
        EXPECT_EQ(uitest::CutCaptionText(w), "");
        // No two labels or captions drawn over one another.
        std::vector<std::pair<QRect, std::string>> texts;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c)))
                texts.emplace_back(QRect(c->mapTo(w, QPoint(0, 0)), c->size()),
                                   c->objectName().toStdString() + " " +
                                       (qobject_cast<QLabel*>(c) ? qobject_cast<QLabel*>(c)->text()
                                                                 : qobject_cast<QAbstractButton*>(c)->text())
                                           .toStdString());
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].first.intersects(texts[j].first))
                    << texts[i].second << " over " << texts[j].second;
        by->setFocus();
        TypeText(by, QStringLiteral("山田"));
        co->setFocus();
        TypeText(co, QStringLiteral("設計室"));
        w->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    });
    EXPECT_EQ(author, QString());
    EXPECT_EQ(company, QString());
    exportOnce("second", [&](QWidget* w) {
        author = w->findChild<QLineEdit*>(QStringLiteral("LeCreatedBy1"))->text();
        company = w->findChild<QLineEdit*>(QStringLiteral("LeCompany1"))->text();
        w->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    EXPECT_EQ(author, QStringLiteral("山田"));
    EXPECT_EQ(company, QStringLiteral("設計室"));
}

// A master folder that has gone is replaced by the program's folder, and
// the user is told so in a box.
TEST_F(DraftonButtonsTest, TheMasterFoldersNoticeComesInABox) {
    ASSERT_NE(OpenStartWindow(), nullptr);
    const std::string program = (Dir / "TeskRW.EXE").string();
    win::SettingsStore store((Dir / "settings.ini").string());
    TRegistryIniFile settings("Software\\Kel\\TeskRW.EXE", &store);
    settings.WriteString("SYSCONFIG", "MstPath", (Dir / "消えたマスタ").string());
    TDialogScript script;
    std::string folder;
    QTimer::singleShot(0, [&] { folder = ResolveMasterFolder(program, settings); });
    ASSERT_TRUE(WaitFor([&] { return !folder.empty(); }));
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_NE(script.Messages.front().find("マスタ保存先フォルダが見つからないので"), std::string::npos)
        << script.Messages.front();
    EXPECT_EQ(folder, Dir.string() + "/");
}

// 図形調整 → グリッド登録 and 設定 → 座標取得モードの設定: the windows they
// open close with Escape.
TEST_F(DraftonButtonsTest, EscapeClosesTheGridAndSnapWindows) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    MenuKeys(*form, Qt::Key_T, Qt::Key_S);
    QWidget* grid = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TKelAD02Form*>(w) && w->isVisible())
                grid = w;
        return grid != nullptr;
    })) << "グリッド登録 opens no window";
    EXPECT_EQ(uitest::CutCaptionText(grid), "");
    // The window goes with its tool when it closes.
    QPointer<QWidget> gridAlive(grid);
    grid->activateWindow();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !gridAlive || !gridAlive->isVisible(); }))
        << "Escape leaves 図面調整 open";

    MenuKeys(*form, Qt::Key_P, Qt::Key_P);
    QWidget* snap = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TLuSnapWndForm*>(w) && w->isVisible())
                snap = w;
        return snap != nullptr;
    })) << "座標取得モードの設定 opens no window";
    QPointer<QWidget> snapAlive(snap);
    snap->activateWindow();
    QTest::keyClick(snap, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !snapAlive || !snapAlive->isVisible(); }))
        << "Escape leaves 座標取得モードの設定 open";
}

// The open dialog's list in its detail view: a folder's type in Japanese,
// and every type, size and date shown whole.
TEST_F(DraftonButtonsTest, TheFileListShowsItsTypesWhole) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    fs::create_directories(Dir / "下の図面");
    std::ofstream(Dir / "地形.xml") << "<?xml version=\"1.0\"?><LandXML/>\n";
    std::string types, cut;
    TDialogScript script;
    script.Then(FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) {
        d.setDirectory(QString::fromStdString(Dir.string()));
        auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(WaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) >= 2; }));
        QTest::qWait(300);
        for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
            types += tree->model()->index(r, 2, tree->rootIndex()).data().toString().toStdString() + "\n";
        std::vector<std::string> cells;
        for (int c = 1; c < tree->model()->columnCount(tree->rootIndex()); ++c)
            uitest::CheckColumnCells(cells, tree, c);
        for (const std::string& c : cells)
            cut += c + "\n";
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    MenuKeys(*form, Qt::Key_F, Qt::Key_O);
    EXPECT_TRUE(script.Done());
    EXPECT_NE(types.find("フォルダー\n"), std::string::npos) << types;
    EXPECT_EQ(types.find("Folder"), std::string::npos) << types;
    EXPECT_EQ(cut, "");
}

// 名前を付けて保存 saves drawings only: "d1.dwg" typed there is not saved
// as "d1.dwg.dov"; the user hears that DWG files are written through
// ファイルに書き出し and names the drawing again.
TEST_F(DraftonButtonsTest, SaveAsWithAnotherKindsNameAsksAgain) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const std::string dwg = (Dir / "d1.dwg").string(), dov = (Dir / "d1.dov").string();
    TDialogScript save;
    const auto saveDialog = [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; };
    save.Then({saveDialog, [&](QWidget* w) { EnterName(*qobject_cast<QFileDialog*>(w), dwg); }});
    save.Then({saveDialog, [&](QWidget* w) { EnterName(*qobject_cast<QFileDialog*>(w), dov); }});
    MenuKeys(*form, Qt::Key_F, Qt::Key_H);
    EXPECT_TRUE(save.Done());
    ASSERT_EQ(save.Messages.size(), 1u);
    EXPECT_NE(save.Messages.front().find("ファイルに書き出し"), std::string::npos) << save.Messages.front();
    EXPECT_FALSE(fs::exists(dwg + ".dov"));
    EXPECT_FALSE(fs::exists(dwg));
    EXPECT_TRUE(fs::exists(dov));
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), dov);
}

// A converted drawing reopened is named by its file, not by the note the
// converter left as its title (DXFIN from "...").
TEST_F(DraftonButtonsTest, AConvertedDrawingIsNamedByItsFile) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_GE(form->cbxZuIdx->count(), 1);
    EXPECT_EQ(form->cbxZuIdx->itemText(0).toStdString(), Start);
    EXPECT_EQ(form->windowTitle().indexOf(QStringLiteral("DXFIN")), -1) << form->windowTitle().toStdString();
}

// A LAZ point cloud opened through 開く: its settings, then the drawing's
// destination asked in the dialog titled as for every other converted file
// (図面ファイル保存先), which proposes the drawing beside the source.
TEST_F(DraftonButtonsTest, ThePointCloudsDestinationDialogIsTitledAsTheOthers) {
    const fs::path laz = fs::path(KEL_SHARED_DATA_DIR) / "laz/d0-scan.laszip.laz";
    if (!fs::exists(laz))
        GTEST_SKIP() << laz << " is not there";
    const fs::path copy = Dir / "点群.laz";
    fs::copy_file(laz, copy);
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QString title, proposed;
    TDialogScript script;
    script.Then(
        FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) { EnterName(d, copy.string()); }));
    script.Then({[](QWidget* w) {
                     return w->findChild<QPushButton*>(QStringLiteral("BtnOK")) &&
                            !qobject_cast<QFileDialog*>(w);
                 },
                 [](QWidget* w) {
                     QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BtnOK")), Qt::LeftButton);
                 }});
    script.Then({[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                 [&](QWidget* w) {
                     auto& d = *qobject_cast<QFileDialog*>(w);
                     title = d.windowTitle();
                     QTest::qWait(300);
                     auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                     proposed = name->text();
                     QTest::keyClick(name, Qt::Key_Escape);
                 }});
    MenuKeys(*form, Qt::Key_F, Qt::Key_O);
    EXPECT_TRUE(WaitFor([&] { return script.Done(); }));
    EXPECT_EQ(title, QStringLiteral("図面ファイル保存先"));
    EXPECT_EQ(proposed, QStringLiteral("点群.dov"));
}

// The sample project's own LandXML ground opened in the program: its
// settings dialog comes without the question whether the file follows the
// J-LandXML criteria, and 変換 gives the drawing beside it.
TEST_F(DraftonButtonsTest, TheSamplesLandXmlGroundFollowsTheCriteria) {
    const fs::path xml = fs::path(KEL_SAMPLE_PROJECT_DIR) / "現況地形.xml";
    if (!fs::exists(xml))
        GTEST_SKIP() << xml << " is not built";
    const fs::path copy = Dir / "現況地形.xml";
    fs::copy_file(xml, copy);
    TDialogScript script;
    script.Then({[](QWidget* w) { return w->windowTitle() == QStringLiteral("LandXMLファイル読み込み設定"); },
                 [](QWidget* w) {
                     for (QPushButton* b : w->findChildren<QPushButton*>())
                         if (b->text() == QStringLiteral("変換"))
                             QTest::mouseClick(b, Qt::LeftButton);
                 }});
    std::string problem;
    TKelAD00Form* form = OpenDraftonWindow({copy.string()}, problem);
    ASSERT_NE(form, nullptr) << problem;
    EXPECT_TRUE(script.Done());
    for (const std::string& m : script.Messages)
        EXPECT_EQ(m.find("J-LandXML"), std::string::npos) << m;
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), fs::path(copy).replace_extension(".dov").string());
}

// A DWG drawing of another program opened through 開く: while its tables
// and its figures are read, the progress window's second bar runs to its
// end, as it does in the unit adjustment after them.
TEST_F(DraftonButtonsTest, TheSecondProgressBarRunsWhileTheDrawingIsRead) {
    const fs::path dwg = fs::path(KEL_SHARED_DATA_DIR) / "dwg/2000/Arc.dwg";
    if (!fs::exists(dwg))
        GTEST_SKIP() << dwg << " is not there";
    const fs::path copy = Dir / "円弧.dwg";
    fs::copy_file(dwg, copy);
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    TSecondBarWatch watch;
    EXPECT_EQ(OpenThroughMenu(*form, copy.string()), QStringLiteral("円弧.dov"));
    for (const char* step : {"線種読み込み中...", "画層読み込み中...", "図形読み込み中..."})
        EXPECT_EQ(watch.Highest[step], 100) << step;
}

// Ctrl with the wheel zooms about the pointer: from the sheet fitted into
// the window on, the point of the drawing under the pointer stays under it
// in each direction in which the sheet is larger than the window, in and
// out again.
TEST_F(DraftonButtonsTest, CtrlWheelKeepsThePointUnderThePointer) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    TEditWindow& m = form->Model();
    TEditView& v = m.View();
    // The pointer's place on the sheet in its pixels at the current zoom.
    auto onSheet = [&](QPoint p) {
        int32_t sx = 0, sy = 0;
        v.ScrollOffset(sx, sy);
        return std::pair<double, double>(p.x() + sx, p.y() + sy);
    };
    auto world = [&](QPoint p) {
        const auto [x, y] = onSheet(p);
        std::pair<double, double> w;
        m.ConvAxis2(x, y, w.first, w.second);
        return w;
    };
    // Notches turned in one go, then the window's own settle time.
    auto wheel = [&](QPoint at, int angle, int notches = 1) {
        for (int i = 0; i < notches; ++i) {
            QWheelEvent e(QPointF(at), QPointF(form->PaintBox->mapToGlobal(at)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(form->PaintBox, &e);
        }
        QTest::qWait(700);
    };
    // One place of the window (the paper moves within the window as the
    // sheet grows past it).
    QWidget* world0 = form->PaintBox->parentWidget();
    const QPoint fixed(world0->width() / 3, world0->height() / 3);
    const struct {
        int Angle, Notches;
    } steps[] = {{120, 1}, {120, 1}, {120, 1}, {120, 3}, {-120, 1}, {-120, 2}};
    for (const auto [angle, notches] : steps) {
        const QPoint at = form->PaintBox->mapFrom(world0, fixed);
        const auto before = world(at);
        const int32_t zoom = v.vZoom();
        wheel(at, angle, notches);
        ASSERT_TRUE(angle > 0 ? v.vZoom() > zoom : v.vZoom() < zoom) << zoom << " → " << v.vZoom();
        // Where the drawing point of before lies now, in the sheet's pixels.
        double px = 0, py = 0;
        m.ConvAxis1(before.first, before.second, px, py);
        const auto [x, y] = onSheet(form->PaintBox->mapFrom(world0, fixed));
        if (v.ScrollBarH().Enabled)
            EXPECT_LE(std::fabs(px - x), 2) << "across, zoom " << zoom << " → " << v.vZoom();
        if (v.ScrollBarV().Enabled)
            EXPECT_LE(std::fabs(py - y), 2) << "down, zoom " << zoom << " → " << v.vZoom();
    }
}

} // namespace
