// The window's output commands on the bundled sample road, under a virtual
// X server so that the window gets a real OpenGL panel.
#include "cmake/KelTestTools.h"
#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "viewer/dialogs/SaveOptions.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/roadview/ModelOutput.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/roadview/ui/tests/TestApp.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QOpenGLContext>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kel {
namespace {

namespace fs = std::filesystem;
using test::EnsureApp;
using test::Settle;
using test::WaitForKeys;

// The busy window of a long command (printing, saving) is on the screen
// with its text as soon as the command begins, before the work holds the
// event loop: the window system has mapped and exposed it.
TEST(OutputWindow, TheBusyWindowIsOnTheScreenWhenTheWorkBegins) {
    EnsureApp();
    TTeskRD00Form form;
    form.resize(640, 480);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ShowBusy("印刷中");
    // No event handled between the command's start and this check.
    QWidget* busy = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TBusyNow") && w->isVisible())
            busy = w;
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(busy->windowHandle(), nullptr);
    EXPECT_TRUE(busy->windowHandle()->isExposed());
    auto* text = busy->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "印刷中");
    // A panel of one line of text, in the middle of the window.
    EXPECT_LT(busy->height(), 3 * busy->fontMetrics().height() + 16);
    EXPECT_TRUE(form.frameGeometry().contains(busy->geometry().center()));
    form.HideBusy();
}

// Alt+V and a letter of the display menu carry out that item at once: the
// wire frame's W no longer stands beside the lines' W, so the key does not
// only move the highlight between them.
TEST(OutputWindow, AltVAndALetterCarryOutTheDisplayMenusItem) {
    EnsureApp();
    QOpenGLContext probe;
    if (!probe.create())
        GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
    TTeskRD00Form form;
    form.resize(640, 480);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The window system's answers, not a time.
    form.activateWindow();
    ASSERT_TRUE(WaitForKeys(&form));
    QAction* wire = form.Action("itmWire");
    ASSERT_NE(wire, nullptr);
    const bool before = wire->isChecked();
    QTest::keyClick(&form, Qt::Key_V, Qt::AltModifier);
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "Alt+V opens the display menu";
    EXPECT_EQ(popup, form.Menu("mnuDisp"));
    QTest::keyClick(popup, Qt::Key_W);
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; });
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closes on its item";
    EXPECT_NE(wire->isChecked(), before) << "W switches the wire frame";
}

TEST(OutputWindow, PictureOfTheSampleRoadAtAGivenSize) {
    EnsureApp();
    QOpenGLContext probe;
    if (!probe.create())
        GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
    if (!fs::exists(KEL_SAMPLE_SCENE))
        GTEST_SKIP() << "the sample scene is not generated";
    auto form = std::make_unique<TTeskRD00Form>();
    form->resize(800, 600);
    form->show();
    Settle();
    form->Init3DBrowser(KEL_SAMPLE_SCENE);
    Settle();
    // The status bar says what was opened: its routes and its heights.
    const auto* status = form->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString().rfind("線形 ", 0), 0u) << status->text().toStdString();
    EXPECT_NE(status->text().indexOf(QStringLiteral("標高 ")), -1) << status->text().toStdString();
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    const std::string png = std::string(KEL_TEST_OUTPUT_DIR) + "/roadview-picture.png";
    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 1000;
    info.Height = 700;
    out.SavePicture(png, info);
    const QImage img(QString::fromStdString(png));
    ASSERT_EQ(img.width(), 1000);
    ASSERT_EQ(img.height(), 700);
    const QColor sky(0x20, 0xB2, 0xFF);
    EXPECT_EQ(img.pixelColor(2, 2), sky);
    EXPECT_EQ(img.pixelColor(997, 2), sky);
    // The road reaches the off-screen pass (its lists are compiled again in
    // the off-screen context) and crosses the tile rows without a break:
    // the first road pixel of row 511 and of row 512 lie side by side.
    int road = 0;
    for (int y = 0; y < 700; y += 2)
        for (int x = 0; x < 1000; x += 2)
            road += img.pixelColor(x, y) != sky;
    EXPECT_GT(road, 1000 * 700 / 4 / 100);
    auto firstRoad = [&](int y) {
        for (int x = 0; x < 1000; ++x)
            if (img.pixelColor(x, y) != sky)
                return x;
        return -1;
    };
    const int above = firstRoad(511), below = firstRoad(512);
    ASSERT_GE(above, 0);
    ASSERT_GE(below, 0);
    EXPECT_LE(std::abs(above - below), 3);
    // The commands are in the window's menus.
    EXPECT_NE(form->Action("itmSavePicture"), nullptr);
    EXPECT_NE(form->Action("itmPrint"), nullptr);
}

