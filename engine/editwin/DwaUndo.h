#pragma once
// The undo history of an edit window. TUndoManager keeps at most MaxCount
// (128) items in a linear list with the index of items done: undo steps
// back, redo forward, and recording discards what could still be redone.
// An item never copies the drawing: it keeps snapshots of exactly the
// figures, cloud points, layer records, view records or line lists it was
// given before they changed, and restores them in place, finding figures
// again by their header ID through an array kept by the manager across
// undo and redo steps (see TFigureIDIndex).
// The redo state is captured from the drawing when the item is undone for
// the first time. Single points of point clouds go into one batch per
// cloud figure (one bit and one record per point, the first capture wins).
//
// Calling order: AddUndoData(kind) before changing anything, then the
// item's AddUndoHead for every figure, point or record before it changes,
// then the change. Selection changes are recorded by the selection list
// into an item made with CreateUndoItem and handed in afterwards only when
// it recorded something.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/FreedFigures.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/SxfFeatureText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kel {

class TDwaDelaunay;

// The Z values of a figure by its kind (one for points, circles, ellipses,
// rectangles and texts, 0 for SXF texts, two for lines, one per vertex for
// polylines and polygons, point idx of a point cloud; none otherwise), and
// their writing back into the same places.
std::vector<double> GetHeaderZValues(const THeader* h, int32_t idx);
void SetHeaderZValues(THeader* h, int32_t idx, const std::vector<double>& values);

// Every figure of a drawing by its header ID: the top figures of every block
// and their own sub-figures (not the pieces the area index cut from them).
// Undo and redo steps neither add nor free figures, so the manager keeps one
// index across steps and rebuilds it only when it may have gone stale: a new
// item was recorded (the command may add or free figures), the history was
// cleared, the TIN figures were remade, the drawing's ID counter moved, or
// any figure was freed since it was built (wherever that happened: code that
// frees figures outside the history has nothing to tell the index).
class TFigureIDIndex {
public:
    void Build(TPlotCtl* p);
    void Invalidate() noexcept {
        FPlot = nullptr;
        std::vector<THeader*>().swap(FByID);
    }
    bool ValidFor(const TPlotCtl* p) const noexcept {
        return p && FPlot == p && FIDCount == p->ID_Current && FFreed == FreedFigureCount();
    }
    THeader* Find(uint32_t id) const noexcept { return id < FByID.size() ? FByID[id] : nullptr; }
    const std::vector<THeader*>& Entries() const noexcept { return FByID; }

private:
    const TPlotCtl* FPlot = nullptr;
    uint32_t FIDCount = 0;
    uint64_t FFreed = 0;
    std::vector<THeader*> FByID;
};

class TUndoItem : public ISelectUndoItem {
public:
    explicit TUndoItem(IBrelInterface* mIF) : FmIF(mIF) {}
    ~TUndoItem() override = default;
    TUndoItem(const TUndoItem&) = delete;
    TUndoItem& operator=(const TUndoItem&) = delete;

    virtual int32_t GetRedoCount() const = 0;
    virtual int32_t GetUndoCount() const = 0;
    // Whether the TIN figures must be rebuilt after this item was undone
    // or redone.
    virtual bool GetRemakeTin() const { return false; }
    virtual int32_t IndexOfHead(const THeader*, int32_t) const { return -1; }
    virtual void Clear() = 0;
    // Records what lpData designates (a figure, point nIdx of a cloud, a
    // layer record, a view record, a line list) before it changes.
    virtual void AddUndoHead(void* lpData, int32_t nIdx) = 0;
    void AddUndoHead(THeader* h, int32_t index) override { AddUndoHead(static_cast<void*>(h), index); }

    void Undo();
    void Redo();
    int32_t UndoCount() const { return GetUndoCount(); }
    // Whether the item changes figures only (not tables, views or surfaces),
    // and the figures the last undo or redo restored; TouchedMany when there
    // were too many to list.
    virtual bool FigureItem() const { return false; }
    // Whether its steps change only the figures' display and selection
    // flags: their rectangles and area-index entries (which hold hidden
    // figures too) stay valid, so nothing is recomputed after a step.
    virtual bool VisibilityOnly() const { return false; }
    const std::vector<THeader*>& Touched() const noexcept { return FTouched; }
    bool TouchedMany() const noexcept { return FTouchedMany; }
    int32_t RedoCount() const { return GetRedoCount(); }
    // The index the item's steps find figures in, kept by its manager; an
    // item without one builds its own for each step.
    void SetFigureIndex(TFigureIDIndex* index) noexcept { FSharedIndex = index; }

protected:
    virtual void DoUndo() = 0;
    virtual void DoRedo() = 0;

