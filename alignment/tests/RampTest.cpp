#include <gtest/gtest.h>

#include "alignment/tests/SolveTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

struct Nose {
    TTeskNOSE n;
    Nose() { std::memset(&n, 0, sizeof n); }
    TNOSE_DATA& D() { return n.NoseData; }
    void Entry(int c, double sr, double para, double er, double ll) {
        TNOSE_PARA_ITEM it{};
        it.sr = sr;
        it.para = para;
        it.er = er;
        it.ll = ll;
        n.ParaData.Para[c] = it;
        const std::int32_t had = n.ParaData.nn;
        n.ParaData.nn = std::max<std::int32_t>(had, c + 1);
    }
};

// Main line: one straight north along X from station 0 to 500.
struct Main {
    TestAlignment a;
    Main() { a.Build({0, 0, 0}, 0, {Straight(500)}); }
};

} // namespace

TEST(RampNose, BranchPointAtLineEndAndTaperEnd) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x100;
    nose.D().BpDirect = 1;
    nose.D().BpDist = 3.5;
    ASSERT_EQ(RMP_GetBpXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().BpSta, 500, 0);
    EXPECT_NEAR(nose.D().BpXD, 500, 1e-9);
    EXPECT_NEAR(nose.D().BpYD, 3.5, 1e-9);
    // Without bit 0x1000 nothing of EP is touched.
    nose.D().EpSta = 42;
    nose.D().EpType = 1;
    ASSERT_EQ(RMP_GetEpXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().EpSta, 42, 0);
    EXPECT_NEAR(nose.D().EpXD, 0, 0);
}

TEST(RampNose, TaperRatioGivesEpStation) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x1400;
    nose.D().EpType = 1;
    nose.D().EpSS = -25;
    nose.D().BpSta = 100;
    nose.D().BpDist = 3.5;
    nose.D().EpDist = 0;
    nose.D().NpSta = 300;
    ASSERT_EQ(orvNoseXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().EpSta, 187.5, 1e-12);
    EXPECT_NEAR(nose.D().EpSS, 25, 0);
    EXPECT_NEAR(nose.D().EpXD, 187.5, 1e-9);
    // Station given with equal offsets: ratio 0.
    nose.D().EpType = 0;
    nose.D().EpDist = 3.5;
    ASSERT_EQ(RMP_GetEpXY(&m.a.syu, &nose.n), 0);
    EXPECT_NEAR(nose.D().EpSS, 0, 0);
    EXPECT_EQ(orvNoseXY(nullptr, &nose.n), 3009);
}

TEST(RampNose, ToolsOffsetLineCrossingAndShift) {
    Main m;
    TTeskHEI_BLOCK blk;
    TTeskHEI_DATA item;
    std::memset(&blk, 0, sizeof blk);
    std::memset(&item, 0, sizeof item);
    blk.DATA = &item;
    RMP_SetHei(&m.a.syu, 4, &blk);
    EXPECT_EQ(int(blk.NN), 1);
    EXPECT_NEAR(item.lsta2, 500, 0);
    EXPECT_NEAR(item.d1, 4, 0);
    double line[3] = {120, -50, kPi / 2};  // eastward across the main line at X 120
    double sta = 0;
    ASSERT_EQ(RMP_SyuLine(&m.a.syu, nullptr, nullptr, line, &sta), 0);
    EXPECT_NEAR(sta, 120, 1e-9);
    double away[3] = {120, -50, 0};  // parallel: no crossing
    EXPECT_EQ(RMP_SyuLine(&m.a.syu, nullptr, nullptr, away, &sta), 2001);
    TestAlignment c;
    c.Build({0, 0, 0}, 0, {Clothoid(50, 0, 100), Straight(10)});
    double pt[6] = {10, 1, 0, 0, 0, 2};
    double shift = 9;
    EXPECT_EQ(orvShift(&c.syu, 0, pt, &shift), 2001);
    EXPECT_EQ(shift, 0);
}

