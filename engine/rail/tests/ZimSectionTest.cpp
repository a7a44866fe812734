/*
 * Checks how cross-section outlines are built, from single vertices up to their placement in
 * space. A TNubItemList holds vertices with a radius and an attribute, MakeNubSenkei joins them
 * into line and arc elements, and GetPolyline breaks the arcs into short straight parts.
 * TZimSection makes such lists for the base, top, bottom and trolley outlines out of one
 * TZimLimData set and keeps the divided polylines beside them. Widening, cant and height are set
 * before MakeSection, which works them in; SetDummyPoint comes after it. Expected section
 * coordinates are in millimetres and are worked out from the default dimensions.
 */
#include "engine/rail/ZimSection.h"

#include "engine/rail/ZimLim.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The constructor fills in the default dimensions of the rail type by itself; the set is returned
// by value, so a test can change its copy freely.
TZimLimData DefaultSet(int RailType) {
    return TZimLimData("test", RailType);
}

// ---- Outline lists ----------------------------------------------------------

TEST(NubItemList, QuarterArcOfRadius1000IsDividedInto18TangentParts) {
    // Clockwise arc about the origin from (0, 1000) to (1000, 0).
    TNubItemList l;
    // The radius of a point belongs to the element that starts there: positive turns clockwise,
    // negative counter-clockwise. The next argument is the number of parts, with 0 leaving it to
    // be worked from the arc.
    l.AddPoint(0, 1000, 1000, 0, NUBKEN_CL);
    l.AddPoint(1000, 0, 0, 0, NUBKEN_HTOP_R);
    l.MakeNubSenkei();
    ASSERT_EQ(l.NubCount(), 1);
    const TSENKEId* e = l.GetNubSen(0);
    EXPECT_EQ(e->mode, 2);
    EXPECT_NEAR(e->xm, 0, 1e-9);
    EXPECT_NEAR(e->ym, 0, 1e-9);
    EXPECT_NEAR(e->len, 1000 * kPi / 2, 1e-6);
    // Direction at the start: to the right (0), at the end: down (3π/2).
    EXPECT_NEAR(e->s1, 0, 1e-12);
    EXPECT_NEAR(e->s2, 3 * kPi / 2, 1e-12);
    TZimPolyline p;
    l.GetPolyline(p);
    EXPECT_EQ(l.GetNubAttr(0)->DivCount, 18);
    EXPECT_EQ(l.GetDivCount(0), 18);
    // Start, 18 tangent crossings, end.
    ASSERT_EQ(p.Count(), 20);
    EXPECT_EQ(p.GetAttr(0), NUBKEN_CL);
    EXPECT_EQ(p.GetAttr(19), NUBKEN_HTOP_R);
    for (int i = 1; i < 19; ++i) {
        EXPECT_EQ(p.GetAttr(i), NUBKEN_NP);
        // The crossings of neighbouring tangents lie outside the arc. Eighteen parts of 5 degrees
        // put them at 1000 / cos(2.5°) = 1000.95, within the 1 mm allowed; seventeen would give
        // 1001.07.
        const double r = std::hypot(p[i].dX, p[i].dY);
        EXPECT_GE(r, 1000 - 1e-9);
        EXPECT_LE(r, 1001 + 1e-9) << i;
    }
}

TEST(NubItemList, CounterClockwiseArcSweepsTheShortWay) {
    TNubItemList l;
    l.AddPoint(1000, 0, -1000, 4, NUBKEN_NP);
    l.AddPoint(0, 1000, 0, 0, NUBKEN_NP);
    l.MakeNubSenkei();
    const TSENKEId* e = l.GetNubSen(0);
    EXPECT_NEAR(e->xm, 0, 1e-9);
    EXPECT_NEAR(e->ym, 0, 1e-9);
    EXPECT_NEAR(e->s1, kPi / 2, 1e-12);
    EXPECT_NEAR(e->s2, kPi, 1e-12);
    EXPECT_NEAR(e->len, 1000 * kPi / 2, 1e-6);
    TMakePolyline p;
    l.GetPolyline(p);
    // Start, four crossings and end: the count given with the point is used in place of the worked
    // one, which would be 18 for this arc.
    EXPECT_EQ(p.Count(), 6); // the given four parts
}

