// The nose block: the island at the tip of a nose, outlined along the edge
// lines of the main line and the ramp from the nose point over the block
// lengths, with rounded far ends and a tip arc about the nose point, its
// points lifted onto the road surfaces.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/roaddata/Tesksk20.h"
#include "engine/section/OfkRecords.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

bool NearPoint2D(const TPointX& a, const TPointX& b, double tol) {
    return std::fabs(a.dX - b.dX) <= tol && std::fabs(a.dY - b.dY) <= tol;
}

bool HasPoints(const TTeskSYU* s) {
    return s && s->data && s->nn > 0;
}

// Stations of the edge walk: alignment element points, profile points,
// width stations, pitch stations and the other stations of the rounding.
constexpr std::uint16_t kEdgeWalkKinds =
    (1u << sfSyu) | (1u << sfJsf) | (1u << sfOfk) | (1u << sfPit) | (1u << sfHoka);
static_assert(kEdgeWalkKinds == 5409);

} // namespace

bool TCNoseData::Computable() const {
    return OfkC() && OfkR() && HeiC && HeiC->BlockCount() > 0 && HeiR && HeiR->BlockCount() > 0 &&
           HasPoints(SyuC) && HasPoints(SyuR);
}

void TCNoseData::NoseEdgeWalk(bool Hogo, TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* W, int sgn,
                              int lr, int area, int noseLine, double A1, double A2,
                              TMakePolyline& out) const {
    const double lo = std::min(A1, A2), hi = std::max(A1, A2);
    if (lo < std::min(double(Syu->ssta), double(Syu->esta)) ||
        hi > std::max(double(Syu->ssta), double(Syu->esta)))
        return;
    int e = -1;
    const int E = NoseOuterLineIndex(W, Hogo, lr, noseLine, 32, area, e);
    // Only the edge line is walked: that one line converted.
    std::unique_ptr<THeiData> lines = MakeOfkHeiLine(Syu, W, area, E);
    if (E < 0 || lines->BlockCount() != 1)
        return;
    TStaList stations;
    TCSk20SyuRound round(stations);
    round.SyuPit().Init(1);
    round.SetSyu(Syu);
    round.SetJsf(Jsf);
    round.SetOfkB(W);
    TSk20StaFlgs kinds;
    kinds.Bits = kEdgeWalkKinds;
    round.SetStaFlgs(kinds);
    round.MakeList(lo, hi);
    const int n = stations.Count();
    const double bRR = NoseBlk.bRR;
    for (int i = 0; i < n; ++i) {
        const double t = stations[i];
        TTeskXYD p{};
        if (orvSyuXYD1(Syu, lines->GetBlocks(0), t, &p) != 0)
            continue;
        TOfkSingleData rec;
        MakeOfkSingleData(rec, Syu, Jsf, W, t);
        double hh[2] = {0, 0};
        rec.orvOfk_hh2(E, hh);
        const double z = hh[0];
        const bool farEnd = sgn < 0 ? i == 0 : i == n - 1;
        if (!farEnd || bRR == 0) {
            out.AddPoint(p.xx, p.yy, z);
            continue;
        }
        // The far-end rounding: an arc of radius bRR whose centre lies bRR
        // outside the edge point, turning from the edge outwards.
        const double d = p.sc, side = lr == 1 ? 1.0 : -1.0;
        const double cx = p.xx + side * bRR * std::cos(d + M_PI / 2);
        const double cy = p.yy + side * bRR * std::sin(d + M_PI / 2);
        double a1 = lr == 1 ? d - M_PI / 2 : d + M_PI / 2, a2 = d;
        if (sgn < 0) {
            a1 += M_PI;
            a2 += M_PI;
        }
        if ((sgn < 0) == (lr == 1))
            std::swap(a1, a2);
        TMakePolyline arc;
        arc.ArcToPolyLine(cx, cy, bRR, a1, a2);
        if (lr == 0)
            arc.Reverse();
        for (int j = 0; j < arc.Count(); ++j)
            out.AddPoint(arc[j].dX, arc[j].dY, z);
    }
    if (sgn < 0)
        out.Reverse();
}

