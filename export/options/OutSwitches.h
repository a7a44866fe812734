#pragma once
// The module switches of the export library that hosts set before an
// export (dovSetFlag / dovGetFlag), the DXF output mode and the raw text
// height test of the DWG writer: a facade over the engine's numbered switch
// store (engine/render PlotSwitches), where switch 3 is the font-size
// adjustment and 8 the cap-height mode; switch 10 goes to the DWG writer's
// cell once it has installed one. The division step of alignments is the
// engine's (dovSetKizami).
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

// Switch 10 of the DWG writer: filled circles as three concentric circles.
struct TConvTriCirLink {
    void (*Set)(bool) = nullptr;
    bool (*Get)() = nullptr;
};
void SetConvTriCirLink(const TConvTriCirLink& link) noexcept;

void SetOutFlag(int32_t No, bool Value) noexcept;
int32_t GetOutFlag(int32_t No) noexcept;
// Every switch back to its start value (1 for switch 7, 0 for the others).
void ResetOutFlags() noexcept;

bool GetConv3DFace() noexcept;        // 1
bool GetExtFont2() noexcept;          // 2
bool GetAdjustFont() noexcept;        // 3
bool GetDimAsFeature() noexcept;      // 4
bool GetWideCircle() noexcept;        // 5
bool GetHatchSolid() noexcept;        // 6
bool GetCapHeightModeFlag() noexcept; // 8
bool GetUnion3DFace() noexcept;       // 9
bool GetConvTriCir() noexcept;        // 10
bool GetDimMeasured() noexcept;       // 256

void SetDxfOutVTQ(bool on) noexcept;
bool GetDxfOutVTQ() noexcept;
// Text heights as they are: DXF output mode set, switch 8 on or switch 3 off.
bool IsRawTextHeight() noexcept;
// 0.86 while switch 3 is on and the DXF output mode is not set, else 1.
double AdjustFontFactor() noexcept;

} // namespace kel

extern "C" {
KEL_EXPORT void dovSetFlag(int32_t No, bool Value);
KEL_EXPORT int32_t dovGetFlag(int32_t No);
KEL_EXPORT void dovSetDxfOut_VTQ(bool Value);
KEL_EXPORT void dovSetKizami(double Value);
KEL_EXPORT double dovGetKizami();
}
