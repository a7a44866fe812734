#include "core/deflate/ZLibStream.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kel {

namespace {

constexpr std::int64_t kMaxRatio = 1032;
constexpr std::size_t kChunk = 1u << 20;
constexpr std::size_t kPackWindow = 32768;

void PutInt64(std::vector<std::uint8_t>& b, std::int64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
}

} // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* p, std::size_t n) noexcept {
    constexpr std::uint32_t kBase = 65521;
    // The longest run of bytes whose sums stay within 32 bits before the
    // modulo, in whole 16-byte blocks.
    constexpr std::size_t kRun = 5552 / 16 * 16;
    std::uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wLo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i wHi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const std::size_t blocks = std::min(n, kRun) / 16;
        // Per run: the byte sums (vS1), the sum over the blocks of the byte
        // sums before each (vPS) and the sums weighted by the place in the
        // block (vS2).
        __m128i vS1 = zero, vPS = zero, vS2 = zero;
        for (std::size_t k = 0; k < blocks; ++k, p += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            vPS = _mm_add_epi32(vPS, vS1);
            vS1 = _mm_add_epi32(vS1, _mm_sad_epu8(b, zero));
            vS2 = _mm_add_epi32(vS2, _mm_madd_epi16(_mm_unpacklo_epi8(b, zero), wLo));
            vS2 = _mm_add_epi32(vS2, _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), wHi));
        }
        alignas(16) std::uint32_t a[4], ps[4], w[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(a), vS1);
        _mm_store_si128(reinterpret_cast<__m128i*>(ps), vPS);
        _mm_store_si128(reinterpret_cast<__m128i*>(w), vS2);
        const std::uint64_t sum = std::uint64_t(a[0]) + a[2];
        const std::uint64_t before = std::uint64_t(ps[0]) + ps[2];
        const std::uint64_t weighted = std::uint64_t(w[0]) + w[1] + w[2] + w[3];
        s2 = static_cast<std::uint32_t>((s2 + 16 * blocks * std::uint64_t(s1) + 16 * before + weighted) %
                                        kBase);
        s1 = static_cast<std::uint32_t>((s1 + sum) % kBase);
        n -= blocks * 16;
    }
#endif
    while (n > 0) {
        const std::size_t run = std::min(n, kRun);
        for (std::size_t i = 0; i < run; ++i) {
            s1 += p[i];
            s2 += s1;
        }
        s1 %= kBase;
        s2 %= kBase;
        p += run;
        n -= run;
    }
    return (s2 << 16) | s1;
}

namespace {

// One piece of a pieced stream: raw deflate output and the piece's Adler-32.
struct TPackedPiece {
    std::unique_ptr<std::uint8_t[]> Data;
    std::size_t Size = 0;
    uLong Adler = 1;
};

// Deflates bytes [from, from + n) of src as raw deflate blocks at the
// level, primed with the window before them; the last piece ends the
// stream, the others end on a byte boundary (an empty stored block).
void DeflatePiece(const std::uint8_t* src, std::size_t from, std::size_t n, bool last, int level,
                  TPackedPiece& out) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EWriteError("PackZLib: deflateInit failed");
    const std::size_t dict = std::min<std::size_t>(from, kPackWindow);
    if (dict > 0 && deflateSetDictionary(&z, src + from - dict, static_cast<uInt>(dict)) != Z_OK) {
        deflateEnd(&z);
        throw EWriteError("PackZLib: deflateSetDictionary failed");
    }
    // Room for the bound and the flush marker; left uninitialised, so only
    // the pages written are touched.
    const std::size_t room = deflateBound(&z, static_cast<uLong>(n)) + 16;
    out.Data.reset(new std::uint8_t[room]);
    z.next_in = const_cast<Bytef*>(src + from);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out.Data.get();
    z.avail_out = static_cast<uInt>(room);
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.Size = room - z.avail_out;
    const bool done = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    deflateEnd(&z);
    if (!done)
        throw EWriteError("PackZLib: deflate failed (" + std::to_string(rc) + ")");
    out.Adler = Adler32(1, src + from, n);
}

