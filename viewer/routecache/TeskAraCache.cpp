#include "viewer/routecache/TeskAraCache.h"

#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/OfkAreaIndex.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

inline char Fold(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// --- one cache

TTeskAraCache::TTeskAraCache(TTeskAraCacheList* ACacheList)
    : FOfkData(std::make_unique<TOfkData>()), FJsfData(std::make_unique<TJsfData>()),
      FGenData(std::make_unique<TGenkyou>()), FCacheList(ACacheList),
      FDmyOfkData(std::make_unique<TOfkData>()) {
    Clear();
}

TTeskAraCache::~TTeskAraCache() {
    TeskSYU_Free(FSyuData);
}

void TTeskAraCache::Clear() {
    FSyuInit = FOfkInit = FJsfInit = FGenInit = false;
    FSyuDate = FOfkDate = FJsfDate = FGenDate = TSystemTime{};
    TeskSYU_Free(FSyuData);
    FOfkData->Clear();
    FJsfData->Clear();
    FGenData->Clear();
    FJsfIdx = FOfkIdx = -1;
    FIsMakeDmyOfk = false;
    FDmyOfkData->Clear();
    Reread();
}

void TTeskAraCache::SetFileName(const std::string& name) {
    FFileName = name;
    if (FCacheList)
        FCacheList->IndexChanged();
}

void TTeskAraCache::InitAra(const std::string& szFileName) {
    Clear();
    SetFileName(szFileName);
}

void TTeskAraCache::CopyAraCache(TTeskAraCache& AraCache) {
    FCacheID = AraCache.FCacheID;
    SetFileName(AraCache.FFileName);
    FJsfIdx = AraCache.GetJsfIdx();
    FOfkIdx = AraCache.GetOfkIdx();
}

std::string TTeskAraCache::GetComment() {
    TTeskSYU* s = GetSyuData();
    if (!s)
        return std::string();
    return std::string(s->comment, strnlen(s->comment, sizeof s->comment));
}

// Each getter sets its flag before reading, so a failed read is not
// retried until UpdateAra sends the kind back.
TTeskSYU* TTeskAraCache::GetSyuData() {
    if (!FSyuInit) {
        FSyuInit = true;
        TeskSYU_Free(FSyuData);
        bool ok = false;
        try {
            ok = TeskSYU_ReadFile(FFileName, FSyuData);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok && FSyuData) {
            FSyuDate = GetFileWriteTime(FFileName);
        } else {
            TeskSYU_Free(FSyuData);
            FSyuDate = TSystemTime{};
        }
        Reread();
    }
    return FSyuData;
}

TOfkData* TTeskAraCache::GetOrgOfkData() {
    if (!FOfkInit) {
        FOfkInit = true;
        bool ok = false;
        try {
            ok = FOfkData->LoadFromFile(FFileName, true);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) {
            FOfkDate = GetFileWriteTime(win::ChangeFileExt(FFileName, ".AWR"));
        } else {
            FOfkDate = TSystemTime{};
            FOfkData->Clear();
        }
        Reread();
    }
    return FOfkData.get();
}

TJsfData* TTeskAraCache::GetJsfData() {
    if (!FJsfInit) {
        FJsfInit = true;
        bool ok = false;
        try {
            ok = FJsfData->LoadFromFile(FFileName);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) {
            FJsfDate = GetFileWriteTime(win::ChangeFileExt(FFileName, ".AHR"));
        } else {
            FJsfDate = TSystemTime{};
            FJsfData->Clear();
        }
        Reread();
    }
    return FJsfData.get();
}

TGenkyou* TTeskAraCache::GetGenData() {
    if (!FGenInit) {
        FGenInit = true;
        bool ok = false;
        try {
            ok = FGenData->LoadFromFile(FFileName, true);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) {
            FGenDate = GetFileWriteTime(win::ChangeFileExt(FFileName, ".AGN"));
        } else {
            FGenDate = TSystemTime{};
            FGenData->Clear();
        }
        Reread();
    }
    return FGenData.get();
}

namespace {

bool CheckKind(bool init, const TSystemTime& stored, const std::string& name) {
    if (!init)
        return init;
    if (stored.wYear == 0)
        return false;
    // Newer on disk: read again; equal, earlier or unreadable (all zero): kept.
    return !SystemTimeBefore(stored, GetFileWriteTime(name));
}

} // namespace

bool TTeskAraCache::KindCurrent(bool init, const TSystemTime& stored, const std::string& name) {
    return CheckKind(init, stored, name);
}

void TTeskAraCache::UpdateAra() {
    FSyuInit = CheckKind(FSyuInit, FSyuDate, win::ChangeFileExt(FFileName, ".ARA"));
    FOfkInit = CheckKind(FOfkInit, FOfkDate, win::ChangeFileExt(FFileName, ".AWR"));
    FJsfInit = CheckKind(FJsfInit, FJsfDate, win::ChangeFileExt(FFileName, ".AHR"));
    FGenInit = CheckKind(FGenInit, FGenDate, win::ChangeFileExt(FFileName, ".AGN"));
}

bool TTeskAraCache::IsOfk() {
    TOfkData* d = GetOfkData();
    return d && d->BlockCount() > 0;
}

bool TTeskAraCache::IsJsf() {
    TJsfData* d = GetJsfData();
    return d && d->BlockCount() > 0;
}

TTeskOFK_BLOCK* TTeskAraCache::GetOfkBlock(int nIdx) {
    if (!IsOfk())
        return nullptr;
    TOfkData* d = GetOfkData();
    if (nIdx < 0 || nIdx >= d->BlockCount())
        return nullptr;
    return d->GetBlocks(nIdx);
}

TTeskJSF_BLOCK* TTeskAraCache::GetJsfBlock(int nIdx) {
    if (!IsJsf())
        return nullptr;
    TJsfData* d = GetJsfData();
    if (nIdx < 0 || nIdx >= d->BlockCount())
        return nullptr;
    return d->Block() + nIdx;
}

bool TTeskAraCache::GetSyuSta(double& dSta1, double& dSta2) {
    TTeskSYU* s = GetSyuData();
    if (!s || s->nn <= 0)
        return false;
    dSta1 = s->ssta;
    dSta2 = s->esta;
    return true;
}

bool TTeskAraCache::CalcStaHeightSlp(double ASta, int nFk, double dh[2], double& dSlp) {
    TOfkSingleData rec;
    MakeOfkSingleData(rec, GetSyuData(), PJsfBlock(), POfkBlock(), ASta);
    rec.orvOfk_hh2(nFk, dh);
    dSlp = 0;
    const int L = rec.Count(0), R = rec.Count(1);
    if (nFk >= 0 && nFk < L)
        dSlp = rec.FukuK[0][L - nFk - 1];
    else if (nFk > L && nFk - L - 1 < R)
        dSlp = rec.FukuK[1][nFk - L - 1];
    return true;
}

// The right side's break is the right outer edge (left count plus right
// count), the mirror of the left outer edge at index 0.
bool TTeskAraCache::CalcStaHeightX(double ASta, int lr, double dh[2]) {
    int idx = 0;
    if (lr != 0) {
        TTeskOFK_BLOCK* b = POfkBlock();
        if (b && b->AREA && b->nn > 0) {
            const TTeskOFK_AREA& a = b->AREA[OfkBlockAreaIndex(ASta, *b)];
            const TTeskOFK_MST_BLOCK* m = a.FK.MstBlk;
            if (m) {
                const std::int32_t nl = m->DATA[0].nl, nr = m->DATA[1].nl;
                idx = (nl > 0 ? nl : 0) + (nr > 0 ? nr : 0);
            }
        }
    }
    double slp = 0;
    CalcStaHeightSlp(ASta, idx, dh, slp);
    return true;
}

// --- the list

namespace {

std::uint64_t FoldHash(std::string_view s) noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(Fold(c));
        h *= 1099511628211ull;
    }
    // Final mix, so that names differing only in their last digits spread.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

} // namespace

