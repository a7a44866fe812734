#pragma once
// Decimal digit records for the engine base: a Double as at most 15
// significant decimal digits, rounded on those digits (not on the binary
// value) and turned into text or back into a Double. Locale-independent.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace kel::internal {

// Value = 0.d1 d2 ... dn x 10^Exponent, negated when Negative.
struct TDecimalRec {
    std::string Digits; // '0'..'9'; empty for zero, NaN and infinities
    int Exponent = 0;
    bool Negative = false;
};

// The value's 15 significant digits (correctly rounded), trailing zeros dropped.
inline TDecimalRec DoubleToDecimal(double v) {
    TDecimalRec r;
    if (!std::isfinite(v) || v == 0.0)
        return r;
    r.Negative = std::signbit(v);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    // s = d.dddddddddddddde[+-]x
    auto ePos = s.find('e');
    int exp10 = 0;
    std::from_chars(s.data() + ePos + 1 + (s[ePos + 1] == '+' ? 1 : 0), s.data() + s.size(), exp10);
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (s[i] != '.')
            digits.push_back(s[i]);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    r.Digits = digits;
    r.Exponent = exp10 + 1;
    return r;
}

// Rounding modes: 0 half away from zero, 1 toward +inf, 2 toward -inf, 3 toward zero.
inline void DecimalRound(TDecimalRec& r, int mode, int decimals) {
    enum Kind { Half, Up, Down };
    Kind kind;
    switch (mode) {
    case 1: kind = r.Negative ? Down : Up; break;
    case 2: kind = r.Negative ? Up : Down; break;
    case 3: kind = Down; break;
    default: kind = Half; break;
    }
    const int count = static_cast<int>(r.Digits.size());
    const long long iLong = static_cast<long long>(decimals) + r.Exponent;
    if (iLong >= count)
        return;
    if (iLong < 0) {
        bool nonZero = r.Digits.find_first_not_of('0') != std::string::npos;
        if (kind == Up && nonZero) {
            r.Digits = std::string(static_cast<size_t>(decimals), '0') + "1";
            r.Exponent = 1;
        } else {
            r.Digits = std::string(static_cast<size_t>(decimals) + 1, '0');
            r.Exponent = 1;
            r.Negative = false;
        }
        return;
    }
    const int i = static_cast<int>(iLong);
    bool roundUp = false;
    if (kind == Half)
        roundUp = r.Digits[static_cast<size_t>(i)] >= '5';
    else if (kind == Up)
        roundUp = r.Digits.find_first_not_of('0', static_cast<size_t>(i)) != std::string::npos;
    r.Digits.resize(static_cast<size_t>(i));
    if (!roundUp)
        return;
    int k = i - 1;
    while (k >= 0) {
        char& d = r.Digits[static_cast<size_t>(k)];
        if (d == '9') {
            d = '0';
            --k;
        } else {
            ++d;
            break;
        }
    }
    if (k < 0) {
        r.Digits = "1";
        ++r.Exponent;
    }
}

inline bool DecimalIsZero(const TDecimalRec& r) { return r.Digits.find_first_not_of('0') == std::string::npos; }

// The record as text with exactly `decimals` decimals; a text of zero has no sign.
inline std::string DecimalToText(const TDecimalRec& r, int decimals, bool plus) {
    const int e = r.Exponent;
    const int c = static_cast<int>(r.Digits.size());
    const size_t n = static_cast<size_t>(decimals > 0 ? decimals : 0);
    std::string t;
    if (c == 0) {
        t = "0";
        if (n > 0)
            t += "." + std::string(n, '0');
    } else if (e > 0 && e < c) {
        t = r.Digits.substr(0, static_cast<size_t>(e));
        if (n > 0) {
            std::string rest = r.Digits.substr(static_cast<size_t>(e));
            if (rest.size() < n)
                rest.resize(n, '0');
            t += "." + rest;
        }
    } else if (e > 0) {
        t = r.Digits + std::string(static_cast<size_t>(e - c), '0');
        if (n > 0)
            t += "." + std::string(n, '0');
    } else if (n > 0) {
        const size_t lead = static_cast<size_t>(-e);
        if (lead >= n) {
            t = "0." + std::string(n, '0');
        } else {
            std::string frac = std::string(lead, '0') + r.Digits.substr(0, n - lead);
            frac.resize(n, '0');
            t = "0." + frac;
        }
    } else {
        t = "0";
    }
    if (t.find_first_not_of("0.") == std::string::npos)
        return t;
    if (r.Negative)
        return "-" + t;
    if (plus)
        return "+" + t;
    return t;
}

// The record read back as the nearest Double; no digits gives 0.
inline double DecimalToDouble(const TDecimalRec& r) {
    if (DecimalIsZero(r))
        return 0.0;
    std::string s = r.Digits + "e" + std::to_string(r.Exponent - static_cast<int>(r.Digits.size()));
    double v = 0.0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc())
        v = (res.ec == std::errc::result_out_of_range && r.Exponent > 0) ? HUGE_VAL : 0.0;
    return r.Negative ? -v : v;
}

inline double RoundOnDigits(double v, int mode, int decimals) {
    TDecimalRec r = DoubleToDecimal(v);
    DecimalRound(r, mode, decimals);
    return DecimalToDouble(r);
}

} // namespace kel::internal
