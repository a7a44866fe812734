// The bit coding of DWG files for reading and writing (DwgBits.h).
#include "platform/dwgfile/DwgBits.h"
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgRead.h"

#include "platform/sys/Codec.h"

#include <array>

namespace kel::dwgfile {

namespace {

// The CRC's tables: t[0] of one byte, t[k] of a byte followed by k zero
// bytes, so that eight bytes are taken at a time.
using TCrcTables = std::array<std::array<uint16_t, 256>, 8>;
// Built once, on the first call, and shared by later calls; the initialisation of a function's
// static runs only once even when several threads arrive together.
const TCrcTables& CrcTables() {
    static const TCrcTables t = [] {
        TCrcTables r{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            r[0][i] = uint16_t(c);
        }
        // Row k carries row k - 1 over one more zero byte, so row 0 must be complete before this
        // loop starts.
        for (size_t k = 1; k < r.size(); ++k)
            for (unsigned i = 0; i < 256; ++i)
                r[k][i] = uint16_t((r[k - 1][i] >> 8) ^ r[0][r[k - 1][i] & 0xFF]);
        return r;
    }();
    return t;
}

} // namespace

uint16_t DwgCrc(const uint8_t* data, size_t size, uint16_t seed) {
    const TCrcTables& t = CrcTables();
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // The running value is 16 bits wide and so mixes with the first two bytes only; the other
        // six index their tables directly. A byte followed by j more in the block uses t[j]. With
        // no final inversion, a result can be passed as the seed for the bytes that follow.
        const unsigned x = seed ^ (unsigned(data[i]) | unsigned(data[i + 1]) << 8);
        seed = uint16_t(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][data[i + 2]] ^ t[4][data[i + 3]] ^
                        t[3][data[i + 4]] ^ t[2][data[i + 5]] ^ t[1][data[i + 6]] ^ t[0][data[i + 7]]);
    }
    for (; i + 4 <= size; i += 4) {
        const unsigned x = seed ^ (unsigned(data[i]) | unsigned(data[i + 1]) << 8);
        seed = uint16_t(t[3][x & 0xFF] ^ t[2][x >> 8] ^ t[1][data[i + 2]] ^ t[0][data[i + 3]]);
    }
    for (; i < size; ++i)
        seed = uint16_t((seed >> 8) ^ t[0][(seed ^ data[i]) & 0xFF]);
    return seed;
}

