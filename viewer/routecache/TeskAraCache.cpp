/*
 * Keeps the road data of each route in memory and reads a kind from disk only when it is first
 * asked for. A getter sets its flag, loads, notes the file's write time and raises the generation;
 * UpdateAra later compares these times with the disk and drops the flags of outdated kinds, so the
 * next getter reads again. The list owns the caches and finds them through a hash index of
 * case-folded names and a map of identifiers. Changes that could make either wrong only mark the
 * index dirty, and the next lookup rebuilds both.
 */
#include "viewer/routecache/TeskAraCache.h"

#include "core/records/OfkAreaIndex.h"
#include "engine/roaddata/AraFile.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kel {

namespace {

// Folds ASCII letters only. FoldWord must give the same result byte for byte, because IndexName
// stores names through this function and lookups compare them through FoldWord.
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

// FSyuData is a raw pointer and must be released by hand; the other data frees itself.
TTeskAraCache::~TTeskAraCache() {
    TeskSYU_Free(FSyuData);
}

// Forgets all loaded data and both selections but keeps the file name and the identifier, so the
// next getter reads the same route afresh. The generation rises because pointers into the old data
// no longer hold.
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

// Only renames: data already loaded stays. The owning list must hear of it, since its name index
// still holds the old name.
void TTeskAraCache::SetFileName(const std::string& name) {
    FFileName = name;
    if (FCacheList)
        FCacheList->IndexChanged();
}

void TTeskAraCache::InitAra(const std::string& szFileName) {
    Clear();
    SetFileName(szFileName);
}

// Takes over identity and selection, not loaded data. The identifier is set before SetFileName,
// whose dirty mark makes the list rebuild its identifier map as well as its name index.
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
    // The length is bounded by the field's size because a full comment field may have no closing
    // NUL.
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
        // Counted after a failed read too, since the former block has been freed either way.
        Reread();
    }
    return FSyuData;
}

// Returns an empty object after a failure, where GetSyuData returns null; callers test the block
// count instead.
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
            // The time is taken from the .AWR, the same file UpdateAra checks, whatever extension
            // FFileName carries.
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
    // A zero year marks a read that failed, so a missing or damaged file gets another try after
    // each UpdateAra.
    if (stored.wYear == 0)
        return false;
    // Newer on disk: read again; equal, earlier or unreadable (all zero): kept.
    return !SystemTimeBefore(stored, GetFileWriteTime(name));
}

} // namespace

bool TTeskAraCache::KindCurrent(bool init, const TSystemTime& stored, const std::string& name) {
    return CheckKind(init, stored, name);
}

// Reads and frees nothing itself. Pointers handed out earlier hold until the next getter call
// reloads their kind.
void TTeskAraCache::UpdateAra() {
    FSyuInit = CheckKind(FSyuInit, FSyuDate, win::ChangeFileExt(FFileName, ".ARA"));
    FOfkInit = CheckKind(FOfkInit, FOfkDate, win::ChangeFileExt(FFileName, ".AWR"));
    FJsfInit = CheckKind(FJsfInit, FJsfDate, win::ChangeFileExt(FFileName, ".AHR"));
    FGenInit = CheckKind(FGenInit, FGenDate, win::ChangeFileExt(FFileName, ".AGN"));
}

// Goes through the virtual GetOfkData, so a subclass's substitute width data counts. The call may
// trigger a file read.
bool TTeskAraCache::IsOfk() {
    TOfkData* d = GetOfkData();
    return d && d->BlockCount() > 0;
}

bool TTeskAraCache::IsJsf() {
    TJsfData* d = GetJsfData();
    return d && d->BlockCount() > 0;
}

// The default selection of -1 ends here as null, so POfkBlock needs no check of its own. The block
// belongs to the width data and is lost when that is read again.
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

// On false both outputs are left as the caller set them.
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
    // nFk runs from the left outer edge over the centre to the right outer edge, while FukuK
    // counts outwards from the centre. With L = 3 and R = 2, nFk 0 takes FukuK[0][2], 2 takes
    // FukuK[0][0], 3 is the centre with slope 0, 4 takes FukuK[1][0] and 5 takes FukuK[1][1].
    // Values outside 0 to 5 keep slope 0.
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
                // Three elements left and two right give index 5. A negative count is taken as 0
                // so that it cannot eat into the other side's count.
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

constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// memcpy allows a load from any address; eight bytes must be readable at p.
inline std::uint64_t Load8(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Fold of eight bytes at once: 'A'..'Z' become 'a'..'z', every other byte
// (bytes from 0x80 up included) stays.
inline std::uint64_t FoldWord(std::uint64_t w) noexcept {
    // With the top bits masked off, the sums below stay under 0x100 per byte, so no carry reaches
    // the neighbouring byte.
    const std::uint64_t lo = w & kLow7;
    const std::uint64_t geA = lo + 0x3f3f3f3f3f3f3f3full; // high bit: lo >= 'A'
    const std::uint64_t gtZ = lo + 0x2525252525252525ull; // high bit: lo > 'Z'
    // For 'A', 0x41 + 0x3f gives 0x80 and 0x41 + 0x25 gives 0x66, so the high bit survives;
    // shifted by two it is 0x20, and 0x41 becomes 0x61. The ~w term keeps out a byte such as 0xC1,
    // whose low seven bits look like 'A'.
    return w | ((geA & ~gtZ & ~w & kHigh) >> 2);
}

// Up to seven bytes, folded, in the low bytes of a word.
inline std::uint64_t FoldShort(const char* p, size_t n) noexcept {
    std::uint64_t w = 0;
    // The cast through unsigned char stops bytes from 0x80 up from being sign-extended over the
    // higher bytes of the word.
    for (size_t i = 0; i < n; ++i)
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(Fold(p[i]))) << (8 * i);
    return w;
}

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t w) noexcept {
    const unsigned __int128 m =
        static_cast<unsigned __int128>(h ^ 0xa0761d6478bd642full) * (w ^ 0xe7037ed1a0b428dbull);
    return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}

// Hash of the folded name, eight bytes a step; a name of eight bytes or
// more ends with its last eight bytes (overlapping the step before).
std::uint64_t FoldHash(std::string_view s) noexcept {
    const char* p = s.data();
    const size_t n = s.size();
    // The length goes in first because short names are padded with zero bytes, and a name ending
    // in NUL would otherwise hash like the one without it.
    std::uint64_t h = Mix(n, 0x8ebc6af09c88c6e3ull);
    if (n < 8)
        return Mix(h, FoldShort(p, n));
    size_t i = 0;
    // The strict comparison leaves one to eight bytes for the last step. A name of 20 bytes is
    // hashed from offsets 0, 8 and 12; one of 16 from 0 and 8.
    for (; i + 8 < n; i += 8)
        h = Mix(h, FoldWord(Load8(p + i)));
    return Mix(h, FoldWord(Load8(p + n - 8)));
}

// name folded equals the n folded bytes at stored (n = name.size()).
inline bool FoldedEqual(std::string_view name, const char* stored) noexcept {
    // The caller must have compared the lengths already, as the stored bytes are read up to n.
    const char* p = name.data();
    const size_t n = name.size();
    if (n < 8)
        return n == 0 || FoldShort(p, n) == FoldShort(stored, n);
    size_t i = 0;
    for (; i + 8 < n; i += 8)
        if (FoldWord(Load8(p + i)) != Load8(stored + i))
            return false;
    return FoldWord(Load8(p + n - 8)) == Load8(stored + n - 8);
}

} // namespace

// Linear probing that ends at the match or at the first empty slot. It needs a power-of-two table
// with at least one empty slot, which IndexName's growth rule ensures. Slots are never emptied
// singly, so an empty one proves the name absent.
size_t TTeskAraCacheList::ProbeName(std::string_view name, std::uint64_t hash) const {
    const size_t mask = FSlots.size() - 1;
    size_t i = hash & mask;
    for (; FSlots[i].index >= 0; i = (i + 1) & mask) {
        const TNameSlot& sl = FSlots[i];
        if (sl.hash != hash)
            continue;
        const char* e = Arena() + sl.off;
        std::uint32_t len;
        // Entries are packed without alignment, so the length is copied out rather than read in
        // place.
        std::memcpy(&len, e, sizeof len);
        if (len == name.size() && FoldedEqual(name, e + sizeof len))
            break;
    }
    return i;
}

