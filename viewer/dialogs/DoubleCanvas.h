#pragma once
// Drawing in world coordinates (metres) on a pixel device: a world
// rectangle (the viewport) is mapped onto the device's pixel size less
// margins, with independent horizontal and vertical factors. Mathematical
// axes (X right, Y up) or surveying axes (X north = up, Y east = right).
// Every operation converts its points and forwards to the device; pens,
// brushes and fonts are the device's own.
#include "engine/drawing/BrelPoint.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TMakePolyline;

// The world rectangle in screen order: MinX/MaxX the horizontal axis,
// MinY/MaxY the vertical one.
struct TViewPort {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    friend bool operator==(const TViewPort&, const TViewPort&) = default;
};

struct TPixelMargins {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TPixelMargins&, const TPixelMargins&) = default;
};

// Rounds half away from zero.
std::int32_t RoundAway(double v) noexcept;

// The pixels of cubic Bezier segments from From through the control points
// Ctrl (three a segment; a trailing incomplete segment is left out),
// flattened into a polyline that starts at From and ends at the last end
// point, at most 2 pixels between its points.
std::vector<gdi::TGdiPoint> FlattenBeziers(gdi::TGdiPoint From, const gdi::TGdiPoint* Ctrl, int Count);
// The outline of a chord of the ellipse inside the pixel rectangle: the
// arc counter-clockwise on the screen from the start radial to the end
// radial (a whole turn when they point the same way), closed by the line
// between its ends.
std::vector<gdi::TGdiPoint> ChordOutline(const gdi::TGdiRect& R, gdi::TGdiPoint Start, gdi::TGdiPoint End);
// Bmp scaled to W x H pixels (the nearest pixel under each new pixel's
// centre); the mask goes along.
gdi::TBitmap StretchedBitmap(const gdi::TBitmap& Bmp, int W, int H);
// The pixels Src (normalised, clipped to Bmp) of Bmp scaled to W x H;
// empty when nothing of Src lies inside Bmp.
gdi::TBitmap StretchedPart(const gdi::TBitmap& Bmp, gdi::TGdiRect Src, int W, int H);

// Flood fills: the area of one colour, or everything up to a border colour.
enum class TFillStyle { fsSurface, fsBorder };
// What GetPixel answers for a pixel it cannot read.
inline constexpr gdi::TColorRef kClrInvalid = 0xFFFFFFFF;

class TDoubleCanvas {
public:
    // Viewport (0, 0, Width, Height), mathematical axes, no margins. A nil
    // device is allowed for conversions; drawing on it raises EKelError.
    TDoubleCanvas(gdi::TGdiDevice* Canvas, std::int32_t Width, std::int32_t Height);
    TDoubleCanvas(const TDoubleCanvas&) = delete;
    TDoubleCanvas& operator=(const TDoubleCanvas&) = delete;

    // World rectangle in world axes (exchanged into screen order in surveying axes).
    void SetViewport(double MinX, double MinY, double MaxX, double MaxY);
    const TViewPort& Viewport() const noexcept { return FViewPort; }
    bool AxisCivil() const noexcept { return FAxisCivil; }
    void SetAxisCivil(bool Value);
    void SetPixelMgn(std::int32_t LeftMgn, std::int32_t TopMgn, std::int32_t RightMgn,
                     std::int32_t BottomMgn);
    const TPixelMargins& PixelMgn() const noexcept { return FPixMgn; }
    void SetOffsetViewPortX(double v) noexcept { FOffsetViewPortX = v; }
    void SetOffsetViewPortY(double v) noexcept { FOffsetViewPortY = v; }
    void UpdateFact();
    double FactX() const noexcept { return FFactX; }
    double FactY() const noexcept { return FFactY; }
    std::int32_t Width() const noexcept { return FWidth; }
    std::int32_t Height() const noexcept { return FHeight; }

    // ---- conversions
    gdi::TGdiPoint ConvXY(double dX, double dY) const noexcept;
    // Src[0..SrcHigh] into Dst[0..]; EKelError "Error: ConvXY2" when Dst is shorter.
    void ConvXY2(gdi::TGdiPoint* Dst, std::int32_t DstHigh, const TPointX* Src, std::int32_t SrcHigh) const;
    TPointX ConvXYPix(std::int32_t ix, std::int32_t iy) const noexcept;
    gdi::TGdiRect RectX2Rect(const TRectX& R) const noexcept;

    // The device; EKelError "無効なCanvasオブジェクト" without one.
    gdi::TGdiDevice& PixelCanvas() const;

