#include "core/values/DecimalRound.h"

#include "core/base/DecimalDigits.h"
#include "core/values/StaText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kel {

namespace {

double ThroughText(double v, int N) {
    const std::string t = FloatToStrDec(v, N);
    double r = v;
    std::from_chars(t.data(), t.data() + t.size(), r);
    return r == 0 ? 0.0 : r;
}

} // namespace

double RoundDecText(double v, int N) {
    if (!std::isfinite(v))
        return v;
    // A zero of either sign is the text "0.0…0", read back as +0.
    if (v == 0)
        return 0.0;
    double r;
    if (RoundHalfAwayExact(v, N, r))
        return r;
    return ThroughText(v, N);
}

} // namespace kel
