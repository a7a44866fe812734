#include "viewer/roadmodel/DriveRoute.h"

#include "FakeDriveGeometry.h"
#include "FakeIcRoutes.h"

#include "viewer/roadmodel/DriveIcList.h"

#include "platform/sys/KelError.h"
#include "viewer/util/SpeedMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using namespace testing_drive;
constexpr double kDeg = 0.017453292519943295;

class DrivePath : public ::testing::Test {
protected:
    TStraightGeometry geo;
    TRDRouteData route, next;
    TDriveRouteList path{&geo};
    void SetUp() override {
        MakeRoute(route, 0, 1000);
        MakeRoute(next, 0, 500);
    }
    TDrivePauseInfo Pause(double sta, double offset = 0, std::int32_t mode = 0, double time = 3) {
        TDrivePauseInfo p = DefaultPauseInfo();
        p.EnableFlg = true;
        p.Sta = sta;
        p.Offset = offset;
        p.Mode = mode;
        p.Time = time;
        p.SwingAngleL = p.SwingAngleR = 30;
        return p;
    }
};

TEST(SpeedMath, FormulasOfAUniformChange) {
    // 60 -> 40 km/h over 100 m: 100 / (50 / 3.6) = 7.2 s.
    const double acc = SpeedAccel(60, 40, 100);
    EXPECT_NEAR(acc, (40 / 3.6 - 60 / 3.6) / 7.2, 1e-12);
    EXPECT_NEAR(SpeedDistance(60, acc, 7.2), 100, 1e-9);
    EXPECT_NEAR(SpeedTime(60, acc, 100), 7.2, 1e-9);
    EXPECT_NEAR(SpeedTime(36, 0, 50), 5, 1e-12) << "uniform speed: length / speed";
    EXPECT_EQ(SpeedTime(0, 0, 50), 0) << "no root";
    EXPECT_EQ(SpeedAccel(60, 40, 0), 0) << "no distance, no acceleration";
    // Decelerating to a stop and beyond: the first time the length is met.
    EXPECT_NEAR(SpeedTime(36, -1, 50), 10, 1e-9);
}

TEST_F(DrivePath, ASpeedOfZeroOrLessIsRefusedWhenThePathIsBuilt) {
    for (double kmh : {0.0, -5.0, std::nan("")}) {
        TDriveRouteList p(&geo);
        EXPECT_THROW(p.MakeDriveData(route, Drive(kmh, 0, 100), Drive(kmh, 0, 100)), EKelError) << kmh;
    }
}

TEST_F(DrivePath, SectionValuesFollowTheSpeedsAndAZeroLengthSectionHasNoAcceleration) {
    TDriveInfo d = Drive(60, 0, 100);
    TDriveRouteItem& it = path.GetItems(path.AddSection(&route, d, 0, false));
    it.FStaArea[0] = 0, it.FStaArea[1] = 100;
    it.Fkmh = 60, it.Fkmh2 = 40;
    it.CalcParam();
    EXPECT_NEAR(it.FTimeLen, 7.2, 1e-12);
    EXPECT_NEAR(it.Facc, (11.111111111111111 - 16.666666666666668) / 7.2, 1e-12);
    TDriveRouteItem& z = path.GetItems(path.AddSection(&route, d, 0, false));
    z.FStaArea[0] = z.FStaArea[1] = 100;
    z.Fkmh = 60, z.Fkmh2 = 40;
    z.CalcParam();
    EXPECT_EQ(z.Facc, 0);
    EXPECT_EQ(z.FTimeLen, 0);
    path.summary();
    EXPECT_TRUE(std::isfinite(path.CalcTimeLength(7.0)));
}

