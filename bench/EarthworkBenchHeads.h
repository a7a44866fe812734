#pragma once
// The slope head the earthwork benchmarks build at every section: five cut
// tiers (slope 1.0 over 2 m, berms of 1.5 m at 5 %) from the road edge at
// 6 m on its side.
#include "viewer/earthwork/AONrHead.h"

namespace kel::earthbench {

inline void SetFiveCutTiers(TAONrHeadData& h, int lr) {
    TAOEarth& e = h.Nori();
    e.InitData(mkKiri);
    e.SetIsHogo(false);
    TAOERSlpList& t = e.ERSlpList();
    t.Clear();
    for (int i = 0; i < 5; ++i) {
        TAOERSlpData& d = t.GetItems(t.Add());
        d.InitData(mkKiri);
        d.Data()->nSlp = 1.0;
        d.Data()->nHeight = 2.0;
        d.Data()->kWidth = 1.5;
        d.Data()->kSlp = 5;
    }
    e.CalcNrEdge(TPointX(lr == 0 ? -6 : 6, 0, 0), 0, 0, lr);
}

} // namespace kel::earthbench
