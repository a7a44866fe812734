#include "engine/dxfimport/ImportCommon.h"

#include "core/values/ToleranceMath.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/canvas/NurbsPolyline.h"
#include "engine/drawing/BSpline.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kel {

bool SplineToPolyline(const std::vector<TPointX>& ctrl, std::vector<double> weights,
                      const std::vector<double>& knots, int32_t degree, int32_t steps, double capa,
                      int64_t line, TMesList& mes, TMakePolyline& out) {
    out.Clear();
    if (weights.size() != ctrl.size()) {
        if (!weights.empty())
            mes.Add("重みデータが不正(重みデータ無しとして扱います)");
        weights.assign(ctrl.size(), 1.0);
    }
    // The evaluator takes orders 2..10; a spline needs degree + 1 control points.
    const int64_t n = static_cast<int64_t>(ctrl.size());
    if (degree < 1 || degree > kMaxNurbsOrder - 1 || n < degree + 1 ||
        n + degree + 1 != static_cast<int64_t>(knots.size())) {
        mes.Add("制御点数とノット数が不整合です(" + std::to_string(line) + "行目)");
        return false;
    }
    NurbsToPolyline(out, steps, static_cast<int32_t>(n), ctrl.data(), weights.data(), degree + 1, knots);
    if (capa > 0)
        out.Simply(capa);
    return true;
}

TKnotSpacing KnotSpacingOfFlags(int32_t flags) {
    if (flags & 64)
        return TKnotSpacing::SqrtChord;
    if (flags & 128)
        return TKnotSpacing::Uniform;
    return TKnotSpacing::Chord;
}

namespace {

double Dist(const TPointX& a, const TPointX& b) {
    return std::sqrt((a.dX - b.dX) * (a.dX - b.dX) + (a.dY - b.dY) * (a.dY - b.dY) +
                     (a.dZ - b.dZ) * (a.dZ - b.dZ));
}
TPointX Axpy(const TPointX& a, double k, const TPointX& v) {
    return TPointX(a.dX + k * v.dX, a.dY + k * v.dY, a.dZ + k * v.dZ);
}
TPointX Unit(const TPointX& v) {
    const double l = std::sqrt(v.dX * v.dX + v.dY * v.dY + v.dZ * v.dZ);
    return l > 0 && std::isfinite(l) ? TPointX(v.dX / l, v.dY / l, v.dZ / l) : TPointX();
}
bool IsZero(const TPointX& v) {
    return v.dX == 0 && v.dY == 0 && v.dZ == 0;
}

// The knot parameters of the points: 0 and the accumulated spacing.
std::vector<double> KnotParameters(const std::vector<TPointX>& q, TKnotSpacing spacing) {
    std::vector<double> t(q.size(), 0);
    for (size_t k = 1; k < q.size(); ++k) {
        const double c = Dist(q[k - 1], q[k]);
        t[k] = t[k - 1] + (spacing == TKnotSpacing::Chord       ? c
                           : spacing == TKnotSpacing::SqrtChord ? std::sqrt(c)
                                                                : 1.0);
    }
    return t;
}

// The cubic through the points q0 .. qn at the parameters t, its knots
// 0 0 0 0 t1 .. t(n-1) T T T T, its control points P0 .. P(n+2) with the
// ends on the end points; at an end with a derivative d0 / d1 (not 0) the
// curve leaves with it, an end without one is free (no curvature). The
// unknowns P1 .. P(n+1) solve a tridiagonal system: the start condition,
// the curve through each inner point (three basis functions are not 0 at a
// knot), the end condition.
bool CubicThrough(const std::vector<TPointX>& q, const std::vector<double>& t, const TPointX& d0,
                  const TPointX& d1, std::vector<TPointX>& ctrl, std::vector<double>& knots) {
    const size_t n = q.size() - 1;
    for (size_t k = 1; k <= n; ++k)
        if (!(t[k] > t[k - 1]) || !std::isfinite(t[k]))
            return false;
    std::vector<double> U(4, 0.0);
    U.insert(U.end(), t.begin() + 1, t.end() - 1);
    U.insert(U.end(), 4, t[n]);
    const size_t m = n + 1; // unknowns
    std::vector<double> lo(m, 0), di(m, 0), up(m, 0);
    std::vector<TPointX> rhs(m);
    const TPointX& P0 = q.front();
    const TPointX& Pe = q.back();
    // Start: P1 = P0 + t1 / 3 d0, or no curvature: (P1 - P0) / a = (P2 - P1) / b.
    const double a0 = U[4] - U[1], b0 = U[5] - U[2];
    if (!IsZero(d0)) {
        di[0] = 1;
        rhs[0] = Axpy(P0, a0 / 3, d0);
    } else {
        di[0] = 1 / a0 + 1 / b0;
        up[0] = -1 / b0;
        rhs[0] = TPointX(P0.dX / a0, P0.dY / a0, P0.dZ / a0);
    }
    for (size_t k = 1; k < n; ++k) {
        double N[4];
        BSplineBasisValues(4, int32_t(3 + k), t[k], U, N);
        // N[0] .. N[2] act on P(k) .. P(k+2), the unknowns k-1 .. k+1.
        lo[k] = N[0];
        di[k] = N[1];
        up[k] = N[2];
        rhs[k] = q[k];
    }
    const size_t K = U.size() - 1;
    const double a1 = U[K - 1] - U[K - 4], b1 = U[K - 2] - U[K - 5];
    if (!IsZero(d1)) {
        lo[n] = 0;
        di[n] = 1;
        rhs[n] = Axpy(Pe, -a1 / 3, d1);
    } else {
        di[n] = 1 / a1 + 1 / b1;
        lo[n] = -1 / b1;
        rhs[n] = TPointX(Pe.dX / a1, Pe.dY / a1, Pe.dZ / a1);
    }
    // Forward elimination and back substitution.
    for (size_t i = 1; i < m; ++i) {
        if (std::fabs(di[i - 1]) < 1e-300)
            return false;
        const double f = lo[i] / di[i - 1];
        di[i] -= f * up[i - 1];
        rhs[i] = Axpy(rhs[i], -f, rhs[i - 1]);
    }
    std::vector<TPointX> x(m);
    for (size_t i = m; i-- > 0;) {
        if (std::fabs(di[i]) < 1e-300)
            return false;
        TPointX r = rhs[i];
        if (i + 1 < m)
            r = Axpy(r, -up[i], x[i + 1]);
        x[i] = TPointX(r.dX / di[i], r.dY / di[i], r.dZ / di[i]);
        if (!std::isfinite(x[i].dX) || !std::isfinite(x[i].dY) || !std::isfinite(x[i].dZ))
            return false;
    }
    ctrl.clear();
    ctrl.reserve(m + 2);
    ctrl.push_back(P0);
    ctrl.insert(ctrl.end(), x.begin(), x.end());
    ctrl.push_back(Pe);
    knots = std::move(U);
    return true;
}

// The derivative of a given end tangent (not 0): along it at the speed of
// the end chord over its knot span; 0 for an end without one.
TPointX EndDerivative(const TPointX& tangent, double chord, double span) {
    const TPointX u = Unit(tangent);
    return IsZero(u) ? u : TPointX(u.dX * chord / span, u.dY * chord / span, u.dZ * chord / span);
}

} // namespace

