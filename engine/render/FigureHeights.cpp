/*
 * Reads, sets and recalculates the heights of figures, and also offsets figures sideways and looks
 * up or replaces section names and texts. The plain height changes share ForEachHeight, which
 * knows where each figure type stores its heights and hands them to a callback. Heights from a
 * surface go through ApplyTinHeights, which asks for each position separately and may even change
 * a figure's type. ApplyTinHeightsToList runs it for every surface in turn and brackets the work
 * with BeginCalc and EndCalc.
 */
#include "engine/render/FigureHeights.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/MakePolyline.h"

#include <cmath>
#include <cstring>
#include <string>

namespace kel {

namespace {

// Every height field of a figure's record, in the order of the record.
template <class Fn> bool ForEachHeight(THeader* h, int32_t index, Fn&& fn) {
    // The result tells whether the type was handled, not whether a height was visited: an empty
    // polyline still gives true. index matters for point clouds alone, where one outside 0 to nN -
    // 1 gives false.
    void* d = h->lpData;
    if (!d)
        return false;
    switch (h->nType) {
    case BREL_POINTZ:
        fn(static_cast<TPointX*>(d)->dZ);
        return true;
    case BREL_POINTCLOUD: {
        TBrelPointCloud* pc = h->PointCloud();
        if (!pc || index < 0 || index >= pc->nN)
            return false;
        fn(pc->lpPoint[index].Pnt.dZ);
        return true;
    }
    case BREL_LINE: {
        auto* l = static_cast<TLine*>(d);
        fn(l->dZ1);
        fn(l->dZ2);
        return true;
    }
    case BREL_LINE2:
        fn(static_cast<TBrelLine2*>(d)->dZ);
        return true;
    case BREL_LINEOFFSET: {
        auto* o = static_cast<TBrelLineOffset*>(d);
        TLine l;
        // The line is edited in a local copy, so the new heights take effect only through the copy
        // back.
        std::memcpy(&l, &o->Line, sizeof l);
        fn(l.dZ1);
        fn(l.dZ2);
        std::memcpy(&o->Line, &l, sizeof l);
        return true;
    }
    case BREL_CIRCLE: {
        auto* c = static_cast<TCircle*>(d);
        // The division comes first so that the outline points exist and receive the same treatment
        // as the centre.
        EnsureCircleDivision(c);
        fn(c->dZ);
        for (int32_t i = 0; c->PlotPoly.lpPoint && i < c->PlotPoly.nN; ++i)
            fn(c->PlotPoly.lpPoint[i].dZ);
        return true;
    }
    case BREL_ELLIPSE: {
        auto* e = static_cast<TEllipse*>(d);
        fn(e->dZ);
        for (int32_t i = 0; e->PlotPoly.lpPoint && i < e->PlotPoly.nN; ++i)
            fn(e->PlotPoly.lpPoint[i].dZ);
        return true;
    }
    case BREL_RECT:
        fn(static_cast<TRectX*>(d)->dZ);
        return true;
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        auto* p = static_cast<TPolyLine*>(d);
        for (int32_t i = 0; p->lpPoint && i < p->nN; ++i)
            fn(p->lpPoint[i].dZ);
        return true;
    }
    default:
        return false;
    }
}

// The height of one point from the surface.
double SurfaceZ(TTinHeightSetting s, IBrelSurface& tin, double x, double y, double current) {
    // A height of exactly 0 counts as not yet set and is replaced, while 3.5 would be kept.
    if (s.OnlyBelowZero() && current > 0)
        return current;
    double z = 0;
    // Where the surface gives no height, the point keeps the one it has.
    return tin.CalcHeight(x, y, z) ? z : current;
}

std::vector<TPointX> PointsOf(const TPolyLine& p) {
    std::vector<TPointX> v;
    for (int32_t i = 0; p.lpPoint && i < p.nN; ++i)
        v.push_back(p.lpPoint[i]);
    return v;
}

void SetPoints(TPolyLine& p, const std::vector<TPointX>& v, bool polygon) {
    // The old points are freed first, so v must be a copy and never refer to p's own memory.
    FreePolyLine(p);
    const int32_t n = int32_t(v.size());
    // A polygon keeps one more point in memory that repeats the first.
    AllocPolyLine(p, polygon && n > 0 ? n + 1 : n);
    for (int32_t i = 0; i < n; ++i)
        p.lpPoint[i] = v[size_t(i)];
    if (polygon && n > 0)
        p.lpPoint[n] = v[0];
    // The repeated point stays outside the count: a triangle has four points allocated but nN = 3.
    p.nN = n;
}

} // namespace

