#pragma once
// Joining short pieces end to end: the crossing segments of one triangle
// with the ground become clean cut lines (degenerate, overlapped and
// duplicated pieces dropped, the rest chained through a node network that
// joins two pieces only where exactly one piece continues), and the
// polylines of a list whose ends meet are joined by rounded end points.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/tinclip/KelClipRectBuket.h"

#include <memory>
#include <vector>

namespace kel {

// Rounded end points of a line met during the duplicate scan.
struct TSameLineInfo {
    TPointX p1, p2;
    int Counter = 0; // further copies met
};

struct TNodeEdge;
using TNodeEdgeList = std::vector<TNodeEdge*>;

// One piece of the node network.
struct TNodeEdge {
    TNodeEdge* Prev = nullptr;     // joined before the first point
    TMakePolyline* Edge = nullptr; // the piece (not owned; reversed in place when turned)
    TNodeEdge* Next = nullptr;     // joined after the last point
    bool IsUsed = false;
    int Level = 0;            // pieces of a lower level are chained first
    int Num = 0;              // 1-based position of addition
    TNodeEdgeList EdgeMap[2]; // pieces touching the first (0) and the last (1) point
    bool bRev = false;
    bool bConnectTarget = false; // the candidate would join at its last point
};

enum TNearMode : uint8_t { nmBreak };

class TMergePolyNodes {
public:
    TMergePolyNodes();
    ~TMergePolyNodes();
    TMergePolyNodes(const TMergePolyNodes&) = delete;
    TMergePolyNodes& operator=(const TMergePolyNodes&) = delete;

    void SetFindNearKeta(int Value);
    int FindNearKeta() const noexcept { return FFindNearKeta; }

    // Enters the polylines of AList (not owned) as pieces of level ALevel.
    void AddPoly(const TPolylineList& AList, int ALevel);
    // Records, for every piece end, the pieces with an end within
    // ConnectLength (squared) of it.
    void MakeLink();
    // Chains the pieces and appends one new polyline per chain to AOut.
    void MergePoly(TPolylineList& AOut);

    double ConnectLength = 1e-12;
    int Level = 0;
    TNearMode NearMode = nmBreak;
    std::vector<std::unique_ptr<TNodeEdge>> NodeEdge;

private:
    TNodeEdge* FindNext(int b, TNodeEdge* P, bool& ARev);

    int FFindNearKeta = 4;
    TAOPointMapObject VertexEdgeMap;
};

// Cleans ASegments (owning) in place, freeing degenerate, overlapped and
// duplicated pieces, and appends to ALines one new polyline per chain of
// the remaining pieces; ASegments keeps the remaining pieces.
void MakeCutLines(TPolylineList& ASegments, TPolylineList& ALines, int AFindNearKeta, int ATinKeta,
                  double AConnectLength);

// Joins the polylines of ASrc whose ends meet (in place) and writes copies
// of the non-empty ones to ADst; true when any join was made.
bool ConnectPolylines(TPolylineList& ASrc, TPolylineList& ADst, int AKeta, double AEps, bool ANearest,
                      bool ADropClosed);
inline bool ConnectPolylines(TPolylineList& ASrc, TPolylineList& ADst) {
    return ConnectPolylines(ASrc, ADst, 4, 1e-15, true, true);
}

} // namespace kel
