/*
 * Keeps the tracks of one route together with the curve list and masters they share, and reads and
 * writes them as one rail file. Each track is owned through a pointer and gets this list as its
 * parent. Setting the alignment rebuilds the curve list, while recalculating the tracks is a
 * separate step through ResetData. Loading does both when an alignment is set, so SetSYU should
 * come before a load whose tracks must fit the alignment.
 */
#include "engine/rail/RailList.h"

#include "engine/rail/internal/RailIO.h"

#include <algorithm>
#include <filesystem>

namespace kel {

namespace {
// A track at its smallest: reserved bytes, file name, name count, rail
// information, clearance set and the seven lists' headers and counts.
constexpr int64_t kTrackMinBytes = 252 + 260 + 4 + static_cast<int64_t>(sizeof(TRailInfo_Rec)) +
                                   (4 + 4 + static_cast<int64_t>(sizeof(TZimLim_Rec))) + 7 * (512 + 4);
} // namespace

// The clearance-limit and track-centre masters are read outside the try block, so their errors
// leave the constructor. Only the dimension master falls back to built-in data.
TRailList::TRailList(bool LoadMasters)
    : FRailCurve(std::make_unique<TRailCurve>()), FBK_Curve(std::make_unique<TRailCurve>()),
      FZimLIM(std::make_unique<TZimLimKMst>()), FZimTCL(std::make_unique<TZimTclMst>()) {
    if (LoadMasters) {
        FZimLIM->LoadFromFile();
        FZimTCL->LoadFromFile();
    }
    try {
        FZimDMST = std::make_unique<TZimDMst>(LoadMasters);
        if (LoadMasters)
            FZimDMST->LoadFromFile();
    } catch (const std::exception&) {
        // A dimension master that cannot be read gives the built-in entry.
        if (!FZimDMST)
            FZimDMST = std::make_unique<TZimDMst>(false);
        FZimDMST->Clear();
        FZimDMST->DefMakeData();
    }
}

// The current index is not reset here; CurIndex clamps it at the next reading.
void TRailList::Clear() {
    FList.clear();
}

// Both alignments are kept as plain pointers and not owned, so they must outlive their use here.
// FSYU has to be set before MakeCurveData, which reads it.
void TRailList::SetSYU(TTeskSYU* asyu, TTeskSYU* ABaseSyu) {
    FSYU = asyu;
    FBaseSYU = ABaseSyu;
    MakeCurveData();
    FCalcBaseSta.SetSyu(asyu, ABaseSyu);
}

void TRailList::MakeCurveData() {
    // The backup must be taken first, because the next call overwrites the list it copies.
    FBK_Curve->AssignFrom(*FRailCurve);
    FRailCurve->MakeCurveData(FSYU);
}

void TRailList::ResetData() {
    for (auto& t : FList)
        t->ResetData(t->RailInfo().AutoCalcTypes());
}

int TRailList::Add(bool InitFlg) {
    auto t = std::make_unique<TRailData>();
    t->SetParent(this);
    if (InitFlg)
        t->InitData();
    FList.push_back(std::move(t));
    return Count() - 1;
}

void TRailList::Insert(int nIndex, bool InitFlg) {
    // An index equal to the count is allowed and appends, which is why the usual index check is
    // not used.
    if (nIndex < 0 || nIndex > Count())
        rail::IndexError(nIndex, Count());
    auto t = std::make_unique<TRailData>();
    t->SetParent(this);
    if (InitFlg)
        t->InitData();
    FList.insert(FList.begin() + nIndex, std::move(t));
    // Keeps the same track current: with tracks A, B, C and B current at 1, inserting at 1 moves
    // the index to 2, which is B again.
    if (FCurIndex >= nIndex)
        ++FCurIndex;
}

void TRailList::Delete(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    FList.erase(FList.begin() + nIndex);
    // Removing a track before the current one moves the index down with it. Removing the current
    // track keeps the number, so its successor becomes current.
    if (nIndex < FCurIndex)
        --FCurIndex;
}

void TRailList::Copy(int DstIdx, int SrcIdx) {
    if (DstIdx == SrcIdx)
        return;
    GetItem(SrcIdx).AssignTo(GetItem(DstIdx));
}

// Only the pointers change places, so references to the tracks stay valid. The current index keeps
// its number and may now mean the other track.
void TRailList::Exchange(int nIndex1, int nIndex2) {
    rail::CheckIndex(nIndex1, Count());
    rail::CheckIndex(nIndex2, Count());
    std::swap(FList[nIndex1], FList[nIndex2]);
}

TRailData& TRailList::GetItem(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    return *FList[nIndex];
}

std::vector<std::string> TRailList::Names() const {
    std::vector<std::string> r;
    for (auto& t : FList)
        r.push_back(t->Name());
    return r;
}

bool TRailList::GetNameList(std::vector<std::string>& List) const {
    List = Names();
    if (List.empty()) {
        List.push_back("データなし");
        return false;
    }
    return true;
}

void TRailList::MakeDefData(const std::string&) {
    Clear();
    MakeCurveData();
    // MakeCurveData has just put the previous curves into the backup; this makes backup and new
    // curves equal for a fresh start.
    FBK_Curve->AssignFrom(*FRailCurve);
    const int i = Add(true);
    GetItem(i).SetName("鉄道断面データ");
}

// The order of the two tests matters: without tracks the index first becomes 0 and then -1. The
// other way round it would end as 0, an index that does not exist.
int32_t TRailList::CurIndex() {
    if (FCurIndex < 0)
        FCurIndex = 0;
    if (FCurIndex > Count() - 1)
        FCurIndex = Count() - 1;
    return FCurIndex;
}

// The value is clamped at once against the tracks present, so 3 with two tracks is stored as 1.
// Add the tracks before setting the index.
void TRailList::SetCurIndex(int32_t v) {
    FCurIndex = v;
    CurIndex();
}

TRailData& TRailList::CurData() {
    return GetItem(CurIndex());
}

std::string TRailList::RailFileName(const std::string& FileName) {
    return std::filesystem::path(FileName).replace_extension(".RWR").string();
}

bool TRailList::Exists(const std::string& FileName) {
    return !FileName.empty() && rail::FileExists(RailFileName(FileName));
}

// The list is emptied before the file is looked for, so an empty name or a missing file leaves no
// tracks. For the same reason a failed read cannot bring the earlier tracks back.
bool TRailList::LoadFromFile(const std::string& FileName) {
    Clear();
    if (FileName.empty())
        return false;
    const std::string name = RailFileName(FileName);
    if (!rail::FileExists(name))
        return false;
    rail::LoadFile(name, [&](TStream& s) { LoadFromStream(s); });
    return true;
}

bool TRailList::SaveToFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    rail::SaveFile(RailFileName(FileName), [&](TStream& s) { SaveToStream(s); });
    return true;
}

