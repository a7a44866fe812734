#include "engine/render/HitTest.h"

#include "core/base/ScopedSetter.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/FigureFilters.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace kel {

namespace {

// A set of figure addresses, open addressing with linear probing: the area
// selection asks it twice per index entry, and a node-based set spent more
// on its nodes than the test of the entry itself.
class TFigureSet {
public:
    explicit TFigureSet(size_t expected) {
        size_t n = 64;
        while (n < expected * 2)
            n *= 2;
        FSlots.assign(n, nullptr);
    }
    bool Contains(const THeader* h) const noexcept {
        for (size_t i = Slot(h);; i = (i + 1) & (FSlots.size() - 1)) {
            if (FSlots[i] == h)
                return true;
            if (!FSlots[i])
                return false;
        }
    }
    // True when h was not in the set yet.
    bool Insert(const THeader* h) {
        if (!h)
            return false;
        if ((FCount + 1) * 2 > FSlots.size())
            Grow();
        for (size_t i = Slot(h);; i = (i + 1) & (FSlots.size() - 1)) {
            if (FSlots[i] == h)
                return false;
            if (!FSlots[i]) {
                FSlots[i] = h;
                ++FCount;
                return true;
            }
        }
    }

private:
    size_t Slot(const THeader* h) const noexcept {
        const uint64_t k = uint64_t(reinterpret_cast<uintptr_t>(h)) * 0x9E3779B97F4A7C15ull;
        return size_t(k >> 32) & (FSlots.size() - 1);
    }
    void Grow() {
        std::vector<const THeader*> old;
        old.swap(FSlots);
        FSlots.assign(old.size() * 2, nullptr);
        FCount = 0;
        for (const THeader* h : old)
            if (h)
                Insert(h);
    }
    std::vector<const THeader*> FSlots;
    size_t FCount = 0;
};

// Inclusive rectangle test.
bool Meets(const gdi::TGdiRect& a, const gdi::TGdiRect& r) noexcept {
    return r.left <= a.right && r.top <= a.bottom && r.right >= a.left && r.bottom >= a.top;
}

// The figure's device rectangle at the drawing's view.
gdi::TGdiRect IRectOf(const TPlotCtl* plot, const THeader* h) noexcept {
    return FigureDeviceRect(plot, h);
}

gdi::TGdiRect CellRect(const THeaderArea& c) noexcept {
    gdi::TGdiRect r;
    std::memcpy(&r, &c.iRect, sizeof r);
    return r;
}

void ClearCurRgn(TPlotCtl* plot) noexcept {
    if (gdi::TGdiRegion* old = plot->hCurRgn)
        old->Release();
    plot->hCurRgn = nullptr;
}

THeader* TopOwner(THeader* h) noexcept {
    while (h && h->lpParentHeader)
        h = h->lpParentHeader;
    return h;
}

int32_t RouteLNo(const THeader* h) noexcept {
    if (!h->lpData)
        return -1;
    int32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(h->lpData) + offsetof(TBrelRoute, nLNo), sizeof v);
    return v;
}

// A segment or point is drawn only when its device box, widened by this
// margin for pens, marks and arrows, meets the pick rectangle.
constexpr int32_t kDrawMargin = 128;

bool NearRect(TMgrCtrl* ctx, const gdi::TGdiRect& rect, double x0, double y0, double x1, double y1) {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    mgrConvAxis1(ctx, x0, y0, &ax, &ay);
    mgrConvAxis1(ctx, x1, y1, &bx, &by);
    const int64_t l = std::min(ax, bx) - int64_t(kDrawMargin), r = std::max(ax, bx) + int64_t(kDrawMargin);
    const int64_t t = std::min(ay, by) - int64_t(kDrawMargin), b = std::max(ay, by) + int64_t(kDrawMargin);
    return !(r < rect.left || b < rect.top || l > rect.right || t > rect.bottom);
}

// The draw-mark switch of route dimensions, off for the guard's life.
struct TRouteDimMarksOff {
    explicit TRouteDimMarksOff(bool on) : Active(on) {
        if (Active)
            SetRouteDimDrawMarks(false);
    }
    ~TRouteDimMarksOff() {
        if (Active)
            SetRouteDimDrawMarks(true);
    }
    bool Active;
};

// Segment test of a BREL_POLYLINE: each segment drawn alone as a line.
bool HitPolylineSegments(gdi::TDIBSection& bmp, TMgrCtrl* ctx, TPlotCtl* plot, THeader* h,
                         const gdi::TGdiRect& rect, THitTestEx& hit) {
    const auto* p = static_cast<const TPolyLine*>(h->lpData);
    if (!p || !p->lpPoint)
        return false;
    THeader copy = *h;
    TLine line;
    copy.nType = BREL_LINE;
    copy.lpSubHeader = nullptr;
    copy.lpData = &line;
    for (int32_t i = 1; i < p->nN; ++i) {
        const TPointX a = p->lpPoint[i - 1], b = p->lpPoint[i];
        if (!NearRect(ctx, rect, a.dX, a.dY, b.dX, b.dY))
            continue;
        line = TLine{a.dX, a.dY, a.dZ, b.dX, b.dY, b.dZ};
        PlotHeaderByType(ctx, plot, &copy);
        if (bmp.HitCheck()) {
            hit.SetCord(i);
            return true;
        }
    }
    return false;
}

bool LayerOn(TPlotCtl* plot, int32_t layer) {
    return LayerVisible(brelGetLayer(plot, layer));
}

