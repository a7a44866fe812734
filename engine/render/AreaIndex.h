#pragma once
// Figure rectangles and the area index of a drawing. Every figure keeps its
// world rectangle dRect (drawing units) and the device rectangle iRect the
// plot last met it with (pixels; FigureDeviceRect gives it at the current
// view, for any figure); the drawing keeps an N x N
// grid of cells over the extent of its figures (N 32..128, about 1000 units
// a cell), each listing the figures whose world rectangle meets it, plus
// outHed (figures meeting no cell) and mmHed (scale-dependent figures).
// Long polylines are cut into pieces and point clouds bucketed per cell, so
// that a small view touches few figures.
//
// Calling order for one edited figure: RemoveHeaderArea (while dRect is the
// registered one), change it, brelUpdateOneDRect, RegisterHeaderArea,
// UpdateOneIRect.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace kel {

// N = max(trunc(w / 1000), trunc(h / 1000)) clamped to 32..128 (computed in
// double: NaN gives 32, huge values 128).
int32_t AreaGridSize(double width, double height) noexcept;
bool IsScaleDependent(const TPlotCtl* plot, const THeader* h) noexcept;
// The grid side N (0 without a grid).
int32_t AreaGridCount(const TPlotCtl* plot) noexcept;

// The rectangle the plot keeps in a figure (THeader::iRect). Only the plot
// writes it: a figure's when the plot meets the figure, or when an edit
// renews it (UpdateOneIRect); brelCalcRect leaves the figures' rectangles
// as they are, so a redraw at the same view writes none of them.
struct TDeviceRectKeeper {
    static gdi::TGdiRect Kept(const THeader& h) noexcept {
        gdi::TGdiRect r;
        std::memcpy(&r, &h.iRect.FRect, sizeof r);
        return r;
    }
    // Writes only where it changed: a record left as it is need not go
    // back to memory.
    static void Keep(THeader& h, const gdi::TGdiRect& r) noexcept {
        if (std::memcmp(&h.iRect.FRect, &r, sizeof r) != 0)
            std::memcpy(&h.iRect.FRect, &r, sizeof r);
    }
};

// The device rectangle of a figure at the drawing's view (the block
// contexts of the last brelCalcRect), made from its world rectangle on
// request: what a renewal of every figure's rectangle after that pass would
// have left in it, kept rectangle included for the figures such a renewal
// passes over (no kind, no layer record, and in extent mode the
// scale-dependent figures and those of placed blocks).
gdi::TGdiRect FigureDeviceRect(const TPlotCtl* plot, const THeader* h);
// The plot's renewal of the rectangle it keeps in the figure.
void KeepFigureDeviceRect(const TPlotCtl* plot, THeader* h);

// Device rectangle of one figure (and its sub-figures) through a context.
void UpdateIRectByCtrl(TMgrCtrl* ctl, TPlotCtl* plot, THeader* h);
// The same through the figure's block's own context.
void UpdateOneIRect(TPlotCtl* plot, THeader* h);

// Enters the figure (its sub-figures, or its pieces) in the index; needs a
// grid (brelUpdateDRect first).
void RegisterHeaderArea(TPlotCtl* plot, THeader* h);
// Takes the figure and its sub-figures out of the index.
void RemoveHeaderArea(TPlotCtl* plot, THeader* h);
// Rebuilds the raster list and registers every figure again.
void RebuildHeaderAreas(TPlotCtl* plot);
// The same over the top-level figures, listed in drawing order.
void RebuildHeaderAreas(TPlotCtl* plot, const std::vector<THeader*>& figures);
// Registers the top-level figures, listed in drawing order, after what the
// index and the raster list already hold: for figures that follow every
// registered one in drawing order, the lists a rebuild would make.
void AppendHeaderAreas(TPlotCtl* plot, const std::vector<THeader*>& figures);
// The point-cloud pieces of a cloud, one per occupied cell.
void SplitPointCloud(TPlotCtl* plot, THeader* h);

// Takes the top-level figures of the blocks' chains on any of the layers,
// with their sub-figures and pieces, out of every list of the index and out
// of the raster list, before they are freed: until the next refill the index
// then holds only live figures, in the cells it had them in.
void RemoveLayerFiguresFromIndex(TPlotCtl* plot, std::initializer_list<int> layers);
// For figures freed before a full refill (brelUpdateDRect from range flag
// 0): the layers' figures leave the raster list as above, and every list of
// the index is emptied (its nodes back in the store, the cells and their
// rectangles kept), range flag 0. Until the refill the index holds no
// figure at all; the refill leaves the index the removal above would.
void EmptyIndexForRefill(TPlotCtl* plot, std::initializer_list<int> layers);

// The cell range of a world rectangle, each index clamped to 0..N-1 in
// double; false for a NaN or inverted rectangle (or without a grid).
bool AreaCellRange(const TPlotCtl* plot, const TDRect& r, int32_t& i0, int32_t& j0, int32_t& i1, int32_t& j1);

