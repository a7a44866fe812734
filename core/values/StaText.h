#pragma once
// Number, angle and station texts: made from the value's 15 decimal
// digits rounded digit by digit (never binary rounding), read back from
// what users type (full-width mapped to half-width, upper-cased first).
// Locale-independent throughout.
//
// Text forms: std::string is UTF-8 (the program's text), kel::AnsiString
// the system code page, std::u16string UTF-16. Formatters are templates on
// the result type (std::string by default); parsers are overloaded on the
// input type.
#include "core/base/DecimalDigits.h"
#include "core/values/CharWidth.h"
#include "platform/sys/AnsiString.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Angle notations.
enum TDegStyle : uint8_t { esDMS, esDpMS, esDpDD, esKjDMS, esSymDMS };
// Angle normalisation: as it is, [0, 360), (-180, 180].
enum TNormDeg : uint8_t { ndNone, ndZeroToFull, ndHalfToHalf };
// Station notations.
enum TStaStyle : uint8_t { esDouro, esKTei, esKM, esKyori, esMeter, esKP };
// Negative pitch-form stations: -0+05, -1+15, -0-05.
enum TStaMinus : uint8_t { esStaBack, esStaFwd, esStaKyori };

// One station break: [0] the back value, [1] the ahead value.
using TdatBrk = std::array<double, 2>;
using TStaBreaks = std::span<const TdatBrk>;

// ---------------------------------------------------------------------------
// Number texts

// The decimal records (TDecimalRec, DoubleToDecimal, DecimalRound,
// DecimalFromDouble, DecimalToText) come from core/base/DecimalDigits.h.

// DecimalFromDouble then DecimalToText, N clamped to 0..30 decimals.
template <class Str = std::string> Str RoundedText(int mode, double value, int N, bool plus = false);
// Exactly N decimals, half away from zero, never a plus sign; trim removes at
// most N trailing zeros (and a bare point); separators insert "," every
// three integer digits.
template <class Str = std::string>
Str FloatToStrDec(double value, int N, bool trim = false, bool separators = false);
// As FloatToStrDec without trimming; plusKind 1 puts "+" before positive values.
template <class Str = std::string> Str FloatText(int N, int plusKind, bool separators, double value);

// The text right-aligned into Width display columns (UTF-16 or UTF-8
// buffer); false when it does not fit.
bool FloatToFixedField(std::u16string& buffer, int Width, int N, int plusKind, bool separators, double value);
bool FloatToFixedField(std::string& buffer, int Width, int N, int plusKind, bool separators, double value);

// Rounds value in place at N (0..15) decimals with binary arithmetic. The
// mode's low nibble: 1 half up, 2 up, 3 down, 4 half down; high nibble 0x10
// mirrors (5 - k) for negative values, 0x20 for positive values.
bool RoundDecimal(double& value, int N, uint8_t mode);

// Full-width mapped to half-width, "," removed, then read as a decimal number;
// an empty text gives 0 and false.
bool TextToFloatHalfWidth(std::string_view text, double& value);
bool TextToFloatHalfWidth(const AnsiString& text, double& value);
bool TextToFloatHalfWidth(std::u16string_view text, double& value);
inline bool TextToFloatHalfWidth(const char* text, double& value) {
    return TextToFloatHalfWidth(std::string_view(text ? text : ""), value);
}

// ---------------------------------------------------------------------------
// Angle texts (radians)

template <class Str = std::string>
Str RadToAngleStr(double value, int N, int plus, TDegStyle style, TNormDeg norm = ndNone);
// Short form: esDMS, ndZeroToFull, no plus.
template <class Str = std::string> Str RadToAngleStr(double value, int N) {
    return RadToAngleStr<Str>(value, N, 0, esDMS, ndZeroToFull);
}
bool AngleToFixedField(std::u16string& buffer, int Width, int N, int plus, TDegStyle style, TNormDeg norm,
                       double value);