// Parts test of a BREL_POLYLINE2: line parts (arrows off), then text parts.
bool HitPolyline2Parts(gdi::TDIBSection& bmp, TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, int32_t sel,
                       THitTestEx& hit) {
    auto* p = static_cast<TPolyline2*>(h->lpData);
    if (!p)
        return false;
    TBrelPtrList lines{}, texts{};
    TShapeListsGuard freeLists{lines, texts};
    if (!p->PntBuf)
        brelPoly2ToPolyList(plot, ctx->lScale, h, &p->PntBuf, &p->TxtBuf);
    if (!brelGetShape_PlotPolyLine2(plot, h, &lines, &texts))
        return false;
    if ((sel == 0 || sel == int32_t(BREL_POLYLINE2) || sel == 0x70003) && LayerOn(plot, p->nLineLayer))
        for (int32_t i = 0; i < lines.Count; ++i) {
            auto* l = static_cast<TPolyline2_Line*>(lines.Items[i]);
            if (l->EditFlg == 0)
                continue;
            l->stArrowNo = 0;
            l->edArrowNo = 0;
            PlotPolyline2LineItem(ctx, plot, h, *l);
            if (bmp.HitCheck()) {
                const int32_t idx = l->EditIdx;
                hit.SetCord(idx > 0 && idx < lines.Count ? idx - 1 : i);
                return true;
            }
        }
    if ((sel == 0 || sel == int32_t(BREL_POLYLINE2) || sel == 0x70004) && plot->ShowText() &&
        LayerOn(plot, p->nTextLayer))
        for (int32_t i = 0; i < texts.Count; ++i) {
            PlotPolyline2TextItem(ctx, plot, *static_cast<const TPolyline2_Text*>(texts.Items[i]));
            if (bmp.HitCheck()) {
                hit.SetCord(i | 0x10000000);
                return true;
            }
        }
    return false;
}

// Draws one point of a cloud as a BREL_POINTZ of colour 5; true when hit.
struct TCloudPointTester {
    TCloudPointTester(gdi::TDIBSection& bmp, TMgrCtrl* ctx, TPlotCtl* plot, THeader* cloud,
                      const gdi::TGdiRect& r)
        : Bmp(bmp), Ctx(ctx), Plot(plot), Rect(r), Copy(*cloud) {
        Copy.nType = BREL_POINTZ;
        Copy.nColor = 5;
        Copy.lpSubHeader = nullptr;
        Copy.lpData = &Pnt;
    }
    bool Test(const TPointXColor& p) {
        if (!p.bPlot || !NearRect(Ctx, Rect, p.Pnt.dX, p.Pnt.dY, p.Pnt.dX, p.Pnt.dY))
            return false;
        Pnt = p.Pnt;
        Copy.nAllowZ = p.nAllowZ;
        PlotHeaderByType(Ctx, Plot, &Copy);
        return Bmp.HitCheck();
    }
    gdi::TDIBSection& Bmp;
    TMgrCtrl* Ctx;
    TPlotCtl* Plot;
    gdi::TGdiRect Rect;
    THeader Copy;
    TPointX Pnt;
};

// Calls fn for the points of a cloud (shown or not): of each piece whose
// device rectangle meets area when the cloud is bucketed, else all of them
// in index order.
template <class Fn>
void ForCloudPoints(const TPlotCtl* plot, THeader* cloud, const TBrelPointCloud* pc,
                    const gdi::TGdiRect& area, Fn&& fn) {
    THeader* sub = brelGetSubHeader(cloud);
    if (sub && sub->nType == BREL_POINTCLOUD_DIV) {
        for (THeader* s = sub; s; s = s->lpNext) {
            const auto* d = static_cast<const TBrelPointCloudDiv*>(s->lpData);
            if (!d || !Meets(IRectOf(plot, s), area))
                continue;
            for (int32_t i = 0; i < d->nN; ++i)
                if (d->lpItems[i] && d->lpItems[i] >= pc->lpPoint && d->lpItems[i] < pc->lpPoint + pc->nN)
                    fn(*d->lpItems[i]);
        }
        return;
    }
    for (int32_t i = 0; i < pc->nN; ++i)
        fn(pc->lpPoint[i]);
}

bool HitCloudFirstPoint(gdi::TDIBSection& bmp, TMgrCtrl* ctx, TPlotCtl* plot, THeader* h,
                        const gdi::TGdiRect& rect, THitTestEx& hit) {
    const TBrelPointCloud* pc = h->PointCloud();
    if (!pc)
        return false;
    TCloudPointTester t(bmp, ctx, plot, h, rect);
    // Only points of pieces near the rectangle can be hit; they are tried in
    // index order, so the first hit is that of the whole cloud.
    const gdi::TGdiRect near{rect.left - kDrawMargin, rect.top - kDrawMargin, rect.right + kDrawMargin,
                             rect.bottom + kDrawMargin};
    std::vector<int32_t> idx;
    ForCloudPoints(plot, h, pc, near,
                   [&](const TPointXColor& p) { idx.push_back(int32_t(&p - pc->lpPoint)); });
    std::sort(idx.begin(), idx.end());
    for (int32_t i : idx)
        if (t.Test(pc->lpPoint[i])) {
            hit.SetCord(i);
            return true;
        }
    return false;
}

// Point-by-point test of the collecting form: every hit point is listed.
bool HitCloudAllPoints(gdi::TDIBSection& bmp, TMgrCtrl* ctx, TPlotCtl* plot, THeader* h,
                       const gdi::TGdiRect& rect, THitTestRecAry& list) {
    const TBrelPointCloud* pc = h->PointCloud();
    if (!pc || !Meets(IRectOf(plot, h), rect))
        return false;
    TCloudPointTester t(bmp, ctx, plot, h, rect);
    const size_t first = list.size();
    const auto test = [&](const TPointXColor& p) {
        if (!t.Test(p))
            return;
        list.push_back({h, int32_t(&p - pc->lpPoint)});
        bmp.Clear(255);
    };
    ForCloudPoints(plot, h, pc, rect, test);
    // The pieces list points by cell: the hits of one cloud go by index.
    std::sort(list.begin() + std::ptrdiff_t(first), list.end(),
              [](const THitTestRec& a, const THitTestRec& b) { return a.Cord < b.Cord; });
    return list.size() > first;
}

// The first-hit or collecting walk over candidate top-level figures in
// block order, height-pass order and chain order.
class THitWalker {
public:
    THitWalker(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit,
               THitTestRecAry* list)
        : FCtx(ctx), FPlot(plot), FRect(rect), FHit(hit), FList(list), FScope(ctx, plot, rect) {}

