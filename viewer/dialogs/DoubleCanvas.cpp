/*
 * Maps world coordinates to device pixels and forwards each drawing request to a pixel device.
 * UpdateFact derives two pixel-per-unit factors from the viewport, pixel size and margins, and
 * must run again whenever one of these changes. The drawing methods first fetch the device, which
 * throws when there is none, then convert their points through ConvXY and issue device calls.
 * Curves and chords are flattened into pixel polylines, and bitmaps are resampled here before they
 * reach the device. Pixel reads, flood fills and the focus frame depend on the PixelReader
 * callback and on the pixel bounds FWidth and FHeight.
 */
#include "viewer/dialogs/DoubleCanvas.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace kel {

namespace {
// Viewport spans below this count as empty and are not divided by.
constexpr double kSpanTol = 1e-6;
// World distance per axis from which the two ends of an arc count as different points.
constexpr double kArcTol = 1e-8;

// Compares exactly the fields that VertFont copies from the device's font. Face names match
// without regard to ASCII case, so "Arial" equals "ARIAL"; other bytes must be identical.
bool SameFontKey(const gdi::TLogFontA& a, const gdi::TLogFontA& b) {
    if (a.lfCharSet != b.lfCharSet || a.lfHeight != b.lfHeight)
        return false;
    for (std::size_t i = 0; i < sizeof(a.lfFaceName); ++i) {
        char ca = a.lfFaceName[i], cb = b.lfFaceName[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        // Both names end here, since the characters were just found equal. What lies behind the
        // terminator must not count, and a name that fills the whole array ends with the loop
        // instead.
        if (ca == 0)
            break;
    }
    return true;
}
} // namespace

// Adds half a unit in the direction of the sign and cuts the fraction: 2.5 becomes 3, -2.5 becomes
// -3 and -0.4 becomes 0. The value must fit 32 bits, as the cast does not check it.
std::int32_t RoundAway(double v) noexcept {
    return static_cast<std::int32_t>(std::trunc(v >= 0 ? v + 0.5 : v - 0.5));
}

namespace {
// Pieces of a curve of this length in pixels, 2 pixels at most each.
int PiecesFor(double Length, int Min, int Max) {
    // A length of 7 gives ceil(3.5) = 4 pieces. The clamp comes before the cast so that a huge
    // length cannot overflow the int, and a length that is not finite takes Max.
    const double n = std::ceil(Length / 2.0);
    return static_cast<int>(
        std::clamp(std::isfinite(n) ? n : Max, static_cast<double>(Min), static_cast<double>(Max)));
}

// Rounds to a pixel and drops it if it repeats the previous one, so a finely divided curve leaves
// no runs of equal points. Only neighbours are compared; a curve may still return to an earlier
// pixel.
void AddPoint(std::vector<gdi::TGdiPoint>& Out, double x, double y) {
    const gdi::TGdiPoint p{RoundAway(x), RoundAway(y)};
    if (Out.empty() || !(Out.back() == p))
        Out.push_back(p);
}
} // namespace

// Evaluates each cubic at evenly spaced parameters, with its end point serving as the start of the
// next one. If there is no full segment, or every point falls on From, the result is the single
// point From, so callers check for two points before drawing.
std::vector<gdi::TGdiPoint> FlattenBeziers(gdi::TGdiPoint From, const gdi::TGdiPoint* Ctrl, int Count) {
    std::vector<gdi::TGdiPoint> out{From};
    gdi::TGdiPoint p0 = From;
    // Only full triples are taken: with Count = 7 the loop runs for k = 0 and 3, and the seventh
    // point is ignored.
    for (int k = 0; k + 2 < Count; k += 3) {
        const gdi::TGdiPoint p1 = Ctrl[k], p2 = Ctrl[k + 1], p3 = Ctrl[k + 2];
        // The control polygon is never shorter than the curve.
        const auto d = [](gdi::TGdiPoint a, gdi::TGdiPoint b) {
            return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        };
        const int n = PiecesFor(d(p0, p1) + d(p1, p2) + d(p2, p3), 1, 1024);
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            // The Bernstein weights of the four control points; they add up to 1 for every t.
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
            AddPoint(out, a * p0.x + b * p1.x + c * p2.x + e * p3.x,
                     a * p0.y + b * p1.y + c * p2.y + e * p3.y);
        }
        // The end point exactly, whatever the rounding of the last piece.
        if (!(out.back() == p3))
            out.push_back(p3);
        p0 = p3;
    }
    return out;
}

