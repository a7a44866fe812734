#pragma once
// The Group 4 (T.6, "MMR") fax decoder of bilevel TIFF strips: mode codes
// and the one-dimensional run codes (T.4) read through code trees built
// once, changing elements found byte-wise on the reference row, runs
// filled byte-wise. In the decoded rows a 1 bit is white and a 0 bit black.
//
// Every read stays inside its strip: a code cut by the strip's end ends
// the strip (the row it was in stays as far as it got); run lengths are
// summed in 64 bits and clipped at the row's width; a row that no strip
// reaches keeps what the image held (the caller fills it white).
#include "engine/raster/KelDib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

struct TMMRStats {
    int Modes[12] = {};
};

// One leaf of a code tree: colour (1 white, 0 black, -1 either or a mode
// code) and length (the run, or the mode number). Fails (false) on a code
// that is no code of the tree.
struct TFaxCode {
    int Colorbit = -1;
    int Len = 0;
};

// Decodes the strips into the rows of dst (a 1-bit image of the full
// width), starting each strip at row stripIndex x rowsPerStrip (all rows
// when rowsPerStrip < 0). fillOrder 2 strips are read bit-reversed (from
// a copy). progress gets (bytes done, bytes in all); returning false stops.
// Raises EReadError with the decoder's messages on a bad code.
void DecodeMMR(const std::vector<std::vector<uint8_t>>& strips, int rowsPerStrip, int fillOrder, TKelDib& dst,
               TMMRStats& stats, const std::function<void(int64_t, int64_t)>& progress = nullptr);

// Building blocks, for tests: the trees' codes of a table are consistent
// (no code is the prefix of another); the run code of a bit string.
bool FaxCodeTreesValid();
bool DecodeFaxCodeForTest(const std::string& bits, int colour, TFaxCode& out);

} // namespace kel
