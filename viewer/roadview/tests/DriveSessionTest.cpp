// The drive loop with an injected clock: positions along a straight path
// at given times, pauses, steps, menu time, the partner's longer path, the
// frame rate, keys and the frame's viewpoint; sight points and
// interference entries.
#include "viewer/roadview/DriveSession.h"
#include "viewer/roadview/DriveMovie.h"
#include "viewer/roadview/DriveSight.h"

#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/roadmodel/tests/FakeIcRoutes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using namespace testing_drive;

class TFakeClock : public IMonotonicClock {
public:
    std::int64_t t = 100000;
    std::int64_t NowMs() override { return t; }
};

class TFakeWindow : public IDriveWindow {
public:
    TViewPoint vp;
    int frames = 0, repaints = 0, turns = 0;
    TDriveFrame last;
    TViewPoint CurrentVP() override { return vp; }
    void ShowDriveFrame(const TDriveFrame& f) override {
        last = f;
        vp = f.VP;
        ++frames;
    }
    void DriveRepaint() override { ++repaints; }
    void DriveStateChanged() override {}
    void DriveTurn(TMoveAction) override { ++turns; }
};

// 60 km/h over stations 0..1000: 1000/60 m per second, 60 s in all.
constexpr double kSpeed = 1000.0 / 60.0;

class DriveLoop : public ::testing::Test {
protected:
    TStraightGeometry geo;
    TRDRouteData route, longRoute;
    TFakeClock clock;
    TDriveSession s{clock};
    TFakeWindow win, partnerWin;
    void SetUp() override {
        MakeRoute(route, 0, 1000);
        MakeRoute(longRoute, 0, 2000);
    }
    std::unique_ptr<TDriveRouteList> Path(TRDRouteData& r, double e, double eye = 1.2) {
        auto p = std::make_unique<TDriveRouteList>(&geo);
        TDriveInfo d = Drive(60, 0, e);
        d.EyeHeight = eye;
        d.SightDistance = 100;
        p->MakeDriveData(r, d, d);
        return p;
    }
    void At(double seconds) {
        clock.t = 100000 + static_cast<std::int64_t>(std::llround(seconds * 1000));
        s.Pass();
    }
};

TEST_F(DriveLoop, PositionFollowsTheClockAndTheLeadingPathEndsTheDrive) {
    s.Begin(Path(route, 1000), &win);
    for (double t : {0.0, 1.0, 12.5, 30.0}) {
        At(t);
        EXPECT_NEAR(win.vp.eyeX, kSpeed * t, 1e-6) << t;
        EXPECT_NEAR(win.vp.eyeZ, 0.02 * kSpeed * t + 1.2, 1e-6) << "road height plus eye height";
    }
    At(61);
    EXPECT_NEAR(win.vp.eyeX, 1000, 1e-6) << "clamped at the end";
    EXPECT_TRUE(s.StopRequested());
    bool ended = false;
    s.OnEnded = [&] { ended = true; };
    At(61.1);
    EXPECT_FALSE(s.Driving());
    EXPECT_TRUE(ended);
}

TEST_F(DriveLoop, PausedAndMenuTimeAreNotDriven) {
    s.Begin(Path(route, 1000), &win);
    At(10);
    EXPECT_TRUE(s.KeyDown(TDriveKey::dkP, false, false, false));
    EXPECT_TRUE(s.Paused());
    At(15);
    At(20);
    EXPECT_NEAR(win.vp.eyeX, kSpeed * 10, 1e-6);
    s.KeyDown(TDriveKey::dkP, false, false, false);
    At(25); // 10 s paused: 15 s driven
    EXPECT_NEAR(win.vp.eyeX, kSpeed * 15, 1e-6);
    // A menu open for 4 s while running.
    clock.t += 1000;
    s.MenuLoopEnter();
    clock.t += 4000;
    EXPECT_TRUE(s.Pass()) << "nothing drawn while the menu is open";
    s.MenuLoopExit();
    At(30); // 5 s after 25, of which 4 in the menu
    EXPECT_NEAR(win.vp.eyeX, kSpeed * 16, 1e-6);
    // Escape only pauses.
    s.KeyDown(TDriveKey::dkEscape, false, false, false);
    s.KeyDown(TDriveKey::dkEscape, false, false, false);
    EXPECT_TRUE(s.Paused());
    // In viewer mode P is not a drive key.
    EXPECT_FALSE(s.KeyDown(TDriveKey::dkP, false, false, true));
}

