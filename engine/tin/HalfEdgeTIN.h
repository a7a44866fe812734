#pragma once
// The half-edge TIN of one surface: triangular faces over a vertex list that
// it does not own, its face store, the triangle location grid of height
// batches, heights, point insertion and its stream record.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Stream.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/HalfEdge.h"

namespace kel {

class TMakePolyline;
class TPolylineList;
struct TMgrCtrl;

// Answers false to ask long work to stop.
using TTriangulateProgressProc = std::function<bool(int APosition)>;

// The edit window's calls made after plotting a TIN; implemented by the
// edit window, tests use a recording one.
class ITinEditWindow {
public:
    virtual ~ITinEditWindow() = default;
    virtual void ShowGuideMes(unsigned AShiftState) = 0;
    virtual void UpdateDRect() = 0;
    virtual void AllRedraw() = 0;
};

struct TTriCache {
    int32_t v0 = 0, v1 = 0, v2 = 0, Attr = 0;
    void SetData(int32_t a, int32_t b, int32_t c, int32_t attr) {
        v0 = a;
        v1 = b;
        v2 = c;
        Attr = attr;
    }
};

// Point in triangle: inside or within 1e-8 of a side.
bool PointInTriangle(double x, double y, const TFLTrianglePoint& T);
// Plane height at (x, y) over the triangle; the corners' mean when flat.
double PlaneHeight(const dVertex& p1, const dVertex& p2, const dVertex& p3, double x, double y);

// One grid cell: the faces whose bounding boxes touch it.
class TFaceLoopSquare {
public:
    static constexpr int kHintDiv = 8;
    TFLRectX FRect;
    std::vector<TFaceLoop*> FList;
    // A finer index inside the cell: per sub-cell a face near it, where
    // point location starts its walk (null when none).
    TFaceLoop* FHint[kHintDiv * kHintDiv] = {};
    void Add(TFaceLoop* F);
    void Delete(TFaceLoop* F);
};

class TFaceLoopGrid {
public:
    void Clear();
    // DivCount x DivCount cells; no cells when the extent is empty in X or Y.
    void Init(double minX, double minY, double maxX, double maxY, int DivCount);
    void Add(TFaceLoop* F);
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
    std::vector<TFaceLoopSquare> FList;
    TFLRectX FRect;
    int FXCount = 0, FYCount = 0;
    double FXPitch = 0, FYPitch = 0;
};

class THalfEdgeTIN {
public:
    explicit THalfEdgeTIN(TVertexList* ARefVertexList) : FVertexList(ARefVertexList) {}
    ~THalfEdgeTIN();
    THalfEdgeTIN(const THalfEdgeTIN&) = delete;
    THalfEdgeTIN& operator=(const THalfEdgeTIN&) = delete;

    TVertexList* VertexList() const { return FVertexList; }
    // Every face freed at once; half-edges are taken off the vertices.
    void Clear();
    void ZeroClearAttr();

    TFaceLoop* AddTriangle(TVertexItem* vv0, TVertexItem* vv1, TVertexItem* vv2, bool ForceAdd, int AAttr, bool LoopChk);
    TFaceLoop* AddTriangle(int vv0, int vv1, int vv2, bool ForceAdd, int AAttr, bool LoopChk);
    TFaceLoop* FindTriangle(TVertexItem* vv0, TVertexItem* vv1, TVertexItem* vv2, bool& Err, bool LoopChk);
    TFaceLoop* FindTriangle(int vv0, int vv1, int vv2, bool& Err, bool LoopChk);
    void DeleteTriangle(TFaceLoop* ALoop);
    TVertexItem* NewVertex(double x, double y, double z);
    // Faces of a sweep result: triangles (a, b, c) counter-clockwise in the
    // mathematical plane, stored as (a, c, b); AHalf[e] is the opposite of
    // sweep half-edge e (from corner e % 3 to the next) or -1.
    void AddSweepTriangles(const std::vector<int>& ATri, const std::vector<int>& AHalf);

    int FaceCount() const { return static_cast<int>(FFaces.size()); }
    TFaceLoop* Face(int i) const { return FFaces.at(static_cast<size_t>(i)); }
    const std::vector<TFaceLoop*>& Faces() const { return FFaces; }
    bool Contains(const TFaceLoop* F) const;
    int FIDCount = 0;
    double FLimDistance = 0;
    TTriangulateProgressProc FProgress;
    std::vector<std::string>* FLogList = nullptr;
    int FTempCounter = 0;
    bool CheckProgress(int APosition) const { return !FProgress || FProgress(APosition); }

    // Forces every edge of EdgeList in, in order, by splitting the sides it
    // crosses (no flips). VList receives the vertices the edges pass through.
    // Vertex Attr values must equal their indices.
    void AddConstEdge(const TConstEdgeList* EdgeList, TAddConstEdgeHeightMode CalcHeightMode, TVertexList* VList = nullptr);

    // Height batches.
    void BeginCalcHeight();
    void EndCalcHeight();
    void UpdateLoopGrid();
    TFaceLoop* PointToTriangle(double x, double y, TFLTrianglePoint* ATri = nullptr);
    bool CalcHeight(const TPointX& APnt, TFLTrianglePoint& ATri, double& AHeight);
    bool CalcHeight(const TPointX& APnt, double& AHeight);
    int BeginCalcHeightCount() const { return FBeginCalcHeightCount; }
    TFaceLoopGrid& Grid() { return FGrid; }

    // Point insertion by splitting the face under the vertex (no flips).
    void InsertPoint(TVertexItem* V, bool& ModifiedOuterEdge);
    void InsertPoint(TFaceLoop* ALoop, TVertexItem* V, bool& ModifiedOuterEdge);
    // Inserts vertices into the faces they were assigned to (and the faces
    // that replace them); vertices that no candidate takes are skipped.
    void InsertPoints(TFaceLoop* ALoop, const std::vector<TVertexItem*>& AVertices, bool& ModifiedOuterEdge);

    // Stream: face count, one block per face, FIDCount. Reading checks every
    // face before the TIN is replaced; a failed read leaves it unchanged.
    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);

    // Plotting walks: once per face in store order.
    void PlotTin(ITinEditWindow* mIF, const std::function<void(TFaceLoop*)>& AProc);
    void PlotTinX(const std::function<void(TFaceLoop*)>& AProc) { PlotTin(nullptr, AProc); }

    // Outer boundaries (holes included unless Optimize) as closed polylines,
    // largest area first; Optimize cleans them and keeps the outermost.
    void GetOuter(TPolylineList& lpPolyList, bool Optimize);
    void GetOuter(TMakePolyline& lpPoly, bool Optimize);
    // Boundary loops with their nesting depth in Tag (even outer, odd hole).
    void GetOuterWithType(TPolylineList& lpPolyList);
    // One open three-point polyline per face, in store order.
    void GetTinListA(TPolylineList& lpPolyList);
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

    // Faces with a half-edge without a mate, each once, in store order.
    std::vector<TFaceLoop*> CollectBorderFaces() const;
    std::vector<THalfEdge*> CollectBorderEdges() const;

private:
    void StoreFace(TFaceLoop* F);
    TFaceLoop* NewFace(TVertexItem* a, TVertexItem* b, TVertexItem* c, int AAttr);
    void Log(const std::string& s) {
        if (FLogList) FLogList->push_back(s);
    }
    TVertexList* FVertexList;
    std::vector<TFaceLoop*> FFaces;
    TFaceLoopGrid FGrid;
    int FBeginCalcHeightCount = 0;
};

}  // namespace kel
