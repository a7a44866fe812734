// The route build driver on a route of two areas: which steps run in which
// order under the gates of road and railway builds, the failure lines and
// their prefixes, cancelling, the railway items, the cut lines of a solid
// against a ground mesh for any pool size, the cache list of a build and
// the transfer chains behind their tag in the settings stream.
#include "viewer/scene/RouteBuild.h"

#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene/tests/BuildRouteFixture.h"
#include "viewer/tinclip/TriangleCross.h"

#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/tests/RouteListFixture.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/Codec.h"
#include "platform/sys/ThreadPool.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

namespace kel {
namespace {

using test::BuildScene;
using I = TRouteBuildStepId;

// A table whose every row records "Name" or "Name#area" and raises for
// the rows named in Fail.
struct Recorder {
    // Holds failing steps as well, because a call is recorded before it raises.
    std::vector<std::string> calls;
    std::set<std::string> fail;
    // Replaces the step of each row and leaves its gate alone, so the recorded calls show the
    // gating of the real table. The steps capture this, so the Recorder must outlive the driver
    // that takes the table.
    TRouteBuildTable Table() {
        TRouteBuildTable t;
        for (const TRouteBuildRow& r : t.Rows()) {
            const std::string name = r.Name;
            t.SetStep(r.Id, [this, name](TRouteBuildContext& C) {
                std::string s = name;
                // Area is negative for steps that belong to the whole route, which are then
                // recorded by name alone.
                if (C.Area >= 0)
                    s += "#" + std::to_string(C.Area);
                if (C.RailItem)
                    s += "@" + std::to_string(C.RailItem->SSta);
                calls.push_back(s);
                if (fail.count(name))
                    throw EKelError("失敗 " + s);
            });
        }
        return t;
    }
};

// Finishes one area before starting the next, as the driver does: names A and B over two areas
// give A#0, B#0, A#1, B#1.
std::vector<std::string> PerArea(const std::vector<std::string>& names, int areas) {
    std::vector<std::string> out;
    for (int j = 0; j < areas; ++j)
        for (const auto& n : names)
            out.push_back(n + "#" + std::to_string(j));
    return out;
}
std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RouteBuild, StepOrderAndGatesOfRoadAndRailwayBuilds) {
    // Road build: ramps and the road steps, no formation level; boxes
    // are not built outside plan-3D operation.
    {
        BuildScene s;
        Recorder rec;
        TRouteBuildDriver d(rec.Table());
        // The second argument selects the kind of build: true for road, false for railway.
        d.MakeObjectModel(*s.route, true);
        const auto want = Cat({"MakeGen", "MakeRamp", "MakeNose", "MakeZebra", "MakeOfkPitch"},
                              PerArea({"MakeRomen", "MakeWhiteLine", "MakeNori", "MakeBarrier", "MakeGuard",
                                       "MakeSecchi", "MakeSign", "MakeBrd", "MakeTnl", "MakeCLM"},
                                      2));
        EXPECT_EQ(rec.calls, want);
        // A gated-off box step still leaves a model object per area, with no vertices. Code that
        // walks BoxModel can meet empty models here, not null ones.
        ASSERT_EQ(s.route->BoxModel.size(), 2u);
        EXPECT_NE(s.route->BoxModel[1], nullptr);
        EXPECT_EQ(s.route->BoxModel[1]->VertexCount(), 0);
        EXPECT_NE(s.route->RomenModel[0], nullptr);
        // The model vectors have an entry per area for both kinds of build, and the entries of the
        // other kind stay null.
        EXPECT_EQ(s.route->KimenModel[0], nullptr);
        EXPECT_NE(s.route->RampModel, nullptr);
    }
    // Railway build with every switch on.
    {
        BuildScene s;
        s.MakeRailway();
        Recorder rec;
        TRouteBuildDriver d(rec.Table());
        // Rail items belong to the route, not to an area, so their steps run after the last area,
        // item by item. The last value of an item is its track type: 0 and 1 are built here.
        d.SetRailItems([](TRDRoute&) {
            return std::vector<TRailTrackItem>{{10, 60, 1.067, 0, 0}, {70, 80, 1, 1, 2}, {120, 190, 1, 2, 1}};
        });
        d.MakeObjectModel(*s.route, false);
        const auto want = Cat(
            Cat({"MakeGen", "MakeOfkPitch"},
                PerArea({"MakeKimen", "MakeNori", "MakeSecchi", "MakeSign", "MakeBrd", "MakeTnl", "MakeCLM"},
                        2)),
            // The item of track type 2 is skipped.
            {"MakeRail@10.000000", "MakeMakuragi@10.000000", "MakeRailData@10.000000", "MakeRail@120.000000",
             "MakeMakuragi@120.000000", "MakeRailData@120.000000"});
        EXPECT_EQ(rec.calls, want);
        EXPECT_EQ(s.route->RampModel, nullptr);
        EXPECT_EQ(s.route->RomenModel[0], nullptr);
        EXPECT_NE(s.route->KimenModel[1], nullptr);
        EXPECT_NE(s.route->ConcreteModel, nullptr);
    }
    // Switches off: their rows do not run; slopes are tested inside the block.
    {
        BuildScene s;
        s.route->FPlotGen = false;
        s.route->FPlotRamp = false;
        s.route->FPlotNori = false;
        s.route->FPlotGuard = false;
        s.route->SetPlotBit(pbBrd, false);
        Recorder rec;
        TRouteBuildDriver d(rec.Table());
        d.MakeObjectModel(*s.route, true);
        // Clearing FPlotGen and FPlotRamp removes four route steps, since MakeNose and MakeZebra
        // go as well. MakeOfkPitch has no switch among those cleared here and stays.
        EXPECT_EQ(rec.calls, Cat({"MakeOfkPitch"}, PerArea({"MakeRomen", "MakeWhiteLine", "MakeBarrier",
                                                            "MakeSecchi", "MakeSign", "MakeTnl", "MakeCLM"},
                                                           2)));
        // A row that is switched off does not get its model object either, unlike the boxes of the
        // road build above.
        EXPECT_EQ(s.route->RampModel, nullptr);
        EXPECT_EQ(s.route->BrdModel[0], nullptr);
    }
}

TEST(RouteBuild, BoxesAreBuiltInPlan3DOperation) {
    BuildScene s;
    s.ape.SetACOperation(TACOperation::acoPlan3D);
    Recorder rec;
    TRouteBuildDriver d(rec.Table());
    d.MakeObjectModel(*s.route, true);
    // The count is for area 1 alone, so one call is the right number although the route has two
    // areas.
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "MakeBox#1"), 1);
    // Existing ground is made only in the slope mode of ordinary operation.
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "MakeGen"), 0);
}

