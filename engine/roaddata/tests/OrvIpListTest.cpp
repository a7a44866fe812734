/*
 * Builds plan alignments from short element or point lists and checks the intersection points
 * (IPs) that TIPList derives from them. Route and Polyline have the alignment library fill a
 * TTeskSYU; TIPList::Init turns it, alone or with a given IP line, into TIpParam rows with sub-IPs
 * and curve parameters. Those rows then build the road and railway tables in a TGdCellGrid, and
 * zim4_set fills a drawing record from the same alignment. Expected values come from closed
 * formulas or from the alignment's own rows. StartIP and SIpType are set before Init, while table
 * settings may change between two table builds.
 */
#include "engine/roaddata/OrvIpList.h"

#include "RoadDataTestSupport.h"
#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "engine/controls/GdCellGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kel {
namespace {

// An alignment from element rows (sr, para, er, length) by the alignment
// library, clothoids given by their parameter A.
struct Route {
    // syu.data points into rows, so the two must live together. A copied Route would still have
    // its syu reading the source's rows.
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    // The library writes its result into rows, so the buffer is sized before the call, two entries
    // longer than the element list.
    Route(std::vector<std::array<double, 4>> elems, double dir = 0.3) : rows(elems.size() + 2) {
        std::vector<TTeskKAT_DATA> k;
        for (const auto& e : elems) {
            TTeskKAT_DATA r{};
            r.sr = e[0];
            r.para = e[1];
            r.er = e[2];
            r.ll = e[3];
            k.push_back(r);
        }
        TTeskKAT kat{};
        kat.curve = 3;
        kat.ss = dir;
        kat.nn = int32_t(k.size());
        // kat only borrows k, which ends with the constructor; the results the tests read later
        // are in rows.
        kat.data = k.data();
        syu.curve = 3;
        syu.data = rows.data();
        int32_t err = 0;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor. After a failure the test body still runs.
        EXPECT_EQ(orvSyu1(2, &kat, &syu, &err), 0);
        // This text comes back as TIPList::Name(), which the first test compares.
        std::snprintf(syu.comment, sizeof(syu.comment), "test route");
    }
};

// Clothoid from a straight into radius R over length L: closed-form series.
struct Clothoid {
    // X and Y are the clothoid's end point with the straight along the X axis, and tau is the
    // angle turned there. Xm is the circle centre's distance along the straight, dR the gap
    // between the straight and the circle continued backwards.
    double X, Y, tau, Xm, dR;
    Clothoid(double L, double R) {
        // Power series of the clothoid integrals in tau, cut after a few terms. With L = 30 and R
        // = 120, tau is 0.125 and the first omitted terms are below 1e-9, well inside the
        // tolerances used. A much longer or sharper clothoid would need more terms.
        X = L - std::pow(L, 3) / (40 * R * R) + std::pow(L, 5) / (3456 * std::pow(R, 4)) -
            std::pow(L, 7) / (599040 * std::pow(R, 6));
        Y = L * L / (6 * R) - std::pow(L, 4) / (336 * std::pow(R, 3)) +
            std::pow(L, 6) / (42240 * std::pow(R, 5));
        tau = L / (2 * R);
        Xm = X - R * std::sin(tau);
        // For L = 30 and R = 120 this gives about 0.312, close to the usual estimate L * L / (24 *
        // R) = 0.3125.
        dR = Y - R * (1 - std::cos(tau));
    }
};

TEST(OrvIpList, SymmetricClothoidCurve) {
    // The clothoid length follows from A * A = R * L, here 3600 / 120 = 30, which is why the
    // clothoid rows leave their length at 0.
    const double A = 60, R = 120, L = A * A / R, Lc = 50;
    Route rt({{0, 0, 0, 100}, {0, A, R, 0}, {R, 0, R, Lc}, {R, A, 0, 0}, {0, 0, 0, 100}});
    TIPList t;
    t.Init(&rt.syu);
    EXPECT_EQ(t.Name(), "test route");
    ASSERT_EQ(t.Count(), 1);
    TIpParam* ip = t.GetItems(0);
    EXPECT_FALSE(ip->Types().Has(ipArc));
    EXPECT_FALSE(ip->Types().Has(ipCompound));
    EXPECT_EQ(ip->SIpCount(), 0);
    EXPECT_NEAR(ip->r(), R, 1e-9);
    const Clothoid c(L, R);
    // Both clothoids turn tau and the arc turns Lc / R: 2 * 0.125 + 50 / 120 = 0.667 rad. The sign
    // of ia depends on the turning side, hence the fabs.
    const double IA = 2 * c.tau + Lc / R;
    EXPECT_NEAR(std::fabs(ip->Data()->ia), IA, 1e-9);
    // The circle is shifted inwards by dR, so its centre lies R + dR from both tangents. The
    // tangent length is the part up to the centre's foot, about 41.66, plus Xm, about 14.99, so
    // roughly 56.65.
    const double T = (R + c.dR) * std::tan(IA / 2) + c.Xm;
    EXPECT_NEAR(ip->Data()->t1, T, 1e-6);
    EXPECT_NEAR(ip->Data()->t2, T, 1e-6);
    ASSERT_TRUE(ip->FlgW1());
    ASSERT_TRUE(ip->FlgW2());
    // W stops at the foot of the circle centre on the tangent, so it is the tangent length without
    // Xm.
    EXPECT_NEAR(ip->W1(), (R + c.dR) * std::tan(IA / 2), 1e-6);
    EXPECT_NEAR(ip->W2(), ip->W1(), 1e-9);
    ASSERT_EQ(ip->KanwaParas().size(), 2u);
    // Only the end that touches the circle carries a shift and a centre offset: the second end of
    // the entering clothoid and the first end of the leaving one. The ends on the straights stay
    // invalid.
    EXPECT_FALSE(ip->KanwaParas()[0].Param[0].valid);
    EXPECT_TRUE(ip->KanwaParas()[0].Param[1].valid);
    EXPECT_TRUE(ip->KanwaParas()[1].Param[0].valid);
    EXPECT_FALSE(ip->KanwaParas()[1].Param[1].valid);
    EXPECT_NEAR(ip->KanwaParas()[0].Param[1].DR, c.dR, 1e-7);
    EXPECT_NEAR(ip->KanwaParas()[0].Param[1].Xm, c.Xm, 1e-7);
    ASSERT_EQ(ip->LC().size(), 1u);
    EXPECT_NEAR(ip->LC()[0], Lc, 1e-9);
    EXPECT_EQ(ip->TCLPattern(), tclBothValid);
    EXPECT_NEAR(ip->SideTCL(0), L, 1e-9);
    EXPECT_NEAR(ip->SideDR(1), c.dR, 1e-7);

    TGdCellGrid g;
    ASSERT_TRUE(ip->MakeIpFigRR(g));
    ASSERT_EQ(g.RowCount(), 8);
    const char* labels[8] = {"IP=", "R=", "I.A=", "θ=", "T.L=", "C.L=", "T.C.L=", "F="};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(g.GetCells(0, r).StrValue(), labels[r]) << r;
    EXPECT_EQ(g.GetCells(1, 0).StrValue(), "1");
    EXPECT_NEAR(g.GetCells(1, 4).Value(), T, 1e-6);

    // a longer exit transition gives the two-sided table
    Route lop({{0, 0, 0, 100}, {0, A, R, 0}, {R, 0, R, Lc}, {R, 80, 0, 0}, {0, 0, 0, 100}});
    TIPList t2;
    t2.Init(&lop.syu);
    // The exit clothoid is now 80 * 80 / 120 = 53.3 long against 30 at the entry. With unequal
    // sides one shared value no longer fits, so the labels are numbered and the table grows from 8
    // to 12 rows.
    ASSERT_TRUE(t2.GetItems(0)->MakeIpFigRR(g));
    EXPECT_EQ(g.RowCount(), 12);
    EXPECT_EQ(g.GetCells(0, 3).StrValue(), "θ1=");

    ASSERT_TRUE(ip->MakeIpFig(g));
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.GetCells(0, 1).StrValue(), "KNo=");
    EXPECT_EQ(g.GetCells(1, 1).StrValue(), "1-1");
    EXPECT_EQ(g.GetCells(3, 5).StrValue(), "W=");

