/*
 * Finds where platform edges and track normals meet in plan, and turns a track's platform edges
 * into offset blocks. A search runs in two stages: the centre line is crossed first, then a short
 * station window around that hit is searched on the offset line. SyuLineCross does the actual
 * search, SyuLineCrossEx adds the refinement and the distance, and GetCrossXyd feeds it the normal
 * of another track. MakePlatHeiBlocks is separate: it samples the rail data at given stations and
 * writes the two edge lines that such offset searches can use.
 */
#include "viewer/railmodel/PlatGeometry.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "core/values/StaText.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/roaddata/HeiData.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

// Zeroes the record as raw bytes, so the struct must stay plain data. The zeroed answer of a
// failed search rests on this.
void ClearXyd(TTeskXYD& x) {
    std::memset(&x, 0, sizeof x);
}

double SyuStart(const TTeskSYU* s) {
    return s ? s->ssta : 0;
}
double SyuEnd(const TTeskSYU* s) {
    return s ? s->esta : 0;
}

// The search range of a crossing: the whole alignment for an empty range.
void CrossRange(TTeskSYU* ASyu, double Sta1, double Sta2, double& lo, double& hi) {
    // Equal stations stand for "no limit", so a caller that wants a narrow search must pass two
    // different stations.
    if (std::fabs(Sta1 - Sta2) < 1e-8) {
        lo = SyuStart(ASyu);
        hi = SyuEnd(ASyu);
        return;
    }
    // The margin keeps a crossing that sits exactly on a limit: 100 and 50 give 49.9999 to
    // 100.0001.
    lo = std::min(Sta1, Sta2) - 1e-4;
    hi = std::max(Sta1, Sta2) + 1e-4;
}

// Distance along the line from (X, Y) to the crossing's offset point.
void SetAlongDistance(TTeskXYD& AXyd, double X, double Y, double ADir) {
    // Works in a frame with its origin at (X, Y) and its axis along ADir, so u is negative for a
    // crossing behind the point. This replaces whatever the evaluation left in dx.
    double u = 0, v = 0;
    nubXY2Lcld(2, X, Y, ADir, AXyd.xx, AXyd.yy, &u, &v);
    AXyd.dx = u;
}

} // namespace

bool GetRailXyd(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double ASta, TTeskXYD& AXyd) {
    orvSyuXYD1(ASyu, ABlock, ASta, &AXyd);
    return true;
}

double NearestSyuSta(TTeskSYU* ASyu, double X, double Y, const std::vector<double>& AStas) {
    if (AStas.empty())
        return 0;
    double best = 2147483647.0;
    double ans = AStas.front();
    for (double s : AStas) {
        TTeskXYD p;
        ClearXyd(p);
        orvSyuXYD2(ASyu, s, 0, 0, &p);
        double dir = 0, dist = 0;
        nubDirectiond(2, X, Y, p.xc, p.yc, &dir, &dist);
        if (dist < best) {
            best = dist;
            ans = s;
        }
    }
    return ans;
}

bool FindStaOnLine(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double X, double Y, double ADir,
                   const std::vector<double>& AStas, double& ASta) {
    for (double s : AStas) {
        TTeskXYD p;
        ClearXyd(p);
        orvSyuXYD1(ASyu, ABlock, s, &p);
        double u = 0, v = 0;
        nubXY2Lcld(2, X, Y, ADir, p.xx, p.yy, &u, &v);
        // v is the distance square to the line. u is not tested, so points behind (X, Y) count
        // too.
        if (std::fabs(v) < 1e-6) {
            ASta = s;
            return true;
        }
    }
    return false;
}

