#pragma once
// The half-edge TIN of one surface: triangular faces over a vertex list that
// it does not own, its face store, the triangle location grid of height
// batches, heights, point insertion and its stream record.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include <unordered_map>

#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/HalfEdge.h"

namespace kel {

class TMakePolyline;
class TVertexAVLTree;
class TPolylineList;
struct TMgrCtrl;

struct THeader;

// The boundary loops of a TIN, each a list of half-edges in walking order.
using TAllOuterBoundaries = std::vector<std::vector<THalfEdge*>>;

// The automatic height calculation of a drawing figure, installed by the
// editing tools; none is installed until they are loaded.
using TInterpHeightCalc = std::function<void(THeader* lpHeader)>;
TInterpHeightCalc SetInterpHeightCalc(TInterpHeightCalc ACalc);

// Answers false to ask long work to stop.
using TTriangulateProgressProc = std::function<bool(int APosition)>;

// The edit window, whose ShowGuideMes, UpdateDRect and AllRedraw follow
// the plotting of a TIN; tests use a recording one.
using ITinEditWindow = IBrelInterface;

// The user data of a plotting callback: the edit window (null for
// PlotTinX), a work polyline over a four-point buffer, and the caller's list
// receiving the figure headers the callback makes.
struct TPlotAptInfo {
    ITinEditWindow* mIF = nullptr;
    TPolyLine TempPoly;
    TPointX TempPnt[4];
    std::vector<THeader*>* MakedList = nullptr;
};
using TPlotTinProc = std::function<void(TFaceLoop* AFace, TPlotAptInfo& AInfo)>;

struct TTriCache {
    int32_t v0 = 0, v1 = 0, v2 = 0, Attr = 0;
    void SetData(int32_t a, int32_t b, int32_t c, int32_t attr) {
        v0 = a;
        v1 = b;
        v2 = c;
        Attr = attr;
    }
};

// Set only by mesh making's debug mode: a point inserted on a side then
// keeps its own plan position instead of moving onto the side.
extern bool MeshDebugSwitch;

// A constraint edge while it is forced in: its plan segment and vertices.
struct TEdgeLineInfo {
    TFloatLine Line;
    TVertexItem* v0 = nullptr;
    TVertexItem* v1 = nullptr;
    void InitData(TVertexItem* AV0, TVertexItem* AV1) {
        v0 = AV0;
        v1 = AV1;
        Line = {AV0->Vertex.x, AV0->Vertex.y, AV1->Vertex.x, AV1->Vertex.y};
    }
};

// Points waiting for insertion, grouped by the faces they are looked for in.
class TDelayLoopItem {
public:
    TDelayLoopItem(TFaceLoop* ALoop, int AID) : FLoop(ALoop), FID(AID) {}
    TFaceLoop* Loop() const { return FLoop; }
    int ID() const { return FID; }

private:
    TFaceLoop* FLoop;
    int FID;
};

class TDelayVertexItem {
public:
    int LoopCount() const { return static_cast<int>(FLoop.size()); }
    const TDelayLoopItem& GetLoopItems(int idx) const { return FLoop.at(static_cast<size_t>(idx)); }
    TVertexList& InsVertexList() { return FVertexList; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    void AddLoop(TFaceLoop* ALoop) { FLoop.emplace_back(ALoop, ALoop->FID); }
    void AddVertexIdx(TVertexItem* AVertexItem) { FVertexList.AddItem(AVertexItem); }
    void GetLoopList(std::vector<TFaceLoop*>& AList) const;
    // Drops the first face entry with ID ACurLoopID; only then appends the
    // faces of ANewLoop.
    void ReplaceRefLoop(int ACurLoopID, const std::vector<TFaceLoop*>& ANewLoop);

private:
    std::vector<TDelayLoopItem> FLoop;
    TVertexList FVertexList{false};
    bool FEnabled = true;
};

class TDelayVertexItemList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TDelayVertexItem& GetItems(int idx) const { return *FList.at(static_cast<size_t>(idx)); }
    // The vertex joins the item of ALoop (made when the face has none).
    void AddDelayItem(TFaceLoop* ALoop, TVertexItem* AVertexItem);
    // One item looking in all of ALoops (each face recorded for it).
    TDelayVertexItem& AddDelayGroup(const std::vector<TFaceLoop*>& ALoops);
    // A waiting item that looks in face ACurLoopID looks in ANewLoop too;
    // a face ID recorded twice raises EKelError.
    void ReplaceRefLoop(int ACurLoopID, const std::vector<TFaceLoop*>& ANewLoop);
    void AllEnabled();
    void Clear();

private:
    void Record(int AID, TDelayVertexItem* AItem);
    std::vector<std::unique_ptr<TDelayVertexItem>> FList;
    std::unordered_map<int, TDelayVertexItem*> FUsedLoop;
};

// A place on the mesh: at a corner, on a side or inside a face.
enum TMeshPosType : uint8_t { mptNone, mptVertex, mptEdge, mptInner };

struct TMeshPos {
    TMeshPosType Kind = mptNone;
    TFaceLoop* Loop = nullptr;
    // mptVertex: the face's half-edge from the corner; mptEdge: the side's
    // half-edge; mptInner: a half-edge of the face.
    THalfEdge* Edge = nullptr;
    TFloatPoint Pnt;
    double Height = 0;
    double LineProj = 0; // fraction of the traced segment
    TFloatPoint EdgePntX;
    double EdgeHeight = 0;

