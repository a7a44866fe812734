#pragma once
// Small value helpers: splitting delimited text with quoting, trimming
// control characters, copying text into fixed ANSI record fields, byte-order
// reversal, number-array and memory-stream comparison, in-place array edits,
// and the list of double-byte characters that must not appear in names
// written to drawing exchange files.
#include "platform/sys/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kel {

class TMemoryStream;

// Fields of text separated by any of `delimiters`; a field starting with
// `quote` runs to the matching quote (a doubled quote stands for one).
// Characters 1 to 32 around fields are skipped; consecutive delimiters give
// empty fields; a delimiter at the very end gives no trailing empty field.
// Works on UTF-8 text (delimiters and quote are ASCII, which UTF-8 never
// uses inside a character). Code-page bytes must be converted first: a
// trail byte of a double-byte character may equal an ASCII delimiter.
void SplitDelimited(const std::function<void(const std::string& field)>& callback, std::string_view text,
                    std::string_view delimiters, char quote);
// Clears the list and adds the fields.
void SetDelimitedStrings(std::vector<std::string>& list, std::string_view text, std::string_view delimiters,
                         char quote);
void SplitToArray(std::vector<std::string>& array, std::string_view text, std::string_view delimiters,
                  char quote);

// Remove characters 1 to 32 (control characters and the blank, not the zero
// character) from the start, the end or both.
std::string TrimCtlLeft(std::string_view s);
std::string TrimCtlRight(std::string_view s);
std::string TrimCtl(std::string_view s);
std::u16string TrimCtlLeft(std::u16string_view s);
std::u16string TrimCtlRight(std::u16string_view s);
std::u16string TrimCtl(std::u16string_view s);

// UTF-8 text converted to the system code page and copied with a
// terminating zero into buffer (bufferSize bytes in all, so at most
// bufferSize - 1 text bytes; never half of a double-byte character). Returns
// buffer. A bufferSize of 0 writes nothing.
char* StrPLCopyAnsi(char* buffer, size_t bufferSize, std::string_view utf8);
// The same with at most maxLen text bytes (and within bufferSize).
char* StrPLCopyAnsi(char* buffer, size_t bufferSize, std::string_view utf8, size_t maxLen);
// Into a fixed record field.
template <size_t N> char* StrPCopyAnsi(char (&field)[N], std::string_view utf8) {
    return StrPLCopyAnsi(field, N, utf8);
}

constexpr uint16_t SwapBytes16(uint16_t v) noexcept {
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
constexpr uint32_t SwapBytes32(uint32_t v) noexcept {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}
constexpr uint64_t SwapBytes64(uint64_t v) noexcept {
    return (static_cast<uint64_t>(SwapBytes32(static_cast<uint32_t>(v))) << 32) |
           SwapBytes32(static_cast<uint32_t>(v >> 32));
}

// count copies of value at dest when count > 0.
void FillDWord(uint32_t* dest, int64_t count, uint32_t value);
// Same length and every pair differing by strictly less than tolerance.
bool SameDoubleArrays(const std::vector<double>& a, const std::vector<double>& b, double tolerance);
// Removes the element at index (ERangeError when out of range).
void DeleteDoubleAt(std::vector<double>& a, size_t index);
// Inserts a 0 at index; an empty array becomes {0} whatever the index.
// An index past the end of a non-empty array raises ERangeError.
void InsertZeroWord(std::vector<uint16_t>& a, size_t index);
// Same size and the same bytes.
bool SameMemoryStream(const TMemoryStream& a, const TMemoryStream& b);

// Text with each \\ / : * ? " < > | replaced by '_' (a name part that any file
// system accepts).
std::string ToValidFileName(std::string_view Text);

// Characters (single- or double-byte in the system code page) that must
// not appear in layer and block names of exchange files.
class TUnuseStringList {
public:
    // Adds the character when absent; returns its index (the existing one
    // when present).
    int32_t Add(const AnsiString& s);
    // Index of the entry equal to s (converted texts compared ignoring ASCII
    // case), -1 when absent.
    int32_t IndexOf(const AnsiString& s) const;
    // The same for UTF-8 text.
    int32_t IndexOfText(std::string_view utf8) const;
    int32_t Count() const noexcept { return static_cast<int32_t>(FData.size()); }
    const AnsiString& operator[](size_t i) const { return FData.at(i); }
    const std::vector<AnsiString>& Data() const noexcept { return FData; }
    // Adds each character of a code-page-932 byte string: a lead byte and its
    // trail byte form one entry, any other byte a one-byte entry.
    void AddChars(const AnsiString& chars);
    void Clear();

private:
    std::vector<AnsiString> FData;
    std::unordered_map<std::string, int32_t> FIndex; // folded UTF-8 -> index
};

// The shared list, filled on first use with the 378 unusable characters:
// the full-width space first, then the blank, then the symbol, Greek,
// Cyrillic, box-drawing, NEC-special and IBM-extension rows.
const TUnuseStringList& UnuseStringList();

} // namespace kel
