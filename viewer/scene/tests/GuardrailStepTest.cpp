// Guardrail step: post stations (pitch, the moved second-to-last post,
// zero and negative pitches), delineators every n-th post, the beam side
// by GPos, side and reversal, the strands of pipes and cables, the lit
// forms, and the step over the rows of a two-area road.
#include "viewer/scene/GuardrailStep.h"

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

std::vector<double> Posts(double St, double Ed, double w, double pitch) {
    TRoadsideStations L;
    GuardPostStations(L, St, Ed, w, pitch);
    std::vector<double> r;
    for (int i = 0; i < L.Count(); ++i)
        r.push_back(L[i].Sta);
    return r;
}

TEST(GuardrailStep, PostStations) {
    struct Case {
        double st, ed, pitch;
        std::vector<double> posts;
    };
    const double h = 0.085; // half the W-beam post width
    const Case cases[] = {
        // Last gap 1.83 of pitch 2: no move.
        {0, 10, 2, {h, 2 + h, 4 + h, 6 + h, 8 + h, 10 - h}},
        // Last gap 0.83: the second-to-last post goes midway between 6.085 and 8.915.
        {0, 9, 2, {h, 2 + h, 4 + h, 6 + h, 7.5, 9 - h}},
        {0, 9, -2, {h, 2 + h, 4 + h, 6 + h, 7.5, 9 - h}},
        {0, 3, 2, {h, 1.5, 3 - h}},
        // Two posts never move.
        {0, 1.5, 2, {h, 1.5 - h}},
        // No pitch: the range ends only.
        {0, 10, 0, {h, 10 - h}},
        {0, 10, 1e-9, {h, 10 - h}},
        // A range shorter than a post width: one post at its end.
        {0, 0.1, 2, {0.1 - h}},
    };
    for (const Case& c : cases) {
        const auto p = Posts(c.st, c.ed, 0.17, c.pitch);
        ASSERT_EQ(p.size(), c.posts.size()) << c.ed << " " << c.pitch;
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(p[i], c.posts[i], 1e-9) << c.ed << " " << c.pitch << " " << i;
    }
    // A pitch tiny against the range stops at the loop bound.
    int added = 0;
    TRoadsideStations L;
    GuardPostStations(L, 0, 1e5, 0.17, 1e-8, [&](TRoadsideStations&, double) { ++added; });
    EXPECT_EQ(added, kMaxPitchStations + 1);
}

TMstGuard Guard(std::uint8_t type, double pitch, int dPitch) {
    TMstGuard m{};
    m.GType = type;
    m.GColor = 0x808080;
    m.GPitch = pitch;
    m.GHeight = 1.0;
    m.DPitch = dPitch;
    m.DColor = 0x00FFFF;
    return m;
}

// Colour indices of the one-range runs below.
enum { kBeam = 1, kPole = 2, kDelineator = 3, kLine = 4 };

// Station of a face's centre.
double FaceSta(const std::vector<SOZ>& q) {
    double s = 0;
    for (const SOZ& p : q)
        s += p.s;
    return s / static_cast<double>(q.size());
}

TEST(GuardrailStep, PostsAndDelineators) {
    struct Case {
        int dPitch;
        std::vector<int> delineated; // post numbers with a delineator
    };
    const Case cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {3, {0, 3, 6, 9}}, {0, {}}, {-3, {0, 3, 6, 9}}};
    // Posts 20.085, 24.085, .. 56.085 and 59.915 (gap 3.83 of pitch 4).
    std::vector<double> posts;
    for (int k = 0; k < 10; ++k)
        posts.push_back(20.085 + 4 * k);
    posts.push_back(59.915);
    for (const Case& c : cases) {
        RoadsideRoute f;
        TKel3DModel_Guard m(nullptr);
        TGuardInfoRec row{};
        MakeGuard_Once(f.src, m, f.sta, f.Line(), 20, 60, 0, row, Guard(gtRail, 4, c.dPitch), kBeam, kPole,
                       kDelineator, kLine);
        // Two crossed flat posts at each post station, on the line.
        const auto poles = f.Faces(m, kPole);
        ASSERT_EQ(poles.size(), 2 * posts.size()) << c.dPitch;
        for (std::size_t i = 0; i < poles.size(); ++i) {
            EXPECT_NEAR(FaceSta(poles[i]), posts[i / 2], 1e-6);
            for (const SOZ& p : poles[i])
                EXPECT_NEAR(std::fabs(p.s - posts[i / 2]) + std::fabs(p.o - 5), 0.085, 1e-6);
            EXPECT_NEAR(poles[i][1].z - poles[i][0].z, 1.0, 1e-9);
        }
        // 24 fan triangles a delineator, 0.12 above the post top.
        const auto discs = f.Faces(m, kDelineator);
        ASSERT_EQ(discs.size(), 24 * c.delineated.size()) << c.dPitch;
        for (std::size_t d = 0; d < c.delineated.size(); ++d) {
            const SOZ centre = discs[24 * d][0];
            const double s = posts[static_cast<std::size_t>(c.delineated[d])];
            EXPECT_NEAR(centre.s, s, 1e-6) << c.dPitch << " " << d;
            EXPECT_NEAR(centre.z, RoadsideRoute::H(s) + 1.12, 1e-6);
        }
    }
}

