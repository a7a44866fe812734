// Viewport, scale and the transforms between world and device.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

#include <algorithm>
#include <cstdlib>

namespace kel::mgr {

namespace {

void FromDevice(const TMgrCtrl* c, double dx, double dy, double& u, double& v) noexcept {
    u = (dx - c->lvvZero[0] + c->lvpOffset[0]) / c->dvpFact[0];
    v = (dy - c->lvvZero[1] - c->nYOffset) / c->dvpFact[1];
}

std::int32_t NonNegative(double v) noexcept {
    const std::int32_t i = DeviceInt(v);
    return i < 0 ? 0 : i;
}

std::int32_t AbsInt(std::int64_t v) noexcept {
    if (v < 0)
        v = -v;
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v);
}

} // namespace

void InverseMath(const TMgrCtrl* c, double dx, double dy, double& x, double& y) noexcept {
    double u, v;
    FromDevice(c, dx, dy, u, v);
    const double s = c->dAngleSin, co = c->dAngleCos;
    x = u * co + v * s + c->dZero[0];
    y = -u * s + v * co + c->dZero[1];
}

void InverseCivil(const TMgrCtrl* c, double dx, double dy, double& x, double& y) noexcept {
    double u, v;
    FromDevice(c, dx, dy, u, v);
    const double s = c->dAngleSin, co = c->dAngleCos;
    x = u * s + v * co + c->dZero[0];
    y = u * co - v * s + c->dZero[1];
}

void Inverse(const TMgrCtrl* c, double dx, double dy, double& x, double& y) noexcept {
    if (c->nAxisType == 0)
        InverseMath(c, dx, dy, x, y);
    else
        InverseCivil(c, dx, dy, x, y);
}

TGdiRect VisibleRect(const TMgrCtrl* c) noexcept {
    const std::int64_t vw = c->lvpPixel[0], vh = c->lvpPixel[1];
    if ((c->nModeFlag & 0xFF00) == 0)
        return {0, 0, AbsInt(vw), AbsInt(vh)};
    const std::int64_t devW = c->lvvPixel[0], devH = c->lvvPixel[1];
    const std::int64_t offX = c->lvpOffset[0], offY = c->lvpOffset[1];
    TGdiRect r;
    r.left = NonNegative(std::fabs(c->Margin[0] * c->dvvFact[0]) - static_cast<double>(offX));
    r.top = NonNegative(std::fabs(c->Margin[2] * c->dvvFact[1]) - static_cast<double>(devH - offY - vh));
    const std::int32_t rr =
        NonNegative(std::fabs(c->Margin[1] * c->dvvFact[0]) - static_cast<double>(devW - offX - vw));
    r.right = AbsInt(vw - rr);
    const std::int32_t bb = NonNegative(std::fabs(c->Margin[3] * c->dvvFact[1]) - static_cast<double>(offY));
    r.bottom = AbsInt(vh - bb);
    return r;
}

void UpdateTextDirection(TMgrCtrl* c) noexcept {
    double a = c->dvvAngle + c->dFontSeta;
    if (c->nAxisType != 0)
        a = kPi / 2 - a;
    c->Margin[4] = std::sin(kTwoPi - a);
    c->Margin[5] = std::cos(kTwoPi - a);
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrSetVVPort(TMgrCtrl* ctl, std::int32_t width, std::int32_t height) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->lvvPixel[0] = width;
        ctl->lvvPixel[1] = height;
        return -1;
    });
}

std::int32_t mgrSetVPort(TMgrCtrl* ctl, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->lvpOffset[0] = x;
        ctl->lvpOffset[1] = y;
        ctl->lvpPixel[0] = width;
        ctl->lvpPixel[1] = height;
        if (ctl->lvvPixel[1] < 0) {
            ctl->nYOffset = 0;
        } else {
            const std::int64_t last = static_cast<std::int64_t>(y) + height - 1;
            ctl->nYOffset = static_cast<std::int32_t>(std::clamp<std::int64_t>(last, INT32_MIN, INT32_MAX));
        }
        return -1;
    });
}

std::int32_t mgrSetVVSize(TMgrCtrl* ctl, double width, double height) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (!(width > 0) || !(height > 0))
            return 0;
        ctl->dvvSize[0] = width;
        ctl->dvvSize[1] = height;
        const double f = ctl->lvvPixel[0] / width;
        ctl->dvvFact[0] = f;
        ctl->dvvFact[1] = ctl->lvvPixel[1] >= 0 ? -f : f;
        return mgrSetScale(ctl, 1);
    });
}

