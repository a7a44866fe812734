/*
 * Turns a line dimension into line items and text items. The text is split and measured first,
 * because its widest line decides whether everything fits between the arrows and where a partial
 * dimension line stops. Line ends and text anchors are in model units, while text heights and the
 * shifts from the anchor stay in paper millimetres, with u as the factor between them. AddLine and
 * AddDimTextItems append heap items to the caller's lists and do nothing for a null list.
 */
#include "engine/render/LineDimShape.h"

#include "core/base/PlotTextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "engine/controls/TextMetric.h"
#include "engine/render/FigureRect.h"
#include "engine/render/PlotSwitches.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kel {

namespace {

// w, h and diff are in model units, the _mm fields in paper millimetres. diff is how much narrower
// this line is than the widest line of both lists.
struct TLineDimText {
    std::string Text; // system code page
    double w = 0, h = 0, w_mm = 0, h_mm = 0, diff_mm = 0, diff = 0;
};

// FontFact is set twice: FillDimTextList measures with the first value, then DimTextFactors
// replaces it for placing. Swapping the two steps would change the measured widths in cap-height
// mode.
struct TLineDimTextList {
    std::vector<TLineDimText> Items;
    double FontSize = 0, FontFact = 1, TopFact = 0, BtmFact = 0, MaxWidth = 0, MaxWidth_mm = 0;
};

struct TPt {
    double x, y;
};

TPt G(TPt p, double a, double along, double across) {
    TPt r{};
    nubXY2Gbld(2, p.x, p.y, a, along, across, &r.x, &r.y);
    return r;
}

// Empty pieces are kept, so the result has at least one entry: "A\PB" gives A and B, an empty
// string gives one empty line.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t pos = s.find("\\P", start);
        out.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            break;
        start = pos + 2;
    }
    return out;
}

void FillDimTextList(TLineDimTextList& list, const std::string& part, const std::string& font, double height,
                     double u) {
    list = TLineDimTextList();
    list.FontFact = GetAcadFontFact(font, 0);
    list.FontSize = height;
    const double mh = GetCapHeightMode() ? height * list.FontFact : height;
    for (const std::string& line : SplitLines(part)) {
        TLineDimText t;
        t.Text = line;
        MeasureTextMm(line.c_str(), mh, t.w_mm, t.h_mm);
        t.w = t.w_mm * u;
        t.h = t.h_mm * u;
        list.MaxWidth = std::max(list.MaxWidth, t.w);
        list.MaxWidth_mm = std::max(list.MaxWidth_mm, t.w_mm);
        list.Items.push_back(t);
    }
}

// The factors come from the line next to the dimension line: the last of the upper text, the first
// of the lower.
void DimTextFactors(TLineDimTextList& list, const std::string& font, bool upper) {
    std::string line;
    if (!list.Items.empty())
        line = upper ? list.Items.back().Text : list.Items.front().Text;
    double f = 1, a1 = 0, a2 = 0;
    GetAcadDimTextParam(font, 0, FromAnsi(line), f, a1, a2);
    // AddDimTextItems divides by this factor, so zero or less becomes 1.
    list.FontFact = f > 0 ? f : 1;
    list.TopFact = a1;
    list.BtmFact = a2;
}

// Split flag: the text held "\X".
bool MakeDimTextLists(TLineDimTextList& upper, TLineDimTextList& lower, const char* text,
                      const std::string& font, double height, double u) {
    const std::string s = text;
    // Only the first "\X" splits. Without one the whole text is in upper, even if it is later
    // placed below the line.
    const size_t x = s.find("\\X");
    const bool split = x != std::string::npos;
    FillDimTextList(upper, split ? s.substr(0, x) : s, font, height, u);
    if (split)
        FillDimTextList(lower, s.substr(x + 2), font, height, u);
    else
        lower = TLineDimTextList();
    DimTextFactors(upper, font, true);
    DimTextFactors(lower, font, false);
    // The maximum spans both lists so that upper and lower lines align as one block: widths 10 and
    // 6 give diff 0 and 4.
    const double mw = std::max(upper.MaxWidth, lower.MaxWidth),
                 mmm = std::max(upper.MaxWidth_mm, lower.MaxWidth_mm);
    for (TLineDimTextList* l : {&upper, &lower})
        for (TLineDimText& t : l->Items) {
            t.diff = mw - t.w;
            t.diff_mm = mmm - t.w_mm;
        }
    return split;
}

