#pragma once
// The engine's process-wide switches that hosts set through the exports
// below and that the edit window, its printing and the file writers read,
// with their start values; and the raster colour settings of a drawing
// record held by the host. UI thread only: plain values read by whoever
// runs next.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <string>

namespace kel {

struct TEditSwitches {
    bool EnableWheelConfig = true;
    bool WriteFileAll = true;
    bool OffsetPrintArea = false;
    bool AutoOrientation = false;
    bool PaperSizeVisible = false;
    bool HelpItemVisible = true;
    bool ValidLineDim = true;
    bool ValidZRestrain = false;
    bool AllowDMGrid = false;
    // The title of a print job whose printer has none.
    std::u16string GBLPrintTitle;
};

TEditSwitches& EditSwitches() noexcept;

// A colour value as the host passes it (a system colour when its top byte
// is $80, then its low byte is the index) as RGB.
uint32_t ResolveColorValue(uint32_t color) noexcept;

} // namespace kel

extern "C" {
KEL_EXPORT void brelSetEnableWheelConfig(bool Value);
KEL_EXPORT bool brelGetEnableWheelConfig();
KEL_EXPORT void brelSetWriteFileAll(bool Value);
KEL_EXPORT void brelSetOffsetPrintArea(bool Value);
KEL_EXPORT bool brelGetOffsetPrintArea();
KEL_EXPORT void brelSetAutoOrientation(bool Value);
KEL_EXPORT bool brelGetAutoOrientation();
KEL_EXPORT void brelSetPaperSizeVisible(bool Value);
KEL_EXPORT bool brelGetPaperSizeVisible();
KEL_EXPORT void brelSetHelpItemVisible(bool Value);
KEL_EXPORT bool brelGetHelpItemVisible();
KEL_EXPORT void brelSetValidLineDim(bool Value);
KEL_EXPORT bool brelGetValidLineDim();
KEL_EXPORT void brelSetValidZRestrain(bool Value);
KEL_EXPORT bool brelGetValidZRestrain();
KEL_EXPORT void brelSetAllowDMGrid(bool Value);
KEL_EXPORT bool brelGetAllowDMGrid();
// A null title sets "図面出力".
KEL_EXPORT void brelSetGBLPrintTitle(const char16_t* Title);
// The library's own copy, valid until the next set.
KEL_EXPORT const char16_t* brelGetGBLPrintTitle();
KEL_EXPORT bool brelGetDrawOrder();
KEL_EXPORT void brelSetRstBkColor(kel::TPlotCtl* PlotCtl, std::uint8_t Value);
KEL_EXPORT void brelSetRstGrayScale(kel::TPlotCtl* PlotCtl, bool Gray);
KEL_EXPORT void brelSetRstMonoColor(kel::TPlotCtl* PlotCtl, bool Mono, std::uint32_t Color);
KEL_EXPORT void brelSetRstBrightness(kel::TPlotCtl* PlotCtl, std::int32_t Index);
}
