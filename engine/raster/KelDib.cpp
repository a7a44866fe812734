/*
 * Creates, converts, combines, draws and serialises TKelDib images, whose rows are held top-down.
 * Creating and loading build the result in a separate object and move it into the target last, so
 * an exception on the way leaves the target as it was. CreateDIB is the gate for size and depth;
 * the BMP reader makes the same checks itself, ahead of any allocation. Colours travel in two
 * orders: SetPixels takes red in the low bits, while GetPixel_RGBQuad gives blue in the low byte.
 * State kept between calls is the pixel limit and the Bayer matrix, which is built once.
 */
#include "engine/raster/KelDib.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace kel {

namespace {

// Both limits apply together: an image of the full 65536 pixels in width can have at most 2^29 /
// 2^16 = 8192 rows under this default.
constexpr uint64_t kDefaultPixelLimit = uint64_t(1) << 29;
constexpr int kMaxSide = 1 << 16; // the bitmap's own limit a side
// Relaxed order is enough because the limit is a single number and no other data is published
// through it.
std::atomic<uint64_t> gPixelLimit{kDefaultPixelLimit};

constexpr int64_t kMaxBlock = 0x80000;

bool ValidDepth(int bits) noexcept {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24;
}
bool Indexed(int bits) noexcept {
    return bits == 1 || bits == 4 || bits == 8;
}
// Number of entries that covers each index a pixel can hold: 2, 16 or 256 for 1, 4 and 8 bits, and
// 0 for depths whose pixels hold colours.
size_t FullTable(int bits) noexcept {
    return Indexed(bits) ? size_t(1) << bits : 0;
}

uint16_t Get16(const uint8_t* p) noexcept {
    return uint16_t(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never reaches
// the sign bit of an int. Building from bytes also makes the result independent of the host's byte
// order and of alignment.
uint32_t Get32(const uint8_t* p) noexcept {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// The 40-byte info header of the image as the class keeps it.
void PutInfoHeader(std::vector<uint8_t>& b, const TKelDib& dib, uint32_t clrUsed) {
    Put32(b, 40);
    Put32(b, uint32_t(dib.Width()));
    // The height is written positive, which in a DIB means rows from the bottom up; the callers
    // therefore append the rows in reverse.
    Put32(b, uint32_t(dib.Height()));
    Put16(b, 1);
    Put16(b, uint32_t(dib.BitCount()));
    Put32(b, 0); // uncompressed
    Put32(b, 0); // image size: not kept
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, clrUsed);
    Put32(b, 0);
}

// Entries to write for an indexed image. An empty table counts as a full one, so an 8-bit image
// without colours still gets 256 entries, and PutTable has to fill in what is missing.
uint32_t TableCount(const TKelDib& dib) {
    if (!Indexed(dib.BitCount()))
        return 0;
    return dib.Palette().empty() ? uint32_t(FullTable(dib.BitCount())) : uint32_t(dib.Palette().size());
}

// Writes exactly count entries, since the pixel offset and the sizes in the headers were computed
// from the same count. Indices past the end of the table are written from a default quad instead
// of being read out of range.
void PutTable(std::vector<uint8_t>& b, const TKelDib& dib, uint32_t count) {
    const auto& pal = dib.Palette();
    for (uint32_t i = 0; i < count; ++i) {
        const gdi::TRgbQuad q = i < pal.size() ? pal[i] : gdi::TRgbQuad{};
        b.push_back(q.rgbBlue);
        b.push_back(q.rgbGreen);
        b.push_back(q.rgbRed);
        b.push_back(0);
    }
}

// Takes the quad order, 0x00RRGGBB, and not a colour value with red in the low byte; swapping the
// two would exchange the weights of red and blue.
uint8_t Gray(uint32_t quad) noexcept {
    return GrayValue(int((quad >> 16) & 0xFF), int((quad >> 8) & 0xFF), int(quad & 0xFF));
}

} // namespace

uint64_t DibPixelLimit() noexcept {
    return gPixelLimit.load(std::memory_order_relaxed);
}

// Takes effect for images created or loaded afterwards; existing ones are not checked again.
void SetDibPixelLimit(uint64_t pixels) noexcept {
    gPixelLimit.store(pixels == 0 ? kDefaultPixelLimit : pixels, std::memory_order_relaxed);
}

TDibBlockLayout DibBlockLayout(int width, int height, int bitCount) noexcept {
    TDibBlockLayout l;
    // The zero layout is returned here because the divisions below need a line size above 0.
    if (width <= 0 || height == 0)
        return l;
    // Widened before the negation, so even the smallest int has a valid absolute value.
    const int64_t h = height < 0 ? -int64_t(height) : height;
    // Rows are padded to whole 32-bit words: 100 pixels of 1 bit give (100 + 31) / 32 = 4 words,
    // which is 16 bytes.
    l.LineSize = ((int64_t(width) * bitCount + 31) / 32) * 4;
    if (h * l.LineSize <= kMaxBlock)
        l.BlkSize = h * l.LineSize;
    else if (l.LineSize > kMaxBlock - 1)
        l.BlkSize = l.LineSize;
    else
        l.BlkSize = kMaxBlock;
    // Whole rows only. For 1000 x 1000 pixels of 24 bits a row has 3000 bytes and the image
    // exceeds one block, so the block is 524288 bytes, holds 174 rows, and (1000 + 173) / 174 = 6
    // blocks are needed, the last one partly filled.
    l.LPB = l.BlkSize / l.LineSize;
    l.Blocks = (h + l.LPB - 1) / l.LPB;
    return l;
}

void CreateDIB(TKelDib& dib, int width, int height, int bitCount, bool initialize) {
    // The sides are tested first, and the product is formed in 64 bits, so a large width and
    // height cannot wrap round to a small pixel count.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(width) * uint64_t(height) > DibPixelLimit())
        throw EKelDibError("[CreateDIB] 画像サイズエラー");
    if (!ValidDepth(bitCount))
        throw EKelDibError("[CreateDIB] " + std::to_string(bitCount) + "[bit]画像には対応していません");
    // The old table must be copied before the final move replaces the image that owns it.
    std::vector<gdi::TRgbQuad> old;
    if (!initialize)
        old = dib.Palette();
    TKelDib fresh;
    try {
        fresh = TKelDib(width, height, bitCount); // zero-filled rows
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as an image error, so callers have one exception type
        // to handle for a refused image.
        throw EKelDibError("メモリが足りません");
    }
    auto& pal = fresh.Palette();
    if (initialize) {
        for (size_t i = 0; i < pal.size(); ++i)
            pal[i] = i == 0 ? gdi::TRgbQuad{0, 0, 0, 0} : gdi::TRgbQuad{255, 255, 255, 0};
    } else {
        for (size_t i = 0; i < pal.size() && i < old.size(); ++i)
            pal[i] = old[i];
    }
    // The setting whether a mask is in use survives the new image; mask data is not carried over,
    // as it would belong to the old size.
    fresh.SetMaskEnabled(dib.MaskEnabled());
    dib = std::move(fresh);
}

void InitPalette_Grayscale256(TKelDib& dib) {
    auto& pal = dib.Palette();
    pal.resize(256);
    for (int i = 0; i < 256; ++i)
        pal[size_t(i)] = gdi::TRgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

void InitPalette_Grayscale16(TKelDib& dib, bool inverse) {
    auto& pal = dib.Palette();
    // At least 16 entries, but never fewer than the depth can index: an 8-bit image keeps 256, of
    // which the loop sets the first 16.
    pal.resize(std::max<size_t>(16, Indexed(dib.BitCount()) ? FullTable(dib.BitCount()) : 16));
    for (int i = 0; i < 16; ++i) {
        const int k = inverse ? 15 - i : i;
        // 255 / 15 is exactly 17, so the grays are 0, 17, 34 and so on up to 255; entry 1 becomes
        // 17, or 238 when inverse.
        const uint8_t g = uint8_t((255 * k + 7) / 15);
        pal[size_t(i)] = gdi::TRgbQuad{g, g, g, 0};
    }
}

void InitPalette_MonoColor16(TKelDib& dib, gdi::TRgbQuad base, bool inverse) {
    auto& pal = dib.Palette();
    pal.resize(std::max<size_t>(16, Indexed(dib.BitCount()) ? FullTable(dib.BitCount()) : 16));
    // Entry 0 is the base colour itself and entry 15 is black, or white when inverse. For a
    // channel of 100, entry 5 is (100 * 10 + 7) / 15 = 67, and inverse 100 + (155 * 5 + 7) / 15 =
    // 152.
    const auto shade = [&](uint8_t c, int i) -> uint8_t {
        // MulDiv rounds to the nearest.
        if (inverse)
            return uint8_t(c + ((255 - c) * i + 7) / 15);
        return uint8_t((c * (15 - i) + 7) / 15);
    };
    for (int i = 0; i < 16; ++i)
        pal[size_t(i)] =
            gdi::TRgbQuad{shade(base.rgbBlue, i), shade(base.rgbGreen, i), shade(base.rgbRed, i), 0};
}

void SetDibPalette(TKelDib& dib, const std::vector<gdi::TRgbQuad>& entries) {
    // Checked before the assignment, so a refused table leaves the old one in place. An empty list
    // is accepted and empties the table.
    if (entries.size() > 256)
        throw EKelDibError("パレットの色数が多すぎます");
    auto& pal = dib.Palette();
    pal = entries;
    for (auto& q : pal)
        q.rgbReserved = 0;
}

gdi::TLogPalette CreateLogPalette(const TKelDib& dib) {
    gdi::TLogPalette log;
    if (!Indexed(dib.BitCount()))
        return log;
    // A quad holds blue first and a palette entry red first, so the channels are passed by name in
    // swapped order; SetPalette makes the reverse exchange.
    for (const gdi::TRgbQuad& q : dib.Palette())
        log.palPalEntry.push_back(gdi::TPaletteEntry{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    return log;
}

TKelPaletteHandle CreateHPalette(const TKelDib& dib) {
    return TKelPaletteHandle(gdi::CreatePalette(CreateLogPalette(dib)));
}

void SetPalette(TKelDib& dib, gdi::HPALETTE palette) {
    std::vector<gdi::TRgbQuad> entries;
    if (palette) {
        // This check precedes the copy, so an oversized palette is refused without collecting its
        // entries; a null handle skips it and leads to an empty table.
        if (palette->EntryCount() > 256)
            throw EKelDibError("パレットの色数が多すぎます");
        for (const gdi::TPaletteEntry& e : palette->Entries())
            entries.push_back(gdi::TRgbQuad{e.peBlue, e.peGreen, e.peRed, 0});
    }
    SetDibPalette(dib, entries);
}

// The mask drops bits outside the field, and the division rounds down: 31 gives 255 and 16 gives
// 131.
uint8_t Expand5(int field) noexcept {
    return uint8_t((field & 31) * 255 / 31);
}

// Does not check x and y against the image, so callers must pass coordinates inside it; MoveArea
// and DrawDib clip before they call.
void SetPixels(TKelDib& dib, int x, int y, uint32_t value) {
    uint8_t* line = dib.ScanLine(y);
    switch (dib.BitCount()) {
    case 1: {
        // The leftmost pixel is the highest bit of its byte: x = 10 addresses byte 1 with mask
        // 0x20.
        const uint8_t bit = uint8_t(0x80u >> (x % 8));
        line[x / 8] = value != 0 ? uint8_t(line[x / 8] | bit) : uint8_t(line[x / 8] & ~bit);
        break;
    }
    case 4: {
        uint8_t& b = line[x / 2];
        // Even columns occupy the high nibble and odd ones the low nibble; the neighbour's half of
        // the byte is preserved.
        b = x % 2 ? uint8_t((b & 0xF0) | (value & 15)) : uint8_t((b & 0x0F) | (value & 15) << 4);
        break;
    }
    case 8:
        line[x] = uint8_t(value);
        break;
    case 16: {
        // Red and blue trade places while green stays in bits 5 to 9: the value 0x001F, full red,
        // is stored as 0x7C00, low byte first.
        const uint32_t w = (value & 31) << 10 | (value & 0x3E0) | ((value >> 10) & 31);
        line[2 * x] = uint8_t(w);
        line[2 * x + 1] = uint8_t(w >> 8);
        break;
    }
    case 24: {
        uint8_t* p = line + size_t(x) * 3;
        // The value has red in its low byte, whereas the row stores blue first.
        p[0] = uint8_t(value >> 16);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value);
        break;
    }
    default:
        throw EKelDibError("SetPixel Error");
    }
}

uint32_t GetPixel_Avg(const TKelDib& dib, int x, int y, const TKelPalette* pal) {
    uint32_t r = 0, g = 0, b = 0, n = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            // At the right and bottom edges fewer pixels take part, and n divides by those
            // actually read, so an edge is not darkened. The bottom right corner is the mean of
            // one pixel, itself.
            if (x + dx >= dib.Width() || y + dy >= dib.Height())
                continue;
            const uint32_t q = GetPixel_RGBQuad(dib, x + dx, y + dy, pal);
            b += q & 0xFF;
            g += (q >> 8) & 0xFF;
            r += (q >> 16) & 0xFF;
            ++n;
        }
    // With no pixel inside, white is returned, which also avoids a division by zero.
    if (n == 0)
        return 0xFFFFFF;
    return gdi::Rgb(int(r / n), int(g / n), int(b / n));
}

void DibCopy(TKelDib& dst, const TKelDib& src) {
    if (&dst == &src)
        return;
    // Remembered before the assignment below, which replaces the whole target; whether a mask is
    // in use is the target's own setting.
    const bool mask = dst.MaskEnabled();
    if (!src.HasMaskData()) {
        dst = src;
    } else {
        // The mask is not copied: a fresh image of the same rows.
        TKelDib out(src.Width(), src.Height(), src.BitCount());
        out.Palette() = src.Palette();
        for (int y = 0; y < src.Height(); ++y)
            std::memcpy(out.ScanLine(y), src.ScanLine(y), size_t(src.Stride()));
        dst = std::move(out);
    }
    dst.SetMaskEnabled(mask);
}

// The matrix is built on the first call and kept in a static, so the returned reference stays
// valid for the rest of the program.
const uint8_t (&BayerMatrix())[16][16] {
    static const auto m = [] {
        struct T {
            uint8_t v[16][16];
        } t{};
        int n = 1;
        uint8_t cur[16][16] = {{0}};
        while (n < 16) {
            uint8_t next[16][16] = {{0}};
            static constexpr int kOff[2][2] = {{0, 2}, {3, 1}};
            // Each pass doubles the side by tiling the smaller matrix four times, with its values
            // times 4 plus an offset for the quadrant. The largest value grows 3, 15, 63, 255, so
            // it just fits a byte, and each of 0 to 255 occurs once.
            for (int y = 0; y < 2 * n; ++y)
                for (int x = 0; x < 2 * n; ++x)
                    next[y][x] = uint8_t(4 * cur[y % n][x % n] + kOff[y / n][x / n]);
            std::memcpy(cur, next, sizeof cur);
            n *= 2;
        }
        std::memcpy(t.v, cur, sizeof cur);
        return t;
    }();
    return m.v;
}

void DibCopy_Bayer(TKelDib& dst, const TKelDib& src) {
    if (src.BitCount() == 1) {
        DibCopy(dst, src);
        return;
    }
    // Built apart from dst, so src and dst may be the same image. CreateDIB gives zeroed rows and
    // the table black, white; only the white pixels need setting.
    TKelDib out;
    CreateDIB(out, src.Width(), src.Height(), 1, true);
    const auto& m = BayerMatrix();
    for (int y = 0; y < src.Height(); ++y) {
        uint8_t* line = out.ScanLine(y);
        // A uniform gray g sets g of the 256 cells in each full 16 x 16 tile: gray 128 turns on
        // exactly half of them, and gray 0 none.
        for (int x = 0; x < src.Width(); ++x)
            if (m[y % 16][x % 16] < Gray(GetPixel_RGBQuad(src, x, y)))
                line[x / 8] = uint8_t(line[x / 8] | (0x80u >> (x % 8)));
    }
    out.SetMaskEnabled(dst.MaskEnabled());
    dst = std::move(out);
}

void CopyMask(TKelDib& dst, const TKelDib& src) {
    // Equal sizes are what makes the single copy below valid, since its length is computed from
    // src alone.
    if (&dst == &src || dst.Width() != src.Width() || dst.Height() != src.Height())
        return;
    const uint8_t* bits = src.MaskBits();
    if (!bits) {
        dst.ReleaseMaskData();
        return;
    }
    if (!dst.HasMaskData())
        dst.UseMaskData();
    // Mask rows are padded to whole bytes, not to 32-bit words as pixel rows are: a width of 10
    // takes 2 bytes a row.
    const size_t bytes = size_t((src.Width() + 7) / 8) * size_t(src.Height());
    std::memcpy(dst.MaskBits(), bits, bytes);
}

void CopyToBmp(const TKelDib& dib, gdi::TBitmap& bmp) {
    const int bits = dib.BitCount();
    if (!Indexed(bits) && bits != 24)
        throw EKelError("未知のBitCount");
    if (&dib == &bmp)
        return;
    gdi::TBitmap out(dib.Width(), dib.Height(), bits);
    // Without a handle, as for 24 bits, the table the new bitmap was constructed with stays.
    if (const TKelPaletteHandle pal = CreateHPalette(dib)) {
        auto& table = out.Palette();
        table.clear();
        for (const gdi::TPaletteEntry& e : pal->Entries())
            table.push_back(gdi::TRgbQuad{e.peBlue, e.peGreen, e.peRed, 0});
    }
    // Both images have the same width and depth and hence the same stride, so the rows can be
    // copied with their padding.
    for (int y = 0; y < dib.Height(); ++y)
        std::memcpy(out.ScanLine(y), dib.ScanLine(y), size_t(dib.Stride()));
    out.SetMaskEnabled(bmp.MaskEnabled());
    bmp = std::move(out);
}

void CopyFromBmp(TKelDib& dib, const gdi::TBitmap& bmp) {
    const int bits = bmp.BitCount();
    if (!Indexed(bits) && bits != 24)
        throw EKelError("対応していないPixelFormat");
    // The table is checked before the self-copy test, so an oversized one is refused even when
    // source and target are the same object.
    if (Indexed(bits) && bmp.Palette().size() > 256)
        throw EKelDibError("パレットの色数が多すぎます");
    if (&dib == &bmp)
        return;
    TKelDib out;
    CreateDIB(out, bmp.Width(), bmp.Height(), bits, false);
    if (Indexed(bits))
        SetDibPalette(out, bmp.Palette());
    for (int y = 0; y < bmp.Height(); ++y)
        std::memcpy(out.ScanLine(y), bmp.ScanLine(y), size_t(bmp.Stride()));
    out.SetMaskEnabled(dib.MaskEnabled());
    dib = std::move(out);
}

// Inverting works on each bit alone, so the byte order within the 64-bit word does not matter. The
// copies through v allow p to have any alignment. For n = 19 two words are inverted and then three
// single bytes.
void InvertBytes(uint8_t* p, size_t n) noexcept {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v = ~v;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i)
        p[i] = uint8_t(~p[i]);
}

// Changes the stored values and not the colour table: at 8 bits index 3 becomes 252, and the
// colour shown is whatever that entry holds.
void FlipBit(TKelDib& dib) {
    // The rows lie back to back (padding included), so the whole block is
    // inverted in one pass.
    const int h = dib.Height();
    if (h <= 0 || dib.Stride() <= 0)
        return;
    InvertBytes(dib.ScanLine(0), size_t(dib.Stride()) * size_t(h));
}

void MoveArea(TKelDib& dib, int offX, int offY) {
    const int w = dib.Width(), h = dib.Height();
    // The offsets are widened before abs, because the smallest int has no positive counterpart in
    // its own type.
    if (std::abs(int64_t(offX)) >= w || std::abs(int64_t(offY)) >= h) {
        dib.Clear(0xFF);
        return;
    }
    // The source has to be a copy, since the image is cleared next and then written over the area
    // still to be read.
    const TKelDib src = dib;
    const bool mask = dib.MaskEnabled() && dib.HasMaskData();
    dib.Clear(0xFF);
    for (int y = 0; y < h; ++y) {
        // Looks backwards from the target to the source: with offX = 3, column 5 takes its pixel
        // from column 2, and columns 0 to 2 have none.
        const int sy = y - offY;
        for (int x = 0; x < w; ++x) {
            const int sx = x - offX;
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            if (inside) // vacated pixels keep the 0xFF bytes
                SetPixels(dib, x, y, GetPixels(src, sx, sy));
            if (mask)
                dib.SetMaskData(x, y, inside && src.GetMaskData(sx, sy));
        }
    }
}

void DrawDib(const TKelDib& src, TKelDib& dst, int x, int y, TKelDibROP rop) {
    // The operations below combine stored values, which mean the same only at equal depth. For
    // indexed images these are indices: 5 or 2 selects entry 7, not a mixture of the two colours.
    if (src.BitCount() != dst.BitCount())
        throw EKelDibError("色数が異なります");
    for (int i = 0; i < src.Height(); ++i) {
        const int ty = y + i;
        if (ty < 0 || ty >= dst.Height())
            continue;
        for (int j = 0; j < src.Width(); ++j) {
            const int tx = x + j;
            // Clipped per pixel, so x and y may be negative or reach past the target; pixels
            // absent from src's mask leave the target untouched.
            if (tx < 0 || tx >= dst.Width() || !src.GetMaskData(j, i))
                continue;
            const uint32_t v = GetPixels(src, j, i);
            uint32_t out = v;
            switch (rop) {
            case TKelDibROP::ropAnd:
                out = GetPixels(dst, tx, ty) & v;
                break;
            case TKelDibROP::ropOR:
                out = GetPixels(dst, tx, ty) | v;
                break;
            case TKelDibROP::ropXOR:
                out = GetPixels(dst, tx, ty) ^ v;
                break;
            case TKelDibROP::ropNone:
                break;
            }
            SetPixels(dst, tx, ty, out);
        }
    }
}

TRgbTriple GetPixel_RGBTriple24(const TKelDib& dib, int x, int y) {
    if (dib.BitCount() != 24)
        throw EKelDibError("GetPixel Error");
    if (x < 0 || y < 0 || x >= dib.Width() || y >= dib.Height())
        return TRgbTriple{255, 255, 255};
    const uint8_t* p = dib.ScanLine(y) + size_t(x) * 3;
    return TRgbTriple{p[0], p[1], p[2]};
}

void SetPixel_RGBTriple24(TKelDib& dib, int x, int y, TRgbTriple c) {
    if (dib.BitCount() != 24)
        throw EKelDibError("GetPixel Error");
    if (x < 0 || y < 0 || x >= dib.Width() || y >= dib.Height())
        return;
    uint8_t* p = dib.ScanLine(y) + size_t(x) * 3;
    p[0] = c.rgbtBlue;
    p[1] = c.rgbtGreen;
    p[2] = c.rgbtRed;
}

// Goes through the 24-bit accessors, so two images of equal but other depth pass the first check
// and are refused at the first pixel that lies inside the target. An empty list of rectangles
// makes this a plain copy.
void BlendDib(const TKelDib& src, TKelDib& dst, const std::vector<gdi::TGdiRect>& rects, int x, int y,
              const TBlendTbl& table) {
    if (src.BitCount() != dst.BitCount())
        throw EKelDibError("色数が異なります");
    for (int i = 0; i < src.Height(); ++i) {
        const int ty = y + i;
        if (ty < 0 || ty >= dst.Height())
            continue;
        for (int j = 0; j < src.Width(); ++j) {
            const int tx = x + j;
            if (tx < 0 || tx >= dst.Width())
                continue;
            const TRgbTriple s = GetPixel_RGBTriple24(src, j, i);
            // Tested in the target's coordinates, with right and bottom exclusive, so adjoining
            // rectangles do not overlap. A pixel covered by several is still blended once.
            const bool inside = std::any_of(rects.begin(), rects.end(), [&](const gdi::TGdiRect& r) {
                return tx >= r.left && tx < r.right && ty >= r.top && ty < r.bottom;
            });
            if (!inside) {
                SetPixel_RGBTriple24(dst, tx, ty, s);
                continue;
            }
            const TRgbTriple d = GetPixel_RGBTriple24(dst, tx, ty);
            // The target's channel is the row of the table and the source's the column; the order
            // matters for tables that are not symmetric.
            SetPixel_RGBTriple24(dst, tx, ty,
                                 TRgbTriple{table[d.rgbtBlue][s.rgbtBlue], table[d.rgbtGreen][s.rgbtGreen],
                                            table[d.rgbtRed][s.rgbtRed]});
        }
    }
}

void BlendOnWhite(uint32_t rgba, uint8_t* bgr) noexcept {
    const int a = int(rgba >> 24);
    const auto mul = [](int v, int num) { return (v * num + 127) / 255; }; // MulDiv(v, num, 255)
    // White contributes exactly 255 - a and the channel at most a, so the sum stays within 255.
    // For alpha 128 a channel of 200 gives 127 + 100 = 227, and alpha 0 gives white whatever the
    // colour.
    const auto ch = [&](int c) { return uint8_t(std::min(255, mul(255, 255 - a) + mul(c, a))); };
    bgr[0] = ch(int((rgba >> 16) & 0xFF));
    bgr[1] = ch(int((rgba >> 8) & 0xFF));
    bgr[2] = ch(int(rgba & 0xFF));
}

std::vector<uint8_t> SaveDibToBytes(const TKelDib& dib) {
    if (dib.Empty())
        throw EKelDibError("ビットマップイメージがありません。");
    const uint32_t clr = TableCount(dib);
    const uint64_t p = uint64_t(clr) * 4;
    const uint64_t pixels = uint64_t(dib.Stride()) * uint64_t(dib.Height());
    std::vector<uint8_t> b;
    // 54 is the 14-byte file header plus the 40-byte info header. A 2 x 2 image of 24 bits has
    // rows of 8 bytes, so the file has 54 + 16 = 70 bytes.
    b.reserve(size_t(54 + p + pixels));
    Put16(b, 0x4D42);
    Put32(b, uint32_t(p + pixels + 54));
    Put32(b, 0);
    // Offset of the pixels from the start of the file: 54 without a table, 54 + 1024 = 1078 with
    // 256 entries.
    Put32(b, uint32_t(p + 54));
    PutInfoHeader(b, dib, clr);
    PutTable(b, dib, clr);
    for (int y = dib.Height() - 1; y >= 0; --y) {
        const uint8_t* row = dib.ScanLine(y);
        b.insert(b.end(), row, row + dib.Stride());
    }
    return b;
}

void SaveDibToStream(const TKelDib& dib, TStream& s) {
    // The bytes are complete before the stream is touched, so an empty image raises without
    // writing anything.
    const std::vector<uint8_t> b = SaveDibToBytes(dib);
    s.WriteBuffer(b.data(), int64_t(b.size()));
    // Cuts off what an overwritten, longer stream still held behind the image.
    s.SetSize(s.Position());
}

// Same content as SaveDibToBytes without the 14-byte file header, so the pixels are found from the
// header and the colour count alone.
std::vector<uint8_t> MakeClipboardDib(const TKelDib& dib) {
    if (dib.Empty())
        throw EKelDibError("ビットマップイメージがありません。");
    const uint32_t clr = TableCount(dib);
    std::vector<uint8_t> b;
    b.reserve(size_t(40 + 4 * uint64_t(clr) + uint64_t(dib.Stride()) * uint64_t(dib.Height())));
    PutInfoHeader(b, dib, clr);
    PutTable(b, dib, clr);
    for (int y = dib.Height() - 1; y >= 0; --y) {
        const uint8_t* row = dib.ScanLine(y);
        b.insert(b.end(), row, row + dib.Stride());
    }
    return b;
}

void LoadDibFromStream(TKelDib& dib, TStream& s) {
    // The offset in the file header counts from here, so a bitmap can be read from the middle of a
    // larger stream.
    const int64_t start = s.Position();
    if (BytesLeft(s) == 0) {
        dib = TKelDib();
        return;
    }
    uint8_t fh[14];
    s.ReadBuffer(fh, 14);
    if (Get16(fh) != 0x4D42)
        throw EKelDibError("ビットマップイメージが不正です");
    const uint32_t offBits = Get32(fh + 10);
    uint8_t ih[40];
    // The header's own length comes first and decides whether the other 36 bytes have the expected
    // layout.
    s.ReadBuffer(ih, 4);
    const uint32_t hdrSize = Get32(ih);
    if (hdrSize == 12)
        throw EKelDibError("OS/2形式のビットマップには対応していません");
    if (hdrSize < 40)
        throw EKelDibError("ビットマップイメージが不正です");
    s.ReadBuffer(ih + 4, 36);
    if (hdrSize > 40) {
        // Compared with what is left before seeking, so a length beyond the end is a read error
        // here.
        if (int64_t(hdrSize - 40) > BytesLeft(s))
            throw EReadError("Stream read error");
        s.Seek(int64_t(hdrSize - 40), soCurrent);
    }
    const int32_t width = int32_t(Get32(ih + 4));
    const int32_t height = int32_t(Get32(ih + 8));
    const int planes = Get16(ih + 12);
    const int bits = Get16(ih + 14);
    const uint32_t compression = Get32(ih + 16);
    uint32_t clrUsed = Get32(ih + 32);
    if (planes != 1)
        throw EKelDibError("ビットマップイメージが不正です");
    if (compression == 3)
        throw EKelDibError("16/32bit形式のビットフィールドには対応していません");
    if (compression != 0)
        throw EKelDibError("圧縮されたビットマップには対応していません");
    // A count of 0 stands for the full table of the depth: 256 entries at 8 bits, none at 24.
    if (clrUsed == 0)
        clrUsed = uint32_t(FullTable(bits));
    if (clrUsed > 256)
        throw EKelDibError("パレットの色数が多すぎます");
    // A table announced by a 24-bit image is read as well, to keep the position right, but its
    // colours are not used.
    if (int64_t(clrUsed) * 4 > BytesLeft(s))
        throw EReadError("Stream read error");
    std::vector<uint8_t> table(size_t(clrUsed) * 4);
    if (!table.empty())
        s.ReadBuffer(table.data(), int64_t(table.size()));
    // Size and depth checks before the pixels are allocated.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(width) * uint64_t(height) > DibPixelLimit())
        throw EKelDibError("[CreateDIB] 画像サイズエラー");
    if (!ValidDepth(bits))
        throw EKelDibError("[CreateDIB] " + std::to_string(bits) + "[bit]画像には対応していません");
    const int64_t stride = ((int64_t(width) * bits + 31) / 32) * 4;
    // A pixel offset behind the colour table leaves a gap to skip.
    const int64_t tableEnd = s.Position() - start;
    if (int64_t(offBits) > tableEnd) {
        if (int64_t(offBits) - tableEnd > BytesLeft(s))
            throw EReadError("Stream read error");
        s.Seek(int64_t(offBits) - tableEnd, soCurrent);
    }
    // The pixel data must be present in full before the image is allocated, so a short stream with
    // a large size in its header costs no memory for pixels.
    if (stride * height > BytesLeft(s))
        throw EReadError("Stream read error");
    TKelDib fresh;
    CreateDIB(fresh, width, height, bits, true);
    if (Indexed(bits)) {
        // Every index the pixels can hold has an entry: a shorter table is
        // filled up with black.
        std::vector<gdi::TRgbQuad> pal(std::max<size_t>(clrUsed, FullTable(bits)), gdi::TRgbQuad{0, 0, 0, 0});
        for (uint32_t i = 0; i < clrUsed; ++i)
            pal[i] = gdi::TRgbQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
        fresh.Palette() = std::move(pal);
    }
    // The stream holds the bottom row first, so filling from the last row upwards yields the
    // top-down order in memory.
    for (int y = height - 1; y >= 0; --y)
        s.ReadBuffer(fresh.ScanLine(y), stride);
    fresh.SetMaskEnabled(dib.MaskEnabled());
    dib = std::move(fresh);
}

void LoadDibFromBytes(TKelDib& dib, const uint8_t* data, size_t size) {
    TMemoryStream m(data, size);
    LoadDibFromStream(dib, m);
}

void DrawDC(const TKelDib& dib, gdi::TGdiDevice& dc, int x, int y, bool transparent,
            uint32_t transparentColor) {
    if (dib.Empty())
        return;
    const int w = dib.Width(), h = dib.Height();
    const bool useMask = dib.MaskEnabled() && dib.HasMaskData();
    // Devices draw colour values: images of other depths are drawn through
    // a 24-bit copy in their colours.
    TKelDib wide;
    // Points at the image itself or at the 24-bit copy, which is declared outside the branch so
    // that it lives until the device call.
    const TKelDib* shown = &dib;
    if (dib.BitCount() != 24 && dib.BitCount() != 32) {
        wide = TKelDib(w, h, 24);
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                wide.SetPixel(xx, yy, GetPixel_TColor(dib, xx, yy));
        shown = &wide;
    }
    // Drawing everything needs no mask; otherwise an existing mask in use takes precedence over
    // the transparent colour.
    if (!useMask && !transparent) {
        dc.DrawBitmap(x, y, *shown);
        return;
    }
    // One byte a pixel, without row padding, unlike the one-bit mask of the image. Presence is
    // decided on the original image, not on the copy.
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    bool any = false;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            bool present =
                useMask ? dib.GetMaskData(xx, yy) : GetPixel_TColor(dib, xx, yy) != transparentColor;
            mask[size_t(yy) * size_t(w) + size_t(xx)] = present ? 1 : 0;
            any = any || present;
        }
    if (any)
        dc.DrawBitmap(x, y, *shown, mask.data());
}

} // namespace kel
