#pragma once
// A 200 m road of two areas (from 0 and 100, one lane each side) as a
// route of a scene's route list, every display switch on.
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"

#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <cstdlib>
#include <memory>
#include <string>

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
        TakeRoadData(*r, road.Syu(), withWidths ? road.Ofk() : nullptr, road.Jsf(), ofkRoot, jsfRoot, true);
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

// Writes a straight alignment from 0 to Length along X as the .ARA file
// Path; false when it cannot be written.
inline bool WriteStraightAra(const std::string& Path, double Length) {
    TTeskSYU* syu = TeskSYU_New();
    syu->nn = 2;
    syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(2, sizeof(TTeskSYU_DATA)));
    syu->data[0].len = Length;
    syu->data[0].curve = 1;
    syu->data[1].sta = Length;
    syu->data[1].curve = 65535;
    syu->data[1].x1 = Length;
    syu->esta = Length;
    const bool ok = TeskSYU_WriteFile(Path, *syu);
    TeskSYU_Free(syu);
    return ok;
}

} // namespace kel::test
