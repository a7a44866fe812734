// Road-surface step on a curved route: faces at the offset lines the
// alignment library places and at the closed-form heights, colours by
// element kind, edge polylines, paved outlines, exclusion ranges and kerbs.
#include "viewer/scene/SurfaceStep.h"

#include "viewer/scene/tests/StepRouteFixture.h"

#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene/PlotRanges.h"
#include "viewer/scene3d/RDMST.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace kel {
namespace {

using test::StepRoute;

struct Surface {
    StepRoute r;
    TRDMST mst;
    TKel3DModel_Romen model{[this] { return &mst; }};
    TPolylineList outlines;
    TStaList sta;
    explicit Surface(const std::vector<test::Comp>& right = {{16, 3.5, -2, 0}},
                     const std::vector<test::Comp>& left = {{16, 3.5, -2, 0}})
        : r(true, left, right) {
        for (double s = 0; s <= 200 + 1e-9; s += 10)
            sta.Add(s);
    }
    TPolylineList paved, tunnels;
    void Build() {
        const TRDMakeModelInfo info = r.route.GetMakeModelInfo(0);
        TRomenStepOptions o;
        o.Outlines = &outlines;
        o.PavedOutlines = &paved;
        o.TunnelOutlines = &tunnels;
        o.RouteIndex = 3;
        MakeRomen(r.route, model, info, sta, o);
    }
    // (station, offset, height) of a vertex.
    void Where(int v, double& s, double& o, double& z) {
        const TPointX p = test::PlanVertex(model, v);
        r.StaOffsetOf(p.dX, p.dY, s, o);
        z = p.dZ;
    }
};

TEST(SurfaceStep, ColourIndexOfElementKinds) {
    const int kinds[] = {1, 16, 19, 17, 18, 32, 48, 64, 0, 99};
    const int want[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 7};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RomenColorIndex(kinds[i]), want[i]) << kinds[i];
}

TEST(SurfaceStep, LaneFacesLieOnTheOffsetLinesAtTheRoadHeights) {
    Surface f;
    f.sta.Add(50 + 1e-9); // a duplicate within 1e-8 adds nothing
    f.sta.Sort();
    f.Build();
    EXPECT_EQ(f.model.GetBaseTColor(1), 0x505050u); // "車線" of the default set
    EXPECT_EQ(f.model.CurAttr()->Mode, 0);          // the attribute is cleared after the step
    const auto& faces = f.model.FaceList(1);
    ASSERT_EQ(faces.size(), 40u); // 20 station pairs, two lanes
    std::set<long> offsets;
    for (const auto& face : faces) {
        ASSERT_EQ(face->VertexIdx.size(), 4u);
        // Each face spans one lane: two stations 10 m apart, two offset lines 3.5 m apart.
        double smin = 1e9, smax = -1e9, omin = 1e9, omax = -1e9;
        for (int v : face->VertexIdx) {
            double s, o, z;
            f.Where(v, s, o, z);
            smin = std::min(smin, s), smax = std::max(smax, s), omin = std::min(omin, o),
            omax = std::max(omax, o);
        }
        EXPECT_NEAR(smax - smin, 10, 1e-6);
        EXPECT_NEAR(omax - omin, 3.5, 1e-6);
        for (int v : face->VertexIdx) {
            double s, o, z;
            f.Where(v, s, o, z);
            EXPECT_NEAR(std::fmod(s + 1e-7, 10), 0, 1e-6) << s;
            EXPECT_NEAR(z, StepRoute::CentreHeight(s) - 0.02 * o, 1e-6) << s << " " << o;
            offsets.insert(std::lround(o * 1e4));
        }
    }
    EXPECT_EQ(offsets, (std::set<long>{-35000, 0, 35000}));
    for (int c = 0; c < 8; ++c) {
        if (c != 1) {
            EXPECT_TRUE(f.model.FaceList(c).empty()) << c;
        }
    }

    // One edge polyline along each of the three offset lines.
    std::size_t lines = 0;
    for (int c = 0; c < 8; ++c)
        lines += f.model.PolyList(c).size();
    EXPECT_EQ(lines, 3u);

    // One paved outline: the left edge backwards, then the right edge.
    ASSERT_EQ(f.outlines.Count(), 1);
    const TMakePolyline& ol = f.outlines[0];
    ASSERT_EQ(ol.Count(), 42);
    for (int k = 0; k < ol.Count(); ++k) {
        double s = 0, o = 0;
        f.r.StaOffsetOf(ol[k].dX, ol[k].dY, s, o);
        EXPECT_NEAR(std::fabs(o), 3.5, 1e-6) << k;
        EXPECT_EQ(o < 0, k < 21) << k;
    }
    double s0 = 0, o0 = 0, s1 = 0, o1 = 0;
    f.r.StaOffsetOf(ol[0].dX, ol[0].dY, s0, o0);
    f.r.StaOffsetOf(ol[41].dX, ol[41].dY, s1, o1);
    EXPECT_NEAR(s0, 200, 1e-6);
    EXPECT_NEAR(s1, 200, 1e-6);
}