    // The record is filled by slot: slot 0 of the radius, arc length and angle arrays holds the
    // single circle, while dtcl uses slot 0 for the entry transition and slot 1 for the exit one.
    TAG_Zim4 z;
    t.zim4_set(&rt.syu, z, 0, 0);
    EXPECT_EQ(z.irr, 1);
    EXPECT_NEAR(z.drr[0], R, 1e-9);
    EXPECT_NEAR(z.dccl[0], Lc, 1e-9);
    EXPECT_NEAR(std::fabs(z.ia[0]), IA, 1e-9);
    EXPECT_NEAR(z.dtcl[0], L, 1e-9);
    EXPECT_NEAR(z.df[0], c.dR, 1e-7);
    EXPECT_NEAR(z.dtcl[1], L, 1e-9);
    EXPECT_EQ(z.drr[1], 0);
    EXPECT_NEAR(z.dal[0], A, 1e-9);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Straights meeting at the given points (X north, Y east), no curves.
struct Polyline {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    explicit Polyline(std::vector<std::pair<double, double>> pts) : rows(pts.size() + 2) {
        std::vector<TTeskKAT_DATA> k;
        for (auto [x, y] : pts) {
            TTeskKAT_DATA r{};
            // Here a row gives a point instead of an element, so the straights and the turning
            // angles follow from the coordinates.
            r.curve = 1;
            r.xx = x;
            r.yy = y;
            k.push_back(r);
        }
        TTeskKAT kat{};
        kat.nn = int32_t(k.size());
        kat.data = k.data();
        syu.data = rows.data();
        syu.nn = kat.nn;
        int32_t err = 0;
        EXPECT_EQ(orvSyu2(2, &kat, &syu, &err), 0);
    }
};

TEST(OrvIpList, BareAnglePointsAndNumbering) {
    // Five points make four straights and three bends of 90 degrees that alternate in direction,
    // so the angles are compared by size only.
    Polyline pl({{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 200}});
    TIPList t;
    t.StartIP = 5;
    // Init discards this list, so names have to be set after Init to take effect.
    t.SetIPNameList({"lost"});
    t.Init(&pl.syu); // starts from an empty name list
    EXPECT_TRUE(t.IPNameList().empty());
    t.SetIPNameList({"BP", "N1", "N2"});
    ASSERT_EQ(t.Count(), 3);
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k) {
        TIpParam* p = t.GetItems(k);
        EXPECT_TRUE(p->Types().Has(ipIP)) << k;
        EXPECT_EQ(p->SIpCount(), 0);
        EXPECT_EQ(p->r(), 0);
        EXPECT_EQ(p->IPNo(), 5 + k);
        EXPECT_NEAR(std::fabs(p->Data()->ia), M_PI / 2, 1e-9);
        names.push_back(p->IPNoText());
        // the row's first and last main points are left out
        EXPECT_EQ(t.IndexOf(p->Data()->sno), k == 0 ? -1 : k - 1);
    }
    // The name list counts from the start of the route, so "BP" belongs to no IP and the first
    // bend takes "N1". The third bend runs past the list and falls back to its number, 5 + 2 = 7.
    EXPECT_EQ(names, (std::vector<std::string>{"N1", "N2", "7"}));
    EXPECT_EQ(t.GetItems(2)->IPName(), "IP7");