void TTeskAraCacheList::IndexName(std::string_view name, int index) {
    if ((FNamed + 1) * 4 > static_cast<int>(FSlots.size()) * 3) {
        // Grow: rebuild from the list (names in list order keep the first match).
        std::vector<TNameSlot> old;
        old.swap(FSlots);
        FSlots.assign(std::max<size_t>(16, old.size() * 2), TNameSlot{});
        FNamed = 0;
        for (const TNameSlot& o : old)
            if (o.index >= 0) {
                const size_t mask = FSlots.size() - 1;
                size_t i = o.hash & mask;
                while (FSlots[i].index >= 0)
                    i = (i + 1) & mask;
                FSlots[i] = o;
                ++FNamed;
            }
    }
    const std::uint64_t h = FoldHash(name);
    const size_t mask = FSlots.size() - 1;
    size_t i = h & mask;
    for (; FSlots[i].index >= 0; i = (i + 1) & mask) {
        const TNameSlot& sl = FSlots[i];
        if (sl.hash == h && sl.len == name.size() &&
            std::equal(name.begin(), name.end(), FFoldArena.begin() + FFoldOff[static_cast<size_t>(sl.index)],
                       [](char a, char b) { return Fold(a) == b; }))
            return; // an earlier cache has this name
    }
    TNameSlot& sl = FSlots[i];
    sl.hash = h;
    sl.len = static_cast<std::uint32_t>(name.size());
    sl.index = index;
    if (FFoldOff.size() <= static_cast<size_t>(index))
        FFoldOff.resize(static_cast<size_t>(index) + 1);
    FFoldOff[static_cast<size_t>(index)] = static_cast<std::uint32_t>(FFoldArena.size());
    for (char c : name)
        FFoldArena.push_back(Fold(c));
    ++FNamed;
}