    THeader* GetHeaderByID(uint32_t id) const noexcept { return FIndex ? FIndex->Find(id) : nullptr; }
    // Makes FIndex current for the step; EndStep drops an own index.
    void BeginStep();
    void EndStep() noexcept;
    // Restores the selection of a figure (point nIdx of a cloud) through the
    // window's selection list, keeping list and flags in step.
    void SetSelect(THeader* h, uint8_t nAlign, int32_t nIdx);
    THeaderList* SelectList() const;
    void Touch(THeader* h) {
        if (FTouchedMany)
            return;
        if (FTouched.size() >= kTouchedLimit) {
            FTouchedMany = true;
            std::vector<THeader*>().swap(FTouched);
            return;
        }
        FTouched.push_back(h);
    }
    static constexpr size_t kTouchedLimit = 4096;
    TPlotCtl* Plot() const { return FmIF ? FmIF->GetPlotCtl() : nullptr; }

    IBrelInterface* FmIF;
    bool FSortSelectList = false;
    bool FFirstTimeUndo = false;
    bool FPurgeUnselected = false;
    bool FTouchedMany = false;
    TFigureIDIndex* FSharedIndex = nullptr;
    TFigureIDIndex* FIndex = nullptr;
    TFigureIDIndex FOwnIndex;
    std::vector<THeader*> FTouched;
};

class TUndoManager {
public:
    static constexpr int32_t kDefaultMaxCount = 128;

    explicit TUndoManager(IBrelInterface* mIF);
    ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // "AddUndoData : Unknown Operate" for ueNone and values outside the table.
    std::unique_ptr<TUndoItem> CreateUndoItem(TUndoEvent Operate);
    // The item recorded, for the command to write into. Where the history
    // keeps no item (MaxCount 0) it is dropped from the list at once, but
    // stays valid until the next is recorded; no step reaches it.
    TUndoItem* AddUndoData(TUndoEvent Operate);
    TUndoItem* AddUndoData2(std::unique_ptr<TUndoItem> item);
    void Clear(int32_t fromIdx);
    bool CanUndo() const noexcept { return FIdx > 0; }
    bool CanRedo() const noexcept { return FIdx < Count(); }
    void Undo();
    void Redo();
    TUndoItem* GetUndoItem(int32_t nIdx) const { return FList.at(size_t(nIdx)).get(); }
    TUndoItem* CurItem() const { return FIdx > 0 ? FList[size_t(FIdx - 1)].get() : nullptr; }
    int32_t Count() const noexcept { return static_cast<int32_t>(FList.size()); }
    int32_t Index() const noexcept { return FIdx; }
    int32_t MaxCount() const noexcept { return FMaxCount; }
    void SetMaxCount(int32_t v) noexcept { FMaxCount = v; }
    std::function<void(TUndoManager*)> OnUpdateUndo;
    // Rebuilds the TIN figures after an item that asks for it.
    std::function<void()> OnRemakeTin;
    // The figure look-up the items' steps share; it notices by itself
    // figures freed or numbered anew outside the history.
    TFigureIDIndex& FigureIndex() noexcept { return FIndex; }

private:
    void Notify() {
        if (OnUpdateUndo)
            OnUpdateUndo(this);
    }
    void AfterStep(TUndoItem& item);

    IBrelInterface* FmIF;
    TFigureIDIndex FIndex;
    std::vector<std::unique_ptr<TUndoItem>> FList;
    // The last item recorded into a history that keeps none (see AddUndoData).
    std::unique_ptr<TUndoItem> FDropped;
    int32_t FIdx = 0;
    int32_t FMaxCount = kDefaultMaxCount;
};

// ---------------------------------------------------------------------------
// The item classes.

// One batch of cloud points of one figure: the first capture of a point wins.
template <class TItem> class TCloudBatch {
public:
    TCloudBatch(uint32_t id, int32_t pointCount) : FID(id) {
        if (pointCount > 0)
            FRegistered.resize(size_t(pointCount));
    }
    uint32_t ID() const noexcept { return FID; }
    int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
    const TItem& GetItem(int32_t i) const { return FItems.at(size_t(i)); }
    bool TryAdd(int32_t idx, const TItem& item) {
        if (idx < 0)
            return false;
        if (size_t(idx) >= FRegistered.size())
            FRegistered.resize(size_t(idx) + 1);
        if (FRegistered[size_t(idx)])
            return false;
        FRegistered[size_t(idx)] = true;
        FItems.push_back(item);
        return true;
    }
    void AddCapture(const TItem& item) { FItems.push_back(item); }
    void SetCapacity(int32_t n) {
        if (n > 0 && size_t(n) > FItems.capacity())
            FItems.reserve(size_t(n));
    }
    // Layer, attribute and height state of the cloud figure (property items).
    int32_t nLayerNo = 0, nAttr = 0;
    uint16_t nAllowZ = 0;

private:
    uint32_t FID;
    std::vector<TItem> FItems;
    std::vector<bool> FRegistered;
};

