#pragma once
// Cutting one triangle into the faces bounded by its edges and by cut lines
// lying in it: a graph of directed edges (the boundary split where cut lines
// end on it, every cut line in both directions) is traced into closed faces
// by always taking the largest turn, measured in the triangle's own plane.
#include "core/base/Precision.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <memory>
#include <vector>

namespace kel {

// One directed edge of the cut graph.
struct TCMEdgeData {
    TPointX s;                     // start, rounded to the cutter's decimals
    TPointX e;                     // end, rounded the same way
    TMakePolyline* Line = nullptr; // the underlying polyline (not owned)
    int id = 0;                    // the two directions of a cut line share it
    bool bEnable = false;          // used by a trace
    bool bOrderRev = false;        // runs from Line's last point to its first
    bool bOneEdge = false;         // a piece of the triangle's boundary
};

class TCMTinpurge {
public:
    struct TDivRec {
        int nEdge = 0;   // edge of the triangle
        double dLen = 0; // squared distance from that edge's start vertex
        TPointX dPnt;    // the cut line's end point
    };

    TCMTinpurge();
    ~TCMTinpurge();
    TCMTinpurge(const TCMTinpurge&) = delete;
    TCMTinpurge& operator=(const TCMTinpurge&) = delete;

    // Appends the faces of ATin (each a new polyline, not closed by a
    // repeated point) to APolygon; a triangle no cut line ends on, or one
    // without plan extent in its own plane, is appended whole.
    void Calc(const TMakePolyline& ATin, const TPolylineList& ACutLine, TPolylineList& APolygon, int Aketa,
              const TPrecision& APrecision);

    // Index of the edge i -> i + 1 of the closed polygon APoly on which
    // APoint lies (a point on a vertex counts on the edge starting there);
    // -1 when on none.
    static int FindEdgeOfPoint(const TMakePolyline& APoly, const TPointX& APoint,
                               const TPrecision& APrecision);

private:
    bool MakeEdgeList(const TMakePolyline& ATin, const TPolylineList& ACutLine);
    void AddEdge(TMakePolyline* ALine, int AId, bool ARev, bool AOneEdge);
    int NextEdge(const std::vector<int>& APath, int C) const;
    TPointX BeforeEnd(const TCMEdgeData& E) const;
    TPointX AfterStart(const TCMEdgeData& E) const;

    const TPrecision* FPrecision = nullptr;
    int FKeta = 8;
    TBrelUCS FUcs;
    std::vector<std::unique_ptr<TCMEdgeData>> FEdgeList;
    TPolylineList FDivLine{true};
};

} // namespace kel
