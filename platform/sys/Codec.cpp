#include "platform/sys/Codec.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace kel {

namespace {

std::atomic<int> gSystemCodePage{932};

// Set once the thread's cache below is gone: objects destroyed after it
// (at the thread's or the program's end) still convert text.
thread_local bool tlsIconvGone = false;

iconv_t OpenIconv(const std::string& from, const std::string& to) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EConvertError("unknown encoding: " + from + " -> " + to);
    return cd;
}

// iconv descriptors are not thread-safe, so each thread keeps its own,
// opened once per pair of encodings.
class IconvCache {
public:
    ~IconvCache() {
        tlsIconvGone = true;
        for (auto& [key, cd] : open_)
            iconv_close(cd);
    }
    iconv_t Get(const std::string& from, const std::string& to) {
        auto key = std::make_pair(from, to);
        auto it = open_.find(key);
        if (it != open_.end()) {
            iconv(it->second, nullptr, nullptr, nullptr, nullptr); // reset shift state
            return it->second;
        }
        iconv_t cd = OpenIconv(from, to);
        open_.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

thread_local IconvCache tlsIconv;

// The replacement written for an unconvertible character, in the target encoding.
std::string Replacement(const std::string& to) {
    if (to == "UTF-16LE")
        return std::string("?\0", 2);
    if (to == "UTF-16BE")
        return std::string("\0?", 2);
    if (to == "UTF-32LE")
        return std::string("?\0\0\0", 4);
    if (to == "UTF-32BE")
        return std::string("\0\0\0?", 4);
    return "?";
}

// Length of the input sequence to skip after an invalid or unconvertible one.
size_t SkipLength(const std::string& from, const unsigned char* p, size_t left) {
    if (from == "UTF-8") {
        size_t n = 1;
        while (n < left && (p[n] & 0xC0) == 0x80 && n < 4)
            ++n;
        return n;
    }
    if (from == "UTF-16LE" || from == "UTF-16BE")
        return left >= 2 ? 2 : left;
    if (from == "UTF-32LE" || from == "UTF-32BE")
        return left >= 4 ? 4 : left;
    // In the double-byte code pages a lead byte takes its follower along
    // only when that is a trail byte: an unassigned pair is one character
    // (its trail byte may look like "\\" or "|"), while an ASCII byte after a
    // stray lead byte is a character of its own.
    if (left < 2)
        return 1;
    const unsigned char lead = p[0], b = p[1];
    bool pair = false;
    if (from == "CP932")
        pair = Cp932CharLength(lead) == 2 && ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC));
    else if (from == "CP936")
        pair = lead >= 0x81 && lead <= 0xFE && ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE));
    else if (from == "CP949")
        pair = lead >= 0x81 && lead <= 0xFE &&
               ((b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE));
    else if (from == "CP950")
        pair = lead >= 0x81 && lead <= 0xFE && ((b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE));
    return pair ? 2 : 1;
}

// UTF-8 input with every invalid sequence (a stray or missing continuation
// byte, an overlong form, a surrogate, a value beyond U+10FFFF) replaced by
// "?", as iconv's own refusals are; iconv passes some of them through.
// Returns false, leaving out untouched, when the input is valid.
bool CleanUtf8(std::string_view in, std::string& out) {
    size_t i = 0;
    bool bad = false;
    while (i < in.size()) {
        const size_t at = i;
        const char32_t cp = NextUtf8CodePoint(in, i);
        if (cp == 0xFFFD && i == at + 1) {
            if (!bad) {
                out.assign(in.substr(0, at));
                bad = true;
            }
            out += '?';
            i = at +
                SkipLength("UTF-8", reinterpret_cast<const unsigned char*>(in.data()) + at, in.size() - at);
        } else if (bad) {
            out.append(in.substr(at, i - at));
        }
    }
    return bad;
}

} // namespace

int SystemCodePage() noexcept {
    return gSystemCodePage.load();
}

void SetSystemCodePage(int codePage) {
    if (IconvName(codePage).empty())
        throw EConvertError("unknown code page " + std::to_string(codePage));
    gSystemCodePage.store(codePage);
}

std::string IconvName(int codePage) {
    switch (codePage) {
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 874:
        return "CP874";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1257:
        return "CP1257";
    case 20932:
        return "EUC-JP";
    case 50220:
        return "ISO-2022-JP";
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 65001:
        return "UTF-8";
    default:
        return {};
    }
}