#pragma pack(push, 1)
struct TDeleteUndoRec {
    uint32_t HeaderID;
    uint8_t bPlot;
    uint8_t nAlign;
    uint8_t bSxf;
    uint8_t bSxfDeleted;
    int32_t nIdx;
};
struct TSelectUndoRec {
    uint32_t HeaderID;
    uint8_t nAlign;
    int32_t nIdx;
};
struct TDeleteCloudItem {
    int32_t nIdx;
    bool bPlot;
    uint8_t nAlign;
};
struct TSelectCloudItem {
    int32_t nIdx;
    uint8_t nAlign;
};
struct TMoveCloudItem {
    int32_t nIdx;
    uint8_t nAlign;
    TPointX Pnt;
    int32_t nColor;
    int32_t nAllowZ;
};
struct TPropCloudItem {
    int32_t nIdx;
    uint8_t nAlign;
    int32_t nColorNo;
    double dZ;
    uint16_t nAllowZ;
};
#pragma pack(pop)
static_assert(sizeof(TDeleteUndoRec) == 12 && sizeof(TSelectUndoRec) == 9);
static_assert(sizeof(TMoveCloudItem) == 37 && sizeof(TPropCloudItem) == 19);

// Items with per-cloud batches of one record kind.
template <class TItem> class TBatchedUndoItem : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    using TBatches = std::unordered_map<uint32_t, std::unique_ptr<TCloudBatch<TItem>>>;

protected:
    TCloudBatch<TItem>& UndoBatch(THeader* h);
    // The redo batches of every undo batch whose figure exists, then the
    // undo batches restored.
    void UndoBatches();
    void RedoBatches();
    virtual TItem CapturePoint(THeader* h, int32_t idx) = 0;
    virtual void RestorePoint(THeader* h, const TItem& item) = 0;
    virtual void PrepareBatch(THeader*, const TCloudBatch<TItem>&) {}
    virtual void InitBatch(THeader*, TCloudBatch<TItem>&) {}
    int32_t BatchPoints(const TBatches& b) const {
        int32_t n = 0;
        for (const auto& [id, batch] : b)
            n += batch->Count();
        return n;
    }
    // Cloud points in capture order of their batches.
    std::vector<uint32_t> FBatchOrder;
    TBatches FCloudUndo, FCloudRedo;
};

class TViewPosUndo final : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()); }
    void Clear() override { FUndo.clear(), FRedo.clear(); }
    void AddUndoHead(void* lpData, int32_t) override;

protected:
    void DoUndo() override;
    void DoRedo() override;

private:
    std::vector<TSetViewAngle> FUndo, FRedo;
};

class TLayerUndo final : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()); }
    void Clear() override { FUndo.clear(), FRedo.clear(); }
    // "TLayerUndo:DoGetUndoData" for a record that is not in the table.
    void AddUndoHead(void* lpData, int32_t) override;

protected:
    void DoUndo() override;
    void DoRedo() override;

private:
    struct TRec {
        int32_t LayerIdx;
        TSetLayer Layer;
    };
    TRec Capture(const TSetLayer* layer) const;
    std::vector<TRec> FUndo, FRedo;
};

class TDeleteUndo final : public TBatchedUndoItem<TDeleteCloudItem> {
public:
    using TBatchedUndoItem::TBatchedUndoItem;
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()); }
    int32_t IndexOfHead(const THeader* h, int32_t nIdx) const override;
    void Clear() override;
    void AddUndoHead(void* lpData, int32_t nIdx) override;
    // Appends without ordering; Sort must follow before the item is used.
    void _AddUndoHead(THeader* h, int32_t nIdx);
    bool FigureItem() const override { return true; }
    bool VisibilityOnly() const override { return true; }
    void Sort();

protected:
    void DoUndo() override;
    void DoRedo() override;
    TDeleteCloudItem CapturePoint(THeader* h, int32_t idx) override;
    void RestorePoint(THeader* h, const TDeleteCloudItem& item) override;

private:
    TDeleteUndoRec Capture(const THeader* h, int32_t nIdx) const;
    void Restore(THeader* h, const TDeleteUndoRec& r);
    bool FRedoing = false;
    std::vector<TDeleteUndoRec> FUndo, FRedo;
};

