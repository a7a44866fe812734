#pragma once
// Arrow heads of dimensions and polylines as line lists: an opening-angle
// head (two wings from the tip) or a double stroke, optionally closed, and
// optionally mirrored behind the tip with a stem.
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelPoint.h"

#include <vector>

namespace kel {

using TBrelLineDynArray = std::vector<TLine>;

// The lines of one arrow head at tip (x, y) on a line of direction angle
// (angle2: the turn of a double stroke's base line), at the end or the start
// of its line; scale is the paper factor (scale denominator / 1000). The
// lines are appended to lines.
void MakeArrowLines(double scale, double x, double y, double angle, double angle2, bool atEnd,
                    const TBrelArrowState& arrow, bool separate, bool withBase, TBrelLineDynArray& lines);

} // namespace kel
