#pragma once
// The triangulated slope surface of one set of sections: a constrained
// Delaunay triangulation with the area polygons of its strips, tier faces
// and berm bands, each triangle given to at most one area by a flood over
// the half-edge structure; the collector of the vertices and hard edges the
// triangulation is made from.
#include "engine/drawing/MakePolyline.h"
#include "engine/tin/MeshArea.h"
#include "platform/sys/LargeBlock.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kel {

class TDwaDelaunay;
class TVertexItem;
class TVertexAVLTree;
class TConstEdgeList;
class TVertexList;
class TFaceLoop;
class TPolylineList;
struct TFLTrianglePointRec;

class TAOMeshPolyline : public TMakePolyline {
public:
    std::int32_t LayerNo = -1;
    std::int32_t Color1 = 7, Color2 = 7;
    std::int32_t LineNo = -1;
    bool RaiseZ = true;
    std::int32_t Lv = 0;
    bool Inner = false;
    // Mount-up settings: stored, streamed and copied, evaluated elsewhere.
    bool MtupFlg = false;
    std::int32_t MtupRoadNo = -1;
    double Mtup = 0;
    std::int32_t MtupMode = 0;
    void* MtupCalcData = nullptr;
    TdwaMtupCalcProc MtupCalcProc;
    TdwaMtupParamProc MtupParamProc;

    // Points and vertex items.
    void Clear() override;
    // Int32 count, the points, Color1, RaiseZ, MtupFlg, MtupRoadNo, Mtup,
    // MtupMode, LayerNo, LineNo, Color2. The last three are read only when
    // the stream has data left; loading reads everything before it changes
    // the polyline, and a count beyond the bytes raises EReadError.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    // Into a mesh polyline: the stream fields and points through a memory
    // stream, then Lv, Inner, the vertex items and the mount-up data and
    // procedures (Dest's Tag and bounds stay). Into a plain polyline: its
    // points and Tag.
    void AssignTo(TMakePolyline& Dest) const;
    // Every point of APoly inside or on this polyline's own outline.
    bool PolyInPolygon(const TMakePolyline* APoly) const;
    void ClearPoly() { TMakePolyline::Clear(); }
    bool AddNewPoint(const TPointX& P);
    bool InsNewPoint(int nIdx, const TPointX& P);
    void SetAttrFlg(std::int32_t ATag) {
        Inner = (ATag & 0x100) != 0;
        Lv = ATag & 0xFF;
    }
    void SetVertexItems(const std::vector<TVertexItem*>& AList) {
        FVertexList = AList;
        FBucketStart.clear();
        FBucketEdges.clear();
        FBucketXY.clear();
    }
    TVertexItem* GetVertexItems(int Idx) const { return FVertexList.at(static_cast<std::size_t>(Idx)); }
    int VertexCount() const noexcept { return static_cast<int>(FVertexList.size()); }
    const std::vector<TVertexItem*>& VertexItems() const noexcept { return FVertexList; }
    void CalcBoundsRect();
    // X and Y bounds of the vertex items (min X, min Y, max X, max Y).
    const double* BoundsRect() const noexcept { return FRect; }
    // Whether (x, y) is inside the ring of the vertex items. A ring of 16
    // vertices or more is tested as CalcBoundsRect found its vertices (the
    // edges by X and the coordinates it keeps), a shorter one through the
    // vertices themselves.
    bool PtInVertexPolygon(double x, double y, double AEPS = 1e-8) const;
    bool VertexOnlineCheck(double x, double y) const;

private:
    // The edges of the vertex ring by X buckets (CSR), so that the crossing
    // test looks only at edges whose X span can hold the point.
    void MakeXIndex();
    std::vector<TVertexItem*> FVertexList;
    double FRect[4] = {0, 0, 0, 0};
    std::vector<int> FBucketStart, FBucketEdges;
    std::vector<double> FBucketXY; // x, y of each vertex item as indexed
    double FBucketX0 = 0, FBucketW = 0;
};

