#pragma once
// A drawing with one route: an alignment built independently of the
// library (closed forms and integration), optional offset lines, and one
// block in which route figures are placed.
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/RouteExpand.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/roaddata/AraFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kel::routetest {

using testing::Arc;
using testing::Clothoid;
using testing::Straight;
using testing::TestAlignment;

// Offset-line block of constant offset over [s1, s2].
struct HeiBlockDef {
    double s1, s2, d;
};

struct RouteDrawing {
    TPlotCtl* p = NewPlotCtl();
    TestAlignment a;
    TSetRoute* route = nullptr;

    RouteDrawing(const std::vector<testing::Elem>& elems, const std::vector<HeiBlockDef>& hei = {},
                 int32_t no = 0, double sta0 = 0) {
        a.Build({0, 0, 0}, sta0, elems);
        InitDrawingDefaults(p); // blocks 0 to 2, layers, line and text styles
        route = NewRouteEntry();
        route->nNo = no;
        TTeskSYU* syu = TeskSYU_New();
        std::memcpy(static_cast<void*>(syu), &a.syu, sizeof(TTeskSYU));
        syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(a.rows.size(), sizeof(TTeskSYU_DATA)));
        std::memcpy(static_cast<void*>(syu->data), a.rows.data(), a.rows.size() * sizeof(TTeskSYU_DATA));
        syu->bnn = 0;
        syu->break_ = nullptr;
        route->Syu = syu;
        if (!hei.empty()) {
            auto* h = static_cast<TTeskHEI*>(std::calloc(1, sizeof(TTeskHEI)));
            h->hnn = int32_t(hei.size());
            h->Block = static_cast<TTeskHEI_BLOCK*>(std::calloc(hei.size(), sizeof(TTeskHEI_BLOCK)));
            for (size_t i = 0; i < hei.size(); ++i) {
                h->Block[i].NN = 1;
                h->Block[i].DATA = static_cast<TTeskHEI_DATA*>(std::calloc(1, sizeof(TTeskHEI_DATA)));
                h->Block[i].DATA[0].lsta1 = hei[i].s1;
                h->Block[i].DATA[0].lsta2 = hei[i].s2;
                h->Block[i].DATA[0].d1 = hei[i].d;
                h->Block[i].DATA[0].d2 = hei[i].d;
            }
            route->Hei = h;
        }
        p->lpRoute[no] = route;
    }
    ~RouteDrawing() { DeletePlotCtl(p); }
    RouteDrawing(const RouteDrawing&) = delete;
    RouteDrawing& operator=(const RouteDrawing&) = delete;

    TTeskSYU* Syu() const { return route->Syu; }

    // A route figure in block 0 with the record as given (not expanded).
    THeader* AddRoute(const TBrelRoute& r) {
        THeader* h = brelAddHeader_mem(p, 0);
        h->nType = BREL_ROUTE;
        h->bPlot = true;
        auto* rec = static_cast<TBrelRoute*>(BrelAllocMem(sizeof(TBrelRoute)));
        *rec = r;
        h->lpData = rec;
        return h;
    }
};

inline TBrelRoute RouteRec(int32_t kind, double s1 = 0, double s2 = 0) {
    TBrelRoute r;
    std::memset(&r, 0, sizeof r);
    r.nKind = kind;
    r.dSta1 = s1;
    r.dSta2 = s2;
    return r;
}

inline std::vector<THeader*> Subs(const THeader* h, uint32_t type) {
    std::vector<THeader*> out;
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        if (s->nType == type)
            out.push_back(s);
    return out;
}

} // namespace kel::routetest