TEST(SurfaceStep, ADividedAreaCutsItsFacesAlongTheEdgeOffsets) {
    Surface f;
    // The area's cross-section data asks for division; the stations carry
    // the two edge offsets (1 m right and left of the centre).
    TTeskOFK_AREA& area = f.r.route.CurOfkBlock()->AREA[0];
    area.PH.Mode[0] = 3;
    area.PH.DATA.clFlg = 1;
    for (int i = 0; i < f.sta.Count(); ++i) {
        f.sta.StaRec(i).dValue = 1.0;
        f.sta.StaRec(i).dValue2 = -1.0;
    }
    f.Build();
    const auto& faces = f.model.FaceList(1);
    // Each lane face is cut in two along its side's line: 20 pairs, 4 pieces.
    ASSERT_EQ(faces.size(), 80u);
    std::set<long> offsets;
    for (const auto& face : faces) {
        for (int v : face->VertexIdx) {
            double s, o, z;
            f.Where(v, s, o, z);
            EXPECT_NEAR(z, StepRoute::CentreHeight(s) - 0.02 * o, 1e-6) << s << " " << o;
            offsets.insert(std::lround(o * 1e4));
        }
    }
    EXPECT_EQ(offsets, (std::set<long>{-35000, -10000, 0, 10000, 35000}));
    EXPECT_EQ(f.model.CurAttr()->MountUp, 0);
}

TEST(SurfaceStep, PlainSlopeModeAddsTheStripToTheSlopeTopAndItsEdgeLines) {
    Surface f;
    // A right cut slope whose top lies 6 m out at height 7 along the road.
    TTeskHEI_DATA d{};
    d.lsta1 = 0, d.d1 = 6, d.lsta2 = 200, d.d2 = 6;
    TTeskHEI_BLOCK src{};
    src.NN = 1;
    src.DATA = &d;
    auto hei = std::make_unique<THeiData>();
    const double same[3] = {0, 0, 0};
    OffsetHei(*hei, src, same);
    std::vector<TTeskJSF_DATA> pts(2);
    pts[0].sta = 0, pts[0].hyoko = 7, pts[1].sta = 200, pts[1].hyoko = 7;
    TTeskJSF_BLOCK block{};
    block.nn = 2;
    block.Data = pts.data();
    block.esta = 200;
    TTeskJSF root{};
    root.bnn = 1;
    root.BLOCK = &block;
    auto jsf = std::make_unique<TJsfData>();
    jsf->Assign(&root);
    f.r.route.SetCutLines(1, std::move(hei), std::move(jsf));
    ASSERT_EQ(f.r.route.NoriMode(), TAONoriMode::onmNori);
    f.Build();
    // One strip a station pair from the road edge (3.5 m) to the slope top.
    const auto& strips = f.model.FaceList(6);
    ASSERT_EQ(strips.size(), 20u);
    for (const auto& face : strips) {
        ASSERT_EQ(face->VertexIdx.size(), 4u);
        for (int v : face->VertexIdx) {
            double st, o, z;
            f.Where(v, st, o, z);
            if (std::fabs(o - 6) < 1e-6)
                EXPECT_NEAR(z, 7, 1e-9);
            else
                EXPECT_NEAR(o, 3.5, 1e-6);
        }
    }
    // The paved outline, then the edge lines of the right side joined in a
    // chain along the road edge and the slope top.
    ASSERT_GE(f.outlines.Count(), 2);
    const TMakePolyline& edge = f.outlines[1];
    ASSERT_GE(edge.Count(), 21);
    for (int k = 0; k < edge.Count(); ++k) {
        double st = 0, o = 0;
        f.r.StaOffsetOf(edge[k].dX, edge[k].dY, st, o);
        EXPECT_TRUE(std::fabs(o - 3.5) < 1e-6 || std::fabs(o - 6) < 1e-6) << k << " " << o;
    }
}

