// The plot procedure of each figure kind: one figure into Plotan calls.
#include "core/base/PlotTextHelpers.h"
#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/ArcDivision.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/render/ArrowMarks.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/FigureRect.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RoutePlot.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"
#include "plot/PlotanPoint.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace kel {

namespace {

const TSetLine* LineStyleNo(const TPlotCtl* plot, int32_t no) {
    if (no >= 0 && no < kStyleCount && IsTableRecord(plot->lpLine[no]))
        return plot->lpLine[no];
    return IsTableRecord(plot->lpLine[0]) ? plot->lpLine[0] : nullptr;
}

// Selects a line style with a colour into the context.
void SetMgrLineStyle(TMgrCtrl* ctx, const TPlotCtl* plot, int32_t lineNo, uint32_t rgb) {
    const TSetLine* l = LineStyleNo(plot, lineNo);
    const bool weights = plot->bLWDisp && !GetDxfOutVUV();
    if (!l) {
        mgrSXFLineStyle(ctx, 0, 0, nullptr);
        mgrSetPen(ctx, 1, rgb);
        return;
    }
    double lens[10];
    std::memcpy(lens, l->PtnLen, sizeof lens);
    const int32_t count = std::clamp<int32_t>(l->PtnCnt, 0, 10);
    const int32_t mode = weights ? l->LWMode : (l->LWMode & ~0x500);
    mgrSXFLineStyle(ctx, mode, count, count > 1 ? lens : nullptr);
    mgrSetPen(ctx, weights && l->LineWeight > 0 ? l->LineWeight : 1, rgb);
}

TMgrPointX* MgrPoints(TPointX* p) {
    return reinterpret_cast<TMgrPointX*>(p);
}

// The fast path of thin polylines: points that fall on the device pixel of
// the point kept before them are left out (the first and the last point
// always stay; a dash pattern shifts by less than a pixel). False when the
// line is wide, measured in extent mode or too short to gain.
//
// at(i) gives point i; array, when given, holds them (asked from memory
// ahead of the walk). pass(p, dx, dy, fx, fy), asked at a point p that lies
// in the pixel (fx, fy) of the kept point (dx, dy its device position), gives
// how many of the next points cannot have left that pixel: they are passed
// over without being made or converted (never the last one). The kept
// points are the first `made` of out, a list that only grows (the points
// of a line are written over the last one's, not cleared first).
template <class At, class Pass>
bool ThinPointsPassing(const TMgrCtrl* ctx, At&& at, const TMgrPointX* array, int32_t count,
                       std::vector<TMgrPointX>& out, int32_t& made, Pass&& pass) {
    if (count < 3 || IsExtentMode(ctx) || ctx->nLineWidth > 1 || (ctx->nLineType & 0x700))
        return false;
    // A copy of the context that nothing else can reach, so that the
    // transform's fields stay in registers while points are written out.
    const TMgrCtrl c = *ctx;
    if (out.size() < size_t(count))
        out.resize(size_t(count));
    TMgrPointX* kept = out.data();
    int32_t n = 0;
    double lx = 0, ly = 0;
    // Long point arrays are asked from memory some lines ahead of the walk.
    const char* fetched = reinterpret_cast<const char*>(array);
    const char* const end = reinterpret_cast<const char*>(array + (array ? count : 0));
    constexpr ptrdiff_t kFetchAhead = 16 * 64;
    for (int32_t i = 0; i < count; ++i) {
        if (array) {
            const char* here = reinterpret_cast<const char*>(array + i);
            for (const char* want = here + std::min<ptrdiff_t>(kFetchAhead, end - here); fetched < want;
                 fetched += 64)
                __builtin_prefetch(fetched);
        }
        const TMgrPointX p = at(i);
        double dx = 0, dy = 0;
        mgr::Forward(&c, p.X, p.Y, dx, dy); // mgrConvAxis, inline
        const double fx = mgr::FloorNear(dx), fy = mgr::FloorNear(dy);
        if (i == 0 || i == count - 1 || fx != lx || fy != ly || !std::isfinite(dx) || !std::isfinite(dy)) {
            kept[n++] = p;
            lx = fx;
            ly = fy;
        }
        if (fx != lx || fy != ly || !(std::fabs(dx) < 1e9 && std::fabs(dy) < 1e9))
            continue;
        const double skip = std::min(pass(p, dx, dy, fx, fy), double(count - 2 - i));
        if (skip >= 1)
            i += int32_t(skip);
    }
    made = n;
    return n < count;
}

// stepX, stepY (when above 0) bound the device distance in X and in Y
// between neighbouring points: the next points that stay within that
// distance times their count of the pixel's edges (less margin) are passed
// over.
template <class At>
bool ThinPoints(const TMgrCtrl* ctx, At&& at, const TMgrPointX* array, int32_t count,
                std::vector<TMgrPointX>& out, int32_t& made, double stepX, double stepY, double margin) {
    const bool skip = stepX > 0 && stepY > 0;
    // Products with the inverse steps instead of quotients: a count one
    // too high can only come of a last-bit difference, far inside margin.
    const double perX = skip ? 1 / stepX : 0, perY = skip ? 1 / stepY : 0;
    const auto pass = [&](const TMgrPointX&, double dx, double dy, double fx, double fy) {
        if (!skip)
            return 0.0;
        const double m = margin + 1e-12 * (std::fabs(dx) + std::fabs(dy));
        const double roomX = std::min(dx - fx, fx + 1 - dx) - m, roomY = std::min(dy - fy, fy + 1 - dy) - m;
        if (!(roomX > 0 && roomY > 0))
            return 0.0;
        return std::min(roomX * perX, roomY * perY);
    };
    return ThinPointsPassing(ctx, at, array, count, out, made, pass);
}

// The size of the device offsets the view's transform adds (its zero and
// offsets), which bound with the points' own size the rounding of their
// conversion.
double DeviceOffsets(const TMgrCtrl& c) {
    return std::fabs(double(c.lvvZero[0])) + std::fabs(double(c.lvvZero[1])) +
           std::fabs(double(c.lvpOffset[0])) + std::fabs(double(c.nYOffset));
}

// Whether each point of the array lies in another pixel than the point
// before it, seen from the world distances alone: the view's transform
// stretches a distance by at least the smaller of its factors, so a step
// of at least 1.01 pixels that way moves one of the device coordinates by
// more than a pixel; points held far below 10^12 pixels keep the rounding
// of their conversion far below the hundredth to spare. (The thin path then
// keeps every point.)
bool EachPointLeavesItsPixel(const TMgrCtrl* ctx, const TMgrPointX* pts, int32_t count) {
    const double f = std::min(std::fabs(ctx->dvpFact[0]), std::fabs(ctx->dvpFact[1]));
    const double fixed = DeviceOffsets(*ctx);
    const double big = std::max(std::fabs(ctx->dvpFact[0]), std::fabs(ctx->dvpFact[1]));
    const double reach = (1e11 - fixed) / big - std::fabs(ctx->dZero[0]) - std::fabs(ctx->dZero[1]);
    const double least = 2 * 1.01 * 1.01 / (f * f);
    if (!(f > 0) || !(reach > 0) || !std::isfinite(least))
        return false;
    if (!(std::fabs(pts[0].X) + std::fabs(pts[0].Y) < reach))
        return false;
    for (int32_t i = 1; i < count; ++i) {
        const double dx = pts[i].X - pts[i - 1].X, dy = pts[i].Y - pts[i - 1].Y;
        if (!(dx * dx + dy * dy >= least && std::fabs(pts[i].X) + std::fabs(pts[i].Y) < reach))
            return false;
    }
    return true;
}

bool ThinPolyline(const TMgrCtrl* ctx, const TMgrPointX* pts, int32_t count, std::vector<TMgrPointX>& out,
                  int32_t& made, double stepX = 0, double stepY = 0, double margin = 0) {
    if (EachPointLeavesItsPixel(ctx, pts, count))
        return false;
    return ThinPoints(
        ctx, [pts](int32_t i) { return pts[i]; }, pts, count, out, made, stepX, stepY, margin);
}

// The device step bounds of a circle's division of n points (see
// ThinPoints; at(i) its point i), when its points are the evenly spaced
// ones of its angle range: checked on the first, second, middle and last
// point, which are made by the same formula.
template <class At>
bool CircleDivisionSteps(const TMgrCtrl* ctx, const TCircle& c, int32_t n, At&& at, double& stepX,
                         double& stepY, double& margin) {
    if (n < 3 || !std::isfinite(c.dR) || !std::isfinite(c.dX) || !std::isfinite(c.dY))
        return false;
    double a1, a2;
    c.AngleRange(false, a1, a2);
    const double step = (a2 - a1) / (n - 1);
    if (!std::isfinite(step))
        return false;
    const auto on = [&](int32_t i, double t) {
        const TPointX q = at(i);
        return q.dX == c.dX + c.dR * std::cos(t) && q.dY == c.dY + c.dR * std::sin(t);
    };
    if (!on(0, a1) || !on(1, a1 + step) || !on(n / 2, a1 + step * (n / 2)) || !on(n - 1, a2))
        return false;
    // Neighbouring points are at most the arc of one step apart (the last
    // step is the rest of the range, rounding apart equal to the others).
    const double world = std::fabs(c.dR) * (std::fabs(step) * (1 + 1e-9) + 1e-15);
    const double fx = std::fabs(ctx->dvpFact[0]), fy = std::fabs(ctx->dvpFact[1]);
    stepX = world * fx * (1 + 1e-9);
    stepY = world * fy * (1 + 1e-9);
    // Rounding of the points and of their conversion, far below this.
    margin = 1e-6 + 1e-12 * (std::fabs(c.dX) + std::fabs(c.dY) + std::fabs(c.dR)) * std::max(fx, fy);
    return std::isfinite(stepX) && std::isfinite(stepY) && std::isfinite(margin) && stepX > 0 && stepY > 0;
}

// The drawing's running pattern sits unaligned in the packed drawing: the
// plotting library works on an aligned copy that is written back.
template <class Fn> void WithPattern(TPlotCtl* plot, Fn&& fn) {
    TLINEPTN ptn;
    std::memcpy(&ptn, &plot->Ptn, sizeof ptn);
    const TScopeRestore back([plot, &ptn] { std::memcpy(&plot->Ptn, &ptn, sizeof ptn); });
    fn(&ptn);
}

bool PlotPoint(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h) || !IsExtentMode(ctx))
        return true;
    const auto* p = static_cast<const TPointX*>(h->lpData);
    mgrLimPoint(ctx, p->dX, p->dY);
    return true;
}

