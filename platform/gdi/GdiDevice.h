#pragma once
// The abstract drawing device: what the plotting library and the renderer
// need of a device context. The base class keeps the device state (current
// position, selected pen, brush and font, colours, modes, clip region) and
// implements the calls; a backend draws the primitives it is handed, in
// device pixels, with that state at hand. Backends: a recording device
// (RecordingDevice.h) and the QPainter device (qt/QtPainterDevice.h).
//
// Coordinates follow the old device rules: rectangles exclude their right
// and bottom edge, a line excludes its end pixel, angles of arcs run
// counter-clockwise on the screen from the start radial to the end radial.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kel::gdi {

// What kind of device context this is.
enum class EGdiDeviceKind {
    Display,  // a window on the screen
    Memory,   // an off-screen image
    Printer,  // a printer page
    Pdf,      // a PDF page
    Metafile, // a recording
};

// Device capability indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// Technology values.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

struct TGdiTextMetric {
    std::int32_t tmHeight;
    std::int32_t tmAscent;
    std::int32_t tmDescent;
    std::int32_t tmAveCharWidth;
    std::int32_t tmMaxCharWidth;
};

enum class EArcKind { Arc, Pie };

class TGdiDevice {
public:
    TGdiDevice(const TGdiDevice&) = delete;
    TGdiDevice& operator=(const TGdiDevice&) = delete;
    virtual ~TGdiDevice();

    // ---- queries
    EGdiDeviceKind DeviceKind() const noexcept { return FKind; }
    int GetDeviceCaps(int index) const;
    int Technology() const { return GetDeviceCaps(TECHNOLOGY); }
    // The TECHNOLOGY capability that belongs to the device's kind.
    int KindTechnology() const noexcept;

    // ---- objects. SelectObject returns the object of the same kind that was
    // selected before (with a reference for the caller), or nil for a nil or
    // region object (select regions with SelectClipRgn).
    TGdiRef<TGdiObject> SelectObject(TGdiObject* obj);
    // Selects a pen, brush or font that the caller keeps alive until it
    // ends the loan: the device takes no reference of its own, so that a
    // figure drawn in a pen kept elsewhere costs no count changes. Returns
    // the object selected before, with a reference, for EndLoan; nil for a
    // nil or region object (nothing changes then).
    TGdiRef<TGdiObject> LendObject(TGdiObject* obj) noexcept;
    // Selects again the object LendObject returned (as SelectObject would,
    // without a count change); a nil object leaves the selection alone.
    void EndLoan(TGdiRef<TGdiObject> previous) noexcept;
    TGdiPen* CurrentPen() const noexcept { return FPen.Object; }
    TGdiBrush* CurrentBrush() const noexcept { return FBrush.Object; }
    TGdiFont* CurrentFont() const noexcept { return FFont.Object; }

    // ---- modes and colours; each returns the previous value
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const noexcept { return FFillMode; }
    int SetBkMode(int mode);
    int GetBkMode() const noexcept { return FBkMode; }
    TColorRef SetBkColor(TColorRef c);
    TColorRef GetBkColor() const noexcept { return FBkColor; }
    TColorRef SetTextColor(TColorRef c);
    TColorRef GetTextColor() const noexcept { return FTextColor; }
    std::uint32_t SetTextAlign(std::uint32_t flags);
    std::uint32_t GetTextAlign() const noexcept { return FTextAlign; }

    // ---- clip region: a copy of the region is kept; nil removes the clip.
    // Returns the region kind (NULLREGION, SIMPLEREGION, COMPLEXREGION).
    int SelectClipRgn(TGdiRegion* rgn);
    TGdiRegion* ClipRegion() const noexcept { return FClip.get(); }

    // ---- primitives (true when done)
    bool MoveToEx(int x, int y, TGdiPoint* previous);
    TGdiPoint CurrentPosition() const noexcept { return FPos; }
    bool LineTo(int x, int y);
    // Separate lines, as MoveToEx to the first point of each pair of ends
    // and LineTo its second, one after the other (count pairs); the
    // position is left at the last line's end.
    bool LineSegments(const TGdiPoint* ends, int count);
    bool Polyline(const TGdiPoint* pts, int count);
    bool Polygon(const TGdiPoint* pts, int count);
    bool Rectangle(int left, int top, int right, int bottom);
    bool RoundRect(int left, int top, int right, int bottom, int width, int height);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    bool Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    // Returns the colour set, or 0xFFFFFFFF when the device has no pixel there.
    TColorRef SetPixel(int x, int y, TColorRef color);
    int FrameRect(const TGdiRect& rc, TGdiBrush* brush);
    int FillRect(const TGdiRect& rc, TGdiBrush* brush);
    bool PaintRgn(TGdiRegion* rgn);
    bool FillRgn(TGdiRegion* rgn, TGdiBrush* brush);

