/*
 * Cuts a road's polygons out of a drawing's terrain meshes, fills the gap up to the road's edges
 * and takes over the drawing's contours and translucent polygons. roadTriangulate works mesh by
 * mesh: a TMeshRec copies the polygons, indexes their bounding rectangles, plots the cut
 * triangles, then clips and appends the contours. The index has two levels, X ranges that hold Y
 * ranges, and the contour workers read it concurrently, so it must be complete before their loop
 * starts. It holds raw pointers into InnerRect, whose entries point into FInnerList, so neither
 * may change while the index is queried.
 */
#include "viewer/scene/TerrainTriangulate.h"

#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include "engine/drawing/FigureClip.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace kel {

namespace {

const char* const kUsageError = "使用法に不備？";

// The contour cut asks for at least this many workers and hands out
// indices in runs of this length.
constexpr int kContourMinWorkers = 20;
constexpr int kContourStride = 10;

// Used on signed areas in PlotTin: an outline is turned round only when its area is below -1e-8,
// so a sliver with practically no area keeps its direction.
constexpr double kSegmentTolerance = 1e-8;

// Equal within a relative tolerance, for draped copies of the same point.
bool SameValue(double A, double B) {
    // The tolerance scales with the smaller magnitude but does not fall below 1e-12: at 100000 it
    // is 1e-7, and near zero the fixed 1e-12 takes over.
    return std::fabs(A - B) <= std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
}

// Returns the first match, comparing X and Y alone, because a draped point differs from its source
// in height; -1 when no point matches.
int IndexOfXY(const TMakePolyline& P, const TPointX& Q) {
    for (int i = 0; i < P.Count(); ++i)
        if (SameValue(P[i].dX, Q.dX) && SameValue(P[i].dY, Q.dY))
            return i;
    return -1;
}

// The index pair [S, E] of an area query after the clamp: both found stay;
// both outside on the same side meet nothing; a query covering the whole
// span, or one end outside, reaches to the list's end on that side.
bool ClampRange(int& S, int& E, int Count) {
    // The negative values are those Find leaves: -1 for before the first range, -2 for after the
    // last. With ranges [0,4] and [4,10], a query [12,15] gives -2,-2 and meets nothing, [-5,20]
    // gives -1,-2 and becomes 0..1, and [-5,2] gives -1,0 and becomes 0..0.
    if (S >= 0 && E >= 0)
        return true;
    if (S < 0 && E < 0) {
        if (S == E)
            return false;
        S = 0;
        E = Count - 1;
        return true;
    }
    if (S < 0)
        S = 0;
    else
        E = Count - 1;
    return S >= 0 && E >= 0;
}

// Copies of From's polylines appended to To as AddLines appends them; with
// APool a long list is copied on its workers, each copy into its own slot.
void AddCopies(TPolylineList& To, const TPolylineList& From, TThreadPool* APool) {
    const int n = From.Count();
    // Below 1024 lines, or without a pool, the copy runs on the calling thread.
    if (!APool || n < 1024) {
        To.AddLines(&From);
        return;
    }
    // The slots are sized beforehand, so workers write to different elements without a lock, and
    // the later serial pass appends them in From's order whichever worker finished first.
    std::vector<std::unique_ptr<TMakePolyline>> made(static_cast<std::size_t>(n));
    ParallelFor(n, 256, APool, [&](int64_t i) {
        auto p = std::make_unique<TMakePolyline>();
        p->Assign(From[static_cast<int>(i)]);
        p->AdjustCapacity();
        made[static_cast<std::size_t>(i)] = std::move(p);
    });
    for (auto& p : made)
        To.Add_NoCopy(p.release());
}

} // namespace

// ---------------------------------------------------------------------------
// TRectX2

std::string TRectX2::ToString() const {
    char buf[96];
    // snprintf limits the text to the buffer, so very large coordinates are cut short instead of
    // overrunning it.
    std::snprintf(buf, sizeof buf, "dX1, dx2 = %f, %f", Rect.dX1, Rect.dX2);
    return buf;
}

// ---------------------------------------------------------------------------
// TMeshRangeItem

TMeshRangeItem::TMeshRangeItem() = default;
TMeshRangeItem::~TMeshRangeItem() {
    Clear();
}

PRectX2 TMeshRangeItem::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return FList[static_cast<std::size_t>(Idx)];
}

