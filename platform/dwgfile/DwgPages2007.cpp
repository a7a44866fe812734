// The container of release AC1021 (R2007): after the first 0x80 bytes a
// file header of 0x110 bytes, compressed and Reed–Solomon coded (three
// blocks of 239 data and 16 parity bytes, interleaved); a page map of
// (size, number) pairs whose pages lie one after another from 0x480; a
// section map naming each section (UTF-16) with its pages. System pages
// (the two maps) are coded like the file header, data pages with blocks of
// 251 data and 4 parity bytes, interleaved by the number of blocks. The
// parity of every block read is checked; nothing is corrected.
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/DwgReadCommon.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

namespace kel::dwgfile {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw EDwgReadError("DWG: " + what);
}

// GF(256) of a primitive polynomial.
struct TField {
    std::array<uint8_t, 512> exp{};
    std::array<uint8_t, 256> log{};
    explicit TField(unsigned poly) {
        unsigned x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[size_t(i)] = uint8_t(x);
            log[x] = uint8_t(i);
            x <<= 1;
            if (x & 0x100)
                x ^= poly;
        }
        for (size_t i = 255; i < exp.size(); ++i)
            exp[i] = exp[i - 255];
    }
    uint8_t Mul(uint8_t a, uint8_t b) const { return a && b ? exp[size_t(log[a]) + log[b]] : 0; }
};

// The two codes: system pages 239 data bytes (16 parity), data pages 251 (4).
struct TCode {
    const TField& field;
    size_t k;
    size_t parity() const { return 255 - k; }
};
const TField& SystemField() {
    static const TField f(0x169);
    return f;
}
const TField& DataField() {
    static const TField f(0x11D);
    return f;
}
TCode CodeOf(bool system) {
    return system ? TCode{SystemField(), 239} : TCode{DataField(), 251};
}

// Whether the codeword c[0..254] (read with stride) has every syndrome
// zero: the sum of c[i]·α^(j·i) for j = 1 .. parity.
bool CodewordValid(const TCode& code, const uint8_t* c, size_t stride) {
    for (size_t j = 1; j <= code.parity(); ++j) {
        uint8_t s = 0;
        const uint8_t aj = code.field.exp[j];
        for (size_t i = 255; i-- > 0;)
            s = uint8_t(code.field.Mul(s, aj) ^ c[i * stride]);
        if (s)
            return false;
    }
    return true;
}

uint64_t Le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The blocks of an interleaved run of `blocks` codewords: their data bytes,
// after the parity of each is checked.
std::string Deinterleave(const uint8_t* p, size_t blocks, bool system, const std::string& what) {
    const TCode code = CodeOf(system);
    std::string out(blocks * code.k, '\0');
    for (size_t j = 0; j < blocks; ++j) {
        if (!CodewordValid(code, p + j, blocks))
            Fail(what + "の誤り訂正符号が一致しません");
        for (size_t i = 0; i < code.k; ++i)
            out[j * code.k + i] = char(p[i * blocks + j]);
    }
    return out;
}

// The largest page read (the format's pages hold 0xF800 bytes or a little
// more).
constexpr uint64_t kMaxPage = 0x100000;

class TR2007Reader {
public:
    TR2007Reader(std::string_view bytes, std::vector<TLostPage>* lost)
        : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()), lost_(lost) {}

    std::map<std::string, std::string> Read() {
        if (n_ < 0x480)
            Fail("ファイルが短すぎます");
        const std::string coded = Deinterleave(b_ + 0x80, 3, true, "ファイルヘッダ");
        const auto* c = reinterpret_cast<const uint8_t*>(coded.data());
        const int32_t packed = int32_t(uint32_t(Le64(c + 24)));
        const size_t size = size_t(packed < 0 ? -int64_t(packed) : packed);
        if (size > coded.size() - 32)
            Fail("ファイルヘッダの大きさが不正です");
        std::string head;
        try {
            head = packed > 0 && size < 0x110 ? DwgDecompress2007(c + 32, size, 0x110)
                                              : std::string(coded.data() + 32, std::min<size_t>(size, 0x110));
        } catch (const EKelError& e) {
            Fail("ファイルヘッダ: " + Reason(e));
        }
        if (head.size() < 0x110)
            Fail("ファイルヘッダが短すぎます");
        const auto* h = reinterpret_cast<const uint8_t*>(head.data());
        auto field = [&](int i) { return Le64(h + 8 * i); };
        const uint64_t fileSize = field(1);
        if (fileSize > n_)
            Fail("ファイルが途中で切れています");
        // The copy of the file header closes the file: a file cut short lacks it.
        const uint64_t copyAt = field(9);
        if (copyAt > n_ || n_ - 0x480 < copyAt || n_ - 0x480 - copyAt < 3 * 255)
            Fail("ファイルが途中で切れています");
        const uint64_t pageMapAt = field(7), pageMapPacked = field(10), pageMapSize = field(11);
        const uint64_t pageMapRepeat = field(3);
        const uint64_t sectionMapPacked = field(22), sectionMapId = field(24), sectionMapSize = field(25);
        const uint64_t sectionMapRepeat = field(27);

        // The page map: every page's size and number; they lie in its order.
        if (pageMapAt > n_ - 0x480)
            Fail("ページの一覧がファイルの外を指しています");
        const std::string pm =
            SystemPage(0x480 + pageMapAt, pageMapPacked, pageMapSize, pageMapRepeat, "ページの一覧");
        const auto* m = reinterpret_cast<const uint8_t*>(pm.data());
        uint64_t at = 0x480;
        for (size_t i = 0; i + 16 <= pm.size(); i += 16) {
            const uint64_t pageSize = Le64(m + i);
            const int64_t number = int64_t(Le64(m + i + 8));
            if (pageSize > n_ || at > n_)
                Fail("ページの一覧のページがファイルの外です");
            if (number >= 0)
                pages_[uint64_t(number)] = {at, pageSize};
            at += pageSize;
        }
        const std::string sm = SystemPage(Place(sectionMapId, "セクションの一覧").first, sectionMapPacked,
                                          sectionMapSize, sectionMapRepeat, "セクションの一覧");
        return Sections(sm);
    }

