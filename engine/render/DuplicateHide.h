#pragma once
// Hiding duplicate figures: equal points, lines, circles, ellipses,
// polylines and polygons found through the area index keep one visible
// figure each; the others lose their plot flag (nothing is deleted).
#include "engine/drawing/PlotCtl.h"

#include <cstdint>

namespace kel {

// The duplicate key of a figure: the type code hashed with seed 0, then
// each compared value rounded to 6 decimals, seeded with the hash so far.
// 0: the figure is not compared.
uint32_t DuplicateKey(const THeader* h) noexcept;
// Scans the index cells meeting rect (every cell for null), outHed, and
// mmHed unless ctx is in extent mode, one key map per list.
void HideDuplicateHeaders(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect);

} // namespace kel
