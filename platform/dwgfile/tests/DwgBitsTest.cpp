// The bit writer puts every code where a writer of one bit at a time puts
// it: whole words and runs of bytes are laid over the free bits of the last
// byte, so a slip of byte order or of a shift at one of the eight offsets
// within a byte shows here. Each run of random codes is also read back by
// the bit reader.
#include "platform/dwgfile/DwgBits.h"
#include "platform/dwgfile/DwgFile.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The codes as their definitions read them, one bit after another, from a
// bit of bytes; a code that needs bits beyond the end fails.
struct TOneBitReader {
    const std::vector<uint8_t>& bytes;
    size_t pos, end;
    struct TOver {};
    uint64_t Bits(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos >= end)
                throw TOver{};
            v = v << 1 | ((bytes[pos >> 3] >> (7 - (pos & 7))) & 1);
            ++pos;
        }
        return v;
    }
    uint64_t Little(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= Bits(8) << (8 * i);
        return v;
    }
};

enum class TCode { B, BB, RC, RS, RL, RD, BS, BL, BD, DD, BLL, BOT, H, T };

// What a code reads, as the bits of its value (a double's bits), or the
// message it fails with.
struct TRead {
    uint64_t value = 0;
    std::string text, failure;
    size_t end = 0;
    bool operator==(const TRead&) const = default;
};

TRead ByDefinition(TCode c, const std::vector<uint8_t>& bytes, size_t from, size_t end, uint64_t self) {
    TOneBitReader r{bytes, from, end};
    TRead out;
    const uint64_t def = 0x400921FB54442D18u; // the default of DD: pi
    try {
        switch (c) {
        case TCode::B:
            out.value = r.Bits(1);
            break;
        case TCode::BB:
            out.value = r.Bits(2);
            break;
        case TCode::RC:
            out.value = r.Bits(8);
            break;
        case TCode::RS:
            out.value = r.Little(2);
            break;
        case TCode::RL:
            out.value = r.Little(4);
            break;
        case TCode::RD:
            out.value = r.Little(8);
            break;
        case TCode::BS: {
            const uint64_t k = r.Bits(2);
            out.value = k == 0   ? uint64_t(int64_t(int16_t(r.Little(2))))
                        : k == 1 ? r.Little(1)
                        : k == 2 ? 0
                                 : 256;
            break;
        }
        case TCode::BL: {
            const uint64_t k = r.Bits(2);
            if (k == 3)
                throw EKelError("DWG: test: 不正な長整数です");
            out.value = k == 0 ? uint64_t(int64_t(int32_t(r.Little(4)))) : k == 1 ? r.Little(1) : 0;
            break;
        }
        case TCode::BD: {
            const uint64_t k = r.Bits(2);
            if (k == 3)
                throw EKelError("DWG: test: 不正な実数です");
            out.value = k == 0 ? r.Little(8) : k == 1 ? 0x3FF0000000000000u : 0;
            break;
        }
        case TCode::DD: {
            const uint64_t k = r.Bits(2);
            uint64_t u = def;
            if (k == 3) {
                u = r.Little(8);
            } else if (k == 2) {
                u = (u & ~(uint64_t(0xFFFF) << 32)) | r.Little(2) << 32;
                u = (u & ~uint64_t(0xFFFFFFFF)) | r.Little(4);
            } else if (k == 1) {
                u = (u & ~uint64_t(0xFFFFFFFF)) | r.Little(4);
            }
            out.value = u;
            break;
        }
        case TCode::BLL:
            out.value = r.Little(int(r.Bits(3)));
            break;
        case TCode::BOT: {
            const uint64_t k = r.Bits(2);
            out.value = k == 0 ? r.Bits(8) : k == 1 ? r.Bits(8) + 0x1F0 : r.Little(2);
            break;
        }
        case TCode::H: {
            const int code = int(r.Bits(4)), n = int(r.Bits(4));
            if (n > 8)
                throw EKelError("DWG: test: 不正なハンドルです");
            uint64_t v = 0;
            for (int i = 0; i < n; ++i)
                v = v << 8 | r.Bits(8);
            out.value = code == 6    ? self + 1
                        : code == 8  ? self - 1
                        : code == 10 ? self + v
                        : code == 12 ? self - v
                                     : v;
            break;
        }
        case TCode::T: {
            const uint64_t k = r.Bits(2);
            const uint64_t n = uint16_t(k == 0 ? r.Little(2) : k == 1 ? r.Little(1) : k == 2 ? 0 : 256);
            if (n > (r.end - r.pos) / 8)
                throw EKelError("DWG: test: 個数が残りのデータを超えています (" + std::to_string(n) + ")");
            for (uint64_t i = 0; i < n; ++i)
                out.text += char(r.Bits(8));
            break;
        }
        }
    } catch (const TOneBitReader::TOver&) {
        return TRead{.failure = "DWG: test: データが途中で切れています"};
    } catch (const EKelError& e) {
        return TRead{.failure = e.what()};
    }
    out.end = r.pos;
    return out;
}

