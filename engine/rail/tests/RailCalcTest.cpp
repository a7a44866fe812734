// The widening and cant calculations: rounding, cant shifts, curve offsets,
// clearance and platform widening, subway cant and clearance shifts.
#include "engine/rail/RailCalc.h"

#include "engine/rail/RailInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kel {
namespace {

// Values beyond 32 bits, from a damaged file's dimensions, are held at the
// ends of the range instead of an undefined conversion.
TEST(FloorToInt32, HeldAtTheEndsOfTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double V;
        int32_t Want;
    } cases[] = {{1.5, 1},
                 {-1.5, -2},
                 {2147483646.5, 2147483646},
                 {2147483647.0, INT32_MAX},
                 {2.32013e9, INT32_MAX},
                 {-2147483648.5, INT32_MIN},
                 {-3e9, INT32_MIN},
                 {inf, INT32_MAX},
                 {-inf, INT32_MIN},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FloorToInt32(c.V), c.Want) << c.V;
    EXPECT_EQ(RoundRailValue(3e9, 2, 0), INT32_MAX);
    EXPECT_EQ(RoundRailValue(-3e9, 2, 0), INT32_MIN);
}

TEST(RoundRailValue, Table) {
    struct Case {
        double v;
        int kind, mode, want;
    } cases[] = {
        {12.3, 0, 0, 13},       // up to 1
        {12.3, 1, 0, 15},       // up to 5
        {12.3, 1, 1, 10},       // down to 5
        {12.5, 2, 2, 10},       // 1.25 tens half up gives 1
        {15.0, 2, 2, 20},       // 1.5 tens half up gives 2
        {-12.3, 0, 0, -13},     // away from zero
        {-12.3, 1, 1, -10},     // towards zero
        {5.00000001, 0, 0, 5},  // 6 decimals first
        {0.000000005, 0, 0, 0}, // below 1e-8
        {351.8, 1, 1, 350},     // formation widening example
        {120, 3, 0, 150},       // 50 mm unit
        {120, 7, 0, 120},       // unknown kind: 1
        // The 6-decimal rounding decides at the unit edges.
        {5.0000004, 0, 0, 5},           // 5.000000: no step up
        {5.0000005, 0, 0, 6},           // 5.000001: steps up
        {-5.0000005, 0, 0, -6},         //
        {0.0000004, 0, 0, 0},           // 0.000000
        {0.0000005, 0, 0, 1},           // 0.000001 steps up to 1
        {7.9999996, 0, 1, 8},           // 8.000000 down is 8
        {7.9999994, 0, 1, 7},           // 7.999999 down is 7
        {2.4999995, 0, 2, 3},           // 2.500000 half up
        {2.4999994, 0, 2, 2},           // 2.499999 half up
        {-2.4999995, 0, 2, -3},         // away from zero
        {1e9 + 0.25, 0, 0, 1000000001}, // beyond 1e9
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundRailValue(c.v, c.kind, c.mode), c.want) << c.v << " " << c.kind << " " << c.mode;
    EXPECT_EQ(RoundUpRailValue(0.000000005), 0);
    EXPECT_DOUBLE_EQ(RoundUpRailValue3(1.2341), 1.235);
}

TEST(RoundHalfUp, TwoAndThreeDecimals) {
    EXPECT_DOUBLE_EQ(RoundHalfUp2(12.345), 12.35);
    EXPECT_DOUBLE_EQ(RoundHalfUp2(12.344), 12.34);
    EXPECT_DOUBLE_EQ(RoundHalfUp3(0.0015), 0.002);
    EXPECT_EQ(RoundHalfUp2(5e-9), 0.0);
}

TEST(CalcCantShift, Formulas) {
    // Formula 1: the cant itself, fractions kept.
    EXPECT_DOUBLE_EQ(CalcCantShift(1, 105.4, 3156, 1067, 2.95), 105.4);
    // Formula 2: 105 x 2.95 = 309.75 up to 310.
    EXPECT_DOUBLE_EQ(CalcCantShift(2, 105, 3156, 1067, 2.95), 310);
    // Formula 0: 105 x 3156 / 1067 = 310.57 up to 311.
    EXPECT_DOUBLE_EQ(CalcCantShift(0, 105, 3156, 1067, 2.95), 311);
    // Another formula number is formula 0; the cant is rounded up first.
    EXPECT_DOUBLE_EQ(CalcCantShift(9, 104.2, 1067, 1067, 0), 105);
}

TEST(CalcCantMetro, HalfUp) {
    // 1067 x 60^2 / (127 x 300) = 100.81
    EXPECT_EQ(CalcCantMetro(1067, 60, 300), 101);
    EXPECT_EQ(CalcCantMetro(1067, 60, -300), 101);
    // 1435 x 50^2 / (127 x 400) = 70.62
    EXPECT_EQ(CalcCantMetro(1435, 50, 400), 71);
    EXPECT_EQ(CalcCantMetro(1067, 60, 0), 0);
}

