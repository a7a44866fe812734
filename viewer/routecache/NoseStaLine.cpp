// Single points of the station line across a nose: the point of one
// main-line, break-line, ramp or taper line at a main-line station with its
// nose height, the ramp station and centre-line height facing a main-line
// station, and the step-height additions of a ramp line.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "core/values/ToleranceMath.h"
#include "viewer/routecache/A20Data.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

bool InStored(const TNoseRange& r, double s) {
    return BetweenExact(s, r[0], r[1]);
}

} // namespace

int TCNoseData::LeftCountC() const {
    return LeftCount(OfkC(), AreaIdx);
}
int TCNoseData::LeftCountR() const {
    return LeftCount(OfkR(), RampAreaIndex());
}

// The break-line point facing main-line station Sta (A: C's centre-line
// point there): the nose point at the NP, else the crossing of C's normal
// with the break line.
bool TCNoseData::BreakPointAt(const TTeskXYD& A, bool atNp, double& x, double& y) {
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

// The point of one station-line entry at main-line station Sta (A: C's
// alignment point there) with its direction; for a ramp line in the
// break-line case also its foot F on C (footC) when not at the NP.
bool TCNoseData::EntryPoint(const THeiListRec& e, double Sta, const TTeskXYD& A, bool atNp, bool useBreak,
                            TTeskXYD& Q, bool& footC, TTeskXYD& F) {
    const int i = e.Index;
    footC = false;
    Q = TTeskXYD{};
    switch (e.Kind) {
    case 0:
        return i >= 0 && i < HeiC->BlockCount() && InStored(DAT.HeiStaC[i], Sta) &&
               orvSyuXYD1(SyuC, HeiC->GetBlocks(i), Sta, &Q) == 0;
    case 1: {
        double x = 0, y = 0;
        if (!BreakPointAt(A, atNp, x, y))
            return false;
        Q = A;
        Q.xc = Q.xx = x;
        Q.yc = Q.yy = y;
        Q.ss = A.sc;
        return true;
    }
    case 2: {
        if (i < 0 || i >= HeiR->BlockCount())
            return false;
        TTeskHEI_BLOCK* blk = HeiR->GetBlocks(i);
        if (useBreak || atNp) {
            double x = 0, y = 0;
            if (!BreakPointAt(A, atNp, x, y) || !SyuPerpXYD(SyuR, blk, DAT.HeiStaR[i], x, y, Q))
                return false;
            if (!atNp)
                footC = SyuPerpXYD(SyuC, nullptr, DAT.dNoseSta, Q.xx, Q.yy, F);
        } else if (!SyuLineCrossXYD(SyuR, blk, DAT.HeiStaR[i], A.xc, A.yc, A.sc + M_PI / 2, 0, Q)) {
            return false;
        }
        if (DAT.lrFlgC == DAT.lrFlgR) {
            Q.sc += M_PI;
            Q.ss += M_PI;
        }
        return true;
    }
    case 3:
        return i >= 0 && i < HeiT->BlockCount() && InStored(DAT.HeiStaT[i], Sta) &&
               orvSyuXYD1(SyuC, HeiT->GetBlocks(i), Sta, &Q) == 0;
    default:
        return false;
    }
}

// Heights (and cross-falls) of an entry's point: the main line's own
// section on its far side, the ramp's own section at the NP, else the nose
// height at (s, dd) with the step additions of ramp and taper lines.
bool TCNoseData::EntryHeights(const THeiListRec& e, bool far, bool atNp, const TTeskXYD& Q, double s,
                              double dd, bool mhFlg, double& h1, double& h2, double& oc, double& orr) {
    const int i = e.Index;
    oc = orr = 0;
    double hh[2] = {0, 0};
    if (e.Kind == 0 && far) {
        if (OfkHeightAtBreakHH(SyuC, JsfC, OfkC(), s, i, hh))
            return false;
    } else if (e.Kind == 2 && atNp) {
        if (OfkHeightAtBreakHH(SyuR, JsfR, OfkR(), Q.sta, i, hh))
            return false;
        oc = NoseCrossFallAt(SyuC, OfkC(), NpStaC(), NpDistC() < 0);
        orr = NoseCrossFallAt(SyuR, OfkR(), NpStaR(), NpDistR() < 0);
    } else {
        double mh[2] = {0, 0};
        if (mhFlg && (e.Kind == 2 || e.Kind == 3))
            CalcRampMh(i, mh);
        TEval ev;
        Evaluate(s, dd, mh[0], mh[1], ev);
        hh[0] = ev.h1;
        hh[1] = ev.h2;
        oc = ev.occ;
        orr = ev.ocr;
    }
    h1 = hh[0];
    h2 = hh[1];
    return true;
}

bool TCNoseData::FarSideOfC(int i) const {
    const int nL = LeftCountC();
    return DAT.lrFlgC == 0 ? i >= nL : i <= nL;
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
    static constexpr int kKindOfAttr[4] = {0, 2, 1, 3};
    if (nAttr < 0 || nAttr > 3)
        return false;
    const int kind = kKindOfAttr[nAttr];
    const bool atNp = CompareTol6(Sta, NpStaC()) == 0;
    const bool inOre = DAT.OreFlg && InStored(DAT.OreStaC, Sta);
    bool result = false;
    const int n = std::min<int>(DAT.Heinn, kNoseMaxLines);
    for (int t = 0; t < n; ++t) {
        const THeiListRec& e = DAT.HeiList[t];
        if (e.Kind != kind || (kind != 1 && e.Index != nIdx))
            continue;
        const bool far = kind == 0 && FarSideOfC(e.Index);
        TTeskXYD Q{}, F{};
        bool footC = false;
        if ((!revFlg && far) || !EntryPoint(e, Sta, A, atNp, bOreFlg && inOre, Q, footC, F))
            return result;
        double s = Sta, dd = std::hypot(Q.xx - A.xc, Q.yy - A.yc);
        if (DAT.lrFlgC == 0)
            dd = -dd;
        if (footC) {
            s = F.sta;
            dd = F.dx;
        }
        double h1 = 0, h2 = 0, oc = 0, orr = 0;
        if (!EntryHeights(e, far, atNp, Q, s, dd, bMhFlg, h1, h2, oc, orr))
            return result;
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

bool TCNoseData::MakeStaLine(TA20StaLineData& LineData, double Sta, bool revFlg, bool OreFlg) {
    if (!SyuC || !SyuR || !HeiC || !HeiR || !HeiT || HeiC->BlockCount() < 1 || HeiR->BlockCount() < 1)
        return false;
    const int nL = LeftCountC(), nC = HeiC->BlockCount();
    if (nL >= nC)
        return false;
    // The centre point on the width centre line and the far-side point.
    TTeskXYD P{}, far{}, A{};
    if (orvSyuXYD1(SyuC, HeiC->GetBlocks(nL), Sta, &P) != 0)
        return false;
    LineData.SetData(0, TPointD(P.xx, P.yy), P.ss);
    const int farBlk = revFlg ? (DAT.lrFlgC == 1 ? 0 : nC - 1) : nL;
    if (orvSyuXYD1(SyuC, HeiC->GetBlocks(farBlk), Sta, &far) != 0)
        return false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LineData.SetData(DAT.lrFlgC == 1 ? -1 : 1, TPointD(far.xx, far.yy), nan);
    if (orvSyuXYD1(SyuC, nullptr, Sta, &A) != 0)
        return false;
    // The nose-side end points.
    TTeskHEI_BLOCK* Rb = HeiR->GetBlocks(NpDistR() < 0 ? HeiR->BlockCount() - 1 : 0);
    const int j2 = DAT.lrFlgC == 1 ? 2 : -2, j3 = DAT.lrFlgC == 1 ? 3 : -3;
    const double nx = NoseOUT.dNpX, ny = NoseOUT.dNpY;
    TTeskXYD x{}, y{};
    if (Sta == NpStaC()) {
        LineData.SetData(j2, TPointD(nx, ny), nan);
        const TNoseRange r =
            BpStaR() < NpStaR() ? SortRange(BpStaR(), NpStaR() + 1) : SortRange(NpStaR() - 1, BpStaR());
        if (SyuPerpXYD(SyuR, Rb, r, nx, ny, x))
            LineData.SetData(j3, TPointD(x.xx, x.yy), nan);
    } else if (OreFlg && DAT.OreFlg && BetweenExact(Sta, DAT.OreStaC[0], DAT.OreStaC[1])) {
        if (SyuLineCrossXYD(&DAT.SyuO, nullptr, DAT.OreSta, A.xc, A.yc, A.sc + M_PI / 2, 0, x)) {
            LineData.SetData(j2, TPointD(x.xc, x.yc), nan);
            if (SyuPerpXYD(SyuR, Rb, DAT.dNoseStaR, x.xc, x.yc, y))
                LineData.SetData(j3, TPointD(y.xx, y.yy), nan);
        }
    } else if (DAT.HeiFlg && BetweenExact(Sta, DAT.dTpSta[0], DAT.dTpSta[1])) {
        const int tb = DAT.lrFlgR == 1 ? 0 : HeiT->BlockCount() - 1;
        if (tb >= 0 && orvSyuXYD1(SyuC, HeiT->GetBlocks(tb), Sta, &x) == 0)
            LineData.SetData(j3, TPointD(x.xx, x.yy), nan);
    } else if (SyuLineCrossXYD(SyuR, Rb, DAT.dNoseStaR, A.xc, A.yc, A.sc + M_PI / 2, 0, x)) {
        LineData.SetData(j3, TPointD(x.xx, x.yy), nan);
    }
    // Every entry of the station-line order.
    const bool atNp = Sta == NpStaC();
    const bool inOre = DAT.OreFlg && BetweenExact(Sta, DAT.OreStaC[0], DAT.OreStaC[1]);
    const int nLR = LeftCountR();
    bool rampCentre = false;
    const int n = std::min<int>(DAT.Heinn, kNoseMaxLines);
    for (int t = 0; t < n; ++t) {
        THeiListRec& e = DAT.HeiList[t];
        e.Flg = 0;
        const bool farC = e.Kind == 0 && FarSideOfC(e.Index);
        if (e.Kind == 0 && !revFlg && farC)
            continue;
        TTeskXYD Q{}, F{};
        bool footC = false;
        if (!EntryPoint(e, Sta, A, atNp, inOre, Q, footC, F))
            continue;
        double d = std::hypot(Q.xx - P.xx, Q.yy - P.yy);
        if (DAT.lrFlgC == 0)
            d = -d;
        const double s = footC ? F.sta : Sta, dd = footC ? F.dx : d;
        double h1 = 0, h2 = 0, oc = 0, orr = 0;
        if (!EntryHeights(e, farC, atNp, Q, s, dd, true, h1, h2, oc, orr))
            continue;
        if (e.Kind == 2 && e.Index == nLR)
            rampCentre = true;
        const int i = e.Index;
        const std::int32_t own = e.Kind == 0                    ? DAT.AWRTPC[i]
                                 : (e.Kind == 2 || e.Kind == 3) ? DAT.AWRTPR[i]
                                                                : 0;
        std::int32_t a = e.Kind == 0 ? DAT.AWRTPC[i] : e.Kind == 2 ? DAT.AWRTPR[i] : 0;
        if (own == 64)
            a = 64;
        e.Flg = 100;
        double* v = DAT.HeiXYSZA[t].v;
        v[0] = Q.xx;
        v[1] = Q.yy;
        v[2] = Q.sc;
        v[3] = h1;
        v[4] = a;
        v[5] = Lateral(P.xx, P.yy, P.sc, Q.xx, Q.yy);
    }
    TA20PointBlock& pb = LineData.FPointData;
    if (revFlg || DAT.lrFlgC == 0)
        pb.ClearPoint(0);
    if (revFlg || DAT.lrFlgC == 1)
        pb.ClearPoint(1);
    const int centre = DAT.lrFlgC == 1 ? nL : nC - 1 - nL; // entries before C's centre line
    auto add = [&](int t, int side) {
        const THeiListRec& e = DAT.HeiList[t];
        if (e.Flg != 100)
            return;
        const double* v = DAT.HeiXYSZA[t].v;
        static constexpr int kLnoBase[4] = {100, 200, 300, 400};
        const int base = e.Kind >= 0 && e.Kind <= 3 ? kLnoBase[e.Kind] : 0;
        pb.AddPoint(side, TPointX(v[0], v[1], v[3]), v[2], v[5], std::int32_t(std::trunc(v[4])),
                    base + e.Index);
    };
    const int nearSide = DAT.lrFlgC == 1 ? 1 : 0, farSide = 1 - nearSide;
    for (int t = std::min(centre, n) - 1; t >= 0; --t)
        add(t, farSide);
    for (int t = centre + 1; t < n; ++t)
        add(t, nearSide);
    pb.FClPoint.FPointX = TPointX(P.xx, P.yy, 0);
    pb.FClPoint.FSS = P.ss;
    if (!rampCentre && nLR >= 0 && nLR < HeiR->BlockCount()) {
        TTeskXYD c{};
        if (SyuLineCrossXYD(SyuR, HeiR->GetBlocks(nLR), DAT.dNoseStaR, A.xc, A.yc, A.sc + M_PI / 2, 0, c)) {
            double d = std::hypot(c.xx - P.xx, c.yy - P.yy);
            if (DAT.lrFlgC == 0)
                d = -d;
            double h = 0;
            Calch(Sta, d, h);
            const double dir = DAT.lrFlgC == DAT.lrFlgR ? c.sc + M_PI : c.sc;
            pb.InsertPoint(DAT.lrFlgC, TPointX(c.xx, c.yy, h), dir, d, 0, 0);
        }
    }
    return true;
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
        if (!BreakPointAt(A, atNp, x, y) || !SyuPerpXYD(SyuR, nullptr, ramp, x, y, R))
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
