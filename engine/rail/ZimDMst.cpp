#include "engine/rail/ZimDMst.h"

#include "core/base/FileCache.h"
#include "engine/rail/internal/RailIO.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {
// An entry block: its length and four inner block lengths at least.
constexpr int64_t kEntryBlockMinBytes = 4 + 4 * 4;
// An old-layout entry: 512 unused bytes, the name's count, the rail
// information, a clearance set and a track-centre set at their smallest.
constexpr int64_t kEntryV100MinBytes =
    512 + 4 + sizeof(TRailInfo_Rec) + (4 + 4 + sizeof(TZimLim_Rec)) + (4 + sizeof(TZimTclData_Rec));
} // namespace

void TZimDMst_Rec::Clear() {
    std::memset(this, 0, sizeof(*this));
}

TZimDMSTData::TZimDMSTData() {
    FRailInfo.SetParentMst(this);
}

void TZimDMSTData::Clear() {
    FRailInfo.Clear();
    FRailLim.Clear();
    FRailTcl.Clear();
}

void TZimDMSTData::InitData(const std::string& S, const TZimLimData& ARailLim, const TZimTclData& ARailTcl) {
    Clear();
    FName = S;
    FRailInfo.InitData();
    FRailLim.Assign(ARailLim);
    FRailTcl.Assign(ARailTcl);
}

void TZimDMSTData::Assign(const TZimDMSTData& Src) {
    FName = Src.FName;
    Src.FRailInfo.AssignTo(FRailInfo);
    FRailLim.Assign(Src.FRailLim);
    FRailTcl.Assign(Src.FRailTcl);
}

void TZimDMSTData::LoadFromStream(TStream& S) {
    ReadBlock(S, [&](TStream& b) { FName = ReadString(b); });
    ReadBlock(S, [&](TStream& b) { FRailInfo.LoadFromStream(b); });
    ReadBlock(S, [&](TStream& b) { FRailLim.LoadFromStream(b); });
    ReadBlock(S, [&](TStream& b) { FRailTcl.LoadFromStream(b); });
    FRailInfo.Convert(FRailLim);
    FRailInfo.UpdateInitField();
}

void TZimDMSTData::SaveToStream(TStream& S) {
    WriteBlock(S, [&](TStream& b) { WriteString(b, FName); });
    WriteBlock(S, [&](TStream& b) { FRailInfo.SaveToStream(b); });
    WriteBlock(S, [&](TStream& b) { FRailLim.SaveToStream(b); });
    WriteBlock(S, [&](TStream& b) { FRailTcl.SaveToStream(b); });
}

void TZimDMSTData::LoadFromStream_V100(TStream& S) {
    if (BytesLeft(S) < 512)
        throw EReadError("鉄道断面マスタの項目が途中で終わっています");
    ReadSkip(S, 512);
    FName = ReadString(S);
    FRailInfo.LoadFromStream(S);
    FRailLim.LoadFromStream(S);
    FRailTcl.LoadFromStream(S);
}

// ---------------------------------------------------------------------------

TZimDMst::TZimDMst(bool LoadSubMasters)
    : FZimLIM(std::make_unique<TZimLimKMst>()), FZimTCL(std::make_unique<TZimTclMst>()) {
    if (LoadSubMasters) {
        FZimLIM->LoadFromFile();
        FZimTCL->LoadFromFile();
    }
    DefMakeData();
}

void TZimDMst::Clear() {
    FDATA.Clear();
    FList.clear();
}

void TZimDMst::DefMakeData() {
    Clear();
    Add(true);
    Last().SetName("鉄道断面設定");
}

int TZimDMst::Add(bool InitFlg) {
    auto e = std::make_unique<TZimDMSTData>();
    if (InitFlg) {
        TZimLimList* dc = FZimLIM->GetList(0);
        TZimLimData lim("", 0);
        if (dc && dc->Count() > 0)
            lim.Assign(dc->GetItems(0));
        TZimTclData tcl;
        const int32_t ci = FZimTCL->CurIndex();
        if (ci >= 0 && ci < FZimTCL->Count())
            tcl.Assign(FZimTCL->GetItems(ci));
        e->InitData("新規", lim, tcl);
    }
    FList.push_back(std::move(e));
    return Count() - 1;
}

