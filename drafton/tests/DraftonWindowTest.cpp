// The drawing editor's window as a user drives it: the program's own entry
// opens its window on a drawing, the file menu is reached with its
// mnemonics, a DXF file is imported through the open dialog and the
// destination dialog, and the page is written as DXF and SXF through the
// export dialog, and as DWG, which opens again. The written DXF is read back by ezdxf; the P21 file opens
// again in a window of the program. Files that cannot be opened give their
// message and leave no window.
#include "core/base/ScopedSetter.h"
#include "drafton/DraftonFormats.h"
#include "drafton/DraftonProgram.h"

#include "engine/controls/FormState.h"
#include "engine/controls/InstalledFonts.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/ui/DxfInForm2.h"
#include "engine/editwin/DwgSaveSettings.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/SetupDwgForm.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/gis/DatumGrid.h"
#include "engine/raster/KelDibz.h"
#include "engine/rasterdrawing/PhotoConfig.h"
#include "engine/rasterdrawing/RasterAdjust.h"
#include "engine/render/RasterFigure.h"
#include "engine/render/qt/RenderOutput.h"
#include "engine/roaddata/HabData.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/win/OpenFileMark.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace kel;
namespace fs = std::filesystem;

#include "DraftonTestKit.h"
#include "engine/render/tests/PhotoFigure.h"

using namespace kel::drafton_test;

// The program's window on a drawing imports a DXF file through its file
// menu and writes the page as DXF (read back by ezdxf: the fixture's
// figures, layers, coordinates and text) and as SXF P21, which opens again
// with the same figures.
TEST_F(DraftonWindowTest, ImportsADxfThroughTheMenuAndExportsIt) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), Start);

    // ファイル(&F) → 開く(&O)...: the DXF file, then its drawing beside it.
    const std::string imported = (Dir / "平面図 plan.dov").string();
    EXPECT_EQ(OpenThroughMenu(*form, Fixture), QStringLiteral("平面図 plan.dov"));
    ASSERT_TRUE(fs::exists(imported));
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), imported);
    // The fixture's two lines, circle and text: with DWG files allowed, as
    // here, the DXF file is read by the DWG reader, which keeps a text of a
    // style that is no TrueType one as an SXF text.
    EXPECT_EQ(FigureKinds(form->Model().GetPlotCtl()),
              (std::map<std::string, int>{{"BREL_CIRCLE", 1}, {"BREL_LINE", 2}, {"BREL_SXFTEXT", 1}}));

    // ファイル(&F) → ファイルに書き出し(&A)...: DXF, SXF P21 and DWG.
    const std::string dxf = (Dir / "書き出し out.dxf").string(), p21 = (Dir / "書き出し out.p21").string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DXFファイル (*.dxf)"), dxf);
    ExportThroughMenu(*form, QStringLiteral("SXFファイル(STEP/AP202) (*.p21)"), p21);
    // DWG is offered with the export library and written; an outside DWG
    // reader finds in it the entities another reads in the DXF file (a
    // polyline is a POLYLINE of the DXF writer, an LWPOLYLINE of the DWG one).
    const std::string dwg = (Dir / "書き出し out.dwg").string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), dwg);
    ExpectFixtureFigures(ReadDxf(dxf));
    if (dwgtest::ReadersInstalled()) {
        auto kinds = [](const nlohmann::json& listing) {
            std::map<std::string, int> r;
            for (const auto& e : listing["entities"])
                if (e["owner"] == "*Model_Space") {
                    const std::string t = e["type"];
                    ++r[t == "LWPOLYLINE" ? "POLYLINE" : t];
                }
            return r;
        };
        const auto fromDwg = dwgtest::List("libredwg", dwg), fromDxf = dwgtest::List("libdxfrw", dxf);
        EXPECT_EQ(fromDwg["error"], 0) << fromDwg.dump();
        EXPECT_EQ(kinds(fromDwg), kinds(fromDxf)) << fromDwg.dump() << "\n" << fromDxf.dump();
        EXPECT_FALSE(kinds(fromDwg).empty());
    }

    // The P21 file opens in a window of the program, its drawing where the
    // user names it; written as DXF again, it holds the same figures on the
    // same layers.
    TKelAD00Form* second = nullptr;
    {
        TDialogScript again;
        again.Then(FileDialog(QStringLiteral("図面ファイル保存先"),
                              [&](QFileDialog& d) { EnterName(d, (Dir / "再読込 p21").string()); }));
        std::string problem;
        second = OpenDraftonWindow({p21}, problem);
        ASSERT_NE(second, nullptr) << problem;
        EXPECT_TRUE(again.Done());
    }
    EXPECT_EQ(FromAnsi(second->Model().CurFileName()), (Dir / "再読込 p21.dov").string());
    const std::string dxf2 = (Dir / "再出力 again.dxf").string();
    ExportThroughMenu(*second, QStringLiteral("AutoCAD DXFファイル (*.dxf)"), dxf2);
    ExpectFixtureFigures(ReadDxf(dxf2));
}

// A DWG file the program wrote with its default release (2007) opens again
// through the file menu: the open dialog takes it, the
// destination dialog proposes its drawing beside it, and the page shows the
// figures of the page it was written from, on their layers.
TEST_F(DraftonWindowTest, OpensADwgFileThroughTheMenu) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const auto written = FiguresByLayer(form->Model().GetPlotCtl());
    const std::string dwg = (Dir / "図面 drawing.dwg").string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), dwg);
    char magic[7] = {};
    std::ifstream(fs::path(dwg), std::ios::binary).read(magic, 6);
    EXPECT_STREQ(magic, "AC1021");
    EXPECT_EQ(OpenThroughMenu(*form, dwg), QStringLiteral("図面 drawing.dov"));
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), (Dir / "図面 drawing.dov").string());
    EXPECT_EQ(FiguresByLayer(form->Model().GetPlotCtl()), written);
}

// The DWG save settings of the height-editing program count for the
// window's DWG output: a filled circle is written as a fill until the user
// chooses "三重丸で出力" in ファイル(&F) → DWG/DXF保存設定(&W)..., then as
// three circles of the full, two-thirds and one-third radius, as an outside
// DWG reader finds them.
TEST_F(DraftonWindowTest, TheDwgSaveSettingsWriteFilledCirclesAsThreeCircles) {
    if (!dwgtest::ReadersInstalled())
        GTEST_SKIP() << "the DWG readers are not installed (scripts/install-deps --npm)";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    // The fixture's circle, given a fill.
    for (TBlock* b = form->Model().GetPlotCtl()->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_CIRCLE)
                static_cast<TCircle*>(h->lpData)->nMode |= 0x10000;
    auto radii = [](const std::string& file) {
        std::vector<double> r;
        const nlohmann::json listing = dwgtest::List("libredwg", file);
        EXPECT_EQ(listing["error"], 0) << listing.dump();
        for (const auto& e : listing["entities"])
            if (e["owner"] == "*Model_Space" && e["type"] == "CIRCLE")
                r.push_back(std::round(double(e["r"]) * 1000) / 1000);
        std::sort(r.begin(), r.end());
        return r;
    };
    auto chooseFill = [&](bool three) {
        TDialogScript script;
        script.Then({[](QWidget* w) { return dynamic_cast<TLuSetupDWGForm*>(w) != nullptr; },
                     [three](QWidget* w) {
                         auto* f = dynamic_cast<TLuSetupDWGForm*>(w);
                         // On the button's circle, at its left.
                         QRadioButton* b = three ? f->rbTriCir : f->rbFill;
                         QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
                         EXPECT_EQ(f->rbTriCir->isChecked(), three);
                         QTest::mouseClick(f->btnOK, Qt::LeftButton);
                     }});
        MenuKeys(*form, Qt::Key_F, Qt::Key_W);
        EXPECT_TRUE(script.Done());
    };
    chooseFill(false);
    const std::string filled = (Dir / "塗り潰し.dwg").string(), three = (Dir / "三重丸.dwg").string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), filled);
    // Filled: a fill, no circles inside the circle.
    for (double r : radii(filled))
        EXPECT_EQ(r, 20) << "a circle inside the filled one";
    chooseFill(true);
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), three);
    EXPECT_EQ(radii(three), (std::vector<double>{6.667, 13.333, 20}));
    // The switch is the window's for its save only: the export library's
    // own stays as it was.
    using TGetFlag = int32_t (*)(int32_t);
    if (auto get = reinterpret_cast<TGetFlag>(ExportLibraryEntry("dovGetFlag")))
        EXPECT_EQ(get(10), 0);
    chooseFill(false);
}

