#pragma once
// The structure services of a scene over the structure data that the
// design-data readers keep per route.
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/slope/SlopeServices.h"

namespace kel {

class TClmDataReaders;

class TCstStructureServices : public IRDStructureServices {
public:
    explicit TCstStructureServices(const TClmDataReaders& AReaders) : FReaders(AReaders) {}
    // The station range of every tunnel and bridge of the route added to
    // Out; nothing for a route without structure data.
    void BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) override;
    void TunnelRanges(const TRDRouteData& Route, TStaRange& Out) override;

private:
    const TClmDataReaders& FReaders;
};

// The slope services of a scene whose routes have structure data: slope
// heads on a tunnel or a bridge, inside the slope sections of both sides,
// lose their margins (no slope margin is kept under or over a structure).
class TCstSlopeServices : public TRDSlopeServices {
public:
    explicit TCstSlopeServices(const TClmDataReaders& AReaders) : FReaders(AReaders) {}
    void ClearMarginsInStructures(TRDRouteData& Route) override;

private:
    const TClmDataReaders& FReaders;
};

} // namespace kel
