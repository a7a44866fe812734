#include "engine/controls/WndGeometry.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(WndGeometry, CentringClampsOnlyLeftAndTop) {
    TWndRect monitor{0, 0, 1920, 1080};
    // 400 wide over a 300 wide reference at the monitor's left edge.
    EXPECT_EQ(CenterOver(TWndRect::FromSize(0, 100, 300, 200), 400, 100, monitor), (TWndPoint{0, 150}));
    // Odd differences use integer halves.
    EXPECT_EQ(CenterOver(TWndRect::FromSize(100, 100, 301, 201), 100, 100, monitor), (TWndPoint{200, 150}));
    // Beyond the right and bottom edges nothing is clamped.
    EXPECT_EQ(CenterOver(TWndRect::FromSize(1800, 1000, 100, 100), 300, 300, monitor),
              (TWndPoint{1700, 900}));
    // A second monitor to the left: its own left edge is the clamp.
    TWndRect left{-1280, 0, 0, 1024};
    EXPECT_EQ(CenterOver(TWndRect::FromSize(-1280, -50, 100, 100), 300, 300, left), (TWndPoint{-1280, 0}));
}

TEST(WndGeometry, FitToWorkAreaKeepsSize) {
    TWndRect work{0, 0, 1000, 800};
    struct Case {
        TWndRect in, out;
    } cases[] = {
        {TWndRect::FromSize(100, 100, 200, 200), TWndRect::FromSize(100, 100, 200, 200)},
        {TWndRect::FromSize(-50, 100, 1300, 200),
         TWndRect::FromSize(0, 100, 1300, 200)}, // wider than the area
        {TWndRect::FromSize(1500, 100, 200, 200), TWndRect::FromSize(800, 100, 200, 200)}, // right of it
        {TWndRect::FromSize(100, 750, 200, 200), TWndRect::FromSize(100, 600, 200, 200)},  // below it
        {TWndRect::FromSize(-300, -300, 200, 200), TWndRect::FromSize(0, 0, 200, 200)},
        {TWndRect::FromSize(500, 500, 1200, 1000), TWndRect::FromSize(0, 0, 1200, 1000)}, // larger both ways
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitToWorkArea(c.in, work), c.out) << c.in.Left << "," << c.in.Top;
}

TEST(WndGeometry, NearestMonitorAndCentreOfClippedRect) {
    std::vector<TWndRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    EXPECT_EQ(NearestMonitor(monitors, {100, 100}), 0);
    EXPECT_EQ(NearestMonitor(monitors, {2000, 10}), 1);
    EXPECT_EQ(NearestMonitor(monitors, {5000, 500}), 1);
    EXPECT_EQ(NearestMonitor(monitors, {-100, 2000}), 0);
    EXPECT_EQ(NearestMonitor({}, {0, 0}), -1);
    // A window half outside the screen: the dialog centres on its visible part.
    TWndRect visible = IntersectRect(TWndRect::FromSize(-400, 100, 800, 400), monitors[0]);
    EXPECT_EQ(visible, TWndRect::FromSize(0, 100, 400, 400));
    EXPECT_EQ(CenterOnCentre(visible, 200, 100), (TWndPoint{100, 250}));
    EXPECT_TRUE(IntersectRect(TWndRect::FromSize(-500, 0, 100, 100), monitors[0]).IsEmpty());
}

TEST(WndGeometry, BoundLabelPositions) {
    TWndRect box = TWndRect::FromSize(100, 50, 80, 21);
    EXPECT_EQ(BoundLabelPos(lpAbove, 3, box, 40, 13), (TWndPoint{100, 34}));
    EXPECT_EQ(BoundLabelPos(lpBelow, 3, box, 40, 13), (TWndPoint{100, 74}));
    EXPECT_EQ(BoundLabelPos(lpLeft, 3, box, 40, 13), (TWndPoint{57, 54}));
    EXPECT_EQ(BoundLabelPos(lpRight, 3, box, 40, 13), (TWndPoint{183, 54}));
}
