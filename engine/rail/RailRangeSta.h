#pragma once
// The station-range lists of a track and their evaluation at a station.
//
// Range building (TRailData::ResetData) makes, for every curve, items for
// its circular part and its entry and exit run-offs, each with the values at
// both ends and the shape between them. A track keeps five such lists (cant,
// cant with platform extension, slack, widening, platform widening). An item
// contains a station within half the station tolerance beyond its ends, so
// at a boundary both neighbouring items contain it.
//
// The evaluations fill the fields of a TRailD_Rec: cant, ce and slack here;
// widening and deviations (GetKaku, GetHeni, GetFormKaku) after them.
//
// TRailCalcBaseSta converts stations of the track's alignment to stations of
// a base alignment and back, so that run-off lengths can be measured along
// the base alignment.
#include "core/records/TeskSyu.h"
#include "engine/rail/ZimConst.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TRailData;
class TRailInfo;
class TSyuSearchIndex;

// The railway values of one station of a track.
struct TRailD_Rec {
    double Sta = 0;
    double Gauge = 0;
    int32_t PlatFormH = 0;
    int32_t PlatFormW = 0;
    int32_t CantType = 0;
    bool CantHoldCenter = false;
    int32_t RSgn = 0;
    double CantL = 0, CantR = 0, Cant = 0, CantH = 0, ce = 0;
    double SlackL = 0, SlackR = 0;
    double WL1 = 0, WL2 = 0, WL3 = 0, WR1 = 0, WR2 = 0, WR3 = 0;
    double KL = 0, KR = 0;
    double DIB = 0, DOB = 0;
    double DL1 = 0, DL2 = 0, DL3 = 0, DR1 = 0, DR2 = 0, DR3 = 0;
    double DQE = 0, DQC = 0, DH = 0, DQL = 0, DQR = 0, DQEX = 0, DQCX = 0, DQEY = 0, DQCY = 0, DQLX = 0,
           DQRX = 0, DQLY = 0, DQRY = 0;
    bool IsFormL = false, IsFormR = false, IsFormE = false, IsFormC = false;
    double Rail_Sit = 0;
    double Rail_CX = 0, Rail_CY = 0;
    double Rail_LX = 0, Rail_LY = 0, Rail_RX = 0, Rail_RY = 0;
    double Rail_X = 0, Rail_Y = 0;
    double Plat_X[2] = {0, 0};
    double Plat_Y[2] = {0, 0};
    int32_t Attr = 0;

    void Clear() { *this = TRailD_Rec{}; }
    // The widening and deviation fields except DL2, DL3, DR2, DR3.
    void FillKakuParam(double Value);
};

struct TRailRangeSta_Rec {
    int32_t CvIdx = 0;
    int32_t Curve = 0;
    int32_t Rsgn = 0;
    double Sta1 = 0, Sta2 = 0;
    double RLen = 0;
    double r1 = 0, tcl = 0, r2 = 0;
    int32_t Lmode = 0;
    int32_t mode = 0;
    int32_t TMode = cmNone;
    int32_t C1 = 0, C2 = 0;
    double H = 0;
    int32_t E1 = 0, E2 = 0;
    int32_t S1 = 0, S2 = 0;
    TRailKaku_Rec Kaku1{}, Kaku2{};
    TRailFormKaku_Rec FormKaku1{}, FormKaku2{};
    bool InCurve = false;
    double BaseSta = 0;
    double ArcSta = 0;
    double A = 0;
    int32_t LR = 0;

    void Clear() { *this = TRailRangeSta_Rec{}; }
};

enum TRailRangeMinMax { rrsMaxCant, rrsMinCant };

class TRailRangeSta {
public:
    // EKelError "ARailDataがTRailDataではありません" for a missing owner.
    explicit TRailRangeSta(TRailData* ARailData);