TEST_F(DriveLoop, PausingFromTheMenuTakesTheMenuPeriodBack) {
    s.Begin(Path(route, 1000), &win);
    At(10);
    // The menu opens at 10 s, stays 2 s, and its item pauses the drive.
    s.MenuLoopEnter();
    clock.t += 2000;
    s.MenuLoopExit();
    s.TogglePause(true);
    At(20);
    s.MenuLoopEnter();
    clock.t += 3000;
    s.MenuLoopExit();
    s.TogglePause(true); // resumed from the menu at 23 s
    At(25);
    EXPECT_NEAR(win.vp.eyeX, kSpeed * 12, 1e-6) << "10 s, then 2 s after resuming";
}

TEST_F(DriveLoop, StepsWhilePausedAndTheEnds) {
    s.Begin(Path(route, 1000), &win);
    At(6); // 100 m
    s.SetPaused(true);
    struct Case {
        TDriveKey key;
        bool shift, ctrl;
        double expect;
    } cases[] = {
        {TDriveKey::dkUp, false, false, 101},      {TDriveKey::dkUp, true, false, 106},
        {TDriveKey::dkUp, false, true, 106.2},     {TDriveKey::dkUp, true, true, 111.2},
        {TDriveKey::dkDown, false, false, 110.2},  {TDriveKey::dkPageDown, true, false, 105.2},
        {TDriveKey::dkPageUp, false, true, 105.4},
    };
    double t = 6;
    for (const auto& c : cases) {
        EXPECT_TRUE(s.KeyDown(c.key, c.shift, c.ctrl, false));
        At(t += 0.5);
        EXPECT_NEAR(win.vp.eyeX, c.expect, 1e-6);
    }
    s.KeyDown(TDriveKey::dkHome, false, false, false);
    At(t += 0.5);
    EXPECT_NEAR(win.vp.eyeX, 0, 1e-9);
    s.KeyDown(TDriveKey::dkDown, false, false, false);
    At(t += 0.5);
    EXPECT_NEAR(win.vp.eyeX, 0, 1e-9) << "a step back from the start stays there";
    s.KeyDown(TDriveKey::dkEnd, false, false, false);
    At(t += 0.5);
    EXPECT_NEAR(win.vp.eyeX, 1000, 1e-6);
    s.KeyDown(TDriveKey::dkHome, false, false, false);
    At(t += 0.5);
    s.RequestProceed(false, false);
    At(t += 0.5);
    EXPECT_NEAR(win.vp.eyeX, 1, 1e-6);
    // Within 1 m of the end a step forward goes to the end.
    s.KeyDown(TDriveKey::dkEnd, false, false, false);
    At(t += 0.5);
    s.RequestReturn(false, true);
    At(t += 0.5);
    s.RequestProceed(false, false);
    At(t += 0.5);
    EXPECT_NEAR(win.vp.eyeX, 1000, 1e-6);
    // Running again from the end stops the drive.
    s.SetPaused(false);
    At(t += 0.5);
    EXPECT_TRUE(s.StopRequested());
}

TEST_F(DriveLoop, TheLongerPartnerPathLeads) {
    s.Begin(Path(route, 1000), &win, Path(longRoute, 2000), &partnerWin);
    EXPECT_FALSE(s.OwnLeads());
    At(90);
    EXPECT_NEAR(win.vp.eyeX, 1000, 1e-6) << "the shorter path stays at its end";
    EXPECT_NEAR(partnerWin.vp.eyeX, kSpeed * 90, 1e-6);
    EXPECT_FALSE(s.StopRequested());
    At(121);
    EXPECT_TRUE(s.StopRequested());
    // Pausing pauses both: the partner repaints.
}