bool SyuLineCross(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double Sta1, double Sta2, double X, double Y,
                  double ADir, TTeskXYD& AXyd) {
    ClearXyd(AXyd);
    if (!ASyu)
        return false;
    double range[2];
    CrossRange(ASyu, Sta1, Sta2, range[0], range[1]);
    // The room the crossing export asks for: six stations per offset piece.
    const std::uint64_t room = sorvan::StationRoom(ASyu, ABlock, 6);
    // Refuses to allocate more than 16777216 doubles (128 MiB); the result is then still zeroed.
    if (room > (1u << 24))
        return false;
    std::vector<double> work(std::max<std::uint64_t>(room, 4), 0.0);
    double line[3] = {X, Y, ADir};
    std::int32_t n = 0;
    if (orvSyuLine(ASyu, ABlock, range, line, &n, work.data()) == 0 && n > 0) {
        // Keeps the copy below inside the buffer. Only the first n entries are copied, because the
        // zero filler behind them would otherwise compete as station 0.
        n = std::min<std::int32_t>(n, static_cast<std::int32_t>(work.size()));
        const std::vector<double> found(work.begin(), work.begin() + n);
        orvSyuXYD1(ASyu, ABlock, NearestSyuSta(ASyu, X, Y, found), &AXyd);
        return true;
    }
    // With no crossing reported, the range ends are tested directly, clipped to the alignment. On
    // an alignment from 0 to 500, a search of 400 to 600 tests 399.9999 and 500.
    const std::vector<double> ends = {std::max(range[0], SyuStart(ASyu)), std::min(range[1], SyuEnd(ASyu))};
    double s = 0;
    if (!FindStaOnLine(ASyu, ABlock, X, Y, ADir, ends, s))
        return false;
    orvSyuXYD1(ASyu, ABlock, s, &AXyd);
    return true;
}

bool SyuLineCrossEx(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double Sta1, double Sta2, double X, double Y,
                    double ADir, TTeskXYD& AXyd) {
    double lo = 0, hi = 0;
    CrossRange(ASyu, Sta1, Sta2, lo, hi);
    if (!SyuLineCross(ASyu, nullptr, Sta1, Sta2, X, Y, ADir, AXyd))
        return false;
    if (!ABlock) {
        SetAlongDistance(AXyd, X, Y, ADir);
        return true;
    }
    const double sta = AXyd.sta;
    TTeskXYD off;
    ClearXyd(off);
    orvSyuXYD1(ASyu, ABlock, sta, &off);
    double a = 0, l = 0;
    // Places the search point in the track's frame at the centre crossing: a is how far ahead it
    // lies, l how far to the side. An oblique line shifts along the track as it moves sideways, so
    // the sign of a tells which way the offset crossing has moved.
    nubXY2Lcld(2, AXyd.xc, AXyd.yc, AXyd.sc, X, Y, &a, &l);
    double ahead = 0, back = 0;
    if (a > 0)
        ahead = std::fabs(a) + 1;
    else
        back = std::fabs(a) + 1;
    // If the offset line lies on the other side of the track from the point, the shift goes the
    // opposite way. With the centre crossing at 100, a = 3 and l = 5, a positive dd searches 100
    // to 104 and a negative one 96 to 100. The added 1 keeps the window from being empty, which
    // would mean the whole alignment.
    if (off.dd * l < 0)
        std::swap(ahead, back);
    if (!SyuLineCross(ASyu, ABlock, sta - back, sta + ahead, X, Y, ADir, AXyd))
        return false;
    SetAlongDistance(AXyd, X, Y, ADir);
    return true;
}

