// Nose heights: the surface height and cross-falls at a main-line station
// and offset inside a nose, in three zones (main-line section, between
// break line and ramp, nose edge), and the main-line station facing a ramp
// station.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "core/base/DebugOutput.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/OfkSingleData.h"

#include <cmath>
#include <vector>

namespace kel {

void MainSectionHeight(int, const TNOSEH*, TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                       double Sta, double D, double& DX, double& H, double& HD, double& Oc) {
    DX = H = HD = Oc = 0;
    double shift = 0;
    if (Ofk && orvOfk_shift(Ofk, Sta, &shift) == 0)
        D -= shift;
    double kh = 0, g = 0;
    orvSyuXYD3(Syu, Jsf, Sta, &kh, &H, &g);
    int nL = 0, nR = 0;
    if (Ofk && Ofk->AREA && Ofk->nn > 0) {
        const TTeskOFK_AREA& a = Ofk->AREA[OfkAreaIndexAt(Sta, Ofk)];
        if (a.FK.MstBlk) {
            nL = std::max(0, int(a.FK.MstBlk->DATA[0].nl));
            nR = std::max(0, int(a.FK.MstBlk->DATA[1].nl));
        }
    }
    DX = D;
    if (nL + nR == 0) {
        HD = H;
        return;
    }
    int side = D < 0 ? 0 : 1;
    if (side == 0 && nL == 0)
        side = 1;
    else if (side == 1 && nR == 0)
        side = 0;
    double ph = 0;
    if (orvOfk_ph(side, Ofk, Sta, &ph) == 0)
        D -= ph;
    DX = D;
    double k[6] = {};
    orvSyuXYD4(Syu, Ofk, Sta, k);
    Oc = side == 0 ? k[2] : k[3];
    HD = H + D * Oc / 100.0;
}

double NoseCrossFallAt(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, double Sta, bool Left) {
    double k[6] = {};
    orvSyuXYD4(Syu, Ofk, Sta, k);
    return Left ? k[2] : k[3];
}

void TCNoseData::Evaluate(double sta, double dd, double mh1, double mh2, TEval& e) {
    e = TEval{};
    TTeskXYD P{}, Q{};
    orvSyuXYD2(SyuC, sta, dd, 0, &P);
    orvSyuXYD1(SyuC, nullptr, sta, &Q);
    const double px = P.xx, py = P.yy;
    if (sta == NpStaC() && std::fabs(dd) > std::fabs(NpDistC()))
        DebugOutput("Error(_Calch)");
    bool tip = false;
    if (sta == NpStaC() && std::fabs(dd - NpDistC()) > 1e-8 && std::fabs(dd) > std::fabs(NpDistC())) {
        e.occ = NoseCrossFallAt(SyuC, OfkC(), NpStaC(), NpDistC() < 0);
        e.ocr = NoseCrossFallAt(SyuR, OfkR(), NpStaR(), NpDistR() < 0);
        tip = true;
    }
    int zone = 0;
    TTeskXYD F{}, Br{}, G{};
    if (isHiki() && StaInRange(DAT.dNoseSta, sta)) {
        const TTeskXYD& nr = DAT.NpXydR[1];
        if (OnSegment6(nr.xx, nr.yy, DAT.NpX, DAT.NpY, px, py)) {
            if (SyuPerpXYD(SyuR, nullptr, DAT.dNoseStaR, px, py, F))
                zone = 2;
        } else if (NoseH.Mode3 >= 1 && NoseH.Mode3 <= 3 && DAT.OreFlg) {
            TTeskXYD Bc{};
            if (SyuLineCrossXYD(&DAT.SyuO, nullptr, DAT.OreSta, Q.xc, Q.yc, Q.sc + M_PI / 2, 0, Bc) &&
                OnSegment6(Bc.xc, Bc.yc, Q.xc, Q.yc, px, py)) {
                zone = 0;
            } else if (SyuPerpXYD(SyuR, nullptr, DAT.OreStaR, px, py, F) &&
                       SyuLineCrossXYD(&DAT.SyuO, nullptr, DAT.OreSta, F.xc, F.yc, F.sc + M_PI / 2, 0, Br)) {
                // Without a foot of the break-line point on C the zone is the
                // main-line section: no record is read unset.
                if (SyuPerpXYD(SyuC, nullptr, DAT.dNoseStaC, Br.xc, Br.yc, G))
                    zone = 1;
            }
        }
    }
    if (zone == 0) {
        double dx, H, h, i;
        MainSectionHeight(0, &NoseH, SyuC, JsfC, OfkC(), sta, dd, dx, H, h, i);
        e.h1 = h + mh1;
        e.h2 = h + mh2;
        e.occ = i;
        e.ocr = RmpHDat.PHAOc;
    } else if (zone == 1) {
        double dx, H, hb, ib;
        MainSectionHeight(0, &NoseH, SyuC, JsfC, OfkC(), G.sta, G.dx, dx, H, hb, ib);
        const double f = nubHDaiked(RmpHDat.PHASta, RmpHDat.PHAOc, RmpHDat.PHCSta, RmpHDat.PHCOc, F.sta);
        const double d = std::hypot(Br.xc - px, Br.yc - py);
        const double h = FNpDistR() < 0 ? hb + d * f / 100.0 : hb - d * f / 100.0;
        e.h1 = h + mh1;
        e.h2 = h + mh2;
        if (!tip) {
            e.occ = ib;
            e.ocr = f;
        }
    } else {
        if (std::fabs(F.sta - NpStaR()) <= 1e-8 && std::fabs(F.dx - NpDistR()) <= 1e-8) {
            e.h1 = e.h2 = RmpHDat.PH1D;
        } else {
            double hh[2] = {0, 0};
            OfkHeightAtOffset(SyuR, JsfR, OfkR(), F.sta, F.dx, hh);
            e.h1 = hh[0];
            e.h2 = hh[1];
        }
        e.occ = NoseCrossFallAt(SyuC, OfkC(), NpStaC(), FNpDistC() < 0);
        e.ocr = NoseCrossFallAt(SyuR, OfkR(), F.sta, FNpDistR() < 0);
    }
}

bool TCNoseData::Calch(double sta, double dd, double& h) {
    TEval e;
    Evaluate(sta, dd, 0, 0, e);
    h = e.h1;
    return true;
}

bool TCNoseData::Calch(double sta, double dd, double mh1, double mh2, double& h1, double& h2) {
    TEval e;
    Evaluate(sta, dd, mh1, mh2, e);
    h1 = e.h1;
    h2 = e.h2;
    return true;
}

bool TCNoseData::CalcO(double sta, double dd, double& occ, double& ocr) {
    TEval e;
    Evaluate(sta, dd, 0, 0, e);
    occ = e.occ;
    ocr = e.ocr;
    return true;
}

bool TCNoseData::CalcH_CL(double sta, double dd, double& h) {
    double dx, H, i;
    MainSectionHeight(0, &NoseH, SyuC, JsfC, OfkC(), sta, dd, dx, H, h, i);
    return true;
}

bool TCNoseData::CalcCSta(double RSta, int nIdx, double& CSta) {
    if (!StaInRange(DAT.dNoseStaR, RSta))
        return false;
    if (std::fabs(RSta - NpStaR()) <= 0.5e-6) {
        CSta = NpStaC();
        return true;
    }
    TTeskHEI_BLOCK* blk = nullptr;
    if (nIdx >= 0) {
        if (nIdx >= HeiR->BlockCount())
            return false;
        blk = HeiR->GetBlocks(nIdx);
    }
    TTeskXYD P{};
    if (orvSyuXYD1(SyuR, blk, RSta, &P) != 0)
        return false;
    double px = P.xx, py = P.yy;
    if (DAT.OreFlg && StaInRange(DAT.OreStaR, RSta)) {
        TTeskXYD B{};
        if (!SyuLineCrossXYD(&DAT.SyuO, nullptr, DAT.OreSta, px, py, P.ss + M_PI / 2, 0, B))
            return false;
        px = B.xc;
        py = B.yc;
    }
    TTeskXYD foot{};
    if (!SyuPerpXYD(SyuC, nullptr, DAT.dNoseStaC, px, py, foot))
        return false;
    CSta = foot.sta;
    return true;
}

} // namespace kel
