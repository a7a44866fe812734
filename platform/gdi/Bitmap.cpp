/*
 * Keeps a picture as one block of top-down rows and converts it to and from BMP file bytes.
 * SetPixelFormat and SetSize both rebuild that block from the current width, height and bit count,
 * so a pointer taken from ScanLine is stale after either. Saving appends the rows bottom-up behind
 * the headers. Loading checks the headers, builds a second bitmap and moves it over this one, so a
 * refused image leaves the old picture as it was. The mask is a separate bit array whose row
 * length has nothing to do with the stride.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/sys/KelError.h"

#include <cstring>
#include <string>

namespace kel::gdi {

namespace {

constexpr int kMaxDimension = 1 << 16; // 65536 pixels a side

bool ValidBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Pushes the low byte first whatever the host's byte order, as BMP fields are little-endian:
// 0x4D42 goes out as 42 4D, the letters BM.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t Get32(const std::uint8_t* p) {
    // Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

TBitmap::TBitmap(int width, int height, int bitCount) {
    // The format goes first, while the size is still 0 x 0, so the pixels are allocated once, by
    // SetSize, with the final stride.
    SetPixelFormat(bitCount);
    SetSize(width, height);
}

int TBitmap::StrideOf(int width, int bitCount) noexcept {
    if (width <= 0)
        return 0;
    // Rounds the row up to whole 32-bit words, multiplying in 64 bits. Width 3 at 24 bits: 72 + 31
    // = 103, div 32 is 3, times 4 is 12 bytes, of which 9 hold pixels.
    return static_cast<int>(((static_cast<std::int64_t>(bitCount) * width + 31) / 32) * 4);
}

void TBitmap::SetPixelFormat(int bitCount) {
    if (!ValidBitCount(bitCount))
        throw EConvertError("No Support BitCount " + std::to_string(bitCount));
    FBitCount = bitCount;
    // One zeroed entry per possible pixel value (2, 16 or 256), none above 8 bits. Earlier colours
    // are lost, so fill the palette after setting the format.
    FPalette.assign(bitCount <= 8 ? (1u << bitCount) : 0u, TRgbQuad{});
    FBits.assign(static_cast<std::size_t>(Stride()) * static_cast<std::size_t>(FHeight > 0 ? FHeight : 0), 0);
}

void TBitmap::SetSize(int width, int height) {
    // Tested before any field changes, so a refused size leaves the bitmap untouched. Zero is
    // accepted and gives an empty pixel block.
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
        throw ERangeError("TBitmap: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    FWidth = width;
    FHeight = height;
    FBits.assign(static_cast<std::size_t>(Stride()) * static_cast<std::size_t>(height), 0);
    // Mask rows are laid out by width; bits kept from another size would be read at the wrong
    // places.
    FMask.clear();
}

std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= FHeight)
        throw ERangeError("TBitmap: scanline out of range");
    return FBits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Stride());
}
const std::uint8_t* TBitmap::ScanLine(int y) const {
    // The other overload only checks y and computes an address, so sharing it through the cast
    // writes nothing.
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

std::uint32_t TBitmap::Pixel(int x, int y) const {
    if (x < 0 || x >= FWidth || FBitCount < 24)
        return 0;
    const std::uint8_t* p = ScanLine(y) + static_cast<std::size_t>(x) * (FBitCount / 8);
    // Memory holds blue, green, red, while a colour value has red in its low byte, so the order is
    // swapped: bytes 00 00 FF read as 0x0000FF, pure red.
    return std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
}

void TBitmap::SetPixel(int x, int y, std::uint32_t color) {
    // Points outside are dropped without an error, and so is every call below 24 bits, which makes
    // Fill do nothing there.
    if (x < 0 || x >= FWidth || y < 0 || y >= FHeight || FBitCount < 24)
        return;
    std::uint8_t* p = ScanLine(y) + static_cast<std::size_t>(x) * (FBitCount / 8);
    p[0] = static_cast<std::uint8_t>(color >> 16);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color);
}

void TBitmap::Fill(std::uint32_t color) {
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            SetPixel(x, y, color);
}

void TBitmap::Clear(std::uint8_t fill) {
    std::memset(FBits.data(), fill, FBits.size());
}

void TBitmap::UseMaskData() {
    const std::size_t rowBytes = static_cast<std::size_t>((FWidth + 7) / 8);
    // Sets the unused bits at the end of each row too. The in-use flag is not touched: until
    // SetMaskEnabled(true), GetMaskData answers true whatever the mask holds.
    FMask.assign(rowBytes * static_cast<std::size_t>(FHeight > 0 ? FHeight : 0), 0xFF);
}

bool TBitmap::GetMaskData(int x, int y) const {
    if (!FMaskEnabled || FMask.empty() || x < 0 || x >= FWidth || y < 0 || y >= FHeight)
        return true;
    const std::size_t rowBytes = static_cast<std::size_t>((FWidth + 7) / 8);
    // The leftmost pixel is the highest bit. For x = 10 the byte is 1 and the shift 7 - 2 = 5, the
    // same bit that SetMaskData reaches as 0x80 >> 2 = 0x20.
    return (FMask[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) &
           1;
}

void TBitmap::SetMaskData(int x, int y, bool present) {
    if (!FMaskEnabled || FMask.empty() || x < 0 || x >= FWidth || y < 0 || y >= FHeight)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>((FWidth + 7) / 8);
    std::uint8_t& b = FMask[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)];
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    b = present ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
}

std::size_t TBitmap::BmpSize() const noexcept {
    // If either side is 0 both count as 0, the same rule as in BmpHeaderBytes and SaveToBytes; the
    // three must agree for the sizes in the header to match the bytes written. A 3 x 2 picture at
    // 24 bits takes 14 + 40 + 12 x 2 = 78.
    const int w = FWidth > 0 && FHeight > 0 ? FWidth : 0;
    const std::size_t rows = w > 0 ? static_cast<std::size_t>(FHeight) : 0;
    return 14 + 40 + FPalette.size() * 4 + static_cast<std::size_t>(StrideOf(w, FBitCount)) * rows;
}

std::vector<std::uint8_t> TBitmap::BmpHeaderBytes() const {
    const int w = FWidth > 0 && FHeight > 0 ? FWidth : 0;
    const int h = w > 0 ? FHeight : 0;
    const std::uint32_t stride = static_cast<std::uint32_t>(StrideOf(w, FBitCount));
    const std::uint32_t palBytes = static_cast<std::uint32_t>(FPalette.size() * 4);
    const std::uint32_t offBits = 14 + 40 + palBytes;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> b;
    b.reserve(offBits);
    Put16(b, 0x4D42);
    Put32(b, offBits + imageSize);
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    // A positive height declares bottom-up rows, the order SaveToBytes writes.
    Put32(b, static_cast<std::uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<std::uint16_t>(FBitCount));
    Put32(b, 0);
    Put32(b, imageSize);
    // Resolution in pixels per metre, across and down: 3780 is about 96 dots per inch.
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, static_cast<std::uint32_t>(FPalette.size()));
    Put32(b, 0);
    for (const TRgbQuad& q : FPalette) {
        b.push_back(q.rgbBlue);
        b.push_back(q.rgbGreen);
        b.push_back(q.rgbRed);
        b.push_back(q.rgbReserved);
    }
    return b;
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const {
    std::vector<std::uint8_t> b = BmpHeaderBytes();
    const int h = FWidth > 0 ? FHeight : 0;
    const std::size_t stride =
        static_cast<std::size_t>(StrideOf(FWidth > 0 && h > 0 ? FWidth : 0, FBitCount));
    // Makes room for the rows in one step, since the header call reserved only its own part.
    b.reserve(BmpSize());
    // The stride test keeps ScanLine from being called for a bitmap without pixels.
    for (int y = h - 1; stride > 0 && y >= 0; --y) {
        const std::uint8_t* row = ScanLine(y);
        b.insert(b.end(), row, row + stride);
    }
    return b;
}

std::size_t TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
    auto fail = [](const char* what) { throw EReadError(std::string("TBitmap: ") + what); };
    // 54 bytes are the two headers at their smallest, so the fixed-offset reads below stay inside
    // the data.
    if (size < 54)
        fail("short image");
    if (Get16(data) != 0x4D42)
        fail("not a BMP image");
    const std::uint32_t offBits = Get32(data + 10);
    const std::uint32_t hdrSize = Get32(data + 14);
    if (hdrSize < 40)
        fail("unsupported header");
    const std::int32_t w = static_cast<std::int32_t>(Get32(data + 18));
    const std::int32_t hRaw = static_cast<std::int32_t>(Get32(data + 22));
    const int bits = Get16(data + 28);
    const std::uint32_t compression = Get32(data + 30);
    std::uint32_t clrUsed = Get32(data + 46);
    if (!ValidBitCount(bits))
        fail("unsupported bit count");
    if (compression != 0)
        fail("compressed image");
    // INT32_MIN has no positive counterpart, so it is refused before the negation below.
    if (w < 0 || hRaw == INT32_MIN)
        fail("invalid size");
    const bool topDown = hRaw < 0;
    const std::int32_t h = topDown ? -hRaw : hRaw;
    if (w > kMaxDimension || h > kMaxDimension)
        fail("image too large");
    // Settles how many table entries to read: none above 8 bits; otherwise 0 or too large a count
    // means a full table, so 300 at 4 bits becomes 16.
    if (bits > 8)
        clrUsed = 0;
    else if (clrUsed == 0 || clrUsed > (1u << bits))
        clrUsed = 1u << bits;
    // The table follows the info header at its stated size, which may exceed 40.
    const std::size_t palPos = 14 + static_cast<std::size_t>(hdrSize);
    // Dividing what is left avoids an overflowing product, and the first test keeps the
    // subtraction from wrapping.
    if (palPos > size || (size - palPos) / 4 < clrUsed)
        fail("short colour table");

    TBitmap fresh;
    fresh.FBitCount = bits;
    fresh.FWidth = w;
    fresh.FHeight = h;
    // Always full length, even if the file lists fewer colours; the rest stay zero.
    fresh.FPalette.resize(bits <= 8 ? (1u << bits) : 0u);
    for (std::uint32_t i = 0; i < clrUsed; ++i) {
        const std::uint8_t* p = data + palPos + 4 * i;
        fresh.FPalette[i] = TRgbQuad{p[0], p[1], p[2], p[3]};
    }
    const std::size_t stride = static_cast<std::size_t>(StrideOf(w, bits));
    const std::size_t imageBytes = stride * static_cast<std::size_t>(h);
    // Comes before the pixel buffer is sized, so a header claiming more pixels than the data holds
    // never causes the allocation.
    if (offBits > size || size - offBits < imageBytes)
        fail("short pixel data");
    // Not cleared: every byte is copied below.
    fresh.FBits.resize(imageBytes);
    // A bitmap without pixels (zero width) copies nothing.
    for (std::int32_t r = 0; stride > 0 && r < h; ++r) {
        // With 3 bottom-up rows, file row 0 lands in row 2 and file row 2 in row 0.
        const std::int32_t y = topDown ? r : h - 1 - r;
        std::memcpy(fresh.FBits.data() + static_cast<std::size_t>(y) * stride, data + offBits + r * stride,
                    stride);
    }
    // The flag belongs to the object, not the file, and survives the move; the mask bits
    // themselves are replaced by none.
    fresh.FMaskEnabled = FMaskEnabled;
    *this = std::move(fresh);
    return static_cast<std::size_t>(offBits) + imageBytes;
}

} // namespace kel::gdi
