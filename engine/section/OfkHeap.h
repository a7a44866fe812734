#pragma once
// The row arrays of the width records are plain zero-filled heap blocks that
// their record owns (the alignment library reads them in place), so they are
// allocated, resized and freed through these few helpers only. The records
// are packed, so their pointer fields are never bound to references: the
// helpers take and return pointers by value.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kel {

// n zeroed elements; nullptr for n == 0.
template <class T> T* OfkAlloc(std::size_t n) {
    if (n == 0)
        return nullptr;
    void* p = std::calloc(n, sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

// Resizes p from oldN to newN elements, keeping the first min(oldN, newN)
// and zero-filling the rest; newN == 0 frees the block.
template <class T> void OfkResize(T*& p, std::size_t oldN, std::size_t newN) {
    if (newN == 0) {
        std::free(p);
        p = nullptr;
        return;
    }
    if (newN > static_cast<std::size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    if (!p)
        oldN = 0;
    void* q = std::realloc(p, newN * sizeof(T));
    if (!q)
        throw std::bad_alloc();
    p = static_cast<T*>(q);
    if (newN > oldN)
        std::memset(static_cast<void*>(p + oldN), 0, (newN - oldN) * sizeof(T));
}

template <class T> void OfkFree(T*& p) noexcept {
    std::free(p);
    p = nullptr;
}

// A copy of n elements of src (nullptr when n == 0 or src is nullptr).
template <class T> T* OfkDup(const T* src, std::size_t n) {
    T* p = OfkAlloc<T>(src ? n : 0);
    if (p)
        std::memcpy(static_cast<void*>(p), src, n * sizeof(T));
    return p;
}

// --- row tables: rows of `stride` elements ---

template <class T> T* RowsResize(T* p, std::size_t oldRows, std::size_t newRows, std::size_t stride) {
    OfkResize(p, oldRows * stride, newRows * stride);
    return p;
}

// One zeroed row inserted before row `at` (at == rows appends).
template <class T> T* RowsInsert(T* p, std::size_t rows, std::size_t stride, std::size_t at) {
    if (stride == 0)
        return p;
    OfkResize(p, rows * stride, (rows + 1) * stride);
    std::memmove(static_cast<void*>(p + (at + 1) * stride), p + at * stride,
                 (rows - at) * stride * sizeof(T));
    std::memset(static_cast<void*>(p + at * stride), 0, stride * sizeof(T));
    return p;
}

template <class T> T* RowsDelete(T* p, std::size_t rows, std::size_t stride, std::size_t at) {
    if (stride == 0 || !p)
        return p;
    std::memmove(static_cast<void*>(p + at * stride), p + (at + 1) * stride,
                 (rows - at - 1) * stride * sizeof(T));
    OfkResize(p, rows * stride, (rows - 1) * stride);
    return p;
}

template <class T> void RowsSwap(T* p, std::size_t stride, std::size_t i, std::size_t j) {
    if (!p || i == j)
        return;
    for (std::size_t c = 0; c < stride; ++c) {
        T t = p[i * stride + c];
        p[i * stride + c] = p[j * stride + c];
        p[j * stride + c] = t;
    }
}

template <class T> void RowsReverse(T* p, std::size_t rows, std::size_t stride) {
    for (std::size_t i = 0; i < rows / 2; ++i)
        RowsSwap(p, stride, i, rows - 1 - i);
}

// Inserts a zeroed column at `col` into every row (stride grows by one).
template <class T> T* ColumnInsert(T* p, std::size_t rows, std::size_t stride, std::size_t col) {
    T* q = OfkAlloc<T>(rows * (stride + 1));
    for (std::size_t r = 0; r < rows && p; ++r) {
        for (std::size_t c = 0; c < col; ++c)
            q[r * (stride + 1) + c] = p[r * stride + c];
        for (std::size_t c = col; c < stride; ++c)
            q[r * (stride + 1) + c + 1] = p[r * stride + c];
    }
    std::free(p);
    return q;
}

// Removes column `col` from every row (stride shrinks by one).
template <class T> T* ColumnDelete(T* p, std::size_t rows, std::size_t stride, std::size_t col) {
    T* q = OfkAlloc<T>(rows * (stride - 1));
    for (std::size_t r = 0; r < rows && p; ++r)
        for (std::size_t c = 0, d = 0; c < stride; ++c)
            if (c != col)
                q[r * (stride - 1) + d++] = p[r * stride + c];
    std::free(p);
    return q;
}

} // namespace kel
