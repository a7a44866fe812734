// Forcing constraint edges into the TIN by splitting the sides they cross.
#include "engine/tin/ConstEdge.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "engine/drawing/FigureClip.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/VertexIndex.h"

namespace kel {

TVertexItem* TEdgeRec::CommonVertex() const {
    for (THalfEdge* h : v1->FEdgeList) {
        TVertexItem* p = h->FNext->FStart;
        TVertexItem* q = h->FNext->FNext->FStart;
        for (THalfEdge* g : v2->FEdgeList) {
            TVertexItem* r = g->FNext->FStart;
            TVertexItem* s = g->FNext->FNext->FStart;
            if (p == r || p == s)
                return p;
            if (q == r || q == s)
                return q;
        }
    }
    return nullptr;
}

int TConstEdgeList::Add(TVertexItem* v1, TVertexItem* v2) {
    TEdgeRec& e = FStore.emplace_back();
    e.v1 = v1;
    e.v2 = v2;
    e.KeepEdge = 1;
    FList.push_back(&e);
    return Count() - 1;
}

bool TConstEdgeList::FindEdge(int vv1, int vv2) const {
    for (const auto& e : FList)
        if ((e->v1->Attr == vv1 && e->v2->Attr == vv2) || (e->v1->Attr == vv2 && e->v2->Attr == vv1))
            return true;
    return false;
}

namespace {

struct TWalk {
    THalfEdgeTIN& tin;
    TVertexList* vlist;
    std::vector<TFaceLoop*> doomed;
    struct TPending {
        TVertexItem *v0, *v1, *v2;
        int Attr;
    };
    // Pending triangles by vertex, so that they do not depend on Attr numbering.
    std::vector<TPending> pending;

