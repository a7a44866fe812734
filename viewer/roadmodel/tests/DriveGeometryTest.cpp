// Drive lines of real routes: the running item's middle as the drive line,
// its points, lengths and heights, and a path driven over it.
#include "viewer/roadmodel/DriveGeometry.h"
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/roadmodel/tests/RoadRoute.h"

#include "viewer/roadmodel/tests/RouteListFixture.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/tests/NoseFixture.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/scene3d/FukuInfo.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>

namespace kel {
namespace {

using test::RoadFixture;

using test::BorrowSyu;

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
        test::TakeRoadData(route, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot);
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
        {1, 0, -1.75},      // left lane: half its width left of the centre line
        {2, 0, 1.75},       // first right lane
        {3, 0, 3.5 + 1.25}, // right shoulder: from the lane's outer edge
        {0, 0, 0},          // the width centre
        {-1, 0, 0},         // the centre line
        {2, 0.4, 2.15},     // moved sideways by the path's offset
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

TEST(DriveGeometry, ARouteWithoutWidthsDrivesOnItsCentreAtTheProfileHeight) {
    RoadFixture road{200, 10, 1};
    TTeskJSF jsfRoot{};
    jsfRoot.bnn = 1;
    jsfRoot.BLOCK = road.Jsf();
    TRDRouteData route;
    route.SetSyu(BorrowSyu(road.Syu()));
    route.Jsf().Assign(&jsfRoot);
    route.FPlotSSta = 0;
    route.FPlotESta = 200;
    TRDDriveRouteGeometry geo;
    EXPECT_EQ(geo.AreaCount(route), 0);
    auto line = geo.DriveLine(route, 0, false, 1.5);
    TRDXYD x;
    double g = 0;
    line->PointAt(60, x, g);
    EXPECT_NEAR(x.dd, 0, 1e-12);
    EXPECT_NEAR(line->HeightAt(60), 10.6, 1e-9);
    TDriveRouteList path(&geo);
    path.MakeDriveData(route, testing_drive::Drive(40, 0, 200), testing_drive::Drive(40, 0, 200));
    ASSERT_EQ(path.Count(), 1);
    ASSERT_TRUE(path.drvXyd(100, x));
    EXPECT_NEAR(x.hh, 11.0, 1e-9);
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
    back.MakeDriveData(r.route, testing_drive::Drive(60, 20, 180, true),
                       testing_drive::Drive(60, 20, 180, true));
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

// A ramp leaving the main line with its start nose: both routes in a list,
// the nose valid through the project files. Main line 80 km/h, ramp 40.
struct NoseDrive {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("drive_noses_" + std::to_string(::getpid()));
    test::NoseFixture f;
    test::TFakeProject project;
    TRDRouteServices services;
    test::TRouteVec list;
    test::TListRoute main, ramp;
    TTeskOFK ofkC{}, ofkR{};
    TTeskJSF jsfC{}, jsfR{};

    explicit NoseDrive(int mode) : f(mode) {
        std::filesystem::create_directories(dir);
        const std::string mainFile = (dir / "MAIN.ARA").string();
        std::ofstream(mainFile) << "x";
        services.ProjectFiles = &project;
        main.SetDataFileCtl(project.Add("main.ara", mainFile));
        Setup(main, f.c.Syu(), f.c.Ofk(), f.c.Jsf(), ofkC, jsfC, 80);
        Setup(ramp, &f.syuR, f.r.Ofk(), f.r.Jsf(), ofkR, jsfR, 40);
        auto ar1 = std::make_unique<TTeskAR1>();
        ar1->Nose[0].NoseData.TypeK = 1;
        ar1->NoseHei[0].Mode = mode;
        std::strncpy(ar1->Nose[0].SyuFile, "MAIN.ARA", 255);
        ramp.SetNose(std::move(ar1));
        ramp.CheckNoseData();
        if (mode == 2)
            f.Taper(100, 180, 0, 3.5);
        EXPECT_TRUE(f.nose.MakeHeiData());
        f.nose.OkFlg = true;
        f.nose.AreaIdx = 0;
        f.nose.AssignTo(ramp.GetCNoseData(0));
    }
    ~NoseDrive() { std::filesystem::remove_all(dir); }

    void Setup(test::TListRoute& r, TTeskSYU* syu, TTeskOFK_BLOCK* ofk, TTeskJSF_BLOCK* jsf,
               TTeskOFK& ofkRoot, TTeskJSF& jsfRoot, double kmh) {
        r.List = &list;
        r.SetServices(&services);
        list.push_back(&r);
        test::TakeRoadData(r, syu, ofk, jsf, ofkRoot, jsfRoot);
        r.MakeFukuList();
        r.InitRunIdx();
        r.FPlotSSta = syu->ssta;
        r.FPlotESta = syu->esta;
        r.DriveInfo()->Kmh = kmh;
    }
};

struct Want {
    TRDRouteData* route;
    double s, e;   // station range
    double v1, v2; // speeds
    bool exchange, directIC;
};

void ExpectSections(const TDriveRouteList& path, const std::vector<Want>& want) {
    ASSERT_EQ(path.Count(), static_cast<std::int32_t>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        const TDriveRouteItem& it = path.GetItems(static_cast<std::int32_t>(i));
        EXPECT_EQ(it.FRoute, want[i].route) << i;
        EXPECT_NEAR(it.FStaArea[0], want[i].s, 1e-9) << i;
        EXPECT_NEAR(it.FStaArea[1], want[i].e, 1e-9) << i;
        EXPECT_EQ(it.Fkmh, want[i].v1) << i;
        EXPECT_EQ(it.Fkmh2, want[i].v2) << i;
        EXPECT_EQ(it.FExchange, want[i].exchange) << i;
        EXPECT_EQ(it.FDirectIC, want[i].directIC) << i;
    }
}

TEST(DriveNoses, RampStartsWithItsNoseSectionAndTheRampPart) {
    NoseDrive d(1);
    ASSERT_TRUE(d.ramp.GetValidNose(0));
    ASSERT_EQ(d.ramp.GetNoseCL(0), &d.main);
    TRDDriveRouteGeometry geo;
    TDriveRouteList path(&geo);
    TDriveInfo w = testing_drive::Drive(40, 0, 300);
    path.MakeDriveData(d.ramp, w, w);
    // Nose section at the main line's speed up to the nose's end on the
    // ramp, then the speed falls to the ramp's over the ramp part up to the
    // nose point.
    const double ep = d.ramp.GetCNoseData(0).EpStaR();
    ASSERT_GT(ep, 1);
    ASSERT_LT(ep, 99);
    ExpectSections(path, {{&d.ramp, 0, ep, 80, 80, true, true},
                          {&d.ramp, ep, 100, 80, 40, false, false},
                          {&d.ramp, 100, 300, 40, 40, false, false}});
    EXPECT_EQ(path.GetItems(0).FRouteCL, &d.main);
    EXPECT_EQ(path.GetItems(0).FRouteRamp, &d.ramp);
    // A straight ramp part from 80 to 40 km/h: its length at 60 km/h.
    EXPECT_NEAR(path.GetItems(1).FTimeLen, (100 - ep) / (60 / 3.6), 1e-9);

    // Driven back the nose comes last: the ramp part speeds up again.
    TDriveRouteList back(&geo);
    w.RevFlg = true;
    back.MakeDriveData(d.ramp, w, w);
    ExpectSections(back, {{&d.ramp, 100, 300, 40, 40, false, false},
                          {&d.ramp, ep, 100, 40, 80, false, false},
                          {&d.ramp, 0, ep, 80, 80, true, true}});
}

TEST(DriveNoses, ARangeStartingAfterTheRampStartLeavesTheNoseOut) {
    NoseDrive d(1);
    TRDDriveRouteGeometry geo;
    TDriveRouteList path(&geo);
    const TDriveInfo w = testing_drive::Drive(40, 20, 300);
    path.MakeDriveData(d.ramp, w, w);
    ExpectSections(path, {{&d.ramp, 20, 300, 40, 40, false, false}});
}

TEST(DriveNoses, TaperNoseIsDrivenOnTheMainLineAlongTheRampLane) {
    NoseDrive d(2);
    // The ramp runs on its outer left item, the 3.5 m lane (item 1; item 2
    // is the 1.0 m strip next to the centre).
    TFukuInfo& a = d.ramp.CurFukuData()->GetItems(0);
    ASSERT_EQ(a.Lnn(), 2);
    a.SetRunIdx(a.IndexOfFkIdx(1));
    TRDDriveRouteGeometry geo;
    TDriveRouteList path(&geo);
    const TDriveInfo w = testing_drive::Drive(40, 0, 300);
    path.MakeDriveData(d.ramp, w, w);
    ExpectSections(path, {{&d.main, 100, 180, 80, 80, true, false},
                          {&d.ramp, 0, 100, 80, 40, false, false},
                          {&d.ramp, 100, 300, 40, 40, false, false}});
    const TDriveRouteItem& taper = path.GetItems(0);
    EXPECT_EQ(taper.FRouteRamp, &d.ramp);
    EXPECT_EQ(taper.FRouteCL, &d.main);
    ASSERT_TRUE(taper.FDriveLine);
    // The lane's middle: half the lane's width left of its inner edge as
    // the taper lines place it on the main line (their block 1: centre at
    // block Lnn, outer edges of items 1 and 2 before it).
    THeiData* t = d.ramp.GetCNoseData(0).HeiT.get();
    ASSERT_TRUE(t);
    ASSERT_GT(t->BlockCount(), 2);
    for (double sta : {120.0, 150.0, 170.0}) {
        double centre = 0;
        ASSERT_TRUE(HeiBlockOffsetAt(nullptr, t->GetBlocks(1), sta, centre)) << sta;
        TRDXYD p;
        double g = 0;
        taper.FDriveLine->PointAt(sta, p, g);
        EXPECT_NEAR(p.dd, centre - 1.75, 1e-9) << sta;
        EXPECT_NEAR(p.xc, sta, 1e-9);
    }
}

TEST(DriveNoses, TransferPassJoinsTheMainLineToTheRampOverTheNose) {
    NoseDrive d(1);
    TRDDriveRouteGeometry geo;
    TDriveRouteList path(&geo);
    // Main line up to the nose's start, then the ramp from its start.
    TDriveInfo m = testing_drive::Drive(80, 0, 100);
    m.ConnectMode = 1;
    path.MakeDriveData(d.main, m, testing_drive::Drive(40, 0, 300));
    const std::int32_t before = path.Count();
    TDriveInfo w = testing_drive::Drive(40, 0, 300);
    path.MakeDriveData(d.ramp, w, w);
    path.MakeExchangeRoute();
    // The nose section follows the main line's sections.
    std::int32_t nose = -1;
    for (std::int32_t i = before; i < path.Count(); ++i)
        if (path.GetItems(i).FTpMode && path.GetItems(i).FRouteRamp == &d.ramp)
            nose = i;
    ASSERT_GE(nose, 1);
    const TDriveRouteItem& it = path.GetItems(nose);
    // A nose section on the ramp becomes a join over the main line.
    EXPECT_EQ(it.FRoute, &d.main);
    ASSERT_TRUE(it.FDriveSyu);
    EXPECT_FALSE(it.FCalcZFlg);
    // Its heights are the main line's surface under it: continuous with the
    // main line's end (the fixture's ramp profile does not meet the main
    // line's surface, so only the plan joins at the ramp's side).
    TRDXYD a, b;
    path.drvXyd_Idx(path.GetItems(nose - 1).FEdLen, nose - 1, a);
    path.drvXyd_Idx(it.FStLen, nose, b);
    EXPECT_NEAR(b.xx, a.xx, 1e-6);
    EXPECT_NEAR(b.yy, a.yy, 1e-6);
    EXPECT_NEAR(b.hh, a.hh, 1e-6);
    path.drvXyd_Idx(it.FEdLen, nose, a);
    path.drvXyd_Idx(path.GetItems(nose + 1).FStLen, nose + 1, b);
    EXPECT_NEAR(b.xx, a.xx, 1e-6);
    EXPECT_NEAR(b.yy, a.yy, 1e-6);
}

} // namespace
} // namespace kel
