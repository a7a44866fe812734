// The shapefile and SIMA import forms driven with mouse and key events on
// the real forms, each conversion read back from the written drawing; and
// the edit window's import entries of both kinds.
#include "engine/controls/tests/ui/UserTyping.h"
#include "engine/gisimport/ui/KelSHP02Form.h"

#include "engine/gisimport/ui/SimaFile00Form.h"
#include "engine/gisimport/ui/tests/FormTestRig.h"

#include "core/values/StaText.h"
#include "engine/controls/GridModel.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace kel {
namespace {

using gistest::EnsureApp;
using gistest::TAnswers;

namespace fs = std::filesystem;

template <class F> void WhenShown(std::function<void(F&)> act) {
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<F*>(w); f && f->isVisible()) {
                act(*f);
                return;
            }
        ADD_FAILURE() << "form not shown";
    });
}

// On the indicator: a stretched box reacts only on its indicator and text.
void ClickBox(QCheckBox* b) {
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}
// The column is scrolled into view first.
void ClickCheck(TKelGrid& g, int c, int r) {
    g.SetTopLeft(c, g.TopRow());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.CellChkRect(c, r).center());
}
void DblClickTitle(TKelGrid& g, int c) {
    g.SetTopLeft(c, g.TopRow());
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.CellRect(c, 0).center());
}
void SetText(QLineEdit* e, const std::string& t) {
    kel::testing::TypeInto(e, QString::fromStdString(t));
}

// Figures per layer name of a written drawing (points of one file may
// share a figure).
std::map<std::string, int> FiguresPerLayer(const std::string& dov) {
    std::map<std::string, int> r;
    TPlotCtl* p = NewPlotCtl();
    TMemoryStream m;
    m.LoadFromFile(dov);
    EXPECT_TRUE(brelLoadFromStream(p, nullptr, m));
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            const int no = h->nLayer;
            if (no < 0 || no >= kLayerCount || !IsTableRecord(p->lpLayer[no]))
                continue;
            // Compared in capitals (ASCII letters outside double-byte characters).
            std::string a = p->lpLayer[no]->szName;
            for (size_t i = 0; i < a.size(); i += size_t(Cp932CharLength(static_cast<unsigned char>(a[i]))))
                if (a[i] >= 'a' && a[i] <= 'z')
                    a[i] = char(a[i] - 32);
            ++r[a];
        }
    DeletePlotCtl(p);
    return r;
}

class ShpSimaForm : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        dir = (fs::path(KEL_TEST_OUTPUT_DIR) / ("shpform_" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        InstallShpInForm();
        InstallSimaInForm();
    }
    void TearDown() override {
        SetShpInForm(nullptr);
        SetSimaInForm(nullptr);
        fs::remove_all(dir);
    }
    // n points from (x, y) with a height table when asked.
    std::string WriteShp(const std::string& name, int n, double x, double y, bool table = false) {
        TEsriShapeFile f;
        f.Header()->Shapetype = stPoint;
        f.SetCount(n);
        for (int i = 0; i < n; ++i) {
            f.GetData(i)->SetPointCount(1);
            f.GetData(i)->SetPartCount(1);
            f.GetData(i)->Points[0] = {x + i * 0.001, y, 0, 0};
        }
        if (table) {
            TDataBaseData& t = f.DBFData();
            t.SetCount(n);
            t.AddFiledData("HEIGHT", 'N', 8, 2);
            for (int i = 0; i < n; ++i)
                t.SetValue(i, 0, 10.0 + i);
            f.SetRefDbf();
            f.FWithSaveDBF = true;
        }
        EXPECT_TRUE(f.SaveToFile(dir + "/" + name));
        return dir + "/" + name;
    }
    std::string dir;
    TAnswers answers;
};

