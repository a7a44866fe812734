/*
 * Turns the symbols and counts gathered for a block into deflate bits appended to the caller's
 * vector. EndBlock calls WriteBlock, which gets code lengths from HuffmanLengths, works out the
 * size of all three forms before writing a bit, then sends the smallest through TBitOut. The bit
 * position lives in FBits, not in the short-lived writer, so a block can start in the middle of
 * the byte where the one before stopped. Finish has to follow the last EndBlock, because until
 * then the vector is longer than the output.
 */
#include "core/deflate/DeflateBlocks.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kel {

using namespace deflate_detail;

namespace {

constexpr std::size_t kStoredMost = TDeflateBlocks::kStoredMost;
constexpr int kCodeLenCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxCodeLenBits = 7;

// The order in which the code-length code's lengths are sent.
constexpr std::uint8_t kCodeLenOrder[kCodeLenCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr unsigned LengthExtraBits(int sym) {
    const int i = sym - 257;
    // Symbol 265 gives i = 8 and 1 extra bit, 284 gives i = 27 and 5. Symbol 285 (i = 28) stands
    // for the single length 258, so it has none.
    return i < 8 || i == 28 ? 0u : static_cast<unsigned>(i / 4 - 1);
}

constexpr unsigned DistExtraBits(int sym) {
    return sym < 4 ? 0u : static_cast<unsigned>(sym / 2 - 1);
}

inline void StoreLE64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Canonical codes of the lengths, bit-reversed for writing from the least
// significant bit.
void CanonicalCodes(const std::uint8_t* len, int n, std::uint16_t* code) {
    int count[kMaxBits + 1] = {};
    for (int s = 0; s < n; ++s)
        ++count[len[s]];
    // Symbols of length 0 have no code; left in, their count would shift the first code of every
    // length.
    count[0] = 0;
    int next[kMaxBits + 1] = {};
    int c = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        // Lengths 2, 1, 3, 3 give first codes 0 for one bit, (0 + 1) << 1 = 2 for two and (2 + 1)
        // << 1 = 6 for three, so the symbols get 10, 0, 110 and 111 before the reversal.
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
        // All 288 lengths are needed although symbols 286 and 287 are not sent: they count among
        // the 8-bit codes, and without them the 9-bit codes would start at the wrong value.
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
    TBitOut(std::vector<std::uint8_t>& out, TDeflateBlocks::TBits& bits) : FOut(out), F(bits) {}

    // Room for bytes more.
    void Room(std::size_t bytes) {
        // Put and Copy do not check the size, so room is made beforehand. The 16 bytes on top
        // cover the full 8-byte word that Put stores at Pos, however few bits it adds.
        const std::size_t need = F.Pos + bytes + 16;
        if (FOut.size() < need)
            FOut.resize(std::max(need, FOut.size() + FOut.size() / 2));
    }
    // count <= 56; bits holds nothing above count.
    void Put(std::uint64_t bits, unsigned count) {
        // Fewer than 8 bits are pending between calls, so 56 more still fit the 64-bit word. With
        // 5 pending and 6 added, Count is 11: Pos moves on one byte, Acc drops 8 bits and 3 stay
        // pending.
        F.Acc |= bits << F.Count;
        F.Count += count;
        StoreLE64(FOut.data() + F.Pos, F.Acc);
        F.Pos += F.Count >> 3;
        F.Acc >>= F.Count & ~7u;
        F.Count &= 7;
    }
    unsigned PendingBits() const { return F.Count; }
    void AlignToByte() {
        if (F.Count != 0) {
            // The last Put already stored the unfinished byte at Pos, its upper bits zero, so
            // stepping over it is enough.
            ++F.Pos;
            F.Acc = 0;
            F.Count = 0;
        }
    }
    // Needs a byte boundary: bits still pending in Acc belong to the byte at Pos, which the copy
    // would overwrite.
    void Copy(const std::uint8_t* p, std::size_t n) {
        if (n != 0)
            std::memcpy(FOut.data() + F.Pos, p, n);
        F.Pos += n;
    }

private:
    std::vector<std::uint8_t>& FOut;
    TDeflateBlocks::TBits& F;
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
            // 140 zeros become one symbol 18 for 138 of them and two plain zeros, since the 2 left
            // are too few for symbol 17.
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
            // Symbol 16 repeats the length before it, so the first of a run goes out as itself.
            // Eight fives become 5, a repeat of 6 and one more plain 5.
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

void WriteSymbols(const std::uint32_t* syms, std::size_t count, const std::uint8_t* litLen,
                  const std::uint16_t* litCode, const std::uint8_t* distLen, const std::uint16_t* distCode,
                  TBitOut& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = syms[i];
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
        // The smallest d of the symbol; the rest goes into the extra bits. For d = 5, ds is 4 and
        // db is 1, so base is 2 << 1 = 4 and the extra value is 1.
        const std::uint32_t base = ds < 4 ? ds : (2u | (ds & 1)) << db;
        out.Put(distCode[ds] | std::uint64_t{d - base} << distLen[ds], distLen[ds] + db);
    }
    out.Put(litCode[kEndOfBlock], litLen[kEndOfBlock]);
}

} // namespace

TDeflateBlocks::TDeflateBlocks(std::vector<std::uint8_t>& out) : FOut(out), FSyms(kBlockSymbols) {
    FBits.Pos = out.size();
}

// The block in the smallest of its three forms.
void TDeflateBlocks::WriteBlock(const std::uint8_t* data, std::size_t len, bool last) {
    TBitOut out(FOut, FBits);
    FLitFreq[kEndOfBlock] = 1;
    std::uint8_t litLen[kLitLenCodes], distLen[kDistCodes];
    HuffmanLengths(FLitFreq, kLitLenCodes, kMaxBits, litLen);
    HuffmanLengths(FDistFreq, kDistCodes, kMaxBits, distLen);
    int hlit = kLitLenCodes;
    // Stops at 257 at the latest, because the end-of-block symbol is counted above and so has a
    // nonzero length.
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
        data1 += FLitFreq[s] * (litLen[s] + extra);
        fixedBits += FLitFreq[s] * (fixed.LitLen[s] + extra);
    }
    for (int s = 0; s < kDistCodes; ++s) {
        data1 += FDistFreq[s] * std::uint64_t{distLen[s] + DistExtraBits(s)};
        fixedBits += FDistFreq[s] * std::uint64_t{5 + DistExtraBits(s)};
    }
    std::uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * std::uint64_t(hclen) + data1;
    for (int j = 0; j < runCount; ++j)
        dynamicBits += clLen[runs[j].Sym] + runs[j].Bits;
    const std::uint64_t chunks = std::max<std::uint64_t>(1, (len + kStoredMost - 1) / kStoredMost);
    // Bits that fill the byte after the 3-bit block header: with 6 pending, 9 bits leave 1 in the
    // second byte, so 7 are added.
    const unsigned pad0 = (8 - ((out.PendingBits() + 3) & 7)) & 7;
    // Each chunk costs 3 header bits and 32 bits of length fields. Chunks after the first start on
    // a byte boundary, so their padding is always 5 bits.
    const std::uint64_t storedBits = chunks * 35 + pad0 + 5 * (chunks - 1) + 8 * std::uint64_t(len);

