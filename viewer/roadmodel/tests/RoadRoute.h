#pragma once
// A route given the alignment, widths and profile of fixture blocks.
#include "viewer/roadmodel/RDRouteData.h"

#include "viewer/routecache/tests/RoadFixture.h"

#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <memory>

namespace kel::test {

// The fixture's alignment, not owned by the route.
inline std::shared_ptr<TTeskSYU> BorrowSyu(TTeskSYU* s) {
    return std::shared_ptr<TTeskSYU>(s, [](TTeskSYU*) {});
}

// Copies the width (and, with Margins, the margin widths) and profile
// blocks into the route (through one-block roots the caller keeps) and
// lends it the alignment; a nil width block leaves the widths empty.
inline void TakeRoadData(TRDRouteData& Route, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, TTeskJSF_BLOCK* Jsf,
                         TTeskOFK& OfkRoot, TTeskJSF& JsfRoot, bool Margins = false) {
    OfkRoot.bnn = 1;
    OfkRoot.BLOCK = Ofk;
    JsfRoot.bnn = 1;
    JsfRoot.BLOCK = Jsf;
    Route.SetSyu(BorrowSyu(Syu));
    if (Ofk) {
        TOfkData view;
        view.SetShareData(&OfkRoot);
        Route.Ofk().Assign(view);
        if (Margins)
            Route.OfkYoyuu().Assign(view);
        view.SetShareData(nullptr);
    }
    Route.Jsf().Assign(&JsfRoot);
}

// A route on a road fixture.
struct RoadRoute {
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TRDRouteData route;
    explicit RoadRoute(RoadFixture& road) {
        TakeRoadData(route, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot);
    }
};

} // namespace kel::test
