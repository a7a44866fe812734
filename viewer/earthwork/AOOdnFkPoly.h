#pragma once
// Width polylines: where a straight section line crosses a route's centre
// line, planned-height lines and width-component boundaries, the row of
// points across the road surface; its side views, component lists and the
// width master and cross-fall list made from it; the calculation context of
// a route and the list that finds the polylines of a route on a line,
// ramp noses included.
#include "alignment/LineCrossings.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/mathul/TransitionPoints.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TTeskRampCacheList;
class TTeskRampCache;
class TAOPtnFkEdgeList;
class THeiList;
class THeiData;
class TOfkMstData;
class TStaList;
class TCNoseData;
class TOrvODNNRData;
struct TOfkSingleData;
class TOfkSlopeList;
struct TTeskHEI_BLOCK;

// The test of crossing directions: d = |a - b| normalised and folded into
// [0, pi] is above tol.
bool IsAngleApart(double a, double b, double tol);

struct TAOOdnFkPnt_Rec {
    std::int32_t nType = 0; // -1 centre line or planned height, 0 width centre, > 0 component kind
    std::int32_t nArea = 0;
    std::int32_t nFk = 0;
    std::int32_t lr = 0; // 0 left, 1 right, -1 centre
    bool bInsFh = false;
    double dx[2] = {0, 0};
    double dy[2] = {0, 0};
    TTeskXYD Xyd{};
    std::int32_t nAttr = 0; // 0 own, 1 ramp, 2 break alignment, 3 taper, 4 nose position
    double dCSta = 0;
    double dCDist = 0;
    bool IsDmyExtOfk = false;

    double GetSta() const noexcept { return nAttr == 0 || nAttr == 3 ? Xyd.sta : dCSta; }
    double Getdd() const noexcept { return nAttr == 0 || nAttr == 3 ? Xyd.dd : dCDist; }
    int Getxlr() const noexcept { return lr == 0 ? 0 : lr == -1 ? 1 : 2; }
    int GetxFk() const noexcept { return nFk >= 0 ? nFk : lr == 0 ? 999 : -1; }
    TPointX GetPnt(int i) const noexcept { return TPointX(dx[i ? 1 : 0], dy[i ? 1 : 0]); }
    bool GetIsCLPnt() const noexcept {
        return nType == -1 && nFk == -1 && (nAttr == 1 || (lr == -1 && nAttr != 2 && nAttr != 4));
    }
    bool GetIsFHPnt() const noexcept {
        return nType == -1 && lr != -1 && nAttr != 1 && nAttr != 2 && nAttr != 4;
    }
    bool GetIsFCPnt() const noexcept { return nType == 0 && nAttr != 2 && nAttr != 4; }
    bool GetIsOre() const noexcept { return nType == 0 && nAttr == 2; }
    bool GetIsFkPnt() const noexcept { return GetIsFCPnt() ? nAttr == 0 : nType >= 1 || GetIsOre(); }
    std::string testTypeName() const;

    // Made and dropped by the dozen a section: a thread keeps the records
    // it frees (up to a few hundred) for the ones it makes next.
    static void* operator new(std::size_t n);
    static void operator delete(void* p, std::size_t n) noexcept;
};

struct TAOOdnFkHata_Rec {
    std::int32_t nType = 0;
    std::uint8_t bHata = 0;
};

struct TAOOdnFkPolyLine_Rec {
    std::int32_t CacheID = 0;
    bool IsRmpCL = false;
    bool IsFHExecute = false;
    double Line[3] = {0, 0, 0};
    bool IsOfkEdge = false;
    std::int32_t ID[2] = {-1, -1};
    std::int32_t se[2] = {-1, -1};
    double cSta[2] = {0, 0};
    double rSta[2] = {0, 0};
    TAOOdnFkPnt_Rec FCPnt[2];
    TAOOdnFkPnt_Rec CLPnt[2];

    void Clear() { *this = TAOOdnFkPolyLine_Rec{}; }
};

using TAOOdnFkPntList = std::vector<TAOOdnFkPnt_Rec*>;
struct TAOCalcFk_Rec;

class TAOOdnFkPolyLine {
public:
    TAOOdnFkPolyLine() = default;
    TAOOdnFkPolyLine(const TAOOdnFkPolyLine&) = delete;
    TAOOdnFkPolyLine& operator=(const TAOOdnFkPolyLine&) = delete;

    // Everything but the header and the caches, which start empty.
    void Clear();
    void Assign(const TAOOdnFkPolyLine& Src);
    // As Assign, moving the points of Src, which is left empty.
    void TakeFrom(TAOOdnFkPolyLine& Src);
    int Add(const TAOOdnFkPnt_Rec& Rec);
    void Delete(int idx);
    TAOOdnFkPnt_Rec* GetItems(int idx) const { return FList.at(static_cast<std::size_t>(idx)).get(); }
    TAOOdnFkPnt_Rec* First() const { return GetItems(0); }
    TAOOdnFkPnt_Rec* Last() const { return GetItems(Count() - 1); }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOOdnFkPolyLine_Rec* Data() noexcept { return &FData; }
    const TAOOdnFkPolyLine_Rec* Data() const noexcept { return &FData; }