    void Append(TVertexItem* v, bool always = false) {
        if (!vlist)
            return;
        if (!always && vlist->Count() > 0 && (*vlist)[vlist->Count() - 1] == v)
            return;
        vlist->AddItem(v);
    }
    void Carry() {
        for (TFaceLoop* F : doomed)
            if (tin.Contains(F))
                tin.DeleteTriangle(F);
        for (const TPending& t : pending)
            tin.AddTriangle(t.v0, t.v1, t.v2, false, t.Attr, true);
        doomed.clear();
        pending.clear();
    }
};

// Parameter of P on the line A->B and its perpendicular offset.
void Project(const dVertex& A, const dVertex& B, double x, double y, double& t, double& ox, double& oy) {
    const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
    t = l2 > 0 ? ((x - A.x) * dx + (y - A.y) * dy) / l2 : 0;
    ox = x - (A.x + dx * t);
    oy = y - (A.y + dy * t);
}

} // namespace

void THalfEdgeTIN::AddConstEdge(const TConstEdgeList* EdgeList, TAddConstEdgeHeightMode CalcHeightMode,
                                TVertexList* VList) {
    if (!EdgeList || EdgeList->Count() == 0)
        return;
    ZeroClearAttr();
    const double tol = VertexTolerance();
    TWalk w{*this, VList, {}, {}};
    const int count = EdgeList->Count();
    // The faces round the first vertex of an edge lie anywhere in the
    // store: in a TIN of more faces than the caches hold, the record of the
    // edge 64 on, its vertex 48 on, the half-edges from the vertex 32 on
    // and the half-edges after those 16 on are fetched ahead (a fetch
    // changes nothing; in a smaller TIN it only costs).
    const bool ahead = FaceCount() > (1 << 15);
    auto fetchAhead = [&](int i) {
        if (i + 64 < count)
            __builtin_prefetch(EdgeList->GetItems(i + 64));
        if (i + 48 < count)
            if (const auto* v = reinterpret_cast<const char*>(EdgeList->GetItems(i + 48)->v1)) {
                // The vertex record's half-edge list reaches into its second line.
                __builtin_prefetch(v);
                __builtin_prefetch(v + 64);
            }
        if (i + 32 < count)
            if (const TVertexItem* v = EdgeList->GetItems(i + 32)->v1)
                for (const THalfEdge* h : v->FEdgeList)
                    __builtin_prefetch(&h->FNext);
        if (i + 16 < count)
            if (const TVertexItem* v = EdgeList->GetItems(i + 16)->v1)
                for (const THalfEdge* h : v->FEdgeList)
                    if (h->FNext)
                        __builtin_prefetch(&h->FNext->FStart);
    };
    for (int i = 0; i < count; ++i) {
        if (!CheckProgress(i))
            return;
        if (ahead)
            fetchAhead(i);
        const TEdgeRec& E = *EdgeList->GetItems(i);
        const int m = i + 1;
        TVertexItem* v1 = E.v1;
        TVertexItem* v2 = E.v2;
        w.Append(v1);
        if (v1 == v2)
            continue;
        if (v1->EdgeTo(v2)) {
            w.Append(v2, true);
            continue;
        }
        const dVertex L0 = v1->Vertex, L1 = v2->Vertex;
        const bool keep = CalcHeightMode == achmEdge && E.KeepEdge == 1;
        TVertexItem* c = v1;
        double p = 0;
        bool ended = false;
        const size_t limit = static_cast<size_t>(FaceCount()) * 4 + 16;
        for (size_t guard = 0; c != v2 && !ended && guard < limit; ++guard) {
            TVertexItem* next = nullptr;
            double nt = 0;
            const std::vector<THalfEdge*> around(c->FEdgeList.begin(), c->FEdgeList.end());
            for (THalfEdge* h : around) {
                if (!Contains(h->FLoop) || h->FLoop->FAttr >= m)
                    continue;
                THalfEdge* E1 = h->FNext;
                THalfEdge* E2 = E1->FNext;
                TVertexItem* a = E1->FStart;
                TVertexItem* b = E2->FStart;
                for (TVertexItem* corner : {a, b}) {
                    double t, ox, oy;
                    Project(L0, L1, corner->Vertex.x, corner->Vertex.y, t, ox, oy);
                    if (t > p && t >= 0 && t <= 1 && std::fabs(ox) < tol && std::fabs(oy) < tol) {
                        next = corner;
                        nt = t;
                        if (keep) {
                            corner->Vertex.z = L0.z + (L1.z - L0.z) * t;
                            VertexMoved(corner);
                        }
                        break;
                    }
                }
                if (next)
                    break;
                // Crossing of the edge's line with side a -> b.
                const double dx = L1.x - L0.x, dy = L1.y - L0.y;
                const double ex = b->Vertex.x - a->Vertex.x, ey = b->Vertex.y - a->Vertex.y;
                const double den = dx * ey - dy * ex;
                if (den == 0)
                    continue;
                const double t = ((a->Vertex.x - L0.x) * ey - (a->Vertex.y - L0.y) * ex) / den;
                const double s = ((a->Vertex.x - L0.x) * dy - (a->Vertex.y - L0.y) * dx) / den;
                if (t < -1e-8 || t > 1 + 1e-8 || s < -1e-8 || s > 1 + 1e-8 || !(t > p))
                    continue;
                const double qx = L0.x + dx * t, qy = L0.y + dy * t;
                auto near = [&](const TVertexItem* v) {
                    return std::fabs(qx - v->Vertex.x) < tol && std::fabs(qy - v->Vertex.y) < tol;
                };
                if (near(a)) {
                    next = a;
                } else if (near(b)) {
                    next = b;
                } else {
                    const double z = CalcHeightMode == achmEdge ? L0.z + (L1.z - L0.z) * t
                                                                : a->Vertex.z + (b->Vertex.z - a->Vertex.z) *
                                                                                    std::clamp(s, 0.0, 1.0);
                    TVertexItem* n = NewVertex(qx, qy, z);
                    // Split side a -> b of face (c, a, b) at n.
                    w.pending.push_back({c, a, n, m});
                    w.pending.push_back({c, n, b, m});
                    h->FLoop->FAttr = m;
                    w.doomed.push_back(h->FLoop);
                    THalfEdge* mate = E1->FMate;
                    if (!mate) {
                        ended = true; // the edge leaves the TIN here
                    } else {
                        TVertexItem* d = mate->FNext->FNext->FStart;
                        w.pending.push_back({n, a, d, 0});
                        w.pending.push_back({n, d, b, 0});
                        mate->FLoop->FAttr = m;
                        w.doomed.push_back(mate->FLoop);
                    }
                    w.Carry();
                    next = n;
                }
                nt = t;
                break;
            }
            if (!next) {
                if (c == v1) {
                    if (TVertexItem* cv = E.CommonVertex()) {
                        w.pending.push_back({v1, v2, cv, m});
                        w.Append(cv);
                    }
                }
                break;
            }
            for (THalfEdge* h : c->FEdgeList)
                h->FLoop->FAttr = m;
            w.Append(next);
            c = next;
            p = nt;
        }
        w.Carry();
    }
}

} // namespace kel

