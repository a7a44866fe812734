#pragma once
// The route data's earthwork settings answered from the common
// configuration of each route's cross-section earthwork model.
#include "viewer/roadmodel/RoadModelServices.h"

#include <functional>

namespace kel {

class TAOComConfig;
class TOrvODNNRData;

class TEarthworkSettings : public IRDEarthworkSettings {
public:
    // The configuration of a route's model; nil when the route has none.
    using TConfigOf = std::function<TAOComConfig*(const TRDRouteData&)>;
    // The route's model; nil when the route has none.
    using TModelOf = std::function<TOrvODNNRData*(const TRDRouteData&)>;
    explicit TEarthworkSettings(TConfigOf AConfigOf) : FConfigOf(std::move(AConfigOf)) {}
    // The configuration is the model's.
    static TEarthworkSettings OfModels(TModelOf AModelOf);

    // Without a model the protective shoulder counts as included, as the
    // configuration's default says.
    bool IsHogoInclude(const TRDRouteData& Route) override;
    bool ConfigSta(const TRDRouteData& Route, double& Sta1, double& Sta2) override;
    // The alignment's stations by the model's pitch table, the route's
    // section, width, vertical and nose stations, the model's fixed heads
    // within ssta..esta and the ramp stations over its width-edge rows.
    void GetRoundSta2(TRDRouteData& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                      const TTeskOFK_AREA* lpArea, bool LastArea, double ssta, double esta) override;

private:
    TConfigOf FConfigOf;
    TModelOf FModelOf;
};

} // namespace kel
