// The conversion dialog driven on the real form with fake importers in the
// formats' records: the
// kinds and texts of FormInit, dropped files, the conversion click and its
// arguments, the hidden TIN switch, and the settings it reads and writes.
#include "engine/dxfimport/ui/DxfInForm2.h"

#include "engine/controls/HelpFile.h"

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "engine/formats/tests/ReaderStandIns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace kel {
namespace {

namespace fs = std::filesystem;
using enum TDwaOpenFileType;

void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_dxfinform_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct TDialogs : IMessageDialogs {
    std::vector<std::string> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r.Msg);
        return mrYes;
    }
};

struct DxfInForm : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_dxfinform_" + std::to_string(::getpid()));
    TDialogs dialogs;
    IMessageDialogs* before = nullptr;
    std::vector<TFormatReadArgs> calls;
    std::vector<std::string> names;
    std::unique_ptr<TReaderStandIns> im;
    void SetUp() override {
        RegisterPdfConversion();
        im = std::make_unique<TReaderStandIns>();
        EnsureApp();
        fs::create_directories(dir);
        before = SetMessageDialogs(&dialogs);
        auto make = [this](const char* name, bool pdf) {
            return [this, name, pdf](const TFormatReadArgs& a) {
                calls.push_back(a);
                names.push_back(name);
                TFormatReadResult r;
                if (pdf)
                    r.Written = fs::path(a.Dest).replace_extension().string() + "-p2.DOV";
                return r;
            };
        };
        im->Set("DXF", make("dxf", false));
        im->Set("DWG", make("dwg", false));
        im->Register("SXF", mftSxf, {".p21", ".sfc"}, FormatSwitches({fsSxf}), make("sxf", false));
        im->Set("PDF", make("pdf", true));
        im->Set("Raster", make("rst", false));
        TFormStateSection dxf("DXFIN"), lu("TeskLu");
        dxf.WriteInteger("UnitFlg", 0);
        lu.WriteInteger("SpLineDivCount", 12);
        lu.WriteBool("SpLineOptimization", true);
        lu.WriteFloat("SpLineOptimizationCapacity", 0.25);
    }
    void TearDown() override {
        im.reset();
        SetMessageDialogs(before);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Touch(const std::string& n) {
        std::ofstream(dir / n) << "x";
        return (dir / n).string();
    }
};

TEST_F(DxfInForm, FormInitKindsAndTexts) {
    {
        TDxfInForm2 f(nullptr, TDxfInEnvironment{});
        f.FormInit(true, true);
        EXPECT_EQ(f.windowTitle().toStdString(), "現況読み込み");
        EXPECT_FALSE(f.tirpMode);
        EXPECT_EQ(f.ExtList().FilterIndex(mftDxf), 2);
        EXPECT_EQ(f.ExtList().FilterIndex(mftDwg), -1);
        EXPECT_EQ(f.ExtList().FilterIndex(mftShp), -1); // no project library
        EXPECT_EQ(f.OpenFilter().toStdString().rfind("全ての現況図ファイル(*.dxf;*.bmp;", 0), 0u);
        EXPECT_EQ(f.rgpUnit->title().toStdString(), "DXFの読み込み単位");
        EXPECT_EQ(f.edtSpDivCount->value(), 12);
        EXPECT_DOUBLE_EQ(f.edtSpSimplyCapa->value(), 0.25);
        // Without the project library the output group's double click shows nothing.
        f.show();
        QTest::mouseDClick(f.GroupBox2, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(f.ChkTirp1->isVisible());
    }
    TDxfInEnvironment env;
    env.AllowDwg = true;
    TDxfInForm2 f(nullptr, env);
    f.FormInit(false, false);
    EXPECT_EQ(f.ExtList().FilterIndex(mftDwg), 2);
    EXPECT_EQ(f.ExtList().FilterIndex(mftDxf), 3);
    EXPECT_EQ(f.ExtList().FilterIndex(mftRst), -1);
    EXPECT_EQ(f.rgpUnit->title().toStdString(), "DWG/DXFの読み込み単位");
}

TEST_F(DxfInForm, DroppedFilesAndTheConversionClick) {
    const std::string txt = Touch("notes.txt"), dxf = Touch("a.dxf");
    TDxfInForm2 f(nullptr, TDxfInEnvironment{});
    f.FormInit(true, true);
    f.show();
    f.DropFiles({QString::fromStdString(txt), QString::fromStdString(dxf)});
    EXPECT_EQ(f.edtIFileName->text().toStdString(), dxf);
    EXPECT_EQ(f.edtOFileName->text().toStdString(), (dir / "a.dov").string());
    QTest::mouseClick(f.rbUnitMm, Qt::LeftButton);
    f.edtSpDivCount->setValue(9);
    f.edtOFileName->clear();
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    ASSERT_EQ(names, std::vector<std::string>{"dxf"});
    EXPECT_EQ(calls[0].Source, dxf);
    EXPECT_EQ(calls[0].Dest, (dir / "a.dov").string());
    EXPECT_EQ(calls[0].Unit, 1);
    EXPECT_FALSE(calls[0].MakeTin);
    EXPECT_FALSE(calls[0].HeightMode);
    EXPECT_EQ(calls[0].SpDivCount, 9);
    EXPECT_DOUBLE_EQ(calls[0].Tolerance, 0.25);
    EXPECT_NE(calls[0].Progress, nullptr); // a progress window of the dialog
    EXPECT_EQ(calls[0].Owner, static_cast<QWidget*>(&f));
    EXPECT_EQ(f.ConvFlg, 1);
    EXPECT_EQ(f.ConvFileName, (dir / "a.dov").string());
    EXPECT_EQ(f.edtOFileName->text().toStdString(), (dir / "a.dov").string());
    EXPECT_TRUE(f.BtnConv->isEnabled());
    TFormStateSection zz("ZUROZADUZ");
    EXPECT_EQ(zz.ReadText("DXFINPATH2", ""), dir.string() + "/");
    // Without spline optimisation the capacity is -1.
    f.chkSplineOpt->setChecked(false);
    f.edtOFileName->setText(QString::fromStdString((dir / "b").string()));
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Dest, (dir / "b.dov").string());
    EXPECT_DOUBLE_EQ(calls[1].Tolerance, -1.0);
}

