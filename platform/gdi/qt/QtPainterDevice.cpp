#include "platform/gdi/qt/QtPainterDevice.h"

#include "platform/sys/Codec.h"
#include "platform/sys/ThreadPool.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel::gdi {

namespace {

QColor ToQColor(TColorRef c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QString ToQString(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The pixel before the end of a line: lines exclude their end pixel.
// (Inline: a run of short lines asks it for each line.)
[[gnu::always_inline]] inline TGdiPoint StepBack(TGdiPoint from, TGdiPoint to) {
    const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
    const std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
    const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0)
        return to;
    // One step to a neighbouring pixel (the pieces of a finely divided
    // curve): the walk below steps back to the start, as exactly.
    if (adx <= 1 && ady <= 1)
        return from;
    if (adx >= ady) {
        const std::int64_t x = to.x - (dx > 0 ? 1 : -1);
        const double t = static_cast<double>(x - from.x) / static_cast<double>(dx);
        return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(std::floor(from.y + t * dy + 0.5))};
    }
    const std::int64_t y = to.y - (dy > 0 ? 1 : -1);
    const double t = static_cast<double>(y - from.y) / static_cast<double>(dy);
    return {static_cast<std::int32_t>(std::floor(from.x + t * dx + 0.5)), static_cast<std::int32_t>(y)};
}

// Device coordinates far beyond any page are held at this distance before
// they reach the painter, so that sizes stay representable; nothing within
// reach of a page (pen widths included) changes.
constexpr std::int32_t kFar = 1 << 24;
constexpr int kMaxPenWidth = (1 << 15) - 1; // the widest pen the painter takes

std::int32_t Near(std::int32_t v) {
    return std::clamp(v, -kFar, kFar);
}

// The pixels of rc, right and bottom edges excluded.
QRect PixelRect(const TGdiRect& rc) {
    const std::int32_t l = Near(rc.left), t = Near(rc.top);
    return QRect(l, t, Near(rc.right) - l, Near(rc.bottom) - t);
}

bool HasPixels(const TGdiRect& rc) {
    return rc.left < rc.right && rc.top < rc.bottom;
}

// The bounding box of a shape through the pixel centres of its outermost
// pixels (right and bottom edges excluded), in floating point.
QRectF ShapeRect(const TGdiRect& rc) {
    return QRectF(rc.left, rc.top, static_cast<double>(rc.right) - rc.left - 1,
                  static_cast<double>(rc.bottom) - rc.top - 1);
}

QPainterPath RegionPath(const TGdiRegion& rgn) {
    QPainterPath path;
    switch (rgn.Shape()) {
    case TGdiRegion::EShape::Empty:
        break;
    case TGdiRegion::EShape::Rect: {
        const TGdiRect& r = rgn.Rect();
        path.addRect(QRectF(PixelRect(r)));
        break;
    }
    case TGdiRegion::EShape::Polygon: {
        QPolygonF poly;
        // A pixel belongs to the region when its centre lies inside the
        // polygon, as the painter fills: the vertices are taken as they are.
        for (const auto& p : rgn.Points())
            poly << QPointF(p.x, p.y);
        path.addPolygon(poly);
        path.closeSubpath();
        path.setFillRule(rgn.FillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        break;
    }
    case TGdiRegion::EShape::Combined: {
        const QPainterPath a = RegionPath(*rgn.First()), b = RegionPath(*rgn.Second());
        switch (rgn.CombineMode()) {
        case RGN_AND:
            path = a.intersected(b);
            break;
        case RGN_OR:
            path = a.united(b);
            break;
        case RGN_XOR:
            path = a.united(b).subtracted(a.intersected(b));
            break;
        case RGN_DIFF:
            path = a.subtracted(b);
            break;
        default:
            break;
        }
        break;
    }
    }
    return path;
}

// The painter's angle (counter-clockwise, in degrees) of the point where the
// radial from the centre of the ellipse r through p meets the ellipse. The
// painter measures angles on the circle that is stretched into the ellipse,
// so the radial's direction is taken into that circle first.
double RadialAngleDeg(const QRectF& r, TGdiPoint p) {
    double dx = p.x - r.center().x(), dy = r.center().y() - p.y;
    const double rx = r.width() / 2, ry = r.height() / 2;
    if (rx > 0 && ry > 0) {
        dx /= rx;
        dy /= ry;
    }
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// The pixels [left, right) x [top, bottom), held within reach of a page.
QRect InkRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    const auto c = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kFar, kFar)); };
    return QRect(QPoint(c(left), c(top)), QPoint(c(right) - 1, c(bottom) - 1));
}

// Pixels of reach beyond a shape's points for its pen (none: one pixel's).
std::int64_t InkPad(const TGdiPen* pen) {
    return std::max(1, pen ? pen->Width() : 1) + 2;
}

// The pixels a shape in rectangle rc may set with the pen.
QRect ShapeInk(const TGdiRect& rc, const TGdiPen* pen) {
    const std::int64_t pad = InkPad(pen);
    return InkRect(std::int64_t{rc.left} - pad, std::int64_t{rc.top} - pad, std::int64_t{rc.right} + pad,
                   std::int64_t{rc.bottom} + pad);
}

QRect PointsInk(const TGdiPoint* pts, int count, const TGdiPen* pen) {
    if (count <= 0)
        return QRect();
    std::int64_t l = pts[0].x, t = pts[0].y, r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min<std::int64_t>(l, pts[i].x);
        r = std::max<std::int64_t>(r, pts[i].x);
        t = std::min<std::int64_t>(t, pts[i].y);
        b = std::max<std::int64_t>(b, pts[i].y);
    }
    const std::int64_t pad = InkPad(pen);
    return InkRect(l - pad, t - pad, r + 1 + pad, b + 1 + pad);
}

} // namespace

// A primitive of a band drawn by the painter. Inside the band's rows the
// band's painter draws it, clipped to the band: nothing it draws there
// depends on the cut. A primitive over a band edge could be drawn
// otherwise when cut there (the painter starts cut lines and edges anew at
// the clip), so it is drawn onto a window: a copy of the band's rows the
// primitive covers, as part of an image of the rows and columns around it
// with the whole image's clip, where it is not cut but where the whole
// image cuts it; the band's rows are copied back.
class TQtPainterDevice::TBandWindow {
public:
    // ink: the pixels the primitive may set; area: what the painter's
    // drawing of it depends on (the control points of its curves), with
    // the ink.
    TBandWindow(TQtPainterDevice& d, const QRect& ink) : TBandWindow(d, ink, ink) {}
    TBandWindow(TQtPainterDevice& d, const QRect& ink, const QRect& area) : FDev(d) {
        if (!d.FBanded || d.FInWindow || !d.FPainter)
            return;
        d.NoteInkRows(ink.top(), std::int64_t{ink.top()} + ink.height());
        if (area.top() >= d.FBandTop && std::int64_t{area.top()} + area.height() <= d.FBandBottom)
            return;
        auto* img = static_cast<QImage*>(d.FDevice);
        const QRect r = area.adjusted(-4, -4, 4, 4) & img->rect();
        FTop = std::max(r.top(), d.FBandTop);
        FBottom = std::min(r.top() + r.height(), d.FBandBottom);
        if (r.isEmpty() || FTop >= FBottom) {
            FSkip = true; // nothing of it on the band's rows
            return;
        }
        FRect = r;
        // The window's pixels lie in a buffer the device keeps for its next
        // windows (a wide line over a band edge opens one, and a fresh
        // image of a few megabytes for each costs more than drawing the
        // line). Only the band's rows are copied in and back, so what the
        // other rows hold from before never shows, as in a fresh image.
        const qsizetype bpl = qsizetype(r.width()) * 4;
        const std::size_t need = std::size_t(bpl) * std::size_t(r.height());
        if (d.FWindowBitsSize < need) {
            d.FWindowBits.reset(new (std::nothrow) uchar[need]);
            d.FWindowBitsSize = d.FWindowBits ? need : 0;
        }
        if (d.FWindowBits)
            FImage = QImage(d.FWindowBits.get(), r.width(), r.height(), bpl, img->format());
        if (FImage.isNull()) {
            FSkip = true;
            return;
        }
        Copy(*img, FImage, r.left(), FTop, 0, FTop - r.top(), r.width(), FBottom - FTop);
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FPainter.translate(-r.left(), -r.top());
        if (const TGdiRegion* rgn = d.ClipRegion())
            FPainter.setClipPath(RegionPath(*rgn));
        FSavedPainter = d.FPainter;
        FSavedFast = d.FFastImage;
        d.FPainter = &FPainter;
        d.FFastImage = nullptr;
        d.FApplied.Valid = false;
        d.FAppliedBk.Valid = false;
        d.FInWindow = true;
        FActive = true;
    }
    ~TBandWindow() {
        if (!FActive)
            return;
        FPainter.end();
        auto* img = static_cast<QImage*>(FDev.FDevice);
        Copy(FImage, *img, 0, FTop - FRect.top(), FRect.left(), FTop, FRect.width(), FBottom - FTop);
        FDev.FPainter = FSavedPainter;
        FDev.FFastImage = FSavedFast;
        FDev.FApplied.Valid = false;
        FDev.FAppliedBk.Valid = false;
        FDev.FInWindow = false;
    }
    TBandWindow(const TBandWindow&) = delete;
    TBandWindow& operator=(const TBandWindow&) = delete;
    // Nothing of the primitive falls on the band's rows.
    bool Skip() const noexcept { return FSkip; }

private:
    static void Copy(const QImage& from, QImage& to, int fx, int fy, int tx, int ty, int w, int h) {
        const uchar* src = from.constBits();
        uchar* dst = const_cast<uchar*>(to.constBits()); // the buffer painters draw into
        for (int y = 0; y < h; ++y)
            std::memcpy(dst + to.bytesPerLine() * (ty + y) + 4 * tx,
                        src + from.bytesPerLine() * (fy + y) + 4 * fx, 4 * static_cast<std::size_t>(w));
    }
    TQtPainterDevice& FDev;
    QImage FImage;
    QPainter FPainter;
    QRect FRect;
    int FTop = 0, FBottom = 0;
    QPainter* FSavedPainter = nullptr;
    QImage* FSavedFast = nullptr;
    bool FActive = false;
    bool FSkip = false;
};

