// The two compressed codings of placed rasters: LZSS and the range coder,
// on their own and inside the raster block.
#include "engine/raster/KelDibz.h"
#include "engine/raster/KelLzss.h"
#include "engine/raster/RngCoderStream.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

using Bytes = std::vector<uint8_t>;

// Bits most significant first, the last byte filled with zero bits.
Bytes PackBits(const std::string& bits) {
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}

std::string BitsOf(uint32_t v, int n) {
    std::string s;
    for (int b = n - 1; b >= 0; --b)
        s += ((v >> b) & 1) ? '1' : '0';
    return s;
}

Bytes Sample(size_t n, uint32_t seed) {
    // Text-like data with repeats near and at the window's far end.
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const uint32_t k = rng() % 4;
        if (k == 0 && b.size() > 16384) {
            const size_t from = b.size() - 16384;
            for (size_t j = 0; j < 40 && b.size() < n; ++j)
                b.push_back(b[from + j]);
        } else if (k == 1 && b.size() > 100) {
            const size_t from = b.size() - 1 - rng() % 100;
            for (size_t j = 0; j < 10 + rng() % 200 && b.size() < n; ++j)
                b.push_back(b[from + j]);
        } else {
            b.push_back(uint8_t('a' + rng() % 26));
        }
    }
    return b;
}

TEST(Lzss, HandMadeCodesDecode) {
    // 'A' as a literal, then a copy of 4 bytes from 1 back (overlapping),
    // then 'B', a copy of 3 from 2 back: "AAAAAB" + "AB" + "A".
    const std::string bits = "1" + BitsOf('A', 8) + "0" + BitsOf(4 - 3, 8) + BitsOf(0, 14) + "1" +
                             BitsOf('B', 8) + "0" + BitsOf(0, 8) + BitsOf(1, 14);
    const Bytes coded = PackBits(bits);
    const Bytes out = TKelLzss::Decode(coded.data(), coded.size(), 100);
    EXPECT_EQ(std::string(out.begin(), out.end()), "AAAAABABA");
    // A copy from before the start reads the zeroed window.
    const Bytes zero = PackBits("0" + BitsOf(0, 8) + BitsOf(99, 14));
    EXPECT_EQ(TKelLzss::Decode(zero.data(), zero.size(), 100), Bytes(3, 0));
    // More than the room given is refused.
    EXPECT_THROW(TKelLzss::Decode(coded.data(), coded.size(), 8), EReadError);
}

TEST(Lzss, SmallInputsAndRuns) {
    EXPECT_TRUE(TKelLzss::Encode(nullptr, 0).empty());
    EXPECT_TRUE(TKelLzss::Decode(nullptr, 0, 10).empty());
    const uint8_t one = 0x5A;
    const Bytes c1 = TKelLzss::Encode(&one, 1);
    EXPECT_EQ(c1, PackBits("1" + BitsOf(0x5A, 8) + "0000000"));
    const Bytes run(1000, 7);
    const Bytes cr = TKelLzss::Encode(run.data(), run.size());
    // A literal, then copies from 1 back.
    const std::string head = "1" + BitsOf(7, 8) + "0";
    const Bytes h = PackBits(head);
    EXPECT_EQ(cr[0], h[0]);
    EXPECT_EQ(cr[1] & 0xC0, h[1] & 0xC0);
    uint32_t dist = 0;
    for (int b = 0; b < 14; ++b) {
        const size_t bit = 1 + 8 + 1 + 8 + size_t(b);
        dist = (dist << 1) | ((cr[bit / 8] >> (7 - bit % 8)) & 1);
    }
    EXPECT_EQ(dist, 0u);
    EXPECT_LT(cr.size(), 30u);
    EXPECT_EQ(TKelLzss::Decode(cr.data(), cr.size(), run.size()), run);
}

