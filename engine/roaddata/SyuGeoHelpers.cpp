#include "engine/roaddata/SyuGeoHelpers.h"

#include "engine/roaddata/SyuSearchIndex.h"

#include "alignment/Sorvan.h"
#include "core/values/ToleranceMath.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

namespace {

const TOrvPrec& PrecOf(const TOrvPrec* p) {
    return p ? *p : static_cast<const TOrvPrec&>(GetInternalPrec());
}

bool NoLine(const TTeskSYU* Syu, const TTeskHEI_BLOCK* Block) {
    return !Syu || Syu->nn <= 0 || !Syu->data || !Block || Block->NN <= 0 || !Block->DATA;
}

// Length along the offset line over [a, b] inside element i (from station
// e0): the offset curve's length over the pieces of items, and the station
// difference over the gaps between items.
double ElementLength(TTeskSYU* Syu, const TTeskHEI_BLOCK* Block, int i, double e0, double a, double b) {
    TSENKEId line{};
    orvSyuToSen(Syu, i, &line);
    // Items lie in station order: those ending before a are passed over.
    int32_t item = 0;
    for (int32_t hi = Block->NN; item < hi;) {
        const int32_t mid = (item + hi) / 2;
        if (Block->DATA[mid].lsta2 < a)
            item = mid + 1;
        else
            hi = mid;
    }
    double S1 = a, total = 0;
    for (int guard = 0; b > S1 && guard <= Block->NN + 1; ++guard) {
        const double from = S1;
        double S2 = b;
        THeiPiece piece{};
        if (HeiPieceOnElement(e0, Block, item, S1, S2, piece) != 0) {
            total += b - from; // the rest of the element lies in a gap
            break;
        }
        total += S1 - from; // a gap skipped before the item
        if (line.mode == kNubKindStraight) {
            // Beside a straight the offset line is straight as well.
            total += std::hypot(piece.x2 - piece.x1, piece.y2 - piece.y1);
        } else {
            const THEIKOUd p{piece.x1, piece.y1, piece.x2, piece.y2, 0};
            double l1 = 0, l2 = 0;
            nubKfkxd(&line, &p, piece.x1, &l1);
            nubKfkxd(&line, &p, piece.x2, &l2);
            total += std::fabs(l2 - l1);
        }
        S1 = S2;
    }
    return total;
}

// Running length L(s) along the offset line (see KfkLenAtSta). Gaps between
// items count by station; each element's share of them is part of its
// length, so that a whole cached element needs no walk over the items.
double LengthTo(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Block, double s) {
    if (NoLine(Syu, Block))
        return s;
    const TTeskHEI_DATA* items = Block->DATA;
    const int NN = Block->NN;
    const double c = items[0].lsta1;
    if (s < c)
        return s;
    s = std::min(s, double(items[NN - 1].lsta2));
    const int n = Syu->nn;
    if (Cache.size() < size_t(n))
        Cache.resize(size_t(n), TKfkLen{false, 0});
    const TTeskSYU_DATA* rows = Syu->data;
    auto sta = [&](int k) { return double(rows[k].sta); };
    // First element ending at or beyond c, last starting at or before s.
    int first = 0, hi = n - 2;
    while (first < hi) {
        const int mid = (first + hi) / 2;
        if (sta(mid + 1) >= c)
            hi = mid;
        else
            first = mid + 1;
    }
    int last = first - 1;
    for (int lo = first, h = n - 2; lo <= h;) {
        const int mid = (lo + h) / 2;
        if (sta(mid) <= s) {
            last = mid;
            lo = mid + 1;
        } else {
            h = mid - 1;
        }
    }
    // The end elements may be partial; the ones between are whole and come
    // from the cache, measured once. Their sum runs in four lanes in a fixed
    // order, so a warm and a cold query give the same bits.
    auto elementAt = [&](int i) {
        const double e0 = sta(i), e1 = sta(i + 1);
        if (e1 < c)
            return 0.0;
        const double a = std::max(e0, c), b = std::min(e1, s);
        const bool partial = c > e0 || e1 > s;
        if (!partial && Cache[size_t(i)].flg)
            return double(Cache[size_t(i)].Len);
        const double total = ElementLength(Syu, Block, i, e0, a, b);
        if (!partial)
            Cache[size_t(i)] = TKfkLen{true, total};
        return total;
    };
    double sum = c;
    if (last < first)
        return sum;
    sum += elementAt(first);
    if (last == first)
        return sum;
    const TKfkLen* cached = Cache.data();
    auto sumInner = [cached, first, last](double& out) {
        double l0 = 0, l1 = 0, l2 = 0, l3 = 0;
        bool all = true;
        int i = first + 1;
        for (; i + 3 < last; i += 4) {
            all = all & cached[i].flg & cached[i + 1].flg & cached[i + 2].flg & cached[i + 3].flg;
            l0 += cached[i].Len;
            l1 += cached[i + 1].Len;
            l2 += cached[i + 2].Len;
            l3 += cached[i + 3].Len;
        }
        for (; i < last; ++i) {
            all = all & cached[i].flg;
            l0 += cached[i].Len;
        }
        out = (l0 + l1) + (l2 + l3);
        return all;
    };
    double inner = 0;
    if (!sumInner(inner)) {
        for (int k = first + 1; k < last; ++k)
            if (!Cache[size_t(k)].flg)
                elementAt(k);
        sumInner(inner);
    }
    sum += inner;
    sum += elementAt(last);
    return sum;
}

} // namespace