std::string ConvertEncoding(std::string_view bytes, const std::string& from, const std::string& to,
                            bool* lossy) {
    if (lossy)
        *lossy = false;
    std::string out;
    if (bytes.empty())
        return out;
    // After the thread's cache is gone, a descriptor of this call alone.
    struct TOwnIconv {
        iconv_t cd = reinterpret_cast<iconv_t>(-1);
        ~TOwnIconv() {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    } own;
    iconv_t cd;
    if (!tlsIconvGone) {
        cd = tlsIconv.Get(from, to);
    } else {
        own.cd = OpenIconv(from, to);
        cd = own.cd;
    }
    std::string cleaned;
    if (from == "UTF-8" && CleanUtf8(bytes, cleaned)) {
        if (lossy)
            *lossy = true;
        bytes = cleaned;
    }
    // A stateful target (ISO-2022-*) shifts with ESC, SO and SI: such a
    // control character in UTF-8 text would be written as it is and read
    // back as a shift, changing the text. It cannot be held: "?", lossy.
    std::string unshifted;
    if (from == "UTF-8" && to.rfind("ISO-2022", 0) == 0 &&
        bytes.find_first_of("\x1B\x0E\x0F") != bytes.npos) {
        unshifted.assign(bytes);
        for (char& c : unshifted)
            if (c == '\x1B' || c == '\x0E' || c == '\x0F')
                c = '?';
        bytes = unshifted;
        if (lossy)
            *lossy = true;
    }
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const std::string repl = Replacement(to);
    auto grow = [&](size_t need) {
        size_t used = static_cast<size_t>(dst - out.data());
        if (dstLeft < need) {
            out.resize(out.size() * 2 + need);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
    };
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow(bytes.size() + 16);
            continue;
        }
        // EILSEQ (unconvertible or invalid) or EINVAL (incomplete at the end).
        if (lossy)
            *lossy = true;
        // Some converters consume the bad sequence before they report it
        // (CP949 at the very end of the input): never step past the end.
        size_t skip = std::min(SkipLength(from, reinterpret_cast<unsigned char*>(in), inLeft), inLeft);
        in += skip;
        inLeft -= skip;
        grow(repl.size());
        for (char c : repl) {
            *dst++ = c;
            --dstLeft;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state (stateful encodings such as ISO-2022-JP).
    for (;;) {
        grow(16);
        size_t r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1) || errno != E2BIG)
            break;
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

namespace {

bool IsAscii(std::string_view text) noexcept {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// True when the code page holds every ASCII byte as itself both ways, as
// the converter itself answers (asked once per code page and thread): ASCII
// text then passes unconverted.
bool AsciiPassesUnchanged(int codePage) {
    thread_local int page = -1;
    thread_local bool same = false;
    if (page != codePage) {
        std::string ascii(128, '\0');
        for (int i = 0; i < 128; ++i)
            ascii[size_t(i)] = char(i);
        const std::string name = IconvName(codePage);
        try {
            same = !name.empty() && ConvertEncoding(ascii, "UTF-8", name) == ascii &&
                   ConvertEncoding(ascii, name, "UTF-8") == ascii;
        } catch (...) {
            same = false;
        }
        page = codePage;
    }
    return same;
}

} // namespace

AnsiString ToAnsi(std::string_view utf8, bool* lossy) {
    if (IsAscii(utf8) && AsciiPassesUnchanged(SystemCodePage())) {
        if (lossy)
            *lossy = false;
        return AnsiString(utf8);
    }
    const std::string name = IconvName(SystemCodePage());
    AnsiString out(ConvertEncoding(utf8, "UTF-8", name, lossy));
    // A code page may hold a character only as a look-alike (U+00AC as the
    // full-width sign of code page 932): the bytes then read back as other
    // text, which is a loss too.
    if (lossy && !*lossy && name != "UTF-8" && ConvertEncoding(out.view(), name, "UTF-8") != utf8)
        *lossy = true;
    return out;
}

std::string FromAnsi(std::string_view ansiBytes, bool* lossy) {
    if (IsAscii(ansiBytes) && AsciiPassesUnchanged(SystemCodePage())) {
        if (lossy)
            *lossy = false;
        return std::string(ansiBytes);
    }
    return ConvertEncoding(ansiBytes, IconvName(SystemCodePage()), "UTF-8", lossy);
}

namespace {
const char* const kUnspellableFileName = "ファイル名、フォルダー名に環境依存文字が含まれています : ";
} // namespace

std::string AnsiFileName(const char* name) {
    if (!name)
        return std::string();
    bool lossy = false;
    std::string utf8 = FromAnsi(std::string_view(name), &lossy);
    if (lossy)
        throw EConvertError(kUnspellableFileName + utf8);
    return utf8;
}

std::string UnspellableFileNameProblem(std::string_view utf8) {
    bool lossy = false;
    (void)ToAnsi(utf8, &lossy);
    return lossy ? kUnspellableFileName + std::string(utf8) : std::string();
}

std::string WideFileNameViaAnsi(const char16_t* name) {
    if (!name)
        return std::string();
    std::string utf8 = Utf16ToUtf8(name);
    if (std::string problem = UnspellableFileNameProblem(utf8); !problem.empty())
        throw EConvertError(problem);
    return utf8;
}

char32_t NextUtf8CodePoint(std::string_view utf8, size_t& pos) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    const unsigned char c = p[pos];
    char32_t cp;
    size_t len;
    if (c < 0x80) {
        ++pos;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        ++pos;
        return 0xFFFD;
    }
    bool ok = pos + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
        if ((p[pos + k] & 0xC0) != 0x80)
            ok = false;
        else
            cp = (cp << 6) | (p[pos + k] & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

void AppendUtf8CodePoint(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t NextUtf16CodePoint(std::u16string_view utf16, size_t& pos) noexcept {
    const char32_t cp = utf16[pos++];
    if (cp >= 0xD800 && cp <= 0xDBFF && pos < utf16.size() && utf16[pos] >= 0xDC00 && utf16[pos] <= 0xDFFF)
        return 0x10000 + ((cp - 0xD800) << 10) + (utf16[pos++] - 0xDC00);
    return cp;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextUtf8CodePoint(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    // Lone surrogates become U+FFFD in AppendUtf8CodePoint.
    for (size_t i = 0; i < utf16.size();)
        AppendUtf8CodePoint(out, NextUtf16CodePoint(utf16, i));
    return out;
}

bool IsAnsiLeadByte(unsigned char b) noexcept {
    switch (SystemCodePage()) {
    case 932:
        return Cp932CharLength(b) == 2;
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    default:
        return false;
    }
}

size_t AnsiPrefixLength(std::string_view s, size_t maxLen) noexcept {
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = (IsAnsiLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
        if (i + len > maxLen)
            break;
        i += len;
    }
    return i;
}

} // namespace kel
