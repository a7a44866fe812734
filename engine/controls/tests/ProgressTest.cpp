#include "engine/controls/Progress.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(Progress, ThrottleWithAnInjectedClock) {
    uint32_t now = 1000;
    TProgressModel m([&] { return now; });
    m.SetMax(1000);
    m.SetCaption("変換中");
    EXPECT_TRUE(m.SetPosition(0));
    EXPECT_EQ(m.Title(), "変換中(1/1,000)");
    EXPECT_EQ(m.Percent(), 0);
    now += 50;
    EXPECT_FALSE(m.SetPosition(500)); // 50 ms later: nothing changes
    EXPECT_EQ(m.Percent(), 0);
    EXPECT_TRUE(m.SetPosition(999)); // the last position always repaints
    EXPECT_EQ(m.Title(), "変換中(999/1,000)");
    EXPECT_EQ(m.Percent(), 99);
    now += 199;
    EXPECT_FALSE(m.SetPosition(400));
    now += 1;
    EXPECT_TRUE(m.SetPosition(400));
    EXPECT_EQ(m.Percent(), 40);
    now -= 5000; // a clock that went back counts by the absolute difference
    EXPECT_TRUE(m.SetPosition(450));
}

TEST(Progress, ZeroMaxShowsFullBar) {
    uint32_t now = 0;
    TProgressModel m([&] { return now; });
    m.SetMax(0);
    EXPECT_TRUE(m.SetPosition(0));
    EXPECT_EQ(m.Percent(), 100);
    EXPECT_EQ(m.Title(), "(0/0)");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(-1000), "-1,000");
    EXPECT_EQ(FormatThousands(999), "999");
}

TEST(Progress, TwoBarPercentages) {
    TProgress2Model m;
    m.InitProgress({10, 30});
    EXPECT_EQ(m.SetPosition(5), 3);
    EXPECT_EQ(m.StepPercent(), 50);
    EXPECT_EQ(m.AllPercent(), 12);
    EXPECT_EQ(m.SetPosition(5), 0); // unchanged percentages are not set again
    m.NextStep();
    m.SetPosition(15);
    EXPECT_EQ(m.StepPercent(), 50);
    EXPECT_EQ(m.AllPercent(), 62);
    m.NextStep();
    EXPECT_EQ(m.StepPercent(), 100);
    EXPECT_EQ(m.AllPercent(), 100);
}

TEST(Progress, LargeStepsAndEmptySteps) {
    TProgress2Model m;
    m.InitProgress({50000000000LL, 50000000000LL});
    m.SetPosition(25000000000LL);
    EXPECT_EQ(m.StepPercent(), 50);
    EXPECT_EQ(m.AllPercent(), 25);
    TProgress2Model z;
    z.InitProgress({0, 0});
    EXPECT_EQ(z.StepPercent(), 100);
    EXPECT_EQ(z.AllPercent(), 100);
    EXPECT_EQ(z.GetMax(5), 0);
}
