#pragma once
// The plan view's routes from the scene: the centre line of every route
// that is not a named-point route, every 1.5 m from its start to its end
// station and at the end.
#include "viewer/dialogs/PlanView.h"

#include <vector>

namespace kel {

class TRDRouteList;

std::vector<TPlanRoute> MakePlanRoutes(const TRDRouteList& Routes);

} // namespace kel