TEST_F(DriveLoop, AFrameRateOnlyOnceTwoSamplesSpanTime) {
    std::vector<std::string> shown;
    s.ShowRate = [&](const std::string& t) { shown.push_back(t); };
    s.Begin(Path(route, 1000), &win);
    At(0);
    At(0);
    EXPECT_TRUE(shown.empty()) << "one sample, or samples without time between them, give no rate";
    // 100 frames over 10 s, one every 0.1 s.
    for (int i = 1; i <= 100; ++i)
        At(i * 0.1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "10.00 [FPS]");
    EXPECT_EQ(FrameRateText(12345.678), "12,345.68 [FPS]");
}

// A route of the scene: its place in the scene's route list is 0.
class TSceneRoute : public TRDRouteData {
public:
    std::int32_t ParentIndexOfRoute(const TRDRouteData*) const override { return 0; }
};

TDrivePauseInfo StopAt(double sta, double seconds, std::int32_t mode = 0) {
    TDrivePauseInfo p = DefaultPauseInfo();
    p.EnableFlg = true;
    p.RouteIdx = 0;
    p.Sta = sta;
    p.Mode = mode;
    p.Time = seconds;
    p.SwingAngleL = p.SwingAngleR = 30;
    return p;
}

TEST_F(DriveLoop, ASingleRouteDriveStandsAtItsPausesForTheirTimeAndGoesOn) {
    // 60 km/h from 0: station 100 after 6 s, a 3 s stop there, station 400
    // after 27 s, a 2 s stop; then 36 s on to 1000.
    TDriveInfo& d = *route.DriveInfo();
    d = Drive(60, 0, 1000);
    d.EyeHeight = 1.2;
    d.PauseInfoList = {StopAt(100, 3), StopAt(400, 2)};
    auto p = std::make_unique<TDriveRouteList>(&geo);
    MakeDriveRoute(*p, route, TDriveRouteChoice{});
    ASSERT_EQ(p->Count(), 5);
    EXPECT_TRUE(p->GetItems(1).IsPause());
    EXPECT_NEAR(p->GetItems(1).FLen, 0, 1e-12) << "a pause takes no length";
    EXPECT_NEAR(p->FDriveTime, 60 + 3 + 2, 1e-6);
    s.Begin(std::move(p), &win);
    const std::pair<double, double> table[] = {
        {3, 50},     {6.5, 100}, {7.5, 100},   {8.99, 100},        {10, 100 + kSpeed},
        {27.5, 400}, {28, 400},  {28.99, 400}, {30, 400 + kSpeed}, {64, 1000 - kSpeed}};
    for (auto [t, x] : table) {
        At(t);
        EXPECT_NEAR(win.vp.eyeX, x, 1e-4) << t;
    }
    EXPECT_FALSE(s.StopRequested()) << "the pauses did not end the drive";
    At(65.5);
    EXPECT_TRUE(s.StopRequested());
}

TEST_F(DriveLoop, TheFarEndIsShortenedBy5mWhenTheSettingsAskForIt) {
    for (bool rev : {false, true}) {
        TDriveInfo& d = *route.DriveInfo();
        d = Drive(60, 100, 500, rev);
        d.SpFlg = true;
        TDriveRouteList p(&geo);
        MakeDriveRoute(p, route, TDriveRouteChoice{});
        ASSERT_EQ(p.Count(), 1);
        EXPECT_DOUBLE_EQ(p.GetItems(0).FStaArea[0], rev ? 105 : 100) << rev;
        EXPECT_DOUBLE_EQ(p.GetItems(0).FStaArea[1], rev ? 500 : 495) << rev;
    }
}