// Contents above one piece are packed piecewise on the current pool: each
// piece primed with the 32 KiB before it, so matches reach back across
// piece boundaries as in one pass; the pieces joined under one zlib header
// and the Adler-32 of the whole form one zlib stream that any inflater
// reads. The bytes depend on the piece size only, never on the pool.
void PackPieces(const std::vector<std::uint8_t>& src, int level, std::vector<std::uint8_t>& out) {
    const std::size_t count = (src.size() + kPackPiece - 1) / kPackPiece;
    std::vector<TPackedPiece> pieces(count);
    ParallelFor(static_cast<int64_t>(count), 1, nullptr, [&](int64_t i) {
        const std::size_t from = static_cast<std::size_t>(i) * kPackPiece;
        const std::size_t n = std::min(kPackPiece, src.size() - from);
        DeflatePiece(src.data(), from, n, static_cast<std::size_t>(i) + 1 == count, level,
                     pieces[static_cast<std::size_t>(i)]);
    });
    std::size_t total = out.size() + 2 + 4;
    for (const TPackedPiece& p : pieces)
        total += p.Size;
    out.reserve(total);
    // The header deflateInit2 writes for the level and a 32 KiB window.
    const std::uint16_t header = ZLibHeader(level);
    out.push_back(static_cast<std::uint8_t>(header >> 8));
    out.push_back(static_cast<std::uint8_t>(header));
    uLong adler = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const TPackedPiece& p = pieces[i];
        out.insert(out.end(), p.Data.get(), p.Data.get() + p.Size);
        const std::size_t n = std::min(kPackPiece, src.size() - i * kPackPiece);
        adler = adler32_combine(adler, p.Adler, static_cast<z_off_t>(n));
    }
    for (int k = 3; k >= 0; --k)
        out.push_back(static_cast<std::uint8_t>(adler >> (8 * k)));
}

