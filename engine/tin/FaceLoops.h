#pragma once
// Faces stored as closed loops of shared 3D vertices: a dictionary that
// turns coordinates rounded to a number of decimals into shared vertex
// items and numbers them for streaming, vertex loops with their
// triangulation, loop lists, the outer boundary of a set of loops, a
// station-sorted vertex list, and the staged face model of slopes.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/Stream.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/HalfEdge.h"
#include "engine/tin/LoadArena.h"

namespace kel {

struct TPointXKeyHash {
    size_t operator()(const TPointX& p) const noexcept;
};
// Keys compare by their exact 24 bytes.
struct TPointXKeyEq {
    bool operator()(const TPointX& a, const TPointX& b) const noexcept;
};

class TDicVertexList {
public:
    TDicVertexList(int AKeta, bool AOwnerObject);
    ~TDicVertexList();
    TDicVertexList(const TDicVertexList&) = delete;
    TDicVertexList& operator=(const TDicVertexList&) = delete;

    int keta() const { return FKeta; }
    void Setketa(int v) { FKeta = v; }
    // keta = -Trunc(log10(ADblKeta)), limited to 3..12.
    void SetDblKeta(double ADblKeta);
    int Count() const { return static_cast<int>(FOrder.size()); }
    bool OwnsObjects() const { return FOwns; }
    void Clear();

    // Each coordinate rounded to keta decimals through locale-free text, so
    // that equal coordinates give bit-identical keys.
    TPointX XyzRound(const TPointX& APnt) const;
    TVertexItem* AddPoint(double x, double y, double z);
    TVertexItem* AddPoint(const TPointX& APnt) { return AddPoint(APnt.dX, APnt.dY, APnt.dZ); }
    // AddPoint of a point whose key XyzRound already gave, so that the
    // rounding can run beforehand on other threads.
    TVertexItem* AddRoundedPoint(const TPointX& AKey);
    bool PolyLineToVertexPolygon(const TMakePolyline& APolyLine, TVertexList& AVertexPoly);
    // PolyLineToVertexPolygon of a polyline whose points XyzRound already
    // rounded (the same loop and answer).
    bool RoundedToVertexPolygon(const TPointX* AKeys, size_t ACount, TVertexList& AVertexPoly);
    bool TryGetVertex(const TVertexItem* AKey, TVertexItem*& Value) const;
    bool TryGetXyz(const TVertexItem* AKey, TVertexItem*& Value) const;
    bool TryGetXyz(const TPointX& APnt, TVertexItem*& Value) const;
    void AddVertexList(std::span<TVertexItem* const> AVertexList);
    void AddVertexList(const TVertexList& AVertexList);
    void AddXyzList(const TVertexList& AVertexList);

    // One block of 24-byte vertex records; every vertex's Attr becomes its
    // running number. A key without a vertex raises EKelError.
    void BeginSaveStream(TStream& S);
    void EndSaveStream() {}
    // Reads the vertex block into a cache (a block length that is not a
    // multiple of 24 raises EReadError); the dictionary is emptied only once
    // the block was read.
    void BeginLoadStream(TStream& S);
    // The cached vertex nAttr, entered into the dictionary the first time;
    // a number outside the cache raises EReadError.
    TVertexItem* FindCachePnt(int nAttr) {
        if (FLoading && nAttr >= 0 && static_cast<size_t>(nAttr) < FCachePnt.size()) [[likely]] {
            TVertexItem* v = FCachePnt[static_cast<size_t>(nAttr)];
            if (FAllEntered || v->Attr != 0) // entered already
                return v;
        }
        return EnterCachePnt(nAttr);
    }
    // FindCachePnt of n numbers (Int32 each, as a file holds them) into
    // AOut: the same vertices and errors.
    void FindCachePnts(const uint8_t* ANumbers, size_t n, TVertexItem** AOut) {
        // Every cached vertex entered: a number within the cache is its
        // entry (read once, not through the dictionary on each number).
        TVertexItem* const* cache = FCachePnt.data();
        const size_t entered = FLoading && FAllEntered ? FCachePnt.size() : 0;
        for (size_t i = 0; i < n; ++i) {
            int32_t k;
            std::memcpy(&k, ANumbers + 4 * i, 4);
            AOut[i] = static_cast<uint32_t>(k) < entered ? cache[static_cast<uint32_t>(k)] : FindCachePnt(k);
        }
    }
    // FindCachePnt of every cached number in turn, so that later numbers
    // are found without looking at their vertices.
    void EnterCache();
    // BeginLoadStream and EnterCache in one pass over the block's bytes
    // (an owning dictionary's vertices are not read back to be entered):
    // the same dictionary, cache and errors.
    void BeginLoadStreamEntered(TStream& S);
    int CacheCount() const { return static_cast<int>(FCachePnt.size()); }
    // Frees the cached vertices no loop referred to.
    void EndLoadStream();
    bool Loading() const { return FLoading; }

