// Plane-geometry routines shared by the nose calculations, and the
// tolerance helpers of the nose unit.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

// Last area starting at or before Sta. Areas starting at 0, 100 and 250 give 1 for 120 and 2 for
// 250. A station at or before the first start, or a missing or empty block, gives 0, so 0 does not
// prove that an area exists.
int OfkAreaIndexAt(double Sta, const TTeskOFK_BLOCK* Ofk) {
    if (!Ofk || !Ofk->AREA || Ofk->nn <= 0 || !(Sta > Ofk->AREA[0].sta))
        return 0;
    int r = 0;
    for (int i = 0; i < Ofk->nn; ++i)
        if (Ofk->AREA[i].sta <= Sta)
            r = i;
    return r;
}

bool SameSta6(double a, double b) {
    return std::fabs(a - b) <= 1e-6;
}
// Compares each axis by itself, so two points may lie slightly more than 1e-6 apart on the
// diagonal and still match.
bool SamePoint6(double x1, double y1, double x2, double y2) {
    return SameSta6(x1, x2) && SameSta6(y1, y2);
}
TNoseRange SortRange(double a, double b) {
    TNoseRange r;
    r[0] = std::min(a, b);
    r[1] = std::max(a, b);
    return r;
}
// Takes the ends in either order and accepts a station up to 1e-6 outside them.
bool Between6(double a, double b, double sta) {
    if (SameSta6(a, sta) || SameSta6(b, sta))
        return true;
    return std::min(a, b) <= sta && sta <= std::max(a, b);
}
bool StaInRange(const TNoseRange& r, double sta) {
    return Between6(r[0], r[1], sta);
}
// No tolerance here, and the value comes first, whereas Between6 takes it last.
bool BetweenExact(double v, double a, double b) {
    return std::min(a, b) <= v && v <= std::max(a, b);
}

// Splits the point's offset into parts along and across the segment: the across part must vanish
// within 1e-6 and the along part lie between 0 and the length. A segment without length accepts
// just its own point.
bool OnSegment6(double x1, double y1, double x2, double y2, double px, double py) {
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (len <= 0)
        return SamePoint6(x1, y1, px, py);
    const double ux = dx / len, uy = dy / len;
    const double along = (px - x1) * ux + (py - y1) * uy;
    const double across = -(px - x1) * uy + (py - y1) * ux;
    if (!SameSta6(across, 0))
        return false;
    return SamePoint6(x1, y1, px, py) || SamePoint6(x2, y2, px, py) || Between6(0, len, along);
}

namespace {

// The search range of a nose geometry routine: equal ends are the whole
// alignment (0, 0); otherwise limited to the alignment and the block.
void SearchRange(const TTeskSYU* Syu, const TTeskHEI_BLOCK* Blk, TNoseRange r, double out[2]) {
    // Equality is tested, not zero: a range of 50 to 50 also means the whole alignment.
    if (SameSta6(r[0], r[1])) {
        out[0] = out[1] = 0;
        return;
    }
    double a = std::min(r[0], r[1]), b = std::max(r[0], r[1]);
    a = std::max(a, std::min(double(Syu->ssta), double(Syu->esta)));
    b = std::min(b, std::max(double(Syu->ssta), double(Syu->esta)));
    // A block with Flg 0 does not limit the search by its own stations.
    if (Blk && Blk->Flg != 0) {
        a = std::max(a, std::min(double(Blk->Ssta), double(Blk->Esta)));
        b = std::min(b, std::max(double(Blk->Ssta), double(Blk->Esta)));
    }
    out[0] = std::min(a, b);
    out[1] = std::max(a, b);
}

bool Usable(const TTeskSYU* Syu) {
    return Syu && Syu->data && Syu->nn > 0;
}

// Point of the line or its offset line at sta.
bool PointAt(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, double sta, TTeskXYD& x) {
    x = TTeskXYD{};
    return orvSyuXYD1(Syu, Blk, sta, &x) == 0;
}

// Room for the stations a search may return, capped at 1048576 entries. NearestOf cuts the
// reported count to the same size before it reads.
std::vector<double> StationBuf(const TTeskSYU* Syu, const TTeskHEI_BLOCK* Blk, int per) {
    const std::uint64_t n = sorvan::StationRoom(Syu, Blk, per);
    return std::vector<double>(std::size_t(std::min<std::uint64_t>(n, 1u << 20)), 0.0);
}

// Of the candidate stations, the point nearest to (px, py).
bool NearestOf(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, const std::vector<double>& st, std::int32_t n, double px,
               double py, TTeskXYD& best) {
    bool found = false;
    double bestD = std::numeric_limits<double>::infinity();
    n = std::min<std::int32_t>(n, std::int32_t(st.size()));
    for (int i = 0; i < n; ++i) {
        TTeskXYD x;
        if (!PointAt(Syu, Blk, st[std::size_t(i)], x))
            continue;
        const double d = std::hypot(x.xx - px, x.yy - py);
        // The strict comparison keeps the earlier candidate on a tie. Stations without a point are
        // skipped, and best is left alone when none has one.
        if (d < bestD) {
            bestD = d;
            best = x;
            found = true;
        }
    }
    return found;
}

// The first end of the search range (begin first) whose point passes test.
template <class Test>
bool RangeEnd(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, const double r[2], Test test, TTeskXYD& best) {
    double ends[2] = {r[0], r[1]};
    // 0, 0 stands for the whole alignment, so the real end stations replace it, the smaller one
    // first.
    if (r[0] == 0 && r[1] == 0) {
        ends[0] = std::min(double(Syu->ssta), double(Syu->esta));
        ends[1] = std::max(double(Syu->ssta), double(Syu->esta));
    }
    for (double e : ends) {
        TTeskXYD x;
        if (PointAt(Syu, Blk, e, x) && test(x)) {
            best = x;
            return true;
        }
    }
    return false;
}

} // namespace