TEST(RouteBuild, FailuresAreCollectedWithTheirPrefixesOnePerArea) {
    BuildScene s;
    Recorder rec;
    // The set order does not matter; the message follows the order in which the steps ran.
    rec.fail = {"MakeGen", "MakeNose", "MakeZebra", "MakeOfkPitch", "MakeWhiteLine", "MakeRomen"};
    TRouteBuildDriver d(rec.Table());
    try {
        d.MakeObjectModel(*s.route, true);
        FAIL() << "no exception";
    } catch (const ERouteBuildError& e) {
        // The text is compared whole because the prefixes differ in detail: MakeGen and
        // MakeOfkPitch have none, MakeNose has no blank before its colon and MakeZebra has one. A
        // step that fails in both areas gives two lines, and each line ends with CR LF, the last
        // one included.
        EXPECT_EQ(std::string(e.what()), "失敗 MakeGen\r\n"
                                         "MakeNose: 失敗 MakeNose\r\n"
                                         "MakeZebra : 失敗 MakeZebra\r\n"
                                         "失敗 MakeOfkPitch\r\n"
                                         "MakeRomen : 失敗 MakeRomen#0\r\n"
                                         "MakeWhiteLine : 失敗 MakeWhiteLine#0\r\n"
                                         "MakeRomen : 失敗 MakeRomen#1\r\n"
                                         "MakeWhiteLine : 失敗 MakeWhiteLine#1\r\n");
    }
    // Every later step still ran.
    EXPECT_EQ(rec.calls.back(), "MakeCLM#1");

    // The railway prefixes have no blank before the colon.
    BuildScene r;
    r.MakeRailway();
    Recorder rr;
    rr.fail = {"MakeRail", "MakeMakuragi", "MakeRailData"};
    TRouteBuildDriver dr(rr.Table());
    dr.SetRailItems([](TRDRoute&) { return std::vector<TRailTrackItem>{{0, 200, 1, 1, 0}}; });
    try {
        dr.MakeObjectModel(*r.route, false);
        FAIL() << "no exception";
    } catch (const ERouteBuildError& e) {
        const std::string m = e.what();
        // Only the prefix and the start of the message are searched for, since the recorded name
        // goes on with the station of the item.
        EXPECT_NE(m.find("MakeRail: 失敗"), std::string::npos) << m;
        EXPECT_NE(m.find("MakeMakuragi: 失敗"), std::string::npos) << m;
        EXPECT_NE(m.find("MakeRailData : 失敗"), std::string::npos) << m;
    }
}

TEST(RouteBuild, ARouteWithoutCrossSectionRunsOnlyItsRouteSteps) {
    // The argument false gives a scene without a cross section. It has no areas, so the per-area
    // models are an empty vector and not a vector of null entries.
    BuildScene s(false);
    Recorder rec;
    TRouteBuildDriver d(rec.Table());
    d.MakeObjectModel(*s.route, true);
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"MakeGen", "MakeRamp", "MakeNose", "MakeZebra", "MakeOfkPitch"}));
    EXPECT_TRUE(s.route->RomenModel.empty());
}