    bool Run() {
        if (FList)
            FList->clear();
        FHit.BlockNo = -1;
        FHit.lpBlock = nullptr;
        FHit.lpHeader = nullptr;
        FPlot->lpCurBlock = FPlot->lpTopBlock;
        const TCanHitBlockProc filter = FHit.CanHitProc ? FHit.CanHitProc : CanHitBlockDefault;
        const bool heightFirst = FPlot->ShowBit(kShowHeightFirst);
        const uint16_t passes[2] = {uint16_t(heightFirst ? 2 : 1), uint16_t(heightFirst ? 1 : 2)};
        bool any = false;
        const auto inPass = [](const THeader* h, uint16_t pass) { return (h->nAllowZ == 2) == (pass == 2); };
        if (FPlot->AreaHed && !FPlot->AreaHed->empty()) {
            // The area index gives the figures near the rectangle; ordered
            // by block, pass and chain position (numbered figures carry
            // rising identifiers along their chains: appending takes the
            // next one and renumbering follows the chains; unnumbered ones
            // are placed by their chains), they are tested as the chain walk
            // would test them.
            std::vector<TCandidate> cands = Candidates(passes);
            std::unordered_map<TBlock*, bool> allowed;
            for (const TCandidate& c : cands) {
                TBlock* b = c.Header->lpParent;
                auto it = allowed.find(b);
                if (it == allowed.end())
                    it = allowed.emplace(b, filter(b, &FHit)).first;
                if (!it->second)
                    continue;
                if (Visit(b, c.Header, any))
                    return true;
            }
            return any;
        }
        for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext) {
            if (!filter(b, &FHit))
                continue;
            for (uint16_t pass : passes)
                for (THeader* h = b->lpTop; h; h = h->lpNext)
                    if (inPass(h, pass) && Visit(b, h, any))
                        return true;
        }
        return any;
    }

