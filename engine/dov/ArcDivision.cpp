#include "engine/dov/ArcDivision.h"

#include "core/base/Precision.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BSpline.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/roaddata/OrvLine.h"
#include "platform/sys/CBoundary.h"

#include <atomic>
#include <cmath>

namespace kel {

namespace {

std::atomic<TOrvLineToPolyLine> gOrvLineToPolyLine{nullptr};

// Divisions that would take more points than this are not made.
constexpr double kMaxOrvPoints = 1e7;

// The road data's element division, used while no other is installed.
void DivideOrvLine(int32_t mode, const TOrvLine2R* element, double step, TPolyLine* poly) {
    const TOrvLine2R& e = *element;
    const double values[12] = {e.dX,  e.dY,  e.dS,  e.dR1, e.dPara, e.dR2,
                               e.dL1, e.dD1, e.dL2, e.dD2, e.dSta1, e.dSta2};
    for (double v : values)
        if (!std::isfinite(v))
            return;
    if (e.nCurve < 1 || e.nCurve > 14 || !(step > 0) || !std::isfinite(step))
        return;
    if (e.nCurve != 1 && std::fabs(e.dSta2 - e.dSta1) / step > kMaxOrvPoints)
        return;
    TPolyLine* out = nullptr;
    OrvLineToPolyLine(mode, e, step, out);
    if (!out)
        return;
    *poly = *out;
    out->lpPoint = nullptr;
    FreeOrvMem(out);
}

// The most points one division makes; more counts as a failed allocation.
constexpr double kMaxArcPoints = 1 << 24;

void ClearPoly(TPolyLine& p) noexcept {
    p.nN = 0;
    p.lpPoint = nullptr;
}

} // namespace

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
    kel::CBoundaryVoid([&] { SetDivArcMode(mode); });
}

KEL_EXPORT std::int32_t brelGetDivArcMode() {
    return kel::CBoundary(0, [&] { return DivArcMode(); });
}

KEL_EXPORT void brelOrvLine2RToPolyLine(std::int32_t mode, const TOrvLine2R* element, double step,
                                        TPolyLine* poly) {
    kel::CBoundaryVoid([&] {
        TOrvLineToPolyLine proc = gOrvLineToPolyLine.load();
        if (!proc)
            proc = DivideOrvLine;
        if (!element || !poly)
            return;
        proc(mode, element, step, poly);
    });
}

} // extern "C"
