#pragma once
// The routes of a road scene in display order: creating, finding and
// reordering them, lending them the master and the texture list while they
// are built or read, the extent of what was built, the scene origin, the
// drawing of all routes and the route block of the scene file.
#include "viewer/scene/RDRoute.h"

#include "engine/drawing/BrelPoint.h"
#include "viewer/scene3d/RDTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TTeskAPE;
class TTeskRDCacheList;
class TRouteBuildDriver;
class TDriveIcList;
class IDriveIcRoutes;
struct TRDRouteServices;

// The centre-line point (X north, Y east, Z height) of a route at a station;
// false when the route cannot be evaluated there.
using TRouteStationEval = std::function<bool(const TRDRoute& route, double sta, TPointX& pnt)>;

class TRDRouteList {
public:
    TRDRouteList(TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint, TTeskAPE* aOwner);
    ~TRDRouteList();
    TRDRouteList(const TRDRouteList&) = delete;
    TRDRouteList& operator=(const TRDRouteList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside the list.
    TRDRoute* Items(int nIdx) const;
    void Clear();
    // Takes the route over, gives it the list's panel and appends it.
    int Add(std::unique_ptr<TRDRoute> AData);
    // A new empty route appended (empty list) or inserted at nIdx.
    TRDRoute* Insert(int nIdx);
    void Delete(int nIdx);
    void Exchange(int nIdx1, int nIdx2);
    int IndexOf(const TDataFileCtl* ADataFileCtl) const;
    int IndexOf(const TRDRoute* ARoute) const;
    int IndexOfFileName(const std::string& AFileName) const;
    int IndexExcludeRvin(int nIdx) const;
    std::vector<std::string> NameStrings() const;
    bool IsExistRvinRoute() const;
    // Links the routes' noses and route ends across the list: nose ranges,
    // nose-adjusted widths and interchange stations of every route.
    void CheckNoseData();

    // ---- origin, extent, building
    // False and (0, 0, 0) for an empty list; otherwise route 0 at the middle
    // of its stations (or, for a route read from a scene file, the middle of
    // its built extent), rounded to whole units (halves to even). The
    // station is evaluated by the alignment library unless a test sets its own.
    bool GetOrgPoint(TPointX& APoint) const;
    static TPointX RoundOrgPoint(const TPointX& p);
    void SetStationEval(TRouteStationEval e) { FStationEval = std::move(e); }
    // Shifts every route's models; -1 marks them origin-relative, +1 real.
    void OffsetModelAll(std::int8_t AValue);
    bool ModelsShifted() const noexcept { return FModelsShifted; }
    // Exchanges the routes (with their viewer state and load problems) with
    // another list; each route is re-parented to the list that holds it.
    void SwapRoutes(TRDRouteList& other);
    void CalcDrawArea(const TKel3DModel* AModel);
    void SetDrawArea();
    void ResetDrawArea();
    // Lends the owner's master and texture list to every route, allocates
    // their station lists and makes a new cache list over the routes.
    void BeginMakeModel(bool ASlideMup);
    // Returns the master and texture list, frees the station lists and the
    // cache list.
    void EndMakeModel();
    // The route caches of a build (null outside BeginMakeModel .. EndMakeModel).
    TTeskRDCacheList* CacheList() const noexcept { return FCacheList.get(); }
    // The driver the routes build with (its progress, pool and hooks).
    TRouteBuildDriver* BuildDriver() const noexcept { return FBuildDriver.get(); }
    // Outside viewer mode registers every route in the cache list; then for
    // every non-Rvin route builds its models (bMakeModel, outside viewer
    // mode, between BeginMakeModel and EndMakeModel), shifts them to the
    // origin (once) and makes its display lists.
    void RecreateObj(bool bMakeModel, TDrawType DrawType);
    // Builds again only the routes at these positions and the routes joined
    // to them by a nose (ramps and their main lines), each with its display
    // lists; inside a build (BeginMakeModel), with the models already moved
    // to the origin when the others are.
    void RecreateRoutes(const std::vector<int>& Routes, TDrawType DrawType);
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDrawType DrawType,
                      TDrawItems DrawItems, double LWFactor, TDovCanvas* Dov = nullptr);
    void MakeGLList_ASC() {}
    void FreeGLList_ASC() {}