private:
    struct TCandidate {
        THeader* Header;
        uint32_t Block;
        uint32_t Pass;
        uint32_t Id;
        uint32_t Seq;
    };

    std::vector<TCandidate> Candidates(const uint16_t passes[2]) {
        std::vector<std::pair<TBlock*, uint32_t>> blocks;
        uint32_t n = 0;
        for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext)
            blocks.emplace_back(b, n++);
        std::sort(blocks.begin(), blocks.end());
        std::vector<TCandidate> out;
        const auto add = [&](THeader* e) {
            // A listed figure or piece drawn wholly outside the rectangle
            // cannot be hit through this entry (infinite lines and line
            // dimensions are tried wherever they lie).
            if (!e || (e->UnknownRect == 0 && e->nType != BREL_LINE2 && e->nType != BREL_LINEDIM &&
                       !Meets(IRectOf(FPlot, e), FRect)))
                return;
            THeader* h = TopOwner(e);
            const auto it = std::lower_bound(blocks.begin(), blocks.end(), std::make_pair(h->lpParent, 0u));
            if (it == blocks.end() || it->first != h->lpParent)
                return;
            const uint32_t pass = (h->nAllowZ == 2) == (passes[0] == 2) ? 0 : 1;
            out.push_back({h, it->second, pass, h->HeaderID, uint32_t(out.size())});
        };
        const auto addList = [&](const THeaderArea& a) {
            for (THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
                add(c->lpHead);
        };
        for (auto& col : *FPlot->AreaHed)
            for (auto& cell : col)
                if (cell.lpHedCtl && Meets(CellRect(cell), FRect))
                    addList(cell);
        addList(FPlot->outHed);
        addList(FPlot->mmHed);
        const auto order = [](const TCandidate& a, const TCandidate& b) {
            if (a.Block != b.Block)
                return a.Block < b.Block;
            if (a.Pass != b.Pass)
                return a.Pass < b.Pass;
            if (a.Id != b.Id)
                return a.Id < b.Id;
            if (a.Header != b.Header)
                return std::less<THeader*>()(a.Header, b.Header);
            return a.Seq < b.Seq;
        };
        std::sort(out.begin(), out.end(), order);
        out.erase(std::unique(out.begin(), out.end(),
                              [](const TCandidate& a, const TCandidate& b) { return a.Header == b.Header; }),
                  out.end());
        // Figures not numbered yet share an identifier: their blocks' chains
        // give the positions.
        std::unordered_set<TBlock*> tied;
        for (size_t i = 1; i < out.size(); ++i)
            if (out[i].Block == out[i - 1].Block && out[i].Id == out[i - 1].Id)
                tied.insert(out[i].Header->lpParent);
        if (!tied.empty()) {
            std::unordered_map<THeader*, uint32_t> pos;
            for (const TCandidate& c : out)
                if (tied.count(c.Header->lpParent))
                    pos.emplace(c.Header, 0);
            for (TBlock* b : tied) {
                uint32_t k = 0;
                for (THeader* h = b->lpTop; h; h = h->lpNext, ++k)
                    if (auto it = pos.find(h); it != pos.end())
                        it->second = k;
            }
            for (TCandidate& c : out)
                if (auto it = pos.find(c.Header); it != pos.end())
                    c.Id = it->second;
            std::sort(out.begin(), out.end(), order);
        }
        return out;
    }

    // True when the first-hit form is done.
    bool Visit(TBlock* b, THeader* h, bool& any) {
        if (FList && h->nType == BREL_POINTCLOUD) {
            int32_t matched = 0;
            if ((FHit.nn == 0 || MatchHitType(BREL_POINTCLOUD, nullptr, FHit, matched)) &&
                brelHeaderVisible(FPlot, h)) {
                if (HitCloudAllPoints(FScope.Bitmap(), b->BlkCtl, FPlot, h, FRect, *FList)) {
                    FHit.BlockNo = b->nBlock;
                    FHit.lpBlock = b;
                    any = true;
                }
            }
            return false;
        }
        THeader* const lastHit = FHit.lpHeader;
        if (!HitBlockFigure(b, h)) {
            // The collecting form ends with the values of its last hit.
            if (FList)
                FHit.lpHeader = lastHit;
            return false;
        }
        any = true;
        if (!FList)
            return true;
        FList->push_back({FHit.lpHeader, FHit.Cord()});
        FScope.Bitmap().Clear(255);
        return false;
    }

    bool HitBlockFigure(TBlock* b, THeader* h) {
        FPlot->Ptn.nCnt = -1;
        if (!b->BlkCtl)
            return false;
        if (h->nType == BREL_LINEDIM && h->lpData)
            return HitLineDimParts(b, h);
        if (h->nType == BREL_PARADIM && h->lpData)
            return HitParaDimParts(b, h);
        THeader* r = HitHeader(FScope.Bitmap(), b->BlkCtl, FPlot, h, FRect, FHit, false);
        FHit.lpHeader = r;
        if (!r)
            return false;
        FHit.BlockNo = b->nBlock;
        FHit.lpBlock = b;
        return true;
    }

    // Each part of a line dimension drawn alone through the record's mask
    // of parts not to draw (1, 2 extension lines, 4 and 8 the dimension
    // line's halves): Cord collects 1 dimension line, 2 and 4 the extension
    // lines, 0x10 the text.
    bool HitLineDimParts(TBlock* b, THeader* h) {
        auto* d = static_cast<TBrelLineDim*>(h->lpData);
        const int32_t m = d->nStyle;
        const bool texts = FPlot->ShowText();
        const TScopeRestore restore([d, m, plot = FPlot, texts] {
            d->nStyle = m;
            plot->SetShowText(texts);
        });
        gdi::TDIBSection& bmp = FScope.Bitmap();
        int32_t bits = 0;
        const auto step = [&](int32_t mask, int32_t bit) {
            d->nStyle = mask;
            if (HitHeader(bmp, b->BlkCtl, FPlot, h, FRect, FHit, false)) {
                bits |= bit;
                bmp.Clear(255);
            }
        };
        FPlot->SetShowText(false);
        step(m | ~(4 | 8), 1);
        step(m | ~1, 2);
        step(m | ~2, 4);
        // Hidden texts are not hit.
        if (texts) {
            FPlot->SetShowText(true);
            step(~0, 0x10);
        }
        if (bits == 0) {
            FHit.lpHeader = nullptr;
            return false;
        }
        FHit.lpHeader = h;
        FHit.BlockNo = b->nBlock;
        FHit.lpBlock = b;
        FHit.SetCord(bits);
        return true;
    }

    // The parts of a flag figure drawn alone through a copy of its record:
    // the copy's leader bits choose the main dimension (0) or one station
    // line (1 start, 2 end), its texts choose the text. Cord is 16 x part
    // OR the text bits (1 the first text or a station text, 2 the second).
    bool HitParaDimParts(TBlock* b, THeader* h) {
        auto* stored = static_cast<TBrelParaDim*>(h->lpData);
        TBrelParaDim copy = *stored;
        TParaDimFixed f = ParaDimFixed(*stored);
        const int32_t outFlg = f.nOutFlg;
        const bool texts = FPlot->ShowText();
        const TScopeRestore restore([h, stored, plot = FPlot, texts] {
            SetParaDimDrawLines(true);
            h->lpData = stored;
            plot->SetShowText(texts);
        });
        h->lpData = &copy;
        gdi::TDIBSection& bmp = FScope.Bitmap();
        const auto tryPart = [&](int32_t k, char* first, char* second) {
            f.nOutFlg = k;
            SetParaDimFixed(copy, f);
            copy.lpStr[0] = first;
            copy.lpStr[1] = second;
            const bool hit = HitHeader(bmp, b->BlkCtl, FPlot, h, FRect, FHit, false) != nullptr;
            if (hit)
                bmp.Clear(255);
            return hit;
        };
        const auto taken = [&](int32_t k) { return k == 0 || (outFlg & k) != 0; };
        int32_t cord = -1;
        FPlot->SetShowText(false);
        for (int32_t k = 0; k <= 2 && cord < 0; ++k)
            if (taken(k) && tryPart(k, stored->lpStr[0], stored->lpStr[1]))
                cord = 16 * k;
        // Hidden texts are not hit.
        if (texts) {
            FPlot->SetShowText(true);
            SetParaDimDrawLines(false);
            int32_t text = -1;
            for (int32_t k = 0; k <= 2 && text < 0; ++k) {
                if (!taken(k))
                    continue;
                if (k == 0) {
                    if (tryPart(0, stored->lpStr[0], nullptr))
                        text = 1;
                    else if (tryPart(0, nullptr, stored->lpStr[1]))
                        text = 2;
                } else if (tryPart(k, stored->lpStr[0], stored->lpStr[1])) {
                    text = 16 * k | 1;
                }
            }
            if (text >= 0)
                cord = text;
        }
        if (cord < 0) {
            FHit.lpHeader = nullptr;
            return false;
        }
        FHit.lpHeader = h;
        FHit.BlockNo = b->nBlock;
        FHit.lpBlock = b;
        FHit.SetCord(cord);
        return true;
    }

    TMgrCtrl* FCtx;
    TPlotCtl* FPlot;
    gdi::TGdiRect FRect;
    THitTestEx& FHit;
    THitTestRecAry* FList;
    THitTestScope FScope;
};

bool ValidRect(const gdi::TGdiRect* r) noexcept {
    return r && r->right >= r->left && r->bottom >= r->top && int64_t(r->right) - r->left < 32768 &&
           int64_t(r->bottom) - r->top < 32768;
}

// ---- area selection