    TGdCellGrid g;
    TIpParam* p = t.GetItems(2);
    ASSERT_TRUE(p->MakeIpFig(g));
    ASSERT_EQ(g.ColCount(), 2);
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.GetCells(0, 0).StrValue(), "IP=");
    EXPECT_EQ(g.GetCells(0, 1).StrValue(), "IA=");
    EXPECT_EQ(g.GetCells(1, 1).StrValue(), "90-00-0.000");
    EXPECT_EQ(g.GetCells(0, 0).Keisen(), Ks(ktLeft) | Ks(ktTop)); // no inner lines in mode 1
    EXPECT_EQ(g.GetCells(1, 1).Keisen(), Ks(ktRight) | Ks(ktBottom));
    EXPECT_FALSE(g.MRects().Enabled);

    // The mode is read while the table is built, so changing it needs a new MakeIpFig but no new
    // Init. Mode 2 adds the two coordinate rows below the angle.
    t.IpFigMode = 2;
    ASSERT_TRUE(p->MakeIpFig(g));
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.GetCells(0, 2).StrValue(), "IPX");
    EXPECT_EQ(g.GetCells(0, 2).HAlign, gaCenter);
    EXPECT_NEAR(g.GetCells(1, 3).Value(), p->Data()->yy, 1e-6);
    // its bottom is the top line of the cell below (facing lines agree)
    EXPECT_EQ(g.GetCells(1, 1).Keisen(), kGdOuterKeisen);

    // The comment takes a new row 0 and pushes the others down by one, so "IP" is now looked up in
    // row 1. Cell (1, 0) belongs to a merged rectangle.
    t.VisibleAraComment = true;
    t.VisibleBorder = false;
    ASSERT_TRUE(p->MakeIpFig(g));
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.GetCells(0, 1).StrValue(), "IP");
    ASSERT_NE(g.MRects().CellToMRect(1, 0), nullptr);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(g.GetCells(c, r).Keisen(), 0);
    t.VisibleBorder = true;
    ASSERT_TRUE(p->MakeIpFig(g));
    // the comment row has no lines of its own: only the top line of the row below
    EXPECT_EQ(g.GetCells(0, 0).Keisen(), Ks(ktBottom));
    EXPECT_EQ(g.GetCells(0, 1).Keisen() & Ks(ktTop), Ks(ktTop));
}