    // Classifies APnt against the triangle: with ChkVertex the nearest corner
    // within the vertex tolerance, else a side within 1e-4 (X and Y offsets
    // separately), else inside.
    void SetPoint(const TFLTrianglePoint& StTri, const TFloatPoint& APnt, double AProj, bool ChkVertex);
    void SetStartPoint(const TFLTrianglePoint& StTri, int Idx, double AProj);
    void SetEdgePoint(const TFLTrianglePoint& StTri, int Idx, const TFloatPoint& APnt, double AProj);
    void Clear() { *this = TMeshPos(); }
};

// Point in triangle: inside or within 1e-8 of a side.
bool PointInTriangle(double x, double y, const TFLTrianglePoint& T);
// Plane height at (x, y) over the triangle; the corners' mean when flat.
double PlaneHeight(const dVertex& p1, const dVertex& p2, const dVertex& p3, double x, double y);

// One grid cell: the faces whose bounding boxes touch it.
// A face's plan box in floats rounded outward (never smaller than the box
// of its corners): a cell's faces are tested against a rectangle in one pass
// over these before any face is read. Inside a height batch vertices move
// only in height, so the boxes stay right.
struct TFaceBox {
    float X1, Y1, X2, Y2;
    static TFaceBox Of(const double* x, const double* y, int n);
    // False only when the face's box surely misses R (touching counts).
    bool MayMeet(double rx1, double ry1, double rx2, double ry2) const {
        return !(X2 < rx1 || X1 > rx2 || Y2 < ry1 || Y1 > ry2);
    }
};

class TFaceLoopSquare {
public:
    TFLRectX FRect;
    std::vector<TFaceLoop*> FList;
    std::vector<TFaceBox> FBox; // FList's boxes, item by item
    void Add(TFaceLoop* F);
    void Delete(TFaceLoop* F);
};

class TThreadPool;

// An allocator whose value-less construction leaves a trivial element
// unset, so that a vector of them grows without a pass that fills it.
template <class T> struct TNoFillAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TNoFillAllocator<U>; };
    TNoFillAllocator() = default;
    template <class U> TNoFillAllocator(const TNoFillAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

class TFaceLoopGrid {
public:
    // A copy of a listed triangle's corners and of its neighbours' store
    // indices, by the face's store index: point location walks these
    // without reading faces or vertices.
    struct TTriEntry {
        double x[3], y[3], z[3];
        int32_t mate[3];
        TFaceLoop* face;
    };
    void Clear();
    // Renews the entry of a face of the owning TIN (after its corners or
    // mates changed); nothing for a grid without cells.
    void Refresh(TFaceLoop* F);
    void Forget(TFaceLoop* F);
    // A finer index inside the cells: per sub-cell the store index of a face
    // near it, where point location starts its walk (-1 when none).
    static constexpr int kHintDiv = 8;
    int Hint(double x, double y) const {
        const int h = HintIndex(x, y);
        return h < 0 ? -1 : FHintIdx[static_cast<size_t>(h)];
    }
    void Reserve(size_t AFaces) {
        if (!FList.empty())
            FTri.resize(std::max(FTri.size(), AFaces), TTriEntry{{}, {}, {}, {-1, -1, -1}, nullptr});
    }
    const TTriEntry* Entry(int AStoreIndex) const {
        return AStoreIndex >= 0 && static_cast<size_t>(AStoreIndex) < FTri.size()
                   ? &FTri[static_cast<size_t>(AStoreIndex)]
                   : nullptr;
    }
    // DivCount x DivCount cells; no cells when the extent is empty in X or Y.
    void Init(double minX, double minY, double maxX, double maxY, int DivCount);
    void Add(TFaceLoop* F);
    // Adds every face of AFaces (each at its store index) as Add one after
    // the other would, into a grid just made by Init: with APool the faces
    // are placed on its workers and the cells filled in face order (no
    // Reserve needed before).
    void AddAll(const std::vector<TFaceLoop*>& AFaces, TThreadPool* APool);
    void Delete(TFaceLoop* F);
    TFaceLoopSquare* GetSquare(double x, double y);
    bool GetSquareRange(const TFLRectX& R, int& X1, int& X2, int& Y1, int& Y2) const;
    int Count() const { return static_cast<int>(FList.size()); }
    TFaceLoopSquare& Item(int i) { return FList.at(static_cast<size_t>(i)); }
    int XCount() const { return FXCount; }
    int YCount() const { return FYCount; }
    const TFLRectX& Rect() const { return FRect; }
    double XPitch() const { return FXPitch; }
    double YPitch() const { return FYPitch; }

private:
    static void FillEntry(TTriEntry& e, TFaceLoop* F, const TFLTrianglePoint& T);
    std::vector<TFaceLoopSquare> FList;
    int HintIndex(double x, double y) const;
    // Grown unset by the parallel build, which writes every slot it adds.
    std::vector<TTriEntry, TNoFillAllocator<TTriEntry>> FTri;
    std::vector<int32_t> FHintIdx;
    TFLRectX FRect;
    int FXCount = 0, FYCount = 0;
    double FXPitch = 0, FYPitch = 0;
};

// Passes over a surface's faces read their corners' vertices, which lie
// anywhere in memory: a pass asks for the corners of the face this many
// ahead (a hint only, nothing is read through it).
inline constexpr size_t kCornerAhead = 16;
inline void PrefetchCorners(const TFaceLoop& F) {
    for (int i = 0; i < 3 && i < F.EdgeCount(); ++i) {
        const TVertexItem* v = F.Edge(i)->FStart;
        __builtin_prefetch(&v->Vertex);
        __builtin_prefetch(&v->Attr);
    }
}
// AFace(face) for the faces in order while it returns true (false when it
// stopped the pass), the corners asked for kCornerAhead faces ahead and
// the face records twice as far.
template <class TFn> bool ForEachFaceAhead(const std::vector<TFaceLoop*>& AFaces, TFn&& AFace) {
    const size_t n = AFaces.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kCornerAhead < n)
            __builtin_prefetch(AFaces[i + 2 * kCornerAhead]);
        if (i + kCornerAhead < n)
            PrefetchCorners(*AFaces[i + kCornerAhead]);
        if (!AFace(AFaces[i]))
            return false;
    }
    return true;
}

