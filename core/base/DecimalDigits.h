#pragma once
// Decimal digit records: a Double as at most 15 significant decimal digits,
// rounded on those digits (never on the binary value) and turned into text
// or back into a Double. The one implementation behind the number texts and
// the precision objects. Locale-independent.
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <string>

namespace kel {

// Value = 0.d1 d2 d3 ... x 10^Exponent, negated when Negative.
struct TDecimalRec {
    int16_t Exponent = 0;
    bool Negative = false;
    std::string Digits; // '0'..'9'; empty for zero, NaN, infinities
};

// The value's significant digits (1 to 40, 15 by default; correctly
// rounded), trailing zeros dropped.
TDecimalRec DoubleToDecimal(double value, int significantDigits = 15);
// Rounds the record at N decimals (a negative N counts as 0). Mode 0 (and
// unknown modes): half away from zero; 1 toward +inf; 2 toward -inf; 3 toward
// zero. A value below one unit of the N-th decimal becomes that unit (mode
// "up" and a non-zero value) or zero with N + 1 "0" digits.
void DecimalRound(TDecimalRec& rec, int mode, int N);
// DoubleToDecimal, then DecimalRound.
void DecimalFromDouble(TDecimalRec& rec, int mode, double value, int N);

// The record as text with exactly N decimals (a negative N counts as 0):
// "-" before a negative value and "+" before a positive one when plus is
// set, never a sign on a text of only "0" and ".". Instantiated for
// std::string (UTF-8), AnsiString and std::u16string.
template <class Str = std::string> Str DecimalToText(const TDecimalRec& rec, int N, bool plus = false);

// DecimalFromDouble (mode 0) at N decimals read back by DecimalToDouble, in
// binary arithmetic where it is exact: true with the value in result, false
// where the caller must take the digit records (values outside 1e-7 to 1e15,
// N outside 0 to 15, a tie at the 15th digit, NaN and infinities).
bool RoundHalfAwayExact(double value, int N, double& result);

// The record read back as the nearest Double, negated when Negative; a record
// without a non-zero digit gives 0, a value beyond the Double range infinity.
double DecimalToDouble(const TDecimalRec& rec);

} // namespace kel
