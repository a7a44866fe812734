// The model viewer window on the off-screen platform: menus and buttons per
// show mode, the exports' captions, height exaggeration, the per-class
// settings, opening files of every kind and the version check's refusals.
#include <gtest/gtest.h>

#include "engine/editwin/MapSheetCommands.h"
#include "viewer/modelview/AppVersion.h"
#include "viewer/modelview/ModelViewLogic.h"
#include "viewer/modelview/ui/KelVM00Form.h"
#include "viewer/modelview/ui/VersionCheck.h"

#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/tests/ui/UserTyping.h"
#include "engine/dov/DovFile.h"
#include "engine/glview/ui/KelVMF90Form.h"
#include "engine/glview/ui/OpenGLPanel.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/TinFigures.h"
#include "platform/sys/KelError.h"
#include "platform/win/SettingsStore.h"
#include "viewer/modelview/tests/ModelTestUtil.h"
#include "viewer/roadview/ui/tests/WheelZoomCases.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

extern "C" {
// With C linkage the symbol name carries no parameter types: a changed signature would still link
// and fail at run time. Keep these declarations in step with the definitions.
void brel3DModelViewer3(uintptr_t, const void*, kel::TPlotCtl*, const char*, int32_t, const char16_t*);
void brel3DModelViewer2(uintptr_t, const void*, kel::TPlotCtl*, const char*, int32_t);
void brel3DSetTINTRANSLUCENTFrame3(bool);
}

using namespace kel;

namespace {

// Creates the application on the first call and returns the same object afterwards. The arguments
// are static because QApplication keeps references to them, and the object is never deleted, so it
// is not torn down among the other statics at exit.
QApplication& App() {
    static int argc = 1;
    static char name[] = "modelview_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Answers a message at once with mrOk and keeps its text, so no test waits for a user. Tests read
// Texts.back(), which needs at least one recorded message.
struct TRecordedMessages : IMessageDialogs {
    std::vector<std::string> Texts;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Texts.push_back(r.Msg);
        return mrOk;
    }
};

// Gives each test a message recorder and an emptied output directory. The recorder is a member, so
// it must be uninstalled before the fixture is destroyed.
class ModelViewWindow : public ::testing::Test {
protected:
    TRecordedMessages msgs;
    IMessageDialogs* old = nullptr;
    std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "modelview-ui";
    // The application must exist before a test creates its first widget. Emptying the directory
    // keeps a file left by an earlier test or run from satisfying a check.
    void SetUp() override {
        App();
        old = SetMessageDialogs(&msgs);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // Puts the previous dialogs back, as msgs dies with the fixture.
    void TearDown() override { SetMessageDialogs(old); }
    // Writes the bytes unchanged (binary mode, zero bytes included) and returns the full path. The
    // temporary stream closes at the end of its statement, so the file is complete before a caller
    // opens it.
    std::string Write(const char* name, const std::string& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

// Each row is one show mode with the items it offers. A new window per row keeps the state of one
// mode from reaching the next, and FormCreate runs before InitForm as in the other tests here.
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
        // isHidden() rather than isVisible(): the window is never shown, so isVisible() would be
        // false for the button in each mode, while isHidden() tells whether it was hidden
        // explicitly.
        EXPECT_EQ(f.Control("BtnOpen")->isHidden(), !c.open);
        // Plan mode shows a road model: no surface switches, no colour mode 3.
        EXPECT_EQ(f.Action("miDrawColor4")->isVisible(), c.mode != smPLAN);
    }
}

// The tool buttons show pictures, not letters, and tell their menu item's
// caption as the tip; the text buttons are wide enough for their caption.
TEST_F(ModelViewWindow, ToolButtonsHavePicturesAndCaptionTips) {
    TKelVM00Form f;
    f.FormCreate();
    struct Case {
        const char* button;
        const char* item;
    } cases[] = {{"BtnOpen", "miOpen"},
                 {"BtnNewOpen", "miNewOpen"},
                 {"BtnSaveFile", "itmSaveFile"},
                 {"BtnInitView", "miVMClear3"},
                 {"BtnTinDraw", "miTinDraw"},
                 {"BtnPointDraw", "miPointDraw"},
                 {"BtnDrawColor2", "miDrawColor2"},
                 {"BtnRstDraw", "miRstDraw"}};
    for (const auto& c : cases) {
        auto* b = qobject_cast<QToolButton*>(f.Control(c.button));
        ASSERT_NE(b, nullptr) << c.button;
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << c.button;
        EXPECT_FALSE(b->icon().isNull()) << c.button;
        EXPECT_FALSE(b->icon().pixmap(20, 20).isNull()) << c.button;
        // The expected tip is computed from the menu item's caption, so a reworded caption needs
        // no change here.
        EXPECT_EQ(b->toolTip(),
                  QString::fromStdString(ToolTipOfCaption(f.Action(c.item)->text().toStdString())))
            << c.button;
        EXPECT_FALSE(b->toolTip().isEmpty()) << c.button;
    }
    // A fixed text beside the computed ones: an error in ToolTipOfCaption would pass the loop
    // above, since that compares against the same function, but not this line.
    EXPECT_EQ(f.Control("BtnTinDraw")->toolTip(), QString::fromUtf8("面データを表示する"));
    for (const char* n : {"btnRegen", "btnClose"}) {
        auto* b = qobject_cast<QToolButton*>(f.Control(n));
        ASSERT_NE(b, nullptr) << n;
        // The advance is the pixel width of the caption in the button's own font, so the test
        // holds for whichever font the platform supplies.
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << n;
    }
}

// The two classes differ in ClassName() alone. That is why FormCreate is a separate call: inside
// the base constructor the virtual call would still give the base class's name, and both windows
// would follow the same rule.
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
    // The factor is kept within 100 to 2000: 2500 becomes 2000, and 50 becomes 100.
    f.SetHeightFactor(2500, false);
    EXPECT_EQ(f.VMCtrl().HeightFact(), 2000);
    f.SetHeightFactor(50, false);
    EXPECT_EQ(f.VMCtrl().HeightFact(), 100);
    EXPECT_EQ(static_cast<QLabel*>(f.Control("lblHZoom"))->text().toStdString(), "標高強調倍率\r\n100[%]");
    // The menu item sets 200, and the slider must follow, so the controller and the control cannot
    // show different factors.
    f.Action("miHZoom1")->trigger();
    EXPECT_EQ(f.VMCtrl().HeightFact(), 200);
    EXPECT_EQ(static_cast<QSlider*>(f.Control("tbarHZoom"))->value(), 200);
}

// The window is closed and destroyed in an inner block, so the settings read afterwards are those
// it left behind. They are checked in the store first, then through a second window of the same
// class.
TEST_F(ModelViewWindow, SwitchesSavedPerClass) {
    {
        TKelVM00Form3 f;
        f.FormCreate();
        f.Action("miZeroDraw")->setChecked(true);
        f.close();
    }
    TFormStateSection three("TKelVM00Form3"), one("TKelVM00Form");
    EXPECT_TRUE(three.ReadBool("miZeroDraw.Checked", false));
    EXPECT_FALSE(one.ReadBool("miZeroDraw.Checked", false)) << "the other class keeps its own value";
    TKelVM00Form3 again;
    again.FormCreate();
    EXPECT_TRUE(again.Action("miZeroDraw")->isChecked());

    // The export changes the value before the window exists; FormCreate then has to pick it up.
    brel3DSetTINTRANSLUCENTFrame3(false);
    TKelVM00Form2 two;
    two.FormCreate();
    EXPECT_FALSE(two.Action("miTINTRANSLUCENTFrame")->isChecked());
    // The value outlives the window above, so true is set again for what runs later.
    brel3DSetTINTRANSLUCENTFrame3(true);
}

TEST_F(ModelViewWindow, ExportsTitleTheirWindow) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    std::string title;
    // The calls below return when their window is closed, so closing has to be arranged
    // beforehand. The timer fires in the event loop that runs during the call, notes the title of
    // the visible TKelVM00Form2 and closes it.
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
    // The title takes the last part of the path: C:\a\b.orv3d gives [b.orv3d]. The second export
    // has no path argument and shows the plain title.
    brel3DModelViewer3(0, nullptr, p, "", 0, u"C:\\a\\b.orv3d");
    EXPECT_EQ(title, "3DModelView[b.orv3d]");
    closeSoon();
    brel3DModelViewer2(0, nullptr, p, "", 0);
    EXPECT_EQ(title, "3DModelView");
    DeletePlotCtl(p);
}