TEST(NubItemList, WideningBelowTheToleranceChangesNothing) {
    TNubItemList l;
    l.AddPoint(0, 0, 0, 0, NUBKEN_CL);
    l.AddPoint(10, 0, 0, 0, NUBKEN_NP);
    l.AddPoint(0, 10, 0, 0, NUBKEN_CL);
    l.Wide(0.9e-6);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.X(1), 10);
    EXPECT_EQ(l.GetAttr(0), NUBKEN_CL);
    // A real widening moves every vertex, turns its centre points into WP and
    // puts the unshifted ends back as centre points.
    l.Wide(5);
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l.GetAttr(0), NUBKEN_CL);
    EXPECT_EQ(l.X(0), 0);
    EXPECT_EQ(l.GetAttr(1), NUBKEN_WP);
    EXPECT_EQ(l.X(1), 5);
    EXPECT_EQ(l.X(2), 15);
    EXPECT_EQ(l.GetAttr(4), NUBKEN_CL);
    EXPECT_EQ(l.X(4), 0);
}

TEST(ZimPolyline, AttributeLookups) {
    TZimPolyline p;
    const int attrs[] = {1, 0, 6, 1, 0, 1, 1};
    for (int a : attrs)
        p.AddPoint(0, 0, a);
    // The second argument counts matches from 0. The centre attribute stands at 0, 3, 5 and 6, so
    // match 2 is at 5 and match 4 does not exist.
    EXPECT_EQ(p.AttrToIdx(NUBKEN_CL, 0), 0);
    EXPECT_EQ(p.AttrToIdx(NUBKEN_CL, 2), 5);
    EXPECT_EQ(p.AttrToIdx(NUBKEN_CL, 4), -1);
    EXPECT_EQ(p.AttrToIdx(NUBKEN_HTOP_L, 0), -1);
    int idx[3];
    ASSERT_TRUE(p.AttrToIdx3(NUBKEN_CL, idx));
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 3);
    EXPECT_EQ(idx[2], 5);
    EXPECT_FALSE(p.AttrToIdx3(NUBKEN_HTOP_R, idx));
}

TEST(ZimPolyline, FewerThanThreeCentrePointsGetNoDummies) {
    TZimPolyline p;
    p.AddPoint(0, 0, NUBKEN_CL);
    p.AddPoint(5, 0, NUBKEN_NP);
    p.AddPoint(0, 5, NUBKEN_CL);
    p.SetDummyPoint();
    EXPECT_EQ(p.Count(), 3);
}

// ---- Sections -----------------------------------------------------------------

struct V {
    double x, y;
    int attr;
};

