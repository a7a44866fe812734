#pragma once
// Small routines shared by the engine: standard paper sizes, wheel zoom
// steps, line breaks of texts, alignment-element kind groups and tests on
// layer numbers and bits.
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

inline constexpr bool IsReservedLayer(int32_t n) noexcept {
    return n >= 4087 && n <= 4095;
}
inline constexpr bool NoCommonBits(uint32_t a, uint32_t b) noexcept {
    return (a & b) == 0;
}

} // namespace kel
