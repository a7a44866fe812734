#include "engine/render/AreaIndex.h"

#include "core/base/Precision.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/FigurePages.h"
#include "engine/drawing/FreedFigures.h"
#include "engine/render/FigureRect.h"
#include "engine/render/ParallelFor.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kel {

namespace {

// The first initialisation raises the default pool to 20 workers.
const bool gPoolRaised = [] {
    SetDefaultPoolMinWorkers(20);
    return true;
}();

// Changes to world rectangles and sub-figures made outside the rectangle
// pass (renewals at any scale, registrations that cut figures, new
// sub-figures): the pass leaves out its world steps only while none came.
std::atomic<uint64_t> gWorldRenewals{0};

void NoteWorldChange() noexcept {
    gWorldRenewals.fetch_add(1, std::memory_order_relaxed);
}

// Changes to the index's lists through the functions below (entering,
// taking out, rebuilding), which the selective renewal after a change of
// text sizes must not pass over.
std::atomic<uint64_t> gIndexEdits{0};

void NoteIndexEdit() noexcept {
    gIndexEdits.fetch_add(1, std::memory_order_relaxed);
}

// Figures per run of the parallel loops: enough to outweigh handing out.
constexpr int64_t kFigureRun = 2048;

bool ExtentMode(const TMgrCtrl* ctl) {
    return ctl && (ctl->nModeFlag & 0xFF) == 1;
}

bool IsPlacedBlock(const TBlock* b) {
    return b && (b->nSpMode != 0 || b->nPlotMode != 0);
}

int32_t RouteSubKind(const THeader* h) {
    int32_t k = 0;
    std::memcpy(&k, static_cast<const unsigned char*>(h->lpData) + sizeof(int32_t), sizeof(k));
    return k;
}

bool RouteKindWithoutExtent(int32_t k) {
    return (k >= 10 && k <= 12) || (k >= 20 && k <= 25) || (k >= 30 && k <= 35);
}

int32_t ViewScale(const TPlotCtl* plot) {
    return View0Scale(plot, 1000);
}

// Cell index of a coordinate, clamped in double.
int32_t CellIndex(double v, double origin, double f, int32_t n) {
    const double c = (v - origin) * f;
    if (!(c >= 0))
        return 0; // also NaN
    if (c >= n - 1)
        return n - 1;
    return static_cast<int32_t>(c);
}

// Unclamped cell step used by the polyline cut (saturated in double).
int64_t CellStep(double v, double origin, double f) {
    const double c = std::trunc((v - origin) * f);
    if (!(c == c))
        return 0;
    if (c > 1e15)
        return int64_t(1e15);
    if (c < -1e15)
        return -int64_t(1e15);
    return static_cast<int64_t>(c);
}

struct TGrid {
    double x0 = 0, y0 = 0, fx = 0, fy = 0;
    int32_t n = 0;
};

bool GridOf(const TPlotCtl* plot, TGrid& g) {
    if (!plot || !plot->AreaHed || plot->AreaHed->empty() || (*plot->AreaHed)[0].empty())
        return false;
    const THeaderArea& c = (*plot->AreaHed)[0][0];
    g.n = static_cast<int32_t>(plot->AreaHed->size());
    g.x0 = c.dRect[0].dX;
    g.y0 = c.dRect[0].dY;
    const double w = c.dRect[1].dX - c.dRect[0].dX, h = c.dRect[1].dY - c.dRect[0].dY;
    g.fx = w != 0 ? 1 / w : 0;
    g.fy = h != 0 ? 1 / h : 0;
    return true;
}

// Puts node, holding h, at the end of the list.
inline void LinkNode(THeaderArea& list, THeaderCtl* node, THeader* h) {
    node->lpHead = h;
    node->lpNext = nullptr;
    if (list.lpLast)
        list.lpLast->lpNext = node;
    else
        list.lpHedCtl = node;
    list.lpLast = node;
}

// Appends a node for h from the drawing's store.
inline void AppendNode(TAreaNodeStore& store, THeaderArea& list, THeader* h) {
    LinkNode(list, store.Take(), h);
}

// The cell range of r in grid g (see AreaCellRange).
bool CellRangeIn(const TGrid& g, const TDRect& r, int32_t& i0, int32_t& j0, int32_t& i1, int32_t& j1) {
    const double x0 = r[0].dX, y0 = r[0].dY, x1 = r[1].dX, y1 = r[1].dY;
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
        return false;
    i0 = CellIndex(x0, g.x0, g.fx, g.n);
    i1 = CellIndex(x1, g.x0, g.fx, g.n);
    j0 = CellIndex(y0, g.y0, g.fy, g.n);
    j1 = CellIndex(y1, g.y0, g.fy, g.n);
    return i0 <= i1 && j0 <= j1;
}

// Enters h in the cells of grid g, the drawing's own.
bool AddHeaderToCells(TPlotCtl* plot, const TGrid& g, THeader* h) {
    int32_t i0, j0, i1, j1;
    if (!CellRangeIn(g, h->dRect, i0, j0, i1, j1))
        return false;
    TAreaHedArray& cells = *plot->AreaHed;
    TAreaNodeStore& store = cells.Nodes;
    for (int32_t i = i0; i <= i1; ++i) {
        std::vector<THeaderArea>& col = cells[size_t(i)];
        for (int32_t j = j0; j <= j1; ++j)
            AppendNode(store, col[size_t(j)], h);
    }
    return true;
}

void FreeSubHeaders(THeader* h) {
    THeader* s = h->lpSubHeader;
    while (s) {
        THeader* next = s->lpNext;
        FreeHeader(s);
        s = next;
    }
    h->lpSubHeader = nullptr;
}

// A zeroed sub-figure put after tail, the parent's last sub-figure (null
// while it has none).
THeader* AppendSubHeader(THeader* parent, THeader* tail) {
    THeader* s = NewHeader();
    s->lpParent = parent->lpParent;
    s->lpParentHeader = parent;
    if (tail)
        tail->lpNext = s;
    else
        parent->lpSubHeader = s;
    return s;
}

THeader* LastSubHeader(THeader* parent) {
    THeader* last = parent->lpSubHeader;
    while (last && last->lpNext)
        last = last->lpNext;
    return last;
}

THeader* MakePiece(THeader* parent, THeader* tail, uint32_t type, void* data) {
    THeader* s = AppendSubHeader(parent, tail);
    s->CopyHead(*parent, true, true);
    s->nType = type;
    s->lpData = data;
    s->UnknownRect = parent->UnknownRect == 1 ? 1 : 2;
    s->bNotFree = true;
    s->bPlot = parent->bPlot;
    return s;
}

// A piece's rectangle is its points' box widened by its line weight, the
// same for every piece of one figure (they carry its attributes): widen is
// found at the first piece (NaN until then) and kept.
THeader* MakePolylinePiece(TPlotCtl* plot, THeader* parent, THeader* tail, TPointX* first, int32_t count,
                           double& widen) {
    auto* rec = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
    rec->nN = count;
    rec->lpPoint = first;
    THeader* s = MakePiece(parent, tail, BREL_POLYLINE_DIV, rec);
    if (std::isnan(widen))
        widen = RectWidening(plot, ViewScale(plot), s);
    RectOfPointsWidened(count, first, widen, s->dRect);
    return s;
}

// Cuts a polyline without sub-figures into pieces (its sub-figures) where
// two points lie more than one cell apart; nothing when no cut is needed.
// Touches only the figure, so polylines can be cut on any thread.
void CutPolyline(TPlotCtl* plot, THeader* h, const TGrid& g) {
    auto* p = static_cast<TPolyLine*>(h->lpData);
    const int32_t n = p->lpPoint ? p->nN : 0;
    if (n <= 0)
        return;
    const TPointX* pts = p->lpPoint;
    int64_t ci = CellStep(pts[0].dX, g.x0, g.fx), cj = CellStep(pts[0].dY, g.y0, g.fy);
    int32_t s = 0;
    // Whether a piece was cut: a cut at point 1 leaves s at 0 as well, and
    // the rest must still become a piece.
    bool cut = false;
    THeader* tail = nullptr;
    double widen = std::numeric_limits<double>::quiet_NaN();
    for (int32_t k = 1; k < n; ++k) {
        const int64_t ki = CellStep(pts[k].dX, g.x0, g.fx), kj = CellStep(pts[k].dY, g.y0, g.fy);
        if (std::llabs(ki - ci) > 1 || std::llabs(kj - cj) > 1) {
            tail = MakePolylinePiece(plot, h, tail, p->lpPoint + s, k - s + 1, widen);
            ci = ki;
            cj = kj;
            s = k - 1;
            cut = true;
        }
    }
    if (cut)
        MakePolylinePiece(plot, h, tail, p->lpPoint + s, n - s, widen);
}

// Enters a polyline already cut by CutPolyline: its pieces in order, or the
// whole figure when it was not cut.
bool AddCutPolylineToCells(TPlotCtl* plot, const TGrid& g, THeader* h) {
    if (!h->lpSubHeader)
        return AddHeaderToCells(plot, g, h);
    bool reached = false;
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        reached = AddHeaderToCells(plot, g, s) || reached;
    return reached;
}

void SplitPolyline(TPlotCtl* plot, THeader* h, const TGrid& g, bool& reached) {
    CutPolyline(plot, h, g);
    reached = AddCutPolylineToCells(plot, g, h) || reached;
}

} // namespace

int32_t AreaGridSize(double width, double height) noexcept {
    const double a = std::trunc(std::fabs(width) * 0.001), b = std::trunc(std::fabs(height) * 0.001);
    double n = a > b ? a : b;
    if (std::isnan(a) || std::isnan(b) || !(n >= 32))
        n = 32;
    if (n > 128)
        n = 128;
    return static_cast<int32_t>(n);
}

bool IsScaleDependent(const TPlotCtl*, const THeader* h) noexcept {
    if (!h)
        return false;
    if (IsPlacedBlock(h->lpParent) || h->UnknownRect == 1)
        return true;
    switch (h->nType) {
    case BREL_TEXT:
    case BREL_LINEOFFSET:
    case BREL_LINEDIM:
    case BREL_POLYLINE2:
    case BREL_PARADIM:
    case BREL_ROUTEDIM:
    case BREL_DANMEN:
        return true;
    case BREL_CIRCLE:
    case BREL_ELLIPSE: {
        if (!h->lpData)
            return false;
        int32_t mode = 0;
        const size_t off = h->nType == BREL_CIRCLE ? offsetof(TCircle, nMode) : offsetof(TEllipse, nMode);
        std::memcpy(&mode, static_cast<const unsigned char*>(h->lpData) + off, sizeof(mode));
        return (mode & 0xFFFF) >= 2;
    }
    default:
        return false;
    }
}

int32_t AreaGridCount(const TPlotCtl* plot) noexcept {
    return plot && plot->AreaHed ? static_cast<int32_t>(plot->AreaHed->size()) : 0;
}

bool AreaCellRange(const TPlotCtl* plot, const TDRect& r, int32_t& i0, int32_t& j0, int32_t& i1,
                   int32_t& j1) {
    TGrid g;
    return GridOf(plot, g) && CellRangeIn(g, r, i0, j0, i1, j1);
}

void AreaAddHeader(TPlotCtl* plot, THeaderArea& list, THeader* h) {
    NoteIndexEdit();
    AppendNode(AreaNodeStore(*plot), list, h);
}

void AreaRemoveHeader(TPlotCtl* plot, THeaderArea& list, const THeader* h) noexcept {
    NoteIndexEdit();
    if (!plot || !plot->AreaHed)
        return; // without the store no list holds a node
    THeaderCtl* prev = nullptr;
    for (THeaderCtl* c = list.lpHedCtl; c; prev = c, c = c->lpNext) {
        if (c->lpHead != h)
            continue;
        if (prev)
            prev->lpNext = c->lpNext;
        else
            list.lpHedCtl = c->lpNext;
        if (list.lpLast == c)
            list.lpLast = prev;
        plot->AreaHed->Nodes.Give(c);
        return;
    }
}

