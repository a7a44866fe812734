#include "core/values/MathulBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

TEST(MathulBinding, DirectionAndDistanceInEachAxisMode) {
    // Mode 0: counter-clockwise from +X; mode 2: X north, Y east, from +X
    // towards +Y. A step of (0, 1) is a quarter turn in both.
    EXPECT_NEAR(GetDirection(0, 0, 0, 1, 1), std::numbers::pi / 4, 1e-12);
    EXPECT_NEAR(GetDistance(0, 0, 0, 3, 4), 5.0, 1e-12);
    EXPECT_NEAR(GetDirection(2, 0, 0, 0, 1), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(GetDistance(2, 1, 1, 4, 5), 5.0, 1e-12);
}

TEST(MathulBinding, ExchangeHelpers) {
    std::int32_t a = 1, b = 2;
    ExchangeValues(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -2.5;
    ExchangeValues(x, y);
    EXPECT_EQ(x, -2.5);
    std::uint8_t p = 7, q = 9;
    SwapByte(p, q);
    EXPECT_EQ(p, 9);
}

TEST(MathulBinding, DiagnosticTexts) {
    THEIKOUd seg{};
    seg.KfkMode = 42;
    seg.SetData(1.5, -2, 10, 0.1234567);
    EXPECT_EQ(seg.KfkMode, 42);
    EXPECT_EQ(THEIKOUdToString(seg), "THEIKOUd…L1=1.500000, D1=-2.000000, L2=10.000000, D2=0.123457");
    EXPECT_EQ(TSENKEIdDebug(TSENKEId{}), "");
    EXPECT_EQ(FixedText(2.5, 0), "2"); // round half to even as printf does
    EXPECT_EQ(FixedText(-0.125, 2), "-0.12");
}

} // namespace
} // namespace kel