private:
    const uint8_t* b_;
    size_t n_;
    std::vector<TLostPage>* lost_;
    std::map<uint64_t, std::pair<uint64_t, uint64_t>> pages_; // number to place and size

    static std::string Reason(const EKelError& e) {
        const std::string m = e.what();
        return m.rfind("DWG: ", 0) == 0 ? m.substr(5) : m;
    }

    std::pair<uint64_t, uint64_t> Place(uint64_t number, const std::string& what) const {
        const auto it = pages_.find(number);
        if (it == pages_.end())
            Fail(what + "のページ " + std::to_string(number) + " が一覧にありません");
        if (it->second.first > n_ || it->second.second > n_ - it->second.first)
            Fail(what + "のページ " + std::to_string(number) + " がファイルの外です");
        return it->second;
    }

    // A page's data bytes: `blocks` codewords at `at`, the first `packed`
    // bytes, decompressed to `size` when fewer.
    std::string Page(uint64_t at, uint64_t blocks, uint64_t packed, uint64_t size, bool system,
                     const std::string& what) const {
        if (blocks > (n_ - std::min<uint64_t>(at, n_)) / 255)
            Fail(what + "がファイルの外に及びます");
        const std::string data = Deinterleave(b_ + at, size_t(blocks), system, what);
        if (packed > data.size())
            Fail(what + "の大きさが不正です");
        if (packed >= size)
            return data.substr(0, size_t(size));
        try {
            return DwgDecompress2007(reinterpret_cast<const uint8_t*>(data.data()), size_t(packed),
                                     size_t(size));
        } catch (const EKelError& e) {
            Fail(what + ": " + Reason(e));
        }
    }

    // A system page: its compressed bytes stored `repeat` times, in blocks
    // of 239.
    std::string SystemPage(uint64_t at, uint64_t packed, uint64_t size, uint64_t repeat,
                           const std::string& what) const {
        if (packed == 0 || packed > n_ || repeat == 0 || repeat > 64 || size > kMaxPage)
            Fail(what + "の大きさが不正です");
        const uint64_t padded = (packed + 7) & ~uint64_t(7);
        const uint64_t blocks = (padded * repeat + 238) / 239;
        return Page(at, blocks, packed, size, true, what);
    }

    std::map<std::string, std::string> Sections(const std::string& sm) const {
        static const std::set<std::string> kNeeded = {"AcDb:Header", "AcDb:Classes", "AcDb:Handles",
                                                      "AcDb:AcDbObjects"};
        std::map<std::string, std::string> out;
        const auto* m = reinterpret_cast<const uint8_t*>(sm.data());
        uint64_t total = 0;
        for (size_t i = 0; sm.size() - i >= 64;) {
            const uint64_t size = Le64(m + i), maxSize = Le64(m + i + 8), encrypted = Le64(m + i + 16);
            const uint64_t nameBytes = Le64(m + i + 32), coding = Le64(m + i + 48),
                           pageCount = Le64(m + i + 56);
            i += 64;
            if (nameBytes > 128 || nameBytes > sm.size() - i)
                Fail("セクションの一覧の名前が不正です");
            std::string name;
            for (size_t k = 0; k + 1 < nameBytes; k += 2) {
                const unsigned ch = m[i + k] | (m[i + k + 1] << 8);
                if (ch == 0)
                    break;
                name += ch < 0x80 ? char(ch) : '?';
            }
            i += size_t(nameBytes);
            if (pageCount > (sm.size() - i) / 56)
                Fail("セクション " + name + " のページ数が不正です (" + std::to_string(pageCount) + ")");
            const size_t refs = i;
            i += size_t(pageCount) * 56;
            if (name.empty() && pageCount == 0)
                continue;
            if (!kNeeded.count(name))
                continue;
            if (encrypted == 1)
                Fail("暗号化された図面は読み込めません");
            if (coding != 4)
                Fail("セクション " + name + " の符号化の種類が不正です");
            // What its pages can hold: each page's bytes lie in the file.
            // A long back reference takes 4 bytes, so a page of zeros may
            // expand by far more than one of drawing data: the sections
            // together may hold 255 times the file.
            uint64_t room = 0;
            for (uint64_t p = 0; p < pageCount; ++p) {
                const uint8_t* r = m + refs + size_t(p) * 56;
                const uint64_t pageSize = Le64(r + 24), packed = Le64(r + 32);
                if (packed > n_ || pageSize > kMaxPage)
                    Fail("セクション " + name + " のページの大きさが不正です");
                room += pageSize;
            }
            total += size;
            if (maxSize == 0 || size > room || total > uint64_t(n_) * 255)
                Fail("セクション " + name + " の大きさがファイルに見合いません");
            std::string bytes(size_t(size), '\0');
            readcommon::TPageLosses losses(lost_, name);
            for (uint64_t p = 0; p < pageCount; ++p) {
                const uint8_t* r = m + refs + size_t(p) * 56;
                const uint64_t start = Le64(r), number = Le64(r + 16);
                const uint64_t pageSize = Le64(r + 24), packed = Le64(r + 32);
                const std::string what = "セクション " + name + " のページ";
                const auto [pageAt, pageRoom] = Place(number, what);
                const uint64_t blocks = (((packed + 7) & ~uint64_t(7)) + 250) / 251;
                if (blocks * 255 > pageRoom)
                    Fail(what + "がページの外に及びます");
                std::string page;
                try {
                    page = Page(pageAt, blocks, packed, pageSize, false, what);
                } catch (const EDwgReadError& e) {
                    // The page's objects are lost, the rest of the section is read.
                    losses.Lose(e, start, pageSize, size);
                    continue;
                }
                if (start >= size)
                    continue;
                const size_t n = size_t(std::min<uint64_t>(page.size(), size - start));
                std::memcpy(bytes.data() + start, page.data(), n);
            }
            losses.Check(pageCount);
            out[name] = std::move(bytes);
        }
        return out;
    }
};