bool TCNoseData::MakeNoseBlk(bool bHogoInclude, TMakePolyline& APolyC, TMakePolyline& APolyR,
                             TMakePolyline& APolyNp, TPointX& dNosePnt, bool AdjustBlkOffset) {
    if (!Computable())
        return false;
    APolyC.Clear();
    APolyR.Clear();
    APolyNp.Clear();
    double h = 0;
    CalcH_CL(NpStaC(), NpDistC(), h);
    dNosePnt = TPointX(NoseOUT.dNpX, NoseOUT.dNpY, h);
    if (AdjustBlkOffset) {
        CalcNoseBlockLen(SyuC, OfkC(), bHogoInclude, false);
        CalcNoseBlockLen(SyuR, OfkR(), bHogoInclude, true);
    }
    auto side = [&](bool ramp, TMakePolyline& out) {
        double round = 0, len = 0;
        if (!NoseBlk.GetBlockLen(ramp ? 1 : 0, round, len))
            return;
        TTeskOFK_BLOCK* ofk = ramp ? OfkR() : OfkC();
        const int sgn = ramp ? SgnLR() : SgnLC();
        int area = ramp ? 0 : OfkAreaIndexAt(NpStaC(), ofk);
        if (sgn < 0) {
            round = -round;
            len = -len;
            if (ramp)
                area = std::max(0, int(ofk->nn) - 1);
        }
        const int lr = ramp ? DAT.lrFlgR : DAT.lrFlgC;
        const int noseLine = ramp ? DAT.IndexR : DAT.IndexC;
        const double np = ramp ? NpStaR() : NpStaC();
        TOfkData adjusted;
        TTeskOFK_BLOCK* W = ofk;
        if (AdjustBlkOffset) {
            adjusted.SetBlockCount(1);
            Assign(*adjusted.GetBlocks(0), *ofk);
            int k = -1;
            WidenNoseComponent(adjusted, bHogoInclude, 0, lr, area, noseLine, np, HeiData.NPCL, round,
                               std::fabs(ramp ? NpDistR() : NpDistC()), k);
            W = adjusted.GetBlocks(0);
        }
        NoseEdgeWalk(bHogoInclude, ramp ? SyuR : SyuC, ramp ? JsfR : JsfC, W, sgn, lr, area, noseLine, np,
                     np + len, out);
    };
    side(false, APolyC);
    side(true, APolyR);
    if (APolyC.Count() == 0 && APolyR.Count() == 0)
        return false;
    if (HeiData.NPCL > 0) {
        const double nx = NoseOUT.dNpX, ny = NoseOUT.dNpY;
        double tC = std::atan2(NoseOUT.dNpYC - ny, NoseOUT.dNpXC - nx);
        double tR = std::atan2(NoseOUT.dNpYR - ny, NoseOUT.dNpXR - nx);
        const double k = SgnLC() * NoseOUT.dNpDistC;
        if (k > 0)
            std::swap(tC, tR);
        APolyNp.ArcToPolyLine(nx, ny, HeiData.NPCL, tC, tR);
        if (k < 0)
            APolyNp.Reverse();
        const int n = APolyNp.Count();
        if (APolyC.Count() > 0 && APolyR.Count() > 0 && n > 0) {
            const double z0 = APolyR.First().dZ, z1 = APolyC.First().dZ;
            for (int i = 0; i < n; ++i) {
                TPointX p = APolyNp[i];
                p.dZ = n > 1 ? z0 + (z1 - z0) * i / (n - 1) : z0;
                APolyNp.SetPoint(i, p);
            }
        }
    }
    TCrossIndex index;
    return APolyC.CrossPoint(APolyR, index).Count() == 0;
}

bool TCNoseData::MakeNoseBlk(bool bHogoInclude, TMakePolyline& APoly, bool AdjustBlkOffset, bool AIs2dPoly) {
    TMakePolyline c, r, np;
    TPointX tip;
    const bool ok = MakeNoseBlk(bHogoInclude, c, r, np, tip, AdjustBlkOffset);
    if (c.Count() > 0 || r.Count() > 0) {
        // The pieces meet at shared points (R's first point starts the tip
        // arc, the arc ends at C's first point): each shared point once, so
        // the outline is a simple ring.
        const int first = APoly.Count();
        auto append = [&](const TMakePolyline& p, bool rev) {
            for (int i = 0; i < p.Count(); ++i) {
                const TPointX& q = p[rev ? p.Count() - 1 - i : i];
                if (APoly.Count() > first && NearPoint2D(APoly.Last(), q, 1e-9))
                    continue;
                APoly.AddPoint(q);
            }
        };
        append(c, false);
        append(r, true);
        append(np, false);
        if (APoly.Count() - first > 2 && NearPoint2D(APoly.Last(), APoly[first], 1e-9))
            APoly.DeleteLast();
        if (AIs2dPoly)
            for (int i = 0; i < APoly.Count(); ++i) {
                TPointX p = APoly[i];
                p.dZ = 0;
                APoly.SetPoint(i, p);
            }
    }
    return ok;
}

} // namespace kel