TEST(OrvIpList, CompoundOfTwoArcs) {
    // The arcs turn 60 / 100 = 0.6 and 60 / 200 = 0.3 rad to the same side, so they form one IP of
    // 0.9 rad with a sub-IP for each circle.
    Route rt({{0, 0, 0, 100}, {100, 0, 100, 60}, {200, 0, 200, 60}, {0, 0, 0, 100}});
    TIPList t;
    t.Init(&rt.syu);
    ASSERT_EQ(t.Count(), 1);
    TIpParam* p = t.GetItems(0);
    EXPECT_TRUE(p->Types().Has(ipCompound));
    EXPECT_TRUE(p->Types().Has(ipArc));
    ASSERT_EQ(p->SIpCount(), 2);
    const TSIP& a = *p->GetSIpItems(0);
    const TSIP& b = *p->GetSIpItems(1);
    EXPECT_EQ(a.ipno, 1);
    EXPECT_EQ(b.ipno, 2);
    EXPECT_EQ(a.eno, 2); // split where the circles join
    EXPECT_EQ(b.sno, 2);
    EXPECT_NEAR(a.ia + b.ia, p->Data()->ia, 1e-9);
    EXPECT_NEAR(a.r, 100, 1e-9);
    EXPECT_NEAR(b.r, 200, 1e-9);
    EXPECT_NEAR(a.tl1, 100 * std::tan(0.3), 1e-7); // R tan(theta / 2)
    EXPECT_NEAR(b.tl2, 200 * std::tan(0.15), 1e-7);
    EXPECT_NEAR(a.cl, 60, 1e-9);

    TGdCellGrid g;
    ASSERT_TRUE(p->MakeIpFig(g)); // the road side takes the arc table
    // One label column and one value column for each circle, so the second radius is in column 2.
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.GetCells(0, 2).StrValue(), "R=");
    EXPECT_NEAR(g.GetCells(2, 2).Value(), 200, 1e-9);
    ASSERT_TRUE(p->MakeIpFigRR(g)); // the railway side the compound table
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.GetCells(0, 1).StrValue(), "R1=");
    EXPECT_EQ(g.GetCells(2, 1).StrValue(), "R2=");
    // Tangent lengths are numbered on through the circles: the second circle takes 3 and 4.
    EXPECT_EQ(g.GetCells(2, 4).StrValue(), "T.L3=");
    EXPECT_EQ(g.GetCells(2, 5).StrValue(), "T.L4=");
}

