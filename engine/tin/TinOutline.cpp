// Outer boundaries, face lists, plotting and draping of polylines on the TIN.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/base/ScopedSetter.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/ElevationList.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/Predicates.h"
#include "platform/sys/ThreadPool.h"
#include "plot/Plotan.h"

namespace kel {

namespace {

// Spikes (A, B, A) and repeated points; P1 equal to the last drops P0.
bool RemoveSpikes(TMakePolyline& P) {
    bool any = false;
    // Going from the back means a deletion shifts only points already looked at. With A, B, A, C
    // the step at a = 1 finds P[0] equal to P[2] and drops B and the second A, which leaves A, C.
    for (int a = P.Count() - 2; a >= 1; --a) {
        const int n = P.Count();
        // The deletion below takes two points while a falls by one, so a can run past the
        // shortened list.
        if (a + 1 > n)
            continue;
        // An index equal to the count reads the first point.
        const TPointX& next = P[(a + 1 == n) ? 0 : a + 1];
        if (P[a - 1] == next) {
            P.DelPoint(a, 2);
            any = true;
        }
    }
    for (int b = P.Count() - 1; b >= 1; --b)
        if (b < P.Count() && P[b - 1] == P[b]) {
            P.DelPoint(b);
            any = true;
        }
    // In a closed ring such as X, A, B, C, A the first point is a stub outside the loop; dropping
    // it leaves A, B, C, A.
    if (P.Count() > 3 && P[1] == P.Last()) {
        P.DelPoint(0);
        any = true;
    }
    return any;
}

// Judged by corners alone: every corner of inner must lie in outer and no corner of outer in
// inner. The answer therefore depends on the order of the arguments.
bool InsidePolygon(const TMakePolyline& outer, const TMakePolyline& inner) {
    for (int i = 0; i < inner.Count(); ++i)
        if (!outer.PtInPolygon(inner[i]))
            return false;
    for (int i = 0; i < outer.Count(); ++i)
        if (inner.PtInPolygon(outer[i]))
            return false;
    // An inner without points has no corner to fail the first loop, so the count decides that it
    // is not inside.
    return inner.Count() > 0;
}

} // namespace

bool THalfEdgeTIN::CleanOuterPolyline(TMakePolyline& APoly) {
    return RemoveSpikes(APoly);
}

// Chains the border half-edges into polylines by shared vertices and sorts them by area. With
// Optimize the polylines are also cleaned and those lying inside a larger one dropped; without it
// holes and islands stay in the list.
void THalfEdgeTIN::GetOuter(TPolylineList& lpPolyList, bool Optimize) {
    lpPolyList.Clear();
    const std::vector<THalfEdge*> border = CollectBorderEdges();
    // Boundary half-edges by start vertex: each loop follows, from the end of
    // one half-edge, the first unused boundary half-edge starting there.
    std::unordered_map<const TVertexItem*, std::vector<size_t>> byStart;
    // A half-edge that ends where it starts has no length to follow and is kept out of the index
    // as well as out of the starts below.
    for (size_t i = 0; i < border.size(); ++i)
        if (border[i]->FStart != border[i]->EndVertex())
            byStart[border[i]->FStart].push_back(i);
    std::vector<char> used(border.size(), 0);
    for (size_t i = 0; i < border.size(); ++i) {
        if (used[i] || border[i]->FStart == border[i]->EndVertex())
            continue;
        std::vector<const TVertexItem*> chain{border[i]->FStart};
        size_t cur = i;
        used[cur] = 1;
        for (;;) {
            const TVertexItem* end = border[cur]->EndVertex();
            chain.push_back(end);
            // The start vertex has been added a second time by now, so a closed loop ends with its
            // first point. Other vertices may be passed more than once without ending the walk.
            if (end == chain.front())
                break;
            size_t next = SIZE_MAX;
            for (size_t j : byStart[end])
                if (!used[j]) {
                    next = j;
                    break;
                }
            // With no unused half-edge going on from here, the chain is kept as an open polyline.
            if (next == SIZE_MAX)
                break;
            used[next] = 1;
            cur = next;
        }
        TMakePolyline& P = lpPolyList.Items(lpPolyList.Add());
        for (const TVertexItem* v : chain)
            P.AddPoint(v->Vertex.x, v->Vertex.y, v->Vertex.z);
        if (Optimize)
            P.Optimization(1e-8);
        P.AdjustCapacity();
    }
    // One pass may bring out a new spike: A, B, B, A first loses the repeated B, and only the next
    // pass sees A, B, A. Each further pass follows a removal, so the loop ends.
    if (Optimize)
        for (int i = lpPolyList.Count() - 1; i >= 0; --i)
            while (RemoveSpikes(lpPolyList[i])) {
            }
    lpPolyList.SortMenseki(true);
    // Needs the sort above: a container is looked for only among the larger polylines at lower
    // indices. Running i downwards keeps the indices still to be visited valid after a deletion.
    if (Optimize)
        for (int i = lpPolyList.Count() - 1; i >= 1; --i)
            for (int j = i - 1; j >= 0; --j)
                if (InsidePolygon(lpPolyList[j], lpPolyList[i])) {
                    lpPolyList.Delete(i);
                    break;
                }
}

// Gives the first polyline of the sorted list, the one of largest area; lpPoly stays empty when
// the surface has no border.
void THalfEdgeTIN::GetOuter(TMakePolyline& lpPoly, bool Optimize) {
    lpPoly.Clear();
    TPolylineList l;
    GetOuter(l, Optimize);
    if (l.Count() > 0)
        lpPoly.Assign(l[0]);
}

void THalfEdgeTIN::GetOuterWithType(TPolylineList& lpPolyList) {
    // Optimize must be off here, since it would delete the inner loops whose nesting is to be
    // found.
    GetOuter(lpPolyList, false);
    const int n = lpPolyList.Count();
    std::vector<int> parent(static_cast<size_t>(n), -1);
    for (int i = n - 1; i >= 0; --i)
        for (int j = i - 1; j >= 0; --j)
            if (InsidePolygon(lpPolyList[j], lpPolyList[i])) {
                parent[static_cast<size_t>(i)] = j;
                break;
            }
    // Parents come before children in falling area order.
    std::vector<int> depth(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const int p = parent[static_cast<size_t>(i)];
        // An outer boundary gets 0, a hole in it 1 and an island in that hole 2.
        depth[static_cast<size_t>(i)] = p < 0 ? 0 : depth[static_cast<size_t>(p)] + 1;
        lpPolyList[i].Tag = depth[static_cast<size_t>(i)];
    }
}

// Collects the loops as half-edges rather than points. FAttr serves as the mark, 0 for free and -1
// for taken, so earlier values on the border are lost and -1 remains afterwards.
void THalfEdgeTIN::GetOuter(TAllOuterBoundaries& aAllOuterBoundaries) {
    aAllOuterBoundaries.clear();
    const std::vector<THalfEdge*> border = CollectBorderEdges();
    for (THalfEdge* h : border)
        h->FAttr = 0;
    for (THalfEdge* E : border) {
        if (E->FAttr != 0)
            continue;
        std::vector<THalfEdge*>& loop = aAllOuterBoundaries.emplace_back();
        THalfEdge* C = E;
        // Every step marks a boundary half-edge, so the walk ends.
        while (C) {
            loop.push_back(C);
            C->FAttr = -1;
            TVertexItem* V = C->EndVertex();
            THalfEdge* next = nullptr;
            if (V)
                for (THalfEdge* g : V->FEdgeList)
                    if (g->FAttr == 0 && !g->FMate) {
                        next = g;
                        break;
                    }
            // Back at the start vertex, E is already marked, so either nothing is found or another
            // half-edge leaving that vertex, which is left to begin a loop of its own.
            if (!next || next->FStart == E->FStart)
                break;
            C = next;
        }
    }
}

void THalfEdgeTIN::GetOuterEdge(TPolylineList& lpPolyList, bool /*Optimize*/) {
    lpPolyList.Clear();
    TAllOuterBoundaries loops;
    GetOuter(loops);
    for (const auto& loop : loops) {
        TMakePolyline& P = lpPolyList.Items(lpPolyList.Add());
        for (THalfEdge* h : loop)
            P.AddPoint(h->FStart->Vertex.x, h->FStart->Vertex.y, h->FStart->Vertex.z);
        // Each loop holds at least the half-edge it began with, so back() is valid. The end point
        // is added only to an open chain; closed loops do not repeat their first point here,
        // unlike those of GetOuter.
        const TVertexItem* last = loop.back()->EndVertex();
        if (last && last != loop.front()->FStart)
            P.AddPoint(last->Vertex.x, last->Vertex.y, last->Vertex.z);
    }
    lpPolyList.SortMenseki(true);
}

namespace {

// One face's corners as an open polyline.
void FaceToPolyline(const TFaceLoop* F, TMakePolyline& P) {
    // Storage of the exact length at once (the trim below then keeps it).
    P.Points().reserve(static_cast<size_t>(std::max(F->EdgeCount(), 0)));
    for (int i = 0; i < F->EdgeCount(); ++i) {
        const dVertex& v = F->Edge(i)->FStart->Vertex;
        P.AddPoint(v.x, v.y, v.z);
    }
    P.AdjustCapacity();
}

} // namespace

void THalfEdgeTIN::GetTinListA(const std::vector<TFaceLoop*>& AFaces, TPolylineList& lpPolyList) {
    lpPolyList.Clear();
    for (const TFaceLoop* F : AFaces)
        FaceToPolyline(F, lpPolyList.Items(lpPolyList.Add()));
}

void THalfEdgeTIN::GetTinListA(TPolylineList& lpPolyList, TThreadPool* APool) {
    lpPolyList.Clear();
    const auto fill = FaceToPolyline;
    constexpr int64_t kStride = 4096;
    const int64_t n = static_cast<int64_t>(FFaces.size());
    // Below 8192 faces, or without a pool, the list is filled directly on the calling thread.
    if (!APool || n < 2 * kStride) {
        for (TFaceLoop* F : FFaces)
            fill(F, lpPolyList.Items(lpPolyList.Add()));
        return;
    }
    // Each worker makes the polylines of its faces into their own slots; the
    // list takes them in store order.
    std::vector<std::unique_ptr<TMakePolyline>> made(FFaces.size());
    // The slots exist beforehand and each index writes only its own, so the workers need no lock.
    ParallelFor(n, kStride, APool, [&](int64_t i) {
        auto P = std::make_unique<TMakePolyline>();
        fill(FFaces[static_cast<size_t>(i)], *P);
        made[static_cast<size_t>(i)] = std::move(P);
    });
    for (auto& P : made)
        lpPolyList.Add_NoCopy(P.release());
}

void THalfEdgeTIN::PlotTin_MGR(TMgrCtrl* GrCtrl) {
    for (TFaceLoop* F : FFaces) {
        if (F->EdgeCount() != 3)
            continue;
        TMgrPointX p[4];
        for (int i = 0; i < 3; ++i) {
            const dVertex& v = F->Edge(i)->FStart->Vertex;
            p[i] = {v.x, v.y, v.z};
        }
        p[3] = p[0];
        mgrPolyline(GrCtrl, 4, p);
    }
}

bool THalfEdgeTIN::ProjZPolyline(const TMakePolyline& APoly, TMakePolyline& APrjPoly) {
    if (APoly.Count() == 0) {
        APrjPoly.Clear();
        return false;
    }
    APrjPoly.Assign(APoly);
    BeginCalcHeight();
    // Pairs with BeginCalcHeight on every way out, an exception included.
    const TScopeRestore end([this] { EndCalcHeight(); });
    CalcPolyLineHeight(APrjPoly, true, false, false);
    APrjPoly.AdjustCapacity();
    return APrjPoly.Count() > 0;
}

// Returns 1 with points in AInterPoly where the polyline meets the surface height. Without such
// points it returns 3 or 2 by the sign of the last point's FRelZ, and 0 when that is zero or the
// input cannot be compared.
int THalfEdgeTIN::InterPolylineZ(const TMakePolyline& APoly, int AInterMode, TMakePolyline* AInterPoly) {
    if (!AInterPoly)
        return 0;
    AInterPoly->Clear();
    if (APoly.Count() < 2)
        return 0;
    TMakePolyline D;
    ProjZPolyline(APoly, D);
    // The polyline's own height at each draped point, from the first of its
    // segments the point lies on.
    TElevationPntList list;
    int onSegments = 0;
    for (int i = 0; i < D.Count(); ++i) {
        const TPointX& q = D[i];
        for (int j = 0; j + 1 < APoly.Count(); ++j) {
            const TPointX& a = APoly[j];
            const TPointX& b = APoly[j + 1];
            if (!OnSegment(q, a, b))
                continue;
            const double dx = b.dX - a.dX, dy = b.dY - a.dY, l2 = dx * dx + dy * dy;
            // Share of the way from a to b in plan. For a = (0, 0, 10), b = (4, 0, 20) and q at x
            // = 1, t is 4 / 16 = 0.25 and the height 12.5. A segment without plan length takes the
            // height of a.
            const double t = l2 > 0 ? ((q.dX - a.dX) * dx + (q.dY - a.dY) * dy) / l2 : 0;
            static_cast<TElevationPnt&>(list.GetItems(list.Add()))
                .InitData(q.dX, q.dY, q.dZ, a.dZ + (b.dZ - a.dZ) * t);
            ++onSegments;
            // One entry per draped point, even at a corner shared by two segments; the count check
            // below relies on it.
            break;
        }
    }
    if (D.Count() < 2 || onSegments != D.Count())
        return 0;
    TMakePolyline eq;
    if (list.Count() > 1)
        list.EnumEqualZ(&eq);
    if (eq.Count() == 0) {
        // The list has at least two entries here, one for each draped point, so Last() exists.
        const int rel = list.Last().FRelZ;
        return rel < 0 ? 3 : rel > 0 ? 2 : 0;
    }
    // Mode 0 keeps the first meeting point, 1 the last, any other value all of them.
    if (AInterMode == 0)
        AInterPoly->AddPoint(eq.First());
    else if (AInterMode == 1)
        AInterPoly->AddPoint(eq.Last());
    else
        AInterPoly->Assign(eq);
    AInterPoly->AdjustCapacity();
    return 1;
}

bool THalfEdgeTIN::InterPolylineListZ(const TPolylineList& APoly, int AInterMode, TPolylineList* AInterPoly) {
    if (!AInterPoly)
        return false;
    AInterPoly->Clear();
    if (APoly.Count() == 0)
        return false;
    for (int i = 0; i < APoly.Count(); ++i) {
        TMakePolyline r;
        // Polylines with result 0, 2 or 3 add no entry, so indices in AInterPoly need not match
        // those in APoly.
        if (InterPolylineZ(APoly[i], AInterMode, &r) == 1)
            AInterPoly->Items(AInterPoly->Add()).Assign(r);
    }
    return AInterPoly->Count() > 0;
}

} // namespace kel