TEST_F(DriveLoop, ThePausePreviewStandsAtTheChosenPauseAndSwings) {
    TSceneRoute r;
    MakeRoute(r, 0, 1000);
    TDriveInfo& d = *r.DriveInfo();
    d = Drive(60, 0, 1000);
    d.PauseInfoList = {StopAt(100, 3), StopAt(400, 4, 1)};
    TOneRouteIc ic;
    auto chain = std::make_unique<TDriveIcList>(&ic, nullptr, nullptr);
    chain->Init(&r, 0);
    r.SetDriveIcList(std::move(chain));
    TDriveRouteChoice c;
    c.PreviewPause = true;
    c.PauseIdx = 1;
    auto p = std::make_unique<TDriveRouteList>(&geo);
    MakeDriveRoute(*p, r, c);
    ASSERT_EQ(p->Count(), 3);
    EXPECT_EQ(p->GetItems(1).FPauseInfo->Sta, 400);
    EXPECT_NEAR(p->FDriveTime, 4, 1e-3) << "2 mm at 60 km/h and the 4 s stop";
    s.Begin(std::move(p), &win);
    // Mode 1 swings to 30 degrees left after a quarter of the stop.
    At(1.0);
    EXPECT_NEAR(win.vp.eyeX, 400, 0.002);
    EXPECT_NEAR(win.vp.AngleH, -30 * 0.017453292519943295, 1e-3);
    At(3.0);
    EXPECT_NEAR(win.vp.AngleH, 30 * 0.017453292519943295, 1e-3);
}

TEST_F(DriveLoop, PreviewOfOnePauseStopsOnTheStartButton) {
    s.PreviewsOnePause = true;
    s.Begin(Path(route, 1000), &win);
    At(1);
    s.TogglePause(false);
    EXPECT_FALSE(s.Paused());
    EXPECT_TRUE(s.StopRequested());
}

TEST_F(DriveLoop, SpaceSwapsTheEyeHeightAndPausesRefuseTheHundredth) {
    auto p = Path(route, 1000);
    p->FChangeEyeHeight = 3.0;
    s.Begin(std::move(p), &win);
    At(0);
    EXPECT_NEAR(win.vp.eyeZ, 1.2, 1e-9);
    s.KeyDown(TDriveKey::dkSpace, false, false, false);
    At(0.001);
    EXPECT_NEAR(win.vp.eyeZ, 3.0 + 0.02 * kSpeed * 0.001, 1e-9);

    int count = 100;
    std::string msg;
    int added = 0;
    s.DrivesOverIC = true;
    s.PauseCount = [&] { return count; };
    s.Message = [&](const std::string& m) { msg = m; };
    s.AddPauseAt = [&](TRDRouteData*, std::int32_t, double sta) {
        ++added;
        EXPECT_NEAR(sta, kSpeed * 0.001, 1e-6);
    };
    EXPECT_FALSE(s.KeyDown(TDriveKey::dkS, true, true, false)) << "only while paused";
    s.SetPaused(true);
    s.KeyDown(TDriveKey::dkS, true, true, false);
    EXPECT_EQ(msg, "一時停止設定をこれ以上追加できません。");
    At(1);
    EXPECT_EQ(added, 0);
    count = 99;
    s.KeyDown(TDriveKey::dkS, true, true, false);
    At(2);
    EXPECT_EQ(added, 1);
    // Shift+Left turns the view while paused.
    EXPECT_TRUE(s.KeyDown(TDriveKey::dkLeft, true, false, false));
    EXPECT_FALSE(s.KeyDown(TDriveKey::dkLeft, false, false, false));
    EXPECT_EQ(win.turns, 1);
}

