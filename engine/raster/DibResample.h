#pragma once
// The image of the raster subsystem and its resampling: a rectangle of a
// source image scaled by separate x and y factors and turned about its
// centre, shown in a display mode (gray, colour, single colour) at a
// brightness step on a black or white background; the shared gray and
// brightness tables; colour reads through a colour table.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <vector>

namespace kel {

using TKelDib = gdi::TBitmap;
using TKelPalette = std::vector<gdi::TRgbQuad>;

// Process-wide tables, built once and only read afterwards:
// WR[i] = Round(i x 76.521472), WG[i] = Round(i x 150.172416),
// WB[i] = Round(i x 29.306368); Bright[k][v] = v x k / 10 rounded to the
// nearest (halves up) for k = 0..10 (k = 10 keeps v); E5[i] = i x 255 div 31.
struct TDibTables {
    uint16_t WR[256], WG[256], WB[256];
    uint8_t Bright[11][256];
    uint8_t E5[32]; // 5-bit field to 8 bits: i x 255 div 31
};
const TDibTables& DibTables() noexcept;
// (WR[red] + WG[green] + WB[blue]) shr 8, at most 255.
uint8_t GrayValue(int red, int green, int blue) noexcept;

// The stored value of a pixel: the colour-table index at 1, 4 and 8 bits,
// the three 5-bit fields with red in bits 0-4 and blue in 10-14 at 16 bits
// (stored the other way round), the colour value (0x00BBGGRR) at 24 and 32
// bits. No range check.
uint32_t GetPixels(const TKelDib& dib, int x, int y);
// A pixel's colour in colour-table order (blue in the low byte, top byte
// 0); white outside the image. Indexed pixels look up pal, or the image's
// own colour table when pal is null (black past the table's end).
uint32_t GetPixel_RGBQuad(const TKelDib& dib, int x, int y, const TKelPalette* pal = nullptr);
// The same colour as a colour value (red in the low byte).
uint32_t GetPixel_TColor(const TKelDib& dib, int x, int y, const TKelPalette* pal = nullptr);

// True when sampling about 10 x 10 pixels finds only near-black (all
// channels <= 16) and near-white (all >= 239) pixels, and both.
bool IsBlackAndWhite(const TKelDib& dib);
// count flags of which min(validLine, count) are set, spread evenly from
// entry 0 (5, 3 gives set, clear, set, clear, set).
std::vector<uint8_t> MakeYTBL(int count, int validLine);
// The integer mean colour (a colour value) of the pixels (k, j) with
// X <= k <= mx, Y <= j <= my whose flags cntTbl[k - X] and cntTbl[j - Y]
// are set; pixel (X, Y) when none is.
uint32_t GetPixelAvg_24(const TKelDib& dib, int X, int Y, int mx, int my, const std::vector<uint8_t>& cntTbl,
                        const TKelPalette* pal);

// Size of the whole resampled image of a width x height source.
void GetMagSize(int& W, int& H, int width, int height, double bai_x, double bai_y, double sinValue,
                double cosValue);

// The first count colour-table entries become their gray value g in all
// three channels, or 255 - g when inverse.
void MakeGrayscalPalette(TKelDib& dib, int count, bool inverse);
// Entry 0 the base colour, entry 1 black when inverse, white otherwise.
void InitPalette_MonoColor2(TKelDib& dib, gdi::TRgbQuad base, bool inverse);

// Prepares the colour table and the background of a freshly made
// destination: 16 and 24 bits are filled white (bkcolor != 0) or black;
// indexed destinations get the colour table of the mode, the inversion and
// the brightness, and are filled with the entry nearest to the background.
// An averaging destination that is indexed (one the caller made itself;
// MagRedTurnDib_Rect makes 24 bits) gets 16 shades of the single colour in
// mode 2, else 16 grays.
void InitDibInfo_TurnDib(TKelDib& dst, bool avgPix, bool inverse, int bkcolor, int grayscale, int brightIdx,
                         uint32_t monoColor);

// Computes bmpRect of the whole resampled image of org into dst (which has
// the rectangle's size): factors ratio_x, ratio_y (below 1 reduces, then
// n x n pixels are averaged into a 24-bit result), a turn given by its sine
// and cosine, the background bkcolor (0 black, else white), the mode
// grayscale (0 gray, 2 single colour monoColor, else colour), the
// brightness step 0..10 (10 unchanged). A black-and-white source on a black
// background is shown inverted unless in single colour. Pixels whose
// source position falls outside org keep the background and turn
// transparent in dst's mask. With initalize dst is made anew first (org's
// depth and colour table, or 24 bits when averaging).
void MagRedTurnDib_Rect(TKelDib& dst, const TKelDib& org, double ratio_x, double ratio_y, double sinsg,
                        double cossg, int bkcolor, int grayscale, int brightIdx, uint32_t monoColor,
                        const gdi::TGdiRect& bmpRect, bool initalize);
// The part of bmpRect inside the whole resampled image of org; when it is
// not empty, dst receives bmpRect as MagRedTurnDib_Rect makes it, otherwise
// dst is left alone.
gdi::TGdiRect GetDibArea(const TKelDib& org, TKelDib& dst, const gdi::TGdiRect& bmpRect, double bai_x,
                         double bai_y, double sinValue, double cosValue, int bkColor, int grayscale,
                         int brightIdx, uint32_t monoColor, bool initalize);

} // namespace kel
