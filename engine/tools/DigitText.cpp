/*
 * Reads the number out of a text figure and remembers it per figure. The figure's text is taken as
 * UTF-8, mapped to half width unless it is pure ASCII, matched against one of two compiled
 * patterns, and the captured digits are converted. A failure on the way means "no number", not an
 * error. The compiled patterns are shared by the whole process and the match buffer belongs to a
 * thread, but the cache sits in the reader object without a lock, so two threads must not use one
 * reader at once.
 */
#include "engine/tools/DigitText.h"

#include "core/values/StaText.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

namespace {

// The two reading patterns, compiled once (compiled code is read-only and
// may be matched from any thread).
class TDigitPatterns {
public:
    // Group 1 is the bare number in both patterns: "H = 12.5w" captures "12.5". Only the height
    // pattern takes the trailing w. Without the UCP option \d means ASCII digits alone, so
    // full-width digits have to be mapped before the match.
    TDigitPatterns() {
        FCode[0] = Compile("^(?:[hz]\\s*(?::|=)\\s*|・\\s*)?([+-]?\\d+(?:\\.\\d+)?)[w]?$");
        FCode[1] = Compile("^(?:[xy]\\s*(?::|=)\\s*|・\\s*)?([+-]?\\d+(?:\\.\\d+)?)$");
    }
    ~TDigitPatterns() {
        for (pcre2_code* c : FCode)
            pcre2_code_free(c);
    }
    pcre2_code* Code(TDigitPattern p) const noexcept { return FCode[p == TDigitPattern::Height ? 0 : 1]; }

private:
    // Gives null when the pattern does not compile; ReadDigitText then finds no number by that
    // pattern.
    static pcre2_code* Compile(const char* pattern) {
        int err = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                      PCRE2_UTF | PCRE2_CASELESS, &err, &offset, nullptr);
        if (c)
            pcre2_jit_compile(c, PCRE2_JIT_COMPLETE); // an interpreter fallback when JIT is missing
        return c;
    }
    pcre2_code* FCode[2];
};

const TDigitPatterns& Patterns() {
    static const TDigitPatterns patterns;
    return patterns;
}

struct TMatchData {
    pcre2_match_data* Data = pcre2_match_data_create(4, nullptr);
    ~TMatchData() { pcre2_match_data_free(Data); }
};

// A match writes its offsets into this block, so each thread has its own. Four pairs are enough,
// as the patterns fill only the whole match and group 1.
pcre2_match_data* ThreadMatchData() {
    thread_local TMatchData data;
    return data.Data;
}

bool ParseDecimal(std::string_view s, double& value) {
    std::string digits;
    digits.reserve(s.size());
    for (char c : s)
        if (c != ',')
            digits += c;
    size_t b = 0;
    while (b < digits.size() && (digits[b] == ' ' || digits[b] == '\t'))
        ++b;
    size_t e = digits.size();
    while (e > b && (digits[e - 1] == ' ' || digits[e - 1] == '\t'))
        --e;
    if (b == e)
        return false;
    const char* first = digits.data() + b;
    const char* last = digits.data() + e;
    // from_chars refuses a leading plus, so "+7.25" is read from the 7 on. In "+-5" the plus stays
    // and the conversion fails.
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

std::string DigitHalfWidth(std::string_view utf8) {
    // The shared mapping, with the katakana middle dot kept.
    static constexpr std::string_view kDot = "\xE3\x83\xBB";
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    for (;;) {
        const size_t dot = utf8.find(kDot, pos);
        out +=
            ToHalfWidth(utf8.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos));
        if (dot == std::string_view::npos)
            break;
        out += kDot;
        pos = dot + kDot.size();
    }
    return out;
}

