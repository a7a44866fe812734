#include "viewer/slope/RunDeflate.h"

#include "viewer/scene3d/ZLibStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kel {

namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMaxMatch = 258;
// The shortest match taken: a 3-byte one seldom costs less than its literals.
constexpr std::size_t kMinMatch = 4;
constexpr int kHashBits = 15;
constexpr std::size_t kStoredMost = 65535;
// Symbols a block gathers before its codes are chosen and it is written:
// bytes that do not pack fill whole stored blocks.
constexpr std::size_t kBlockSymbols = 2 * kStoredMost;

constexpr int kLitLenCodes = 286;
constexpr int kDistCodes = 30;
constexpr int kCodeLenCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxCodeLenBits = 7;

// A gathered symbol: a literal byte, or this flag with the length less 3
// in bits 16-23 and the distance less 1 in bits 0-15.
constexpr std::uint32_t kMatchFlag = 0x80000000u;

// The order in which the code-length code's lengths are sent.
constexpr std::uint8_t kCodeLenOrder[kCodeLenCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// Lengths 3..258 (as length - 3) to their code, extra bits and extra value.
struct TLengthCodes {
    std::uint16_t Sym[256];
    std::uint8_t Bits[256];
    std::uint8_t Extra[256];
};

constexpr TLengthCodes MakeLengthCodes() {
    TLengthCodes t{};
    for (unsigned l = 0; l < 256; ++l) {
        if (l == 255) { // 258 has a code of its own
            t.Sym[l] = 285;
        } else if (l < 8) {
            t.Sym[l] = static_cast<std::uint16_t>(257 + l);
        } else {
            const unsigned nb = static_cast<unsigned>(std::bit_width(l)) - 1;
            const unsigned hi = (l >> (nb - 2)) & 3;
            t.Sym[l] = static_cast<std::uint16_t>(257 + 4 * (nb - 1) + hi);
            t.Bits[l] = static_cast<std::uint8_t>(nb - 2);
            t.Extra[l] = static_cast<std::uint8_t>(l - ((4 | hi) << (nb - 2)));
        }
    }
    return t;
}

constexpr TLengthCodes kLength = MakeLengthCodes();

constexpr unsigned LengthExtraBits(int sym) {
    const int i = sym - 257;
    return i < 8 || i == 28 ? 0u : static_cast<unsigned>(i / 4 - 1);
}

constexpr unsigned DistExtraBits(int sym) {
    return sym < 4 ? 0u : static_cast<unsigned>(sym / 2 - 1);
}

// The code of a distance less 1 (0..32767).
inline unsigned DistSym(std::uint32_t d) {
    if (d < 4)
        return d;
    const unsigned nb = static_cast<unsigned>(std::bit_width(d)) - 1;
    return 2 * nb + ((d >> (nb - 1)) & 1);
}

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void StoreLE64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// How far the bytes at a and b agree, up to most.
inline std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
    std::size_t k = 0;
    for (; k + 8 <= most; k += 8) {
        const std::uint64_t x = Load64(a + k) ^ Load64(b + k);
        if (x != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return k + static_cast<std::size_t>(std::countr_zero(x)) / 8;
            else
                return k + static_cast<std::size_t>(std::countl_zero(x)) / 8;
        }
    }
    while (k < most && a[k] == b[k])
        ++k;
    return k;
}

inline std::uint32_t HashOf(std::uint32_t v) {
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Canonical codes of the lengths, bit-reversed for writing from the least
// significant bit.
void CanonicalCodes(const std::uint8_t* len, int n, std::uint16_t* code) {
    int count[kMaxBits + 1] = {};
    for (int s = 0; s < n; ++s)
        ++count[len[s]];
    count[0] = 0;
    int next[kMaxBits + 1] = {};
    int c = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        c = (c + count[bits - 1]) << 1;
        next[bits] = c;
    }
    for (int s = 0; s < n; ++s) {
        const int l = len[s];
        if (l == 0) {
            code[s] = 0;
            continue;
        }
        unsigned v = static_cast<unsigned>(next[l]++), r = 0;
        for (int i = 0; i < l; ++i, v >>= 1)
            r = (r << 1) | (v & 1);
        code[s] = static_cast<std::uint16_t>(r);
    }
}