// The tens digit is the horizontal origin: 1 start, 3 end, otherwise centre. Half the difference
// centres a short line on the widest one: diff 4 gives 2 for code 10 and -2 for code 32.
double DimTextShiftX(int32_t code, double diff) {
    switch (code / 10) {
    case 1:
        return diff / 2;
    case 3:
        return -diff / 2;
    default:
        return 0;
    }
}

// Raw memory, no constructor runs. Once appended, an item is released by clearing its list, as
// TShapeListsGuard does.
template <class T> T* NewItem() {
    return static_cast<T*>(BrelAllocMem(sizeof(T)));
}

void Append(TBrelPtrList& list, void* item) {
    AppendPtrList(list, item);
}

void AddDimTextItems(TBrelPtrList* texts, const TLineDimTextList& list, TPt anchor, double ta, bool flip,
                     bool above, int32_t code) {
    if (!texts || list.Items.empty())
        return;
    // hc is the cap height, hs the font size. FontSize 3 with FontFact 1.5 gives 3 and 4.5 in
    // cap-height mode, 2 and 3 otherwise.
    double hc, hs;
    if (GetCapHeightMode()) {
        hc = list.FontSize;
        hs = list.FontSize * list.FontFact;
    } else {
        hc = list.FontSize / list.FontFact;
        hs = list.FontSize;
    }
    const double p = hc * 5 / 3;
    const int32_t n = int32_t(list.Items.size());
    double y;
    int32_t base;
    if (above) {
        // Lines are emitted from top to bottom, so the first starts one pitch higher for each line
        // that follows and the last ends up beside the dimension line. With hc 3 the pitch is 5
        // mm.
        y = 0.5 - hs * list.TopFact + p * (n - 1);
        base = (code == 0 || code == 4) ? 10 : (code == 1 || code == 3) ? 30 : 20;
    } else {
        y = hs * list.BtmFact - 0.5;
        base = (code == 0 || code == 4) ? 12 : (code == 1 || code == 3) ? 32 : 22;
    }
    double angle = ta;
    // Turning the text by half a turn needs the matching origin code. MvX below is then taken from
    // the flipped code.
    if (flip) {
        angle = NormalizeRad(ta - kPI);
        base = FlipTextOriginV(base);
    }
    for (const TLineDimText& t : list.Items) {
        auto* item = NewItem<TPolyline2_Text>();
        item->dx = anchor.x;
        item->dy = anchor.y;
        item->ds = angle;
        item->StrBase = base;
        item->Text = BrelStrAlloc(AnsiString(t.Text));
        item->dHeight = list.FontSize;
        item->MvX = DimTextShiftX(base, t.diff_mm);
        item->MvY = y;
        Append(*texts, item);
        y -= p;
    }
}

void AddLine(TBrelPtrList* lines, int32_t part, TPt a, TPt b, double angle, int32_t st, int32_t ed,
             uint8_t f1, uint8_t f2) {
    if (!lines)
        return;
    auto* l = NewItem<TPolyline2_Line>();
    l->Index = part;
    l->StX = a.x;
    l->StY = a.y;
    l->EdX = b.x;
    l->EdY = b.y;
    l->dS = angle;
    l->stArrowNo = st;
    l->edArrowNo = ed;
    l->Reserved[0] = f1;
    l->Reserved[1] = f2;
    Append(*lines, l);
}

} // namespace

TShapeListsGuard::~TShapeListsGuard() {
    brelClearLineList(&Lines);
    brelClearTextList(&Texts);
}

// The returned header points at text, and text at the item's string. Neither is copied, so both
// must outlive the header.
THeader TextItemHeader(const THeader& base, const TPolyline2_Text& item, int32_t styleNo, TText& text) {
    text = TText{};
    text.nBase = item.StrBase;
    text.dX = item.dx;
    text.dY = item.dy;
    text.dS = item.ds;
    text.dMvX = item.MvX;
    text.dMvY = item.MvY;
    text.dHeight = item.dHeight;
    text.lpStr = item.Text;
    THeader th = base;
    th.nType = BREL_TEXT;
    th.nAttr = static_cast<int16_t>(styleNo);
    th.lpData = &text;
    th.lpSubHeader = nullptr;
    return th;
}

