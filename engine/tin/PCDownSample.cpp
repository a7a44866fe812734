#include "engine/tin/PCDownSample.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/AppPaths.h"
#include "core/base/CacheStream.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

namespace kel {

namespace fs = std::filesystem;

namespace {

std::atomic<int> gDownSampleCounter{0};

constexpr int64_t kMinRecordBytes = 3 * 8 + 4; // coordinates, colour, flag

uint32_t ReadU32(TStream& S) {
    uint32_t v = 0;
    ReadValue(S, v);
    return v;
}

} // namespace

std::string TRoundPos::Directory(const std::string& APath) const {
    return APath + "/" + std::to_string(ID) + "/" + std::to_string(X) + "/" + std::to_string(Y) + "/";
}

std::string TRoundPos::FileName(const std::string& APath) const {
    return Directory(APath) + std::to_string(Z);
}

size_t TRoundPosHash::operator()(const TRoundPos& k) const noexcept {
    uint64_t h = static_cast<uint32_t>(k.X) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.Y)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.Z)) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2));
    h ^= static_cast<uint64_t>(k.ID) << 61;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 32));
}

uint32_t TClassCodes::Intern(const std::string& ACode) {
    auto it = FIndex.find(ACode);
    if (it != FIndex.end())
        return it->second;
    const uint32_t idx = static_cast<uint32_t>(FCodes.size());
    FCodes.push_back(ACode);
    FIndex.emplace(ACode, idx);
    return idx;
}

// ---------------------------------------------------------------------------

