#pragma once
// Fresh anonymous mappings on 2 MiB boundaries with huge pages asked for
// (not populated): large tables and blocks fault in a huge page at a time
// instead of 4 KiB at a time.
#include <cstddef>
#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kel::hugemap {

inline constexpr size_t kHuge = size_t(2) << 20;

inline size_t RoundUp(size_t bytes) {
    return (bytes + kHuge - 1) / kHuge * kHuge;
}

#ifdef __linux__

// A fresh mapping of len bytes (a whole number of huge pages) starting on a
// 2 MiB boundary, zero-filled; throws std::bad_alloc. munmap(p, len) frees it.
inline void* MapAligned(size_t len) {
    void* raw = mmap(nullptr, len + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    // Trim to a 2 MiB aligned start, so that every page of it can be huge.
    const uintptr_t r = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t a = (r + kHuge - 1) & ~(uintptr_t(kHuge) - 1);
    if (a > r)
        munmap(raw, a - r);
    if (r + kHuge > a)
        munmap(reinterpret_cast<void*>(a + len), r + kHuge - a);
    void* p = reinterpret_cast<void*>(a);
    madvise(p, len, MADV_HUGEPAGE);
    return p;
}

#endif

} // namespace kel::hugemap
