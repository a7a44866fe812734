// The digital-map import form driven on the off-screen platform: the
// header and the sheet grid of a folder, ticking a column by its title,
// the unit question with both answers, the options it fills, and
// cancelling through the import entry.
#include "engine/gisimport/ui/KelDMF00Form.h"

#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/editwin/EditExchange.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "platform/sys/Codec.h"
#include "platform/win/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace kel {
namespace {

namespace fs = std::filesystem;

void EnsureApp() {
    if (QApplication::instance())
        return;
    static const std::string config =
        (fs::path(KEL_TEST_OUTPUT_DIR) / ("dmform_config_" + std::to_string(::getpid()))).string();
    fs::remove_all(config);
    ::setenv("KEL_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "kel_gis_import_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A sheet header block naming one neighbour in slot 4 (right), with one
// contour and one control point of the given attributes.
std::string Sheet(const std::string& num, const std::string& right, int line, int point) {
    auto pad = [](std::string s, size_t w) { return s.size() < w ? s + std::string(w - s.size(), ' ') : s; };
    auto num7 = [](int v, int w) {
        std::string t = std::to_string(v);
        return std::string(size_t(w) - t.size(), ' ') + t;
    };
    std::string s = pad("M " + pad(num, 8) + "title", 30) + num7(500, 5) + "\r\n";
    s += num7(-12000, 7) + num7(3000, 7) + num7(-11700, 7) + num7(3400, 7) + "   " + num7(2, 6) + num7(5, 7) +
         num7(1, 3) + "\r\n";
    s += std::string(24, ' ') + pad(right, 8) + "\r\n";
    s += "         0INPUT\r\n";
    s += "FACILITY\r\n";
    s += "H 7101\r\n";
    s += pad("E27101", 20) + "2" + std::string(6, ' ') + num7(1, 4) + num7(1, 4) + std::string(14, ' ') +
         num7(line, 7) + "\r\n";
    s += num7(0, 7) + num7(0, 7) + "\r\n";
    s += pad("E57301", 20) + "2" + std::string(6, ' ') + num7(0, 4) + num7(0, 4) + num7(10, 7) + num7(10, 7) +
         num7(point, 7) + "\r\n";
    return s;
}

struct TDir {
    fs::path Path = fs::path(KEL_TEST_OUTPUT_DIR) / ("dmform_" + std::to_string(::getpid()));
    TDir() {
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TDir() { fs::remove_all(Path); }
    std::string Write(const std::string& n, const std::string& b) const {
        std::ofstream((Path / n).string(), std::ios::binary) << b;
        return (Path / n).string();
    }
};

// Runs Act on the next modal dialog of the given class once it is shown.
void OnModal(const char* Class, std::function<void(QDialog*)> Act) {
    // The pending timer holds the poll; the poll itself only refers to it,
    // so that it goes once the dialog was found.
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [Class, Act, self] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (w && w->objectName() == Class && w->isVisible()) {
            Act(w);
            return;
        }
        if (auto again = self.lock())
            QTimer::singleShot(10, [again] { (*again)(); });
    };
    QTimer::singleShot(10, [poll] { (*poll)(); });
}

void DoubleClickColumnTitle(QTableWidget* g, int col) {
    QHeaderView* h = g->horizontalHeader();
    const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

} // namespace

TEST(KelDMF00Form, GridHeaderAndColumnTicks) {
    EnsureApp();
    TDir d;
    // Equal line and point means: the detection fails.
    const std::string a = d.Write("a.dm", Sheet("A", "B", 100, 100));
    d.Write("b.dm", Sheet("B", "", 100, 100));
    TDmHeadCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateDmList(a));
    TDmInChoice ch;
    TKelDM00Form f(nullptr, ctrl, ch);
    bool checked = false;
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        EXPECT_EQ(form->EditMapNum->text(), "A");
        EXPECT_EQ(form->EditMapLevel->text(), "500");
        EXPECT_EQ(form->EditFacilityName->text(), "FACILITY");
        EXPECT_EQ(form->RGrpFact->Items()[0], QString::fromUtf8("地図情報レベルに依存(mm)"));
        EXPECT_FALSE(form->CbkAutoAttr->isChecked());
        EXPECT_TRUE(form->RGrpAtr1->isEnabled());
        EXPECT_FALSE(form->cbxFolder->isVisible());
        QTableWidget* g = form->KelGrid1;
        EXPECT_EQ(g->columnCount(), 2);
        EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "002");
        EXPECT_EQ(g->item(0, 1)->text(), "B");
        EXPECT_EQ(g->item(0, 1)->checkState(), Qt::Unchecked);
        DoubleClickColumnTitle(g, 1);
        EXPECT_EQ(g->item(0, 1)->checkState(), Qt::Checked);
        EXPECT_TRUE(ctrl.Items(1, 0)->IsCheck);
        // Unticking every cell selects the opened file's sheet again.
        g->item(0, 0)->setCheckState(Qt::Unchecked);
        g->item(0, 1)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(ctrl.Items(0, 0)->IsCheck);
        EXPECT_EQ(g->item(0, 0)->checkState(), Qt::Checked);
        // "全て選択" ticks both; "全て選択解除" leaves the opened file's sheet.
        QTest::mouseClick(form->BtnAllSelect, Qt::LeftButton);
        EXPECT_EQ(g->item(0, 1)->checkState(), Qt::Checked);
        EXPECT_TRUE(ctrl.Items(1, 0)->IsCheck);
        form->mniNotAll->trigger();
        EXPECT_EQ(g->item(0, 1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(g->item(0, 0)->checkState(), Qt::Checked);
        checked = true;
        QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(f.ShowForm(false));
    EXPECT_TRUE(checked);
}

TEST(KelDMF00Form, TheTopLeftBoxOfASelectedRangeTicksTheRange) {
    EnsureApp();
    TDir d;
    const std::string a = d.Write("a.dm", Sheet("A", "B", 100, 100));
    d.Write("b.dm", Sheet("B", "C", 100, 100));
    d.Write("c.dm", Sheet("C", "", 100, 100));
    TDmHeadCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateDmList(a));
    TDmInChoice ch;
    TKelDM00Form f(nullptr, ctrl, ch);
    bool checked = false;
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        QTableWidget* g = form->KelGrid1;
        ASSERT_EQ(g->columnCount(), 3);
        ASSERT_EQ(g->item(0, 2)->text(), "C");
        // Sheets B and C selected; ticking B ticks C with it.
        g->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 2), true);
        g->item(0, 1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(ctrl.Items(1, 0)->IsCheck);
        EXPECT_TRUE(ctrl.Items(2, 0)->IsCheck);
        EXPECT_EQ(g->item(0, 2)->checkState(), Qt::Checked);
        // A box that is not the range's top-left ticks only itself.
        g->clearSelection();
        g->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
        g->item(0, 2)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(ctrl.Items(2, 0)->IsCheck);
        EXPECT_TRUE(ctrl.Items(1, 0)->IsCheck);
        checked = true;
        QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(f.ShowForm(false));
    EXPECT_TRUE(checked);
}

TEST(KelDMF00Form, UnitQuestionAndOptions) {
    EnsureApp();
    TDir d;
    const std::string a = d.Write("a.dm", Sheet("A", "", 100, 100));
    TDmHeadCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateDmList(a));
    TDmInChoice ch;
    TKelDM00Form f(nullptr, ctrl, ch);
    std::vector<QString> asked;
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        // The units are chosen while "自動" is off, then it is ticked again.
        EXPECT_FALSE(form->CbkAutoAttr->isChecked());
        QTest::mouseClick(form->RGrpAtr1->GetButtons(1), Qt::LeftButton);
        QTest::mouseClick(form->RGrpAtr2->GetButtons(2), Qt::LeftButton);
        QTest::mouseClick(form->CbkAutoAttr, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, form->CbkAutoAttr->height() / 2));
        EXPECT_FALSE(form->RGrpAtr1->isEnabled());
        QTest::mouseClick(form->RGrpLayer->GetButtons(1), Qt::LeftButton);
        form->cbxPlotFrame->setChecked(true);
        // First answer "キャンセル": the form stays; then "変換する".
        OnModal("TKelDMF01Form", [&, form](QDialog* q) {
            asked.push_back(static_cast<TKelDMF01Form*>(q)->Memo1->toPlainText());
            QTest::mouseClick(static_cast<TKelDMF01Form*>(q)->BtnNo, Qt::LeftButton);
            QTimer::singleShot(0, [&, form] {
                EXPECT_TRUE(form->isVisible());
                OnModal("TKelDMF01Form", [&](QDialog* q2) {
                    asked.push_back(static_cast<TKelDMF01Form*>(q2)->Memo1->toPlainText());
                    QTest::mouseClick(static_cast<TKelDMF01Form*>(q2)->BtnYes, Qt::LeftButton);
                });
                QTest::mouseClick(form->BtnOK, Qt::LeftButton);
            });
        });
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    });
    const std::size_t writes = win::SettingsStore::Default().FileWrites();
    EXPECT_TRUE(f.ShowForm(true));
    EXPECT_EQ(win::SettingsStore::Default().FileWrites(), writes + 1) << "the form's choices in one write";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].contains(QString::fromUtf8("線,面,円,円弧(等高線等)=[cm単位]")));
    EXPECT_TRUE(asked[0].contains(QString::fromUtf8("点(基準点等)=[m単位]")));
    EXPECT_TRUE(asked[0].startsWith("[A]"));
    EXPECT_TRUE(ch.Opt.IsAutoAttr);
    EXPECT_EQ(ch.Opt.Atr1Fact, 2);
    EXPECT_EQ(ch.Opt.Atr2Fact, 3);
    EXPECT_EQ(ch.Opt.LAYERMode, 1);
    EXPECT_TRUE(ch.Opt.IsPlotFrame);
}

