#pragma once
// The text of a number in a DXF file by the rule itself, written apart from
// the writer: fixed notation with 15 - (integer digits) decimals (6 for a
// value below 1e9 that they give exactly), trailing zeros trimmed to one
// decimal, no sign on a zero; and the values the writer
// is checked on: values of few decimals (coordinates of drawings), ties of
// the rounding, the ends of the short notation, random and negative ones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kel::testing {

inline std::string DxfNumberByTheRule(double x) {
    char b[512];
    const double a = std::fabs(x);
    int n = 1;
    for (double t = std::round(a); t >= 10; t /= 10)
        ++n;
    int d = std::max(0, 15 - n);
    // Below 1e9 a value that its text of 6 decimals reads back as keeps
    // them (from 999999999.5 on that is one more than 15 - n).
    std::snprintf(b, sizeof b, "%.6f", x);
    if (a < 1e9 && std::strtod(b, nullptr) == x)
        d = 6;
    std::snprintf(b, sizeof b, "%.*f", d, x);
    std::string s = b;
    const size_t dot = s.find('.');
    if (dot != std::string::npos)
        while (s.size() > dot + 2 && s.back() == '0')
            s.pop_back();
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

inline std::vector<double> DxfNumberCases() {
    std::vector<double> values;
    for (int i = -3000; i <= 3000; ++i) {
        values.push_back(i * 1.25);
        values.push_back(i * 0.75);
        values.push_back(i * 0.1);
        values.push_back(i / 8.0);
        values.push_back(i * 0.001 + 0.0005);
        values.push_back(i * 123456.789);
        values.push_back(i * 1e-7);
        values.push_back(i * 1.1e12 + 0.25); // up to 16 integer digits
        // Halves at each count of decimals (ties of the rounding to the
        // fewest decimals) and values at the end of the short notation.
        values.push_back(i * 0.5);
        values.push_back(i * 0.05 + 0.025);
        values.push_back(i * 5e-6 + 5e-7);
        values.push_back(999999999.4 - i * 1e-6);
        values.push_back(1e9 + i * 0.5);
        values.push_back(i * 333333.3333335);
    }
    values.push_back(-0.0);
    values.push_back(4503599627370496.0);
    values.push_back(0.9999995);
    values.push_back(0.0000005);
    uint64_t seed = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const double u = double(seed >> 11) / double(1ull << 53);
        values.push_back((u - 0.5) * std::pow(10.0, double(i % 14) - 4));
    }
    // Decimals of 0 to 7 places up to 1e9 (the short notation's range and
    // beyond it), with their neighbouring doubles, which read back as
    // other numbers.
    for (int i = 0; i < 60000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const int k = i % 8;
        const double digits = double(seed % 1000000000000000ull) / std::pow(10.0, double(i / 8 % 8));
        const double v = std::trunc(digits) / std::pow(10.0, k) * (i % 3 == 0 ? -1 : 1);
        values.push_back(v);
        values.push_back(std::nextafter(v, 1e300));
        values.push_back(std::nextafter(v, -1e300));
    }
    // Exact ties at the last decimal written for every count of decimals d
    // (odd multiples of 2^-(d + 1) with 15 - d integer digits), and their
    // neighbouring doubles, whose products with 10^d may round to the tie.
    for (int d = 0; d <= 14; ++d)
        for (int j = 1; j < 40; j += 2) {
            const double t = std::pow(10.0, 14 - d) + std::ldexp(double(j), -(d + 1));
            for (const double v : {t, -t, std::nextafter(t, 1e300), std::nextafter(t, 0.0)}) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    return values;
}

} // namespace kel::testing