// Samples the ellipse from the start angle through a positive sweep. Corners may come in any
// order, since only the centre and absolute half sizes are used. A rectangle without width or
// height yields one point, its centre.
std::vector<gdi::TGdiPoint> ChordOutline(const gdi::TGdiRect& R, gdi::TGdiPoint Start, gdi::TGdiPoint End) {
    const double cx = (R.left + R.right) / 2.0, cy = (R.top + R.bottom) / 2.0;
    const double a = std::fabs(R.right - R.left) / 2.0, b = std::fabs(R.bottom - R.top) / 2.0;
    std::vector<gdi::TGdiPoint> out;
    if (a <= 0 || b <= 0) {
        AddPoint(out, cx, cy);
        return out;
    }
    // Angles as seen with the screen's y turned upwards; the parameter of
    // the ellipse point on a radial direction phi is atan2(a sin, b cos).
    const auto param = [&](gdi::TGdiPoint p) {
        // The direction has to be turned into the ellipse's own parameter, or the arc would miss
        // the radial on anything but a circle. With a = 100 and b = 50, a direction of 45 degrees
        // gives atan2(2, 1), about 63.4 degrees, whose point (44.7, 44.7) from the centre does lie
        // on the 45 degree line.
        const double phi = std::atan2(-(p.y - cy), p.x - cx);
        return std::atan2(a * std::sin(phi), b * std::cos(phi));
    };
    const double ts = param(Start);
    double sweep = param(End) - ts;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Brings the sweep into the range above 0 up to a full turn. From 90 to 0 degrees the
    // difference of -90 becomes 270, and equal directions become 360 rather than nothing.
    while (sweep <= 0)
        sweep += kTwoPi;
    // Sweep times the larger half axis is an upper bound of the arc's length. A quarter turn with
    // a half axis of 100 is about 157 pixels and so gets 79 pieces.
    const int n = PiecesFor(sweep * std::max(a, b), 4, 4096);
    for (int i = 0; i <= n; ++i) {
        const double t = ts + sweep * i / n;
        // Minus for y, because the angles count upwards while pixel rows count downwards.
        AddPoint(out, cx + a * std::cos(t), cy - b * std::sin(t));
    }
    return out;
}

// Nearest-pixel scaling of a clipped source area. The clipped part, not the area asked for, is
// spread over the whole W x H. Pixel values are copied unconverted, which is why the result takes
// the same bit count and palette.
gdi::TBitmap StretchedPart(const gdi::TBitmap& Bmp, gdi::TGdiRect Src, int W, int H) {
    const int w = std::max(W, 0), h = std::max(H, 0);
    gdi::TBitmap out(w, h, Bmp.BitCount());
    out.Palette() = Bmp.Palette();
    const int l = std::max(std::min(Src.left, Src.right), 0),
              r = std::min(std::max(Src.left, Src.right), Bmp.Width());
    const int t = std::max(std::min(Src.top, Src.bottom), 0),
              b = std::min(std::max(Src.top, Src.bottom), Bmp.Height());
    // Covers an area outside the bitmap as well as a zero or negative target size. The answer is 0
    // x 0 and not W x H, so callers can test it with Empty. Past this point source and target both
    // have at least one pixel, which the divisions and clamps below need.
    if (l >= r || t >= b || w == 0 || h == 0)
        return gdi::TBitmap(0, 0, Bmp.BitCount());
    const bool masked = Bmp.MaskEnabled() && Bmp.HasMaskData();
    if (masked) {
        out.SetMaskEnabled(true);
        out.UseMaskData();
    }
    const int bits = Bmp.BitCount();
    // The source pixel under the centre of each destination pixel.
    const auto source = [](int i, int n, int from, int srcN) {
        // Enlarging 2 pixels to 4 reads 0, 0, 1, 1; reducing 4 to 2 reads 1 and 3. The clamp keeps
        // the index inside the source area whatever the rounding does.
        return from + std::clamp(static_cast<int>((static_cast<double>(i) + 0.5) * srcN / n), 0, srcN - 1);
    };
    for (int y = 0; y < h; ++y) {
        const int sy = source(y, h, t, b - t);
        const std::uint8_t* src = Bmp.ScanLine(sy);
        std::uint8_t* dst = out.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int sx = source(x, w, l, r - l);
            if (bits >= 8) {
                const int bytes = bits / 8;
                std::memcpy(dst + std::size_t(x) * bytes, src + std::size_t(sx) * bytes, std::size_t(bytes));
            } else {
                // Packed pixels, the leftmost in the high bits of a byte.
                const int per = 8 / bits, mask = (1 << bits) - 1;
                // With 4 bits a pixel, per is 2 and mask is 15: source pixel 5 sits in byte 2 with
                // a shift of 0, the low half.
                const int v = (src[sx / per] >> ((per - 1 - sx % per) * bits)) & mask;
                const int shift = (per - 1 - x % per) * bits;
                // Clears and sets only this pixel's bits, since the other pixels of the byte are
                // written in separate passes of the loop.
                dst[x / per] = static_cast<std::uint8_t>((dst[x / per] & ~(mask << shift)) | (v << shift));
            }
            if (masked)
                out.SetMaskData(x, y, Bmp.GetMaskData(sx, sy));
        }
    }
    return out;
}

