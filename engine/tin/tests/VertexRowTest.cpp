#include "engine/tin/HalfEdge.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace kel {
namespace {

// Seeded runs of every edit a vertex list makes, on two rows at once (so
// that swaps meet every pairing of inline and heap storage) beside two
// vectors doing the same.
TEST(VertexRow, EditsMatchAVectorAcrossInlineAndHeapStorage) {
    std::vector<TVertexItem> pool(64);
    std::mt19937 rng(7);
    for (int run = 0; run < 200; ++run) {
        TVertexRow row[2];
        std::vector<TVertexItem*> ref[2];
        for (int step = 0; step < 60; ++step) {
            const int k = static_cast<int>(rng() % 2);
            TVertexRow& r = row[k];
            std::vector<TVertexItem*>& v = ref[k];
            TVertexItem* p = &pool[rng() % pool.size()];
            switch (rng() % 9) {
            case 0:
            case 1:
            case 2:
                r.push_back(p);
                v.push_back(p);
                break;
            case 3:
                if (!v.empty()) {
                    const std::size_t at = rng() % v.size();
                    r.erase(r.begin() + at);
                    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 4: {
                const std::size_t at = v.empty() ? 0 : rng() % (v.size() + 1);
                r.insert(r.begin() + at, p);
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), p);
                break;
            }
            case 5: {
                const std::size_t n = rng() % 12;
                r.resize(n, p);
                v.resize(n, p);
                break;
            }
            case 6:
                row[0].swap(row[1]);
                ref[0].swap(ref[1]);
                break;
            case 7:
                if (rng() % 4 == 0) {
                    r.clear();
                    v.clear();
                }
                break;
            case 8:
                r.assign(ref[1 - k].begin(), ref[1 - k].end());
                v = ref[1 - k];
                break;
            }
            for (int j = 0; j < 2; ++j) {
                ASSERT_EQ(row[j].size(), ref[j].size()) << run << " " << step;
                ASSERT_TRUE(row[j] == ref[j]) << run << " " << step;
                ASSERT_GE(row[j].capacity(), row[j].size());
            }
        }
    }
}

TEST(VertexRow, ReadsOutsideTheRowThrowAsAVectorDoes) {
    TVertexItem a, b;
    TVertexList l(false);
    l.AddItem(&a);
    l.AddItem(&b);
    EXPECT_EQ(l.GetVertexRec(1), &b);
    EXPECT_THROW(l.GetVertexRec(2), std::out_of_range);
    EXPECT_THROW(l.GetVertexRec(-1), std::out_of_range);
    TVertexList none(false);
    EXPECT_THROW(none.First(), std::out_of_range);
}

// A list that owns its vertices frees them however they are held: loops of
// up to four inside the list, longer ones in a heap block, and a list that
// grew past four and was cut back (the leak checker counts).
TEST(VertexRow, OwningListsFreeTheirVerticesInEveryStorage) {
    for (int n : {0, 1, 3, 4, 5, 9, 1000}) {
        TVertexList l(true);
        for (int i = 0; i < n; ++i)
            l.Add(i, 2 * i, 0, true);
        ASSERT_EQ(l.Count(), n);
        if (n > 0) {
            EXPECT_EQ(l.Last()->Vertex.y, 2.0 * (n - 1)) << n;
        }
        l.ForceSetCount(n / 2);
        EXPECT_EQ(l.Count(), n / 2);
        l.Reverse();
        if (n / 2 > 0) {
            EXPECT_EQ(l.First()->Vertex.x, n / 2 - 1);
        }
    }
}

} // namespace
} // namespace kel
