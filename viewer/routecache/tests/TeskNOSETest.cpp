#include "viewer/routecache/TeskNOSE.h"

#include "NoseFixture.h"
#include "alignment/Sorvan.h"
#include "core/base/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kel;
using kel::test::NoseFixture;

TEST(NoseData, LinksAndModeAreRequired) {
    NoseFixture f;
    f.nose.HeiData.Mode = 4;
    EXPECT_FALSE(f.nose.MakeHeiData());
    EXPECT_FALSE(f.nose.OkFlg);
    f.nose.HeiData.Mode = 1;
    f.nose.SyuR = nullptr;
    EXPECT_FALSE(f.nose.MakeHeiData());
    f.nose.SyuR = &f.syuR;
    EXPECT_TRUE(f.nose.MakeHeiData());
    EXPECT_TRUE(f.nose.OkFlg);
}

TEST(NoseData, PropertiesAndConversions) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    const TCNoseData& n = f.nose;
    // Without an EP the EP stations are the mid stations.
    EXPECT_DOUBLE_EQ(n.EpStaC(), (n.BpStaC() + n.NpStaC()) / 2);
    EXPECT_DOUBLE_EQ(n.EpStaR(), 50);
    EXPECT_EQ(n.SgnLC(), 1);
    EXPECT_EQ(n.SgnDR(), -1);
    EXPECT_NEAR(n.ZebraExtendStaC(), n.NpStaC() + 10, 1e-12);
    // BP and NP at one station: SgnLC 1, the extension limited to the end.
    f.nose.NoseOUT.dBpStaC = f.nose.NoseOUT.dNpStaC = 395;
    EXPECT_EQ(f.nose.SgnLC(), 1);
    EXPECT_DOUBLE_EQ(f.nose.ZebraExtendStaC(), 400);
    // Line numbers: nL 2, nR 3.
    struct {
        int line, block;
    } t[] = {{0, 2}, {1, 0}, {2, 1}, {3, 3}, {5, 5}, {6, -1}, {-1, -1}};
    for (auto& c : t) {
        EXPECT_EQ(TCNoseData::LineNoToBlock(c.line, 2, 3), c.block) << c.line;
        if (c.block >= 0) {
            EXPECT_EQ(TCNoseData::BlockToLineNo(c.block, 2), c.line);
        }
    }
    int side, elem;
    TCNoseData::BlockToSide(0, 2, side, elem);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(elem, 1);
    EXPECT_EQ(TCNoseData::SideElemToBlock(side, elem, 2), 0);
}

TEST(NoseData, DummyWidthLinkOnlyWhileFlagged) {
    NoseFixture f;
    TOfkData shared;
    TTeskOFK root{1, f.r.Ofk()};
    shared.SetShareData(&root);
    f.nose.DmyOfkR().Assign(shared);
    EXPECT_EQ(f.nose.OfkR(), f.r.Ofk());
    f.nose.SetIsDmyOfkR(true);
    EXPECT_EQ(f.nose.OfkR(), f.nose.DmyOfkR().GetBlocks(0));
    f.nose.SetIsDmyOfkR(false);
    EXPECT_EQ(f.nose.OfkR(), f.r.Ofk());
    f.nose.SetOfkR(nullptr);
    f.nose.SetIsDmyOfkR(true);
    EXPECT_EQ(f.nose.OfkR(), nullptr);
    shared.SetShareData(nullptr);
}