TEST(RouteBuild, RowsWithoutStepsLeaveTheGatedModelsEmpty) {
    BuildScene s;
    s.MakeRailway();
    s.route->SetViewerMode(true);
    // The braces matter: with parentheses the line would declare a function that returns a driver.
    TRouteBuildDriver d{TRouteBuildTable()};
    d.SetRailItems([](TRDRoute&) { return std::vector<TRailTrackItem>{{0, 200, 1, 1, 0}}; });
    EXPECT_NO_THROW(d.MakeObjectModel(*s.route, false));
    // The casts bring the different model classes to their common base, so that one loop can check
    // them. The gates create these objects even when no step is there to fill them.
    for (TKel3DModel* m : {static_cast<TKel3DModel*>(s.route->RailModel.get()),
                           static_cast<TKel3DModel*>(s.route->MakuragiModel.get()),
                           static_cast<TKel3DModel*>(s.route->ConcreteModel.get()),
                           static_cast<TKel3DModel*>(s.route->RailDataModel.get()),
                           static_cast<TKel3DModel*>(s.route->KimenModel[0].get())}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->VertexCount(), 0);
    }
    // In viewer mode rails and sleepers are not built; rail data is.
    Recorder rec;
    // The route is still in viewer mode from above; the recorder only makes visible which rows the
    // driver lets through.
    TRouteBuildDriver dv(rec.Table());
    dv.SetRailItems([](TRDRoute&) { return std::vector<TRailTrackItem>{{0, 200, 1, 1, 0}}; });
    dv.MakeObjectModel(*s.route, false);
    EXPECT_EQ(rec.calls.back(), "MakeRailData@0.000000");
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "MakeRail@0.000000"), 0);
}

TEST(RouteBuild, NonStandardExceptionsAndCancelStopTheBuildAtOnce) {
    // Counts the driver's notifications and can cancel: a false result from StepStart stops the
    // build before that step runs.
    struct Progress : IRouteBuildProgress {
        int started = 0, ended = 0, steps = 0, stopAt = -1;
        bool completed = true;
        void BuildStart(TRDRoute&, int) override { ++started; }
        // Steps are numbered from 0 by the old value of the counter, so the default stopAt of -1
        // never matches.
        bool StepStart(TRDRoute&, const TRouteBuildRow&, int) override { return steps++ != stopAt; }
        void BuildEnd(TRDRoute&, bool c) override {
            ++ended;
            completed = c;
        }
    };
    BuildScene s;
    Recorder rec;
    TRouteBuildTable t = rec.Table();
    // An int is no EKelError, so the driver does not collect it as a failure line but lets it
    // through. MakeZebra and all later steps are not reached.
    t.SetStep(I::MakeNose, [](TRouteBuildContext&) { throw 7; });
    TRouteBuildDriver d(std::move(t));
    Progress p;
    d.SetProgress(&p);
    EXPECT_THROW(d.MakeObjectModel(*s.route, true), int);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"MakeGen", "MakeRamp"}));
    // BuildEnd is reported even when an exception leaves the build, with false for an unfinished
    // one.
    EXPECT_FALSE(p.completed);

    Recorder rc;
    TRouteBuildDriver dc(rc.Table());
    Progress pc;
    // Steps 0 to 4 are the five route steps and step 5 is MakeRomen of area 0, so step 6 is
    // MakeWhiteLine. Six calls are recorded before the cancel.
    pc.stopAt = 6; // the second step of area 0
    dc.SetProgress(&pc);
    EXPECT_THROW(dc.MakeObjectModel(*s.route, true), ERouteBuildCancelled);
    EXPECT_EQ(rc.calls.back(), "MakeRomen#0");
    EXPECT_EQ(rc.calls.size(), 6u);
    EXPECT_EQ(pc.started, 1);
    EXPECT_EQ(pc.ended, 1);
    EXPECT_FALSE(pc.completed);

    // A completed build reports before its failures are raised.
    Recorder rf;
    rf.fail = {"MakeGen"};
    TRouteBuildDriver df(rf.Table());
    Progress pf;
    df.SetProgress(&pf);
    EXPECT_THROW(df.MakeObjectModel(*s.route, true), ERouteBuildError);
    // Completed means that the build reached its end, not that it was free of failures: MakeGen
    // failed here.
    EXPECT_TRUE(pf.completed);
    EXPECT_EQ(pf.ended, 1);
}

TEST(RouteBuild, StepsSeeTheirAreaInformationAndStationList) {
    BuildScene s;
    TRouteBuildTable t;
    std::vector<std::pair<double, double>> ranges;
    // An ASSERT in the lambda returns from the lambda alone and the test goes on. The size check
    // on ranges below catches a step that left early.
    t.SetStep(I::MakeRomen, [&](TRouteBuildContext& C) {
        ASSERT_NE(C.Info, nullptr);
        ASSERT_NE(C.StaList, nullptr);
        ASSERT_NE(C.Model, nullptr);
        EXPECT_EQ(C.Model, C.Route.RomenModel[static_cast<std::size_t>(C.Area)].get());
        EXPECT_EQ(C.StaList, C.Route.GetStaList(C.Area));
        EXPECT_EQ(C.Info->AreaIdx, C.Area);
        ranges.emplace_back((*C.StaList)[0], (*C.StaList)[C.StaList->Count() - 1]);
    });
    TRouteBuildDriver d(std::move(t));
    // The station lists that the step reads exist between BeginMakeModel and EndMakeModel, so the
    // build has to run inside this pair.
    s.ape.RouteList()->BeginMakeModel(false);
    d.MakeObjectModel(*s.route, true);
    s.ape.RouteList()->EndMakeModel();
    ASSERT_EQ(ranges.size(), 2u);
    // The two areas meet at station 100, and each step call sees the list of its own area.
    EXPECT_NEAR(ranges[0].first, 0, 1e-9);
    EXPECT_NEAR(ranges[0].second, 100, 1e-9);
    EXPECT_NEAR(ranges[1].first, 100, 1e-9);
    EXPECT_NEAR(ranges[1].second, 200, 1e-9);
}

