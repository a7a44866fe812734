#pragma once
// The layers a drawing's surfaces are drawn on (and layer 5 of the height
// points), added visible where the drawing lacks them.
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"

namespace kel::testing {

inline void AddSurfaceLayers(TPlotCtl* p) {
    for (int no : {5, 4088, 4089, 4090, 4091, 4092, 4093, 4094})
        if (!IsTableRecord(p->lpLayer[no])) {
            TSetLayer l{};
            l.nNo = no;
            l.bVisible = -1;
            brelAddSetLayer(p, no, &l);
        }
}

} // namespace kel::testing
