#include "engine/glview/ViewModelCtrl.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>

namespace kel {
namespace {

// A panel of a given size that never draws: the control only reads its size.
class TSizedPanel : public TGLPanelBase {
public:
    TSizedPanel(int w, int h) : W(w), H(h) {}
    int ClientWidth() const override { return W; }
    int ClientHeight() const override { return H; }
    void MakeCurrent() override {}
    void ReleaseContext() override {}
    void DestroyRC() override {}
    void PaintOpenGL() override { ++Paints; }
    int W, H, Paints = 0;
};

struct ViewModelFixture : ::testing::Test {
    TSizedPanel Panel{400, 200};
    TViewModelCtrl Ctrl;
    void SetUp() override {
        Ctrl.Init(&Panel);
        Ctrl.SetViewData(100.0, 50.0, 20.0);
        Ctrl.ClearViewModel();
    }
};

TEST_F(ViewModelFixture, ClearedViewCoversTheModelAtThePanelAspect) {
    const auto& vs = Ctrl.ViewModel().VSpace;
    // Half extent 100 in plan, widened by the aspect 2 on the long side.
    EXPECT_DOUBLE_EQ(vs[0], -200.0);
    EXPECT_DOUBLE_EQ(vs[1], 200.0);
    EXPECT_DOUBLE_EQ(vs[2], -100.0);
    EXPECT_DOUBLE_EQ(vs[3], 100.0);
    EXPECT_DOUBLE_EQ(Ctrl.AreaSize()[0], 400.0);
    EXPECT_DOUBLE_EQ(Ctrl.AreaSize()[1], 200.0);
    EXPECT_EQ(Ctrl.ZoomFact(), 100);
    EXPECT_EQ(Ctrl.MRotate(), (TVMPoint{315.0, 0.0, 0.0}));
    // A tall panel divides bottom and top instead.
    Panel.W = 100;
    Panel.H = 400;
    Ctrl.OnResize();
    EXPECT_DOUBLE_EQ(Ctrl.ViewModel().VSpace[0], -100.0);
    EXPECT_DOUBLE_EQ(Ctrl.ViewModel().VSpace[3], 400.0);
}

TEST_F(ViewModelFixture, ZoomStepsStayInsideTheirRange) {
    struct Case {
        int start, mode, expect;
        bool changed;
    } cases[] = {
        {100, 1, 135, true},     {100, -1, 74, true}, {1, 1, 2, true},      {99999, 1, 99999, false},
        {80000, 1, 99999, true}, {2, -1, 1, true},    {1, -1, 1, false},    {135, -1, 100, true},
        {3, 1, 4, true},         {500, 0, 100, true}, {100, 0, 100, false},
    };
    for (const auto& c : cases) {
        Ctrl.SetZoomFact(c.start);
        EXPECT_EQ(Ctrl.ChgZoomFact(c.mode), c.changed) << c.start << " " << c.mode;
        EXPECT_EQ(Ctrl.ZoomFact(), c.expect) << c.start << " " << c.mode;
    }
    // No zoom while a drag runs.
    Ctrl.SetZoomFact(100);
    Ctrl.StMouseDown(TMouseButton::mbLeft, 0, 10, 10);
    EXPECT_FALSE(Ctrl.ChgZoomFact(1));
    EXPECT_EQ(Ctrl.ZoomFact(), 100);
}

TEST_F(ViewModelFixture, PresetViewsResetAndTurn) {
    const TVMPoint expect[10] = {{0, 0, 0},    {270, 0, 0},   {270, 0, 180}, {270, 0, 90},  {270, 0, 270},
                                 {315, 0, 45}, {315, 0, 135}, {315, 0, 315}, {315, 0, 225}, {315, 0, 0}};
    for (int m = 0; m < 10; ++m) {
        Ctrl.SetZoomFact(777);
        Ctrl.SetVPoint({5, 6, 7});
        const int paints = Panel.Paints;
        Ctrl.OnViewRotate(m);
        EXPECT_EQ(Ctrl.MRotate(), expect[m]) << m;
        EXPECT_EQ(Ctrl.ZoomFact(), 100);
        EXPECT_EQ(Ctrl.VPoint(), TVMPoint{});
        EXPECT_EQ(Panel.Paints, paints + 1);
    }
    Ctrl.SetFixAngle(30.0);
    Ctrl.OnViewRotate(42);
    EXPECT_EQ(Ctrl.MRotate(), (TVMPoint{315, 0, 30}));
}

TEST_F(ViewModelFixture, StepRotationAndMovement) {
    Ctrl.OnViewRotate(0);
    // The tilt shaft is limited: from plan view the odd mode tilts towards
    // the horizontal view (270) and stops there; the even mode goes back.
    for (int i = 0; i < 30; ++i)
        Ctrl.OnRotate(3);
    EXPECT_NEAR(Ctrl.MRotate().x, 270.0, 1e-9);
    Ctrl.OnRotate(2);
    EXPECT_NEAR(Ctrl.MRotate().x, 275.0, 1e-9);
    for (int i = 0; i < 30; ++i)
        Ctrl.OnRotate(2);
    EXPECT_NEAR(Ctrl.MRotate().x, 0.0, 1e-9);
    // Turning about Z wraps through one turn: +5 per even mode, -5 per odd one.
    Ctrl.OnRotate(1);
    EXPECT_NEAR(Ctrl.MRotate().z, 355.0, 1e-9);
    Ctrl.OnRotate(0);
    Ctrl.OnRotate(0);
    EXPECT_NEAR(Ctrl.MRotate().z, 5.0, 1e-9);
    // A move is a twentieth of the smaller area side at the zoom.
    Ctrl.SetZoomFact(200);
    Ctrl.SetVPoint({});
    Ctrl.ChgViewModel(37, false);
    EXPECT_DOUBLE_EQ(Ctrl.VPoint().x, -200.0 / 20.0 / 2.0);
    Ctrl.ChgViewModel(40, false);
    EXPECT_DOUBLE_EQ(Ctrl.VPoint().y, -5.0);
    Ctrl.ChgViewModel(65, false); // not an arrow
    EXPECT_DOUBLE_EQ(Ctrl.VPoint().y, -5.0);
}

TEST_F(ViewModelFixture, DragRotationKeepsTheTiltBetweenPlanAndHorizontal) {
    Ctrl.OnViewRotate(0);
    Ctrl.StMouseDown(TMouseButton::mbLeft, 0, 100, 100);
    EXPECT_TRUE(Ctrl.Rotating());
    // Down the panel from plan view would tilt past plan view: held at 0.
    Ctrl.MouseMove(0, 100, 150);
    EXPECT_NEAR(Ctrl.MRotate().x, 0.0, 1e-9);
    // A quarter of the height upwards is 60 degrees of tilt.
    Ctrl.MouseMove(0, 100, 50);
    EXPECT_NEAR(Ctrl.MRotate().x, 300.0, 1e-9);
    // The whole height upwards would pass the horizontal view: 270.
    Ctrl.MouseMove(0, 100, -100);
    EXPECT_NEAR(Ctrl.MRotate().x, 270.0, 1e-9);
    // Shift keeps the tilt, so only the turn follows.
    Ctrl.MouseMove(ssShift, 150, 0);
    EXPECT_NEAR(Ctrl.MRotate().x, 0.0, 1e-9);
    EXPECT_NEAR(Ctrl.MRotate().z, 60.0, 1e-9);
    Ctrl.EdMouseDown(TMouseButton::mbLeft, 0, 0, 0);
    EXPECT_FALSE(Ctrl.IsDown());
}

TEST_F(ViewModelFixture, CancelledDragRestoresTheStartView) {
    Ctrl.SetZoomFact(300);
    Ctrl.SetVPoint({12.5, -3.25, 0});
    Ctrl.SetMRotate({300, 0, 40});
    const TViewModelRec before = Ctrl.ViewModel();
    Ctrl.StMouseDown(TMouseButton::mbRight, 0, 50, 60);
    Ctrl.MouseMove(0, 170, 10);
    EXPECT_NE(Ctrl.ViewModel(), before);
    Ctrl.BrkMouseDown();
    EXPECT_EQ(Ctrl.ViewModel(), before);
    EXPECT_FALSE(Ctrl.IsDown());
    // Middle drags pan by the pointer offset over the area at the zoom.
    Ctrl.StMouseDown(TMouseButton::mbMiddle, 0, 0, 0);
    Ctrl.MouseMove(0, 40, 20);
    EXPECT_DOUBLE_EQ(Ctrl.VPoint().x, 12.5 - 0.1 * 400.0 / 3.0);
    EXPECT_DOUBLE_EQ(Ctrl.VPoint().y, -3.25 + 0.1 * 200.0 / 3.0);
    // With Shift only the dominant axis moves.
    Ctrl.MouseMove(ssShift, 40, 100);
    EXPECT_DOUBLE_EQ(Ctrl.VPoint().x, 12.5);
    Ctrl.BrkMouseDown();
}

TEST_F(ViewModelFixture, DoubleClicksResetOrRotate) {
    Ctrl.SetZoomFact(400);
    Ctrl.SetMRotate({280, 0, 10});
    Ctrl.StMouseDown(TMouseButton::mbRight, ssDouble, 5, 5);
    EXPECT_FALSE(Ctrl.IsDown());
    EXPECT_EQ(Ctrl.ZoomFact(), 100);
    EXPECT_EQ(Ctrl.MRotate(), (TVMPoint{315, 0, 0}));
    Ctrl.StMouseDown(TMouseButton::mbLeft, ssDouble, 5, 5);
    EXPECT_TRUE(Ctrl.Rotating());
}

TEST(ViewModelCtrl, ClipboardValueTexts) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {1234.5, "1234.5"},
        {2.0, "2.0"},
        {-0.25, "-0.25"},
        {315.0, "315.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {std::numeric_limits<double>::infinity(), "0.0"},
        {-std::numeric_limits<double>::infinity(), "0.0"},
        {0.1, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TViewModelCtrl::ViewValueText(c.v), c.text) << c.v;
}

TEST(ViewModelCtrl, ClipboardRoundTripAndDefaults) {
    TViewModelCtrl a;
    a.SetZoomFact(512);
    a.SetVPoint({-1234.125, 77.5, 0});
    a.SetMRotate({300, 0, 12.75});
    std::vector<std::string> list{"Other=1", "ZoomFact=3"};
    a.ViewDataToClipBord(list);
    EXPECT_EQ(list.size(), 8u) << "an existing value is replaced, others kept";
    EXPECT_EQ(list[0], "Other=1");
    EXPECT_EQ(list[1], "ZoomFact=512");
    TViewModelCtrl b;
    b.ViewDataFromClipBord(list);
    EXPECT_EQ(b.ZoomFact(), 512);
    EXPECT_EQ(b.VPoint(), a.VPoint());
    EXPECT_EQ(b.MRotate(), a.MRotate());
    b.ViewDataFromClipBord({"ZoomFact=abc", "VPoint.x=1e", "MRotate.z=45"});
    EXPECT_EQ(b.ZoomFact(), 100);
    EXPECT_EQ(b.VPoint(), TVMPoint{});
    EXPECT_EQ(b.MRotate(), (TVMPoint{0, 0, 45}));
}

// The model point under a pixel, through the matrices the control loads.
void ModelPointAt(double px, double py, int h, double& x, double& y) {
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double z = 0;
    // Plan view: the model plane z = 0 lies at depth 0.5 of the volume.
    gluUnProject(px, h - py, 0.5, mv, pr, vp, &x, &y, &z);
}

TEST(ViewModelCtrl, WheelZoomKeepsTheModelPointUnderThePointer) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL here";
    TOffscreenGLPanel panel(320, 200);
    TViewModelCtrl ctrl;
    ctrl.Init(&panel);
    ctrl.SetViewData(500.0, 300.0, 0.0);
    ctrl.OnViewRotate(0);
    ctrl.SetVPoint({40.0, -25.0, 0.0});
    ctrl.SetZoomFact(250);
    const int px = 250, py = 40;
    panel.MakeCurrent();
    ctrl.ResetViewModel();
    double x0, y0;
    ModelPointAt(px, py, 200, x0, y0);
    for (int step : {1, 1, -1, 1, -1, -1, -1}) {
        ASSERT_TRUE(ctrl.ChgZoomFactWheel(step, px, py));
        ctrl.ResetViewModel();
        double x1, y1;
        ModelPointAt(px, py, 200, x1, y1);
        EXPECT_NEAR(x1, x0, 1e-6 * 500) << ctrl.ZoomFact();
        EXPECT_NEAR(y1, y0, 1e-6 * 500) << ctrl.ZoomFact();
    }
    // The centre pixel shows the point looked at.
    double cx, cy;
    ModelPointAt(160, 100, 200, cx, cy);
    EXPECT_NEAR(cx, ctrl.VPoint().x, 1e-6 * 500);
    EXPECT_NEAR(cy, ctrl.VPoint().y, 1e-6 * 500);
    panel.ReleaseContext();
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The clipboard text under a locale whose decimal separator is a comma.
TEST(ViewModelCtrl, ViewParamClipTextIgnoresTheLocale) {
    const char* prev = std::setlocale(LC_ALL, nullptr);
    const std::string saved = prev ? prev : "C";
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE");
    TViewModelCtrl a;
    a.SetZoomFact(250);
    a.SetVPoint({1234.5, 2, std::numeric_limits<double>::quiet_NaN()});
    a.SetMRotate({315, 0, 45});
    const std::string t = ViewParamClipText(a);
    EXPECT_EQ(t, "3DViewParam=True\r\nZoomFact=250\r\nVPoint.x=1234.5\r\nVPoint.y=2.0\r\nVPoint.z=0.0\r\n"
                 "MRotate.x=315.0\r\nMRotate.y=0.0\r\nMRotate.z=45.0\r\n")
        << (german ? "German locale" : "C locale");
    TViewModelCtrl b;
    ASSERT_TRUE(ApplyViewParamClipText(b, t));
    EXPECT_EQ(b.ZoomFact(), 250);
    EXPECT_EQ(b.VPoint(), (TVMPoint{1234.5, 2, 0}));
    EXPECT_EQ(b.MRotate(), (TVMPoint{315, 0, 45}));
    std::setlocale(LC_ALL, saved.c_str());

    // "true" in any case with no values: zoom 100 and zeros.
    ASSERT_TRUE(ApplyViewParamClipText(b, "3DViewParam=true"));
    EXPECT_EQ(b.ZoomFact(), 100);
    EXPECT_EQ(b.VPoint(), TVMPoint{});
    EXPECT_EQ(b.MRotate(), TVMPoint{});
    // Any other text changes nothing.
    b.SetZoomFact(77);
    for (const char* other :
         {"", "hello", "3DViewParam=False\r\nZoomFact=5", "3DViewParam=truex", "ZoomFact=5"})
        EXPECT_FALSE(ApplyViewParamClipText(b, other)) << other;
    EXPECT_EQ(b.ZoomFact(), 77);
}

} // namespace
} // namespace kel