TEST(RouteBuild, PitchMarksAgainFreeTheirModelsAndPassFailuresOn) {
    BuildScene s;
    TRouteBuildTable t;
    std::vector<int> items;
    bool fail = false;
    // OfkPitch is a row of its own, apart from the MakeOfkPitch of a full build. OfkPitchItems
    // tells the step which parts to make again, and the old text model is already gone when the
    // step starts.
    t.SetStep(I::OfkPitch, [&](TRouteBuildContext& C) {
        items.push_back(C.OfkPitchItems);
        EXPECT_EQ(C.Route.OfkPitchTextModel, nullptr);
        if (fail)
            throw EKelError("pitch");
    });
    TRouteBuildDriver d(std::move(t));
    // Both models are filled in by hand so that it can be seen which of them a call frees.
    s.route->OfkPitchModel = std::make_unique<TKel3DModel_OfkPitch>(s.route->MstGetter());
    s.route->OfkPitchTextModel = std::make_unique<TKel3DModel_OfkPitch_Param>(s.route->MstGetter());
    d.MakeObjectModel_OfkPitchText(*s.route);
    EXPECT_NE(s.route->OfkPitchModel, nullptr); // the lines stay
    d.MakeObjectModel_OfkPitch(*s.route);
    EXPECT_EQ(s.route->OfkPitchModel, nullptr);
    // The first call asked for labels alone, the second for lines and labels together as combined
    // bits.
    EXPECT_EQ(items, (std::vector<int>{kOfkPitchLabels, kOfkPitchLines | kOfkPitchLabels}));
    fail = true;
    // A failure in this single-step call reaches the caller as it is raised.
    EXPECT_THROW(d.MakeObjectModel_OfkPitchText(*s.route), EKelError);
}

TEST(RouteBuild, RailStationListTakesTheAreasWithinTheItem) {
    BuildScene s;
    // No BeginMakeModel runs in this test, so the station lists of the areas are made here;
    // MakeRailStaList draws its stations from them.
    s.route->AllocStaList();
    TStaList L;
    // Starting at -1 shows whether a call wrote the values, on success and on refusal.
    double t1 = -1, t2 = -1;
    ASSERT_TRUE(MakeRailStaList(*s.route, {50, 130, 1.0, 2.0, 1}, 2, t1, t2, L));
    EXPECT_EQ(t1, 1.0);
    EXPECT_EQ(t2, 2.0);
    // Pitch 20 from both areas; 100 appears once.
    std::vector<double> got;
    for (int i = 0; i < L.Count(); ++i)
        got.push_back(L[i]);
    // Area 0 ends just before the start of area 1.
    const std::vector<double> want = {60, 80, 100 - 1e-6, 100, 120};
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    // No station falls between 61 and 79, because the neighbours are 60 and 80. The result is
    // false, yet t1 has been taken from the item.
    EXPECT_FALSE(MakeRailStaList(*s.route, {61, 79, 1, 1, 0}, 2, t1, t2, L));
    EXPECT_EQ(t1, 1.0);
    // Track type 2 is refused although 0 to 200 covers both areas, and t1 is reset to 0 rather
    // than set to the item's 1.
    EXPECT_FALSE(MakeRailStaList(*s.route, {0, 200, 1, 1, 2}, 2, t1, t2, L));
    EXPECT_EQ(t1, 0.0);
}

// ---- cut lines of a solid and a ground mesh

// A flat mesh at height Z over [-10, 10]^2 on a grid of spacing 1.
std::unique_ptr<TDwaDelaunay> FlatMesh(double Z) {
    auto m = std::make_unique<TDwaDelaunay>();
    // The points are moved off the regular grid by at most 0.052 in x and 0.066 in y. The
    // remainders take the sign of the dividend, so the shifts go both ways. The height is the same
    // everywhere, which makes the expected cut height exact.
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            m->AddPoint(i + 0.013 * ((i * 7 + j * 3) % 5), j + 0.011 * ((i * 5 + j) % 7), Z);
    m->Mesh({});
    return m;
}

// The closed surface of the box [x1, x2] x [y1, y2] x [z1, z2], as triangles.
void AddBox(TPolylineList& T, double x1, double x2, double y1, double y2, double z1, double z2) {
    const double X[2] = {x1, x2}, Y[2] = {y1, y2}, Z[2] = {z1, z2};
    // Picks a corner by three indices of 0 or 1: P(1, 0, 1) is (x2, y1, z2).
    auto P = [&](int i, int j, int k) { return TPointX{X[i], Y[j], Z[k]}; };
    // Splits a face along the diagonal from a to c, so the six faces below give twelve triangles.
    // Their winding is not uniformly outward: bottom and top run the same way round seen from
    // above.
    auto quad = [&](TPointX a, TPointX b, TPointX c, TPointX d) {
        T[T.Add()].Points() = {a, b, c};
        T[T.Add()].Points() = {a, c, d};
    };
    quad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1));
    quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1));
    quad(P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1));
    quad(P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1));
    quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1));
}