// One height stands for the whole figure: the first end of a line, the first vertex of a polyline,
// the centre of a circle. The result 0 can mean a real height of 0 as well as an unusable figure,
// an unlisted type or a bad index, so callers cannot tell these apart.
double GetHeaderHeight(THeader* h, int32_t index) {
    if (!IsHeaderUsable(h, true) || !h->lpData)
        return 0;
    const void* d = h->lpData;
    switch (h->nType) {
    case BREL_POINTZ:
        return static_cast<const TPointX*>(d)->dZ;
    case BREL_POINTCLOUD: {
        const TBrelPointCloud* pc = h->PointCloud();
        return pc && index >= 0 && index < pc->nN ? pc->lpPoint[index].Pnt.dZ : 0;
    }
    case BREL_LINE:
        return static_cast<const TLine*>(d)->dZ1;
    case BREL_LINE2:
        return static_cast<const TBrelLine2*>(d)->dZ;
    case BREL_CIRCLE:
        return static_cast<const TCircle*>(d)->dZ;
    case BREL_ELLIPSE:
        return static_cast<const TEllipse*>(d)->dZ;
    case BREL_LINEOFFSET: {
        TLine l;
        std::memcpy(&l, &static_cast<const TBrelLineOffset*>(d)->Line, sizeof l);
        return l.dZ1;
    }
    case BREL_RECT:
        return static_cast<const TRectX*>(d)->dZ;
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const auto* p = static_cast<const TPolyLine*>(d);
        return p->lpPoint && p->nN > 0 ? p->lpPoint[0].dZ : 0;
    }
    default:
        return 0;
    }
}

void SetHeaderHeight(THeader* h, double z, int32_t index) {
    if (!IsHeaderUsable(h, true))
        return;
    // The height mode is touched only when ForEachHeight handled the figure; a point cloud passes
    // on the index of the changed point, other types -1.
    if (ForEachHeight(h, index, [&](double& v) { v = z; }))
        SetHeightMode(h, 2, h->nType == BREL_POINTCLOUD ? index : -1);
}

void ApplyHeightOperation(THeader* h, THeightOperationProc& op, int32_t index) {
    if (!IsHeaderUsable(h, true))
        return;
    // The operation runs separately on each stored height, so a circle's centre and outline points
    // are each converted from their own value. Unlike SetHeaderHeight, this leaves the height mode
    // alone.
    ForEachHeight(h, index, [&](double& v) { v = op.Apply(v); });
}

void SetPointsZ(int32_t count, TPointX* points, double z) {
    for (int32_t i = 0; points && i < count; ++i)
        points[i].dZ = z;
}

void ApplyHeightOpToPoints(int32_t count, TPointX* points, THeightOperationProc& op) {
    for (int32_t i = 0; points && i < count; ++i)
        points[i].dZ = op.Apply(points[i].dZ);
}

