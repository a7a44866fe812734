#include "platform/gdi/GlyphOutline.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace kel::gdi {

namespace {
std::mutex gMutex;
std::shared_ptr<TGlyphOutliner> gOutliner;

template <class T> void PutAt(std::vector<std::uint8_t>& b, std::size_t at, const T& v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}
template <class T> T GetAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
} // namespace

double FixedToDouble(TFixed f) noexcept {
    return f.value + f.fract / 65536.0;
}

TFixed DoubleToFixed(double v) noexcept {
    TFixed f{0, 0};
    if (!(v == v))
        return f;
    const double limit = 32767.0 + 65535.0 / 65536.0;
    v = v < -32768.0 ? -32768.0 : (v > limit ? limit : v);
    const auto raw = static_cast<std::int32_t>(std::llround(v * 65536.0));
    f.value = static_cast<std::int16_t>(raw >> 16);
    f.fract = static_cast<std::uint16_t>(raw & 0xFFFF);
    return f;
}

void TGlyphOutlineWriter::BeginContour(double x, double y) {
    EndContour();
    FContour = FBuffer.size();
    FBuffer.resize(FContour + sizeof(TTPolygonHeader));
    TTPolygonHeader h{0, TT_POLYGON_TYPE, {DoubleToFixed(x), DoubleToFixed(y)}};
    PutAt(FBuffer, FContour, h);
}

void TGlyphOutlineWriter::OpenCurve(std::uint16_t type) {
    if (FContour == SIZE_MAX)
        BeginContour(0, 0);
    if (FCurve != SIZE_MAX && GetAt<TTPolyCurveHead>(FBuffer, FCurve).wType == type)
        return;
    FCurve = FBuffer.size();
    FBuffer.resize(FCurve + sizeof(TTPolyCurveHead));
    PutAt(FBuffer, FCurve, TTPolyCurveHead{type, 0});
}

void TGlyphOutlineWriter::Put(double x, double y) {
    const std::size_t at = FBuffer.size();
    FBuffer.resize(at + sizeof(TPointFx));
    PutAt(FBuffer, at, TPointFx{DoubleToFixed(x), DoubleToFixed(y)});
    auto head = GetAt<TTPolyCurveHead>(FBuffer, FCurve);
    ++head.cpfx;
    PutAt(FBuffer, FCurve, head);
}

void TGlyphOutlineWriter::LineTo(double x, double y) {
    OpenCurve(TT_PRIM_LINE);
    Put(x, y);
}

void TGlyphOutlineWriter::CubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    OpenCurve(TT_PRIM_CSPLINE);
    Put(x1, y1);
    Put(x2, y2);
    Put(x3, y3);
}

void TGlyphOutlineWriter::QSplineTo(const std::vector<std::pair<double, double>>& points) {
    if (points.empty())
        return;
    // A record of its own: its points form one B-spline run.
    FCurve = SIZE_MAX;
    OpenCurve(TT_PRIM_QSPLINE);
    for (const auto& [x, y] : points)
        Put(x, y);
    FCurve = SIZE_MAX;
}

void TGlyphOutlineWriter::EndContour() {
    if (FContour == SIZE_MAX)
        return;
    auto h = GetAt<TTPolygonHeader>(FBuffer, FContour);
    h.cb = static_cast<std::uint32_t>(FBuffer.size() - FContour);
    PutAt(FBuffer, FContour, h);
    FContour = SIZE_MAX;
    FCurve = SIZE_MAX;
}

namespace {

TGlyphPoint PointOf(const std::vector<std::uint8_t>& b, std::size_t at) {
    const auto p = GetAt<TPointFx>(b, at);
    return {FixedToDouble(p.x), FixedToDouble(p.y)};
}

void Quadratic(TGlyphContour& c, TGlyphPoint a, TGlyphPoint k, TGlyphPoint e, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        c.push_back(
            {u * u * a.x + 2 * u * t * k.x + t * t * e.x, u * u * a.y + 2 * u * t * k.y + t * t * e.y});
    }
}