TEST_F(DrivePath, TimeAndLengthAreInverseAndEachSectionIntegratesToItsLength) {
    // Five sections of changing speeds, one of zero length.
    const double stas[] = {0, 120, 300, 300, 650, 1000};
    const double kmh[] = {40, 80, 80, 30, 60, 50};
    for (int i = 0; i < 5; ++i) {
        TDriveRouteItem& it = path.GetItems(path.AddSection(&route, Drive(kmh[i], 0, 1000), 0, false));
        it.FStaArea[0] = stas[i], it.FStaArea[1] = stas[i + 1];
        it.Fkmh = kmh[i], it.Fkmh2 = kmh[i + 1];
        it.CalcParam();
    }
    path.summary();
    EXPECT_DOUBLE_EQ(path.FDriveLen, 1000);
    for (int i = 0; i < path.Count(); ++i) {
        const auto& it = path.GetItems(i);
        EXPECT_NEAR(path.CalcTimeLength(it.FEdTime), it.FEdLen, 1e-9) << i;
    }
    for (double t = 0.01; t < path.FDriveTime; t += path.FDriveTime / 997)
        ASSERT_NEAR(path.CalcLengthTime(path.CalcTimeLength(t)), t, 1e-9) << t;
    EXPECT_EQ(path.CalcTimeLength(0), 0);
    EXPECT_EQ(path.CalcTimeLength(path.FDriveTime + 5), 1000);
    // Boundaries belong to the earlier section; positions are clamped.
    EXPECT_EQ(path.SearchDriveIdx(120), 0);
    EXPECT_EQ(path.SearchDriveIdx(120.001), 1);
    EXPECT_EQ(path.SearchDriveIdx(300), 1) << "the zero-length section lies on the boundary too";
    EXPECT_EQ(path.SearchDriveIdx(-4), 0);
    EXPECT_EQ(path.SearchDriveIdx(5000), 4);
}

TEST_F(DrivePath, PausesStopAtTheirCorrectedPositionsOnce) {
    path.FPauseInfoList = {Pause(100, 2), Pause(100.0005, 0), Pause(0), Pause(300)};
    path.FPauseInfoList[3].EnableFlg = false;
    auto fwd = path.PausePositions(route, Drive(60, 0, 1000));
    ASSERT_EQ(fwd.size(), 2u) << "0.5 mm apart: the first only; at the range start: none; disabled: none";
    EXPECT_DOUBLE_EQ(fwd[0].first, 98);
    EXPECT_DOUBLE_EQ(fwd[1].first, 100.0005);
    auto rev = path.PausePositions(route, Drive(60, 0, 1000, true));
    ASSERT_EQ(rev.size(), 2u);
    EXPECT_DOUBLE_EQ(rev[0].first, 102) << "reversed: descending, offset added";
    EXPECT_DOUBLE_EQ(rev[1].first, 100.0005);
}

TEST_F(DrivePath, APauseSplitsTheRouteAndSwingsTheView) {
    TDriveInfo d = Drive(36, 0, 200);
    d.PauseInfoList = {Pause(100, 0, 1, 3)};
    path.MakeDriveData(route, d, d);
    path.MakePauseStops();
    ASSERT_EQ(path.Count(), 3);
    EXPECT_TRUE(path.GetItems(1).IsPause());
    EXPECT_NEAR(path.GetItems(0).FStaArea[1], 100 - 1e-6, 1e-7);
    EXPECT_DOUBLE_EQ(path.GetItems(2).FStaArea[0], 100);
    const double t0 = path.GetItems(1).FStTime;
    EXPECT_NEAR(t0, 10, 1e-6);
    EXPECT_DOUBLE_EQ(path.FDriveTime, t0 + 3 + 10);
    EXPECT_DOUBLE_EQ(path.CalcTimeLength(t0 + 1), path.CalcTimeLength(t0 + 2)) << "standing still";
    const std::pair<double, double> swing[] = {{0.75, -30}, {1.5, 0}, {2.25, 30}, {2.999999, 0}};
    for (auto [t, deg] : swing)
        EXPECT_NEAR(path.CalcSwingAngle(t0 + t), deg * kDeg, 1e-5) << t;
    path.FPauseInfoList[0].Mode = 2;
    for (auto [t, deg] : swing)
        EXPECT_NEAR(path.CalcSwingAngle(t0 + t), -deg * kDeg, 1e-5) << t;
    EXPECT_TRUE(path.IsExistPause(path.FPauseInfoList[0]));
    EXPECT_EQ(path.CalcSwingAngle(5), 0) << "not in a pause";
}

TEST_F(DrivePath, HalfConnectionsShareTheTransferLength) {
    TDriveInfo a = Drive(60, 0, 1000), b = Drive(40, 0, 500);
    a.ConnectMode = 1, a.ConnectLen = 10, a.HalfMode = true;
    path.MakeDriveData(route, a, b);
    path.MakeDriveData(next, b, b);
    ASSERT_EQ(path.Count(), 3);
    EXPECT_DOUBLE_EQ(path.GetItems(0).FStaArea[1], 995);
    EXPECT_TRUE(path.GetItems(1).FExchange);
    EXPECT_EQ(path.GetItems(1).Fkmh2, 40) << "the transfer ends at the next route's speed";
    EXPECT_DOUBLE_EQ(path.GetItems(2).FStaArea[0], 5);
}

