#pragma once
// The forward transform of the plotting library, world point to device
// pixel, inline: the library draws every point through it, and the
// renderer's device rectangles use the very same arithmetic.
#include "plot/Plotan.h"

#include <cmath>
#include <cstdint>

namespace kel::mgr {

// std::floor for values well inside the int64 range, without a library call.
inline double FloorNear(double v) noexcept {
    if (!(v > -4e18 && v < 4e18))
        return std::floor(v);
    const double t = static_cast<double>(static_cast<std::int64_t>(v));
    return t > v ? t - 1 : t;
}
// Floor(v + 0.5) as a device integer; far or non-finite values are clamped
// to +-1e9 first, so that differences of two device values still fit.
inline std::int32_t DeviceInt(double v) noexcept {
    constexpr double kFar = 1e9;
    if (std::isnan(v))
        return static_cast<std::int32_t>(kFar);
    const double f = FloorNear(v + 0.5);
    if (f > kFar)
        return static_cast<std::int32_t>(kFar);
    if (f < -kFar)
        return static_cast<std::int32_t>(-kFar);
    return static_cast<std::int32_t>(f);
}
// Rounds to two decimals, halves toward positive infinity.
inline double Round2(double v) noexcept {
    if (!std::isfinite(v) || std::fabs(v) < 1e-8 || std::fabs(v) > 1e13)
        return v;
    return FloorNear(v * 100.0 + 0.5) / 100.0;
}

// ---- transforms (world to device)
inline void ToDevice(const TMgrCtrl* c, double p, double q, double& dx, double& dy) noexcept {
    dx = p * c->dvpFact[0] + c->lvvZero[0] - c->lvpOffset[0];
    dy = q * c->dvpFact[1] + c->lvvZero[1] + c->nYOffset;
}
inline void ForwardMath(const TMgrCtrl* c, double x, double y, double& dx, double& dy) noexcept {
    const double ex = x - c->dZero[0], ey = y - c->dZero[1];
    const double s = c->dAngleSin, co = c->dAngleCos;
    ToDevice(c, ex * co - ey * s, ex * s + ey * co, dx, dy);
}
inline void ForwardCivil(const TMgrCtrl* c, double x, double y, double& dx, double& dy) noexcept {
    const double ex = x - c->dZero[0], ey = y - c->dZero[1];
    const double s = c->dAngleSin, co = c->dAngleCos;
    ToDevice(c, ex * s + ey * co, ex * co - ey * s, dx, dy);
}
inline void Forward(const TMgrCtrl* c, double x, double y, double& dx, double& dy) noexcept {
    if (c->nAxisType == 0)
        ForwardMath(c, x, y, dx, dy);
    else
        ForwardCivil(c, x, y, dx, dy);
}
inline gdi::TGdiPoint DevicePoint(const TMgrCtrl* c, double x, double y) noexcept {
    double dx, dy;
    Forward(c, x, y, dx, dy);
    return {DeviceInt(Round2(dx)), DeviceInt(Round2(dy))};
}

} // namespace kel::mgr
