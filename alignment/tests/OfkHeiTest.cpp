// Offset lines from width data and the chainage along offset lines.
#include <gtest/gtest.h>

#include "alignment/tests/OfkTestSupport.h"
#include "platform/sys/Codec.h"

using namespace kel;
using namespace kel::testing;

namespace {

TEST(KfkHeiTest, LengthsAlongOffsetLines) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Arc(200, 100), Straight(100)});
    TestHei h;
    h.Add(50, 0, 250, 0);
    double len = 0;
    orvKfkHei(&a.syu, &h.blk, 20, &len);
    EXPECT_EQ(len, 20); // before the line's start: the station itself
    orvKfkHei(&a.syu, &h.blk, 180, &len);
    EXPECT_NEAR(len, 180, 1e-9); // offset 0: the station measure
    orvKfkHei(&a.syu, &h.blk, 280, &len);
    EXPECT_NEAR(len, 250, 1e-9); // beyond the end: measured to the end

    // 5 m to the right inside a right-hand arc of radius 200.
    TestHei in;
    in.Add(50, 5, 250, 5);
    orvKfkHei(&a.syu, &in.blk, 180, &len);
    EXPECT_NEAR(len, 50 + 50 + 80 * 195.0 / 200.0, 1e-6);
    double sta = 0;
    orvKfkSyu(&a.syu, &in.blk, len, &sta);
    EXPECT_NEAR(sta, 180, 1e-6);
    orvKfkSyu(&a.syu, &in.blk, 10, &sta);
    EXPECT_EQ(sta, 50);
    orvKfkSyu(&a.syu, &in.blk, 1e6, &sta);
    EXPECT_EQ(sta, 250);

    // A gap of 10 adds exactly 10.
    TestHei gap;
    gap.Add(0, 0, 40, 0);
    gap.Add(50, 0, 300, 0);
    orvKfkHei(&a.syu, &gap.blk, 200, &len);
    EXPECT_NEAR(len, 200, 1e-9);
    orvKfkHei(&a.syu, &gap.blk, 45, &len);
    EXPECT_NEAR(len, 45, 1e-9);
    // Without data: the identity.
    orvKfkHei(nullptr, &gap.blk, 77, &len);
    EXPECT_EQ(len, 77);
    orvKfkSyu(&a.syu, nullptr, 66, &sta);
    EXPECT_EQ(sta, 66);
}

// One station sign flipped: the element after it then spans over a
// thousand metres of stations while it is 45 m long, so its pieces reach far
// beyond the transition's end. The inverse search still ends at once (it
// would integrate the transition far beyond its end for every probe) and
// finds the station whose length it was given.
TEST(KfkHeiTest, InverseOnAnAlignmentWithAStationSignFlipped) {
    TestAlignment a;
    a.Build({0, 0, 0.3}, 0,
            {Straight(50), Clothoid(60, 0, 200), Arc(200, 80), Clothoid(60, 200, 0), Straight(50)});
    a.rows[1].sta = -a.rows[1].sta - 1000;
    TestHei h;
    h.Add(0, 2, 100, 3);
    h.Add(100, 3, 250, 1);
    h.Add(250, 1, a.syu.esta, 2);
    double len = 0, sta = 0;
    orvKfkHei(&a.syu, &h.blk, 200, &len);
    EXPECT_GT(len, 0);
    orvKfkSyu(&a.syu, &h.blk, len, &sta);
    EXPECT_NEAR(sta, 200, 1e-6);
}

TEST(KfkHeiTest, LengthsRelativeToStationZero) {
    TestAlignment a;
    a.Build({0, 0, 0}, -50, {Straight(200)});
    TestHei h;
    h.Add(-50, 2, 150, 2);
    double len = 0;
    orvKfkHei(&a.syu, &h.blk, 100, &len);
    EXPECT_NEAR(len, 100, 1e-9);
}

TEST(OfkToHeiTest, OffsetLineOfAComponentEdge) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(500)});
    TestOfk ofk;
    int a0 = ofk.AddArea(0, {AWRTP_SY}, {AWRTP_SY, AWRTP_RO});
    ofk.AddWidthRow(a0, 20, 0, {3}, {3, 1});
    ofk.AddWidthRow(a0, 60, 1, {3}, {4, 1});
    ofk.AddSurfaceRow(a0, 60, 0, 0, 0, 0);
    ofk.AddSurfaceRow(a0, 80, 0, 0, 0, 0);
    int a1 = ofk.AddArea(200, {AWRTP_SY}, {AWRTP_SY});
    ofk.AddWidthRow(a1, 200, 0, {3}, {3});
    TTeskOFK_BLOCK* blk = ofk.Block();
    TestHei out;
    out.items.resize(8);
    out.blk.DATA = out.items.data();
    ASSERT_EQ(orvOfkToHei(&a.syu, blk, 0, 1, 2, &out.blk), 0);
    // Stations 0 (area start), 20, 60 (a width and a surface row), 80, 200 - 1e-7.
    ASSERT_EQ(+out.blk.NN, 4);
    EXPECT_EQ(+out.blk.Flg, 1);
    EXPECT_EQ(+out.blk.Ssta, 0);
    EXPECT_EQ(+out.blk.Esta, 200 - 1e-7);
    EXPECT_EQ(+out.items[0].lsta1, 0);
    EXPECT_EQ(+out.items[0].d1, 4);
    EXPECT_EQ(+out.items[0].mode, 0);
    EXPECT_EQ(+out.items[1].lsta1, 20);
    EXPECT_EQ(+out.items[1].d2, 6);
    EXPECT_EQ(+out.items[1].mode, 1);
    EXPECT_EQ(+out.items[3].lsta2, 200 - 1e-7);
    EXPECT_STREQ(out.blk.Comment, "comp1");
    // The centre line of the last area runs to the alignment's end.
    ASSERT_EQ(orvOfkToHei(&a.syu, blk, 1, 0, 0, &out.blk), 0);
    EXPECT_EQ(+out.blk.Esta, 500);
    const unsigned char caption[] = {0x95, 0x9D, 0x88, 0xF5, 0x92, 0x86, 0x90, 0x53, 0};
    EXPECT_EQ(std::memcmp(out.blk.Comment, caption, sizeof caption), 0);
    // On a code page 936 system the caption is the Chinese one.
    SetSystemCodePage(936);
    const std::int32_t rc936 = orvOfkToHei(&a.syu, blk, 1, 0, 0, &out.blk);
    SetSystemCodePage(932);
    ASSERT_EQ(rc936, 0);
    const unsigned char caption936[] = {0xC2, 0xB7, 0xB7, 0xF9, 0xD6, 0xD0, 0xD0, 0xC4, 0};
    EXPECT_EQ(std::memcmp(out.blk.Comment, caption936, sizeof caption936), 0);
    // Bad arguments leave the block as it was.
    TTeskHEI_BLOCK before = out.blk;
    EXPECT_EQ(orvOfkToHei(&a.syu, blk, 2, 0, 0, &out.blk), 3009);
    EXPECT_EQ(orvOfkToHei(&a.syu, blk, 0, 2, 2, &out.blk), 3009);
    EXPECT_EQ(orvOfkToHei(&a.syu, blk, 0, 0, 3, &out.blk), 3009);
    EXPECT_EQ(orvOfkToHei(nullptr, blk, 0, 0, 0, &out.blk), 3009);
    EXPECT_EQ(std::memcmp(&before, &out.blk, sizeof before), 0);
}

} // namespace
