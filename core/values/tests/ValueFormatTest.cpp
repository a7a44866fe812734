/*
 * Exercises the conversion of numbers, angles and stations to text fields of fixed width, and the
 * reading back. The writers align to the right and return an empty string when the text does not
 * fit. The readers for numbers, angles and stations return 0 for text they cannot read, whereas
 * ParseIntText reports failure through its result. Angles are radians on the numeric side, and
 * stations are split by a pitch passed with each call.
 */
#include "core/values/ValueFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <numbers>
#include <string>

using namespace kel;

namespace {
// Radians per degree, so that expected angles can be written in degrees.
constexpr double kDeg = std::numbers::pi / 180.0;
}

TEST(ValueFormat, NumberFields) {
    // The width counts the whole field: "1234.500" has 8 characters, so 18 columns leave 10
    // blanks. With 6 columns it cannot fit.
    EXPECT_EQ(NumberToText(esUnKamma, esUnSigned, 18, 3, 1234.5), std::string(10, ' ') + "1234.500");
    EXPECT_EQ(NumberToText(esUnKamma, esUnSigned, 6, 3, 1234.5), ""); // does not fit: empty (UI cells)
    EXPECT_EQ(NumberToText(esKamma, esSigned, 12, 0, 1234567), "  +1,234,567");
    EXPECT_EQ(NumberToText(esUnKamma, esUnSigned, 8, 3, 1234.5), "1234.500");
}

TEST(ValueFormat, FieldsAreAtMost256Characters) {
    // A wider Keta builds the field at 256 columns, the number at its right end.
    EXPECT_EQ(NumberToText(esUnKamma, esUnSigned, 1000, 1, 5), std::string(253, ' ') + "5.0");
    const std::string huge = NumberToText(esUnKamma, esUnSigned, 2147483647, 0, 7);
    ASSERT_EQ(huge.size(), 256u); // never a field of the full Keta
    EXPECT_EQ(huge, std::string(255, ' ') + "7");
    EXPECT_EQ(AngleToText(esDMS, esUnSigned, 300, 0, ndNone, 12 * kDeg), std::string(248, ' ') + "12-00-00");
    // At pitch 20, 1234 is 61 whole pitches (1220) and a rest of 14. Those 5 characters and 251
    // blanks make up the 256 columns.
    EXPECT_EQ(StationToText(esDouro, esStaBack, esUnSigned, 257, 0, 20, {}, 1234),
              std::string(251, ' ') + "61+14");
    EXPECT_EQ(NumberToText(esUnKamma, esUnSigned, 256, 0, 7), std::string(255, ' ') + "7");
}

TEST(ValueFormat, AngleAndStationFields) {
    // Normalising to a full circle happens before formatting, so -10 degrees is written as 350.
    EXPECT_EQ(AngleToText(esDMS, esUnSigned, 12, 0, ndZeroToFull, -10 * kDeg), "   350-00-00");
    // Values outside the enumerations are accepted. The unknown angle style is written like esDMS,
    // and the unknown station styles below like esDouro.
    EXPECT_EQ(AngleToText(static_cast<TDegStyle>(9), esUnSigned, 9, 0, static_cast<TNormDeg>(7), 12 * kDeg),
              " 12-00-00");
    EXPECT_EQ(AngleToText(esDMS, esUnSigned, 5, 0, ndNone, 12 * kDeg), "");
    EXPECT_EQ(StationToText(esDouro, esStaBack, esUnSigned, 10, 2, 20, {}, 1234.56), "  61+14.56");
    EXPECT_EQ(
        StationToText(static_cast<TStaStyle>(8), static_cast<TStaMinus>(5), esUnSigned, 6, 0, 20, {}, -5),
        " -0+05");
    EXPECT_EQ(StationToText(esKP, esStaBack, esUnSigned, 5, 0, 20, {}, 1234.5), "");
}

