/*
 * Splits the library's combined direction and distance call into two functions, each keeping one
 * output, and builds diagnostic texts from fixed-decimal numbers.
 */
#include "core/values/MathulBinding.h"

#include <charconv>
#include <cmath>

namespace kel {

double GetDirection(int AxisMode, double X1, double Y1, double X2, double Y2) {
    double dir = 0, dist = 0;
    nubDirectiond(AxisMode, X1, Y1, X2, Y2, &dir, &dist);
    return dir;
}

double GetDistance(int AxisMode, double X1, double Y1, double X2, double Y2) {
    double dir = 0, dist = 0;
    nubDirectiond(AxisMode, X1, Y1, X2, Y2, &dir, &dist);
    return dist;
}

std::string FixedText(double Value, int Decimals) {
    if (std::isnan(Value))
        return "nan";
    if (std::isinf(Value))
        return Value < 0 ? "-inf" : "inf";
    // The largest double takes a sign, 309 digits and a point, which leaves room for 89 decimals.
    // A number that does not fit gives an empty text.
    char buf[400];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals < 0 ? 0 : Decimals);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string();
}

std::string THEIKOUdToString(const THEIKOUd& P) {
    return "THEIKOUd…L1=" + FixedText(P.l1, 6) + ", D1=" + FixedText(P.d1, 6) + ", L2=" + FixedText(P.l2, 6) +
           ", D2=" + FixedText(P.d2, 6);
}

std::string TSENKEIdDebug(const TSENKEId&) {
    return {};
}

} // namespace kel