bool PlotPointZ(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    const auto* p = static_cast<const TPointX*>(h->lpData);
    SelectHeaderPen(ctx, plot, h);
    mgrPointZ(ctx, p->dX, p->dY);
    return true;
}

template <class Each>
void PlotCloudPoints(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, bool oncePerPixel, Each&& each) {
    THeader tmp = *h;
    tmp.nType = BREL_POINTZ;
    tmp.lpSubHeader = nullptr;
    std::unordered_set<uint64_t> seen;
    each([&](const TPointXColor& p) {
        if (!p.bPlot)
            return;
        if (oncePerPixel) {
            int32_t dx = 0, dy = 0;
            mgrConvAxis1(ctx, p.Pnt.dX, p.Pnt.dY, &dx, &dy);
            const uint64_t key = (uint64_t(uint32_t(dx)) << 32) | uint32_t(dy);
            if (!seen.insert(key).second)
                return;
        }
        tmp.nColor = p.nColor;
        tmp.nAlign = p.nAlign;
        tmp.nAllowZ = p.nAllowZ;
        SelectHeaderPen(ctx, plot, &tmp);
        mgrPointZ(ctx, p.Pnt.dX, p.Pnt.dY);
    });
}

bool PlotPointCloud(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    const auto* pc = static_cast<const TBrelPointCloud*>(h->lpData);
    PlotCloudPoints(ctx, plot, h, false, [&](auto&& fn) {
        for (int32_t i = 0; pc->lpPoint && i < pc->nN; ++i)
            fn(pc->lpPoint[i]);
    });
    return true;
}

bool PlotPointCloudDiv(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    const auto* pc = static_cast<const TBrelPointCloudDiv*>(h->lpData);
    PlotCloudPoints(ctx, plot, h, true, [&](auto&& fn) {
        for (int32_t i = 0; pc->lpItems && i < pc->nN; ++i)
            if (pc->lpItems[i])
                fn(*pc->lpItems[i]);
    });
    return true;
}

bool PlotLine(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    const TLine l = *static_cast<const TLine*>(h->lpData);
    SelectHeaderPen(ctx, plot, h);
    // A line shorter than the first dash of its pattern is that dash: drawn
    // as a solid line without walking the pattern.
    const int32_t count = ctx->nLinePtnCnt;
    const double dash = ctx->dscFact[0] != 0 ? ctx->nLineActLen[0] / ctx->dscFact[0] : 0;
    const bool oneDash = count > 1 && dash > 0 && std::hypot(l.dX2 - l.dX1, l.dY2 - l.dY1) < dash;
    if (oneDash)
        ctx->nLinePtnCnt = 1;
    mgrLine(ctx, l.dX1, l.dY1, l.dX2, l.dY2);
    ctx->nLinePtnCnt = count;
    return true;
}

