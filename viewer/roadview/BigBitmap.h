#pragma once
// A picture larger than one bitmap may be: a stack of full-width strips of
// at most 8 MiB of pixels each, drawn on through a canvas in whole-picture
// coordinates that runs every call on each strip, and written and read as
// one BMP image.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/KelError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class EBigBitmapError : public EKelError {
public:
    using EKelError::EKelError;
};
class EInvalidGraphic : public EKelError {
public:
    using EKelError::EKelError;
};

enum class TBigBitmapPixelFormat { bbpf1bit, bbpf4bit, bbpf8bit, bbpf24bit };
int GetPixelBits(TBigBitmapPixelFormat f);
TBigBitmapPixelFormat PixelBitsToBBPixelFormat(int bits);

// Pixel bytes of one strip at most.
constexpr std::size_t kBigBitmapStripBytes = 8388608;
// Row bytes from this size on are refused.
constexpr int kBigBitmapMaxRowBytes = 65280;

// The drawing device of one strip (its pixel (0, 0) the strip's top left),
// drawing straight into the strip's pixels. The UI installs the toolkit's.
using TStripDeviceFactory = std::function<std::unique_ptr<gdi::TGdiDevice>(gdi::TBitmap& strip)>;
void SetStripDeviceFactory(TStripDeviceFactory factory);
// The reduction factor of banding for a destination side d of an image side
// (small: the side up to which no reduction is made).
int BandingReduction(int d, int image, bool preview, int small);
// A device over any 24-bit bitmap from the installed factory; null without one.
std::unique_ptr<gdi::TGdiDevice> MakeBitmapDevice(gdi::TBitmap& bmp);

class TBigBitmap;

enum class TBigBitmapDrawMode { dmUseOriginalDraw, dmUseBanding };

// Copy modes (raster operations of source, brush pattern and destination).
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;
// The colour value a raster operation gives for pattern P, source S and
// destination D (each 0x00BBGGRR), bit by bit.
gdi::TColorRef RasterOp(std::uint32_t rop, gdi::TColorRef P, gdi::TColorRef S, gdi::TColorRef D) noexcept;

// Drawing on the whole picture: each call runs on every strip with the
// picture's coordinates moved up by the strip's top, so each strip receives
// the part that falls on it (pictures of 1, 4 and 8 bits are drawn through
// a 24-bit copy of a band of rows, the changed pixels mapped back to the
// nearest palette entry). Bitmap copies, pixels and rectangle fills are
// done on the picture's pixels directly, through the clip region; copies
// also through the copy mode.
class TBigBitmapCanvas {
public:
    explicit TBigBitmapCanvas(TBigBitmap& owner);

    gdi::TColorRef BrushColor() const noexcept { return FBrushColor; }
    void SetBrushColor(gdi::TColorRef c) noexcept { FBrushColor = c; }
    void SetPen(int style, int width, gdi::TColorRef color);
    void SetFont(const gdi::TLogFontA& font);
    void SetTextColor(gdi::TColorRef c) noexcept { FTextColor = c; }
    void SetBkMode(int mode) noexcept { FBkMode = mode; }
    // The clip region in picture coordinates (nil: none); the canvas keeps
    // its own reference.
    void SetClipRgn(gdi::TGdiRef<gdi::TGdiRegion> rgn) { FClipRgn = std::move(rgn); }
    gdi::TGdiRegion* ClipRgn() const noexcept { return FClipRgn.get(); }
    // Raster operation of Draw, StretchDraw and CopyRect (default SRCCOPY).
    std::uint32_t CopyMode() const noexcept { return FCopyMode; }
    void SetCopyMode(std::uint32_t rop) noexcept { FCopyMode = rop; }
    // Options of TextOut and TextRect (ETO_OPAQUE fills the text's
    // rectangle with the brush colour).
    std::uint32_t TextFlags() const noexcept { return FTextFlags; }
    void SetTextFlags(std::uint32_t flags) noexcept { FTextFlags = flags; }

