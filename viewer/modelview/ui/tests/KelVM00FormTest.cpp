// The model viewer window on the off-screen platform: menus and buttons per
// show mode, the exports' captions, height exaggeration, the per-class
// settings, opening files of every kind and the version check's refusals.
#include <gtest/gtest.h>

#include "viewer/modelview/ui/KelVM00Form.h"
#include "viewer/modelview/ui/VersionCheck.h"
#include "viewer/modelview/AppVersion.h"

#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/tin/LuxFile.h"
#include "platform/win/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QSlider>
#include <QImage>
#include <QTimer>

#include <filesystem>
#include <fstream>

extern "C" {
void brel3DModelViewer3(uintptr_t, const void*, kel::TPlotCtl*, const char*, int32_t, const char16_t*);
void brel3DModelViewer2(uintptr_t, const void*, kel::TPlotCtl*, const char*, int32_t);
void brel3DSetTINTRANSLUCENTFrame3(bool);
}

using namespace kel;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "modelview_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct TRecordedMessages : IMessageDialogs {
    std::vector<std::string> Texts;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Texts.push_back(r.Msg);
        return mrOk;
    }
};

class ModelViewWindow : public ::testing::Test {
protected:
    TRecordedMessages msgs;
    IMessageDialogs* old = nullptr;
    std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "modelview-ui";
    void SetUp() override {
        App();
        old = SetMessageDialogs(&msgs);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { SetMessageDialogs(old); }
    std::string Write(const char* name, const std::string& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(ModelViewWindow, ItemsPerShowMode) {
    struct {
        TMbShowMode mode;
        bool open, save, guide, about;
        int minWidth;
    } cases[] = {{smOrvLu, false, true, true, false, 960},
                 {smPLAN, false, true, false, false, 800},
                 {smBROWSER, true, false, false, true, 900}};
    for (const auto& c : cases) {
        TKelVM00Form f;
        f.FormCreate();
        f.InitForm(c.mode);
        EXPECT_EQ(f.Action("miOpen")->isVisible(), c.open) << int(c.mode);
        EXPECT_EQ(f.Action("miReOpen")->isVisible(), c.open);
        EXPECT_EQ(f.Action("itmSaveFile")->isVisible(), c.save);
        EXPECT_EQ(f.Action("itmSaveFile")->isEnabled(), c.save);
        EXPECT_EQ(f.Action("miZGuideSetup")->isVisible(), c.guide);
        EXPECT_EQ(f.Action("miAbout")->isVisible(), c.about);
        EXPECT_FALSE(f.Action("IFCTESTX1")->isVisible());
        EXPECT_EQ(f.minimumWidth(), c.minWidth);
        EXPECT_EQ(f.Control("BtnOpen")->isHidden(), !c.open);
        // Plan mode shows a road model: no surface switches, no colour mode 3.
        EXPECT_EQ(f.Action("miDrawColor4")->isVisible(), c.mode != smPLAN);
    }
}

TEST_F(ModelViewWindow, GuidePlanesOnlyForTheFirstClass) {
    TKelVM00Form a;
    a.FormCreate();
    TKelVM00Form2 b;
    b.FormCreate();
    EXPECT_TRUE(a.Action("miGuideDraw")->isChecked());
    EXPECT_FALSE(b.Action("miGuideDraw")->isChecked());
}

TEST_F(ModelViewWindow, HeightFactorClampedAndLabelled) {
    TKelVM00Form f;
    f.FormCreate();
    f.SetHeightFactor(2500, false);
    EXPECT_EQ(f.VMCtrl().HeightFact(), 2000);
    f.SetHeightFactor(50, false);
    EXPECT_EQ(f.VMCtrl().HeightFact(), 100);
    EXPECT_EQ(static_cast<QLabel*>(f.Control("lblHZoom"))->text().toStdString(), "標高強調倍率\r\n100[%]");
    f.Action("miHZoom1")->trigger();
    EXPECT_EQ(f.VMCtrl().HeightFact(), 200);
    EXPECT_EQ(static_cast<QSlider*>(f.Control("tbarHZoom"))->value(), 200);
}

TEST_F(ModelViewWindow, SwitchesSavedPerClass) {
    {
        TKelVM00Form3 f;
        f.FormCreate();
        f.Action("miZeroDraw")->setChecked(true);
        f.close();
    }
    TFormStateSection three("TKelVM00Form3"), one("TKelVM00Form");
    EXPECT_TRUE(three.ReadBool("miZeroDraw.Checked", false));
    EXPECT_FALSE(one.ValueExists("miZeroDraw.Checked"));
    TKelVM00Form3 again;
    again.FormCreate();
    EXPECT_TRUE(again.Action("miZeroDraw")->isChecked());

    brel3DSetTINTRANSLUCENTFrame3(false);
    TKelVM00Form2 two;
    two.FormCreate();
    EXPECT_FALSE(two.Action("miTINTRANSLUCENTFrame")->isChecked());
    brel3DSetTINTRANSLUCENTFrame3(true);
}

TEST_F(ModelViewWindow, ExportsTitleTheirWindow) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    std::string title;
    auto closeSoon = [&] {
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<TKelVM00Form2*>(w); f && f->isVisible()) {
                    title = f->windowTitle().toStdString();
                    f->close();
                }
        });
    };
    closeSoon();
    brel3DModelViewer3(0, nullptr, p, "", 0, u"C:\\a\\b.orv3d");
    EXPECT_EQ(title, "3DModelView[b.orv3d]");
    closeSoon();
    brel3DModelViewer2(0, nullptr, p, "", 0);
    EXPECT_EQ(title, "3DModelView");
    DeletePlotCtl(p);
}

