/*
 * Records what an editing command is about to change and puts it back on undo, or forward again on
 * redo. The manager makes an item for the command's event, the command hands it the state before
 * each change, and the item captures the matching redo state during its first undo, just before it
 * overwrites anything. Figures are kept by ID and looked up again at each step through a table
 * shared by the manager's items, while points of a cloud are gathered in one batch per cloud.
 * Surface data is kept as whole streams instead of records. After a step the manager refreshes
 * rectangles, index entries and the screen according to what the item touched.
 */
#include "engine/editwin/DwaUndo.h"

#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/HitTest.h"
#include "engine/sxf/SxfFeature.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/TinFigures.h"
#include "platform/sys/KelError.h"
#include "platform/sys/LargeBlock.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

// Null for a null figure and for any other kind, so callers need no kind test of their own.
TBrelPointCloud* Cloud(const THeader* h) noexcept {
    return h && h->nType == BREL_POINTCLOUD ? h->PointCloud() : nullptr;
}

// False for each figure that is not a cloud, whatever the index, so callers also use it to ask
// whether an index names a cloud point or the figure as a whole (-1).
bool ValidPoint(const THeader* h, int32_t idx) noexcept {
    const TBrelPointCloud* c = Cloud(h);
    return c && idx >= 0 && idx < c->nN && c->lpPoint;
}

// Point clouds are recorded point by point: a cloud without a valid point
// index designates no point and is refused.
void RequirePoint(const THeader* h, int32_t idx, const char* item) {
    if (h && h->nType == BREL_POINTCLOUD && !ValidPoint(h, idx))
        throw EKelError(std::string(item) + ": 点群図形の点番号 " + std::to_string(idx) +
                        " は点を指しません");
}

// Cloud points by copy: a cloud's point array need not be aligned for its
// doubles.
TPointXColor GetPoint(const THeader* h, int32_t idx) noexcept {
    // The caller must have checked the index with ValidPoint: neither this nor PutPoint tests the
    // cloud or the range.
    TPointXColor p;
    std::memcpy(static_cast<void*>(&p), &Cloud(h)->lpPoint[idx], sizeof p);
    return p;
}

void PutPoint(THeader* h, int32_t idx, const TPointXColor& p) noexcept {
    std::memcpy(static_cast<void*>(&Cloud(h)->lpPoint[idx]), &p, sizeof p);
}

constexpr uint32_t kSxfHeightState = 4; // bit 2 of the shape's state word

uint32_t ShapeState(const THeader* h) noexcept {
    return h->OrgSxfShape ? h->OrgSxfShape->HState : 0;
}

// Copies one bit only and keeps the rest of the word as it is now: a state of 3 with a captured 4
// becomes 7, and a state of 7 with a captured 1 becomes 3. Nothing happens when the figure had no
// shape at capture time (valid is false) or has none now.
void RestoreShapeHeightState(THeader* h, bool valid, uint32_t captured) noexcept {
    if (!h->OrgSxfShape || !valid)
        return;
    h->OrgSxfShape->HState = (h->OrgSxfShape->HState & ~kSxfHeightState) | (captured & kSxfHeightState);
}

// A missing shape, a missing list and a count of zero or less all give an empty vector, so the
// three cannot be told apart later; the records keep a separate flag for the shape itself.
std::vector<double> ShapeHeights(const THeader* h) {
    const TSFigShape* s = h->OrgSxfShape;
    if (!s || s->HCount <= 0 || !s->dHeights)
        return {};
    return std::vector<double>(s->dHeights, s->dHeights + s->HCount);
}

// The shape's height list becomes a copy of the captured one (the copy is
// made before the old list goes).
void RestoreShapeHeights(THeader* h, bool valid, const std::vector<double>& heights) {
    TSFigShape* s = h->OrgSxfShape;
    if (!s || !valid)
        return;
    // Stays null for an empty capture, so a valid but empty list leaves the shape with a null
    // pointer and a count of 0.
    double* copy = nullptr;
    if (!heights.empty()) {
        copy = static_cast<double*>(SxfAlloc(sizeof(double) * heights.size()));
        std::memcpy(copy, heights.data(), sizeof(double) * heights.size());
    }
    SxfFree(s->dHeights);
    s->dHeights = copy;
    s->HCount = int32_t(heights.size());
}

// The kinds whose points TMovePntUndo can store as a copied data record. Capture raises for a kind
// that is not listed; point clouds are absent because their points go through batches.
bool IsMovePntKind(uint32_t kind) noexcept {
    switch (kind) {
    case BREL_POINT:
    case BREL_POINTZ:
    case BREL_LINE:
    case BREL_TYUPOINT:
    case BREL_LINE2:
    case BREL_LINEOFFSET:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
    case BREL_RECT:
    case BREL_TEXT:
    case BREL_SXFTEXT:
    case BREL_ORVLINE2R:
    case BREL_POLYLINE:
    case BREL_POLYGON:
    case BREL_HATCHSOLID:
    case BREL_INSERTFILE:
        return true;
    default:
        return false;
    }
}

// Puts a new data record into a figure. The figure leaves the area index
// first and the pieces the index cut from it (which point into the old
// record's points) go with the old record; the window's rectangle update
// after the undo step registers it again.
void ReplaceFigureData(TPlotCtl* plot, THeader* h, uint32_t kind, void* data) noexcept {
    // Must come before the data is freed, since the index may still refer to the record that is
    // about to go.
    if (plot)
        RemoveHeaderArea(plot, h);
    THeader* s = h->lpSubHeader;
    // Only pieces flagged bNotFree and of a DIV kind are freed here; any other sub-figure stays
    // attached. The first piece stands for the whole chain, which is then freed to its end.
    if (s && s->bNotFree && (s->nType == BREL_POLYLINE_DIV || s->nType == BREL_POINTCLOUD_DIV)) {
        while (s) {
            THeader* next = s->lpNext;
            FreeHeader(s);
            s = next;
        }
        h->lpSubHeader = nullptr;
    }
    // The old kind tells FreeFigureData how to free the old record, so nType may change only after
    // this call. The figure owns the new data from here on.
    FreeFigureData(h->nType, h->lpData);
    h->lpData = data;
    h->nType = kind;
}

} // namespace

// ---------------------------------------------------------------------------
// Z values by kind

namespace {
// By value: the data records' doubles need not be aligned.
void Put(std::vector<double>& z, double v) {
    z.push_back(v);
}
} // namespace

// The order of the values is the contract with SetHeaderZValues: one value for single-height
// kinds, start then end for lines, and one per vertex for polylines and polygons. A cloud gives
// the height of point idx, or nothing when idx names no point; unlisted kinds and figures without
// data give an empty vector.
std::vector<double> GetHeaderZValues(const THeader* h, int32_t idx) {
    std::vector<double> z;
    if (!h || !h->lpData)
        return z;
    switch (h->nType) {
    case BREL_POINT:
    case BREL_POINTZ:
        Put(z, static_cast<const TPointX*>(h->lpData)->dZ);
        break;
    case BREL_LINE2:
        Put(z, static_cast<const TBrelLine2*>(h->lpData)->dZ);
        break;
    case BREL_CIRCLE:
        Put(z, static_cast<const TCircle*>(h->lpData)->dZ);
        break;
    case BREL_ELLIPSE:
        Put(z, static_cast<const TEllipse*>(h->lpData)->dZ);
        break;
    case BREL_RECT:
        Put(z, static_cast<const TRectX*>(h->lpData)->dZ);
        break;
    case BREL_TEXT:
        Put(z, static_cast<const TText*>(h->lpData)->dZ);
        break;
    case BREL_SXFTEXT:
        // A placeholder: SetHeaderZValues has no case for this kind, so the value is never written
        // back.
        Put(z, 0);
        break;
    case BREL_LINE: {
        const auto* l = static_cast<const TLine*>(h->lpData);
        Put(z, l->dZ1);
        Put(z, l->dZ2);
        break;
    }
    case BREL_LINEOFFSET: {
        const auto* l = static_cast<const TBrelLineOffset*>(h->lpData);
        Put(z, l->Line.dZ1);
        Put(z, l->Line.dZ2);
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        for (int32_t i = 0; p->lpPoint && i < p->nN; ++i)
            Put(z, p->lpPoint[i].dZ);
        break;
    }
    case BREL_POINTCLOUD:
        if (ValidPoint(h, idx))
            Put(z, GetPoint(h, idx).Pnt.dZ);
        break;
    default:
        break;
    }
    return z;
}