class TSelectUndo final : public TBatchedUndoItem<TSelectCloudItem> {
public:
    using TBatchedUndoItem::TBatchedUndoItem;
    bool FigureItem() const override { return true; }
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()) + BatchPoints(FCloudRedo); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()) + BatchPoints(FCloudUndo); }
    void Clear() override;
    void AddUndoHead(void* lpData, int32_t nIdx) override;

protected:
    void DoUndo() override;
    void DoRedo() override;
    TSelectCloudItem CapturePoint(THeader* h, int32_t idx) override;
    void RestorePoint(THeader* h, const TSelectCloudItem& item) override;

private:
    std::vector<TSelectUndoRec> FUndo, FRedo;
};

class TMovePntUndo final : public TBatchedUndoItem<TMoveCloudItem> {
public:
    using TBatchedUndoItem::TBatchedUndoItem;
    ~TMovePntUndo() override;
    bool FigureItem() const override { return true; }
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()) + BatchPoints(FCloudRedo); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()) + BatchPoints(FCloudUndo); }
    void Clear() override;
    // A point cloud needs a valid point index: anything else raises before
    // anything is recorded.
    void AddUndoHead(void* lpData, int32_t nIdx) override;

protected:
    void DoUndo() override;
    void DoRedo() override;
    TMoveCloudItem CapturePoint(THeader* h, int32_t idx) override;
    void RestorePoint(THeader* h, const TMoveCloudItem& item) override;

private:
    struct TRec {
        uint32_t nType = 0;
        uint32_t ID = 0;
        uint8_t nAlign = 0;
        uint16_t nAllowZ = 0;
        int32_t nIdx = -1;
        void* Data = nullptr; // a copy of the figure's data record
        bool Supported = false;
        bool bValidSxfShape = false;
        uint32_t SxfHState = 0;
        std::vector<double> SxfHeights; // the shape's height list
    };
    TRec Capture(THeader* h, int32_t nIdx);
    void Restore(THeader* h, const TRec& r);
    static void Free(TRec& r) noexcept;
    std::vector<TRec> FUndo, FRedo;
};

class TTextUndo final : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    ~TTextUndo() override { Clear(); }
    bool FigureItem() const override { return true; }
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()); }
    void Clear() override;
    // The figure's data is duplicated whatever its kind; a kind that cannot
    // be duplicated raises before anything is recorded (and so before the
    // caller changes the figure).
    void AddUndoHead(void* lpData, int32_t) override;

protected:
    void DoUndo() override;
    void DoRedo() override;

private:
    struct TRec {
        THeader Head{};
        void* Data = nullptr;
        // The text of the SXF feature the figure was imported from.
        bool HasFeature = false;
        TSxfFeatureText Feature;
    };
    TRec Capture(THeader* h);
    void Restore(THeader* h, const TRec& r);
    std::vector<TRec> FUndo, FRedo;
};

class TShapePropUndo final : public TBatchedUndoItem<TPropCloudItem> {
public:
    using TBatchedUndoItem::TBatchedUndoItem;
    bool FigureItem() const override { return true; }
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()) + BatchPoints(FCloudRedo); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()) + BatchPoints(FCloudUndo); }
    void Clear() override;
    void AddUndoHead(void* lpData, int32_t nIdx) override;

protected:
    void DoUndo() override;
    void DoRedo() override;
    TPropCloudItem CapturePoint(THeader* h, int32_t idx) override;
    void RestorePoint(THeader* h, const TPropCloudItem& item) override;
    void PrepareBatch(THeader* h, const TCloudBatch<TPropCloudItem>& b) override;
    void InitBatch(THeader* h, TCloudBatch<TPropCloudItem>& b) override;

private:
    struct TRec {
        uint32_t HeaderID = 0;
        uint8_t nAlign = 0;
        int32_t nLayer = 0, nAttr = 0, nColor = 0;
        uint16_t nAllowZ = 0;
        int32_t nIdx = -1;
        bool bValidSxf = false;
        // The shape's feature layer, line type, font and colour (-1 when
        // its kind has none).
        int32_t SxfLayer = -1, SxfLineType = -1, SxfFont = -1, SxfColor = -1;
        uint32_t SxfHState = 0;
        std::vector<double> ZValues;
        bool bSxfHeights = false; // the shape had heights
        std::vector<double> SxfHeights;
    };
    TRec Capture(THeader* h, int32_t nIdx) const;
    void Restore(THeader* h, const TRec& r);
    std::vector<TRec> FUndo, FRedo;
};

