#include "viewer/routecache/NoseDmyOfk.h"

#include "alignment/Sorvan.h"
#include "engine/section/OfkRecords.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using kel::test::RoadFixture;

namespace {

// A main line along the x axis with a lane of 3.5 and a shoulder of 1.0 on
// each side, and an exit ramp leaving it to the right at a grade of 1:10,
// its centre starting 3 inside the main line's lane (lane 3.5, shoulder
// 1.5). The ramp's outer edges cross the main line's (lane at x ~ 29.8,
// shoulder at x ~ 24.8); BP at main-line station 20, NP at 300.
class RoundBP : public ::testing::Test {
protected:
    RoadFixture main{1000, 100, 0};
    RoadFixture ramp{1000, 100, 0};
    TTeskSYU rampSyu{};
    TCNoseData nose;
    double dir = std::atan2(100.0, 1000.0);

    void SetUp() override {
        main.AddArea(0, {{16, 3.5, 2, 0}, {32, 1.0, 2, 0}}, {{16, 3.5, 2, 0}, {32, 1.0, 2, 0}});
        ramp.AddArea(0, {{16, 3.5, 2, 0}, {32, 1.5, 2, 0}}, {{16, 3.5, 2, 0}, {32, 1.5, 2, 0}});
        MakeSyuFromElement(MakeSyuElement(0, -3, 1000, 97, 0), rampSyu);
        Reset();
    }
    void Reset() {
        nose.SyuC = main.Syu();
        nose.SyuR = &rampSyu;
        nose.SetOfkC(main.Ofk());
        nose.SetOfkR(ramp.Ofk());
        nose.HeiData.Mode = 1;
        nose.HeiData.BPRound = 1;
        nose.HeiData.IndexC = 3; // the main line's right lane edge
        TNOSE_OUT& o = nose.NoseOUT;
        o.dBpStaC = 20;
        o.dNpStaC = 300;
        o.dBpStaR = RampSta(20);
        o.dNpStaR = RampSta(300);
        o.dNpDistC = 4;
        o.dNpDistR = -1; // the nose lies on the ramp's left
    }
    void TearDown() override { FreeSyuRows(rampSyu); }
    double RampSta(double x) const { return x / std::cos(dir); }
    // The ramp's right outer edge at width station i of ofk's block 0.
    void EdgeAt(TOfkData& ofk, int i, double& x, double& y) {
        const double sta = ofk.GetFK_Sta(0, 0, i);
        TTeskXYD c{};
        ASSERT_EQ(orvSyuXYD1(&rampSyu, nullptr, sta, &c), 0);
        const double w = ofk.GetFK_DD(0, 0, i, 1, 0) + ofk.GetFK_DD(0, 0, i, 1, 1) + ofk.GetFK_SHIFT(0, 0, i);
        x = c.xc + w * std::cos(c.sc + M_PI / 2);
        y = c.yc + w * std::sin(c.sc + M_PI / 2);
    }
};

TEST_F(RoundBP, TheOuterEdgeRunsStraightToTheMainLinesEdgeAtTheBP) {
    TOfkData ofk;
    ofk.SetBlockCount(1);
    Assign(*ofk.GetBlocks(0), *ramp.Ofk());
    // Width stations between B and A, and beyond B.
    ofk.FkInsert2(0, 0, -1, RampSta(22.5), false);
    ofk.FkInsert2(0, 0, -1, RampSta(5), false);
    ASSERT_TRUE(NoseMakeDmyOfk(nose, ofk, 0));
    // A: where the ramp's shoulder edge meets the main line's shoulder edge
    // (y = 4.5); B: the main line's shoulder edge at the BP (20, 4.5).
    // Both lie on y = 4.5, so the widened edge must too, between them.
    const double ax = (4.5 + 3 - 5.0 / std::cos(dir)) / 0.1;
    const TTeskOFK_AREA* a = ofk.GetAreaPtr(0, 0);
    int between = 0, beyond = 0;
    double wB = -1;
    for (int i = 0; i < a->FK.nn; ++i) {
        double x = 0, y = 0;
        EdgeAt(ofk, i, x, y);
        const double sta = ofk.GetFK_Sta(0, 0, i);
        if (x > 20 + 1e-6 && x < ax - 1e-6) {
            EXPECT_NEAR(y, 4.5, 1e-6) << "station " << sta;
            ++between;
        }
        if (std::fabs(x - 20) < 1e-6 || (x > 20 - 1e-3 && x < 20 + 1e-3)) {
            EXPECT_NEAR(y, 4.5, 1e-6);
            wB = ofk.GetFK_DD(0, 0, i, 1, 1);
        }
    }
    ASSERT_GT(wB, 1.5); // B's shoulder is wider than the ramp's own
    for (int i = 0; i < a->FK.nn; ++i) {
        double x = 0, y = 0;
        EdgeAt(ofk, i, x, y);
        if (x < 20 - 1e-3) {
            EXPECT_NEAR(ofk.GetFK_DD(0, 0, i, 1, 1), wB, 1e-9);
            ++beyond;
        }
    }
    EXPECT_GE(between, 1);
    EXPECT_GE(beyond, 2); // the first station and the one at 5
    // Past A the ramp keeps its own widths; the lane and the left side are
    // never touched.
    const int last = a->FK.nn - 1;
    EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, last, 1, 1), 1.5);
    for (int i = 0; i < a->FK.nn; ++i) {
        EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, i, 1, 0), 3.5);
        EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, i, 0, 1), 1.5);
    }
}