bool FitPointSpline(std::vector<TPointX> fit, const TPointX& startTangent, const TPointX& endTangent,
                    std::vector<TPointX>& ctrl, std::vector<double>& knots, TKnotSpacing spacing,
                    double tolerance) {
    ctrl.clear();
    knots.clear();
    fit.erase(std::unique(fit.begin(), fit.end(),
                          [&](const TPointX& a, const TPointX& b) { return Dist(a, b) == 0; }),
              fit.end());
    for (const TPointX& q : fit)
        if (!std::isfinite(q.dX) || !std::isfinite(q.dY) || !std::isfinite(q.dZ))
            return false;
    if (fit.size() < 2)
        return false;
    const size_t n = fit.size() - 1; // fit points 0..n
    const std::vector<double> t = KnotParameters(fit, spacing);
    auto derivatives = [&](const std::vector<TPointX>& q, const std::vector<double>& u, TPointX& d0,
                           TPointX& d1) {
        d0 = EndDerivative(startTangent, Dist(q[0], q[1]), u[1]);
        d1 = EndDerivative(endTangent, Dist(q[n - 1], q[n]), u[n] - u[n - 1]);
    };
    TPointX d0, d1;
    derivatives(fit, t, d0, d1);
    if (!CubicThrough(fit, t, d0, d1, ctrl, knots)) {
        ctrl.clear();
        knots.clear();
        return false;
    }
    if (!(tolerance > 0) || !std::isfinite(tolerance) || n < 2)
        return true;
    // Within a fit tolerance the curve is the single cubic span from the
    // first to the last fit point with the end derivatives of the curve
    // through them (a free end takes the derivative that curve has there),
    // pulled towards each inner fit point it passes farther from than the
    // tolerance until it passes at the tolerance: the curve through those
    // points, with their own knot spacing and the same end derivatives.
    if (IsZero(d0))
        d0 = TPointX((ctrl[1].dX - ctrl[0].dX) * 3 / t[1], (ctrl[1].dY - ctrl[0].dY) * 3 / t[1],
                     (ctrl[1].dZ - ctrl[0].dZ) * 3 / t[1]);
    if (IsZero(d1)) {
        const double s = 3 / (t[n] - t[n - 1]);
        const TPointX& a = ctrl[ctrl.size() - 2];
        const TPointX& b = ctrl.back();
        d1 = TPointX((b.dX - a.dX) * s, (b.dY - a.dY) * s, (b.dZ - a.dZ) * s);
    }
    const double T = t[n];
    const TPointX h1 = Axpy(fit[0], T / 3, d0), h2 = Axpy(fit[n], -T / 3, d1);
    std::vector<TPointX> q = fit;
    for (size_t k = 1; k < n; ++k) {
        const double u = t[k] / T, v = 1 - u;
        const double b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
        const TPointX g(b0 * fit[0].dX + b1 * h1.dX + b2 * h2.dX + b3 * fit[n].dX,
                        b0 * fit[0].dY + b1 * h1.dY + b2 * h2.dY + b3 * fit[n].dY,
                        b0 * fit[0].dZ + b1 * h1.dZ + b2 * h2.dZ + b3 * fit[n].dZ);
        const double off = Dist(g, fit[k]);
        q[k] = off <= tolerance ? g
                                : Axpy(fit[k], tolerance / off,
                                       TPointX(g.dX - fit[k].dX, g.dY - fit[k].dY, g.dZ - fit[k].dZ));
    }
    const std::vector<double> tq = KnotParameters(q, spacing);
    TPointX e0, e1;
    derivatives(q, tq, e0, e1);
    std::vector<TPointX> c2;
    std::vector<double> k2;
    // A given end tangent keeps its rule over the new spacing; a free end its derivative.
    if (CubicThrough(q, tq, IsZero(e0) ? d0 : e0, IsZero(e1) ? d1 : e1, c2, k2)) {
        ctrl = std::move(c2);
        knots = std::move(k2);
    }
    return true;
}