int32_t TCoordData::RoundPos(double Pos, double Size) {
    if (!(Size > 0) || !std::isfinite(Size))
        throw ERangeError("RoundPos: cell size must be above 0");
    const double v = std::floor(Pos / Size + 0.5);
    if (!(v >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          v <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        throw ERangeError("RoundPos: the cell index of " + std::to_string(Pos) + " lies outside Int32");
    return static_cast<int32_t>(v);
}

void TCoordData::SaveToStream(TStream& S) const {
    WriteValue(S, PosX);
    WriteValue(S, PosY);
    WriteValue(S, PosZ);
    const uint8_t b[4] = {Red, Green, Blue, static_cast<uint8_t>(ExistColorData ? 1 : 0)};
    S.WriteBuffer(b, 4);
    WriteValue(S, static_cast<uint32_t>(ClassID.size()));
    if (!ClassID.empty())
        S.WriteBuffer(ClassID.data(), static_cast<int64_t>(ClassID.size()));
}

void TCoordData::LoadFromStream(TStream& S) {
    TCoordData d;
    ReadValue(S, d.PosX);
    ReadValue(S, d.PosY);
    ReadValue(S, d.PosZ);
    uint8_t b[4];
    S.ReadBuffer(b, 4);
    d.Red = b[0];
    d.Green = b[1];
    d.Blue = b[2];
    d.ExistColorData = b[3] != 0;
    if (S.Position() < S.Size()) {
        const uint32_t n = ReadU32(S);
        if (static_cast<int64_t>(n) > S.Size() - S.Position())
            throw EReadError("TCoordData: class code beyond the end");
        d.ClassID.resize(n);
        if (n)
            S.ReadBuffer(d.ClassID.data(), n);
    }
    *this = std::move(d);
}

// ---------------------------------------------------------------------------

// The points of a down-sampler's cells: blocks of 4, 8, 16, 32 and then 64
// records (a cell's j-th block has class min(j, 4)), cut from slabs of
// 2 MiB that never move, and chained per cell through a link word per
// granule of 4 records. Freed blocks go to a free list of their class.
class TPointPool {
public:
    static constexpr uint32_t kGranule = 4;    // records
    static constexpr uint32_t kSlabShift = 14; // granules a slab: 16384
    static constexpr uint32_t kSlabGranules = 1u << kSlabShift;
    static constexpr uint32_t kClasses = 5;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    static uint32_t ClassOf(uint32_t ABlockNo) { return ABlockNo < kClasses - 1 ? ABlockNo : kClasses - 1; }
    // Records in the first j blocks of a cell.
    static uint32_t Capacity(uint32_t j) {
        return j < kClasses ? kGranule * ((1u << j) - 1)
                            : Capacity(kClasses - 1) + (j - (kClasses - 1)) * Records(kClasses - 1);
    }
    static uint32_t Records(uint32_t AClass) { return kGranule << AClass; }

    TPointPool() {
        std::fill(std::begin(FFree), std::end(FFree), kNone);
        TSpares& s = Spares();
        std::lock_guard<std::mutex> g(s.Lock);
        ++s.LivePools;
    }

    TCoordRec* Recs(uint32_t g) const {
        return FSlabs[g >> kSlabShift].Recs + static_cast<size_t>(g & (kSlabGranules - 1)) * kGranule;
    }
    uint32_t& Link(uint32_t g) const { return FSlabs[g >> kSlabShift].Links[g & (kSlabGranules - 1)]; }
    // The class codes of the down-sampler whose points these are.
    TClassCodes* Codes = nullptr;
    // Whether cells keeping compact records hold their head's colour, flag
    // and class themselves (while the down-sampler keeps no buckets).
    bool CellsHoldAttributes = true;
    // The classes beyond the first of the tallies of cells told the
    // average: class number and count in the order first met, one list a
    // cell that met more than one class; lists given back for reuse.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> MoreClasses;
    std::vector<uint32_t> FreeClassLists;

    // The tallies of cells told their mode, two to a block of the smallest
    // class (so on the slabs' pages, which are made ahead and reused),
    // freed ones chained through their first word.
    TCellTally* TakeTally() {
        if (FFreeTally) {
            TCellTally* t = FFreeTally;
            std::memcpy(&FFreeTally, static_cast<void*>(t), sizeof FFreeTally);
            return t;
        }
        if (FTallyLeft == 0) {
            FTallyNext = reinterpret_cast<TCellTally*>(Recs(Alloc(0)));
            FTallyLeft = Records(0) * sizeof(TCoordRec) / sizeof(TCellTally);
        }
        --FTallyLeft;
        return FTallyNext++;
    }
    void GiveTally(TCellTally* ATally) {
        std::memcpy(static_cast<void*>(ATally), &FFreeTally, sizeof FFreeTally);
        FFreeTally = ATally;
    }

    uint32_t Alloc(uint32_t AClass) {
        uint32_t g = FFree[AClass];
        if (g != kNone) {
            FFree[AClass] = Link(g);
            return g;
        }
        const uint32_t size = 1u << AClass;
        if (FSlabs.empty() || FBump + size > kSlabGranules) {
            if (FSlabs.size() >= (kNone >> kSlabShift))
                throw ERangeError("TPCDownSample: too many points in memory");
            FSlabs.push_back(TakeSlab());
            FBump = 0;
        }
        g = (static_cast<uint32_t>(FSlabs.size() - 1) << kSlabShift) | FBump;
        FBump += size;
        return g;
    }
    void Free(uint32_t g, uint32_t AClass) {
        Link(g) = FFree[AClass];
        FFree[AClass] = g;
    }
    // Every block free again; the slabs go to the spare slabs of the
    // process (as far as they take them), the rest back to the system.
    void Clear() {
        GiveBack(FSlabs);
        FSlabs.clear();
        FBump = 0;
        std::fill(std::begin(FFree), std::end(FFree), kNone);
        MoreClasses.clear();
        FreeClassLists.clear();
        FFreeTally = FTallyNext = nullptr;
        FTallyLeft = 0;
    }
    // After the last pool of the process the spare slabs and blocks stay
    // for the next thinning (within their limits), their pages made, but
    // free for the system to take back when memory runs short (a page taken
    // comes back cleared at its next write; its records are written before
    // they are read); nothing more is made ahead. The slabs are handed over
    // on the module's thread, where there is one, not on the caller's.
    ~TPointPool() {
        Clear();
        std::vector<TSlab> gone;
        TSpares& s = Spares();
        std::lock_guard<std::mutex> g(s.Lock);
        if (--s.LivePools == 0) {
            s.Wanted = false;
            for (TSlab& t : s.Ready)
                (KeptSlabs(s) < kSpareSlabs ? s.Slabs : gone).push_back(std::move(t));
            s.Ready.clear();
            for (const auto& [p, n] : s.Blocks)
                ::madvise(p, n, MADV_FREE);
            if (s.MakerStarted) {
                s.Advise = true;
                s.Wake.notify_one();
            } else {
                for (TSlab& t : s.Slabs) {
                    ::madvise(t.Recs, kSlabBytes, MADV_FREE);
                    s.Lazy.push_back(std::move(t));
                }
                s.Slabs.clear();
            }
        }
    }
    TPointPool(const TPointPool&) = delete;
    TPointPool& operator=(const TPointPool&) = delete;

    static constexpr size_t kSpareSlabs = 256; // 512 MiB of records
    static constexpr size_t kSpareBlockBytes = size_t(512) << 20;
    static size_t SpareSlabCount();
    static size_t SpareBlockBytes();
    static void ReleaseSpares();
    // A large block (see LargeBlock.h) of at least ABytes, the spare block
    // that fits best (at most twice as large) when there is one; ABytes
    // becomes its length. Its contents are unspecified.
    static void* TakeBlock(size_t& ABytes);
    // A block of TakeBlock back: kept within the limit (free for the system
    // to take back while no pool is alive), otherwise released.
    static void GiveBlock(void* ABlock, size_t ABytes) noexcept;

private:
    static constexpr size_t kSlabRecs = static_cast<size_t>(kSlabGranules) * kGranule;
    static constexpr size_t kRecBytes = kSlabRecs * sizeof(TCoordRec);
    static constexpr size_t kSlabBytes = kRecBytes + kSlabGranules * sizeof(uint32_t);
    static constexpr size_t kPopulateStep = size_t(256) << 10;
    // A slab: its records and then its link words in one mapping whose
    // pages are all made in one call, not one page fault each.
    struct TSlab {
        TCoordRec* Recs = nullptr;
        uint32_t* Links = nullptr;
        TSlab() {
            void* p = ::mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            // In pieces: the address space stays open to other threads between
            // them. Where the system cannot, one write a page makes them.
            auto* bytes = static_cast<unsigned char*>(p);
            for (size_t at = 0; at < kSlabBytes; at += kPopulateStep) {
                const size_t len = std::min(kPopulateStep, kSlabBytes - at);
#ifdef MADV_POPULATE_WRITE
                if (::madvise(bytes + at, len, MADV_POPULATE_WRITE) == 0)
                    continue;
#endif
                for (size_t q = 0; q < len; q += 4096)
                    static_cast<volatile unsigned char*>(bytes)[at + q] = 0;
            }
            Recs = static_cast<TCoordRec*>(p);
            Links = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(p) + kRecBytes);
        }
        TSlab(TSlab&& o) noexcept : Recs(o.Recs), Links(o.Links) {
            o.Recs = nullptr, o.Links = nullptr;
        }
        TSlab& operator=(TSlab&& o) noexcept {
            std::swap(Recs, o.Recs);
            std::swap(Links, o.Links);
            return *this;
        }
        ~TSlab() {
            if (Recs)
                ::munmap(Recs, kSlabBytes);
        }
    };
    std::vector<TSlab> FSlabs;
    uint32_t FBump = 0;
    uint32_t FFree[kClasses];
    TCellTally* FFreeTally = nullptr;
    TCellTally* FTallyNext = nullptr;
    size_t FTallyLeft = 0;

    // Slabs of emptied pools, their pages made already: a pool filled after
    // another that is still alive (the next file of an import that keeps a
    // down-sampler, the points after a Totalize) takes these
    // before it asks the system for fresh pages, which costs as much as the
    // grouping of the points itself. The records are always written before
    // they are read, so the old contents do no harm.
    // Fresh slabs are made ahead on a thread of their own, a few at a time,
    // once a pool has had to take one: the system's making of the pages
    // then runs beside the grouping instead of within it.
    struct TSpares {
        std::mutex Lock;
        std::condition_variable Wake;
        std::vector<TSlab> Slabs;
        std::vector<TSlab> Ready; // fresh slabs made ahead
        // Spare slabs whose pages the system may take back (kept while no
        // pool is alive), those still to be handed over, and the count of
        // releases (a slab being handed over when one comes is freed).
        std::vector<TSlab> Lazy;
        bool Advise = false;
        uint64_t Releases = 0;
        // Large blocks of emptied down-samplers (their cell stores and
        // representatives), start and length, kept as the slabs are.
        std::vector<std::pair<void*, size_t>> Blocks;
        size_t BlockBytes = 0;
        int LivePools = 0;
        int Making = 0;
        bool Wanted = false; // a pool has taken fresh slabs since the pools came
        bool MakerStarted = false;
    };
    static constexpr size_t kReadySlabs = 4;
    static TSpares& Spares() {
        static TSpares* s = new TSpares; // lives on past static destruction (its thread too)
        return *s;
    }
    static size_t KeptSlabs(const TSpares& s) {
        return s.Slabs.size() + s.Lazy.size();
    }
    static bool MakerHasWork(const TSpares& s) {
        return (s.Wanted && s.LivePools > 0 &&
                s.Ready.size() + static_cast<size_t>(s.Making) < kReadySlabs) ||
               (s.Advise && s.LivePools == 0);
    }
    static void MakeAhead() {
        TSpares& s = Spares();
        std::unique_lock<std::mutex> lk(s.Lock);
        for (;;) {
            s.Wake.wait(lk, [&] { return MakerHasWork(s); });
            if (s.Advise && s.LivePools == 0) {
                // One spare slab at a time to the system's discretion, out of
                // the lists meanwhile, while no pool is alive.
                if (s.Slabs.empty()) {
                    s.Advise = false;
                    continue;
                }
                std::optional<TSlab> t(std::move(s.Slabs.back()));
                s.Slabs.pop_back();
                const uint64_t releases = s.Releases;
                lk.unlock();
                ::madvise(t->Recs, kSlabBytes, MADV_FREE);
                lk.lock();
                if (releases == s.Releases && KeptSlabs(s) < kSpareSlabs) {
                    s.Lazy.push_back(std::move(*t));
                } else {
                    lk.unlock();
                    t.reset();
                    lk.lock();
                }
                continue;
            }
            if (!(s.Wanted && s.LivePools > 0 &&
                  s.Ready.size() + static_cast<size_t>(s.Making) < kReadySlabs))
                continue;
            ++s.Making;
            lk.unlock();
            std::optional<TSlab> made;
            try {
                made.emplace();
            } catch (const std::bad_alloc&) {
            }
            lk.lock();
            --s.Making;
            if (!made) {
                s.Wanted = false; // no memory now: the pools make their own
                continue;
            }
            if (s.LivePools > 0 && s.Wanted) {
                s.Ready.push_back(std::move(*made));
            } else {
                lk.unlock();
                made.reset();
                lk.lock();
            }
        }
    }
    static TSlab TakeSlab() {
        TSpares& s = Spares();
        {
            std::lock_guard<std::mutex> g(s.Lock);
            for (std::vector<TSlab>* kept : {&s.Slabs, &s.Lazy})
                if (!kept->empty()) {
                    TSlab t = std::move(kept->back());
                    kept->pop_back();
                    return t;
                }
            s.Wanted = true;
            if (!s.MakerStarted) {
                try {
                    std::thread(MakeAhead).detach();
                    s.MakerStarted = true;
                } catch (const std::system_error&) {
                    // No thread: the slabs are made here, as they come.
                }
            }
            if (!s.Ready.empty()) {
                TSlab t = std::move(s.Ready.back());
                s.Ready.pop_back();
                s.Wake.notify_one();
                return t;
            }
            s.Wake.notify_one();
        }
        return TSlab();
    }
    static void GiveBack(std::vector<TSlab>& ASlabs) {
        if (ASlabs.empty())
            return;
        TSpares& s = Spares();
        std::vector<TSlab> rest; // freed outside the lock
        {
            std::lock_guard<std::mutex> g(s.Lock);
            while (!ASlabs.empty() && KeptSlabs(s) < kSpareSlabs) {
                s.Slabs.push_back(std::move(ASlabs.back()));
                ASlabs.pop_back();
            }
            rest.swap(ASlabs);
        }
    }
    // Takes out the kept slabs, to be freed by the caller outside the lock.
    static void TakeAllKept(TSpares& s, std::vector<TSlab>& AGone) {
        AGone.swap(s.Slabs);
        for (std::vector<TSlab>* kept : {&s.Ready, &s.Lazy}) {
            for (TSlab& t : *kept)
                AGone.push_back(std::move(t));
            kept->clear();
        }
        s.Advise = false;
    }
    // Gives the kept blocks back to the system (the caller holds the lock;
    // unmapping needs no clearing of pages).
    static void ReleaseBlocks(TSpares& s) noexcept {
        for (const auto& [p, n] : s.Blocks)
            ::munmap(p, n);
        s.Blocks.clear();
        s.BlockBytes = 0;
    }
};

void* TPointPool::TakeBlock(size_t& ABytes) {
    ABytes = largeblock::RoundUp(ABytes ? ABytes : 1);
    {
        TSpares& s = Spares();
        std::lock_guard<std::mutex> g(s.Lock);
        size_t best = s.Blocks.size();
        for (size_t i = 0; i < s.Blocks.size(); ++i) {
            const size_t n = s.Blocks[i].second;
            if (n >= ABytes && n <= 2 * ABytes && (best == s.Blocks.size() || n < s.Blocks[best].second))
                best = i;
        }
        if (best != s.Blocks.size()) {
            const auto [p, n] = s.Blocks[best];
            s.Blocks[best] = s.Blocks.back();
            s.Blocks.pop_back();
            s.BlockBytes -= n;
            ABytes = n;
            return p;
        }
    }
    return largeblock::Map(ABytes);
}

void TPointPool::GiveBlock(void* ABlock, size_t ABytes) noexcept {
    if (!ABlock)
        return;
    {
        TSpares& s = Spares();
        std::lock_guard<std::mutex> g(s.Lock);
        if (s.BlockBytes + ABytes <= kSpareBlockBytes) {
            try {
                s.Blocks.emplace_back(ABlock, ABytes);
                s.BlockBytes += ABytes;
                if (s.LivePools == 0)
                    ::madvise(ABlock, ABytes, MADV_FREE);
                return;
            } catch (...) {
            }
        }
    }
    ::munmap(ABlock, ABytes);
}

size_t TPointPool::SpareSlabCount() {
    TSpares& s = Spares();
    std::lock_guard<std::mutex> g(s.Lock);
    return KeptSlabs(s) + s.Ready.size();
}

size_t TPointPool::SpareBlockBytes() {
    TSpares& s = Spares();
    std::lock_guard<std::mutex> g(s.Lock);
    return s.BlockBytes;
}

void TPointPool::ReleaseSpares() {
    std::vector<TSlab> gone;
    TSpares& s = Spares();
    std::lock_guard<std::mutex> g(s.Lock);
    ++s.Releases;
    TakeAllKept(s, gone);
    ReleaseBlocks(s);
}

int64_t TPCDownSample::SpareMemoryBytes() {
    return static_cast<int64_t>(TPointPool::SpareSlabCount()) * TPointPool::kGranule *
               TPointPool::kSlabGranules * static_cast<int64_t>(sizeof(TCoordRec)) +
           static_cast<int64_t>(TPointPool::SpareBlockBytes());
}

void TPCDownSample::ReleaseSpareMemory() {
    TPointPool::ReleaseSpares();
}

void* TPCDownSample::TakeBlock(size_t& ABytes) {
    return TPointPool::TakeBlock(ABytes);
}

void TPCDownSample::GiveBlock(void* ABlock, size_t ABytes) noexcept {
    TPointPool::GiveBlock(ABlock, ABytes);
}

TPCDownSample::TRepArray::TRepArray(size_t n) : FN(n) {
    const size_t bytes = n * sizeof(TCoordData);
    void* p;
    if (bytes >= largeblock::kHuge / 2) {
        FBytes = bytes;
        p = TakeBlock(FBytes);
    } else
        p = ::operator new(bytes ? bytes : 1, std::align_val_t(alignof(TCoordData)));
    FP = static_cast<TCoordData*>(p);
    for (size_t i = 0; i < n; ++i)
        new (FP + i) TCoordData();
}

TPCDownSample::TRepArray::~TRepArray() {
    if (!FP)
        return;
    for (size_t i = 0; i < FN; ++i)
        FP[i].~TCoordData();
    if (FBytes)
        GiveBlock(FP, FBytes);
    else
        ::operator delete(FP, std::align_val_t(alignof(TCoordData)));
}

// Mode 1's class-code counts of one cell, reused from cell to cell.
struct TCoordDataList::TClassTally {
    std::vector<size_t> Freq;       // by class number
    std::vector<uint32_t> FirstMet; // class numbers in the order first met
};

TCoordDataList::TCoordDataList(std::shared_ptr<TClassCodes> ACodes, TPointPool* APool)
    : FPooled(APool != nullptr) {
    if (APool)
        FPool = APool;
    else
        FOwn = new TOwn{ACodes ? std::move(ACodes) : std::make_shared<TClassCodes>(), {}};
}

TCoordDataList::TCoordDataList(TPointPool* APool, const TRoundPos& AKey, int8_t AMode, TCellTally* ATally)
    : FKey(AKey), FPool(APool), FTold(AMode), FPooled(true) {
    if (ATally)
        FTally = ATally;
}

TCoordDataList::~TCoordDataList() {
    if (!FPooled)
        delete FOwn;
    if (!FRepShared)
        delete FRep.load(std::memory_order_acquire);
}

TClassCodes& TCoordDataList::Codes() const {
    return FPooled ? *FPool->Codes : *FOwn->Codes;
}

TCoordData& TCoordDataList::Rep() const {
    TCoordData* r = FRep.load(std::memory_order_acquire);
    if (r)
        return *r;
    // Readers on many threads may get here at once: one representative wins.
    auto* made = new TCoordData;
    if (FRep.compare_exchange_strong(r, made, std::memory_order_acq_rel))
        return *made;
    delete made;
    return *r;
}

uint32_t TCoordDataList::BlocksFor(uint32_t ACount) {
    uint32_t j = 0;
    while (j < TPointPool::kClasses - 1 && TPointPool::Capacity(j) < ACount)
        ++j;
    if (TPointPool::Capacity(j) >= ACount)
        return j;
    const uint32_t big = TPointPool::Records(TPointPool::kClasses - 1);
    return j + (ACount - TPointPool::Capacity(j) + big - 1) / big;
}

void TCoordDataList::NotKept() const {
    throw std::logic_error("TCoordDataList: a cell told its totalling mode keeps no points");
}

static_assert(offsetof(TCoordRec, R) == 24 && offsetof(TCoordRec, ClassIdx) == 28,
              "a record's colour, flag and class are its last eight bytes, as the head's first");

// A record's last eight bytes, as a compact head's first, from its fields
// (a load of them from a record just made field by field would wait for
// its stores to land).
static_assert(std::endian::native == std::endian::little, "a head's first eight bytes read as Attributes");

inline uint64_t TCoordDataList::Attributes(const TCoordRec& r) {
    return static_cast<uint64_t>(r.R) | static_cast<uint64_t>(r.G) << 8 | static_cast<uint64_t>(r.B) << 16 |
           static_cast<uint64_t>(r.HasColor) << 24 | static_cast<uint64_t>(r.ClassIdx) << 32;
}

uint32_t TCoordDataList::CompactRecords(uint32_t j) {
    static_assert(sizeof(TCompactHead) + 4 * sizeof(TCompactRec) <= TPointPool::kGranule * sizeof(TCoordRec),
                  "the first block holds the head and four compact records");
    if (j == 0)
        return 4;
    return static_cast<uint32_t>((TPointPool::kGranule * sizeof(TCoordRec) << TPointPool::ClassOf(j)) /
                                 sizeof(TCompactRec));
}

uint32_t TCoordDataList::CompactBlocksFor(uint32_t ACount) {
    uint32_t j = 0;
    for (; j < TPointPool::kClasses && ACount > 0; ++j) {
        const uint32_t n = CompactRecords(j);
        if (ACount <= n)
            return j + 1;
        ACount -= n;
    }
    const uint32_t big = CompactRecords(TPointPool::kClasses - 1);
    return j + (ACount + big - 1) / big;
}

TCoordDataList::TCompactHead& TCoordDataList::Head() const {
    return *reinterpret_cast<TCompactHead*>(FPool->Recs(FHead));
}

uint32_t TCoordDataList::CompactCount() const {
    if (FTold == kCompact)
        return static_cast<uint32_t>(FCount);
    return FTold == kCompactThenWhole ? Head().Compact : 0;
}

template <class W, class C> void TCoordDataList::ForEachRunOf(W&& AWhole, C&& ACompact) const {
    if (FTold >= 0)
        NotKept();
    if (!FPooled) {
        if (FCount > 0)
            AWhole(FOwn->List.data(), static_cast<uint32_t>(FCount));
        return;
    }
    uint32_t g = FHead;
    uint32_t left = static_cast<uint32_t>(FCount);
    // The next block's first lines are asked for while one is read: blocks
    // lie apart, where the processor's own prefetching stops.
    auto ahead = [&](uint32_t AFrom) {
        const uint32_t next = left > 0 ? FPool->Link(AFrom) : 0;
        if (left > 0) {
            const char* at = reinterpret_cast<const char*>(FPool->Recs(next));
            for (int k = 0; k < 4; ++k)
                __builtin_prefetch(at + 64 * k);
        }
        return next;
    };
    if (uint32_t compact = CompactCount()) {
        const TCompactHead& h = Head();
        for (uint32_t j = 0; compact > 0; ++j) {
            const uint32_t n = std::min(compact, CompactRecords(j));
            const char* block = reinterpret_cast<const char*>(FPool->Recs(g));
            const auto* src =
                reinterpret_cast<const TCompactRec*>(j == 0 ? block + sizeof(TCompactHead) : block);
            compact -= n;
            left -= n;
            const uint32_t next = ahead(g);
            ACompact(src, n, h);
            g = next;
        }
    }
    // The whole records, in blocks of the classes a cell's first blocks have.
    for (uint32_t j = 0; left > 0; ++j) {
        const uint32_t n = std::min(left, TPointPool::Records(TPointPool::ClassOf(j)));
        const TCoordRec* recs = FPool->Recs(g);
        left -= n;
        const uint32_t next = ahead(g);
        AWhole(recs, n);
        g = next;
    }
}

template <class F> void TCoordDataList::ForEachRun(F&& AVisit) const {
    TCoordRec whole[85];
    static_assert(std::size(whole) == 85, "the compact records of the largest block");
    uint32_t made = 0; // the records of the buffer with the colour, flag and class
    ForEachRunOf(AVisit, [&](const TCompactRec* src, uint32_t n, const TCompactHead& h) {
        for (; made < n; ++made)
            whole[made] = TCoordRec{0, 0, 0, h.R, h.G, h.B, h.HasColor, h.ClassIdx};
        for (uint32_t i = 0; i < n; ++i) {
            whole[i].X = src[i].X;
            whole[i].Y = src[i].Y;
            whole[i].Z = src[i].Z;
        }
        AVisit(static_cast<const TCoordRec*>(whole), n);
    });
}

TCoordRec TCoordDataList::RecAt(int AIdx) const {
    if (AIdx < 0 || AIdx >= FCount)
        throw ERangeError("TCoordDataList: index " + std::to_string(AIdx) + " out of range");
    if (FTold >= 0)
        NotKept();
    if (!FPooled)
        return FOwn->List[static_cast<size_t>(AIdx)];
    uint32_t g = FHead;
    uint32_t i = static_cast<uint32_t>(AIdx);
    const uint32_t compact = CompactCount();
    if (i < compact) {
        const TCompactHead& h = Head();
        for (uint32_t j = 0;; ++j) {
            const uint32_t n = CompactRecords(j);
            if (i < n) {
                const char* block = reinterpret_cast<const char*>(FPool->Recs(g));
                const TCompactRec& c =
                    reinterpret_cast<const TCompactRec*>(j == 0 ? block + sizeof(TCompactHead) : block)[i];
                return TCoordRec{c.X, c.Y, c.Z, h.R, h.G, h.B, h.HasColor, h.ClassIdx};
            }
            i -= n;
            g = FPool->Link(g);
        }
    }
    if (compact > 0) {
        // Past the compact blocks to the first whole one.
        i -= compact;
        for (uint32_t k = CompactBlocksFor(compact); k > 0; --k)
            g = FPool->Link(g);
    }
    for (uint32_t j = 0;; ++j) {
        const uint32_t n = TPointPool::Records(TPointPool::ClassOf(j));
        if (i < n)
            return FPool->Recs(g)[i];
        i -= n;
        g = FPool->Link(g);
    }
}

std::vector<TCoordRec> TCoordDataList::List() const {
    std::vector<TCoordRec> out;
    out.reserve(static_cast<size_t>(FCount));
    ForEachRun([&](const TCoordRec* p, uint32_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

void TCoordDataList::NewBlock() {
    // The whole records' blocks after any compact ones, of the classes a
    // cell's first blocks have.
    const uint32_t compact = CompactCount();
    const uint32_t blocks = BlocksFor(static_cast<uint32_t>(FCount) - compact);
    const uint32_t c = TPointPool::ClassOf(blocks);
    if (FCount > std::numeric_limits<int32_t>::max() - static_cast<int32_t>(TPointPool::Records(c)))
        throw ERangeError("TCoordDataList: too many points");
    const uint32_t g = FPool->Alloc(c);
    if (FCount == 0)
        FHead = g;
    else
        FPool->Link(FTailBlock) = g;
    FTailBlock = g;
    FTail = FPool->Recs(g);
    FRoom = static_cast<uint16_t>(TPointPool::Records(c));
}

void TCoordDataList::NewCompactBlock(const TCoordRec& r) {
    const uint32_t j = CompactBlocksFor(static_cast<uint32_t>(FCount));
    const uint32_t n = CompactRecords(j);
    if (FCount > std::numeric_limits<int32_t>::max() - static_cast<int32_t>(n))
        throw ERangeError("TCoordDataList: too many points");
    const uint32_t g = FPool->Alloc(TPointPool::ClassOf(j));
    char* block = reinterpret_cast<char*>(FPool->Recs(g));
    if (j == 0) {
        FHead = g;
        TCompactHead& h = Head();
        h.R = r.R, h.G = r.G, h.B = r.B, h.HasColor = r.HasColor;
        h.ClassIdx = r.ClassIdx;
        if (FPool->CellsHoldAttributes)
            FAttributes = Attributes(r);
        h.Compact = 0;
        h.Unused = 0;
        block += sizeof(TCompactHead);
    } else {
        FPool->Link(FTailBlock) = g;
    }
    FTailBlock = g;
    FCompactTail = reinterpret_cast<TCompactRec*>(block);
    FRoom = static_cast<uint8_t>(n);
}

[[gnu::always_inline]] inline void TCoordDataList::PutCompact(const TCoordRec& r) {
    TCompactRec* t = FCompactTail++;
    t->X = r.X;
    t->Y = r.Y;
    t->Z = r.Z;
    --FRoom;
    ++FCount;
}

bool TCoordDataList::AddCompact(const TCoordRec& r) {
    uint64_t mine = 0;
    if (FCount > 0) {
        if (FPool->CellsHoldAttributes)
            mine = FAttributes;
        else
            std::memcpy(&mine, &Head(), 8);
    }
    if (FCount > 0 && mine != Attributes(r)) {
        // A point of other colour or class: whole records from here on.
        Head().Compact = static_cast<uint32_t>(FCount);
        FTold = kCompactThenWhole;
        FRoom = 0;
        return false;
    }
    if (FRoom == 0)
        NewCompactBlock(r);
    PutCompact(r);
    return true;
}

[[gnu::always_inline]] inline void TCoordDataList::AddPooled(const TCoordRec& r) {
    if (FTold == kCompact) {
        // Inline only the common case: another point like the ones before,
        // with room in the block.
        if (FRoom > 0 && FCount > 0 && FPool->CellsHoldAttributes && FAttributes == Attributes(r))
            [[likely]] {
            __builtin_prefetch(reinterpret_cast<const char*>(FCompactTail) + 64, 1);
            PutCompact(r);
            return;
        }
        if (AddCompact(r))
            return;
    }
    if (FRoom == 0)
        NewBlock();
    // The line after the one written now is asked for ahead of its store.
    __builtin_prefetch(FTail + 2, 1);
    *FTail++ = r;
    --FRoom;
    ++FCount;
}

void TCoordDataList::OtherClass(uint32_t AClass) {
    TCellTally& t = *FTally;
    if (t.Class == TCellTally::kNoClass) {
        t.Class = AClass;
        t.ClassN = 1;
        return;
    }
    if (t.More == 0) {
        auto& lists = FPool->MoreClasses;
        if (!FPool->FreeClassLists.empty()) {
            t.More = FPool->FreeClassLists.back() + 1;
            FPool->FreeClassLists.pop_back();
        } else {
            lists.emplace_back();
            t.More = static_cast<uint32_t>(lists.size());
        }
    }
    auto& more = FPool->MoreClasses[t.More - 1];
    for (auto& [c, k] : more)
        if (c == AClass) {
            ++k;
            return;
        }
    more.emplace_back(AClass, 1);
}

void TCoordDataList::StartTally() {
    FTally = new (FTally ? FTally : FPool->TakeTally()) TCellTally();
}

[[gnu::always_inline]] inline void TCoordDataList::Tally(const TCoordRec& r, uint32_t AClass) {
    if (FCount == std::numeric_limits<int32_t>::max())
        throw ERangeError("TCoordDataList: too many points");
    if (FCount == 0) [[unlikely]]
        StartTally();
    TCellTally& t = *FTally;
    if (FTold == 0) {
        // The first of the highest points, as mode 0 picks it from the list.
        if (FCount == 0 || r.Z > t.Z) {
            t.X = r.X, t.Y = r.Y, t.Z = r.Z;
            t.R = r.R, t.G = r.G, t.B = r.B;
            t.Colored = r.HasColor ? 1 : 0;
            t.Class = AClass;
        }
    } else {
        // The sums in the order of the points, as mode 1 makes them.
        t.X += r.X;
        t.Y += r.Y;
        t.Z += r.Z;
        if (r.HasColor) {
            t.R += r.R;
            t.G += r.G;
            t.B += r.B;
            ++t.Colored;
        }
        if (AClass == t.Class)
            ++t.ClassN;
        else
            OtherClass(AClass);
    }
    ++FCount;
}

void TCoordDataList::Add(const TCoordRec& r) {
    if (FTold >= 0) {
        Tally(r, r.ClassIdx);
        return;
    }
    if (FPooled) {
        AddPooled(r);
        return;
    }
    if (FCount == std::numeric_limits<int32_t>::max())
        throw ERangeError("TCoordDataList: too many points");
    FOwn->List.push_back(r);
    ++FCount;
}

void TCoordDataList::Add(const TCoordData& p) {
    Add(TCoordRec{p.PosX, p.PosY, p.PosZ, p.Red, p.Green, p.Blue,
                  static_cast<uint8_t>(p.ExistColorData ? 1 : 0), Codes().Intern(p.ClassID)});
}

void TCoordDataList::DropPoints() {
    FCount = 0;
    if (FTold >= 0) {
        // The tally and a list of further classes stay out of use until
        // the pool is emptied.
        FTally = nullptr;
        return;
    }
    FHead = FTailBlock = 0;
    FTail = nullptr;
    FRoom = 0;
    if (FTold == kCompactThenWhole)
        FTold = kCompact;
}

void TCoordDataList::FreePoints() {
    if (FTold >= 0) {
        if (FTally) {
            if (FTally->More != 0) {
                FPool->MoreClasses[FTally->More - 1].clear();
                FPool->FreeClassLists.push_back(FTally->More - 1);
            }
            FPool->GiveTally(FTally);
        }
        DropPoints();
        return;
    }
    if (!FPooled) {
        std::vector<TCoordRec>().swap(FOwn->List);
        FCount = 0;
        return;
    }
    uint32_t g = FHead;
    const uint32_t compact = CompactCount();
    const uint32_t compactBlocks = CompactBlocksFor(compact);
    const uint32_t blocks = compactBlocks + BlocksFor(static_cast<uint32_t>(FCount) - compact);
    for (uint32_t j = 0; j < blocks; ++j) {
        const uint32_t next = j + 1 < blocks ? FPool->Link(g) : 0;
        FPool->Free(g, TPointPool::ClassOf(j < compactBlocks ? j : j - compactBlocks));
        g = next;
    }
    DropPoints();
}

TCoordData TCoordDataList::Item(int AIdx) const {
    const TCoordRec r = RecAt(AIdx);
    TCoordData d;
    d.PosX = r.X;
    d.PosY = r.Y;
    d.PosZ = r.Z;
    d.Red = r.R;
    d.Green = r.G;
    d.Blue = r.B;
    d.ExistColorData = r.HasColor != 0;
    d.ClassID = Codes().Code(r.ClassIdx);
    return d;
}

void TCoordDataList::LoadFromStream(TStream& S) {
    S.Seek(0, soBeginning);
    int32_t n = 0;
    ReadValue(S, n);
    const int64_t left = S.Size() - 4;
    if (n < 0 || static_cast<int64_t>(n) * kMinRecordBytes > left)
        throw EReadError("TCoordDataList: point count " + std::to_string(n) + " exceeds the file");
    TClassCodes& codes = Codes();
    std::vector<TCoordRec> got;
    got.reserve(static_cast<size_t>(n));
    TCoordData d;
    for (int32_t i = 0; i < n; ++i) {
        d.LoadFromStream(S);
        got.push_back({d.PosX, d.PosY, d.PosZ, d.Red, d.Green, d.Blue,
                       static_cast<uint8_t>(d.ExistColorData ? 1 : 0), codes.Intern(d.ClassID)});
    }
    FreePoints();
    if (!FPooled) {
        FOwn->List.swap(got);
        FCount = n;
        return;
    }
    for (const TCoordRec& r : got)
        Add(r);
}

void TCoordDataList::AppendToStream(TStream& S) const {
    const int64_t size = S.Size();
    int64_t total = Count();
    if (size > 0) {
        if (size < 4)
            throw EReadError("TCoordDataList: work file without a count");
        S.Seek(0, soBeginning);
        int32_t old = 0;
        ReadValue(S, old);
        if (old < 0)
            throw EReadError("TCoordDataList: negative point count");
        total += old;
    }
    if (total > std::numeric_limits<int32_t>::max())
        throw EWriteError("TCoordDataList: work file would exceed Int32 points");
    S.Seek(0, soBeginning);
    WriteValue(S, static_cast<int32_t>(total));
    S.Seek(0, soEnd);
    // The record of TCoordData::SaveToStream, straight from the compact points.
    const TClassCodes& codes = Codes();
    ForEachRun([&](const TCoordRec* p, uint32_t n) {
        for (const TCoordRec* r = p; r != p + n; ++r) {
            WriteValue(S, r->X);
            WriteValue(S, r->Y);
            WriteValue(S, r->Z);
            const uint8_t b[4] = {r->R, r->G, r->B, static_cast<uint8_t>(r->HasColor ? 1 : 0)};
            S.WriteBuffer(b, 4);
            const std::string& code = codes.Code(r->ClassIdx);
            WriteValue(S, static_cast<uint32_t>(code.size()));
            if (!code.empty())
                S.WriteBuffer(code.data(), static_cast<int64_t>(code.size()));
        }
    });
}

void TCoordDataList::LoadFromFile(const TRoundPos& AKey, const std::string& APath) {
    TDwaFileStream f(AKey.FileName(APath), fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TCoordDataList::AppendToFile(const TRoundPos& AKey, const std::string& APath) const {
    const std::string name = AKey.FileName(APath);
    std::error_code ec;
    const bool exists = fs::is_regular_file(name, ec);
    TDwaFileStream f(name, exists ? static_cast<uint16_t>(fmOpenReadWrite | fmShareDenyRead)
                                  : static_cast<uint16_t>(fmCreate | fmShareDenyRead));
    AppendToStream(f);
}

void TCoordDataList::Totalize(int AMode) {
    TClassTally tally;
    TotalizeWith(AMode, tally);
}

void TCoordDataList::TotalizeWith(int AMode, TClassTally& ATally) {
    const uint32_t n = static_cast<uint32_t>(FCount);
    if (n == 0)
        return;
    if (FTold >= 0) {
        TotalizeTold(AMode);
        return;
    }
    TCoordData& rep = Rep();
    const TClassCodes& codes = Codes();
    auto take = [&](const TCoordRec& r) {
        rep.PosX = r.X;
        rep.PosY = r.Y;
        rep.PosZ = r.Z;
        rep.Red = r.R;
        rep.Green = r.G;
        rep.Blue = r.B;
        rep.ClassID = codes.Code(r.ClassIdx);
    };
    switch (AMode) {
    case 0: {
        // The first of the highest points.
        TCoordRec best{};
        bool any = false;
        ForEachRunOf(
            [&](const TCoordRec* p, uint32_t k) {
                for (const TCoordRec* r = p; r != p + k; ++r)
                    if (!any || r->Z > best.Z) {
                        best = *r;
                        any = true;
                    }
            },
            [&](const TCompactRec* p, uint32_t k, const TCompactHead& h) {
                for (const TCompactRec* r = p; r != p + k; ++r)
                    if (!any || r->Z > best.Z) {
                        best = TCoordRec{r->X, r->Y, r->Z, h.R, h.G, h.B, h.HasColor, h.ClassIdx};
                        any = true;
                    }
            });
        take(best);
        break;
    }
    case 1: {
        double sx = 0, sy = 0, sz = 0;
        uint64_t sr = 0, sg = 0, sb = 0, nc = 0;
        ATally.FirstMet.clear();
        auto count = [&](uint32_t AClass, size_t AN) {
            if (AClass >= ATally.Freq.size())
                ATally.Freq.resize(static_cast<size_t>(AClass) + 1, 0);
            if (ATally.Freq[AClass] == 0)
                ATally.FirstMet.push_back(AClass);
            ATally.Freq[AClass] += AN;
        };
        ForEachRunOf(
            [&](const TCoordRec* p, uint32_t k) {
                for (const TCoordRec* r = p; r != p + k; ++r) {
                    sx += r->X;
                    sy += r->Y;
                    sz += r->Z;
                    if (r->HasColor) {
                        sr += r->R;
                        sg += r->G;
                        sb += r->B;
                        ++nc;
                    }
                    count(r->ClassIdx, 1);
                }
            },
            [&](const TCompactRec* p, uint32_t k, const TCompactHead& h) {
                // The coordinates summed point by point, in order; the
                // colours, flag and class being the same, their sums at once.
                for (const TCompactRec* r = p; r != p + k; ++r) {
                    sx += r->X;
                    sy += r->Y;
                    sz += r->Z;
                }
                if (h.HasColor) {
                    sr += uint64_t(h.R) * k;
                    sg += uint64_t(h.G) * k;
                    sb += uint64_t(h.B) * k;
                    nc += k;
                }
                count(h.ClassIdx, k);
            });
        rep.PosX = (rep.PosX + sx) / static_cast<double>(n);
        rep.PosY = (rep.PosY + sy) / static_cast<double>(n);
        rep.PosZ = (rep.PosZ + sz) / static_cast<double>(n);
        if (nc > 0) {
            auto avg = [nc](uint64_t s) {
                return static_cast<uint8_t>(
                    std::floor(static_cast<double>(s) / static_cast<double>(nc) + 0.5));
            };
            rep.Red = avg(sr);
            rep.Green = avg(sg);
            rep.Blue = avg(sb);
        }
        // The most frequent code; among equally frequent ones the first met.
        uint32_t best = ATally.FirstMet.front();
        for (uint32_t c : ATally.FirstMet)
            if (ATally.Freq[c] > ATally.Freq[best])
                best = c;
        for (uint32_t c : ATally.FirstMet)
            ATally.Freq[c] = 0;
        rep.ClassID = codes.Code(best);
        break;
    }
    case 2: {
        // The first draw of seed <- seed * 134775813 + 1 (mod 2^32) from 1.
        const uint64_t seed = 134775814u;
        const uint32_t idx = n < 32 ? 0 : static_cast<uint32_t>((seed * static_cast<uint64_t>(n)) >> 32);
        take(RecAt(static_cast<int>(idx)));
        break;
    }
    default:
        break;
    }
}

// The representative TotalizeWith gives for the points, from the tally.
void TCoordDataList::TotalizeTold(int AMode) {
    if (AMode != FTold) {
        if (AMode >= 0 && AMode <= 2)
            throw std::logic_error("TCoordDataList: the cell was told another totalling mode");
        return;
    }
    TCoordData& rep = Rep();
    const bool colour = rep.ExistColorData;
    TotalizeToldInto(rep);
    rep.ExistColorData = colour;
}

void TCoordDataList::TotalizeToldInto(TCoordData& rep) {
    const TCellTally& t = *FTally;
    const TClassCodes& codes = *FPool->Codes;
    if (FTold == 0) {
        rep.PosX = t.X;
        rep.PosY = t.Y;
        rep.PosZ = t.Z;
        rep.Red = static_cast<uint8_t>(t.R);
        rep.Green = static_cast<uint8_t>(t.G);
        rep.Blue = static_cast<uint8_t>(t.B);
        rep.ClassID = codes.Code(t.Class);
        // No point before the first of the highest has its height, so the
        // first point equal to the representative is the highest itself
        // (compared as the kept points are: a NaN height equals nothing).
        rep.ExistColorData = t.Colored != 0 && t.X == rep.PosX && t.Y == rep.PosY && t.Z == rep.PosZ;
        return;
    }
    const double n = static_cast<double>(static_cast<uint32_t>(FCount));
    rep.PosX = (rep.PosX + t.X) / n;
    rep.PosY = (rep.PosY + t.Y) / n;
    rep.PosZ = (rep.PosZ + t.Z) / n;
    if (t.Colored > 0) {
        // floor of a value not below 0.5: its truncation.
        const double nc = static_cast<double>(t.Colored);
        auto avg = [nc](uint64_t s) {
            return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<double>(s) / nc + 0.5));
        };
        rep.Red = avg(t.R);
        rep.Green = avg(t.G);
        rep.Blue = avg(t.B);
    }
    uint32_t best = t.Class, bestN = t.ClassN;
    if (t.More != 0)
        for (const auto& [c, k] : FPool->MoreClasses[t.More - 1])
            if (k > bestN)
                best = c, bestN = k;
    rep.ClassID = codes.Code(best);
    rep.ExistColorData = t.Colored > 0;
}

bool TCoordDataList::RepHasColour(int AMode) const {
    const TCoordData& rep = Rep();
    bool found = false, colour = false;
    ForEachRun([&](const TCoordRec* p, uint32_t k) {
        for (const TCoordRec* r = p; r != p + k && !found; ++r) {
            if (AMode == 1) {
                found = r->HasColor != 0;
                colour = found;
            } else if (r->X == rep.PosX && r->Y == rep.PosY && r->Z == rep.PosZ && r->R == rep.Red &&
                       r->G == rep.Green && r->B == rep.Blue) {
                found = true;
                colour = r->HasColor != 0;
            }
        }
    });
    return colour;
}

void TCoordDataList::TotalizeWithColourFlag(int AMode) {
    if (FCount == 0)
        return;
    if (FTold >= 0) {
        if (AMode != FTold) {
            TotalizeTold(AMode); // raises for another mode, leaves the cell for an unknown one
            return;
        }
        TotalizeToldInto(Rep());
        return;
    }
    TClassTally tally;
    TotalizeWith(AMode, tally);
    Rep().ExistColorData = RepHasColour(AMode);
}

// ---------------------------------------------------------------------------

TPCDownSample::TPCDownSample(const std::string& AFileName)
    : FPool(std::make_unique<TPointPool>()), FRecent(kRecentCells, TRecent{{-1, 0, 0, 0}, nullptr}),
      FCodes(std::make_shared<TClassCodes>()) {
    FPool->Codes = FCodes.get();
    for (unsigned char c : AFileName)
        if (c < 0x20 || c == 0x7F)
            throw EInOutError("パスに無効な文字が含まれています");
    // Only the base name: no folder of the caller's name reaches the path.
    std::string base = AFileName;
    const auto cut = base.find_last_of("/\\");
    if (cut != std::string::npos)
        base = base.substr(cut + 1);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base = base.substr(0, dot);
    if (base == "." || base == "..")
        base.clear();
    FTempRoot = GetAppTempDir();
    // The folder is made now, exclusively, so that two down-samplers (also
    // of two processes, or beside a folder left by an earlier run) never
    // share work files.
    for (;;) {
        const int counter = gDownSampleCounter.fetch_add(1);
        FKelTempPath = FTempRoot + base + std::to_string(counter);
        FPath = FKelTempPath + ".folder";
        if (::mkdir(FPath.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST)
            throw EInOutError("作業フォルダを作成できません: " + FPath, errno);
    }
}

TPCDownSample::~TPCDownSample() {
    FRecent.clear();
    FTable.clear();
    FCells.clear();
    FReps.clear();
    FPool.reset(); // the last pool gives the spare blocks back
    // Removes only a folder directly below the temporary folder it was made in.
    if (FTempRoot.empty() || FPath.compare(0, FTempRoot.size(), FTempRoot) != 0)
        return;
    const std::string rest = FPath.substr(FTempRoot.size());
    if (rest.empty() || rest.find('/') != std::string::npos || rest == "." || rest == "..")
        return;
    std::error_code ec;
    if (fs::is_symlink(FPath, ec))
        return;
    fs::remove_all(FPath, ec);
}

TCoordDataList* TPCDownSample::Find(const TRoundPos& AKey) const {
    return FindCell(AKey);
}

namespace {

TRoundPos TileKey(const TRoundPos& k, int AShift) {
    return {k.ID, k.X >> AShift, k.Y >> AShift, k.Z};
}

size_t InTile(const TRoundPos& k, int AShift) {
    const uint32_t m = (1u << AShift) - 1;
    return (static_cast<uint32_t>(k.X) & m) << AShift | (static_cast<uint32_t>(k.Y) & m);
}

} // namespace

const int32_t* TPCDownSample::FindTile(const TRoundPos& ATileKey) const {
    if (FTable.empty())
        return nullptr;
    const size_t mask = FTable.size() - 1;
    for (size_t h = TRoundPosHash()(ATileKey) & mask;; h = (h + 1) & mask) {
        const TSlot& e = FTable[h];
        if (e.Tile < 0)
            return nullptr;
        if (e.Key == ATileKey)
            return &FTileCells[static_cast<size_t>(e.Tile) * kTileCells];
    }
}

int32_t* TPCDownSample::MakeTile(const TRoundPos& AKey) {
    const TRoundPos tk = TileKey(AKey, kTileShift);
    // New cells come mostly beside the one before, in the same tile.
    if (FLastTile >= 0 && FLastTileKey == tk)
        return &FTileCells[static_cast<size_t>(FLastTile) * kTileCells];
    if (const int32_t* t = FindTile(tk)) {
        FLastTileKey = tk;
        FLastTile = static_cast<int32_t>((t - FTileCells.data()) / static_cast<ptrdiff_t>(kTileCells));
        return const_cast<int32_t*>(t);
    }
    const size_t tiles = FTileCells.size() / kTileCells;
    if (tiles >= static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
        throw ERangeError("TPCDownSample: too many cells");
    // The table stays at most half full; it doubles by re-entering every tile.
    if ((tiles + 1) * 2 > FTable.size()) {
        std::vector<TSlot> bigger(std::max<size_t>(1024, FTable.size() * 2));
        for (const TSlot& e : FTable) {
            if (e.Tile < 0)
                continue;
            size_t h = TRoundPosHash()(e.Key) & (bigger.size() - 1);
            while (bigger[h].Tile >= 0)
                h = (h + 1) & (bigger.size() - 1);
            bigger[h] = e;
        }
        FTable.swap(bigger);
    }
    const size_t mask = FTable.size() - 1;
    size_t h = TRoundPosHash()(tk) & mask;
    while (FTable[h].Tile >= 0)
        h = (h + 1) & mask;
    FTable[h] = {tk, static_cast<int32_t>(tiles)};
    FTileCells.resize(FTileCells.size() + kTileCells, -1);
    FLastTileKey = tk;
    FLastTile = static_cast<int32_t>(tiles);
    return &FTileCells[tiles * kTileCells];
}

TCoordDataList* TPCDownSample::FindCell(const TRoundPos& AKey) const {
    const int32_t* tile = FindTile(TileKey(AKey, kTileShift));
    if (!tile)
        return nullptr;
    const int32_t c = tile[InTile(AKey, kTileShift)];
    return c < 0 ? nullptr : &FCells[static_cast<size_t>(c)];
}

// Inline in MissedCell, its only caller: a new cell is made for every few
// dozen points.
[[gnu::always_inline]] inline TCoordDataList* TPCDownSample::FindOrMakeCell(const TRoundPos& AKey,
                                                                            bool& AMade) {
    int32_t& c = MakeTile(AKey)[InTile(AKey, kTileShift)];
    AMade = c < 0;
    if (!AMade)
        return &FCells[static_cast<size_t>(c)];
    if (FCells.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw ERangeError("TPCDownSample: too many cells");
    const int id = AKey.ID & 1;
    TCoordDataList& made = FCells.emplace_back(
        FPool.get(), AKey, FTold[id] ? static_cast<int8_t>(FTotalMode[id]) : TCoordDataList::kCompact,
        nullptr);
    ++FCellsOf[id];
    c = static_cast<int32_t>(FCells.size() - 1);
    return &made;
}

void TPCDownSample::TCellStore::AddChunk(unsigned k) {
    FChunks.reserve(k + 1);
    FChunkBytes.reserve(k + 1);
    size_t bytes = ChunkBytes(k);
    const bool large = bytes >= largeblock::kHuge / 2;
    FChunks.push_back(static_cast<TCoordDataList*>(
        large ? TakeBlock(bytes) : ::operator new(bytes, std::align_val_t(alignof(TCoordDataList)))));
    FChunkBytes.push_back(large ? bytes : 0);
}

namespace {

[[noreturn]] void CellIndexOutOfRange(double Pos, double Size) {
    TCoordData::RoundPos(Pos, Size); // raises the error for these values
    throw ERangeError("RoundPos: the cell index of " + std::to_string(Pos) + " lies outside Int32");
}

// TCoordData::RoundPos for a size known to be valid, inline for Process.
// AScale, when not 0, is a factor that gives Pos / Size bit for bit.
// floor(q) lies in Int32 exactly when q lies in [-2^31, 2^31); there the
// truncation, less one where it went up, is the floor.
inline int32_t CellIndex(double Pos, double Size, double AScale) {
    const double q = (AScale != 0 ? Pos * AScale : Pos / Size) + 0.5;
#if defined(__SSE2__)
    // The processor's truncation gives 0x8000000000000000 for NaN and for
    // values beyond Int64, whose floor so made lies outside Int32 too: one
    // test of the floor then stands for the test of q.
    const int64_t t = _mm_cvttsd_si64(_mm_set_sd(q));
    const uint64_t f = static_cast<uint64_t>(t) - (static_cast<double>(t) > q ? 1u : 0u);
    if (f + 0x80000000u > 0xFFFFFFFFu) [[unlikely]]
        CellIndexOutOfRange(Pos, Size);
    return static_cast<int32_t>(static_cast<uint32_t>(f));
#else
    if (!(q >= -2147483648.0 && q < 2147483648.0))
        CellIndexOutOfRange(Pos, Size);
    const int64_t t = static_cast<int64_t>(q);
    return static_cast<int32_t>(t - (static_cast<double>(t) > q ? 1 : 0));
#endif
}

// 1 / Size for a size that is a power of two, else 0: then Pos * (1 / Size)
// and Pos / Size are the correctly rounded values of one real number, so
// the same double, and the multiplication is the cheaper.
double ExactScale(double Size) {
    int e = 0;
    if (std::frexp(Size, &e) != 0.5)
        return 0;
    const double r = 1.0 / Size;
    return std::isnormal(r) ? r : 0;
}

// String equality without a library call for the short codes of clouds.
inline bool SameCode(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n > 16)
        return std::memcmp(a.data(), b.data(), n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// A record whose colour and flag are written as one word (AColour: R, G, B,
// the flag, in the order of their bytes), so that a read of them as one
// word takes it from that store instead of waiting for four.
inline TCoordRec MakeRec(double X, double Y, double Z, uint32_t AColour, uint32_t AClass) {
    TCoordRec r;
    r.X = X, r.Y = Y, r.Z = Z;
    std::memcpy(&r.R, &AColour, 4);
    r.ClassIdx = AClass;
    return r;
}

[[noreturn, gnu::noinline]] void BadSetting(int id) {
    throw ERangeError("TPCDownSample: setting " + std::to_string(id));
}

inline void CheckSetting(int id) {
    if (static_cast<unsigned>(id) > 1)
        BadSetting(id);
}

void CheckSize(double size) {
    if (!(size > 0) || !std::isfinite(size))
        throw ERangeError("RoundPos: cell size must be above 0");
}

inline TRoundPos MakeKey(double X, double Y, double Z, int id, double size, double scale, int mode) {
    TRoundPos k;
    k.ID = id;
    k.X = CellIndex(X, size, scale);
    k.Y = CellIndex(Y, size, scale);
    k.Z = mode != 0 ? CellIndex(Z, size, scale) : 0;
    return k;
}

} // namespace

void TPCDownSample::SetTotalMode(int id, int AMode) {
    CheckSetting(id);
    if (AMode == FTotalMode[id])
        return;
    if (FCellsOf[id] > 0)
        throw ERangeError("TPCDownSample: the totalling mode is told before the setting's first point");
    FTotalMode[id] = AMode;
    FTold[id] = AMode == 0 || AMode == 1;
}

TRoundPos TPCDownSample::Key(double X, double Y, double Z, int id) const {
    CheckSetting(id);
    CheckSize(FSize[id]);
    return MakeKey(X, Y, Z, id, FSize[id], ExactScale(FSize[id]), FMode[id]);
}

void TPCDownSample::Bucket(TCoordDataList* ACell, int ANew) {
    const int old = ACell->FBucket.N;
    if (old > 0) {
        auto& b = FBuckets[static_cast<size_t>(old)];
        TCoordDataList* moved = b.back();
        b[ACell->FBucket.Slot] = moved;
        moved->FBucket.Slot = ACell->FBucket.Slot;
        b.pop_back();
    }
    ACell->FBucket.N = ANew > 0 ? ANew : 0;
    if (ANew > 0) {
        if (static_cast<size_t>(ANew) >= FBuckets.size())
            FBuckets.resize(static_cast<size_t>(ANew) * 2 + 1);
        auto& b = FBuckets[static_cast<size_t>(ANew)];
        ACell->FBucket.Slot = static_cast<uint32_t>(b.size());
        b.push_back(ACell);
        FMaxBucket = std::max(FMaxBucket, ANew);
    }
    while (FMaxBucket > 0 && FBuckets[static_cast<size_t>(FMaxBucket)].empty())
        --FMaxBucket;
}

void TPCDownSample::RebuildBuckets() {
    FPool->CellsHoldAttributes = false; // their places in the buckets instead
    for (auto& b : FBuckets)
        b.clear();
    FMaxBucket = 0;
    for (size_t i = 0; i < FCells.size(); ++i) {
        TCoordDataList& c = FCells[i];
        c.FBucket.N = 0;
        if (c.FCount > 0 && c.FTold < 0)
            Bucket(&c, c.FCount);
    }
    FBucketsLive = true;
}

void TPCDownSample::ProcessPoint(double PosX, double PosY, double PosZ, int64_t Red, int64_t Green,
                                 int64_t Blue, const std::string& ClassID, bool IsAppendToFile,
                                 bool IsColorData, std::vector<TCoordDataList*>* NewItemList, int id) {
    CheckSetting(id);
    if (IsAppendToFile && FTold[id])
        throw ERangeError(
            "TPCDownSample: the cells of a setting told its totalling mode keep no points to spill");
    const double size = FSize[id];
    if (!(size == FScaleOf[id])) {
        // A size set since the last point (or never checked): checked once.
        CheckSize(size);
        FScale[id] = ExactScale(size);
        FScaleOf[id] = size;
    }
    const TRoundPos key = MakeKey(PosX, PosY, PosZ, id, size, FScale[id], FMode[id]);
    uint32_t colour = 0; // R, G, B and the flag, as the record's bytes
    if (Red >= 0 && Red <= 255 && Green >= 0 && Green <= 255 && Blue >= 0 && Blue <= 255)
        colour = static_cast<uint32_t>(Red) | static_cast<uint32_t>(Green) << 8 |
                 static_cast<uint32_t>(Blue) << 16 | 1u << 24;
    if (!IsAppendToFile)
        colour = (colour & 0xFFFFFFu) | (IsColorData ? 1u << 24 : 0u);
    if (!SameCode(ClassID, FLastCode)) {
        FLastCodeIdx = FCodes->Intern(ClassID);
        FLastCode = ClassID;
    }
    const TCoordRec r = MakeRec(PosX, PosY, PosZ, colour, FLastCodeIdx);
    TCoordDataList* cell = CellOf(key, NewItemList);
    if (cell->FTold >= 0) {
        cell->Tally(r, r.ClassIdx); // not in file mode (see above): no buckets, no limit
        return;
    }
    cell->AddPooled(r);
    ++FCount;
    if (IsAppendToFile && !FBucketsLive)
        RebuildBuckets();
    if (FBucketsLive)
        Bucket(cell, cell->FCount);
    if (IsAppendToFile && FCount >= FLimit)
        SaveMaxList(true);
}

inline TCoordDataList* TPCDownSample::CellOf(TRoundPos AKey, std::vector<TCoordDataList*>* NewItemList) {
    const TRecent& recent = FRecent[RecentSlot(AKey)];
    if (recent.Key == AKey) [[likely]] // an empty slot's key has no setting
        return recent.Cell;
    return MissedCell(AKey, NewItemList);
}

TCoordDataList* TPCDownSample::MissedCell(TRoundPos AKey, std::vector<TCoordDataList*>* NewItemList) {
    bool made = false;
    TCoordDataList* cell = FindOrMakeCell(AKey, made);
    if (made && NewItemList)
        NewItemList->push_back(cell);
    FRecent[RecentSlot(AKey)] = {AKey, cell};
    return cell;
}

// What the points of one class of a list become, found at the class's
// first point (where Process checks a setting and interns a code).
struct TPCDownSample::TListClass {
    uint32_t Theirs = TCellTally::kNoClass;
    uint32_t Mine = 0;
    int Id = 0, Mode = 0;
    double Size = 0, Scale = 0;
};

struct TPCDownSample::TListState {
    const TClassCodes& Theirs;
    const std::function<int(const std::string&)>& Group;
    std::vector<TCoordDataList*>* NewItemList;
    std::vector<TListClass> Met; // by their class number; Theirs set once met
    TListClass Now;
};

void TPCDownSample::ListClass(uint32_t AClass, TListState& AState) {
    TListClass& c = AState.Met.at(AClass);
    if (c.Theirs == TCellTally::kNoClass) {
        const std::string& code = AState.Theirs.Code(AClass);
        const int id = AState.Group(code);
        CheckSetting(id);
        c.Id = id;
        c.Mine = FCodes->Intern(code);
        c.Theirs = AClass;
    }
    const int id = c.Id;
    if (!(FSize[id] == FScaleOf[id])) {
        CheckSize(FSize[id]);
        FScale[id] = ExactScale(FSize[id]);
        FScaleOf[id] = FSize[id];
    }
    c.Size = FSize[id];
    c.Scale = FScale[id];
    c.Mode = FMode[id];
    AState.Now = c;
}

static_assert(offsetof(TCoordRec, Y) == offsetof(TCoordRec, X) + sizeof(double), "X and Y load as a pair");
static_assert(offsetof(TCellTally, Y) == offsetof(TCellTally, X) + sizeof(double), "so do a tally's sums");

namespace {

// The plan cell indices of a point, CellIndex of X and of Y, as X in the
// low and Y in the high half. On SSE2 both at once: a truncation out of
// range gives 0x80000000, which a true truncation to -2^31 shares, so such
// points take CellIndex itself.
struct TPlanScale {
    double Size, Scale;
#if defined(__SSE2__)
    __m128d By; // the factor or the divisor, twice
#endif
    TPlanScale(double ASize, double AScale) : Size(ASize), Scale(AScale) {
#if defined(__SSE2__)
        By = _mm_set1_pd(AScale != 0 ? AScale : ASize);
#endif
    }
};

// PlanCells of a point whose cell indices are both within Int32 (where it
// needs no CellIndex); false for any other point. AMul: s.Scale != 0.
template <class R> inline bool PlanCellsInRange(const R& r, const TPlanScale& s, uint64_t& AXY, bool AMul) {
#if defined(__SSE2__)
    const __m128d p = _mm_loadu_pd(&r.X);
    const __m128d q = _mm_add_pd(AMul ? _mm_mul_pd(p, s.By) : _mm_div_pd(p, s.By), _mm_set1_pd(0.5));
    const __m128i t = _mm_cvttpd_epi32(q);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, _mm_set1_epi32(std::numeric_limits<int32_t>::min()))) != 0)
        return false;
    const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(q, _mm_cvtepi32_pd(t))), 0x08);
    AXY = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_add_epi32(t, up)));
    return true;
#else
    (void)r, (void)s, (void)AXY, (void)AMul;
    return false;
#endif
}

template <class R> inline uint64_t PlanCells(const R& r, const TPlanScale& s, bool AMul) {
    uint64_t xy;
    if (PlanCellsInRange(r, s, xy, AMul)) [[likely]]
        return xy;
    return static_cast<uint32_t>(CellIndex(r.X, s.Size, s.Scale)) |
           static_cast<uint64_t>(static_cast<uint32_t>(CellIndex(r.Y, s.Size, s.Scale))) << 32;
}

// X and Y of a key as PlanCells gives them.
inline uint64_t PlanOf(const TRoundPos& k) {
    return static_cast<uint32_t>(k.X) | static_cast<uint64_t>(static_cast<uint32_t>(k.Y)) << 32;
}

// Whether a point lies in the plan cell whose indices, as doubles, are ALo
// (AHi: one more each): floor(q) is the index c exactly when c <= q < c + 1,
// q as PlanCells makes it (the factor when AMul, else the divisor); a NaN
// lies in no cell. On SSE2 AP is the point's X and Y, loaded.
#if defined(__SSE2__)
template <bool AMul>
inline bool InPlanCell(__m128d AP, const TPlanScale& s, const __m128d& ALo, const __m128d& AHi) {
    const __m128d q = _mm_add_pd(AMul ? _mm_mul_pd(AP, s.By) : _mm_div_pd(AP, s.By), _mm_set1_pd(0.5));
    return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(ALo, q), _mm_cmplt_pd(q, AHi))) == 3;
}
#else
template <bool AMul, class R>
inline bool InPlanCell(const R& r, const TPlanScale& s, const double* ALo, const double* AHi) {
    const double qx = (AMul ? r.X * s.Scale : r.X / s.Size) + 0.5;
    const double qy = (AMul ? r.Y * s.Scale : r.Y / s.Size) + 0.5;
    return ALo[0] <= qx && qx < AHi[0] && ALo[1] <= qy && qy < AHi[1];
}
#endif

} // namespace