TEST(RampNose, UnknownTypeAfterNosePoints) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x0400;
    nose.D().BpSta = 50;
    nose.D().NpSta = 100;
    nose.D().NpDistC = 12;
    OutSyu ramp(20);
    Fix f;
    f.Room(4);
    EXPECT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, nullptr), 3009);
    EXPECT_NEAR(nose.D().NpYD, 12, 1e-9);
    EXPECT_EQ(orvNose(nullptr, &m.a.syu, &f.fix, &ramp.syu, nullptr), 3009);
}

// Through-NP ramp without an EP of its own: an arc from BP, then the
// tangent straight through NP.
TEST(RampNose, ArcThenTangentThroughNp) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0;
    nose.D().BpSta = 100;
    nose.D().BpDist = 3.5;
    nose.D().NpSta = 250;
    nose.D().NpDistC = 20;
    nose.D().NpDistR = 0;
    nose.Entry(0, 200, 0, 200, 0);
    nose.n.ParaData.nNp = 1;
    OutSyu ramp(kRampSyuRows, 10);
    Fix f;
    f.Room(kRampFixRows);
    std::int32_t err = -1;
    ASSERT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, &err), 0) << err;
    ASSERT_EQ(int(ramp.syu.nn), 3);
    EXPECT_NEAR(ramp.R(0).x1, 100, 1e-9);
    EXPECT_NEAR(ramp.R(0).y1, 3.5, 1e-9);
    EXPECT_NEAR(ramp.R(0).sr, 200, 1e-9);
    // Tangent length from NP to the circle about (100, 203.5).
    const double cn2 = 150.0 * 150.0 + 183.5 * 183.5;
    EXPECT_NEAR(ramp.R(1).len, std::sqrt(cn2 - 200.0 * 200.0), 1e-6);
    EXPECT_NEAR(ramp.R(2).x1, 250, 1e-6);
    EXPECT_NEAR(ramp.R(2).y1, 20, 1e-6);
    EXPECT_NEAR(nose.D().BpStaR, 10, 0);
    EXPECT_NEAR(nose.D().NpStaR, ramp.R(1).sta, 1e-9);
    EXPECT_NEAR(nose.D().EpStaR, ramp.syu.esta, 1e-9);
}

// BP search: an arc from BP that passes through NP. The centre lies 103
// right of the main line, NP 40 right of it, radius 100.
TEST(RampNose, BpSearchFindsTheBranchPoint) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0x200;
    nose.D().BpDist = 3;
    nose.D().NpSta = 200;
    nose.D().NpDistC = 40;
    nose.D().NpDistR = 0;
    nose.Entry(0, 100, 0, 100, 0);
    nose.n.ParaData.nNp = 1;
    OutSyu ramp(kRampSyuRows, 0);
    Fix f;
    f.Room(kRampFixRows);
    ASSERT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, nullptr), 0);
    EXPECT_NEAR(nose.D().BpSta, 200 - std::sqrt(100.0 * 100.0 - 63.0 * 63.0), 1e-6);
    EXPECT_NEAR(ramp.R(ramp.syu.nn - 1).x1, 200, 1e-6);
    EXPECT_NEAR(ramp.R(ramp.syu.nn - 1).y1, 40, 1e-6);
}

// Reversed ramp: stations on the ramp are mirrored.
TEST(RampNose, ReversedRampMirrorsStations) {
    Main m;
    Nose nose;
    nose.D().TypeK = 0;
    nose.D().BpSta = 100;
    nose.D().BpDist = 3.5;
    nose.D().NpSta = 250;
    nose.D().NpDistC = 20;
    nose.Entry(0, 200, 0, 200, 0);
    nose.n.ParaData.nNp = 1;
    nose.n.Mode2 = 1;
    OutSyu ramp(kRampSyuRows, 0);
    Fix f;
    f.Room(kRampFixRows);
    ASSERT_EQ(orvNose(&nose.n, &m.a.syu, &f.fix, &ramp.syu, nullptr), 0);
    EXPECT_NEAR(nose.D().BpStaR, ramp.syu.esta, 1e-9);
    EXPECT_NEAR(ramp.R(0).x1, 250, 1e-6);  // the reversed ramp starts at NP
}
