#pragma once
// The LZSS code of placed rasters: a 16 KiB window, matches of 3 to 257
// bytes found through hash chains with one step of lazy evaluation, codes of
// 9 bits (a 1 and the byte) or 23 bits (a 0, 8 bits of length - 3 and 14
// bits of distance - 1) packed most significant bit first. No header and no
// end code: the data runs to the end of its input, the caller keeps the
// uncompressed length.
#include "core/base/Stream.h"

#include <cstdint>
#include <vector>

namespace kel {

class TKelLzss {
public:
    // flg != 0: decompresses the input from its position to its end onto
    // the output at its position, at most filesize bytes (more raises
    // EReadError: the data is corrupt). flg == 0: compresses the input from
    // its position to its end. The output is left after what was written.
    void lzss(int32_t flg, TStream& istream, TStream& outstream, int32_t filesize);

    // The same over memory.
    static std::vector<uint8_t> Encode(const uint8_t* data, size_t size);
    static std::vector<uint8_t> Decode(const uint8_t* data, size_t size, size_t maxSize);
    // The most bytes a code stream of that many bytes can decode to.
    static uint64_t MaxDecodedSize(uint64_t codedBytes) noexcept;
};

} // namespace kel
