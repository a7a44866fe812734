/*
 * Creates, copies, loads and saves named cross-section entries, each made of rail information, a
 * clearance set and a track-centre set. The master fills its two sub-masters first and then builds
 * entries from them. Loading reads into a separate list and hands it over at the end, with one
 * path for the block layout and one for the older flat layout; saving writes the block layout
 * only.
 */
#include "engine/rail/ZimDMst.h"

#include "core/base/FileCache.h"
#include "engine/rail/internal/RailIO.h"
#include "engine/rail/internal/ZimMstListImpl.h"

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
    // Hands over this object's own address, so an entry has to stay where it was built. The list
    // holds entries by pointer, and growing it does not move them.
    FRailInfo.SetParentMst(this);
}

void TZimDMSTData::Clear() {
    // The name is left as it is; InitData sets it after this call.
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
    // Runs from source to target, the reverse of the Assign calls below.
    Src.FRailInfo.AssignTo(FRailInfo);
    FRailLim.Assign(Src.FRailLim);
    FRailTcl.Assign(Src.FRailTcl);
}

void TZimDMSTData::LoadFromStream(TStream& S) {
    ReadBlock(S, [&](TStream& b) { FName = ReadString(b); });
    ReadBlock(S, [&](TStream& b) { FRailInfo.LoadFromStream(b); });
    ReadBlock(S, [&](TStream& b) { FRailLim.LoadFromStream(b); });
    ReadBlock(S, [&](TStream& b) { FRailTcl.LoadFromStream(b); });
    // Has to wait until the clearance block is read, because the conversion takes FRailLim as its
    // input.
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
    // Tested before skipping, so that a file cut short here reports a truncated master entry.
    if (BytesLeft(S) < 512)
        throw EReadError("鉄道断面マスタの項目が途中で終わっています");
    ReadSkip(S, 512);
    FName = ReadString(S);
    FRailInfo.LoadFromStream(S);
    FRailLim.LoadFromStream(S);
    FRailTcl.LoadFromStream(S);
}

// ---------------------------------------------------------------------------

template class TZimMstList<TZimDMst, TZimDMSTData, TZimDMst_Rec>;

TZimDMst::TZimDMst(bool LoadSubMasters)
    : TZimMstList(200), FZimLIM(std::make_unique<TZimLimKMst>()), FZimTCL(std::make_unique<TZimTclMst>()) {
    // The sub-masters must be loaded before DefMakeData, whose first entry copies sets from them.
    if (LoadSubMasters) {
        FZimLIM->LoadFromFile();
        FZimTCL->LoadFromFile();
    }
    DefMakeData();
}

void TZimDMst::DefMakeData() {
    Clear();
    Add(true);
    Last().SetName("鉄道断面設定");
}

int TZimDMst::Add(bool InitFlg) {
    FList.push_back(NewEntry(InitFlg));
    return Count() - 1;
}

std::unique_ptr<TZimDMSTData> TZimDMst::NewEntry(bool InitFlg) {
    auto e = std::make_unique<TZimDMSTData>();
    if (InitFlg) {
        // Rail type 0 supplies the clearance set. With an empty list, the built-in dimensions of
        // type 0 stay in use, under an empty name.
        TZimLimList* dc = FZimLIM->GetList(0);
        TZimLimData lim("", 0);
        if (dc && dc->Count() > 0)
            lim.Assign(dc->GetItems(0));
        TZimTclData tcl;
        // The index can be -1 or beyond the list, in which case the default track-centre set is
        // kept.
        const int32_t ci = FZimTCL->CurIndex();
        if (ci >= 0 && ci < FZimTCL->Count())
            tcl.Assign(FZimTCL->GetItems(ci));
        e->InitData("新規", lim, tcl);
    }
    return e;
}

void TZimDMst::Insert(int nIndex) {
    InsertItem(nIndex, [&] { return NewEntry(true); });
}

std::string TZimDMst::MstFileName() {
    return GetMasterFolder() + "KelRWD.MST";
}

void TZimDMst::LoadFromStream(TStream& S) {
    uint32_t ver = 0;
    ReadValue(S, ver);
    // Integer division groups versions by hundreds: 299 gives 2 and is read, 300 gives 3 and is
    // refused.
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
        // The count comes from the file, so it is checked along with the least size of an entry, 4
        // + 4 * 4 = 20 bytes, before entries are created.
        rail::CheckedCount(S, n, kEntryBlockMinBytes);
        fresh =
            ReadEntries(n, [&](TZimDMSTData& e) { ReadBlock(S, [&](TStream& b) { e.LoadFromStream(b); }); });
    } else {
        rail::ReadRec(S, rec);
        const int32_t n = rail::ReadCount(S, kEntryV100MinBytes);
        fresh = ReadEntries(n, [&](TZimDMSTData& e) { e.LoadFromStream_V100(S); });
    }
    // Reached only when the reads above did not throw, so a failed load keeps the present entries.
    TakeOver(rec, std::move(fresh));
    FVER = 200;
}

void TZimDMst::SaveToStream(TStream& S) {
    FVER = 200;
    WriteValue(S, FVER);
    // The head goes first because loading takes the number of entry blocks from it.
    WriteBlock(S, [&](TStream& b) { WriteHead(b); });
    for (auto& p : FList)
        WriteBlock(S, [&](TStream& b) { p->SaveToStream(b); });
}

} // namespace kel