namespace bits {

using readcommon::Fail;

std::string TBitReader::T() {
    if (str_) {
        const int n = str_->BS();
        // BS returns a signed short, so a length of 40000 arrives as -25536; the cast restores it.
        // Count then refuses a length the stream cannot hold before the string is allocated.
        const uint32_t len = str_->Count(uint16_t(n), 16);
        std::u16string u(len, u'\0');
        for (uint32_t i = 0; i < len; ++i)
            u[i] = char16_t(str_->RS());
        return Utf16ToUtf8(u);
    }
    const int n = BS();
    const uint32_t len = Count(uint16_t(n), 8);
    std::string s(len, '\0');
    Bytes(reinterpret_cast<uint8_t*>(s.data()), len);
    return s;
}

void TBitReader::Bytes(uint8_t* out, size_t n) {
    // The whole run is checked first, because the memcpy below does no check of its own and a
    // short stream must fail before out is touched.
    Need(8 * n);
    if ((pos_ & 7) == 0) {
        std::memcpy(out, p_ + (pos_ >> 3), n);
        pos_ += 8 * n;
        return;
    }
    // Seven bytes at a time out of the window.
    for (; n >= 7; n -= 7, out += 7) {
        // From an odd bit position the 64-bit window is sure of only 57 bits, hence seven bytes
        // and not eight.
        const uint64_t w = Take(56);
        for (int k = 0; k < 7; ++k)
            out[k] = uint8_t(w >> (48 - 8 * k));
    }
    for (; n; --n)
        *out++ = RC();
}

std::string DecodeText(std::string bytes, int codePage, bool utf8) {
    // Writers count a closing zero in the length.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    // Pure ASCII skips the conversion. The first byte from 0x80 up sends the text to the code
    // page, unless it is UTF-8 already.
    bool plain = true;
    for (const char c : bytes)
        if ((unsigned char)c >= 0x80)
            plain = utf8;
    std::string s;
    if (plain) {
        s = std::move(bytes);
    } else {
        const std::string name = DwgCodePageName(codePage);
        try {
            s = name.empty() ? FromAnsi(bytes) : ConvertEncoding(bytes, name, "UTF-8");
        } catch (const EKelError&) {
            // bytes is moved from only in the plain branch, so it is still whole here and a failed
            // conversion still yields a text.
            s = FromAnsi(bytes);
        }
    }
    // Escapes come last, on UTF-8: in code page 932 the second byte of a character can be 0x5C and
    // would pass for a backslash.
    return DecodeDwgEscapes(std::move(s));
}

// Works backwards from end. With end 1000 the flag is bit 999 and the size word starts at 983; a
// size of 100 puts the texts at 883 to 982, and 883 is returned.
size_t StringStream(TBitReader& data, TBitReader& strings, size_t end) {
    if (end < 1 || end <= data.Pos())
        Fail("文字列の位置が不正です");
    strings.Seek(end - 1);
    if (!strings.B())
        return end - 1;
    if (end < 17)
        Fail("文字列の大きさが不正です");
    size_t at = end - 17;
    strings.Seek(at);
    size_t size = strings.RS();
    if (size & 0x8000) {
        if (at < 16)
            Fail("文字列の大きさが不正です");
        at -= 16;
        strings.Seek(at);
        size = (size & 0x7FFF) | (size_t(strings.RS()) << 15);
    }
    // size > at is tested first, since the unsigned at - size would wrap. Texts may not begin
    // before the bits data has already read.
    if (size > at || at - size < data.Pos())
        Fail("文字列の大きさが不正です (" + std::to_string(size) + ")");
    strings.Seek(at - size);
    // Limit refuses an end before the read position, which stood past at after the size was read,
    // so the Seek has to come first.
    strings.Limit(at);
    // data keeps this pointer, so strings must outlive the reading of its texts.
    data.Strings(&strings);
    return at - size;
}

int64_t ReadMC(const uint8_t* b, size_t& i, size_t end, bool isSigned, const char* what) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        // At most nine bytes are taken, 63 bits, so the value fits an int64_t.
        if (i >= end || shift > 56)
            Fail(what);
        const uint8_t c = b[i++];
        if (c & 0x80) {
            v |= uint64_t(c & 0x7F) << shift;
            continue;
        }
        if (isSigned) {
            v |= uint64_t(c & 0x3F) << shift;
            // Signed bytes C8 41: 0x48 plus 1 << 7 gives 200, and bit 6 of the last byte makes it
            // -200.
            return (c & 0x40) ? -int64_t(v) : int64_t(v);
        }
        v |= uint64_t(c & 0x7F) << shift;
        return int64_t(v);
    }
}

bool ReadMS(const uint8_t* b, size_t& i, size_t end, uint64_t& v) {
    v = 0;
    for (int shift = 0;; shift += 15) {
        // On false, i and v may already have moved on by the words read so far.
        if (i + 2 > end || shift > 30)
            return false;
        const uint16_t w = uint16_t(b[i] | (b[i + 1] << 8));
        i += 2;
        v |= uint64_t(w & 0x7FFF) << shift;
        if (!(w & 0x8000))
            return true;
    }
}