int32_t HeiPieceOnElement(double ElemSta, const TTeskHEI_BLOCK* Block, int32_t& ItemIdx, double& S1,
                          double& S2, THeiPiece& Piece) {
    if (!Block) {
        Piece = THeiPiece{S1 - ElemSta, 0, S2 - ElemSta, 0};
        return 0;
    }
    int k = std::max(ItemIdx, 0);
    while (k < Block->NN && (Block->DATA[k].lsta1 > S2 || Block->DATA[k].lsta2 < S1))
        ++k;
    if (k >= Block->NN)
        return 3009;
    const TTeskHEI_DATA it = Block->DATA[k];
    if (it.lsta1 > S1)
        S1 = it.lsta1;
    if (S2 > it.lsta2)
        S2 = it.lsta2;
    Piece.x1 = S1 - ElemSta;
    Piece.x2 = S2 - ElemSta;
    Piece.y1 = nubHDaiked(it.lsta1, it.d1, it.lsta2, it.d2, S1);
    Piece.y2 = nubHDaiked(it.lsta1, it.d1, it.lsta2, it.d2, S2);
    ItemIdx = std::fabs(it.lsta2 - S2) < 1e-6 ? k + 1 : k;
    return 0;
}

void KfkLenAtSta(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Block, double Sta, double& Len) {
    Len = LengthTo(Syu, Cache, Block, Sta);
    if (Syu && Syu->ssta < 0)
        Len -= LengthTo(Syu, Cache, Block, 0);
}

void KfkStaAtLen(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Block, double Len, double& Sta) {
    if (NoLine(Syu, Block)) {
        Sta = Len;
        return;
    }
    auto lenAt = [&](double s) {
        double l = 0;
        KfkLenAtSta(Syu, Cache, Block, s, l);
        return l;
    };
    const double lo = std::max(double(Syu->ssta), double(Block->DATA[0].lsta1));
    const double hi = std::min(double(Syu->esta), double(Block->DATA[Block->NN - 1].lsta2));
    if (lenAt(lo) > Len) {
        Sta = lo;
        return;
    }
    if (Len > lenAt(hi)) {
        Sta = hi;
        return;
    }
    double step = hi - lo, base = lo, prev = 0, s = lo;
    for (int pass = 0; pass < 30; ++pass) {
        step /= 10;
        bool crossed = false;
        for (int j = pass == 0 ? 0 : 1; j <= 10; ++j) {
            s = base + step * j;
            const double d = lenAt(s) - Len;
            if (std::fabs(d) < 1e-8) {
                Sta = s;
                return;
            }
            if (j > 0 && std::signbit(d) != std::signbit(prev)) {
                crossed = true;
                break;
            }
            prev = d;
        }
        if (!crossed)
            break;
        base = s - step;
    }
    Sta = s;
}

int32_t HeiBlockFindItem(const TOrvPrec* Prec, const TTeskHEI_BLOCK* Block, double Sta, int32_t Lo,
                         int32_t Hi) {
    if (!Block || Block->NN <= 0)
        return -1;
    const TPrecision& p = PrecOf(Prec).PrecSta();
    if (Lo < 0)
        Lo = 0;
    if (Hi < 0)
        Hi = Block->NN - 1;
    Hi = std::min(Hi, Block->NN - 1);
    const int lo0 = Lo;
    while (Lo <= Hi) {
        int mid = (Lo + Hi) / 2;
        const TTeskHEI_DATA& it = Block->DATA[mid];
        if (p.InRange(it.lsta1, it.lsta2, Sta)) {
            while (mid > lo0 && p.InRange(Block->DATA[mid - 1].lsta1, Block->DATA[mid - 1].lsta2, Sta))
                --mid;
            return mid;
        }
        if (it.lsta1 > Sta)
            Hi = mid - 1;
        else
            Lo = mid + 1;
    }
    return -1;
}

bool HeiBlockOffsetAt(const TOrvPrec* Prec, const TTeskHEI_BLOCK* Block, double Sta, double& Offset) {
    Offset = 0;
    const int32_t k = HeiBlockFindItem(Prec, Block, Sta, -1, -1);
    if (k < 0)
        return false;
    const TTeskHEI_DATA it = Block->DATA[k];
    Offset = nubHDaiked(it.lsta1, it.d1, it.lsta2, it.d2, Sta);
    return true;
}

int32_t SyuXYDWithOffset(const TOrvPrec* Prec, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block, double Sta,
                         TTeskXYD& XYD) {
    std::memset(&XYD, 0, sizeof XYD);
    const int32_t rc = orvSyuXYD1(Syu, nullptr, Sta, &XYD);
    if (Block) {
        double dd = 0;
        HeiBlockOffsetAt(Prec, Block, Sta, dd);
        XYD.dd = dd;
        double x = 0, y = 0;
        nubXY2Gbld(2, XYD.xc, XYD.yc, XYD.sc, 0, dd, &x, &y);
        XYD.xx = x;
        XYD.yy = y;
    }
    return rc;
}