TEST(SurfaceStep, ExclusionRangeLeavesAGapAndBreaksTheEdges) {
    Surface f;
    f.r.route.ExcludeRangeRD().Add(60, 80);
    f.Build();
    EXPECT_EQ(f.model.FaceList(1).size(), 36u);
    for (const auto& face : f.model.FaceList(1))
        for (int v : face->VertexIdx) {
            double s, o, z;
            f.Where(v, s, o, z);
            EXPECT_FALSE(s > 60 + 1e-6 && s < 80 - 1e-6) << s;
        }
    std::size_t lines = 0;
    for (int c = 0; c < 8; ++c)
        lines += f.model.PolyList(c).size();
    EXPECT_EQ(lines, 6u);
    EXPECT_EQ(f.outlines.Count(), 2);
}

// A bridge from 40 to 70 and a tunnel from 120 to 150: the paved outline
// leaves both out, each outline is copied whole, and the road through the
// tunnel is an outline of its own among the tunnel outlines.
TEST(SurfaceStep, OutlinesStopAtStructuresAndTheTunnelsRoadIsKeptApart) {
    struct TStructures : IRDStructureServices {
        void BridgeTunnelRanges(const TRDRouteData&, TStaRange& Out) override {
            Out.Add(40, 70);
            Out.Add(120, 150);
        }
        void TunnelRanges(const TRDRouteData&, TStaRange& Out) override { Out.Add(120, 150); }
    } structures;
    TRDRouteServices services;
    services.Structures = &structures;
    Surface f;
    f.r.route.SetServices(&services);
    f.Build();
    // 0-40, 70-120 and 150-200: two points a station.
    ASSERT_EQ(f.outlines.Count(), 3);
    ASSERT_EQ(f.paved.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f.paved[i].IsEqual(f.outlines[i]));
    EXPECT_EQ(f.outlines[0].Count(), 2 * 5);
    EXPECT_EQ(f.outlines[1].Count(), 2 * 6);
    ASSERT_EQ(f.tunnels.Count(), 1);
    ASSERT_EQ(f.tunnels[0].Count(), 2 * 4);
    for (const TPointX& p : f.tunnels[0].Points()) {
        double s = 0, o = 0;
        f.r.StaOffsetOf(p.dX, p.dY, s, o);
        EXPECT_GE(s, 120 - 1e-6);
        EXPECT_LE(s, 150 + 1e-6);
        EXPECT_NEAR(std::fabs(o), 3.5, 1e-6);
    }
}

