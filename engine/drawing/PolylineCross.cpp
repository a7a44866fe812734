// Crossings of point lists in plan: self-crossings, crossings with another
// polyline ordered along this one, loop removal and inserting crossing
// points into a base polyline. Index arrays are 32-bit and grow with the
// crossings found, so long polylines neither overflow them nor reserve the
// product of both segment counts.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/internal/PlaneLines.h"
#include "engine/drawing/internal/RadixSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace kel {

namespace {
using namespace planelines;

TFloatLine Seg(const TPointX& a, const TPointX& b) {
    return {a.dX, a.dY, b.dX, b.dY};
}

// The crossing of segments a0-a1 and b0-b1, or false.
bool SegmentCross(const TPointX& a0, const TPointX& a1, const TPointX& b0, const TPointX& b1, double& x,
                  double& y) {
    if (!FloatLinesCross(Seg(a0, a1), Seg(b0, b1)))
        return false;
    if (a0.dX == b1.dX && a0.dY == b1.dY)
        return false;
    const double da = Direction(a0.dX, a0.dY, a1.dX, a1.dY);
    const double db = Direction(b0.dX, b0.dY, b1.dX, b1.dY);
    return InterLines(a0.dX, a0.dY, da, 0, b0.dX, b0.dY, db, 0, x, y);
}

double FootParam(const TPointX& a, const TPointX& b, double x, double y) {
    TFloatPoint foot, off;
    return PerpendicularFoot({a.dX, a.dY}, {b.dX, b.dY}, {x, y}, foot, off);
}

void ClearIndex(TCrossIndex& index) {
    index[0].clear();
    index[1].clear();
}

// Step 4 of the crossing rule: a crossing at the start vertex of a segment
// belongs to the segment ending there.
void ShiftVertexCrossings(const TMakePolyline& self, const TMakePolyline& line2, const TMakePolyline& cross,
                          TCrossIndex& index) {
    for (size_t k = 0; k < index[0].size(); ++k) {
        const TPointX& c = cross.Points()[k];
        if (index[0][k] > 0 && SamePoint2D(self.Points()[static_cast<size_t>(index[0][k])], c))
            --index[0][k];
        if (index[1][k] > 0 && SamePoint2D(line2.Points()[static_cast<size_t>(index[1][k])], c))
            --index[1][k];
    }
}

// Sorts the crossings by (keyA, keyB); equal keys keep their order of
// finding. O(k log k), so long lines with many crossings stay fast.
void SortCrossings(TMakePolyline& cross, TCrossIndex& index, std::vector<double>& keyA,
                   std::vector<double>* keyB) {
    const size_t n = keyA.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (keyA[a] != keyA[b])
            return keyA[a] < keyA[b];
        return keyB && (*keyB)[a] < (*keyB)[b];
    });
    std::vector<TPointX> pts(n);
    TCrossIndex sorted;
    sorted[0].resize(n);
    sorted[1].resize(n);
    for (size_t i = 0; i < n; ++i) {
        pts[i] = cross.Points()[order[i]];
        sorted[0][i] = index[0][order[i]];
        sorted[1][i] = index[1][order[i]];
    }
    cross.Points().swap(pts);
    index.swap(sorted);
}

void Crossings(const TMakePolyline& self, const TMakePolyline& line2, TMakePolyline& cross,
               TCrossIndex& index, bool snap) {
    cross.Clear();
    ClearIndex(index);
    std::vector<double> keyA, keyB;
    const auto& P = self.Points();
    const auto& L = line2.Points();
    for (size_t i = 0; i + 1 < P.size(); ++i) {
        for (size_t j = 0; j + 1 < L.size(); ++j) {
            double x, y;
            if (!SegmentCross(P[i], P[i + 1], L[j], L[j + 1], x, y))
                continue;
            if (snap) {
                for (const TPointX* e : {&P[i], &P[i + 1], &L[j], &L[j + 1]}) {
                    if (std::fabs(x - e->dX) < 1e-5 && std::fabs(y - e->dY) < 1e-5) {
                        x = e->dX;
                        y = e->dY;
                        break;
                    }
                }
            }
            if (!cross.AddPoint(x, y, 0))
                continue;
            index[0].push_back(static_cast<int32_t>(i));
            index[1].push_back(static_cast<int32_t>(j));
            keyA.push_back(static_cast<double>(i) * 10 + FootParam(P[i], P[i + 1], x, y));
            if (snap)
                keyB.push_back(static_cast<double>(j) * 10 + FootParam(L[j], L[j + 1], x, y));
        }
    }
    ShiftVertexCrossings(self, line2, cross, index);
    SortCrossings(cross, index, keyA, snap ? &keyB : nullptr);
}
} // namespace

