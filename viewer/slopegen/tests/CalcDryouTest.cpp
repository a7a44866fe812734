#include "viewer/slopegen/CalcDryou.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;

namespace {

void Set(TMakePolyline& L, std::vector<TPointX> pts) {
    L.Points() = pts;
}

void AddLine(TPolylineList& L, std::vector<TPointX> pts) {
    L.Items(L.Add()).Points() = pts;
}

double Sum(const TPolylineList& L) {
    double a = 0;
    for (const TMakePolyline* p : L.List())
        a += SectionArea(*p);
    return a;
}

double Length(const TPolylineList& L) {
    double s = 0;
    for (const TMakePolyline* p : L.List())
        for (int i = 1; i < p->Count(); ++i)
            s += std::hypot((*p)[i].dX - (*p)[i - 1].dX, (*p)[i].dY - (*p)[i - 1].dY);
    return s;
}

// Cut of depth 4: formation 10 wide at -4, 1:1 slopes up to the ground at
// 0, offsets -9 .. 9: a trapezoid of widths 10 and 18, 56 m2.
std::vector<TPointX> DeepCut() {
    return {{-9, 0}, {-5, -4}, {5, -4}, {9, 0}};
}

} // namespace

TEST(CalcDryou, CuttingSection) {
    // Formation 10 wide at 0, 1:1 slopes up to the level ground at 2:
    // widths 10 and 14, depth 2: 24 m2 of cut, no fill.
    TOrvODNCalcDryou c;
    AddLine(c.GrdList(), {{-50, 2}, {50, 2}});
    Set(c.OdnFkLine(), {{-7, 2}, {-5, 0}, {5, 0}, {7, 2}});
    ASSERT_TRUE(c.CalcPoly());
    EXPECT_TRUE(c.IsCalc());
    EXPECT_NEAR(Sum(c.GetCutArea(0)), 24, 1e-6);
    EXPECT_NEAR(Sum(c.FillArea()), 0, 1e-6);
}

TEST(CalcDryou, CutSplitBySoilLayers) {
    struct Case {
        const char* name;
        std::vector<TPointX> soil;
        double top, below;
    };
    const Case cases[] = {
        // Layer line 2 below the ground: widths 18 and 14 over 2 (32 m2),
        // then 14 and 10 over 2 (24 m2).
        {"level soil line", {{-30, -2}, {30, -2}}, 32, 24},
        // The soil line rises through the ground between -1 and 1 and
        // follows the ground there: 8 m2 move from the top layer down.
        {"soil line through the ground", {{-30, -2}, {-3, -2}, {0, 1}, {3, -2}, {30, -2}}, 24, 32},
    };
    for (const Case& k : cases) {
        TOrvODNCalcDryou c;
        AddLine(c.GrdList(), {{-30, 0}, {30, 0}});
        AddLine(c.GrdList(), k.soil);
        Set(c.OdnFkLine(), DeepCut());
        ASSERT_TRUE(c.CalcPoly()) << k.name;
        EXPECT_NEAR(Sum(c.GetCutArea(0)), k.top, 1e-6) << k.name;
        EXPECT_NEAR(Sum(c.GetCutArea(1)), k.below, 1e-6) << k.name;
        EXPECT_NEAR(Sum(c.FillArea()), 0, 1e-6) << k.name;
        EXPECT_THROW(c.GetCutArea(2), EListError);
    }
}

TEST(CalcDryou, FillAboveTheGroundAndBothDirections) {
    // A formation 2 above the level ground over 10 m: 20 m2 of fill, the
    // same whichever way the line is given.
    for (bool reversed : {false, true}) {
        TOrvODNCalcDryou c;
        AddLine(c.GrdList(), {{-30, 0}, {30, 0}});
        std::vector<TPointX> d = {{-5, 2}, {5, 2}};
        if (reversed)
            std::swap(d[0], d[1]);
        Set(c.OdnFkLine(), d);
        ASSERT_TRUE(c.CalcPoly());
        EXPECT_NEAR(Sum(c.FillArea()), 20, 1e-6) << reversed;
        EXPECT_NEAR(Sum(c.GetCutArea(0)), 0, 1e-6) << reversed;
    }
}