namespace kel {

TVertexItem* THalfEdgeTIN::NewVertex(const TEdgeLineInfo& AConstEdge, const TFloatPoint& APnt) {
    const TFloatLine& L = AConstEdge.Line;
    const double dx = L.ex - L.sx, dy = L.ey - L.sy, l2 = dx * dx + dy * dy;
    const double t = std::sqrt(l2) < 1e-4 ? 0 : ((APnt.x - L.sx) * dx + (APnt.y - L.sy) * dy) / l2;
    const double z0 = AConstEdge.v0->Vertex.z, z1 = AConstEdge.v1->Vertex.z;
    return NewVertex(APnt.x, APnt.y, z0 + (z1 - z0) * t);
}

void THalfEdgeTIN::InsertPolylineVertices(const TMakePolyline& APoly, TVertexList& AList,
                                          bool& ModifiedOuterEdge) {
    ModifiedOuterEdge = false;
    const int n = APoly.Count();
    if (n < 2)
        return;
    TVertexAVLTree index;
    TDelayVertexItemList delay;
    TFLTrianglePoint T;
    TMeshPos M;
    double h = 0;
    auto take = [&]() {
        TVertexItem* v = nullptr;
        if (M.Kind == mptVertex) {
            v = M.Edge->FStart;
        } else if (index.AddVertex(M.Pnt.x, M.Pnt.y, M.Height, v)) {
            delay.AddDelayItem(M.Loop, v);
        }
        if (v)
            AList.AddItem(v);
    };
    if (!CalcHeight(APoly[0], T, h))
        return;
    M.SetPoint(T, {APoly[0].dX, APoly[0].dY}, 0, true);
    take();
    bool prevOn = true;
    for (int i = 1; i < n; ++i) {
        ++FTempCounter;
        const TPointX& P = APoly[i];
        bool placed = false;
        if (prevOn && M.Loop && M.Loop->GetTri(T)) {
            TMeshPos E;
            const TFloatLine seg{APoly[i - 1].dX, APoly[i - 1].dY, P.dX, P.dY};
            if (TraceSegment(seg, T, E) && E.Kind != mptNone) {
                M = E;
                TFLTrianglePoint ET;
                if (CalcHeight(M, P, ET, h))
                    M.Height = h;
                placed = true;
            }
        }
        if (!placed) {
            if (CalcHeight(P, T, h)) {
                M.SetPoint(T, {P.dX, P.dY}, 0, true);
                placed = true;
            } else {
                M.Clear();
            }
        }
        prevOn = placed;
        if (placed)
            take();
    }
    // The new vertices join the TIN's list and their faces.
    TVertexList fresh(false);
    index.MakeVertexListFromTree(fresh);
    for (int i = 0; i < fresh.Count(); ++i)
        FVertexList->AddItem(fresh[i]);
    InsertPoint_Tri(delay, ModifiedOuterEdge);
}

void THalfEdgeTIN::AddConstPolyline(const TMakePolyline& OuterPoly, const TMakePolyline& APoly,
                                    TConstEdgeList& EdgeList, TVertexList* VList, bool& ModifiedOuterEdge) {
    ModifiedOuterEdge = false;
    if (APoly.Count() == 0)
        return;
    TMakePolyLineDynArray pieces;
    if (APoly.First() == APoly.Last())
        ClipPolygonByPolygon(OuterPoly, APoly, true, pieces);
    else
        ClipPolylineByPolygon(OuterPoly, APoly, true, pieces);
    std::vector<std::unique_ptr<TMakePolyline>> owned(pieces.begin(), pieces.end());
    for (auto& piece : owned) {
        if (!piece || piece->Count() < 2)
            continue;
        try {
            if (piece->MensekiRaw() < -1e-8)
                piece->Reverse();
            TVertexList vl(false);
            bool modified = false;
            InsertPolylineVertices(*piece, vl, modified);
            ModifiedOuterEdge = ModifiedOuterEdge || modified;
            for (int k = 0; k + 1 < vl.Count(); ++k)
                EdgeList.Add(vl[k], vl[k + 1]);
            if (VList)
                for (int k = 0; k < vl.Count(); ++k)
                    VList->AddItem(vl[k]);
        } catch (const std::exception&) {
            // A piece that fails does not stop the others.
        }
    }
}

} // namespace kel
