/*
 * Copies a nose's linked width blocks into its dummy blocks and reshapes the ramp's copy around
 * the beginning point. Each side is first loaded into a scratch TSide, whose offset lines keep the
 * linked widths while the target block is being changed. Main line components are paired with ramp
 * components, a start and an end point are found for each usable pair, and the ramp component is
 * widened along the straight line between them. The nose's dummy flags decide which blocks it
 * hands out, so they are switched off before the linked ones are fetched, and the ramp's is set at
 * the end to the result.
 */
#include "viewer/routecache/NoseDmyOfk.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kel {

namespace {

// Slack at both ends of the BP to NP stretch, so that a crossing exactly at either point is not
// lost to rounding.
constexpr double kHalfTol = 0.5e-6;

// One side's working data: a one-block copy of its width block with a
// width station at its BP, the width area holding its NP, that area's
// offset lines and the search range around the BP.
struct TSide {
    TTeskSYU* Syu = nullptr;
    int s = 0;
    TOfkData Ofk;
    int Area = -1;
    std::unique_ptr<THeiData> Hei;
    TNoseRange Range;
    // Points into this struct's own Ofk, so it holds only as long as that copy is neither rebuilt
    // nor given new rows.
    const TTeskOFK_MST_DATA* Mst = nullptr;
    int nL = 0;

    bool Build(TTeskSYU* syu, TTeskOFK_BLOCK* blk, double bpSta, double npSta, int side) {
        Syu = syu;
        s = side;
        if (!syu || !blk || blk->nn <= 0)
            return false;
        Ofk.SetBlockCount(1);
        Assign(*Ofk.GetBlocks(0), *blk);
        // The BP row goes in before the offset lines are made and before Mst is taken, so both
        // come from the block in its final state.
        Ofk.FkInsert2(0, -1, -1, bpSta, false);
        Area = Ofk.GetAreaNo(0, npSta);
        const TTeskOFK_AREA* a = Ofk.GetAreaPtr(0, Area);
        if (!a || !a->FK.MstBlk)
            return false;
        Mst = &a->FK.MstBlk->DATA[s];
        nL = std::max(0, a->FK.MstBlk->DATA[0].nl);
        Hei = MakeOfkHeiData(syu, Ofk.GetBlocks(0), Area);
        if (!Hei)
            return false;
        const double lo = std::min(syu->ssta, syu->esta), hi = std::max(syu->ssta, syu->esta);
        // 40 units to each side of the BP, cut at the alignment's ends: a BP at 20 on stations 0
        // to 100 gives 0 to 60.
        Range[0] = std::max(lo, bpSta - 40.0);
        Range[1] = std::min(hi, bpSta + 40.0);
        return true;
    }
    int Count() const { return Mst ? std::max(0, Mst->nl) : 0; }
    // Answers -1 for a bad index and for a missing kind table. When both sides lack the table,
    // their components therefore compare as equal and pair up in order.
    int Kind(int k) const { return Mst && Mst->AWRTP && k >= 0 && k < Count() ? Mst->AWRTP[k] : -1; }
    TTeskHEI_BLOCK* Line(int k) {
        const int b = TCNoseData::SideElemToBlock(s, k, nL);
        return Hei && b >= 0 && b < Hei->Count() ? Hei->GetBlocks(b) : nullptr;
    }
};

// Where a component stands: Fk counts on its side from the centre outwards, FkHei is its offset
// line's block. -1 means none.
struct TFkInfo {
    int Fk = -1;
    int FkHei = -1;
};
struct TAttrPair {
    int Attr = 0;
    bool IsDivline = false;
    TFkInfo cFkInfo, rFkInfo;
};

// Widens component k of side s at width station i to reach offset o; the
// new width, or 0 (nothing changed) when it would be negative.
double WidenTo(TOfkData& ofk, int blk, int area, int i, int s, int k, double o) {
    double e = ofk.GetFK_SHIFT(blk, area, i);
    if (s == 0)
        e = -e;
    for (int j = 0; j <= k; ++j)
        e += ofk.GetFK_DD(blk, area, i, s, j);
    // The side comes from s, so just the size of o counts. Widths 3 and 1 without shift reach e =
    // 4; for o = -6 component 1 becomes 6 - 4 + 1 = 3. A smaller o narrows the component in the
    // same way.
    const double w = std::fabs(o) - e + ofk.GetFK_DD(blk, area, i, s, k);
    if (w < 0)
        return 0;
    ofk.SetFK_FLG(blk, area, i, s, k, 0);
    ofk.SetFK_DD(blk, area, i, s, k, w);
    return w;
}

// Widens ramp component k from A to B in block blk of ofk; 3 when both
// points were placed, 2 only B, 1 only A, 0 neither.
int WidenAlong(TOfkData& ofk, int blk, TSide& R, int k, double npStaR, double bpStaR, double ax, double ay,
               double bx, double by) {
    int done = 0;
    double staA = 0;
    double wB = -1;
    // The area number comes from the scratch copy, so ofk must have the same areas as the ramp's
    // linked block.
    const int area = R.Area;
    for (int p = 0; p < 2; ++p) {
        const double x = p == 0 ? ax : bx, y = p == 0 ? ay : by;
        TTeskXYD f{};
        if (!SyuPerpXYD(R.Syu, nullptr, R.Range, x, y, f))
            continue;
        if (!ofk.FkInsert2(blk, area, -1, f.sta, false))
            continue;
        const int i = ofk.FKSearch(blk, area, f.sta);
        if (i < 0)
            continue;
        const double w = WidenTo(ofk, blk, area, i, R.s, k, f.dx);
        if (p == 0) {
            staA = f.sta;
            done |= 1;
        } else {
            wB = w;
            done |= 2;
        }
    }
    if (done != 3 || wB < 0)
        return done;
    // A's station is found again: inserting B's may have moved it.
    const int fA = ofk.FKSearch(blk, area, staA);
    const double len = std::hypot(bx - ax, by - ay);
    const double dir = std::atan2(by - ay, bx - ax);
    const TTeskOFK_AREA* a = ofk.GetAreaPtr(blk, area);
    const int n = a ? std::max(0, a->FK.nn) : 0;
    // Selects the rows on the BP side of A and flips at A, which relies on rows in rising station
    // order. With BP 0, NP 50 and A at 20, rows 0, 5 and 10 are adjusted and 30 is left alone;
    // with NP below BP it is the rows after A.
    bool flag = npStaR > bpStaR;
    for (int i = 0; i < n; ++i) {
        if (i == fA) {
            flag = !flag;
            continue;
        }
        if (!flag)
            continue;
        TTeskXYD c{};
        if (orvSyuXYD1(R.Syu, nullptr, ofk.GetFK_Sta(blk, area, i), &c) != 0)
            continue;
        double x = 0, y = 0;
        // Cuts the row's cross-section with the line A to B. Strictly between the two points the
        // edge follows that line; elsewhere, at B and beyond it, the row takes the width found at
        // B.
        bool ok = nubInterLined(2, c.xc, c.yc, c.sc + M_PI / 2, 0, ax, ay, dir, 0, &x, &y) == 0;
        const double along = (x - ax) * std::cos(dir) + (y - ay) * std::sin(dir);
        if (ok && along > 0 && along < len) {
            double u = 0, v = 0;
            nubXY2Lcld(2, c.xc, c.yc, c.sc, x, y, &u, &v);
            WidenTo(ofk, blk, area, i, R.s, k, v);
        } else {
            ofk.SetFK_DD(blk, area, i, R.s, k, wB);
            ofk.SetFK_FLG(blk, area, i, R.s, k, 0);
        }
    }
    return 3;
}

} // namespace

