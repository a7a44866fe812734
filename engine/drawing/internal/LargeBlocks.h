#pragma once
// Working blocks of the clipping that run to megabytes (grid paths, corner
// and side lists, crossings, walks, result points). The kernel maps a fresh
// block a page at a time as it is first written, and at millions of points
// those faults cost more than the clipping itself. The whole huge pages
// inside such a block are advised to take the system's transparent huge
// pages, so that the kernel maps them a huge page at a time. What the blocks
// hold, their size and the memory they take stay as they are; where the
// system has no such pages the advice is ignored.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace kel::clipping {

inline constexpr size_t kHugePage = size_t(1) << 21;

// Advises the whole huge pages inside [p, p + bytes) (none in a block
// smaller than one).
inline void AdviseHugePages(const void* p, size_t bytes) {
    if (bytes < kHugePage)
        return;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t lo = (a + kHugePage - 1) & ~(kHugePage - 1), hi = (a + bytes) & ~(kHugePage - 1);
    if (hi > lo)
        madvise(reinterpret_cast<void*>(lo), hi - lo,
                MADV_HUGEPAGE); // advice only: a refusal changes nothing
}

// Room for n elements in v; a new block advised as above.
template <class V> void ReserveLarge(V& v, size_t n) {
    if (n <= v.capacity())
        return;
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(*v.data()));
}

// v resized to n elements (new ones value-initialised, or x), in a block
// advised as above.
template <class V> void ResizeLarge(V& v, size_t n) {
    ReserveLarge(v, n);
    v.resize(n);
}
template <class V, class T> void AssignLarge(V& v, size_t n, const T& x) {
    ReserveLarge(v, n);
    v.assign(n, x);
}

// Room for one more element in v, the block doubled as push_back would.
template <class V> void GrowLarge(V& v) {
    if (v.size() == v.capacity())
        ReserveLarge(v, v.size() < 8 ? 16 : 2 * v.size());
}

} // namespace kel::clipping
