// Texts: font records, base points, stroke fallback, culling, halo, print
// styles, face names and the text entries of the engine's wrappers.
#include "plot/internal/MgrDraw.h"
#include "plot/tests/PlotFixture.h"

#include "core/base/PlotTextHelpers.h"
#include "platform/sys/Codec.h"

#include <clocale>
#include <cstring>
#include <numbers>
#include <string>

namespace kel::test {
namespace {

class Text : public PlotFixture {
protected:
    void SetUp() override {
        PlotFixture::SetUp();
        mgrPrintStyle(&ctl, "Gothic", 2.5, 0);
        mgrSetStrBase(&ctl, 10);
    }
    const gdi::TGdiRecord* LastText() const {
        const auto t = dev.Find(gdi::EGdiOp::TextOut);
        return t.empty() ? nullptr : t.back();
    }
};

TEST_F(Text, HeightInMillimetresGivesFontHeightInPixels) {
    EXPECT_EQ(mgrPrint(&ctl, 100, 100, "ABC"), -1);
    const auto* t = LastText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font.lfHeight, -10);
    EXPECT_EQ(t->textAlign, 8u);
    EXPECT_EQ(t->points[0], Dev(100, 100));
    EXPECT_EQ(t->text, u"ABC");
}

// A text is drawn in the cache's font, which the device holds only while
// it draws: afterwards the font selected before is selected again with its
// count as it was, and the cache's font is the cache's alone (so that the
// cache may make it over).
TEST_F(Text, TextSelectsTheCachedFontOnlyWhileItIsDrawn) {
    gdi::TLogFontA lf{};
    lf.lfHeight = -33;
    std::memcpy(lf.lfFaceName, "Other", 6);
    const auto before = gdi::TGdiFont::Create(lf);
    dev.SelectObject(before.get());
    const int count = before->RefCount();
    for (const double turn : {0.0, 0.5, 1.0}) {
        mgrPrintAngle(&ctl, turn);
        EXPECT_EQ(mgrPrint(&ctl, 100, 100, "ABC"), -1);
        EXPECT_EQ(dev.CurrentFont(), before.get());
        EXPECT_EQ(before->RefCount(), count);
        const auto* t = LastText();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->font.lfHeight, -10);
        gdi::TGdiFont* cached = GetMgrStockFont(&t->font);
        EXPECT_EQ(cached->RefCount(), 1);
        EXPECT_EQ(std::memcmp(&cached->Desc(), &t->font, sizeof t->font), 0);
    }
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 3u);
}

TEST_F(Text, MiddleCodeMovesHalfTheHeightDown) {
    mgrSetStrBase(&ctl, 20);
    mgrPrint(&ctl, 100, 100, "A");
    mgrSetStrBase(&ctl, 21);
    mgrPrint(&ctl, 100, 100, "A");
    const auto t = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->textAlign, 14u);
    EXPECT_EQ(t[1]->textAlign, 14u);
    EXPECT_EQ(t[1]->points[0].y - t[0]->points[0].y, 5);
    EXPECT_EQ(t[1]->points[0].x, t[0]->points[0].x);
}

TEST_F(Text, TinyTextBecomesAStrokeAndStyleIsKept) {
    mgrPrintStyle(&ctl, "Gothic", 0.375, 0); // 1.5 px
    mgrLineStyle(&ctl, 0x101, 2, 1, 0);
    mgrSetPen(&ctl, 3, 0x123456);
    mgrSetTextColor(&ctl, 0x0000FF);
    const TMgrCtrl before = ctl;
    EXPECT_EQ(mgrPrint(&ctl, 100, 100, "ABCD"), -1);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 0u);
    ASSERT_FALSE(dev.Records().empty());
    bool textColour = false;
    for (const auto& r : dev.Records())
        textColour |= r.penColor == 0x0000FF;
    EXPECT_TRUE(textColour);
    EXPECT_EQ(ctl.nLineType, before.nLineType);
    EXPECT_EQ(ctl.nLinePtnCnt, before.nLinePtnCnt);
    EXPECT_EQ(ctl.nLineWidth, before.nLineWidth);
    EXPECT_EQ(ctl.lColor, before.lColor);
    EXPECT_EQ(std::memcmp(ctl.nLineActLen, before.nLineActLen, sizeof ctl.nLineActLen), 0);
}

TEST_F(Text, TextOnePixelLeftOfTheClipIsCulled) {
    mgrSetClipRect(100, 0, 900, 800);
    mgrSetStrBase(&ctl, 12);
    // "AB" at 10 px height is 10 px wide: from B.x to B.x + 10.
    const double y = 100;
    EXPECT_EQ(mgrPrint(&ctl, 89 / 4.0, y, "AB"), -1); // box 89..99
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 0u);
    EXPECT_EQ(mgrPrint(&ctl, 90 / 4.0, y, "AB"), -1); // box 90..100 touches
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 1u);
}

