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

#include <algorithm>
#include <array>
#include <cstring>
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
    explicit TR2007Reader(std::string_view bytes)
        : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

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
            for (uint64_t p = 0; p < pageCount; ++p) {
                const uint8_t* r = m + refs + size_t(p) * 56;
                const uint64_t start = Le64(r), number = Le64(r + 16);
                const uint64_t pageSize = Le64(r + 24), packed = Le64(r + 32);
                const std::string what = "セクション " + name + " のページ";
                const auto [pageAt, pageRoom] = Place(number, what);
                const uint64_t blocks = (((packed + 7) & ~uint64_t(7)) + 250) / 251;
                if (blocks * 255 > pageRoom)
                    Fail(what + "がページの外に及びます");
                const std::string page = Page(pageAt, blocks, packed, pageSize, false, what);
                if (start >= size)
                    continue;
                const size_t n = size_t(std::min<uint64_t>(page.size(), size - start));
                std::memcpy(bytes.data() + start, page.data(), n);
            }
            out[name] = std::move(bytes);
        }
        return out;
    }
};

// ---- the compression of AC1021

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
        for (; n >= 32; n -= 32, p_ += 32) {
            Put(24, 8);
            Put(16, 8);
            Put(8, 8);
            Put(0, 8);
        }
        // The pieces of a rest, from its end: (offset, size).
        static const std::vector<std::pair<uint8_t, uint8_t>> kRest[32] = {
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

std::map<std::string, std::string> ReadR2007Dwg(std::string_view bytes) {
    return TR2007Reader(bytes).Read();
}

} // namespace kel::dwgfile