void TMeshRangeItem::Clear() {
    FList.clear();
    if (FYRangeList)
        FYRangeList->Clear();
}

// Skipping null lets a list be seeded with a bare span: the range then exists, but names no
// rectangle.
void TMeshRangeItem::AddData(PRectX2 Data) {
    if (Data)
        FList.push_back(Data);
}

// Needed again after any change to FList, since the Y ranges are derived from it and are not kept
// in step by AddData or Split.
void TMeshRangeItem::UpdateYRangeList() {
    if (!FYRangeList)
        FYRangeList = std::make_unique<TMeshRangeList>();
    FYRangeList->Clear();
    // Without rectangles the Y list stays empty, so RangeOf on it fails and the queries pass over
    // this X range.
    if (FList.empty())
        return;
    double lo = FList.front()->Rect.dY1, hi = FList.front()->Rect.dY2;
    for (PRectX2 r : FList) {
        lo = std::min(lo, r->Rect.dY1);
        hi = std::max(hi, r->Rect.dY2);
    }
    // The whole span goes in first, without data, because Add refuses anything outside the first
    // range it was given. Gaps between rectangles remain as ranges with an empty FList.
    FYRangeList->Add(lo, hi, nullptr);
    for (PRectX2 r : FList)
        FYRangeList->Add(r->Rect.dY1, r->Rect.dY2, r);
}

// ---------------------------------------------------------------------------
// TMeshRangeList

TMeshRangeList::TMeshRangeList() = default;
TMeshRangeList::~TMeshRangeList() {
    Clear();
}

TMeshRangeItem& TMeshRangeList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[static_cast<std::size_t>(Idx)];
}

// Binary search that relies on the ranges being ascending and contiguous. After a hit it walks
// over neighbours that also hold Value, since a boundary value belongs to both sides: for [0,4]
// and [4,10], the value 4 gives index 0 with GetTopIdx and 1 without.
bool TMeshRangeList::Find(double Value, bool GetTopIdx, int& Idx) const {
    Idx = -1;
    // A value that is not a number lies in no range (every comparison fails,
    // which the search would take for a hit).
    if (FList.empty() || std::isnan(Value))
        return false;
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const TMeshRangeItem& m = *FList[static_cast<std::size_t>(mid)];
        if (m.FstValue > Value)
            hi = mid - 1;
        else if (Value > m.FedValue)
            lo = mid + 1;
        else {
            Idx = mid;
            if (GetTopIdx)
                while (Idx >= 1 && FList[static_cast<std::size_t>(Idx - 1)]->Holds(Value))
                    --Idx;
            else
                while (Idx <= Count() - 2 && FList[static_cast<std::size_t>(Idx + 1)]->Holds(Value))
                    ++Idx;
            return true;
        }
    }
    // The two codes tell ClampRange on which side the value lies; merging them would make a query
    // that covers the whole span look like one that misses it.
    Idx = Value < FList.front()->FstValue ? -1 : -2;
    return false;
}

// Cuts range k so that [a, b] becomes a range of its own, carrying the old rectangles plus Data.
// Requires a and b to lie inside range k. Example: [0,10] holding A, split at 3 and 6 for B,
// becomes [0,3] with A, [3,6] with A and B, and [6,10] with A.
void TMeshRangeList::Split(int k, double a, double b, PRectX2 Data) {
    // The list stores pointers, so this reference to the item outlives the insertions below, even
    // if the vector reallocates.
    TMeshRangeItem& r = *FList[static_cast<std::size_t>(k)];
    // Exact comparison is intended: in Add, a and b are either the caller's values or copies of
    // this range's own bounds.
    const bool firstEq = a == r.FstValue, lastEq = b == r.FedValue;
    // The copy takes over the rectangles but no Y list, so a range made here is invisible to
    // CrossArea until UpdateYRangeList runs.
    auto copyOf = [&](double st, double ed, bool withData) {
        auto n = std::make_unique<TMeshRangeItem>();
        n->FstValue = st;
        n->FedValue = ed;
        n->FList.reserve(r.FList.size() + 1);
        n->FList = r.FList;
        if (withData)
            n->AddData(Data);
        return n;
    };
    if (firstEq && lastEq) {
        r.AddData(Data);
    } else if (firstEq) {
        // The new lower part is inserted at k, which pushes the shrunken remainder up to k + 1 and
        // leaves the indices below k alone.
        auto n = copyOf(a, b, true);
        r.FstValue = b;
        FList.insert(FList.begin() + k, std::move(n));
    } else if (lastEq) {
        auto n = copyOf(a, b, true);
        r.FedValue = a;
        FList.insert(FList.begin() + k + 1, std::move(n));
    } else {
        auto mid = copyOf(a, b, true);
        // Must be built before FedValue is lowered to a, as it takes the old upper bound as its
        // own.
        auto tail = copyOf(b, r.FedValue, false);
        r.FedValue = a;
        // Both go in at the same position, tail first, so that mid ends up between the shortened
        // range and the tail.
        FList.insert(FList.begin() + k + 1, std::move(tail));
        FList.insert(FList.begin() + k + 1, std::move(mid));
    }
}