TEST(CalcCantZeroSta, Forms) {
    double x = -1;
    EXPECT_EQ(CalcCantZeroSta(100, 50, 50, 0, x), 0);
    EXPECT_DOUBLE_EQ(x, 50);
    EXPECT_EQ(CalcCantZeroSta(100, 30, 70, 0, x), 0);
    EXPECT_DOUBLE_EQ(x, 30);
    EXPECT_EQ(CalcCantZeroSta(100, 50, 50, 1, x), 0);
    EXPECT_NEAR(x, 50, 1e-9);
    EXPECT_EQ(CalcCantZeroSta(100, 0, 50, 0, x), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(CalcCantZeroSta(100, 10, 50, 2, x), 1);
}

// Rail information with the defaults of a new record (RCM_Zim, gauge 1067).
class CalcFixture : public ::testing::Test {
protected:
    TRailInfo Info;
};

TEST_F(CalcFixture, HenniFromNumerators) {
    double ib, ob, it, ot;
    // 23100 / 400 = 57.75 -> 58; 11550 / 400 = 28.875 -> 29; 11500 / 400 = 28.75 -> 29.
    CalcHenniValues(Info, -400, ib, ob, it, ot);
    EXPECT_EQ(ib, 58);
    EXPECT_EQ(ob, 58);
    EXPECT_EQ(it, 29);
    EXPECT_EQ(ot, 29);
    CalcHenniValues(Info, 5e-9, ib, ob, it, ot);
    EXPECT_EQ(ib + ob + it + ot, 0);
}

TEST_F(CalcFixture, TrainHenni) {
    Info.SetHenCalcMode(1);
    double in = 0, out = 0;
    // R 200, L0 2.1, L1 13.4, L2 19.0, B 3.0:
    // l = sqrt(40000 - 1.1025 - 44.89) = 199.8849857; inner = 0.1150143 m -> 116 mm;
    // outer = sqrt(201.3849857^2 + 9.5^2) - 201.5 = 0.1089345 m -> 109 mm.
    CalcTrainHenni(Info, 200, in, out);
    EXPECT_EQ(in, 116);
    EXPECT_EQ(out, 109);
    // The constants give way to the train geometry on both levels.
    double ib, ob, it, ot;
    CalcHenniValues(Info, -200, ib, ob, it, ot);
    EXPECT_EQ(ib, 116);
    EXPECT_EQ(it, 116);
    EXPECT_EQ(ob, 109);
    EXPECT_EQ(ot, 109);
}

TEST_F(CalcFixture, TrainHenniOfImpossibleRadiusStaysFinite) {
    Info.SetHenCalcMode(1);
    double in = -1, out = -1;
    // A radius of 5 m is shorter than half the bogie distance (6.7 m): the
    // second root is taken as 0, so inner = 5 m and
    // outer = sqrt(1.5^2 + 9.5^2) - 5 - 1.5 = 3.11769 m.
    CalcTrainHenni(Info, 5, in, out);
    EXPECT_TRUE(std::isfinite(in));
    EXPECT_TRUE(std::isfinite(out));
    EXPECT_EQ(in, 5000);
    EXPECT_EQ(out, 3118);
}

TEST_F(CalcFixture, KakuValuesInnerAndOuter) {
    // R 400, C 105, S 10; defaults: formula 0, Ken_HB 3156, Ken_HT 5191,
    // inner WIDE_MODE1, outer WIDE_NONE_W.
    TKakuValues v;
    CalcKakuValues(Info, 105, 10, 400, v);
    // sB = ceil(105 x 3156 / 1067) = 311; sT = ceil(105 x 5191 / 1067) = 511.
    EXPECT_EQ(v.Dib, 58);
    EXPECT_EQ(v.Wib, 58 + 10 + 311);
    EXPECT_EQ(v.Wit, 29 + 10 + 511);
    EXPECT_EQ(v.Wob, 58);
    EXPECT_EQ(v.Wot, 29);
}

TEST_F(CalcFixture, CantedOuterIsClampedUnlessWideOutMinus) {
    Info.SetWideCantModeO(WIDE_MODE1);
    TKakuValues v;
    CalcKakuValues(Info, 105, 0, 400, v);
    // 58 - 311 and 29 - 511 are below 0: raised to 0.
    EXPECT_EQ(v.Wob, 0);
    EXPECT_EQ(v.Wot, 0);
    Info.SetWideOutMinus(true);
    CalcKakuValues(Info, 105, 0, 400, v);
    EXPECT_EQ(v.Wob, 58 - 311);
    EXPECT_EQ(v.Wot, 29 - 511);
}

// A car of almost no length gives a negative outer offset from the train
// geometry: outer = l - R = -0.1150143 m at R 200, rounded away from zero.
TEST_F(CalcFixture, NoneOuterModeKeepsNegativeOffset) {
    Info.SetHenCalcMode(1);
    Info.SetTrainL2(0.002);
    TKakuValues v;
    CalcKakuValues(Info, 105, 0, 200, v);
    EXPECT_EQ(v.Dob, -116);
    EXPECT_EQ(v.Wob, -116); // WIDE_NONE_W: no cant term and no clamping
    Info.SetWideCantModeO(WIDE_MODE1);
    CalcKakuValues(Info, 105, 0, 200, v);
    EXPECT_EQ(v.Wob, 0);
}

TEST_F(CalcFixture, PlatformRadiusBoundary) {
    // PF_UnderWi 40000 tells the two branches apart: at PF_R and 1e-9 below
    // it 23100 / R = 77; 1e-7 below it 40000 / R - 34.5 = 98.83 -> 99.
    Info.SetPF_UnderWi(40000);
    struct Case {
        double R;
        double want;
    } cases[] = {{300, 77}, {300 - 1e-9, 77}, {300 - 1e-7, 99}, {200, 166}};
    // 200: 40000 / 200 - 34.5 = 165.5 -> 166.
    for (const Case& c : cases) {
        double i = 0, o = 0;
        CalcPFHenniValues(Info, c.R, i, o);
        EXPECT_EQ(i, c.want) << c.R;
    }
}

TEST_F(CalcFixture, PlatformOuterClampedInEveryOuterMode) {
    // 33450 / 200 - 200 = -32.75 -> -33 (away from zero).
    Info.SetPF_UnderZo(200);
    Info.SetPF_WideCantModeO(WIDE_NONE_W);
    TPFKakuValues v;
    CalcPFKakuValues(Info, 105, 10, 200, false, v);
    EXPECT_EQ(v.Dop, -33);
    EXPECT_EQ(v.Wop, 0);
    CalcPFKakuValues(Info, 105, 10, 200, true, v);
    EXPECT_EQ(v.Wop, -33);
    // Inner: Dip = 33450 / 200 - 34.5 = 132.75 -> 133, plus slack 10 and
    // ceil(105 x 1100 / 1067) = 109.
    EXPECT_EQ(v.Dip, 133);
    EXPECT_EQ(v.Wip, 133 + 10 + 109);
}

// Subway clearance dimensions given explicitly (no clearance-limit set).
class MetroFixture : public CalcFixture {
protected:
    void SetUp() override {
        Info.SetKen_HB(3600);
        Info.SetKen_HF(3000);
        Info.SetKen_HT(4000);
        Info.SetKen_WA(500);
        Info.SetKen_WB(1100);
        Info.SetKen_HPH(1200);
        Info.SetKen_WPB(1000);
    }
};

TEST_F(MetroFixture, ZeroCantGivesZeros) {
    TMetroParam p;
    p.qc = 5;
    CalcMetroKen(Info, 0, 0, p);
    EXPECT_EQ(p.qc, 0);
    EXPECT_EQ(p.qe, 0);
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.qcx, 0);
    EXPECT_EQ(p.qex, 0);
    EXPECT_EQ(p.qcy, 0);
    EXPECT_EQ(p.qey, 0);
}

