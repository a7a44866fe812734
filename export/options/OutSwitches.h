#pragma once
// The module switches of the export library that hosts set before an
// export (dovSetFlag / dovGetFlag), the DXF output mode and the raw text
// height test of the DWG writer: a facade over the engine's numbered switch
// store (engine/render PlotSwitches), where switch 3 is the font-size
// adjustment and 8 the cap-height mode; switch 10 goes to the DWG writer's
// cell once it has installed one. The division step of alignments is the
// engine's (dovSetKizami).
#include "engine/render/PlotSwitches.h"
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
void SetOutFlag(TOutSwitch Switch, bool Value) noexcept;
bool OutFlag(TOutSwitch Switch) noexcept;
// Every switch back to its start value (1 for switch 7, 0 for the others).
void ResetOutFlags() noexcept;

bool GetConv3DFace() noexcept;
bool GetExtFont2() noexcept;
bool GetAdjustFont() noexcept;
bool GetDimAsFeature() noexcept;
bool GetWideCircle() noexcept;
bool GetHatchSolid() noexcept;
bool GetCapHeightModeFlag() noexcept;
bool GetUnion3DFace() noexcept;
bool GetConvTriCir() noexcept;
bool GetDimMeasured() noexcept;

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