    void Clear() { FList.clear(); }
    int Add();
    void Insert(int nIndex);
    void Delete(int nIndex);
    void Exchange(int nIndex1, int nIndex2);
    void CopyData(int DstIdx, int SrcIdx) { GetItem(DstIdx) = GetItem(SrcIdx); }
    TRailRangeSta_Rec& Last() { return GetItem(Count() - 1); }
    TRailRangeSta_Rec& GetItem(int nIndex);
    const TRailRangeSta_Rec& GetItem(int nIndex) const;
    int Count() const { return static_cast<int>(FList.size()); }
    void SetCount(int n);
    void Set_Kaku1(int nIndex, const TRailKaku_Rec& W) { GetItem(nIndex).Kaku1 = W; }
    void Set_Kaku2(int nIndex, const TRailKaku_Rec& W) { GetItem(nIndex).Kaku2 = W; }
    void Set_FormKaku1(int nIndex, const TRailFormKaku_Rec& K) { GetItem(nIndex).FormKaku1 = K; }
    void Set_FormKaku2(int nIndex, const TRailFormKaku_Rec& K) { GetItem(nIndex).FormKaku2 = K; }
    // Copies the items; Dest keeps its owner.
    void AssignTo(TRailRangeSta& Dest) const;
    int32_t CalcMode() const;
    bool CantPrcMode() const;

    void GetCvItem(int CvIdx, std::vector<int32_t>& AIndexList, int stIdx) const;
    int ItemOfSta(double ASta, int stIdx = 0) const;
    int ItemOfStaEx(double ASta, std::vector<int32_t>& AIndexList, int stIdx = 0) const;

    void ResetData();
    void ResetDataC();
    void ResetDataC_G() { ResetDataC(); }
    void ResetDataS();
    void ResetDataW();
    void ResetDataK();

    void GetCant(double ASta, int32_t& RSgn, TRailD_Rec& ARec, int CKeta, int EKeta, int RoundMode,
                 bool CeMode, bool CePrcMode) const {
        GetCantEx(ASta, rrsMaxCant, RSgn, ARec, CKeta, EKeta, RoundMode, CeMode, CePrcMode);
    }
    void GetCantEx(double ASta, TRailRangeMinMax AMinMax, int32_t& RSgn, TRailD_Rec& ARec, int CKeta,
                   int EKeta, int RoundMode, bool CeMode, bool CePrcMode) const;
    void GetSLack(double ASta, double& SlackL, double& SlackR) const;
    // The rounded Cant of GetCantEx with rrsMaxCant and with rrsMinCant, in
    // one pass (the rounding of the track: RoundMode -1).
    void GetCantMaxMin(double ASta, double& CantMax, double& CantMin) const;

    void GetKaku(double ASta, double AC, double ACexI, double ACexO, TRailD_Rec& ARec, bool IsRound) const;
    void CalcKakuIdx(int Index, double ASta, double AC, double ACexI, double ACexO, bool InitRec,
                     bool IsRound, TRailD_Rec& ARec) const;
    void GetHeni(double ASta, TRailD_Rec& ARec) const;
    // GetKaku and GetHeni over one lookup of the items at ASta.
    void GetKakuHeni(double ASta, double AC, double ACexI, double ACexO, TRailD_Rec& ARec,
                     bool IsRound) const;
    void GetFormKaku(double ASta, double AC, double ACexI, double ACexO, double S, double& KL,
                     double& KR) const;

    // Whether station lookups go through the index (the default) or scan
    // every item; the scan is the reference of the railway benchmark.
    static void SetIndexedLookup(bool v) { FIndexed = v; }