TEST(OrvIpList, ReversePair) {
    // The sign of the radius gives the turning side. The element from 100 to -100 passes through
    // zero curvature, so it belongs to both curves and splits the route into two IPs.
    Route rt({{0, 0, 0, 100},
              {0, 60, 100, 0},
              {100, 0, 100, 50},
              {100, 80, -100, 0},
              {-100, 0, -100, 50},
              {-100, 60, 0, 0},
              {0, 0, 0, 100}});
    TIPList t;
    t.StartIP = 3;
    t.Init(&rt.syu);
    ASSERT_EQ(t.Count(), 2);
    TIpParam* a = t.GetItems(0);
    TIpParam* b = t.GetItems(1);
    EXPECT_TRUE(a->Types().Has(ipRev2));
    EXPECT_TRUE(a->Types().Has(ipRev2Comb));
    EXPECT_TRUE(b->Types().Has(ipRev1));
    EXPECT_TRUE(b->Types().Has(ipRev1Comb));
    // The literal is split because a hexadecimal escape takes in all hex digits that follow;
    // joined, the 4 would become part of the last escape.
    EXPECT_EQ(b->IPNoTextRev(), "3\xEF\xBD\x9E"
                                "4");
    EXPECT_EQ(b->IPName(), "IP3\xEF\xBD\x9E"
                           "4");
    TIpParam *i1 = nullptr, *i2 = nullptr;
    // The pair is reached from its second member only. Asked on the first member, GetRevItem
    // returns false.
    ASSERT_TRUE(b->GetRevItem(i1, i2));
    EXPECT_EQ(i1, a);
    EXPECT_FALSE(a->GetRevItem(i1, i2));
    // the shared reverse element: its start in the first row, its end in the second
    EXPECT_EQ(t.IndexOf(3), 0);
    EXPECT_EQ(t.IndexOf(4), 1);
    const TCurveParam& c = *t.GetCurveParam(3);
    EXPECT_TRUE(c.IsReveseCurve);
    // The two parts lie on either side of the inflection and add up to the whole element. Its
    // length is 80 * 80 * (1 / 100 + 1 / 100) = 128, so each part is 64.
    EXPECT_NEAR(c.rvTCL[0] + c.rvTCL[1], rt.rows[3].len, 1e-9);
    EXPECT_NEAR(c.rvTCL[0], c.rvTCL[1], 1e-9); // radii of equal size: inflection halfway
    EXPECT_GT(c.M, 0);

    TGdCellGrid g;
    ASSERT_TRUE(b->MakeIpFigRR(g));
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.GetCells(1, 0).StrValue(), b->IPNoTextRev());
    EXPECT_EQ(g.GetCells(2, 5).StrValue(), "D1･D2=");
    // The two IPs share the tangent at the inflection, so their distance is the first one's exit
    // tangent length plus the second one's entry tangent length.
    EXPECT_NEAR(g.GetCells(3, 5).Value(), a->Data()->t2 + b->Data()->t1, 1e-6);
    EXPECT_TRUE(a->MakeIpFigRR(g)); // the first row still builds its own table
    std::vector<int> idx;
    // A reverse pair is listed once, by the index of its second row, so that one record describes
    // both curves.
    t.zim4_GetIdxList(idx);
    EXPECT_EQ(idx, std::vector<int>{1});

    TAG_Zim4 z;
    t.zim4_set(&rt.syu, z, 1, 7);
    EXPECT_TRUE(z.IsReverse);
    EXPECT_EQ(z.IpNoOffset, 7);
    EXPECT_EQ(z.irr, 2);
    EXPECT_NEAR(z.ia[0], a->Data()->ia, 1e-12);
    EXPECT_NEAR(z.ia[1], b->Data()->ia, 1e-12);
    EXPECT_NEAR(z.dtcl[1], rt.rows[3].len, 1e-9); // the shared element whole, between the circles
    EXPECT_GT(z.dx2[1], 0);
    EXPECT_NEAR(z.drr[0], 100, 1e-9);
    // The drawing record keeps the sign of the radius, which tells the two turning sides apart.
    EXPECT_NEAR(z.drr[1], -100, 1e-9);
}

TEST(OrvIpList, EggShapedCompoundRoadTable) {
    // The fourth element runs from radius 100 to 200 without changing sign, so the curve stays a
    // single compound IP.
    Route rt({{0, 0, 0, 100},
              {0, 60, 100, 0},
              {100, 0, 100, 50},
              {100, 80, 200, 0},
              {200, 0, 200, 50},
              {0, 0, 0, 100}});
    TIPList t;
    t.IpFigMode = 0;
    t.Init(&rt.syu);
    ASSERT_EQ(t.Count(), 1);
    TIpParam* p = t.GetItems(0);
    EXPECT_TRUE(p->Types().Has(ipCompound));
    // The entry clothoid counts once, at its circle end, and the inner transition twice, since
    // both its ends touch a circle: 1 + 2 = 3. The curve leaves the last arc straight onto the
    // tangent, which adds nothing.
    EXPECT_EQ(p->ValidEnds(), 3);
    double sum = 0;
    for (int k = 0; k < p->SIpCount(); ++k)
        sum += p->GetSIpItems(k)->ia;
    EXPECT_NEAR(sum, p->Data()->ia, 1e-9);
    TGdCellGrid g;
    ASSERT_TRUE(p->MakeIpFig(g));
    EXPECT_EQ(g.ColCount(), 9);
    p->AdjustColWidth(g, 30, 20);
    EXPECT_EQ(g.GetColWidth(0), 30);
    EXPECT_EQ(g.GetColWidth(4), 30);
    EXPECT_EQ(g.GetColWidth(5), 20);
    // Columns 6 and 7 split one value width between them, 20 / 2 = 10 each.
    EXPECT_EQ(g.GetColWidth(6), 10);
    EXPECT_EQ(g.GetColWidth(7), 10);
    EXPECT_EQ(g.GetColWidth(8), 20);
}

