#pragma once
// Plan triangulation of 3D points with contour lines at every whole height
// unit, as the existing-ground model turns its points into faces. The
// triangles come from the TIN module's Delaunay sweep; this class adds the
// point list the ground model fills (duplicates within 1e-6 in plan merged,
// the earlier point kept), the triangle records it reads back, the contours
// and their drawing output.
#include "engine/drawing/MakePolyline.h"

#include <cstdint>
#include <vector>

namespace kel {

class TDovCanvas;

namespace delaunay {

struct dVertex {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A triangle (vv0, vv1, vv2 index the vertex list, counter-clockwise in
// plan) with its circumcircle; as a contour segment vv0, vv1 index the
// contour vertices and PreCalc means "not yet linked".
struct dTriangle {
    int32_t vv0 = 0;
    int32_t vv1 = 0;
    int32_t vv2 = 0;
    bool PreCalc = false;
    double xc = 0;
    double yc = 0;
    double zc = 0;
    double r = 0;
};

struct TVertexItem {
    double x = 0;
    double y = 0;
    double z = 0;
    int32_t Attr = 0;
};

// Points of a triangulation. Items beyond Count stay allocated for reuse.
// The duplicate test goes through a hash of 1e-6 cells, so adding n points
// costs O(n).
class TVertexList {
public:
    // The index of the first live vertex within 1e-6 of (X, Y) in both X and
    // Y (its Z and Attr unchanged), else of the new vertex.
    int32_t AddVertex(double X, double Y, double Z, int32_t Attr);
    void Clear();
    void ClearCount();
    const TVertexItem& GetVertex(int32_t Index) const;
    int32_t GetAttr(int32_t Index) const { return GetVertex(Index).Attr; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // A smaller count drops the vertices beyond it; a larger one appends
    // (0, 0, 0) vertices through AddVertex until it is reached (or no new
    // vertex can be made).
    void SetCount(int32_t N);
    // Ascending X (equal X by Y, then by the former order).
    void Sort();

private:
    // Grid hash of 1e-6 cells: FHead holds the newest vertex of each bucket,
    // FNext the next one of the same bucket. Points too far out (or not
    // finite) for a cell number are kept apart and compared one by one.
    static bool CellOf(double X, double Y, int64_t& CX, int64_t& CY);
    std::size_t Bucket(int64_t CX, int64_t CY) const;
    void Link(int32_t Index);
    void Rehash();
    std::vector<TVertexItem> FItems;
    std::vector<int32_t> FHead;
    std::vector<int32_t> FNext;
    std::vector<int32_t> FFar;
};

class TDelaunay {
public:
    void Clear();
    void AddPoint(double X, double Y, double Z, int32_t Attr);
    // Sorts the vertices by X (renumbering them) and triangulates them when
    // there are more than two; with two or fewer nothing changes.
    void Mesh();
    dVertex GetVertex(int32_t Index) const;
    int32_t GetAttr(int32_t Index) const { return FVertexList.GetAttr(Index); }
    // Valid indices 1 .. TriangleCount.
    const dTriangle& GetTriangle(int32_t Index) const;
    int32_t VertexCount() const { return FVertexList.Count(); }
    int32_t TriangleCount() const { return HowMany; }

    // Contours at every whole height from the current triangles.
    void MakeConter();
    const std::vector<TMakePolyline>& ConterList() const { return FConterList; }
    const TVertexList& ConterVertex() const { return FConterVertex; }
    const std::vector<dTriangle>& ConterSub() const { return FConterSub; }

    // Drawing output: points, triangles, contour vertices and contours on
    // the layers "$Kel-CP", "$Kel-TIN", "$Kel-GOMA", "$Kel-Conter".
    void PlotApt(TDovCanvas& ACanvas) const;
    void PlotAptCP(TDovCanvas& ACanvas) const;
    void PlotAptTin(TDovCanvas& ACanvas) const;
    void PlotAptGoma(TDovCanvas& ACanvas) const;
    void PlotAptConter(TDovCanvas& ACanvas) const;

private:
    TVertexList FVertexList;
    std::vector<dTriangle> FTriangle{1}; // 1-based; element 0 holds nothing
    int32_t HowMany = 0;
    TVertexList FConterVertex;
    std::vector<dTriangle> FConterSub;
    std::vector<TMakePolyline> FConterList;
};

} // namespace delaunay

} // namespace kel
