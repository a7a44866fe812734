// Single points of the station line across a nose: the point of one
// main-line, break-line, ramp or taper line at a main-line station with its
// nose height, the ramp station and centre-line height facing a main-line
// station, and the step-height additions of a ramp line.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "engine/values/ToleranceMath.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

int LeftCount(const TTeskOFK_BLOCK* Ofk, int area) {
    if (!Ofk || !Ofk->AREA || area < 0 || area >= Ofk->nn || !Ofk->AREA[area].FK.MstBlk)
        return 0;
    return std::max(0, int(Ofk->AREA[area].FK.MstBlk->DATA[0].nl));
}

// Lateral coordinate (right positive) of (x, y) in the frame of (ox, oy)
// and direction dir.
double Lateral(double ox, double oy, double dir, double x, double y) {
    return -(x - ox) * std::sin(dir) + (y - oy) * std::cos(dir);
}

bool InStored(const TNoseRange& r, double s) { return BetweenExact(s, r[0], r[1]); }

} // namespace

int TCNoseData::LeftCountC() const { return LeftCount(OfkC(), AreaIdx); }
int TCNoseData::LeftCountR() const { return LeftCount(OfkR(), RampAreaIndex()); }

// The break-line point facing main-line station Sta (A: C's centre-line
// point there): the nose point at the NP, else the crossing of C's normal
// with the break line.
bool TCNoseData::BreakPointAt(double, const TTeskXYD& A, bool atNp, double& x, double& y) {
    if (atNp) {
        x = NoseOUT.dNpX;
        y = NoseOUT.dNpY;
        return true;
    }
    if (!DAT.OreFlg)
        return false;
    TTeskXYD b{};
    if (!SyuLineCrossXYD(&DAT.SyuO, nullptr, DAT.OreSta, A.xc, A.yc, A.sc + M_PI / 2, 0, b))
        return false;
    x = b.xc;
    y = b.yc;
    return true;
}

bool TCNoseData::CalcRampMh(int nFk, double mh[2]) const {
    mh[0] = mh[1] = 0;
    const TTeskOFK_BLOCK* o = OfkR();
    const int area = RampAreaIndex();
    if (!o || !o->AREA || area < 0 || area >= o->nn || !o->AREA[area].FK.MstBlk)
        return false;
    const TTeskOFK_MST_BLOCK* m = o->AREA[area].FK.MstBlk;
    int side = -1, elem = 0;
    BlockToSide(nFk, std::max(0, int(m->DATA[0].nl)), side, elem);
    if (side < 0)
        return false;
    const TTeskOFK_MST_DATA& d = m->DATA[side];
    if (!d.mh || elem < 0 || elem >= d.nl)
        return false;
    mh[0] = mh[1] = d.mh[elem];
    if (elem + 1 < d.nl)
        mh[1] = d.mh[elem + 1];
    return std::fabs(mh[1] - mh[0]) > 1e-6;
}

bool TCNoseData::CalcRampMh(int nFk, double& mh1, double& mh2) const {
    double mh[2];
    const bool r = CalcRampMh(nFk, mh);
    mh1 = mh[0];
    mh2 = mh[1];
    return r;
}