TEST_F(DrivePath, DriveAllMakesOneSectionPerAreaInDrivingOrder) {
    geo.areas[&route] = 3;
    TDriveInfo d = Drive(50, 0, 1000, true);
    d.DriveAll = true;
    path.MakeDriveOneData(route, d);
    ASSERT_EQ(path.Count(), 3);
    EXPECT_EQ(path.GetItems(0).FAreaIdx, 2);
    EXPECT_EQ(path.GetItems(2).FAreaIdx, 0);
}

TEST_F(DrivePath, PositionRecordsAndTheReversedDirection) {
    path.FOffsetHorz = 0;
    TDriveInfo d = Drive(60, 0, 1000);
    d.OffsetHorz = 1.5;
    path.MakeDriveData(route, d, d);
    TRDXYD f, r;
    ASSERT_TRUE(path.drvXyd(250, f));
    EXPECT_DOUBLE_EQ(f.sta, 250);
    EXPECT_DOUBLE_EQ(f.hh, 5);
    EXPECT_NEAR(path.drvVC(250), std::atan2(0.01, 0.5), 1e-12);
    TDriveRouteList back(&geo);
    TDriveInfo dr = d;
    dr.RevFlg = true;
    back.MakeDriveData(route, dr, dr);
    ASSERT_TRUE(back.drvXyd(750, r));
    EXPECT_DOUBLE_EQ(r.sta, 250);
    EXPECT_DOUBLE_EQ(r.dd, -f.dd);
    EXPECT_NEAR(r.sc, 3.141592653589793, 1e-12);
    EXPECT_NEAR(r.vc, -f.vc, 1e-9) << "the drive runs downhill: the path's own vertical angle";
}

TEST_F(DrivePath, ChordPointsAheadBehindAndAtTheStart) {
    path.MakeDriveData(route, Drive(60, 0, 1000), Drive(60, 0, 1000));
    TRDXYD base, chord;
    bool inside = false;
    ASSERT_TRUE(path.drvChord(500, 20, base, chord, inside, false));
    EXPECT_TRUE(inside);
    EXPECT_NEAR(chord.sta, 520, 1e-9);
    ASSERT_TRUE(path.drvChord(500, 20, base, chord, inside, true));
    EXPECT_NEAR(chord.sta, 480, 1e-9);
    ASSERT_TRUE(path.drvChord(5, 20, base, chord, inside, true));
    EXPECT_FALSE(inside);
    EXPECT_DOUBLE_EQ(chord.sta, 0) << "nothing behind: the start point";
}

TEST_F(DrivePath, ThePauseCheckPlaysOnePauseForwardAndReversed) {
    TOneRouteIc routes;
    for (int dir : {0, 1}) {
        TDriveIcList chain(&routes, nullptr, nullptr);
        chain.Init(&route, dir);
        std::vector<TDrivePauseInfo> pauses = {Pause(400, 0, 1, 2), Pause(600, 0, 0, 2)};
        pauses[1].EnableFlg = false;
        path.FirstRoutePauses = [&](const TRDRouteData&) { return pauses; };
        path.IndexOnList = [](const TRDRouteData&) { return 0; };
        std::int32_t drv = -1, area = -1;
        double sta = 0;
        ASSERT_TRUE(path.SearchDriveIdxPause(chain, 0, drv, area, sta));
        EXPECT_EQ(drv, 0);
        EXPECT_DOUBLE_EQ(sta, 400);
        EXPECT_FALSE(path.SearchDriveIdxPause(chain, 2, drv, area, sta));
        path.MakeDrivePauseData(chain, 0, [](const TRDRouteData&) { return Drive(30, 0, 1000); });
        ASSERT_EQ(path.Count(), 3) << dir;
        EXPECT_TRUE(path.GetItems(1).IsPause());
        // 2 mm less the pause's connection length (1e-6 + 1e-8) taken before it.
        EXPECT_NEAR(path.FDriveLen, 0.002 - 1.01e-6, 1e-12);
        EXPECT_NEAR(path.FDriveTime, 2 + path.FDriveLen / (30 / 3.6), 1e-9);
        // A disabled pause: the split ignores it, no pause section.
        path.MakeDrivePauseData(chain, 1, [](const TRDRouteData&) { return Drive(30, 0, 1000); });
        EXPECT_EQ(path.Count(), 1);
    }
}

} // namespace
} // namespace kel
