#include "engine/controls/FormUtils.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(FormUtils, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(MulDiv(10, 144, 96), 15);
    EXPECT_EQ(MulDiv(5, 3, 2), 8);                                     // 7.5
    EXPECT_EQ(MulDiv(-5, 3, 2), -8);                                   // -7.5
    EXPECT_EQ(MulDiv(7, 1, 3), 2);                                     // 2.33
    EXPECT_EQ(MulDiv(2000000000, 2000000000, 2000000000), 2000000000); // 64-bit product
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(FormUtils, DpiPairAndScaling) {
    int cur, des;
    GetControlDpi(true, 144, 96, cur, des);
    EXPECT_EQ(ScaleForDpi(10, cur, des), 15);
    GetControlDpi(false, 144, 96, cur, des); // not scalable: unchanged
    EXPECT_EQ(ScaleForDpi(10, cur, des), 10);
    GetControlDpi(true, 0, 0, cur, des);
    EXPECT_EQ(des, 96);
    EXPECT_EQ(cur, 96);
}

TEST(FormUtils, ShiftStateAndShortCuts) {
    uint8_t keys[256] = {};
    EXPECT_EQ(KeyboardStateToShiftState(keys), 0);
    keys[0x10] = 0x80;
    keys[0x11] = 0x81;
    keys[0x02] = 0x80;
    keys[0x12] = 0x01; // low bit only: toggled, not down
    EXPECT_EQ(KeyboardStateToShiftState(keys), ssShift | ssCtrl | ssRight);
    EXPECT_EQ(ShortCutFromKeyMsg(0x41, 0, false, true), 0x4041);
    EXPECT_EQ(ShortCutFromKeyMsg(0x141, 1u << 29, true, false), 0xA041);
}

TEST(FormUtils, CursorStackRestoresTheFirstCursor) {
    int screen = 0;
    int sets = 0;
    TCursorStack stack([&] { return screen; },
                       [&](int c) {
                           screen = c;
                           ++sets;
                       });
    stack.Pop(); // unbalanced: ignored
    EXPECT_EQ(sets, 0);
    stack.Push(11);
    stack.Push(11); // same cursor: not set again
    EXPECT_EQ(sets, 1);
    stack.Pop();
    EXPECT_EQ(screen, 11);
    stack.Pop();
    EXPECT_EQ(screen, 0);
    EXPECT_EQ(stack.Depth(), 0);
}

TEST(FormUtils, NestedPinsReleaseAtTheOutermost) {
    TNestCounter<int> pins;
    EXPECT_TRUE(pins.Pin(1));
    EXPECT_FALSE(pins.Pin(1));
    EXPECT_FALSE(pins.Release(1));
    EXPECT_TRUE(pins.Contains(1));
    EXPECT_TRUE(pins.Release(1));
    EXPECT_FALSE(pins.Contains(1));
    EXPECT_FALSE(pins.Release(1));
}