TRead ByReader(TCode c, const std::vector<uint8_t>& bytes, size_t from, size_t end, uint64_t self) {
    TBitReader rd(bytes.data(), bytes.size(), "test");
    rd.Seek(from);
    rd.Limit(end);
    TRead out;
    auto bitsOf = [](double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        return u;
    };
    try {
        switch (c) {
        case TCode::B:
            out.value = rd.B();
            break;
        case TCode::BB:
            out.value = rd.BB();
            break;
        case TCode::RC:
            out.value = rd.RC();
            break;
        case TCode::RS:
            out.value = rd.RS();
            break;
        case TCode::RL:
            out.value = rd.RL();
            break;
        case TCode::RD:
            out.value = bitsOf(rd.RD());
            break;
        case TCode::BS:
            out.value = uint64_t(int64_t(rd.BS()));
            break;
        case TCode::BL:
            out.value = uint64_t(int64_t(rd.BL()));
            break;
        case TCode::BD:
            out.value = bitsOf(rd.BD());
            break;
        case TCode::DD: {
            const uint64_t def = 0x400921FB54442D18u;
            double d;
            std::memcpy(&d, &def, 8);
            out.value = bitsOf(rd.DD(d));
            break;
        }
        case TCode::BLL:
            out.value = rd.BLL();
            break;
        case TCode::BOT:
            out.value = uint64_t(rd.BOT());
            break;
        case TCode::H:
            out.value = rd.H(self);
            break;
        case TCode::T:
            out.text = rd.T();
            break;
        }
    } catch (const EKelError& e) {
        return TRead{.failure = e.what()};
    }
    out.end = rd.Pos();
    return out;
}

// Every code read from every bit of a stream up to its end (the stream's
// whole buffer, or a limit short of it) reads the value and ends where its
// definition read one bit at a time does, and fails as it does where its
// bits run past the end. The buffer has the stream's size exactly: a read
// beyond it is the address checker's fault.
TEST(DwgBitReader, EveryCodeFromEveryBitReadsAsItsDefinition) {
    std::mt19937_64 rng(20270102);
    const TCode codes[] = {TCode::B,  TCode::BB, TCode::RC, TCode::RS,  TCode::RL,  TCode::RD, TCode::BS,
                           TCode::BL, TCode::BD, TCode::DD, TCode::BLL, TCode::BOT, TCode::H,  TCode::T};
    int failed = 0, read = 0;
    for (int run = 0; run < 60; ++run) {
        std::vector<uint8_t> bytes(size_t(rng() % 40));
        for (uint8_t& b : bytes)
            b = uint8_t(rng());
        // Short texts, so that some fit the stream.
        if (bytes.size() > 2 && run % 2)
            bytes[0] = uint8_t(0x40 | (rng() % 16) >> 2);
        const size_t total = bytes.size() * 8;
        const size_t limit =
            run % 3 == 0 || total == 0 ? total : total - size_t(rng() % std::min<size_t>(total, 70));
        const uint64_t self = rng() >> (rng() % 64);
        for (size_t from = 0; from <= limit; ++from)
            for (const TCode c : codes) {
                const TRead want = ByDefinition(c, bytes, from, limit, self);
                const TRead got = ByReader(c, bytes, from, limit, self);
                ASSERT_EQ(got, want) << "code " << int(c) << " from bit " << from << " of " << limit << " ("
                                     << bytes.size() << " bytes): " << got.failure << " / " << want.failure;
                (want.failure.empty() ? read : failed)++;
            }
    }
    // Both ends were reached often.
    EXPECT_GT(read, 10000);
    EXPECT_GT(failed, 1000);
}

} // namespace
} // namespace kel::dwgfile::bits