    const std::vector<TPointX>& Keys() const { return FOrder; }

private:
    // FindCachePnt of a vertex not yet entered (or a number outside).
    [[gnu::noinline]] TVertexItem* EnterCachePnt(int nAttr);
    // The value slot of a key, made empty when new. The reference is valid
    // until the next key is added.
    TVertexItem*& Slot(const TPointX& AKey, bool& ANew);
    // Slot of a key whose spread hash is h, with room in the table.
    TVertexItem*& SlotOfHash(const TPointX& AKey, uint64_t h, bool& ANew);
    // The index of a key in FOrder, -1 when absent.
    int32_t Find(const TPointX& AKey) const;
    void Grow();
    void Rehash(size_t ATableSize);
    // Room for ACount keys without growing the table.
    void Reserve(size_t ACount);
    int FKeta;
    bool FOwns;
    std::vector<TPointX> FOrder;      // keys in enumeration order (insertion)
    std::vector<TVertexItem*> FItems; // their vertices, in the same order
    // Open addressing over the keys: per slot the key's hash (high half)
    // and its index in FOrder plus one (0: empty); a power of two long.
    std::vector<uint64_t> FTable;
    std::vector<TVertexItem*> FCachePnt;
    bool FLoading = false;
    bool FAllEntered = false; // EnterCache ran over the cache
    // An owning dictionary reads its vertices into one block each time:
    // files hold millions. Those vertices go with the blocks (at Clear).
    struct TVertexBlock {
        std::unique_ptr<TVertexItem[]> Items;
        size_t N;
    };
    std::vector<TVertexBlock> FBlocks;
    // Vertices made one by one by AddPoint since the last Clear.
    size_t FLoose = 0;
    bool InBlock(const TVertexItem* v) const;
};

class TaoVertexListList;

class TaoVertexList : public TVertexList {
public:
    explicit TaoVertexList(bool AOwnsObjects = false) : TVertexList(AOwnsObjects) {}

    bool IsEnabled = false;
    int Attr = 0;
    bool IsClipin() const { return (Attr & 1) != 0; }
    void SetIsClipin(bool v) { Attr = v ? (Attr | 1) : (Attr & ~1); }

    TPointX GetPoints(int idx) const { return TPointX(*GetVertex(idx)); }
    TPointX GetPoints2D(int idx) const;
    TPointX FirstPoint() const { return GetPoints(0); }
    TPointX LastPoint() const { return GetPoints(Count() - 1); }
    void ToPolyLine(TMakePolyline& APolyLine, TRectX& dRect) const;
    void ToPolyLine(TMakePolyline& APolyLine) const;
    void To2DPolyLine(TMakePolyline& APolyLine, TRectX& dRect) const;
    void SetPolyLine(TDicVertexList& AVertex, const TMakePolyline& APolyLine);
    bool GetRect(TRectX& dRect) const;
    bool GetRect(TRectX& dRect, double& dz1, double& dz2) const;
    void SetAddrVertexList(std::unordered_map<TVertexItem*, void*>& AVertexList) const;
    // Triangles of the loop: GLU tessellation, else ear clipping (with a
    // cleaning pass); with AChkTinRev the tessellated triangles run in the
    // loop's rotational sense.
    void ToPolyLineTriangle(TPolylineList& APolyList, bool AChkTinRev) const;
    bool ToTriangle(TDicVertexList& AVertexList, TaoVertexListList& APolyList) const;
    bool IsVerticalFace() const;