namespace {

// The table arrays sit unaligned inside the packed drawing record.
int CountRecords(const void* slots, int n) {
    int c = 0;
    for (int i = 0; i < n; ++i) {
        void* slot;
        std::memcpy(&slot, static_cast<const char*>(slots) + i * sizeof(void*), sizeof slot);
        c += IsTableRecord(slot) ? 1 : 0;
    }
    return c;
}

void AutoScale(TPlotCtl* p) {
    if (const TDxfAutoScaleProc as = GetDxfInAutoScale())
        as(p, true, 10);
}

} // namespace

namespace {

// The title, cut at a character boundary to the record's 79 bytes.
void SetDrawingTitle(TPlotCtl* p, std::string_view t) {
    const size_t n = t.size() <= 79 ? t.size() : AnsiPrefixLength(t, 79);
    std::memset(p->lpTitle, 0, sizeof p->lpTitle);
    std::memcpy(p->lpTitle, t.data(), n);
}

void ScaleTextStyles(TPlotCtl* p, double k) {
    for (int i = 0; i < kStyleCount; ++i)
        if (IsTableRecord(p->lpText[i])) {
            p->lpText[i]->fHeight = static_cast<float>(p->lpText[i]->fHeight * k);
            p->lpText[i]->fWidth = static_cast<float>(p->lpText[i]->fWidth * k);
            p->lpText[i]->fBlank = static_cast<float>(p->lpText[i]->fBlank * k);
        }
}

// A figure's coordinates scaled by the linear factor F (its text heights by
// Tf unless they are held in drawing units); with the 3D switch a figure
// off the ground is marked as such.
struct TUnitScale {
    double F, Tf;
    bool Sw3d, AllKinds;

