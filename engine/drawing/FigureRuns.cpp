#include "engine/drawing/FigureRuns.h"

#include "engine/drawing/BrelFigure.h"
#include "platform/sys/Poison.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

namespace kel {

namespace {

using poison::Poison;
using poison::Unpoison;
#if defined(__SANITIZE_ADDRESS__)
// Poisoned bytes after every piece, so that a write past one is reported.
constexpr size_t kGap = 16;
#else
constexpr size_t kGap = 0;
#endif

constexpr size_t Round16(size_t n) noexcept {
    return (n + 15) / 16 * 16;
}

// Figures per run: about 1 MiB for triangles, so that a few figures kept
// of a surface keep little memory.
constexpr size_t kRunFigures = 4096;

// A run's allocation: this head, one state byte per figure (bit k: piece k
// not yet freed), then the figures, each its header, polyline record and
// points at 16-byte boundaries.
struct TRun {
    size_t Figures;
    size_t FigureSize;
    size_t PointsSize;
    size_t Live; // pieces not yet freed
    unsigned char* Begin;
    unsigned char* End;
    uint8_t* State() noexcept { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* State() const noexcept { return reinterpret_cast<const uint8_t*>(this + 1); }
};

constexpr size_t kRecordOffset = Round16(sizeof(THeader) + kGap);
constexpr size_t kPointsOffset = kRecordOffset + Round16(sizeof(TPolyLine) + kGap);
constexpr int kPieces = 3;

size_t PieceSizeOf(const TRun& r, int piece) noexcept {
    return piece == 0 ? sizeof(THeader) : piece == 1 ? sizeof(TPolyLine) : r.PointsSize;
}

unsigned char* PieceOf(const TRun& r, size_t figure, int piece) noexcept {
    const size_t offset = piece == 0 ? 0 : piece == 1 ? kRecordOffset : kPointsOffset;
    return r.Begin + figure * r.FigureSize + offset;
}

// The runs by address. Their bounds are kept masked, so that the leak
// checker sees a run as held only through the pieces the drawing holds.
constexpr uintptr_t kMask = 0x5a5a5a5a5a5a5a5aULL;
struct TEntry {
    uintptr_t MaskedBegin, MaskedEnd, MaskedRun;
    uintptr_t Begin() const noexcept { return MaskedBegin ^ kMask; }
};
// A lock held for a few steps only: a spin lock costs a fraction of a
// mutex on every free.
class TSpinLock {
public:
    void lock() noexcept {
        while (FHeld.exchange(true, std::memory_order_acquire))
            while (FHeld.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() noexcept { FHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> FHeld{false};
};
TSpinLock gLock;
std::vector<TEntry> gEntries;
// Bounds of every live run, read without the lock to pass other addresses.
std::atomic<uintptr_t> gLow{std::numeric_limits<uintptr_t>::max()}, gHigh{0};

[[noreturn]] void Fatal(const char* what, const void* p) noexcept {
    std::fprintf(stderr, "BrelFreeMem: %s (%p)\n", what, p);
    std::fflush(stderr);
    std::abort();
}

// With the lock held: the run found last (figures are mostly freed in the
// order they were made), masked as the entries.
uintptr_t gLastRun = kMask;

// With the lock held: the run holding p, or null.
TRun* FindRun(const void* p) noexcept {
    const auto a = reinterpret_cast<uintptr_t>(p);
    if (gLastRun != kMask) {
        auto* last = reinterpret_cast<TRun*>(gLastRun ^ kMask);
        if (a >= reinterpret_cast<uintptr_t>(last->Begin) && a < reinterpret_cast<uintptr_t>(last->End))
            return last;
    }
    auto it = std::upper_bound(gEntries.begin(), gEntries.end(), a,
                               [](uintptr_t x, const TEntry& e) { return x < e.Begin(); });
    if (it == gEntries.begin())
        return nullptr;
    --it;
    if (a >= (it->MaskedEnd ^ kMask))
        return nullptr;
    gLastRun = it->MaskedRun;
    return reinterpret_cast<TRun*>(it->MaskedRun ^ kMask);
}

bool MayBePiece(const void* p) noexcept {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return a >= gLow.load(std::memory_order_acquire) && a < gHigh.load(std::memory_order_acquire);
}

// With the lock held: figure and piece of p in r; piece -1 for an address
// inside a piece or between pieces.
int Locate(const TRun& r, const void* p, size_t& figure) noexcept {
    const size_t offset = static_cast<size_t>(static_cast<const unsigned char*>(p) - r.Begin);
    figure = offset / r.FigureSize;
    const size_t in = offset % r.FigureSize;
    return in == 0 ? 0 : in == kRecordOffset ? 1 : in == kPointsOffset ? 2 : -1;
}

// With the lock held: frees a live piece; true when the run is empty now
// (the caller releases it after unlocking).
bool FreeLocated(TRun& r, size_t figure, int piece) noexcept {
    r.State()[figure] = static_cast<uint8_t>(r.State()[figure] & ~(1u << piece));
    Poison(PieceOf(r, figure, piece), PieceSizeOf(r, piece));
    return --r.Live == 0;
}

// With the lock held: drops an empty run from the registry.
void Unregister(TRun* r) noexcept {
    const auto masked = reinterpret_cast<uintptr_t>(r) ^ kMask;
    gEntries.erase(std::find_if(gEntries.begin(), gEntries.end(),
                                [masked](const TEntry& e) { return e.MaskedRun == masked; }));
    if (gLastRun == masked)
        gLastRun = kMask;
    if (gEntries.empty()) {
        gLow.store(std::numeric_limits<uintptr_t>::max(), std::memory_order_release);
        gHigh.store(0, std::memory_order_release);
    }
}

void Release(TRun* r) noexcept {
    const size_t bytes = static_cast<size_t>(r->End - reinterpret_cast<unsigned char*>(r));
    Unpoison(r, bytes);
    std::free(r);
}

TRun* NewRun(size_t figures, size_t pointsSize) {
    const size_t figureSize = Round16(kPointsOffset + pointsSize + kGap);
    const size_t head = Round16(sizeof(TRun) + figures) + Round16(kGap);
    if (figures > (std::numeric_limits<size_t>::max() - head) / figureSize)
        throw std::bad_alloc();
    const size_t bytes = head + figures * figureSize;
    void* m = std::calloc(bytes, 1);
    if (!m)
        throw std::bad_alloc();
    auto* r = static_cast<TRun*>(m);
    r->Figures = figures;
    r->FigureSize = figureSize;
    r->PointsSize = pointsSize;
    r->Live = figures * kPieces;
    r->Begin = static_cast<unsigned char*>(m) + head;
    r->End = static_cast<unsigned char*>(m) + bytes;
    std::fill_n(r->State(), figures, static_cast<uint8_t>((1u << kPieces) - 1));
    if (kGap) {
        Poison(r->Begin - Round16(kGap), Round16(kGap));
        for (size_t i = 0; i < figures; ++i) {
            unsigned char* f = r->Begin + i * figureSize;
            Poison(f + sizeof(THeader), kRecordOffset - sizeof(THeader));
            Poison(f + kRecordOffset + sizeof(TPolyLine), kPointsOffset - kRecordOffset - sizeof(TPolyLine));
            Poison(f + kPointsOffset + pointsSize, figureSize - kPointsOffset - pointsSize);
        }
    }
    return r;
}

} // namespace

void NewPolyFigures(uint32_t kind, int32_t points, size_t count, std::vector<THeader*>& out) {
    if (count == 0)
        return;
    if (points < 0)
        points = 0;
    // As BrelAllocArray: a block of one byte for no points.
    const size_t pointsSize = std::max<size_t>(static_cast<size_t>(points) * sizeof(TPointX), 1);
    out.reserve(out.size() + count);
    std::vector<TRun*> runs;
    runs.reserve((count + kRunFigures - 1) / kRunFigures);
    try {
        for (size_t done = 0; done < count; done += kRunFigures)
            runs.push_back(NewRun(std::min(kRunFigures, count - done), pointsSize));
        std::lock_guard<TSpinLock> lock(gLock);
        gEntries.reserve(gEntries.size() + runs.size());
    } catch (...) {
        for (TRun* r : runs)
            Release(r);
        throw;
    }
    {
        std::lock_guard<TSpinLock> lock(gLock);
        for (TRun* r : runs) {
            const TEntry e{reinterpret_cast<uintptr_t>(r->Begin) ^ kMask,
                           reinterpret_cast<uintptr_t>(r->End) ^ kMask,
                           reinterpret_cast<uintptr_t>(r) ^ kMask};
            gEntries.insert(
                std::upper_bound(gEntries.begin(), gEntries.end(), e,
                                 [](const TEntry& a, const TEntry& b) { return a.Begin() < b.Begin(); }),
                e);
            gLow.store(std::min(gLow.load(std::memory_order_relaxed), reinterpret_cast<uintptr_t>(r->Begin)),
                       std::memory_order_release);
            gHigh.store(std::max(gHigh.load(std::memory_order_relaxed), reinterpret_cast<uintptr_t>(r->End)),
                        std::memory_order_release);
        }
    }
    for (TRun* r : runs)
        for (size_t i = 0; i < r->Figures; ++i) {
            auto* h = reinterpret_cast<THeader*>(PieceOf(*r, i, 0));
            auto* pl = reinterpret_cast<TPolyLine*>(PieceOf(*r, i, 1));
            pl->nN = points;
            pl->lpPoint = reinterpret_cast<TPointX*>(PieceOf(*r, i, 2));
            h->nType = kind;
            h->lpData = pl;
            out.push_back(h);
        }
}

namespace {

// With the lock held on the run holding p: free(run, figure, piece of p
// or -1) frees pieces and says whether it did, and whether the run is
// empty now (it is then released after unlocking). False for no piece.
enum class TFreed { No, Yes, Last };
template <class F> bool FreeInRun(const void* p, F&& free) noexcept {
    if (!MayBePiece(p))
        return false;
    TRun* empty = nullptr;
    {
        std::lock_guard<TSpinLock> lock(gLock);
        TRun* r = FindRun(p);
        if (!r)
            return false;
        size_t figure = 0;
        const int piece = Locate(*r, p, figure);
        const TFreed freed = free(*r, figure, piece);
        if (freed == TFreed::No)
            return false;
        if (freed == TFreed::Last) {
            Unregister(r);
            empty = r;
        }
    }
    if (empty)
        Release(empty);
    return true;
}

} // namespace

namespace figure_runs {

bool FreePiece(void* p) noexcept {
    return FreeInRun(p, [p](TRun& r, size_t figure, int piece) {
        if (piece < 0)
            Fatal("an address inside a block", p);
        if (!(r.State()[figure] & (1u << piece)))
            Fatal("a block freed twice", p);
        return FreeLocated(r, figure, piece) ? TFreed::Last : TFreed::Yes;
    });
}

bool FreeFigure(THeader* h, int& pieces) noexcept {
    const bool freed = FreeInRun(h, [h](TRun& r, size_t figure, int piece) {
        // Anything else goes the general way, piece by piece (which reports
        // misuse).
        if (piece != 0 || r.State()[figure] != (1u << kPieces) - 1)
            return TFreed::No;
        if ((h->nType != BREL_POLYGON && h->nType != BREL_POLYLINE) || h->lpSubHeader || h->SFigLocList ||
            h->lpData != PieceOf(r, figure, 1) ||
            static_cast<TPolyLine*>(h->lpData)->lpPoint != reinterpret_cast<TPointX*>(PieceOf(r, figure, 2)))
            return TFreed::No;
        bool last = false;
        for (int k = 0; k < kPieces; ++k)
            last = FreeLocated(r, figure, k);
        return last ? TFreed::Last : TFreed::Yes;
    });
    if (freed)
        pieces = kPieces;
    return freed;
}

size_t PieceSize(const void* p) noexcept {
    if (!MayBePiece(p))
        return 0;
    std::lock_guard<TSpinLock> lock(gLock);
    const TRun* r = FindRun(p);
    if (!r)
        return 0;
    size_t figure = 0;
    const int piece = Locate(*r, p, figure);
    if (piece < 0)
        Fatal("an address inside a block", p);
    if (!(r->State()[figure] & (1u << piece)))
        Fatal("a freed block", p);
    return PieceSizeOf(*r, piece);
}

size_t LiveRuns() noexcept {
    std::lock_guard<TSpinLock> lock(gLock);
    return gEntries.size();
}

} // namespace figure_runs
} // namespace kel