TEST(Lzss, LongInputsRoundTripAndCodeTheSameEveryTime) {
    for (size_t n : {size_t(2), size_t(259), size_t(16385), size_t(40000), size_t(100000)}) {
        const Bytes in = Sample(n, uint32_t(n));
        const Bytes c = TKelLzss::Encode(in.data(), in.size());
        EXPECT_EQ(TKelLzss::Decode(c.data(), c.size(), in.size()), in) << n;
        EXPECT_EQ(TKelLzss::Encode(in.data(), in.size()), c) << n;
        if (n > 1000)
            EXPECT_LT(c.size(), in.size() * 3 / 4) << n;
    }
    // A match looked for right at the window's turn must compare with the
    // bytes a window back, not with older ones: here the older bytes are
    // zeros like the bytes coded, the real ones at that distance are not.
    Bytes turn = Sample(16384 + 40, 21);
    for (uint8_t& b : turn)
        b = b ? b : 'q';
    turn[100] = 1, turn[101] = 0, turn[102] = 64; // the same chain as three zeros
    std::fill(turn.begin() + 16384, turn.begin() + 16394, uint8_t(0));
    const Bytes ct = TKelLzss::Encode(turn.data(), turn.size());
    EXPECT_EQ(TKelLzss::Decode(ct.data(), ct.size(), turn.size()), turn);

    // The stream form: the output grows at its position.
    const Bytes in = Sample(5000, 3);
    TMemoryStream src(in), packed, unpacked;
    packed.WriteBuffer("xy", 2);
    TKelLzss z;
    z.lzss(0, src, packed, 0);
    packed.SetPosition(2);
    z.lzss(1, packed, unpacked, int32_t(in.size()));
    EXPECT_EQ(unpacked.Bytes(), in);
}

Bytes RngCode(const Bytes& in, size_t split = 0) {
    TMemoryStream out;
    TRngEncderStream enc;
    enc.Init(int32_t(in.size()), out);
    if (split && split < in.size()) {
        enc.WriteBuffer(in.data(), int64_t(split));
        enc.WriteBuffer(in.data() + split, int64_t(in.size() - split));
    } else if (!in.empty()) {
        enc.WriteBuffer(in.data(), int64_t(in.size()));
    }
    enc.EndEncode();
    return out.Bytes();
}

TEST(RangeCoder, ModelCountsAgreeWithPlainSums) {
    TRngModel m;
    m.Init();
    std::mt19937 rng(4);
    for (int k = 0; k < 40000; ++k) {
        const uint32_t s = (rng() % 3 == 0) ? rng() % 256 : rng() % 8; // skewed, to halve often
        m.Update(s);
        if (k % 997 == 0) {
            uint32_t sum = 0;
            for (uint32_t t = 0; t < 256; ++t) {
                ASSERT_EQ(m.Cum(t), sum) << t;
                ASSERT_GE(m.freq[t], 1u);
                uint32_t cum = 0;
                ASSERT_EQ(m.Find(sum, cum), t);
                ASSERT_EQ(m.Find(sum + m.freq[t] - 1, cum), t);
                ASSERT_EQ(cum, sum);
                sum += m.freq[t];
            }
            ASSERT_EQ(sum, m.totFreq);
            ASSERT_LE(m.totFreq, TRngModel::maxFreq);
        }
    }
}

TEST(RangeCoder, NothingCodedIsTheHeaderAndFourZeros) {
    EXPECT_EQ(RngCode({}), Bytes(8, 0));
}

