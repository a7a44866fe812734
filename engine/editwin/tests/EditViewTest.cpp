#include <gtest/gtest.h>

#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/EditView.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>

using namespace kel;

namespace {

// A host with a clock, a settle timer (when UseTimer is set; else values
// apply at once) and events that arrive at given times (clicks during a
// settle wait). Run moves the clock on in steps of 50 ms as the event loop
// would, firing the events and the timer when they are due.
struct TFakeViewHost : IEditViewHost {
    uint32_t Now = 1000;
    std::multimap<uint32_t, std::function<void()>> Events;
    bool UseTimer = false;
    bool TimerRunning = false;
    uint32_t TimerDue = 0;
    int TimerStarts = 0;
    TEditView* View = nullptr;
    int Plots = 0, Notifies = 0, Undos = 0, MergedUndos = 0, Modified = 0, Overlay = 0;
    std::vector<std::string> Warnings;
    std::vector<gdi::TGdiRect> Strips;
    bool CursorInside = false;
    int32_t CurX = 0, CurY = 0;

    uint32_t TickCount() override { return Now; }
    bool StartSettleTimer(uint32_t ms) override {
        if (!UseTimer)
            return false;
        TimerRunning = true;
        TimerDue = Now + ms;
        ++TimerStarts;
        return true;
    }
    // Runs the loop until nothing is due any more or until the time limit.
    void Run(uint32_t until) {
        while (Now < until && (TimerRunning || !Events.empty())) {
            Now += 50;
            while (!Events.empty() && Events.begin()->first <= Now) {
                auto f = Events.begin()->second;
                Events.erase(Events.begin());
                f();
            }
            if (TimerRunning && TimerDue <= Now) {
                TimerRunning = false;
                View->SettleElapsed();
            }
        }
    }
    void DovPlot() override { ++Plots; }
    void ParamNotify() override { ++Notifies; }
    void RecordViewUndo(bool merge) override { merge ? ++MergedUndos : ++Undos; }
    void SetModified() override { ++Modified; }
    void ShowWarning(const std::string& t) override { Warnings.push_back(t); }
    void PlotModifiedRect(const gdi::TGdiRect& r) override { Strips.push_back(r); }
    void RepaintOverlay() override { ++Overlay; }
    bool CursorPos(int32_t& x, int32_t& y) override {
        x = CurX, y = CurY;
        return CursorInside;
    }
};

// A sheet 254 x 127 mm without margins: at 100 dpi 1000 x 500 pixels at
// 100 %; the paper point (127, 63.5) mm is the sheet's centre, where the
// world point (1000, 2000) lies at scale 1:1000 (1 m = 1 mm).
TSetViewAngle SheetView(int32_t scale = 1000, double angle = 0) {
    TSetViewAngle v{};
    v.PaperSize.nWidth = 254;
    v.PaperSize.nHeight = 127;
    v.nScale = scale;
    v.dOrgX = 127;
    v.dOrgY = 63.5;
    v.dX = 1000;
    v.dY = 2000;
    v.dAngle = angle;
    return v;
}

struct ViewFixture : ::testing::Test {
    TFakeViewHost Host;
    TSetViewAngle Rec = SheetView();
    TEditView View{Host};
    void SetUp() override {
        brelSetZoomLimit(false);
        View.SetDpi(100);
        View.SetClientSize(627, 417); // 610 x 400 inside the scroll bars
        View.SetView(&Rec);
    }
    void TearDown() override { brelSetZoomLimit(false); }
    void ZoomTo(int32_t z) {
        View.SetZoomDirect(z);
        View.ScrollTo(View.VvSize().iSizeZW / 2, View.VvSize().iSizeZH / 2);
    }
};

} // namespace

TEST(EditViewSizes, PaperPixelsAtZoom) {
    TDiskSetPaper p{};
    p.nWidth = 254;
    p.nHeight = 127;
    p.nLeft = 25.4;
    p.nRight = 12.7;
    p.nTop = 2.54;
    p.nBottom = 0;
    TVvSize vv;
    ComputeVvSize(p, 100, 50, vv);
    EXPECT_EQ(vv.iSizeW, 1000);
    EXPECT_EQ(vv.iSizeH, 500);
    EXPECT_EQ(vv.iSizeZW, 500);
    EXPECT_EQ(vv.iSizeZH, 250);
    EXPECT_EQ(vv.iLeftZ, 50);
    EXPECT_EQ(vv.iTopZ, 5);
    EXPECT_EQ(vv.iWakuZW, 500 - 50 - 25);
    // Landscape swaps the sheet's sides.
    p.nDirect = 1;
    ComputeVvSize(p, 100, 100, vv);
    EXPECT_EQ(vv.iSizeW, 500);
    EXPECT_EQ(vv.iSizeH, 1000);
}

