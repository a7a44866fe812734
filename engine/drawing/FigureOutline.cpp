/*
 * Turns figures into point lists and sets up the coordinate contexts that blocks and paper are
 * plotted with. Circles and ellipses run through FillArc, which samples an angle range evenly; the
 * results go either into the figure's own PlotPoly or, through HeaderToPolyLineEx and
 * HeaderToPolyLine, into a list the caller owns, leaving the figure as it was. The context
 * functions each start from a byte copy of the window's context and then override axis, size,
 * scale and origin. A process-wide handler receives error messages, with the debug output as
 * fallback.
 */
#include "engine/drawing/FigureOutline.h"

#include "engine/drawing/CircleDivision.h"

#include "core/base/DebugOutput.h"
#include "core/values/ToleranceMath.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

// ---------------------------------------------------------------------------
// Circle and ellipse division

int32_t CircleDivisionCount(double r, int32_t mode) noexcept {
    // The sign of the radius is ignored. The negated test below also catches NaN, which gets 4
    // divisions, and an infinite radius gets 100, so lround sees only finite values. A radius of
    // 100 gives 2 * 4 + 8 = 16 divisions, or 160 in mode 0.
    r = std::fabs(r);
    int32_t n;
    if (!(r > 0.5))
        n = 4;
    else if (r < 1)
        n = 8;
    else if (!std::isfinite(r))
        n = 100;
    else
        n = static_cast<int32_t>(std::lround(std::log10(r) * 4 + 8));
    return mode == 0 ? n * 10 : n;
}

namespace {

template <class PointAt>
void FillArc(TPolyLine& poly, int32_t divisions, double start, double end, PointAt&& at) {
    // The new points are complete before the old ones are freed, so a failed allocation leaves
    // poly as it was. Both ends are included, hence one point more than divisions: 4 divisions of
    // a full turn give 5 points, the last falling on the first up to rounding.
    TPolyLine fresh;
    AllocPolyLine(fresh, divisions + 1);
    for (int32_t i = 0; i <= divisions; ++i)
        fresh.lpPoint[i] = at(start + (end - start) * i / divisions);
    FreePolyLine(poly);
    poly = fresh;
}

} // namespace

void DivideCircleToPlotPoly(TCircle& c, int32_t mode) {
    double s, e;
    c.AngleRange(false, s, e);
    const double x = c.dX, y = c.dY, z = c.dZ, r = c.dR;
    // FillArc works on this local and frees the old points through it, so c.PlotPoly holds a dead
    // pointer until the local is stored back at the end.
    TPolyLine poly = c.PlotPoly;
    FillArc(poly, CircleDivisionCount(r, mode), s, e,
            [&](double a) { return TPointX(x + r * std::cos(a), y + r * std::sin(a), z); });
    c.PlotPoly = poly;
}

void DivideEllipseToPlotPoly(TEllipse& el, int32_t mode) {
    const double r1 = el.dR1, r2 = el.dR2, rot = el.dRad;
    // The stored angles are converted because the points below are computed as r1 * cos(t) and r2
    // * sin(t), where t differs from the direction seen from the centre unless the radii are
    // equal.
    double s = TEllipse::EllipseToCircleAngle(r1, r2, el.dS1);
    double e = TEllipse::EllipseToCircleAngle(r1, r2, el.dS2);
    // A full turn is recognised from the stored angles, before conversion can bring both ends to
    // the same value. An arc whose end lies before its start crosses angle zero: from 5 to 1
    // becomes 5 to about 7.28.
    if (std::fabs(el.dS2 - el.dS1) >= k2PI - 1e-8)
        e = s + k2PI;
    else if (s > e)
        e += k2PI;
    const double x = el.dX, y = el.dY, z = el.dZ;
    const double cr = std::cos(rot), sr = std::sin(rot);
    TPolyLine poly = el.PlotPoly;
    FillArc(poly, CircleDivisionCount(std::max(std::fabs(r1), std::fabs(r2)), mode), s, e, [&](double t) {
        // The point is taken on the unturned ellipse first, then turned by rot and moved to the
        // centre.
        const double u = r1 * std::cos(t), v = r2 * std::sin(t);
        return TPointX(x + u * cr - v * sr, y + u * sr + v * cr, z);
    });
    el.PlotPoly = poly;
}