// An empty list changes nothing, which is how kinds without heights pass through. A list that is
// too short changes only the values it covers: a line given one value keeps its dZ2.
void SetHeaderZValues(THeader* h, int32_t idx, const std::vector<double>& z) {
    if (!h || !h->lpData || z.empty())
        return;
    switch (h->nType) {
    case BREL_POINT:
    case BREL_POINTZ:
        static_cast<TPointX*>(h->lpData)->dZ = z[0];
        break;
    case BREL_LINE2:
        static_cast<TBrelLine2*>(h->lpData)->dZ = z[0];
        break;
    case BREL_CIRCLE:
        static_cast<TCircle*>(h->lpData)->dZ = z[0];
        break;
    case BREL_ELLIPSE:
        static_cast<TEllipse*>(h->lpData)->dZ = z[0];
        break;
    case BREL_RECT:
        static_cast<TRectX*>(h->lpData)->dZ = z[0];
        break;
    case BREL_TEXT:
        static_cast<TText*>(h->lpData)->dZ = z[0];
        break;
    case BREL_LINE: {
        auto* l = static_cast<TLine*>(h->lpData);
        l->dZ1 = z[0];
        if (z.size() > 1)
            l->dZ2 = z[1];
        break;
    }
    case BREL_LINEOFFSET: {
        auto* l = static_cast<TBrelLineOffset*>(h->lpData);
        l->Line.dZ1 = z[0];
        if (z.size() > 1)
            l->Line.dZ2 = z[1];
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        auto* p = static_cast<TPolyLine*>(h->lpData);
        // The figure may have another vertex count than at capture, so the shorter length rules:
        // with 5 vertices and 3 stored heights, only the first three vertices change.
        const int32_t n = std::min<int32_t>(p->nN, static_cast<int32_t>(z.size()));
        for (int32_t i = 0; p->lpPoint && i < n; ++i)
            p->lpPoint[i].dZ = z[size_t(i)];
        // A closed ring's extra slot follows its first point.
        if (h->nType == BREL_POLYGON && p->lpPoint && p->nN > 0)
            p->lpPoint[p->nN] = p->lpPoint[0];
        break;
    }
    case BREL_POINTCLOUD:
        if (ValidPoint(h, idx)) {
            // Read, change and write back the whole point, so that its colour, marks and position
            // in the plane stay as they are.
            TPointXColor p = GetPoint(h, idx);
            p.Pnt.dZ = z[0];
            PutPoint(h, idx, p);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TUndoItem

THeaderList* TUndoItem::SelectList() const {
    return FmIF ? FmIF->GetHeaderList() : nullptr;
}

// Makes a table from figure ID to figure, so that an item with thousands of records does not
// search the drawing for each one. With ID_Current at 10 the table has 11 slots, 0 to 10; IDs
// without a figure stay null, and a null plot leaves the index invalid.
void TFigureIDIndex::Build(TPlotCtl* p) {
    Invalidate();
    if (!p)
        return;
    FByID.assign(size_t(p->ID_Current) + 1, nullptr);
    auto put = [this](THeader* h) {
        if (h->HeaderID < FByID.size())
            FByID[h->HeaderID] = h;
    };
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            put(h);
            // Sub-figures can be restored too, so they get slots of their own. Pieces flagged
            // bNotFree are left out: ReplaceFigureData frees such pieces in the middle of a step,
            // and their entries would then dangle.
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                if (!s->bNotFree)
                    put(s);
        }
    // The state the table was built from is noted last, when the table is complete.
    FPlot = p;
    FIDCount = p->ID_Current;
    FFreed = FreedFigureCount();
}

// Picks the index for this step: the manager's shared one, which can serve several steps in a row,
// or the item's own when it runs without a manager. It is rebuilt only when it no longer fits the
// plot.
void TUndoItem::BeginStep() {
    FIndex = FSharedIndex ? FSharedIndex : &FOwnIndex;
    TPlotCtl* p = Plot();
    if (!FIndex->ValidFor(p))
        FIndex->Build(p);
}

// The item's own table is dropped at once, because nobody tells a lone item about figures freed
// between its steps. The shared one is kept, as the manager invalidates it when a command is
// recorded.
void TUndoItem::EndStep() noexcept {
    if (FIndex == &FOwnIndex)
        FOwnIndex.Invalidate();
    FIndex = nullptr;
}

// Restores a selection mark and keeps the window's select list in step with it. The costly list
// work is only flagged here; Undo and Redo do it once after all records, so thousands of figures
// cost one sort and one purge.
void TUndoItem::SetSelect(THeader* h, uint8_t nAlign, int32_t nIdx) {
    if (h->GetAlign(nIdx) == nAlign)
        return;
    THeaderList* list = SelectList();
    if (!list) {
        // Without a select list the mark on the figure is all there is to restore.
        h->SetAlign(nAlign, nIdx);
        return;
    }
    if (nAlign != 0) {
        list->Add2(h, nIdx);
        FSortSelectList = true;
        return;
    }
    // The mark goes at once; the list drops every unmarked entry in one
    // pass when the restore ends.
    h->SetAlign(0, nIdx);
    FPurgeUnselected = true;
}

// Resets what the last step left behind, runs the item's DoUndo with the figure index open, and
// then settles the select list.
void TUndoItem::Undo() {
    FTouched.clear();
    FTouchedMany = false;
    FSortSelectList = false;
    FPurgeUnselected = false;
    // Must be decided before DoUndo, which fills the redo records. Later undos of the same item
    // find redo data and do not capture again.
    FFirstTimeUndo = GetRedoCount() == 0;
    BeginStep();
    // Closes the index also when DoUndo raises, so FIndex never outlives the step.
    const TScopeRestore end([this] { EndStep(); });
    DoUndo();
    if (THeaderList* list = SelectList()) {
        if (FSortSelectList)
            list->Sort();
        if (FPurgeUnselected)
            list->RemoveUnselected();
    }
}

// The counterpart of Undo without any capture: the redo records were taken during the first undo,
// so redoing an item that was never undone has nothing to restore.
void TUndoItem::Redo() {
    FTouched.clear();
    FTouchedMany = false;
    FSortSelectList = false;
    FPurgeUnselected = false;
    BeginStep();
    const TScopeRestore end([this] { EndStep(); });
    DoRedo();
    if (THeaderList* list = SelectList()) {
        if (FSortSelectList)
            list->Sort();
        if (FPurgeUnselected)
            list->RemoveUnselected();
    }
}

// ---------------------------------------------------------------------------
// Batches

template <class TItem> TCloudBatch<TItem>& TBatchedUndoItem<TItem>::UndoBatch(THeader* h) {
    // Gives the cloud's batch and makes it on first use. InitBatch runs at that moment, so values
    // of the cloud as a whole are captured with its first point and must not have been changed by
    // the command before then.
    auto& slot = FCloudUndo[h->HeaderID];
    if (!slot) {
        slot = std::make_unique<TCloudBatch<TItem>>(h->HeaderID, Cloud(h) ? Cloud(h)->nN : 0);
        InitBatch(h, *slot);
        // The order in which the clouds were first recorded; undo and redo both walk this list,
        // not the map.
        FBatchOrder.push_back(h->HeaderID);
    }
    return *slot;
}

template <class TItem> void TBatchedUndoItem<TItem>::UndoBatches() {
    // Asked once, ahead of the loop: the first cloud captured fills FCloudRedo, and a test inside
    // the loop would then skip the capture for the remaining clouds.
    const bool capture = this->FFirstTimeUndo && FCloudRedo.empty();
    for (uint32_t id : FBatchOrder) {
        THeader* h = this->GetHeaderByID(id);
        auto it = FCloudUndo.find(id);
        if (!h || it == FCloudUndo.end())
            continue;
        const TCloudBatch<TItem>& ub = *it->second;
        // The redo batch takes the present state of the same points in the same order. It has to
        // be complete before PrepareBatch and RestorePoint write the old state over it.
        if (capture) {
            auto rb = std::make_unique<TCloudBatch<TItem>>(id, 0);
            InitBatch(h, *rb);
            rb->SetCapacity(ub.Count());
            for (int32_t i = 0; i < ub.Count(); ++i)
                rb->AddCapture(CapturePoint(h, ub.GetItem(i).nIdx));
            FCloudRedo[id] = std::move(rb);
        }
        PrepareBatch(h, ub);
        // Points whose index has gone out of the cloud's range are passed over; the others are
        // still restored.
        for (int32_t i = 0; i < ub.Count(); ++i)
            if (ValidPoint(h, ub.GetItem(i).nIdx))
                RestorePoint(h, ub.GetItem(i));
    }
}

// Uses the batches captured by the first undo. A cloud that was missing at that time has no redo
// batch and is skipped, as is one that is gone now.
template <class TItem> void TBatchedUndoItem<TItem>::RedoBatches() {
    for (uint32_t id : FBatchOrder) {
        THeader* h = this->GetHeaderByID(id);
        auto it = FCloudRedo.find(id);
        if (!h || it == FCloudRedo.end())
            continue;
        const TCloudBatch<TItem>& rb = *it->second;
        PrepareBatch(h, rb);
        for (int32_t i = 0; i < rb.Count(); ++i)
            if (ValidPoint(h, rb.GetItem(i).nIdx))
                RestorePoint(h, rb.GetItem(i));
    }
}

// The member templates are defined in this source only, so each cloud item type needs its
// instantiation here; a new one without a line of its own would fail to link.
template class TBatchedUndoItem<TDeleteCloudItem>;
template class TBatchedUndoItem<TSelectCloudItem>;
template class TBatchedUndoItem<TMoveCloudItem>;
template class TBatchedUndoItem<TPropCloudItem>;

// ---------------------------------------------------------------------------
// TViewPosUndo

void TViewPosUndo::AddUndoHead(void* lpData, int32_t) {
    if (lpData)
        FUndo.push_back(*static_cast<const TSetViewAngle*>(lpData));
}

void TViewPosUndo::DoUndo() {
    if (FUndo.empty() || !FmIF)
        return;
    // The present view is kept before SetViewAngle replaces it. Only the first recorded view is
    // ever restored, so further views recorded in the same item have no effect.
    TPlotCtl* p = Plot();
    if (FFirstTimeUndo && p && p->lpViewAngle[0])
        FRedo.push_back(*p->lpViewAngle[0]);
    FmIF->SetViewAngle(FUndo[0]);
}

void TViewPosUndo::DoRedo() {
    if (!FRedo.empty() && FmIF)
        FmIF->SetViewAngle(FRedo[0]);
}

// ---------------------------------------------------------------------------
// TLayerUndo

TLayerUndo::TRec TLayerUndo::Capture(const TSetLayer* layer) const {
    // The layer is found by its address, so the caller must pass the plot's own entry and not a
    // copy of it. No plot, a null layer or an address outside the table raises EKelError, and
    // nothing is recorded.
    TPlotCtl* p = Plot();
    if (p && layer)
        for (int32_t i = 0; i < kLayerCount; ++i)
            if (p->lpLayer[i] == layer)
                return {i, *layer};
    throw EKelError("TLayerUndo:DoGetUndoData");
}

void TLayerUndo::AddUndoHead(void* lpData, int32_t) {
    FUndo.push_back(Capture(static_cast<const TSetLayer*>(lpData)));
}

void TLayerUndo::DoUndo() {
    TPlotCtl* p = Plot();
    if (!p)
        return;
    for (const TRec& r : FUndo) {
        TSetLayer* layer = p->lpLayer[r.LayerIdx];
        // kReservedSlot marks a slot without pointing to a layer record, so it must not be read or
        // written through. An undone layer that is skipped gets no redo record either.
        if (!layer || layer == kReservedSlot)
            continue;
        if (FFirstTimeUndo)
            FRedo.push_back({r.LayerIdx, *layer});
        *layer = r.Layer;
    }
}

void TLayerUndo::DoRedo() {
    TPlotCtl* p = Plot();
    if (!p)
        return;
    for (const TRec& r : FRedo) {
        TSetLayer* layer = p->lpLayer[r.LayerIdx];
        if (layer && layer != kReservedSlot)
            *layer = r.Layer;
    }
}

// ---------------------------------------------------------------------------
// TDeleteUndo

namespace {
// Orders by figure first and by point index within it: (7, -1) comes before (7, 3), and that
// before (8, -1). The binary searches below rely on this order.
bool DeleteLess(const TDeleteUndoRec& a, const TDeleteUndoRec& b) noexcept {
    return a.HeaderID != b.HeaderID ? a.HeaderID < b.HeaderID : a.nIdx < b.nIdx;
}
} // namespace

TDeleteUndoRec TDeleteUndo::Capture(const THeader* h, int32_t nIdx) const {
    TDeleteUndoRec r{};
    r.HeaderID = h->HeaderID;
    r.nIdx = nIdx;
    // With a valid cloud point the visibility and the mark are those of the point; otherwise, also
    // for a cloud with index -1, they are those of the figure.
    const bool point = ValidPoint(h, nIdx);
    r.bPlot = point ? GetPoint(h, nIdx).bPlot : h->bPlot;
    r.nAlign = h->GetAlign(point ? nIdx : -1);
    r.bSxf = h->OrgSxfShape ? 1 : 0;
    r.bSxfDeleted = 0;
    return r;
}

// Finds the record of a figure by binary search, or gives -1. FUndo must be in DeleteLess order:
// AddUndoHead keeps it so, while records added by _AddUndoHead are in order only after Sort.
int32_t TDeleteUndo::IndexOfHead(const THeader* h, int32_t nIdx) const {
    if (!h)
        return -1;
    TDeleteUndoRec key{};
    key.HeaderID = h->HeaderID;
    // For kinds other than clouds the index is ignored: the key starts at the figure's first
    // possible record and the loop takes the first one with its ID.
    key.nIdx = h->nType == BREL_POINTCLOUD ? nIdx : -1;
    auto it = std::lower_bound(FUndo.begin(), FUndo.end(), key, DeleteLess);
    for (; it != FUndo.end() && it->HeaderID == h->HeaderID; ++it)
        if (h->nType != BREL_POINTCLOUD || it->nIdx == nIdx)
            return static_cast<int32_t>(it - FUndo.begin());
    return -1;
}

// Records one figure, or one point of a cloud, before it is deleted. An index that names no point
// is dropped silently. A figure already recorded keeps its first record, which holds the state
// from before the command.
void TDeleteUndo::AddUndoHead(void* lpData, int32_t nIdx) {
    auto* h = static_cast<THeader*>(lpData);
    if (!h)
        return;
    if (h->nType == BREL_POINTCLOUD && nIdx != -1) {
        if (ValidPoint(h, nIdx))
            UndoBatch(h).TryAdd(nIdx, CapturePoint(h, nIdx));
        return;
    }
    if (IndexOfHead(h, nIdx) >= 0)
        return;
    const TDeleteUndoRec r = Capture(h, nIdx);
    FUndo.insert(std::upper_bound(FUndo.begin(), FUndo.end(), r, DeleteLess), r);
}

// The form for many figures: it appends without a search or an ordered insert, so duplicates can
// enter. Sort must follow before IndexOfHead or AddUndoHead is used on the list.
void TDeleteUndo::_AddUndoHead(THeader* h, int32_t nIdx) {
    if (!h)
        return;
    if (h->nType == BREL_POINTCLOUD && nIdx != -1) {
        if (ValidPoint(h, nIdx))
            UndoBatch(h).TryAdd(nIdx, CapturePoint(h, nIdx));
        return;
    }
    FUndo.push_back(Capture(h, nIdx));
}

void TDeleteUndo::Sort() {
    // The stable sort keeps records with equal keys in the order they were added, so the erase
    // that follows keeps the earliest. Figures recorded as 5, 3, 5 become 3, 5 with the first
    // record of 5.
    std::stable_sort(FUndo.begin(), FUndo.end(), DeleteLess);
    FUndo.erase(std::unique(FUndo.begin(), FUndo.end(),
                            [](const TDeleteUndoRec& a, const TDeleteUndoRec& b) {
                                return a.HeaderID == b.HeaderID;
                            }),
                FUndo.end());
}

void TDeleteUndo::Clear() {
    FCloudUndo.clear();
    FCloudRedo.clear();
    FBatchOrder.clear();
    FUndo.clear();
    FRedo.clear();
}

// Puts visibility and selection back on the figure, or on the single point when the recorded index
// is valid. The deleted figure itself is still in the drawing; only its bPlot says whether it
// shows.
void TDeleteUndo::Restore(THeader* h, const TDeleteUndoRec& r) {
    Touch(h);
    SetHeaderPlot(h, r.bPlot != 0, ValidPoint(h, r.nIdx) ? r.nIdx : -1);
    SetSelect(h, r.nAlign, ValidPoint(h, r.nIdx) ? r.nIdx : -1);
}

TDeleteCloudItem TDeleteUndo::CapturePoint(THeader* h, int32_t idx) {
    const TPointXColor p = GetPoint(h, idx);
    return {idx, p.bPlot, p.nAlign};
}

void TDeleteUndo::RestorePoint(THeader* h, const TDeleteCloudItem& item) {
    // The points of one cloud are restored in a row, so comparing with the last touched figure is
    // enough to touch the cloud once and not once per point.
    if (FTouched.empty() || FTouched.back() != h)
        Touch(h);
    TPointXColor pt = GetPoint(h, item.nIdx);
    pt.bPlot = item.bPlot;
    // Written before the mark is dealt with: the copy still holds the present nAlign, and storing
    // it later would undo the change of selection.
    PutPoint(h, item.nIdx, pt);
    if (h->GetAlign(item.nIdx) == item.nAlign)
        return;
    if (item.nAlign != 0) {
        SetSelect(h, item.nAlign, item.nIdx);
    } else {
        h->SetAlign(0, item.nIdx);
        FPurgeUnselected = true;
    }
}

void TDeleteUndo::DoUndo() {
    for (const TDeleteUndoRec& r : FUndo) {
        THeader* h = GetHeaderByID(r.HeaderID);
        if (!h)
            continue;
        if (FFirstTimeUndo && FCloudRedo.empty())
            FRedo.push_back(Capture(h, r.nIdx));
        // Follows the capture, so the redo record holds the state as the command left it.
        Restore(h, r);
    }
    UndoBatches();
}

void TDeleteUndo::DoRedo() {
    for (const TDeleteUndoRec& r : FRedo)
        if (THeader* h = GetHeaderByID(r.HeaderID))
            Restore(h, r);
    RedoBatches();
}

// ---------------------------------------------------------------------------
// TSelectUndo

void TSelectUndo::AddUndoHead(void* lpData, int32_t nIdx) {
    auto* h = static_cast<THeader*>(lpData);
    if (!h)
        return;
    // A cloud with index -1 is recorded as a figure, with the mark of the whole; any other index
    // goes to the cloud's batch if it names a point.
    if (h->nType == BREL_POINTCLOUD && nIdx != -1) {
        if (ValidPoint(h, nIdx))
            UndoBatch(h).TryAdd(nIdx, CapturePoint(h, nIdx));
        return;
    }
    FUndo.push_back({h->HeaderID, h->GetAlign(-1), -1});
}

void TSelectUndo::Clear() {
    FCloudUndo.clear();
    FCloudRedo.clear();
    FBatchOrder.clear();
    FUndo.clear();
    FRedo.clear();
}

// Only the mark is kept, since a selection changes nothing else in a point.
TSelectCloudItem TSelectUndo::CapturePoint(THeader* h, int32_t idx) {
    return {idx, GetPoint(h, idx).nAlign};
}

// Writes the mark alone and does not touch the figure, whose place and looks are unchanged by a
// selection.
void TSelectUndo::RestorePoint(THeader* h, const TSelectCloudItem& item) {
    if (h->GetAlign(item.nIdx) == item.nAlign)
        return;
    if (item.nAlign != 0) {
        SetSelect(h, item.nAlign, item.nIdx);
    } else {
        h->SetAlign(0, item.nIdx);
        FPurgeUnselected = true;
    }
}

void TSelectUndo::DoUndo() {
    // Decided once for all records, so every figure restored by this undo also gets its redo
    // record.
    const bool capture = FFirstTimeUndo && FCloudRedo.empty();
    for (const TSelectUndoRec& r : FUndo) {
        THeader* h = GetHeaderByID(r.HeaderID);
        if (!h)
            continue;
        if (capture)
            FRedo.push_back({h->HeaderID, h->GetAlign(-1), -1});
        SetSelect(h, r.nAlign, -1);
    }
    UndoBatches();
}

void TSelectUndo::DoRedo() {
    for (const TSelectUndoRec& r : FRedo)
        if (THeader* h = GetHeaderByID(r.HeaderID))
            SetSelect(h, r.nAlign, -1);
    RedoBatches();
}

// ---------------------------------------------------------------------------
// TMovePntUndo

TMovePntUndo::~TMovePntUndo() {
    Clear();
}

// The record owns its copied data but does not free it by itself. Copies of a TRec share the
// pointer, so the data is released only through here, and the pointer is cleared to keep a second
// call harmless.
void TMovePntUndo::Free(TRec& r) noexcept {
    if (r.Data)
        FreeFigureData(r.nType, r.Data);
    r.Data = nullptr;
}

void TMovePntUndo::Clear() {
    FCloudUndo.clear();
    FCloudRedo.clear();
    FBatchOrder.clear();
    for (TRec& r : FUndo)
        Free(r);
    for (TRec& r : FRedo)
        Free(r);
    FUndo.clear();
    FRedo.clear();
}

TMovePntUndo::TRec TMovePntUndo::Capture(THeader* h, int32_t nIdx) {
    // A kind without a stored form of its points cannot be restored: it is
    // refused here, before the caller changes the figure.
    if (!IsMovePntKind(h->nType))
        throw EKelError("TMovePntUndo.UndoHead: 図形要素の実装忘れ");
    TRec r;
    r.nType = h->nType;
    r.ID = h->HeaderID;
    r.nAlign = h->GetAlign(-1);
    r.nAllowZ = h->GetAllowZ(-1);
    r.nIdx = nIdx;
    // A full copy of the data record, so the command may change or replace the figure's own record
    // freely. nType is kept beside it because both copying and freeing the data depend on the
    // kind.
    r.Data = CopyFigureData(h->nType, h->lpData);
    r.Supported = true;
    r.bValidSxfShape = h->OrgSxfShape != nullptr;
    r.SxfHState = ShapeState(h);
    r.SxfHeights = ShapeHeights(h);
    return r;
}

void TMovePntUndo::AddUndoHead(void* lpData, int32_t nIdx) {
    auto* h = static_cast<THeader*>(lpData);
    if (!h)
        return;
    if (h->nType == BREL_POINTCLOUD) {
        // Raises for a cloud without a valid point index, unlike the delete and select items,
        // which drop such a call: moving is recorded point by point only.
        RequirePoint(h, nIdx, "TMovePntUndo");
        UndoBatch(h).TryAdd(nIdx, CapturePoint(h, nIdx));
        return;
    }
    FUndo.push_back(Capture(h, nIdx));
}

// The record's data is copied and not handed over, because the same record serves each later undo
// or redo. The figure may also return to another kind, for instance when the command turned it
// from one kind into another.
void TMovePntUndo::Restore(THeader* h, const TRec& r) {
    if (!r.Supported)
        throw EKelError("TMovePntUndo.UndoHead: 図形要素の実装忘れ");
    // The copy is made first, so that a failure leaves the figure as it is.
    ReplaceFigureData(Plot(), h, r.nType, CopyFigureData(r.nType, r.Data));
    // Marks the figure for the rectangle and index update that follows the step; ReplaceFigureData
    // has taken it out of the area index.
    Touch(h);
    h->SetAllowZ(r.nAllowZ, -1);
    SetSelect(h, r.nAlign, -1);
    RestoreShapeHeightState(h, r.bValidSxfShape, r.SxfHState);
    RestoreShapeHeights(h, r.bValidSxfShape, r.SxfHeights);
}

TMoveCloudItem TMovePntUndo::CapturePoint(THeader* h, int32_t idx) {
    const TPointXColor p = GetPoint(h, idx);
    return {idx, p.nAlign, p.Pnt, p.nColor, p.nAllowZ};
}

// Position, colour and height permission come from the record, the other fields from the point as
// it is now. The point is stored before SetSelect, or the copy's older mark would overwrite the
// restored one.
void TMovePntUndo::RestorePoint(THeader* h, const TMoveCloudItem& item) {
    if (FTouched.empty() || FTouched.back() != h)
        Touch(h);
    TPointXColor p = GetPoint(h, item.nIdx);
    p.Pnt = item.Pnt;
    p.nColor = item.nColor;
    p.nAllowZ = static_cast<uint16_t>(item.nAllowZ);
    PutPoint(h, item.nIdx, p);
    SetSelect(h, item.nAlign, item.nIdx);
}

void TMovePntUndo::DoUndo() {
    const bool capture = FFirstTimeUndo && FCloudRedo.empty();
    for (const TRec& r : FUndo) {
        THeader* h = GetHeaderByID(r.ID);
        if (!h)
            continue;
        // Captures with the same index as the undo record and before Restore replaces the data.
        if (capture)
            FRedo.push_back(Capture(h, r.nIdx));
        Restore(h, r);
    }
    UndoBatches();
}

void TMovePntUndo::DoRedo() {
    for (const TRec& r : FRedo)
        if (THeader* h = GetHeaderByID(r.ID))
            Restore(h, r);
    RedoBatches();
}

// ---------------------------------------------------------------------------
// TTextUndo

void TTextUndo::Clear() {
    for (auto* list : {&FUndo, &FRedo}) {
        for (TRec& r : *list)
            if (r.Data)
                FreeFigureData(r.Head.nType, r.Data);
        list->clear();
    }
}

TTextUndo::TRec TTextUndo::Capture(THeader* h) {
    TRec r;
    r.Data = CopyFigureData(h->nType, h->lpData);
    // The header is copied as a plain value, and the pointers that still belong to the live figure
    // are then cleared, so the record owns nothing but its data copy and cannot lead into lists
    // that change later.
    r.Head = *h;
    r.Head.lpData = r.Data;
    r.Head.SFigLocList = nullptr;
    r.Head.lpSubHeader = nullptr;
    r.Head.lpNext = nullptr;
    r.Head.OrgSxfShape = nullptr;
    // The feature's text is kept apart from the figure's data, and the flag says whether there was
    // one to read; without it Restore leaves the feature alone.
    r.HasFeature = ReadSxfFeatureText(h, r.Feature);
    return r;
}

void TTextUndo::AddUndoHead(void* lpData, int32_t) {
    if (auto* h = static_cast<THeader*>(lpData))
        FUndo.push_back(Capture(h));
}

void TTextUndo::Restore(THeader* h, const TRec& r) {
    // Copied ahead of any assignment to the figure, so a failed copy leaves its attributes
    // untouched. ReplaceFigureData then takes ownership of the copy.
    void* data = CopyFigureData(r.Head.nType, r.Data);
    h->bPlot = r.Head.bPlot;
    h->nAllowZ = r.Head.nAllowZ;
    h->nAttr = r.Head.nAttr;
    h->nColor = r.Head.nColor;
    h->nLayer = r.Head.nLayer;
    ReplaceFigureData(Plot(), h, r.Head.nType, data);
    if (r.HasFeature)
        WriteSxfFeatureText(h, r.Feature);
    Touch(h);
}

void TTextUndo::DoUndo() {
    for (const TRec& r : FUndo) {
        THeader* h = GetHeaderByID(r.Head.HeaderID);
        if (!h)
            continue;
        if (FFirstTimeUndo)
            FRedo.push_back(Capture(h));
        Restore(h, r);
    }
}

void TTextUndo::DoRedo() {
    for (const TRec& r : FRedo)
        if (THeader* h = GetHeaderByID(r.Head.HeaderID))
            Restore(h, r);
}

// ---------------------------------------------------------------------------
// TShapePropUndo

void TShapePropUndo::Clear() {
    FCloudUndo.clear();
    FCloudRedo.clear();
    FBatchOrder.clear();
    FUndo.clear();
    FRedo.clear();
}

TShapePropUndo::TRec TShapePropUndo::Capture(THeader* h, int32_t nIdx) const {
    TRec r;
    r.HeaderID = h->HeaderID;
    r.nAlign = h->GetAlign(-1);
    r.nLayer = h->nLayer;
    r.nAttr = h->nAttr;
    r.nColor = h->GetColor(-1);
    r.nAllowZ = h->GetAllowZ(-1);
    r.nIdx = nIdx;
    r.bValidSxf = h->OrgSxfShape != nullptr;
    if (const TSFigShape* s = h->OrgSxfShape; s && s->lpStruct) {
        const int32_t kind =
            SxfFeatureNameToType(std::string_view(s->FeatureName, strnlen(s->FeatureName, 256)));
        r.SxfLayer = GetFeatureLayer(kind, s->lpStruct);
        r.SxfLineType = GetFeatureLineType(kind, s->lpStruct);
        r.SxfFont = GetFeatureFont(kind, s->lpStruct);
        r.SxfColor = GetFeatureColor(kind, s->lpStruct);
    }
    r.SxfHState = ShapeState(h);
    // Heights of the figure as a whole, so index -1 is used here and in Restore; cloud points
    // carry their height in the batch item.
    r.ZValues = GetHeaderZValues(h, -1);
    r.SxfHeights = ShapeHeights(h);
    r.bSxfHeights = !r.SxfHeights.empty();
    return r;
}

void TShapePropUndo::AddUndoHead(void* lpData, int32_t nIdx) {
    auto* h = static_cast<THeader*>(lpData);
    if (!h)
        return;
    if (h->nType == BREL_POINTCLOUD) {
        RequirePoint(h, nIdx, "TShapePropUndo");
        UndoBatch(h).TryAdd(nIdx, CapturePoint(h, nIdx));
        return;
    }
    FUndo.push_back(Capture(h, nIdx));
}

// Restores the figure's attributes first, then the matching values in its feature record, and last
// the shape's own height data. Selection goes through SetSelect so that the select list follows.
void TShapePropUndo::Restore(THeader* h, const TRec& r) {
    Touch(h);
    h->nLayer = static_cast<uint16_t>(r.nLayer);
    h->nAttr = static_cast<int16_t>(r.nAttr);
    h->SetColor(r.nColor, -1);
    h->SetAllowZ(r.nAllowZ, -1);
    SetSelect(h, r.nAlign, -1);
    SetHeaderZValues(h, -1, r.ZValues);
    if (TSFigShape* s = h->OrgSxfShape; r.bValidSxf && s && s->lpStruct) {
        const int32_t kind =
            SxfFeatureNameToType(std::string_view(s->FeatureName, strnlen(s->FeatureName, 256)));
        // A negative value means that none was captured, so the feature keeps what it has now; the
        // same holds for the three values below.
        if (r.SxfLayer >= 0)
            SetFeatureLayer(kind, s->lpStruct, r.SxfLayer);
        if (r.SxfLineType >= 0)
            SetFeatureLineType(kind, s->lpStruct, r.SxfLineType);
        if (r.SxfFont >= 0)
            SetFeatureFont(kind, s->lpStruct, r.SxfFont);
        if (r.SxfColor >= 0)
            SetFeatureColor(kind, s->lpStruct, r.SxfColor);
    }
    // The shape's own state and heights come back as they were captured,
    // not as derived from the figure's Z.
    RestoreShapeHeightState(h, r.bValidSxf, r.SxfHState);
    RestoreShapeHeights(h, r.bValidSxf && r.bSxfHeights, r.SxfHeights);
}

TPropCloudItem TShapePropUndo::CapturePoint(THeader* h, int32_t idx) {
    const TPointXColor p = GetPoint(h, idx);
    return {idx, p.nAlign, p.nColor, p.Pnt.dZ, p.nAllowZ};
}

// Layer, attribute and height permission belong to the cloud and not to a point, so the batch
// holds them once. The redo batch takes them the same way, ahead of PrepareBatch.
void TShapePropUndo::InitBatch(THeader* h, TCloudBatch<TPropCloudItem>& b) {
    b.nLayerNo = h->nLayer;
    b.nAttr = h->nAttr;
    b.nAllowZ = h->nAllowZ;
}

// Runs once per cloud before its points and writes back what InitBatch captured.
void TShapePropUndo::PrepareBatch(THeader* h, const TCloudBatch<TPropCloudItem>& b) {
    h->nLayer = static_cast<uint16_t>(b.nLayerNo);
    h->nAttr = static_cast<int16_t>(b.nAttr);
    h->nAllowZ = b.nAllowZ;
}

// The height goes in through a copy of the point, while colour and height permission go through
// the figure's setters. The copy is stored first, since it still carries the old values of those
// fields.
void TShapePropUndo::RestorePoint(THeader* h, const TPropCloudItem& item) {
    if (FTouched.empty() || FTouched.back() != h)
        Touch(h);
    TPointXColor p = GetPoint(h, item.nIdx);
    p.Pnt.dZ = item.dZ;
    PutPoint(h, item.nIdx, p);
    h->SetColor(item.nColorNo, item.nIdx);
    h->SetAllowZ(item.nAllowZ, item.nIdx);
    SetSelect(h, item.nAlign, item.nIdx);
}

void TShapePropUndo::DoUndo() {
    const bool capture = FFirstTimeUndo && FCloudRedo.empty();
    for (const TRec& r : FUndo) {
        THeader* h = GetHeaderByID(r.HeaderID);
        if (!h)
            continue;
        if (capture)
            FRedo.push_back(Capture(h, r.nIdx));
        Restore(h, r);
    }
    UndoBatches();
}

void TShapePropUndo::DoRedo() {
    for (const TRec& r : FRedo)
        if (THeader* h = GetHeaderByID(r.HeaderID))
            Restore(h, r);
    RedoBatches();
}

// ---------------------------------------------------------------------------
// THeightUndo

THeightUndo::TRec THeightUndo::CaptureFigure(THeader* h, int32_t nIdx) const {
    TRec r;
    r.nType = static_cast<int32_t>(h->nType);
    r.HeaderID = h->HeaderID;
    r.nAlign = h->GetAlign(nIdx);
    r.nAllowZ = h->GetAllowZ(nIdx);
    r.nIdx = nIdx;
    r.ZValues = GetHeaderZValues(h, nIdx);
    r.bValidSxf = h->OrgSxfShape != nullptr;
    r.SxfHState = ShapeState(h);
    r.SxfHeights = ShapeHeights(h);
    r.bSxfHeights = !r.SxfHeights.empty();
    return r;
}

void THeightUndo::AddUndoHead(void* lpData, int32_t nIdx) {
    auto* h = static_cast<THeader*>(lpData);
    if (!h)
        return;
    RequirePoint(h, nIdx, "THeightUndo");
    // The point index counts only for a cloud; other figures are recorded whole with -1.
    FUndo.push_back(CaptureFigure(h, h->nType == BREL_POINTCLOUD ? nIdx : -1));
}

THeightUndo::TRec THeightUndo::CaptureMesh(TDwaDelaunay& mesh, int32_t soilIdx, int32_t meshIdx) const {
    TRec r;
    // Marks a mesh record, which RestoreList tells from a figure record by this value. Only vertex
    // heights are stored, in vertex order; positions and faces are not part of this item.
    r.nType = -1;
    r.SoilIdx = soilIdx;
    r.MeshIdx = meshIdx;
    const int n = mesh.VertexCount();
    r.ZValues.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        r.ZValues[size_t(i)] = mesh.GetVertex(i)->z;
    return r;
}

void THeightUndo::AddUndoMesh(TDwaDelaunay& mesh, int32_t soilIdx, int32_t meshIdx) {
    // Tells the manager to make the surface's figures again after the step, as they are built from
    // the mesh heights.
    FRemakeTin = true;
    FUndo.push_back(CaptureMesh(mesh, soilIdx, meshIdx));
}

void THeightUndo::AddRedoMesh(TDwaDelaunay& mesh, int32_t soilIdx, int32_t meshIdx) {
    FRedo.push_back(CaptureMesh(mesh, soilIdx, meshIdx));
}

// A negative soilIdx designates the surface file's own mesh list, otherwise the mesh list of that
// soil layer. Null when there is no surface file or an index no longer exists, and the caller then
// skips the record.
TDwaDelaunay* THeightUndo::FindMesh(int32_t soilIdx, int32_t meshIdx) const {
    TLuxFile* lux = FmIF ? FmIF->GetLux() : nullptr;
    if (!lux)
        return nullptr;
    try {
        if (soilIdx < 0)
            return &lux->MeshList().GetItems(meshIdx);
        return &lux->SoilList().GetItems(soilIdx).GetItems(meshIdx);
    } catch (const EKelError&) {
        return nullptr; // the mesh is gone
    }
}

// Serves both directions. Capture may be set only when the list is FUndo, because it appends to
// FRedo while the list is being walked.
void THeightUndo::RestoreList(std::vector<TRec>& list, bool capture) {
    for (size_t k = 0; k < list.size(); ++k) {
        const TRec& r = list[k];
        if (r.nType == -1) {
            TDwaDelaunay* mesh = FindMesh(r.SoilIdx, r.MeshIdx);
            if (!mesh)
                continue;
            if (capture)
                AddRedoMesh(*mesh, r.SoilIdx, r.MeshIdx);
            // Heights match vertices by position only, so a mesh with another vertex count gets
            // the common part: 100 stored heights on a mesh of 120 vertices change the first 100.
            const int n = std::min<int>(mesh->VertexCount(), static_cast<int>(r.ZValues.size()));
            for (int i = 0; i < n; ++i)
                mesh->GetVertex(i)->z = list[k].ZValues[size_t(i)];
            continue;
        }
        THeader* h = GetHeaderByID(r.HeaderID);
        if (!h)
            continue;
        if (capture)
            FRedo.push_back(CaptureFigure(h, r.nIdx));
        const TRec& rr = list[k];
        Touch(h);
        SetHeaderZValues(h, rr.nIdx, rr.ZValues);
        h->SetAllowZ(rr.nAllowZ, rr.nIdx);
        SetSelect(h, rr.nAlign, rr.nIdx);
        RestoreShapeHeightState(h, rr.bValidSxf, rr.SxfHState);
        RestoreShapeHeights(h, rr.bValidSxf && rr.bSxfHeights, rr.SxfHeights);
    }
}

void THeightUndo::DoUndo() {
    RestoreList(FUndo, FFirstTimeUndo);
}

void THeightUndo::DoRedo() {
    RestoreList(FRedo, false);
}

// ---------------------------------------------------------------------------
// TLuHViewUndo

void TLuHViewUndo::AddUndoHead(void* lpData, int32_t) {
    auto* lines = static_cast<TLuLineList*>(lpData);
    if (!lines)
        return;
    TMemoryStream s;
    lines->SaveToStream(s);
    // The lines are kept as their stream bytes, independent of the live list, which the command
    // may change or empty.
    FUndo.push_back(s.Bytes());
}

void TLuHViewUndo::DoUndo() {
    TLuLineList* lines = FmIF ? FmIF->GetHViewLines() : nullptr;
    if (!lines || FUndo.empty())
        return;
    if (FFirstTimeUndo) {
        TMemoryStream s;
        lines->SaveToStream(s);
        FRedo.push_back(s.Bytes());
    }
    // A new stream over the stored bytes starts at the beginning at each undo; UpdateLuLines then
    // makes the window follow the reloaded list.
    TMemoryStream s(FUndo[0]);
    lines->LoadFromStream(s);
    FmIF->UpdateLuLines();
}

void TLuHViewUndo::DoRedo() {
    TLuLineList* lines = FmIF ? FmIF->GetHViewLines() : nullptr;
    if (!lines || FRedo.empty())
        return;
    TMemoryStream s(FRedo[0]);
    lines->LoadFromStream(s);
    FmIF->UpdateLuLines();
}

// ---------------------------------------------------------------------------
// Surface-file items

TUndoStmItem::~TUndoStmItem() = default;

void TUndoStmItem::Clear() {
    FUndo.reset();
    FRedo.reset();
    FHasUndo = FHasRedo = false;
}

namespace {
// 8 << 20 is 8,388,608 bytes; below this size the pages are left to be made as they are written.
constexpr size_t kPopulatedStreamBytes = size_t(8) << 20;
} // namespace

// Writes the present state into a new stream. The size hint only saves regrowth and page faults;
// what the stream holds comes from SaveToStream alone.
std::unique_ptr<TMemoryStream> TUndoStmItem::Capture() {
    // Written into room made once.
    auto s = std::make_unique<TMemoryStream>();
    const size_t hint = StreamSizeHint();
    s->Reserve(static_cast<int64_t>(hint));
    // A surface's copy of tens of megabytes: its pages made in one go.
    if (hint >= kPopulatedStreamBytes)
        largeblock::Populate(s->Memory(), hint);
    SaveToStream(*s);
    return s;
}

// Takes the whole state on the first call and ignores both arguments. Later calls in the same
// command do nothing, since the data may already have been changed by then. Without a surface file
// nothing is recorded, and undo and redo do nothing.
void TUndoStmItem::AddUndoHead(void*, int32_t) {
    if (FHasUndo || !Lux())
        return;
    FUndo = Capture();
    FHasUndo = true;
}

void TUndoStmItem::DoUndo() {
    if (!FHasUndo || !Lux())
        return;
    // The redo stream is taken before the load replaces the data, and only once.
    if (FFirstTimeUndo && !FHasRedo) {
        FRedo = Capture();
        FHasRedo = true;
    }
    // The stream stands at its end after saving or an earlier load, so it is rewound for each use.
    FUndo->SetPosition(0);
    LoadFromStream(*FUndo);
}

void TUndoStmItem::DoRedo() {
    if (!FHasRedo || !Lux())
        return;
    FRedo->SetPosition(0);
    LoadFromStream(*FRedo);
}

namespace {

// The soil-layer definitions of the surface file as a block.
void SaveSoilItems(TStream& S, TLuxFile& lux) {
    WriteBlock(S, [&](TStream& b) {
        TLuSoilItemList list;
        list.MakeList(lux.SoilList());
        list.SaveToStream(b);
    });
}

} // namespace

TLuTinUndo::TLuTinUndo(IBrelInterface* mIF) : TUndoStmItem(mIF), FList(std::make_unique<TLuSoilItemList>()) {}
TLuTinUndo::~TLuTinUndo() = default;

// Writes three blocks: the surface-making information, the meshes and the soil-layer definitions.
// LoadFromStream must read them in this same order.
void TLuTinUndo::SaveToStream(TStream& S) {
    TLuxFile& lux = *Lux();
    WriteBlock(S, [&](TStream& b) {
        const std::vector<uint8_t> info = lux.ChunkBytes(__LU_MAKETIN_INFO__);
        if (!info.empty())
            b.WriteBuffer(info.data(), int64_t(info.size()));
    });
    // The surfaces in their compact forms: the copy is read back only here.
    WriteBlock(S, [&](TStream& b) { lux.MeshList().SaveToStream(b, true); });
    SaveSoilItems(S, lux);
}

// Estimates the bytes for Capture, with a sixty-fourth added as margin. One mesh of 1,000,000
// vertices and 2,000,000 triangles gives 65,536 + 1,024 + 24,000,000 + 24,000,000 = 48,066,560,
// and with the margin 48,817,600, which is above the limit for populating pages.
size_t TLuTinUndo::StreamSizeHint() {
    // In the compact forms a vertex takes 24 bytes and a triangle 12 (16
    // where the IDs are listed, 24 where some face is not a triangle),
    // besides the block heads, the names and the soil-layer definitions (a
    // little room for those). Where the IDs are listed the stream grows past
    // the room.
    size_t n = 65536;
    TDwaDelaunayList& meshes = Lux()->MeshList();
    for (int i = 0; i < meshes.Count(); ++i) {
        TDwaDelaunay& m = meshes.GetItems(i);
        const THalfEdgeTIN& t = m.Tin();
        n += 1024 + 24 * size_t(m.VertexCount()) +
             (t.TriangleCount() == size_t(t.FaceCount()) ? 12 : 24) * size_t(t.FaceCount());
    }
    return n + n / 64;
}

void TLuTinUndo::LoadFromStream(TStream& S) {
    TLuxFile& lux = *Lux();
    ReadBlock(S, [&](TStream& b) {
        std::vector<uint8_t> info(size_t(b.Size() - b.Position()));
        if (!info.empty())
            b.ReadBuffer(info.data(), int64_t(info.size()));
        // Called for an empty block too, so information that the command added is cleared again
        // when there was none before.
        lux.SetChunkBytes(__LU_MAKETIN_INFO__, info);
    });
    // The flag must match the one used for saving, as it selects the compact form. The meshes have
    // to be back before the soil layers are rebuilt, because the rebuild works from them.
    ReadBlock(S, [&](TStream& b) { lux.MeshList().LoadFromStream(b, true); });
    ReadBlock(S, [&](TStream& b) { FList->LoadFromStream(b); });
    // The soil layers are made again from the restored definitions.
    FList->RebuildSoilLayers(lux.MeshList(), lux.SoilList());
}

void TLuContourUndo::SaveToStream(TStream& S) {
    TLuxFile& lux = *Lux();
    WriteBlock(S, [&](TStream& b) { lux.MakeContourInfo().SaveToStream(b); });
}

void TLuContourUndo::LoadFromStream(TStream& S) {
    TLuxFile& lux = *Lux();
    ReadBlock(S, [&](TStream& b) { lux.MakeContourInfo().LoadFromStream(b); });
}

TLuOffsetCopyUndo::TLuOffsetCopyUndo(IBrelInterface* mIF)
    : TUndoStmItem(mIF), FList(std::make_unique<TLuSoilItemList>()) {}
TLuOffsetCopyUndo::~TLuOffsetCopyUndo() = default;

// Keeps the soil-layer definitions only; the surface meshes are neither saved nor replaced, and
// the layers are rebuilt from the meshes present at the time of the step.
void TLuOffsetCopyUndo::SaveToStream(TStream& S) {
    SaveSoilItems(S, *Lux());
}

void TLuOffsetCopyUndo::LoadFromStream(TStream& S) {
    TLuxFile& lux = *Lux();
    ReadBlock(S, [&](TStream& b) { FList->LoadFromStream(b); });
    FList->RebuildSoilLayers(lux.MeshList(), lux.SoilList());
}

// ---------------------------------------------------------------------------
// TUndoManager

TUndoManager::TUndoManager(IBrelInterface* mIF) : FmIF(mIF) {
    // One place more than the default limit, because AddUndoData2 appends the new item before it
    // drops the oldest.
    FList.reserve(size_t(kDefaultMaxCount) + 1);
}

TUndoManager::~TUndoManager() {
    // Taken off first, because Clear ends with a Notify and the handler's owner may be going away
    // as well.
    OnUpdateUndo = nullptr;
    Clear(0);
}

// The one place that ties an event to its item class; a new event needs a case here, or recording
// it raises EKelError.
std::unique_ptr<TUndoItem> TUndoManager::CreateUndoItem(TUndoEvent Operate) {
    switch (Operate) {
    case ueViewPos:
        return std::make_unique<TViewPosUndo>(FmIF);
    case ueLayer:
        return std::make_unique<TLayerUndo>(FmIF);
    case ueDelete:
        return std::make_unique<TDeleteUndo>(FmIF);
    case ueMovePnt:
        return std::make_unique<TMovePntUndo>(FmIF);
    case ueText:
        return std::make_unique<TTextUndo>(FmIF);
    case ueProp:
        return std::make_unique<TShapePropUndo>(FmIF);
    case ueSelect:
        return std::make_unique<TSelectUndo>(FmIF);
    case ueHVLine:
        return std::make_unique<TLuHViewUndo>(FmIF);
    case ueHeights:
        return std::make_unique<THeightUndo>(FmIF);
    case ueMesh:
        return std::make_unique<TLuTinUndo>(FmIF);
    case ueContour:
        return std::make_unique<TLuContourUndo>(FmIF);
    case ueOffsetCopyInfo:
        return std::make_unique<TLuOffsetCopyUndo>(FmIF);
    default:
        throw EKelError("AddUndoData : Unknown Operate");
    }
}

// The returned item belongs to the history. The command fills it through the pointer, which must
// not be kept once another item is recorded or the history is cleared.
TUndoItem* TUndoManager::AddUndoData(TUndoEvent Operate) {
    return AddUndoData2(CreateUndoItem(Operate));
}

TUndoItem* TUndoManager::AddUndoData2(std::unique_ptr<TUndoItem> item) {
    if (!item)
        return nullptr;
    // Recording a new command ends the possibility of redo. With five items and FIdx at 3, items 3
    // and 4 go, the new one becomes item 3 and FIdx becomes 4.
    Clear(FIdx);
    // The command being recorded may add or free figures.
    FIndex.Invalidate();
    // Lets consecutive steps share one ID table instead of each item building its own.
    item->SetFigureIndex(&FIndex);
    FList.push_back(std::move(item));
    TUndoItem* added = FList.back().get();
    ++FIdx;
    FDropped.reset();
    // With a limit of 2 and a full history, a third item makes the count 3; the first is erased
    // and FIdx goes back from 3 to 2, so it still stands behind the newest item.
    if (Count() > FMaxCount) {
        // The oldest item goes. Where the history keeps none, that is the
        // one just added: it is kept aside until the next is recorded, so
        // that the command writes into a live item that no step reaches.
        if (FList.front().get() == added)
            FDropped = std::move(FList.front());
        FList.erase(FList.begin());
        --FIdx;
    }
    Notify();
    return added;
}

// Drops the items from fromIdx to the end, newest first; 0 empties the history. The value is
// clamped, so one beyond the end removes nothing.
void TUndoManager::Clear(int32_t fromIdx) {
    fromIdx = std::clamp(fromIdx, 0, Count());
    while (Count() > fromIdx)
        FList.pop_back();
    // The index never counts items that were not done.
    FIdx = std::min(FIdx, fromIdx);
    FIndex.Invalidate();
    Notify();
}

void TUndoManager::AfterStep(TUndoItem& item) {
    if (item.GetRemakeTin() && FmIF) {
        // Making the surface's figures again frees and adds headers, so the ID table must not be
        // used afterwards.
        FIndex.Invalidate();
        // A handler takes over the whole job; the two default calls run only when none is set.
        if (OnRemakeTin) {
            OnRemakeTin();
        } else {
            ClearTinPlotHeaders(FmIF);
            MakeTinPlotHeaders(FmIF);
        }
    }
    if (FmIF) {
        // Figures restored by a figure item get their rectangles and index
        // entries one by one; anything else recomputes the drawing's.
        if (item.FigureItem() && item.VisibilityOnly()) {
            // Shown or hidden again: rectangles and index entries stand.
        } else if (item.FigureItem() && !item.TouchedMany()) {
            FmIF->RegisterFigures(item.Touched());
        } else {
            FmIF->UpdateDRect();
        }
        FmIF->AllRedraw();
    }
    Notify();
}

void TUndoManager::Undo() {
    if (!CanUndo())
        return;
    // FIdx counts the items that are done, so after the decrement it is the index of the newest
    // done item: with three done items, undo runs item 2 and leaves FIdx at 2.
    --FIdx;
    TUndoItem& item = *FList[size_t(FIdx)];
    item.Undo();
    AfterStep(item);
}

void TUndoManager::Redo() {
    if (!CanRedo())
        return;
    // The item at FIdx is the first one undone. Raising the index afterwards makes it count as
    // done, ready for AfterStep's notification.
    TUndoItem& item = *FList[size_t(FIdx)];
    item.Redo();
    ++FIdx;
    AfterStep(item);
}

} // namespace kel