void TZimDMst::Insert(int nIndex) {
    if (nIndex < 0 || nIndex > Count())
        rail::IndexError(nIndex, Count());
    Add(true);
    auto e = std::move(FList.back());
    FList.pop_back();
    FList.insert(FList.begin() + nIndex, std::move(e));
    if (FDATA.CurIndex >= nIndex)
        ++FDATA.CurIndex;
}

void TZimDMst::Delete(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    FList.erase(FList.begin() + nIndex);
    if (FDATA.CurIndex > Count() - 1)
        FDATA.CurIndex = Count() - 1;
}

void TZimDMst::Copy(int DstIdx, int SrcIdx) {
    GetItems(DstIdx).Assign(GetItems(SrcIdx));
}

void TZimDMst::Exchange(int nIndex1, int nIndex2) {
    rail::CheckIndex(nIndex1, Count());
    rail::CheckIndex(nIndex2, Count());
    std::swap(FList[nIndex1], FList[nIndex2]);
    if (FDATA.CurIndex == nIndex1)
        FDATA.CurIndex = nIndex2;
    else if (FDATA.CurIndex == nIndex2)
        FDATA.CurIndex = nIndex1;
}

TZimDMSTData& TZimDMst::GetItems(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    return *FList[nIndex];
}

std::vector<std::string> TZimDMst::Names() const {
    std::vector<std::string> r;
    for (auto& p : FList)
        r.push_back(p->Name());
    return r;
}

void TZimDMst::Assign(const TZimDMst& Src) {
    Clear();
    FVER = Src.FVER;
    FDATA = Src.FDATA;
    for (auto& p : Src.FList) {
        Add(false);
        Last().Assign(*p);
    }
}

std::string TZimDMst::MstFileName() {
    return GetMasterFolder() + "KelRWD.MST";
}
bool TZimDMst::IsMstFile() {
    return rail::FileExists(MstFileName());
}
bool TZimDMst::LoadFromFile() {
    return LoadFromFile(MstFileName());
}
bool TZimDMst::LoadFromFile(const std::string& FileName) {
    if (!rail::FileExists(FileName))
        return false;
    rail::LoadFile(FileName, [&](TStream& s) { LoadFromStream(s); });
    return true;
}
bool TZimDMst::SaveToFile() {
    return SaveToFile(MstFileName());
}
bool TZimDMst::SaveToFile(const std::string& FileName) {
    rail::SaveFile(FileName, [&](TStream& s) { SaveToStream(s); });
    return true;
}

void TZimDMst::LoadFromStream(TStream& S) {
    uint32_t ver = 0;
    ReadValue(S, ver);
    if (ver / 100 > 2)
        throw EKelError(kZimMstVersionError);
    TZimDMst_Rec rec;
    std::vector<std::unique_ptr<TZimDMSTData>> fresh;
    if (ver / 100 == 2) {
        int32_t n = 0;
        ReadBlock(S, [&](TStream& b) {
            rail::ReadRec(b, rec);
            ReadValue(b, n);
        });
        rail::CheckedCount(S, n, kEntryBlockMinBytes);
        fresh.reserve(n);
        for (int32_t i = 0; i < n; ++i) {
            auto e = std::make_unique<TZimDMSTData>();
            ReadBlock(S, [&](TStream& b) { e->LoadFromStream(b); });
            fresh.push_back(std::move(e));
        }
    } else {
        rail::ReadRec(S, rec);
        const int32_t n = rail::ReadCount(S, kEntryV100MinBytes);
        fresh.reserve(n);
        for (int32_t i = 0; i < n; ++i) {
            auto e = std::make_unique<TZimDMSTData>();
            e->LoadFromStream_V100(S);
            fresh.push_back(std::move(e));
        }
    }
    const int32_t n = static_cast<int32_t>(fresh.size());
    rec.CurIndex = n == 0 ? -1 : std::clamp<int32_t>(rec.CurIndex, 0, n - 1);
    FDATA = rec;
    FList = std::move(fresh);
    FVER = 200;
}

void TZimDMst::SaveToStream(TStream& S) {
    FVER = 200;
    WriteValue(S, FVER);
    WriteBlock(S, [&](TStream& b) {
        TZimDMst_Rec rec = FDATA;
        std::memset(rec.Reserved, 0, sizeof(rec.Reserved));
        rail::WriteRec(b, rec);
        WriteValue(b, static_cast<int32_t>(Count()));
    });
    for (auto& p : FList)
        WriteBlock(S, [&](TStream& b) { p->SaveToStream(b); });
}

} // namespace kel
