#pragma once
// The placed raster of a raster figure (BREL_DIBDATA): read from the block
// the figure holds, or taken from a raster object attached in memory.
#include "engine/drawing/PlotCtl.h"
#include "engine/raster/KelDibz.h"

#include <memory>

namespace kel {

// A new raster object for the figure; null for another kind, a figure
// without record, or a block that does not read (the error is swallowed).
// Without keepBytes the object does not keep the block for an unchanged
// save (for a raster that is about to change).
std::unique_ptr<TKelDibz> FigureDibz(const THeader* h, bool keepBytes = true);
// Attaches a raster to a figure as the block form the drawing file keeps
// (the figure's data record is made when missing).
void SetFigureDibz(THeader* h, const TKelDibz& dibz);

} // namespace kel