    // One block: Int32 n, IsEnabled byte, n running numbers (the vertices'
    // Attr). Loading resolves the numbers through the dictionary's cache.
    void SaveToStream(TStream& S, TDicVertexList* AVertex) const;
    void LoadFromStream(TStream& S, TDicVertexList& AVertex);
};

class TaoVertexListList {
public:
    explicit TaoVertexListList(bool AOwnsObjects = true) { FFirstBlock.Owns = AOwnsObjects; }
    // Loops read and not made go with their arena: nothing to end.
    ~TaoVertexListList() {
        if (FFirstBlock.State.load(std::memory_order_relaxed) != kRead)
            Clear();
    }
    // Ending the list frees nothing: it holds only loops read and not made,
    // or none, and no room of its own.
    bool EndsWithoutWork() const noexcept {
        return FList.empty() && !FList.OnHeap() && !FBlocks &&
               (FFirstBlock.State.load(std::memory_order_relaxed) == kRead || !FFirstBlock.Loops);
    }
    TaoVertexListList(const TaoVertexListList&) = delete;
    TaoVertexListList& operator=(const TaoVertexListList&) = delete;

    int Count() const { return Read() ? static_cast<int>(FFirstBlock.N) : static_cast<int>(FList.size()); }
    TaoVertexList& Items(int i) const { return *Made().at(static_cast<size_t>(i)); }
    TaoVertexList& operator[](int i) const { return Items(i); }
    // The loops in order (the loops read made first).
    std::span<TaoVertexList* const> Loops() const {
        const TLoopPtrs& l = Made();
        return {l.begin(), l.size()};
    }
    bool OwnsObjects() const { return FFirstBlock.Owns; }
    bool IsEnabled() const;
    // Most faces' removal and extra clip lists stay empty: those go
    // without a call.
    void Clear() {
        if (FFirstBlock.State.load(std::memory_order_relaxed) == kRead) {
            // Loops read and not made: their room stays with the arena.
            FFirstBlock.Loops = nullptr;
            FFirstBlock.N = 0;
            FFirstBlock.State.store(kMade, std::memory_order_relaxed);
        } else if (!FList.empty() || FFirstBlock.Loops) {
            ClearLoops();
        }
    }
    // Loops as read from a file, held in the reader's arena in one run of
    // room of ReadRoom(n, v) bytes (n loops of v vertices in all, from a
    // multiple of 8 bytes): this head, per loop its vertex count with the
    // enabled flag in the top bit (kReadEnabled), then from ReadVertices on
    // every loop's vertices in turn. Room is the room the loop objects are
    // made in when first asked for (a reader keeps it after the vertices),
    // else it is taken then from Arena (under its lock: readers of several
    // lists may ask at once).
    struct TReadHead {
        TaoVertexList* Room;
        TLoadArena* Arena;
        uint32_t* Counts() noexcept { return reinterpret_cast<uint32_t*>(this + 1); }
    };
    static constexpr uint32_t kReadEnabled = uint32_t{1} << 31;
    static TVertexItem** ReadVertices(TReadHead* AHead, size_t n) noexcept {
        return reinterpret_cast<TVertexItem**>(AHead->Counts() + ((n + 1) & ~size_t{1}));
    }
    static constexpr size_t ReadRoom(size_t n, size_t v) noexcept {
        return sizeof(TReadHead) + 4 * ((n + 1) & ~size_t{1}) + sizeof(TVertexItem*) * v;
    }
    // Takes n loops read so into an arena (which must outlive the list) as
    // the list's loops, the list being empty and owning: they are made as
    // loop objects the first time one is asked for (on any thread; once),
    // and counted, tested and saved without that.
    void TakeReadLoops(TReadHead* AHead, int n);
    bool TakesReadLoops() const noexcept { return FFirstBlock.Owns && FList.empty() && !FFirstBlock.Loops; }
    // The count of the loops read and not made yet (0 once made).
    int PendingCount() const noexcept { return Read() ? static_cast<int>(FFirstBlock.N) : 0; }
    // AEach(vertices, count, enabled) of every loop read and not made yet.
    template <class F> void ForEachPendingLoop(F&& AEach) const {
        if (!Read())
            return;
        TVertexItem* const* v = ReadVertices(FFirstBlock.Head, FFirstBlock.N);
        const uint32_t* counts = FFirstBlock.Head->Counts();
        for (uint32_t i = 0; i < FFirstBlock.N; ++i) {
            const uint32_t c = counts[i];
            const uint32_t n = c & ~kReadEnabled;
            AEach(v, n, (c & kReadEnabled) != 0);
            v += n;
        }
    }
    // Appends ALoop itself (owned when the list owns).
    int Add(TaoVertexList* ALoop);
    // Loop i becomes ALoop itself (the old one freed when the list owns).
    void Replace(int i, TaoVertexList* ALoop);
    // The loops from ACount on leave the list (freed when it owns).
    void Truncate(int ACount);
    void Reserve(int n) { Made().reserve(static_cast<size_t>(std::max(n, 0))); }
    void Swap(TaoVertexListList& AOther);
    // Appends n empty loops made in one allocation and gives the first (an
    // owning list only): reading a file makes millions of small loops. They
    // stay until Clear, as every loop of an owning list does. With AArena
    // the block's room is taken from the arena (which must outlive the
    // list's loops, and the list must not hand them to a list that does
    // not) and Clear only ends the loops.
    TaoVertexList* AddBlock(int n, TLoadArena* AArena = nullptr);