TEST(ZimSection, OrdinaryDCRightHalfOfTheDefaultSet) {
    TZimSection s;
    s.MakeSection(DefaultSet(0));
    const TNubItemList& b = s.BaseNub();
    // The side meets the base arc here: the arc has radius 2150 and its top at 4300, so its centre
    // is at 2150, and the edge stands at half the width, 1900.
    const double hR = 2150 + std::sqrt(2150.0 * 2150 - 1900.0 * 1900); // 3156.23
    // The step from 1575 to 1900 and the side from 920 to hR are each divided into thirds, which
    // gives two extra vertices without a mark on either.
    const V expect[] = {{0, 25, NUBKEN_CL},
                        {1225, 25, 0},
                        {1575, 375, 0},
                        {1575, 920, 0},
                        {1575 + 325.0 / 3, 920, 0},
                        {1575 + 650.0 / 3, 920, 0},
                        {1900, 920, NUBKEN_HBTM_R},
                        {1900, 920 + (hR - 920) / 3, 0},
                        {1900, 920 + 2 * (hR - 920) / 3, 0},
                        {1900, hR, NUBKEN_HTOP_R},
                        {0, 4300, NUBKEN_CL}};
    ASSERT_EQ(b.Count(), 21);
    // Only the right half up to the top joint is listed. Vertex 10 is shared by both halves, hence
    // 2 * 10 + 1 = 21 in all.
    for (int i = 0; i < 11; ++i) {
        EXPECT_NEAR(b.X(i), expect[i].x, 1e-9) << i;
        EXPECT_NEAR(b.Y(i), expect[i].y, 1e-9) << i;
        EXPECT_EQ(b.GetAttr(i), expect[i].attr) << i;
    }
    EXPECT_NEAR(hR, 3156.23, 0.005);
    EXPECT_EQ(b.R(9), -2150);
    EXPECT_EQ(b.GetDivCount(9), 18);
    // The joint at the top carries the left arc: from (0, 4300) down to the
    // mirror of HTOP_R.
    EXPECT_EQ(b.R(10), -2150);
    EXPECT_NEAR(b.X(11), -1900, 1e-9);
    EXPECT_EQ(b.GetAttr(11), NUBKEN_HTOP_L);
    // The base arc element: 2330.07 mm in 18 parts of at most 131.12 mm.
    const TSENKEId* arc = b.GetNubSen(9);
    EXPECT_NEAR(arc->len, 2330.07, 0.01);
    // 131.12 is the arc length per part that keeps the tangent crossings within 1 mm: 2 * 2150 *
    // acos(2150 / 2151). 2330.07 / 131.12 = 17.8, rounded up to 18.
    EXPECT_NEAR(ArcDivLength(2150), 131.12, 0.005);
    // The bottom band and the trolley zone of the type.
    EXPECT_EQ(s.BtmNub().Count(), 7);
    EXPECT_EQ(s.BtmNub().GetAttr(1), NUBKEN_HBTM_BR);
    EXPECT_NEAR(s.BtmNub().X(1), 1575, 1e-9);
    EXPECT_NEAR(s.BtmNub().Y(1), 375, 1e-9);
    EXPECT_FALSE(s.NeedWideTro());
    ASSERT_EQ(s.TroNub().Count(), 7);
    EXPECT_NEAR(s.TroNub().X(1), 250, 1e-9);
    EXPECT_NEAR(s.TroNub().Y(1), 4550, 1e-9);
    EXPECT_NEAR(s.TroNub().Y(2), 5700, 1e-9);
    // The densified outline closes at its lower centre point.
    const TZimPolyline& p = s.BasePoly();
    EXPECT_EQ(p.GetAttr(0), NUBKEN_CL);
    EXPECT_EQ(p.GetAttr(p.Count() - 1), NUBKEN_CL);
    EXPECT_EQ(p.Count(), 1 + 20 + 2 * 18);
}

TEST(ZimSection, DCTopOutlineStandsOnTheBaseArc) {
    TZimSection s;
    s.MakeSection(DefaultSet(0));
    const TNubItemList& t = s.TopNub();
    ASSERT_EQ(t.Count(), 9);
    // (0, 4300) arc +2150 to x = 1350 on the base arc, up to the roof
    // circle about (0, 4000) of radius 1800, along it to y = 5700.
    EXPECT_EQ(t.R(0), 2150);
    EXPECT_NEAR(t.X(1), 1350, 1e-9);
    EXPECT_NEAR(t.Y(1), 2150 + std::sqrt(2150.0 * 2150 - 1350.0 * 1350), 1e-9);
    EXPECT_NEAR(t.Y(2), 4000 + std::sqrt(1800.0 * 1800 - 1350.0 * 1350), 1e-9);
    EXPECT_EQ(t.R(2), -1800);
    // The roof circle is cut off at 5700, which is 1700 above its centre: x = sqrt(1800^2 -
    // 1700^2) = 591.6.
    EXPECT_NEAR(t.X(3), std::sqrt(1800.0 * 1800 - 1700.0 * 1700), 1e-9);
    EXPECT_NEAR(t.Y(4), 5700, 1e-9);
}

