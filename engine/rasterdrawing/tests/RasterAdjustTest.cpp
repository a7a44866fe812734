// The adjust dialog's logic: modes kept in the registry, pixel points
// picked or typed, and the registration of each method.
#include "engine/rasterdrawing/RasterAdjust.h"
#include "engine/raster/KelDib.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

struct THost : IRasterAdjustHost {
    TKelDibz Dibz;
    bool Modal = false, Accept = true, Pick = false;
    std::int32_t Axis = 1;
    int Redraws = 0, Registrations = 0, Questions = 0;
    THost(int w, int h) {
        TKelDib img;
        CreateDIB(img, w, h, 24);
        Dibz.OrgDib() = img;
    }
    TKelDibz& Raster() override { return Dibz; }
    bool IsModal() const override { return Modal; }
    std::int32_t AxisMode() const override { return Axis; }
    bool SetZahyou() override {
        ++Questions;
        return Accept;
    }
    void Redraw() override { ++Redraws; }
    void SetPickMode(bool on) override { Pick = on; }
    void Registered() override { ++Registrations; }
};

TEST(TRasterAdjust, InitFormStartsInScreenPickWhateverWasStored) {
    THost h(100, 80);
    TMemoryRegStore reg;
    reg.WriteRegInteger("ZUROZADUZ", "GridMode_Raster", 1);
    TRasterAdjust a(h, reg);
    a.InitForm();
    EXPECT_EQ(a.InputMode(), rasteradjust::imPoint);
    EXPECT_EQ(reg.ReadRegInteger("ZUROZADUZ", "GridMode_Raster", 9), 0);
    EXPECT_EQ(a.Method(), 0); // absent: 0 for a window that is not modal
    EXPECT_FALSE(a.OkFlg(0));
    EXPECT_FALSE(a.OkFlg(1));
    THost modal(10, 10);
    modal.Modal = true;
    TMemoryRegStore empty;
    TRasterAdjust b(modal, empty);
    b.InitForm();
    EXPECT_EQ(b.Method(), 1);
    EXPECT_EQ(empty.ReadRegInteger("ZUROZADUZ", "ScaleOnly_Raster", 9), 1);
}

TEST(TRasterAdjust, PickedAndTypedPixels) {
    THost h(100, 80);
    TMemoryRegStore reg;
    TRasterAdjust a(h, reg);
    a.InitForm();
    a.PressPick(1);
    EXPECT_TRUE(h.Pick);
    a.SetXY(40, 30);
    EXPECT_FALSE(h.Pick);
    EXPECT_TRUE(a.OkFlg(1));
    EXPECT_FALSE(a.OkFlg(0));
    EXPECT_EQ(a.PixX(1), 40);
    EXPECT_EQ(a.PixY(1), 30);
    a.SetXY(1, 1); // no button down: nothing
    EXPECT_EQ(a.PixX(1), 40);
    // Typing counts only in typed mode, and takes the whole part.
    a.TypePixel(0, true, 5);
    EXPECT_EQ(a.PixX(0), 0);
    a.SetInputMode(rasteradjust::imInput);
    const int before = h.Redraws;
    a.TypePixel(0, true, 12.9);
    EXPECT_EQ(a.PixX(0), 12);
    EXPECT_EQ(h.Redraws, before + 1);
    a.TypePixel(0, true, 12.2); // unchanged: no redraw
    EXPECT_EQ(h.Redraws, before + 1);
    EXPECT_EQ(reg.ReadRegInteger("ZUROZADUZ", "GridMode_Raster", 9), 1);
}

