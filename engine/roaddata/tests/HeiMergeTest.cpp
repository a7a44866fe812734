#include "engine/roaddata/HeiMerge.h"

#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace kel {
namespace {

TTeskHEI_DATA MakeItem(double s1, double d1, double s2, double d2, const char* name) {
    TTeskHEI_DATA d{};
    d.lsta1 = s1;
    d.d1 = d1;
    d.lsta2 = s2;
    d.d2 = d2;
    d.mode = 1;
    roaddata::SetFieldText(d.comment, 40, name);
    return d;
}

// The merging as it was first written: every mode from the tolerance, then
// each item against the last one kept, comments compared as text.
void PlainOptimize(TTeskHEI_BLOCK& b, bool noriFlg) {
    if (b.NN <= 0)
        return;
    TTeskHEI_DATA* d = b.DATA;
    for (int k = 0; k < b.NN; ++k)
        d[k].mode = NearlyEqual7(d[k].d1, d[k].d2) ? 0 : 1;
    int i = 0;
    for (int j = 1; j < b.NN; ++j) {
        const TTeskHEI_DATA x = d[i], y = d[j];
        bool can = !noriFlg || HeiNameToStr(x.comment) == HeiNameToStr(y.comment);
        can = can && NearlyEqual7(x.lsta2, y.lsta1) && NearlyEqual7(x.d2, y.d1);
        if (can) {
            const bool bothConst = NearlyEqual7(x.d1, x.d2) && NearlyEqual7(y.d1, y.d2);
            can = bothConst || NearlyEqual7((x.d1 - x.d2) * nubRecipd(x.lsta1 - x.lsta2),
                                            (y.d1 - y.d2) * nubRecipd(y.lsta1 - y.lsta2));
        }
        if (can) {
            d[i].lsta2 = y.lsta2;
            d[i].d2 = y.d2;
            HeiDataAdjustMode(d[i]);
        } else {
            ++i;
            if (i != j)
                d[i] = y;
        }
    }
    HeiBlockSetDataCount(b, i + 1);
}

std::vector<std::uint8_t> Bytes(const TTeskHEI_BLOCK& b) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.DATA);
    return std::vector<std::uint8_t>(p, p + std::size_t(b.NN) * sizeof(TTeskHEI_DATA));
}

// Hand-worked runs: what merges and what stays apart.
TEST(HeiLineMerger, MergesContinuingItems) {
    THeiLineMerger m(true);
    m.Add(MakeItem(0, 2, 10, 2, "切"));  // constant
    m.Add(MakeItem(10, 2, 20, 2, "切")); // continues it: one item 0..20
    m.Add(MakeItem(20, 2, 30, 4, "切")); // bends: a new item
    m.Add(MakeItem(30, 4, 40, 6, "切")); // the same gradient: 20..40
    m.Add(MakeItem(40, 6, 50, 8, "盛")); // another label: a new item
    m.Add(MakeItem(51, 8, 60, 8, "盛")); // a gap: a new item
    EXPECT_EQ(m.Count(), 4);
    TTeskHEI_BLOCK b{};
    m.MoveTo(b);
    ASSERT_EQ(b.NN, 4);
    const double want[4][4] = {{0, 2, 20, 2}, {20, 2, 40, 6}, {40, 6, 50, 8}, {51, 8, 60, 8}};
    const int modes[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+b.DATA[i].lsta1, want[i][0]);
        EXPECT_EQ(+b.DATA[i].d1, want[i][1]);
        EXPECT_EQ(+b.DATA[i].lsta2, want[i][2]);
        EXPECT_EQ(+b.DATA[i].d2, want[i][3]);
        EXPECT_EQ(b.DATA[i].mode, modes[i]);
    }
    EXPECT_EQ(m.Count(), 0); // emptied by the move
    HeiBlockFree(b);
}

// Random runs built to merge often (continuing items, shared gradients,
// steps within and just beyond 1e-7, label changes, pieces of no length,
// comments that differ only past their end): BlockOptimization2 and the
// merger both give the bytes of the plain merging over all the items.
TEST(HeiLineMerger, GivesTheItemsOfTheOptimisation) {
    std::mt19937 g(7);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
    auto chance = [&](double p) { return uni(0, 1) < p; };
    const char* names[] = {"切", "盛", "平", ""};
    for (int run = 0; run < 400; ++run)
        for (bool nori : {false, true}) {
            std::vector<TTeskHEI_DATA> items;
            bool tail = false;
            double s = uni(-50, 50), d = uni(-10, 10), grad = 0;
            const char* name = names[0];
            const int n = 1 + run % 60;
            for (int i = 0; i < n; ++i) {
                if (chance(0.3))
                    grad = chance(0.4) ? 0 : uni(-0.5, 0.5);
                if (chance(0.1))
                    name = names[std::uniform_int_distribution<int>(0, 3)(g)];
                const double len = chance(0.1) ? 0 : uni(0.1, 20);
                double s1 = s, d1 = d;
                if (chance(0.1))
                    s1 += chance(0.5) ? 5e-8 : 2e-7; // a step within or beyond the tolerance
                if (chance(0.1))
                    d1 += chance(0.5) ? -5e-8 : -2e-7;
                const double s2 = s1 + len, d2 = d1 + grad * len;
                items.push_back(MakeItem(s1, d1, s2, d2, name));
                if (chance(0.1))
                    tail = !tail;
                if (tail)
                    items.back().comment[30] = 'x'; // after the text's end
                s = s2;
                d = d2;
            }
            THeiData h;
            h.SetBlockCount(1);
            h.SetDataCounts(0, int(items.size()));
            std::memcpy(static_cast<void*>(h.GetBlocks(0)->DATA), items.data(),
                        items.size() * sizeof(items[0]));
            TTeskHEI_BLOCK plain{};
            HeiBlockSetDataCount(plain, int(items.size()));
            std::memcpy(static_cast<void*>(plain.DATA), items.data(), items.size() * sizeof(items[0]));
            PlainOptimize(plain, nori);
            h.BlockOptimization2(0, nori);
            EXPECT_EQ(Bytes(*h.GetBlocks(0)), Bytes(plain)) << "run " << run << (nori ? " names" : "");
            THeiLineMerger m(nori);
            for (const TTeskHEI_DATA& it : items)
                m.Add(it);
            TTeskHEI_BLOCK b{};
            m.MoveTo(b);
            EXPECT_EQ(Bytes(b), Bytes(plain)) << "run " << run << (nori ? " names" : "");
            HeiBlockFree(b);
            HeiBlockFree(plain);
        }
}

} // namespace
} // namespace kel