namespace {

// The nearest-station search over [SSta, ESta] by sampling every element of
// the range.
// Runs: stretches of [SSta, ESta] in order outside which no foot can be the
// nearest; only their feet are looked for (the ends and main points of the
// whole range are still tried).
using TStaRuns = std::vector<std::pair<double, double>>;

// The plan point of the answer, for a caller that measures its distance.
struct TScanWinner {
    bool Ok = false;
    double XX = 0, YY = 0;
};

// RowXyd: the points of the rows' own stations as orvSyuXYD1 gives them
// (without offset line), taken in place of evaluating those stations again.
bool NearestStaScan(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double SSta, double ESta,
                    double X, double Y, double& Sta, double& XC, double& YC, double& Dir,
                    const TStaRuns* Runs = nullptr, bool Ascending = false,
                    const std::vector<TTeskXYD>* RowXyd = nullptr, TScanWinner* Winner = nullptr) {
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return false;
    const TPrecision& p = PrecOf(Prec).PrecSta();
    const int nn = Syu->nn;
    const int32_t blockItems = Block ? int32_t(Block->NN) : 0;
    const int pieces = nn + std::max(blockItems, 0) + 1;
    // The room the alignment library may fill, kept between calls.
    thread_local std::vector<double> cand;
    const size_t room = size_t(6 * pieces + 4 * nn + 8);
    if (cand.size() < room)
        cand.resize(room, 0.0);
    double point[6] = {X, Y, 0, 0, 0, 0};
    thread_local std::vector<double> stations;
    stations.clear();
    const TStaRuns whole{{SSta, ESta}};
    for (const auto& [r0, r1] : Runs ? *Runs : whole) {
        double range[2] = {r0, r1};
        int32_t count = 0;
        if (orvGeo1(1, Syu, Block, range, point, &count, cand.data()) != 0)
            count = 0;
        count = std::clamp<int32_t>(count, 0, int32_t(room) - 1);
        stations.insert(stations.end(), cand.begin(), cand.begin() + count);
    }
    // A point on the normal at an end or a main point (no foot there); with
    // the row whose station it is, when known.
    struct TTest {
        double s;
        int row;
    };
    thread_local std::vector<TTest> tests;
    tests.clear();
    // Rows known to ascend hold the stations of the range in one stretch.
    int from = 0;
    if (Ascending) {
        int lo = 0, len = nn;
        while (len > 0) {
            const int half = len / 2;
            if (double(Syu->data[lo + half].sta) < SSta) {
                lo += half + 1;
                len -= half + 1;
            } else {
                len = half;
            }
        }
        from = lo;
    }
    const bool cached = RowXyd && int(RowXyd->size()) == nn;
    tests.push_back({SSta, cached && Ascending && from < nn && Syu->data[from].sta == SSta ? from : -1});
    for (int i = from; i < nn; ++i) {
        const double s = Syu->data[i].sta;
        if (!(s < SSta || s > ESta))
            tests.push_back({s, cached ? i : -1});
        else if (Ascending && s > ESta)
            break;
    }
    {
        const TTest& last = tests.back();
        tests.push_back({ESta, last.row >= 0 && last.s == ESta ? last.row : -1});
    }
    bool have = false;
    double best = 0, bestAlong = 0;
    // A station tried again (the range ends are main points too) answers as
    // before and cannot be strictly nearer the normal: it is passed over.
    bool tried = false;
    double last = 0;
    for (const TTest& t : tests) {
        const double s = t.s;
        if (s < SSta || s > ESta)
            continue;
        if (tried && s == last)
            continue;
        tried = true;
        last = s;
        TTeskXYD xyd{};
        if (t.row >= 0)
            xyd = (*RowXyd)[size_t(t.row)];
        else if (orvSyuXYD1(Syu, nullptr, s, &xyd) != 0)
            continue;
        double along = 0, off = 0;
        XYToStaOffsetSide(false, xyd.xc, xyd.yc, xyd.sc, X, Y, along, off);
        if (std::fabs(along) < p.Eps() && (!have || std::fabs(along) < bestAlong)) {
            have = true;
            best = s;
            bestAlong = std::fabs(along);
        }
    }
    if (have)
        stations.push_back(best);
    if (stations.empty())
        return false;
    double bestD = 0;
    bool first = true;
    TScanWinner win;
    for (double s : stations) {
        TTeskXYD xyd{};
        double cx = 0, cy = 0, cd = 0, dist = 2147483647.0;
        const bool ok = SyuXYDWithOffset(Prec, Syu, Block, s, xyd) == 0;
        if (ok) {
            cx = xyd.xc;
            cy = xyd.yc;
            cd = xyd.sc;
            dist = (X - xyd.xx) * (X - xyd.xx) + (Y - xyd.yy) * (Y - xyd.yy);
        }
        if (first || dist < bestD) {
            first = false;
            bestD = dist;
            Sta = s;
            XC = cx;
            YC = cy;
            Dir = cd;
            win = {ok, xyd.xx, xyd.yy};
        }
    }
    if (Winner)
        *Winner = win;
    return true;
}

bool LocalSearch = true;

// The plan positions of an alignment's element starts, evaluated once per
// alignment and kept for the searches that follow on the same record. A
// record is recognised by its address, its rows' address and count, its
// station range and a fingerprint of the rows' geometry, so that a record
// changed in place is evaluated afresh.
struct TPlanIndex {
    const TTeskSYU* Syu = nullptr;
    const TTeskSYU_DATA* Data = nullptr;
    int32_t nn = 0;
    double SSta = 0, ESta = 0;
    uint64_t Print = 0;
    bool Usable = false;
    std::vector<double> X, Y;
};

uint64_t Mix(uint64_t h, double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    h ^= b + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t Fingerprint(const TTeskSYU* Syu) {
    uint64_t h = Mix(0, double(Syu->curve));
    h = Mix(h, double(Syu->AxisType));
    for (int i = 0; i < Syu->nn; ++i) {
        const TTeskSYU_DATA& r = Syu->data[i];
        h = Mix(Mix(Mix(h, r.sta), r.len), double(r.curve));
        h = Mix(Mix(Mix(h, r.sr), r.er), r.para);
        h = Mix(Mix(Mix(h, r.x1), r.y1), r.s1);
    }
    return h;
}

const TPlanIndex& PlanIndexOf(TTeskSYU* Syu) {
    thread_local TPlanIndex cache[4];
    thread_local int next = 0;
    const uint64_t print = Fingerprint(Syu);
    for (const TPlanIndex& c : cache)
        if (c.Syu == Syu && c.Data == Syu->data && c.nn == Syu->nn && c.SSta == Syu->ssta &&
            c.ESta == Syu->esta && c.Print == print)
            return c;
    TPlanIndex& c = cache[next];
    next = (next + 1) % 4;
    c.Syu = Syu;
    c.Data = Syu->data;
    c.nn = Syu->nn;
    c.SSta = Syu->ssta;
    c.ESta = Syu->esta;
    c.Print = print;
    c.Usable = true;
    c.X.assign(size_t(Syu->nn), 0.0);
    c.Y.assign(size_t(Syu->nn), 0.0);
    for (int i = 0; i < Syu->nn && c.Usable; ++i) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(Syu, nullptr, Syu->data[i].sta, &xyd) != 0 || !std::isfinite(xyd.xc) ||
            !std::isfinite(xyd.yc))
            c.Usable = false;
        c.X[size_t(i)] = xyd.xc;
        c.Y[size_t(i)] = xyd.yc;
    }
    return c;
}