namespace {

// The pixels a text may set: the box of its glyphs (and of its cell when
// the background is filled), turned about its origin, with the opaque
// rectangle.
QRect TextInk(int x, int y, const QFontMetricsF& fm, const QString& s, double angle, double ox, double oy,
              double width, bool filled, const TGdiRect* opaque) {
    QRectF local = fm.boundingRect(s).translated(ox, oy);
    if (filled)
        local = local.united(QRectF(ox, oy - fm.ascent(), width, fm.height()));
    local.adjust(-2, -2, 2, 2);
    QTransform t;
    t.translate(x, y);
    t.rotate(angle);
    const QRectF box = t.mapRect(local);
    QRect ink = InkRect(static_cast<std::int64_t>(std::floor(std::clamp(box.left(), -1e9, 1e9))),
                        static_cast<std::int64_t>(std::floor(std::clamp(box.top(), -1e9, 1e9))),
                        static_cast<std::int64_t>(std::ceil(std::clamp(box.right(), -1e9, 1e9))) + 1,
                        static_cast<std::int64_t>(std::ceil(std::clamp(box.bottom(), -1e9, 1e9))) + 1);
    if (opaque)
        ink |= ShapeInk(*opaque, nullptr);
    return ink;
}

} // namespace

TQtPainterDevice::TQtPainterDevice(EGdiDeviceKind kind) : TGdiDevice(kind) {}

TQtPainterDevice::TQtPainterDevice(QPainter* painter, EGdiDeviceKind kind)
    : TGdiDevice(kind), FPainter(painter) {
    if (FPainter) {
        FDevice = FPainter->device();
        FPainter->setRenderHint(QPainter::Antialiasing, false);
    }
}

TQtPainterDevice::TQtPainterDevice(QPaintDevice* device, EGdiDeviceKind kind) : TGdiDevice(kind) {
    Begin(device);
}

TQtPainterDevice::~TQtPainterDevice() {
    End();
}

void TQtPainterDevice::Begin(QPaintDevice* device) {
    if (!device)
        return;
    FOwnPainter = std::make_unique<QPainter>();
    if (!FOwnPainter->begin(device)) {
        FOwnPainter.reset();
        return;
    }
    FPainter = FOwnPainter.get();
    FDevice = device;
    FApplied.Valid = false;
    FAppliedBk.Valid = false;
    FFastImage = nullptr;
    if (device->devType() == QInternal::Image) {
        auto* img = static_cast<QImage*>(device);
        // Pixels one to one (an image of another pixel ratio is drawn scaled).
        if ((img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32_Premultiplied) &&
            img->devicePixelRatio() == 1.0)
            FFastImage = img;
    }
    UpdateFastClip();
    FPainter->setRenderHint(QPainter::Antialiasing, false);
}

void TQtPainterDevice::End() {
    FlushLines();
    FFastImage = nullptr;
    FFastClipValid = false;
    if (FOwnPainter) {
        FOwnPainter->end();
        FOwnPainter.reset();
    }
    FPainter = nullptr;
}

bool TQtPainterDevice::Ready() const noexcept {
    return FPainter && FPainter->isActive();
}

void TQtPainterDevice::SetBandRows(int top, int bottom) {
    FBanded = true;
    FBandTop = top;
    FBandBottom = bottom;
    DoClipChanged();
}

bool TQtPainterDevice::DrawsImageDirectly() const noexcept {
    return FFastImage && FOwnPainter && !FBanded && FPainter && FPainter->isActive() &&
           FPainter->worldTransform().isIdentity() &&
           FPainter->compositionMode() == QPainter::CompositionMode_SourceOver && FPainter->opacity() == 1.0;
}

namespace {

QFont BuildFont(const TLogFontA& lf, const std::string& family);

// The fonts last made, by description and resolved family: every text of a
// drawing asks for one of a few, and building one may measure a probe. The
// escapement is left out of the key, as the font does not depend on it.
struct TCachedFont {
    TLogFontA Desc;
    std::string Family;
    QFont Font;
    // The code page and the face aliases' generation the family was found
    // under.
    int CodePage = 0;
    std::uint64_t Aliases = 0;
};

// A thread's fonts, most recent last. Those of the main thread are never
// destroyed, as fonts must not outlive the application object at exit;
// other threads (bands of a plot on a pool) free theirs when they end.
struct TThreadFonts {
    std::vector<TCachedFont>* Fonts = new std::vector<TCachedFont>;
    ~TThreadFonts() {
        if (::gettid() != ::getpid())
            delete Fonts;
    }
};

} // namespace

namespace {

// The thread's cached font for the description, made if new: valid until the
// thread asks for another.
const TCachedFont& CachedFont(const TLogFontA& lf) {
    constexpr std::size_t kSize = 16;
    thread_local TThreadFonts fonts;
    auto& cache = *fonts.Fonts;
    TLogFontA key = lf;
    key.lfEscapement = 0;
    // The font of the last text again (the texts of a drawing ask for one
    // font after the other, turned or not): its description, face bytes
    // as they stand, code page and aliases unchanged, so its face resolves
    // to its family, with no conversion or look-up of the name.
    const int codePage = SystemCodePage();
    const std::uint64_t aliases = FaceAliasGeneration();
    if (!cache.empty()) {
        const TCachedFont& last = cache.back();
        const std::size_t n = ::strnlen(key.lfFaceName, sizeof key.lfFaceName);
        if (last.CodePage == codePage && last.Aliases == aliases && SameLogFont(last.Desc, key) &&
            ::strnlen(last.Desc.lfFaceName, sizeof last.Desc.lfFaceName) == n &&
            std::memcmp(last.Desc.lfFaceName, key.lfFaceName, n) == 0)
            return last;
    }
    const std::string family = ResolveFaceName(TGdiFont::FaceNameOf(key));
    for (std::size_t i = cache.size(); i-- > 0;)
        if (SameLogFont(cache[i].Desc, key) && cache[i].Family == family) {
            cache[i].CodePage = codePage; // its family is the one found now
            cache[i].Aliases = aliases;
            const auto at = cache.begin() + static_cast<std::ptrdiff_t>(i);
            std::rotate(at, at + 1, cache.end());
            return cache.back();
        }
    QFont f = BuildFont(key, family);
    if (cache.size() >= kSize)
        cache.erase(cache.begin());
    cache.push_back({key, family, std::move(f), codePage, aliases});
    return cache.back();
}

} // namespace

QFont TQtPainterDevice::MakeFont(const TLogFontA& lf) {
    return CachedFont(lf).Font;
}

namespace {

QFont BuildFont(const TLogFontA& lf, const std::string& family) {
    QFont f(QString::fromStdString(family));
    const std::int64_t h = lf.lfHeight;
    const int limit = 1 << 16;
    int px = 16;
    if (h < 0) {
        px = static_cast<int>(std::min<std::int64_t>(-h, limit));
    } else if (h > 0) {
        // A positive height is the cell height: scale the character height to it.
        const int cell = static_cast<int>(std::min<std::int64_t>(h, limit));
        QFont probe = f;
        probe.setPixelSize(cell);
        const double fh = QFontMetricsF(probe).height();
        px = fh > 0 ? std::max(1, static_cast<int>(std::lround(cell * cell / fh))) : cell;
    }
    f.setPixelSize(std::max(1, px));
    if (lf.lfWeight > 0) {
        const int w = std::clamp((std::min(lf.lfWeight, 1000) + 50) / 100 * 100, 100, 900);
        f.setWeight(static_cast<QFont::Weight>(w));
    }
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfWidth != 0) {
        const double half = std::max(1, px) / 2.0;
        const double w = std::min<double>(std::abs(static_cast<double>(lf.lfWidth)), limit);
        f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * w / half)), 1, 4000));
    }
    // Pitch and family choose the face when the named one is not installed
    // (or none is named), as the old font mapper did.
    if ((lf.lfPitchAndFamily & 0x3) == 1)
        f.setFixedPitch(true);
    switch (lf.lfPitchAndFamily & 0xF0) {
    case 0x10: // roman
        f.setStyleHint(QFont::Serif);
        break;
    case 0x20: // swiss
        f.setStyleHint(QFont::SansSerif);
        break;
    case 0x30: // modern
        f.setStyleHint(QFont::Monospace);
        break;
    case 0x40: // script
        f.setStyleHint(QFont::Cursive);
        break;
    case 0x50: // decorative
        f.setStyleHint(QFont::Decorative);
        break;
    default:
        break;
    }
    // Glyphs come straight from the font's character map, as the old text
    // output did: no OpenType substitutions. Shaped Latin runs of the CJK
    // faces carry substituted glyphs that a PDF's text map cannot name, so
    // digits and Latin letters would not come back out of the PDF.
    int strategy = QFont::PreferNoShaping;
    if (lf.lfQuality == 3)
        strategy |= QFont::NoAntialias;
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
    return f;
}

} // namespace

int TQtPainterDevice::DoDeviceCaps(int index) const {
    switch (index) {
    case TECHNOLOGY:
        return KindTechnology();
    default:
        break;
    }
    if (!FDevice)
        return 0;
    switch (index) {
    case HORZRES:
        return FDevice->width();
    case VERTRES:
        return FDevice->height();
    case LOGPIXELSX:
        return FDevice->logicalDpiX();
    case LOGPIXELSY:
        return FDevice->logicalDpiY();
    case HORZSIZE:
        return FDevice->widthMM();
    case VERTSIZE:
        return FDevice->heightMM();
    default:
        return 0;
    }
}

