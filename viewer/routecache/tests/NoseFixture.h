#pragma once
// A main line and a ramp leaving it to the right, with a nose between them.
#include "viewer/routecache/TeskNOSE.h"

#include "RoadFixture.h"
#include "alignment/Sorvan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kel::test {

// A main line C along X (0..400) and a straight ramp R leaving it to the
// right: R starts at (100, 6) and heads atan(0.1) off C's direction. C has
// two lanes left, two lanes and a shoulder right (edge at 9.5); R has a
// shoulder 1.0 and a lane 3.5 left (edge 4.5 left) and a lane and shoulder
// right.
struct NoseFixture {
    RoadFixture c{400, 10, 1};
    RoadFixture r{300, 11, 1};
    TTeskSYU syuR{};
    double th = std::atan(0.1);
    TCNoseData nose;

    // rampLeft false: the ramp has no components on its left (nose) side.
    explicit NoseFixture(int mode = 1, int nRightC = 3, bool rampLeft = true) {
        std::vector<Comp> right = {{1, 3.5, -2, 0}, {1, 3.5, -2, 0}, {16, 2.5, -2, 0}};
        while (int(right.size()) < nRightC)
            right.push_back({1, 0.1, -2, 0});
        c.AddArea(0, {{1, 3.5, -2, 0}, {1, 3.5, -2, 0}}, right);
        if (rampLeft)
            r.AddArea(0, {{16, 1.0, -2, 0}, {1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}, {16, 2.0, -2, 0}});
        else
            r.AddArea(0, {}, {{1, 3.5, -2, 0}, {16, 2.0, -2, 0}});
        MakeSyuFromElement(MakeSyuElement(100, 6, 100 + 300 * std::cos(th), 6 + 300 * std::sin(th), 0), syuR);
        nose.SyuC = c.Syu();
        nose.SyuR = &syuR;
        nose.JsfC = c.Jsf();
        nose.JsfR = r.Jsf();
        nose.SetOfkC(c.Ofk());
        nose.SetOfkR(r.Ofk());
        nose.HeiData.Mode = mode;
        nose.HeiData.IndexC = nose.HeiData.IndexCX = nose.HeiData.IndexR = nose.HeiData.IndexRX = -1;
        // Nose point at R station 100, 5.5 left of R.
        SetNosePoint(100, -5.5);
        TNOSE_OUT& o = nose.NoseOUT;
        o.dBpStaC = 100;
        o.dBpStaR = 0;
        o.dBpDist = 6;
    }
    ~NoseFixture() { FreeSyuRows(syuR); }

    void SetNosePoint(double rSta, double rOff) {
        TTeskXYD p{};
        ASSERT_EQ(orvSyuXYD2(&syuR, rSta, rOff, 0, &p), 0);
        TNOSE_OUT& o = nose.NoseOUT;
        o.dNpStaR = rSta;
        o.dNpDistR = rOff;
        o.dNpX = p.xx;
        o.dNpY = p.yy;
        o.dNpStaC = p.xx; // C runs along X from 0
        o.dNpDistC = p.yy;
    }
    // Taper height mode settings: taper from tbp to tep on C, its offset
    // growing by tepl - tbpl.
    void Taper(double tbp, double tep, double tbpl, double tepl) {
        nose.HeiData.TBP = tbp;
        nose.HeiData.TEP = tep;
        nose.HeiData.TBPL = tbpl;
        nose.HeiData.TEPL = tepl;
    }
    // Ramp profile rules with a break line of type 3 from C's point at
    // station 150, 6 right, to the nose point; the ramp's fall -2 %.
    void BreakLineOnC() {
        nose.NoseH.mode1 = 2;
        nose.NoseH.Mode3 = 3;
        nose.NoseH.OreLineIdx = 1;
        nose.NoseH.Sta[0] = 150;
        nose.NoseH.DD[0] = 6;
        nose.NoseH.Okk = -2;
    }
    // Offset of R's left edge from C is 9.5 (C's nose line) at this R station.
    double EdgeCrossR() const { return (3.5 + 4.5 * std::cos(th)) / std::sin(th); }
};

} // namespace kel::test
