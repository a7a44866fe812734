#pragma once
// The writing half of a deflater (RFC 1951): a match finder of the caller's
// hands over literals and matches; each block (of at most kBlockSymbols
// symbols) is written in the smallest of its dynamic-Huffman, fixed-Huffman
// and stored forms, so data that does not pack grows by 5 bytes for each
// stored block of at most 65,535 bytes (and one more for each block that
// ends elsewhere). The zlib frame around it is the caller's (ZLibHeader,
// Adler32 in ZLibStream.h).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kel {

namespace deflate_detail {

inline constexpr int kLitLenCodes = 286;
inline constexpr int kDistCodes = 30;
// A gathered symbol: a literal byte, or this flag with the length less 3
// in bits 16-23 and the distance less 1 in bits 0-15.
inline constexpr std::uint32_t kMatchFlag = 0x80000000u;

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

inline constexpr TLengthCodes kLength = MakeLengthCodes();

// The code of a distance less 1 (0..32767).
inline unsigned DistSym(std::uint32_t d) {
    if (d < 4)
        return d;
    const unsigned nb = static_cast<unsigned>(std::bit_width(d)) - 1;
    return 2 * nb + ((d >> (nb - 1)) & 1);
}

} // namespace deflate_detail

class TDeflateBlocks {
public:
    static constexpr std::size_t kWindow = 32768;
    static constexpr std::size_t kMinMatch = 3;
    static constexpr std::size_t kMaxMatch = 258;
    static constexpr std::size_t kStoredMost = 65535;
    // Symbols a block gathers before its codes are chosen: bytes that do not
    // pack fill whole stored blocks.
    static constexpr std::size_t kBlockSymbols = 2 * kStoredMost;

    // Blocks appended to what out holds.
    explicit TDeflateBlocks(std::vector<std::uint8_t>& out);
    TDeflateBlocks(const TDeflateBlocks&) = delete;
    TDeflateBlocks& operator=(const TDeflateBlocks&) = delete;

    // The next input byte as itself.
    void Literal(std::uint8_t b) {
        FSyms[FCount++] = b;
        ++FLitFreq[b];
    }
    // The next len input bytes (kMinMatch..kMaxMatch) as those dist bytes
    // back (1..kWindow).
    void Match(std::size_t len, std::size_t dist) {
        using namespace deflate_detail;
        const auto l = static_cast<std::uint32_t>(len - 3);
        const auto d = static_cast<std::uint32_t>(dist - 1);
        FSyms[FCount++] = kMatchFlag | l << 16 | d;
        ++FLitFreq[kLength.Sym[l]];
        ++FDistFreq[DistSym(d)];
    }
    // Symbols the current block holds; at kBlockSymbols it must be ended.
    std::size_t Symbols() const { return FCount; }
    // Writes the current block: the len input bytes at data that its
    // symbols stand for (a stored block copies them); last ends the stream.
    void EndBlock(const std::uint8_t* data, std::size_t len, bool last);
    // Ends on a byte and cuts the vector to what was written.
    void Finish();

    // The bits written so far: whole bytes up to Pos, then Count bits in Acc.
    struct TBits {
        std::size_t Pos = 0;
        std::uint64_t Acc = 0;
        unsigned Count = 0;
    };

private:
    void WriteBlock(const std::uint8_t* data, std::size_t len, bool last);

    std::vector<std::uint8_t>& FOut;
    TBits FBits;
    std::vector<std::uint32_t> FSyms;
    std::size_t FCount = 0;
    std::uint32_t FLitFreq[deflate_detail::kLitLenCodes] = {};
    std::uint32_t FDistFreq[deflate_detail::kDistCodes] = {};
};

// How far the bytes at a and b agree, up to most.
inline std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
    std::size_t k = 0;
    for (; k + 8 <= most; k += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if ((x ^= y) != 0) {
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

// Code lengths of at most limit bits (1 to 15) for the counts of n symbols
// (2 to 286) that make the coded size least; the code is complete: with
// fewer than two symbols counted, two symbols get one bit each. More
// symbols counted than limit bits can tell raise std::invalid_argument.
void HuffmanLengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* len);

} // namespace kel