int TTeskAraCacheList::FindName(std::string_view name) const {
    if (FSlots.empty())
        return -1;
    const std::uint64_t h = FoldHash(name);
    const size_t mask = FSlots.size() - 1;
    for (size_t i = h & mask; FSlots[i].index >= 0; i = (i + 1) & mask) {
        const TNameSlot& sl = FSlots[i];
        if (sl.hash == h && sl.len == name.size() &&
            std::equal(name.begin(), name.end(), FFoldArena.begin() + FFoldOff[static_cast<size_t>(sl.index)],
                       [](char a, char b) { return Fold(a) == b; }))
            return sl.index;
    }
    return -1;
}

TTeskAraCacheList::TTeskAraCacheList() = default;

TTeskAraCacheList::~TTeskAraCacheList() {
    ClearItems();
}

void TTeskAraCacheList::RebuildIndex() {
    FSlots.clear();
    FFoldArena.clear();
    FFoldOff.clear();
    FNamed = 0;
    FIdIndex.clear();
    for (int i = 0; i < Count(); ++i) {
        IndexName(FList[static_cast<size_t>(i)]->FFileName, i); // keeps the first
        FIdIndex.emplace(FList[static_cast<size_t>(i)]->FCacheID, i);
    }
    FIndexDirty = false;
}

int TTeskAraCacheList::AddCache(const std::string& szFileName) {
    auto c = NewCache();
    c->FCacheList = this;
    c->FFileName = szFileName;
    c->FCacheID = FNum;
    FList.push_back(std::move(c));
    ++FNum;
    const int idx = Count() - 1;
    if (!FIndexDirty) {
        IndexName(szFileName, idx);
        FIdIndex.emplace(FList.back()->FCacheID, idx);
    }
    return idx;
}

int TTeskAraCacheList::IndexOfName(std::string_view szFileName, bool IsAddCache) {
    if (FIndexDirty)
        RebuildIndex();
    const int found = FindName(szFileName);
    if (found >= 0)
        return found;
    if (IsAddCache && FIsDynamicAdd && !szFileName.empty())
        return AddCache(std::string(szFileName));
    return -1;
}

int TTeskAraCacheList::indexOfID(std::int32_t nId) {
    if (FIndexDirty)
        RebuildIndex();
    auto it = FIdIndex.find(nId);
    return it == FIdIndex.end() ? -1 : it->second;
}

TTeskAraCache* TTeskAraCacheList::GetItemsId(std::int32_t nID) {
    const int i = indexOfID(nID);
    return i < 0 ? nullptr : FList[static_cast<size_t>(i)].get();
}

TTeskAraCache* TTeskAraCacheList::GetItems(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
    return FList[static_cast<size_t>(nIdx)].get();
}

void TTeskAraCacheList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    GetItems(CurIndex);
    GetItems(NewIndex);
    auto c = std::move(FList[static_cast<size_t>(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(c));
    FIndexDirty = true;
}

void TTeskAraCacheList::ClearCache() {
    for (auto& c : FList)
        c->Clear();
}
void TTeskAraCacheList::ClearRDInfo() {
    for (auto& c : FList)
        c->ClearRDInfo();
}
void TTeskAraCacheList::UpdateRDInfo() {
    for (auto& c : FList)
        c->UpdateRDInfo();
}
void TTeskAraCacheList::UpdateAra() {
    for (auto& c : FList)
        c->UpdateAra();
}

void TTeskAraCacheList::ClearItems() {
    FList.clear();
    FSlots.clear();
    FFoldArena.clear();
    FFoldOff.clear();
    FNamed = 0;
    FIdIndex.clear();
    FIndexDirty = false;
}

} // namespace kel