void Cubic(TGlyphContour& c, TGlyphPoint a, TGlyphPoint k1, TGlyphPoint k2, TGlyphPoint e, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        c.push_back(
            {w0 * a.x + w1 * k1.x + w2 * k2.x + w3 * e.x, w0 * a.y + w1 * k1.y + w2 * k2.y + w3 * e.y});
    }
}

void AppendCurve(TGlyphContour& c, std::uint16_t type, const std::vector<TGlyphPoint>& pts, int steps) {
    if (steps <= 0 || type == TT_PRIM_LINE) {
        c.insert(c.end(), pts.begin(), pts.end());
        return;
    }
    if (type == TT_PRIM_QSPLINE) {
        // Consecutive control points imply an on-curve point half-way.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const TGlyphPoint a = c.back();
            const TGlyphPoint e = i + 2 == pts.size() ? pts[i + 1]
                                                      : TGlyphPoint{(pts[i].x + pts[i + 1].x) / 2,
                                                                    (pts[i].y + pts[i + 1].y) / 2};
            Quadratic(c, a, pts[i], e, steps);
        }
        if (pts.size() == 1)
            c.push_back(pts[0]);
        return;
    }
    if (type == TT_PRIM_CSPLINE) {
        std::size_t i = 0;
        for (; i + 3 <= pts.size(); i += 3)
            Cubic(c, c.back(), pts[i], pts[i + 1], pts[i + 2], steps);
        for (; i < pts.size(); ++i)
            c.push_back(pts[i]);
        return;
    }
    c.insert(c.end(), pts.begin(), pts.end());
}

} // namespace

void DecodeGlyphOutline(const std::vector<std::uint8_t>& b, int steps, std::vector<TGlyphContour>& contours) {
    contours.clear();
    std::size_t at = 0;
    while (b.size() - at >= sizeof(TTPolygonHeader)) {
        const auto h = GetAt<TTPolygonHeader>(b, at);
        if (h.dwType != TT_POLYGON_TYPE || h.cb < sizeof(TTPolygonHeader) || h.cb > b.size() - at)
            break;
        const std::size_t end = at + h.cb;
        TGlyphContour c;
        c.push_back({FixedToDouble(h.pfxStart.x), FixedToDouble(h.pfxStart.y)});
        std::size_t r = at + sizeof(TTPolygonHeader);
        bool whole = true;
        while (end - r >= sizeof(TTPolyCurveHead)) {
            const auto rec = GetAt<TTPolyCurveHead>(b, r);
            const std::size_t bytes = sizeof(TTPolyCurveHead) + std::size_t(rec.cpfx) * sizeof(TPointFx);
            if (bytes > end - r) {
                whole = false;
                break;
            }
            std::vector<TGlyphPoint> pts(rec.cpfx);
            for (std::size_t k = 0; k < rec.cpfx; ++k)
                pts[k] = PointOf(b, r + sizeof(TTPolyCurveHead) + k * sizeof(TPointFx));
            AppendCurve(c, rec.wType, pts, steps);
            r += bytes;
        }
        if (c.size() > 2 && (c.front().x != c.back().x || c.front().y != c.back().y))
            c.push_back(c.front());
        contours.push_back(std::move(c));
        if (!whole)
            break;
        at = end;
    }
}

TGlyphOutliner* GlyphOutliner() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gOutliner.get();
}

std::shared_ptr<TGlyphOutliner> SetGlyphOutliner(std::shared_ptr<TGlyphOutliner> outliner) {
    std::lock_guard<std::mutex> lock(gMutex);
    std::swap(gOutliner, outliner);
    return outliner;
}

bool GetGlyphOutlineCurves(const TLogFontA& font, char16_t ch, std::vector<std::uint8_t>& buffer) {
    buffer.clear();
    std::shared_ptr<TGlyphOutliner> o;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        o = gOutliner;
    }
    return o && o->Outline(font, ch, buffer);
}

} // namespace kel::gdi
