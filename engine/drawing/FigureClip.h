#pragma once
// Cutting of segments, polylines and polygons by polygons in plan (with
// heights carried along), the chain joining and clean-up steps the polygon
// cuts share, and rectangle clipping of segments and endless lines.
// Input polygons are never changed: a polygon that is open is closed on a
// working copy.
#include "engine/drawing/PolylineList.h"

#include <vector>

namespace kel {

// A segment with heights.
struct TFloatLineZ {
    TPointX stPnt;
    TPointX edPnt;
};
using TFloatLineZAry = std::vector<TFloatLineZ>;

// A rectangle by two corners (Left < Right, Top < Bottom).
struct TFloatRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Frees every polyline of the array and empties it.
void FreePolylineArray(TMakePolyLineDynArray& arr) noexcept;

// The pieces of seg inside (keepInside) or outside the polygon, in the
// segment's direction.
void ClipSegmentByPolygon(const TMakePolyline& polygon, const TFloatLine& seg, bool keepInside,
                          TFloatLineAry& out);
// The same with heights interpolated along the segment; empty when p1 and
// p2 are equal.
void ClipSegmentByPolygonZ(const TMakePolyline& polygon, const TPointX& p1, const TPointX& p2,
                           bool keepInside, TFloatLineZAry& out);
// The kept parts of the polyline joined into polylines (new objects the
// caller owns); true when any part was found.
bool ClipPolylineByPolygon(const TMakePolyline& polygon, const TMakePolyline& line, bool keepInside,
                           TMakePolyLineDynArray& out);
// Each polygon in turn removes (keepInside false) or keeps its inside from
// what the previous ones left; true when any round found a part.
bool ClipPolylineByPolygons(const std::vector<const TMakePolyline*>& polygons, const TMakePolyline& line,
                            bool keepInside, TMakePolyLineDynArray& out);
// B intersected with A (keepInside) or B minus A, as polygons the caller
// owns; true when a result was produced.
bool ClipPolygonByPolygon(const TMakePolyline& a, const TMakePolyline& b, bool keepInside,
                          TMakePolyLineDynArray& out);

// Joins open polylines sharing end points into chains, drops the emptied
// ones and removes collinear points.
void JoinPolylineChains(TPolylineList& list);
// B lies within A: all of B's points inside A, none of A's inside B, and
// no edges meeting.
bool PolygonInPolygon(const TMakePolyline& a, const TMakePolyline& b);
// Every point of the line lies on one edge of A.
bool PolylineOnPolygonEdge(const TMakePolyline& a, const TMakePolyline& line);
// Removes back-and-forth spikes of a ring; true when any was removed.
bool RemovePolygonSpikes(TMakePolyline& ring);
// Both coordinate differences below 1e-8.
bool SamePointXY(double x1, double y1, double x2, double y2) noexcept;

// The closed ring (L,T), (L,B), (R,B), (R,T), (L,T) into dst (room for 5
// points; EKelError "ERROR: FloatRectToClpAry" otherwise).
void FloatRectToClpAry(const TFloatRect& r, TFloatPoint* dst, int dstCount);
// Outside bits of (x, y): left 2, bottom 1, right 4, top 8 (by the ring's
// edges); onEdgeOut counts a point on an edge as outside.
int RectOutCode(const TFloatRect& r, double x, double y, bool onEdgeOut);
// Cuts seg to the rectangle in place; true when a part remains.
bool ClipSegmentToRect(const TFloatRect& r, TFloatLine& seg);
// The chord of the endless line through (line.dX, line.dY) with direction
// line.dZ across the rectangle; touched when it meets the rectangle at all.
bool ClipLineToRect(const TFloatRect& r, const TPointX& line, TFloatLine& chord, bool& touched);

// Internal steps shared with the surface clipping: polygon closed by the
// caller, no copy made.
namespace figureclip {
void SegmentByClosedPolygon(const TMakePolyline& closedPolygon, const TPointX& p1, const TPointX& p2,
                            bool keepInside, bool withZ, TFloatLineZAry& out);
// Closed copy of p (first point appended when first and last differ).
TMakePolyline ClosedCopy(const TMakePolyline& p);
// Removes a closing point equal to the first.
void DropClosingPoint(TMakePolyline& p);
// The clean-up of collected edge pieces: joined into chains, chains lying
// on one edge of a dropped, each remaining chain opened and rid of
// spikes. The chains are left in the list.
void CleanChains(TPolylineList& chains, const TMakePolyline& a);
} // namespace figureclip

} // namespace kel
