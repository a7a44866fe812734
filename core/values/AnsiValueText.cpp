/*
 * Formats a number, angle or station in a fixed-width field, takes a blank result as the sign that
 * the field was too narrow, and then formats again by a second routine. The blanks of the field
 * are cut before the text becomes narrow. Trailing zeros go while the text still has its point,
 * and only then may the point turn into M.
 */
#include "core/values/AnsiValueText.h"

#include "platform/sys/Codec.h"

namespace kel {
namespace {

AnsiString NarrowTrimmed(const std::string& field) {
    return ToAnsi(TrimBlanks(field));
}

} // namespace

AnsiString FloatToAnsiFmt(double value, int N, bool trim, bool separators, bool pointToM) {
    std::string t = NumberToText(separators ? esKamma : esUnKamma, esUnSigned, 18, N, value);
    if (TrimBlanks(t).empty())
        t = FloatText(N, 0, separators, value); // wider than the field: written in full
    AnsiString a = NarrowTrimmed(t);
    if (trim)
        TrimTrailingZeros(a, N <= 0 ? 1 : N);
    if (pointToM)
        DecimalPointToM(a);
    return a;
}

AnsiString FloatToAnsiStr(double value, int N, bool trim) {
    return FloatToAnsiFmt(value, N, trim, false, false);
}

AnsiString FloatToAnsiFixed(double value, int N) {
    return FloatToAnsiStr(value, N, false);
}

AnsiString StaToAnsiStrEx(const TSyuStaNotation* syu, double value, int N, bool trim, bool plus) {
    AnsiString a;
    if (!syu || syu->Pitch <= 0) {
        a = FloatToAnsiFixed(value, N);
    } else {
        // Only the low byte of each setting counts, so the values lie in 0 to 255 and the fallback
        // below needs to check the upper bound alone.
        const auto style = static_cast<TStaStyle>(syu->Style & 0xFF);
        const auto minus = static_cast<TStaMinus>(syu->Minus & 0xFF);
        const TPlotSigned sign = plus ? esSigned : esUnSigned;
        std::string t = StationToText(style, minus, sign, 64, N, syu->Pitch, syu->Breaks, value);
        if (TrimBlanks(t).empty()) {
            // A style or minus form above the last one named here is replaced by a default before
            // the second attempt.
            const TStaStyle s = style > esKP ? esDouro : style;
            const TStaMinus m = minus > esStaKyori ? esStaBack : minus;
            t = StaToText(N, plus ? 1 : 0, syu->Pitch, s, m, syu->Breaks, value);
        }
        a = NarrowTrimmed(t);
    }
    // At most N zeros (no limit for N of 0 or less: only a kilometre post has decimals then).
    if (trim)
        TrimTrailingZeros(a, N);
    return a;
}

AnsiString AngleToAnsiStr(double value, TDegStyle style, int N) {
    std::string t = AngleToText(style, esUnSigned, 64, N, ndZeroToFull, value);
    if (TrimBlanks(t).empty())
        t = RadToAngleStr(value, N, 0, style > esSymDMS ? esDMS : style, ndZeroToFull);
    return NarrowTrimmed(t);
}

// All or nothing: with maxZeros 2, "1K234M000" has three zeros and stays whole, and "1K234M050"
// stays because of its 5. A text ending in M passes through unchanged.
void TrimZerosAfterM(std::string& text, int maxZeros) {
    const size_t m = text.rfind('M');
    if (m == std::string::npos)
        return;
    const size_t zeros = text.size() - m - 1;
    if (text.find_first_not_of('0', m + 1) != std::string::npos)
        return;
    if (maxZeros > 0 && zeros > static_cast<size_t>(maxZeros))
        return;
    text.resize(m + 1);
}

void TrimZerosAfterM(AnsiString& text, int maxZeros) {
    std::string s = text.bytes();
    TrimZerosAfterM(s, maxZeros);
    text = AnsiString(std::move(s));
}

// "12.50" becomes "12M50" and "12" becomes "12M".
void DecimalPointToM(std::string& text) {
    const size_t p = text.find('.');
    if (p == std::string::npos)
        text += "M";
    else
        text[p] = 'M';
}

void DecimalPointToM(AnsiString& text) {
    std::string s = text.bytes();
    DecimalPointToM(s);
    text = AnsiString(std::move(s));
}

} // namespace kel