bool RectContains(const gdi::TGdiRect& outer, const gdi::TGdiRect& inner) noexcept {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void UnionInto(gdi::TGdiRect& u, const gdi::TGdiRect& r) noexcept {
    if (u.left == 0 && u.top == 0 && u.right == 0 && u.bottom == 0) {
        u = r;
        return;
    }
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
}

// Tile test of one figure: (touch, cross) of its drawing against the
// polygon inside tile (inclusive device pixels).
void TestTile(TPlotCtl* plot, THeader* h, THitAreaInfo& info, const gdi::TGdiRect& tile, bool& touch,
              bool& cross) {
    TMgrCtrl* blk = h->lpParent ? h->lpParent->BlkCtl : nullptr;
    if (!blk)
        return;
    const int w = tile.right - tile.left + 1, hgt = tile.bottom - tile.top + 1;
    gdi::TGdiDevice* savedDev = blk->vphDC;
    int32_t orgX = 0, orgY = 0;
    brelGetDrawOrg(&orgX, &orgY);
    gdi::TGdiRect savedClip{};
    mgrGetClipRect(&savedClip);
    const TScopeRestore restore([blk, savedDev, orgX, orgY, savedClip] {
        blk->vphDC = savedDev;
        brelSetDrawOrg(orgX, orgY);
        mgrSetClipRect(savedClip.left, savedClip.top, savedClip.right, savedClip.bottom);
    });
    brelSetDrawOrg(tile.left, tile.top);
    mgrSetClipRect(tile.left, tile.top, tile.right, tile.bottom);
    info.WakuBmp->ClearRect(0, 0, w, hgt);
    if (!info.IsRectPoly) {
        info.ClearHitBmp(*info.PolyBmp);
        info.UpdatePolyBmp(tile.left, tile.top);
        info.PolyBmp->Flush();
    }
    blk->vphDC = info.WakuBmp->Device();
    // Block regions are made for the device they clip; a figure of a clipped
    // block gets its block's region rebuilt for the tile.
    if (h->lpParent->nClpMode != 0) {
        brelCalcClipRect(blk, plot, nullptr);
        ClearCurRgn(plot);
        SelectBlockClip(blk, plot, h);
    } else {
        info.WakuBmp->Device()->SelectClipRgn(nullptr);
        ClearCurRgn(plot);
    }
    PlotHeaderByType(blk, plot, h);
    info.WakuBmp->Flush();
    // The polygon of a rectangle covers [left, right) x [top, bottom) of its
    // corner points, as a filled polygon does.
    const gdi::TGdiRect& box = info.HitBox;
    // A tile inside that rectangle has no pixel outside it: the first ink
    // decides.
    const bool inside = info.IsRectPoly && tile.left >= box.left + 1 && tile.right < box.right - 1 &&
                        tile.top >= box.top + 1 && tile.bottom < box.bottom - 1;
    if (inside) {
        for (int y = 0; y < hgt && !touch; ++y) {
            const uint32_t* wr = info.WakuBmp->ScanLine32(y);
            for (int x = 0; x < w; ++x)
                if ((wr[x] & 0xFFFFFFu) != 0xFFFFFFu) {
                    touch = true;
                    break;
                }
        }
        return;
    }
    // Rows are scanned until both are known: ink outside the area seen
    // first must not hide the ink inside it.
    for (int y = 0; y < hgt && !(touch && cross); ++y) {
        const uint32_t* wr = info.WakuBmp->ScanLine32(y);
        const uint32_t* pr = info.IsRectPoly ? nullptr : info.PolyBmp->ScanLine32(y);
        const int dy = tile.top + y;
        for (int x = 0; x < w; ++x) {
            if ((wr[x] & 0xFFFFFFu) == 0xFFFFFFu)
                continue;
            bool inPoly;
            if (pr) {
                inPoly = (pr[x] & 0xFFFFFFu) != 0xFFFFFFu;
            } else {
                const int dx = tile.left + x;
                inPoly = dx >= box.left + 1 && dx < box.right - 1 && dy >= box.top + 1 && dy < box.bottom - 1;
            }
            if (inPoly)
                touch = true;
            else
                cross = true;
            if (touch && cross)
                break;
        }
    }
    if (!touch)
        cross = false;
}

void AreaHitFigure(TPlotCtl* plot, THeader* h, THitAreaInfo& info, bool& touch, bool& cross) {
    touch = cross = false;
    gdi::TGdiRect work = IRectOf(plot, h);
    const gdi::TGdiRect& box = info.HitBox;
    if (!RectContains(box, work)) {
        work.left = std::max(work.left, box.left);
        work.top = std::max(work.top, box.top);
        work.right = std::min(work.right, box.right);
        work.bottom = std::min(work.bottom, box.bottom);
        if (work.right < work.left || work.bottom < work.top)
            return;
    }
    work.left -= 1;
    work.top -= 1;
    work.right += 1;
    work.bottom += 1;
    for (int64_t y = work.top; y <= work.bottom; y += THitAreaInfo::kTile)
        for (int64_t x = work.left; x <= work.right; x += THitAreaInfo::kTile) {
            const gdi::TGdiRect tile{int32_t(x), int32_t(y),
                                     int32_t(std::min<int64_t>(x + THitAreaInfo::kTile - 1, work.right)),
                                     int32_t(std::min<int64_t>(y + THitAreaInfo::kTile - 1, work.bottom))};
            bool t = false, c = false;
            TestTile(plot, h, info, tile, t, c);
            if (t) {
                touch = true;
                cross = c;
                return;
            }
        }
}

void AreaHitHeader(TPlotCtl* plot, THeader* h, THitAreaInfo& info, bool& touch, bool& cross) {
    if (h->lpSubHeader) {
        for (THeader* s = h->lpSubHeader; s; s = s->lpNext) {
            AreaHitFigure(plot, s, info, touch, cross);
            if (touch)
                return;
        }
        return;
    }
    AreaHitFigure(plot, h, info, touch, cross);
}

bool PassesSelFilter(uint8_t align, int32_t selFilter) noexcept {
    return selFilter == 1 ? align == 0 : selFilter == 2 ? align != 0 : true;
}

bool CollectCloudPoints(TMgrCtrl* ctx, const TPlotCtl* plot, THeader* cloud, const gdi::TGdiRect& area,
                        int32_t selMode, int32_t selFilter, THitTestRecList* list, gdi::TGdiRect& u) {
    const TBrelPointCloud* pc = cloud->PointCloud();
    if (!pc)
        return false;
    const uint8_t savedAlign = cloud->nAlign;
    bool any = false;
    const auto take = [&](const TPointXColor& p) {
        if (!p.bPlot)
            return;
        cloud->nAlign = p.nAlign;
        if (!PassesSelFilter(cloud->nAlign, selFilter))
            return;
        TDRect world;
        world[0] = TPointD{p.Pnt.dX, p.Pnt.dY};
        world[1] = world[0];
        gdi::TGdiRect r{};
        DRectToDeviceRect(ctx, world, r);
        r.right += 1;
        r.bottom += 1;
        if (selMode != 0 ? !RectContains(area, r) : !Meets(r, area))
            return;
        UnionInto(u, r);
        if (list)
            list->push_back({cloud, int32_t(&p - pc->lpPoint)});
        any = true;
    };
    ForCloudPoints(plot, cloud, pc, area, take);
    cloud->nAlign = savedAlign;
    return any;
}

} // namespace

