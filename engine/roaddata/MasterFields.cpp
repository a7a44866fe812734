/*
 * Converts between UTF-8 text and the ANSI forms in fixed fields and streams, and guards stream
 * reads. Lengths and counts are tested against the bytes left before memory is allocated for them.
 */
#include "engine/roaddata/internal/MasterFields.h"

#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"

#include <charconv>
#include <cstring>

namespace kel::roaddata {

// Zeroes the whole field first, so no old bytes remain behind a shorter text. With maxBytes equal
// to width a full field has no terminating zero; width - 1 reserves one.
void StoreAnsiField(char* field, size_t width, std::string_view utf8, size_t maxBytes) {
    std::memset(field, 0, width);
    const AnsiString a = ToAnsi(utf8);
    if (maxBytes > width)
        maxBytes = width;
    const size_t n = AnsiPrefixLength(a.view(), maxBytes);
    std::memcpy(field, a.view().data(), n);
}

// Gives the fewest digits that read back as the same double: 0.1 gives "0.1". The longest such
// form fits in 64 characters.
std::string ShortestNumberText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}
} // namespace

std::string ReadAnsiText(TStream& S) {
    uint32_t n = 0;
    ReadValue(S, n);
    if (int64_t(n) > BytesLeft(S))
        throw EReadError("ストリームの読み込みエラー");
    std::string bytes(n, '\0');
    if (n > 0)
        S.ReadBuffer(bytes.data(), n);
    // ASCII bytes are the same in both encodings, so the conversion is skipped for them.
    return IsAscii(bytes) ? bytes : FromAnsi(bytes);
}

void WriteAnsiText(TStream& S, const std::string& Text) {
    if (!IsAscii(Text)) {
        WriteString(S, Text);
        return;
    }
    // Writes the form ReadAnsiText expects: a 32-bit length, then the bytes.
    WriteValue(S, uint32_t(Text.size()));
    if (!Text.empty())
        S.WriteBuffer(Text.data(), int64_t(Text.size()));
}

// The image is built in memory first, so a Writer that throws has not touched the file.
bool SaveBuiltImage(const std::string& FileName, const std::function<void(TStream&)>& Writer) noexcept {
    try {
        TMemoryStream m;
        Writer(m);
        return SaveImage(m, FileName);
    } catch (...) {
        return false;
    }
}

// Dividing avoids the overflow that count * itemSize could cause. With 10 bytes left and items of
// 4, a count of 2 passes and 3 throws.
void CheckCount(TStream& S, int64_t count, int64_t itemSize) {
    if (count < 0)
        throw EReadError("負の件数");
    if (itemSize > 0 && count > BytesLeft(S) / itemSize)
        throw EReadError("ストリームの読み込みエラー");
}

} // namespace kel::roaddata
