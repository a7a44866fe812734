#pragma once
// The area and centroid of a closed point list, through the drawing
// calculations' polygon routine (kept apart: its header and the view's
// paper records do not mix in one unit).
#include "engine/drawing/BrelPoint.h"

namespace kel {

// The absolute area; the centroid (the origin when the area is 0).
double RingAreaCentroid(const TPolyLine& ring, TPointX& centroid);

} // namespace kel
