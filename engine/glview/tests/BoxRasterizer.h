#pragma once
// A text rasterizer for tests: every text a filled box of 6 x 10 pixels per
// character.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/TextRaster.h"

#include <string_view>

namespace kel::gltest {

class TBoxRasterizer : public gdi::TTextRasterizer {
public:
    gdi::TGdiSize Extent(const gdi::TTextFont&, std::u16string_view t) override {
        return {int(t.size()) * 6, 10};
    }
    void Draw(gdi::TBitmap& b, int x, int y, std::uint32_t color, const gdi::TTextFont&,
              std::u16string_view t) override {
        for (int yy = 0; yy < 10; ++yy)
            for (int xx = 0; xx < int(t.size()) * 6; ++xx)
                b.SetPixel(x + xx, y + yy, color);
    }
};

} // namespace kel::gltest