struct TTyuPointRec {
    double dX, dY, dS, dL;
};

bool PlotTyuPoint(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    const auto* t = static_cast<const TTyuPointRec*>(h->lpData);
    if (IsExtentMode(ctx)) {
        mgrLimPoint(ctx, t->dX, t->dY);
        return true;
    }
    const double a = t->dL / ctx->dscFact[0];
    double x1, y1, x2, y2;
    nubXY2Gbld(2, t->dX, t->dY, t->dS, 0, a, &x1, &y1);
    nubXY2Gbld(2, t->dX, t->dY, t->dS, 0, -a, &x2, &y2);
    SelectHeaderPen(ctx, plot, h);
    mgrLine(ctx, x1, y1, x2, y2);
    return true;
}

bool PlotLine2(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    // Construction lines and rays reach without end: they take no part in
    // the extent a sheet is chosen from.
    if (IsOutOfAutoScale(ctx, plot, h) || IsExtentMode(ctx))
        return true;
    const auto* l = static_cast<const TBrelLine2*>(h->lpData);
    SelectHeaderPen(ctx, plot, h);
    if (l->nMode != 0)
        mgrLine2(ctx, l->dX, l->dY, l->dS);
    else
        mgrLine2h(ctx, l->dX, l->dY, l->dS);
    return true;
}

bool PlotLineOffset(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    TBrelLineOffset o;
    std::memcpy(&o, h->lpData, sizeof o);
    const bool extent = IsExtentMode(ctx);
    const auto len = [&](int16_t flg, double v) {
        if (flg == 0)
            return v;
        return extent ? 0.0 : v / ctx->dscFact[0];
    };
    const double l1 = len(o.nFlg[0], o.dLen1), l2 = len(o.nFlg[1], o.dLen2);
    double dir = 0, dist = 0;
    DirectionDistance(o.Line.dX1, o.Line.dY1, o.Line.dX2, o.Line.dY2, dir, dist);
    if (!(dist > l1 + l2))
        return true;
    double x1, y1, x2, y2;
    nubXY2Gbld(2, o.Line.dX1, o.Line.dY1, dir, l1, 0, &x1, &y1);
    nubXY2Gbld(2, o.Line.dX2, o.Line.dY2, dir, -l2, 0, &x2, &y2);
    SelectHeaderPen(ctx, plot, h);
    mgrLine(ctx, x1, y1, x2, y2);
    return true;
}

bool PlotRectFig(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    const TRectX r = *static_cast<const TRectX*>(h->lpData);
    SelectHeaderPen(ctx, plot, h);
    mgrRect(ctx, r.dX1, r.dY1, r.dX2, r.dY2);
    return true;
}

bool TrueCurveWanted(TPlotCtl* plot, THeader* h, int32_t nN, int32_t mode) {
    const TSetLine* l = LineStyleNo(plot, brelGetAttr(plot, h->nAttr, h));
    return nN < 1 || (mode & 0x10000) != 0 || (l && (l->LWMode & 0x700) != 0);
}

// How many points of a due division after a point cannot have left the
// pixel of the kept point that it lies in. A device coordinate of the point
// at angle t is u0 + a cos t + b sin t (the circle through the view's
// transform); from the point at t to the one j steps on it moves by j v +-
// j^2 k / 2, v = Step (b cos t - a sin t) its change per step at t and k =
// Step^2 (|a| + |b|) a bound of the change of that per step. So j steps stay
// short of an edge r ahead (v towards it) while j v + j^2 k / 2 < r, that is
// for j below (sqrt(v^2 + 2 k r) - v) / k, and the next pixel change is
// found in about one point made instead of one per Step of arc. The cosine
// and sine are taken from the point itself (x - cx, y - cy over r): their
// rounding moves v far less than the margin covers.
class TArcPass {
public:
    TArcPass(const TMgrCtrl* ctx, const TArcDivision& d) : FCx(d.Cx), FCy(d.Cy) {
        double x0 = 0, y0 = 0, xa = 0, ya = 0, xb = 0, yb = 0;
        mgr::Forward(ctx, d.Cx, d.Cy, x0, y0);
        mgr::Forward(ctx, d.Cx + d.R, d.Cy, xa, ya);
        mgr::Forward(ctx, d.Cx, d.Cy + d.R, xb, yb);
        const double a[2] = {xa - x0, ya - y0}, b[2] = {xb - x0, yb - y0};
        const double h = d.Step, r = std::fabs(d.R);
        const double scale = (std::fabs(a[0]) + std::fabs(b[0]) + std::fabs(a[1]) + std::fabs(b[1])) / r;
        // Rounding of the points' angles, of the points and of their
        // conversion (and of a, b and the cosine and sine), far below this.
        FMargin = 1e-6 + 1e-12 * ((std::fabs(d.Cx) + std::fabs(d.Cy) + r) * scale +
                                  (std::fabs(x0) + std::fabs(y0) + r * scale) *
                                      (1 + std::fabs(d.A1) + std::fabs(d.A2)));
        for (int u = 0; u < 2; ++u) {
            // Per unit of x - cx and y - cy (a cosine and sine times R).
            FA[u] = h * a[u] / d.R;
            FB[u] = h * b[u] / d.R;
            FK[u] = h * h * (std::fabs(a[u]) + std::fabs(b[u])) * (1 + 1e-9);
        }
        FOn = d.Count > 2 && r > 0 && std::isfinite(FMargin) && std::isfinite(FK[0]) &&
              std::isfinite(FK[1]) && std::isfinite(FA[0] + FB[0] + FA[1] + FB[1]) && h != 0;
    }

    // For the point p at device (dx, dy) in pixel (fx, fy).
    double operator()(const TMgrPointX& p, double dx, double dy, double fx, double fy) const {
        if (!FOn)
            return 0;
        const double m = FMargin + 1e-12 * (std::fabs(dx) + std::fabs(dy));
        const double ex = p.X - FCx, ey = p.Y - FCy;
        const double at[2] = {dx, dy}, floor[2] = {fx, fy};
        double j = std::numeric_limits<double>::infinity();
        for (int u = 0; u < 2; ++u) {
            const double v = FB[u] * ex - FA[u] * ey, k = FK[u];
            const double ahead = floor[u] + 1 - at[u] - m, behind = at[u] - floor[u] - m;
            if (!(ahead > 0 && behind > 0))
                return 0;
            // The edge the point moves towards, then the other one unless
            // that cannot come first: its reach is above |v| / k.
            const bool up = v >= 0;
            const double toward = Reach(up ? v : -v, k, up ? ahead : behind);
            j = std::min(j, toward);
            if (toward * k > std::fabs(v))
                j = std::min(j, Reach(up ? -v : v, k, up ? behind : ahead));
        }
        return j;
    }

private:
    // Steps (at least as few as those) below which j v + j^2 k / 2 stays
    // under r (r > 0, k >= 0), v taken a little towards the edge; each form
    // free of cancellation. Moving towards the edge with k r <= 2 w^2,
    // j = 2 r w / (2 w^2 + r k) keeps j w + j^2 k / 2 below j w + j r k /
    // (2 w) = r (as j < r / w), at least 0.8 of the reach, without a root.
    static double Reach(double v, double k, double r) {
        const double w = v + std::fabs(v) * 1e-9;
        if (w > 0 && k * r <= 2 * w * w)
            return 2 * r * w / (2 * w * w + r * k);
        const double s = std::sqrt(w * w + 2 * k * r);
        if (w > 0)
            return 2 * r / (w + s);
        return k > 0 ? (s - w) / k : std::numeric_limits<double>::infinity();
    }

