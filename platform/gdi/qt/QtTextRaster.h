#pragma once
// The Qt text rasterizer of the device layer: measures and draws texts with
// Qt's fonts (face names through the face-name map) into bitmaps.
#include "platform/gdi/TextRaster.h"

namespace kel::gdi {

class TQtTextRasterizer final : public TTextRasterizer {
public:
    TGdiSize Extent(const TTextFont& font, std::u16string_view text) override;
    void Draw(TBitmap& bmp, int x, int y, std::uint32_t color, const TTextFont& font,
              std::u16string_view text) override;
};

// Installs the Qt rasterizer once a GUI application runs; returns whether it did.
bool InstallQtTextRasterizer();

} // namespace kel::gdi