// One window goes through all the files in turn, so the order matters: the failures come first and
// must leave title and file name untouched, then a model, a drawing and the model again are
// opened.
TEST_F(ModelViewWindow, OpeningEveryKindOfFile) {
    TKelVM00Form f;
    f.FormCreate();
    f.Init3DBrowser("");
    std::string handed;
    // A scene file is passed to this callback instead of being shown, so OpenFile returns false
    // for it although the hand-over succeeded.
    f.HandOverScene = [&](const std::string& s) { handed = s; };

    EXPECT_FALSE(f.OpenFile(Write("a.txt", "x")));
    EXPECT_EQ(msgs.Texts.back(), "未対応の形式です");
    // A drawing is read, and a damaged one says so.
    EXPECT_FALSE(f.OpenFile(Write("a.dov", "x")));
    EXPECT_EQ(msgs.Texts.back(), "ファイルの読み込みに失敗しました");

    // The length is given because the text holds zero bytes: built from the literal alone, the
    // string would end after the 7 letters. Letters, a zero, a 1 and seven zeros make 16 bytes.
    std::string scene("RERU3VA\0\1\0\0\0\0\0\0\0", 16);
    EXPECT_FALSE(f.OpenFile(Write("s.orv3d", scene)));
    EXPECT_EQ(handed, (dir / "s.orv3d").string());
    // Byte 8 is the 1 behind the first zero. With a 2 there the file is refused as unsupported and
    // not handed over.
    scene[8] = 2;
    // Both records are emptied, so the results of the previous scene file cannot satisfy the
    // checks that follow.
    handed.clear();
    msgs.Texts.clear();
    EXPECT_FALSE(f.OpenFile(Write("t.orv3d", scene)));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(msgs.Texts.back(), "未対応の形式です");

    // The 7 letters alone, without the rest of the 16 bytes, count as a damaged file, not as an
    // unsupported one.
    EXPECT_FALSE(f.OpenFile(Write("short.orv3d", "RERU3VA")));
    EXPECT_EQ(msgs.Texts.back(), "ファイルの読み込みに失敗しました");
    EXPECT_EQ(f.windowTitle().toStdString(), "Orv-3D Viewer");
    EXPECT_TRUE(f.BrwFile().empty());

    // A model file written by the engine opens and names the window.
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    TLuxFile lux;
    // The extension is in capitals here and in small letters elsewhere; both must be recognised.
    const std::string model = (dir / "m.ORV3D").string();
    ASSERT_TRUE(brelMemToFile2(model.c_str(), p, &lux));
    DeletePlotCtl(p);
    EXPECT_TRUE(f.OpenFile(model));
    EXPECT_EQ(f.BrwFile(), model);
    EXPECT_EQ(f.windowTitle().toStdString(), "Orv-3D Viewer[" + model + "]");
    EXPECT_EQ(msgs.Texts.back(), "ファイルの読み込みに失敗しました")
        << "an empty drawing shows no message while hidden";

    // A drawing written by the engine opens in plan mode, as a host hands
    // its drawing over, and names the window.
    TPlotCtl* drawing = NewPlotCtl();
    InitDrawingDefaults(drawing);
    const std::string plan = (dir / "平面図 plan.dov").string();
    ASSERT_TRUE(SaveDrawingToFile(plan, drawing));
    DeletePlotCtl(drawing);
    EXPECT_TRUE(f.OpenFile(plan));
    EXPECT_EQ(f.BrwFile(), plan);
    EXPECT_EQ(f.windowTitle().toStdString(), "Orv-3D Viewer[" + plan + "]");
    EXPECT_EQ(f.BrowserLux()->Lu3DViewData().BrowserMode, bmPLAN);
    // Opening the model again brings the window back from the plan drawing, so the save below
    // writes the model.
    EXPECT_TRUE(f.OpenFile(model));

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
// A model file of one surface: (N + 1) x (N + 1) points 100 / N m apart,
// rising to the north, waves across it when Wavy.
std::string SurfaceModel(const std::filesystem::path& dir, int N = 10, bool Wavy = false) {
    // Builds the model in memory, saves it and frees the drawing. N = 10 gives 121 points 10 m
    // apart with heights from 0 to 20; Wavy adds up to 3 m either way. The result is empty when
    // saving fails, which callers must test.
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    auto* v = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
    // BrelAllocMem returns raw memory, so the constructor is run in place before nScale is set.
    // The record then hangs on the drawing and is not freed here.
    new (v) TSetViewAngle();
    v->nScale = 500;
    p->lpViewAngle[0] = v;
    TLuxFile lux;
    auto& ml = lux.MeshList();
    // Emplace returns the index of the new mesh. The reference is used until saving, and no second
    // mesh is added to the list in between.
    TDwaDelaunay& m = ml.GetItems(ml.Emplace());
    for (int i = 0; i <= N; ++i)
        for (int j = 0; j <= N; ++j)
            m.AddPoint(i * 100.0 / N, j * 100.0 / N, i * 20.0 / N + (Wavy ? std::sin(j * 0.7) * 3 : 0.0));
    // Links the points into triangles; the points alone would give no surface to draw.
    m.Mesh2(nullptr);
    const std::string model = (dir / (Wavy ? "wavy.orv3d" : "surface.orv3d")).string();
    const bool saved = brelMemToFile2(model.c_str(), p, &lux);
    DeletePlotCtl(p);
    return saved ? model : std::string();
}

// A drawing as the drawing editor keeps a surface: its triangles as
// figures of the surface layer (each closed by its first corner) and the
// surface itself in the mesh file beside it. It opens in the shown window
// with the surface on screen, coloured over its own heights, instead of
// the warning "表示データが存在しません".
TEST_F(ModelViewWindow, ADrawingShowsTheSurfaceOfTheMeshFileBesideIt) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    // The drawing and the mesh file share the name before the extension ("地形 side.dov" and "地形
    // side.lux"). That pairing is how the window finds the surface, so both names must change
    // together.
    const std::string plan = (dir / "地形 side.dov").string();
    {
        TLuxFile lux;
        auto& ml = lux.MeshList();
        TDwaDelaunay& m = ml.GetItems(ml.Emplace());
        // 11 x 11 points with heights from 10 + 0 to 10 + 10 * 2 = 30. The range label checked at
        // the end shows these two values.
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j)
                m.AddPoint(i * 10.0, j * 10.0, 10 + i * 2.0);
        ASSERT_GT(m.Mesh2(nullptr), 0);
        TPlotCtl* p = NewPlotCtl();
        InitDrawingDefaults(p);
        std::vector<THeader*> figures;
        MakeTinShapes(m, figures);
        // The figures are appended to the drawing's block 0, and from there on they are released
        // with the drawing.
        ASSERT_TRUE(AppendHeadersToBlock0(*p, figures));
        ASSERT_TRUE(SaveDrawingToFile(plan, p));
        DeletePlotCtl(p);
        lux.SaveToFile((dir / "地形 side.lux").string());
    }
    TKelVM00Form f;
    f.FormCreate();
    f.Init3DBrowser("");
    f.resize(640, 480);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    msgs.Texts.clear();
    ASSERT_TRUE(f.OpenFile(plan));
    // Several rounds, because one pass may post further paint and layout events.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    ASSERT_NE(f.BrowserLux(), nullptr);
    EXPECT_EQ(f.BrowserLux()->MeshList().Count(), 1);
    for (const std::string& t : msgs.Texts)
        EXPECT_NE(t, "表示データが存在しません");
    // The surface covers part of the picture: not one colour throughout.
    const QImage shot = f.GLPanel->grabFramebuffer();
    ASSERT_FALSE(shot.isNull());
    // The top left pixel stands for the background. Each fourth pixel in both directions is
    // compared with it, so 100 differing samples stand for roughly 1600 pixels.
    const QRgb corner = shot.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            other += shot.pixel(x, y) != corner;
    EXPECT_GT(other, 100);
    // The heights shown are those of the surface.
    QString range;
    // The label has no name to look up, so it is found by its first word. Without a match range
    // stays empty and the comparison fails.
    for (QLabel* l : f.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("標高 ")))
            range = l->text();
    EXPECT_EQ(range.toStdString(), "標高 10.000 ～ 30.000");
}

