#include "core/base/AnsiTextHelpers.h"

#include <algorithm>

#include "platform/sys/Codec.h"

#include <cstring>

namespace kel {

namespace {

// Byte length of the character at s[i] (1 or 2; 1 for a lead byte at the end).
size_t CharLen(std::string_view s, size_t i) {
    if (IsAnsiLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
        return 2;
    return 1;
}

// Longest prefix of at most maxLen bytes ending at a character boundary.
size_t SafePrefix(std::string_view s, size_t maxLen) {
    return AnsiPrefixLength(s, maxLen);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchAt(std::string_view s, size_t i, std::string_view find, bool ignoreCase) {
    if (i + find.size() > s.size())
        return false;
    for (size_t k = 0; k < find.size(); ++k) {
        char a = s[i + k], b = find[k];
        if (ignoreCase ? LowerAscii(a) != LowerAscii(b) : a != b)
            return false;
    }
    return true;
}

// Replaces find by repl at character starts.
std::string ReplaceAtChars(std::string_view s, std::string_view find, std::string_view repl,
                           bool ignoreCase) {
    if (find.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (MatchAt(s, i, find, ignoreCase)) {
            out.append(repl);
            i += find.size();
            continue;
        }
        size_t len = CharLen(s, i);
        out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at s[i], or -1.
long Hex4(std::string_view s, size_t i) {
    if (i + 4 > s.size())
        return -1;
    long v = 0;
    for (size_t k = 0; k < 4; ++k) {
        int h = HexValue(s[i + k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

std::string CodePointToUtf8(unsigned long cp) {
    std::string u;
    if (cp < 0x80) {
        u.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        u.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        u.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        u.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        u.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        u.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return u;
}

// Lines of a text as a string list takes them: split at CR LF, CR or LF; a
// final line break adds no empty line.
std::vector<std::string> TextToLines(const std::string& t) {
    std::vector<std::string> lines;
    size_t i = 0, start = 0;
    while (i < t.size()) {
        if (t[i] == '\r' || t[i] == '\n') {
            lines.push_back(t.substr(start, i - start));
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            start = ++i;
            continue;
        }
        ++i;
    }
    if (start < t.size())
        lines.push_back(t.substr(start));
    return lines;
}

} // namespace

bool AnsiWideBlankIsBlank() noexcept {
    return SystemCodePage() == 932;
}

AnsiString TrimAnsiWideBlank(const AnsiString& s, bool wideBlank) {
    const std::string_view v = s.view();
    size_t i = 0;
    size_t firstKept = std::string_view::npos, endKept = 0;
    while (i < v.size()) {
        size_t len = CharLen(v, i);
        bool blank = (len == 1 && static_cast<unsigned char>(v[i]) <= 32) ||
                     (wideBlank && len == 2 && static_cast<unsigned char>(v[i]) == 0x81 && v[i + 1] == 0x40);
        if (!blank) {
            if (firstKept == std::string_view::npos)
                firstKept = i;
            endKept = i + len;
        }
        i += len;
    }
    if (firstKept == std::string_view::npos)
        return AnsiString();
    return AnsiString(v.substr(firstKept, endKept - firstKept));
}

char* StrLCopyMbcs(char* dest, const char* source, size_t maxLen) {
    if (!dest)
        return dest;
    if (!source) {
        dest[0] = '\0';
        return dest;
    }
    const std::string_view v(source, strnlen(source, maxLen + 1));
    const size_t n = SafePrefix(v.substr(0, std::min(v.size(), maxLen + 1)), maxLen);
    std::memcpy(dest, source, n);
    dest[n] = '\0';
    return dest;
}

char* StrLCopyMbcsStr(char* dest, const AnsiString& source, size_t maxLen) {
    if (!dest)
        return dest;
    const std::string_view v = source.view();
    const size_t n = SafePrefix(v, maxLen);
    std::memcpy(dest, v.data(), n);
    dest[n] = '\0';
    return dest;
}

void SetLengthMbcs(AnsiString& s, int64_t newLength) {
    if (newLength < 0)
        newLength = 0;
    const size_t n = static_cast<size_t>(newLength);
    if (n >= s.size()) {
        s.resize(n, '\0');
        return;
    }
    s.resize(SafePrefix(s.view(), n));
}

std::unique_ptr<char[]> StrAllocCopyA(const char* source) {
    if (!source)
        return nullptr;
    const size_t n = std::strlen(source);
    auto p = std::make_unique<char[]>(n + 1);
    std::memcpy(p.get(), source, n + 1);
    return p;
}

std::unique_ptr<char[]> StrAllocCopyA(const AnsiString& source) {
    auto p = std::make_unique<char[]>(source.size() + 1);
    std::memcpy(p.get(), source.data(), source.size());
    p[source.size()] = '\0';
    return p;
}

AnsiString StrReplaceAll(const AnsiString& s, const AnsiString& find, const AnsiString& repl) {
    return AnsiString(ReplaceAtChars(s.view(), find.view(), repl.view(), false));
}

bool StrReplaceInPlace(char* buffer, size_t bufferSize, const char* find, const char* repl) {
    if (!buffer || bufferSize == 0 || !find || !*find)
        return true;
    const std::string_view text(buffer, strnlen(buffer, bufferSize - 1));
    const std::string r = ReplaceAtChars(text, find, repl ? repl : "", false);
    if (r.size() + 1 > bufferSize)
        return false;
    std::memcpy(buffer, r.data(), r.size());
    buffer[r.size()] = '\0';
    return true;
}

std::string DxfLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'P') {
            out += "\r\n";
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

AnsiString DxfLineBreaks(const AnsiString& s) {
    return AnsiString(ReplaceAtChars(s.view(), "\\P", "\r\n", false));
}

bool SplitDxfTextAtX(std::vector<std::string>& above, std::vector<std::string>& below, const std::string& s) {
    above.clear();
    below.clear();
    const size_t x = s.find("\\X");
    if (x == std::string::npos) {
        above = TextToLines(DxfLineBreaks(s));
        return false;
    }
    above = TextToLines(DxfLineBreaks(s.substr(0, x)));
    below = TextToLines(DxfLineBreaks(s.substr(x + 2)));
    return true;
}

AnsiString DecodeDxfText(const AnsiString& src) {
    const std::string_view s = src.view();
    // 1. Escapes.
    std::string a;
    a.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = CharLen(s, i);
        if (len == 2) {
            a.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        if (s[i] == '\\' && i + 2 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
            const long cp = Hex4(s, i + 3);
            if (cp >= 0) {
                if (cp != 0) {
                    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
                    a += surrogate ? std::string("?")
                                   : ToAnsi(CodePointToUtf8(static_cast<unsigned long>(cp))).bytes();
                }
                i += 7;
                continue;
            }
        }
        if (s[i] == '\\' && i + 3 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm') && s[i + 2] == '+' &&
            s[i + 3] >= '0' && s[i + 3] <= '5') {
            const long code = Hex4(s, i + 4);
            if (code >= 0) {
                if (s[i + 3] == '1') {
                    // A character of the Japanese code page by its two-byte code.
                    const unsigned char hi = static_cast<unsigned char>(code >> 8);
                    const unsigned char lo = static_cast<unsigned char>(code & 0xFF);
                    const bool validTrail = (lo >= 0x40 && lo <= 0x7E) || (lo >= 0x80 && lo <= 0xFC);
                    if (Cp932CharLength(hi) == 2 && validTrail) {
                        const char pair[2] = {static_cast<char>(hi), static_cast<char>(lo)};
                        bool lossy = false;
                        std::string conv = SystemCodePage() == 932
                                               ? std::string(pair, 2)
                                               : ConvertEncoding(std::string_view(pair, 2), "CP932",
                                                                 IconvName(SystemCodePage()), &lossy);
                        a += conv;
                    }
                }
                i += 8;
                continue;
            }
        }
        a.push_back(s[i]);
        ++i;
    }
    // 2. Carets.
    std::string b;
    b.reserve(a.size());
    i = 0;
    while (i < a.size()) {
        const size_t len = CharLen(a, i);
        if (len == 1 && a[i] == '^') {
            if (i + 1 >= a.size()) {
                b.push_back('^');
                ++i;
            } else if (a[i + 1] == ' ') {
                b.push_back('^');
                i += 2;
            } else {
                // The caret goes; the next character is kept as it is.
                const size_t next = CharLen(a, i + 1);
                b.append(a, i + 1, next);
                i += 1 + next;
            }
            continue;
        }
        b.append(a, i, len);
        i += len;
    }
    // 3. Special codes.
    const std::string degree = ToAnsi("°").bytes();
    const std::string plusMinus = ToAnsi("±").bytes();
    const std::string phi = ToAnsi("φ").bytes();
    b = ReplaceAtChars(b, "%%o", "", true);
    b = ReplaceAtChars(b, "%%u", "", true);
    b = ReplaceAtChars(b, "%%d", degree, true);
    b = ReplaceAtChars(b, "%%p", plusMinus, true);
    b = ReplaceAtChars(b, "%%c", phi, true);
    b = ReplaceAtChars(b, "%%%", "%", true);
    b = ReplaceAtChars(b, "%%", "", true);
    return AnsiString(std::move(b));
}

bool SameTextAnsi(std::string_view x, std::string_view y) noexcept {
    if (x.size() != y.size())
        return false;
    size_t i = 0;
    while (i < x.size()) {
        const unsigned char c = static_cast<unsigned char>(x[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < x.size()) {
            if (x[i] != y[i] || x[i + 1] != y[i + 1])
                return false;
            i += 2;
            continue;
        }
        auto fold = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; };
        if (fold(x[i]) != fold(y[i]))
            return false;
        ++i;
    }
    return true;
}

bool TAsciiCaseLess::operator()(std::string_view a, std::string_view b) const noexcept {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace kel