    // Building blocks of the evaluation, open for tests.
    static double TransitionValue(int Shape, double Len, double Dist, double V1, double V2);
    static double RangeValue(double Len, double Dist, double RLen, double V1, double V2, int Sgn1, int Sgn2,
                             int Lmode, int mode, int& Sgn);
    static double ReverseRangeValue(double Len, double Dist, double V1, double V2, int Sgn1, int Sgn2,
                                    int Lmode, int& Sgn);

private:
    friend class TRailData;
    struct TParam {
        double Len, Dist, RLen;
        int Sgn1, Sgn2, Sgn;
    };
    TParam ItemParam(const TRailRangeSta_Rec& R, double ASta) const;
    void CantOfItem(const TRailRangeSta_Rec& R, double ASta, double& L, double& Rt, int& Sgn) const;
    double CeOfItem(const TRailRangeSta_Rec& R, double ASta, double X, int RSgn, bool CeMode,
                    bool CePrcMode) const;
    double RoundKeta(double v, int Keta, int RoundMode) const;
    void KakuOfItems(const std::vector<int32_t>& items, double ASta, double AC, double ACexI, double ACexO,
                     TRailD_Rec& ARec, bool IsRound) const;
    void HeniOfItems(const std::vector<int32_t>& items, double ASta, TRailD_Rec& ARec) const;
    bool Contains(const TRailRangeSta_Rec& R, double ASta) const;
    void BuildIndex() const;
    void BuildSortedIndex() const;
    void BuildCells() const;
    template <class F> void ForEachContaining(double ASta, F&& f) const;
    // The upper and platform curve offsets (inner, outer) at both radii of
    // an item, as CalcHenniTopValues and CalcPFHenniValues give them.
    struct THeniOfItem {
        double Top1[2], Top2[2], PF1[2], PF2[2];
    };
    // The rail information those offsets read, as stored.
    struct THeniKey {
        int32_t CalcMode, HenCalcMode, Kit, Kot, PFR, AboveWi, AboveWo, UnderWi, UnderWo;
        double Zi, Zo, L0, L1, L2, B;
        bool operator==(const THeniKey&) const = default;
    };
    static THeniKey HeniKeyOf(const TRailInfo& Info);
    const std::vector<THeniOfItem>& HeniOfList(TRailInfo& Info) const;
    void BuildHeni(TRailInfo& Info) const;

    TRailData* FRailData;
    std::vector<std::unique_ptr<TRailRangeSta_Rec>> FList;
    // A lookup of the items by station: the items in order of Sta1 with the
    // running maximum of Sta2; rebuilt after any change of the list.
    mutable bool FIndexValid = false;
    mutable std::vector<int32_t> FOrder;
    mutable std::vector<double> FStart;
    mutable std::vector<double> FMaxEnd;
    // Equal station cells over [FCellLo, FCellHi] with the items touching
    // each, in ascending order (FCellStart empty: no cells).
    mutable std::vector<int32_t> FCellStart, FCellItems;
    mutable double FCellH = 0, FCellLo = 0, FCellHi = 0, FCellInv = 0;
    // The curve offsets of every item, kept with the index (built again with
    // it) while the rail information they were worked from is unchanged.
    mutable bool FHeniValid = false;
    mutable THeniKey FHeniKey{};
    mutable std::vector<THeniOfItem> FHeni;
    static inline bool FIndexed = true;
};

class TRailCalcBaseSta {
public:
    void SetSyu(TTeskSYU* asyu, TTeskSYU* ABaseSYU) {
        FSyu = asyu;
        FBaseSyu = ABaseSYU;
    }
    // Search indexes of the two alignments kept by the caller (each used
    // only while it indexes the alignment set; null for none).
    void SetSearchIndexes(TSyuSearchIndex* ASyuIx, TSyuSearchIndex* ABaseIx) {
        FSyuIx = ASyuIx;
        FBaseIx = ABaseIx;
    }
    bool CalcBaseSta(double ASta, double& AnsBaseSta) const;
    bool RestoreBaseSta(double ABaseSta, double& AnsSta) const;
    bool OffsetSta_BaseLen(double ASSta, double AOffsetLen, double& AnsSta) const;

private:
    TTeskSYU* FSyu = nullptr;
    TTeskSYU* FBaseSyu = nullptr;
    TSyuSearchIndex* FSyuIx = nullptr;
    TSyuSearchIndex* FBaseIx = nullptr;
};

} // namespace kel
