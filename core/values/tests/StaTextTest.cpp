/*
 * Pins down how numbers, angles and stations are written as text and read back, in narrow, UTF-8
 * and UTF-16 forms. Tests are tables of inputs and expected results: texts are compared exactly,
 * read values mostly within a tolerance. Tests on the LocaleParam fixture run once per C locale,
 * which the fixture switches for the whole process and then restores, so results must not depend
 * on it. Station tests add a pitch, a style, a kind of minus and a list of breaks, passed directly
 * or through a small alignment record. The last test feeds random texts and extreme values to the
 * readers and formatters.
 */
#include "core/values/StaText.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <optional>

#include <clocale>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace kel;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Minutes and seconds are added to the degrees, so a negative angle has to be made by negating the
// result: -Dms(10, 20, 0) is -10°20', while Dms(-10, 20, 0) would be -9°40'.
double Dms(double d, double m, double s) {
    return (d + m / 60.0 + s / 3600.0) * kDeg;
}

// Runs the body under the C locale, a decimal-comma locale and Japanese.
class LocaleParam : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The name is copied into a string because the buffer setlocale returns may be overwritten
        // by the next setlocale call.
        saved_ = std::setlocale(LC_ALL, nullptr);
        // A missing locale fails the test here, and the test body is then skipped. TearDown still
        // runs, which is why the old name is saved first.
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << "locale not installed: " << GetParam();
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
    std::string saved_;
};

} // namespace

// ---------------------------------------------------------------------------
// Number texts

struct DecCase {
    double value;
    // Number of decimals, rounded to before any trimming: 9.9996 with 3 carries over to 10.000.
    int n;
    // Trimming drops trailing decimal zeros and then a bare point, so 2.000 becomes 2, but zeros
    // of the whole part stay: 10.00 becomes 10.
    bool trim, sep;
    const char* text;
};

