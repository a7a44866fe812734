#pragma once
// The figure filters of the edit window's searches and the selection of
// the figures a segment crosses: which figures a hit test may report,
// which a segment selection may list, and that selection itself, ordered
// by the distance from the segment's first point to each figure's nearest
// crossing.
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>

namespace kel {

// Normal mode (mode 0): no figures on the contour label and contour layers
// (4088, 4089, 4091, 4092), no rasters, and no TIN faces (4093) while TIN
// faces are not selectable. Any other mode: no rasters only.
bool HitTestFigureFilter(const THeader* h, int32_t mode) noexcept;
// A visible figure, unless it lies on layer 4094, or on 4093 while TIN
// faces are not selectable.
bool SegmentCrossFigureFilter(TPlotCtl* plot, THeader* h) noexcept;
// Empties the list, then lists once (index -1) every figure the segment
// crosses between its ends (a sub-figure counting as its owner), tagged
// with the distance along the segment to its nearest crossing, in the
// order of that distance.
void SelectCrossedHeaders(TPlotCtl* plot, double x1, double y1, double x2, double y2, THeaderList& list);

} // namespace kel
