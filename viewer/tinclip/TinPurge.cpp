/*
 * Splits a triangle along cut lines by walking a graph of directed edges. Calc has MakeEdgeList
 * fill FEdgeList, lays FUcs in the triangle's plane, then starts a walk at each edge not yet used;
 * NextEdge picks every continuation, and a closed walk becomes one polyline in APolygon. Edges
 * join through their rounded end points, while the faces receive the unrounded points of the
 * underlying polylines. bEnable records progress: later walks pass over an edge that carries it.
 * FPrecision and the cut edges point at Calc's arguments, which must stay alive and unchanged
 * while it runs.
 */
#include "viewer/tinclip/TinPurge.h"

#include "core/values/ToleranceMath.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

// Has no tolerance, and even 0.0 and -0.0 differ here, so both points must first go through
// RoundPointX with the same number of decimals.
bool SameBits(const TPointX& a, const TPointX& b) {
    return std::memcmp(&a, &b, sizeof(TPointX)) == 0;
}

double Sq3(const TPointX& a, const TPointX& b) {
    const double dx = a.dX - b.dX, dy = a.dY - b.dY, dz = a.dZ - b.dZ;
    return dx * dx + dy * dy + dz * dz;
}

// The margin h keeps an axis-parallel edge usable, where a equals b: with a = b = 5 and h = 0.01,
// 4.995 passes and 5.02 fails.
bool Between(double v, double a, double b, double h) {
    return v > std::min(a, b) - h && v < std::max(a, b) + h;
}

} // namespace

TCMTinpurge::TCMTinpurge() = default;
TCMTinpurge::~TCMTinpurge() = default;

// A point counts as on an edge when it is on the edge's line in both the XY and the XZ view and
// inside the edge's box widened by half the tolerance. The first edge that fits wins.
int TCMTinpurge::FindEdgeOfPoint(const TMakePolyline& APoly, const TPointX& P, const TPrecision& APrecision) {
    const int n = APoly.Count();
    const int digits = APrecision.Precision();
    const double tol = APrecision.Eps();
    const double h = tol / 2;
    for (int i = 0; i < n; ++i) {
        const TPointX& a = APoly.PointAry()[i];
        const TPointX& b = APoly.PointAry()[(i + 1) % n];
        if (PointLineSide(a.dX, a.dY, b.dX, b.dY, P.dX, P.dY, digits) != 0)
            continue;
        if (PointLineSide(a.dX, a.dZ, b.dX, b.dZ, P.dX, P.dZ, digits) != 0)
            continue;
        if (!Between(P.dX, a.dX, b.dX, h) || !Between(P.dY, a.dY, b.dY, h) || !Between(P.dZ, a.dZ, b.dZ, h))
            continue;
        // Near the end vertex but not the start, the point is filed under the next edge: at vertex
        // 1 found on edge 0 the answer is 1, and the modulo turns the end of edge 2 into 0. On an
        // edge so short that both ends are near, i is kept.
        if (Sq3(P, b) < tol * tol && !(Sq3(P, a) < tol * tol))
            return (i + 1) % n;
        return i;
    }
    return -1;
}

// Reads the ends of ALine at once, so the polyline must already hold its points.
void TCMTinpurge::AddEdge(TMakePolyline* ALine, int AId, bool ARev, bool AOneEdge) {
    auto E = std::make_unique<TCMEdgeData>();
    E->Line = ALine;
    E->id = AId;
    E->bOrderRev = ARev;
    E->bOneEdge = AOneEdge;
    const TPointX& f = ALine->First();
    const TPointX& l = ALine->Last();
    E->s = RoundPointX(ARev ? l : f, FKeta);
    E->e = RoundPointX(ARev ? f : l, FKeta);
    FEdgeList.push_back(std::move(E));
}

