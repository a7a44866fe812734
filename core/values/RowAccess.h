#pragma once
// Decimal rounding for comparisons of entered values, and checked access to
// the rows of alignment and IP-line records.
#include "core/records/TeskSyu.h"

namespace kel {

// Value rounded half away from zero to n decimals: the 64-bit integer part
// of value * 10^n +- 0.5, divided by 10^n.
double RoundDecimals(double Value, int n);
// True when both round to the same value at 6 decimals.
bool IsEqualRound6(double A, double B);

// The row at min(Index, count - 1). A record without rows (count 0 or no
// row block) or a negative index raises ERangeError instead of reading
// outside the rows.
const TTeskSYU_DATA& GetSyuDataRow(int Index, const TTeskSYU& Syu);
const TTeskSYU_BREAK& GetSyuBreakRow(int Index, const TTeskSYU& Syu);
const TTeskIPL2_DATA& GetIpl2DataRow(int Index, const TTeskIPL2& Ipl);
// The name the IP-line callers use for the same row access.
inline const TTeskIPL2_DATA& GetIPL2Row(int Index, const TTeskIPL2& Ipl) {
    return GetIpl2DataRow(Index, Ipl);
}

} // namespace kel
