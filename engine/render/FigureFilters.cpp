/*
 * Decides which figures a search may report and collects the figures that a segment crosses.
 * SelectCrossedHeaders passes each candidate through SegmentCrossFigureFilter, turns it into an
 * outline and intersects every outline piece with the segment through CrossAt. The nearest
 * distance is gathered per owner, then written to the list as the tag it is sorted by.
 */
#include "engine/render/FigureFilters.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/PlotSwitches.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace kel {

bool HitTestFigureFilter(const THeader* h, int32_t mode) noexcept {
    if (!h || h->nType == BREL_DIBDATA)
        return false;
    if (mode != 0)
        return true;
    switch (h->nLayer) {
    case LU_HICN_HTXT:
    case LU_LWCN_HTXT:
    case LU_HICN:
    case LU_LWCN:
        return false;
    case LU_TIN:
        return !GetHideTinLayer();
    default:
        return true;
    }
}

bool SegmentCrossFigureFilter(TPlotCtl* plot, THeader* h) noexcept {
    if (!h || !brelHeaderVisible(plot, h))
        return false;
    if (h->nLayer == LU_TIN_OUTER)
        return false;
    return !(h->nLayer == LU_TIN && GetHideTinLayer());
}

namespace {

// The parameter along p1-p2 (0..1) where it meets q1-q2, or -1.
double CrossAt(double x1, double y1, double x2, double y2, const TPointX& q1, const TPointX& q2) noexcept {
    const double dx = x2 - x1, dy = y2 - y1;
    const double ex = q2.dX - q1.dX, ey = q2.dY - q1.dY;
    // The denominator is 0 for parallel lines and for a segment without length, so neither yields
    // a crossing, even where the two overlap. For (0,0)-(10,0) against (4,-1)-(4,1) it is 20,
    // giving t = 0.4 and u = 0.5.
    const double den = dx * ey - dy * ex;
    if (std::fabs(den) < 1e-300)
        return -1;
    const double t = ((q1.dX - x1) * ey - (q1.dY - y1) * ex) / den;
    const double u = ((q1.dX - x1) * dy - (q1.dY - y1) * dx) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return -1;
    return t;
}

} // namespace

void SelectCrossedHeaders(TPlotCtl* plot, double x1, double y1, double x2, double y2, THeaderList& list) {
    list.Clear();
    if (!plot)
        return;
    const double len = std::hypot(x2 - x1, y2 - y1);
    std::unordered_map<THeader*, double> nearest;
    // Keeps the owners in the order they were first met, since the map has no dependable order of
    // its own.
    std::vector<THeader*> order;
    auto test = [&](THeader* h) {
        if (!SegmentCrossFigureFilter(plot, h))
            return;
        TPolyLine outline{};
        HeaderToPolyLine(h, outline);
        double best = std::numeric_limits<double>::infinity();
        for (int32_t i = 0; outline.lpPoint && i + 1 < outline.nN; ++i) {
            const double t = CrossAt(x1, y1, x2, y2, outline.lpPoint[i], outline.lpPoint[i + 1]);
            if (t >= 0 && t * len < best)
                best = t * len;
        }
        // The outline is released before the early return below, so that figures without a
        // crossing do not leak it.
        FreePolyLine(outline);
        if (!std::isfinite(best))
            return;
        THeader* owner = GetOwnerHeader(h);
        // Several sub-figures can lead to the same owner; it is listed once, with the smallest
        // distance among them.
        auto [it, added] = nearest.emplace(owner, best);
        if (added)
            order.push_back(owner);
        else if (best < it->second)
            it->second = best;
    };
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            // The first sub-figure's bNotFree decides for the whole chain: when it is set, the
            // figure itself is tested instead of its sub-figures.
            if (h->lpSubHeader && !h->lpSubHeader->bNotFree) {
                for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                    test(s);
            } else {
                test(h);
            }
        }
    for (THeader* h : order) {
        const int32_t i = list.Add2(h, -1);
        list.SetTags(i, nearest[h]);
    }
    list.Sort_Tags();
}

} // namespace kel