struct TFixedCodes {
    std::uint8_t LitLen[288];
    std::uint16_t LitCode[288];
    std::uint8_t DistLen[kDistCodes];
    std::uint16_t DistCode[kDistCodes];
    TFixedCodes() {
        for (int s = 0; s < 288; ++s)
            LitLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        std::fill(DistLen, DistLen + kDistCodes, std::uint8_t{5});
        CanonicalCodes(LitLen, 288, LitCode);
        CanonicalCodes(DistLen, kDistCodes, DistCode);
    }
};

const TFixedCodes& FixedCodes() {
    static const TFixedCodes f;
    return f;
}

// Bits written from the least significant end into a byte vector; each
// write stores a whole word, so the vector keeps 8 bytes of slack.
class TBitOut {
public:
    TBitOut(std::vector<std::uint8_t>& out, std::size_t pos) : FOut(out), FPos(pos) {}

    // Room for bytes more.
    void Room(std::size_t bytes) {
        const std::size_t need = FPos + bytes + 16;
        if (FOut.size() < need)
            FOut.resize(std::max(need, FOut.size() + FOut.size() / 2));
    }
    // count <= 56; bits holds nothing above count.
    void Put(std::uint64_t bits, unsigned count) {
        FAcc |= bits << FCount;
        FCount += count;
        StoreLE64(FOut.data() + FPos, FAcc);
        FPos += FCount >> 3;
        FAcc >>= FCount & ~7u;
        FCount &= 7;
    }
    unsigned PendingBits() const { return FCount; }
    void AlignToByte() {
        if (FCount != 0) {
            ++FPos;
            FAcc = 0;
            FCount = 0;
        }
    }
    void Copy(const std::uint8_t* p, std::size_t n) {
        if (n != 0)
            std::memcpy(FOut.data() + FPos, p, n);
        FPos += n;
    }
    // Ends on a byte and cuts the vector to what was written.
    void Finish() {
        AlignToByte();
        FOut.resize(FPos);
    }

private:
    std::vector<std::uint8_t>& FOut;
    std::size_t FPos;
    std::uint64_t FAcc = 0;
    unsigned FCount = 0;
};

// The symbols of one block and their counts.
struct TBlock {
    std::vector<std::uint32_t> Syms;
    std::size_t Count = 0;
    std::uint32_t LitFreq[kLitLenCodes] = {};
    std::uint32_t DistFreq[kDistCodes] = {};

    TBlock() : Syms(kBlockSymbols) {}
    void Reset() {
        Count = 0;
        std::fill(std::begin(LitFreq), std::end(LitFreq), 0u);
        std::fill(std::begin(DistFreq), std::end(DistFreq), 0u);
    }
    void Literal(std::uint8_t b) {
        Syms[Count++] = b;
        ++LitFreq[b];
    }
    void Match(std::size_t len, std::size_t dist) {
        const auto l = static_cast<std::uint32_t>(len - 3);
        const auto d = static_cast<std::uint32_t>(dist - 1);
        Syms[Count++] = kMatchFlag | l << 16 | d;
        ++LitFreq[kLength.Sym[l]];
        ++DistFreq[DistSym(d)];
    }
};

// A code-length symbol with its extra bits.
struct TCodeLenSym {
    std::uint8_t Sym, Bits, Extra;
};

