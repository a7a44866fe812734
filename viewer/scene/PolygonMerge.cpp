#include "viewer/scene/PolygonMerge.h"

#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kel {

namespace {

constexpr double kNearTol = 1e-4;

bool NearValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= kNearTol;
}

// A closing point exactly equal to the first is dropped.
void DropClosingPoint(TMakePolyline& Poly) {
    if (Poly.Count() >= 2 && Poly.First() == Poly.Last())
        Poly.DeleteLast();
}

void RemoveSpikesUntilClean(TMakePolyline& Poly) {
    while (RemoveSpikes(Poly)) {
    }
}

} // namespace

bool SameXYZ(const TPointX& a, const TPointX& b) {
    return NearValue(a.dX, b.dX) && NearValue(a.dY, b.dY) && NearValue(a.dZ, b.dZ);
}

int IndexOfXYZ(const TMakePolyline& Poly, const TPointX& P) {
    const auto& pts = Poly.Points();
    for (int i = 0; i < Poly.Count(); ++i)
        if (SameXYZ(pts[std::size_t(i)], P))
            return i;
    return -1;
}

bool RemoveSpikes(TMakePolyline& Poly) {
    bool removed = false;
    auto at = [&](int i) -> const TPointX& { return Poly.Points()[std::size_t(i)]; };
    for (int a = Poly.Count() - 2; a >= 1; --a) {
        // Earlier deletions may have shortened the list below a + 1.
        if (a + 1 >= Poly.Count())
            continue;
        if (SameXYZ(at(a - 1), at(a + 1))) {
            Poly.DelPoint(a, 2);
            removed = true;
        }
    }
    for (int b = Poly.Count() - 1; b >= 1; --b) {
        if (SameXYZ(at(b - 1), at(b))) {
            Poly.DelPoint(b, 1);
            removed = true;
        }
    }
    if (Poly.Count() > 3 && SameXYZ(at(1), at(Poly.Count() - 1))) {
        Poly.DelPoint(0, 1);
        removed = true;
    }
    return removed;
}

void RotatePolygon(TMakePolyline& Poly, int n) {
    if (Poly.Count() < 2)
        return;
    DropClosingPoint(Poly);
    if (n <= 0 || n >= Poly.Count())
        return;
    auto& pts = Poly.Points();
    std::rotate(pts.begin(), pts.begin() + n, pts.end());
}

bool FindSharedEdge(const TPolylineList& List, const TPointX& P, const TPointX& Q, int& ListIdx, int& Pos,
                    bool& Reversed) {
    ListIdx = -1;
    Pos = -1;
    Reversed = false;
    for (int k = 0; k < List.Count(); ++k) {
        const TMakePolyline& poly = List[k];
        int i = IndexOfXYZ(poly, P);
        int j = IndexOfXYZ(poly, Q);
        if (i < 0 || j < 0)
            continue;
        const int last = poly.Count() - 1;
        if (i == 0 && j == last)
            j = -1;
        else if (j == 0 && i == last)
            i = -1;
        if (std::abs(i - j) == 1) {
            Reversed = j < i;
            if (i == -1)
                i = last;
            ListIdx = k;
            Pos = i;
            return true;
        }
    }
    return false;
}

void MergePolygon(TPolylineList& List, TMakePolyline& Polygon) {
    if (Polygon.Count() < 3)
        return;
    DropClosingPoint(Polygon);
    if (Polygon.Count() < 3)
        return;
    RemoveSpikesUntilClean(Polygon);

    const int n = Polygon.Count();
    int listIdx = -1, pos = -1, k = 0;
    bool reversed = false, found = false;
    for (; k < n && !found; ++k) {
        const TPointX& p = Polygon.Points()[std::size_t(k)];
        const TPointX& q = Polygon.Points()[std::size_t((k + 1) % n)];
        found = FindSharedEdge(List, p, q, listIdx, pos, reversed);
    }
    if (!found) {
        TMakePolyline* copy = new TMakePolyline(Polygon);
        List.Add_NoCopy(copy);
        return;
    }
    --k; // the loop stepped past the shared edge's start
    RotatePolygon(Polygon, k);
    Polygon.DelPoint(0, 2);

    TMakePolyline& target = List[listIdx];
    if (reversed)
        --pos;
    if (pos < 0)
        pos = target.Count() - 1;
    // An edge found at the ring's closing edge inserts after the last point,
    // that is, between the last and the first: the same as any other edge.
    target.InsPoint(pos + 1, Polygon);
    RemoveSpikes(target);
}

void JoinPolylines(TPolylineList& List) {
    auto open = [](const TMakePolyline& p) { return p.Count() > 0 && !(p.First() == p.Last()); };
    bool joined = true;
    while (joined) {
        joined = false;
        for (int a = 0; a < List.Count(); ++a) {
            TMakePolyline& A = List[a];
            if (!open(A))
                continue;
            for (int b = a + 1; b < List.Count(); ++b) {
                TMakePolyline& B = List[b];
                if (!open(B) || !open(A))
                    continue;
                const int nb = B.Count();
                if (A.Last() == B.First()) {
                    A.AddPoints(B, 1, nb - 1, false);
                } else if (A.Last() == B.Last()) {
                    A.AddPoints(B, 0, nb - 2, true);
                } else if (A.First() == B.First()) {
                    A.Reverse();
                    A.AddPoints(B, 1, nb - 1, false);
                } else if (A.First() == B.Last()) {
                    A.Reverse();
                    A.AddPoints(B, 0, nb - 2, true);
                } else {
                    continue;
                }
                B.Clear();
                joined = true;
            }
        }
    }
    for (int i = 0; i < List.Count(); ++i)
        RemoveSpikesUntilClean(List[i]);
    for (int i = List.Count() - 1; i >= 0; --i) {
        if (List[i].Count() > 1)
            RemoveDupPoints(List[i]);
        else
            List.Delete(i);
    }
}

void RemoveDupPoints(TMakePolyline& Poly) {
    for (int b = Poly.Count() - 1; b >= 1; --b)
        if (Poly.Points()[std::size_t(b - 1)] == Poly.Points()[std::size_t(b)])
            Poly.DelPoint(b, 1);
    if (Poly.Count() == 1)
        Poly.Clear();
}

void SplitToSegments(const TMakePolyline& Polygon, TPolylineList& Segments) {
    Segments.Clear();
    const int n = Polygon.Count();
    if (n < 3)
        return;
    auto add = [&](const TPointX& a, const TPointX& b) {
        TMakePolyline& s = Segments[Segments.Add()];
        s.InsPoint(0, a);
        s.InsPoint(1, b);
    };
    const auto& pts = Polygon.Points();
    for (int i = 0; i + 1 < n; ++i)
        add(pts[std::size_t(i)], pts[std::size_t(i + 1)]);
    if (!(pts.back() == pts.front()))
        add(pts.back(), pts.front());
}

void RemoveEdgeSegments(TPolylineList& List, const TMakePolyline& Polygon) {
    TPolylineList segs;
    SplitToSegments(Polygon, segs);
    for (int s = 0; s < segs.Count(); ++s) {
        const TPointX& s0 = segs[s].First();
        const TPointX& s1 = segs[s].Last();
        for (int i = List.Count() - 1; i >= 0; --i) {
            const TMakePolyline& it = List[i];
            if (it.Count() == 0)
                continue;
            const TPointX& f = it.First();
            const TPointX& l = it.Last();
            if (SameXYZ(f, l) || (SameXYZ(f, s0) && SameXYZ(l, s1)) || (SameXYZ(f, s1) && SameXYZ(l, s0)))
                List.Delete(i);
        }
    }
}

} // namespace kel
