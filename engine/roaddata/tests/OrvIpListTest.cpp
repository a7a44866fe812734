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
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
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
        kat.data = k.data();
        syu.curve = 3;
        syu.data = rows.data();
        int32_t err = 0;
        EXPECT_EQ(orvSyu1(2, &kat, &syu, &err), 0);
        std::snprintf(syu.comment, sizeof(syu.comment), "test route");
    }
};

// Clothoid from a straight into radius R over length L: closed-form series.
struct Clothoid {
    double X, Y, tau, Xm, dR;
    Clothoid(double L, double R) {
        X = L - std::pow(L, 3) / (40 * R * R) + std::pow(L, 5) / (3456 * std::pow(R, 4)) -
            std::pow(L, 7) / (599040 * std::pow(R, 6));
        Y = L * L / (6 * R) - std::pow(L, 4) / (336 * std::pow(R, 3)) + std::pow(L, 6) / (42240 * std::pow(R, 5));
        tau = L / (2 * R);
        Xm = X - R * std::sin(tau);
        dR = Y - R * (1 - std::cos(tau));
    }
};

TEST(OrvIpList, SymmetricClothoidCurve) {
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
    const double IA = 2 * c.tau + Lc / R;
    EXPECT_NEAR(std::fabs(ip->Data()->ia), IA, 1e-9);
    const double T = (R + c.dR) * std::tan(IA / 2) + c.Xm;
    EXPECT_NEAR(ip->Data()->t1, T, 1e-6);
    EXPECT_NEAR(ip->Data()->t2, T, 1e-6);
    ASSERT_TRUE(ip->FlgW1());
    ASSERT_TRUE(ip->FlgW2());
    EXPECT_NEAR(ip->W1(), (R + c.dR) * std::tan(IA / 2), 1e-6);
    EXPECT_NEAR(ip->W2(), ip->W1(), 1e-9);
    ASSERT_EQ(ip->KanwaParas().size(), 2u);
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
        EXPECT_EQ(g.GetCells(0, r)->StrValue(), labels[r]) << r;
    EXPECT_EQ(g.GetCells(1, 0)->StrValue(), "1");
    EXPECT_NEAR(g.GetCells(1, 4)->Value(), T, 1e-6);

    // a longer exit transition gives the two-sided table
    Route lop({{0, 0, 0, 100}, {0, A, R, 0}, {R, 0, R, Lc}, {R, 80, 0, 0}, {0, 0, 0, 100}});
    TIPList t2;
    t2.Init(&lop.syu);
    ASSERT_TRUE(t2.GetItems(0)->MakeIpFigRR(g));
    EXPECT_EQ(g.RowCount(), 12);
    EXPECT_EQ(g.GetCells(0, 3)->StrValue(), "θ1=");

    ASSERT_TRUE(ip->MakeIpFig(g));
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.GetCells(0, 1)->StrValue(), "KNo=");
    EXPECT_EQ(g.GetCells(1, 1)->StrValue(), "1-1");
    EXPECT_EQ(g.GetCells(3, 5)->StrValue(), "W=");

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