// The release chosen in ファイル(&F) → DWG/DXF保存設定(&W)... is the one the
// window's DWG output writes: each of the seven gives a file of its own
// release that an outside reader reads with the fixture's figures.
TEST_F(DraftonWindowTest, TheChosenDwgReleaseIsWritten) {
    if (!dwgtest::ReadersInstalled())
        GTEST_SKIP() << "the DWG readers are not installed (scripts/install-deps --npm)";
    const TScopeRestore keep([kept = ReadDwgSaveSettings()] { WriteDwgSaveSettings(kept); });
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const struct {
        const char *caption, *written;
    } cases[] = {{"R14形式", "AC1014"},  {"2000形式", "AC1015"}, {"2004形式", "AC1018"},
                 {"2007形式", "AC1021"}, {"2010形式", "AC1024"}, {"2013形式", "AC1027"},
                 {"2018形式", "AC1032"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        {
            TDialogScript script;
            script.Then({[](QWidget* w) { return dynamic_cast<TLuSetupDWGForm*>(w) != nullptr; },
                         [&c](QWidget* w) {
                             auto* f = dynamic_cast<TLuSetupDWGForm*>(w);
                             for (QRadioButton* b : f->rgDwgVer)
                                 if (b->text() == QString::fromUtf8(c.caption))
                                     QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
                             QTest::mouseClick(f->btnOK, Qt::LeftButton);
                         }});
            MenuKeys(*form, Qt::Key_F, Qt::Key_W);
            EXPECT_TRUE(script.Done());
        }
        const std::string dwg = (Dir / (std::string("版 ") + c.written + ".dwg")).string();
        ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), dwg);
        std::ifstream in(dwg, std::ios::binary);
        char magic[7] = {};
        in.read(magic, 6);
        EXPECT_STREQ(magic, c.written);
        const nlohmann::json listing = dwgtest::List("libredwg", dwg);
        ASSERT_EQ(listing["error"], 0) << listing.dump();
        std::map<std::string, int> kinds;
        for (const auto& e : listing.value("entities", nlohmann::json::array()))
            if (e["owner"] == "*Model_Space" && e["layer"] != "SYSLAYER")
                ++kinds[e["type"].get<std::string>() + " " + e["layer"].get<std::string>()];
        EXPECT_EQ(kinds["LINE 道路中心"], 2) << listing.dump();
        EXPECT_EQ(kinds["CIRCLE BORDER"], 1) << listing.dump();
        EXPECT_EQ(kinds["TEXT BORDER"], 1) << listing.dump();
    }
}

// The ink of an image: its pixels darker or more coloured than the white
// background; red: the pixels of a red line (also its light edges).
std::vector<bool> Ink(const QImage& image, bool redOnly = false) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<bool> ink(size_t(rgb.width()) * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
            ink[size_t(y) * size_t(rgb.width()) + size_t(x)] =
                redOnly ? qRed(c) > std::max(qGreen(c), qBlue(c)) + 40
                        : lo < 200 || std::max({qRed(c), qGreen(c), qBlue(c)}) > lo + 40;
        }
    return ink;
}

// The DWG the window writes, turned into SVG by the outside reader's own
// conversion, is drawn by rsvg-convert at the size of the window's page as
// our renderer draws it, its view box set to the same part of the drawing
// (found from the red road lines: where ours draws them and where the
// reader lists them; the page cuts the drawing on its right, and so the
// picture of the SVG). Outside the boxes of the texts (drawn in other fonts
// by each) at most 3 % of the ink pixels of either picture lie farther than
// 2 pixels from ink of the other; in each text's box both have ink.
TEST_F(DraftonWindowTest, TheDwgOutputDrawsAsOurRendering) {
    if (!dwgtest::ReadersInstalled())
        GTEST_SKIP() << "the DWG readers are not installed (scripts/install-deps --npm)";
    if (Shell("command -v rsvg-convert").empty())
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/install-deps)";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const std::string dwg = (Dir / "絵 picture.dwg").string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), dwg);
    const QImage ours = RenderToImage(form->Model().GetPlotCtl(), 100);
    const int w = ours.width(), h = ours.height();
    // Where ours draws the red lines, and where they are in the drawing.
    const std::vector<bool> red = Ink(ours, true);
    double px0 = w, py0 = h, px1 = -1, py1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (red[size_t(y) * size_t(w) + size_t(x)])
                px0 = std::min(px0, x + 0.5), py0 = std::min(py0, y + 0.5), px1 = std::max(px1, x + 0.5),
                py1 = std::max(py1, y + 0.5);
    ASSERT_GT(px1, px0 + 100) << "the page has no red lines";
    const nlohmann::json listing = dwgtest::List("libredwg", dwg);
    ASSERT_EQ(listing["error"], 0) << listing.dump();
    double X0 = 1e300, Y0 = 1e300, X1 = -1e300, Y1 = -1e300;
    struct TBox {
        double x0, y0, x1, y1;
    };
    std::vector<TBox> texts;
    for (const auto& e : listing.value("entities", nlohmann::json::array())) {
        if (e["owner"] != "*Model_Space")
            continue;
        if (e["type"] == "LINE")
            for (const auto& q : e["p"]) {
                X0 = std::min(X0, q[0].get<double>()), X1 = std::max(X1, q[0].get<double>());
                Y0 = std::min(Y0, q[1].get<double>()), Y1 = std::max(Y1, q[1].get<double>());
            }
        if (e["type"] == "TEXT") {
            const double x = e["p"][0][0], y = e["p"][0][1], th = e["height"];
            const std::u16string t = Utf8ToUtf16(e["text"].get<std::string>());
            texts.push_back({x - th, y - th, x + (double(t.size()) + 1) * th * 1.2, y + 2 * th});
        }
    }
    ASSERT_GT(X1, X0);
    ASSERT_EQ(texts.size(), 1u) << listing.dump();
    // Pixels per drawing unit (from the lines' height: the page cuts them
    // on the right), and the drawing's point at the page's corner.
    const double s = (py1 - py0) / (Y1 - Y0), left = X0 - px0 / s, top = Y1 + py0 / s;
    EXPECT_LE((px1 - px0) / s, X1 - X0 + 2 / s);
    std::string svg = Shell("node '" + std::string(KEL_SCRIPTS_DIR) + "/dwg-svg.mjs' '" +
                            testtools::NpmFolder() + "' '" + dwg + "'");
    const size_t vb = svg.find("viewBox=\"");
    ASSERT_NE(vb, std::string::npos) << svg;
    const size_t vbEnd = svg.find('"', vb + 9);
    char box[200];
    std::snprintf(box, sizeof box, "viewBox=\"%.9g %.9g %.9g %.9g", left, -top, w / s, h / s);
    svg.replace(vb, vbEnd - vb, box);
    const std::string svgFile = (Dir / "picture.svg").string(), png = (Dir / "picture.png").string();
    std::ofstream(svgFile) << svg;
    Shell("rsvg-convert -b white -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o '" + png +
          "' '" + svgFile + "'");
    const QImage theirs(QString::fromStdString(png));
    ASSERT_EQ(theirs.size(), ours.size()) << png;
    const std::vector<bool> a = Ink(ours), b = Ink(theirs);
    auto inText = [&](int x, int y, const TBox& t) {
        const double X = left + (x + 0.5) / s, Y = top - (y + 0.5) / s;
        return X >= t.x0 && X <= t.x1 && Y >= t.y0 && Y <= t.y1;
    };
    auto near = [&](const std::vector<bool>& ink, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h && ink[size_t(v) * size_t(w) + size_t(u)])
                    return true;
            }
        return false;
    };
    int inkA = 0, inkB = 0, apartA = 0, apartB = 0, textA = 0, textB = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!a[i] && !b[i])
                continue;
            if (inText(x, y, texts[0])) {
                textA += a[i], textB += b[i];
                continue;
            }
            if (a[i] && (++inkA, !near(b, x, y)))
                ++apartA;
            if (b[i] && (++inkB, !near(a, x, y)))
                ++apartB;
        }
    EXPECT_GT(inkA, 1000);
    EXPECT_GT(inkB, 1000);
    EXPECT_LE(apartA, inkA * 3 / 100) << apartA << " of " << inkA << " ink pixels of ours";
    EXPECT_LE(apartB, inkB * 3 / 100) << apartB << " of " << inkB << " ink pixels of the SVG";
    EXPECT_GT(textA, 50);
    EXPECT_GT(textB, 50);
}