class THalfEdgeTIN {
public:
    explicit THalfEdgeTIN(TVertexList* ARefVertexList) : FVertexList(ARefVertexList) {}
    ~THalfEdgeTIN();
    THalfEdgeTIN(const THalfEdgeTIN&) = delete;
    THalfEdgeTIN& operator=(const THalfEdgeTIN&) = delete;

    TVertexList* VertexList() const { return FVertexList; }
    // Every face freed at once; half-edges are taken off the vertices.
    void Clear();
    // The same for a TIN whose vertices are freed right after it (every
    // corner a vertex of the list, which owns them): nothing is taken off
    // the vertices and no mate is unlinked, as no half-edge outlives them.
    void ClearWithVertices();
    // For a TIN built again and again: a face store of four huge pages and
    // more goes in a kept mapped block (as the largest always do), so that
    // the next build takes its pages instead of faulting in fresh ones.
    void SetKeptFaceStore(bool AKept) noexcept { FKeptFaceStore = AKept; }
    // Clears every face and half-edge mark (on APool's workers when given).
    void ZeroClearAttr(TThreadPool* APool = nullptr);

    TFaceLoop* AddTriangle(TVertexItem* vv0, TVertexItem* vv1, TVertexItem* vv2, bool ForceAdd, int AAttr,
                           bool LoopChk);
    TFaceLoop* AddTriangle(int vv0, int vv1, int vv2, bool ForceAdd, int AAttr, bool LoopChk);
    TFaceLoop* FindTriangle(TVertexItem* vv0, TVertexItem* vv1, TVertexItem* vv2, bool& Err, bool LoopChk);
    TFaceLoop* FindTriangle(int vv0, int vv1, int vv2, bool& Err, bool LoopChk);
    void DeleteTriangle(TFaceLoop* ALoop);
    TVertexItem* NewVertex(double x, double y, double z);
    // Faces of a sweep result: triangles (a, b, c) counter-clockwise in the
    // mathematical plane, stored as (a, c, b); AHalf[e] is the opposite of
    // sweep half-edge e (from corner e % 3 to the next) or -1.
    // The faces are made in the order of their smallest vertex index, so
    // that a TIN over an X-sorted vertex list is built (and later walked)
    // through a narrow window of vertices and face memory.
    // Every corner's Attr becomes its index in the vertex list, and so does
    // that of every vertex left in no face at all.
    // AHalf (the sweep's opposite half-edges) links the mates directly;
    // without it they are found through the vertices.
    void AddSweepTriangles(const std::vector<int>& ATri, const std::vector<int>* AHalf = nullptr);
    // The same for ANt triangles at ATri (and their mates at AHalf when given).
    void AddSweepTriangles(const int* ATri, const int* AHalf, size_t ANt);

