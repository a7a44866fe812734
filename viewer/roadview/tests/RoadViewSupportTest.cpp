#include "viewer/roadview/KrxHandle.h"
#include "viewer/roadview/OpenHistory.h"
#include "viewer/roadview/SceneExtent.h"

#include "engine/glview/GLPanel.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"
#include "platform/win/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

TRectX Rect(double x1, double y1, double x2, double y2) {
    TRectX r;
    r.dX1 = x1;
    r.dY1 = y1;
    r.dX2 = x2;
    r.dY2 = y2;
    return r;
}

fs::path FreshDir(const std::string& name) {
    fs::path d = fs::path(KEL_TEST_OUTPUT_DIR) / ("roadview-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

struct HistoryFixture : ::testing::Test {
    std::unique_ptr<win::SettingsStore> store;
    void SetUp() override {
        const fs::path d = FreshDir(std::string("history-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = std::make_unique<win::SettingsStore>((d / "settings.txt").string());
    }
};

TEST_F(HistoryFixture, NewestFirstWithoutDuplicatesAndAtMostThirty) {
    EXPECT_TRUE(LoadOpenHistory(store.get()).empty());
    AddOpenHistory("/a.orv3d", store.get());
    AddOpenHistory("/b.orv3d", store.get());
    auto h = AddOpenHistory("/a.orv3d", store.get());
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0], "/a.orv3d");
    EXPECT_EQ(h[1], "/b.orv3d");
    // Another letter case is another file here.
    h = AddOpenHistory("/A.orv3d", store.get());
    EXPECT_EQ(h.size(), 3u);
    for (int i = 0; i < 40; ++i)
        AddOpenHistory("/f" + std::to_string(i), store.get());
    h = LoadOpenHistory(store.get());
    ASSERT_EQ(h.size(), 30u);
    EXPECT_EQ(h[0], "/f39");
    EXPECT_EQ(h[29], "/f10") << "the oldest are dropped";
}

TEST(SceneExtent, OriginAndFreeView) {
    TSceneExtent e;
    EXPECT_TRUE(e.Empty());
    EXPECT_EQ(e.Origin().dX, 0.0);
    // Drawn x is east (survey Y), drawn y north (survey X).
    e.Enlarge(Rect(15000, -30100, 15400, -29900), 20, 30);
    e.Enlarge(Rect(14900, -30000, 15000, -29950), 10, 25);
    const TPointX o = e.Origin();
    EXPECT_DOUBLE_EQ(o.dX, -30000.0);
    EXPECT_DOUBLE_EQ(o.dY, 15150.0);
    EXPECT_DOUBLE_EQ(o.dZ, 20.0);
    // A scene at one point: the origin is that point.
    TSceneExtent p;
    p.Enlarge(Rect(5, 7, 5, 7), 3, 3);
    EXPECT_EQ(p.Origin().dX, 7.0);
    EXPECT_EQ(p.Origin().dY, 5.0);
    EXPECT_EQ(p.Origin().dZ, 3.0);

    class Panel : public TGLPanelBase {
    public:
        int ClientWidth() const override { return 500; }
        int ClientHeight() const override { return 500; }
        void MakeCurrent() override {}
        void ReleaseContext() override {}
        void DestroyRC() override {}
    } panel;
    TViewModelCtrl ctrl;
    ctrl.Init(&panel);
    const TInitialFreeView v = e.SetupFreeView(ctrl);
    // The whole scene in view: 500 x 200 m and 20 m of height, turned by 45
    // degrees (corner at 350 / sqrt 2 = 247.5 m across, 182.1 m up the
    // tilted view) in a volume of half size 250: zoom 250 / 247.5 less a
    // tenth, 90 %.
    EXPECT_EQ(ctrl.ZoomFact(), 90);
    EXPECT_EQ(ctrl.MRotate(), (TVMPoint{315, 0, 45}));
    // The view spans the half extents about the origin, not the raw
    // coordinates: half of 500 m east-west.
    EXPECT_DOUBLE_EQ(ctrl.ViewModel().VSpace[1], 250.0);
    EXPECT_EQ(v.ZoomFact, 90);
    // No size: a view of half extent 1 instead of a degenerate one.
    p.SetupFreeView(ctrl);
    EXPECT_DOUBLE_EQ(ctrl.ViewModel().VSpace[1], 1.0);
}

// A long scene opens with all of it in view, on any panel shape.
TEST(SceneExtent, TheInitialZoomShowsTheWholeScene) {
    struct Case {
        double hx, hy, hz;
        int w, h;
    } cases[] = {
        {5000, 100, 10, 800, 600}, // a 10 km road east-west
        {100, 5000, 10, 800, 600}, // north-south
        {5000, 100, 10, 300, 900}, // on a tall panel
        {200, 150, 60, 1000, 500}, // high relief
        {0.5, 0.5, 0, 640, 480},   // a point-sized scene
    };
    const TVMPoint rot{315, 0, 45};
    const double k = std::acos(-1.0) / 180.0;
    for (const Case& c : cases) {
        const int z = FitZoomFact(c.hx, c.hy, c.hz, rot, c.w, c.h);
        ASSERT_GT(z, 0);
        const double zoom = z * 0.01;
        // The view volume's half sizes at that zoom.
        const double base = std::max(c.hx, c.hy);
        const double r = static_cast<double>(c.w) / c.h;
        const double vx = (c.w > c.h ? base * r : base) / zoom, vy = (c.w > c.h ? base : base / r) / zoom;
        double far = 0;
        for (int i = 0; i < 8; ++i) {
            const double x = (i & 1) ? c.hx : -c.hx, y = (i & 2) ? c.hy : -c.hy, hz = (i & 4) ? c.hz : -c.hz;
            const double x1 = x * std::cos(45 * k) - y * std::sin(45 * k);
            const double y1 = x * std::sin(45 * k) + y * std::cos(45 * k);
            const double y2 = y1 * std::cos(315 * k) - hz * std::sin(315 * k);
            EXPECT_LE(std::fabs(x1), vx) << c.hx << " " << c.w;
            EXPECT_LE(std::fabs(y2), vy) << c.hx << " " << c.w;
            far = std::max({far, std::fabs(x1) / vx, std::fabs(y2) / vy});
        }
        // Not lost in the middle either: the farthest corner near the edge.
        EXPECT_GT(far, 0.85) << c.hx << " " << c.w;
    }
}

TEST(KrxHandle, AnswersZeroWithoutAHostAndForwardsToIt) {
    EXPECT_EQ(RDGetKrxHandle(1, 2, 3, 4), 0);
    SetKrxHandleProc([](std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) -> std::intptr_t {
        return a * 1000 + b * 100 + c * 10 + d;
    });
    EXPECT_EQ(RDGetKrxHandle(1, 2, 3, 4), 1234);
    SetKrxHandleProc(nullptr);
}

// A host callback that throws does not take the caller down: the export
// answers 0 and keeps the reason as the thread's last error.
TEST(KrxHandle, AThrowingHostGivesZeroAndTheReason) {
    SetKrxHandleProc([](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        throw EKelError("host gone");
    });
    EXPECT_EQ(RDGetKrxHandle(1, 2, 3, 4), 0);
    EXPECT_EQ(LastErrorMessage(), "host gone");
    SetKrxHandleProc(
        [](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 7; });
    EXPECT_EQ(RDGetKrxHandle(1, 2, 3, 4), 7);
    EXPECT_TRUE(LastErrorMessage().empty());
    SetKrxHandleProc(nullptr);
}

} // namespace
} // namespace kel