// ARun and the points after it that follow it into its plan column AXY (of
// the average, whose tally has begun and whose first class is the points'
// own), up to AEnd, the count's limit or the first point of another class
// or cell: the tally's sums are carried from point to point in registers
// (the same additions in the same order as Tally, so the same sums) and
// written back at the end; a scan line crosses a cell in several points,
// each of which would otherwise wait for the sums the one before stored.
// Whole records carry their own class and colour; compact ones (AHead their
// run's colour, flag and class) are of one class, and their colour sums grow
// by the count at once: the same integers. Returns the last point taken.
template <bool AMul, class R, class P>
[[gnu::always_inline]] inline const R*
TPCDownSample::AverageRun(const R* ARun, const R* AEnd, uint64_t AXY, const P& APlan,
                          const TCoordDataList::TCompactHead* AHead, TCoordDataList& ACell) {
    constexpr bool whole = std::is_same_v<R, TCoordRec>;
    TCellTally& t = *ACell.FTally;
    // The point beyond the limit goes to Tally, which raises.
    const size_t room = static_cast<size_t>(std::numeric_limits<int32_t>::max() - ACell.FCount);
    const R* const stop = static_cast<size_t>(AEnd - ARun) > room ? ARun + room : AEnd;
    const double lx = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(AXY)));
    const double ly = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(AXY >> 32)));
    double z = t.Z;
    uint64_t red = t.R, green = t.G, blue = t.B;
    uint32_t colored = t.Colored;
    uint32_t theirs = 0;
    if constexpr (whole)
        theirs = ARun->ClassIdx;
    const R* r = ARun;
    // Each point's X and Y are loaded once, for the test and then the sums.
