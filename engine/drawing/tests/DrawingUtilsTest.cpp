// Paper sizes, wheel zoom steps, screen constants, colours, line breaks,
// element kind groups, moving the last figure, the context's line style,
// the output information record and the library path.
#include "engine/drawing/DrawingUtils.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelColor.h"
#include "platform/sys/KelError.h"
#include "plot/Plotan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kel::test {
namespace {

TEST(DrawingUtilsTest, PaperSizesByName) {
    // Case and blanks do not matter, and a negative number goes up from A0: A-1 is 1189 by 1682,
    // twice its area. The B sizes are the JIS ones. An unknown letter or a missing number gives 0
    // by 0 without an error.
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
    // A number that cannot be read raises an error, unlike a missing one.
    EXPECT_THROW(PaperSizeFromName("A4x"), EConvertError);
}

TEST(DrawingUtilsTest, SmallestFittingPaperKeepsTheInputOrder) {
    int32_t a = 0, b = 0;
    // The sides come back in the order they went in: 200 by 300 gives 210 by 300, and the swapped
    // input gives the swapped result.
    EXPECT_TRUE(SmallestFittingPaper(true, 200, 300, a, b));
    EXPECT_EQ(a, 210);
    EXPECT_EQ(b, 300);
    EXPECT_TRUE(SmallestFittingPaper(true, 300, 200, a, b));
    EXPECT_EQ(a, 300);
    EXPECT_EQ(b, 210);
    // a and b still hold 300 and 210 from the call before, so the checks show that a search
    // without a fit hands the wanted size back.
    EXPECT_FALSE(SmallestFittingPaper(true, 100000, 90000, a, b));
    EXPECT_EQ(a, 100000);
    EXPECT_EQ(b, 90000);
}

TEST(DrawingUtilsTest, WheelZoomSteps) {
    // A default record zooms by a factor of 1.1, so 100 goes to 110 and back.
    TWheelInfo w;
    EXPECT_EQ(WheelZoomIn(w, 100), 110);
    EXPECT_EQ(WheelZoomIn(w, 5), 6); // 5.5 rounded
    EXPECT_EQ(WheelZoomIn(w, 1), 2); // 1.1 rounds to 1: one more
    // Zooming out stops at 1; it never reaches zero.
    EXPECT_EQ(WheelZoomOut(w, 1), 1);
    EXPECT_EQ(WheelZoomOut(w, 110), 100);
    // In mode 1 the pitch is added or subtracted instead. 5 - 7 would be -2, so the lower limit of
    // 1 applies here too.
    w.ZoomMode = 1;
    w.ZoomPitch = 7;
    EXPECT_EQ(WheelZoomIn(w, 100), 107);
    EXPECT_EQ(WheelZoomOut(w, 5), 1);
}

TEST(DrawingUtilsTest, LineBreaksAreNormalisedWithoutSplittingDoubleByteCharacters) {
    // Holds a lone CR, a lone LF and a CR LF pair. The pair must count as one break, otherwise an
    // empty line would appear between c and d.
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
    // The remainder comes back with CR LF breaks although the input had plain LF.
    EXPECT_EQ(rest.view(), "two\r\nthree");
    SplitFirstLine(AnsiString(std::string("single")), first, rest);
    EXPECT_EQ(first.view(), "single");
    // rest held text from the call before, so this also shows that it is cleared when there is no
    // break.
    EXPECT_TRUE(rest.view().empty());
}

TEST(DrawingUtilsTest, CurveGroupsAndSmallTests) {
    // Kinds 7, 8, 11 and 12 move up by 2 into the second group. Kinds outside the first group pass
    // through unchanged, including 9, which is already in the second.
    const int32_t mapped[][2] = {{7, 9}, {8, 10}, {11, 13}, {12, 14}, {9, 9}, {3, 3}};
    for (const auto& m : mapped)
        EXPECT_EQ(ToSecondCurveGroup(m[0]), m[1]) << m[0];
    EXPECT_TRUE(IsFirstCurveGroup(11));
    EXPECT_FALSE(IsFirstCurveGroup(9));
    EXPECT_TRUE(IsSecondCurveGroup(14));
    EXPECT_TRUE(IsReservedLayer(4087));
    EXPECT_FALSE(IsReservedLayer(4086));
    // The test is a bitwise AND: 4 & 3 is 0, while 6 & 3 leaves 2.
    EXPECT_TRUE(NoCommonBits(4, 3));
    EXPECT_FALSE(NoCommonBits(6, 3));
}

TEST(DrawingUtilsTest, ScreenConstantsFromTheResolution) {
    const TScreenConstants c96 = ScreenConstantsOf(96);
    EXPECT_EQ(c96.Dpi, 96);
    EXPECT_NEAR(c96.PixPerMM, 96 / 25.4, 1e-12);
    EXPECT_NEAR(c96.MMPerPix, 25.4 / 96, 1e-12);
    // A zero or negative resolution must give 0 instead of a division by zero or a negative size.
    for (int32_t dpi : {0, -5}) {
        const TScreenConstants c = ScreenConstantsOf(dpi);
        EXPECT_EQ(c.MMPerPix, 0.0) << dpi;
    }
    // Taken from the host's source once, at first use.
    SetScreenDpiSource([]() -> int32_t { return 120; });
    // This holds only if no earlier code in the same process has asked for ScreenConstants(),
    // because the first call fixes the values for good.
    EXPECT_EQ(ScreenConstants().Dpi, 120);
    EXPECT_NEAR(ScreenConstants().MMPerPix, 25.4 / 120, 1e-12);
    SetScreenDpiSource([]() -> int32_t { return 200; });
    // The new source would give 200, but the constants were already taken.
    EXPECT_EQ(ScreenConstants().Dpi, 120);
    SetScreenDpiSource(nullptr);
}

TEST(DrawingUtilsTest, ColourConversions) {
    uint8_t b[3] = {};
    // The high byte comes first, whatever the byte order of the machine.
    Color24ToBytes(0xA1B2C3, b);
    EXPECT_EQ(b[0], 0xA1);
    EXPECT_EQ(b[1], 0xB2);
    EXPECT_EQ(b[2], 0xC3);
    // COLORREF 0x00BBGGRR to 0xRRGGBB.
    EXPECT_EQ(WinColorToRRGGBB(0x00123456), 0x563412u);
    EXPECT_EQ(WinColorToRRGGBB(0x000000FF), 0xFF0000u);
    // The system colour table is shared by the whole process, so the old window colour is kept and
    // put back below.
    const gdi::TColorRef savedWindow = gdi::GetSysColor(gdi::COLOR_WINDOW);
    gdi::SetSysColor(gdi::COLOR_WINDOW, 0x00332211);
    // The high bit marks a system colour index. It is looked up first, giving 0x00332211, and then
    // red and blue change places.
    EXPECT_EQ(WinColorToRRGGBB(0x80000000u | gdi::COLOR_WINDOW), 0x112233u);
    gdi::SetSysColor(gdi::COLOR_WINDOW, savedWindow);

    // In grey mode 16 every number is black; the conversion in colour mode
    // still gives basic colour 1 (red) and 0 as colour 7 (black), and the
    // mode and its fixed colour come back.
    int32_t mode = 0;
    uint32_t fixed = 0;
    // This test has no fixture to reset the colour mode, so it saves the current one and restores
    // it at the end. The checks in between do not stop the test, so the restore is reached even
    // when one fails.
    brelGetColorMode(&mode, &fixed);
    brelSetColorMode(17, 0x123456);
    EXPECT_EQ(brelColorNoToRef(nullptr, nullptr, 1), 0x123456u);
    EXPECT_EQ(ColorNoToRGBInColorMode(1), 0x0000FFu);
    EXPECT_EQ(ColorNoToRGBInColorMode(0), 0x000000u);
    EXPECT_EQ(ColorNoToRGBInColorMode(0x3000000 + 0xABCDEF), 0xABCDEFu);
    int32_t after = 0;
    uint32_t afterFixed = 0;
    brelGetColorMode(&after, &afterFixed);
    EXPECT_EQ(after, 17);
    EXPECT_EQ(afterFixed, 0x123456u);
    // Asks for a colour once more, to show that mode 17 is in force again and not merely reported.
    EXPECT_EQ(brelColorNoToRef(nullptr, nullptr, 1), 0x123456u);
    brelSetColorMode(mode, fixed);
}

// Blocks of figures A B C D; each case names prev and target by letter
// ('-' for none) and the chain and last figure it leaves.
TEST(DrawingUtilsTest, MovingTheLastFigure) {
    // The figure moves only if prev stands directly before the last one and the target is neither
    // of these two. With prev C and target A, D is unhooked from C and put after A, giving ADBC,
    // and C becomes the last figure. A missing target means the head of the block.
    struct Case {
        char prev, target;
        const char* chain;
        char last;
    } cases[] = {
        {'C', 'A', "ADBC", 'C'},                          // after the target
        {'C', 'B', "ABDC", 'C'}, {'C', '-', "DABC", 'C'}, // at the head
        {'B', 'A', "ABCD", 'D'},                          // prev not just before the last
        {'C', 'C', "ABCD", 'D'},                          // target is prev
        {'C', 'D', "ABCD", 'D'},                          // target is the last
        {'-', 'A', "ABCD", 'D'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.prev) + c.target);
        // Each case gets its own drawing because a move changes the chain for good.
        TPlotCtl* p = NewPlotCtl();
        ASSERT_TRUE(brelAddBlock_mem(p, 11, "b", 0));
        std::vector<THeader*> f;
        for (int i = 0; i < 4; ++i)
            f.push_back(brelAddHeader_mem(p, 11));
        TBlock* b = FindBlockByNo(p, 11);
        ASSERT_EQ(b->lpLast, f[3]);
        // Figures were stored in the order they were added, so A is f[0] and D is f[3].
        auto byLetter = [&](char l) { return l == '-' ? nullptr : f[static_cast<size_t>(l - 'A')]; };
        MoveLastFigure(b, byLetter(c.prev), byLetter(c.target));
        std::string chain;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            for (int i = 0; i < 4; ++i)
                if (h == f[static_cast<size_t>(i)])
                    chain += static_cast<char>('A' + i);
        EXPECT_EQ(chain, c.chain);
        EXPECT_EQ(b->lpLast, byLetter(c.last));
        // The new last figure must let go of the moved one. If C still pointed to D in DABC, the
        // chain would be a ring and the walk above would not end.
        EXPECT_EQ(b->lpLast->lpNext, nullptr);
        DeletePlotCtl(p);
    }
}

