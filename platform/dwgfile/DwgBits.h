#pragma once
// The bit coding of DWG files from AC1012 on, for reading and for writing:
// the release a stream is of, the bit codes (B, BB, RC, RS, RL, RD, BS, BL,
// BD, DD, BE, BT, BLL, the object type BOT), texts (code page bytes, from
// AC1021 UTF-16 units in a string stream), handle references, the modular
// numbers of sizes and the object map (MC, MS), and the codings of colours
// and line weights. TBitReader and TBitWriter offer the same calls, a value
// by reference to the reader and by value to the writer, so that one
// function of an object's fields (DwgFields.h) serves both directions.
// It knows nothing of drawings: its one dependency is the read error.
#include "platform/dwgfile/DwgError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kel::dwgfile::bits {

// The release of a stream by its number (1014 for AC1014 ...) and the
// changes of the format that come with the releases.
struct TVersion {
    int rel = 0;
    bool R2000() const { return rel >= 1015; }
    bool R2004() const { return rel >= 1018; }
    bool R2007() const { return rel >= 1021; }
    bool R2010() const { return rel >= 1024; }
    bool R2013() const { return rel >= 1027; }
    bool R2018() const { return rel >= 1032; }
};

// Handle reference codes.
constexpr int kSoftOwner = 2, kHardOwner = 3, kSoftPtr = 4, kHardPtr = 5;

// ---- reading

// A text of a file (its bytes: code page 932 or the file's code page
// before AC1021, UTF-8 from it) as UTF-8, its \U+XXXX escapes as the
// characters; closing zeros dropped.
std::string DecodeText(std::string bytes, int codePage, bool utf8);

class TBitReader {
public:
    static constexpr bool kReading = true;

    TBitReader(const uint8_t* data, size_t bytes, const char* where)
        : p_(data), bytes_(bytes), end_(bytes * 8), where_(where) {}

    TVersion v;
    // Before AC1015 thickness and extrusion are always given whole.
    bool whole = false;
    // The object's own handle, the base of relative references.
    uint64_t self = 0;
    // The code page of texts before AC1021 (the file header's number).
    int codePage = 0;

    size_t Pos() const { return pos_; }
    size_t Left() const { return end_ - pos_; }
    void Seek(size_t bit) {
        if (bit > end_)
            Over();
        pos_ = bit;
    }
    // Limits the stream to its first bits (the data part of an object).
    void Limit(size_t bits) {
        if (bits < pos_)
            Over();
        if (bits < end_)
            end_ = bits;
    }
    void Need(size_t bits) const {
        if (bits > end_ - pos_)
            Over();
    }
    // A count of items each of at least minBits: refused when the bits left
    // cannot hold them.
    uint32_t Count(int64_t n, size_t minBits) const {
        if (n < 0 || (minBits > 0 && uint64_t(n) > (end_ - pos_) / minBits))
            readcommon::Fail(std::string(where_) + ": 個数が残りのデータを超えています (" +
                             std::to_string(n) + ")");
        return uint32_t(n);
    }
    [[noreturn]] void Bad(const char* what) const { readcommon::Fail(std::string(where_) + ": " + what); }

