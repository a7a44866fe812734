#include "platform/gdi/qt/TextMeasure.h"

#include "platform/gdi/GdiDevice.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/sys/Codec.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace kel::gdi {

namespace {

TLogFontA FontOf(std::string_view fontName, int heightPx, std::uint32_t style) {
    TLogFontA lf{};
    lf.lfHeight = -heightPx;
    lf.lfWeight = (style & kTextBold) ? 700 : 400;
    lf.lfItalic = (style & kTextItalic) ? 1 : 0;
    lf.lfUnderline = (style & kTextUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & kTextStrikeOut) ? 1 : 0;
    lf.lfCharSet = 128; // Japanese
    const AnsiString face = ToAnsi(fontName);
    const size_t n = AnsiPrefixLength(face.view(), sizeof lf.lfFaceName - 1);
    std::copy_n(face.view().data(), n, lf.lfFaceName);
    lf.lfFaceName[n] = '\0';
    return lf;
}

} // namespace

TGdiSize TextExtentPx(std::string_view fontName, std::u16string_view text, int heightPx,
                      std::uint32_t style) {
    if (heightPx <= 0)
        return {0, 0};
    const TLogFontA lf = FontOf(fontName, heightPx, style);
    // Fonts need the application's font database.
    if (!QGuiApplication::instance())
        return SimpleTextExtent(lf, text);
    return TQtPainterDevice::MeasureText(lf, text);
}

void TextSizeMM(std::string_view fontName, std::u16string_view text, double height, double& width,
                double& textHeight) {
    constexpr int kMeasurePx = 256;
    const TGdiSize s = TextExtentPx(fontName, text, kMeasurePx, 0);
    const double scale = std::isfinite(height) ? height / kMeasurePx : 0.0;
    width = s.cx * scale;
    textHeight = s.cy * scale;
}

} // namespace kel::gdi
