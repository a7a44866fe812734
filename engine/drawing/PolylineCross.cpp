// Crossings of point lists in plan: self-crossings, crossings with another
// polyline ordered along this one, loop removal and inserting crossing
// points into a base polyline. Index arrays are 32-bit and grow with the
// crossings found, so long polylines neither overflow them nor reserve the
// product of both segment counts.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/internal/PlaneLines.h"

#include <cmath>

namespace kel {

namespace {
using namespace planelines;

TFloatLine Seg(const TPointX& a, const TPointX& b) {
    return {a.dX, a.dY, b.dX, b.dY};
}

// The crossing of segments a0-a1 and b0-b1, or false.
bool SegmentCross(const TPointX& a0, const TPointX& a1, const TPointX& b0, const TPointX& b1, double& x, double& y) {
    if (!FloatLinesCross(Seg(a0, a1), Seg(b0, b1))) return false;
    if (a0.dX == b1.dX && a0.dY == b1.dY) return false;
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
        if (index[0][k] > 0 && SamePoint2D(self.Points()[static_cast<size_t>(index[0][k])], c)) --index[0][k];
        if (index[1][k] > 0 && SamePoint2D(line2.Points()[static_cast<size_t>(index[1][k])], c)) --index[1][k];
    }
}

// Selection sort of the crossings by (keyA, keyB), the earliest kept on ties.
void SortCrossings(TMakePolyline& cross, TCrossIndex& index, std::vector<double>& keyA, std::vector<double>* keyB) {
    const size_t n = keyA.size();
    for (size_t p = 0; p < n; ++p) {
        size_t best = p;
        for (size_t q = p + 1; q < n; ++q) {
            if (keyA[q] < keyA[best] || (keyB && keyA[q] == keyA[best] && (*keyB)[q] < (*keyB)[best])) best = q;
        }
        if (best == p) continue;
        std::swap(keyA[p], keyA[best]);
        if (keyB) std::swap((*keyB)[p], (*keyB)[best]);
        std::swap(index[0][p], index[0][best]);
        std::swap(index[1][p], index[1][best]);
        cross.Exchange(static_cast<int>(p), static_cast<int>(best));
    }
}

void Crossings(const TMakePolyline& self, const TMakePolyline& line2, TMakePolyline& cross, TCrossIndex& index,
               bool snap) {
    cross.Clear();
    ClearIndex(index);
    std::vector<double> keyA, keyB;
    const auto& P = self.Points();
    const auto& L = line2.Points();
    for (size_t i = 0; i + 1 < P.size(); ++i) {
        for (size_t j = 0; j + 1 < L.size(); ++j) {
            double x, y;
            if (!SegmentCross(P[i], P[i + 1], L[j], L[j + 1], x, y)) continue;
            if (snap) {
                for (const TPointX* e : {&P[i], &P[i + 1], &L[j], &L[j + 1]}) {
                    if (std::fabs(x - e->dX) < 1e-5 && std::fabs(y - e->dY) < 1e-5) {
                        x = e->dX;
                        y = e->dY;
                        break;
                    }
                }
            }
            if (!cross.AddPoint(x, y, 0)) continue;
            index[0].push_back(static_cast<int32_t>(i));
            index[1].push_back(static_cast<int32_t>(j));
            keyA.push_back(static_cast<double>(i) * 10 + FootParam(P[i], P[i + 1], x, y));
            if (snap) keyB.push_back(static_cast<double>(j) * 10 + FootParam(L[j], L[j + 1], x, y));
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
                if (closed && i == 0 && j == n - 2) continue;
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

TMakePolyline TMakePolyline::CrossPoint(const TMakePolyline& line2, TCrossIndex& index) const {
    TMakePolyline r;
    CrossPoint(line2, r, index);
    CrossPoly_ZahyoCheck(r, index);
    return r;
}

void TMakePolyline::CrossPoint(const TMakePolyline& line2, TMakePolyline& crossPoly, TCrossIndex& index) const {
    Crossings(*this, line2, crossPoly, index, false);
}

void TMakePolyline::CrossPointOpRoad(const TMakePolyline& line2, TMakePolyline& crossPoly, TCrossIndex& index) const {
    Crossings(*this, line2, crossPoly, index, true);
}

void TMakePolyline::CrossPoly_ZahyoCheck(TMakePolyline& crossPoly, TCrossIndex& index) {
    for (int a = crossPoly.Count() - 1; a >= 1; --a) {
        if (!SamePoint2D(crossPoly.FPoints[static_cast<size_t>(a)], crossPoly.FPoints[static_cast<size_t>(a - 1)]))
            continue;
        crossPoly.DelPoint(a, 1);
        for (auto& v : index)
            if (static_cast<size_t>(a) < v.size()) v.erase(v.begin() + a);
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
            if (SegmentCross(at(*this, i), at(*this, i + 1), at(line2, j), at(line2, j + 1), x, y)) return true;
        }
    return false;
}

bool TMakePolyline::NotCrossPolygon() {
    if (Count() < 2) return false;
    const TMakePolyline copy(*this);
    TCrossIndex index;
    const TMakePolyline cross = copy.CrossPoint(index);
    FPoints.clear();
    bool result = false;
    int next = 0;
    for (int k = 0; k < cross.Count(); ++k) {
        if (index[0][static_cast<size_t>(k)] >= next)
            for (int i = next; i <= index[0][static_cast<size_t>(k)]; ++i) AddPoint(copy.FPoints[static_cast<size_t>(i)]);
        AddPoint(cross.FPoints[static_cast<size_t>(k)]);
        next = index[1][static_cast<size_t>(k)] + 1;
        result = true;
    }
    for (int i = next; i < copy.Count(); ++i) AddPoint(copy.FPoints[static_cast<size_t>(i)]);
    AdjustCapacity();
    return result;
}

bool TMakePolyline::MakeCompositePoly(const TMakePolyline* crossPnts, const TMakePolyline* basePoly) {
    if (!crossPnts || !basePoly) return false;
    // Copies: either argument may be this list.
    const TMakePolyline cp(*crossPnts), base(*basePoly);
    Clear();
    std::vector<bool> used(static_cast<size_t>(cp.Count()), false);
    for (int i = 0; i + 1 < base.Count(); ++i) {
        AddPoint(base.FPoints[static_cast<size_t>(i)]);
        for (int c = 0; c < cp.Count(); ++c) {
            if (used[static_cast<size_t>(c)] || !base.Online_hani_Check(i, i + 1, cp.FPoints[static_cast<size_t>(c)]))
                continue;
            AddPoint(cp.FPoints[static_cast<size_t>(c)]);
            used[static_cast<size_t>(c)] = true;
        }
    }
    if (base.Count() > 0) AddPoint(base.FPoints.back());
    return Count() > base.Count();
}

} // namespace kel
