#include "core/base/Precision.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace kel {
namespace {

TEST(PrecisionTest, DefaultsToSixDecimals) {
    TPrecision p;
    EXPECT_EQ(p.Precision(), 6);
    EXPECT_DOUBLE_EQ(p.Eps(), 1e-6);
}

TEST(PrecisionTest, EqualRoundsOnDecimalDigits) {
    TPrecision p;
    // Both round to 1.000000.
    EXPECT_TRUE(p.Equal(1.0000001, 1.0000004));
    // 2e-7 apart but they round to 1.000000 and 1.000001.
    EXPECT_FALSE(p.Equal(1.0000004, 1.0000006));
    // A difference of 1 or more is never equal at >= 1 decimal.
    EXPECT_FALSE(p.Equal(5.0, 4.0));
}

TEST(PrecisionTest, RoundUsesDecimalDigitsNotBinaryValue) {
    TPrecision p;
    p.SetPrecision(2);
    // 2.675 is stored as 2.67499999999999982236431605997495353221893310546875.
    EXPECT_EQ(p.Round(2.675), 2.68);
    EXPECT_EQ(p.Round(-2.675), -2.68);
    EXPECT_EQ(p.Round(1.005), 1.01);
}

struct ModeCase {
    double value;
    int decimals;
    double round, ceil, floor, trunc;
};

TEST(PrecisionTest, FourRoundingModes) {
    const ModeCase cases[] = {
        {1.203, 1, 1.2, 1.3, 1.2, 1.2},     {-1.27, 1, -1.3, -1.2, -1.3, -1.2},
        {1.25, 1, 1.3, 1.3, 1.2, 1.2},      {-1.25, 1, -1.3, -1.2, -1.3, -1.2},
        {0.0001, 2, 0.0, 0.01, 0.0, 0.0},   {-0.0001, 2, 0.0, 0.0, -0.01, 0.0},
        {9.996, 2, 10.0, 10.0, 9.99, 9.99}, {123456.5, 0, 123457, 123457, 123456, 123456},
    };
    for (const auto& c : cases) {
        TPrecision p;
        p.SetPrecision(c.decimals);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(p.Round(c.value), c.round);
        EXPECT_EQ(p.Ceil(c.value), c.ceil);
        EXPECT_EQ(p.Floor(c.value), c.floor);
        EXPECT_EQ(p.Trunc(c.value), c.trunc);
    }
}

TEST(PrecisionTest, NonFiniteValuesRoundToZero) {
    TPrecision p;
    EXPECT_EQ(p.Round(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(p.Round(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(p.Floor(-std::numeric_limits<double>::infinity()), 0.0);
}

TEST(PrecisionTest, CompareSignAndRanges) {
    TPrecision p;
    EXPECT_EQ(p.Compare(5.0, 3.0), 1); // difference > 1: plain sign
    EXPECT_EQ(p.Compare(3.0, 5.0), -1);
    EXPECT_EQ(p.Compare(0.0000004, 0), 0);
    EXPECT_EQ(p.Compare(0.000001, 0), 1);
    EXPECT_EQ(p.Sign(-0.0000004), 0);
    EXPECT_EQ(p.Sign(-0.0000006), -1);
    EXPECT_TRUE(p.IsZero(0.0000004));

    EXPECT_TRUE(p.InRange(10, 0, 5));
    EXPECT_TRUE(p.InRange(0, 10, 10.0000001));
    EXPECT_FALSE(p.InRange(0, 10, 10.000001));
    EXPECT_TRUE(p.IsCross(0, 10, 10, 20));
    EXPECT_FALSE(p.IsCross(0, 10, 10.1, 20));
    EXPECT_TRUE(p.IsCross(10, 0, 20, -5)); // both ranges reordered
    EXPECT_FALSE(p.IsCross(0, 10, -5, -0.1));
}

TEST(PrecisionTest, TrimClampsPlainValues) {
    EXPECT_EQ(TPrecision::Trim(0, 10, 12), 10);
    EXPECT_EQ(TPrecision::Trim(0, 10, -3), 0);
    EXPECT_EQ(TPrecision::Trim(10, 0, -3), 0);
    EXPECT_EQ(TPrecision::Trim(0, 10, 4), 4);
}

TEST(PrecisionTest, EpsTableAndComputedValues) {
    for (int n = 0; n <= 15; ++n)
        EXPECT_DOUBLE_EQ(EPS(n), std::pow(10.0, -n)) << n;
    TPrecision p;
    p.SetPrecision(12);
    EXPECT_DOUBLE_EQ(p.Eps(), 1e-12);
}

TEST(PrecisionTest, NegativePrecisionIsRefusedAndKeepsThePrevious) {
    TPrecision p;
    p.SetPrecision(3);
    try {
        p.SetPrecision(-1);
        FAIL() << "no exception";
    } catch (const EKelError& e) {
        EXPECT_EQ(std::string(e.what()), "マイナス値は設定できません");
    }
    EXPECT_EQ(p.Precision(), 3);
    EXPECT_DOUBLE_EQ(p.Eps(), 1e-3);
    EXPECT_THROW(EPS(-2), EKelError);
}

TEST(PrecisionTest, FineModeSwitchesAllThree) {
    TOrvPrec o;
    EXPECT_FALSE(o.FineMode());
    o.SetFineMode(true);
    EXPECT_DOUBLE_EQ(o.PrecSta().Eps(), 1e-8);
    EXPECT_EQ(o.PrecXY().Precision(), 8);
    EXPECT_EQ(o.PrecPara().Precision(), 8);
    o.SetFineMode(false);
    EXPECT_DOUBLE_EQ(o.PrecSta().Eps(), 1e-6);
    TOrvPrec copy(o);
    EXPECT_EQ(copy.PrecXY().Precision(), 6);
}

TEST(PrecisionTest, SharedInstanceIsOneObjectInNormalMode) {
    TInternalPrec& a = GetInternalPrec();
    TInternalPrec& b = GetInternalPrec();
    EXPECT_EQ(&a, &b);
    EXPECT_FALSE(a.FineMode());
    EXPECT_EQ(a.PrecSta().Precision(), 6);
}

TEST(PrecisionTest, RoundFloatToStrModes) {
    EXPECT_EQ(RoundFloatToStr(0, 2.675, 2), "2.68");
    EXPECT_EQ(RoundFloatToStr(1, 1.203, 1), "1.3");
    EXPECT_EQ(RoundFloatToStr(2, -1.203, 1), "-1.3");
    EXPECT_EQ(RoundFloatToStr(3, -1.27, 1), "-1.2");
    EXPECT_EQ(RoundFloatToStr(0, -0.004, 2), "0.00");
    EXPECT_EQ(RoundFloatToStr(0, 1234567.891, 2), "1234567.89");
    EXPECT_EQ(RoundFloatToStr(0, 12.5, 0), "13");
    EXPECT_EQ(RoundFloatToStr(0, 0.05, 3), "0.050");
    EXPECT_EQ(RoundFloatToStr(0, 2, 3), "2.000");
}

TEST(PrecisionTest, TextDoesNotDependOnLocale) {
    const std::string expected = RoundFloatToStr(0, 1234.5678, 3);
    const std::string old = std::setlocale(LC_ALL, nullptr);
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr) << loc << " is not installed";
        EXPECT_EQ(RoundFloatToStr(0, 1234.5678, 3), expected) << loc;
        TPrecision p;
        p.SetPrecision(2);
        EXPECT_EQ(p.Round(2.675), 2.68) << loc;
    }
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(expected, "1234.568");
}

TEST(PrecisionTest, ToleranceHelpers) {
    EXPECT_EQ(MinValueTol(1.0000001, 1.0), 1.0000001); // equal within 1e-6: A
    EXPECT_EQ(MinValueTol(2.0, 1.0), 1.0);
    EXPECT_EQ(MinValueTol(1.0, 2.0), 1.0);
    EXPECT_EQ(MaxValueTol(1.0, 1.0000001), 1.0);
    EXPECT_EQ(MaxValueTol(1.0, 2.0), 2.0);
    EXPECT_EQ(RoundInt(2.5), 3);
    EXPECT_EQ(RoundInt(2.4999), 2);
    EXPECT_EQ(RoundInt(-1.2), 0);
    EXPECT_EQ(RoundInt(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RoundInt(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RoundInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PrecisionTest, ToleranceHelpersFollowTheSettableDefault) {
    EXPECT_EQ(DefaultTolerance(), 1e-6);
    SetDefaultTolerance(1e-3);
    EXPECT_EQ(MinValueTol(1.0005, 1.0), 1.0005); // 5e-4 apart: equal at 1e-3, so A
    EXPECT_EQ(MaxValueTol(1.0, 1.0005), 1.0);
    EXPECT_EQ(MinValueTol(1.002, 1.0), 1.0); // beyond 1e-3: the smaller
    EXPECT_EQ(MaxValueTol(1.0, 1.002), 1.002);
    SetDefaultTolerance(1e-6);
    EXPECT_EQ(MinValueTol(1.0005, 1.0), 1.0);
}

TEST(PrecisionTest, ManyDecimalsKeepTinyValues) {
    // 40 decimals still tell 1e-35 from 2e-35 and from 0.
    TPrecision p;
    p.SetPrecision(40);
    EXPECT_EQ(p.Round(1.5e-35), 1.5e-35);
    EXPECT_FALSE(p.Equal(1e-35, 2e-35));
    EXPECT_EQ(p.Sign(1e-35), 1);
    EXPECT_EQ(RoundFloatToStr(0, 1.5e-35, 36), "0.000000000000000000000000000000000015");
}

TEST(PrecisionTest, DecimalsBeyondTheDoubleRangeStillCompareEqualValues) {
    // 10^-400 underflows to 0; equal values and zero must still compare as such.
    TPrecision p;
    p.SetPrecision(400);
    EXPECT_EQ(p.Eps(), 0.0);
    EXPECT_TRUE(p.Equal(1.5, 1.5));
    EXPECT_FALSE(p.Equal(1.5, 1.25));
    EXPECT_TRUE(p.IsZero(0.0));
    EXPECT_EQ(p.Sign(0.0), 0);
    EXPECT_EQ(p.Sign(-2.0), -1);
    EXPECT_EQ(p.Compare(0.25, 0.25), 0);
    EXPECT_EQ(p.Compare(0.25, 0.5), -1);
    EXPECT_TRUE(p.InRange(0, 1, 1));
}

} // namespace
} // namespace kel