// The program hosts the windows as the height-editing design program does,
// for which the stored certification switch of the LandXML import counts:
// a LandXML file the program is started on opens its settings dialog with
// the switch shown on, and the conversion writes the surfaces again as a
// LandXML file of the next criteria version beside the drawing's folder.
TEST_F(DraftonWindowTest, ALandXmlStartFileHonoursTheStoredCertificationSwitch) {
    const fs::path folder = Dir / "V18_1";
    fs::create_directories(folder);
    const std::string xml = (folder / "地形 ground.xml").string();
    std::ofstream(xml, std::ios::binary) << R"X(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" date="2026-01-02" time="10:00">
<Units><Metric linearUnit="meter"/></Units>
<CoordinateSystem horizontalDatum="JGD2011" horizontalCoordinateSystemName="9(X,Y)"/>
<Project name="p"><Feature><Property label="applicationCriterion" value="MlitLandXmlVer.1.3"/></Feature></Project>
<Surfaces name="s"><Surface name="eg" desc="ExistingGround"><Definition surfType="TIN">
<Pnts><P id="1">0 0 10</P><P id="2">0 10 11</P><P id="3">10 10 12</P><P id="4">10 0 13</P></Pnts>
<Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface></Surfaces>
</LandXML>)X";
    WriteFormRegBool("TLandXML00Form", "Certification_LANDXML", true);
    bool shownOn = false;
    TKelAD00Form* form = nullptr;
    {
        TDialogScript script;
        // The settings dialog: the application's label bold with the switch
        // on; 変換 starts the conversion.
        script.Then(
            {[](QWidget* w) { return w->windowTitle() == QStringLiteral("LandXMLファイル読み込み設定"); },
             [&shownOn](QWidget* w) {
                 for (QLabel* l : w->findChildren<QLabel*>())
                     if (l->text().startsWith(QStringLiteral("アプリケーション情報")))
                         shownOn = l->font().bold();
                 for (QPushButton* b : w->findChildren<QPushButton*>())
                     if (b->text() == QStringLiteral("変換"))
                         QTest::mouseClick(b, Qt::LeftButton);
             }});
        std::string problem;
        form = OpenDraftonWindow({xml}, problem);
        ASSERT_NE(form, nullptr) << problem;
        EXPECT_TRUE(script.Done());
    }
    WriteFormRegBool("TLandXML00Form", "Certification_LANDXML", false);
    EXPECT_TRUE(shownOn);
    const std::string dov = (folder / "地形 ground.dov").string();
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), dov);
    const fs::path certified = Dir / "V18_2" / "地形 ground.xml";
    ASSERT_TRUE(fs::exists(certified));
    std::ifstream in(certified, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("MlitLandXmlVer.1.8"), std::string::npos);
    EXPECT_NE(text.find("<Faces>"), std::string::npos);
    // Well-formed for an outside reader.
    EXPECT_EQ(Shell("xmllint --noout '" + certified.string() + "'"), "");
}

// The host's part of the window: help without a help file tells the user
// so; the 3D view opens the model viewer of the viewer library beside the
// engine library.
TEST_F(DraftonWindowTest, HelpAndTheModelViewReachTheHost) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);

    // ヘルプ(&H) → 目次(&C).
    {
        TDialogScript help;
        MenuKeys(*form, Qt::Key_H, Qt::Key_C);
        for (int i = 0; i < 40 && help.Messages.empty(); ++i)
            QTest::qWait(50);
        EXPECT_EQ(help.Messages, std::vector<std::string>{"ヘルプファイルがインストールされていません"});
    }

    // The 3D view's button: a window of the model viewer comes up where the
    // window system makes OpenGL contexts; elsewhere (the off-screen
    // platform) the user is told why none can.
    QToolButton* button = form->Button("sbnModelView");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QWidgetList before = QApplication::topLevelWidgets();
    TDialogScript refusal;
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* view = nullptr;
    for (int i = 0; i < 100 && !view && refusal.Messages.empty(); ++i) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && qobject_cast<QMainWindow*>(w))
                view = w;
        if (!view)
            QTest::qWait(50);
    }
    QOpenGLContext probe;
    if (probe.create()) {
        ASSERT_NE(view, nullptr) << "no model viewer window";
        // Drawn and presented before it is closed.
        QTest::qWait(200);
        view->close();
    } else {
        EXPECT_EQ(view, nullptr);
        ASSERT_FALSE(refusal.Messages.empty());
        EXPECT_EQ(refusal.Messages.front(),
                  "3DModelViewを起動できませんでした。\r\nこのウィンドウシステムではOpenGLを使用できません");
    }
}

// Without a printer in the system, 印刷(&P)... prints into the PDF file the
// user names; the PDF tools read it back.
TEST_F(DraftonWindowTest, PrintsIntoAPdfFileWithoutAPrinter) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "the system has a printer";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const std::string pdf = (Dir / "印刷 print.pdf").string();
    TDialogScript print;
    QString proposed;
    print.Then(FileDialog(QStringLiteral("PDFファイルに印刷"), [&](QFileDialog& d) {
        QTest::qWait(300);
        proposed = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        EnterName(d, pdf.substr(0, pdf.size() - 4));
    }));
    // The print dialog, confirmed with Return.
    print.Then({[](QWidget* w) { return w->windowTitle() == QStringLiteral("印刷"); },
                [](QWidget* w) {
                    QTest::qWait(200);
                    QTest::keyClick(w, Qt::Key_Return);
                }});
    MenuKeys(*form, Qt::Key_F, Qt::Key_P);
    EXPECT_TRUE(print.Done());
    EXPECT_TRUE(print.Messages.empty()) << print.Messages.front();
    EXPECT_EQ(proposed, QStringLiteral("開始 図面.pdf"));
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
    // The PDF page is the drawing's paper (the import's A0 landscape sheet),
    // and the drawing's figures are on it: the page rendered by poppler has
    // ink.
    EXPECT_NE(info.find("3370 x 2384 pts (A0)"), std::string::npos) << info;
    EXPECT_GT(InkOf(pdf), 100) << pdf;
}

