#include "engine/dov/ArcDivision.h"

#include "engine/base/Precision.h"
#include "engine/drawing/BSpline.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/values/ToleranceMath.h"

#include <atomic>
#include <cmath>

namespace kel {

namespace {

std::atomic<int32_t> gDivArcMode{0};
std::atomic<TOrvLineToPolyLine> gOrvLineToPolyLine{nullptr};

// The most points one division makes; more counts as a failed allocation.
constexpr double kMaxArcPoints = 1 << 24;

void ClearPoly(TPolyLine& p) noexcept {
    p.nN = 0;
    p.lpPoint = nullptr;
}

} // namespace

int32_t ArcBaseCount(double r, bool fine) noexcept {
    const double a = std::fabs(r);
    if (!std::isfinite(a))
        return 0;
    if (a <= 0.5)
        return 4;
    if (a < 1)
        return 8;
    int32_t n = RoundInt(std::log10(a) * 4 + 8);
    if (fine && gDivArcMode.load(std::memory_order_relaxed) == 0)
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

bool ArcPoints(double cx, double cy, double cz, double r, double a1, double a2, int32_t count, TPolyLine& poly) {
    ClearPoly(poly);
    if (count < 0 || count > kMaxArcPoints)
        return false;
    if (count == 0)
        return true;
    try {
        TPolyLine fresh;
        AllocPolyLine(fresh, count);
        const double step = count > 1 ? (a2 - a1) / (count - 1) : 0;
        for (int32_t i = 0; i < count - 1; ++i) {
            const double t = a1 + step * i;
            fresh.lpPoint[i] = TPointX(cx + r * std::cos(t), cy + r * std::sin(t), cz);
        }
        fresh.lpPoint[count - 1] = TPointX(cx + r * std::cos(a2), cy + r * std::sin(a2), cz);
        poly = fresh;
        return true;
    } catch (...) {
        return false;
    }
}

bool DivideCircleToPlotPoly(TCircle* c) {
    if (!c)
        return false;
    ClearPoly(c->PlotPoly);
    const int32_t sizeMode = c->nMode & 0xFFFF;
    const int32_t n = ArcBaseCount(c->dR, sizeMode == 0 || sizeMode == 1);
    if (n <= 0)
        return false;
    double a1, a2;
    c->AngleRange(false, a1, a2);
    const int32_t total = ArcTotalCount(n, a2 - a1);
    TPolyLine poly;
    if (!ArcPoints(c->dX, c->dY, c->dZ, c->dR, a1, a2, total, poly))
        return false;
    c->PlotPoly = poly;
    return true;
}

bool DivideEllipseToPlotPoly(TEllipse* e) {
    if (!e)
        return false;
    ClearPoly(e->PlotPoly);
    const double r = e->dR1 > e->dR2 ? e->dR1 : e->dR2;
    const int32_t n = ArcBaseCount(r, false);
    if (n <= 0)
        return false;
    double a1 = e->dS1, a2 = e->dS2;
    if (a1 > a2)
        a2 += k2PI;
    const int32_t total = ArcTotalCount(n, a2 - a1);
    // Unit-circle points, then scaled, turned and moved.
    TPolyLine poly;
    if (!ArcPoints(0, 0, e->dZ, 1, a1, a2, total, poly))
        return false;
    const double cr = std::cos(e->dRad), sr = std::sin(e->dRad);
    for (int32_t i = 0; i < poly.nN; ++i) {
        TPointX& p = poly.lpPoint[i];
        const double u = e->dR1 * p.dX, v = e->dR2 * p.dY;
        p.dX = e->dX + u * cr - v * sr;
        p.dY = e->dY + u * sr + v * cr;
    }
    e->PlotPoly = poly;
    return true;
}

bool DivideArcByTolerance(const TCircle* c, double tolerance, TPolyLine& poly) {
    ClearPoly(poly);
    if (!c)
        return false;
    double a1, a2;
    c->AngleRange(false, a1, a2);
    const double sweep = a2 - a1;
    const double r = std::fabs(c->dR);
    if (!std::isfinite(sweep) || !std::isfinite(r))
        return false;
    const double len = std::fabs(c->dR * sweep);
    const double e = ArcLenForChordTol(r, tolerance);
    const double byTol = e > 0 ? std::ceil(len / e) + 1 : 0;
    const double quarters = std::ceil(sweep / kPI2);
    const double total = std::max(byTol, 4 * quarters);
    if (!(total <= kMaxArcPoints))
        return false;
    return ArcPoints(c->dX, c->dY, c->dZ, c->dR, a1, a2, static_cast<int32_t>(total), poly);
}

void EllipseArcEndPoints(const TEllipse& e, TPointX& startPnt, TPointX& endPnt) {
    const double cr = std::cos(e.dRad), sr = std::sin(e.dRad);
    const auto at = [&](double t) {
        const double u = e.dR1 * std::cos(t), v = e.dR2 * std::sin(t);
        return TPointX(e.dX + u * cr - v * sr, e.dY + u * sr + v * cr, e.dZ);
    };
    startPnt = at(e.dS1);
    endPnt = at(e.dS2);
}

void NurbsToPlotPoints(int32_t order, double step, int32_t count, const TPointX* ctrl, int32_t& pointCount,
                       TPointX*& points) {
    TPolyLine out;
    EvaluateBSpline(order, step, count, ctrl, out);
    pointCount = out.nN;
    points = out.lpPoint;
}

void SetOrvLineToPolyLine(TOrvLineToPolyLine proc) noexcept {
    gOrvLineToPolyLine.store(proc);
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT void brelSetDivArcMode(std::int32_t mode) {
    gDivArcMode.store(mode);
}

KEL_EXPORT std::int32_t brelGetDivArcMode() {
    return gDivArcMode.load();
}

KEL_EXPORT void brelOrvLine2RToPolyLine(std::int32_t mode, const TOrvLine2R* element, double step, TPolyLine* poly) {
    TOrvLineToPolyLine proc = gOrvLineToPolyLine.load();
    if (!proc || !poly)
        return;
    try {
        proc(mode, element, step, poly);
    } catch (...) {
    }
}

} // extern "C"
