/*
 * Splits and trims text, copies it into fixed ANSI buffers, edits small arrays and keeps a list of
 * characters with a lookup by text. The splitting functions all end in SplitDelimited, which hands
 * over one field at a time through a callback. TUnuseStringList holds the entries in order next to
 * a map from folded UTF-8 text to position, and both must change together. UnuseStringList builds
 * one constant list on first use and returns that same object afterwards.
 */
#include "core/base/TextHelpers.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Zero is left out on purpose, so an embedded zero character stops trimming and is kept.
template <class C> bool IsCtl(C c) {
    return c >= 1 && c <= 32;
}

template <class Str, class View> Str TrimLeftT(View s) {
    size_t i = 0;
    while (i < s.size() && IsCtl(s[i]))
        ++i;
    // i is at most s.size() here, so substr cannot throw; text made only of blanks gives an empty
    // string.
    return Str(s.substr(i));
}

template <class Str, class View> Str TrimRightT(View s) {
    size_t n = s.size();
    while (n > 0 && IsCtl(s[n - 1]))
        --n;
    return Str(s.substr(0, n));
}

// Bytes from 0x80 up fall outside 1 to 32 whether char is signed or not, so no part of a
// multi-byte UTF-8 character is taken for a blank.
bool IsCtlByte(char c) {
    return IsCtl(static_cast<unsigned char>(c));
}

// Changes A to Z only. The bytes of multi-byte UTF-8 characters are all 0x80 or more and stay as
// they are, so non-ASCII letters remain case-sensitive.
std::string FoldAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Longest prefix of s of at most maxLen bytes that does not end inside a
// code-page-932 double-byte character.
size_t MbcsSafeLength(std::string_view s, size_t maxLen) {
    size_t i = 0;
    while (i < s.size()) {
        size_t len = IsAnsiLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        // A lead byte at the very end has no partner and counts as one byte, which keeps i within
        // s.
        if (i + len > s.size())
            len = s.size() - i;
        // Stops before a character that would cross the limit: two double-byte characters with
        // maxLen 3 give 2, not 3.
        if (i + len > maxLen)
            break;
        i += len;
    }
    return i;
}

} // namespace

void SplitDelimited(const std::function<void(const std::string&)>& callback, std::string_view text,
                    std::string_view delimiters, char quote) {
    const size_t n = text.size();
    size_t p = 0;
    // With ',' and '"', the text a,,"b""c", gives three fields: a, an empty one and b"c. The last
    // comma moves p to the end, so the loop stops without a fourth field.
    auto isDelim = [&](char c) { return delimiters.find(c) != std::string_view::npos; };
    while (p < n && IsCtlByte(text[p]))
        ++p;
    while (p < n) {
        std::string field;
        if (text[p] == quote) {
            ++p;
            // A quoted field may contain delimiters. Without a closing quote it takes the rest of
            // the text.
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        field.push_back(quote);
                        p += 2;
                        continue;
                    }
                    ++p; // closing quote
                    break;
                }
                field.push_back(text[p++]);
            }
        } else {
            // An unquoted field ends only at a delimiter, so blanks within it stay part of it. If
            // p already stands on a delimiter, the field is empty.
            size_t e = p;
            while (e < n && !isDelim(text[e]))
                ++e;
            field.assign(text.substr(p, e - p));
            p = e;
        }
        // field lives for this pass only; a callback that needs it later must copy it.
        callback(field);
        // Blanks are skipped before the delimiter test. If the blank is itself a delimiter, a run
        // of blanks therefore separates two fields without empty ones between them.
        while (p < n && IsCtlByte(text[p]))
            ++p;
        if (p < n && isDelim(text[p])) {
            ++p;
            while (p < n && IsCtlByte(text[p]))
                ++p;
        }
    }
}

void SetDelimitedStrings(std::vector<std::string>& list, std::string_view text, std::string_view delimiters,
                         char quote) {
    // Collecting into a local vector first lets text point into a string of list, and leaves list
    // unchanged if splitting throws.
    std::vector<std::string> fields;
    SplitDelimited([&](const std::string& f) { fields.push_back(f); }, text, delimiters, quote);
    list = std::move(fields);
}

void SplitToArray(std::vector<std::string>& array, std::string_view text, std::string_view delimiters,
                  char quote) {
    SetDelimitedStrings(array, text, delimiters, quote);
}

std::string TrimCtlLeft(std::string_view s) {
    return TrimLeftT<std::string>(s);
}
std::string TrimCtlRight(std::string_view s) {
    return TrimRightT<std::string>(s);
}
std::string TrimCtl(std::string_view s) {
    // The temporary from TrimCtlLeft lives until the end of the full expression, and TrimCtlRight
    // returns its own copy, so no view outlives its text.
    return TrimCtlRight(TrimCtlLeft(s));
}
std::u16string TrimCtlLeft(std::u16string_view s) {
    return TrimLeftT<std::u16string>(s);
}
std::u16string TrimCtlRight(std::u16string_view s) {
    return TrimRightT<std::u16string>(s);
}
std::u16string TrimCtl(std::u16string_view s) {
    return TrimCtlRight(std::u16string_view(TrimCtlLeft(s)));
}

