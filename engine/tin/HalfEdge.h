#pragma once
// Half-edge records of triangulated surfaces: vertices in vertex lists,
// directed half-edges, faces as closed loops of half-edges, and the
// per-thread settings that decide when two points are one vertex.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/tin/VertexRow.h"

namespace kel {

struct dVertex {
    double x = 0;
    double y = 0;
    double z = 0;
    explicit operator TPointX() const { return TPointX(x, y, z); }
    friend bool operator==(const dVertex& a, const dVertex& b) noexcept { return TPointX(a) == TPointX(b); }
    friend bool operator!=(const dVertex& a, const dVertex& b) noexcept { return !(a == b); }
};
using PdVertex = dVertex*;

class THalfEdge;
class TFaceLoop;
class TVertexList;

// The half-edges starting at a vertex, in the order added. Up to 8 are held
// in the list itself (a vertex of a triangulation has 6 on average), more in
// one block on the heap, so that building a surface allocates nothing for
// almost every vertex. The interface is the part of std::vector in use.
class THalfEdgeList {
public:
    using value_type = THalfEdge*;
    using iterator = THalfEdge**;
    using const_iterator = THalfEdge* const*;

    THalfEdgeList() noexcept {}
    THalfEdgeList(const THalfEdgeList& o) { Assign(o.begin(), o.end()); }
    THalfEdgeList(THalfEdgeList&& o) noexcept { Take(o); }
    THalfEdgeList& operator=(const THalfEdgeList& o) {
        if (this != &o)
            Assign(o.begin(), o.end());
        return *this;
    }
    THalfEdgeList& operator=(THalfEdgeList&& o) noexcept {
        if (this != &o) {
            Release();
            Take(o);
        }
        return *this;
    }
    ~THalfEdgeList() { Release(); }

    size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    size_t capacity() const noexcept { return FCap; }
    THalfEdge** data() noexcept { return FCap > kInline ? FHeap : FInline; }
    THalfEdge* const* data() const noexcept { return FCap > kInline ? FHeap : FInline; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + FSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + FSize; }
    THalfEdge*& operator[](size_t i) noexcept { return data()[i]; }
    THalfEdge* operator[](size_t i) const noexcept { return data()[i]; }
    THalfEdge*& front() noexcept { return data()[0]; }
    THalfEdge*& back() noexcept { return data()[FSize - 1]; }

