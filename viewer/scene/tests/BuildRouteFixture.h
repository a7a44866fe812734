#pragma once
// A 200 m road of two areas (from 0 and 100, one lane each side) as a
// route of a scene's route list, every display switch on.
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"

#include "viewer/routecache/tests/RoadFixture.h"

#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <memory>

namespace kel::test {

// A 200 m road of two areas (from 0 and 100) in a scene's route list.
struct BuildScene {
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TTeskAPE ape;
    TRDRoute* route = nullptr;
    explicit BuildScene(bool withWidths = true) {
        road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
        road.AddArea(100, {{1, 3.0, -2, 0}}, {{1, 3.0, -2, 0}});
        auto r = std::make_unique<TRDRoute>(ape.RouteList(), nullptr, "");
        r->SetSyu(std::shared_ptr<TTeskSYU>(road.Syu(), [](TTeskSYU*) {}));
        if (withWidths) {
            ofkRoot.bnn = 1;
            ofkRoot.BLOCK = road.Ofk();
            TOfkData view;
            view.SetShareData(&ofkRoot);
            r->Ofk().Assign(view);
            r->OfkYoyuu().Assign(view);
            view.SetShareData(nullptr);
        }
        jsfRoot.bnn = 1;
        jsfRoot.BLOCK = road.Jsf();
        r->Jsf().Assign(&jsfRoot);
        r->MakeFukuList();
        r->FDivPitch = 20;
        r->FPlotSSta = 0;
        r->FPlotESta = 200;
        for (int b = 0; b <= pbBox; ++b)
            r->SetPlotBit(static_cast<TPlotBit>(b), true);
        route = r.get();
        ape.RouteList()->Add(std::move(r));
    }
    // A railway route takes its stations from its rail data, which this
    // road lacks: its area lists are made while it is still a road.
    void MakeRailway() {
        route->AllocStaList();
        route->GetStaList(0);
        route->GetStaList(1);
        route->SetRoadMode(false);
    }
};

} // namespace kel::test