    double FCx, FCy;
    double FA[2] = {}, FB[2] = {}, FK[2] = {}, FMargin = 0;
    bool FOn = false;
};

// The points of a due division that the thin path keeps (the first, the
// last and each one whose pixel differs from its predecessor's: what
// ThinPointsPassing gives), found without making the others. Each point's
// device position is carried by rotations of one step, u0 + a cos t + b
// sin t with the view's transform taken apart; a point whose carried
// position lies inside the kept pixel by more than the carry's error bound
// stays in it. One more than the bound outside the kept pixel and more than
// it from every pixel edge is kept in the pixel it gives, and the carry goes
// on from itself (its drift stays within the bound over the whole
// division): the point is made only to be kept, its cosine and sine out of
// the search's way. Any other is made exactly and decides by its own pixel
// (and the carry starts again from it). The kept points are the first
// `made` of out. False, with nothing kept, where the bound does not hold
// (far or non-finite positions, a step of no size): the caller walks the
// points itself then.
//
// With Device, out holds the kept points' device points (DevicePoint of
// each) instead, for a thin solid line, which needs no more of them: a
// carried position also more than the bound from every rounding step of
// the device pixels gives the device point without the point being made.
template <bool Device, class TOut>
bool ArcThinPoints(const TMgrCtrl* ctx, const TArcDivision& d, std::vector<TOut>& out, int32_t& made) {
    const int32_t count = d.Count;
    if (count < 3 || IsExtentMode(ctx) || ctx->nLineWidth > 1 || (ctx->nLineType & 0x700))
        return false;
    const TMgrCtrl c = *ctx;
    const double R = d.R, f0 = c.dvpFact[0], f1 = c.dvpFact[1], sn = c.dAngleSin, cs = c.dAngleCos;
    // Device change per unit of cos t (a) and of sin t (b).
    double a[2], b[2];
    if (c.nAxisType == 0) {
        a[0] = R * cs * f0, a[1] = R * sn * f1;
        b[0] = -R * sn * f0, b[1] = R * cs * f1;
    } else {
        a[0] = R * sn * f0, a[1] = R * cs * f1;
        b[0] = R * cs * f0, b[1] = -R * sn * f1;
    }
    double u0[2];
    mgr::Forward(&c, d.Cx, d.Cy, u0[0], u0[1]);
    const double reach = std::fabs(a[0]) + std::fabs(b[0]) + std::fabs(a[1]) + std::fabs(b[1]);
    // Rounding of the points, their angles and their conversion (every term
    // a few last bits; the bound thousands of times that), and the carry's
    // drift of a few last bits of the radius a step.
    const double fixed = DeviceOffsets(c);
    const double world =
        std::fabs(d.Cx) + std::fabs(d.Cy) + std::fabs(R) + std::fabs(c.dZero[0]) + std::fabs(c.dZero[1]);
    const double e = 1e-9 +
                     1e-12 * (world * (std::fabs(f0) + std::fabs(f1)) + fixed + std::fabs(u0[0]) +
                              std::fabs(u0[1]) + reach * (1 + std::fabs(d.A1) + std::fabs(d.A2))) +
                     1e-14 * reach * double(count);
    const double step = d.Step;
    if (!(e < 1e-3) || !(std::fabs(u0[0]) + reach < 1e8) || !(std::fabs(u0[1]) + reach < 1e8) ||
        !std::isfinite(step) || step == 0 || !std::isfinite(d.A1) || !std::isfinite(d.A2))
        return false;
    const double rc = std::cos(step), rs = std::sin(step);
    // The list only grows (a circle's points are written over the last
    // one's, not cleared first).
    if (out.size() < size_t(count))
        out.resize(size_t(count));
    TOut* kept = out.data();
    int32_t n = 0;
    double lx = 0, ly = 0, lox = 0, hix = 0, loy = 0, hiy = 0, co = 0, si = 0;
    // Point i made exactly (as TArcDivision::Point makes it), its pixel and
    // (with Device) its device point.
    const auto make = [&](int32_t i, double& fx, double& fy) {
        const double t = d.Angle(i);
        co = std::cos(t);
        si = std::sin(t);
        const TMgrPointX p{d.Cx + R * co, d.Cy + R * si, d.Cz};
        double dx = 0, dy = 0;
        mgr::Forward(&c, p.X, p.Y, dx, dy);
        fx = mgr::FloorNear(dx);
        fy = mgr::FloorNear(dy);
        if constexpr (Device)
            return gdi::TGdiPoint{mgr::DevicePixel(dx), mgr::DevicePixel(dy)}; // mgr::DevicePoint
        else
            return p;
    };
    const auto keep = [&](const TOut& p, double fx, double fy) {
        kept[n++] = p;
        lx = fx, ly = fy;
        lox = fx + e, hix = fx + 1 - e;
        loy = fy + e, hiy = fy + 1 - e;
    };
    // The pixel of a carried coordinate v where every value within e of it
    // has the same one.
    const auto certainFloor = [e](double v, double& f) {
        f = mgr::FloorNear(v);
        return v - f > e && f + 1 - v > e;
    };
    double fx = 0, fy = 0;
    const TOut first = make(0, fx, fy);
    keep(first, fx, fy);
    // Four points at a time, i to i + 3, each carried on by four steps (the
    // carries side by side in two pairs of lanes, none waiting for
    // another).
    using TPair = double __attribute__((vector_size(16)));
    const auto both = [](double v) { return TPair{v, v}; };
    // The turns of one to four steps, the others made of the first (a few
    // last bits apart from the cosine and sine of their angles, as the
    // carries are anyway).
    double tc[4] = {rc}, ts[4] = {rs};
    for (int k = 1; k < 4; ++k) {
        tc[k] = tc[k - 1] * rc - ts[k - 1] * rs;
        ts[k] = ts[k - 1] * rc + tc[k - 1] * rs;
    }
    const TPair rc4 = both(tc[3]), rs4 = both(ts[3]);
    const TPair ux = both(u0[0]), uy = both(u0[1]), ax = both(a[0]), ay = both(a[1]), bx = both(b[0]),
                by = both(b[1]);
    TPair cv[2]{}, sv[2]{}, lo[2]{}, hi[2]{};
    int32_t i = 0;
    // The kept pixel's bounds in both lanes.
    const auto bounds = [&] { lo[0] = both(lox), hi[0] = both(hix), lo[1] = both(loy), hi[1] = both(hiy); };
    // From point j (co, si its cosine and sine, made or carried) on.
    const TPair tc01{tc[0], tc[1]}, tc23{tc[2], tc[3]}, ts01{ts[0], ts[1]}, ts23{ts[2], ts[3]};
    const auto restart = [&](int32_t j) {
        const TPair c = both(co), s = both(si);
        cv[0] = c * tc01 - s * ts01, cv[1] = c * tc23 - s * ts23;
        sv[0] = s * tc01 + c * ts01, sv[1] = s * tc23 + c * ts23;
        i = j + 1;
    };
    const auto inside = [&](int k) {
        const TPair x = ux + ax * cv[k] + bx * sv[k], y = uy + ay * cv[k] + by * sv[k];
        return (x > lo[0]) & (x < hi[0]) & (y > lo[1]) & (y < hi[1]);
    };
    bounds();
    restart(0);
    while (i < count - 1) {
        const auto in0 = inside(0), in1 = inside(1);
        // Bit l set for each lane l whose point stays in the pixel.
        const unsigned stay = unsigned(in0[0] & 1) | unsigned(in0[1] & 1) << 1 | unsigned(in1[0] & 1) << 2 |
                              unsigned(in1[1] & 1) << 3;
        if (stay == 15) {
            for (int k = 0; k < 2; ++k) {
                const TPair nc = cv[k] * rc4 - sv[k] * rs4;
                sv[k] = sv[k] * rc4 + cv[k] * rs4;
                cv[k] = nc;
            }
            i += 4;
            continue;
        }
        // The first of the four that may have left the pixel (none past
        // the last point, made below), found without a branch a lane.
        const int k = __builtin_ctz(~stay);
        const int32_t j = i + k;
        if (j >= count - 1)
            break;
        {
            double lanes[8];
            std::memcpy(lanes, cv, sizeof cv);
            std::memcpy(lanes + 4, sv, sizeof sv);
            const double cj = lanes[k], sj = lanes[4 + k];
            const double x = u0[0] + a[0] * cj + b[0] * sj, y = u0[1] + a[1] * cj + b[1] * sj;
            gdi::TGdiPoint q;
            if ((x < lx - e || x > lx + 1 + e || y < ly - e || y > ly + 1 + e) && certainFloor(x, fx) &&
                certainFloor(y, fy) &&
                (!Device || (mgr::CertainDeviceInt(x, e, q.x) && mgr::CertainDeviceInt(y, e, q.y)))) {
                if constexpr (Device) {
                    keep(q, fx, fy);
                } else {
                    const double t = d.Angle(j);
                    keep(TMgrPointX{d.Cx + R * std::cos(t), d.Cy + R * std::sin(t), d.Cz}, fx, fy);
                }
                bounds();
                co = cj, si = sj;
                restart(j);
                continue;
            }
        }
        const TOut p = make(j, fx, fy);
        if (fx != lx || fy != ly) {
            keep(p, fx, fy);
            bounds();
        }
        restart(j);
    }
    const TOut last = make(count - 1, fx, fy);
    keep(last, fx, fy);
    made = n;
    return true;
}