    void reserve(size_t n) {
        if (n > FCap)
            Grow(n);
    }
    void push_back(THalfEdge* h) {
        if (FSize == FCap)
            Grow(static_cast<size_t>(FCap) * 2);
        data()[FSize++] = h;
    }
    // Appends n entries in one go.
    void append(const_iterator first, size_t n) {
        reserve(FSize + n);
        THalfEdge** d = data() + FSize;
        for (size_t i = 0; i < n; ++i)
            d[i] = first[i];
        FSize += static_cast<uint32_t>(n);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        THalfEdge** d = data();
        const size_t a = static_cast<size_t>(first - d), b = static_cast<size_t>(last - d);
        for (size_t i = b; i < FSize; ++i)
            d[a + i - b] = d[i];
        FSize -= static_cast<uint32_t>(b - a);
        return d + a;
    }
    void clear() noexcept { FSize = 0; }

private:
    static constexpr uint32_t kInline = 8;
    void Grow(size_t n);
    void Assign(const_iterator first, const_iterator last);
    void Release() noexcept {
        if (FCap > kInline)
            delete[] FHeap;
        FCap = kInline;
        FSize = 0;
    }
    void Take(THalfEdgeList& o) noexcept {
        FSize = o.FSize;
        FCap = o.FCap;
        if (o.FCap > kInline)
            FHeap = o.FHeap;
        else
            for (uint32_t i = 0; i < o.FSize; ++i)
                FInline[i] = o.FInline[i];
        o.FCap = kInline;
        o.FSize = 0;
    }
    uint32_t FSize = 0;
    uint32_t FCap = kInline;
    union {
        THalfEdge* FInline[kInline];
        THalfEdge** FHeap;
    };
};

// ---------------------------------------------------------------------------
// Per-thread vertex matching: every thread starts at 0.001, plan only.

double VertexTolerance();
void SetVertexTolerance(double Value);
// 10^-Digits for Digits 3..8, otherwise 10^-3; the old value is saved.
void PushVertexTolerance(int Digits);
void PopVertexTolerance();
bool Vertex3DCompare();
void PushVertex3DCompare(bool Value);
void PopVertex3DCompare();

// Pushes a tolerance and a compare switch for its lifetime.
class TVertexMatchGuard {
public:
    TVertexMatchGuard(int Digits, bool Compare3D) {
        PushVertexTolerance(Digits);
        PushVertex3DCompare(Compare3D);
    }
    ~TVertexMatchGuard() {
        PopVertex3DCompare();
        PopVertexTolerance();
    }
    TVertexMatchGuard(const TVertexMatchGuard&) = delete;
    TVertexMatchGuard& operator=(const TVertexMatchGuard&) = delete;
};

// Two points match when X and Y (and Z with the 3D switch) differ by less
// than the thread's tolerance.
bool VertexMatch(const dVertex& a, const dVertex& b);

// ---------------------------------------------------------------------------

class TVertexItem {
public:
    TVertexItem() = default;
    TVertexItem(double x, double y, double z, int attr = 0) : Vertex{x, y, z}, Attr(attr) {}
    // Single vertices come side by side from blocks of a few thousand taken
    // by the allocating thread (a surface holds millions): each still goes
    // back on its own through delete, and a block is freed with its last
    // vertex. Arrays (new[]) come from the heap as before.
    static void* operator new(size_t n);
    static void operator delete(void* p) noexcept;
    // Blocks holding vertices not yet freed, or still taken from by a
    // thread (for tests).
    static size_t LiveBlocks() noexcept;
    THalfEdgeList FEdgeList; // half-edges starting here, not owned
    dVertex Vertex;
    int Attr = 0;