// The saved form serves as an exact comparison, with no tolerance on the coordinates.
std::vector<std::uint8_t> Bytes(const TPolylineList& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

TEST(RouteBuild, SolidCutsAFlatMeshInAClosedOutlineForAnyPoolSize) {
    auto mesh = FlatMesh(0.25);
    TPolylineList solid;
    // The ground at 0.25 passes between the bottom at -1 and the top at 2, so the side walls alone
    // are cut and the result is one rectangle.
    AddBox(solid, -2.3, 3.1, -1.7, 2.9, -1, 2);
    std::vector<std::uint8_t> first;
    // The first pass, with 0 workers, gives the reference bytes, and the other pool sizes must
    // reproduce them. Order and direction of the joined lines therefore must not depend on which
    // thread finishes first.
    for (int workers : {0, 1, 2, 8}) {
        TThreadPool pool(workers);
        TPolylineList out;
        CrossMeshLines(*mesh, solid, out, &pool);
        ASSERT_EQ(out.Count(), 1) << workers;
        const TMakePolyline& o = out[0];
        // Four corners and the repeated first point are the least a closed rectangle can have.
        // Points where mesh edges cross the walls may add more.
        ASSERT_GE(o.Count(), 5);
        EXPECT_TRUE(TMakePolyline::Equal_PointX(o.First(), o.Last()));
        // Every point lies on the box's outline at the ground's height.
        double len = 0;
        for (int i = 0; i < o.Count(); ++i) {
            const double x = o[i].dX, y = o[i].dY, z = o[i].dZ;
            EXPECT_NEAR(z, 0.25, 1e-9);
            const bool onEdge = std::fabs(x + 2.3) < 1e-5 || std::fabs(x - 3.1) < 1e-5 ||
                                std::fabs(y + 1.7) < 1e-5 || std::fabs(y - 2.9) < 1e-5;
            EXPECT_TRUE(onEdge) << x << " " << y;
            if (i > 0)
                len += std::hypot(x - o[i - 1].dX, y - o[i - 1].dY);
        }
        // The sides are 3.1 + 2.3 = 5.4 and 2.9 + 1.7 = 4.6, so the perimeter is 20. A missing
        // piece or a stretch run twice would pass the edge check above but not this one.
        EXPECT_NEAR(len, 2 * (5.4 + 4.6), 1e-4);
        if (first.empty())
            first = Bytes(out);
        else
            EXPECT_EQ(Bytes(out), first) << workers;
    }
    // A solid above the ground cuts nothing.
    TPolylineList above, out;
    AddBox(above, -1, 1, -1, 1, 1, 2);
    TThreadPool pool(2);
    CrossMeshLines(*mesh, above, out, &pool);
    EXPECT_EQ(out.Count(), 0);
}

TEST(RouteBuild, CrossTrianglesGivesTheSharedSegmentOnly) {
    auto tri = [](TPointX a, TPointX b, TPointX c) {
        TMakePolyline p;
        p.Points() = {a, b, c};
        return p;
    };
    // Its slanted side is x + y = 4, which is why the cut at x = 1 ends at y = 3.
    const TMakePolyline flat = tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    TPolylineList L;
    // A vertical triangle through x = 1 from y = -1 to 5: cut from (1,0) to (1,3).
    ASSERT_TRUE(CrossTriangles(flat, tri({1, -1, -1}, {1, 5, -1}, {1, 2, 3}), L));
    ASSERT_EQ(L.Count(), 1);
    std::vector<double> ys = {L[0][0].dY, L[0][1].dY};
    // The segment may come in either direction, so the ends are sorted before they are compared.
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(L[0][0].dX, 1, 1e-12);
    EXPECT_NEAR(ys[0], 0, 1e-12);
    // The vertical triangle's cut of z = 0 runs from y = -0.25 to 4.25... limited by the flat one to 3.
    EXPECT_NEAR(ys[1], 3, 1e-12);
    // Touching in a point, missing and coplanar give nothing.
    EXPECT_FALSE(CrossTriangles(flat, tri({4, 0, 0}, {5, 0, 1}, {5, 1, 1}), L));
    EXPECT_FALSE(CrossTriangles(flat, tri({0, 0, 1}, {1, 0, 2}, {0, 1, 2}), L));
    EXPECT_FALSE(CrossTriangles(flat, tri({1, 1, 0}, {2, 1, 0}, {1, 2, 0}), L));
    // The list is still the one from the first cut, so a count of 1 shows that the refused pairs
    // added nothing.
    EXPECT_EQ(L.Count(), 1);
}

// Signed area in the plan by the shoelace sum: positive when counter-clockwise, negative when
// clockwise. The heights are ignored.
double Area(const TMakePolyline& p) {
    double a = 0;
    for (int i = 0; i < p.Count(); ++i) {
        // The index wraps round, so the closing side counts without the first point being
        // repeated.
        const TPointX &u = p[i], &v = p[(i + 1) % p.Count()];
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return a / 2;
}

TEST(RouteBuild, SelfCrossingCutPolygonsBecomeCounterClockwiseSimpleParts) {
    TPolylineList L;
    // A bow tie crossing at (1, 1), then a clockwise square.
    L[L.Add()].Points() = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    L[L.Add()].Points() = {{5, 5, 0}, {5, 6, 0}, {6, 6, 0}, {6, 5, 0}};
    UnionCrossAreas(L);
    ASSERT_EQ(L.Count(), 3);
    EXPECT_NEAR(Area(L[0]), 1, 1e-6);
    EXPECT_NEAR(Area(L[1]), 1, 1e-6);
    EXPECT_FALSE(IsSelfCrossingPolygon(L[0]));
    // The simple one is kept as it was, clockwise.
    EXPECT_NEAR(Area(L[2]), -1, 1e-12);
    // The second point is still (5, 6), which shows that the square was neither reversed nor
    // restarted at another corner.
    EXPECT_EQ(L[2][1].dY, 6);
}

TEST(RouteBuild, RoundingDoesNotDependOnTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string behind the
    // returned pointer.
    const std::string keep = old ? old : "C";
    // Where the locale is not installed the call fails and leaves the current one in force. The
    // test then still checks the rounding, without the decimal comma.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma where installed
    TPolylineList L;
    L[L.Add()].Points() = {{1.234564999, -2.000005001, 1e-7}, {123456.7890149, 0.5, -0.123456}};
    RoundPolylines(L, 5);
    // Put back before the checks, because the locale belongs to the whole process and would reach
    // the tests that follow.
    std::setlocale(LC_NUMERIC, keep.c_str());
    // Exact comparison is meant: the rounded value must be the same double as the decimal literal.
    // 1.234564999 is just below the half step and goes down to 1.23456, while -2.000005001 is just
    // beyond it and goes away from zero to -2.00001.
    EXPECT_EQ(L[0][0].dX, 1.23456);
    EXPECT_EQ(L[0][0].dY, -2.00001);
    EXPECT_EQ(L[0][0].dZ, 0.0);
    EXPECT_EQ(L[0][1].dX, 123456.78901);
    EXPECT_EQ(L[0][1].dZ, -0.12346);
}

TEST(RouteBuild, SlopeEdgesLoseTheSideSharedWithTheRoad) {
    TPolylineList lines;
    // Two rectangles of 10 by 2, each with its lower side on the road line y = 0 that is given
    // below.
    lines[lines.Add()].Points() = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}};
    lines[lines.Add()].Points() = {{20, 0, 0}, {30, 0, 0}, {30, 2, 0}, {20, 2, 0}};
    TMakePolyline road;
    road.Points() = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    MakeNoriEdgeLines(lines, road);
    ASSERT_EQ(lines.Count(), 2);
    // The outer edges: (10,0)-(10,2)-(0,2)-(0,0) in some direction, 14 m long.
    for (int k = 0; k < 2; ++k) {
        double len = 0;
        for (int i = 1; i < lines[k].Count(); ++i)
            len += std::hypot(lines[k][i].dX - lines[k][i - 1].dX, lines[k][i].dY - lines[k][i - 1].dY);
        // The perimeter of 24 less the shared side of 10 leaves 2 + 10 + 2 = 14. The direction is
        // left open because the length does not depend on it.
        EXPECT_NEAR(len, 14, 1e-9) << k;
    }
    // One polyline alone is left as it is.
    TPolylineList one;
    // This triangle also has a side on the road, so the unchanged point count comes from the line
    // being alone and not from a lack of contact.
    one[one.Add()].Points() = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}};
    MakeNoriEdgeLines(one, road);
    EXPECT_EQ(one[0].Count(), 3);
}

