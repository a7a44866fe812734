#pragma once
// Percent-encoding of UTF-8 bytes for file addresses and trash records:
// everything but the unreserved characters (and '/' when kept) as %XX.
#include <string>
#include <string_view>

namespace kel::internal {

inline std::string PercentEncode(std::string_view s, bool KeepSlash) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || (KeepSlash && c == '/');
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace kel::internal
