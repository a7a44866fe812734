// The rail and sleeper steps on a railway route: the section converter's
// cant and placement, the plain and profile rails at the gauge, the
// sleepers at their pitch, slab and concrete bed, the formation items the
// build runs per track, and the railway stations in the area lists.
#include "viewer/scene/RailSteps.h"

#include "viewer/railmodel/RailwayServices.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/RouteSources.h"
#include "viewer/scene/tests/StepRouteFixture.h"
#include "viewer/scene3d/FukuInfo.h"

#include "core/values/StaList.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

using test::StepRoute;

// A railway route of the step fixture with one track of the default rail
// settings over its alignment.
struct RailRoute {
    StepRoute s;
    TRailData* rail = nullptr;
    explicit RailRoute(bool curved) : s(curved, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}) {
        auto list = std::make_unique<TRailList>(false);
        list->SetSYU(&s.align.syu);
        list->Add(true);
        list->ResetData();
        list->BK_Curve().AssignFrom(list->RailCurve()); // later edits survive a rebuild
        s.route.SetRail(std::move(list));
        s.route.SetRoadMode(false);
        rail = s.route.CurRailData();
    }
    double HalfGauge() const { return std::fabs(double(rail->RailInfo().Gauge())) / 2; }
    // The scene point of a section point (mm) of a track at Offset (m),
    // without cant: the alignment library's offset point, the profile height.
    TPointX At(double Sta, double Offset, double x, double y) {
        double X = 0, Y = 0;
        s.OffsetPoint(Sta, Offset + x / 1000, X, Y);
        return {X, Y, StepRoute::CentreHeight(Sta) + y / 1000};
    }
};

std::unique_ptr<TStaList> Stations(double From, double To, double Pitch) {
    auto L = std::make_unique<TStaList>();
    for (double t = From; t <= To + 1e-9; t += Pitch)
        L->Add(t);
    L->SetStSta(From);
    L->SetEdSta(To);
    return L;
}

int Faces(const TKel3DModel& m) {
    int n = 0;
    for (int c = 0; c < 4; ++c)
        n += static_cast<int>(m.FaceListCull(c).size() + m.FaceList(c).size());
    return n;
}

bool HasVertex(const TKel3DModel& m, const TPointX& p, double tol = 1e-6) {
    for (int i = 0; i < m.VertexCount(); ++i) {
        const TPointX v = test::PlanVertex(m, i);
        if (std::fabs(v.dX - p.dX) < tol && std::fabs(v.dY - p.dY) < tol && std::fabs(v.dZ - p.dZ) < tol)
            return true;
    }
    return false;
}

TEST(RWConv3DPoly, CantRaisesTheHighRailByTheCantAboutTheLowRail) {
    RailRoute r(true);
    // In the arc, the rail settings give a cant.
    TRailD_Rec rec{};
    r.rail->GetRailD(100, rec, true, true);
    ASSERT_GT(rec.Cant, 0);
    TRWConv3DPoly c;
    c.InitParam(r.s.route, *r.rail, 100, 0);
    const double G = rec.Gauge, S = std::max(rec.SlackL, rec.SlackR);
    // The two gauge-face tops of a track whose slack is S on the low side.
    TMakePolyline line;
    line.AddPoint(-G / 2 - S, 0, 0);
    line.AddPoint(G / 2 + S, 0, 0);
    c.ConvSweep(line, 0);
    ASSERT_EQ(c.Poly2().Count(), 2);
    const TPointX a = c.Poly2()[0], b = c.Poly2()[1];
    const double z0 = StepRoute::CentreHeight(100);
    // Turned about the low rail by asin(C / G): the rise is (G + 2S) C / G.
    const double rise = (G + 2 * S) * rec.Cant / G / 1000;
    EXPECT_NEAR(std::fabs(a.dZ - b.dZ), rise, 1e-9);
    EXPECT_NEAR(std::min(a.dZ, b.dZ), z0 + rec.CantH / 1000, 1e-9);
    const double plan = std::hypot(a.dX - b.dX, a.dY - b.dY);
    EXPECT_NEAR(plan * plan + rise * rise, std::pow((G + 2 * S) / 1000, 2), 1e-9);
    // The slack is handed on in metres.
    EXPECT_DOUBLE_EQ(c.SlackL(), rec.SlackL / 1000);
    EXPECT_DOUBLE_EQ(c.SlackR(), rec.SlackR / 1000);
}

