// The device calls with the process-wide origin offset subtracted from
// every device coordinate, so that a picture computed for a large virtual
// device can be drawn into a part of it. Point arrays are copied per call.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

#include <algorithm>
#include <cmath>

namespace kel::mgr {

namespace {

// Offset, inline for the calls of this file (every segment of a run).
inline std::int32_t Shift(std::int32_t v, std::int32_t org) noexcept {
    const std::int64_t r = static_cast<std::int64_t>(v) - org;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

} // namespace

std::int32_t Offset(std::int32_t v, std::int32_t org) noexcept {
    return Shift(v, org);
}

namespace {

// A device coordinate taken back into the caller's frame.
std::int32_t Unoffset(std::int32_t v, std::int32_t org) noexcept {
    const std::int64_t r = static_cast<std::int64_t>(v) + org;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

std::int32_t OX(std::int32_t x) noexcept {
    return Shift(x, Globals().orgX);
}
std::int32_t OY(std::int32_t y) noexcept {
    return Shift(y, Globals().orgY);
}

std::vector<TGdiPoint> OffsetCopy(const TGdiPoint* pts, int count) {
    std::vector<TGdiPoint> v;
    if (!pts || count <= 0)
        return v;
    v.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v.push_back({OX(pts[i].x), OY(pts[i].y)});
    return v;
}

std::int32_t B(bool ok) noexcept {
    return ok ? 1 : 0;
}

} // namespace

void GdiSetPixel(gdi::TGdiDevice* dc, std::int32_t x, std::int32_t y, gdi::TColorRef color) {
    if (!dc)
        return;
    FlushSegmentRun();
    dc->SetPixel(OX(x), OY(y), color);
}

namespace {

// The segments waiting in the open run of the calling thread, for one
// device (nil: no run open), as pairs of ends.
struct TSegmentRun {
    gdi::TGdiDevice* Dc = nullptr;
    std::vector<TGdiPoint> Ends;
};

TSegmentRun& SegmentRun() noexcept {
    thread_local TSegmentRun run;
    return run;
}

// Segments put down in one device call at most.
constexpr std::size_t kSegmentRun = 1024;

} // namespace

void FlushSegmentRun() {
    TSegmentRun& run = SegmentRun();
    if (run.Ends.empty())
        return;
    struct TClear {
        std::vector<TGdiPoint>& ends;
        ~TClear() { ends.clear(); }
    } clear{run.Ends};
    run.Dc->LineSegments(run.Ends.data(), static_cast<int>(run.Ends.size() / 2));
}

void DropSegmentRun() noexcept {
    SegmentRun().Ends.clear();
}

TSegmentBatch::TSegmentBatch(gdi::TGdiDevice* dc) : FUncaught(std::uncaught_exceptions()) {
    TSegmentRun& run = SegmentRun();
    if (!dc || run.Dc)
        return; // within an open run, the segments go on into it
    run.Dc = dc;
    FOpen = true;
}

TSegmentBatch::~TSegmentBatch() noexcept(false) {
    if (!FOpen)
        return;
    struct TClose {
        ~TClose() {
            DropSegmentRun();
            SegmentRun().Dc = nullptr;
        }
    } close;
    // Leaving by an exception, the waiting segments are not drawn (a line
    // drawn one by one stops there too); otherwise a failure of the device
    // passes on to the caller.
    if (std::uncaught_exceptions() == FUncaught)
        FlushSegmentRun();
}

void GdiSegment(gdi::TGdiDevice* dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (!dc)
        return;
    TSegmentRun& run = SegmentRun();
    if (run.Dc == dc) {
        const TGlobals& g = Globals();
        run.Ends.push_back({Shift(x1, g.orgX), Shift(y1, g.orgY)});
        run.Ends.push_back({Shift(x2, g.orgX), Shift(y2, g.orgY)});
        if (run.Ends.size() >= 2 * kSegmentRun)
            FlushSegmentRun();
        return;
    }
    FlushSegmentRun();
    dc->MoveToEx(OX(x1), OY(y1), nullptr);
    dc->LineTo(OX(x2), OY(y2));
}

void GdiSegments(gdi::TGdiDevice* dc, const TGdiPoint* ends, int count) {
    if (!dc || count <= 0)
        return;
    TSegmentRun& run = SegmentRun();
    if (run.Dc != dc) {
        for (int i = 0; i < count; ++i)
            GdiSegment(dc, ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x, ends[2 * i + 1].y);
        return;
    }
    const TGlobals& g = Globals();
    for (const TGdiPoint* e = ends; e != ends + 2 * count; e += 2) {
        run.Ends.push_back({Shift(e[0].x, g.orgX), Shift(e[0].y, g.orgY)});
        run.Ends.push_back({Shift(e[1].x, g.orgX), Shift(e[1].y, g.orgY)});
        // The run is put down where GdiSegment would put it down.
        if (run.Ends.size() >= 2 * kSegmentRun)
            FlushSegmentRun();
    }
}

void GdiPolygon(gdi::TGdiDevice* dc, const TGdiPoint* pts, int count) {
    if (!dc)
        return;
    FlushSegmentRun();
    const auto v = OffsetCopy(pts, count);
    const int old = dc->SetPolyFillMode(gdi::WINDING);
    dc->Polygon(v.data(), static_cast<int>(v.size()));
    dc->SetPolyFillMode(old);
}

void GdiRectangle(gdi::TGdiDevice* dc, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    if (!dc)
        return;
    FlushSegmentRun();
    dc->Rectangle(OX(l), OY(t), OX(r), OY(b));
}

void GdiTextOutA(gdi::TGdiDevice* dc, std::int32_t x, std::int32_t y, const char* text, int count) {
    if (!dc)
        return;
    FlushSegmentRun();
    dc->TextOutA(OX(x), OY(y), text, count);
}

void GdiTextOutW(gdi::TGdiDevice* dc, std::int32_t x, std::int32_t y, const char16_t* text, int count) {
    if (!dc)
        return;
    FlushSegmentRun();
    dc->TextOutW(OX(x), OY(y), text, count);
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

void mgrSetMgrOrg(std::int32_t x, std::int32_t y) {
    kel::CBoundaryVoid([&] {
        Globals().orgX = x;
        Globals().orgY = y;
    });
}

void mgrGetMgrOrg(std::int32_t* x, std::int32_t* y) {
    kel::CBoundaryVoid([&] {
        if (x)
            *x = Globals().orgX;
        if (y)
            *y = Globals().orgY;
    });
}

std::int32_t mgdiMoveToEx(HMGRDC dc, std::int32_t x, std::int32_t y, TMgrPoint* previous) {
    return kel::CBoundary(0, [&] { return dc ? B(dc->MoveToEx(OX(x), OY(y), previous)) : 0; });
}

std::int32_t mgdiLineTo(HMGRDC dc, std::int32_t x, std::int32_t y) {
    return kel::CBoundary(0, [&] { return dc ? B(dc->LineTo(OX(x), OY(y))) : 0; });
}

std::int32_t mgdiArc(HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::int32_t xs, std::int32_t ys, std::int32_t xe, std::int32_t ye) {
    return kel::CBoundary(0, [&] {
        return dc ? B(dc->Arc(OX(left), OY(top), OX(right), OY(bottom), OX(xs), OY(ys), OX(xe), OY(ye))) : 0;
    });
}

std::int32_t mgdiPie(HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::int32_t xs, std::int32_t ys, std::int32_t xe, std::int32_t ye) {
    return kel::CBoundary(0, [&] {
        return dc ? B(dc->Pie(OX(left), OY(top), OX(right), OY(bottom), OX(xs), OY(ys), OX(xe), OY(ye))) : 0;
    });
}

std::int32_t mgdiEllipse(HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) {
    return kel::CBoundary(0,
                          [&] { return dc ? B(dc->Ellipse(OX(left), OY(top), OX(right), OY(bottom))) : 0; });
}

std::int32_t mgdiEllipse2(HMGRDC dc, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        // Outline of wx*x^2 + wy*y^2 = R^2 by a midpoint scheme in fixed-point
        // weights. Radii beyond any device are refused: the walk is linear in them.
        if (!dc || rx <= 0 || ry <= 0 || rx > 65535 || ry > 65535)
            return 0;
        const double a = rx, b = ry;
        std::int64_t wx, wy, R;
        if (a < b) {
            wx = static_cast<std::int64_t>(std::floor((b / a) * (b / a) * 256.0));
            wy = 256;
            R = 16 * static_cast<std::int64_t>(ry);
        } else {
            wx = 256;
            wy = static_cast<std::int64_t>(std::floor((a / b) * (a / b) * 256.0));
            R = 16 * static_cast<std::int64_t>(rx);
        }
        const double swx = std::sqrt(static_cast<double>(wx));
        std::int64_t x = static_cast<std::int64_t>(std::floor(R / swx));
        std::int64_t y = 0;
        std::int64_t r = static_cast<std::int64_t>(std::floor(-2.0 * swx * R + wx + 2.0 * wy));
        std::int64_t t = static_cast<std::int64_t>(std::floor(-4.0 * swx * R + 2.0 * wx + wy));
        std::int64_t guard = 8 * (x + R + 16);
        while (x > 0 && guard-- > 0) {
            for (int sx : {1, -1})
                for (int sy : {1, -1}) {
                    const std::int64_t px = cx + sx * x, py = cy + sy * y;
                    if (px >= INT32_MIN && px <= INT32_MAX && py >= INT32_MIN && py <= INT32_MAX)
                        GdiSetPixel(dc, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), 0);
                }
            const std::int64_t Bv = 4 * wy * (y + 1), Cv = 4 * wx * (x - 1);
            if (r < 0) {
                r = r + Bv + 2 * wy;
                t = t + Bv;
                ++y;
            } else if (t < 0) {
                r = r + 2 * wy + Bv - Cv;
                t = t + 2 * wx + Bv - Cv;
                --x;
                ++y;
            } else {
                r = r - Cv;
                t = t - 2 * wx - Cv;
                --x;
            }
        }
        return 1;
    });
}

std::int32_t mgdiRectangle(HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom) {
    return kel::CBoundary(
        0, [&] { return dc ? B(dc->Rectangle(OX(left), OY(top), OX(right), OY(bottom))) : 0; });
}

std::int32_t mgdiRoundRect(HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom, std::int32_t width, std::int32_t height) {
    return kel::CBoundary(0, [&] {
        return dc ? B(dc->RoundRect(OX(left), OY(top), OX(right), OY(bottom), width, height)) : 0;
    });
}

std::int32_t mgdiFrameRect(HMGRDC dc, const TMgrRect* rect, gdi::TGdiBrush* brush) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!dc || !rect)
            return 0;
        const TGdiRect r{OX(rect->left), OY(rect->top), OX(rect->right), OY(rect->bottom)};
        return dc->FrameRect(r, brush);
    });
}

