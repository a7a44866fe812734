/*
 * Computes a route's cross-section as two rows of points, running outward from the centre, and
 * inserts the planned-height points into them. CalcOP3Section picks the width area, takes the
 * centre height, then places each component edge on the section line, either at one common station
 * (mode 1) or where that line meets each edge (mode 0, through NearestSyuSta). Everything is
 * gathered in K, whose num gives the valid length of each row. InsertPlanHeightPoints has to run
 * last, because it needs the finished rows, the final Shift and the heights.
 */
#include "viewer/slope/SectionPoints.h"

#include "alignment/Sorvan.h"
#include "core/values/DecimalRound.h"
#include "engine/roaddata/HeiData.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/slope/TeskOW3H.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

// The sign follows the order of the points: heights 10.1 and 10.0 at offsets 5 and 0 give 0.1 / 5
// * 100 = 2 percent, and the same heights at -5 and 0 give -2.
double SlopePercent(double h1, double h2, double d1, double d2) {
    return (h1 - h2) * nubRecipd(d1 - d2) * 100.0;
}

double Pow10Neg(int n) {
    static const double kTable[10] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    if (n >= 0 && n <= 9)
        return kTable[n];
    return std::pow(10.0, -n);
}

bool GetAreaAndCounts(const TTeskOFK_BLOCK* OfkBlock, double Sta, int& Area, int& nL, int& nR) {
    Area = -1;
    nL = nR = 0;
    if (!OfkBlock || !OfkBlock->AREA || OfkBlock->nn <= 0)
        return false;
    const int n = OfkBlock->nn;
    // The last area that starts at or before Sta wins. With starts 0, 100 and 250, station 120
    // gives index 1 and station 250 gives index 2.
    if (Sta <= OfkBlock->AREA[0].sta)
        Area = 0;
    else if (Sta >= OfkBlock->AREA[n - 1].sta)
        Area = n - 1;
    else
        for (int i = 0; i < n; ++i)
            if (OfkBlock->AREA[i].sta <= Sta)
                Area = i;
    const TTeskOFK_MST_BLOCK* m = OfkBlock->AREA[Area].FK.MstBlk;
    if (m) {
        // A negative count in the master is read as no components on that side.
        nL = std::max(0, int{m->DATA[0].nl});
        nR = std::max(0, int{m->DATA[1].nl});
    }
    return true;
}

// Collects the stations where the line crosses the alignment, evaluates each one and keeps the
// crossing with the smallest plan distance to Pnt. Crossings that can't be evaluated are passed
// over. When none is left, the start station stays as the answer, so a result of 0 does not prove
// that a crossing was found.
std::int32_t NearestSyuSta(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&StaRange)[2],
                           const double (&Pnt)[3], TTeskXYD& Xyd, int Decimals) {
    if (!Syu || !Syu->data || Syu->nn <= 0)
        return 3009;
    double range[2] = {StaRange[0], StaRange[1]};
    std::vector<double> st(std::max<std::uint64_t>(sorvan::StationRoom(Syu, Block, 6), 1), 0.0);
    double line[3] = {Pnt[0], Pnt[1], Pnt[2]};
    std::int32_t cnt = 0;
    const std::int32_t r = orvSyuLine(Syu, Block, range, line, &cnt, st.data());
    if (r != 0)
        return r;
    // The count comes from the call, so it is held to the room of st before it is used as an
    // index.
    cnt = std::clamp<std::int32_t>(cnt, 0, static_cast<std::int32_t>(st.size()));
    double best = 1e10, win = Syu->ssta;
    bool any = false;
    for (int i = 0; i < cnt; ++i) {
        TTeskXYD x{};
        if (orvSyuXYD1(Syu, Block, st[static_cast<std::size_t>(i)], &x) != 0)
            continue;
        double dir = 0, dist = 0;
        nubDirectiond(2, Pnt[0], Pnt[1], x.xx, x.yy, &dir, &dist);
        if (dist < best) {
            best = dist;
            win = st[static_cast<std::size_t>(i)];
            any = true;
        }
    }
    (void)any;
    double s = RoundDecText(win, Decimals);
    // Rounding can step past the end of the alignment, so the clamp follows it: with an end at
    // 100.0006 and 3 decimals, 100.001 goes back to 100.0006.
    s = std::clamp(s, double{Syu->ssta}, double{Syu->esta});
    const double tol = Pow10Neg(Decimals);
    for (int i = 0; i < Syu->nn; ++i) {
        const double m = Syu->data[i].sta;
        // Rounding may also have moved the station slightly off a main point. The first main point
        // within the tolerance replaces it with its exact station.
        if (std::fabs(m - s) <= tol) {
            s = m;
            break;
        }
    }
    return orvSyuXYD1(Syu, Block, s, &Xyd);
}

