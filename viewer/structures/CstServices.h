#pragma once
// The structure services of a scene over the structure data that the
// design-data readers keep per route.
#include "viewer/roadmodel/RoadModelServices.h"

namespace kel {

class TClmDataReaders;

class TCstStructureServices : public IRDStructureServices {
public:
    explicit TCstStructureServices(const TClmDataReaders& AReaders) : FReaders(AReaders) {}
    // The station range of every tunnel and bridge of the route added to
    // Out; nothing for a route without structure data.
    void BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) override;

private:
    const TClmDataReaders& FReaders;
};

} // namespace kel
