#pragma once
// Process-wide switches of plotting: import switches (some also gate
// drawing), text height interpretation, line-weight suppression, the text
// scale factor of previews, the screen's millimetres per pixel, and the text
// style height lookup that goes with them. Plain values set and read on the
// user-interface thread.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

bool GetMFontMode() noexcept;
bool GetDxfOutVUV() noexcept;
bool GetBmpIn() noexcept;
bool IsDmInEnabled() noexcept;
bool GetCapHeightMode() noexcept;
// Font-size adjustment of imported and exported texts (heights over 0.86),
// mirrored from the per-user "AdjustFontSize" of section "DXFIN".
void SetAdjustFontSize(bool on) noexcept;
bool GetAdjustFontSize() noexcept;
void SetPlotTextFactor(double factor) noexcept;
double GetPlotTextFactor() noexcept;
void SetHideTinLayer(bool on) noexcept;
bool GetHideTinLayer() noexcept;
void SetShowAreaGrid(bool on) noexcept;
bool GetShowAreaGrid() noexcept;
void SetRouteDimDrawMarks(bool on) noexcept;
bool GetRouteDimDrawMarks() noexcept;
// While off, flag figures draw their texts only (hit tests switch it).
void SetParaDimDrawLines(bool on) noexcept;
bool GetParaDimDrawLines() noexcept;

// Millimetres per screen pixel: 1 / (dpi x 0.03937007874015748); 96 dpi
// until the host sets its screen's resolution.
void SetScreenDpi(double dpi) noexcept;
double ScreenMMPerPixel() noexcept;

// The export library's numbered output switches (its dovSetFlag and
// dovGetFlag): 1 to 10 and 256, where 3 is the font-size adjustment and 8
// the cap-height mode above; 7 starts at 1, the others at 0. Other numbers
// read 0 and keep nothing. Beside them its DXF output mode (dovSetDxfOut_VTQ).
void SetOutputSwitch(int32_t no, uint8_t value) noexcept;
int32_t GetOutputSwitch(int32_t no) noexcept;
// The switches by name; the numbers are those hosts pass.
enum class TOutSwitch : int32_t {
    Conv3DFace = 1,   // closed 3D faces written as faces
    ExtFont2 = 2,     // extended fonts (mirrored from "ExtFont2")
    AdjustFont = 3,   // font-size adjustment (mirrored from "AdjustFontSize")
    DimAsFeature = 4, // dimensions written as SXF features
    WideCircle = 5,   // wide circles
    HatchSolid = 6,   // hatches filled
    Seven = 7,        // on at start, read by no writer
    CapHeight = 8,    // text heights taken as cap heights
    Union3DFace = 9,  // 3D faces joined
    ConvTriCir = 10,  // DWG triangles and circles converted
    DimMeasured = 256,
};
void SetOutputVTQ(bool on) noexcept;
bool GetOutputVTQ() noexcept;

// Character height over cell height of a face (code page 932 name) as the
// output layer draws it: faces that stand in for faces without internal
// leading are drawn with their cell at the text height, so that drawn texts
// fill the text boxes as the original faces did. 1 without a measurer.
using TFontCellFactor = double (*)(const char* ansiFace);
void SetFontCellFactor(TFontCellFactor proc) noexcept;
double FontCellFactor(const char* ansiFace);

// The text style of number styleNo (0..255), or null.
const TSetText* GetTextStyle(const TPlotCtl* plot, int32_t styleNo) noexcept;
// |height|, or |fHeight| of the style when height is 0, times the cap-height
// factor of the style's font when the cap-height mode is on or text is given
// with StrHeightMode 1. False (value 0) without that style.
bool GetTextStyleHeight(const TPlotCtl* plot, int32_t styleNo, double height, const TText* text,
                        double& value);
// The cap-height factor of a font named in the system code page (1 when the
// font is unknown).
double CapHeightFactor(const char* ansiFontName);

} // namespace kel

extern "C" {
KEL_EXPORT void brelSetMFontMode(bool mode);
KEL_EXPORT bool brelGetMFontMode();
KEL_EXPORT void brelSetDxfOut_VUV(bool on);
KEL_EXPORT void brelSetBmpIn(bool on);
KEL_EXPORT bool brelGetBmpIn();
KEL_EXPORT void brelSetPdfIn(bool on);
KEL_EXPORT bool brelGetPdfIn();
KEL_EXPORT void brelUseSXF();
KEL_EXPORT void brelSetSxfFlg(bool on);
KEL_EXPORT bool brelGetSxfFlg();
KEL_EXPORT void brelUseDm();
KEL_EXPORT bool brelGetDm();
KEL_EXPORT void brelUseShp();
KEL_EXPORT void brelUseLandXml();
KEL_EXPORT void brelUseTxt();
KEL_EXPORT void brelUseSima();
KEL_EXPORT bool brelGetCapHeightMode();
KEL_EXPORT void brelSetCapHeightMode(bool mode);
// The font-size adjustment as the export library shares it.
KEL_EXPORT bool brelGetAdjustFontSize();
KEL_EXPORT void brelSetAdjustFontSize(bool on);
// Millimetres per screen pixel as the engine holds them.
KEL_EXPORT double brelGetScreenMMPerPixel();
// The export library's numbered output switches and DXF output mode.
KEL_EXPORT void brelSetOutputSwitch(int32_t no, uint8_t value);
KEL_EXPORT int32_t brelGetOutputSwitch(int32_t no);
KEL_EXPORT void brelSetOutputVTQ(bool on);
KEL_EXPORT bool brelGetOutputVTQ();
// The text scale factor of previews and the font cell measurer.
KEL_EXPORT void brelSetPlotTextFactor(double factor);
KEL_EXPORT double brelGetPlotTextFactor();
KEL_EXPORT void brelSetFontCellFactor(kel::TFontCellFactor proc);
}
