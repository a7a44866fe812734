#pragma once
// A section mark figure's record read as the plot and the export writers
// both take it: its section style, its route, and the width list at its
// station (from the route's cross-section data or its offset lines),
// reversed when the figure asks.
#include "engine/dov/RouteWidth.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"

namespace kel {

struct TSectionMark {
    TBrelDanmen rec{};
    const TSetDan* style = nullptr;
    TSetRoute* route = nullptr;
    TRouteWidthList list;
    bool reversed = false;
    // Only the total width is dimensioned (offset-line widths of width mode 1).
    bool totalOnly = false;
};

// False when the figure draws nothing: no record, no section style entry,
// a record kind of 0, no route with an alignment, or no widths at the
// station.
bool ReadSectionMark(TPlotCtl* plot, const THeader* h, TSectionMark& m);

} // namespace kel