bool AngleToFixedField(std::string& buffer, int Width, int N, int plus, TDegStyle style, TNormDeg norm,
                       double value);

bool AngleTextToRad(double& value, TDegStyle style, std::string_view text);
bool AngleTextToRad(double& value, TDegStyle style, const AnsiString& text);
bool AngleTextToRad(double& value, TDegStyle style, std::u16string_view text);
inline bool AngleTextToRad(double& value, TDegStyle style, const char* text) {
    return AngleTextToRad(value, style, std::string_view(text ? text : ""));
}
double DMSToRad(double degrees, double minutes, double seconds);

// ---------------------------------------------------------------------------
// Station texts (metres)

// Raises ERangeError for a pitch of 0 or less. Empty for a style above esKP.
template <class Str = std::string>
Str StaToText(int N, int plus, int pitch, TStaStyle style, TStaMinus minus, TStaBreaks breaks, double value);
bool StaToFixedField(std::u16string& buffer, int Width, int N, int plus, int pitch, TStaStyle style,
                     TStaMinus minus, TStaBreaks breaks, double value);
bool StaToFixedField(std::string& buffer, int Width, int N, int plus, int pitch, TStaStyle style,
                     TStaMinus minus, TStaBreaks breaks, double value);

bool TextToSta(double& value, int pitch, TStaMinus minus, TStaBreaks breaks, std::string_view text);
bool TextToSta(double& value, int pitch, TStaMinus minus, TStaBreaks breaks, const AnsiString& text);
bool TextToSta(double& value, int pitch, TStaMinus minus, TStaBreaks breaks, std::u16string_view text);
inline bool TextToSta(double& value, int pitch, TStaMinus minus, TStaBreaks breaks, const char* text) {
    return TextToSta(value, pitch, minus, breaks, std::string_view(text ? text : ""));
}

// The value with the breaks applied (as StaToText shows it); overlap set
// when it lies in a doubly numbered stretch, on its ahead side.
double ApplyStaBreaks(TStaBreaks breaks, int N, double value, bool* overlap = nullptr);
// A shown station back to the continuous distance.
double RemoveStaBreaks(bool overlap, TStaBreaks breaks, double value);

// Digits of the remainder of a pitch-form station.
int DigitsForPitch(int pitch);

// The station notation of an alignment record (pitch, notation, minus form
// and breaks), copied out of any record type with the fields sokpit,
// soksyu1, soksyu2, bnn and break_ (bsta1, bsta2).
struct TSyuStaNotation {
    int32_t Pitch = 0;
    int32_t Style = 0;
    int32_t Minus = 0;
    std::vector<TdatBrk> Breaks;
};
template <class Syu> TSyuStaNotation SyuStaNotation(const Syu& syu) {
    TSyuStaNotation n;
    n.Pitch = syu.sokpit;
    n.Style = syu.soksyu1;
    n.Minus = syu.soksyu2;
    const int32_t count = syu.bnn;
    const auto* rows = syu.break_;
    if (count > 0 && rows) {
        n.Breaks.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const double back = rows[i].bsta1, ahead = rows[i].bsta2;
            n.Breaks.push_back({back, ahead});
        }
    }
    return n;
}