bool DivideCircleByDeviation(const TCircle& c, int32_t, double deviation, TPolyLine& out) {
    out = TPolyLine();
    const double r = c.dR;
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    // The list is already empty at this point, so a caller that ignores the result sees no points.
    if (!(r > 0) || !std::isfinite(r) || !(deviation > 0))
        return false;
    double s, e;
    c.AngleRange(false, s, e);
    const double span = c.IsArc() ? e - s : k2PI;
    if (!c.IsArc())
        e = s + k2PI;
    // The small subtraction keeps a span that is a whole number of quarters, but a rounding error
    // too large, from counting as one quarter more. A half circle gives 2 quarters and thus at
    // least 8 points.
    const int64_t quarters = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(span / kPI2 - 1e-12)));
    int64_t count = 4 * quarters;
    const double chordArc = ArcLenForChordTol(r, deviation);
    if (chordArc > 0) {
        // Arc length over the permitted step gives the chords, and one more gives the points. With
        // radius 10, a half circle is about 31.4 long; a step of 2 gives 16 chords and 17 points,
        // which outweighs the minimum of 8.
        const double byDeviation = std::ceil(std::fabs(r * span) / chordArc) + 1;
        // Checked while the value is still a double, so a tiny deviation on a huge circle neither
        // overflows the integer count nor asks for an enormous array.
        if (byDeviation > 1e7)
            return false;
        count = std::max<int64_t>(count, static_cast<int64_t>(byDeviation));
    }
    TPolyLine poly;
    const double x = c.dX, y = c.dY, z = c.dZ;
    // The count is in points while FillArc takes divisions, hence one less.
    FillArc(poly, static_cast<int32_t>(count - 1), s, e,
            [&](double a) { return TPointX(x + r * std::cos(a), y + r * std::sin(a), z); });
    out = poly;
    return true;
}

// ---------------------------------------------------------------------------
// Outlines

namespace {

void TwoPoints(TPolyLine& out, const TPointX& a, const TPointX& b) {
    AllocPolyLine(out, 2);
    out.lpPoint[0] = a;
    out.lpPoint[1] = b;
}

// A circle's or ellipse's outline: the centre twice without division, else
// its cached outline, else the division of a copy (the figure keeps its own).
template <class Arc, class Divide>
void ArcOutline(const Arc& a, TPolyLine& out, bool divideArcs, Divide divide) {
    if (!divideArcs) {
        TwoPoints(out, {a.dX, a.dY, a.dZ}, {a.dX, a.dY, a.dZ});
    } else if (a.PlotPoly.nN > 0 && a.PlotPoly.lpPoint) {
        CopyPolyLine(out, a.PlotPoly);
    } else {
        Arc copy = a;
        // The copied record shares its outline pointer with the figure, and the division frees the
        // old outline. Clearing it first keeps the figure's memory out of that; the new points
        // then pass to out.
        copy.PlotPoly = TPolyLine();
        divide(copy);
        out = copy.PlotPoly;
    }
}

} // namespace