#if defined(__SSE2__)
    const __m128d lo = _mm_set_pd(ly, lx), hi = _mm_add_pd(lo, _mm_set1_pd(1));
    __m128d xy = _mm_loadu_pd(&t.X), p = _mm_loadu_pd(&r->X);
#else
    const double lo[2] = {lx, ly}, hi[2] = {lx + 1, ly + 1};
    double x = t.X, y = t.Y;
#endif
    for (;;) {
#if defined(__SSE2__)
        xy = _mm_add_pd(xy, p);
#else
        x += r->X;
        y += r->Y;
#endif
        z += r->Z;
        if constexpr (whole) {
            if (r->HasColor) {
                red += r->R;
                green += r->G;
                blue += r->B;
                ++colored;
            }
        }
        if (++r == stop)
            break;
        if constexpr (whole) {
            if (r->ClassIdx != theirs)
                break;
        }
#if defined(__SSE2__)
        p = _mm_loadu_pd(&r->X);
        if (!InPlanCell<AMul>(p, APlan, lo, hi))
            break;
#else
        if (!InPlanCell<AMul>(*r, APlan, lo, hi))
            break;
#endif
    }
#if defined(__SSE2__)
    _mm_storeu_pd(&t.X, xy);
#else
    t.X = x, t.Y = y;