// ---- the compression of AC1021

// A literal run is stored 32 bytes at a time as four pieces of 8 in
// reversed order; the pieces of a shorter rest, as (offset in the stored
// bytes, size) in the order they are read out. The encoder stores each
// piece where the decoder takes it from.
constexpr uint8_t kBlockPieces[4] = {24, 16, 8, 0};
const std::vector<std::pair<uint8_t, uint8_t>> kRest[32] = {
    {},
    {{0, 1}},
    {{1, 1}, {0, 1}},
    {{2, 1}, {1, 1}, {0, 1}},
    {{0, 4}},
    {{4, 1}, {0, 4}},
    {{5, 1}, {1, 4}, {0, 1}},
    {{6, 1}, {5, 1}, {1, 4}, {0, 1}},
    {{0, 8}},
    {{8, 1}, {0, 8}},
    {{9, 1}, {1, 8}, {0, 1}},
    {{10, 1}, {9, 1}, {1, 8}, {0, 1}},
    {{8, 4}, {0, 8}},
    {{12, 1}, {8, 4}, {0, 8}},
    {{13, 1}, {9, 4}, {1, 8}, {0, 1}},
    {{14, 1}, {13, 1}, {9, 4}, {1, 8}, {0, 1}},
    {{8, 8}, {0, 8}},
    {{9, 8}, {8, 1}, {0, 8}},
    {{17, 1}, {9, 8}, {1, 8}, {0, 1}},
    {{18, 1}, {17, 1}, {16, 1}, {8, 8}, {0, 8}},
    {{16, 4}, {8, 8}, {0, 8}},
    {{20, 1}, {16, 4}, {8, 8}, {0, 8}},
    {{21, 1}, {20, 1}, {16, 4}, {8, 8}, {0, 8}},
    {{22, 1}, {21, 1}, {20, 1}, {16, 4}, {8, 8}, {0, 8}},
    {{16, 8}, {8, 8}, {0, 8}},
    {{17, 8}, {16, 1}, {8, 8}, {0, 8}},
    {{25, 1}, {17, 8}, {16, 1}, {8, 8}, {0, 8}},
    {{26, 1}, {25, 1}, {17, 8}, {16, 1}, {8, 8}, {0, 8}},
    {{24, 4}, {16, 8}, {8, 8}, {0, 8}},
    {{28, 1}, {24, 4}, {16, 8}, {8, 8}, {0, 8}},
    {{29, 1}, {28, 1}, {24, 4}, {16, 8}, {8, 8}, {0, 8}},
    {{30, 1}, {26, 4}, {18, 8}, {10, 8}, {2, 8}, {1, 1}, {0, 1}},
};

class TDecompressor {
public:
    TDecompressor(const uint8_t* data, size_t size, size_t outSize)
        : p_(data), end_(data + size), cap_(outSize) {
        out_.reserve(std::min(outSize, size * 64 + 256));
    }