bool TCNoseData::CalcStaLineCore2(double Sta, bool revFlg, int nAttr, int nIdx, TPointX& FkPnt, double& Fkds,
                                  double& Fkcs, double& Fkdh1, double& Fkdh2, double& Fkdd, double& ocC,
                                  double& ocR, bool bOreFlg, bool bMhFlg) {
    if (!SyuC || !SyuR || !HeiC || !HeiR || !HeiT)
        return false;
    TTeskXYD A{};
    if (orvSyuXYD1(SyuC, nullptr, Sta, &A) != 0)
        return false;
    ocC = ocR = 0;
    int kind;
    switch (nAttr) {
    case 0: kind = 0; break;
    case 1: kind = 2; break;
    case 2: kind = 1; break;
    case 3: kind = 3; break;
    default: return false;
    }
    const bool atNp = CompareTol6(Sta, NpStaC()) == 0;
    const bool inOre = DAT.OreFlg && InStored(DAT.OreStaC, Sta);
    const int nL = LeftCountC();
    const bool turn = DAT.lrFlgC == DAT.lrFlgR;
    auto farSide = [&](int i) { return DAT.lrFlgC == 0 ? i >= nL : i <= nL; };
    bool result = false;
    const int n = std::min<int>(DAT.Heinn, kNoseMaxLines);
    for (int t = 0; t < n; ++t) {
        const THeiListRec& e = DAT.HeiList[t];
        if (e.Kind != kind || (kind != 1 && e.Index != nIdx))
            continue;
        const int i = e.Index;
        TTeskXYD Q{};
        bool footC = false, rampAtNp = false, far = false;
        TTeskXYD F{};
        if (kind == 0) {
            far = farSide(i);
            if ((!revFlg && far) || !InStored(DAT.HeiStaC[i], Sta) || i >= HeiC->BlockCount() ||
                orvSyuXYD1(SyuC, HeiC->GetBlocks(i), Sta, &Q) != 0)
                return result;
        } else if (kind == 1) {
            double x = 0, y = 0;
            if (!BreakPointAt(Sta, A, atNp, x, y))
                return result;
            Q = A;
            Q.xc = Q.xx = x;
            Q.yc = Q.yy = y;
            Q.ss = A.sc;
        } else if (kind == 2) {
            if (i < 0 || i >= HeiR->BlockCount())
                return result;
            TTeskHEI_BLOCK* blk = HeiR->GetBlocks(i);
            if ((bOreFlg && inOre) || atNp) {
                double x = 0, y = 0;
                if (!BreakPointAt(Sta, A, atNp, x, y) || !SyuPerpXYD(SyuR, blk, DAT.HeiStaR[i], x, y, Q))
                    return result;
                if (!atNp)
                    footC = SyuPerpXYD(SyuC, nullptr, DAT.dNoseSta, Q.xx, Q.yy, F);
                rampAtNp = atNp;
            } else if (!SyuLineCrossXYD(SyuR, blk, DAT.HeiStaR[i], A.xc, A.yc, A.sc + M_PI / 2, 0, Q)) {
                return result;
            }
            if (turn) {
                Q.sc += M_PI;
                Q.ss += M_PI;
            }
        } else {
            if (i < 0 || i >= HeiT->BlockCount() || !InStored(DAT.HeiStaT[i], Sta) ||
                orvSyuXYD1(SyuC, HeiT->GetBlocks(i), Sta, &Q) != 0)
                return result;
        }
        double h1 = 0, h2 = 0, oc = 0, orr = 0;
        if (kind == 0 && far) {
            double hh[2] = {0, 0};
            if (OfkHeightAtBreakHH(SyuC, JsfC, OfkC(), Sta, i, hh))
                return result;
            h1 = hh[0];
            h2 = hh[1];
        } else if (rampAtNp) {
            double hh[2] = {0, 0};
            if (OfkHeightAtBreakHH(SyuR, JsfR, OfkR(), Q.sta, i, hh))
                return result;
            h1 = hh[0];
            h2 = hh[1];
            oc = NoseCrossFallAt(SyuC, OfkC(), NpStaC(), NpDistC() < 0);
            orr = NoseCrossFallAt(SyuR, OfkR(), NpStaR(), NpDistR() < 0);
        } else {
            double mh[2] = {0, 0};
            if (bMhFlg && (kind == 2 || kind == 3))
                CalcRampMh(i, mh);
            double s = Sta, dd = std::hypot(Q.xx - A.xc, Q.yy - A.yc);
            if (DAT.lrFlgC == 0)
                dd = -dd;
            if (footC) {
                s = F.sta;
                dd = F.dx;
            }
            TEval ev;
            Evaluate(s, dd, mh[0], mh[1], ev);
            h1 = ev.h1;
            h2 = ev.h2;
            oc = ev.occ;
            orr = ev.ocr;
        }
        FkPnt = TPointX(Q.xx, Q.yy, 0);
        Fkds = Q.ss;
        Fkcs = Q.sc;
        Fkdh1 = h1;
        Fkdh2 = h2;
        Fkdd = Lateral(A.xc, A.yc, A.sc, Q.xx, Q.yy);
        ocC = oc;
        ocR = orr;
        result = true;
    }
    return result;
}

