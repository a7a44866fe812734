/*
 * Turns a string into a one-bit image and draws it at a 3D point with glBitmap. SetText rasterises
 * black text on white, then packs the black pixels into the bits that BitAt and glBitmap3d read.
 * The font takes effect in SetText, the alignment at each draw.
 */
#include "engine/glview/GLBitmapSup.h"

#include <GL/gl.h>

#include "platform/sys/Codec.h"

namespace kel {

TGLBitmapSup::TGLBitmapSup() : FTextBmp(1, 1, 24) {}

void TGLBitmapSup::SetText(const std::string& S, const gdi::TGdiRect& Margin) {
    FBits.clear();
    FWidth = FHeight = 0;
    gdi::TTextRasterizer* r = gdi::TextRasterizer();
    const std::u16string text = Utf8ToUtf16(S);
    const gdi::TGdiSize ext = r ? r->Extent(FFont, text) : gdi::TGdiSize{0, 0};
    const int w = ext.cx + (Margin.right - Margin.left), h = ext.cy + (Margin.bottom - Margin.top);
    // With no rasterizer or an empty area, the size stays 0 and the bits empty, so BitAt gives
    // false everywhere.
    if (!r || w <= 0 || h <= 0) {
        FTextBmp = gdi::TBitmap(1, 1, 24);
        FTextBmp.Fill(0xFFFFFF);
        return;
    }
    FTextBmp = gdi::TBitmap(w, h, 24);
    FTextBmp.Fill(0xFFFFFF);
    r->Draw(FTextBmp, Margin.left, Margin.top, 0x000000, FFont, text);
    FWidth = w;
    FHeight = h;
    const int stride = RowBytes();
    FBits.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        // glBitmap takes the rows bottom-up.
        std::uint8_t* row = FBits.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(stride);
        // Only pure black sets a bit; grey edge pixels are dropped. For x = 10 that is byte 1,
        // mask 0x20.
        for (int x = 0; x < w; ++x)
            if ((FTextBmp.Pixel(x, y) & 0xFFFFFF) == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
}

bool TGLBitmapSup::BitAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return false;
    const std::uint8_t* row =
        FBits.data() + static_cast<size_t>(FHeight - 1 - y) * static_cast<size_t>(RowBytes());
    return (row[x / 8] & (0x80u >> (x % 8))) != 0;
}

void TGLBitmapSup::glBitmap3d(double x, double y, double z) const {
    // glBitmap subtracts this origin from the raster position: right-aligned text ends at the
    // point, top-aligned text hangs below it.
    const float ox = FHAlign == glaLeft ? 0.0f : FHAlign == glaCenter ? FWidth / 2.0f : float(FWidth);
    const float oy = FVAlign == glaTop ? float(FHeight) : FVAlign == glaVCenter ? FHeight / 2.0f : 0.0f;
    // This also latches the current colour, so set glColor beforehand; a clipped point draws
    // nothing.
    glRasterPos3d(x, y, z);
    GLint align = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBitmap(FWidth, FHeight, ox, oy, 0, 0, FBits.empty() ? nullptr : FBits.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
}

} // namespace kel
