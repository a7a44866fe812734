/*
 * Checks the pen, colour and line pattern setters by reading back the fields of ctl, and the
 * patterns themselves by drawing lines and looking at the recorded segments. A setter stores the
 * pattern in ctl, and a later mgrLine draws it dashed or, when it is too fine, empty or repeated
 * too often, as one solid segment. The style therefore has to be set before the line, and the
 * device cleared between drawings that are compared.
 */
#include "PlotFixture.h"

namespace kel {
namespace {

using StyleTest = test::PlotFixture;

TEST_F(StyleTest, SettersAndRejections) {
    EXPECT_EQ(mgrSetPen(&ctl, 4, 0xFF), -1);
    EXPECT_EQ(ctl.nLineWidth, 4);
    // A refused width leaves the whole call without effect: the colour 0x00 is not taken over
    // either, as the check of lColor shows.
    EXPECT_EQ(mgrSetPen(&ctl, -1, 0x00), 0);
    EXPECT_EQ(ctl.nLineWidth, 4);
    EXPECT_EQ(ctl.lColor, 0xFFu);
    EXPECT_EQ(mgrSetTextColor(&ctl, 0x12), -1);
    EXPECT_EQ(mgrSetBkColor(&ctl, 0x34), -1);
    EXPECT_EQ(ctl.lTextColor, 0x12u);
    EXPECT_EQ(ctl.lBkColor, 0x34u);
    EXPECT_EQ(mgrSetPen(nullptr, 1, 0), 0);
    EXPECT_EQ(mgrSetColor(nullptr, 0), 0);
    EXPECT_EQ(mgrLineStyle(nullptr, 1, 1, 1, 1), 0);
    EXPECT_EQ(mgrSXFLineStyle(nullptr, 0, 0, nullptr), 0);
}

TEST_F(StyleTest, LineStyleKinds) {
    // The low part picks kind 2, a dash and a dot, and 0x100 stays in nLineType. The gap -1 counts
    // as 1, so the four entries in use are 3, 1, 0.5, 1; the array is filled on to six.
    ASSERT_EQ(mgrLineStyle(&ctl, 0x102, 3, -1, 0.5), -1);
    EXPECT_EQ(ctl.nLineType, 0x100);
    EXPECT_EQ(ctl.nLinePtnCnt, 4);
    const double want[6] = {3, 1, 0.5, 1, 0.5, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ctl.nLineActLen[i], want[i]);
    // A first length of 0 switches the pattern off, but 0x200 is still stored.
    mgrLineStyle(&ctl, 0x202, 0, 1, 1);
    EXPECT_EQ(ctl.nLinePtnCnt, 0);
    EXPECT_EQ(ctl.nLineType, 0x200);
    mgrLineStyle(&ctl, 5, 1, 1, 1);
    EXPECT_EQ(ctl.nLinePtnCnt, 0);
    mgrLineStyle(&ctl, 3, 1, 1, 1);
    EXPECT_EQ(ctl.nLinePtnCnt, 6);
    mgrLineStyle(&ctl, 4, 1, 1, 1);
    EXPECT_EQ(ctl.nLinePtnCnt, 2);
}

TEST_F(StyleTest, SxfLineStyle) {
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    EXPECT_EQ(mgrSXFLineStyle(&ctl, 0x100, 3, nullptr), -1);
    EXPECT_EQ(ctl.nLinePtnCnt, 0);
    EXPECT_EQ(ctl.nLineActLen[0], 0.0);
    EXPECT_EQ(ctl.nLineType, 0x100);
    // Puts a two-entry pattern back so that the refused calls below can be seen to leave it alone.
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    const double len[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(mgrSXFLineStyle(&ctl, 0, 11, len), 0);
    EXPECT_EQ(mgrSXFLineStyle(&ctl, 0, -1, len), 0);
    EXPECT_EQ(ctl.nLinePtnCnt, 2); // the old style stays
    EXPECT_EQ(mgrSXFLineStyle(&ctl, 0, 3, len), -1);
    EXPECT_EQ(ctl.nLinePtnCnt, 3);
    EXPECT_EQ(ctl.nLineActLen[2], 3.0);
}

TEST_F(StyleTest, SxfNegativeLengthsAreTakenAsMagnitudes) {
    const double len[2] = {-2, -1};
    ASSERT_EQ(mgrSXFLineStyle(&ctl, 0, 2, len), -1);
    EXPECT_EQ(ctl.nLinePtnCnt, 2);
    // The style keeps the lengths as given ...
    EXPECT_EQ(ctl.nLineActLen[0], -2.0);
    EXPECT_EQ(ctl.nLineActLen[1], -1.0);
    // ... and draws exactly as the positive pattern does (and ends).
    mgrLine(&ctl, 0, 10, 6, 10);
    const auto neg = dev.Segments();
    dev.Clear();
    mgrLineStyle(&ctl, 1, 2, 1, 0);
    mgrLine(&ctl, 0, 10, 6, 10);
    const auto pos = dev.Segments();
    ASSERT_EQ(neg.size(), pos.size());
    // Dashes 0..2 and 3..5; the line ends in the gap 5..6.
    ASSERT_EQ(neg.size(), 2u);
    for (std::size_t i = 0; i < neg.size(); ++i) {
        EXPECT_EQ(neg[i].from, pos[i].from);
        EXPECT_EQ(neg[i].to, pos[i].to);
    }
}

TEST_F(StyleTest, SxfPatternWithoutLengthDrawsSolid) {
    // NaN compares false with every number, so a plain test for zero or less would let it through;
    // 1e-300 is above zero but too short to advance along the line.
    const double cases[][3] = {{1e-300, 0, 0}, {5, NAN, 0}, {0, 0, 0}, {NAN, NAN, NAN}};
    for (const auto& len : cases) {
        dev.Clear();
        mgrSXFLineStyle(&ctl, 0, 3, len);
        EXPECT_EQ(mgrLine(&ctl, 0, 10, 100, 10), -1);
        const auto s = dev.Segments();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].from, Dev(0, 10));
        EXPECT_EQ(s[0].to, Dev(100, 10));
    }
}

TEST_F(StyleTest, PatternVisibility) {
    // 4 px per mm at 1:1000: a 0.2 mm gap is 0.8 px (not visible), 0.25 mm is 1 px.
    TLINEPTN p{};
    double total = 0;
    mgrLineStyle(&ctl, 1, 2, 0.2, 0);
    EXPECT_FALSE(mgr::FillLinePattern(&ctl, p, total));
    EXPECT_EQ(p.nCnt, 1);
    mgrLineStyle(&ctl, 1, 2, 0.25, 0);
    EXPECT_TRUE(mgr::FillLinePattern(&ctl, p, total));
    EXPECT_EQ(p.nCnt, 2);
    EXPECT_DOUBLE_EQ(p.dLen[0], 2.0);
    EXPECT_DOUBLE_EQ(p.dLen[1], 0.25);
    EXPECT_DOUBLE_EQ(total, 2.25);
    EXPECT_EQ(p.nIdx, -1);
    EXPECT_EQ(p.dBlank, 0.0);
    // An invisible pattern draws solid and leaves the count as it was.
    mgrLineStyle(&ctl, 1, 2, 0.2, 0);
    mgrLine(&ctl, 0, 10, 50, 10);
    EXPECT_EQ(dev.Segments().size(), 1u);
    EXPECT_EQ(ctl.nLinePtnCnt, 2);
}

TEST_F(StyleTest, RepeatRule) {
    // Scale 1:1 so that millimetres are millimetres of world: dash 0.005 m.
    mgrSetScale(&ctl, 1);
    // 4 px/mm: gap 0.5 mm = 2 px visible; repeat 0.001 + ... keep it simple:
    // dash 0.5 mm, gap 0.5 mm -> total 0.001 world units.
    mgrLineStyle(&ctl, 1, 0.5, 0.5, 0);
    // At 1:1 a world unit is 4000 px, so the lines are about 40000 px long. Clipped to the 1000 px
    // view, most of the dashes to be counted would be cut away.
    mgrSetClipRect(-2000000000, -2000000000, 2000000000, 2000000000);
    mgrLine(&ctl, 0, 0, 10.001, 0); // over 10000 repeats: solid
    EXPECT_EQ(dev.Segments().size(), 1u);
    dev.Clear();
    mgrLine(&ctl, 0, 0, 9.99, 0); // 9990 repeats: dashed
    EXPECT_GT(dev.Segments().size(), 9000u);
}

} // namespace
} // namespace kel
