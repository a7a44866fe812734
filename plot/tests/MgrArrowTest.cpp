// Arrow lines and labelled lines.
#include "plot/internal/MgrDraw.h"
#include "plot/tests/PlotFixture.h"

#include <cmath>

namespace kel::test {
namespace {

// Checks arrow lines and labelled lines by what the test device records, or in extent mode by the
// context's limits. The tests set a head size or text style, draw, then read back segments and
// texts. Expected pixels come from Dev. A draw call returns -1 when done and 0 when refused.
class Arrow : public PlotFixture {};

TEST_F(Arrow, SizeReducesTheAngleAndRejectsNegatives) {
    // The angle is kept modulo 360: 725 - 2 * 360 = 5. The refused calls below must leave this 5
    // and the width 2 in place.
    EXPECT_EQ(mgrArrowSize(&ctl, 2, 725, 1, 0), -1);
    EXPECT_EQ(ctl.nArrowSeta, 5);
    EXPECT_EQ(ctl.nArrowVisible[0], 1);
    EXPECT_EQ(ctl.nArrowVisible[1], 0);
    EXPECT_EQ(mgrArrowSize(&ctl, 2, -1, 1, 1), 0);
    EXPECT_EQ(mgrArrowSize(&ctl, -0.1, 30, 1, 1), 0);
    EXPECT_EQ(ctl.nArrowSeta, 5);
    EXPECT_EQ(ctl.dArrowWidth, 2);
}

TEST_F(Arrow, DownwardLineGetsHeadsPointingOutwards) {
    mgrArrowSize(&ctl, 3, 30, 1, 1);
    EXPECT_EQ(mgrArrowLine(&ctl, 100, 150, 100, 50), -1);
    const gdi::TGdiPoint top = Dev(100, 150), bottom = Dev(100, 50);
    int upFromStart = 0, downFromEnd = 0;
    for (const auto& s : dev.Segments()) {
        // Device y grows downwards, so a larger y is below the tip. The x test leaves out the line
        // itself, which is vertical.
        if (s.from == top && s.to.x != top.x && s.to.y > top.y)
            ++upFromStart; // strokes below the top tip
        if (s.from == bottom && s.to.x != bottom.x && s.to.y < bottom.y)
            ++downFromEnd; // strokes above the bottom tip
    }
    EXPECT_EQ(upFromStart, 2); // the start head points up
    EXPECT_EQ(downFromEnd, 2); // the end head points down
}

TEST_F(Arrow, LabelReadsFromStartTowardsEnd) {
    mgrPrintStyle(&ctl, "Gothic", 2.5, 0);
    mgrSetStrBase(&ctl, 22);
    mgrPrintAngle(&ctl, 0.25);
    // The line runs right to left, so the label turns by 180 degrees, 1800 in tenths. Base 22 and
    // angle 0.25 do not affect it and must still be set afterwards.
    EXPECT_EQ(mgrLineString(&ctl, 10, 0, 0, 0, 0, "L"), -1);
    const auto t = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->points[0], Dev(10, 0));
    EXPECT_EQ(t[0]->textAlign, 8u); // bottom left
    EXPECT_EQ(t[0]->font.lfEscapement, 1800);
    EXPECT_EQ(ctl.nStrBase, 22);
    EXPECT_EQ(ctl.dFontSeta, 0.25);
}

TEST_F(Arrow, LabelPositions) {
    mgrPrintStyle(&ctl, "Gothic", 2.5, 0);
    EXPECT_EQ(mgrLineStringW(&ctl, 0, 0, 100, 0, 1, u"中"), -1);
    EXPECT_EQ(mgrArrowLineStringA(&ctl, 0, 10, 100, 10, 2, "E"), -1);
    const auto t = dev.Find(gdi::EGdiOp::TextOut);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->points[0], Dev(50, 0));
    // 14 is bottom (8) plus centre (6), for the midpoint; 10 below is bottom plus right (2), for
    // the end.
    EXPECT_EQ(t[0]->textAlign, 14u);
    EXPECT_EQ(t[1]->points[0], Dev(100, 10));
    EXPECT_EQ(t[1]->textAlign, 10u);
}

TEST_F(Arrow, BadPositionDrawsNothing) {
    // A position outside 0 to 2 must suppress the line as well as the label.
    EXPECT_EQ(mgrLineString(&ctl, 0, 0, 10, 10, 3, "X"), 0);
    EXPECT_EQ(mgrArrowLineStringW(&ctl, 0, 0, 10, 10, -1, u"X"), 0);
    EXPECT_TRUE(dev.Records().empty());
}

TEST_F(Arrow, ExtentModeAddsLineAndHeadsButNoLabel) {
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    mgrArrowSize(&ctl, 4, 60, 1, 0);
    EXPECT_EQ(mgrArrowLineString(&ctl, 10, 10, 20, 10, 0, "X"), -1);
    EXPECT_TRUE(dev.Records().empty());
    EXPECT_LT(ctl.LimPoint[1], 10); // the head's strokes reach below the line
    EXPECT_EQ(ctl.LimPoint[2], 20);
}

TEST_F(Arrow, HeadsBeforeAScaleIsSetLeaveTheExtentFinite) {
    // The usual extent pass runs on a fresh context, before any scale: the
    // heads' length on paper cannot be turned into world units yet.
    TMgrCtrl fresh{};
    ASSERT_EQ(mgrInit(&fresh, &dev), -1);
    mgrLimInit(&fresh);
    fresh.nModeFlag = 1;
    mgrArrowSize(&fresh, 3, 30, 1, 1);
    EXPECT_EQ(mgrArrowLine(&fresh, 10, 10, 20, 15), -1);
    // The limits are exactly the line's ends: the heads add nothing.
    EXPECT_EQ(fresh.LimPoint[0], 10);
    EXPECT_EQ(fresh.LimPoint[1], 10);
    EXPECT_EQ(fresh.LimPoint[2], 20);
    EXPECT_EQ(fresh.LimPoint[3], 15);
    for (const double v : fresh.LimPoint)
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace
} // namespace kel::test
