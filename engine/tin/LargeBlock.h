#pragma once
// Large blocks for records built in one go: mapped on 2 MiB boundaries with
// huge pages asked for and populated before use. Faulting in a few hundred
// megabytes 4 KiB at a time costs more than building the records in them;
// populated huge pages cost a tenth of that. Where the kernel cannot
// populate the mapping (older kernels) the pages fault in on first write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kel::largeblock {

inline constexpr size_t kHuge = size_t(2) << 20;

// A block of at least bytes, zero-filled; throws std::bad_alloc.
inline void* Map(size_t bytes) {
#ifdef __linux__
    const size_t len = (bytes + kHuge - 1) / kHuge * kHuge;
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
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    madvise(p, len, MADV_POPULATE_WRITE);
    return p;
#else
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        throw std::bad_alloc();
    return p;
#endif
}

inline void Unmap(void* p, size_t bytes) noexcept {
    if (!p)
        return;
#ifdef __linux__
    munmap(p, (bytes + kHuge - 1) / kHuge * kHuge);
#else
    (void)bytes;
    std::free(p);
#endif
}

// An array of trivially constructible T in one such block, unfilled by the
// caller's contract (the block itself is zero).
template <class T> class TBlockArray {
public:
    TBlockArray() = default;
    explicit TBlockArray(size_t n) : FN(n), FP(static_cast<T*>(Map(n * sizeof(T)))) {}
    TBlockArray(const TBlockArray&) = delete;
    TBlockArray& operator=(const TBlockArray&) = delete;
    TBlockArray(TBlockArray&& o) noexcept : FN(o.FN), FP(o.FP) {
        o.FP = nullptr;
        o.FN = 0;
    }
    TBlockArray& operator=(TBlockArray&& o) noexcept {
        if (this != &o) {
            Unmap(FP, FN * sizeof(T));
            FP = o.FP;
            FN = o.FN;
            o.FP = nullptr;
            o.FN = 0;
        }
        return *this;
    }
    ~TBlockArray() { Unmap(FP, FN * sizeof(T)); }
    T& operator[](size_t i) noexcept { return FP[i]; }
    const T& operator[](size_t i) const noexcept { return FP[i]; }
    T* data() noexcept { return FP; }
    size_t size() const noexcept { return FN; }

private:
    size_t FN = 0;
    T* FP = nullptr;
};

} // namespace kel::largeblock
