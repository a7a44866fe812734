#include "engine/rail/RailLineStations.h"

#include "engine/roaddata/RailBaseSta.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using testing::Arc;
using testing::Straight;
using testing::TestAlignment;

// The base route along X from (0, 0) at station 100 to station 300; the
// route on the same line from x = -50 at station 0 to x = 250.
struct Collinear {
    Collinear() {
        base.Build({0, 0, 0}, 100, {Straight(200)});
        route.Build({-50, 0, 0}, 0, {Straight(300)});
    }
    TestAlignment base, route;
};

TEST(RailLineStations, DisabledModeAndOwnAlignmentPassStationsThrough) {
    Collinear a;
    double b = -1, z = -1, sz = -1, r = -1;
    int32_t flg = -1;
    EXPECT_TRUE(
        TRailLineStations::CalcBaseStaSZ_Core(true, &a.route.syu, &a.base.syu, nullptr, 120, b, z, sz, flg));
    EXPECT_EQ(b, 120);
    EXPECT_EQ(flg, 0);
    EXPECT_EQ(z, 0);
    EXPECT_TRUE(TRailLineStations::CalcBaseStaSZ_Core(false, &a.route.syu, &a.route.syu, nullptr, 120, b, z,
                                                      sz, flg));
    EXPECT_EQ(b, 120);
    EXPECT_EQ(flg, 0);
    EXPECT_TRUE(
        TRailLineStations::CalcBaseStaSZ_Core(false, &a.route.syu, nullptr, nullptr, 120, b, z, sz, flg));
    EXPECT_EQ(b, 120);
    EXPECT_TRUE(TRailLineStations::RestoreBaseSta_Core(true, &a.route.syu, &a.base.syu, 120, r));
    EXPECT_EQ(r, 120);
    EXPECT_TRUE(TRailLineStations::RestoreBaseSta_Core(false, &a.route.syu, nullptr, 120, r));
    EXPECT_EQ(r, 120);
}

TEST(RailLineStations, StationsBeyondTheBaseEndsExtendItStraight) {
    Collinear a;
    struct Case {
        double sta, base;
    };
    // Route station 20 lies 30 m before the base start (station 100).
    const Case cases[] = {{20, 70}, {50, 100}, {150, 200}, {290, 340}};
    for (const Case& c : cases) {
        double b = 0, z = 0, sz = 0;
        int32_t flg = 0;
        EXPECT_TRUE(TRailLineStations::CalcBaseStaSZ_Core(false, &a.route.syu, &a.base.syu, nullptr, c.sta, b,
                                                          z, sz, flg));
        EXPECT_NEAR(b, c.base, 1e-6) << c.sta;
        EXPECT_EQ(flg, 1); // converted, no base profile
        double r = 0;
        EXPECT_TRUE(TRailLineStations::RestoreBaseSta_Core(false, &a.route.syu, &a.base.syu, c.base, r));
        EXPECT_NEAR(r, c.sta, 1e-6) << c.base;
    }
    // A route station whose point the alignment cannot give: the station
    // back and false.
    double b = 0, z = 0, sz = 0;
    int32_t flg = 0;
    EXPECT_FALSE(
        TRailLineStations::CalcBaseStaSZ_Core(false, &a.route.syu, &a.base.syu, nullptr, 900, b, z, sz, flg));
    EXPECT_EQ(b, 900);
    EXPECT_EQ(flg, 0);
}

TEST(RailLineStations, BaseToRouteToBaseComesBack) {
    // A base route with a curve and a route beside it at a slight angle.
    TestAlignment base, route;
    base.Build({0, 0, 0}, 0, {Straight(100), Arc(300, 100), Straight(150)});
    route.Build({-20, 5, 0.02}, 1000, {Straight(120), Arc(280, 90), Straight(200)});
    for (double bs = 10; bs <= 300; bs += 17) {
        double s = 0;
        ASSERT_TRUE(TRailLineStations::RestoreBaseSta_Core(false, &route.syu, &base.syu, bs, s)) << bs;
        double b = 0, z = 0, sz = 0;
        int32_t flg = 0;
        ASSERT_TRUE(
            TRailLineStations::CalcBaseStaSZ_Core(false, &route.syu, &base.syu, nullptr, s, b, z, sz, flg));
        EXPECT_NEAR(b, bs, 1e-6) << bs;
    }
}

TEST(RailLineStations, TheStationBuildersRestoreThroughTheRailwayData) {
    Collinear a;
    double r = 0;
    // Before the base start the plain projection finds no point on the base.
    TRailLineDataBase::SetRestoreBaseStaProc(nullptr);
    EXPECT_FALSE(TRailLineDataBase::RestoreBaseSta_Core(false, &a.route.syu, &a.base.syu, 70, r));
    InstallRailLineStations();
    EXPECT_TRUE(TRailLineDataBase::RestoreBaseSta_Core(false, &a.route.syu, &a.base.syu, 70, r));
    EXPECT_NEAR(r, 20, 1e-6);
    TRailLineDataBase::SetRestoreBaseStaProc(nullptr);
}

} // namespace
} // namespace kel
