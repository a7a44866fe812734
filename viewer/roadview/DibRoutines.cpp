/*
 * Turns BMP data into plain uncompressed DIBs and puts DIB sections into bitmaps or onto a device.
 * LoadDIBFromStream splits an image into header, masks, colours and pixel bytes without decoding
 * them. The caller then picks the converter that fits the header's depth and compression, since
 * each one refuses other combinations. The converters build their output in a local DIB and move
 * it into the result last, so a failure leaves the result as it was and source and result may be
 * the same object. Faults found here are raised as EDIBUtilsError through Fail.
 */
#include "viewer/roadview/DibRoutines.h"

#include "engine/raster/BmpFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kel {

namespace {

// Decoded images stay below this many pixel bytes, so that a small RLE
// stream cannot ask for an unbounded block.
constexpr std::size_t kMaxPixelBytes = std::size_t(1) << 28;
// Widest image taken: its row bytes stay well inside an int at any depth.
constexpr std::int32_t kMaxWidth = 1 << 24;

// Assembled byte by byte, low byte first, so neither the alignment of p nor the byte order of the
// machine matters.
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

[[noreturn]] void Fail(const std::string& msg) {
    throw EDIBUtilsError(msg);
}

// Entry a * 256 + b holds (a + b) / 2 rounded down, worked out within a byte's range: each half
// loses its lowest bit, and a & b & 1 restores the one lost when both are odd. For 5 and 7 that is
// 2 + 3 + 1 = 6.
std::array<std::uint8_t, 65536> BuildAverageTable() {
    std::array<std::uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            t[a * 256 + b] = static_cast<std::uint8_t>((a >> 1) + (b >> 1) + (a & b & 1));
    return t;
}

// Rows of the image and the bytes one row takes; raises when the image has
// no valid size or would exceed the pixel limit.
std::size_t ImageRows(const gdi::TBitmapInfoHeader& h, const char* who) {
    // INT32_MIN is refused because its magnitude does not fit the signed 32-bit height that later
    // code negates.
    if (h.biWidth <= 0 || h.biWidth > kMaxWidth || h.biHeight == 0 || h.biHeight == INT32_MIN)
        Fail(std::string(who) + ": Invalid Image Size");
    const std::size_t rows =
        static_cast<std::size_t>(h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight);
    const std::size_t stride = static_cast<std::size_t>(DIBBytesPerLine(h.biBitCount, h.biWidth));
    // Dividing the limit avoids a product that could overflow; the test for 0 has to come first to
    // protect the division. With 3000 bytes a row, up to 89478 rows pass.
    if (stride == 0 || rows > kMaxPixelBytes / stride)
        Fail(std::string(who) + ": Image is too large");
    return rows;
}

} // namespace

