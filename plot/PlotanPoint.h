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

// The integer floor of n / 100, for |n| below 2^40: n moved up by a
// multiple of 100 above that, divided without sign, and moved back.
inline std::int64_t FloorHundredth(std::int64_t n) noexcept {
    constexpr std::uint64_t kUp = std::uint64_t{100} << 40;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(n) + kUp) / 100) - (std::int64_t{1} << 40);
}
// DeviceInt(Round2(v)), the pixel of a device value, without a division:
// below 1e8 the rounded hundredths are an integer F = floor(v 100 + 0.5),
// F / 100 lies within a few last bits of k + r / 100 (F = 100 k + r), and
// so the pixel is k, or k + 1 from r = 50 on (where F / 100 = k + 0.5 is
// exact): floor((F + 50) / 100) in integers. Other values as DeviceInt and
// Round2 take them.
inline std::int32_t DevicePixel(double v) noexcept {
    if (!(std::fabs(v) < 1e8))
        return DeviceInt(Round2(v));
    const double u = v * 100.0 + 0.5;
    std::int64_t f = static_cast<std::int64_t>(u);
    f -= static_cast<double>(f) > u ? 1 : 0;
    return static_cast<std::int32_t>(FloorHundredth(f + 50));
}

// DeviceInt(Round2(v)) of a device value v when every value within e of it
// gives the same (false otherwise): v away from the values Round2 keeps as
// they are and from its rounding steps.
inline bool CertainDeviceInt(double v, double e, std::int32_t& out) noexcept {
    const double a = std::fabs(v);
    if (!(a > 1e-6 && a < 1e12))
        return false;
    const double u = v * 100.0 + 0.5;
    const double fl = FloorNear(u);
    const double frac = u - fl;
    const double tol = 100.0 * e + 1e-13 * std::fabs(u);
    if (!(frac > tol && frac < 1.0 - tol))
        return false;
    // As DevicePixel takes the rounded hundredths on.
    out = a < 1e8 ? static_cast<std::int32_t>(FloorHundredth(static_cast<std::int64_t>(fl) + 50))
                  : DeviceInt(fl / 100.0);
    return true;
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
    return {DevicePixel(dx), DevicePixel(dy)};
}

} // namespace kel::mgr