// ---- the route list around a build

TEST(RouteBuild, TheCacheListAndStationListsLiveFromBeginToEnd) {
    BuildScene s;
    std::u16string name = u"/p/Route.ARA";
    TDataFileCtl ctl{};
    // The control block borrows the buffer of name, so the string must stay alive and unchanged
    // while the route uses the block.
    ctl.lpName = name.data();
    s.route->SetDataFileCtl(&ctl);
    TRDRouteList& list = *s.ape.RouteList();
    EXPECT_EQ(list.CacheList(), nullptr);
    // Outside Begin and End there is no cache list, and the route answers with null instead of
    // creating a cache entry.
    EXPECT_EQ(s.route->GetCacheData(), nullptr);
    list.BeginMakeModel(false);
    ASSERT_NE(list.CacheList(), nullptr);
    EXPECT_EQ(s.route->StaListCount(), 2);
    // The first request creates the entry and the second finds the same one, so the list holds one
    // entry for the route.
    TTeskRDCacheData* c = s.route->GetCacheData();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->RDData(), s.route);
    EXPECT_EQ(s.route->GetCacheData(), c);
    EXPECT_EQ(list.CacheList()->Count(), 1);
    list.EndMakeModel();
    EXPECT_EQ(list.CacheList(), nullptr);
    EXPECT_EQ(s.route->GetCacheData(), nullptr);
    EXPECT_EQ(s.route->StaListCount(), 0);
    // Asking for an area's list after the end gives null, not an error, so a caller has to check
    // the result.
    EXPECT_EQ(s.route->GetStaList(0), nullptr);
}