TEST(RWConv3DPoly, ConversionsShapesAndTheirEdgeCases) {
    RailRoute r(false);
    TRWConv3DPoly c;
    c.InitParam(r.s.route, *r.rail, 40, 1.5);
    TMakePolyline two, three;
    two.AddPoint(-1000, -183, 0);
    two.AddPoint(1000, -183, 0);
    three.AddPoint(-900, -100, 0);
    three.AddPoint(-900, -200, 0);
    three.AddPoint(-420, -200, 0);

    // A sweep with side widths widens the first and last point outward.
    c.ConvSweep(two, 0);
    const TMakePolyline first = c.Poly2();
    ASSERT_EQ(first.Count(), 2);
    const TPointX p0 = r.At(40, 1.5, -1000, -183);
    EXPECT_NEAR(first[0].dX, p0.dX, 1e-9);
    EXPECT_NEAR(first[0].dY, p0.dY, 1e-9);
    EXPECT_NEAR(first[0].dZ, p0.dZ, 1e-9);
    c.ConvSweep(two, 50);
    ASSERT_EQ(c.Poly2().Count(), 4);
    EXPECT_TRUE(c.Poly1().IsEqual(first)); // the previous section moves to Poly1
    const TPointX w = r.At(40, 1.5, -1050, -183);
    EXPECT_NEAR(c.Poly2()[0].dX, w.dX, 1e-9);
    EXPECT_NEAR(c.Poly2()[0].dY, w.dY, 1e-9);

    // Slab and concrete builders take only 2 and 3 points.
    c.ConvSlab(three, 920);
    EXPECT_EQ(c.Poly2().Count(), 0);
    c.ConvConcrete(two, true);
    EXPECT_EQ(c.Poly2().Count(), 0);
    c.ConvSlab(two, 920);
    ASSERT_EQ(c.Poly2().Count(), 5);
    const TPointX bottom = r.At(40, 1.5, -1000, -920);
    EXPECT_NEAR(c.Poly2()[2].dZ, bottom.dZ, 1e-9);
    EXPECT_NEAR(c.Poly2()[2].dX, bottom.dX, 1e-9);

    // An object of half length 0 is the same section twice.
    c.ConvObj(two, 0);
    EXPECT_TRUE(c.Poly1().IsEqual(c.Poly2()));
    c.ConvObj(two, 0.1);
    const TPointX behind = r.At(39.9, 1.5, -1000, 0);
    EXPECT_NEAR(c.Poly1()[0].dX, behind.dX, 1e-9);
    EXPECT_NEAR(c.Poly1()[0].dY, behind.dY, 1e-9);
    // The height stays the station's own.
    EXPECT_NEAR(c.Poly1()[0].dZ, StepRoute::CentreHeight(40) - 0.183, 1e-9);

    // The concrete wall: outer foot 480 mm beyond the corner, inner face
    // 150 mm inside, bottom at -920; the right one mirrors the left.
    TMakePolyline L, R, mirrored = three;
    TRWConv3DPoly::MakeConcretePoly(L, three, true);
    ASSERT_EQ(L.Count(), 7);
    const double want[7][2] = {{-900, -200}, {-900, -100}, {-1050, -100}, {-1050, -920},
                               {-420, -920}, {-420, -200}, {-900, -200}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(L[i].dX, want[i][0]) << i;
        EXPECT_DOUBLE_EQ(L[i].dY, want[i][1]) << i;
    }
    mirrored.FlipX(0);
    TRWConv3DPoly::MakeConcretePoly(R, mirrored, false);
    ASSERT_EQ(R.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(R[6 - i].dX, -L[i].dX) << i;
        EXPECT_DOUBLE_EQ(R[6 - i].dY, L[i].dY) << i;
    }
}

