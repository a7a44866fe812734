#pragma once
// The railway design data of one track along a route alignment: its rail
// information, clearance-limit set, track-centre rule set, the per-curve
// lists (cant, slack, clearance and platform widening), the station-range
// lists (clearance ranges, platform ranges, formation-level sections) and
// the five station-range lists derived from them by ResetData.
//
// A track always belongs to a TRailList, which supplies the alignment, the
// curve list and the masters. Its central query, GetRailD, evaluates for one
// station everything the cross-section of the track needs: cant, slack,
// widening, the cant angle and the positions of the rails and the platform
// edges (TRailD_Rec).
//
// Stream layout: 252 reserved bytes, the 260-byte file name field, the name
// (ANSI string), the rail information, the clearance-limit set, the seven
// lists (clearance ranges, cant, slack, widening, platform widening,
// platform ranges, formation level) and, when the rail information has
// field bit 0x20, the track-centre set.
#include "core/base/Stream.h"
#include "engine/rail/RailInfo.h"
#include "engine/rail/RailLists.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimTcl.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

struct TRailHeiLines;
class TRailList;
class TStaList;
class TZimDMSTData;
class THeiData;
class TZimSection;
class TZimSectList;

// Per-station results of a track.
class TRailDList {
public:
    void Clear() { FList.clear(); }
    int Add() {
        FList.emplace_back();
        return Count() - 1;
    }
    void Insert(int nIndex);
    void Delete(int nIndex);
    void Exchange(int nIndex1, int nIndex2);
    void CopyData(int DstIdx, int SrcIdx) { GetItem(DstIdx) = GetItem(SrcIdx); }
    TRailD_Rec& Last() { return GetItem(Count() - 1); }
    TRailD_Rec& GetItem(int nIndex);
    int Count() const { return static_cast<int>(FList.size()); }
    double MaxCant() const;
    double MaxSlack() const;
    double MaxK() const;

private:
    std::vector<TRailD_Rec> FList;
};

class TRailData {
public:
    TRailData();
    ~TRailData();
    TRailData(const TRailData&) = delete;
    TRailData& operator=(const TRailData&) = delete;

    void SetParent(TRailList* AParentList) { FParentList = AParentList; }
    TRailList* ParentList() const { return FParentList; }
    void Clear();
    // Copies everything but the station results; the parent list pointer is
    // copied as well.
    void AssignTo(TRailData& Dest) const;
    // Reads into a fresh track and takes it over only when the whole track
    // was read.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);

    std::string CLFileName() const;
    void SetCLFileName(const std::string& v);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TRailInfo& RailInfo() { return *FRailInfo; }
    const TRailInfo& RailInfo() const { return *FRailInfo; }
    TZimLimData& RailLim() { return *FRailLim; }
    TRailKenRange& RailKenRange() { return *FRailkenRange; }
    TRailCant& RailCant() { return *FRailCant; }
    TRailSlack& RailSlack() { return *FRailSlack; }
    TRailKaku& RailKaku() { return *FRailKaku; }
    TRailFormKaku& RailFormKaku() { return *FRailFormKaku; }
    TRailFormRange& RailFormRange() { return *FRailFormRange; }
    TRailKimen& RailKimen() { return *FRailKimen; }
    TZimTclData& RailTcl() { return *FRailTcl; }
    // The parent list's curve list, backup curve list and alignment; the
    // first two raise EKelError without a parent list.
    TRailCurve& RailCurve() const;
    TRailCurve& BK_Curve() const;
    TTeskSYU* RailSYU() const;
    double PF_PIT() const { return FRailInfo->PF_Pit(); }
    double KimenA() const { return FRailInfo->KimenA(); }

    TRailRangeSta& RangeStaC() { return *FRangeStaC; }
    TRailRangeSta& RangeStaCex() { return *FRangeStaCex; }
    TRailRangeSta& RangeStaS() { return *FRangeStaS; }
    TRailRangeSta& RangeStaW() { return *FRangeStaW; }
    TRailRangeSta& RangeStaK() { return *FRangeStaK; }
    TRailDList& RailDList() { return FRailDList; }

    // Per-curve values.
    bool GetBunFlg(int n) { return FRailSlack->GetBunFlg(n); }
    int32_t GetV(int n) { return FRailCant->GetSpeed(n); }
    int32_t GetCm(int n) { return FRailCant->Calc_CantM(n); }
    int32_t GetC(int n) { return FRailCant->GetC(n); }
    int32_t GetCd(int n) { return FRailCant->Calc_CantD(n); }
    bool GetSpFlg(int n) { return FRailCant->GetSpFlg(n); }
    double GetCalcTclK(int nIndex1, int nIndex2);
    int32_t GetTCL(int nIndex1, int nIndex2);
    int32_t GetL1(int n) { return GetTCL(n, 0); }
    int32_t GetL2(int n) { return GetTCL(n, 1); }
    int32_t GetL3(int n) { return GetTCL(n, 2); }