#endif
    const auto n = static_cast<uint32_t>(r - ARun);
    if constexpr (!whole) {
        if (AHead->HasColor) {
            red += static_cast<uint64_t>(AHead->R) * n;
            green += static_cast<uint64_t>(AHead->G) * n;
            blue += static_cast<uint64_t>(AHead->B) * n;
            colored += n;
        }
    }
    t.Z = z;
    t.R = red, t.G = green, t.B = blue;
    t.Colored = colored;
    t.ClassN += n;
    ACell.FCount += static_cast<int32_t>(n);
    return r - 1;
}

// ProcessRun's points of one class whose cells are plan columns of the
// average: every cell of the setting keeps sums (its mode was told before
// its first cell), so what the class decides is taken out of the loop.
// Compact records (AHead their run's head) are all of that class.
template <bool AMul, class R, class P>
const R* TPCDownSample::AverageRuns(const R* APoint, const R* AEnd, uint32_t AMine, int AId, const P& APlan,
                                    const TCoordDataList::TCompactHead* AHead,
                                    std::vector<TCoordDataList*>* ANewItemList) {
    constexpr bool whole = std::is_same_v<R, TCoordRec>;
    const TRecent* const recents = FRecent.data();
    uint32_t theirs = 0;
    if constexpr (whole)
        theirs = APoint->ClassIdx;
    const R* r = APoint;
    for (;;) {
        const uint64_t xy = PlanCells(*r, APlan, AMul);
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(xy));
        const int32_t y = static_cast<int32_t>(static_cast<uint32_t>(xy >> 32));
        const TRecent& recent = recents[RecentSlot(AId, x, y, 0)];
        TCoordDataList* cell = recent.Cell;
        if (!(PlanOf(recent.Key) == xy && recent.Key.Z == 0 && recent.Key.ID == AId)) [[unlikely]]
            cell = MissedCell(TRoundPos{AId, x, y, 0}, ANewItemList);
        if (cell->FCount == 0) {
            // As Tally begins it: the first class is the point's own.
            cell->StartTally();
            cell->FTally->Class = AMine;
            r = AverageRun<AMul>(r, AEnd, xy, APlan, AHead, *cell);
        } else if (cell->FTally->Class == AMine && cell->FCount != std::numeric_limits<int32_t>::max())
            [[likely]] {
            r = AverageRun<AMul>(r, AEnd, xy, APlan, AHead, *cell);
        } else if constexpr (whole) {
            cell->Tally(*r, AMine);
        } else {
            cell->Tally(
                TCoordRec{r->X, r->Y, r->Z, AHead->R, AHead->G, AHead->B, AHead->HasColor, AHead->ClassIdx},
                AMine);
        }
        if (r + 1 == AEnd)
            return r;
        if constexpr (whole) {
            if (r[1].ClassIdx != theirs)
                return r;
        }
        ++r;
    }
}

