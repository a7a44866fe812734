// The registration of a raster from two points.
#include "engine/rasterdrawing/RasterAdjust.h"

#include "core/values/ToleranceMath.h"

#include <algorithm>
#include <cmath>

namespace kel {

std::string AdjustResultMessage(TAdjustResult r) {
    switch (r) {
    case TAdjustResult::NoPoint1:
        return "ピクセル座標1が指定されていません";
    case TAdjustResult::NoPoint2:
        return "ピクセル座標2を指定されていません";
    case TAdjustResult::SameWorld:
        return "現地座標1と2が同一です";
    case TAdjustResult::SamePixels:
        return "ピクセル座標1と2が同一です";
    case TAdjustResult::UnknownMethod:
        return "未知の調整方法";
    default:
        return {};
    }
}

double ScanMagnification(std::int32_t dpi, std::int32_t n) noexcept {
    return dpi == 0 ? 0 : 25.4 / dpi * n / 1000;
}

void TRasterAdjust::InitForm() {
    FMethod = FReg.ReadRegInteger(kSection, "ScaleOnly_Raster", FHost.IsModal() ? 1 : 0);
    const std::int32_t g = FReg.ReadRegInteger(kSection, "GridMode_Raster", 0);
    SetInputMode(g == -1 ? rasteradjust::imNone : g == 1 ? rasteradjust::imInput : rasteradjust::imPoint);
    Clear();
}

void TRasterAdjust::Clear() {
    for (int i = 0; i < 2; ++i) {
        SetPixX(i, 0);
        SetPixY(i, 0);
        WorldX[i] = WorldY[i] = 0;
        SetOkFlg(i, false);
    }
    FPick = -1;
    SetInputMode(rasteradjust::imNone);
    SetInputMode(rasteradjust::imPoint);
}

void TRasterAdjust::SetPixX(int i, std::int32_t v) {
    std::int32_t& f = i == 0 ? FPixX1 : FPixX2;
    if (OkFlg(i) && f == v)
        return;
    f = v;
    SetOkFlg(i, true);
}

void TRasterAdjust::SetPixY(int i, std::int32_t v) {
    std::int32_t& f = i == 0 ? FPixY1 : FPixY2;
    if (OkFlg(i) && f == v)
        return;
    f = v;
    SetOkFlg(i, true);
}

void TRasterAdjust::TypePixel(int i, bool isX, double value) {
    if (FInputMode != rasteradjust::imInput || !std::isfinite(value))
        return;
    const auto v = static_cast<std::int32_t>(std::trunc(std::clamp(value, -2e9, 2e9)));
    const std::int32_t old = isX ? PixX(i) : PixY(i);
    if (isX)
        SetPixX(i, v);
    else
        SetPixY(i, v);
    if (v != old)
        FHost.Redraw();
}

void TRasterAdjust::SetInputMode(rasteradjust::TInputMode m) {
    FReg.WriteRegInteger(kSection, "GridMode_Raster",
                         m == rasteradjust::imNone    ? -1
                         : m == rasteradjust::imPoint ? 0
                                                      : 1);
    FReg.WriteRegInteger(kSection, "ScaleOnly_Raster", FMethod);
    if (m == FInputMode)
        return;
    FInputMode = m;
    if (m == rasteradjust::imInput) {
        // Typed points count as picked.
        FPick = -1;
        FHost.SetPickMode(false);
        for (int i = 0; i < 2; ++i) {
            SetOkFlg(i, true);
        }
    }
}

void TRasterAdjust::SetMethod(std::int32_t m) {
    FMethod = m;
    FReg.WriteRegInteger(kSection, "ScaleOnly_Raster", m);
}

void TRasterAdjust::PressPick(int i) {
    FPick = (i == 0 || i == 1) ? i : -1;
    FHost.SetPickMode(FPick >= 0);
}

void TRasterAdjust::ReleasePick() {
    FPick = -1;
    FHost.SetPickMode(false);
}

void TRasterAdjust::SetXY(std::int32_t x, std::int32_t y) {
    if (FPick < 0)
        return;
    const int i = FPick;
    SetPixX(i, x);
    SetPixY(i, y);
    FPick = -1;
    FHost.Redraw();
    FHost.SetPickMode(false);
}

TAdjustResult TRasterAdjust::Execute() {
    if (FMethod < 0 || FMethod > 2)
        return TAdjustResult::UnknownMethod;
    if (!FOkFlg1)
        return TAdjustResult::NoPoint1;
    if (FMethod != 2 && !FOkFlg2)
        return TAdjustResult::NoPoint2;
    // World points as typed, exchanged when the window shows (Y, X).
    double x1 = WorldX[0], y1 = WorldY[0], x2 = WorldX[1], y2 = WorldY[1];
    if (FHost.AxisMode() == 0) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (FMethod == 2) {
        const TKelDib& img = FHost.Raster().OrgDib();
        FPixX2 = img.Width() - 1;
        FPixY2 = img.Height() - 1;
        if (FPixX2 == FPixX1 && FPixY2 == FPixY1) {
            if (FPixX2 > 1)
                --FPixX2;
            else if (FPixY2 > 1)
                --FPixY2;
        }
    }
    if (FMethod != 0) {
        double k = Magnification;
        if (FMethod == 1) {
            double dir = 0, dist = 0;
            DirectionDistance(FPixX1, FPixY1, FPixX2, FPixY2, dir, dist);
            // Two equal pixels give no distance and no scale.
            if (dist == 0)
                return TAdjustResult::SamePixels;
            k = Distance / dist;
        }
        x2 = x1 + (FPixY1 - FPixY2) * k;
        y2 = y1 + (FPixX2 - FPixX1) * k;
    }
    if (std::fabs(x1 - x2) < 1e-8 && std::fabs(y1 - y2) < 1e-8)
        return TAdjustResult::SameWorld;
    ResultX2 = x2;
    ResultY2 = y2;
    TKelDibz& dz = FHost.Raster();
    *dz.GetPixPos(0) = TDibzPixPoint{FPixX1, FPixY1};
    *dz.GetPixPos(1) = TDibzPixPoint{FPixX2, FPixY2};
    *dz.GetRealPos(0) = TPointXY{x1, y1};
    *dz.GetRealPos(1) = TPointXY{x2, y2};
    if (!FHost.SetZahyou())
        return TAdjustResult::Cancelled;
    dz.SetPosFlg(true);
    FHost.Registered();
    SetOkFlg(0, false);
    SetOkFlg(1, false);
    FHost.Redraw();
    return TAdjustResult::Registered;
}

void TRasterAdjust::Close() {
    SetOkFlg(0, false);
    SetOkFlg(1, false);
    FPick = -1;
    FHost.SetPickMode(false);
    FHost.Redraw();
}

namespace {
IRegIntegerStore* gRasterRegStore = nullptr;
} // namespace

IRegIntegerStore& RasterRegStore() {
    static TMemoryRegStore memory;
    return gRasterRegStore ? *gRasterRegStore : memory;
}

IRegIntegerStore* SetRasterRegStore(IRegIntegerStore* store) {
    IRegIntegerStore* old = gRasterRegStore;
    gRasterRegStore = store;
    return old;
}

} // namespace kel