// Delivers a left-button event directly to the widget, then lets pending events run, so the
// repaint it causes is done before the caller looks at the result. On release no button is
// reported as still held.
void Mouse(QWidget* w, QEvent::Type t, int x, int y) {
    QMouseEvent e(t, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

TEST_F(ModelViewWindow, DraggedViewDrawsTheCoarseCopyUntilItEnds) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    // A grid of 30 x 30 cells with two triangles each: 1800.
    const std::string model = SurfaceModel(dir, 30, true); // 1800 triangles
    ASSERT_FALSE(model.empty());
    TKelVM00Form f;
    f.FormCreate();
    f.Init3DBrowser("");
    f.resize(800, 600);
    f.show();
    // Set before the model is opened, so the copy is made with this budget. With 200 against 1800
    // triangles the two kinds of frame cannot be confused by their counts.
    f.CoarseView().SetPrimitiveBudget(200);
    ASSERT_TRUE(f.OpenFile(model));
    // The first full frame starts the copy; it is uploaded once made.
    for (int i = 0; i < 500 && !f.CoarseView().CoarseLists().Valid; ++i) {
        QApplication::processEvents();
        if (f.CoarseView().Started())
            f.CoarseView().Wait();
    }
    ASSERT_TRUE(f.CoarseView().CoarseLists().Valid);
    const int64_t full = f.LastFramePrimitives();
    // At least, not exactly, 1800: the count includes the line segments of the frame as well.
    EXPECT_GE(full, 1800);
    EXPECT_LE(f.CoarseView().CoarseLists().Triangles, 200);
    // The status bar takes its texts' widths after the first frames.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QImage before = f.GLPanel->grabFramebuffer();
    ASSERT_FALSE(before.isNull());

    const QPoint c = f.GLPanel->rect().center();
    struct TEnd {
        const char* Name;
        std::function<void()> End;
    };
    // The two ways a drag ends. A release keeps the camera where it is, so the loop first moves
    // the pointer back to the start; the cancel has to restore the camera by itself. Both must
    // give the picture taken before.
    const TEnd ends[] = {
        {"release", [&] { Mouse(f.GLPanel, QEvent::MouseButtonRelease, c.x(), c.y()); }},
        {"cancel",
         [&] {
             f.Action("miEsc")->trigger();
             // The button is still down after the cancel; its release must not change the view
             // again.
             Mouse(f.GLPanel, QEvent::MouseButtonRelease, c.x(), c.y());
         }},
    };
    for (const TEnd& e : ends) {
        Mouse(f.GLPanel, QEvent::MouseButtonPress, c.x(), c.y());
        Mouse(f.GLPanel, QEvent::MouseMove, c.x() + 60, c.y() + 20);
        EXPECT_TRUE(f.CoarseView().LastCoarse()) << e.Name;
        // The frame drawn while dragging consists of the copy's triangles and nothing else.
        EXPECT_EQ(f.LastFramePrimitives(), f.CoarseView().CoarseLists().Triangles) << e.Name;
        // A picture taken while dragging has full detail.
        const std::string pic = (dir / "dragged.png").string();
        ASSERT_TRUE(f.SavePicture(pic));
        EXPECT_EQ(f.LastFramePrimitives(), full) << e.Name;
        // Back to the start, then the drag ends: the full picture as before.
        if (std::string(e.Name) == "release")
            Mouse(f.GLPanel, QEvent::MouseMove, c.x(), c.y());
        e.End();
        EXPECT_FALSE(f.CoarseView().LastCoarse()) << e.Name;
        EXPECT_EQ(f.LastFramePrimitives(), full) << e.Name;
        const QImage after = f.GLPanel->grabFramebuffer();
        // Compares size and pixels exactly, so a camera that returns only nearly to its start
        // would fail here.
        EXPECT_TRUE(after == before) << e.Name;
    }
    f.close();
}

TEST_F(ModelViewWindow, ShownModelSavesItsPicture) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    const std::string model = SurfaceModel(dir);
    ASSERT_FALSE(model.empty());

    TKelVM00Form f;
    f.FormCreate();
    f.Init3DBrowser("");
    f.resize(1000, 700);
    f.show();
    ASSERT_TRUE(f.OpenFile(model));
    // The drawing has no figures; the one mesh must have come from the surface data in the file.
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
            // In a grey all three channels are equal, so a pixel with any difference between them
            // belongs to the height colours.
            coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c); // not a grey of the background
        }
    EXPECT_GT(coloured, 100);
    f.close();
}