TEST(KelDMF00Form, SheetListsAndTexts) {
    std::vector<TDmMRecord> recs(7);
    std::vector<TDmMRecord*> list;
    for (size_t i = 0; i < recs.size(); ++i) {
        recs[i].MapNum = std::string(1, char('A' + i));
        list.push_back(&recs[i]);
    }
    EXPECT_EQ(DmSheetList(list), "[A],[B],[C],[D],[E]\n\r[F],[G]");
    EXPECT_EQ(DmSelfDiffText({&recs[0]}),
              "[A]\r\n上記の図郭データはファイル別に属性数値の単位が異なるため。\r\n"
              "標高値を正しく読み込めない可能性があります。\r\n変換処理を続行しますか？");
}

TEST(KelDMF00Form, CancelThroughTheEntryWritesNothing) {
    EnsureApp();
    TDir d;
    const std::string a = d.Write("a.dm", Sheet("A", "", 1000, 0));
    const std::string out = (d.Path / "out.dov").string();
    InstallDmInForm();
    OnModal("TKelDM00Form", [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(DmInToFile(a, out));
    EXPECT_FALSE(fs::exists(out));
    OnModal("TKelDM00Form",
            [](QDialog* w) { QTest::mouseClick(static_cast<TKelDM00Form*>(w)->BtnOK, Qt::LeftButton); });
    EXPECT_TRUE(DmInToFile(a, out));
    EXPECT_TRUE(fs::exists(out));
    // The edit window's entry offers the output choice; beside the input.
    bool shown = false;
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        shown = form->cbxFolder->isVisible();
        form->cbxFolder->setChecked(false);
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    });
    const TExchangeFormat* dm = FormatOfFile("A.DM");
    ASSERT_TRUE(dm && dm->Read);
    EXPECT_EQ(dm->HelpContext, 7200);
    EXPECT_EQ(dm->Description, "DMファイル");
    TFormatReadArgs read;
    read.Source = a;
    EXPECT_EQ(ReadFormat(*dm, read).Written, (d.Path / "a.dov").string());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fs::exists(d.Path / "a.dov"));
    SetDmInForm(nullptr);
}

