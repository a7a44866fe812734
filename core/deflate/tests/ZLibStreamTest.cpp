#include "core/deflate/ZLibStream.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace kel {
namespace {

std::vector<std::uint8_t> Text(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>("road surface "[i % 13]);
    return v;
}

TEST(ZLibStream, PackedFormHasMagicSizeAndAPlainZlibStream) {
    const auto data = Text(10000);
    TMemoryStream s(data);
    s.SetPosition(1234);
    PackZLib(s);
    EXPECT_EQ(s.Position(), s.Size());
    const auto& b = s.Bytes();
    ASSERT_GT(b.size(), 16u);
    EXPECT_EQ(std::memcmp(b.data(), "$ZLIB$10", 8), 0);
    std::int64_t n = 0;
    std::memcpy(&n, b.data() + 8, 8);
    EXPECT_EQ(n, 10000);
    // An independent inflate of the rest gives the data back.
    std::vector<std::uint8_t> out(10000);
    uLongf outLen = static_cast<uLongf>(out.size());
    ASSERT_EQ(uncompress(out.data(), &outLen, b.data() + 16, static_cast<uLong>(b.size() - 16)), Z_OK);
    EXPECT_EQ(out, data);
    UnpackZLib(s);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Bytes(), data) << "whatever the position before packing";
}

TEST(ZLibStream, EmptyPlainAndTwicePackedStreams) {
    TMemoryStream empty;
    PackZLib(empty);
    EXPECT_GT(empty.Size(), 16);
    UnpackZLib(empty);
    EXPECT_EQ(empty.Size(), 0);

    const auto data = Text(100);
    TMemoryStream plain(data);
    plain.SetPosition(50);
    UnpackZLib(plain);
    EXPECT_EQ(plain.Bytes(), data);
    EXPECT_EQ(plain.Position(), 0);

    TMemoryStream twice(data);
    PackZLib(twice);
    const auto once = twice.Bytes();
    PackZLib(twice);
    UnpackZLib(twice);
    EXPECT_EQ(twice.Bytes(), once);
    UnpackZLib(twice);
    EXPECT_EQ(twice.Bytes(), data);
}

TEST(ZLibStream, HeadersClaimingMoreThanTheDataCanHoldAreRefused) {
    TMemoryStream s(Text(1000));
    PackZLib(s);
    const auto packed = s.Bytes();
    for (std::int64_t claim : {std::int64_t{1} << 40, std::int64_t{-1}, std::int64_t{1000000000}}) {
        auto b = packed;
        std::memcpy(b.data() + 8, &claim, 8);
        TMemoryStream t(b);
        EXPECT_THROW(UnpackZLib(t), EReadError) << claim;
        EXPECT_EQ(t.Bytes(), b) << "the stream is unchanged";
    }
    auto more = packed;
    const std::int64_t claim = 1001;
    std::memcpy(more.data() + 8, &claim, 8);
    TMemoryStream t(more);
    EXPECT_THROW(UnpackZLib(t), EReadError) << "data ending before the size";
}

TEST(ZLibStream, TruncatedAndMutatedPackedStreamsFailCleanly) {
    TMemoryStream s(Text(3000));
    PackZLib(s);
    const auto packed = s.Bytes();
    for (std::size_t n = 8; n < packed.size(); ++n) {
        TMemoryStream t(
            std::vector<std::uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_THROW(UnpackZLib(t), EReadError) << n;
    }
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        auto b = packed;
        for (int k = 0; k < 3; ++k)
            b[16 + rng() % (b.size() - 16)] = static_cast<std::uint8_t>(rng());
        TMemoryStream t(b);
        try {
            UnpackZLib(t);
            EXPECT_TRUE(t.Bytes() == Text(3000)) << "a damaged stream is refused, not read as other bytes";
        } catch (const EReadError&) {
            EXPECT_EQ(t.Bytes(), b);
        }
    }
}