namespace {

TTeskHEI_BLOCK* LineBlock(const THeiData& H, int J) {
    return J >= 0 && J < H.BlockCount() ? const_cast<THeiData&>(H).GetBlocks(J) : nullptr;
}

// Rows grow here and are not shortened, so entries past K.num may be left over from an earlier
// calculation.
void EnsureRoom(TM4_OP3_Kekka_Data& K, int lr, int n) {
    if (static_cast<int>(K.data[lr].size()) < n)
        K.data[lr].resize(static_cast<std::size_t>(n), TM4_OP3_Sakuzu_Data{});
}

} // namespace

std::int32_t CalcOP3Section(int Mode, TTeskSYU* Syu, const std::vector<std::unique_ptr<THeiData>>& HeiList,
                            TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, const double (&StaRange)[2],
                            const double (&RefPnt)[3], TM4_OP3_Kekka_Data& K, int Decimals, bool PlanFlag) {
    K.InterFlg = false;
    K.num[0] = K.num[1] = 0;
    const double dir = nubNormRadd(RefPnt[2] + M_PI / 2);
    if (HeiList.empty())
        return kOP3NoLines;
    int a = -1, nL = 0, nR = 0;
    if (!GetAreaAndCounts(OfkBlock, K.sta, a, nL, nR) || a >= static_cast<int>(HeiList.size()) || !HeiList[a])
        return kOP3NoArea;
    K.AreaNo = a;
    const THeiData& lines = *HeiList[static_cast<std::size_t>(a)];
    // Block 0 is the centre, followed by the left edges and then the right ones. With nL = 2 and
    // nR = 3 six blocks are needed: 0, left 1 to 2, right 3 to 5.
    if (lines.BlockCount() < nL + nR + 1)
        return kOP3NoArea;
    TTeskOFK_AREA* area = &OfkBlock->AREA[a];
    const TTeskOFK_MST_BLOCK* mst = area->FK.MstBlk;
    std::int32_t r = orvArea_shift(area, K.sta, &K.Shift);
    if (r != 0)
        return r;
    double hh[2] = {0, 0};
    if ((r = orvArea_h(Syu, JsfBlock, area, K.sta, K.Shift, hh)) != 0)
        return r;
    K.CenH = K.PH = hh[0];
    if ((r = orvArea_ph(0, area, K.sta, &K.PHD[0])) != 0)
        return r;
    if ((r = orvArea_ph(1, area, K.sta, &K.PHD[1])) != 0)
        return r;
    for (int e = 0; e < 2; ++e) {
        EnsureRoom(K, e, 1);
        TM4_OP3_Sakuzu_Data& p = K.data[e][0];
        p.d = 0;
        p.AWRTP = -1;
        std::memset(p.Name, 0, sizeof p.Name);
        p.mh = 0;
    }
    TTeskXYD c{};
    if (Mode == 1)
        r = orvSyuXYD1(Syu, LineBlock(lines, 0), K.sta, &c);
    else
        r = NearestSyuSta(Syu, LineBlock(lines, 0), StaRange, {RefPnt[0], RefPnt[1], dir}, c, Decimals);
    if (r != 0)
        return r;
    K.InterRangeFlg = std::fabs(K.sta - c.sta) < 30.0;
    K.x = c.xx;
    K.y = c.yy;
    K.InterFlg = true;
    {
        // From here on Shift is the centre's offset from RefPnt along the section line. It
        // replaces the area shift, which was needed for the centre height above.
        double u = 0, v = 0;
        nubXY2Lcld(2, RefPnt[0], RefPnt[1], dir, c.xx, c.yy, &u, &v);
        K.Shift = u;
    }
    for (int e = 0; e < 2; ++e) {
        const int s = e == 0 ? 0 : nL, t = e == 0 ? nL : nL + nR;
        const int nComp = e == 0 ? nL : nR;
        std::vector<double> slopes(static_cast<std::size_t>(std::max(nComp, 1)), 0.0);
        std::vector<double> widths(static_cast<std::size_t>(std::max(nComp, 1)), 0.0);
        // In mode 1 all edges share one station, so the break heights are prepared once per side.
        // In mode 0 each edge has its own station and is looked up separately.
        TOfkSingleData sec;
        if (Mode == 1) {
            orvArea_k(e, area, K.sta, slopes.data());
            orvArea_f(e, area, K.sta, widths.data());
            MakeOfkSingleData(sec, Syu, JsfBlock, OfkBlock, K.sta);
        }
        int count = 0;
        if (s == t) {
            EnsureRoom(K, e, 1);
            TM4_OP3_Sakuzu_Data& p = K.data[e][0];
            p.d = 0;
            p.h1 = p.h2 = K.CenH;
            p.ofkIdx = 0;
            count = 1;
        } else {
            for (int j = s; j <= t; ++j) {
                const int n = j - s;
                const int J = n == 0 ? 0 : j;
                TM4_OP3_Sakuzu_Data p{};
                if (n == 0) {
                    p.AWRTP = -1;
                } else if (mst) {
                    const TTeskOFK_MST_DATA& md = mst->DATA[e];
                    if (md.mh)
                        p.mh = md.mh[n - 1];
                    if (md.AWRTP)
                        p.AWRTP = md.AWRTP[n - 1];
                    if (md.Name)
                        std::memcpy(p.Name, md.Name + 20 * (n - 1), 20);
                }
                TTeskXYD q{};
                std::int32_t rr = 0;
                if (Mode == 1)
                    rr = orvSyuXYD1(Syu, LineBlock(lines, J), c.sta, &q);
                else
                    rr = NearestSyuSta(Syu, LineBlock(lines, J), StaRange, {c.xc, c.yc, dir}, q, Decimals);
                // The side's count is stored after its loop, so this return leaves num at 0 for
                // the side that failed.
                if (rr != 0)
                    return kOP3EdgeMissing;
                // The nearest crossing may belong to a distant part of the alignment. Such an edge
                // is dropped, and count then falls behind n, so the next slope is measured from
                // the last edge kept.
                if (Mode == 0 && n > 0 && std::fabs(q.sta - c.sta) > 30.0)
                    continue;
                p.ofkIdx = J;
                // Breaks are numbered across the whole road from the outer left edge. With nL = 2
                // the left edges are 1 and 0 going outward, the centre is 2 and the right edges
                // start at 3.
                p.LOfkIdx = e == 1 ? nL + n : nL - n;
                double h[2] = {K.CenH, K.CenH};
                bool ok = false;
                if (Mode == 1)
                    ok = sec.orvOfk_hh2(p.LOfkIdx, h) == 0;
                else
                    ok = !OfkHeightAtBreak(Syu, JsfBlock, OfkBlock, q.sta, p.LOfkIdx, h);
                if (!ok)
                    h[0] = h[1] = K.CenH;
                p.h1 = h[0];
                p.h2 = h[1];
                // The centre break carries a height for each side, and the row takes the one of
                // its own side for both values.
                if (n == 0)
                    p.h1 = p.h2 = e == 0 ? h[0] : h[1];
                double u = 0, v = 0;
                nubXY2Lcld(2, c.xx, c.yy, dir, q.xx, q.yy, &u, &v);
                p.d = u;
                if (n == 0)
                    p.Slp = 0;
                else if (Mode == 1)
                    p.Slp = slopes[static_cast<std::size_t>(n - 1)];
                else if (count > 0) {
                    const TM4_OP3_Sakuzu_Data& prev = K.data[e][static_cast<std::size_t>(count - 1)];
                    // The slope runs from the previous point's h2 to this point's h1, so a step at
                    // either point stays out of it. Points closer than 0.001 get 0 instead of a
                    // huge quotient.
                    p.Slp = std::fabs(p.d - prev.d) >= 0.001 ? SlopePercent(p.h1, prev.h2, p.d, prev.d) : 0;
                }
                EnsureRoom(K, e, count + 1);
                K.data[e][static_cast<std::size_t>(count)] = p;
                ++count;
            }
        }
        K.num[e] = count;
    }
    // When the reference direction runs against the route, the left edges land at the larger
    // offsets. The planned-height offsets must then change sign to match the rows.
    if (K.Count(0) >= 2 && K.Count(1) >= 2 && K.data[0][1].d > K.data[1][1].d) {
        K.PHD[0] = -K.PHD[0];
        K.PHD[1] = -K.PHD[1];
    }
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < K.Count(e); ++i)
            K.data[e][static_cast<std::size_t>(i)].FHFLG = false;
    std::unique_ptr<THeiData> ph = MakePhHei(Syu, OfkBlock);
    CalcFhPoints(Syu, JsfBlock, OfkBlock, ph->Memory(), {RefPnt[0], RefPnt[1], dir}, K);
    InsertPlanHeightPoints(K, PlanFlag);
    return 0;
}

