#pragma once
// Large blocks for records built in one go: mapped on 2 MiB boundaries with
// huge pages asked for and populated before use. Faulting in a few hundred
// megabytes 4 KiB at a time costs more than building the records in them;
// populated huge pages cost a tenth of that. Where the kernel cannot
// populate the mapping (older kernels) the pages fault in on first write.
//
// A released block is kept for the next request instead of going back to
// the system at once (as the heap keeps small blocks): fresh pages must be
// cleared by the kernel, and on a virtual machine first touched by the host
// too, which costs more than the whole triangulation that fills them. Kept
// blocks are marked free-on-pressure, so that the kernel may take their
// pages back when memory runs short (a taken page comes back cleared on the
// next write); at most an eighth of the machine's memory is kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/sys/HugeMap.h"

namespace kel::largeblock {

using hugemap::kHuge;
using hugemap::RoundUp;

#ifdef __linux__
namespace detail {
struct TKept {
    std::mutex M;
    std::vector<std::pair<char*, size_t>> Blocks; // start, length (whole huge pages)
    size_t Bytes = 0;
    size_t Limit = 0;
};
// Never destroyed: blocks may be released from other static destructors.
inline TKept& Kept() {
    static TKept* k = [] {
        auto* r = new TKept;
        const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
        r->Limit = pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size) / 8 : 0;
        return r;
    }();
    return *k;
}
// The smallest kept block of at least len bytes, cut to len (the rest stays
// kept for a later request); null when none fits.
inline char* TakeKept(size_t len) {
    TKept& k = Kept();
    std::lock_guard<std::mutex> lock(k.M);
    size_t best = k.Blocks.size();
    for (size_t i = 0; i < k.Blocks.size(); ++i)
        if (k.Blocks[i].second >= len &&
            (best == k.Blocks.size() || k.Blocks[i].second < k.Blocks[best].second))
            best = i;
    if (best == k.Blocks.size())
        return nullptr;
    auto [p, have] = k.Blocks[best];
    if (have > len) {
        k.Blocks[best] = {p + len, have - len};
        k.Bytes -= len;
        return p;
    }
    k.Blocks[best] = k.Blocks.back();
    k.Blocks.pop_back();
    k.Bytes -= have;
    return p;
}
// Keeps [p, p + len), joined with the kept blocks right before and after
// it (the pieces of one cut block come together again); false when the
// record cannot grow.
inline bool Keep(TKept& k, char* p, size_t len) noexcept {
    for (size_t i = 0; i < k.Blocks.size();) {
        auto [q, qlen] = k.Blocks[i];
        if (q + qlen == p || p + len == q) {
            p = std::min(p, q);
            len += qlen;
            k.Blocks[i] = k.Blocks.back();
            k.Blocks.pop_back();
            k.Bytes -= qlen;
            i = 0;
            continue;
        }
        ++i;
    }
    try {
        k.Blocks.emplace_back(p, len);
    } catch (...) {
        return false;
    }
    k.Bytes += len;
    return true;
}
} // namespace detail

// Limit of kept bytes (for tests and for callers that want memory back at
// once: 0 releases every kept block); returns the previous limit.
inline size_t SetKeptLimit(size_t bytes) {
    detail::TKept& k = detail::Kept();
    std::lock_guard<std::mutex> lock(k.M);
    const size_t old = k.Limit;
    k.Limit = bytes;
    while (k.Bytes > k.Limit && !k.Blocks.empty()) {
        munmap(k.Blocks.back().first, k.Blocks.back().second);
        k.Bytes -= k.Blocks.back().second;
        k.Blocks.pop_back();
    }
    return old;
}

inline size_t KeptBytes() {
    detail::TKept& k = detail::Kept();
    std::lock_guard<std::mutex> lock(k.M);
    return k.Bytes;
}
#endif

// A fresh mapping of at least bytes (whole huge pages, unpopulated, zero),
// given back to the system by UnmapFresh: for blocks not worth keeping.
inline void* MapFresh(size_t bytes) {
#ifdef __linux__
    return hugemap::MapAligned(RoundUp(bytes ? bytes : 1));
#else
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        throw std::bad_alloc();
    return p;
#endif
}

inline void UnmapFresh(void* p, size_t bytes) noexcept {
#ifdef __linux__
    if (p)
        munmap(p, RoundUp(bytes ? bytes : 1));
#else
    (void)bytes;
    std::free(p);
#endif
}