// Contents that repeat a random block of 20 KB with a change every 997
// bytes: every piece boundary falls inside a repeat, so a piece that was not
// primed with the window before it packs its first block as literals.
std::vector<std::uint8_t> Repeats(std::size_t n) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> block(20000);
    for (auto& b : block)
        b = static_cast<std::uint8_t>(rng());
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = i % 997 == 0 ? static_cast<std::uint8_t>(rng()) : block[i % block.size()];
    return v;
}

std::vector<std::uint8_t> Compress2(const std::vector<std::uint8_t>& data,
                                    int level = Z_DEFAULT_COMPRESSION) {
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(n);
    EXPECT_EQ(compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    out.resize(n);
    return out;
}

// Up to one piece the packed stream is deflate's single pass byte for byte;
// longer contents are one zlib stream that an independent inflater reads
// back, about as small as the single pass.
TEST(ZLibStream, LongContentsPackInPiecesIntoOneStream) {
    const std::size_t sizes[] = {1, 40000, kPackPiece, kPackPiece + 1, 3 * kPackPiece + 12345};
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        const auto data = Repeats(n);
        const auto single = Compress2(data);
        TMemoryStream s(data);
        PackZLib(s);
        EXPECT_EQ(s.Position(), s.Size());
        const std::vector<std::uint8_t> zs(s.Bytes().begin() + 16, s.Bytes().end());
        if (n <= kPackPiece)
            EXPECT_EQ(zs, single);
        else
            EXPECT_LT(zs.size(), single.size() + 64 * (n / kPackPiece + 1)) << single.size();
        ASSERT_GE(zs.size(), 2u);
        EXPECT_EQ(zs[0], single[0]);
        EXPECT_EQ(zs[1], single[1]);
        std::vector<std::uint8_t> out(n + 1);
        uLongf outLen = static_cast<uLongf>(out.size());
        ASSERT_EQ(uncompress(out.data(), &outLen, zs.data(), static_cast<uLong>(zs.size())), Z_OK);
        out.resize(outLen);
        EXPECT_TRUE(out == data);
        UnpackZLib(s);
        EXPECT_TRUE(s.Bytes() == data);
        // The same contents pack to the same bytes every time.
        TMemoryStream again(data);
        PackZLib(again);
        EXPECT_TRUE(std::equal(again.Bytes().begin() + 16, again.Bytes().end(), zs.begin(), zs.end()));
    }
}

// At every level the packed form is one zlib stream that an independent
// inflater reads back, whose header is the one deflate writes at that
// level; up to one piece it is deflate's single pass at the level byte for
// byte. A level outside 0 to 9 is refused, the stream left as it was.
TEST(ZLibStream, EveryLevelPacksIntoTheSameForm) {
    for (std::size_t n : {std::size_t{40000}, 2 * kPackPiece + 777}) {
        const auto data = Repeats(n);
        for (int level : {0, 1, 2, 3, 5, 6, 7, 9, Z_DEFAULT_COMPRESSION}) {
            SCOPED_TRACE(std::to_string(n) + " bytes at level " + std::to_string(level));
            const auto single = Compress2(data, level);
            TMemoryStream s(data);
            PackZLib(s, level);
            const std::vector<std::uint8_t> zs(s.Bytes().begin() + 16, s.Bytes().end());
            ASSERT_GE(zs.size(), 2u);
            EXPECT_EQ(zs[0], single[0]);
            EXPECT_EQ(zs[1], single[1]);
            EXPECT_EQ(ZLibHeader(level), std::uint16_t(single[0] << 8 | single[1]));
            if (n <= kPackPiece)
                EXPECT_EQ(zs, single);
            std::vector<std::uint8_t> out(n + 1);
            uLongf outLen = static_cast<uLongf>(out.size());
            ASSERT_EQ(uncompress(out.data(), &outLen, zs.data(), static_cast<uLong>(zs.size())), Z_OK);
            out.resize(outLen);
            EXPECT_TRUE(out == data);
            UnpackZLib(s);
            EXPECT_TRUE(s.Bytes() == data);
        }
    }
    for (int level : {-2, 10}) {
        TMemoryStream s(Text(100));
        EXPECT_THROW(PackZLib(s, level), EWriteError);
        EXPECT_TRUE(s.Bytes() == Text(100));
    }
}

