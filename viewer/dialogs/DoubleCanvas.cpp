#include "viewer/dialogs/DoubleCanvas.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace kel {

namespace {
constexpr double kSpanTol = 1e-6;
constexpr double kArcTol = 1e-8;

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
        if (ca == 0)
            break;
    }
    return true;
}
} // namespace

std::int32_t RoundAway(double v) noexcept {
    return static_cast<std::int32_t>(std::trunc(v >= 0 ? v + 0.5 : v - 0.5));
}

TDoubleCanvas::TDoubleCanvas(gdi::TGdiDevice* Canvas, std::int32_t Width, std::int32_t Height)
    : FCanvas(Canvas), FWidth(Width), FHeight(Height) {
    FViewPort = {0, 0, static_cast<double>(Width), static_cast<double>(Height)};
    UpdateFact();
}

void TDoubleCanvas::SetViewport(double MinX, double MinY, double MaxX, double MaxY) {
    if (FAxisCivil)
        FViewPort = {MinY, MinX, MaxY, MaxX};
    else
        FViewPort = {MinX, MinY, MaxX, MaxY};
    UpdateFact();
}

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

void TDoubleCanvas::UpdateFact() {
    const double px = static_cast<double>(FWidth) - FPixMgn.Left - FPixMgn.Right;
    const double py = static_cast<double>(FHeight) - FPixMgn.Top - FPixMgn.Bottom;
    const double sx = FViewPort.MaxX - FViewPort.MinX;
    const double sy = FViewPort.MaxY - FViewPort.MinY;
    FFactX = std::fabs(sx) < kSpanTol ? px : px / sx;
    FFactY = std::fabs(sy) < kSpanTol ? py : py / sy;
}

gdi::TGdiPoint TDoubleCanvas::ConvXY(double dX, double dY) const noexcept {
    const double h = FAxisCivil ? dY : dX;
    const double v = FAxisCivil ? dX : dY;
    const double fx = (h - FViewPort.MinX - FOffsetViewPortX) * FFactX;
    const double fy = -(v - FViewPort.MinY - FOffsetViewPortY) * FFactY;
    return {RoundAway(fx) + FPixMgn.Left, RoundAway(fy) + FHeight - FPixMgn.Top};
}

void TDoubleCanvas::ConvXY2(gdi::TGdiPoint* Dst, std::int32_t DstHigh, const TPointX* Src,
                            std::int32_t SrcHigh) const {
    if (DstHigh + 1 < SrcHigh + 1)
        throw EKelError("Error: ConvXY2");
    for (std::int32_t i = 0; i <= SrcHigh; ++i)
        Dst[i] = ConvXY(Src[i].dX, Src[i].dY);
}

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

void TDoubleCanvas::Polyline(const TPointX* Pts, std::int32_t High) {
    auto& c = PixelCanvas();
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

void TDoubleCanvas::Marker(double mx, double my, std::int32_t rr, bool Round) {
    auto& c = PixelCanvas();
    const auto p = ConvXY(mx, my);
    const gdi::TColorRef color = c.CurrentPen() ? c.CurrentPen()->Color() : 0;
    auto fill = gdi::TGdiBrush::CreateSolid(color);
    // The old brush comes back also when drawing throws.
    struct TRestore {
        gdi::TGdiDevice& c;
        gdi::TGdiRef<gdi::TGdiObject> old;
        ~TRestore() {
            if (old)
                c.SelectObject(old.get());
        }
    } restore{c, c.SelectObject(fill.get())};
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

gdi::TGdiFont* TDoubleCanvas::VertFont() {
    auto& c = PixelCanvas();
    const gdi::TGdiFont* cur = c.CurrentFont() ? c.CurrentFont() : gdi::StockSystemFont();
    const gdi::TLogFontA& d = cur->Desc();
    if (!FFont || !SameFontKey(d, FLogFont)) {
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