// List nodes of one cell or side list of the drawing's index, taken from and
// given back to the drawing's node store (AreaNodeStore).
void AreaAddHeader(TPlotCtl* plot, THeaderArea& list, THeader* h);
// Needs the drawing's index (the list's nodes are its store's).
void AreaRemoveHeader(TPlotCtl* plot, THeaderArea& list, const THeader* h) noexcept;
void AreaClear(TPlotCtl* plot, THeaderArea& list) noexcept;
bool AreaContains(const THeaderArea& list, const THeader* h) noexcept;
int32_t AreaCount(const THeaderArea& list) noexcept;

// The figure's drawn points (a polyline's, a circle's division), when its
// record is at hand, are asked from memory ahead of their use.
inline void PrefetchFigurePoints(const THeader* h) noexcept {
    const void* data = h->lpData;
    if (!data)
        return;
    const TPolyLine* p = nullptr;
    if (h->nType == BREL_POLYLINE || h->nType == BREL_POLYLINE_DIV)
        p = static_cast<const TPolyLine*>(data);
    else if (h->nType == BREL_CIRCLE)
        p = &static_cast<const TCircle*>(data)->PlotPoly;
    if (!p)
        return;
    const char* pts = reinterpret_cast<const char*>(p->lpPoint);
    if (!pts)
        return;
    const int32_t lines =
        std::min<int32_t>(4, int32_t((int64_t(p->nN) * int64_t(sizeof(TPointX)) + 63) / 64));
    for (int32_t k = 0; k < lines; ++k)
        __builtin_prefetch(pts + 64 * k);
}

// Asks for every cache line of a figure's header (it spans up to three).
inline void PrefetchHeader(const THeader* h) noexcept {
    const char* p = reinterpret_cast<const char*>(h);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + sizeof(THeader) - 1);
}

// Calls fn(figure) for each entry of a list in order while fn returns true;
// false when fn stopped the walk. The figures of a list lie anywhere in
// memory: the walk asks for a figure's record some entries ahead, for its
// type record once the record is in, and for its points once that is in,
// so that the loads overlap with the work on the entries before.
// How many entries ahead a walk asks for a figure's header, its type
// record and its points.
struct TFigurePrefetch {
    static constexpr int kHead = 12, kData = 8, kPoints = 4;
};

template <class Fn> bool ForEachListedFigure(THeaderCtl* first, Fn&& fn) {
    constexpr int kHead = TFigurePrefetch::kHead, kData = TFigurePrefetch::kData,
                  kPoints = TFigurePrefetch::kPoints;
    THeaderCtl* head = first;   // kHead entries ahead
    THeaderCtl* data = first;   // kData entries ahead
    THeaderCtl* points = first; // kPoints entries ahead
    for (int k = 0; k < kHead && head; ++k) {
        PrefetchHeader(head->lpHead);
        if (k < kData) {
            __builtin_prefetch(head->lpHead->lpData);
            data = data->lpNext;
        }
        if (k < kPoints) {
            PrefetchFigurePoints(head->lpHead);
            points = points->lpNext;
        }
        head = head->lpNext;
    }
    for (THeaderCtl* c = first; c; c = c->lpNext) {
        if (head) {
            PrefetchHeader(head->lpHead);
            head = head->lpNext;
        }
        if (data) {
            __builtin_prefetch(data->lpHead->lpData);
            data = data->lpNext;
        }
        if (points) {
            PrefetchFigurePoints(points->lpHead);
            points = points->lpNext;
        }
        if (!fn(c->lpHead))
            return false;
    }
    return true;
}

// Calls fn(figure) for each figure of an array in order, asking for their
// records ahead as ForEachListedFigure does.
template <class Fn> void ForEachFigureOf(THeader* const* figs, size_t n, Fn&& fn) {
    constexpr size_t kHead = TFigurePrefetch::kHead, kData = TFigurePrefetch::kData,
                     kPoints = TFigurePrefetch::kPoints;
    for (size_t k = 0; k < std::min(n, kHead); ++k)
        PrefetchHeader(figs[k]);
    for (size_t k = 0; k < std::min(n, kData); ++k)
        __builtin_prefetch(figs[k]->lpData);
    for (size_t k = 0; k < std::min(n, kPoints); ++k)
        PrefetchFigurePoints(figs[k]);
    for (size_t k = 0; k < n; ++k) {
        if (k + kHead < n)
            PrefetchHeader(figs[k + kHead]);
        if (k + kData < n)
            __builtin_prefetch(figs[k + kData]->lpData);
        if (k + kPoints < n)
            PrefetchFigurePoints(figs[k + kPoints]);
        fn(figs[k]);
    }
}