char* StrPLCopyAnsi(char* buffer, size_t bufferSize, std::string_view utf8, size_t maxLen) {
    // Must come before bufferSize - 1 is computed, which would wrap to a huge value for 0.
    if (bufferSize == 0 || buffer == nullptr)
        return buffer;
    const AnsiString a = ToAnsi(utf8);
    if (maxLen > bufferSize - 1)
        maxLen = bufferSize - 1;
    // n is at most bufferSize - 1, so the zero at buffer[n] fits. Bytes after it keep their old
    // content.
    const size_t n = MbcsSafeLength(a.view(), maxLen);
    std::memcpy(buffer, a.data(), n);
    buffer[n] = '\0';
    return buffer;
}

char* StrPLCopyAnsi(char* buffer, size_t bufferSize, std::string_view utf8) {
    return StrPLCopyAnsi(buffer, bufferSize, utf8, bufferSize == 0 ? 0 : bufferSize - 1);
}

void FillDWord(uint32_t* dest, int64_t count, uint32_t value) {
    for (int64_t i = 0; i < count; ++i)
        dest[i] = value;
}

bool SameDoubleArrays(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) < tolerance))
            return false;
    return true;
}

void DeleteDoubleAt(std::vector<double>& a, size_t index) {
    if (index >= a.size())
        throw ERangeError("DeleteDoubleAt: index " + std::to_string(index) + " out of range");
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(index));
}

void InsertZeroWord(std::vector<uint16_t>& a, size_t index) {
    if (a.empty()) {
        a.push_back(0);
        return;
    }
    // index equal to the size is allowed and appends.
    if (index > a.size())
        throw ERangeError("InsertZeroWord: index " + std::to_string(index) + " out of range");
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(index), uint16_t{0});
}

bool SameMemoryStream(const TMemoryStream& a, const TMemoryStream& b) {
    return a.Bytes() == b.Bytes();
}

std::string ToValidFileName(std::string_view Text) {
    std::string s(Text);
    for (char& c : s)
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            c = '_';
    return s;
}

// TUnuseStringList

void TUnuseStringList::Clear() {
    FData.clear();
    FIndex.clear();
}

int32_t TUnuseStringList::IndexOfText(std::string_view utf8) const {
    auto it = FIndex.find(FoldAscii(std::string(utf8)));
    return it == FIndex.end() ? -1 : it->second;
}

int32_t TUnuseStringList::IndexOf(const AnsiString& s) const {
    return IndexOfText(FromAnsi(s));
}

int32_t TUnuseStringList::Add(const AnsiString& s) {
    // Entries are code-page-932 characters whatever the system code page.
    std::string key = FoldAscii(ConvertEncoding(s.view(), "CP932", "UTF-8"));
    auto it = FIndex.find(key);
    if (it != FIndex.end())
        return it->second;
    // Taken before push_back, so it is the position the new entry gets in FData.
    const int32_t idx = Count();
    FData.push_back(s);
    FIndex.emplace(std::move(key), idx);
    return idx;
}

void TUnuseStringList::AddChars(const AnsiString& chars) {
    const std::string_view v = chars.view();
    size_t i = 0;
    while (i < v.size()) {
        // A lead byte without a following byte becomes a one-byte entry, so i never passes the
        // end.
        size_t len = (Cp932CharLength(static_cast<unsigned char>(v[i])) == 2 && i + 1 < v.size()) ? 2 : 1;
        Add(AnsiString(v.substr(i, len)));
        i += len;
    }
}

const TUnuseStringList& UnuseStringList() {
    // Initialization of a local static runs once even with several threads; the list is constant
    // afterwards, so the returned reference can be read without locking.
    static const TUnuseStringList list = [] {
        TUnuseStringList l;
        struct Range {
            uint16_t first, last;
        };
        // Both ends of a row are included and share one lead byte. Rows break at trail byte 0x7F,
        // which code page 932 does not use.
        static constexpr Range kRows[] = {
            {0x8141, 0x815A}, {0x815C, 0x817E}, {0x8180, 0x81AC}, {0x81B8, 0x81BF}, {0x81C8, 0x81CE},
            {0x81DA, 0x81E8}, {0x81F0, 0x81F7}, {0x81FC, 0x81FC}, {0x839F, 0x83B6}, {0x83BF, 0x83D6},
            {0x8440, 0x8460}, {0x8470, 0x847E}, {0x8480, 0x8491}, {0x849F, 0x84BE}, {0x8740, 0x875D},
            {0x875F, 0x8775}, {0x877E, 0x877E}, {0x8780, 0x878F}, {0x8793, 0x8794}, {0x8798, 0x8799},
            {0xFA40, 0xFA49}, {0xFA55, 0xFA55},
        };
        l.Add(AnsiString("\x81\x40", 2)); // full-width space
        l.Add(AnsiString(" "));
        for (const Range& r : kRows) {
            AnsiString chars;
            for (unsigned c = r.first; c <= r.last; ++c) {
                // High byte first, as in the byte string: 0x8141 becomes 0x81, 0x41, which
                // AddChars then reads as one character.
                chars.push_back(static_cast<char>(c >> 8));
                chars.push_back(static_cast<char>(c & 0xFF));
            }
            l.AddChars(chars);
        }
        return l;
    }();
    return list;
}

} // namespace kel