void HeaderToPolyLineEx(const THeader* h, TPolyLine& out, bool divideArcs, int32_t index) {
    // Whatever out held is overwritten without being freed, so a caller reusing a list has to free
    // it first.
    out = TPolyLine();
    if (!h || !h->lpData)
        return;
    void* data = h->lpData;
    switch (h->nType) {
    case BREL_POINTZ: {
        const TPointX p = *static_cast<const TPointX*>(data);
        TwoPoints(out, p, p);
        return;
    }
    case BREL_POINTCLOUD: {
        const auto* pc = static_cast<const TBrelPointCloud*>(data);
        if (!pc->lpPoint)
            return;
        // The array is sized by PresentCount and filled with the points whose bPlot is set, so the
        // two must agree on what is present. A single index returns its point whatever its bPlot
        // says, and an index out of range leaves the list empty.
        if (index == -1) {
            AllocPolyLine(out, pc->PresentCount());
            int32_t k = 0;
            for (int32_t i = 0; i < pc->nN; ++i)
                if (pc->lpPoint[i].bPlot)
                    out.lpPoint[k++] = pc->lpPoint[i].Pnt;
        } else if (index >= 0 && index < pc->nN) {
            TwoPoints(out, pc->lpPoint[index].Pnt, pc->lpPoint[index].Pnt);
        }
        return;
    }
    case BREL_LINE: {
        const TLine l = *static_cast<const TLine*>(data);
        TwoPoints(out, {l.dX1, l.dY1, l.dZ1}, {l.dX2, l.dY2, l.dZ2});
        return;
    }
    case BREL_CIRCLE: {
        const auto& c = *static_cast<const TCircle*>(data);
        // Tested ahead of ArcOutline, which would otherwise take the cached points even though a
        // new division is due.
        if (divideArcs && DivisionDue(c.PlotPoly)) {
            // The division it will cache, made for the outline alone.
            TCircle copy = c;
            copy.PlotPoly = TPolyLine();
            DivideCircleToPlotPoly(&copy);
            out = copy.PlotPoly;
            return;
        }
        return ArcOutline(c, out, divideArcs, [](TCircle& cc) { DivideCircleToPlotPoly(cc, 0); });
    }
    case BREL_ELLIPSE:
        return ArcOutline(*static_cast<const TEllipse*>(data), out, divideArcs,
                          [](TEllipse& e) { DivideEllipseToPlotPoly(e, 0); });
    case BREL_POLYLINE:
    case BREL_POLYGON:
        CopyPolyLine(out, *static_cast<const TPolyLine*>(data));
        return;
    default:
        return;
    }
}

void HeaderToPolyLine(const THeader* h, TPolyLine& out) {
    if (h && h->nType == BREL_CIRCLE && h->lpData) {
        // Circles bypass the cached outline, whose division count follows from the radius and not
        // from a permitted deviation. A circle that cannot be divided leaves out empty.
        DivideCircleByDeviation(*static_cast<const TCircle*>(h->lpData), 0, 0.1, out);
        return;
    }
    HeaderToPolyLineEx(h, out, true, -1);
}