TEST(CalcDryou, MatchLinesLimitTheSection) {
    // The deep cut limited to offsets -5 .. 5: 10 wide by 4 deep, split 20
    // and 20 by the soil line 2 down.
    TOrvODNCalcDryou c;
    AddLine(c.GrdList(), {{-30, 0}, {30, 0}});
    AddLine(c.GrdList(), {{-30, -2}, {30, -2}});
    Set(c.OdnFkLine(), DeepCut());
    c.SetMatchLine(0, true, -5);
    c.SetMatchLine(1, true, 5);
    ASSERT_TRUE(c.CalcPoly());
    EXPECT_NEAR(Sum(c.GetCutArea(0)), 20, 1e-6);
    EXPECT_NEAR(Sum(c.GetCutArea(1)), 20, 1e-6);
}

TEST(CalcDryou, SlopeLinePiecesByLayer) {
    // The right slope of the deep cut as a slope line: its 4 * sqrt(2)
    // length lies half in each layer.
    TOrvODNCalcDryou c;
    AddLine(c.GrdList(), {{-30, 0}, {30, 0}});
    AddLine(c.GrdList(), {{-30, -2}, {30, -2}});
    Set(c.OdnFkLine(), DeepCut());
    AddLine(c.GetNrLine(1), {{5, -4}, {9, 0}});
    ASSERT_TRUE(c.CalcPoly());
    EXPECT_NEAR(Length(c.GetCutLen(1, 0)), 2 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(Length(c.GetCutLen(1, 1)), 2 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(Length(c.GetFillLine(1)), 0, 1e-9);
}

TEST(CalcDryou, FullSectionEndsTheSlopesAtTheGround) {
    // Formation 10 wide at -4 with design slopes drawn past the ground (to
    // offset 12 at height 3): ended at the ground they give the 56 m2 cut.
    for (TClipCrossEdge e : {cceNear, cceFar}) {
        TOrvODNCalcDryou c;
        AddLine(c.GrdList(), {{-30, 0}, {30, 0}});
        Set(c.OdnFkLine(), {{-5, -4}, {5, -4}});
        Set(c.GetOdnNrLine(0), {{-5, -4}, {-12, 3}});
        Set(c.GetOdnNrLine(1), {{5, -4}, {12, 3}});
        c.ClipHogo = e;
        ASSERT_TRUE(c.Calc());
        EXPECT_NEAR(Sum(c.GetCutArea(0)), 56, 1e-6);
        EXPECT_NEAR(Sum(c.FillArea()), 0, 1e-6);
    }
    // Without ending rules the lines stay as drawn: the parts above the
    // ground beyond offset 9 become fill (two triangles 3 by 3).
    TOrvODNCalcDryou c;
    AddLine(c.GrdList(), {{-30, 0}, {30, 0}});
    Set(c.OdnFkLine(), {{-5, -4}, {5, -4}});
    Set(c.GetOdnNrLine(0), {{-5, -4}, {-12, 3}});
    Set(c.GetOdnNrLine(1), {{5, -4}, {12, 3}});
    c.ClipHogo = cceNone;
    c.ClipKdn = cceNone;
    ASSERT_TRUE(c.Calc());
    EXPECT_NEAR(Sum(c.GetCutArea(0)), 56, 1e-6);
    EXPECT_NEAR(Sum(c.FillArea()), 9, 1e-6);
}

TEST(CalcDryou, NoGroundNoResult) {
    TOrvODNCalcDryou c;
    Set(c.OdnFkLine(), DeepCut());
    EXPECT_FALSE(c.CalcPoly());
    EXPECT_FALSE(c.IsCalc());
    c.GrdList().Add();
    EXPECT_FALSE(c.Calc());
    EXPECT_EQ(c.FillArea().Count(), 0);
}
