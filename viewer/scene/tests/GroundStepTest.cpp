// Existing-ground step: the ground sections of a real route become meshed
// strips; the strips are triangulated as the ground model draws them and
// checked against the ground surface, the toes and the limits.
#include "viewer/scene/GroundStep.h"

#include "viewer/scene/Delaunay.h"
#include "viewer/scene/tests/StepRouteFixture.h"

#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "viewer/scene/PlotRanges.h"
#include "viewer/scene3d/RDMST.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace kel {
namespace {

using test::StepRoute;

// The ground: a plane in station and offset.
double Ground(double sta, double off) {
    return 5 + 0.1 * off + 0.02 * sta;
}

struct GroundRoute {
    StepRoute r{false, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}};
    // Sections at the stations, points every 5 m from -20 to 20 about a
    // reference line Hanare from the alignment (stored offset = offset + Hanare).
    void Sections(const std::vector<double>& stas, double hanare = 2) {
        TGenkyou& G = r.route.Gen();
        for (double s : stas) {
            TGenKyou_Data& g = G.Add(s);
            g.Setsta(s);
            g.SetHanare(hanare);
            for (double o = -20; o <= 20 + 1e-9; o += 5)
                g.Data(0).Add(o + hanare, Ground(s, o));
        }
    }
    void Heads(bool left, bool right, double edge) {
        auto& H = r.route.Nori().Heads;
        for (int i = 0; i < r.route.Gen().Count(); ++i) {
            TRDNoriHead h;
            h.Sta = r.route.Gen()[i].sta();
            h.HasSlope[0] = left;
            h.HasSlope[1] = right;
            h.EdgeOffset[0] = -edge;
            h.EdgeOffset[1] = edge;
            H.push_back(h);
        }
    }
};

// The points of data block b as (station, offset, height, attribute).
struct GP {
    double sta, off, z;
    int attr;
};
std::vector<GP> Block(StepRoute& r, const TKel3DModel& m, int b) {
    std::vector<GP> out;
    for (int k = 0; k < m.GetDataCount(b); ++k) {
        const int v = m.GetDataTop(b) + k;
        const TPointX p = test::PlanVertex(m, v);
        double s = 0, o = 0;
        r.StaOffsetOf(p.dX, p.dY, s, o);
        out.push_back({s, o, p.dZ, m.GetAttr(v)});
    }
    return out;
}

