#include "export/options/OutSwitches.h"

#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/DovSyuLine.h"
#include "platform/sys/CBoundary.h"

#include <array>

namespace kel {

namespace {

TConvTriCirLink gTriCir;

} // namespace

void SetConvTriCirLink(const TConvTriCirLink& link) noexcept {
    gTriCir = link;
}

// The switches live in the engine's store; switch 10 goes to the DWG
// writer's cell while it has installed one.
void SetOutFlag(int32_t No, bool Value) noexcept {
    // Only the low byte of a host's Boolean counts.
    const uint8_t v = uint8_t(Value);
    if (No == int32_t(TOutSwitch::ConvTriCir) && gTriCir.Set)
        gTriCir.Set(v != 0);
    else
        SetOutputSwitch(No, v);
}

int32_t GetOutFlag(int32_t No) noexcept {
    if (No == int32_t(TOutSwitch::ConvTriCir) && gTriCir.Get)
        return gTriCir.Get() ? 1 : 0;
    return GetOutputSwitch(No);
}

void SetOutFlag(TOutSwitch Switch, bool Value) noexcept {
    SetOutFlag(static_cast<int32_t>(Switch), Value);
}

bool OutFlag(TOutSwitch Switch) noexcept {
    return GetOutFlag(static_cast<int32_t>(Switch)) != 0;
}

void ResetOutFlags() noexcept {
    for (int32_t no : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 256})
        SetOutputSwitch(no, no == 7 ? 1 : 0);
    SetOutputVTQ(false);
    if (gTriCir.Set)
        gTriCir.Set(false);
}

bool GetConv3DFace() noexcept {
    return OutFlag(TOutSwitch::Conv3DFace);
}
bool GetExtFont2() noexcept {
    return OutFlag(TOutSwitch::ExtFont2);
}
bool GetAdjustFont() noexcept {
    return OutFlag(TOutSwitch::AdjustFont);
}
bool GetDimAsFeature() noexcept {
    return OutFlag(TOutSwitch::DimAsFeature);
}
bool GetWideCircle() noexcept {
    return OutFlag(TOutSwitch::WideCircle);
}
bool GetHatchSolid() noexcept {
    return OutFlag(TOutSwitch::HatchSolid);
}
bool GetCapHeightModeFlag() noexcept {
    return OutFlag(TOutSwitch::CapHeight);
}
bool GetUnion3DFace() noexcept {
    return OutFlag(TOutSwitch::Union3DFace);
}
bool GetConvTriCir() noexcept {
    return OutFlag(TOutSwitch::ConvTriCir);
}
bool GetDimMeasured() noexcept {
    return OutFlag(TOutSwitch::DimMeasured);
}

void SetDxfOutVTQ(bool on) noexcept {
    SetOutputVTQ(uint8_t(on) != 0);
}
bool GetDxfOutVTQ() noexcept {
    return GetOutputVTQ();
}

bool IsRawTextHeight() noexcept {
    return GetDxfOutVTQ() || GetCapHeightModeFlag() || !GetAdjustFont();
}

double AdjustFontFactor() noexcept {
    return GetAdjustFont() && !GetDxfOutVTQ() ? 0.86 : 1.0;
}

} // namespace kel

extern "C" {
KEL_EXPORT void dovSetFlag(int32_t No, bool Value) {
    kel::CBoundaryVoid([&] { kel::SetOutFlag(No, Value); });
}
KEL_EXPORT int32_t dovGetFlag(int32_t No) {
    return kel::CBoundary(int32_t(0), [&] { return kel::GetOutFlag(No); });
}
KEL_EXPORT void dovSetDxfOut_VTQ(bool Value) {
    kel::CBoundaryVoid([&] { kel::SetDxfOutVTQ(Value); });
}
KEL_EXPORT void dovSetKizami(double Value) {
    kel::CBoundaryVoid([&] { kel::dovSetKizami(Value); });
}
KEL_EXPORT double dovGetKizami() {
    return kel::CBoundary(0.0, [&] { return kel::dovGetKizami(); });
}
}
