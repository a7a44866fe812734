#pragma once
// Figure services of the edit window's commands: the reserved layer test,
// appending a made figure to a block, and the selection walk by a caller's
// rule (the walk of the selection list).
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>

namespace kel {

// True for the reserved layers 4087 to 4095.
bool IsSystemLayerNo(int32_t no) noexcept;
// Appends the header at the end of the block's chain as a figure of the
// block; with a drawing it gets the drawing's next header ID. Null when the
// block or the header is null.
THeader* AppendHeaderToBlock(TPlotCtl* plot, TBlock* block, THeader* header) noexcept;
// Every visible, unselected figure off the layers 4091 to 4093 (point
// clouds point by point) that the rule accepts goes into the list; the list
// is sorted. Nothing happens without a rule.
void SelectHeadersWalk(TPlotCtl* plot, THeaderList& list, TSelectTest rule, void* a, void* b);

} // namespace kel