TEST_F(ShpSimaForm, SingleFileZoneLayerCheckAndConversion) {
    const std::string shp = WriteShp("road.shp", 3, 139.7, 35.7);
    WriteShp("other.shp", 2, 1, 2);
    std::string dov = dir + "/out.dov";
    bool stayed = false;
    WhenShown<TKelSHP02Form>([&](TKelSHP02Form& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("シェープファイル読み込み設定"));
        EXPECT_EQ(f.PageControl->currentWidget(), f.TabFile);
        EXPECT_EQ(f.EditRecords->text(), "3");
        EXPECT_EQ(f.EditPoints->text(), "3");
        EXPECT_EQ(f.EditDbf->text(), QString::fromUtf8("データなし"));
        EXPECT_FALSE(f.BtnDbf->isEnabled());
        EXPECT_FALSE(f.CheckFile->isVisible()); // no save dialog
        // Zone 9 preset in both pages' combos; the zone opens with B,L.
        EXPECT_EQ(f.FileAxis.Zone->currentIndex(), 8);
        EXPECT_EQ(f.FolderAxis.Zone->currentIndex(), 8);
        EXPECT_FALSE(f.FileAxis.Zone->isEnabled());
        QTest::mouseClick(f.FileAxis.AxisType[1], Qt::LeftButton);
        EXPECT_TRUE(f.FileAxis.Zone->isEnabled());
        EXPECT_TRUE(f.FileAxis.Datum1[0]->isEnabled());
        QTest::mouseClick(f.FileAxis.Datum2[1], Qt::LeftButton); // target JGD2000
        // 32 bytes of layer name: refused, the form stays open.
        SetText(f.EditLayer, std::string(32, 'L'));
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        stayed = f.isVisible();
        SetText(f.EditLayer, "ROADS");
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(RunShpInForm(shp, dov));
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(answers.Shown.empty());
    EXPECT_EQ(answers.Shown[0], "レイヤ名は半角で31文字以下として下さい");
    EXPECT_EQ(dov, dir + "/out.dov");
    const auto layers = FiguresPerLayer(dov);
    EXPECT_TRUE(layers.count("ROADS")) << layers.size();
    EXPECT_FALSE(layers.count("OTHER"));       // the single file alone
    EXPECT_TRUE(fs::exists(dir + "/out.lux")); // B,L projected: the mesh file beside it
}

TEST_F(ShpSimaForm, FolderPageGridSortSelectionAndConversion) {
    const std::string shp = WriteShp("a.shp", 1, 1, 2);
    WriteShp("b標高.shp", 3, 3, 4, true);
    WriteShp("c.shp", 2, 5, 6);
    std::string dov = dir + "/folder.dov";
    std::vector<std::string> namesAfterSort, namesAfterSecond;
    std::string heightFlag;
    WhenShown<TKelSHP02Form>([&](TKelSHP02Form& f) {
        QTest::mouseClick(f.PageControl->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          f.PageControl->tabBar()->tabRect(1).center());
        ASSERT_EQ(f.PageControl->currentWidget(), f.TabFolder);
        TKelGrid& g = *f.KelGrid1;
        ASSERT_EQ(g.RowCount(), 4);
        EXPECT_EQ(g.GetCells(1, 1), "a");
        EXPECT_EQ(g.GetCells(5, 2), "DBF有り");
        EXPECT_EQ(g.GetCells(5, 1), "DBF無し");
        heightFlag = g.GetCells(8, 2);
        EXPECT_EQ(g.GetCells(9, 1), "設定可能項目無し");
        // "レコード数" twice: ascending, then descending; "DBF有無" nothing.
        DblClickTitle(g, 3);
        for (int r = 1; r < 4; ++r)
            namesAfterSort.push_back(g.GetCells(1, r));
        DblClickTitle(g, 3);
        for (int r = 1; r < 4; ++r)
            namesAfterSecond.push_back(g.GetCells(1, r));
        EXPECT_EQ(f.FLastSortMode, -3);
        DblClickTitle(g, 5);
        EXPECT_EQ(f.FLastSortMode, -3);
        // "変換" title: only files of heights or contours stay checked.
        DblClickTitle(g, 0);
        for (int r = 1; r < 4; ++r)
            EXPECT_EQ(g.GetChecked(0, r), g.GetCells(1, r) == "b標高") << r;
        // Nothing selected: the message, the form stays.
        ClickCheck(g, 0, 1); // "b標高" is first after the descending sort
        ASSERT_EQ(g.GetCells(1, 1), "b標高");
        EXPECT_FALSE(g.GetChecked(0, 1));
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        // Convert "c" and "b標高".
        ClickCheck(g, 0, 1);
        ClickCheck(g, 0, 2);
        ASSERT_EQ(g.GetCells(1, 2), "c");
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(RunShpInForm(shp, dov));
    EXPECT_EQ(heightFlag, "読み込まない");
    EXPECT_EQ(namesAfterSort, (std::vector<std::string>{"a", "c", "b標高"}));
    EXPECT_EQ(namesAfterSecond, (std::vector<std::string>{"b標高", "c", "a"}));
    ASSERT_FALSE(answers.Shown.empty());
    EXPECT_EQ(answers.Shown.back(), "変換ファイルが選択されていません");
    const auto layers = FiguresPerLayer(dov);
    EXPECT_EQ(layers.count("A"), 0u);
    EXPECT_TRUE(layers.count("C"));
    EXPECT_TRUE(layers.count(ToAnsi("B標高").bytes()));
}

TEST_F(ShpSimaForm, SaveDialogAndOverwriteQuestion) {
    const std::string shp = WriteShp("s.shp", 2, 1, 2);
    std::ofstream(dir + "/s.dov") << "old";
    std::string dov = dir + "/given.dov";
    int dialogs = 0;
    TSaveDialogRun save = [&](std::string& name) {
        ++dialogs;
        if (dialogs == 1)
            return false; // cancelled
        name = dir + "/chosen.dov";
        return true;
    };
    bool stayedAfterNo = false, stayedAfterCancel = false;
    WhenShown<TKelSHP02Form>([&](TKelSHP02Form& f) {
        EXPECT_TRUE(f.CheckFile->isVisible());
        if (f.CheckFile->isChecked())
            ClickBox(f.CheckFile);
        if (f.CheckFile->isChecked()) {
            ADD_FAILURE() << "check box not cleared";
            f.reject();
            return;
        }
        answers.Replies = {mrNo};
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        stayedAfterNo = f.isVisible();
        ClickBox(f.CheckFile);
        if (!f.CheckFile->isChecked()) {
            ADD_FAILURE() << "check box not ticked";
            f.reject();
            return;
        }
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        stayedAfterCancel = f.isVisible();
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(RunShpInForm(shp, dov, save));
    EXPECT_TRUE(stayedAfterNo);
    EXPECT_TRUE(stayedAfterCancel);
    ASSERT_FALSE(answers.Shown.empty());
    EXPECT_EQ(answers.Shown[0], "[" + dir + "/s.dov]は既に存在します\r\n上書きしますか？");
    EXPECT_EQ(dov, dir + "/chosen.dov");
    EXPECT_TRUE(FiguresPerLayer(dov).count("S"));
    std::ifstream old(dir + "/s.dov");
    std::string text;
    old >> text;
    EXPECT_EQ(text, "old"); // declined: untouched
}

TEST_F(ShpSimaForm, CancelGivesNothingAndAnUnreadableFileShowsTheFolderPage) {
    const std::string shp = WriteShp("k.shp", 1, 1, 2);
    std::string dov = dir + "/k.dov";
    WhenShown<TKelSHP02Form>([](TKelSHP02Form& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_FALSE(RunShpInForm(shp, dov));
    EXPECT_FALSE(fs::exists(dov));
    // Files that cannot be read: the warning names the file and says why.
    std::string line;
    {
        TEsriShapeFile f;
        f.Header()->Shapetype = stPolyLine;
        f.SetCount(1);
        f.GetData(0)->SetPartCount(1);
        f.GetData(0)->SetPointCount(2);
        f.GetData(0)->Points[0] = {1, 2, 0, 0};
        f.GetData(0)->Points[1] = {3, 4, 0, 0};
        ASSERT_TRUE(f.SaveToFile(dir + "/line.shp"));
        std::ifstream in(dir + "/line.shp", std::ios::binary);
        line.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(dir + "/line.shp");
        fs::remove(dir + "/line.shx");
        fs::remove(dir + "/line.dbf");
    }
    // The record's point count (after its number, length, type, box and
    // part count) made a million.
    ASSERT_GT(line.size(), 152u);
    std::string impossible = line;
    impossible.replace(148, 4, std::string("\x40\x42\x0f\x00", 4));
    const struct {
        std::string Bytes, Why;
    } cases[] = {
        {"not a shapefile", "シェープファイルではありません"},
        {line.substr(0, 60), "シェープファイルのヘッダーが途中で切れています"},
        {impossible, "シェープファイルのレコードの部分数または点数が不正です"},
    };
    for (const auto& c : cases) {
        const std::string bad = dir + "/bad.shp";
        std::ofstream(bad, std::ios::binary) << c.Bytes;
        answers.Shown.clear();
        fs::remove(dov);
        int rows = 0;
        bool fileTab = true;
        WhenShown<TKelSHP02Form>([&](TKelSHP02Form& f) {
            fileTab = f.PageControl->isTabVisible(0);
            rows = f.KelGrid1->RowCount() - 1;
            QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        });
        EXPECT_TRUE(RunShpInForm(bad, dov));
        EXPECT_FALSE(fileTab);
        EXPECT_EQ(rows, 1); // only k.shp can be read
        ASSERT_FALSE(answers.Shown.empty()) << c.Why;
        EXPECT_EQ(answers.Shown[0], "ファイルの読み込みに失敗しました\r\n[" + bad + "]\r\n\r\n" + c.Why);
        EXPECT_TRUE(FiguresPerLayer(dov).count("K"));
    }
}

const char* kSima = "A00\nA01,1,BP,0,0,1\nA01,2,IP1,100,0,2\nA01,3,EP,100,100,3\nA99\n"
                    "D00,1,a,1\nB01,1\nB01,2\nB01,9\nD99\n"
                    "F00,1,1,CL,2\nF03,0,20\nB01,1\nB01,2\nC01,0,30\nB01,3\nF99\n";

std::string WriteSim(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << ToAnsi(text).bytes();
    return file;
}

TEST_F(ShpSimaForm, SimaGridsSecondFileProfileAndConversion) {
    const std::string sim = WriteSim(dir + "/route.sim", kSima);
    const std::string prof = WriteSim(
        dir + "/prof.sim", "H00,1,L\nH01,No.1,0,5.5,6,1\nH01,No.2,20,6,0,2\nH01,No.3,40,7,0,1\nH99\n");
    const std::string none = WriteSim(dir + "/none.sim", "A00\nA01,1,X,0,0\nA99\n");
    std::string dov = dir + "/sima.dov";
    std::vector<std::string> picks{none, prof};
    WhenShown<TSimaFile00Form>([&](TSimaFile00Form& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("SIMA共通フォーマットファイル読み込み設定"));
        EXPECT_EQ(f.PageControl->currentWidget(), f.TabSima);
        const int lines = f.ListView->count();
        EXPECT_GE(lines, 10);
        EXPECT_EQ(f.ListView->item(0)->text(), QString::fromUtf8(lines >= 10 ? " 1:A00" : "1:A00"));
        EXPECT_EQ(f.KelGridA00->RowCount(), 4);
        EXPECT_EQ(f.KelGridA00->GetCells(4, 2), "0");
        EXPECT_EQ(f.KelGridA00->GetCells(3, 2), "100");
        // Parcel: the point without coordinates shows 0.
        EXPECT_EQ(f.KelGridD00->GetCells(3, 1), "1=閉合型");
        EXPECT_EQ(f.KelGridD01->GetCells(7, 3), "0");
        // Route points; the zero radius cells stay empty.
        EXPECT_EQ(f.KelGridF01->RowCount(), 4);
        EXPECT_EQ(f.KelGridF01->GetCells(5, 1), "");
        EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabH00)));
        EXPECT_TRUE(f.BtnJBN->isEnabled());
        EXPECT_TRUE(f.BtnAGN->isEnabled());
        f.OpenDialog = [&](const std::string&) {
            const std::string p = picks.front();
            picks.erase(picks.begin());
            return p;
        };
        QTest::mouseClick(f.BtnJBN, Qt::LeftButton); // a file without profile
        EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabH00)));
        QTest::mouseClick(f.BtnJBN, Qt::LeftButton);
        EXPECT_EQ(f.editJBN->text().toStdString(), prof);
        EXPECT_TRUE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabH00)));
        EXPECT_EQ(f.KelGridH01->RowCount(), 4);
        EXPECT_EQ(f.KelGridH01->GetCells(5, 2), "2=変化点");
        EXPECT_FALSE(f.KelGridI01->isEnabled());
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(RunSimaInForm(sim, dov));
    ASSERT_FALSE(answers.Shown.empty());
    EXPECT_EQ(answers.Shown[0], "縦断成果情報が含まれていません。");
    const auto layers = FiguresPerLayer(dov);
    int figures = 0;
    for (const auto& [name, n] : layers)
        figures += n;
    EXPECT_GT(figures, 3);
}

