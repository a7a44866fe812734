/*
 * Checks the drawing context that the mgr calls take by pointer: what mgrInit leaves in it, how a
 * copy behaves, and how nModeFlag switches a line call between measuring and drawing. Success is
 * reported as -1 and a null context as 0. The last test takes its context and recording device
 * from the shared fixture, while the others do without it.
 */
#include "PlotFixture.h"

#include "platform/sys/Codec.h"

#include <cstring>

namespace kel {
namespace {

TEST(MgrContext, NilContextGivesZero) {
    EXPECT_EQ(mgrInit(nullptr, nullptr), 0);
}

TEST(MgrContext, InitSetsEveryDefault) {
    TMgrCtrl c;
    // A field that mgrInit skipped would keep the 0xAB pattern and fail its check below, which
    // zeroed memory would hide.
    std::memset(static_cast<void*>(&c), 0xAB, sizeof(c)); // garbage first
    gdi::TRecordingDevice dev(10, 10);
    ASSERT_EQ(mgrInit(&c, &dev), -1);
    EXPECT_EQ(c.vphDC, &dev);
    EXPECT_EQ(c.lScale, 1000);
    EXPECT_EQ(c.nModeFlag, 0);
    EXPECT_EQ(c.dvvFact[0], 1.0);
    EXPECT_EQ(c.dvvFact[1], 1.0);
    EXPECT_EQ(c.Zoom, 1.0);
    EXPECT_EQ(c.dvvAngle, 0.0);
    EXPECT_EQ(c.dAngleSin, 0.0);
    EXPECT_EQ(c.dAngleCos, 1.0);
    EXPECT_EQ(c.nLineWidth, 1);
    EXPECT_EQ(c.lColor, 0u);
    EXPECT_EQ(c.lTextColor, 0u);
    EXPECT_EQ(c.lBkColor, 0xFFFFFFu);
    EXPECT_EQ(c.nLineType, 0);
    EXPECT_EQ(c.nLinePtnCnt, 0);
    for (double v : c.nLineActLen)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(c.nAxisType, 0);
    EXPECT_EQ(c.dArrowWidth, 0.0);
    EXPECT_EQ(c.nArrowSeta, 0);
    EXPECT_EQ(c.nArrowVisible[0], 0);
    EXPECT_EQ(c.nArrowVisible[1], 0);
    // The name is held as ANSI bytes, so it is decoded before the comparison with the literal.
    EXPECT_EQ(FromAnsi(std::string_view(c.szFontName)), "ＭＳ ゴシック");
    EXPECT_EQ(c.dFontHeight, 0.0);
    EXPECT_EQ(c.dFontPitch, 0.0);
    EXPECT_EQ(c.dFontSeta, 0.0);
    EXPECT_EQ(c.nStrBase, 12);
    EXPECT_EQ(c.nStrHeightMode, 0);
    // Still unset until the caller sets up the device.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.lvvPixel[i], 0);
        EXPECT_EQ(c.lvpPixel[i], 0);
        EXPECT_EQ(c.lvpOffset[i], 0);
        EXPECT_EQ(c.lvvZero[i], 0);
        EXPECT_EQ(c.dvvSize[i], 0.0);
        EXPECT_EQ(c.dZero[i], 0.0);
        EXPECT_EQ(c.dscFact[i], 0.0);
        EXPECT_EQ(c.dvpFact[i], 0.0);
    }
    for (double v : c.LimPoint)
        EXPECT_EQ(v, 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.Margin[i], 0.0);
    // Slots 4 and 5 hold the text direction, so slot 6 is checked outside the loop.
    EXPECT_EQ(c.Margin[6], 0.0);
    // Text direction for angle 0 in mathematical axes: sin(2pi), cos(2pi).
    EXPECT_NEAR(c.Margin[4], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(c.Margin[5], 1.0);
    EXPECT_EQ(c.nYOffset, 0);
    EXPECT_EQ(c.nStyleFlg, 0);
}

TEST(MgrContext, CopiedContextIsIndependent) {
    gdi::TRecordingDevice dev(100, 100);
    TMgrCtrl a{};
    mgrInit(&a, &dev);
    TMgrCtrl b = a;
    mgrSetPen(&b, 3, 0xFF);
    EXPECT_EQ(a.nLineWidth, 1);
    EXPECT_EQ(b.nLineWidth, 3);
    // Assignment copies the device pointer, not the device, so both contexts refer to the same
    // one.
    EXPECT_EQ(b.vphDC, &dev);
}

using ExtentModeTest = test::PlotFixture;

TEST_F(ExtentModeTest, ModeOneDrawsNothingModeTwoDraws) {
    ctl.nModeFlag = 1;
    // Empties the limits first, so that they show just the line's own ends: minimum (1, 1),
    // maximum (5, 5).
    mgrLimInit(&ctl);
    EXPECT_EQ(mgrLine(&ctl, 1, 1, 5, 5), -1);
    EXPECT_TRUE(dev.Segments().empty());
    EXPECT_EQ(ctl.LimPoint[0], 1.0);
    EXPECT_EQ(ctl.LimPoint[3], 5.0);
    ctl.nModeFlag = 2;
    EXPECT_EQ(mgrLine(&ctl, 1, 1, 5, 5), -1);
    ASSERT_EQ(dev.Segments().size(), 1u);
    EXPECT_EQ(dev.Segments()[0].from, Dev(1, 1));
    EXPECT_EQ(dev.Segments()[0].to, Dev(5, 5));
}

} // namespace
} // namespace kel
