// Heights across a cross-section from the planned height.
#include <gtest/gtest.h>

#include "alignment/tests/OfkTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

class OfkHeightTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.Build({0, 0, 0}, 0, {Straight(300)});
        jsf.ssta = 0;
        jsf.esta = 300;
        pts[0] = {0, 50, 0, 0, 0, 0};
        pts[1] = {300, 50, 0, 0, 0, 0}; // level at 50
        jsf.nn = 2;
        jsf.Data = pts;
        // Left: lane 3 m at +2 % (rising to the right, so falling outwards);
        // right: median 1 m at -2 %, lane 3 m at -2 %, shoulder 1 m at -4 %.
        area = ofk.AddArea(0, {AWRTP_SY}, {AWRTP_CT, AWRTP_SY, AWRTP_RO});
        ofk.AddWidthRow(area, 0, 0.0, {3}, {1, 3, 1});
        ofk.AddSlopeRow(area, 0, {2}, {-2, -2, -4});
        double dd[2] = {3, 3}; // planned height 3 m from the centre on both sides
        ofk.SetPh(area, 0, dd, sizeof dd);
        blk = ofk.Block();
    }
    TestAlignment a;
    TTeskJSF_BLOCK jsf{};
    TTeskJSF_DATA pts[2];
    TestOfk ofk;
    int area = 0;
    TTeskOFK_BLOCK* blk = nullptr;
};

TEST_F(OfkHeightTest, CentreLiesAboveThePlannedHeightPosition) {
    double h[2];
    // The right position (3 m at -2 %) is at 50: the centre lies 0.06 higher.
    ASSERT_EQ(orvArea_h(&a.syu, &jsf, ofk.Area(area), 100, 1e-3, h), 0);
    EXPECT_NEAR(h[0], 50.06 - 0.02e-3, 1e-12);
    ASSERT_EQ(orvArea_h(&a.syu, &jsf, ofk.Area(area), 100, 3, h), 0);
    EXPECT_NEAR(h[0], 50, 1e-12);
    ASSERT_EQ(orvArea_h(&a.syu, &jsf, ofk.Area(area), 100, 4.5, h), 0);
    EXPECT_NEAR(h[0], 50 - 1 * 0.02 - 0.5 * 0.04, 1e-12);
    // Beyond the outer edge the height stays at the edge.
    ASSERT_EQ(orvArea_h(&a.syu, &jsf, ofk.Area(area), 100, 20, h), 0);
    EXPECT_NEAR(h[0], 50 - 1 * 0.02 - 1 * 0.04, 1e-12);
    // Offset 0: the planned height.
    ASSERT_EQ(orvOfk_h(&a.syu, &jsf, blk, 100, 0, h), 0);
    EXPECT_EQ(h[0], 50);
    EXPECT_EQ(h[1], 50);
}

TEST_F(OfkHeightTest, StepHeightsAtAComponentEdge) {
    ofk.SetSteps(area, 1, {0.15, 0, 0});
    blk = ofk.Block();
    double h[2], base[2];
    ASSERT_EQ(orvOfk_h2(&a.syu, &jsf, blk, 100, 0.5, base), 0);
    // On the median's edge (1 m): median step 0.15, lane step 0.
    ASSERT_EQ(orvOfk_h2(&a.syu, &jsf, blk, 100, 1.0, h), 0);
    double edge = 50.06 - 0.02;
    EXPECT_NEAR(h[0], edge + 0.15, 1e-12);
    EXPECT_NEAR(h[1], edge + 0.0, 1e-12);
    // With the step flag the median's pair turns round.
    ASSERT_EQ(orvOfk_h(&a.syu, &jsf, blk, 100, 1.0, h), 0);
    EXPECT_NEAR(h[0], edge + 0.0, 1e-12);
    EXPECT_NEAR(h[1], edge + 0.15, 1e-12);
}

TEST_F(OfkHeightTest, BreakIndexes) {
    double h[2];
    // nL = 1: break 0 the left outer edge, 1 the centre, 2.. the right edges.
    ASSERT_EQ(orvOfk_hh2(&a.syu, &jsf, blk, 100, 0, h), 0);
    EXPECT_NEAR(h[0], 50.06 - 0.06, 1e-12);
    ASSERT_EQ(orvOfk_hh2(&a.syu, &jsf, blk, 100, 1, h), 0);
    EXPECT_NEAR(h[0], 50.06, 1e-12);
    EXPECT_NEAR(h[1], 50.06, 1e-12);
    ASSERT_EQ(orvOfk_hh(&a.syu, &jsf, blk, 100, 4, h), 0);
    EXPECT_NEAR(h[0], 50.06 - 0.02 - 0.06 - 0.04, 1e-12);
    ASSERT_EQ(orvOfk_hh(&a.syu, &jsf, blk, 100, 5, h), 0); // nL + nR + 1
    EXPECT_EQ(h[0], 50);
    EXPECT_EQ(h[1], 50);
}

TEST_F(OfkHeightTest, StationsOutsideTheAlignment) {
    double h[2] = {1, 1};
    EXPECT_EQ(orvOfk_h(&a.syu, &jsf, blk, -1, 1, h), 3009);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(orvOfk_hh(&a.syu, &jsf, blk, 301, 1, h), 3009);
    EXPECT_EQ(orvArea_h(&a.syu, &jsf, ofk.Area(area), -1, 3, h), 0); // clamped
    EXPECT_NEAR(h[0], 50, 1e-12);
    EXPECT_EQ(orvArea_h(nullptr, &jsf, ofk.Area(area), 10, 3, h), 3009);
    EXPECT_EQ(orvArea_h(&a.syu, &jsf, nullptr, 10, 3, h), 3009);
    EXPECT_EQ(h[0], 50); // the planned height stays
    EXPECT_EQ(orvOfk_h(&a.syu, &jsf, nullptr, 10, 3, h), 0);
    EXPECT_EQ(h[1], 50);
}

} // namespace
