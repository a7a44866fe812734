// Noise-barrier step: wall sections by the height pitch, cross outlines by
// the along-route pitch, mirrored overhangs, and the step over the rows of
// a two-area road. Points are measured back along the alignment.
#include "viewer/scene/BarrierStep.h"

#include "viewer/scene/RoadModels.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/tests/BuildRouteFixture.h"
#include "viewer/scene/tests/RoadsideTestSupport.h"

#include "viewer/scene3d/RDMST.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kel {
namespace {

using test::RoadsideRoute;
using test::SOZ;

constexpr double kPi = 3.14159265358979323846;

TRDBarrier Wall(double LHeight, double ArcR, double ArcLen, double HPitch, double VPitch) {
    TRDBarrier m{};
    m.Color = 0x00C0FF;
    m.LHeight = LHeight;
    m.ArcR = ArcR;
    m.ArcLen = ArcLen;
    m.HPitch = HPitch;
    m.VPitch = VPitch;
    return m;
}

TEST(BarrierStep, SectionPointsFollowTheHeightPitch) {
    struct Case {
        double hp, lh, arcLen;
        std::size_t n;
    };
    // Foot, wall points below the height, top, then the overhang points
    // below its length and its end; no overhang without a height pitch.
    const Case cases[] = {{0, 3, 2, 2}, {0.5, 2, 1.2, 8}, {-0.5, 2, 1.2, 8},
                          {1, 3, 0, 5}, {1e-9, 3, 2, 2},  {std::nan(""), 3, 2, 2}};
    for (const Case& c : cases) {
        const auto p = BarrierSection(Wall(c.lh, 4, c.arcLen, c.hp, 0), 0, 0, 10, 0, 0);
        ASSERT_EQ(p.size(), c.n) << c.hp << " " << c.lh << " " << c.arcLen;
        EXPECT_DOUBLE_EQ(p.front().dZ, 10);
        // The overhang: its pitch points and its end.
        const std::size_t arc =
            static_cast<std::size_t>(std::max(1.0, std::ceil(c.arcLen / std::fabs(c.hp))));
        const std::size_t top = c.n == 2 ? 1 : c.n - 1 - arc;
        EXPECT_DOUBLE_EQ(p[top].dZ, 10 + c.lh) << c.hp;
        for (std::size_t k = 1; k <= top; ++k)
            EXPECT_GT(p[k].dZ, p[k - 1].dZ);
    }
    // An overhang of length 0 ends on the wall top.
    const auto flat = BarrierSection(Wall(3, 4, 0, 1, 0), 7, 8, 10, 0.3, 0);
    EXPECT_NEAR(flat.back().dX, 7, 1e-12);
    EXPECT_NEAR(flat.back().dY, 8, 1e-12);
    EXPECT_NEAR(flat.back().dZ, 13, 1e-12);
    // A pitch tiny against the height stops at the step bound instead of
    // filling memory.
    const auto tiny = BarrierSection(Wall(3, 4, 2, 1e-7, 0), 0, 0, 10, 0, 0);
    EXPECT_LE(tiny.size(), static_cast<std::size_t>(2 * kMaxPitchPoints + 3));
}

TEST(BarrierStep, OverhangIsAQuarterArcMirroredOnTheRight) {
    // Radius 2, length pi: a quarter circle rising 2 m and reaching 2 m
    // sideways. The route runs north (direction 0): sideways is Y.
    const TRDBarrier m = Wall(3, 2, kPi, 0.5, 0);
    const auto left = BarrierSection(m, 100, 200, 10, 0, 0);
    const auto right = BarrierSection(m, 100, 200, 10, 0, 1);
    ASSERT_EQ(left.size(), right.size());
    const std::size_t top = 6; // foot, 0.5 .. 2.5, top
    ASSERT_EQ(left.size(), top + 1 + 6 + 1);
    for (std::size_t k = top + 1; k < left.size(); ++k) {
        const double v = k + 1 == left.size() ? kPi : 0.5 * static_cast<double>(k - top);
        EXPECT_NEAR(left[k].dZ, 13 + 2 * std::sin(v / 2), 1e-9) << k;
        EXPECT_NEAR(std::fabs(left[k].dY - 200), 2 * (1 - std::cos(v / 2)), 1e-9) << k;
        EXPECT_NEAR(left[k].dX, 100, 1e-9);
        EXPECT_NEAR(right[k].dY - 200, -(left[k].dY - 200), 1e-12) << k;
        EXPECT_DOUBLE_EQ(right[k].dZ, left[k].dZ);
    }
    // A left wall (negative offsets) leans over the road, to its right.
    EXPECT_NEAR(left.back().dY - 200, 2, 1e-9);
}

TEST(BarrierStep, PitchStationsTerminateForEveryPitch) {
    EXPECT_EQ(PitchStations(0, StepPitch(-2), 9, 1, 100), (std::vector<double>{2, 4, 6, 8}));
    EXPECT_EQ(PitchStations(0, StepPitch(2), 9, 0, 100), (std::vector<double>{0, 2, 4, 6, 8}));
    EXPECT_TRUE(PitchStations(0, StepPitch(0), 9, 1, 100).empty());
    EXPECT_TRUE(PitchStations(0, StepPitch(-1e-9), 9, 1, 100).empty());
    EXPECT_TRUE(PitchStations(0, StepPitch(INFINITY), 9, 1, 100).empty());
    // A step lost against a far station still advances (each value from its
    // index) and a tiny step stops at the bound.
    EXPECT_EQ(PitchStations(1e7, 1e-8, 1e7 + 1, 1, 50).size(), 50u);
    EXPECT_EQ(PitchCount(3, StepPitch(-1), 100), 2);
    EXPECT_EQ(PitchCount(3, 0, 100), 0);
    EXPECT_EQ(PitchCount(3, 1e-8, 100), 100);
}

TEST(BarrierStep, PlainWallWithoutHeightPitch) {
    RoadsideRoute f;
    TKel3DModel_Barrier m(nullptr);
    // Overhang sizes are ignored without a height pitch.
    MakeBarrier_Once(f.src, m, f.sta, f.Line(), 20, 60, 0, Wall(3, 2, 1.5, 0, 10), 5, 6);
    const auto faces = f.Faces(m, 5);
    ASSERT_EQ(faces.size(), 8u); // between the 9 stations 20, 25, .. 60
    for (const auto& q : faces) {
        ASSERT_EQ(q.size(), 4u);
        for (const SOZ& p : q) {
            EXPECT_NEAR(p.o, 5, 1e-6);
            const double foot = RoadsideRoute::H(p.s);
            EXPECT_TRUE(std::fabs(p.z - foot) < 1e-6 || std::fabs(p.z - foot - 3) < 1e-6)
                << p.s << " " << p.z;
        }
        EXPECT_NEAR(q[2].s - q[0].s, 5, 1e-6);
    }
    int along = 0, across = 0;
    for (const auto& l : f.Lines(m, 6)) {
        if (l.size() == 9)
            ++along;
        else if (l.size() == 2)
            ++across;
    }
    EXPECT_EQ(along, 2);
    EXPECT_EQ(across, 5); // 20, 30, 40, 50, 60
}

TEST(BarrierStep, CrossOutlinesAtThePitchAndTheEnds) {
    struct Case {
        double vPitch;
        std::vector<double> cross;
    };
    const Case cases[] = {{0, {20, 60}},
                          {10, {20, 30, 40, 50, 60}},
                          {-10, {20, 30, 40, 50, 60}},
                          {7, {20, 27, 34, 41, 48, 55, 60}}};
    for (const Case& c : cases) {
        RoadsideRoute f;
        TKel3DModel_Barrier m(nullptr);
        // 8 points a section: foot, 0.5, 1, 1.5, top 2, overhang 0.5, 1, 1.2.
        MakeBarrier_Once(f.src, m, f.sta, f.Line(), 20, 60, 0, Wall(2, 3, 1.2, 0.5, c.vPitch), 1, 2);
        std::vector<double> cross;
        int along = 0;
        for (const auto& l : f.Lines(m, 2)) {
            if (l.size() == 8) {
                cross.push_back(l[0].s);
                EXPECT_NEAR(l[0].z, RoadsideRoute::H(l[0].s), 1e-6);
            } else {
                ++along;
            }
        }
        EXPECT_EQ(along, 8) << c.vPitch;
        ASSERT_EQ(cross.size(), c.cross.size()) << c.vPitch;
        for (std::size_t i = 0; i < cross.size(); ++i)
            EXPECT_NEAR(cross[i], c.cross[i], 1e-6) << c.vPitch;
    }
}

TEST(BarrierStep, NoOffsetLineNoWall) {
    RoadsideRoute f(100, 200);
    TKel3DModel_Barrier m(nullptr);
    MakeBarrier_Once(f.src, m, f.sta, f.Line(), 20, 60, 0, Wall(3, 2, 1, 0.5, 10), 1, 2);
    EXPECT_EQ(m.VertexCount(), 0);
}

TEST(BarrierStep, RangesShiftTheLineAndChooseTheSide) {
    TMstBarrierList master;
    master.Add("w", false);
    *master.GetItem(0) = Wall(3, 2, kPi, 0.5, 0);
    struct Case {
        int fk, lnn;
        bool rev;
        double line, lean; // offset of the wall and sideways reach of the overhang
    };
    const Case cases[] = {
        {1, 1, false, 5.5, 2}, {2, 1, false, 5.5, -2}, {1, 1, true, 4.5, -2}, {2, 1, true, 4.5, 2}};
    for (const Case& c : cases) {
        RoadsideRoute f;
        TKel3DModel_Barrier m(nullptr);
        TBarrierInfoRec row{};
        row.Dist = 0.5;
        TStaRange ranges;
        ranges.Add(20, 40, 0, 0);
        ranges.Add(60, 80, 0, 0);
        MakeBarrier_Ranges(f.src, m, f.sta, f.Line(), c.fk, c.lnn, ranges, row, &master, c.rev);
        const int face = m.AddTColor(0x00C0FF), line = m.AddTColor(0);
        EXPECT_EQ(f.Faces(m, face).size(), 2u * 4u * 13u); // 2 ranges, 4 gaps, 13 quads a gap
        int cross = 0;
        for (const auto& l : f.Lines(m, line)) {
            if (l.size() != 14)
                continue;
            ++cross;
            EXPECT_NEAR(l[0].o, c.line, 1e-6) << c.fk << c.rev;
            EXPECT_NEAR(l.back().o - c.line, c.lean, 1e-6) << c.fk << c.rev;
            EXPECT_NEAR(l.back().z, RoadsideRoute::H(l[0].s) + 5, 1e-6);
        }
        EXPECT_EQ(cross, 4); // both ends of both ranges
    }
    // Erased rows and types beyond the master build nothing.
    for (int style : {-1, 1}) {
        RoadsideRoute f;
        TKel3DModel_Barrier m(nullptr);
        TBarrierInfoRec row{};
        row.BStyle = style;
        TStaRange ranges;
        ranges.Add(20, 40, 0, 0);
        MakeBarrier_Ranges(f.src, m, f.sta, f.Line(), 1, 1, ranges, row, &master, false);
        row.BStyle = 0;
        row.bErase = 1;
        MakeBarrier_Ranges(f.src, m, f.sta, f.Line(), 1, 1, ranges, row, &master, false);
        EXPECT_EQ(m.VertexCount(), 0) << style;
    }
}

// Barrier rows of a two-area road (one 3.5 m lane each side in area 0,
// 3 m in area 1), built by the step and through the build table.
struct BarrierScene {
    test::BuildScene s;
    TRDMST mst;
    BarrierScene() {
        mst.BarrierList().Clear();
        mst.BarrierList().Add("w", false);
        *mst.BarrierList().GetItem(0) = Wall(3, 2, kPi, 0.5, 20);
        s.route->SetRDMST(&mst);
        TBarrierBlock& b = s.route->BarrierData().GetItems(s.route->BarrierData().Add());
        TBarrierInfo& a = b.GetItems(b.Add());
        b.Add();
        const auto add = [&](int style, int fk, double dist, double ss, double es, bool erase) {
            TBarrierInfoRec& r = *a.GetItem(a.Add());
            r.BStyle = style, r.FkIndex = fk, r.Dist = dist, r.SSta = ss, r.ESta = es, r.bErase = erase;
        };
        add(0, 0, -0.5, 10, 90, false);  // left edge line, outwards
        add(0, 2, 0.5, 20, 150, false);  // right edge line, to the area's end
        add(0, 2, 1.5, 20, 150, true);   // erased
        add(1, 0, -1.5, 20, 150, false); // no such type
        s.route->AllocStaList();
    }
};

TEST(BarrierStep, StepBuildsEveryValidRowOfTheArea) {
    BarrierScene sc;
    TRDRoute& R = *sc.s.route;
    MakeBarrier(R, *R.GetStaList(0), 0, const_cast<THeiData&>(*R.GetOfkHei(0)),
                [](TRDRoute&, int) { return TLineNose{}; });
    ASSERT_EQ(R.BarrierModel.size(), 1u);
    TKel3DModel& m = *R.BarrierModel[0];
    const int face = m.AddTColor(0x00C0FF);
    const TRDCalcHeightRec rec = R.MakeCalcHeightRec(TRDCalcHMode::chARA, 0);
    int feet[2] = {0, 0};
    double lo[2] = {1e9, 1e9}, hi[2] = {0, 0};
    for (int i = 0; i < m.VertexCount(); ++i) {
        const TPointX p = test::PlanVertex(m, i);
        double s = 0, xc = 0, yc = 0, dir = 0;
        SyuNearestStaAll(nullptr, R.Syu(), nullptr, p.dX, p.dY, s, xc, yc, dir);
        // Right of the direction positive.
        const double o = -(p.dX - xc) * std::sin(dir) + (p.dY - yc) * std::cos(dir);
        const int side = o > 0 ? 1 : 0;
        if (std::fabs(std::fabs(o) - 4.0) < 1e-6 && std::fabs(p.dZ - R.RouteCalcH(rec, s, o)) < 1e-6) {
            ++feet[side];
            EXPECT_GE(s, side ? 20 - 1e-6 : 10 - 1e-6);
            EXPECT_LE(s, side ? 100 + 1e-6 : 90 + 1e-6);
        }
        lo[side] = std::min(lo[side], std::fabs(o));
        hi[side] = std::max(hi[side], std::fabs(o));
    }
    EXPECT_GT(feet[0], 0);
    EXPECT_GT(feet[1], 0);
    // Walls 4 m out (nothing of the erased or unknown rows at 5 m), both
    // overhangs leaning 2 m over the road: mirror images.
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(hi[side], 4.0, 1e-6) << side;
        EXPECT_NEAR(lo[side], 2.0, 1e-6) << side;
    }
    EXPECT_GT(m.FaceList(face).size() + m.FaceListCull(face).size(), 0u);
}

TEST(BarrierStep, BuildTableRunsTheStepPerArea) {
    BarrierScene sc;
    TRouteBuildDriver d;
    d.MakeObjectModel(*sc.s.route, true);
    ASSERT_EQ(sc.s.route->BarrierModel.size(), 2u);
    // Area 1 holds no rows of its own: its model stays empty.
    EXPECT_GT(sc.s.route->BarrierModel[0]->VertexCount(), 0);
    EXPECT_EQ(sc.s.route->BarrierModel[1]->VertexCount(), 0);
    sc.s.route->FPlotBarrier = false;
    d.MakeObjectModel(*sc.s.route, true);
    EXPECT_TRUE(sc.s.route->BarrierModel.empty());
}

} // namespace
} // namespace kel
