#pragma once
// Merging a drawing together with its surface data: the drawing merge, then
// the source's height lines, surfaces and soil layers added to the
// destination's surface data.
#include "engine/drawing/PlotCtl.h"

namespace kel {

class TLuxFile;

// brelMergeDov of the drawings; when it succeeds and both surface data sets
// are given, the source's height lines are added to the destination's, its
// surfaces are cloned after the destination's, and each of its soil layers
// becomes a new soil layer of the destination holding a clone of it. The
// source's surface data is left as it was. The drawing merge's answer.
bool MergeDovWithLux(TPlotCtl* dest, TPlotCtl* source, TLuxFile* destLux, const TLuxFile* sourceLux,
                     bool withPaperLine, bool withViews);

} // namespace kel
