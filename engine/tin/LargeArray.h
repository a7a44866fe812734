#pragma once
// Allocator for large work arrays that are filled up to the capacity
// reserved for them: blocks of 2 MiB and more are mapped on their own with
// their pages populated at once (and huge pages asked for), which is cheaper
// than faulting in every 4 KiB page while hundreds of megabytes are filled.
// Smaller blocks come from the heap.
#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kel {

template <class T> struct TLargeArrayAllocator {
    using value_type = T;
    TLargeArrayAllocator() = default;
    template <class U> TLargeArrayAllocator(const TLargeArrayAllocator<U>&) noexcept {}
    static constexpr size_t kMapped = size_t(2) << 20;

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
#ifdef __linux__
        if (bytes >= kMapped) {
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                           -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            madvise(p, bytes, MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
#endif
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept {
#ifdef __linux__
        if (n * sizeof(T) >= kMapped) {
            munmap(p, n * sizeof(T));
            return;
        }
#endif
        std::free(p);
    }
    template <class U> bool operator==(const TLargeArrayAllocator<U>&) const noexcept {
        return true;
    }
    template <class U> bool operator!=(const TLargeArrayAllocator<U>&) const noexcept {
        return false;
    }
};

} // namespace kel
