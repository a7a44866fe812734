/*
 * Turns each drawing call into a record appended to one list. A method that records a primitive
 * goes through Add, which stamps the record with the pen, brush, font and modes in force at that
 * moment, and then fills in the primitive's own arguments. Find, Count and Segments read that list
 * back without changing it. Text is measured by SimpleTextExtent, so extents, metrics and DrawText
 * heights come from the same figures.
 */
#include "platform/gdi/RecordingDevice.h"

#include <algorithm>
#include <cstdint>

namespace kel::gdi {

// A dpi of zero or less becomes 96, which keeps the millimetre sizes in DoDeviceCaps from dividing
// by zero.
TRecordingDevice::TRecordingDevice(int width, int height, EGdiDeviceKind kind, int dpi)
    : TGdiDevice(kind), FWidth(width), FHeight(height), FDpi(dpi > 0 ? dpi : 96) {}

// The reference points into FRecords and holds only until the next Add or Clear, so callers fill
// the record in at once. With no pen, brush or font selected, the record keeps the defaults
// declared in TGdiRecord.
TGdiRecord& TRecordingDevice::Add(EGdiOp op) {
    TGdiRecord& r = FRecords.emplace_back();
    r.op = op;
    if (const TGdiPen* p = CurrentPen()) {
        r.penStyle = p->Style();
        r.penWidth = p->Width();
        r.penColor = p->Color();
    }
    if (const TGdiBrush* b = CurrentBrush()) {
        r.brushHollow = b->Hollow();
        r.brushColor = b->Color();
    }
    if (const TGdiFont* f = CurrentFont())
        r.font = f->Desc();
    r.fillMode = GetPolyFillMode();
    r.bkMode = GetBkMode();
    r.bkColor = GetBkColor();
    r.textColor = GetTextColor();
    r.textAlign = GetTextAlign();
    return r;
}

// The pointers lead into FRecords: recording anything more may reallocate the vector, and Clear
// empties it, so use them before either.
std::vector<const TGdiRecord*> TRecordingDevice::Find(EGdiOp op) const {
    std::vector<const TGdiRecord*> r;
    for (const auto& rec : FRecords)
        if (rec.op == op)
            r.push_back(&rec);
    return r;
}

std::size_t TRecordingDevice::Count(EGdiOp op) const {
    return static_cast<std::size_t>(
        std::count_if(FRecords.begin(), FRecords.end(), [op](const TGdiRecord& r) { return r.op == op; }));
}

std::vector<TRecordingDevice::TSegment> TRecordingDevice::Segments() const {
    std::vector<TSegment> s;
    for (const auto& rec : FRecords) {
        if (rec.op == EGdiOp::LineTo)
            s.push_back({rec.points[0], rec.points[1]});
        // Three points a, b, c give the segments a-b and b-c, while an empty or one-point polyline
        // gives none. Polygon edges are not reported.
        if (rec.op == EGdiOp::Polyline)
            for (std::size_t i = 1; i < rec.points.size(); ++i)
                s.push_back({rec.points[i - 1], rec.points[i]});
    }
    return s;
}

int TRecordingDevice::DoDeviceCaps(int index) const {
    switch (index) {
    case TECHNOLOGY:
        return KindTechnology();
    case HORZRES:
        return FWidth;
    case VERTRES:
        return FHeight;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return FDpi;
    case HORZSIZE:
        // Pixels to millimetres, rounded to the nearest: 800 pixels at 96 dpi are 211.67 mm,
        // reported as 212.
        return static_cast<int>(FWidth * 25.4 / FDpi + 0.5);
    case VERTSIZE:
        return static_cast<int>(FHeight * 25.4 / FDpi + 0.5);
    default:
        return 0;
    }
}

void TRecordingDevice::DoMoveTo(TGdiPoint p) {
    Add(EGdiOp::MoveTo).points = {p};
}
void TRecordingDevice::DoLine(TGdiPoint from, TGdiPoint to) {
    Add(EGdiOp::LineTo).points = {from, to};
}
void TRecordingDevice::DoPolyline(const TGdiPoint* pts, int count) {
    Add(EGdiOp::Polyline).points.assign(pts, pts + count);
}
void TRecordingDevice::DoPolygon(const TGdiPoint* pts, int count) {
    Add(EGdiOp::Polygon).points.assign(pts, pts + count);
}
void TRecordingDevice::DoRectangle(const TGdiRect& rc) {
    auto& r = Add(EGdiOp::Rectangle);
    r.rect = rc;
    r.hasRect = true;
}
void TRecordingDevice::DoRoundRect(const TGdiRect& rc, int width, int height) {
    auto& r = Add(EGdiOp::RoundRect);
    r.rect = rc;
    r.hasRect = true;
    r.a = width;
    r.b = height;
}
void TRecordingDevice::DoEllipse(const TGdiRect& rc) {
    auto& r = Add(EGdiOp::Ellipse);
    r.rect = rc;
    r.hasRect = true;
}
void TRecordingDevice::DoArc(EArcKind kind, const TGdiRect& rc, TGdiPoint start, TGdiPoint end) {
    auto& r = Add(kind == EArcKind::Arc ? EGdiOp::Arc : EGdiOp::Pie);
    r.rect = rc;
    r.hasRect = true;
    r.points = {start, end};
}
bool TRecordingDevice::DoSetPixel(int x, int y, TColorRef color) {
    auto& r = Add(EGdiOp::SetPixel);
    r.points = {{x, y}};
    r.color = color;
    return true;
}
void TRecordingDevice::DoFillRect(const TGdiRect& rc, const TGdiBrush& brush) {
    auto& r = Add(EGdiOp::FillRect);
    r.rect = rc;
    r.hasRect = true;
    // This is the brush handed in, which need not be the selected one that Add stored in
    // brushColor.
    r.color = brush.Color();
}
void TRecordingDevice::DoFillRegion(const TGdiRegion& rgn, const TGdiBrush& brush) {
    auto& r = Add(EGdiOp::FillRegion);
    r.region = TGdiRef<TGdiRegion>::Share(const_cast<TGdiRegion*>(&rgn));
    r.color = brush.Color();
}
void TRecordingDevice::DoClipChanged() {
    Add(EGdiOp::Clip).region = TGdiRef<TGdiRegion>::Share(ClipRegion());
}
void TRecordingDevice::DoTextOut(int x, int y, std::uint32_t options, const TGdiRect* rc,
                                 std::u16string_view text, const std::int32_t* dx) {
    auto& r = Add(EGdiOp::TextOut);
    r.points = {{x, y}};
    r.a = static_cast<std::int32_t>(options);
    if (rc) {
        r.rect = *rc;
        r.hasRect = true;
    }
    r.text = std::u16string(text);
    // One advance per UTF-16 unit, so dx must hold at least text.size() values; a null dx leaves
    // the record's list empty.
    if (dx)
        r.dx.assign(dx, dx + text.size());
}
int TRecordingDevice::DoDrawText(std::u16string_view text, TGdiRect& rc, std::uint32_t format) {
    const TGdiSize sz = DoTextExtent(text);
    // With DT_CALCRECT only right and bottom of rc change and nothing is recorded. The sum is
    // taken in 64 bits and capped: left 2147483600 plus a width of 100 gives 2147483647 instead of
    // overflowing.
    if (format & DT_CALCRECT) {
        rc.right =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{rc.left} + sz.cx, INT32_MAX));
        rc.bottom =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{rc.top} + sz.cy, INT32_MAX));
        return sz.cy;
    }
    auto& r = Add(EGdiOp::DrawText);
    r.rect = rc;
    r.hasRect = true;
    r.a = static_cast<std::int32_t>(format);
    r.text = std::u16string(text);
    return sz.cy;
}
TGdiSize TRecordingDevice::DoTextExtent(std::u16string_view text) {
    const TGdiFont* f = CurrentFont();
    return SimpleTextExtent(f ? f->Desc() : TLogFontA{}, text);
}
TGdiTextMetric TRecordingDevice::DoTextMetrics() {
    const TGdiSize one = DoTextExtent(u"x");
    // Descent is what ascent leaves, so the two add up to the height despite the integer division:
    // 16 gives 12 and 4.
    const int ascent = one.cy * 4 / 5;
    return {one.cy, ascent, one.cy - ascent, one.cx, 2 * one.cx};
}

void TRecordingDevice::DoDrawBitmap(int x, int y, const TBitmap& bmp, const std::uint8_t* mask) {
    TGdiRecord& r = Add(EGdiOp::Bitmap);
    r.points = {TGdiPoint{x, y}};
    r.rect = {0, 0, bmp.Width(), bmp.Height()};
    r.hasRect = true;
    r.a = mask ? 1 : 0;
}

} // namespace kel::gdi