void TPCDownSample::ProcessRun(const TCoordRec* APoints, uint32_t ACount, TListState& AState) {
    // The class in scalars, so that they stay in registers.
    uint32_t theirs = AState.Now.Theirs, mine = AState.Now.Mine;
    int id = AState.Now.Id, mode = AState.Now.Mode;
    TPlanScale plan(AState.Now.Size, AState.Now.Scale);
    // Plan columns of the average, which AverageRuns takes.
    auto columnsOfAverage = [&] { return mode == 0 && FTold[id] && FTotalMode[id] == 1; };
    bool averages = columnsOfAverage();
    std::vector<TCoordDataList*>* const made = AState.NewItemList;
    const TRecent* const recents = FRecent.data();
    for (const TCoordRec *r = APoints, *end = APoints + ACount; r != end; ++r) {
        if (r->ClassIdx != theirs) [[unlikely]] {
            ListClass(r->ClassIdx, AState);
            theirs = AState.Now.Theirs, mine = AState.Now.Mine;
            id = AState.Now.Id, mode = AState.Now.Mode;
            plan = TPlanScale(AState.Now.Size, AState.Now.Scale);
            averages = columnsOfAverage();
        }
        if (averages) {
            r = plan.Scale != 0 ? AverageRuns<true>(r, end, mine, id, plan, nullptr, made)
                                : AverageRuns<false>(r, end, mine, id, plan, nullptr, made);
            continue;
        }
        // Every point asks the recent cells: a test whether it lies in the
        // cell of the point before would fail at every cell's edge, which
        // costs more than the look-up saved.
        const uint64_t xy = PlanCells(*r, plan, plan.Scale != 0);
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(xy));
        const int32_t y = static_cast<int32_t>(static_cast<uint32_t>(xy >> 32));
        const int32_t z = mode != 0 ? CellIndex(r->Z, plan.Size, plan.Scale) : 0;
        const TRecent& recent = recents[RecentSlot(id, x, y, z)];
        TCoordDataList* cell = recent.Cell;
        if (!(PlanOf(recent.Key) == xy && recent.Key.Z == z && recent.Key.ID == id)) [[unlikely]]
            cell = MissedCell(TRoundPos{id, x, y, z}, made);
        if (cell->FTold >= 0) {
            cell->Tally(*r, mine);
            continue;
        }
        uint32_t colour;
        std::memcpy(&colour, &r->R, 4);
        if (colour >> 24 > 1)
            colour = (colour & 0xFFFFFFu) | 1u << 24;
        cell->AddPooled(MakeRec(r->X, r->Y, r->Z, colour, mine));
        ++FCount;
        if (FBucketsLive)
            Bucket(cell, cell->FCount);
    }
}

