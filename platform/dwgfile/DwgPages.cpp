// The paged container of releases AC1018 and later. The file is laid out as
//   0x000 file header: release, code page, then at 0x80 the 0x6C bytes of
//         the page directory (XOR-encrypted with the fixed sequence of the
//         format), then the next 0x14 bytes of that sequence
//   0x100 the data pages of the sections in order, each: 0x20-byte header
//         (XOR-masked by its own place), compressed bytes, padding
//   then the section map and the page map (system pages: 0x14-byte header,
//   compressed bytes, padding) and a copy of the page directory.
// Every page decompresses to the sections' page size (0x7400 bytes): the
// last page of a section is filled with zeros, as the section map gives the
// section's true size. A section stored uncompressed is one page of its
// size rounded up to 0x80 bytes, also filled with zeros.
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/DwgReadCommon.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <set>

namespace kel::dwgfile {
namespace {

constexpr uint32_t kPageSize = 0x7400;
constexpr uint32_t kDataPage = 0x4163043B, kSectionMap = 0x4163003B, kPageMap = 0x41630E3B;

// The fixed byte sequence of the format (a linear congruential generator
// from seed 1): the key of the page directory and the fill of the padding.
const std::array<uint8_t, 0x100>& Sequence() {
    static const std::array<uint8_t, 0x100> s = [] {
        std::array<uint8_t, 0x100> r{};
        uint32_t seed = 1;
        for (auto& b : r) {
            seed = seed * 0x343FD + 0x269EC3;
            b = uint8_t(seed >> 16);
        }
        return r;
    }();
    return s;
}

void PutRL(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char(uint8_t(v >> (8 * i)));
}
void PutRLL(std::string& s, uint64_t v) {
    PutRL(s, uint32_t(v));
    PutRL(s, uint32_t(v >> 32));
}
void SetRL(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

const std::array<uint32_t, 256>& Crc32Table() {
    static const std::array<uint32_t, 256> t = [] {
        std::array<uint32_t, 256> r{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            r[i] = c;
        }
        return r;
    }();
    return t;
}
uint32_t Crc32(const std::string& s) {
    return DwgCrc32(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Padding to a multiple of 0x20 plus one more 0x20, filled with the sequence.
void Pad(std::string& out, size_t headerSize, size_t dataSize) {
    const size_t total = 0x20 + ((dataSize + 0x1F) & ~size_t(0x1F));
    const size_t used = headerSize + dataSize;
    for (size_t i = 0; used + i < total; ++i)
        out += char(Sequence()[i % Sequence().size()]);
}

// The bytes a page of the section holds before compression: a stored
// section is one page of its size rounded up to 0x80.
uint32_t PageSizeOf(const TPagedSection& section) {
    if (section.compressed)
        return kPageSize;
    if (section.bytes.size() > kPageSize)
        throw EKelError("DWG: 圧縮しないセクションが大きすぎます: " + section.name);
    return std::max<uint32_t>(0x80, uint32_t((section.bytes.size() + 0x7F) & ~size_t(0x7F)));
}

} // namespace

uint32_t DwgCrc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = Crc32Table()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint8_t DwgSequenceByte(size_t i) {
    return Sequence()[i % Sequence().size()];
}

std::string DwgDecompress(const uint8_t* data, size_t size, size_t outSize) {
    // Written in place, o bytes so far; the room grows as they need it (up
    // to the output's size), not taken at once for a size a damaged page
    // claims.
    std::string out(std::min(outSize, size * 4 + 64), '\0');
    char* w = out.data();
    size_t o = 0;
    auto room = [&](size_t n) {
        if (n > out.size() - o) {
            out.resize(std::min(outSize, std::max(o + n, 2 * out.size())));
            w = out.data();
        }
    };
    size_t i = 0;
    auto byte = [&]() -> uint8_t {
        if (i >= size)
            throw EKelError("DWG: 圧縮データが途中で切れています");
        return data[i++];
    };
    // A long count: zero bytes of 0xFF each, then the last byte.
    auto longCount = [&]() {
        size_t n = 0;
        for (uint8_t b = byte();; b = byte()) {
            if (b) {
                n += b;
                break;
            }
            n += 0xFF;
        }
        return n;
    };
    auto literal = [&](size_t n) {
        if (n > size - i || n > outSize - o)
            throw EKelError("DWG: 圧縮データのリテラルが範囲を超えています");
        room(n);
        std::memcpy(w + o, data + i, n);
        o += n;
        i += n;
    };
    // The literal run that follows an opcode of count 0: a length of 4 and more.
    auto literalRun = [&](uint8_t op) { literal(op ? size_t(op) + 3 : longCount() + 0x12); };
    uint8_t op = byte();
    if (op < 0x10) {
        literalRun(op);
        op = byte();
    }
    for (;;) {
        if (op == 0x11)
            break;
        size_t length, offset, lit;
        if (op < 0x10) {
            throw EKelError("DWG: 圧縮データの命令が不正です");
        } else if (op < 0x20) {
            length = op & 7 ? size_t(op & 7) + 2 : longCount() + 9;
            const uint8_t a = byte(), b = byte();
            offset = (size_t(op & 8) << 11) + ((size_t(a) >> 2) | (size_t(b) << 6)) + 0x4000;
            lit = a & 3;
        } else if (op < 0x40) {
            length = op == 0x20 ? longCount() + 0x21 : size_t(op) - 0x1E;
            const uint8_t a = byte(), b = byte();
            offset = ((size_t(a) >> 2) | (size_t(b) << 6)) + 1;
            lit = a & 3;
        } else {
            length = size_t(op >> 4) - 1;
            const uint8_t b = byte();
            offset = ((size_t(b) << 2) | ((op & 0x0C) >> 2)) + 1;
            lit = op & 3;
        }
        if (offset > o || length > outSize - o)
            throw EKelError("DWG: 圧縮データの参照が範囲を超えています");
        // A copy of what was written; one reaching into itself repeats it,
        // byte by byte.
        const size_t from = o - offset;
        room(length);
        if (offset >= length) {
            std::memcpy(w + o, w + from, length);
        } else {
            for (size_t k = 0; k < length; ++k)
                w[o + k] = w[from + k];
        }
        o += length;
        if (lit) {
            literal(lit);
            op = byte();
        } else {
            op = byte();
            if (op < 0x10) {
                literalRun(op);
                op = byte();
            }
        }
    }
    out.resize(o);
    return out;
}

uint32_t DwgPageChecksum(uint32_t seed, const uint8_t* data, size_t size) {
    uint32_t s1 = seed & 0xFFFF, s2 = seed >> 16;
    while (size) {
        const size_t n = std::min<size_t>(size, 0x15B0);
        size -= n;
        for (size_t i = 0; i < n; ++i) {
            s1 += *data++;
            s2 += s1;
        }
        s1 %= 0xFFF1;
        s2 %= 0xFFF1;
    }
    return (s2 << 16) | (s1 & 0xFFFF);
}

namespace {

// The places a match is looked for at: the last kChain earlier places whose
// three bytes give the same 14-bit hash as those here, within the window,
// the nearest first; of them the longest match is taken, the nearest of
// equals. Only places of the same three bytes can give a match (of three
// bytes or more), so they are walked alone, in a chain of their own (a
// finer hash, its collisions passed over); each place keeps its count
// among the places of its 14-bit hash, which tells whether it is still
// among the last kChain of them.
class TChainFinder {
public:
    static constexpr size_t kWindow = 0x4000, kHashSize = 1 << 14, kChain = 24;
    static constexpr int kFineBits = 16;

    explicit TChainFinder(const std::string& data)
        : d_(reinterpret_cast<const uint8_t*>(data.data())), n_(data.size()), count_(kHashSize, 0) {
        // The finer chain's heads are kept from call to call, each entry the
        // place plus a base this call's places lie above (no clearing).
        static thread_local TStore store;
        if (store.fineHead.empty() || store.base + n_ + 1 > UINT32_MAX) {
            store.fineHead.assign(size_t(1) << kFineBits, 0);
            store.base = 0;
        }
        callBase_ = uint32_t(store.base);
        store.base += n_ + 1;
        if (store.finePrev.size() < n_) {
            store.finePrev.resize(n_);
            store.rank.resize(n_);
        }
        fineHead_ = store.fineHead.data();
        finePrev_ = store.finePrev.data();
        rank_ = store.rank.data();
        hashCount_ = count_.data();
    }
    // A place's count among the places of its hash, and the finer chain's
    // link (the stamp of the place before, as the heads hold them): written
    // as the place is inserted, before any read.
    void Insert(size_t i) {
        const uint32_t t = Three(i);
        rank_[i] = hashCount_[HashOf(t)]++;
        uint32_t& h = fineHead_[Fine(t)];
        finePrev_[i] = h;
        h = callBase_ + uint32_t(i) + 1;
    }
    // A place agreeing in fewer than three bytes is no better than none:
    // the search starts from a best of two.
    size_t Search(size_t pos, size_t limit, size_t& off) const {
        size_t bestLen = 2;
        const uint32_t here = Three(pos);
        // The places of the last kChain of this hash have counts from this
        // one down.
        const int64_t oldest = int64_t(hashCount_[HashOf(here)]) - int64_t(kChain);
        for (uint32_t stamp = fineHead_[Fine(here)]; stamp > callBase_;
             stamp = finePrev_[stamp - callBase_ - 1]) {
            const size_t from = stamp - callBase_ - 1;
            if (pos - from > kWindow)
                break; // the rest lie further back
            if (Three(from) != here)
                continue; // another three bytes of the same finer hash
            if (int64_t(rank_[from]) < oldest)
                break; // no longer among the last of its hash, nor the rest
            if (d_[from + bestLen] != d_[pos + bestLen])
                continue;
            const size_t len = Agree(from, pos, limit);
            if (len > bestLen) {
                bestLen = len;
                off = pos - from;
                if (bestLen >= limit)
                    break;
            }
        }
        return bestLen;
    }

private:
    // The three bytes from i as one number, the first lowest (read as four:
    // a string's bytes end in a terminator).
    uint32_t Three(size_t i) const {
        uint32_t t;
        std::memcpy(&t, d_ + i, 4);
        if constexpr (std::endian::native == std::endian::big)
            t = __builtin_bswap32(t);
        return t & 0xFFFFFF;
    }
    static uint32_t HashOf(uint32_t t) {
        return ((t & 0xFF) << 10 ^ ((t >> 8) & 0xFF) << 5 ^ t >> 16) & (kHashSize - 1);
    }
    static uint32_t Fine(uint32_t t) { return (t * 2654435761u) >> (32 - kFineBits); }
    // How many bytes from a and b agree, at most limit: eight at a time.
    size_t Agree(size_t a, size_t b, size_t limit) const {
        size_t len = 0;
        for (; len + 8 <= limit; len += 8) {
            uint64_t x, y;
            std::memcpy(&x, d_ + a + len, 8);
            std::memcpy(&y, d_ + b + len, 8);
            if (x != y) {
                const uint64_t diff = x ^ y;
                return len + size_t(std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                               : std::countl_zero(diff)) /
                                 8;
            }
        }
        while (len < limit && d_[a + len] == d_[b + len])
            ++len;
        return len;
    }

    // The tables kept by the thread from call to call.
    struct TStore {
        std::vector<uint32_t> fineHead, finePrev, rank;
        uint64_t base = 0;
    };
    const uint8_t* d_;
    size_t n_;
    std::vector<uint32_t> count_;
    uint32_t callBase_ = 0;
    uint32_t *fineHead_, *finePrev_, *rank_, *hashCount_;
};

} // namespace

std::string DwgCompress(const std::string& data) {
    if (data.size() < 4)
        throw EKelError("DWG: 圧縮するデータが短すぎます");
    if (data.size() > size_t(INT32_MAX))
        throw EKelError("DWG: 圧縮するデータが大きすぎます");
    TChainFinder finder(data);
    return DwgCompressWith(data, finder);
}

std::string PagedFileStart(const std::string& acadVer, uint16_t codePage) {
    std::string fh = acadVer.substr(0, 6);
    fh.append(5, '\0');
    // The maintenance release: from AC1024 above 3, which tells readers the
    // header and class sections hold the high word of their size.
    fh += char(acadVer >= "AC1024" ? 4 : 0);
    fh += char(3);
    PutRL(fh, 0);     // no preview image
    fh += char(0x1F); // the writer's release bytes
    fh += char(0x08);
    fh += char(uint8_t(codePage));
    fh += char(uint8_t(codePage >> 8));
    fh += char(0);
    fh += char(0x1F);
    fh += char(0x08);
    PutRL(fh, 0); // no security
    PutRL(fh, 0);
    PutRL(fh, 0); // no summary information
    PutRL(fh, 0); // no VBA project
    PutRL(fh, 0x80);
    fh.resize(0x80, '\0');
    return fh;
}

std::string WritePagedDwg(const std::string& acadVer, uint16_t codePage,
                          const std::vector<TPagedSection>& sections) {
    struct TPage {
        uint32_t number, size;
    };
    struct TPageRef {
        uint32_t number, dataSize;
        uint64_t start;
    };
    std::vector<TPage> pages;
    std::vector<std::vector<TPageRef>> refs(sections.size());
    std::string out(0x100, '\0');
    // Room for the pages at once: packed they are hardly larger than plain,
    // and room left untouched costs no memory.
    size_t room = 0x10000;
    for (const auto& section : sections)
        room +=
            section.bytes.size() + section.bytes.size() / 0x100 + 0x80 * (section.bytes.size() / 0x1000 + 1);
    out.reserve(room);
    uint32_t nextPage = 1;
    for (size_t s = 0; s < sections.size(); ++s) {
        const std::string& bytes = sections[s].bytes;
        const uint32_t pageSize = PageSizeOf(sections[s]);
        for (uint64_t start = 0; start < bytes.size(); start += pageSize) {
            std::string plain = bytes.substr(size_t(start), pageSize);
            plain.resize(pageSize, '\0');
            const std::string packed = sections[s].compressed ? DwgCompress(plain) : plain;
            const size_t at = out.size();
            const uint32_t dataCrc =
                DwgPageChecksum(0, reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
            std::string h;
            PutRL(h, kDataPage);
            PutRL(h, uint32_t(s + 1)); // section id
            PutRL(h, uint32_t(packed.size()));
            PutRL(h, uint32_t(0x20 + ((packed.size() + 0x1F) & ~size_t(0x1F))));
            PutRLL(h, start);
            PutRL(h, 0);
            PutRL(h, dataCrc);
            SetRL(h, 0x18, DwgPageChecksum(dataCrc, reinterpret_cast<const uint8_t*>(h.data()), h.size()));
            // The header is masked with a key of its place in the file.
            const uint32_t mask = 0x4164536Bu ^ uint32_t(at);
            for (size_t i = 0; i < h.size(); ++i)
                h[i] = char(uint8_t(h[i]) ^ uint8_t(mask >> (8 * (i % 4))));
            out += h;
            out += packed;
            Pad(out, 0x20, packed.size());
            pages.push_back({nextPage, uint32_t(out.size() - at)});
            refs[s].push_back({nextPage, uint32_t(packed.size()), start});
            ++nextPage;
        }
    }
    auto systemPage = [&](uint32_t type, const std::string& plain) {
        const std::string packed = DwgCompress(plain);
        std::string h;
        PutRL(h, type);
        PutRL(h, uint32_t(plain.size()));
        PutRL(h, uint32_t(packed.size()));
        PutRL(h, 2); // compressed
        PutRL(h, 0);
        const uint32_t c =
            DwgPageChecksum(DwgPageChecksum(0, reinterpret_cast<const uint8_t*>(h.data()), h.size()),
                            reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
        SetRL(h, 0x10, c);
        std::string page = h + packed;
        Pad(page, 0x14, packed.size());
        return page;
    };

    // The section map: the sections with their pages.
    std::string map;
    PutRL(map, uint32_t(sections.size()));
    PutRL(map, 2);
    PutRL(map, kPageSize);
    PutRL(map, 0);
    PutRL(map, uint32_t(sections.size()));
    for (size_t s = 0; s < sections.size(); ++s) {
        PutRLL(map, sections[s].bytes.size());
        PutRL(map, uint32_t(refs[s].size()));
        PutRL(map, PageSizeOf(sections[s]));
        PutRL(map, 1);
        PutRL(map, sections[s].compressed ? 2 : 1);
        PutRL(map, uint32_t(s + 1));
        PutRL(map, 0); // not encrypted
        char name[64] = {};
        std::memcpy(name, sections[s].name.data(), std::min<size_t>(sections[s].name.size(), 63));
        map.append(name, 64);
        for (const TPageRef& r : refs[s]) {
            PutRL(map, r.number);
            PutRL(map, r.dataSize);
            PutRLL(map, r.start);
        }
    }
    const uint32_t mapNumber = nextPage++;
    const size_t mapAt = out.size();
    out += systemPage(kSectionMap, map);
    pages.push_back({mapNumber, uint32_t(out.size() - mapAt)});

    // The page map lists itself: its size is found by trying until stable.
    const uint32_t pageMapNumber = nextPage++;
    const size_t pageMapAt = out.size();
    std::string pageMap;
    uint32_t pageMapSize = 0;
    for (int round = 0; round < 8; ++round) {
        std::string list;
        for (const TPage& p : pages) {
            PutRL(list, p.number);
            PutRL(list, p.size);
        }
        PutRL(list, pageMapNumber);
        PutRL(list, pageMapSize);
        pageMap = systemPage(kPageMap, list);
        if (pageMap.size() == pageMapSize)
            break;
        pageMapSize = uint32_t(pageMap.size());
    }
    out += pageMap;
    pages.push_back({pageMapNumber, pageMapSize});
    if (out.size() > 0x7FFFFFFFu)
        throw EKelError("DWG: ファイルが大きすぎます");

    // The page directory.
    const uint64_t secondAt = out.size();
    std::string dir = "AcFssFcAJMB";
    dir += '\0';
    PutRL(dir, 0);
    PutRL(dir, 0x6C);
    PutRL(dir, 4);
    PutRL(dir, 0); // root tree node gap
    PutRL(dir, 0); // lowermost left tree node gap
    PutRL(dir, 0); // lowermost right tree node gap
    PutRL(dir, 1);
    PutRL(dir, pageMapNumber); // last page
    PutRLL(dir, pageMapAt + pageMapSize - 0x100);
    PutRLL(dir, secondAt);
    PutRL(dir, 0); // no gaps
    PutRL(dir, uint32_t(pages.size()));
    PutRL(dir, 0x20);
    PutRL(dir, 0x80);
    PutRL(dir, 0x40);
    PutRL(dir, pageMapNumber);
    PutRLL(dir, pageMapAt - 0x100);
    PutRL(dir, mapNumber);
    PutRL(dir, pageMapNumber); // page array size
    PutRL(dir, 0);             // gap array size
    PutRL(dir, 0);
    SetRL(dir, 0x68, Crc32(dir));
    std::string encrypted = dir;
    for (size_t i = 0; i < encrypted.size(); ++i)
        encrypted[i] = char(uint8_t(encrypted[i]) ^ Sequence()[i]);
    out += encrypted;

    std::string fh = PagedFileStart(acadVer, codePage);
    fh += encrypted;
    // The rest of the header holds the sequence at the same places.
    for (size_t i = 0xEC; i < 0x100; ++i)
        fh += char(Sequence()[i]);
    out.replace(0, fh.size(), fh);
    return out;
}

// ---- reading

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw EDwgReadError("DWG: " + what);
}
// The message of an error of the page coding, without its "DWG: ".
std::string Reason(const EKelError& e) {
    const std::string m = e.what();
    return m.rfind("DWG: ", 0) == 0 ? m.substr(5) : m;
}

class TPageReader {
public:
    TPageReader(std::string_view bytes, std::vector<TLostPage>* lost)
        : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()), lost_(lost) {}

    static uint32_t Le32(const uint8_t* p) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static uint64_t Le64(const uint8_t* p) { return Le32(p) | (uint64_t(Le32(p + 4)) << 32); }

    // A system page (page map, section map) at a place: its bytes.
    std::string SystemPage(uint64_t at, uint32_t type, const char* what) const {
        if (at > n_ || n_ - at < 0x14)
            Fail(std::string(what) + "がファイルの外を指しています");
        uint8_t h[0x14];
        std::memcpy(h, b_ + at, 0x14);
        if (Le32(h) != type)
            Fail(std::string(what) + "の印がありません");
        const uint32_t size = Le32(h + 4), packed = Le32(h + 8), kind = Le32(h + 12), sum = Le32(h + 16);
        if (packed > n_ - at - 0x14)
            Fail(std::string(what) + "がファイルの外に及びます");
        // A stream expands at most 255 times (a zero byte of a long count).
        if (size > uint64_t(packed) * 255 + 0x40)
            Fail(std::string(what) + "の大きさが不正です (" + std::to_string(size) + ")");
        std::memset(h + 16, 0, 4);
        const uint8_t* data = b_ + at + 0x14;
        if (DwgPageChecksum(DwgPageChecksum(0, h, 0x14), data, packed) != sum)
            Fail(std::string(what) + "のチェックサムが一致しません");
        if (kind == 1) {
            if (packed < size)
                Fail(std::string(what) + "が途中で切れています");
            return std::string(reinterpret_cast<const char*>(data), size);
        }
        if (kind != 2)
            Fail(std::string(what) + "の圧縮の種類が不正です");
        try {
            return DwgDecompress(data, packed, size);
        } catch (const EKelError& e) {
            Fail(std::string(what) + ": " + Reason(e));
        }
    }

    // The page directory at 0x80, the page map, the section map, then the
    // pages of the sections the drawing needs.
    std::map<std::string, std::string> Read() {
        std::map<std::string, std::string> sections_;
        if (n_ < 0x100)
            Fail("ファイルが短すぎます");
        uint8_t dir[0x6C];
        for (size_t i = 0; i < sizeof dir; ++i)
            dir[i] = uint8_t(b_[0x80 + i] ^ DwgSequenceByte(i));
        if (std::memcmp(dir, "AcFssFcAJMB", 12) != 0)
            Fail("ページの目録の印がありません");
        const uint32_t crc = Le32(dir + 0x68);
        std::memset(dir + 0x68, 0, 4);
        if (DwgCrc32(dir, sizeof dir) != crc)
            Fail("ページの目録のCRCが一致しません");
        // The copy of the directory closes the file: a file cut short lacks it.
        const uint64_t copyAt = Le64(dir + 0x34);
        if (copyAt > n_ || n_ - copyAt < 0x6C)
            Fail("ファイルが途中で切れています");
        const uint32_t sectionMapId = Le32(dir + 0x5C);
        const uint64_t pageMapAt = Le64(dir + 0x54) + 0x100;
        // The page map: every page's number and size; the pages lie in
        // its order from 0x100 on. Gaps have a negative number and four
        // more words.
        const std::string pm = SystemPage(pageMapAt, 0x41630E3B, "ページの一覧");
        std::map<uint32_t, std::pair<uint64_t, uint32_t>> pages; // number to place and size
        uint64_t at = 0x100;
        for (size_t i = 0; i + 8 <= pm.size();) {
            const int32_t number = int32_t(Le32(reinterpret_cast<const uint8_t*>(pm.data()) + i));
            const uint32_t size = Le32(reinterpret_cast<const uint8_t*>(pm.data()) + i + 4);
            i += 8;
            if (number < 0)
                i += 16;
            else
                pages[uint32_t(number)] = {at, size};
            at += size; // a page past the end is refused when it is used
        }
        auto place = [&](uint32_t number, const char* what) {
            const auto it = pages.find(number);
            if (it == pages.end())
                Fail(std::string(what) + "のページ " + std::to_string(number) + " が一覧にありません");
            if (it->second.first >= n_)
                Fail(std::string(what) + "のページ " + std::to_string(number) + " がファイルの外です");
            return it->second.first;
        };
        const std::string sm =
            SystemPage(place(sectionMapId, "セクションの一覧"), 0x4163003B, "セクションの一覧");
        const auto* m = reinterpret_cast<const uint8_t*>(sm.data());
        if (sm.size() < 20)
            Fail("セクションの一覧が短すぎます");
        const uint32_t count = Le32(m);
        // Each section takes at least 0x60 bytes of the map.
        if (count > (sm.size() - 20) / 0x60)
            Fail("セクションの数が不正です (" + std::to_string(count) + ")");
        static const std::set<std::string> kNeeded = {"AcDb:Header", "AcDb:Classes", "AcDb:Handles",
                                                      "AcDb:AcDbObjects"};
        uint64_t total = 0;
        size_t i = 20;
        for (uint32_t k = 0; k < count; ++k) {
            if (sm.size() - i < 0x60)
                Fail("セクションの一覧が途中で切れています");
            const uint64_t size = Le64(m + i);
            const uint32_t pageCount = Le32(m + i + 8), maxSize = Le32(m + i + 12);
            const uint32_t compressed = Le32(m + i + 20), id = Le32(m + i + 24), encrypted = Le32(m + i + 28);
            std::string name(reinterpret_cast<const char*>(m + i + 32), 64);
            name.resize(std::strlen(name.c_str()));
            i += 0x60;
            if (pageCount > (sm.size() - i) / 16)
                Fail("セクション " + name + " のページ数が不正です (" + std::to_string(pageCount) + ")");
            const size_t refs = i;
            i += size_t(pageCount) * 16;
            if (!kNeeded.count(name))
                continue;
            if (encrypted == 1)
                Fail("暗号化された図面は読み込めません");
            if (maxSize == 0 || maxSize > 0x100000 || size > uint64_t(pageCount) * maxSize)
                Fail("セクション " + name + " の大きさが不正です");
            // What its pages can hold: each page's bytes lie in the file and
            // expand at most 255 times (a zero byte of a long count).
            uint64_t room = 0;
            for (uint32_t p = 0; p < pageCount; ++p) {
                const uint32_t packed = Le32(m + refs + size_t(p) * 16 + 4);
                if (packed > n_)
                    Fail("セクション " + name + " のページがファイルの外に及びます");
                room += compressed == 2 ? std::min<uint64_t>(maxSize, uint64_t(packed) * 255 + 0x40)
                                        : std::min<uint64_t>(maxSize, packed);
            }
            total += size;
            if (size > room || total > uint64_t(n_) * 255)
                Fail("セクション " + name + " の大きさがファイルに見合いません");
            std::string bytes(size_t(size), '\0');
            readcommon::TPageLosses losses(lost_, name);
            for (uint32_t p = 0; p < pageCount; ++p) {
                const uint8_t* r = m + refs + size_t(p) * 16;
                const uint32_t number = Le32(r), packed = Le32(r + 4);
                const uint64_t start = Le64(r + 8);
                const uint64_t pageAt = place(number, name.c_str());
                std::string page;
                try {
                    page = DataPage(pageAt, id, packed, compressed == 2, maxSize, name);
                } catch (const EDwgReadError& e) {
                    // The page's objects are lost, the rest of the section is read.
                    losses.Lose(e, start, maxSize, size);
                    continue;
                }
                if (start >= size)
                    continue; // past the section's bytes: filling only
                const size_t n = size_t(std::min<uint64_t>(page.size(), size - start));
                std::memcpy(bytes.data() + start, page.data(), n);
            }
            losses.Check(pageCount);
            sections_[name] = std::move(bytes);
        }
        return sections_;
    }

    // A data page: its header unmasked by its place and checked, then its
    // bytes (decompressed to the section's page size).
    std::string DataPage(uint64_t at, uint32_t id, uint32_t packed, bool compressed, uint32_t pageSize,
                         const std::string& name) const {
        const std::string what = "セクション " + name + " のページ";
        if (at > n_ || n_ - at < 0x20)
            Fail(what + "がファイルの外を指しています");
        uint8_t h[0x20];
        const uint32_t mask = 0x4164536Bu ^ uint32_t(at);
        for (size_t k = 0; k < 0x20; ++k)
            h[k] = uint8_t(b_[at + k] ^ uint8_t(mask >> (8 * (k % 4))));
        if (Le32(h) != 0x4163043B)
            Fail(what + "の印がありません");
        if (Le32(h + 4) != id)
            Fail(what + "のセクション番号が一致しません");
        const uint32_t size = Le32(h + 8);
        if (size != packed || size > n_ - at - 0x20)
            Fail(what + "がファイルの外に及びます");
        const uint8_t* data = b_ + at + 0x20;
        const uint32_t dataSum = DwgPageChecksum(0, data, size);
        if (dataSum != Le32(h + 0x1C))
            Fail(what + "のチェックサムが一致しません");
        const uint32_t headerSum = Le32(h + 0x18);
        std::memset(h + 0x18, 0, 4);
        if (DwgPageChecksum(dataSum, h, 0x20) != headerSum)
            Fail(what + "の見出しのチェックサムが一致しません");
        if (!compressed)
            return std::string(reinterpret_cast<const char*>(data), std::min(size, pageSize));
        try {
            return DwgDecompress(data, size, pageSize);
        } catch (const EKelError& e) {
            Fail(what + ": " + Reason(e));
        }
    }

private:
    const uint8_t* b_;
    size_t n_;
    std::vector<TLostPage>* lost_;
};

} // namespace

std::map<std::string, std::string> ReadPagedDwg(std::string_view bytes, std::vector<TLostPage>* lost) {
    return TPageReader(bytes, lost).Read();
}

} // namespace kel::dwgfile