TEST_F(ModelViewWindow, HiddenWordShowsTheSaveModes) {
    TKelVM00Form f;
    f.FormCreate();
    // Sends the key presses straight to the window, so it need not be active. The cast works for
    // capitals, whose Qt key codes equal their character codes.
    auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key(*k), Qt::NoModifier, QString(QChar(*k)));
            QApplication::sendEvent(&f, &e);
        }
    };
    // Without the A this would be the complete word. The item staying hidden shows that a wrong
    // letter breaks the sequence rather than being skipped.
    type("ZEZIZAUZ"); // a wrong letter in between
    EXPECT_FALSE(f.Action("miSaveMode")->isVisible());
    // The tail of the word is not enough after a broken start; the last call types it whole from
    // the beginning.
    type("ZUZ");
    EXPECT_FALSE(f.Action("miSaveMode")->isVisible());
    type("ZEZIZUZ");
    EXPECT_TRUE(f.Action("miSaveMode")->isVisible());
}

// A drawing with a point at the given height (entered) and a line.
TPlotCtl* PointDrawing(double z) {
    // The caller ends the drawing with DeletePlotCtl. The point is reached through the figure's
    // lpData and is not freed separately.
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    auto* pt = static_cast<TPointX*>(BrelAllocMem(sizeof(TPointX)));
    *pt = {1, 2, z};
    THeader* h = AppendNewFigure(FindBlockByNo(p, 0));
    h->nType = BREL_POINTZ;
    h->nAllowZ = kAllowZEntered;
    h->nColor = 0x3000000;
    h->lpData = pt;
    return p;
}

TEST_F(ModelViewWindow, ImplausibleHeightsWarn) {
    TKelVM00Form f;
    f.FormCreate();
    f.InitForm(smOrvLu);
    TLuxFile lux;
    // The limit itself already warns: -300 is reported, while -299.999 is accepted.
    TPlotCtl* low = PointDrawing(-300);
    f.SetPlotCtl(low, &lux);
    EXPECT_EQ(f.WarningText(), "不正な標高(-300.000)が見つかりました。");
    TPlotCtl* ok = PointDrawing(-299.999);
    // The second drawing replaces the first without detaching it, and the warning has to go, so it
    // is judged anew for the drawing just set.
    f.SetPlotCtl(ok, &lux);
    EXPECT_EQ(f.WarningText(), "");
    // The window does not own the drawing, so it must let go of it before the drawing is deleted.
    f.SetPlotCtl(nullptr, nullptr);
    DeletePlotCtl(low);
    DeletePlotCtl(ok);
}

// A drawing with a photo of 400 x 200 pixels of 0.5 m from (0, 0) and the
// point at height 10.
TPlotCtl* PhotoDrawing() {
    // The photo covers 400 * 0.5 = 200 m by 200 * 0.5 = 100 m.
    TPlotCtl* p = PointDrawing(10);
    mvtest::AddPhoto(p, 400, 200, 0.5, {0, 0, 0}, 0x808080);
    return p;
}

// The window opened on the photo drawing with a surface file; closed and
// the drawing freed at the end.
struct TPhotoViewer {
    TKelVM00Form f;
    TLuxFile lux;
    TPlotCtl* p = nullptr;
    // Same order as in the application of the window elsewhere here: FormCreate, InitForm, then
    // the data.
    TPhotoViewer() {
        f.FormCreate();
        f.InitForm(smOrvLu);
        p = PhotoDrawing();
        f.SetPlotCtl(p, &lux);
    }
    // Members are destroyed in reverse order, so lux would go before f. Detaching first leaves the
    // window without pointers to the surface object and the drawing.
    ~TPhotoViewer() {
        f.SetPlotCtl(nullptr, nullptr);
        DeletePlotCtl(p);
    }
};

