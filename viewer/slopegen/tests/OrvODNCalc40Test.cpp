#include "viewer/slopegen/OrvODNCalc40.h"

#include "core/records/TeskSyu.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/FaceLoops.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/scene3d/PLAN3DModel.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/tests/GeneratedSide.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TMakePolyline Tri(TPointX a, TPointX b, TPointX c) {
    TMakePolyline t;
    t.Points() = {a, b, c};
    return t;
}

// Sections across the x axis at x = 5 (direction 0 along +x): section X
// is the signed offset in y.
TEST(CrossSectionPieces, FacesCutBySection) {
    struct Case {
        const char* name;
        std::vector<TMakePolyline> faces;
        int polylines;
        int points;
    } cases[] = {
        {"one triangle: one piece of two points", {Tri({0, -2, 0}, {10, -2, 0}, {5, 4, 3})}, 1, 2},
        {"two triangles sharing the cut edge join",
         {Tri({0, 0, 0}, {10, 0, 0}, {10, 4, 2}), Tri({0, 0, 0}, {0, -4, -2}, {10, 0, 0})},
         1,
         3},
        {"a section touching one vertex only", {Tri({5, 0, 0}, {8, -2, 0}, {8, 2, 0})}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPolylineList tins(true);
        for (const TMakePolyline& f : c.faces)
            tins.Items(tins.Add()).Points() = f.Points();
        TAOOdnPoly p;
        EXPECT_EQ(p.CalcTintoPoly(tins, 5, 0, 0), c.polylines > 0);
        ASSERT_EQ(p.PolyList().Count(), c.polylines);
        if (c.polylines > 0)
            EXPECT_EQ(p.PolyList().Items(0).Count(), c.points);
    }
    // A convex quadrilateral gives one valid piece.
    TMakePolyline quad;
    quad.Points() = {{0, -3, 0}, {10, -3, 0}, {10, 3, 3}, {0, 3, 3}};
    TAOOdnLines l;
    ASSERT_TRUE(l.Calc(quad, 5, 0, 0));
    ASSERT_EQ(l.Count(), 1);
    EXPECT_TRUE(l.Items(0).IsValid);
    EXPECT_EQ(l.Items(0).Count(), 2);
}

TEST(CrossSectionPieces, RecordsAndSlopes) {
    TAOOdnPoly p;
    TModelAttr_Rec a;
    a.Mode = 5;
    a.Kind = 6;
    p.SetRomenData(a, "", 16, false);
    EXPECT_EQ(p.PolyRec().Road.Mode, 4);
    EXPECT_EQ(p.Name(), "車線");
    EXPECT_EQ(p.PolyRec().Road.RmpID, -1);
    a.Mode = 6;
    a.ModelType = 0;
    p.SetRomenData(a, "名前", 0, false);
    EXPECT_EQ(p.PolyRec().Road.ModelInterType, 6);
    EXPECT_EQ(p.Name(), "名前");
    EXPECT_FALSE(p.CanInsertFH());
    // A piece rising 2 over a width of 10.
    p.PolyList().Items(p.PolyList().Add()).Points() = {{-5, 0, 0}, {-15, 2, 0}};
    EXPECT_DOUBLE_EQ(p.dWidth(), 10);
    EXPECT_DOUBLE_EQ(p.dPSlp(), 20);
    EXPECT_DOUBLE_EQ(p.dNSlp(), 5);
    p.Reverse();
    EXPECT_DOUBLE_EQ(p.GetPnt(0).dX, -15);
}

// The section at station 50 of a generated level fill (1 : 1.5, ground -3,
// left edge at y = -5) runs from the edge (-5, 0) to the toe (-9.5, -3).
TEST(CrossSectionPieces, SectionOfAGeneratedFill) {
    TOrvODNnorimenData side;
    side.MstNorimen().Clear();
    TAONoriMstData& st = side.MstNorimen().GetItems(side.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nSlp = mk == 0 ? 1.5 : 1.0;
        r->nHeight = 7;
        r->InterMode = 0;
    }
    TAOExPoints* S = side.RefPoint().NewPoints();
    for (double x = 0; x <= 100 + 1e-9; x += 10) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, -5, 0), x, 0, 0);
        S->Add(p);
    }
    S->SetData(0, 100, 0);
    side.GetEarthList(0).InitData(0, 0);
    side.GetEarthList(1).InitData(0, 1);
    TDwaDelaunay g;
    for (int i = 0; i <= 30; ++i)
        for (int k = 0; k <= 60; ++k)
            g.AddPoint(-20 + 2.0 * k, -30 + 2.0 * i, -3);
    ASSERT_GT(g.Mesh(nullptr), 0);
    side.MakeEarthAuto({&g}, -1);
    TaoStdEarthData& tier = side.GetEarthList(0).Items(0);
    TaoVertexListList loops(false);
    for (int i = 0; i < tier.EarthFace().Count(); ++i)
        tier.EarthFace().Items(i).Face().DataCopyAddr(loops, false, amt_None);
    TAOOdnPoly p;
    TModelNori_Rec nr;
    nr.SetData(tier);
    p.SetNrData(nr, 0, 0, 0);
    EXPECT_TRUE(p.IsNr_NrPt());
    EXPECT_TRUE(p.IsLSide());
    ASSERT_TRUE(p.CalcTintoPoly(&loops, 50, 0, 0));
    ASSERT_EQ(p.PolyList().Count(), 1);
    const TMakePolyline& l = p.PolyList().Items(0);
    const double x0 = std::min(l.First().dX, l.Last().dX), x1 = std::max(l.First().dX, l.Last().dX);
    EXPECT_NEAR(x0, -9.5, 1e-5);
    EXPECT_NEAR(x1, -5, 1e-5);
    EXPECT_NEAR(p.dHeigth(), 3, 1e-5);
    EXPECT_NEAR(p.dNSlp(), 1.5, 1e-5);
}