// Opening a file that names neighbours searches its folder under the
// shared progress form (no owner, the search's title), gone when the form
// comes up; the form keeps "変換" and "キャンセル" 10 pixels either side of
// the bottom panel's centre however the user sizes it.
TEST(KelDMF00Form, TheFolderSearchShowsProgressAndTheButtonsStayCentred) {
    EnsureApp();
    TDir d;
    const std::string a = d.Write("a.dm", Sheet("A", "B", 1000, 0));
    d.Write("b.dm", Sheet("B", "C", 1000, 0));
    d.Write("c.dm", Sheet("C", "", 1000, 0));
    InstallDmInForm();
    // What the user sees of progress forms while the entry runs.
    struct TWatch : QObject {
        std::vector<std::string> Titles;
        bool Owned = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* p = dynamic_cast<TProgressForm*>(o)) {
                    Titles.push_back(p->lblTitle->text().toStdString());
                    Owned = Owned || p->parentWidget() != nullptr;
                }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    std::vector<int> gaps;
    int progressLeft = -1;
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        progressLeft = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            progressLeft += dynamic_cast<TProgressForm*>(t) && t->isVisible() ? 1 : 0;
        for (const int width : {form->width() + 200, form->minimumWidth(), form->width() + 37}) {
            form->resize(width, form->height());
            QTest::qWait(20);
            const int centre = form->pnlBottom1->width() / 2;
            gaps.push_back(centre - (form->BtnOK->x() + form->BtnOK->width()));
            gaps.push_back(form->BtnCancel->x() - centre);
            EXPECT_TRUE(form->BtnOK->isVisible());
            EXPECT_TRUE(form->BtnCancel->isVisible());
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(DmInToFile(a, (d.Path / "out.dov").string()));
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.Titles, std::vector<std::string>{"フォルダ内のDMファイルを検索中..."});
    EXPECT_FALSE(watch.Owned);
    EXPECT_EQ(progressLeft, 0);
    EXPECT_EQ(gaps, std::vector<int>(6, 10));
    SetDmInForm(nullptr);
}