// The run-length form of the concatenated code lengths.
int CodeLengthRuns(const std::uint8_t* lens, int n, TCodeLenSym* out, std::uint32_t* freq) {
    int k = 0;
    for (int i = 0; i < n;) {
        const std::uint8_t v = lens[i];
        int run = 1;
        while (i + run < n && lens[i + run] == v)
            ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                out[k++] = {18, 7, static_cast<std::uint8_t>(r - 11)};
                run -= r;
            }
            if (run >= 3) {
                out[k++] = {17, 3, static_cast<std::uint8_t>(run - 3)};
                run = 0;
            }
        } else {
            out[k++] = {v, 0, 0};
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                out[k++] = {16, 2, static_cast<std::uint8_t>(r - 3)};
                run -= r;
            }
        }
        for (; run > 0; --run)
            out[k++] = {v, 0, 0};
    }
    for (int j = 0; j < k; ++j)
        ++freq[out[j].Sym];
    return k;
}

void WriteSymbols(const TBlock& b, const std::uint8_t* litLen, const std::uint16_t* litCode,
                  const std::uint8_t* distLen, const std::uint16_t* distCode, TBitOut& out) {
    for (std::size_t i = 0; i < b.Count; ++i) {
        const std::uint32_t v = b.Syms[i];
        if ((v & kMatchFlag) == 0) {
            out.Put(litCode[v], litLen[v]);
            continue;
        }
        const std::uint32_t l = (v >> 16) & 0xFF;
        const unsigned ls = kLength.Sym[l];
        out.Put(litCode[ls] | std::uint64_t{kLength.Extra[l]} << litLen[ls], litLen[ls] + kLength.Bits[l]);
        const std::uint32_t d = v & 0xFFFF;
        const unsigned ds = DistSym(d);
        const unsigned db = DistExtraBits(static_cast<int>(ds));
        const std::uint32_t base = ds < 4 ? ds : (2u | (ds & 1)) << db;
        out.Put(distCode[ds] | std::uint64_t{d - base} << distLen[ds], distLen[ds] + db);
    }
    out.Put(litCode[kEndOfBlock], litLen[kEndOfBlock]);
}

