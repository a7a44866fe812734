// The picks that go through the hit tests: circle centres, point figures
// and the crossing point of two hit figures.
#include "engine/dovcalc/PointPick.h"
#include "engine/dovcalc/internal/PickCommon.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/AreaIndex.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace kel {

using namespace pick;

// ---------------------------------------------------------------------------
// Centres and point figures through the hit tests.

namespace {

// Every hit of the two figure types, through a copy of the request.
bool HitsOfTypes(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, const THitTestEx& hit, uint32_t t1,
                 uint32_t t2, THitTestRecAry& hits) {
    THitTestEx req = hit;
    req.nn = 2;
    req.nType[0] = int32_t(t1);
    req.nType[1] = int32_t(t2);
    return brelHitTestEx2(ctx, plot, &rect, &req, &hits) && !hits.empty();
}

} // namespace

bool PickCircleCentre(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit,
                      TPointX& pnt) {
    THitTestRecAry hits;
    if (!HitsOfTypes(ctx, plot, rect, hit, BREL_CIRCLE, BREL_ORVLINE2R, hits))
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
        SetHitFigure(hit, h);
        return true;
    }
    return false;
}

bool PickPointZ(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TPointX& pnt) {
    THitTestRecAry hits;
    if (!HitsOfTypes(ctx, plot, rect, hit, BREL_POINTZ, BREL_POINTCLOUD, hits) || !hits[0].HitHead)
        return false;
    THeader* h = hits[0].HitHead;
    SetHitFigure(hit, h);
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

// The hit bitmap, whitened again only after a test left a mark: a test
// that finds no hit leaves it white.
struct THitBmp {
    gdi::TDIBSection& Bmp;
    bool Dirty = true;
    gdi::TDIBSection& Ready() {
        if (Dirty)
            Bmp.Clear(255);
        Dirty = false;
        return Bmp;
    }
    THeader* Test(TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect& rect,
                  THitTestEx& hit) {
        THeader* got = HitHeader(Ready(), blockCtx, plot, h, rect, hit, true);
        if (got)
            Dirty = true;
        return got;
    }
};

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

bool PairCrossing(TMgrCtrl* ctx, const gdi::TGdiRect& rect, TPickRec& a, TPickRec& b, THitTestEx& hit,
                  TPointX& pnt, double& dist) {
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
    SetHitFigure(hit, RealFigure(best->lpHead));
    pnt = best->dPnt;
    dist = best->dLen;
    return true;
}

void AddPicks(THitBmp& bmp, TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect& rect,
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
            if (!bmp.Test(blockCtx, plot, seg.get(), rect, hit))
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
THeader* VirtualCheck(THitBmp& bmp, TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect& rect,
                      THitTestEx& hit) {
    if (!h->lpData)
        return nullptr;
    TVirtualFig v;
    v.Head = std::make_unique<THeader>();
    std::memcpy(static_cast<void*>(v.Head.get()), h, sizeof(THeader));
    v.Head->lpSubHeader = nullptr;
    v.Head->lpNext = nullptr;
    v.Source = h;
    if (h->nType == BREL_LINE && !RectsMeet(IRectOf(plot, h), rect)) {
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
        const int32_t scale =
            plot->lpViewAngle[0] && IsTableRecord(plot->lpViewAngle[0]) ? plot->lpViewAngle[0]->nScale : 1000;
        brelUpdateOneDRect(plot, scale, v.Head.get());
        v.Head->UnknownRect = 0;
    } else {
        return nullptr;
    }
    if (!bmp.Test(blockCtx, plot, v.Head.get(), rect, hit)) {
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

THeader* TopOwner(THeader* h) {
    while (h && h->lpParentHeader)
        h = h->lpParentHeader;
    return h;
}

// The top-level figures near the rectangle through the area index, in block
// and chain order (numbered figures carry rising identifiers along their
// chains; figures sharing one are placed by walking their block's chain).
std::vector<THeader*> IndexedCandidates(TPlotCtl* plot, const gdi::TGdiRect& rect) {
    std::unordered_map<TBlock*, uint32_t> blockIndex;
    uint32_t n = 0;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        blockIndex.emplace(b, n++);
    struct TCand {
        THeader* h;
        uint32_t block, id;
    };
    std::unordered_set<THeader*> seen;
    std::vector<TCand> out;
    // A figure whose device rectangle misses the rectangle cannot be hit
    // (the test itself refuses it), unless it is tested through its
    // sub-figures or has no bounded rectangle.
    auto mayHit = [&](const THeader* h) {
        if (h->nType == BREL_LINEDIM || h->nType == BREL_LINE2)
            return true;
        const THeader* sub = h->lpSubHeader;
        if (sub && sub->nType != BREL_POLYLINE_DIV && sub->nType != BREL_POINTCLOUD_DIV)
            return true;
        return RectsMeet(IRectOf(plot, h), rect);
    };
    WalkAreaIndex(plot, rect, [&](THeader* h) {
        h = TopOwner(h);
        if (!h || !mayHit(h) || !seen.insert(h).second)
            return;
        const auto it = blockIndex.find(h->lpParent);
        if (it != blockIndex.end())
            out.push_back({h, it->second, h->HeaderID});
    });
    auto order = [](const TCand& a, const TCand& b) {
        return a.block != b.block ? a.block < b.block : a.id < b.id;
    };
    std::sort(out.begin(), out.end(), order);
    std::unordered_set<TBlock*> tied;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].block == out[i - 1].block && out[i].id == out[i - 1].id)
            tied.insert(out[i].h->lpParent);
    if (!tied.empty()) {
        std::unordered_map<THeader*, uint32_t> pos;
        for (TBlock* b : tied) {
            uint32_t k = 0;
            for (THeader* h = b->lpTop; h; h = h->lpNext, ++k)
                if (seen.count(h))
                    pos.emplace(h, k);
        }
        for (TCand& c : out)
            if (const auto it = pos.find(c.h); it != pos.end())
                c.id = it->second;
        std::stable_sort(out.begin(), out.end(), order);
    }
    std::vector<THeader*> list;
    list.reserve(out.size());
    for (const TCand& c : out)
        list.push_back(c.h);
    return list;
}

void CollectPicks(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit,
                  std::vector<std::unique_ptr<TPickRec>>& picks) {
    THitTestScope scope(ctx, plot, rect);
    THitBmp bmp{scope.Bitmap()};
    const bool virt = (hit.HitMode & HitModeBit(hmVirtual)) != 0;
    auto visit = [&](TBlock* b, THeader* h) {
        THeader* got = bmp.Test(b->BlkCtl, plot, h, rect, hit);
        if (!got && virt)
            got = VirtualCheck(bmp, b->BlkCtl, plot, h, rect, hit);
        if (got)
            AddPicks(bmp, b->BlkCtl, plot, got, rect, hit, picks);
    };
    // Virtual figures reach the rectangle from anywhere: they need the
    // whole chain walk; otherwise the area index gives the figures a hit
    // can come from.
    if (!virt && plot->AreaHed && !plot->AreaHed->empty()) {
        for (THeader* h : IndexedCandidates(plot, rect))
            if (BlockInRange(h->lpParent, hit))
                visit(h->lpParent, h);
        return;
    }
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
        if (!BlockInRange(b, hit))
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            visit(b, h);
    }
}

} // namespace

bool GetInterPoint(TMgrCtrl* ctx, int32_t plotCount, TPlotCtl* const* plots, const gdi::TGdiRect& rect,
                   THitTestEx& hit, TPointX& pnt) {
    SetHitFigure(hit, nullptr);
    hit.BlockNo = -1;
    FreeKeptVirtuals();
    const TScopeRestore cleanup([] { FreeKeptVirtuals(); });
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
        SetHitFigure(hit, nullptr);
        hit.BlockNo = -1;
        return false;
    }
    // A virtual copy is freed below: the answer is the figure it came from.
    SetHitFigure(hit, RealFigure(best->lpHead));
    pnt = best->dPnt;
    return true;
}

} // namespace kel

extern "C" {

KEL_EXPORT bool brelGetInterPoint(kel::TMgrCtrl* ctx, std::int32_t plotCount, kel::TPlotCtl** plots,
                                  const kel::gdi::TGdiRect* rect, kel::THitTestEx* hitItem,
                                  kel::TPointX* point) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!rect || !hitItem)
            return false;
        kel::TPointX p;
        const bool ok = kel::GetInterPoint(ctx, plotCount, plots, *rect, *hitItem, p);
        if (ok && point)
            *point = p;
        return ok;
    });
}

} // extern "C"
