#pragma once
// A value rounded to N decimals exactly as its FloatToStrDec text read back
// gives it (15 significant digits, then half away from zero at N decimals,
// then the nearest Double; a zero without sign), computed without the text
// where the arithmetic is exact and through the text elsewhere.
namespace kel {

double RoundDecText(double value, int N);

} // namespace kel