TEST_F(DxfInForm, PdfNamesWarningsAndTheHiddenTinSwitch) {
    const std::string pdf = Touch("b.pdf"), dxf = Touch("t.dxf");
    TDxfInEnvironment env;
    env.AllowDwg = true;
    TDxfInForm2 f(nullptr, env);
    f.FormInit(true, true);
    f.show();
    f.edtIFileName->setText(QString::fromStdString(pdf));
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    EXPECT_EQ(f.ConvFlg, 2);
    EXPECT_EQ(f.ConvFileName, (dir / "b-p2.DOV").string());
    // The page dialog's help context and owner; no progress window.
    EXPECT_EQ(calls.back().HelpContext, 8500);
    EXPECT_EQ(calls.back().Owner, static_cast<QWidget*>(&f));
    EXPECT_EQ(calls.back().Progress, nullptr);
    f.edtIFileName->setText(QString::fromStdString((dir / "none.dxf").string()));
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    EXPECT_EQ(f.ConvFlg, 0);
    EXPECT_EQ(dialogs.Shown.back(), "入力ファイルが無効です");
    // Shift+Ctrl with D and E held: every key press counts, the switch shows at multiples of 4.
    EXPECT_FALSE(f.chkMakeTIN->isVisible());
    // Raw key events: QTest would add presses of the modifier keys, which count too.
    const auto mods = Qt::ShiftModifier | Qt::ControlModifier;
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&f, &e);
    };
    auto release = [&](int key) {
        QKeyEvent e(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(&f, &e);
    };
    press(Qt::Key_D);
    EXPECT_EQ(f.DebugCount(), 1); // E not down yet
    press(Qt::Key_E);
    EXPECT_EQ(f.DebugCount(), 2);
    press(Qt::Key_X);
    press(Qt::Key_X);
    EXPECT_EQ(f.DebugCount(), 4);
    EXPECT_TRUE(f.chkMakeTIN->isVisible());
    release(Qt::Key_E);
    press(Qt::Key_X);
    EXPECT_EQ(f.DebugCount(), 4);
    f.chkMakeTIN->setChecked(true);
    f.edtIFileName->setText(QString::fromStdString(dxf));
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    ASSERT_EQ(names.back(), "dwg"); // DXF through the DWG importer
    EXPECT_EQ(calls.back().Unit, 0);
    EXPECT_TRUE(calls.back().MakeTin);
}

