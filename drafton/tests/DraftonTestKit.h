#pragma once
// What the window tests of the drawing editor share: the application, the
// shell, a script that answers the modal dialogs as a user does, the menu
// keys, figure counts, and the fixture with its start drawing.
#include "drafton/DraftonFormats.h"
#include "drafton/DraftonProgram.h"

#include "engine/controls/FormState.h"
#include "engine/controls/tests/ui/UserTyping.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/ui/DxfInForm2.h"
#include "engine/editwin/DwgSaveSettings.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/SetupDwgForm.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/render/qt/RenderOutput.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifndef KEL_SAMPLE_PROJECT_DIR
#define KEL_SAMPLE_PROJECT_DIR "."
#endif
#ifndef KEL_DRAFTON_TEST_DATA
#define KEL_DRAFTON_TEST_DATA "."
#endif

namespace kel::drafton_test {

using namespace kel;
using kel::testing::ActivateWindowOf;
namespace fs = std::filesystem;

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "drafton";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f))
            out += buf;
        ::pclose(f);
    }
    return out;
}

// The dark pixels of a PDF file's first page rendered in grey at 50 dpi.
inline int InkOf(const std::string& pdf) {
    std::string pgm;
    if (FILE* f = ::popen(("pdftoppm -r 50 -gray -f 1 -l 1 '" + pdf + "'").c_str(), "r")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            pgm.append(buf, n);
        ::pclose(f);
    }
    // "P5\nW H\n255\n" and the pixels.
    size_t at = 0;
    for (int lines = 0; lines < 3 && at != std::string::npos; ++lines)
        at = pgm.find('\n', at) + 1;
    if (pgm.rfind("P5", 0) != 0 || at == 0)
        return -1;
    return int(std::count_if(pgm.begin() + long(at), pgm.end(), [](char c) { return uint8_t(c) < 160; }));
}

// Answers the modal dialogs as they come up, one step each, in order: a
// step names the dialog it expects (a file dialog by its title) and what the
// user does there. Message boxes, of the toolkit's or of the engine's kind,
// are answered whenever they come, with Return, and their texts kept.
class TDialogScript {
public:
    struct TStep {
        std::function<bool(QWidget*)> Match;
        std::function<void(QWidget*)> Act;
    };
    TDialogScript() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start(50);
    }
    void Then(TStep s) { FSteps.push_back(std::move(s)); }
    bool Done() const { return FSteps.empty(); }
    std::vector<std::string> Messages;
    // The final reports of import progress windows ("進行状況 - ..."), each
    // its step text and message list, closed with their button when their
    // import has ended.
    std::vector<std::string> Reports;

private:
    void Tick() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || FBusy)
            return;
        FBusy = true;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            Messages.push_back(box->text().toStdString());
            QTest::keyClick(w, Qt::Key_Return);
        } else if (auto* form = dynamic_cast<TMessageForm*>(w)) {
            Messages.push_back(form->Message().toStdString());
            QTest::keyClick(w, Qt::Key_Return);
        } else if (QPushButton* close = ProgressCloseButton(w)) {
            std::string report;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible())
                    report += l->text().toStdString() + "\n";
            if (auto* memo = w->findChild<QPlainTextEdit*>())
                report += memo->toPlainText().toStdString();
            Reports.push_back(report);
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (!FSteps.empty() && FSteps.front().Match(w)) {
            TStep s = std::move(FSteps.front());
            FSteps.pop_front();
            s.Act(w);
        }
        FBusy = false;
    }
    // The button of a progress window that has given its final report.
    static QPushButton* ProgressCloseButton(QWidget* w) {
        if (!w->windowTitle().startsWith(QStringLiteral("進行状況")))
            return nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() &&
                (b->text() == QStringLiteral("OK(&C)") || b->text() == QStringLiteral("閉じる(&C)")))
                return b;
        return nullptr;
    }
    QTimer FTimer;
    std::deque<TStep> FSteps;
    bool FBusy = false;
};