void TRailList::LoadFromStream(TStream& S) {
    int32_t ver = 0, cur = 0;
    ReadValue(S, ver);
    ReadValue(S, cur);
    if (BytesLeft(S) < 512)
        throw EReadError("鉄道ファイルが途中で終わっています");
    ReadSkip(S, 512);
    auto curve = std::make_unique<TRailCurve>();
    curve->LoadFromStream(S);
    const int32_t n = rail::ReadCount(S, kTrackMinBytes);
    std::vector<std::unique_ptr<TRailData>> tracks;
    tracks.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        auto t = std::make_unique<TRailData>();
        t->SetParent(this);
        t->LoadFromStream(S);
        tracks.push_back(std::move(t));
    }
    // Take the new tracks; when building their ranges fails (a calculation
    // mode the data does not know, say), the list returns to what it held.
    std::swap(FList, tracks);
    std::swap(FRailCurve, curve);
    auto oldBackup = std::make_unique<TRailCurve>();
    oldBackup->AssignFrom(*FBK_Curve);
    const int32_t oldCur = FCurIndex;
    FBK_Curve->AssignFrom(*FRailCurve);
    FCurIndex = cur;
    // Without an alignment the curve list stays as the file gave it.
    if (FSYU) {
        try {
            MakeCurveData();
            ResetData();
        } catch (...) {
            std::swap(FList, tracks);
            std::swap(FRailCurve, curve);
            FBK_Curve = std::move(oldBackup);
            FCurIndex = oldCur;
            throw;
        }
        // MakeCurveData left the file's curves in the backup; once the tracks are recalculated,
        // the backup takes the rebuilt curves.
        FBK_Curve->AssignFrom(*FRailCurve);
    }
    FVER = 100;
}

void TRailList::SaveToStream(TStream& S) {
    FVER = 100;
    WriteValue(S, FVER);
    WriteValue(S, FCurIndex);
    WriteReserved(S, 512);
    FRailCurve->SaveToStream(S);
    WriteValue(S, static_cast<int32_t>(Count()));
    for (auto& t : FList)
        t->SaveToStream(S);
}

// Copies by writing to memory and reading back, so Dest keeps its own alignment and masters and
// recalculates against them.
void TRailList::AssignTo(TRailList& Dest) {
    if (&Dest == this)
        return;
    TMemoryStream m;
    SaveToStream(m);
    // Writing leaves the position at the end; without this Dest would find nothing to read.
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

void TRailList::ReverseSta(double ssta, double esta) {
    FRailCurve->ReverseSta(ssta, esta);
    for (auto& t : FList)
        t->ReverseSta(ssta, esta, false);
}

void TRailList::ShiftSta(double OldSta, double NewSta) {
    FRailCurve->ShiftSta(OldSta, NewSta);
    for (auto& t : FList)
        t->ShiftSta(OldSta, NewSta, false);
}

} // namespace kel