TEST_F(ShpSimaForm, SimaWithoutPointsCannotConvert) {
    const std::string sim = WriteSim(dir + "/p.sim", "H00,1,L\nH01,No.1,0,5.5,6,1\nH99\n");
    std::string dov = dir + "/p.dov";
    bool enabled = true;
    WhenShown<TSimaFile00Form>([&](TSimaFile00Form& f) {
        enabled = f.BtnOK->isEnabled();
        EXPECT_FALSE(f.BtnJBN->isEnabled());
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(RunSimaInForm(sim, dov));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(fs::exists(dov));
}

TEST_F(ShpSimaForm, EditWindowImportEntries) {
    InstallShpSimaImportDialogs();
    // The edit window opens the files through their records' readers.
    auto entry = [](const char* ext, const std::string& source, int32_t help) {
        const TExchangeFormat* f = FormatOfFile("x" + std::string(ext));
        EXPECT_TRUE(f && f->Read && f->Has(foImportDialog)) << ext;
        EXPECT_EQ(f ? f->HelpContext : 0, help) << ext;
        TFormatReadArgs read;
        read.Source = source;
        read.HelpContext = help;
        return f && f->Read ? ReadFormat(*f, read).Written : std::string();
    };
    const TSaveDialogRun saved = ShpSimaSaveDialog();
    ShpSimaSaveDialog() = [&](std::string& name) {
        name = dir + "/picked.dov";
        return true;
    };
    const std::string shp = WriteShp("w.shp", 2, 1, 2);
    WhenShown<TKelSHP02Form>([](TKelSHP02Form& f) {
        if (!f.CheckFile->isChecked())
            ClickBox(f.CheckFile);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_EQ(entry(".SHP", shp, 7300), dir + "/picked.dov");
    EXPECT_TRUE(FiguresPerLayer(dir + "/picked.dov").count("W"));
    const std::string sim = WriteSim(dir + "/w.sim", kSima);
    WhenShown<TSimaFile00Form>([](TSimaFile00Form& f) {
        if (f.cbxFolder->isChecked())
            ClickBox(f.cbxFolder);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_EQ(entry(".sim", sim, 7500), dir + "/w.dov");
    EXPECT_TRUE(fs::exists(dir + "/w.dov"));
    WhenShown<TSimaFile00Form>([](TSimaFile00Form& f) { QTest::mouseClick(f.BtnCancel, Qt::LeftButton); });
    EXPECT_EQ(entry(".sim", sim, 7500), "");
    ShpSimaSaveDialog() = saved;
}

// The same records' readers as the conversion dialog calls them: offered
// with the project library, the form without a save dialog writing the
// drawing the dialog names.
TEST_F(ShpSimaForm, ConversionDialogEntries) {
    InstallShpSimaImportDialogs();
    for (const auto& [name, help] : {std::pair{"Shapefile", 8200}, std::pair{"SIMA", 8400}}) {
        const TExchangeFormat* f = FindFormat(name);
        ASSERT_TRUE(f && f->Converts()) << name;
        EXPECT_EQ(f->ConvertHelpContext, help) << name;
        EXPECT_TRUE(GateOpen(f->ConvertGate, FormatSwitches({fsProjel}))) << name;
        EXPECT_FALSE(GateOpen(f->ConvertGate, FormatSwitches({fsDm, fsSxf, fsDebug}))) << name;
    }
    const TSaveDialogRun saved = ShpSimaSaveDialog();
    int asked = 0;
    ShpSimaSaveDialog() = [&](std::string&) {
        ++asked;
        return false;
    };
    const std::string sim = WriteSim(dir + "/c.sim", kSima);
    WhenShown<TSimaFile00Form>([](TSimaFile00Form& f) {
        if (f.cbxFolder->isChecked())
            ClickBox(f.cbxFolder);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    TFormatReadArgs a;
    a.Source = sim;
    a.Dest = dir + "/named by the dialog.DOV";
    const TFormatReadResult r = ReadFormat(*FindFormat("SIMA"), a);
    EXPECT_EQ(r.Code, kReaderOk);
    EXPECT_EQ(r.Written, a.Dest);
    EXPECT_TRUE(fs::exists(a.Dest));
    EXPECT_EQ(asked, 0);
    ShpSimaSaveDialog() = saved;
}

// The preview's window as the form asks for it, with what the drawing held
// while the window was open.
struct TPreviewCall {
    bool FromTheForm = false;
    std::string File, Comment;
    uint64_t Style = 0;
    std::map<std::string, int> Layers;
    bool MeshBeside = false;
};

TEST_F(ShpSimaForm, PreviewShowsATemporaryDrawingAndDeletesIt) {
    const std::string shp = WriteShp("pv.shp", 3, 139.7, 35.7);
    std::string dov = dir + "/pv.dov";
    std::vector<TPreviewCall> calls;
    bool throwing = false, stayed = false, thrown = false;
    const TShpPreviewWindow saved = ShpPreviewWindow();
    ShpPreviewWindow() = [&](QWidget* owner, const std::vector<TDovFileList>& pages, uint64_t style) {
        ASSERT_EQ(pages.size(), 1u);
        TPreviewCall c;
        c.FromTheForm = dynamic_cast<TKelSHP02Form*>(owner) != nullptr;
        c.File = FromAnsi(std::string_view(pages[0].lpFileName));
        c.Comment = FromAnsi(std::string_view(pages[0].lpComment));
        c.Style = style;
        c.Layers = FiguresPerLayer(c.File);
        c.MeshBeside = fs::exists(fs::path(c.File).replace_extension(".lux"));
        calls.push_back(c);
        if (throwing)
            throw std::runtime_error("window failed");
    };
    WhenShown<TKelSHP02Form>([&](TKelSHP02Form& f) {
        // Longitude and latitude projected: the mesh file is written too.
        QTest::mouseClick(f.FileAxis.AxisType[1], Qt::LeftButton);
        SetText(f.EditLayer, "PV");
        QTest::mouseClick(f.BtnPreview, Qt::LeftButton);
        // The window raises: the files go all the same.
        throwing = true;
        try {
            f.Preview();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        // A bad layer name: no drawing and no window.
        SetText(f.EditLayer, std::string(32, 'L'));
        QTest::mouseClick(f.BtnPreview, Qt::LeftButton);
        stayed = f.isVisible();
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(RunShpInForm(shp, dov));
    ShpPreviewWindow() = saved;
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(fs::exists(dov)); // the preview writes no output
    ASSERT_EQ(calls.size(), 2u);
    uint64_t style = 0;
    for (int item : {csPrint, csModal, csFontViewBtn, csArrangementBtn, csRedrawBtn, csLayerSetup, csScale,
                     csScaleEdit, csAngle, csAngleEdit, csCenterMove, csModelViewBtn})
        style |= uint64_t(1) << item;
    for (const TPreviewCall& c : calls) {
        EXPECT_TRUE(c.FromTheForm);
        EXPECT_EQ(c.Comment, "確認図面");
        EXPECT_EQ(c.Style, style);
        EXPECT_TRUE(c.Layers.count("PV"));
        EXPECT_TRUE(c.MeshBeside);
        EXPECT_NE(c.File, dov);
        // Gone after the window: the drawing, its mesh file and the name's placeholder.
        for (const char* ext : {".DOV", ".lux", ".TMP"})
            EXPECT_FALSE(fs::exists(fs::path(c.File).replace_extension(ext))) << c.File << ext;
    }
    EXPECT_NE(calls[0].File, calls[1].File);
    EXPECT_EQ(answers.Shown.back(), "レイヤ名は半角で31文字以下として下さい");
}

TEST_F(ShpSimaForm, SimaOutputChoiceIsTheImportersSharedSetting) {
    const std::string sim = WriteSim(dir + "/eq.sim", kSima);
    std::string dov = dir + "/eq-given.dov";
    TSaveDialogRun save = [&](std::string& name) {
        name = dir + "/eq-chosen.dov";
        return true;
    };
    WriteRegEqualFolder(false);
    bool shownTicked = true;
    WhenShown<TSimaFile00Form>([&](TSimaFile00Form& f) {
        shownTicked = f.cbxFolder->isChecked();
        ClickBox(f.cbxFolder);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(RunSimaInForm(sim, dov, save));
    EXPECT_FALSE(shownTicked);
    EXPECT_EQ(dov, dir + "/eq-chosen.dov");
    EXPECT_TRUE(ReadRegEqualFolder()); // stored after the conversion
    // Cleared and cancelled: nothing converted, nothing stored.
    WhenShown<TSimaFile00Form>([&](TSimaFile00Form& f) {
        shownTicked = f.cbxFolder->isChecked();
        ClickBox(f.cbxFolder);
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(RunSimaInForm(sim, dov, save));
    EXPECT_TRUE(shownTicked);
    EXPECT_TRUE(ReadRegEqualFolder());
}

TEST_F(ShpSimaForm, SimaRoutePointsInTheGridsFormats) {
    const std::string sim =
        WriteSim(dir + "/fmt.sim", "A00\nA01,1,BP,0,0,1\nA01,2,EP,100,0,2\nA99\n"
                                   "F00,1,1,CL,2\nB01,1\nC03,12.5,123.4530\nB01,2\nC01,0,30\nF99\n");
    std::string dov = dir + "/fmt.dov";
    WhenShown<TSimaFile00Form>([&](TSimaFile00Form& f) {
        TKelGrid& g = *f.KelGridF01;
        ASSERT_EQ(g.RowCount(), 3);
        struct TCell {
            int Col;
            uint16_t Kind;
        };
        for (const TCell c : {TCell{3, ckLength}, TCell{5, ckParam}, TCell{6, ckParam}, TCell{7, ckParam},
                              TCell{8, ckLength}, TCell{9, ckDeg}})
            for (int r = 1; r < 3; ++r)
                EXPECT_EQ(CellKind(g.GetCellType(c.Col, r)), c.Kind) << c.Col << "," << r;
        // Side and direction of the first point; the direction read as
        // degrees, minutes and seconds.
        EXPECT_NEAR(g.GetValue(8, 1), 12.5, 1e-9);
        EXPECT_NEAR(g.GetValue(9, 1), DMSToRad(123, 45, 30), 1e-5);
        // The second point's radius; zero values stay empty.
        EXPECT_NEAR(g.GetValue(5, 2), 30, 1e-9);
        EXPECT_EQ(g.GetCells(5, 1), "");
        EXPECT_EQ(g.GetCells(9, 2), "");
        EXPECT_EQ(g.GetCells(3, 1), "");
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(RunSimaInForm(sim, dov));
}

} // namespace
} // namespace kel
