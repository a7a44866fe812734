// The bit writer puts every code where a writer of one bit at a time puts
// it: whole words and runs of bytes are laid over the free bits of the last
// byte, so a slip of byte order or of a shift at one of the eight offsets
// within a byte shows here. Each run of random codes is also read back by
// the bit reader.
#include "platform/dwgfile/DwgBits.h"
#include "platform/dwgfile/DwgFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kel::dwgfile::bits {
namespace {

// One bit after another, the highest first.
struct TOneBitWriter {
    std::vector<bool> bits;
    void Put(uint64_t x, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((x >> i) & 1);
    }
    void Byte(uint8_t b) { Put(b, 8); }
    void Little(uint64_t x, int bytes) {
        for (int i = 0; i < bytes; ++i)
            Byte(uint8_t(x >> (8 * i)));
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                out[i / 8] |= uint8_t(0x80 >> (i % 8));
        return out;
    }
};

enum class TOp { Bit, Bits, RS, RL, RD, BD, H, T, BLL, Append };

struct TValue {
    TOp op;
    uint64_t x = 0;
    int n = 0;
    double d = 0;
    std::string text;
    TBitWriter other; // what Append appends
    TOneBitWriter otherBits;
};

TValue RandomValue(std::mt19937_64& rng) {
    TValue v;
    v.op = TOp(rng() % 10);
    v.x = rng();
    v.n = int(rng() % 64) + 1;
    switch (rng() % 4) {
    case 0:
        v.x &= 0xFF;
        break;
    case 1:
        v.x >>= rng() % 64;
        break;
    default:
        break;
    }
    if (v.op == TOp::BLL)
        v.x &= (uint64_t(1) << 56) - 1; // at most seven bytes
    uint64_t u = rng();
    std::memcpy(&v.d, &u, 8);
    if (rng() % 3 == 0)
        v.d = double(int(rng() % 5)); // 0 and 1 have codes of their own
    v.text.assign(rng() % 20, 'a');
    for (char& c : v.text)
        c = char(rng());
    if (v.op == TOp::Append) {
        const int lead = int(rng() % 8), len = int(rng() % 300);
        for (int i = 0; i < lead + len; ++i) {
            const bool b = rng() & 1;
            v.other.Bit(b);
            v.otherBits.bits.push_back(b);
        }
    }
    return v;
}

void Write(TBitWriter& w, TOneBitWriter& r, const TValue& v) {
    switch (v.op) {
    case TOp::Bit:
        w.B(v.x & 1);
        r.Put(v.x & 1, 1);
        break;
    case TOp::Bits:
        w.Bits(v.x, v.n);
        r.Put(v.n == 64 ? v.x : v.x & ((uint64_t(1) << v.n) - 1), v.n);
        break;
    case TOp::RS:
        w.RS(uint16_t(v.x));
        r.Little(uint16_t(v.x), 2);
        break;
    case TOp::RL:
        w.RL(uint32_t(v.x));
        r.Little(uint32_t(v.x), 4);
        break;
    case TOp::RD: {
        w.RD(v.d);
        uint64_t u;
        std::memcpy(&u, &v.d, 8);
        r.Little(u, 8);
        break;
    }
    case TOp::BD: {
        w.BD(v.d);
        uint64_t u;
        std::memcpy(&u, &v.d, 8);
        if (u == 0) {
            r.Put(2, 2);
        } else if (v.d == 1) {
            r.Put(1, 2);
        } else {
            r.Put(0, 2);
            r.Little(u, 8);
        }
        break;
    }
    case TOp::H: {
        const int code = int(v.x % 16);
        w.H(code, v.x);
        int n = 0;
        for (uint64_t y = v.x; y; y >>= 8)
            ++n;
        r.Put(uint64_t(code), 4);
        r.Put(uint64_t(n), 4);
        for (int i = n - 1; i >= 0; --i)
            r.Byte(uint8_t(v.x >> (8 * i)));
        break;
    }
    case TOp::T:
        w.T(v.text);
        if (v.text.empty()) {
            r.Put(2, 2);
        } else {
            r.Put(1, 2);
            r.Byte(uint8_t(v.text.size()));
        }
        for (const char c : v.text)
            r.Byte(uint8_t(c));
        break;
    case TOp::BLL: {
        w.BLL(v.x);
        unsigned n = 0;
        for (uint64_t y = v.x; y; y >>= 8)
            ++n;
        r.Put(n, 3);
        r.Little(v.x, int(n));
        break;
    }
    case TOp::Append:
        w.Append(v.other);
        r.bits.insert(r.bits.end(), v.otherBits.bits.begin(), v.otherBits.bits.end());
        break;
    }
}

// The reader's view of what was written.
void ExpectRead(TBitReader& rd, const TValue& v) {
    switch (v.op) {
    case TOp::Bit:
        EXPECT_EQ(rd.B(), bool(v.x & 1));
        break;
    case TOp::RS:
        EXPECT_EQ(rd.RS(), uint16_t(v.x));
        break;
    case TOp::RL:
        EXPECT_EQ(rd.RL(), uint32_t(v.x));
        break;
    case TOp::RD: {
        const double d = rd.RD();
        EXPECT_EQ(std::memcmp(&d, &v.d, 8), 0);
        break;
    }
    case TOp::BLL:
        EXPECT_EQ(rd.BLL(), v.x);
        break;
    default: // the others are compared bit for bit only
        return;
    }
}

size_t BitsOf(const TValue& v) {
    TBitWriter w;
    TOneBitWriter r;
    Write(w, r, v);
    return r.bits.size();
}

TEST(DwgBitWriter, EveryCodeLandsWhereOneBitAtATimePutsIt) {
    std::mt19937_64 rng(20270101);
    for (int run = 0; run < 3000; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TBitWriter w;
        TOneBitWriter r;
        // Every offset within a byte comes first.
        const int lead = run % 8;
        for (int i = 0; i < lead; ++i) {
            w.B(i % 2 == 0);
            r.Put(i % 2 == 0, 1);
        }
        std::vector<TValue> values;
        const int count = 1 + int(rng() % 12);
        for (int i = 0; i < count; ++i) {
            values.push_back(RandomValue(rng));
            Write(w, r, values.back());
            ASSERT_EQ(w.bit, r.bits.size()) << "after code " << int(values.back().op);
        }
        ASSERT_EQ(w.buf, r.Bytes());
        // The reader takes back the values of the codes it reads alike.
        TBitReader rd(w.buf.data(), w.buf.size(), "test");
        for (int i = 0; i < lead; ++i)
            rd.B();
        for (const TValue& v : values) {
            const size_t at = rd.Pos();
            ExpectRead(rd, v);
            rd.Seek(at + BitsOf(v));
        }
    }
}

// The CRC taken eight and four bytes at a time is the CRC of its definition,
// one bit after another (polynomial 0xA001, reflected), for every length
// around the steps of eight and four and from any seed.
TEST(DwgCrc, IsTheCrcOfOneBitAtATime) {
    auto plain = [](const std::string& s, uint16_t crc) {
        for (const char ch : s) {
            crc ^= uint8_t(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
        return crc;
    };
    std::mt19937 rng(7);
    for (size_t len = 0; len < 70; ++len)
        for (const uint16_t seed : {uint16_t(0), uint16_t(0xC0C1), uint16_t(0xFFFF), uint16_t(rng())}) {
            std::string s(len, '\0');
            for (char& c : s)
                c = char(rng());
            EXPECT_EQ(DwgCrc(reinterpret_cast<const uint8_t*>(s.data()), s.size(), seed), plain(s, seed))
                << len << " bytes from seed " << seed;
        }
    const std::string big(100003, '\x5A');
    EXPECT_EQ(DwgCrc(reinterpret_cast<const uint8_t*>(big.data()), big.size(), 0xC0C1), plain(big, 0xC0C1));
}

// A stream emptied for the next object starts afresh with its room kept.
TEST(DwgBitWriter, ResetStartsAfresh) {
    TBitWriter w, strings;
    w.v = TVersion{1032};
    w.strings = &strings;
    w.whole = true;
    w.RL(0x12345678);
    w.Bits(5, 3);
    w.Reset(TVersion{1015});
    EXPECT_EQ(w.bit, 0u);
    EXPECT_TRUE(w.buf.empty());
    EXPECT_EQ(w.v.rel, 1015);
    EXPECT_FALSE(w.whole);
    EXPECT_EQ(w.strings, nullptr);
    w.Bits(1, 1);
    EXPECT_EQ(w.buf, std::vector<uint8_t>{0x80});
}

} // namespace
} // namespace kel::dwgfile::bits