TEST(SurfaceStep, KerbStopsTheFaceAndRaisesAVerticalStepFace) {
    // A 1 m shoulder outside the right lane, raised 0.15 m at its inner line.
    Surface f({{16, 3.5, -2, 0}, {32, 1.0, -2, 0.15}});
    f.Build();
    const auto road = [](double s, double o) { return StepRoute::CentreHeight(s) - 0.02 * std::min(o, 3.5); };
    int steps = 0, shoulders = 0;
    for (std::size_t g = 0; g < f.model.AttrGroupCount(); ++g) {
        const bool mounted = f.model.AttrGroupKey(g).MountUp == 1;
        for (const TDrawFace* face : f.model.AttrGroupFaces(g)) {
            std::vector<double> offs;
            for (int v : face->VertexIdx) {
                double s, o, z;
                f.Where(v, s, o, z);
                offs.push_back(o);
                if (o > 3.5 + 1e-6) { // shoulder: from the raised line outwards
                    EXPECT_NEAR(z, road(s, 3.5) + 0.15 - 0.02 * (o - 3.5), 1e-6);
                } else if (o > 1e-6 && !mounted && face->ColIdx == 1) {
                    EXPECT_NEAR(z, road(s, o), 1e-6); // the lane ends at the kerb's foot
                }
            }
            if (mounted) {
                ++steps;
                EXPECT_EQ(face->ColIdx, 4); // the shoulder's colour
                std::vector<double> zs;
                for (int v : face->VertexIdx) {
                    double s, o, z;
                    f.Where(v, s, o, z);
                    EXPECT_NEAR(o, 3.5, 1e-6);
                    EXPECT_TRUE(std::fabs(z - road(s, 3.5)) < 1e-6 ||
                                std::fabs(z - road(s, 3.5) - 0.15) < 1e-6)
                        << z;
                }
            } else if (face->ColIdx == 4) {
                ++shoulders;
            }
        }
    }
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(shoulders, 20);
}

TEST(SurfaceStep, FormationLevelOfARailwayRouteTakesOneColour) {
    Surface f;
    f.r.route.SetRoadMode(false);
    f.model.SetBaseTColor(1, 0x123456);
    f.Build();
    EXPECT_EQ(f.model.GetBaseTColor(0), 0x505050u); // "施工基面" of the default set
    EXPECT_EQ(f.model.GetBaseTColor(1), 0u);        // black
    EXPECT_EQ(f.model.FaceList(0).size(), 40u);
    for (int c = 1; c < 8; ++c) {
        EXPECT_TRUE(f.model.FaceList(c).empty()) << c;
    }
    // The faces are grouped by the side of their first line: left -1, the
    // element starting at the centre line 0.
    std::set<int> sides;
    for (std::size_t g = 0; g < f.model.AttrGroupCount(); ++g)
        sides.insert(std::int32_t{f.model.AttrGroupKey(g).Ofk}); // a copy: the record is packed
    EXPECT_EQ(sides, (std::set<int>{-1, 0}));
}

TEST(SurfaceStep, InANoseOnlyTheItemsBandIsSurfaced) {
    // Two lanes a side: blocks 0 .. 4, the centre line block 2. The right
    // nose item from 40 to 80 names block 3 as its lowest and highest line,
    // so its band runs from the centre to block 3.
    const std::vector<test::Comp> two = {{16, 3.5, -2, 0}, {16, 3.5, -2, 0}};
    Surface f(two, two);
    TNoseStaRangeItem nose;
    nose.Setssta(40);
    nose.Setesta(80);
    nose.SetAttr2(3);
    nose.SetAttr1(3);
    f.r.route.GetNoseRange(1).Append(nose);
    f.Build();
    int outerRight = 0, others = 0;
    for (const auto& face : f.model.FaceList(1)) {
        double smin = 1e9, omin = 1e9;
        for (int v : face->VertexIdx) {
            double s, o, z;
            f.Where(v, s, o, z);
            smin = std::min(smin, s), omin = std::min(omin, o);
        }
        if (omin > 3.5 - 1e-6) {
            ++outerRight;
            EXPECT_FALSE(smin > 40 - 1e-6 && smin < 80 - 1e-6) << smin;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(outerRight, 20 - 4);
    EXPECT_EQ(others, 3 * 20);
}

} // namespace
} // namespace kel
