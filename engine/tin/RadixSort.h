#pragma once
// Stable LSD radix sort of (key, index) records by a 64-bit key, for the
// large sorts of triangulation; doubles map to keys in their exact order
// through OrderedBits.
#include "core/base/OrderedBits.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kel::tinsort {

struct TKeyIdx {
    uint64_t key;
    uint32_t idx;
};

inline void SortByKey(std::vector<TKeyIdx>& a) {
    const size_t n = a.size();
    if (n < 2)
        return;
    constexpr int kBits = 16, kPasses = 4;
    constexpr size_t kBuckets = size_t(1) << kBits;
    std::vector<std::array<uint32_t, kPasses>> hist(kBuckets, std::array<uint32_t, kPasses>{});
    for (const TKeyIdx& r : a)
        for (int p = 0; p < kPasses; ++p)
            ++hist[(r.key >> (p * kBits)) & (kBuckets - 1)][static_cast<size_t>(p)];
    std::vector<TKeyIdx> tmp(n);
    std::vector<uint32_t> pos(kBuckets);
    for (int p = 0; p < kPasses; ++p) {
        // A digit shared by every key leaves the order as it is.
        if (hist[(a[0].key >> (p * kBits)) & (kBuckets - 1)][static_cast<size_t>(p)] == n)
            continue;
        uint32_t sum = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            pos[b] = sum;
            sum += hist[b][static_cast<size_t>(p)];
        }
        for (const TKeyIdx& r : a)
            tmp[pos[(r.key >> (p * kBits)) & (kBuckets - 1)]++] = r;
        a.swap(tmp);
    }
}

} // namespace kel::tinsort
