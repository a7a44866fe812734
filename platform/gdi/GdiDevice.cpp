/*
 * Forms the front of a drawing device: public calls check and normalise their arguments, keep the
 * drawing state, and pass the work to Do... hooks that a backend overrides. Pen, brush, font, clip
 * region, colours, modes and current position live here, so a hook reads them from the device
 * instead of receiving them all. Text in the ANSI code page is converted to UTF-16 first, so
 * backends deal with one form. TNullDevice at the end draws nothing of its own and answers size
 * and text queries by arithmetic.
 */
#include "platform/gdi/GdiDevice.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kel::gdi {

TGdiDevice::TGdiDevice(EGdiDeviceKind kind)
    : FKind(kind), FPen(StockBlackPen()), FBrush(StockWhiteBrush()), FFont(StockSystemFont()) {}

TGdiDevice::~TGdiDevice() = default;

int TGdiDevice::GetDeviceCaps(int index) const {
    return DoDeviceCaps(index);
}

std::unique_ptr<TGdiDevice> TGdiDevice::MakeBand(int top, int bottom) {
    // Null tells the caller to draw without bands: the device cannot split, or the row range is
    // empty.
    if (!CanSplitBands() || bottom <= top)
        return nullptr;
    std::unique_ptr<TGdiDevice> band = DoMakeBand(top, bottom);
    if (!band)
        return nullptr;
    band->FPos = FPos;
    band->FPen = FPen; // the band holds references of its own, lent or not
    band->FBrush = FBrush;
    band->FFont = FFont;
    band->FFillMode = FFillMode;
    band->FBkMode = FBkMode;
    band->FBkColor = FBkColor;
    band->FTextColor = FTextColor;
    band->FTextAlign = FTextAlign;
    band->FWindowOrg = FWindowOrg;
    band->FClip = FClip; // regions are immutable: sharing is a copy
    // The clip was assigned directly, without SelectClipRgn, so the band's backend has to be told
    // here.
    band->DoClipChanged();
    return band;
}

void TGdiDevice::SetBandInkRows(const int* top, const int* bottom) noexcept {
    // The limit holds only when both rows are given; one null pointer turns it off.
    FInkLimited = top && bottom;
    FInkTop = top ? *top : 0;
    FInkBottom = bottom ? *bottom : 0;
}

TGdiRef<TGdiObject> TGdiDevice::SelectObject(TGdiObject* obj) {
    if (!obj)
        return {};
    switch (obj->Kind()) {
    case EGdiObjectKind::Pen: {
        // Take comes before Select so that the outgoing object is handed to the caller, who can
        // select it again later.
        TGdiRef<TGdiObject> prev = FPen.Take();
        FPen.Select(TGdiRef<TGdiPen>::Share(static_cast<TGdiPen*>(obj)));
        return prev;
    }
    case EGdiObjectKind::Brush: {
        TGdiRef<TGdiObject> prev = FBrush.Take();
        FBrush.Select(TGdiRef<TGdiBrush>::Share(static_cast<TGdiBrush*>(obj)));
        return prev;
    }
    case EGdiObjectKind::Font: {
        TGdiRef<TGdiObject> prev = FFont.Take();
        FFont.Select(TGdiRef<TGdiFont>::Share(static_cast<TGdiFont*>(obj)));
        return prev;
    }
    case EGdiObjectKind::Region:
        // A region becomes the clip instead of filling a slot, and there is no previous object to
        // return.
        SelectClipRgn(static_cast<TGdiRegion*>(obj));
        return {};
    }
    return {};
}

// Like SelectObject, but the slot gets the bare pointer instead of a shared reference. Keep obj
// alive until EndLoan is called with the returned object.
TGdiRef<TGdiObject> TGdiDevice::LendObject(TGdiObject* obj) noexcept {
    if (!obj)
        return {};
    TGdiRef<TGdiObject> prev;
    switch (obj->Kind()) {
    case EGdiObjectKind::Pen:
        prev = FPen.Take();
        FPen.Lend(static_cast<TGdiPen*>(obj));
        break;
    case EGdiObjectKind::Brush:
        prev = FBrush.Take();
        FBrush.Lend(static_cast<TGdiBrush*>(obj));
        break;
    case EGdiObjectKind::Font:
        prev = FFont.Take();
        FFont.Lend(static_cast<TGdiFont*>(obj));
        break;
    // Regions cannot be lent; the empty result makes the matching EndLoan do nothing.
    case EGdiObjectKind::Region:
        break;
    }
    return prev;
}