// A drawing with a photo opens with the photo shown, prepared at the
// chosen magnification and again when that changes; the edit window's
// removal of its photos drops them.
TEST_F(ModelViewWindow, PhotosPreparedPerMagnificationAndDropped) {
    TPhotoViewer v;
    TKelVM00Form& f = v.f;
    EXPECT_TRUE(f.Action("miRstDraw")->isChecked());
    ASSERT_EQ(f.RstList().Count(), 1);
    EXPECT_EQ(f.RstList().RstMagni(), f.RstMagni());
    auto* magni = static_cast<QComboBox*>(f.Control("cbxRstMagni"));
    // Index 0 is 100 percent. Changing the box alone has to prepare the photos again.
    magni->setCurrentIndex(0);
    EXPECT_EQ(f.RstList().RstMagni(), 100);
    // Drops the photos but keeps the drawing, so the point remains as the content to show.
    f.DeletedRstEvent();
    EXPECT_EQ(f.RstList().Count(), 0);
    EXPECT_FALSE(f.DisplayData().Empty) << "the point is still shown";
    EXPECT_TRUE(f.DisplayData().Figures.Tiles.empty());
}

// The surface file's guide styles are edited in the guide-plane dialog;
// used for the first time they put the guide face at the lowest height.
TEST_F(ModelViewWindow, GuideStylesOfTheSurfaceFile) {
    TKelVM00Form f;
    f.FormCreate();
    f.InitForm(smOrvLu);
    TLuxFile lux;
    // Sets the state of styles that were never used: initialised, with FirstTime still on.
    lux.GuideStyles().Init();
    lux.GuideStyles().FirstTime = true;
    TPlotCtl* p = PointDrawing(12.5);
    f.SetPlotCtl(p, &lux);
    // Compares addresses: the window works on the styles of the surface file itself, so an edit in
    // the dialog reaches the file's data without copying back.
    EXPECT_EQ(&f.GuideStyle(), &lux.GuideStyles());
    EXPECT_FALSE(lux.GuideStyles().FirstTime);
    // The drawing's one point lies at 12.5, which makes that the lowest height.
    EXPECT_DOUBLE_EQ(lux.GuideStyles().GuideFace()->Value, 12.5);
    // Not again once used.
    lux.GuideStyles().GuideFace()->Value = 3;
    // Attaching the same data again goes through the first-use rule once more; with FirstTime off,
    // the value 3 has to survive.
    f.SetPlotCtl(nullptr, nullptr);
    f.SetPlotCtl(p, &lux);
    EXPECT_DOUBLE_EQ(lux.GuideStyles().GuideFace()->Value, 3);
    f.Action("miZGuideSetup")->trigger();
    EXPECT_TRUE(f.GuideForm()->isVisible());
    f.GuideForm()->hide();
    // Without a surface file the window's own styles: the guide face hidden.
    f.SetPlotCtl(p, nullptr);
    EXPECT_NE(&f.GuideStyle(), &lux.GuideStyles());
    EXPECT_FALSE(f.GuideStyle().GuideFace()->LineVisible);
    f.SetPlotCtl(nullptr, nullptr);
    DeletePlotCtl(p);
}

TEST_F(ModelViewWindow, SwitchesRebuildOnlyWhenTheyChangeTheLists) {
    TKelVM00Form f;
    f.FormCreate();
    f.InitForm(smOrvLu);
    TLuxFile lux;
    TPlotCtl* p = PointDrawing(10);
    f.SetPlotCtl(p, &lux);
    // BuildCount serves as the measure in this test: it rises when the lists are made again and
    // stays when a switch needs no more than a repaint.
    const int built = f.BuildCount();
    ASSERT_GE(built, 1);
    // The filled-surface switch while surfaces are hidden: only the check.
    f.Action("miTinDraw")->setChecked(false);
    f.Action("miSolidDraw")->trigger();
    EXPECT_EQ(f.BuildCount(), built);
    // Selecting the colour mode already built: no rebuild; another: one.
    f.Action("miDrawColor2")->trigger();
    EXPECT_EQ(f.BuildCount(), built);
    f.Action("miDrawColor3")->trigger();
    EXPECT_EQ(f.BuildCount(), built + 1);
    // The items are numbered from 1 and the modes from 0, so miDrawColor3 is mode 2.
    EXPECT_EQ(f.DisplayData().BuiltWith.ColorMode, 2);
    // The same magnification again: nothing; thick lines: repaint only.
    static_cast<QComboBox*>(f.Control("cbxRstMagni"))->setCurrentIndex(2);
    f.Action("miWidthLine2")->trigger();
    EXPECT_EQ(f.BuildCount(), built + 1);
    // The switch is written into the surface file's view data.
    EXPECT_TRUE(lux.Lu3DViewData().DrawColor3());
    EXPECT_FALSE(lux.Lu3DViewData().TinDraw());
    f.SetPlotCtl(nullptr, nullptr);
    DeletePlotCtl(p);
}

TEST_F(ModelViewWindow, CameraTravelsThroughTheClipboard) {
    TKelVM00Form a, b;
    a.FormCreate();
    b.FormCreate();
    // Values that differ from the initial view, so window b can have them from the clipboard
    // alone.
    a.VMCtrl().SetZoomFact(350);
    a.VMCtrl().SetMRotate({300, 20, 7});
    a.Action("itmCopyViewData")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("3DViewParam=True"));
    b.Action("itmPasteViewData")->trigger();
    EXPECT_EQ(b.VMCtrl().ZoomFact(), 350);
    EXPECT_DOUBLE_EQ(b.VMCtrl().MRotate().x, 300);
    // The pair 3DViewParam=True marks a text as view data. This text names a zoom but lacks the
    // mark, so 350 must stay.
    QGuiApplication::clipboard()->setText("ZoomFact=10");
    b.Action("itmPasteViewData")->trigger();
    EXPECT_EQ(b.VMCtrl().ZoomFact(), 350) << "a text without the pair does nothing";
}

// An edit window with a drawing and surfaces.
struct TFakeEditWindow : IBrelInterface {
    TPlotCtl* Plot = nullptr;
    TLuxFile Lux;
    // When set, GetPlotCtl throws, which lets a test see how opening the view handles an error of
    // the edit window.
    bool Fail = false;
    void ShowGuideMes(unsigned) override {}
    void UpdateDRect() override {}
    void AllRedraw() override {}
    void* GetHWND() override { return nullptr; }
    TPlotCtl* GetPlotCtl() override {
        if (Fail)
            throw EKelError("no drawing");
        return Plot;
    }
    // Hands out the address of a member, so the fake must live longer than a view opened on it.
    TLuxFile* GetLux() override { return &Lux; }
    TMgrCtrl* GetGrCtl() override { return nullptr; }
    bool GetViewAngle(TSetViewAngle&) override { return false; }
    THeader* MakeText(double, double, double, double, uint32_t, const AnsiString&, int32_t, int32_t,
                      int32_t) override {
        return nullptr;
    }
    void RegisterFigures(const std::vector<THeader*>&) override {}
};

