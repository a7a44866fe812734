/*
 * Wraps the window's own undo item for figure points and keeps copies of the SXF shapes beside it.
 * Recording hands a figure to the inner item first and then copies its shape once. Undo and redo
 * run the inner item and afterwards write the copies into the live figures, found by HeaderID. The
 * copies for redo are taken at the first undo, while the shapes still stand as the command left
 * them.
 */
#include "engine/tools/SxfShapeUndo.h"

#include "engine/drawing/HeaderList.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/sxf/SxfFeature.h"

#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kel {

namespace {

// A copy of one figure's SXF shape as it stood.
struct TShapeCopy {
    uint32_t ID = 0;
    char FeatureName[sizeof(TSFigShape::FeatureName)] = {};
    int32_t FType = 0;
    // Freed by FreeCopy, not by a destructor. Moving a TShapeCopy leaves this pointer in the
    // source too, so the list entry is the one that must be freed.
    void* Record = nullptr;
    uint32_t HState = 0;
    std::vector<double> Heights;
};

void FreeCopy(TShapeCopy& c) noexcept {
    if (c.Record)
        FreeSxfFeatureKind(c.FType, c.Record);
    c.Record = nullptr;
}

// False when the shape's record is of no known kind (it cannot be copied).
bool CopyShape(const THeader* h, TShapeCopy& c) {
    const TSFigShape* s = h->OrgSxfShape;
    if (!s || (s->lpStruct && SxfFeatureRecordSize(s->FType) == 0))
        return false;
    c.ID = h->HeaderID;
    std::memcpy(c.FeatureName, s->FeatureName, sizeof c.FeatureName);
    c.FType = s->FType;
    c.HState = s->HState;
    if (s->HCount > 0 && s->dHeights)
        c.Heights.assign(s->dHeights, s->dHeights + s->HCount);
    if (s->lpStruct)
        CopySxfFeatureKind(s->FType, c.Record, s->lpStruct);
    return true;
}

// Writes fresh duplicates and leaves c untouched, so that the same copy serves again at the next
// undo or redo.
void RestoreShape(THeader* h, const TShapeCopy& c) {
    TSFigShape* s = h->OrgSxfShape;
    if (!s)
        return;
    // The copies are made first, so that a failure leaves the shape as it is.
    void* record = nullptr;
    if (c.Record)
        CopySxfFeatureKind(c.FType, record, c.Record);
    double* heights = nullptr;
    if (!c.Heights.empty()) {
        try {
            heights = static_cast<double*>(SxfAlloc(sizeof(double) * c.Heights.size()));
        } catch (...) {
            // The new record is not attached to the shape yet, so nothing else would free it.
            FreeSxfFeatureKind(c.FType, record);
            throw;
        }
        std::memcpy(heights, c.Heights.data(), sizeof(double) * c.Heights.size());
    }
    // The old record goes by the shape's present kind, which the command may have changed; FType
    // may be overwritten only after this.
    if (s->lpStruct)
        FreeSxfFeatureKind(s->FType, s->lpStruct);
    s->lpStruct = record;
    s->FType = c.FType;
    std::memcpy(s->FeatureName, c.FeatureName, sizeof c.FeatureName);
    SxfFree(s->dHeights);
    s->dHeights = heights;
    s->HCount = int32_t(c.Heights.size());
    s->HState = c.HState;
}

// The window's own item for the figures, with the shapes beside it.
class TSxfShapeUndo final : public TUndoItem {
public:
    TSxfShapeUndo(IBrelInterface* w, std::unique_ptr<TUndoItem> inner)
        : TUndoItem(w), FInner(std::move(inner)) {}
    ~TSxfShapeUndo() override { FreeShapes(); }

    bool FigureItem() const override { return FInner->FigureItem(); }
    bool GetRemakeTin() const override { return FInner->GetRemakeTin(); }
    int32_t GetRedoCount() const override { return FInner->RedoCount(); }
    int32_t GetUndoCount() const override { return FInner->UndoCount(); }
    int32_t IndexOfHead(const THeader* h, int32_t i) const override { return FInner->IndexOfHead(h, i); }
    void Clear() override {
        FInner->Clear();
        FreeShapes();
    }
    void AddUndoHead(void* lpData, int32_t nIdx) override {
        FInner->AddUndoHead(lpData, nIdx);
        auto* h = static_cast<THeader*>(lpData);
        // A figure selected by two of its points comes here twice: the inner item gets both
        // indexes, the shape is copied the first time only.
        if (!h || !h->OrgSxfShape || !FRecorded.insert(h->HeaderID).second)
            return;
        TShapeCopy c;
        if (CopyShape(h, c))
            FUndo.push_back(std::move(c));
    }

protected:
    void DoUndo() override {
        // The shapes as the command left them, for redo.
        if (FFirstTimeUndo) {
            FreeList(FRedo);
            for (const TShapeCopy& u : FUndo) {
                // A figure that is no longer found by its ID gets no redo copy.
                THeader* h = GetHeaderByID(u.ID);
                TShapeCopy c;
                if (h && CopyShape(h, c))
                    FRedo.push_back(std::move(c));
            }
        }
        Step(FUndo, [this] { FInner->Undo(); });
    }
    void DoRedo() override {
        Step(FRedo, [this] { FInner->Redo(); });
    }

private:
    template <class F> void Step(const std::vector<TShapeCopy>& shapes, F inner) {
        // The inner item takes over this item's figure index before it runs. The shapes follow it,
        // so that they are written over whatever it set in them.
        FInner->SetFigureIndex(FSharedIndex);
        inner();
        for (const TShapeCopy& c : shapes)
            if (THeader* h = GetHeaderByID(c.ID))
                RestoreShape(h, c);
        // The figures the window's item restored are those of this step.
        if (FInner->TouchedMany()) {
            FTouchedMany = true;
            std::vector<THeader*>().swap(FTouched);
        } else {
            for (THeader* h : FInner->Touched())
                Touch(h);
        }
    }
    static void FreeList(std::vector<TShapeCopy>& list) noexcept {
        for (TShapeCopy& c : list)
            FreeCopy(c);
        list.clear();
    }
    void FreeShapes() noexcept {
        FreeList(FUndo);
        FreeList(FRedo);
        // Without this, a figure recorded before Clear would be taken as known and its shape would
        // not be copied again.
        FRecorded.clear();
    }

    std::unique_ptr<TUndoItem> FInner;
    std::vector<TShapeCopy> FUndo, FRedo;
    std::unordered_set<uint32_t> FRecorded;
};

} // namespace

bool AddMovePntUndoWithSxf(IBrelInterface* w) {
    if (!w)
        return false;
    THeaderList* sel = w->GetHeaderList();
    TUndoManager* undo = w->GetUndoList();
    bool shapes = false;
    for (int32_t i = 0; sel && i < sel->Count() && !shapes; ++i)
        shapes = sel->Headers(i) && sel->Headers(i)->OrgSxfShape;
    if (!sel || !undo || !shapes)
        return w->AddUndoBuffer_SelectShape(ueMovePnt);
    // Filled completely before it joins the history: if recording throws, the item and its copies
    // are destroyed and the history stays as it was.
    auto item = std::make_unique<TSxfShapeUndo>(w, undo->CreateUndoItem(ueMovePnt));
    for (int32_t i = 0; i < sel->Count(); ++i)
        item->AddUndoHead(static_cast<void*>(sel->Headers(i)), sel->Items(i).nIdx);
    undo->AddUndoData2(std::move(item));
    return true;
}

} // namespace kel