TMakePolyline TMakePolyline::CrossPoint(TCrossIndex& index) const {
    TMakePolyline r;
    ClearIndex(index);
    const int n = Count();
    const bool closed = n > 0 && SamePoint2D(FPoints.front(), FPoints.back());
    if (n >= 3) {
        for (int i = 0; i <= n - 3; ++i) {
            for (int j = n - 2; j >= i + 2; --j) {
                if (closed && i == 0 && j == n - 2)
                    continue;
                double x, y;
                if (!SegmentCross(FPoints[static_cast<size_t>(i)], FPoints[static_cast<size_t>(i + 1)],
                                  FPoints[static_cast<size_t>(j)], FPoints[static_cast<size_t>(j + 1)], x, y))
                    continue;
                r.AddPoint(x, y, 0);
                index[0].push_back(i);
                index[1].push_back(j);
            }
        }
    }
    CrossPoly_ZahyoCheck(r, index);
    return r;
}

namespace {
// Spans in ascending order of lo (finite): a radix sort of the order-keeping
// integer images of lo, eleven bits a pass, skipping digits every key
// shares.
template <class TSpanT> void SortByLo(std::vector<TSpanT>& spans) {
    const size_t n = spans.size();
    if (n < 64) {
        std::sort(spans.begin(), spans.end(), [](const TSpanT& a, const TSpanT& b) { return a.lo < b.lo; });
        return;
    }
    struct TKey {
        uint64_t key;
        uint32_t at;
    };
    std::vector<TKey> k(n), tmp;
    uint64_t lo = ~uint64_t(0), hi = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t b = OrderedBits(spans[i].lo);
        k[i] = {b, static_cast<uint32_t>(i)};
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    radixsort::SortByKey(k, tmp, lo ^ hi);
    std::vector<TSpanT> sorted;
    sorted.reserve(n);
    for (const TKey& q : k)
        sorted.push_back(spans[q.at]);
    spans.swap(sorted);
}

// Up to this many points HasCrossPoint tests every pair of segments.
constexpr int kFullScanPoints = 12;
} // namespace

