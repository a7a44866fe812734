#include "core/base/DecimalDigits.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kel {
namespace {

// The digits of a Double rounded to 15 significant digits by the standard
// library's fixed-precision conversion, trailing zeros dropped.
TDecimalRec Reference15(double v) {
    TDecimalRec r;
    r.Negative = v < 0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            r.Digits.push_back(s[i]);
    while (!r.Digits.empty() && r.Digits.back() == '0')
        r.Digits.pop_back();
    r.Exponent = int16_t(std::stoi(s.substr(e + 1)) + 1);
    return r;
}

// Every kind of Double (short and full-length texts, powers of ten and
// their neighbours, subnormals, random bit patterns) gets the digits of the
// fixed-precision conversion.
TEST(DecimalDigits, FifteenDigitsAsTheFixedPrecisionConversion) {
    std::vector<double> values = {2.675,
                                  0.1,
                                  0.3,
                                  1.0 / 3,
                                  2.0 / 3,
                                  1e-310,
                                  4.9e-324,
                                  2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  9007199254740993.0,
                                  123456789012345.6,
                                  0.000123456789012345};
    for (int d = -300; d <= 300; d += 7) {
        const double p = std::pow(10.0, d);
        values.insert(values.end(),
                      {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), p * 9.999999999999999});
    }
    for (int k = 1; k < 20000; ++k) // zero has no digits (its own case below)
        values.push_back(k / 1000.0 + 0.0005 * (k % 3));
    std::mt19937_64 rng(20261227);
    for (int k = 0; k < 20000; ++k) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && v != 0)
            values.push_back(v);
    }
    for (double v : values) {
        for (double s : {v, -v}) {
            const TDecimalRec got = DoubleToDecimal(s), want = Reference15(s);
            ASSERT_EQ(got.Digits, want.Digits) << s;
            ASSERT_EQ(got.Exponent, want.Exponent) << s;
            ASSERT_EQ(got.Negative, want.Negative) << s;
        }
    }
}

TEST(DecimalDigits, RecordOfADouble) {
    struct Case {
        double value;
        const char* digits;
        int exponent;
        bool negative;
    } cases[] = {
        {2.675, "2675", 1, false},   // 15 digits of 2.67499999999999982236431605997495353221893310546875
        {-0.00123, "123", -2, true}, // 0.123e-2
        {1234567.891, "1234567891", 7, false},
        {0.1 + 0.2, "3", 0, false}, // 0.30000000000000004 has 15 digits 300000000000000
        {1e300, "1", 301, false},
        {123456789012345678.0, "123456789012346", 18, false}, // the 16th digit 6 rounds up
    };
    for (const Case& c : cases) {
        const TDecimalRec r = DoubleToDecimal(c.value);
        EXPECT_EQ(r.Digits, c.digits) << c.value;
        EXPECT_EQ(r.Exponent, c.exponent) << c.value;
        EXPECT_EQ(r.Negative, c.negative) << c.value;
    }
    for (double v : {0.0, -0.0, std::nan(""), double(INFINITY), -double(INFINITY)}) {
        const TDecimalRec r = DoubleToDecimal(v);
        EXPECT_TRUE(r.Digits.empty()) << v;
        EXPECT_EQ(r.Exponent, 0) << v;
    }
}

