/*
 * Checks the faces, edge lines and plan outlines built for slopes beside a road against values
 * worked out by hand. Offsets come from THeiData and heights from TJsfData, block by block, and a
 * station list cuts the slopes into faces. The early tests call the line functions directly on a
 * straight road with constant offsets and heights, so face counts and areas follow from simple
 * products. The last test goes through a route, where cut lines and slope data must be in place
 * before the steps run. Faces are told apart by colour index, which is how the tests recognise
 * slope, berm and steep faces.
 */
#include "viewer/scene/NoriLineStep.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "core/values/StaList.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/tests/StepRouteFixture.h"
#include "viewer/scene3d/RDMasterLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kel {
namespace {

// Two tiers a side over a straight 100 m road along x from the origin:
// blocks 0 (slope start, offset 5, height 0), 1 (slope foot, 7, 2),
// 7 (berm end, 8.5, 2) and 8 (second foot, 10.5, 4); offsets mirrored on
// the left. Every 1:1 slope face rises 2 over a run of 2.
struct TwoTiers {
    testing::TestAlignment align;
    THeiData hei[2];
    TJsfData jsf[2];
    // Backing store for the heights: blocks point into these vectors, root points to blocks, and
    // src points to hei, jsf and align. A copied or moved fixture would still point into the old
    // one, so it has to stay where it was built.
    std::vector<TTeskJSF_DATA> pts[2][9];
    TTeskJSF_BLOCK blocks[2][9]{};
    TTeskJSF root[2]{};
    TNoriLineSource src;
    TStaList sta;

    explicit TwoTiers(bool FlagBerm = false) {
        align.Build({0, 0, 0}, 0, {testing::Straight(100)});
        // Indexed by block number; the zeros for blocks 2 to 6 are fillers, and those blocks get
        // no offset record below.
        const double off[9] = {5, 7, 0, 0, 0, 0, 0, 8.5, 10.5}, z[9] = {0, 2, 0, 0, 0, 0, 0, 2, 4};
        for (int lr = 0; lr < 2; ++lr) {
            hei[lr].SetBlockCount(9);
            for (int b : {0, 1, 7, 8}) {
                hei[lr].SetDataCounts(b, 1);
                TTeskHEI_DATA& d = hei[lr].GetBlocks(b)->DATA[0];
                d.lsta1 = 0;
                d.lsta2 = 100;
                // Equal start and end values keep the line parallel to the road; left offsets are
                // negative, so block 1 lies at -7 on the left and 7 on the right.
                d.d1 = d.d2 = lr == 0 ? -off[b] : off[b];
                // Flags both edges of the berm, its inner edge in block 1 and its outer edge in
                // block 7.
                if (FlagBerm && (b == 1 || b == 7))
                    d.comment[39] = 1;
            }
            // Every block gets two height points, at stations 0 and 100, with the same height, so
            // all the lines are level along the road.
            for (int b = 0; b < 9; ++b) {
                pts[lr][b].resize(2);
                pts[lr][b][0].sta = 0, pts[lr][b][0].hyoko = z[b];
                pts[lr][b][1].sta = 100, pts[lr][b][1].hyoko = z[b];
                blocks[lr][b].nn = 2;
                blocks[lr][b].Data = pts[lr][b].data();
                blocks[lr][b].esta = 100;
            }
            root[lr].bnn = 9;
            root[lr].BLOCK = blocks[lr];
            // The tree under root has to be complete before it is assigned.
            jsf[lr].Assign(&root[lr]);
            src.Hei[lr] = &hei[lr];
            src.Jsf[lr] = &jsf[lr];
        }
        src.Syu = &align.syu;
        // The tolerance keeps station 100 in the list whatever the rounding of the sum; the result
        // is 11 stations and 10 intervals.
        for (double s = 0; s <= 100 + 1e-9; s += 10)
            sta.Add(s);
    }
    // The stations with a duplicate of one of them in place.
    void DuplicateStation(double Dup) {
        // Rebuilt through a second list so that the twin directly follows its original. Dup must
        // equal a station exactly, otherwise nothing is added.
        TStaList l;
        for (int i = 0; i < sta.Count(); ++i) {
            l.Add(sta.Items(i));
            if (sta.Items(i) == Dup)
                l.Add(Dup + 1e-9);
        }
        sta.Clear();
        for (int i = 0; i < l.Count(); ++i)
            sta.Add(l.Items(i));
    }
};

// Half the length of the summed cross products of successive vertices. For a closed flat polygon
// this depends neither on the winding nor on where the origin lies. A slope face 10 long that
// rises 2 over a run of 2 gives 10 * 2.828 = 28.28.
double Area3D(const TKel3DModel& m, const TDrawFace& f) {
    double ax = 0, ay = 0, az = 0;
    const std::size_t n = f.VertexIdx.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TPointX& p = *m.GetVertex(f.VertexIdx[i]);
        const TPointX& q = *m.GetVertex(f.VertexIdx[(i + 1) % n]);
        ax += p.dY * q.dZ - p.dZ * q.dY;
        ay += p.dZ * q.dX - p.dX * q.dZ;
        az += p.dX * q.dY - p.dY * q.dX;
    }
    return std::sqrt(ax * ax + ay * ay + az * az) / 2;
}