bool TMakePolyline::HasCrossPoint() const {
    const int n = Count();
    if (n < 4)
        return false; // a pair needs segments i and i + 2
    const bool closed = SamePoint2D(FPoints.front(), FPoints.back());
    auto pairCrosses = [&](int i, int j) {
        if (closed && i == 0 && j == n - 2)
            return false;
        double x, y;
        return SegmentCross(FPoints[static_cast<size_t>(i)], FPoints[static_cast<size_t>(i + 1)],
                            FPoints[static_cast<size_t>(j)], FPoints[static_cast<size_t>(j + 1)], x, y);
    };
    auto fullScan = [&] {
        for (int a = 0; a <= n - 3; ++a)
            for (int b = n - 2; b >= a + 2; --b)
                if (pairCrosses(a, b))
                    return true;
        return false;
    };
    // A few segments (the pieces of a clip): every pair tested costs less
    // than the sweep's lists; the answer is the same.
    if (n <= kFullScanPoints)
        return fullScan();
    // The pair test rejects segments whose bounds lie more than its
    // tolerance apart: the sweep keeps every pair closer than a larger
    // margin, so it finds a crossing whenever the full scan does.
    double maxAbs = 0, extX = 0, extY = 0;
    double minX = FPoints[0].dX, maxX = minX, minY = FPoints[0].dY, maxY = minY;
    for (int i = 0; i < n; ++i) {
        const TPointX& p = FPoints[static_cast<size_t>(i)];
        if (!std::isfinite(p.dX) || !std::isfinite(p.dY))
            return fullScan(); // no order on such points
        maxAbs = std::max({maxAbs, std::fabs(p.dX), std::fabs(p.dY)});
        minX = std::min(minX, p.dX);
        maxX = std::max(maxX, p.dX);
        minY = std::min(minY, p.dY);
        maxY = std::max(maxY, p.dY);
        if (i > 0) {
            extX += std::fabs(p.dX - FPoints[static_cast<size_t>(i - 1)].dX);
            extY += std::fabs(p.dY - FPoints[static_cast<size_t>(i - 1)].dY);
        }
    }
    const double margin = 2 * kSegmentTol + 8 * std::numeric_limits<double>::epsilon() * maxAbs;
    // Sweep along the axis where the segments overlap least.
    const bool alongY = extY * (maxX - minX) < extX * (maxY - minY);
    const int segs = n - 1;
    struct Span {
        double lo, hi, olo, ohi;
        int seg;
    };
    std::vector<Span> spans(static_cast<size_t>(segs));
    for (int i = 0; i < segs; ++i) {
        const TPointX &a = FPoints[static_cast<size_t>(i)], &b = FPoints[static_cast<size_t>(i + 1)];
        const double ax = alongY ? a.dY : a.dX, bx = alongY ? b.dY : b.dX;
        const double ay = alongY ? a.dX : a.dY, by = alongY ? b.dX : b.dY;
        spans[static_cast<size_t>(i)] = {std::min(ax, bx), std::max(ax, bx), std::min(ay, by),
                                         std::max(ay, by), i};
    }
    SortByLo(spans);
    // Strips across the sweep, a few spans wide: a span goes into every
    // strip that [olo, ohi + margin] reaches, so that two spans the filter
    // below keeps share one; within a strip they stay in order of lo. Where
    // the strips would hold too many entries, one strip (all spans).
    const size_t ns = spans.size();
    double oMin = INFINITY, oMax = -INFINITY, oExt = 0;
    for (const Span& q : spans) {
        oMin = std::min(oMin, q.olo);
        oMax = std::max(oMax, q.ohi + margin);
        oExt += q.ohi - q.olo;
    }
    constexpr double kMaxStrips = 1048576.0;
    const double h = std::max({4 * oExt / static_cast<double>(ns), 2 * margin, (oMax - oMin) / kMaxStrips});
    bool one = !(h > 0) || !std::isfinite(h) || !((oMax - oMin) / h < 2 * kMaxStrips);
    auto stripOf = [&](double v) { return one ? size_t(0) : static_cast<size_t>((v - oMin) / h); };
    size_t entries = 0;
    for (const Span& q : spans)
        entries += stripOf(q.ohi + margin) - stripOf(q.olo) + 1;
    if (entries > 4 * ns + 1024) {
        one = true;
        entries = ns;
    }
    const size_t strips = stripOf(oMax) + 1;
    std::vector<uint32_t> start(strips + 1, 0), list(entries);
    for (const Span& q : spans)
        for (size_t st = stripOf(q.olo), s1 = stripOf(q.ohi + margin); st <= s1; ++st)
            ++start[st + 1];
    for (size_t st = 0; st < strips; ++st)
        start[st + 1] += start[st];
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t k = 0; k < ns; ++k)
            for (size_t st = stripOf(spans[k].olo), s1 = stripOf(spans[k].ohi + margin); st <= s1; ++st)
                list[fill[st]++] = static_cast<uint32_t>(k);
    }
    for (size_t st = 0; st < strips; ++st) {
        const size_t end = start[st + 1];
        for (size_t k = start[st]; k < end; ++k) {
            const Span& a = spans[list[k]];
            for (size_t m = k + 1; m < end && spans[list[m]].lo <= a.hi + margin; ++m) {
                const Span& b = spans[list[m]];
                if (b.olo > a.ohi + margin || a.olo > b.ohi + margin)
                    continue;
                const int i = std::min(a.seg, b.seg), j = std::max(a.seg, b.seg);
                if (j >= i + 2 && pairCrosses(i, j))
                    return true;
            }
        }
    }
    return false;
}