TEST(ZimSection, SubwayGIsSymmetricAndStartsAtItsLowerCentre) {
    TZimSection s;
    s.MakeSection(DefaultSet(3));
    const TNubItemList& b = s.BaseNub();
    ASSERT_EQ(b.Count(), 21);
    for (int i = 0; i < b.Count(); ++i) {
        EXPECT_NEAR(b.X(i), -b.X(b.Count() - 1 - i), 1e-9) << i;
        EXPECT_NEAR(b.Y(i), b.Y(b.Count() - 1 - i), 1e-9) << i;
    }
    const TZimPolyline& p = s.BasePoly();
    EXPECT_EQ(p[0].dX, 0);
    EXPECT_EQ(p[0].dY, 25);
    EXPECT_EQ(p.GetAttr(0), NUBKEN_CL);
    EXPECT_EQ(p.Last().dX, 0);
    EXPECT_EQ(p.Last().dY, 25);
    EXPECT_EQ(p.GetAttr(p.Count() - 1), NUBKEN_CL);
    EXPECT_EQ(p.AttrToIdx(NUBKEN_LN, 0), 1);
    EXPECT_EQ(s.TopPoly().Count(), 0);
    EXPECT_EQ(s.TroPoly().Count(), 0);
}

TEST(ZimSection, EveryRailTypeBuildsAClosedBase) {
    for (int rt = 0; rt <= 6; ++rt) {
        SCOPED_TRACE(rt);
        TZimSection s;
        s.SetIsForm(true, true);
        // Side 0 is the left and 1 the right, followed by the part from 1 to 3. Different widths
        // on the two sides keep symmetry from hiding a gap where the outline should close.
        s.SetWide(0, 1, 40), s.SetWide(1, 1, 60), s.SetWide(1, 3, 20);
        s.SetC(80);
        s.MakeSection(DefaultSet(rt));
        const TZimPolyline& p = s.BasePoly();
        ASSERT_GT(p.Count(), 4);
        EXPECT_NEAR(p[0].dX, p.Last().dX, 1e-9);
        EXPECT_NEAR(p[0].dY, p.Last().dY, 1e-9);
        int idx[3];
        EXPECT_TRUE(p.AttrToIdx3(NUBKEN_CL, idx));
    }
}

// A section cleared and rebuilt, type after type and with its settings
// changed in between, gives the outlines a new section gives.
TEST(ZimSection, ClearedSectionRebuildsAsANewOne) {
    auto set = [](TZimSection& x, int k) {
        x.SetIsForm(k % 2 == 0, k % 3 == 0);
        x.SetWide(0, 1, 10.0 * k), x.SetWide(1, 1, 60), x.SetWide(1, 3, 5.0 * k);
        x.SetC(20.0 * k);
    };
    auto same = [](const TZimPolyline& a, const TZimPolyline& b) {
        ASSERT_EQ(a.Count(), b.Count());
        for (int i = 0; i < a.Count(); ++i) {
            EXPECT_EQ(a[i].dX, b[i].dX) << i;
            EXPECT_EQ(a[i].dY, b[i].dY) << i;
            EXPECT_EQ(a.GetAttr(i), b.GetAttr(i)) << i;
        }
    };
    TZimSection reused;
    for (int k = 0; k < 14; ++k) {
        // The types run 0, 3, 6, 2, 5, 1, 4 and then again. Each follows a different one, and on
        // its second turn k has the other parity, so the settings differ as well.
        const int rt = (k * 3) % 7;
        SCOPED_TRACE(k);
        TZimSection fresh;
        set(fresh, k);
        fresh.MakeSection(DefaultSet(rt));
        fresh.SetDummyPoint();
        reused.Clear();
        set(reused, k);
        reused.MakeSection(DefaultSet(rt));
        reused.SetDummyPoint();
        // Compared exactly, without a tolerance: the same steps on the same input must give the
        // same doubles, so any difference is something left over in the reused section.
        same(fresh.BasePoly(), reused.BasePoly());
        same(fresh.TopPoly(), reused.TopPoly());
        same(fresh.BtmPoly(), reused.BtmPoly());
        same(fresh.TroPoly(), reused.TroPoly());
    }
}