bool GetCrossXyd(TTeskSYU* ASyuA, TTeskSYU* ASyuB, TTeskHEI_BLOCK* ABlockB, double BSta1, double BSta2,
                 double AStaA, TTeskXYD& AXydA, TTeskXYD& AXydB) {
    ClearXyd(AXydA);
    orvSyuXYD1(ASyuA, nullptr, AStaA, &AXydA);
    // A quarter turn from A's direction gives its normal. A's point is filled in even when the
    // crossing with B fails.
    const double dir = AXydA.sc + std::numbers::pi / 2;
    double s1 = BSta1, s2 = BSta2;
    if (ABlockB) {
        TTeskXYD c;
        // The centre crossing narrows the offset search to 10 on each side, such as 240 to 260 for
        // a hit at 250. Without a hit the caller's range stays in use.
        if (SyuLineCrossEx(ASyuB, nullptr, BSta1, BSta2, AXydA.xc, AXydA.yc, dir, c)) {
            s1 = c.sta - 10;
            s2 = c.sta + 10;
        }
    }
    return SyuLineCrossEx(ASyuB, ABlockB, s1, s2, AXydA.xc, AXydA.yc, dir, AXydB);
}

double GetSignedDistance(const TTeskXYD& A, const TTeskXYD& B) {
    double dir = 0, d = 0;
    nubDirectiond(2, A.xc, A.yc, B.xc, B.yc, &dir, &d);
    double u = 0, l = 0;
    nubXY2Lcld(2, A.xc, A.yc, A.sc, B.xc, B.yc, &u, &l);
    // The length comes from the two points, the sign from the side of A on which B lies, so A.sc
    // must be filled in.
    return d * nubSgnd(l);
}

void GetPlatEdgeOffsets(int ASide, double AWidth, const TRailD_Rec& ARec, double& ANear, double& AFar) {
    // The edge on the platform's own side: the left edge is no edge of a
    // platform on the right.
    ANear = ARec.Plat_X[ASide != 0 ? 1 : 0];
    // With a width of 2, a left edge at -1.5 gives a far edge at -3.5, and a right edge at 1.5
    // gives 3.5.
    AFar = ASide != 0 ? ANear + AWidth : ANear - AWidth;
}

void SetHeiItem(THeiData& AHei, int ABlock, int AItem, double Sta1, double D1, double Sta2, double D2) {
    RoundDecimal(D1, 5, 1);
    RoundDecimal(D2, 5, 1);
    RoundDecimal(Sta1, 6, 1);
    RoundDecimal(Sta2, 6, 1);
    // The block and item must already exist, so the counts have to be set first.
    TTeskHEI_DATA& it = AHei.GetBlocks(ABlock)->DATA[AItem];
    it.lsta1 = Sta1;
    it.d1 = D1;
    it.lsta2 = Sta2;
    it.d2 = D2;
    // Compares the rounded offsets, so the mode agrees with the stored values: 1.5 and 1.50001
    // give 1, equal ones 0.
    it.mode = std::fabs(D1 - D2) >= 1e-8 ? 1 : 0;
}

void MakePlatHeiBlocks(TRailData& ARail, int ASide, double AWidth, const TStaList& AStaList, THeiData& AHei) {
    AHei.SetBlockCount(0);
    const int n = AStaList.Count();
    if (n < 2)
        return;
    AHei.SetBlockCount(2);
    // Items span pairs of stations, so 4 stations make 3 items in each block.
    AHei.SetDataCounts(0, n - 1);
    AHei.SetDataCounts(1, n - 1);
    TRailD_Rec r0, r1;
    ARail.GetRailD(AStaList[0], r0, true, true);
    for (int i = 0; i + 1 < n; ++i) {
        // Reuses the end of the previous span as the start of this one. Each station is evaluated
        // once, and neighbouring items meet at the same offset.
        if (i > 0)
            r0 = r1;
        ARail.GetRailD(AStaList[i + 1], r1, true, true);
        double n0 = 0, f0 = 0, n1 = 0, f1 = 0;
        GetPlatEdgeOffsets(ASide, AWidth, r0, n0, f0);
        GetPlatEdgeOffsets(ASide, AWidth, r1, n1, f1);
        SetHeiItem(AHei, 0, i, AStaList[i], n0, AStaList[i + 1], n1);
        SetHeiItem(AHei, 1, i, AStaList[i], f0, AStaList[i + 1], f1);
    }
}

} // namespace kel