bool PolyLineHasConstZ(const TPolyLine& p) noexcept {
    if (p.nN < 2 || !p.lpPoint)
        return false;
    // The loop starts at the first point on purpose: compared with itself, a NaN height fails
    // there, so such a line does not count as level.
    const double z = p.lpPoint[0].dZ;
    for (int32_t i = 0; i < p.nN; ++i)
        if (!(p.lpPoint[i].dZ == z))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Device rectangles and block contexts

void DRectToDeviceRect(TMgrCtrl* ctl, const TDRect& world, gdi::TGdiRect& device) {
    device = {0, 0, 0, 0};
    if (!ctl)
        return;
    const double xs[2] = {world[0].dX, world[1].dX};
    const double ys[2] = {world[0].dY, world[1].dY};
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Without rotation (sine exactly 0, cosine exactly 1) and with finite
    // offsets from the zero point, a device X depends on one world
    // coordinate only and a device Y on the other (the other one times 0 is
    // a zero, and adding a zero changes nothing): the two corners of a
    // diagonal give the four corners' values exactly.
    const auto finite = [&](int k) {
        // An infinite offset multiplied by the zero sine would be NaN and spoil the other axis as
        // well, so such corners take the general way below.
        return std::isfinite(xs[k] - ctl->dZero[0]) && std::isfinite(ys[k] - ctl->dZero[1]);
    };
    if (ctl->dAngleSin == 0 && ctl->dAngleCos == 1 && finite(0) && finite(1)) {
        int32_t a[2], b[2];
        for (int k = 0; k < 2; ++k) {
            double dx, dy;
            // Corner k of the diagonal: its device X and device Y.
            mgr::Forward(ctl, xs[k], ys[k], dx, dy);
            a[k] = mgr::DeviceInt(mgr::Round2(dx));
            b[k] = mgr::DeviceInt(mgr::Round2(dy));
        }
        int32_t minX = std::min(a[0], a[1]), maxX = std::max(a[0], a[1]);
        int32_t minY = std::min(b[0], b[1]), maxY = std::max(b[0], b[1]);
        // At the largest int32 adding 1 would overflow, so the width stays zero there.
        if (maxX == minX && maxX != kMax)
            maxX = minX + 1;
        if (maxY == minY && maxY != kMax)
            maxY = minY + 1;
        device = {minX, minY, maxX, maxY};
        return;
    }
    int32_t minX = std::numeric_limits<int32_t>::max(), maxX = std::numeric_limits<int32_t>::min();
    int32_t minY = minX, maxY = maxX;
    // With a rotation the extremes may come from either diagonal. Turned by 45 degrees, a square's
    // corners (0,0) and (1,1) fall on one X, and its width shows only in (1,0) and (0,1).
    for (double x : xs)
        for (double y : ys) {
            // mgrConvAxis1's arithmetic, inline: every figure's rectangle
            // goes through here on each plot with a rectangle.
            const gdi::TGdiPoint p = mgr::DevicePoint(ctl, x, y);
            const int32_t dx = p.x, dy = p.y;
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
        }
    if (maxX == minX && maxX != kMax)
        maxX = minX + 1;
    if (maxY == minY && maxY != kMax)
        maxY = minY + 1;
    device = {minX, minY, maxX, maxY};
}

void* AllocMemAligned(size_t size, void*& raw, size_t alignment) {
    if (alignment == 0)
        alignment = 1;
    // Guards the sum below, which would otherwise wrap round and allocate too small a block.
    if (size > std::numeric_limits<size_t>::max() - alignment)
        throw std::bad_alloc();
    raw = BrelAllocMem(size + alignment - 1);
    const uintptr_t a = reinterpret_cast<uintptr_t>(raw);
    // Rounds up by division, so the alignment need not be a power of two. Address 1003 with
    // alignment 8 gives 1010 / 8 = 126, and 126 * 8 = 1008. The caller must keep raw, since the
    // aligned address may not be the one to free.
    return reinterpret_cast<void*>((a + alignment - 1) / alignment * alignment);
}

namespace {

// Null when there is no drawing or its first view is not a table record; the callers then do
// without paper margins or height.
const TSetViewAngle* View0(const TPlotCtl* plot) {
    return plot && IsTableRecord(plot->lpViewAngle[0]) ? plot->lpViewAngle[0] : nullptr;
}

// The height in pixels is passed separately because its sign depends on the caller, while the port
// itself takes the window's pixel size unchanged.
void PaperSize(TMgrCtrl* target, const TMgrCtrl* window, int32_t heightPixels) {
    mgrSetVVPort(target, window->lvvPixel[0], heightPixels);
    mgrSetVVSize(target, window->dvvSize[0], window->dvvSize[1]);
    mgrSetVPort(target, 0, 0, window->lvvPixel[0], window->lvvPixel[1]);
}

} // namespace

void SetupBlockMgrCtrl(TMgrCtrl* target, const TMgrCtrl* window, const TPlotCtl* plot, const TBlock* block) {
    if (!target || !window || !block)
        return;
    // Everything not set below stays as in the window. Mode combinations that match neither
    // branch, such as both modes 0, therefore plot exactly like the window.
    std::memcpy(static_cast<void*>(target), window, sizeof(TMgrCtrl));
    const int32_t spMode = block->nSpMode;
    const int32_t plotMode = block->nPlotMode;
    if (spMode == 0 && plotMode == 1) {
        mgrSetAxis(target, 0);
        PaperSize(target, window, -window->lvvPixel[1]);
        mgrSetScale(target, 1000);
        // Without view 0 the origin is left as the window's.
        if (const TSetViewAngle* v = View0(plot))
            mgrSetV0Point(target, v->PaperSize.nLeft, v->PaperSize.nTop, 0, 0, 0);
    } else if (spMode != 0 && (plotMode == 0 || plotMode == 1)) {
        mgrSetAxis(target, plotMode == 0 ? 1 : 0);
        PaperSize(target, window, window->lvvPixel[1]);
        const TBlockSpInfo sp = block->SpInfo;
        mgrSetScale(target, sp.SpScale);
        // The block's Y position is measured from the opposite paper edge, so it is subtracted
        // from the paper height: 297 high and dSpY 50 gives 247. A nonzero nDirect makes nWidth
        // the height; without view 0 the height counts as 0.
        double h = 0;
        if (const TSetViewAngle* v = View0(plot))
            h = v->PaperSize.nDirect != 0 ? v->PaperSize.nWidth : v->PaperSize.nHeight;
        mgrSetV0Point(target, sp.dSpX, h - sp.dSpY, sp.dSpX0, sp.dSpY0, sp.dSpAngle);
    }
}

void SetupPaperMarginCtrl(TMgrCtrl* target, const TMgrCtrl* window, const TPlotCtl* plot) {
    if (!target || !window)
        return;
    std::memcpy(static_cast<void*>(target), window, sizeof(TMgrCtrl));
    mgrSetAxis(target, 0);
    // Taking the absolute value first makes the height negative whichever sign the window's has:
    // 800 and -800 both give -800.
    PaperSize(target, window, -std::abs(window->lvvPixel[1]));
    mgrSetScale(target, 1000);
    if (const TSetViewAngle* v = View0(plot))
        mgrSetV0Point(target, v->PaperSize.nLeft, v->PaperSize.nTop, 0, 0, 0);
}

void SetupPaperZeroCtrl(TMgrCtrl* target, const TMgrCtrl* window) {
    if (!target || !window)
        return;
    std::memcpy(static_cast<void*>(target), window, sizeof(TMgrCtrl));
    mgrSetAxis(target, 0);
    PaperSize(target, window, -std::abs(window->lvvPixel[1]));
    mgrSetScale(target, 1000);
    // Unlike the margin context, the origin is set to zero outright, so no drawing or view is
    // needed.
    mgrSetV0Point(target, 0, 0, 0, 0, 0);
}

void InitBlockMgrCtrls(const TMgrCtrl* ctl, TPlotCtl* plot) {
    if (!ctl || !plot)
        return;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
        // Memory is allocated on the first call for a block; later calls refill the same context,
        // so this can be repeated whenever the window's context changes. OrgCtl keeps the address
        // to free, as BlkCtl may lie a few bytes further on.
        if (!b->BlkCtl) {
            void* raw = nullptr;
            b->BlkCtl = static_cast<TMgrCtrl*>(AllocMemAligned(sizeof(TMgrCtrl), raw, 8));
            b->OrgCtl = raw;
        }
        SetupBlockMgrCtrl(b->BlkCtl, ctl, plot, b);
    }
}

// ---------------------------------------------------------------------------
// Error messages

namespace {

// A static inside a function is built on first use, so a handler can be installed even while other
// globals are still being constructed.
TErrorMessageHandler& Handler() {
    static TErrorMessageHandler h;
    return h;
}

} // namespace

TErrorMessageHandler SetErrorMessageHandler(TErrorMessageHandler handler) {
    // The previous handler is moved out and returned, which lets a caller install its own for a
    // while and put the old one back.
    TErrorMessageHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void ShowErrorMessageA(const AnsiString& text) {
    const std::string utf8 = FromAnsi(text);
    if (Handler())
        Handler()(utf8);
    else
        DebugOutput(utf8);
}

// Passes through the ANSI form and back to UTF-8, so both entry points share one path to the
// handler.
void ShowErrorMessage(std::u16string_view text) {
    ShowErrorMessageA(ToAnsi(Utf16ToUtf8(text)));
}

} // namespace kel