void AreaClear(TPlotCtl* plot, THeaderArea& list) noexcept {
    NoteIndexEdit();
    if (plot)
        FreeHeaderArea(*plot, list);
}

bool AreaContains(const THeaderArea& list, const THeader* h) noexcept {
    for (const THeaderCtl* c = list.lpHedCtl; c; c = c->lpNext)
        if (c->lpHead == h)
            return true;
    return false;
}

int32_t AreaCount(const THeaderArea& list) noexcept {
    int32_t n = 0;
    for (const THeaderCtl* c = list.lpHedCtl; c; c = c->lpNext)
        ++n;
    return n;
}

void EnsureAreaIndex(TPlotCtl* plot, int32_t scale) {
    if (!plot || AreaGridCount(plot) > 0)
        return;
    plot->nRangeFlg = 0;
    brelUpdateDRect(plot, scale);
}

THeader* NewSubHeader(THeader* parent) {
    NoteWorldChange();
    return AppendSubHeader(parent, LastSubHeader(parent));
}

void UpdateIRectByCtrl(TMgrCtrl* ctl, TPlotCtl* plot, THeader* h) {
    if (!h || h->nType == 0 || !GetLayerRec(plot, h->nLayer, false))
        return;
    const bool extent = ExtentMode(ctl);
    if (extent && IsScaleDependent(plot, h))
        return;
    gdi::TGdiRect r;
    TDRect world;
    std::memcpy(static_cast<void*>(world), h->dRect, sizeof(world));
    DRectToDeviceRect(ctl, world, r);
    TDeviceRectKeeper::Keep(*h, r);
    if (h->UnknownRect == 2)
        h->UnknownRect = 0;
    if (!h->lpSubHeader)
        return;
    if (h->nType == BREL_ROUTE && extent && h->lpData && RouteKindWithoutExtent(RouteSubKind(h)))
        return;
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext) {
        if (!s->lpData)
            continue;
        if (extent && s->nType == BREL_ROUTE && RouteSubKind(s) == 0)
            continue;
        UpdateOneIRect(plot, s);
    }
}

void UpdateOneIRect(TPlotCtl* plot, THeader* h) {
    if (h && h->lpParent && h->lpParent->BlkCtl)
        UpdateIRectByCtrl(h->lpParent->BlkCtl, plot, h);
}

namespace {

// Whether a renewal of every figure's rectangle through the block contexts
// (in extent mode or not) would renew this figure's: the rules of
// UpdateIRectByCtrl, from the figure up through its parents.
bool RenewedInPass(const TPlotCtl* plot, const THeader* h, bool extent) {
    for (;;) {
        if (h->nType == 0 || !GetLayerRec(plot, h->nLayer, false))
            return false;
        if (extent && IsScaleDependent(plot, h))
            return false;
        const THeader* parent = h->lpParentHeader;
        if (!parent)
            return !(extent && IsPlacedBlock(h->lpParent));
        if (!h->lpData || (extent && h->nType == BREL_ROUTE && RouteSubKind(h) == 0))
            return false;
        if (extent && parent->nType == BREL_ROUTE && parent->lpData &&
            RouteKindWithoutExtent(RouteSubKind(parent)))
            return false;
        h = parent;
    }
}

} // namespace

gdi::TGdiRect FigureDeviceRect(const TPlotCtl* plot, const THeader* h) {
    if (!h)
        return {};
    TMgrCtrl* ctl = h->lpParent ? h->lpParent->BlkCtl : nullptr;
    if (!ctl || !RenewedInPass(plot, h, ExtentMode(ctl)))
        return TDeviceRectKeeper::Kept(*h);
    TDRect world;
    std::memcpy(static_cast<void*>(world), h->dRect, sizeof(world));
    gdi::TGdiRect r;
    DRectToDeviceRect(ctl, world, r);
    return r;
}

void KeepFigureDeviceRect(const TPlotCtl* plot, THeader* h) {
    if (h)
        TDeviceRectKeeper::Keep(*h, FigureDeviceRect(plot, h));
}

void SplitPointCloud(TPlotCtl* plot, THeader* h) {
    TGrid g;
    if (!GridOf(plot, g) || !h || !h->lpData)
        return;
    auto* pc = static_cast<TBrelPointCloud*>(h->lpData);
    if (!pc->lpPoint || pc->nN <= 0)
        return;
    std::vector<std::vector<TPointXColor*>> buckets(size_t(g.n) * g.n);
    for (int32_t k = 0; k < pc->nN; ++k) {
        TPointXColor& p = pc->lpPoint[k];
        const int32_t i = CellIndex(p.Pnt.dX, g.x0, g.fx, g.n), j = CellIndex(p.Pnt.dY, g.y0, g.fy, g.n);
        buckets[size_t(i) * g.n + j].push_back(&p);
    }
    THeader* tail = LastSubHeader(h);
    for (auto& b : buckets) {
        if (b.empty())
            continue;
        auto* rec = static_cast<TBrelPointCloudDiv*>(BrelAllocMem(sizeof(TBrelPointCloudDiv)));
        rec->lpItems = static_cast<TPointXColor**>(BrelAllocArray(b.size(), sizeof(TPointXColor*)));
        rec->nN = static_cast<int32_t>(b.size());
        std::memcpy(rec->lpItems, b.data(), b.size() * sizeof(TPointXColor*));
        tail = MakePiece(h, tail, BREL_POINTCLOUD_DIV, rec);
        CalcHeaderDRect(plot, ViewScale(plot), tail, tail->dRect);
    }
}

void RegisterHeaderArea(TPlotCtl* plot, THeader* h) {
    if (!plot || !h || h->bNotFree || h->nType == BREL_SFIGSHAPES)
        return;
    NoteWorldChange();
    if (h->lpSubHeader && !h->lpSubHeader->bNotFree) {
        for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
            RegisterHeaderArea(plot, s);
        return;
    }
    if (!brelGetLayer(plot, h->nLayer))
        return;
    if (h->lpSubHeader &&
        (h->lpSubHeader->nType == BREL_POLYLINE_DIV || h->lpSubHeader->nType == BREL_POINTCLOUD_DIV))
        FreeSubHeaders(h);
    if (IsScaleDependent(plot, h)) {
        AreaAddHeader(plot, plot->mmHed, h);
        return;
    }
    TGrid g;
    bool reached = false;
    if (GridOf(plot, g)) {
        if (h->nType == BREL_POINTCLOUD && !h->lpSubHeader && h->lpData) {
            SplitPointCloud(plot, h);
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                reached = AddHeaderToCells(plot, g, s) || reached;
        } else if (h->nType == BREL_POLYLINE && !h->lpSubHeader && h->lpData) {
            SplitPolyline(plot, h, g, reached);
        } else {
            reached = AddHeaderToCells(plot, g, h);
        }
    }
    if (!reached)
        AreaAddHeader(plot, plot->outHed, h);
}

void RemoveHeaderArea(TPlotCtl* plot, THeader* h) {
    NoteIndexEdit();
    if (!plot || !h)
        return;
    if (!plot->AreaHed)
        return; // nothing is registered without a store
    if (IsScaleDependent(plot, h)) {
        AreaRemoveHeader(plot, plot->mmHed, h);
        return;
    }
    int32_t i0, j0, i1, j1;
    if (AreaCellRange(plot, h->dRect, i0, j0, i1, j1)) {
        auto& cells = *plot->AreaHed;
        for (int32_t i = i0; i <= i1; ++i)
            for (int32_t j = j0; j <= j1; ++j)
                AreaRemoveHeader(plot, cells[i][j], h);
    }
    AreaRemoveHeader(plot, plot->outHed, h);
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        RemoveHeaderArea(plot, s);
}

namespace {

// A set of figure addresses in one open-addressed table.
class TFigureSet {
public:
    void Add(const THeader* h) { FItems.push_back(h); }
    // After the last Add.
    void Seal() {
        size_t size = 16;
        while (size < 2 * FItems.size())
            size *= 2;
        FShift = 64 - __builtin_ctzll(size);
        FTable.assign(size, nullptr);
        for (const THeader* h : FItems)
            for (size_t i = Slot(h);; i = (i + 1) & (size - 1))
                if (!FTable[i] || FTable[i] == h) {
                    FTable[i] = h;
                    break;
                }
        std::vector<const THeader*>().swap(FItems);
    }
    bool Has(const THeader* h) const noexcept {
        const size_t mask = FTable.size() - 1;
        for (size_t i = Slot(h);; i = (i + 1) & mask) {
            if (FTable[i] == h)
                return true;
            if (!FTable[i])
                return false;
        }
    }

private:
    size_t Slot(const THeader* h) const noexcept {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(h) * 0x9E3779B97F4A7C15ull) >> FShift);
    }
    std::vector<const THeader*> FItems, FTable;
    int FShift = 60;
};

void AddWithSubFigures(TFigureSet& set, const THeader* h) {
    set.Add(h);
    for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
        AddWithSubFigures(set, s);
}

// Unlinks the nodes of the figures in the set, in place.
void RemoveListed(TAreaNodeStore& store, THeaderArea& list, const TFigureSet& set) noexcept {
    THeaderCtl* prev = nullptr;
    for (THeaderCtl* c = list.lpHedCtl; c;) {
        THeaderCtl* next = c->lpNext;
        if (set.Has(c->lpHead)) {
            (prev ? prev->lpNext : list.lpHedCtl) = next;
            if (list.lpLast == c)
                list.lpLast = prev;
            store.Give(c);
        } else {
            prev = c;
        }
        c = next;
    }
}

} // namespace

void RemoveLayerFiguresFromIndex(TPlotCtl* plot, std::initializer_list<int> layers) {
    if (!plot)
        return;
    TFigureSet set;
    bool any = false;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            if (std::find(layers.begin(), layers.end(), int(h->nLayer)) != layers.end()) {
                AddWithSubFigures(set, h);
                any = true;
            }
    if (!any)
        return;
    set.Seal();
    if (plot->DibDataList)
        plot->DibDataList->erase(std::remove_if(plot->DibDataList->begin(), plot->DibDataList->end(),
                                                [&](const THeader* h) { return set.Has(h); }),
                                 plot->DibDataList->end());
    if (!plot->AreaHed)
        return; // without the store no list holds a node
    TAreaNodeStore& store = plot->AreaHed->Nodes;
    for (auto& col : *plot->AreaHed)
        for (THeaderArea& cell : col)
            RemoveListed(store, cell, set);
    RemoveListed(store, plot->outHed, set);
    RemoveListed(store, plot->mmHed, set);
}

void EmptyIndexForRefill(TPlotCtl* plot, std::initializer_list<int> layers) {
    if (!plot)
        return;
    NoteIndexEdit();
    if (plot->DibDataList && !plot->DibDataList->empty()) {
        TFigureSet set;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (const THeader* h = b->lpTop; h; h = h->lpNext)
                if (std::find(layers.begin(), layers.end(), int(h->nLayer)) != layers.end())
                    AddWithSubFigures(set, h);
        set.Seal();
        plot->DibDataList->erase(std::remove_if(plot->DibDataList->begin(), plot->DibDataList->end(),
                                                [&](const THeader* h) { return set.Has(h); }),
                                 plot->DibDataList->end());
    }
    // The cells keep their rectangles; every node goes back to the store.
    if (plot->AreaHed) {
        for (auto& col : *plot->AreaHed)
            for (THeaderArea& cell : col)
                cell.lpHedCtl = cell.lpLast = nullptr;
        plot->AreaHed->Nodes.Reset();
    }
    plot->outHed.lpHedCtl = plot->outHed.lpLast = nullptr;
    plot->mmHed.lpHedCtl = plot->mmHed.lpLast = nullptr;
    plot->nRangeFlg = 0;
}