inline TDialogScript::TStep FileDialog(const QString& title, std::function<void(QFileDialog&)> act) {
    return {[title](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                return d && d->windowTitle() == title;
            },
            [act](QWidget* w) { act(*qobject_cast<QFileDialog*>(w)); }};
}

// The file name typed whole into the dialog's name box and confirmed; the
// folder's listing, which selects the proposed file again, comes first.
inline void EnterName(QFileDialog& d, const std::string& name) {
    QLineEdit* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    QTest::qWait(300);
    // Typing drops the files the view selected (the proposed one, when it
    // exists); a name set at once does not, so the selection goes first.
    for (QAbstractItemView* view : d.findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->clearSelection();
    edit->setText(QString::fromStdString(name));
    QTest::keyClick(edit, Qt::Key_Return);
}

// The file type chosen in the dialog's type list with the arrow keys; a
// type the list lacks is a failure, and the dialog is cancelled.
inline bool ChooseType(QFileDialog& d, const QString& caption) {
    auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (combo) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != caption; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    if (combo && combo->currentText() == caption)
        return true;
    ADD_FAILURE() << "no type " << caption.toStdString();
    QTest::keyClick(&d, Qt::Key_Escape);
    return false;
}

// The export dialog (a file dialog with the list of output kinds): the
// kind chosen in its type list, the name typed.
inline TDialogScript::TStep ExportDialog(const QString& type, const std::string& name) {
    return {[](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                auto* combo = d ? d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
                return combo && combo->count() > 1;
            },
            [type, name](QWidget* w) {
                auto& d = *qobject_cast<QFileDialog*>(w);
                if (ChooseType(d, type))
                    EnterName(d, name);
            }};
}

// Presses Alt and the menu's letter, then the item's letter in the menu
// that opened.
inline void MenuKeys(TKelAD00Form& form, Qt::Key menu, Qt::Key item) {
    ASSERT_TRUE(ActivateWindowOf(&form));
    QTest::keyClick(&form, menu, Qt::AltModifier);
    QMenu* popup = nullptr;
    for (int i = 0; i < 40 && !popup; ++i) {
        popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            QTest::qWait(25);
    }
    ASSERT_NE(popup, nullptr) << "the menu opens with Alt and its letter";
    QTest::keyClick(popup, item);
}

// Waits until the condition holds (at most about five seconds).
template <class F> bool WaitFor(F&& done) {
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(25);
    return done();
}

// The destination dialog of a conversion accepted with Return: the drawing
// where it proposes it.
inline TDialogScript::TStep AcceptDestination() {
    return FileDialog(QStringLiteral("図面ファイル保存先"), [](QFileDialog& d) {
        QTest::qWait(300);
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    });
}

// A file converted through ファイル(&F) → 開く(&O)... (named in the open
// dialog, its drawing where the destination dialog proposes it): the
// final reports of the import's progress window.
inline std::vector<std::string> ImportThroughMenu(TKelAD00Form& form, const std::string& file) {
    TDialogScript script;
    script.Then(FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) { EnterName(d, file); }));
    script.Then(AcceptDestination());
    MenuKeys(form, Qt::Key_F, Qt::Key_O);
    EXPECT_TRUE(script.Done()) << file;
    return script.Reports;
}

