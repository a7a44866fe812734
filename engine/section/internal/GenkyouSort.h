#pragma once
// The sort of break points and sections shared by the existing-ground units.
#include "core/base/HoareSort.h"

#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace kel::genkyou_detail {

// The quicksort of lines and sections: elements compare by key, then by
// starting place; a descending sort reverses the whole comparison. Swap
// exchanges two elements; returns whether any element moved.
template <class Key, class SwapFn> inline bool PlaceSort(int32_t n, Key key, SwapFn swapEl, bool ascending) {
    if (n < 2)
        return false;
    std::vector<int32_t> place(static_cast<size_t>(n));
    std::iota(place.begin(), place.end(), 0);
    // Keys tie-break on the starting place, so the order is total and the
    // pivot is a (key, place) snapshot.
    struct Pivot {
        double key;
        int32_t place;
    };
    auto lessAsc = [](double ka, int32_t pa, double kb, int32_t pb) { return ka != kb ? ka < kb : pa < pb; };
    HoareSort(
        n,
        [&](int32_t k) {
            return Pivot{key(k), place[size_t(k)]};
        },
        [&](int32_t i, const Pivot& p) {
            return ascending ? lessAsc(key(i), place[size_t(i)], p.key, p.place)
                             : lessAsc(p.key, p.place, key(i), place[size_t(i)]);
        },
        [&](const Pivot& p, int32_t j) {
            return ascending ? lessAsc(p.key, p.place, key(j), place[size_t(j)])
                             : lessAsc(key(j), place[size_t(j)], p.key, p.place);
        },
        [&](int32_t a, int32_t b) {
            swapEl(a, b);
            std::swap(place[size_t(a)], place[size_t(b)]);
        });
    for (int32_t k = 0; k < n; ++k)
        if (place[size_t(k)] != k)
            return true;
    return false;
}

} // namespace kel::genkyou_detail
