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

class TZimDMst {
public:
    // LoadSubMasters: read the clearance-limit and track-centre masters from
    // the master folder (missing files keep their defaults).
    explicit TZimDMst(bool LoadSubMasters = true);

    void Clear();
    void DefMakeData();
    int Add(bool InitFlg);
    void Insert(int nIndex);
    void Delete(int nIndex);
    void Copy(int DstIdx, int SrcIdx);
    void Exchange(int nIndex1, int nIndex2);
    TZimDMSTData& Last() { return GetItems(Count() - 1); }
    int Count() const { return static_cast<int>(FList.size()); }
    TZimDMSTData& GetItems(int nIndex);
    std::string GetName(int nIndex) { return GetItems(nIndex).Name(); }
    void SetName(int nIndex, const std::string& v) { GetItems(nIndex).SetName(v); }
    std::vector<std::string> Names() const;
    int32_t CurIndex() const { return FDATA.CurIndex; }
    void SetCurIndex(int32_t v) { FDATA.CurIndex = v; }
    // The current entry; EListError when there is none.
    TZimDMSTData& CurData() { return GetItems(FDATA.CurIndex); }
    uint32_t VER() const { return FVER; }
    TZimLimKMst& ZimLIM() { return *FZimLIM; }
    TZimTclMst& ZimTCL() { return *FZimTCL; }
    void Assign(const TZimDMst& Src);

    static std::string MstFileName();
    static bool IsMstFile();
    bool LoadFromFile();
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile();
    bool SaveToFile(const std::string& FileName);
    // Reads into fresh entries and takes them over only when the whole read
    // succeeded; the current index is clamped to the entries (-1 when none).
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);

private:
    uint32_t FVER = 200;
    TZimDMst_Rec FDATA{};
    std::vector<std::unique_ptr<TZimDMSTData>> FList;
    std::unique_ptr<TZimLimKMst> FZimLIM;
    std::unique_ptr<TZimTclMst> FZimTCL;
};

} // namespace kel