void TQtPainterDevice::ApplyPenAndBrush(bool withBrush) {
    const TGdiPen* p = CurrentPen();
    const TAppliedPen key{
        p, p ? p->Style() : 0, p ? p->Width() : 0, GetBkMode(), p ? p->Color() : 0, GetBkColor(), true};
    if (!withBrush && FOwnPainter && FApplied.Valid && key.Pen == FApplied.Pen &&
        key.Style == FApplied.Style && key.Width == FApplied.Width && key.Color == FApplied.Color &&
        key.BkMode == FApplied.BkMode && key.BkColor == FApplied.BkColor)
        return;
    FlushLines(); // the waiting lines are in the pen in force
    FApplied = key;
    FApplied.Valid = !withBrush;
    if (!p || p->Style() == PS_NULL) {
        FPainter->setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(p->Color()));
        if (p->Width() <= 1) {
            pen.setWidth(0);
            pen.setCosmetic(true);
            switch (p->Style()) {
            case PS_DASH:
                pen.setDashPattern({18, 6});
                break;
            case PS_DOT:
                pen.setDashPattern({3, 3});
                break;
            case PS_DASHDOT:
                pen.setDashPattern({9, 6, 3, 6});
                break;
            case PS_DASHDOTDOT:
                pen.setDashPattern({9, 3, 3, 3, 3, 3});
                break;
            default:
                break;
            }
        } else {
            pen.setWidth(std::min(p->Width(), kMaxPenWidth));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        FPainter->setPen(pen);
    }
    // The gaps of styled pens take the background colour in opaque mode
    // (set again only when it changed, on a painter of our own).
    if (!FOwnPainter || !FAppliedBk.Valid || FAppliedBk.Mode != GetBkMode() ||
        FAppliedBk.Color != GetBkColor()) {
        FPainter->setBackgroundMode(GetBkMode() == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        FPainter->setBackground(QBrush(ToQColor(GetBkColor())));
        FAppliedBk = {GetBkMode(), GetBkColor(), true};
    }
    const TGdiBrush* b = CurrentBrush();
    if (!withBrush || !b || b->Hollow())
        FPainter->setBrush(Qt::NoBrush);
    else
        FPainter->setBrush(QBrush(ToQColor(b->Color())));
}

void TQtPainterDevice::FlushLines() const {
    if (FLines.empty())
        return;
    if (FPainter && FPainter->isActive())
        FPainter->drawLines(FLines.data(), static_cast<int>(FLines.size()));
    FLines.clear();
}

namespace {

// The pixels the painter gives an aliased one-pixel line from a to b, both
// ends included: along the major axis every pixel from end to end, taken
// from the end with the smaller major coordinate; across it the painter's
// 26.6 fixed-point walk: a 16.16 step (the quotient cut toward zero), half
// a step ahead at the start for a rising line, the whole pixel below the
// sum. The walk's start: the major axis, its range, the step and the sum
// at m1 (a single pixel, a, when the range is one coordinate).
struct TThinLineWalk {
    bool Vert, Single;
    std::int32_t M1, M2;
    std::int64_t Inc, Acc;
};

TThinLineWalk ThinLineWalk(TGdiPoint a, TGdiPoint b) noexcept {
    const bool vert =
        std::abs(static_cast<std::int64_t>(b.x) - a.x) < std::abs(static_cast<std::int64_t>(b.y) - a.y);
    std::int32_t m1 = vert ? a.y : a.x, n1 = vert ? a.x : a.y, m2 = vert ? b.y : b.x, n2 = vert ? b.x : b.y;
    if (m1 == m2)
        return {vert, true, m1, m2, 0, 0};
    if (m1 > m2) {
        std::swap(m1, m2);
        std::swap(n1, n2);
    }
    const std::int64_t dn = (static_cast<std::int64_t>(n2) - n1) * 64,
                       dm = (static_cast<std::int64_t>(m2) - m1) * 64;
    const std::int64_t inc = dn * 65536 / dm;
    return {vert, false, m1, m2, inc, static_cast<std::int64_t>(n1) * 65536 + (inc < 0 ? 0 : (inc + 1) / 2)};
}

template <class Put> void ThinLinePixels(TGdiPoint a, TGdiPoint b, Put&& put) {
    const TThinLineWalk w = ThinLineWalk(a, b);
    if (w.Single) {
        put(a.x, a.y);
        return;
    }
    std::int64_t acc = w.Acc;
    for (std::int32_t m = w.M1;; ++m, acc += w.Inc) {
        const auto n = static_cast<std::int32_t>(acc >> 16);
        if (w.Vert)
            put(n, m);
        else
            put(m, n);
        if (m == w.M2)
            break;
    }
}

// The pixels of ThinLinePixels from a to b put into the image in one
// colour (with Rows, only those on rows [top, bottom)), by major axis in
// loops of their own: the same walk (the 16.16 sum grows by the same step
// from the same start), so the same pixels.
// (Out of line: the loops keep their values in registers.)
template <bool Rows>
[[gnu::noinline]] void PutThinLinePixels(uchar* bits, qsizetype stride, TGdiPoint a, TGdiPoint b, QRgb px,
                                         std::int32_t top = 0, std::int32_t bottom = 0) {
    const TThinLineWalk w = ThinLineWalk(a, b);
    if (w.Single) {
        if (!Rows || (a.y >= top && a.y < bottom))
            reinterpret_cast<QRgb*>(bits + stride * a.y)[a.x] = px;
        return;
    }
    const std::int32_t m1 = w.M1, m2 = w.M2;
    const std::int64_t inc = w.Inc;
    std::int64_t acc = w.Acc;
    if (w.Vert) {
        // Rows m: those outside [top, bottom) are stepped over at once.
        std::int32_t first = m1, last = m2;
        if (Rows && first < top) {
            acc += (static_cast<std::int64_t>(top) - first) * inc;
            first = top;
        }
        if (Rows && last >= bottom)
            last = bottom - 1;
        uchar* row = bits + stride * first;
        for (std::int32_t m = first; m <= last; ++m, acc += inc, row += stride)
            reinterpret_cast<QRgb*>(row)[static_cast<std::int32_t>(acc >> 16)] = px;
        return;
    }
    if (inc == 0) {
        const auto n = static_cast<std::int32_t>(acc >> 16); // the row all along
        if (!Rows || (n >= top && n < bottom)) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + stride * n);
            std::fill(row + m1, row + m2 + 1, px);
        }
        return;
    }
    for (std::int32_t m = m1; m <= m2; ++m, acc += inc) {
        const auto n = static_cast<std::int32_t>(acc >> 16);
        if (!Rows || (n >= top && n < bottom))
            reinterpret_cast<QRgb*>(bits + stride * n)[m] = px;
    }
}

} // namespace

void TQtPainterDevice::UpdateFastClip() {
    FFastClipValid = false;
    if (!FFastImage)
        return;
    TGdiRect r{0, 0, FFastImage->width(), FFastImage->height()};
    if (const TGdiRegion* rgn = ClipRegion()) {
        if (rgn->Shape() != TGdiRegion::EShape::Rect)
            return;
        const QRect c = PixelRect(rgn->Rect());
        r = {std::max(r.left, c.left()), std::max(r.top, c.top()), std::min(r.right, c.left() + c.width()),
             std::min(r.bottom, c.top() + c.height())};
    }
    FFastClip = r;
    FFastClipValid = true;
}

bool TQtPainterDevice::ThinLineDirect(TGdiPoint from, TGdiPoint last, TColorRef color) {
    if (!FFastImage || !FFastClipValid || !FOwnPainter)
        return false;
    const auto inside = [&](TGdiPoint q) {
        return q.x >= FFastClip.left && q.x < FFastClip.right && q.y >= FFastClip.top &&
               q.y < FFastClip.bottom;
    };
    if (!inside(from) || !inside(last))
        return false;
    if (FPainter->compositionMode() != QPainter::CompositionMode_SourceOver || FPainter->opacity() != 1.0 ||
        !FPainter->worldTransform().isIdentity())
        return false;
    FlushLines(); // the lines before it are drawn first
    const QRgb px = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    // The buffer the painter draws into, shared or not (bits() would give a
    // copy of a shared image, that the painter does not draw into).
    uchar* bits = const_cast<uchar*>(FFastImage->constBits());
    const qsizetype stride = FFastImage->bytesPerLine();
    if (!FBanded) {
        ThinLinePixels(from, last, [&](std::int32_t x, std::int32_t y) {
            reinterpret_cast<QRgb*>(bits + stride * y)[x] = px;
        });
        return true;
    }
    // A band puts down the pixels of the whole line that fall on its rows.
    NoteInkRows(std::min(from.y, last.y), std::int64_t{std::max(from.y, last.y)} + 1);
    if (std::max(from.y, last.y) < FBandTop || std::min(from.y, last.y) >= FBandBottom)
        return true;
    const std::int32_t top = FBandTop, bottom = FBandBottom;
    ThinLinePixels(from, last, [&](std::int32_t x, std::int32_t y) {
        if (y >= top && y < bottom)
            reinterpret_cast<QRgb*>(bits + stride * y)[x] = px;
    });
    return true;
}

