// The picks that go through the hit tests: circle centres, point figures
// and the crossing point of two hit figures.
#include "engine/dovcalc/PointPick.h"
#include "engine/dovcalc/internal/PickCommon.h"

#include "alignment/Sorvan.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/AreaIndex.h"
#include "engine/values/ToleranceMath.h"
#include "plot/Plotan.h"

#include <cmath>
#include <cstring>

namespace kel {

using namespace pick;

// ---------------------------------------------------------------------------
// Centres and point figures through the hit tests.

bool PickCircleCentre(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TPointX& pnt) {
    THitTestEx req = hit;
    req.nn = 2;
    req.nType[0] = int32_t(BREL_CIRCLE);
    req.nType[1] = int32_t(BREL_ORVLINE2R);
    THitTestRecAry hits;
    if (!brelHitTestEx2(ctx, plot, &rect, &req, &hits))
        return false;
    for (const THitTestRec& r : hits) {
        THeader* h = r.HitHead;
        if (!h || !h->lpData)
            continue;
        if (h->nType == BREL_CIRCLE) {
            const auto* c = static_cast<const TCircle*>(h->lpData);
            pnt = {c->dX, c->dY, c->dZ};
        } else if (h->nType == BREL_ORVLINE2R) {
            const auto* o = static_cast<const TOrvLine2R*>(h->lpData);
            if (o->nCurve != 2)
                continue;
            double x = 0, y = 0;
            nubXY2Gbld(2, o->dX, o->dY, o->dS, 0, o->dR1, &x, &y);
            pnt = {x, y, 0};
        } else {
            continue;
        }
        hit.lpHeader = h;
        hit.lpBlock = h->lpParent;
        hit.BlockNo = h->lpParent ? h->lpParent->nBlock : 0;
        return true;
    }
    return false;
}

bool PickPointZ(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TPointX& pnt) {
    THitTestEx req = hit;
    req.nn = 2;
    req.nType[0] = int32_t(BREL_POINTZ);
    req.nType[1] = int32_t(BREL_POINTCLOUD);
    THitTestRecAry hits;
    if (!brelHitTestEx2(ctx, plot, &rect, &req, &hits) || hits.empty() || !hits[0].HitHead)
        return false;
    THeader* h = hits[0].HitHead;
    hit.lpHeader = h;
    hit.lpBlock = h->lpParent;
    hit.BlockNo = h->lpParent ? h->lpParent->nBlock : 0;
    if (h->nType == BREL_POINTZ && h->lpData) {
        pnt = ReadRec<TPointX>(h->lpData);
        return true;
    }
    TBrelPointCloud* cloud = h->PointCloud();
    const int32_t idx = hits[0].Cord;
    if (cloud && idx >= 0 && idx < cloud->nN) {
        hit.SetCord(idx);
        pnt = cloud->lpPoint[idx].Pnt;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Crossing points.

namespace {

struct TPickRec {
    TPlotCtl* lpPlot = nullptr;
    THeader* lpHeader = nullptr;
    bool ConvOk = false;
    TMcInterRec iRec;
    // Work header and line record of a polyline segment the record was made from.
    std::unique_ptr<THeader> SegHead;
    std::unique_ptr<TLine> SegLine;
};

// A virtual figure that was hit: the work header with its record and the
// figure it was made from.
struct TVirtualFig {
    std::unique_ptr<THeader> Head;
    std::unique_ptr<TBrelLine2> Line;
    std::unique_ptr<TCircle> Circle;
    THeader* Source = nullptr;
};

// Kept until the next crossing search (or the end of the process).
std::vector<TVirtualFig>& KeptVirtuals() {
    static std::vector<TVirtualFig> v;
    return v;
}

THeader* RealFigure(THeader* h) {
    for (const TVirtualFig& v : KeptVirtuals())
        if (v.Head.get() == h)
            return v.Source;
    return h;
}

// Plan point at parameter t along a record.
bool PointAt(TMcInterRec& rec, double t, double& x, double& y) {
    if (rec.mode == 1 && !rec.Ldata.empty()) {
        x = rec.Ldata[0].x + t * rec.Ldata[0].sinsg;
        y = rec.Ldata[0].y + t * rec.Ldata[0].cossg;
        return true;
    }
    if (rec.bPoly && !rec.Ldata.empty()) {
        double base = 0;
        for (size_t i = 0; i < rec.Ldata.size(); ++i) {
            const TMcLineRec& s = rec.Ldata[i];
            if (t <= base + s.len || i + 1 == rec.Ldata.size()) {
                x = s.x + (t - base) * s.sinsg;
                y = s.y + (t - base) * s.cossg;
                return true;
            }
            base += s.len;
        }
    }
    if (!rec.EnsureSyu())
        return false;
    TTeskXYD xyd{};
    if (orvSyuXYD1(rec.lpSyu, rec.lpHei, t, &xyd) != 0)
        return false;
    x = xyd.xx;
    y = xyd.yy;
    return true;
}

bool PairCrossing(TMgrCtrl* ctx, const gdi::TGdiRect& rect, TPickRec& a, TPickRec& b, THitTestEx& hit, TPointX& pnt,
                  double& dist) {
    dist = kNoDistance;
    std::vector<double> sa, sb;
    if (IntersectInterRecs(a.iRec, b.iRec, sa, sb) != kInterFound)
        return false;
    TTanRecList list;
    for (double t : sa) {
        double x = 0, y = 0, d = 0;
        if (!PointAt(a.iRec, t, x, y) || !PixelDistance(ctx, rect, x, y, d))
            continue;
        list.Add(a.lpHeader, {x, y, FigureZAtPoint(a.lpHeader, x, y)}, d, 0, 0);
        list.Add(b.lpHeader, {x, y, FigureZAtPoint(b.lpHeader, x, y)}, d, 0, 0);
    }
    const TTanRec* best = list.GetNearestPnt(nullptr, 0);
    if (!best)
        return false;
    THeader* real = RealFigure(best->lpHead);
    hit.lpHeader = real;
    hit.lpBlock = real ? real->lpParent : nullptr;
    hit.BlockNo = hit.lpBlock ? hit.lpBlock->nBlock : 0;
    pnt = best->dPnt;
    dist = best->dLen;
    return true;
}

void AddPicks(gdi::TDIBSection& bmp, TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect& rect,
              THitTestEx& hit, std::vector<std::unique_ptr<TPickRec>>& picks) {
    const uint32_t t = h->nType;
    if (t == BREL_TEXT || t == BREL_SXFTEXT || t == BREL_ROUTEDIM || t == BREL_AXISLINE)
        return;
    if ((t == BREL_POLYLINE || t == BREL_POLYGON) && h->lpData) {
        const auto pl = ReadRec<TPolyLine>(h->lpData);
        const int32_t n = pl.nN;
        const int32_t segs = t == BREL_POLYGON ? n : n - 1;
        for (int32_t i = 0; pl.lpPoint && i < segs && n >= 2; ++i) {
            const TPointX& p = pl.lpPoint[i];
            const TPointX& q = pl.lpPoint[(i + 1) % n];
            auto line = std::make_unique<TLine>();
            line->dX1 = p.dX;
            line->dY1 = p.dY;
            line->dZ1 = p.dZ;
            line->dX2 = q.dX;
            line->dY2 = q.dY;
            line->dZ2 = q.dZ;
            auto seg = std::make_unique<THeader>();
            std::memcpy(static_cast<void*>(seg.get()), h, sizeof(THeader));
            seg->nType = BREL_LINE;
            seg->lpData = line.get();
            seg->lpSubHeader = nullptr;
            seg->lpNext = nullptr;
            bmp.Clear(255);
            if (!HitHeader(bmp, blockCtx, plot, seg.get(), rect, hit, true))
                continue;
            auto pick = std::make_unique<TPickRec>();
            pick->lpPlot = plot;
            pick->lpHeader = h;
            pick->ConvOk = InterRecFromFigure(seg.get(), pick->iRec, true, true);
            pick->SegHead = std::move(seg);
            pick->SegLine = std::move(line);
            picks.push_back(std::move(pick));
        }
        return;
    }
    auto pick = std::make_unique<TPickRec>();
    pick->lpPlot = plot;
    pick->lpHeader = h;
    pick->ConvOk = InterRecFromFigure(h, pick->iRec, true, true);
    picks.push_back(std::move(pick));
}

// The virtual form of a figure that was not hit: an unbounded line through
// a segment off the rectangle, or the full circle of an arc.
THeader* VirtualCheck(gdi::TDIBSection& bmp, TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h,
                      const gdi::TGdiRect& rect, THitTestEx& hit) {
    if (!h->lpData)
        return nullptr;
    TVirtualFig v;
    v.Head = std::make_unique<THeader>();
    std::memcpy(static_cast<void*>(v.Head.get()), h, sizeof(THeader));
    v.Head->lpSubHeader = nullptr;
    v.Head->lpNext = nullptr;
    v.Source = h;
    if (h->nType == BREL_LINE && !RectsMeet(IRectOf(h), rect)) {
        const auto l = ReadRec<TLine>(h->lpData);
        v.Line = std::make_unique<TBrelLine2>();
        double dir = 0, dist = 0;
        DirectionDistance(l.dX1, l.dY1, l.dX2, l.dY2, dir, dist);
        v.Line->dX = l.dX1;
        v.Line->dY = l.dY1;
        v.Line->dZ = l.dZ1;
        v.Line->dS = dir;
        v.Line->nMode = 1;
        v.Head->nType = BREL_LINE2;
        v.Head->lpData = v.Line.get();
        v.Head->UnknownRect = 1;
    } else if (h->nType == BREL_CIRCLE) {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        if (!(std::fabs(std::fabs(c->dS1 - c->dS2) - kTwoPi) >= 2.777777777777778e-6))
            return nullptr;
        v.Circle = std::make_unique<TCircle>();
        v.Circle->dX = c->dX;
        v.Circle->dY = c->dY;
        v.Circle->dZ = c->dZ;
        v.Circle->dR = c->dR;
        v.Circle->nMode = c->nMode;
        v.Circle->dS1 = 0;
        v.Circle->dS2 = kTwoPi;
        v.Head->lpData = v.Circle.get();
        const int32_t scale = plot->lpViewAngle[0] && IsTableRecord(plot->lpViewAngle[0])
                                  ? plot->lpViewAngle[0]->nScale
                                  : 1000;
        brelUpdateOneDRect(plot, scale, v.Head.get());
        v.Head->UnknownRect = 0;
    } else {
        return nullptr;
    }
    bmp.Clear(255);
    if (!HitHeader(bmp, blockCtx, plot, v.Head.get(), rect, hit, true)) {
        if (v.Circle)
            BrelFreeMem(v.Circle->PlotPoly.lpPoint);
        return nullptr;
    }
    THeader* kept = v.Head.get();
    KeptVirtuals().push_back(std::move(v));
    return kept;
}

void FreeKeptVirtuals() noexcept {
    for (TVirtualFig& v : KeptVirtuals())
        if (v.Circle)
            BrelFreeMem(v.Circle->PlotPoly.lpPoint);
    KeptVirtuals().clear();
}

void CollectPicks(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit,
                  std::vector<std::unique_ptr<TPickRec>>& picks) {
    THitTestScope scope(ctx, plot, rect);
    gdi::TDIBSection& bmp = scope.Bitmap();
    const bool virt = (hit.HitMode & HitModeBit(hmVirtual)) != 0;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
        if (!BlockInRange(b, hit))
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            bmp.Clear(255);
            THeader* got = HitHeader(bmp, b->BlkCtl, plot, h, rect, hit, true);
            if (!got && virt)
                got = VirtualCheck(bmp, b->BlkCtl, plot, h, rect, hit);
            if (got)
                AddPicks(bmp, b->BlkCtl, plot, got, rect, hit, picks);
        }
    }
}

} // namespace

bool GetInterPoint(TMgrCtrl* ctx, int32_t plotCount, TPlotCtl* const* plots, const gdi::TGdiRect& rect,
                   THitTestEx& hit, TPointX& pnt) {
    hit.BlockNo = -1;
    hit.lpBlock = nullptr;
    hit.lpHeader = nullptr;
    FreeKeptVirtuals();
    struct TCleanup {
        ~TCleanup() { FreeKeptVirtuals(); }
    } cleanup;
    if (!ctx || !plots)
        return false;
    std::vector<std::unique_ptr<TPickRec>> picks;
    for (int32_t i = 0; i < plotCount; ++i)
        if (plots[i])
            CollectPicks(ctx, plots[i], rect, hit, picks);
    TTanRecList cands;
    for (size_t i = 0; picks.size() >= 2 && i < picks.size(); ++i)
        for (size_t j = i + 1; j < picks.size(); ++j) {
            if (!picks[i]->ConvOk || !picks[j]->ConvOk)
                continue;
            TPointX p;
            double d = 0;
            if (PairCrossing(ctx, rect, *picks[i], *picks[j], hit, p, d))
                cands.Add(hit.lpHeader, p, d, 0, 0);
        }
    std::vector<TPointX> verts;
    for (const auto& pk : picks) {
        if (!pk->ConvOk || (pk->lpHeader->nType != BREL_POLYLINE && pk->lpHeader->nType != BREL_POLYGON))
            continue;
        GetHeaderVertices(pk->lpHeader, verts, 0);
        double d = 0;
        const int32_t k = HitPointIndex(ctx, int32_t(verts.size()), verts.data(), rect, &d);
        if (k >= 0)
            cands.Add(pk->lpHeader, verts[size_t(k)], d, 0, 0);
    }
    const TTanRec* best = cands.GetNearestPnt(nullptr, 0);
    if (!best) {
        hit.BlockNo = -1;
        hit.lpBlock = nullptr;
        hit.lpHeader = nullptr;
        return false;
    }
    // A virtual copy is freed below: the answer is the figure it came from.
    THeader* real = RealFigure(best->lpHead);
    hit.lpHeader = real;
    hit.lpBlock = real ? real->lpParent : nullptr;
    hit.BlockNo = hit.lpBlock ? hit.lpBlock->nBlock : 0;
    pnt = best->dPnt;
    return true;
}

} // namespace kel

extern "C" {

KEL_EXPORT bool brelGetInterPoint(kel::TMgrCtrl* ctx, std::int32_t plotCount, kel::TPlotCtl** plots,
                                  const kel::gdi::TGdiRect* rect, kel::THitTestEx* hitItem, kel::TPointX* point) {
    try {
        if (!rect || !hitItem)
            return false;
        kel::TPointX p;
        const bool ok = kel::GetInterPoint(ctx, plotCount, plots, *rect, *hitItem, p);
        if (ok && point)
            *point = p;
        return ok;
    } catch (...) {
        return false;
    }
}

} // extern "C"
