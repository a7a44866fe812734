// SXF texts: a string fitted into a box of given width and height, every
// character placed explicitly, in horizontal or vertical writing.
#include "plot/internal/MgrDraw.h"

#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kel::mgr {

namespace {

// Draws a string so that it fills a given box, written along a row or down a column. mgrSxfPrint
// copies the record, computes the four box corners, and in extent mode stops there after adding
// them to the limits. Otherwise FittedFont derives a font, a character unit and a spacing from the
// box, and the horizontal or vertical routine places the characters from corner 0 with the same
// unit and spacing. Boxes too small for a font are outlined instead. Positions stay in world units
// until DevicePoint maps them.
struct TMove {
    double x, y;
};

// Steps along the direction alpha and across it, with positive across to the right of that
// direction. At alpha 0, along 3 and across 2 lead from (0,0) to (3,-2).
TMove Move(double x, double y, double alpha, double along, double across) noexcept {
    return {x + along * std::cos(alpha) + across * std::sin(alpha),
            y + along * std::sin(alpha) - across * std::cos(alpha)};
}

// Reads the codes as a 3 by 3 grid, three to a row, and mirrors it on the diagonal through 3, 5
// and 7, so that 1 trades places with 9, 2 with 6 and 4 with 8. A code outside 1 to 9 becomes 9.
int RemapVertical(int p) noexcept {
    switch (p) {
    case 1:
        return 9;
    case 2:
        return 6;
    case 3:
        return 3;
    case 4:
        return 8;
    case 5:
        return 5;
    case 6:
        return 2;
    case 7:
        return 7;
    case 8:
        return 4;
    case 9:
        return 1;
    default:
        return 9;
    }
}

// Floor of a pixel size; a size a rounding error short of a whole pixel
// counts as that pixel.
std::int32_t FloorSize(double v) noexcept {
    return FloorInt(std::fabs(v) * (1 + 1e-12) + 1e-9);
}

std::u16string ToUtf16(std::string_view ansi) {
    return Utf8ToUtf16(FromAnsi(ansi));
}

// The four corners of the text's box: the base point moved to the box's
// first corner as the placement code says, then the box along and across.
void TextBoxCorners(const TText_Struct& t, bool horizontal, bool civil, TMove corner[4]) noexcept {
    double L = t.width, H = t.height;
    int pos = t.b_pnt;
    // L runs in the writing direction and H across it, so vertical writing swaps the two sizes and
    // needs the base code remapped to match.
    if (!horizontal) {
        L = t.height;
        H = t.width;
        pos = RemapVertical(pos);
    }
    double along = 0, across = 0;
    switch (pos) {
    case 2:
        along = -L / 2;
        break;
    case 3:
        along = -L;
        break;
    case 4:
        across = H / 2;
        break;
    case 5:
        along = -L / 2;
        across = H / 2;
        break;
    case 6:
        along = -L;
        across = H / 2;
        break;
    case 7:
        across = H;
        break;
    case 8:
        along = -L / 2;
        across = H;
        break;
    case 9:
        along = -L;
        across = H;
        break;
    default:
        break;
    }
    // Civil axes and vertical writing each turn the box to the other side, and together they
    // cancel. The offset and H change sign together; otherwise the base point would no longer sit
    // at its place in the box.
    if (civil ^ !horizontal) {
        across = -across;
        H = -H;
    }
    const double alpha = t.angle * kPi / 180;
    // Width 10, height 4 and code 5 at (0,0), horizontal with angle 0 and civil false, give
    // (-5,-2), (5,-2), (5,2) and (-5,2).
    corner[0] = Move(t.text_x, t.text_y, alpha, along, across);
    corner[1] = Move(corner[0].x, corner[0].y, alpha, L, 0);
    corner[2] = Move(corner[0].x, corner[0].y, alpha, L, -H);
    corner[3] = Move(corner[0].x, corner[0].y, alpha, 0, -H);
}

// The font that fits the string into the box: the character unit (half a
// full-width character) and the spacing, which falls to 0 where the box
// leaves no room for it.
gdi::TLogFontA FittedFont(const TMgrCtrl* ctl, const TText_Struct& t, std::string_view str, bool horizontal,
                          bool civil, double& unit, double& spc) {
    int D = 0, S = 0;
    CountAnsiChars(str, D, S);
    const double px = ctl->dvpFact[0];
    spc = t.spc;
    gdi::TLogFontA lf{};
    unit = 0;
    if (horizontal) {
        // Solves width = unit * (2D + S) + spc * (D + S - 1), with spacing between characters but
        // not after the last. Width 11 with D = 2, S = 1 and spc 0.5 gives 12.5 / 5 - 0.5 = 2. The
        // string must not be empty, as the counts are the divisor.
        unit = (t.width + spc + spc * D) / (2.0 * D + S) - spc;
        if (!(unit > 0)) {
            unit = t.width / (2.0 * D + S);
            spc = 0;
        }
        lf.lfWidth = FloorSize(unit * px);
        lf.lfHeight = -FloorSize(t.height * px);
    } else {
        // Here unit is the full height of one character cell, and double and single characters
        // take a cell alike. Height 11 with three characters and spc 1 gives 12 / 3 - 1 = 3.
        unit = (t.height + spc) / (D + S) - spc;
        if (!(unit > 0)) {
            unit = t.height / (D + S);
            spc = 0;
        }
        lf.lfWidth = FloorSize(t.width / 2 * px);
        lf.lfHeight = -FloorSize(unit * px);
    }
    // The angle is built in tenths of a degree, from radians in dvvAngle and degrees in the text
    // record.
    double e = (ctl->dvvAngle * 57.29577951308232 + t.angle) * 10;
    if (!horizontal)
        e += civil ? -900 : 900;
    if (civil)
        e = 900 - e;
    lf.lfEscapement = FloorInt(e + 0.5);
    lf.lfOrientation = 0;
    lf.lfWeight = 0;
    lf.lfItalic = t.slant != 0 ? 1 : 0;
    lf.lfCharSet = 1;
    lf.lfQuality = 3;
    lf.lfPitchAndFamily = 0x31;
    CopyFaceName(lf.lfFaceName, ctl->szFontName, sizeof ctl->szFontName);
    return lf;
}

// A text too small for a font: its box outlined with a solid pen of the
// text's colour, the line settings kept.
void OutlineTextBox(TMgrCtrl* ctl, const TMove corner[4]) {
    // mgrSXFLineStyle and mgrSetPen below overwrite these fields, the first pattern length
    // included, so they are saved before the calls.
    const std::int32_t savedType = ctl->nLineType, savedCnt = ctl->nLinePtnCnt, savedWidth = ctl->nLineWidth;
    const std::uint32_t savedColor = ctl->lColor;
    double savedLen[10];
    std::memcpy(savedLen, ctl->nLineActLen, sizeof savedLen);
    mgrSXFLineStyle(ctl, 0, 0, nullptr);
    mgrSetPen(ctl, 1, ctl->lTextColor);
    const TMgrPointX box[4] = {{corner[0].x, corner[0].y, 0},
                               {corner[1].x, corner[1].y, 0},
                               {corner[2].x, corner[2].y, 0},
                               {corner[3].x, corner[3].y, 0}};
    mgrPolygon(ctl, 4, box);
    ctl->nLineType = savedType;
    ctl->nLinePtnCnt = savedCnt;
    ctl->nLineWidth = savedWidth;
    ctl->lColor = savedColor;
    std::memcpy(ctl->nLineActLen, savedLen, sizeof savedLen);
}

// Horizontal writing: one call with an advance for each character.
void DrawHorizontalText(TMgrCtrl* ctl, gdi::TGdiDevice* dc, std::string_view str, const TMove& origin,
                        double unit, double spc) {
    const double px = ctl->dvpFact[0];
    dc->SetTextAlign(8);
    std::u16string w = ToUtf16(str);
    // At most 256 characters get an advance of their own.
    std::vector<std::int32_t> adv(w.size(), 0);
    double sum = 0;
    std::int32_t prev = 0;
    int chars = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        char32_t cp = w[k];
        const bool pair =
            cp >= 0xD800 && cp <= 0xDBFF && k + 1 < w.size() && w[k + 1] >= 0xDC00 && w[k + 1] <= 0xDFFF;
        if (pair)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[k + 1] - 0xDC00);
        if (chars < 256) {
            sum += IsFullWidthCodePoint(cp) ? 2 * unit + spc : unit + spc;
            // Rounds the running sum, not the single advance, so errors do not add up: steps of
            // 2.4 pixels end at 2, 5 and 7 and give the advances 2, 3, 2.
            const std::int32_t cur = FloorInt(std::fabs(sum * px) + 0.5);
            adv[k] = cur - prev;
            prev = cur;
        }
        ++chars;
        // The second half of a surrogate pair keeps its advance of 0, as the pair's whole advance
        // sits on the first half.
        if (pair)
            ++k;
    }
    if (chars > 256) {
        // Keep the characters that have advances.
        std::size_t keep = 0;
        int cnt = 0;
        while (keep < w.size() && cnt < 256) {
            const char16_t u = w[keep];
            keep += (u >= 0xD800 && u <= 0xDBFF && keep + 1 < w.size()) ? 2 : 1;
            ++cnt;
        }
        w.resize(keep);
        adv.resize(keep);
    }
    const TGdiPoint p = DevicePoint(ctl, origin.x, origin.y);
    mgdiExtTextOutW(dc, p.x, p.y, 0, nullptr, w.data(), static_cast<std::uint32_t>(w.size()), adv.data());
}

