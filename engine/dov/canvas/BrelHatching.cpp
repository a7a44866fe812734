#include "engine/dov/canvas/BrelHatching.h"

#include "engine/drawing/FigureClip.h"

#include <cmath>
#include <numbers>

namespace kel {

void TBrelHatching::Line(const TMakePolyline& outline, const TPointX& a, const TPointX& b) {
    if (!PlotLineProc) return;
    if (!Cliping) {
        PlotLineProc(a.dX, a.dY, b.dX, b.dY, Data);
        return;
    }
    TFloatLineAry pieces;
    ClipSegmentByPolygon(outline, TFloatLine{a.dX, a.dY, b.dX, b.dY}, true, pieces);
    for (const auto& p : pieces) PlotLineProc(p.sx, p.sy, p.ex, p.ey, Data);
}

void TBrelHatching::Solid(const TMakePolyline& outline, const TMakePolyline& cell) {
    if (!Cliping) {
        if (PlotSolidProc) PlotSolidProc(cell, Data);
        return;
    }
    TMakePolyLineDynArray pieces;
    struct Free {
        TMakePolyLineDynArray& a;
        ~Free() { FreePolylineArray(a); }
    } release{pieces};
    ClipPolygonByPolygon(outline, cell, true, pieces);
    for (const TMakePolyline* piece : pieces) {
        if (!piece) continue;
        if (piece->Count() > 2) {
            if (PlotSolidProc) PlotSolidProc(*piece, Data);
        } else if (piece->Count() == 2 && PlotLineProc) {
            PlotLineProc(piece->GetPoint(0).dX, piece->GetPoint(0).dY, piece->GetPoint(1).dX,
                         piece->GetPoint(1).dY, Data);
        }
    }
}

void TBrelHatching::PlotHatch(const TMakePolyline& OuterPoly, int32_t AxisMode, THatchTypeEx HatchType,
                              double Pitch, double Angle, double Size1, double Size2) {
    if (OuterPoly.Count() < 1) return;
    if (!(Pitch > 0) || !std::isfinite(Pitch)) return;
    if (HatchType == hteHorz || HatchType == hteVert || HatchType == hteCross) Angle = 0;
    constexpr double pi = std::numbers::pi;
    double e = 0;
    bool civil = false;
    if (AxisMode == 0)
        e = pi / 2 - Angle;
    else if (AxisMode == 1) {
        e = Angle;
        civil = true;
    } else
        e = 2 * pi - (pi / 2 - Angle);
    THatchInfo info;
    info.sinsg = std::sin(e);
    info.cossg = std::cos(e);
    const TPointX u(info.cossg, info.sinsg, 0);
    const TPointX v = civil ? TPointX(-info.sinsg, info.cossg, 0) : TPointX(info.sinsg, -info.cossg, 0);
    const TPointX p0 = OuterPoly.GetPoint(0);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    for (int k = 0; k < OuterPoly.Count(); ++k) {
        const TPointX d = OuterPoly.GetPoint(k) - p0;
        const double a = d.dX * u.dX + d.dY * u.dY, b = d.dX * v.dX + d.dY * v.dY;
        umin = std::min(umin, a);
        umax = std::max(umax, a);
        vmin = std::min(vmin, b);
        vmax = std::max(vmax, b);
    }
    const double W = umax - umin, H = vmax - vmin;
    // Tolerance 1e-8: an outline along one line has no extent across it.
    if (!(W > 1e-8) || !(H > 1e-8)) return;
    const TPointX C = p0 + u * ((umin + umax) / 2) + v * ((vmin + vmax) / 2);
    double p = Pitch;
    if (HatchType == hteWaveline) p /= 2;
    const bool shifted = HatchType == hteDotZigZag || HatchType == hteAngleBracket;
    const double nuD = std::ceil(W / 2 / p), nvD = std::ceil(H / 2 / p);
    // A grid beyond the cap (a tiny pitch over a large outline) is refused.
    if (!std::isfinite(nuD) || !std::isfinite(nvD) || (2 * nuD + 2) * (2 * nvD + 2) > double(kMaxHatchGridPoints))
        return;
    const int64_t nu = int64_t(nuD), nv = int64_t(nvD);
    const int64_t cols = 2 * nu + 1 + (shifted ? 1 : 0), rows = 2 * nv + 1 + (shifted ? 1 : 0);
    if (cols <= 0 || rows <= 0) return;
    info.HatchPnt.assign(size_t(cols), std::vector<TPointX>(size_t(rows)));
    for (int64_t i = 0; i < cols; ++i) {
        const double ai = -double(nu) * p + double(i) * p;
        const double shift = (shifted && (i % 2 == 1)) ? p / 2 : 0;
        for (int64_t j = 0; j < rows; ++j) {
            const double bj = -double(nv) * p + double(j) * p - shift;
            TPointX q = C + u * ai + v * bj;
            q.dZ = 0;
            info.HatchPnt[size_t(i)][size_t(j)] = q;
        }
    }
    TMakePolyline outline(OuterPoly);
    if (!TMakePolyline::Equal_PointX(outline.First(), outline.Last())) outline.AddPoint(outline.First());
    info.Data1 = Size1;
    info.Data2 = HatchType == hteAngleBracket ? Size1 * std::tan(Size2 / 2) : Size2;
    const auto& G = info.HatchPnt;
    const size_t lastC = size_t(cols - 1), lastR = size_t(rows - 1);
    auto rowLines = [&] {
        for (size_t j = 0; j <= lastR; ++j) Line(outline, G[0][j], G[lastC][j]);
    };
    auto colLines = [&] {
        for (size_t i = 0; i <= lastC; ++i) Line(outline, G[i][0], G[i][lastR]);
    };
    switch (HatchType) {
    case hteHorz: colLines(); break;
    case hteVert: rowLines(); break;
    case hteCross:
    case hteDiagCross:
        rowLines();
        colLines();
        break;
    case hteDiagonal: rowLines(); break;
    case hteDot:
    case hteDotZigZag: {
        const double h = info.Data1 / 2;
        TMakePolyline sq;
        for (size_t i = 0; i <= lastC; ++i)
            for (size_t j = 0; j <= lastR; ++j) {
                const TPointX& c = G[i][j];
                sq.Clear();
                sq.AddPoint(c.dX - h, c.dY - h, 0);
                sq.AddPoint(c.dX + h, c.dY - h, 0);
                sq.AddPoint(c.dX + h, c.dY + h, 0);
                sq.AddPoint(c.dX - h, c.dY + h, 0);
                sq.AddPoint(c.dX - h, c.dY - h, 0);
                Solid(outline, sq);
            }
        break;
    }
    case hteWaveline:
        for (size_t i = 0; i + 2 <= lastC; i += 2)
            for (size_t j = 0; j + 2 <= lastR; j += 2) {
                Line(outline, G[i][j], G[i + 1][j + 1]);
                Line(outline, G[i + 1][j + 1], G[i + 2][j]);
            }
        break;
    case hteCheck: {
        TMakePolyline cell;
        for (size_t start : {size_t(0), size_t(1)})
            for (size_t i = start; i + 1 <= lastC; i += 2)
                for (size_t j = start; j + 1 <= lastR; j += 2) {
                    cell.Clear();
                    cell.AddPoint(G[i][j]);
                    cell.AddPoint(G[i + 1][j]);
                    cell.AddPoint(G[i + 1][j + 1]);
                    cell.AddPoint(G[i][j + 1]);
                    cell.AddPoint(G[i][j]);
                    Solid(outline, cell);
                }
        break;
    }
    case hteAngleBracket: {
        const TPointX along(info.cossg, info.sinsg, 0), across(-info.sinsg, info.cossg, 0);
        for (size_t i = 0; i <= lastC; ++i) {
            double s = 1;
            for (size_t j = 0; j <= lastR; ++j) {
                const TPointX& P = G[i][j];
                Line(outline, P, P + along * (s * info.Data1) - across * info.Data2);
                Line(outline, P, P + along * (s * info.Data1) + across * info.Data2);
                s = -s;
            }
        }
        break;
    }
    case hteSolid:
        if (PlotSolidProc) PlotSolidProc(outline, Data);
        break;
    }
}

} // namespace kel