TMakePolyline TMakePolyline::CrossPoint(const TMakePolyline& line2, TCrossIndex& index) const {
    TMakePolyline r;
    CrossPoint(line2, r, index);
    CrossPoly_ZahyoCheck(r, index);
    return r;
}

void TMakePolyline::CrossPoint(const TMakePolyline& line2, TMakePolyline& crossPoly,
                               TCrossIndex& index) const {
    Crossings(*this, line2, crossPoly, index, false);
}

void TMakePolyline::CrossPointOpRoad(const TMakePolyline& line2, TMakePolyline& crossPoly,
                                     TCrossIndex& index) const {
    Crossings(*this, line2, crossPoly, index, true);
}

void TMakePolyline::CrossPoly_ZahyoCheck(TMakePolyline& crossPoly, TCrossIndex& index) {
    for (int a = crossPoly.Count() - 1; a >= 1; --a) {
        if (!SamePoint2D(crossPoly.FPoints[static_cast<size_t>(a)],
                         crossPoly.FPoints[static_cast<size_t>(a - 1)]))
            continue;
        crossPoly.DelPoint(a, 1);
        for (auto& v : index)
            if (static_cast<size_t>(a) < v.size())
                v.erase(v.begin() + a);
    }
}

bool TMakePolyline::CrossTest(const TMakePolyline& line2, bool isPolygon1, bool isPolygon2) const {
    auto segCount = [](const TMakePolyline& l, bool polygon) {
        const int n = l.Count();
        return (polygon && n > 0 && !(l.FPoints.front() == l.FPoints.back())) ? n + 1 : n;
    };
    const int c1 = segCount(*this, isPolygon1), c2 = segCount(line2, isPolygon2);
    auto at = [](const TMakePolyline& l, int i) -> const TPointX& {
        return l.FPoints[static_cast<size_t>(i >= l.Count() ? i - l.Count() : i)];
    };
    for (int i = 0; i <= c1 - 2; ++i)
        for (int j = 0; j <= c2 - 2; ++j) {
            double x, y;
            if (SegmentCross(at(*this, i), at(*this, i + 1), at(line2, j), at(line2, j + 1), x, y))
                return true;
        }
    return false;
}

bool TMakePolyline::NotCrossPolygon() {
    if (Count() < 2)
        return false;
    const TMakePolyline copy(*this);
    TCrossIndex index;
    const TMakePolyline cross = copy.CrossPoint(index);
    FPoints.clear();
    bool result = false;
    int next = 0;
    for (int k = 0; k < cross.Count(); ++k) {
        if (index[0][static_cast<size_t>(k)] >= next)
            for (int i = next; i <= index[0][static_cast<size_t>(k)]; ++i)
                AddPoint(copy.FPoints[static_cast<size_t>(i)]);
        AddPoint(cross.FPoints[static_cast<size_t>(k)]);
        next = index[1][static_cast<size_t>(k)] + 1;
        result = true;
    }
    for (int i = next; i < copy.Count(); ++i)
        AddPoint(copy.FPoints[static_cast<size_t>(i)]);
    AdjustCapacity();
    return result;
}

bool TMakePolyline::MakeCompositePoly(const TMakePolyline* crossPnts, const TMakePolyline* basePoly) {
    if (!crossPnts || !basePoly)
        return false;
    // Copies: either argument may be this list.
    const TMakePolyline cp(*crossPnts), base(*basePoly);
    Clear();
    std::vector<bool> used(static_cast<size_t>(cp.Count()), false);
    for (int i = 0; i + 1 < base.Count(); ++i) {
        AddPoint(base.FPoints[static_cast<size_t>(i)]);
        for (int c = 0; c < cp.Count(); ++c) {
            if (used[static_cast<size_t>(c)] ||
                !base.Online_hani_Check(i, i + 1, cp.FPoints[static_cast<size_t>(c)]))
                continue;
            AddPoint(cp.FPoints[static_cast<size_t>(c)]);
            used[static_cast<size_t>(c)] = true;
        }
    }
    if (base.Count() > 0)
        AddPoint(base.FPoints.back());
    return Count() > base.Count();
}

} // namespace kel
