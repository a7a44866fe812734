#pragma once
// After loading: loose 3D points of a block are gathered into one point
// cloud per layer, placed where the first point of that layer stood.
#include "engine/drawing/PlotCtl.h"

namespace kel {

// Points with sub-figures and other figures stay where they are.
void MergePointsToClouds(TPlotCtl* p);

} // namespace kel
