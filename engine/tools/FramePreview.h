#pragma once
// The paper of a frame drawing for its preview: the drawing's extent is
// collected figure by figure by a plot in extent mode, then view 0 is laid
// over exactly that extent (portrait, no margins, no paper lines).
#include "engine/drawing/PlotCtl.h"

namespace kel {

// The extent of everything the drawing would plot, in drawing units
// (minimum X, minimum Y, maximum X, maximum Y); false when nothing is drawn.
bool CollectDrawingExtent(TPlotCtl* plot, double& x1, double& y1, double& x2, double& y2);

// Sets view 0's paper to the extent: the side along X (upwards on paper),
// truncated to whole millimetres at the view's scale, as nHeight, the side
// along Y as nWidth, portrait; the view's centre lies at the middle of the
// paper and shows the middle of the extent, unrotated. Outer and inner paper
// lines are switched off. border > 0 widens both sides by that share of the
// longer side on every edge, so lines on the extent's edge are drawn whole.
// False (drawing untouched) without view 0 or without anything to draw.
bool FitPaperToDrawingExtent(TPlotCtl* plot, double border = 0);

} // namespace kel
