#pragma once
// Stable LSD radix sort of (key, index) records by a 64-bit key, for the
// large sorts of triangulation; doubles map to keys in their exact order
// through OrderedBits.
#include "core/base/OrderedBits.h"
#include "platform/sys/LargeBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::tinsort {

struct TKeyIdx {
    uint64_t key;
    uint32_t idx;
};

// A list of keys for a large sort whose room comes from the kept large
// blocks (platform/sys/LargeBlock.h): a sort after the release of a
// surface takes the memory that surface gave back instead of fresh pages.
using TKeyList = largeblock::TBlockVector<TKeyIdx>;

// Only the bits in which the keys differ are sorted on, in as few passes of
// at most kMaxBits bits as cover them: small digits keep the scatter's open
// bucket lines in the cache, which large ones (65,536 buckets) do not.
template <class TList> void SortByKey(TList& a) {
    const size_t n = a.size();
    if (n < 2)
        return;
    uint64_t any = 0, all = ~uint64_t(0);
    for (const TKeyIdx& r : a) {
        any |= r.key;
        all &= r.key;
    }
    const uint64_t differ = any ^ all;
    if (differ == 0)
        return;
    constexpr int kMaxBits = 11;
    const int low = __builtin_ctzll(differ), span = 64 - __builtin_clzll(differ) - low;
    const int passes = (span + kMaxBits - 1) / kMaxBits;
    const int bits = (span + passes - 1) / passes;
    const size_t buckets = size_t(1) << bits;
    const uint64_t mask = buckets - 1;
    std::vector<uint32_t> hist(buckets * static_cast<size_t>(passes), 0);
    for (const TKeyIdx& r : a) {
        const uint64_t k = r.key >> low;
        for (int p = 0; p < passes; ++p)
            ++hist[static_cast<size_t>(p) * buckets + ((k >> (p * bits)) & mask)];
    }
    TList tmp(n);
    for (int p = 0; p < passes; ++p) {
        uint32_t* pos = hist.data() + static_cast<size_t>(p) * buckets;
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            const uint32_t c = pos[b];
            pos[b] = sum;
            sum += c;
        }
        const int shift = low + p * bits;
        for (const TKeyIdx& r : a)
            tmp[pos[(r.key >> shift) & mask]++] = r;
        a.swap(tmp);
    }
}

// Each run of equal keys of a sorted list, stably by less: with the radix
// sort, the order of one stable sort by (key, less).
template <class TList, class Less> void SortRunsOfEqualKeys(TList& a, Less less) {
    const size_t n = a.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && a[j].key == a[i].key)
            ++j;
        if (j - i > 1)
            std::stable_sort(a.begin() + static_cast<std::ptrdiff_t>(i),
                             a.begin() + static_cast<std::ptrdiff_t>(j), less);
        i = j;
    }
}

} // namespace kel::tinsort
