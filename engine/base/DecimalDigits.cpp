#include "engine/base/DecimalDigits.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kel {
namespace {

bool AllZeroDigits(const TDecimalRec& r) { return r.Digits.find_first_not_of('0') == std::string::npos; }

} // namespace

TDecimalRec DoubleToDecimal(double value, int significantDigits) {
    TDecimalRec r;
    if (!std::isfinite(value) || value == 0.0)
        return r;
    r.Negative = value < 0;
    const int precision = std::clamp(significantDigits, 1, 40) - 1;
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision);
    // d.dddddddddddddde[+-]x
    const std::string s(buf, res.ptr);
    const auto ePos = s.find('e');
    int exp10 = 0;
    const char* ep = s.data() + ePos + 1;
    if (*ep == '+')
        ++ep;
    std::from_chars(ep, s.data() + s.size(), exp10);
    for (size_t i = 0; i < ePos; ++i)
        if (s[i] != '.')
            r.Digits.push_back(s[i]);
    while (!r.Digits.empty() && r.Digits.back() == '0')
        r.Digits.pop_back();
    r.Exponent = static_cast<int16_t>(exp10 + 1);
    return r;
}

void DecimalRound(TDecimalRec& r, int mode, int N) {
    enum Kind { Half, Up, Down };
    Kind kind = Half;
    if (mode == 1)
        kind = r.Negative ? Down : Up;
    else if (mode == 2)
        kind = r.Negative ? Up : Down;
    else if (mode == 3)
        kind = Down;
    if (N < 0)
        N = 0;
    // Index of the first digit to drop; 64-bit so that any N is safe. Only a
    // position before the first digit (N below -Exponent, so N < 400) builds
    // new digits, which keeps every allocation small.
    const int count = static_cast<int>(r.Digits.size());
    const long long iLong = static_cast<long long>(N) + r.Exponent;
    if (iLong >= count)
        return;
    if (iLong < 0) {
        const bool nonZero = !AllZeroDigits(r);
        if (kind == Up && nonZero) {
            r.Digits = std::string(static_cast<size_t>(N), '0') + "1";
        } else {
            r.Digits = std::string(static_cast<size_t>(N) + 1, '0');
            r.Negative = false;
        }
        r.Exponent = 1;
        return;
    }
    const int i = static_cast<int>(iLong);
    bool up = false;
    if (kind == Half)
        up = r.Digits[static_cast<size_t>(i)] >= '5';
    else if (kind == Up)
        up = r.Digits.find_first_not_of('0', static_cast<size_t>(i)) != std::string::npos;
    r.Digits.resize(static_cast<size_t>(i));
    if (!up)
        return;
    int k = i - 1;
    for (; k >= 0; --k) {
        char& d = r.Digits[static_cast<size_t>(k)];
        if (d != '9') {
            ++d;
            break;
        }
        d = '0';
    }
    if (k < 0) {
        r.Digits = "1";
        ++r.Exponent;
    }
}

void DecimalFromDouble(TDecimalRec& rec, int mode, double value, int N) {
    rec = DoubleToDecimal(value);
    DecimalRound(rec, mode, N);
}

template <class Str>
Str DecimalToText(const TDecimalRec& r, int N, bool plus) {
    const int e = r.Exponent;
    const int c = static_cast<int>(r.Digits.size());
    const size_t n = static_cast<size_t>(N > 0 ? N : 0);
    std::string t;
    if (c == 0) {
        t = "0";
        if (n > 0)
            t += "." + std::string(n, '0');
    } else if (e > 0 && e < c) {
        t = r.Digits.substr(0, static_cast<size_t>(e));
        if (n > 0) {
            std::string rest = r.Digits.substr(static_cast<size_t>(e));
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
    if (t.find_first_not_of("0.") != std::string::npos) {
        if (r.Negative)
            t.insert(0, "-");
        else if (plus)
            t.insert(0, "+");
    }
    return FromUtf8As<Str>(std::move(t));
}

template std::string DecimalToText<std::string>(const TDecimalRec&, int, bool);
template AnsiString DecimalToText<AnsiString>(const TDecimalRec&, int, bool);
template std::u16string DecimalToText<std::u16string>(const TDecimalRec&, int, bool);

double DecimalToDouble(const TDecimalRec& r) {
    if (AllZeroDigits(r))
        return 0.0;
    const std::string s = r.Digits + "e" + std::to_string(r.Exponent - static_cast<int>(r.Digits.size()));
    double v = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc())
        v = (res.ec == std::errc::result_out_of_range && r.Exponent > 0) ? HUGE_VAL : 0.0;
    return r.Negative ? -v : v;
}

} // namespace kel