TEST(ZimSection, UnknownRailTypeRaisesWithEmptyOutlines) {
    TZimSection s;
    s.MakeSection(DefaultSet(0));
    s.Clear();
    TZimLimData bad = DefaultSet(0);
    bad.SetRailType(7);
    try {
        s.MakeSection(bad);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "MakeSection: 不正なRailType");
    }
    EXPECT_EQ(s.BasePoly().Count(), 0);
    EXPECT_EQ(s.TopPoly().Count(), 0);
}

TEST(ZimSection, HighSpeedTopTypeOutsideTheTableLeavesTheBaseEmpty) {
    TZimLimData l = DefaultSet(2);
    TZimSection s;
    s.MakeSection(l);
    EXPECT_GT(s.BasePoly().Count(), 0);
    l.SetTop_Type(5);
    TZimSection t;
    // Unlike an unknown rail type, an unknown top type raises nothing here; the caller sees it
    // only by the empty base.
    t.MakeSection(l);
    EXPECT_EQ(t.BasePoly().Count(), 0);
}

TEST(ZimSection, CantIsClampedToGaugePlusSlackWithItsSign) {
    struct Case {
        double c, s;
        TRailCalcMode mode;
        double clamped, angle;
    };
    const Case cases[] = {
        {2000, 0, RCM_Zim, 1067, kPi / 2},
        {-2000, 0, RCM_Zim, -1067, -kPi / 2},
        {100, 0, RCM_Zim, 100, std::asin(100 / 1067.0)},
        // Clamped to G + S = 1077, more than the gauge the ordinary mode
        // divides by: the angle stops at a right angle.
        {2000, 10, RCM_Zim, 1077, kPi / 2},
        {100, 10, RCM_SubG, 100, std::asin(100 / 1077.0)},
    };
    for (const Case& c : cases) {
        TZimSection s;
        s.SetCalcMode(c.mode);
        s.SetS(c.s);
        s.SetC(c.c);
        // 1077 / 1067 is above 1, where asin gives NaN, so the ratio has to be held at 1 before
        // the angle is taken. RCM_SubG divides by gauge plus slack instead, which gives 100 / 1077
        // in the last case.
        const double a = s.CantRad();
        EXPECT_EQ(s.C(), c.clamped);
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, c.angle, 1e-12);
    }
}