TEST(GuardrailStep, SecondToLastPostMovesToTheMiddle) {
    RoadsideRoute f;
    TKel3DModel_Guard m(nullptr);
    TGuardInfoRec row{};
    // Posts .. 52.085, 56.085 and 57.915: the gap 1.83 is within 2/3 of 4.
    MakeGuard_Once(f.src, m, f.sta, f.Line(), 20, 58, 0, row, Guard(gtRail, 4, 0), kBeam, kPole, kDelineator,
                   kLine);
    std::vector<double> at;
    const auto poles = f.Faces(m, kPole);
    for (std::size_t i = 0; i < poles.size(); i += 2)
        at.push_back(FaceSta(poles[i]));
    ASSERT_EQ(at.size(), 11u);
    EXPECT_NEAR(at[8], 52.085, 1e-6);
    EXPECT_NEAR(at[9], (52.085 + 57.915) / 2, 1e-6);
    EXPECT_NEAR(at[10], 57.915, 1e-6);
}

TEST(GuardrailStep, BeamSideByGPosSideAndReversal) {
    TMstGuardList master;
    master.Add("g", false);
    *master.GetItem(0) = Guard(gtRail, 4, 0);
    struct Case {
        int fk, lnn, gpos;
        bool rev;
        double line, side; // offset of the posts, side of the beam
    };
    const Case cases[] = {{1, 1, 0, false, 5.5, 1}, {1, 1, 1, false, 5.5, -1}, {2, 1, 0, false, 5.5, -1},
                          {2, 1, 1, false, 5.5, 1}, {1, 1, 0, true, 4.5, -1},  {2, 1, 0, true, 4.5, 1},
                          {1, 1, 1, true, 4.5, 1}};
    for (const Case& c : cases) {
        RoadsideRoute f;
        TKel3DModel_Guard m(nullptr);
        TGuardInfoRec row{};
        row.Dist = 0.5;
        row.GPos = static_cast<std::uint8_t>(c.gpos);
        TStaRange ranges;
        ranges.Add(20, 40, 0, 0);
        MakeGuard_Ranges(f.src, m, f.sta, f.Line(), c.fk, c.lnn, ranges, row, &master, c.rev);
        const int line = m.AddTColor(0);
        const auto lines = f.Lines(m, line);
        ASSERT_GE(lines.size(), 8u);
        // Profile points: the faces at B (0.195 out), the flanges 1/15 back
        // and the waist 0.075 back from B.
        const double reach[8] = {0.195 - 1.0 / 15, 0.195, 0.195, 0.12, 0.12, 0.195, 0.195, 0.195 - 1.0 / 15};
        const double rise[8] = {0, 0.04, 0.1, 0.145, 0.205, 0.25, 0.31, 0.35};
        for (int k = 0; k < 8; ++k) {
            // 20, 25, .. 40 and the posts 20.085, 24.085, .. 36.085, 39.915.
            ASSERT_EQ(lines[static_cast<std::size_t>(k)].size(), 11u);
            for (const SOZ& p : lines[static_cast<std::size_t>(k)]) {
                EXPECT_NEAR(p.o, c.line + c.side * reach[k], 1e-6) << c.fk << c.gpos << c.rev << k;
                EXPECT_NEAR(p.z, RoadsideRoute::H(p.s) + 1.0 - 0.275 + rise[k], 1e-6);
            }
        }
        // The posts stand on the shifted line whatever the beam side.
        const int pole = m.AddTColor(0x808080);
        for (const auto& q : f.Faces(m, pole)) {
            if (q.size() == 4 && std::fabs(q[1].z - q[0].z) > 0.5) {
                EXPECT_NEAR((q[0].o + q[3].o) / 2, c.line, 1e-6);
            }
        }
    }
}

TEST(GuardrailStep, PipeAndCableStrands) {
    struct Case {
        std::uint8_t type;
        int strands;
        double r, gap, base;
    };
    const Case cases[] = {{gtPipe, 3, 0.03025, 0.175, 0.4}, {gtCable, 5, 0.009, 0.13, 0.57}};
    for (const Case& c : cases) {
        RoadsideRoute f;
        TKel3DModel_Guard m(nullptr);
        TGuardInfoRec row{};
        // Beam colour index apart from the posts.
        MakeGuard_Once(f.src, m, f.sta, f.Line(), 20, 40, 0, row, Guard(c.type, 4, 0), kBeam, kPole,
                       kDelineator, kLine);
        const auto ribbons = f.Faces(m, kBeam);
        // Stations 20, 20.07 / 20.085 (first post), 24.x, 25, ...: one
        // ribbon per strand between consecutive stations, none before the first.
        ASSERT_EQ(ribbons.size() % static_cast<std::size_t>(c.strands), 0u);
        const std::size_t gaps = ribbons.size() / static_cast<std::size_t>(c.strands);
        EXPECT_GT(gaps, 4u);
        for (std::size_t i = 0; i < ribbons.size(); ++i) {
            const auto& q = ribbons[i];
            const int k = static_cast<int>(i % static_cast<std::size_t>(c.strands));
            const double mid = RoadsideRoute::H(q[0].s) + 1.0 - c.base + c.gap * k;
            EXPECT_NEAR(q[0].z, mid + c.r, 1e-6) << int(c.type) << " " << i;
            EXPECT_NEAR(q[1].z, mid - c.r, 1e-6);
            EXPECT_NEAR(q[0].o, 5 + 0.0699 + 0.11 - (c.type == gtPipe ? 0.02 : 0), 1e-6);
        }
        // Two outlines per strand, each with both ends of every ribbon.
        const auto lines = f.Lines(m, kLine);
        for (int k = 0; k < 2 * c.strands; ++k)
            EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 2 * gaps);
    }
}

