// Nose block lengths along the carriageway edge and the width adjustment
// that brings the component next to the nose up to the nose point.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Nose values of one carriageway, picked once for ramp or main line so that the steps below need
// not ask which one they work on. sgn is the station direction in which the nose block runs, -1
// towards smaller stations.
struct SideInfo {
    int lr = 0;       // nose side of the carriageway: 0 left, 1 right
    int noseLine = 0; // block index of the nose line
    int area = 0;
    int sgn = 1;
    double npSta = 0, npDist = 0;
};

SideInfo InfoFor(const TCNoseData& n, const TTeskOFK_BLOCK* ofk, bool ramp) {
    SideInfo s;
    s.lr = ramp ? n.DAT.lrFlgR : n.DAT.lrFlgC;
    s.noseLine = ramp ? n.DAT.IndexR : n.DAT.IndexC;
    s.sgn = ramp ? n.SgnLR() : n.SgnLC();
    s.npSta = ramp ? n.NpStaR() : n.NpStaC();
    s.npDist = ramp ? n.NpDistR() : n.NpDistC();
    // A ramp takes an end area of its width block, not the one holding npSta: with nn = 3, sgn -1
    // gives area 2 and any other sign gives 0. A missing or empty block also gives 0, so the index
    // still has to be checked before use.
    if (ramp)
        s.area = (s.sgn == -1 && ofk && ofk->nn > 0) ? ofk->nn - 1 : 0;
    else
        s.area = OfkAreaIndexAt(s.npSta, ofk);
    return s;
}

} // namespace

// The adjusted line next to a nose line: block index and element index on
// the side (from the centre outwards); -1 when the area is unusable.
int NoseOuterLineIndex(const TTeskOFK_BLOCK* Ofk, bool Hogo, int lr, int NoseBlock, int Kind, int Area,
                       int& Elem) {
    Elem = -1;
    if (!Ofk || !Ofk->AREA || Area < 0 || Area >= Ofk->nn || !Ofk->AREA[Area].FK.MstBlk)
        return -1;
    const TTeskOFK_DATA_FK& fk = Ofk->AREA[Area].FK;
    const int nL = std::max(0, int(fk.MstBlk->DATA[0].nl));
    const int n = std::max(0, int(fk.MstBlk->DATA[lr].nl));
    if (n == 0)
        return -1;
    int side = -1, e = 0;
    TCNoseData::BlockToSide(NoseBlock, nL, side, e);
    int elem = side == lr ? e + 1 : 0; // the line just outside the nose line
    const std::int32_t* kinds = fk.MstBlk->DATA[lr].AWRTP;
    // Scans inward from the outermost element, so the outermost match of Kind wins. Without a
    // match or a kind table the element found above stays.
    for (int j = n - 1; kinds && j > elem; --j)
        if (kinds[j] == Kind) {
            elem = j;
            break;
        }
    // MaxFkIndex answers a break index (0 the left outer edge, nL + nR the
    // right one): the outermost element it allows on this side.
    const int maxBreak = MaxFkIndex(fk, lr, Hogo);
    // With nL = 3, a left break of 1 allows elements 0 to 1 (3 - 1 - 1), and a right break of 5
    // also allows 0 to 1 (5 - 3 - 1). The clamp below then pulls elem in to that limit.
    const int maxElem = lr == 0 ? nL - 1 - maxBreak : maxBreak - nL - 1;
    elem = std::clamp(elem, 0, std::max(0, std::min(n - 1, maxElem)));
    Elem = elem;
    return TCNoseData::SideElemToBlock(lr, elem, nL);
}

