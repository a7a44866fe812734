#pragma once
// The check that a document's bytes are UTF-8 before they are parsed.
#include <cstddef>
#include <string_view>

namespace kel::xmlutil {

// Offset of the first byte of text that does not start a valid UTF-8
// sequence (as kel::NextUtf8CodePoint decodes it: a stray continuation
// byte, a cut-off, overlong or surrogate sequence, or one beyond U+10FFFF),
// or std::string_view::npos when every byte is part of a valid sequence.
// Runs of ASCII are checked 16 bytes at a time; the decoder is asked only
// from a byte with its high bit set.
std::size_t FindInvalidUtf8(std::string_view text) noexcept;

// The same check while copying text into out (room for text.size() bytes),
// in one pass over the bytes: the parser is then given the copy to parse in
// place. InvalidAt is FindInvalidUtf8's offset; when it is npos the copy is
// whole and HasAmpersand tells whether text holds an '&'. Past an invalid
// byte nothing more is copied.
struct TUtf8Copy {
    std::size_t InvalidAt;
    bool HasAmpersand;
};
TUtf8Copy CopyCheckedUtf8(std::string_view text, char* out) noexcept;
// The same verdict without a copy, for text the parser is given as it lies.
TUtf8Copy CheckUtf8(std::string_view text) noexcept;

// The same verdict, one character at a time through kel::NextUtf8CodePoint.
std::size_t FindInvalidUtf8PerChar(std::string_view text) noexcept;

} // namespace kel::xmlutil
