#pragma once
// The row arrays of the width records are plain zero-filled heap blocks that
// their record owns (the alignment library reads them in place), so they are
// allocated, resized and freed through these few helpers only.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kel {

// n zeroed elements; nullptr for n == 0.
template <class T>
T* OfkAlloc(std::size_t n) {
    if (n == 0)
        return nullptr;
    void* p = std::calloc(n, sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

// Resizes p from oldN to newN elements, keeping the first min(oldN, newN)
// and zero-filling the rest; newN == 0 frees the block.
template <class T>
void OfkResize(T*& p, std::size_t oldN, std::size_t newN) {
    if (newN == 0) {
        std::free(p);
        p = nullptr;
        return;
    }
    if (newN > static_cast<std::size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    void* q = std::realloc(p, newN * sizeof(T));
    if (!q)
        throw std::bad_alloc();
    p = static_cast<T*>(q);
    if (newN > oldN)
        std::memset(static_cast<void*>(p + (p ? oldN : 0)), 0, (newN - oldN) * sizeof(T));
}

template <class T>
void OfkFree(T*& p) noexcept {
    std::free(p);
    p = nullptr;
}

// A copy of n elements of src (nullptr when n == 0 or src is nullptr).
template <class T>
T* OfkDup(const T* src, std::size_t n) {
    T* p = OfkAlloc<T>(src ? n : 0);
    if (p)
        std::memcpy(static_cast<void*>(p), src, n * sizeof(T));
    return p;
}

} // namespace kel