void TTeskAraCacheList::IndexName(std::string_view name, int index) {
    // Keeps the table at most three quarters full: 16 slots take 12 names, and the 13th doubles
    // them. An empty table starts at 16. Growing comes before ProbeName, as the slot found would
    // otherwise be outdated.
    if ((FNamed + 1) * 4 > static_cast<int>(FSlots.size()) * 3) {
        // Grow: the slots move, the arena stays.
        std::vector<TNameSlot> old;
        old.swap(FSlots);
        FSlots.assign(std::max<size_t>(16, old.size() * 2), TNameSlot{});
        const size_t mask = FSlots.size() - 1;
        for (const TNameSlot& o : old)
            if (o.index >= 0) {
                // The names are already distinct, so the stored hash is enough to place them and
                // the arena is not read.
                size_t i = o.hash & mask;
                while (FSlots[i].index >= 0)
                    i = (i + 1) & mask;
                FSlots[i] = o;
            }
    }
    const std::uint64_t h = FoldHash(name);
    const size_t i = ProbeName(name, h);
    if (FSlots[i].index >= 0)
        return; // an earlier cache has this name
    // The entry starts on the next line when it would straddle one it fits in.
    const std::uint32_t len = static_cast<std::uint32_t>(name.size());
    const size_t entry = sizeof len + name.size();
    size_t off = FArenaUsed;
    // With 50 bytes used, a 20-byte name needs 24 and would cross offset 64, so it starts at 64
    // and bytes 50 to 63 stay unused.
    if (entry <= 64 && (off % 64) + entry > 64)
        off = (off + 63) / 64 * 64;
    if (off + entry > std::numeric_limits<std::uint32_t>::max())
        throw EListError("TTeskAraCacheList: names too long");
    // Must precede both the change of FArenaUsed, which tells ReserveArena how much to copy, and
    // the pointer e, as the buffer may move.
    ReserveArena(off + entry);
    FArenaUsed = off + entry;
    char* e = FFoldArena.get() + off;
    std::memcpy(e, &len, sizeof len);
    for (size_t k = 0; k < name.size(); ++k)
        e[sizeof len + k] = Fold(name[k]);
    FSlots[i] = TNameSlot{h, index, static_cast<std::uint32_t>(off)};
    ++FNamed;
}

void TTeskAraCacheList::ReserveArena(size_t bytes) {
    if (bytes <= FArenaSize)
        return;
    // At least doubles, so repeated adding rarely copies: with 256 bytes held and 300 needed, it
    // takes 512.
    const size_t size = std::max<size_t>({256, FArenaSize * 2, (bytes + 63) / 64 * 64});
    // Memory from the aligned new must go back through the aligned delete in TArenaFree.
    std::unique_ptr<char[], TArenaFree> grown(new (std::align_val_t{64}) char[size]);
    if (FArenaUsed)
        std::memcpy(grown.get(), FFoldArena.get(), FArenaUsed);
    FFoldArena = std::move(grown);
    FArenaSize = size;
}

void TTeskAraCacheList::ClearArena() noexcept {
    FFoldArena.reset();
    FArenaSize = 0;
    FArenaUsed = 0;
}

int TTeskAraCacheList::FindName(std::string_view name) const {
    // ProbeName cannot run on an empty table. For an unknown name it returns an empty slot, whose
    // index is -1.
    if (FSlots.empty())
        return -1;
    return FSlots[ProbeName(name, FoldHash(name))].index;
}

TTeskAraCacheList::TTeskAraCacheList() = default;

TTeskAraCacheList::~TTeskAraCacheList() {
    ClearItems();
}

void TTeskAraCacheList::RebuildIndex() {
    FSlots.clear();
    ClearArena();
    FNamed = 0;
    FIdIndex.clear();
    for (int i = 0; i < Count(); ++i) {
        // Going upwards gives duplicate names and, through emplace, duplicate identifiers to the
        // lowest index.
        IndexName(FList[static_cast<size_t>(i)]->FFileName, i); // keeps the first
        FIdIndex.emplace(FList[static_cast<size_t>(i)]->FCacheID, i);
    }
    // Cleared last, so if indexing throws, the next lookup starts over.
    FIndexDirty = false;
}

// Appends without looking for an existing cache of that name. The name is set directly, not
// through SetFileName, so that a valid index is extended rather than rebuilt.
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
    // Adding needs the caller's wish, the list's FIsDynamicAdd and a non-empty name.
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
    // Called only for their range check, which throws before the list is touched.
    GetItems(CurIndex);
    GetItems(NewIndex);
    auto c = std::move(FList[static_cast<size_t>(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    // NewIndex is the final position, counted after the removal: Move(0, 2) turns A B C D into B C
    // A D.
    FList.insert(FList.begin() + NewIndex, std::move(c));
    FIndexDirty = true;
}

// Empties the caches but keeps them listed; names and identifiers survive TTeskAraCache::Clear, so
// the index stays valid.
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

// FNum is not reset, so caches added later do not reuse the old identifiers.
void TTeskAraCacheList::ClearItems() {
    FList.clear();
    FSlots.clear();
    ClearArena();
    FNamed = 0;
    FIdIndex.clear();
    FIndexDirty = false;
}

} // namespace kel
