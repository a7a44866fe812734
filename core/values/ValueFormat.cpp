/*
 * Turns numbers, angles and stations into fixed-width text and back, as a thin layer over
 * lower-level field formatters and parsers. The formatters cap the width, pass the options down
 * and return the built field, or an empty string on failure. The readers trim blanks, complete
 * shorthand where the format has one, then parse. They answer 0 on failure, so a caller cannot
 * tell that from a real zero; the integer parser reports success separately.
 */
#include "core/values/ValueFormat.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace kel {
namespace {
// The formatters give at most this many characters: a wider field is built
// at this width, so a huge Keta never makes a huge text.
constexpr int kMaxFieldWidth = 256;
// Only the upper bound is applied: 1000 becomes 256, while zero and negative widths pass through
// unchanged.
int FieldWidth(int Keta) {
    return Keta > kMaxFieldWidth ? kMaxFieldWidth : Keta;
}
} // namespace

std::string NumberToText(TPlotKamma Kamma, TPlotSigned Signed, int Keta, int SKeta, double Value) {
    Keta = FieldWidth(Keta);
    std::string field;
    if (!FloatToFixedField(field, Keta, SKeta, Signed == esSigned ? 1 : 0, Kamma == esKamma, Value))
        return std::string();
    return field;
}

std::string AngleToText(TDegStyle DegStyle, TPlotSigned Signed, int Keta, int SKeta, TNormDeg NormDeg,
                        double Value) {
    if (DegStyle > esSymDMS)
        DegStyle = esDMS;
    if (NormDeg > ndHalfToHalf)
        NormDeg = ndNone;
    Keta = FieldWidth(Keta);
    std::string field;
    if (!AngleToFixedField(field, Keta, SKeta, Signed == esSigned ? 1 : 0, DegStyle, NormDeg, Value))
        return std::string();
    return field;
}

std::string StationToText(TStaStyle StaStyle, TStaMinus LessSta, TPlotSigned Signed, int Keta, int SKeta,
                          int Pitch, TStaBreaks Breaks, double Value) {
    if (StaStyle > esKP)
        StaStyle = esDouro;
    if (LessSta > esStaKyori)
        LessSta = esStaBack;
    Keta = FieldWidth(Keta);
    std::string field;
    if (!StaToFixedField(field, Keta, SKeta, Signed == esSigned ? 1 : 0, Pitch, StaStyle, LessSta, Breaks,
                         Value))
        return std::string();
    return field;
}

double TextToNumber(std::string_view Text) {
    const std::string t = TrimBlanks(Text);
    double v = 0;
    if (t.empty() || !TextToFloatHalfWidth(t, v))
        return 0.0;
    return v;
}

double TextToAngle(std::string_view Text, TDegStyle DegStyle) {
    std::string t = TrimBlanks(Text);
    if (t.empty())
        return 0.0;
    if (DegStyle > esSymDMS)
        DegStyle = esDMS;
    // Only this style gets missing parts filled in; the others are parsed as typed. A style
    // replaced just above is completed too.
    if (DegStyle == esDMS)
        t = CompleteAngleText(t);
    double v = 0;
    if (!AngleTextToRad(v, DegStyle, t))
        return 0.0;
    return v;
}

double TextToStation(std::string_view Text, TStaMinus LessSta, int Pitch, TStaBreaks Breaks) {
    std::string t = TrimBlanks(Text);
    if (t.empty())
        return 0.0;
    if (LessSta > esStaKyori)
        LessSta = esStaBack;
    // Completion also upper-cases the text, so "3k" reaches the parser as "3K0".
    t = CompleteStationText(t);
    double v = 0;
    if (!TextToSta(v, Pitch, LessSta, Breaks, t))
        return 0.0;
    return v;
}

std::string CompleteAngleText(std::string_view Text) {
    std::string t = TrimBlanks(Text);
    if (t.empty())
        return " 0-0-0";
    // Closing a trailing dash first lets the count below see a finished part: "12-" becomes
    // "12-0", then "12-0-0".
    if (t.back() == '-')
        t += "0";
    // A leading minus is a sign, not a separator: "-12-30" counts one dash and becomes "-12-30-0".
    // The view points into t, so t must not change until the count is done.
    std::string_view body = t;
    if (!body.empty() && body[0] == '-')
        body.remove_prefix(1);
    int dashes = 0;
    for (char c : body)
        if (c == '-')
            ++dashes;
    if (dashes == 0)
        t += "-0-0";
    else if (dashes == 1)
        t += "-0";
    return t;
}

std::string CompleteStationText(std::string_view Text) {
    std::string t = TrimBlanks(Text);
    if (t.empty())
        return "0+0";
    if (t.back() == '+')
        t += "0";
    if (t.back() == 'K' || t.back() == 'k')
        t += "0";
    return UpperCaseNarrow(t);
}

// Value is written only on success. The sign comes before the base prefix, so "-$10" gives -16.
bool ParseIntText(std::string_view Text, std::int64_t& Value) {
    bool neg = false;
    if (!Text.empty() && (Text.front() == '-' || Text.front() == '+')) {
        neg = Text.front() == '-';
        Text.remove_prefix(1);
    }
    int base = 10;
    if (!Text.empty() && Text.front() == '$') {
        Text.remove_prefix(1);
        base = 16;
    } else if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        Text.remove_prefix(2);
        base = 16;
    }
    // Refuses a second sign, as in "+-5" or "$-5", and a prefix without digits.
    if (Text.empty() || Text.front() == '-' || Text.front() == '+')
        return false;
    std::uint64_t u = 0;
    const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), u, base);
    // The parse must consume the whole text, so "12a" fails, and so does a bare "0x", which is too
    // short for the prefix test and stops at the x.
    if (r.ec != std::errc() || r.ptr != Text.data() + Text.size())
        return false;
    if (!neg && u > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    // The negative range reaches one further, to 2^63. Negating in unsigned arithmetic below
    // yields INT64_MIN without signed overflow.
    if (neg && u > static_cast<std::uint64_t>(INT64_MAX) + 1)
        return false;
    Value = neg ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
}

} // namespace kel