// Puts back what LendObject returned, choosing the slot by the object's own kind. An empty
// reference leaves the slots unchanged.
void TGdiDevice::EndLoan(TGdiRef<TGdiObject> previous) noexcept {
    if (!previous)
        return;
    switch (previous->Kind()) {
    case EGdiObjectKind::Pen:
        FPen.Select(Cast<TGdiPen>(std::move(previous)));
        break;
    case EGdiObjectKind::Brush:
        FBrush.Select(Cast<TGdiBrush>(std::move(previous)));
        break;
    case EGdiObjectKind::Font:
        FFont.Select(Cast<TGdiFont>(std::move(previous)));
        break;
    case EGdiObjectKind::Region:
        break;
    }
}

int TGdiDevice::SetPolyFillMode(int mode) {
    const int prev = FFillMode;
    // An unknown mode is ignored; the return value is the mode in force before the call either
    // way, so it can be used to restore it.
    if (mode == ALTERNATE || mode == WINDING)
        FFillMode = mode;
    return prev;
}
int TGdiDevice::SetBkMode(int mode) {
    const int prev = FBkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        FBkMode = mode;
    return prev;
}
TColorRef TGdiDevice::SetBkColor(TColorRef c) {
    // Only the 24 colour bits are kept: 0xFF0000FF is stored as 0x0000FF. The old colour is
    // returned.
    return std::exchange(FBkColor, c & 0xFFFFFF);
}
TColorRef TGdiDevice::SetTextColor(TColorRef c) {
    return std::exchange(FTextColor, c & 0xFFFFFF);
}
std::uint32_t TGdiDevice::SetTextAlign(std::uint32_t flags) {
    return std::exchange(FTextAlign, flags);
}

int TGdiDevice::SelectClipRgn(TGdiRegion* rgn) {
    // Null removes the clip altogether, unlike an empty region, which stays selected and reports
    // NULLREGION.
    if (!rgn) {
        FClip.reset();
        DoClipChanged();
        return SIMPLEREGION;
    }
    FClip = TGdiRef<TGdiRegion>::Share(rgn); // regions are immutable: sharing is a copy
    // The field is set first, so the hook already finds the new clip.
    DoClipChanged();
    switch (rgn->Shape()) {
    case TGdiRegion::EShape::Empty:
        return NULLREGION;
    case TGdiRegion::EShape::Rect:
        return SIMPLEREGION;
    default:
        return COMPLEXREGION;
    }
}

bool TGdiDevice::MoveToEx(int x, int y, TGdiPoint* previous) {
    // Saved before FPos is overwritten, otherwise the caller would get the new point back.
    if (previous)
        *previous = FPos;
    FPos = {x, y};
    DoMoveTo(FPos);
    return true;
}

bool TGdiDevice::LineTo(int x, int y) {
    const TGdiPoint to{x, y};
    // The line starts at the current position, which moves only after the hook has run; successive
    // calls therefore join up.
    DoLine(FPos, to);
    FPos = to;
    return true;
}

bool TGdiDevice::LineSegments(const TGdiPoint* ends, int count) {
    if (!ends || count <= 0)
        return false;
    DoLineSegments(ends, count);
    // There are two points per segment, so for count 3 the last end is ends[5]. Setting the
    // position here spares an overriding hook from doing it.
    FPos = ends[2 * static_cast<std::size_t>(count) - 1];
    return true;
}

// Fallback for backends without a batch call: each even point starts a segment and the odd one
// after it ends it, drawn through the same hooks as single lines.
void TGdiDevice::DoLineSegments(const TGdiPoint* ends, int count) {
    for (int i = 0; i < count; ++i) {
        MoveToEx(ends[2 * i].x, ends[2 * i].y, nullptr);
        LineTo(ends[2 * i + 1].x, ends[2 * i + 1].y);
    }
}