TEST(RangeCoder, RoundTripsEndExactlyAtTheCodedBytes) {
    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes allBytes;
    for (int k = 0; k < 3000; ++k)
        allBytes.push_back(uint8_t(k * 37));
    const Case cases[] = {
        {"one byte", {0xAB}},
        {"text", Sample(20000, 5)},
        {"every value", allBytes},
        // Long runs push the total over the limit again and again.
        {"run", Bytes(200000, 0xFF)},
        {"two runs",
         [] {
             Bytes b(50000, 0);
             b.insert(b.end(), 50000, 255);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        Bytes coded = RngCode(c.data, c.data.size() / 3);
        EXPECT_EQ(coded, RngCode(c.data)) << c.name << ": writes in pieces code the same";
        int32_t n;
        std::memcpy(&n, coded.data(), 4);
        EXPECT_EQ(size_t(n), c.data.size());
        coded.push_back(0x77); // data after the coded block
        TMemoryStream in(coded);
        Bytes back(c.data.size());
        {
            TRngDecoderStream dec;
            dec.Init(in);
            EXPECT_EQ(dec.Size(), int64_t(c.data.size()));
            dec.Read(back.data(), int64_t(back.size()));
            EXPECT_EQ(dec.Error(), 0u) << c.name;
        }
        EXPECT_EQ(back, c.data) << c.name;
        uint8_t tail = 0;
        in.ReadBuffer(&tail, 1);
        EXPECT_EQ(tail, 0x77) << c.name << ": the decoder stops right after its bytes";
    }
    EXPECT_LT(RngCode(Bytes(200000, 0xFF)).size(), 2000u);
}

TEST(RangeCoder, DamagedDataNeverStopsEarly) {
    Bytes coded = RngCode(Sample(3000, 9));
    std::mt19937 rng(11);
    for (int k = 0; k < 200; ++k) {
        Bytes m = coded;
        for (int j = 0; j < 3; ++j)
            m[4 + rng() % (m.size() - 4)] = uint8_t(rng());
        if (k % 2)
            m.resize(4 + rng() % (m.size() - 4));
        TMemoryStream in(m);
        TRngDecoderStream dec;
        dec.Init(in);
        Bytes out(3000);
        EXPECT_EQ(dec.Read(out.data(), 3000), 3000);
    }
}

TEST(CodedRasters, EveryCodingReadsBackTheImage) {
    struct Case {
        int bits;
        int coding; // -1 the headerless form
    };
    for (const Case& c :
         {Case{8, 2}, Case{4, 2}, Case{1, 2}, Case{24, 1}, Case{8, 1}, Case{8, -1}, Case{24, -1}}) {
        TKelDibz d;
        d.OrgDib() = TKelDib(37, 11, c.bits);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                d.OrgDib().SetPixel(x, y, uint32_t((x * y) % (c.bits == 1 ? 2 : c.bits == 4 ? 16 : 200)));
        d.SetZOrder(5);
        d.SetPosFlg(true);
        TMemoryStream s;
        if (c.coding < 0)
            d.SaveDibzData_V100(s);
        else
            d.SaveDibzDataCoded(s, c.coding);
        s.SetPosition(0);
        TKelDibz r;
        r.SetZOrder(9);
        ASSERT_TRUE(r.LoadDibzData(s)) << c.bits << " " << c.coding;
        ASSERT_EQ(r.OrgWidth(), 37);
        EXPECT_EQ(r.OrgDib().BitCount(), c.bits);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(r.OrgDib().Pixel(x, y), d.OrgDib().Pixel(x, y)) << x << "," << y;
        EXPECT_TRUE(r.PosFlg());
        // An LZSS image runs to the end of the block: no Z order after it.
        EXPECT_EQ(r.ZOrder(), c.coding == 2 ? 5 : 9) << c.coding;
    }
    // Below 24 bits the writer chooses the range coder.
    TKelDibz d;
    d.OrgDib() = TKelDib(3, 3, 8);
    TMemoryStream s;
    d.SaveDibzData(s);
    int32_t coding;
    std::memcpy(&coding, s.Bytes().data() + 8, 4);
    EXPECT_EQ(coding, 2);
}

TEST(CodedRasters, ImpossibleSizesAreRefusedBeforeAnythingIsAllocated) {
    TKelDibz d;
    d.OrgDib() = TKelDib(4, 4, 8);
    TMemoryStream s;
    d.SaveDibzDataCoded(s, 2);
    Bytes b = s.Bytes();
    // The coded count sits after the header, the flag and the record.
    const size_t at = 16 + 1 + sizeof(TKelDibzData);
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(b.data() + at, &huge, 4);
    TMemoryStream bad(b);
    TKelDibz r;
    EXPECT_THROW(r.LoadDibzData(bad), EReadError);
    // An LZSS image whose stated size cannot come from its bytes.
    TMemoryStream z;
    d.SaveDibzDataCoded(z, 1);
    Bytes zb = z.Bytes();
    std::memcpy(zb.data() + 16 + 1 + offsetof(TKelDibzData, FileSize), &huge, 4);
    TMemoryStream badz(zb);
    EXPECT_THROW(r.LoadDibzData(badz), EReadError);
    EXPECT_EQ(r.OrgWidth(), 1);
}

} // namespace
} // namespace kel
