#include "engine/landxml/LandXMLText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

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
    // Nine digits or fewer cannot leave the range: only longer texts test it.
    const uint64_t limit = neg ? uint64_t(2147483648u) : uint64_t(2147483647u);
    auto digits = [&](auto testRange) {
        uint64_t v = 0;
        for (; i < n; ++i) {
            const unsigned d = unsigned(static_cast<unsigned char>(Text[i])) - '0';
            if (d > 9)
                return false;
            v = v * 10 + d;
            if constexpr (decltype(testRange)::value)
                if (v > limit)
                    return false;
        }
        Value = neg ? int32_t(-int64_t(v)) : int32_t(v);
        return true;
    };
    return n - i > 9 ? digits(std::true_type{}) : digits(std::false_type{});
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

namespace {

// The eight bytes from Q on (Q < End) of the text [Begin, End), the first
// lowest, read without touching a byte outside the text: bytes past End
// read as 0.
inline uint64_t Load8(const char* Q, const char* Begin, const char* End) noexcept {
    uint64_t w = 0;
    const size_t left = size_t(End - Q);
    if (left >= 8) {
        std::memcpy(&w, Q, 8);
    } else if (End - Begin >= 8) {
        std::memcpy(&w, End - 8, 8);
        w >>= 8 * (8 - left);
    } else {
        std::memcpy(&w, Q, left);
    }
    return w;
}

// The decimal digits leading the eight bytes W (the first byte lowest):
// their count, 8 when all are digits, and their number in Value.
inline unsigned LeadingDigits(uint64_t W, uint32_t& Value) noexcept {
    // Digits become 0 to 9; any other byte gets its high bit in the sum or
    // has it already. A carry out of a byte only follows a non-digit.
    const uint64_t x = W ^ 0x3030303030303030ull;
    const uint64_t other = ((x + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
    const unsigned n = other ? unsigned(std::countr_zero(other)) >> 3 : 8;
    if (n == 0) {
        Value = 0;
        return 0;
    }
    // The digits to the top, zeros (leading zero digits) below them; then
    // pairs, fours and the eight combined.
    uint64_t d = x << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    d = ((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    Value = uint32_t(d);
    return n;
}

// ReadDoubleWord's plain decimals of at most eight digits a part, eight
// bytes a step: the same whole number over the same power of ten. False
// (nothing set) for any other word.
inline bool FastDoubleWord(const char* P, const char* Begin, const char* End, double& Value,
                           const char*& Next, bool& Short) noexcept {
    static constexpr uint64_t kScale[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    static constexpr double kPow10[9] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const char* q = P;
    if (*q == '+')
        ++q;
    const bool neg = q < End && *q == '-';
    if (neg)
        ++q;
    if (q >= End)
        return false;
    uint32_t whole = 0, frac = 0;
    const unsigned nw = LeadingDigits(Load8(q, Begin, End), whole);
    q += nw;
    unsigned nf = 0;
    if (q < End && *q == '.' && ++q < End) {
        nf = LeadingDigits(Load8(q, Begin, End), frac);
        q += nf;
    }
    // A ninth digit of a part is no space: the word is read as a whole.
    if (nw + nf == 0 || nw + nf > 15 || (q < End && !IsWordSpace(*q)))
        return false;
    const double v = double(uint64_t(whole) * kScale[nf] + frac) / kPow10[nf];
    Value = neg ? -v : v;
    Next = q;
    Short = nw <= 7;
    return true;
}

inline bool FastInt32Word(const char* P, const char* Begin, const char* End, int32_t& Value,
                          const char*& Next) noexcept {
    uint32_t v = 0;
    const unsigned n = LeadingDigits(Load8(P, Begin, End), v);
    const char* q = P + n;
    if (n == 0 || (q < End && !IsWordSpace(*q)))
        return false;
    Value = int32_t(v);
    Next = q;
    return true;
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

} // namespace

namespace {

// Read(t, k) reads word k starting at t and returns its end, for the first
// Max words of the text past white space; the number of words read.
template <class F> int ReadWords(const char* Begin, const char* End, int Max, F&& Read) {
    const char* t = Begin;
    int k = 0;
    while (k < Max) {
        while (t < End && IsWordSpace(*t))
            ++t;
        if (t == End)
            break;
        t = Read(t, k++);
    }
    return k;
}

} // namespace

int ReadDoubleWords(const char* Begin, const char* End, double* Values, int Max, unsigned& Short) noexcept {
    Short = 0;
    return ReadWords(Begin, End, Max, [&](const char* t, int k) {
        bool s = false;
        if (!kLittleEndian || !FastDoubleWord(t, Begin, End, Values[k], t, s))
            t = ReadDoubleWord(t, End, Values[k]);
        Short |= unsigned(s) << k;
        return t;
    });
}

int ReadInt32Words(const char* Begin, const char* End, int32_t* Values, int Max) noexcept {
    return ReadWords(Begin, End, Max, [&](const char* t, int k) {
        if (!kLittleEndian || !FastInt32Word(t, Begin, End, Values[k], t))
            t = ReadInt32Word(t, End, Values[k]);
        return t;
    });
}

} // namespace kel
