#pragma once
// What the DWG readers of every release share (DwgRead.cpp, DwgOld.cpp,
// and the reading side of DwgBits.h and DwgFields.h): the error of a
// damaged file and numbers in the form of the DXF groups they give.
#include "platform/dwgfile/DwgRead.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace kel::dwgfile::readcommon {

[[noreturn]] inline void Fail(const std::string& what) {
    throw EDwgReadError("DWG: " + what);
}

// Little-endian words of a file's n bytes b at a place; a place beyond them
// is a file cut short.
inline uint32_t RL(const uint8_t* b, size_t n, size_t at) {
    if (at > n || n - at < 4)
        Fail("ファイルが途中で切れています");
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}
inline uint16_t RS(const uint8_t* b, size_t n, size_t at) {
    if (at > n || n - at < 2)
        Fail("ファイルが途中で切れています");
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// A number as the shortest decimal text that reads back to it; a value
// that is not finite as 0.
inline std::string Num(double v) {
    if (!std::isfinite(v))
        v = 0;
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// A handle as upper-case hexadecimal, the form of group 5.
inline std::string Hex(uint64_t v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v, 16);
    std::string s(b, r.ptr);
    for (char& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

inline double Deg(double rad) {
    return rad * 180 / 3.14159265358979323846;
}

} // namespace kel::dwgfile::readcommon