    int FaceCount() const { return static_cast<int>(FFaces.size()); }
    // The faces that are triangles (a face read from a stream may have more
    // corners): kept by every path of the TIN that adds, reads or removes a
    // face, so that a pass over the triangles knows their count beforehand.
    // A face reshaped through TFaceLoop's own calls is not seen.
    size_t TriangleCount() const { return FFaces.size() - FOtherFaces; }
    TFaceLoop* Face(int i) const { return FFaces.at(static_cast<size_t>(i)); }
    const std::vector<TFaceLoop*>& Faces() const { return FFaces; }
    bool Contains(const TFaceLoop* F) const;
    int FIDCount = 0;
    double FLimDistance = 0;
    TTriangulateProgressProc FProgress;
    std::vector<std::string>* FLogList = nullptr;
    // The triangulation object's vertex index (not owned, not used here).
    TVertexAVLTree* FVertexTree = nullptr;
    int FTempCounter = 0;
    bool CheckProgress(int APosition) const { return !FProgress || FProgress(APosition); }

    // Forces every edge of EdgeList in, in order, by splitting the sides it
    // crosses (no flips). VList receives the vertices the edges pass through.
    // Vertex Attr values must equal their indices.
    void AddConstEdge(const TConstEdgeList* EdgeList, TAddConstEdgeHeightMode CalcHeightMode,
                      TVertexList* VList = nullptr);

    // Height batches. With APool the grid is built and the marks cleared on
    // its workers (the same grid as without).
    void BeginCalcHeight(TThreadPool* APool = nullptr);
    // A batch for height queries only: the grid as BeginCalcHeight builds
    // it, the faces' and edges' marks and the visit stamp left as they are.
    void BeginHeightQueries(TThreadPool* APool = nullptr);
    void EndCalcHeight();
    void UpdateLoopGrid(TThreadPool* APool = nullptr);
    TFaceLoop* PointToTriangle(double x, double y, TFLTrianglePoint* ATri = nullptr);
    bool CalcHeight(const TPointX& APnt, TFLTrianglePoint& ATri, double& AHeight);
    bool CalcHeight(const TPointX& APnt, double& AHeight);
    int BeginCalcHeightCount() const { return FBeginCalcHeightCount; }
    TFaceLoopGrid& Grid() { return FGrid; }
    // Rebuilds the grid of an active batch after vertices moved.
    void RefreshGrid() {
        if (FBeginCalcHeightCount > 0)
            UpdateLoopGrid();
    }
    // Renews the grid's copies of the faces around V after V moved.
    void VertexMoved(TVertexItem* V);

    bool CalcHeight(const TMeshPos& AMeshPos, const TPointX& APnt, TFLTrianglePoint& ATri, double& AHeight);
    // Runs the installed height calculation of the figure (the TIN itself is
    // not consulted); nothing when none is installed or lpHeader is null.
    void CalcInterpHeight(THeader* lpHeader);