TEST_F(DriveLoop, FrameLooksAlongTheRouteAtTheSightPoint) {
    auto p = Path(route, 1000);
    const TDriveFrame f = ComputeDriveFrame(*p, 200, 12, false, TViewPoint{});
    ASSERT_TRUE(f.Ok);
    EXPECT_NEAR(f.VP.eyeX, 200, 1e-9);
    EXPECT_NEAR(f.VP.eyeY, 0, 1e-9);
    EXPECT_NEAR(f.VP.eyeZ, 4 + 1.2, 1e-9);
    // Straight along X: direction 0; the look follows the 2 % grade.
    EXPECT_NEAR(f.VP.AngleH, 0, 1e-9);
    EXPECT_NEAR(f.VP.AngleV, std::atan(0.02), 1e-9);
    // The eye axis mode looks at the sight point 100 m ahead from the eye.
    p->PreDriveInfo.EyeAxis = true;
    const TDriveFrame g = ComputeDriveFrame(*p, 200, 12, false, TViewPoint{});
    EXPECT_NEAR(g.VP.AngleV, std::atan2(2.0 - 1.2, 100), 1e-9);
}

// ---- sight points and interference

TEST_F(DriveLoop, SightPointsPastEitherEndAreOutside) {
    auto p = Path(route, 1000);
    struct Case {
        bool ahead;
        double pos, dist, sta;
        bool inside;
    } cases[] = {
        {true, 500, 100, 600, true},
        {true, 950, 100, 1000, false},
        {false, 500, 100, 400, true},
        {false, 50, 100, 0, false},
    };
    for (const auto& c : cases) {
        TRDXYD x;
        ASSERT_TRUE(c.ahead ? SightPointAhead(*p, c.pos, c.dist, x) : SightPointBehind(*p, c.pos, c.dist, x));
        EXPECT_NEAR(x.sta, c.sta, 1e-9) << c.pos;
        EXPECT_EQ(x.Inside, c.inside) << c.pos;
    }
    p->PreDriveInfo.LengthType = 1;
    TRDXYD x;
    ASSERT_TRUE(DriveSightAhead(*p, 500, 30, x));
    EXPECT_NEAR(x.sta, 530, 1e-9) << "the chord on a straight is the distance";
}