    std::string Run() {
        size_t length = 0;
        unsigned op = Byte();
        if ((op & 0xF0) == 0x20) {
            Skip(2);
            length = Byte() & 7;
        }
        while (p_ < end_) {
            if (length == 0)
                length = LiteralLength(op);
            Literal(length);
            if (p_ >= end_)
                break;
            op = Byte();
            size_t offset = 0;
            Instruction(op, offset, length);
            for (;;) {
                Copy(offset, length);
                length = op & 7;
                if (length != 0 || p_ >= end_)
                    break;
                op = Byte();
                if ((op >> 4) == 0)
                    break;
                if ((op >> 4) == 0x0F)
                    op &= 0x0F;
                Instruction(op, offset, length);
            }
        }
        return std::move(out_);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    size_t cap_;
    std::string out_;

    [[noreturn]] static void Damaged(const char* what) {
        throw EKelError(std::string("DWG: 圧縮データが不正です (") + what + ")");
    }
    unsigned Byte() {
        if (p_ >= end_)
            Damaged("途中で切れています");
        return *p_++;
    }
    void Skip(size_t n) {
        if (size_t(end_ - p_) < n)
            Damaged("途中で切れています");
        p_ += n;
    }
    size_t LiteralLength(unsigned op) {
        size_t length = op + 8;
        if (length == 0x17) {
            unsigned n = Byte();
            length += n;
            if (n == 0xFF) {
                do {
                    n = Byte();
                    n |= Byte() << 8;
                    length += n;
                    if (length > cap_)
                        Damaged("長すぎる並び");
                } while (n == 0xFFFF);
            }
        }
        return length;
    }
    void Instruction(unsigned& op, size_t& offset, size_t& length) {
        switch (op >> 4) {
        case 0:
            length = (op & 0x0F) + 0x13;
            offset = Byte();
            op = Byte();
            length += (op >> 3) & 0x10;
            offset += ((op & 0x78) << 5) + 1;
            break;
        case 1:
            length = (op & 0x0F) + 3;
            offset = Byte();
            op = Byte();
            offset += ((op & 0xF8) << 5) + 1;
            break;
        case 2:
            offset = Byte();
            offset |= size_t(Byte()) << 8;
            length = op & 7;
            if ((op & 8) == 0) {
                op = Byte();
                length += op & 0xF8;
            } else {
                ++offset;
                length += size_t(Byte()) << 3;
                op = Byte();
                length += (size_t(op & 0xF8) << 8) + 0x100;
            }
            break;
        default:
            length = op >> 4;
            offset = op & 0x0F;
            op = Byte();
            offset += ((op & 0xF8) << 1) + 1;
            break;
        }
    }
    void Copy(size_t offset, size_t length) {
        if (offset > out_.size())
            Damaged("先頭より前の参照");
        if (length > cap_ - out_.size())
            Damaged("出力を越える参照");
        for (size_t i = 0; i < length; ++i)
            out_ += out_[out_.size() - offset];
    }
    // A literal run: stored in pieces of 1, 4, 8 and 16 bytes whose order is
    // reversed (the 16s as two 8s reversed), 32 bytes at a time.
    void Literal(size_t n) {
        if (size_t(end_ - p_) < n)
            Damaged("途中で切れた並び");
        if (n > cap_ - out_.size())
            Damaged("出力を越える並び");
        for (; n >= 32; n -= 32, p_ += 32)
            for (const uint8_t at : kBlockPieces)
                Put(at, 8);
        for (const auto& [at, k] : kRest[n])
            Put(at, k);
        p_ += n;
    }
    void Put(size_t at, size_t k) { out_.append(reinterpret_cast<const char*>(p_ + at), k); }
};

} // namespace

std::string DwgDecompress2007(const uint8_t* data, size_t size, size_t outSize) {
    return TDecompressor(data, size, outSize).Run();
}

std::string DwgReedSolomonCode(const std::string& data, bool system) {
    const TCode code = CodeOf(system);
    const TField& f = code.field;
    const size_t blocks = std::max<size_t>(1, (data.size() + code.k - 1) / code.k);
    // The generator of roots α^-1 .. α^-parity for the codeword read from
    // its end (data at the high powers), which gives c(α^j) = 0 read from
    // its start.
    std::vector<uint8_t> gen{1};
    for (size_t j = 1; j <= code.parity(); ++j) {
        const uint8_t root = f.exp[255 - j];
        std::vector<uint8_t> next(gen.size() + 1, 0);
        for (size_t i = 0; i < gen.size(); ++i) {
            next[i] ^= gen[i];
            next[i + 1] ^= f.Mul(gen[i], root);
        }
        gen = std::move(next);
    }
    std::string out(blocks * 255, '\0');
    for (size_t j = 0; j < blocks; ++j) {
        std::vector<uint8_t> word(255, 0);
        for (size_t i = 0; i < code.k && j * code.k + i < data.size(); ++i)
            word[i] = uint8_t(data[j * code.k + i]);
        std::vector<uint8_t> rem(code.parity(), 0);
        for (size_t i = 0; i < code.k; ++i) {
            const uint8_t factor = uint8_t(word[i] ^ rem[0]);
            std::rotate(rem.begin(), rem.begin() + 1, rem.end());
            rem.back() = 0;
            for (size_t t = 0; t < code.parity(); ++t)
                rem[t] ^= f.Mul(gen[t + 1], factor);
        }
        for (size_t t = 0; t < code.parity(); ++t)
            word[code.k + t] = rem[t];
        for (size_t i = 0; i < 255; ++i)
            out[i * blocks + j] = char(word[i]);
    }
    return out;
}