// Vertical writing: each character a call of its own, down the box's side.
void DrawVerticalText(TMgrCtrl* ctl, gdi::TGdiDevice* dc, const TText_Struct& t, std::string_view str,
                      bool civil, const TMove corner[4], double unit, double spc) {
    dc->SetTextAlign(6);
    double beta, dist;
    DirectionDistance(corner[0].x, corner[0].y, corner[1].x, corner[1].y, beta, dist);
    const double acr = civil ? -t.width / 2 : t.width / 2;
    int k = 0;
    for (std::size_t i = 0; i < str.size(); ++k) {
        // Splits the bytes by the rule CountAnsiChars uses, so the number of cells here matches
        // the one FittedFont divided the height by.
        const bool lead = IsAnsiLeadByte(static_cast<unsigned char>(str[i])) && i + 1 < str.size();
        const std::size_t len = lead ? 2 : 1;
        const std::u16string ch = ToUtf16(str.substr(i, len));
        i += len;
        const TMove m = Move(corner[0].x, corner[0].y, beta, (unit + spc) * k, acr);
        const TGdiPoint p = DevicePoint(ctl, m.x, m.y);
        mgdiExtTextOutW(dc, p.x, p.y, 0, nullptr, ch.data(), static_cast<std::uint32_t>(ch.size()), nullptr);
    }
}

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" std::int32_t mgrSxfPrint(TMgrCtrl* ctl, const TText_Struct* text) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || !text)
            return 0;
        TText_Struct t;
        std::memcpy(&t, text, sizeof t);
        // The text field is not always terminated: read at most its 257 bytes.
        const std::size_t n = static_cast<std::size_t>(std::find(t.str, t.str + sizeof t.str, '\0') - t.str);
        if (n == 0)
            return 0;
        const std::string_view str(t.str, n);

        const bool horizontal = t.direct == 1;
        // A vertical text of this kind is turned by another quarter; the change stays in the local
        // copy.
        if (t.direct == 2)
            t.angle += 90;
        const bool civil = ctl->nAxisType != 0;
        TMove corner[4];
        TextBoxCorners(t, horizontal, civil, corner);
        if (ExtentMode(ctl)) {
            for (const TMove& m : corner)
                LimAdd(ctl, m.x, m.y);
            return 0;
        }

        double unit = 0, spc = 0;
        const gdi::TLogFontA lf = FittedFont(ctl, t, str, horizontal, civil, unit, spc);
        gdi::TGdiDevice* dc = ctl->vphDC;
        const bool screen = dc && dc->Technology() == gdi::DT_RASDISPLAY &&
                            (dc->DeviceKind() == gdi::EGdiDeviceKind::Display ||
                             dc->DeviceKind() == gdi::EGdiDeviceKind::Memory);
        const std::int32_t fh = std::abs(lf.lfHeight), fw = std::abs(lf.lfWidth);
        // Oversized text on a screen or memory device is skipped but still reported with -1; other
        // devices have no such limit here.
        if (screen && (fh > 4096 || (!horizontal && fw > 2048)))
            return -1;
        if (fh <= 2 || fw <= 1) {
            OutlineTextBox(ctl, corner);
            return -1;
        }
        if (!dc)
            return -1;

        TGdiRef<gdi::TGdiFont> font = gdi::TGdiFont::Create(lf);
        TGdiRef<gdi::TGdiObject> oldFont = dc->SelectObject(font.get());
        const int oldMode = dc->SetBkMode(mgrGetTextTransparent() ? gdi::TRANSPARENT : gdi::OPAQUE);
        dc->SetTextColor(ctl->lTextColor);
        if (horizontal)
            DrawHorizontalText(ctl, dc, str, corner[0], unit, spc);
        else
            DrawVerticalText(ctl, dc, t, str, civil, corner, unit, spc);
        // The font and background mode are put back, while text colour and alignment stay as set.
        if (oldFont)
            dc->SelectObject(oldFont.get());
        dc->SetBkMode(oldMode);
        return -1;
    });
}
