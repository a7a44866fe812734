// The extent accumulator, the scale that fits it on paper and the scale series.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

namespace kel::mgr {

// Accumulates a drawing's extents in the control and turns them into a plot scale and a centre
// point. LimPoint holds minimum x, minimum y, maximum x and maximum y, then the same four for the
// point turned by the control's angle. The extents must be reset before a new accumulation; the
// shape functions then reduce each shape to points that widen both boxes. The scale query reads
// the turned box and the centre query the unturned one. Scale rounding follows either a fixed
// series or a pitch held in the shared globals.
void LimAdd(TMgrCtrl* c, double x, double y) noexcept {
    double* L = c->LimPoint;
    const double u = x * c->dAngleCos - y * c->dAngleSin;
    const double v = x * c->dAngleSin + y * c->dAngleCos;
    // The stored bound is the first argument, so a NaN coordinate compares false and leaves the
    // bound as it was.
    L[0] = std::min(L[0], x);
    L[1] = std::min(L[1], y);
    L[2] = std::max(L[2], x);
    L[3] = std::max(L[3], y);
    L[4] = std::min(L[4], u);
    L[5] = std::min(L[5], v);
    L[6] = std::max(L[6], u);
    L[7] = std::max(L[7], v);
}

// All four corners are needed: two opposite ones would fix the unturned box, but not the turned
// one. The corners may come in any order.
void LimAddRect(TMgrCtrl* c, double x1, double y1, double x2, double y2) noexcept {
    LimAdd(c, x1, y1);
    LimAdd(c, x2, y1);
    LimAdd(c, x2, y2);
    LimAdd(c, x1, y2);
}

namespace {

// Steps run downwards. The closing 0 is a sentinel meaning that the next lower step lies in the
// decade below.
constexpr std::int32_t kSeries[10] = {200, 100, 75, 50, 40, 30, 25, 20, 10, 0};

std::int32_t ToScale(double v) noexcept {
    // Written as a negation so that NaN also gives 1. Both limits must come before the cast, which
    // is undefined for values out of range.
    if (!(v >= 1))
        return 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return static_cast<std::int32_t>(v);
}

// Type 0 gives the step at or above x, type 1 the step below it, and type 2 one step beyond type
// 0. Without a pitch, 120 gives 200, 100 and 250 respectively.
std::int32_t RoundScale(double x, std::int32_t type) noexcept {
    const std::int32_t pitch = Globals().scalePitch;
    if (pitch != 0) {
        if (std::isnan(x))
            return 1;
        // With a pitch of 50, 120 becomes 150, then 100 for type 1 or 200 for type 2. An exact
        // multiple still moves down for type 1: 100 gives 50.
        double s = std::ceil(x / pitch) * pitch;
        if (type == 1)
            s -= pitch;
        if (type == 2)
            s += pitch;
        if (s <= 0)
            s = 1;
        if (s > 2e9)
            s = 2e9;
        return static_cast<std::int32_t>(std::lround(s));
    }
    int k = type == 0 ? -1 : type == 1 ? 0 : type == 2 ? -2 : -1;
    // Rounding up from here could exceed 32 bits, so the value is capped and rounded down instead,
    // which gives 2000000000.
    if (k != 0 && x >= 2e9) {
        x = 2147483647.0;
        k = 0;
    }
    // Scales of 0 or less (and NaN) never reach the logarithm.
    if (!(x > 0))
        return 1;
    if (std::isinf(x))
        return 2147483647;
    // Leaves a two-digit mantissa: 120 gives e = 1 and m = 12, and the series is searched for m.
    int e = static_cast<int>(std::floor(std::log10(x))) - 1;
    const double m = std::ceil(x / std::pow(10.0, e));
    // Starting at 2 keeps i + k at 0 or above when k is -2.
    int i = 2;
    while (i < 9 && !(m > kSeries[i]))
        ++i;
    double h = kSeries[i + k];
    // Reached when m is exactly 10 and a lower step is wanted: 100 becomes 75 with e reduced to 0.
    if (k == 0 && h == 0) {
        h = 75;
        --e;
    }
    double r;
    if (e < -1)
        r = 1;
    else if (e == -1)
        r = h == 25 ? (type == 1 ? 2 : 3) : h == 75 ? (type == 1 ? 5 : 10) : std::floor(h * 0.1);
    else
        r = std::floor(h * std::pow(10.0, e));
    // Results below 10 cannot hold the halves 2.5 and 7.5, so by this point those steps have
    // become 2 or 5 for type 1, and 3 or 10 otherwise.
    return ToScale(r);
}

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrLimInit(TMgrCtrl* ctl) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        // Minimum slots get kEmptyMin, which the scale and centre queries later compare against to
        // recognise an empty extent.
        for (int i = 0; i < 8; ++i)
            ctl->LimPoint[i] = (i == 0 || i == 1 || i == 4 || i == 5) ? kEmptyMin : kEmptyMax;
        return -1;
    });
}

std::int32_t mgrLimPoint(TMgrCtrl* ctl, double x, double y) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        LimAdd(ctl, x, y);
        return -1;
    });
}

std::int32_t mgrLimRect(TMgrCtrl* ctl, double x1, double y1, double x2, double y2) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        LimAddRect(ctl, x1, y1, x2, y2);
        return -1;
    });
}

