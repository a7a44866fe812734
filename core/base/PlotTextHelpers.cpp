/*
 * Maps text-origin codes through small lookup tables, splits packed line-type codes and forwards
 * text to print functions bound at run time. The binding is one record behind a mutex: a wrapper
 * takes a copy, tests the pointer it needs, converts the text where the entry wants UTF-16, and
 * calls with the lock already released. It returns 0 until its entry has been bound.
 */
#include "core/base/PlotTextHelpers.h"

#include "platform/sys/Codec.h"

#include <cstring>
#include <mutex>

namespace kel {

namespace {

std::mutex gEntriesMutex;
TPlotTextEntries gEntries;

// Codes run in ascending order, so index / 3 is the row and index % 3 the column; the three tables
// below rely on this order. Code 21 gives 4, the centre, which no table moves.
int32_t OriginIndex(int32_t code) noexcept {
    switch (code) {
    case 10:
        return 0;
    case 11:
        return 1;
    case 12:
        return 2;
    case 20:
        return 3;
    case 21:
        return 4;
    case 22:
        return 5;
    case 30:
        return 6;
    case 31:
        return 7;
    case 32:
        return 8;
    default:
        return -1;
    }
}

} // namespace

// Unknown codes get the result of code 30, here and in both flips. Of the known codes, 12 has
// index 2 and turns into 30.
int32_t ReverseTextOrigin(int32_t code) noexcept {
    static constexpr int32_t k[9] = {32, 31, 30, 22, 21, 20, 12, 11, 10};
    const int32_t i = OriginIndex(code);
    return i < 0 ? 12 : k[i];
}

int32_t FlipTextOriginV(int32_t code) noexcept {
    static constexpr int32_t k[9] = {30, 31, 32, 20, 21, 22, 10, 11, 12};
    const int32_t i = OriginIndex(code);
    return i < 0 ? 10 : k[i];
}

int32_t FlipTextOriginH(int32_t code) noexcept {
    static constexpr int32_t k[9] = {12, 11, 10, 22, 21, 20, 32, 31, 30};
    const int32_t i = OriginIndex(code);
    return i < 0 ? 32 : k[i];
}

void SplitLineTypeCode(int32_t code, int32_t& high, int32_t& count) noexcept {
    // Masking as unsigned keeps the sign bit of negative codes; 0x0203 splits into high 0x0200 and
    // count 6.
    high = static_cast<int32_t>(static_cast<uint32_t>(code) & 0xFFFFFF00u);
    switch (static_cast<uint32_t>(code) & 0xFFu) {
    case 1:
    case 4:
        count = 2;
        break;
    case 2:
        count = 4;
        break;
    case 3:
        count = 6;
        break;
    default:
        count = 0;
        break;
    }
}

void SetPlotTextEntries(const TPlotTextEntries& entries) {
    std::lock_guard<std::mutex> lock(gEntriesMutex);
    gEntries = entries;
}

TPlotTextEntries GetPlotTextEntries() {
    std::lock_guard<std::mutex> lock(gEntriesMutex);
    return gEntries;
}

std::u16string PlotTextFromAnsi(const char* s) {
    if (!s)
        return {};
    return Utf8ToUtf16(FromAnsi(std::string_view(s, std::strlen(s))));
}

std::u16string PlotTextFromUtf8(std::string_view s) {
    return Utf8ToUtf16(s);
}

int32_t PlotPrintPAnsi(TMgrCtrl* ctx, double x, double y, const char* s) {
    const TPlotTextEntries e = GetPlotTextEntries();
    if (!e.PrintW)
        return 0;
    // The converted text lives until this function returns, so the entry gets a pointer valid just
    // for the call.
    const std::u16string text = PlotTextFromAnsi(s);
    return e.PrintW(ctx, x, y, text.c_str());
}

int32_t PlotPrintAnsi(TMgrCtrl* ctx, double x, double y, const AnsiString& s) {
    // Text up to a zero byte, as a pointer to the characters would give.
    return PlotPrintPAnsi(ctx, x, y, s.c_str());
}

int32_t MgrPrintStyleStr(TMgrCtrl* ctx, std::string_view fontName, double fontHeight, double fontPitch) {
    const TPlotTextEntries e = GetPlotTextEntries();
    if (!e.PrintStyleW)
        return 0;
    const std::u16string name = PlotTextFromUtf8(fontName);
    return e.PrintStyleW(ctx, name.c_str(), fontHeight, fontPitch);
}

int32_t PlotPrintStyleAnsi(TMgrCtrl* ctx, const AnsiString& fontName, double fontHeight, double fontPitch) {
    const TPlotTextEntries e = GetPlotTextEntries();
    if (!e.PrintStyleA)
        return 0;
    return e.PrintStyleA(ctx, fontName.c_str(), fontHeight, fontPitch);
}

} // namespace kel
