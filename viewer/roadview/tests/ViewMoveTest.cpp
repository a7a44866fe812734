#include "viewer/roadview/ViewMove.h"

#include "engine/glview/GLPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Matrix33, RotationsAndProducts) {
    TMatrix33 x, ax;
    x.xrot(0.3);
    ax.axisrot(0.3, 2.0, 0.0, 0.0);
    const double* a = &x.xx;
    const double* b = &ax.xx;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-15) << i;
    // z rotation by 90 degrees takes the x axis onto the y axis: column 0 is (0, 1, 0).
    TMatrix33 z;
    z.zrot(kPi / 2);
    EXPECT_NEAR(z.xx, 0.0, 1e-15);
    EXPECT_NEAR(z.yx, 1.0, 1e-15);
    // A rotation times its own transpose is the identity.
    TMatrix33 r, p;
    r.axisrot(1.1, 1.0, -2.0, 0.5);
    p.multInv(r, r);
    const double* q = &p.xx;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(q[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-14) << i;
    // In-place products: R(a) R(b) = R(a + b).
    TMatrix33 y1, y2, y3;
    y1.yrot(0.2);
    y2.yrot(0.5);
    y3.yrot(0.7);
    y1.mult(y2);
    EXPECT_NEAR(y1.xz, y3.xz, 1e-15);
    EXPECT_NEAR(y1.zx, y3.zx, 1e-15);
}

TEST(ViewMove, EyeAxisLooksAlongTheAnglesAndNeverPassesStraightUp) {
    TMatrix33 h, v, look;
    TViewPoint vp;
    vp.AngleH = 0.0; // north: survey X
    vp.AngleV = 0.4;
    UpdateEyeAxis(vp, h, v, look);
    // Row y: the direction (survey X, Y, Z), tilted up by AngleV.
    EXPECT_NEAR(look.yx, std::cos(0.4), 1e-15);
    EXPECT_NEAR(look.yy, 0.0, 1e-15);
    EXPECT_NEAR(look.yz, std::sin(0.4), 1e-15);
    // Row z is up, perpendicular to it.
    EXPECT_NEAR(look.yx * look.zx + look.yy * look.zy + look.yz * look.zz, 0.0, 1e-15);
    EXPECT_GT(look.zz, 0.0);
    vp.AngleH = kPi / 2; // east: survey Y
    vp.AngleV = 0.0;
    UpdateEyeAxis(vp, h, v, look);
    EXPECT_NEAR(look.yy, 1.0, 1e-15);
    struct Case {
        double in, out;
    } cases[] = {
        {2.0, kPi / 2}, {kPi, kPi / 2}, {4.0, 3 * kPi / 2}, {-0.5, 2 * kPi - 0.5}, {kPi / 2 + 1e-9, kPi / 2}};
    for (const auto& c : cases) {
        vp.AngleV = c.in;
        UpdateEyeAxis(vp, h, v, look);
        EXPECT_NEAR(vp.AngleV, c.out, 1e-12) << c.in;
    }
    // Turning up repeatedly stops at straight up.
    vp.AngleV = 0.0;
    for (int i = 0; i < 100; ++i) {
        StepViewPoint(vp, maTurnUp, 1.0, false);
        UpdateEyeAxis(vp, h, v, look);
    }
    EXPECT_NEAR(vp.AngleV, kPi / 2, 1e-12);
}

TEST(ViewMove, StepsOfTheViewpoint) {
    const double d = kTurnStep;
    struct Case {
        TMoveAction a;
        double x, y, z, h, v;
    } cases[] = {
        // From (100, 200, 10) looking east (AngleH pi/2): front is +Y, right is -X (south).
        {maFront, 100, 201, 10, kPi / 2, 0},        {maBack, 100, 199, 10, kPi / 2, 0},
        {maRight, 99, 200, 10, kPi / 2, 0},         {maLeft, 101, 200, 10, kPi / 2, 0},
        {maUp, 100, 200, 11, kPi / 2, 0},           {maDown, 100, 200, 9, kPi / 2, 0},
        {maTurnLeft, 100, 200, 10, kPi / 2 - d, 0}, {maTurnRight, 100, 200, 10, kPi / 2 + d, 0},
        {maTurnUp, 100, 200, 10, kPi / 2, d},       {maTurnDown, 100, 200, 10, kPi / 2, -d},
        {maTurnLeft45, 100, 200, 10, kPi / 4, 0},   {maTurnRight45, 100, 200, 10, 3 * kPi / 4, 0},
        {maTurnBack, 100, 200, 10, 3 * kPi / 2, 0},
    };
    for (const auto& c : cases) {
        TViewPoint vp{100, 200, 10, kPi / 2, 0, 0.25};
        StepViewPoint(vp, c.a, 1.0, false);
        EXPECT_NEAR(vp.eyeX, c.x, 1e-12) << int(c.a);
        EXPECT_NEAR(vp.eyeY, c.y, 1e-12) << int(c.a);
        EXPECT_NEAR(vp.eyeZ, c.z, 1e-12) << int(c.a);
        EXPECT_NEAR(vp.AngleH, c.h, 1e-12) << int(c.a);
        EXPECT_NEAR(vp.AngleV, c.v, 1e-12) << int(c.a);
        EXPECT_EQ(vp.AngleB, 0.25);
    }
    // In bird view "front" goes 1 m north whatever the direction.
    TViewPoint vp{100, 200, 10, 1.0, 0, 0};
    StepViewPoint(vp, maFront, 1.0, true);
    EXPECT_NEAR(vp.eyeX, 101.0, 1e-12);
    EXPECT_NEAR(vp.eyeY, 200.0, 1e-12);
}

