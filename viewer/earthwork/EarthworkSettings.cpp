#include "viewer/earthwork/EarthworkSettings.h"

#include "viewer/earthwork/AOComConfig.h"
#include "viewer/roadmodel/RDRouteData.h"

namespace kel {

bool TEarthworkSettings::IsHogoInclude(const TRDRouteData& Route) {
    const TAOComConfig* c = FConfigOf ? FConfigOf(Route) : nullptr;
    return c ? c->IsHogoInclude() : true;
}

bool TEarthworkSettings::ConfigSta(const TRDRouteData& Route, double& Sta1, double& Sta2) {
    const TAOComConfig* c = FConfigOf ? FConfigOf(Route) : nullptr;
    if (!c)
        return false;
    c->Data()->GetSta(Route.Syu(), Sta1, Sta2, true);
    return true;
}

} // namespace kel
