// Station-range items evaluated at a station: run-off shapes, reverse and
// joined reverse run-offs, overlapping items, rounding of cant, and the
// standard widening deviations of the subway modes.
#include "engine/rail/RailRangeSta.h"

#include "engine/rail/RailData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

TEST(RangeValue, Shapes) {
    struct Case {
        double Len, Dist, RLen, V1, V2;
        int Sgn1, Sgn2, Lmode, mode;
        double want;
        int wantSgn;
    } cases[] = {
        {60, 30, 0, 0, 100, 0, 1, 0, 0, 50, 1},         // straight line
        {60, 30, 0, 0, 100, 0, 1, 1, 0, 50, 1},         // sine, middle
        {60, 15, 0, 0, 100, 0, 1, 1, 0, 14.6446609, 1}, // 50 (1 - cos 45 deg)
        {60, 15, 0, 100, 0, 1, 0, 1, 0, 85.3553391, 1}, // falling sine
        {60, 10, 20, 80, 100, 1, -1, 0, 3, 40, 1},      // reverse, before the turn
        {60, 20, 20, 80, 100, 1, -1, 0, 3, 0, 0},       // at the turning point
        {60, 40, 20, 80, 100, 1, -1, 0, 3, 50, -1},     // after the turn
        {60, 40, 20, 80, 100, 1, -1, 0, 6, 80, -1},     // joined: V1
        {60, 40, 20, 80, 100, 1, -1, -1, -1, 80, -1},   // constant
        {100, 50, 0, 50, 50, 1, -1, 1, 3, 0, 0},        // reverse sine at its middle
        {100, 0, 0, 50, 50, 1, -1, 1, 3, -50, 1},       // reverse sine start: -V1
    };
    for (const Case& c : cases) {
        int sgn = 7;
        const double v = TRailRangeSta::RangeValue(c.Len, c.Dist, c.RLen, c.V1, c.V2, c.Sgn1, c.Sgn2, c.Lmode,
                                                   c.mode, sgn);
        EXPECT_NEAR(v, c.want, 1e-6) << c.Dist << " " << c.Lmode << " " << c.mode;
        EXPECT_EQ(sgn, c.wantSgn) << c.Dist << " " << c.Lmode << " " << c.mode;
    }
    int sgn = 0;
    EXPECT_DOUBLE_EQ(TRailRangeSta::ReverseRangeValue(100, 40, 40, 60, 1, -1, 0, sgn), 0);
    EXPECT_EQ(sgn, 1);
    EXPECT_DOUBLE_EQ(TRailRangeSta::ReverseRangeValue(100, 70, 40, 60, 1, -1, 0, sgn), -30);
    EXPECT_EQ(sgn, -1);
}

// A bare track (RCM_Zim) whose range lists are filled by hand.
class RangeTest : public ::testing::Test {
protected:
    TRailRangeSta_Rec& Add(TRailRangeSta& l, double s1, double s2) {
        TRailRangeSta_Rec& r = l.GetItem(l.Add());
        r.Sta1 = s1;
        r.Sta2 = s2;
        return r;
    }
    TRailData T;
};

TEST_F(RangeTest, ReverseRunOffIsZeroAtItsTurningPoint) {
    TRailRangeSta& c = T.RangeStaC();
    TRailRangeSta_Rec& r = Add(c, 0, 100);
    r.r1 = 500;
    r.r2 = -400;
    r.Lmode = 0;
    r.mode = 3;
    r.C1 = 40;
    r.C2 = 60;
    r.RLen = 40;
    TRailD_Rec d;
    int32_t s = 9;
    c.GetCant(40, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 0);
    c.GetCant(20, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 20);
    EXPECT_DOUBLE_EQ(d.CantL, 20);
    EXPECT_EQ(s, 1);
    c.GetCant(70, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 30);
    EXPECT_DOUBLE_EQ(d.CantR, 30);
    EXPECT_EQ(s, -1);
    // Processed as two halves, the same values come out.
    T.RailInfo().SetCantPrcMode(1);
    c.GetCant(20, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 20);
    c.GetCant(40, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 0);
}

TEST_F(RangeTest, JoinedReverseRaisesBothRails) {
    TRailRangeSta& c = T.RangeStaC();
    TRailRangeSta_Rec& r = Add(c, 0, 100);
    r.r1 = 500;
    r.r2 = -400;
    r.Lmode = 0;
    r.mode = 6;
    r.C1 = 80;
    r.C2 = 60;
    r.H = 30;
    r.RLen = 50;
    TRailD_Rec d;
    int32_t s = 0;
    c.GetCant(50, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 0);
    EXPECT_DOUBLE_EQ(d.CantH, 30);
    // At 25: the high rail from 80 to 30 gives 55, the low one 15.
    c.GetCant(25, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 40);
    EXPECT_DOUBLE_EQ(d.CantH, 15);
}

