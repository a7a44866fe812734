#include "viewer/roadview/DriveMovie.h"

#include "viewer/roadmodel/tests/FakeDriveGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using namespace testing_drive;

// A path of sections of changing speeds over a straight route, one of no length.
struct DriveMovieFixture : ::testing::Test {
    TStraightGeometry geo;
    TRDRouteData route;
    TDriveRouteList path{&geo};
    void SetUp() override {
        MakeRoute(route, 0, 1000);
        const double stas[] = {0, 120, 300, 300, 650, 1000};
        const double kmh[] = {40, 80, 80, 30, 60, 50};
        for (int i = 0; i < 5; ++i) {
            TDriveRouteItem& it = path.GetItems(path.AddSection(&route, Drive(kmh[i], 0, 1000), 0, false));
            it.FStaArea[0] = stas[i], it.FStaArea[1] = stas[i + 1];
            it.Fkmh = kmh[i], it.Fkmh2 = kmh[i + 1];
            it.CalcParam();
        }
        path.summary();
        path.FEyeHeight = 1.5;
    }
};

TEST_F(DriveMovieFixture, FramesRunToThePathsEndAtItsTimes) {
    TDrivePathMovie drive(path);
    const auto frames = BuildFrameList(drive, nullptr, 10000, {0, 0, 64, 48}, {});
    // Frame n at n / 10 s; the first frame at or past the drive time is the last.
    const std::size_t want = static_cast<std::size_t>(std::ceil(path.FDriveTime / 0.1 - 1e-9)) + 1;
    ASSERT_EQ(frames.size(), want);
    EXPECT_DOUBLE_EQ(frames.back().CurPos1, 1000.0);
    EXPECT_NEAR(frames[5].CurPos1, path.CalcTimeLength(0.5), 1e-12);
}

TEST(DriveMovie, DriveLineHasAPointEveryMetreAndAtTheEnd) {
    TStraightGeometry geo;
    TRDRouteData route;
    MakeRoute(route, 0, 250.5);
    TDriveRouteList path{&geo};
    path.MakeDriveData(route, Drive(60, 0, 250.5), Drive(60, 0, 250.5));
    path.summary();
    path.FEyeHeight = 1.5;
    ASSERT_EQ(path.Count(), 1);
    const auto pts = DriveLinePoints(path);
    // 0, 1, .. 250 and the end at 250.5.
    ASSERT_EQ(pts.size(), 252u);
    EXPECT_NEAR(std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y), 1.0, 1e-9);
    EXPECT_NEAR(std::hypot(pts[251].x - pts[250].x, pts[251].y - pts[250].y), 0.5, 1e-9);
    TRDXYD xyd;
    path.drvXyd_Idx(100.0, 0, xyd);
    EXPECT_NEAR(pts[100].z, xyd.hh + 1.5, 1e-12);
}

} // namespace
} // namespace kel
