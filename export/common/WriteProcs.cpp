#include "export/common/WriteProcs.h"

#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/render/PlotSwitches.h"
#include "export/options/OutSwitches.h"
#include "platform/mathul/Mathul.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kel {

namespace {
TWriteProcs gProcs;
TArrowNameList gArrowNames;
constexpr double kPi = 3.14159265358979323846;

// The point at U along and V across from (X0, Y0) in direction Dir,
// surveying axes (the decompositions' frame).
void Gbld(double X0, double Y0, double Dir, double U, double V, double& X, double& Y) {
    nubXY2Gbld(2, X0, Y0, Dir, U, V, &X, &Y);
}

void Call(const TWriteProc& proc, const TOutParamRec& Param, THeader* h) {
    if (proc)
        proc(Param, h);
}

THeader TempHeader(TBlock* Block, uint32_t type, int32_t nLayer, int32_t nAttr, int32_t nColor, void* data) {
    THeader h{};
    h.nType = type;
    h.nLayer = uint16_t(nLayer);
    h.nAttr = int16_t(nAttr);
    h.nColor = nColor;
    h.lpParent = Block;
    h.lpData = data;
    h.bPlot = true;
    return h;
}
} // namespace

TWriteProcs& WriteProcs() noexcept {
    return gProcs;
}
void SetWriteProcs(TWriteProcs procs) {
    gProcs = std::move(procs);
}
void ClearWriteProcs() noexcept {
    gProcs = TWriteProcs{};
}

bool IsOutputShape(const TPlotCtl*, const THeader* lpHead, const TDxfOutInfo* F) noexcept {
    const int32_t layer = lpHead->nLayer;
    if (layer == LU_TIN || layer == LU_TIN_OUTER)
        return F && F->TinMode == 1;
    if (layer == LU_HICN_HTXT || layer == LU_LWCN_HTXT || layer == LU_HICN || layer == LU_LWCN)
        return F && F->ContourMode == 1;
    const uint16_t z = lpHead->nAllowZ;
    const uint32_t kind = (z & 0x8000) ? 1u : ((z & 0xFF) == 2 ? 2u : 4u);
    const uint32_t mode = F ? F->NShapeMode() : 0xFFFFFFFFu;
    return (mode & kind) != 0;
}

bool IsOutputFigure(TPlotCtl* lpPlot, THeader* lpHead, const TDxfOutInfo* F) {
    if (!lpPlot || !lpHead)
        return false;
    return brelExistHeader(lpPlot, lpHead) && brelBlockVisible(lpPlot, lpHead->lpParent) &&
           IsOutputShape(lpPlot, lpHead, F);
}

bool IsOutputLayer(int32_t nLayer, const TDxfOutInfo* F) noexcept {
    if (nLayer == LU_TIN || nLayer == LU_TIN_OUTER)
        return F && F->TinMode == 1;
    if (nLayer == LU_HICN_HTXT || nLayer == LU_LWCN_HTXT || nLayer == LU_HICN || nLayer == LU_LWCN)
        return F && F->ContourMode == 1;
    return true;
}

