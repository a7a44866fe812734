#pragma once
// The QPainter backend of the device layer: a device that draws through a
// QPainter onto a widget (a painter the caller holds), a QImage, a PDF page
// or any other paint device. Drawing is aliased, as on the old devices,
// except for text whose font asks for antialiasing.
#include "platform/gdi/GdiDevice.h"

#include <QImage>
#include <QLine>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QPdfWriter;
class QFont;
class QFontMetricsF;

namespace kel::gdi {

class TQtPainterDevice : public TGdiDevice {
public:
    // Draws with a painter that is already active (a widget's paint event);
    // the painter stays the caller's.
    TQtPainterDevice(QPainter* painter, EGdiDeviceKind kind);
    // Begins a painter of its own on the paint device; it ends with End() or
    // the destructor.
    TQtPainterDevice(QPaintDevice* device, EGdiDeviceKind kind);
    ~TQtPainterDevice() override;

    QPainter* Painter() const noexcept { return FPainter; }
    // Ends the own painter (a PDF is written then); drawing afterwards does nothing.
    void End();

    // The Qt font for a logical font description (face names resolved
    // through the face-name map).
    static QFont MakeFont(const TLogFontA& lf);
    // Width and cell height in pixels of text in that font (needs a running
    // GUI application).
    static TGdiSize MeasureText(const TLogFontA& lf, std::u16string_view text);
    // The masks of texts kept for images on the calling thread, that
    // texts are drawn from (for tests).
    static std::size_t TextMaskCount();
    // The bytes those masks hold (at most 64 MiB a thread).
    static std::size_t TextMaskBytes();
    static void ClearTextMasks();

protected:
    explicit TQtPainterDevice(EGdiDeviceKind kind);
    // Draws the thin solid lines that wait in the current run.
    void FlushLines() const;
    void Begin(QPaintDevice* device);
    // Makes this device a band of an image of its own geometry that draws
    // only the rows [top, bottom) (after Begin): primitives the painter
    // could draw otherwise when cut at a band edge are drawn through a
    // window onto a copy of the rows they cover, clipped as on the whole
    // image.
    void SetBandRows(int top, int bottom);
    // Whether the device draws with a painter of its own on an image, one
    // to one, so that bands of it draw the same pixels.
    bool DrawsImageDirectly() const noexcept;

    int DoDeviceCaps(int index) const override;
    void DoLine(TGdiPoint from, TGdiPoint to) override;
    void DoLineSegments(const TGdiPoint* ends, int count) override;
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
    class TBandWindow;
    bool Ready() const noexcept;
    void ApplyPenAndBrush(bool withBrush);
    // Whether texts in the font may be put down from kept masks here.
    bool TextMaskUsable(const QFont& qf) const;
    // Puts a text down from its kept mask; false when the text is to be
    // drawn by the painter.
    bool PutTextMask(int x, int y, const TLogFontA& lf, void* mask);
    // The pen state last given to the painter for lines without a brush, so
    // that runs of lines in one pen set it once.
    struct TAppliedPen {
        const TGdiPen* Pen = nullptr;
        int Style = 0, Width = 0, BkMode = 0;
        TColorRef Color = 0, BkColor = 0;
        bool Valid = false;
    };
    TAppliedPen FApplied;
    // The background mode and colour last given to the painter.
    struct TAppliedBk {
        int Mode = 0;
        TColorRef Color = 0;
        bool Valid = false;
    };
    TAppliedBk FAppliedBk;
    static constexpr std::size_t kLineRun = 512;
    mutable std::vector<QLine> FLines;
    QPainter* FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnPainter;
    QPaintDevice* FDevice = nullptr;
    // The image the own painter draws on (RGB32 or premultiplied ARGB32),
    // where thin solid lines inside the clip rectangle (the image's, or a
    // rectangular clip region's) are put down directly.
    void UpdateFastClip();
    bool ThinLineDirect(TGdiPoint from, TGdiPoint last, TColorRef color);
    QImage* FFastImage = nullptr;
    TGdiRect FFastClip{};
    bool FFastClipValid = false;
    // The rows a band draws (all rows elsewhere) and whether a window is
    // being drawn through.
    bool FBanded = false;
    bool FInWindow = false;
    int FBandTop = 0, FBandBottom = 0;
    // The pixels of the window being drawn through, kept for the next one.
    std::unique_ptr<unsigned char[]> FWindowBits;
    std::size_t FWindowBitsSize = 0;
};

// An off-screen image device (RGB32, cleared to white).
class TQtImageDevice final : public TQtPainterDevice {
public:
    TQtImageDevice(int width, int height, int dpi = 96);
    ~TQtImageDevice() override;
    // The image with every pixel drawn so far (waiting lines are drawn
    // first); the painter goes on drawing into it.
    const QImage& Image() const {
        FlushLines();
        return FImage;
    }
    // Draws the waiting lines, so that the pixels drawn so far are in the
    // image; the painter stays active with its state.
    void Flush() override;
    // Bands paint into this image's pixels, each into its own rows, while
    // this device's painter is not used (an image of another pixel ratio,
    // or a painter moved by a transform, is not split).
    bool CanSplitBands() const override;

protected:
    std::unique_ptr<TGdiDevice> DoMakeBand(int top, int bottom) override;

private:
    QImage FImage;
};

// A one-page PDF of the given paper size at the given resolution; the file
// is written by End() or the destructor.
class TQtPdfDevice final : public TQtPainterDevice {
public:
    TQtPdfDevice(const QString& fileName, double widthMm, double heightMm, int dpi = 300);
    ~TQtPdfDevice() override;

private:
    std::unique_ptr<QPdfWriter> FWriter;
};

} // namespace kel::gdi