struct ColourSum {
    int faces = 0;
    double area = 0;
};

ColourSum Sum(const TKel3DModel& m, int c) {
    ColourSum s;
    // Faces may be in the plain or the culled list of a colour; adding both makes the tests
    // independent of that choice.
    for (const auto* l : {&m.FaceList(c), &m.FaceListCull(c)})
        for (const auto& f : *l) {
            ++s.faces;
            s.area += Area3D(m, *f);
        }
    return s;
}

// Shoelace sum over X and Y only, so a sloping band counts with its horizontal width, not its
// slope length.
double PlanArea(const TMakePolyline& p) {
    double a = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX& u = p[i];
        const TPointX& v = p[(i + 1) % p.Count()];
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return std::fabs(a) / 2;
}

// The expected lists hold the first two blocks of each group of seven, plus the last block where
// it is not already one of them: 9 blocks end with 8, which is listed anyway, while 14 add 13.
TEST(NoriLineStep, UsedBlocks) {
    EXPECT_EQ(NoriUsedBlocks(9), (std::vector<int>{0, 1, 7, 8}));
    EXPECT_EQ(NoriUsedBlocks(7), (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(NoriUsedBlocks(14), (std::vector<int>{0, 1, 7, 8, 13}));
    EXPECT_TRUE(NoriUsedBlocks(0).empty());
}

// Ten intervals give ten faces for each band. As cut, tier 1 is colour 2, the berm 3 and tier 2
// colour 4.
TEST(NoriLineStep, TierFacesAndBermsByColourWithTheirAreas) {
    TwoTiers f;
    TRDCrolor set;
    // From the second tier on, cut slopes take the other colour; without such a threshold both
    // tiers share one.
    set.Nori2_Kiri = 2;
    set.dSlpKiri = 0; // no gradient test
    f.src.ColorSet = &set;
    f.DuplicateStation(50); // a station within 1e-8 of another adds no face
    // Eleven stations and the twin of 50. The extra interval must not show up in the face counts
    // below.
    ASSERT_EQ(f.sta.Count(), 12);
    TNoriModelPair pair;
    MakeNoriLineModel(true, f.sta, f.src, pair);
    // Length 100 times the slope length 2 * sqrt(2), about 282.84 for a tier. The berm is level
    // and 1.5 wide, hence 150.
    const double slope = 100 * 2 * std::sqrt(2.0);
    for (int lr = 0; lr < 2; ++lr) {
        const TKel3DModel& m = *pair[static_cast<std::size_t>(lr)];
        const ColourSum t1 = Sum(m, 2), berm = Sum(m, 3), t2 = Sum(m, 4);
        EXPECT_EQ(t1.faces, 10) << lr;
        EXPECT_EQ(berm.faces, 10) << lr;
        EXPECT_EQ(t2.faces, 10) << lr;
        EXPECT_NEAR(t1.area, slope, 1e-9 * slope) << lr;
        EXPECT_NEAR(berm.area, 150, 1e-9) << lr;
        EXPECT_NEAR(t2.area, slope, 1e-9 * slope) << lr;
        // One edge polyline per used block, unbroken.
        std::size_t lines = 0;
        for (int c = 0; c < 13; ++c)
            lines += m.PolyList(c).size();
        EXPECT_EQ(lines, 4u) << lr;
    }
    // The same faces as fill take the fill colours.
    MakeNoriLineModel(false, f.sta, f.src, pair);
    // Both tiers fall under colour 6, and the berm under 7. The pair is reused from the cut call,
    // so the zero for colour 2 also shows that the earlier faces are gone.
    EXPECT_EQ(Sum(*pair[1], 6).faces, 20); // no tier threshold for fill
    EXPECT_EQ(Sum(*pair[1], 7).faces, 10);
    EXPECT_EQ(Sum(*pair[1], 2).faces, 0);
}

// Without ranges the right side has 20 slope faces, 10 berm faces and 4 edge lines. A range of 20
// m on the ten-metre stations removes two intervals: slopes drop to 16, berms to 8, and each edge
// line breaks in two, making 8 lines.
TEST(NoriLineStep, SteepFacesNosesSectionsAndFlaggedBerms) {
    struct Case {
        const char* name;
        bool newForm, fillGap, flagBerm;
        // Gradient limit as run over rise: a face is steep only if it is strictly steeper, so a
        // 1:1 face passes at 1.0 and counts as steep at 1.5. Zero turns the test off.
        double slp;
        std::vector<std::pair<double, double>> sections;
        bool nose;
        // Expected counts for the right side, in colours 2, 10, 3 and 1; lines are summed over all
        // 13 colours.
        int slopeFaces, steepFaces, bermFaces, shoulderFaces, lines;
    } cases[] = {
        {"1:1 steeper than 1:1.5", true, false, false, 1.5, {}, false, 0, 20, 10, 0, 4},
        {"1:1 not steeper than 1:1", true, false, false, 1.0, {}, false, 20, 0, 10, 0, 4},
        {"section range 20 to 40", true, false, false, 0, {{20, 40}}, false, 16, 0, 8, 0, 8},
        {"nose range 60 to 80", true, false, false, 0, {}, true, 16, 0, 8, 0, 8},
        {"old form, flagged berm, no gap fill", false, false, true, 0, {}, false, 20, 0, 0, 0, 4},
        {"old form, flagged berm, gap fill", false, true, true, 0, {}, false, 20, 0, 0, 10, 4},
        {"new form, flagged berm", true, false, true, 0, {}, false, 20, 0, 10, 0, 4},
    };
    for (const Case& c : cases) {
        TwoTiers f(c.flagBerm);
        TRDCrolor set;
        set.dSlpKiri = c.slp;
        f.src.ColorSet = &set;
        f.src.NewForm = c.newForm;
        f.src.FillGap = c.fillGap;
        // Only the address is stored, so the ranges must outlive the call; the case table does. An
        // empty list leaves nothing out.
        f.src.Sections[1] = &c.sections;
        if (c.nose)
            f.src.InNose = [](int lr, double s) { return lr == 1 && s >= 60 && s <= 80; };
        TNoriModelPair pair;
        MakeNoriLineModel(true, f.sta, f.src, pair);
        const TKel3DModel& m = *pair[1];
        EXPECT_EQ(Sum(m, 2).faces, c.slopeFaces) << c.name;
        EXPECT_EQ(Sum(m, 10).faces, c.steepFaces) << c.name;
        EXPECT_EQ(Sum(m, 3).faces, c.bermFaces) << c.name;
        EXPECT_EQ(Sum(m, 1).faces, c.shoulderFaces) << c.name;
        std::size_t lines = 0;
        for (int k = 0; k < 13; ++k)
            lines += m.PolyList(k).size();
        EXPECT_EQ(lines, static_cast<std::size_t>(c.lines)) << c.name;
        // The left side never has a range.
        EXPECT_EQ(Sum(*pair[0], 2).faces + Sum(*pair[0], 10).faces, 20) << c.name;
    }
}

TEST(NoriLineStep, AreasOutlineTheBandsAndTheRoadSideEdge) {
    TwoTiers f;
    std::vector<double> stas;
    for (double s = 0; s <= 100 + 1e-9; s += 10)
        stas.push_back(s);
    for (int lr = 0; lr < 2; ++lr) {
        THeiData hei;
        // The areas call works on its own copy of the offsets, apart from f.hei, which f.src still
        // points to.
        hei.Assign(f.hei[lr]);
        TPolylineList areas;
        TMakePolyline edge;
        MakeNoriLineAreas(stas, lr, f.src, hei, f.jsf[lr], areas, edge);
        // Tier 1, the berm and tier 2 share their edges: one band from the
        // road edge at 5 to the last foot at 10.5.
        double total = 0;
        for (int i = 0; i < areas.Count(); ++i)
            total += PlanArea(areas[i]);
        // Widths of 2, 1.5 and 2 make 5.5 over 100 m, so 550. A gap or an overlap between the
        // bands would change the sum.
        EXPECT_NEAR(total, 100 * 5.5, 1e-6) << lr;
        EXPECT_EQ(areas.Count(), 1) << lr;
        // One edge point for each station, lying on block 0 at height 0.
        ASSERT_EQ(edge.Count(), 11) << lr;
        for (int k = 0; k < edge.Count(); ++k) {
            // Offsets to the right of the route (along +X) are towards +Y.
            EXPECT_NEAR(edge[k].dY, lr == 0 ? -5 : 5, 1e-9) << k;
            EXPECT_NEAR(edge[k].dZ, 0, 1e-12) << k;
        }
    }
}

// The route's steps: the right side's cut lines of one tier (slope start at
// 6 and height 7, foot at 8 and height 9) over the 200 m route give one
// face per station pair, left out over the side's section range, and one
// slope area with the road-side edge along the slope start.
TEST(NoriLineStep, TheRouteStepsBuildTheCutSlopesAndTheirArea) {
    // Both passes build the same route and differ only in the section range, so a change in the
    // face count comes from that range alone.
    for (const bool section : {false, true}) {
        test::StepRoute r(false, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}});
        auto hei = std::make_unique<THeiData>();
        hei->SetBlockCount(2);
        std::vector<TTeskJSF_DATA> pts[2];
        TTeskJSF_BLOCK blocks[2]{};
        for (int b = 0; b < 2; ++b) {
            hei->SetDataCounts(b, 1);
            TTeskHEI_DATA& d = hei->GetBlocks(b)->DATA[0];
            // Block 0 lies at offset 6 and height 7, block 1 at offset 8 and height 9: again a 1:1
            // face.
            d.lsta1 = 0, d.lsta2 = 200, d.d1 = d.d2 = 6 + 2 * b;
            pts[b].resize(2);
            pts[b][0].sta = 0, pts[b][0].hyoko = 7 + 2 * b;
            pts[b][1].sta = 200, pts[b][1].hyoko = 7 + 2 * b;
            blocks[b].nn = 2;
            blocks[b].Data = pts[b].data();
            blocks[b].esta = 200;
        }
        TTeskJSF root{};
        root.bnn = 2;
        root.BLOCK = blocks;
        auto jsf = std::make_unique<TJsfData>();
        jsf->Assign(&root);
        // The route takes over both objects; hei and jsf are empty afterwards. Only side 1 gets
        // cut lines, which is why the left model is expected to have no faces.
        r.route.SetCutLines(1, std::move(hei), std::move(jsf));
        TStaList sta;
        for (double st = 0; st <= 200 + 1e-9; st += 10)
            sta.Add(st);
        // Without slope data the steps make nothing.
        MakeNoriModel(r.route, true, 0, sta);
        EXPECT_TRUE(r.route.NoriModel_Kiri.empty());
        // This entry is the slope data the steps wait for, so it is added only after the check
        // that they make nothing without it.
        r.route.Nori().Heads.push_back({0, 0, {true, true}, {-8, 8}});
        if (section)
            r.route.Nori().Sections[1].emplace_back(50, 100);
        MakeNoriModel(r.route, true, 0, sta);
        // The fill step also adds its model pair, although the route has no fill lines; its face
        // count is therefore checked as 0 further down.
        MakeNoriModel(r.route, false, 0, sta);
        MakeNoriAreas(r.route, sta);
        ASSERT_EQ(r.route.NoriModel_Kiri.size(), 1u);
        ASSERT_EQ(r.route.NoriModel_Mori.size(), 1u);
        const TKel3DModel& right = *r.route.NoriModel_Kiri[0][1];
        // 200 m in steps of 10 give 20 faces; the range from 50 to 100 removes five of them. The
        // sloped area shrinks in step, from about 565.69 to 424.26.
        EXPECT_EQ(Sum(right, 2).faces, section ? 15 : 20);
        EXPECT_NEAR(Sum(right, 2).area, (section ? 150 : 200) * 2 * std::sqrt(2.0), 1e-6);
        EXPECT_EQ(Sum(*r.route.NoriModel_Kiri[0][0], 2).faces, 0);
        EXPECT_EQ(Sum(*r.route.NoriModel_Mori[0][1], 6).faces, 0);
        // The area covers the whole band: the section ranges only keep the
        // faces out.
        ASSERT_EQ(r.route.NoriAreas.Count(), 1);
        // Plan width 8 - 6 = 2 over the full 200 m, with or without a section range.
        EXPECT_NEAR(PlanArea(r.route.NoriAreas[0]), 2 * 200, 1e-6);
        ASSERT_EQ(r.route.NoriEdge3x.Count(), 21);
        for (int k = 0; k < 21; ++k) {
            double st = 0, o = 0;
            // Turns each plan point back into station and offset, so the check does not depend on
            // how the route lies in the plane. Point k must be at station 10 * k, offset 6 and
            // height 7.
            r.StaOffsetOf(r.route.NoriEdge3x[k].dX, r.route.NoriEdge3x[k].dY, st, o);
            EXPECT_NEAR(o, 6, 1e-6) << k;
            EXPECT_NEAR(st, 10 * k, 1e-6) << k;
            EXPECT_NEAR(r.route.NoriEdge3x[k].dZ, 7, 1e-12) << k;
        }
    }
}

} // namespace
} // namespace kel