TEST_F(MetroFixture, CantOf100) {
    // u = 100 / 1067 = 0.0937207, v = 0.9955985, t = u / v:
    // qc = 3600u - (1-v)1100 = 332.55; qe = 3000u + (1-v)2167 = 290.70;
    // h = 4000/v + (2167 - (500 + 4000t))u - 4000 = 138.63;
    // qcx = 1200u - (1-v)1000 = 108.06; qex = 1200u + (1-v)2067 = 121.56;
    // qcy = 1200 - (1200v - 1100u) = 108.37; qey = 1200v + 2067u - 1200 = 188.44.
    TMetroParam p;
    CalcMetroKen(Info, -100, 0, p);
    EXPECT_EQ(p.qc, 333);
    EXPECT_EQ(p.qe, 291);
    EXPECT_EQ(p.h, 139);
    EXPECT_EQ(p.qcx, 109);
    EXPECT_EQ(p.qex, 122);
    EXPECT_EQ(p.qcy, 109);
    EXPECT_EQ(p.qey, 189);
}

TEST_F(MetroFixture, CantAtTheGaugeGivesNoShifts) {
    TMetroParam p;
    CalcMetroKen(Info, 1067, 0, p);
    EXPECT_EQ(p.qc, 0);
    EXPECT_EQ(p.h, 0);
}

} // namespace
} // namespace kel