// Example: a cut from A on edge 0 to B on edge 1 gives the pieces 0-A, A-1, 1-B, B-2 and 2-0 with
// ids 0 to 4, then A-B and B-A, both with id 5. Calc traces them into the faces 0, A, B, 2 and A,
// 1, B.
bool TCMTinpurge::MakeEdgeList(const TMakePolyline& ATin, const TPolylineList& ACutLine) {
    std::vector<TDivRec> recs;
    for (const TMakePolyline* L : ACutLine.List()) {
        if (L->Count() < 2)
            continue;
        for (const TPointX& P : {L->First(), L->Last()}) {
            // An end that lies on no edge gives no record, yet its line still enters the graph
            // below if any other end was found on the boundary.
            const int a = FindEdgeOfPoint(ATin, P, *FPrecision);
            if (a >= 0)
                recs.push_back({a, Sq3(ATin.PointAry()[a], P), P});
        }
    }
    if (recs.empty())
        return false;
    // Walking the boundary needs the cuts in travel order along each edge; squared distance sorts
    // them the same way as distance.
    std::stable_sort(recs.begin(), recs.end(), [](const TDivRec& x, const TDivRec& y) {
        return x.nEdge != y.nEdge ? x.nEdge < y.nEdge : x.dLen < y.dLen;
    });
    int id = 0;
    // A piece whose rounded ends coincide (a cut line ending on a vertex, two
    // lines ending at one point) adds nothing to the boundary.
    auto Piece = [&](const TPointX& a, const TPointX& b) {
        if (SameBits(RoundPointX(a, FKeta), RoundPointX(b, FKeta)))
            return;
        TMakePolyline& p = FDivLine.Items(FDivLine.Add());
        p.AddPoint(a);
        p.AddPoint(b);
        AddEdge(&p, id++, false, true);
    };
    const int n = ATin.Count();
    TPointX prev = ATin.PointAry()[0];
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            Piece(prev, ATin.PointAry()[i]);
            prev = ATin.PointAry()[i];
        }
        for (const TDivRec& r : recs)
            if (r.nEdge == i) {
                Piece(prev, r.dPnt);
                // prev advances even when Piece dropped the stretch. Both points then round to the
                // same key, so the next piece still joins the previous one.
                prev = r.dPnt;
            }
    }
    Piece(prev, ATin.PointAry()[0]);
    for (TMakePolyline* L : ACutLine.List()) {
        if (L->Count() < 2)
            continue;
        // A cut line can border a face on either side, so it is entered once per direction.
        // Boundary pieces run one way only, which keeps the outside of the triangle from being
        // traced along them.
        AddEdge(L, id, false, false);
        AddEdge(L, id, true, false);
        ++id;
    }
    return !FEdgeList.empty();
}

// The neighbour of the end in travel direction: for a reversed edge, which ends at index 0, that
// is index 1. Needs two points or more, which MakeEdgeList ensures.
TPointX TCMTinpurge::BeforeEnd(const TCMEdgeData& E) const {
    const int n = E.Line->Count();
    return E.bOrderRev ? E.Line->PointAry()[1] : E.Line->PointAry()[n - 2];
}

TPointX TCMTinpurge::AfterStart(const TCMEdgeData& E) const {
    const int n = E.Line->Count();
    return E.bOrderRev ? E.Line->PointAry()[n - 2] : E.Line->PointAry()[1];
}

// Returns the edge to continue with, -1 at a dead end, or C itself when the walk has closed.
int TCMTinpurge::NextEdge(const std::vector<int>& APath, int C) const {
    const TCMEdgeData& c = *FEdgeList[static_cast<size_t>(C)];
    std::vector<int> cand;
    for (size_t k = 0; k < FEdgeList.size(); ++k) {
        const TCMEdgeData& x = *FEdgeList[k];
        // Comparing ids excludes both the edge itself and the opposite direction of the same cut
        // line, so a walk cannot turn straight back.
        if (x.bEnable || x.id == c.id || !SameBits(x.s, c.e))
            continue;
        // C is the last edge of the path, so Calc finds the returned index there and takes the
        // walk as closed.
        if (std::find(APath.begin(), APath.end(), static_cast<int>(k)) != APath.end())
            return C;
        cand.push_back(static_cast<int>(k));
    }
    if (cand.empty())
        return -1;
    if (cand.size() == 1)
        return cand[0];
    const TPointX E = FUcs.WCStoUCS(c.Line->PointAry()[c.bOrderRev ? 0 : c.Line->Count() - 1]);
    const double a0 = (FUcs.WCStoUCS(BeforeEnd(c)) - E).Angle2D();
    int best = -1;
    double bestTurn = 0;
    for (int k : cand) {
        // Turns are measured counter-clockwise from the direction pointing back along c. Arriving
        // eastwards, that direction is 180 degrees: a branch to the north (90, raised to 450)
        // turns 270, straight on 180, to the south 90. North wins, the leftmost way, which hugs
        // the face on the left of the walk.
        double a = (FUcs.WCStoUCS(AfterStart(*FEdgeList[static_cast<size_t>(k)])) - E).Angle2D();
        if (a < a0)
            a += 2 * std::numbers::pi;
        if (a - a0 > bestTurn) {
            bestTurn = a - a0;
            best = k;
        }
    }
    return best;
}

