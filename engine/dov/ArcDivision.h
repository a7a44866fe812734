#pragma once
// Division of circles, arcs, ellipses and elliptic arcs into the point lists
// (PlotPoly) through which they are drawn, measured and intersected; arc
// division for a chord tolerance; the end points of an elliptic arc; the
// process-wide division mode (0: the fine division of circles sized in
// drawing units, any other value the coarse one).
//
// The division routines take the target list as empty (its earlier points are
// not freed: callers free them first) and catch every failure: false, with
// the target holding no points.
#include "engine/drawing/BrelPoint.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

// The base point count of a radius: 4 up to 0.5, 8 below 1, otherwise
// Trunc(log10 |r| x 4 + 8.5); for a circle (fine) in division mode 0 and
// size modes 0 and 1 that last case is ten times more. 0 for a radius that
// is not finite.
int32_t ArcBaseCount(double r, bool fine) noexcept;
// max(n x k, n), k the number of started 45-degree sectors of the sweep.
int32_t ArcTotalCount(int32_t n, double sweep) noexcept;
// N points from a1 to a2 on the circle (cx, cy, r) at height cz, the last at
// exactly a2; poly is taken as empty. False when the points cannot be made.
bool ArcPoints(double cx, double cy, double cz, double r, double a1, double a2, int32_t count, TPolyLine& poly);

bool DivideCircleToPlotPoly(TCircle* c);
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
// Passes its arguments to the installed element division; without one (or
// when it fails) poly stays empty.
KEL_EXPORT void brelOrvLine2RToPolyLine(std::int32_t mode, const kel::TOrvLine2R* element, double step,
                                        kel::TPolyLine* poly);
}
