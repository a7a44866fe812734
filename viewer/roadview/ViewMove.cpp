#include "viewer/roadview/ViewMove.h"

#include "core/values/ToleranceMath.h"
#include "platform/mathul/Mathul.h"

#include <numbers>

namespace kel {

namespace {
constexpr double kPi = std::numbers::pi;
}

void UpdateEyeAxis(TViewPoint& VP, TMatrix33& RotH, TMatrix33& RotV, TMatrix33& LookVect, double ShiftH,
                   double ShiftV) {
    double v = NormalizeRad(VP.AngleV);
    if (v >= kPi / 2 && v <= kPi)
        v = kPi / 2;
    else if (v >= kPi && v <= 3 * kPi / 2)
        v = 3 * kPi / 2;
    VP.AngleV = v;
    RotH.zrot(kPi / 2 - (VP.AngleH + ShiftH));
    RotV.xrot(-(VP.AngleV + ShiftV));
    TMatrix33 id;
    TMatrix33 h;
    h.mult(RotH, id);
    LookVect.mult(RotV, h);
}

namespace {

void MovePlan(TViewPoint& VP, double along, double across, bool BirdView) {
    const double a = BirdView ? 0.0 : VP.AngleH;
    double x = VP.eyeX, y = VP.eyeY;
    nubXY2Gbld(2, VP.eyeX, VP.eyeY, a, along, across, &x, &y);
    VP.eyeX = x;
    VP.eyeY = y;
}

} // namespace

void StepViewPoint(TViewPoint& VP, TMoveAction Action, double MovePitch, bool BirdView) {
    switch (Action) {
    case maLeft:
        MovePlan(VP, 0.0, -MovePitch, BirdView);
        break;
    case maRight:
        MovePlan(VP, 0.0, MovePitch, BirdView);
        break;
    case maFront:
        MovePlan(VP, MovePitch, 0.0, BirdView);
        break;
    case maBack:
        MovePlan(VP, -MovePitch, 0.0, BirdView);
        break;
    case maUp:
        VP.eyeZ += MovePitch;
        break;
    case maDown:
        VP.eyeZ -= MovePitch;
        break;
    case maTurnLeft:
        VP.AngleH -= kTurnStep;
        break;
    case maTurnRight:
        VP.AngleH += kTurnStep;
        break;
    case maTurnUp:
        VP.AngleV += kTurnStep;
        break;
    case maTurnDown:
        VP.AngleV -= kTurnStep;
        break;
    case maTurnLeft45:
        VP.AngleH -= kPi / 4;
        break;
    case maTurnRight45:
        VP.AngleH += kPi / 4;
        break;
    case maTurnBack:
        VP.AngleH += kPi;
        break;
    }
}

bool StepFreeView(TViewModelCtrl& Ctrl, TMoveAction Action) {
    switch (Action) {
    case maLeft:
        Ctrl.OnTranse(0);
        return true;
    case maRight:
        Ctrl.OnTranse(1);
        return true;
    case maFront:
        Ctrl.ChgZoomFact(1);
        return true;
    case maBack:
        Ctrl.ChgZoomFact(-1);
        return true;
    case maUp:
        Ctrl.OnTranse(2);
        return true;
    case maDown:
        Ctrl.OnTranse(3);
        return true;
    case maTurnLeft:
        Ctrl.OnRotate(0);
        return true;
    case maTurnRight:
        Ctrl.OnRotate(1);
        return true;
    case maTurnUp:
        Ctrl.OnRotate(2);
        return true;
    case maTurnDown:
        Ctrl.OnRotate(3);
        return true;
    default:
        return false;
    }
}

std::optional<TMoveAction> KeyMoveAction(std::uint16_t Key, TShiftState Shift) {
    const bool sh = Shift & ssShift, ct = Shift & ssCtrl;
    switch (Key) {
    case VK_LEFT:
        return sh ? maTurnLeft : maLeft;
    case VK_RIGHT:
        return sh ? maTurnRight : maRight;
    case VK_UP:
        return sh ? maTurnUp : ct ? maUp : maFront;
    case VK_DOWN:
        return sh ? maTurnDown : ct ? maDown : maBack;
    case VK_PRIOR:
        return sh ? maTurnLeft45 : maUp;
    case VK_NEXT:
        return sh ? maTurnRight45 : maDown;
    case VK_END:
        if (sh)
            return maTurnBack;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

TMoveAction WheelMoveAction(int Delta, TShiftState Shift) {
    const bool up = Delta >= 0;
    const bool sh = Shift & ssShift, ct = Shift & ssCtrl;
    if (sh && ct)
        return up ? maTurnLeft : maTurnRight;
    if (sh)
        return up ? maLeft : maRight;
    if (ct)
        return up ? maUp : maDown;
    return up ? maFront : maBack;
}

TViewPoint DragViewPoint(const TViewPoint& Start, const TViewPoint& Current, double fx, double fy, bool Ctrl,
                         bool Shift, bool BirdView) {
    TViewPoint vp = Current;
    if (Ctrl) {
        if (!BirdView) {
            double x = Start.eyeX, y = Start.eyeY;
            nubXY2Gbld(2, Start.eyeX, Start.eyeY, Current.AngleH, 0.0, 100.0 * fx, &x, &y);
            vp.eyeX = x;
            vp.eyeY = y;
        }
        vp.eyeZ = Start.eyeZ - 100.0 * fy;
        return vp;
    }
    if (BirdView)
        return vp;
    if (Shift) {
        double x = Start.eyeX, y = Start.eyeY;
        nubXY2Gbld(2, Start.eyeX, Start.eyeY, Current.AngleH, -100.0 * fy, 100.0 * fx, &x, &y);
        vp.eyeX = x;
        vp.eyeY = y;
        return vp;
    }
    vp.AngleH = NormalizeRad(Start.AngleH + kPi * fx);
    vp.AngleV = NormalizeRad(Start.AngleV - kPi * fy);
    return vp;
}

void RestoreFreeView(TViewModelCtrl& Ctrl, const TInitialFreeView& View) {
    Ctrl.ClearViewModel();
    Ctrl.SetVPoint(View.VPoint);
    Ctrl.SetZoomFact(View.ZoomFact);
    Ctrl.SetMRotate(View.MRotate);
}

} // namespace kel
