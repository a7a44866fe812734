#pragma once
// A device that draws nothing and keeps every primitive it is handed, with
// its arguments in device pixels and the state in force (pen, brush, font,
// colours, modes), so that tests can check geometry exactly.
#include "platform/gdi/GdiDevice.h"

#include <string>
#include <vector>

namespace kel::gdi {

enum class EGdiOp {
    MoveTo,     // points[0]
    LineTo,     // points[0] -> points[1]
    Polyline,   // points
    Polygon,    // points, fillMode
    Rectangle,  // rect
    RoundRect,  // rect, a = corner width, b = corner height
    Ellipse,    // rect
    Arc,        // rect, points[0] start radial, points[1] end radial
    Pie,        // as Arc
    SetPixel,   // points[0], color
    FillRect,   // rect, color (brush colour)
    FillRegion, // region, color (brush colour)
    TextOut,    // points[0], a = options, rect (when given), text, dx
    DrawText,   // rect, a = format, text
    Clip,       // region (nil: clip removed)
    Bitmap,     // points[0] top-left, rect (0, 0, width, height), a = 1 with a mask
};

struct TGdiRecord {
    EGdiOp op{};
    std::vector<TGdiPoint> points;
    TGdiRect rect{0, 0, 0, 0};
    bool hasRect = false;
    std::int32_t a = 0;
    std::int32_t b = 0;
    TColorRef color = 0;
    std::u16string text;
    std::vector<std::int32_t> dx;
    TGdiRef<TGdiRegion> region;
    // State in force.
    int penStyle = PS_SOLID;
    int penWidth = 1;
    TColorRef penColor = 0;
    bool brushHollow = false;
    TColorRef brushColor = 0;
    int fillMode = ALTERNATE;
    int bkMode = OPAQUE;
    TColorRef bkColor = 0xFFFFFF;
    TColorRef textColor = 0;
    std::uint32_t textAlign = 0;
    TLogFontA font{};
};

class TRecordingDevice : public TGdiDevice {
public:
    // A device of width x height pixels at dpi dots per inch, reporting the
    // given kind (a metafile unless a test wants to look like a screen).
    TRecordingDevice(int width, int height, EGdiDeviceKind kind = EGdiDeviceKind::Metafile, int dpi = 96);

    const std::vector<TGdiRecord>& Records() const noexcept { return FRecords; }
    void Clear() noexcept { FRecords.clear(); }
    // Records of one kind, in order.
    std::vector<const TGdiRecord*> Find(EGdiOp op) const;
    std::size_t Count(EGdiOp op) const;
    // Every drawn segment (LineTo and the edges of polylines), in order.
    struct TSegment {
        TGdiPoint from, to;
    };
    std::vector<TSegment> Segments() const;

protected:
    int DoDeviceCaps(int index) const override;
    void DoMoveTo(TGdiPoint p) override;
    void DoLine(TGdiPoint from, TGdiPoint to) override;
    void DoPolyline(const TGdiPoint* pts, int count) override;
    void DoPolygon(const TGdiPoint* pts, int count) override;
    void DoRectangle(const TGdiRect& rc) override;
    void DoRoundRect(const TGdiRect& rc, int width, int height) override;
    void DoEllipse(const TGdiRect& rc) override;
    void DoArc(EArcKind kind, const TGdiRect& rc, TGdiPoint start, TGdiPoint end) override;
    bool DoSetPixel(int x, int y, TColorRef color) override;
    void DoFillRect(const TGdiRect& rc, const TGdiBrush& brush) override;
    void DoFillRegion(const TGdiRegion& rgn, const TGdiBrush& brush) override;
    void DoClipChanged() override;
    void DoTextOut(int x, int y, std::uint32_t options, const TGdiRect* rc, std::u16string_view text,
                   const std::int32_t* dx) override;
    int DoDrawText(std::u16string_view text, TGdiRect& rc, std::uint32_t format) override;
    TGdiSize DoTextExtent(std::u16string_view text) override;
    TGdiTextMetric DoTextMetrics() override;
    void DoDrawBitmap(int x, int y, const TBitmap& bmp, const std::uint8_t* mask) override;

private:
    TGdiRecord& Add(EGdiOp op);
    int FWidth;
    int FHeight;
    int FDpi;
    std::vector<TGdiRecord> FRecords;
};

} // namespace kel::gdi
