#pragma once
// The railway services of the road viewer's routes over the railway design
// data: the tracks of the rail file (.RWR) and the base route named by the
// railway settings file (.RWB); the track names of a route.
#include "viewer/roadmodel/RailTrackNames.h"
#include "viewer/roadmodel/RoadModelServices.h"

#include <string>

namespace kel {

class TStream;

// The base route's file name from the head of a railway settings stream:
// the 12-byte header ("RWBDATA", a zero byte, UInt32 version) and the first
// block (track type, up/down type, base file). Raises EInOutError for a
// stream that is not such a file or of a version it cannot read, EReadError
// when the block is cut short.
std::string ReadRWBBaseFile(TStream& S);

class TRDRailwayServices : public IRDRailwayServices {
public:
    // The planned height of the base route's profile (the route's profile
    // data, its selected block) at the base station of Sta; false without a
    // base alignment, when the station does not convert or the profile has
    // no height there.
    bool BaseStationHeight(const TRDRouteData& Route, double Sta, double& Height) override;
    // The route station where the base route's normal at BaseSta crosses
    // the route; false, with BaseSta, without a base alignment or where it
    // does not cross.
    bool BaseToRouteSta(const TRDRouteData& Route, double BaseSta, double& Sta) override;
    // The route's track count; 0 without a rail list.
    std::int32_t RailCount(const TRDRouteData& Route) override;
    // The maximum train speed of the route's current track.
    bool MaxTrainSpeed(const TRDRouteData& Route, double& Kmh) override;
    // The base file of FileName's .RWB; false when it is missing, cannot be
    // read or names no base route.
    bool RailBaseFile(const std::string& FileName, std::string& BaseFile) override;
    bool RailFilesExist(const std::string& FileName) override;
    // The route gets a fresh rail list bound to its alignment and base
    // alignment, read from FileName's .RWR; empty when that cannot be read.
    void LoadRailData(TRDRouteData& Route, const std::string& FileName) override;
    // One block of the widened formation level of the route's current track.
    bool MakeRailOfkBlock(const TRDRouteData& Route, TOfkData& Ofk) override;
};

// The track names of a route's rail list.
class TRDTrackNames : public IRDTrackNames {
public:
    std::int32_t TrackCount(const TRDRouteData& Route) override;
    bool TrackNames(const TRDRouteData& Route, std::vector<std::string>& List) override;
};

} // namespace kel