// Files that cannot be opened: the message names the file and no window
// is left; several drawings open as the pages of one window.
TEST_F(DraftonWindowTest, StartFilesThatCannotBeOpened) {
    const std::string missing = (Dir / "無い 図面.dov").string();
    const std::string unknown = (Dir / "メモ notes.abc").string();
    std::ofstream(unknown) << "not a drawing\n";
    const std::string damaged = (Dir / "壊れた 図面.dov").string();
    std::ofstream(damaged) << "KEL DOV but not really\n";
    // A drawing of a newer version than this program writes, and one cut
    // short: the box says why.
    std::string bytes;
    {
        std::ifstream in(Start, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 3000u);
    ASSERT_EQ(bytes.substr(32, 4), "Ver ");
    const std::string newer = (Dir / "新しい 図面.dov").string(), cut = (Dir / "切れた 図面.dov").string();
    std::string newerBytes = bytes;
    newerBytes.replace(36, 4, "99.0");
    std::ofstream(newer, std::ios::binary) << newerBytes;
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 3000);
    const std::string failed = "\n図面ファイルの読み込みに失敗しました\n\n";
    struct TCase {
        std::string File;
        std::string Message;
    };
    std::vector<TCase> cases = {
        {missing, missing + " は開けませんでした"},
        {unknown, "[" + unknown + "]はサポートされていない形式です"},
        {damaged, damaged + failed + "DOVファイルではありません"},
        {newer, newer + failed + "このバージョンDOVファイルは読めません：未知のバージョン"},
        {cut, cut + failed + "図形読み込み失敗(ERROR:b25) - ブロックの長さがストリームを越えています"},
    };
    // A drawing this user may not read.
    if (const std::string unreadable = UnreadableFile(Start, Dir / "読めない 図面.dov"); !unreadable.empty())
        cases.push_back({unreadable, unreadable + failed + CannotOpenFileText(unreadable, EACCES)});
    for (const TCase& c : cases) {
        std::string problem;
        EXPECT_EQ(OpenDraftonWindow({c.File}, problem), nullptr) << c.File;
        EXPECT_EQ(problem, c.Message);
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty()) << c.File;
    }

    std::string problem;
    TKelAD00Form* pages = OpenDraftonWindow({Start, Start}, problem);
    ASSERT_NE(pages, nullptr) << problem;
    EXPECT_EQ(pages->Model().ListNN(), 2);
    TKelAD00Form* empty = OpenDraftonWindow({}, problem);
    ASSERT_NE(empty, nullptr) << problem;
    EXPECT_EQ(empty->Model().ListNN(), 0);
    EXPECT_TRUE(empty->isVisible());
}

// Files to convert that cannot be read, given at the start: the program
// does not end silently (taking the failure for the user's cancel), the
// box names the file and says why, and no window is left.
TEST_F(DraftonWindowTest, StartImportsThatCannotBeRead) {
    // A point cloud whose header counts no points: a LAS 1.2 header of
    // point format 0, millimetre scales, and nothing after it.
    std::string las(227, '\0');
    const auto put = [](std::string& b, size_t at, const void* v, size_t n) {
        b.replace(at, n, static_cast<const char*>(v), n);
    };
    put(las, 0, "LASF", 4);
    las[24] = 1;
    las[25] = 2;
    const uint16_t headerSize = 227, recordLength = 20;
    const uint32_t offsetToPoints = 227;
    put(las, 94, &headerSize, 2);
    put(las, 96, &offsetToPoints, 4);
    put(las, 105, &recordLength, 2);
    const double scale = 0.001;
    for (size_t i = 0; i < 3; ++i)
        put(las, 131 + 8 * i, &scale, 8);
    const std::string empty = (Dir / "点なし cloud.las").string();
    std::ofstream(empty, std::ios::binary) << las;
    // A shapefile whose one line claims a million points, alone in its
    // folder; the import's form, which would list the folder's others, is
    // cancelled.
    const fs::path shpDir = Dir / "シェープ shp";
    fs::create_directories(shpDir);
    std::string shp(100, '\0');
    const auto be = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            shp[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    const auto le = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            shp[at + size_t(i)] = char(v >> (8 * i));
    };
    be(0, 9994);
    le(28, 1000);
    le(32, 3); // lines
    shp.resize(100 + 8 + 44 + 4 + 2 * 16);
    be(100, 1);
    be(104, uint32_t(shp.size() - 108) / 2);
    le(108, 3);
    le(144, 1);       // one part
    le(148, 1000000); // a million points in the room of two
    be(24, uint32_t(shp.size() / 2));
    const std::string bad = (shpDir / "線 lines.shp").string();
    std::ofstream(bad, std::ios::binary) << shp;

    const struct {
        std::string File, Told;
    } cases[] = {
        {empty, "点群ファイルに点がありません(点数 0)\r\n\r\n[" + empty + "] の読み込みに失敗しました"},
        {bad, "ファイルの読み込みに失敗しました\r\n[" + bad +
                  "]\r\n\r\nシェープファイルのレコードの部分数または点数が不正です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TDialogScript script;
        script.Then(
            {[](QWidget* w) { return w->windowTitle() == QStringLiteral("シェープファイル読み込み設定"); },
             [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }});
        std::string problem;
        EXPECT_EQ(OpenDraftonWindow({c.File}, problem), nullptr);
        ASSERT_FALSE(script.Messages.empty());
        // The box shows its line breaks as new lines.
        std::string told = c.Told;
        std::erase(told, '\r');
        EXPECT_EQ(script.Messages.front(), told);
        // The reason stays the problem the program repeats on its standard
        // error (after the shapefile's form was cancelled, that cancel).
        if (c.File == empty)
            EXPECT_EQ(problem, c.Told);
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    }
}

// Every menu item the window shows enabled runs from the program: each is
// triggered on the drawing, any dialog it opens is cancelled with Escape,
// any window it opens is closed, and the window stays usable.
TEST_F(DraftonWindowTest, EveryEnabledMenuItemRuns) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QTimer cancel;
    // Pressed from the event loop, so that a question the cancel brings up
    // is cancelled in turn.
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (QPointer<QWidget> w = QApplication::activeModalWidget())
            QTimer::singleShot(0, [w] {
                // A question without a cancel answers its default.
                if (w)
                    QTest::keyClick(w,
                                    qobject_cast<QMessageBox*>(w.data()) ? Qt::Key_Return : Qt::Key_Escape);
            });
    });
    cancel.start(100);
    std::vector<QPointer<QAction>> items;
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            if (a->menu())
                collect(a->menu());
            else
                items.emplace_back(a);
        }
    };
    for (QAction* top : form->menuBar()->actions())
        if (top->menu())
            collect(top->menu());
    ASSERT_GT(items.size(), 50u);
    for (const QPointer<QAction>& a : items) {
        // An item a command rebuilt is gone.
        if (!a)
            continue;
        const std::string text = a->text().toStdString();
        // Closing is the last step of other tests.
        if (a->objectName() == "miClose")
            continue;
        SCOPED_TRACE(a->objectName().toStdString() + " " + text);
        const QWidgetList before = QApplication::topLevelWidgets();
        a->trigger();
        QTest::qWait(50);
        std::vector<QPointer<QWidget>> opened;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w != form && !qobject_cast<QMenu*>(w))
                opened.emplace_back(w);
        // Closing one may free others it owns.
        for (const QPointer<QWidget>& w : opened)
            if (w)
                w->close();
        // What the closes set going runs before the next command, as it
        // does between a user's clicks.
        QTest::qWait(50);
        ASSERT_TRUE(TKelAD00Form::FromHandle(form->Handle())) << text;
    }
}