bool TGdiDevice::Polyline(const TGdiPoint* pts, int count) {
    if (!pts || count < 2)
        return false;
    // The current position is neither used nor moved, here or in Polygon.
    DoPolyline(pts, count);
    return true;
}

bool TGdiDevice::Polygon(const TGdiPoint* pts, int count) {
    if (!pts || count < 2)
        return false;
    DoPolygon(pts, count);
    return true;
}

namespace {
// Puts the corners in order so that hooks get left <= right and top <= bottom: (10, 20, 0, 5)
// becomes (0, 5, 10, 20).
TGdiRect Normalized(int l, int t, int r, int b) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return {l, t, r, b};
}
} // namespace

bool TGdiDevice::Rectangle(int left, int top, int right, int bottom) {
    DoRectangle(Normalized(left, top, right, bottom));
    return true;
}

bool TGdiDevice::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    DoRoundRect(Normalized(left, top, right, bottom), width, height);
    return true;
}

bool TGdiDevice::Ellipse(int left, int top, int right, int bottom) {
    DoEllipse(Normalized(left, top, right, bottom));
    return true;
}

bool TGdiDevice::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    DoArc(EArcKind::Arc, Normalized(left, top, right, bottom), {xs, ys}, {xe, ye});
    return true;
}

bool TGdiDevice::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    DoArc(EArcKind::Pie, Normalized(left, top, right, bottom), {xs, ys}, {xe, ye});
    return true;
}

TColorRef TGdiDevice::SetPixel(int x, int y, TColorRef color) {
    // 0xFFFFFFFF reports that nothing was set, by the clip or by the backend; no colour can equal
    // it, since the top byte of a masked colour is 0.
    if (FClip && !FClip->Contains(x, y))
        return 0xFFFFFFFFu;
    return DoSetPixel(x, y, color & 0xFFFFFF) ? (color & 0xFFFFFF) : 0xFFFFFFFFu;
}

int TGdiDevice::FillRect(const TGdiRect& rc, TGdiBrush* brush) {
    if (!brush)
        return 0;
    // An empty rectangle or a hollow brush counts as success with nothing drawn; 0 is kept for a
    // missing brush.
    if (rc.left >= rc.right || rc.top >= rc.bottom)
        return 1;
    if (!brush->Hollow())
        DoFillRect(rc, *brush);
    return 1;
}

int TGdiDevice::FrameRect(const TGdiRect& rc, TGdiBrush* brush) {
    if (!brush)
        return 0;
    if (rc.left >= rc.right || rc.top >= rc.bottom)
        return 1;
    if (brush->Hollow())
        return 1;
    // A frame one pixel wide inside the rectangle, as four strips. Sizes in
    // 64 bits: a rectangle may span the whole coordinate range.
    const std::int64_t w = static_cast<std::int64_t>(rc.right) - rc.left;
    const std::int64_t h = static_cast<std::int64_t>(rc.bottom) - rc.top;
    // The additions cannot overflow, because the checks above guarantee left < right and top <
    // bottom.
    DoFillRect({rc.left, rc.top, rc.right, rc.top + 1}, *brush);
    if (h > 1)
        DoFillRect({rc.left, rc.bottom - 1, rc.right, rc.bottom}, *brush);
    // The sides run between the top and bottom strips, so no pixel is painted twice. For (0, 0, 4,
    // 3) the strips are row 0, row 2, then the single pixels (0, 1) and (3, 1). Height 2 has no
    // sides, and width 1 needs only the left one.
    if (h > 2) {
        DoFillRect({rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1}, *brush);
        if (w > 1)
            DoFillRect({rc.right - 1, rc.top + 1, rc.right, rc.bottom - 1}, *brush);
    }
    return 1;
}

bool TGdiDevice::PaintRgn(TGdiRegion* rgn) {
    return FillRgn(rgn, FBrush.Object);
}

bool TGdiDevice::FillRgn(TGdiRegion* rgn, TGdiBrush* brush) {
    if (!rgn || !brush)
        return false;
    if (!brush->Hollow())
        DoFillRegion(*rgn, *brush);
    return true;
}