gdi::TBitmap StretchedBitmap(const gdi::TBitmap& Bmp, int W, int H) {
    // An empty source still gives a bitmap of the requested size, whereas StretchedPart would
    // answer 0 x 0.
    if (Bmp.Empty()) {
        gdi::TBitmap out(std::max(W, 0), std::max(H, 0), Bmp.BitCount());
        out.Palette() = Bmp.Palette();
        return out;
    }
    return StretchedPart(Bmp, {0, 0, Bmp.Width(), Bmp.Height()}, W, H);
}

TDoubleCanvas::TDoubleCanvas(gdi::TGdiDevice* Canvas, std::int32_t Width, std::int32_t Height)
    : FCanvas(Canvas), FWidth(Width), FHeight(Height) {
    // Makes one world unit equal one pixel. It has to be set before UpdateFact, which reads it.
    FViewPort = {0, 0, static_cast<double>(Width), static_cast<double>(Height)};
    UpdateFact();
}

// FViewPort is kept in screen order. In surveying axes SetViewport(0, 10, 100, 50) therefore
// stores 10 to 50 as the horizontal range and 0 to 100 as the vertical one.
void TDoubleCanvas::SetViewport(double MinX, double MinY, double MaxX, double MaxY) {
    if (FAxisCivil)
        FViewPort = {MinY, MinX, MaxY, MaxX};
    else
        FViewPort = {MinX, MinY, MaxX, MaxY};
    UpdateFact();
}

// Exchanges the stored ranges so that the viewport covers the same world rectangle under the new
// axes. The early return matters: exchanging without a change of the flag would turn the ranges
// round.
void TDoubleCanvas::SetAxisCivil(bool Value) {
    if (Value == FAxisCivil)
        return;
    std::swap(FViewPort.MinX, FViewPort.MinY);
    std::swap(FViewPort.MaxX, FViewPort.MaxY);
    FAxisCivil = Value;
    UpdateFact();
}

void TDoubleCanvas::SetPixelMgn(std::int32_t LeftMgn, std::int32_t TopMgn, std::int32_t RightMgn,
                                std::int32_t BottomMgn) {
    FPixMgn = {LeftMgn, TopMgn, RightMgn, BottomMgn};
    UpdateFact();
}

// A width of 800 with margins of 20 on both sides over a span of 380 units gives 760 / 380 = 2
// pixels a unit. A viewport with its maximum below its minimum gives a negative factor and so a
// mirrored picture. For an empty span the pixel size itself becomes the factor, as if the span
// were 1.
void TDoubleCanvas::UpdateFact() {
    const double px = static_cast<double>(FWidth) - FPixMgn.Left - FPixMgn.Right;
    const double py = static_cast<double>(FHeight) - FPixMgn.Top - FPixMgn.Bottom;
    const double sx = FViewPort.MaxX - FViewPort.MinX;
    const double sy = FViewPort.MaxY - FViewPort.MinY;
    FFactX = std::fabs(sx) < kSpanTol ? px : px / sx;
    FFactY = std::fabs(sy) < kSpanTol ? py : py / sy;
}

// Axes are exchanged first, so viewport, offsets and factors all apply in screen order. The
// vertical value is negated and counted from the bottom. With 400 x 300 pixels, a viewport of 40 x
// 30 and no margins or offsets, (4, 3) becomes x = 40 and y = -30 + 300 = 270. Margins are added
// after rounding and so shift by whole pixels.
gdi::TGdiPoint TDoubleCanvas::ConvXY(double dX, double dY) const noexcept {
    const double h = FAxisCivil ? dY : dX;
    const double v = FAxisCivil ? dX : dY;
    const double fx = (h - FViewPort.MinX - FOffsetViewPortX) * FFactX;
    const double fy = -(v - FViewPort.MinY - FOffsetViewPortY) * FFactY;
    return {RoundAway(fx) + FPixMgn.Left, RoundAway(fy) + FHeight - FPixMgn.Top};
}