TEST(NoseArrange, ModeOneLinesAndRanges) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    const TNoseData& d = f.nose.DAT;
    // C: nL 2; the nose on the right: the outermost kind-16 line (block 5).
    EXPECT_EQ(d.lrFlgC, 1);
    EXPECT_EQ(d.lrFlgR, 0);
    EXPECT_EQ(d.IndexC, 5);
    EXPECT_EQ(f.nose.HeiData.IndexC, 5);
    // R: the outermost left line of kind 16 is block 0 (line number 1).
    EXPECT_EQ(d.IndexR, 0);
    EXPECT_EQ(f.nose.HeiData.IndexR, 1);
    // Left main-line lines lie on the far side of C's centre: no flags.
    EXPECT_FALSE(d.HeiFlgC[0]);
    EXPECT_FALSE(d.HeiFlgC[1]);
    EXPECT_TRUE(d.HeiFlgC[3]);
    EXPECT_FALSE(d.HeiFlgC[5]); // the nose line itself
    EXPECT_TRUE(d.HeiFlgC2[5]);
    // Every R line lies inside the nose line.
    for (int b = 0; b < 5; ++b)
        EXPECT_TRUE(d.HeiFlgR[b]) << b;
    // R's nose line starts where it crosses C's nose line.
    EXPECT_NEAR(d.HeiStaR[0][0], f.EdgeCrossR(), 1e-4);
    EXPECT_NEAR(d.HeiStaR[0][1], 100.001, 1e-9);
    // The outline: from the last surface line (block 4; HeiIdxC2 starts at
    // HeiIdxC's end on a right-hand nose) to the nose line, then the R lines
    // from first to last (FNpDistR negative).
    EXPECT_EQ(d.HeiIdxC[0], 2);
    EXPECT_EQ(d.HeiIdxC[1], 4);
    EXPECT_EQ(d.NoseNC, 2);
    EXPECT_EQ(d.NoseNR, 5);
    EXPECT_EQ(d.NoseFK[0].Index, 4);
    EXPECT_EQ(d.NoseFK[1].Index, 5);
    EXPECT_EQ(d.NoseFK[1].NoseLine, 1);
    EXPECT_EQ(d.NoseFK[2].Kind, 1);
    EXPECT_EQ(d.NoseFK[2].Index, 0);
    EXPECT_EQ(d.NoseFK[2].Awrtp, 1); // its own code (left line, b = 0)
    // Station-line order: C blocks up to the centre and flagged ones, the
    // marker, the R lines.
    ASSERT_EQ(d.Heinn, 6 + 1 + 5);
    EXPECT_EQ(d.HeiList[6].Kind, 1);
    EXPECT_EQ(d.HeiList[7].Kind, 2);
}

TEST(NoseArrange, TooManyLinesFailWithoutOverrun) {
    // 120 right components: more lines than the arrangement's arrays hold.
    NoseFixture f(1, 120);
    EXPECT_FALSE(f.nose.MakeHeiData());
    EXPECT_FALSE(f.nose.OkFlg);
    // 100 main-line lines fit the line arrays, but not the outline and the
    // station-line list together with the ramp lines.
    NoseFixture g(1, 97);
    EXPECT_FALSE(g.nose.MakeHeiData());
    EXPECT_FALSE(g.nose.OkFlg);
}

TEST(NoseArrange, AssignToRecalculatesTheCopy) {
    NoseFixture f;
    f.BreakLineOnC();
    ASSERT_TRUE(f.nose.MakeHeiData());
    ASSERT_TRUE(f.nose.DAT.OreFlg);
    TCNoseData copy;
    f.nose.AssignTo(copy);
    f.nose.AssignTo(copy); // again over a copy that holds a break line
    EXPECT_TRUE(copy.OkFlg);
    EXPECT_TRUE(copy.DAT.OreFlg);
    EXPECT_EQ(copy.DAT.NoseNN, f.nose.DAT.NoseNN);
    EXPECT_EQ(copy.DAT.NoseFK[copy.DAT.NoseNC].Kind, 2);
}

TEST(NoseHeights, WithoutRampRulesEveryPointIsTheMainSection) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    for (double s = 100; s <= 200; s += 7.5)
        for (double d = -5; d <= 12; d += 1.7) {
            double h = 0, hc = 0;
            f.nose.Calch(s, d, h);
            f.nose.CalcH_CL(s, d, hc);
            ASSERT_DOUBLE_EQ(h, hc) << s << " " << d;
        }
    // Independent check of the main section: grade 1 % from 10, cross-fall
    // -2 % on the right.
    double h = 0;
    f.nose.CalcH_CL(150, 5, h);
    EXPECT_NEAR(h, 10 + 1.5 - 0.1, 1e-9);
}