TEST(DecimalDigits, RoundingModesAndSigns) {
    // mode, value, decimals, text at those decimals
    struct Case {
        int mode;
        double value;
        int N;
        const char* text;
    } cases[] = {
        {0, 2.675, 2, "2.68"},
        {0, -2.675, 2, "-2.68"},
        {0, 2.665, 2, "2.67"}, // half away from zero on
                               // digits
        {1, 1.201, 2, "1.21"},
        {1, -1.209, 2, "-1.20"},
        {2, 1.209, 2, "1.20"},
        {2, -1.201, 2, "-1.21"},
        {3, 1.209, 2, "1.20"},
        {3, -1.209, 2, "-1.20"},
        {7, 0.05, 1, "0.1"}, // unknown mode: half
        {0, 9.995, 2, "10.00"},
        {0, 999.5, 0, "1000"},
        {1, 0.0001, 2, "0.01"}, // carries past the first
                                // digit
        {0, 0.004, 2, "0.00"},
        {0, -0.004, 2, "0.00"},
        {2, 0.004, 2, "0.00"}, // below one unit: zero, no
                               // sign
        {1, 0.004, 2, "0.01"},
        {2, -0.004, 2, "-0.01"},
        {1, -0.004, 2, "0.00"},
        {0, 0.5, 0, "1"},
        {0, 0.45, 0, "0"},
        {0, 1234.5, -3, "1235"}, // negative N counts as 0
    };
    for (const Case& c : cases) {
        TDecimalRec r;
        DecimalFromDouble(r, c.mode, c.value, c.N);
        EXPECT_EQ(DecimalToText(r, c.N), c.text) << c.mode << " " << c.value << " " << c.N;
    }
}

TEST(DecimalDigits, RoundingBelowOneUnitBuildsTheUnitOrZero) {
    TDecimalRec r = DoubleToDecimal(3e-5);
    DecimalRound(r, 1, 3);
    EXPECT_EQ(r.Digits, "0001"); // 0.0001 x 10^1 = 0.001
    EXPECT_EQ(r.Exponent, 1);
    EXPECT_DOUBLE_EQ(DecimalToDouble(r), 0.001);
    r = DoubleToDecimal(-3e-5);
    DecimalRound(r, 0, 3);
    EXPECT_EQ(r.Digits, "0000");
    EXPECT_FALSE(r.Negative);
    EXPECT_EQ(DecimalToDouble(r), 0.0);
    EXPECT_FALSE(std::signbit(DecimalToDouble(r)));
}

TEST(DecimalDigits, ManyDecimalsKeepTinyValues) {
    // 40 decimals hold 1.5e-35 (its digits end at the 36th decimal).
    TDecimalRec r;
    DecimalFromDouble(r, 0, 1.5e-35, 40);
    EXPECT_EQ(r.Digits, "15");
    EXPECT_EQ(DecimalToText(r, 40), "0.0000000000000000000000000000000000150000");
    EXPECT_EQ(DecimalToDouble(r), 1.5e-35);
    // A huge decimal count leaves the record alone and allocates nothing new.
    r = DoubleToDecimal(1.25);
    DecimalRound(r, 1, 2147483647);
    EXPECT_EQ(r.Digits, "125");
}

TEST(DecimalDigits, TextForms) {
    struct Case {
        const char* digits;
        int exponent;
        bool negative;
        int N;
        bool plus;
        const char* text;
    } cases[] = {
        {"", 0, false, 0, false, "0"},           {"", 0, false, 3, true, "0.000"},
        {"12345", 2, false, 3, false, "12.345"}, {"12345", 2, false, 1, false, "12.3"}, // cut to N decimals
        {"12", 2, true, 2, false, "-12.00"},     {"12", 4, false, 0, true, "+1200"},
        {"5", -1, false, 3, false, "0.050"},     {"5", -3, true, 3, false, "0.000"}, // no sign on a zero text
        {"5", 0, true, 0, false, "0"},           {"000", 1, true, 2, true, "0.00"},
    };
    for (const Case& c : cases) {
        TDecimalRec r;
        r.Digits = c.digits;
        r.Exponent = static_cast<int16_t>(c.exponent);
        r.Negative = c.negative;
        EXPECT_EQ(DecimalToText(r, c.N, c.plus), c.text) << c.digits << " e" << c.exponent;
        EXPECT_EQ(DecimalToText<AnsiString>(r, c.N, c.plus).bytes(), c.text);
        EXPECT_EQ(DecimalToText<std::u16string>(r, c.N, c.plus), Utf8ToUtf16(c.text));
    }
}