namespace {

// Whether RegisterHeaderArea cuts the figure as a polyline (after freeing
// the pieces of an earlier cut), given a grid.
bool CutOnRegister(TPlotCtl* plot, const THeader* h) {
    if (h->bNotFree || h->nType != BREL_POLYLINE || !h->lpData)
        return false;
    const THeader* sub = h->lpSubHeader;
    if (sub && (!sub->bNotFree || (sub->nType != BREL_POLYLINE_DIV && sub->nType != BREL_POINTCLOUD_DIV)))
        return false;
    return brelGetLayer(plot, h->nLayer) && !IsScaleDependent(plot, h);
}

} // namespace

namespace {

// One step of the registration in drawing order, prepared on any thread:
// the cell range of a figure or piece, the fall-back to the list of
// figures outside the grid, or the whole rule run in order.
struct TRegStep {
    enum Kind : uint8_t { Cells, Outside, Scaled, Full };
    THeader* h;
    uint8_t kind, dib;
    uint8_t i0, j0, i1, j1;
};

// A figure RegisterHeaderArea enters as it is: in the list of scale-bound
// figures, or in the cells of its rectangle.
bool PlainFigure(TPlotCtl* plot, const THeader* h) {
    return !h->bNotFree && h->nType != BREL_SFIGSHAPES && !h->lpSubHeader && brelGetLayer(plot, h->nLayer);
}
bool PlainCellFigure(TPlotCtl* plot, const THeader* h) {
    if (!PlainFigure(plot, h))
        return false;
    if ((h->nType == BREL_POINTCLOUD || h->nType == BREL_POLYLINE) && h->lpData)
        return false;
    return !IsScaleDependent(plot, h);
}

// The steps of one figure, as RegisterHeaderArea (or, for a polyline cut
// here, AddCutPolylineToCells) would take them.
void PrepareSteps(TPlotCtl* plot, const TGrid& g, THeader* h, std::vector<TRegStep>& out) {
    const uint8_t dib = h->nType == BREL_DIBDATA ? 1 : 0;
    const auto cells = [&](THeader* item) {
        int32_t i0, j0, i1, j1;
        if (!CellRangeIn(g, item->dRect, i0, j0, i1, j1))
            return false;
        out.push_back({item, TRegStep::Cells, 0, uint8_t(i0), uint8_t(j0), uint8_t(i1), uint8_t(j1)});
        return true;
    };
    const size_t first = out.size();
    bool reached = false;
    if (CutOnRegister(plot, h)) {
        FreeSubHeaders(h);
        CutPolyline(plot, h, g);
        if (!h->lpSubHeader)
            reached = cells(h);
        else
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                reached = cells(s) || reached;
    } else if (PlainCellFigure(plot, h)) {
        reached = cells(h);
    } else if (PlainFigure(plot, h) && IsScaleDependent(plot, h)) {
        out.push_back({h, TRegStep::Scaled, dib, 0, 0, 0, 0});
        return;
    } else {
        out.push_back({h, TRegStep::Full, dib, 0, 0, 0, 0});
        return;
    }
    if (!reached)
        out.push_back({h, TRegStep::Outside, 0, 0, 0, 0, 0});
    out[first].dib = dib;
}

size_t StepNodes(const TRegStep& st) {
    return st.kind == TRegStep::Cells ? size_t(st.i1 - st.i0 + 1) * size_t(st.j1 - st.j0 + 1) : 0;
}

} // namespace

void RebuildHeaderAreas(TPlotCtl* plot) {
    if (!plot)
        return;
    std::vector<THeader*> all;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            all.push_back(h);
    RebuildHeaderAreas(plot, all);
}

void RebuildHeaderAreas(TPlotCtl* plot, const std::vector<THeader*>& all) {
    if (plot && plot->DibDataList)
        plot->DibDataList->clear();
    AppendHeaderAreas(plot, all);
}

void AppendHeaderAreas(TPlotCtl* plot, const std::vector<THeader*>& all) {
    NoteIndexEdit();
    if (!plot)
        return;
    if (!plot->DibDataList)
        plot->DibDataList = new TDibDataList;
    TGrid g;
    if (!GridOf(plot, g)) {
        for (THeader* h : all) {
            if (h->nType == BREL_DIBDATA)
                plot->DibDataList->push_back(h);
            RegisterHeaderArea(plot, h);
        }
        return;
    }
    // The polylines are cut and the cell ranges found in parallel (each
    // figure touches only itself), then every step is taken in drawing
    // order: the lists come out as a walk of the figures one by one makes
    // them.
    const int64_t count = static_cast<int64_t>(all.size());
    const size_t runCount = size_t((count + kFigureRun - 1) / kFigureRun);
    std::vector<std::vector<TRegStep>> runs(runCount);
    std::vector<size_t> runNodes(runCount, 0);
    std::vector<std::vector<size_t>> runFull(runCount);
    ParallelForRuns(count, kFigureRun, [&](int64_t start, int64_t end) {
        const size_t r = size_t(start / kFigureRun);
        std::vector<TRegStep>& out = runs[r];
        out.reserve(size_t(end - start) * 2);
        for (int64_t k = start; k < end; ++k)
            PrepareSteps(plot, g, all[size_t(k)], out);
        for (size_t k = 0; k < out.size(); ++k)
            if (out[k].kind == TRegStep::Full)
                runFull[r].push_back(k);
            else
                runNodes[r] += StepNodes(out[k]);
    });
    // Then in drawing order, a stretch of steps up to the next one that
    // takes the whole rule at a time: the cell lists of the stretch are
    // linked by groups of columns in parallel (each group walks the steps in
    // order and links only its own cells, from nodes laid out step by
    // step), the other lists in order beside them.
    TAreaHedArray& cells = *plot->AreaHed;
    TAreaNodeStore& store = cells.Nodes;
    struct TSegment {
        size_t run, begin, end;
    };
    std::vector<TSegment> stretch;
    const auto linkStretch = [&] {
        size_t nodes = 0;
        for (const TSegment& sg : stretch)
            if (sg.begin == 0 && sg.end == runs[sg.run].size() && runFull[sg.run].empty())
                nodes += runNodes[sg.run];
            else
                for (size_t k = sg.begin; k < sg.end; ++k)
                    nodes += StepNodes(runs[sg.run][k]);
        THeaderCtl* base = store.TakeRun(nodes);
        const int32_t n = g.n;
        const int32_t groups = nodes < 65536 ? 1 : std::min<int32_t>(n, 8);
        // The nodes of each cell lie side by side, cell after cell in the
        // order the plot walks them ([i][j], j fastest): a walk of a cell
        // list then reads its nodes in address order.
        std::vector<size_t> next(size_t(n) * size_t(n), 0);
        // Each group of columns gets the steps that reach its columns, and
        // the task of the other lists the steps for those, in order.
        std::vector<int32_t> groupOf(size_t(n), 0);
        for (int32_t group = 0; group < groups; ++group)
            for (int32_t i = int32_t(group * n / groups); i < int32_t((group + 1) * n / groups); ++i)
                groupOf[size_t(i)] = group;
        std::vector<std::vector<const TRegStep*>> reach(size_t(groups) + 1);
        for (const TSegment& sg : stretch)
            for (size_t k = sg.begin; k < sg.end; ++k) {
                const TRegStep& st = runs[sg.run][k];
                if (st.dib || st.kind == TRegStep::Outside || st.kind == TRegStep::Scaled)
                    reach[size_t(groups)].push_back(&st);
                if (st.kind != TRegStep::Cells)
                    continue;
                for (int32_t i = st.i0; i <= st.i1; ++i)
                    for (int32_t j = st.j0; j <= st.j1; ++j)
                        ++next[size_t(i) * size_t(n) + size_t(j)];
                for (int32_t group = groupOf[st.i0]; group <= groupOf[st.i1]; ++group)
                    reach[size_t(group)].push_back(&st);
            }
        size_t at = 0;
        for (size_t& c : next) {
            const size_t count = c;
            c = at;
            at += count;
        }
        ParallelFor(groups + 1, 1, [&](int64_t group) {
            if (group == groups) { // the raster list, the outside and the scale-bound lists
                for (const TRegStep* st : reach[size_t(groups)]) {
                    if (st->dib)
                        plot->DibDataList->push_back(st->h);
                    if (st->kind == TRegStep::Outside)
                        AreaAddHeader(plot, plot->outHed, st->h);
                    else if (st->kind == TRegStep::Scaled)
                        AreaAddHeader(plot, plot->mmHed, st->h);
                }
                return;
            }
            const int32_t c0 = int32_t(group * n / groups), c1 = int32_t((group + 1) * n / groups);
            for (const TRegStep* st : reach[size_t(group)])
                for (int32_t i = std::max<int32_t>(st->i0, c0); i <= st->i1 && i < c1; ++i) {
                    std::vector<THeaderArea>& col = cells[size_t(i)];
                    size_t* slot = next.data() + size_t(i) * size_t(n);
                    for (int32_t j = st->j0; j <= st->j1; ++j)
                        LinkNode(col[size_t(j)], base + slot[j]++, st->h);
                }
        });
        stretch.clear();
    };
    for (size_t r = 0; r < runCount; ++r) {
        size_t begin = 0;
        for (size_t k : runFull[r]) {
            if (k > begin)
                stretch.push_back({r, begin, k});
            linkStretch();
            const TRegStep& st = runs[r][k];
            if (st.dib)
                plot->DibDataList->push_back(st.h);
            RegisterHeaderArea(plot, st.h);
            begin = k + 1;
        }
        if (begin < runs[r].size())
            stretch.push_back({r, begin, runs[r].size()});
    }
    linkStretch();
}

} // namespace kel

using namespace kel;

