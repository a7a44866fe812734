#pragma once
// The image of the raster subsystem (TKelDib, a gdi::TBitmap: rows held
// top-down with the Windows row stride, a colour table for 1, 4 and 8
// bits, an optional one-bit mask) and the operations every codec and every
// placed raster uses on it: checked creation, colour tables, pixel access
// at 1, 4, 8, 16 and 24 bits, copies, shifts, masks, drawing on a device,
// and its own BMP stream and packed-DIB (clipboard) forms.
//
// Creating: CreateDIB checks the size (positive, within the pixel limit)
// and the depth before anything is freed, so a refused size leaves the
// image as it was, and a new image is always zero-filled: a short strip or
// a stopped thumbnail never shows stale memory. 16-bit pixels are words of
// three 5-bit fields, blue in bits 0-4, green 5-9, red 10-14.
//
// BMP stream: LoadDibFromStream reads a fresh image and takes it only when
// the whole image was read; colour tables longer than 256 entries, top-down
// and compressed images are refused with the messages of the image class.
#include "core/base/Stream.h"
#include "engine/raster/DibResample.h"
#include "platform/gdi/GdiColors.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/KelError.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

// Errors of the image class and of its BMP form.
class EKelDibError : public EReadError {
public:
    using EReadError::EReadError;
};

// Pixel limit of a new image (width x height); a process-wide setting,
// 512 Mi pixels unless changed. SetDibPixelLimit(0) restores the default.
uint64_t DibPixelLimit() noexcept;
void SetDibPixelLimit(uint64_t pixels) noexcept;

// The block layout of an image of the original class: row bytes, bytes a
// block (at most 512 KiB, or one row when a row is longer), rows a block
// and the number of blocks. Blocks hold rows from the bottom up. Drawing
// and the stream forms work block by block.
struct TDibBlockLayout {
    int64_t LineSize = 0;
    int64_t BlkSize = 0;
    int64_t LPB = 0;
    int64_t Blocks = 0;
};
TDibBlockLayout DibBlockLayout(int width, int height, int bitCount) noexcept;

// A new zero-filled width x height image of bitCount bits (1, 4, 8, 16 or
// 24). Refused before anything changes: a size of 0 or less, or above the
// pixel limit, raises "[CreateDIB] 画像サイズエラー"; another depth
// "[CreateDIB] %d[bit]画像には対応していません". With initialize the
// colour table is entry 0 black, all others white; without it the table
// keeps the entries it had (as far as the new depth has room).
void CreateDIB(TKelDib& dib, int width, int height, int bitCount, bool initialize = true);

// Colour tables (the depth is the image's; the storage is not rebuilt):
// 256 grays; 16 grays MulDiv(255, i, 15) (reversed when inverse); 16
// shades of a base colour towards black (towards white when inverse).
void InitPalette_Grayscale256(TKelDib& dib);
void InitPalette_Grayscale16(TKelDib& dib, bool inverse);
void InitPalette_MonoColor16(TKelDib& dib, gdi::TRgbQuad base, bool inverse);
// The colour table from outside entries: more than 256 are refused with
// "パレットの色数が多すぎます" (the table has room for 256).
void SetDibPalette(TKelDib& dib, const std::vector<gdi::TRgbQuad>& entries);

// Logical palettes: the colour table of an indexed image (1, 4, 8 bits)
// as a palette of its entries (version 0x300, flags 0); none for other
// depths or an empty table. The handle belongs to the caller. No device of
// this system has a system palette, so 16-entry tables are taken as they
// are.
gdi::TLogPalette CreateLogPalette(const TKelDib& dib);
struct TKelPaletteDeleter {
    void operator()(gdi::TGdiPalette* p) const noexcept { gdi::DeletePalette(p); }
};
using TKelPaletteHandle = std::unique_ptr<gdi::TGdiPalette, TKelPaletteDeleter>;
TKelPaletteHandle CreateHPalette(const TKelDib& dib);
// The palette's entries become the colour table (reserved bytes 0), its
// entry count the number of colours; no palette leaves an empty table.
// More than 256 entries are refused with "パレットの色数が多すぎます"
// before anything changes.
void SetPalette(TKelDib& dib, gdi::HPALETTE palette);

// The stored value as GetPixels gives it, written back: the bit set for a
// non-zero value at 1 bit, the low nibble at 4, the low byte at 8, the
// three 5-bit fields (red in bits 0-4) at 16, a colour value at 24.
void SetPixels(TKelDib& dib, int x, int y, uint32_t value);
// 5-bit field to 8 bits: i x 255 div 31.
uint8_t Expand5(int field) noexcept;
// The mean colour value of the pixels (x, y), (x+1, y), (x, y+1),
// (x+1, y+1) inside the image.
uint32_t GetPixel_Avg(const TKelDib& dib, int x, int y, const TKelPalette* pal = nullptr);