void TDoubleCanvas::ConvXY2(gdi::TGdiPoint* Dst, std::int32_t DstHigh, const TPointX* Src,
                            std::int32_t SrcHigh) const {
    // Both arguments are last indices, not counts, so -1 stands for an empty array and converts
    // nothing. The check comes before the loop, so a short target is left untouched.
    if (DstHigh + 1 < SrcHigh + 1)
        throw EKelError("Error: ConvXY2");
    for (std::int32_t i = 0; i <= SrcHigh; ++i)
        Dst[i] = ConvXY(Src[i].dX, Src[i].dY);
}

// Goes from pixels back to world units; with the numbers given at ConvXY, pixel (40, 270) yields
// (4, 3). A factor is 0 when the margins use up the whole size, and that coordinate then stays 0
// instead of dividing by zero. The axes are exchanged last, since the arithmetic runs in screen
// order.
TPointX TDoubleCanvas::ConvXYPix(std::int32_t ix, std::int32_t iy) const noexcept {
    TPointX r(0, 0, 0);
    if (FFactX != 0)
        r.dX = (ix - FPixMgn.Left) / FFactX + FViewPort.MinX;
    if (FFactY != 0)
        r.dY = FViewPort.MinY - (iy + FPixMgn.Top - FHeight) / FFactY;
    if (FAxisCivil)
        std::swap(r.dX, r.dY);
    return r;
}

// Converts two corners without sorting them. In mathematical axes a rising Y makes top larger than
// bottom, so code that needs ordered edges or sizes has to sort them itself.
gdi::TGdiRect TDoubleCanvas::RectX2Rect(const TRectX& R) const noexcept {
    const gdi::TGdiPoint a = ConvXY(R.dX1, R.dY1);
    const gdi::TGdiPoint b = ConvXY(R.dX2, R.dY2);
    return {a.x, a.y, b.x, b.y};
}

gdi::TGdiDevice& TDoubleCanvas::PixelCanvas() const {
    if (!FCanvas)
        throw EKelError("無効なCanvasオブジェクト");
    return *FCanvas;
}

void TDoubleCanvas::MoveTo(double X, double Y) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(X, Y);
    c.MoveToEx(p.x, p.y, nullptr);
}

void TDoubleCanvas::LineTo(double X, double Y) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(X, Y);
    c.LineTo(p.x, p.y);
}

// Works through the device's current position, which is therefore changed by it.
void TDoubleCanvas::Line(double x1, double y1, double x2, double y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void TDoubleCanvas::Rectangle(double X1, double Y1, double X2, double Y2) {
    auto& c = PixelCanvas();
    const auto r = RectX2Rect({X1, Y1, X2, Y2});
    c.Rectangle(r.left, r.top, r.right, r.bottom);
}

void TDoubleCanvas::Ellipse(double X1, double Y1, double X2, double Y2) {
    auto& c = PixelCanvas();
    const auto r = RectX2Rect({X1, Y1, X2, Y2});
    c.Ellipse(r.left, r.top, r.right, r.bottom);
}

void TDoubleCanvas::RoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
    auto& c = PixelCanvas();
    const auto r = RectX2Rect({X1, Y1, X2, Y2});
    const auto p3 = ConvXY(X3, Y3);
    c.RoundRect(r.left, r.top, r.right, r.bottom, p3.x, p3.y);
}