// Writes the block of the len input bytes at data (its symbols in b) in
// the smallest of its three forms.
void WriteBlock(TBlock& b, const std::uint8_t* data, std::size_t len, bool last, TBitOut& out) {
    b.LitFreq[kEndOfBlock] = 1;
    std::uint8_t litLen[kLitLenCodes], distLen[kDistCodes];
    HuffmanLengths(b.LitFreq, kLitLenCodes, kMaxBits, litLen);
    HuffmanLengths(b.DistFreq, kDistCodes, kMaxBits, distLen);
    int hlit = kLitLenCodes;
    while (litLen[hlit - 1] == 0)
        --hlit;
    int hdist = kDistCodes;
    while (hdist > 1 && distLen[hdist - 1] == 0)
        --hdist;
    std::uint8_t lens[kLitLenCodes + kDistCodes];
    std::copy(litLen, litLen + hlit, lens);
    std::copy(distLen, distLen + hdist, lens + hlit);
    TCodeLenSym runs[kLitLenCodes + kDistCodes];
    std::uint32_t clFreq[kCodeLenCodes] = {};
    const int runCount = CodeLengthRuns(lens, hlit + hdist, runs, clFreq);
    std::uint8_t clLen[kCodeLenCodes];
    HuffmanLengths(clFreq, kCodeLenCodes, kMaxCodeLenBits, clLen);
    int hclen = kCodeLenCodes;
    while (hclen > 4 && clLen[kCodeLenOrder[hclen - 1]] == 0)
        --hclen;

    // The size of each form in bits.
    const TFixedCodes& fixed = FixedCodes();
    std::uint64_t data1 = 0, fixedBits = 3;
    for (int s = 0; s < kLitLenCodes; ++s) {
        const std::uint64_t extra = s > kEndOfBlock ? LengthExtraBits(s) : 0;
        data1 += b.LitFreq[s] * (litLen[s] + extra);
        fixedBits += b.LitFreq[s] * (fixed.LitLen[s] + extra);
    }
    for (int s = 0; s < kDistCodes; ++s) {
        data1 += b.DistFreq[s] * std::uint64_t{distLen[s] + DistExtraBits(s)};
        fixedBits += b.DistFreq[s] * std::uint64_t{5 + DistExtraBits(s)};
    }
    std::uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * std::uint64_t(hclen) + data1;
    for (int j = 0; j < runCount; ++j)
        dynamicBits += clLen[runs[j].Sym] + runs[j].Bits;
    const std::uint64_t chunks = std::max<std::uint64_t>(1, (len + kStoredMost - 1) / kStoredMost);
    const unsigned pad0 = (8 - ((out.PendingBits() + 3) & 7)) & 7;
    const std::uint64_t storedBits = chunks * 35 + pad0 + 5 * (chunks - 1) + 8 * std::uint64_t(len);

    const std::uint64_t best = std::min({dynamicBits, fixedBits, storedBits});
    out.Room(static_cast<std::size_t>(best / 8 + 8));
    if (storedBits == best) {
        std::size_t at = 0;
        do {
            const std::size_t n = std::min(len - at, kStoredMost);
            out.Put(last && at + n == len ? 1 : 0, 3);
            out.AlignToByte();
            out.Put(n | (~n & 0xFFFF) << 16, 32);
            out.Copy(data + at, n);
            at += n;
        } while (at < len);
        return;
    }
    if (fixedBits == best) {
        out.Put((last ? 1 : 0) | 1 << 1, 3);
        WriteSymbols(b, fixed.LitLen, fixed.LitCode, fixed.DistLen, fixed.DistCode, out);
        return;
    }
    out.Put((last ? 1 : 0) | 2 << 1, 3);
    out.Put(static_cast<std::uint64_t>(hlit - 257) | static_cast<std::uint64_t>(hdist - 1) << 5 |
                static_cast<std::uint64_t>(hclen - 4) << 10,
            14);
    for (int k = 0; k < hclen; ++k)
        out.Put(clLen[kCodeLenOrder[k]], 3);
    std::uint16_t clCode[kCodeLenCodes];
    CanonicalCodes(clLen, kCodeLenCodes, clCode);
    for (int j = 0; j < runCount; ++j) {
        const TCodeLenSym& r = runs[j];
        out.Put(clCode[r.Sym] | std::uint64_t{r.Extra} << clLen[r.Sym], clLen[r.Sym] + r.Bits);
    }
    std::uint16_t litCode[kLitLenCodes], distCode[kDistCodes];
    CanonicalCodes(litLen, kLitLenCodes, litCode);
    CanonicalCodes(distLen, kDistCodes, distCode);
    WriteSymbols(b, litLen, litCode, distLen, distCode, out);
}

} // namespace