// Turns the round length and block length, given as straight distances from the nose, into station
// lengths along the edge line. Two circles are cut with that line, the second centred where the
// first one met it.
bool TCNoseData::CalcNoseBlockLen(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, bool Hogo, bool Side) {
    const int si = Side ? 1 : 0;
    double L1 = Side ? NoseBlk.LenR : NoseBlk.LenC;
    double L2 = (Side ? NoseBlk.BlkLenR : NoseBlk.BlkLenC) - NoseBlk.bRR;
    const SideInfo s = InfoFor(*this, Ofk, Side);
    int elem = 0;
    const int E = NoseOuterLineIndex(Ofk, Hogo, s.lr, s.noseLine, 32, s.area, elem);
    // Only the edge line E is followed: that one line converted.
    std::unique_ptr<THeiData> lines = MakeOfkHeiLine(Syu, Ofk, s.area, E);
    L2 = std::max(L1, L2);
    if (L1 < 0 || HeiData.NPCL <= 0) {
        L1 = L2 = 0;
    } else if (E >= 0 && lines->BlockCount() == 1) {
        TTeskHEI_BLOCK* edge = lines->GetBlocks(0);
        // The first centre lies NPCL short of the nose point; offsets count right as positive, so
        // the left side is negated. npDist = -4 with NPCL = 0.5 gives 3.5, then -3.5.
        double d = std::fabs(s.npDist) - HeiData.NPCL;
        if (s.lr == 0)
            d = -d;
        TTeskXYD z{};
        orvSyuXYD2(Syu, s.npSta, d, 0, &z);
        double zx = z.xx, zy = z.yy;
        // From here L2 holds the part beyond the round: L1 = 3 and L2 = 9 make the second radius
        // 6. A successful cut replaces each value by its full station distance from npSta.
        L2 -= L1;
        double sta = s.npSta;
        double* Ls[2] = {&L1, &L2};
        for (double* L : Ls) {
            // Must run while *L is still the radius, because the cut overwrites it. The sum is the
            // expected station, used to place the 5-unit search window and to choose among the
            // cuts.
            sta += s.sgn < 0 ? -*L : *L;
            if (!(*L > 0))
                continue;
            double rg[2] = {sta - 5, sta + 5}, c[3] = {zx, zy, std::fabs(*L)};
            std::vector<double> st(
                std::size_t(std::min<std::uint64_t>(sorvan::StationRoom(Syu, edge, 6), 1u << 20)));
            std::int32_t n = 0;
            if (orvSyuArc(Syu, edge, rg, c, &n, st.data()) != 0 || n < 1)
                continue;
            n = std::min<std::int32_t>(n, std::int32_t(st.size()));
            int best = 0;
            // A circle can meet the edge more than once; the cut nearest the expected station is
            // the one on the block's side of the nose.
            for (int i = 1; i < n; ++i)
                if (std::fabs(st[std::size_t(i)] - sta) < std::fabs(st[std::size_t(best)] - sta))
                    best = i;
            TTeskXYD p{};
            if (orvSyuXYD1(Syu, edge, st[std::size_t(best)], &p) != 0)
                continue;
            *L = std::fabs(st[std::size_t(best)] - s.npSta);
            zx = p.xx;
            zy = p.yy;
        }
    }
    // Keeps the block at least as long as its round part.
    L2 = std::max(L1, L2);
    NoseBlk.wkACRoundLen[si] = L1;
    NoseBlk.wkACBlockLen[si] = L2;
    return false;
}

bool TCNoseData::CalcNoseBlockLen(TTeskSYU* Syu, TOfkData& Ofk, int BlkNo, bool Hogo, bool Side) {
    if (!Ofk.ValidBlock(BlkNo))
        return false;
    return CalcNoseBlockLen(Syu, Ofk.GetBlocks(BlkNo), Hogo, Side);
}

namespace {

// First width row within 1e-6 of sta, or -1. Row numbers go stale when a row is inserted, so look
// them up after the last insert.
int RowAt(const TOfkData& o, int blk, int area, double sta) {
    const int n = o.GetFkCounts(blk, area);
    for (int i = 0; i < n; ++i)
        if (SameSta6(o.GetFK_Sta(blk, area, i), sta))
            return i;
    return -1;
}

} // namespace

