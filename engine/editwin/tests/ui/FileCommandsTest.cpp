// The window's file commands driven on the real form: the export through
// the save dialog, save-as renaming the page, save-all with marks, the
// overwrite question (Cancel stops, Yes to all stops asking), the batch
// dialog's name and folder checks, and the line-weight step on a stand-in
// program.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/controls/ui/KelGrid.h"
#include "engine/dov/DovFile.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/editwin/ui/BatchSaveForm.h"
#include "engine/editwin/ui/EditCommandsUi.h"
#include "engine/editwin/ui/FileCommands.h"
#include "engine/editwin/ui/SaveDialogsUi.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kel;
using namespace kel::formtest;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class FileCommandsTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("editwin_filecmd_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir / "out");
        A = (Dir / "a.dov").string();
        B = (Dir / "b.dov").string();
        ASSERT_TRUE(brelMemToFile(A.c_str(), p_));
        ASSERT_TRUE(brelMemToFile(B.c_str(), p_));
        TDovFileList list[2];
        list[0].SetData(AnsiString(A), AnsiString("one"));
        list[1].SetData(AnsiString(B), AnsiString("two"));
        TBrelStyle s;
        s.set(size_t(csDebug)); // the own drawing format is offered
        Form->SetStyle(s);
        Form->Model().SetDovList(2, list);
        ASSERT_TRUE(Form->Model().SetZuIdx(0));
        InstallCommandMessageBoxes();
        Saved = EditDialogServices().Inform;
        SavedChoose = FileCommandHooks().ChooseMergeFiles;
        EditDialogServices().Inform = [this](void*, const std::string& text, TAskIcon) {
            Told.push_back(text);
        };
    }
    void TearDown() override {
        EditDialogServices().Inform = Saved;
        FileCommandHooks().AskOverwriteAll = [](const std::string& t) { return AskOverwriteAll(t); };
        FileCommandHooks().RunBatchDialog = [](TDwaSaveDialogForm& d) { return d.Execute(); };
        FileCommandHooks().ChooseMergeFiles = SavedChoose;
        brelSetDxfOut_VUV(false);
        FormFixture::TearDown();
        std::filesystem::remove_all(Dir);
    }
    // Types the name into the shown save dialog and confirms it.
    static void TypeName(const std::string& name) {
        QTimer::singleShot(0, [name] {
            auto* dlg = dynamic_cast<TOtOpenDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // The folder's listing comes in later and selects the
            // proposed file again: let it come first.
            QTest::qWait(300);
            // A whole path is set at once: typed, it would open the
            // completer's list, which takes the Return key.
            edit->setText(QString::fromStdString(name));
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    std::filesystem::path Dir;
    std::string A, B;
    std::vector<std::string> Told;
    std::function<void(void*, const std::string&, TAskIcon)> Saved;
    std::function<std::vector<std::string>(TKelAD00Form&)> SavedChoose;
};

} // namespace

TEST_F(FileCommandsTest, ExportWritesTheShownPageAndKeepsItsEntry) {
    WriteRegInteger("TeskLu", "SaveSelectType", int32_t(stDov));
    TypeName((Dir / "out" / "copy").string());
    Form->Item("itmExport")->trigger();
    EXPECT_TRUE(std::filesystem::exists(Dir / "out" / "copy.dov"));
    EXPECT_EQ(Told, std::vector<std::string>{"保存しました"});
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), A) << "the page keeps its file";
    EXPECT_EQ(ReadRegInteger("TeskLu", "SaveSelectType", -1), int32_t(stDov));
    // A cancelled dialog writes nothing.
    Told.clear();
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    Form->Item("itmExport_popup")->trigger();
    EXPECT_TRUE(Told.empty());
}

namespace {

// A host that records which file the window says it shows.
class OpenedHost : public ILuInterface {
public:
    std::vector<std::string> Opened;
    TBrelOpenedFile GetFileOpen() override {
        return [this](void*, const AnsiString& file) { Opened.push_back(FromAnsi(file)); };
    }
};

} // namespace