    // Index in FEdgeList of a half-edge from here whose end vertex has Attr
    // AAttr; -1 when none.
    int IndexOfNext(int AAttr) const;
    THalfEdge* EdgeTo(const TVertexItem* AEnd) const;
    void AddEdge(THalfEdge* AEdge) { FEdgeList.push_back(AEdge); }
    // Removes the first entry that is AEdge, if any.
    void DelEdge(THalfEdge* AEdge);
};

// Indices, in list order, of the half-edges whose end vertex has Attr vv1
// (or is vv1); true when there is one.
bool IndexOfNext(const THalfEdgeList& AList, int vv1, std::vector<int>& AIdx);
bool IndexOfNext(const THalfEdgeList& AList, const TVertexItem* vv1, std::vector<int>& AIdx);

class TVertexList {
public:
    explicit TVertexList(bool AOwnsObjects = true) : FOwns(AOwnsObjects) {}
    // A list that does not own its vertices goes without a call (slope
    // files hold millions of loops).
    ~TVertexList() {
        if (FOwns)
            FreeOwned();
    }
    TVertexList(const TVertexList&) = delete;
    TVertexList& operator=(const TVertexList&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    TVertexItem* operator[](int i) const { return FList.at(static_cast<size_t>(i)); }
    TVertexItem* GetVertexRec(int i) const { return FList.at(static_cast<size_t>(i)); }
    bool OwnsObjects() const { return FOwns; }
    bool Sorted() const { return FSorted; }

    // Adds a vertex; without ForceAdd a matching existing one is returned.
    TVertexItem* Add(double x, double y, double z, bool ForceAdd, int AAttr = 0);
    void AddItem(TVertexItem* AItem);
    // The matching rule of Add (3D by the thread's switch).
    int IndexOfVertex(double x, double y, double z) const;
    // First index in StIdx..EdIdx within the tolerance in X and Y (-1 none).
    int IndexOfVertex(double x, double y, int StIdx, int EdIdx) const;
    // With Z as well; bHighPrecision compares each coordinate within 1e-8.
    int IndexOfVertex(double x, double y, double z, int StIdx, int EdIdx, bool bHighPrecision) const;
    // Appends Src's vertices ix1..ix2 (all for -1, -1), reversed with rev;
    // the count appended (0 when ix2 < ix1).
    int AddItems(const TVertexList& Src, int ix1, int ix2, bool rev);
    void ClearCount() { ForceSetCount(0); }
    int GetAttr(int nidx) const { return GetVertexRec(nidx)->Attr; }
    PdVertex GetVertex(int nIdx) const { return &GetVertexRec(nIdx)->Vertex; }
    TVertexItem* First() const { return GetVertexRec(0); }
    TVertexItem* Last() const { return GetVertexRec(Count() - 1); }
    // Plan extent (dZ 0); false for an empty list.
    bool GetRangeXY(TRectX& ARect) const;
    bool GetRangeZ(double& AH, double& AL) const;
    bool IsLoopLeft(int i0, int i1, int i2) const;
    // The list as a closed polygon.
    bool PtInPolygon(const TPointX& Pt, double AEPS = 1e-8) const;
    bool OnlineCheck(const TPointX& Pt) const;
    bool Online_hani_Check(int idx1, int idx2, const TPointX& Pt) const;
    void Reverse();
    // Count 0 frees owned vertices; ASorted declares the order.
    void ForceSetCount(int ACount, bool ASorted = false);
    void Clear();
    void Delete(int Idx);
    void Exchange(int i, int j);
    void Reserve(int n) { FList.reserve(static_cast<size_t>(n)); }
    // Ascending X, then Y (exact).
    void Sort();
    // The same, handing out the plan coordinates in the new order.
    void Sort(std::vector<double>& AX, std::vector<double>& AY);
    void SortXYZ();
    void SetAttr_ListIndex();
    // Removes vertices that are in no face.
    void Purge();

    // ACompact: the form of a copy the program reads back itself (the
    // undo history), the three coordinates of each vertex without a block
    // length; read back with the same flag.
    void SaveToStream(TStream& S, bool ACompact = false) const;
    // Reads into a fresh list and swaps it in only when complete.
    void LoadFromStream(TStream& S, bool ACompact = false);

    TVertexRow& Items() { return FList; }
    const TVertexRow& Items() const { return FList; }

private:
    void FreeOwned() noexcept;
    TVertexRow FList;
    bool FOwns;
    bool FSorted = false;
};

class THalfEdge {
public:
    TVertexItem* FStart = nullptr;
    THalfEdge* FMate = nullptr;
    THalfEdge* FNext = nullptr;
    TFaceLoop* FLoop = nullptr;
    int FAttr = 0;

    TFaceLoop* MateLoop() const { return FMate ? FMate->FLoop : nullptr; }
    TVertexItem* EndVertex() const { return FNext ? FNext->FStart : nullptr; }
    double Calc2DLength() const;
    // Links FMate with a half-edge running the other way (first at the end vertex).
    void UpdateMate();
};

struct TFLRectX {
    double dX1 = 0, dY1 = 0, dX2 = 0, dY2 = 0;
    bool IntersectRect(const TFLRectX& r) const {
        return r.dX2 >= dX1 && dX2 >= r.dX1 && r.dY2 >= dY1 && dY2 >= r.dY1;
    }
    bool PtInRect(double x, double y) const;
};

struct TFLTrianglePointRec {
    dVertex Pnt;
    THalfEdge* Edge = nullptr;
};
using TFLTrianglePoint = TFLTrianglePointRec[3];

class TFaceLoop {
public:
    TFaceLoop(TVertexList* AVertexList, int AID) : FVertexList(AVertexList), FID(AID) {}
    // A triangle a, b, c whose mates and corner lists the caller links
    // (bulk building): as SetTriangleBare on a fresh face, in one pass.
    TFaceLoop(TVertexList* AVertexList, int AID, TVertexItem* a, TVertexItem* b, TVertexItem* c)
        : FVertexList(AVertexList), FID(AID), FCount(3), FInline{{a, nullptr, &FInline[1], this, 0},
                                                                 {b, nullptr, &FInline[2], this, 0},
                                                                 {c, nullptr, &FInline[0], this, 0}} {}
    ~TFaceLoop();
    TFaceLoop(const TFaceLoop&) = delete;
    TFaceLoop& operator=(const TFaceLoop&) = delete;