    // Point insertion by splitting the face under the vertex (no flips).
    void InsertPoint(int VertexIdx, bool& ModifiedOuterEdge) {
        InsertPoint(FVertexList->GetVertexRec(VertexIdx), ModifiedOuterEdge);
    }
    void InsertPoint(TVertexItem* V, bool& ModifiedOuterEdge);
    void InsertPoint(TFaceLoop* ALoop, int VertexIdx, bool& ModifiedOuterEdge) {
        InsertPoint(ALoop, FVertexList->GetVertexRec(VertexIdx), ModifiedOuterEdge);
    }
    void InsertPoint(TFaceLoop* ALoop, TVertexItem* V, bool& ModifiedOuterEdge);
    // Inserts every waiting vertex into the faces it was assigned to (and
    // the faces that replace them); vertices that no candidate takes are
    // skipped. ModifiedOuterEdge tells whether an outer side was split.
    void InsertPoint_Tri(TDelayVertexItemList& AList, bool& ModifiedOuterEdge);

    // Segment tracing over the faces (visit stamp FTempCounter).
    bool CrossTriSide(const TFloatLine& ASeg, const TFLTrianglePoint& ATri, int k, TMeshPos& APos);
    bool StepFromVertex(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& ANext);
    bool StepFromEdge(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& ANext);
    bool StepFromInner(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& ANext);
    bool PlaceSegmentEnd(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& APos);
    // The end's position reached by walking from the start (in AStTri).
    bool TraceSegment(const TFloatLine& ASeg, const TFLTrianglePoint& AStTri, TMeshPos& APos);
    // The same, appending every crossing passed (X, Y, surface height).
    bool TraceSegmentPoints(const TFloatLine& ASeg, const TFLTrianglePoint& AStTri, TMakePolyline& APoints,
                            TMeshPos& APos);

    // Imprints APoly, as far as it lies inside OuterPoly: its vertices are
    // inserted with TIN heights and constraint edges between them appended
    // to EdgeList (forced in later by AddConstEdge); VList receives the
    // vertices of each piece.
    void AddConstPolyline(const TMakePolyline& OuterPoly, const TMakePolyline& APoly,
                          TConstEdgeList& EdgeList, TVertexList* VList, bool& ModifiedOuterEdge);
    void AddConstPolyline(const TMakePolyline& OuterPoly, const TMakePolyline& APoly,
                          TConstEdgeList& EdgeList, bool& ModifiedOuterEdge) {
        AddConstPolyline(OuterPoly, APoly, EdgeList, nullptr, ModifiedOuterEdge);
    }
    // Inserts the vertices of one polyline (needs an active height batch);
    // AList receives the TIN vertex of each point on the TIN. New vertices
    // are appended to the vertex list; callers renumber before index work.
    void InsertPolylineVertices(const TMakePolyline& APoly, TVertexList& AList, bool& ModifiedOuterEdge);
    // A vertex at APnt with the height interpolated along the edge's line.
    TVertexItem* NewVertex(const TEdgeLineInfo& AConstEdge, const TFloatPoint& APnt);

    // Stream: face count, one block per face, FIDCount. Reading checks every
    // face before the TIN is replaced; a failed read leaves it unchanged.
    // ACompact (a copy the program reads back itself, with the same flag):
    // where every face is a triangle, -1, the face count, three corners per
    // face, whether the IDs follow (only where some face's ID is not its
    // place) and FIDCount; otherwise the stream form.
    void SaveToStream(TStream& S, bool ACompact = false);
    void LoadFromStream(TStream& S, bool ACompact = false);

    // Plotting walks: once per face in store order.
    void PlotTin(ITinEditWindow* mIF, const std::function<void(TFaceLoop*)>& AProc);
    void PlotTinX(const std::function<void(TFaceLoop*)>& AProc) { PlotTin(nullptr, AProc); }
    // With the plotting record as user data; afterwards the edit window is
    // told ShowGuideMes, UpdateDRect and AllRedraw, in that order.
    void PlotTin(ITinEditWindow* mIF, const TPlotTinProc& AProc, std::vector<THeader*>* AHeadList);
    void PlotTinX(const TPlotTinProc& AProc, std::vector<THeader*>* AHeadList) {
        PlotTin(nullptr, AProc, AHeadList);
    }

