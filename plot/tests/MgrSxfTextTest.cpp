// SXF texts: character units and advances, base points, box fallback, the
// unterminated text field and face names.
#include "plot/internal/MgrDraw.h"
#include "plot/tests/PlotFixture.h"

#include <cstring>

namespace kel::test {
namespace {

class SxfText : public PlotFixture {
protected:
    void SetUp() override {
        PlotFixture::SetUp();
        mgrSetScale(&ctl, 400); // 10 pixels per world unit
    }
    static TText_Struct Make(const char* s, double w, double h, double spc, int pos = 1, int direct = 1) {
        TText_Struct t{};
        // The record starts zeroed and one byte less than the field is copied, so the text stays
        // terminated whatever the length of s.
        std::strncpy(t.str, s, sizeof t.str - 1);
        t.text_x = 10;
        t.text_y = 10;
        t.width = w;
        t.height = h;
        t.spc = spc;
        t.b_pnt = pos;
        t.direct = direct;
        return t;
    }
};

TEST_F(SxfText, SpacingOfABC) {
    // u = (3 + 0.3) / 3 - 0.3 = 0.8; each advance (0.8 + 0.3) x 10 = 11 px.
    const TText_Struct t = Make("ABC", 3, 2, 0.3);
    EXPECT_EQ(mgrSxfPrint(&ctl, &t), -1);
    const auto r = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text, u"ABC");
    EXPECT_EQ(r[0]->dx, (std::vector<std::int32_t>{11, 11, 11}));
    // The width is u = 0.8 times 10 px. The height 2 gives 20 px, negative because GDI then takes
    // it as character height, not cell height.
    EXPECT_EQ(r[0]->font.lfWidth, 8);
    EXPECT_EQ(r[0]->font.lfHeight, -20);
    EXPECT_EQ(r[0]->textAlign, 8u);
    EXPECT_EQ(r[0]->points[0], mgr::DevicePoint(&ctl, 10, 10));
}

// With spacing 5, u = (3 + 5) / 3 - 5 is below zero, so the spacing is dropped: u = 3 / 3 = 1, 10
// px for each character.
TEST_F(SxfText, OversizedSpacingFallsBackToNoSpacing) {
    const TText_Struct t = Make("ABC", 3, 2, 5);
    mgrSxfPrint(&ctl, &t);
    const auto r = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->dx, (std::vector<std::int32_t>{10, 10, 10}));
}

// The two Shift-JIS bytes 91 AA become one UTF-16 unit, so dx has two entries for three bytes. The
// literal is split because the A would otherwise be read as another hex digit.
TEST_F(SxfText, FullWidthCharactersTakeTwoUnits) {
    // "測A": D = 1, S = 1: u = (3 + 0 ) / 3 = 1; advances 20 and 10.
    const TText_Struct t = Make("\x91\xaa"
                                "A",
                                3, 2, 0);
    mgrSxfPrint(&ctl, &t);
    const auto r = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text, u"測A");
    EXPECT_EQ(r[0]->dx, (std::vector<std::int32_t>{20, 10}));
}

TEST_F(SxfText, BasePointsOfTheBox) {
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    // Base point 5 is the middle of the 4 x 2 box, which then spans x 8..12 and y 9..11.
    TText_Struct t = Make("AB", 4, 2, 0, 5);
    EXPECT_EQ(mgrSxfPrint(&ctl, &t), 0);
    EXPECT_NEAR((ctl.LimPoint[0] + ctl.LimPoint[2]) / 2, 10, 1e-9);
    EXPECT_NEAR((ctl.LimPoint[1] + ctl.LimPoint[3]) / 2, 10, 1e-9);
    EXPECT_NEAR(ctl.LimPoint[2] - ctl.LimPoint[0], 4, 1e-9);
    // Without the reset, 12 from the first box would remain the largest x. Base point 9 is the top
    // right corner, giving x 6..10 and y 8..10.
    mgrLimInit(&ctl);
    t.b_pnt = 9;
    mgrSxfPrint(&ctl, &t);
    EXPECT_NEAR(ctl.LimPoint[2], 10, 1e-9);
    EXPECT_NEAR(ctl.LimPoint[3], 10, 1e-9);
    EXPECT_NEAR(ctl.LimPoint[0], 6, 1e-9);
    EXPECT_NEAR(ctl.LimPoint[1], 8, 1e-9);
    EXPECT_TRUE(dev.Records().empty());
}

TEST_F(SxfText, TinyTextDrawsItsBoxInTheTextColour) {
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    mgrSetTextColor(&ctl, 0x0000FF);
    const std::int32_t cnt = ctl.nLinePtnCnt;
    const TText_Struct t = Make("AB", 4, 0.2, 0); // 2 px high
    EXPECT_EQ(mgrSxfPrint(&ctl, &t), -1);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::TextOut), 0u);
    const auto segs = dev.Segments();
    // One segment for each side: the dash pattern set above must be off while the box is drawn,
    // and the last two checks see pattern and pen colour back in place.
    EXPECT_EQ(segs.size(), 4u);
    for (const auto& r : dev.Records())
        if (r.op == gdi::EGdiOp::LineTo) {
            EXPECT_EQ(r.penColor, 0x0000FFu);
        }
    EXPECT_EQ(ctl.nLinePtnCnt, cnt);
    EXPECT_EQ(ctl.lColor, 0u);
}

TEST_F(SxfText, EmptyTextGivesZero) {
    const TText_Struct t = Make("", 4, 2, 0);
    EXPECT_EQ(mgrSxfPrint(&ctl, &t), 0);
    EXPECT_EQ(mgrSxfPrint(&ctl, nullptr), 0);
    EXPECT_EQ(mgrSxfPrint(nullptr, &t), 0);
}

TEST_F(SxfText, UnterminatedTextReadsOnlyItsField) {
    TText_Struct t = Make("", 300, 2, 0);
    std::memset(t.str, 'A', sizeof t.str);
    // A different letter in the other field shows up in the output if reading runs on into it.
    std::memset(t.wk, 'B', sizeof t.wk);
    EXPECT_EQ(mgrSxfPrint(&ctl, &t), -1);
    const auto r = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text.find(u'B'), std::u16string::npos);
    EXPECT_EQ(r[0]->text.size(), 256u);
}

TEST_F(SxfText, VerticalWritingPlacesEachCharacter) {
    const TText_Struct t = Make("AB", 1, 4, 0, 7, 2);
    EXPECT_EQ(mgrSxfPrint(&ctl, &t), -1);
    const auto r = dev.Find(gdi::EGdiOp::TextOut);
    // Each character gets a TextOut of its own, where horizontal writing uses one call with
    // advances.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->textAlign, 6u);
    // Characters 2 units apart (20 px) down the column.
    EXPECT_EQ(r[1]->points[0].x, r[0]->points[0].x);
    EXPECT_EQ(std::abs(r[1]->points[0].y - r[0]->points[0].y), 20);
}

TEST_F(SxfText, UnterminatedFaceNameIsCutAtACharacter) {
    // Sixteen two-byte characters fill 32 bytes with no terminator. lfFaceName holds 31 bytes and
    // a zero, which would split the last character, so 15 whole ones remain: 30 bytes.
    for (int i = 0; i < 16; ++i) {
        ctl.szFontName[2 * i] = '\x83';
        ctl.szFontName[2 * i + 1] = '\x41';
    }
    const TText_Struct t = Make("A", 1, 2, 0);
    mgrSxfPrint(&ctl, &t);
    const auto r = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::strlen(r[0]->font.lfFaceName), 30u);
}

} // namespace
} // namespace kel::test