TEST(OrvIpList, OneSubIpPerElement) {
    const double A = 60, R = 120;
    Route rt({{0, 0, 0, 100}, {0, A, R, 0}, {R, 0, R, 50}, {R, A, 0, 0}, {0, 0, 0, 100}});
    TIPList t;
    // With this type each clothoid and arc gets a sub-IP of its own, three here. In the first test
    // the same curve, with the setting left alone, has none.
    t.SIpType = 1;
    t.Init(&rt.syu);
    TIpParam* p = t.GetItems(0);
    ASSERT_EQ(p->SIpCount(), 3);
    double sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += p->GetSIpItems(k)->ia;
    EXPECT_NEAR(sum, p->Data()->ia, 1e-9);
    EXPECT_NEAR(p->GetSIpItems(0)->tcl1, A * A / R, 1e-9);
    EXPECT_EQ(p->GetSIpItems(0)->type1, 1);
    EXPECT_NEAR(p->GetSIpItems(1)->ia, 50 / R, 1e-9);
}

TEST(OrvIpList, PlanDataOfSpecialRows) {
    Route rt({{0, 0, 0, 100}, {100, 0, 100, 60}, {0, 0, 0, 100}});
    TTeskIPL2_DATA row{};
    // An angle this small counts as no bend: the row is skipped and its coordinates are not taken
    // over, so ipx stays 0 although xx is 5.
    row.ia = 1e-6;
    row.xx = 5;
    EXPECT_EQ(ToPLIPData(rt.syu, row).IpType, itSkip);
    EXPECT_EQ(ToPLIPData(rt.syu, row).ipx, 0);
    // The same row with a real angle but no curve becomes a bare bend: position and tangent length
    // are copied, and the curve parameters stay empty.
    row.ia = 0.5;
    row.type1 = 0;
    row.t1 = 7;
    const TPL_IPData d = ToPLIPData(rt.syu, row);
    EXPECT_EQ(d.IpType, itOre);
    EXPECT_EQ(d.ipx, 5);
    EXPECT_EQ(d.D1, 7);
    EXPECT_TRUE(d.Para.empty());
    double X, Y, tau, xm, dr;
    try {
        ppReverseCurve(rt.syu, 1, 2, X, Y, tau, xm, dr);
        // Reached only if the call returns without throwing.
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ppReverseCurve : Unknown Mode");
    }
    // The outputs start at 1 so that the zeros checked below must have been written by the call.
    double M = 1, p1 = 1, p2 = 1;
    ReverseTangent(rt.syu, 0, M, p1, p2); // a straight has no circles
    EXPECT_EQ(M, 0);
    EXPECT_EQ(p1, 0);

    TIPList t;
    t.Init(&rt.syu);
    ASSERT_EQ(t.Count(), 1);
    TIpParam* p = t.GetItems(0);
    EXPECT_TRUE(p->Types().Has(ipArc));
    EXPECT_NEAR(p->r(), 100, 1e-9);
    EXPECT_NEAR(p->XM(), rt.rows[1].xm1, 1e-12);
    EXPECT_EQ(p->SIpCount(), 0);
    TGdCellGrid g;
    ASSERT_TRUE(p->MakeIpFig(g)); // a one-record arc table: D2 has no column and is dropped
    EXPECT_EQ(g.ColCount(), 2);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.ParamCount(), 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Beyond pi the outer tangents no longer meet ahead of the curve, so a single tangent triangle
// cannot describe it. Each clothoid turns 60 / (2 * 60) = 0.5 rad and the arc 180 / 60 = 3, and
// the split leaves two sub-IPs that each turn less than pi.
TEST(OrvIpList, LoopBeyondAHalfTurnSplitsAtTheMiddle) {
    // clothoid, arc of 3 rad, clothoid: a hairpin turning 4 rad
    Route rt({{0, 0, 0, 100}, {0, 60, 60, 0}, {60, 0, 60, 180}, {60, 60, 0, 0}, {0, 0, 0, 100}});
    std::vector<TTeskIPL2_DATA> rows(20);
    TTeskIPL2 ipl{};
    // The caller supplies the row buffer, and it must outlive ipl, which only points to it.
    ipl.DATA = rows.data();
    ASSERT_EQ(orvSyuToIPL2(&rt.syu, &ipl), 0);
    ASSERT_EQ(ipl.ipnn, 1);
    // Has to be set before Init, which here takes the given IP line instead of deriving one from
    // the alignment.
    rows[0].fl_2PI = -1; // the IP line given as a hairpin
    TIPList t;
    t.Init(&rt.syu, ipl);
    ASSERT_EQ(t.Count(), 1);
    TIpParam* p = t.GetItems(0);
    EXPECT_TRUE(p->Types().Has(ipHairpin));
    ASSERT_EQ(p->SIpCount(), 2);
    const TSIP& a = *p->GetSIpItems(0);
    const TSIP& b = *p->GetSIpItems(1);
    // they meet at the centre-line point halfway between the sub-IP's end stations
    TTeskXYD m{};
    orvSyuXYD1(&rt.syu, nullptr, (rt.rows[size_t(a.sno)].sta + rt.rows[size_t(a.eno)].sta) / 2, &m);
    EXPECT_NEAR(a.ipx2, m.xc, 1e-9);
    EXPECT_NEAR(a.ipy2, m.yc, 1e-9);
    EXPECT_NEAR(b.ipx1, m.xc, 1e-9);
    EXPECT_NEAR(b.ipy1, m.yc, 1e-9);
    EXPECT_LT(std::fabs(a.ia), M_PI);
    EXPECT_LT(std::fabs(b.ia), M_PI);
    EXPECT_NEAR(std::fabs(a.ia) + std::fabs(b.ia), 4.0, 1e-9);
    // the first sub-IP lies on the entering tangent and on the tangent at the middle
    auto offLine = [](double x, double y, double s, double px, double py) {
        // Signed distance of (px, py) from the line through (x, y) in direction s, measured along
        // the line's normal; zero means the point is on the line.
        return -(px - x) * std::sin(s) + (py - y) * std::cos(s);
    };
    EXPECT_NEAR(offLine(a.ipx1, a.ipy1, p->Data()->BPEPss[0], a.ipxx, a.ipyy), 0, 1e-6);
    EXPECT_NEAR(offLine(m.xc, m.yc, m.sc, a.ipxx, a.ipyy), 0, 1e-6);
    EXPECT_NEAR(offLine(m.xc, m.yc, m.sc, b.ipxx, b.ipyy), 0, 1e-6);
    EXPECT_NEAR(std::hypot(a.ipxx - m.xc, a.ipyy - m.yc), a.tl2, 1e-9);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(OrvIpList, RailwayCompoundWithAnInnerTransition) {
    Route rt({{0, 0, 0, 100},
              {0, 60, 100, 0},
              {100, 0, 100, 50},
              {100, 80, 200, 0},
              {200, 0, 200, 50},
              {200, 60, 0, 0},
              {0, 0, 0, 100}});
    TIPList t;
    t.Init(&rt.syu);
    ASSERT_EQ(t.Count(), 1);
    TIpParam* p = t.GetItems(0);
    ASSERT_EQ(p->SIpCount(), 2);
    EXPECT_GT(p->GetSIpItems(0)->tcl2, 0); // the egg-shaped transition leaves the first circle
    TGdCellGrid g;
    ASSERT_TRUE(p->MakeIpFigRR(g));
    // Two columns for each block, so the inner transition's labels are in column 2 and the second
    // circle's in column 4.
    EXPECT_EQ(g.ColCount(), 6); // circle, transition, circle
    EXPECT_EQ(g.GetCells(2, 1).StrValue(), "θ=");
    EXPECT_EQ(g.GetCells(2, 2).StrValue(), "I.T.C.L=");
    EXPECT_EQ(g.GetCells(4, 1).StrValue(), "R2=");
    // Mode 3 puts the angle first and moves θ down a row; mode 0 below writes the label without
    // its equals sign and centres it.
    t.IpFigMode = 3;
    ASSERT_TRUE(p->MakeIpFigRR(g));
    EXPECT_EQ(g.GetCells(2, 1).StrValue(), "I.A=");
    EXPECT_EQ(g.GetCells(2, 2).StrValue(), "θ=");
    t.IpFigMode = 0;
    ASSERT_TRUE(p->MakeIpFigRR(g));
    EXPECT_EQ(g.GetCells(2, 1).StrValue(), "θ");
    EXPECT_EQ(g.GetCells(2, 1).HAlign, gaCenter);
    // e = 4 valid ends: the compound road table keeps its ten columns
    EXPECT_EQ(p->ValidEnds(), 4);
    ASSERT_TRUE(p->MakeIpFig(g));
    EXPECT_EQ(g.ColCount(), 10);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(OrvIpList, CompoundWithTransitionsAtItsOuterEnds) {
    // The two arcs touch directly, so only the outer clothoids have ends on a circle. The whole
    // turn is 0.18 + 0.5 + 0.25 + 0.045 = 0.975 rad.
    Route rt({{0, 0, 0, 100},
              {0, 60, 100, 0},
              {100, 0, 100, 50},
              {200, 0, 200, 50},
              {200, 60, 0, 0},
              {0, 0, 0, 100}});
    TIPList t;
    t.Init(&rt.syu);
    ASSERT_EQ(t.Count(), 1);
    TIpParam* p = t.GetItems(0);
    EXPECT_TRUE(p->Types().Has(ipCompound));
    EXPECT_EQ(p->ValidEnds(), 2);
    ASSERT_EQ(p->SIpCount(), 2);
    EXPECT_NEAR(p->GetSIpItems(0)->ia + p->GetSIpItems(1)->ia, p->Data()->ia, 1e-9);
    TGdCellGrid g;
    ASSERT_TRUE(p->MakeIpFigRR(g)); // no inner transition blocks: two circle blocks
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.GetCells(0, 3).StrValue(), "θ1=");
    ASSERT_TRUE(p->MakeIpFig(g)); // two valid ends: six columns
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.GetCells(3, 0).StrValue(), "Y=");
    EXPECT_EQ(g.GetCells(0, 4).StrValue(), "L=");
    t.IpFigMode = 2;
    ASSERT_TRUE(p->MakeIpFig(g));
    EXPECT_EQ(g.RowCount(), 10);
    p->AdjustColWidth(g, 30, 20);
    EXPECT_EQ(g.GetColWidth(3), 30); // every third column holds labels
    EXPECT_EQ(g.GetColWidth(4), 20);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(OrvIpList, AtMostAThousandSubIpsAndSlots) {
    // one compound curve of 1,100 short arcs
    std::vector<std::array<double, 4>> e{{0, 0, 0, 100}};
    for (int i = 0; i < 1100; ++i) {
        // Neighbouring radii differ, so the arcs do not continue the same circle. Together they
        // turn about 2.1 rad, less than pi, so the half-turn split does not come into play.
        const double r = i % 2 ? 110 : 100;
        e.push_back({r, 0, r, 0.2});
    }
    e.push_back({0, 0, 0, 100});
    Route rt(e);
    for (int type : {0, 1}) {
        TIPList t;
        t.SIpType = type;
        t.Init(&rt.syu);
        ASSERT_EQ(t.Count(), 1);
        TIpParam* p = t.GetItems(0);
        EXPECT_TRUE(p->Types().Has(ipCompound));
        // Both ways of forming sub-IPs stop at the limit; the arcs beyond it get none, while the
        // IP itself is still built.
        EXPECT_EQ(p->SIpCount(), kMaxSubIps) << type;
        EXPECT_EQ(p->GetSIpItems(kMaxSubIps - 1)->ipno, kMaxSubIps);
        auto z = std::make_unique<TAG_Zim4>();
        t.zim4_set(&rt.syu, *z, 0, 0);
        // The record's arrays have a fixed number of slots, so its circle count has to stop at the
        // same limit.
        EXPECT_EQ(z->irr, kMaxSubIps);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(OrvIpList, EggShapedFirstElement) {
    // a route on a circle of 200 first; the IP line given starts the IP on
    // the egg-shaped transition that leaves that circle
    Route rt({{200, 0, 200, 30}, {200, 80, 100, 0}, {100, 0, 100, 50}, {100, 60, 0, 0}, {0, 0, 0, 100}});
    std::vector<TTeskIPL2_DATA> rows(20);
    TTeskIPL2 ipl{};
    ipl.DATA = rows.data();
    ASSERT_EQ(orvSyuToIPL2(&rt.syu, &ipl), 0);
    ASSERT_EQ(ipl.ipnn, 1);
    // Start element, start point and start direction are moved together; they have to describe the
    // same place, the beginning of the transition in element 1.
    rows[0].sno = 1;
    rows[0].BPEPxx[0] = rt.rows[1].x1;
    rows[0].BPEPyy[0] = rt.rows[1].y1;
    rows[0].BPEPss[0] = rt.rows[1].s1;
    TIPList t;
    t.Init(&rt.syu, ipl);
    TIpParam* p = t.GetItems(0);
    EXPECT_TRUE(p->Types().Has(ipStCompound));
    EXPECT_TRUE(p->Types().Has(ipCompound));
    ASSERT_EQ(p->SIpCount(), 2);
    const TSIP& lead = *p->GetSIpItems(0);
    EXPECT_EQ(lead.r, 200); // only the radius of the circle it leaves
    // The circle before the IP contributes no turn and no tangent length, yet its sub-IP takes
    // number 1, so the real curve of radius 100 is number 2.
    EXPECT_EQ(lead.ia, 0);
    EXPECT_EQ(lead.tl1, 0);
    EXPECT_EQ(lead.ipno, 1);
    EXPECT_EQ(p->GetSIpItems(1)->ipno, 2);
    EXPECT_NEAR(p->GetSIpItems(1)->r, 100, 1e-9);
}

} // namespace
} // namespace kel