// deflate's single pass over the whole contents onto out.
void DeflateWhole(const std::vector<std::uint8_t>& src, int Level, std::vector<std::uint8_t>& out) {
    z_stream z{};
    if (deflateInit2(&z, Level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EWriteError("PackZLib: deflateInit failed");
    const std::size_t header = out.size();
    out.resize(header + deflateBound(&z, static_cast<uLong>(src.size())));
    z.next_in = const_cast<Bytef*>(src.data());
    std::size_t inLeft = src.size();
    z.next_out = out.data() + header;
    z.avail_out = static_cast<uInt>(out.size() - header);
    int rc = Z_OK;
    do {
        const uInt take = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
        z.avail_in = take;
        inLeft -= take;
        rc = deflate(&z, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        inLeft += z.avail_in;
    } while (rc == Z_OK);
    const std::size_t produced = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw EWriteError("PackZLib: deflate failed (" + std::to_string(rc) + ")");
    out.resize(header + produced);
}

} // namespace

std::uint16_t ZLibHeader(int Level) noexcept {
    // The compression method and window (8, 32 KiB), the level's class as
    // deflate names it (0 fastest, 1 fast, 2 default, 3 best) and the check
    // bits that make the pair a multiple of 31.
    const int level = Level == Z_DEFAULT_COMPRESSION ? 6 : Level;
    const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned h = (0x78u << 8) | (flevel << 6);
    h += 31 - h % 31;
    return static_cast<std::uint16_t>(h);
}

void PackZLib(TMemoryStream& S) {
    PackZLib(S, Z_DEFAULT_COMPRESSION);
}

void PackWith(TMemoryStream& S, const TZLibDeflater& Deflate) {
    const std::vector<std::uint8_t>& src = S.Bytes();
    std::vector<std::uint8_t> out(kZLibMagic, kZLibMagic + 8);
    PutInt64(out, static_cast<std::int64_t>(src.size()));
    Deflate(src, out);
    S.Clear();
    S.WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
}

void PackZLib(TMemoryStream& S, int Level) {
    if (Level != Z_DEFAULT_COMPRESSION && (Level < 0 || Level > 9))
        throw EWriteError("PackZLib: level " + std::to_string(Level) + " outside 0 to 9");
    PackWith(S, [Level](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& out) {
        if (src.size() > kPackPiece)
            PackPieces(src, Level, out);
        else
            DeflateWhole(src, Level, out);
    });
}

void UnpackZLib(TMemoryStream& S) {
    UnpackZLib(S, kMaxUnpackedSize);
}

void UnpackZLib(TMemoryStream& S, std::int64_t MaxSize) {
    S.SetPosition(0);
    {
        const std::vector<std::uint8_t>& src = S.Bytes();
        if (src.size() < 8 || std::memcmp(src.data(), kZLibMagic, 8) != 0)
            return;
        if (src.size() < 16)
            throw EReadError("UnpackZLib: short header");
    }
    // The packed bytes move aside and the stream's own memory takes the
    // output as the inflater gives it; any failure puts them back.
    const std::vector<std::uint8_t> packedForm = S.Bytes();
    std::uint64_t raw = 0;
    for (int i = 0; i < 8; ++i)
        raw |= std::uint64_t(packedForm[8 + static_cast<std::size_t>(i)]) << (8 * i);
    const std::int64_t n = static_cast<std::int64_t>(raw);
    const std::int64_t packed = static_cast<std::int64_t>(packedForm.size()) - 16;
    if (n < 0 || n > std::min(MaxSize, kMaxUnpackedSize) || n / kMaxRatio > packed)
        throw EReadError("UnpackZLib: unpacked size " + std::to_string(n) + " beyond the packed data");
    const std::size_t want = static_cast<std::size_t>(n);
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        throw EReadError("UnpackZLib: inflateInit failed");
    // The inflater still reads the header and the trailer; the Adler-32 of
    // the output is checked here, 16 bytes a step, once the stream ends.
    inflateValidate(&z, 0);
    // Whether the trailer read holds the Adler-32 of the output.
    auto checksumHolds = [&](std::uint32_t adler) {
        const Bytef* t = z.next_in - 4;
        return (std::uint32_t(t[0]) << 24 | std::uint32_t(t[1]) << 16 | std::uint32_t(t[2]) << 8 | t[3]) ==
               adler;
    };
    std::string failure;
    try {
        S.Clear();
        // Room for the output at once, up to a ratio packed files reach
        // (those of slope heads reach 80:1): beyond it the stream grows as
        // the inflater gives more.
        S.Reserve(static_cast<std::int64_t>(std::min<std::size_t>(
            want, std::max<std::size_t>(static_cast<std::size_t>(packed) * 256, kChunk))));
        z.next_in = const_cast<Bytef*>(packedForm.data() + 16);
        std::size_t inLeft = static_cast<std::size_t>(packed);
        std::size_t outDone = 0;
        std::uint32_t adler = 1;
        int rc = Z_OK;
        while (outDone < want) {
            const uInt takeIn = static_cast<uInt>(std::min<std::size_t>(inLeft, kChunk));
            const uInt takeOut = static_cast<uInt>(std::min<std::size_t>(want - outDone, kChunk));
            if (static_cast<std::size_t>(S.Size()) < outDone + takeOut)
                S.SetSize(static_cast<std::int64_t>(outDone + takeOut));
            z.avail_in = takeIn;
            z.next_out = S.Memory() + outDone;
            z.avail_out = takeOut;
            rc = inflate(&z, Z_NO_FLUSH);
            inLeft -= takeIn - z.avail_in;
            // The checksum follows the output while it is in the cache.
            adler = Adler32(adler, S.Memory() + outDone, takeOut - z.avail_out);
            outDone += takeOut - z.avail_out;
            if (rc == Z_STREAM_END) {
                if (!checksumHolds(adler))
                    rc = Z_DATA_ERROR;
                break;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                break;
            if (rc == Z_BUF_ERROR && takeIn - z.avail_in == 0 && takeOut - z.avail_out == 0)
                break;
        }
        if (outDone == want && rc == Z_OK) {
            // All n bytes are out. A stream that holds more than its stored
            // size is inflated aside to its end, so that the Adler-32 over
            // all it holds is checked: only an intact stream gives its
            // first n bytes.
            std::vector<std::uint8_t> rest(std::size_t{1} << 16);
            for (;;) {
                const uInt takeIn = static_cast<uInt>(std::min<std::size_t>(inLeft, kChunk));
                z.avail_in = takeIn;
                z.next_out = rest.data();
                z.avail_out = static_cast<uInt>(rest.size());
                const int end = inflate(&z, Z_NO_FLUSH);
                const std::size_t got = rest.size() - z.avail_out;
                inLeft -= takeIn - z.avail_in;
                adler = Adler32(adler, rest.data(), got);
                if (end == Z_STREAM_END) {
                    if (!checksumHolds(adler))
                        rc = Z_DATA_ERROR;
                    break;
                }
                if (end != Z_OK && end != Z_BUF_ERROR) {
                    rc = end;
                    break;
                }
                if (got == 0 && takeIn == z.avail_in) {
                    failure = "UnpackZLib: the packed data ends before its checksum";
                    break;
                }
            }
        }
        if (failure.empty() &&
            (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR))
            failure = "UnpackZLib: damaged data (" + std::to_string(rc) + ")";
        if (failure.empty() && outDone < want)
            failure = "UnpackZLib: data ends before the unpacked size";
        if (failure.empty())
            S.SetSize(static_cast<std::int64_t>(want));
    } catch (...) {
        inflateEnd(&z);
        S.Clear();
        S.WriteBuffer(packedForm.data(), static_cast<std::int64_t>(packedForm.size()));
        S.SetPosition(0);
        throw;
    }
    inflateEnd(&z);
    if (!failure.empty()) {
        S.Clear();
        S.WriteBuffer(packedForm.data(), static_cast<std::int64_t>(packedForm.size()));
        S.SetPosition(0);
        throw EReadError(failure);
    }
    S.SetPosition(0);
}

} // namespace kel