void TCMTinpurge::Calc(const TMakePolyline& ATin, const TPolylineList& ACutLine, TPolylineList& APolygon,
                       int Aketa, const TPrecision& APrecision) {
    FKeta = Aketa;
    FPrecision = &APrecision;
    FEdgeList.clear();
    FDivLine.Clear();
    auto Whole = [&] { APolygon.Items(APolygon.Add()).Assign(ATin); };
    if (ATin.Count() < 3 || !MakeEdgeList(ATin, ACutLine)) {
        Whole();
        return;
    }
    // The triangle's plane: X along p1 -> p2, Y along p1 -> p0; the boundary
    // 0 -> 1 -> 2 runs counter-clockwise in it whatever the triangle's
    // orientation in the world.
    const TPointX p0 = ATin.PointAry()[0], p1 = ATin.PointAry()[1], p2 = ATin.PointAry()[2];
    const TPointX z = (p0 - p1).CrossProduct(p2 - p1);
    if (!(z.Distance() > 0) || !std::isfinite(z.Distance())) {
        Whole();
        return;
    }
    FUcs.Clear(true);
    FUcs.SetXAxis((p2 - p1).Normalize());
    FUcs.SetYAxis((p0 - p1).Normalize());
    FUcs.SetZAxis(z.Normalize());
    // NextEdge uses only differences of converted points, so the origin need not lie on the
    // triangle.
    FUcs.SetInsPnt(TPointX(0, 0, 0));

    for (size_t k = 0; k < FEdgeList.size(); ++k) {
        if (FEdgeList[k]->bEnable)
            continue;
        std::vector<int> path{static_cast<int>(k)};
        // Every step either grows the path or marks an edge used, so the
        // walk ends within twice the number of edges.
        for (;;) {
            const int N = NextEdge(path, path.back());
            if (N >= 0) {
                if (std::find(path.begin(), path.end(), N) != path.end())
                    break;
                path.push_back(N);
                continue;
            }
            if (path.size() <= 1) {
                path.clear();
                break;
            }
            // Dead end: the mark stops NextEdge from offering this edge again, and the walk
            // resumes from the edge before it.
            FEdgeList[static_cast<size_t>(path.back())]->bEnable = true;
            path.pop_back();
        }
        if (path.empty())
            continue;
        auto face = std::make_unique<TMakePolyline>();
        bool boundary = false;
        for (int idx : path) {
            TCMEdgeData& E = *FEdgeList[static_cast<size_t>(idx)];
            const int n = E.Line->Count();
            // Each edge leaves out its last point in travel direction, because the following edge
            // starts with it; otherwise every joint would appear twice.
            if (E.bOrderRev)
                for (int j = n - 1; j >= 1; --j)
                    face->Points().push_back(E.Line->PointAry()[j]);
            else
                for (int j = 0; j <= n - 2; ++j)
                    face->Points().push_back(E.Line->PointAry()[j]);
            E.bEnable = true;
            boundary = boundary || E.bOneEdge;
        }
        // A loop made of cut lines alone is not output, though its edges stay marked as used.
        if (boundary)
            APolygon.Add_NoCopy(face.release());
    }
}

} // namespace kel
