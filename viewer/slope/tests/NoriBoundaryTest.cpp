#include "viewer/slope/NoriBoundary.h"

#include "engine/dovcalc/tests/DovCalcFixture.h"
#include "engine/drawing/MakePolyline.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kel {
namespace {

using test::RoadFixture;

// The boundary line is the centre line at a level height; the stations
// asked for are kept.
class LevelLine : public TNoriBoundary {
public:
    explicit LevelLine(double z) : FZ(z) {}
    bool MakeStaList(TStaList&) override { return false; }
    bool GetSectPoint(double Sta, double& D, double& Z) override {
        Asked.push_back(Sta);
        D = 0;
        Z = FZ;
        return true;
    }
    std::vector<double> Asked;

private:
    double FZ;
};

// Ground z = g (x - x0) over a rectangle around the route, as two TIN
// triangles with the drawing's area index.
class BoundaryDrawing : public dctest::DrawingFixture {
protected:
    void Ground(double g, double x0) {
        auto z = [&](double x) { return g * (x - x0); };
        AddTri({-20, -30, z(-20)}, {220, -30, z(220)}, {220, 30, z(220)});
        AddTri({-20, -30, z(-20)}, {220, 30, z(220)}, {-20, 30, z(-20)});
        Index();
    }
};

TEST(NoriBoundarySearch, SearchRange) {
    LevelLine b(0);
    double s = 0, l = 0;
    b.GetSearchRange(100, 120, true, false, s, l);
    EXPECT_DOUBLE_EQ(s, 120);
    EXPECT_DOUBLE_EQ(l, 30);
    b.GetSearchRange(100, 120, false, true, s, l);
    EXPECT_DOUBLE_EQ(s, 100);
    EXPECT_DOUBLE_EQ(l, 20);
}

TEST_F(BoundaryDrawing, TinIsFoundOnlyOnItsLayer) {
    EXPECT_FALSE(HasTin(p_));
    AddPoly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, 1);
    EXPECT_FALSE(HasTin(p_));
    AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(HasTin(p_));
    EXPECT_FALSE(HasTin(nullptr));
}

TEST_F(BoundaryDrawing, SamplesOneUnitApartUpToTheAlignmentEnd) {
    Ground(0, 0); // level ground at 0 below a line at 5: no change
    RoadFixture f(125, 0, 0);
    LevelLine b(5);
    b.SetSyu(f.Syu());
    b.SetPlotCtl(p_);
    TMakePolyline poly;
    EXPECT_FALSE(b.SearchBoundaryAt(100, 30, true, &poly));
    std::vector<double> want;
    for (int s = 100; s <= 125; ++s)
        want.push_back(s);
    EXPECT_EQ(b.Asked, want);
    EXPECT_EQ(poly.Count(), 0);
}

TEST_F(BoundaryDrawing, CrossingIsBisectedToTheGroundLine) {
    // A 4 % ground against a level line: the boundary at 104.3, found to
    // the 1e-8 height tolerance (2.5e-7 in station on this grade).
    Ground(0.04, 104.3);
    RoadFixture f(200, 0, 0);
    LevelLine b(0);
    b.SetSyu(f.Syu());
    b.SetPlotCtl(p_);
    ASSERT_TRUE(b.IsIncludeTIN());
    TMakePolyline poly;
    TNBElevationLen before, after;
    ASSERT_TRUE(b.SearchBoundary(90, 130, false, true, &poly, &before, &after));
    ASSERT_EQ(poly.Count(), 1);
    EXPECT_NEAR(poly[0].dX, 104.3, 3e-7);
    EXPECT_DOUBLE_EQ(poly[0].dY, 0);
    EXPECT_DOUBLE_EQ(poly[0].dZ, 0);
    EXPECT_DOUBLE_EQ(before.FLen, 104);
    EXPECT_DOUBLE_EQ(after.FLen, 105);
    EXPECT_EQ(before.FRelZ, 1);
    EXPECT_EQ(after.FRelZ, -1);
    // Backward from 130 finds the same boundary.
    ASSERT_TRUE(b.SearchBoundary(90, 130, false, false, &poly));
    EXPECT_NEAR(poly[0].dX, 104.3, 3e-7);
}

TEST_F(BoundaryDrawing, NothingWithoutATin) {
    RoadFixture f(200, 0, 0);
    LevelLine b(0);
    b.SetSyu(f.Syu());
    b.SetPlotCtl(p_);
    TMakePolyline poly;
    EXPECT_FALSE(b.SearchBoundaryAt(0, 50, true, &poly));
    EXPECT_TRUE(b.Asked.empty());
    EXPECT_FALSE(b.SearchBoundaryAt(0, 50, true, nullptr));
}

TNRBStaListItem& AddItem(TNoriBoundaryStaList& l, double s, int earth, int dir, double push = 0) {
    const int i = l.Add(s, 0, TStaKinds(1u));
    TNRBStaListItem& it = l.GetBoundaryItems(i);
    it.SetTypeOfEarth(earth);
    it.SetPushDir(dir);
    it.SetPushSta(push);
    return it;
}

