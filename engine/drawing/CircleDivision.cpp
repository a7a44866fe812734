#include "engine/drawing/CircleDivision.h"

#include "core/base/Precision.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelFigure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace kel {

namespace {

std::atomic<int32_t> gDivArcMode{0};

// The most points one division makes; more counts as a failed allocation.
constexpr double kMaxArcPoints = 1 << 24;

void ClearPoly(TPolyLine& p) noexcept {
    p.nN = 0;
    p.lpPoint = nullptr;
}

} // namespace

void SetDivArcMode(int32_t mode) noexcept {
    gDivArcMode.store(mode);
}

int32_t DivArcMode() noexcept {
    return gDivArcMode.load();
}

int32_t ArcBaseCount(double r, bool fine) noexcept {
    const double a = std::fabs(r);
    if (!std::isfinite(a))
        return 0;
    if (a <= 0.5)
        return 4;
    if (a < 1)
        return 8;
    int32_t n = RoundInt(std::log10(a) * 4 + 8);
    if (fine && DivArcMode() == 0)
        n *= 10;
    return n;
}

int32_t ArcTotalCount(int32_t n, double sweep) noexcept {
    if (!std::isfinite(sweep) || sweep <= 0)
        return n;
    const double k = std::ceil(sweep / (kPI / 4));
    const double total = std::max(double(n) * k, double(n));
    return total > kMaxArcPoints ? -1 : static_cast<int32_t>(total);
}

bool ArcPoints(double cx, double cy, double cz, double r, double a1, double a2, int32_t count,
               TPolyLine& poly) {
    ClearPoly(poly);
    if (count < 0 || count > kMaxArcPoints)
        return false;
    if (count == 0)
        return true;
    try {
        TPolyLine fresh;
        AllocPolyLine(fresh, count);
        const TArcDivision d(cx, cy, cz, r, a1, a2, count);
        for (int32_t i = 0; i < count; ++i)
            fresh.lpPoint[i] = d.Point(i);
        poly = fresh;
        return true;
    } catch (...) {
        return false;
    }
}

bool CircleDivisionPlan(const TCircle& c, double r, int32_t& count, double& a1, double& a2) noexcept {
    const int32_t sizeMode = c.nMode & 0xFFFF;
    const int32_t n = ArcBaseCount(r, sizeMode == 0 || sizeMode == 1);
    if (n <= 0)
        return false;
    c.AngleRange(false, a1, a2);
    count = ArcTotalCount(n, a2 - a1);
    return count > 0 && count <= kMaxArcPoints;
}

void ArcPointsBox(double cx, double cy, double r, double a1, double a2, int32_t count,
                  double box[4]) noexcept {
    const TArcDivision d(cx, cy, 0, r, a1, a2, count);
    const double step = d.Step;
    bool first = true, nan = false;
    const auto take = [&](int64_t i) {
        const TPointX p = d.Point(i);
        const double x = p.dX, y = p.dY;
        nan = nan || std::isnan(x) || std::isnan(y);
        if (first) {
            box[0] = box[2] = x;
            box[1] = box[3] = y;
            first = false;
            return;
        }
        box[0] = std::min(box[0], x);
        box[2] = std::max(box[2], x);
        box[1] = std::min(box[1], y);
        box[3] = std::max(box[3], y);
    };
    // Point i lies at a1 + step i for i < count - 1, the last at a2, as
    // ArcPoints makes them. A coordinate's extreme over the points is at an
    // end or at a point beside a quarter-turn angle: cos and sin fall away
    // from their extremes by about step^2 / 2 between neighbours, far beyond
    // their rounding, and x = cx + r cos t rounds monotonically in cos t.
    const int32_t last = count - 1;
    const auto takeIndex = [&](int64_t i) {
        if (i >= 0 && i < last)
            take(i);
    };
    takeIndex(0);
    takeIndex(last - 1);
    take(last);
    if (count > 2 && std::isfinite(step) && step > 0 && std::isfinite(a1)) {
        const double q = kPI / 2;
        const double k0 = std::floor((a1 - step) / q), k1 = std::ceil((a2 + step) / q);
        for (double k = k0; k <= k1; k += 1) {
            const double i = std::floor((k * q - a1) / step);
            for (int64_t dd = -2; dd <= 3; ++dd)
                if (i + double(dd) >= 0 && i + double(dd) < double(last))
                    takeIndex(int64_t(i) + dd);
        }
    } else if (count > 2) {
        for (int32_t i = 0; i < last; ++i) // steps that are not finite: every point
            takeIndex(i);
    }
    if (nan)
        box[0] = box[1] = box[2] = box[3] = std::numeric_limits<double>::quiet_NaN();
}

bool CircleDivisionOf(const TCircle& c, TArcDivision& d) noexcept {
    d = TArcDivision();
    int32_t count = 0;
    double a1 = 0, a2 = 0;
    if (!CircleDivisionPlan(c, c.dR, count, a1, a2))
        return false;
    d = TArcDivision(c.dX, c.dY, c.dZ, c.dR, a1, a2, count);
    return true;
}

bool DivideCircleToPlotPoly(TCircle* c) {
    if (!c)
        return false;
    ClearPoly(c->PlotPoly);
    int32_t total = 0;
    double a1 = 0, a2 = 0;
    const int32_t sizeMode = c->nMode & 0xFFFF;
    const int32_t n = ArcBaseCount(c->dR, sizeMode == 0 || sizeMode == 1);
    if (n <= 0)
        return false;
    c->AngleRange(false, a1, a2);
    total = ArcTotalCount(n, a2 - a1);
    TPolyLine poly;
    if (!ArcPoints(c->dX, c->dY, c->dZ, c->dR, a1, a2, total, poly))
        return false;
    c->PlotPoly = poly;
    return true;
}

bool EnsureCircleDivision(TCircle* c) {
    if (!c)
        return false;
    if (DivisionDue(c->PlotPoly))
        DivideCircleToPlotPoly(c);
    return c->PlotPoly.nN > 0 && c->PlotPoly.lpPoint;
}

} // namespace kel