// A file converted through ファイル(&F) → 現況読み込み(&I)... as the user
// fills the dialog: the names, 変換実行, and once the conversion ended,
// キャンセル to close it. The progress window's report is answered
// meanwhile; the dialog is found among the shown windows (it runs its own
// modal loop), and closed at the latest after a while so that a failure
// cannot hang the run.
struct TDialogConversion {
    bool Shown = false, Pressed = false, Closed = false;
    std::vector<std::string> Reports;
};
inline TDialogConversion ConvertThroughDialog(TKelAD00Form& form, const std::string& in,
                                              const std::string& out) {
    TDialogConversion r;
    TDialogScript script;
    QTimer driver;
    int ticks = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        TDxfInForm2* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TDxfInForm2*>(w); f && f->isVisible())
                d = f;
        if (!d)
            return;
        if (!r.Pressed) {
            r.Pressed = true;
            r.Shown = d->windowTitle() == QStringLiteral("現況読み込み");
            d->edtIFileName->setText(QString::fromStdString(in));
            d->edtOFileName->setText(QString::fromStdString(out));
            QTest::mouseClick(d->BtnConv, Qt::LeftButton);
        } else if ((d->ConvFlg != 0 || ++ticks > 200) && !QApplication::activePopupWidget()) {
            r.Closed = true;
            QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
        }
    });
    driver.start(50);
    MenuKeys(form, Qt::Key_F, Qt::Key_I);
    driver.stop();
    r.Reports = script.Reports;
    return r;
}

// A file converted from the command line (`drafton FILE`), its drawing
// where the destination dialog proposes it: the window, or null (a
// failure, with the problem); the final reports of the import's progress
// window and the messages shown go to the script's lists.
struct TCommandLineImport {
    TKelAD00Form* Form = nullptr;
    std::vector<std::string> Reports, Messages;
};
inline TCommandLineImport ImportFromCommandLine(const std::string& file) {
    TCommandLineImport r;
    TDialogScript script;
    script.Then(AcceptDestination());
    std::string problem;
    r.Form = OpenDraftonWindow({file}, problem);
    EXPECT_NE(r.Form, nullptr) << problem;
    EXPECT_TRUE(script.Done()) << file;
    r.Reports = script.Reports;
    r.Messages = script.Messages;
    return r;
}