    // ---- text. The ANSI forms take code-page-932 bytes; their advances are
    // per byte as with the old interface and are summed per character.
    bool ExtTextOutW(int x, int y, std::uint32_t options, const TGdiRect* rc, const char16_t* text, int count,
                     const std::int32_t* dx);
    bool ExtTextOutA(int x, int y, std::uint32_t options, const TGdiRect* rc, const char* text, int count,
                     const std::int32_t* dx);
    bool TextOutW(int x, int y, const char16_t* text, int count);
    bool TextOutA(int x, int y, const char* text, int count);
    // Returns the height of the text; DT_CALCRECT writes the needed rectangle.
    int DrawTextW(const char16_t* text, int count, TGdiRect* rc, std::uint32_t format);
    bool GetTextExtentPoint32W(const char16_t* text, int count, TGdiSize* size);
    bool GetTextMetrics(TGdiTextMetric* tm);

    // ---- images. The bitmap's top-left pixel goes to (x, y); with a mask
    // (one byte per pixel, rows top-down) only pixels whose mask byte is
    // non-zero are drawn.
    bool DrawBitmap(int x, int y, const TBitmap& bmp, const std::uint8_t* mask = nullptr);

    // ---- window origin: the logical point that maps to the device's
    // top-left pixel (kept for callers that place images by it).
    TGdiPoint SetWindowOrg(int x, int y);
    TGdiPoint GetWindowOrg() const noexcept { return FWindowOrg; }

    // Finishes pending drawing so that the device's pixels can be read.
    virtual void Flush() {}

    // ---- bands. A device that can be split gives devices for runs of its
    // rows, each drawn from a thread of its own: a band draws the pixels of
    // its rows [top, bottom) exactly as this device would, and none of any
    // other row. A band starts with this device's state (objects, modes,
    // colours, clip region, window origin, position) and goes before it.
    virtual bool CanSplitBands() const { return false; }
    // Null when the device cannot be split or the rows are empty.
    std::unique_ptr<TGdiDevice> MakeBand(int top, int bottom);
    // The rows [top, bottom) the figure drawn next may put ink on (the
    // band's plot tells it before each figure; nil: any row). A band that is
    // then asked to draw beyond them reports it, as other bands may have
    // passed over that figure.
    void SetBandInkRows(const int* top, const int* bottom) noexcept;
    bool BandInkOutside() const noexcept { return FInkOutside; }
    // Puts back the pixels its rows held when the band was made (before the
    // plot is drawn again in one band).
    virtual void RestoreBandRows() {}

protected:
    explicit TGdiDevice(EGdiDeviceKind kind);

    // The band device for rows [top, bottom) (before it takes this
    // device's state); null: no bands.
    virtual std::unique_ptr<TGdiDevice> DoMakeBand(int /*top*/, int /*bottom*/) { return nullptr; }
    // Marks a primitive whose ink may lie on rows [top, bottom) (bottom
    // excluded): outside the rows allowed for the current figure it is
    // reported.
    void NoteInkRows(std::int64_t top, std::int64_t bottom) noexcept {
        if (FInkLimited && (top < FInkTop || bottom > FInkBottom))
            FInkOutside = true;
    }