int DefaultColorCount(int bits) noexcept {
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Takes the depth first, whereas StrideOf takes the pixel count first; swapped arguments would
// still compile.
int DIBBytesPerLine(int bits, int pixels) noexcept {
    return gdi::TBitmap::StrideOf(pixels, bits);
}

// The table is built on the first call and shared from then on; the language makes that
// initialisation happen once even with several threads.
const std::array<std::uint8_t, 65536>& AverageTable() noexcept {
    static const std::array<std::uint8_t, 65536> table = BuildAverageTable();
    return table;
}

void LoadDIBFromStream(TSepDIB& dib, const std::uint8_t* data, std::size_t size, std::size_t& pos) {
    TBmpFileParts parts;
    try {
        parts = ReadBmpFileParts(data, size, pos);
    } catch (const EBmpFileError& e) {
        // A bad bit count in a core header gets its own message, under the name of the big
        // bitmap's loader; other faults keep the reader's text.
        if (e.Fault == EBmpFault::CoreBitCount)
            Fail("TBigBitmap.LoadFromStream: Invalid BitCount");
        Fail(std::string("LoadDIBFromStream: ") + e.what());
    }
    TSepDIB fresh;
    fresh.W3Head = parts.Head;
    fresh.Masks = parts.Masks;
    fresh.Colors = std::move(parts.Colors);
    // PixelPos counts from data, not from the position at which the image began, and so does the
    // new pos below.
    fresh.Bits.assign(data + parts.PixelPos, data + parts.PixelPos + parts.PixelBytes);
    dib = std::move(fresh);
    pos = parts.PixelPos + parts.PixelBytes;
}

// The shift that brings the mask's highest set bit to bit 7: positive to the right, negative to
// the left. 0x7C00 gives 7 and 0x001F gives -3, both ending as 0xF8. A zero mask returns early
// because the second loop would never end on it.
int MaskShift(std::uint32_t mask) noexcept {
    if (mask == 0)
        return 0;
    int s = 0;
    while (mask > 255) {
        mask >>= 1;
        ++s;
    }
    while (mask < 128) {
        mask <<= 1;
        --s;
    }
    return s;
}

void ConvertBitFieldsTo24Bit(const TSepDIB& dib, TSepDIB& result) {
    const gdi::TBitmapInfoHeader& h = dib.W3Head;
    const int bits = h.biBitCount;
    if (bits != 16 && bits != 32)
        Fail("ConvertBitFieldsTo24Bit: Invalid BitCount");
    std::array<std::uint32_t, 3> masks = dib.Masks;
    // Without bit fields the stored masks are ignored and the standard layouts apply: 5-5-5 for 16
    // bits, 8-8-8 for 32.
    if (h.biCompression == BI_RGB)
        masks = bits == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                           : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    else if (h.biCompression != BI_BITFIELDS)
        Fail("ConvertBitFieldsTo24Bit: Invalid Compression");
    int shift[3];
    std::uint32_t scaled[3];
    for (int c = 0; c < 3; ++c) {
        if (masks[c] == 0)
            Fail("TBigBitmap.LoadFromStream: Invalid Masks");
        shift[c] = MaskShift(masks[c]);
        // The channel's largest value after shifting, used as the divisor below. It lies between
        // 128 and 255, so it is never zero.
        scaled[c] = shift[c] >= 0 ? masks[c] >> shift[c] : masks[c] << -shift[c];
    }
    const std::size_t rows = ImageRows(h, "ConvertBitFieldsTo24Bit");
    const std::size_t src = static_cast<std::size_t>(DIBBytesPerLine(bits, h.biWidth));
    const std::size_t dst = static_cast<std::size_t>(DIBBytesPerLine(24, h.biWidth));
    if (dib.Bits.size() / src < rows)
        Fail("ConvertBitFieldsTo24Bit: Pixel data is too short");
    TSepDIB out;
    // The sign of the height is kept, so rows stay in their stored order and are converted one for
    // one.
    out.W3Head = h;
    out.W3Head.biBitCount = 24;
    out.W3Head.biCompression = BI_RGB;
    out.W3Head.biSizeImage = 0;
    out.Colors = dib.Colors;
    out.Bits.assign(dst * rows, 0);
    const int bpp = bits / 8;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* s = dib.Bits.data() + y * src;
        std::uint8_t* d = out.Bits.data() + y * dst;
        for (int x = 0; x < h.biWidth; ++x, s += bpp, d += 3) {
            const std::uint32_t px = bpp == 2 ? Get16(s) : Get32(s);
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = px & masks[c];
                const std::uint32_t sv = shift[c] >= 0 ? v >> shift[c] : v << -shift[c];
                // Scales so that a full channel gives exactly 255: with mask 0x7C00, pixel bits
                // 0x4000 shift to 128, and 128 * 255 / 248 = 131. Masks run red, green, blue but
                // the bytes are stored blue first, hence 2 - c.
                d[2 - c] = static_cast<std::uint8_t>(sv * 255 / scaled[c]);
            }
        }
    }
    result = std::move(out);
}