TEST(ZimSection, CantTurnsAboutTheLowerRailOrTheCentre) {
    const double sn = 100 / 1067.0, cs = std::sqrt(1 - sn * sn);
    struct Case {
        TCantType type;
        bool hold;
        double x0, y0; // where the lower centre vertex (0, 25) goes
    };
    // Held at the centre, the section turns about it and rises by half the cant, 50. Otherwise it
    // turns about the left rail at -533.5, which lifts the centre by the same 533.5 * 100 / 1067 =
    // 50 but also shifts it sideways. The propeller type turns about the centre without lifting.
    const Case cases[] = {
        {ctNormal, true, -25 * sn, 50 + 25 * cs},
        {ctNormal, false, -533.5 * (1 - cs) - 25 * sn, 50 + 25 * cs},
        {ctPropeller, false, -25 * sn, 25 * cs},
    };
    for (const Case& c : cases) {
        TZimSection s;
        s.SetCType(c.type);
        s.SetCHoldCenter(c.hold);
        s.SetC(100);
        s.SetH(7);
        s.MakeSection(DefaultSet(3));
        EXPECT_NEAR(s.BaseNub().X(0), c.x0, 1e-9);
        EXPECT_NEAR(s.BaseNub().Y(0), c.y0 + 7, 1e-9);
    }
    // A positive cant raises the right rail by the cant about the left one.
    TZimSection s;
    s.SetC(100);
    s.SetH(7);
    double x = 0, y = 0;
    s.CalcCantXY(533.5, 0, x, y);
    EXPECT_NEAR(y, 107, 1e-9);
    EXPECT_NEAR(x, -533.5 + 1067 * cs, 1e-9);
    // A negative cant turns about the right rail, which stays put.
    s.SetC(-100);
    s.CalcCantXY(533.5, 0, x, y);
    EXPECT_NEAR(x, 533.5, 1e-9);
    EXPECT_NEAR(y, 7, 1e-9);
    // No cant: no turn, but the height is still added.
    s.SetC(0);
    s.CalcCantXY(100, 20, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 27);
    TZimSection flat;
    // Without cant MakeSection leaves the height out too: the lower vertex stays at 25, not 525,
    // although CalcCantXY adds the height.
    flat.SetH(500);
    flat.MakeSection(DefaultSet(0));
    EXPECT_EQ(flat.BaseNub().Y(0), 25);
}

TEST(ZimSection, ACTrolleyZoneStaysWithinItsHalfWidth) {
    TZimSection s;
    s.SetWide(1, 2, 300); // right upper widening beyond Tr0/2 = 250
    s.SetWide(0, 2, 100); // left: arched, 150 wide, shifted by 100
    s.MakeSection(DefaultSet(1));
    EXPECT_TRUE(s.NeedWideTro());
    const TNubItemList& t = s.TroNub();
    int br = -1, tr = -1, tl = -1, bl = -1;
    for (int i = 0; i < t.Count(); ++i) {
        if (t.GetAttr(i) == NUBKEN_HBTM_R)
            br = i;
        if (t.GetAttr(i) == NUBKEN_HTOP_R)
            tr = i;
        if (t.GetAttr(i) == NUBKEN_HTOP_L)
            tl = i;
        if (t.GetAttr(i) == NUBKEN_HBTM_L)
            bl = i;
    }
    ASSERT_GE(br, 0);
    EXPECT_NEAR(t.X(br), 250, 1e-9);
    EXPECT_NEAR(t.X(br - 1), 249, 1e-9); // the 1 mm flat zone, shifted
    EXPECT_EQ(t.GetAttr(br - 1), NUBKEN_WP);
    // A widening of 300 uses up more than the half width of 250, so no arch is left on this side
    // and the top edge is flat, with radius 0.
    EXPECT_NEAR(t.X(tr), 250, 1e-9);
    EXPECT_NEAR(t.Y(tr), 5900, 1e-9);
    EXPECT_EQ(t.R(tr), 0);
    EXPECT_NEAR(t.X(tl), -250, 1e-9);
    // The arch height is taken at 150, the half width before the shift; the shift by 100 then
    // carries that point to -250.
    EXPECT_NEAR(t.Y(tl), ArcHeightAt(150, 5900, 1800), 1e-9);
    EXPECT_NEAR(t.X(bl), -250, 1e-9);
}

