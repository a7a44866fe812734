#pragma once
// The railway dimension master KelRWD.MST: the user's named railway
// cross-section settings. Each entry (TZimDMSTData) bundles a rail
// information record, a clearance-limit set and a track-centre rule set; one
// entry is current. A new track takes its initial settings from the current
// entry. The master owns a clearance-limit master and a track-centre master
// of its own, from which new entries are initialised.
//
// File: UInt32 version (written 200). From 200: a block with the 260-byte
// master record and the Int32 entry count, then one block per entry holding
// four blocks (name, rail information, clearance set, track-centre set).
// Below 200 the old layout without blocks; 300 and above are refused.
#include "core/base/Stream.h"
#include "engine/rail/RailInfo.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimMstList.h"
#include "engine/rail/ZimTcl.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TZimDMst_Rec {
    int32_t CurIndex;
    uint8_t Reserved[256];
    void Clear();
};
#pragma pack(pop)
static_assert(sizeof(TZimDMst_Rec) == 260);

class TZimDMSTData {
public:
    TZimDMSTData();
    TZimDMSTData(const TZimDMSTData&) = delete;
    TZimDMSTData& operator=(const TZimDMSTData&) = delete;

    void Clear();
    void InitData(const std::string& S, const TZimLimData& ARailLim, const TZimTclData& ARailTcl);
    void Assign(const TZimDMSTData& Src);
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);
    void LoadFromStream_V100(TStream& S);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TRailInfo& RailInfo() { return FRailInfo; }
    TZimLimData& RailLim() { return FRailLim; }
    TZimTclData& RailTcl() { return FRailTcl; }

private:
    std::string FName;
    TRailInfo FRailInfo;
    TZimLimData FRailLim;
    TZimTclData FRailTcl;
};

class TZimDMst : public TZimMstList<TZimDMst, TZimDMSTData, TZimDMst_Rec> {
public:
    // LoadSubMasters: read the clearance-limit and track-centre masters from
    // the master folder (missing files keep their defaults).
    explicit TZimDMst(bool LoadSubMasters = true);

    void DefMakeData();
    int Add(bool InitFlg);
    void Insert(int nIndex);
    TZimLimKMst& ZimLIM() { return *FZimLIM; }
    TZimTclMst& ZimTCL() { return *FZimTCL; }

    static std::string MstFileName();
    // Reads into fresh entries and takes them over only when the whole read
    // succeeded; the current index is clamped to the entries (-1 when none).
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);

private:
    // A new entry; InitFlg: with the first clearance set and the current
    // track-centre set of the sub-masters.
    std::unique_ptr<TZimDMSTData> NewEntry(bool InitFlg);

    std::unique_ptr<TZimLimKMst> FZimLIM;
    std::unique_ptr<TZimTclMst> FZimTCL;
};

} // namespace kel
