#pragma once
// The vertices of a line, polyline or polygon figure (empty for other
// figures and for figures without data).
#include "engine/drawing/BrelFigure.h"

#include <algorithm>
#include <vector>

namespace kel {

inline std::vector<TPointX> LineFigureVertices(const THeader* h) {
    std::vector<TPointX> v;
    if (!h || !h->lpData)
        return v;
    if (h->nType == BREL_LINE) {
        const auto* l = static_cast<const TLine*>(h->lpData);
        v = {TPointX(l->dX1, l->dY1, l->dZ1), TPointX(l->dX2, l->dY2, l->dZ2)};
    } else if (h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON) {
        const auto* pl = static_cast<const TPolyLine*>(h->lpData);
        if (pl->lpPoint)
            v.assign(pl->lpPoint, pl->lpPoint + std::max(pl->nN, 0));
    }
    return v;
}

} // namespace kel