TEST(DrawingUtilsTest, LineStyleIntoTheContext) {
    // With weights on, mode 0x4FF reaches the context as line type 0x400 and the weight becomes
    // the width. With weights off the type is 0 and the width 1, but the pattern is still copied.
    TSetLine style{};
    style.LWMode = 0x4FF;
    style.PtnCnt = 2;
    style.PtnLen[0] = 3;
    style.PtnLen[1] = 1.5;
    style.LineWeight = 35;
    struct Case {
        const char* what;
        const TSetLine* style;
        bool weights;
        int32_t type, count, width;
    } cases[] = {
        {"weights", &style, true, 0x400, 2, 35},
        {"no weights", &style, false, 0, 2, 1},
        {"no style", nullptr, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMgrCtrl ctl{};
        // These start values match no expected result, so a field that the call leaves alone is
        // noticed.
        ctl.nLineType = 0x200;
        ctl.nLinePtnCnt = 5;
        ctl.nLineWidth = 9;
        SetLineStyleToContext(&ctl, c.style, 0x0000FF, c.weights);
        EXPECT_EQ(ctl.nLineType, c.type);
        EXPECT_EQ(ctl.nLinePtnCnt, c.count);
        // The unary plus makes a copy; the check macros take references, which must not be bound
        // to fields of a packed record.
        EXPECT_EQ(+ctl.nLineWidth, c.width);
        EXPECT_EQ(ctl.lColor, 0x0000FFu);
        if (c.count == 2) {
            EXPECT_EQ(+ctl.nLineActLen[0], 3.0);
            EXPECT_EQ(+ctl.nLineActLen[1], 1.5);
        }
    }
    // A damaged pattern count is kept inside the ten lengths.
    style.PtnCnt = 40;
    TMgrCtrl ctl{};
    SetLineStyleToContext(&ctl, &style, 0, false);
    EXPECT_EQ(ctl.nLinePtnCnt, 10);
}

TEST(DrawingUtilsTest, OutputInformationStartsAsColourModeWithTransparentTexts) {
    TBrelOutInfo info;
    // Filling the record with 0xAB first means a field that InitBrelOutInfo skips cannot pass as
    // zero by chance.
    std::memset(static_cast<void*>(&info), 0xAB, sizeof info);
    InitBrelOutInfo(info);
    EXPECT_EQ(+info.ColorMode, 64);
    EXPECT_TRUE(info.TextTransparent);
    EXPECT_EQ(+info.Color, 0u);
    EXPECT_FALSE(info.ZoomFlg);
    EXPECT_EQ(+info.ZoomValue, 0.0);
    // The method records are copied out whole, so their parts are read from aligned locals.
    const TMethodRef draw = info.FDrawProc, dovDraw = info.FDovDrawProc;
    EXPECT_EQ(draw.Code, nullptr);
    EXPECT_EQ(dovDraw.Data, nullptr);
    EXPECT_EQ(+info.PixWidth, 0);
    EXPECT_EQ(+info.PixHeight, 0);
    EXPECT_FALSE(info.WmfFine);
    EXPECT_EQ(+info.TinMode, 0);
    EXPECT_EQ(+info.ContourMode, 0);
    EXPECT_EQ(+info.NShapeMode, 0u);
    EXPECT_FALSE(info.WhiteFlg);
}

TEST(DrawingUtilsTest, LibraryPathIsTheFullPathOfTheFileHoldingTheCode) {
    const AnsiString path = LibraryFilePath();
    const std::string s(path.data(), path.size());
    // Stops the test here, since front() on an empty string is undefined.
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), '/');
    // 259 characters and the closing zero fill a path buffer of 260.
    EXPECT_LE(s.size(), 259u);
    // Linked into the test program here.
    EXPECT_NE(s.find("kel_engine_drawing_tests"), std::string::npos) << s;
}

} // namespace
} // namespace kel::test
