/*
 * Packs bytes into one zlib stream in a single greedy pass. Each position is tried at two
 * remembered distances, then at the one candidate the hash table holds, and otherwise goes out as
 * a literal. TDeflateBlocks receives the matches and literals and appends to the same vector as
 * the header and trailer, so the header must be pushed first and the checksum after Finish.
 */
#include "viewer/slope/RunDeflate.h"

#include "core/deflate/DeflateBlocks.h"
#include "core/deflate/ZLibStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kel {

namespace {

constexpr std::size_t kWindow = TDeflateBlocks::kWindow;
constexpr std::size_t kMaxMatch = TDeflateBlocks::kMaxMatch;
// The shortest match taken: a 3-byte one seldom costs less than its literals.
constexpr std::size_t kMinMatch = 4;
constexpr int kHashBits = 15;

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint32_t HashOf(std::uint32_t v) {
    return (v * 2654435761u) >> (32 - kHashBits);
}

} // namespace

void DeflateRuns(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& out) {
    const std::uint16_t header = ZLibHeader(1);
    out.push_back(static_cast<std::uint8_t>(header >> 8));
    out.push_back(static_cast<std::uint8_t>(header));
    TDeflateBlocks blocks(out);
    // Positions by the hash of their first 4 bytes, kept modulo 2^32: a
    // stale entry only suggests a place, every match is checked on the bytes.
    std::vector<std::uint32_t> table(std::size_t{1} << kHashBits, 0);
    // The distances of the last two matches, tried before the hash.
    std::size_t rep0 = 0, rep1 = 0;
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        // The outer loop runs once per block. Empty input still passes through it once and ends a
        // last block of zero bytes, so the stream stays complete.
        while (i < n && blocks.Symbols() < TDeflateBlocks::kBlockSymbols) {
            const std::size_t left = n - i;
            if (left < kMinMatch) {
                blocks.Literal(p[i++]);
                continue;
            }
            const std::size_t most = std::min(left, kMaxMatch);
            const std::uint32_t v = Load32(p + i);
            // Load32 needs four readable bytes, which the literal branch above ensures. A
            // remembered distance can't reach before p: it was at most i when accepted, and i has
            // only grown since.
            if (rep0 != 0 && Load32(p + i - rep0) == v) {
                const std::size_t len = 4 + MatchLength(p + i + 4, p + i - rep0 + 4, most - 4);
                blocks.Match(len, rep0);
                i += len;
                continue;
            }
            if (rep1 != 0 && Load32(p + i - rep1) == v) {
                const std::size_t len = 4 + MatchLength(p + i + 4, p + i - rep1 + 4, most - 4);
                blocks.Match(len, rep1);
                std::swap(rep0, rep1);
                i += len;
                continue;
            }
            std::uint32_t& slot = table[HashOf(v)];
            const std::uint32_t dist = static_cast<std::uint32_t>(i) - slot;
            slot = static_cast<std::uint32_t>(i);
            // Unsigned wrap does part of the test: a distance of 0 becomes 4294967295 after the
            // subtraction and fails. An unused slot reads as position 0, which the byte comparison
            // then confirms or rejects.
            if (dist - 1 < kWindow && dist <= i && Load32(p + i - dist) == v) {
                const std::size_t len = 4 + MatchLength(p + i + 4, p + i - dist + 4, most - 4);
                blocks.Match(len, dist);
                rep1 = rep0;
                rep0 = dist;
                i += len;
                continue;
            }
            blocks.Literal(p[i++]);
        }
        const bool last = i == n;
        blocks.EndBlock(p + start, i - start, last);
        if (last)
            break;
    }
    blocks.Finish();
    const std::uint32_t adler = Adler32(1, p, n);
    // The checksum goes out with its highest byte first.
    for (int k = 3; k >= 0; --k)
        out.push_back(static_cast<std::uint8_t>(adler >> (8 * k)));
}

void PackRuns(TMemoryStream& S) {
    PackWith(S, [](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& out) {
        DeflateRuns(src.data(), src.size(), out);
    });
}

} // namespace kel
