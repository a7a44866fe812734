// The SXF import's log window driven through its controls: the running
// dots of the step label, the wait for the close button with the log
// shown, the close that only the finished window allows, and the import
// entries it brings into the conversion dialog's and the edit window's
// tables.
#include "engine/sxfimport/ui/SxfInLogForm.h"

#include <gtest/gtest.h>

#include "engine/controls/tests/ui/WidgetApp.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/ui/DxfInForm2.h"
#include "engine/editwin/EditExchange.h"
#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxfimport/SxfIn.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kel {
namespace {

using LogForm = testing::WidgetTest;

std::string LabelText(const TSXFINLOGForm& f) {
    return f.Label1->text().toStdString();
}

TEST_F(LogForm, StepLabelGainsADotEvery200Milliseconds) {
    TSXFINLOGForm f(nullptr);
    int64_t now = 1000;
    f.Clock = [&] { return now; };
    f.SetReadSection("用紙情報読み込み中");
    EXPECT_EQ(LabelText(f), "用紙情報読み込み中");
    struct Case {
        int64_t at;
        const char* dots;
    } cases[] = {{199, ""}, {200, "."}, {450, ".."}, {700, "..."}, {800, ""}, {1000, "."}};
    for (const Case& c : cases) {
        now = 1000 + c.at;
        f.SetProgressPos(0);
        EXPECT_EQ(LabelText(f), std::string("用紙情報読み込み中") + c.dots) << c.at;
    }
    // Bars and positions are not shown: only the dots move.
    now = 1000 + 700;
    f.SetProgressMax(100);
    f.SetProgressPos(50);
    EXPECT_EQ(LabelText(f), "用紙情報読み込み中...");
    f.SetReadSection("");
    EXPECT_EQ(LabelText(f), "");
}

TEST_F(LogForm, CreatedWithTheCloseButtonOffAndItsSizeAsTheLeast) {
    TSXFINLOGForm f(nullptr);
    EXPECT_EQ(f.windowTitle().toStdString(), "SXF→DOV 変換ログ");
    EXPECT_FALSE(f.btnClose->isEnabled());
    EXPECT_EQ(f.btnClose->text().toStdString(), "閉じる(&C)");
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_TRUE(f.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(f.Label1->font().bold());
    EXPECT_EQ(f.minimumSize(), QSize(f.MinWidth(), f.MinHeight()));
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    f.SetModal(true);
    f.ProgressStart("in.sfc");
    EXPECT_EQ(f.windowTitle().toStdString(), "SXF→DOV 変換ログ - in.sfc");
    EXPECT_EQ(f.windowModality(), Qt::ApplicationModal);
    f.Show();
    // While the import runs the window cannot be closed.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    // The memo follows the window's size.
    const QSize memo = f.Memo1->size();
    f.resize(f.width() + 100, f.height() + 80);
    QApplication::processEvents();
    EXPECT_GT(f.Memo1->width(), memo.width());
    EXPECT_GT(f.Memo1->height(), memo.height());
}

TEST_F(LogForm, ErrorEndShowsTheLogUntilTheButtonIsPressed) {
    TSXFINLOGForm f(nullptr);
    f.SetModal(true);
    f.ProgressStart("in.sfc");
    f.Show();
    f.SetReadSection("用紙情報読み込み中");
    int passes = 0;
    f.OnWait = [&] {
        if (++passes > 1)
            return;
        EXPECT_TRUE(f.Waiting());
        EXPECT_TRUE(f.btnClose->isEnabled());
        EXPECT_EQ(f.Memo1->toPlainText().toStdString(), "用紙が登録されていません\nSXF共通ライブラリ");
        EXPECT_EQ(LabelText(f).rfind("用紙情報読み込み中", 0), 0u) << "the label keeps the last step";
        QTest::mouseClick(f.btnClose, Qt::LeftButton);
    };
    std::vector<std::string> log = {"用紙が登録されていません", "SXF共通ライブラリ"};
    f.ErrorEnd("変換失敗", &log);
    EXPECT_GE(passes, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.ProgressTerminated()) << "the import cannot be cancelled here";
    EXPECT_EQ(f.windowModality(), Qt::NonModal);
}

TEST_F(LogForm, ProgressEndShowsItsMessageAndEndsWhenTheWindowIsClosed) {
    TSXFINLOGForm f(nullptr);
    f.ProgressStart("in.sfc");
    f.Show();
    bool done = false;
    f.OnWait = [&] {
        if (done)
            return;
        done = true;
        EXPECT_EQ(LabelText(f), "正常に読み込まれました");
        EXPECT_TRUE(f.close()) << "the finished window closes";
    };
    const std::vector<std::string> log = {"SXF読み込み終了"};
    f.ProgressEnd("正常に読み込まれました", &log);
    EXPECT_TRUE(done);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(LogForm, EscapeClosesOnlyTheFinishedWindow) {
    TSXFINLOGForm f(nullptr);
    f.ProgressStart("in.sfc");
    f.Show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    bool pressed = false;
    f.OnWait = [&] {
        if (!pressed) {
            pressed = true;
            QTest::keyClick(&f, Qt::Key_Escape);
        }
    };
    f.ErrorEnd("変換失敗", nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(LogForm, CreatedWindowIsModalAndFreesItselfWhenClosed) {
    IBrelProgress* p = brelCreateProgressSXF(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->GetModal());
    EXPECT_FALSE(p->GetCancelMode());
    EXPECT_EQ(p->AddProgress(), nullptr);
    auto* f = dynamic_cast<TSXFINLOGForm*>(p);
    ASSERT_NE(f, nullptr);
    QPointer<TSXFINLOGForm> alive(f);
    f->OnWait = [f] { QTest::mouseClick(f->btnClose, Qt::LeftButton); };
    p->ProgressStart("x");
    p->Show();
    p->ErrorEnd("変換失敗", nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A small SFC file (or P21 file) with one sheet holding a line.
void WriteSfcFile(const std::string& path, bool p21 = false) {
    TSfcDocument doc;
    TLayer_Struct l{};
    SetSxfText(l.name, "a");
    l.lflag = 1;
    doc.layers.push_back(l);
    TSfcAssembly& s = doc.sheets.emplace_back();
    s.kind = sxfAsmSheet;
    SetSxfText(s.sheet.name, "s");
    s.sheet.SheetType = 2;
    const TLine_Struct line{1, 1, 1, 1, 0, 0, 10, 10};
    doc.AddFeature(s, fnLINE, &line);
    std::ofstream(path, std::ios::binary) << (p21 ? WriteP21(doc) : WriteSfc(doc));
}

struct TTempFolder {
    std::filesystem::path Dir;
    TTempFolder() {
        Dir = std::filesystem::temp_directory_path() / ("sxfinlog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

// The SXF reader imports with this log window and waits for it when the
// caller asks for the log window (the conversion dialog); called without
// (the edit window) it imports without one; the colour dialog opens.
TEST_F(LogForm, InstalledEntriesImportThroughTheLogWindow) {
    TEditExchangeServices& ex = EditExchangeServices();
    const TExchangeFormat* before = FindFormat("SXF");
    const TFormatReader oldIn = before ? ReaderOf(*before) : nullptr;
    const auto oldColour = ex.SxfColorDialog;
    SetFormatReader("SXF", nullptr);
    ex.SxfColorDialog = nullptr;
    InstallSxfImportUi();
    const TExchangeFormat* sxf = FindFormat("SXF");
    ASSERT_TRUE(sxf && sxf->Opens() && sxf->Converts());
    // Offered by the conversion dialog only with the SXF switch on.
    EXPECT_FALSE(GateOpen(sxf->ConvertGate, {}));
    EXPECT_TRUE(GateOpen(sxf->ConvertGate, FormatSwitches({fsSxf})));
    const auto convert = [sxf](const TFormatReadArgs& a) { return ReadFormat(*sxf, a).Code == kReaderOk; };
    EXPECT_EQ(FormatOfFile("a.P21"), sxf);
    ASSERT_TRUE(ex.SxfColorDialog);

    TTempFolder t;
    const std::string in = (t.Dir / "in.sfc").string(), out = (t.Dir / "out.dov").string();
    WriteSfcFile(in);
    std::string shownLog;
    bool closed = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TSXFINLOGForm*>(w); f && f->Waiting() && !closed) {
                shownLog = f->Memo1->toPlainText().toStdString();
                closed = true;
                QTest::mouseClick(f->btnClose, Qt::LeftButton);
            }
    });
    timer.start(20);
    TFormatReadArgs a;
    a.Source = in;
    a.Dest = out;
    a.SpDivCount = 10;
    a.LogWindow = true;
    EXPECT_TRUE(convert(a));
    EXPECT_TRUE(closed);
    EXPECT_NE(shownLog.find("SXF読み込み終了"), std::string::npos) << shownLog;
    EXPECT_TRUE(std::filesystem::exists(out));

    // A .P21 file in any letter case goes to the P21 form: its drawing is
    // converted, while an SFC file under that name is refused by the form.
    const std::string p21 = (t.Dir / "in.P21").string();
    std::filesystem::copy_file(in, p21);
    closed = false;
    shownLog.clear();
    std::filesystem::remove(out);
    a.Source = p21;
    EXPECT_FALSE(convert(a));
    EXPECT_TRUE(closed);
    EXPECT_NE(shownLog.find("SFC形式のファイルです"), std::string::npos) << shownLog;
    EXPECT_FALSE(std::filesystem::exists(out));
    WriteSfcFile(p21, true);
    closed = false;
    shownLog.clear();
    EXPECT_TRUE(convert(a));
    EXPECT_TRUE(closed);
    EXPECT_NE(shownLog.find("SXF読み込み終了"), std::string::npos) << shownLog;
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);

    // The edit window's call: the form by the extension, no log window (the
    // timer would close one).
    TFormatReadArgs r;
    r.Source = in;
    r.Dest = out;
    r.SpDivCount = 0;
    closed = false;
    EXPECT_EQ(ReadFormat(*sxf, r).Code, kReaderOk);
    EXPECT_FALSE(closed);
    timer.stop();
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);
    const std::string sfcAsP21 = (t.Dir / "sfc-inside.p21").string();
    std::filesystem::copy_file(in, sfcAsP21);
    r.Source = sfcAsP21;
    ReadFormat(*sxf, r);
    EXPECT_FALSE(std::filesystem::exists(out)) << ".p21 is read in the P21 form";

    // The colour dialog, cancelled.
    QTimer::singleShot(50, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    int32_t colour = 5;
    EXPECT_FALSE(ex.SxfColorDialog(colour, true, 0, 0));
    EXPECT_EQ(colour, 5);

    SetFormatReader("SXF", oldIn);
    ex.SxfColorDialog = oldColour;
}

// The conversion dialog offers SXF files when the SXF switch is on and runs
// them through the installed entry with the log window.
TEST_F(LogForm, ConversionDialogConvertsAnSfcFile) {
    InstallSxfImportUi();
    TDxfInEnvironment off;
    {
        TDxfInForm2 f(nullptr, off);
        f.FormInit(false, false);
        EXPECT_EQ(f.ExtList().FilterIndex(TDwaOpenFileType::mftSxf), -1);
    }
    TDxfInEnvironment on;
    on.SxfOn = true;
    TDxfInForm2 f(nullptr, on);
    f.FormInit(false, false);
    EXPECT_GE(f.ExtList().FilterIndex(TDwaOpenFileType::mftSxf), 0);
    EXPECT_NE(f.OpenFilter().toStdString().find("SXFファイル(*.p21;*.sfc)"), std::string::npos);

    TTempFolder t;
    const std::string in = (t.Dir / "plan.sfc").string();
    WriteSfcFile(in);
    f.show();
    f.DropFiles({QString::fromStdString(in)});
    EXPECT_EQ(f.edtOFileName->text().toStdString(), (t.Dir / "plan.dov").string());
    bool closed = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* log = dynamic_cast<TSXFINLOGForm*>(w); log && log->Waiting() && !closed) {
                closed = true;
                QTest::mouseClick(log->btnClose, Qt::LeftButton);
            }
    });
    timer.start(20);
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    timer.stop();
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.ConvFlg, 1);
    EXPECT_TRUE(std::filesystem::exists(t.Dir / "plan.dov"));
}

} // namespace
} // namespace kel