// One element of the alignment for the local searches: its station span
// and a lower bound of the distance from the query point to any point of it.
// A curve of arc length L from S to E has |S - Q| + |Q - E| <= L at each of
// its points Q, so (|P - S| + |P - E| - L) / 2 bounds the element's distance
// from P below.
struct TElemBound {
    double S1, S2, Low;
    double Reach; // the element's arc length
    int Row;
};

// The elements of [SSta, ESta] with their bounds from (X, Y), or empty when
// the alignment does not allow the local search (stations falling back,
// element starts not evaluated, too few elements for it to pay).
std::vector<TElemBound> ElementBounds(const TTeskSYU* Syu, const TPlanIndex& ix, double SSta, double ESta,
                                      double X, double Y) {
    std::vector<TElemBound> out;
    const int nn = Syu->nn;
    if (nn < 8 || !(SSta <= ESta) || !ix.Usable)
        return out;
    out.reserve(size_t(nn));
    for (int i = 0; i + 1 < nn; ++i) {
        const TTeskSYU_DATA& a = Syu->data[i];
        const TTeskSYU_DATA& b = Syu->data[i + 1];
        const double span = b.sta - a.sta;
        if (!(span >= 0) || !std::isfinite(a.len)) {
            out.clear();
            return out;
        }
        const double s1 = std::max(double(a.sta), SSta), s2 = std::min(double(b.sta), ESta);
        if (s1 > s2)
            continue;
        const double reach = std::max(std::fabs(a.len), span);
        const double xs = X - ix.X[size_t(i)], ys = Y - ix.Y[size_t(i)];
        const double xe = X - ix.X[size_t(i + 1)], ye = Y - ix.Y[size_t(i + 1)];
        const double ds = std::sqrt(xs * xs + ys * ys), de = std::sqrt(xe * xe + ye * ye);
        out.push_back({s1, s2, (ds + de - reach) / 2, reach, i});
    }
    return out;
}

// The station span of the elements whose bound does not exceed D, joined
// with the span of elements [Lo, Hi]; false when it is that span itself.
bool WidenedSpan(const std::vector<TElemBound>& E, size_t Lo, size_t Hi, double D, double& S1, double& S2) {
    const double limit = D + 1e-6 + 1e-9 * std::fabs(D);
    size_t lo = Lo, hi = Hi;
    for (size_t i = 0; i < E.size(); ++i)
        if (E[i].Low <= limit) {
            lo = std::min(lo, i);
            hi = std::max(hi, i);
        }
    S1 = E[lo].S1;
    S2 = E[hi].S2;
    return lo != Lo || hi != Hi;
}