void TDoubleCanvas::Shape(gdi::EArcKind Kind, double X1, double Y1, double X2, double Y2, double X3,
                          double Y3, double X4, double Y4) {
    auto& c = PixelCanvas();
    const auto r = RectX2Rect({X1, Y1, X2, Y2});
    const auto s = ConvXY(X3, Y3);
    const auto e = ConvXY(X4, Y4);
    if (Kind == gdi::EArcKind::Arc) {
        // Separates a tiny arc from a deliberate full ellipse, which look alike once both ends are
        // on one pixel. At 10 pixels a unit, ends 0.001 apart usually share a pixel and take the
        // short line; ends equal in the world go on to the device and give the whole ellipse.
        const bool worldApart = std::fabs(X4 - X3) >= kArcTol || std::fabs(Y4 - Y3) >= kArcTol;
        if (worldApart && s == e) {
            // The device would draw a whole ellipse for equal end points.
            c.MoveToEx(s.x, s.y, nullptr);
            c.LineTo(s.x + 1, s.y);
            return;
        }
        c.Arc(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
    } else {
        c.Pie(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
    }
}

void TDoubleCanvas::Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                        double Y4) {
    Shape(gdi::EArcKind::Arc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

// Turns the angles into points on the circle for the corner form. In surveying axes 0 to 90
// degrees runs from the top to the right, clockwise on the screen; with the ends exchanged, the
// counter-clockwise arc from right to top covers that same quarter.
void TDoubleCanvas::Arc(double mx, double my, double rr, double ss, double se) {
    // In surveying axes the screen turns the other way round.
    if (FAxisCivil)
        std::swap(ss, se);
    Arc(mx - rr, my - rr, mx + rr, my + rr, mx + rr * std::cos(ss), my + rr * std::sin(ss),
        mx + rr * std::cos(se), my + rr * std::sin(se));
}

void TDoubleCanvas::Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                        double Y4) {
    Shape(gdi::EArcKind::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TDoubleCanvas::Chord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                          double Y4) {
    auto& c = PixelCanvas();
    const auto r = RectX2Rect({X1, Y1, X2, Y2});
    // The device has no chord: its outline as a polygon, filled and framed alike.
    const std::vector<gdi::TGdiPoint> pts = ChordOutline(r, ConvXY(X3, Y3), ConvXY(X4, Y4));
    c.Polygon(pts.data(), static_cast<int>(pts.size()));
}

void TDoubleCanvas::PolyBezier(const TPointX* Pts, std::int32_t High) {
    auto& c = PixelCanvas();
    if (High < 0)
        return;
    std::vector<gdi::TGdiPoint> px(static_cast<std::size_t>(High) + 1);
    ConvXY2(px.data(), High, Pts, High);
    // The first point is the start and the remaining High points are control points, so one
    // segment needs High = 3.
    const auto line = FlattenBeziers(px[0], px.data() + 1, High);
    if (line.size() >= 2)
        c.Polyline(line.data(), static_cast<int>(line.size()));
}

void TDoubleCanvas::PolyBezierTo(const TPointX* Pts, std::int32_t High) {
    auto& c = PixelCanvas();
    if (High < 0)
        return;
    std::vector<gdi::TGdiPoint> px(static_cast<std::size_t>(High) + 1);
    ConvXY2(px.data(), High, Pts, High);
    // Here the device's position is the start and all High + 1 points are control points, so one
    // segment needs High = 2.
    const auto line = FlattenBeziers(c.CurrentPosition(), px.data(), High + 1);
    if (line.size() < 2)
        return;
    c.Polyline(line.data(), static_cast<int>(line.size()));
    // Polyline is not relied on to move the position, so it is set explicitly and the next call
    // can continue from the curve's end. With the early return above there is nothing to move, as
    // the curve never left the current pixel.
    c.MoveToEx(line.back().x, line.back().y, nullptr);
}

void TDoubleCanvas::PolyLine2(const TMakePolyline& Poly) {
    // Called only for its exception, so that a missing device is reported even when there are too
    // few points to draw.
    PixelCanvas();
    if (Poly.Count() < 2)
        return;
    const std::vector<TPointX> pts(Poly.PointAry(), Poly.PointAry() + Poly.Count());
    Polyline(pts);
}

void TDoubleCanvas::Polygon2(const TMakePolyline& Poly) {
    PixelCanvas();
    if (Poly.Count() < 2)
        return;
    const std::vector<TPointX> pts(Poly.PointAry(), Poly.PointAry() + Poly.Count());
    Polygon(pts);
}

void TDoubleCanvas::Polyline(const TPointX* Pts, std::int32_t High) {
    auto& c = PixelCanvas();
    // High is the last index, so a line needs at least 1. The vector form passes -1 for an empty
    // vector, which also ends here before Pts is read.
    if (High < 1)
        return;
    std::vector<gdi::TGdiPoint> px(static_cast<std::size_t>(High) + 1);
    ConvXY2(px.data(), High, Pts, High);
    c.Polyline(px.data(), High + 1);
}

void TDoubleCanvas::Polygon(const TPointX* Pts, std::int32_t High) {
    auto& c = PixelCanvas();
    if (High < 0)
        return;
    std::vector<gdi::TGdiPoint> px(static_cast<std::size_t>(High) + 1);
    ConvXY2(px.data(), High, Pts, High);
    c.Polygon(px.data(), High + 1);
}

void TDoubleCanvas::Polyline(const std::vector<TPointX>& Pts) {
    Polyline(Pts.data(), static_cast<std::int32_t>(Pts.size()) - 1);
}

void TDoubleCanvas::Polygon(const std::vector<TPointX>& Pts) {
    Polygon(Pts.data(), static_cast<std::int32_t>(Pts.size()) - 1);
}

// Draws with a temporary brush in the pen's colour, or colour 0 without a pen. The size is in
// pixels and does not follow the world scale.
void TDoubleCanvas::Marker(double mx, double my, std::int32_t rr, bool Round) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(mx, my);
    const gdi::TColorRef color = c.CurrentPen() ? c.CurrentPen()->Color() : 0;
    // Must be declared before the restore object: locals are destroyed in reverse order, so the
    // old brush is selected again before this one is released.
    auto fill = gdi::TGdiBrush::CreateSolid(color);
    // The old brush comes back also when drawing throws.
    const TScopeRestore restore([&c, old = c.SelectObject(fill.get())] {
        if (old)
            c.SelectObject(old.get());
    });
    if (Round)
        c.Ellipse(p.x - rr, p.y - rr, p.x + rr + 1, p.y + rr + 1);
    else
        c.Rectangle(p.x - rr, p.y - rr, p.x + rr + 1, p.y + rr + 1);
}

void TDoubleCanvas::Point(double mx, double my, std::int32_t rr) {
    Marker(mx, my, rr, true);
}
void TDoubleCanvas::PointBox(double mx, double my, std::int32_t rr) {
    Marker(mx, my, rr, false);
}

void TDoubleCanvas::FillRect(const TRectX& R) {
    auto& c = PixelCanvas();
    c.FillRect(RectX2Rect(R), c.CurrentBrush());
}

void TDoubleCanvas::FrameRect(const TRectX& R) {
    auto& c = PixelCanvas();
    c.FrameRect(RectX2Rect(R), c.CurrentBrush());
}

void TDoubleCanvas::TextOut(double X, double Y, const std::string& Text) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(X, Y);
    const std::u16string t = Utf8ToUtf16(Text);
    // The length counts UTF-16 units of the converted text, not bytes of the UTF-8 input.
    c.TextOutW(p.x, p.y, t.c_str(), static_cast<int>(t.size()));
}

void TDoubleCanvas::TextRect(const TRectX& R, double X, double Y, const std::string& Text) {
    auto& c = PixelCanvas();
    const auto rc = RectX2Rect(R);
    const auto p = ConvXY(X, Y);
    const std::u16string t = Utf8ToUtf16(Text);
    c.ExtTextOutW(p.x, p.y, gdi::ETO_CLIPPED, &rc, t.c_str(), static_cast<int>(t.size()), nullptr);
}

void TDoubleCanvas::SetPixel(double X, double Y, gdi::TColorRef Color) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(X, Y);
    c.SetPixel(p.x, p.y, Color);
}