// The sample project's plan, as the build writes it: the drawing, and its
// DXF and SXF exports opened through the program (each converted beside
// its copy), hold the same figures on the same layers: a centre line and
// a name on each route's layer.
TEST_F(DraftonWindowTest, SampleDrawingsOpenWithTheSameFigures) {
    const fs::path sample(KEL_SAMPLE_PROJECT_DIR);
    std::string problem;
    const std::string shown = SampleCopy("平面図.dov");
    ASSERT_FALSE(shown.empty()) << "the sample project is not built";
    TKelAD00Form* plan = OpenDraftonWindow({shown}, problem);
    ASSERT_NE(plan, nullptr) << problem;
    std::map<std::string, int> expected;
    for (const char* route : {"本線", "市道", "ランプ", "県道"})
        for (const char* kind : {"BREL_POLYLINE ", "BREL_TEXT "})
            expected[std::string(kind) + route] = 1;
    EXPECT_EQ(FiguresByLayer(plan->Model().GetPlotCtl()), expected);
    for (const char* name : {"平面図.dxf", "平面図.p21"}) {
        SCOPED_TRACE(name);
        // Each in a folder of its own: both convert into 平面図.dov.
        const fs::path copy = Dir / fs::path(name).extension().string().substr(1) / name;
        fs::create_directories(copy.parent_path());
        fs::copy_file(sample / name, copy);
        TDialogScript script;
        script.Then(FileDialog(QStringLiteral("図面ファイル保存先"), [](QFileDialog& d) {
            QTest::qWait(300);
            QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        }));
        TKelAD00Form* form = OpenDraftonWindow({copy.string()}, problem);
        ASSERT_NE(form, nullptr) << problem;
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(FromAnsi(form->Model().CurFileName()), fs::path(copy).replace_extension(".dov").string());
        EXPECT_EQ(FiguresByLayer(form->Model().GetPlotCtl()), expected);
    }
    // The ground's surface as LandXML, valid to an outside reader.
    EXPECT_EQ(Shell("xmllint --noout '" + (sample / "現況地形.xml").string() + "' && echo ok"), "ok\n");
}

// A user moves the fixture's text with the text move button: a click on
// the text, a click 40 pixels to its right; the text moves by what those
// pixels are on the drawing, Ctrl+Z puts it back, the move again, and the
// drawing saved under another name holds the moved text and the same
// figures, and so do its DXF (read by ezdxf) and its P21 opened again.
// Both for the plain text the DXF import makes (the start drawing) and for
// the SXF text the DWG reader makes of the same file opened as the program
// opens it (DWG files allowed).
TEST_F(DraftonWindowTest, MovesATextUndoesAndSaves) {
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "the fixture opened (an SXF text)" : "the start drawing (a plain text)");
        MovesATextUndoesAndSavesIn(opened);
        for (TKelAD00Form* f : std::vector<TKelAD00Form*>(TKelAD00Form::LiveForms()))
            delete f;
    }
}

void DraftonWindowTest::MovesATextUndoesAndSavesIn(bool openFixture) {
    const std::string tag = openFixture ? "sxf" : "plain";
    TKelAD00Form* form = OpenTextWindow(openFixture, "開く " + tag + ".dxf");
    ASSERT_NE(form, nullptr);
    TEditWindow& m = form->Model();
    const uint32_t kind = openFixture ? BREL_SXFTEXT : BREL_TEXT;
    auto text = [&]() -> THeader* {
        for (TBlock* b = m.GetPlotCtl()->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == kind)
                    return h;
        return nullptr;
    };
    auto place = [&] {
        std::pair<double, double> p;
        EXPECT_TRUE(text() && TextPlace(text(), p.first, p.second));
        return p;
    };
    ASSERT_NE(text(), nullptr);
    const auto [x0, y0] = place();
    // The panel's pixel of a drawing point, and back.
    auto pixel = [&](double X, double Y) {
        double px = 0, py = 0;
        m.ConvAxis1(X, Y, px, py);
        int32_t sx = 0, sy = 0;
        m.View().ScrollOffset(sx, sy);
        return QPoint(int(std::lround(px - sx)), int(std::lround(py - sy)));
    };
    auto point = [&](QPoint p) {
        int32_t sx = 0, sy = 0;
        m.View().ScrollOffset(sx, sy);
        std::pair<double, double> w;
        m.ConvAxis2(p.x() + sx, p.y() + sy, w.first, w.second);
        return w;
    };
    const double height = kind == BREL_TEXT ? static_cast<TText*>(text()->lpData)->dHeight
                                            : static_cast<TText_Struct*>(text()->lpData)->height;
    const double h = height > 0 ? height : 1;
    QToolButton* move = form->Button("sbnMoveText");
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(move->isVisible() && move->isEnabled());
    // On the text: a little inside its first character.
    const QPoint from = pixel(x0 + h / 2, y0 + h / 2);
    const QPoint to = from + QPoint(40, 0);
    const auto [fx, fy] = point(from);
    const auto [tx, ty] = point(to);
    auto moveOnce = [&] {
        QTest::mouseClick(move, Qt::LeftButton);
        QTest::mouseMove(form->PaintBox, from);
        QTest::mouseClick(form->PaintBox, Qt::LeftButton, {}, from);
        QTest::mouseMove(form->PaintBox, to);
        QTest::mouseClick(form->PaintBox, Qt::LeftButton, {}, to);
        QTest::qWait(50);
    };
    moveOnce();
    ASSERT_NE(text(), nullptr);
    EXPECT_NEAR(place().first, x0 + (tx - fx), 1e-6);
    EXPECT_NEAR(place().second, y0 + (ty - fy), 1e-6);
    EXPECT_GT(std::hypot(tx - fx, ty - fy), 0);
    // Ctrl+Z, as the user presses it in the window.
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(50);
    ASSERT_NE(text(), nullptr);
    EXPECT_NEAR(place().first, x0, 1e-9);
    EXPECT_NEAR(place().second, y0, 1e-9);
    moveOnce();
    QTest::keyClick(form, Qt::Key_Escape);
    ASSERT_NE(text(), nullptr);
    EXPECT_NEAR(place().first, x0 + (tx - fx), 1e-6);
    const std::map<std::string, int> kinds = FigureKinds(m.GetPlotCtl());

    // The drawing saved as another .dov opens with the moved text and the
    // same figures.
    // ファイル(&F) → 名前を付けて保存(&H)...
    const std::string saved = (Dir / ("移動後 moved " + tag + ".dov")).string();
    {
        TDialogScript save;
        save.Then({[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                   [&](QWidget* w) { EnterName(*qobject_cast<QFileDialog*>(w), saved); }});
        MenuKeys(*form, Qt::Key_F, Qt::Key_H);
        EXPECT_TRUE(save.Done());
        EXPECT_TRUE(save.Messages.empty()) << save.Messages.front();
    }
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(FromAnsi(m.CurFileName()), saved);
    TPlotCtl* back = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(ToAnsi(saved).c_str(), back));
    EXPECT_EQ(FigureKinds(back), kinds);
    for (TBlock* b = back->lpTopBlock; b; b = b->lpNext)
        for (THeader* hd = b->lpTop; hd; hd = hd->lpNext) {
            double X = 0, Y = 0;
            if (TextPlace(hd, X, Y))
                EXPECT_NEAR(X, x0 + (tx - fx), 1e-6);
        }
    DeletePlotCtl(back);

    // Written as DXF and SXF P21 through the menu: ezdxf finds the text at
    // its new place and the lines where they were; the P21 opened in a new
    // window holds the same figures on the same layers, the text moved.
    const std::string dxf = (Dir / ("移動後 moved " + tag + ".dxf")).string(),
                      p21 = (Dir / ("移動後 moved " + tag + ".p21")).string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DXFファイル (*.dxf)"), dxf);
    ExportThroughMenu(*form, QStringLiteral("SXFファイル(STEP/AP202) (*.p21)"), p21);
    const std::string script = (Dir / "text.py").string();
    std::ofstream(script) << R"(import sys, ezdxf
for e in ezdxf.readfile(sys.argv[1]).modelspace():
    if e.dxftype() == "TEXT":
        print("%.6f %.6f" % (e.dxf.insert.x, e.dxf.insert.y))
)";
    char expected[64];
    // The drawing's X is the northing, DXF's x the easting.
    std::snprintf(expected, sizeof expected, "%.6f %.6f\n", y0 + (ty - fy), x0 + (tx - fx));
    EXPECT_EQ(Shell("/usr/bin/python3 '" + script + "' '" + dxf + "'"), expected);
    ExpectFixtureFigures(ReadDxf(dxf));
    const std::map<std::string, int> layers = FiguresByLayer(m.GetPlotCtl());
    TKelAD00Form* reopened = nullptr;
    {
        TDialogScript again;
        again.Then(FileDialog(QStringLiteral("図面ファイル保存先"),
                              [&](QFileDialog& d) { EnterName(d, (Dir / ("移動後 p21 " + tag)).string()); }));
        std::string problem;
        reopened = OpenDraftonWindow({p21}, problem);
        ASSERT_NE(reopened, nullptr) << problem;
        EXPECT_TRUE(again.Done());
    }
    EXPECT_EQ(FiguresByLayer(reopened->Model().GetPlotCtl()), layers);
    bool sawText = false;
    for (TBlock* b = reopened->Model().GetPlotCtl()->lpTopBlock; b; b = b->lpNext)
        for (THeader* hd = b->lpTop; hd; hd = hd->lpNext)
            if (hd->nType == BREL_TEXT || hd->nType == BREL_SXFTEXT) {
                double X = 0, Y = 0;
                ASSERT_TRUE(TextPlace(hd, X, Y));
                EXPECT_NEAR(X, x0 + (tx - fx), 1e-6);
                EXPECT_NEAR(Y, y0 + (ty - fy), 1e-6);
                sawText = true;
            }
    EXPECT_TRUE(sawText);
}
// The window opens with the sheet fitted into its drawing area: the
// whole-drawing zoom a user asks (Ctrl+E) then changes nothing.
TEST_F(DraftonWindowTest, OpensWithTheSheetFittedIntoTheWindow) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::qWait(100);
    const int32_t opened = form->Model().View().vZoom();
    QTest::keyClick(form, Qt::Key_E, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_GT(opened, 1);
    EXPECT_EQ(form->Model().View().vZoom(), opened);
}

