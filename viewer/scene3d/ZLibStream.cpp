#include "viewer/scene3d/ZLibStream.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kel {

namespace {

constexpr std::int64_t kMaxRatio = 1032;
constexpr std::size_t kChunk = 1u << 20;

void PutInt64(std::vector<std::uint8_t>& b, std::int64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
}

} // namespace

void PackZLib(TMemoryStream& S) {
    const std::vector<std::uint8_t>& src = S.Bytes();
    std::vector<std::uint8_t> out(kZLibMagic, kZLibMagic + 8);
    PutInt64(out, static_cast<std::int64_t>(src.size()));
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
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
    const std::int64_t n = static_cast<std::int64_t>(out.size());
    S.Clear();
    S.WriteBuffer(out.data(), n);
}

void UnpackZLib(TMemoryStream& S) {
    UnpackZLib(S, kMaxUnpackedSize);
}

void UnpackZLib(TMemoryStream& S, std::int64_t MaxSize) {
    const std::vector<std::uint8_t>& src = S.Bytes();
    S.SetPosition(0);
    if (src.size() < 8 || std::memcmp(src.data(), kZLibMagic, 8) != 0)
        return;
    if (src.size() < 16)
        throw EReadError("UnpackZLib: short header");
    std::uint64_t raw = 0;
    for (int i = 0; i < 8; ++i)
        raw |= std::uint64_t(src[8 + static_cast<std::size_t>(i)]) << (8 * i);
    const std::int64_t n = static_cast<std::int64_t>(raw);
    const std::int64_t packed = static_cast<std::int64_t>(src.size()) - 16;
    if (n < 0 || n > std::min(MaxSize, kMaxUnpackedSize) || n / kMaxRatio > packed)
        throw EReadError("UnpackZLib: unpacked size " + std::to_string(n) + " beyond the packed data");
    const std::size_t want = static_cast<std::size_t>(n);
    std::vector<std::uint8_t> out;
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        throw EReadError("UnpackZLib: inflateInit failed");
    z.next_in = const_cast<Bytef*>(src.data() + 16);
    std::size_t inLeft = static_cast<std::size_t>(packed);
    std::size_t outDone = 0;
    int rc = Z_OK;
    while (outDone < want) {
        const uInt takeIn = static_cast<uInt>(std::min<std::size_t>(inLeft, kChunk));
        const uInt takeOut = static_cast<uInt>(std::min<std::size_t>(want - outDone, kChunk));
        if (out.size() < outDone + takeOut)
            out.resize(outDone + takeOut);
        z.avail_in = takeIn;
        z.next_out = out.data() + outDone;
        z.avail_out = takeOut;
        rc = inflate(&z, Z_NO_FLUSH);
        inLeft -= takeIn - z.avail_in;
        outDone += takeOut - z.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
        if (rc == Z_BUF_ERROR && takeIn - z.avail_in == 0 && takeOut - z.avail_out == 0)
            break;
    }
    if (outDone == want && rc == Z_OK) {
        // All n bytes are out: let the inflater check the trailer as well.
        std::uint8_t scratch[64];
        z.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, kChunk));
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int end = inflate(&z, Z_NO_FLUSH);
        if (end == Z_DATA_ERROR)
            rc = end;
        else if (end == Z_BUF_ERROR || (end == Z_OK && z.avail_out == sizeof scratch)) {
            inflateEnd(&z);
            throw EReadError("UnpackZLib: the packed data ends before its checksum");
        }
    }
    inflateEnd(&z);
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
        throw EReadError("UnpackZLib: damaged data (" + std::to_string(rc) + ")");
    if (outDone < want)
        throw EReadError("UnpackZLib: data ends before the unpacked size");
    S.Clear();
    if (n > 0)
        S.WriteBuffer(out.data(), n);
    S.SetPosition(0);
}

} // namespace kel
