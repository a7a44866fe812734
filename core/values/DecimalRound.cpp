#include "core/values/DecimalRound.h"

#include "core/values/StaText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace kel {

namespace {

constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kIPow10[16] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000};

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
    const double a = std::fabs(v);
    // Integer digits E of the value: 10^(E-1) <= a < 10^E, for 1 <= a < 1e15.
    if (!(a >= 1.0 && a < 1e15) || N < 0 || N > 15)
        return ThroughText(v, N);
    // From the binary exponent: 2^(b-1) <= a < 2^b gives E within one.
    int b = 0;
    std::frexp(a, &b);
    int E = std::max(1, static_cast<int>((b - 1) * 0.30102999566398120) + 1);
    while (E > 1 && a < kPow10[E - 1])
        --E;
    while (E < 15 && a >= kPow10[E])
        ++E;
    const int D = 15 - E; // decimals of the 15 significant digits
    // M = a * 10^D to the nearest integer, from the exact product p + e.
    const double s = kPow10[D];
    const double p = a * s;
    const double e = std::fma(a, s, -p);
    const double f = std::floor(p);
    const double t = (p - f - 0.5) + e;
    if (t == 0)
        return ThroughText(v, N); // a tie at the 15th digit
    const auto M = static_cast<std::int64_t>(t > 0 ? f + 1 : f);
    if (M < kIPow10[14] || M > kIPow10[15])
        return ThroughText(v, N);
    double r = 0;
    if (D <= N) {
        r = static_cast<double>(M) / s;
    } else {
        const std::int64_t P = kIPow10[D - N];
        std::int64_t q = M / P;
        if (2 * (M % P) >= P)
            ++q;
        r = static_cast<double>(q) / kPow10[N];
    }
    if (r == 0)
        return 0.0;
    return v < 0 ? -r : r;
}

} // namespace kel