// The dialog asks the records: a survey format's record registered with
// its gate and help context is offered with the project library, and a
// file dropped on the dialog reaches its importer with that context and the
// dialog as owner; taken away, the kind is no longer offered.
TEST_F(DxfInForm, RecordsDecideWhatIsOfferedAndHowItConverts) {
    TExchangeFormat sima;
    sima.Name = "SIMA";
    sima.Extensions = {".sim"};
    sima.Description = "SIMAフォーマットファイル";
    sima.OpenKind = mftSim;
    sima.ConvertGate = FormatSwitches({fsProjel});
    sima.ConvertHelpContext = 8400;
    RegisterExchangeFormat(sima);
    im->Set("SIMA", [this](const TFormatReadArgs& a) {
        calls.push_back(a);
        names.push_back("sim");
        return TFormatReadResult{};
    });
    const std::string sim = Touch("p.SIM");
    TDxfInEnvironment env;
    env.Projel = true;
    {
        TDxfInForm2 f(nullptr, TDxfInEnvironment{});
        f.FormInit(false, false);
        EXPECT_EQ(f.ExtList().FilterIndex(mftSim), -1); // no project library
    }
    TDxfInForm2 f(nullptr, env);
    f.FormInit(false, false);
    EXPECT_EQ(f.ExtList().FilterIndex(mftSim), 3);
    EXPECT_NE(f.OpenFilter().toStdString().find("SIMAフォーマットファイル(*.sim)|*.sim"), std::string::npos);
    f.show();
    f.DropFiles({QString::fromStdString(sim)});
    QTest::mouseClick(f.BtnConv, Qt::LeftButton);
    ASSERT_EQ(names, std::vector<std::string>{"sim"});
    EXPECT_EQ(calls[0].HelpContext, 8400);
    EXPECT_EQ(calls[0].Owner, static_cast<QWidget*>(&f));
    EXPECT_EQ(calls[0].Progress, nullptr);
    EXPECT_EQ(f.ConvFlg, 1);
    EXPECT_EQ(f.ConvFileName, (dir / "p.dov").string());
    im->Set("SIMA", nullptr);
    TDxfInForm2 g(nullptr, env);
    g.FormInit(false, false);
    EXPECT_EQ(g.ExtList().FilterIndex(mftSim), -1);
}

TEST_F(DxfInForm, SettingsWrittenWhenDestroyed) {
    {
        TDxfInForm2 f(nullptr, TDxfInEnvironment{});
        f.FormInit(false, false);
        f.rbUnitMm->setChecked(true);
        f.edtSpDivCount->setValue(6);
        f.chkSplineOpt->setChecked(false);
        f.edtSpSimplyCapa->setValue(1.5);
    }
    TFormStateSection dxf("DXFIN"), lu("TeskLu");
    EXPECT_EQ(dxf.ReadInteger("UnitFlg", 0), 1);
    EXPECT_EQ(lu.ReadInteger("SpLineDivCount", 0), 6);
    EXPECT_FALSE(lu.ReadBool("SpLineOptimization", true));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\" + GetAppRegKeyPath() + "\\TeskLu", false));
    EXPECT_EQ(reg.GetDataType("SpLineOptimizationCapacity"), TRegDataType::rdBinary);
    EXPECT_DOUBLE_EQ(reg.ReadFloat("SpLineOptimizationCapacity"), 1.5);
}

// With the project library the form keeps its output switch and spline
// clean-up states; its help menu opens the conversion's contents and topic.
TEST_F(DxfInForm, ProjectLibraryStatesAndHelp) {
    TDxfInEnvironment env;
    env.Projel = true;
    {
        TDxfInForm2 f(nullptr, env);
        f.FormInit(false, false);
        f.ChkTirp1->setChecked(true);
        f.chkSplineOpt->setChecked(false);
        f.edtSpSimplyCapa->setValue(2.5);
    }
    {
        // The shared spline settings say otherwise: the form's own states win.
        TFormStateSection lu("TeskLu");
        lu.WriteBool("SpLineOptimization", true);
        lu.WriteFloat("SpLineOptimizationCapacity", 0.25);
        lu.Flush();
    }
    {
        TDxfInForm2 f(nullptr, env);
        f.FormInit(false, false);
        EXPECT_TRUE(f.ChkTirp1->isChecked());
        EXPECT_FALSE(f.chkSplineOpt->isChecked());
        EXPECT_DOUBLE_EQ(f.edtSpSimplyCapa->value(), 2.5);
    }
    // The help folder of the engine's help file, with the two contexts.
    const fs::path root = dir / "help";
    fs::create_directories(root / "Drafton");
    std::ofstream(root / "Drafton" / "context.map") << "1000=contents\n5000=convert\n";
    std::ofstream(root / "Drafton" / "contents.htm") << "c";
    std::ofstream(root / "Drafton" / "convert.htm") << "v";
    struct TOpener final : IHelpOpener {
        std::vector<std::string> Urls;
        bool OpenUrl(const std::string& u) override {
            Urls.push_back(u);
            return true;
        }
    } opener;
    IHelpOpener* old = SetHelpOpener(&opener);
    SetHelpRoot(root.string() + "/");
    TDxfInForm2 f(nullptr, TDxfInEnvironment{});
    f.FormInit(false, false);
    f.Contents1->trigger();
    f.Help2->trigger();
    SetHelpOpener(old);
    SetHelpRoot("");
    ASSERT_EQ(opener.Urls.size(), 2u);
    EXPECT_NE(opener.Urls[0].find("contents.htm"), std::string::npos) << opener.Urls[0];
    EXPECT_NE(opener.Urls[1].find("convert.htm"), std::string::npos) << opener.Urls[1];
}

} // namespace
} // namespace kel