TEST_F(ModelViewWindow, EditWindowCompanion) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    TFakeEditWindow ew;
    ew.Plot = PointDrawing(12);
    auto& ml = ew.Lux.MeshList();
    TDwaDelaunay& m = ml.GetItems(ml.Emplace());
    // Four corners of a 10 m square, all at height 5: the smallest flat surface that fills a
    // square.
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            m.AddPoint(x, y, 5);
    m.Mesh2(nullptr);
    QWidget owner;
    TKelVM00Form* f = CreateModelViewForEditWindow(&owner, QRect(), &ew, 1, "/x/edit.dov");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle().toStdString(), "3DModelView[edit.dov]");
    EXPECT_EQ(f->ShowMode(), smOrvLu);
    EXPECT_EQ(f->DisplayData().Meshes.size(), 1u);
    const int built = f->BuildCount();
    // Regenerate rebuilds even though nothing changed, because the edit window may have altered
    // the drawing behind the same pointer.
    f->Regenerate();
    EXPECT_EQ(f->BuildCount(), built + 1);
    bool notified = false;
    f->NotifyClose = [&](TKelVM00Form* w) { notified = w == f; };
    // Deleting the window without closing it must notify too, so the edit window does not keep a
    // dangling pointer.
    delete f;
    EXPECT_TRUE(notified);
    // Closed by the user, the companion is freed and tells so.
    QPointer<TKelVM00Form> g = CreateModelViewForEditWindow(&owner, QRect(), &ew, 1, "/x/edit.dov");
    ASSERT_TRUE(g);
    notified = false;
    g->NotifyClose = [&](TKelVM00Form*) { notified = true; };
    g->close();
    // Closing posts the deletion for later. No event loop runs here, so the deferred deletes are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(g);
    EXPECT_TRUE(notified);

    ew.Fail = true;
    msgs.Texts.clear();
    EXPECT_EQ(CreateModelViewForEditWindow(&owner, QRect(), &ew, 1, ""), nullptr);
    ASSERT_FALSE(msgs.Texts.empty());
    // The second line of the message is the text of the exception thrown by GetPlotCtl.
    EXPECT_EQ(msgs.Texts.back(), "3DModelViewを起動できませんでした。\r\nno drawing");
    // The views held pointers to this drawing; both are gone by now, so it can be freed.
    DeletePlotCtl(ew.Plot);
}

TEST_F(ModelViewWindow, EditWindowsOpenTheViewThroughTheirServices) {
    RegisterEditWindowModelView();
    const TWindowViewServices& sv = WindowViewServices();
    // Checked before the skip, so the registration is tested on the off-screen platform as well.
    ASSERT_TRUE(sv.OpenModelView && sv.RaiseModelView && sv.ModelViewDeleted);
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    TFakeEditWindow ew;
    ew.Plot = PointDrawing(12);
    QWidget owner;
    bool closed = false;
    void* v = sv.OpenModelView(&owner, {}, &ew, 1, 59000, "/x/edit.dov", [&] { closed = true; });
    ASSERT_NE(v, nullptr);
    // The services pass the view as void*. A cast back from void* adjusts nothing, so it must name
    // the class whose pointer was stored.
    auto* f = static_cast<TKelVM00Form*>(v);
    EXPECT_EQ(f->windowTitle().toStdString(), "3DModelView[edit.dov]");
    const int built = f->BuildCount();
    sv.RaiseModelView(v);
    EXPECT_EQ(f->BuildCount(), built + 1) << "brought forward and rebuilt";
    sv.ModelViewDeleted(v, 2);
    EXPECT_TRUE(f->RstList().Count() == 0);
    delete f;
    EXPECT_TRUE(closed) << "the window hears that its view went";
    DeletePlotCtl(ew.Plot);
}

TEST_F(ModelViewWindow, RoadModelLeavesColourModeThree) {
    TKelVM00Form f;
    f.FormCreate();
    f.InitForm(smOrvLu);
    // miDrawColor4 is colour mode 3, the one a road model does not offer.
    f.Action("miDrawColor4")->setChecked(true);
    EXPECT_EQ(f.GetColorMode(), 3);
    f.SetRoadModel(true);
    // Mode 3 would stay active with its item and button gone, so the window falls back to mode 0
    // and turns the surface display on.
    EXPECT_EQ(f.GetColorMode(), 0);
    EXPECT_FALSE(f.Action("miDrawColor4")->isVisible());
    EXPECT_TRUE(f.Control("BtnDrawColor4")->isHidden());
    EXPECT_TRUE(f.Action("miTinDraw")->isChecked());
    f.SetRoadModel(false);
    EXPECT_TRUE(f.Action("miDrawColor4")->isVisible());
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
    // An empty callback is fine here, as none of these refusals gets as far as a request.
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr)) << "plain http";
    c.ListUrl = "file:///etc/passwd";
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr));
    // Not due: the record is read first.
    TPrdAppRec r;
    // Closing the notice without the check mark postpones it. The address below is a valid https
    // one, so the date alone can cause the refusal.
    r.CloseNotice(false, TodayLocal());
    r.WriteReg(&store);
    c.ListUrl = "https://127.0.0.1:9/list.json";
    EXPECT_FALSE(StartVersionCheck(&parent, c, nullptr));
    // A next date of 0 makes the notice due again at once.
    r.NextDate = 0;
    r.WriteReg(&store);
    // Due: the request starts and returns at once; a closed port fails silently.
    bool noticed = false;
    EXPECT_TRUE(StartVersionCheck(&parent, c, [&] { noticed = true; }));
    // The reply needs an event loop to finish; 1.5 seconds leave time for the refused connection
    // to be reported, and then the loop is ended.
    QTimer::singleShot(1500, &parent, [] { QApplication::quit(); });
    QApplication::exec();
    EXPECT_FALSE(noticed);

    TAppVersionForm form(c);
    form.cbSkipDisp->setChecked(true);
    // accept() leads to done(), which writes the record even though the form was never shown.
    form.accept();
    TPrdAppRec back;
    back.ReadReg(&store);
    EXPECT_TRUE(back.SkipDisp);
    // A date 1000 further on is still refused, so the check mark holds beyond a mere postponement.
    EXPECT_FALSE(back.IsDispAppVersion(TodayLocal() + 1000));
}