    // The codes are taken from a window of the bits at the read position,
    // checked against the end of the stream before they are taken.
    bool B() {
        Need(1);
        const bool v = (p_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        ++pos_;
        return v;
    }
    unsigned BB() { return unsigned(Take(2)); }
    uint8_t RC() { return uint8_t(Take(8)); }
    uint16_t RS() { return Swap16(uint16_t(Take(16))); }
    uint32_t RL() { return Swap32(uint32_t(Take(32))); }
    double RD() {
        const uint64_t hi = Take(32);
        const uint64_t u = Swap64(hi << 32 | Take(32));
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    int BS() {
        Need(2);
        const uint64_t w = Window();
        switch (w >> 62) {
        case 0:
            Need(18);
            pos_ += 18;
            return int16_t(Swap16(uint16_t(w >> 46)));
        case 1:
            Need(10);
            pos_ += 10;
            return int(uint8_t(w >> 54));
        case 2:
            pos_ += 2;
            return 0;
        default:
            pos_ += 2;
            return 256;
        }
    }
    int32_t BL() {
        Need(2);
        const uint64_t w = Window();
        switch (w >> 62) {
        case 0:
            Need(34);
            pos_ += 34;
            return int32_t(Swap32(uint32_t(w >> 30)));
        case 1:
            Need(10);
            pos_ += 10;
            return int32_t(uint8_t(w >> 54));
        case 2:
            pos_ += 2;
            return 0;
        default:
            pos_ += 2;
            Bad("不正な長整数です");
        }
    }
    double BD() {
        switch (Take(2)) {
        case 0:
            return RD();
        case 1:
            return 1;
        case 2:
            return 0;
        default:
            Bad("不正な実数です");
        }
    }
    // A double given against a default: kept, 4 or 6 bytes patched, or whole.
    double DD(double def) {
        uint64_t u;
        std::memcpy(&u, &def, 8);
        switch (Take(2)) {
        case 0:
            return def;
        case 1:
            u = (u & ~uint64_t(0xFFFFFFFF)) | Swap32(uint32_t(Take(32)));
            break;
        case 2: {
            const uint64_t b45 = Take(16); // the fifth byte, then the sixth
            u = (u & ~(uint64_t(0xFFFF) << 32)) | (b45 >> 8) << 32 | (b45 & 0xFF) << 40;
            u = (u & ~uint64_t(0xFFFFFFFF)) | Swap32(uint32_t(Take(32)));
            break;
        }
        default:
            return RD();
        }
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    template <class T> void BLL(T& x) { x = T(BLL()); }
    // A long of up to seven bytes, its byte count in three bits.
    uint64_t BLL() {
        const unsigned n = unsigned(Take(3));
        if (n == 0)
            return 0;
        return Swap64(Take(8 * n) << (64 - 8 * n));
    }
    // The object type of AC1024 and later: a byte, a byte above 0x1F0, or
    // a short.
    int BOT() {
        switch (Take(2)) {
        case 0:
            return RC();
        case 1:
            return RC() + 0x1F0;
        default:
            return RS();
        }
    }
    // A handle reference made absolute against the handle given.
    uint64_t H(uint64_t base = 0) {
        const unsigned b = unsigned(Take(8));
        const int code = int(b >> 4), n = int(b & 15);
        if (n > 8)
            Bad("不正なハンドルです");
        uint64_t v = 0; // the bytes big-endian
        if (n == 8) {
            v = Take(32) << 32;
            v |= Take(32);
        } else if (n > 0) {
            v = Take(unsigned(8 * n));
        }
        switch (code) {
        case 6:
            return base + 1;
        case 8:
            return base - 1;
        case 10:
            return base + v;
        case 12:
            return base - v;
        default:
            return v;
        }
    }
    // From AC1021 the texts are UTF-16 in a string stream of their own.
    void Strings(TBitReader* s) { str_ = s; }
    // A text: its length and the bytes of the code page, or from AC1021
    // the UTF-16 units of the string stream given as UTF-8.
    std::string T();
    // n bytes (RC one after another) into out.
    void Bytes(uint8_t* out, size_t n);

    // The calls of a field list: the value read into its place.
    void B(bool& x) { x = B(); }
    template <class T> void BB(T& x) { x = T(BB()); }
    template <class T> void RC(T& x) { x = T(RC()); }
    template <class T> void RS(T& x) { x = T(RS()); }
    template <class T> void RL(T& x) { x = T(RL()); }
    void RD(double& x) { x = RD(); }
    template <class T> void BS(T& x) { x = T(BS()); }
    template <class T> void BL(T& x) { x = T(BL()); }
    void BD(double& x) { x = BD(); }
    void DD(double& x, double def) { x = DD(def); }
    void BD3(double* p) {
        for (int i = 0; i < 3; ++i)
            p[i] = BD();
    }
    void RD2(double* p) {
        p[0] = RD();
        p[1] = RD();
    }
    // Extrusion: from AC1015 one bit for (0, 0, 1).
    void BE(double* n) {
        if (!whole && B()) {
            n[0] = n[1] = 0;
            n[2] = 1;
            return;
        }
        BD3(n);
    }
    // Thickness: from AC1015 one bit for 0.
    void BT(double& t) { t = !whole && B() ? 0 : BD(); }
    // A handle reference of the given code, made absolute against self.
    void H(int, uint64_t& h) { h = H(self); }
    template <class T> void BOT(T& x) { x = T(BOT()); }
    // An object's own handle (absolute).
    void OwnHandle(uint64_t& h) { h = H(0); }
    // A handle of a header variable (read before AC1021 only).
    void HV(int, uint64_t& h) { h = H(self); }
    // A count of items each of at least minBits.
    template <class T> void BLCount(T& x, size_t minBits) { x = T(Count(BL(), minBits)); }
    template <class T> void BSCount(T& x, size_t minBits) { x = T(Count(BS(), minBits)); }
    template <class T> void RCCount(T& x, size_t minBits) { x = T(Count(RC(), minBits)); }
    // A text of the drawing as UTF-8.
    void TV(std::string& s) { s = DecodeText(T(), codePage, v.R2007()); }
    // Before AC1015 the object's size in bits, read where the writer keeps it.
    void SizeHere(size_t& bits) { bits = RL(); }
    // Bytes not read (a preview image).
    void Skip(uint64_t bytes) {
        if (bytes > Left() / 8)
            Bad("データが途中で切れています");
        Seek(Pos() + size_t(bytes) * 8);
    }

private:
    [[noreturn]] void Over() const { Bad("データが途中で切れています"); }
    static uint16_t Swap16(uint16_t x) { return uint16_t(x << 8 | x >> 8); }
    static uint32_t Swap32(uint32_t x) { return __builtin_bswap32(x); }
    static uint64_t Swap64(uint64_t x) { return __builtin_bswap64(x); }
    // The 64 bits from the read position, the first highest; those past
    // the buffer are zeros (nothing beyond it is read).
    uint64_t Window() const {
        const size_t k = pos_ >> 3;
        uint64_t w = 0;
        if (k + 8 <= bytes_) {
            std::memcpy(&w, p_ + k, 8);
            if constexpr (std::endian::native == std::endian::little)
                w = Swap64(w);
        } else {
            for (size_t i = 0; k + i < bytes_; ++i)
                w |= uint64_t(p_[k + i]) << (56 - 8 * i);
        }
        return w << (pos_ & 7);
    }
    // The next n bits (1 to 57), the first highest.
    uint64_t Take(unsigned n) {
        Need(n);
        const uint64_t v = Window() >> (64 - n);
        pos_ += n;
        return v;
    }
    const uint8_t* p_;
    size_t bytes_, end_, pos_ = 0;
    const char* where_;
    TBitReader* str_ = nullptr;
};

// The string stream of data ending at bit end (from AC1021): a bit at the
// end says whether there are texts, before it their size in bits (15 bits
// a word, the high word first); the texts come before the size. Returns
// where the data before the texts ends; sets up the stream.
size_t StringStream(TBitReader& data, TBitReader& strings, size_t end);

// A modular number of bytes b (7 bits a byte, low first; signed with the
// sign in bit 6 of the last) from i, not beyond end; i moves past it.
int64_t ReadMC(const uint8_t* b, size_t& i, size_t end, bool isSigned, const char* what);
// A modular short (15 bits a word, low first; at most three words) of
// bytes b from i, not beyond end; i moves past it. False when cut short.
bool ReadMS(const uint8_t* b, size_t& i, size_t end, uint64_t& v);

// ---- writing

class TBitWriter {
public:
    static constexpr bool kReading = false;

    std::vector<uint8_t> buf;
    size_t bit = 0;
    TVersion v;
    // Before AC1015 thickness and extrusion are always written whole.
    bool whole = false;
    // Where the object's size in bits is kept (before AC1015 after the
    // common data's first fields, later right after the type).
    size_t sizeAt = 0;
    // Empty, of release ver, the buffer's room kept.
    void Reset(TVersion ver) {
        buf.clear();
        bit = 0;
        v = ver;
        whole = false;
        sizeAt = 0;
        strings = handles = nullptr;
    }
    void SizeHere() {
        sizeAt = bit;
        RL(0);
    }
    void SizeHere(size_t) { SizeHere(); }

    void Bit(bool x) {
        if (bit % 8 == 0)
            buf.push_back(0);
        if (x)
            buf.back() |= uint8_t(0x80 >> (bit % 8));
        ++bit;
    }
    // The low n bits of x (n up to 64), the highest first: up to 56 at a
    // time, laid over the last byte's free bits and the bytes after it.
    void Bits(uint64_t x, int n) {
        if (n > 56) {
            Bits(x >> 32, n - 32);
            x &= 0xFFFFFFFFu;
            n = 32;
        }
        if (n <= 0)
            return;
        x &= (uint64_t(1) << n) - 1;
        const int used = int(bit % 8);
        const int total = used + n; // bits from the start of the last byte, at most 63
        const uint64_t w = x << (64 - total);
        int k = 0;
        if (used) {
            buf.back() |= uint8_t(w >> 56);
            k = 1;
        }
        for (; k * 8 < total; ++k)
            buf.push_back(uint8_t(w >> (56 - 8 * k)));
        bit += size_t(n);
    }
    // Bytes as RC one after another.
    void Bytes(const uint8_t* p, size_t n);
    void B(bool x) { Bit(x); }
    void BB(unsigned x) { Bits(x & 3, 2); }
    void RC(uint8_t x) { Bits(x, 8); }
    // Little-endian words: their bytes in order, each highest bit first.
    void RS(uint16_t x) { Bits(uint16_t(x << 8 | x >> 8), 16); }
    void RL(uint32_t x) {
        const uint32_t s = (x << 24) | ((x << 8) & 0xFF0000u) | ((x >> 8) & 0xFF00u) | (x >> 24);
        Bits(s, 32);
    }
    void RD(double x) {
        uint64_t u;
        std::memcpy(&u, &x, 8);
        RL(uint32_t(u));
        RL(uint32_t(u >> 32));
    }
    void BS(int x) {
        const uint16_t u = uint16_t(x);
        if (u == 0) {
            BB(2);
        } else if (u == 256) {
            BB(3);
        } else if (u < 256) {
            BB(1);
            RC(uint8_t(u));
        } else {
            BB(0);
            RS(u);
        }
    }
    void BL(uint32_t x) {
        if (x == 0) {
            BB(2);
        } else if (x < 256) {
            BB(1);
            RC(uint8_t(x));
        } else {
            BB(0);
            RL(x);
        }
    }
    void BD(double x) {
        if (x == 0 && !std::signbit(x)) {
            BB(2);
        } else if (x == 1) {
            BB(1);
        } else {
            BB(0);
            RD(x);
        }
    }
    void DD(double x, double def) {
        if (std::memcmp(&x, &def, 8) == 0) {
            BB(0);
        } else {
            BB(3);
            RD(x);
        }
    }
    void BD3(const double* p) {
        BD(p[0]);
        BD(p[1]);
        BD(p[2]);
    }
    void RD2(double x, double y) {
        RD(x);
        RD(y);
    }
    void RD2(const double* p) { RD2(p[0], p[1]); }
    // Extrusion: from AC1015 one bit for (0, 0, 1).
    void BE(const double* n) {
        if (whole) {
            BD3(n);
            return;
        }
        if (n[0] == 0 && n[1] == 0 && n[2] == 1) {
            B(1);
            return;
        }
        B(0);
        BD3(n);
    }
    // Thickness: from AC1015 one bit for 0.
    void BT(double t) {
        if (whole) {
            BD(t);
            return;
        }
        if (t == 0) {
            B(1);
            return;
        }
        B(0);
        BD(t);
    }
    // A long of up to seven bytes, its byte count in three bits.
    void BLL(uint64_t x) {
        unsigned n = 0;
        for (uint64_t y = x; y; y >>= 8)
            ++n;
        Bits(n, 3);
        for (unsigned i = 0; i < n; ++i)
            RC(uint8_t(x >> (8 * i)));
    }
    // The object type of AC1024 and later.
    void BOT(int type) {
        if (type < 0x100) {
            BB(0);
            RC(uint8_t(type));
        } else if (type >= 0x1F0 && type < 0x2F0) {
            BB(1);
            RC(uint8_t(type - 0x1F0));
        } else {
            BB(2);
            RS(uint16_t(type));
        }
    }
    // Text: length and bytes of the code page; the length is 16 bits.
    void T(const std::string& bytes);
    // A text of the drawing (UTF-8): before AC1021 in code page 932 here;
    // from it in UTF-16 (length in units, then the units) in the string
    // stream when one is given.
    TBitWriter* strings = nullptr;
    void TV(const std::string& utf8);
    // A handle of a header variable: from AC1021 in the handle stream when
    // one is given.
    TBitWriter* handles = nullptr;
    void HV(int code, uint64_t value) { (handles ? *handles : *this).H(code, value); }
    void Append(const TBitWriter& o);
    // The end of a data part with a string stream: the strings, their size
    // in bits (a high word first when it needs more than 15 bits) and a bit
    // saying whether there are any.
    void EndStrings(const TBitWriter& s);
    // A handle reference: code, byte count, the value big-endian.
    void H(int code, uint64_t value) {
        int n = 0;
        for (uint64_t x = value; x; x >>= 8)
            ++n;
        Bits(uint64_t(code & 15) << 4 | uint64_t(n), 8);
        Bits(value, 8 * n); // big-endian: the highest byte first
    }
    void PatchRL(size_t at, uint32_t x);
    void OwnHandle(uint64_t h) { H(0, h); }
    // Counts are written as they are.
    void BLCount(uint32_t x, size_t) { BL(x); }
    void BSCount(int x, size_t) { BS(x); }
    void RCCount(uint8_t x, size_t) { RC(x); }
    void Skip(uint64_t) {}
};

// Modular numbers of the writer: MC (7 bits a byte, low first; signed with
// the sign in bit 6 of the last) and MS (15 bits a word, low first).
void PutMC(std::string& out, int64_t v, bool isSigned);
void PutMS(std::string& out, size_t v);
// Little-endian words.
void PutRaw(std::string& out, const void* p, size_t n);
void PutRS(std::string& out, uint16_t v);
void PutRL(std::string& out, uint32_t v);

// ---- values

// A line weight (1/100 mm; -1 by layer, -2 by block, -3 default) and the
// index it is stored as: the standard weights 0-23, 29 by layer, 30 by
// block, 31 default.
uint8_t WeightIndex(int16_t w);
int16_t Weight(unsigned index);

// The colour index of a colour number (a direct colour by its nearest grey
// or primary, for the releases that store indices only).
int ColorIndex(uint32_t c);
// The RGB value of a direct colour as the format keeps it (red high).
inline uint32_t TrueRgb(uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// A colour value (its kind in the high byte, red, green, blue) as the
// drawing's colour number: 0x3000000 and the colour, red lowest.
inline uint32_t DirectColour(uint32_t v) {
    if ((v >> 24) != 0xC2)
        return (v >> 24) == 0xC3 ? (v & 0xFF) : (v >> 24) == 0xC1 ? 0 : 256;
    return 0x3000000u | ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

} // namespace kel::dwgfile::bits
