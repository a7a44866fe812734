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

double WordToDouble(std::string_view Word) noexcept {
    if (!Word.empty() && Word.front() == '+')
        Word.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(Word.data(), Word.data() + Word.size(), v);
    if (ec != std::errc() || p != Word.data() + Word.size() || !std::isfinite(v))
        return 0;
    return v;
}

} // namespace kel
