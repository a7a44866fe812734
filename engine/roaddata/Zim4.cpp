// The railway IP record of one IP (or of a pair of IPs joined by a reverse
// curve) and the rows that have a railway IP table of their own.
#include "core/values/RowAccess.h"
#include "engine/controls/GdCellGrid.h"
#include "engine/roaddata/OrvIpList.h"
#include "platform/mathul/Mathul.h"

#include <cmath>
#include <cstring>

namespace kel {

void TIPList::zim4_set(const TTeskSYU* Syu, TAG_Zim4& Zim, int dataIdx, int AIpNoOffset) {
    std::memset(static_cast<void*>(&Zim), 0, sizeof(Zim));
    Zim.IpNoOffset = AIpNoOffset;
    if (!Syu || !Syu->data || Syu->nn <= 0 || dataIdx < 0 || dataIdx >= Count())
        return;
    TIpParam& item = *FList[size_t(dataIdx)];
    int sno = item.FDATA.sno;
    const int eno = item.FDATA.eno;
    int startFlags = item.FDATA.fl_hankou;
    const int endFlags = item.FDATA.fl_hankou;
    std::vector<double> angles;
    const bool pair = item.FTypes.Has(ipRev1Comb) && item.FPrevItem;
    if (item.FTypes.Has(ipCompound)) {
        Zim.IsCompound = true;
        for (const auto& s : item.FSIP)
            angles.push_back(s.ia);
    } else if (pair) {
        Zim.IsReverse = true;
        sno = item.FPrevItem->FDATA.sno;
        startFlags = item.FPrevItem->FDATA.fl_hankou;
        angles = {item.FPrevItem->FDATA.ia, item.FDATA.ia};
    } else {
        angles = {item.FDATA.ia};
    }
    Zim.irr = std::max(std::abs(item.FDATA.type1) / 10, 1);
    if (item.FDATA.type1 == 0)
        return;
    int i = 0;
    size_t angle = 0;
    auto nextAngle = [&]() {
        const double a = angles.empty() ? 0 : angles[std::min(angle, angles.size() - 1)];
        ++angle;
        return a;
    };
    for (int j = sno; j < eno && i < kMaxSubIps; ++j) {
        const TTeskSYU_DATA& e = GetSyuDataRow(j, *Syu);
        const int k = e.curve;
        const double a = std::fabs(e.para), u = std::fabs(e.len), sr = e.sr, er = e.er;
        if (k == 2) {
            Zim.drr[i] = sr;
            Zim.dccl[i] = u;
            Zim.ia[i] = nextAngle();
            ++i;
            continue;
        }
        if (k == 1 || a == 0)
            continue;
        if (j == sno && !(startFlags & 1) && sr != 0) {
            Zim.drr[i] = sr;
            if (++i >= kMaxSubIps)
                break;
        }
        if (j > sno && sr != 0) {
            const TTeskSYU_DATA& p = GetSyuDataRow(j - 1, *Syu);
            if (p.er == sr && p.para != 0 && e.para != 0) {
                Zim.drr[i] = sr;
                if (++i >= kMaxSubIps)
                    break;
            }
        }
        const TCurveParam& c = FCurveParams[size_t(j)];
        if (!c.IsReveseCurve) {
            Zim.dx[i] = std::fabs(c.X);
            Zim.dy[i] = std::fabs(c.Y);
            Zim.dsi[i] = std::fabs(nubNormShiftRadd(c.Tau));
            Zim.dxa[i] = std::fabs(c.Xm);
            Zim.df[i] = std::fabs(c.DR);
            Zim.dtcl[i] = u;
        } else {
            const bool rangeFirst = j == sno, rangeLast = j == eno - 1;
            const bool prevComb = pair && item.FPrevItem->FTypes.Has(ipRev1Comb);
            const bool whole =
                pair && !(rangeFirst && prevComb) && !(rangeLast && item.FTypes.Has(ipRev2Comb));
            auto part = [&](int idx) {
                Zim.dtcl[i] = c.rvTCL[idx];
                Zim.IsDivRev[i] = true;
                Zim.dx[i] = std::fabs(c.rvX[idx]);
                Zim.dy[i] = std::fabs(c.rvY[idx]);
                Zim.dsi[i] = std::fabs(nubNormShiftRadd(c.rvTau[idx]));
                Zim.dxa[i] = std::fabs(c.rvXm[idx]);
                Zim.df[i] = std::fabs(c.rvDR[idx]);
            };
            if (whole) {
                Zim.dx[i] = std::fabs(c.X1);
                Zim.dy[i] = std::fabs(c.Y1);
                Zim.dsi[i] = std::fabs(nubNormShiftRadd(c.Tau1));
                Zim.dxa[i] = std::fabs(c.Xm1);
                Zim.df[i] = std::fabs(c.DR1);
                Zim.phi[i] = std::fabs(nubNormShiftRadd(c.Phi1));
                Zim.dx2[i] = std::fabs(c.X2);
                Zim.dy2[i] = std::fabs(c.Y2);
                Zim.dxa2[i] = std::fabs(c.Xm2);
                Zim.df2[i] = std::fabs(c.DR2);
                Zim.phi2[i] = std::fabs(nubNormShiftRadd(c.Phi2));
                Zim.dtcl[i] = u;
            } else if ((pair && rangeFirst) || (!pair && rangeFirst && item.FTypes.Has(ipRev1))) {
                part(1);
            } else if ((pair && rangeLast) || (!pair && rangeLast && item.FTypes.Has(ipRev2))) {
                part(0);
            } else {
                Zim.IsDivRev[i] = false;
                Zim.dtcl[i] = 0;
            }
        }
        Zim.dal[i] = Syu->curve == 4 ? nubCloLtoAd(u, sr, er) : a;
        if (j == eno - 1 && !(endFlags & 2) && er != 0) {
            Zim.drr[i] = er;
            ++i;
        }
    }
    Zim.irr = i;
}

void TIPList::zim4_GetIdxList(std::vector<int>& IdxList) {
    IdxList.clear();
    TGdCellGrid scratch;
    for (int n = 0; n < Count(); ++n) {
        TIpTypes t;
        if (FList[size_t(n)]->FTypes.Has(ipRev1Comb))
            t.Add(ipRev1Comb);
        if (FList[size_t(n)]->FTypes.Has(ipRev2Comb))
            t.Add(ipRev2Comb);
        TIpTypes only2;
        only2.Add(ipRev2Comb);
        if (t == only2)
            continue;
        if (FList[size_t(n)]->MakeIpFigRR(scratch))
            IdxList.push_back(n);
    }
}

} // namespace kel