// World to paper pixels by the transform's own rule, worked by hand: 1 m is
// 1000/254 pixels at 100 %, the sheet's centre (500, 249) shows (1000, 2000).
TEST_F(ViewFixture, ConvAxis1HandValues) {
    ZoomTo(100);
    struct Case {
        int32_t axis;
        double angle, X, Y, px, py;
    } cases[] = {
        {0, 0, 1000, 2000, 500, 249},
        {0, 0, 1010, 2000, 500 + 10000 / 254.0, 249},                    // mathematical: X to the right
        {0, 0, 1000, 2010, 500, 249 - 10000 / 254.0},                    // Y up
        {1, 0, 1010, 2000, 500, 249 - 10000 / 254.0},                    // civil: X (north) up
        {1, 0, 1000, 2010, 500 + 10000 / 254.0, 249},                    // Y (east) to the right
        {0, std::numbers::pi / 2, 1010, 2000, 500, 249 - 10000 / 254.0}, // turned a quarter
    };
    for (const Case& c : cases) {
        View.SetAxisMode(c.axis);
        Rec.dAngle = c.angle;
        double px, py;
        View.ConvAxis1(c.X, c.Y, px, py);
        EXPECT_NEAR(px, c.px, 1e-9) << c.axis << " " << c.X << " " << c.Y;
        EXPECT_NEAR(py, c.py, 1e-9) << c.axis << " " << c.X << " " << c.Y;
    }
    // At 50 % every distance halves and the sheet's centre moves with it.
    ZoomTo(50);
    View.SetAxisMode(0);
    Rec.dAngle = 0;
    double px, py;
    View.ConvAxis1(1010, 2000, px, py);
    EXPECT_NEAR(px, 250 + 5000 / 254.0, 1e-9);
    EXPECT_NEAR(py, -125 + 249, 1e-9); // y0 = round(63.5 x -500/254) = -125, + 250 - 1
    double mx, my;
    View.ConvPix2mm(500, -250, mx, my);
    EXPECT_NEAR(mx, 254, 1e-9);
    EXPECT_NEAR(my, -127, 1e-9);
}

TEST_F(ViewFixture, ConvAxis2UndoesConvAxis1) {
    ZoomTo(137);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-5000, 5000);
    for (int axis : {0, 1})
        for (double a : {0.0, std::numbers::pi / 6, std::numbers::pi}) {
            View.SetAxisMode(axis);
            Rec.dAngle = a;
            for (int i = 0; i < 50; ++i) {
                const double X = d(rng), Y = d(rng);
                double px, py, X2, Y2;
                View.ConvAxis1(X, Y, px, py);
                View.ConvAxis2(px, py, X2, Y2);
                EXPECT_NEAR(X2, X, 1e-9);
                EXPECT_NEAR(Y2, Y, 1e-9);
                View.ConvAxis1_Block(X, Y, px, py);
                View.ConvAxis2_Block(px, py, X2, Y2);
                EXPECT_NEAR(X2, X, 1e-9);
            }
        }
}

