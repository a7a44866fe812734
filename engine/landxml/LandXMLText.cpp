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
    if (!Text.empty() && Text.front() == '+')
        Text.remove_prefix(1);
    if (Text.empty())
        return false;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    if (ec != std::errc() || p != Text.data() + Text.size())
        return false;
    Value = v;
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
