#pragma once
// What the route data needs of the subsystems built on top of it or not yet
// built, as one narrow interface with a group per subsystem. The subsystems
// implement it; without one a route is a road without such data.
#include "viewer/roadmodel/NrKdnType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

struct TDataFileCtl;
struct TTeskSYU;
struct TTeskXYD;
class TMakePolyline;
struct TTeskJSF_BLOCK;
struct TTeskOFK_BLOCK;
struct TTeskOFK_AREA;
class TStaList;
class TRDRouteData;
class TStaRange;
class TOfkData;
class THeiData;
class TJsfData;
struct TRDNoriOutline;
class TPolylineList;
struct TSk20SyuPit_Rec;

// The project-file layer: data-file records by file name.
class IRDProjectFiles {
public:
    virtual ~IRDProjectFiles() = default;
    // The record of a data file, the name matched without regard to case;
    // nil when the project does not know it.
    virtual TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) = 0;
    // Where the project looked last for a data file it does not know, to
    // name it to the user; the name as given unless the project says.
    virtual std::string SoughtFileName(const std::string& FileName) { return FileName; }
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
    // The station range of the route's settings (the whole alignment when
    // they say so); false when the route has no such settings.
    virtual bool ConfigSta(const TRDRouteData& /*Route*/, double& /*Sta1*/, double& /*Sta2*/) {
        return false;
    }
    // The station list of the cross-section slope model's mode.
    virtual void GetRoundSta2(TRDRouteData& /*Route*/, TStaList& /*AStaList*/,
                              const TTeskJSF_BLOCK* /*lpJsf*/, const TTeskOFK_AREA* /*lpArea*/,
                              bool /*LastArea*/, double /*ssta*/, double /*esta*/) {}
};

// Slope definitions turned into offset lines with heights.
class IRDSlopeServices {
public:
    virtual ~IRDSlopeServices() = default;
    // Kind 1 cut, 2 fill, 3 the third conversion, of the route's current
    // profile and width blocks; with ExcludeRanges the route's slope
    // exclusion ranges are added to the sections first. The outputs (offset
    // lines and heights per side) are created by the call.
    virtual bool ConvNoriToHei(const TRDRouteData& Route, int Kind, bool ExcludeRanges,
                               std::unique_ptr<THeiData> (&Hei)[2], std::unique_ptr<TJsfData> (&Jsf)[2]) = 0;
    // The route's slope data (.ANR of FileName): loaded, purged, with the
    // route's existing-ground stations merged into the heads, as far as the
    // route reads it. False (Outline empty) when it cannot be read.
    virtual bool LoadSlopes(TRDRouteData& /*Route*/, const std::string& /*FileName*/,
                            TRDNoriOutline& /*Outline*/) {
        return false;
    }
    // Slope margins of heads within a tunnel or a bridge and inside the
    // slope sections of both sides set to 0.
    virtual void ClearMarginsInStructures(TRDRouteData& /*Route*/) {}
    // The route is going away: drop whatever is kept for it.
    virtual void Forget(const TRDRouteData& /*Route*/) noexcept {}
};

// Cross-section slope sections at a point.
class IRDSlopeSectionServices {
public:
    virtual ~IRDSlopeSectionServices() = default;
    // The cross-section polyline of the route's 3D slope settings, in their
    // order, at the evaluated alignment point Xyd, appended to Poly.
    virtual bool MakeNoriSectionAtXyd(TRDRouteData& Route, const TTeskXYD& Xyd, TMakePolyline& Poly,
                                      bool Flag) = 0;
    // The station list of the 3D plan slopes' mode.
    virtual void GetRoundSta3(TRDRouteData& /*Route*/, TStaList& /*AStaList*/,
                              const TTeskJSF_BLOCK* /*lpJsf*/, const TTeskOFK_AREA* /*lpArea*/,
                              bool /*LastArea*/, double /*ssta*/, double /*esta*/) {}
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
    // The base alignment file of FileName's railway settings (.RWB); false
    // when they do not load.
    virtual bool RailBaseFile(const std::string& /*FileName*/, std::string& /*BaseFile*/) { return false; }
    // The railway section files of FileName exist.
    virtual bool RailFilesExist(const std::string& /*FileName*/) { return false; }
    // The railway sections (bound to the route's alignments) and the
    // railway drawing data of FileName; cleared when they do not load.
    virtual void LoadRailData(TRDRouteData& /*Route*/, const std::string& /*FileName*/) {}
    // A base-alignment station as a route station; false without a base
    // alignment.
    virtual bool BaseToRouteSta(const TRDRouteData& /*Route*/, double /*BaseSta*/, double& /*Sta*/) {
        return false;
    }
    // Fills Ofk with one block from the current railway section; false when
    // the route has no sections or no current one.
    virtual bool MakeRailOfkBlock(const TRDRouteData& /*Route*/, TOfkData& /*Ofk*/) { return false; }
};

