#pragma once
// Division of ellipses and elliptic arcs into the point lists (PlotPoly)
// through which they are drawn, measured and intersected (circles and arcs:
// engine/drawing/CircleDivision.h); arc division for a chord tolerance; the
// end points of an elliptic arc.
//
// The division routines take the target list as empty (its earlier points are
// not freed: callers free them first) and catch every failure: false, with
// the target holding no points.
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/CircleDivision.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

bool DivideEllipseToPlotPoly(TEllipse* e);
// Fills poly (not the circle's own list) so that no chord leaves the arc by
// more than tolerance, with at least four points per started quarter turn.
bool DivideArcByTolerance(const TCircle* c, double tolerance, TPolyLine& poly);
// The points at the start and end parameter angles of the ellipse.
void EllipseArcEndPoints(const TEllipse& e, TPointX& startPnt, TPointX& endPnt);
// The evaluated points of a B-spline (order, step, control points); the
// points are new, the caller owns them.
void NurbsToPlotPoints(int32_t order, double step, int32_t count, const TPointX* ctrl, int32_t& pointCount,
                       TPointX*& points);

struct TOrvLine2R;
// The element division of the drawing export library, installed by it:
// fills poly (new points) for the element at the given step.
using TOrvLineToPolyLine = void (*)(int32_t mode, const TOrvLine2R* element, double step, TPolyLine* poly);
void SetOrvLineToPolyLine(TOrvLineToPolyLine proc) noexcept;

} // namespace kel

extern "C" {
KEL_EXPORT void brelSetDivArcMode(std::int32_t mode);
KEL_EXPORT std::int32_t brelGetDivArcMode();
// Passes its arguments to the installed element division, without one to
// the road data's (OrvLineToPolyLine). Poly stays empty when the division
// fails or the element is unusable (kind outside 1..14, values not finite,
// a step not above 0, more than 10^7 points).
KEL_EXPORT void brelOrvLine2RToPolyLine(std::int32_t mode, const kel::TOrvLine2R* element, double step,
                                        kel::TPolyLine* poly);
}