// Gives the first crossing reported, as a station on each line. StaA and StaB keep their values on
// failure.
bool CrossHeiLines(TTeskSYU* SyuA, TTeskHEI_BLOCK* BlkA, TNoseRange RangeA, TTeskSYU* SyuB,
                   TTeskHEI_BLOCK* BlkB, TNoseRange RangeB, double& StaA, double& StaB) {
    if (!Usable(SyuA) || !Usable(SyuB))
        return false;
    const std::uint64_t room = sorvan::InterRoom(SyuA, BlkA, SyuB, BlkB);
    // Refuses an oversized result instead of capping the buffers, since orvInter fills both
    // arrays.
    if (room > (1u << 20))
        return false;
    std::vector<double> a(std::size_t(room), 0.0), b(std::size_t(room), 0.0);
    double ra[2] = {RangeA[0], RangeA[1]}, rb[2] = {RangeB[0], RangeB[1]};
    std::int32_t n = 0;
    if (orvInter(SyuA, BlkA, ra, SyuB, BlkB, rb, &n, a.data(), b.data()) != 0 || n < 1)
        return false;
    StaA = a[0];
    StaB = b[0];
    return true;
}

bool SyuLineCrossXYD(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, TNoseRange Range, double X, double Y, double Dir,
                     double Shift, TTeskXYD& Xyd) {
    if (!Usable(Syu))
        return false;
    // Moved across the direction (right positive).
    const double px = X + Shift * std::cos(Dir + M_PI / 2), py = Y + Shift * std::sin(Dir + M_PI / 2);
    const double ux = std::cos(Dir), uy = std::sin(Dir);
    double r[2];
    SearchRange(Syu, Blk, Range, r);
    std::vector<double> st = StationBuf(Syu, Blk, 6);
    double line[3] = {px, py, Dir};
    std::int32_t n = 0;
    TTeskXYD best{};
    // The crossing nearest the shifted start point wins. If the search yields nothing, an end of
    // the range lying within 1e-6 of the line is accepted, so a line just touching the end still
    // counts.
    bool found = orvSyuLine(Syu, Blk, r, line, &n, st.data()) == 0 && n > 0 &&
                 NearestOf(Syu, Blk, st, n, px, py, best);
    if (!found)
        found = RangeEnd(
            Syu, Blk, r,
            [&](const TTeskXYD& x) { return std::fabs(-(x.xx - px) * uy + (x.yy - py) * ux) < 1e-6; }, best);
    if (!found)
        return false;
    Xyd = best;
    // dx is replaced by the signed distance along the line from the shifted point. X = Y = 0, Dir
    // 0 and Shift 2 start at (0, 2); a crossing at (5, 2) gives dx = 5.
    Xyd.dx = (best.xx - px) * ux + (best.yy - py) * uy;
    return true;
}

