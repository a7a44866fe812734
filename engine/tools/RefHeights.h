#pragma once
// Heights picked from the drawing: the highest height under a click
// (texts give their number, other figures their height at the click), the
// nearest numeric text to a point, and the two walkers that collect the
// figures of a drawing through a filter for the connection and polyline
// tools.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/tools/DigitText.h"

#include <functional>
#include <vector>

namespace kel {

// A counted value replaces Height when First is set or when it is greater.
// Texts always count; other figures only with a valid height.
void KeepMaxHeight(THeader* h, double value, double& Height, bool& First);
// The Z of the figure's outline point nearest to (x, y), 0 without points.
double NearestVertexHeight(const THeader* h, double x, double y);
// Points, circles and ellipses their own height, a point cloud the point at
// index, an SXF spline its first height, others the nearest vertex.
double HeaderHeightNear(THeader* h, double x, double y, int32_t index);
// The height at the foot of the perpendicular from (x, y) on the nearest
// segment the foot falls on (the closing one of polygons too); circles and
// ellipses their centre; 0 when no foot lies on a segment.
double HeightNearPoint(const THeader* h, double x, double y);

// The highest height under (x, y); true when any figure lies there.
bool PickReferenceHeight(IBrelInterface* mIF, double x, double y, double cx, double cy, bool bUseCur,
                         double& Height);
// The highest number of the texts under (x, y); true when any text is there.
bool PickTextHeight(IBrelInterface* mIF, double x, double y, double& Height);
// The value of the nearest visible non-zero numeric text within 100 of the
// point; 0 when none.
double NearestHeightText(TPlotCtl* plot, double x, double y, TGetDigitText& reader);

using THeaderFilter = std::function<bool(TPlotCtl* plot, THeader* h)>;
// Figures in block and chain order; a composite figure (its first member
// not marked bNotFree) is skipped, or replaced by its members with bMembers.
void CollectDrawingHeaders(TPlotCtl* plot, std::vector<THeader*>& list, bool bMembers,
                           const THeaderFilter& filter);
// The same as records; a point cloud gives one record per shown point.
void CollectDrawingHitRecs(TPlotCtl* plot, THitTestRecList& list, bool bMembers, const THeaderFilter& filter);

} // namespace kel