    void AssignMst(TZimDMSTData& AMstData);
    void AssignToMst(TZimDMSTData& AMstData) const;
    // Initialises a new track from a dimension-master entry (the master's
    // current entry when null); nothing without a parent list and alignment.
    void InitData(TZimDMSTData* AMstData = nullptr);

    void GetRailD(double ASta, TRailD_Rec& Rec, bool AExtend, bool IsRound);
    void CalcRailD(const std::vector<double>& AStaList, TRailDList& ARailDList, bool AExtend);
    // The clearance section of a station result: set from it with the
    // track's calculation mode, built from the track's clearance set, with
    // its dummy points and index tables. ASect must be new or cleared.
    void GetSect(const TRailD_Rec& Rec, TZimSection& ASect);
    // One section per result, in order, into a cleared list.
    void CalcSect(TRailDList& ARailDList, TZimSectList& AZimSectList);
    // Adds the stations where the track's data change within the list's
    // start and end station (widening crossings, no cant zero points).
    void AddStaList(TStaList& AStaList);

    // The offset lines along the whole alignment at the pitch HeiPit, named
    // after the track; MakeFileMode leaves the base, top and trolley lines
    // empty.
    void MakeHeiData(bool MakeFileMode);
    // The touch lines "<name>WL" and "<name>WR" at BaseDist beside the outer
    // widening.
    void MakeTouchHeiData(THeiData& AHei, double BaseDist);
    TRailHeiLines& HeiLines();
    bool MakeHeiFlg() const;

    // Range building.
    void ResetData(TResetDataTypes UpdateFlg);
    void GetTransitionInfoDef(int nIndex, int InOut, TTransitionInfo& ACurInfo);
    bool GetShiftParam(int nIdx, bool IsKen, double ALen1, double ALen2, double AShift1, double AShift2,
                       TWShiftParam& AStdParam, TWShiftParam& ABaseParam);
    bool GetCShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans);
    bool GetSShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans);
    bool GetWShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans);
    bool GetPFShiftParam(int nIdx, TWShiftParam& Src, TWShiftParam& Ans);
    static void FitStaRange(double ssta, double esta, double& Sta1, double& Sta2);
    // Fills ACurInfo's lengths from its kind (see ResetData).
    void UpdateTransitionInfo(TTransitionInfo& Info, bool Force, bool Auto);

    // Station edits; WithCurve also edits the shared curve list.
    void ReverseSta(double ssta, double esta, bool WithCurve = true);
    void ShiftSta(double OldSta, double NewSta, bool WithCurve = true);

private:
    void FixParents();
    void SwapContents(TRailData& Other);
    void UpdateTransitions(TRailCurve& Curves, TRailCurve* OldCurves, TResetDataTypes Flags);
    void LengthsByType(TTransitionInfo& Info, bool Default);
    void MakeCantRange(TRailRangeSta& L, int i, double Offset, std::vector<uint8_t>& Out1,
                       std::vector<uint8_t>& Out2);
    void MakeSlackRange(TRailRangeSta& L, int i);
    void MakeWideRange(TRailRangeSta& L, std::vector<std::vector<TRailRangeSta_Rec*>>& Groups, int i);
    void MakeFormKakuRange(TRailRangeSta& L, int i);
    bool IsJoinedReverse(int i, double& Out, double& Out2, double& Gap);
    TRailKaku_Rec GetWideRecOf(int k);
    TRailFormKaku_Rec GetFormWideRecOf(int k);

    char FCLFileName[260] = {};
    std::string FName;
    std::unique_ptr<TRailInfo> FRailInfo;
    std::unique_ptr<TZimLimData> FRailLim;
    std::unique_ptr<TRailKenRange> FRailkenRange;
    std::unique_ptr<TRailCant> FRailCant;
    std::unique_ptr<TRailSlack> FRailSlack;
    std::unique_ptr<TRailKaku> FRailKaku;
    std::unique_ptr<TRailFormKaku> FRailFormKaku;
    std::unique_ptr<TRailFormRange> FRailFormRange;
    std::unique_ptr<TRailKimen> FRailKimen;
    std::unique_ptr<TZimTclData> FRailTcl;
    TRailList* FParentList = nullptr;
    std::unique_ptr<TRailRangeSta> FRangeStaC, FRangeStaCex, FRangeStaS, FRangeStaW, FRangeStaK;
    TRailDList FRailDList;
    std::unique_ptr<TRailHeiLines> FHeiLines;
};

} // namespace kel
