#pragma once
// Nose settings shared by the nose tests and the nose benchmark.
#include "alignment/Sorvan.h"
#include "viewer/routecache/TeskNOSE.h"

namespace kel::test {

// The nose points on both centre lines at the NP stations, a nose block
// (round lengths 3, block lengths 8, far-end radius 0.5, 0.5 kept from the
// nose point) and the default zebra.
inline void SetNoseBlockAndZebra(TCNoseData& n) {
    TNOSE_OUT& o = n.NoseOUT;
    TTeskXYD c{}, r{};
    orvSyuXYD1(n.SyuC, nullptr, o.dNpStaC, &c);
    orvSyuXYD1(n.SyuR, nullptr, o.dNpStaR, &r);
    o.dNpXC = c.xc;
    o.dNpYC = c.yc;
    o.dNpXR = r.xc;
    o.dNpYR = r.yc;
    n.HeiData.NPCL = 0.5;
    n.NoseBlk.LenC = n.NoseBlk.LenR = 3;
    n.NoseBlk.BlkLenC = n.NoseBlk.BlkLenR = 8;
    n.NoseBlk.bRR = 0.5;
    n.Zebra.InitData();
}

} // namespace kel::test
