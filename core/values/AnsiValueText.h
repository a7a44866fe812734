#pragma once
// Narrow (system code page) number, angle and station texts for reports,
// files and labels, formatted as the edit styles show them, without the
// blanks of their fields. A number too wide for the styles' field is still
// written in full: a report or file never gets an empty text for a number.
#include "core/values/StaText.h"
#include "core/values/ValueFormat.h"
#include "platform/sys/AnsiString.h"

#include <string>

namespace kel {

AnsiString FloatToAnsiFmt(double value, int N, bool trim, bool separators, bool pointToM);
AnsiString FloatToAnsiStr(double value, int N, bool trim);
AnsiString FloatToAnsiFixed(double value, int N);

// In the notation of an alignment (see TSyuStaNotation); without one, or
// with a pitch of 0 or less, the plain number with N decimals.
AnsiString StaToAnsiStrEx(const TSyuStaNotation* syu, double value, int N, bool trim, bool plus = false);
template <class Syu>
AnsiString StaToAnsiStrEx(const Syu* syu, double value, int N, bool trim, bool plus = false) {
    if (!syu)
        return StaToAnsiStrEx(static_cast<const TSyuStaNotation*>(nullptr), value, N, trim, plus);
    const TSyuStaNotation n = SyuStaNotation(*syu);
    return StaToAnsiStrEx(&n, value, N, trim, plus);
}
template <class Syu> AnsiString StaToAnsiStr(const Syu* syu, double value, int N) {
    return StaToAnsiStrEx(syu, value, N, false, false);
}

AnsiString AngleToAnsiStr(double value, TDegStyle style = esDMS, int N = 0);

// Cuts "1K234M000" to "1K234M" when every character after the last "M" is
// "0" and there are at most maxZeros of them (<= 0: no limit).
void TrimZerosAfterM(AnsiString& text, int maxZeros);
void TrimZerosAfterM(std::string& text, int maxZeros);
// The first "." becomes "M"; without a "." an "M" is appended.
void DecimalPointToM(AnsiString& text);
void DecimalPointToM(std::string& text);

} // namespace kel