std::int32_t mgrSetScale(TMgrCtrl* ctl, std::int32_t scale) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || scale == 0)
            return 0;
        const double f = 1000.0 / scale;
        ctl->dscFact[0] = ctl->dscFact[1] = f;
        ctl->dvpFact[0] = ctl->dvvFact[0] * f;
        ctl->dvpFact[1] = ctl->dvvFact[1] * f;
        const double px = ctl->dvpFact[0];
        double tol = std::fabs(px) <= 2.220446049250313e-16 ? 0.0 : 0.5 / px;
        if (!(tol >= 1e-6))
            tol = 1e-6;
        ctl->Margin[6] = tol;
        ctl->lScale = scale;
        return -1;
    });
}

std::int32_t mgrSetV0Point(TMgrCtrl* ctl, double paperX, double paperY, double worldX, double worldY,
                           double angle) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->lvvZero[0] = DeviceInt(paperX * ctl->dvvFact[0]);
        ctl->lvvZero[1] = DeviceInt(paperY * ctl->dvvFact[1]);
        ctl->dZero[0] = worldX;
        ctl->dZero[1] = worldY;
        ctl->dvvAngle = angle;
        ctl->dAngleSin = std::sin(angle);
        ctl->dAngleCos = std::cos(angle);
        UpdateTextDirection(ctl);
        return -1;
    });
}

std::int32_t mgrSetAxis(TMgrCtrl* ctl, std::int32_t axis) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->nAxisType = axis;
        UpdateTextDirection(ctl);
        return -1;
    });
}

std::int32_t mgrSetVVMargin(TMgrCtrl* ctl, double m1, double m2, double m3, double m4) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->Margin[0] = m1;
        ctl->Margin[2] = m2;
        ctl->Margin[1] = m3;
        ctl->Margin[3] = m4;
        return -1;
    });
}

std::int32_t mgrSetVVRect(TMgrRect* rect, TMgrCtrl* ctl) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!rect)
            return 0;
        if (!ctl) {
            *rect = {0, 0, 0, 0};
            return 0;
        }
        *rect = VisibleRect(ctl);
        return -1;
    });
}

std::int32_t mgrConvAxis_zmath(TMgrCtrl* ctl, double x, double y, double* dx, double* dy) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        double a, b;
        ForwardMath(ctl, x, y, a, b);
        if (dx)
            *dx = a;
        if (dy)
            *dy = b;
        return -1;
    });
}

std::int32_t mgrConvAxis_zcivil(TMgrCtrl* ctl, double x, double y, double* dx, double* dy) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        double a, b;
        ForwardCivil(ctl, x, y, a, b);
        if (dx)
            *dx = a;
        if (dy)
            *dy = b;
        return -1;
    });
}

std::int32_t mgrConvAxis(TMgrCtrl* ctl, double x, double y, double* dx, double* dy) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        return ctl->nAxisType == 0 ? mgrConvAxis_zmath(ctl, x, y, dx, dy)
                                   : mgrConvAxis_zcivil(ctl, x, y, dx, dy);
    });
}

std::int32_t mgrConvAxis1(TMgrCtrl* ctl, double x, double y, std::int32_t* dx, std::int32_t* dy) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        const TGdiPoint p = DevicePoint(ctl, x, y);
        if (dx)
            *dx = p.x;
        if (dy)
            *dy = p.y;
        return -1;
    });
}

std::int32_t mgrConvAxis2_zmath(TMgrCtrl* ctl, double dx, double dy, double* x, double* y) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        double a, b;
        InverseMath(ctl, dx, dy, a, b);
        if (x)
            *x = a;
        if (y)
            *y = b;
        return -1;
    });
}

std::int32_t mgrConvAxis2_zcivil(TMgrCtrl* ctl, double dx, double dy, double* x, double* y) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        double a, b;
        InverseCivil(ctl, dx, dy, a, b);
        if (x)
            *x = a;
        if (y)
            *y = b;
        return -1;
    });
}

std::int32_t mgrConvAxis2(TMgrCtrl* ctl, double dx, double dy, double* x, double* y) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        return ctl->nAxisType == 0 ? mgrConvAxis2_zmath(ctl, dx, dy, x, y)
                                   : mgrConvAxis2_zcivil(ctl, dx, dy, x, y);
    });
}

} // extern "C"
