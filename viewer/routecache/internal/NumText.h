#pragma once
// Locale-free fixed-decimal number texts of this module.
#include <charconv>
#include <cmath>
#include <string>

namespace kel::routecache {

// v with the given decimals, optionally with thousands separators.
inline std::string FixedText(double v, int decimals, bool thousands) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    if (!thousands)
        return s;
    size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
    size_t dot = s.find('.');
    if (dot == std::string::npos)
        dot = s.size();
    for (size_t i = dot; i > start + 3; i -= 3)
        s.insert(i - 3, ",");
    return s;
}

} // namespace kel::routecache