// A circle's due division drawn as PlotPlotPoly draws the list it would
// make: the points the thin path keeps are made one by one, the others
// (wide and patterned lines, extent mode) into a list of this thread that
// the next circle reuses.
bool PlotArcDivision(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const TArcDivision& d) {
    if (IsOutOfAutoScale(ctx, plot, h) || d.Count <= 0)
        return true;
    SelectHeaderPen(ctx, plot, h);
    try {
        thread_local std::vector<TMgrPointX> thin;
        const auto at = [&d](int32_t i) {
            const TPointX q = d.Point(i);
            return TMgrPointX{q.dX, q.dY, q.dZ};
        };
        const TMgrPointX* pts = nullptr;
        int32_t count = d.Count, made = 0;
        if (ctx->nLinePtnCnt <= 1) {
            // A thin solid line needs the kept points' device points alone.
            thread_local std::vector<gdi::TGdiPoint> device;
            if (ArcThinPoints<true>(ctx, d, device, made)) {
                WithPattern(plot, [&](TLINEPTN* ptn) { mgrPolyline_pix(ctx, made, device.data(), ptn); });
                return true;
            }
        }
        if (ArcThinPoints<false>(ctx, d, thin, made)) {
            pts = thin.data();
            count = made;
        } else if (ThinPointsPassing(ctx, at, nullptr, count, thin, made, TArcPass(ctx, d))) {
            pts = thin.data();
            count = made;
        } else {
            if (thin.size() < size_t(count))
                thin.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                thin[size_t(i)] = at(i);
            pts = thin.data();
        }
        WithPattern(plot, [&](TLINEPTN* ptn) { mgrPolyline_Ptn(ctx, count, pts, ptn, 0); });
    } catch (...) {
    }
    return true;
}

bool PlotCircle(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    auto* c = static_cast<TCircle*>(h->lpData);
    if (!(c->ArcLen() >= 1e-6))
        return true;
    if (DivisionDue(c->PlotPoly)) {
        // Drawn from the points the division would hold, made as they are
        // wanted and not kept (a drawing of many circles would otherwise
        // hold most of its memory in them).
        TArcDivision d;
        CircleDivisionOf(*c, d);
        if (TrueCurveWanted(plot, h, d.Count, c->nMode)) {
            SelectHeaderPen(ctx, plot, h);
            mgrCircle(ctx, c->dX, c->dY, c->dR, c->dS1, c->dS2, c->nMode);
            return true;
        }
        return PlotArcDivision(ctx, plot, h, d);
    }
    if (TrueCurveWanted(plot, h, c->PlotPoly.nN, c->nMode)) {
        SelectHeaderPen(ctx, plot, h);
        mgrCircle(ctx, c->dX, c->dY, c->dR, c->dS1, c->dS2, c->nMode);
        return true;
    }
    return PlotPlotPoly(ctx, plot, h);
}

