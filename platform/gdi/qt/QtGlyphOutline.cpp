/*
 * Turns one character of a font into outline bytes by walking its Qt path and feeding the elements
 * to a TGlyphOutlineWriter, whose buffer becomes the result. It needs a QGuiApplication, so both
 * the outliner and its installer return false without one.
 */
#include "platform/gdi/qt/QtGlyphOutline.h"

#include "platform/gdi/qt/QtPainterDevice.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>

namespace kel::gdi {

bool TQtGlyphOutliner::Outline(const TLogFontA& font, char16_t ch, std::vector<std::uint8_t>& buffer) {
    buffer.clear();
    if (!QGuiApplication::instance())
        return false;
    const QRawFont raw = QRawFont::fromFont(TQtPainterDevice::MakeFont(font));
    if (!raw.isValid())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(ch)));
    // Glyph 0 stands for a character the font lacks, so it counts as failure except for a space.
    // The buffer was cleared on entry and stays empty then.
    if (glyphs.size() != 1 || (glyphs[0] == 0 && ch != u' '))
        return false;
    const QPainterPath path = raw.pathForGlyph(glyphs[0]);
    TGlyphOutlineWriter w;
    // Qt's paths run y down from the baseline; the outline buffer runs y up.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            w.BeginContour(e.x, -e.y);
            break;
        case QPainterPath::LineToElement:
            w.LineTo(e.x, -e.y);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < path.elementCount()) {
                // A cubic takes three elements: with i at 3 it uses 3, 4 and 5, and the loop goes
                // on at 6.
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                w.CubicTo(e.x, -e.y, c2.x, -c2.y, end.x, -end.y);
                i += 2;
            }
            break;
        default:
            break;
        }
    }
    w.EndContour();
    buffer = std::move(w.Buffer());
    return true;
}

bool InstallQtGlyphOutliner() {
    if (!QGuiApplication::instance())
        return false;
    SetGlyphOutliner(std::make_shared<TQtGlyphOutliner>());
    return true;
}

} // namespace kel::gdi