void TPCDownSample::ProcessCompactRun(const TCoordDataList::TCompactRec* APoints, uint32_t ACount,
                                      const TCoordDataList::TCompactHead& AHead, TListState& AState) {
    if (AHead.ClassIdx != AState.Now.Theirs)
        ListClass(AHead.ClassIdx, AState);
    const TListClass now = AState.Now;
    if (!(now.Mode == 0 && FTold[now.Id] && FTotalMode[now.Id] == 1)) {
        // Not plan columns of the average: as whole records.
        TCoordRec whole[85];
        for (uint32_t at = 0; at < ACount;) {
            const uint32_t n = std::min<uint32_t>(ACount - at, static_cast<uint32_t>(std::size(whole)));
            for (uint32_t i = 0; i < n; ++i) {
                const TCoordDataList::TCompactRec& c = APoints[at + i];
                whole[i] =
                    TCoordRec{c.X, c.Y, c.Z, AHead.R, AHead.G, AHead.B, AHead.HasColor, AHead.ClassIdx};
            }
            ProcessRun(whole, n, AState);
            at += n;
        }
        return;
    }
    const TPlanScale plan(now.Size, now.Scale);
    const TCoordDataList::TCompactRec* const end = APoints + ACount;
    if (ACount == 0)
        return;
    if (plan.Scale != 0)
        AverageRuns<true>(APoints, end, now.Mine, now.Id, plan, &AHead, AState.NewItemList);
    else
        AverageRuns<false>(APoints, end, now.Mine, now.Id, plan, &AHead, AState.NewItemList);
}