void TMeshRangeList::Add(double stValue, double edValue, PRectX2 Data) {
    // A reversed or non-finite range would break the order of the ranges.
    if (!std::isfinite(stValue) || !std::isfinite(edValue) || stValue > edValue)
        throw EKelError(kUsageError);
    // The first range fixes the span for good, until Clear; later calls only subdivide it.
    if (FList.empty()) {
        auto n = std::make_unique<TMeshRangeItem>();
        n->FstValue = stValue;
        n->FedValue = edValue;
        n->AddData(Data);
        FList.push_back(std::move(n));
        return;
    }
    // These flags pick the widest index run, including neighbours that are touched only at a
    // boundary value; the loop below drops those again because their overlap has zero width.
    int F = -1, L = -1;
    Find(stValue, true, F);
    Find(edValue, false, L);
    if (F < 0 || L < 0)
        throw EKelError(kUsageError);
    if (F == L) {
        Split(F, stValue, edValue, Data);
        return;
    }
    // Downward, so that the indices still to visit stay valid while ranges
    // are inserted behind them.
    for (int k = L; k >= F; --k) {
        const TMeshRangeItem& r = *FList[static_cast<std::size_t>(k)];
        // The part of the new range inside range k. Adding [2,7] to [0,3], [3,6], [6,10] visits
        // [6,7], then [3,6], which matches fully and just receives Data, then [2,3]; the result is
        // [0,2], [2,3], [3,6], [6,7], [7,10].
        const double a = std::max(stValue, r.FstValue), b = std::min(edValue, r.FedValue);
        if (a != b)
            Split(k, a, b, Data);
    }
}

// Goes one level down only: the items of a Y list get no lists of their own. Call it after the
// last Add.
void TMeshRangeList::UpdateYRangeList() {
    for (auto& r : FList)
        r->UpdateYRangeList();
}

// Boundaries count as met at both ends, so an area that merely touches a range still reaches it. A
// NaN at both ends yields -1 twice and therefore no range.
bool TMeshRangeList::RangeOf(double A1, double A2, int& S, int& E) const {
    if (FList.empty())
        return false;
    Find(A1, true, S);
    Find(A2, false, E);
    return ClampRange(S, E, Count());
}

// A coarse test on ranges, made without copying polygons: true means that a closer look is
// worthwhile, not that a polygon is really crossed.
bool TMeshRangeList::CrossArea(const TRectX& ARect) const {
    int S = 0, E = 0;
    if (!RangeOf(ARect.dX1, ARect.dX2, S, E))
        return false;
    for (int i = S; i <= E; ++i) {
        const TMeshRangeList* y = FList[static_cast<std::size_t>(i)]->YRangeList();
        int ys = 0, ye = 0;
        if (y && y->RangeOf(ARect.dY1, ARect.dY2, ys, ye))
            return true;
    }
    return false;
}

