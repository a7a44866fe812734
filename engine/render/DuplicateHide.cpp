/*
 * Finds figures with equal plan geometry and switches off the plotting of all but one in each
 * list. HideDuplicateHeaders picks the lists of the area index, and HideList walks one list with a
 * map from DuplicateKey to the figure kept so far. Heights do not enter the key, so figures that
 * differ only in height count as duplicates and nAllowZ decides between them.
 */
#include "engine/render/DuplicateHide.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/HitTest.h"
#include "engine/render/Lookup3.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kel {

namespace {

double Round6(double v) noexcept {
    // Halves round away from zero: 1.2345674 becomes 1234567.4, then 1234567 after adding 0.5 and
    // cutting, then 1.234567. The hash sees only bytes, so without this step the slightest
    // difference in a value would change the key.
    const double s = v / 1e-6;
    return std::trunc(s + (s < 0 ? -0.5 : 0.5)) * 1e-6;
}

uint32_t HashValue(uint32_t seed, double v) noexcept {
    const double r = Round6(v);
    unsigned char bytes[8];
    std::memcpy(bytes, &r, 8);
    return hashlittle(bytes, 8, seed);
}

void HideList(THeaderArea& list) {
    std::unordered_map<uint32_t, THeader*> kept;
    for (THeaderCtl* c = list.lpHedCtl; c; c = c->lpNext) {
        THeader* n = c->lpHead;
        // The index lists long polylines by their pieces: the polyline is
        // compared.
        if (n && n->nType == BREL_POLYLINE_DIV && n->lpParentHeader)
            n = n->lpParentHeader;
        const uint32_t key = n ? DuplicateKey(n) : 0;
        if (key == 0)
            continue;
        auto [it, fresh] = kept.emplace(key, n);
        if (fresh)
            continue;
        THeader* k = it->second;
        // One figure can occur several times in a list, for instance through the pieces of a long
        // polyline, and must not hide itself.
        if (k == n)
            continue;
        // The kept figure stays only if its nAllowZ is 2 against another value, or 1 against 0.
        // Otherwise the newcomer takes its place, so between equal values the later one in the
        // list wins.
        const uint16_t kz = k->nAllowZ, nz = n->nAllowZ;
        if ((kz == 2 && nz != 2) || (kz == 1 && nz == 0)) {
            SetHeaderPlot(n, false, -1);
        } else {
            SetHeaderPlot(k, false, -1);
            it->second = n;
        }
    }
}

} // namespace

uint32_t DuplicateKey(const THeader* h) noexcept {
    if (!h || !h->lpData)
        return 0;
    const uint32_t type = h->nType;
    unsigned char code[4];
    std::memcpy(code, &type, 4);
    uint32_t k = 0;
    const auto start = [&] { k = hashlittle(code, 4, 0); };
    // Each value is hashed on top of the previous result, so order counts: a line and the same
    // line drawn backwards get different keys.
    const auto add = [&](double v) { k = HashValue(k, v); };
    switch (type) {
    case BREL_POINT: {
        const auto* p = static_cast<const TPointX*>(h->lpData);
        start();
        add(p->dX);
        add(p->dY);
        break;
    }
    case BREL_LINE: {
        const auto* l = static_cast<const TLine*>(h->lpData);
        start();
        add(l->dX1);
        add(l->dY1);
        add(l->dX2);
        add(l->dY2);
        break;
    }
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        start();
        add(c->dX);
        add(c->dY);
        add(c->dR);
        break;
    }
    case BREL_ELLIPSE: {
        const auto* e = static_cast<const TEllipse*>(h->lpData);
        start();
        add(e->dX);
        add(e->dY);
        add(e->dR1);
        add(e->dR2);
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        start();
        for (int32_t i = 0; p->lpPoint && i < p->nN; ++i) {
            add(p->lpPoint[i].dX);
            add(p->lpPoint[i].dY);
        }
        break;
    }
    default:
        return 0;
    }
    return k;
}

void HideDuplicateHeaders(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect) {
    if (!plot)
        return;
    if (plot->AreaHed)
        for (auto& col : *plot->AreaHed)
            for (auto& cell : col) {
                if (rect) {
                    gdi::TGdiRect ir;
                    std::memcpy(&ir, &cell.iRect, sizeof ir);
                    // Rectangles that merely touch count as meeting. The test applies to the grid
                    // cells alone; the lists below are scanned whatever rect is.
                    if (!(rect->left <= ir.right && rect->top <= ir.bottom && rect->right >= ir.left &&
                          rect->bottom >= ir.top))
                        continue;
                }
                HideList(cell);
            }
    HideList(plot->outHed);
    if (!IsExtentMode(ctx))
        HideList(plot->mmHed);
}

} // namespace kel