bool PlotEllipse(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    auto* e = static_cast<TEllipse*>(h->lpData);
    double s = e->dS1, t = e->dS2;
    if (s > t)
        t += k2PI;
    if (!(std::max(e->dR1, e->dR2) * (t - s) >= 1e-6))
        return true;
    if (TrueCurveWanted(plot, h, e->PlotPoly.nN, e->nMode)) {
        SelectHeaderPen(ctx, plot, h);
        mgrEllipse(ctx, e->dX, e->dY, e->dR1, e->dR2, e->dS1, e->dS2, e->dRad, e->nMode);
        return true;
    }
    return PlotPlotPoly(ctx, plot, h);
}

bool PlotOrvLine(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    auto* o = static_cast<TOrvLine2R*>(h->lpData);
    if (o->PlotPoly.nN > 0)
        return PlotPlotPoly(ctx, plot, h);
    TSENKEId el{};
    el.mode = o->nCurve;
    el.x1 = o->dX;
    el.y1 = o->dY;
    el.s1 = o->dS;
    el.rs = o->dR1;
    el.para = o->dPara;
    el.re = o->dR2;
    el.len = o->nCurve == 3 ? nubCloAtoLd(o->dPara, o->dR1, o->dR2) : o->dPara;
    THEIKOUd off{};
    off.l1 = o->dL1;
    off.d1 = o->dD1;
    off.l2 = o->dL2;
    off.d2 = o->dD2;
    SelectHeaderPen(ctx, plot, h);
    mgrOrvLine2r(ctx, &el, &off, o->dSta1, o->dSta2);
    return true;
}

bool PlotPolygon(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    auto* p = static_cast<TPolyLine*>(h->lpData);
    if (!p->lpPoint || p->nN <= 0)
        return true;
    SelectHeaderPen(ctx, plot, h);
    WithPattern(plot, [&](TLINEPTN* ptn) { mgrPolygon_Ptn(ctx, p->nN, MgrPoints(p->lpPoint), ptn); });
    return true;
}

bool PlotNurbs(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    auto* n = static_cast<TBrelNurbs*>(h->lpData);
    if (n->nPoint <= 0 || !n->lpPoint) {
        int32_t count = 0;
        TPointX* pts = nullptr;
        NurbsToPlotPoints(n->nDegree, n->dStep, n->nCtrl, n->lpCtrl, count, pts);
        BrelFreeMem(n->lpPoint);
        n->lpPoint = pts;
        n->nPoint = count;
    }
    return PlotPlotPoly(ctx, plot, h);
}

bool PlotHatch(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsOutOfAutoScale(ctx, plot, h))
        return true;
    auto* hs = static_cast<THatchSolid*>(h->lpData);
    SelectHeaderPen(ctx, plot, h);
    mgrPolygon_Fill2(ctx, reinterpret_cast<const TMgrPolyLine*>(&hs->Outer), hs->nHole,
                     reinterpret_cast<const TMgrPolyLine*>(hs->lpHole));
    return true;
}

bool PlotSxfText(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (!plot->ShowText() || IsOutOfAutoScale(ctx, plot, h))
        return true;
    TText_Struct copy;
    std::memcpy(&copy, h->lpData, sizeof copy);
    const TSetText* style = GetTextStyle(plot, h->nAttr);
    if (style) {
        char face[sizeof style->szName + 1] = {};
        std::memcpy(face, style->szName, sizeof style->szName);
        mgrPrintStyleA(ctx, face, 1, 0);
    }
    copy.height *= GetPlotTextFactor();
    copy.width *= GetPlotTextFactor();
    mgrSetTextColor(ctx, brelColorNoToRef(plot, h, h->nColor));
    std::feclearexcept(FE_ALL_EXCEPT);
    mgrSxfPrint(ctx, &copy);
    return true;
}

void PlotPoly2Line(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const TPolyline2_Line& l) {
    SelectLineStylePen(ctx, plot, h, l.LineNo, uint32_t(l.Color));
    mgrLine(ctx, l.StX, l.StY, l.EdX, l.EdY);
    const auto arrow = [&](int32_t no, double x, double y, double dir, bool atEnd, bool withBase) {
        if (no == 0 || no < 0 || no >= kStyleCount || !IsTableRecord(plot->lpArrow[no]))
            return;
        PlotArrowMark(ctx, x, y, dir, 0, atEnd, plot->lpArrow[no]->Arrow, false, withBase);
    };
    arrow(l.stArrowNo, l.StX, l.StY, l.dS + kPI, false, l.Reserved[0] != 0);
    arrow(l.edArrowNo, l.EdX, l.EdY, l.dS, true, l.Reserved[1] != 0);
}

void PlotPoly2Text(TMgrCtrl* ctx, TPlotCtl* plot, const TPolyline2_Text& t) {
    const TSetText* style = GetTextStyle(plot, t.TextNo);
    if (!style || !t.Text)
        return;
    char face[sizeof style->szName + 1] = {};
    std::memcpy(face, style->szName, sizeof style->szName);
    SetPlotTextStyle(ctx, face, nullptr, t.dHeight != 0 ? t.dHeight : style->fHeight, style->fBlank);
    mgrSetTextColor(ctx, t.Color);
    mgrSetStrBase(ctx, t.StrBase);
    mgrPrintAngle(ctx, t.ds);
    const std::u16string w = Utf8ToUtf16(FromAnsi(std::string_view(t.Text)));
    mgrPrintW(ctx, t.dx, t.dy, w.c_str());
}

bool LayerOn(TPlotCtl* plot, int32_t layer) {
    return LayerVisible(brelGetLayer(plot, layer));
}

bool PlotPolyline2(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (IsExtentMode(ctx) || !brelHeaderVisible(plot, h) || !h->lpData)
        return true;
    auto* p = static_cast<TPolyline2*>(h->lpData);
    TBrelPtrList lines{}, texts{};
    TShapeListsGuard freeLists{lines, texts};
    if (!p->PntBuf)
        brelPoly2ToPolyList(plot, ctx->lScale, h, &p->PntBuf, &p->TxtBuf);
    if (!brelGetShape_PlotPolyLine2(plot, h, &lines, &texts))
        return true;
    if (LayerOn(plot, p->nLineLayer))
        for (int32_t i = 0; i < lines.Count; ++i)
            PlotPoly2Line(ctx, plot, h, *static_cast<const TPolyline2_Line*>(lines.Items[i]));
    if (LayerOn(plot, p->nTextLayer) && plot->ShowText())
        for (int32_t i = 0; i < texts.Count; ++i)
            PlotPoly2Text(ctx, plot, *static_cast<const TPolyline2_Text*>(texts.Items[i]));
    return true;
}