TEST_P(LocaleParam, FloatToStrDecTable) {
    const DecCase cases[] = {
        {2.675, 2, false, false, "2.68"},  // the binary value is below 2.675; its 15 digits are not
        {-0.004, 2, false, false, "0.00"}, // zero never gets a sign
        {1.5, 3, true, false, "1.5"},
        {2, 3, true, false, "2"},
        {0.125, 2, false, false, "0.13"},
        {-0.125, 2, false, false, "-0.13"},
        {1.005, 2, false, false, "1.01"},
        {0.0, 3, false, false, "0.000"},
        {9.9996, 3, false, false, "10.000"},
        {123456789.0, 0, false, true, "123,456,789"},
        {1234567.5, 1, false, true, "1,234,567.5"},
        {-1234.0, 0, false, true, "-1,234"},
        {0.000123, 5, false, false, "0.00012"},
        {1e20, 1, false, false, "100000000000000000000.0"},
        {10.0, 2, true, false, "10"},
        {10.50, 3, true, false, "10.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrDec(c.value, c.n, c.trim, c.sep), c.text) << c.value << " N=" << c.n;
    // The second argument asks for a plus sign on positive values. Negative values keep their
    // minus and zero gets no sign either way.
    EXPECT_EQ(FloatText(2, 1, true, 1234567.891), "+1,234,567.89");
    EXPECT_EQ(FloatText(2, 1, false, -1.0), "-1.00");
    EXPECT_EQ(FloatText(2, 1, false, 0.0), "0.00");
    // Not-a-number is written as zero with the requested decimals.
    EXPECT_EQ(FloatToStrDec(std::nan(""), 2), "0.00");
    EXPECT_EQ(FloatToStrDec<AnsiString>(2.675, 2), AnsiString("2.68"));
    EXPECT_EQ(FloatToStrDec<std::u16string>(2.675, 2), u"2.68");
}

// One instantiation covers every TEST_P of this fixture, including those defined further down, so
// a locale added here runs them all.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleParam, ::testing::Values("C", "de_DE.UTF-8", "ja_JP.UTF-8"));

// Mode 1 rounds up (-1.27 gives -1.2), mode 2 down (-1.203 gives -1.3), and mode 3 cuts towards
// zero. Mode 0 rounds to nearest, with 0.005 going to 0.01, and the number 7 gives the nearest
// value too. A negative value cut to zero loses its sign.
TEST(DecimalRounding, ModesAtOneDecimal) {
    struct C {
        int mode;
        double v;
        int n;
        const char* text;
    } cases[] = {
        {1, 1.203, 1, "1.3"},    {1, -1.27, 1, "-1.2"},  {2, 1.27, 1, "1.2"},    {2, -1.203, 1, "-1.3"},
        {3, -1.27, 1, "-1.2"},   {3, 1.29, 1, "1.2"},    {1, 0.0001, 2, "0.01"}, {2, -0.0001, 2, "-0.01"},
        {3, -0.0001, 2, "0.00"}, {0, 0.0049, 2, "0.00"}, {0, 0.005, 2, "0.01"},  {0, 0.6, 0, "1"},
        {1, 1.0, 1, "1.0"},      {7, 2.25, 1, "2.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundedText(c.mode, c.v, c.n), c.text) << "mode " << c.mode << " value " << c.v;
}

TEST(DecimalRounding, RecordDigits) {
    // The digits stand behind an implied leading point and the exponent shifts that point: 0.2675
    // times 10 to the power 1 is 2.675, and 0.123 times 10 to the power -2 is 0.00123.
    TDecimalRec r = DoubleToDecimal(2.675);
    EXPECT_EQ(r.Digits, "2675");
    EXPECT_EQ(r.Exponent, 1);
    EXPECT_FALSE(r.Negative);
    r = DoubleToDecimal(-0.00123);
    EXPECT_EQ(r.Digits, "123");
    EXPECT_EQ(r.Exponent, -2);
    EXPECT_TRUE(r.Negative);
    // Zero and infinity both come out with no digits, so the digits alone can't tell them apart.
    EXPECT_TRUE(DoubleToDecimal(0.0).Digits.empty());
    EXPECT_TRUE(DoubleToDecimal(INFINITY).Digits.empty());
    // A carry past the first digit: 9.99 at one decimal is 10.0.
    DecimalFromDouble(r, 0, 9.99, 1);
    // Trailing zeros are not stored, so 10.0 is the digit 1 with exponent 2. DecimalToText puts
    // the zeros back up to the decimals asked for.
    EXPECT_EQ(r.Digits, "1");
    EXPECT_EQ(r.Exponent, 2);
    EXPECT_EQ(DecimalToText(r, 1, false), "10.0");
    EXPECT_EQ(DecimalToText(r, 1, true), "+10.0");
}

// The low four bits choose the rounding and the high four bits how negative values go. With 0x11,
// -2.5 becomes -2, and with 0x21 it becomes -3. Mode 1 takes the half up and mode 4 takes it down,
// so 2.5 gives 3 or 2. Mode 0 accepts the call but changes nothing. Refused calls, such as 16
// decimals or mode 9, return false and leave the value alone.
TEST(RoundDecimal, Modes) {
    struct C {
        double v;
        int n;
        uint8_t mode;
        bool ok;
        double out;
    } cases[] = {
        {2.5, 0, 1, true, 3},           {-2.5, 0, 0x11, true, -2},    {-2.5, 0, 0x21, true, -3},
        {1.00000000001, 2, 2, true, 1}, {1.001, 2, 2, true, 1.01},    {1.5, 16, 1, false, 1.5},
        {1.234, 2, 0, true, 1.234},     {-1.5, 2, 0x35, false, -1.5}, {1.239, 2, 3, true, 1.23},
        {2.5, 0, 4, true, 2},           {2.51, 0, 4, true, 3},        {1e-9, 2, 2, true, 1e-9},
        {1.5, 2, 9, false, 1.5},        {1e300, 15, 2, true, 1e300}, // no overflow to infinity
        {-1.21, 1, 0x12, true, -1.2},                                // toward +inf
        {-1.21, 1, 0x22, true, -1.3},                                // toward -inf
        {1.21, 1, 0x22, true, 1.2},
    };
    for (const auto& c : cases) {
        // RoundDecimal writes its result into its argument, so the table value is copied first.
        double v = c.v;
        EXPECT_EQ(RoundDecimal(v, c.n, c.mode), c.ok) << c.v << " mode " << int(c.mode);
        EXPECT_DOUBLE_EQ(v, c.out) << c.v << " mode " << int(c.mode);
    }
}

TEST(TextUtilities, TrimAndSeparators) {
    std::string t = "1.2300";
    TrimTrailingZeros(t, 0);
    EXPECT_EQ(t, "1.23");
    t = "1.2300";
    // A second argument above 0 limits how many zeros go, here one. With 0 there is no limit.
    TrimTrailingZeros(t, 1);
    EXPECT_EQ(t, "1.230");
    t = "100";
    TrimTrailingZeros(t, 0);
    // Without a decimal point the zeros belong to the whole number and must stay.
    EXPECT_EQ(t, "100");
    t = "5.000";
    TrimTrailingZeros(t, 3);
    EXPECT_EQ(t, "5");
    EXPECT_EQ(InsertThousandsSeparators("1234567.5"), "1,234,567.5");
    // The sign must not count as a digit, or this would become "-,123".
    EXPECT_EQ(InsertThousandsSeparators("-123"), "-123");
    EXPECT_EQ(InsertThousandsSeparators("+1000"), "+1,000");
}

// The position is -1 when the text was read to its end, -2 when it is empty or blank, and
// otherwise the zero-based index where reading stopped. For 2147483648 the tenth digit would
// overflow, so reading stops at index 9 with 214748364. The same digits with a minus fit, as
// INT32_MIN.
TEST(TextUtilities, TextToIntPos) {
    struct C {
        const char* text;
        int32_t value;
        int pos;
    } cases[] = {
        {"  42", 42, -1},
        {"4x2", 4, 1},
        {"", 0, -2},
        {"   ", 0, -2},
        {"-", 0, -1},
        {"2147483648", 214748364, 9},
        {"-2147483648", INT32_MIN, -1},
        {"2147483647", INT32_MAX, -1},
        {"-12", -12, -1},
        {"-12a", 12, 3},
    };
    for (const auto& c : cases) {
        // 7 is not an expected position in the table, so a call that fails to set it is noticed.
        int pos = 7;
        EXPECT_EQ(TextToIntPos(c.text, pos), c.value) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
    }
    int32_t v = 5;
    // A trailing blank makes the text unreadable, and a failed read leaves the old value in place.
    EXPECT_FALSE(TryTextToInt("12 ", v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(TryTextToInt(u"-7", v));
    EXPECT_EQ(v, -7);
}

TEST_P(LocaleParam, FullWidthInputReads) {
    double v = 0;
    EXPECT_TRUE(TextToFloatHalfWidth("１２３．５", v));
    EXPECT_DOUBLE_EQ(v, 123.5);
    EXPECT_TRUE(TextToFloatHalfWidth(ToAnsi("１２３．５"), v));
    EXPECT_DOUBLE_EQ(v, 123.5);
    EXPECT_TRUE(TextToFloatHalfWidth(u"１２３．５", v));
    EXPECT_DOUBLE_EQ(v, 123.5);
    // Commas are dropped as grouping marks before the number is read.
    EXPECT_TRUE(TextToFloatHalfWidth("1,234.5", v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_TRUE(TextToFloatHalfWidth("-.5", v));
    EXPECT_DOUBLE_EQ(v, -0.5);
    EXPECT_TRUE(TextToFloatHalfWidth("1e3", v));
    EXPECT_DOUBLE_EQ(v, 1000);
    v = 9;
    // The C library's number reader accepts inf, nan and 0x10, so the function has to refuse them
    // itself. The 9 set above must survive every refusal.
    for (const char* bad : {"abc", "1.2.3", "1,5x", "inf", "nan", "+", "1e", "0x10"})
        EXPECT_FALSE(TextToFloatHalfWidth(bad, v)) << bad;
    EXPECT_EQ(v, 9);
    // No text at all reads as 0 (and still fails), in every text form.
    EXPECT_FALSE(TextToFloatHalfWidth("", v));
    EXPECT_EQ(v, 0);
    v = 9;
    EXPECT_FALSE(TextToFloatHalfWidth(static_cast<const char*>(nullptr), v));
    EXPECT_EQ(v, 0);
    v = 9;
    EXPECT_FALSE(TextToFloatHalfWidth(AnsiString(), v));
    EXPECT_EQ(v, 0);
    v = 9;
    EXPECT_FALSE(TextToFloatHalfWidth(u"", v));
    EXPECT_EQ(v, 0);
    // A comma is never a decimal point, whatever the locale says.
    EXPECT_TRUE(TextToFloatHalfWidth("1,5", v));
    EXPECT_DOUBLE_EQ(v, 15);
    double a = 0;
    // The full-width plus separates pitch count and offset as the plain one does: 61 * 20 + 14.56
    // = 1234.56.
    EXPECT_TRUE(TextToSta(a, 20, esStaBack, {}, "６１＋１４．５６"));
    EXPECT_NEAR(a, 1234.56, 1e-9);
    EXPECT_TRUE(AngleTextToRad(a, esDMS, "１２－３０－１５"));
    EXPECT_NEAR(a, Dms(12, 30, 15), 1e-15);
}

TEST(TextUtilities, HalfWidthAndPrepare) {
    EXPECT_EQ(ToHalfWidth("ＡＢＣ　１"), "ABC 1");
    // A voiced kana becomes two half-width characters, the kana and its mark, so the result can
    // hold more characters than the input. Hiragana comes out as half-width katakana.
    EXPECT_EQ(ToHalfWidth("ガあ"), "ｶﾞｱ");
    std::string p;
    // Preparing trims blanks of both widths, narrows the characters and puts Latin letters in
    // upper case. It returns false when only blanks, tabs or full-width spaces were given.
    EXPECT_TRUE(PrepareInputText("　ｋｐ１．５ ", p));
    EXPECT_EQ(p, "KP1.5");
    EXPECT_FALSE(PrepareInputText(" \t　", p));
    AnsiString ap;
    EXPECT_TRUE(PrepareInputText(ToAnsi(" 表k "), ap));
    EXPECT_EQ(FromAnsi(ap), "表K");
    // The trail byte of 表 is 0x5C; upper-casing never touches trail bytes.
    const AnsiString kanji = ToAnsi("ab表");
    EXPECT_EQ(FromAnsi(UpperCaseNarrow(kanji)), "AB表");
}

TEST(TextUtilities, RightAlignAndWidth) {
    // Each kanji takes two columns, so the width is 2 * 2 + 3 = 7 and a field of 10 gets three
    // leading blanks.
    EXPECT_EQ(TextDisplayWidth(u"漢字abc"), 7);
    std::u16string w;
    EXPECT_TRUE(RightAlignText(w, 10, u"漢字abc"));
    EXPECT_EQ(w, u"   漢字abc");
    std::u16string keep = u"keep";
    // A text wider than the field, or one of blanks only, is refused, and the UTF-16 target keeps
    // its old content.
    EXPECT_FALSE(RightAlignText(keep, 6, u"漢字abc"));
    EXPECT_EQ(keep, u"keep");
    EXPECT_FALSE(RightAlignText(keep, 6, u"   "));
    AnsiString n;
    // The blanks around the text are removed before padding, so they don't use up columns.
    EXPECT_TRUE(RightAlignText(n, 6, AnsiString(" 12 ")));
    EXPECT_EQ(n, AnsiString("    12"));
    EXPECT_FALSE(RightAlignText(n, 1, AnsiString("12")));
    // The narrow form behaves differently on a text that doesn't fit: its target becomes blank,
    // here one column wide.
    EXPECT_EQ(n, AnsiString(" "));
    std::u16string f;
    // 1234.500 takes 8 columns, which leaves two blanks in a field of 10 and doesn't fit in one of
    // 6.
    EXPECT_TRUE(FloatToFixedField(f, 10, 3, 0, false, 1234.5));
    EXPECT_EQ(f, u"  1234.500");
    EXPECT_FALSE(FloatToFixedField(f, 6, 3, 0, false, 1234.5));
}

TEST(TextUtilities, Tokenizers) {
    const std::string text = "a,b,,c";
    std::vector<std::string> got;
    // The first call passes the text, and later calls pass null to continue where the last one
    // stopped, so the position is kept between calls. The cast tells which text type is meant,
    // which a bare nullptr can't. The empty piece between two adjacent commas is returned as a
    // token.
    for (auto t = NextToken(&text, ','); t; t = NextToken(static_cast<const std::string*>(nullptr), ','))
        got.push_back(*t);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c"}));
    const std::string t2 = "x::y::";
    EXPECT_EQ(*NextTokenStr(&t2, "::"), "x");
    EXPECT_EQ(*NextTokenStr(nullptr, "::"), "y");
    // The delimiter at the end of the text doesn't produce one more empty token.
    EXPECT_FALSE(NextTokenStr(nullptr, "::"));
    // A delimiter byte inside a double-byte character is no delimiter.
    const AnsiString a = ToAnsi("表\\x");
    auto t = NextToken(&a, '\\');
    ASSERT_TRUE(t);
    EXPECT_EQ(FromAnsi(*t), "表");
    EXPECT_EQ(*NextToken(static_cast<const AnsiString*>(nullptr), '\\'), AnsiString("x"));
    EXPECT_FALSE(NextToken(static_cast<const AnsiString*>(nullptr), '\\'));
}

// ---------------------------------------------------------------------------
// Angles

TEST_P(LocaleParam, AngleTexts) {
    // Rounding comes before the range is applied: 359-59-59.96 at one decimal carries up to 360
    // degrees and is then written as 0-00-00.0. ndHalfToHalf turns 200 into -160 but leaves 180
    // positive, and ndNone keeps 370. esDpMS packs minutes and seconds behind the point with two
    // digits each, so 12-05-09.5 becomes 12.05095, while esDpDD writes decimal degrees.
    struct C {
        double rad;
        int n;
        TDegStyle style;
        TNormDeg norm;
        const char* text;
    } cases[] = {
        {Dms(359, 59, 59.96), 1, esDMS, ndZeroToFull, "0-00-00.0"},
        {-10 * kDeg, 0, esDMS, ndZeroToFull, "350-00-00"},
        {-10 * kDeg, 0, esDMS, ndHalfToHalf, "-10-00-00"},
        {-10 * kDeg, 0, esDMS, ndNone, "-10-00-00"},
        {200 * kDeg, 0, esDMS, ndHalfToHalf, "-160-00-00"},
        {180 * kDeg, 0, esDMS, ndHalfToHalf, "180-00-00"},
        {370 * kDeg, 0, esDMS, ndNone, "370-00-00"},
        {370 * kDeg, 0, esDMS, ndZeroToFull, "10-00-00"},
        {Dms(12, 5, 9.5), 1, esDMS, ndNone, "12-05-09.5"},
        {Dms(12, 5, 9.5), 1, esDpMS, ndNone, "12.05095"},
        {Dms(12, 5, 9.5), 1, esDpDD, ndNone, "12.1"},
        {Dms(12, 5, 9.5), 1, esKjDMS, ndNone, "12度05分09.5秒"},
        {Dms(12, 5, 9.5), 1, esSymDMS, ndNone, "12ﾟ05'09.5\""},
        {Dms(12, 5, 9.5), 0, esDpDD, ndNone, "12"},
        {-Dms(10, 20, 30.5), 1, esDMS, ndZeroToFull, "349-39-29.5"},
        {-Dms(10, 20, 30), 0, esDMS, ndZeroToFull, "349-39-30"},
        {-Dms(10, 20, 0), 0, esDMS, ndZeroToFull, "349-40-00"},
        {-10.5 * kDeg, 1, esDpDD, ndZeroToFull, "349.5"},
        {Dms(190, 0, 0.5), 1, esDMS, ndHalfToHalf, "-169-59-59.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RadToAngleStr(c.rad, c.n, 0, c.style, c.norm), c.text) << c.text;
    // The third argument 1 puts a plus sign before a positive angle.
    EXPECT_EQ(RadToAngleStr(Dms(1, 2, 3), 0, 1, esDMS, ndNone), "+1-02-03");
    // A style number without a layout gives an empty text rather than an exception.
    EXPECT_EQ(RadToAngleStr(1.0, 0, 0, static_cast<TDegStyle>(5), ndNone), "");
    EXPECT_EQ(RadToAngleStr(Dms(359, 59, 59.96), 1), "0-00-00.0");
    EXPECT_EQ(FromAnsi(RadToAngleStr<AnsiString>(Dms(12, 5, 9.5), 1, 0, esKjDMS, ndNone)), "12度05分09.5秒");
}

// In esDpMS the first two digits behind the point are minutes, the next two whole seconds and the
// rest their decimals: 12.304567 is 12°30'45.67". So 12.30 is refused for lack of seconds. The
// other sexagesimal styles also need all three parts, though the closing 秒 may be left out. A
// leading minus applies to the whole angle, not just the degrees.
TEST(AngleTexts, Reading) {
    struct C {
        TDegStyle style;
        const char* text;
        bool ok;
        double rad;
    } cases[] = {
        {esDpMS, "12.3045", true, Dms(12, 30, 45)},
        {esDpMS, "12.304567", true, Dms(12, 30, 45.67)},
        {esDpMS, "12.30", false, 0},
        {esDpMS, "-12.3045", true, -Dms(12, 30, 45)},
        {esDpMS, "12.3a45", false, 0},
        {esKjDMS, "12度30分", false, 0},
        {esKjDMS, "12度30分15", true, Dms(12, 30, 15)},
        {esKjDMS, "12度30分15.5秒", true, Dms(12, 30, 15.5)},
        {esDMS, "12-30-15", true, Dms(12, 30, 15)},
        {esDMS, "-12-30-15", true, -Dms(12, 30, 15)},
        {esDMS, "12-30", false, 0},
        {esDMS, "12.5-30-15", false, 0},
        {esSymDMS, "12ﾟ30'15\"", true, Dms(12, 30, 15)},
        {esDpDD, "12.5", true, 12.5 * kDeg},
        {esDpDD, "-12.5", true, -12.5 * kDeg},
        {esDpDD, "1-2", false, 0},
        {esDMS, "", false, 0},
    };
    for (const auto& c : cases) {
        double v = 123;
        EXPECT_EQ(AngleTextToRad(v, c.style, c.text), c.ok) << c.text;
        // The value left behind by a refused text is not checked here, so only successful reads
        // are compared.
        if (c.ok) {
            EXPECT_NEAR(v, c.rad, 1e-14) << c.text;
        }
    }
    EXPECT_NEAR(DMSToRad(90, 0, 0), std::numbers::pi / 2, 1e-16);
}

TEST(AngleTexts, RoundTripAllStyles) {
    for (TDegStyle s : {esDMS, esDpMS, esKjDMS, esSymDMS, esDpDD}) {
        for (double deg : {0.0, 12.345, 179.999, 359.5, 45.0}) {
            const std::string t = RadToAngleStr(deg * kDeg, 4, 0, s, ndZeroToFull);
            double back = -1;
            ASSERT_TRUE(AngleTextToRad(back, s, t)) << t;
            // Four decimals mean 0.0001 degree for esDpDD but 0.0001 second for the other styles,
            // so the allowed error in degrees is 3600 times smaller for those.
            EXPECT_NEAR(back / kDeg, deg, s == esDpDD ? 1e-4 : 0.0001 / 3600) << t;
        }
    }
}

// ---------------------------------------------------------------------------
// Stations

TEST_P(LocaleParam, StationTexts) {
    // With pitch 20, 1234.56 is 61 full pitches (1220) plus 14.56. For -5, esStaBack writes
    // -0+05.00, esStaKyori writes -0-05.00, and esStaFwd counts up from the pitch before: -1 * 20
    // + 15. The offset is padded to the digits the pitch needs, so pitch 1000 gives 12+345.6. A
    // value that rounds to zero has no minus. esKP is in kilometres and has three decimals more
    // than asked for.
    struct C {
        TStaStyle style;
        TStaMinus minus;
        int pitch, n;
        double v;
        const char* text;
    } cases[] = {
        {esDouro, esStaBack, 20, 2, 1234.56, "61+14.56"}, {esDouro, esStaBack, 20, 2, -5, "-0+05.00"},
        {esDouro, esStaFwd, 20, 2, -5, "-1+15.00"},       {esDouro, esStaKyori, 20, 2, -5, "-0-05.00"},
        {esDouro, esStaFwd, 20, 2, -5.25, "-1+14.75"},    {esDouro, esStaFwd, 20, 0, -40, "-2+00"},
        {esDouro, esStaBack, 100, 0, 12345, "123+45"},    {esDouro, esStaBack, 1000, 1, 12345.6, "12+345.6"},
        {esDouro, esStaBack, 20, 2, -0.001, "0+00.00"},   {esKTei, esStaBack, 20, 2, 1234.56, "1K234.56"},
        {esKM, esStaBack, 20, 2, 1234.56, "1K234M56"},    {esKM, esStaBack, 20, 1, 1234.5, "1K234M5"},
        {esKM, esStaBack, 20, 0, 1234.5, "1K235M"},       {esKyori, esStaBack, 20, 2, 1234.56, "1234.56"},
        {esMeter, esStaBack, 20, 2, 1234.56, "1234.56M"}, {esKP, esStaBack, 20, 2, 1234.56, "KP1.23456"},
        {esKP, esStaBack, 20, 0, 1234.5, "KP1.235"},      {esKP, esStaBack, 20, 0, -1500, "KP-1.500"},
        {esKyori, esStaBack, 20, 1, -2.5, "-2.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StaToText(c.n, 0, c.pitch, c.style, c.minus, {}, c.v), c.text) << c.text;
    EXPECT_EQ(StaToText(2, 1, 20, esDouro, esStaBack, {}, 1234.56), "+61+14.56");
    // The sign goes between the KP prefix and the number.
    EXPECT_EQ(StaToText(1, 1, 20, esKP, esStaBack, {}, 1500), "KP+1.5000");
    EXPECT_EQ(StaToText(1, 0, 20, static_cast<TStaStyle>(6), esStaBack, {}, 1500), "");
}

TEST(StationTexts, ReadingAndMinusKindsRoundTrip) {
    for (TStaMinus m : {esStaBack, esStaFwd, esStaKyori}) {
        const std::string t = StaToText(2, 0, 20, esDouro, m, {}, -5.0);
        double v = 0;
        // The text has to be read with the same kind of minus it was written with, because the
        // same distance of -5 is -1+15.00 in one kind and -0+05.00 in another.
        ASSERT_TRUE(TextToSta(v, 20, m, {}, t)) << t;
        EXPECT_NEAR(v, -5.0, 1e-12) << t;
        for (double s : {-123.45, -20.0, -0.5, 0.0, 7.25, 1234.56}) {
            const std::string t2 = StaToText(2, 0, 20, esDouro, m, {}, s);
            ASSERT_TRUE(TextToSta(v, 20, m, {}, t2)) << t2;
            EXPECT_NEAR(v, s, 1e-9) << t2 << " kind " << int(m);
        }
    }
    struct C {
        const char* text;
        bool ok;
        double v;
    } cases[] = {
        {"61+14.56", true, 1234.56}, {"1K234M5", true, 1234.5},
        {"1K234.5", true, 1234.5},   {"KP1.235", true, 1235},
        {"KP-1.5", true, -1500},     {"kp1.5", true, 1500},
        {"1234.56M", true, 1234.56}, {"1234.56", true, 1234.56},
        {"-KP1.5", true, -1500},     {"+12+5", true, 245},
        {"12+x", false, 777},        {"1.5+2", false, 777},
        {"xK5", false, 777},         {"1K2P3", false, 777},
        {"abc", false, 777},         {"", false, 0}, // nothing to read gives 0
    };
    for (const auto& c : cases) {
        // 777 shows that a refused text leaves the value alone; only the empty text sets it to 0.
        // No style is passed, as the reader recognises the form from the text: +12+5 is 12 * 20 +
        // 5 = 245.
        double v = 777;
        EXPECT_EQ(TextToSta(v, 20, esStaBack, {}, c.text), c.ok) << c.text;
        EXPECT_NEAR(v, c.v, 1e-9) << c.text;
    }
    double v = 0;
    // Here the minus between the parts makes the offset negative even though the pitch count has
    // no sign.
    EXPECT_TRUE(TextToSta(v, 20, esStaKyori, {}, "0-05"));
    EXPECT_DOUBLE_EQ(v, -5);
}

TEST(StationTexts, Breaks) {
    // At distance 100 the station jumps to 150, so distance 120 is station 150 + 20 = 170, and
    // reading 170 gives 120 again.
    const std::vector<TdatBrk> ahead = {{100, 150}};
    EXPECT_EQ(StaToText(0, 0, 20, esKyori, esStaBack, ahead, 120), "170");
    double v = 0;
    ASSERT_TRUE(TextToSta(v, 20, esStaBack, ahead, "170"));
    EXPECT_DOUBLE_EQ(v, 120);
    // The plain mark reads a distance unconverted; a kilometre post is converted anyway.
    ASSERT_TRUE(TextToSta(v, 20, esStaBack, ahead, "*120"));
    EXPECT_DOUBLE_EQ(v, 120);
    ASSERT_TRUE(TextToSta(v, 20, esStaBack, ahead, "*KP0.17"));
    EXPECT_NEAR(v, 120, 1e-9);

    // Stations fall back from 100 to 80, so station 90 occurs at distance 90 and again at 110. The
    // # marks the second one, and without it the text means the first. In pitch form, #4+10 is 4 *
    // 20 + 10 = 90 and also gives 110.
    const std::vector<TdatBrk> back = {{100, 80}};
    EXPECT_EQ(StaToText(0, 0, 20, esKyori, esStaBack, back, 110), "#90");
    EXPECT_EQ(StaToText(0, 0, 20, esKyori, esStaBack, back, 90), "90");
    ASSERT_TRUE(TextToSta(v, 20, esStaBack, back, "90"));
    EXPECT_DOUBLE_EQ(v, 90);
    ASSERT_TRUE(TextToSta(v, 20, esStaBack, back, "#90"));
    EXPECT_DOUBLE_EQ(v, 110);
    ASSERT_TRUE(TextToSta(v, 20, esStaBack, back, "#4+10"));
    EXPECT_DOUBLE_EQ(v, 110);
    // Stations in pitch form across a break.
    EXPECT_EQ(StaToText(2, 0, 20, esDouro, esStaBack, ahead, 120), "8+10.00");
}

TEST(StationTexts, NonPositivePitchIsRefused) {
    EXPECT_THROW(StaToText(2, 0, 0, esDouro, esStaBack, {}, 10.0), ERangeError);
    // A pitch of zero or less is refused even for a style that doesn't write pitches.
    EXPECT_THROW(StaToText(2, 0, -20, esKyori, esStaBack, {}, 10.0), ERangeError);
    std::string b;
    EXPECT_THROW(StaToFixedField(b, 20, 2, 0, 0, esDouro, esStaBack, {}, 10.0), ERangeError);
}

// The result is the number of digits in the largest whole offset below the pitch: 100 needs two
// (99) and 101 needs three (100). Pitch 0 still gives one digit.
TEST(StationTexts, DigitsForPitch) {
    const std::pair<int, int> cases[] = {{1, 1},   {10, 1},   {11, 2},    {20, 2},    {100, 2},
                                         {101, 3}, {1000, 3}, {10000, 4}, {10001, 5}, {0, 1}};
    for (auto [p, d] : cases)
        EXPECT_EQ(DigitsForPitch(p), d) << p;
}

namespace {
#pragma pack(push, 1)
// Packed to single bytes, the doubles follow the 20-byte name directly and the record takes 37
// bytes; with 8-byte alignment bsta1 would move to offset 24.
struct FakeBreak {
    char name[20];
    double bsta1, bsta2;
    uint8_t correct;
};
#pragma pack(pop)
struct FakeSyu {
    int32_t soksyu1 = esDouro, soksyu2 = esStaBack, sokpit = 20;
    // The count and the break_ pointer belong together: a record with breaks has to set both, and
    // the defaults mean no breaks.
    int32_t bnn = 0;
    FakeBreak* break_ = nullptr;
};
} // namespace

TEST(StationTexts, AlignmentRecordForms) {
    FakeBreak brk{};
    brk.bsta1 = 100;
    brk.bsta2 = 150;
    FakeSyu syu;
    syu.bnn = 1;
    syu.break_ = &brk;
    EXPECT_EQ(SyuStaToStr(&syu, 120.0, 2, false, false), "8+10.00");
    // Trimming removes the decimals .00 but not the zero of the offset 10, and the last flag adds
    // the plus sign.
    EXPECT_EQ(SyuStaToStr(&syu, 120.0, 2, true, true), "+8+10");
    EXPECT_DOUBLE_EQ(SyuTextToSta(&syu, AnsiString("8+10")), 120);
    EXPECT_DOUBLE_EQ(SyuTextToSta(&syu, AnsiString("junk")), 0);
    // Unlike StaToText, the record forms don't throw on a zero pitch. The distance 120 is written
    // as it is, without the break, and a text in pitch form reads as 0.
    syu.sokpit = 0;
    EXPECT_EQ(SyuStaToStr(&syu, 120.0, 2, false, false), "120.00");
    EXPECT_DOUBLE_EQ(SyuTextToSta(&syu, AnsiString("8+10")), 0);
    // A null record is allowed too and gives the plain distance.
    EXPECT_EQ(SyuStaToStr(static_cast<FakeSyu*>(nullptr), 1.5, 3, true, false), "1.5");
}

// The checked form tells an unreadable text from the station 0.
TEST(StationTexts, CheckedAlignmentRecordForm) {
    FakeSyu syu;
    struct Case {
        int32_t pitch;
        const char* text;
        std::optional<double> station;
    } cases[] = {
        {20, "8+10", 170.0},        {20, "0+00", 0.0},         {20, "0", 0.0},
        {20, "junk", std::nullopt}, {20, "", std::nullopt},    {0, "0", 0.0},
        {0, "12.5", 12.5},          {0, "8+10", std::nullopt}, {0, "x", std::nullopt},
    };
    for (const Case& c : cases) {
        syu.sokpit = c.pitch;
        const std::optional<double> got = SyuTextToStaChecked(&syu, AnsiString(c.text));
        // This has to be fatal: the lines below dereference both optionals once got holds a value.
        ASSERT_EQ(got.has_value(), c.station.has_value()) << c.pitch << " " << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.station) << c.pitch << " " << c.text;
        }
        // The unchecked form must agree with the checked one and give 0 where that one has no
        // value, so the two can't drift apart.
        EXPECT_DOUBLE_EQ(SyuTextToSta(&syu, AnsiString(c.text)), c.station.value_or(0.0));
    }
    EXPECT_FALSE(SyuTextToStaChecked(static_cast<FakeSyu*>(nullptr), AnsiString("junk")));
    EXPECT_EQ(SyuTextToStaChecked(static_cast<FakeSyu*>(nullptr), AnsiString("0")), 0.0);
}

TEST(StationTexts, TrimmedKilometrePosts) {
    // A kilometre post has N + 3 decimals; trimming removes at most N zeros,
    // and with N = 0 (no limit) every trailing zero and a bare point.
    FakeSyu syu;
    syu.soksyu1 = esKP;
    struct Case {
        double value;
        int n;
        const char* text;
    };
    const Case cases[] = {
        {1200, 0, "KP1.2"},   // 1.200 km: all three zeros go
        {1000, 0, "KP1"},     // 1.000 km: the point goes too
        {1234, 0, "KP1.234"}, // nothing to trim
        {1200, 1, "KP1.200"}, // 1.2000 km: at most one zero
        {1200, 2, "KP1.200"}, // 1.20000 km: at most two zeros
        {-1500, 0, "KP-1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyuStaToStr(&syu, c.value, c.n, true, false), c.text) << c.value << " " << c.n;
    // Without the trim flag the same value keeps its three decimals.
    EXPECT_EQ(SyuStaToStr(&syu, 1200, 0, false, false), "KP1.200");
}

// The results of the readers are ignored; the point is that they return on any input, including
// the bytes 0xFF and 0x81, which are not valid UTF-8 on their own.
TEST(TextParsers, RandomInputNeverMisbehaves) {
    // Random texts over the characters the parsers look at, plus random bytes.
    const char* atoms[] = {"0", "1",  "9",  "+",  "-",  ".",  ",",    "K",   "M",  "P",
                           "k", "p",  "*",  "#",  " ",  "e",  "度",   "分",  "秒", "ﾟ",
                           "'", "\"", "１", "．", "－", "　", "\xFF", "\x81"};
    // The fixed seed and the plain modulo give the same texts on each run, so a failure can be
    // repeated.
    std::mt19937 rng(2024);
    // One break falls back and the other jumps ahead, so both kinds of conversion are reached.
    const std::vector<TdatBrk> breaks = {{100, 80}, {200, 260}};
    for (int round = 0; round < 3000; ++round) {
        std::string t;
        // Gives 0 to 11 atoms, so the empty text is covered as well.
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i)
            t += atoms[rng() % std::size(atoms)];
        double v = 0;
        for (TStaMinus m : {esStaBack, esStaFwd, esStaKyori})
            TextToSta(v, 20, m, breaks, t);
        for (TDegStyle s : {esDMS, esDpMS, esDpDD, esKjDMS, esSymDMS})
            AngleTextToRad(v, s, t);
        TextToFloatHalfWidth(t, v);
        TextToSta(v, 20, esStaBack, {}, ToAnsi(t));
        int pos = 0;
        TextToIntPos(t, pos);
    }
    // Formatters over extreme values.
    for (double x : {1e300, -1e300, 1e-300, 9.2e18, -9.3e18, 0.5, std::nan(""), double(INFINITY)}) {
        // 40 decimals is far more than a double can hold, which checks that large counts are coped
        // with.
        for (int n : {0, 3, 15, 40}) {
            for (TStaStyle s : {esDouro, esKTei, esKM, esKyori, esMeter, esKP})
                for (TStaMinus m : {esStaBack, esStaFwd, esStaKyori})
                    EXPECT_FALSE(StaToText(n, 1, 20, s, m, breaks, x).empty());
            for (TDegStyle s : {esDMS, esDpMS, esDpDD, esKjDMS, esSymDMS})
                EXPECT_FALSE(RadToAngleStr(x, n, 0, s, ndHalfToHalf).empty());
            EXPECT_FALSE(FloatToStrDec(x, n, true, true).empty());
        }
    }
}