void ApplyTinHeights(TTinHeightSetting s, TPlotCtl*, THeader* h, IBrelSurface& tin) {
    if (!IsHeaderUsable(h, false) || !h->lpData)
        return;
    void* d = h->lpData;
    switch (h->nType) {
    case BREL_POINTZ: {
        auto* p = static_cast<TPointX*>(d);
        p->dZ = SurfaceZ(s, tin, p->dX, p->dY, p->dZ);
        break;
    }
    case BREL_LINE: {
        auto* l = static_cast<TLine*>(d);
        l->dZ1 = SurfaceZ(s, tin, l->dX1, l->dY1, l->dZ1);
        l->dZ2 = SurfaceZ(s, tin, l->dX2, l->dY2, l->dZ2);
        break;
    }
    case BREL_LINE2: {
        auto* l = static_cast<TBrelLine2*>(d);
        l->dZ = SurfaceZ(s, tin, l->dX, l->dY, l->dZ);
        break;
    }
    case BREL_LINEOFFSET: {
        auto* o = static_cast<TBrelLineOffset*>(d);
        TLine l;
        std::memcpy(&l, &o->Line, sizeof l);
        l.dZ1 = SurfaceZ(s, tin, l.dX1, l.dY1, l.dZ1);
        l.dZ2 = SurfaceZ(s, tin, l.dX2, l.dY2, l.dZ2);
        std::memcpy(&o->Line, &l, sizeof l);
        break;
    }
    case BREL_CIRCLE:
    case BREL_ELLIPSE: {
        // The curve becomes an open polyline whose points each get their own height, which a
        // circle or ellipse with a single dZ cannot hold. This happens even if the surface covers
        // none of the points.
        if (s.CurvesToPolylines()) {
            TPolyLine outline;
            HeaderToPolyLine(h, outline);
            std::vector<TPointX> pts = PointsOf(outline);
            FreePolyLine(outline);
            for (TPointX& p : pts)
                p.dZ = SurfaceZ(s, tin, p.dX, p.dY, p.dZ);
            auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
            new (pl) TPolyLine();
            SetPoints(*pl, pts, false);
            // The old record must be freed while nType still names its type. After this d points
            // to freed memory, so the case has to end without using it again.
            FreeFigureData(h->nType, h->lpData);
            h->nType = BREL_POLYLINE;
            h->lpData = pl;
            break;
        }
        const bool circle = h->nType == BREL_CIRCLE;
        double& cz = circle ? static_cast<TCircle*>(d)->dZ : static_cast<TEllipse*>(d)->dZ;
        const double cx = circle ? static_cast<TCircle*>(d)->dX : static_cast<TEllipse*>(d)->dX;
        const double cy = circle ? static_cast<TCircle*>(d)->dY : static_cast<TEllipse*>(d)->dY;
        // A curve that stays a curve is level: the height found at the centre goes to all outline
        // points. It is computed before the loop, which overwrites the dZ that cz refers to.
        const double z = SurfaceZ(s, tin, cx, cy, cz);
        ForEachHeight(h, -1, [&](double& v) { v = z; });
        break;
    }
    case BREL_RECT: {
        auto* r = static_cast<TRectX*>(d);
        // A rectangle has one height, taken at its middle: corners (0, 0) and (10, 4) ask the
        // surface at (5, 2).
        r->dZ = SurfaceZ(s, tin, (r->dX1 + r->dX2) / 2, (r->dY1 + r->dY2) / 2, r->dZ);
        break;
    }
    case BREL_TEXT: {
        auto* t = static_cast<TText*>(d);
        t->dZ = SurfaceZ(s, tin, t->dX, t->dY, t->dZ);
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        auto* p = static_cast<TPolyLine*>(d);
        const bool polygon = h->nType == BREL_POLYGON;
        std::vector<TPointX> pts = PointsOf(*p);
        // The first point is appended so that the closing edge is calculated like the others. A
        // square goes in with 5 points; if one crossing is inserted, 6 come back and 5 remain once
        // the repeated end is removed.
        if (polygon && !pts.empty())
            pts.push_back(pts.front());
        std::vector<TPointX> out = tin.CalcPolyLineHeight(pts, s.InsertCrossings(), s.OnlyBelowZero());
        if (polygon && out.size() > 1)
            out.pop_back();
        SetPoints(*p, out, polygon);
        // This works on the figure itself, so it has to follow SetPoints, which stores the new
        // points.
        if (s.InterpolateMarks())
            tin.CalcInterpHeight(h);
        break;
    }
    default:
        // Unhandled types leave here and so keep their height setting.
        return;
    }
    SetHeaderAllowZ(h, 2);
}

void ApplyTinHeightsToList(IBrelSurfaces& intf, TPlotCtl* plot, std::vector<THeader*>& list,
                           TTinHeightSetting setting) {
    const int32_t n = intf.SurfaceCount();
    // Surfaces apply in order, so where two cover the same point the later one wins, unless only
    // heights not above 0 are replaced and the earlier one gave a positive height. Curves turned
    // into polylines by one surface reach the next as polylines.
    for (int32_t i = 0; i < n; ++i) {
        IBrelSurface* tin = intf.Surface(i);
        if (!tin)
            continue;
        tin->BeginCalc();
        // Ends the calculation whenever the scope is left, also through an exception, so each
        // BeginCalc gets its EndCalc.
        const TScopeRestore end([tin] { tin->EndCalc(); });
        for (THeader* h : list)
            ApplyTinHeights(setting, plot, h, *tin);
    }
}

void FilterHeightTargets(TPlotCtl* plot, std::vector<THeader*>& list) {
    // True removes the entry; the remaining figures keep their order. A figure without a parent
    // block passes the block test.
    std::erase_if(list, [&](THeader* h) {
        if (!h)
            return true;
        const TBlock* b = h->lpParent;
        if (b && (b->nSpMode != 0 || b->nPlotMode != 0))
            return true;
        if (!brelHeaderVisible(plot, h) || !IsHeaderUsable(h, false))
            return true;
        return h->nLayer >= LU_HICN && h->nLayer <= LU_TIN_OUTER;
    });
}

