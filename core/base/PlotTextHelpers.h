#pragma once
// Engine-side helpers next to the plotting library's declarations: the
// arithmetic of text-origin codes, the split of packed line-type codes, and
// wrappers that hand ANSI or UTF-8 text to the plotting library's print
// functions. The engine base does not link the plotting library: the
// wrappers call the entries that the plotting side binds with
// SetPlotTextEntries, and report 0 (as for a missing context) while none
// are bound. What each wrapper passes is available as a plain function.
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// Text-origin codes: tens digit 1 bottom, 2 middle, 3 top; units digit
// 0 left, 1 centre, 2 right.
int32_t ReverseTextOrigin(int32_t code) noexcept; // turned by 180 degrees; unknown codes give 12
int32_t FlipTextOriginV(int32_t code) noexcept;   // mirrored top to bottom; unknown codes give 10
int32_t FlipTextOriginH(int32_t code) noexcept;   // mirrored left to right; unknown codes give 32

// high = code with its low byte cleared; count = dash and gap elements of
// the dash kind in the low byte (1 or 4: 2, 2: 4, 3: 6, otherwise 0).
void SplitLineTypeCode(int32_t code, int32_t& high, int32_t& count) noexcept;

// The plotting library's drawing context (declared by the plotting library).
struct TMgrCtrl;

using TMgrPrintWProc = int32_t (*)(TMgrCtrl* ctx, double x, double y, const char16_t* text);
using TMgrPrintStyleWProc = int32_t (*)(TMgrCtrl* ctx, const char16_t* fontName, double fontHeight,
                                        double fontPitch);
using TMgrPrintStyleAProc = int32_t (*)(TMgrCtrl* ctx, const char* fontName, double fontHeight,
                                        double fontPitch);

struct TPlotTextEntries {
    TMgrPrintWProc PrintW = nullptr;
    TMgrPrintStyleWProc PrintStyleW = nullptr;
    TMgrPrintStyleAProc PrintStyleA = nullptr;
};
// Binds (or, with an empty record, unbinds) the plotting library's entries.
void SetPlotTextEntries(const TPlotTextEntries& entries);
TPlotTextEntries GetPlotTextEntries();

// The UTF-16 text a wrapper passes for ANSI bytes (system code page) or
// UTF-8 text; a null pointer gives empty text.
std::u16string PlotTextFromAnsi(const char* s);
std::u16string PlotTextFromUtf8(std::string_view s);

// Results: the print function's (-1 done, 0 missing context or bad argument).
int32_t PlotPrintPAnsi(TMgrCtrl* ctx, double x, double y, const char* s);
int32_t PlotPrintAnsi(TMgrCtrl* ctx, double x, double y, const AnsiString& s);
// An empty font name is passed as empty text, never as null.
int32_t MgrPrintStyleStr(TMgrCtrl* ctx, std::string_view fontName, double fontHeight, double fontPitch);
int32_t PlotPrintStyleAnsi(TMgrCtrl* ctx, const AnsiString& fontName, double fontHeight, double fontPitch);

} // namespace kel