// The element of the smallest bound.
void NearestElements(const std::vector<TElemBound>& E, size_t& Lo, size_t& Hi) {
    size_t k = 0;
    for (size_t i = 1; i < E.size(); ++i)
        if (E[i].Low < E[k].Low)
            k = i;
    Lo = Hi = k;
}

} // namespace

void SetSyuLocalSearch(bool On) {
    LocalSearch = On;
}

bool SyuNearestSta(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double SSta, double ESta,
                   double X, double Y, double& Sta, double& XC, double& YC, double& Dir) {
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return false;
    // On the alignment itself the answer can only come from elements whose
    // bound is within the distance of a foot already found: search near the
    // closest element first, then over the elements that may still be closer.
    if (!Block && LocalSearch) {
        const std::vector<TElemBound> E = ElementBounds(Syu, PlanIndexOf(Syu), SSta, ESta, X, Y);
        if (!E.empty()) {
            size_t lo = 0, hi = 0;
            NearestElements(E, lo, hi);
            double s = 0, xc = 0, yc = 0, dir = 0;
            if (NearestStaScan(Prec, Syu, nullptr, E[lo].S1, E[hi].S2, X, Y, s, xc, yc, dir)) {
                TTeskXYD xyd{};
                if (SyuXYDWithOffset(Prec, Syu, nullptr, s, xyd) == 0) {
                    double s1 = 0, s2 = 0;
                    const double d = std::hypot(X - xyd.xx, Y - xyd.yy);
                    if (!WidenedSpan(E, lo, hi, d, s1, s2)) {
                        Sta = s;
                        XC = xc;
                        YC = yc;
                        Dir = dir;
                        return true;
                    }
                    if (NearestStaScan(Prec, Syu, nullptr, s1, s2, X, Y, Sta, XC, YC, Dir))
                        return true;
                }
            }
        }
    }
    return NearestStaScan(Prec, Syu, Block, SSta, ESta, X, Y, Sta, XC, YC, Dir);
}

bool SyuNearestStaAll(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double X, double Y,
                      double& Sta, double& XC, double& YC, double& Dir) {
    if (!Syu)
        return false;
    return SyuNearestSta(Prec, Syu, Block, Syu->ssta, Syu->esta, X, Y, Sta, XC, YC, Dir);
}

namespace {

// The crossings of the line through (X, Y) at Dir with the alignment over
// [R0, R1]: the nearest to (X, Y) goes to XYD. Where the alignment library
// finds no crossing the range ends are tried as points on the line.
bool LineCrossingScan(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double R0, double R1, double X, double Y,
                      double Dir, double Eps, TTeskXYD& XYD, const TStaRuns* Runs = nullptr) {
    const int nn = Syu->nn;
    const int32_t blockItems = Block ? int32_t(Block->NN) : 0;
    const int pieces = nn + std::max(blockItems, 0) + 1;
    thread_local std::vector<double> st;
    const size_t room = size_t(6 * pieces + 4 * nn + 8);
    if (st.size() < room)
        st.resize(room, 0.0);
    double range[2] = {R0, R1};
    double line[3] = {X, Y, Dir};
    int32_t count = 0;
    bool found = false;
    double bestD = 0;
    auto consider = [&](double s, bool onLineOnly) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(Syu, Block, s, &xyd) != 0)
            return;
        if (onLineOnly) {
            double u = 0, v = 0;
            nubXY2Lcld(2, X, Y, Dir, xyd.xx, xyd.yy, &u, &v);
            if (!(std::fabs(v) < Eps))
                return;
        }
        double d = 0, dist = 0;
        nubDirectiond(2, X, Y, xyd.xx, xyd.yy, &d, &dist);
        if (!found || dist < bestD) {
            found = true;
            bestD = dist;
            XYD = xyd;
        }
    };
    const TStaRuns whole{{R0, R1}};
    for (const auto& [r0, r1] : Runs ? *Runs : whole) {
        double part[2] = {r0, r1};
        count = 0;
        if (orvSyuLine(Syu, Block, part, line, &count, st.data()) == 0) {
            count = std::clamp<int32_t>(count, 0, int32_t(room));
            for (int i = 0; i < count; ++i)
                consider(st[size_t(i)], false);
        }
    }
    if (!found) {
        consider(range[0], true);
        consider(range[1], true);
    }
    return found;
}

} // namespace