void TQtPainterDevice::DoLine(TGdiPoint from, TGdiPoint to) {
    if (!Ready() || from == to)
        return;
    const TGdiPen* p = CurrentPen();
    // Thin solid lines on an image of our own, inside its clip rectangle,
    // are put down pixel by pixel as the painter would.
    if (p && p->Width() <= 1 && p->Style() == PS_SOLID && FFastImage &&
        ThinLineDirect(from, StepBack(from, to), p->Color()))
        return;
    std::optional<TBandWindow> window;
    if (FBanded) {
        const TGdiPoint ends[2] = {from, to};
        const QRect ink = PointsInk(ends, 2, p);
        if (!FInWindow && (ink.top() < FBandTop || std::int64_t{ink.top()} + ink.height() > FBandBottom)) {
            FlushLines();
            window.emplace(*this, ink);
            if (window->Skip())
                return;
        } else if (!FInWindow) {
            NoteInkRows(ink.top(), std::int64_t{ink.top()} + ink.height());
        }
    }
    ApplyPenAndBrush(false);
    if (p && p->Width() <= 1) {
        const TGdiPoint last = StepBack(from, to);
        // Thin solid lines on a painter of our own wait in a run that is
        // drawn in one call when the pen or anything else changes: the
        // painter gives a run the pixels of the lines one by one. A single
        // pixel is a point, drawn apart.
        if (FOwnPainter && !window && p->Style() == PS_SOLID && last != from) {
            FLines.emplace_back(from.x, from.y, last.x, last.y);
            if (FLines.size() >= kLineRun)
                FlushLines();
            return;
        }
        FlushLines();
        if (last == from)
            FPainter->drawPoint(from.x, from.y);
        else
            FPainter->drawLine(from.x, from.y, last.x, last.y);
    } else {
        FlushLines();
        FPainter->drawLine(from.x, from.y, to.x, to.y);
    }
}

void TQtPainterDevice::DoLineSegments(const TGdiPoint* ends, int count) {
    const TGdiPen* p = CurrentPen();
    // Thin solid lines on an image of our own go into its pixels as DoLine
    // puts them there, with its checks made once for the run; a line that
    // leaves the clip rectangle goes through DoLine.
    if (!Ready() || !p || p->Width() > 1 || p->Style() != PS_SOLID || !FFastImage || !FFastClipValid ||
        !FOwnPainter || FPainter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        FPainter->opacity() != 1.0 || !FPainter->worldTransform().isIdentity()) {
        TGdiDevice::DoLineSegments(ends, count);
        return;
    }
    const TColorRef color = p->Color();
    const QRgb px = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    uchar* const bits = const_cast<uchar*>(FFastImage->constBits()); // the buffer the painter draws into
    const qsizetype stride = FFastImage->bytesPerLine();
    const TGdiRect clip = FFastClip;
    const auto inside = [&](TGdiPoint q) {
        return q.x >= clip.left && q.x < clip.right && q.y >= clip.top && q.y < clip.bottom;
    };
    for (int i = 0; i < count; ++i) {
        const TGdiPoint from = ends[2 * i], to = ends[2 * i + 1];
        if (from == to)
            continue;
        const TGdiPoint last = StepBack(from, to);
        if (!FFastImage || !inside(from) || !inside(last)) {
            DoLine(from, to);
            continue;
        }
        FlushLines(); // lines waiting from DoLine are drawn first
        if (last == from) {
            // A single pixel, put here without the walk.
            if (FBanded)
                NoteInkRows(from.y, std::int64_t{from.y} + 1);
            if (!FBanded || (from.y >= FBandTop && from.y < FBandBottom))
                reinterpret_cast<QRgb*>(bits + stride * from.y)[from.x] = px;
            continue;
        }
        if (!FBanded) {
            PutThinLinePixels<false>(bits, stride, from, last, px);
            continue;
        }
        // A band puts down the pixels of the whole line that fall on its rows.
        NoteInkRows(std::min(from.y, last.y), std::int64_t{std::max(from.y, last.y)} + 1);
        PutThinLinePixels<true>(bits, stride, from, last, px, FBandTop, FBandBottom);
    }
}

void TQtPainterDevice::DoPolyline(const TGdiPoint* pts, int count) {
    if (!Ready())
        return;
    for (int i = 1; i < count; ++i)
        DoLine(pts[i - 1], pts[i]);
}

