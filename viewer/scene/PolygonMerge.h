#pragma once
// Polygon and polyline clean-up for area outlines: merging a polygon into a
// list of polygons by a shared edge, joining open polylines end to end,
// removing spikes and repeated points, cutting a polygon into edge segments
// and removing the segments that lie on a polygon's edges.
//
// Two point equalities are used: the exact one of TPointX (squared distance
// below 1e-16) and the near one of SameXYZ (X, Y and Z each within 1e-4).
// A polygon is a point list whose last point is not a repeat of the first.
#include "engine/drawing/BrelPoint.h"

namespace kel {

class TMakePolyline;
class TPolylineList;

// The near equality of shared edges: each coordinate within 1e-4 (two
// missing heights count as equal).
bool SameXYZ(const TPointX& a, const TPointX& b);
// Index of the first point near-equal to P; -1 when none.
int IndexOfXYZ(const TMakePolyline& Poly, const TPointX& P);
// Removes spikes (A, B, A collapses to A), repeated points and a spike at
// the closing point of a ring; true when a point was removed.
bool RemoveSpikes(TMakePolyline& Poly);
// Point n becomes the first of the ring (a repeated closing point is
// dropped first); nothing for fewer than 2 points or n outside the ring.
void RotatePolygon(TMakePolyline& Poly, int n);
// A polygon of List with P and Q as neighbours (the closing edge counts):
// its index, the position of the edge in it and whether it runs Q to P
// there. False with index and position -1 when there is none.
bool FindSharedEdge(const TPolylineList& List, const TPointX& P, const TPointX& Q, int& ListIdx, int& Pos,
                    bool& Reversed);
// Merges Polygon into the polygon of List sharing an edge with it, or
// appends a copy when none does. Polygon itself is cleaned (closing point
// and spikes removed), and rotated and shortened when it was merged.
void MergePolygon(TPolylineList& List, TMakePolyline& Polygon);
// Joins open polylines that meet end to end (exact equality), then removes
// spikes and repeated points; polylines of fewer than two points go.
void JoinPolylines(TPolylineList& List);
// Removes each point exactly equal to its predecessor; a polyline left with
// one point is emptied.
void RemoveDupPoints(TMakePolyline& Poly);
// Segments := one 2-point polyline per edge of Polygon, the closing edge
// included when the last point is not the first; empty below 3 points.
void SplitToSegments(const TMakePolyline& Polygon, TPolylineList& Segments);
// Removes from List the polylines lying on an edge of Polygon (either
// direction, near equality) and those whose ends coincide.
void RemoveEdgeSegments(TPolylineList& List, const TMakePolyline& Polygon);

} // namespace kel
