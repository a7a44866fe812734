#pragma once
// The segment along which two triangles in space cross each other.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

namespace kel {

// When the triangles ATriA and ATriB (3-point polylines) cross along a
// segment of non-zero length, appends a 2-point polyline with its end points
// (ordered along the line where the two planes meet) to AList and returns
// true; otherwise AList is unchanged and the answer is false (they miss,
// touch in one point, are coplanar or parallel, or one is not a triangle).
// ATol (>= 0) lengthens every edge at both ends when its crossing with the
// other plane is sought.
bool CrossTriangles(const TMakePolyline& ATriA, const TMakePolyline& ATriB, TPolylineList& AList,
                    double ATol = 0.0);

} // namespace kel