void TQtPainterDevice::DoPolygon(const TGdiPoint* pts, int count) {
    FlushLines();
    if (!Ready())
        return;
    TBandWindow window(*this, PointsInk(pts, count, CurrentPen()));
    if (window.Skip())
        return;
    ApplyPenAndBrush(true);
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    FPainter->drawPolygon(poly, GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

void TQtPainterDevice::DoRectangle(const TGdiRect& rc) {
    FlushLines();
    if (!Ready() || !HasPixels(rc))
        return;
    TBandWindow window(*this, ShapeInk(rc, CurrentPen()));
    if (window.Skip())
        return;
    ApplyPenAndBrush(true);
    const TGdiPen* p = CurrentPen();
    if (!p || p->Style() == PS_NULL) {
        const TGdiBrush* b = CurrentBrush();
        if (b && !b->Hollow())
            FPainter->fillRect(PixelRect(rc), ToQColor(b->Color()));
        return;
    }
    const QRect r = PixelRect(rc);
    FPainter->drawRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

void TQtPainterDevice::DoRoundRect(const TGdiRect& rc, int width, int height) {
    FlushLines();
    if (!Ready() || !HasPixels(rc))
        return;
    TBandWindow window(*this, ShapeInk(rc, CurrentPen()));
    if (window.Skip())
        return;
    ApplyPenAndBrush(true);
    FPainter->drawRoundedRect(ShapeRect(rc), std::abs(static_cast<double>(width)) / 2.0,
                              std::abs(static_cast<double>(height)) / 2.0);
}

void TQtPainterDevice::DoEllipse(const TGdiRect& rc) {
    FlushLines();
    if (!Ready() || !HasPixels(rc))
        return;
    TBandWindow window(*this, ShapeInk(rc, CurrentPen()));
    if (window.Skip())
        return;
    ApplyPenAndBrush(true);
    FPainter->drawEllipse(ShapeRect(rc));
}

void TQtPainterDevice::DoArc(EArcKind kind, const TGdiRect& rc, TGdiPoint start, TGdiPoint end) {
    FlushLines();
    if (!Ready() || !HasPixels(rc))
        return;
    const QRectF r = ShapeRect(rc);
    const double as = RadialAngleDeg(r, start), ae = RadialAngleDeg(r, end);
    double span = std::fmod(ae - as, 360.0);
    if (span <= 0)
        span += 360.0;
    const int a16 = static_cast<int>(std::lround(as * 16)), s16 = static_cast<int>(std::lround(span * 16));
    std::optional<TBandWindow> window;
    if (FBanded) {
        // The arc's own extent: its ends, the ends of the axes it passes
        // and, for a pie, the centre.
        const double a0 = a16 / 16.0, a1 = a0 + s16 / 16.0;
        const QPointF c = r.center();
        const double rx = r.width() / 2, ry = r.height() / 2;
        const auto at = [&](double deg) {
            const double t = deg * std::numbers::pi / 180;
            return QPointF(c.x() + rx * std::cos(t), c.y() - ry * std::sin(t));
        };
        QRectF box(at(a0), at(a0));
        const auto add = [&](QPointF q) { box = box.united(QRectF(q, q)); };
        add(at(a1));
        for (double q = std::ceil(a0 / 90) * 90; q < a1; q += 90)
            add(at(q));
        if (kind == EArcKind::Pie)
            add(c);
        const TGdiRect ext{static_cast<std::int32_t>(std::floor(std::clamp(box.left(), -1e9, 1e9))),
                           static_cast<std::int32_t>(std::floor(std::clamp(box.top(), -1e9, 1e9))),
                           static_cast<std::int32_t>(std::ceil(std::clamp(box.right(), -1e9, 1e9))) + 1,
                           static_cast<std::int32_t>(std::ceil(std::clamp(box.bottom(), -1e9, 1e9))) + 1};
        window.emplace(*this, ShapeInk(ext, CurrentPen()), ShapeInk(rc, CurrentPen()));
        if (window->Skip())
            return;
    }
    ApplyPenAndBrush(kind == EArcKind::Pie);
    if (kind == EArcKind::Arc)
        FPainter->drawArc(r, a16, s16);
    else
        FPainter->drawPie(r, a16, s16);
}

bool TQtPainterDevice::DoSetPixel(int x, int y, TColorRef color) {
    FlushLines();
    if (!Ready() || !FDevice || x < 0 || y < 0 || x >= FDevice->width() || y >= FDevice->height())
        return false;
    NoteInkRows(y, std::int64_t{y} + 1);
    FPainter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return true;
}

void TQtPainterDevice::DoFillRect(const TGdiRect& rc, const TGdiBrush& brush) {
    FlushLines();
    if (!Ready())
        return;
    // A filled rectangle sets the same pixels however it is clipped.
    if (HasPixels(rc))
        NoteInkRows(rc.top, rc.bottom);
    FPainter->fillRect(PixelRect(rc), ToQColor(brush.Color()));
}

void TQtPainterDevice::DoFillRegion(const TGdiRegion& rgn, const TGdiBrush& brush) {
    FlushLines();
    if (!Ready())
        return;
    const QPainterPath path = RegionPath(rgn);
    const QRectF b = path.boundingRect();
    TBandWindow window(*this,
                       InkRect(static_cast<std::int64_t>(std::floor(std::clamp(b.left(), -1e9, 1e9))) - 2,
                               static_cast<std::int64_t>(std::floor(std::clamp(b.top(), -1e9, 1e9))) - 2,
                               static_cast<std::int64_t>(std::ceil(std::clamp(b.right(), -1e9, 1e9))) + 3,
                               static_cast<std::int64_t>(std::ceil(std::clamp(b.bottom(), -1e9, 1e9))) + 3));
    if (window.Skip())
        return;
    FPainter->fillPath(path, QBrush(ToQColor(brush.Color())));
}

void TQtPainterDevice::DoClipChanged() {
    FlushLines();
    UpdateFastClip();
    if (!Ready())
        return;
    const TGdiRegion* r = ClipRegion();
    if (r)
        FPainter->setClipPath(RegionPath(*r));
    else
        FPainter->setClipping(false);
    // A band's painter draws its rows alone (the rows of the region's own
    // clip, the region cut by whole rows).
    if (FBanded && FDevice)
        FPainter->setClipRect(QRect(0, FBandTop, FDevice->width(), FBandBottom - FBandTop),
                              r ? Qt::IntersectClip : Qt::ReplaceClip);
}

namespace {

// The texts last drawn on images, as masks: the painter lays a text out
// anew each time, and makes the glyphs of a turned font anew for each
// text, which costs far more than putting down the same pixels again. A
// mask holds the pixels a text sets, drawn once in its font (a description
// and the face it resolved to), turn, alignment and characters; it is put
// down in the text's colour at the text's origin. The pixels of an aliased
// font under a turn and a whole-pixel move are the same pixels moved, so a
// text from its mask is the text the painter draws; masks of glyphs with
// partial coverage are not kept (those texts are drawn as before).
struct TTextMask {
    QImage Mask;   // premultiplied, opaque where the text sets a pixel
    QPoint Offset; // of the mask's top left from the text's origin
    int Width = 0; // of the mask (the image's, at hand without it)
    int Height = 0;
    QRgb Color = 0;      // the colour the opaque pixels hold now
    bool Usable = false; // false: the text is drawn by the painter
    std::uint32_t RunCount = 0;
    struct TRun {
        std::uint16_t y, x0, x1; // the pixels x0..x1 - 1 of row y of the mask
    };
    const TRun* Runs = nullptr; // RunCount runs, top row first
};

// A mask as drawn, before it is kept.
struct TMadeTextMask {
    QImage Mask;
    QPoint Offset;
    bool Usable = false;
    std::vector<TTextMask::TRun> Runs;
};

// The blocks of a thread's masks (the entry, its key and its runs), cut
// one after the other from chunks of 2 MB asked to lie on huge pages: the
// texts of a view read their entries in an order of their own, each a
// miss, and in chunks those misses do not also walk the page tables. A
// block is given back with its chunk only: the cache packs what it keeps
// into new chunks when it drops masks. Large blocks have their own.
class TEntryArena {
public:
    static constexpr std::size_t kChunk = std::size_t(2) << 20;
    TEntryArena() = default;
    TEntryArena(TEntryArena&& o) noexcept
        : FChunks(std::move(o.FChunks)), FUsed(std::exchange(o.FUsed, kChunk)) {}
    TEntryArena& operator=(TEntryArena&& o) noexcept {
        if (this != &o) {
            Release();
            FChunks = std::move(o.FChunks);
            o.FChunks.clear();
            FUsed = std::exchange(o.FUsed, kChunk);
        }
        return *this;
    }
    TEntryArena(const TEntryArena&) = delete;
    TEntryArena& operator=(const TEntryArena&) = delete;
    ~TEntryArena() { Release(); }

    // A block of size bytes on a cache line's start; pooled tells whether
    // it lies in a chunk.
    void* Take(std::size_t size, bool& pooled) {
        const std::size_t bytes = (size + 63) / 64 * 64;
        if (bytes > kChunk / 16) {
            pooled = false;
            return ::operator new (size, std::align_val_t{64});
        }
        if (FUsed + bytes > kChunk) {
            void* chunk = std::aligned_alloc(kChunk, kChunk);
            if (!chunk)
                throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
            ::madvise(chunk, kChunk, MADV_HUGEPAGE);
#endif
            try {
                FChunks.push_back(static_cast<char*>(chunk));
            } catch (...) {
                std::free(chunk);
                throw;
            }
            FUsed = 0;
        }
        pooled = true;
        void* at = FChunks.back() + FUsed;
        FUsed += bytes;
        return at;
    }
    // Gives every chunk back (their blocks' entries destroyed before).
    void Release() noexcept {
        for (char* c : FChunks)
            std::free(c);
        FChunks.clear();
        FUsed = kChunk;
    }

private:
    std::vector<char*> FChunks;
    std::size_t FUsed = kChunk; // of the last chunk
};

class TTextMaskCache {
public:
    static constexpr std::size_t kCapacity = 8192;
    // The pixels a thread's masks may hold together, and the largest mask
    // made at all (a larger text is drawn by the painter): texts of a view
    // zoomed far in must not fill the memory with masks.
    static constexpr std::size_t kByteBudget = std::size_t(64) << 20;
    static constexpr std::size_t kMaxMaskBytes = std::size_t(1) << 20;

    // The key of a text into the thread's buffer (no allocation once it has
    // grown): the font description, its resolved family, the alignment and
    // the text.
    static std::string_view Key(const TLogFontA& lf, const std::string& family, std::uint32_t align,
                                std::u16string_view text) {
        thread_local std::string key;
        key.clear();
        const auto put = [&](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
        put(&lf.lfHeight, sizeof lf.lfHeight);
        put(&lf.lfWidth, sizeof lf.lfWidth);
        put(&lf.lfEscapement, sizeof lf.lfEscapement);
        put(&lf.lfOrientation, sizeof lf.lfOrientation);
        put(&lf.lfWeight, sizeof lf.lfWeight);
        const std::uint8_t bytes[] = {lf.lfItalic,  lf.lfUnderline,     lf.lfStrikeOut,
                                      lf.lfCharSet, lf.lfOutPrecision,  lf.lfClipPrecision,
                                      lf.lfQuality, lf.lfPitchAndFamily};
        put(bytes, sizeof bytes);
        const std::size_t face = ::strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
        put(&face, sizeof face);
        put(lf.lfFaceName, face);
        const std::size_t fam = family.size();
        put(&fam, sizeof fam);
        put(family.data(), fam);
        put(&align, sizeof align);
        put(text.data(), 2 * text.size());
        return key;
    }

    TTextMaskCache() : FSlots(kSlots) {}
    ~TTextMaskCache() { Clear(); }
    TTextMaskCache(const TTextMaskCache&) = delete;
    TTextMaskCache& operator=(const TTextMaskCache&) = delete;

    TTextMask* Find(std::string_view key) {
        const std::uint64_t hash = Hash(key);
        for (std::size_t i = Home(hash);; i = (i + 1) & (kSlots - 1)) {
            const TSlot& slot = FSlots[i];
            if (!slot.Entry)
                return nullptr;
            if (((slot.Tag ^ hash) >> kLineBits) == 0) {
                // The whole entry asked for at once (its lines are read
                // next, the key and then the runs), not line after line.
                AskLines(slot.Entry, slot.Tag & kLineMask);
                if (slot.Entry->Is(key)) {
                    TEntry* e = slot.Entry;
                    e->Used = ++FTick;
                    Follow(e, slot.Tag & kLineMask);
                    return &e->Mask;
                }
            }
        }
    }

    // Keeps the mask of a key not kept.
    TTextMask& Add(std::string_view key, TMadeTextMask made) {
        const std::size_t bytes = TEntry::Bytes(key.size(), made);
        while (FCount > 0 && (FCount >= kCapacity || FBytes + bytes > kByteBudget))
            EvictOldest();
        TEntry* e = TEntry::Make(FArena, key, std::move(made));
        e->Used = ++FTick;
        const TSlot slot{Tag(Hash(key), e), e};
        Place(slot);
        Follow(e, slot.Tag & kLineMask);
        ++FCount;
        FBytes += bytes;
        return e->Mask;
    }

    void Clear() {
        FLast = nullptr;
        for (TSlot& slot : FSlots)
            if (slot.Entry)
                TEntry::Free(std::exchange(slot.Entry, nullptr));
        FArena.Release();
        FCount = 0;
        FBytes = 0;
    }
    std::size_t HeldBytes() const noexcept { return FBytes; }
    std::size_t UsableCount() const {
        std::size_t n = 0;
        for (const TSlot& slot : FSlots)
            n += slot.Entry && slot.Entry->Mask.Usable ? 1 : 0;
        return n;
    }

private:
    // Open addressing over twice the masks kept at most, by linear probing
    // from the key's hash: a look-up reads a slot (the key's hash and its
    // entry) and the entry, in one block its stamp, its mask, its key's
    // bytes and its runs, one after the other.
    static constexpr std::size_t kSlots = 2 * kCapacity;
    static_assert((kSlots & (kSlots - 1)) == 0);

    struct TEntry {
        std::uint64_t Used = 0; // the cache's count of uses when last used
        // The entry used after this one the last time (maybe freed since:
        // only ever asked for from memory, never read) and its lines.
        const void* Next = nullptr;
        std::uint64_t NextLines = 0;
        std::size_t BlockSize = 0; // of the whole entry
        std::size_t KeySize = 0;
        bool Pooled = false; // in the arena's chunks, else a block of its own
        TTextMask Mask;

        const char* KeyBytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
        bool Is(std::string_view key) const noexcept {
            return KeySize == key.size() && std::memcmp(KeyBytes(), key.data(), key.size()) == 0;
        }
        static std::size_t RunsAt(std::size_t keySize) noexcept {
            const std::size_t a = alignof(TTextMask::TRun);
            return sizeof(TEntry) + (keySize + a - 1) / a * a;
        }
        // What the cache counts an entry as holding: the image, the runs
        // and the key.
        static std::size_t Bytes(std::size_t keySize, const TMadeTextMask& m) noexcept {
            return static_cast<std::size_t>(m.Mask.sizeInBytes()) + keySize +
                   m.Runs.size() * sizeof(TTextMask::TRun);
        }
        std::size_t Bytes() const noexcept {
            return static_cast<std::size_t>(Mask.Mask.sizeInBytes()) + KeySize +
                   Mask.RunCount * sizeof(TTextMask::TRun);
        }
        static TEntry* Make(TEntryArena& arena, std::string_view key, TMadeTextMask made) {
            const std::size_t runsAt = RunsAt(key.size());
            const std::size_t size = runsAt + made.Runs.size() * sizeof(TTextMask::TRun);
            bool pooled = false;
            void* block = arena.Take(size, pooled);
            TEntry* e = new (block) TEntry;
            e->Pooled = pooled;
            e->BlockSize = size;
            e->KeySize = key.size();
            std::memcpy(static_cast<char*>(block) + sizeof(TEntry), key.data(), key.size());
            auto* runs = reinterpret_cast<TTextMask::TRun*>(static_cast<char*>(block) + runsAt);
            std::copy(made.Runs.begin(), made.Runs.end(), runs);
            TTextMask& m = e->Mask;
            m.Width = made.Mask.width();
            m.Height = made.Mask.height();
            m.Mask = std::move(made.Mask);
            m.Offset = made.Offset;
            m.Color = 0xFFFFFFFFu;
            m.Usable = made.Usable;
            m.RunCount = static_cast<std::uint32_t>(made.Runs.size());
            m.Runs = runs;
            return e;
        }
        static void Free(TEntry* e) noexcept {
            const bool pooled = e->Pooled;
            e->~TEntry();
            if (!pooled)
                ::operator delete (static_cast<void*>(e), std::align_val_t{64});
        }
        // The entry moved into a block of the arena (its runs' address
        // with it); the old one is left destroyed.
        static TEntry* MoveInto(TEntryArena& arena, TEntry* from) {
            bool pooled = false;
            void* block = arena.Take(from->BlockSize, pooled);
            TEntry* e = new (block) TEntry(std::move(*from));
            e->Pooled = pooled;
            std::memcpy(static_cast<char*>(block) + sizeof(TEntry), reinterpret_cast<const char*>(from + 1),
                        from->BlockSize - sizeof(TEntry));
            e->Mask.Runs =
                reinterpret_cast<const TTextMask::TRun*>(static_cast<char*>(block) + RunsAt(e->KeySize));
            Free(from);
            return e;
        }
    };
    static_assert(alignof(TEntry) >= alignof(TTextMask::TRun));
    // A slot: the key's hash but for its low bits, which hold how many
    // cache lines the entry spans (those a hit reads, at most 32).
    struct TSlot {
        std::uint64_t Tag = 0;
        TEntry* Entry = nullptr; // none: an empty slot
    };
    static constexpr int kLineBits = 6;
    static constexpr std::uint64_t kLineMask = (std::uint64_t(1) << kLineBits) - 1;
    static std::uint64_t Lines(const TEntry* e) noexcept {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(e);
        return std::min<std::uint64_t>(((at & 63) + e->BlockSize + 63) / 64, 32);
    }
    static std::uint64_t Tag(std::uint64_t hash, const TEntry* e) noexcept {
        return (hash & ~kLineMask) | Lines(e);
    }

    static std::uint64_t Hash(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }
    // The slot a key's probe starts from, of the bits its tag keeps.
    static std::size_t Home(std::uint64_t hashOrTag) noexcept {
        return static_cast<std::size_t>(hashOrTag >> kLineBits) & (kSlots - 1);
    }

    // Into the first empty slot from the hash's own (there is always one:
    // the slots are twice the masks kept).
    void Place(TSlot slot) noexcept {
        std::size_t i = Home(slot.Tag);
        while (FSlots[i].Entry)
            i = (i + 1) & (kSlots - 1);
        FSlots[i] = slot;
    }

    // Drops the least recently used quarter of the masks (at least one): a
    // use stamps its mask instead of moving it in a list, and the oldest are
    // found once for many additions; the others are placed anew.
    void EvictOldest() {
        std::vector<std::uint64_t> used;
        used.reserve(FCount);
        for (const TSlot& slot : FSlots)
            if (slot.Entry)
                used.push_back(slot.Entry->Used);
        const std::size_t drop = std::max<std::size_t>(1, used.size() / 4);
        std::nth_element(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(drop - 1), used.end());
        const std::uint64_t last = used[drop - 1]; // stamps are unique
        std::vector<TSlot> kept;
        kept.reserve(FCount);
        for (TSlot& slot : FSlots) {
            if (!slot.Entry)
                continue;
            if (slot.Entry->Used <= last) {
                if (slot.Entry == FLast)
                    FLast = nullptr;
                FBytes -= slot.Entry->Bytes();
                TEntry::Free(slot.Entry);
                --FCount;
            } else {
                kept.push_back(slot);
            }
            slot = TSlot{};
        }
        // The kept entries packed into fresh chunks, the old ones given back.
        FLast = nullptr;
        TEntryArena old = std::move(FArena);
        for (TSlot& slot : kept)
            if (slot.Entry->Pooled) {
                slot.Entry = TEntry::MoveInto(FArena, slot.Entry);
                slot.Tag = (slot.Tag & ~kLineMask) | Lines(slot.Entry);
            }
        old.Release();
        for (const TSlot& slot : kept)
            Place(slot);
    }

    // The first lines cache lines of the entry at e asked for from memory.
    static void AskLines(const void* e, std::uint64_t lines) noexcept {
        const auto* line =
            reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(e) & ~std::uintptr_t(63));
        for (std::uint64_t k = 0; k < lines; ++k)
            __builtin_prefetch(line + 64 * k);
    }

    // A view drawn again asks for its texts' masks in the order it asked
    // last time: each entry notes the one used after it, and a use asks
    // for that one's lines from memory while this text is drawn.
    void Follow(TEntry* e, std::uint64_t lines) noexcept {
        if (FLast && FLast != e && FLast->Next != e) {
            FLast->Next = e;
            FLast->NextLines = lines;
        }
        FLast = e;
        if (e->Next)
            AskLines(e->Next, e->NextLines);
    }

    TEntryArena FArena;
    std::vector<TSlot> FSlots;
    TEntry* FLast = nullptr; // the entry used last, while it is held
    std::size_t FCount = 0;  // masks held
    std::uint64_t FTick = 0;
    std::size_t FBytes = 0; // of the masks held
};

// Per thread (each painter belongs to one); a thread's masks go with it
// (plain images, free of the application object).
TTextMaskCache& TextMaskCache() {
    thread_local TTextMaskCache cache;
    return cache;
}

// Draws the text the painter's way into a mask: the box of its cell and of
// its glyphs, turned, with a margin all round that must stay empty.
TMadeTextMask MakeTextMask(const QFont& font, const QFontMetricsF& fm, const QString& s, double angle,
                           double ox, double oy, double width) {
    TMadeTextMask m;
    const double margin = 2 + fm.height() / 4;
    QRectF local =
        QRectF(ox, oy - fm.ascent(), width, fm.height()).united(fm.boundingRect(s).translated(ox, oy));
    local.adjust(-margin, -margin, margin, margin);
    QTransform turn;
    turn.rotate(angle);
    const QRectF box = turn.mapRect(local);
    if (!(box.width() < 4096 && box.height() < 4096))
        return m;
    const int left = static_cast<int>(std::floor(box.left())), top = static_cast<int>(std::floor(box.top()));
    const int w = static_cast<int>(std::ceil(box.right())) - left + 1;
    const int h = static_cast<int>(std::ceil(box.bottom())) - top + 1;
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 > TTextMaskCache::kMaxMaskBytes)
        return m;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return m;
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-left, -top);
        p.rotate(angle);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255));
        p.drawText(QPointF(ox, oy), s);
    }
    for (int yy = 0; yy < h; ++yy) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
        for (int xx = 0; xx < w; ++xx) {
            const int a = qAlpha(row[xx]);
            if (a == 0)
                continue;
            if (a != 255 || row[xx] != 0xFFFFFFFFu)
                return m; // partial coverage
            if (yy == 0 || xx == 0 || yy == h - 1 || xx == w - 1)
                return m; // reached the margin
        }
    }
    for (int yy = 0; yy < h; ++yy) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
        for (int xx = 0; xx < w;) {
            if (row[xx] == 0) {
                ++xx;
                continue;
            }
            const int x0 = xx;
            while (xx < w && row[xx] != 0)
                ++xx;
            m.Runs.push_back({static_cast<std::uint16_t>(yy), static_cast<std::uint16_t>(x0),
                              static_cast<std::uint16_t>(xx)});
        }
    }
    m.Mask = std::move(img);
    m.Offset = QPoint(left, top);
    m.Usable = true;
    return m;
}

