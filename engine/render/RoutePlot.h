#pragma once
// Plot procedures and world rectangles of the figures drawn from a route's
// alignment: route figures without expansion, route dimensions (station
// labels with leaders and railway arrows), flag figures, section marks and
// the coordinate grid of a sheet.
// Each figure's drawn pieces are built once as line and text parts, so that
// the plot and the rectangle cover the same places.
#include "engine/drawing/PlotCtl.h"
#include "plot/Plotan.h"

#include <cstdint>

namespace kel {

bool PlotRouteFigure(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
bool PlotRouteDim(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
bool PlotParaDimFigure(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
bool PlotDanmenFigure(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
bool PlotAxisLineFigure(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);

// The rectangles at a scale; false when the figure draws nothing (rect untouched).
bool RouteDimDRect(TPlotCtl* plot, int32_t scale, THeader* h, TDRect& rect);
bool ParaDimDRect(TPlotCtl* plot, int32_t scale, THeader* h, TDRect& rect);
bool DanmenDRect(TPlotCtl* plot, int32_t scale, THeader* h, TDRect& rect);

} // namespace kel