    int AddTin(TVertexItem* v1, TVertexItem* v2, TVertexItem* v3);
    int AddPolyLine(TDicVertexList& AVertex, const TMakePolyline& APoly);
    int AddPolyLine(TDicVertexList& AVertex, int nN, const TPointX* APoint);
    int AddPolyLine(const TaoVertexList& APoly);
    void CopyAddr(TaoVertexListList& AList, bool AForced) const;
    void ClearEnabled();
    void SetAddrVertexList(std::unordered_map<TVertexItem*, void*>& AVertexList) const;
    void ToPolyLineList(TPolylineList& APolyLineList, TRectX& dRect) const;
    void ToPolyLineList(TPolylineList& APolyLineList) const;
    void To2DPolyLineList(TPolylineList& APolyLineList, TRectX& dRect) const;
    void To2DPolyLineList(TPolylineList& APolyLineList) const;
    void ToPolyLineListTri(TPolylineList& APolyLineList, bool AEnabledOnly) const;
    bool GetRect(TRectX& dRect) const;
    bool GetRect(TRectX& dRect, double& dz1, double& dz2) const;

    // Int32 count, then one loop block each. Loading reads into a fresh
    // list and swaps it in on success.
    void SaveToStream(TStream& S, TDicVertexList* AVertex) const;
    void LoadFromStream(TStream& S, TDicVertexList& AVertex);

private:
    // The states of a list's loops: made (the first block holds loop
    // objects), read (the first block holds read loops, not made yet),
    // being made from them (by one reader, the others waiting), or made
    // from read loops (those stay in the first block, the loop objects in
    // its room).
    enum : uint8_t { kMade = 0, kRead = 1, kMadeFromRead = 2, kMaking = 3 };
    // Loops made by AddBlock live in Loops, not one by one on the heap; a
    // slot replaced or cut off leaves its block's loop to the block.
    // A block of loops: its room taken from an arena (the loops only
    // ended) or from the heap.
    struct TBlock {
        TaoVertexList* Loops = nullptr;
        uint32_t N = 0;
        bool InArena = false;
        void Free() noexcept;
    };
    bool InBlock(const TaoVertexList* ALoop) const;
    void ClearLoops();
    // The loops' addresses, with room for two in the list itself: a face's
    // lists hold one to three loops, and files hold hundreds of thousands
    // of faces.
    class TLoopPtrs {
    public:
        TLoopPtrs() = default;
        ~TLoopPtrs() { Free(); }
        TLoopPtrs(const TLoopPtrs&) = delete;
        TLoopPtrs& operator=(const TLoopPtrs&) = delete;
        size_t size() const { return FN; }
        bool empty() const { return FN == 0; }
        TaoVertexList* const* begin() const { return Data(); }
        TaoVertexList* const* end() const { return Data() + FN; }
        TaoVertexList*& operator[](size_t i) { return Data()[i]; }
        TaoVertexList*& at(size_t i) const {
            if (i >= FN)
                OutOfRange(i);
            return Data()[i];
        }
        void reserve(size_t n) {
            if (n > FCap)
                Grow(n);
        }
        void push_back(TaoVertexList* ALoop) {
            if (FN == FCap)
                Grow(std::max<size_t>(2 * FCap, 4));
            Data()[FN++] = ALoop;
        }
        void clear() { FN = 0; }
        // Shrinks only (the list cuts loops off).
        void resize(size_t n) { FN = std::min<uint32_t>(FN, static_cast<uint32_t>(n)); }
        void swap(TLoopPtrs& AOther);
        bool OnHeap() const { return FCap > kInline; }