class THeightUndo final : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()); }
    bool GetRemakeTin() const override { return FRemakeTin; }
    bool FigureItem() const override { return !FRemakeTin; }
    void Clear() override { FUndo.clear(), FRedo.clear(); }
    void AddUndoHead(void* lpData, int32_t nIdx) override;
    // The vertex heights of one surface mesh (soilIdx -1: the surface's own
    // mesh list).
    void AddUndoMesh(TDwaDelaunay& mesh, int32_t soilIdx, int32_t meshIdx);
    void AddRedoMesh(TDwaDelaunay& mesh, int32_t soilIdx, int32_t meshIdx);

protected:
    void DoUndo() override;
    void DoRedo() override;

private:
    struct TRec {
        int32_t nType = 0; // -1: the mesh form
        uint8_t nAlign = 0;
        uint32_t HeaderID = 0;
        int32_t nIdx = -1;
        uint16_t nAllowZ = 0;
        std::vector<double> ZValues;
        int32_t SoilIdx = 0, MeshIdx = 0;
        bool bValidSxf = false;
        uint32_t SxfHState = 0;
        bool bSxfHeights = false; // the shape had heights
        std::vector<double> SxfHeights;
    };
    TRec CaptureFigure(THeader* h, int32_t nIdx) const;
    TRec CaptureMesh(TDwaDelaunay& mesh, int32_t soilIdx, int32_t meshIdx) const;
    TDwaDelaunay* FindMesh(int32_t soilIdx, int32_t meshIdx) const;
    void RestoreList(std::vector<TRec>& list, bool capture);
    bool FRemakeTin = false;
    std::vector<TRec> FUndo, FRedo;
};

class TLuHViewUndo final : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    int32_t GetRedoCount() const override { return int32_t(FRedo.size()); }
    int32_t GetUndoCount() const override { return int32_t(FUndo.size()); }
    void Clear() override { FUndo.clear(), FRedo.clear(); }
    void AddUndoHead(void* lpData, int32_t) override;

protected:
    void DoUndo() override;
    void DoRedo() override;

private:
    std::vector<std::vector<uint8_t>> FUndo, FRedo;
};

// An item whose one snapshot is a serialised state of the surface file:
// captured once when recorded (AddUndoHead with nil), the state of the
// moment captured again at the first undo for redo.
class TStream;
class TMemoryStream;
class TLuxFile;
class TUndoStmItem : public TUndoItem {
public:
    using TUndoItem::TUndoItem;
    ~TUndoStmItem() override;
    int32_t GetRedoCount() const override { return FHasRedo ? 1 : 0; }
    int32_t GetUndoCount() const override { return FHasUndo ? 1 : 0; }
    void Clear() override;
    void AddUndoHead(void* lpData, int32_t nIdx) override;

protected:
    void DoUndo() override;
    void DoRedo() override;
    virtual void SaveToStream(TStream& S) = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    // About the bytes SaveToStream is to write, reserved beforehand (0: no guess).
    virtual size_t StreamSizeHint() { return 0; }
    TLuxFile* Lux() const { return FmIF ? FmIF->GetLux() : nullptr; }

private:
    // The snapshots are kept in the streams they were written to and read
    // from there (a surface's runs to tens of megabytes: no copies).
    std::unique_ptr<TMemoryStream> Capture();
    std::unique_ptr<TMemoryStream> FUndo, FRedo;
    bool FHasUndo = false, FHasRedo = false;
};

class TLuSoilItemList;

// The surfaces: the mesh-making settings, the TINs and the soil-layer
// definitions; the TIN figures and then the soil layers are rebuilt.
class TLuTinUndo final : public TUndoStmItem {
public:
    explicit TLuTinUndo(IBrelInterface* mIF);
    ~TLuTinUndo() override;
    bool GetRemakeTin() const override { return true; }
    const TLuSoilItemList& List() const { return *FList; }

protected:
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;
    size_t StreamSizeHint() override;

private:
    std::unique_ptr<TLuSoilItemList> FList;
};

// The contour settings; the TIN figures are rebuilt.
class TLuContourUndo final : public TUndoStmItem {
public:
    using TUndoStmItem::TUndoStmItem;
    bool GetRemakeTin() const override { return true; }

protected:
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;
};

// The soil-layer definitions; the soil layers are rebuilt from them.
class TLuOffsetCopyUndo final : public TUndoStmItem {
public:
    explicit TLuOffsetCopyUndo(IBrelInterface* mIF);
    ~TLuOffsetCopyUndo() override;
    const TLuSoilItemList& List() const { return *FList; }

protected:
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;

private:
    std::unique_ptr<TLuSoilItemList> FList;
};

} // namespace kel