TEST(GuardrailStep, LitModelsTakeCylindersAndPipes) {
    RoadsideRoute f;
    TKel3DModel m; // the container class answers lit
    TGuardInfoRec row{};
    MakeGuard_Once(f.src, m, f.sta, f.Line(), 20, 40, 0, row, Guard(gtCable, 4, 2), kBeam, kPole, kDelineator,
                   kLine);
    // Posts 20.0699, 24.0699, .. 36.0699, 39.9301: six closed cylinders of 72 faces.
    EXPECT_EQ(f.Faces(m, kPole).size(), 6u * 72u);
    // 24 faces a tube, 5 cables; delineators on posts 0, 2, 4, each fan
    // triangle two-sided (a face each way).
    EXPECT_EQ(f.Faces(m, kBeam).size() % (24u * 5u), 0u);
    EXPECT_GT(f.Faces(m, kBeam).size(), 0u);
    EXPECT_EQ(f.Faces(m, kDelineator).size(), 3u * 24u * 2u);
}

TEST(GuardrailStep, NothingForErasedRowsUnknownTypesOrMissingLines) {
    TMstGuardList master;
    master.Add("g", false);
    *master.GetItem(0) = Guard(gtRail, 4, 1);
    master.Add("x", false);
    *master.GetItem(1) = Guard(7, 4, 1);
    struct Case {
        int style;
        bool erase;
        double from; // start of the offset line
    };
    for (const Case& c :
         {Case{0, true, 0}, Case{1, false, 0}, Case{2, false, 0}, Case{-1, false, 0}, Case{0, false, 100}}) {
        RoadsideRoute f(c.from, 200);
        TKel3DModel_Guard m(nullptr);
        TGuardInfoRec row{};
        row.GStyle = c.style;
        row.bErase = c.erase;
        TStaRange ranges;
        ranges.Add(20, 40, 0, 0);
        MakeGuard_Ranges(f.src, m, f.sta, f.Line(), 1, 1, ranges, row, &master, false);
        EXPECT_EQ(m.VertexCount(), 0) << c.style << c.erase << c.from;
    }
}

// Guardrail rows both sides of area 0 of a two-area road.
struct GuardScene {
    test::BuildScene s;
    TRDMST mst;
    GuardScene() {
        mst.GuardList().Clear();
        mst.GuardList().Add("g", false);
        *mst.GuardList().GetItem(0) = Guard(gtRail, 4, 1);
        s.route->SetRDMST(&mst);
        TGuardBlock& b = s.route->GuardData().GetItems(s.route->GuardData().Add());
        TGuardInfo& a = b.GetItems(b.Add());
        b.Add();
        const auto add = [&](int fk, double dist, double ss, double es) {
            TGuardInfoRec& r = *a.GetItem(a.Add());
            r.GStyle = 0, r.FkIndex = fk, r.Dist = dist, r.SSta = ss, r.ESta = es;
        };
        add(0, -0.5, 10, 90);
        add(2, 0.5, 20, 150);
        s.route->AllocStaList();
    }
};

TEST(GuardrailStep, StepAndBuildTable) {
    GuardScene sc;
    TRDRoute& R = *sc.s.route;
    MakeGuard(R, *R.GetStaList(0), 0, const_cast<THeiData&>(*R.GetOfkHei(0)),
              [](TRDRoute&, int) { return TLineNose{}; });
    ASSERT_EQ(R.GuardModel.size(), 1u);
    TKel3DModel& m = *R.GuardModel[0];
    const int disc = m.AddTColor(0x00FFFF);
    // Posts every 4 m: left 10.085 .. 89.915 (21), right 20.085 .. 99.915 (21).
    std::size_t n = m.FaceList(disc).size() + m.FaceListCull(disc).size();
    EXPECT_EQ(n, 42u * 24u);

    TRouteBuildDriver d;
    d.MakeObjectModel(R, true);
    ASSERT_EQ(R.GuardModel.size(), 2u);
    EXPECT_GT(R.GuardModel[0]->VertexCount(), 0);
    EXPECT_EQ(R.GuardModel[1]->VertexCount(), 0);
}

} // namespace
} // namespace kel
