#pragma once
// The viewer's DIB routines: a BMP image read from bytes into a separated
// header and pixel block, the converters that turn RLE-compressed, 16- and
// 32-bit and core-header images into plain forms, the rectangle copy of a
// 24-bit DIB section into a bitmap, its 1:1 transfer onto a device, and the
// byte-averaging table that lightens caption pixels.
#include "platform/gdi/DIBUtils.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/sys/KelError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

class EDIBUtilsError : public EKelError {
public:
    using EKelError::EKelError;
};

// A BMP image taken apart: the info header (always 40 bytes after
// loading), the three colour masks of a bit-field image, the colour table
// and the pixel bytes as stored.
struct TSepDIB {
    std::vector<std::uint8_t> Bits;
    gdi::TBitmapInfoHeader W3Head;
    std::array<std::uint32_t, 3> Masks{}; // red, green, blue; set with BI_BITFIELDS
    std::vector<gdi::TRgbQuad> Colors;    // at most 256
};

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// 2, 16 or 256 for 1, 4 or 8 bits, else 0.
int DefaultColorCount(int bits) noexcept;
// Row bytes rounded up to a multiple of 4.
int DIBBytesPerLine(int bits, int pixels) noexcept;
// Mean of the bytes a and b rounded down, at index a x 256 + b.
const std::array<std::uint8_t, 65536>& AverageTable() noexcept;

// Reads one BMP file image starting at data[pos]; pos moves past the pixel
// bytes. Every size, count and offset is checked against the bytes present:
// a short or inconsistent image raises EDIBUtilsError and leaves dib
// untouched.
void LoadDIBFromStream(TSepDIB& dib, const std::uint8_t* data, std::size_t size, std::size_t& pos);
// 16- and 32-bit images to 24 bits (rows in the same order).
void ConvertBitFieldsTo24Bit(const TSepDIB& dib, TSepDIB& result);
void Convert8BitRLETo8BitRGB(const TSepDIB& dib, TSepDIB& result);
void Convert4BitRLETo4BitRGB(const TSepDIB& dib, TSepDIB& result);
// Right shifts that bring mask into 128..255 (negative: left shifts).
int MaskShift(std::uint32_t mask) noexcept;

// Copies image rows Top .. Top + |Height| - 1 (cut to the section) and
// columns Left .. Left + Width - 1 of a DIB section into the bitmap, which
// takes the section's bit count and palette; columns outside the section
// raise EDIBUtilsError.
void DIBToBitmap(gdi::TBitmap& bmp, const gdi::TDIBSectionRec& rec, int Left, int Top, int Width, int Height);
// Draws the lower-left Width x Height pixels of the section 1:1 at (Left, Top).
void DrawDIB(gdi::TGdiDevice& dc, int Left, int Top, int Width, int Height, const gdi::TDIBSectionRec& rec);

} // namespace kel