bool NoseMakeDmyOfkRoundBP(TCNoseData& N, TOfkData& ofk, int nOfk) {
    if (N.HeiData.Mode != 1 || !N.HeiData.GetIsBpRound())
        return false;
    // The linked blocks, not the dummy ones.
    const bool wasDmy = N.IsDmyOfkR();
    // Each flag is put back right after its block is fetched, so the nose is unchanged even when a
    // later check returns.
    N.SetIsDmyOfkR(false);
    TTeskOFK_BLOCK* ofkR = N.OfkR();
    N.SetIsDmyOfkR(wasDmy);
    const bool wasDmyC = N.IsDmyOfkC();
    N.SetIsDmyOfkC(false);
    TTeskOFK_BLOCK* ofkC = N.OfkC();
    N.SetIsDmyOfkC(wasDmyC);
    if (!ofkR || !ofkC || !ofk.ValidBlock(nOfk))
        return false;
    const TNOSE_OUT& O = N.NoseOUT;
    // The two side tests are mirrored: the main line uses the side its NP lies on, the ramp the
    // side away from its NP.
    TSide C, R;
    if (!C.Build(N.SyuC, ofkC, O.dBpStaC, O.dNpStaC, O.dNpDistC >= 0 ? 1 : 0) ||
        !R.Build(N.SyuR, ofkR, O.dBpStaR, O.dNpStaR, O.dNpDistR >= 0 ? 0 : 1))
        return false;
    // Main line position 5 units from the BP towards the NP, used when two lines do not cross: BP
    // 100 gives 105 for an NP at 130 and 95 for one at 70.
    TTeskXYD q5{};
    if (orvSyuXYD1(C.Syu, nullptr, O.dNpStaC > O.dBpStaC ? O.dBpStaC + 5.0 : O.dBpStaC - 5.0, &q5) != 0)
        return false;
    const int nRC = C.Hei->Count() - 1 - C.nL;
    const int blkC = TCNoseData::LineNoToBlock(N.HeiData.IndexC, C.nL, std::max(0, nRC));
    int side = -1, k = 0;
    TCNoseData::BlockToSide(blkC, C.nL, side, k);
    if (blkC < 0 || side != C.s)
        return false;
    // Pairs of the main line's components from the outermost to the nose
    // line, each matched to a ramp component of the same kind.
    std::vector<TAttrPair> pairs;
    for (int i = C.Count() - 1; i >= k; --i) {
        TAttrPair p;
        p.Attr = C.Kind(i);
        p.cFkInfo.Fk = i;
        p.IsDivline = i == k;
        pairs.push_back(p);
    }
    int from = R.Count() - 1;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The outermost pair is joined whatever the kinds are. Later pairs search inward from
        // below the last match, so a ramp component is used once at most and the order is kept; a
        // pair without a match leaves the start of the search as it was.
        if (i == 0) {
            pairs[i].rFkInfo.Fk = from;
            from -= 1;
            continue;
        }
        for (int j = from; j >= 0; --j)
            if (R.Kind(j) == pairs[i].Attr) {
                pairs[i].rFkInfo.Fk = j;
                from = j - 1;
                break;
            }
    }
    const double c1 = std::min(O.dBpStaC, O.dNpStaC), c2 = std::max(O.dBpStaC, O.dNpStaC);
    bool result = false;
    // Runs from the nose line outwards. WidenTo adds up the widths inside a component, so the
    // inner ones must have their new widths before an outer one is set.
    for (std::size_t pi = pairs.size(); pi-- > 0;) {
        TAttrPair& p = pairs[pi];
        if (p.rFkInfo.Fk < 0)
            continue;
        p.cFkInfo.FkHei = TCNoseData::SideElemToBlock(C.s, p.cFkInfo.Fk, C.nL);
        p.rFkInfo.FkHei = TCNoseData::SideElemToBlock(R.s, p.rFkInfo.Fk, R.nL);
        TTeskHEI_BLOCK* lc = C.Line(p.cFkInfo.Fk);
        TTeskHEI_BLOCK* lr = R.Line(p.rFkInfo.Fk);
        if (!lc || !lr)
            continue;
        TTeskXYD b{};
        if (orvSyuXYD1(C.Syu, lc, O.dBpStaC, &b) != 0)
            continue;
        double sc = 0, sr = 0;
        double ax = 0, ay = 0;
        bool widen = false;
        // A crossing counts just between BP and NP on the main line. There the lines already meet,
        // so the nose line itself needs no widening.
        if (CrossHeiLines(C.Syu, lc, C.Range, R.Syu, lr, R.Range, sc, sr) && sc > c1 - kHalfTol &&
            sc < c2 + kHalfTol) {
            TTeskXYD a{};
            if (orvSyuXYD1(R.Syu, lr, sr, &a) != 0)
                continue;
            ax = a.xx;
            ay = a.yy;
            widen = !p.IsDivline;
        } else {
            // Without a usable crossing, A is where the ramp's line meets the main line's
            // cross-section at q5, and the nose line is widened as well.
            TTeskXYD a{};
            SyuLineCrossXYD(R.Syu, lr, R.Range, q5.xc, q5.yc, q5.sc + M_PI / 2, 0, a);
            ax = a.xx;
            ay = a.yy;
            widen = true;
        }
        if (widen && WidenAlong(ofk, nOfk, R, p.rFkInfo.Fk, O.dNpStaR, O.dBpStaR, ax, ay, b.xx, b.yy) == 3)
            result = true;
    }
    return result;
}