// Save-as renames the page and tells the host the new name; a cancelled
// dialog tells it nothing.
TEST_F(FileCommandsTest, SaveAsRenamesThePage) {
    auto host = std::make_shared<OpenedHost>();
    Form->Model().SetLuInterface(host);
    TypeName("renamed");
    Form->Item("itmSaveAs")->trigger();
    const std::string renamed = (Dir / "renamed.dov").string();
    EXPECT_TRUE(std::filesystem::exists(renamed)) << "in the page's own folder";
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), renamed);
    EXPECT_NE(Form->windowTitle().toStdString().find("renamed.dov"), std::string::npos);
    EXPECT_EQ(host->Opened, std::vector<std::string>{renamed});
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    Form->Item("itmSaveAs")->trigger();
    EXPECT_EQ(host->Opened.size(), 1u);
    Form->Model().SetLuInterface(nullptr);
}

TEST_F(FileCommandsTest, SaveAllWritesMarkedPagesAndAsksBeforeOverwriting) {
    const std::string out = (Dir / "out").string();
    // First run: page 2 unmarked by a click on its check box, the own kind.
    FileCommandHooks().RunBatchDialog = [&](TDwaSaveDialogForm& d) {
        QTimer::singleShot(0, [&d, out] {
            EXPECT_EQ(d.Count(), 2);
            EXPECT_EQ(d.ListGrid->GetCells(1, 1), "a");
            EXPECT_EQ(d.ListGrid->GetCells(2, 2), "two");
            d.cbxDir->setEditText(QString::fromStdString(out));
            d.cbxFileExt->setCurrentIndex(0); // the own drawing file
            const QRect box = d.ListGrid->CellChkRect(0, 2);
            QTest::mouseClick(d.ListGrid->viewport(), Qt::LeftButton, {}, box.center());
            EXPECT_FALSE(d.GetChecked(1));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        return d.Execute();
    };
    std::vector<std::string> asked;
    int32_t answer = 3;
    FileCommandHooks().AskOverwriteAll = [&](const std::string& t) {
        asked.push_back(t);
        return answer;
    };
    Form->Item("itmExportAll")->trigger();
    EXPECT_TRUE(std::filesystem::exists(Dir / "out" / "a.dov"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "out" / "b.dov"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Told, std::vector<std::string>{"保存しました"});
    EXPECT_EQ(ReadRegFolder("SAVEPATH"), out + "/");

    // Second run, both marked: Cancel at the first question stops it.
    FileCommandHooks().RunBatchDialog = [&](TDwaSaveDialogForm& d) {
        QTimer::singleShot(0, [&d] {
            d.PopupMenu->findChild<QAction*>(QStringLiteral("itmAllOn"))->trigger();
            d.cbxFileExt->setCurrentIndex(0);
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        return d.Execute();
    };
    std::filesystem::resize_file(Dir / "out" / "a.dov", 3);
    Told.clear();
    Form->Item("itmExportAll_Popup")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "[" + out + "/a.dov]を上書きしますか？");
    EXPECT_EQ(Told, std::vector<std::string>{"保存を中止しました"});
    EXPECT_EQ(std::filesystem::file_size(Dir / "out" / "a.dov"), 3u) << "left as it was";
    EXPECT_FALSE(std::filesystem::exists(Dir / "out" / "b.dov"));

    // Yes to all: written, and no question for the second existing file.
    std::ofstream(Dir / "out" / "b.dov") << "x";
    asked.clear();
    Told.clear();
    answer = 2;
    Form->Item("itmExportAll")->trigger();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_GT(std::filesystem::file_size(Dir / "out" / "a.dov"), 3u);
    EXPECT_GT(std::filesystem::file_size(Dir / "out" / "b.dov"), 1u);
    EXPECT_EQ(Told, std::vector<std::string>{"保存しました"});
}

TEST_F(FileCommandsTest, BatchDialogRefusesBadNamesAndMissingFolders) {
    TDwaSaveDialogForm d(Form.get());
    d.Add(A, "one");
    std::vector<QString> errors;
    d.ShowError = [&](const QString& e) { errors.push_back(e); };
    bool create = false;
    d.AskCreateFolder = [&](const QString&) { return create; };
    d.SetOutDir((Dir / "new" / "deep").string());
    // Typed into the name column, the forbidden characters never arrive.
    d.ListGrid->FocusCell(1, 1, true);
    QTest::keyClicks(d.ListGrid->InplaceEditor(), "x:y*z");
    EXPECT_EQ(d.ListGrid->InplaceEditor()->text().toStdString().find_first_of(":*"), std::string::npos);
    EXPECT_NE(d.ListGrid->InplaceEditor()->text().toStdString().find("xyz"), std::string::npos);
    d.SetFileName(0, "bad:name");
    d.btnOKClick();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("ファイル名に以下の文字は使用できません")));
    d.SetFileName(0, "  good  ");
    d.btnOKClick(); // declined: the folder is not made
    EXPECT_FALSE(std::filesystem::exists(Dir / "new"));
    create = true;
    d.btnOKClick();
    EXPECT_TRUE(std::filesystem::is_directory(Dir / "new" / "deep"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.GetFileName(0), (Dir / "new" / "deep" / "good.dxf").string());
    EXPECT_EQ(d.DirHistory().front(), (Dir / "new" / "deep").string() + "/");
    // The folder history: ten at most, a known folder moved to the top.
    std::vector<std::string> h;
    for (int i = 0; i < 10; ++i)
        AddDirRecord(h, "/f" + std::to_string(i));
    AddDirRecord(h, "/f3/");
    EXPECT_EQ(h.front(), "/f3/");
    EXPECT_EQ(h.size(), 10u);
    AddDirRecord(h, "/new");
    EXPECT_EQ(h.size(), 10u);
    EXPECT_EQ(h.front(), "/new/");
    EXPECT_EQ(std::count(h.begin(), h.end(), "/f0/"), 0) << "the oldest went";
}

TEST_F(FileCommandsTest, LineWeightStepRunsTheConfiguredProgram) {
    const std::filesystem::path program = Dir / "fakecad.sh";
    const std::filesystem::path log = Dir / "args.txt";
    {
        std::ofstream s(program);
        s << "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$2\" > '" << log.string() << "'\ncat \"$2\" >> '"
          << log.string() << "'\n";
    }
    ::chmod(program.c_str(), 0755);
    const std::string dxf = (Dir / "out" / "a.dxf").string();
    // Switch off: nothing is looked for.
    RunLineWeightStep(Form.get(), {A}, {dxf});
    EXPECT_TRUE(Told.empty());
    brelSetDxfOut_VUV(true);
    // No configured program.
    RunLineWeightStep(Form.get(), {A}, {dxf});
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], "AutoCADが導入されていません\r\nスクリプトによる線幅設定は行いませんでした");
    Told.clear();
    WriteRegString("DXF", "LineWeightProgram", program.string());
    RunLineWeightStep(Form.get(), {A}, {dxf});
    EXPECT_TRUE(Told.empty());
    const std::string got = ReadAll(log);
    EXPECT_EQ(got.rfind("/B\n", 0), 0u) << got;
    EXPECT_NE(got.find("_DXFIN \"" + dxf + "\"\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("QUIT Y\r\n"), std::string::npos);
    // The script lived in the temporary folder and is gone.
    const std::string script = got.substr(3, got.find('\n', 3) - 3);
    EXPECT_EQ(script.rfind(win::AppTempFolder(), 0), 0u) << script;
    EXPECT_FALSE(std::filesystem::exists(script));
    // A name that would break the script's quoting is refused.
    std::filesystem::remove(log);
    RunLineWeightStep(Form.get(), {A}, {(Dir / "a\"b.dxf").string()});
    EXPECT_FALSE(std::filesystem::exists(log));
    ASSERT_EQ(Told.size(), 1u);
    // A program that does not end is stopped at the time limit.
    {
        std::ofstream s(program);
        s << "#!/bin/sh\nexec sleep 30\n";
    }
    WriteRegInteger("DXF", "LineWeightTimeout", 1);
    Told.clear();
    QElapsedTimer t;
    t.start();
    RunLineWeightStep(Form.get(), {A}, {dxf});
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(Told, std::vector<std::string>{"スクリプトによる線幅設定を中止しました"});
}

namespace {

class HistoryHost : public ILuInterface {
public:
    std::vector<std::string> Files;
    TBrelFileHistory GetFileHistory() override {
        return [this](void*, std::vector<std::string>& out) { out = Files; };
    }
};

} // namespace

// The reopen menu from the host's history: upper-case captions numbered
// from "0", the shown file and missing files disabled; a click opens the
// file as stored, whose name has lower case letters.
TEST_F(FileCommandsTest, ReopenMenuFromTheHostsHistory) {
    QMenu* again = Form->Menu("itmAgainOpen");
    ASSERT_NE(again, nullptr);
    Form->Menu("File1")->aboutToShow();
    EXPECT_TRUE(again->actions().isEmpty()) << "no host, no history";
    EXPECT_FALSE(Form->Item("itmAgainOpen")->isEnabled());

    auto host = std::make_shared<HistoryHost>();
    host->Files = {A, B, (Dir / "gone.dov").string()};
    Form->Model().SetLuInterface(host);
    Form->Menu("File1")->aboutToShow();
    const QList<QAction*> items = again->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(Form->Item("itmAgainOpen")->isEnabled());
    EXPECT_EQ(items[1]->text(), QStringLiteral("&1 ") + QString::fromStdString(B).toUpper());
    EXPECT_FALSE(items[0]->isEnabled()) << "the shown page";
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled()) << "missing";
    items[1]->trigger();
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), B);
    Form->Model().SetLuInterface(nullptr);
}