// The cut-slope section line at station 50 of a level cutting (ground +2,
// edges at -5 and +5): the left chain (-7, 2)-(-5, 0), then the right
// chain (5, 0)-(7, 2).
TEST(CutSlopeSectionLine, BothSidesOfALevelCutting) {
    TDwaDelaunay g;
    LevelGround(g, 2);
    TOrvODNnorimenData left, right;
    GeneratedSide(left, 0, -5, g);
    GeneratedSide(right, 1, 5, g);
    TTeskXYD xyd{};
    xyd.sta = 50;
    xyd.xx = 50;
    xyd.yy = 0;
    xyd.ss = 0;
    TMakePolyline poly;
    ASSERT_TRUE(NorimenNrKdnPoly(xyd, {&left, &right}, poly, 1));
    ASSERT_EQ(poly.Count(), 4);
    const double want[4][2] = {{-7, 2}, {-5, 0}, {5, 0}, {7, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(poly.Points()[static_cast<std::size_t>(i)].dX, want[i][0], 1e-5) << i;
        EXPECT_NEAR(poly.Points()[static_cast<std::size_t>(i)].dY, want[i][1], 1e-5) << i;
    }
    // No layer near the station: nothing, the polyline as it was.
    xyd.sta = 500;
    EXPECT_FALSE(NorimenNrKdnPoly(xyd, {&left, &right}, poly, 1));
    EXPECT_EQ(poly.Count(), 4);
}

// One chain reaching across the station point (a right-side cut whose edge
// lies 1 left of it) is appended once, not for both sides.
TEST(CutSlopeSectionLine, ChainAcrossTheStationIsTakenOnce) {
    TDwaDelaunay g;
    LevelGround(g, 2);
    TOrvODNnorimenData side;
    GeneratedSide(side, 1, -1, g);
    TTeskXYD xyd{};
    xyd.sta = 50;
    xyd.xx = 50;
    xyd.ss = 0;
    TMakePolyline poly;
    ASSERT_TRUE(NorimenNrKdnPoly(xyd, {&side}, poly, 1));
    ASSERT_EQ(poly.Count(), 2);
    EXPECT_NEAR(poly.First().dX, -1, 1e-5);
    EXPECT_NEAR(poly.Last().dX, 1, 1e-5);
}

// The section of station 50 of a level cutting (ground +2) from its slope
// models: one cut tier a side, no road pieces.
TEST(StationSection, SlopePiecesOfALevelCutting) {
    TDwaDelaunay g;
    LevelGround(g, 2);
    TOrvODNnorimenData left, right;
    GeneratedSide(left, 0, -5, g);
    GeneratedSide(right, 1, 5, g);
    TAOOdnPolyList sec;
    sec.CalcOdnNrPoly({&left, &right}, 50, 0, 0);
    ASSERT_EQ(sec.Count(), 2);
    EXPECT_TRUE(sec.IsOnlyNori());
    EXPECT_EQ(sec.MainCLLine(), nullptr);
    EXPECT_EQ(sec.MainID(), -1);
    for (int lr = 0; lr < 2; ++lr) {
        EXPECT_EQ(sec.GetSlopeCount(lr), 1) << lr;
        EXPECT_EQ(sec.GetEarthType(lr), 1) << lr;
        EXPECT_GE(sec.IndexOfEarth(lr), 0);
    }
    EXPECT_NEAR(sec.GetElevation(-1000), 2, 1e-5);
    EXPECT_EQ(sec.GetElevation(20), 20);
    sec.MakeOp3Data();
    EXPECT_EQ(sec.CurNrKdn().Count(), 2);
}

TEST(StationSection, RoadPiecesByWholeKeyAndTheMainCentreLine) {
    TPLN3DRomenModelList models;
    const TPointX quad[4] = {{0, -5, 0}, {100, -5, 0}, {100, 0, 0}, {0, 0, 0}};
    const TPointX quad2[4] = {{0, 0, 0}, {100, 0, 0}, {100, 5, 0.1}, {0, 5, 0.1}};
    TModelAttr_Rec a;
    a.Mode = 1;
    a.Kind = 1;
    models.AddPoly(a, 4, quad);
    TModelAttr_Rec b = a;
    b.Kind = 2; // the same but for Kind: its own piece
    models.AddPoly(b, 4, quad2);
    TModelAttr_Rec c;
    c.Mode = 5;
    c.Kind = 6;
    models.AddPoly(c, 4, quad2);
    TAOOdnPolyList sec;
    sec.CalcOdnRomenPoly(models, 50, 0, 0, {});
    ASSERT_EQ(sec.Count(), 3);
    EXPECT_TRUE(sec.IsRomen());
    EXPECT_EQ(sec.Items(2).PolyRec().Road.Mode, 4);
    // Two centre lines of Mode 1 starting at -3.5 and 0: the second is the main one.
    for (double x : {-3.5, 0.0}) {
        auto p = std::make_unique<TAOOdnPoly>();
        TModelAttr_Rec k;
        k.Mode = 1;
        k.ID = x == 0 ? 7 : 3;
        p->SetRomenData(k, "", 0, false);
        p->PolyList().Items(p->PolyList().Add()).Points() = {{x, 0, 0}, {x, 1, 0}};
        sec.CLList().push_back(std::move(p));
    }
    ASSERT_NE(sec.MainCLLine(), nullptr);
    EXPECT_EQ(sec.MainID(), 7);
}

} // namespace
} // namespace kel
