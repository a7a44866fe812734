/*
 * Rounds values for comparison and gives checked access to record rows through one shared
 * template.
 */
#include "core/values/RowAccess.h"

#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace kel {

double RoundDecimals(double Value, int n) {
    const double scale = std::pow(10.0, n);
    // The half points away from zero because the cast below truncates: 1.25 to one decimal gives
    // 12.5 + 0.5 = 13, so 1.3, and -1.25 gives -1.3.
    const double shifted = Value * scale + (Value < 0 ? -0.5 : 0.5);
    // Beyond the 64-bit range the value has no fraction left to round.
    if (!std::isfinite(shifted) || std::fabs(shifted) >= 9.2e18)
        return Value;
    return static_cast<double>(static_cast<int64_t>(shifted)) / scale;
}

bool IsEqualRound6(double A, double B) {
    // Rounding decides, not the difference: 0.0000004 and 0.0000006 round to 0 and 0.000001 and
    // are unequal.
    return RoundDecimals(A, 6) == RoundDecimals(B, 6);
}

namespace {

template <class Row> const Row& RowAt(int Index, int32_t count, const Row* rows, const char* what) {
    if (count <= 0 || rows == nullptr || Index < 0)
        throw ERangeError(std::string(what) + ": no row " + std::to_string(Index));
    // An index past the end gives the last row: 7 with 3 rows reads row 2.
    return rows[Index < count ? Index : count - 1];
}

} // namespace

const TTeskSYU_DATA& GetSyuDataRow(int Index, const TTeskSYU& Syu) {
    return RowAt<TTeskSYU_DATA>(Index, Syu.nn, Syu.data, "GetSyuDataRow");
}

const TTeskSYU_BREAK& GetSyuBreakRow(int Index, const TTeskSYU& Syu) {
    return RowAt<TTeskSYU_BREAK>(Index, Syu.bnn, Syu.break_, "GetSyuBreakRow");
}

const TTeskIPL2_DATA& GetIpl2DataRow(int Index, const TTeskIPL2& Ipl) {
    return RowAt<TTeskIPL2_DATA>(Index, Ipl.ipnn, Ipl.DATA, "GetIpl2DataRow");
}

} // namespace kel
