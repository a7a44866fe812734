/*
 * Supplies the conditions by which figures are selected, as a table of test functions with one
 * common signature. Each function gets the figure, the height line styles, an untyped parameter
 * and a point index, and the table's parameter kind tells what the untyped pointer must point to.
 * The height tests read their points through TPoints, which owns the outline for the length of one
 * test. The text tests go through TSelectTextParam, which compiles its pattern once and is then
 * matched against each text. EscapeForRegex turns literal text into such a pattern, so both text
 * conditions use the same matcher.
 */
#include "engine/tools/SelectConditions.h"

#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/tools/DigitText.h"
#include "platform/sys/Codec.h"

// Must stand before the include: pcre2.h maps its generic names to one code unit width, and 8
// makes the UTF-8 bytes the units.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cmath>

namespace kel {

namespace {

// Widens the height limits in the figure's favour. With a limit of 10, a point at 10.0000005 still
// counts as at or below it, and one at 9.9999995 as at or above it.
constexpr double kHeightEps = 1e-6;
// Bounds of one text match: steps of the matcher and its backtracking
// depth, so that no pattern can run away on a long text.
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 10000;

bool IsText(const THeader* h) {
    return h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT;
}

// A point cloud keeps a height state per point, used when an index is given; with a negative index
// the state of the whole figure answers.
uint16_t AllowZOf(THeader* h, int32_t idx) {
    return h->nType == BREL_POINTCLOUD && idx >= 0 ? h->GetAllowZ(idx) : h->nAllowZ;
}

// The figure's points without dividing arcs, for the point index.
struct TPoints {
    TPolyLine P;
    TPoints(const THeader* h, int32_t idx, bool divideArcs) {
        // Circles and ellipses give no points for the height conditions.
        if (divideArcs || (h->nType != BREL_CIRCLE && h->nType != BREL_ELLIPSE))
            HeaderToPolyLineEx(h, P, divideArcs, h->nType == BREL_POINTCLOUD ? idx : -1);
    }
    // Frees the outline on every path, so the tests can return early.
    ~TPoints() { FreePolyLine(P); }
    int32_t Count() const { return P.lpPoint ? P.nN : 0; }
    double Z(int32_t i) const { return P.lpPoint[i].dZ; }
    // Needs at least two points, and their heights must be exactly equal, without tolerance. A
    // true result also guarantees that Z(0) can be read.
    bool ConstZ() const {
        if (Count() < 2)
            return false;
        for (int32_t i = 1; i < Count(); ++i)
            if (!(Z(i) == Z(0)))
                return false;
        return true;
    }
};

// A figure without points fails instead of passing for want of a counterexample. Circles and
// ellipses therefore meet neither the "at or below" nor the "at or above" condition.
template <class Pred> bool AllPoints(THeader* h, int32_t idx, Pred&& pred) {
    TPoints p(h, idx, false);
    if (p.Count() == 0)
        return false;
    for (int32_t i = 0; i < p.Count(); ++i)
        if (!pred(p.Z(i)))
            return false;
    return true;
}

template <class Pred> bool AnyPoint(THeader* h, int32_t idx, Pred&& pred) {
    TPoints p(h, idx, false);
    for (int32_t i = 0; i < p.Count(); ++i)
        if (pred(p.Z(i)))
            return true;
    return false;
}

bool IsHeightEntered(THeader* h, void*, void*, int32_t idx) {
    return !IsText(h) && (AllowZOf(h, idx) & 0x0002) != 0;
}

// Not the plain opposite of IsHeightEntered: texts fail both tests.
bool IsHeightMissing(THeader* h, void*, void*, int32_t idx) {
    return !IsText(h) && (AllowZOf(h, idx) & 0x0002) == 0;
}

// The parameter is an index into FigureKinds(), checked against its range. A Type2 of 0 means
// there is no second type and is never compared with the figure.
bool IsFigureKind(THeader* h, void*, void* data, int32_t) {
    if (!data)
        return false;
    const int32_t k = *static_cast<const int32_t*>(data);
    if (k < 0 || k >= kFigureKindCount)
        return false;
    const TFigureKindItem& item = FigureKinds()[size_t(k)];
    return h->nType == item.Type1 || (item.Type2 != 0 && h->nType == item.Type2);
}

bool AllAtOrBelow(THeader* h, void*, void* data, int32_t idx) {
    if (!data)
        return false;
    const double v = *static_cast<const double*>(data);
    return AllPoints(h, idx, [v](double z) { return z <= v + kHeightEps; });
}

bool AllAtOrAbove(THeader* h, void*, void* data, int32_t idx) {
    if (!data)
        return false;
    const double v = *static_cast<const double*>(data);
    return AllPoints(h, idx, [v](double z) { return z >= v - kHeightEps; });
}

bool IsRoundHeight(THeader* h, void* style, void*, int32_t idx) {
    if (!style)
        return false;
    // The interval is the value of the first line style. The check below rejects zero, negative
    // and NaN intervals before the division. With an interval of 5, a height of 25 gives 5 and
    // passes, while 27 gives 5.4 and fails.
    const double pitch = static_cast<const TLuLineStyle*>(style)[0].dValue;
    TPoints p(h, idx, false);
    if (!p.ConstZ() || !(pitch > 0))
        return false;
    const double r = p.Z(0) / pitch;
    return std::fabs(r - std::trunc(r)) < 1e-8;
}

bool AnyAtOrBelow(THeader* h, void*, void* data, int32_t idx) {
    if (!data)
        return false;
    const double v = *static_cast<const double*>(data);
    return AnyPoint(h, idx, [v](double z) { return z <= v + kHeightEps; });
}

bool AnyAtOrAbove(THeader* h, void*, void* data, int32_t idx) {
    if (!data)
        return false;
    const double v = *static_cast<const double*>(data);
    return AnyPoint(h, idx, [v](double z) { return z >= v - kHeightEps; });
}

bool HasDummyHeight(THeader* h, void*, void*, int32_t idx) {
    return AnyPoint(h, idx, [](double z) {
        return std::fabs(z - 9999) < kHeightEps || std::fabs(z + 9999) < kHeightEps;
    });
}

bool IsCalcSuppressed(THeader* h, void*, void*, int32_t idx) {
    return (AllowZOf(h, idx) & 0x8000) != 0;
}

// Arcs are divided here, unlike in the height tests, so circles and ellipses have a length too.
// The length is measured in plan, without the heights. A single point passes whatever the limit,
// and no points fail.
bool IsShorterThan(THeader* h, void*, void* data, int32_t idx) {
    if (!data)
        return false;
    const double v = *static_cast<const double*>(data);
    TPoints p(h, idx, true);
    if (p.Count() == 0)
        return false;
    if (p.Count() == 1)
        return true;
    double len = 0;
    for (int32_t i = 1; i < p.Count(); ++i)
        len +=
            std::hypot(p.P.lpPoint[i].dX - p.P.lpPoint[i - 1].dX, p.P.lpPoint[i].dY - p.P.lpPoint[i - 1].dY);
    // With a limit of 10, a length of 10.0000004 still passes and 10.000001 does not.
    return !(len - v >= 0.5e-6);
}

bool IsOnLayer(THeader* h, void*, void* data, int32_t) {
    return data && int32_t(h->nLayer) == *static_cast<const int32_t*>(data);
}

bool IsTinBoundary(THeader* h, void*, void*, int32_t) {
    return h->nLayer == LU_TIN_OUTER;
}

// The type is tested before the cast, as lpData holds a TCircle only for circles. Arcs of this
// type are judged by their radius as well, and the limit has no tolerance.
bool IsRadiusAtMost(THeader* h, void*, void* data, int32_t) {
    return data && h->nType == BREL_CIRCLE && h->lpData &&
           static_cast<const TCircle*>(h->lpData)->dR <= *static_cast<const double*>(data);
}

bool IsExactHeight(THeader* h, void*, void* data, int32_t idx) {
    if (!data)
        return false;
    TPoints p(h, idx, false);
    // ConstZ has to come first, since without points there is no Z(0) to read.
    return p.ConstZ() && std::fabs(p.Z(0) - *static_cast<const double*>(data)) <= kHeightEps;
}

bool IsFullCircle(THeader* h, void*, void*, int32_t) {
    if (h->nType != BREL_CIRCLE || !h->lpData)
        return false;
    const auto* c = static_cast<const TCircle*>(h->lpData);
    // The stored angles must differ and yet normalise to the same direction, which is a sweep of
    // whole turns. Two equal stored angles are a sweep of nothing and fail.
    return std::fabs(c->dS2 - c->dS1) >= 1e-8 &&
           std::fabs(NormalizeRad(c->dS2) - NormalizeRad(c->dS1)) < 1e-8;
}

bool TextTest(THeader* h, void* data) {
    if (!data || !IsText(h))
        return false;
    const std::optional<std::string> text = HeaderText(h);
    return text && static_cast<const TSelectTextParam*>(data)->Matches(*text);
}

// Same test as TextContains. Whether the text is a pattern or a literal was settled when the
// TSelectTextParam was built.
bool TextMatchesPattern(THeader* h, void*, void* data, int32_t) {
    return TextTest(h, data);
}

bool TextContains(THeader* h, void*, void* data, int32_t) {
    return TextTest(h, data);
}

} // namespace

// The tests cast their parameter unchecked, so function and parameter kind must agree in each row:
// spHeight and spLength point to a double, spKind and spLayer to an int32_t, spText to a
// TSelectTextParam. IsRoundHeight takes no parameter but needs the line styles.
const std::array<TSelectCondition, kSelectConditionCount>& SelectConditions() {
    static const std::array<TSelectCondition, kSelectConditionCount> table = {{
        {"標高入力済み", &IsHeightEntered, spNone, false},
        {"標高未入力", &IsHeightMissing, spNone, false},
        {"図形種別", &IsFigureKind, spKind, false},
        {"指定標高以下", &AllAtOrBelow, spHeight, false},
        {"指定標高以上", &AllAtOrAbove, spHeight, false},
        {"ラウンド標高", &IsRoundHeight, spNone, false},
        {"指定標高以下を含む", &AnyAtOrBelow, spHeight, false},
        {"指定標高以上を含む", &AnyAtOrAbove, spHeight, false},
        {"標高9999/-9999[m]を含む", &HasDummyHeight, spNone, false},
        {"高さ計算抑制済み", &IsCalcSuppressed, spNone, false},
        {"指定長以下", &IsShorterThan, spLength, false},
        {"画層名", &IsOnLayer, spLayer, false},
        {"面データ作成境界", &IsTinBoundary, spNone, false},
        {"指定半径以下", &IsRadiusAtMost, spLength, true},
        {"指定標高(完全一致)", &IsExactHeight, spHeight, true},
        {"全円", &IsFullCircle, spNone, true},
        {"文字(部分文字を含む)(正規表現)", &TextMatchesPattern, spText, true},
        {"文字(部分文字を含む)", &TextContains, spText, true},
    }};
    return table;
}

// IsFigureKind looks kinds up by position, so moving a row changes what an index selects. Index 4,
// for example, takes the types 0x70000 and 0x80000.
const std::array<TFigureKindItem, kFigureKindCount>& FigureKinds() {
    static const std::array<TFigureKindItem, kFigureKindCount> table = {{
        {"文字列", 0x50000, 0x50001, false},
        {"線分", 0x20000, 0, false},
        {"円/円弧", 0x30000, 0, false},
        {"楕円/楕円弧", 0x30001, 0, false},
        {"折れ線", 0x70000, 0x80000, false},
        {"塗り潰し", 0x100001, 0, false},
        {"点群", 0x10001, 0, false},
        {"点群(複数)", 0x10010, 0, false},
        {"中間点", 0x20001, 0, true},
        {"直線", 0x20002, 0, true},
        {"線分(オフセット付)", 0x20003, 0, true},
        {"直線旗上げ", 0x20010, 0, true},
        {"矩形", 0x40000, 0, true},
        {"線形要素(Nub)", 0x60000, 0, true},
        {"折れ線2", 0x70002, 0, true},
        {"スプライン", 0x70010, 0, true},
        {"線形描画", 0x90000, 0, true},
        {"平行線旗上げ", 0xA0000, 0, true},
        {"主要点旗上げ", 0xB0000, 0, true},
        {"座標線", 0xC0000, 0, true},
        {"横断面旗上げ", 0xE0000, 0, true},
    }};
    return table;
}

// Line breaks of any form become the escapes for CR LF: CR LF counts once because its CR is
// dropped, and a lone CR or LF is converted as well. A literal typed with LF alone thus finds
// texts that hold CR LF.
std::string EscapeForRegex(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        const size_t at = i;
        const char c = utf8[i];
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            ++i;
            continue; // a CR LF of the given text is one line break
        }
        if (c == '\n' || c == '\r') {
            ++i;
            out += "\\r\\n";
            continue;
        }
        // A byte of no UTF-8 character: the matcher finds no such byte in a
        // text, so the literal is found nowhere (and still compiles).
        if (NextUtf8CodePoint(utf8, i) == U'\uFFFD' && i == at + 1) {
            // A genuine U+FFFD takes three bytes in UTF-8, so an advance of one byte marks a
            // malformed one.
            out += "(*FAIL)";
            continue;
        }
        // c is the first byte of the character. Bytes of multibyte characters lie outside ASCII
        // and never match this list, so such characters are copied whole and unescaped.
        if (std::string_view("\\^$.|?*+()[]{}-/#").find(c) != std::string_view::npos)
            out += '\\';
        out.append(utf8, at, i - at);
    }
    return out;
}

