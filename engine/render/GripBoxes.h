#pragma once
// The grip marks the edit window draws at the guide points of selected
// figures: a hollow 7 x 7 pixel square at each point (from x - 3, y - 3 to
// x + 4, y + 4 on the device), each only where it meets the given device
// rectangle, and the current point's square again on top in its own
// colour. The device's pen and brush are selected back afterwards.
#include "engine/drawing/BrelPoint.h"
#include "plot/Plotan.h"

#include <cstdint>

namespace kel {

void PlotGripBoxes(TMgrCtrl* ctx, int32_t count, const TPointX* points, int32_t current,
                   gdi::TColorRef colour, gdi::TColorRef otherColour, const gdi::TGdiRect* rect);

} // namespace kel