bool SyuPerpXYD(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, TNoseRange Range, double X, double Y, TTeskXYD& Xyd) {
    if (!Usable(Syu))
        return false;
    double r[2];
    SearchRange(Syu, Blk, Range, r);
    std::vector<double> st = StationBuf(Syu, Blk, 2);
    double pt[2] = {X, Y};
    std::int32_t n = 0;
    TTeskXYD best{};
    bool found = orvGeo1(Blk ? 1 : 0, Syu, Blk, r, pt, &n, st.data()) == 0 && n > 0 &&
                 NearestOf(Syu, Blk, st, n, X, Y, best);
    // Fallback for a foot exactly at an end of the range: the end is taken when the point has no
    // part along the tangent there, within 1e-6.
    if (!found)
        found = RangeEnd(
            Syu, Blk, r,
            [&](const TTeskXYD& x) {
                return SameSta6((X - x.xx) * std::cos(x.ss) + (Y - x.yy) * std::sin(x.ss), 0);
            },
            best);
    if (!found)
        return false;
    Xyd = best;
    // Signed lateral offset of the point, right positive.
    Xyd.dx = (X - best.xx) * std::cos(best.ss + M_PI / 2) + (Y - best.yy) * std::sin(best.ss + M_PI / 2);
    return true;
}

bool SyuArcXYD(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, TNoseRange Range, double X, double Y, double R,
               TTeskXYD& Xyd) {
    if (!Usable(Syu))
        return false;
    double r[2];
    // Unlike SearchRange, this sorts the range but does not cut it to the alignment or the block.
    if (SameSta6(Range[0], Range[1])) {
        r[0] = r[1] = 0;
    } else {
        r[0] = std::min(Range[0], Range[1]);
        r[1] = std::max(Range[0], Range[1]);
    }
    std::vector<double> st = StationBuf(Syu, Blk, 6);
    double c[3] = {X, Y, R};
    std::int32_t n = 0;
    if (orvSyuArc(Syu, Blk, r, c, &n, st.data()) != 0 || n < 1)
        return false;
    // Takes the first station found, not the nearest, so a caller expecting several cuts must
    // narrow Range. PointAt clears Xyd first, so a failure at this step leaves it zeroed.
    return PointAt(Syu, Blk, st[0], Xyd);
}

// Builds a line of two pieces, A to M and M to B. Swapped ends take their offsets with them, but M
// is not sorted and has to lie between them.
void SetTaperHeiLine(TTeskHEI_BLOCK& Blk, double A, double DA, double M, double DM, double B, double DB) {
    if (A > B) {
        std::swap(A, B);
        std::swap(DA, DB);
    }
    HeiBlockSetDataCount(Blk, 2);
    Blk.Flg = 0;
    Blk.Ssta = A;
    Blk.Esta = B;
    const double s[3] = {A, M, B}, d[3] = {DA, DM, DB};
    for (int i = 0; i < 2; ++i) {
        TTeskHEI_DATA& it = Blk.DATA[i];
        std::memset(it.comment, 0, sizeof it.comment);
        it.comment[0] = '?';
        it.lsta1 = s[i];
        it.d1 = d[i];
        it.lsta2 = s[i + 1];
        it.d2 = d[i + 1];
        // 1 where the offset changes along the piece, 0 where it is constant: offsets 3, 3, 5 give
        // 0 and then 1.
        it.mode = d[i] != d[i + 1] ? 1 : 0;
    }
}

// Both ends of a piece move by the same amount, so its mode stays valid.
void ShiftHeiLine(TTeskHEI_BLOCK& Blk, double Value) {
    for (int i = 0; Blk.DATA && i < Blk.NN; ++i) {
        Blk.DATA[i].d1 += Value;
        Blk.DATA[i].d2 += Value;
    }
}

