#pragma once
// The crossings of many polylines with a drawing's figures, as the line-set
// calculation of the drawing crossings gives them, but with the figures
// sorted once into a grid of their rectangles: each polyline visits only
// the figures whose rectangle (widened by the virtual extension) meets its
// own, in the drawing's order, so the answers are the same while the work
// no longer grows with polylines times figures.
#include "engine/dovcalc/DovCalc.h"

namespace kel {

class TInterLinesXyd;

void CalcInterLinesCrossIndexed(TPlotCtl* plot, TJO_CalcModes modes, double extLen, TInterLinesXyd& lines);

} // namespace kel