TEST_F(RoundBP, PreconditionsLeaveTheWidthsUnchanged) {
    struct Case {
        const char* what;
        void (*set)(TCNoseData&);
    };
    const Case cases[] = {
        {"taper mode", [](TCNoseData& n) { n.HeiData.Mode = 2; }},
        {"no BP rounding", [](TCNoseData& n) { n.HeiData.BPRound = 0; }},
        {"no main-line widths", [](TCNoseData& n) { n.SetOfkC(nullptr); }},
        {"no ramp widths", [](TCNoseData& n) { n.SetOfkR(nullptr); }},
        {"nose line not chosen", [](TCNoseData& n) { n.HeiData.IndexC = 0; }},
        {"nose line on the far side", [](TCNoseData& n) { n.HeiData.IndexC = 1; }},
    };
    for (const Case& c : cases) {
        Reset();
        c.set(nose);
        TOfkData ofk;
        ofk.SetBlockCount(1);
        Assign(*ofk.GetBlocks(0), *ramp.Ofk());
        const int n0 = ofk.GetAreaPtr(0, 0)->FK.nn;
        EXPECT_FALSE(NoseMakeDmyOfk(nose, ofk, 0)) << c.what;
        EXPECT_EQ(ofk.GetAreaPtr(0, 0)->FK.nn, n0) << c.what;
        EXPECT_DOUBLE_EQ(ofk.GetFK_DD(0, 0, 0, 1, 1), 1.5) << c.what;
    }
}

TEST_F(RoundBP, InitDmyOfkAnswersTheRoundedBlockThroughOfkR) {
    TTeskOFK_BLOCK* linked = nose.OfkR();
    ASSERT_TRUE(NoseInitDmyOfk(nose));
    EXPECT_TRUE(nose.IsDmyOfkR());
    EXPECT_EQ(nose.OfkR(), nose.DmyOfkR().GetBlocks(0));
    EXPECT_EQ(nose.DmyOfkC().BlockCount(), 1);
    nose.HeiData.BPRound = 0;
    EXPECT_FALSE(NoseInitDmyOfk(nose));
    EXPECT_EQ(nose.OfkR(), linked);
}

TEST_F(RoundBP, TheArrangementIsBuiltOnTheRoundedWidths) {
    ASSERT_TRUE(nose.MakeHeiData());
    ASSERT_TRUE(nose.IsDmyOfkR());
    EXPECT_EQ(nose.OfkR(), nose.DmyOfkR().GetBlocks(0));
    // R's right outer line (block 4) runs on the main line's shoulder edge
    // (y = 4.5) between the BP and where the edges meet (R's centre at x
    // 20.5 to 25.2).
    ASSERT_EQ(nose.HeiR->BlockCount(), 5);
    for (double x : {21.0, 22.5, 25.0}) {
        TTeskXYD p{};
        ASSERT_EQ(orvSyuXYD1(&rampSyu, nose.HeiR->GetBlocks(4), RampSta(x), &p), 0);
        EXPECT_NEAR(p.yy, 4.5, 1e-6) << x;
    }
    // A nose that does not round its BP keeps the linked widths.
    nose.HeiData.BPRound = 0;
    ASSERT_TRUE(nose.MakeHeiData());
    EXPECT_FALSE(nose.IsDmyOfkR());
    EXPECT_EQ(nose.OfkR(), ramp.Ofk());
}

} // namespace