namespace {

// The RLE scheme of both depths: pixel setters per depth, errors by name.
template <int Bits> void DecodeRle(const TSepDIB& dib, TSepDIB& result, const char* who, const int codes[4]) {
    const gdi::TBitmapInfoHeader& h = dib.W3Head;
    const std::uint32_t compression = Bits == 8 ? BI_RLE8 : BI_RLE4;
    if (h.biBitCount != Bits || h.biCompression != compression)
        Fail(std::string(who) + ": Invalid Bitcount & Compression Combination");
    const std::size_t rows = ImageRows(h, who);
    const std::size_t stride = static_cast<std::size_t>(DIBBytesPerLine(Bits, h.biWidth));
    // Runs of 4-bit pixels may fill the spare half byte of an odd width: 5 pixels accept 6, which
    // still fit the row.
    const std::size_t width = Bits == 8 ? static_cast<std::size_t>(h.biWidth)
                                        : (static_cast<std::size_t>(h.biWidth) + 1) & ~std::size_t(1);
    auto bad = [&](int i) { Fail(std::string(who) + ": Bad RLE Data " + std::to_string(codes[i])); };
    // Pixels the stream skips, by a jump or an early end of line, keep colour index 0.
    std::vector<std::uint8_t> px(stride * rows, 0);
    // Does no bounds check; the codes below test the whole run before writing. In 4-bit rows the
    // even column is the high half of the byte.
    auto put = [&](std::size_t x, std::size_t y, std::uint8_t v) {
        std::uint8_t* row = px.data() + y * stride;
        if constexpr (Bits == 8) {
            row[x] = v;
        } else {
            std::uint8_t& b = row[x / 2];
            b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F))
                        : static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
        }
    };
    const std::vector<std::uint8_t>& src = dib.Bits;
    std::size_t i = 0, x = 0, y = 0;
    // The stream ends at the end-of-image code or, lacking it, at the end of
    // the pixel bytes; a code cut short there is bad data.
    while (i + 2 <= src.size()) {
        const std::uint8_t n = src[i], c = src[i + 1];
        i += 2;
        if (n > 0) {
            if (x + n > width || y >= rows)
                bad(0);
            // A 4-bit run alternates the two halves of c, starting with the high one whatever the
            // column: n = 5 with c = 0x3A writes 3, A, 3, A, 3.
            for (int k = 0; k < n; ++k, ++x)
                put(x, y, Bits == 8 ? c : (k & 1 ? c & 0x0F : c >> 4));
        } else if (c == 0) {
            // y may come to rest at rows, just past the last row, so an end of line after the
            // final row is accepted; one more is bad data.
            if (y + 1 > rows)
                bad(1);
            x = 0;
            ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (i + 2 > src.size())
                bad(2);
            // The jump is relative to the current position and may stop on the right or last edge;
            // a run that then tries to write there is refused.
            x += src[i];
            y += src[i + 1];
            i += 2;
            if (x > width || y > rows)
                bad(2);
        } else {
            // Literal pixels are padded to a 16-bit boundary: 3 pixels of 8 bits take 4 bytes, 5
            // pixels of 4 bits also take 4. The padding must be present too.
            const std::size_t srcBytes = Bits == 8 ? (c + 1u) & ~1u : ((c * 4u + 15u) / 16u) * 2u;
            if (x + c > width || y >= rows || src.size() - i < srcBytes)
                bad(3);
            for (int k = 0; k < c; ++k, ++x)
                put(x, y, Bits == 8 ? src[i + k] : (k & 1 ? src[i + k / 2] & 0x0F : src[i + k / 2] >> 4));
            i += srcBytes;
        }
    }
    TSepDIB out;
    out.W3Head = h;
    out.W3Head.biCompression = BI_RGB;
    out.W3Head.biSizeImage = 0;
    out.Colors = dib.Colors;
    out.Bits = std::move(px);
    result = std::move(out);
}

} // namespace

