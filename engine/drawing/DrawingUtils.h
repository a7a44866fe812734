#pragma once
// Small routines shared by the engine: standard paper sizes, wheel zoom
// steps, screen constants, colour conversions, line breaks of texts,
// alignment-element kind groups, moving a block's last figure, the line
// style of a plotting context, the output information record, tests on
// layer numbers and bits, and this library's path.
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/gdi/GdiColors.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <string_view>

namespace kel {

struct TPaperSize {
    int32_t Short = 0, Long = 0; // millimetres
};

// "A4", "b5", "A-1": short and long side; 0 x 0 for a name of one character
// or less or another series letter. EConvertError when the number after the
// letter (blanks trimmed) is not an integer.
TPaperSize PaperSizeFromName(std::string_view name);
// Paper n of the A (true) or B series, n from -9 to 9.
TPaperSize PaperSizeOf(bool seriesA, int32_t n);
// The smallest paper of the series whose short side holds min(a, b): the
// sides (paper short side, max(long, paper long side)) in the order of the
// inputs; false with (a, b) when none fits.
bool SmallestFittingPaper(bool seriesA, int32_t a, int32_t b, int32_t& outA, int32_t& outB);

struct TWheelInfo {
    int32_t WheelMode = 0;
    int32_t ZoomMode = 0;
    uint16_t ZoomPitch = 0;
    uint8_t ZoomRatio = 0;
};
int32_t WheelZoomIn(const TWheelInfo& w, int32_t value);
int32_t WheelZoomOut(const TWheelInfo& w, int32_t value);

// Resolution of the screen: dots per inch, pixels per millimetre
// (dpi x 0.03937007874015748) and millimetres per pixel (its inverse, 0 for
// a dpi that is not positive).
struct TScreenConstants {
    int32_t Dpi = 0;
    double PixPerMM = 0;
    double MMPerPix = 0;
};
TScreenConstants ScreenConstantsOf(int32_t dpi) noexcept;
// The screen's horizontal resolution as the host reports it; 96 without a
// source. The constants are taken once, at their first use, so a host sets
// its source before.
using TScreenDpiSource = int32_t (*)();
void SetScreenDpiSource(TScreenDpiSource source) noexcept;
const TScreenConstants& ScreenConstants();

// The colour of a colour number as colour mode 64 gives it, whatever the
// current mode (which is restored, with its fixed colour).
gdi::TColorRef ColorNoToRGBInColorMode(int32_t no);
// Bits 16..23, 8..15 and 0..7 of a 24-bit value (the red, green and blue
// of an RRGGBB text).
void Color24ToBytes(uint32_t value, uint8_t (&bytes)[3]) noexcept;
// A Windows colour (bit 31 set: the system colour of its low byte) as
// 0xRRGGBB.
uint32_t WinColorToRRGGBB(uint32_t color) noexcept;

// Every CR LF, lone CR and lone LF becomes CR LF (crlf) or LF; double-byte
// characters are copied whole.
AnsiString NormalizeLineBreaks(const AnsiString& text, bool crlf);
// The text before the first line break and the text after it.
void SplitFirstLine(const AnsiString& text, AnsiString& first, AnsiString& rest);

// Element kinds 7, 8, 11, 12 (first curve group) and 9, 10, 13, 14.
bool IsFirstCurveGroup(int32_t kind) noexcept;
bool IsSecondCurveGroup(int32_t kind) noexcept;
// 7->9, 8->10, 11->13, 12->14; other kinds unchanged.
int32_t ToSecondCurveGroup(int32_t kind) noexcept;

// When prev is the figure just before the block's last one, differs from
// target and target is not the last figure: the last figure is unlinked
// from the end and linked in after target (at the head for a null target),
// and prev becomes the last. Otherwise nothing changes.
void MoveLastFigure(TBlock* block, THeader* prev, THeader* target) noexcept;

// The plotting context's line style and pen for a line style (or none) in
// a colour: with a style and weights, its weight mode, pattern and line
// weight; with a style without weights, its pattern as a plain pattern and
// width 1; without a style, a solid line of width 1.
void SetLineStyleToContext(TMgrCtrl* ctl, const TSetLine* style, uint32_t color, bool weights);

// All fields zero, colour mode 64 and transparent texts.
void InitBrelOutInfo(TBrelOutInfo& info) noexcept;

// The full path of this library's file in the system code page, at most
// 259 bytes (never cut inside a double-byte character); empty when it is
// not known.
AnsiString LibraryFilePath();

inline constexpr bool IsReservedLayer(int32_t n) noexcept {
    return n >= 4087 && n <= 4095;
}
inline constexpr bool NoCommonBits(uint32_t a, uint32_t b) noexcept {
    return (a & b) == 0;
}

} // namespace kel
