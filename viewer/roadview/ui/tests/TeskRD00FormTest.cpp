#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/roadview/ui/AboutBox.h"
#include "viewer/roadview/ui/BusyNow.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPushButton>
#include <QWheelEvent>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

QApplication* App() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return a;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "kel_roadview_ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

bool HasOpenGL() {
    App();
    QOpenGLContext probe;
    return probe.create();
}

void Settle(int ms = 50) {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
    (void)ms;
}

std::string WriteHeader(const std::string& name, std::uint32_t major) {
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    const std::string p = std::string(KEL_TEST_OUTPUT_DIR) + "/roadview-" + name;
    std::string b("RERU3VA\0", 8);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((major >> (8 * i)) & 0xFF));
    b.append(8, '\0');
    std::ofstream(p, std::ios::binary) << b;
    return p;
}

// A scene of one road square in red on a blue-grey sky, standing in for the
// scene document: it reports a 100 m x 40 m extent far from the plane
// origin and compiles a 10 m square at the scene origin.
struct TFakeScene {
    GLuint list = 0;
    int loads = 0, rebuilds = 0;
    std::vector<std::string> called;
    TPointX origin;
    void Attach(TTeskRD00Form& f) {
        f.Hooks.Load = [this](const std::string&, TSceneExtent& e) {
            ++loads;
            TRectX r;
            r.dX1 = 15000;
            r.dY1 = -30020;
            r.dX2 = 15100;
            r.dY2 = -29980;
            e.Enlarge(r, 40, 60);
        };
        f.Hooks.Recreate = [this, &f](const TPointX& org, bool rebuild, TDrawType) {
            origin = org;
            rebuilds += rebuild;
            f.GLPanel->MakeCurrent();
            if (!list)
                list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            glColor3ub(255, 0, 0);
            glBegin(GL_QUADS);
            glVertex3d(-5, -5, 0);
            glVertex3d(5, -5, 0);
            glVertex3d(5, 5, 0);
            glVertex3d(-5, 5, 0);
            glEnd();
            glEndList();
            f.GLPanel->ReleaseContext();
        };
        f.Hooks.CallLists = [this](const std::string& prop) {
            called.push_back(prop);
            if (prop == "GLList_ROAD" && list)
                glCallList(list);
        };
        f.Hooks.ClassLighting = [](TLightClass) { return false; };
        f.Hooks.Options = [](TFrameSwitches&, std::uint32_t& back) { back = 0x00FF8040; }; // R 40 G 80 B FF
    }
};

const QColor kSky(0x40, 0x80, 0xFF);
const QColor kRoad(255, 0, 0);

struct FormFixture : ::testing::Test {
    std::unique_ptr<TTeskRD00Form> form;
    TFakeScene scene;
    void SetUp() override {
        if (!HasOpenGL())
            GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
        form = std::make_unique<TTeskRD00Form>();
        scene.Attach(*form);
        form->resize(700, 560);
        form->show();
        Settle();
        if (!form->GLPanel->isValid())
            GTEST_SKIP() << "the panel got no OpenGL context";
    }
    void TearDown() override {
        BusyHide();
        form.reset();
    }
    bool Open(const std::string& file) {
        form->Init3DBrowser(file);
        Settle();
        return form->BrwFile() == file;
    }
};

TEST_F(FormFixture, OpensAScenePostedAfterTheLoopStartsAndDrawsIt) {
    const std::string f = WriteHeader("one.orv3d", 1);
    form->Init3DBrowser(f);
    EXPECT_EQ(scene.loads, 0) << "the file opens on the posted message";
    Settle();
    ASSERT_EQ(scene.loads, 1);
    EXPECT_EQ(scene.rebuilds, 1);
    EXPECT_EQ(form->BrwFile(), f);
    EXPECT_EQ(form->windowTitle(),
              QString::fromUtf8("Orv-3D Viewer Velmar[") + QString::fromStdString(f) + "]");
    // The origin: the middle of the extent, survey X from the drawn y.
    EXPECT_DOUBLE_EQ(scene.origin.dX, -30000.0);
    EXPECT_DOUBLE_EQ(scene.origin.dY, 15050.0);
    EXPECT_DOUBLE_EQ(scene.origin.dZ, 50.0);
    EXPECT_EQ(form->VMCtrl().ZoomFact(), 200);

    for (int pass = 0; pass < 2; ++pass) {
        const QImage img = form->GLPanel->grabFramebuffer();
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), kRoad) << "pass " << pass;
        EXPECT_EQ(img.pixelColor(2, 2), kSky) << "pass " << pass;
        EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() - 3), kSky) << "pass " << pass;
        // Resized, the road stays in the middle and the sky in the corners.
        form->resize(900, 500);
        Settle();
    }
    // Lines come before surfaces; edges are there with shaded faces.
    ASSERT_FALSE(scene.called.empty());
    EXPECT_EQ(scene.called.front(), "GLList_WLINE");
}