std::int32_t mgrLimLine(TMgrCtrl* ctl, double x1, double y1, double x2, double y2) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        LimAdd(ctl, x1, y1);
        LimAdd(ctl, x2, y2);
        return -1;
    });
}

std::int32_t mgrLimCircle(TMgrCtrl* ctl, double x, double y, double radius, double start, double end) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        double s = NormalizeRad(start), e = NormalizeRad(end);
        // Equal angles after normalising mean a full circle, not an empty arc.
        if (s == e) {
            LimAddRect(ctl, x - radius, y - radius, x + radius, y + radius);
            return -1;
        }
        const double r = std::fabs(radius);
        LimAdd(ctl, x + r * std::cos(s), y + r * std::sin(s));
        LimAdd(ctl, x + r * std::cos(e), y + r * std::sin(e));
        // An arc passing through angle zero is unrolled: 3π/2 to π/2 ends at 5π/2, so the loop
        // finds the bottom, right and top points. This is why it covers two turns of quarter
        // points.
        if (s > e)
            e += kTwoPi;
        for (int k = 0; k < 8; ++k) {
            const double f = k * kPi / 2;
            if (s <= f && f <= e) {
                switch (k % 4) {
                case 0:
                    LimAdd(ctl, x + r, y);
                    break;
                case 1:
                    LimAdd(ctl, x, y + r);
                    break;
                case 2:
                    LimAdd(ctl, x - r, y);
                    break;
                default:
                    LimAdd(ctl, x, y - r);
                    break;
                }
            }
        }
        return -1;
    });
}

std::int32_t mgrLimEllipse(TMgrCtrl* ctl, double x, double y, double a, double b, double start, double end,
                           double rotation) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        const double s = NormalizeRad(start), e = NormalizeRad(end);
        if (s == e) {
            // A square on the larger half axis holds the ellipse at any rotation, so the box may
            // be larger than the curve.
            const double m = std::max(a, b);
            LimAddRect(ctl, x - m, y - m, x + m, y + m);
            return -1;
        }
        for (const auto& p : EllipseArcPoints(ctl, x, y, a, b, s, e, rotation))
            LimAdd(ctl, p.X, p.Y);
        return -1;
    });
}

std::int32_t mgrGetLimScaleMgn(TMgrCtrl* ctl, double marginX, double marginY) {
    return kel::CBoundary(1000, [&]() -> std::int32_t {
        if (!ctl)
            return 1000;
        const double* L = ctl->LimPoint;
        const bool civil = ctl->nAxisType != 0;
        // A nonzero axis type swaps the turned axes, making the second one horizontal on paper.
        const double hMin = civil ? L[5] : L[4], hMax = civil ? L[7] : L[6];
        const double vMin = civil ? L[4] : L[5], vMax = civil ? L[6] : L[7];
        if (std::fabs(ctl->dvvSize[0]) <= 0 || std::fabs(ctl->dvvSize[1]) <= 0)
            return 1000;
        if (hMin == kEmptyMin || vMin == kEmptyMin)
            return 1000;
        const double hSpan = hMax - hMin, vSpan = vMax - vMin;
        // Only an extent flat in both directions is refused; a single straight line still gets its
        // scale from the other span.
        if (!(hSpan > 0) && !(vSpan > 0))
            return 1000;
        const double pw = ctl->dvvSize[0] - marginX, ph = ctl->dvvSize[1] - marginY;
        // A span of 100 on a size of 400 gives 250. The larger of the two ratios is used so that
        // both directions fit, and type 0 then never rounds it below the next step.
        const double sH = pw == 0 ? 1.0 : std::fabs(hSpan) * 1000.0 / std::fabs(pw);
        const double sV = ph == 0 ? 1.0 : std::fabs(vSpan) * 1000.0 / std::fabs(ph);
        return RoundScale(std::max(sH, sV), 0);
    });
}

std::int32_t mgrGetLimScale(TMgrCtrl* ctl) {
    return kel::CBoundary(1000, [&] { return mgrGetLimScaleMgn(ctl, 0, 0); });
}

std::int32_t mgrGetV0Axis(TMgrCtrl* ctl, double* x, double* y) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        // Failure also writes zeros, so callers don't keep old values. Either output pointer may
        // be null.
        const auto zero = [&] {
            if (x)
                *x = 0;
            if (y)
                *y = 0;
            return 0;
        };
        if (!ctl)
            return zero();
        const double* L = ctl->LimPoint;
        if (L[0] == kEmptyMin || L[1] == kEmptyMin)
            return zero();
        if (!(L[2] - L[0] > 0) && !(L[3] - L[1] > 0))
            return zero();
        // The centre comes from the unturned box: x from 10 to 30 gives 20.
        if (x)
            *x = (L[0] + L[2]) / 2;
        if (y)
            *y = (L[1] + L[3]) / 2;
        return -1;
    });
}

// The pitch is shared by all controls. Zero returns rounding to the series.
void mgrSetAutoScalePitch(std::int32_t pitch) {
    kel::CBoundaryVoid([&] { Globals().scalePitch = pitch; });
}

std::int32_t mgrGetAutoScalePitch() {
    return kel::CBoundary(0, [&] { return Globals().scalePitch; });
}

std::int32_t mgrGetRoundScale(double value, std::int32_t type) {
    return kel::CBoundary(0, [&] { return RoundScale(value, type); });
}

} // extern "C"