// Makes the pages of [p, p + bytes) at once, in one call, rather than one
// fault at a time as they are first written: for room of tens of megabytes
// about to be filled, wherever it came from. Pages already there stay.
inline void Populate(void* p, size_t bytes) noexcept {
#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGE_SIZE));
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t lo = (a + page - 1) & ~(page - 1), hi = (a + bytes) & ~(page - 1);
    if (p && page > 0 && hi > lo)
        madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// A block of at least bytes whose content is unspecified (zero when fresh,
// the last user's data when kept); throws std::bad_alloc. Unpopulated, a
// fresh block's huge pages fault in one at a time on first write, so that
// a block filled only in part costs only the pages written.
inline void* Map(size_t bytes, bool populate = true) {
#ifdef __linux__
    const size_t len = RoundUp(bytes ? bytes : 1);
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    if (char* kept = detail::TakeKept(len)) {
        // Pages the kernel took back meanwhile are faulted in again.
        if (populate)
            madvise(kept, len, MADV_POPULATE_WRITE);
        return kept;
    }
    void* p = hugemap::MapAligned(len);
    if (populate)
        madvise(p, len, MADV_POPULATE_WRITE);
    return p;
#else
    (void)populate;
    return MapFresh(bytes);
#endif
}

// Releases a block of Map(bytes): kept for the next Map while the kept
// bytes stay within the limit, otherwise back to the system.
inline void Unmap(void* p, size_t bytes) noexcept {
    if (!p)
        return;
#ifdef __linux__
    const size_t len = RoundUp(bytes ? bytes : 1);
    detail::TKept& k = detail::Kept();
    {
        std::lock_guard<std::mutex> lock(k.M);
        if (k.Bytes + len <= k.Limit && detail::Keep(k, static_cast<char*>(p), len)) {
            madvise(p, len, MADV_FREE);
            return;
        }
    }
    munmap(p, len);
#else
    UnmapFresh(p, bytes);
#endif
}

// An array of trivially constructible T in one such block, unfilled: the
// caller writes every element before reading it. Arrays below half a huge
// page come from the heap instead, which serves small ones cheaper.
template <class T> class TBlockArray {
public:
    TBlockArray() = default;
    explicit TBlockArray(size_t n) : FN(n), FHeap(n * sizeof(T) < kHuge / 2) {
        if (FHeap) {
            FP = static_cast<T*>(std::malloc(n ? n * sizeof(T) : 1));
            if (!FP)
                throw std::bad_alloc();
        } else
            FP = static_cast<T*>(Map(n * sizeof(T)));
    }
    TBlockArray(const TBlockArray&) = delete;
    TBlockArray& operator=(const TBlockArray&) = delete;
    TBlockArray(TBlockArray&& o) noexcept : FN(o.FN), FP(o.FP), FHeap(o.FHeap) {
        o.FP = nullptr;
        o.FN = 0;
    }
    TBlockArray& operator=(TBlockArray&& o) noexcept {
        if (this != &o) {
            Release();
            FP = o.FP;
            FN = o.FN;
            FHeap = o.FHeap;
            o.FP = nullptr;
            o.FN = 0;
        }
        return *this;
    }
    ~TBlockArray() { Release(); }
    T& operator[](size_t i) noexcept { return FP[i]; }
    const T& operator[](size_t i) const noexcept { return FP[i]; }
    T* data() noexcept { return FP; }
    const T* data() const noexcept { return FP; }
    size_t size() const noexcept { return FN; }

private:
    void Release() noexcept {
        if (FHeap)
            std::free(FP);
        else
            Unmap(FP, FN * sizeof(T));
        FP = nullptr;
        FN = 0;
    }
    size_t FN = 0;
    T* FP = nullptr;
    bool FHeap = false;
};

// Allocator for containers that may grow large: blocks of MinMapped bytes
// and more are mapped on their own (unpopulated), smaller ones come from
// the heap. A few hundred megabytes then fault in a few hundred times
// rather than once every 4 KiB. Keep: a released mapping is kept for the
// next Map (Unmap); otherwise it goes back to the system at once, so that
// nothing of it outlives its container.
template <class T, size_t MinMapped = kHuge / 2, bool Keep = true> struct TBlockAllocator {
    using value_type = T;
    template <class U> struct rebind { using other = TBlockAllocator<U, MinMapped, Keep>; };
    TBlockAllocator() = default;
    template <class U> TBlockAllocator(const TBlockAllocator<U, MinMapped, Keep>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes >= MinMapped)
            return static_cast<T*>(Keep ? Map(bytes, false) : MapFresh(bytes));
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes < MinMapped)
            std::free(p);
        else if (Keep)
            Unmap(p, bytes);
        else
            UnmapFresh(p, bytes);
    }
    template <class U> bool operator==(const TBlockAllocator<U, MinMapped, Keep>&) const noexcept {
        return true;
    }
    template <class U> bool operator!=(const TBlockAllocator<U, MinMapped, Keep>&) const noexcept {
        return false;
    }
};

// A vector whose large blocks are mapped and kept (TBlockAllocator): the
// work arrays of a build made again and again take the pages the last one
// released, not fresh ones faulted in and cleared anew.
template <class T> using TBlockVector = std::vector<T, TBlockAllocator<T>>;

} // namespace kel::largeblock
