#pragma once
// Texts of the survey files in the system code page, with a direct path
// for plain ASCII (the same bytes in every code page), so that files of
// many short names read and write without a conversion per name.
#include "core/base/Stream.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kel::roaddata {

inline bool IsAsciiText(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// The stream helpers' ANSI string: UInt32 byte count and the bytes.
inline std::string ReadAnsiText(TStream& S) {
    const AnsiString a = ReadAnsiString(S);
    return IsAsciiText(a.view()) ? std::string(a.view()) : FromAnsi(a);
}

inline void WriteAnsiText(TStream& S, const std::string& s) {
    if (!IsAsciiText(s)) {
        WriteString(S, s);
        return;
    }
    WriteValue(S, static_cast<uint32_t>(s.size()));
    if (!s.empty())
        S.WriteBuffer(s.data(), int64_t(s.size()));
}

// A fixed zero-terminated field of width bytes.
inline std::string FixedFieldText(const char* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    const std::string_view v(field, n);
    return IsAsciiText(v) ? std::string(v) : FieldText(field, width);
}

inline void SetFixedFieldText(char* field, size_t width, const std::string& s) {
    if (!IsAsciiText(s)) {
        SetFieldText(field, width, s);
        return;
    }
    std::memset(field, 0, width);
    std::memcpy(field, s.data(), std::min(s.size(), width - 1));
}

} // namespace kel::roaddata