// The list's polylines lie side by side in blocks of slots it keeps until
// Clear: a mesh has tens of thousands of small areas, each else a heap
// object of its own, and the area pass reads them in list order. A
// polyline keeps its address until it is deleted; a deleted one's slot
// stays unused until Clear.
class TAOMeshPolylineList {
public:
    TAOMeshPolylineList() = default;
    ~TAOMeshPolylineList() { Clear(); }
    TAOMeshPolylineList(const TAOMeshPolylineList&) = delete;
    TAOMeshPolylineList& operator=(const TAOMeshPolylineList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOMeshPolyline& Items(int idx) const { return *FList.at(static_cast<std::size_t>(idx)); }
    TAOMeshPolyline& Last() const { return Items(Count() - 1); }
    int Add();
    TAOMeshPolyline& AddItem() { return Items(Add()); }
    // A copy of APoly appended; -1 for nil and, for a mesh polyline, when an
    // equal one is in the list already.
    int Add(const TAOMeshPolyline* APoly);
    int Add(const TMakePolyline* APoly);
    void AddLines(const TAOMeshPolylineList* aLines);
    void AddLines(const TPolylineList* aLines);
    void Delete(int idx);
    void Clear() noexcept;
    // The index of the first item with the tag, from the end when FromEnd.
    int Find(std::int32_t nTag, bool FromEnd) const;
    // The last item with the tag, or (always with Force) a new one.
    TAOMeshPolyline& FindOrAddTag(std::int32_t nTag, bool Force);
    void CalcBoundsRect();
    // Greatest level first; equal levels by plan area, smallest first.
    void SortA();
    // Dest emptied, then a copy of every item.
    void AssignTo(TAOMeshPolylineList& Dest) const;
    // Int32 count, then each polyline in its own block. Loading reads into a
    // fresh list and takes it only when the whole stream read.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void SaveDebugText(const std::string& AFile) const;
    // The first area (from the first or from the last) holding a sample
    // point of APoly, or -1.
    int PolyInPolygonAllPnt(const TMakePolyline* APoly, bool FromFirst) const;
    // The last area whose closed outline has the radius of APoly's closed
    // outline within 3, or -1.
    int PolyInPolygonRadius(const TMakePolyline* APoly) const;

private:
    // A new polyline in the next free slot.
    TAOMeshPolyline* Make();
    void Swap(TAOMeshPolylineList& Other) noexcept;
    std::vector<TAOMeshPolyline*> FList;
    std::vector<std::pair<TAOMeshPolyline*, std::size_t>> FBlocks; // start, slots
    std::size_t FUsed = 0;                                         // slots of the last block taken
};

// Collects the vertices (merged by the vertex index) and the edges of the
// lines a triangulation is made from.
class TAOMakeMeshVertexClass {
public:
    explicit TAOMakeMeshVertexClass(const TMakePolyline* AOuterPoly);
    ~TAOMakeMeshVertexClass();
    TAOMakeMeshVertexClass(const TAOMakeMeshVertexClass&) = delete;
    TAOMakeMeshVertexClass& operator=(const TAOMakeMeshVertexClass&) = delete;