TEST(RouteBuild, RecreateBuildsEveryRouteOutsideViewerModeOnly) {
    BuildScene s;
    TRDRouteList& list = *s.ape.RouteList();
    int built = 0;
    // The step is set in the table of the list's own driver, since RecreateObj uses that one. The
    // counter goes up once per area, so one rebuild of this two-area route gives 2.
    list.BuildDriver()->Table().SetStep(I::MakeRomen, [&](TRouteBuildContext&) { ++built; });
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    EXPECT_EQ(built, 2);
    ASSERT_EQ(s.route->RomenModel.size(), 2u);
    list.SetIsViewerMode(true);
    // In viewer mode the call returns without running the step, so the counter stays at 2.
    list.RecreateObj(true, TDrawType::dtFace);
    EXPECT_EQ(built, 2);
}

// Settings stream: the routes' records, the tag, then each route's chain.
class ListStreams : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: tests may run at the same time.
        dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) /
              ("routebuild_chains_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* n : {"A", "B"}) {
            const std::string path = (dir / (std::string(n) + ".ARA")).string();
            // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
            // both files and on ctl holding two entries, A before B.
            ASSERT_TRUE(test::WriteStraightAra(path, 300));
            ctl.push_back(project.Add(n, path));
        }
        services.ProjectFiles = &project;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    test::TFakeProject project;
    TRDRouteServices services;
    std::vector<TDataFileCtl*> ctl;
};

TEST_F(ListStreams, TransferChainsRoundTripBehindTheirTag) {
    TTeskAPE ape;
    TRDRouteList& list = *ape.RouteList();
    list.SetRouteServices(&services);
    for (TDataFileCtl* c : ctl) {
        TRDRoute* r = list.Insert(list.Count());
        // Loading, initialising and a plot range come first, because the chain below is set up
        // from the data of the route.
        ASSERT_TRUE(r->LoadFromDataFileCtl(c));
        r->InitData();
        r->FPlotSSta = 0;
        r->FPlotESta = 300;
    }
    TRDRoute* a = list.Items(0);
    TRDRoute* b = list.Items(1);
    ASSERT_NE(a->DriveIcList(), nullptr);
    // The entry refers to route b. Init turns it into a chain of two items, first a itself and
    // then b.
    a->GetIcStaList(0).Add(0, 120, b, 40, 0, 0);
    a->DriveIcList()->Init(a, 0);
    ASSERT_EQ(a->DriveIcList()->Count(), 2);

    TMemoryStream m;
    list.SaveToStream(m);
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const std::string tag = "DRIC";
    // The last match is searched for because the tag comes after the route records, whose own
    // bytes might contain the same four characters.
    ASSERT_NE(std::find_end(bytes.begin(), bytes.end(), tag.begin(), tag.end()), bytes.end());

    TTeskAPE ape2;
    TRDRouteList& back = *ape2.RouteList();
    back.SetRouteServices(&services);
    // Saving leaves the position at the end, so the stream has to be rewound before it is read.
    m.SetPosition(0);
    back.LoadFromStream(m);
    EXPECT_EQ(m.Position(), m.Size());
    ASSERT_EQ(back.Count(), 2);
    TDriveIcList* chain = back.Items(0)->DriveIcList();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->Count(), 2);
    // The chain's routes are the new list's routes.
    EXPECT_EQ(chain->Getitems(0).Route, back.Items(0));
    // The saved chain cannot carry pointers over; were the items not tied to the loaded routes,
    // they would refer to the first list or to nothing.
    EXPECT_EQ(chain->Getitems(1).Route, back.Items(1));
    TMemoryStream again;
    back.SaveToStream(again);
    // The chains written again are the same bytes.
    const auto ab = again.Bytes();
    // Takes the part from the tag to the end. The route records before it are not compared, so the
    // test makes no statement about them.
    const auto chainsOf = [&](const std::vector<std::uint8_t>& b) {
        return std::vector<std::uint8_t>(std::find_end(b.begin(), b.end(), tag.begin(), tag.end()), b.end());
    };
    EXPECT_EQ(chainsOf(ab), chainsOf(bytes));
    // Without this check, two tails holding hardly more than the tag would also count as equal.
    EXPECT_GT(chainsOf(bytes).size(), 12u);

    // Routes handed to another list keep their chains over that list.
    TTeskAPE ape4;
    // The receiving list was empty, so after the exchange back holds no routes.
    ape4.RouteList()->SwapRoutes(back);
    ASSERT_EQ(ape4.RouteList()->Count(), 2);
    EXPECT_EQ(back.Count(), 0);
    TDriveIcList* moved = ape4.RouteList()->Items(0)->DriveIcList();
    ASSERT_EQ(moved->Count(), 2);
    EXPECT_EQ(moved->Getitems(1).Route, ape4.RouteList()->Items(1));
    TMemoryStream swapped;
    ape4.RouteList()->SaveToStream(swapped);
    EXPECT_EQ(chainsOf(swapped.Bytes()), chainsOf(bytes));

    // Without the tag the chains are not read and the position stays
    // after the routes.
    const auto at = std::find_end(bytes.begin(), bytes.end(), tag.begin(), tag.end()) - bytes.begin();
    TMemoryStream noTag;
    noTag.WriteBuffer(bytes.data(), at);
    // Four other characters in the place of the tag. The reader has to look at them to decide,
    // then go back to the offset where they start, so that whatever follows the routes can be read
    // by someone else.
    noTag.WriteBuffer("XXXX", 4);
    noTag.SetPosition(0);
    TTeskAPE ape3;
    ape3.RouteList()->SetRouteServices(&services);
    ape3.RouteList()->LoadFromStream(noTag);
    EXPECT_EQ(noTag.Position(), at);
    EXPECT_EQ(ape3.RouteList()->Count(), 2);
    // The chain object exists for a route without saved chains; it is just empty.
    EXPECT_EQ(ape3.RouteList()->Items(0)->DriveIcList()->Count(), 0);
}

