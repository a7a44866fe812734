// Drive lines of real routes: the running item's middle as the drive line,
// its points, lengths and heights, and a path driven over it.
#include "viewer/roadmodel/DriveGeometry.h"
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"

#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/scene3d/FukuInfo.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

using test::RoadFixture;

std::shared_ptr<TTeskSYU> Borrow(TTeskSYU* s) { return std::shared_ptr<TTeskSYU>(s, [](TTeskSYU*) {}); }

// A straight 200 m road rising 1 %: a 3.5 m lane on the left falling 2 %
// towards the centre, a 3.5 m lane (2 %) and a 2.5 m shoulder (4 %) on the
// right, both falling outwards.
struct DriveRoad {
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TRDRouteData route;
    DriveRoad() {
        road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}, {16, 2.5, -4, 0}});
        ofkRoot.bnn = 1;
        ofkRoot.BLOCK = road.Ofk();
        jsfRoot.bnn = 1;
        jsfRoot.BLOCK = road.Jsf();
        route.SetSyu(Borrow(road.Syu()));
        TOfkData view;
        view.SetShareData(&ofkRoot);
        route.Ofk().Assign(view);
        view.SetShareData(nullptr);
        route.Jsf().Assign(&jsfRoot);
        route.MakeFukuList();
        route.FPlotSSta = 0;
        route.FPlotESta = 200;
    }
    void Run(std::int32_t fwdFkIdx, std::int32_t revFkIdx) {
        TFukuInfo& a = route.CurFukuData()->GetItems(0);
        a.SetRunIdx(a.IndexOfFkIdx(fwdFkIdx));
        a.SetRunIdxRev(a.IndexOfFkIdx(revFkIdx));
    }
    // Road surface height at a station and offset, from the section's
    // slopes (independent of the route's own height code).
    static double Surface(double sta, double dd) {
        const double c = 10 + sta / 100;
        if (dd <= 0)
            return c - 0.02 * dd; // the left lane rises towards its edge
        const double lane = std::min(dd, 3.5);
        return c - 0.02 * lane - 0.04 * std::max(0.0, dd - 3.5);
    }
};

TEST(DriveGeometry, RunningItemMiddleAsDriveLine) {
    struct Case {
        std::int32_t fkIdx;
        double offsetHorz;
        double want; // drive-line offset, right positive
    } cases[] = {
        {1, 0, -1.75},       // left lane: half its width left of the centre line
        {2, 0, 1.75},        // first right lane
        {3, 0, 3.5 + 1.25},  // right shoulder: from the lane's outer edge
        {0, 0, 0},           // the width centre
        {-1, 0, 0},          // the centre line
        {2, 0.4, 2.15},      // moved sideways by the path's offset
        {1, -0.3, -2.05},
    };
    for (const Case& c : cases) {
        DriveRoad r;
        r.Run(c.fkIdx, c.fkIdx);
        TRDDriveRouteGeometry geo;
        ASSERT_EQ(geo.AreaCount(r.route), 1);
        auto line = geo.DriveLine(r.route, 0, false, c.fkIdx < 0 ? 0 : c.offsetHorz);
        ASSERT_TRUE(line);
        for (double sta : {0.0, 37.5, 200.0}) {
            TRDXYD x;
            double grade = 0;
            line->PointAt(sta, x, grade);
            EXPECT_NEAR(x.dd, c.want, 1e-9) << c.fkIdx << " @" << sta;
            TTeskXYD ref{};
            orvSyuXYD2(r.road.Syu(), sta, c.want, 0, &ref);
            EXPECT_NEAR(x.xx, ref.xx, 1e-9);
            EXPECT_NEAR(x.yy, ref.yy, 1e-9);
            EXPECT_NEAR(x.xc, sta, 1e-9);
            EXPECT_NEAR(grade, 1.0, 1e-9);
            EXPECT_NEAR(line->HeightAt(sta), DriveRoad::Surface(sta, c.want), 1e-9) << c.fkIdx << " @" << sta;
            // A line parallel to a straight centre line is as long as it.
            EXPECT_NEAR(line->LenAtSta(sta), sta, 1e-9);
            EXPECT_NEAR(line->StaAtLen(sta), sta, 1e-6);
        }
    }
}

