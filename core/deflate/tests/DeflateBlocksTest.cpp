#include "core/deflate/DeflateBlocks.h"

#include "core/deflate/ZLibStream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace kel {
namespace {

using TBytes = std::vector<std::uint8_t>;

// A zlib stream of the blocks a finder gives: the header, the blocks, the
// Adler-32 trailer.
TBytes ZLibOf(const TBytes& data, const std::function<void(TDeflateBlocks&)>& Find) {
    TBytes out;
    const std::uint16_t header = ZLibHeader(6);
    out.push_back(static_cast<std::uint8_t>(header >> 8));
    out.push_back(static_cast<std::uint8_t>(header));
    TDeflateBlocks blocks(out);
    Find(blocks);
    blocks.Finish();
    const std::uint32_t adler = Adler32(1, data.data(), data.size());
    for (int k = 3; k >= 0; --k)
        out.push_back(static_cast<std::uint8_t>(adler >> (8 * k)));
    return out;
}

TBytes Inflated(const TBytes& packed, std::size_t most) {
    TBytes out(most + 1);
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
        return {};
    out.resize(n);
    return out;
}

// Literals only, matches at the window's ends and of every length, blocks
// ended early and at their most: each gives the bytes it stands for through
// zlib's inflater, in whichever form the writer chose.
TEST(DeflateBlocks, WhatAFinderGivesInflatesToItsBytes) {
    std::mt19937 rng(5);
    TBytes random(70000);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(rng());
    struct TCase {
        const char* Name;
        TBytes Data;
        std::function<void(const TBytes&, TDeflateBlocks&)> Find;
    };
    auto literals = [](const TBytes& d, TDeflateBlocks& w) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < d.size(); ++i) {
            w.Literal(d[i]);
            if (w.Symbols() == TDeflateBlocks::kBlockSymbols) {
                w.EndBlock(d.data() + start, i + 1 - start, i + 1 == d.size());
                start = i + 1;
            }
        }
        if (start < d.size() || d.empty())
            w.EndBlock(d.data() + start, d.size() - start, true);
    };
    // The first kWindow bytes as literals, then every match length from
    // the window's far end and from one byte back, ended in small blocks.
    TBytes repeated(random.begin(), random.begin() + TDeflateBlocks::kWindow);
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    for (std::size_t len = TDeflateBlocks::kMinMatch; len <= TDeflateBlocks::kMaxMatch; ++len) {
        const std::size_t dist = len % 2 ? TDeflateBlocks::kWindow : 1;
        matches.push_back({len, dist});
        const std::size_t from = repeated.size() - dist;
        for (std::size_t k = 0; k < len; ++k)
            repeated.push_back(repeated[from + k]);
    }
    auto withMatches = [&matches](const TBytes& d, TDeflateBlocks& w) {
        std::size_t i = 0, start = 0;
        for (; i < TDeflateBlocks::kWindow; ++i)
            w.Literal(d[i]);
        w.EndBlock(d.data(), i, false);
        start = i;
        for (std::size_t m = 0; m < matches.size(); ++m) {
            w.Match(matches[m].first, matches[m].second);
            i += matches[m].first;
            if (m % 50 == 49) {
                w.EndBlock(d.data() + start, i - start, false);
                start = i;
            }
        }
        w.EndBlock(d.data() + start, i - start, true);
    };
    const std::vector<TCase> cases = {
        {"nothing", {}, literals},
        {"one byte", {7}, literals},
        {"random bytes in full blocks", TBytes(random.begin(), random.end()), literals},
        {"zeros as literals", TBytes(140000, 0), literals},
        {"matches of every length at both distances", repeated, withMatches},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes packed = ZLibOf(c.Data, [&](TDeflateBlocks& w) { c.Find(c.Data, w); });
        EXPECT_EQ(Inflated(packed, c.Data.size()), c.Data);
    }
    // Data that does not pack grows by what its stored blocks add.
    const TBytes packed = ZLibOf(random, [&](TDeflateBlocks& w) { literals(random, w); });
    EXPECT_LE(packed.size(), random.size() + 6 + 5 * (random.size() / TDeflateBlocks::kStoredMost + 2));
}

