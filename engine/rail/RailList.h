#pragma once
// All tracks along one route alignment and what they share: the alignment,
// the curve list derived from it (and a backup of the previous one), the
// base-station calculator and the three railway masters. Reads and writes
// the rail file .RWR:
//
//   Int32 version (written 100, not checked), Int32 current track index,
//   512 reserved bytes, the curve list, Int32 track count, the tracks.
//
// Reading builds fresh tracks and takes them over only when the whole file
// was read; the current index is clamped whenever it is read.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailLists.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/rail/ZimDMst.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimTcl.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

class TRailList {
public:
    // LoadMasters: read the three masters from the master folder (a bad
    // dimension master gives its built-in defaults; a bad clearance-limit or
    // track-centre master raises).
    explicit TRailList(bool LoadMasters = true);
    TRailList(const TRailList&) = delete;
    TRailList& operator=(const TRailList&) = delete;

    void Clear();
    void SetSYU(TTeskSYU* asyu, TTeskSYU* ABaseSyu = nullptr);
    void MakeCurveData();
    void ResetData();
    int Add(bool InitFlg);
    void Insert(int nIndex, bool InitFlg);
    void Delete(int nIndex);
    void Copy(int DstIdx, int SrcIdx);
    void Exchange(int nIndex1, int nIndex2);
    TRailData& GetItem(int nIndex);
    std::string GetName(int nIndex) { return GetItem(nIndex).Name(); }
    void SetName(int nIndex, const std::string& v) { GetItem(nIndex).SetName(v); }
    int Count() const { return static_cast<int>(FList.size()); }
    std::vector<std::string> Names() const;
    // The names in order, or "データなし" alone when there is no track.
    bool GetNameList(std::vector<std::string>& List) const;
    void MakeDefData(const std::string& FileName = std::string());

    // The stored index clamped to the tracks and stored back; -1 without.
    int32_t CurIndex();
    void SetCurIndex(int32_t v);
    // The current track; EListError without tracks.
    TRailData& CurData();
    int32_t VER() const { return FVER; }

    TRailCurve& RailCurve() { return *FRailCurve; }
    TRailCurve& BK_Curve() { return *FBK_Curve; }
    TTeskSYU* SYU() const { return FSYU; }
    TTeskSYU* BaseSYU() const { return FBaseSYU; }
    TRailCalcBaseSta& CalcBaseSta() { return FCalcBaseSta; }
    TZimLimKMst& ZimLIM() { return *FZimLIM; }
    TZimTclMst& ZimTCL() { return *FZimTCL; }
    TZimDMst& ZimDMST() { return *FZimDMST; }

    static std::string RailFileName(const std::string& FileName);
    static bool Exists(const std::string& FileName);
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName);
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);
    // Dest reads what this list writes.
    void AssignTo(TRailList& Dest);

    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

private:
    int32_t FVER = 100;
    int32_t FCurIndex = 0;
    std::unique_ptr<TRailCurve> FRailCurve;
    std::unique_ptr<TRailCurve> FBK_Curve;
    std::vector<std::unique_ptr<TRailData>> FList;
    TTeskSYU* FSYU = nullptr;
    TTeskSYU* FBaseSYU = nullptr;
    TRailCalcBaseSta FCalcBaseSta;
    std::unique_ptr<TZimLimKMst> FZimLIM;
    std::unique_ptr<TZimTclMst> FZimTCL;
    std::unique_ptr<TZimDMst> FZimDMST;
};

} // namespace kel