void Convert8BitRLETo8BitRGB(const TSepDIB& dib, TSepDIB& result) {
    // Error numbers in the order the decoder indexes them: run, end of line, jump, literal pixels.
    static const int codes[4] = {4, 1, 2, 3};
    DecodeRle<8>(dib, result, "Convert8BitRLETo8BitRGB", codes);
}

void Convert4BitRLETo4BitRGB(const TSepDIB& dib, TSepDIB& result) {
    static const int codes[4] = {8, 5, 6, 7};
    DecodeRle<4>(dib, result, "Convert4BitRLETo4BitRGB", codes);
}

// Copies a rectangle of the section, with Top counted from the picture's upper edge whichever way
// the rows are stored. Only the magnitude of Height counts. Columns must lie within the section,
// while rows outside it are merely not copied.
void DIBToBitmap(gdi::TBitmap& bmp, const gdi::TDIBSectionRec& rec, int Left, int Top, int Width,
                 int Height) {
    const int bits = rec.bmiHeader.biBitCount;
    bmp.SetSize(1, 1);
    bmp.SetPixelFormat(bits); // "No Support BitCount %d" for other counts
    const int secW = rec.bmiHeader.biWidth;
    const bool bottomUp = rec.bmiHeader.biHeight > 0;
    const int secH = bottomUp ? rec.bmiHeader.biHeight : -rec.bmiHeader.biHeight;
    const int h = Height < 0 ? -Height : Height;
    // The sum is widened to 64 bits so that a large Left and Width cannot wrap past the test.
    if (Left < 0 || Width < 0 || Left + static_cast<std::int64_t>(Width) > secW)
        Fail("DIBToBitmap: Columns outside the DIB");
    bmp.SetSize(Width, h);
    if (bits <= 8)
        for (std::size_t i = 0; i < bmp.Palette().size(); ++i)
            bmp.Palette()[i] = rec.bmiColors[i];
    if (!rec.Pixels || Width == 0)
        return;
    const std::size_t stride = static_cast<std::size_t>(DIBBytesPerLine(bits, secW));
    // Exact byte offsets (a column count rounded to 4 bytes would shift
    // 24-bit rectangles that do not start at column 0).
    const std::size_t skip = static_cast<std::size_t>(Left) * bits / 8;
    // Partly used bytes count whole: 10 pixels of 1 bit take 2 bytes. The minimum keeps the copy
    // within the source row.
    const std::size_t take =
        std::min<std::size_t>((static_cast<std::size_t>(Width) * bits + 7) / 8, stride - skip);
    for (int r = std::max(Top, 0); r < Top + h && r < secH; ++r) {
        // Bottom-up sections store the lowest row first, so picture row 0 of 100 is found at
        // memory row 99.
        const int mem = bottomUp ? secH - 1 - r : r;
        std::memcpy(bmp.ScanLine(r - Top), rec.Pixels + stride * static_cast<std::size_t>(mem) + skip, take);
    }
}

void DrawDIB(gdi::TGdiDevice& dc, int Left, int Top, int Width, int Height, const gdi::TDIBSectionRec& rec) {
    const int secH = rec.bmiHeader.biHeight > 0 ? rec.bmiHeader.biHeight : -rec.bmiHeader.biHeight;
    // A larger target is not filled by stretching; the size is cut to the section's, and a zero or
    // negative one draws nothing.
    const int w = std::min(Width, static_cast<int>(rec.bmiHeader.biWidth));
    const int h = std::min(Height, secH);
    if (w <= 0 || h <= 0)
        return;
    // A bottom-up section's source rectangle counts from its bottom row: the
    // tile is its lowest h rows.
    gdi::TBitmap tile;
    // For a bottom-up section of 100 rows and h = 30, Top is 70, which selects picture rows 70 to
    // 99.
    DIBToBitmap(tile, rec, 0, rec.bmiHeader.biHeight > 0 ? secH - h : 0, w, h);
    dc.DrawBitmap(Left, Top, tile);
    dc.Flush();
}

} // namespace kel