namespace {

void WidenExtent(TDRect& ext, const TDRect& r, bool& first) {
    if (!std::isfinite(r[0].dX) || !std::isfinite(r[0].dY) || !std::isfinite(r[1].dX) ||
        !std::isfinite(r[1].dY))
        return;
    if (first) {
        ext[0] = r[0];
        ext[1] = r[1];
        first = false;
        return;
    }
    // A value strictly inside keeps the bound whatever the tolerance (the
    // comparison answers "equal" or "inside"), so only the others ask it.
    const auto low = [](double bound, double v) { return v <= bound ? MinValueTol(bound, v) : bound; };
    const auto high = [](double bound, double v) { return v >= bound ? MaxValueTol(bound, v) : bound; };
    ext[0] = TPointD(low(ext[0].dX, r[0].dX), low(ext[0].dY, r[0].dY));
    ext[1] = TPointD(high(ext[1].dX, r[1].dX), high(ext[1].dY, r[1].dY));
}

TDRect& HeaderRect(THeader* h) {
    return h->dRect;
}

// Kinds whose rectangle reads only the figure's own data and the drawing's
// tables, and writes only the figure's own record.
bool OwnDataKind(uint32_t type) {
    switch (type) {
    case BREL_POINT:
    case BREL_POINTZ:
    case BREL_LINE:
    case BREL_RECT:
    case BREL_POLYLINE:
    case BREL_POLYLINE_DIV:
    case BREL_POLYGON:
    case BREL_HATCHSOLID:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
        return true;
    default:
        return false;
    }
}

// A text of a plain block whose world rectangle reads only its own record
// and the drawing's tables (not the font tables of the cap-height rule), so
// that it can be renewed on any thread.
bool OwnTextRect(const THeader* h, bool capHeight) {
    if (h->nType != BREL_TEXT || !h->lpData || h->lpSubHeader || capHeight || !IsScaleDependent(nullptr, h))
        return false;
    const TBlock* b = h->lpParent;
    if (b && (b->nSpMode != 0 || b->nPlotMode != 0))
        return false;
    return static_cast<const TText*>(h->lpData)->StrHeightMode != 1;
}

// The figure and all its sub-figures are of such kinds, so that its
// rectangles can be computed on any thread, apart from the others.
bool OwnDataFigure(const THeader* h) {
    if (!OwnDataKind(h->nType))
        return false;
    for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
        if (!OwnDataFigure(s))
            return false;
    return true;
}

// The top-level figures of a drawing as the last walk of its chains met
// them, block by block, each block's list ended by a null, with the counts
// of freed records and of chain edits when they were taken. While neither
// count has moved, every entry is a live figure and the chains are as the
// walk met them: the blocks are compared (their order, first and last
// figures) and the figures' links are not read at all. A walk asks for the
// entry met that many steps on as it goes (a prefetch only: a stale entry
// costs nothing, and a figure put in or taken out shifts the guess by one).
class TChainMemory {
public:
    void BeginWalk(const TPlotCtl* plot) {
        if (plot != FPlot)
            FFigs.clear();
        FPlot = plot;
        FBlocks.clear();
        FIndex = 0;
        FValid = false;
        // Taken before the walk: an edit while it runs is seen next time.
        FEdits = ChainEditCount();
    }
    void BeginBlock(TBlock* b) { FBlocks.push_back({b, FIndex, b->lpLast}); }
    void Visit(THeader* h) {
        if (FIndex + kAhead < FFigs.size())
            if (const THeader* ahead = FFigs[FIndex + kAhead])
                __builtin_prefetch(reinterpret_cast<const char*>(ahead) + offsetof(THeader, lpNext));
        if (FIndex < FFigs.size())
            FFigs[FIndex] = h;
        else
            FFigs.push_back(h);
        ++FIndex;
    }
    void EndBlock() { Visit(nullptr); }
    void EndWalk() {
        FFigs.resize(FIndex);
        Remember();
    }
    // The list stands for the chains as they are now.
    void Remember() {
        FFreed = BrelFreedCount();
        FValid = true;
    }
    // After the figures' records have been renewed (which frees what they
    // replace, but never a figure or a block), the list still stands.
    void Renew() {
        if (FValid)
            FFreed = BrelFreedCount();
    }
    // A walk of the same drawing left hints.
    bool Hinted() const { return !FFigs.empty(); }
    // The list is the drawing's chains as they stand. Every edit of a chain
    // is counted (NoteChainEdit) and every freed record too; the blocks'
    // own links are compared besides, which costs a step per block.
    bool Matches(const TPlotCtl* plot) const {
        if (!FValid || plot != FPlot || BrelFreedCount() != FFreed || ChainEditCount() != FEdits)
            return false;
        size_t k = 0;
        for (const TBlock* b = plot->lpTopBlock; b; b = b->lpNext, ++k) {
            if (k >= FBlocks.size())
                return false;
            const TBlockEntry& e = FBlocks[k];
            if (e.Block != b || b->lpTop != FFigs[e.First] || b->lpLast != e.Last)
                return false;
        }
        return k == FBlocks.size();
    }
    size_t BlockCount() const { return FBlocks.size(); }
    TBlock* Block(size_t k) const { return FBlocks[k].Block; }
    // The block's figures: [first, the null that ends them).
    THeader* const* Figures(size_t k) const { return FFigs.data() + FBlocks[k].First; }
    size_t FigureCount(size_t k) const {
        const size_t end = k + 1 < FBlocks.size() ? FBlocks[k + 1].First : FFigs.size();
        return end - FBlocks[k].First - 1;
    }

private:
    static constexpr size_t kAhead = 64;
    struct TBlockEntry {
        TBlock* Block;
        size_t First;  // its first figure's entry
        THeader* Last; // its lpLast as the walk found it
    };
    const TPlotCtl* FPlot = nullptr;
    std::vector<THeader*> FFigs;
    std::vector<TBlockEntry> FBlocks;
    size_t FIndex = 0;
    uint64_t FFreed = 0, FEdits = 0;
    bool FValid = false;
};

std::atomic<uint64_t> gRectWalks{0}, gRectRemembered{0}, gRectStepsSkipped{0}, gRectStepsRan{0}, gRefills{0};

// Notes the memory a figure's plot reads: its header, record, text and
// points.
void NoteFigureMemory(figure_pages::TRangeNotes& notes, const THeader* h) {
    notes.Note(h);
    const void* data = h->lpData;
    if (!data)
        return;
    notes.Note(data);
    const TPolyLine* p = nullptr;
    if (h->nType == BREL_POLYLINE || h->nType == BREL_POLYLINE_DIV)
        p = static_cast<const TPolyLine*>(data);
    else if (h->nType == BREL_CIRCLE)
        p = &static_cast<const TCircle*>(data)->PlotPoly;
    else if (h->nType == BREL_TEXT) {
        if (const char* str = static_cast<const TText*>(data)->lpStr)
            notes.Note(str);
    }
    if (p && p->lpPoint && p->nN > 0)
        notes.NoteArray(p->lpPoint, size_t(p->nN) * sizeof(TPointX));
}

void UpdateOneDRect(TPlotCtl* plot, int32_t scale, THeader* h) {
    if (!h)
        return;
    CalcHeaderDRect(plot, scale, h, HeaderRect(h));
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        UpdateOneDRect(plot, scale, s);
}

// FNV-1a over the bytes of a table's records (and which entries exist);
// the table is a member of the packed drawing record, so its entries are
// copied out.
template <class T, size_t N> void HashRecords(uint64_t& h, const void* table) {
    const auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k)
            h = (h ^ b[k]) * 1099511628211ull;
    };
    for (size_t i = 0; i < N; ++i) {
        const T* r = nullptr;
        std::memcpy(&r, static_cast<const char*>(table) + i * sizeof r, sizeof r);
        mix(&r, sizeof r);
        if (r)
            mix(r, sizeof(T));
    }
}

// What the world-rectangle steps of the rectangle pass read besides the
// figures' own records: the context's scale and mode, the switches of the
// rectangle rules, the drawing's view, layer and style tables, and the
// count of records freed (with the chains checked as they stand, the figures
// and their records are the ones of the last pass). Where these are as the
// last pass over the drawing found them, its world rectangles and circle
// divisions stand, and the steps are left out.
struct TWorldStepInputs {
    const TPlotCtl* Plot = nullptr;
    uint64_t Freed = 0, Renewals = 0, Tables = 0;
    int32_t Scale = 0, ColorMode = 0;
    double MMPerPixel = 0;
    bool Extent = false, CapHeight = false, MFont = false, LineWeight = false, Danmen = false;

    static TWorldStepInputs Of(const TMgrCtrl* ctl, const TPlotCtl* plot) {
        TWorldStepInputs in;
        in.Plot = plot;
        in.Freed = BrelFreedCount();
        in.Renewals = gWorldRenewals.load(std::memory_order_relaxed);
        in.Scale = ctl->lScale;
        in.ColorMode = CurrentColorMode();
        in.MMPerPixel = ScreenMMPerPixel();
        in.Extent = ExtentMode(ctl);
        in.CapHeight = GetCapHeightMode();
        in.MFont = GetMFontMode();
        in.LineWeight = GetRectLineWeight();
        in.Danmen = GetDanmenExtentMode();
        uint64_t h = 14695981039346656037ull;
        HashRecords<TSetViewAngle, kViewCount>(h, &plot->lpViewAngle);
        HashRecords<TSetLayer, kLayerCount>(h, &plot->lpLayer);
        HashRecords<TSetLine, kStyleCount>(h, &plot->lpLine);
        HashRecords<TSetText, kStyleCount>(h, &plot->lpText);
        HashRecords<TSetPoint, kStyleCount>(h, &plot->lpPoint);
        HashRecords<TSetArrow, kStyleCount>(h, &plot->lpArrow);
        HashRecords<TSetDStyle, kStyleCount>(h, &plot->lpDStyle);
        HashRecords<TSetRoute, kRouteCount>(h, &plot->lpRoute);
        HashRecords<TSetHata, kStyleCount>(h, &plot->lpHataInfo);
        HashRecords<TSetDan, kStyleCount>(h, &plot->lpDanInfo);
        in.Tables = h;
        return in;
    }
    bool operator==(const TWorldStepInputs& o) const {
        return Plot == o.Plot && Freed == o.Freed && Renewals == o.Renewals && Tables == o.Tables &&
               Scale == o.Scale && ColorMode == o.ColorMode &&
               std::memcmp(&MMPerPixel, &o.MMPerPixel, sizeof MMPerPixel) == 0 && Extent == o.Extent &&
               CapHeight == o.CapHeight && MFont == o.MFont && LineWeight == o.LineWeight &&
               Danmen == o.Danmen;
    }
};

// What the world rectangles of a refill read besides the figures' own
// records and the text sizes: the switches of the rectangle rules, the
// drawing's tables other than the text styles, and its blocks' placement.
uint64_t RefillInputs(const TPlotCtl* plot) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k)
            h = (h ^ b[k]) * 1099511628211ull;
    };
    const int32_t colorMode = CurrentColorMode();
    const double mm = ScreenMMPerPixel();
    const bool flags[4] = {GetCapHeightMode(), GetMFontMode(), GetRectLineWeight(), GetDanmenExtentMode()};
    mix(&colorMode, sizeof colorMode);
    mix(&mm, sizeof mm);
    mix(flags, sizeof flags);
    HashRecords<TSetViewAngle, kViewCount>(h, &plot->lpViewAngle);
    HashRecords<TSetLayer, kLayerCount>(h, &plot->lpLayer);
    HashRecords<TSetLine, kStyleCount>(h, &plot->lpLine);
    HashRecords<TSetPoint, kStyleCount>(h, &plot->lpPoint);
    HashRecords<TSetArrow, kStyleCount>(h, &plot->lpArrow);
    HashRecords<TSetDStyle, kStyleCount>(h, &plot->lpDStyle);
    HashRecords<TSetRoute, kRouteCount>(h, &plot->lpRoute);
    HashRecords<TSetHata, kStyleCount>(h, &plot->lpHataInfo);
    HashRecords<TSetDan, kStyleCount>(h, &plot->lpDanInfo);
    for (const TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
        const TBlockSpInfo sp = b->SpInfo;
        const int32_t modes[2] = {b->nPlotMode, b->nSpMode};
        mix(&b, sizeof b);
        mix(modes, sizeof modes);
        mix(&sp, sizeof sp);
    }
    return h;
}

