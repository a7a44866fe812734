#include "engine/tin/Mountup.h"

#include <cmath>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kel {

namespace {

TPointX TestPoint(const TFLTrianglePoint& T) {
    const double x = ((T[0].Pnt.x + T[1].Pnt.x) / 2 + T[2].Pnt.x) / 2;
    const double y = ((T[0].Pnt.y + T[1].Pnt.y) / 2 + T[2].Pnt.y) / 2;
    return TPointX(x, y, 0);
}

bool Degenerate(const TFLTrianglePoint& T) {
    const double cr = (T[1].Pnt.x - T[0].Pnt.x) * (T[2].Pnt.y - T[0].Pnt.y) - (T[1].Pnt.y - T[0].Pnt.y) * (T[2].Pnt.x - T[0].Pnt.x);
    return std::fabs(cr) < 1e-8;
}

// The faces inside an area bounded by AV (a closed vertex chain), found by
// a flood fill from the rim with face mark AMark.
struct TInside {
    std::vector<TFaceLoop*> L;
    std::unordered_set<TFaceLoop*> S;
};

TInside Collect(const TVertexList& AV, intptr_t AMark) {
    TDwaMeshAreaItem area;
    area.SetVertexItems(&AV);
    area.CalcBoundsRect();
    const TRectX& R = area.BoundsRect();
    auto inside = [&](TFaceLoop* F) {
        TFLTrianglePoint T;
        if (!F->GetTri(T)) return false;
        const TPointX tp = TestPoint(T);
        if (tp.dX < R.dX1 || tp.dX > R.dX2 || tp.dY < R.dY1 || tp.dY > R.dY2) return false;
        if (Degenerate(T) && area.VertexOnlineCheck(tp)) return false;
        return area.PtInVertexPolygon(tp, 1e-8);
    };
    TInside out;
    auto queueAround = [&](TFaceLoop* F, std::deque<TFaceLoop*>& q) {
        for (int e = 0; e < F->EdgeCount(); ++e) {
            TFaceLoop* n = F->Edge(e)->MateLoop();
            if (n && n->FAttr < AMark) {
                n->FAttr = AMark;
                q.push_back(n);
            }
        }
    };
    for (int k = 0; k < AV.Count(); ++k) {
        for (THalfEdge* h : AV[k]->FEdgeList) {
            TFaceLoop* F = h->FLoop;
            if (!F || F->FAttr >= AMark) continue;
            F->FAttr = AMark;
            if (!inside(F)) continue;
            out.L.push_back(F);
            std::deque<TFaceLoop*> q;
            queueAround(F, q);
            while (!q.empty()) {
                TFaceLoop* G = q.front();
                q.pop_front();
                if (!inside(G)) continue;
                out.L.push_back(G);
                queueAround(G, q);
            }
            break;
        }
    }
    out.S.insert(out.L.begin(), out.L.end());
    return out;
}

std::vector<TVertexItem*> Corners(const std::vector<TFaceLoop*>& AFaces) {
    std::vector<TVertexItem*> out;
    std::unordered_set<TVertexItem*> seen;
    for (TFaceLoop* F : AFaces)
        for (int e = 0; e < F->EdgeCount(); ++e)
            if (seen.insert(F->Edge(e)->FStart).second) out.push_back(F->Edge(e)->FStart);
    return out;
}

struct TState {
    THalfEdgeTIN& Tin;
    TMountupVertexList Records;
    std::set<int> LevelAreas;
    std::unordered_map<TVertexItem*, double> BaseHeight;  // mode-2 base heights
};

void LiftWithWalls(TState& st, TTempAreaInfo& a, int i) {
    TVertexList& V = a.VList;
    if (V.Count() <= 3 || std::fabs(a.Value) < 1e-8) return;
    TInside in = Collect(V, i + 1);
    struct TBk {
        double Z, Mtup;
        bool MakeVirt;
    };
    std::unordered_map<TVertexItem*, TBk> bk;
    for (int k = 0; k < V.Count(); ++k) {
        TVertexItem* v = V[k];
        if (bk.count(v)) continue;
        const PMountupVertexData r = st.Records.Find(v);
        bool outside = false;
        for (THalfEdge* h : v->FEdgeList)
            if (h->FLoop && !in.S.count(h->FLoop)) outside = true;
        bk[v] = {v->Vertex.z, r ? r->Value : 0.0, outside};
    }
    for (TVertexItem* v : Corners(in.L)) {
        PMountupVertexData r = st.Records.Find(v);
        if (r && r->AreaIdx != i) st.LevelAreas.erase(r->AreaIdx);
        if (!r) r = st.Records.AddData(v, i, 0);
        st.LevelAreas.insert(i);
        v->Vertex.z += a.Value - r->Value;
        r->Value = a.Value;
        r->AreaIdx = i;
    }
    // The faces outside the area that touch its rim.
    std::vector<TFaceLoop*> outside;
    std::unordered_set<TFaceLoop*> seenOut;
    for (int k = 0; k + 1 < V.Count(); ++k)
        for (THalfEdge* h : V[k]->FEdgeList) {
            TFaceLoop* F = h->FLoop;
            if (F && F->EdgeCount() == 3 && !in.S.count(F) && seenOut.insert(F).second) outside.push_back(F);
        }
    // Lower copies of the rim vertices that carry surrounding surface.
    std::unordered_map<TVertexItem*, TVertexItem*> copy;
    TVertexList& VL = *st.Tin.VertexList();
    for (int k = 0; k < V.Count(); ++k) {
        TVertexItem* v = V[k];
        const TBk& b = bk[v];
        if (!b.MakeVirt || copy.count(v)) continue;
        TVertexItem* c = VL.Add(v->Vertex.x, v->Vertex.y, b.Z, true);
        copy[v] = c;
        if (PMountupVertexData r = st.Records.Find(v)) r->PreMountupVertex.push_back(c);
        st.Records.AddData(c, i, b.Mtup);
    }
    VL.SetAttr_ListIndex();
    std::vector<std::array<TVertexItem*, 3>> rehang;
    for (TFaceLoop* F : outside) {
        std::array<TVertexItem*, 3> t{};
        for (int e = 0; e < 3; ++e) {
            TVertexItem* v = F->Edge(e)->FStart;
            auto it = copy.find(v);
            t[static_cast<size_t>(e)] = it == copy.end() ? v : it->second;
        }
        rehang.push_back(t);
        st.Tin.DeleteTriangle(F);
    }
    for (const auto& t : rehang) st.Tin.AddTriangle(t[0], t[1], t[2], true, 0, false);
    for (int k = 0; k + 1 < V.Count(); ++k) {
        TVertexItem* p = V[k];
        TVertexItem* q = V[k + 1];
        auto pc = copy.find(p), qc = copy.find(q);
        if (p == q || pc == copy.end() || qc == copy.end()) continue;
        st.Tin.AddTriangle(q, p, pc->second, true, 0, false);
        st.Tin.AddTriangle(pc->second, qc->second, q, true, 0, false);
    }
}

void Mode2Parameters(TState& st, TTempAreaInfo& a, int i) {
    TDwaMeshAreaItem* src = a.SrcData;
    if (!src || src->Mode != 2 || !src->ParamProc) return;
    TInside in = Collect(a.VList, i + 1);
    for (TVertexItem* v : Corners(in.L)) {
        if (st.BaseHeight.count(v)) continue;
        double X0, Y0, Th, D1, D2, D;
        double base = v->Vertex.z;
        if (src->ParamProc(X0, Y0, Th, D1, D2, D, v->Vertex.x, v->Vertex.y, v->Vertex.z, src->CalcData)) {
            double h1 = 0, h2 = 0;
            const bool ok1 = st.Tin.CalcHeight(TPointX(X0 - D1 * std::sin(Th), Y0 + D1 * std::cos(Th), 0), h1);
            const bool ok2 = st.Tin.CalcHeight(TPointX(X0 - D2 * std::sin(Th), Y0 + D2 * std::cos(Th), 0), h2);
            // A sample off the surface leaves the vertex's own height.
            if (ok1 && ok2) base = D2 == D1 ? h1 : h1 + (h2 - h1) * (D - D1) / (D2 - D1);
        }
        st.BaseHeight[v] = base;
    }
}

void Mode12Heights(TState& st, TTempAreaInfo& a, int i) {
    TDwaMeshAreaItem* src = a.SrcData;
    if (!src) return;
    const bool m1 = src->Mode == 1 && src->CalcProc;
    const bool m2 = src->Mode == 2 && src->ParamProc;
    if (!m1 && !m2) return;
    TInside in = Collect(a.VList, i + 1);
    for (TVertexItem* v : Corners(in.L)) {
        if (m1) {
            double z = v->Vertex.z;
            if (src->CalcProc(z, v->Vertex.x, v->Vertex.y, v->Vertex.z, src->CalcData)) v->Vertex.z = z;
        } else {
            auto it = st.BaseHeight.find(v);
            if (it != st.BaseHeight.end()) v->Vertex.z = it->second + src->Value;
        }
    }
}

// The height batch of the mount-up, nested in any batch of the caller.
struct THeightBatch {
    THalfEdgeTIN& T;
    explicit THeightBatch(THalfEdgeTIN& t) : T(t) { T.BeginCalcHeight(); }
    ~THeightBatch() { T.EndCalcHeight(); }
};

}  // namespace