namespace {

int32_t FigureCount(TPlotCtl* p) {
    int32_t n = 0;
    for (TBlock* b = p ? p->lpTopBlock : nullptr; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ++n;
    return n;
}

} // namespace

// Merging: the shown file is refused with its reason; another file is
// merged after the question, and a declined question merges nothing.
TEST_F(FileCommandsTest, MergeRefusesTheShownFileAndMergesAnother) {
    TPlotCtl* shown = Form->Model().GetPlotCtl();
    const int32_t before = FigureCount(shown);
    ASSERT_GT(before, 0);
    std::vector<std::string> chosen{A};
    FileCommandHooks().ChooseMergeFiles = [&](TKelAD00Form&) { return chosen; };
    std::vector<std::string> asked;
    bool yes = false;
    auto savedAsk = EditDialogServices().Ask;
    EditDialogServices().Ask = [&](void*, const std::string& t, TAskKind, TAskIcon) {
        asked.push_back(t);
        return yes;
    };
    Form->Item("itmMerge")->trigger();
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], "合成する図面ファイルが開かれています\r\n\r\n合成処理を中止しました");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(FigureCount(shown), before);
    chosen = {B};
    EXPECT_FALSE(MergeCommand(*Form)) << "declined";
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(FigureCount(shown), before);
    yes = true;
    EXPECT_TRUE(MergeCommand(*Form));
    EXPECT_EQ(FigureCount(Form->Model().GetPlotCtl()), 2 * before);
    EXPECT_TRUE(Form->Model().Modified());
    EXPECT_EQ(ReadRegFolder("OPENPATH"), Dir.string() + "/");
    EditDialogServices().Ask = savedAsk;
}

