#pragma once
// What the route data needs of the subsystems built on top of it or not yet
// built, as one narrow interface with a group per subsystem. The subsystems
// implement it; without one a route is a road without such data.
#include <cstdint>
#include <string>

namespace kel {

struct TDataFileCtl;
struct TTeskSYU;
struct TTeskJSF_BLOCK;
struct TTeskOFK_BLOCK;
class TRDRouteData;
class TStaRange;

// The project-file layer: data-file records by file name.
class IRDProjectFiles {
public:
    virtual ~IRDProjectFiles() = default;
    // The record of a data file, the name matched without regard to case;
    // nil when the project does not know it.
    virtual TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) = 0;
};

// The ramp noses of a route.
class IRDNoseServices {
public:
    virtual ~IRDNoseServices() = default;
    // Sets up nose NoseIdx of the ramp Route with its main line Main (the
    // nose object's OkFlg tells whether it could be evaluated).
    virtual bool SetupRouteNose(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) = 0;
    // Adds to Main's extra stations (kind 2048) the main-line stations of
    // the ramp's offset-line breaks inside nose NoseIdx.
    virtual void AddNoseBreakStations(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) = 0;
};

// Cross-section earthwork settings of a route.
class IRDEarthworkSettings {
public:
    virtual ~IRDEarthworkSettings() = default;
    virtual bool IsHogoInclude(const TRDRouteData& Route) = 0;
};

// Slope definitions turned into offset lines with heights.
class IRDSlopeServices {
public:
    virtual ~IRDSlopeServices() = default;
    // Kind 1 cut, 2 fill, 3 the third conversion, into the route's lines.
    virtual bool ConvNoriToHei(TRDRouteData& Route, int Kind, bool ExcludeRanges) = 0;
};

// Cross-section slope sections at a point.
class IRDSlopeSectionServices {
public:
    virtual ~IRDSlopeSectionServices() = default;
    virtual bool MakeNoriSectionAtXyd(TRDRouteData& Route, double Sta, int Side) = 0;
};

// Railway data of a route.
class IRDRailwayServices {
public:
    virtual ~IRDRailwayServices() = default;
    // The height at Sta through the base-station conversion; false when the
    // route is not converted (a road or no base alignment).
    virtual bool BaseStationHeight(const TRDRouteData& Route, double Sta, double& Height) = 0;
    virtual std::int32_t RailCount(const TRDRouteData& Route) = 0;
    // Maximum train speed of the current railway item; false without one.
    virtual bool MaxTrainSpeed(const TRDRouteData& Route, double& Kmh) = 0;
};

// Structures of a route.
class IRDStructureServices {
public:
    virtual ~IRDStructureServices() = default;
    // The station ranges of the route's bridges and tunnels (Out is added to).
    virtual void BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) = 0;
};

// The services of a scene; any group may be absent.
struct TRDRouteServices {
    IRDProjectFiles* ProjectFiles = nullptr;
    IRDNoseServices* Noses = nullptr;
    IRDEarthworkSettings* Earthwork = nullptr;
    IRDSlopeServices* Slopes = nullptr;
    IRDSlopeSectionServices* SlopeSections = nullptr;
    IRDRailwayServices* Railway = nullptr;
    IRDStructureServices* Structures = nullptr;
};

} // namespace kel
