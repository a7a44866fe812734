#pragma once
// An off-screen device-independent bitmap over a memory image, the target
// of off-screen OpenGL rendering: a bottom-up 24-bit pixel block with its
// bitmap header and colour table, and its copy into a TBitmap.
#include "platform/gdi/Bitmap.h"

#include <cstdint>

namespace kel::gdi {

#pragma pack(push, 1)
struct TBitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // positive: bottom-up rows
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBitmapInfoHeader) == 40);

// BMPH is the handle of the pixel block (null when none could be made),
// Pixels its first byte (the bottom row first when biHeight is positive).
struct TDIBSectionRec {
    void* BMPH = nullptr;
    std::uint8_t* Pixels = nullptr;
    TBitmapInfoHeader bmiHeader;
    TRgbQuad bmiColors[256] = {};
};

// Clears the record, fills the header (size 40, the width, the height as a
// positive bottom-up count, 1 plane, 24 bits, uncompressed) and allocates
// the zero-filled pixel block. Sizes of 0 or less, or beyond 32768 a side,
// leave BMPH null.
void CreateDIBSectionRec(int width, int height, TDIBSectionRec& rec);
// Releases the pixel block and clears the record.
void FreeDIBSectionRec(TDIBSectionRec& rec);
// Gives the bitmap the DIB's pixel format (1, 4, 8, 24 or 32 bits; any other
// count raises "No Support BitCount %d"), its size and colour table, then
// copies every row so that scanline 0 of the bitmap is the top row.
void CopyDIBSectionToBitmap(TBitmap& bmp, const TDIBSectionRec& rec);
// Bytes per row of the DIB.
int DIBStride(const TDIBSectionRec& rec);

// The same three operations under the names of the DIB routines.
inline void CreateDIB24(int width, int height, TDIBSectionRec& rec) {
    CreateDIBSectionRec(width, height, rec);
}
inline void DIBToBitmapWhole(TBitmap& bmp, const TDIBSectionRec& rec) {
    CopyDIBSectionToBitmap(bmp, rec);
}
inline void FreeDIB(TDIBSectionRec& rec) {
    FreeDIBSectionRec(rec);
}

} // namespace kel::gdi