// The status bar's snap button stands whole inside its panel, and the
// panel's snap text starts beside it, not under it.
TEST_F(DraftonWindowTest, TheSnapButtonFitsItsPanelAndItsTextStandsBesideIt) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QToolButton* snap = form->Button("sbnSnap");
    ASSERT_NE(snap, nullptr);
    ASSERT_TRUE(snap->isVisible());
    auto* panel = qobject_cast<QLabel*>(snap->parentWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->rect().contains(snap->geometry()))
        << snap->geometry().height() << " px in " << panel->height() << " px";
    EXPECT_FALSE(panel->text().isEmpty());
    EXPECT_GE(panel->contentsRect().left() + panel->indent(), snap->geometry().right());
}

namespace {} // namespace

// A DXF file holding a hatch and a dimension whose block the file lacks,
// opened from the command line and through ファイル(&F) → 開く(&O)...: the
// import shows its progress window, which at its end lists what was
// skipped (the dimension, its block missing) until the user closes it; the
// drawing then shows what could be read (the lines and the hatch).
TEST_F(DraftonWindowTest, AnImportShowsItsProgressAndWhatItSkipped) {
    const std::string dxf = (Dir / "ハッチ 寸法.dxf").string();
    fs::copy_file(fs::path(KEL_DRAFTON_TEST_DATA) / "hatch-dim.dxf", dxf);
    auto skipped = [](const std::vector<std::string>& reports) {
        return reports.size() == 1 &&
               reports[0].find("[DIMENSION]  ブロック *D1 がないため 1 個を読み飛ばしました") !=
                   std::string::npos;
    };
    TKelAD00Form* form = nullptr;
    {
        const TCommandLineImport opened = ImportFromCommandLine(dxf);
        form = opened.Form;
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(skipped(opened.Reports)) << ::testing::PrintToString(opened.Reports);
        EXPECT_TRUE(opened.Messages.empty()) << opened.Messages.front();
    }
    EXPECT_EQ(FigureKinds(form->Model().GetPlotCtl())["BREL_LINE"], 2);
    EXPECT_EQ(FigureKinds(form->Model().GetPlotCtl())["BREL_HATCHSOLID"], 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    const std::string again = (Dir / "再読込 again.dxf").string();
    fs::copy_file(dxf, again);
    const std::vector<std::string> reports = ImportThroughMenu(*form, again);
    EXPECT_TRUE(skipped(reports)) << ::testing::PrintToString(reports);
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), (Dir / "再読込 again.dov").string());
}

// Files that do not convert: the warning says which file, what failed and
// why, and no empty window is left. An empty DWG or DXF file is empty (not
// a bad name), a file that is no DWG says so, a DXF file cut short says
// why it is broken (its end is missing) after its progress window gave the
// import's report.
TEST_F(DraftonWindowTest, AFailedImportSaysWhichFileAndWhy) {
    const std::string emptyDwg = (Dir / "空 empty.dwg").string(), emptyDxf = (Dir / "空 empty.dxf").string();
    const std::string notDwg = (Dir / "偽 fake.dwg").string(), cut = (Dir / "途中 cut.dxf").string();
    std::ofstream(emptyDwg).flush();
    std::ofstream(emptyDxf).flush();
    std::ofstream(notDwg) << "this is no drawing\n";
    std::ofstream(cut, std::ios::binary)
        << "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n";
    const std::string failedRead = "] の読み込みに失敗しました";
    struct TCase {
        std::string File, Reason;
        size_t Reports; // progress windows that gave a report
        bool Destination;
    } cases[] = {
        {emptyDwg, "ファイルが空です(0バイト)", 0, false},
        {emptyDxf, "ファイルが空です(0バイト)", 0, false},
        {notDwg, "DWGファイルではありません", 0, true},
        {cut, "DXF: 不正なファイル構造 (EOF がありません)", 1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TDialogScript script;
        if (c.Destination)
            script.Then(AcceptDestination());
        std::string problem;
        EXPECT_EQ(OpenDraftonWindow({c.File}, problem), nullptr);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Reports.size(), c.Reports) << ::testing::PrintToString(script.Reports);
        // The window's warning box (on a display; off-screen it goes to the log).
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            ASSERT_EQ(script.Messages.size(), 1u) << ::testing::PrintToString(script.Messages);
            EXPECT_EQ(script.Messages[0], problem) << "the warning is the problem the program reports";
        }
        EXPECT_EQ(problem.rfind(c.Reason, 0), 0u) << problem;
        EXPECT_NE(problem.find("[" + c.File + failedRead), std::string::npos) << problem;
        EXPECT_EQ(problem.find("入力ファイル名が不正"), std::string::npos) << problem;
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    }

    // A destination the user cannot write: a failed write of the drawing,
    // not a failed read of the source.
    const std::string folder = UnwritableFolder(Dir);
    if (folder.empty())
        GTEST_SKIP() << "no folder refuses files for this user";
    const std::string dxf = (Dir / "平面 plan.dxf").string(), dov = folder + "/平面 plan.dov";
    fs::copy_file(Fixture, dxf);
    TDialogScript script;
    script.Then(FileDialog(QStringLiteral("図面ファイル保存先"), [&](QFileDialog& d) { EnterName(d, dov); }));
    std::string problem;
    EXPECT_EQ(OpenDraftonWindow({dxf}, problem), nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(problem.rfind("図面ファイル[" + dov + "]を書き込めません\r\n", 0), 0u) << problem;
    EXPECT_NE(problem.find("[" + dxf + "] を変換できませんでした"), std::string::npos) << problem;
    EXPECT_EQ(problem.find(failedRead), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(dov));
}

