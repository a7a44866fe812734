#pragma once
// The clearance envelope's route context: the route's alignment, profile,
// widths, clearance data and cross-section cache, the road surface at a
// station from the cache's width polyline, the break stations of the
// envelope and the envelope stretches at the build's stations.
#include "viewer/structures/ClmEnvelope.h"

#include <string>
#include <vector>

namespace kel {

class TCLMData;
class TJsfData;
class TOfkData;
class TStaList;
class TTeskOdnNrCache;
struct TTeskSYU;
struct TTeskOFK_BLOCK;
class TAOOdnFkPolyLine;

class TCLMRouteData {
public:
    TCLMRouteData() = default;
    TCLMRouteData(const TCLMRouteData&) = delete;
    TCLMRouteData& operator=(const TCLMRouteData&) = delete;

    // Forgets every reference; the indices become -1 and the slope model
    // kind 0.
    void Clear();
    // The references in use (borrowed). NorimenFlg is the slope model kind
    // of the cache (kept only with a cache).
    void Init(const std::string& AFileName, TTeskSYU* ASyuData, TJsfData* AJsfData, TOfkData* AOfkData,
              TCLMData* ACLMData, TTeskOdnNrCache* ACacheData, int AJsfIdx, int AOfkIdx, int ANorimenFlg = 0);

    const std::string& FileName() const noexcept { return FFileName; }
    TTeskSYU* SyuData() const noexcept { return FSyuData; }
    TJsfData* JsfData() const noexcept { return FJsfData; }
    TOfkData* OfkData() const noexcept { return FOfkData; }
    TCLMData* CLMData() const noexcept { return FCLMData; }
    TTeskOdnNrCache* CacheData() const noexcept { return FCacheData; }
    int JsfIdx() const noexcept { return FJsfIdx; }
    int OfkIdx() const noexcept { return FOfkIdx; }
    int bNorimenFlg() const noexcept { return FCacheData ? FbNorimenFlg : 0; }
    TTeskOFK_BLOCK* OfkBlock() const;

    // The station range of the route: the cache's with a slope model (kinds
    // 1 and 2), else the alignment's; false without either.
    bool GetRangeSta(double& dSta1, double& dSta2) const;
    // The break stations in [First, Last]: the start of every width area
    // but the first, the ends and nose points of the cache's ramp
    // attributes of both sides, and both ends; sorted, equal stations
    // (within 0.5e-6) merged, those outside left out.
    std::vector<double> MakeCLMDivSta(double First, double Last) const;
    // The road surface at Sta from the first width polyline of the cache's
    // cross-section there (protective shoulders included): the alignment
    // point, the width area and each side's key points and slopes. False
    // without a cache or a width polyline.
    bool CalcStation(double Sta, TCLMStation& St) const;

private:
    std::string FFileName;
    TTeskSYU* FSyuData = nullptr;
    TJsfData* FJsfData = nullptr;
    TOfkData* FOfkData = nullptr;
    TCLMData* FCLMData = nullptr;
    TTeskOdnNrCache* FCacheData = nullptr;
    int FJsfIdx = -1, FOfkIdx = -1;
    int FbNorimenFlg = 0;
};

// The road surface of side lr from the points of a width polyline's side
// list (index 0 outermost) and its centre point: carriageway and shoulder
// points, median, break and the three key points; the slopes are left to
// the caller.
void CLMSideFromFkList(TAOOdnFkPolyLine& Line, int lr, TCLMSide& Side);

// Every envelope stretch of the route at the stations of StaList: nothing
// without clearance data or dimension sets; the range is the route's
// narrowed to the list's first and last station.
void MakeCLM3DList(const TStaList& StaList, const TCLMRouteData& Route, TCLM3DList& List);

} // namespace kel
