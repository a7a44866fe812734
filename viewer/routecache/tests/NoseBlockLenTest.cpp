#include "NoseFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using kel::test::NoseFixture;

TEST(NoseBlockLen, LengthsAndWidthAdjustment) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    f.nose.NoseBlk.LenC = 3;
    f.nose.NoseBlk.BlkLenC = 2; // below the round length: raised to it
    f.nose.NoseBlk.bRR = 0;
    f.nose.HeiData.NPCL = 0;
    f.nose.CalcNoseBlockLen(f.nose.SyuC, f.c.Ofk(), false, false);
    EXPECT_EQ(f.nose.NoseBlk.wkACRoundLen[0], 0);
    EXPECT_EQ(f.nose.NoseBlk.wkACBlockLen[0], 0);
    f.nose.HeiData.NPCL = 0.5;
    f.nose.CalcNoseBlockLen(f.nose.SyuC, f.c.Ofk(), false, false);
    EXPECT_GE(f.nose.NoseBlk.wkACBlockLen[0], f.nose.NoseBlk.wkACRoundLen[0]);
    EXPECT_GT(f.nose.NoseBlk.wkACRoundLen[0], 0);

    // Width adjustment of C: the shoulder (element 2) reaches NPCL short of
    // the nose point at the NP station.
    TOfkData shared;
    TTeskOFK root{1, f.c.Ofk()};
    shared.SetShareData(&root);
    TOfkData own;
    own.Assign(shared);
    shared.SetShareData(nullptr);
    f.nose.NoseBlk.wkACRoundLen[0] = 10;
    f.nose.NoseBlk.wkACBlockLen[0] = 20;
    ASSERT_TRUE(f.nose.AddNoseTaperToOfk(own, 0, true, false));
    const double N = f.nose.NpStaC();
    int row = -1;
    for (int i = 0; i < own.GetFkCounts(0, 0); ++i)
        if (std::fabs(own.GetFK_Sta(0, 0, i) - N) < 1e-6)
            row = i;
    ASSERT_GE(row, 0);
    double edge = 0;
    for (int j = 0; j < 3; ++j)
        edge += own.GetFK_DD(0, 0, row, 1, j);
    EXPECT_NEAR(edge, std::fabs(f.nose.NpDistC()) - 0.5, 1e-9);
}
