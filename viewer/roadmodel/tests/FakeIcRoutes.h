#pragma once
// The routes of a transfer chain as a scene answers for them: transfer
// points held by the routes themselves, output ranges, one area each.
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <memory>
#include <string>
#include <vector>

namespace kel::testing_drive {

// A bare route named Name, output range 0 to 1000, appended to Routes.
inline TRDRouteData* AddBareRoute(std::vector<std::unique_ptr<TRDRouteData>>& Routes,
                                  const std::string& Name) {
    Routes.push_back(std::make_unique<TRDRouteData>());
    Routes.back()->SetName(Name);
    Routes.back()->FPlotSSta = 0;
    Routes.back()->FPlotESta = 1000;
    return Routes.back().get();
}

class TRouteIcRoutes : public IDriveIcRoutes {
public:
    TIcStaList* IcStaList(TRDRouteData& r, int d) override { return &r.GetIcStaList(d); }
    double PlotSSta(const TRDRouteData& r) override { return r.FPlotSSta; }
    double PlotESta(const TRDRouteData& r) override { return r.FPlotESta; }
    std::string Name(const TRDRouteData& r) override { return r.Name(); }
    bool HasAlignment(const TRDRouteData&) override { return true; }
    std::vector<double> AreaStarts(const TRDRouteData&) override { return {0}; }
    // A chain over these routes that resolves no stored route indexes.
    std::unique_ptr<TDriveIcList> NewChain() {
        return std::make_unique<TDriveIcList>(
            this, [](std::int32_t) { return nullptr; }, [](const TRDRouteData*) { return -1; });
    }
};

// Routes without transfer points: a chain over one of them is that route
// alone, one area over its output range.
class TOneRouteIc : public IDriveIcRoutes {
public:
    TIcStaList none;
    TIcStaList* IcStaList(TRDRouteData&, int) override { return &none; }
    double PlotSSta(const TRDRouteData& r) override { return r.FPlotSSta; }
    double PlotESta(const TRDRouteData& r) override { return r.FPlotESta; }
    std::string Name(const TRDRouteData& r) override { return r.Name(); }
    bool HasAlignment(const TRDRouteData&) override { return true; }
    std::vector<double> AreaStarts(const TRDRouteData&) override { return {0}; }
};

} // namespace kel::testing_drive
