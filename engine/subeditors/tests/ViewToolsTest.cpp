// The view tools' zoom step: the ratio of the slider position, rounded, at
// least one percent of change, never below 1 %.
#include <gtest/gtest.h>

#include "engine/subeditors/ViewTools.h"

using namespace kel;

TEST(ViewTools, ZoomStepByRatio) {
    struct Case {
        int32_t zoom;
        bool in;
        int32_t ratio;
        int32_t expected;
    } cases[] = {
        {1, true, 0, 2},      // 1 x 1.10 rounds to 1: one more
        {1, false, 0, 1},     // stays at 1
        {100, true, 0, 110},  // 100 x 110000 / 100000
        {100, false, 0, 91},  // 100 x 90909 / 100000 = 90.909
        {100, true, 5, 135},  // (110 + 25) / 100
        {100, false, 5, 74},  // 100 x 74074 / 100000
        {100, true, 10, 160}, // the largest ratio
        {5, false, 0, 4},     // 4.545 rounds to 5, not below: one less
        {3, true, 10, 5},     // 4.8 rounds to 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewZoomStep(c.zoom, c.in, 0, c.ratio), c.expected)
            << c.zoom << " " << c.in << " " << c.ratio;
}