std::int32_t mgdiPolyline(HMGRDC dc, const TMgrPoint* pts, std::int32_t count) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!dc || !pts || count < 2)
            return 0;
        const auto v = OffsetCopy(pts, count);
        return B(dc->Polyline(v.data(), count));
    });
}

std::int32_t mgdiPolygon(HMGRDC dc, const TMgrPoint* pts, std::int32_t count) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!dc || !pts || count < 2)
            return 0;
        const auto v = OffsetCopy(pts, count);
        const int old = dc->SetPolyFillMode(gdi::WINDING);
        const bool ok = dc->Polygon(v.data(), count);
        dc->SetPolyFillMode(old);
        return B(ok);
    });
}

std::int32_t mgdiExtTextOutW(HMGRDC dc, std::int32_t x, std::int32_t y, std::uint32_t options,
                             const TMgrRect* rect, const char16_t* text, std::uint32_t count,
                             const std::int32_t* dx) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!dc || count > static_cast<std::uint32_t>(INT32_MAX))
            return 0;
        return B(dc->ExtTextOutW(OX(x), OY(y), options, rect, text, static_cast<int>(count), dx));
    });
}

std::int32_t mgdiExtTextOut(HMGRDC dc, std::int32_t x, std::int32_t y, std::uint32_t options,
                            const TMgrRect* rect, const char16_t* text, std::uint32_t count,
                            const std::int32_t* dx) {
    return kel::CBoundary(0, [&] { return mgdiExtTextOutW(dc, x, y, options, rect, text, count, dx); });
}