    private:
        static constexpr uint32_t kInline = 2;
        [[noreturn]] static void OutOfRange(size_t i);
        void Grow(size_t n);
        TaoVertexList** Data() const { return OnHeap() ? FHeap : const_cast<TaoVertexList**>(FInline); }
        void Free() {
            if (OnHeap())
                delete[] FHeap;
        }
        // Takes AOther's loops over, leaving it empty; this one holds none.
        void TakeFrom(TLoopPtrs& AOther);
        // The addresses in the list itself up to kInline, else on the heap.
        union {
            TaoVertexList* FInline[kInline] = {nullptr, nullptr};
            TaoVertexList** FHeap;
        };
        uint32_t FN = 0, FCap = kInline;
    };
    mutable TLoopPtrs FList;
    // The first block in the list itself (most lists read one), the others
    // beside it; the list owning its loops and the loops' state sit in the
    // first block's spare bytes (a face holds four lists).
    mutable struct {
        union {
            TaoVertexList* Loops = nullptr;
            TReadHead* Head;
        };
        uint32_t N = 0;
        bool InArena = false;
        bool Owns = true;
        std::atomic<uint8_t> State{kMade};
    } FFirstBlock;
    mutable std::unique_ptr<std::vector<TBlock>> FBlocks;
    // Read and not made yet (or being made).
    bool Read() const noexcept {
        const uint8_t s = FFirstBlock.State.load(std::memory_order_acquire);
        return s == kRead || s == kMaking;
    }
    // The loop addresses, the loops read made first.
    TLoopPtrs& Made() const {
        if (Read()) [[unlikely]]
            MakeReadLoops();
        return FList;
    }
    // Makes the loops read as loop objects, once: readers on several
    // threads may ask at the same time (one makes them, the others wait).
    void MakeReadLoops() const;
};

class TaoFaceLoopList {
public:
    TaoFaceLoopList() = default;
    virtual ~TaoFaceLoopList();
    TaoFaceLoopList(const TaoFaceLoopList&) = delete;
    TaoFaceLoopList& operator=(const TaoFaceLoopList&) = delete;

    bool IsInPolygon = false;
    int Count() const { return static_cast<int>(FList.size()); }
    TFaceLoop& Items(int i) const { return *FList.at(static_cast<size_t>(i)); }
    // -1 for a loop of fewer than 3 vertices.
    virtual int AddFaceLoop(const TaoVertexList& APoly);
    // The boundary loops; inner ones marked IsClipin. Visited half-edges keep
    // Attr 1, so a second call finds nothing new.
    bool GetOuter(TaoVertexListList& AOuter);
    bool GetOuter(TPolylineList& AOuter);

private:
    std::vector<std::unique_ptr<TFaceLoop>> FList;
    TVertexList FVertexList{false};
};

class TaoVertexStaData {
public:
    TaoVertexStaData(TVertexItem* APnt, double ASta) : Pnt(APnt), Sta(ASta) {}
    TVertexItem* Pnt;
    double Sta;
};

class TaoVertexStaList {
public:
    int AddVertex(TVertexItem* APnt, double ASta);
    void SortSta();
    int Count() const { return static_cast<int>(FList.size()); }
    const TaoVertexStaData& Items(int i) const { return FList.at(static_cast<size_t>(i)); }

private:
    std::vector<TaoVertexStaData> FList;
};

enum TaoModelType { amt_None, amt_Origin, amt_ClipData, amt_RemoveData, amt_ExClipData };

class TaoModelList {
public:
    TaoModelList();
    virtual ~TaoModelList() = default;
    TaoModelList(const TaoModelList&) = delete;
    TaoModelList& operator=(const TaoModelList&) = delete;

    virtual bool GetIsClip() const { return FIsClip; }
    virtual void Clear();
    // Ending the model frees nothing (a model read and left as read).
    bool EndsWithoutWork() const noexcept {
        return !FRemoveData.Made() && !FExClipData.Made() && FOrigin.EndsWithoutWork() &&
               FClipData.EndsWithoutWork();
    }

    TaoVertexListList& Origin() const { return FOrigin; }
    // The current stage: removal, else extra clip, else clip, else origin.
    TaoVertexListList& ClipData() const;
    bool IsClip() const { return GetIsClip(); }
    bool IsExData() const { return FIsExData; }
    void SetIsExData(bool v) {
        FIsExData = v;
        MakeStageLists();
    }
    int IsRemove() const { return FIsRemove; }
    TaoVertexListList& AddrOrigin() const { return FOrigin; }
    TaoVertexListList& AddrClipData() const { return FClipData; }
    TaoVertexListList& AddrRemoveData() const { return FRemoveData.Get(); }
    TaoVertexListList& AddrExClipData() const { return FExClipData.Get(); }
    TaoVertexListList& ByType(TaoModelType AType) const;

