#include "core/base/PlotTextHelpers.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

namespace kel {

// A stand-in for the plotting library's context.
struct TMgrCtrl {
    std::u16string lastText;
    std::u16string fontW;
    std::string fontA;
    bool fontWWasNull = false, fontAWasNull = false;
    double x = 0, y = 0, height = 0, pitch = 0;
};

namespace {

int32_t FakePrintW(TMgrCtrl* c, double x, double y, const char16_t* t) {
    if (!c)
        return 0;
    c->x = x;
    c->y = y;
    c->lastText = t;
    return -1;
}
int32_t FakeStyleW(TMgrCtrl* c, const char16_t* name, double h, double p) {
    if (!c)
        return 0;
    c->fontWWasNull = name == nullptr;
    if (name)
        c->fontW = name;
    c->height = h;
    c->pitch = p;
    return -1;
}
int32_t FakeStyleA(TMgrCtrl* c, const char* name, double h, double p) {
    if (!c)
        return 0;
    c->fontAWasNull = name == nullptr;
    if (name)
        c->fontA = name;
    c->height = h;
    c->pitch = p;
    return -1;
}

class PlotTextHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { SetPlotTextEntries({FakePrintW, FakeStyleW, FakeStyleA}); }
    void TearDown() override { SetPlotTextEntries({}); }
};

TEST_F(PlotTextHelpersTest, TextOriginTables) {
    const int32_t codes[] = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    // Turned by 180 degrees: both digits mirrored (vertical 1<->3, horizontal 0<->2).
    for (int32_t c : codes) {
        const int32_t v = c / 10, h = c % 10;
        EXPECT_EQ(ReverseTextOrigin(c), (4 - v) * 10 + (2 - h)) << c;
        EXPECT_EQ(FlipTextOriginV(c), (4 - v) * 10 + h) << c;
        EXPECT_EQ(FlipTextOriginH(c), v * 10 + (2 - h)) << c;
        EXPECT_EQ(ReverseTextOrigin(ReverseTextOrigin(c)), c);
        EXPECT_EQ(FlipTextOriginH(FlipTextOriginV(c)), ReverseTextOrigin(c));
    }
    EXPECT_EQ(ReverseTextOrigin(30), 12);
    EXPECT_EQ(FlipTextOriginV(30), 10);
    EXPECT_EQ(FlipTextOriginH(30), 32);
    EXPECT_EQ(FlipTextOriginV(21), 21);
    EXPECT_EQ(FlipTextOriginH(21), 21);
    for (int32_t bad : {0, 13, 40, -10}) {
        EXPECT_EQ(ReverseTextOrigin(bad), 12);
        EXPECT_EQ(FlipTextOriginV(bad), 10);
        EXPECT_EQ(FlipTextOriginH(bad), 32);
    }
}

TEST_F(PlotTextHelpersTest, LineTypeCodes) {
    struct Case {
        int32_t code, high, count;
    } cases[] = {
        {0x0102, 0x0100, 4}, {0x0103, 0x0100, 6}, {0x0105, 0x0100, 0}, {0x0101, 0x0100, 2},
        {0x0104, 0x0100, 2}, {0x0100, 0x0100, 0}, {-255, -256, 2},
    };
    for (const auto& c : cases) {
        int32_t high = 0, count = -1;
        SplitLineTypeCode(c.code, high, count);
        EXPECT_EQ(high, c.high) << c.code;
        EXPECT_EQ(count, c.count) << c.code;
    }
}

TEST_F(PlotTextHelpersTest, AnsiTextReachesThePrintFunctionAsUtf16) {
    TMgrCtrl ctx;
    const AnsiString sjis = ToAnsi("測点No.1①");
    EXPECT_EQ(PlotPrintAnsi(&ctx, 1.5, 2.5, sjis), -1);
    EXPECT_EQ(ctx.lastText, u"測点No.1①");
    EXPECT_EQ(ctx.x, 1.5);
    EXPECT_EQ(ctx.y, 2.5);
    EXPECT_EQ(PlotPrintPAnsi(&ctx, 0, 0, nullptr), -1);
    EXPECT_EQ(ctx.lastText, u"");
    EXPECT_EQ(PlotPrintAnsi(nullptr, 0, 0, sjis), 0); // missing context
    EXPECT_EQ(PlotTextFromAnsi(sjis.c_str()), u"測点No.1①");
}

TEST_F(PlotTextHelpersTest, EmptyFontNameIsPassedAsEmptyText) {
    TMgrCtrl ctx;
    ctx.fontW = u"old";
    ctx.fontA = "old";
    EXPECT_EQ(MgrPrintStyleStr(&ctx, "", 3.5, 0.5), -1);
    EXPECT_FALSE(ctx.fontWWasNull);
    EXPECT_EQ(ctx.fontW, u"");
    EXPECT_EQ(ctx.height, 3.5);
    EXPECT_EQ(ctx.pitch, 0.5);
    EXPECT_EQ(PlotPrintStyleAnsi(&ctx, AnsiString(), 2, 1), -1);
    EXPECT_FALSE(ctx.fontAWasNull);
    EXPECT_EQ(ctx.fontA, "");
    EXPECT_EQ(MgrPrintStyleStr(&ctx, "ＭＳ ゴシック", 2, 1), -1);
    EXPECT_EQ(ctx.fontW, u"ＭＳ ゴシック");
    const AnsiString a = ToAnsi("ＭＳ 明朝");
    EXPECT_EQ(PlotPrintStyleAnsi(&ctx, a, 2, 1), -1);
    EXPECT_EQ(ctx.fontA, a.bytes()); // ANSI bytes passed as they are
}

TEST_F(PlotTextHelpersTest, UnboundEntriesReportFailure) {
    SetPlotTextEntries({});
    TMgrCtrl ctx;
    EXPECT_EQ(PlotPrintAnsi(&ctx, 0, 0, AnsiString("x")), 0);
    EXPECT_EQ(MgrPrintStyleStr(&ctx, "x", 1, 1), 0);
    EXPECT_EQ(PlotPrintStyleAnsi(&ctx, AnsiString("x"), 1, 1), 0);
}

} // namespace
} // namespace kel