TEST(ZimSection, DummyPointsOnlyWhereTheOutlineWasNotWidened) {
    TZimSection plain;
    plain.MakeSection(DefaultSet(0));
    const int n = plain.BasePoly().Count(), e = plain.BaseNub().NubCount();
    plain.SetDummyPoint();
    EXPECT_EQ(plain.BasePoly().Count(), n + 4);
    EXPECT_EQ(plain.BaseNub().NubCount(), e + 4);
    // The index table has one entry more than there are elements, for the end point of the last: e
    // + 4 + 1.
    EXPECT_EQ(plain.BaseNubIdxCnt(), e + 5);
    EXPECT_EQ(plain.GetBaseAttr(1), NUBKEN_WP);
    EXPECT_EQ(plain.BaseNub().GetNubAttr(0)->Attr1, NUBKEN_CL);
    EXPECT_EQ(plain.BaseNub().GetNubAttr(0)->Attr2, NUBKEN_WP);

    TZimSection wide;
    for (int lr = 0; lr < 2; ++lr)
        for (int part = 1; part <= 3; ++part)
            wide.SetWide(lr, part, 50);
    wide.MakeSection(DefaultSet(0));
    const int wn = wide.BasePoly().Count(), we = wide.BaseNub().NubCount();
    wide.SetDummyPoint();
    // Widening on both sides has already put WP points next to the centre points, so nothing is
    // added.
    EXPECT_EQ(wide.BasePoly().Count(), wn);
    EXPECT_EQ(wide.BaseNub().NubCount(), we);

    // Entry i of an index table is the first densified point of element i.
    for (TZimSection* s : {&plain, &wide}) {
        const TNubItemList& b = s->BaseNub();
        ASSERT_EQ(s->GetBaseNubIdx(b.NubCount()), s->BasePoly().Count() - 1);
        for (int i = 0; i < b.NubCount(); ++i) {
            const TPointX& p = s->BasePoly()[s->GetBaseNubIdx(i)];
            EXPECT_NEAR(p.dX, b.GetNubSen(i)->x1, 1e-9) << i;
            EXPECT_NEAR(p.dY, b.GetNubSen(i)->y1, 1e-9) << i;
        }
    }
}

TEST(ZimSection, OutermostExtents) {
    TZimSection s;
    s.MakeSection(DefaultSet(0));
    double dd = 0, hh = 0;
    ASSERT_TRUE(s.CalcDD1(1, 2000, dd));
    EXPECT_NEAR(dd, 1900, 1e-9);
    ASSERT_TRUE(s.CalcDD1(-1, 2000, dd));
    EXPECT_NEAR(dd, -1900, 1e-9);
    // Above its vertical edge the base arc is narrower than the top
    // outline's vertical edge at T1/2: the section answers the wider one.
    ASSERT_TRUE(s.BaseNub().CalcDD1(1, 4000, dd));
    EXPECT_NEAR(dd, std::sqrt(2150.0 * 2150 - 1850.0 * 1850), 1e-9);
    ASSERT_TRUE(s.CalcDD1(1, 4000, dd));
    EXPECT_NEAR(dd, 1350, 1e-9);
    EXPECT_FALSE(s.CalcDD1(1, 9000, dd));
    // On failure the result is set to 0; the 1350 of the call before does not stay.
    EXPECT_EQ(dd, 0);
    ASSERT_TRUE(s.CalcDD2(1, dd, hh));
    EXPECT_NEAR(dd, 1900, 1e-9);
    EXPECT_TRUE(s.ptInBase(0, 1000));
    EXPECT_FALSE(s.ptInBase(2000, 1000));
    EXPECT_TRUE(s.ptInTop(0, 5000));
}