TEST(DriveGeometry, AreaRangesFollowTheWidthAreas) {
    DriveRoad r;
    r.road.AddArea(120, {{1, 3.0, -2, 0}}, {{1, 3.0, -2, 0}});
    r.ofkRoot.BLOCK = r.road.Ofk();
    TOfkData view;
    view.SetShareData(&r.ofkRoot);
    r.route.Ofk().Assign(view);
    view.SetShareData(nullptr);
    r.route.MakeFukuList();
    TRDDriveRouteGeometry geo;
    ASSERT_EQ(geo.AreaCount(r.route), 2);
    double s = 0, e = 0;
    geo.AreaRange(r.route, 0, s, e);
    EXPECT_DOUBLE_EQ(s, 0);
    EXPECT_DOUBLE_EQ(e, 120);
    geo.AreaRange(r.route, 1, s, e);
    EXPECT_DOUBLE_EQ(s, 120);
    EXPECT_DOUBLE_EQ(e, 200);
    // An area that is not there: the whole alignment and the centre line.
    geo.AreaRange(r.route, 5, s, e);
    EXPECT_DOUBLE_EQ(s, 0);
    EXPECT_DOUBLE_EQ(e, 200);
    auto line = geo.DriveLine(r.route, 5, false, 1.0);
    TRDXYD x;
    double g = 0;
    line->PointAt(50, x, g);
    EXPECT_NEAR(x.dd, 0, 1e-12);
}

TEST(DriveGeometry, PathOverTheRoadInBothDirections) {
    DriveRoad r;
    r.Run(1, 2);
    TRDDriveRouteGeometry geo;
    TDriveRouteList path(&geo);
    path.MakeDriveData(r.route, testing_drive::Drive(60, 20, 180), testing_drive::Drive(60, 20, 180));
    ASSERT_EQ(path.Count(), 1);
    EXPECT_NEAR(path.GetItems(0).FLen, 160, 1e-9);
    TRDXYD x;
    ASSERT_TRUE(path.drvXyd(80, x));
    EXPECT_NEAR(x.sta, 100, 1e-6);
    EXPECT_NEAR(x.dd, -1.75, 1e-9);
    EXPECT_NEAR(x.hh, DriveRoad::Surface(100, -1.75), 1e-9);
    EXPECT_NEAR(x.sc, 0, 1e-9);

    // Reversed: the other run item, the record's offset and direction
    // turned with the driving direction.
    TDriveRouteList back(&geo);
    back.MakeDriveData(r.route, testing_drive::Drive(60, 20, 180, true), testing_drive::Drive(60, 20, 180, true));
    ASSERT_EQ(back.Count(), 1);
    ASSERT_TRUE(back.drvXyd(0, x));
    EXPECT_NEAR(x.sta, 180, 1e-6);
    EXPECT_NEAR(x.dd, -1.75, 1e-9); // right lane (+1.75) seen driving back
    EXPECT_NEAR(x.hh, DriveRoad::Surface(180, 1.75), 1e-9);
    EXPECT_NEAR(x.sc, std::numbers::pi, 1e-9);
}

TEST(DriveGeometry, ChordPointOnTheRealLine) {
    DriveRoad r;
    r.Run(2, 2);
    TRDDriveRouteGeometry geo;
    TDriveRouteList path(&geo);
    path.MakeDriveData(r.route, testing_drive::Drive(60, 0, 200), testing_drive::Drive(60, 0, 200));
    TRDXYD base, chord;
    bool inside = false;
    ASSERT_TRUE(path.drvChord(50, 30, base, chord, inside, false));
    EXPECT_TRUE(inside);
    EXPECT_NEAR(chord.sta, 80, 1e-6);
    EXPECT_NEAR(std::hypot(chord.xx - base.xx, chord.yy - base.yy), 30, 1e-6);
}

} // namespace
} // namespace kel