TEST(TRasterAdjust, MethodsComputeTheSecondWorldPoint) {
    struct {
        int method;
        int px1, py1, px2, py2;
        double distance, mag;
        double x2, y2; // world point 2 expected, world point 1 = (1000, 2000)
        int pix2x, pix2y;
    } cases[] = {
        // 500 pixels apart, 50 m: k = 0.1, rows run south, columns east.
        {1, 100, 200, 400, 600, 50, 0, 1000 - 40, 2000 + 30, 400, 600},
        // Method 2: the last pixel of the image with the magnification.
        {2, 0, 0, 0, 0, 0, 0.5, 1000 - 499 * 0.5, 2000 + 999 * 0.5, 999, 499},
        // Method 2 with point 1 on the last pixel: point 2 one column left.
        {2, 999, 499, 0, 0, 0, 2, 1000, 2000 - 2, 998, 499},
    };
    for (const auto& c : cases) {
        THost h(1000, 500);
        TMemoryRegStore reg;
        TRasterAdjust a(h, reg);
        a.InitForm();
        a.SetMethod(c.method);
        a.SetInputMode(rasteradjust::imInput);
        a.TypePixel(0, true, c.px1);
        a.TypePixel(0, false, c.py1);
        a.TypePixel(1, true, c.px2);
        a.TypePixel(1, false, c.py2);
        a.WorldX[0] = 1000;
        a.WorldY[0] = 2000;
        a.Distance = c.distance;
        a.Magnification = c.mag;
        ASSERT_EQ(a.Execute(), TAdjustResult::Registered) << c.method;
        EXPECT_NEAR(a.ResultX2, c.x2, 1e-9);
        EXPECT_NEAR(a.ResultY2, c.y2, 1e-9);
        const TKelDibzData& d = h.Dibz.Data();
        EXPECT_EQ(d.PixPos[1].X, c.pix2x);
        EXPECT_EQ(d.PixPos[1].Y, c.pix2y);
        const double n2 = d.RealPos[1][0], e2 = d.RealPos[1][1];
        EXPECT_NEAR(n2, c.x2, 1e-9);
        EXPECT_NEAR(e2, c.y2, 1e-9);
        EXPECT_TRUE(h.Dibz.PosFlg());
        EXPECT_EQ(h.Registrations, 1);
        EXPECT_FALSE(a.OkFlg(0));
    }
}

TEST(TRasterAdjust, RefusalsChangeNothing) {
    THost h(100, 80);
    TMemoryRegStore reg;
    TRasterAdjust a(h, reg);
    a.InitForm();
    EXPECT_EQ(a.Execute(), TAdjustResult::NoPoint1);
    a.PressPick(0);
    a.SetXY(10, 10);
    EXPECT_EQ(a.Execute(), TAdjustResult::NoPoint2);
    EXPECT_EQ(AdjustResultMessage(TAdjustResult::NoPoint2), "ピクセル座標2を指定されていません");
    a.PressPick(1);
    a.SetXY(10, 10);
    // Method 1 with the same pixel twice: no scale, a warning, nothing stored.
    a.SetMethod(1);
    EXPECT_EQ(a.Execute(), TAdjustResult::SamePixels);
    // Method 0 with equal world points.
    a.SetMethod(0);
    a.PressPick(1);
    a.SetXY(20, 10);
    EXPECT_EQ(a.Execute(), TAdjustResult::SameWorld);
    a.SetMethod(5);
    EXPECT_EQ(a.Execute(), TAdjustResult::UnknownMethod);
    EXPECT_EQ(h.Questions, 0);
    EXPECT_FALSE(h.Dibz.PosFlg());
    // The window's question declined: not registered, points kept.
    a.SetMethod(0);
    a.WorldX[1] = 10;
    h.Accept = false;
    EXPECT_EQ(a.Execute(), TAdjustResult::Cancelled);
    EXPECT_FALSE(h.Dibz.PosFlg());
    EXPECT_TRUE(a.OkFlg(0));
}

TEST(TRasterAdjust, AxisModeZeroTakesTypedPointsAsYX) {
    THost h(100, 80);
    h.Axis = 0;
    TMemoryRegStore reg;
    TRasterAdjust a(h, reg);
    a.InitForm();
    a.SetInputMode(rasteradjust::imInput);
    a.TypePixel(1, true, 10);
    a.WorldX[0] = 5; // typed east
    a.WorldY[0] = 7; // typed north
    a.WorldX[1] = 15;
    a.WorldY[1] = 7;
    ASSERT_EQ(a.Execute(), TAdjustResult::Registered);
    const TKelDibzData& d = h.Dibz.Data();
    const double n1 = d.RealPos[0][0], e1 = d.RealPos[0][1], e2 = d.RealPos[1][1];
    EXPECT_EQ(n1, 7);
    EXPECT_EQ(e1, 5);
    EXPECT_EQ(e2, 15);
}

TEST(ScanMagnification, DpiAndScale) {
    EXPECT_NEAR(ScanMagnification(600, 1000), 0.0423333333, 1e-9);
    EXPECT_EQ(ScanMagnification(0, 1000), 0);
}

} // namespace
} // namespace kel