TEST_F(RangeTest, BoundaryTakesTheLargerRaiseAndTheFirstSlack) {
    TRailRangeSta& c = T.RangeStaC();
    TRailRangeSta_Rec& a = Add(c, 0, 100);
    a.r2 = 400;
    a.Lmode = 0;
    a.C2 = 50;
    TRailRangeSta_Rec& b = Add(c, 100, 200);
    b.r1 = b.r2 = 400;
    b.Lmode = -1;
    b.mode = -1;
    b.C1 = b.C2 = 80;
    TRailD_Rec d;
    int32_t s = 0;
    c.GetCant(100, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 80);
    c.GetCantEx(100, rrsMinCant, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 50);
    double mx = 0, mn = 0;
    c.GetCantMaxMin(100, mx, mn);
    EXPECT_EQ(mx, 80);
    EXPECT_EQ(mn, 50);

    TRailRangeSta& sl = T.RangeStaS();
    TRailRangeSta_Rec& sa = Add(sl, 0, 100);
    sa.r2 = 400;
    sa.S2 = 10;
    TRailRangeSta_Rec& sb = Add(sl, 100, 200);
    sb.r1 = sb.r2 = 400;
    sb.Lmode = -1;
    sb.S1 = sb.S2 = 20;
    double L = 0, R = 0;
    sl.GetSLack(100, L, R);
    EXPECT_EQ(L, 0);
    EXPECT_EQ(R, 10);
    sl.GetSLack(150, L, R);
    EXPECT_EQ(R, 20);
    sb.r1 = sb.r2 = -400;
    sl.GetSLack(150, L, R);
    EXPECT_EQ(L, 20);
    EXPECT_EQ(R, 0);
}

TEST_F(RangeTest, CantRoundingByDigits) {
    TRailRangeSta& c = T.RangeStaC();
    TRailRangeSta_Rec& a = Add(c, 0, 100);
    a.r2 = 400;
    a.Lmode = 0;
    a.C2 = 100;
    TRailD_Rec d;
    int32_t s = 0;
    c.GetCant(12.34, s, d, 1, 0, 2, false, false);
    EXPECT_NEAR(d.Cant, 12.3, 1e-9);
    c.GetCant(12.34, s, d, 1, 0, 0, false, false);
    EXPECT_NEAR(d.Cant, 12.4, 1e-9);
    c.GetCant(12.34, s, d, 0, 0, -1, false, false);
    EXPECT_EQ(d.Cant, 13);
    T.RailInfo().SetCalcMode(RCM_SubG);
    c.GetCant(12.345, s, d, 0, 0, -1, false, false);
    EXPECT_NEAR(d.Cant, 12.35, 1e-9);
}

TEST_F(RangeTest, DistinctItemsAtAStation) {
    TRailRangeSta& w = T.RangeStaW();
    Add(w, 0, 100).CvIdx = 0;
    Add(w, 100, 100 + 1e-7).CvIdx = 1; // shorter than the tolerance
    Add(w, 50, 100).CvIdx = 0;         // the same kind as the first
    TRailRangeSta_Rec& d = Add(w, 100, 150);
    d.CvIdx = 0;
    d.TMode = cmOut;
    std::vector<int32_t> idx;
    EXPECT_EQ(w.ItemOfStaEx(100, idx), 0);
    EXPECT_EQ(idx, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(w.ItemOfSta(100, 1), 1);
    EXPECT_EQ(w.ItemOfSta(-1), -1);
    // The station lookup follows edits of the items.
    w.GetItem(0).Sta1 = 20;
    EXPECT_EQ(w.ItemOfSta(10), -1);
    w.ResetData();
    EXPECT_EQ(w.Count(), 3);
}

TEST_F(RangeTest, StandardWideningDeviations) {
    // Subway Z,N: L = 13.8 m, c = 2.85 m; R 400 without run-off curve; the
    // item starts at its base station, so x = ASta.
    TRailInfo& i = T.RailInfo();
    i.SetCalcMode(RCM_SubZN);
    i.SetKen_HB(3600);
    i.SetKen_HF(3000);
    i.SetKen_HT(4000);
    i.SetKen_WA(500);
    i.SetKen_WB(1100);
    i.SetKen_HPH(1200);
    i.SetKen_WPB(1000);
    TRailRangeSta& w = T.RangeStaW();
    TRailRangeSta_Rec& r = Add(w, 0, 30);
    r.r2 = 400;
    r.Lmode = 2;
    r.mode = 0;
    r.InCurve = true;
    r.BaseSta = 0;
    const double h = 13.8 + 2.85;
    struct Case {
        double x, dib, dob;
    } cases[] = {
        // inner 13.8^2 / 3200 = 59.5125 mm from h + L/2; outer
        // 2.85 x 16.65 / 800 = 59.315625 mm from h.
        {h + 6.9, 60, 60},
        // x = 20: 2 (20 - h + L)^3 / (27 R L) - (x - h)^2 / (2R) = 53.66 mm;
        // the outer deviation is full from x = h on.
        {20, 54, 60},
        // x = 15: inner t = 2 x 12.15^3 / 149040 = 24.07 mm; outer
        // (2.85 x 16.65 - 1.65^2) / 800 = 55.9125 mm.
        {15, 25, 56},
        // x = h - L: inner 0; outer 2.85 x 2.85^2 / (800 x 13.8) = 2.097 mm.
        {2.85, 0, 3},
    };
    for (const Case& c : cases) {
        TRailD_Rec d;
        w.GetKaku(c.x, 0, 0, 0, d, true);
        EXPECT_EQ(d.DIB, c.dib) << c.x;
        EXPECT_EQ(d.DOB, c.dob) << c.x;
    }
}

TEST_F(RangeTest, UnknownModeStopsTheWidening) {
    TRailRangeSta& w = T.RangeStaW();
    Add(w, 0, 30).r2 = 400;
    T.RailInfo().SetCalcMode(12);
    TRailD_Rec d;
    try {
        w.GetKaku(10, 0, 0, 0, d, true);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "TRailRangeSta.GetKaku: CalcMode未実装");
    }
}

} // namespace
} // namespace kel