    int IndexOfCL() const;
    int IndexOfFH(int lr) const;
    int IndexOfFC() const;
    int IndexOfFK() const { return IndexOfFC(); }
    TPointX GetCLPnt() const;
    TPointX GetFCPnt() const;
    TPointX GetFHPnt(int lr) const;

    // Views built on their first request and kept until Clear.
    const TMakePolyline& GetPoly();
    const TAOOdnFkPntList& GetLRPoly(int lr);
    const TAOOdnFkPntList& GetLRLandPoly(int lr);
    const TAOOdnFkPntList& GetFkList(int lr);
    const TAOOdnFkPntList& GetFkList_FkOnly(int lr);
    int GetFkCount(int lr) { return static_cast<int>(GetFkList(lr).size()); }

    double GetMindY() const;
    double GetMinSta() const;
    double GetMaxSta() const;
    bool GetIsRev() const;
    bool GetisDmyExtOfk() const;
    bool IsFkHata() const noexcept { return FIsFkHata; }
    const std::vector<TAOOdnFkHata_Rec>& GetFkHata(int lr) const { return FFkHata[lr ? 1 : 0]; }
    const std::vector<std::int32_t>& GetRmpAttr(int lr) const { return FRmpAttr[lr ? 1 : 0]; }

    // One block "横断面" appended to the master.
    void MakeOfkMst(TOfkMstData& lpMst);
    // The cross-falls of the lanes from the component lists already built.
    void MakeSlopeList(TOfkSlopeList& lpSlp) const;
    // Only a copy of the centre-line point stays (there must be one).
    void InitCenterOnly();

    // Nose sections.
    void InitRmpCL(const TAOOdnFkPnt_Rec& FCPnt, const TAOOdnFkPnt_Rec& CLPnt);
    int RmpCL(int lr, double& dx, double& dy);
    bool NoseOre(int lr, double& dx, double& dy);
    void PurgeNoseDup();

    // Calculation steps.
    void CalcCL(TAOCalcFk_Rec& Rec, const double (&PSta)[2]);
    void CalcFk(TAOCalcFk_Rec& Rec, const double (&PSta)[2], int nArea);
    void CalcFH(TAOCalcFk_Rec& Rec, const double (&PSta)[2], int nArea);
    void CalcNose(TAOCalcFk_Rec& Rec, const double (&PSta)[2]);
    int AddCLPnt(const TTeskXYD& Xyd, double x, double y);
    int AddFHPnt(const TTeskXYD& Xyd, int nArea, int lr, double x, double y, bool bInsFh);
    int AddFkPnt(const TTeskXYD& Xyd, int nArea, int nFk, int lr, int nType, double x, double y0, double y1,
                 bool IsDmy);
    int AddNosePnt(const TTeskXYD& Xyd, int nAttr, int nFk, int lr, int nType, double x, double y0, double y1,
                   double dCSta, double dCDist);
    void xSort();
    void DivLineSort();
    void CheckOfkEdge(TAOCalcFk_Rec& Rec);
    void MakeFkHata(TAOCalcFk_Rec& Rec);

private:
    friend class TAOOdnFkPolyLineList;
    bool DirOk(double dir) const;
    int AddPnt(const TTeskXYD& Xyd, int nType, int nArea, int nFk, int lr, bool bInsFh, double x, double y0,
               double y1, int nAttr, double dCSta, double dCDist, bool IsDmy);
    void NoseLine(TAOCalcFk_Rec& Rec, TCNoseData& N, int kind, int lr, int j, TTeskSYU* Syu,
                  TTeskHEI_BLOCK* Line, const double (&range)[2], const double (&range2)[2]);
    void NoseLines(TAOCalcFk_Rec& Rec, TCNoseData& N, int se, int kind, int lr, TTeskSYU* Syu,
                   THeiData* Lines, const double (&range)[2], const double (&range2)[2]);
    void AddNosePosition(TCNoseData& N, int lr, double s1, double s2);

    TAOOdnFkPolyLine_Rec FData;
    std::vector<std::unique_ptr<TAOOdnFkPnt_Rec>> FList;
    std::vector<std::int32_t> FRmpAttr[2];
    TMakePolyline FPoly;
    TAOOdnFkPntList FLRPoly[2];
    TAOOdnFkPntList FFKList[2];
    TAOOdnFkPntList FLRLandPoly[2];
    bool FIsFkHata = false;
    std::vector<TAOOdnFkHata_Rec> FFkHata[2];
};