TEST_F(Text, HaloDrawsFourOffsetCopiesInTheBackgroundColour) {
    ctl.nStyleFlg = 1;
    mgrSetBkColor(&ctl, 0x00FF00);
    mgrSetTextColor(&ctl, 0x0000FF);
    mgrPrint(&ctl, 100, 100, "A");
    const auto t = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(t.size(), 5u);
    const gdi::TGdiPoint b = Dev(100, 100);
    const gdi::TGdiPoint offs[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i]->textColor, 0x00FF00u);
        EXPECT_EQ(t[i]->points[0], (gdi::TGdiPoint{b.x + offs[i].x, b.y + offs[i].y}));
    }
    EXPECT_EQ(t[4]->textColor, 0x0000FFu);
    EXPECT_EQ(t[4]->points[0], b);
}

TEST_F(Text, EscapementInSurveyingAxes) {
    mgrSetAxis(&ctl, 1);
    mgrPrintAngle(&ctl, std::numbers::pi / 6);
    mgrPrint(&ctl, 100, 100, "A");
    ASSERT_NE(LastText(), nullptr);
    EXPECT_EQ(LastText()->font.lfEscapement, 600);
}

TEST_F(Text, NilTextAndExtentMode) {
    EXPECT_EQ(mgrPrint(&ctl, 1, 2, nullptr), 0);
    EXPECT_EQ(mgrPrintW(nullptr, 1, 2, u"A"), 0);
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    EXPECT_EQ(mgrPrintW(&ctl, 7, 8, u"測点"), 0);
    EXPECT_EQ(ctl.LimPoint[0], 7);
    EXPECT_EQ(ctl.LimPoint[3], 8);
    EXPECT_TRUE(dev.Records().empty());
}

TEST_F(Text, WideTextCountsFullWidthCharacters) {
    mgrSetStrBase(&ctl, 30);
    mgrSetClipRect(0, 0, 1000, 800);
    // "測点1" is 2 full-width + 1 half-width: 5 half units of 5 px = 25 px wide,
    // right-anchored: culled when B.x is 24 px left of the clip's left edge.
    mgrSetClipRect(100, 0, 900, 800);
    EXPECT_EQ(mgrPrintW(&ctl, 75 / 4.0, 100, u"測点1"), -1); // box 50..75
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 0u);
    EXPECT_EQ(mgrPrintW(&ctl, 125 / 4.0, 100, u"測点1"), -1); // box 100..125
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 1u);
    EXPECT_EQ(LastText()->text, u"測点1");
}

