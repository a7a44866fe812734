#pragma once
// Slope heads with regular tiers for the converter tests: tier i of side lr
// starts 5 + 10 i outside the centre at height 100 + i, its foot lies 3 m
// further out (noriW 3), its berm points 1 m apart beyond the foot (KW 1)
// and the next tier starts 7 m beyond the foot (kodanW 7).
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

namespace kel::test {

inline void SetRegularTiers(TNoriHead& h, int lr, int n) {
    h.Setdansuu(lr, n);
    const double s = lr == 0 ? -1 : 1;
    for (int i = 0; i < n; ++i) {
        TNoriData& d = *h.Getdata(lr, i);
        d = TNoriData{};
        d.noriY = s * (5 + 10 * i);
        d.noriX = 100 + i;
        d.kodanY = s * (8 + 10 * i);
        d.kodanX = 97 + i;
        d.noriH = 3;
        d.noriW = 3;
        d.kodanW = 7;
        for (int k = 0; k < 5; ++k) {
            d.KY[k] = s * (9 + k + 10 * i);
            d.KX[k] = 97 + i;
            d.KW[k] = 1;
        }
    }
}

inline TNoriHead& AddHead(TNorimen& n, double sta, int lr, int pata, int tiers, double margin = 0) {
    TNoriHead& h = n.AddNoriHead();
    h.Setsta(sta);
    h.SetPata(lr, pata);
    h.SetPata(1 - lr, 2);
    h.Setyoyuu(lr, margin);
    SetRegularTiers(h, lr, tiers);
    return h;
}

} // namespace kel::test
