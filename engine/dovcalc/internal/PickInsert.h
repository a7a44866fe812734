#pragma once
// Heights of the figures of an inserted drawing at a plan position.
#include "engine/drawing/PlotCtl.h"

namespace kel::pick {

// The height at (x, y) of the figures of the drawing an inserted-drawing
// figure holds, placed through its coordinate system (nested inserted
// drawings through theirs as well): among the segments of the shown
// figures' outlines, in world coordinates, whose perpendicular foot from
// the position lies on them, the nearest in plan gives the height by
// linear interpolation; a single point counts by its own distance. 0 when
// no drawing is held or nothing qualifies.
double InsertedFileZAtPoint(const THeader& insert, double x, double y);

} // namespace kel::pick