TEST(ViewMove, KeysAndWheel) {
    struct Case {
        std::uint16_t key;
        TShiftState shift;
        int action; // -1 none
    } cases[] = {
        {VK_LEFT, 0, maLeft},
        {VK_LEFT, ssShift, maTurnLeft},
        {VK_LEFT, ssCtrl, maLeft},
        {VK_RIGHT, 0, maRight},
        {VK_RIGHT, ssShift, maTurnRight},
        {VK_UP, 0, maFront},
        {VK_UP, ssShift, maTurnUp},
        {VK_UP, ssCtrl, maUp},
        {VK_UP, ssShift | ssCtrl, maTurnUp},
        {VK_DOWN, 0, maBack},
        {VK_DOWN, ssShift, maTurnDown},
        {VK_DOWN, ssCtrl, maDown},
        {VK_PRIOR, 0, maUp},
        {VK_PRIOR, ssShift, maTurnLeft45},
        {VK_NEXT, ssCtrl, maDown},
        {VK_NEXT, ssShift, maTurnRight45},
        {VK_END, 0, -1},
        {VK_END, ssShift, maTurnBack},
        {VK_HOME, 0, -1},
        {65, 0, -1},
    };
    for (const auto& c : cases) {
        const auto a = KeyMoveAction(c.key, c.shift);
        EXPECT_EQ(a ? int(*a) : -1, c.action) << c.key << " " << int(c.shift);
    }
    EXPECT_EQ(WheelMoveAction(120, 0), maFront);
    EXPECT_EQ(WheelMoveAction(0, 0), maFront);
    EXPECT_EQ(WheelMoveAction(-120, 0), maBack);
    EXPECT_EQ(WheelMoveAction(120, ssShift), maLeft);
    EXPECT_EQ(WheelMoveAction(-1, ssShift), maRight);
    EXPECT_EQ(WheelMoveAction(5, ssCtrl), maUp);
    EXPECT_EQ(WheelMoveAction(-5, ssCtrl), maDown);
    EXPECT_EQ(WheelMoveAction(5, ssCtrl | ssShift), maTurnLeft);
    EXPECT_EQ(WheelMoveAction(-5, ssCtrl | ssShift), maTurnRight);
}

TEST(ViewMove, RightButtonDrags) {
    const TViewPoint start{100, 200, 10, 0.0, 0.1, 0};
    // A drag across the whole width turns by 180 degrees; upwards looks up.
    TViewPoint t = DragViewPoint(start, start, 1.0, -0.1, false, false, false);
    EXPECT_NEAR(t.AngleH, kPi, 1e-12);
    EXPECT_NEAR(t.AngleV, 0.1 + 0.1 * kPi, 1e-12);
    EXPECT_EQ(t.eyeX, 100.0);
    // Shift: dragging upwards moves forward (north here), right moves east.
    t = DragViewPoint(start, start, 0.1, -0.2, false, true, false);
    EXPECT_NEAR(t.eyeX, 120.0, 1e-9);
    EXPECT_NEAR(t.eyeY, 210.0, 1e-9);
    EXPECT_EQ(t.AngleH, 0.0);
    // Ctrl: across and up; upwards raises the eye.
    t = DragViewPoint(start, start, -0.05, -0.3, true, false, false);
    EXPECT_NEAR(t.eyeY, 195.0, 1e-9);
    EXPECT_NEAR(t.eyeZ, 40.0, 1e-9);
    // Bird view: Ctrl only raises and lowers; without it nothing moves.
    t = DragViewPoint(start, start, 0.5, 0.1, true, false, true);
    EXPECT_EQ(t.eyeY, 200.0);
    EXPECT_NEAR(t.eyeZ, 0.0, 1e-9);
    t = DragViewPoint(start, start, 0.5, 0.1, false, false, true);
    EXPECT_EQ(t.eyeX, start.eyeX);
    EXPECT_EQ(t.AngleH, start.AngleH);
}

class TFixedPanel : public TGLPanelBase {
public:
    int ClientWidth() const override { return 640; }
    int ClientHeight() const override { return 480; }
    void MakeCurrent() override {}
    void ReleaseContext() override {}
    void DestroyRC() override {}
    void PaintOpenGL() override {}
};

TEST(ViewMove, FreeViewStepsAndTheResetToTheFirstFrame) {
    TFixedPanel panel;
    TViewModelCtrl ctrl;
    ctrl.Init(&panel);
    ctrl.SetViewData(300, 200, 50);
    ctrl.ClearViewModel();
    const TInitialFreeView first{200, {1.5, -2.5, 0}, {315, 0, 45}};
    RestoreFreeView(ctrl, first);
    const TViewModelRec frame = ctrl.ViewModel();
    EXPECT_TRUE(StepFreeView(ctrl, maFront));
    EXPECT_EQ(ctrl.ZoomFact(), 270);
    EXPECT_TRUE(StepFreeView(ctrl, maTurnLeft));
    EXPECT_TRUE(StepFreeView(ctrl, maLeft));
    EXPECT_TRUE(StepFreeView(ctrl, maUp));
    EXPECT_FALSE(StepFreeView(ctrl, maTurnBack));
    EXPECT_NE(ctrl.ViewModel(), frame);
    RestoreFreeView(ctrl, first);
    EXPECT_EQ(ctrl.ViewModel(), frame);
    EXPECT_EQ(ctrl.ZoomFact(), 200);
}

} // namespace
} // namespace kel