TEST(ZimSection, ThreeDPlacement) {
    const double a = kPi / 6;
    TZimConvParam3D p;
    TZimSection::InitConvParam3D(10, 20, 5, a, p);
    // The outline's sideways axis (ux, uy) is the direction (dx, dy) turned left by a right angle,
    // and the direction itself is level, as dz is 0.
    EXPECT_NEAR(p.Housen.dx, -std::cos(a), 1e-15);
    EXPECT_NEAR(p.Housen.dy, -std::sin(a), 1e-15);
    EXPECT_NEAR(p.Housen.ux, std::sin(a), 1e-15);
    EXPECT_NEAR(p.Housen.uy, -std::cos(a), 1e-15);
    EXPECT_EQ(p.Housen.dz, 0);
    TMakePolyline in, out;
    // x runs along (ux, uy) and y becomes height, both from millimetres to metres: 10 + 1 *
    // sin(30°) = 10.5 and 5 + 2 = 7. The z of 3 in the input is not used.
    in.AddPoint(1000, 2000, 3);
    in.AddPoint(-500, 0, 0);
    TZimSection::Polyline2Dto3D(in, p, out);
    ASSERT_EQ(out.Count(), 2);
    EXPECT_NEAR(out[0].dX, 10.5, 1e-12);
    EXPECT_NEAR(out[0].dY, 20 - std::cos(a), 1e-12);
    EXPECT_NEAR(out[0].dZ, 7, 1e-12);
    EXPECT_NEAR(out[1].dX, 10 - 0.25, 1e-12);
    EXPECT_NEAR(out[1].dZ, 5, 1e-12);

    TZimSection s;
    s.MakeSection(DefaultSet(0));
    TMakePolyline base, top;
    THousen h;
    s.Get3DPolyline(base, top, h, 10, 20, 5, a);
    EXPECT_EQ(base.Count(), s.BasePoly().Count());
    EXPECT_EQ(top.Count(), s.TopPoly().Count());
    EXPECT_NEAR(h.ux, std::sin(a), 1e-15);
    EXPECT_NEAR(base[0].dZ, 5.025, 1e-12);
}

TEST(ZimSection, SetRailDTakesTheStationResult) {
    TRailD_Rec r;
    r.Gauge = 1435;
    r.SlackL = 5, r.SlackR = 15;
    r.Cant = 60, r.RSgn = 1, r.CantH = 12;
    r.CantType = 1, r.CantHoldCenter = true;
    r.DL1 = 1, r.DL2 = 2, r.DL3 = 3, r.DR1 = 4, r.DR2 = 5, r.DR3 = 6;
    r.IsFormR = true;
    TZimSection s;
    s.SetRailD(RCM_SubM, r);
    EXPECT_EQ(s.G(), 1435);
    EXPECT_EQ(s.S(), 15);
    // The sign of C tells which rail the section turns about, so a cant of 60 with RSgn 1 is
    // stored as -60.
    EXPECT_EQ(s.C(), -60);
    EXPECT_EQ(s.H(), 12);
    EXPECT_EQ(s.CType(), ctPropeller);
    EXPECT_FALSE(s.CHoldCenter());
    EXPECT_TRUE(s.IsFormR());
    EXPECT_FALSE(s.IsFormL());
    EXPECT_EQ(s.GetWide(0, 3), 1); // subway modes widen every part by DL1/DR1
    EXPECT_EQ(s.GetWide(1, 2), 4);
    s.SetRailD(RCM_Zim, r);
    EXPECT_EQ(s.GetWide(0, 3), 3);
    EXPECT_EQ(s.GetWide(1, 2), 5);
    TZimSection copy;
    copy.SetCHoldCenter(true);
    copy.SetRailD(s);
    EXPECT_EQ(copy.C(), -60);
    EXPECT_EQ(copy.GetWide(1, 3), 6);
    // Copying from another section brings cant and widening but not the hold-centre setting: the
    // source has false, the copy keeps its own true.
    EXPECT_TRUE(copy.CHoldCenter());
}

TEST(ZimSectList, CountGrowsAndShrinks) {
    TZimSectList l;
    l.SetCount(3);
    EXPECT_EQ(l.Count(), 3);
    // The cant marks the last item, so that its move from 2 to 1 can be seen after the deletion.
    l.GetItem(2).SetC(5);
    l.Delete(0);
    EXPECT_EQ(l.GetItem(1).C(), 5);
    l.SetCount(0);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_THROW(l.GetItem(0), ERangeError);
}

} // namespace
} // namespace kel