namespace {
// One byte a pixel, rows top-down, for the device: nil without holes.
std::vector<std::uint8_t> PresentPixels(const gdi::TBitmap& B) {
    // An empty result means that every pixel is drawn, and the callers turn it into a null pointer
    // for the device.
    if (!B.MaskEnabled() || !B.HasMaskData())
        return {};
    std::vector<std::uint8_t> present(std::size_t(B.Width()) * std::size_t(B.Height()));
    bool holes = false;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) {
            const bool on = B.GetMaskData(x, y);
            present[std::size_t(y) * std::size_t(B.Width()) + std::size_t(x)] = on;
            holes = holes || !on;
        }
    // A mask without holes is treated like no mask at all.
    if (!holes)
        present.clear();
    return present;
}
} // namespace

void TDoubleCanvas::Draw(double X, double Y, const gdi::TBitmap& Graphic) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(X, Y);
    const auto present = PresentPixels(Graphic);
    c.DrawBitmap(p.x, p.y, Graphic, present.empty() ? nullptr : present.data());
}

void TDoubleCanvas::StretchDraw(const TRectX& R, const gdi::TBitmap& Graphic) {
    auto& c = PixelCanvas();
    const auto r = RectX2Rect(R);
    // Computed in 64 bits, because the difference of two 32-bit coordinates may not fit 32.
    // Absolute sizes here and the smaller edges at the draw call keep the picture upright for any
    // order of corners.
    const std::int64_t w = std::llabs(std::int64_t{r.right} - r.left),
                       h = std::llabs(std::int64_t{r.bottom} - r.top);
    // A target beyond any device (or empty) draws nothing rather than
    // allocating its pixels.
    constexpr std::int64_t kMaxSide = 1 << 15;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || Graphic.Empty())
        return;
    const gdi::TBitmap out = StretchedBitmap(Graphic, static_cast<int>(w), static_cast<int>(h));
    const auto present = PresentPixels(out);
    c.DrawBitmap(std::min(r.left, r.right), std::min(r.top, r.bottom), out,
                 present.empty() ? nullptr : present.data());
}