namespace kel {
// The placement reader of the form-state module (its header's names clash
// with the grid's, which this file needs).
void LoadFormPosition(QWidget* Form, QWidget* Companion, win::SettingsStore* Store);
} // namespace kel

namespace {

class NewWindowHost : public ILuInterface {
public:
    std::vector<std::string> Files;
    // The edit window's placement in the settings as the new window would read it.
    QRect Saved;
    void OpenDovFiles(const std::vector<std::string>& files) override {
        Files.insert(Files.end(), files.begin(), files.end());
        QWidget probe;
        probe.setProperty("KelClassName", "TKelAD00Form");
        probe.setGeometry(0, 0, 10, 10);
        LoadFormPosition(&probe, nullptr, nullptr);
        Saved = probe.geometry();
    }
};

} // namespace

// The open commands through the open dialog: this window shows the chosen
// file, the dialog's options go back to the settings as shown and the
// file's folder becomes the open folder; in a new window the host opens the
// file and this window keeps its page; a cancelled dialog opens nothing.
TEST_F(FileCommandsTest, OpenCommandsThroughTheOpenDialog) {
    WriteRegInteger("DXFIN", "UnitFlg", 1);
    WriteRegBool("DXFIN", "SpRead", false);
    TypeName(B);
    const std::size_t writes = win::SettingsStore::Default().FileWrites();
    Form->Item("itmOpen")->trigger();
    EXPECT_EQ(win::SettingsStore::Default().FileWrites(), writes + 1)
        << "the dialog's choices and folder in one write";
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), B);
    EXPECT_EQ(Form->Model().ListNN(), 1);
    EXPECT_EQ(ReadRegInteger("DXFIN", "UnitFlg", -1), 1);
    EXPECT_FALSE(ReadRegBool("DXFIN", "SpRead", true));
    EXPECT_EQ(ReadRegInteger("TeskLu", "OpenDlgFilterIndex", 0), 1);
    EXPECT_EQ(ReadRegFolder("OPENPATH"), Dir.string() + "/");

    auto host = std::make_shared<NewWindowHost>();
    Form->Model().SetLuInterface(host);
    TypeName(A);
    QAction* newOpen = Form->Item("itmNewOpen");
    ASSERT_NE(newOpen, nullptr);
    newOpen->setEnabled(true);
    const QRect placed(60, 40, 510, 370);
    Form->setGeometry(placed);
    newOpen->trigger();
    EXPECT_EQ(host->Files, std::vector<std::string>{A});
    EXPECT_EQ(host->Saved, placed) << "saved before the new window opens";
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), B);

    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    Form->Item("itmOpen")->trigger();
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), B);
    Form->Model().SetLuInterface(nullptr);
}

