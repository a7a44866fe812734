#pragma once
// The robustness check every stream reader of the route data gets: each
// prefix of a valid stream is refused and leaves the held object as it was;
// seeded bit flips either load or are refused, and what loads saves and
// loads back to the same bytes.
#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kel::test {

template <class T> std::vector<std::uint8_t> SavedBytes(T& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

template <class T, class Error = EKelError>
void CheckTruncationAndMutation(const std::vector<std::uint8_t>& bytes, T& held, unsigned seed,
                                int rounds = 3000) {
    const auto heldBytes = SavedBytes(held);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        TMemoryStream m(
            std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_THROW(held.LoadFromStream(m), Error) << n;
        ASSERT_EQ(SavedBytes(held), heldBytes) << n;
    }
    std::mt19937 rng(seed);
    for (int k = 0; k < rounds; ++k) {
        auto b = bytes;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        TMemoryStream m(b);
        T d;
        try {
            d.LoadFromStream(m);
        } catch (const Error&) {
            continue;
        }
        const auto once = SavedBytes(d);
        TMemoryStream m2(once);
        T again;
        again.LoadFromStream(m2);
        EXPECT_EQ(SavedBytes(again), once);
    }
}

} // namespace kel::test