TEST(NoriBoundaryList, SingleBoundaryGetsItsPartner) {
    TNoriBoundaryStaList l;
    EXPECT_EQ(l.AdjustPrecision(), 5);
    EXPECT_DOUBLE_EQ(l.AdjustEPS(), 1e-5);
    AddItem(l, 150.0, 0, 0, 140);
    l.AdjustDoubleSections(false);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_DOUBLE_EQ(l.Sta(0), 150.0);
    const TNRBStaListItem& p = l.GetBoundaryItems(1);
    EXPECT_NEAR(p.Sta(), 150.00001, 1e-12);
    EXPECT_TRUE(p.IsMori());
    EXPECT_TRUE(p.IsBoundaryDBL());
    EXPECT_TRUE(p.DBLNew());
    EXPECT_DOUBLE_EQ(p.DBLRefSta(), 150.0);
    EXPECT_EQ(p.PushDir(), 1);
    EXPECT_DOUBLE_EQ(p.PushSta(), 140);

    // Pushed backward: the partner goes before it.
    TNoriBoundaryStaList m;
    AddItem(m, 150.0, 1, 1, 160);
    m.AdjustDoubleSections(false);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_NEAR(m.Sta(0), 149.99999, 1e-12);
    EXPECT_TRUE(m.GetBoundaryItems(0).IsKiri());
    EXPECT_EQ(m.GetBoundaryItems(0).PushDir(), 0);
}

TEST(NoriBoundaryList, PairsAreMovedOrCompleted) {
    struct Case {
        double s0;
        int e0;
        double s1;
        int e1;
        int prec;
        int count;
        double sta0, sta1;
        int movedIdx, movedAttr;
    } cases[] = {
        // Same station within 1e-5 at 6 decimals: the fill moves next to the cut.
        {150.0, 0, 150.000009, 1, 6, 2, 150.0, 150.000001, 1, 2},
        {150.0, 1, 150.000009, 0, 6, 2, 150.000008, 150.000009, 0, 2},
        // Reversed: the fill after the cut moves next to it.
        {120.0, 0, 100.0, 1, 5, 2, 120.0, 120.00001, 1, 1},
        // Apart: a fill partner is inserted after the cut.
        {100.0, 0, 120.0, 1, 5, 3, 100.0, 100.00001, 1, 1},
        {100.0, 1, 120.0, 0, 5, 3, 100.0, 119.99999, 1, 1},
    };
    for (const Case& c : cases) {
        TNoriBoundaryStaList l;
        l.SetAdjustPrecision(c.prec);
        AddItem(l, c.s0, c.e0, 0);
        AddItem(l, c.s1, c.e1, 1);
        l.AdjustDoubleSections(false);
        ASSERT_EQ(l.Count(), c.count) << c.s0 << " " << c.s1;
        EXPECT_NEAR(l.Sta(0), c.sta0, 1e-9);
        EXPECT_NEAR(l.Sta(1), c.sta1, 1e-9);
        EXPECT_EQ(l.GetBoundaryItems(c.movedIdx).Attr(), c.movedAttr);
    }
    // With bHEI only a same-station pair is adjusted.
    TNoriBoundaryStaList l;
    AddItem(l, 100.0, 0, 0);
    AddItem(l, 120.0, 1, 1);
    l.AdjustDoubleSections(true);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_DOUBLE_EQ(l.Sta(1), 120.0);
}

TEST(NoriBoundaryList, ReverseTypeAndCopy) {
    TNoriBoundaryStaList l;
    AddItem(l, 1, 0, 0);
    AddItem(l, 2, 1, 0);
    AddItem(l, 3, 7, 0);
    l.ReverseType();
    EXPECT_EQ(l.GetBoundaryItems(0).TypeOfEarth(), 1);
    EXPECT_EQ(l.GetBoundaryItems(1).TypeOfEarth(), 0);
    EXPECT_EQ(l.GetBoundaryItems(2).TypeOfEarth(), 7);
    TNRBStaListItem c;
    l.GetBoundaryItems(0).SetdD(2.5);
    c.Assign(l.GetBoundaryItems(0));
    EXPECT_DOUBLE_EQ(c.dD(), 2.5);
    EXPECT_EQ(c.TypeOfEarth(), 1);
}

TEST(NoriBoundaryStations, VerticalCurvesAreSampledDensely) {
    RoadFixture f(100, 10, 0, 3);
    f.pts[1].vcl = 20; // the middle point at 50
    TStaList l;
    AddVclStations(l, f.Syu(), f.Jsf(), 5);
    l.DeleteDup();
    ASSERT_EQ(l.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(l.Items(i), 40 + 5 * i);
    EXPECT_EQ(l.Attr(0), 1);
    EXPECT_EQ(l.Attr(2), 0);
    // A list with a range refuses what lies outside it.
    TStaList r;
    r.SetStSta(0);
    r.SetEdSta(50);
    AddVclStations(r, f.Syu(), f.Jsf(), 5);
    r.DeleteDup();
    EXPECT_EQ(r.Count(), 3);
}

TEST(NoriBoundaryStations, CrossFallRowsAndAreas) {
    RoadFixture f(100, 10, 0);
    f.AddArea(0, {{16, 3, -2, 0}}, {{16, 3, -2, 0}}, 3, 10.0); // rows at 0, 10, 20
    f.AddArea(60, {{16, 3, -2, 0}}, {{16, 3, -2, 0}});
    TStaList l;
    AddSlpStations(l, f.Syu(), f.Ofk(), 5, 0, 100);
    l.DeleteDup();
    // 0, 5, 10, 15, 20; nothing from the area with one row.
    ASSERT_EQ(l.Count(), 5);
    EXPECT_DOUBLE_EQ(l.Items(4), 20);
    EXPECT_EQ(l.Attr(2), 1);
    EXPECT_EQ(l.Attr(3), 0);
    // Only the areas from the one holding the start to the one holding the end.
    TStaList m;
    AddSlpStations(m, f.Syu(), f.Ofk(), 5, 70, 100);
    EXPECT_EQ(m.Count(), 0);
}

} // namespace
} // namespace kel