TEST_F(Text, PrintStyleCutsFaceNamesAtCharacterBoundaries) {
    const std::string forty(40, 'F');
    mgrPrintStyle(&ctl, forty.c_str(), 1, 0);
    EXPECT_EQ(std::string(ctl.szFontName), std::string(31, 'F'));
    // "AB" and 16 double-byte characters: 15 bytes pairs would end at byte 31.
    std::string sjis = "AB";
    for (int i = 0; i < 16; ++i)
        sjis += "\x83\x41";
    mgrPrintStyle(&ctl, sjis.c_str(), 1, 0);
    EXPECT_EQ(std::strlen(ctl.szFontName), 30u);
    EXPECT_EQ(ctl.szFontName[30], 0);
    EXPECT_EQ(mgrPrintStyleW(&ctl, u"ＭＳ 明朝", 3, 1), -1);
    EXPECT_STREQ(ctl.szFontName, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9");
    EXPECT_EQ(ctl.dFontHeight, 3);
}

// The same bytes are cut where the code page in force puts their
// characters' ends, whatever name was cut before and under which page: a
// byte 0x83 is a lead byte in the double-byte pages only. Each name goes
// through the print style and through the font of a text drawn with it.
TEST_F(Text, FaceNamesAreCutUnderTheCodePageInForce) {
    struct TRestore {
        int codePage = SystemCodePage();
        ~TRestore() { SetSystemCodePage(codePage); }
    } restore;
    std::string pairs = "AB"; // 2 + 16 pairs: byte 31 is a pair's first byte
    for (int i = 0; i < 16; ++i)
        pairs += "\x83\x41";
    const std::string plain(40, 'F'), lone = "Gothic\x83";
    const struct {
        int codePage;
        const std::string* name;
        std::size_t kept;
    } cases[] = {
        {932, &pairs, 30}, {932, &pairs, 30}, {1252, &pairs, 31}, {1252, &pairs, 31},
        {932, &pairs, 30}, {936, &pairs, 30}, {1252, &plain, 31}, {932, &plain, 31},
        {932, &lone, 6},   {1252, &lone, 7},  {949, &lone, 6},    {1252, &pairs, 31},
    };
    for (const auto& c : cases) {
        SetSystemCodePage(c.codePage);
        mgrPrintStyle(&ctl, c.name->c_str(), 2.5, 0);
        EXPECT_EQ(std::strlen(ctl.szFontName), c.kept) << c.codePage << " " << c.name->size();
        EXPECT_EQ(std::memcmp(ctl.szFontName, c.name->data(), c.kept), 0) << c.codePage;
        ASSERT_EQ(mgrPrint(&ctl, 100, 100, "A"), -1);
        ASSERT_NE(LastText(), nullptr);
        EXPECT_EQ(std::string(LastText()->font.lfFaceName), std::string(ctl.szFontName)) << c.codePage;
    }
    // A name kept whole under a single-byte page, then drawn under a
    // double-byte one: the font's copy drops the cut pair's first byte.
    SetSystemCodePage(1252);
    mgrPrintStyle(&ctl, pairs.c_str(), 2.5, 0);
    ASSERT_EQ(std::strlen(ctl.szFontName), 31u);
    SetSystemCodePage(932);
    ASSERT_EQ(mgrPrint(&ctl, 100, 100, "A"), -1);
    ASSERT_NE(LastText(), nullptr);
    EXPECT_EQ(std::string(LastText()->font.lfFaceName), pairs.substr(0, 30));
}

TEST_F(Text, PrintStyleTakesANameFromTheContextItself) {
    // Changing only the size by handing back the stored name keeps it.
    mgrPrintStyle(&ctl, "Gothic", 1, 0);
    EXPECT_EQ(mgrPrintStyle(&ctl, ctl.szFontName, 3, 0), -1);
    EXPECT_STREQ(ctl.szFontName, "Gothic");
    EXPECT_EQ(ctl.dFontHeight, 3);
    // An overlapping tail of the stored name.
    EXPECT_EQ(mgrPrintStyle(&ctl, ctl.szFontName + 2, 3, 0), -1);
    EXPECT_STREQ(ctl.szFontName, "thic");
    for (std::size_t i = 4; i < sizeof ctl.szFontName; ++i)
        EXPECT_EQ(ctl.szFontName[i], 0) << i;
}

TEST_F(Text, StrBaseAndHeightMode) {
    EXPECT_EQ(mgrSetStrBase(&ctl, 13), 0);
    EXPECT_EQ(ctl.nStrBase, 10);
    EXPECT_EQ(mgrSetStrBase(&ctl, 32), -1);
    EXPECT_EQ(ctl.nStrBase, 32);
    EXPECT_EQ(mgrSetStrHeightMode(&ctl, 2), -1);
    mgrPrintStyle(&ctl, "Gothic", 12, 0);
    mgrPrint(&ctl, 100, 100, "A");
    ASSERT_NE(LastText(), nullptr);
    EXPECT_EQ(LastText()->font.lfHeight, -12);
}

TEST_F(Text, TransparentSwitch) {
    EXPECT_EQ(mgrGetTextTransparent(), -1);
    mgrPrint(&ctl, 100, 100, "A");
    EXPECT_EQ(LastText()->bkMode, gdi::TRANSPARENT);
    mgrSetTextTransparent(0);
    mgrPrint(&ctl, 100, 100, "A");
    EXPECT_EQ(LastText()->bkMode, gdi::OPAQUE);
    mgrSetTextTransparent(-1);
}

TEST_F(Text, OutputDoesNotDependOnTheLocale) {
    mgrPrintW(&ctl, 100.25, 100.5, u"No.12+3.45");
    const gdi::TGdiRecord first = *LastText();
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        if (!std::setlocale(LC_ALL, loc))
            continue;
        dev.Clear();
        mgrPrintW(&ctl, 100.25, 100.5, u"No.12+3.45");
        ASSERT_NE(LastText(), nullptr);
        EXPECT_EQ(LastText()->points[0], first.points[0]);
        EXPECT_EQ(LastText()->text, first.text);
        std::setlocale(LC_ALL, "C");
    }
}

TEST_F(Text, EngineWrappersReachThePrintEntries) {
    const TPlotTextEntries e = GetPlotTextEntries();
    EXPECT_EQ(e.PrintW, &mgrPrintW);
    EXPECT_EQ(e.PrintStyleW, &mgrPrintStyleW);
    EXPECT_EQ(e.PrintStyleA, &mgrPrintStyleA);
    EXPECT_EQ(PlotPrintPAnsi(&ctl, 100, 100, "BP"), -1);
    ASSERT_NE(LastText(), nullptr);
    EXPECT_EQ(LastText()->text, u"BP");
}

} // namespace
} // namespace kel::test
