/*
 * Computes paper sizes, zoom steps, colours and line breaks from the arguments alone in most
 * routines, while a few work on shared state. The screen constants are built once from a
 * replaceable source, so the source has to be set before their first use. The colour number
 * conversion switches the global colour mode for one call and puts it back. Paper lookup by name
 * and by fit both rest on one routine that halves or doubles the size 0 sheet. The remaining
 * routines relink a block's figure chain, pass a line style to a plotting context and find the
 * library's own path.
 */
#include "engine/drawing/DrawingUtils.h"

#include "engine/drawing/BrelColor.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "plot/Plotan.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

namespace kel {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Windows MulDiv: a * b / c rounded half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // Answers -1 for a zero divisor instead of dividing.
    if (c == 0)
        return -1;
    double v = static_cast<double>(a) * b / c;
    // 2.5 becomes 3 and -2.5 becomes -3; a plain floor(v + 0.5) would give -2 for the latter.
    return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

// Works in steps of two sizes, which halve or double both sides; an odd n first takes one single
// step. A3: 841 x 1189 becomes 594 x 841, then one shift gives 297 x 420. A-1 doubles the short
// side instead: 1189 x 1682.
TPaperSize PaperSizeOf(bool seriesA, int32_t n) {
    int64_t s = seriesA ? 841 : 1030, l = seriesA ? 1189 : 1456;
    if (n >= 0) {
        if (n % 2 == 1) {
            int64_t ns = l / 2;
            l = s;
            s = ns;
            --n;
        }
        s >>= (n / 2);
        l >>= (n / 2);
    } else {
        if (-n % 2 == 1) {
            int64_t nl = 2 * s;
            s = l;
            l = nl;
            n = -n - 1;
        } else {
            n = -n;
        }
        s <<= (n / 2);
        l <<= (n / 2);
    }
    return {static_cast<int32_t>(s), static_cast<int32_t>(l)};
}

TPaperSize PaperSizeFromName(std::string_view name) {
    if (name.size() <= 1)
        return {};
    const char series = name[0];
    if (series != 'A' && series != 'a' && series != 'B' && series != 'b')
        return {};
    std::string_view rest = Trim(name.substr(1));
    int32_t n = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The whole rest must be the number: "A4x", "A+4" and "A" followed by blanks all throw, and so
    // does a number too large for int32_t.
    if (rest.empty() || ec != std::errc() || ptr != rest.data() + rest.size())
        throw EConvertError("'" + std::string(rest) + "' is not a valid integer value");
    if (n < -60 || n > 60)
        return {}; // beyond any paper: the shifts would overflow
    return PaperSizeOf(series == 'A' || series == 'a', n);
}

// Only the short side decides the paper; the long side is then stretched if needed. 200 x 500 in
// series A passes A5 (148), stops at A4 (210) and gives 210 x 500.
bool SmallestFittingPaper(bool seriesA, int32_t a, int32_t b, int32_t& outA, int32_t& outB) {
    const int32_t s = std::min(a, b), l = std::max(a, b);
    int32_t rs = s, rl = l;
    bool found = false;
    // From the smallest paper to the largest, so the first one that holds the side is the
    // smallest.
    for (int32_t n = 9; n >= -9; --n) {
        TPaperSize p = PaperSizeOf(seriesA, n);
        if (p.Short >= s) {
            rs = p.Short;
            rl = std::max(l, p.Long);
            found = true;
            break;
        }
    }
    if (a > b) {
        outA = rl;
        outB = rs;
    } else {
        outA = rs;
        outB = rl;
    }
    return found;
}

// ZoomRatio 0 means a factor of 1.10 and each unit adds 0.05, so 100 becomes 110. A nonzero
// ZoomMode adds ZoomPitch instead.
int32_t WheelZoomIn(const TWheelInfo& w, int32_t value) {
    double f = (w.ZoomRatio * 5 + 110) / 100.0;
    int32_t v = w.ZoomMode != 0 ? value + w.ZoomPitch
                                : MulDiv(value, static_cast<int32_t>(std::lround(f * 100000)), 100000);
    // Small values can round back to themselves (1 x 1.10 gives 1), so a step grows the value by
    // at least 1.
    return value < v ? v : value + 1;
}

int32_t WheelZoomOut(const TWheelInfo& w, int32_t value) {
    double f = (w.ZoomRatio * 5 + 110) / 100.0;
    int32_t v = w.ZoomMode != 0 ? value - w.ZoomPitch
                                : MulDiv(value, static_cast<int32_t>(std::lround(100000 / f)), 100000);
    // Forces a step of at least 1 down, as rounding or a zero pitch may leave the value unchanged;
    // the result still stops at 1.
    if (v >= value)
        v = value - 1;
    return std::max(v, 1);
}

AnsiString NormalizeLineBreaks(const AnsiString& text, bool crlf) {
    std::string_view s = text.view();
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // The byte after a lead byte is copied untested, so it is not taken for a line break. A
        // lead byte at the very end is copied alone.
        if (IsAnsiLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
            out += c;
            out += s[++i];
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break, so the LF is skipped; CR CR LF gives two breaks.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += crlf ? "\r\n" : "\n";
        } else {
            out += c;
        }
    }
    // Only an unchanged text is answered as it is: a lone CR turned into LF
    // keeps the length but not the text.
    if (out == s)
        return text;
    return AnsiString(std::move(out));
}