// Package-merge: the leaves sorted by weight are the coins of the deepest
// level; each level above merges them with the pairs of the level below.
void HuffmanLengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* len) {
    if (n < 2 || n > kLitLenCodes || limit < 1 || limit > kMaxBits)
        throw std::invalid_argument("HuffmanLengths: " + std::to_string(n) + " symbols, " +
                                    std::to_string(limit) + " bits");
    std::fill(len, len + n, std::uint8_t{0});
    struct TLeaf {
        std::uint64_t W;
        int Sym;
    };
    TLeaf leaves[kLitLenCodes];
    int m = 0;
    for (int s = 0; s < n; ++s)
        if (freq[s] != 0)
            leaves[m++] = {freq[s], s};
    if (m > 1 << limit)
        throw std::invalid_argument("HuffmanLengths: " + std::to_string(m) + " symbols in codes of " +
                                    std::to_string(limit) + " bits");
    if (m < 2) {
        const int a = m == 1 ? leaves[0].Sym : 0;
        len[a] = 1;
        len[a == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(leaves, leaves + m,
              [](const TLeaf& x, const TLeaf& y) { return x.W < y.W || (x.W == y.W && x.Sym < y.Sym); });
    // Level 0 holds the deepest coins (the leaves); each level above merges
    // the leaves with the pairs of the level below. Per item: its weight
    // and whether it is a leaf.
    static constexpr int kMost = 2 * kLitLenCodes;
    std::uint64_t weight[2][kMost];
    bool isLeaf[kMaxBits][kMost];
    int size[kMaxBits];
    for (int i = 0; i < m; ++i) {
        weight[0][i] = leaves[i].W;
        isLeaf[0][i] = true;
    }
    size[0] = m;
    for (int j = 1; j < limit; ++j) {
        const std::uint64_t* below = weight[(j - 1) & 1];
        std::uint64_t* here = weight[j & 1];
        const int pairs = size[j - 1] / 2;
        int a = 0, b = 0, k = 0;
        while (a < m || b < pairs) {
            const bool takeLeaf = b == pairs || (a < m && leaves[a].W <= below[2 * b] + below[2 * b + 1]);
            if (takeLeaf) {
                here[k] = leaves[a++].W;
                isLeaf[j][k] = true;
            } else {
                here[k] = below[2 * b] + below[2 * b + 1];
                isLeaf[j][k] = false;
                ++b;
            }
            ++k;
        }
        size[j] = k;
    }
    // The 2m - 2 lightest items of the top level are taken; the pairs among
    // them take the first two items each of the level below, and so on. A
    // leaf's length is the count of levels whose taken items hold it.
    int need = 2 * m - 2;
    for (int j = limit - 1; j >= 0; --j) {
        int leafCount = 0;
        for (int k = 0; k < need; ++k)
            leafCount += isLeaf[j][k];
        for (int i = 0; i < leafCount; ++i)
            ++len[leaves[i].Sym];
        need = 2 * (need - leafCount);
    }
}

void DeflateRuns(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& out) {
    const std::uint16_t header = ZLibHeader(1);
    out.push_back(static_cast<std::uint8_t>(header >> 8));
    out.push_back(static_cast<std::uint8_t>(header));
    TBitOut bits(out, out.size());
    // Positions by the hash of their first 4 bytes, kept modulo 2^32: a
    // stale entry only suggests a place, every match is checked on the bytes.
    std::vector<std::uint32_t> table(std::size_t{1} << kHashBits, 0);
    TBlock block;
    // The distances of the last two matches, tried before the hash.
    std::size_t rep0 = 0, rep1 = 0;
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        block.Reset();
        while (i < n && block.Count < kBlockSymbols) {
            const std::size_t left = n - i;
            if (left < kMinMatch) {
                block.Literal(p[i++]);
                continue;
            }
            const std::size_t most = std::min(left, kMaxMatch);
            const std::uint32_t v = Load32(p + i);
            if (rep0 != 0 && Load32(p + i - rep0) == v) {
                const std::size_t len = 4 + MatchLength(p + i + 4, p + i - rep0 + 4, most - 4);
                block.Match(len, rep0);
                i += len;
                continue;
            }
            if (rep1 != 0 && Load32(p + i - rep1) == v) {
                const std::size_t len = 4 + MatchLength(p + i + 4, p + i - rep1 + 4, most - 4);
                block.Match(len, rep1);
                std::swap(rep0, rep1);
                i += len;
                continue;
            }
            std::uint32_t& slot = table[HashOf(v)];
            const std::uint32_t dist = static_cast<std::uint32_t>(i) - slot;
            slot = static_cast<std::uint32_t>(i);
            if (dist - 1 < kWindow && dist <= i && Load32(p + i - dist) == v) {
                const std::size_t len = 4 + MatchLength(p + i + 4, p + i - dist + 4, most - 4);
                block.Match(len, dist);
                rep1 = rep0;
                rep0 = dist;
                i += len;
                continue;
            }
            block.Literal(p[i++]);
        }
        const bool last = i == n;
        WriteBlock(block, p + start, i - start, last, bits);
        if (last)
            break;
    }
    bits.Finish();
    const std::uint32_t adler = Adler32(1, p, n);
    for (int k = 3; k >= 0; --k)
        out.push_back(static_cast<std::uint8_t>(adler >> (8 * k)));
}

void PackRuns(TMemoryStream& S) {
    PackWith(S, [](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& out) {
        DeflateRuns(src.data(), src.size(), out);
    });
}

} // namespace kel
