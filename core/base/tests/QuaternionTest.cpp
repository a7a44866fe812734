#include "core/base/Quaternion.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectXYZ(const TQuaternion& q, double x, double y, double z) {
    EXPECT_NEAR(q.X(), x, 1e-15);
    EXPECT_NEAR(q.Y(), y, 1e-15);
    EXPECT_NEAR(q.Z(), z, 1e-15);
}

TEST(QuaternionTest, RotationTurnsClockwiseAboutTheAxis) {
    TQuaternion q(true);
    q.SetXYZ(1, 0, 0);
    q.Rotation(kPi / 2, UnitVectorZ());
    ExpectXYZ(q, 0, -1, 0);
    EXPECT_NEAR(q.T(), 0, 1e-15);
}

TEST(QuaternionTest, RotationAboutACentre) {
    TQuaternion q(true);
    q.SetXYZ(2, 1, 5);
    q.Rotation(1, 1, 0, kPi, UnitVectorZ()); // half a turn about the axis through (1, 1)
    ExpectXYZ(q, 0, 1, 5);
}

TEST(QuaternionTest, ProductRules) {
    // i * j = k
    TQuaternion i, j;
    i.SetComponents(0, 1, 0, 0);
    j.SetComponents(0, 0, 1, 0);
    i.Mul(j);
    EXPECT_EQ(i.T(), 0);
    ExpectXYZ(i, 0, 0, 1);
    // i * i = -1
    TQuaternion a;
    a.SetComponents(0, 1, 0, 0);
    TQuaternion b(a);
    a.Mul(b);
    EXPECT_EQ(a.T(), -1);
    ExpectXYZ(a, 0, 0, 0);
}

TEST(QuaternionTest, AddSubOffsetAssign) {
    TQuaternion a, b;
    a.SetComponents(1, 2, 3, 4);
    b.SetComponents(4, 3, 2, 1);
    a.Add(b);
    EXPECT_EQ(a.T(), 5);
    ExpectXYZ(a, 5, 5, 5);
    a.Sub(b);
    ExpectXYZ(a, 2, 3, 4);
    a.Offset(1, 1, 1);
    double x, y, z;
    a.GetXYZ(x, y, z);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(z, 5);
    TQuaternion c;
    c = a;
    EXPECT_EQ(c.T(), 1);
    ExpectXYZ(c, 3, 4, 5);
}

TEST(QuaternionTest, ObjectWithoutHelpersStillRotates) {
    TQuaternion q(false);
    q.SetXYZ(0, 1, 0);
    q.Rotation(kPi / 2, GetXAxisVector());
    ExpectXYZ(q, 0, 0, -1);
}

} // namespace
} // namespace kel