// Text in the notation; FloatToStrDec text without a notation or with a
// pitch of 0 or less.
std::string SyuStaToStr(const TSyuStaNotation* syu, double value, int N, bool trim, bool plus);
template <class Syu>
std::string SyuStaToStr(const Syu* syu, double value, int N, bool trim = false, bool plus = false) {
    if (!syu)
        return SyuStaToStr(static_cast<const TSyuStaNotation*>(nullptr), value, N, trim, plus);
    const TSyuStaNotation n = SyuStaNotation(*syu);
    return SyuStaToStr(&n, value, N, trim, plus);
}
// The station a text gives in the notation (a plain number without a
// notation or with a pitch of 0 or less); nothing when the text cannot be
// read. 0 is a valid station, so the engine's own code reads stations
// through this form and reports an unreadable one.
std::optional<double> SyuTextToStaChecked(const TSyuStaNotation* syu, const AnsiString& text);
template <class Syu> std::optional<double> SyuTextToStaChecked(const Syu* syu, const AnsiString& text) {
    if (!syu)
        return SyuTextToStaChecked(static_cast<const TSyuStaNotation*>(nullptr), text);
    const TSyuStaNotation n = SyuStaNotation(*syu);
    return SyuTextToStaChecked(&n, text);
}
// The same with 0 for a text that cannot be read, for the callers that rely on it.
double SyuTextToSta(const TSyuStaNotation* syu, const AnsiString& text);
template <class Syu> double SyuTextToSta(const Syu* syu, const AnsiString& text) {
    return SyuTextToStaChecked(syu, text).value_or(0.0);
}

// ---------------------------------------------------------------------------
// Text utilities

// Full-width to half-width (ASCII, katakana with voiced marks split,
// hiragana to half-width katakana, ideographic space to space).
std::string ToHalfWidth(std::string_view text);
AnsiString ToHalfWidth(const AnsiString& text);
std::u16string ToHalfWidth(std::u16string_view text);
inline std::string ToHalfWidth(const char* text) {
    return ToHalfWidth(std::string_view(text ? text : ""));
}

// ToHalfWidth, a-z upper-cased, blanks (codes up to 32, ideographic space)
// trimmed; false when nothing remains.
bool PrepareInputText(std::string_view text, std::string& prepared);
bool PrepareInputText(const AnsiString& text, AnsiString& prepared);
bool PrepareInputText(std::u16string_view text, std::u16string& prepared);

// Position -1: read to the end; -2: empty or all spaces; otherwise the index
// of the first character not read (the value is then unsigned).
int32_t TextToIntPos(std::string_view text, int& errorPos);
int32_t TextToIntPos(std::u16string_view text, int& errorPos);
bool TryTextToInt(std::string_view text, int32_t& value);
bool TryTextToInt(std::u16string_view text, int32_t& value);

// Removes up to maxZeros (<= 0: no limit) trailing "0" after a ".", and the
// point when no decimal is left.
void TrimTrailingZeros(std::string& text, int maxZeros);
void TrimTrailingZeros(AnsiString& text, int maxZeros);
void TrimTrailingZeros(std::u16string& text, int maxZeros);
std::string InsertThousandsSeparators(std::string_view text);
inline AnsiString InsertThousandsSeparators(const AnsiString& text) {
    return AnsiString(InsertThousandsSeparators(text.view()));
}
inline std::string InsertThousandsSeparators(const char* text) {
    return InsertThousandsSeparators(std::string_view(text ? text : ""));
}

// Narrow: Width spaces, then the trimmed text at the right end; false when it
// is empty or longer than Width bytes (the buffer is blanked then). Wide
// (UTF-16 or UTF-8): measured in display columns; false leaves the buffer.
bool RightAlignText(AnsiString& buffer, int Width, const AnsiString& text);
bool RightAlignText(std::u16string& buffer, int Width, std::u16string_view text);
bool RightAlignText(std::string& buffer, int Width, std::string_view text);

// a-z upper-cased, everything else copied (double-byte characters intact).
std::string UpperCaseNarrow(std::string_view text);
AnsiString UpperCaseNarrow(const AnsiString& text);

// Tokenizers with module-wide state: a text starts over, none continues.
std::optional<AnsiString> NextToken(const AnsiString* text, char delimiter);
std::optional<std::string> NextToken(const std::string* text, char delimiter);
std::optional<std::string> NextTokenStr(const std::string* text, std::string_view delimiter);

// Blanks of the input texts: codes up to 32 and the ideographic space.
std::string TrimBlanks(std::string_view text);

} // namespace kel