    // Outer boundaries (holes included unless Optimize) as closed polylines,
    // largest area first; Optimize cleans them and keeps the outermost.
    void GetOuter(TPolylineList& lpPolyList, bool Optimize);
    void GetOuter(TMakePolyline& lpPoly, bool Optimize);
    // Boundary loops with their nesting depth in Tag (even outer, odd hole).
    void GetOuterWithType(TPolylineList& lpPolyList);
    // Removes spikes (A, B, A) and repeated points of a boundary polyline;
    // true when anything was removed.
    static bool CleanOuterPolyline(TMakePolyline& APoly);
    // One open three-point polyline per face, in store order (with APool
    // made on its workers).
    void GetTinListA(TPolylineList& lpPolyList, TThreadPool* APool = nullptr);
    // The same for the faces AFaces (of this TIN), in their order.
    static void GetTinListA(const std::vector<TFaceLoop*>& AFaces, TPolylineList& lpPolyList);
    // Every triangle as a closed four-point polyline through the plotter.
    void PlotTin_MGR(TMgrCtrl* GrCtrl);

    // Drapes APoly over the TIN in place (needs an active height batch):
    // with InsertMidPnt a point at every side crossing; with AdjustOuter the
    // points off the TIN take heights from the found ones; with UnderZero a
    // point whose own Z is above 0 keeps it.
    void CalcPolyLineHeight(TMakePolyline& APoly, bool InsertMidPnt, bool AdjustOuter, bool UnderZero);
    void CalcPolyLineListHeight(TPolylineList& APoly, bool InsertMidPnt, bool AdjustOuter, bool UnderZero);
    // APrjPoly := APoly draped with its crossings, in a batch of its own.
    bool ProjZPolyline(const TMakePolyline& APoly, TMakePolyline& APrjPoly);

    // Where the 3D polyline meets the surface: 1 with the meeting points in
    // AInterPoly (mode 0 the first, 1 the last, else all); without one, 3
    // when the polyline's end is above the surface, 2 below, else 0.
    int InterPolylineZ(const TMakePolyline& APoly, int AInterMode, TMakePolyline* AInterPoly);
    bool InterPolylineListZ(const TPolylineList& APoly, int AInterMode, TPolylineList* AInterPoly);

    // The boundary loops as lists of half-edges (each boundary half-edge's
    // FAttr ends as -1).
    void GetOuter(TAllOuterBoundaries& aAllOuterBoundaries);
    // Those loops as polylines, largest area first (Optimize has no effect).
    void GetOuterEdge(TPolylineList& lpPolyList, bool Optimize);

    // Faces with a half-edge without a mate, each once, in store order.
    std::vector<TFaceLoop*> CollectBorderFaces() const;
    std::vector<THalfEdge*> CollectBorderEdges() const;

private:
    // Faces come from slabs of this TIN; a freed face's slot is reused.
    TFaceLoop* AllocFace(int AID);
    void FreeFace(TFaceLoop* F);
    struct alignas(TFaceLoop) TFaceSlot {
        unsigned char Bytes[sizeof(TFaceLoop)];
    };
    static_assert(alignof(TFaceLoop) <= 64);
    struct TSlabFree {
        size_t Bytes = 0;
        bool Mapped = false; // mapped pages (large slabs on Linux)
        void operator()(TFaceSlot* p) const;
    };
    static std::unique_ptr<TFaceSlot[], TSlabFree> NewSlab(size_t n, bool AKept);
    void FreeFaces();
    // Room for n more faces in one slab (a bulk build knows its count).
    void ReserveFaces(size_t n);
    std::vector<std::unique_ptr<TFaceSlot[], TSlabFree>> FSlabs;
    size_t FSlabUsed = 0, FSlabSize = 0;
    bool FKeptFaceStore = false;
    std::vector<TFaceLoop*> FFreeFaces;
    void StoreFace(TFaceLoop* F);
    // Keeps the grid's copies of F and its neighbours current.
    void GridFaceAdded(TFaceLoop* F);
    TFaceLoop* NewFace(TVertexItem* a, TVertexItem* b, TVertexItem* c, int AAttr);
    void Log(const std::string& s) {
        if (FLogList)
            FLogList->push_back(s);
    }
    TVertexList* FVertexList;
    std::vector<TFaceLoop*> FFaces;
    size_t FOtherFaces = 0; // faces of FFaces that are not triangles
    TFaceLoopGrid FGrid;
    int FBeginCalcHeightCount = 0;
};

} // namespace kel