bool SyuLineIntersect(const TOrvPrec* Prec, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double SSta, double ESta,
                      double X, double Y, double Dir, TTeskXYD& XYD) {
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return false;
    const double eps = PrecOf(Prec).PrecSta().Eps();
    double r0 = 0, r1 = 0;
    if (SSta == ESta) {
        r0 = Syu->ssta;
        r1 = Syu->esta;
    } else {
        r0 = std::max(SSta - eps, double(Syu->ssta));
        r1 = std::min(ESta + eps, double(Syu->esta));
    }
    // On the alignment itself only elements that reach the line can cross
    // it, and only those whose bound is within the distance of a crossing
    // already found can give a nearer one.
    if (!Block && LocalSearch) {
        const TPlanIndex& ix = PlanIndexOf(Syu);
        std::vector<TElemBound> E = ElementBounds(Syu, ix, r0, r1, X, Y);
        // The line's unit direction in plan coordinates, from the local
        // frame of the math library (offsets across it are then products).
        double ux = 0, uy = 0, v = 0;
        nubXY2Lcld(2, 0, 0, Dir, 1, 0, &ux, &v);
        nubXY2Lcld(2, 0, 0, Dir, 0, 1, &uy, &v);
        bool any = false;
        for (TElemBound& e : E) {
            const double dx = ix.X[size_t(e.Row)] - X, dy = ix.Y[size_t(e.Row)] - Y;
            if (!(std::fabs(dx * uy - dy * ux) <= e.Reach + 1e-6 + 1e-9 * e.Reach))
                e.Low = std::numeric_limits<double>::infinity();
            else
                any = true;
        }
        if (any) {
            size_t lo = 0, hi = 0;
            NearestElements(E, lo, hi);
            TTeskXYD hit{};
            if (LineCrossingScan(Syu, nullptr, E[lo].S1, E[hi].S2, X, Y, Dir, eps, hit)) {
                double s1 = 0, s2 = 0;
                const double d = std::hypot(X - hit.xx, Y - hit.yy);
                if (!WidenedSpan(E, lo, hi, d, s1, s2)) {
                    XYD = hit;
                    return true;
                }
                if (LineCrossingScan(Syu, nullptr, s1, s2, X, Y, Dir, eps, XYD))
                    return true;
            }
        }
    }
    return LineCrossingScan(Syu, Block, r0, r1, X, Y, Dir, eps, XYD);
}

// ---------------------------------------------------------------------------
// TSyuSearchIndex

void TSyuSearchIndex::Clear() {
    FSyu = nullptr;
    FIndexed = false;
    FElems.clear();
    FX.clear();
    FY.clear();
    FXyd.clear();
    FCellStart.clear();
    FCellElems.clear();
    FStamp.clear();
    FNx = FNy = 0;
}

void TSyuSearchIndex::Build(TTeskSYU* ASyu) {
    Clear();
    FSyu = ASyu;
    if (!ASyu || !ASyu->data || ASyu->nn < 8 || !(ASyu->ssta <= ASyu->esta))
        return;
    const int nn = ASyu->nn;
    // The element starts as the local searches evaluate them.
    FX.assign(size_t(nn), 0.0);
    FY.assign(size_t(nn), 0.0);
    FXyd.assign(size_t(nn), TTeskXYD{});
    for (int i = 0; i < nn; ++i) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(ASyu, nullptr, ASyu->data[i].sta, &xyd) != 0 || !std::isfinite(xyd.xc) ||
            !std::isfinite(xyd.yc)) {
            FXyd.clear();
            return;
        }
        FX[size_t(i)] = xyd.xc;
        FY[size_t(i)] = xyd.yc;
        FXyd[size_t(i)] = xyd;
    }
    // The elements of the whole station range, as the local searches take
    // them.
    for (int i = 0; i + 1 < nn; ++i) {
        const TTeskSYU_DATA& a = ASyu->data[i];
        const TTeskSYU_DATA& b = ASyu->data[i + 1];
        const double span = b.sta - a.sta;
        if (!(span >= 0) || !std::isfinite(a.len)) {
            FElems.clear();
            return;
        }
        const double s1 = std::max(double(a.sta), double(ASyu->ssta)),
                     s2 = std::min(double(b.sta), double(ASyu->esta));
        if (s1 > s2)
            continue;
        FElems.push_back({s1, s2, std::max(std::fabs(a.len), span), i});
    }
    if (FElems.empty())
        return;
    // Each element lies within the disc around its chord's middle whose
    // radius is half the chord plus half its arc length; the grid lists an
    // element in every cell its disc's box touches.
    struct TDisc {
        double x, y, r;
    };
    std::vector<TDisc> discs;
    discs.reserve(FElems.size());
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0, reach = 0;
    for (const TElem& e : FElems) {
        const size_t r = size_t(e.Row);
        const double cx = (FX[r] + FX[r + 1]) / 2, cy = (FY[r] + FY[r + 1]) / 2;
        const double chord = std::hypot(FX[r + 1] - FX[r], FY[r + 1] - FY[r]);
        const double rad = (chord + e.Reach) / 2 * (1 + 1e-9) + 1e-6;
        if (!std::isfinite(rad))
            return;
        discs.push_back({cx, cy, rad});
        x0 = std::min(x0, cx - rad);
        y0 = std::min(y0, cy - rad);
        x1 = std::max(x1, cx + rad);
        y1 = std::max(y1, cy + rad);
        reach += 2 * rad;
    }
    const double w = std::max(x1 - x0, 1e-3), h = std::max(y1 - y0, 1e-3);
    double cell = std::max(reach / double(discs.size()), 1e-3);
    const double maxCells = 4.0 * double(discs.size()) + 1024.0;
    if ((w / cell) * (h / cell) > maxCells)
        cell = std::sqrt(w * h / maxCells);
    FX0 = x0;
    FY0 = y0;
    FCell = cell;
    FNx = std::max(1, int(std::ceil(w / cell)));
    FNy = std::max(1, int(std::ceil(h / cell)));
    const auto cellOf = [&](double v, double o, int n) {
        return std::clamp(int(std::floor((v - o) / cell)), 0, n - 1);
    };
    FCellStart.assign(size_t(FNx) * size_t(FNy) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (size_t c = 1; c < FCellStart.size(); ++c)
                FCellStart[c] += FCellStart[c - 1];
            FCellElems.assign(size_t(FCellStart.back()), 0);
        }
        std::vector<int32_t> fill(pass == 1 ? FCellStart.begin() : FCellStart.end(), FCellStart.end());
        for (size_t k = 0; k < discs.size(); ++k) {
            const TDisc& d = discs[k];
            const int i0 = cellOf(d.x - d.r, FX0, FNx), i1 = cellOf(d.x + d.r, FX0, FNx);
            const int j0 = cellOf(d.y - d.r, FY0, FNy), j1 = cellOf(d.y + d.r, FY0, FNy);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const size_t c = size_t(j) * size_t(FNx) + size_t(i);
                    if (pass == 0)
                        ++FCellStart[c + 1];
                    else
                        FCellElems[size_t(fill[c]++)] = int32_t(k);
                }
        }
    }
    FStamp.assign(FElems.size(), 0);
    FVisit = 0;
    FIndexed = true;
}