TEST_F(FormFixture, HomeRestoresTheFirstFrameExactly) {
    ASSERT_TRUE(Open(WriteHeader("home.orv3d", 1)));
    const TViewModelRec first = form->VMCtrl().ViewModel();
    const int zoom = form->VMCtrl().ZoomFact();
    QWheelEvent wheel(QPointF(30, 40), form->GLPanel->mapToGlobal(QPointF(30, 40)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->GLPanel, &wheel);
    form->Action("itmRotate1")->trigger();
    form->Action("itmTranse4")->trigger();
    // Page Up raises the view one step in viewer mode: a move of the free view.
    const double y0 = form->VMCtrl().VPoint().y;
    QKeyEvent pgup(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(form->GLPanel, &pgup);
    EXPECT_GT(form->VMCtrl().VPoint().y, y0);
    EXPECT_NE(form->VMCtrl().ViewModel(), first);
    EXPECT_NE(form->VMCtrl().ZoomFact(), zoom);
    const QImage moved = form->GLPanel->grabFramebuffer();
    form->Action("itmVMClear")->trigger();
    EXPECT_EQ(form->VMCtrl().ViewModel(), first);
    EXPECT_EQ(form->VMCtrl().ZoomFact(), zoom);
    // Plan and front presets of the view menu.
    form->Action("itmVMClear1")->trigger();
    EXPECT_EQ(form->VMCtrl().MRotate(), (TVMPoint{0, 0, 0}));
    form->Action("itmVMClear2")->trigger();
    EXPECT_EQ(form->VMCtrl().MRotate(), (TVMPoint{270, 0, 0}));
    (void)moved;
}

TEST_F(FormFixture, WheelZoomsAboutThePointerAndMouseDragsOrbit) {
    ASSERT_TRUE(Open(WriteHeader("wheel.orv3d", 1)));
    const int z0 = form->VMCtrl().ZoomFact();
    QWheelEvent in(QPointF(10, 10), form->GLPanel->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->GLPanel, &in);
    EXPECT_EQ(form->VMCtrl().ZoomFact(), 270);
    QWheelEvent out(QPointF(10, 10), form->GLPanel->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->GLPanel, &out);
    EXPECT_EQ(form->VMCtrl().ZoomFact(), 200);
    EXPECT_EQ(z0, 200);
    // A left drag turns the view about Z.
    const double zrot = form->VMCtrl().MRotate().z;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), form->GLPanel->mapToGlobal(QPointF(50, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->GLPanel, &press);
    EXPECT_TRUE(form->VMCtrl().IsDown());
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 50), form->GLPanel->mapToGlobal(QPointF(90, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->GLPanel, &move);
    EXPECT_NE(form->VMCtrl().MRotate().z, zrot);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(90, 50), form->GLPanel->mapToGlobal(QPointF(90, 50)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->GLPanel, &up);
    EXPECT_FALSE(form->VMCtrl().IsDown());
}

TEST_F(FormFixture, ANewerSceneVersionKeepsThePreviousScene) {
    const std::string one = WriteHeader("keep.orv3d", 1);
    ASSERT_TRUE(Open(one));
    EXPECT_FALSE(form->OpenViewerFile(WriteHeader("newer.orv3d", 2)));
    EXPECT_EQ(form->BrwFile(), one);
    EXPECT_EQ(scene.loads, 1);
    // A file of another kind is not shown here.
    const std::string other = std::string(KEL_TEST_OUTPUT_DIR) + "/roadview-other.orv3d";
    std::ofstream(other, std::ios::binary) << std::string(16, 'M');
    EXPECT_FALSE(form->OpenViewerFile(other));
    EXPECT_EQ(form->BrwFile(), one);
}

TEST_F(FormFixture, WireFrameAndPerspectiveToggleWithShadedFaces) {
    ASSERT_TRUE(Open(WriteHeader("wire.orv3d", 1)));
    QAction* wire = form->Action("itmWire");
    QAction* pers = form->Action("itmPers");
    wire->trigger();
    EXPECT_EQ(form->GetDrawType(), TDrawType::dtWire);
    EXPECT_TRUE(wire->isChecked());
    scene.called.clear();
    form->GLPanel->grabFramebuffer();
    ASSERT_FALSE(scene.called.empty());
    for (const auto& p : scene.called)
        EXPECT_EQ(p.find("_EDGE"), std::string::npos) << p;
    pers->trigger();
    EXPECT_EQ(form->GetDrawType(), TDrawType::dtPers);
    EXPECT_FALSE(wire->isChecked());
    EXPECT_TRUE(pers->isChecked());
    pers->trigger();
    EXPECT_EQ(form->GetDrawType(), TDrawType::dtFace);
    EXPECT_FALSE(pers->isChecked());
    // A display switch leaves its lists out of the frame.
    form->Action("itmRomen")->trigger();
    EXPECT_FALSE(form->Switches().PlotRomen);
    scene.called.clear();
    const QImage img = form->GLPanel->grabFramebuffer();
    EXPECT_EQ(std::count(scene.called.begin(), scene.called.end(), "GLList_ROAD"), 0);
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), kSky) << "the road is switched off";
}