bool TMeshRangeList::CrossArea(const TRectX& ARect,
                               std::vector<std::unique_ptr<TMakePolyline>>& OutPoly) const {
    // Emptied before the early return, so a false result leaves no polygons from an earlier call.
    OutPoly.clear();
    if (!CrossArea(ARect))
        return false;
    // Only the ranges the query reaches can hold a meeting cell; visiting
    // them in order gives the polygons in index order.
    int S = 0, E = 0;
    RangeOf(ARect.dX1, ARect.dX2, S, E);
    // One polygon usually spans several cells after the splitting, so it is remembered by address
    // and copied at its first cell only.
    std::unordered_set<const TMakePolyline*> taken;
    for (int i = S; i <= E; ++i) {
        const TMeshRangeItem& xr = *FList[static_cast<std::size_t>(i)];
        const TMeshRangeList* y = xr.YRangeList();
        int ys = 0, ye = 0;
        if (!y || !y->RangeOf(ARect.dY1, ARect.dY2, ys, ye))
            continue;
        for (int j = ys; j <= ye; ++j) {
            const TMeshRangeItem& yr = y->GetItems(j);
            TRectX cell;
            cell.dX1 = xr.FstValue, cell.dX2 = xr.FedValue, cell.dY1 = yr.FstValue, cell.dY2 = yr.FedValue;
            if (!cell.IntersectRect(ARect))
                continue;
            // The rectangles were gathered by bounding box, so a returned polygon may still miss
            // the line itself; the exact cut is left to ClipPolylineByPolygons.
            for (PRectX2 r : yr.FList)
                if (r->PolyGon && taken.insert(r->PolyGon).second)
                    OutPoly.push_back(std::make_unique<TMakePolyline>(*r->PolyGon));
        }
    }
    return !OutPoly.empty();
}

// ---------------------------------------------------------------------------
// TMeshRec

TMeshRec::TMeshRec() = default;
TMeshRec::~TMeshRec() {
    FreeData();
}

// Must run before the other steps, which use these lists without checking them. SrcMesh, Model and
// Pool are left untouched, so they may be set before or after.
void TMeshRec::InitData() {
    Mesh = nullptr;
    InnerRect.clear();
    FInnerList = std::make_unique<TPolylineList>();
    FLwContourList = std::make_unique<TPolylineList>();
    FHiContourList = std::make_unique<TPolylineList>();
    FTransTinList = std::make_unique<TPolylineList>();
    FRangeList = std::make_unique<TMeshRangeList>();
}

// May run twice on one record, explicitly and again from the destructor, since resetting an empty
// pointer does nothing. Afterwards the record needs InitData before it can be used again.
void TMeshRec::FreeData() {
    // The index points into InnerRect and FInnerList: it goes first.
    FRangeList.reset();
    InnerRect.clear();
    Mesh = nullptr;
    FInnerList.reset();
    FLwContourList.reset();
    FHiContourList.reset();
    FTransTinList.reset();
}

void TMeshRec::AddPolys(const TPolylineList* APolys) {
    if (APolys)
        FInnerList->Assign(*APolys);
    MakeSortData();
}

// Builds InnerRect completely, sorts it, and only then indexes it: the index stores the addresses
// of its elements, which sorting or resizing afterwards would leave pointing at the wrong or at
// freed entries.
void TMeshRec::MakeSortData() {
    const int n = FInnerList->Count();
    InnerRect.assign(static_cast<std::size_t>(n), TRectX2{});
    // With no polygons both stay 0 and the index becomes the single empty range [0,0], which no
    // query can get a polygon from.
    double st = 0, ed = 0;
    for (int i = 0; i < n; ++i) {
        TRectX2& e = InnerRect[static_cast<std::size_t>(i)];
        e.PolyGon = &(*FInnerList)[i];
        e.Rect = e.PolyGon->Rect();
        if (i == 0)
            st = std::min(e.Rect.dX1, e.Rect.dX2), ed = std::max(e.Rect.dX1, e.Rect.dX2);
        st = std::min({st, e.Rect.dX1, e.Rect.dX2});
        ed = std::max({ed, e.Rect.dX1, e.Rect.dX2});
    }
    std::stable_sort(InnerRect.begin(), InnerRect.end(),
                     [](const TRectX2& a, const TRectX2& b) { return a.Rect.dX1 - b.Rect.dX1 < 0; });
    FRangeList->Clear();
    // Seeds the index with the full X extent of all rectangles, so that each Add in the loop lies
    // inside the covered span and does not raise.
    FRangeList->Add(st, ed, nullptr);
    for (const TRectX2& e : InnerRect)
        FRangeList->Add(e.Rect.dX1, e.Rect.dX2, &e);
    FRangeList->UpdateYRangeList();
}

void TMeshRec::MakeTin() {
    Mesh = SrcMesh;
}