double TSyuSearchIndex::Low(int i, double X, double Y) const {
    const TElem& e = FElems[size_t(i)];
    const size_t r = size_t(e.Row);
    const double xs = X - FX[r], ys = Y - FY[r];
    const double xe = X - FX[r + 1], ye = Y - FY[r + 1];
    const double ds = std::sqrt(xs * xs + ys * ys), de = std::sqrt(xe * xe + ye * ye);
    return (ds + de - e.Reach) / 2;
}

// Visits the elements of the cells ring by ring around the point's cell;
// after each ring Done is asked with the distance from the point to the
// edge of the square covered so far (every element not visited has a bound
// at least that), or infinity once the whole grid is covered.
template <class F> void TSyuSearchIndex::Rings(double X, double Y, F&& Visit) {
    if (++FVisit == 0) {
        std::fill(FStamp.begin(), FStamp.end(), 0);
        FVisit = 1;
    }
    const auto cellOf = [&](double v, double o, int n) {
        const double c = std::floor((v - o) / FCell);
        return c < -1.0 ? -1 : c > double(n) ? n : int(c);
    };
    const int cx = cellOf(X, FX0, FNx), cy = cellOf(Y, FY0, FNy);
    for (int r = 0;; ++r) {
        for (int j = cy - r; j <= cy + r; ++j) {
            if (j < 0 || j >= FNy)
                continue;
            const bool edgeRow = j == cy - r || j == cy + r;
            for (int i = cx - r; i <= cx + r; i += edgeRow ? 1 : std::max(1, 2 * r)) {
                if (i < 0 || i >= FNx)
                    continue;
                const size_t c = size_t(j) * size_t(FNx) + size_t(i);
                for (int32_t k = FCellStart[c]; k < FCellStart[c + 1]; ++k) {
                    const int32_t e = FCellElems[size_t(k)];
                    if (FStamp[size_t(e)] == FVisit)
                        continue;
                    FStamp[size_t(e)] = FVisit;
                    Visit.Element(e);
                }
            }
        }
        const bool all = cx - r <= 0 && cx + r >= FNx - 1 && cy - r <= 0 && cy + r >= FNy - 1;
        const double xmin = FX0 + (cx - r) * FCell, xmax = FX0 + (cx + r + 1) * FCell;
        const double ymin = FY0 + (cy - r) * FCell, ymax = FY0 + (cy + r + 1) * FCell;
        const double edge = all ? std::numeric_limits<double>::infinity()
                                : std::min(std::min(X - xmin, xmax - X), std::min(Y - ymin, ymax - Y));
        if (all || Visit.Done(edge))
            return;
    }
}

template <class A> int TSyuSearchIndex::Nearest(double X, double Y, A&& Accept, double& Best) {
    struct {
        TSyuSearchIndex* ix;
        A& accept;
        double X, Y;
        int k = -1;
        double best = 0;
        void Element(int e) {
            if (!accept(e))
                return;
            const double low = ix->Low(e, X, Y);
            if (k < 0 || low < best || (low == best && e < k)) {
                k = e;
                best = low;
            }
        }
        bool Done(double edge) const { return k >= 0 && best < edge; }
    } v{this, Accept, X, Y};
    Rings(X, Y, v);
    Best = v.best;
    return v.k;
}