TEST(EditViewSteps, ZoomSteps) {
    // zoom, step, limit, expected
    const int32_t cases[][4] = {
        {123, 10, 99999, 130}, {123, -10, 99999, 120}, {120, 10, 99999, 130}, {120, -10, 99999, 110},
        {5, -10, 99999, 1},    {795, 10, 800, 800},    {800, 10, 800, 800},   {0, 10, 800, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomStepValue(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
}

TEST(EditViewSteps, FitZoom) {
    // Only values above 10 round down to multiples of 5.
    EXPECT_EQ(FitZoomValue(17 + 70, 10000, 1000, 100, 99999), 7);
    EXPECT_EQ(FitZoomValue(17 + 470, 10000, 1000, 100, 99999), 45);
    EXPECT_EQ(FitZoomValue(17 + 100000, 100000, 10, 10, 800), 800);
    EXPECT_EQ(FitZoomValue(10, 10, 1000, 1000, 800), 1);
    EXPECT_EQ(FitZoomValue(500, 500, 0, 100, 800), 0);
}

TEST(EditViewSteps, ScaleWithPitch) {
    // type 1 up (smaller denominator), 2 down, 0 rounds
    const int32_t cases[][3] = {
        {1000, 1, 995}, {1000, 2, 1005}, {1002, 0, 1000}, {1003, 0, 1005},
        {997, 1, 995},  {997, 2, 1000},  {5, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepScale(c[0], c[1], true, 5, 0), c[2]) << c[0] << " " << c[1];
    EXPECT_EQ(StepScale(2000000000, 2, true, 5, 0), 2000000000);
}

TEST(EditViewSteps, AngleLabel) {
    EXPECT_EQ(AngleLabelText(0, 0), "  0\xEF\xBE\x9F");
    EXPECT_EQ(AngleLabelText(std::numbers::pi / 2, 0), " 90\xEF\xBE\x9F");
    EXPECT_EQ(AngleLabelText(std::numbers::pi / 2, 1), "270\xEF\xBE\x9F");
    EXPECT_EQ(AngleLabelText(0, 1), "  0\xEF\xBE\x9F");
}

TEST_F(ViewFixture, FirstFitThenLayout) {
    View.AutoZoom();
    // 610/1000 -> 61 -> 60 %, 400/500 -> 80 %: 60 %.
    EXPECT_EQ(View.vZoom(), 60);
    EXPECT_EQ(View.VvSize().iSizeZW, 600);
    EXPECT_EQ(View.VvSize().iSizeZH, 300);
    EXPECT_EQ(Host.Plots, 1);
    EXPECT_EQ(Host.Notifies, 0) << "the first fit notifies nobody";
    EXPECT_EQ(View.ZoomHistory().PositionDW(), 0);
    // The sheet fits both ways: both bars are off and it is centred.
    EXPECT_FALSE(View.ScrollBarH().Enabled);
    EXPECT_FALSE(View.ScrollBarV().Enabled);
    EXPECT_EQ(View.WakuBox().Left, 305 - 300);
    EXPECT_EQ(View.WakuBox().Top, 200 - 150);
    EXPECT_EQ(View.ViewBox(), (TViewBox{0, 0, 600, 300}));
    EXPECT_EQ(View.ScrollBarV().Bounds, (gdi::TGdiRect{610, 0, 627, 400}));
    EXPECT_EQ(View.ScrollBarH().Bounds, (gdi::TGdiRect{0, 400, 610, 417}));
    EXPECT_EQ(View.ScrollBarH().LargeChange, 300);
    EXPECT_EQ(View.ZoomLabel(), " 60%");
    EXPECT_EQ(View.ScaleLabel(), "1/1000");
}

TEST_F(ViewFixture, SheetAsWideAsTheAreaNeedsNoScrolling) {
    // At 61 % the sheet is 610 x 305 pixels: exactly the area's width.
    View.SetZoomDirect(61);
    View.ScrollTo(0, 0);
    ASSERT_EQ(View.VvSize().iSizeZW, 610);
    EXPECT_FALSE(View.ScrollBarH().Enabled);
    EXPECT_EQ(View.WakuBox().Left, 0) << "the sheet fills the area from its left edge";
    EXPECT_EQ(View.ViewBox(), (TViewBox{0, 0, 610, 305}));
}

TEST_F(ViewFixture, ZoomRectWithoutChangeLeavesNoHistory) {
    ZoomTo(100);
    View.ZoomInc(10); // 110, one entry (100)
    EXPECT_EQ(View.vZoom(), 110);
    EXPECT_EQ(View.ZoomHistory().PositionDW(), 1);
    // A rectangle as large as the area at 110 % keeps 110 %.
    View.ZoomRect({0, 0, 610, 400});
    EXPECT_EQ(View.vZoom(), 110);
    EXPECT_EQ(View.ZoomHistory().PositionDW(), 1);
    View.UndoZoom();
    EXPECT_EQ(View.vZoom(), 100);
    View.UndoZoom();
    EXPECT_EQ(View.vZoom(), 100);
    ASSERT_EQ(Host.Warnings.size(), 1u);
    EXPECT_EQ(Host.Warnings[0], "保存されている倍率データはありません。");
}

TEST_F(ViewFixture, ZoomKeepsTheCentreAndTheLimit) {
    ZoomTo(100);
    View.ScrollTo(300, 200);
    int32_t z, ph, pv;
    View.GetViewPos(z, ph, pv);
    EXPECT_EQ(ph, 5033165); // 0.3 x 2^24 = 5033164.8
    View.ZoomValue(200);
    int32_t h, v;
    View.ViewCentre(h, v);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(v, 400);
    brelSetZoomLimit(true);
    View.ZoomValue(5000);
    EXPECT_EQ(View.vZoom(), 800);
    View.ZoomInc(10);
    EXPECT_EQ(View.vZoom(), 800);
}

TEST_F(ViewFixture, ThreeQuickScaleClicksSettleOnce) {
    ZoomTo(100);
    Host.UseTimer = true;
    Host.View = &View;
    View.SetScalePitchStyle(true);
    View.SetSclPitch(5);
    Host.Events.emplace(Host.Now + 200, [&] { View.ScaleSpin(1); });
    Host.Events.emplace(Host.Now + 400, [&] { View.ScaleSpin(1); });
    const uint32_t start = Host.Now;
    const int plots = Host.Plots, notifies = Host.Notifies;
    View.ScaleSpin(1);
    // The click returns at once: nothing applied, nothing plotted yet.
    EXPECT_TRUE(View.Waiting());
    EXPECT_EQ(Host.Now, start);
    EXPECT_EQ(View.vScale(), 1000);
    EXPECT_EQ(View.ScaleLabel(), "1/995");
    Host.Run(start + 5000);
    EXPECT_EQ(View.vScale(), 985);
    EXPECT_EQ(Rec.nScale, 985);
    EXPECT_EQ(Host.Undos, 1);
    EXPECT_EQ(Host.Plots - plots, 1);
    EXPECT_EQ(Host.Notifies - notifies, 1);
    EXPECT_EQ(Host.TimerStarts, 3);
    EXPECT_GE(Host.Now - start, 400u + 600u) << "the wait ends 600 ms after the last click";
    EXPECT_FALSE(View.Waiting());
}

TEST_F(ViewFixture, QuickZoomStepsSettleOnceAboutTheCursor) {
    ZoomTo(100);
    Host.UseTimer = true;
    Host.View = &View;
    View.SetCrossCurZoom(true);
    Host.CursorInside = true;
    Host.CurX = 100, Host.CurY = 80;
    int32_t sx, sy;
    View.ScrollOffset(sx, sy);
    double wx, wy;
    View.ConvAxis2(Host.CurX + sx, Host.CurY + sy, wx, wy);
    const int plots = Host.Plots, notifies = Host.Notifies;
    View.ZoomInc(10);
    Host.Events.emplace(Host.Now + 100, [&] { View.ZoomInc(10); });
    Host.Events.emplace(Host.Now + 200, [&] { View.ZoomInc(10); });
    EXPECT_EQ(View.SettleZoomFrom(), 100);
    EXPECT_EQ(View.vZoom(), 110);
    Host.Run(Host.Now + 5000);
    EXPECT_EQ(View.vZoom(), 130);
    EXPECT_EQ(View.SettleZoomFrom(), 0);
    EXPECT_EQ(Host.Plots - plots, 1);
    EXPECT_EQ(Host.Notifies - notifies, 1);
    ASSERT_EQ(View.ZoomHistory().PositionDW(), 1) << "one history entry: the zoom before the wait";
    EXPECT_EQ(View.ZoomHistory().DataAryDW(0), 100u);
    // The world point under the cursor stays there (within a pixel).
    View.ScrollOffset(sx, sy);
    double px, py;
    View.ConvAxis1(wx, wy, px, py);
    EXPECT_NEAR(px - sx, Host.CurX, 1.0);
    EXPECT_NEAR(py - sy, Host.CurY, 1.0);
}

TEST_F(ViewFixture, SettleWaitEndsWhenTheWindowGoes) {
    ZoomTo(100);
    Host.UseTimer = true;
    Host.View = &View;
    View.ApplyScale(500);
    // The window goes before the timer runs out: its timer goes with it.
    Host.TimerRunning = false;
    Host.Run(Host.Now + 5000);
    EXPECT_EQ(View.vScale(), 1000);
    EXPECT_EQ(Host.Undos, 0);
}

TEST_F(ViewFixture, AngleSteps) {
    ZoomTo(100);
    struct Case {
        int32_t pitch;
        bool ctrl, shift;
        double degrees;
    } cases[] = {{10, false, false, 10},
                 {10, true, false, 1},
                 {10, false, true, 90},
                 {15, true, false, 15},
                 {15, false, true, 15}};
    for (const Case& c : cases) {
        Rec.dAngle = 0;
        View.SetViewAngle(Rec);
        View.SetRotatePitch(c.pitch);
        View.AngleSpin(false, c.ctrl, c.shift);
        EXPECT_NEAR(View.vAngle() * 180 / std::numbers::pi, c.degrees, 1e-9);
        View.AngleSpin(true, c.ctrl, c.shift);
        EXPECT_NEAR(View.vAngle(), 0, 1e-9);
        View.AngleSpin(true, c.ctrl, c.shift); // below 0 wraps
        EXPECT_NEAR(View.vAngle() * 180 / std::numbers::pi, 360 - c.degrees, 1e-9);
    }
}

TEST_F(ViewFixture, MoveViewCenter) {
    ZoomTo(100);
    View.ScrollTo(500, 250);
    const int plots = Host.Plots;
    // The sheet's centre is visible: nothing at all.
    View.MoveViewCenter(1000, 2000);
    EXPECT_EQ(Host.Plots, plots);
    // A point on the sheet but out of view: scrolled to, no undo.
    View.SetAxisMode(0);
    View.MoveViewCenter(1000 + 112, 2000); // 112 m right: pixel 941
    int32_t h, v;
    View.ViewCentre(h, v);
    EXPECT_EQ(h, 941);
    EXPECT_EQ(Host.MergedUndos, 0);
    EXPECT_EQ(Host.Plots, plots + 1);
    // Off the sheet: the view's origin moves there, recorded once.
    View.MoveViewCenter(5000, 2000);
    EXPECT_EQ(Host.MergedUndos, 1);
    EXPECT_DOUBLE_EQ(Rec.dX, 5000);
    View.ViewCentre(h, v);
    EXPECT_EQ(h, 500);
}

TEST_F(ViewFixture, ViewPositionsRoundTrip) {
    ZoomTo(200); // 2000 x 1000
    View.ScrollTo(700, 333);
    int32_t z, ph, pv;
    View.GetViewPos(z, ph, pv);
    EXPECT_EQ(z, 200);
    View.ScrollTo(0, 0);
    View.SetViewPos(ph, pv);
    int32_t h, v;
    View.ViewCentre(h, v);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(v, 333);
    // A cursor 50 right and 20 below the centre.
    int32_t ox, oy, cph, cpv;
    int32_t sx, sy;
    View.ScrollOffset(sx, sy);
    View.GetCrossPos(200 + 20, 300 + 50, ox, oy, cph, cpv);
    EXPECT_EQ(sx, 395);
    EXPECT_EQ(ox, 45);
    EXPECT_EQ(oy, 20);
    View.SetCrossPos(ox, oy, cph, cpv);
    View.ViewCentre(h, v);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(v, 333);
}

// Strips of a scroll by copy, worked from the rectangles.
TEST(EditViewScroll, CopyStrips) {
    struct Case {
        TViewBox O, N;
        gdi::TGdiRect Src, Dst, Mod;
        bool horz;
    } cases[] = {
        // 30 to the right: the bitmap moves 30 left, the right strip is new.
        {{0, 0, 500, 400}, {30, 0, 500, 400}, {0, 0, 500, 400}, {-30, 0, 470, 400}, {500, 0, 530, 400}, true},
        // 30 to the left.
        {{30, 0, 500, 400}, {0, 0, 500, 400}, {0, 0, 500, 400}, {30, 0, 530, 400}, {0, 0, 30, 400}, true},
        // A jump past the old view: nothing copied, the whole view is new.
        {{0, 0, 500, 400}, {900, 0, 500, 400}, {}, {}, {900, 0, 1400, 400}, true},
        // Same place, wider: the old part stays, the new right part is plotted.
        {{0, 0, 500, 400}, {0, 0, 560, 400}, {0, 0, 500, 400}, {0, 0, 500, 400}, {500, 0, 560, 400}, true},
        // Narrower: the kept part is cut, nothing to plot.
        {{0, 0, 560, 400}, {0, 0, 500, 400}, {0, 0, 500, 400}, {0, 0, 500, 400}, {}, true},
        // Unchanged: nothing at all.
        {{0, 0, 500, 400}, {0, 0, 500, 400}, {}, {}, {}, true},
        // 40 down.
        {{0, 0, 500, 400},
         {0, 40, 500, 400},
         {0, 0, 500, 400},
         {0, -40, 500, 360},
         {0, 400, 500, 440},
         false},
    };
    for (const Case& c : cases) {
        const TScrollCopy r = c.horz ? ScrollCopyHorz(c.O, c.N) : ScrollCopyVert(c.O, c.N);
        EXPECT_EQ(r.Source, c.Src);
        EXPECT_EQ(r.Dest, c.Dst);
        EXPECT_EQ(r.Modified, c.Mod);
    }
}

TEST_F(ViewFixture, SmallScrollPlotsOnlyTheStrip) {
    ZoomTo(100);
    View.ScrollTo(500, 250);
    View.SetBackBitmapSize(610, 400);
    Host.Strips.clear();
    View.Scroll_Small(1, 0);
    ASSERT_EQ(Host.Strips.size(), 1u);
    EXPECT_EQ(Host.Strips[0], (gdi::TGdiRect{805, 50, 815, 450}));
    int32_t h, v;
    View.ViewCentre(h, v);
    EXPECT_EQ(h, 510);
}