TEST_F(FormFixture, DisplayAreaMenuSizesThePanelExactly) {
    QMenu* area = form->Menu("N27");
    ASSERT_NE(area, nullptr);
    int items = 0;
    for (QAction* a : area->actions())
        items += !a->isSeparator();
    EXPECT_EQ(items, 10);
    form->Action("itm640x360")->trigger();
    Settle();
    EXPECT_EQ(form->GLPanel->ClientWidth(), 640);
    EXPECT_EQ(form->GLPanel->ClientHeight(), 360);
    EXPECT_EQ(form->VMCtrl().ImageWidth(), 640) << "the free view follows the panel";
}

TEST_F(FormFixture, BusyFormShowsOverTheWindowAndDiscardsInput) {
    form->ShowBusy("表示データ構築中");
    ASSERT_NE(BusyForm(), nullptr);
    EXPECT_TRUE(BusyForm()->isVisible());
    EXPECT_EQ(BusyForm()->Panel1->text(), QString::fromUtf8("表示データ構築中"));
    const QRect fr = form->frameGeometry(), br = BusyForm()->frameGeometry();
    EXPECT_LE(std::abs(fr.center().x() - br.center().x()), 2);
    // A text longer than the window makes the busy form wider, still centred.
    SetBusyText(std::string(300, 'W'));
    EXPECT_GT(BusyForm()->width(), form->width());
    EXPECT_LE(std::abs(form->frameGeometry().center().x() - BusyForm()->frameGeometry().center().x()), 2);
    form->HideBusy();
    EXPECT_EQ(BusyForm(), nullptr);
    SetBusyText("nothing shown"); // no busy form: nothing happens
}

// The bundled sample road, through the scene document.
struct SampleFixture : ::testing::Test {
    std::unique_ptr<TTeskRD00Form> form;
    void SetUp() override {
        if (!HasOpenGL())
            GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
        if (!fs::exists(KEL_SAMPLE_SCENE))
            GTEST_SKIP() << "the sample scene is not generated";
        form = std::make_unique<TTeskRD00Form>();
        form->resize(800, 600);
        form->show();
        Settle();
        if (!form->GLPanel->isValid())
            GTEST_SKIP() << "the panel got no OpenGL context";
        form->Init3DBrowser(KEL_SAMPLE_SCENE);
        Settle();
    }
};

TEST_F(SampleFixture, ShowsTheSampleRoadOnTheSky) {
    ASSERT_EQ(form->BrwFile(), KEL_SAMPLE_SCENE);
    // The sample lies far from the plane origin; it is drawn about its own middle.
    EXPECT_NEAR(form->Road3DOrgPoint().dX, -30000.0, 1000.0);
    EXPECT_NEAR(form->Road3DOrgPoint().dY, 15000.0, 1000.0);
    const QImage img = form->GLPanel->grabFramebuffer();
    img.save(QString::fromUtf8(KEL_TEST_OUTPUT_DIR) + "/roadview-sample.png");
    // The scene's background colour, 0xFFB220 as a Windows colour value.
    const QColor sky(0x20, 0xB2, 0xFF);
    EXPECT_EQ(img.pixelColor(2, 2), sky);
    EXPECT_EQ(img.pixelColor(img.width() - 3, 2), sky);
    // The curving road crosses the middle row of the first frame in asphalt
    // grey; resized, it still does, and the corners keep the sky.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage f = form->GLPanel->grabFramebuffer();
        int asphalt = 0;
        for (int x = 0; x < f.width(); ++x) {
            const QColor c = f.pixelColor(x, f.height() / 2);
            asphalt += std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 &&
                       c.red() > 40 && c.red() < 160;
        }
        EXPECT_GT(asphalt, 5) << "pass " << pass;
        EXPECT_EQ(f.pixelColor(f.width() - 3, f.height() - 3), sky) << "pass " << pass;
        form->resize(1000, 500);
        Settle();
    }
}

TEST(AboutBox, LabelsAndTheCentredCloseButton) {
    App();
    TBRWAbout box(nullptr);
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(box.lblAppName->text(), QString::fromUtf8("3D モデルビューアー"));
    EXPECT_EQ(box.Label1->text(), QString::fromUtf8("Orv-3D Viewer Win64"));
    box.show();
    box.resize(500, 260);
    QApplication::processEvents();
    const int left = box.BtnClose->x(),
              right = box.Panel2->width() - box.BtnClose->x() - box.BtnClose->width();
    EXPECT_LE(std::abs(left - right), 1);
}

TEST(BusyInputDiscard, PressesAndKeysAreDroppedAnEarlierPressKeepsItsRelease) {
    App();
    QObject a, b;
    TBusyInputDiscard d;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QMouseEvent rrelease(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                         Qt::NoButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(d.Accept(&a, &press));
    EXPECT_FALSE(d.Accept(&a, &release)) << "the release of a dropped press is dropped";
    EXPECT_TRUE(d.Accept(&a, &release)) << "a press from before the busy time gets its release";
    EXPECT_FALSE(d.Accept(&b, &press));
    EXPECT_TRUE(d.Accept(&b, &rrelease)) << "another button";
    EXPECT_TRUE(d.Accept(&a, &release)) << "another window's press";
    EXPECT_FALSE(d.Accept(&a, &key));
}

} // namespace
} // namespace kel