TEST(Interference, CollectionsSkipDisabledAndNeverReportStopped) {
    TInterfereInfoList L;
    struct Row {
        const char* name;
        double s, e;
        bool stoped, enabled;
    } rows[] = {
        {"A", 100, 120, false, true},  // 0
        {"B", 110, 150, false, false}, // 1 disabled
        {"B", 90, 130, true, true},    // 2 already stopped at
        {"C", 125, 160, false, true},  // 3
        {"A", 300, 310, false, true},  // 4 outside
    };
    for (const Row& r : rows) {
        const int k = L.Add(r.name, r.s, r.e);
        L.GetItems(k).Stoped = r.stoped;
        L.GetItems(k).Enabled = r.enabled;
    }
    const std::vector<std::string> gen{"A", "B", "C"};
    TInterfereIndexList out;
    std::int32_t first = 0, last = 0;
    ASSERT_TRUE(CollectInterfereInRange(L, gen, 140, 95, out, first, last)) << "a > b as b, a";
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(first, 0) << "entry 2 starts earlier but was stopped at";
    EXPECT_EQ(last, 3);
    CollectInterfereAt(L, gen, 112, out);
    // One lookup per object: the first B entry holding 112 is disabled, so
    // only A's entry is listed.
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out.Capacity(), 4u);
    for (int i = 0; i < 5; ++i)
        out.Add(i);
    EXPECT_EQ(out.Capacity(), 8u) << "grows by four";
    // No objects in the scene: nothing.
    EXPECT_FALSE(CollectInterfereInRange(L, {}, 0, 1000, out, first, last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(out.Count(), 0);
    const std::string msg = InterfereInfoMessage(L, out, [](double) { return std::string(); });
    EXPECT_TRUE(msg.empty());
}

TEST_F(DriveLoop, RailwayDriveStopsWhereTheSightPointMeetsAnEntry) {
    TInterfereInfoList L;
    L.GetItems(L.Add("橋脚", 400, 420)).Enabled = true;
    s.RailwayHost = true;
    s.GenNames = {"橋脚"};
    s.InterfereOf = [&](TRDRouteData* r) { return r == &route ? &L : nullptr; };
    s.Begin(Path(route, 1000), &win); // sight distance 100
    At(0);
    At(12); // eye at 200, sight at 300
    EXPECT_FALSE(s.Paused());
    At(19.2); // sight passes 400 (eye 320, sight 420)
    EXPECT_TRUE(s.Paused());
    EXPECT_TRUE(L.GetItems(0).Stoped);
    // The eye is put where the sight point lies at the entry's start.
    EXPECT_NEAR(win.vp.eyeX, 300, 1e-6);
    EXPECT_EQ(s.InterfereList().Count(), 1);
    EXPECT_EQ(InterfereInfoMessage(L, s.InterfereList(), [](double v) { return std::to_string(int(v)); }),
              "支障物\r\n\r\n名称: 橋脚\r\nキロ程: 400～420");
    // Resumed, the drive goes on from there and does not stop again.
    s.SetPaused(false);
    At(25);
    At(26);
    EXPECT_FALSE(s.Paused());
    EXPECT_NEAR(win.vp.eyeX, 300 + kSpeed * (26 - 19.2), 1e-6);
}

TEST_F(DriveLoop, RailwayMovieInsertsStillsWhereTheSightPointMeetsAnEntry) {
    TInterfereInfoList L;
    L.GetItems(L.Add("橋脚", 400, 420)).Enabled = true;
    L.GetItems(L.Add("信号", 405, 410)).Enabled = true;
    L.GetItems(L.Add("架線柱", 600, 610)).Enabled = false; // not checked in the scene
    auto path = Path(route, 1000);                         // sight distance 100
    TDrivePathMovie movie(*path);
    // Without interference the movie has no stills.
    TAviFrmList plain = BuildFrameList(movie, nullptr, 10000, {}, {});
    for (const TSaveAviSupRec& r : plain)
        EXPECT_TRUE(r.Mes.empty());
    movie.SetInterference({[&](TRDRouteData* r) { return r == &route ? &L : nullptr; },
                           {"橋脚", "信号", "架線柱"},
                           [](double v) { return std::to_string(int(v)); }});
    const TAviFrmList frames = BuildFrameList(movie, nullptr, 10000, {}, {});
    // Two stops of 20 stills each: at the pier's start, then where the
    // signal's range begins (the pier is listed again, still active there).
    ASSERT_EQ(frames.size(), plain.size() + 2 * StillFramesPerStop(10000));
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!frames[i].Mes.empty() && (i == 0 || frames[i - 1].Mes != frames[i].Mes))
            starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u);
    const std::string pier = "\r\n\r\n名称: 橋脚\r\nキロ程: 400～420";
    EXPECT_EQ(frames[starts[0]].Mes, "支障物" + pier);
    EXPECT_EQ(frames[starts[1]].Mes, "支障物" + pier + "\r\n\r\n名称: 信号\r\nキロ程: 405～410");
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t i = starts[k];
        for (std::size_t j = i; j < i + 20; ++j)
            EXPECT_EQ(frames[j].Mes, frames[i].Mes);
        // The moving frame follows its stills at the same place.
        EXPECT_EQ(frames[i + 20].CurPos1, frames[i].CurPos1);
        EXPECT_TRUE(frames[i + 20].Mes.empty());
    }
    // The stills are the first frames whose sight point reaches 400 and 405
    // (eye at 300 and 305 m; frames 1/10 s apart).
    EXPECT_GE(frames[starts[0]].CurPos1, 300 - 1e-9);
    EXPECT_LT(frames[starts[0]].CurPos1 - kSpeed / 10, 300);
    EXPECT_GE(frames[starts[1]].CurPos1, 305 - 1e-9);
    EXPECT_LT(frames[starts[1]].CurPos1 - kSpeed / 10, 305);
    EXPECT_TRUE(L.GetItems(0).Stoped);
    EXPECT_TRUE(L.GetItems(1).Stoped);
    EXPECT_FALSE(L.GetItems(2).Stoped);
}

} // namespace
} // namespace kel
