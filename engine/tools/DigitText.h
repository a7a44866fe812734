#pragma once
// Numbers written as text figures: spot heights ("12.5", "H=12.5",
// "・12.5", "+7.25w") and coordinates ("x=100.5"). Texts are first mapped
// to half-width characters (full-width ASCII forms U+FF01..U+FF5E and the
// ideographic space to ASCII, kana to half-width katakana; the katakana
// middle dot U+30FB stays as it is, so that the middle-dot prefix is
// recognised), then
// matched case-insensitively against one of two patterns on PCRE2.
//
// TGetDigitText caches the result per figure for its whole life, whichever
// pattern asked first; callers make one reader per operation.
#include "engine/drawing/BrelFigure.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The text to half-width characters by the shared mapping (full-width ASCII
// forms, the ideographic space, katakana and hiragana), the katakana middle
// dot U+30FB kept as it is (UTF-8 in and out).
std::string DigitHalfWidth(std::string_view utf8);

// The text of a text figure (BREL_TEXT: its string; BREL_SXFTEXT: its
// 257-character field up to the first zero) as UTF-8; none for other figures.
std::optional<std::string> HeaderText(const THeader* h);

enum class TDigitPattern { Height, Coordinate };

// Reads a number from UTF-8 text by one pattern (no cache): the value when
// the whole text matches and converts.
std::optional<double> ReadDigitText(std::string_view utf8, TDigitPattern pattern);

class TGetDigitText {
public:
    TGetDigitText();
    ~TGetDigitText();
    TGetDigitText(const TGetDigitText&) = delete;
    TGetDigitText& operator=(const TGetDigitText&) = delete;

    // True exactly for text figures; IsDigit tells whether the text is a
    // number and AHeight is it (0 otherwise). Other figures leave the
    // out-arguments untouched.
    bool GetValueHZ(const THeader* lpHeader, bool& IsDigit, double& AHeight);
    bool GetValueXY(const THeader* lpHeader, bool& IsDigit, double& AHeight);
    int32_t CacheCount() const noexcept { return int32_t(FCount); }

private:
    // The cache: open addressing by figure address, linear probing, so that
    // a cached reading costs one probe of one array.
    struct TSlot {
        const THeader* Key = nullptr;
        double Value = 0; // NaN: the text is no number
    };
    bool GetValue(const THeader* h, TDigitPattern pattern, bool& IsDigit, double& AHeight);
    TSlot* Find(const THeader* h) noexcept;
    void Grow();
    std::vector<TSlot> FTextDic;
    size_t FCount = 0;
};

} // namespace kel
