#include "engine/tin/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace kel;

// The radix sort gives the order of a stable comparison sort by key, for
// keys that differ in few or many bits, low or high, and equal keys.
TEST(RadixSort, OrderOfAStableSortByKey) {
    struct TRow {
        const char* name;
        size_t n;
        uint64_t mask, fixed; // random bits kept, bits set in every key
    } rows[] = {
        {"empty", 0, ~0ull, 0},
        {"one", 1, ~0ull, 0},
        {"all equal", 1000, 0, 0x1234567890abcdefull},
        {"one varying bit", 1000, 1ull << 37, 0xff00000000000000ull},
        {"all 64 bits", 20000, ~0ull, 0},
        {"low 12 bits, many ties", 20000, 0xfff, 0x4000000000000000ull},
        {"middle bits only", 20000, 0x000fffffff000000ull, 0x8000000000000003ull},
        {"high 23 bits", 20000, 0xfffffe0000000000ull, 0},
        {"46 bits as X keys", 50000, (1ull << 46) - 1, 0xc0fd4c0000000000ull},
        {"52 bits as curve keys", 50000, (1ull << 52) - 1, 0},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.name);
        std::mt19937_64 g(3);
        std::vector<tinsort::TKeyIdx> a(r.n);
        for (size_t i = 0; i < r.n; ++i)
            a[i] = {(g() & r.mask) | r.fixed, static_cast<uint32_t>(i)};
        std::vector<tinsort::TKeyIdx> want = a;
        std::stable_sort(want.begin(), want.end(),
                         [](const tinsort::TKeyIdx& p, const tinsort::TKeyIdx& q) { return p.key < q.key; });
        tinsort::SortByKey(a);
        ASSERT_EQ(a.size(), want.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].key, want[i].key) << i;
            ASSERT_EQ(a[i].idx, want[i].idx) << i;
        }
    }
}