// The figures of a drawing by kind, over every block.
inline std::map<std::string, int> FigureKinds(TPlotCtl* plot) {
    std::map<std::string, int> kinds;
    for (TBlock* b = plot ? plot->lpTopBlock : nullptr; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ++kinds[FigureKindName(h)];
    return kinds;
}

// The figures of a drawing by kind and layer name, over every block; the
// paper frames an import adds on the system layer left out.
inline std::map<std::string, int> FiguresByLayer(TPlotCtl* plot) {
    std::map<std::string, int> kinds;
    for (TBlock* b = plot ? plot->lpTopBlock : nullptr; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            const TSetLayer* l = h->nLayer < kLayerCount ? plot->lpLayer[h->nLayer] : nullptr;
            const std::string layer =
                l ? FromAnsi(std::string_view(l->szName, strnlen(l->szName, sizeof l->szName)))
                  : std::string("?");
            // The SXF import keeps a text in its SXF form.
            const std::string kind = FigureKindName(h) == "BREL_SXFTEXT" ? "BREL_TEXT" : FigureKindName(h);
            if (layer != "SYSLAYER")
                ++kinds[kind + " " + layer];
        }
    return kinds;
}

// The place of a text figure: its insertion point, or an SXF text's.
inline bool TextPlace(const THeader* h, double& X, double& Y) {
    if (h->nType == BREL_TEXT) {
        X = static_cast<const TText*>(h->lpData)->dX;
        Y = static_cast<const TText*>(h->lpData)->dY;
        return true;
    }
    if (h->nType == BREL_SXFTEXT) {
        X = static_cast<const TText_Struct*>(h->lpData)->text_x;
        Y = static_cast<const TText_Struct*>(h->lpData)->text_y;
        return true;
    }
    return false;
}

// A folder in which this user cannot create files: a folder of the test
// made read-only, or, where that does not stop this user (the superuser),
// a system folder that refuses files; empty when there is none.
inline std::string UnwritableFolder(const fs::path& dir) {
    const fs::path ro = dir / "読み取り専用 ro";
    fs::create_directories(ro);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    for (const fs::path& f : {ro, fs::path("/sys/kernel")}) {
        const std::string probe = (f / "probe.dov").string();
        if (FILE* out = std::fopen(probe.c_str(), "wb")) {
            std::fclose(out);
            fs::remove(probe);
            continue;
        }
        return f.string();
    }
    return {};
}

// A name under which this user cannot read a file: a copy of file made
// unreadable, or, where that does not stop this user (the superuser), a
// link of that name to a system file that refuses reading; empty when
// there is none.
inline std::string UnreadableFile(const fs::path& file, const fs::path& name) {
    fs::copy_file(file, name, fs::copy_options::overwrite_existing);
    fs::permissions(name, fs::perms::none);
    if (FILE* in = std::fopen(name.c_str(), "rb"))
        std::fclose(in);
    else
        return name.string();
    fs::remove(name);
    const fs::path refusing = "/proc/sys/vm/compact_memory";
    if (FILE* in = std::fopen(refusing.c_str(), "rb"))
        std::fclose(in);
    else if (fs::is_regular_file(refusing)) {
        fs::create_symlink(refusing, name);
        return name.string();
    }
    return {};
}

class DraftonWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        StartDraftonHost();
        Dir = fs::temp_directory_path() /
              ("drafton 図面 " + std::to_string(QCoreApplication::applicationPid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Fixture = (Dir / "平面図 plan.dxf").string();
        fs::copy_file(fs::path(KEL_DRAFTON_TEST_DATA) / "plan.dxf", Fixture);
        // The start drawing, made from the fixture by the engine's reader.
        Start = (Dir / "開始 図面.dov").string();
        RegisterEditWindowFormats();
        const TExchangeFormat* dxf = FindFormat("DXF");
        ASSERT_TRUE(dxf && dxf->Read);
        TFormatReadArgs args;
        args.Source = Fixture;
        args.Dest = Start;
        ASSERT_EQ(ReadFormat(*dxf, args).Code, kReaderOk);
    }
    void TearDown() override {
        for (TKelAD00Form* f : std::vector<TKelAD00Form*>(TKelAD00Form::LiveForms()))
            delete f;
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    // A drawing of the sample project copied here with its mesh file, if it
    // has one; empty when the sample is not built. A test never opens the
    // sample itself: the window marks the file it shows as in use, and a
    // test of the other display run at the same time would be asked about it.
    std::string SampleCopy(const std::string& name) {
        const fs::path sample = fs::path(KEL_SAMPLE_PROJECT_DIR) / name;
        if (!fs::exists(sample))
            return {};
        const fs::path copy = Dir / name;
        fs::copy_file(sample, copy, fs::copy_options::overwrite_existing);
        const fs::path mesh = fs::path(sample).replace_extension(".lux");
        if (fs::exists(mesh))
            fs::copy_file(mesh, fs::path(copy).replace_extension(".lux"),
                          fs::copy_options::overwrite_existing);
        return copy.string();
    }
    // The shown page written through ファイル(&F) → ファイルに書き出し(&A)...:
    // the kind chosen in the dialog's type list, the name typed without its
    // extension; the window tells what it did (a file only when it saved).
    void ExportThroughMenu(TKelAD00Form& form, const QString& type, const std::string& out,
                           const std::string& told = "保存しました") {
        TDialogScript save;
        const std::string name = out.substr(0, out.size() - fs::path(out).extension().string().size());
        save.Then(ExportDialog(type, name));
        MenuKeys(form, Qt::Key_F, Qt::Key_A);
        EXPECT_TRUE(save.Done()) << out;
        // A refusal may be followed by the window's own failure notice.
        ASSERT_FALSE(save.Messages.empty()) << out;
        EXPECT_EQ(save.Messages.front(), told) << out;
        const bool saved = told == "保存しました";
        if (saved) {
            EXPECT_EQ(save.Messages.size(), 1u) << out;
        }
        EXPECT_EQ(fs::exists(out), saved) << out;
    }
    // A file opened through ファイル(&F) → 開く(&O)...: named in the open
    // dialog, its drawing where the destination dialog proposes it (the
    // proposed name is given back).
    QString OpenThroughMenu(TKelAD00Form& form, const std::string& file) {
        QString proposed;
        TDialogScript script;
        script.Then(FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) { EnterName(d, file); }));
        script.Then(FileDialog(QStringLiteral("図面ファイル保存先"), [&](QFileDialog& d) {
            QTest::qWait(300);
            proposed = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        }));
        MenuKeys(form, Qt::Key_F, Qt::Key_O);
        EXPECT_TRUE(script.Done()) << file;
        EXPECT_TRUE(script.Messages.empty()) << script.Messages.front();
        return proposed;
    }
    // The figures of a DXF file as ezdxf reads them, one line each.
    std::string ReadDxf(const std::string& file) {
        const std::string script = (Dir / "read.py").string();
        std::ofstream(script) << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LINE":
        print("LINE", e.dxf.layer, "%.6f %.6f %.6f %.6f" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    elif t == "CIRCLE":
        print("CIRCLE", e.dxf.layer, "%.6f %.6f %.6f" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    elif t == "TEXT":
        print("TEXT", e.dxf.layer, e.dxf.text)
    else:
        print(t, e.dxf.layer)
)";
        return Shell("/usr/bin/python3 '" + script + "' '" + file + "'");
    }
    // The fixture's lines, circle and text at their coordinates (metres, to
    // the micrometre), on their layers.
    static void ExpectFixtureFigures(const std::string& read) {
        const char* figures[] = {"LINE 道路中心 100.000000 200.000000 180.000000 260.000000",
                                 "LINE 道路中心 180.000000 260.000000 300.000000 240.000000",
                                 "CIRCLE BORDER 150.000000 150.000000 20.000000", "TEXT BORDER 本線 No.1"};
        std::vector<std::string> lines;
        for (size_t at = 0; at < read.size();) {
            const size_t end = std::min(read.find('\n', at), read.size());
            lines.push_back(read.substr(at, end - at));
            at = end + 1;
        }
        for (const char* figure : figures)
            EXPECT_NE(std::find(lines.begin(), lines.end(), figure), lines.end()) << figure << "\n" << read;
    }

    // The text move, undo, save and exports of MovesATextUndoesAndSaves, on
    // the start drawing or on the fixture opened as the program opens it.
    void MovesATextUndoesAndSavesIn(bool openFixture);

    // The program's window on the start drawing, shown; null (a failure)
    // when it does not open.
    // The files opened in a new window, shown.
    TKelAD00Form* Open(const std::vector<std::string>& files) {
        std::string problem;
        TKelAD00Form* form = OpenDraftonWindow(files, problem);
        EXPECT_NE(form, nullptr) << problem;
        if (form && !QTest::qWaitForWindowExposed(form))
            return nullptr;
        return form;
    }
    TKelAD00Form* OpenStartWindow() {
        std::string problem;
        TKelAD00Form* form = OpenDraftonWindow({Start}, problem);
        EXPECT_NE(form, nullptr) << problem;
        if (form && !QTest::qWaitForWindowExposed(form)) {
            ADD_FAILURE() << "the window is not shown";
            return nullptr;
        }
        return form;
    }
    // The program's window, shown and active, on the start drawing (the
    // DXF import's plain text) or on the fixture opened from the command
    // line as a copy of the name (the DWG reader's SXF text); null (a
    // failure) when it does not open.
    TKelAD00Form* OpenTextWindow(bool openFixture, const std::string& copyName) {
        TKelAD00Form* form = nullptr;
        if (openFixture) {
            const std::string copy = (Dir / copyName).string();
            fs::copy_file(Fixture, copy, fs::copy_options::overwrite_existing);
            form = ImportFromCommandLine(copy).Form;
            if (form && !QTest::qWaitForWindowExposed(form)) {
                ADD_FAILURE() << "the window is not shown";
                return nullptr;
            }
        } else {
            form = OpenStartWindow();
        }
        if (!form)
            return nullptr;
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form)) {
            ADD_FAILURE() << "the window is not active";
            return nullptr;
        }
        return form;
    }

    fs::path Dir;
    std::string Fixture, Start;
};

} // namespace kel::drafton_test
