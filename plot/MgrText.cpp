// Texts: the print style of the context, base points and height modes,
// culling against the clip rectangle, the halo, and the stroke that stands
// in for texts of two pixels or less.
#include "plot/internal/MgrDraw.h"

#include "core/base/PlotTextHelpers.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <string>

namespace kel::mgr {

namespace {

// Prints strings at a base point in the style kept in the context, for ANSI and UTF-16 text alike.
// The style entries store face, height, pitch, angle and base code, and the print entries go
// through Print to DrawText, which derives a font from them at the moment of drawing. DrawText
// then skips the text, draws a plain stroke for tiny sizes, or writes it with an optional halo.
// The width and transparency switches are shared by the contexts, not stored in them. The counting
// and rounding helpers also serve the box-fitted texts.
struct TRange {
    char32_t lo, hi;
};

// Wide, Fullwidth and (in the Japanese setting) Ambiguous characters.
constexpr TRange kFullWidth[] = {
    {0x00A1, 0x00A1},   {0x00A4, 0x00A4},   {0x00A7, 0x00A8}, {0x00AA, 0x00AA},   {0x00AD, 0x00AE},
    {0x00B0, 0x00B4},   {0x00B6, 0x00BA},   {0x00BC, 0x00BF}, {0x00C6, 0x00C6},   {0x00D0, 0x00D0},
    {0x00D7, 0x00D8},   {0x00DE, 0x00E1},   {0x00E6, 0x00E6}, {0x00E8, 0x00EA},   {0x00EC, 0x00ED},
    {0x00F0, 0x00F0},   {0x00F2, 0x00F3},   {0x00F7, 0x00FA}, {0x00FC, 0x00FC},   {0x00FE, 0x00FE},
    {0x0391, 0x03A9},   {0x03B1, 0x03C9},   {0x0401, 0x0401}, {0x0410, 0x044F},   {0x0451, 0x0451},
    {0x1100, 0x115F},   {0x2010, 0x2010},   {0x2013, 0x2016}, {0x2018, 0x2019},   {0x201C, 0x201D},
    {0x2020, 0x2022},   {0x2024, 0x2027},   {0x2030, 0x2030}, {0x2032, 0x2033},   {0x2035, 0x2035},
    {0x203B, 0x203B},   {0x203E, 0x203E},   {0x2103, 0x2103}, {0x2109, 0x2109},   {0x2113, 0x2113},
    {0x2116, 0x2116},   {0x2121, 0x2122},   {0x212B, 0x212B}, {0x2153, 0x2154},   {0x215B, 0x215E},
    {0x2160, 0x216B},   {0x2170, 0x2179},   {0x2190, 0x2199}, {0x21D2, 0x21D2},   {0x21D4, 0x21D4},
    {0x2200, 0x22FF},   {0x2312, 0x2312},   {0x2329, 0x232A}, {0x2460, 0x24FF},   {0x2500, 0x257F},
    {0x2580, 0x25FF},   {0x2600, 0x26FF},   {0x2E80, 0x303E}, {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3}, {0xE000, 0xF8FF},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

} // namespace

// Binary search over half-open bounds, which relies on kFullWidth being sorted without overlaps;
// both ends of a range belong to it. U+3042 is found in 3041 to 33FF, while U+0041 lies below the
// first range and is not full width.
bool IsFullWidthCodePoint(char32_t cp) noexcept {
    std::size_t lo = 0, hi = std::size(kFullWidth);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (cp < kFullWidth[mid].lo)
            hi = mid;
        else if (cp > kFullWidth[mid].hi)
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

// A lead byte at the very end has no partner and counts as single.
void CountAnsiChars(std::string_view bytes, int& doubles, int& singles) noexcept {
    doubles = singles = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (IsAnsiLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) {
            ++doubles;
            ++i;
        } else {
            ++singles;
        }
    }
}

void CountWideChars(std::u16string_view text, int& doubles, int& singles) noexcept {
    doubles = singles = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, one double character. An
            // unpaired half is looked up as it stands and counts as single.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (IsFullWidthCodePoint(cp))
            ++doubles;
        else
            ++singles;
    }
}

// Fills dst with at most 31 bytes and the closing zero; a null source gives an empty name.
// maxBytes is tested before the byte is read, so a fixed field without terminator can be passed
// with its size.
void CopyFaceName(char (&dst)[32], const char* src, std::size_t maxBytes) noexcept {
    // The source may be the destination itself (a caller handing back the
    // stored name): take the bytes before the field is cleared.
    char buf[31];
    std::size_t n = 0;
    if (src)
        while (n < maxBytes && n < 31 && src[n] != 0) {
            buf[n] = src[n];
            ++n;
        }
    src = buf;
    std::memset(dst, 0, sizeof dst);
    // Walk the characters so that a double-byte character cut by the limit
    // is dropped whole.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < n;) {
        const bool lead = IsAnsiLeadByte(static_cast<unsigned char>(src[i]));
        const std::size_t len = lead ? 2 : 1;
        if (i + len > n)
            break;
        i += len;
        keep = i;
    }
    std::memcpy(dst, src, keep);
}