void SplitFirstLine(const AnsiString& text, AnsiString& first, AnsiString& rest) {
    // With one kind of break a single search is enough. The rest keeps the converted breaks:
    // "a\nb\nc" gives "a" and "b\r\nc".
    AnsiString n = NormalizeLineBreaks(text, true);
    std::string_view s = n.view();
    size_t pos = s.find("\r\n");
    if (pos == std::string_view::npos) {
        first = n;
        rest = AnsiString();
        return;
    }
    first = AnsiString(std::string(s.substr(0, pos)));
    rest = AnsiString(std::string(s.substr(pos + 2)));
}

bool IsFirstCurveGroup(int32_t k) noexcept {
    return k == 7 || k == 8 || k == 11 || k == 12;
}

bool IsSecondCurveGroup(int32_t k) noexcept {
    return k == 9 || k == 10 || k == 13 || k == 14;
}

int32_t ToSecondCurveGroup(int32_t k) noexcept {
    // Relies on each kind of the second group being its first-group partner plus 2.
    return IsFirstCurveGroup(k) ? k + 2 : k;
}

// ---------------------------------------------------------------------------
// Screen constants.

namespace {
std::atomic<TScreenDpiSource> gScreenDpiSource{nullptr};
}

TScreenConstants ScreenConstantsOf(int32_t dpi) noexcept {
    TScreenConstants c;
    c.Dpi = dpi;
    c.PixPerMM = dpi * 0.03937007874015748;
    // At 96 dpi a millimetre is about 3.78 pixels and a pixel about 0.265 mm; the test keeps a dpi
    // of 0 from dividing by zero.
    c.MMPerPix = dpi > 0 ? 1.0 / (dpi * 0.03937007874015748) : 0.0;
    return c;
}

void SetScreenDpiSource(TScreenDpiSource source) noexcept {
    gScreenDpiSource.store(source);
}

const TScreenConstants& ScreenConstants() {
    // The initializer runs once, even when several threads arrive together; a source set later
    // changes nothing.
    static const TScreenConstants c = [] {
        const TScreenDpiSource source = gScreenDpiSource.load();
        return ScreenConstantsOf(source ? source() : 96);
    }();
    return c;
}

// ---------------------------------------------------------------------------
// Colours.

gdi::TColorRef ColorNoToRGBInColorMode(int32_t no) {
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    // The fixed colour is passed back as it was read, so only the mode differs during the
    // conversion.
    brelSetColorMode(64, fixed);
    const gdi::TColorRef c = brelColorNoToRef(nullptr, nullptr, no);
    brelSetColorMode(mode, fixed);
    return c;
}

