// Offset-line points, error texts, line numbering and the slope mode.
#include "viewer/roadmodel/RouteQueries.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

// Codes without a text of their own, negative ones included, share one fallback text. The height
// error also carries the line index in brackets.
TEST(RouteQueries, ErrorTexts) {
    EXPECT_EQ(CalcErrorMessage(0), "計算エラーなし");
    EXPECT_EQ(CalcErrorMessage(3009), "解無し");
    EXPECT_EQ(CalcErrorMessage(4002), "辺長が大きい");
    EXPECT_EQ(CalcErrorMessage(5000), "未知のエラー");
    EXPECT_EQ(CalcErrorMessage(-1), "未知のエラー");
    EXPECT_EQ(OfkHeightErrorText(2001, 4), "PasOrvOfk_hh2 : 交点無し (4)");
}

TEST(RouteQueries, WidthLinesToSectionLines) {
    const int expected[] = {1, 2, 0, 3};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(FukuIdxToOfkIdx(2, k), expected[k]) << k;
}

class OfkPoint : public ::testing::Test {
protected:
    void SetUp() override {
        const double a = 0.6;
        cache = {true, 150.0, 1000.0, 2000.0, a, std::sin(a), std::cos(a)};
        // The twelve heights all differ, so a value taken from the wrong break or the wrong column
        // is noticed.
        for (int i = 0; i < 6; ++i) {
            h[i][0] = 10.0 + i;
            h[i][1] = 20.0 + i;
        }
    }
    TRDXydCache cache;
    double h[6][2];
    static constexpr int n = 2; // first-side lines; lines 0..5, breaks 0..5
};

TEST_F(OfkPoint, SidesBreaksAndOffset) {
    struct Case {
        int fk, lr, brk;
    } cases[] = {{0, 0, n}, {1, -1, 0}, {n, -1, n - 1}, {n + 1, 1, n + 1}, {5, 1, 5}};
    for (const Case& c : cases) {
        const TRDOfkXyd o = OfkXydAt(cache, -3.5, c.fk, n, 6, h, 6);
        EXPECT_EQ(o.LR, c.lr) << c.fk;
        EXPECT_EQ(o.zz[0], h[c.brk][0]) << c.fk;
        EXPECT_EQ(o.zz[1], h[c.brk][1]) << c.fk;
        // The point lies at offset -3.5 from the foot, on its normal.
        const double dx = o.xx - cache.xc, dy = o.yy - cache.yc;
        // Projecting the difference on the normal must give the offset, and projecting it on the
        // direction of the line must give zero.
        EXPECT_NEAR(dy * std::cos(cache.sc) - dx * std::sin(cache.sc), -3.5, 1e-12);
        EXPECT_NEAR(dx * std::cos(cache.sc) + dy * std::sin(cache.sc), 0.0, 1e-12);
    }
}

TEST_F(OfkPoint, LineIndexOutsideIsRefused) {
    for (int fk : {-1, 6, 1000}) {
        try {
            OfkXydAt(cache, 0, fk, n, 6, h, 6);
            ADD_FAILURE() << fk;
        } catch (const EKelError& e) {
            EXPECT_EQ(std::string(e.what()), "PasOrvOfk_hh2 : 解無し (" + std::to_string(fk) + ")");
        }
    }
    // A break beyond the evaluated section.
    EXPECT_THROW(OfkXydAt(cache, 0, 5, n, 6, h, 4), EKelError);
}

// The name matters for acoPlan alone: acoNormal gives onmNori even with "P1".
TEST(RouteQueries, SlopeModes) {
    EXPECT_EQ(NoriModeOf(TACOperation::acoPlan, ""), TAONoriMode::onmNori);
    EXPECT_EQ(NoriModeOf(TACOperation::acoPlan, "P1"), TAONoriMode::onmOdnNr);
    EXPECT_EQ(NoriModeOf(TACOperation::acoPlan3D, ""), TAONoriMode::onmPlan3D);
    EXPECT_EQ(NoriModeOf(TACOperation::acoNormal, "P1"), TAONoriMode::onmNori);
    EXPECT_EQ(NoriModeIdx(TAONoriMode::onmPlan3D), 2);
}

// HasItem gives the position of the first match or -1. SortDD orders by absolute value, so -1
// comes before 2 and -5 goes last.
TEST(RouteQueries, SlopePointList) {
    TRDNoriXydList l;
    for (double dd : {-5.0, 2.0, 2.0000001, -1.0}) {
        TRDNoriXyd p;
        p.dd = dd;
        p.km = dd > 0 ? 1 : 0;
        l.push_back(p);
    }
    EXPECT_EQ(l.HasItem(1), 1);
    EXPECT_EQ(l.HasItem(2), -1);
    l.SortDD();
    EXPECT_EQ(l[0].dd, -1.0);
    EXPECT_EQ(l[1].dd, 2.0); // within 0.5e-6: order kept
    EXPECT_EQ(l[2].dd, 2.0000001);
    EXPECT_EQ(l[3].dd, -5.0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Inside an item the offset is linear: at 150, halfway from 3.5 to 5.5, it is 4.5. The ends have a
// small tolerance: 200.0000004 still belongs to the second item, 400.000001 is past the third.
TEST(RouteQueries, OffsetOfAnOffsetLine) {
    TTeskHEI_DATA items[3] = {};
    auto set = [&](int i, int mode, double s1, double d1, double s2, double d2) {
        items[i].mode = mode;
        items[i].lsta1 = s1;
        items[i].d1 = d1;
        items[i].lsta2 = s2;
        items[i].d2 = d2;
    };
    set(0, 0, 0, 3.5, 100, 3.5);
    set(1, 1, 100, 3.5, 200, 5.5);
    set(2, 0, 300, 7, 400, 7); // a gap from 200 to 300
    TTeskHEI_BLOCK b = {};
    // The block points at the local array, which must outlive it.
    b.NN = 3;
    b.DATA = items;
    struct Case {
        double sta;
        bool found;
        double d;
    } cases[] = {{0, true, 3.5}, {50, true, 3.5}, {150, true, 4.5}, {200.0000004, true, 5.5}, {250, false, 0},
                 {300, true, 7}, {400, true, 7},  {-1, false, 0},   {400.000001, false, 0}};
    for (const Case& c : cases) {
        double d = 0;
        EXPECT_EQ(OffsetAtSta(b, c.sta, d), c.found) << c.sta;
        if (c.found) {
            EXPECT_NEAR(d, c.d, 1e-9) << c.sta;
        }
    }
    // DATA still points at the three items, so the false answer comes from NN alone.
    b.NN = 0;
    double d = 0;
    EXPECT_FALSE(OffsetAtSta(b, 50, d));
}

} // namespace
} // namespace kel