bool NoseInitDmyOfk(TCNoseData& N) {
    N.SetIsDmyOfkR(false);
    // The linked blocks must be fetched before the dummies are cleared; with the flags on, the
    // pointers could lead into the very data being cleared.
    const bool wasC = N.IsDmyOfkC();
    N.SetIsDmyOfkC(false);
    TTeskOFK_BLOCK* r = N.OfkR();
    TTeskOFK_BLOCK* c = N.OfkC();
    N.SetIsDmyOfkC(wasC);
    N.DmyOfkR().Clear();
    N.DmyOfkC().Clear();
    try {
        if (r) {
            N.DmyOfkR().SetBlockCount(1);
            Assign(*N.DmyOfkR().GetBlocks(0), *r);
        }
        if (c) {
            N.DmyOfkC().SetBlockCount(1);
            Assign(*N.DmyOfkC().GetBlocks(0), *c);
        }
    } catch (const EKelError&) {
        // Width data the copy refuses (too many components) is not rounded.
        N.DmyOfkR().Clear();
        N.DmyOfkC().Clear();
        return false;
    }
    const bool ok = r && NoseMakeDmyOfkRoundBP(N, N.DmyOfkR(), 0);
    // Switches the nose to the dummy block once it is complete; on failure the linked block stays
    // in use.
    N.SetIsDmyOfkR(ok);
    return ok;
}

} // namespace kel