TEST(NoseHeights, RampRulesBreakLineAndNosePoint) {
    NoseFixture f;
    f.BreakLineOnC(); // ramp profile rules
    ASSERT_TRUE(f.nose.MakeHeiData());
    ASSERT_TRUE(f.nose.DAT.OreFlg);
    const TCNoseData& n = f.nose;
    // At the nose point zone 2 gives PH1D, which equals the main section there.
    double h = 0, hc = 0;
    f.nose.Calch(n.NpStaC(), n.NpDistC(), h);
    f.nose.CalcH_CL(n.NpStaC(), n.NpDistC(), hc);
    EXPECT_NEAR(h, f.nose.RmpHDat.PH1D, 1e-6);
    EXPECT_NEAR(h, hc, 1e-6);
    // Continuous across the break line: points of SyuO from both sides.
    TTeskSYU& o = f.nose.DAT.SyuO;
    for (double t = 0.2; t < 0.9; t += 0.2) {
        TTeskXYD p{};
        ASSERT_EQ(orvSyuXYD1(&o, nullptr, o.esta * t, &p), 0);
        double a = 0, b = 0;
        // C runs along X: station X, offset Y.
        f.nose.Calch(p.xc, p.yc - 1e-7, a);
        f.nose.Calch(p.xc, p.yc + 1e-7, b);
        EXPECT_NEAR(a, b, 1e-5) << t;
    }
}

TEST(NoseHeights, DebugTextBeyondTheTip) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    std::vector<std::string> seen;
    TDebugSink old = SetDebugSink([&](const std::string& s) { seen.push_back(s); });
    double h = 0;
    f.nose.Calch(f.nose.NpStaC(), f.nose.NpDistC() + 3, h);
    SetDebugSink(old);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Error(_Calch)");
}

TEST(NoseHeights, FacingStation) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    double cs = -1;
    EXPECT_TRUE(f.nose.CalcCSta(100, -1, cs));
    EXPECT_DOUBLE_EQ(cs, f.nose.NpStaC());
    EXPECT_FALSE(f.nose.CalcCSta(150, -1, cs));
    ASSERT_TRUE(f.nose.CalcCSta(50, -1, cs));
    // R's centre at station 50 projects on C at its X.
    EXPECT_NEAR(cs, 100 + 50 * std::cos(f.th), 1e-6);
}

TEST(NoseRampProfile, TypeZeroDefaultsAndRounding) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    TNOSEH h = f.nose.NoseH;
    h.Mode3 = 0;
    h.JsfPosi = 0;
    TRMPJSFDATA r{};
    ASSERT_EQ(CalcRmpJsfData(h, f.nose.NoseOUT, f.nose.SyuR, f.nose.OfkR(), f.nose.SyuC, f.nose.JsfC,
                             f.nose.OfkC(), r),
              0);
    EXPECT_EQ(h.JsfPosi, 2); // used as 2 and stored
    EXPECT_DOUBLE_EQ(r.PHBSta, 98);
    EXPECT_EQ(r.Ichi, 0);
    // A lies on C at X of R(100): its main-section height.
    double hc = 0;
    TTeskXYD a{};
    orvSyuXYD1(f.nose.SyuR, nullptr, 100, &a);
    f.nose.CalcH_CL(a.xc, a.yc, hc);
    EXPECT_NEAR(r.PHA, hc, 1e-6);
    h.DatFlg = 1;
    h.SKeta1 = h.SKeta2 = h.SKeta3 = h.SKeta4 = 3;
    ASSERT_EQ(CalcRmpJsfData(h, f.nose.NoseOUT, f.nose.SyuR, f.nose.OfkR(), f.nose.SyuC, f.nose.JsfC,
                             f.nose.OfkC(), r),
              0);
    EXPECT_NEAR(r.Ichi, 2, 1e-6);
    EXPECT_NEAR(r.clIchi, 0, 1e-6 + 1e-8);
    // Unknown type.
    h.Mode3 = 7;
    EXPECT_EQ(CalcRmpJsfData(h, f.nose.NoseOUT, f.nose.SyuR, f.nose.OfkR(), f.nose.SyuC, f.nose.JsfC,
                             f.nose.OfkC(), r),
              2001);
}