template <class A>
void TSyuSearchIndex::Span(double X, double Y, A&& Accept, double Limit, int& Lo, int& Hi,
                           std::vector<std::pair<double, double>>& Runs) {
    thread_local std::vector<int> hits;
    hits.clear();
    hits.push_back(Lo);
    if (Hi != Lo)
        hits.push_back(Hi);
    struct {
        TSyuSearchIndex* ix;
        A& accept;
        double X, Y, limit;
        int lo, hi;
        void Element(int e) {
            if (accept(e) && ix->Low(e, X, Y) <= limit) {
                lo = std::min(lo, e);
                hi = std::max(hi, e);
                hits.push_back(e);
            }
        }
        bool Done(double edge) const { return edge > limit; }
    } v{this, Accept, X, Y, Limit, Lo, Hi};
    Rings(X, Y, v);
    Lo = v.lo;
    Hi = v.hi;
    // The elements that may hold a nearer answer, joined into runs of
    // consecutive elements.
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    Runs.clear();
    for (size_t i = 0; i < hits.size();) {
        size_t j = i;
        while (j + 1 < hits.size() && hits[j + 1] == hits[j] + 1)
            ++j;
        Runs.emplace_back(FElems[size_t(hits[i])].S1, FElems[size_t(hits[j])].S2);
        i = j + 1;
    }
}

bool SyuNearestStaAll(TSyuSearchIndex& Ix, double X, double Y, double& Sta, double& XC, double& YC,
                      double& Dir) {
    TTeskSYU* Syu = Ix.FSyu;
    if (!Ix.FIndexed || !LocalSearch)
        return SyuNearestStaAll(nullptr, Syu, nullptr, X, Y, Sta, XC, YC, Dir);
    const auto all = [](int) { return true; };
    double best = 0;
    const int k = Ix.Nearest(X, Y, all, best);
    if (k >= 0) {
        const TSyuSearchIndex::TElem& e = Ix.FElems[size_t(k)];
        double s = 0, xc = 0, yc = 0, dir = 0;
        TScanWinner win;
        if (NearestStaScan(nullptr, Syu, nullptr, e.S1, e.S2, X, Y, s, xc, yc, dir, nullptr, true, &Ix.FXyd,
                           &win)) {
            // The answer's point as the scan evaluated it.
            if (win.Ok) {
                const double d = std::hypot(X - win.XX, Y - win.YY);
                int lo = k, hi = k;
                TStaRuns runs;
                Ix.Span(X, Y, all, d + 1e-6 + 1e-9 * std::fabs(d), lo, hi, runs);
                if (lo == k && hi == k) {
                    Sta = s;
                    XC = xc;
                    YC = yc;
                    Dir = dir;
                    return true;
                }
                if (NearestStaScan(nullptr, Syu, nullptr, Ix.FElems[size_t(lo)].S1, Ix.FElems[size_t(hi)].S2,
                                   X, Y, Sta, XC, YC, Dir, &runs, true, &Ix.FXyd))
                    return true;
            }
        }
    }
    return NearestStaScan(nullptr, Syu, nullptr, Syu->ssta, Syu->esta, X, Y, Sta, XC, YC, Dir);
}

bool SyuLineIntersectAll(TSyuSearchIndex& Ix, double X, double Y, double Dir, TTeskXYD& XYD) {
    TTeskSYU* Syu = Ix.FSyu;
    if (!Syu)
        return false;
    if (!Ix.FIndexed || !LocalSearch)
        return SyuLineIntersect(nullptr, Syu, nullptr, Syu->ssta, Syu->esta, X, Y, Dir, XYD);
    const double eps = PrecOf(nullptr).PrecSta().Eps();
    double r0 = 0, r1 = 0;
    if (Syu->ssta == Syu->esta) {
        r0 = Syu->ssta;
        r1 = Syu->esta;
    } else {
        r0 = std::max(Syu->ssta - eps, double(Syu->ssta));
        r1 = std::min(Syu->esta + eps, double(Syu->esta));
    }
    double ux = 0, uy = 0, v = 0;
    nubXY2Lcld(2, 0, 0, Dir, 1, 0, &ux, &v);
    nubXY2Lcld(2, 0, 0, Dir, 0, 1, &uy, &v);
    // Only elements that reach the line can cross it.
    const auto reaches = [&](int i) {
        const TSyuSearchIndex::TElem& e = Ix.FElems[size_t(i)];
        const double dx = Ix.FX[size_t(e.Row)] - X, dy = Ix.FY[size_t(e.Row)] - Y;
        return std::fabs(dx * uy - dy * ux) <= e.Reach + 1e-6 + 1e-9 * e.Reach;
    };
    double best = 0;
    const int k = Ix.Nearest(X, Y, reaches, best);
    if (k >= 0) {
        const TSyuSearchIndex::TElem& e = Ix.FElems[size_t(k)];
        TTeskXYD hit{};
        if (LineCrossingScan(Syu, nullptr, e.S1, e.S2, X, Y, Dir, eps, hit)) {
            const double d = std::hypot(X - hit.xx, Y - hit.yy);
            int lo = k, hi = k;
            TStaRuns runs;
            Ix.Span(X, Y, reaches, d + 1e-6 + 1e-9 * std::fabs(d), lo, hi, runs);
            if (lo == k && hi == k) {
                XYD = hit;
                return true;
            }
            if (LineCrossingScan(Syu, nullptr, Ix.FElems[size_t(lo)].S1, Ix.FElems[size_t(hi)].S2, X, Y, Dir,
                                 eps, XYD, &runs))
                return true;
        }
    }
    return LineCrossingScan(Syu, nullptr, r0, r1, X, Y, Dir, eps, XYD);
}

} // namespace kel