// ---- records and helpers

bool CanHitBlockDefault(TBlock* lpBlock, void* data) {
    if (!lpBlock || !data)
        return false;
    const auto* hit = static_cast<const THitTestEx*>(data);
    const int32_t n = lpBlock->nBlock;
    if (hit->MinBlockNo >= 0 && n < hit->MinBlockNo)
        return false;
    if (hit->MaxBlockNo >= 0 && n > hit->MaxBlockNo)
        return false;
    return true;
}

bool IsHittableHeader(const TPlotCtl*, const THeader* h, uint8_t hitMode) noexcept {
    // The reference-height search takes every figure but rasters, as the
    // filter's non-normal mode does.
    return HitTestFigureFilter(h, (hitMode & HitModeBit(hmRefHeight)) ? 1 : 0);
}

int32_t CurveKindHitCode(int32_t curveKind) noexcept {
    switch (curveKind) {
    case 1:
        return 0x60001;
    case 2:
        return 0x60002;
    case 3:
    case 4:
        return 0x60004;
    case 5:
        return 0x60040;
    case 6:
        return 0x60008;
    case 7:
        return 0x60080;
    case 8:
        return 0x60010;
    case 11:
        return 0x60100;
    case 12:
        return 0x60020;
    default:
        return 0;
    }
}

bool MatchHitType(uint32_t type, const int32_t* curveKind, const THitTestEx& hit, int32_t& matched) noexcept {
    matched = 0;
    const int32_t n = std::clamp(hit.nn, 0, 16);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = hit.nType[i];
        bool ok = uint32_t(e) == type;
        if (!ok && type == BREL_POLYLINE2)
            ok = e == 0x70003 || e == 0x70004;
        if (!ok && type == BREL_POINTCLOUD)
            ok = uint32_t(e) == BREL_POINTZ;
        if (!ok && type == BREL_ORVLINE2R && curveKind) {
            const int32_t code = CurveKindHitCode(*curveKind);
            ok = code != 0 && e == code;
        }
        if (ok) {
            matched = e;
            return true;
        }
    }
    return false;
}

// ---- the hit bitmap set-up

THitTestScope::THitTestScope(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, bool pointBlocks)
    : FPlot(plot) {
    FBmp = gdi::CreateDIBSection(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    if (!FBmp)
        throw EKelError("hit bitmap: no image device");
    FBmp->Clear(255);
    FDisplay = ctx ? ctx->vphDC : nullptr;
    brelGetDrawOrg(&FOrgX, &FOrgY);
    mgrGetClipRect(&FClip);
    brelSetDrawOrg(rect.left, rect.top);
    mgrSetClipRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
    try {
        brelCalcClipRect(ctx, plot, nullptr);
        ClearCurRgn(plot);
        if (pointBlocks)
            brelUpdateGrCtrlDC(plot, FBmp->Device());
    } catch (...) {
        Restore();
        throw;
    }
}

void THitTestScope::Restore() noexcept {
    brelSetDrawOrg(FOrgX, FOrgY);
    mgrSetClipRect(FClip.left, FClip.top, FClip.right, FClip.bottom);
    // The image goes with the test: no block context keeps pointing at it.
    for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext)
        if (b->BlkCtl && b->BlkCtl->vphDC == FBmp->Device())
            b->BlkCtl->vphDC = FDisplay;
    ClearCurRgn(FPlot);
}

THitTestScope::~THitTestScope() {
    Restore();
}

// ---- figure tests

THeader* HitHeader(gdi::TDIBSection& bmp, TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h,
                   const gdi::TGdiRect& rect, THitTestEx& hit, bool subMode) {
    if (!h || h->nType == 0 || h->nType == BREL_AXISLINE || !IsHittableHeader(plot, h, hit.HitMode))
        return nullptr;
    SelectBlockClip(blockCtx, plot, h);
    THeader* sub = brelGetSubHeader(h);
    if (sub && sub->nType != BREL_POLYLINE_DIV && sub->nType != BREL_POINTCLOUD_DIV) {
        int32_t pos = 0;
        for (THeader* s = sub; s; s = s->lpNext, ++pos) {
            THeader* r = HitHeader(bmp, blockCtx, plot, s, rect, hit, subMode);
            if (!r)
                continue;
            if ((subMode && !s->bNotFree) || !r->lpParentHeader)
                return r;
            THeader* owner = r->lpParentHeader;
            if (owner->nType == BREL_ROUTE && RouteLNo(owner) == 0)
                hit.SetCord(pos + 1);
            return owner;
        }
        return nullptr;
    }
    if (!brelHeaderVisible(plot, h))
        return nullptr;
    int32_t matched = 0;
    if (hit.nn > 0) {
        const int32_t* curve = h->nType == BREL_ORVLINE2R && h->lpData
                                   ? &static_cast<const TOrvLine2R*>(h->lpData)->nCurve
                                   : nullptr;
        if (!MatchHitType(h->nType, curve, hit, matched))
            return nullptr;
    }
    if (h->nType != BREL_LINEDIM && h->nType != BREL_LINE2 && !Meets(IRectOf(plot, h), rect))
        return nullptr;
    const TRouteDimMarksOff marks(h->nType == BREL_ROUTEDIM);
    bool hitNow = false;
    switch (h->nType) {
    case BREL_POLYLINE:
        hitNow = HitPolylineSegments(bmp, blockCtx, plot, h, rect, hit);
        break;
    case BREL_POLYLINE2:
        hitNow = HitPolyline2Parts(bmp, blockCtx, plot, h, matched, hit);
        break;
    case BREL_POINTCLOUD:
        hitNow = HitCloudFirstPoint(bmp, blockCtx, plot, h, rect, hit);
        break;
    default:
        PlotHeaderByType(blockCtx, plot, h);
        hitNow = bmp.HitCheck();
        break;
    }
    return hitNow ? h : nullptr;
}

