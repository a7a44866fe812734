#pragma once
// Ear triangulation of simple polygons and the cutting of a planar face
// in space (a surface triangle or polygon with heights) by a plan outline.
#include "engine/drawing/FigureClip.h"

namespace kel {

// Splits a simple polygon into triangles (three points each, no closing
// point, the input's orientation) into out; optimise drops collinear
// points first. False (out emptied) when no ear is left at some step;
// false with out untouched for two points or fewer. The polygon is not
// changed.
bool TriangulatePolygonEars(const TMakePolyline& polygon, TPolylineList& out, bool optimise);

// The part of face b inside (keepInside) or outside plan outline a, as
// triangles and polygons of three or four points whose points lie on the
// plane of b's first three points (new objects the caller owns, open
// rings). Neither input is changed. True when anything was produced.
bool ClipSurfacePolygon(const TMakePolyline& a, const TMakePolyline& b, bool keepInside,
                        TMakePolyLineDynArray& out);

// Height at (x, y) on the plane through p0, p1, p2; the mean of their
// heights when they are collinear in plan.
double PlaneHeight(const TPointX& p0, const TPointX& p1, const TPointX& p2, double x, double y);

} // namespace kel