    // The bitmap's top-left pixel at (X, Y), cut to the picture.
    void Draw(int X, int Y, const gdi::TBitmap& bmp);
    void FillRect(const gdi::TGdiRect& rc);
    // -1 outside the picture.
    gdi::TColorRef GetPixel(int X, int Y) const;
    void SetPixel(int X, int Y, gdi::TColorRef color);

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    // The ellipse's part cut off by the line from the start radial's point
    // to the end radial's (counter-clockwise), filled and outlined.
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void FrameRect(const gdi::TGdiRect& rc);
    // The dotted focus frame, drawn by inverting: drawn twice it is gone.
    void DrawFocusRect(const gdi::TGdiRect& rc);
    void Polyline(const std::vector<gdi::TGdiPoint>& pts);
    void Polygon(const std::vector<gdi::TGdiPoint>& pts);
    // Cubic curves: a start point and three points per curve (other counts
    // draw nothing). The To form starts at the pen and leaves it at the end.
    void PolyBezier(const std::vector<gdi::TGdiPoint>& pts);
    void PolyBezierTo(const std::vector<gdi::TGdiPoint>& pts);
    void TextOut(int X, int Y, const std::u16string& text);
    gdi::TGdiSize TextExtent(const std::u16string& text);
    void Rectangle(const gdi::TGdiRect& rc) { Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
    void Ellipse(const gdi::TGdiRect& rc) { Ellipse(rc.left, rc.top, rc.right, rc.bottom); }
    // The text at (X, Y) cut to the rectangle.
    void TextRect(const gdi::TGdiRect& rc, int X, int Y, const std::u16string& text);

    // The bitmap scaled into the rectangle, nearest pixel; a reversed
    // rectangle mirrors it.
    void StretchDraw(const gdi::TGdiRect& rc, const gdi::TBitmap& bmp);
    // The source rectangle of another big picture, or of the pixels of an
    // ordinary canvas, onto the destination rectangle (a source side of 0
    // counts as 1), nearest pixel, cut to the destination rectangle.
    void CopyRect(const gdi::TGdiRect& dest, const TBigBitmap& source, const gdi::TGdiRect& src);
    void CopyRect(const gdi::TGdiRect& dest, const gdi::TBitmap& source, const gdi::TGdiRect& src);
    // As CopyRect from a bitmap, the pixels of the colour replaced by the brush.
    void BrushCopy(const gdi::TGdiRect& dest, const gdi::TBitmap& bmp, const gdi::TGdiRect& src,
                   gdi::TColorRef colour);
    // Fills with the brush colour from (X, Y): FLOODFILLBORDER (0) up to
    // the colour, FLOODFILLSURFACE (1) over the colour. The fill runs over
    // the whole picture, across strip borders.
    void FloodFill(int X, int Y, gdi::TColorRef color, int style);

private:
    // Runs f(device, top) on a device over every strip (or band of a strip)
    // whose first row is picture row top.
    void OnEveryStrip(const std::function<void(gdi::TGdiDevice&, int)>& f);
    // Source pixels laid by the linear map that takes src onto dest, written
    // through the copy mode within the destination rectangle.
    void CopyMapped(const gdi::TGdiRect& dest, int w, int h, const gdi::TGdiRect& src, std::uint32_t rop,
                    const std::function<gdi::TColorRef(int, int)>& source);

    TBigBitmap& FOwner;
    gdi::TColorRef FBrushColor = 0xFFFFFF;
    gdi::TGdiRef<gdi::TGdiPen> FPen;
    gdi::TGdiRef<gdi::TGdiFont> FFont;
    gdi::TGdiRef<gdi::TGdiRegion> FClipRgn;
    gdi::TColorRef FTextColor = 0;
    int FBkMode = 2; // OPAQUE
    std::uint32_t FCopyMode = SRCCOPY;
    std::uint32_t FTextFlags = 0;
    gdi::TGdiPoint FPenPos{0, 0};
};

class TBigBitmap {
public:
    TBigBitmap();
    ~TBigBitmap();
    TBigBitmap(const TBigBitmap&) = delete;
    TBigBitmap& operator=(const TBigBitmap&) = delete;

    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    bool Empty() const noexcept { return FWidth == 0 || FHeight == 0; }
    TBigBitmapPixelFormat PixelFormat() const noexcept { return FPixelFormat; }
    // New strips, filled with the canvas brush; raises "TBigBitmap.SetBitmaps: ..."
    // for a negative size or a row of 65,280 bytes or more (the old strips stay).
    void SetBitmaps(int width, int height, TBigBitmapPixelFormat format);
    void SetWidth(int w) { SetBitmaps(w, FHeight, FPixelFormat); }
    void SetHeight(int h) { SetBitmaps(FWidth, h, FPixelFormat); }
    void SetPixelFormat(TBigBitmapPixelFormat f) { SetBitmaps(FWidth, FHeight, f); }