int32_t HitTestList(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect,
                    const std::vector<THeader*>& list) {
    if (!ctx || !plot || !ValidRect(&rect))
        return -1;
    THitTestScope scope(ctx, plot, rect, false);
    for (size_t i = 0; i < list.size(); ++i) {
        THeader* h = list[i];
        if (!h || !h->lpParent || !h->lpParent->BlkCtl)
            continue;
        TMgrCtrl* blk = h->lpParent->BlkCtl;
        gdi::TGdiDevice* saved = blk->vphDC;
        blk->vphDC = scope.Bitmap().Device();
        THitTestEx req;
        req.MinBlockNo = req.MaxBlockNo = 0;
        THeader* r = nullptr;
        try {
            r = HitHeader(scope.Bitmap(), blk, plot, h, rect, req, false);
        } catch (...) {
            blk->vphDC = saved;
            throw;
        }
        blk->vphDC = saved;
        if (r)
            return int32_t(i);
    }
    return -1;
}

// ---- area selection

THitAreaInfo::THitAreaInfo() {
    WakuBmp = gdi::CreateDIBSection(kBmpSize, kBmpSize);
    PolyBmp = gdi::CreateDIBSection(kBmpSize, kBmpSize);
    if (!WakuBmp || !PolyBmp)
        throw EKelError("hit bitmap: no image device");
    PolyBmp->Device()->SetPolyFillMode(gdi::WINDING);
}

THitAreaInfo::~THitAreaInfo() = default;

void THitAreaInfo::SetHitPoly(int32_t ACnt, const gdi::TGdiPoint* APoly) {
    PolyCnt = ACnt;
    Poly = APoly;
    HitBox = {};
    IsRectPoly = false;
    if (ACnt <= 0 || !APoly)
        return;
    gdi::TGdiRect b{APoly[0].x, APoly[0].y, APoly[0].x, APoly[0].y};
    for (int32_t i = 1; i < ACnt; ++i) {
        b.left = std::min(b.left, APoly[i].x);
        b.top = std::min(b.top, APoly[i].y);
        b.right = std::max(b.right, APoly[i].x);
        b.bottom = std::max(b.bottom, APoly[i].y);
    }
    // Every corner of the box, each once, and nothing else.
    if (ACnt == 4) {
        int corners = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const bool xs = APoly[i].x == b.left || APoly[i].x == b.right;
            const bool ys = APoly[i].y == b.top || APoly[i].y == b.bottom;
            const gdi::TGdiPoint n = APoly[(i + 1) % 4];
            const bool axis = n.x == APoly[i].x || n.y == APoly[i].y;
            corners += xs && ys && axis;
        }
        IsRectPoly = corners == 4 && APoly[0].x != APoly[2].x && APoly[0].y != APoly[2].y;
    }
    HitBox = {b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
}

void THitAreaInfo::ClearHitBmp(gdi::TDIBSection& ABmp) {
    ABmp.Clear(255);
}

void THitAreaInfo::ClearBmpAll() {
    ClearHitBmp(*WakuBmp);
    ClearHitBmp(*PolyBmp);
}

void THitAreaInfo::DrawPoly(gdi::TGdiDevice& ACanvas, int32_t OrgX, int32_t OrgY) {
    DrawPolyData.resize(size_t(std::max(PolyCnt, 0)));
    for (int32_t i = 0; i < PolyCnt; ++i)
        DrawPolyData[size_t(i)] = {Poly[i].x - OrgX, Poly[i].y - OrgY};
    auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, 0);
    auto brush = gdi::TGdiBrush::CreateSolid(0);
    ACanvas.SelectClipRgn(nullptr);
    auto oldPen = ACanvas.SelectObject(pen.get());
    auto oldBrush = ACanvas.SelectObject(brush.get());
    ACanvas.Polygon(DrawPolyData.data(), PolyCnt);
    ACanvas.SelectObject(oldPen.get());
    ACanvas.SelectObject(oldBrush.get());
}

void THitAreaInfo::UpdatePolyBmp(int32_t OrgX, int32_t OrgY) {
    DrawPoly(*PolyBmp->Device(), OrgX, OrgY);
}

void CollectVisibleHeaders(std::vector<THeader*>& list, TPlotCtl* plot, THeader* h, gdi::TGdiRect& rect) {
    rect = {};
    if (!h)
        return;
    list.push_back(h);
    rect = IRectOf(plot, h);
}