// Readers of design data held for other subsystems: structures, clearance
// envelopes, the cross-section slope model and the 3D slope settings. Each
// leaves its data empty when reading fails.
class IRDDesignDataReaders {
public:
    virtual ~IRDDesignDataReaders() = default;
    virtual void LoadStructures(TRDRouteData& Route, const std::string& FileName) = 0;
    virtual void LoadClearances(TRDRouteData& Route, const std::string& FileName) = 0;
    // The cross-section slope model for plan PlnName; true when it loaded,
    // with its setting that slope protection is included.
    virtual bool LoadOdnData(TRDRouteData& Route, const std::string& FileName, const std::string& PlnName,
                             bool& IsHogoInclude) = 0;
    // The 3D slope settings are always reset; loaded only when Load is set.
    virtual void LoadNorimen3D(TRDRouteData& Route, const std::string& FileName, bool Load) = 0;
    // The route is going away: drop whatever is kept for it.
    virtual void Forget(const TRDRouteData& /*Route*/) noexcept {}
    // The readers this one hands on to; nil at the end of the chain.
    virtual IRDDesignDataReaders* Next() const noexcept { return nullptr; }
};

// The first readers of kind T along the chain that starts at R; nil when
// the chain has none.
template <class T> T* FindDesignDataReaders(IRDDesignDataReaders* R) {
    for (; R; R = R->Next())
        if (T* t = dynamic_cast<T*>(R))
            return t;
    return nullptr;
}

// The 3D slope settings of a route (its ".N3DARA" as the design-data
// readers loaded it) and the generated layers of each side and earth kind.
// lr 0 left, 1 right; mk 0 fill, 1 cut.
class IRDNorimen3DServices {
public:
    virtual ~IRDNorimen3DServices() = default;
    // The sides of the route's settings; 0 when the route has none.
    virtual int SideCount(const TRDRouteData& Route) = 0;
    virtual int LayerCount(const TRDRouteData& Route, int lr, int mk) = 0;
    // The kind and tier number of layer Idx; false outside the layers.
    virtual bool LayerKind(const TRDRouteData& Route, int lr, int mk, int Idx, TNrKdnType& Kind,
                           int& Num) = 0;
    // The outer outline of layer Idx as 3D polylines (Outline emptied
    // first); false when it has none.
    virtual bool LayerOutline(const TRDRouteData& Route, int lr, int mk, int Idx, TPolylineList& Outline) = 0;
    // The valid face loops of layer Idx as polylines (Faces emptied first),
    // each with the class of its strip: EarthType 0 fill, 1 cut, 2 flat
    // (the strip's gradient), Koubai 0 ordinary slope, 1 wall, 2 flat for
    // the wall factor and flat gradient given.
    virtual bool LayerFaces(const TRDRouteData& Route, int lr, int mk, int Idx, double WallFact,
                            double FlatSlp, TPolylineList& Faces, std::vector<int>& EarthType,
                            std::vector<int>& Koubai) = 0;
    // The station ranges covered by the layers of a side and kind (added to Out).
    virtual void EarthRange(const TRDRouteData& Route, int lr, int mk, TStaRange& Out) = 0;
    // The station pitch table of the generation parameters; false without settings.
    virtual bool Pitches(const TRDRouteData& Route, TSk20SyuPit_Rec& Rec) = 0;
};

// Structures of a route.
class IRDStructureServices {
public:
    virtual ~IRDStructureServices() = default;
    // The station ranges of the route's bridges and tunnels (Out is added to).
    virtual void BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) = 0;
    // Those of its tunnels alone; none by default.
    virtual void TunnelRanges(const TRDRouteData& /*Route*/, TStaRange& /*Out*/) {}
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
    IRDDesignDataReaders* Readers = nullptr;
    IRDNorimen3DServices* Norimen3D = nullptr;
};

} // namespace kel
