#include "viewer/slope/RunDeflate.h"

#include "core/base/Stream.h"
#include "core/deflate/ZLibStream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kel {
namespace {

using TBytes = std::vector<std::uint8_t>;

// The bytes zlib's own inflater gives for a zlib stream, or a failure.
::testing::AssertionResult InflatesTo(const TBytes& packed, const TBytes& expected) {
    TBytes out(expected.size() + 1);
    uLongf n = static_cast<uLongf>(out.size());
    const int rc = uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size()));
    if (rc != Z_OK)
        return ::testing::AssertionFailure() << "uncompress: " << rc;
    out.resize(n);
    if (out != expected) {
        std::size_t at = 0;
        while (at < out.size() && at < expected.size() && out[at] == expected[at])
            ++at;
        return ::testing::AssertionFailure()
               << out.size() << " bytes out of " << expected.size() << ", first difference at " << at;
    }
    return ::testing::AssertionSuccess();
}

TBytes Random(std::mt19937& rng, std::size_t n) {
    TBytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng());
    return b;
}

// Zero runs of every length from 1 to most between single random non-zero
// bytes, in random order.
TBytes ZeroRuns(std::mt19937& rng, std::size_t most) {
    std::vector<std::size_t> lengths;
    for (std::size_t l = 1; l <= most; ++l)
        lengths.push_back(l);
    std::shuffle(lengths.begin(), lengths.end(), rng);
    TBytes b;
    for (std::size_t l : lengths) {
        b.insert(b.end(), l, 0);
        b.push_back(static_cast<std::uint8_t>(1 + rng() % 255));
    }
    return b;
}

// Records of recSize bytes, mostly zero, each the one before with a few
// bytes changed: the shape of a slope definition.
TBytes Records(std::mt19937& rng, std::size_t count, std::size_t recSize) {
    TBytes rec(recSize, 0);
    for (std::size_t k = 0; k < recSize; k += 8)
        if (rng() % 3 == 0) {
            rec[k + 6] = 0xF8;
            rec[k + 7] = 0x3F;
        }
    TBytes b;
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c)
            rec[rng() % recSize] = static_cast<std::uint8_t>(rng());
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

// A piece of random bytes repeated at the given distance, so that matches
// lie exactly at (or beyond) the window's end.
TBytes RepeatAt(std::mt19937& rng, std::size_t distance, std::size_t length) {
    TBytes b = Random(rng, distance);
    for (std::size_t i = 0; i < length; ++i)
        b.push_back(b[i]);
    return b;
}

struct TCase {
    std::string Name;
    std::function<TBytes(std::mt19937&)> Make;
};

std::vector<TCase> Cases() {
    std::vector<TCase> c;
    c.push_back({"empty", [](std::mt19937&) { return TBytes{}; }});
    for (std::uint8_t v : {0x00, 0x01, 0xFF})
        c.push_back({"one byte " + std::to_string(v), [v](std::mt19937&) { return TBytes{v}; }});
    for (std::size_t n : {2u,     3u,     4u,     5u,     8u,     9u,     257u,     258u,          259u,
                          260u,   261u,   262u,   515u,   516u,   517u,   518u,     519u,          32767u,
                          32768u, 32769u, 32770u, 65535u, 65536u, 65537u, 1u << 20, (1u << 20) + 3})
        c.push_back({"zeros " + std::to_string(n), [n](std::mt19937&) { return TBytes(n, 0); }});
    c.push_back({"0xAB run of 100000", [](std::mt19937&) { return TBytes(100000, 0xAB); }});
    c.push_back({"zero runs 1..600", [](std::mt19937& r) { return ZeroRuns(r, 600); }});
    c.push_back({"zero runs 1..33000", [](std::mt19937& r) { return ZeroRuns(r, 33000); }});
    for (std::size_t n : {1u, 7u, 100u, 65535u, 65536u, 65537u, 300000u})
        c.push_back({"random " + std::to_string(n), [n](std::mt19937& r) { return Random(r, n); }});
    for (std::size_t d : {32767u, 32768u, 32769u})
        for (std::size_t len : {3u, 4u, 258u, 259u, 1000u})
            c.push_back({"repeat at " + std::to_string(d) + " of " + std::to_string(len),
                         [d, len](std::mt19937& r) { return RepeatAt(r, d, len); }});
    c.push_back({"records", [](std::mt19937& r) { return Records(r, 400, 7000); }});
    c.push_back({"records of 40000", [](std::mt19937& r) { return Records(r, 12, 40000); }});
    c.push_back({"skewed bytes", [](std::mt19937& r) {
                     // Byte k with chance 2^-(k+1): a literal code as deep as
                     // the data allows, cut to 15 bits.
                     TBytes b(400000);
                     for (auto& v : b) {
                         const auto x = r() | 1u << 31;
                         v = static_cast<std::uint8_t>(std::countr_zero(x));
                     }
                     return b;
                 }});
    c.push_back({"text", [](std::mt19937& r) {
                     static const char* words[] = {"slope ", "berm ", "cut ", "fill ",
                                                   "layer ", "\r\n",  "0.5 "};
                     std::string s;
                     while (s.size() < 200000)
                         s += words[r() % 7];
                     return TBytes(s.begin(), s.end());
                 }});
    return c;
}