// An export that fails says which file and why: the DXF output into a
// folder that refuses files names the file and the folder's refusal; the
// export dialog offers no enhanced metafile, for which the system has no
// writer, and still the Windows metafile.
TEST_F(DraftonWindowTest, AFailedExportSaysWhichFileAndWhy) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QStringList types;
    {
        TDialogScript look;
        look.Then({[](QWidget* w) {
                       auto* d = qobject_cast<QFileDialog*>(w);
                       return d && d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                   },
                   [&](QWidget* w) {
                       auto* combo = w->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                       for (int i = 0; i < combo->count(); ++i)
                           types << combo->itemText(i);
                       QTest::keyClick(w, Qt::Key_Escape);
                   }});
        MenuKeys(*form, Qt::Key_F, Qt::Key_A);
        EXPECT_TRUE(look.Done());
    }
    EXPECT_TRUE(types.contains(QStringLiteral("Windowsメタファイル (*.wmf)")))
        << types.join('|').toStdString();
    EXPECT_FALSE(types.contains(QStringLiteral("拡張メタファイル (*.emf)"))) << types.join('|').toStdString();

    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the window's warnings show as boxes on a display only (xvfb-run)";
    const std::string folder = UnwritableFolder(Dir);
    if (folder.empty())
        GTEST_SKIP() << "no folder refuses files for this user";
    const std::string out = folder + "/出力 out.dxf";
    // The writer's own file is named, with the reason in the system's words.
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DXFファイル (*.dxf)"), out,
                      "出力に失敗しました\r\n[" + out + "]\r\n\r\n" + CannotCreateFileText(out, EACCES));
}

namespace {

// Answers the next message box with the given button, keeping its text.
class TAnswer {
public:
    explicit TAnswer(TMsgDlgBtn button) : FButton(button) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* form = dynamic_cast<TMessageForm*>(QApplication::activeModalWidget());
            if (!form || !Text.empty())
                return;
            Text = form->Message().toStdString();
            if (QPushButton* b = form->Button(FButton))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        FTimer.start(50);
    }
    std::string Text;

private:
    TMsgDlgBtn FButton;
    QTimer FTimer;
};

} // namespace

// The hooks the program installs at its start, each as the user meets it:
// the width-stake merge's question is a box whose Yes merges and whose No
// leaves the rows; a damaged width-stake file's notice is shown; a missing
// datum grid is told before the three-parameter shift is used; the raster
// windows' and the photo conversion's settings reach the settings store.
TEST_F(DraftonWindowTest, TheProgramAnswersTheEngineQuestionsAndKeepsItsSettings) {
    const std::string question = "左側の測点順の判定に失敗しました。";
    for (TMsgDlgBtn b : {mbNo, mbYes}) {
        THabData d;
        d.SetBlockCount(1);
        auto row = [](double sta, double dl, double dr) {
            TINP r;
            r.sta = sta, r.dl = dl, r.dr = dr;
            return r;
        };
        d.Block()[0].data = {row(0, 1, 0), row(0, 2, 0), row(0, 0, 4), row(20, 0, 5)};
        TAnswer answer(b);
        d.MergeSta2(0, 3);
        EXPECT_EQ(answer.Text.rfind(question, 0), 0u) << answer.Text;
        EXPECT_EQ(d.Block()[0].data.size(), b == mbYes ? 3u : 4u);
    }
    {
        const std::string damaged = (Dir / "壊れた 巾杭.AWP").string();
        std::ofstream(damaged) << "not width stakes";
        TAnswer ok(mbOK);
        THabData d;
        EXPECT_FALSE(d.LoadFromFile(damaged));
        EXPECT_EQ(ok.Text, kHabReadFailed);
    }
    {
        // The grids are looked for in an empty folder.
        const fs::path grids = Dir / "グリッド無し";
        fs::create_directories(grids);
        ::setenv("KEL_DATUM_GRID_DIR", grids.c_str(), 1);
        TAnswer ok(mbOK);
        double B = 0, L = 0;
        EXPECT_EQ(TokyoToJGD2000(0, 0.61, 2.43, B, L), 2) << "the three-parameter shift";
        ::unsetenv("KEL_DATUM_GRID_DIR");
        for (int i = 0; i < 20 && ok.Text.empty(); ++i)
            QTest::qWait(50);
        EXPECT_NE(ok.Text.find("TKY2JGD.PAR"), std::string::npos) << ok.Text;
    }
    // Settings that outlive the program: in the user's settings store.
    RasterRegStore().WriteRegInteger("ZUROZADUZ", "RasterAdjustTest", 7);
    EXPECT_EQ(ReadRegInteger("ZUROZADUZ", "RasterAdjustTest", 0), 7);
    TLuPhotoConfig config;
    config.Ratio = 0.25;
    config.IsDecreaseColor = false;
    WindowViewServices().SavePhotoConfig(config);
    EXPECT_DOUBLE_EQ(ReadRegDouble("TeskLu", "LuPHOTO_RATIO", 1), 0.25);
    TLuPhotoConfig read;
    WindowViewServices().LoadPhotoConfig(read);
    EXPECT_DOUBLE_EQ(read.Ratio, 0.25);
    EXPECT_FALSE(read.IsDecreaseColor);
}

// 航空写真削除 on a drawing with two photos asks which: the user ticks the
// first in "削除する航空写真の選択", presses 削除(&S), confirms, and that
// photo goes while the other stays.
TEST_F(DraftonWindowTest, DeletingPhotosAsksWhichOnes) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    TPlotCtl* p = form->Model().GetPlotCtl();
    test::AddPhotoFigure(p, 1);
    test::AddPhotoFigure(p, 2);
    TDialogScript script;
    bool offered = false;
    script.Then({[](QWidget* w) { return w->windowTitle() == QStringLiteral("削除する航空写真の選択"); },
                 [&](QWidget* w) {
                     offered = true;
                     auto* list = w->findChild<QListWidget*>(QStringLiteral("lstRaster"));
                     ASSERT_NE(list, nullptr);
                     EXPECT_EQ(list->count(), 2);
                     list->setFocus();
                     QTest::keyClick(list, Qt::Key_Home);
                     QTest::keyClick(list, Qt::Key_Space);
                     for (QPushButton* b : w->findChildren<QPushButton*>())
                         if (b->text() == QStringLiteral("削除(&S)"))
                             QTest::mouseClick(b, Qt::LeftButton);
                 }});
    QAction* item = form->Item("itmDelPhoto");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Messages, (std::vector<std::string>{"航空写真を削除してよろしいですか？"}));
    // The ticked photo went, the other stayed.
    EXPECT_EQ(RasterFigures(p).size(), 1u);
}

namespace {

// Whether the machine's font list names the face.
bool FontInstalled(const std::string& font) {
    const std::vector<TFontFamilyNames> fonts = InstalledFonts();
    return std::any_of(fonts.begin(), fonts.end(), [&](const TFontFamilyNames& f) { return f.Name == font; });
}

} // namespace

