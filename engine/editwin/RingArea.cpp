#include "engine/editwin/internal/RingArea.h"

#include "engine/dovcalc/DovCalcConst.h"

#include <cmath>

namespace kel {

double RingAreaCentroid(const TPolyLine& ring, TPointX& centroid) {
    return std::fabs(PolygonCentroid(ring, centroid));
}

} // namespace kel