// The checksum against zlib's own over lengths around the 16-byte steps and
// the modulo runs, from several starting values, on bytes of all 0xFF too.
TEST(ZLibStream, Adler32IsZlibs) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> data(200000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    const std::vector<std::uint8_t> ones(200000, 0xFF);
    const std::size_t lengths[] = {0,    1,    15,   16,    17,    31,    33,    5551,
                                   5552, 5553, 5568, 11104, 11120, 65536, 200000};
    const std::vector<std::uint8_t>* inputs[] = {&data, &ones};
    for (const std::vector<std::uint8_t>* v : inputs)
        for (std::size_t n : lengths)
            for (std::uint32_t start : {1u, 0u, 0xFFF0FFF0u, 0x1234ABCDu % 65521u}) {
                SCOPED_TRACE(n);
                const uLong ref =
                    adler32(start, v->data() + 3, static_cast<uInt>(std::min(n, v->size() - 3)));
                EXPECT_EQ(Adler32(start, v->data() + 3, std::min(n, v->size() - 3)), ref) << start;
            }
}

// A changed checksum is damaged data, in a single-pass stream and a pieced
// one alike, and leaves the stream as it was.
TEST(ZLibStream, AWrongChecksumIsRefused) {
    for (std::size_t n : {std::size_t{0}, std::size_t{3000}, 2 * kPackPiece + 5}) {
        SCOPED_TRACE(n);
        TMemoryStream s(Repeats(n));
        PackZLib(s);
        const auto packed = s.Bytes();
        for (std::size_t k = 1; k <= 4; ++k) {
            auto b = packed;
            b[b.size() - k] ^= 0x01;
            TMemoryStream t(b);
            EXPECT_THROW(UnpackZLib(t), EReadError) << k;
            EXPECT_TRUE(t.Bytes() == b);
        }
    }
}

// A stream that holds more than its stored size: intact, it gives its
// first bytes up to the size; damaged beyond them (the bytes past the size
// or the checksum), it is refused, since only the checksum over all it
// holds tells, and the stream stays as it was.
TEST(ZLibStream, AStreamLongerThanItsSizeIsCheckedToItsEnd) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> data(3000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    // Stored blocks (level 0): the byte at 16 + 2 + 5 + i is content byte i.
    std::vector<std::uint8_t> packed(kZLibMagic, kZLibMagic + 8);
    const std::uint64_t size = 2000;
    for (int i = 0; i < 8; ++i)
        packed.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    const auto z = Compress2(data, 0);
    packed.insert(packed.end(), z.begin(), z.end());
    ASSERT_EQ(packed[16 + 2 + 5 + 2500], data[2500]);
    {
        TMemoryStream t(packed);
        UnpackZLib(t);
        EXPECT_TRUE(t.Bytes() == std::vector<std::uint8_t>(data.begin(), data.begin() + 2000));
    }
    for (const std::size_t at : {std::size_t{16 + 2 + 5 + 2500}, packed.size() - 1}) {
        SCOPED_TRACE(at);
        auto b = packed;
        b[at] ^= 0x40;
        TMemoryStream t(b);
        EXPECT_THROW(UnpackZLib(t), EReadError);
        EXPECT_TRUE(t.Bytes() == b);
    }
    // Cut before its checksum, past the stored size.
    auto cut = packed;
    cut.resize(packed.size() - 2);
    TMemoryStream t(cut);
    EXPECT_THROW(UnpackZLib(t), EReadError);
}

} // namespace
} // namespace kel