bool TGdiDevice::ExtTextOutW(int x, int y, std::uint32_t options, const TGdiRect* rc, const char16_t* text,
                             int count, const std::int32_t* dx) {
    if (count < 0 || (count > 0 && !text))
        return false;
    const std::u16string_view s =
        count > 0 ? std::u16string_view(text, static_cast<std::size_t>(count)) : std::u16string_view();
    // Called for an empty string too, so the backend still sees options and rc. The view points
    // into the caller's text and is valid only during the call.
    DoTextOut(x, y, options, rc, s, dx);
    return true;
}

// Converts the bytes to UTF-16 and regroups dx to match, since the caller gives one advance per
// byte and the hook expects one per UTF-16 unit. A two-byte character followed by a one-byte one
// with dx 5, 5, 6 gives the advances 10 and 6.
bool TGdiDevice::ExtTextOutA(int x, int y, std::uint32_t options, const TGdiRect* rc, const char* text,
                             int count, const std::int32_t* dx) {
    if (count < 0 || (count > 0 && !text))
        return false;
    const std::string_view bytes =
        count > 0 ? std::string_view(text, static_cast<std::size_t>(count)) : std::string_view();
    const std::u16string wide = Utf8ToUtf16(FromAnsi(bytes));
    std::vector<std::int32_t> wdx;
    if (dx) {
        // One advance per character: the sum of its bytes' advances.
        std::size_t i = 0;
        while (i < bytes.size()) {
            std::size_t n = IsAnsiLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
            // A lead byte at the very end has no second byte; it is taken alone so that neither
            // bytes nor dx is read past count.
            if (i + n > bytes.size())
                n = bytes.size() - i;
            // Summed wide: two advances near the int limits must not overflow.
            std::int64_t wideSum = 0;
            for (std::size_t k = 0; k < n; ++k)
                wideSum += dx[i + k];
            const auto sum =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(wideSum, INT32_MIN, INT32_MAX));
            const std::u16string unit = Utf8ToUtf16(FromAnsi(bytes.substr(i, n)));
            // If a character becomes several units, the first carries the whole advance and the
            // others 0, keeping the total.
            for (std::size_t k = 0; k < unit.size(); ++k)
                wdx.push_back(k == 0 ? sum : 0);
            i += n;
        }
        // Converting piece by piece may yield another number of units than converting the whole.
        // Advances would then sit on the wrong characters, so they are dropped and the hook gets
        // null.
        if (wdx.size() != wide.size())
            wdx.clear();
    }
    DoTextOut(x, y, options, rc, wide, wdx.empty() ? nullptr : wdx.data());
    return true;
}

bool TGdiDevice::TextOutW(int x, int y, const char16_t* text, int count) {
    return ExtTextOutW(x, y, 0, nullptr, text, count, nullptr);
}

bool TGdiDevice::TextOutA(int x, int y, const char* text, int count) {
    return ExtTextOutA(x, y, 0, nullptr, text, count, nullptr);
}

int TGdiDevice::DrawTextW(const char16_t* text, int count, TGdiRect* rc, std::uint32_t format) {
    // Null text is accepted only with count 0; a negative count needs text to find its terminating
    // zero.
    if (!rc || (count != 0 && !text))
        return 0;
    std::u16string_view s;
    if (count < 0) {
        std::size_t n = 0;
        while (text[n])
            ++n;
        s = std::u16string_view(text, n);
    } else if (count > 0) {
        s = std::u16string_view(text, static_cast<std::size_t>(count));
    }
    // The rectangle goes in by reference, so the hook can change the caller's copy.
    return DoDrawText(s, *rc, format);
}

bool TGdiDevice::GetTextExtentPoint32W(const char16_t* text, int count, TGdiSize* size) {
    if (!size || count < 0 || (count > 0 && !text))
        return false;
    *size = DoTextExtent(count > 0 ? std::u16string_view(text, static_cast<std::size_t>(count))
                                   : std::u16string_view());
    return true;
}

bool TGdiDevice::GetTextMetrics(TGdiTextMetric* tm) {
    if (!tm)
        return false;
    *tm = DoTextMetrics();
    return true;
}