bool TCNoseData::CalcStaLineCore(double Sta, bool revFlg, int nAttr, int nIdx, TPointX& FkPnt, double& Fkds,
                                 double& Fkcs, double& Fkdh1, double& Fkdh2, double& Fkdd, bool bOreFlg,
                                 bool bMhFlg) {
    double oc = 0, orr = 0;
    return CalcStaLineCore2(Sta, revFlg, nAttr, nIdx, FkPnt, Fkds, Fkcs, Fkdh1, Fkdh2, Fkdd, oc, orr, bOreFlg,
                            bMhFlg);
}

bool TCNoseData::CalcStaLine(double Sta, bool revFlg, int nAttr, int nIdx, TPointX& FkPnt, double& Fkds,
                             double& Fkdh, double& Fkdd, bool bOreFlg, bool bMhFlg) {
    double ss = 0, h2 = 0;
    return CalcStaLineCore(Sta, revFlg, nAttr, nIdx, FkPnt, ss, Fkds, Fkdh, h2, Fkdd, bOreFlg, bMhFlg);
}

bool TCNoseData::CalcStaLine(double Sta, bool revFlg, int nAttr, int nIdx, TPointX& FkPnt, double& Fkds,
                             double& Fkdh1, double& Fkdh2, double& Fkdd, bool bOreFlg) {
    double ss = 0;
    return CalcStaLineCore(Sta, revFlg, nAttr, nIdx, FkPnt, ss, Fkds, Fkdh1, Fkdh2, Fkdd, bOreFlg, true);
}

bool TCNoseData::CalcRampCL(double aStaC, double& aStaR, double& Fkdh) {
    if (!SyuC || !SyuR)
        return false;
    TTeskXYD A{};
    if (orvSyuXYD1(SyuC, nullptr, aStaC, &A) != 0)
        return false;
    const bool atNp = std::fabs(aStaC - NpStaC()) <= 1e-6;
    TNoseRange ramp;
    ramp[0] = std::min(BpStaR(), NpStaR()) - 5e-7;
    ramp[1] = std::max(BpStaR(), NpStaR()) + 5e-7;
    double hSta = aStaC;
    TTeskXYD R{};
    if ((DAT.OreFlg && InStored(DAT.OreStaC, aStaC)) || atNp) {
        double x = 0, y = 0;
        if (!BreakPointAt(aStaC, A, atNp, x, y) || !SyuPerpXYD(SyuR, nullptr, ramp, x, y, R))
            return false;
        TTeskXYD F{};
        if (!atNp && SyuPerpXYD(SyuC, nullptr, DAT.dNoseStaC, R.xc, R.yc, F))
            hSta = F.sta;
    } else if (!SyuLineCrossXYD(SyuR, nullptr, ramp, A.xc, A.yc, A.sc + M_PI / 2, 0, R)) {
        // The normal at the BP may just miss the ramp's first point: once
        // more a hair towards the EP.
        if (!SameSta6(aStaC, BpStaC()))
            return false;
        TTeskXYD A2{};
        const double s2 = aStaC + (BpStaC() < EpStaC() ? 1e-9 : -1e-9);
        if (orvSyuXYD1(SyuC, nullptr, s2, &A2) != 0 ||
            !SyuLineCrossXYD(SyuR, nullptr, ramp, A2.xc, A2.yc, A2.sc + M_PI / 2, 0, R))
            return false;
    }
    aStaR = R.sta;
    if (atNp) {
        Fkdh = RmpHDat.PHA;
        return true;
    }
    double d = std::hypot(R.xc - A.xc, R.yc - A.yc);
    if (DAT.lrFlgC == 0)
        d = -d;
    return Calch(hSta, d, Fkdh);
}

bool TCNoseData::CalcRampStaDh(double RSta, int nIdx, double& dh) {
    double cs = 0;
    if (!CalcCSta(RSta, nIdx, cs))
        return false;
    if (nIdx < 0) {
        double rs = 0;
        return CalcRampCL(cs, rs, dh);
    }
    TPointX p;
    double ds = 0, dd = 0;
    return CalcStaLine(cs, true, 1, nIdx, p, ds, dh, dd, true, true);
}

} // namespace kel
