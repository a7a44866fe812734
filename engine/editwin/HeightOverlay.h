#pragma once
// The height view overlay: the cut lines of the ground-height check drawn
// as a drawing of their own over the page. Built in memory (no temporary
// file): per line a polyline, per segment a line with two arrow barbs of
// 6 mm at its end and the label "L" + line number at its plan midpoint.
#include "engine/drawing/PlotCtl.h"

#include <cstdint>

namespace kel {

class TLuLineList;

// A new drawing (DeletePlotCtl frees it) with block 0 holding the overlay
// figures for paper scale 1:scale; text styles 10 + i (height 1.0, width
// 0.5) and 100 + i (1.0, 1.0) for the sorted distinct font names, line
// styles 10 + i for the distinct (style, width) pairs in order of first
// appearance. Every figure carries bit 15 of its height state.
TPlotCtl* BuildCutLineOverlay(TLuLineList& lines, int32_t scale);

} // namespace kel