namespace {

// ---- the checks of AC1021

// Both 64-bit CRCs and the page checksum take the bytes of each 8 in the
// order 6 7 4 5 2 3 0 1, a shorter rest with its pairs before 4 as 2 3 0 1,
// the bytes after them in their order.
std::string InCheckOrder(const uint8_t* p, size_t n) {
    static constexpr uint8_t kEight[8] = {6, 7, 4, 5, 2, 3, 0, 1}, kRestOrder[8] = {2, 3, 0, 1, 4, 5, 6, 7};
    std::string out(n, '\0');
    size_t i = 0;
    for (; n - i >= 8; i += 8)
        for (size_t k = 0; k < 8; ++k)
            out[i + k] = char(p[i + kEight[k]]);
    const size_t rest = n - i;
    for (size_t k = 0; k < rest; ++k)
        out[i + k] = char(p[i + (rest >= 4 ? kRestOrder[k] : k)]);
    return out;
}

// The normal CRC (ECMA-182: polynomial 0x42F0E1EBA9EA3693, bits from the
// top, the result inverted) and the mirrored one (polynomial
// 0xAD93D23594C935A9 reflected, bits from the bottom), from a seed.
struct TCrcTables {
    std::array<uint64_t, 256> normal{}, mirrored{};
    TCrcTables() {
        constexpr uint64_t kNormal = 0x42F0E1EBA9EA3693ull, kMirrored = 0x95AC9329AC4BC9B5ull;
        for (uint64_t i = 0; i < 256; ++i) {
            uint64_t n = i << 56, m = i;
            for (int b = 0; b < 8; ++b) {
                n = n >> 63 ? (n << 1) ^ kNormal : n << 1;
                m = m & 1 ? (m >> 1) ^ kMirrored : m >> 1;
            }
            normal[i] = n;
            mirrored[i] = m;
        }
    }
};
const TCrcTables& CrcTables() {
    static const TCrcTables t;
    return t;
}
uint64_t NormalCrc64(std::string_view data, uint64_t seed) {
    const auto& t = CrcTables().normal;
    uint64_t crc = seed;
    for (const char c : InCheckOrder(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
        crc = t[(uint8_t(c) ^ (crc >> 56)) & 0xFF] ^ (crc << 8);
    return ~crc;
}
uint64_t MirroredCrc64(std::string_view data, uint64_t seed) {
    const auto& t = CrcTables().mirrored;
    uint64_t crc = seed;
    for (const char c : InCheckOrder(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
        crc = t[(crc ^ uint8_t(c)) & 0xFF] ^ (crc >> 8);
    return crc;
}
// The two ways a CRC's seed is made from the file's seed and the length.
uint64_t CrcSeed1(uint64_t seed, uint64_t length) {
    seed = (seed + length) * 0x343FDull + 0x269EC3ull;
    seed |= seed * (0x343FDull << 32) + (0x269EC3ull << 32);
    return ~seed;
}
uint64_t CrcSeed2(uint64_t seed, uint64_t length) {
    seed = (seed + length) * 0x343FDull + 0x269EC3ull;
    seed = seed * ((1ull << 32) + 0x343FDull) + (length + 0x269EC3ull);
    return ~seed;
}
// A data page's checksum: the sums of the pages of AC1018 over the bytes
// in the order of the checks, their start made of the seed and the length.
uint32_t PageChecksum2007(uint64_t seed, std::string_view data) {
    const std::string ordered = InCheckOrder(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return DwgPageChecksum(uint32_t((seed + data.size()) * 0x343FDull + 0x269EC3ull),
                           reinterpret_cast<const uint8_t*>(ordered.data()), ordered.size());
}

// The random numbers of the file header: a table of 0x270 values made from
// a 64-bit seed, read two at a time after the first 0x80. A value of 10 bits
// (a CRC seed) is encoded in fixed bits of a random 64-bit number.
class TCheckRandom {
public:
    explicit TCheckRandom(uint64_t seed) {
        t_[0] = uint32_t(seed) * 0x343FDu + 0x269EC3u;
        t_[1] = uint32_t(seed >> 32) * 0x343FDu + 0x269EC3u;
        uint32_t v = t_[1];
        for (uint32_t i = 2; i < t_.size(); ++i) {
            v = ((v >> 30) ^ v) * 0x6C078965u + i;
            t_[i] = v;
        }
        at_ = 0x80; // the padding's values come first
    }
    uint64_t Next() {
        at_ += 2;
        if (at_ >= t_.size())
            at_ = 0;
        return t_[at_] | uint64_t(t_[at_ + 1]) << 32;
    }
    uint64_t Encode(uint32_t value) {
        const uint64_t r = Next();
        uint32_t lo = uint32_t(r) & 0xDF7DF7DFu, hi = uint32_t(r >> 32) & 0xF7DF7DF7u;
        static constexpr uint32_t kLo[5] = {0x20, 0x800, 0x20000, 0x800000, 0x20000000};
        static constexpr uint32_t kHi[5] = {0x8, 0x200, 0x8000, 0x200000, 0x8000000};
        for (int k = 0; k < 5; ++k) {
            if (value & (0x200u >> k))
                lo |= kLo[k];
            if (value & (0x10u >> k))
                hi |= kHi[k];
        }
        return lo | uint64_t(hi) << 32;
    }

private:
    std::array<uint32_t, 0x270> t_{};
    size_t at_ = 0;
};
// The rotation the check values are mixed with.
uint64_t Rotated(uint64_t value, uint64_t control) {
    const int shift = int(control & 0x1F);
    return shift ? (value << shift) | (value >> (64 - shift)) : value;
}
std::string Le64s(std::initializer_list<uint64_t> values) {
    std::string s;
    for (const uint64_t v : values)
        for (int i = 0; i < 8; ++i)
            s += char(uint8_t(v >> (8 * i)));
    return s;
}
// The check data closing the file header's page: the normal and the
// mirrored CRC of values mixed from two random numbers, the two numbers and
// the encoded CRC seed.
std::string HeaderCheckData(TCheckRandom& random, uint32_t crcSeed) {
    const uint64_t r1 = random.Next(), r2 = random.Next(), seed = random.Encode(crcSeed);
    uint64_t b[8];
    b[0] = Rotated(r1, r2);
    b[1] = Rotated(b[0], b[0]);
    b[2] = Rotated(r2, b[1]);
    b[3] = Rotated(b[2], b[2]);
    b[4] = Rotated(r1, b[3]);
    b[5] = Rotated(b[4], b[4]);
    b[6] = Rotated(b[5], b[5]);
    b[7] = Rotated(b[6], b[6]);
    const uint64_t normal = NormalCrc64(Le64s({b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}), ~r2);
    b[0] = Rotated(r1, r2);
    b[1] = Rotated(normal, b[0]);
    b[2] = Rotated(r2, b[1]);
    b[3] = Rotated(normal, b[2]);
    b[4] = Rotated(r1, b[3]);
    b[5] = Rotated(normal, b[4]);
    b[6] = Rotated(r2, b[5]);
    b[7] = Rotated(b[6], b[6]);
    const uint64_t mirrored = MirroredCrc64(Le64s({b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}), ~r1);
    return Le64s({normal, mirrored, r1, r2, seed});
}

void PutLe64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        s += char(uint8_t(v >> (8 * i)));
}

// A literal run of n bytes stored so that the decoder reads p back.
void PutLiteral(std::string& out, const char* p, size_t n) {
    const size_t base = out.size();
    out.resize(base + n);
    char* o = out.data() + base;
    size_t from = 0;
    for (; n >= 32; n -= 32, o += 32)
        for (const uint8_t at : kBlockPieces) {
            std::memcpy(o + at, p + from, 8);
            from += 8;
        }
    for (const auto& [at, k] : kRest[n]) {
        std::memcpy(o + at, p + from, k);
        from += k;
    }
}

// Bytes of data, padded with zeros to a multiple of `to`.
std::string Padded(std::string s, size_t to) {
    s.resize((s.size() + to - 1) / to * to, '\0');
    return s;
}

// The bytes a page stores: compressed, or as they are when that is not
// shorter (readers take a packed size not below the size as stored bytes).
std::string Packed(const std::string& plain) {
    if (plain.size() < 8)
        return plain;
    std::string packed = DwgCompress2007(plain);
    return packed.size() < plain.size() ? packed : plain;
}

// A system page (the page map, the section map): its compressed bytes,
// padded to 8, repeated as often as the blocks they need hold them, in
// blocks of 239 data bytes; the page padded to 0x20.
// The seed of the file's CRCs (the one other writers give too) and of its
// random numbers (fixed: one drawing, one file).
constexpr uint32_t kCrcSeed = 0;
constexpr uint64_t kRandomSeed = 0x2007AC1021DC2007ull;
// A page's CRC: the mirrored one from the CRC seed made of the length.
uint64_t PageCrc(std::string_view data) {
    return MirroredCrc64(data, CrcSeed1(kCrcSeed, data.size()));
}

struct TSystemPage {
    std::string bytes;
    uint64_t packed = 0, repeat = 0;
    uint64_t crcPacked = 0, crcPlain = 0;
};
TSystemPage SystemPageOf(const std::string& plain) {
    const std::string packed = Packed(plain);
    const uint64_t crcPacked = PageCrc(packed), crcPlain = PageCrc(plain);
    const std::string one = Padded(packed, 8);
    const size_t blocks = (one.size() + 238) / 239;
    const size_t repeat = std::max<size_t>(1, blocks * 239 / one.size());
    std::string data;
    for (size_t i = 0; i < repeat; ++i)
        data += one;
    return {Padded(DwgReedSolomonCode(data, true), 0x20), packed.size(), repeat, crcPacked, crcPlain};
}

// The names' codes in the section map, as the CAD program gives them.
uint64_t SectionHash(const std::string& name) {
    static const std::map<std::string, uint64_t> kHash = {
        {"AcDb:Header", 0x32B803D9},        {"AcDb:Classes", 0x3F54045F},    {"AcDb:Handles", 0x3F6E0450},
        {"AcDb:AcDbObjects", 0x674C05A9},   {"AcDb:AuxHeader", 0x54F0050A},  {"AcDb:AppInfo", 0x3FA0043E},
        {"AcDb:ObjFreeSpace", 0x77E2061F},  {"AcDb:Template", 0x4A1404CE},   {"AcDb:SummaryInfo", 0x717A060F},
        {"AcDb:Preview", 0x40AA0473},       {"AcDb:RevHistory", 0x60A205B3}, {"AcDb:FileDepList", 0x6C4205CA},
        {"AcDb:AppInfoHistory", 0x96DE0737}};
    const auto it = kHash.find(name);
    return it == kHash.end() ? 0 : it->second;
}

} // namespace

// The compressor: literal runs and back references found through chains of
// earlier places of the same three bytes. A run's length after a copy rides
// in the low three bits of the copy's last byte when below 8; a copy is
// coded in the shortest form its offset and length fit:
//   length 3-14, offset to 0x200:   (length << 4 | offset low 4), byte
//   length 3-18, offset to 0x2000:  0x10 | length - 3, two bytes
//   length 19-50, offset to 0x1000: 0x0X after a run, 0xFX after a copy; two bytes
//   length to 255, offset to 0xFFFF: 0x20 | length low 3, offset (two bytes), byte
namespace {
class TCompressor2007 {
public:
    explicit TCompressor2007(const std::string& d)
        : d_(reinterpret_cast<const uint8_t*>(d.data())), n_(d.size()), src_(d.data()) {}

    std::string Run() {
        std::vector<int64_t> head(1 << 16, -1), prev(n_, -1);
        size_t pos = 0, run = 0;
        auto insert = [&](size_t i) {
            if (i + 3 > n_)
                return;
            const size_t h = Hash(i);
            prev[i] = head[h];
            head[h] = int64_t(i);
        };
        while (pos + 3 <= n_) {
            size_t best = 0, bestOffset = 0;
            if (pos > 0) {
                int depth = 64;
                for (int64_t c = head[Hash(pos)]; c >= 0 && depth-- > 0; c = prev[size_t(c)]) {
                    const size_t offset = pos - size_t(c);
                    if (offset > 0xFFFF)
                        break;
                    size_t len = 0;
                    while (pos + len < n_ && d_[size_t(c) + len] == d_[pos + len])
                        ++len;
                    if (len > best) {
                        best = len;
                        bestOffset = offset;
                    }
                }
            }
            // The first byte starts a run; a copy of 3 far away saves nothing.
            if (best < 3 || pos == 0 || (best == 3 && bestOffset > 0x2000)) {
                insert(pos++);
                continue;
            }
            Literal(run, pos);
            Copy(bestOffset, best);
            for (size_t i = pos; i < pos + best; ++i)
                insert(i);
            pos += best;
            run = pos;
        }
        Literal(run, n_);
        return std::move(out_);
    }

private:
    const uint8_t* d_;
    size_t n_;
    const char* src_;
    std::string out_;
    bool afterCopy_ = false;
    size_t litAt_ = 0; // the byte whose low bits give the next run's length

    size_t Hash(size_t i) const {
        return ((d_[i] << 8) ^ (d_[i + 1] << 4) ^ d_[i + 2] ^ (d_[i + 2] << 11)) & 0xFFFF;
    }

    void LengthOfRun(size_t n) {
        if (n < 0x17) {
            out_ += char(n - 8);
            return;
        }
        out_ += char(0x0F);
        size_t rest = n - 0x17;
        if (rest < 0xFF) {
            out_ += char(rest);
            return;
        }
        out_ += char(0xFF);
        rest -= 0xFF;
        for (; rest >= 0xFFFF; rest -= 0xFFFF)
            out_ += "\xFF\xFF";
        out_ += char(rest & 0xFF);
        out_ += char(rest >> 8);
    }

    void Literal(size_t from, size_t to) {
        const size_t n = to - from;
        if (n == 0)
            return;
        if (out_.empty()) {
            if (n >= 8) {
                LengthOfRun(n);
            } else {
                out_ += char(0x20);
                out_ += '\0';
                out_ += '\0';
                out_ += char(n);
            }
        } else if (n < 8) {
            out_[litAt_] = char(uint8_t(out_[litAt_]) | uint8_t(n));
        } else {
            LengthOfRun(n);
        }
        PutLiteral(out_, src_ + from, n);
        afterCopy_ = false;
    }

    void Copy(size_t offset, size_t length) {
        while (length > 0) {
            size_t c = std::min<size_t>(length, 255);
            if (length - c > 0 && length - c < 3)
                c = length - 3;
            One(offset, c);
            length -= c;
            afterCopy_ = true;
        }
    }

    void One(size_t offset, size_t length) {
        const size_t o = offset - 1;
        if (length <= 14 && o < 0x200) {
            out_ += char((length << 4) | (o & 0xF));
            out_ += char((o >> 4) << 3);
        } else if (length <= 18 && o < 0x2000) {
            out_ += char(0x10 | (length - 3));
            out_ += char(o & 0xFF);
            out_ += char((o >> 8) << 3);
        } else if (length >= 0x13 && length <= 0x32 && o < 0x1000) {
            const size_t x = length - 0x13;
            out_ += char((afterCopy_ ? 0xF0 : 0) | (x & 0xF));
            out_ += char(o & 0xFF);
            out_ += char(((x >> 4) << 7) | (((o >> 8) & 0xF) << 3));
        } else {
            out_ += char(0x20 | (length & 7));
            out_ += char(offset & 0xFF);
            out_ += char(offset >> 8);
            out_ += char(length & 0xF8);
        }
        litAt_ = out_.size() - 1;
    }
};
} // namespace

std::string DwgCompress2007(const std::string& data) {
    if (data.size() < 8)
        throw EKelError("DWG: 8 バイトに満たないデータは圧縮できません");
    return TCompressor2007(data).Run();
}

std::string WriteR2007Dwg(uint16_t codePage, const std::vector<TPagedSection>& sections) {
    constexpr uint64_t kMaxData = 0xF800;
    struct TPage {
        uint64_t id;
        std::string bytes;
    };
    std::vector<TPage> data;
    uint64_t nextId = 1;
    // The section map: per section its sizes, name and pages; a record of
    // no name and no pages closes it.
    std::string sectionMap;
    auto record = [&](uint64_t size, uint64_t hash, const std::u16string& name, uint64_t pages) {
        PutLe64(sectionMap, size);
        PutLe64(sectionMap, kMaxData);
        PutLe64(sectionMap, 0); // not encrypted
        PutLe64(sectionMap, hash);
        PutLe64(sectionMap, name.empty() ? 0 : (name.size() + 1) * 2);
        PutLe64(sectionMap, 0);
        PutLe64(sectionMap, 4); // compressed
        PutLe64(sectionMap, pages);
        if (!name.empty())
            for (const char16_t c : name + u'\0') {
                sectionMap += char(uint8_t(c));
                sectionMap += char(uint8_t(c >> 8));
            }
    };
    for (const TPagedSection& s : sections) {
        const std::u16string name(s.name.begin(), s.name.end());
        const uint64_t pages = (s.bytes.size() + kMaxData - 1) / kMaxData;
        record(s.bytes.size(), SectionHash(s.name), name, pages);
        for (uint64_t start = 0; start < s.bytes.size(); start += kMaxData) {
            const std::string plain = s.bytes.substr(size_t(start), size_t(kMaxData));
            const std::string packed = Packed(plain);
            TPage page{nextId++, Padded(DwgReedSolomonCode(Padded(packed, 8), false), 0x20)};
            PutLe64(sectionMap, start);
            PutLe64(sectionMap, plain.size());
            PutLe64(sectionMap, page.id);
            PutLe64(sectionMap, plain.size());
            PutLe64(sectionMap, packed.size());
            PutLe64(sectionMap, PageChecksum2007(kCrcSeed, plain));
            PutLe64(sectionMap, PageCrc(packed));
            data.push_back(std::move(page));
        }
    }
    record(0, 0, u"", 0);
    const TSystemPage sm = SystemPageOf(sectionMap);
    const uint64_t smId = nextId++, sm2Id = nextId++, pmId = nextId++, pm2Id = nextId++;

    // The page map lists every page in file order with its size, itself
    // and its copy first: its size is found by trying until stable.
    TSystemPage pm;
    std::string pageMap;
    uint64_t pmSize = 0x400;
    for (int round = 0; round < 8; ++round) {
        pageMap.clear();
        auto entry = [&](uint64_t size, uint64_t id) {
            PutLe64(pageMap, size);
            PutLe64(pageMap, id);
        };
        entry(pmSize, pmId);
        entry(pmSize, pm2Id);
        for (const TPage& p : data)
            entry(p.bytes.size(), p.id);
        entry(sm.bytes.size(), smId);
        entry(sm.bytes.size(), sm2Id);
        pm = SystemPageOf(pageMap);
        if (pm.bytes.size() <= pmSize)
            break;
        pmSize = pm.bytes.size();
    }
    if (pm.bytes.size() > pmSize)
        throw EKelError("DWG: ページの一覧の大きさが定まりません");
    pm.bytes.resize(size_t(pmSize), '\0');

    std::string body = pm.bytes + pm.bytes;
    for (const TPage& p : data)
        body += p.bytes;
    body += sm.bytes + sm.bytes;
    const uint64_t copyAt = body.size();

    // The random numbers are drawn in the order the checks are made: the
    // maps' encoded seeds, the check data, the file's encoded seed, then
    // the coded header's check.
    TCheckRandom random(kRandomSeed);
    const uint64_t sectionMapSeed = random.Encode(kCrcSeed), pageMapSeed = random.Encode(kCrcSeed);
    const std::string checkData = HeaderCheckData(random, kCrcSeed);
    const uint64_t crcSeedEncoded = random.Encode(kCrcSeed);
    std::string head;
    uint64_t fields[34] = {0x70,
                           0x480 + copyAt + 0x400, // file size
                           pm.crcPacked,
                           pm.repeat,
                           pageMapSeed,
                           pmSize, // the page map's copy
                           pm2Id,
                           0, // the page map
                           pmId,
                           copyAt, // the file header's copy
                           pm.packed,
                           pageMap.size(),
                           data.size() + 4, // pages
                           pm2Id,           // the highest page number
                           0x20,
                           0x40,
                           pm.crcPlain,
                           0xF800,
                           4,
                           1,
                           sections.size() + 1,
                           sm.crcPlain,
                           sm.packed,
                           sm2Id,
                           smId,
                           sectionMap.size(),
                           sm.crcPacked,
                           sm.repeat,
                           sectionMapSeed,
                           0x60100, // stream version
                           kCrcSeed,
                           crcSeedEncoded,
                           kRandomSeed,
                           0};
    for (const uint64_t f : fields)
        PutLe64(head, f);
    // The header's own CRC, of the header with it zero, in its last field.
    fields[33] = NormalCrc64(head, CrcSeed2(kCrcSeed, head.size()));
    head.replace(head.size() - 8, 8, Le64s({fields[33]}));
    // The coded header: a random number mixed with itself and their CRC,
    // the CRC of the compressed header and its size (negative: stored as it
    // is), the compressed header, zeros to three blocks of 239.
    std::string packedHead = DwgCompress2007(head);
    int64_t packedSize = int64_t(packedHead.size());
    if (packedHead.size() >= head.size()) {
        packedHead = head;
        packedSize = -int64_t(head.size());
    }
    const uint64_t key = random.Next();
    std::string coded = Le64s({NormalCrc64(Le64s({key, Rotated(key, key)}), CrcSeed1(kCrcSeed, 16)), key,
                               NormalCrc64(packedHead, CrcSeed2(kCrcSeed, packedHead.size()))});
    PutLe64(coded, uint64_t(uint32_t(int32_t(packedSize))));
    coded += packedHead;
    coded.resize(3 * 239, '\0');
    std::string block = DwgReedSolomonCode(coded, true);
    // The check data closes the page of 0x400 bytes.
    block.resize(0x400 - checkData.size(), '\0');
    block += checkData;

    std::string out = PagedFileStart("AC1021", codePage);
    out += block;
    out += body;
    out += block;
    return out;
}

std::map<std::string, std::string> ReadR2007Dwg(std::string_view bytes, std::vector<TLostPage>* lost) {
    return TR2007Reader(bytes, lost).Read();
}

} // namespace kel::dwgfile
