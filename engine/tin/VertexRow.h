/*
 * Keeps pointers behind one data pointer that aims either at slots inside the object or at a heap
 * array, so element access has no branch on where they lie. Appending, reserving and resizing
 * upwards share one growing step that moves the pointers to a larger heap array; shrinking
 * operations only lower the count. Because a row can point into itself, copying is disabled and
 * contents change hands through swap. Pointers, iterators and spans taken from a row stop being
 * valid when it grows.
 */
#pragma once
// The vertex addresses of a vertex list: up to kInline of them inside the
// row itself, more in one heap block. A face loop of a triangle or a
// quadrilateral needs no heap block of its own (slope files hold millions
// of such loops); a surface's list of millions of vertices is one block as
// a vector's is. The interface is the part of std::vector the lists use,
// with plain pointers as iterators.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kel {

class TVertexItem;

class TVertexRow {
public:
    using value_type = TVertexItem*;
    using iterator = TVertexItem**;
    using const_iterator = TVertexItem* const*;
    static constexpr std::uint32_t kInline = 4;

    TVertexRow() noexcept = default;
    ~TVertexRow() { Free(); }
    // A memberwise copy would aim FData at the other row's inline slots or make two rows free one
    // block. Declaring these also leaves the class without a move, so contents are handed over
    // with swap.
    TVertexRow(const TVertexRow&) = delete;
    TVertexRow& operator=(const TVertexRow&) = delete;

    std::size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    std::size_t capacity() const noexcept { return FCap; }
    TVertexItem** data() noexcept { return FData; }
    TVertexItem* const* data() const noexcept { return FData; }
    iterator begin() noexcept { return FData; }
    iterator end() noexcept { return FData + FSize; }
    const_iterator begin() const noexcept { return FData; }
    const_iterator end() const noexcept { return FData + FSize; }
    TVertexItem*& operator[](std::size_t i) noexcept { return FData[i]; }
    TVertexItem* operator[](std::size_t i) const noexcept { return FData[i]; }
    TVertexItem*& at(std::size_t i) {
        if (i >= FSize)
            OutOfRange(i);
        return FData[i];
    }
    TVertexItem* at(std::size_t i) const {
        if (i >= FSize)
            OutOfRange(i);
        return FData[i];
    }
    TVertexItem*& front() noexcept { return FData[0]; }
    TVertexItem*& back() noexcept { return FData[FSize - 1]; }
    TVertexItem* front() const noexcept { return FData[0]; }
    TVertexItem* back() const noexcept { return FData[FSize - 1]; }
    operator std::span<TVertexItem* const>() const noexcept { return {FData, FSize}; }
    std::vector<TVertexItem*> ToVector() const { return {begin(), end()}; }

    void reserve(std::size_t n) {
        if (n > FCap)
            Grow(n);
    }
    void push_back(TVertexItem* v) {
        // Capacity goes 4, 8, 16 and so on. The product is formed in std::size_t so that it does
        // not wrap at 32 bits before Grow checks it.
        if (FSize == FCap)
            Grow(std::size_t{2} * FCap);
        FData[FSize++] = v;
    }
    void pop_back() noexcept { --FSize; }
    void clear() noexcept { FSize = 0; }
    void resize(std::size_t n, TVertexItem* v = nullptr) {
        reserve(n);
        for (std::size_t i = FSize; i < n; ++i)
            FData[i] = v;
        FSize = static_cast<std::uint32_t>(n);
    }
    // at must point to an element, not to end(): with 5 elements and i = 1, the 3 after it move
    // down.
    iterator erase(const_iterator at) noexcept {
        const auto i = static_cast<std::size_t>(at - FData);
        std::memmove(FData + i, FData + i + 1, (FSize - i - 1) * sizeof(TVertexItem*));
        --FSize;
        return FData + i;
    }
    iterator insert(const_iterator at, TVertexItem* v) {
        // The index is taken first because push_back may move the block and leave at dangling.
        // Inserting v at 1 into a, b, c gives a, b, c, v, and the rotation a, v, b, c.
        const auto i = static_cast<std::size_t>(at - FData);
        push_back(v);
        std::rotate(FData + i, FData + FSize - 1, FData + FSize);
        return FData + i;
    }
    // Needs iterators that can be walked twice, once for the distance and once for the copy.
    // Clearing first keeps Grow from copying pointers about to be overwritten.
    template <class It> void assign(It first, It last) {
        clear();
        reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            FData[FSize++] = *first;
    }
    // Exchanges the contents; the inline parts are copied.
    void swap(TVertexRow& o) noexcept;

    bool operator==(const TVertexRow& o) const noexcept {
        return std::equal(begin(), end(), o.begin(), o.end());
    }
    bool operator==(const std::vector<TVertexItem*>& o) const noexcept {
        return std::equal(begin(), end(), o.begin(), o.end());
    }

private:
    bool OnHeap() const noexcept { return FData != FInline; }
    void Free() noexcept {
        if (OnHeap())
            delete[] FData;
    }
    void Grow(std::size_t n);
    [[noreturn]] static void OutOfRange(std::size_t i);

    TVertexItem** FData = FInline;
    std::uint32_t FSize = 0, FCap = kInline;
    TVertexItem* FInline[kInline];
};

inline void TVertexRow::Grow(std::size_t n) {
    if (n > UINT32_MAX)
        throw std::length_error("TVertexRow: more than 2^32 vertices");
    // Allocated before the old block is freed, so if new throws the row is unchanged.
    auto* p = new TVertexItem*[n];
    if (FSize > 0)
        std::memcpy(p, FData, FSize * sizeof(TVertexItem*));
    Free();
    FData = p;
    FCap = static_cast<std::uint32_t>(n);
}

inline void TVertexRow::OutOfRange(std::size_t i) {
    throw std::out_of_range("TVertexRow: index " + std::to_string(i) + " out of range");
}

inline void TVertexRow::swap(TVertexRow& o) noexcept {
    if (OnHeap() && o.OnHeap()) {
        std::swap(FData, o.FData);
    } else if (!OnHeap() && !o.OnHeap()) {
        std::swap(FInline, o.FInline);
    } else {
        TVertexRow& h = OnHeap() ? *this : o; // the one on the heap
        TVertexRow& s = OnHeap() ? o : *this; // the one inline
        TVertexItem** heap = h.FData;
        // The inline slots are copied before that row's FData takes the heap block. Each FData
        // must end up at its own FInline or at a block, never at the other row's slots.
        std::memcpy(h.FInline, s.FInline, sizeof s.FInline);
        h.FData = h.FInline;
        s.FData = heap;
    }
    std::swap(FSize, o.FSize);
    std::swap(FCap, o.FCap);
}

} // namespace kel
