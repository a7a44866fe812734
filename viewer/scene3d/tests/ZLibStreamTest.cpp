#include "viewer/scene3d/ZLibStream.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>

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
            EXPECT_EQ(t.Size(), 3000);
        } catch (const EReadError&) {
            EXPECT_EQ(t.Bytes(), b);
        }
    }
}

} // namespace
} // namespace kel