    void Test(THeader& h, double z) const {
        if (Sw3d && std::fabs(z) >= 1e-6)
            h.nAllowZ = 2;
    }
    void Scale(TPointX& q) const {
        q.dX *= F;
        q.dY *= F;
        q.dZ *= F;
    }
    // Points until one is off the ground, all scaled.
    void Ring(THeader& h, TPolyLine& pl, bool& done) const {
        for (int32_t i = 0; i < pl.nN && pl.lpPoint; ++i) {
            if (!done && Sw3d && std::fabs(pl.lpPoint[i].dZ) >= 1e-6) {
                h.nAllowZ = 2;
                done = true;
            }
            Scale(pl.lpPoint[i]);
        }
    }
    void Figure(THeader& h) const {
        switch (h.nType) {
        case BREL_POINT:
        case BREL_POINTZ: {
            auto& q = *static_cast<TPointX*>(h.lpData);
            Test(h, q.dZ);
            Scale(q);
            break;
        }
        case BREL_POINTCLOUD: {
            auto& pc = *static_cast<TBrelPointCloud*>(h.lpData);
            for (int32_t i = 0; i < pc.nN && pc.lpPoint; ++i) {
                TPointXColor& q = pc.lpPoint[i];
                if (Sw3d && std::fabs(q.Pnt.dZ) >= 1e-6) {
                    q.nAllowZ = 2;
                    h.nAllowZ = 2;
                }
                Scale(q.Pnt);
            }
            break;
        }
        case BREL_LINE: {
            auto& l = *static_cast<TLine*>(h.lpData);
            Test(h, l.dZ1);
            Test(h, l.dZ2);
            l.dX1 *= F, l.dY1 *= F, l.dZ1 *= F, l.dX2 *= F, l.dY2 *= F, l.dZ2 *= F;
            break;
        }
        case BREL_CIRCLE: {
            auto& ci = *static_cast<TCircle*>(h.lpData);
            Test(h, ci.dZ);
            ci.dX *= F, ci.dY *= F, ci.dZ *= F, ci.dR *= F;
            break;
        }
        case BREL_ELLIPSE: {
            auto& el = *static_cast<TEllipse*>(h.lpData);
            Test(h, el.dZ);
            el.dX *= F, el.dY *= F, el.dZ *= F, el.dR1 *= F, el.dR2 *= F;
            break;
        }
        case BREL_TEXT: {
            auto& t = *static_cast<TText*>(h.lpData);
            Test(h, t.dZ);
            t.dHeight *= t.StrHeightMode ? F : Tf;
            t.dX *= F, t.dY *= F, t.dZ *= F;
            break;
        }
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            bool passed = false;
            Ring(h, *static_cast<TPolyLine*>(h.lpData), passed);
            break;
        }
        case BREL_SXFTEXT:
            if (AllKinds) {
                TText_Struct r;
                std::memcpy(&r, h.lpData, sizeof r);
                r.text_x *= F, r.text_y *= F, r.height *= F, r.width *= F, r.spc *= F;
                std::memcpy(h.lpData, &r, sizeof r);
            }
            break;
        case BREL_LINE2:
            // Construction lines move with the rest of the drawing.
            if (AllKinds) {
                auto& l = *static_cast<TBrelLine2*>(h.lpData);
                l.dX *= F, l.dY *= F;
            }
            break;
        case BREL_HATCHSOLID:
            if (AllKinds) {
                auto& hs = *static_cast<THatchSolid*>(h.lpData);
                bool passed = false;
                Ring(h, hs.Outer, passed);
                for (int32_t i = 0; i < hs.nHole && hs.lpHole; ++i)
                    Ring(h, hs.lpHole[i], passed);
            }
            break;
        case BREL_DIBDATA:
            if (AllKinds && F != 1.0)
                if (std::unique_ptr<TKelDibz> d = FigureDibz(&h)) {
                    for (int32_t i = 0; i < 2; ++i) {
                        TPointXY* q = d->GetRealPos(i);
                        q->dX *= F;
                        q->dY *= F;
                    }
                    d->CalcParam();
                    SetFigureDibz(&h, *d);
                }
            break;
        default:
            break;
        }
    }
};

// The tables' unused records removed, each kind that lost some told.
void RemoveUnusedTables(TPlotCtl* p, TMesList& mes) {
    const int lines = CountRecords(static_cast<const void*>(p->lpLine), kStyleCount);
    const int layers = CountRecords(static_cast<const void*>(p->lpLayer), kLayerCount);
    const int texts = CountRecords(static_cast<const void*>(p->lpText), kStyleCount);
    brelClearUnusedTable(p);
    if (CountRecords(static_cast<const void*>(p->lpLine), kStyleCount) < lines)
        mes.Add("未使用の線種を削除しました");
    if (CountRecords(static_cast<const void*>(p->lpLayer), kLayerCount) < layers)
        mes.Add("未使用の画層を削除しました");
    if (CountRecords(static_cast<const void*>(p->lpText), kStyleCount) < texts)
        mes.Add("未使用の文字種を削除しました");
}

} // namespace

