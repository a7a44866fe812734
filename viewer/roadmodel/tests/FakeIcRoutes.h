#pragma once
// The routes of a transfer chain as a scene answers for them: transfer
// points held by the routes themselves, output ranges, one area each.
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <memory>

namespace kel::testing_drive {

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
        return std::make_unique<TDriveIcList>(this, [](std::int32_t) { return nullptr; },
                                              [](const TRDRouteData*) { return -1; });
    }
};

} // namespace kel::testing_drive