using test::TNotedMessages;

// Entity kinds of a DXF file by layer, "KIND@LAYER" -> count, read by
// ezdxf; empty when ezdxf is not there or cannot read the file.
std::map<std::string, int> DxfEntitiesByLayer(const std::string& file) {
    std::map<std::string, int> out;
    const std::string cmd = kel::testtools::PythonWith("ezdxf") +
                            " -c \"import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n"
                            "for e in d.modelspace(): print(e.dxftype() + '@' + e.dxf.layer)\" '" +
                            file + "' 2>/dev/null";
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        std::string text;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
            text.append(buf, n);
        pclose(pipe);
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            ++out[l];
    }
    return out;
}

int CountKind(const std::map<std::string, int>& m, const std::string& kind, const std::string& layer = {}) {
    int n = 0;
    for (const auto& [k, c] : m) {
        const size_t at = k.find('@');
        if (k.substr(0, at) == kind && (layer.empty() || k.substr(at + 1) == layer))
            n += c;
    }
    return n;
}

// The model command driven through its dialog on the sample scene: the type
// chosen in the list, the name typed, the output type and the drive line;
// the converter call is recorded and passed on to the engine's.
TEST(OutputWindow, ModelDataByFileTypeThroughTheEngineConverter) {
    EnsureApp();
    QOpenGLContext probe;
    if (!probe.create())
        GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
    if (!fs::exists(KEL_SAMPLE_SCENE))
        GTEST_SKIP() << "the sample scene is not generated";
    const bool ezdxf = !kel::testtools::PythonWith("ezdxf").empty();
    TNotedMessages messages;
    IMessageDialogs* previous = SetMessageDialogs(&messages);
    auto form = std::make_unique<TTeskRD00Form>();
    form->resize(800, 600);
    form->show();
    Settle();
    form->Init3DBrowser(KEL_SAMPLE_SCENE);
    Settle();
    TRoadOutput* out = RoadOutputOf(*form);
    ASSERT_NE(out, nullptr);
    TRDRouteList& routes = *form->APEDATA()->RouteList();
    ASSERT_GT(routes.Count(), 0);
    const TPointX origin = *form->APEDATA()->OrgPoint();
    const bool shifted = routes.ModelsShifted();
    // The drive path: the first route straight from 0 m to 2.5 m.
    form->APEDATA()->Option().DriveIndex = 0;
    form->DriveGeometry = std::make_unique<testing_drive::TStraightGeometry>();
    testing_drive::MakeRoute(*routes.Items(0), 0.0, 2.5);
    routes.Items(0)->DriveInfo()->RSSta = 0.0;
    routes.Items(0)->DriveInfo()->RESta = 2.5;
    routes.Items(0)->DriveInfo()->EyeHeight = 1.2;
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / "roadview-model";
    fs::remove_all(dir);
    fs::create_directories(dir);

    struct TCall {
        std::string Dov, File;
        int Flags = 0;
        bool DovThere = false;
    };
    std::vector<TCall> calls;
    bool refuse = false;
    out->ConvertDrawing = [&](const std::string& dov, const std::string& file, int flags) {
        calls.push_back({dov, file, flags, fs::exists(dov)});
        return !refuse && ConvertModelDrawing(dov, file, flags);
    };

    struct TCase {
        const char* Name;
        int Type;   // chosen in the type list by keys; 0: as the dialog opens
        int Stored; // the type stored from the last save, 0: as the last case left it
        const char* Typed;
        bool Triangles, DriveLine;
        double Kmh;          // the routes' drive speed
        bool Refused;        // the converter writes nothing
        const char* Written; // the file expected, or none
        int Flags;           // of the converter call, 0: no call
        const char* Message; // the start of the one message shown, or none
    };
    const int DXF = kModelFilterDXF, SCENE = kModelFilterScene;
    const TCase cases[] = {
        // The type stored by a DWG save of an earlier version: the dialog
        // opens on DXF, which it writes.
        {"stored-dwg-opens-on-dxf", 0, kModelFilterDWG, "plan", true, false, 40, false, "plan.dxf", 704,
         "保存しました\r"},
        {"dxf-triangles", DXF, 0, "tri", true, true, 40, false, "tri.dxf", 704, "保存しました\r"},
        {"dxf-polylines", DXF, 0, "poly", false, false, 40, false, "poly.dxf", 704, "保存しました\r"},
        // The drive line of a route without a drive speed: the error is
        // shown, nothing is written and the models are back all the same.
        {"drive-line-without-speed", DXF, 0, "nospeed", true, true, 0, false, nullptr, 0,
         "保存に失敗しました。\r走行速度が正しくありません"},
        // A converter that writes nothing: the refusal is shown.
        {"refused", DXF, 0, "refused", true, false, 40, true, nullptr, 704, "保存に失敗しました。\r"},
        // Not a scene file by its extension: the converter gets it and,
        // the name not ending in ".dxf", writes a DWG drawing under it.
        {"capital-scene-extension", SCENE, 0, "upper.ORV3D", true, false, 40, false, "upper.ORV3D", 192,
         "保存しました\r"},
        {"scene", SCENE, 0, "scene", true, false, 40, false, "scene.orv3d", 0, "保存しました\r"},
    };
    // Without the export library's DWG writer in the edit window's table
    // (this program holds the engine itself, not the engine library the
    // export library fills) the dialog offers the types that can be written.
    const std::vector<int> types = ModelFileTypes();
    EXPECT_EQ(types, (std::vector<int>{DXF, SCENE}));
    // What the drawing holds on each layer, from the scene's own models: as
    // triangles every face split into triangles; as polylines every face of
    // the road surface, ground and slopes as one closed polyline (the
    // sample's models hold faces only), the white lines staying faces.
    struct TLayerFaces {
        int Triangles = 0, Faces = 0;
        bool StayFaces = false;
    };
    std::map<std::string, TLayerFaces> layers;
    {
        TRDRoute& r = *routes.Items(0);
        TRDMST* held = r.RDMST();
        r.SetRDMST(form->APEDATA()->RDMST());
        const auto add = [&](const std::string& layer, const TKel3DModel* m, bool stay) {
            TLayerFaces& l = layers[layer];
            l.StayFaces = stay;
            if (!m)
                return;
            for (int i = 0; i < TKel3DModel::kColorCount; ++i)
                for (const auto* list : {&m->FaceList(i), &m->FaceListCull(i)})
                    for (const auto& f : *list) {
                        l.Triangles += static_cast<int>(f->VertexIdx.size()) - 2;
                        ++l.Faces;
                    }
        };
        for (const auto& m : r.RomenModel)
            add(r.OutputLayerName(0), m.get(), false);
        for (const auto& m : r.KimenModel)
            add(r.OutputLayerName(0, "RW_KIMEN_%d"), m.get(), false);
        for (const auto& m : r.WLineModel)
            add(r.OutputLayerName(1), m.get(), true);
        for (const auto& p : r.NoriModel_Kiri)
            for (const auto& m : p)
                add(r.OutputLayerName(2), m.get(), false);
        for (const auto& p : r.NoriModel_Mori)
            for (const auto& m : p)
                add(r.OutputLayerName(3), m.get(), false);
        r.SetRDMST(held);
    }
    ASSERT_EQ(layers.size(), 4u) << "road, ground, white lines and slopes each on a layer";
    for (const auto& [name, l] : layers)
        EXPECT_GT(l.Faces, 0) << name;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        calls.clear();
        messages.Shown.clear();
        refuse = c.Refused;
        if (c.Stored)
            WriteFormRegInteger(kSaveOptionsSection, "FilterIndexCAD", c.Stored);
        for (int i = 0; i < routes.Count(); ++i)
            routes.Items(i)->DriveInfo()->Kmh = c.Kmh;
        const fs::path caseDir = dir / c.Name;
        fs::create_directories(caseDir);
        bool sawDialog = false;
        QStringList offered;
        QString opensOn;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            sawDialog = true;
            offered = dlg->nameFilters();
            opensOn = dlg->selectedNameFilter();
            QLineEdit* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (c.Type) {
                const test::TFileDialogParts parts =
                    test::ChooseFileType(dlg, ModelDialogRow(types, c.Type) - 1);
                name = parts.Name;
            }
            if (!name) {
                dlg->reject();
                return;
            }
            // The options of the drawing types; the scene file has none.
            auto* tri = dlg->findChild<QRadioButton*>(QStringLiteral("rbTriangle"));
            auto* poly = dlg->findChild<QRadioButton*>(QStringLiteral("rbPolyline"));
            auto* line = dlg->findChild<QCheckBox*>(QStringLiteral("chkOutDriveLine"));
            if (tri && poly && line && line->isEnabled()) {
                // On the button's mark and caption, where a user clicks (the
                // button's row is wider than they are).
                QRadioButton* choice = c.Triangles ? tri : poly;
                QTest::mouseClick(choice, Qt::LeftButton, {},
                                  QPoint(choice->sizeHint().width() / 2, choice->height() / 2));
                EXPECT_TRUE(choice->isChecked()) << choice->text().toStdString();
                if (line->isChecked() != c.DriveLine)
                    QTest::mouseClick(line, Qt::LeftButton, {},
                                      QPoint(line->sizeHint().width() / 2, line->height() / 2));
                EXPECT_EQ(line->isChecked(), c.DriveLine);
            }
            dlg->setDirectory(QString::fromStdString(caseDir.string()));
            name->clear();
            QTest::keyClicks(name, QString::fromStdString(c.Typed));
            QTest::keyClick(name, Qt::Key_Return);
            if (dlg->isVisible())
                dlg->reject();
        });
        form->Action("itmSaveModel")->trigger();
        Settle();
        ASSERT_TRUE(sawDialog);
        ASSERT_EQ(offered.size(), 2);
        EXPECT_TRUE(offered[0].startsWith(QStringLiteral("AutoCAD DXF"))) << offered[0].toStdString();
        EXPECT_TRUE(offered[1].startsWith(QStringLiteral("Orv 3D"))) << offered[1].toStdString();
        if (c.Stored == kModelFilterDWG)
            EXPECT_EQ(opensOn, offered[0]);
        const int saved = c.Type ? c.Type : DXF;
        EXPECT_EQ(ReadFormRegInteger(kSaveOptionsSection, "FilterIndexCAD", -1), saved);
        if (c.Message) {
            ASSERT_EQ(messages.Shown.size(), 1u);
            EXPECT_EQ(messages.Shown[0].rfind(c.Message, 0), 0u) << messages.Shown[0];
        } else {
            EXPECT_TRUE(messages.Shown.empty()) << messages.Shown.front();
        }
        if (c.Flags == 0) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u) << (messages.Shown.empty() ? "" : messages.Shown[0]);
            EXPECT_EQ(calls[0].Flags, c.Flags);
            EXPECT_EQ(fs::path(calls[0].File).filename().string(),
                      c.Typed + std::string(saved == SCENE ? "" : ".dxf"));
            EXPECT_TRUE(calls[0].DovThere) << "the temporary drawing is made before the conversion";
            EXPECT_FALSE(fs::exists(calls[0].Dov)) << "the temporary drawing is left behind";
        }
        // Only the expected file is there; the models are back at the
        // scene origin.
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(caseDir))
            files.push_back(e.path().filename().string());
        if (c.Written) {
            ASSERT_EQ(files, std::vector<std::string>{c.Written});
        } else {
            EXPECT_TRUE(files.empty()) << files.front();
        }
        EXPECT_EQ(routes.ModelsShifted(), shifted);
        EXPECT_EQ(form->APEDATA()->OrgPoint()->dX, origin.dX);
        // Every written file is confirmed by its name, as the scene file is.
        if (c.Written)
            EXPECT_EQ(messages.Shown,
                      std::vector<std::string>{"保存しました\r" + (caseDir / c.Written).string()});
        if (c.Written && c.Flags == 192) {
            // A DWG drawing, read by an outside DWG reader: the models as 3D faces.
            std::ifstream in(caseDir / c.Written, std::ios::binary);
            char magic[7] = {};
            in.read(magic, 6);
            EXPECT_STREQ(magic, "AC1021"); // the default release, 2007
            if (kel::dwgtest::ReadersInstalled()) {
                const auto listing = kel::dwgtest::List("libredwg", caseDir / c.Written);
                EXPECT_EQ(listing["error"], 0) << listing.dump().substr(0, 500);
                int faces = 0;
                for (const auto& e : listing["entities"])
                    faces += e["type"] == "3DFACE";
                EXPECT_GT(faces, 0) << listing.dump().substr(0, 500);
            }
            continue;
        }
        if (!c.Written || c.Flags == 0 || !ezdxf)
            continue;
        const auto ents = DxfEntitiesByLayer((caseDir / c.Written).string());
        ASSERT_FALSE(ents.empty()) << "ezdxf cannot read the drawing";
        const int driveLine = CountKind(ents, "POLYLINE", "DRIVEINGLINE");
        const auto listing = [&] {
            std::string all;
            for (const auto& [k, n] : ents)
                all += k + "=" + std::to_string(n) + " ";
            return all;
        };
        int faces = 0, polylines = 0;
        for (const auto& [name, l] : layers) {
            SCOPED_TRACE(name);
            const bool asFaces = c.Triangles || l.StayFaces;
            EXPECT_EQ(CountKind(ents, "3DFACE", name), asFaces ? l.Triangles : 0) << listing();
            EXPECT_EQ(CountKind(ents, "POLYLINE", name), asFaces ? 0 : l.Faces) << listing();
            faces += CountKind(ents, "3DFACE", name);
            polylines += CountKind(ents, "POLYLINE", name);
        }
        EXPECT_EQ(CountKind(ents, "3DFACE"), faces) << "faces on no layer of the scene: " << listing();
        EXPECT_EQ(CountKind(ents, "POLYLINE") - driveLine, polylines) << listing();
        if (c.DriveLine) {
            // One 3D polyline through the path at 0, 1, 2 and 2.5 m.
            const std::string cmd =
                kel::testtools::PythonWith("ezdxf") +
                " -c \"import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n"
                "for e in d.modelspace().query('POLYLINE[layer==\\\"DRIVEINGLINE\\\"]'):\n"
                "    print(len(list(e.points())), e.is_3d_polyline)\" '" +
                (caseDir / c.Written).string() + "'";
            std::string text;
            if (FILE* pipe = popen(cmd.c_str(), "r")) {
                char buf[256];
                for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
                    text.append(buf, n);
                pclose(pipe);
            }
            EXPECT_EQ(text, "4 True\n");
        }
        EXPECT_EQ(driveLine, c.DriveLine ? 1 : 0) << listing();
    }
    SetMessageDialogs(previous);
    fs::remove_all(dir);
}

} // namespace
} // namespace kel
