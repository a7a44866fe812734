#pragma once
// Helpers for text in the system code page (kel::AnsiString) that keep
// double-byte characters whole when text is cut, trimmed or searched, and
// the decoding of the control codes found in DXF texts.
#include "platform/sys/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// True when the system code page is the Japanese one (932): only then is the
// full-width space (81 40) a blank for TrimAnsiWideBlank.
bool AnsiWideBlankIsBlank() noexcept;

// Removes blanks at both ends: any single byte <= 32 and, when wideBlank,
// the full-width space. Characters are found by walking from the start, so
// the trail byte of a double-byte character is never taken for a blank.
AnsiString TrimAnsiWideBlank(const AnsiString& s, bool wideBlank);
inline AnsiString TrimAnsiWideBlank(const AnsiString& s) {
    return TrimAnsiWideBlank(s, AnsiWideBlankIsBlank());
}

// Copies at most maxLen bytes of source and terminates dest (which holds
// maxLen + 1 bytes); a double-byte character that would not fit whole is
// left out. Returns dest; a null source gives an empty dest.
char* StrLCopyMbcs(char* dest, const char* source, size_t maxLen);
char* StrLCopyMbcsStr(char* dest, const AnsiString& source, size_t maxLen);

// Shortens s to at most newLength bytes without cutting a double-byte
// character (negative counts as 0); a longer length pads with zero bytes.
void SetLengthMbcs(AnsiString& s, int64_t newLength);

// A new zero-terminated heap copy of source, or null for a null source.
std::unique_ptr<char[]> StrAllocCopyA(const char* source);
std::unique_ptr<char[]> StrAllocCopyA(const AnsiString& source);

// Every occurrence of find (matched at character starts) replaced by repl
// (null counts as empty); the search resumes after each replacement.
AnsiString StrReplaceAll(const AnsiString& s, const AnsiString& find, const AnsiString& repl);
// The same in a zero-terminated buffer of bufferSize bytes. Returns false,
// leaving the buffer unchanged, when the result would not fit. Nothing
// happens (true) when find is null or empty.
bool StrReplaceInPlace(char* buffer, size_t bufferSize, const char* find, const char* repl);

// Equal texts with ASCII letters compared without case; characters are
// walked so that trail bytes of double-byte characters are never folded.
bool SameTextAnsi(std::string_view a, std::string_view b) noexcept;
inline bool SameTextAnsi(const AnsiString& a, const AnsiString& b) noexcept {
    return SameTextAnsi(a.view(), b.view());
}

// Order of names with ASCII letters compared without case (other bytes as
// they are), for maps and sets keyed by names.
struct TAsciiCaseLess {
    bool operator()(std::string_view a, std::string_view b) const noexcept;
    using is_transparent = void;
};

// DXF control codes. UTF-8 text: every "\P" becomes CR LF.
std::string DxfLineBreaks(const std::string& s);
// The same for code-page text ("\P" matched at character starts).
AnsiString DxfLineBreaks(const AnsiString& s);
// Splits a dimension text at the first "\X" into the lines above and below
// the dimension line; without "\X" all of it goes above and the result is false.
bool SplitDxfTextAtX(std::vector<std::string>& above, std::vector<std::string>& below, const std::string& s);
// Decodes \U+XXXX and \M+nXXXX escapes, carets and the %% special codes.
AnsiString DecodeDxfText(const AnsiString& s);

} // namespace kel