TEST(GroundStep, ToeSegmentOfASection) {
    TGenKyou_Data g;
    g.SetHanare(1);
    // Stored offsets (less 1 for the alignment offset) -10, 0, 10.
    g.Data(0).Add(-9, 5);
    g.Data(0).Add(1, 6);
    g.Data(0).Add(11, 4);
    struct Case {
        double off, z;
        int want;
    };
    const Case cases[] = {{-5, 5.5, 0}, {5, 5, 1}, {0, 6, 0}, {5, 5.1, -1}, {15, 3.5, -1}, {-10, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindToeSegment(g, c.off, c.z), c.want) << c.off << " " << c.z;
}

TEST(GroundStep, OneSectionBuildsNothing) {
    GroundRoute f;
    f.Sections({50});
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2> models;
    const double lim[2] = {40, 40};
    MakeGen(f.r.route, models, lim, 1, nullptr, {});
    EXPECT_FALSE(models[0]);
    EXPECT_FALSE(models[1]);
}

TEST(GroundStep, SectionsWithoutSlopesMeshTheWholeGround) {
    GroundRoute f;
    f.Sections({20, 40, 60, 80, 250}); // the last lies beyond the alignment
    TRDMST mst;
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2> models;
    const double lim[2] = {20, 20}; // the limits fall on the outermost points
    MakeGen(f.r.route, models, lim, 1, [&] { return &mst; }, {});
    ASSERT_TRUE(models[0] && models[1]);
    EXPECT_EQ(models[0]->GetBaseTColor(0), 0x64C800u); // the set's existing-ground colour
    TKel3DModel_Gen& m = *models[0];
    EXPECT_EQ(models[1]->VertexCount(), 0);
    // Four strips (the run reaching the end is built), joined pairwise.
    ASSERT_EQ(m.MeshCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.MeshLine(i).first, i);
        EXPECT_EQ(m.MeshLine(i).second, i + 1);
    }
    const double stas[4] = {20, 40, 60, 80};
    for (int b = 0; b < 4; ++b) {
        const auto pts = Block(f.r, m, b);
        ASSERT_EQ(pts.size(), 9u) << b;
        for (const GP& p : pts) {
            EXPECT_NEAR(p.sta, stas[b], 1e-6);
            EXPECT_NEAR(p.z, Ground(p.sta, p.off), 1e-9);
        }
    }
    // Triangulated as the model draws a mesh line, each pair of strips
    // covers its 20 m x 40 m band and every triangle lies in the ground.
    for (int i = 0; i < m.MeshCount(); ++i) {
        delaunay::TDelaunay d;
        for (int b = m.MeshLine(i).first; b <= m.MeshLine(i).second; ++b)
            for (int k = 0; k < m.GetDataCount(b); ++k) {
                const TPointX p = test::PlanVertex(m, m.GetDataTop(b) + k);
                d.AddPoint(p.dX, p.dY, p.dZ, m.GetDataTop(b) + k);
            }
        d.Mesh();
        double area = 0;
        for (int t = 1; t <= d.TriangleCount(); ++t) {
            const auto& tr = d.GetTriangle(t);
            const delaunay::dVertex a = d.GetVertex(tr.vv0), b = d.GetVertex(tr.vv1), c = d.GetVertex(tr.vv2);
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            double s = 0, o = 0;
            f.r.StaOffsetOf((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, s, o);
            EXPECT_NEAR((a.z + b.z + c.z) / 3, Ground(s, o), 1e-6);
        }
        EXPECT_NEAR(area, 20 * 40, 1e-6) << i;
    }
}

TEST(GroundStep, SlopeSidesMeetTheToesAndStopAtTheLimits) {
    GroundRoute f;
    f.Sections({20, 40, 60});
    f.Heads(false, true, 11); // slopes on the right, edge 11 m out
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2> models;
    const double lim[2] = {40, 7}; // the right limit lies at 18 m
    MakeGen(f.r.route, models, lim, 1, nullptr, {});
    TKel3DModel_Gen& right = *models[1];
    // Runs (20, 40) and (40, 60), each one strip closed on itself.
    ASSERT_EQ(right.MeshCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(right.MeshLine(i).first, i);
        EXPECT_EQ(right.MeshLine(i).second, i);
        const auto pts = Block(f.r, right, i);
        // Per section: the toe at 11 m, then 15 m and the inserted limit
        // point at 18 m; 20 m lies beyond the limit.
        ASSERT_EQ(pts.size(), 6u) << i;
        std::set<long> offs;
        int toes = 0;
        for (const GP& p : pts) {
            offs.insert(std::lround(p.off * 1000));
            EXPECT_NEAR(p.z, Ground(p.sta, p.off), 1e-9);
            toes += p.attr != 0;
        }
        EXPECT_EQ(offs, (std::set<long>{11000, 15000, 18000}));
        EXPECT_EQ(toes, 2);
    }
    // The limit point was inserted into the route's ground data.
    const TGenKyou_Data& g = f.r.route.Gen()[0];
    bool inserted = false;
    for (int k = 0; k < g.Data(0).Count(); ++k)
        inserted = inserted || std::fabs(g.Data(0)[k].Hanare - g.Hanare() - 18) < 1e-9;
    EXPECT_TRUE(inserted);
    // No section is without slopes, so the left model gets nothing.
    EXPECT_EQ(models[0]->VertexCount(), 0);
}

TEST(GroundStep, RunInsideANoseBuildsNoMesh) {
    GroundRoute f;
    f.Sections({20, 40, 60});
    f.Heads(false, true, 10);
    TNoseStaRangeItem nose;
    nose.Setssta(15);
    nose.Setesta(45);
    f.r.route.GetNoseRange(1).Append(nose);
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2> models;
    const double lim[2] = {40, 40};
    MakeGen(f.r.route, models, lim, 1, nullptr, {});
    TKel3DModel_Gen& right = *models[1];
    ASSERT_EQ(right.MeshCount(), 2);
    EXPECT_EQ(right.GetDataCount(0), 0); // 20 and 40 both lie in the nose
    EXPECT_GT(right.GetDataCount(1), 0);
}

TEST(GroundStep, SlopeLinesJoinTheRunsBetweenTheirSections) {
    GroundRoute f;
    f.Sections({20, 40, 60});
    f.Heads(false, true, 11);
    // Right cut slope: a slope line (block 0) and a berm line (block 1) 14 m
    // out from 30 to 50, both ends flagged; planned height 7 on block 1.
    TTeskHEI_DATA d{};
    d.lsta1 = 30, d.d1 = 14, d.lsta2 = 50, d.d2 = 14;
    d.comment[39] = 0x03;
    TTeskHEI_BLOCK src{};
    src.NN = 1;
    src.DATA = &d;
    auto hei = std::make_unique<THeiData>();
    const double same[3] = {0, 0, 0};
    OffsetHei(*hei, src, same);
    std::vector<TTeskJSF_DATA> pts(2);
    pts[0].sta = 0, pts[0].hyoko = 7, pts[1].sta = 200, pts[1].hyoko = 7;
    TTeskJSF_BLOCK blocks[2] = {};
    for (auto& b : blocks) {
        b.nn = 2;
        b.Data = pts.data();
        b.esta = 200;
    }
    TTeskJSF root{};
    root.bnn = 2;
    root.BLOCK = blocks;
    auto jsf = std::make_unique<TJsfData>();
    jsf->Assign(&root);
    f.r.route.SetCutLines(1, std::move(hei), std::move(jsf));

    TStaList L;
    for (double s = 20; s <= 60 + 1e-9; s += 10)
        L.Add(s);
    TGenStepSource src2;
    src2.StaList = [&](int a) { return a == 0 ? &L : nullptr; };
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2> models;
    const double lim[2] = {40, 7};
    MakeGen(f.r.route, models, lim, 1, nullptr, src2);
    TKel3DModel_Gen& right = *models[1];
    ASSERT_EQ(right.MeshCount(), 2);
    const double slopeSta[2] = {30, 50}; // the flagged end inside each run
    for (int i = 0; i < 2; ++i) {
        const auto pts2 = Block(f.r, right, i);
        ASSERT_EQ(pts2.size(), 7u) << i;
        int onSlope = 0;
        for (const GP& p : pts2)
            if (std::fabs(p.off - 14) < 1e-6) {
                ++onSlope;
                EXPECT_NEAR(p.sta, slopeSta[i], 1e-6);
                EXPECT_NEAR(p.z, 7, 1e-9);
                EXPECT_EQ(p.attr, 1); // the outer slope point of tier 0
            }
        EXPECT_EQ(onSlope, 1) << i;
    }

    // Without station lists only the flagged ends of the slope lines are
    // added, as plain points of attribute 0.
    src2.StaList = [](int) { return static_cast<const TStaList*>(nullptr); };
    MakeGen(f.r.route, models, lim, 1, nullptr, src2);
    for (int i = 0; i < 2; ++i) {
        const auto pts2 = Block(f.r, *models[1], i);
        ASSERT_EQ(pts2.size(), 7u) << i;
        int plain = 0;
        for (const GP& p : pts2)
            plain += std::fabs(p.off - 14) < 1e-6 && std::fabs(p.sta - slopeSta[i]) < 1e-6 && p.attr == 0;
        EXPECT_EQ(plain, 1) << i;
    }
}

TEST(GroundStep, DensificationAddsAPointEveryFiveMetresAndSeparatesCoincidentOnes) {
    TGenkyou gen;
    gen.SetCount(3);
    // Section 0: ground from -12 to 13 (offsets from the section's centre
    // distance 1), rising 0.1 per metre; two points almost on one offset.
    TGenKyou_Data& a = gen[0];
    a.SetHanare(1);
    for (double o : {-12.0, 3.0, 3.000004, 13.0})
        a.Data(0).Add(o + 1, 0.1 * o);
    // Section 1: a negative station type is left alone; section 2 has one point.
    TGenKyou_Data& b = gen[1];
    b.Setstatype(-1);
    b.Data(0).Add(-20, 0);
    b.Data(0).Add(20, 0);
    gen[2].Data(0).Add(-20, 0);
    DensifyGenkyou(gen);
    std::vector<double> offs, want = {-12, -10, -5, 0, 3, 3 + 1e-6, 5, 10, 13};
    for (const auto& p : a.Data(0).Points())
        offs.push_back(p.Hanare - 1);
    ASSERT_EQ(offs.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(offs[i], want[i], 1e-9) << i;
    // Inserted points lie on the ground line.
    for (const auto& p : a.Data(0).Points()) {
        if (std::fabs(p.Hanare - 1 - 3) > 1e-3) {
            EXPECT_NEAR(p.Hyoukou, 0.1 * (p.Hanare - 1), 1e-9);
        }
    }
    EXPECT_EQ(b.Data(0).Count(), 2);
    EXPECT_EQ(gen[2].Data(0).Count(), 1);
}

} // namespace
} // namespace kel
