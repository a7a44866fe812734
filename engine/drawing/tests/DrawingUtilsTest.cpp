// Paper sizes, wheel zoom steps, line breaks and element kind groups.
#include "engine/drawing/DrawingUtils.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel::test {
namespace {

TEST(DrawingUtilsTest, PaperSizesByName) {
    struct Case {
        const char* name;
        int32_t s, l;
    } cases[] = {{"A1", 594, 841},    {"A3", 297, 420},  {"A4", 210, 297}, {"a5", 148, 210},
                 {"A7", 74, 105},     {"B4", 257, 364},  {"b5", 182, 257}, {"A-1", 1189, 1682},
                 {"A-2", 1682, 2378}, {"A0", 841, 1189}, {"A", 0, 0},      {"", 0, 0},
                 {"C4", 0, 0},        {"A 4 ", 210, 297}};
    for (const Case& c : cases) {
        TPaperSize p = PaperSizeFromName(c.name);
        EXPECT_EQ(p.Short, c.s) << c.name;
        EXPECT_EQ(p.Long, c.l) << c.name;
    }
    EXPECT_THROW(PaperSizeFromName("A4x"), EConvertError);
}

TEST(DrawingUtilsTest, SmallestFittingPaperKeepsTheInputOrder) {
    int32_t a = 0, b = 0;
    EXPECT_TRUE(SmallestFittingPaper(true, 200, 300, a, b));
    EXPECT_EQ(a, 210);
    EXPECT_EQ(b, 300);
    EXPECT_TRUE(SmallestFittingPaper(true, 300, 200, a, b));
    EXPECT_EQ(a, 300);
    EXPECT_EQ(b, 210);
    EXPECT_FALSE(SmallestFittingPaper(true, 100000, 90000, a, b));
    EXPECT_EQ(a, 100000);
    EXPECT_EQ(b, 90000);
}

TEST(DrawingUtilsTest, WheelZoomSteps) {
    TWheelInfo w;
    EXPECT_EQ(WheelZoomIn(w, 100), 110);
    EXPECT_EQ(WheelZoomIn(w, 5), 6); // 5.5 rounded
    EXPECT_EQ(WheelZoomIn(w, 1), 2); // 1.1 rounds to 1: one more
    EXPECT_EQ(WheelZoomOut(w, 1), 1);
    EXPECT_EQ(WheelZoomOut(w, 110), 100);
    w.ZoomMode = 1;
    w.ZoomPitch = 7;
    EXPECT_EQ(WheelZoomIn(w, 100), 107);
    EXPECT_EQ(WheelZoomOut(w, 5), 1);
}

TEST(DrawingUtilsTest, LineBreaksAreNormalisedWithoutSplittingDoubleByteCharacters) {
    const AnsiString mixed(std::string("a\rb\nc\r\nd"));
    EXPECT_EQ(NormalizeLineBreaks(mixed, true).view(), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(NormalizeLineBreaks(mixed, false).view(), "a\nb\nc\nd");
    // A lone CR becomes LF even though the length stays.
    EXPECT_EQ(NormalizeLineBreaks(AnsiString(std::string("a\rb")), false).view(), "a\nb");
    // 0x83 0x5C is one double-byte character (its trail byte looks like a backslash).
    const AnsiString dbcs(std::string("\x83\x5C\n"));
    EXPECT_EQ(NormalizeLineBreaks(dbcs, true).view(), std::string("\x83\x5C\r\n"));
    AnsiString first, rest;
    SplitFirstLine(AnsiString(std::string("one\ntwo\nthree")), first, rest);
    EXPECT_EQ(first.view(), "one");
    EXPECT_EQ(rest.view(), "two\r\nthree");
    SplitFirstLine(AnsiString(std::string("single")), first, rest);
    EXPECT_EQ(first.view(), "single");
    EXPECT_TRUE(rest.view().empty());
}

TEST(DrawingUtilsTest, CurveGroupsAndSmallTests) {
    const int32_t mapped[][2] = {{7, 9}, {8, 10}, {11, 13}, {12, 14}, {9, 9}, {3, 3}};
    for (const auto& m : mapped)
        EXPECT_EQ(ToSecondCurveGroup(m[0]), m[1]) << m[0];
    EXPECT_TRUE(IsFirstCurveGroup(11));
    EXPECT_FALSE(IsFirstCurveGroup(9));
    EXPECT_TRUE(IsSecondCurveGroup(14));
    EXPECT_TRUE(IsReservedLayer(4087));
    EXPECT_FALSE(IsReservedLayer(4086));
    EXPECT_TRUE(NoCommonBits(4, 3));
    EXPECT_FALSE(NoCommonBits(6, 3));
}

} // namespace
} // namespace kel::test