void Color24ToBytes(uint32_t value, uint8_t (&bytes)[3]) noexcept {
    bytes[0] = static_cast<uint8_t>(value >> 16);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value);
}

uint32_t WinColorToRRGGBB(uint32_t color) noexcept {
    if (color & 0x80000000u)
        color = gdi::GetSysColor(static_cast<int>(color & 0xFF));
    // Drops the top byte, then swaps red and blue, as a Windows colour keeps red in the low byte:
    // 0xFF8040 becomes 0x4080FF.
    color &= 0xFFFFFF;
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// ---------------------------------------------------------------------------
// Figures, contexts and records.

void MoveLastFigure(TBlock* block, THeader* prev, THeader* target) noexcept {
    if (!block || !prev || !block->lpLast || prev->lpNext != block->lpLast || prev == target ||
        target == block->lpLast)
        return;
    THeader* last = block->lpLast;
    prev->lpNext = nullptr;
    block->lpLast = prev;
    if (target) {
        last->lpNext = target->lpNext;
        target->lpNext = last;
        if (block->lpLast == target)
            block->lpLast = last;
    } else {
        last->lpNext = block->lpTop;
        block->lpTop = last;
    }
    // Reached only when links have changed; the early return above skips it.
    NoteChainEdit();
}

void SetLineStyleToContext(TMgrCtrl* ctl, const TSetLine* style, uint32_t color, bool weights) {
    if (!style) {
        mgrSXFLineStyle(ctl, 0, 0, nullptr);
        mgrSetPen(ctl, 1, color);
        return;
    }
    // The pattern through a copy: the record's doubles are not aligned.
    double pattern[10];
    std::memcpy(pattern, reinterpret_cast<const unsigned char*>(style) + offsetof(TSetLine, PtnLen),
                sizeof pattern);
    int32_t count = 0, mode = 0, weight = 0;
    std::memcpy(&count, reinterpret_cast<const unsigned char*>(style) + offsetof(TSetLine, PtnCnt),
                sizeof count);
    std::memcpy(&mode, reinterpret_cast<const unsigned char*>(style) + offsetof(TSetLine, LWMode),
                sizeof mode);
    std::memcpy(&weight, reinterpret_cast<const unsigned char*>(style) + offsetof(TSetLine, LineWeight),
                sizeof weight);
    // The count comes from the record and must not exceed the 10 doubles copied: 12 becomes 10, -1
    // becomes 0.
    count = std::clamp(count, 0, 10);
    if (weights) {
        mgrSXFLineStyle(ctl, mode, count, pattern);
        mgrSetPen(ctl, weight, color);
    } else {
        mgrSXFLineStyle(ctl, 0, count, pattern);
        mgrSetPen(ctl, 1, color);
    }
}

void InitBrelOutInfo(TBrelOutInfo& info) noexcept {
    // Has to come first, as it would wipe the two settings below.
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    info.ColorMode = 64;
    info.TextTransparent = true;
}

AnsiString LibraryFilePath() {
    Dl_info dl{};
    // The address of this very function makes dladdr report the file it was loaded from, not the
    // host program's when the two differ.
    if (!dladdr(reinterpret_cast<const void*>(&LibraryFilePath), &dl) || !dl.dli_fname)
        return AnsiString();
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dl.dli_fname, ec);
    // If no absolute path can be formed, the name is used as the loader gave it. Normalizing
    // removes "." and ".." from the text without resolving symbolic links.
    const std::string full = ec ? std::string(dl.dli_fname) : p.lexically_normal().string();
    const AnsiString ansi = ToAnsi(full);
    const std::string_view bytes(ansi.data(), ansi.size());
    // Cut after the conversion, so the limit counts code page bytes.
    return AnsiString(std::string(bytes.substr(0, AnsiPrefixLength(bytes, 259))));
}

} // namespace kel