// Copies pixels, colour table and size (not the mask).
void DibCopy(TKelDib& dst, const TKelDib& src);
// A 1-bit image of src's size: set where the 16 x 16 Bayer threshold is
// below the pixel's gray value (a 1-bit source is copied).
void DibCopy_Bayer(TKelDib& dst, const TKelDib& src);
// The Bayer threshold matrix M[y][x], values 0..255.
const uint8_t (&BayerMatrix())[16][16];
// The mask bytes of src into dst when both have the same width and height:
// a mask made in src is copied (dst's made first when missing), none in
// src drops dst's. Whether the mask is in use is not changed. Images of
// different sizes are left as they are.
void CopyMask(TKelDib& dst, const TKelDib& src);
// The image into a bitmap of its size and depth: 1, 4 and 8 bits with the
// colour table (as CreateHPalette gives it), 24 bits as they are; another
// depth raises "未知のBitCount" and leaves the bitmap unchanged. Every row
// is copied; the bitmap's mask buffer is dropped.
void CopyToBmp(const TKelDib& dib, gdi::TBitmap& bmp);
// A bitmap of 1, 4, 8 or 24 bits into the image (rows, and for 1, 4 and 8
// bits the colour table as SetPalette takes it); another depth raises
// "対応していないPixelFormat", an empty bitmap the size error of CreateDIB,
// a table of more than 256 entries "パレットの色数が多すぎます"; on a
// refusal the image keeps its content.
void CopyFromBmp(TKelDib& dib, const gdi::TBitmap& bmp);
// Inverts every byte of every row.
void FlipBit(TKelDib& dib);
// Every bit of n bytes at p inverted, eight bytes at a time.
void InvertBytes(uint8_t* p, size_t n) noexcept;
// Shifts the content offX columns right and offY rows down; vacated pixels
// become 0xFF bytes (white) and transparent in the mask.
void MoveArea(TKelDib& dib, int offX, int offY);

enum class TKelDibROP { ropNone, ropAnd, ropOR, ropXOR };
// Writes the present pixels of src into dst at (x, y), combined by rop.
// Both must have the same depth, else "色数が異なります".
void DrawDib(const TKelDib& src, TKelDib& dst, int x, int y, TKelDibROP rop);
// 24-bit pixels as blue, green, red bytes: white outside the image (the
// setter does nothing there); other depths raise "GetPixel Error".
struct TRgbTriple {
    uint8_t rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};
TRgbTriple GetPixel_RGBTriple24(const TKelDib& dib, int x, int y);
void SetPixel_RGBTriple24(TKelDib& dib, int x, int y, TRgbTriple c);
// Blends the 24-bit src into dst at (x, y): inside any of the rectangles
// (left, top inclusive; in dst's pixels) each channel becomes
// table[dst channel][src channel], elsewhere src is copied. Both must have
// the same depth, else "色数が異なります".
using TBlendTbl = uint8_t[256][256];
void BlendDib(const TKelDib& src, TKelDib& dst, const std::vector<gdi::TGdiRect>& rects, int x, int y,
              const TBlendTbl& table);
// One pixel red | green << 8 | blue << 16 | alpha << 24 composited onto
// white into bgr[0..2].
void BlendOnWhite(uint32_t rgba, uint8_t* bgr) noexcept;

// The BMP form: file header, 40-byte info header, the colour table (the
// table's entries for 1, 4 and 8 bits, none otherwise), rows bottom-up.
// An empty image raises "ビットマップイメージがありません。".
void SaveDibToStream(const TKelDib& dib, TStream& s);
std::vector<uint8_t> SaveDibToBytes(const TKelDib& dib);
// Reads the BMP form at the stream's position. An empty stream gives an
// empty image. Refusals (the image keeps its old content): no "BM" or
// planes other than 1 "ビットマップイメージが不正です"; the OS/2 header
// "OS/2形式のビットマップには対応していません"; bit fields
// "16/32bit形式のビットフィールドには対応していません"; other compressions
// "圧縮されたビットマップには対応していません"; more than 256 colours
// "パレットの色数が多すぎます"; the size and depth errors of CreateDIB
// (a negative height is one); a short stream the stream's read error. A
// pixel offset behind the colour table is honoured.
void LoadDibFromStream(TKelDib& dib, TStream& s);
void LoadDibFromBytes(TKelDib& dib, const uint8_t* data, size_t size);
// The packed DIB of the clipboard: info header, colour table, rows.
std::vector<uint8_t> MakeClipboardDib(const TKelDib& dib);

// Draws the image with its top-left pixel at (x, y): with the mask in use
// only present pixels (nothing when none is present); otherwise, with
// transparent set, every pixel but those of transparentColor (a colour
// value); otherwise all. Indexed and 16-bit images go to the device in
// their colours (as a 24-bit copy).
void DrawDC(const TKelDib& dib, gdi::TGdiDevice& dc, int x, int y, bool transparent = false,
            uint32_t transparentColor = 0);

} // namespace kel