    TVertexList* FVertexList;
    intptr_t FAttr = 0;
    int FID; // beside the other small members: no padding in the face

    int EdgeCount() const { return FCount; }
    // Half-edge i of a triangle, without reading the face.
    THalfEdge* TriEdge(int i) const { return const_cast<THalfEdge*>(&FInline[i]); }
    THalfEdge* Edge(int i) const {
        return FCount <= 3 ? const_cast<THalfEdge*>(&FInline[i]) : &FMore[static_cast<size_t>(i)];
    }
    // Frees the current half-edges (detaching them) and builds the loop.
    void SetLoop(TVertexItem* const* V, int n);
    void SetLoop(TVertexItem* a, TVertexItem* b, TVertexItem* c) {
        TVertexItem* v[3] = {a, b, c};
        SetLoop(v, 3);
    }
    // A fresh triangle whose mates the caller links (bulk building).
    void SetTriangleUnlinked(TVertexItem* a, TVertexItem* b, TVertexItem* c);
    // The same, leaving the corners' half-edge lists to the caller too.
    void SetTriangleBare(TVertexItem* a, TVertexItem* b, TVertexItem* c) {
        // A face without half-edges holds only cleared ones (every path that
        // ends with none clears them): nothing to free or clear.
        if (FCount != 0 || FMore)
            FreeEdges();
        FCount = 3;
        TVertexItem* v[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            THalfEdge& h = FInline[i];
            h.FStart = v[i];
            h.FLoop = this;
            h.FNext = &FInline[(i + 1) % 3];
            h.FMate = nullptr;
        }
    }
    // Corners in loop order; false unless exactly three half-edges.
    bool GetTri(TFLTrianglePoint& ATri);
    // The corners' plan extent (computed on each call; faces keep no copy,
    // so that the record stays small and never goes stale).
    TFLRectX RectX() const;

    // The face as a 3D polyline command ("3dpoly", one "%.5f,%.5f,%.5f" line
    // per corner, "C") to the engine's debug output.
    void DebugText() const;
    std::string DebugTextString() const;

    void SaveToStream(TStream& S) const;
    // Reads ID, corners; indices must be valid and distinct, n >= 3.
    void LoadFromStream(TStream& S);

    // Detaches the half-edges from their vertices and from their mates.
    void Detach();
    void DisconnectEdge() { Detach(); }
    // Frees the half-edges without touching vertices or mates.
    void ClearEdgeList();
    // The half-edge from v and the two after it; false (all null) when v is
    // not a corner.
    bool InTriVertex(const TVertexItem* v, THalfEdge*& Edge0, THalfEdge*& Edge1, THalfEdge*& Edge2) const;
    bool FDying = false;
    int FStoreIndex = -1; // slot in the owning TIN's face store
    // Faces of the process holding more than three half-edges (FMore):
    // where there are none, a face being dropped with its whole surface
    // (FDying) holds nothing that needs its destructor.
    static size_t LoopsWithMore() noexcept;

private:
    void FreeEdges();
    void DropMore() noexcept;
    int FCount = 0;
    THalfEdge FInline[3];
    std::unique_ptr<THalfEdge[]> FMore; // loops of more than three
};
// Surfaces of millions of faces: the record is kept to two and a half lines.
static_assert(sizeof(void*) != 8 || sizeof(TFaceLoop) <= 160, "face records stay small");

// The stored corner order: counter-clockwise on a map with X north and Y
// east (clockwise in the mathematical XY plane) or degenerate; exact sign.
bool IsLoopLeft(const dVertex& a, const dVertex& b, const dVertex& c);
bool IsLoopLeft(const TVertexItem* a, const TVertexItem* b, const TVertexItem* c);

// Pt on the segment A-B: cross value below 1e-8 and coordinates within the
// ends' range at 8 decimals.
bool OnSegment(const TPointX& Pt, const TPointX& A, const TPointX& B);

// Point in polygon by crossing count (either orientation).
bool PtInPolygon(const TPointX& Pt, const TPointX* P, int n, double AEPS = 1e-8);

} // namespace kel