TSelectTextParam::TSelectTextParam(const std::string& utf8, bool asRegex) {
    const std::string pattern = asRegex ? utf8 : EscapeForRegex(utf8);
    int err = 0;
    PCRE2_SIZE offset = 0;
    // Matching ignores case, and PCRE2_MATCH_INVALID_UTF lets a text with malformed bytes be
    // searched instead of ending in an error.
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
    // On a bad pattern the message goes to FError and no code is stored, so Matches answers false
    // for every text.
    if (!code) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(err, buf, sizeof buf);
        FError = reinterpret_cast<const char*>(buf);
        return;
    }
    pcre2_match_context* ctx = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(ctx, kMatchLimit);
    pcre2_set_depth_limit(ctx, kDepthLimit);
    FCode = code;
    FContext = ctx;
}

// Both PCRE2 free functions accept null, which covers an object whose pattern did not compile.
TSelectTextParam::~TSelectTextParam() {
    pcre2_match_context_free(static_cast<pcre2_match_context*>(FContext));
    pcre2_code_free(static_cast<pcre2_code*>(FCode));
}

// The search is unanchored, so a match anywhere in the text is enough. Match data is created per
// call; the compiled code and the limits are reused.
bool TSelectTextParam::Matches(const std::string& utf8) const {
    if (!FCode)
        return false;
    auto* code = static_cast<pcre2_code*>(FCode);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), 0, 0, md,
                               static_cast<pcre2_match_context*>(FContext));
    pcre2_match_data_free(md);
    // Negative results cover both "no match" and errors such as a reached limit, so a pattern that
    // runs too long simply does not select the text.
    return rc >= 0;
}

} // namespace kel
