#pragma once
// Stable LSD radix sort of records by their 64-bit `key`, eleven bits a pass,
// for the strip sweeps of the clipping facade and the polyline crossing test.
#include "core/base/OrderedBits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::radixsort {

// Sorts `items` by key. `varying` holds every bit in which two keys may
// differ (the OR of keys counted from 0, or lowest ^ highest): digits above
// it are shared by all keys and skipped. `tmp` is scratch.
template <class T> void SortByKey(std::vector<T>& items, std::vector<T>& tmp, uint64_t varying) {
    constexpr int kBits = 11;
    constexpr size_t kBuckets = size_t(1) << kBits;
    tmp.resize(items.size());
    std::vector<uint32_t> count(kBuckets);
    for (int shift = 0; shift < 64 && (varying >> shift) != 0; shift += kBits) {
        std::fill(count.begin(), count.end(), 0);
        for (const T& q : items)
            ++count[(q.key >> shift) & (kBuckets - 1)];
        uint32_t sum = 0;
        for (auto& c : count) {
            const uint32_t t = c;
            c = sum;
            sum += t;
        }
        for (const T& q : items)
            tmp[count[(q.key >> shift) & (kBuckets - 1)]++] = q;
        items.swap(tmp);
    }
}

} // namespace kel::radixsort