// Rounds downwards, so -2.3 gives -3, and limits the result to plus or minus 2^30, as converting a
// double outside the integer's range is undefined. The limit also leaves room for small pixel
// offsets to be added. NaN gives 0.
std::int32_t FloorInt(double v) noexcept {
    constexpr double kLimit = 1073741824.0;
    if (std::isnan(v))
        return 0;
    const double f = std::floor(v);
    if (f > kLimit)
        return static_cast<std::int32_t>(kLimit);
    if (f < -kLimit)
        return static_cast<std::int32_t>(-kLimit);
    return static_cast<std::int32_t>(f);
}

namespace {

struct TTextSwitches {
    // Zero leaves the character width to the font; other values derive it from the height and
    // dFontPitch.
    std::int32_t widthOn = 0;
    // Nonzero draws text without filling its background, which is the starting state.
    std::int32_t transparent = -1;
};
TTextSwitches& Switches() noexcept {
    static TTextSwitches s;
    return s;
}

// The tens digit chooses left, centre or right and the units digit the vertical place. Codes
// ending in 1 share the value of those ending in 0, because DrawText moves the base point by half
// the height for them.
std::uint32_t AlignOf(std::int32_t code) noexcept {
    switch (code) {
    case 10:
    case 11:
        return 8;
    case 12:
        return 0;
    case 20:
    case 21:
        return 14;
    case 22:
        return 6;
    case 30:
    case 31:
        return 10;
    case 32:
        return 2;
    default:
        return 0;
    }
}

bool ValidBase(std::int32_t code) noexcept {
    return code == 10 || code == 11 || code == 12 || code == 20 || code == 21 || code == 22 || code == 30 ||
           code == 31 || code == 32;
}

gdi::TLogFontA TextFont(const TMgrCtrl* c) noexcept {
    gdi::TLogFontA lf{};
    // Mode 1 scales with dvpFact, mode 2 takes the height as pixels, and other modes scale with
    // dvvFact. DrawText repeats this choice for the width, with index 0, so the two must stay in
    // step.
    const double f = c->nStrHeightMode == 1 ? c->dvpFact[1] : c->nStrHeightMode == 2 ? 1.0 : c->dvvFact[1];
    const double h = std::fabs(c->dFontHeight * f);
    // The negative sign asks for character height instead of cell height, and the limit of 1 below
    // avoids 0, which would select a default size.
    lf.lfHeight = -FloorInt(h);
    if (std::abs(lf.lfHeight) <= 1)
        lf.lfHeight = -1;
    lf.lfWidth = Switches().widthOn ? FloorInt(std::fabs(h * c->dFontPitch / 2)) : 0;
    // Radians to tenths of a degree: a quarter turn gives 900, or 0 once the other axis type takes
    // it from 900.
    double e = (c->dvvAngle + c->dFontSeta) * 572.9577951308232;
    if (c->nAxisType != 0)
        e = 900 - e;
    lf.lfEscapement = FloorInt(e + 0.5);
    lf.lfOrientation = 0;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    lf.lfQuality = 3;
    lf.lfPitchAndFamily = 0x31;
    CopyFaceName(lf.lfFaceName, c->szFontName, sizeof c->szFontName);
    return lf;
}

bool ScreenDevice(const TMgrCtrl* c) {
    if (!c->vphDC)
        return false;
    const auto kind = c->vphDC->DeviceKind();
    return c->vphDC->Technology() == gdi::DT_RASDISPLAY &&
           (kind == gdi::EGdiDeviceKind::Display || kind == gdi::EGdiDeviceKind::Memory);
}

template <class Ch> void DrawText(TMgrCtrl* c, double x, double y, const Ch* text) {
    const std::basic_string_view<Ch> sv(text);
    const gdi::TLogFontA lf = TextFont(c);
    const std::uint32_t align = AlignOf(c->nStrBase);
    const std::int32_t height = lf.lfHeight;
    if (std::abs(height) > 4096 && ScreenDevice(c))
        return;

    const int code = c->nStrBase;
    if (code == 11 || code == 21 || code == 31) {
        // Half the text height, brought from pixels to world units: height -20 and dvpFact[0] of 2
        // give 5. The shift runs at right angles to the text, and its sign depends on lvvPixel[1]
        // and the axis type.
        double o = std::abs(height) / c->dvpFact[0] / 2;
        double th = c->dFontSeta;
        const bool up = c->lvvPixel[1] < 0;
        if (c->nAxisType == 0) {
            if (up) {
                th = kTwoPi - th;
                o = -o;
            }
            x += o * std::sin(th);
            y -= o * std::cos(th);
        } else {
            if (up)
                o = -o;
            x -= o * std::sin(th);
            y += o * std::cos(th);
        }
    }
    const TGdiPoint B = DevicePoint(c, x, y);
    int D = 0, S = 0;
    if constexpr (sizeof(Ch) == 1)
        CountAnsiChars(std::string_view(sv.data(), sv.size()), D, S);
    else
        CountWideChars(std::u16string_view(sv.data(), sv.size()), D, S);
    const double f = c->nStrHeightMode == 1 ? c->dvpFact[0] : c->nStrHeightMode == 2 ? 1.0 : c->dvvFact[0];
    // An estimate from the character counts, without asking the font: double characters are as
    // wide as the height and single ones half of it. Height 10 with D = 2 and S = 1 gives 25
    // before scaling.
    const double w = c->dFontHeight * (2.0 * D + S) / 2 * f;
    const double t = c->dFontHeight * f;
    const double s = c->Margin[4], co = c->Margin[5];
    // Steps from B in pixels along and across the text direction, with Margin[4] used as its sine
    // and Margin[5] as its cosine.
    const auto turn = [&](double along, double across, double& dx, double& dy) {
        dx = B.x + along * co + across * s;
        dy = B.y + along * s - across * co;
    };
    const bool top = (align & gdi::TA_BOTTOM) == 0;
    const int anchor = (code / 10 == 2 || code / 10 == 3) ? code / 10 : 1;
    const double a0 = anchor == 1 ? 0 : anchor == 2 ? -w / 2 : -w;
    const double a1 = anchor == 1 ? w : anchor == 2 ? w / 2 : 0;

    if (std::abs(height) <= 2) {
        // The stroke runs through the middle of the text's height, on the side of the base point
        // that the alignment would fill.
        const double v = top ? -t / 2 : t / 2;
        double x1, y1, x2, y2;
        turn(a0, v, x1, y1);
        turn(a1, v, x2, y2);
        const std::int32_t savedType = c->nLineType, savedCnt = c->nLinePtnCnt, savedWidth = c->nLineWidth;
        const std::uint32_t savedColor = c->lColor;
        double savedLen[10];
        std::memcpy(savedLen, c->nLineActLen, sizeof savedLen);
        mgrSXFLineStyle(c, 0x600, 0, nullptr);
        // Under flag 0x400 the width counts in hundredths, so the stroke gets as thick as the text
        // is high: t = 2 and dvvFact[0] = 4 give 50, which HalfPenWidthPx reads as a half width of
        // 1 pixel.
        const double pen = std::ceil(std::fabs(t / c->dvvFact[0]) * 100);
        mgrSetPen(c, std::isfinite(pen) ? static_cast<std::int32_t>(std::clamp(pen, 0.0, 1e6)) : 1,
                  c->lTextColor);
        mgrLine_pix(c, FloorInt(x1), FloorInt(y1), FloorInt(x2), FloorInt(y2));
        c->nLineType = savedType;
        c->nLinePtnCnt = savedCnt;
        c->nLineWidth = savedWidth;
        c->lColor = savedColor;
        std::memcpy(c->nLineActLen, savedLen, sizeof savedLen);
        return;
    }

    // Culling: the text's box against the clip rectangle.
    const double v = top ? -t : t;
    double cx[4], cy[4];
    turn(a0, 0, cx[0], cy[0]);
    turn(a1, 0, cx[1], cy[1]);
    turn(a1, v, cx[2], cy[2]);
    turn(a0, v, cx[3], cy[3]);
    // A turned box is tested by its upright bounds, so text near a corner of the clip rectangle
    // may pass without showing. Touching an edge counts as visible.
    const std::int32_t minx = FloorInt(*std::min_element(cx, cx + 4)),
                       maxx = FloorInt(*std::max_element(cx, cx + 4));
    const std::int32_t miny = FloorInt(*std::min_element(cy, cy + 4)),
                       maxy = FloorInt(*std::max_element(cy, cy + 4));
    const TGdiRect& clip = Globals().clip;
    if (!(maxx >= clip.left && minx <= clip.right && maxy >= clip.top && miny <= clip.bottom))
        return;

    gdi::TGdiDevice* dc = c->vphDC;
    if (!dc)
        return;
    gdi::TGdiFont* font = GetMgrStockFont(&lf);
    // The cache's font is lent to the device, with no count change: it
    // stays in the thread's cache while the text is drawn (nothing here
    // asks for another font), and a count change right after the text's
    // pixels would wait for all of them to be written. The font selected
    // before is selected again however the drawing ends; a device that had
    // none keeps this one, with a reference of its own.
    struct TFontLoan {
        gdi::TGdiDevice* Dc;
        gdi::TGdiFont* Font;
        TGdiRef<gdi::TGdiObject> Old;
        ~TFontLoan() {
            if (Old)
                Dc->EndLoan(std::move(Old));
            else
                Dc->SelectObject(Font);
        }
    } loan{dc, font, dc->LendObject(font)};
    const int oldMode = dc->SetBkMode(Switches().transparent ? gdi::TRANSPARENT : gdi::OPAQUE);
    const gdi::TColorRef oldBk = dc->SetBkColor(c->lBkColor);
    dc->SetTextColor(c->lTextColor);
    dc->SetTextAlign(align);
    const int n = static_cast<int>(std::min<std::size_t>(sv.size(), INT32_MAX));
    const auto out = [&](std::int32_t px, std::int32_t py) {
        if constexpr (sizeof(Ch) == 1)
            GdiTextOutA(dc, px, py, sv.data(), n);
        else
            GdiTextOutW(dc, px, py, sv.data(), n);
    };
    // The halo's four copies in the background colour, one pixel off to either side and up and
    // down, go first so that the final text lies on top of them.
    if (c->nStyleFlg & 1) {
        dc->SetTextColor(c->lBkColor);
        out(B.x - 1, B.y);
        out(B.x, B.y - 1);
        out(B.x + 1, B.y);
        out(B.x, B.y + 1);
        dc->SetTextColor(c->lTextColor);
    }
    out(B.x, B.y);
    dc->SetBkColor(oldBk);
    dc->SetBkMode(oldMode);
}

// A result of -1 means the text was handed on for drawing, even if DrawText then skips it. In
// extent mode the base point alone is added to the limits, not the text's box.
template <class Ch> std::int32_t Print(TMgrCtrl* ctl, double x, double y, const Ch* text) {
    if (!ctl || !text)
        return 0;
    if (ExtentMode(ctl)) {
        LimAdd(ctl, x, y);
        return 0;
    }
    DrawText(ctl, x, y, text);
    return -1;
}

// The engine's text wrappers call the print entries through this binding.
const bool kEntriesBound = [] {
    // Runs during static initialisation, so no other call has to install the entries.
    TPlotTextEntries e;
    e.PrintW = &mgrPrintW;
    e.PrintStyleW = &mgrPrintStyleW;
    e.PrintStyleA = &mgrPrintStyleA;
    SetPlotTextEntries(e);
    return true;
}();

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrPrintStyleA(TMgrCtrl* ctl, const char* face, double height, double pitch) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        // A null face keeps the stored name. The size given is the largest possible, so face has
        // to be terminated.
        if (face)
            CopyFaceName(ctl->szFontName, face, static_cast<std::size_t>(-1));
        ctl->dFontHeight = height;
        ctl->dFontPitch = pitch;
        return -1;
    });
}