namespace {

// The two digits of every number below 100.
struct TDigitPairs {
    char Text[200];
    constexpr TDigitPairs() : Text() {
        for (int i = 0; i < 100; ++i) {
            Text[2 * i] = char('0' + i / 10);
            Text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr TDigitPairs kPairs;

// The three digits of every number below 1000, each with a '0' after them.
struct TDigitTriples {
    char Text[1000][4];
    constexpr TDigitTriples() : Text() {
        for (int i = 0; i < 1000; ++i) {
            Text[i][0] = char('0' + i / 100);
            Text[i][1] = char('0' + i / 10 % 10);
            Text[i][2] = char('0' + i % 10);
            Text[i][3] = '0';
        }
    }
};
constexpr TDigitTriples kTriples;

// The text of X from m = round(|X| 10^6) (below 10^15) where m / 10^6
// reads back as |X|: the integer part, the point and the decimals without
// their trailing zeros (at least one).
inline size_t ShortDecimalChars(double X, int64_t m, char* Buf) noexcept {
    const uint32_t whole = uint32_t(m / 1000000), frac = uint32_t(m - int64_t(whole) * 1000000);
    char* p = Buf;
    *p = '-';
    p += std::signbit(X) && m != 0 ? 1 : 0;
    if (whole < 1000) {
        // From the triple without its leading zeros (the copy runs on into
        // the next triple's bytes, which the count leaves out).
        const int n = 1 + (whole >= 10 ? 1 : 0) + (whole >= 100 ? 1 : 0);
        std::memcpy(p, kTriples.Text[whole] + 3 - n, 4);
        p += n;
    } else {
        p = std::to_chars(p, p + 24, whole).ptr;
    }
    if (frac == 0) {
        std::memcpy(p, ".0", 2);
        return size_t(p + 2 - Buf);
    }
    // The six decimals and two zeros, then up to the last one not zero
    // (the highest byte of the eight that differs from '0').
    char d[8];
    std::memcpy(d, kTriples.Text[frac / 1000], 4);
    std::memcpy(d + 3, kTriples.Text[frac % 1000], 4);
    d[7] = '0';
    uint64_t w;
    std::memcpy(&w, d, 8);
    w ^= 0x3030303030303030ull;
    const int k = std::endian::native == std::endian::little ? (71 - std::countl_zero(w)) / 8
                                                             : (71 - std::countr_zero(w)) / 8;
    *p = '.';
    std::memcpy(p + 1, d, 8);
    return size_t(p + 1 + k - Buf);
}

// The eight digits of a number below 10^8, zero-padded.
void EightDigits(uint32_t v, char* out) noexcept {
    std::memcpy(out, kPairs.Text + 2 * (v / 1000000), 2);
    std::memcpy(out + 2, kPairs.Text + 2 * (v / 10000 % 100), 2);
    std::memcpy(out + 4, kPairs.Text + 2 * (v / 100 % 100), 2);
    std::memcpy(out + 6, kPairs.Text + 2 * (v % 100), 2);
}

// X (magnitude a, below 10^15) in fixed notation rounded to d decimals as
// printf rounds it (the exact binary value to the nearest, ties to even),
// trailing zeros trimmed to one decimal, and no sign on a zero. a 10^d
// lies below 10^15: its product and the product's rounding error (by a
// fused multiply-add) are exact, and they decide the rounding of the
// exact product where the rounded one falls on a half.
size_t FixedDecimalChars(double X, double a, int d, char* Buf) noexcept {
    static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scale = kPow10[d];
    const double p = a * scale, err = std::fma(a, scale, -p);
    constexpr double kTwo52 = 4503599627370496.0;
    double r = (p + kTwo52) - kTwo52;
    const double half = p - r;
    if (half == 0.5 && err > 0)
        r += 1;
    else if (half == -0.5 && err < 0)
        r -= 1;
    const uint64_t m = uint64_t(r);
    char digits[16];
    EightDigits(uint32_t(m / 100000000), digits);
    EightDigits(uint32_t(m % 100000000), digits + 8);
    const int point = 16 - d; // digits before the point
    int first = 0;
    while (first < point - 1 && digits[first] == '0')
        ++first;
    char* q = Buf;
    if (X < 0 && m != 0)
        *q++ = '-';
    std::memcpy(q, digits + first, size_t(point - first));
    q += point - first;
    if (d > 0) {
        int last = 16;
        while (last > point + 1 && digits[last - 1] == '0')
            --last;
        *q++ = '.';
        std::memcpy(q, digits + point, size_t(last - point));
        q += last - point;
    }
    return size_t(q - Buf);
}

// Every value that the six-decimal text does not give: not a number,
// beyond 1e9 or of more decimals.
[[gnu::noinline]] size_t LongDecimalChars(double X, char* Buf) noexcept {
    if (!std::isfinite(X)) {
        std::memcpy(Buf, "0.0", 3);
        return 3;
    }
    // Below 10^15: 15 - (digits of the integer part) decimals.
    const double a = std::fabs(X);
    if (a < 1e15) {
        const long long r = std::llround(a);
        int n = 1;
        for (long long t = r; t >= 10; t /= 10)
            ++n;
        return FixedDecimalChars(X, a, std::max(0, 15 - n), Buf);
    }
    // From 10^15 on no decimals are written: the value rounded to a whole.
    return size_t(std::to_chars(Buf, Buf + 400, X, std::chars_format::fixed, 0).ptr - Buf);
}

} // namespace

// A value of at most 6 decimals below 1e9 in magnitude goes as its fewest
// decimals: the first count of decimals k whose integer m_k = round(a 10^k)
// reads back exactly (the quotient of two exact doubles is the nearest
// double to the decimal text, as a reader parses it); any other value as
// LongDecimalChars gives it.
//
// One test at 6 decimals finds it: where some m_k reads back, a lies within
// half a unit of its last place of m_k / 10^k, so a 10^6 (below 1e15, its
// product off by less than 0.25) rounds to m_k 10^(6-k), which reads back
// too, being the same rational number; and its trailing zeros taken off
// leave the m_k of the fewest such decimals. Where none reads back, the one
// at 6 decimals does not either.
size_t FloatToDxfChars(double X, char* Buf) noexcept {
    // The test fails for NaN. Adding and taking away 2^52 rounds a value
    // below it to the nearest integer (ties to even), as nearbyint does in
    // the default rounding mode, without a library call.
    const double a = std::fabs(X);
    if (a < 1e9) {
        constexpr double kTwo52 = 4503599627370496.0;
        const double m6 = (a * 1e6 + kTwo52) - kTwo52;
        if (m6 / 1e6 == a)
            return ShortDecimalChars(X, int64_t(m6), Buf);
    }
    return LongDecimalChars(X, Buf);
}

std::string FloatToDxfStr(double X) {
    char buf[400];
    return std::string(buf, FloatToDxfChars(X, buf));
}

void CountTextChars(const char* S, int32_t& Narrow, int32_t& Wide1, int32_t& Double) noexcept {
    Narrow = Wide1 = Double = 0;
    if (!S)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(S); *p; ++p) {
        const unsigned char c = *p;
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && p[1]) {
            ++Double;
            ++p;
        } else if (c >= 0x80 || c == ' ') {
            ++Narrow;
        } else {
            ++Wide1;
        }
    }
}

double TextStyleCharSize(const TSetText* t, double Height) noexcept {
    if (!t)
        return 0;
    const double fh = t->fHeight, fw = t->fWidth;
    if (!(fw == 0 || fh != 0))
        return fw;
    const double r = fw == 0 ? 1.0 : fw / fh;
    if (Height == 0)
        Height = fh;
    return r == 0 ? Height : Height * r;
}

void GetTextExtent(const TSetViewAngle* V, const TPlotCtl* lpPlot, const TBlock* Block, const TDxfOutInfo* F,
                   int32_t TextStyle, double Height, bool FontMode, const char* S, double& Length,
                   double& TextHeight) {
    Length = 0;
    TextHeight = Height;
    const TSetText* t =
        (lpPlot && TextStyle >= 0 && TextStyle < kStyleCount) ? lpPlot->lpText[TextStyle] : nullptr;
    double c = TextStyleCharSize(t, Height);
    if (t && (t->fWidth == 0 || t->fHeight != 0) && Height == 0)
        Height = t->fHeight;
    if (!GetDxfOutVTQ() && GetAdjustFont())
        c *= 0.86;
    if (!(FontMode && GetMFontMode())) {
        if (Block && Block->nSpMode != 0) {
            const double k = Block->SpInfo.SpScale / 1000.0;
            c *= k;
            Height *= k;
        } else if ((!F || F->RevY == 0) && V) {
            const double k = V->nScale / 1000.0;
            c *= k;
            Height *= k;
        }
    }
    int32_t narrow, wide1, dbl;
    CountTextChars(S, narrow, wide1, dbl);
    if (GetExtFont2())
        Length = c * (narrow + wide1) * 0.6 + c * dbl * 1.2;
    else
        Length = c * narrow * 0.5 + c * wide1 + c * dbl * 1.2;
    TextHeight = Height;
}

bool GetSxfTextBox(TPointX* Box, const TText_Struct& T) {
    std::string str(T.str, strnlen(T.str, sizeof T.str));
    const size_t a = str.find_first_not_of(" \t\r\n"), b = str.find_last_not_of(" \t\r\n");
    if (a == std::string::npos || b < a)
        return false;
    const double dir = T.angle * kPi / 180.0, w = T.width, e = T.height;
    const int32_t m = T.b_pnt, f = T.direct;
    const double h = (m == 2 || m == 5 || m == 8) ? -w / 2 : (m == 3 || m == 6 || m == 9) ? -w : 0;
    double l, q;
    if (f == 1) {
        l = (m >= 4 && m <= 6) ? -e / 2 : (m >= 7 && m <= 9) ? -e : 0;
        q = e;
    } else if (f == 2) {
        q = -e;
        l = (m >= 1 && m <= 3) ? e : (m >= 4 && m <= 6) ? e / 2 : 0;
    } else {
        return true;
    }
    double x0, y0;
    nubXY2Gbld(2, T.text_x, T.text_y, dir, h, l, &x0, &y0);
    Box[0] = {x0, y0, 0};
    nubXY2Gbld(2, x0, y0, dir, w, 0, &Box[1].dX, &Box[1].dY);
    nubXY2Gbld(2, x0, y0, dir, w, q, &Box[2].dX, &Box[2].dY);
    nubXY2Gbld(2, x0, y0, dir, 0, q, &Box[3].dX, &Box[3].dY);
    for (int i = 1; i < 4; ++i)
        Box[i].dZ = 0;
    return true;
}

namespace {
void CloseWith(TPolyLine& Closed, const TPolyLine& P, bool heights) {
    auto z = [](double v) { return std::isnan(v) ? 0.0 : v; };
    const bool add = P.nN > 1 && (std::fabs(P.lpPoint[P.nN - 1].dX - P.lpPoint[0].dX) >= 1e-8 ||
                                  std::fabs(P.lpPoint[P.nN - 1].dY - P.lpPoint[0].dY) >= 1e-8 ||
                                  (heights && z(P.lpPoint[P.nN - 1].dZ) != z(P.lpPoint[0].dZ)));
    AllocPolyLine(Closed, P.nN + (add ? 1 : 0));
    for (int32_t i = 0; i < P.nN; ++i)
        Closed.lpPoint[i] = P.lpPoint[i];
    if (add)
        Closed.lpPoint[P.nN] = P.lpPoint[0];
}
} // namespace

void ClosePolyline(TPolyLine& Closed, const TPolyLine& P) {
    CloseWith(Closed, P, false);
}

void ClosePolylineZ(TPolyLine& Closed, const TPolyLine& P) {
    CloseWith(Closed, P, true);
}

TArrowNameList& ArrowNameList() noexcept {
    return gArrowNames;
}

std::string ArrowNameOf(const TSetArrow* Style) {
    for (const auto& [name, style] : gArrowNames)
        if (style == Style)
            return name;
    return {};
}

void MakeArrowNameList(const std::vector<TPlotCtl*>& Plots) {
    gArrowNames.clear();
    int n = 0;
    for (TPlotCtl* p : Plots) {
        if (!p)
            continue;
        for (int i = 0; i < kStyleCount; ++i) {
            const TSetArrow* a = p->lpArrow[i];
            if (!a)
                continue;
            if (a->Arrow.lFlg == kAwNone)
                gArrowNames.emplace_back("Kel_ARROW_NONE", a);
            else
                gArrowNames.emplace_back("Kel_ARROW" + std::to_string(n++), a);
        }
    }
}

void MakeDxfArrow(TDXFArrow& A, int32_t Side, double Scale, const TSetArrow* Style) {
    A = TDXFArrow{};
    if (Style) {
        A.nPtn = Style->Arrow.nPtn;
        A.lFlg = Style->Arrow.lFlg;
        A.dWidth = Style->Arrow.FdWidth * Scale;
        A.dDist = Style->Arrow.FdDist * Scale;
        A.dAngle = Style->Arrow.FdAngle * kPi / 180.0;
    }
    if (A.dWidth <= 0)
        A.lFlg = kAwNone;
    A.szArrowName = Style ? ArrowNameOf(Style) : std::string();
    if (A.szArrowName.empty())
        A.szArrowName = "Kel_ARROW_NONE";
    A.ArrowFx = A.ArrowFy = 1;
    int c = A.lFlg;
    if (A.lFlg == kAwLTop)
        c = Side == 1 ? 3 : 2;
    else if (A.lFlg == kAwLBottom)
        c = Side == 1 ? 2 : 3;
    if (Side == 0 && (c == 2 || c == 3))
        c = 5 - c;
    if (A.dAngle == 0 && A.dDist < 0 && (c == 2 || c == 3))
        c = 5 - c;
    if (c == 2)
        A.szArrowName += "_U";
    else if (c == 3)
        A.szArrowName += "_D";
}

void WriteArrowHead(const TOutParamRec& Param, TBlock* Block, int32_t nLayer, int32_t nAttr, int32_t nColor,
                    double X, double Y, double Dir, double Across, int32_t Side, bool Stem,
                    const TSetArrow* Style) {
    if (!Style || Style->Arrow.lFlg == kAwNone)
        return;
    const uint8_t wing = Style->Arrow.lFlg;
    const double h = FieldFigureScale(Param.FieldAlign, Block);
    const double l = NormalizeRad(Dir), m = NormalizeRad(Across);
    const double alpha = Style->Arrow.FdAngle;
    const double len = Style->Arrow.FdWidth * h;
    // Wings A and B: start and end points.
    TPointX a0{X, Y, 0}, a1{X, Y, 0}, b0{X, Y, 0}, b1{X, Y, 0};
    if (alpha != 0) {
        const double t = alpha / 2 * kPi / 180.0;
        const double u = len / std::cos(t);
        a1 = {X - u * std::cos(l - t), Y - u * std::sin(l - t), 0};
        b1 = {X - u * std::cos(l + t), Y - u * std::sin(l + t), 0};
    } else {
        const double d = Style->Arrow.FdDist * h;
        Gbld(X, Y, l + m, 0, d, a0.dX, a0.dY);
        Gbld(a0.dX, a0.dY, l, -len, 0, a1.dX, a1.dY);
        Gbld(X, Y, l + m, 0, -d, b0.dX, b0.dY);
        Gbld(b0.dX, b0.dY, l, -len, 0, b1.dX, b1.dY);
    }
    if (Side == 1) {
        std::swap(a0, b0);
        std::swap(a1, b1);
    }
    if (Stem) {
        // Each wing point mirrored along the direction: the head points back.
        double far = 0;
        for (TPointX* p : {&a0, &a1, &b0, &b1}) {
            const double dx = p->dX - X, dy = p->dY - Y;
            const double s = dx * std::cos(l) + dy * std::sin(l);
            const double o = -dx * std::sin(l) + dy * std::cos(l);
            p->dX = X - s * std::cos(l) - o * std::sin(l);
            p->dY = Y - s * std::sin(l) + o * std::cos(l);
            far = std::max(far, std::fabs(s));
        }
        TLine stem{X, Y, 0, X + 2 * far * std::cos(l), Y + 2 * far * std::sin(l), 0};
        THeader hl = TempHeader(Block, BREL_LINE, nLayer, nAttr, nColor, &stem);
        Call(gProcs.WriteLineProc, Param, &hl);
    }
    const bool drawA = wing == kAwBoth || wing == kAwTop || (wing == kAwLTop && Side == 0) ||
                       (wing == kAwLBottom && Side == 1);
    const bool drawB = wing == kAwBoth || wing == kAwBottom || (wing == kAwLBottom && Side == 0) ||
                       (wing == kAwLTop && Side == 1);
    if (alpha != 0) {
        TPointX pts[3];
        int k = 0;
        if (drawA)
            pts[k++] = a1;
        pts[k++] = TPointX{X, Y, 0};
        if (drawB)
            pts[k++] = b1;
        if (k < 2)
            return;
        TPolyLine poly{k, pts};
        const bool closed = Style->Arrow.nPtn == kApClose && k == 3;
        THeader hp = TempHeader(Block, closed ? BREL_POLYGON : BREL_POLYLINE, nLayer, nAttr, nColor, &poly);
        Call(closed ? gProcs.WritePolygonProc : gProcs.WritePolylineProc, Param, &hp);
    } else {
        for (int w = 0; w < 2; ++w) {
            if (!(w == 0 ? drawA : drawB))
                continue;
            const TPointX& s = w == 0 ? a0 : b0;
            const TPointX& e = w == 0 ? a1 : b1;
            TLine ln{s.dX, s.dY, 0, e.dX, e.dY, 0};
            THeader hl = TempHeader(Block, BREL_LINE, nLayer, nAttr, nColor, &ln);
            Call(gProcs.WriteLineProc, Param, &hl);
        }
    }
}

void GetHatchAreas(std::vector<TPolyLine>& Outer, std::vector<TPolyLine>& Holes, const TAreaClip& Clip,
                   const THatchSolid& Hatch) {
    Clip(Hatch.Outer, Outer);
    for (int32_t i = 0; i < Hatch.nHole && Hatch.lpHole; ++i)
        Clip(Hatch.lpHole[i], Holes);
}

int32_t LineDimTextPosKind(const TBrelLineDim& D) noexcept {
    return D.nStyles[0] == 0 || D.nStyles[0] == 1 ? D.nStyles[0] : 2;
}
int32_t LineDimTextSideKind(const TBrelLineDim& D) noexcept {
    return D.nStyles[1];
}
int32_t LineDimTextPlacement(const TBrelLineDim& D) noexcept {
    return D.nStyles[3] == 1 || D.nStyles[3] == 2 ? D.nStyles[3] : 0;
}

bool MakeLineDimGeometry(TPlotCtl* lpPlot, const TDxfOutInfo* F, THeader* lpHead, TLineDimParam& D) {
    D = TLineDimParam{};
    if (!lpPlot || !lpHead || !lpHead->lpData)
        return false;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(lpHead->lpData);
    const TSetDStyle* ds =
        dim.nDimStyle >= 0 && dim.nDimStyle < kStyleCount ? lpPlot->lpDStyle[dim.nDimStyle] : nullptr;
    if (!ds)
        return false;
    TBlock* block = lpHead->lpParent;
    const double k = FieldFigureScale(F, block);
    const double x1 = dim.Line.dX1, y1 = dim.Line.dY1, x2 = dim.Line.dX2, y2 = dim.Line.dY2;
    double dir = 0, dist = 0;
    nubDirectiond(2, x1, y1, x2, y2, &dir, &dist);
    const bool revY = F && F->RevY != 0;
    const double turn = F ? F->dAngle + F->dBlkAngle : 0;
    double s = dir;
    if (dim.nDirMode == 1 || dim.nDirMode == 2) {
        double r = 0, v = 0;
        FieldTextAngle(F, dir, r, v);
        if (dim.nDirMode == 1) {
            s = kPi / 2;
            if (revY) {
                if (NormalizeRad(dir) >= kPi)
                    s = kPi / 2 + kPi;
            } else {
                if (NormalizeRad(v) >= kPi)
                    s = kPi / 2 + kPi;
                s = NormalizeRad(s - turn);
            }
        } else {
            s = 0;
            if (revY) {
                if (NormalizeRad(kPi / 2 - dir) >= kPi)
                    s = kPi;
            } else {
                if (NormalizeRad(kPi / 2 - v) >= kPi)
                    s = kPi;
                s = NormalizeRad(s - turn);
            }
        }
    }
    D.DimS = D.DimS_Zu = D.DimS_Org = s;
    const double f = dim.dDimDist;
    double g1 = ds->dBlank * k, g2 = ds->dExtLen * k;
    if (f < 0) {
        g1 = -g1;
        g2 = -g2;
    }
    D.ax1 = x1;
    D.ay1 = y1;
    D.bx1 = x2;
    D.by1 = y2;
    double along = 0, v = 0;
    nubXY2Lcld(2, x1, y1, s, x2, y2, &along, &v);
    double u1 = 0, u2 = 0;
    if (std::fabs(v) >= 1e-8) {
        u1 = v;
        u2 = -v;
        if ((v < 0) != (f < 0))
            u1 = 0;
        else
            u2 = 0;
    }
    double a = dim.dStyle != 0 ? std::tan(dim.dStyle) : 0;
    if (block && block->nPlotMode == 1)
        a = -a;
    const double fk = f * k;
    Gbld(x1, y1, s, -g1 * a, g1, D.ax2, D.ay2);
    Gbld(x2, y2, s, -g1 * a, g1, D.bx2, D.by2);
    Gbld(x1, y1, s, -(fk + u1) * a, fk + u1, D.ax3, D.ay3);
    Gbld(x2, y2, s, -(fk + u2) * a, fk + u2, D.bx3, D.by3);
    Gbld(D.ax3, D.ay3, s, -g2 * a, g2, D.ax4, D.ay4);
    Gbld(D.bx3, D.by3, s, -g2 * a, g2, D.bx4, D.by4);
    D.cx = (D.ax3 + D.bx3) / 2;
    D.cy = (D.ay3 + D.by3) / 2;
    D.szText = dim.lpStr && dim.lpStr[0] ? std::string(dim.lpStr) : std::string(" ");
    auto arrow = [&](int32_t no) { return no >= 0 && no < kStyleCount ? lpPlot->lpArrow[no] : nullptr; };
    MakeDxfArrow(D.Arrow1, 0, k, arrow(ds->nArrowNo1));
    MakeDxfArrow(D.Arrow2, 1, k, arrow(ds->nArrowNo2));
    GetTextExtent(lpPlot->lpViewAngle[0], lpPlot, block, F, ds->nTextNo, dim.dHeight, false, D.szText.c_str(),
                  D.strw, D.strh);
    const double w1 = D.Arrow1.dWidth, w2 = D.Arrow2.dWidth;
    Gbld(D.ax3, D.ay3, s, w1, 0, D.TxtPos1.lx, D.TxtPos1.ly);
    Gbld(D.ax3, D.ay3, s, w1 + D.strw, 0, D.TxtPos1.rx, D.TxtPos1.ry);
    Gbld(D.bx3, D.by3, s, -w2 - D.strw, 0, D.TxtPos2.lx, D.TxtPos2.ly);
    Gbld(D.bx3, D.by3, s, -w2, 0, D.TxtPos2.rx, D.TxtPos2.ry);
    Gbld(D.cx, D.cy, s, -D.strw / 2, 0, D.TxtPosC.lx, D.TxtPosC.ly);
    Gbld(D.cx, D.cy, s, D.strw / 2, 0, D.TxtPosC.rx, D.TxtPosC.ry);
    return true;
}

bool MakeLineDimParam(TPlotCtl* lpPlot, const TDxfOutInfo* F, THeader* lpHead, TLineDimParam& D) {
    if (!MakeLineDimGeometry(lpPlot, F, lpHead, D))
        return false;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(lpHead->lpData);
    double r = 0, v = 0;
    FieldTextAngle(F, D.DimS_Org, r, v);
    D.DimS = D.DimS_Zu = r;
    double a;
    if (F && F->RevY != 0) {
        a = NormalizeRad(2 * kPi - D.DimS_Org);
    } else {
        FieldDimAngle(F, D.DimS_Org, r, v);
        a = v;
    }
    if (!F || F->bSurvey == 0)
        a = NormalizeRad(kPi / 2 - a);
    D.TxtRev = a >= kPi;
    switch (LineDimTextSideKind(dim)) {
    case 1:
        D.vFlg = (dim.dDimDist < 0) != D.TxtRev;
        break;
    case 2:
        D.vFlg = false;
        break;
    default:
        D.vFlg = true;
        break;
    }
    return true;
}

void WritePolyline2(const TOutParamRec& Param, THeader* lpHead, int32_t) {
    if (!lpHead || !lpHead->lpData || !Param.lpPlot)
        return;
    TPlotCtl* P = Param.lpPlot;
    auto* poly = static_cast<TPolyline2*>(lpHead->lpData);
    // The drawn shape needs the figure's expanded steps; expand them once.
    if (!poly->PntBuf) {
        const int32_t scale = Param.lpView ? Param.lpView->nScale : 1000;
        brelPoly2ToPolyList(P, scale, lpHead, &poly->PntBuf, &poly->TxtBuf);
    }
    TBrelPtrList lines{}, texts{};
    struct TRelease {
        TBrelPtrList& l;
        TBrelPtrList& t;
        ~TRelease() {
            brelClearLineList(&l);
            brelClearTextList(&t);
        }
    } release{lines, texts};
    if (!brelGetShape_PlotPolyLine2(P, lpHead, &lines, &texts))
        return;
    THeader base = *lpHead;
    base.lpSubHeader = nullptr;
    std::vector<TPointX> run;
    auto arrowOf = [&](int32_t no) -> const TSetArrow* {
        return no > 0 && no < kStyleCount ? P->lpArrow[no] : nullptr;
    };
    for (int32_t i = 0; i < lines.Count; ++i) {
        const auto& a = *static_cast<const TPolyline2_Line*>(lines.Items[i]);
        const TPolyline2_Line* n =
            i + 1 < lines.Count ? static_cast<const TPolyline2_Line*>(lines.Items[i + 1]) : nullptr;
        THeader h = base;
        h.nLayer = poly->nLineLayer;
        h.nAttr = int16_t(a.LineNo);
        h.nColor = brelRGBToColorNo(uint32_t(a.Color));
        if (n && n->LineNo == a.LineNo && n->Color == a.Color && a.EdX == n->StX && a.EdY == n->StY) {
            run.push_back(TPointX{a.StX, a.StY, 0});
        } else if (!run.empty()) {
            run.push_back(TPointX{a.StX, a.StY, 0});
            run.push_back(TPointX{a.EdX, a.EdY, 0});
            TPolyLine pl{int32_t(run.size()), run.data()};
            h.nType = BREL_POLYLINE;
            h.lpData = &pl;
            Call(gProcs.WritePolylineProc, Param, &h);
            run.clear();
        } else {
            TLine ln{a.StX, a.StY, 0, a.EdX, a.EdY, 0};
            h.nType = BREL_LINE;
            h.lpData = &ln;
            Call(gProcs.WriteLineProc, Param, &h);
        }
        if (const TSetArrow* s = a.stArrowNo != 0 ? arrowOf(a.stArrowNo) : nullptr)
            WriteArrowHead(Param, lpHead->lpParent, h.nLayer, h.nAttr, h.nColor, a.StX, a.StY, a.dS + kPi, 0,
                           0, false, s);
        if (const TSetArrow* s = a.edArrowNo != 0 ? arrowOf(a.edArrowNo) : nullptr)
            WriteArrowHead(Param, lpHead->lpParent, h.nLayer, h.nAttr, h.nColor, a.EdX, a.EdY, a.dS, 0, 1,
                           false, s);
    }
    for (int32_t i = 0; i < texts.Count; ++i) {
        const auto& t = *static_cast<const TPolyline2_Text*>(texts.Items[i]);
        if (!t.Text)
            continue;
        TText text{};
        text.nBase = t.StrBase;
        text.dX = t.dx;
        text.dY = t.dy;
        text.dS = t.ds;
        text.dHeight = t.dHeight;
        text.lpStr = t.Text;
        text.nLen[0] = int16_t(std::strlen(t.Text));
        THeader h = base;
        h.nType = BREL_TEXT;
        h.nLayer = poly->nTextLayer;
        h.nAttr = int16_t(t.TextNo);
        h.nColor = brelRGBToColorNo(t.Color);
        h.lpData = &text;
        Call(gProcs.WriteTextProc, Param, &h);
    }
}

void WriteTyuPoint(const TOutParamRec& Param, THeader* lpHead) {
    try {
        if (!lpHead || !lpHead->lpData)
            return;
        // The tick record: X, Y, direction, length; the length times the
        // view's scale on either side across the direction.
        const double* rec = static_cast<const double*>(lpHead->lpData);
        const int32_t mode = Param.FieldAlign ? Param.FieldAlign->bSurvey : 0;
        const double half = rec[3] * (Param.lpView ? Param.lpView->nScale : 1000) / 1000.0;
        TLine ln{};
        nubXY2Gbld(mode, rec[0], rec[1], rec[2], 0, half, &ln.dX1, &ln.dY1);
        nubXY2Gbld(mode, rec[0], rec[1], rec[2], 0, -half, &ln.dX2, &ln.dY2);
        THeader h = *lpHead;
        h.nType = BREL_LINE;
        h.lpData = &ln;
        h.lpSubHeader = nullptr;
        Call(gProcs.WriteLineProc, Param, &h);
    } catch (...) {
        // The tick is simply missing.
    }
}

namespace {

// The nearest integer, halves to even.
long long RoundEven(double v) {
    return (long long)std::nearbyint(v);
}

struct TGridHit {
    TPointX P;
    int Edge;
};

// The first two crossings, in edge order, of the line through (x, y) with
// direction 0 (vertical = false) or pi/2 (vertical = true) with the edges.
int GridHits(const TPointX* c, bool vertical, double v, TGridHit* hits) {
    int n = 0;
    for (int e = 0; e < 4 && n < 2; ++e) {
        const TPointX& a = c[(e + 3) % 4];
        const TPointX& b = c[e];
        const double da = vertical ? a.dX : a.dY, db = vertical ? b.dX : b.dY;
        if (da == db)
            continue;
        const double t = (v - da) / (db - da);
        TPointX q;
        if (vertical) {
            q.dX = v;
            q.dY = a.dY + t * (b.dY - a.dY);
        } else {
            q.dX = a.dX + t * (b.dX - a.dX);
            q.dY = v;
        }
        const double lx = std::min(a.dX, b.dX), hx = std::max(a.dX, b.dX);
        const double ly = std::min(a.dY, b.dY), hy = std::max(a.dY, b.dY);
        if (CompareValueTol(q.dX, lx, -1) < 0 || CompareValueTol(q.dX, hx, -1) > 0 ||
            CompareValueTol(q.dY, ly, -1) < 0 || CompareValueTol(q.dY, hy, -1) > 0)
            continue;
        hits[n++] = {q, e};
    }
    return n;
}

} // namespace

void WriteAxisLine(const TOutParamRec& Param, THeader* lpHead) {
    try {
        if (!lpHead || !lpHead->lpData || !Param.FieldAlign)
            return;
        TBrelAxisLine ax;
        std::memcpy(static_cast<void*>(&ax), lpHead->lpData, sizeof ax);
        uint8_t flags[4];
        std::memcpy(flags, &ax.Keta, 4);
        const double p = ax.dPitch;
        if (p <= 1e-8)
            return;
        const TDxfOutInfo* F = Param.FieldAlign;
        TBlock* block = lpHead->lpParent;
        TPointX c[4];
        if (F->SubClip) {
            TPointX* sub;
            std::memcpy(&sub, reinterpret_cast<const char*>(F) + offsetof(TDxfOutInfo, SubClip), sizeof sub);
            std::memcpy(c, sub, sizeof c);
        } else {
            std::memcpy(c, reinterpret_cast<const char*>(F) + offsetof(TDxfOutInfo, ClipRect), sizeof c);
        }
        double mnx = c[0].dX, mxx = mnx, mny = c[0].dY, mxy = mny;
        for (const TPointX& q : c) {
            mnx = std::min(mnx, q.dX);
            mxx = std::max(mxx, q.dX);
            mny = std::min(mny, q.dY);
            mxy = std::max(mxy, q.dY);
        }
        const double x0 = std::trunc(mnx / p) * p, x1 = std::trunc(mxx / p) * p;
        const double y0 = std::trunc(mny / p) * p, y1 = std::trunc(mxy / p) * p;
        auto line = [&](int32_t attr, int32_t color, double ax1, double ay1, double ax2, double ay2) {
            TLine ln{ax1, ay1, 0, ax2, ay2, 0};
            THeader h = TempHeader(block, BREL_LINE, lpHead->nLayer, attr, color, &ln);
            Call(gProcs.WriteLineProc, Param, &h);
        };
        if (flags[2]) {
            const double s = FieldPaperLength(F, block, ax.dLen2) / 2;
            for (int i = 0; x0 + i * p <= x1 + p * 1e-9; ++i)
                for (int j = 0; y0 + j * p <= y1 + p * 1e-9; ++j) {
                    const double x = x0 + i * p, y = y0 + j * p;
                    line(ax.nAttr2, ax.nColor2, x - s, y, x + s, y);
                    line(ax.nAttr2, ax.nColor2, x, y - s, x, y + s);
                }
        }
        if (!flags[0] && !flags[1])
            return;
        const double viewAngle = Param.lpView ? Param.lpView->dAngle : 0;
        const double L = ax.dLen1;
        double T1 = L, T2 = L;
        const double va = NormalizeRad(viewAngle);
        const double rest = va - std::floor(va / (kPi / 2)) * (kPi / 2);
        if (!(rest < 1e-8)) {
            const bool placed = block && block->nSpMode != 0;
            const double d = NormalizeRad(placed ? block->SpInfo.dSpAngle : viewAngle);
            T1 = std::sqrt(std::pow(L * std::tan(d), 2) + L * L);
            T2 = std::sqrt(std::pow(L / std::tan(d), 2) + L * L);
            if (placed)
                std::swap(T1, T2);
        }
        T1 = FieldPaperLength(F, block, T1);
        T2 = FieldPaperLength(F, block, T2);
        auto label = [&](const std::string& text, double x, double y, double angle) {
            TText t{};
            t.nBase = 20;
            t.dX = x;
            t.dY = y;
            t.dS = angle;
            t.dHeight = ax.dHeight;
            std::string buf = text;
            t.lpStr = buf.data();
            t.nLen[0] = int16_t(buf.size());
            THeader h = TempHeader(block, BREL_TEXT, lpHead->nLayer, ax.nTxtAttr, ax.nColor1, &t);
            Call(gProcs.WriteTextProc, Param, &h);
        };
        TGridHit hit[2];
        const double xAngle = NormalizeRad(viewAngle + kPi / 2) < kPi ? kPi / 2 : kPi / 2 + kPi;
        for (int i = 0; x0 + i * p <= x1 + p * 1e-9; ++i) {
            const double x = x0 + i * p;
            if (GridHits(c, true, x, hit) < 2)
                continue;
            const std::string text = "X=" + std::to_string(RoundEven(hit[0].P.dX));
            double K1 = (hit[0].Edge == 1 || hit[0].Edge == 3) ? T1 : T2;
            double K2 = (hit[1].Edge == 1 || hit[1].Edge == 3) ? T1 : T2;
            if (hit[0].P.dY >= hit[1].P.dY)
                K1 = -K1;
            if (hit[1].P.dY > hit[0].P.dY)
                K2 = -K2;
            if (flags[0]) {
                line(ax.nAttr1, ax.nColor1, hit[0].P.dX, hit[0].P.dY, hit[0].P.dX, hit[0].P.dY + K1);
                line(ax.nAttr1, ax.nColor1, hit[1].P.dX, hit[1].P.dY, hit[1].P.dX, hit[1].P.dY + K2);
            }
            if (flags[1]) {
                label(text, hit[0].P.dX, hit[0].P.dY + K1 / 2, xAngle);
                label(text, hit[1].P.dX, hit[1].P.dY + K2 / 2, xAngle);
            }
        }
        const double yAngle = NormalizeRad(viewAngle + kPi) < kPi ? kPi : 0;
        for (int j = 0; y0 + j * p <= y1 + p * 1e-9; ++j) {
            const double y = y0 + j * p;
            if (GridHits(c, false, y, hit) < 2)
                continue;
            const std::string text = "Y=" + std::to_string(RoundEven(hit[0].P.dY));
            double K1 = (hit[0].Edge == 1 || hit[0].Edge == 3) ? T2 : T1;
            double K2 = (hit[1].Edge == 1 || hit[1].Edge == 3) ? T2 : T1;
            if (hit[0].P.dX >= hit[1].P.dX)
                K1 = -K1;
            if (hit[1].P.dX > hit[0].P.dX)
                K2 = -K2;
            if (flags[0]) {
                line(ax.nAttr1, ax.nColor1, hit[0].P.dX, hit[0].P.dY, hit[0].P.dX + K1, hit[0].P.dY);
                line(ax.nAttr1, ax.nColor1, hit[1].P.dX, hit[1].P.dY, hit[1].P.dX + K2, hit[1].P.dY);
            }
            if (flags[1]) {
                label(text, hit[0].P.dX + K1 / 2, hit[0].P.dY, yAngle);
                label(text, hit[1].P.dX + K2 / 2, hit[1].P.dY, yAngle);
            }
        }
    } catch (...) {
        // The grid stops where it failed; the export goes on.
    }
}

void WriteOffsetLine(const TOutParamRec& Param, THeader* lpHead,
                     void (*writeLine)(const TOutParamRec& Param, THeader* lpHead)) {
    if (!lpHead->lpData)
        return;
    try {
        TBrelLineOffset o;
        std::memcpy(static_cast<void*>(&o), lpHead->lpData, sizeof o);
        const double k = (Param.lpView ? Param.lpView->nScale : 1000) / 1000.0;
        const double s1 = o.nFlg[0] != 0 ? o.dLen1 * k : o.dLen1;
        const double s2 = o.nFlg[1] != 0 ? o.dLen2 * k : o.dLen2;
        const TLine& l = o.Line;
        double dir = 0, len = 0;
        nubDirectiond(2, l.dX1, l.dY1, l.dX2, l.dY2, &dir, &len);
        if (!(len > s1 + s2))
            return;
        TLine c{};
        nubXY2Gbld(2, l.dX1, l.dY1, dir, s1, 0, &c.dX1, &c.dY1);
        nubXY2Gbld(2, l.dX1, l.dY1, dir, len - s2, 0, &c.dX2, &c.dY2);
        c.dZ1 = nubHDaiked(0, l.dZ1, len, l.dZ2, s1);
        c.dZ2 = nubHDaiked(0, l.dZ1, len, l.dZ2, len - s2);
        THeader copy = *lpHead;
        copy.nType = BREL_LINE;
        copy.lpData = &c;
        writeLine(Param, &copy);
    } catch (const std::exception&) {
        // The offset line's geometry failed: the line is left out.
    }
}

} // namespace kel
