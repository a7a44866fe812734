#include "engine/landxml/LandXMLText.h"

#include <charconv>
#include <cmath>

namespace kel {

bool SameAscii(std::string_view A, std::string_view B) noexcept {
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i) {
        char a = A[i], b = B[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool ParseInt32(std::string_view Text, int32_t& Value) noexcept {
    // The standard integer parser's rules after one optional '+': an
    // optional '-', then decimal digits only (leading zeros allowed), in range.
    size_t i = 0;
    const size_t n = Text.size();
    if (i < n && Text[i] == '+')
        ++i;
    bool neg = false;
    if (i < n && Text[i] == '-') {
        neg = true;
        ++i;
    }
    if (i == n)
        return false;
    const uint64_t limit = neg ? uint64_t(2147483648u) : uint64_t(2147483647u);
    uint64_t v = 0;
    for (; i < n; ++i) {
        const unsigned d = unsigned(static_cast<unsigned char>(Text[i])) - '0';
        if (d > 9)
            return false;
        v = v * 10 + d;
        if (v > limit)
            return false;
    }
    Value = neg ? int32_t(-int64_t(v)) : int32_t(v);
    return true;
}

namespace {

// A plain decimal ("-12.345"): its digits as a whole number below 2^53
// and at most 22 decimals are exact doubles, so their quotient is the
// correctly rounded value, as the standard parser gives it. False for any
// other form.
bool PlainDecimal(std::string_view W, double& Value) noexcept {
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t i = 0;
    const size_t n = W.size();
    const bool neg = i < n && W[i] == '-';
    if (neg)
        ++i;
    uint64_t m = 0;
    size_t digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = W[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        const unsigned d = unsigned(static_cast<unsigned char>(c)) - '0';
        if (d > 9)
            return false;
        m = m * 10 + d;
        if (m >= (uint64_t(1) << 53))
            return false;
        ++digits;
        decimals += point ? 1 : 0;
    }
    if (digits == 0 || decimals > 22)
        return false;
    const double v = double(m) / kPow10[decimals];
    Value = neg ? -v : v;
    return true;
}

} // namespace

double WordToDouble(std::string_view Word) noexcept {
    if (!Word.empty() && Word.front() == '+')
        Word.remove_prefix(1);
    double v = 0;
    if (PlainDecimal(Word, v))
        return v;
    auto [p, ec] = std::from_chars(Word.data(), Word.data() + Word.size(), v);
    if (ec != std::errc() || p != Word.data() + Word.size() || !std::isfinite(v))
        return 0;
    return v;
}

const char* ReadDoubleWord(const char* P, const char* End, double& Value) noexcept {
    // Up to 15 digits with a point: a whole number below 2^53 over an
    // exact power of ten, the correctly rounded value; any other word as
    // a whole.
    static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = P;
    if (q < End && *q == '+')
        ++q;
    const bool neg = q < End && *q == '-';
    if (neg)
        ++q;
    uint64_t m = 0;
    const char* d = q;
    while (q < End && unsigned(*q - '0') <= 9)
        m = m * 10 + unsigned(*q++ - '0');
    size_t digits = size_t(q - d), decimals = 0;
    if (q < End && *q == '.') {
        const char* f = ++q;
        while (q < End && unsigned(*q - '0') <= 9)
            m = m * 10 + unsigned(*q++ - '0');
        decimals = size_t(q - f);
        digits += decimals;
    }
    if ((q == End || IsWordSpace(*q)) && digits > 0 && digits <= 15) {
        const double v = double(m) / kPow10[decimals];
        Value = neg ? -v : v;
        return q;
    }
    while (q < End && !IsWordSpace(*q))
        ++q;
    Value = WordToDouble(std::string_view(P, size_t(q - P)));
    return q;
}

const char* ReadInt32Word(const char* P, const char* End, int32_t& Value) noexcept {
    // Plain digits first (at most 9: no overflow); any other word as a whole.
    const char* q = P;
    uint32_t v = 0;
    while (q < End && q - P < 9 && unsigned(*q - '0') <= 9)
        v = v * 10 + unsigned(*q++ - '0');
    if (q > P && (q == End || IsWordSpace(*q))) {
        Value = int32_t(v);
        return q;
    }
    while (q < End && !IsWordSpace(*q))
        ++q;
    int32_t x = 0;
    Value = ParseInt32(std::string_view(P, size_t(q - P)), x) ? x : 0;
    return q;
}

} // namespace kel