// The width calculation context of one route.
struct TAOCalcFk_Rec {
    TTeskRampCacheList* AraList = nullptr;
    TTeskRampCache* AraCache = nullptr;
    bool IsHogoInclude = false;
    std::int32_t Ofk = 0;
    std::int32_t Jsf = 0;
    TTeskJSF_BLOCK* JsfBlock = nullptr;
    TAOPtnFkEdgeList* FkEdge[2] = {nullptr, nullptr};
    std::unique_ptr<THeiList> HeiList;
    std::unique_ptr<THeiData> PhHei;
    bool Is3DNorimen = false;
    // The cross-section last evaluated at SecSta, valid within one range
    // calculation while SecValid.
    std::unique_ptr<TOfkSingleData> Sec;
    double SecSta = 0;
    bool SecValid = false;
    // The cross-section of the route's blocks at Sta (from the last one when
    // the station repeats).
    TOfkSingleData& SectionAt(double Sta);

    TAOCalcFk_Rec();
    ~TAOCalcFk_Rec();
    TAOCalcFk_Rec(const TAOCalcFk_Rec&) = delete;
    TAOCalcFk_Rec& operator=(const TAOCalcFk_Rec&) = delete;

    void Create();
    void SetAraCache(TTeskRampCacheList* AList, TTeskRampCache* AAraCache, bool AIsHogoInclude,
                     TAOPtnFkEdgeList* AFkEdgeL, TAOPtnFkEdgeList* AFkEdgeR, std::int32_t AOfk,
                     std::int32_t AJsf);
    void SetAraCache(TTeskRampCacheList* AList, TTeskRampCache* AAraCache, TOrvODNNRData& AOdnNrData);
    void SetAraCache3D(TTeskRampCacheList* AList, TTeskRampCache* AAraCache, bool AIsHogoInclude);
    void Clear();
    void FreeHei();
    int FindNoseAttr(int lr, double ASta) const;
    void UpdateCacheList(int lr, int idx);
    bool FindCNoseData(int lr, int idx, double ASta1, double ASta2, TCNoseData*& ANose, int& ASe, int& AID);

    TTeskSYU* Syu() const;
    TTeskJSF_BLOCK* Profile() const;
};

class TAOOdnFkPolyLineList {
public:
    explicit TAOOdnFkPolyLineList(bool AIsFHExecute = false) : FIsFHExecute(AIsFHExecute) {}
    TAOOdnFkPolyLineList(const TAOOdnFkPolyLineList&) = delete;
    TAOOdnFkPolyLineList& operator=(const TAOOdnFkPolyLineList&) = delete;

    bool IsFHExecute() const noexcept { return FIsFHExecute; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOOdnFkPolyLine* GetItems(int idx) const { return FList.at(static_cast<std::size_t>(idx)).get(); }
    TAOOdnFkPolyLine* Last() const { return GetItems(Count() - 1); }
    void Clear() { FList.clear(); }
    int Add();
    void Delete(int idx);
    void AddPolyList(const TAOOdnFkPolyLineList& lpList);
    // The polylines of lpList moved to the end of this list.
    void TakePolyList(TAOOdnFkPolyLineList& lpList);

    void CalcOdnPoly(TAOCalcFk_Rec& lpRec, double Sta1, double Sta2, const double (&PLine)[3]);
    void CalcOdnPoly(TAOCalcFk_Rec& lpRec, double dSta);
    bool CalcSimple(TAOCalcFk_Rec& lpRec, double Sta1, double Sta2, const double (&PLine)[3],
                    double ASimpleDist, TStaList& ClSta);
    void AdjustNoseSection();

private:
    void CalcRange(TAOCalcFk_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3]);
    void DivLine(TAOOdnFkPolyLine& Line, TAOCalcFk_Rec& lpRec);

    bool FIsFHExecute;
    std::vector<std::unique_ptr<TAOOdnFkPolyLine>> FList;
};

// The stations within Range where the line (X, Y, direction) crosses the
// alignment, offset by Block when one is given; empty on error.
std::vector<double> OdnLineStations(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2],
                                    const double (&Line)[3]);
// The same into Out, whose room is kept from call to call.
void OdnLineStations(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2], const double (&Line)[3],
                     std::vector<double>& Out);
// Those stations each with the point orvSyuXYD1 gives there (Code 0 where
// it evaluates), from one call of the alignment library; Out's room is kept.
void OdnLineCrossings(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2], const double (&Line)[3],
                      std::vector<sorvan::LineCrossing>& Out);
// The line's own axes (origin, along its direction, to its right).
mathul::LocalFrame OdnLineFrame(const double (&Line)[3]);
// The signed distance of (px, py) from the line's origin along its direction.
double OdnLocalOffset(const double (&Line)[3], double px, double py);
double OdnLocalOffset(const mathul::LocalFrame& Frame, double px, double py);

} // namespace kel
