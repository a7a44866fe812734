#pragma once
// The join of the connect tool: two open figures become one polyline
// through a row of connecting points, or one figure is closed into a
// polygon through them, with the heights carried across the join; the old
// figures are hidden and the new one shown in one undo step.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/BrelPoint.h"

#include <vector>

namespace kel {

// A picked end: the figure and whether it is its last point.
struct TConnectEnd {
    THeader* Figure = nullptr;
    bool Last = false;
};

// The connector runs from end a to end b (both included, at least two
// points); its Z are filled here. The new figure, or null when nothing was
// made (an outline without points). The drawing is marked modified.
THeader* ConnectFigures(IBrelInterface* w, const TConnectEnd& a, const TConnectEnd& b,
                        std::vector<TPointX> connector);
// The straight connector of count points between two end points.
std::vector<TPointX> StraightConnector(const TPointX& p0, const TPointX& p1, int32_t count);

} // namespace kel
