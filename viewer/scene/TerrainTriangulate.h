#pragma once
// The terrain of drawing data placed in a road scene, cut around the road:
// the road's inner area polygons are cut out of every terrain mesh of the
// data, vertical fill faces close the gap between the road's slope edges
// (and its edges without a slope) and the terrain, and the drawing's contour lines (cut by the same
// polygons) and translucent polygons are taken over.
//
// An interval index of the polygons' bounding rectangles (X ranges, each
// with its own Y ranges) finds quickly which polygons can touch a contour
// line; the contour cut runs as a parallel loop over the lines.
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TDwaDelaunay;
class TKel3DModel_RDDOV;
class TThreadPool;

// One inner polygon with its bounding rectangle (dX1 <= dX2, dY1 <= dY2).
struct TRectX2 {
    const TMakePolyline* PolyGon = nullptr; // not owned
    TRectX Rect;
    std::int32_t Counter = 0;
    bool Disabled = false;
    // "dX1, dx2 = %f, %f" (for debugging).
    std::string ToString() const;
};
using PRectX2 = const TRectX2*;
using TRectX2DynArray = std::vector<TRectX2>;

class TMeshRangeList;

// One closed value range [FstValue, FedValue] with the rectangles covering
// it and, on the first level, the Y ranges of those rectangles.
class TMeshRangeItem {
public:
    TMeshRangeItem();
    ~TMeshRangeItem();
    TMeshRangeItem(const TMeshRangeItem&) = delete;
    TMeshRangeItem& operator=(const TMeshRangeItem&) = delete;

    double FstValue = 0, FedValue = 0;
    std::vector<PRectX2> FList; // not owned
    std::unique_ptr<TMeshRangeList> FYRangeList;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    PRectX2 GetItems(int Idx) const;
    TMeshRangeList* YRangeList() const noexcept { return FYRangeList.get(); }
    bool Holds(double Value) const noexcept { return FstValue <= Value && Value <= FedValue; }

    // Clears the data list and, when present, the Y list.
    void Clear();
    // Adds a rectangle; a nil one is not added.
    void AddData(PRectX2 Data);
    // Rebuilds the Y list from the rectangles: their whole Y span, then
    // every rectangle's [dY1, dY2].
    void UpdateYRangeList();
};

// Ascending, contiguous ranges (neighbours share their boundary value)
// covering exactly the first range added; every later range lies inside it.
class TMeshRangeList {
public:
    TMeshRangeList();
    ~TMeshRangeList();
    TMeshRangeList(const TMeshRangeList&) = delete;
    TMeshRangeList& operator=(const TMeshRangeList&) = delete;

    void Clear() { FList.clear(); }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TMeshRangeItem& GetItems(int Idx) const;

    // Adds [stValue, edValue] with Data, splitting the ranges it meets.
    // A range reaching outside the covered span, reversed or not finite
    // raises "使用法に不備？".
    void Add(double stValue, double edValue, PRectX2 Data);
    // The range holding Value: on a shared boundary the lower one with
    // GetTopIdx, the upper one without. False with Idx -1 before the first
    // range (and for an empty list or a value that is not a number), -2
    // after the last.
    bool Find(double Value, bool GetTopIdx, int& Idx) const;
    void UpdateYRangeList();
    // Whether some cell of the index can meet ARect.
    bool CrossArea(const TRectX& ARect) const;
    // Copies (the caller's) of the polygons of every cell meeting ARect,
    // each polygon once, in index order; true when any was found.
    bool CrossArea(const TRectX& ARect, std::vector<std::unique_ptr<TMakePolyline>>& OutPoly) const;

private:
    // The range indices [S, E] an area [A1, A2] can meet; false when none.
    bool RangeOf(double A1, double A2, int& S, int& E) const;
    void Split(int k, double a, double b, PRectX2 Data);
    std::vector<std::unique_ptr<TMeshRangeItem>> FList;
};

// The working state of one terrain mesh.
class TMeshRec {
public:
    TMeshRec();
    ~TMeshRec();
    TMeshRec(const TMeshRec&) = delete;
    TMeshRec& operator=(const TMeshRec&) = delete;

    TDwaDelaunay* SrcMesh = nullptr;    // not owned
    TKel3DModel_RDDOV* Model = nullptr; // not owned
    // The mesh the cut runs on (not owned).
    TDwaDelaunay* Mesh = nullptr;
    TRectX2DynArray InnerRect;
    std::unique_ptr<TPolylineList> FInnerList;
    std::unique_ptr<TMeshRangeList> FRangeList;
    std::unique_ptr<TPolylineList> FLwContourList, FHiContourList;
    std::unique_ptr<TPolylineList> FTransTinList;
    // The pool of the contour cut; null: the module pool, sized for it.
    TThreadPool* Pool = nullptr;

    void InitData();
    void FreeData();
    // Copies the inner polygons (nil: none) and builds the range index.
    void AddPolys(const TPolylineList* APolys);
    // The cut reads the mesh's triangles and heights only (and refreshes
    // its location grid), so it runs on the source mesh itself: a working
    // copy of a large mesh would cost more than the whole parallel cut.
    void MakeTin();
    // The mesh with the inner polygons cut out, as triangles appended to
    // AFaces (which owns them).
    void PlotTin(TPolylineList& AFaces);
    bool MakeContour();
    // Replaces every line of AList by its pieces outside the inner polygons,
    // in the lines' order.
    void ClipContour(TPolylineList& AList);
    void PlotContour(TPolylineList& ALow, TPolylineList& AHigh);
    void MakeTransTin();
    void PlotTransTin(TPolylineList& ATrans);

private:
    void MakeSortData();
};

// The vertical faces between the slope edges and their copies draped on the
// terrain (Draped[k] is Edges[k] with TIN heights and its crossings of
// triangle sides); nothing when the lists differ in count.
void AddNoriEdgeGapFaces(const TPolylineList& Edges, const TPolylineList& Draped, TPolylineList& Faces);

// The faces that close the ground up to road edges where nothing else meets
// it: Edges are road edges on the ground's cut with the road on their left,
// Draped[k] is Edges[k] with TIN heights and its crossings of triangle
// sides. Each face runs from the edge moved Inset to its left (under the
// road, at the edge's heights) down or up to the ground at the cut and
// Inset past it, so that the road and the ground each meet the face inside
// it and no slit is left between them, whatever the view. Nothing when the
// lists differ in count.
void AddRoadEdgeSkirtFaces(const TPolylineList& Edges, const TPolylineList& Draped, double Inset,
                           TPolylineList& Faces);
// How far under the road the faces up to road edges start, m.
constexpr double kRoadEdgeSkirtInset = 0.02;

// Cuts InnerPolys (nil: none) out of every mesh of Model's mesh list and
// fills the four lists: Faces (cleared first) the remaining triangles and
// the fill faces, the contour lists and the translucent polygons (appended
// to). True when Faces holds a polygon. Pool: the pool of the contour cut
// (null: the module pool, with its minimum raised to 20 and sized).
bool roadTriangulate(TKel3DModel_RDDOV& Model, const TPolylineList* InnerPolys, TPolylineList& Faces,
                     TPolylineList& LowContours, TPolylineList& HighContours, TPolylineList& TransPolys,
                     TThreadPool* Pool = nullptr);

} // namespace kel
