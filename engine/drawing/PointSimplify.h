#pragma once
// Split-at-farthest-point thinning of a point sequence: answers per point
// whether it is kept, without moving or copying points.
#include "engine/drawing/BrelPoint.h"

#include <functional>
#include <vector>

namespace kel {

// keep is resized to count flags. A negative tolerance or count <= 2 keeps
// every point. A span is split at its inner point farthest from the line
// through its first point towards its last (the later one on ties) unless
// that distance is below the tolerance; keepTest (may be empty) forces
// points to stay. True when any point is dropped.
bool BrelSimplify(double tolerance, int count, const std::function<TPointD(int)>& point,
                  const std::function<bool(int)>& keepTest, std::vector<bool>& keep);

} // namespace kel
