/*
 * Tests the user coordinate system: its conversion to and from world coordinates, its axes, its
 * cached inverse and its stored form. Most cases set the system up, convert a point one way and
 * compare it with a known result or with the way back. Since the inverse is cached, changes made
 * between two conversions matter as much as the values themselves.
 */
#include "engine/drawing/BrelUCS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kel;

namespace {

void ExpectNear(const TPointX& a, const TPointX& b) {
    EXPECT_NEAR(+a.dX, +b.dX, 1e-12);
    EXPECT_NEAR(+a.dY, +b.dY, 1e-12);
    EXPECT_NEAR(+a.dZ, +b.dZ, 1e-12);
}

} // namespace

TEST(BrelUCS, DisabledSystemChangesNothing) {
    TBrelUCS u;
    // The insertion point and angles stay set; only the flag turns both conversions into the
    // identity.
    u.SetUCS({10, 20, 0}, 1, 0.5);
    u.SetEnabled(false);
    ExpectNear(u.UCStoWCS({1, 2, 3}), {1, 2, 3});
    ExpectNear(u.WCStoUCS({1, 2, 3}), {1, 2, 3});
}

TEST(BrelUCS, TranslatedSystemBothWays) {
    TBrelUCS u;
    u.SetUCS({10, 20, 0}, 0, 0);
    ExpectNear(u.UCStoWCS({1, 0, 0}), {11, 20, 0});
    ExpectNear(u.WCStoUCS({11, 20, 0}), {1, 0, 0});
}

TEST(BrelUCS, TurnedSystemRoundTrips) {
    TBrelUCS u;
    u.SetUCS({1, 2, 3}, 0.7, 0.3);
    // The axes stay an orthonormal frame.
    EXPECT_NEAR(u.XAxis().Distance(), 1, 1e-12);
    EXPECT_NEAR(u.XAxis().DotProduct(u.YAxis()), 0, 1e-12);
    ExpectNear(u.XAxis().CrossProduct(u.YAxis()), u.ZAxis());
    const TPointX p(4, -5, 6);
    ExpectNear(u.WCStoUCS(u.UCStoWCS(p)), p);
    // A quarter turn about Z moves the X axis onto the Y axis or its opposite.
    TBrelUCS q;
    q.SetUCS({0, 0, 0}, std::numbers::pi / 2, 0);
    EXPECT_NEAR(std::fabs(q.XAxis().dY), 1, 1e-12);
}

TEST(BrelUCS, PaperScaleAndAxisSwap) {
    TBrelUCS u;
    // The last argument is a scale in thousandths: 500 gives axes of length 500 / 1000 = 0.5. A
    // scale of 0 is not applied and leaves unit axes.
    u.SetUCSmm({0, 0, 0}, 0.4, 0.2, 500);
    for (const TPointX& a : {u.XAxis(), u.YAxis(), u.ZAxis()})
        EXPECT_NEAR(a.Distance(), 0.5, 1e-12);
    u.SetUCSmm({0, 0, 0}, 0.4, 0.2, 0);
    EXPECT_NEAR(u.XAxis().Distance(), 1, 1e-12);

    TBrelUCS s;
    // The swap exchanges the two axes and also the X and Y components of each, so the default
    // frame comes out unchanged. Below, Y (4, 5, 6) becomes the new X as (5, 4, 6), and X (1, 2,
    // 3) the new Y as (2, 1, 3).
    s.SwapXYAxis();
    ExpectNear(s.XAxis(), {1, 0, 0});
    ExpectNear(s.YAxis(), {0, 1, 0});
    ExpectNear(s.ZAxis(), {0, 0, 1});
    s.SetXAxis({1, 2, 3});
    s.SetYAxis({4, 5, 6});
    s.SwapXYAxis();
    ExpectNear(s.XAxis(), {5, 4, 6});
    ExpectNear(s.YAxis(), {2, 1, 3});
}

TEST(BrelUCS, CachedInverseFollowsChanges) {
    TBrelUCS u;
    u.SetUCS({10, 0, 0}, 0, 0);
    // This conversion makes the inverse for origin 10. If Clear kept it, the next call would
    // return 0 instead of 10.
    ExpectNear(u.WCStoUCS({10, 0, 0}), {0, 0, 0});
    u.Clear(true);
    ExpectNear(u.WCStoUCS({10, 0, 0}), {10, 0, 0});
    u.SetInsPnt({0, 5, 0});
    u.SwapXYAxis();
    ExpectNear(u.WCStoUCS(u.UCStoWCS({1, 2, 3})), {1, 2, 3});
    ExpectNear(u.UCStoWCS({0, 0, 0}), {0, 5, 0}); // the insertion point is not swapped
}

TEST(BrelUCS, StoredFormAndAssignment) {
    TBrelUCS u;
    u.SetUCS({1.5, -2, 3}, 0.25, 1.0);
    u.SetEnabled(false);
    TMemoryStream m;
    u.SaveToStream(m);
    // One byte for the enabled flag, then the insertion point and three axes of three doubles
    // each: 1 + 12 * 8 = 97.
    EXPECT_EQ(m.Size(), 97);
    EXPECT_EQ(m.Bytes()[0], 0);
    m.SetPosition(0);
    TBrelUCS r;
    r.LoadFromStream(m);
    EXPECT_FALSE(r.Enabled());
    EXPECT_EQ(r.InsPnt(), u.InsPnt());
    EXPECT_EQ(r.XAxis().dX, u.XAxis().dX);
    EXPECT_EQ(r.ZAxis().dZ, u.ZAxis().dZ);

    TBrelUCS a;
    a.Assign(u);
    EXPECT_EQ(a.YAxis().dY, u.YAxis().dY);

    // With 96 bytes the last double is one byte short, so the load must throw and leave the system
    // as it was.
    TMemoryStream shortStream(m.Bytes().data(), 96);
    EXPECT_THROW(a.LoadFromStream(shortStream), EReadError);
    EXPECT_EQ(a.YAxis().dY, u.YAxis().dY); // unchanged

    struct TDerivedUCS : TBrelUCS {};
    TDerivedUCS d;
    // Assign insists on the exact type: even a derived class that adds nothing is refused.
    EXPECT_THROW(a.Assign(d), EConvertError);
}
