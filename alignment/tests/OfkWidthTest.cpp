// Cross-section widths, slopes, shift, surface and planned-height position.
#include <gtest/gtest.h>

#include "alignment/tests/OfkTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

class OfkWidthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Area 0 from 0: left lane, shoulder, protective shoulder; right
        // median, lane, surface, shoulder.
        a0 = ofk.AddArea(0, {AWRTP_SY, AWRTP_RO, AWRTP_HG}, {AWRTP_CT, AWRTP_SY, AWRTP_SF, AWRTP_RO});
        ofk.AddWidthRow(a0, 0, 0.0, {3.0, 1.0, 0.5}, {1.0, 3.5, 9.0, 1.5});
        ofk.AddWidthRow(a0, 100, 1.0, {4.0, 1.0, 0.5}, {1.0, 3.5, 9.0, 2.5});
        ofk.AddSlopeRow(a0, 0, {-2, -4, 6}, {2, -2, 0, -4});
        ofk.AddSlopeRow(a0, 100, {-6, -4, 6}, {2, -2, 0, -4});
        ofk.AddSurfaceRow(a0, 0, 0.0, 2.0, 0.0, 0.05);
        // Area 1 from 200 with one component per side.
        a1 = ofk.AddArea(200, {AWRTP_SY}, {AWRTP_SY});
        ofk.AddWidthRow(a1, 200, 0.0, {5}, {6});
        ofk.AddSlopeRow(a1, 200, {-1.5}, {-1.5});
        blk = ofk.Block();
    }
    TestOfk ofk;
    int a0 = 0, a1 = 0;
    TTeskOFK_BLOCK* blk = nullptr;
};

TEST_F(OfkWidthTest, EdgeOffsetsAndShift) {
    double f[8] = {};
    ASSERT_EQ(orvOfk_f(0, blk, 50, f), 0);
    EXPECT_DOUBLE_EQ(f[0], -3.5);
    EXPECT_DOUBLE_EQ(f[1], -4.5);
    EXPECT_DOUBLE_EQ(f[2], -5.0);
    ASSERT_EQ(orvOfk_f(1, blk, 50, f), 0);
    EXPECT_DOUBLE_EQ(f[0], 1.0);
    EXPECT_DOUBLE_EQ(f[1], 4.5);
    EXPECT_DOUBLE_EQ(f[2], 4.5 + 2.0); // the surface: width from the surface rows, only its own slot
    EXPECT_DOUBLE_EQ(f[3], 4.5 + 2.0); // beyond it the sum without the surface width
    double shift = 0;
    ASSERT_EQ(orvOfk_shift(blk, 50, &shift), 0);
    EXPECT_DOUBLE_EQ(shift, 0.5);
    ASSERT_EQ(orvOfk_f_shift(1, blk, 50, f), 0);
    EXPECT_DOUBLE_EQ(f[0], -3.0);
    ASSERT_EQ(orvOfk_f_shift(0, blk, 50, f), 0);
    EXPECT_DOUBLE_EQ(f[0], 0.5);
    // Outside the rows the first or last row holds.
    ASSERT_EQ(orvArea_f(0, ofk.Area(a0), -10, f), 0);
    EXPECT_DOUBLE_EQ(f[0], -3.0);
    ASSERT_EQ(orvArea_f(0, ofk.Area(a0), 150, f), 0);
    EXPECT_DOUBLE_EQ(f[0], -4.0);
}

TEST_F(OfkWidthTest, AreaInForce) {
    double f[4] = {};
    ASSERT_EQ(orvOfk_f(1, blk, -100, f), 0);
    EXPECT_DOUBLE_EQ(f[0], 1.0); // before the first area: the first
    ASSERT_EQ(orvOfk_f(1, blk, 200, f), 0);
    EXPECT_DOUBLE_EQ(f[0], 6.0); // on an area's start: that area
    ASSERT_EQ(orvOfk_f(1, blk, 199.9, f), 0);
    EXPECT_DOUBLE_EQ(f[0], 1.0);
    ASSERT_EQ(orvOfk_f(1, blk, 1e6, f), 0);
    EXPECT_DOUBLE_EQ(f[0], 6.0);
}