// Gives the opaque pixels of the mask the colour.
void ColourMask(TTextMask& m, QRgb color) {
    if (m.Color == color)
        return;
    for (int yy = 0; yy < m.Mask.height(); ++yy) {
        QRgb* row = reinterpret_cast<QRgb*>(m.Mask.scanLine(yy));
        for (int xx = 0; xx < m.Mask.width(); ++xx)
            if (row[xx] != 0)
                row[xx] = color;
    }
    m.Color = color;
}

} // namespace

std::size_t TQtPainterDevice::TextMaskCount() {
    return TextMaskCache().UsableCount();
}
std::size_t TQtPainterDevice::TextMaskBytes() {
    return TextMaskCache().HeldBytes();
}
void TQtPainterDevice::ClearTextMasks() {
    TextMaskCache().Clear();
}

bool TQtPainterDevice::TextMaskUsable(const QFont& qf) const {
    // Images only (a PDF keeps its texts as texts), aliased, drawn in the
    // text colour alone, through a painter that only moves by whole pixels
    // and puts pixels down as they come.
    if (GetBkMode() == OPAQUE || !FDevice || FDevice->devType() != QInternal::Image ||
        static_cast<const QImage*>(FDevice)->devicePixelRatio() != 1.0)
        return false;
    if (!(qf.styleStrategy() & QFont::NoAntialias) ||
        FPainter->compositionMode() != QPainter::CompositionMode_SourceOver || FPainter->opacity() != 1.0)
        return false;
    const QTransform& t = FPainter->worldTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy()) && std::fabs(t.dx()) < kFar && std::fabs(t.dy()) < kFar;
}