TEST(RunDeflateTest, ZlibInflatesEveryInputToItsBytes) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        std::mt19937 rng(1234);
        const TBytes in = c.Make(rng);
        TBytes packed;
        DeflateRuns(in.data(), in.size(), packed);
        ASSERT_GE(packed.size(), 2u + 2u + 4u);
        // The zlib header: deflate with a 32 KiB window, check bits right.
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ((packed[0] * 256 + packed[1]) % 31, 0);
        EXPECT_TRUE(InflatesTo(packed, in));
        // At worst stored blocks: 5 bytes each, header and trailer.
        EXPECT_LE(packed.size(), in.size() + 5 * (in.size() / 65535 + 1) + 5 * (in.size() / 131070 + 1) + 6);
    }
}

TEST(RunDeflateTest, AppendsToWhatTheVectorHolds) {
    std::mt19937 rng(5);
    const TBytes in = Records(rng, 20, 3000);
    TBytes packed = {1, 2, 3};
    DeflateRuns(in.data(), in.size(), packed);
    ASSERT_GT(packed.size(), 3u);
    EXPECT_EQ(packed[0], 1);
    EXPECT_EQ(packed[2], 3);
    EXPECT_TRUE(InflatesTo(TBytes(packed.begin() + 3, packed.end()), in));
}

TEST(RunDeflateTest, RepeatsPackNearTheFormatsLimit) {
    // 1 MiB of zeros: 258 bytes a match of one or two bits and its
    // distance code: near deflate's 1032:1.
    const TBytes zeros(1u << 20, 0);
    TBytes packed;
    DeflateRuns(zeros.data(), zeros.size(), packed);
    EXPECT_LT(packed.size(), 1500u);
    // Records repeating the one before pack far below their size.
    std::mt19937 rng(9);
    const TBytes rec = Records(rng, 400, 7000);
    TBytes recPacked;
    DeflateRuns(rec.data(), rec.size(), recPacked);
    EXPECT_LT(recPacked.size(), rec.size() / 50);
    // Random bytes do not pack: the stored form is taken.
    const TBytes random = Random(rng, 200000);
    TBytes randomPacked;
    DeflateRuns(random.data(), random.size(), randomPacked);
    EXPECT_GE(randomPacked.size(), random.size());
}

TEST(RunDeflateTest, PackedStreamsUnpackThroughTheStreamReaderAndAsZlibsPacking) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        std::mt19937 rng(77);
        const TBytes in = c.Make(rng);
        TMemoryStream s(in);
        PackRuns(s);
        EXPECT_EQ(s.Position(), s.Size());
        ASSERT_GE(s.Size(), 16);
        EXPECT_EQ(std::memcmp(s.Memory(), kZLibMagic, 8), 0);
        std::int64_t size = 0;
        std::memcpy(&size, s.Memory() + 8, 8);
        EXPECT_EQ(size, static_cast<std::int64_t>(in.size()));
        UnpackZLib(s);
        EXPECT_EQ(s.Position(), 0);
        EXPECT_TRUE(s.Bytes() == in);
        // zlib's packing of the same bytes unpacks alike.
        TMemoryStream z(in);
        PackZLib(z, 3);
        UnpackZLib(z);
        EXPECT_TRUE(z.Bytes() == in);
    }
}

TEST(RunDeflateTest, ADamagedPackedStreamIsRefused) {
    std::mt19937 rng(3);
    const TBytes in = Records(rng, 50, 2000);
    TMemoryStream s(in);
    PackRuns(s);
    const TBytes packed = s.Bytes();
    // A flipped bit in the checksum or the data, and a cut stream.
    for (std::size_t at : {packed.size() - 1, packed.size() - 3, std::size_t{17}, packed.size() / 2}) {
        TBytes bad = packed;
        bad[at] ^= 0x10;
        TMemoryStream t(bad);
        EXPECT_THROW(UnpackZLib(t), EReadError) << at;
        EXPECT_TRUE(t.Bytes() == bad) << at;
    }
    TMemoryStream cut(TBytes(packed.begin(), packed.end() - 5));
    EXPECT_THROW(UnpackZLib(cut), EReadError);
}

} // namespace
} // namespace kel