    int AddTin(TVertexItem* v1, TVertexItem* v2, TVertexItem* v3) { return FOrigin.AddTin(v1, v2, v3); }
    int AddPolyLine(TDicVertexList& AVertex, const TMakePolyline& APoly) {
        return FOrigin.AddPolyLine(AVertex, APoly);
    }
    int AddPolyLine(TDicVertexList& AVertex, int nN, const TPointX* APoint) {
        return FOrigin.AddPolyLine(AVertex, nN, APoint);
    }
    // The loop itself goes to the list, which takes ownership.
    void AddClipPoly(TaoVertexList* VertexPoly);
    void AddExClipPoly(TaoVertexList* VertexPoly);
    void AddExClipPoly_Copy(const TaoVertexList& VertexPoly);
    void ClearClipData();
    void ClearExClipData();
    void ClearRemove();
    void ClearTinEnabled();
    bool IsSameOrigin() const;
    bool GetOuter(TaoVertexListList& AOuter) const;
    bool GetOuter(TPolylineList& AOuter) const;

    // One block: the four loop lists, Int32 removal counter, clip and extra
    // clip switches. Loading reads into fresh lists, swapped in on success.
    void SaveToStream(TStream& S, TDicVertexList* AVertex) const;
    // The bytes SaveToStream writes, appended to AB (a caller composing a
    // larger record in one buffer).
    void AppendBytes(std::vector<uint8_t>& AB) const;
    void LoadFromStream(TStream& S, TDicVertexList& AVertex);
    // The same from the block's content already in memory (the ACount bytes
    // after its length), as LoadFromStream reads it; a fresh model's loops
    // made in AArena when given (see TaoVertexListList::AddBlock).
    void LoadFromBytes(const uint8_t* AData, int64_t ACount, TDicVertexList& AVertex,
                       TLoadArena* AArena = nullptr);

protected:
    // Held in the model itself (a model is made per face strip, and files
    // hold hundreds of thousands); handed out as non-const lists as before.
    mutable TaoVertexListList FOrigin{true};
    mutable TaoVertexListList FClipData{true};
    // The removal and the extra clip list made once the switches make
    // either the current stage: ClipData of a face is then only read, on
    // any number of threads at once.
    void MakeStageLists() const {
        if (FIsRemove > 0)
            FRemoveData.Get();
        if (FIsExData)
            FExClipData.Get();
    }
    // A loop list most faces leave empty (their removal and extra clip
    // lists), made the first time it is asked for and kept from then on;
    // readers on several threads may ask for it first at once, and all of
    // them get the one list made.
    class TSpareList {
    public:
        TSpareList() = default;
        TSpareList(const TSpareList&) = delete;
        TSpareList& operator=(const TSpareList&) = delete;
        ~TSpareList() { delete FList.load(std::memory_order_relaxed); }
        TaoVertexListList& Get() const {
            if (TaoVertexListList* l = FList.load(std::memory_order_acquire))
                return *l;
            auto made = std::make_unique<TaoVertexListList>(true);
            TaoVertexListList* none = nullptr;
            if (FList.compare_exchange_strong(none, made.get(), std::memory_order_acq_rel))
                return *made.release();
            return *none;
        }
        // The list, or an empty one while none was made.
        const TaoVertexListList& View() const {
            const TaoVertexListList* l = FList.load(std::memory_order_acquire);
            return l ? *l : Empty();
        }
        bool Made() const noexcept { return FList.load(std::memory_order_acquire) != nullptr; }
        void Clear() {
            if (TaoVertexListList* l = FList.load(std::memory_order_relaxed))
                l->Clear();
        }

    private:
        static const TaoVertexListList& Empty();
        mutable std::atomic<TaoVertexListList*> FList{nullptr};
    };
    TSpareList FRemoveData;
    TSpareList FExClipData;
    // The switches after the lists, packed (a file holds hundreds of
    // thousands of models).
    int FIsRemove = 0;
    bool FIsClip = false;
    bool FIsExData = false;
};

} // namespace kel