// The last refill of the index (brelUpdateDRect from range flag 0): which
// drawing, at which scale and inputs, with the figure chains it met and the
// count of world renewals after it. While all of these stand, every figure
// whose rectangle reads no text size has the rectangle that refill gave it,
// and the index is the one it built.
struct TRefillRecord {
    const TPlotCtl* Plot = nullptr;
    int32_t Scale = 0;
    uint64_t Renewals = 0, IndexEdits = 0, Inputs = 0;
    // The top-level figures in drawing order, and each block with the
    // position of its first figure.
    std::vector<THeader*> Figures;
    std::vector<std::pair<TBlock*, size_t>> Blocks;
    // The extent the refill's fold gives over the figures' rectangles as
    // they stand, while it is known.
    TDRect Extent{};
    bool ExtentFirst = true, ExtentKnown = false;
    // The renewal of RenewTextSizeRects found no figure of the record to
    // renew (their kinds, sub-figures and blocks stand with the record).
    bool NothingToRenew = false;
    // The fold over the figures before position PrefixAt, while known
    // (SIZE_MAX: not known): where figures after it are taken out or
    // renewed, the fold of the rest starts from it.
    size_t PrefixAt = SIZE_MAX;
    TDRect PrefixExtent{};
    bool PrefixFirst = true;
    // The chains were last found to be the record's at these counts of
    // chain edits and freed figures (StandKnown): while both stand, they
    // still are (the chains' counts say so), and no figure's links need a
    // look. Any change of the record drops it.
    bool StandKnown = false;
    uint64_t StandEdits = 0, StandFreed = 0;
    // Where the entries of the figures from position TailAt of the record
    // on begin in each list: the last node before them (null where they
    // start the list), the cells [i][j] with j fastest, then the outside and
    // the scale-bound lists. Noted where such figures were appended after
    // all others or renewed in place, it stands while the index is not
    // edited after TailEdits and the grid keeps its size; any change of the
    // record drops it.
    size_t TailAt = SIZE_MAX;
    uint64_t TailEdits = 0;
    std::vector<THeaderCtl*> Tails;
    bool TailsStand(const TPlotCtl* plot, size_t at, int32_t n) const {
        return TailAt == at && plot == Plot && Tails.size() == size_t(n) * size_t(n) + 2 &&
               TailEdits == gIndexEdits.load(std::memory_order_relaxed);
    }
    void NoteTails(size_t at) {
        TailAt = at;
        TailEdits = gIndexEdits.load(std::memory_order_relaxed);
    }
    void NoteStands() {
        StandKnown = true;
        StandEdits = ChainEditCount();
        StandFreed = FreedFigureCount();
    }
    void KeepExtent(const TDRect& ext, bool first) {
        std::memcpy(static_cast<void*>(Extent), ext, sizeof(TDRect));
        ExtentFirst = first;
        ExtentKnown = true;
    }
    void KeepPrefix(size_t at, const TDRect& ext, bool first) {
        PrefixAt = at;
        std::memcpy(static_cast<void*>(PrefixExtent), ext, sizeof(TDRect));
        PrefixFirst = first;
    }
    void Clear() {
        Plot = nullptr;
        Figures.clear();
        Blocks.clear();
        ExtentKnown = false;
        NothingToRenew = false;
        PrefixAt = SIZE_MAX;
        StandKnown = false;
        TailAt = SIZE_MAX;
    }
    // The chains are the remembered ones: each block's first figure, each
    // figure's next (checked on the pool, unless the counts say they still
    // are as when they were last found so).
    bool ChainsStand(const TPlotCtl* plot) {
        if (StandKnown && plot == Plot && StandEdits == ChainEditCount() && StandFreed == FreedFigureCount())
            return true;
        StandKnown = false;
        if (!LinksStand(plot))
            return false;
        NoteStands();
        return true;
    }
    bool LinksStand(const TPlotCtl* plot) const {
        size_t k = 0;
        for (const TBlock* b = plot->lpTopBlock; b; b = b->lpNext, ++k) {
            if (k >= Blocks.size() || Blocks[k].first != b)
                return false;
            const size_t end = k + 1 < Blocks.size() ? Blocks[k + 1].second : Figures.size();
            if (b->lpTop != (Blocks[k].second < end ? Figures[Blocks[k].second] : nullptr))
                return false;
        }
        if (k != Blocks.size())
            return false;
        // The last figure of each block ends its chain.
        std::vector<uint8_t> last(Figures.size(), 0);
        for (size_t b = 0; b < Blocks.size(); ++b) {
            const size_t end = b + 1 < Blocks.size() ? Blocks[b + 1].second : Figures.size();
            if (end > Blocks[b].second)
                last[end - 1] = 1;
        }
        std::atomic<bool> same{true};
        ParallelForRuns(static_cast<int64_t>(Figures.size()), kFigureRun, [&](int64_t start, int64_t end) {
            for (int64_t i = start; i < end; ++i) {
                const THeader* next = last[size_t(i)] ? nullptr : Figures[size_t(i) + 1];
                if (Figures[size_t(i)]->lpNext != next) {
                    same.store(false, std::memory_order_relaxed);
                    return;
                }
            }
        });
        return same.load();
    }
};
std::mutex gRefillMutex;
TRefillRecord gRefill;

void ForgetRefill(TPlotCtl* p) {
    std::lock_guard<std::mutex> lock(gRefillMutex);
    if (gRefill.Plot == p)
        gRefill.Clear();
}

void WatchPlotResets() {
    static const bool done = [] {
        AddPlotCtlResetObserver(&ForgetRefill);
        return true;
    }();
    (void)done;
}

} // namespace

TRectPassStats kel::GetRectPassStats() noexcept {
    return {gRectWalks.load(), gRectRemembered.load(), gRectStepsSkipped.load(), gRefills.load()};
}

uint64_t kel::WorldRectEpoch() noexcept {
    return gWorldRenewals.load(std::memory_order_relaxed) + gRectStepsRan.load(std::memory_order_relaxed);
}

bool kel::RectFreeOfTextSizes(uint32_t type) noexcept {
    // Their rules in CalcHeaderDRect read the points, radii, lengths and
    // modes of their own record, the line style (line weight) through the
    // attribute or layer, the view scale and the screen pitch; never a text
    // style nor a text height.
    switch (type) {
    case BREL_POINT:
    case BREL_POINTZ:
    case BREL_POINTCLOUD:
    case BREL_POINTCLOUD_DIV:
    case BREL_LINE:
    case BREL_TYUPOINT:
    case BREL_LINE2:
    case BREL_LINEOFFSET:
    case BREL_LINEDIM:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
    case BREL_RECT:
    case BREL_ORVLINE2R:
    case BREL_POLYLINE:
    case BREL_POLYLINE_DIV:
    case BREL_POLYGON:
    case BREL_HATCHSOLID:
    case BREL_NURBS:
    case BREL_DIBDATA:
        return true;
    default:
        return false;
    }
}

namespace {

// Whether the last refill's record stands for the drawing at this scale
// (under the refill lock), its chains apart.
bool RefillStands(const TPlotCtl* plot, int32_t scale, TGrid& g) {
    if (!plot || plot->nRangeFlg != 1)
        return false;
    // Under the height colour modes the line style of a figure comes from
    // shared tables the inputs do not cover.
    const int32_t colorMode = CurrentColorMode();
    if (colorMode == 160 || colorMode == 162)
        return false;
    if (!GridOf(plot, g))
        return false;
    const TRefillRecord& last = gRefill;
    return last.Plot == plot && last.Scale == scale &&
           last.Renewals == gWorldRenewals.load(std::memory_order_relaxed) &&
           last.IndexEdits == gIndexEdits.load(std::memory_order_relaxed) &&
           last.Inputs == RefillInputs(plot);
}

// The record notes the index's and the rectangles' changes made so far as
// the refill's own; where the entries of a tail begin is noted afresh by
// the caller that knows it.
void RefillTakesChanges() {
    gRefill.Renewals = gWorldRenewals.load(std::memory_order_relaxed);
    gRefill.IndexEdits = gIndexEdits.load(std::memory_order_relaxed);
    gRefill.TailAt = SIZE_MAX;
}

bool RenewTextSizeRectsLocked(TPlotCtl* plot, int32_t scale, const TGrid& g);

// Kinds whose rectangle reads no text size and that are scale-dependent
// only by their block or an unknown rectangle: RectFreeOfTextSizes less the
// kinds IsScaleDependent looks at by kind or record.
bool PlainRectKind(uint32_t type) noexcept {
    switch (type) {
    case BREL_LINEOFFSET:
    case BREL_LINEDIM:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
        return false;
    default:
        return RectFreeOfTextSizes(type);
    }
}

// A figure of a plain kind, alone, with a known rectangle, outside placed
// blocks: the renewal passes it by without asking its scale.
bool PlainFigure(const THeader* h) noexcept {
    return PlainRectKind(h->nType) && !h->lpSubHeader && h->UnknownRect != 1 && !IsPlacedBlock(h->lpParent);
}

// Whether the renewal of RenewTextSizeRects leaves the figure and its
// sub-figures out (and so the pieces a registration cuts from it).
bool NeedsNoRenewal(const TPlotCtl* plot, const THeader* h) noexcept {
    if (PlainFigure(h))
        return true;
    if (!RectFreeOfTextSizes(h->nType) || IsScaleDependent(plot, h))
        return false;
    for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
        if (!NeedsNoRenewal(plot, s))
            return false;
    return true;
}

// A world rectangle kept in a list.
struct TDRectFlat {
    double v[4];
};
static_assert(sizeof(TDRectFlat) == sizeof(TDRect));

// The figure a node's entry stands for in the drawing's chains.
const THeader* TopFigure(const THeader* h) noexcept {
    while (h->lpParentHeader)
        h = h->lpParentHeader;
    return h;
}

// Cuts every list of the index and the raster list at the first entry of a
// figure (or piece) whose top-level figure is one of ours: for figures that
// follow all others in drawing order.
template <class Ours> void CutLayerTails(TPlotCtl* plot, const Ours& ours) {
    if (plot->DibDataList)
        plot->DibDataList->erase(std::remove_if(plot->DibDataList->begin(), plot->DibDataList->end(),
                                                [&](const THeader* h) { return ours(TopFigure(h)); }),
                                 plot->DibDataList->end());
    if (!plot->AreaHed)
        return;
    TAreaNodeStore& store = plot->AreaHed->Nodes;
    const auto cut = [&](THeaderArea& list) {
        THeaderCtl* prev = nullptr;
        THeaderCtl* c = list.lpHedCtl;
        while (c && !ours(TopFigure(c->lpHead))) {
            prev = c;
            c = c->lpNext;
        }
        if (!c)
            return;
        (prev ? prev->lpNext : list.lpHedCtl) = nullptr;
        list.lpLast = prev;
        while (c) {
            THeaderCtl* next = c->lpNext;
            store.Give(c);
            c = next;
        }
    };
    for (auto& col : *plot->AreaHed)
        for (THeaderArea& cell : col)
            cut(cell);
    cut(plot->outHed);
    cut(plot->mmHed);
}

// The refill's fold of one top-level figure into the extent.
void FoldFigure(TDRect& ext, const THeader* h, bool& first) {
    if (h->nType == BREL_SFIGSHAPES || h->nType == BREL_DIBDATA)
        return;
    if (h->lpSubHeader) {
        for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
            if (s->nType != BREL_SFIGSHAPES && s->nType != BREL_DIBDATA)
                WidenExtent(ext, s->dRect, first);
    } else {
        WidenExtent(ext, h->dRect, first);
    }
}

} // namespace

void kel::RefillOutlivesFreedFigures(const TPlotCtl* plot) {
    std::lock_guard<std::mutex> lock(gRefillMutex);
    if (plot && gRefill.Plot == plot && gRefill.StandKnown && gRefill.StandEdits == ChainEditCount())
        gRefill.StandFreed = FreedFigureCount();
}

bool kel::RenewTextSizeRects(TPlotCtl* plot, int32_t scale) {
    return kel::CBoundary(false, [&]() -> bool {
        std::lock_guard<std::mutex> lock(gRefillMutex);
        TGrid g;
        if (!RefillStands(plot, scale, g) || !gRefill.ChainsStand(plot))
            return false;
        return RenewTextSizeRectsLocked(plot, scale, g);
    });
}

bool kel::TakeLayerFiguresOutOfRefill(TPlotCtl* plot, int32_t scale, std::initializer_list<int> layers) {
    return kel::CBoundary(false, [&]() -> bool {
        std::lock_guard<std::mutex> lock(gRefillMutex);
        TGrid g;
        if (!RefillStands(plot, scale, g) || !gRefill.ChainsStand(plot))
            return false;
        std::vector<THeader*>& figs = gRefill.Figures;
        const auto onLayers = [&](const THeader* h) {
            return std::find(layers.begin(), layers.end(), int(h->nLayer)) != layers.end();
        };
        // Where the layers' figures end the drawing order, their entries end
        // every list (the lists are in drawing order): each list is cut at
        // its first entry of theirs, without looking the others up.
        size_t tail = figs.size();
        while (tail > 0 && onLayers(figs[tail - 1]))
            --tail;
        const bool cut = std::none_of(figs.begin(), figs.begin() + std::ptrdiff_t(tail), onLayers);
        if (cut)
            CutLayerTails(plot, onLayers);
        else
            RemoveLayerFiguresFromIndex(plot, layers);
        // The record's chains lose the same figures.
        size_t to = 0;
        for (size_t bk = 0; bk < gRefill.Blocks.size(); ++bk) {
            const size_t begin = gRefill.Blocks[bk].second;
            const size_t end = bk + 1 < gRefill.Blocks.size() ? gRefill.Blocks[bk + 1].second : figs.size();
            gRefill.Blocks[bk].second = to;
            for (size_t k = begin; k < end; ++k)
                if (!onLayers(figs[k]))
                    figs[to++] = figs[k];
        }
        gRefill.StandKnown = false;
        figs.resize(to);
        // A fold cannot take figures out again; where they were the figures
        // after the known fold of the ones before, that fold is the rest's.
        if (cut && gRefill.PrefixAt == tail) {
            gRefill.KeepExtent(gRefill.PrefixExtent, gRefill.PrefixFirst);
        } else {
            gRefill.ExtentKnown = false;
            gRefill.PrefixAt = SIZE_MAX;
        }
        RefillTakesChanges();
        return true;
    });
}