TEST(RailSteps, PlainRailsStandAtTheGaugeOfEachTrack) {
    RailRoute r(false);
    TKel3DModel_Romen m{{}};
    const auto list = Stations(0, 200, 10);
    const TStaList& L = *list;
    MakeRail(r.s.route, m, L, 0, 2.0);
    const double h = r.HalfGauge();
    ASSERT_GT(h, 500);
    for (double off : {0.0, 2.0})
        for (int i = 0; i < L.Count(); ++i)
            for (double x : {-h, -h - 65, h, h + 65})
                for (double y : {0.0, -153.0})
                    EXPECT_TRUE(HasVertex(m, r.At(L[i], off, x, y)))
                        << L[i] << " " << off << " " << x << " " << y;
    // Per rail and station pair three sides (no bottom), and one cap at each end.
    EXPECT_EQ(Faces(m), 2 * 2 * (3 * (L.Count() - 1) + 2));

    // Equal offsets build one track; one station draws nothing.
    TKel3DModel_Romen one{{}};
    MakeRail(r.s.route, one, L, 1, 1);
    EXPECT_EQ(Faces(one), 2 * (3 * (L.Count() - 1) + 2));
    TKel3DModel_Romen single{{}};
    MakeRail(r.s.route, single, *Stations(50, 50, 1), 0, 0);
    EXPECT_EQ(Faces(single), 0);
}

TEST(RailSteps, ProfileRailsSweepTheOutlineAndCapTheirEnds) {
    RailRoute r(false);
    const double h = r.HalfGauge();
    struct Case {
        int model;
        double footX, footY, axis;
        int strips;
    };
    // The foot's outer corner of the half outline, the axis, and the pairs
    // of points whose heights differ.
    for (const Case& c :
         {Case{1, 40.7048, -152.9964, -31.795, 17}, Case{2, 38.1001, -173.8125, -32.3999, 47}}) {
        r.s.route.FRailModel = c.model;
        TKel3DModel_Romen m{{}};
        const auto list = Stations(0, 100, 20);
        const TStaList& L = *list;
        MakeRail(r.s.route, m, L, 0, 0);
        for (int i = 0; i < L.Count(); ++i) {
            // Left rail: gauge face at -h; right rail mirrored at +h.
            EXPECT_TRUE(HasVertex(m, r.At(L[i], 0, -h + c.footX, c.footY))) << c.model << " " << L[i];
            EXPECT_TRUE(HasVertex(m, r.At(L[i], 0, -h + 2 * c.axis - c.footX, c.footY))) << c.model;
            EXPECT_TRUE(HasVertex(m, r.At(L[i], 0, h - c.footX, c.footY))) << c.model;
            EXPECT_TRUE(HasVertex(m, r.At(L[i], 0, h - 2 * c.axis + c.footX, c.footY))) << c.model;
        }
        // One station: only the cap strips, at both ends, of both rails.
        TKel3DModel_Romen single{{}};
        MakeRail(r.s.route, single, *Stations(50, 50, 1), 0, 0);
        EXPECT_EQ(Faces(single), c.strips * 2 * 2) << c.model;
    }
}

TEST(RailSteps, ProfileRailsWidenBySlackInMillimetres) {
    RailRoute r(true);
    r.s.route.FRailModel = 1;
    ASSERT_GT(r.rail->RailSlack().Count(), 0);
    r.rail->RailSlack().GetItem(0).Slack = 15;
    r.rail->ResetData(r.rail->RailInfo().AutoCalcTypes());
    TRailD_Rec rec{};
    r.rail->GetRailD(100, rec, true, true);
    ASSERT_GT(rec.SlackL + rec.SlackR, 0);
    TKel3DModel_Romen m{{}};
    const auto list = Stations(90, 110, 10);
    MakeRail(r.s.route, m, *list, 0, 0);
    // The head's gauge-face point of each rail, moved out by its slack (mm),
    // placed at the station with its cant.
    const double h = r.HalfGauge();
    TRWConv3DPoly c;
    c.InitParam(r.s.route, *r.rail, 100, 0);
    TMakePolyline p;
    p.AddPoint(-h - rec.SlackL, -12.6751, 0);
    p.AddPoint(h + rec.SlackR, -12.6751, 0);
    c.ConvSweep(p, 0);
    EXPECT_TRUE(HasVertex(m, c.Poly2()[0], 1e-9));
    EXPECT_TRUE(HasVertex(m, c.Poly2()[1], 1e-9));
}

