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

// DeviceInt(Round2(v)), the device integer of every drawn point, without
// the division by 100: with k = floor(100 v + 0.5) (Round2's own first
// step), Round2 gives the double nearest k / 100, and floor of that plus 0.5
// is floor((k + 50) / 100) in integers: for |v| <= 1e13 the two roundings
// move k / 100 + 0.5 by less than 0.002, while it lies at least 0.01 from an
// integer unless it is one (then every step is exact). Other values take
// the two steps as written.
inline std::int32_t RoundedDeviceInt(double v) noexcept {
    if (!(std::fabs(v) <= 1e13))
        return DeviceInt(Round2(v));
    const std::int64_t t = static_cast<std::int64_t>(FloorNear(v * 100.0 + 0.5)) + 50;
    const std::int64_t q = t / 100 - (t % 100 < 0 ? 1 : 0);
    constexpr std::int64_t kFar = 1000000000;
    return static_cast<std::int32_t>(q > kFar ? kFar : q < -kFar ? -kFar : q);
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
    return {RoundedDeviceInt(dx), RoundedDeviceInt(dy)};
}

} // namespace kel::mgr