// Widens component k (next to the nose line) so that its edge stops NPCL
// short of the nose point at station N, tapering in over length R.
bool WidenNoseComponent(TOfkData& o, bool Hogo, int blk, int lr, int area, int noseLine, double N,
                        double NPCL, double R, double target, int& k) {
    o.FkInsert2(blk, area, -1, N, false);
    o.FkInsert2(blk, area, -1, N + R, false);
    NoseOuterLineIndex(o.GetBlocks(blk), Hogo, lr, noseLine, 32, area, k);
    if (k < 0)
        return false;
    const int r0 = RowAt(o, blk, area, N), r1 = RowAt(o, blk, area, N + R);
    if (r0 < 0 || r1 < 0)
        return false;
    double h = o.GetFK_SHIFT(blk, area, r0);
    if (lr == 0)
        h = -h;
    for (int j = 0; j <= k; ++j)
        h += o.GetFK_DD(blk, area, r0, lr, j);
    // h is the present offset of the component's outer edge. Widths 3 and 1 without shift give h =
    // 4; for target 6 and NPCL 0.5 the last width becomes 1 + 1.5 = 2.5, which puts the edge at
    // 5.5. A negative result is refused before a width is changed.
    const double w = o.GetFK_DD(blk, area, r0, lr, k) + (target - NPCL - h);
    if (w < 0)
        return false;
    o.SetFK_DD(blk, area, r0, lr, k, w);
    const double w1 = o.GetFK_DD(blk, area, r1, lr, k);
    const double a = std::min(N, N + R), b = std::max(N, N + R);
    const int n = o.GetFkCounts(blk, area);
    for (int i = n - 1; i >= 0; --i) {
        const double s = o.GetFK_Sta(blk, area, i);
        // R may be negative, hence the sorted bounds. Both end rows are left out: N already has
        // its new width, and N + R keeps its own so that the taper meets the existing edge.
        if (s > a && s < b && !SameSta6(s, a) && !SameSta6(s, b))
            o.SetFK_DD(blk, area, i, lr, k, nubHDaiked(N, w, N + R, w1, s));
    }
    return true;
}

// Sets the components outside k to zero width on the rows from one station to the other, ends
// included, so that component k forms the outer edge there. The stations may come in either order.
void ClearOuterComponents(TOfkData& o, int blk, int lr, int area, int k, double from, double to) {
    const int nComp = o.MstFkNN(blk, area, lr);
    const double a = std::min(from, to), b = std::max(from, to);
    const int n = o.GetFkCounts(blk, area);
    for (int i = 0; i < n; ++i) {
        const double s = o.GetFK_Sta(blk, area, i);
        if (!Between6(a, b, s))
            continue;
        for (int j = k + 1; j < nComp; ++j)
            o.SetFK_DD(blk, area, i, lr, j, 0);
    }
}

bool TCNoseData::AddNoseTaperToOfk(TOfkData& Ofk, int BlkNo, bool Hogo, bool Side) {
    if (!Ofk.ValidBlock(BlkNo))
        return false;
    double R = 0, B = 0;
    if (!NoseBlk.GetBlockLen(Side ? 1 : 0, R, B) || !(B > 0))
        return false;
    const SideInfo s = InfoFor(*this, Ofk.GetBlocks(BlkNo), Side);
    double e = 1e-5;
    if (s.sgn == -1) {
        R = -R;
        B = -B;
        e = -1e-5;
    }
    const double N = s.npSta;
    if (!Ofk.ValidArea(BlkNo, s.area))
        return false;
    // The rows at N - e and N + B + e lie 1e-5 outside the block, ten times the station tolerance,
    // so the clearing skips them and the outer widths change in a step at both ends. e follows the
    // sign of B to stay outside in either direction.
    Ofk.FkInsert2(BlkNo, s.area, -1, N - e, true);
    Ofk.FkInsert2(BlkNo, s.area, -1, N + B, true);
    Ofk.FkInsert2(BlkNo, s.area, -1, N + B + e, true);
    int k = -1;
    const bool ok = WidenNoseComponent(Ofk, Hogo, BlkNo, s.lr, s.area, s.noseLine, N, HeiData.NPCL, R,
                                       std::fabs(s.npDist), k);
    if (ok)
        ClearOuterComponents(Ofk, BlkNo, s.lr, s.area, k, N, N + B);
    return ok;
}

} // namespace kel