TEST_F(OfkWidthTest, LineAndTypeIndexesAreChecked) {
    double v = -1;
    ASSERT_EQ(orvOfk_f_line(1, 2, blk, 50, &v), 0);
    EXPECT_DOUBLE_EQ(v, -4.5);
    EXPECT_EQ(orvOfk_f_line(1, 3, blk, 50, &v), 3009); // index = count
    EXPECT_EQ(v, 0);
    EXPECT_EQ(orvOfk_f_line(2, 4, blk, 50, &v), 3009);
    EXPECT_EQ(orvOfk_f_line(2, -1, blk, 50, &v), 3009);
    EXPECT_EQ(orvOfk_f_line(2, 1000, blk, 50, &v), 3009);
    ASSERT_EQ(orvOfk_f_line(2, 3, blk, 50, &v), 0);
    EXPECT_DOUBLE_EQ(v, 6.5 + 0.5);
    ASSERT_EQ(orvOfk_f_type(2, AWRTP_SY, blk, 50, &v), 0);
    EXPECT_DOUBLE_EQ(v, 5.0);
    EXPECT_EQ(orvOfk_f_type(1, AWRTP_CT, blk, 50, &v), 3009);
    EXPECT_EQ(orvOfk_f_type(7, AWRTP_CT, blk, 50, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(orvOfk_f_line(1, 0, nullptr, 50, &v), 3009);
}

TEST_F(OfkWidthTest, SlopesAndSurface) {
    double k[4] = {};
    ASSERT_EQ(orvOfk_k(0, blk, 50, k), 0);
    EXPECT_DOUBLE_EQ(k[0], -4);
    EXPECT_DOUBLE_EQ(k[2], 6);
    ASSERT_EQ(orvOfk_k(1, blk, 50, k), 0);
    // Surface slope from the roadway slope R = -2 (the last lane), W = 2, H = 0.05.
    EXPECT_NEAR(k[2], (-2 * 2 * 0.01 - 0.05) / 2 * 100, 1e-12);
    double w = 0, h = 0;
    ASSERT_EQ(orvArea_sf(0, ofk.Area(a0), 50, &w, &h), 0);
    EXPECT_EQ(w, 0);                                           // left width 0 (negated)
    EXPECT_EQ(orvArea_sf(0, ofk.Area(a1), 250, &w, &h), 3009); // no surface rows
    // Without surface rows W = 0 and a surface component's slope is 0.
    double out[6] = {1, 1, 1, 1, 1, 1};
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(300)});
    ASSERT_EQ(orvSyuXYD4(&a.syu, blk, 50, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 6);  // left protective shoulder
    EXPECT_DOUBLE_EQ(out[1], -4); // left shoulder
    EXPECT_DOUBLE_EQ(out[2], -4); // left lane, interpolated -2 .. -6
    EXPECT_DOUBLE_EQ(out[3], -2); // the last right roadway component
    EXPECT_DOUBLE_EQ(out[4], -4);
    EXPECT_EQ(out[5], 0); // no right protective shoulder
}

TEST_F(OfkWidthTest, CrossSlopesNeedAreasAndMaster) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(300)});
    double out[6];
    TestOfk empty;
    EXPECT_EQ(orvSyuXYD4(&a.syu, empty.Block(), 50, out), 3009);
    ofk.DropMaster(a0);
    blk = ofk.Block();
    EXPECT_EQ(orvSyuXYD4(&a.syu, blk, 50, out), 3009);
    double f[4] = {9, 9};
    EXPECT_EQ(orvArea_f(0, ofk.Area(a0), 50, f), 3009);
    EXPECT_EQ(f[0], 0);
    f[0] = 9;
    EXPECT_EQ(orvOfk_f(0, blk, 50, f), 0); // the block exists: 0 with slot 0 cleared
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(orvArea_k(0, ofk.Area(a0), 50, f), 3009);
}

TEST_F(OfkWidthTest, PlannedHeightPosition) {
    double pos = 0;
    double dd[2] = {2, 3};
    struct Case {
        std::int32_t mode;
        double left, right;
    } cases[] = {{0, -2, 3}, {256, -2, -2}, {512, 3, 3}};
    for (const Case& c : cases) {
        ofk.SetPh(a0, c.mode, dd, sizeof dd);
        ASSERT_EQ(orvOfk_ph(0, ofk.Block(), 50, &pos), 0);
        EXPECT_DOUBLE_EQ(pos, c.left) << c.mode;
        ASSERT_EQ(orvOfk_ph(1, ofk.Block(), 50, &pos), 0);
        EXPECT_DOUBLE_EQ(pos, c.right) << c.mode;
    }
    // Mode 3: from the alignment centre line (shift 0.5 at 50).
    ofk.SetPh(a0, 3, dd, sizeof dd);
    ASSERT_EQ(orvArea_ph(1, ofk.Area(a0), 50, &pos), 0);
    EXPECT_DOUBLE_EQ(pos, 2.5);
    // Mode 1: on a component edge; mode 2: middle of a component range.
    std::int32_t fk[2] = {1, 1};
    ofk.SetPh(a0, 1, fk, sizeof fk);
    ASSERT_EQ(orvArea_ph(1, ofk.Area(a0), 50, &pos), 0);
    EXPECT_DOUBLE_EQ(pos, 4.5);
    std::int32_t sel[4] = {0, 1, 2, 1}; // left 0..1, right reversed 1..2
    std::int32_t selOrdered[4] = {0, 1, 1, 2};
    ofk.SetPh(a0, 2, sel, sizeof sel);
    double reversed = 0, ordered = 0;
    ASSERT_EQ(orvArea_ph(1, ofk.Area(a0), 50, &reversed), 0);
    ofk.SetPh(a0, 2, selOrdered, sizeof selOrdered);
    ASSERT_EQ(orvArea_ph(1, ofk.Area(a0), 50, &ordered), 0);
    EXPECT_DOUBLE_EQ(reversed, ordered);
    EXPECT_DOUBLE_EQ(ordered, 1.0 + (6.5 - 1.0) / 2);
    ASSERT_EQ(orvArea_ph(0, ofk.Area(a0), 50, &pos), 0);
    EXPECT_DOUBLE_EQ(pos, -4.5 / 2);
    // An index beyond the components counts as offset 0.
    std::int32_t far[2] = {50, 50};
    ofk.SetPh(a0, 1, far, sizeof far);
    ASSERT_EQ(orvArea_ph(1, ofk.Area(a0), 50, &pos), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(orvArea_ph(1, nullptr, 50, &pos), 3009);
}

} // namespace