// Passes of brelCalcRect so far that walked the drawing's chains, those
// that found them as the calling thread's last walk of the drawing met
// them, and of these the passes that left out the world-rectangle steps
// (everything they read as the last pass found it); and the full refills of
// the index (brelUpdateDRect from range flag 0).
struct TRectPassStats {
    uint64_t Walked = 0, Remembered = 0, StepsSkipped = 0, Refills = 0;
};
TRectPassStats GetRectPassStats() noexcept;

// Grows whenever world rectangles may have been renewed: by the exported
// renewals, a registration or a new sub-figure, and every rectangle pass
// whose world steps ran. While it stands, so do the world rectangles of the
// figures in the drawing's lists.
uint64_t WorldRectEpoch() noexcept;

// Builds the rectangles and the index (a full refill) when the drawing has
// no grid yet; an existing index stays as it is.
void EnsureAreaIndex(TPlotCtl* plot, int32_t scale);

// Whether a figure of this kind has a world rectangle that reads only its
// own points and the line, layer and view tables (never a text size: the
// text-style table or a text height of its record). Kinds not named here
// are taken to read text sizes.
bool RectFreeOfTextSizes(uint32_t type) noexcept;
// After text sizes changed (the text-style table and the text heights of
// figures), renews the world rectangles a full brelUpdateDRect refill would
// change: of every figure (or sub-figure) whose kind may read text sizes,
// and of the scale-dependent ones. True when the rectangles and the index
// are then what the refill would have left; false, with nothing to rely on,
// when it cannot vouch for that (no refill at this scale and these
// settings since the last edit of the figures, another grid, a figure
// leaving its cells, the height colour modes): the caller refills.
bool RenewTextSizeRects(TPlotCtl* plot, int32_t scale);

// RemoveLayerFiguresFromIndex, where the index and the rectangles are what
// the last full refill at this scale left (as RenewTextSizeRects vouches
// for them): the index is then that of a refill of the drawing without the
// layers' figures, on the grid it has, and RenewTextSizeRects or
// AppendFiguresToIndex can still stand in for a refill once they are freed.
// False, with nothing done, where it cannot vouch for that: the caller
// empties the index for a refill (EmptyIndexForRefill).
bool TakeLayerFiguresOutOfRefill(TPlotCtl* plot, int32_t scale, std::initializer_list<int> layers);
// Figures appended at the end of a block's chain, after which no block
// holds a figure, into a drawing whose other figures stand as the last
// full refill at this scale left them: their world rectangles and their
// entries after all others, then the renewal of RenewTextSizeRects. True
// when the rectangles and the index are then what a full refill
// (brelUpdateDRect from range flag 0) would leave; false, with nothing to
// rely on, where it cannot vouch for that: the caller refills.
bool AppendFiguresToIndex(TPlotCtl* plot, int32_t scale, const std::vector<THeader*>& figures);

// The layers' figures, AOld, ended the drawing order as the last full
// refill at this scale left them (the tail of one block's chain, after
// which no block holds a figure, no other figure on the layers) and took
// new records in place since: AFigures (plain figures of their own data
// without sub-figures, on the layers) now end that chain instead, and the
// figures of AOld beyond them are not freed yet. Their world rectangles
// are renewed and every list's entries of AOld take those of AFigures in
// order, nodes added or given back where the counts differ, then the
// renewal of RenewTextSizeRects: the index taking AOld out and appending
// AFigures (TakeLayerFiguresOutOfRefill, AppendFiguresToIndex) would
// leave, in one walk. True when the rectangles and the index are then what
// a full refill would leave; false, with nothing to rely on, where it cannot
// vouch for that: the caller empties the index for a refill
// (EmptyIndexForRefill) before it frees any figure of AOld.
bool RenewLayerTailInRefill(TPlotCtl* plot, int32_t scale, std::initializer_list<int> layers,
                            const std::vector<THeader*>& AOld, const std::vector<THeader*>& AFigures);

// The figures freed since the last full refill's record of the chains was
// last found to stand for them were none of its own (each had left the
// index first, as TakeLayerFiguresOutOfRefill or RenewLayerTailInRefill
// leave them): where no chain has been edited since, the record still
// stands for the chains without a look at their links.
void RefillOutlivesFreedFigures(const TPlotCtl* plot);

// A zeroed sub-figure appended to the parent's sub-figure chain (same block,
// lpParentHeader the parent, no figure id).
THeader* NewSubHeader(THeader* parent);

} // namespace kel

extern "C" {
KEL_EXPORT void brelCalcRect(kel::TMgrCtrl* ctl, kel::TPlotCtl* plot);
KEL_EXPORT void brelUpdateDRect(kel::TPlotCtl* plot, std::int32_t scale);
KEL_EXPORT void brelUpdateMMDRect(kel::TPlotCtl* plot, std::int32_t scale);
KEL_EXPORT void brelUpdateOneDRect(kel::TPlotCtl* plot, std::int32_t scale, kel::THeader* h);
}