// The reader called as the conversion dialog calls it writes the drawing
// the dialog names, with no save dialog and no question, and not beside
// the input.
TEST(KelDMF00Form, TheConversionDialogsDestinationIsWritten) {
    EnsureApp();
    TDir d;
    const std::string a = d.Write("a.dm", Sheet("A", "", 1000, 0));
    fs::create_directories(d.Path / "elsewhere");
    InstallDmInForm();
    const TExchangeFormat* dm = FindFormat("DM");
    ASSERT_TRUE(dm && dm->Converts());
    EXPECT_EQ(dm->ConvertHelpContext, 8100);
    bool folderShown = true;
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        folderShown = form->cbxFolder->isVisible();
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    });
    TFormatReadArgs args;
    args.Source = a;
    args.Dest = (d.Path / "elsewhere" / "named by the dialog.DOV").string();
    const TFormatReadResult r = ReadFormat(*dm, args);
    EXPECT_EQ(r.Code, kReaderOk);
    EXPECT_EQ(r.Written, args.Dest);
    EXPECT_TRUE(fs::exists(args.Dest));
    EXPECT_FALSE(fs::exists(d.Path / "a.dov"));
    EXPECT_FALSE(folderShown);
    SetDmInForm(nullptr);
}

} // namespace kel

namespace kel {

TEST(KelDMF00Form, HiddenPreviewUsesAPrivateTemporaryDrawing) {
    EnsureApp();
    TDir d;
    const std::string a = d.Write("secret_name.dm", Sheet("A", "", 1000, 0));
    TDmHeadCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateDmList(a));
    TDmInChoice ch;
    TKelDM00Form f(nullptr, ctrl, ch);
    std::vector<std::string> seen;
    uint64_t style = 0;
    bool existed = false;
    ShpPreviewWindow() = [&](QWidget*, const std::vector<TDovFileList>& pages, uint64_t s) {
        ASSERT_EQ(pages.size(), 1u);
        seen.push_back(FromAnsi(std::string_view(pages[0].lpFileName)));
        EXPECT_EQ(FromAnsi(std::string_view(pages[0].lpComment)), "確認図面");
        existed = fs::exists(seen.back()) && fs::file_size(seen.back()) > 0;
        style = s;
    };
    OnModal("TKelDM00Form", [&](QDialog* w) {
        auto* form = static_cast<TKelDM00Form*>(w);
        EXPECT_FALSE(form->btnCheck->isVisible());
        for (int i = 0; i < 3; ++i)
            QTest::mouseDClick(form->pnlBottom1, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        ASSERT_TRUE(form->btnCheck->isVisible());
        QTest::mouseClick(form->btnCheck, Qt::LeftButton);
        QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(f.ShowForm(false));
    ShpPreviewWindow() = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(existed);
    EXPECT_EQ(style, kDmPreviewStyle);
    const std::string name = fs::path(seen[0]).filename().string();
    EXPECT_EQ(name.rfind("ZDM", 0), 0u);
    EXPECT_EQ(name.find("secret_name"), std::string::npos);
    EXPECT_NE(fs::path(seen[0]).parent_path(), d.Path);
    EXPECT_FALSE(fs::exists(seen[0]));
}

} // namespace kel
