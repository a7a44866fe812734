#pragma once
// The one place where text changes encoding: UTF-8 (the program's text),
// the system code page (kel::AnsiString, code page 932 by default), UTF-16
// (files and interfaces that count 16-bit units), and any code page iconv
// knows by name (XML documents, imported files).
#include "platform/sys/AnsiString.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace kel {

// The system code page, a process setting (default 932). Code pages are
// given by their Windows numbers; IconvName maps them to iconv's names.
int SystemCodePage() noexcept;
void SetSystemCodePage(int codePage);
// iconv's name of a Windows code page number ("CP932" for 932, "UTF-8" for
// 65001, ...); empty when the number is not known.
std::string IconvName(int codePage);

// UTF-8 text to system code-page bytes. A character the code page cannot
// hold becomes "?" and sets *lossy (when given) to true.
AnsiString ToAnsi(std::string_view utf8, bool* lossy = nullptr);
// System code-page bytes to UTF-8. A byte sequence that is not valid in the
// code page becomes "?" and sets *lossy.
std::string FromAnsi(std::string_view ansiBytes, bool* lossy = nullptr);
inline std::string FromAnsi(const AnsiString& s, bool* lossy = nullptr) {
    return FromAnsi(s.view(), lossy);
}

// File names handed to the code-page C entries, as the UTF-8 paths the
// program works with. A name the code page cannot spell raises
// EConvertError (the entry's boundary keeps it as the last error), so that
// an entry fails instead of reading or writing a file whose name has "?"
// in place of what was lost. A null name gives an empty path.
// AnsiFileName: code-page bytes; a byte sequence not valid in the code page.
std::string AnsiFileName(const char* name);
// WideFileNameViaAnsi: a UTF-16 name of an entry that takes its names through
// the code page; a character the code page cannot hold.
std::string WideFileNameViaAnsi(const char16_t* name);
// Why a UTF-8 path cannot go through the code page ("ファイル名、フォルダー名に
// 環境依存文字が含まれています : " and the path); empty when it can.
std::string UnspellableFileNameProblem(std::string_view utf8);

// Bytes of one code page to another, by iconv names. Unconvertible input
// becomes "?" (or U+FFFD into UTF-8/16 targets is not used: always "?") and
// sets *lossy. Throws EConvertError for an encoding name iconv does not know.
std::string ConvertEncoding(std::string_view bytes, const std::string& from, const std::string& to,
                            bool* lossy = nullptr);

// UTF-8 and UTF-16 (host order code units). Invalid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// UTF-8 text as the text type a caller asked for: UTF-8 itself, system
// code-page bytes (kel::AnsiString) or UTF-16.
template <class Str> Str FromUtf8As(std::string utf8) {
    if constexpr (std::is_same_v<Str, AnsiString>)
        return ToAnsi(utf8);
    else if constexpr (std::is_same_v<Str, std::u16string>)
        return Utf8ToUtf16(utf8);
    else
        return utf8;
}

// Code point steps of the two conversions above, for code that walks text
// itself. NextUtf8CodePoint decodes the sequence at utf8[pos] (pos below
// utf8.size()) and moves pos past it; a byte that does not start a valid
// sequence (stray continuation byte, cut-off, overlong, surrogate or beyond
// U+10FFFF) gives U+FFFD and moves pos by one byte.
char32_t NextUtf8CodePoint(std::string_view utf8, size_t& pos) noexcept;
// Appends cp as UTF-8; a surrogate or a value beyond U+10FFFF appends U+FFFD.
void AppendUtf8CodePoint(std::string& out, char32_t cp);
// The code point at utf16[pos] (pos below utf16.size()), pos moved past it: a
// surrogate pair gives its supplementary code point, any other unit (a lone
// surrogate too) itself.
char32_t NextUtf16CodePoint(std::u16string_view utf16, size_t& pos) noexcept;

// Length in bytes of the code-page-932 character starting with lead byte b
// (1 or 2).
inline int Cp932CharLength(unsigned char b) noexcept {
    return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
}
// True when b is a lead byte of the current system code page's double-byte characters.
bool IsAnsiLeadByte(unsigned char b) noexcept;

// Length of the longest prefix of system code-page bytes s of at most maxLen
// bytes that ends on a character boundary (a lead byte at the very end counts
// as one character).
size_t AnsiPrefixLength(std::string_view s, size_t maxLen) noexcept;

} // namespace kel
