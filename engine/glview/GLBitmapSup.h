#pragma once
// Text labels of the 3D views: a text rendered in a font into a 1-bit
// bitmap (through the installed text rasterizer) and drawn at a 3D
// position with glBitmap, aligned by its horizontal and vertical anchor.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TextRaster.h"

namespace kel {

enum TGLBitmapHAlign : std::uint8_t { glaLeft, glaCenter, glaRight };
enum TGLBitmapVAlign : std::uint8_t { glaTop, glaVCenter, glaBottom };

class TGLBitmapSup {
public:
    TGLBitmapSup();

    const gdi::TTextFont& Font() const noexcept { return FFont; }
    void SetFont(const gdi::TTextFont& f) { FFont = f; }
    TGLBitmapHAlign HAlign() const noexcept { return FHAlign; }
    void SetHAlign(TGLBitmapHAlign a) noexcept { FHAlign = a; }
    TGLBitmapVAlign VAlign() const noexcept { return FVAlign; }
    void SetVAlign(TGLBitmapVAlign a) noexcept { FVAlign = a; }

    // The text (UTF-8) in black on white, sized to its extent plus the
    // margin (right - left, bottom - top) and drawn at the margin's left and
    // top; then the 1-bit image: a bit set (most significant first) where
    // the text image is black. Without a rasterizer the images are empty.
    void SetText(const std::string& S) { SetText(S, gdi::TGdiRect{0, 0, 0, 0}); }
    void SetText(const std::string& S, const gdi::TGdiRect& Margin);
    // glRasterPos3d, then glBitmap with the anchor of the alignments (a
    // current context).
    void glBitmap3d(double x, double y, double z) const;

    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    // The 1-bit image, rows bottom-up, each padded to 4 bytes (glBitmap's
    // default unpack alignment).
    const std::vector<std::uint8_t>& Bits() const noexcept { return FBits; }
    int RowBytes() const noexcept { return ((FWidth + 31) / 32) * 4; }
    // Whether bit (x, y) is set, y counted from the top.
    bool BitAt(int x, int y) const;
    const gdi::TBitmap& TextBmp() const noexcept { return FTextBmp; }

private:
    gdi::TTextFont FFont;
    gdi::TBitmap FTextBmp;
    std::vector<std::uint8_t> FBits;
    int FWidth = 0, FHeight = 0;
    TGLBitmapHAlign FHAlign = glaLeft;
    TGLBitmapVAlign FVAlign = glaTop;
};

} // namespace kel