bool kel::AppendFiguresToIndex(TPlotCtl* plot, int32_t scale, const std::vector<THeader*>& figures) {
    return kel::CBoundary(false, [&]() -> bool {
        if (figures.empty() || !figures.front())
            return false;
        std::lock_guard<std::mutex> lock(gRefillMutex);
        TGrid g;
        if (!RefillStands(plot, scale, g))
            return false;
        // The figures end their block's chain, and the blocks after it
        // hold none: they come after every registered figure.
        TBlock* const b = figures.front()->lpParent;
        std::vector<std::pair<TBlock*, size_t>>& blocks = gRefill.Blocks;
        std::vector<THeader*>& figs = gRefill.Figures;
        size_t at = blocks.size();
        for (size_t bk = 0; bk < blocks.size(); ++bk)
            if (blocks[bk].first == b)
                at = bk;
        if (at == blocks.size())
            return false;
        for (size_t bk = at + 1; bk < blocks.size(); ++bk)
            if (blocks[bk].second != figs.size())
                return false;
        // The record with them must be the chains as they stand.
        const size_t before = figs.size();
        gRefill.StandKnown = false;
        figs.insert(figs.end(), figures.begin(), figures.end());
        for (size_t bk = at + 1; bk < blocks.size(); ++bk)
            blocks[bk].second = figs.size();
        if (!gRefill.ChainsStand(plot)) {
            gRefill.Clear();
            return false;
        }
        // Their world rectangles as the refill renews them, then their
        // entries after the others'.
        NoteWorldChange();
        const int32_t colorMode = CurrentColorMode();
        const bool parallel = colorMode != 160 && colorMode != 162;
        ParallelForRuns(static_cast<int64_t>(figures.size()), kFigureRun, [&](int64_t start, int64_t end) {
            for (int64_t k = start; k < end; ++k)
                if (parallel && OwnDataFigure(figures[size_t(k)]))
                    UpdateOneDRect(plot, scale, figures[size_t(k)]);
        });
        for (THeader* h : figures)
            if (!parallel || !OwnDataFigure(h))
                UpdateOneDRect(plot, scale, h);
        // A figure the renewal would look at leaves it to look again.
        if (gRefill.NothingToRenew)
            for (const THeader* h : figures)
                if (!NeedsNoRenewal(plot, h)) {
                    gRefill.NothingToRenew = false;
                    break;
                }
        // They come last in the refill's fold, after the fold of the others.
        if (gRefill.ExtentKnown)
            gRefill.KeepPrefix(before, gRefill.Extent, gRefill.ExtentFirst);
        else
            gRefill.PrefixAt = SIZE_MAX;
        if (gRefill.ExtentKnown && b->nPlotMode == 0)
            for (const THeader* h : figures)
                FoldFigure(gRefill.Extent, h, gRefill.ExtentFirst);
        // Where their entries will begin in each list: after the present last.
        std::vector<THeaderCtl*>& tails = gRefill.Tails;
        tails.clear();
        tails.reserve(size_t(g.n) * size_t(g.n) + 2);
        // (Read as values: the lists' records are packed.)
        const auto lastOf = [](const THeaderArea& a) -> THeaderCtl* { return a.lpLast; };
        for (const auto& column : *plot->AreaHed)
            for (const THeaderArea& c : column)
                tails.push_back(lastOf(c));
        tails.push_back(lastOf(plot->outHed));
        tails.push_back(lastOf(plot->mmHed));
        AppendHeaderAreas(plot, figures);
        RefillTakesChanges();
        gRefill.NoteTails(before);
        if (!RenewTextSizeRectsLocked(plot, scale, g)) {
            gRefill.Clear();
            return false;
        }
        return true;
    });
}

bool kel::RenewLayerTailInRefill(TPlotCtl* plot, int32_t scale, std::initializer_list<int> layers,
                                 const std::vector<THeader*>& old, const std::vector<THeader*>& figures) {
    return kel::CBoundary(false, [&]() -> bool {
        if (old.empty() || figures.empty())
            return false;
        std::lock_guard<std::mutex> lock(gRefillMutex);
        TGrid g;
        if (!RefillStands(plot, scale, g))
            return false;
        std::vector<THeader*>& figs = gRefill.Figures;
        std::vector<std::pair<TBlock*, size_t>>& blocks = gRefill.Blocks;
        // The old figures end the record, in one block's chain after which
        // no block holds a figure.
        if (old.size() > figs.size())
            return false;
        const size_t at = figs.size() - old.size();
        if (!std::equal(old.begin(), old.end(), figs.begin() + std::ptrdiff_t(at)))
            return false;
        TBlock* const b = figures.front()->lpParent;
        size_t bk = blocks.size();
        for (size_t k = 0; k < blocks.size(); ++k)
            if (blocks[k].first == b)
                bk = k;
        if (bk == blocks.size() || blocks[bk].second > at)
            return false;
        for (size_t k = bk + 1; k < blocks.size(); ++k)
            if (blocks[k].second != figs.size())
                return false;
        const auto onLayers = [&](const THeader* h) {
            return std::find(layers.begin(), layers.end(), int(h->nLayer)) != layers.end();
        };
        // Where the old figures' entries begin in each list, where known.
        const bool tailsKnown = gRefill.TailsStand(plot, at, g.n);
        gRefill.TailAt = SIZE_MAX;
        // From here on the record is the chains with the new figures; it is
        // dropped wherever the renewal cannot go on.
        gRefill.StandKnown = false;
        figs.resize(at);
        figs.insert(figs.end(), figures.begin(), figures.end());
        for (size_t k = bk + 1; k < blocks.size(); ++k)
            blocks[k].second = figs.size();
        const auto refuse = [&] {
            gRefill.Clear();
            return false;
        };
        // The chains before the new figures as the record has them (each
        // block's first figure, each figure's next), none of their figures
        // on the layers (so that in every list the old figures' entries
        // follow all others): one look at each figure, on the pool.
        {
            size_t k = 0;
            for (const TBlock* blk = plot->lpTopBlock; blk; blk = blk->lpNext, ++k) {
                if (k >= blocks.size() || blocks[k].first != blk)
                    return refuse();
                const size_t end = k + 1 < blocks.size() ? blocks[k + 1].second : figs.size();
                if (blk->lpTop != (blocks[k].second < end ? figs[blocks[k].second] : nullptr))
                    return refuse();
            }
            if (k != blocks.size())
                return refuse();
        }
        std::vector<uint8_t> lastOfBlock(at, 0);
        for (size_t k = 0; k < blocks.size(); ++k) {
            const size_t end = k + 1 < blocks.size() ? blocks[k + 1].second : figs.size();
            if (end > blocks[k].second && end <= at)
                lastOfBlock[end - 1] = 1;
        }
        std::atomic<bool> fine{true};
        ParallelForRuns(static_cast<int64_t>(at), kFigureRun, [&](int64_t start, int64_t end) {
            for (int64_t k = start; k < end; ++k) {
                if (k + 8 < end)
                    __builtin_prefetch(figs[size_t(k) + 8]);
                const THeader* h = figs[size_t(k)];
                if (h->lpNext != (lastOfBlock[size_t(k)] ? nullptr : figs[size_t(k) + 1]) || onLayers(h)) {
                    fine.store(false, std::memory_order_relaxed);
                    return;
                }
            }
        });
        if (!fine.load())
            return refuse();
        // Each new figure, on the pool: its link, its kind (a plain figure
        // of its own data, entered in the cells of its rectangle or outside
        // them), its world rectangle as the refill renews it, its cells.
        const size_t count = figures.size();
        // The lists of a million figures take their room from the kept
        // large blocks (as the surfaces' own records do), where the memory
        // of a surface just released waits, not from fresh pages.
        largeblock::TBlockVector<TRegStep> steps;
        largeblock::TBlockVector<TDRectFlat> rects;
        steps.resize(count);
        rects.resize(count);
        std::atomic<bool> renew{false};
        NoteWorldChange();
        ParallelForRuns(static_cast<int64_t>(count), kFigureRun, [&](int64_t start, int64_t end) {
            for (int64_t k = start; k < end; ++k) {
                if (k + 8 < end)
                    PrefetchHeader(figures[size_t(k) + 8]);
                THeader* h = figures[size_t(k)];
                const THeader* next = size_t(k) + 1 < count ? figures[size_t(k) + 1] : nullptr;
                if (h->lpNext != next || h->lpParent != b || h->lpSubHeader || h->nType == BREL_DIBDATA ||
                    !onLayers(h) || !OwnDataFigure(h) || !PlainCellFigure(plot, h)) {
                    fine.store(false, std::memory_order_relaxed);
                    return;
                }
                UpdateOneDRect(plot, scale, h);
                if (!NeedsNoRenewal(plot, h))
                    renew.store(true, std::memory_order_relaxed);
                std::memcpy(&rects[size_t(k)], h->dRect, sizeof(TDRectFlat));
                int32_t i0, j0, i1, j1;
                if (CellRangeIn(g, h->dRect, i0, j0, i1, j1))
                    steps[size_t(k)] = {h,           TRegStep::Cells, 0,          uint8_t(i0),
                                        uint8_t(j0), uint8_t(i1),     uint8_t(j1)};
                else
                    steps[size_t(k)] = {h, TRegStep::Outside, 0, 0, 0, 0, 0};
            }
        });
        if (!fine.load() || b->lpLast != figures.back())
            return refuse();
        if (renew.load())
            gRefill.NothingToRenew = false;
        // The refill's fold: that of the figures before the new ones (known,
        // or made here and kept), then theirs in order.
        if (gRefill.PrefixAt != at) {
            TDRect ext{};
            bool first = true;
            for (size_t k = 0; k < blocks.size(); ++k) {
                if (blocks[k].first->nPlotMode != 0)
                    continue;
                const size_t end = std::min(at, k + 1 < blocks.size() ? blocks[k + 1].second : figs.size());
                for (size_t i = blocks[k].second; i < end; ++i) {
                    if (i + 16 < end)
                        PrefetchHeader(figs[i + 16]);
                    FoldFigure(ext, figs[i], first);
                }
            }
            gRefill.KeepPrefix(at, ext, first);
        }
        {
            TDRect ext;
            std::memcpy(static_cast<void*>(ext), gRefill.PrefixExtent, sizeof(TDRect));
            bool first = gRefill.PrefixFirst;
            if (b->nPlotMode == 0)
                for (const TDRectFlat& r : rects) {
                    TDRect d;
                    std::memcpy(static_cast<void*>(d), &r, sizeof(TDRect));
                    WidenExtent(ext, d, first);
                }
            gRefill.KeepExtent(ext, first);
        }
        // The entries of the new figures by list, in drawing order.
        const int32_t n = g.n;
        largeblock::TBlockVector<uint32_t> cellStart;
        largeblock::TBlockVector<THeader*> heads;
        cellStart.assign(size_t(n) * size_t(n) + 1, 0);
        std::vector<THeader*> outside;
        for (const TRegStep& st : steps) {
            if (st.kind != TRegStep::Cells)
                continue;
            for (int32_t i = st.i0; i <= st.i1; ++i)
                for (int32_t j = st.j0; j <= st.j1; ++j)
                    ++cellStart[size_t(i) * size_t(n) + size_t(j) + 1];
        }
        for (size_t c = 1; c < cellStart.size(); ++c)
            cellStart[c] += cellStart[c - 1];
        heads.resize(cellStart.back());
        {
            std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
            for (const TRegStep& st : steps) {
                if (st.kind != TRegStep::Cells) {
                    outside.push_back(st.h);
                    continue;
                }
                for (int32_t i = st.i0; i <= st.i1; ++i)
                    for (int32_t j = st.j0; j <= st.j1; ++j)
                        heads[fill[size_t(i) * size_t(n) + size_t(j)]++] = st.h;
            }
        }
        // Each list keeps its entries up to the first of an old figure; the
        // entries from there take the new figures in order, with nodes from
        // the store for more, the rest given back.
        // Where the old entries begin is kept for the next renewal (the
        // entries before stay as they are).
        TAreaNodeStore& store = plot->AreaHed->Nodes;
        std::vector<THeaderCtl*>& tails = gRefill.Tails;
        if (!tailsKnown)
            tails.assign(size_t(n) * size_t(n) + 2, nullptr);
        const auto renewList = [&](THeaderArea& list, size_t at, THeader* const* from, THeader* const* to) {
            THeaderCtl* prev = nullptr;
            THeaderCtl* c = list.lpHedCtl;
            if (tailsKnown) {
                prev = tails[at];
                c = prev ? prev->lpNext : list.lpHedCtl;
            } else {
                while (c && !onLayers(TopFigure(c->lpHead))) {
                    if (c->lpNext && c->lpNext->lpNext)
                        __builtin_prefetch(c->lpNext->lpNext->lpHead);
                    prev = c;
                    c = c->lpNext;
                }
                tails[at] = prev;
            }
            for (; c && from != to; from++) {
                c->lpHead = *from;
                prev = c;
                c = c->lpNext;
            }
            if (c) {
                (prev ? prev->lpNext : list.lpHedCtl) = nullptr;
                list.lpLast = prev;
                while (c) {
                    THeaderCtl* next = c->lpNext;
                    store.Give(c);
                    c = next;
                }
                return;
            }
            for (; from != to; ++from)
                LinkNode(list, store.Take(), *from);
        };
        TAreaHedArray& cells = *plot->AreaHed;
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                const size_t c = size_t(i) * size_t(n) + size_t(j);
                renewList(cells[size_t(i)][size_t(j)], c, heads.data() + cellStart[c],
                          heads.data() + cellStart[c + 1]);
            }
        renewList(plot->outHed, size_t(n) * size_t(n), outside.data(), outside.data() + outside.size());
        renewList(plot->mmHed, size_t(n) * size_t(n) + 1, nullptr, nullptr);
        if (plot->DibDataList)
            plot->DibDataList->erase(std::remove_if(plot->DibDataList->begin(), plot->DibDataList->end(),
                                                    [&](const THeader* h) { return onLayers(TopFigure(h)); }),
                                     plot->DibDataList->end());
        NoteIndexEdit();
        RefillTakesChanges();
        gRefill.NoteTails(at);
        // The checks above found every link of the chains as the record
        // now has them.
        gRefill.NoteStands();
        if (!RenewTextSizeRectsLocked(plot, scale, g))
            return refuse();
        return true;
    });
}