TEST_F(ModelViewWindow, OpeningEveryKindOfFile) {
    TKelVM00Form f;
    f.FormCreate();
    f.Init3DBrowser("");
    std::string handed;
    f.HandOverScene = [&](const std::string& s) { handed = s; };

    EXPECT_FALSE(f.OpenFile(Write("a.dov", "x")));
    EXPECT_EQ(msgs.Texts.back(), "未対応の形式です");

    std::string scene("RERU3VA\0\1\0\0\0\0\0\0\0", 16);
    EXPECT_FALSE(f.OpenFile(Write("s.orv3d", scene)));
    EXPECT_EQ(handed, (dir / "s.orv3d").string());
    scene[8] = 2;
    handed.clear();
    msgs.Texts.clear();
    EXPECT_FALSE(f.OpenFile(Write("t.orv3d", scene)));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(msgs.Texts.back(), "未対応の形式です");

    EXPECT_FALSE(f.OpenFile(Write("short.orv3d", "RERU3VA")));
    EXPECT_EQ(msgs.Texts.back(), "ファイルの読み込みに失敗しました");
    EXPECT_EQ(f.windowTitle().toStdString(), "Orv-3D Viewer Win64");
    EXPECT_TRUE(f.BrwFile().empty());

    // A model file written by the engine opens and names the window.
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    TLuxFile lux;
    const std::string model = (dir / "m.ORV3D").string();
    ASSERT_TRUE(brelMemToFile2(model.c_str(), p, &lux));
    DeletePlotCtl(p);
    EXPECT_TRUE(f.OpenFile(model));
    EXPECT_EQ(f.BrwFile(), model);
    EXPECT_EQ(f.windowTitle().toStdString(), "Orv-3D Viewer Win64[" + model + "]");
    EXPECT_EQ(msgs.Texts.back(), "ファイルの読み込みに失敗しました") << "an empty drawing shows no message while hidden";

    // Saving writes a file that opens again; the saved camera is cleared.
    const std::string again = (dir / "again.orv3d").string();
    EXPECT_TRUE(f.SaveModelFile(again));
    TKelVM00Form g;
    g.FormCreate();
    g.Init3DBrowser("");
    EXPECT_TRUE(g.OpenFile(again));
}

// A model file with a surface opens, draws and saves its picture from the
// off-screen frame buffer: the surface's height colours are in the picture.
TEST_F(ModelViewWindow, ShownModelSavesItsPicture) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    auto* v = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
    new (v) TSetViewAngle();
    v->nScale = 500;
    p->lpViewAngle[0] = v;
    TLuxFile lux;
    auto& ml = lux.MeshList();
    TDwaDelaunay& m = ml.GetItems(ml.Emplace());
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            m.AddPoint(i * 10.0, j * 10.0, i * 2.0);
    m.Mesh2(nullptr);
    const std::string model = (dir / "surface.orv3d").string();
    ASSERT_TRUE(brelMemToFile2(model.c_str(), p, &lux));
    DeletePlotCtl(p);

    TKelVM00Form f;
    f.FormCreate();
    f.Init3DBrowser("");
    f.resize(1000, 700);
    f.show();
    ASSERT_TRUE(f.OpenFile(model));
    EXPECT_EQ(f.DisplayData().Meshes.size(), 1u);
    QApplication::processEvents();
    const std::string pic = (dir / "view.png").string();
    ASSERT_TRUE(f.SavePicture(pic));
    QImage img(QString::fromStdString(pic));
    ASSERT_FALSE(img.isNull());
    int coloured = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) {
            const QRgb c = img.pixel(x, y);
            coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c); // not a grey of the background
        }
    EXPECT_GT(coloured, 100);
    f.close();
}

TEST_F(ModelViewWindow, VersionCheckRefusesWithoutARequest) {
    win::SettingsStore store((dir / "settings.ini").string());
    TVersionCheckConfig c;
    c.Store = &store;
    c.OwnVersion = "Ver.1.0.0.0";
    QObject parent;
    c.ListUrl = "";
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr)) << "no address: disabled";
    c.ListUrl = "http://127.0.0.1:9/list.json";
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr)) << "plain http";
    c.ListUrl = "file:///etc/passwd";
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr));
    // Not due: the record is read first.
    TPrdAppRec r;
    r.CloseNotice(false, TodayLocal());
    r.WriteReg(&store);
    c.ListUrl = "https://127.0.0.1:9/list.json";
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr));
    r.NextDate = 0;
    r.WriteReg(&store);
    // Due: the request starts and returns at once; a closed port fails silently.
    bool noticed = false;
    EXPECT_TRUE(StartVersionCheck(&parent, c, [&] { noticed = true; }));
    QTimer::singleShot(1500, &parent, [] { QApplication::quit(); });
    QApplication::exec();
    EXPECT_FALSE(noticed);

    TAppVersionForm form(c);
    form.cbSkipDisp->setChecked(true);
    form.accept();
    TPrdAppRec back;
    back.ReadReg(&store);
    EXPECT_TRUE(back.SkipDisp);
    EXPECT_FALSE(back.IsDispAppVersion(TodayLocal() + 1000));
}

} // namespace