gdi::TColorRef TDoubleCanvas::GetPixel(double X, double Y) const {
    PixelCanvas();
    const auto p = ConvXY(X, Y);
    // PixelReader is only called for pixels inside the image, so a reader need not check its
    // arguments against Width and Height.
    if (!PixelReader || p.x < 0 || p.y < 0 || p.x >= FWidth || p.y >= FHeight)
        return kClrInvalid;
    return PixelReader(p.x, p.y);
}

// Collects horizontal runs with an explicit stack instead of recursion, so large areas cannot
// exhaust the call stack. Nothing is filled without a reader, without a solid enough brush to
// paint with, or from a start outside the image.
void TDoubleCanvas::FloodFill(double X, double Y, gdi::TColorRef Color, TFillStyle Style) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(X, Y);
    auto* brush = c.CurrentBrush();
    if (!PixelReader || !brush || brush->Hollow() || p.x < 0 || p.y < 0 || p.x >= FWidth || p.y >= FHeight)
        return;
    // Only the low 24 bits are compared, here and for each pixel read.
    const gdi::TColorRef key = Color & 0xFFFFFF;
    const auto inside = [&](int x, int y) {
        const bool same = (PixelReader(x, y) & 0xFFFFFF) == key;
        return Style == TFillStyle::fsSurface ? same : !same;
    };
    // Runs of one row, grown left and right; the pixels are read before
    // anything is painted, and each is taken once.
    const auto W = static_cast<std::size_t>(FWidth);
    std::vector<bool> seen(W * static_cast<std::size_t>(FHeight), false);
    std::vector<gdi::TGdiPoint> todo{p};
    std::vector<gdi::TGdiRect> runs;
    while (!todo.empty()) {
        const gdi::TGdiPoint q = todo.back();
        todo.pop_back();
        // A pixel can be pushed from the row above and from the row below before it is taken, so
        // the test is repeated when it is popped.
        if (seen[std::size_t(q.y) * W + std::size_t(q.x)] || !inside(q.x, q.y))
            continue;
        int l = q.x, r = q.x;
        while (l > 0 && !seen[std::size_t(q.y) * W + std::size_t(l - 1)] && inside(l - 1, q.y))
            --l;
        while (r + 1 < FWidth && !seen[std::size_t(q.y) * W + std::size_t(r + 1)] && inside(r + 1, q.y))
            ++r;
        // The whole run is marked and its neighbours above and below are queued untested; their
        // colour is checked when they are popped. As each pixel is marked at most once and queues
        // at most two others, the loop ends.
        for (int x = l; x <= r; ++x) {
            seen[std::size_t(q.y) * W + std::size_t(x)] = true;
            for (int ny : {q.y - 1, q.y + 1})
                if (ny >= 0 && ny < FHeight && !seen[std::size_t(ny) * W + std::size_t(x)])
                    todo.push_back({x, ny});
        }
        // Right and bottom are exclusive: a run from 3 to 5 in row 7 is stored as 3, 7, 6, 8.
        runs.push_back({l, q.y, r + 1, q.y + 1});
    }
    for (const gdi::TGdiRect& run : runs)
        c.FillRect(run, brush);
}

