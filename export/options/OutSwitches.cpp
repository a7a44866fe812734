#include "export/options/OutSwitches.h"

#include "engine/roaddata/DovSyuLine.h"
#include "export/options/EngineLink.h"
#include "platform/sys/CBoundary.h"

#include <array>

namespace kel {

namespace {

// Switches 1 to 9 (3 and 8 unused: the engine's) and 256.
struct TOutFlags {
    std::array<uint8_t, 10> Byte{};
    uint8_t Dim256 = 0;
    uint8_t ConvTriCir = 0; // until the DWG writer installs its cell
    bool DxfOutVTQ = false;
    TOutFlags() { Byte[7] = 1; }
};

TOutFlags& Flags() noexcept {
    static TOutFlags f;
    return f;
}

TConvTriCirLink gTriCir;

} // namespace

void SetConvTriCirLink(const TConvTriCirLink& link) noexcept {
    gTriCir = link;
}

void SetOutFlag(int32_t No, bool Value) noexcept {
    // Only the low byte of a host's Boolean counts.
    const uint8_t v = uint8_t(Value);
    switch (No) {
    case 3:
        EngineSetAdjustFontSize(v != 0);
        break;
    case 8:
        EngineSetCapHeightMode(v != 0);
        break;
    case 10:
        if (gTriCir.Set)
            gTriCir.Set(v != 0);
        else
            Flags().ConvTriCir = v;
        break;
    case 256:
        Flags().Dim256 = v;
        break;
    default:
        if (No >= 1 && No <= 9)
            Flags().Byte[size_t(No)] = v;
        break;
    }
}

int32_t GetOutFlag(int32_t No) noexcept {
    switch (No) {
    case 3:
        return EngineGetAdjustFontSize() ? 1 : 0;
    case 8:
        return EngineGetCapHeightMode() ? 1 : 0;
    case 10:
        return gTriCir.Get ? (gTriCir.Get() ? 1 : 0) : Flags().ConvTriCir;
    case 256:
        return Flags().Dim256;
    default:
        return No >= 1 && No <= 9 ? Flags().Byte[size_t(No)] : 0;
    }
}

void ResetOutFlags() noexcept {
    Flags() = TOutFlags();
    EngineSetAdjustFontSize(false);
    EngineSetCapHeightMode(false);
    if (gTriCir.Set)
        gTriCir.Set(false);
}

bool GetConv3DFace() noexcept {
    return GetOutFlag(1) != 0;
}
bool GetExtFont2() noexcept {
    return GetOutFlag(2) != 0;
}
bool GetAdjustFont() noexcept {
    return GetOutFlag(3) != 0;
}
bool GetDimAsFeature() noexcept {
    return GetOutFlag(4) != 0;
}
bool GetWideCircle() noexcept {
    return GetOutFlag(5) != 0;
}
bool GetHatchSolid() noexcept {
    return GetOutFlag(6) != 0;
}
bool GetCapHeightModeFlag() noexcept {
    return GetOutFlag(8) != 0;
}
bool GetUnion3DFace() noexcept {
    return GetOutFlag(9) != 0;
}
bool GetConvTriCir() noexcept {
    return GetOutFlag(10) != 0;
}
bool GetDimMeasured() noexcept {
    return GetOutFlag(256) != 0;
}

void SetDxfOutVTQ(bool on) noexcept {
    Flags().DxfOutVTQ = uint8_t(on) != 0;
}
bool GetDxfOutVTQ() noexcept {
    return Flags().DxfOutVTQ;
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