TTeskSYU_DATA MakeSyuElement(double X1, double Y1, double X2, double Y2, double R) {
    TTeskSYU_DATA e{};
    const double chord = std::hypot(X2 - X1, Y2 - Y1);
    e.x1 = X1;
    e.y1 = Y1;
    e.x2 = X2;
    e.y2 = Y2;
    // A circle narrower than the chord cannot pass through both points, so such an R, like 0,
    // gives a straight element.
    if (2 * std::fabs(R) < chord || R == 0) {
        e.curve = 1;
        e.s1 = e.s2 = std::atan2(Y2 - Y1, X2 - X1);
        e.len = chord;
        return e;
    }
    // Centre on the side chosen by the sign of R (right of the chord for R > 0).
    const double mx = (X1 + X2) / 2, my = (Y1 + Y2) / 2;
    // Distance from the middle of the chord to the centre. From (0, 0) to (6, 0) with R = 5 it is
    // 4, so the centre is (3, 4); the swept angle is 2 * asin(0.6) = 1.287 and the length 6.435.
    // The limits here and in the asin absorb rounding when the chord is a full diameter.
    const double h = std::sqrt(std::max(0.0, R * R - chord * chord / 4));
    const double dir = std::atan2(Y2 - Y1, X2 - X1);
    const double side = R > 0 ? 1.0 : -1.0;
    const double cx = mx + side * h * std::cos(dir + M_PI / 2), cy = my + side * h * std::sin(dir + M_PI / 2);
    const double swept = 2 * std::asin(std::min(1.0, chord / (2 * std::fabs(R))));
    const double a1 = std::atan2(Y1 - cy, X1 - cx), a2 = std::atan2(Y2 - cy, X2 - cx);
    e.curve = 2;
    e.sr = e.er = R;
    e.xm1 = e.xm2 = cx;
    e.ym1 = e.ym2 = cy;
    // The tangent stands at a right angle to the radius, turned by the side of the centre. The
    // headings are not brought back into one turn.
    e.s1 = a1 + side * M_PI / 2;
    e.s2 = a2 + side * M_PI / 2;
    e.len = std::fabs(R) * swept;
    return e;
}

// Syu owns its rows, which must come from new[]. Clearing the pointer and count makes a second
// call harmless.
void FreeSyuRows(TTeskSYU& Syu) noexcept {
    delete[] Syu.data;
    Syu.data = nullptr;
    Syu.nn = 0;
}

// Replaces the rows of Syu with the element and a closing row. E must not be one of Syu's own
// rows, because they are freed before E is copied.
void MakeSyuFromElement(const TTeskSYU_DATA& E, TTeskSYU& Syu) {
    FreeSyuRows(Syu);
    Syu.syubetu = 3;
    Syu.data = new TTeskSYU_DATA[2]();
    Syu.nn = 2;
    Syu.data[0] = E;
    Syu.data[0].sta = 0;
    TTeskSYU_DATA& end = Syu.data[1];
    end = TTeskSYU_DATA{};
    // The closing row has no length of its own; it holds the end station, point and heading.
    end.curve = 65535;
    end.sta = E.len;
    end.x1 = E.x2;
    end.y1 = E.y2;
    end.s1 = E.s2;
    Syu.ssta = 0;
    Syu.esta = E.len;
}

bool MakeSyuFromPoints(const std::vector<double>& X, const std::vector<double>& Y, TTeskSYU& Syu) {
    const std::size_t n = std::min(X.size(), Y.size());
    // Checked before the old rows are freed, so a refused call leaves Syu as it was.
    if (n < 2)
        return false;
    FreeSyuRows(Syu);
    Syu.syubetu = 3;
    Syu.data = new TTeskSYU_DATA[n]();
    Syu.nn = std::int32_t(n);
    double sta = 0;
    // n points give n - 1 straight rows, each starting at the summed length so far: (0, 0), (3, 4)
    // and (3, 10) give stations 0 and 5 and an end at 11. Repeated points give a row of length 0
    // with heading 0.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TTeskSYU_DATA& r = Syu.data[i];
        r.curve = 1;
        r.sta = sta;
        r.x1 = X[i];
        r.y1 = Y[i];
        r.x2 = X[i + 1];
        r.y2 = Y[i + 1];
        r.s1 = r.s2 = std::atan2(Y[i + 1] - Y[i], X[i + 1] - X[i]);
        r.len = std::hypot(X[i + 1] - X[i], Y[i + 1] - Y[i]);
        sta += r.len;
    }
    TTeskSYU_DATA& last = Syu.data[n - 1];
    last.curve = 65535;
    last.sta = sta;
    last.x1 = X[n - 1];
    last.y1 = Y[n - 1];
    last.s1 = n >= 2 ? Syu.data[n - 2].s2 : 0;
    last.len = 0;
    Syu.ssta = 0;
    Syu.esta = sta;
    return true;
}

} // namespace kel