void TDoubleCanvas::DrawFocusRect(const TRectX& R) {
    auto& c = PixelCanvas();
    if (!PixelReader)
        return;
    const auto r = RectX2Rect(R);
    const int l = std::min(r.left, r.right), rr = std::max(r.left, r.right);
    const int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    if (l >= rr || t >= b)
        return;
    // The frame's pixels once each (the corners belong to two sides).
    std::vector<gdi::TGdiPoint> frame;
    // The guards here and below keep a frame one pixel high or wide from listing its pixels twice,
    // which would invert them back. A 4 x 3 frame gives 8 pixels in its rows and 2 at its sides.
    for (int x = l; x < rr; ++x) {
        frame.push_back({x, t});
        if (b - 1 > t)
            frame.push_back({x, b - 1});
    }
    for (int y = t + 1; y < b - 1; ++y) {
        frame.push_back({l, y});
        if (rr - 1 > l)
            frame.push_back({rr - 1, y});
    }
    // Alternate pixels are picked by their absolute position, so a second call meets the same
    // ones. XOR undoes itself: 0x123456 becomes 0xEDCBA9 and then 0x123456 again.
    for (const gdi::TGdiPoint& q : frame)
        if (((q.x + q.y) & 1) == 0 && q.x >= 0 && q.y >= 0 && q.x < FWidth && q.y < FHeight)
            c.SetPixel(q.x, q.y, (PixelReader(q.x, q.y) ^ 0xFFFFFF) & 0xFFFFFF);
}

namespace {
gdi::TGdiRect Normalised(const gdi::TGdiRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}
} // namespace

void TDoubleCanvas::CopyRect(const TRectX& Dest, const gdi::TBitmap& Source, const TRectX& Src) {
    // kClrInvalid stands for no colour to replace, so BrushCopy leaves the pixels as they are.
    BrushCopy(Dest, Source, Src, kClrInvalid);
}

void TDoubleCanvas::BrushCopy(const TRectX& Dest, const gdi::TBitmap& Source, const TRectX& Src,
                              gdi::TColorRef Color) {
    auto& c = PixelCanvas();
    const gdi::TGdiRect d = Normalised(RectX2Rect(Dest));
    const std::int64_t w = std::int64_t{d.right} - d.left, h = std::int64_t{d.bottom} - d.top;
    constexpr std::int64_t kMaxSide = 1 << 15;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || Source.Empty())
        return;
    // Src goes through the same world-to-pixel mapping as Dest, and the resulting pixels are used
    // as positions in Source. Recolouring below works on this copy, so Source is unchanged.
    gdi::TBitmap out = StretchedPart(Source, RectX2Rect(Src), static_cast<int>(w), static_cast<int>(h));
    if (out.Empty())
        return;
    // The transparent colour takes the brush's (direct colours only).
    const gdi::TGdiBrush* brush = c.CurrentBrush();
    // Replacing after the scaling is exact, because nearest-pixel sampling creates no mixed
    // colours at the edges.
    if (Color != kClrInvalid && brush && !brush->Hollow() && out.BitCount() >= 24)
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                if ((out.Pixel(x, y) & 0xFFFFFF) == (Color & 0xFFFFFF))
                    out.SetPixel(x, y, brush->Color());
    const auto present = PresentPixels(out);
    c.DrawBitmap(d.left, d.top, out, present.empty() ? nullptr : present.data());
}

gdi::TGdiSize TDoubleCanvas::TextExtent(const std::string& Text) const {
    auto& c = PixelCanvas();
    const std::u16string t = Utf8ToUtf16(Text);
    // Starts at zero so that a measurement which writes nothing yields an empty size.
    gdi::TGdiSize sz{0, 0};
    c.GetTextExtentPoint32W(t.c_str(), static_cast<int>(t.size()), &sz);
    return sz;
}

// Keeps one turned font and compares the device's current font with FLogFont on each call. FFont
// holds the reference, so the pointer returned should not be kept across a later call that may
// remake the font.
gdi::TGdiFont* TDoubleCanvas::VertFont() {
    auto& c = PixelCanvas();
    const gdi::TGdiFont* cur = c.CurrentFont() ? c.CurrentFont() : gdi::StockSystemFont();
    const gdi::TLogFontA& d = cur->Desc();
    if (!FFont || !SameFontKey(d, FLogFont)) {
        // Resets all fields first; apart from the angles, only character set, height and face name
        // are carried over, so the rest, such as weight and italics, stay zero. Angles are in
        // tenths of a degree, hence 900 for 90.
        FLogFont = {};
        FLogFont.lfEscapement = 900;
        FLogFont.lfOrientation = 900;
        FLogFont.lfCharSet = d.lfCharSet;
        FLogFont.lfHeight = d.lfHeight;
        std::memcpy(FLogFont.lfFaceName, d.lfFaceName, sizeof(FLogFont.lfFaceName));
        FFont = gdi::TGdiFont::Create(FLogFont);
    }
    return FFont.get();
}

} // namespace kel
