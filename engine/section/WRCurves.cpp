#include "engine/section/WRCurves.h"

#include "engine/roaddata/AraData.h"
#include "engine/section/WR60Data.h"

#include <cmath>

namespace kel {

std::vector<TCurveSlots> AnalyseCurveSlots(TARAData& Ara) {
    std::vector<TCurveSlots> out;
    const int nn = Ara.nn();
    if (nn < 2 || !Ara.Memory().data)
        return out;
    auto kind = [&](int e) { return static_cast<int>(Ara.GetCurveX(e)); };
    auto isExitKind = [](int k) {
        return k == TARAData::cxRA || k == TARAData::cxRAr1 || k == TARAData::cxrAR2;
    };
    const int last = nn - 2;
    if (isExitKind(kind(0))) {
        TCurveSlots c;
        c.SyuNo[1] = 0;
        c.SyuNo[2] = 0;
        c.KKFlg[1] = TARAData::cxR;
        c.KKFlg[2] = static_cast<std::uint8_t>(kind(0));
        c.RR = Ara.GetData(0)->sr;
        out.push_back(c);
    }
    for (int e = 0; e <= last; ++e) {
        const int k = kind(e);
        if (k == TARAData::cxLine || k == TARAData::cxR) {
            TCurveSlots c;
            c.SyuNo[1] = e;
            c.KKFlg[1] = static_cast<std::uint8_t>(k);
            c.RR = Ara.GetData(e)->sr;
            if (k == TARAData::cxR) {
                if (e > 0 && kind(e - 1) == TARAData::cxLine) {
                    c.KKFlg[0] = TARAData::cxLR;
                } else if (e > 0 && kind(e - 1) == TARAData::cxAR) {
                    c.SyuNo[0] = e - 1;
                    c.KKFlg[0] = TARAData::cxAR;
                }
                if (e < last) {
                    const int kn = kind(e + 1);
                    if (isExitKind(kn)) {
                        c.SyuNo[2] = e + 1;
                        c.KKFlg[2] = static_cast<std::uint8_t>(kn);
                    } else if (kn == TARAData::cxLine) {
                        c.KKFlg[2] = TARAData::cxRL;
                    } else if (kn == TARAData::cxR) {
                        c.KKFlg[2] = TARAData::cxRR;
                    }
                }
            }
            out.push_back(c);
        } else if (e < last && k == TARAData::cxAR && kind(e + 1) == TARAData::cxRA &&
                   Ara.GetData(e)->er == Ara.GetData(e + 1)->sr) {
            TCurveSlots c;
            c.KKFlg = {TARAData::cxAR, TARAData::cxR, TARAData::cxRA};
            c.SyuNo = {e, -1, e + 1};
            c.RR = Ara.GetData(e)->er;
            out.push_back(c);
        }
    }
    const int kl = kind(last);
    if (kl == TARAData::cxAR || kl == TARAData::cxRAr1 || kl == TARAData::cxrAR2) {
        TCurveSlots c;
        c.SyuNo[0] = last;
        c.SyuNo[1] = last;
        c.KKFlg[0] = static_cast<std::uint8_t>(kl);
        c.KKFlg[1] = TARAData::cxR;
        c.RR = Ara.GetData(last)->er;
        out.push_back(c);
    }
    return out;
}

std::vector<std::uint8_t> CombinedPatterns(const std::vector<std::array<std::uint8_t, 3>>& K) {
    const size_t n = K.size();
    std::vector<std::uint8_t> out(n, 0);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (K[i][2] == TARAData::cxRA && K[i + 1][0] == TARAData::cxAR)
            out[i] = TARAData::cxAA;
        else if (i + 2 < n && K[i][2] == TARAData::cxRL && K[i + 1][1] == TARAData::cxLine &&
                 K[i + 2][0] == TARAData::cxLR)
            out[i] = TARAData::cxRLR;
        else if (i + 2 < n && K[i][2] == TARAData::cxRA && K[i + 1][1] == TARAData::cxLine &&
                 K[i + 2][0] == TARAData::cxAR)
            out[i] = TARAData::cxALA;
    }
    return out;
}

void MarkNoseSlots(const TTeskWR60DATA& Main, TARAData& Ara,
                   const std::vector<std::array<std::int32_t, 3>>& SyuNo,
                   const std::vector<std::array<std::int32_t, 3>*>& Marks, const TNoseFound& Found) {
    const int n = static_cast<int>(SyuNo.size());
    const int nn = Ara.nn();
    auto staOf = [&](int e) { return e >= 0 && e < nn ? Ara.GetData(e)->sta : 0.0; };
    for (int se = 0; se < 2; ++se) {
        if (!Main.GetIsNose(se))
            continue;
        const double p = Main.GetNpSta(se);
        bool stop = false, done = false;
        for (int step = 0; step < n && !stop && !done; ++step) {
            const int rec = se == 0 ? step : n - 1 - step;
            for (int v = 0; v < 3 && !done; ++v) {
                const int slot = se == 0 ? v : 2 - v;
                std::int32_t& mark = (*Marks[static_cast<size_t>(rec)])[static_cast<size_t>(slot)];
                mark = 1;
                const int e = SyuNo[static_cast<size_t>(rec)][static_cast<size_t>(slot)];
                if (e < 0) {
                    if (stop)
                        mark = 0;
                    continue;
                }
                const bool holds = se == 0 ? p < staOf(e + 1) + 1e-8 : p > staOf(e) - 1e-8;
                if (!holds)
                    continue;
                if (!stop && v != 1) {
                    mark = 2;
                    Found(rec, se, slot == 0 ? 0 : 1, std::fabs(p - staOf(e)));
                    // This end is done; the other end's nose is marked all the same.
                    done = true;
                } else {
                    stop = true;
                }
            }
        }
    }
}

} // namespace kel