// The open dialog's destination and elevation boxes, checked, reach the
// DXF conversion: the drawing is written where the destination dialog
// says, and the elevation switch is on while the converter runs.
TEST_F(FileCommandsTest, OpenDialogChoicesReachTheConversion) {
    TEditExchangeServices& ex = EditExchangeServices();
    const TEditExchangeServices saved = ex;
    bool heights = false;
    ex.EnteredHeightsSwitch = [&](bool on) {
        const bool old = heights;
        heights = on;
        return old;
    };
    std::vector<std::pair<std::string, bool>> calls;
    RegisterEditWindowFormats();
    SetFormatReader("DXF", [&](const TFormatReadArgs& a) {
        EXPECT_FALSE(Form->isEnabled()) << "the window is disabled while converting";
        calls.push_back({a.Dest, heights});
        std::filesystem::copy_file(B, a.Dest, std::filesystem::copy_options::overwrite_existing);
        return TFormatReadResult{};
    });
    const std::string dxf = (Dir / "survey.dxf").string();
    std::ofstream(dxf) << "0\nEOF\n";
    WriteRegBool("DXFIN", "EqualFolder", true);
    WriteRegBool("DXFIN", "SpRead", true);
    const std::string target = (Dir / "out" / "survey").string();
    // The destination dialog comes up once the open dialog is gone: it is
    // looked for until it shows.
    QString title;
    QString proposed;
    auto* poll = new QTimer(Form.get());
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* dlg = dynamic_cast<TOtOpenDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg->windowTitle() != QStringLiteral("図面ファイル保存先"))
            return;
        poll->stop();
        title = dlg->windowTitle();
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        QTest::qWait(300);
        proposed = edit->text();
        // Without an extension: the dialog adds the drawing's.
        edit->setText(QString::fromStdString(target));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    poll->start(50);
    TypeName(dxf);
    Form->Item("itmOpen")->trigger();
    poll->stop();
    ex = saved;
    SetFormatReader("DXF", nullptr);
    EXPECT_EQ(title, QStringLiteral("図面ファイル保存先"));
    EXPECT_EQ(proposed, QStringLiteral("survey.dov"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, target + ".dov");
    EXPECT_TRUE(calls[0].second);
    EXPECT_FALSE(heights);
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), target + ".dov");
    EXPECT_FALSE(std::filesystem::exists(Dir / "survey.dov")) << "nothing beside the source";
}

// Opening a DXF whose drawing already lies beside it asks first, as a
// warning with Yes and No: No leaves the drawing, Yes converts again.
TEST_F(FileCommandsTest, OpeningOverAnExistingDrawingAsksYesOrNo) {
    int converted = 0;
    RegisterEditWindowFormats();
    SetFormatReader("DXF", [&](const TFormatReadArgs& a) {
        ++converted;
        std::filesystem::copy_file(B, a.Dest, std::filesystem::copy_options::overwrite_existing);
        return TFormatReadResult{};
    });
    const std::string dxf = (Dir / "survey.dxf").string();
    std::ofstream(dxf) << "0\nEOF\n";
    const std::filesystem::path dov = Dir / "survey.dov";
    std::ofstream(dov) << "kept";
    WriteRegBool("DXFIN", "EqualFolder", false);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        auto* poll = new QTimer(Form.get());
        QObject::connect(poll, &QTimer::timeout, [&] {
            auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        poll->start(50);
        TypeName(dxf);
        Form->Item("itmOpen")->trigger();
        poll->stop();
        delete poll;
        EXPECT_EQ(text.toStdString(), "[" + dov.string() + "]は既に存在します\r\n上書きしますか？");
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(converted, answer == QMessageBox::Yes ? 1 : 0);
        if (answer == QMessageBox::No)
            EXPECT_EQ(ReadAll(dov), "kept");
        else
            EXPECT_EQ(FromAnsi(Form->Model().CurFileName()), dov.string());
    }
    SetFormatReader("DXF", nullptr);
}