    // What a backend draws. Points are device pixels; the state getters give
    // the pen, brush, font, colours and modes in force.
    virtual int DoDeviceCaps(int index) const = 0;
    virtual void DoMoveTo(TGdiPoint /*p*/) {}
    virtual void DoLine(TGdiPoint from, TGdiPoint to) = 0;
    // The lines of LineSegments: by default a move and a line each, as
    // MoveToEx and LineTo make them (a backend may put them down in one go
    // when that sets the same pixels).
    virtual void DoLineSegments(const TGdiPoint* ends, int count);
    virtual void DoPolyline(const TGdiPoint* pts, int count) = 0;
    virtual void DoPolygon(const TGdiPoint* pts, int count) = 0;
    virtual void DoRectangle(const TGdiRect& rc) = 0;
    virtual void DoRoundRect(const TGdiRect& rc, int width, int height) = 0;
    virtual void DoEllipse(const TGdiRect& rc) = 0;
    virtual void DoArc(EArcKind kind, const TGdiRect& rc, TGdiPoint start, TGdiPoint end) = 0;
    virtual bool DoSetPixel(int x, int y, TColorRef color) = 0;
    virtual void DoFillRect(const TGdiRect& rc, const TGdiBrush& brush) = 0;
    virtual void DoFillRegion(const TGdiRegion& rgn, const TGdiBrush& brush) = 0;
    virtual void DoClipChanged() {}
    // Text in UTF-16 with one advance per code unit (nil: the font's own).
    virtual void DoTextOut(int x, int y, std::uint32_t options, const TGdiRect* rc, std::u16string_view text,
                           const std::int32_t* dx) = 0;
    virtual int DoDrawText(std::u16string_view text, TGdiRect& rc, std::uint32_t format) = 0;
    virtual TGdiSize DoTextExtent(std::u16string_view text) = 0;
    virtual TGdiTextMetric DoTextMetrics() = 0;
    virtual void DoDrawBitmap(int /*x*/, int /*y*/, const TBitmap& /*bmp*/, const std::uint8_t* /*mask*/) {}

private:
    // A selected object: the one the primitives use and the device's own
    // reference to it (nil while the object is lent).
    template <class T> struct TSelected {
        T* Object = nullptr;
        TGdiRef<T> Held;
        explicit TSelected(T* obj) : Object(obj), Held(TGdiRef<T>::Share(obj)) {}
        TSelected(const TSelected& o) : Object(o.Object), Held(TGdiRef<T>::Share(o.Object)) {}
        TSelected& operator=(const TSelected& o) {
            Held = TGdiRef<T>::Share(o.Object);
            Object = o.Object;
            return *this;
        }
        // The object selected, with a reference for the caller (the
        // device's own when it holds one), and none left held.
        TGdiRef<TGdiObject> Take() noexcept {
            return Held ? TGdiRef<TGdiObject>(std::move(Held)) : TGdiRef<TGdiObject>::Share(Object);
        }
        void Select(TGdiRef<T> obj) noexcept {
            Object = obj.get();
            Held = std::move(obj);
        }
        void Lend(T* obj) noexcept {
            Object = obj;
            Held.reset();
        }
    };
    template <class T> static TGdiRef<T> Cast(TGdiRef<TGdiObject> obj) noexcept {
        return TGdiRef<T>::Adopt(static_cast<T*>(obj.Detach()));
    }

    EGdiDeviceKind FKind;
    TGdiPoint FPos{0, 0};
    TSelected<TGdiPen> FPen;
    TSelected<TGdiBrush> FBrush;
    TSelected<TGdiFont> FFont;
    TGdiRef<TGdiRegion> FClip;
    int FFillMode = ALTERNATE;
    int FBkMode = OPAQUE;
    TColorRef FBkColor = 0xFFFFFF;
    TColorRef FTextColor = 0;
    std::uint32_t FTextAlign = 0;
    TGdiPoint FWindowOrg{0, 0};
    bool FInkLimited = false;
    bool FInkOutside = false;
    std::int64_t FInkTop = 0, FInkBottom = 0;
};

// A device that draws nothing: for timing the plotting work alone and for
// extent passes. It reports a raster display of the given size.
class TNullDevice final : public TGdiDevice {
public:
    TNullDevice(int width, int height, int dpi = 96);
    // Bands are null devices of the same size.
    bool CanSplitBands() const override { return true; }

protected:
    int DoDeviceCaps(int index) const override;
    void DoLine(TGdiPoint, TGdiPoint) override {}
    void DoPolyline(const TGdiPoint*, int) override {}
    void DoPolygon(const TGdiPoint*, int) override {}
    void DoRectangle(const TGdiRect&) override {}
    void DoRoundRect(const TGdiRect&, int, int) override {}
    void DoEllipse(const TGdiRect&) override {}
    void DoArc(EArcKind, const TGdiRect&, TGdiPoint, TGdiPoint) override {}
    bool DoSetPixel(int, int, TColorRef) override { return true; }
    void DoFillRect(const TGdiRect&, const TGdiBrush&) override {}
    void DoFillRegion(const TGdiRegion&, const TGdiBrush&) override {}
    void DoTextOut(int, int, std::uint32_t, const TGdiRect*, std::u16string_view,
                   const std::int32_t*) override {}
    int DoDrawText(std::u16string_view, TGdiRect&, std::uint32_t) override { return 0; }
    TGdiSize DoTextExtent(std::u16string_view text) override;
    TGdiTextMetric DoTextMetrics() override;
    std::unique_ptr<TGdiDevice> DoMakeBand(int top, int bottom) override;

private:
    int FWidth, FHeight, FDpi;
};

// Text size of the simple metric used where no real font is at hand (the
// recording device): cell height |lfHeight| (16 when 0), character width
// lfWidth or half the height, twice that for full-width characters.
TGdiSize SimpleTextExtent(const TLogFontA& lf, std::u16string_view text);

} // namespace kel::gdi
