#pragma once
// In-place iterative quicksort over indexed elements: Hoare partition around a
// snapshot of the middle element, the smaller part first and the larger on an
// explicit stack (depth O(log n), no recursion). The element order it leaves
// equal keys in is part of some stored results, so callers that depend on it
// keep this exact partition sequence.
#include <cstdint>
#include <utility>
#include <vector>

namespace kel {

// pivotAt(k) returns a value snapshot of element k; before(i, p) tells whether
// element i sorts before the pivot p, after(p, j) whether p sorts before
// element j; swapAt(i, j) exchanges two distinct elements.
template <class PivotAt, class Before, class After, class SwapAt>
void HoareSort(int32_t n, PivotAt pivotAt, Before before, After after, SwapAt swapAt) {
    if (n < 2)
        return;
    std::vector<std::pair<int32_t, int32_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        auto [lo, hi] = stack.back();
        stack.pop_back();
        while (lo < hi) {
            int32_t i = lo, j = hi;
            const auto p = pivotAt(lo + (hi - lo) / 2);
            do {
                while (before(i, p))
                    ++i;
                while (after(p, j))
                    --j;
                if (i <= j) {
                    if (i != j)
                        swapAt(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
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
}

} // namespace kel
