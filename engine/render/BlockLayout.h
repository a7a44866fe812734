#pragma once
// Figure blocks on the paper: world points of a block in paper millimetres
// (from the paper's left and top margin) and each block's extent there.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

namespace kel {

void BlockPointToPaper(const TBlock* block, double offX, double offY, double x, double y, double& px, double& py);
// The block's extent on paper (clip rectangle, or its visible figures);
// false without one.
bool GetBlockPaperExtent(TPlotCtl* plot, TBlock* block, double offX, double offY, double& x, double& y, double& w,
                         double& h);

} // namespace kel

extern "C" {
// The smallest paper x and y over all block extents (offset 0); true when
// any block has one (left and top stay at the largest double otherwise).
KEL_EXPORT bool brelDovLeftTop(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, double* left, double* top);
}
