#pragma once
// East Asian Width classes and display widths of text. Our own range
// tables (characters assigned in Unicode 5.0), independent of the OS.
// A character takes two display columns when its class is Fullwidth, Wide
// or Ambiguous, one otherwise; a surrogate pair is one character.
#include <cstdint>
#include <string_view>

namespace kel {

enum TEastAsianWidth : uint8_t { eaFullwidth, eaHalfwidth, eaWide, eaNarrow, eaNeutral, eaAmbiguous };

TEastAsianWidth EastAsianWidthOf(char32_t cp) noexcept;
bool IsWideChar(char32_t cp) noexcept;

// Display columns of UTF-16 text (at most Length units; -1: all of it).
int TextDisplayWidth(std::u16string_view text, int64_t Length = -1) noexcept;
// Display columns of UTF-8 text.
int TextDisplayWidth(std::string_view utf8) noexcept;

} // namespace kel
