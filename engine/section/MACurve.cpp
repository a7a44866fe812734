/*
 * Works out how a cross-section changes on a curve: cross-fall by radius and design speed, lane
 * widening, the taper at the ends of a widening, and a simplified work alignment. AdjustSigned
 * asks GetSuperElevation, which reads its radii through GetSuperElevRadii, from the route's lookup
 * or else the built-in rows. GetwkARA rebuilds FwkARA; GetwkARA2 runs it first and then
 * straightens wide circles. CalcTaperArc builds on CalcTaperPoint.
 */
#include "engine/section/MACurve.h"

#include "engine/roaddata/AraData.h"
#include "engine/roaddata/AraFile.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/MASect.h"

#include <cmath>
#include <cstring>

namespace kel {

namespace {
constexpr double kSlpNormal[11] = {2.0, 2.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
constexpr double kSlpSmall[11] = {1.5, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
// Column e is the smallest radius that gets step e of kSlpNormal and kSlpSmall, so the three
// tables must keep the same column order.
constexpr std::array<double, 11> kRadii[8] = {
    {200, 150, 100, 70, 50, 40, 30, 20, 15, -1, -1},
    {500, 350, 220, 150, 110, 80, 60, 40, 30, -1, -1},
    {800, 600, 400, 280, 210, 160, 130, 100, 80, 65, 50},
    {1300, 1000, 590, 410, 310, 240, 200, 160, 130, 100, 80},
    {2000, 1370, 800, 560, 420, 330, 270, 230, 190, 150, 120},
    {3500, 2100, 1240, 870, 670, 540, 450, 380, 330, 280, 230},
    {5000, 2130, 1700, 1210, 930, 760, 640, 550, 480, 430, 380},
    {7500, 2860, 2300, 1660, 1280, 1030, 880, 760, 670, 610, 570},
};
} // namespace

std::array<double, 11> GetSuperElevRadii(const TDesignStandardLookup* Std, int kmhIdx) {
    TSuperElevRadiiLists t;
    if (!Std || !*Std || !(*Std)(SpeedOfIndex(kmhIdx), t))
        return kRadii[StdKmhIndex(kmhIdx)];
    std::array<double, 11> row;
    row.fill(-1);
    const int n = static_cast<int>(t.ENKA1.size());
    std::vector<double> seq;
    auto one = [](std::int32_t v) { return v < 0 ? -1.0 : static_cast<double>(v); };
    // The row is filled from the back of ENKA1: its last entry, then ENKA2[1], then the rest of
    // ENKA1 downwards. Ten ENKA1 entries give exactly 11 steps; fewer leave the tail at -1.
    if (n >= 1)
        seq.push_back(one(t.ENKA1[static_cast<size_t>(n - 1)]));
    else
        seq.push_back(-1);
    seq.push_back(t.ENKA2.size() > 1 ? static_cast<double>(t.ENKA2[1]) : -1.0);
    for (int k = n - 2; k >= 0; --k)
        seq.push_back(one(t.ENKA1[static_cast<size_t>(k)]));
    for (size_t i = 0; i < row.size() && i < seq.size(); ++i)
        row[i] = seq[i];
    return row;
}

double GetSuperElevation(const TDesignStandardLookup* Std, int kmhIdx, double Radius, bool Small) {
    const std::array<double, 11> row = GetSuperElevRadii(Std, kmhIdx);
    const double r = std::fabs(Radius);
    int step = -2;
    // The first radius not above r gives the step. In the row 500, 350, 220, 150, ... a radius of
    // 200 stops at 150, step 3, which is 3.0 %. A missing step ends the search at the step before
    // it, so radius 20 in that row gives step 8, 8.0 %.
    for (int e = 0; e <= 10; ++e) {
        if (row[static_cast<size_t>(e)] < 0) {
            step = e - 1;
            break;
        }
        if (r >= row[static_cast<size_t>(e)]) {
            step = e;
            break;
        }
    }
    // Reached when the radius is below all 11 entries or the row starts with a missing step. The
    // last existing step is then used, or step 0 when there is none.
    if (step < 0) {
        step = 0;
        for (int e = 0; e <= 10; ++e)
            if (row[static_cast<size_t>(e)] >= 0)
                step = e;
    }
    return (Small ? kSlpSmall : kSlpNormal)[step];
}

int IndexOfFirstNotLess(double Value, const std::vector<double>& List, int last) {
    for (int i = 0; i <= last && i < static_cast<int>(List.size()); ++i)
        if (!(List[static_cast<size_t>(i)] < Value))
            return i;
    return last;
}

// Signs of A, B and C are dropped. With A 100, B 2 and C 20, P is sqrt(4 + 400 - 400) = 2, Q about
// 17.672 and S about 0.367. No widening returns true with P 0, Q L and S 0.
bool CalcTaperPoint(double A, double B, double C, double& P, double& Q, double& S) {
    const double R = std::fabs(A), W = std::fabs(B), L = std::fabs(C);
    P = 0;
    S = 0;
    Q = L;
    if (W <= 0)
        return true;
    const double D = R - W;
    // A short run-off would put a negative number under the root; P then stays 0, and so does S.
    if (W * W + L * L > 2 * W * R)
        P = std::sqrt(W * W + L * L - 2 * W * R);
    const double den1 = L * L + D * D, den2 = P * L + R * D;
    if (den1 == 0 || den2 == 0)
        return false;
    Q = L * (P * L + R * D) / den1 - P;
    S = P * (R * L - P * D) / den2;
    return true;
}

bool CalcTaperArc(double K, double A, double B, double C, double& P, double& Q, double& S) {
    S = 0;
    if (std::fabs(B) <= 0) {
        P = 0;
        Q = 0;
        return false;
    }
    double p = 0, t = 0, q = 0;
    // Mind the order: the point's Q lands in t and its S in q, and q is what this function hands
    // out as Q.
    if (!CalcTaperPoint(A, B, C, p, t, q))
        return false;
    P = p;
    Q = q;
    if (p == t || A == B)
        return false;
    const double x = t / (A - B);
    // Written as a negated test so that a NaN is refused as well. For K and A 100, B 2 and C 20, x
    // is 17.672 / 98 = 0.1803 and S about 18.13. P and Q are already set when this returns false.
    if (!(std::fabs(x) <= 1))
        return false;
    S = std::fabs(K) * std::asin(x);
    return std::isfinite(S);
}

// --- slope groups and lanes on a curve ---

void TMASlp::AdjustSigned(int kmh, double dR) {
    const TMAInputInfo* info = Info();
    const bool smooth3 = info && info->bSmooth3;
    const TDesignStandardLookup* design = info ? &info->RefAryData : nullptr;
    for (int g = 0; g < Count(); ++g) {
        TMASlpRec& r = FItems[static_cast<size_t>(g)];
        const int side = r.nLRFlg == lfR ? 1 : 0;
        const double sf = side == 1 ? 1.0 : -1.0;
        const bool lane = ShaIdx[side] == g, shoulder = RoIdx[side] == g;
        double& slope = UseSlope == usLine ? r.dSlp_line : r.dSlp_Curve;
        // Groups that are neither lane nor shoulder keep their size and get the sign of their
        // side; attribute 1024 on the group's first component turns that sign round.
        auto other = [&] {
            slope = std::fabs(slope) * sf;
            if (FWList && !r.IdxList.empty() && r.IdxList.front() >= 0 &&
                r.IdxList.front() < FWList->Count() && FWList->GetnAttr(r.IdxList.front()) == 1024)
                slope = -std::fabs(slope) * sf;
        };
        if (UseSlope == usLine) {
            if (lane || shoulder)
                slope = -std::fabs(slope) * sf;
            else
                other();
        } else {
            const double d = dR >= 0 ? -1.0 : 1.0;
            const bool small = std::fabs(r.dSlp_line) <= 1.5;
            if (lane || (shoulder && smooth3)) {
                double v = GetSuperElevation(design, kmh, dR, small);
                // The slope already stored is the upper limit. With 6 stored and 4 from the table,
                // a positive dR gives -4; with 3 stored it gives -3. Repeated calls can therefore
                // only lower the size.
                if (std::fabs(v) > std::fabs(slope))
                    v = slope;
                slope = std::fabs(v) * d;
            } else if (shoulder) {
                slope = -std::fabs(GetSuperElevation(design, kmh, dR, small)) * sf;
            } else {
                other();
            }
        }
        WriteBack(r);
    }
    Modified = true;
}

// Widths add up over repeated calls, while Shift is set anew. A positive dR with LShaCount() 2 and
// AddWidth 0.25 gives Shift 0.5. With bSpread3 only lanes on the side of the curve are widened.
void TMASect::shaExpand(double dR, double AddWidth) {
    if (std::fabs(dR) <= 1e-10)
        return;
    const TLRFlg f = dR > 1e-10 ? lfR : lfL;
    const TMAInputInfo* info = Info();
    if (info && info->bSpread2)
        Shift = dR > 0 ? LShaCount() * AddWidth : -RShaCount() * AddWidth;
    const bool oneSide = info && info->bSpread3;
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].nAttr == kMaLane && (!oneSide || GetLrFlg(i) == f))
            FItems[static_cast<size_t>(i)].dWidth += AddWidth;
    Modified = true;
}

// --- the work alignment ---

double TMAInputInfo::GetSlpMaxRR() const {
    TSuperElevRadiiLists t;
    if (!RefAryData || !RefAryData(SpeedOfIndex(Kmh), t) || t.ENKA1.size() < 10)
        return 0;
    return t.ENKA1[9] - 1.0;
}

namespace {
// Needs 0 <= i < nn. The block is not reallocated, but references to later elements now show their
// successors.
void RemoveElement(TTeskSYU& syu, int i) {
    std::memmove(syu.data + i, syu.data + i + 1, sizeof(TTeskSYU_DATA) * static_cast<size_t>(syu.nn - i - 1));
    --syu.nn;
}

// i stays put after a merge, so straights of 30, 20 and 50 collapse into one of 100. The last
// element takes no part.
void MergeEqual(TTeskSYU& w) {
    for (int i = 0; i < w.nn - 2;) {
        if (w.data[i].sr == w.data[i + 1].sr && w.data[i].er == w.data[i + 1].er) {
            w.data[i].len += w.data[i + 1].len;
            RemoveElement(w, i + 1);
        } else {
            ++i;
        }
    }
}
} // namespace

// The previous work alignment is released first, so a pointer kept from wkARA() must not be used
// after this call.
void TMAInputInfo::GetwkARA(const TTeskSYU* Ara, bool bSlpFlg) {
    TeskSYU_Free(FwkARA);
    if (!Ara || !Ara->data || Ara->nn <= 0)
        return;
    TeskSYU_Copy(const_cast<TTeskSYU*>(Ara), FwkARA);
    if (!FwkARA)
        return;
    TTeskSYU& w = *FwkARA;
    // d1 keeps the element's place in the source alignment, which the removals and merges below
    // would otherwise lose.
    for (int i = 0; i < w.nn; ++i)
        w.data[i].d1 = i;
    for (int i = 1; i < w.nn - 2;) {
        TTeskSYU_DATA& e = w.data[i];
        if (e.curve == 1 && e.len < 1.0) {
            const double L = e.len;
            w.data[i - 1].len += L / 2;
            w.data[i + 1].sta += L / 2;
            w.data[i + 1].len += L / 2;
            RemoveElement(w, i);
        } else {
            ++i;
        }
    }
    // Adding 1 undoes the subtraction in GetSlpMaxRR: an ENKA1[9] of 2000 gives 1999 there and a
    // limit of 2000 here.
    const double limit = std::fabs(GetSlpMaxRR() + 1);
    for (int i = 0; i < w.nn - 2; ++i) {
        TTeskSYU_DATA& e = w.data[i];
        // Each end is judged alone. With limit 2000, an element from 3000 to 500 becomes 0 to 500
        // and stays a curve; it turns straight when both ends are 0.
        if (std::fabs(e.sr) > limit)
            e.sr = 0;
        if (std::fabs(e.er) > limit)
            e.er = 0;
        if (e.sr == 0 && e.er == 0)
            e.curve = 1;
    }
    if (bSlpFlg) {
        const double maxRR = GetSlpMaxRR();
        for (int i = 0; i < w.nn; ++i) {
            TTeskSYU_DATA& e = w.data[i];
            if (e.sr != 0 || e.er != 0)
                continue;
            double B = 0, F = 0;
            // Takes the nearest curved element behind, by the end that faces this straight.
            // Straights already turned into flat circles count as curved here, since the loop
            // changes them in place.
            for (int k = i - 1; k >= 0; --k)
                if (w.data[k].sr != 0 || w.data[k].er != 0) {
                    B = w.data[k].er != 0 ? w.data[k].er : w.data[k].sr;
                    break;
                }
            for (int k = i + 1; k < w.nn; ++k)
                if (w.data[k].sr != 0 || w.data[k].er != 0) {
                    F = w.data[k].sr != 0 ? w.data[k].sr : w.data[k].er;
                    break;
                }
            if (B == 0 && F == 0)
                continue;
            // The sharper neighbour decides which way the flat circle bends.
            const double R = B == 0 ? F : (F == 0 ? B : (std::fabs(B) < std::fabs(F) ? B : F));
            e.curve = 2;
            e.sr = e.er = maxRR * (R < 0 ? -1 : 1);
            // A neighbour with a clothoid parameter that bends the same way gets its near end set
            // to the new radius, so no jump arises at the joint.
            if (i > 0 && w.data[i - 1].para != 0 && (w.data[i - 1].sr < 0) == (e.sr < 0))
                w.data[i - 1].er = e.sr;
            if (i + 1 < w.nn && w.data[i + 1].para != 0 && (w.data[i + 1].er < 0) == (e.er < 0))
                w.data[i + 1].sr = e.er;
        }
    }
    MergeEqual(w);
}

void TMAInputInfo::GetwkARA2(const TTeskSYU* Ara, double RR) {
    GetwkARA(Ara, false);
    if (!FwkARA)
        return;
    TTeskSYU& w = *FwkARA;
    for (int i = 0; i < w.nn; ++i) {
        TTeskSYU_DATA& e = w.data[i];
        // RR 0 leaves all circles alone. With RR 1000 a circle of 1000 becomes straight and one of
        // 999 stays; the merge below then joins the new straights to their neighbours.
        if (e.curve == 2 && std::fabs(RR) > 0 && RR <= std::fabs(e.sr)) {
            e.curve = 1;
            e.sr = e.er = 0;
        }
    }
    MergeEqual(w);
}

} // namespace kel