void MeasureTextMm(const char* ansi, double height, double& w, double& h) {
    int32_t dbl = 0, sgl = 0;
    CountTextChars(ansi, dbl, sgl);
    // Two double-byte and three single-byte characters at height 3 give 6 + 6.3 = 12.3.
    w = height * dbl + 0.7 * height * sgl;
    h = height;
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT bool brelGetShape_LineDimension(std::int32_t scale, double viewAngle, TBlock* block,
                                           const TSetDStyle* dimStyle, const TBrelArrowState* arrow1,
                                           const TBrelArrowState* arrow2, const TBrelLineDim* lineDim,
                                           const char16_t* fontName, TBrelPtrList* lines,
                                           TBrelPtrList* texts) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!lineDim || !dimStyle)
            return false;
        const TBrelLineDim d = *lineDim;
        const TLine ln = d.Line;
        const TPt p1{ln.dX1, ln.dY1}, p2{ln.dX2, ln.dY2};
        // Model units per paper millimetre: scale 100 gives 0.1, and a negative scale counts by
        // its size.
        const double u = std::fabs(double(scale)) / 1000;
        double dir = 0, dist = 0;
        nubDirectiond(2, p1.x, p1.y, p2.x, p2.y, &dir, &dist);
        double a;
        // Mode 0 follows the two points, mode 1 is vertical and mode 2 horizontal on the screen,
        // hence the view angle is added and taken off again. The sense follows the points: with
        // view angle 0, a direction of 200 degrees gives 270 in mode 1 and 180 in mode 2.
        switch (d.nDirMode) {
        case 0:
            a = dir;
            break;
        case 1: {
            const double v = NormalizeRad(dir + viewAngle);
            a = NormalizeRad((v >= kPI ? 3 * kPI / 2 : kPI / 2) - viewAngle);
            break;
        }
        case 2: {
            const double v = NormalizeRad(kPI / 2 - (dir + viewAngle));
            a = NormalizeRad((v >= kPI ? kPI : 0) - viewAngle);
            break;
        }
        default:
            return false;
        }
        const TSetDStyle st = *dimStyle;
        const double s = d.dDimDist >= 0 ? 1 : -1;
        const double b = s * st.dBlank * u, e = s * st.dExtLen * u, dd = d.dDimDist * u;
        double along2 = 0, across2 = 0;
        nubXY2Lcld(2, p1.x, p1.y, a, p2.x, p2.y, &along2, &across2);
        double r1 = 0, r2 = 0;
        // When p2 lies off the line through p1, one foot is corrected so that both share one
        // dimension line, with the distance counted from the point nearer to it. across2 = 2 and
        // dd = 5 give r1 = 2, so both ends lie 7 from p1's line; dd = -5 gives r2 = -2 and both
        // lie at -5.
        if (std::fabs(across2) >= 1e-8) {
            if ((across2 >= 0 && d.dDimDist < 0) || (across2 < 0 && d.dDimDist >= 0))
                r2 = -across2;
            else
                r1 = across2;
        }
        // Slanted extension lines: each step across also moves back along by k times that step, so
        // every offset below carries the same factor.
        double k = d.dStyle != 0 ? std::tan(d.dStyle) : 0;
        if (block && block->nPlotMode == 1)
            k = -k;
        const TPt s1 = G(p1, a, -b * k, b), s2 = G(p2, a, -b * k, b);
        const TPt d1 = G(p1, a, -(dd + r1) * k, dd + r1), d2 = G(p2, a, -(dd + r2) * k, dd + r2);
        const TPt x1 = G(d1, a, -e * k, e), x2 = G(d2, a, -e * k, e);
        // Measured after slanting, since feet at different distances shift by different amounts.
        const double len = std::hypot(d2.x - d1.x, d2.y - d1.y);
        const std::string font = fontName ? Utf16ToUtf8(fontName) : std::string();
        TLineDimTextList upper, lower;
        bool split = false;
        double w = 0;
        if (d.lpStr) {
            split = MakeDimTextLists(upper, lower, d.lpStr, font, d.dHeight, u);
            w = std::max(upper.MaxWidth, lower.MaxWidth);
        }
        const TBrelArrowState aa1 = arrow1 ? *arrow1 : TBrelArrowState{};
        const TBrelArrowState aa2 = arrow2 ? *arrow2 : TBrelArrowState{};
        const double wa1 = aa1.FdWidth, wa2 = aa2.FdWidth;
        const double A = std::max(wa1, wa2);
        const int32_t flags = d.nStyle;
        int32_t code = d.nStyles[0];
        uint8_t outside = 0;
        // With bit 16 the text must fit with 1 mm to spare and so must both arrows. For u = 0.1, w
        // = 2 and A = 3, len has to exceed 2.1 and 0.7; otherwise the arrows go outside.
        if (!(flags & 16) || (len > w + u && len > (2 * A + 1) * u)) {
            outside = 0;
        } else {
            outside = 1;
            if (code == 1 || code == 2)
                code = 2;
        }
        const double t = !(flags & 16) ? u * ((code == 1 || code == 3) ? wa1 : wa2) : (A + 0.5) * u;
        TPt anchor;
        switch (code) {
        case 0:
            anchor = G(d1, a, t, 0);
            break;
        case 1:
            anchor = G(d2, a, -t, 0);
            break;
        case 3:
            anchor = G(d1, a, -t, 0);
            outside = 1;
            break;
        case 4:
            anchor = G(d2, a, t, 0);
            outside = 1;
            break;
        default:
            anchor = TPt{(d1.x + d2.x) / 2, (d1.y + d2.y) / 2};
            break;
        }
        // Text extent from the anchor along the line: the full width when anchored at an end, half
        // when centred.
        const double g = (code == 0 || code == 1 || code == 3 || code == 4) ? w : w / 2;
        if (w > 0) {
            double ta = a;
            double tv = NormalizeRad(a + viewAngle);
            // Text at half a turn or more on the screen would read upside down: 200 degrees is
            // drawn at 20.
            bool flip = tv >= kPI;
            if (block && block->nSpMode != 0 && block->nPlotMode == 1) {
                tv = NormalizeRad(kPI / 2 - tv);
                flip = tv >= kPI;
            } else if (block && block->nSpMode == 0 && block->nPlotMode == 1) {
                ta = NormalizeRad(k2PI - ta);
                tv = NormalizeRad(k2PI - tv);
                flip = NormalizeRad(kPI / 2 - tv) >= kPI;
            }
            if (split) {
                AddDimTextItems(texts, upper, anchor, ta, flip, true, code);
                AddDimTextItems(texts, lower, anchor, ta, flip, false, code);
            } else {
                bool above;
                // The side depends on reading direction and on the sign of the distance: tv = 0
                // puts the text below for distance 5 and above for -5.
                if (d.nStyles[1] == 1) {
                    above = NormalizeRad(tv) < kPI;
                    if (d.dDimDist >= 0)
                        above = !above;
                } else {
                    above = d.nStyles[1] != 2;
                }
                AddDimTextItems(texts, upper, anchor, ta, flip, above, code);
            }
        }
        if (!(flags & 1))
            AddLine(lines, 0, s1, x1, a, -1, -1, 0, 0);
        if (!(flags & 2))
            AddLine(lines, 1, s2, x2, a, -1, -1, 0, 0);
        // Bits 4 and 8 drop the first and second part of the dimension line; with both set none is
        // drawn. A remaining part still spans the text: centred at 5 on a length of 10 with w = 2,
        // the first runs from 0 to 6, the second from 4 to 10.
        if (!(flags & 4) && !(flags & 8)) {
            AddLine(lines, 2, d1, d2, a, st.nArrowNo1, st.nArrowNo2, outside, outside);
        } else if (!(flags & 4)) {
            const TPt m = (code == 0 || code == 2 || code == 3) ? G(anchor, a, g, 0) : anchor;
            AddLine(lines, 3, d1, m, a, st.nArrowNo1, -1, outside, 0);
        } else if (!(flags & 8)) {
            const TPt m = (code == 0 || code == 3) ? anchor : G(anchor, a, -g, 0);
            AddLine(lines, 0, m, d2, a, -1, st.nArrowNo2, 0, outside);
        }
        return true;
    });
}

} // extern "C"