std::int32_t mgrPrintStyle(TMgrCtrl* ctl, const char* face, double height, double pitch) {
    return kel::CBoundary(0, [&] { return mgrPrintStyleA(ctl, face, height, pitch); });
}

std::int32_t mgrPrintStyleW(TMgrCtrl* ctl, const char16_t* face, double height, double pitch) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        if (!face)
            return mgrPrintStyleA(ctl, nullptr, height, pitch);
        const AnsiString ansi = ToAnsi(Utf16ToUtf8(std::u16string_view(face)));
        const std::string bytes(ansi.view());
        return mgrPrintStyleA(ctl, bytes.c_str(), height, pitch);
    });
}

std::int32_t mgrPrintAngle(TMgrCtrl* ctl, double angle) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        // In radians, as TextFont converts it with 1800 / pi.
        ctl->dFontSeta = angle;
        UpdateTextDirection(ctl);
        return -1;
    });
}

std::int32_t mgrSetStrBase(TMgrCtrl* ctl, std::int32_t code) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        // An unknown code is refused and the earlier one stays.
        if (!ctl || !ValidBase(code))
            return 0;
        ctl->nStrBase = static_cast<std::int16_t>(code);
        return -1;
    });
}

std::int32_t mgrSetStrHeightMode(TMgrCtrl* ctl, std::int32_t mode) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        // Keeps the low 16 bits, so 65537 is stored as 1.
        ctl->nStrHeightMode = static_cast<std::int16_t>(static_cast<std::uint16_t>(mode & 0xFFFF));
        return -1;
    });
}

void mgrSetWidthOn(std::int32_t flag) {
    kel::CBoundaryVoid([&] { Switches().widthOn = flag; });
}
void mgrSetTextTransparent(std::int32_t flag) {
    kel::CBoundaryVoid([&] { Switches().transparent = flag; });
}
std::int32_t mgrGetTextTransparent() {
    return kel::CBoundary(0, [&] { return Switches().transparent; });
}

std::int32_t mgrPrint(TMgrCtrl* ctl, double x, double y, const char* text) {
    return kel::CBoundary(0, [&] { return Print(ctl, x, y, text); });
}
std::int32_t mgrPrintA(TMgrCtrl* ctl, double x, double y, const char* text) {
    return kel::CBoundary(0, [&] { return Print(ctl, x, y, text); });
}
std::int32_t mgrPrintW(TMgrCtrl* ctl, double x, double y, const char16_t* text) {
    return kel::CBoundary(0, [&] { return Print(ctl, x, y, text); });
}

} // extern "C"
