#pragma once
// The railway tracks of a route as the route dialogs list them.
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TRDRouteData;

class IRDTrackNames {
public:
    virtual ~IRDTrackNames() = default;
    // The route's track count; 0 for a road or a route without tracks.
    virtual std::int32_t TrackCount(const TRDRouteData& Route) = 0;
    // The track names in order (List is replaced); false, List empty, when
    // the route has no tracks.
    virtual bool TrackNames(const TRDRouteData& Route, std::vector<std::string>& List) = 0;
};

} // namespace kel