namespace {

bool RenewTextSizeRectsLocked(TPlotCtl* plot, int32_t scale, const TGrid& g) {
    {
        TRefillRecord& last = gRefill;
        // The refill's renewal of every figure, left out where the rule reads
        // no text size and the scale of the last refill stands (the figure's
        // inputs are that refill's). A figure entered in cells by its
        // rectangle must keep its cell range. Where no figure is renewed,
        // no world rectangle changes.
        std::atomic<bool> sameCells{true}, renewed{false};
        const auto renewOne = [&](THeader* h) {
            if (RectFreeOfTextSizes(h->nType) && !IsScaleDependent(plot, h))
                return;
            if (!renewed.load(std::memory_order_relaxed)) {
                renewed.store(true, std::memory_order_relaxed);
                NoteWorldChange();
            }
            TDRect old;
            std::memcpy(static_cast<void*>(old), h->dRect, sizeof(old));
            CalcHeaderDRect(plot, scale, h, HeaderRect(h));
            if (IsScaleDependent(plot, h) || std::memcmp(old, h->dRect, sizeof(old)) == 0)
                return;
            int32_t a[4] = {}, b[4] = {};
            const bool inA = CellRangeIn(g, old, a[0], a[1], a[2], a[3]);
            const bool inB = CellRangeIn(g, h->dRect, b[0], b[1], b[2], b[3]);
            if (inA != inB || (inA && std::memcmp(a, b, sizeof a) != 0))
                sameCells.store(false, std::memory_order_relaxed);
        };
        const auto renewTree = [&](const auto& self, THeader* h) -> void {
            renewOne(h);
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                self(self, s);
        };
        // The texts that touch only their own records on the pool, the other
        // figures with something to renew in order after them.
        const std::vector<THeader*>& figs = last.Figures;
        const bool capHeight = GetCapHeightMode();
        static thread_local std::vector<uint8_t> laterList;
        std::vector<uint8_t>& later = laterList;
        later.assign(last.NothingToRenew ? 0 : figs.size(), 0);
        if (!last.NothingToRenew)
            ParallelForRuns(static_cast<int64_t>(figs.size()), kFigureRun, [&](int64_t start, int64_t end) {
                for (int64_t k = start; k < end; ++k) {
                    if (k + 8 < end)
                        PrefetchHeader(figs[size_t(k) + 8]);
                    THeader* h = figs[size_t(k)];
                    if (PlainFigure(h))
                        continue;
                    if (!h->lpSubHeader && RectFreeOfTextSizes(h->nType) && !IsScaleDependent(plot, h))
                        continue;
                    if (OwnTextRect(h, capHeight))
                        renewOne(h);
                    else
                        later[size_t(k)] = 1;
                }
            });
        for (size_t k = 0; k < later.size(); ++k)
            if (later[k])
                renewTree(renewTree, figs[k]);
        if (!sameCells.load())
            return false;
        last.NothingToRenew = !renewed.load();
        // The extent as the refill folds it (the known one where no
        // rectangle was renewed), and the grid it would lay: the one there,
        // bit for bit.
        if (renewed.load() || !last.ExtentKnown) {
            TDRect ext{};
            bool first = true;
            // The fold before the known position is renewed with it.
            const size_t at = last.PrefixAt;
            bool kept = false;
            const auto keepAt = [&](size_t k) {
                if (k == at && !kept) {
                    last.KeepPrefix(at, ext, first);
                    kept = true;
                }
            };
            for (size_t bk = 0; bk < last.Blocks.size(); ++bk) {
                const TBlock* b = last.Blocks[bk].first;
                const size_t begin = last.Blocks[bk].second;
                const size_t end = bk + 1 < last.Blocks.size() ? last.Blocks[bk + 1].second : figs.size();
                if (b->nPlotMode != 0) {
                    if (at >= begin && at < end)
                        keepAt(at);
                    continue;
                }
                for (size_t k = begin; k < end; ++k) {
                    if (k + 16 < end)
                        PrefetchHeader(figs[k + 16]);
                    keepAt(k);
                    FoldFigure(ext, figs[k], first);
                }
            }
            keepAt(figs.size());
            if (!kept)
                last.PrefixAt = SIZE_MAX;
            last.KeepExtent(ext, first);
        }
        const TDRect& ext = last.Extent;
        const int32_t n = AreaGridSize(std::fabs(ext[1].dX - ext[0].dX), std::fabs(ext[1].dY - ext[0].dY));
        const TAreaHedArray& cells = *plot->AreaHed;
        if (static_cast<int32_t>(cells.size()) != n)
            return false;
        const double w = (ext[1].dX - ext[0].dX) / n, hgt = (ext[1].dY - ext[0].dY) / n;
        double x = ext[0].dX;
        for (int32_t i = 0; i < n; ++i, x += w) {
            if (static_cast<int32_t>(cells[i].size()) != n)
                return false;
            double y = ext[0].dY;
            for (int32_t j = 0; j < n; ++j, y += hgt) {
                const double want[4] = {x, y, x + w, y + hgt};
                const THeaderArea& c = cells[i][j];
                const double have[4] = {c.dRect[0].dX, c.dRect[0].dY, c.dRect[1].dX, c.dRect[1].dY};
                if (std::memcmp(want, have, sizeof want) != 0)
                    return false;
            }
        }
        // Every list is the one the refill would build: the figures keep
        // their cells, and the scale-bound list holds its figures whatever
        // their rectangles.
        gRefill.Renewals = gWorldRenewals.load(std::memory_order_relaxed);
        return true;
    }
}

} // namespace

extern "C" {

KEL_EXPORT void brelUpdateOneDRect(TPlotCtl* plot, std::int32_t scale, THeader* h) {
    kel::CBoundaryVoid([&] {
        NoteWorldChange();
        UpdateOneDRect(plot, scale, h);
    });
}

KEL_EXPORT void brelUpdateMMDRect(TPlotCtl* plot, std::int32_t scale) {
    kel::CBoundaryVoid([&] {
        if (!plot)
            return;
        NoteWorldChange();
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                if (h->lpSubHeader) {
                    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                        if (IsScaleDependent(plot, s))
                            UpdateOneDRect(plot, scale, s);
                } else if (IsScaleDependent(plot, h)) {
                    UpdateOneDRect(plot, scale, h);
                }
            }
    });
}