bool TQtPainterDevice::PutTextMask(int x, int y, const TLogFontA& lf, void* mask) {
    auto& m = *static_cast<TTextMask*>(mask);
    if (!m.Usable)
        return false;
    const TColorRef c = GetTextColor();
    const QRgb color = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    const std::int64_t left = std::int64_t{x} + m.Offset.x(), top = std::int64_t{y} + m.Offset.y();
    // Inside the clip rectangle of an image of our own: the pixels straight
    // into the image (a band's into its rows).
    const TTextMask::TRun* const runs = m.Runs;
    const TTextMask::TRun* const runsEnd = runs + m.RunCount;
    if (FFastImage && FFastClipValid && FOwnPainter && FPainter->worldTransform().isIdentity() &&
        left >= FFastClip.left && top >= FFastClip.top && left + m.Width <= FFastClip.right &&
        top + m.Height <= FFastClip.bottom) {
        uchar* bits = const_cast<uchar*>(FFastImage->constBits());
        const qsizetype stride = FFastImage->bytesPerLine();
        if (FBanded && runs != runsEnd) {
            NoteInkRows(top + runs->y, top + runsEnd[-1].y + 1);
            for (const auto* r = runs; r != runsEnd; ++r) {
                if (top + r->y < FBandTop || top + r->y >= FBandBottom)
                    continue;
                QRgb* row = reinterpret_cast<QRgb*>(bits + stride * (top + r->y)) + left;
                std::fill(row + r->x0, row + r->x1, color);
            }
            return true;
        }
        for (const auto* r = runs; r != runsEnd; ++r) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + stride * (top + r->y)) + left;
            std::fill(row + r->x0, row + r->x1, color);
        }
        return true;
    }
    // Elsewhere turned texts through the painter (a plain text the painter
    // draws as fast); an image put down sets the same pixels however it is
    // clipped.
    if (lf.lfEscapement % 3600 == 0)
        return false;
    if (runs != runsEnd)
        NoteInkRows(top + runs->y, top + runsEnd[-1].y + 1);
    ColourMask(m, color);
    FPainter->drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), m.Mask);
    return true;
}

void TQtPainterDevice::DoTextOut(int x, int y, std::uint32_t options, const TGdiRect* rc,
                                 std::u16string_view text, const std::int32_t* dx) {
    FlushLines();
    if (!Ready())
        return;
    const TGdiFont* font = CurrentFont();
    const TLogFontA lf = font ? font->Desc() : TLogFontA{};
    // The thread's font, not copied: nothing below asks for another.
    const TCachedFont& cached = CachedFont(lf);
    const QFont& qf = cached.Font;
    const bool maskable = !dx && !(rc && (options & (ETO_OPAQUE | ETO_CLIPPED))) && TextMaskUsable(qf);
    std::string_view maskKey;
    if (maskable) {
        maskKey = TTextMaskCache::Key(lf, cached.Family, GetTextAlign(), text);
        if (TTextMask* m = TextMaskCache().Find(maskKey)) {
            if (PutTextMask(x, y, lf, m))
                return;
            if (!m->Usable)
                maskKey = {}; // drawn by the painter
        }
    }
    const QFontMetricsF fm(qf);
    const QString s = ToQString(text);
    double width = 0;
    if (dx)
        for (std::size_t i = 0; i < text.size(); ++i)
            width += dx[i];
    else
        width = fm.horizontalAdvance(s);
    const std::uint32_t align = GetTextAlign();
    double ox = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -width / 2;
    else if (align & TA_RIGHT)
        ox = -width;
    double oy = fm.ascent(); // top
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = 0;
    else if (align & TA_BOTTOM)
        oy = -fm.descent();
    if (!maskKey.empty()) {
        TTextMaskCache& cache = TextMaskCache();
        TTextMask* m = cache.Find(maskKey);
        if (!m)
            m = &cache.Add(maskKey, MakeTextMask(qf, fm, s, -(lf.lfEscapement / 10.0), ox, oy, width));
        if (PutTextMask(x, y, lf, m))
            return;
    }
    std::optional<TBandWindow> window;
    if (FBanded) {
        window.emplace(*this, TextInk(x, y, fm, s, -(lf.lfEscapement / 10.0), ox, oy, width,
                                      GetBkMode() == OPAQUE, rc && (options & ETO_OPAQUE) ? rc : nullptr));
        if (window->Skip())
            return;
    }
    FPainter->save();
    FPainter->setBackgroundMode(Qt::TransparentMode); // the background is filled here, in the text's mode
    if (rc && (options & ETO_OPAQUE))
        FPainter->fillRect(PixelRect(*rc), ToQColor(GetBkColor()));
    if (rc && (options & ETO_CLIPPED))
        FPainter->setClipRect(PixelRect(*rc), Qt::IntersectClip);
    FPainter->translate(x, y);
    FPainter->rotate(-(lf.lfEscapement / 10.0));
    FPainter->setFont(qf);
    if (GetBkMode() == OPAQUE)
        FPainter->fillRect(QRectF(ox, oy - fm.ascent(), width, fm.height()), ToQColor(GetBkColor()));
    FPainter->setPen(ToQColor(GetTextColor()));
    if (!dx) {
        FPainter->drawText(QPointF(ox, oy), s);
    } else {
        double pos = ox;
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::size_t n = 1;
            if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size())
                n = 2;
            FPainter->drawText(QPointF(pos, oy), ToQString(text.substr(i, n)));
            for (std::size_t k = 0; k < n; ++k)
                pos += dx[i + k];
            i += n - 1;
        }
    }
    FPainter->restore();
}

int TQtPainterDevice::DoDrawText(std::u16string_view text, TGdiRect& rc, std::uint32_t format) {
    FlushLines();
    if (!Ready())
        return 0;
    const TGdiFont* font = CurrentFont();
    const QFont qf = MakeFont(font ? font->Desc() : TLogFontA{});
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    const QString s = ToQString(text);
    const QRect r = PixelRect(rc);
    std::optional<TBandWindow> window;
    if (FBanded && !(format & DT_CALCRECT)) {
        const QRect need = QFontMetrics(qf).boundingRect(r, flags, s);
        const int pad = QFontMetrics(qf).height() + 2;
        window.emplace(*this, (need | r).adjusted(-pad, -pad, pad, pad));
        if (window->Skip())
            return QFontMetrics(qf).boundingRect(r, flags, s).height();
    }
    FPainter->save();
    FPainter->setBackgroundMode(Qt::TransparentMode); // the background is filled here, in the text's mode
    FPainter->setFont(qf);
    const QRect need = FPainter->boundingRect(r, flags, s);
    if (format & DT_CALCRECT) {
        rc.right = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{rc.left} + need.width(), INT32_MAX));
        rc.bottom = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{rc.top} + need.height(), INT32_MAX));
    } else {
        if (GetBkMode() == OPAQUE)
            FPainter->fillRect(need.intersected(r), ToQColor(GetBkColor()));
        FPainter->setPen(ToQColor(GetTextColor()));
        FPainter->drawText(r, flags, s);
    }
    FPainter->restore();
    return need.height();
}

TGdiSize TQtPainterDevice::MeasureText(const TLogFontA& lf, std::u16string_view text) {
    const QFontMetricsF fm(MakeFont(lf));
    const double w = fm.horizontalAdvance(ToQString(text));
    return {static_cast<std::int32_t>(std::ceil(std::min(w, 1e9))),
            static_cast<std::int32_t>(std::ceil(std::min(fm.height(), 1e9)))};
}

TGdiSize TQtPainterDevice::DoTextExtent(std::u16string_view text) {
    const TGdiFont* font = CurrentFont();
    return MeasureText(font ? font->Desc() : TLogFontA{}, text);
}

TGdiTextMetric TQtPainterDevice::DoTextMetrics() {
    const TGdiFont* font = CurrentFont();
    const QFontMetrics fm(MakeFont(font ? font->Desc() : TLogFontA{}));
    return {fm.height(), fm.ascent(), fm.descent(), fm.averageCharWidth(), fm.maxWidth()};
}

// ---- image and PDF devices ---------------------------------------------