int32_t AdjustDrawingUnits(TPlotCtl* p, const TUnitAdjust& a, TMesList& mes, double* factor) {
    p->nSpDivCount = static_cast<uint8_t>(a.SPDivCount & 0xFF);
    AutoScale(p);
    TSetViewAngle* view = IsTableRecord(p->lpViewAngle[0]) ? p->lpViewAngle[0] : nullptr;
    if (view && a.FixedScale > 0)
        view->nScale = a.FixedScale;
    const double S = view && view->nScale > 0 ? view->nScale : 1000.0;
    SetDrawingTitle(p, a.Title);
    const double F = a.UnitFlg == 0 ? 1.0 : 0.001;
    const double Tf = a.UnitFlg == 0 ? 1000.0 / S : 1.0 / S;
    if (factor)
        *factor = F;
    if (a.UnitFlg != 0)
        ScaleTextStyles(p, a.StylesByLinearFactor || GetMFontMode() ? F : Tf);
    const TUnitScale scale{F, Tf, GetDxfIn3DSwitch(), a.AllKinds};
    int64_t count = 0;
    if (a.Position)
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                ++count;
    int64_t done = 0;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (a.Position && a.Position(done++, count) == 0)
                return kDxfInStopped;
            if (h->lpData)
                scale.Figure(*h);
        }
    RemoveUnusedTables(p, mes);
    if (a.UnitFlg != 0)
        AutoScale(p);
    return 0;
}

namespace {

// Bulge arc of the segment a -> b (DXF axes): centre, radius and the DXF
// angles of its counter-clockwise form.
bool BulgeArc(const TPointX& a, const TPointX& b, double bulge, double& cx, double& cy, double& r, double& s1,
              double& s2) {
    const double dx = b.dX - a.dX, dy = b.dY - a.dY;
    const double chord = std::hypot(dx, dy);
    if (!(chord > 1e-12) || !std::isfinite(bulge))
        return false;
    const double theta = 4 * std::atan(std::fabs(bulge));
    const double half = std::sin(theta / 2);
    if (!(std::fabs(half) > 1e-15))
        return false;
    r = chord / 2 / std::fabs(half);
    const double d = r * std::cos(theta / 2); // centre offset from the chord's middle, to the left for CCW
    const double ux = dx / chord, uy = dy / chord;
    const double sign = bulge > 0 ? 1.0 : -1.0;
    cx = (a.dX + b.dX) / 2 - uy * d * sign;
    cy = (a.dY + b.dY) / 2 + ux * d * sign;
    const double aa = std::atan2(a.dY - cy, a.dX - cx), ab = std::atan2(b.dY - cy, b.dX - cx);
    if (bulge > 0) {
        s1 = aa;
        s2 = ab;
    } else {
        s1 = ab;
        s2 = aa;
    }
    return true;
}

} // namespace

bool PlotBulgedPolyline(TDovCanvas& c, const TPointX* p, const double* bu, int32_t n, bool closed,
                        TMesList& mes, const std::function<void()>& tick) {
    if (n < 2 || !bu)
        return false;
    constexpr double kHalfPi = 3.14159265358979323846 / 2;
    bool anyArc = false;
    auto arc = [&](int32_t i, int32_t j) {
        double cx, cy, r, a1, a2;
        if (!BulgeArc(p[i], p[j], bu[i], cx, cy, r, a1, a2))
            return;
        tick();
        c.PlotArcZ(cy, cx, p[i].dZ, r, NormalizeRad(kHalfPi - a2), NormalizeRad(kHalfPi - a1), 0);
    };
    for (int32_t i = 0; i + 1 < n; ++i)
        if (bu[i] != 0) {
            if (!anyArc)
                mes.Add("折れ線と円弧を分割して扱います");
            anyArc = true;
            arc(i, i + 1);
        }
    if (closed && bu[n - 1] != 0) {
        anyArc = true;
        arc(n - 1, 0);
    }
    if (!anyArc)
        return false;
    // Runs of straight segments between arcs.
    std::vector<TPointX> run;
    auto sw = [](const TPointX& q) { return TPointX(q.dY, q.dX, q.dZ); };
    const int32_t m = (closed && bu[n - 1] == 0) ? n + 1 : n;
    auto at = [&](int32_t i) -> const TPointX& { return p[i == n ? 0 : i]; };
    auto bulgeAt = [&](int32_t i) { return i >= n ? 0.0 : bu[i]; };
    for (int32_t i = 0; i + 1 < m; ++i) {
        if (bulgeAt(i) == 0) {
            if (run.empty())
                run.push_back(sw(at(i)));
            run.push_back(sw(at(i + 1)));
        } else if (!run.empty()) {
            tick();
            c.PlotPolyLineZ(static_cast<int32_t>(run.size()), run.data());
            run.clear();
        }
    }
    if (run.size() >= 2) {
        tick();
        c.PlotPolyLineZ(static_cast<int32_t>(run.size()), run.data());
    }
    return true;
}

} // namespace kel
