/*
 * Derives the shift, turn and scale that carry a drawing's grid points onto site coordinates. Line
 * or polyline figures are reduced to segment pairs whose intersections give grid points, and the
 * chosen method turns these points into a TGridAdjust. That record is the only thing passed on,
 * first to the confirmation text and then to the window's Filter. No state is kept here, so the
 * caller must see an empty refusal message before applying the record.
 */
#include "engine/subeditors/GridFitting.h"

#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <charconv>
#include <cmath>

namespace kel {

namespace {
// Six decimals whatever the locale.
std::string Fixed6(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}
} // namespace

bool InterLineCalc(TPointD s1, TPointD e1, TPointD s2, TPointD e2, bool virtualOk, TPointD& p) {
    double a1 = 0, L1 = 0, a2 = 0, L2 = 0;
    DirectionDistance(s1.dX, s1.dY, e1.dX, e1.dY, a1, L1);
    DirectionDistance(s2.dX, s2.dY, e2.dX, e2.dY, a2, L2);
    double x = 0, y = 0;
    const bool found = nubInterLined(2, s1.dX, s1.dY, a1, 0, s2.dX, s2.dY, a2, 0, &x, &y) == 0;
    double along = 0, off = 0;
    if (found)
        nubXY2Lcld(2, s1.dX, s1.dY, a1, x, y, &along, &off);
    if (found && (virtualOk || (along >= 0 && along <= L1))) {
        p = TPointD(x, y);
        return true;
    }
    p = TPointD(0, 0);
    return false;
}

bool InterFigures(const THeader* a, const THeader* b, bool virtualOk, TPointD& p) {
    p = TPointD(0, 0);
    if (!a || !b || !a->lpData || !b->lpData || a->nType != b->nType)
        return false;
    if (a->nType == BREL_LINE) {
        const auto* l1 = static_cast<const TLine*>(a->lpData);
        const auto* l2 = static_cast<const TLine*>(b->lpData);
        return InterLineCalc({l1->dX1, l1->dY1}, {l1->dX2, l1->dY2}, {l2->dX1, l2->dY1}, {l2->dX2, l2->dY2},
                             virtualOk, p);
    }
    if (a->nType == BREL_POLYLINE) {
        const auto* p1 = static_cast<const TPolyLine*>(a->lpData);
        const auto* p2 = static_cast<const TPolyLine*>(b->lpData);
        // Segment order decides the result, not nearness: the first pair that succeeds wins. A
        // polyline with fewer than two points has no segment and finds nothing.
        for (int32_t i = 0; i + 1 < p1->nN; ++i)
            for (int32_t j = 0; j + 1 < p2->nN; ++j) {
                const TPointX &a0 = p1->lpPoint[i], &a1 = p1->lpPoint[i + 1];
                const TPointX &b0 = p2->lpPoint[j], &b1 = p2->lpPoint[j + 1];
                if (InterLineCalc({a0.dX, a0.dY}, {a1.dX, a1.dY}, {b0.dX, b0.dY}, {b1.dX, b1.dY}, virtualOk,
                                  p))
                    return true;
            }
    }
    return false;
}

std::string GridAdjustment(int32_t method, TInputMode mode, TPointD G1, TPointD G2, TPointD N1, TPointD N2,
                           double length, double mag, TGridAdjust& out) {
    // Reset first, so a refusal or the exception leaves the neutral adjustment: no shift, no turn,
    // scale 1.
    out = TGridAdjust{};
    double ag = 0, lg = 0, an = 0, ln = 0;
    const char* same = mode == imLine ? "２つの交点座標が同一です" : "２つの指定座標が同一です";
    switch (method) {
    case kGridTwoPoints:
        DirectionDistance(G1.dX, G1.dY, G2.dX, G2.dY, ag, lg);
        DirectionDistance(N1.dX, N1.dY, N2.dX, N2.dY, an, ln);
        // Both lengths must be non-zero: lg is the divisor, and a zero ln would scale the drawing
        // to nothing. Grid points 100 apart with site points 200 apart give s = 2.
        if (lg < 1e-8)
            return same;
        if (ln < 1e-8)
            return "現地座標が同一です";
        out.s = ln / lg;
        out.r = an - ag;
        break;
    case kGridDistance:
        DirectionDistance(G1.dX, G1.dY, G2.dX, G2.dY, ag, lg);
        if (lg < 1e-8)
            return same;
        // Only the scale comes from the distance; r stays 0 and N2 is not used.
        out.s = length / lg;
        break;
    case kGridScale:
        out.s = mag;
        break;
    default:
        throw EKelError("未知の調整方法");
    }
    out.mx = N1.dX - G1.dX;
    out.my = N1.dY - G1.dY;
    return {};
}

std::string GridConfirmText(const TGridAdjust& a, bool irreversibleNotice) {
    // The angle is held in radians and shown in degrees, so r = π/2 prints as 90.000000.
    std::string text = "調整移動量 = " + Fixed6(a.mx) + ", " + Fixed6(a.my) +
                       "\r\n調整回転角 = " + Fixed6(a.r * 57.29577951308232) +
                       "\r\n調整倍率   = " + Fixed6(a.s);
    if (irreversibleNotice)
        text += "\r\n\r\nこの機能の実行結果は \"元に戻す\" を使用して\r\n以前の状態に戻す事ができません";
    return text;
}

int32_t GridPickModeStored(int32_t index) noexcept {
    return index == 3 ? 4 : index == 4 ? 3 : index;
}

void ApplyGridAdjust(TEditWindow& w, TPointD G1, const TGridAdjust& a) {
    w.Filter(G1.dX, G1.dY, a.mx, a.my, a.r, a.s);
}

} // namespace kel