void Mountup(THalfEdgeTIN& ATin, TDwaMeshAreaList& AMountupList) {
    if (AMountupList.Count() == 0) return;
    TTempAreaInfoList A;
    for (int k = 0; k < AMountupList.Count(); ++k) A.AddAreaItem(AMountupList[k]);
    if (A.Count() == 0) return;
    THeightBatch batch(ATin);
    TState st{ATin, {}, {}, {}};
    TVertexList& VL = *ATin.VertexList();
    for (int k = 0; k < A.Count(); ++k) {
        TTempAreaInfo& a = A[k];
        a.PolyVList = std::make_unique<TVertexList>(false);
        bool modified = false;
        ATin.InsertPolylineVertices(a.Poly, *a.PolyVList, modified);
        ATin.RefreshGrid();
        if (a.PolyVList->Count() > 0 && a.PolyVList->First() != a.PolyVList->Last()) a.PolyVList->AddItem(a.PolyVList->First());
        a.UpdateEdgeList();
    }
    A.Adjust();
    for (int k = 0; k < A.Count(); ++k) {
        TTempAreaInfo& a = A[k];
        ATin.ZeroClearAttr();
        VL.SetAttr_ListIndex();
        a.VList.Clear();
        ATin.AddConstEdge(&a.EdgeList, achmTIN, &a.VList);
        if (a.VList.Count() > 0 && a.VList.First() != a.VList.Last()) a.VList.AddItem(a.VList.First());
    }
    ATin.RefreshGrid();
    ATin.ZeroClearAttr();
    for (int k = 0; k < A.Count(); ++k) Mode2Parameters(st, A[k], k);
    ATin.ZeroClearAttr();
    for (int k = 0; k < A.Count(); ++k) LiftWithWalls(st, A[k], k);
    ATin.ZeroClearAttr();
    for (int k : st.LevelAreas) Mode12Heights(st, A[k], k);
    ATin.RefreshGrid();
}

}  // namespace kel
