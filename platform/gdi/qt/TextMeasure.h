#pragma once
// Measuring texts for a font without a device at hand: the extents a text
// takes when drawn in a face at a given character height.
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <string_view>

namespace kel::gdi {

// Font style bits of the measuring functions.
enum : std::uint32_t {
    kTextBold = 1,
    kTextItalic = 2,
    kTextUnderline = 4,
    kTextStrikeOut = 8,
};

// Width and height in pixels of text drawn in the face fontName (UTF-8) at a
// character height (not cell height) of heightPx pixels with the style
// bits. A height of 0 or less measures nothing (0 x 0). Without a running
// GUI application the simple metric of the recording device is used.
TGdiSize TextExtentPx(std::string_view fontName, std::u16string_view text, int heightPx, std::uint32_t style);

// Measures text at 256 pixels and scales both extents by height / 256, so
// that width and textHeight come in the unit of height.
void TextSizeMM(std::string_view fontName, std::u16string_view text, double height, double& width,
                double& textHeight);

} // namespace kel::gdi
