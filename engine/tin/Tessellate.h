#pragma once
// Triangles of a 3D polygon through GLU's tessellator (no GL context).
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

namespace kel {

// Appends every triangle of APolygon to AList as a 3-point polyline; the
// coordinates are taken relative to the first vertex during the work so
// that large survey coordinates keep their precision. Adds nothing when the
// tessellation yields no triangle. Re-entrant: each call has its own state.
void TessellatePolygon(const TMakePolyline& APolygon, TPolylineList& AList);

} // namespace kel