TEST(DecimalDigits, BackToDouble) {
    for (double v : {2.5, -0.001, 1234567.891, 1e-300, 1e308, 123456789012345.0}) {
        const TDecimalRec r = DoubleToDecimal(v);
        // 15 significant digits read back within half a unit of the 15th digit.
        EXPECT_NEAR(DecimalToDouble(r), v, std::fabs(v) * 5e-15) << v;
    }
    TDecimalRec big;
    big.Digits = "2";
    big.Exponent = 400;
    EXPECT_EQ(DecimalToDouble(big), HUGE_VAL);
    big.Negative = true;
    EXPECT_EQ(DecimalToDouble(big), -HUGE_VAL);
    TDecimalRec tiny;
    tiny.Digits = "1";
    tiny.Exponent = -400;
    EXPECT_EQ(DecimalToDouble(tiny), 0.0);
}

// The binary rounding answers bit for bit what the digit records give,
// wherever it answers: wide and small values, decimal ties at N, values read
// from texts, 15th-digit ties, and the ends of its range.
TEST(DecimalDigits, BinaryHalfAwayRoundingEqualsTheRecords) {
    auto records = [](double v, int N) {
        TDecimalRec r;
        DecimalFromDouble(r, 0, v, N);
        return DecimalToDouble(r);
    };
    std::mt19937_64 rng(20261229);
    std::uniform_real_distribution<double> wide(-2e6, 2e6);
    std::uniform_int_distribution<int> decimals(0, 15), scale(-7, 8);
    std::vector<double> values{0.0,    -0.0,     0.00005, -0.00005,
                               2.5e-5, -0.00001, 1.00005, 0.125,
                               2.675,  1e-7,     -1e-7,   9.99999999999999e14,
                               1e15,   -7e14,    0.5,     999999.99999999995};
    for (int i = 0; i < 300000; ++i) {
        double v = wide(rng) * std::pow(10.0, scale(rng) - 6);
        if (i % 4 == 1) // a decimal tie
            v = std::floor(v * 1e4) / 1e4 + 0.00005;
        else if (i % 4 == 2) { // a value read from a text of 9 decimals
            char buf[64];
            const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 9);
            std::from_chars(buf, res.ptr, v);
        }
        values.push_back(v);
    }
    int64_t answered = 0, bad = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const int N = i % 3 == 0 ? 8 : decimals(rng);
        double fast = 0;
        if (!RoundHalfAwayExact(v, N, fast))
            continue;
        ++answered;
        const double want = records(v, N);
        if (std::memcmp(&fast, &want, sizeof fast) != 0 && ++bad < 5)
            ADD_FAILURE() << std::hexfloat << v << " at " << N << ": " << fast << " vs " << want;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(answered, int64_t(values.size() * 9 / 10));
    double r = 1;
    EXPECT_FALSE(RoundHalfAwayExact(std::nan(""), 3, r));
    EXPECT_FALSE(RoundHalfAwayExact(1e15, 3, r));
    EXPECT_FALSE(RoundHalfAwayExact(5e-8, 3, r));
    EXPECT_FALSE(RoundHalfAwayExact(1.5, 16, r));
    EXPECT_TRUE(RoundHalfAwayExact(-1e-6, 3, r));
    EXPECT_FALSE(std::signbit(r)); // no negative zero
}

TEST(DecimalDigits, TextDoesNotDependOnLocale) {
    TDecimalRec r;
    DecimalFromDouble(r, 0, -1234.5678, 3);
    const std::string expected = DecimalToText(r, 3);
    EXPECT_EQ(expected, "-1234.568");
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        if (!std::setlocale(LC_ALL, loc))
            continue;
        TDecimalRec q;
        DecimalFromDouble(q, 0, -1234.5678, 3);
        EXPECT_EQ(DecimalToText(q, 3), expected) << loc;
    }
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace kel
