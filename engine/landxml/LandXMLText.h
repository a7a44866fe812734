#pragma once
// Text helpers of the LandXML code: ASCII case-insensitive comparison,
// strict integers, and the number lists of coordinate texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

bool SameAscii(std::string_view A, std::string_view B) noexcept;
// The whole text as a decimal Int32 (optional sign); false otherwise.
bool ParseInt32(std::string_view Text, int32_t& Value) noexcept;
// Space and \t \n \v \f \r (9 to 13): none above ' '.
inline bool IsWordSpace(char c) {
    return c == ' ' || unsigned(c - '\t') <= 4;
}
// Calls F for each run of non-white-space characters.
template <class F> void ForEachWord(std::string_view Text, F&& f) {
    size_t i = 0;
    const size_t n = Text.size();
    auto white = IsWordSpace;
    while (i < n) {
        while (i < n && white(Text[i]))
            ++i;
        size_t s = i;
        while (i < n && !white(Text[i]))
            ++i;
        if (i > s)
            f(Text.substr(s, i - s));
    }
}
// The number of a word of a coordinate text: 0 when it is no number.
double WordToDouble(std::string_view Word) noexcept;
// The word starting at P (not white space) of a text ending at End read in
// one pass: its value as WordToDouble, or ParseInt32 (0 when that fails),
// gives it; returns the word's end.
const char* ReadDoubleWord(const char* P, const char* End, double& Value) noexcept;
const char* ReadInt32Word(const char* P, const char* End, int32_t& Value) noexcept;
// Up to Max words of the text [Begin, End) past white space, each as
// ReadDoubleWord (ReadInt32Word) reads it; returns how many were read.
// Plain numbers of at most eight digits a part are read eight bytes at a
// time. For doubles, bit k of Short is set when word k was a plain decimal
// of at most seven whole and eight decimal digits: rounding such a value to
// eight decimals leaves it as it is.
int ReadDoubleWords(const char* Begin, const char* End, double* Values, int Max, unsigned& Short) noexcept;
int ReadInt32Words(const char* Begin, const char* End, int32_t* Values, int Max) noexcept;

} // namespace kel