    void ClearPolylineInfo() noexcept { FPreVertex = nullptr; }
    void AddPolyline(TMakePolyline& Poly);
    void AddEdgePolyline(TMakePolyline& Poly, bool HardEdge);
    // The same for an area with the vertices of some points known:
    // Known[i], when not null, is a vertex Exact gave for Poly's point i (so
    // the index would answer it again) and is taken without a search.
    void AddEdgePolyline(TAOMeshPolyline& Poly, bool HardEdge, const TVertexItem* const* Known);
    // A plain polyline's points and edges as AddEdgePolyline takes them (no
    // vertex items are kept with it).
    void AddEdgeLine(const TMakePolyline& Line, bool HardEdge);
    // Asks for the place P's search starts at to be fetched, for a point
    // collected soon after (a fetch changes nothing).
    void FetchAhead(const TPointX& P) const noexcept;
    // Room for about Points points met exactly, taken at once: the table
    // grown step by step would be made and filled again at every doubling
    // (a long mesh's is far beyond the caches), and the places fetched
    // ahead would be those of a table about to be replaced.
    void ReserveSeen(std::size_t Points);
    // For each point of the polyline collected last, its vertex when that
    // has exactly the point's coordinates, else null.
    const std::vector<TVertexItem*>& Exact() const noexcept { return FExact; }
    // The index, handed over to the triangulation (which frees it).
    TVertexAVLTree* ReleaseVertexTree() noexcept {
        FSeen.clear();
        FSeenCount = 0;
        for (TSeen& r : FRecent)
            r = TSeen{};
        return FVertexTree.release();
    }
    TVertexAVLTree* VertexTree() const noexcept { return FVertexTree.get(); }
    TConstEdgeList& EdgeList() const noexcept { return *FEdgeList; }
    const TMakePolyline* OuterPoly() const noexcept { return FOuterPoly; }

private:
    // Area: the mesh polyline the points are of, given their vertex items.
    void Collect(const TMakePolyline& Poly, TConstEdgeList* Edges, const TVertexItem* const* Known,
                 TAOMeshPolyline* Area);
    std::unique_ptr<TVertexAVLTree> FVertexTree;
    std::unique_ptr<TConstEdgeList> FEdgeList, FSoftEdgeList;
    std::vector<TVertexItem*> FVertexList, FExact;
    const TMakePolyline* FOuterPoly;
    TVertexItem* FPreVertex = nullptr;
    // Points met before whose vertex has exactly their coordinates: the
    // index answers such a point with that vertex again (any vertex added
    // since that matched the point would have matched that vertex, and was
    // not added), so its search is skipped.
    // An open-addressing table of such points (a power-of-two size, linear
    // probing; an empty slot has no vertex).
    struct TSeen {
        double x = 0, y = 0, z = 0;
        TVertexItem* v = nullptr;
    };
    largeblock::TBlockVector<TSeen> FSeen;
    std::size_t FSeenCount = 0;
    // The entries of the table met last, by the low bits of their hash: the
    // lines of a section and its neighbour's share their points, and the
    // table itself grows far beyond the caches.
    static constexpr std::size_t kRecent = 256;
    mutable TSeen FRecent[kRecent];
    TVertexItem* FindSeen(double x, double y, double z) const noexcept;
    void AddSeen(double x, double y, double z, TVertexItem* v);
    void RehashSeen(std::size_t Size);
};

class TDovCanvas;

// One drawn face of the mesh with the layer, colours and line number it is
// drawn with.
struct TAOTinRec {
    TFaceLoop* Loop = nullptr;
    std::int32_t LayerNo = 0, ColorUpp = 7, ColorLow = 7, LineNo = 0;
    bool RaiseZ = false;
};

class TAOMesh {
public:
    TAOMesh();
    ~TAOMesh();
    TAOMesh(const TAOMesh&) = delete;
    TAOMesh& operator=(const TAOMesh&) = delete;

    // Mutable access to the triangulation or the areas drops the remembered
    // assignment of triangles to areas (and the corners GetTin reads).
    TDwaDelaunay& Mesh() noexcept {
        FAssigned = false;
        return *FMesh;
    }
    std::int32_t Attr() const noexcept { return FAttr; }
    void SetAttr(std::int32_t v) noexcept { FAttr = v; }
    TMakePolyline& Edgeline() noexcept { return FEdgeline; }
    TAOMeshPolylineList& AreaList() noexcept {
        FAssigned = false;
        return FAreaList;
    }
    const TAOMeshPolylineList& Areas() const noexcept { return FAreaList; }
    int FaceCount() const;

