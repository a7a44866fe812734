#pragma once
// The route data's earthwork settings answered from the common
// configuration of each route's cross-section earthwork model.
#include "viewer/roadmodel/RoadModelServices.h"

#include <functional>

namespace kel {

class TAOComConfig;

class TEarthworkSettings : public IRDEarthworkSettings {
public:
    // The configuration of a route's model; nil when the route has none.
    using TConfigOf = std::function<TAOComConfig*(const TRDRouteData&)>;
    explicit TEarthworkSettings(TConfigOf AConfigOf) : FConfigOf(std::move(AConfigOf)) {}

    // Without a model the protective shoulder counts as included, as the
    // configuration's default says.
    bool IsHogoInclude(const TRDRouteData& Route) override;
    bool ConfigSta(const TRDRouteData& Route, double& Sta1, double& Sta2) override;

private:
    TConfigOf FConfigOf;
};

} // namespace kel