KEL_EXPORT void brelUpdateDRect(TPlotCtl* plot, std::int32_t scale) {
    kel::CBoundaryVoid([&] {
        if (!plot)
            return;
        NoteWorldChange();
        // The figures that touch only their own records first, in parallel
        // (not under the height colour modes, whose pen lookup reads shared
        // tables); the others in drawing order below.
        const int32_t colorMode = CurrentColorMode();
        const bool parallel = colorMode != 160 && colorMode != 162;
        static thread_local std::vector<THeader*> ownList, allList;
        static thread_local std::vector<uint8_t> doneList;
        std::vector<THeader*>& own = ownList;
        std::vector<THeader*>& all = allList;
        std::vector<uint8_t>& done = doneList;
        own.clear();
        all.clear();
        done.clear();
        WatchPlotResets();
        static thread_local std::vector<std::pair<TBlock*, size_t>> blockList;
        std::vector<std::pair<TBlock*, size_t>>& blocks = blockList;
        blocks.clear();
        // Whether the renewal after a change of text sizes will find
        // nothing to renew.
        bool nothingToRenew = parallel;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
            blocks.emplace_back(b, all.size());
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                all.push_back(h);
                if (!parallel)
                    continue;
                if (nothingToRenew && !NeedsNoRenewal(plot, h))
                    nothingToRenew = false;
                const bool mine = OwnDataFigure(h);
                done.push_back(mine ? 1 : 0);
                if (mine)
                    own.push_back(h);
            }
        }
        // The memory the figures lie in, noted as each is renewed: a full
        // refill asks for huge pages under it.
        static thread_local std::vector<figure_pages::TRangeNotes> notesList;
        std::vector<figure_pages::TRangeNotes>& notes = notesList;
        notes.resize(size_t((int64_t(own.size()) + kFigureRun - 1) / kFigureRun) + 1);
        for (figure_pages::TRangeNotes& n : notes)
            n.Clear();
        if (!own.empty())
            ParallelForRuns(static_cast<int64_t>(own.size()), kFigureRun, [&](int64_t start, int64_t end) {
                figure_pages::TRangeNotes& note = notes[size_t(start / kFigureRun)];
                for (int64_t k = start; k < end; ++k) {
                    UpdateOneDRect(plot, scale, own[size_t(k)]);
                    NoteFigureMemory(note, own[size_t(k)]);
                }
            });
        own.clear();
        figure_pages::TRangeNotes& serialNotes = notes.back();
        TDRect ext{};
        bool first = true;
        size_t index = 0;
        // The fold before the last run of figures of one layer in a block
        // (such as a surface's figures, renewed as a whole) is kept.
        TDRect runExt{};
        bool runFirst = true;
        size_t runAt = 0;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
            int32_t layer = -1;
            for (THeader* h = b->lpTop; h; h = h->lpNext, ++index) {
                if (index >= done.size() || !done[index]) {
                    UpdateOneDRect(plot, scale, h);
                    NoteFigureMemory(serialNotes, h);
                }
                if (int32_t(h->nLayer) != layer) {
                    layer = h->nLayer;
                    runAt = index;
                    std::memcpy(static_cast<void*>(runExt), ext, sizeof(TDRect));
                    runFirst = first;
                }
                if (b->nPlotMode == 0)
                    FoldFigure(ext, h, first);
            }
        }
        const int32_t n = AreaGridSize(std::fabs(ext[1].dX - ext[0].dX), std::fabs(ext[1].dY - ext[0].dY));
        // Every list is emptied and all nodes go back to the store at once: the
        // refill takes them again in its blocks.
        AreaNodeStore(*plot).Reset();
        TAreaHedArray& cells = *plot->AreaHed;
        if (static_cast<int32_t>(cells.size()) != n) {
            plot->nRangeFlg = 0;
            cells.assign(size_t(n), std::vector<THeaderArea>(size_t(n)));
        }
        const double w = (ext[1].dX - ext[0].dX) / n, hgt = (ext[1].dY - ext[0].dY) / n;
        double x = ext[0].dX;
        for (int32_t i = 0; i < n; ++i, x += w) {
            double y = ext[0].dY;
            for (int32_t j = 0; j < n; ++j, y += hgt) {
                THeaderArea& c = cells[i][j];
                c.lpHedCtl = c.lpLast = nullptr;
                c.dRect[0] = TPointD(x, y);
                c.dRect[1] = TPointD(x + w, y + hgt);
            }
        }
        plot->outHed.lpHedCtl = plot->outHed.lpLast = nullptr;
        plot->mmHed.lpHedCtl = plot->mmHed.lpLast = nullptr;
        const bool refill = plot->nRangeFlg == 0;
        if (refill) {
            gRefills.fetch_add(1, std::memory_order_relaxed);
            RebuildHeaderAreas(plot, all);
            plot->nRangeFlg = 1;
            for (size_t k = 0; k + 1 < notes.size(); ++k)
                serialNotes.Append(notes[k]);
            figure_pages::Settle(serialNotes.Ranges());
        }
        std::lock_guard<std::mutex> lock(gRefillMutex);
        if (refill) {
            gRefill.Plot = plot;
            gRefill.Scale = scale;
            gRefill.Renewals = gWorldRenewals.load(std::memory_order_relaxed);
            gRefill.IndexEdits = gIndexEdits.load(std::memory_order_relaxed);
            gRefill.Inputs = RefillInputs(plot);
            // The lists swap storage: the pass's list keeps the last record's.
            gRefill.StandKnown = false;
            gRefill.Figures.swap(all);
            gRefill.Blocks.swap(blocks);
            gRefill.KeepExtent(ext, first);
            gRefill.KeepPrefix(runAt, runExt, runFirst);
            gRefill.NothingToRenew = nothingToRenew;
            gRefill.TailAt = SIZE_MAX;
        } else if (gRefill.Plot == plot) {
            gRefill.Clear();
        }
        all.clear();
        blocks.clear();
    });
}

KEL_EXPORT void brelCalcRect(TMgrCtrl* ctl, TPlotCtl* plot) {
    kel::CBoundaryVoid([&] {
        if (!ctl || !plot)
            return;
        // The steps, in this order: the world rectangles of the scale-dependent
        // figures (or sub-figures) as brelUpdateMMDRect renews them, the block
        // contexts, the cells' device rectangles. The figures' device
        // rectangles are not renewed here: they follow from the world
        // rectangles and the block contexts where they are asked for
        // (FigureDeviceRect), and the plot keeps those of the figures it
        // meets, so a pass at the view of the last one writes none. The
        // parallel pass also divides the circles due (those whose world
        // rectangle is renewed first wait for the second pass). The walk over the chain
        // only lists the figures; when the chains are as the calling thread's
        // last walk of the drawing met them, the list it left stands in for
        // the walk. The lists keep their storage from call to call (per calling
        // thread).
        static thread_local std::vector<THeader*> workList, scaledList;
        static thread_local std::vector<std::pair<TBlock*, THeader*>> placedList;
        // Runs of the plain blocks' figures in chain order, each with the
        // figures it leaves to the second steps.
        struct TRun {
            THeader* own[kFigureRun];
            // The run's figures: its own list, or a piece of the remembered one.
            THeader* const* figs = own;
            int32_t n = 0;
            std::vector<THeader*> scaled;
        };
        static thread_local std::vector<std::unique_ptr<TRun>> runStore;
        constexpr size_t kMaxRuns = size_t(1) << 18;
        static thread_local std::unique_ptr<std::atomic<TRun*>[]> runAt;
        if (!runAt)
            runAt = std::make_unique<std::atomic<TRun*>[]>(kMaxRuns);
        // The calling thread's list, as the pool's threads see it.
        std::atomic<TRun*>* const published = runAt.get();
        std::vector<THeader*>& work = workList;
        std::vector<THeader*>& scaled = scaledList;
        std::vector<std::pair<TBlock*, THeader*>>& placed = placedList;
        work.clear();
        scaled.clear();
        placed.clear();
        const auto scaledOf = [&](THeader* h, std::vector<THeader*>& out) {
            if (h->lpSubHeader) {
                for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                    if (IsScaleDependent(plot, s))
                        out.push_back(s);
                return true;
            }
            if (IsScaleDependent(plot, h)) {
                out.push_back(h);
                return true;
            }
            return false;
        };
        const bool capHeight = GetCapHeightMode();
        // Circles whose division is due keep it due: drawing makes their
        // points as it wants them.
        const auto first = [&](TRun& run) {
            run.scaled.clear();
            for (int32_t k = 0; k < run.n; ++k) {
                THeader* h = run.figs[k];
                if (k + 8 < run.n) {
                    // The record of a figure a few steps on (its kind, its
                    // links): each figure's record is read once, so waiting
                    // for it is most of the pass.
                    const char* ahead = reinterpret_cast<const char*>(run.figs[k + 8]);
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + offsetof(THeader, lpSubHeader));
                }
                if (OwnTextRect(h, capHeight)) {
                    UpdateOneDRect(plot, ctl->lScale, h);
                    continue;
                }
                scaledOf(h, run.scaled);
            }
        };
        static thread_local TChainMemory memory;
        const auto newRun = [&](size_t r) {
            if (r == runStore.size())
                runStore.push_back(std::make_unique<TRun>());
            TRun* run = runStore[r].get();
            run->figs = run->own;
            run->n = 0;
            return run;
        };
        size_t runCount = 0;
        // The inputs of the last pass whose world steps ran (per calling
        // thread, as the chain memory).
        static thread_local TWorldStepInputs lastInputs;
        static thread_local bool lastValid = false;
        const TWorldStepInputs inputs = TWorldStepInputs::Of(ctl, plot);
        const bool matches = memory.Matches(plot);
        if (matches && lastValid && inputs == lastInputs) {
            // Nothing the steps read has changed: their results stand.
            gRectStepsSkipped.fetch_add(1, std::memory_order_relaxed);
            gRectRemembered.fetch_add(1, std::memory_order_relaxed);
        } else if (matches) {
            gRectStepsRan.fetch_add(1, std::memory_order_relaxed);
            lastValid = false;
            // The chains are as the last walk met them: the runs are pieces of
            // the remembered list, made on the pool.
            gRectRemembered.fetch_add(1, std::memory_order_relaxed);
            for (size_t k = 0; k < memory.BlockCount(); ++k) {
                TBlock* b = memory.Block(k);
                THeader* const* figs = memory.Figures(k);
                const size_t n = memory.FigureCount(k);
                if (IsPlacedBlock(b)) {
                    for (size_t i = 0; i < n; ++i)
                        placed.emplace_back(b, figs[i]);
                    continue;
                }
                for (size_t i = 0; i < n; i += kFigureRun) {
                    TRun* run = newRun(runCount++);
                    run->figs = figs + i;
                    run->n = int32_t(std::min<size_t>(kFigureRun, n - i));
                }
            }
            // The calling thread's store, as the pool's threads see it.
            std::vector<std::unique_ptr<TRun>>* const store = &runStore;
            ParallelFor(int64_t(runCount), 1, [&](int64_t r) { first(*(*store)[size_t(r)]); });
        } else {
            // The walk over the chain lists the figures run by run; the pool
            // makes the runs listed while the walk goes on, handed out a few
            // runs at a time (past the most runs kept, the walk makes them
            // itself).
            gRectWalks.fetch_add(1, std::memory_order_relaxed);
            gRectStepsRan.fetch_add(1, std::memory_order_relaxed);
            constexpr size_t kPublishEvery = 8;
            lastValid = false;
            memory.BeginWalk(plot);
            const bool hinted = memory.Hinted();
            ParallelForProduced(
                [&](const std::function<void(int64_t)>& publish) {
                    TRun* cur = nullptr;
                    const auto close = [&] {
                        if (runCount < kMaxRuns)
                            published[runCount].store(cur, std::memory_order_release);
                        else
                            first(*cur);
                        ++runCount;
                        if (runCount % kPublishEvery == 0)
                            publish(int64_t(std::min(runCount, kMaxRuns)));
                        cur = nullptr;
                    };
                    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
                        memory.BeginBlock(b);
                        const bool isPlaced = IsPlacedBlock(b);
                        const auto list = [&](THeader* h) {
                            memory.Visit(h);
                            if (isPlaced) {
                                placed.emplace_back(b, h);
                                return;
                            }
                            if (!cur)
                                cur = newRun(runCount);
                            cur->own[cur->n++] = h;
                            if (cur->n == kFigureRun)
                                close();
                        };
                        // A drawing walked for the first time is guessed ahead.
                        if (hinted)
                            for (THeader* h = b->lpTop; h; h = h->lpNext)
                                list(h);
                        else
                            ForEachBlockFigure(b, list);
                        memory.EndBlock();
                    }
                    if (cur)
                        close();
                    publish(int64_t(std::min(runCount, kMaxRuns)));
                },
                [&](int64_t r) { first(*published[size_t(r)].load(std::memory_order_acquire)); });
            memory.EndWalk();
        }
        std::vector<TRun*> runs(runCount);
        for (size_t r = 0; r < runCount; ++r)
            runs[r] = runStore[r].get();
        for (const auto& [b, h] : placed)
            scaledOf(h, scaled);
        for (TRun* r : runs)
            scaled.insert(scaled.end(), r->scaled.begin(), r->scaled.end());
        for (THeader* h : scaled)
            UpdateOneDRect(plot, ctl->lScale, h);
        scaled.clear();
        InitBlockMgrCtrls(ctl, plot);
        placed.clear();
        // The figures' device rectangles are made where they are asked for
        // (FigureDeviceRect, the plot's renewal as it meets a figure).
        work.clear();
        if (plot->AreaHed)
            for (auto& col : *plot->AreaHed)
                for (auto& c : col) {
                    TDRect world;
                    std::memcpy(static_cast<void*>(world), c.dRect, sizeof(world));
                    gdi::TGdiRect r;
                    DRectToDeviceRect(ctl, world, r);
                    std::memcpy(&c.iRect, &r, sizeof(r));
                }
        memory.Renew();
        // The steps free what they replace (circle divisions): the count
        // after them stands for this pass.
        lastInputs = inputs;
        lastInputs.Freed = BrelFreedCount();
        lastValid = true;
    });
}

} // extern "C"