TEST_F(ListStreams, AShortStreamLeavesTheListAndARouteWithoutItsFileIsDropped) {
    TTeskAPE ape;
    TRDRouteList& list = *ape.RouteList();
    list.SetRouteServices(&services);
    for (TDataFileCtl* c : ctl)
        ASSERT_TRUE(list.Insert(list.Count())->LoadFromDataFileCtl(c));
    TMemoryStream m;
    list.SaveToStream(m);
    const std::vector<std::uint8_t> bytes = m.Bytes();

    TTeskAPE ape2;
    TRDRouteList& back = *ape2.RouteList();
    back.SetRouteServices(&services);
    // This route stands for the old content of the list. A load that cleared the list before it
    // had read everything would lose it.
    back.Insert(0)->SetName("kept");
    // Cut at every offset: refused, the list as it was; a stream that
    // ends after the routes, before a whole tag, loads without chains.
    const std::string tag = "DRIC";
    const std::size_t at = static_cast<std::size_t>(
        std::find_end(bytes.begin(), bytes.end(), tag.begin(), tag.end()) - bytes.begin());
    ASSERT_LT(at, bytes.size());
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(cut));
        s.SetPosition(0);
        // Here 0 to 3 bytes of the tag are left, which counts as no tag, and the position returns
        // to the end of the routes. From at + 4 on the tag is complete, so missing chain data
        // behind it is an error again.
        if (cut >= at && cut < at + 4) {
            // This load succeeds and replaces the content, so it gets a list of its own; back must
            // keep its one route for the remaining cuts.
            TTeskAPE a2;
            a2.RouteList()->SetRouteServices(&services);
            a2.RouteList()->LoadFromStream(s);
            EXPECT_EQ(a2.RouteList()->Count(), 2) << cut;
            EXPECT_EQ(s.Position(), static_cast<std::int64_t>(at)) << cut;
            continue;
        }
        EXPECT_THROW(back.LoadFromStream(s), EReadError) << cut;
        ASSERT_EQ(back.Count(), 1) << cut;
        ASSERT_EQ(back.Items(0)->Name(), "kept") << cut;
    }
    // Seeded mutations: refused with the list kept, or loaded.
    std::mt19937 rng(41);
    for (int n = 0; n < 300; ++n) {
        std::vector<std::uint8_t> b = bytes;
        // Changes one to four bytes, depending on n. A byte may be hit twice or get its old value,
        // so some streams can still be valid.
        for (int k = 0; k < 1 + n % 4; ++k)
            b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        TMemoryStream s;
        s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
        s.SetPosition(0);
        TTeskAPE a3;
        TRDRouteList& L = *a3.RouteList();
        L.SetRouteServices(&services);
        L.Insert(0)->SetName("kept");
        try {
            L.LoadFromStream(s);
            EXPECT_LE(s.Position(), s.Size());
        } catch (const EKelError&) {
            ASSERT_EQ(L.Count(), 1) << n;
            EXPECT_EQ(L.Items(0)->Name(), "kept") << n;
        }
    }
    // A project that no longer knows B: B disappears after loading.
    test::TFakeProject onlyA;
    // The control block keeps its path in UTF-16, while Add takes it in UTF-8.
    onlyA.Add("A", Utf16ToUtf8(ctl[0]->lpName));
    TRDRouteServices sa;
    sa.ProjectFiles = &onlyA;
    back.SetRouteServices(&sa);
    // The stream is the complete one and still holds both routes. The load itself succeeds, and
    // route B goes because its file cannot be found in the project.
    m.SetPosition(0);
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_NE(back.Items(0)->DataFileCtl(), nullptr);
}

TEST(RouteBuildSteps, TheStandardTableBuildsTheFormationLevelOfARailwayRoute) {
    BuildScene s;
    s.MakeRailway();
    s.route->FPlotNori = false;
    // A driver made without a table uses the standard one, so real steps run here instead of
    // recorded ones.
    TRouteBuildDriver d;
    d.MakeObjectModel(*s.route, false);
    for (int a = 0; a < 2; ++a) {
        ASSERT_NE(s.route->KimenModel[static_cast<size_t>(a)], nullptr) << a;
        const TKel3DModel& m = *s.route->KimenModel[static_cast<size_t>(a)];
        // A model whose step did nothing has 0 vertices, so a positive count shows that the step
        // really filled it.
        EXPECT_GT(m.VertexCount(), 0) << a;
        EXPECT_EQ(m.ModelType(), TModelType::mtDrawFace);
    }
    EXPECT_EQ(s.route->RomenModel[0], nullptr);
}

} // namespace
} // namespace kel