    // ---- settings file: the routes' records, then behind the tag "DRIC"
    // every route's interchange transfer chain
    void SaveToStream(TStream& Stm) const;
    // Reads the routes into a fresh list, checks their noses, reads the
    // chains when the tag follows (else the position stays after the
    // routes) and drops routes whose data file could not be resolved.
    void LoadFromStream(TStream& Stm);
    // The design files the last LoadFromStream could not read, each named
    // with its reason (the dropped routes' among them).
    const std::vector<std::string>& LoadProblems() const noexcept { return FLoadProblems; }
    // Takes the routes' load errors as the list's load problems; a reading
    // of the list calls it before it drops the routes that did not load.
    void KeepLoadProblems();
    // A route's transfer chain over this list's routes (the list answers
    // its lookups); made for every route the list adds.
    std::unique_ptr<TDriveIcList> NewDriveIcList();
    // The services every route of the list reads its data through (kept
    // by the caller; null: none).
    void SetRouteServices(const TRDRouteServices* s) noexcept { FRouteServices = s; }
    const TRDRouteServices* RouteServices() const noexcept { return FRouteServices; }

    // ---- scene file
    void Road3DSaveToStream(TStream& Stm) const;
    // Reads the route-list block into fresh routes and takes them over on
    // success (EReadError otherwise, the list unchanged).
    void Road3DLoadFromStream(TStream& Stm);

    // ---- properties
    TTeskAPE* Owner() const noexcept { return FOwner; }
    TGLPanelBase* GLPanel() const noexcept { return FGLPanel; }
    const TPointX* OrgPoint() const noexcept { return FOrgPoint; }
    TRDMST* RDMST() const noexcept { return FRDMST; }
    void SetRDMST(TRDMST* p) noexcept { FRDMST = p; }
    TRDIMGList* RDIMG() const noexcept { return FRDIMG; }
    void SetRDIMG(TRDIMGList* p) noexcept { FRDIMG = p; }
    TACOperation ACOperation() const;
    bool HasDov() const;
    bool DivLine() const noexcept { return FDivLine; }
    void SetDivLine(bool v) noexcept { FDivLine = v; }
    bool PlotEdge() const noexcept { return FPlotEdge; }
    void SetPlotEdge(bool v) noexcept { FPlotEdge = v; }
    bool IsViewerMode() const noexcept { return FIsViewerMode; }
    void SetIsViewerMode(bool v) noexcept { FIsViewerMode = v; }
    bool SlideMup() const noexcept { return FSlideMup; }
    const TRectX& ShapeRect() const noexcept { return FShapeRect; }
    const std::array<double, 3>& TinNearfar() const noexcept { return FTinNearfar; }
    std::int32_t FParamTextColor = 0, FOfkPitchColor = 0, FParamBorderColor = 0, FOfkPitchSyuColor = 0,
                 FBackColor = 0;

private:
    // Every route's caches looked up (made when missing) before a build.
    void RegisterCaches();
    // One route's models (inside a build) and display lists.
    void RebuildRoute(TRDRoute& R, bool bMakeModel, bool Shift, TDrawType DrawType);
    TTeskAPE* FOwner = nullptr;
    TGLPanelBase* FGLPanel = nullptr;
    std::vector<std::unique_ptr<TRDRoute>> FList;
    std::vector<std::string> FLoadProblems;
    TRDMST* FRDMST = nullptr;
    TRDIMGList* FRDIMG = nullptr;
    const TPointX* FOrgPoint = nullptr;
    bool FSlideMup = false;
    bool FDivLine = false;
    bool FPlotEdge = true;
    TRectX FShapeRect;
    std::array<double, 3> FTinNearfar{};
    bool FIsViewerMode = false;
    TRouteStationEval FStationEval;
    bool FModelsShifted = false;
    std::unique_ptr<TTeskRDCacheList> FCacheList;
    std::unique_ptr<TRouteBuildDriver> FBuildDriver;
    std::vector<std::vector<std::uint8_t>> SaveDriveIcLists() const;
    void LoadDriveIcLists(const std::vector<std::vector<std::uint8_t>>& Chains);
    std::unique_ptr<IDriveIcRoutes> FIcRoutes;
    const TRDRouteServices* FRouteServices = nullptr;
};

} // namespace kel
