#pragma once
// Drawing texts into bitmaps without a device at hand. Logic code asks the
// installed rasterizer; a toolkit backend installs one at start-up (the Qt
// backend in platform/gdi/qt), and tests may install their own.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"

#include <memory>
#include <string>
#include <string_view>

namespace kel::gdi {

struct TTextFont {
    std::string Name; // face name, UTF-8
    int SizePt = 10;  // point size at 96 dpi
    bool Bold = false;
};

class TTextRasterizer {
public:
    virtual ~TTextRasterizer() = default;
    // Pixel extent of the text in the font.
    virtual TGdiSize Extent(const TTextFont& font, std::u16string_view text) = 0;
    // Draws the text with a transparent background, its top-left cell
    // corner at (x, y), in a colour value (0x00BBGGRR), into a 24-bit bitmap.
    virtual void Draw(TBitmap& bmp, int x, int y, std::uint32_t color, const TTextFont& font,
                      std::u16string_view text) = 0;
};

// The installed rasterizer (null when none).
TTextRasterizer* TextRasterizer();
// Installs a rasterizer (null removes it); returns the one before.
std::shared_ptr<TTextRasterizer> SetTextRasterizer(std::shared_ptr<TTextRasterizer> r);

} // namespace kel::gdi