TEST(NoseRampProfile, TypeThreeOutsideRangeAndTypeOneLimits) {
    NoseFixture f;
    ASSERT_TRUE(f.nose.MakeHeiData());
    TNOSEH h = f.nose.NoseH;
    h.Mode3 = 3;
    h.OreLineIdx = 1;
    h.Sta[0] = 900; // outside BP..NP on C
    h.DD[0] = 6;
    TRMPJSFDATA r{};
    CalcRmpJsfData(h, f.nose.NoseOUT, f.nose.SyuR, f.nose.OfkR(), f.nose.SyuC, f.nose.JsfC, f.nose.OfkC(), r);
    EXPECT_DOUBLE_EQ(h.Sta[0], (f.nose.BpStaC() + f.nose.NpStaC()) / 2);
    h.Mode3 = 1;
    h.cFkIdx = 50;
    h.rFkIdx = 1;
    CalcRmpJsfData(h, f.nose.NoseOUT, f.nose.SyuR, f.nose.OfkR(), f.nose.SyuC, f.nose.JsfC, f.nose.OfkC(), r);
    EXPECT_EQ(h.cFkIdx, 5);
}

TEST(NoseRampProfile, ConnectCheck) {
    NoseFixture f;
    f.nose.NoseH.mode1 = 2;
    f.nose.NoseH.Mode3 = 0;
    ASSERT_TRUE(f.nose.MakeHeiData());
    TTeskJSF_DATA pts[2] = {};
    pts[0].sta = f.nose.RmpHDat.PHASta;
    pts[0].hyoko = f.nose.RmpHDat.PHA;
    pts[1].sta = 300;
    TTeskJSF_BLOCK b{};
    b.Data = pts;
    b.nn = 1;
    EXPECT_FALSE(f.nose.ChkConnectECPP(&b, 0, false));
    b.nn = 2;
    EXPECT_TRUE(f.nose.ChkConnectECPP(&b, 0, false));
    EXPECT_FALSE(f.nose.ChkConnectECPP(&b, 1, false));
    pts[0].hyoko += 0.01;
    EXPECT_FALSE(f.nose.ChkConnectECPP(&b, 0, false));
}

TEST(NoseArrange, TaperModeMakesTaperLinesOnlyWhereNoCrossing) {
    NoseFixture f(2);
    f.Taper(120, 150, 0, 2);
    ASSERT_TRUE(f.nose.MakeHeiData());
    const TNoseData& d = f.nose.DAT;
    EXPECT_TRUE(d.HeiFlg);
    // R's outer left line crosses C's nose line at C station ~180, inside
    // NP..TEP: no taper line. The inner left line crosses at ~145: outside,
    // so it gets one. The centre never has one.
    EXPECT_FALSE(d.HeiFlgT[0]);
    EXPECT_TRUE(d.HeiFlgT[1]);
    EXPECT_FALSE(d.HeiFlgT[2]);
    EXPECT_GE(d.HeiIdxT[0], 0);
    TTeskHEI_BLOCK* t = f.nose.HeiT->GetBlocks(1);
    ASSERT_EQ(int(t->NN), 2);
    // Offset of R's inner left line (1.0 left) from C at the BP.
    const double D = 6 - std::cos(f.th);
    EXPECT_NEAR(double(t->DATA[0].lsta1), 100, 1e-9);
    EXPECT_NEAR(double(t->DATA[0].d1), D, 1e-6);
    EXPECT_NEAR(double(t->DATA[1].d2), D + 2, 1e-6);
}

TEST(NoseArrange, BreakLineOfLinesThatDoNotMeet) {
    NoseFixture f;
    f.nose.NoseH.mode1 = 2;
    f.nose.NoseH.Mode3 = 1;
    f.nose.NoseH.cFkIdx = 1; // C's outer left line
    f.nose.NoseH.rFkIdx = 4; // R's outer right line
    ASSERT_TRUE(f.nose.MakeHeiData());
    EXPECT_FALSE(f.nose.DAT.OreFlg);
    for (int i = 0; i < f.nose.DAT.NoseNN; ++i)
        EXPECT_NE(f.nose.DAT.NoseFK[i].Kind, 2);
    // Every point falls back to the main-line section.
    double h = 0, hc = 0;
    f.nose.Calch(170, 8, h);
    f.nose.CalcH_CL(170, 8, hc);
    EXPECT_DOUBLE_EQ(h, hc);
}