namespace {

bool IsAscii(std::string_view s) noexcept {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// ASCII is the same in the code page and in UTF-8.
std::string TextOfAnsi(std::string_view a) {
    return IsAscii(a) ? std::string(a) : FromAnsi(a);
}

} // namespace

std::optional<std::string> HeaderText(const THeader* h) {
    if (!h || !h->lpData)
        return std::nullopt;
    if (h->nType == BREL_TEXT) {
        const char* s = static_cast<const TText*>(h->lpData)->lpStr;
        // A text figure without a string yields an empty text, not nullopt, which is kept for what
        // is no text figure or has no data.
        return s ? TextOfAnsi(std::string_view(s)) : std::string();
    }
    if (h->nType == BREL_SXFTEXT) {
        const auto* t = static_cast<const TText_Struct*>(h->lpData);
        // The field may be full to its end without a zero, so its size bounds the search.
        return TextOfAnsi(std::string_view(t->str, strnlen(t->str, sizeof t->str)));
    }
    return std::nullopt;
}

std::optional<double> ReadDigitText(std::string_view utf8, TDigitPattern pattern) {
    pcre2_code* code = Patterns().Code(pattern);
    if (!code)
        return std::nullopt;
    const std::string text = IsAscii(utf8) ? std::string(utf8) : DigitHalfWidth(utf8);
    pcre2_match_data* md = ThreadMatchData();
    const int rc =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md, nullptr);
    // A result of 2 means that group 1 was set; no match and invalid UTF-8 both come back
    // negative.
    if (rc < 2)
        return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    double v = 0;
    if (!ParseDecimal(std::string_view(text).substr(ov[2], ov[3] - ov[2]), v))
        return std::nullopt;
    return v;
}

TGetDigitText::TGetDigitText() = default;
TGetDigitText::~TGetDigitText() = default;

namespace {

size_t HashOf(const THeader* h) noexcept {
    uint64_t k = uint64_t(reinterpret_cast<uintptr_t>(h));
    // Addresses of aligned objects share their low bits, and Find picks the slot by the low bits,
    // so the high ones are mixed in.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return size_t(k);
}

} // namespace

// Returns the figure's slot or the empty slot where it belongs. The table must not be empty, its
// size must be a power of two for the mask, and a free slot must remain or the probing would not
// end.
TGetDigitText::TSlot* TGetDigitText::Find(const THeader* h) noexcept {
    const size_t mask = FTextDic.size() - 1;
    for (size_t i = HashOf(h) & mask;; i = (i + 1) & mask)
        if (FTextDic[i].Key == h || !FTextDic[i].Key)
            return &FTextDic[i];
}

// The mask changes with the size, so every entry is placed anew. Slot pointers taken earlier are
// invalid afterwards.
void TGetDigitText::Grow() {
    std::vector<TSlot> old = std::move(FTextDic);
    FTextDic.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
    for (const TSlot& s : old)
        if (s.Key)
            *Find(s.Key) = s;
}

bool TGetDigitText::GetValue(const THeader* h, TDigitPattern pattern, bool& IsDigit, double& AHeight) {
    // A cached figure is found by its address alone, without reading it.
    if (!h)
        return false;
    TSlot* slot = FTextDic.empty() ? nullptr : Find(h);
    if (!slot || !slot->Key) {
        if (h->nType != BREL_TEXT && h->nType != BREL_SXFTEXT)
            return false;
        // Keeps the table at most half full: the first entry makes 64 slots, and the 33rd (66 >
        // 64) doubles them to 128.
        if ((FCount + 1) * 2 > FTextDic.size()) {
            Grow();
            slot = Find(h);
        }
        const std::optional<std::string> text = HeaderText(h);
        // Failed readings are cached too, as NaN. This cannot clash with a real value, because
        // ParseDecimal accepts finite numbers only.
        const std::optional<double> v = text ? ReadDigitText(*text, pattern) : std::nullopt;
        *slot = TSlot{h, v ? *v : std::numeric_limits<double>::quiet_NaN()};
        ++FCount;
    }
    IsDigit = !std::isnan(slot->Value);
    AHeight = IsDigit ? slot->Value : 0;
    return true;
}

bool TGetDigitText::GetValueHZ(const THeader* lpHeader, bool& IsDigit, double& AHeight) {
    return GetValue(lpHeader, TDigitPattern::Height, IsDigit, AHeight);
}

bool TGetDigitText::GetValueXY(const THeader* lpHeader, bool& IsDigit, double& AHeight) {
    return GetValue(lpHeader, TDigitPattern::Coordinate, IsDigit, AHeight);
}

} // namespace kel
