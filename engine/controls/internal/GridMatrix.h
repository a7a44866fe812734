#pragma once
// Line operations over a row-major matrix of any element type: the grid's
// texts, cell type words and control records move with the same code.
// Out-of-range lines change nothing; deletions past the end are cut there.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel::gridmatrix {

template <class T>
inline void ResizeCols(std::vector<T>& m, int32_t& cols, int32_t rows, int32_t n,
                       const std::function<T(const T&)>& fill) {
    if (n < 0)
        n = 0;
    if (n == cols)
        return;
    std::vector<T> out(static_cast<size_t>(n) * rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < n; ++c) {
            if (c < cols)
                out[size_t(r) * n + c] = m[size_t(r) * cols + c];
            else if (cols > 0)
                out[size_t(r) * n + c] = fill(m[size_t(r) * cols + cols - 1]);
        }
    m.swap(out);
    cols = n;
}

template <class T> inline void ResizeRows(std::vector<T>& m, int32_t cols, int32_t& rows, int32_t n) {
    if (n < 0)
        n = 0;
    if (n == rows)
        return;
    const int32_t old = rows;
    m.resize(static_cast<size_t>(n) * cols);
    if (old > 0)
        for (int32_t r = old; r < n; ++r)
            std::copy_n(m.begin() + size_t(old - 1) * cols, cols, m.begin() + size_t(r) * cols);
    rows = n;
}

template <class T>
inline void InsertRows(std::vector<T>& m, int32_t cols, int32_t& rows, int32_t at, int32_t n,
                       const std::function<T(const T&)>& fill) {
    if (n <= 0)
        return;
    at = std::clamp(at, 0, rows);
    const int32_t src = std::min(at, rows - 1);
    std::vector<T> line;
    if (src >= 0)
        line.assign(m.begin() + size_t(src) * cols, m.begin() + size_t(src + 1) * cols);
    for (auto& e : line)
        e = fill(e);
    if (line.empty())
        line.assign(cols, T{});
    m.insert(m.begin() + size_t(at) * cols, size_t(n) * cols, T{});
    for (int32_t k = 0; k < n; ++k)
        std::copy(line.begin(), line.end(), m.begin() + size_t(at + k) * cols);
    rows += n;
}

template <class T>
inline void DeleteRows(std::vector<T>& m, int32_t cols, int32_t& rows, int32_t at, int32_t n) {
    if (n <= 0 || at < 0 || at >= rows)
        return;
    n = std::min(n, rows - at);
    m.erase(m.begin() + size_t(at) * cols, m.begin() + size_t(at + n) * cols);
    rows -= n;
}

template <class T>
inline void InsertCols(std::vector<T>& m, int32_t& cols, int32_t rows, int32_t at, int32_t n,
                       const std::function<T(const T&)>& fill) {
    if (n <= 0)
        return;
    at = std::clamp(at, 0, cols);
    const int32_t nc = cols + n;
    std::vector<T> out(size_t(nc) * rows);
    for (int32_t r = 0; r < rows; ++r) {
        const T* row = m.data() + size_t(r) * cols;
        T* o = out.data() + size_t(r) * nc;
        for (int32_t c = 0; c < at; ++c)
            o[c] = row[c];
        const T seed = cols > 0 ? fill(row[std::min(at, cols - 1)]) : T{};
        for (int32_t k = 0; k < n; ++k)
            o[at + k] = seed;
        for (int32_t c = at; c < cols; ++c)
            o[c + n] = row[c];
    }
    m.swap(out);
    cols = nc;
}

template <class T>
inline void DeleteCols(std::vector<T>& m, int32_t& cols, int32_t rows, int32_t at, int32_t n) {
    if (n <= 0 || at < 0 || at >= cols)
        return;
    n = std::min(n, cols - at);
    const int32_t nc = cols - n;
    std::vector<T> out(size_t(nc) * rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0, o = 0; c < cols; ++c)
            if (c < at || c >= at + n)
                out[size_t(r) * nc + o++] = m[size_t(r) * cols + c];
    m.swap(out);
    cols = nc;
}

template <class T> inline void SwapRows(std::vector<T>& m, int32_t cols, int32_t rows, int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= rows || b >= rows)
        return;
    std::swap_ranges(m.begin() + size_t(a) * cols, m.begin() + size_t(a + 1) * cols,
                     m.begin() + size_t(b) * cols);
}

template <class T> inline void SwapCols(std::vector<T>& m, int32_t cols, int32_t rows, int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= cols || b >= cols)
        return;
    for (int32_t r = 0; r < rows; ++r)
        std::swap(m[size_t(r) * cols + a], m[size_t(r) * cols + b]);
}

template <class T>
inline void MoveRows(std::vector<T>& m, int32_t cols, int32_t rows, int32_t from, int32_t to) {
    if (from == to || from < 0 || to < 0 || from >= rows || to >= rows)
        return;
    auto b = m.begin();
    if (from < to)
        std::rotate(b + size_t(from) * cols, b + size_t(from + 1) * cols, b + size_t(to + 1) * cols);
    else
        std::rotate(b + size_t(to) * cols, b + size_t(from) * cols, b + size_t(from + 1) * cols);
}

template <class T>
inline void MoveCols(std::vector<T>& m, int32_t cols, int32_t rows, int32_t from, int32_t to) {
    if (from == to || from < 0 || to < 0 || from >= cols || to >= cols)
        return;
    for (int32_t r = 0; r < rows; ++r) {
        auto b = m.begin() + size_t(r) * cols;
        if (from < to)
            std::rotate(b + from, b + from + 1, b + to + 1);
        else
            std::rotate(b + to, b + from, b + from + 1);
    }
}

} // namespace kel::gridmatrix