TEST(RailSteps, SleepersFollowThePitchWithinTheTrack) {
    RailRoute r(false);
    TKel3DModel_Romen sleepers{{}}, concrete{{}};
    const auto list = Stations(50, 100, 10);
    const TStaList& L = *list;
    MakeMakuragi(r.s.route, sleepers, concrete, L, 0, 0);
    // Sleepers from 0.1 m after the build start every 25/39 m, kept within
    // the track's stations 50 .. 100.
    int n = 0;
    double firstSta = -1;
    for (int k = 0;; ++k) {
        const double s = 0.1 + k * kMakuragiPitch;
        if (s > 200)
            break;
        if (s >= 50 && s <= 100) {
            if (firstSta < 0)
                firstSta = s;
            ++n;
        }
    }
    ASSERT_GT(n, 70);
    // A box without its bottom (three sides) and its two end faces.
    EXPECT_EQ(Faces(sleepers), 5 * n);
    EXPECT_EQ(Faces(concrete), 0);
    // The sleeper top lies 30 mm of pad below the rail foot, 2.1 m long,
    // 0.2 m along the track, at the height of its own station.
    const double top = StepRoute::CentreHeight(firstSta) - 0.183;
    for (double a : {-0.1, 0.1})
        for (double x : {-1.05, 1.05}) {
            double X = 0, Y = 0;
            r.s.OffsetPoint(firstSta + a, x, X, Y);
            EXPECT_TRUE(HasVertex(sleepers, {X, Y, top})) << a << " " << x;
        }
    EXPECT_FALSE(HasVertex(sleepers, r.At(firstSta - kMakuragiPitch, 0, 1050, -183)));
}

TEST(RailSteps, SlabAndConcreteBedRunAlongEveryStation) {
    RailRoute r(false);
    const auto list = Stations(0, 60, 10);
    const TStaList& L = *list;
    {
        // Slab: no sleepers; a five-point slab swept with its two ends.
        r.s.route.FMakuragiModel = 3;
        TKel3DModel_Romen sleepers{{}}, concrete{{}};
        MakeMakuragi(r.s.route, sleepers, concrete, L, 0, 0);
        EXPECT_EQ(Faces(sleepers), 4 * (L.Count() - 1) + 2);
        EXPECT_EQ(Faces(concrete), 0);
        for (int i = 0; i < L.Count(); ++i) {
            EXPECT_TRUE(HasVertex(sleepers, r.At(L[i], 0, -1000, -183)));
            EXPECT_TRUE(HasVertex(sleepers, r.At(L[i], 0, 1000, -920)));
        }
    }
    {
        // Elastic ballast: sleepers and two concrete walls with closed ends.
        r.s.route.FMakuragiModel = 2;
        TKel3DModel_Romen sleepers{{}}, concrete{{}};
        MakeMakuragi(r.s.route, sleepers, concrete, L, 0, 0);
        EXPECT_EQ(Faces(concrete), 2 * 6 * (L.Count() - 1) + 2 * 2 * 3);
        const double Y1 = -30 - 153 - 200;
        for (int i = 0; i < L.Count(); ++i) {
            EXPECT_TRUE(HasVertex(concrete, r.At(L[i], 0, -900 - 150, -920)));
            EXPECT_TRUE(HasVertex(concrete, r.At(L[i], 0, 900 + 150, -920)));
            EXPECT_TRUE(HasVertex(concrete, r.At(L[i], 0, -420, Y1 - 20)));
        }
        EXPECT_GT(Faces(sleepers), 0);
    }
}