void TMeshRec::PlotTin(TPolylineList& AFaces) {
    TCMClip2DPolyTin clip(false);
    TPolylineList polys;
    // The outlines are turned on a copy; FInnerList keeps its order, and the index goes on
    // pointing at unchanged polygons.
    polys.Assign(*FInnerList);
    // Counter-clockwise outlines.
    for (int i = 0; i < polys.Count(); ++i)
        if (polys[i].MensekiRaw() < -kSegmentTolerance)
            polys[i].Reverse();
    clip.FIsClipOut = false;
    clip.FIsDivTri = true;
    clip.FChkInValid = true;
    clip.FPool = Pool;
    clip.Calc(*Mesh, polys);
    // The triangles change hands by pointer, without being copied.
    for (TMakePolyline* t : clip.FTinList.List())
        AFaces.Add_NoCopy(t);
    clip.FTinList.Clear();
}

// Collects the contours by layer from the drawing's polylines, ignoring other layers and empty
// figures. The result says whether anything was found; roadTriangulate does not depend on it, as
// empty lists pass through PlotContour unharmed.
bool TMeshRec::MakeContour() {
    FLwContourList->Clear();
    FHiContourList->Clear();
    if (!Model || !Model->FlpPlotCtl)
        return false;
    bool found = false;
    Model->FlpPlotCtl->EnumFigures([&](const TDovSceneFigure& f) {
        if (f.Type != kDovPolyline || f.Points.empty())
            return;
        TPolylineList* to = f.Layer == kLayerHiContour   ? FHiContourList.get()
                            : f.Layer == kLayerLwContour ? FLwContourList.get()
                                                         : nullptr;
        if (!to)
            return;
        TMakePolyline& p = (*to)[to->Add()];
        p.Points() = f.Points;
        found = true;
    });
    return found;
}

void TMeshRec::ClipContour(TPolylineList& AList) {
    if (AList.Count() == 0 || FRangeList->Count() == 0)
        return;
    const int n = AList.Count();
    // One slot per line, filled by whichever worker takes that index; this keeps the lines' order
    // without locking.
    std::vector<std::unique_ptr<TPolylineList>> wkAnsList(static_cast<std::size_t>(n));
    const TMeshRangeList& wkRangeList = *FRangeList;
    const TPolylineList& AContourList = AList;
    // A pool handed in by the caller is used as it is; the worker minimum is raised only on the
    // module pool.
    TThreadPool* pool = Pool;
    if (!pool) {
        pool = &dwaGetThreadPool();
        // A refusal (a maximum not above 20) leaves the minimum as it was.
        pool->SetMinWorkers(kContourMinWorkers);
        dwaSizeThreadPool(false, pool);
    }
    ParallelFor(n, kContourStride, pool, [&](int64_t i) {
        auto ans = std::make_unique<TPolylineList>();
        const TMakePolyline& line = AContourList[static_cast<int>(i)];
        std::vector<std::unique_ptr<TMakePolyline>> polys;
        // When no indexed polygon is near, the whole line is kept as a copy and the costly exact
        // clipping is skipped.
        if (!wkRangeList.CrossArea(line.Rect(), polys)) {
            ans->Insert(0, line);
        } else {
            std::vector<const TMakePolyline*> by;
            by.reserve(polys.size());
            for (const auto& p : polys)
                by.push_back(p.get());
            // The pieces arrive as raw pointers owned here: each is copied into ans and then
            // deleted. A line lying wholly inside the polygons gives no pieces and so vanishes
            // from the result.
            TMakePolyLineDynArray pieces;
            ClipPolylineByPolygons(by, line, false, pieces);
            for (TMakePolyline* p : pieces) {
                ans->Insert(ans->Count(), *p);
                delete p;
            }
        }
        wkAnsList[static_cast<std::size_t>(i)] = std::move(ans);
    });
    // Safe only after the loop has finished, because the workers read their lines by reference
    // from this same list.
    AList.Clear();
    // The pieces move over (each already a trimmed copy of its own).
    for (auto& l : wkAnsList) {
        for (TMakePolyline* p : l->List())
            AList.Add_NoCopy(new TMakePolyline(std::move(*p)));
        l.reset();
    }
    AList.AdjustCapacity();
}

