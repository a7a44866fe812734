#pragma once
// Box culvert calculation: where the roads crossing a route meet its box
// culverts, in which direction each culvert runs, where its ends lie, at
// which angle the crossing road meets each end, where its top corners and
// wing edges are, and the plan outline of culvert and wings. It also
// proposes culverts where a crossing road passes high enough over the
// route, and gives a new culvert default dimensions.
//
// The routes come as plain records (alignment, vertical and width block,
// identifier, visibility); the route of the culverts is the first one.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/structures/CstBox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TCESData;
class TTeskAraCache;
class TOrv3DNorimenFile;
class TAoStructList;
class TAoStructDataBoxLite;
class TOrv3DNorimenLineData;
struct TTeskJSF_BLOCK;
struct TTeskOFK_BLOCK;

struct TCstBoxRoute {
    std::int32_t ID = -1;
    bool Visible = true;
    TTeskSYU* Syu = nullptr;
    TTeskJSF_BLOCK* Jsf = nullptr;
    TTeskOFK_BLOCK* Ofk = nullptr;
};
// The route of a cache and the other routes of its list, the cache's first.
std::vector<TCstBoxRoute> CstBoxRoutesOf(TTeskAraCache& AraCache);

// One crossing of the route with another route (lr -1 its centre line, 0
// its left, 1 its right outer width edge).
struct TCBIntsctData {
    double ASta = 0;
    TTeskXYD AXydBox{};
    std::int32_t ID = -1;
    int lr = -1;
    TTeskXYD AXydMain{};
};

class TCSTBoxCalc;

// The station text of a route's station (route identifier, station).
using TcstBoxSyuDblToStaProc = std::function<std::string(std::int32_t AID, double ASta)>;

class TCSTBoxCalcData {
public:
    TCSTBoxCalcData(TCSTBoxCalc& AOwner, TCEBoxData& ABoxData, int AIndex);

    void CalcCommon();
    void Calc3dModel();
    // Where the embankment slopes of the plan meet the culvert: per end the
    // cut line on the top surface, the slope rays from the wing ends, the
    // vertical edges down the slope faces and the plan clip outline, stored
    // into the culvert's entries of AStruct (when it has them).
    void CalcPlan3d(TOrv3DNorimenFile& ANorimen3d, TAoStructList* AStruct);
    // Default dimensions of a culvert not yet initialised; TH1, TH2 the
    // wing heights above the top slab at the first and last crossing.
    void CalcInitSize(double& TH1, double& TH2);
    // The culvert with its wings as one closed plan ring.
    void Make2dPlotStruct(TMakePolyline& APoly) const;
    // The label of the culvert: its name with inner width, height and
    // length (ALenKeta decimals) in AStr1; in AStr2 the station texts of
    // the crossing roads' centre lines at the culvert, route AID first.
    void MakeHataText(std::vector<std::string>& AStr1, std::vector<std::string>& AStr2, std::int32_t AID,
                      int ALenKeta, const TcstBoxSyuDblToStaProc& ASyuDblToStaProc) const;

    // Point of end e, side s: ext beyond the box edge, shift along the box.
    TPointX GetBoxEdgePoint(int e, int s, double ext, double shift) const;
    TPointX GetBoxPntSE(int se) const { return FBoxData.GetBoxPntSE(se); }
    TPointX GetShiftEdgeLR(int se, int lr) const { return FWindEdge[se & 1][lr & 1].Last(); }
    double Sta1() const noexcept { return FSta1; }
    double Sta2() const noexcept { return FSta2; }
    const std::vector<const TCBIntsctData*>& Crossings() const noexcept { return FIntsct; }
    const TMakePolyline& WindEdge(int se, int lr) const { return FWindEdge[se & 1][lr & 1]; }
    const TPolylineList& Temba3d() const noexcept { return FTemba3d; }
    const TPointX& TembaEdge3D(int se, int lr) const { return FTembaEdge3DLR[se & 1][lr & 1]; }
    const TMakePolyline& BoxClip2D() const noexcept { return FBoxClip2D; }
    const TMakePolyline& CrossLine(int se) const { return FCrossLine[se & 1]; }
    const TMakePolyline& NorimenEdge(int se, int lr) const { return FNorimenEdge[se & 1][lr & 1]; }
    const TMakePolyline& NorimenClip2D(int se) const { return FNorimenClip2D[se & 1]; }
    // The maximum widths of the route's sections over the culvert (left,
    // right); false when none is positive.
    bool MaxWidths(double& WL, double& WR) const;

private:
    void ClampRange();
    double RouteHeight(double sta) const;
    void CrossTopSurface(int e, const TPolylineList& ATris);
    void VerticalEdges(int e, TOrv3DNorimenLineData& ALine, const TPolylineList& AOutlines,
                       TAoStructDataBoxLite& AEntry);

    TCSTBoxCalc& FOwner;
    TCEBoxData& FBoxData;
    int FIndex;
    double FSta1 = 0, FSta2 = 0;
    std::vector<const TCBIntsctData*> FIntsct;
    TMakePolyline FWindEdge[2][2];
    TPolylineList FTemba3d;
    TPointX FTembaEdge3DLR[2][2];
    TMakePolyline FBoxClip2D;
    TMakePolyline FCrossLine[2];
    TMakePolyline FNorimenEdge[2][2];
    TMakePolyline FNorimenClip2D[2];
};

class TCSTBoxCalc {
public:
    // Routes: the culverts' route first. False without structure data or
    // without a culvert.
    bool InitCommon(const std::vector<TCstBoxRoute>& ARoutes, TCESData* ACESData);
    bool BoxCalc(const std::vector<TCstBoxRoute>& ARoutes, TCESData* ACESData);
    bool BoxCalc(TTeskAraCache& AraCache, TCESData* ACESData) {
        return BoxCalc(CstBoxRoutesOf(AraCache), ACESData);
    }
    // Every culvert worked out with its 3D top and cut against the slope
    // plan; false without structure data or culvert.
    bool CalcPlan3d(const std::vector<TCstBoxRoute>& ARoutes, TCESData* ACESData,
                    TOrv3DNorimenFile& ANorimen3d, TAoStructList* AStruct);
    // The same with the cache's structure data and structure-slope list.
    bool CalcPlan3d(TOrv3DNorimenFile& ANorimen3d, TTeskAraCache& AraCache);
    void Make2dPlotStruct(TPolylineList& APoly) const;
    void CalcInitSize(TCEBoxData& ABoxData);
    void CalcInitSize(TCEBoxList& ABoxList);
    // Proposed culvert ranges (first, last station) where a crossing road
    // passes 4.5 or more over the route.
    std::vector<std::pair<double, double>> MakeAutoData() const;
    // The culvert list replaced by the proposed culverts, with default sizes.
    void CESAutoSetBox(TCESData& ACesdata);

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TCSTBoxCalcData& GetItems(int i) const { return *FList.at(static_cast<std::size_t>(i)); }
    const std::vector<TCBIntsctData>& IntsctList() const noexcept { return FIntsct; }
    const TCstBoxRoute& Route() const { return FRoutes.at(0); }
    const TCstBoxRoute* RouteOf(std::int32_t ID) const;

private:
    void MakeInterList();

    std::vector<TCstBoxRoute> FRoutes;
    TCESData* FCESData = nullptr;
    std::vector<TCBIntsctData> FIntsct;
    std::vector<std::unique_ptr<TCSTBoxCalcData>> FList;
};

} // namespace kel
