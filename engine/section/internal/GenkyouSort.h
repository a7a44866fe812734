#pragma once
// The sort of break points and sections shared by the existing-ground units.
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace kel::genkyou_detail {

// The quicksort of lines and sections: elements compare by key, then by
// starting place; a descending sort reverses the whole comparison. Swap
// exchanges two elements; returns whether any element moved.
template <class Key, class SwapFn>
inline bool PlaceSort(int32_t n, Key key, SwapFn swapEl, bool ascending) {
    if (n < 2)
        return false;
    std::vector<int32_t> place(static_cast<size_t>(n));
    std::iota(place.begin(), place.end(), 0);
    auto lessAsc = [&](int32_t a, int32_t b) {
        const double ka = key(a), kb = key(b);
        return ka != kb ? ka < kb : place[size_t(a)] < place[size_t(b)];
    };
    auto less = [&](int32_t a, int32_t b) { return ascending ? lessAsc(a, b) : lessAsc(b, a); };
    auto exch = [&](int32_t a, int32_t b) {
        if (a == b)
            return;
        swapEl(a, b);
        std::swap(place[size_t(a)], place[size_t(b)]);
    };
    // Iterative Hoare partition with the middle element as pivot, the pivot
    // followed through the exchanges.
    std::vector<std::pair<int32_t, int32_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        auto [lo, hi] = stack.back();
        stack.pop_back();
        while (lo < hi) {
            int32_t i = lo, j = hi, p = (lo + hi) / 2;
            while (i <= j) {
                while (less(i, p))
                    ++i;
                while (less(p, j))
                    --j;
                if (i <= j) {
                    exch(i, j);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            }
            // Smaller part first on the loop, larger on the stack.
            if (j - lo < hi - i) {
                if (i < hi)
                    stack.push_back({i, hi});
                hi = j;
            } else {
                if (lo < j)
                    stack.push_back({lo, j});
                lo = i;
            }
        }
    }
    for (int32_t k = 0; k < n; ++k)
        if (place[size_t(k)] != k)
            return true;
    return false;
}


} // namespace kel::genkyou_detail