// Each PHD is first made relative to the centre by taking off Shift, and it is stored that way
// even if no point is inserted, so a second call would shift it again. Flag also allows a point at
// the centre or at an offset the row already has.
void InsertPlanHeightPoints(TM4_OP3_Kekka_Data& K, bool Flag) {
    double out[2];
    for (int e = 0; e < 2; ++e)
        out[e] = K.Count(e) > 0 ? K.data[e][static_cast<std::size_t>(K.Count(e) - 1)].d : 0.0;
    bool swapped = false;
    if (out[0] > out[1]) {
        std::swap(out[0], out[1]);
        swapped = true;
    }
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < K.Count(e); ++i)
            K.data[e][static_cast<std::size_t>(i)].FHFLG = false;
    for (int i = 0; i < 2; ++i) {
        const double p = K.PHD[i] - K.Shift;
        K.PHD[i] = p;
        if (K.StaFH[i] == kOW3HMissing)
            continue;
        if (!Flag && std::fabs(p) < 1e-8)
            continue;
        if (p < out[0] || p > out[1])
            continue;
        int row = p < 0 ? 0 : 1;
        if (swapped)
            row = 1 - row;
        const int n = K.Count(row);
        auto& pts = K.data[row];
        int g = -1;
        bool equal = false;
        for (int j = 0; j < n; ++j)
            if (std::fabs(pts[static_cast<std::size_t>(j)].d - p) <= 1e-8) {
                g = j;
                equal = true;
                break;
            }
        if (equal && !Flag)
            continue;
        // A left row 0, -3, -5 and p = -4 give index 2, the first offset beyond p, and the row
        // becomes 0, -3, -4, -5. In mirrored rows the two directions trade places.
        if (!equal) {
            // Outward along the row: decreasing offsets on the left.
            const bool down = (row == 0) != swapped;
            for (int j = 0; j < n && g < 0; ++j) {
                const double d = pts[static_cast<std::size_t>(j)].d;
                if (down ? d < p : d > p)
                    g = j;
            }
            if (g < 0)
                g = n;
        }
        // Spare entries are cut off first, so that an insertion at index n lands directly behind
        // the last valid point.
        pts.resize(static_cast<std::size_t>(n));
        pts.insert(pts.begin() + g, TM4_OP3_Sakuzu_Data{});
        K.num[row] = n + 1;
        TM4_OP3_Sakuzu_Data& q = pts[static_cast<std::size_t>(g)];
        const bool hasNext = g + 1 <= n;
        if (hasNext) {
            const TM4_OP3_Sakuzu_Data& f = pts[static_cast<std::size_t>(g + 1)];
            // The new point splits the component that ended at the next point, so it takes over
            // that component's kind and name. Both slopes are worked out again below.
            q.AWRTP = f.AWRTP;
            q.Slp = f.Slp;
            std::memcpy(q.Name, f.Name, sizeof q.Name);
        }
        q.d = p;
        q.h1 = q.h2 = K.LRPH[i];
        if (g == 0) {
            q.Slp = 0;
        } else {
            const TM4_OP3_Sakuzu_Data& pr = pts[static_cast<std::size_t>(g - 1)];
            q.Slp = SlopePercent(q.h1, pr.h2, q.d, pr.d);
        }
        if (hasNext) {
            TM4_OP3_Sakuzu_Data& f = pts[static_cast<std::size_t>(g + 1)];
            f.Slp = SlopePercent(f.h1, q.h2, f.d, q.d);
            // The last name byte is shared out by alternate bits. On row 1 the new point keeps the
            // 0x55 bits and the next point the 0xAA bits, on row 0 the reverse: 0xFF becomes 0x55
            // and 0xAA. Together the two parts still give the old byte.
            const unsigned char fb = static_cast<unsigned char>(f.Name[19]);
            const unsigned char keepNew = row == 1 ? 0x55 : 0xAA;
            q.Name[19] = static_cast<char>(fb & keepNew);
            f.Name[19] = static_cast<char>(fb & static_cast<unsigned char>(~keepNew & 0xFF));
        }
        q.FHFLG = true;
    }
}

} // namespace kel