// Estimates the size without a real font: narrow characters take half the height, wide ones twice
// that. With height -20 and width 0, h is 20 and half is 10, so "A" plus one Chinese character
// measures 30 x 20.
TGdiSize SimpleTextExtent(const TLogFontA& lf, std::u16string_view text) {
    // Height 0 means 16. INT32_MIN is replaced before abs, which cannot represent its result, and
    // the cap of 1 << 20 bounds the products below.
    const int h =
        lf.lfHeight == 0 ? 16 : std::min(std::abs(lf.lfHeight == INT32_MIN ? 1 : lf.lfHeight), 1 << 20);
    // Half of height 1 rounds to 0, so at least 1 is used.
    const int half = lf.lfWidth != 0 ? std::min(std::abs(lf.lfWidth == INT32_MIN ? 1 : lf.lfWidth), 1 << 20)
                                     : std::max(1, h / 2);
    std::int64_t w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xDC00 && c < 0xE000)
            continue; // second half of a pair
        // Characters from U+1100 up count as wide except half-width katakana and its punctuation.
        // The first half of a surrogate pair falls in this range, so a pair counts as one wide
        // character.
        const bool full = c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFF9F);
        w += full ? 2 * half : half;
    }
    // At the size cap, 1024 wide characters already reach 2^31, so the 64-bit sum is cut to the
    // int range.
    return {static_cast<std::int32_t>(std::min<std::int64_t>(w, INT32_MAX)), h};
}

int TGdiDevice::KindTechnology() const noexcept {
    switch (FKind) {
    case EGdiDeviceKind::Display:
    case EGdiDeviceKind::Memory:
        return DT_RASDISPLAY;
    case EGdiDeviceKind::Printer:
    // PDF output answers as a printer, so callers that test the technology treat both alike.
    case EGdiDeviceKind::Pdf:
        return DT_RASPRINTER;
    case EGdiDeviceKind::Metafile:
        return DT_METAFILE;
    }
    return DT_RASDISPLAY;
}

bool TGdiDevice::DrawBitmap(int x, int y, const TBitmap& bmp, const std::uint8_t* mask) {
    if (bmp.Empty())
        return false;
    // The mask is passed on as given, null included.
    DoDrawBitmap(x, y, bmp, mask);
    return true;
}

TGdiPoint TGdiDevice::SetWindowOrg(int x, int y) {
    const TGdiPoint old = FWindowOrg;
    // Only stores the origin, with no hook called; the old one is returned for restoring.
    FWindowOrg = {x, y};
    return old;
}

TNullDevice::TNullDevice(int width, int height, int dpi)
    : TGdiDevice(EGdiDeviceKind::Memory), FWidth(width), FHeight(height), FDpi(dpi > 0 ? dpi : 96) {}

int TNullDevice::DoDeviceCaps(int index) const {
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return FWidth;
    case VERTRES:
        return FHeight;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return FDpi;
    case HORZSIZE:
        // Pixels to millimetres, rounded to nearest: 960 pixels at 96 dpi are 10 inches, 254 mm.
        return static_cast<int>(FWidth * 25.4 / FDpi + 0.5);
    case VERTSIZE:
        return static_cast<int>(FHeight * 25.4 / FDpi + 0.5);
    default:
        return 0;
    }
}

TGdiSize TNullDevice::DoTextExtent(std::u16string_view text) {
    const TGdiFont* f = CurrentFont();
    return SimpleTextExtent(f ? f->Desc() : TLogFontA{}, text);
}

std::unique_ptr<TGdiDevice> TNullDevice::DoMakeBand(int, int) {
    // The row range is ignored, so a band has the full size of the device; MakeBand copies the
    // drawing state into it afterwards.
    return std::make_unique<TNullDevice>(FWidth, FHeight, FDpi);
}

TGdiTextMetric TNullDevice::DoTextMetrics() {
    const TGdiFont* f = CurrentFont();
    const int h = f && f->Desc().lfHeight != 0 ? std::abs(f->Desc().lfHeight) : 16;
    // The third value is the remainder of the second, so the two add up to h despite the rounding:
    // 16 splits into 12 and 4.
    return {h, h * 4 / 5, h - h * 4 / 5, h / 2, h};
}

} // namespace kel::gdi
