/*
 * Checks text measuring mostly through ratios and bounds, because exact widths depend on the font
 * in use. Pixel extents are tested first, then the conversion that scales them to the unit of the
 * given height.
 */
#include "platform/gdi/qt/TextMeasure.h"

#include "platform/gdi/tests/GuiApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::gdi {
namespace {

class TextMeasureTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, so the GUI application exists before any text is
    // measured.
    static void SetUpTestSuite() { kel::testing::EnsureGuiApp(); }
};

constexpr const char* kFace = "ＭＳ ゴシック";

TEST_F(TextMeasureTest, ExtentsFollowTextHeightAndStyle) {
    const TGdiSize one = TextExtentPx(kFace, u"W", 40, 0);
    const TGdiSize two = TextExtentPx(kFace, u"WW", 40, 0);
    ASSERT_GT(one.cx, 0);
    // The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(two.cx, 2 * one.cx, 1);
    // The cell holds the character height and its leading.
    EXPECT_GE(one.cy, 40);
    EXPECT_LT(one.cy, 80);
    // Twice the height, about twice the width.
    const TGdiSize big = TextExtentPx(kFace, u"W", 80, 0);
    EXPECT_NEAR(big.cx, 2 * one.cx, 2);
    // Equality is allowed, since bold need not widen a fixed-pitch face.
    EXPECT_GE(TextExtentPx(kFace, u"WWWW", 40, kTextBold).cx, TextExtentPx(kFace, u"WWWW", 40, 0).cx);
    // A full-width character is wider than a narrow Latin one.
    EXPECT_GT(TextExtentPx(kFace, u"測", 40, 0).cx, TextExtentPx(kFace, u"i", 40, 0).cx);
}

TEST_F(TextMeasureTest, NothingToMeasure) {
    struct TCase {
        const char* name;
        std::u16string_view text;
        int height;
    } cases[] = {{"zero height", u"abc", 0}, {"negative height", u"abc", -12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TGdiSize s = TextExtentPx(kFace, c.text, c.height, 0);
        EXPECT_EQ(s.cx, 0);
        EXPECT_EQ(s.cy, 0);
    }
    EXPECT_EQ(TextExtentPx(kFace, u"", 20, 0).cx, 0);
}

TEST_F(TextMeasureTest, SizeInTheUnitOfTheHeight) {
    const TGdiSize at256 = TextExtentPx(kFace, u"測点 No.12", 256, 0);
    double w = 0, h = 0;
    TextSizeMM(kFace, u"測点 No.12", 2.5, w, h);
    // The size is measured at height 256 and scaled by 2.5 / 256, so rounding at small heights
    // does not enter the result.
    EXPECT_DOUBLE_EQ(w, at256.cx * 2.5 / 256);
    EXPECT_DOUBLE_EQ(h, at256.cy * 2.5 / 256);
    // w and h still hold the earlier sizes, so the zeros show that a NaN height overwrites both.
    TextSizeMM(kFace, u"abc", std::nan(""), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

} // namespace
} // namespace kel::gdi