// Clips the record's own lists in place before copying them out, so MakeContour has to fill them
// first.
void TMeshRec::PlotContour(TPolylineList& ALow, TPolylineList& AHigh) {
    ClipContour(*FLwContourList);
    ClipContour(*FHiContourList);
    AddCopies(ALow, *FLwContourList, Pool);
    AddCopies(AHigh, *FHiContourList, Pool);
}

void TMeshRec::MakeTransTin() {
    FTransTinList->Clear();
    if (!Model || !Model->FlpPlotCtl)
        return;
    Model->FlpPlotCtl->EnumFigures([&](const TDovSceneFigure& f) {
        if (f.Type != kDovPolygon || f.Points.empty() || f.Layer != kLayerTinTrans)
            return;
        TMakePolyline& p = (*FTransTinList)[FTransTinList->Add()];
        p.Points() = f.Points;
        // The figure's colour travels in Tag, the one attribute besides the points that is taken
        // over.
        p.Tag = f.nColor;
    });
}

void TMeshRec::PlotTransTin(TPolylineList& ATrans) {
    ATrans.AddLines(FTransTinList.get());
}

// ---------------------------------------------------------------------------

namespace {

// The faces between every side of the edges and its draped points; the
// face's upper side runs between the points of Tops (the edges' own points
// when null).
void AddEdgeFaces(const TPolylineList& Edges, const TPolylineList* Tops, const TPolylineList& Draped,
                  TPolylineList& Faces) {
    if (Edges.Count() != Draped.Count())
        return;
    for (int k = 0; k < Edges.Count(); ++k) {
        const TMakePolyline& e = Edges[k];
        const TMakePolyline& d = Draped[k];
        // Tops must match the edges vertex for vertex, since t is read with the edge's index j.
        const TMakePolyline& t = Tops ? (*Tops)[k] : e;
        for (int j = 0; j + 1 < e.Count(); ++j) {
            // Both ends are looked up with the edge's own points, not those of Tops, which may be
            // shifted in plan and would not be found in the draped line.
            const int c = IndexOfXY(d, e[j]), r = IndexOfXY(d, e[j + 1]);
            if (c < 0 || r < 0 || c == r)
                continue;
            // A draped end before its start leaves two points: no face.
            if (r < c)
                continue;
            // The outline runs along the top and back along the ground. For an edge A-B draped as
            // A, X, B, c is 0 and r is 2, giving five points: top A, top B, then ground B, X, A.
            TMakePolyline& f = Faces[Faces.Add()];
            f.AddPoint(t[j]);
            f.AddPoint(t[j + 1]);
            for (int i = r; i >= c; --i)
                f.AddPoint(d[i]);
        }
    }
}

} // namespace

void AddNoriEdgeGapFaces(const TPolylineList& Edges, const TPolylineList& Draped, TPolylineList& Faces) {
    AddEdgeFaces(Edges, nullptr, Draped, Faces);
}