namespace {

// The memory of the last large image given back, kept for the next image
// of its size: a view redrawn onto a fresh image each time would otherwise
// have the system clear and map every page of it again (the image device
// fills all of it before drawing, so what the memory held does not show).
struct TKeptImageMemory {
    std::mutex Lock;
    void* Base = nullptr;
    std::size_t Bytes = 0;
};

TKeptImageMemory& KeptImageMemory() {
    static auto* kept = new TKeptImageMemory; // outlives every image
    return *kept;
}

void* TakeKeptImageMemory(std::size_t bytes) {
    TKeptImageMemory& k = KeptImageMemory();
    std::lock_guard<std::mutex> g(k.Lock);
    if (!k.Base || k.Bytes != bytes)
        return nullptr;
    void* base = k.Base;
    k.Base = nullptr;
    k.Bytes = 0;
    return base;
}

void FreeMappedImage(void* info) {
    const auto* m = static_cast<const std::pair<void*, std::size_t>*>(info);
    void* base = m->first;
    std::size_t bytes = m->second;
    delete m;
    TKeptImageMemory& k = KeptImageMemory();
    {
        std::lock_guard<std::mutex> g(k.Lock);
        std::swap(base, k.Base);
        std::swap(bytes, k.Bytes);
    }
    if (base) // the memory kept before, or none
        munmap(base, bytes);
}

// A large image in memory mapped on its own and asked for in huge pages
// where the system offers them: the first touch of its pages is most of the
// cost of a fresh image. Null where the memory cannot be had that way.
QImage MakeImage(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    if (bytes < (std::size_t(8) << 20) || rowBytes > std::size_t(INT32_MAX) || bytes > (std::size_t(1) << 40))
        return QImage(width, height, QImage::Format_RGB32);
    const std::size_t mapped = (bytes + kHuge - 1) / kHuge * kHuge;
    if (void* kept = TakeKeptImageMemory(mapped)) {
        auto* info = new std::pair<void*, std::size_t>(kept, mapped);
        QImage img(static_cast<uchar*>(kept), width, height, static_cast<qsizetype>(rowBytes),
                   QImage::Format_RGB32, FreeMappedImage, info);
        if (!img.isNull())
            return img;
        FreeMappedImage(info);
    }
    void* p = mmap(nullptr, mapped + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return QImage(width, height, QImage::Format_RGB32);
    // Aligned to a huge page; the slack before and after is given back.
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kHuge - 1) / kHuge * kHuge;
    if (aligned > at)
        munmap(p, aligned - at);
    const std::size_t tail = at + mapped + kHuge - (aligned + mapped);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + mapped), tail);
    void* base = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(base, mapped, MADV_HUGEPAGE);
#endif
    auto* info = new std::pair<void*, std::size_t>(base, mapped);
    QImage img(static_cast<uchar*>(base), width, height, static_cast<qsizetype>(rowBytes),
               QImage::Format_RGB32, FreeMappedImage, info);
    if (img.isNull()) {
        FreeMappedImage(info);
        return QImage(width, height, QImage::Format_RGB32);
    }
    return img;
}

// Sets bytes to 0xFF past the caches: a large image is written whole before
// the plot touches a part of it, so stores that first read each line in
// (as a plain fill does) only cost memory traffic.
void FillWhiteStreaming(uchar* p, std::size_t n) {
#if defined(__SSE2__)
    const std::size_t head = std::min(n, (16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16);
    std::memset(p, 0xFF, head);
    p += head;
    n -= head;
    const __m128i white = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; n >= 64; p += 64, n -= 64) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), white);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 16), white);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 32), white);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 48), white);
    }
    // The streamed stores are ordered before whatever follows (the pool's
    // hand-back of the run publishes them to the plotting thread).
    _mm_sfence();
#endif
    std::memset(p, 0xFF, n);
}

} // namespace

TQtImageDevice::TQtImageDevice(int width, int height, int dpi)
    : TQtPainterDevice(EGdiDeviceKind::Memory), FImage(MakeImage(width, height)) {
    // A large image is cleared in runs of rows on the pool: the first touch
    // of fresh memory is most of the cost.
    constexpr int kRows = 64;
    const std::size_t rowBytes = static_cast<std::size_t>(FImage.bytesPerLine());
    if (!FImage.isNull() && static_cast<std::size_t>(FImage.height()) * rowBytes >= (std::size_t(8) << 20)) {
        uchar* bits = FImage.bits();
        const int h = FImage.height();
        ParallelFor((h + kRows - 1) / kRows, 1, nullptr, [&](std::int64_t run) {
            const int y0 = static_cast<int>(run) * kRows, y1 = std::min(h, y0 + kRows);
            FillWhiteStreaming(bits + rowBytes * static_cast<std::size_t>(y0),
                               rowBytes * static_cast<std::size_t>(y1 - y0));
        });
    } else {
        FImage.fill(Qt::white);
    }
    const int dpm = static_cast<int>(std::lround((dpi > 0 ? dpi : 96) / 0.0254));
    FImage.setDotsPerMeterX(dpm);
    FImage.setDotsPerMeterY(dpm);
    Begin(&FImage);
}

TQtImageDevice::~TQtImageDevice() {
    End();
}

namespace {

// Buffers for the rows bands keep, handed on from plot to plot: fresh
// memory for every band of every plot would be mapped and unmapped again
// each time, which the threads of a plot wait for one another to do.
class TRowStore {
public:
    static std::vector<uchar> Take() {
        std::lock_guard<std::mutex> g(Lock());
        auto& free = Free();
        if (free.empty())
            return {};
        std::vector<uchar> v = std::move(free.back());
        free.pop_back();
        return v;
    }
    static void Give(std::vector<uchar>&& v) {
        constexpr std::size_t kKeep = 256, kKeepBytes = std::size_t(256) << 20;
        std::lock_guard<std::mutex> g(Lock());
        auto& free = Free();
        std::size_t bytes = v.capacity();
        for (const auto& f : free)
            bytes += f.capacity();
        if (free.size() < kKeep && bytes <= kKeepBytes)
            free.push_back(std::move(v));
    }

private:
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::vector<uchar>>& Free() {
        static auto* f = new std::vector<std::vector<uchar>>; // outlives every band
        return *f;
    }
};

// A band of an image device: a painter of its own on an image over the
// same pixels, drawing the band's rows. The rows' pixels at the start are
// kept, to be put back if the plot is drawn again in one band.
class TQtImageBand final : public TQtPainterDevice {
public:
    TQtImageBand(const QImage& whole, int top, int bottom)
        : TQtPainterDevice(EGdiDeviceKind::Memory),
          FImage(const_cast<uchar*>(whole.constBits()), whole.width(), whole.height(), whole.bytesPerLine(),
                 whole.format()),
          FTop(std::clamp(top, 0, whole.height())), FBottom(std::clamp(bottom, FTop, whole.height())) {
        FImage.setDotsPerMeterX(whole.dotsPerMeterX());
        FImage.setDotsPerMeterY(whole.dotsPerMeterY());
        const std::size_t rowBytes = static_cast<std::size_t>(FImage.bytesPerLine());
        const uchar* rows = FImage.constBits() + rowBytes * FTop;
        FBytes = rowBytes * static_cast<std::size_t>(FBottom - FTop);
        // Rows of one word throughout (a fresh image's) are kept as that
        // word: the copy of a whole image would cost more than the look.
        FUniform = OneWord(rows, rowBytes, FBottom - FTop, FWord);
        if (!FUniform) {
            FSaved = TRowStore::Take();
            FSaved.assign(rows, rows + FBytes);
        }
        Begin(&FImage);
        SetBandRows(top, bottom);
    }
    ~TQtImageBand() override {
        End();
        if (!FUniform)
            TRowStore::Give(std::move(FSaved));
    }
    void RestoreBandRows() override {
        FlushLines();
        uchar* rows =
            const_cast<uchar*>(FImage.constBits()) + static_cast<std::size_t>(FImage.bytesPerLine()) * FTop;
        if (FUniform)
            std::fill_n(reinterpret_cast<std::uint32_t*>(rows), FBytes / 4, FWord);
        else
            std::memcpy(rows, FSaved.data(), FSaved.size());
    }

private:
    // Whether the rows are one 32-bit word repeated (an image's rows are
    // whole words), and which: each row is compared with a row of the
    // first word.
    static bool OneWord(const uchar* p, std::size_t rowBytes, int rows, std::uint32_t& word) {
        word = 0;
        if (rows <= 0 || rowBytes == 0)
            return true;
        if (rowBytes % 4 != 0)
            return false;
        std::memcpy(&word, p, sizeof word);
        const std::vector<std::uint32_t> line(rowBytes / 4, word);
        for (int r = 0; r < rows; ++r)
            if (std::memcmp(p + rowBytes * static_cast<std::size_t>(r), line.data(), rowBytes) != 0)
                return false;
        return true;
    }

    QImage FImage;
    int FTop, FBottom;
    std::size_t FBytes = 0;
    bool FUniform = false;
    std::uint32_t FWord = 0;
    std::vector<uchar> FSaved;
};

} // namespace

bool TQtImageDevice::CanSplitBands() const {
    return DrawsImageDirectly();
}

std::unique_ptr<TGdiDevice> TQtImageDevice::DoMakeBand(int top, int bottom) {
    FlushLines(); // what waits is drawn before the bands
    return std::make_unique<TQtImageBand>(FImage, top, bottom);
}

// The raster painter writes the image's buffer as it draws: only the lines
// waiting in a run are still to be drawn. The painter keeps running, with
// its pen, brush and clip, so that a hit test reading the image after every
// figure does not pay for a new painter each time.
void TQtImageDevice::Flush() {
    FlushLines();
}

void TQtPainterDevice::DoDrawBitmap(int x, int y, const TBitmap& bmp, const std::uint8_t* mask) {
    FlushLines();
    if (!Ready())
        return;
    // An image put down sets the same pixels however it is clipped.
    NoteInkRows(Near(y), std::int64_t{Near(y)} + bmp.Height());
    QImage img(bmp.Width(), bmp.Height(), mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int row = 0; row < bmp.Height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < bmp.Width(); ++col) {
            const TColorRef c = bmp.Pixel(col, row);
            const bool on = !mask || mask[static_cast<std::size_t>(row) * bmp.Width() + col] != 0;
            line[col] = on ? qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) : qRgba(0, 0, 0, 0);
        }
    }
    FPainter->drawImage(QPoint(Near(x), Near(y)), img);
}

TQtPdfDevice::TQtPdfDevice(const QString& fileName, double widthMm, double heightMm, int dpi)
    : TQtPainterDevice(EGdiDeviceKind::Pdf), FWriter(std::make_unique<QPdfWriter>(fileName)) {
    FWriter->setResolution(dpi > 0 ? dpi : 300);
    FWriter->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    FWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
    FWriter->setCreator(QStringLiteral("Plotan"));
    Begin(FWriter.get());
}

TQtPdfDevice::~TQtPdfDevice() {
    End();
}

} // namespace kel::gdi
