#pragma once
// The calculation context of one side of a route's cross-section
// earthwork: the route caches, the width and profile blocks, the side's
// width-edge rows and its cache of width edges by station; the width edge
// at a station (through another route's nose or crossing, or this route's
// own outermost width component), the nose stations of the joined ramps and
// the steepness test of slope segments.
#include "engine/drawing/MakePolyline.h"
#include "viewer/earthwork/AOPtn.h"
#include "viewer/earthwork/AOPtnKinds.h"

#include <cstdint>
#include <vector>

namespace kel {

class TStaList;
class TAONrHeadList;
class TAONrFixHeadList;
class TTeskRampCacheList;
class TTeskRampCache;

struct TAOCalcStd_Rec {
    TTeskRampCacheList* AraList = nullptr;
    TTeskRampCache* AraCache = nullptr;
    std::int32_t Ofk = 0;
    std::int32_t Jsf = 0;
    TAOPtnFkEdgeList* FkEdge = nullptr;
    TAOStaList* EdgeList = nullptr;
    std::int32_t lr = 0;
    bool IsHogoInclude = false;
    // 1: the lists are borrowed, 2: made here and freed by Clear.
    std::int32_t bNorimenFlg = 1;

    TAOCalcStd_Rec() = default;
    // Frees the lists made by SetHeadData3D; borrowed lists are not touched.
    ~TAOCalcStd_Rec();
    TAOCalcStd_Rec(const TAOCalcStd_Rec&) = delete;
    TAOCalcStd_Rec& operator=(const TAOCalcStd_Rec&) = delete;

    void Init();
    // A negative block index takes the cache's own.
    void SetAraCache(TTeskRampCacheList* AList, TTeskRampCache* AData, bool AHogoInclude, std::int32_t AOfk,
                     std::int32_t AJsf);
    // The side's width-edge rows and edge cache, which stay the caller's.
    void SetHeadData(TAOPtnFkEdgeList* AFkEdge, TAOStaList* AEdgeList, int ALR);
    // Rows made from the ramp attributes of side ALR of the route's cache.
    void SetHeadData3D(int ALR);
    void Clear();
    // The edge at dSta, calculated once per station (1e-8); true when a
    // width-edge row gave it.
    bool GetEdgeAtSta(double dSta, TPointX& dPnt, double& dSlp, double& dDir);
    bool GetEdgeAtStaXY(double dSta, double& dd, double& dh, double& dSlp, double& dDir);
    // The stations of the side at which the offset lines of the fixed heads
    // are cut: the alignment's main points, width and other stations, the
    // heads not used for the model, stations 0.5 apart between two width-
    // edge heads, and the nose stations of the width-edge rows.
    void MakeFixHeadSta(const TAONrHeadList& AHeadList, TAOStaList& S);
    // The offset lines of every group of AFixHeadList.
    void MakeFixHeadHei(const TAONrHeadList& AHeadList, TAONrFixHeadList& AFixHeadList);

private:
    TAOPtnFkEdgeList* FOwnFkEdge = nullptr;
    TAOStaList* FOwnEdgeList = nullptr;
};

bool CalcEdgeAtSta(TTeskRampCacheList* AList, TTeskRampCache* AData, std::int32_t nOfk, std::int32_t nJsf,
                   TAOPtnFkEdgeList* AFkEdge, double ASta, int lr, bool IsHogoInclude, TPointX& dPnt,
                   double& dSlp, double& dDir);

void CollectNoseStaLists(TTeskRampCacheList* ACacheList, std::int32_t cCacheID,
                         const TAOPtnFkEdgeList* AFkEdge, const std::vector<TAOStaList*>& AStaLists,
                         bool bOffset, bool bWidthChange, double dOffset);
void CollectNoseSta(TTeskRampCacheList* ACacheList, std::int32_t cCacheID, const TAOPtnFkEdgeList* AFkEdge,
                    TStaList& AStaList, bool bOffset, bool bWidthChange, double dOffset);
// Installs CollectNoseSta as the route caches' hook.
void InstallCollectNoseSta();

bool IsSteepSlope(const TPointX& A, const TPointX& B, const TPointX& C, const TPointX& D, double ARatio);

// A station at which a nose's station line is tried again, with the kind
// of line (1 on the nose-point range, 3 on the taper).
struct TNoseTrial {
    double sta;
    int kind;
};
// The stations tried after the station line of kind k failed at dSta near
// the nose's beginning point bp (np its nose point, both on the main line),
// in order: a pass moves from dSta by 10 steps of 2e-5 and then 10 of 2e-4
// (0.0022 in all), towards increasing stations for kind 1 when np > bp and
// for kind 3 when np <= bp, else towards decreasing ones; with a taper
// (twoPasses) a second pass follows with the other kind.
std::vector<TNoseTrial> NoseTrialStations(double dSta, double bp, double np, int k, bool twoPasses);

} // namespace kel