bool PlotLineDim(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    auto* d = static_cast<TBrelLineDim*>(h->lpData);
    if (IsExtentMode(ctx)) {
        if (!IsOutOfAutoScale(ctx, plot, h)) {
            mgrLimPoint(ctx, d->Line.dX1, d->Line.dY1);
            mgrLimPoint(ctx, d->Line.dX2, d->Line.dY2);
        }
        return true;
    }
    const int32_t styleNo = d->nDimStyle;
    const TSetDStyle* style = styleNo >= 0 && styleNo < kStyleCount && IsTableRecord(plot->lpDStyle[styleNo])
                                  ? plot->lpDStyle[styleNo]
                                  : nullptr;
    if (!style)
        return true;
    const auto arrowOf = [&](int32_t no) {
        TBrelArrowState a{};
        a.nPtn = 0;
        if (no >= 0 && no < kStyleCount && IsTableRecord(plot->lpArrow[no]))
            a = plot->lpArrow[no]->Arrow;
        return a;
    };
    const TBrelArrowState a1 = arrowOf(style->nArrowNo1), a2 = arrowOf(style->nArrowNo2);
    std::u16string font;
    if (const TSetText* ts = GetTextStyle(plot, style->nTextNo)) {
        char face[sizeof ts->szName + 1] = {};
        std::memcpy(face, ts->szName, sizeof ts->szName);
        font = Utf8ToUtf16(FromAnsi(std::string_view(face)));
    }
    TBrelPtrList lines{}, texts{};
    TShapeListsGuard freeLists{lines, texts};
    if (!brelGetShape_LineDimension(ctx->lScale, ctx->dvvAngle, h->lpParent, style, &a1, &a2, d, font.c_str(),
                                    &lines, &texts))
        return true;
    if (plot->ShowText())
        for (int32_t i = 0; i < texts.Count; ++i) {
            const auto* t = static_cast<const TPolyline2_Text*>(texts.Items[i]);
            TText text;
            THeader th = TextItemHeader(*h, *t, style->nTextNo, text);
            th.UnknownRect = 1;
            if (brelHeaderVisible(plot, &th))
                PlotTextHeader(ctx, plot, &th);
        }
    THeader lh = *h;
    lh.nType = BREL_LINE;
    lh.lpSubHeader = nullptr;
    if (!brelHeaderVisible(plot, &lh))
        return true;
    for (int32_t i = 0; i < lines.Count; ++i) {
        const auto* l = static_cast<const TPolyline2_Line*>(lines.Items[i]);
        SelectHeaderPen(ctx, plot, h);
        mgrLine(ctx, l->StX, l->StY, l->EdX, l->EdY);
        const auto arrow = [&](int32_t no, double x, double y, double dir, bool atEnd, bool out) {
            if (no < 0 || no >= kStyleCount || !IsTableRecord(plot->lpArrow[no]))
                return;
            PlotArrowMark(ctx, x, y, dir, 0, atEnd, plot->lpArrow[no]->Arrow, false, out);
        };
        arrow(l->stArrowNo, l->StX, l->StY, l->dS - kPI, false, l->Reserved[0] != 0);
        arrow(l->edArrowNo, l->EdX, l->EdY, l->dS, true, l->Reserved[1] != 0);
    }
    return true;
}

bool TextIsBlank(const char* s) {
    if (!s)
        return true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        if (*p > ' ')
            return false;
    return true;
}

} // namespace

void SelectHeaderPen(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    // A piece the area index cut from a figure draws in the figure's colour
    // and line as they stand now, also when they changed after the cut (an
    // overlay recoloured in place).
    const bool piece = h->bNotFree && h->lpParentHeader &&
                       (h->nType == BREL_POLYLINE_DIV || h->nType == BREL_POINTCLOUD_DIV);
    const THeader* a = piece ? h->lpParentHeader : h;
    SelectHeaderPenEx(ctx, plot, h, a->nColor, a->nAttr);
}

void SelectHeaderPenEx(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, int32_t colorNo, int32_t lineNo) {
    TColorRef rgb = 0;
    int32_t penNo = lineNo;
    ResolveHeaderColor(plot, h, colorNo, lineNo, rgb, penNo);
    SetMgrLineStyle(ctx, plot, penNo, rgb);
}

void SelectLineStylePen(TMgrCtrl* ctx, TPlotCtl* plot, THeader*, int32_t lineNo, uint32_t rgb) {
    SetMgrLineStyle(ctx, plot, lineNo, rgb);
}

void SetPlotTextStyle(TMgrCtrl* ctx, const char* ansiFont, const TText* text, double height, double pitch) {
    double h = height * GetPlotTextFactor() * FontCellFactor(ansiFont);
    if (GetCapHeightMode() || (text && text->StrHeightMode == 1))
        h *= CapHeightFactor(ansiFont);
    mgrPrintStyleA(ctx, ansiFont ? ansiFont : "", h, pitch);
}

void GetTextPlacement(TMgrCtrl* ctx, TPlotCtl*, THeader* h, double& x, double& y, double& printAngle,
                      double& moveAngle, int32_t& base) {
    const auto* t = static_cast<const TText*>(h->lpData);
    const TBlock* b = h->lpParent;
    const bool special = b && b->nSpMode != 0;
    const TMgrCtrl* own = special && b->BlkCtl ? b->BlkCtl : ctx;
    const int16_t flags = t->nLen[1];
    printAngle = moveAngle = t->dS;
    base = t->nBase;
    if (flags & 1) {
        printAngle = t->dS - own->dvvAngle;
    } else {
        double a = NormalizeRad(t->dS + ctx->dvvAngle);
        if (b && b->nPlotMode == 1)
            a = NormalizeRad(kPI2 - a);
        const bool turn = ((flags & 2) && a > kPI) || (!(flags & 2) && (flags & 4) && a <= kPI);
        if (turn) {
            base = ReverseTextOrigin(t->nBase);
            printAngle = t->dS + kPI;
        }
    }
    if (t->dMvX == 0 && t->dMvY == 0) {
        x = t->dX;
        y = t->dY;
        return;
    }
    const double c = std::fabs(1 / own->dscFact[0]);
    if (special && b->nPlotMode != 1) {
        moveAngle = (flags & 1) ? printAngle : t->dS;
        nubXY2Gbld(0, t->dX, t->dY, moveAngle, t->dMvX * c, t->dMvY * c, &x, &y);
    } else if (special) {
        moveAngle = (flags & 1) ? printAngle : t->dS;
        nubXY2Gbld(0, t->dX, t->dY, moveAngle, t->dMvX * c, -t->dMvY * c, &x, &y);
    } else {
        moveAngle = (flags & 1) ? printAngle : (b && b->nPlotMode != 0 ? k2PI - t->dS : t->dS);
        nubXY2Gbld(2, t->dX, t->dY, moveAngle, t->dMvX * c, -t->dMvY * c, &x, &y);
    }
}