    const std::uint64_t best = std::min({dynamicBits, fixedBits, storedBits});
    out.Room(static_cast<std::size_t>(best / 8 + 8));
    // On a tie the stored form wins, then the fixed one.
    if (storedBits == best) {
        std::size_t at = 0;
        // Runs once even for len 0, which writes an empty stored block; only the chunk that
        // reaches len carries the last flag.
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
        WriteSymbols(FSyms.data(), FCount, fixed.LitLen, fixed.LitCode, fixed.DistLen, fixed.DistCode, out);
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
    // Covers the symbols past hlit too: their lengths are zero, so they take no code and leave the
    // others unchanged.
    CanonicalCodes(litLen, kLitLenCodes, litCode);
    CanonicalCodes(distLen, kDistCodes, distCode);
    WriteSymbols(FSyms.data(), FCount, litLen, litCode, distLen, distCode, out);
}

void TDeflateBlocks::EndBlock(const std::uint8_t* data, std::size_t len, bool last) {
    WriteBlock(data, len, last);
    // FSyms keeps its old contents; FCount alone says how many are valid. FBits is left as it is,
    // so the next block continues at the same bit.
    FCount = 0;
    std::fill(std::begin(FLitFreq), std::end(FLitFreq), 0u);
    std::fill(std::begin(FDistFreq), std::end(FDistFreq), 0u);
}

void TDeflateBlocks::Finish() {
    TBitOut(FOut, FBits).AlignToByte();
    FOut.resize(FBits.Pos);
}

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
    // With one symbol used, symbol 0 joins it, or symbol 1 if the used one is 0. With none used,
    // symbols 0 and 1 get the bits.
    if (m < 2) {
        const int a = m == 1 ? leaves[0].Sym : 0;
        len[a] = 1;
        len[a == 0 ? 1 : 0] = 1;
        return;
    }
    // Ties go by symbol number because std::sort keeps no order among equals; the same counts thus
    // give the same lengths.
    std::sort(leaves, leaves + m,
              [](const TLeaf& x, const TLeaf& y) { return x.W < y.W || (x.W == y.W && x.Sym < y.Sym); });
    // Level 0 holds the deepest coins (the leaves); each level above merges
    // the leaves with the pairs of the level below. Per item: its weight
    // and whether it is a leaf.
    static constexpr int kMost = 2 * kLitLenCodes;
    // Weights are needed only for the level below, so two rows take turns; the leaf flags of all
    // levels stay for the walk back down. A level holds m leaves and at most half the items below,
    // so fewer than 2m.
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
        // An odd item at the end of the level below has no partner and is dropped.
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
        // Leaves enter each level in sorted order, so the leaves taken are the first leafCount of
        // them, and lighter symbols get the longer codes.
        for (int i = 0; i < leafCount; ++i)
            ++len[leaves[i].Sym];
        need = 2 * (need - leafCount);
    }
}

} // namespace kel
