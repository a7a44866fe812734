#pragma once
// One triangulated surface: a vertex list, the half-edge TIN over it, the
// boundary-edge limit, and the Delaunay triangulation of its vertices.
#include <memory>
#include <vector>

#include "core/base/Vectord.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/VertexIndex.h"

namespace kel {

// Delaunay triangles of the points (x[i], y[i]) as index triples turning
// counter-clockwise in the mathematical XY plane. Exact plan duplicates are
// left to the first of them; four or more cocircular points are split by a
// symbolic perturbation in (x, y) order, so that the triangles do not depend
// on the order of the points. AProgress is asked before every point; false
// stops (the result is false). ALeft receives points that no triangle took
// (all of them when they lie on one line).
bool DelaunayTriangles(const std::vector<double>& x, const std::vector<double>& y,
                       std::vector<int>& ATriangles, const TTriangulateProgressProc& AProgress,
                       std::vector<int>* ALeft = nullptr, std::vector<int>* AHalf = nullptr);

class TDwaDelaunay {
public:
    TDwaDelaunay();
    // Shares the vertices of AVertexList without owning them.
    explicit TDwaDelaunay(const TVertexList& AVertexList);
    ~TDwaDelaunay();
    TDwaDelaunay(const TDwaDelaunay&) = delete;
    TDwaDelaunay& operator=(const TDwaDelaunay&) = delete;

    TVertexList& VertexList() { return *FVertexList; }
    int VertexCount() const { return FVertexList->Count(); }
    THalfEdgeTIN& Tin() { return *FTin; }
    double LimDistance() const { return FLimDistance; }
    void SetLimDistance(double v) {
        FLimDistance = v;
        FTin->FLimDistance = v;
    }

    void Clear();
    TVertexItem* AddPoint(double x, double y, double z, bool ForceAdd = true, int Attr = 0);
    PdVertex GetVertex(int nIdx) { return &FVertexList->GetVertexRec(nIdx)->Vertex; }
    int GetAttr(int nIdx) const { return FVertexList->GetVertexRec(nIdx)->Attr; }

    // Delaunay TIN of the vertices, then the boundary cut-back by LimDistance
    // and by the area polygon (when it has more than two points). Returns the
    // face count; a stop asked by the progress leaves the TIN empty.
    int Mesh(const TTriangulateProgressProc& AProgress, const std::vector<TPointX>* AreaPoly = nullptr) {
        return Mesh2(AProgress, AreaPoly);
    }
    int Mesh(const TTriangulateProgressProc& AProgress, const TConstEdgeList* HardEdgeList,
             const std::vector<TPointX>* AreaPoly) {
        return Mesh2(AProgress, HardEdgeList, nullptr, AreaPoly);
    }
    // Clear, then the vertices of the index in its order (Attr = index);
    // the index is kept (not owned) for later constraint insertion. AX and
    // AY, when given, receive the plan coordinates in the list's order, for
    // the Mesh2 that follows.
    void MakeVertexList(TVertexAVLTree* AVertexTree, std::vector<double>* AX = nullptr,
                        std::vector<double>* AY = nullptr);
    TVertexAVLTree* VertexTree() const { return FVertexTree; }
    int Mesh2(const TTriangulateProgressProc& AProgress, const std::vector<TPointX>* AreaPoly = nullptr) {
        return Mesh2(AProgress, nullptr, nullptr, AreaPoly);
    }
    // Hard edges are forced in with edge heights, soft ones with TIN heights.
    // APlanX and APlanY, when given, are the plan coordinates of the vertex
    // list in its order as MakeVertexList handed them out, with nothing
    // changed since (taken over: they are not read from the vertices again).
    int Mesh2(const TTriangulateProgressProc& AProgress, const TConstEdgeList* HardEdgeList,
              const TConstEdgeList* SoftEdgeList, const std::vector<TPointX>* AreaPoly,
              std::vector<double>* APlanX = nullptr, std::vector<double>* APlanY = nullptr);
    void AddConstEdge(const TConstEdgeList* EdgeList, TAddConstEdgeHeightMode CalcHeightMode,
                      TVertexList* VList = nullptr);
    void DeleteLimDistanceTri();
    void DeleteOuterTri(const std::vector<TPointX>* AreaPoly);

    // Walks every face: at least three half-edges, mates consistent. Throws
    // EKelError on a violation.
    void CheckTin();

    // Adds the faces of another surface; vertices equal within 1e-8 in 3D are
    // shared through a hashed index.
    void MergeTIN(TDwaDelaunay& SrcData);
    // Faces as polylines of three or more points (the first three are used).
    void AssignPolyLineList(const std::vector<std::vector<TPointX>>& aFaceList);
    std::vector<std::vector<TPointX>> GetTinListA();
    void HeightOperation(const std::function<double(double)>& HopFunc);
    // Every vertex becomes AMat x (X, Y, Z); the plan overload moves X and Y
    // only. Cached face rectangles and the location grid are not updated.
    void TransformBy(const TMatrix3Dd& AMat);
    void TransformBy(const TMatrixd& AMat);

    // A block with the vertex list, then a block with the TIN. Reading fills
    // a fresh surface and swaps it in only when the whole record is sound.
    // ACompact: the compact forms of the vertex list and the TIN, for a copy
    // read back with the same flag.
    void SaveToStream(TStream& S, bool ACompact = false);
    void LoadFromStream(TStream& S, bool ACompact = false);
    void Assign(TDwaDelaunay& Src);

private:
    void ClearTinBeforeVertices();
    void CutBack(const std::function<bool(TFaceLoop*)>& Accept);
    // Faces from corner lists, corners matched in 3D within 1e-8.
    void AddFaces(const std::vector<std::vector<TPointX>>& AFaces, bool AExactlyThree, bool AIndexOwn);
    void Swap(TDwaDelaunay& Other);
    std::unique_ptr<TVertexList> FVertexList;
    std::unique_ptr<THalfEdgeTIN> FTin;
    TTriangulateProgressProc FProgress;
    int FProgressVCount = 0;
    int FVertFaceKeta = 8;
    double FVertFaceDist = 0.1;
    double FLimDistance = 0;
    TVertexAVLTree* FVertexTree = nullptr;
};

} // namespace kel
