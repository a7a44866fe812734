#include "viewer/slopegen/OrvODNCalc40.h"

#include "core/records/TeskSyu.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/FaceLoops.h"
#include "platform/sys/KelError.h"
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

// A road piece of the given mode, id and boundary kinds whose section line
// runs from x0 to x1 at height 0.
std::unique_ptr<TAOOdnPoly> Road(int mode, int id, double x0, double x1, int modelType = 0, int attr1 = 0,
                                 int attr2 = 0, int kind = 99) {
    auto p = std::make_unique<TAOOdnPoly>();
    TModelAttr_Rec a;
    a.Mode = mode;
    a.ID = id;
    a.ModelType = modelType;
    a.Attr = attr1;
    a.Attr2 = attr2;
    p->SetRomenData(a, "", kind, false);
    p->PolyList().Items(p->PolyList().Add()).Points() = {{x0, 0, 0}, {x1, 0, 0}};
    return p;
}

std::unique_ptr<TAOOdnPoly> Slope(int lr, TPointX a, TPointX b, bool structure = false) {
    auto p = std::make_unique<TAOOdnPoly>();
    TModelNori_Rec r;
    r.PntType = pt_Nr;
    r.LR = lr;
    r.bStruct = structure;
    p->SetNrData(r, 1, 0, 0);
    p->PolyList().Items(p->PolyList().Add()).Points() = {a, b};
    return p;
}

TMakePolyline LevelSection(double z) {
    TMakePolyline g;
    g.Points() = {{-100, z, 0}, {100, z, 0}};
    return g;
}