    void Clear();
    // The vertex index the triangulation was made with, kept while it is.
    void KeepVertexTree(std::unique_ptr<TVertexAVLTree> ATree);
    // The triangles of the areas tagged nAttr into AList (emptied first).
    bool GetTin(TPolylineList& AList, std::int32_t nAttr);
    // The same triangles' corners in one array, three a triangle in the same
    // order (empty for a tag no area has): no polyline made for each. Valid
    // until the mesh or its areas are handed out again.
    std::span<const TPointX> TinCorners(std::int32_t nAttr);
    // Draws the triangles: with colouring and areas, each face given to an
    // area in the area's layer, line number and lower colour, then every
    // other face in colour 7 on layer 0; otherwise the plain triangulation.
    // Nothing without a canvas.
    void PlotDovMesh(TDovCanvas* Canvas);
    bool Coloring() const noexcept { return FColoring; }
    void SetColoring(bool v) noexcept { FColoring = v; }
    // The assignment of faces to areas runs over a compact copy of what it
    // reads (corners, mates and marks of the faces by their place in the
    // store, the vertices' coordinates and faces by their place in the
    // list) when every face and vertex is found at its place; otherwise, or
    // switched off, through the face and vertex records themselves. Both
    // give the same faces, order and marks.
    bool CompactPass() const noexcept { return FCompactPass; }
    void SetCompactPass(bool v) noexcept {
        FCompactPass = v;
        FAssigned = false;
    }
    // Whether the last assignment ran over the compact copy.
    bool LastPassCompact() const noexcept { return FLastPassCompact; }
    // The faces drawn by the last coloured PlotDovMesh, in drawing order.
    const std::vector<TAOTinRec>& TinRecs() const noexcept { return FTinRecs; }
    // Both colours of every area from its tag; a negative colour leaves it.
    void UpdateAreaColor(std::int32_t clHogo, std::int32_t clMori1, std::int32_t clMori2,
                         std::int32_t clKiri1, std::int32_t clKiri2, std::int32_t clMKdn1,
                         std::int32_t clMKdn2, std::int32_t clKKdn1, std::int32_t clKKdn2);

private:
    // T: the face's corners as GetTri gives them.
    using TOnFace = void (*)(void* Ctx, TFaceLoop* F, int AreaIndex, const TFLTrianglePointRec* T);
    void AssignAreas(TOnFace OnFace, void* Ctx);
    bool AssignFaceToArea(TFaceLoop* F, int k, bool SkipFlat, TOnFace OnFace, void* Ctx);
    void FloodArea(TFaceLoop* F, int k, TOnFace OnFace, void* Ctx);
    void ReleasePass();
    // The compact form of AssignAreas with Assign's recording, as after
    // ZeroClearAttr (the half-edges' marks cleared, every face's mark word
    // written at the end); false (nothing changed but some half-edges'
    // marks cleared) when a face or vertex is not at its place.
    bool AssignCompact();

    std::unique_ptr<TDwaDelaunay> FMesh;
    std::unique_ptr<TVertexAVLTree> FVertexTree;
    std::int32_t FAttr = -1;
    TMakePolyline FEdgeline;
    TAOMeshPolylineList FAreaList;
    std::int32_t FTempCounter = 0;
    std::vector<TFaceLoop*> FQueue;
    // The faces given to areas by the last assignment, in its order, with
    // their area's index; valid while FAssigned.
    largeblock::TBlockVector<std::pair<TFaceLoop*, int>> FAssignment;
    bool FAssigned = false;
    // The corners of the faces of FAssignment, three a face, grouped by
    // their area's tag and in assignment order within a tag: read in one
    // sweep by GetTin rather than through each face and its vertices again.
    largeblock::TBlockVector<TPointX> FCorners;
    // The range of FCorners of each tag an area has.
    std::unordered_map<std::int32_t, std::pair<std::size_t, std::size_t>> FByTag;
    bool FColoring = true;
    bool FCompactPass = true, FLastPassCompact = false;
    std::vector<TAOTinRec> FTinRecs;
    // A fresh assignment of faces to areas into FAssignment.
    void Assign();
    // FCorners and FByTag from FAssignment: CornersOf(i, Out) appends the
    // three corners of the face of FAssignment[i] to Out. AreaTags, when
    // given, holds the tag of each area (else read from the areas);
    // Fetch(i, Corners) may fetch ahead what CornersOf(i) reads soon (the
    // face, or with Corners its corners), and changes nothing.
    template <class TCornersOf, class TFetch>
    void GroupCorners(TCornersOf CornersOf, const std::int32_t* AreaTags, TFetch Fetch);
};

} // namespace kel