    int StripCount() const noexcept { return static_cast<int>(FBitmaps.size()); }
    // Rows of every strip but the last (0 without strips).
    int StripHeight() const noexcept { return FBitmaps.empty() ? 0 : FBitmaps.front()->Height(); }
    gdi::TBitmap& Strip(int i) { return *FBitmaps.at(static_cast<std::size_t>(i)); }
    const gdi::TBitmap& Strip(int i) const { return *FBitmaps.at(static_cast<std::size_t>(i)); }
    std::uint8_t* Scanline(int index);
    const std::uint8_t* Scanline(int index) const { return const_cast<TBigBitmap*>(this)->Scanline(index); }
    int RowBytes() const noexcept { return gdi::TBitmap::StrideOf(FWidth, GetPixelBits(FPixelFormat)); }
    TBigBitmapCanvas& Canvas() noexcept { return FCanvas; }
    // The colour table of the first strip (none for 24 bits); a new one goes
    // to every strip. Pictures of 1, 4 and 8 bits start with black and white,
    // the 16 standard colours, and those followed by a 6 x 6 x 6 colour cube
    // and 24 greys.
    std::vector<gdi::TRgbQuad> Palette() const;
    void SetPalette(const std::vector<gdi::TRgbQuad>& palette);
    TBigBitmapDrawMode DrawMode() const noexcept { return FDrawMode; }
    void SetDrawMode(TBigBitmapDrawMode m) noexcept { FDrawMode = m; }
    bool Preview() const noexcept { return FPreview; }
    void SetPreview(bool p) noexcept { FPreview = p; }

    // The BMP image: 14 + 40 header bytes, the colour table of the first
    // strip, bottom-up rows; nothing for an empty picture.
    std::uint64_t StreamSize() const;
    std::vector<std::uint8_t> SaveToBytes() const;
    // Hands the image out in pieces (headers, then rows bottom-up).
    void SaveToSink(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const;
    // Writes the image through a temporary beside the file; an empty picture
    // gives an empty file.
    void SaveToFile(const std::string& fileName) const;
    // Reads a BMP image (RLE, bit-field and core-header images converted);
    // the strips are replaced only when the whole image was read.
    void LoadFromBytes(const std::uint8_t* data, std::size_t size);
    // A clipboard DIB block: header, colour table and rows, no file header.
    void LoadFromClipboardFormat(const std::uint8_t* block, std::size_t size);
    std::vector<std::uint8_t> SaveToClipboardFormat() const;
    // The whole picture as one ordinary bitmap.
    void AssignTo(gdi::TBitmap& bmp) const;
    // Draws the picture scaled into the rectangle of another device (a
    // reversed rectangle mirrors it). Original draw: each strip stretched
    // into its band of the rectangle. Banding: the device rectangle covered
    // in blocks through a work bitmap of at most 1024 x 1024, each work
    // pixel the nearest picture pixel, the work bitmap stretched by the
    // reduction factors (1, 2 or 4) onto the block.
    void DrawOn(gdi::TGdiDevice& dc, const gdi::TGdiRect& rc) const;

private:
    void TakeStrips(std::vector<std::unique_ptr<gdi::TBitmap>>&& strips, int w, int h,
                    TBigBitmapPixelFormat f);

    std::vector<std::unique_ptr<gdi::TBitmap>> FBitmaps;
    TBigBitmapPixelFormat FPixelFormat = TBigBitmapPixelFormat::bbpf8bit;
    TBigBitmapDrawMode FDrawMode = TBigBitmapDrawMode::dmUseOriginalDraw;
    bool FPreview = false;
    int FWidth = 0;
    int FHeight = 0;
    TBigBitmapCanvas FCanvas;
    friend class TBigBitmapCanvas;
};

} // namespace kel