// The section of station 50 of the fixtures from their slope and road
// models: a level cutting (ground +2) holds 24 m2 of cut, a level
// embankment (ground -3) 43.5 m2 of fill.
TEST(StationSection, FillAndCutAreasOfTheFixtureSections) {
    struct Case {
        const char* name;
        double ground, cut, fill;
        // Cut less fill with the ground 1 higher: the road 10 x 3 and two
        // trapezoids (3 + 1) x 2 / 2; the road 10 x 2 of fill, and a side
        // 3 x 2 / 2 of fill and 1.5 x 1 / 2 of cut.
        double raised;
    } cases[] = {{"level cutting", 2, 24, 0, 38}, {"level embankment", -3, 0, 43.5, -24.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDwaDelaunay g;
        LevelGround(g, c.ground);
        TOrvODNnorimenData left, right;
        GeneratedSide(left, 0, -5, g);
        GeneratedSide(right, 1, 5, g);
        TPLN3DRomenModelList models;
        const TPointX road[4] = {{0, -5, 0}, {100, -5, 0}, {100, 5, 0}, {0, 5, 0}};
        TModelAttr_Rec a;
        a.Mode = 1;
        a.Kind = 1;
        models.AddPoly(a, 4, road);
        TAOOdnPolyList sec;
        sec.CalcOdnRomenPoly(models, 50, 0, 0, {});
        ASSERT_EQ(sec.Count(), 1);
        // Road pieces alone give no areas.
        sec.CalcDoryo(LevelSection(c.ground), false);
        EXPECT_FALSE(sec.Items(0).CalcDoryoFlg());
        EXPECT_EQ(sec.CutArea() + sec.FillArea(), 0);
        sec.CalcOdnNrPoly({&left, &right}, 50, 0, 0);
        ASSERT_EQ(sec.Count(), 3);
        sec.SortPolyLine();
        sec.CalcDoryo(LevelSection(c.ground), false);
        EXPECT_NEAR(sec.CutArea(), c.cut, 1e-4);
        EXPECT_NEAR(sec.FillArea(), c.fill, 1e-4);
        // Computed once unless asked again.
        sec.CalcDoryo(LevelSection(c.ground + 1), false);
        EXPECT_NEAR(sec.CutArea(), c.cut, 1e-4);
        sec.CalcDoryo(LevelSection(c.ground + 1), true);
        EXPECT_NEAR(sec.CutArea() - sec.FillArea(), c.raised, 1e-4);
    }
}

// Which pieces have areas: slope chords drawn outward from the road,
// road pieces of the road kinds that are not mount-up.
TEST(StationSection, PiecesThatTakeAreas) {
    const TMakePolyline ground = LevelSection(2);
    struct Case {
        const char* name;
        std::unique_ptr<TAOOdnPoly> piece;
        bool calc;
        double cut;
    };
    std::vector<Case> cases;
    cases.push_back({"right slope (5, 0)-(7, 2)", Slope(1, {5, 0, 0}, {7, 2, 0}), true, 2});
    cases.push_back({"left slope (-7, 2)-(-5, 0)", Slope(0, {-7, 2, 0}, {-5, 0, 0}), true, 2});
    cases.push_back({"structure slope", Slope(1, {5, 0, 0}, {7, 2, 0}, true), false, 0});
    cases.push_back({"main road", Road(1, 0, -5, 5), true, 20});
    cases.push_back({"connecting road", Road(6, 0, -5, 5), true, 20});
    cases.push_back({"structure", Road(4, 0, -5, 5), false, 0});
    auto up = Road(1, 0, -5, 5);
    up->SetbMountUp(true);
    cases.push_back({"mount-up road", std::move(up), false, 0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.piece->CalcDoryo(ground, false);
        EXPECT_EQ(c.piece->CalcDoryoFlg(), c.calc);
        double cut = 0;
        for (int k = 0; k < c.piece->CutArea().Count(); ++k)
            cut += c.piece->CutArea().Items(k).Menseki();
        EXPECT_NEAR(cut, c.cut, 1e-6);
        EXPECT_EQ(c.piece->FillArea().Count(), 0);
    }
}

// The kind a connecting-road piece reports in a section with a main
// centre line: by its model type (2 median, 3 environment, 6 lane), or for
// a boundary piece (type 1) by the side of its width centre: Attr1 before
// it, Attr2 after, the other when one is -1, exchanged by IsRev.
TEST(StationSection, ConnectingRoadKindsByTheirPlaceInTheList) {
    TAOOdnPolyList sec;
    sec.Add(Road(6, 3, -10, -5, 1, 16, 17));
    sec.Add(Road(6, 3, -5, 0, 1, 0, 0));  // the width centre of route 3
    sec.Add(Road(6, 3, 0, 5, 1, -1, 32)); // after it
    sec.Add(Road(6, 3, 5, 8, 1, -1, -1));
    sec.Add(Road(6, 3, 8, 9, 2));
    sec.Add(Road(6, 3, 9, 10, 3));
    sec.Add(Road(6, 3, 10, 11, 0));
    sec.Add(Road(1, 7, 11, 12, 1, 16, 17));
    // Without an owner, or without a main centre line, the stored kind.
    EXPECT_EQ(sec.Items(0).fkType(), 99);
    sec.SetOwner();
    EXPECT_EQ(sec.Items(0).fkType(), 99);
    sec.CLList().push_back(Road(1, 7, 0, 0));
    const int want[] = {16, 0, 32, -1, 1, 48, 16, 99};
    for (int i = 0; i < sec.Count(); ++i)
        EXPECT_EQ(sec.Items(i).fkType(), want[i]) << i;
    sec.Items(0).IsRev = true;
    sec.Items(2).IsRev = true;
    EXPECT_EQ(sec.Items(0).fkType(), 17);
    EXPECT_EQ(sec.Items(2).fkType(), 32); // Attr1 is -1

    // No width centre of its own route: the place of the list's width
    // centre decides, a piece starting there counting as after it.
    TAOOdnPolyList pos;
    pos.Add(Road(6, 9, -5, 0, 1, 16, 17));
    pos.Add(Road(6, 9, 0, 5, 1, 16, 17));
    pos.FCList().push_back(Road(1, 7, 0, 0));
    pos.CLList().push_back(Road(1, 7, 0, 0));
    pos.SetOwner();
    EXPECT_EQ(pos.IndexOfFC2(), 1);
    EXPECT_EQ(pos.Items(0).fkType(), 16);
    EXPECT_EQ(pos.Items(1).fkType(), 17);
}

// A connecting-road section: in use are the pieces from its first lane or
// environment piece to its last, then on up to the next connecting road of
// another route; the side pieces only within those offsets.
TEST(StationSection, ConnectingRoadDecidesThePiecesInUse) {
    TAOOdnPolyList sec;
    sec.Add(Road(1, 7, -20, -10));
    sec.Add(Road(6, 3, -10, -5, 6));
    sec.Add(Road(6, 3, -5, 0, 1));
    sec.Add(Road(6, 3, 0, 5, 3));
    sec.Add(Road(6, -1, 5, 8, 1));
    sec.Add(Road(6, 7, 8, 9, 1)); // the route of the centre line at offset 0
    sec.Add(Road(6, 4, 9, 12, 1));
    sec.Add(Slope(1, {12, 0, 0}, {15, 3, 0}));
    sec.CLList().push_back(Road(1, 2, -15, -15));
    sec.CLList().push_back(Road(1, 7, 0, 0));
    sec.FCList().push_back(Road(1, 7, 10, 10));
    sec.GetFHList(0).push_back(Road(1, 7, -10, -10));
    sec.GetFHList(1).push_back(Road(1, 7, 9, 9));
    sec.GetFHList(1).push_back(Road(1, 7, 9.5, 9.5));
    sec.ModifyUseData();
    const bool use[] = {false, true, true, true, true, true, false, false};
    for (int i = 0; i < sec.Count(); ++i)
        EXPECT_EQ(sec.Items(i).IsUseData, use[i]) << i;
    EXPECT_FALSE(sec.CLList()[0]->IsUseData);
    EXPECT_TRUE(sec.CLList()[1]->IsUseData);
    EXPECT_FALSE(sec.FCList()[0]->IsUseData);
    EXPECT_TRUE(sec.GetFHList(0)[0]->IsUseData);
    EXPECT_TRUE(sec.GetFHList(1)[0]->IsUseData);
    EXPECT_FALSE(sec.GetFHList(1)[1]->IsUseData);

    // Without a lane or environment piece of a connecting road nothing changes.
    TAOOdnPolyList plain;
    plain.Add(Road(6, 3, -5, 0, 1));
    plain.Items(0).IsUseData = false;
    plain.ModifyUseData();
    EXPECT_FALSE(plain.Items(0).IsUseData);
}

TEST(StationSection, RoadPiecesOfOtherListsByModeGroup) {
    TAOOdnPolyList a, b;
    for (int m = 0; m <= 6; ++m)
        (m % 2 ? a : b).Add(Road(m, m, m, m + 1));
    a.Add(Slope(0, {-7, 2, 0}, {-5, 0, 0}));
    struct Case {
        int type;
        std::vector<int> modes;
    } cases[] = {{0, {1, 3, 2}}, {1, {5, 4}}, {2, {0}}, {9, {1, 3, 5, 0, 2, 4, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TAOOdnPolyList shared;
        shared.AddOdnPolyList({&a, &b}, c.type);
        ASSERT_EQ(shared.Count(), static_cast<int>(c.modes.size()));
        for (int i = 0; i < shared.Count(); ++i) {
            const int m = c.modes[static_cast<std::size_t>(i)];
            EXPECT_EQ(shared.Items(i).PolyRec().Road.Mode, m);
            // The piece itself, not a copy.
            EXPECT_TRUE(a.IndexOf(&shared.Items(i)) >= 0 || b.IndexOf(&shared.Items(i)) >= 0);
        }
    }
}

TEST(StationSection, CopiesOfTheSectionAndOfItsRoadAndSlopeParts) {
    TAOOdnPolyList sec;
    sec.Add(Slope(0, {-7, 2, 0}, {-5, 0, 0}));
    sec.Add(Road(1, 7, -5, 0));
    sec.Add(Road(1, 7, 0, 5));
    sec.Add(Slope(1, {5, 0, 0}, {7, 2, 0}));
    sec.CLList().push_back(Road(1, 7, 0, 0));
    sec.FCList().push_back(Road(1, 7, 0, 0));
    sec.GetFHList(0).push_back(Road(1, 7, -5, -5));
    sec.GetFHList(1).push_back(Road(1, 7, 5, 5));
    sec.IsCorrect = true;
    sec.MakeOdnPolyLine();
    sec.CalcDoryo(LevelSection(2), false);
    ASSERT_TRUE(sec.Items(0).CalcDoryoFlg());

    TAOOdnPolyList all;
    all.Copy(sec);
    ASSERT_EQ(all.Count(), 4);
    EXPECT_TRUE(all.IsCorrect);
    EXPECT_EQ(all.OdnPoly().Count(), 8);
    EXPECT_EQ(all.CLList().size(), 1u);
    EXPECT_EQ(all.GetFHList(1).size(), 1u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(&all.Items(i), &sec.Items(i));
        EXPECT_EQ(all.Items(i).GetPnt(1).dX, sec.Items(i).GetPnt(1).dX);
        EXPECT_FALSE(all.Items(i).CalcDoryoFlg()); // areas are not copied
    }

    TAOOdnPolyList road;
    sec.MakeRomenList(road);
    ASSERT_EQ(road.Count(), 2);
    EXPECT_FALSE(road.Items(0).IsNr());
    EXPECT_EQ(road.Items(0).Owner(), &road);
    EXPECT_EQ(road.FCList().size(), 1u);
    EXPECT_EQ(road.GetFHList(0).size(), 1u);

    TAOOdnPolyList right;
    sec.MakeNoriList(1, right);
    ASSERT_EQ(right.Count(), 1);
    EXPECT_TRUE(right.Items(0).IsRSide());
    EXPECT_EQ(right.Items(0).GetPnt(1).dX, 7);
}

// A ramp section: the width centre of route 7 at piece 1, a ramp of Mode 2
// on the left and one of Mode 3 on the right.
TEST(StationSection, CentreAndRampQueries) {
    TAOOdnPolyList sec;
    sec.Add(Road(2, 5, -10, -5, 0, 0, 0, 16));
    sec.Add(Road(1, 7, -5, 0, 0, 0, 0, 0));
    sec.Add(Road(1, 7, 0, 5, 0, 0, 0, 16));
    sec.Add(Road(3, 6, 5, 10, 0, 0, 0, 16));
    sec.CLList().push_back(Road(2, 5, -8, -8));
    sec.CLList().push_back(Road(1, 7, 0, 0));
    sec.CLList().push_back(Road(3, 6, 8, 8));
    sec.FCList().push_back(Road(1, 7, -5, -5));
    sec.GetFHList(1).push_back(Road(1, 7, 5, 5));
    EXPECT_EQ(sec.IndexOfFC(), 1);
    EXPECT_EQ(sec.IndexOfFC2(), 1);
    EXPECT_EQ(sec.MainID(), 7);
    EXPECT_EQ(sec.MainFCLine(), sec.FCList()[0].get());
    EXPECT_EQ(sec.CLPoly(), sec.CLList()[1].get());
    EXPECT_DOUBLE_EQ(sec.Shift(), -5);
    EXPECT_EQ(sec.GetRmpID(0), 5);
    EXPECT_EQ(sec.GetRmpID(1), 6);
    EXPECT_TRUE(sec.GetIsRmpCL(0));
    EXPECT_FALSE(sec.GetIsRmpCL(1));
    EXPECT_EQ(sec.GetRmpCLLine(0), sec.CLList()[0].get());
    EXPECT_EQ(sec.GetMainFHLine(1), sec.GetFHList(1)[0].get());
    EXPECT_EQ(sec.GetMainFHLine(0), nullptr);
    EXPECT_TRUE(sec.IsRmpData());
    EXPECT_FALSE(sec.IsSearchStruct());
    EXPECT_TRUE(sec.IsSearchID(6));
    EXPECT_FALSE(sec.IsExtOfk());
    EXPECT_FALSE(sec.IsRev());
    sec.CLList()[1]->IsRev = true;
    EXPECT_TRUE(sec.IsRev());
    // Without centre pieces the width centre cannot be placed.
    TAOOdnPolyList none;
    none.Add(Road(1, 7, -5, 0, 0, 0, 0, 16));
    EXPECT_THROW(none.IndexOfFC2(), EListError);
    EXPECT_EQ(none.Shift(), 0);
}

} // namespace
} // namespace kel