void TBitWriter::T(const std::string& bytes) {
    // BS keeps 16 bits, so a longer text would be stored with a wrong length. The throw comes
    // before anything is written.
    if (bytes.size() > 0xFFFF)
        throw EKelError("DWG: 文字列が長すぎます (" + std::to_string(bytes.size()) + " バイト)");
    BS(int(bytes.size()));
    Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TBitWriter::TV(const std::string& utf8) {
    if (!strings) {
        T(Cp932Text(utf8));
        return;
    }
    const std::u16string u = Utf8ToUtf16(utf8);
    // The limit counts UTF-16 units; a character outside the basic plane takes two.
    if (u.size() > 0xFFFF)
        throw EKelError("DWG: 文字列が長すぎます (" + std::to_string(u.size()) + " 文字)");
    strings->BS(int(u.size()));
    for (const char16_t c : u)
        strings->RS(uint16_t(c));
}

void TBitWriter::Bytes(const uint8_t* p, size_t n) {
    if (bit % 8 == 0) {
        buf.insert(buf.end(), p, p + n);
        bit += 8 * n;
        return;
    }
    for (; n >= 7; n -= 7, p += 7) {
        uint64_t w = 0;
        for (int k = 0; k < 7; ++k)
            w = w << 8 | p[k];
        Bits(w, 56);
    }
    for (; n; --n)
        RC(*p++);
}

void TBitWriter::Append(const TBitWriter& o) {
    const size_t whole = o.bit / 8;
    Bytes(o.buf.data(), whole);
    // The leftover bits sit at the top of the last byte: for 19 bits, two whole bytes and then
    // buf[2] >> 5.
    if (const int rest = int(o.bit % 8))
        Bits(uint64_t(o.buf[whole] >> (8 - rest)), rest);
}

void TBitWriter::EndStrings(const TBitWriter& s) {
    if (s.bit == 0) {
        B(0);
        return;
    }
    Append(s);
    if (s.bit < 0x8000) {
        RS(uint16_t(s.bit));
    } else {
        // StringStream reads from the end, so the low word with its flag must be last: 40000 bits
        // are written as 1, then 0x9C40.
        RS(uint16_t(s.bit >> 15));
        RS(uint16_t((s.bit & 0x7FFF) | 0x8000));
    }
    B(1);
}

// Overwrites 32 bits already in buf, such as the zero left by SizeHere, at any bit offset and in
// RL's byte order. The write position stays where it is.
void TBitWriter::PatchRL(size_t at, uint32_t x) {
    for (int i = 0; i < 32; ++i) {
        const size_t b = at + size_t(i);
        const int byteIndex = i / 8;
        const int bitInByte = 7 - i % 8;
        const bool on = (x >> (8 * byteIndex + bitInByte)) & 1;
        uint8_t& cell = buf[b / 8];
        const uint8_t mask = uint8_t(0x80 >> (b % 8));
        cell = on ? uint8_t(cell | mask) : uint8_t(cell & ~mask);
    }
}

void PutRaw(std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
}
void PutRS(std::string& out, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    PutRaw(out, b, 2);
}
void PutRL(std::string& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    PutRaw(out, b, 4);
}

void PutMC(std::string& out, int64_t v, bool isSigned) {
    uint64_t u = uint64_t(isSigned && v < 0 ? -v : v);
    for (;;) {
        // A signed last byte has six value bits, so 64 already needs two bytes, C0 00.
        const bool more = isSigned ? u >= 0x40 : u >= 0x80;
        uint8_t b = uint8_t(u & 0x7F);
        u >>= 7;
        if (more) {
            out += char(b | 0x80);
            continue;
        }
        if (isSigned && v < 0)
            b |= 0x40;
        out += char(b);
        return;
    }
}

void PutMS(std::string& out, size_t n) {
    if (n < 0x8000) {
        PutRS(out, uint16_t(n));
    } else {
        // 0x12345 becomes 0xA345, then 2.
        PutRS(out, uint16_t((n & 0x7FFF) | 0x8000));
        PutRS(out, uint16_t(n >> 15));
    }
}

namespace {
constexpr int16_t kWeights[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
} // namespace

uint8_t WeightIndex(int16_t w) {
    if (w == -1)
        return 29;
    if (w == -2)
        return 30;
    if (w < 0)
        return 31;
    int best = 0;
    // The strict comparison gives a tie to the lighter weight: 7 is as near to 5 as to 9 and
    // yields index 1. Weights above 211 end at index 23.
    for (int i = 0; i < 24; ++i)
        if (std::abs(kWeights[i] - w) < std::abs(kWeights[best] - w))
            best = i;
    return uint8_t(best);
}

int16_t Weight(unsigned index) {
    if (index < 24)
        return kWeights[index];
    if (index == 29)
        return -1;
    if (index == 30)
        return -2;
    // Indices 24 to 28 also read as default.
    return -3;
}

int ColorIndex(uint32_t c) {
    if (c <= 256)
        return int(c);
    // Red is the lowest byte and the top byte is ignored: 0x3202020 is grey 32, nearest to 51, and
    // gives 250.
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    struct TBase {
        int index, r, g, b;
    };
    static const TBase kBase[] = {{1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},
                                  {4, 0, 255, 255},   {5, 0, 0, 255},     {6, 255, 0, 255},
                                  {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192},
                                  {250, 51, 51, 51},  {251, 91, 91, 91}};
    int best = 7;
    long bestD = -1;
    for (const auto& k : kBase) {
        const long d = long(k.r - r) * (k.r - r) + long(k.g - g) * (k.g - g) + long(k.b - b) * (k.b - b);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = k.index;
        }
    }
    return best;
}

} // namespace bits
} // namespace kel::dwgfile