bool PlotTextHeader(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    const auto* t = static_cast<const TText*>(h->lpData);
    if (!plot->ShowText() || IsOutOfAutoScale(ctx, plot, h) || TextIsBlank(t->lpStr))
        return true;
    const TSetText* style = GetTextStyle(plot, h->nAttr);
    if (!style)
        return true;
    char face[sizeof style->szName + 1] = {};
    std::memcpy(face, style->szName, sizeof style->szName);
    SetPlotTextStyle(ctx, face, t, t->dHeight != 0 ? t->dHeight : style->fHeight, 0);
    double x, y, printAngle, moveAngle;
    int32_t base;
    GetTextPlacement(ctx, plot, h, x, y, printAngle, moveAngle, base);
    const std::string s = ReplaceScaleMark(t->lpStr, View0Scale(plot, ctx->lScale));
    mgrSetTextColor(ctx, brelColorNoToRef(plot, h, h->nColor));
    mgrSetStrBase(ctx, base);
    mgrPrintAngle(ctx, printAngle);
    mgrSetBkColor(ctx, ColorNoToRGB(7) != 0 ? 0 : 0xFFFFFF);
    const bool contourText = h->nLayer == LU_HICN_HTXT || h->nLayer == LU_LWCN_HTXT;
    mgrSetStrHeightMode(ctx, !contourText && GetMFontMode() ? t->StrHeightMode : 0);
    const std::u16string w = Utf8ToUtf16(FromAnsi(s));
    mgrPrintW(ctx, x, y, w.c_str());
    mgrSetStrHeightMode(ctx, 0);
    return true;
}

bool PlotPlotPoly(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    TPolyLine* p = nullptr;
    switch (h->nType) {
    case BREL_CIRCLE:
        p = &static_cast<TCircle*>(h->lpData)->PlotPoly;
        break;
    case BREL_ELLIPSE:
        p = &static_cast<TEllipse*>(h->lpData)->PlotPoly;
        break;
    case BREL_ORVLINE2R:
        p = &static_cast<TOrvLine2R*>(h->lpData)->PlotPoly;
        break;
    case BREL_NURBS: {
        auto* n = static_cast<TBrelNurbs*>(h->lpData);
        SelectHeaderPen(ctx, plot, h);
        try {
            if (n->lpPoint && n->nPoint > 0)
                WithPattern(plot, [&](TLINEPTN* ptn) {
                    mgrPolyline_Ptn(ctx, n->nPoint, MgrPoints(n->lpPoint), ptn, 0);
                });
        } catch (...) {
        }
        return true;
    }
    case BREL_POLYLINE:
    case BREL_POLYLINE_DIV:
        p = static_cast<TPolyLine*>(h->lpData);
        break;
    default:
        return true;
    }
    if (IsOutOfAutoScale(ctx, plot, h) || !p->lpPoint || p->nN <= 0)
        return true;
    SelectHeaderPen(ctx, plot, h);
    try {
        thread_local std::vector<TMgrPointX> thin;
        const TMgrPointX* pts = MgrPoints(p->lpPoint);
        int32_t count = p->nN;
        double stepX = 0, stepY = 0, margin = 0;
        if (h->nType == BREL_CIRCLE)
            CircleDivisionSteps(
                ctx, *static_cast<const TCircle*>(h->lpData), count, [p](int32_t i) { return p->lpPoint[i]; },
                stepX, stepY, margin);
        int32_t made = 0;
        if (ThinPolyline(ctx, pts, count, thin, made, stepX, stepY, margin)) {
            pts = thin.data();
            count = made;
        }
        WithPattern(plot, [&](TLINEPTN* ptn) { mgrPolyline_Ptn(ctx, count, pts, ptn, 0); });
    } catch (...) {
    }
    return true;
}

void PlotArrowMark(TMgrCtrl* ctx, double x, double y, double angle, double angle2, bool atEnd,
                   const TBrelArrowState& arrow, bool separate, bool withBase) {
    TBrelLineDynArray lines;
    MakeArrowLines(ctx->lScale / 1000.0, x, y, angle, angle2, atEnd, arrow, separate, withBase, lines);
    const int32_t saved = ctx->nLineType;
    ctx->nLineType = saved & ~0xFF;
    for (const TLine& l : lines)
        mgrLine(ctx, l.dX1, l.dY1, l.dX2, l.dY2);
    ctx->nLineType = saved;
}

void PlotPolyline2LineItem(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const TPolyline2_Line& line) {
    PlotPoly2Line(ctx, plot, h, line);
}

void PlotPolyline2TextItem(TMgrCtrl* ctx, TPlotCtl* plot, const TPolyline2_Text& text) {
    PlotPoly2Text(ctx, plot, text);
}

TPlotProc GetPlotProc(uint32_t type) noexcept {
    switch (type) {
    case BREL_POINT:
        return PlotPoint;
    case BREL_POINTZ:
        return PlotPointZ;
    case BREL_POINTCLOUD:
        return PlotPointCloud;
    case BREL_POINTCLOUD_DIV:
        return PlotPointCloudDiv;
    case BREL_LINE:
        return PlotLine;
    case BREL_TYUPOINT:
        return PlotTyuPoint;
    case BREL_LINE2:
        return PlotLine2;
    case BREL_LINEOFFSET:
        return PlotLineOffset;
    case BREL_LINEDIM:
        return PlotLineDim;
    case BREL_CIRCLE:
        return PlotCircle;
    case BREL_ELLIPSE:
        return PlotEllipse;
    case BREL_RECT:
        return PlotRectFig;
    case BREL_TEXT:
        return PlotTextHeader;
    case BREL_SXFTEXT:
        return PlotSxfText;
    case BREL_ORVLINE2R:
        return PlotOrvLine;
    case BREL_POLYLINE:
    case BREL_POLYLINE_DIV:
        return PlotPlotPoly;
    case BREL_POLYLINE2:
        return PlotPolyline2;
    case BREL_NURBS:
        return PlotNurbs;
    case BREL_POLYGON:
        return PlotPolygon;
    case BREL_HATCHSOLID:
        return PlotHatch;
    case BREL_ROUTE:
        return PlotRouteFigure;
    case BREL_ROUTEDIM:
        return PlotRouteDim;
    case BREL_PARADIM:
        return PlotParaDimFigure;
    case BREL_DANMEN:
        return PlotDanmenFigure;
    case BREL_AXISLINE:
        return PlotAxisLineFigure;
    default:
        return nullptr;
    }
}

} // namespace kel