bool HitAreaPolygon(TMgrCtrl* ctx, TPlotCtl* plot, int32_t count, const gdi::TGdiPoint* points,
                    int32_t selMode, int32_t selFilter, THitTestRecList* hitList, gdi::TGdiRect* unionRect) {
    if (unionRect)
        *unionRect = {};
    if (!ctx || !plot || count < 3 || !points)
        return false;
    THitAreaInfo info;
    info.SetHitPoly(count, points);
    int32_t savedMode = 0;
    uint32_t savedFixed = 0;
    brelGetColorMode(&savedMode, &savedFixed);
    const bool savedLW = plot->bLWDisp;
    const TScopeRestore restore([plot, savedMode, savedFixed, savedLW] {
        brelSetColorMode(savedMode, savedFixed);
        plot->bLWDisp = savedLW;
        ClearCurRgn(plot);
    });
    brelSetColorMode(16, savedFixed);
    if (savedMode == 160 || savedMode == 162)
        plot->bLWDisp = false;
    // Visited figures by address: pieces, sub-figures and figures added
    // after the last numbering all have a place of their own.
    TFigureSet visited(4096);
    ClearCurRgn(plot);
    gdi::TGdiRect u{};
    bool took = false;
    std::vector<THeader*> members;
    const auto visit = [&](THeader* f) {
        // An entry drawn outside the polygon's box adds nothing: its owner,
        // when another part of it meets the box, comes through that part's
        // own entry. An owner already visited is skipped here as below.
        if (f->UnknownRect == 0 && !Meets(IRectOf(plot, f), info.HitBox))
            return;
        THeader* owner = GetOwnerHeader(f);
        if (!owner || visited.Contains(owner))
            return;
        if (!brelHeaderVisible(plot, f))
            return;
        const bool cloud = owner->nType == BREL_POINTCLOUD;
        if (!cloud && (!IsHittableHeader(plot, owner, 0) || !PassesSelFilter(owner->nAlign, selFilter)))
            return;
        if (owner->lpParentHeader || !visited.Insert(owner))
            return;
        bool touch = false, cross = false;
        AreaHitHeader(plot, owner, info, touch, cross);
        if (!touch || (cross && selMode == 1 && !cloud))
            return;
        members.clear();
        gdi::TGdiRect r{};
        CollectVisibleHeaders(members, plot, owner, r);
        for (THeader* m : members) {
            visited.Insert(m);
            if (m->nType == BREL_POINTCLOUD) {
                took = CollectCloudPoints(ctx, plot, m, info.HitBox, selMode, selFilter, hitList, u) || took;
                continue;
            }
            gdi::TGdiRect mr = IRectOf(plot, m);
            mr.right += 1;
            mr.bottom += 1;
            if (hitList)
                hitList->push_back({m, -1});
            UnionInto(u, mr);
            took = true;
        }
    };
    if (plot->AreaHed)
        for (auto& col : *plot->AreaHed)
            for (auto& cell : col)
                if (cell.lpHedCtl && Meets(CellRect(cell), info.HitBox))
                    ForEachListedFigure(cell.lpHedCtl, [&](THeader* h) {
                        visit(h);
                        return true;
                    });
    for (THeaderCtl* c = plot->outHed.lpHedCtl; c; c = c->lpNext)
        visit(c->lpHead);
    for (THeaderCtl* c = plot->mmHed.lpHedCtl; c; c = c->lpNext)
        visit(c->lpHead);
    if (unionRect)
        *unionRect = u;
    return took;
}

// ---- select all, show and hide

namespace {
template <class Fn> void ForSelectable(TPlotCtl* plot, Fn&& fn) {
    if (!plot)
        return;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nType == BREL_SFIGSHAPES || !IsHittableHeader(plot, h, 0) || !brelHeaderVisible(plot, h) ||
                GetSelectFlag(h, -1) != 0)
                continue;
            fn(h);
        }
}
} // namespace

void brelSelectHeaderAll(TPlotCtl* plot, std::vector<THeader*>& list) {
    ForSelectable(plot, [&](THeader* h) { list.push_back(h); });
}

void brelSelectHeaderAll2(TPlotCtl* plot, THitTestRecList& hitList) {
    ForSelectable(plot, [&](THeader* h) {
        if (h->nType != BREL_POINTCLOUD) {
            hitList.push_back({h, -1});
            return;
        }
        if (const TBrelPointCloud* pc = h->PointCloud())
            for (int32_t i = 0; i < pc->nN; ++i)
                if (pc->lpPoint[i].bPlot && pc->lpPoint[i].nAlign == 0)
                    hitList.push_back({h, i});
    });
}

void SetHeaderPlot(THeader* h, bool plot, int32_t pointIndex) {
    if (!h)
        return;
    if (h->nType == BREL_POINTCLOUD && pointIndex != -1) {
        const TBrelPointCloud* pc = h->PointCloud();
        if (pc && pointIndex >= 0 && pointIndex < pc->nN)
            pc->lpPoint[pointIndex].bPlot = plot;
        return;
    }
    h->bPlot = plot;
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        SetHeaderPlot(s, plot, -1);
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT bool brelHitTestEx(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, THitTestEx* hitItem) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !plot || !hitItem || !ValidRect(rect))
            return false;
        THitWalker walker(ctx, plot, *rect, *hitItem, nullptr);
        return walker.Run();
    });
}

KEL_EXPORT bool brelHitTestEx2(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, THitTestEx* hitItem,
                               THitTestRecAry* hitList) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !plot || !hitItem || !hitList || !ValidRect(rect))
            return false;
        THitWalker walker(ctx, plot, *rect, *hitItem, hitList);
        return walker.Run();
    });
}

KEL_EXPORT bool brelHitTest(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, std::int32_t nType,
                            THitTest* hitItem) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!hitItem)
            return false;
        THitTestEx ex;
        ex.MinBlockNo = hitItem->MinBlockNo;
        ex.MaxBlockNo = hitItem->MaxBlockNo;
        if (nType != 0) {
            ex.nn = 1;
            ex.nType[0] = nType;
        }
        const bool r = brelHitTestEx(ctx, plot, rect, &ex);
        hitItem->BlockNo = ex.BlockNo;
        hitItem->lpBlock = ex.lpBlock;
        hitItem->lpHeader = ex.lpHeader;
        return r;
    });
}

KEL_EXPORT bool brelGetHitHeaders(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect,
                                  std::int32_t selMode, std::int32_t selFilter, std::int64_t,
                                  THitTestRecList* hitList, gdi::TGdiRect* unionRect) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!rect)
            return false;
        const gdi::TGdiPoint poly[4] = {{rect->left, rect->top},
                                        {rect->right, rect->top},
                                        {rect->right, rect->bottom},
                                        {rect->left, rect->bottom}};
        return HitAreaPolygon(ctx, plot, 4, poly, selMode, selFilter, hitList, unionRect);
    });
}

} // extern "C"