// A window whose panel has a known size; never shown, the camera reads the
// panel's size when it is cleared.
struct TSizedViewer {
    TKelVM00Form f;
    TSizedViewer() {
        f.FormCreate();
        // The size comes before ClearViewModel, which reads it; the drag and pan tests calculate
        // with a height of 300.
        f.GLPanel->resize(400, 300);
        f.VMCtrl().SetViewData(100, 50, 20);
        f.VMCtrl().ClearViewModel();
    }
};

// Rotation 240 degrees per panel height: a drag of (60, 30) on a panel 300
// high turns by 48 and tilts by 24 degrees; Shift keeps the tilt, Ctrl the
// turn. The middle button pans, with Shift along the dominant axis only.
TEST_F(ModelViewWindow, MouseDragsFollowTheirModifiers) {
    struct TCase {
        const char* Name;
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Mods;
        double TiltX, TurnZ; // expected rotation after a rotating drag
        bool PanY;           // the pan moves the view vertically
    } cases[] = {
        {"left", Qt::LeftButton, Qt::NoModifier, 339, 48, false},
        {"left Shift", Qt::LeftButton, Qt::ShiftModifier, 315, 48, false},
        {"left Ctrl", Qt::LeftButton, Qt::ControlModifier, 339, 0, false},
        {"right Shift", Qt::RightButton, Qt::ShiftModifier, 315, 48, false},
        {"right Ctrl", Qt::RightButton, Qt::ControlModifier, 339, 0, false},
        {"middle", Qt::MiddleButton, Qt::NoModifier, 315, 0, true},
        {"middle Shift", Qt::MiddleButton, Qt::ShiftModifier, 315, 0, false},
    };
    // One pixel turns by 240 / 300 = 0.8 degrees, so 60 pixels give 48 and 30 give 24. The cleared
    // camera starts at a tilt of 315, hence 315 + 24 = 339, or 315 where the tilt is kept.
    for (const TCase& c : cases) {
        TSizedViewer v;
        TKelVM00Form& f = v.f;
        // The expected angles rest on this height, so a different one stops the test here instead
        // of giving puzzling angles.
        ASSERT_EQ(f.VMCtrl().ImageHeight(), 300);
        QTest::mousePress(f.GLPanel, c.Button, c.Mods, QPoint(100, 100));
        QTest::mouseEvent(QTest::MouseMove, f.GLPanel, Qt::NoButton, c.Mods, QPoint(160, 130));
        EXPECT_TRUE(f.VMCtrl().IsDown()) << c.Name;
        EXPECT_NEAR(f.VMCtrl().MRotate().x, c.TiltX, 1e-9) << c.Name;
        EXPECT_NEAR(f.VMCtrl().MRotate().z, c.TurnZ, 1e-9) << c.Name;
        if (c.Button == Qt::MiddleButton) {
            // The pointer went right and the view point goes left, which moves the model to the
            // right on screen.
            EXPECT_LT(f.VMCtrl().VPoint().x, 0) << c.Name << ": the model follows the pointer";
            // The drag is 60 across and 30 down, so with Shift the horizontal axis wins and y must
            // stay exactly 0.
            EXPECT_EQ(f.VMCtrl().VPoint().y != 0, c.PanY) << c.Name;
        }
        QTest::mouseRelease(f.GLPanel, c.Button, c.Mods, QPoint(160, 130));
        EXPECT_FALSE(f.VMCtrl().IsDown()) << c.Name;
    }
}

TEST_F(ModelViewWindow, RightOrMiddleDoubleClickResetsTheCamera) {
    const struct {
        Qt::MouseButton Button;
        bool Resets;
    } cases[] = {{Qt::RightButton, true}, {Qt::MiddleButton, true}, {Qt::LeftButton, false}};
    for (const auto& c : cases) {
        TSizedViewer v;
        TKelVM00Form& f = v.f;
        // Zoom, rotation and position are all moved away from their initial values, so a reset
        // that forgets one of them shows. The left button must leave all three as set here.
        f.VMCtrl().SetZoomFact(250);
        f.VMCtrl().SetMRotate({300, 10, 40});
        f.VMCtrl().SetVPoint({5, 6, 0});
        QTest::mouseDClick(f.GLPanel, c.Button, Qt::NoModifier, QPoint(100, 100));
        // A further release, so no button counts as held when IsDown is checked.
        QTest::mouseRelease(f.GLPanel, c.Button, Qt::NoModifier, QPoint(100, 100));
        EXPECT_EQ(f.VMCtrl().ZoomFact(), c.Resets ? 100 : 250) << int(c.Button);
        EXPECT_EQ(f.VMCtrl().MRotate(), (c.Resets ? TVMPoint{315, 0, 0} : TVMPoint{300, 10, 40}))
            << int(c.Button);
        EXPECT_EQ(f.VMCtrl().VPoint(), (c.Resets ? TVMPoint{} : TVMPoint{5, 6, 0})) << int(c.Button);
        EXPECT_FALSE(f.VMCtrl().IsDown());
    }
}

