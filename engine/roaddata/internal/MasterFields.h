#pragma once
// Helpers of the master and running-speed units: fixed ANSI fields with a
// byte limit, shortest number texts and counted reads checked against the
// bytes left.
#include "core/base/Stream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kel::roaddata {

// Zero-fills the width bytes of the field and stores the text in the code
// page, cut on a character boundary to at most maxBytes bytes.
void StoreAnsiField(char* field, size_t width, std::string_view utf8, size_t maxBytes);
// The shortest decimal text that reads back as the value ("11", "7.5").
std::string ShortestNumberText(double v);
// The string form of the typed streams (UInt32 byte count, code-page
// bytes), with plain ASCII texts passed without conversion.
std::string ReadAnsiText(TStream& S);
void WriteAnsiText(TStream& S, const std::string& Text);
// Builds the whole image with Writer and saves it through a temporary
// beside FileName; false when building or saving failed.
bool SaveBuiltImage(const std::string& FileName, const std::function<void(TStream&)>& Writer) noexcept;
// Raises EReadError unless count items of itemSize bytes can still be read.
void CheckCount(TStream& S, int64_t count, int64_t itemSize);

} // namespace kel::roaddata