    // ---- drawing in world coordinates
    void MoveTo(double X, double Y);
    void LineTo(double X, double Y);
    void Line(double x1, double y1, double x2, double y2);
    void Rectangle(double X1, double Y1, double X2, double Y2);
    void Ellipse(double X1, double Y1, double X2, double Y2);
    void RoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3);
    // Bounding corners, start and end points. A sweep that vanishes in
    // pixels (start and end apart in the world, the same pixel) is drawn as
    // a one-pixel line instead of a full ellipse.
    void Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
    // Centre, radius, start and end angle (radians from +X counter-clockwise).
    void Arc(double mx, double my, double rr, double ss, double se);
    void Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
    // The arc as Arc, closed by the line between its ends and filled with the brush.
    void Chord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
    // Cubic Bezier segments: a start point and three points a segment. The
    // To form starts at the current position and moves it to the last point.
    void PolyBezier(const TPointX* Pts, std::int32_t High);
    void PolyBezierTo(const TPointX* Pts, std::int32_t High);
    // The points of a polyline; nothing with fewer than 2 points.
    void PolyLine2(const TMakePolyline& Poly);
    void Polygon2(const TMakePolyline& Poly);
    void Polyline(const TPointX* Pts, std::int32_t High);
    void Polygon(const TPointX* Pts, std::int32_t High);
    void Polyline(const std::vector<TPointX>& Pts);
    void Polygon(const std::vector<TPointX>& Pts);
    // A filled circle or square of rr pixels around a world point, filled with the pen's colour.
    void Point(double mx, double my, std::int32_t rr);
    void PointBox(double mx, double my, std::int32_t rr);
    void FillRect(const TRectX& R);
    void FrameRect(const TRectX& R);
    void TextOut(double X, double Y, const std::string& Text);
    void TextRect(const TRectX& R, double X, double Y, const std::string& Text);
    void SetPixel(double X, double Y, gdi::TColorRef Color);
    // A bitmap with its top-left pixel at a world point, or stretched over
    // the pixels of a world rectangle (upright, whichever corners are
    // given); masked pixels are left out.
    void Draw(double X, double Y, const gdi::TBitmap& Graphic);
    void StretchDraw(const TRectX& R, const gdi::TBitmap& Graphic);
    // Pixels read back from the device: the owner's image as drawn so far.
    // Without a reader GetPixel answers kClrInvalid, and FloodFill and
    // DrawFocusRect draw nothing.
    std::function<gdi::TColorRef(std::int32_t x, std::int32_t y)> PixelReader;
    gdi::TColorRef GetPixel(double X, double Y) const;
    // Fills with the brush, from a world point, the 4-connected pixels of
    // colour Color (fsSurface) or those up to the colour Color (fsBorder).
    void FloodFill(double X, double Y, gdi::TColorRef Color, TFillStyle Style);
    // Inverts every other pixel of the rectangle's frame; drawn twice it
    // leaves the picture as it was.
    void DrawFocusRect(const TRectX& R);
    // The pixels of Source under the pixel rectangle of Src, stretched over
    // Dest; BrushCopy paints Source's pixels of colour Color with the brush.
    void CopyRect(const TRectX& Dest, const gdi::TBitmap& Source, const TRectX& Src);
    void BrushCopy(const TRectX& Dest, const gdi::TBitmap& Source, const TRectX& Src, gdi::TColorRef Color);
    // The device's measure of a text in pixels.
    gdi::TGdiSize TextExtent(const std::string& Text) const;
    std::int32_t TextWidth(const std::string& Text) const { return TextExtent(Text).cx; }
    std::int32_t TextHeight(const std::string& Text) const { return TextExtent(Text).cy; }

    // A copy of the device's font turned by 90 degrees, remade when the
    // device's font changes in character set, height or face name.
    gdi::TGdiFont* VertFont();

private:
    void Shape(gdi::EArcKind Kind, double X1, double Y1, double X2, double Y2, double X3, double Y3,
               double X4, double Y4);
    void Marker(double mx, double my, std::int32_t rr, bool Round);

    gdi::TGdiDevice* FCanvas;
    TViewPort FViewPort;
    std::int32_t FWidth, FHeight;
    TPixelMargins FPixMgn;
    double FFactX = 0, FFactY = 0;
    double FOffsetViewPortY = 0, FOffsetViewPortX = 0;
    bool FAxisCivil = false;
    gdi::TLogFontA FLogFont{};
    gdi::TGdiRef<gdi::TGdiFont> FFont;
};

} // namespace kel
