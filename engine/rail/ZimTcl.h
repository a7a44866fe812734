#pragma once
// The track-centre master: named rule sets for the widening of the distance
// between adjacent track centres on a curve. A rule set (TZimTclData) holds
// the gauge factors, the rounding of the result, two coefficient tables and
// the speed choice, and computes the three terms L1 (cant), L2 (cant x speed)
// and L3 (cant deficiency x speed). TZimTclMst is the list of rule sets with
// a current entry, kept in KelRWL.MST in the master folder.
#include "core/base/Stream.h"
#include "engine/rail/ZimMstList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

using TZimTclKTable = double[3][6];

enum TZimTclTerm : int32_t { termZimC = 0, termZimNC = 1 };
enum TZimTclTermItem : int32_t { tiVm = 0, tiV = 1 };

#pragma pack(push, 1)
struct TZimTclData_Rec {
    uint8_t IsGateK;
    double GaugeK[3];
    int32_t TaniMode;
    int32_t RoundMode;
    double TclK_Mode1[3][6];
    uint32_t InitFlags;
    uint8_t TermIdx;
    int32_t TblMode;
    int32_t CantUnit;
    double TclK_Mode2[3][6];
    uint8_t Reserved[867];
};
struct TZimTclMst_Rec {
    int32_t CurIndex;
    uint8_t Reserved[256];
};
#pragma pack(pop)
static_assert(sizeof(TZimTclData_Rec) == 1201);
static_assert(offsetof(TZimTclData_Rec, InitFlags) == 177);
static_assert(offsetof(TZimTclData_Rec, TclK_Mode2) == 190);
static_assert(sizeof(TZimTclMst_Rec) == 260);

class TZimTclData {
public:
    TZimTclData();

    void Clear();
    void InitData(const std::string& S, int nIndex);
    void Assign(const TZimTclData& Src);
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TZimTclData_Rec& DATA() { return FDATA; }
    const TZimTclData_Rec& DATA() const { return FDATA; }
    int32_t CantUnit() const { return FDATA.CantUnit; }
    void SetCantUnit(int32_t v) { FDATA.CantUnit = v; }
    int32_t TblMode() const { return FDATA.TblMode; }
    void SetTblMode(int32_t v) { FDATA.TblMode = v; }
    TZimTclTerm TclTerm() const { return FDATA.TermIdx == 1 ? termZimNC : termZimC; }
    void SetTclTerm(TZimTclTerm v) { FDATA.TermIdx = static_cast<uint8_t>(v); }
    std::string GetTclTermStr(int Idx) const;

    int32_t GetTcl(int nIndex, int32_t LnSpd, int32_t C, int32_t Cd, int32_t V, int32_t Gauge,
                   bool Flg) const;
    int32_t GetL1(int32_t LnSpd, int32_t C, int32_t Cd, int32_t V, int32_t Gauge, bool Flg) const {
        return GetTcl(0, LnSpd, C, Cd, V, Gauge, Flg);
    }
    int32_t GetL2(int32_t LnSpd, int32_t C, int32_t Cd, int32_t V, int32_t Gauge, bool Flg) const {
        return GetTcl(1, LnSpd, C, Cd, V, Gauge, Flg);
    }
    int32_t GetL3(int32_t LnSpd, int32_t C, int32_t Cd, int32_t V, int32_t Gauge, bool Flg) const {
        return GetTcl(2, LnSpd, C, Cd, V, Gauge, Flg);
    }
    double GetCalcTclK(int nIndex, double V, bool Flg) const;
    double GetCalcTclK_Mode1(int nIndex, double V, bool Flg) const;
    double GetCalcTclK_Mode2(int nIndex, double V, bool Flg) const;
    double GetCalcGaugeK(int32_t Gauge) const;
    double GetGaugeK(int nIndex) const;
    void SetGaugeK(int nIndex, double Value);
    double GetHyoTclK(int nIndex1, int nIndex2) const;
    void SetHyoTclK(int nIndex1, int nIndex2, double Value);

    static std::string GetNameTcl(int nIndex);
    std::string GetNameCalcTcl(int nIndex) const;
    std::string GetNameHyo(int nIndex1, int nIndex2) const;

private:
    static int Row(int nIndex) { return nIndex < 0 || nIndex > 2 ? 2 : nIndex; }
    std::string FName;
    TZimTclData_Rec FDATA{};
};

class TZimTclMst : public TZimMstList<TZimTclMst, TZimTclData, TZimTclMst_Rec> {
public:
    TZimTclMst();

    void DefMakeData();
    int Add();
    void Insert(int nIndex);

    static std::string MstFileName();
    // Reads into a fresh master and takes it over only when the whole read
    // succeeded; the stored current index is clamped to the entries (-1 when
    // there is none).
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);
};

} // namespace kel
