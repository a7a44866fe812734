/*
 * Checks how a length with two heights gets its signed height difference and its relation of -1, 0
 * or 1 under a tolerance, and that a copy carries these values.
 */
#include "engine/tin/ElevationList.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(ElevationLen, RelationWithinTheTolerance) {
    // No case sits exactly on the tolerance: with 1e-5, a difference of 0.000009 gives 0 and
    // 0.00002 gives 1.
    struct Case {
        double eps, z1, z2;
        int rel;
    } cases[] = {
        {1e-5, 10.0, 10.0, 0},         {1e-5, 10.000009, 10.0, 0},   {1e-5, 10.00002, 10.0, 1},
        {1e-5, 9.99998, 10.0, -1},     {1e-8, 10.0 + 5e-9, 10.0, 0}, {1e-8, 10.0 + 2e-8, 10.0, 1},
        {1e-8, 10.0 - 2e-8, 10.0, -1},
    };
    for (const Case& c : cases) {
        TElevationLen e;
        e.FEpsZ = c.eps;
        e.InitData(123.5, c.z1, c.z2);
        EXPECT_DOUBLE_EQ(e.FLen, 123.5);
        EXPECT_DOUBLE_EQ(e.FDifZ, c.z1 - c.z2);
        EXPECT_EQ(e.FRelZ, c.rel) << c.eps << " " << c.z1;
    }
}

TEST(ElevationLen, CopyTakesEveryValue) {
    TElevationLen a, b;
    // Set before InitData, since the relation depends on it.
    a.FEpsZ = 1e-8;
    a.InitData(7.25, 3.0, 1.0);
    b.CopyData(a);
    EXPECT_DOUBLE_EQ(b.FLen, 7.25);
    EXPECT_DOUBLE_EQ(b.FZ1, 3.0);
    EXPECT_DOUBLE_EQ(b.FZ2, 1.0);
    EXPECT_DOUBLE_EQ(b.FDifZ, 2.0);
    EXPECT_EQ(b.FRelZ, 1);
    EXPECT_DOUBLE_EQ(b.FEpsZ, 1e-8);
}

} // namespace
} // namespace kel