void AddRoadEdgeSkirtFaces(const TPolylineList& Edges, const TPolylineList& Draped, double Inset,
                           TPolylineList& Faces) {
    if (Edges.Count() != Draped.Count())
        return;
    // The edges moved Inset to their left, under the road, at their heights;
    // the ground points taken Inset on past the ground, away from the road's
    // height, so that the face meets the ground's cut inside itself.
    TPolylineList tops, ground;
    // A copy is shifted so that Draped stays as the caller passed it. Only heights change, which
    // keeps the XY lookups here and in AddEdgeFaces working.
    ground.Assign(Draped);
    for (int k = 0; k < Edges.Count(); ++k) {
        const TMakePolyline& e = Edges[k];
        TMakePolyline& d = ground[k];
        for (int j = 0; j + 1 < e.Count(); ++j) {
            const int c = IndexOfXY(d, e[j]), r = IndexOfXY(d, e[j + 1]);
            const double len = std::hypot(e[j + 1].dX - e[j].dX, e[j + 1].dY - e[j].dY);
            if (c < 0 || r < c || len <= 0)
                continue;
            for (int i = c; i <= r; ++i) {
                TPointX& p = d.Points()[static_cast<std::size_t>(i)];
                // Position along the side as a fraction, used to interpolate the road's height
                // there; the clamp keeps rounding from reaching past the ends. With the road at
                // 10.00 and Inset 0.02, ground at 9.50 moves to 9.48 and ground at 10.30 to 10.32.
                const double t = std::clamp(std::hypot(p.dX - e[j].dX, p.dY - e[j].dY) / len, 0.0, 1.0);
                const double road = e[j].dZ + t * (e[j + 1].dZ - e[j].dZ);
                // Points shared by two sides are moved once.
                if (i > c || j == 0)
                    p.dZ += p.dZ < road ? -Inset : Inset;
            }
        }
    }
    for (int k = 0; k < Edges.Count(); ++k) {
        const TMakePolyline& e = Edges[k];
        TMakePolyline& t = tops[tops.Add()];
        const int n = e.Count();
        for (int j = 0; j < n; ++j) {
            double nx = 0, ny = 0;
            // Adds the left unit normals of the sides before and after the vertex; an end vertex
            // has just one, and sides of zero length add nothing. A side along +X gives (0, 1), so
            // its points move towards +Y.
            for (const int s : {j - 1, j}) {
                if (s < 0 || s + 1 >= n)
                    continue;
                const double dx = e[s + 1].dX - e[s].dX, dy = e[s + 1].dY - e[s].dY;
                const double len = std::hypot(dx, dy);
                if (len > 0) {
                    nx += -dy / len;
                    ny += dx / len;
                }
            }
            const double len = std::hypot(nx, ny);
            // Scales the summed normal to a shift of length Inset. At a right-angled corner the
            // vertex moves 0.02 along the bisector, about 0.014 from either side. If the normals
            // cancel, as where an edge doubles back on itself, the vertex stays put.
            const double m = len > 0 ? Inset / len : 0;
            t.AddPoint(TPointX(e[j].dX + nx * m, e[j].dY + ny * m, e[j].dZ));
        }
    }
    AddEdgeFaces(Edges, &tops, ground, Faces);
}

// Faces is emptied here but the other three lists are appended to, so the caller must clear those
// itself before a repeated run. The result depends on Faces alone: contours without any face still
// give false.
bool roadTriangulate(TKel3DModel_RDDOV& Model, const TPolylineList* InnerPolys, TPolylineList& Faces,
                     TPolylineList& LowContours, TPolylineList& HighContours, TPolylineList& TransPolys,
                     TThreadPool* Pool) {
    Faces.Clear();
    TDwaDelaunayList* meshes = Model.FMeshList.get();
    const int count = meshes ? meshes->Count() : 0;
    std::vector<std::unique_ptr<TMeshRec>> recs;
    recs.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        recs.push_back(std::make_unique<TMeshRec>());
        TMeshRec& rec = *recs.back();
        rec.InitData();
        // Stays owned by the model; the record must not outlive the mesh list.
        rec.SrcMesh = &meshes->GetItems(i);
        rec.Model = &Model;
        rec.Pool = Pool;
        rec.AddPolys(InnerPolys);
        rec.MakeTin();
        rec.PlotTin(Faces);
        // The slope edges and the road edges without slopes: the ground is
        // closed up to them.
        for (const TPolylineList* edges : {Model.FlpNoriEdge, Model.FlpRoadEdge}) {
            if (!edges)
                continue;
            TPolylineList draped;
            // Draped copies are made per mesh, as heights and side crossings depend on the
            // triangulation; the model's edge lists stay unchanged.
            draped.Assign(*edges);
            THalfEdgeTIN& tin = rec.SrcMesh->Tin();
            // The location grid is refreshed before the heights are taken from the mesh. That mesh
            // still holds the ground under the road, because PlotTin writes the cut triangles to
            // Faces.
            tin.UpdateLoopGrid();
            for (int k = 0; k < draped.Count(); ++k)
                tin.CalcPolyLineHeight(draped[k], true, true, false);
            if (edges == Model.FlpNoriEdge)
                AddNoriEdgeGapFaces(*edges, draped, Faces);
            else
                AddRoadEdgeSkirtFaces(*edges, draped, kRoadEdgeSkirtInset, Faces);
        }
        rec.MakeContour();
        rec.PlotContour(LowContours, HighContours);
        rec.MakeTransTin();
        rec.PlotTransTin(TransPolys);
        // Freed as soon as the mesh is done; the records' destructors free
        // them on an exception as well.
        rec.FreeData();
    }
    return Faces.Count() > 0;
}

} // namespace kel