// A positive distance moves a line to the left of its direction: (0,0)-(10,0) with distance 2 ends
// up at y = 2. For circles and ellipses it shrinks the radii. True means that the type is
// supported, not that the figure changed.
bool OffsetHeader(THeader* h, double distance) {
    if (!h || !h->lpData)
        return false;
    void* d = h->lpData;
    switch (h->nType) {
    case BREL_LINE: {
        auto* l = static_cast<TLine*>(d);
        const double a = std::atan2(l->dY2 - l->dY1, l->dX2 - l->dX1);
        const double ox = -std::sin(a) * distance, oy = std::cos(a) * distance;
        l->dX1 += ox;
        l->dY1 += oy;
        l->dX2 += ox;
        l->dY2 += oy;
        return true;
    }
    case BREL_LINE2: {
        auto* l = static_cast<TBrelLine2*>(d);
        l->dX += -std::sin(l->dS) * distance;
        l->dY += std::cos(l->dS) * distance;
        return true;
    }
    case BREL_CIRCLE:
        static_cast<TCircle*>(d)->dR -= distance;
        return true;
    case BREL_ELLIPSE: {
        auto* e = static_cast<TEllipse*>(d);
        e->dR1 -= distance;
        e->dR2 -= distance;
        return true;
    }
    case BREL_ORVLINE2R: {
        auto* o = static_cast<TOrvLine2R*>(d);
        o->dD1 += distance;
        o->dD2 += distance;
        return true;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        auto* p = static_cast<TPolyLine*>(d);
        const bool closed = h->nType == BREL_POLYGON;
        if (!p->lpPoint || p->nN < (closed ? 3 : 2))
            return true;
        TMakePolyline src, dst;
        src.AddPoints(p->nN, p->lpPoint);
        // If points were lost on the way in, or the parallel has fewer than the original, the
        // vertices no longer match one to one and the figure is left unchanged.
        if (src.Count() != p->nN)
            return true;
        src.MakeParallel(&dst, distance, closed);
        if (dst.Count() < p->nN)
            return true;
        // Only the counted points: whether a polygon's array holds a repeated
        // first point beyond them depends on who made it.
        for (int32_t i = 0; i < p->nN; ++i)
            p->lpPoint[i] = dst.GetPoint(i);
        return true;
    }
    default:
        return false;
    }
}

bool SectionNameExists(TPlotCtl* plot, const AnsiString& name) {
    if (!plot)
        return false;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nType != BREL_DANMEN || !h->lpData)
                continue;
            const auto* dm = static_cast<const TBrelDanmen*>(h->lpData);
            // The buffer is one byte longer than the field and zeroed, so a name that fills szName
            // completely still ends properly for strcmp.
            char n[sizeof dm->szName + 1] = {};
            std::memcpy(n, dm->szName, sizeof dm->szName);
            if (std::strcmp(n, name.c_str()) == 0)
                return true;
        }
    return false;
}

void ReplaceSectionTexts(TPlotCtl* plot, const AnsiString& search, const AnsiString& replacement) {
    // An empty search string would match at every position, so it is refused. An empty replacement
    // is allowed and deletes the matches.
    if (!plot || search.empty() || search == replacement)
        return;
    const std::string from(search.c_str(), search.size()), to(replacement.c_str(), replacement.size());
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
        if (b->nBlock < 300 || b->nBlock > 499)
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nType != BREL_TEXT || !h->lpData)
                continue;
            auto* t = static_cast<TText*>(h->lpData);
            if (!t->lpStr)
                continue;
            std::string s(t->lpStr);
            size_t pos = s.find(from);
            if (pos == std::string::npos)
                continue;
            // After a longer replacement the search goes on behind it, else
            // at its first character; the cap ends replacements that would
            // rebuild the search string without end.
            for (int guard = 0; pos != std::string::npos && guard < 100000; ++guard) {
                // Replacing "1" by "11" in "1-1" gives "11-11": the search resumes behind the
                // inserted text, so the new characters are not matched again.
                s.replace(pos, from.size(), to);
                pos = s.find(from, to.size() > from.size() ? pos + to.size() : pos);
            }
            // The length is stored as a 16-bit signed number, which ends at 32767. A longer result
            // is dropped here, before the old string is freed, so that text stays as it was.
            if (s.size() > 32000)
                continue;
            BrelFreeMem(t->lpStr);
            t->lpStr = BrelStrAlloc(AnsiString(s));
            t->nLen[0] = int16_t(s.size());
        }
    }
}

} // namespace kel