TEST(ValueFormat, Reading) {
    EXPECT_EQ(TextToNumber(""), 0);
    EXPECT_EQ(TextToNumber("   "), 0);
    EXPECT_EQ(TextToNumber("abc"), 0);
    // Full-width digits are read like ASCII ones, and the grouping comma is skipped.
    EXPECT_EQ(TextToNumber("１,２３４"), 1234);
    EXPECT_EQ(TextToNumber(" 12.5 "), 12.5);
    EXPECT_NEAR(TextToAngle("12", esDMS), 12 * kDeg, 1e-15);
    // Missing parts count as zero, and 30 minutes are half a degree.
    EXPECT_NEAR(TextToAngle("12-30", esDMS), 12.5 * kDeg, 1e-15);
    EXPECT_NEAR(TextToAngle("-5", esDMS), -5 * kDeg, 1e-15);
    EXPECT_EQ(TextToAngle("", esDMS), 0);
    EXPECT_EQ(TextToAngle("junk", esDpDD), 0);
    // The number before the plus counts pitches, 12 * 20 = 240, while before a k it counts
    // thousands, whatever the pitch.
    EXPECT_DOUBLE_EQ(TextToStation("12+", esStaBack, 20, {}), 240);
    EXPECT_DOUBLE_EQ(TextToStation("3k", esStaBack, 20, {}), 3000);
    EXPECT_DOUBLE_EQ(TextToStation("", esStaBack, 20, {}), 0);
    EXPECT_DOUBLE_EQ(TextToStation("zz", esStaBack, 20, {}), 0);
}

TEST(ValueFormat, Completion) {
    // Completion only fills in the missing parts and leaves a complete text as it is. An empty
    // angle becomes " 0-0-0" with a leading blank, while an empty station becomes "0+0" without
    // one.
    EXPECT_EQ(CompleteAngleText("12"), "12-0-0");
    EXPECT_EQ(CompleteAngleText("12-30"), "12-30-0");
    EXPECT_EQ(CompleteAngleText("12-"), "12-0-0");
    EXPECT_EQ(CompleteAngleText("-5"), "-5-0-0");
    EXPECT_EQ(CompleteAngleText("1-2-3"), "1-2-3");
    EXPECT_EQ(CompleteAngleText(""), " 0-0-0");
    EXPECT_EQ(CompleteStationText("12+"), "12+0");
    EXPECT_EQ(CompleteStationText("3k"), "3K0");
    EXPECT_EQ(CompleteStationText(""), "0+0");
    EXPECT_EQ(CompleteStationText(" kp1 "), "KP1");
}

TEST(ValueFormat, PitchChangeKeepsTheValue) {
    // A station edit showing 1+50 at pitch 100 reads it in the old pitch and writes it in the new one.
    const double v = TextToStation("1+50", esStaBack, 100, {});
    // The text was read as 1 * 100 + 50 = 150. At pitch 20 that is 7 whole pitches and 10 left
    // over.
    EXPECT_EQ(StationToText(esDouro, esStaBack, esUnSigned, 4, 0, 20, {}, v), "7+10");
}

TEST(ValueFormat, LocaleIndependent) {
    // Copied into a string because later setlocale calls may overwrite the buffer it returns.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const std::string ref = NumberToText(esKamma, esSigned, 16, 2, 1234567.891);
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        // Both locales have to be installed on the machine, or the test stops here. The German one
        // writes a decimal comma, so any formatting that followed the locale would differ from
        // ref.
        ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr) << loc;
        EXPECT_EQ(NumberToText(esKamma, esSigned, 16, 2, 1234567.891), ref);
        EXPECT_EQ(TextToNumber("1,234.5"), 1234.5);
    }
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(ref, "   +1,234,567.89"); // 13 characters in 16 columns
}

namespace kel {
namespace {

TEST(ValueFormat, IntegerTextsInDecimalAndHexadecimal) {
    // A sign comes before the prefix, so "-$10" is -16 but "$-1" is refused. Blanks, trailing
    // letters and a prefix without digits are refused too. The negative limit is one larger in
    // magnitude than the positive one, so 9223372036854775808 is valid only with a minus. `value`
    // is ignored where ok is false.
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {"123", true, 123},
        {"-5", true, -5},
        {"+7", true, 7},
        {"$FFB220", true, 0xFFB220},
        {"$ff", true, 255},
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"-$10", true, -16},
        {"", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12a", false, 0},
        {"zz", false, 0},
        {"--1", false, 0},
        {"$-1", false, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"-9223372036854775808", true, INT64_MIN},
    };
    for (const Case& c : cases) {
        std::int64_t v = 0;
        EXPECT_EQ(ParseIntText(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
} // namespace kel