std::int32_t mgdiExtTextOutA(HMGRDC dc, std::int32_t x, std::int32_t y, std::uint32_t options,
                             const TMgrRect* rect, const char* text, std::uint32_t count,
                             const std::int32_t* dx) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!dc || count > static_cast<std::uint32_t>(INT32_MAX))
            return 0;
        return B(dc->ExtTextOutA(OX(x), OY(y), options, rect, text, static_cast<int>(count), dx));
    });
}

std::int32_t mgdiDrawText(HMGRDC dc, const char16_t* text, std::int32_t count, TMgrRect* rect,
                          std::uint32_t format) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!dc || !rect)
            return 0;
        TGdiRect r{OX(rect->left), OY(rect->top), OX(rect->right), OY(rect->bottom)};
        const int h = dc->DrawTextW(text, count, &r, format);
        if (format & gdi::DT_CALCRECT) {
            const TGlobals& g = Globals();
            rect->right = Unoffset(r.right, g.orgX);
            rect->bottom = Unoffset(r.bottom, g.orgY);
        }
        return h;
    });
}

gdi::TGdiRegion* mgdiCreatePolygonRgn(const TMgrPoint* pts, std::int32_t count, std::int32_t fillMode) {
    return kel::CBoundary<gdi::TGdiRegion*>(nullptr, [&]() -> gdi::TGdiRegion* {
        if (!pts || count < 0)
            return nullptr;
        const auto v = OffsetCopy(pts, count);
        return gdi::TGdiRegion::CreatePolygon(v.data(), count, fillMode).Detach();
    });
}

} // extern "C"