TEST(RailSteps, NoRailDataBuildsNothing) {
    StepRoute s(false, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
    s.route.SetRoadMode(false);
    TKel3DModel_Romen rails{{}}, sleepers{{}}, concrete{{}};
    const auto list = Stations(0, 100, 10);
    const TStaList& L = *list;
    MakeRail(s.route, rails, L, 0, 0);
    MakeMakuragi(s.route, sleepers, concrete, L, 0, 0);
    EXPECT_EQ(Faces(rails) + Faces(sleepers) + Faces(concrete), 0);
    EXPECT_TRUE(RouteRailItems(s.route).empty());
}

TEST(RailSteps, BuildRunsTheRailRowsPerFormationItem) {
    RailRoute r(false);
    const auto items = RouteRailItems(r.s.route);
    ASSERT_FALSE(items.empty());
    EXPECT_DOUBLE_EQ(items.front().SSta, 0);
    EXPECT_DOUBLE_EQ(items.back().ESta, 200);
    r.s.route.FDivPitch = 20;
    r.s.route.SetPlotBit(pbRail, true);
    r.s.route.SetPlotBit(pbMakuragi, true);
    r.s.route.MakeObjectModel(false);
    ASSERT_TRUE(r.s.route.RailModel);
    ASSERT_TRUE(r.s.route.MakuragiModel);
    EXPECT_GT(Faces(*r.s.route.RailModel), 0);
    EXPECT_GT(Faces(*r.s.route.MakuragiModel), 0);
    // The rails of the default single track lie on the route's centre.
    const double h = r.HalfGauge();
    EXPECT_TRUE(HasVertex(*r.s.route.RailModel, r.At(100, 0, -h, 0)));
    EXPECT_TRUE(HasVertex(*r.s.route.RailModel, r.At(100, 0, h + 65, -153)));
}

TEST(RailSteps, ARouteWithItsRailFileBuildsRailsSleepersAndSolids) {
    // The track written as the route's rail file and read back through the
    // railway services, as a project's route is loaded.
    RailRoute r(true);
    r.rail->RailInfo().Rec().K3DPlotFlg = 1;
    TRailKenRange& ken = r.rail->RailKenRange();
    ken.Clear();
    ken.GetItem(ken.Add()) = TRailKenRange_Rec{0, 200, {}};
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("railsteps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "LINE.ARA").string();
    ASSERT_TRUE(r.s.route.Rail()->SaveToFile(file));
    r.s.route.SetRail(nullptr);
    TRDRailwayServices sv;
    sv.LoadRailData(r.s.route, file);
    std::filesystem::remove_all(dir);
    r.rail = r.s.route.CurRailData();
    ASSERT_NE(r.rail, nullptr);
    ASSERT_TRUE(r.rail->RailInfo().K3DPlotFlg());

    r.s.route.FDivPitch = 10;
    for (TPlotBit b : {pbRail, pbMakuragi, pbRailData})
        r.s.route.SetPlotBit(b, true);
    r.s.route.MakeObjectModel(false);
    ASSERT_TRUE(r.s.route.RailModel && r.s.route.MakuragiModel && r.s.route.RailDataModel);
    EXPECT_GT(Faces(*r.s.route.RailModel), 0);
    EXPECT_GT(Faces(*r.s.route.MakuragiModel), 0);
    EXPECT_GT(Faces(*r.s.route.RailDataModel), 0);
    // Where the track has neither cant nor slack the rails stand at the gauge.
    const double h = r.HalfGauge();
    int plain = 0;
    const TStaList* L = r.s.route.GetStaList(0);
    ASSERT_NE(L, nullptr);
    for (int i = 0; i < L->Count(); ++i) {
        const double sta = (*L)[i];
        TRailD_Rec rec{};
        r.rail->GetRailD(sta, rec, true, true);
        if (rec.Cant != 0 || rec.CantH != 0 || rec.SlackL != 0 || rec.SlackR != 0)
            continue;
        ++plain;
        EXPECT_TRUE(HasVertex(*r.s.route.RailModel, r.At(sta, 0, -h - 65, 0))) << sta;
        EXPECT_TRUE(HasVertex(*r.s.route.RailModel, r.At(sta, 0, h, -153))) << sta;
    }
    EXPECT_GT(plain, 0);
}

TEST(RailSteps, AreaStationListsHoldTheRailwayStations) {
    RailRoute r(true);
    r.s.route.FDivPitch = 20;
    r.s.route.AllocStaList();
    const TStaList* L = r.s.route.GetStaList(0);
    ASSERT_NE(L, nullptr);
    TStaList want;
    want.SetStSta(0);
    want.SetEdSta(200);
    r.rail->AddStaList(want);
    ASSERT_GT(want.Count(), 0);
    for (int i = 0; i < want.Count(); ++i) {
        bool found = false;
        for (int k = 0; k < L->Count() && !found; ++k)
            found = std::fabs((*L)[k] - want[i]) < 1e-6;
        EXPECT_TRUE(found) << want[i];
    }
}

// Stations and offsets of every vertex of a model.
void VertexRange(TKel3DModel& m, test::StepRoute& s, double& s1, double& s2, double& o1, double& o2) {
    s1 = o1 = 1e300;
    s2 = o2 = -1e300;
    for (int i = 0; i < m.VertexCount(); ++i) {
        const TPointX v = test::PlanVertex(m, i);
        double sta = 0, off = 0;
        s.StaOffsetOf(v.dX, v.dY, sta, off);
        s1 = std::min(s1, sta), s2 = std::max(s2, sta);
        o1 = std::min(o1, off), o2 = std::max(o2, off);
    }
}

TEST(RailSteps, RailSolidsCoverTheModellingRangesOfEachTrack) {
    RailRoute r(false);
    TRailKenRange& ken = r.rail->RailKenRange();
    ken.Clear();
    ken.GetItem(ken.Add()) = TRailKenRange_Rec{20, 120, {}};
    // A platform stretch on the left: its own group, built with the form.
    TRailFormRange& forms = r.rail->RailFormRange();
    forms.Clear();
    TRailFormRange_Rec f{};
    f.Sta1 = 60, f.Sta2 = 80, f.Umu1 = 1;
    forms.GetItem(forms.Add()) = f;
    r.rail->RailInfo().Rec().K3DPlotFlg = 1;
    const auto list = Stations(0, 200, 10);
    const TStaList& L = *list;

    TKel3DModel_RailData one{{}};
    MakeRailData(one, r.s.route, L, 0, 0, true, false);
    ASSERT_GT(Faces(one), 0);
    double s1, s2, o1, o2;
    VertexRange(one, r.s, s1, s2, o1, o2);
    // Nothing outside the modelling range, which it spans.
    EXPECT_NEAR(s1, 20, 1e-6);
    EXPECT_NEAR(s2, 120, 1e-6);
    // Around the track centre, within a clearance half width.
    EXPECT_LT(o1, -1);
    EXPECT_GT(o2, 1);
    EXPECT_LT(std::max(-o1, o2), 3);
    // The platform stretch leaves the rail line's own forms as they were.
    ASSERT_EQ(forms.Count(), 1);
    EXPECT_EQ(forms.GetItem(0).Umu1, 1);

    // Two offsets build twice; without the switch nothing is built.
    TKel3DModel_RailData two{{}};
    MakeRailData(two, r.s.route, L, 0, 5, true, false);
    EXPECT_EQ(Faces(two), 2 * Faces(one));
    VertexRange(two, r.s, s1, s2, o1, o2);
    EXPECT_GT(o2, 5);
    TKel3DModel_RailData none{{}};
    MakeRailData(none, r.s.route, L, 0, 0, false, false);
    EXPECT_EQ(Faces(none), 0);
    // A rail line that asks for no 3D track adds no track solids; its
    // trolley solids follow their own switch.
    r.rail->RailInfo().Rec().K3DPlotFlg = 0;
    TKel3DModel_RailData off{{}};
    MakeRailData(off, r.s.route, L, 0, 0, true, false);
    EXPECT_EQ(Faces(off), 0);
    r.rail->RailInfo().Rec().Tro3DPlotFlg = 1;
    TKel3DModel_RailData trolley{{}};
    MakeRailData(trolley, r.s.route, L, 0, 0, true, true);
    EXPECT_GT(Faces(trolley), 0);
    TKel3DModel_RailData noTrolley{{}};
    MakeRailData(noTrolley, r.s.route, L, 0, 0, true, false);
    EXPECT_EQ(Faces(noTrolley), 0);
}

TEST(RailSteps, CoordinateCacheTakesSectionsAtTheBaseStation) {
    namespace kt = kel::testing;
    StepRoute s(false, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
    const TRDMakeModelInfo info = s.route.GetMakeModelInfo(0);
    TFukuInfo fuku;
    // Without a base alignment the route's own stations stand.
    EXPECT_FALSE(RomenCacheSourceOf(s.route, info, &fuku, false).BaseStation);
    // A base line along the route starting 30 m before it: route station
    // 100 is base station 130; past the base line's end the station runs on
    // along its last direction.
    kt::TestAlignment base;
    base.Build({1000 - 30 * std::cos(0.4), 2000 - 30 * std::sin(0.4), 0.4}, 0, {kt::Straight(150)});
    s.route.SetBaseSyu(std::shared_ptr<TTeskSYU>(&base.syu, [](TTeskSYU*) {}));
    const TRomenCacheSource src = RomenCacheSourceOf(s.route, info, &fuku, false);
    ASSERT_TRUE(src.BaseStation);
    for (const auto& [sta, want] : {std::pair{0.0, 30.0}, {100.0, 130.0}, {119.5, 149.5}, {180.0, 210.0}}) {
        double b = -1;
        EXPECT_EQ(src.BaseStation(sta, b), &base.syu);
        EXPECT_NEAR(b, want, 1e-6) << sta;
    }
    s.route.SetBaseSyu(nullptr);
}

} // namespace
} // namespace kel