// The sum of 2^-len over the used symbols, scaled by 2^15.
std::uint64_t Kraft(const std::vector<std::uint8_t>& len) {
    std::uint64_t k = 0;
    for (auto l : len)
        if (l != 0)
            k += std::uint64_t{1} << (15 - l);
    return k;
}

std::uint64_t Cost(const std::vector<std::uint32_t>& freq, const std::vector<std::uint8_t>& len) {
    std::uint64_t c = 0;
    for (std::size_t i = 0; i < freq.size(); ++i)
        c += std::uint64_t{freq[i]} * len[i];
    return c;
}

// The least cost over every complete code of lengths 1..limit for the
// counted symbols (a few).
std::uint64_t BestCost(const std::vector<std::uint32_t>& counts, int limit) {
    std::vector<std::uint32_t> freq;
    std::copy_if(counts.begin(), counts.end(), std::back_inserter(freq),
                 [](std::uint32_t f) { return f != 0; });
    std::vector<std::uint8_t> len(freq.size(), 1);
    std::uint64_t best = ~std::uint64_t{0};
    std::function<void(std::size_t)> walk = [&](std::size_t i) {
        if (i == freq.size()) {
            if (Kraft(len) == std::uint64_t{1} << 15)
                best = std::min(best, Cost(freq, len));
            return;
        }
        for (int l = 1; l <= limit; ++l) {
            len[i] = static_cast<std::uint8_t>(l);
            walk(i + 1);
        }
    };
    walk(0);
    return best;
}

TEST(DeflateBlocks, CodeLengthsAreCompleteLimitedAndLeast) {
    // Fibonacci counts want a code as deep as there are symbols.
    std::vector<std::uint32_t> fib = {1, 1};
    while (fib.size() < 30)
        fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
    for (int limit : {5, 7, 9, 15}) {
        SCOPED_TRACE(limit);
        std::vector<std::uint8_t> len(fib.size());
        HuffmanLengths(fib.data(), static_cast<int>(fib.size()), limit, len.data());
        EXPECT_EQ(*std::max_element(len.begin(), len.end()), limit);
        EXPECT_EQ(Kraft(len), std::uint64_t{1} << 15);
        for (std::size_t i = 1; i < len.size(); ++i)
            EXPECT_LE(len[i], len[i - 1]) << "a commoner symbol got a longer code at " << i;
    }
    // Small alphabets against every code there is.
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = 2 + rng() % 5;
        const int limit = 3 + static_cast<int>(rng() % 2);
        std::vector<std::uint32_t> freq(n);
        for (auto& f : freq)
            f = rng() % 4 == 0 ? 0 : 1 + rng() % (round % 2 ? 1000 : 5);
        std::vector<std::uint8_t> len(n);
        HuffmanLengths(freq.data(), static_cast<int>(n), limit, len.data());
        const auto counted = std::count_if(freq.begin(), freq.end(), [](std::uint32_t f) { return f != 0; });
        EXPECT_EQ(Kraft(len), std::uint64_t{1} << 15) << round;
        if (counted < 2)
            continue;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(len[i] == 0, freq[i] == 0) << "symbol " << i << " of round " << round;
        EXPECT_EQ(Cost(freq, len), BestCost(freq, limit)) << round;
    }
    // Fewer than two symbols counted: two codes of one bit.
    for (const std::vector<std::uint32_t>& freq :
         {std::vector<std::uint32_t>{0, 0, 0}, {0, 0, 9}, {4, 0, 0}}) {
        std::vector<std::uint8_t> len(3);
        HuffmanLengths(freq.data(), 3, 15, len.data());
        EXPECT_EQ(Kraft(len), std::uint64_t{1} << 15);
        EXPECT_EQ(std::count(len.begin(), len.end(), 1), 2);
    }
    std::vector<std::uint32_t> five(5, 1);
    std::vector<std::uint8_t> len(5);
    EXPECT_THROW(HuffmanLengths(five.data(), 5, 2, len.data()), std::invalid_argument);
    EXPECT_THROW(HuffmanLengths(five.data(), 1, 15, len.data()), std::invalid_argument);
}

} // namespace
} // namespace kel