void TPCDownSample::ProcessList(const TCoordDataList& APoints,
                                const std::function<int(const std::string&)>& AGroup,
                                std::vector<TCoordDataList*>* NewItemList) {
    TListState st{APoints.Codes(), AGroup, NewItemList, {}, {}};
    st.Met.resize(st.Theirs.Count());
    APoints.ForEachRunOf([&](const TCoordRec* p, uint32_t n) { ProcessRun(p, n, st); },
                         [&](const TCoordDataList::TCompactRec* p, uint32_t n,
                             const TCoordDataList::TCompactHead& h) { ProcessCompactRun(p, n, h, st); });
}

void TPCDownSample::Spill(TCoordDataList& ACell) {
    const int n = ACell.Count();
    if (n == 0)
        return;
    const TRoundPos& key = ACell.FKey;
    std::error_code ec;
    fs::create_directories(key.Directory(FPath), ec);
    if (ec)
        throw EInOutError("作業フォルダを作成できません: " + key.Directory(FPath), ec.value());
    ACell.AppendToFile(key, FPath);
    ++FFilesWritten;
    FCount -= n;
    ACell.FreePoints();
    if (FBucketsLive)
        Bucket(&ACell, 0);
}

void TPCDownSample::SaveMaxList(bool IsAppendToFile) {
    if (!IsAppendToFile || FCount < FLimit)
        return;
    if (!FBucketsLive)
        RebuildBuckets();
    if (FMaxBucket == 0)
        return;
    Spill(*FBuckets[static_cast<size_t>(FMaxBucket)].front());
}

void TPCDownSample::Flush() {
    for (size_t i = 0; i < FCells.size(); ++i)
        if (FCells[i].Count() > 0 && !FCells[i].Told())
            Spill(FCells[i]);
}

void TPCDownSample::ThinCellsInto(TPCDownSample& ASecond,
                                  const std::function<int(const std::string&)>& AGroup) {
    const bool inMemory = FFilesWritten == 0;
    if (!inMemory)
        Flush();
    std::vector<int> order(FCells.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const TRoundPos &p = FCells[size_t(a)].FKey, &q = FCells[size_t(b)].FKey;
        return std::tie(p.ID, p.X, p.Y, p.Z) < std::tie(q.ID, q.X, q.Y, q.Z);
    });
    // A cell of the second stage need not lie in one tile: its points may
    // come from every tile its plan extent meets, the last of them in the
    // tile column of its far X edge. It is totalled once the tiles have
    // moved a column past that (or to another setting), with all its points.
    struct TPending {
        TCoordDataList* Cell;
        int32_t ID;
        int64_t LastColumn;
    };
    std::vector<TPending> pending;
    std::vector<TCoordDataList*> fresh, ready;
    auto lastColumn = [&](const TRoundPos& k) {
        const double s = ASecond.FSize[k.ID & 1], t = FSize[k.ID & 1];
        const double c = std::floor((static_cast<double>(k.X) + 0.5) * s / t + 0.5);
        return c < 9e18 && c > -9e18 ? static_cast<int64_t>(c) + 1 : std::numeric_limits<int64_t>::max();
    };
    // Totals the cells no tile from (AID, AColumn) on can reach.
    auto totalBefore = [&](int32_t AID, int64_t AColumn) {
        ready.clear();
        size_t kept = 0;
        for (const TPending& p : pending)
            if (p.ID < AID || (p.ID == AID && p.LastColumn < AColumn))
                ready.push_back(p.Cell);
            else
                pending[kept++] = p;
        pending.resize(kept);
        ASecond.TotalizeCells(ready);
    };
    bool started = false;
    TRoundPos column{};
    for (size_t at = 0; at < order.size(); ++at) {
        TCoordDataList& cell = FCells[size_t(order[at])];
        if (inMemory) {
            // The tiles lie apart: the next one's cell, and the first points
            // of the one after the current, are asked for ahead.
            if (at + 2 < order.size())
                __builtin_prefetch(&FCells[size_t(order[at + 2])]);
            if (at + 1 < order.size()) {
                const TCoordDataList& next = FCells[size_t(order[at + 1])];
                if (next.FCount > 0 && next.FTold < 0 && next.FPooled) {
                    const char* recs = reinterpret_cast<const char*>(FPool->Recs(next.FHead));
                    __builtin_prefetch(recs);
                    __builtin_prefetch(recs + 64);
                }
            }
        }
        if (cell.Told())
            cell.NotKept(); // its points went into its tally: no tile to hand over
        const TRoundPos& key = cell.FKey;
        if (!started || key.ID != column.ID || key.X != column.X) {
            if (started)
                totalBefore(key.ID, key.X);
            started = true;
            column = key;
        }
        if (inMemory) {
            ASecond.ProcessList(cell, AGroup, &fresh);
            FCount -= cell.Count();
            cell.FreePoints();
        } else {
            TCoordDataList tile;
            tile.LoadFromFile(key, FPath);
            ASecond.ProcessList(tile, AGroup, &fresh);
        }
        for (TCoordDataList* c : fresh)
            pending.push_back({c, c->FKey.ID, lastColumn(c->FKey)});
        fresh.clear();
    }
    totalBefore(std::numeric_limits<int32_t>::max(), 0);
}

void TPCDownSample::Totalize(int AMode) {
    // Cells go out in runs of consecutive cells; each run reuses one tally
    // and writes only its own cells. The points' blocks are not given back
    // one by one: once every cell is totalled the whole pool is emptied.
    constexpr int64_t kRun = 2048;
    const int64_t n = static_cast<int64_t>(FCells.size());
    const int64_t runs = (n + kRun - 1) / kRun;
    const size_t repBase = FReps.size();
    FReps.resize(repBase + static_cast<size_t>(runs));
    try {
        ParallelFor(runs, 1, nullptr, [&](int64_t run) {
            TCoordDataList::TClassTally tally;
            const int64_t end = std::min(n, (run + 1) * kRun);
            // The run's cells without a representative get theirs from one array.
            size_t need = 0;
            for (int64_t i = run * kRun; i < end; ++i) {
                const TCoordDataList& c = FCells[static_cast<size_t>(i)];
                need += c.FCount > 0 && !c.FRep.load(std::memory_order_relaxed);
            }
            if (need > 0) {
                auto& reps = FReps[repBase + static_cast<size_t>(run)];
                reps = TRepArray(need);
                TCoordData* next = reps.get();
                for (int64_t i = run * kRun; i < end; ++i) {
                    TCoordDataList& c = FCells[static_cast<size_t>(i)];
                    if (c.FCount == 0 || c.FRep.load(std::memory_order_relaxed))
                        continue;
                    c.FRep.store(next++, std::memory_order_release);
                    c.FRepShared = true;
                }
            }
            for (int64_t i = run * kRun; i < end; ++i) {
                TCoordDataList& c = FCells[static_cast<size_t>(i)];
                if (FBucketsLive)
                    c.FBucket.N = 0;
                if (c.FCount == 0)
                    continue;
                c.TotalizeWith(AMode, tally);
                c.DropPoints();
            }
        });
    } catch (...) {
        // Cells dropped so far keep their blocks out of use until the pool
        // is emptied; the counts stay right.
        FCount = 0;
        for (size_t i = 0; i < FCells.size(); ++i)
            if (!FCells[i].Told())
                FCount += FCells[i].FCount;
        if (FBucketsLive) {
            // No buckets from here on: the cells keeping compact records
            // hold their heads' colour, flag and class again.
            for (size_t i = 0; i < FCells.size(); ++i) {
                TCoordDataList& c = FCells[i];
                if (c.FCount > 0 &&
                    (c.FTold == TCoordDataList::kCompact || c.FTold == TCoordDataList::kCompactThenWhole))
                    std::memcpy(&c.FAttributes, &c.Head(), 8);
            }
            FPool->CellsHoldAttributes = true;
        }
        FBucketsLive = false;
        throw;
    }
    FPool->Clear();
    for (auto& b : FBuckets)
        b.clear();
    FMaxBucket = 0;
    FCount = 0;
}

void TPCDownSample::TotalizeCells(const std::vector<TCoordDataList*>& ACells) {
    // The cells without a representative get theirs from one array (new
    // cells have none).
    TCoordData* next = nullptr;
    TCoordData* last = nullptr;
    for (TCoordDataList* c : ACells) {
        if (c->FCount == 0) {
            c->FreePoints();
            continue;
        }
        TCoordData* rep = c->FRep.load(std::memory_order_relaxed);
        if (!rep) {
            if (next == last) {
                const size_t n = ACells.size();
                next = FReps.emplace_back(n).get();
                last = next + n;
            }
            rep = next++;
            c->FRep.store(rep, std::memory_order_release);
            c->FRepShared = true;
        }
        const int mode = FTotalMode[c->FKey.ID & 1];
        if (c->FTold >= 0 && mode == c->FTold) {
            c->TotalizeToldInto(*rep);
        } else {
            c->TotalizeWithColourFlag(mode);
            if (!c->Told())
                FCount -= c->FCount;
        }
        c->FreePoints();
    }
}

} // namespace kel