void Wheel(QWidget* w, QPoint angle) {
    const QPointF pos(200, 150);
    // The pixel delta is left empty and just the angle delta is filled, as with a plain mouse
    // wheel. The position is the centre of the 400 x 300 panel.
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// The wheel zooms per notch (viewer/roadview/ui/tests/WheelZoomCases.h).
TEST_F(ModelViewWindow, WheelZoomsPerNotch) {
    for (const test::TWheelZoomCase& c : test::WheelZoomCases()) {
        // A new window per case starts with fresh wheel state; within a case the same window takes
        // all events, so earlier movements count towards later ones.
        TSizedViewer v;
        TKelVM00Form& f = v.f;
        f.VMCtrl().SetZoomFact(c.Start);
        for (size_t i = 0; i < c.Deltas.size(); ++i) {
            Wheel(f.GLPanel, c.Deltas[i]);
            EXPECT_EQ(f.VMCtrl().ZoomFact(), c.Zooms[i]) << c.Name << " event " << i;
        }
    }
}

// Key shortcuts need the active window, which needs a shown panel.
bool ShowActive(QWidget& w) {
    // Returns false when the window is not exposed or cannot be made active, so a caller can skip
    // its test instead of failing it.
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    return kel::testing::ActivateWindowOf(&w);
}

TEST_F(ModelViewWindow, ViewKeysTurnAndPresetTheCamera) {
    struct TCase {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        TVMPoint Rotate;
        int Zoom, HeightFact;
    } cases[] = {
        // about the third axis by 5 degrees either way
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, {300, 5, 40}, 250, 500},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, {300, 355, 40}, 250, 500},
        // preset views: plan and front
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, {0, 0, 0}, 100, 500},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, {270, 0, 0}, 100, 500},
        // the initial view, with the height factor
        {"Home", Qt::Key_Home, Qt::NoModifier, {315, 0, 0}, 100, 100},
    };
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    TSizedViewer v;
    TKelVM00Form& f = v.f;
    if (!ShowActive(f))
        GTEST_SKIP() << "no active window on this platform";
    for (const TCase& c : cases) {
        // Restored before each key, as the previous case changed it. Starting at 0, five degrees
        // down wraps to 355. The presets return the zoom to 100 but keep the height factor 500;
        // plain Home resets both.
        f.VMCtrl().SetZoomFact(250);
        f.VMCtrl().SetMRotate({300, 0, 40});
        f.SetHeightFactor(500, false);
        QTest::keyClick(f.GLPanel, c.Key, c.Mods);
        EXPECT_NEAR(f.VMCtrl().MRotate().x, c.Rotate.x, 1e-9) << c.Name;
        EXPECT_NEAR(f.VMCtrl().MRotate().y, c.Rotate.y, 1e-9) << c.Name;
        EXPECT_NEAR(f.VMCtrl().MRotate().z, c.Rotate.z, 1e-9) << c.Name;
        EXPECT_EQ(f.VMCtrl().ZoomFact(), c.Zoom) << c.Name;
        EXPECT_EQ(f.VMCtrl().HeightFact(), c.HeightFact) << c.Name;
    }
    f.close();
}

TEST_F(ModelViewWindow, PresetViewsOfTheMenuAndTheViewBox) {
    TSizedViewer v;
    TKelVM00Form& f = v.f;
    f.VMCtrl().SetMRotate({300, 0, 40});
    f.VMCtrl().SetZoomFact(250);
    f.Action("miVMClear")->trigger();
    EXPECT_EQ(f.VMCtrl().MRotate(), (TVMPoint{0, 0, 0})) << "the plan view";
    EXPECT_EQ(f.VMCtrl().ZoomFact(), 100);
    // The hidden box: "平面", "正面", "背面", "側面（左）", "側面（右）", "左上前方" ...
    auto* box = qobject_cast<QComboBox*>(f.Control("ViewComBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isHidden());
    ASSERT_EQ(box->count(), 9);
    EXPECT_EQ(box->itemText(3).toStdString(), "側面（左）");
    const struct {
        int Index;
        TVMPoint Rotate;
    } presets[] = {{2, {270, 0, 180}}, {3, {270, 0, 90}}, {8, {315, 0, 225}}, {0, {0, 0, 0}}};
    // The box reacts to a change of its index. Index 0 comes after 8, so it is a real change
    // whatever the box showed at first.
    for (const auto& p : presets) {
        f.VMCtrl().SetZoomFact(250);
        box->setCurrentIndex(p.Index);
        EXPECT_EQ(f.VMCtrl().MRotate(), p.Rotate) << p.Index;
        EXPECT_EQ(f.VMCtrl().ZoomFact(), 100) << p.Index;
    }
}

TEST_F(ModelViewWindow, MagnificationMenuItemsSetTheBoxAndRebuild) {
    TPhotoViewer v;
    TKelVM00Form& f = v.f;
    auto* magni = static_cast<QComboBox*>(f.Control("cbxRstMagni"));
    const struct {
        const char* Item;
        int Index, Percent;
    } cases[] = {{"miRstMagni100", 0, 100}, {"miRstMagni50", 1, 50}, {"miRstMagni25", 2, 25}};
    for (const auto& c : cases) {
        // Taken anew for each item. Consecutive items differ in magnification, so each must cost
        // exactly one rebuild, not one for the menu and another for the box it sets.
        const int built = f.BuildCount();
        f.Action(c.Item)->trigger();
        EXPECT_TRUE(f.Action(c.Item)->isChecked()) << c.Item;
        EXPECT_EQ(magni->currentIndex(), c.Index) << c.Item;
        EXPECT_EQ(magni->property("tag").toInt(), c.Index) << c.Item;
        EXPECT_EQ(f.RstMagni(), c.Percent) << c.Item;
        EXPECT_EQ(f.RstList().RstMagni(), c.Percent) << c.Item << ": the photos prepared again";
        EXPECT_EQ(f.BuildCount(), built + 1) << c.Item << ": one rebuild";
    }
}

// ヘルプ(&H) → バージョン情報(&A) shows the about box with the program's
// version; Esc closes it. (The item is chosen as the menu chooses it:
// the window's OpenGL panel is not shown off-screen.)
TEST_F(ModelViewWindow, TheHelpMenusAboutItemShowsTheAboutBox) {
    TSizedViewer v;
    TKelVM00Form& f = v.f;
    QAction* about = f.Action("miAbout");
    ASSERT_NE(about, nullptr);
    // InitForm was not called: the window starts in browser mode, where the item is offered.
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isEnabled());
    bool shown = false;
    QString version;
    // The about box is modal: it is looked at and closed from the timer.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The name is checked so that Esc does not go to some other modal window.
        if (box && box->objectName() == QStringLiteral("TBRWAbout")) {
            shown = true;
            // The version is read before Esc, because the box may no longer exist once it is
            // closed.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("lblVersion")))
                version = label->text();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    // A repeating timer: a tick that comes before the box is active finds nothing, and the next
    // one tries again.
    poll.start(30);
    // Returns once the box is closed, so the result is complete when the timer stops.
    about->trigger();
    poll.stop();
    ASSERT_TRUE(shown) << "no about box";
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed with Esc";
}

} // namespace