// The fonts of the machine reach the DWG reader: a DWG file whose text
// style is set in a TrueType face installed here ("Noto Sans CJK JP";
// written by the program's DWG output from a page in that face), converted
// in the conversion dialog with the input typed and 変換 pressed, keeps that
// face, and the import's report misses no font of it, where without the font
// list the style fell back to "ＭＳ ゴシック" with "見つかりません".
TEST_F(DraftonWindowTest, TheDwgReaderFindsTheInstalledFonts) {
    const char* const font = "Noto Sans CJK JP";
    if (!FontInstalled(font))
        GTEST_SKIP() << font << " is not installed (fonts-noto-cjk)";
    const std::string dwg = (Dir / "字体 fonts.dwg").string(), dov = (Dir / "字体 fonts.dov").string();
    {
        TKelAD00Form* page = OpenStartWindow();
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < kStyleCount; ++i)
            if (TSetText* t = page->Model().GetPlotCtl()->lpText[i]; IsTableRecord(t))
                std::snprintf(t->szName, sizeof t->szName, "%s", font);
        ExportThroughMenu(*page, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), dwg);
        ASSERT_TRUE(fs::exists(dwg));
    }
    TDxfInForm2 form(nullptr);
    form.FormInit(true, true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The names entered whole (pasted: the key clicks of the test library
    // carry no Japanese characters).
    form.edtIFileName->setFocus();
    form.edtIFileName->setText(QString::fromStdString(dwg));
    form.edtOFileName->setFocus();
    form.edtOFileName->setText(QString::fromStdString(dov));
    TDialogScript script;
    QTest::mouseClick(form.BtnConv, Qt::LeftButton);
    ASSERT_EQ(script.Reports.size(), 1u) << ::testing::PrintToString(script.Messages);
    EXPECT_EQ(script.Reports[0].find(std::string("「") + font + "」が見つかりません"), std::string::npos)
        << script.Reports[0];
    ASSERT_TRUE(fs::exists(dov));
    TPlotCtl* p = NewPlotCtl();
    TBrelReadSkipRec skip;
    ASSERT_TRUE(LoadDrawingFileChecked(dov, p, nullptr, skip));
    bool kept = false;
    for (int i = 0; i < kStyleCount; ++i)
        if (const TSetText* t = p->lpText[i])
            kept =
                kept || FromAnsi(std::string_view(t->szName, strnlen(t->szName, sizeof t->szName))) == font;
    DeletePlotCtl(p);
    EXPECT_TRUE(kept) << "a text style in " << font;
}

namespace {

// The faces of a drawing's text styles, in slot order.
std::vector<std::string> StyleFaces(TPlotCtl* p) {
    std::vector<std::string> faces;
    for (int i = 0; i < kStyleCount; ++i)
        if (IsTableRecord(p->lpText[i]))
            faces.push_back(FromAnsi(std::string_view(
                p->lpText[i]->szName, strnlen(p->lpText[i]->szName, sizeof p->lpText[i]->szName))));
    return faces;
}

} // namespace

// The conversion dialog is under ファイル(&F) as 現況読み込み(&I)...: the user
// opens it with Alt+F, I, gives a DXF file and its drawing, presses 変換実行,
// closes the dialog, and the window shows the drawing. With DWG files allowed,
// as here, the dialog converts a DXF file through the DWG reader, which keeps
// the TrueType face of its text style.
TEST_F(DraftonWindowTest, TheConversionDialogIsInTheFileMenuAndOpensItsDrawing) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    QAction* item = form->findChild<QAction*>(QStringLiteral("itmDxfIn"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("現況読み込み(&I)..."));
    const std::string opened = (Dir / "開く open.dxf").string(), converted = (Dir / "変換 conv.dxf").string();
    fs::copy_file(fs::path(KEL_DRAFTON_TEST_DATA) / "ttf-style.dxf", opened);
    fs::copy_file(fs::path(KEL_DRAFTON_TEST_DATA) / "ttf-style.dxf", converted);
    const std::vector<std::string> openReports = ImportThroughMenu(*form, opened);
    ASSERT_EQ(FromAnsi(form->Model().CurFileName()), (Dir / "開く open.dov").string());
    const auto openKinds = FigureKinds(form->Model().GetPlotCtl());

    const std::string dov = (Dir / "変換 conv.dov").string();
    const TDialogConversion conversion = ConvertThroughDialog(*form, converted, dov);
    ASSERT_TRUE(conversion.Pressed) << "the dialog came up";
    EXPECT_TRUE(conversion.Closed);
    EXPECT_TRUE(conversion.Shown);
    ASSERT_TRUE(fs::exists(dov));
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), dov);
    ASSERT_EQ(conversion.Reports.size(), 1u);
    ASSERT_EQ(openReports.size(), 1u);
    // Both read the DXF file through the DWG reader: the same figures.
    const auto kinds = FigureKinds(form->Model().GetPlotCtl());
    EXPECT_FALSE(kinds.empty());
    EXPECT_EQ(kinds, openKinds);
    const char* const font = "Noto Sans CJK JP";
    if (FontInstalled(font)) {
        const auto faces = StyleFaces(form->Model().GetPlotCtl());
        EXPECT_NE(std::find(faces.begin(), faces.end(), font), faces.end())
            << ::testing::PrintToString(faces);
    }
}

// The fonts of the machine reach the DWG output: a page whose texts are set
// in an installed face is written with a TrueType text style of that face,
// and the file opened again through the file menu has a text style in that
// face, the import missing no font of it (without the font list every style
// was written as "ＭＳ ゴシック"; a style named by its face alone was taken
// for a missing shape font and replaced).
TEST_F(DraftonWindowTest, TheDwgOutputKeepsInstalledFaces) {
    const char* const font = "Noto Sans CJK JP";
    if (!FontInstalled(font))
        GTEST_SKIP() << font << " is not installed (fonts-noto-cjk)";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < kStyleCount; ++i)
        if (TSetText* t = form->Model().GetPlotCtl()->lpText[i])
            std::snprintf(t->szName, sizeof t->szName, "%s", font);
    const std::string dwg = (Dir / "字体 faces.dwg").string();
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"), dwg);
    const std::vector<std::string> reports = ImportThroughMenu(*form, dwg);
    ASSERT_EQ(reports.size(), 1u);
    const std::string& report = reports[0];
    EXPECT_EQ(report.find(std::string("「") + font + "」が見つかりません"), std::string::npos) << report;
    EXPECT_EQ(report.find("フォント「ＭＳ ゴシック」が見つかりません"), std::string::npos) << report;
    const std::vector<std::string> faces = StyleFaces(form->Model().GetPlotCtl());
    EXPECT_NE(std::find(faces.begin(), faces.end(), font), faces.end()) << ::testing::PrintToString(faces);
}

// What the export library says of a failure reaches the window's notice:
// an SXF output of a page whose view has no scale fails in the SXF writer,
// and the notice names the file and gives the writer's reason.
TEST_F(DraftonWindowTest, TheExportLibrarysReasonReachesTheNotice) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the window's warnings show as boxes on a display only (xvfb-run)";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    TSetViewAngle* view = form->Model().GetPlotCtl()->lpViewAngle[0];
    ASSERT_NE(view, nullptr);
    const int32_t scale = view->nScale;
    view->nScale = 0;
    const std::string out = (Dir / "縮尺無し noscale.p21").string();
    ExportThroughMenu(*form, QStringLiteral("SXFファイル(STEP/AP202) (*.p21)"), out,
                      "出力に失敗しました\r\n[" + out +
                          "]\r\n\r\nSXFの書き込みに失敗しました\r\n図面にビューがありません");
    view->nScale = scale;
}
