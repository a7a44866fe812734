#pragma once
// The drive lines of scene routes: the centre line of a route's alignment
// moved sideways by the driving offset, the station metres as length and
// the heights of its current vertical-alignment block; each route is one
// width area over its stations.
#include "viewer/roadmodel/DriveRoute.h"

namespace kel {

class TRouteDriveGeometry : public IDriveRouteGeometry {
public:
    std::int32_t AreaCount(const TRDRouteData& Route) override;
    void AreaRange(const TRDRouteData& Route, std::int32_t Area, double& s, double& e) override;
    std::unique_ptr<IDriveLine> DriveLine(TRDRouteData& Route, std::int32_t Area, bool Reversed,
                                          double Offset) override;
    double PlotSSta(const TRDRouteData& Route) override;
    double PlotESta(const TRDRouteData& Route) override;
};

} // namespace kel
