#include "platform/gdi/qt/QtTextRaster.h"

#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/sys/Codec.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kel::gdi {

namespace {

QFont QFontOf(const TTextFont& font) {
    TLogFontA lf{};
    lf.lfHeight = -(font.SizePt * 96 + 36) / 72; // points at 96 dpi as a character height
    lf.lfWeight = font.Bold ? 700 : 400;
    lf.lfCharSet = 128;
    const AnsiString face = ToAnsi(font.Name);
    const size_t n = AnsiPrefixLength(face.view(), sizeof lf.lfFaceName - 1);
    std::copy_n(face.view().data(), n, lf.lfFaceName);
    lf.lfFaceName[n] = '\0';
    QFont f = TQtPainterDevice::MakeFont(lf);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QString QStr(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TGdiSize TQtTextRasterizer::Extent(const TTextFont& font, std::u16string_view text) {
    const QFontMetrics fm(QFontOf(font));
    return {static_cast<std::int32_t>(fm.horizontalAdvance(QStr(text))),
            static_cast<std::int32_t>(fm.height())};
}

void TQtTextRasterizer::Draw(TBitmap& bmp, int x, int y, std::uint32_t color, const TTextFont& font,
                             std::u16string_view text) {
    if (bmp.Empty() || bmp.BitCount() < 24)
        return;
    QImage img(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
    for (int r = 0; r < bmp.Height(); ++r) {
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(r));
        for (int c = 0; c < bmp.Width(); ++c) {
            const std::uint32_t v = bmp.Pixel(c, r);
            dst[c] = qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        }
    }
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        const QFont f = QFontOf(font);
        p.setFont(f);
        p.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        p.drawText(x, y + QFontMetrics(f).ascent(), QStr(text));
    }
    for (int r = 0; r < bmp.Height(); ++r) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(r));
        for (int c = 0; c < bmp.Width(); ++c)
            bmp.SetPixel(c, r,
                         std::uint32_t(qRed(src[c])) | std::uint32_t(qGreen(src[c])) << 8 |
                             std::uint32_t(qBlue(src[c])) << 16);
    }
}

bool InstallQtTextRasterizer() {
    if (!QGuiApplication::instance())
        return false;
    SetTextRasterizer(std::make_shared<TQtTextRasterizer>());
    return true;
}

} // namespace kel::gdi
