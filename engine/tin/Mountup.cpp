/*
 * Raises or reshapes areas of a TIN and closes the height steps at their rims with vertical wall
 * triangles. Mountup first inserts the area outlines as vertices and forces their edges, so that
 * every later pass can collect whole faces by a flood fill from the rim. The passes then sample
 * base heights, lift, apply the height callbacks, and finally treat the mode 5 areas and remove
 * walls left hanging. They share a TState that records each vertex's current lift and its lower
 * copies. Face marks must be cleared between passes, because the fill skips faces with equal or
 * higher marks.
 */
#include "engine/tin/Mountup.h"

#include "core/base/ScopedSetter.h"

#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace kel {

namespace {

// Halfway between the third corner and the middle of the opposite side, so it lies strictly inside
// a triangle that has area. For (0,0), (4,0), (0,4) it is (1,2). In a vertical wall it falls on
// the wall's line in plan.
TPointX TestPoint(const TFLTrianglePoint& T) {
    const double x = ((T[0].Pnt.x + T[1].Pnt.x) / 2 + T[2].Pnt.x) / 2;
    const double y = ((T[0].Pnt.y + T[1].Pnt.y) / 2 + T[2].Pnt.y) / 2;
    return TPointX(x, y, 0);
}

// Twice the area in plan, against an absolute limit. The walls built below stand upright, so two
// of their corners share a plan position and they count as degenerate.
bool Degenerate(const TFLTrianglePoint& T) {
    const double cr = (T[1].Pnt.x - T[0].Pnt.x) * (T[2].Pnt.y - T[0].Pnt.y) -
                      (T[1].Pnt.y - T[0].Pnt.y) * (T[2].Pnt.x - T[0].Pnt.x);
    return std::fabs(cr) < 1e-8;
}

// The faces inside an area bounded by AV (a closed vertex chain), found by
// a flood fill from the rim with face mark AMark.
struct TInside {
    // L keeps the order in which faces were found, S answers membership tests.
    std::vector<TFaceLoop*> L;
    std::unordered_set<TFaceLoop*> S;
};

// Returns the triangles whose test point lies in the polygon. A face is marked as soon as it is
// reached, even if it is then rejected, so one call tests it once. Marks already at or above AMark
// shut a face out.
TInside Collect(const TVertexList& AV, intptr_t AMark) {
    TDwaMeshAreaItem area;
    area.SetVertexItems(&AV);
    area.CalcBoundsRect();
    const TRectX& R = area.BoundsRect();
    auto inside = [&](TFaceLoop* F) {
        TFLTrianglePoint T;
        if (!F->GetTri(T))
            return false;
        const TPointX tp = TestPoint(T);
        // Cheap rejection by the bounding rectangle before the polygon test.
        if (tp.dX < R.dX1 || tp.dX > R.dX2 || tp.dY < R.dY1 || tp.dY > R.dY2)
            return false;
        // A wall standing on the outline belongs to the surroundings. Taking it as inside would
        // let the fill climb over it and would move its lower vertices with the area.
        if (Degenerate(T) && area.VertexOnlineCheck(tp))
            return false;
        return area.PtInVertexPolygon(tp, 1e-8);
    };
    TInside out;
    auto queueAround = [&](TFaceLoop* F, std::deque<TFaceLoop*>& q) {
        for (int e = 0; e < F->EdgeCount(); ++e) {
            TFaceLoop* n = F->Edge(e)->MateLoop();
            // Neighbours are marked when queued, not when taken out, so a face reached from two
            // sides enters the queue once.
            if (n && n->FAttr < AMark) {
                n->FAttr = AMark;
                q.push_back(n);
            }
        }
    };
    for (int k = 0; k < AV.Count(); ++k) {
        for (THalfEdge* h : AV[k]->FEdgeList) {
            TFaceLoop* F = h->FLoop;
            if (!F || F->FAttr >= AMark)
                continue;
            F->FAttr = AMark;
            if (!inside(F))
                continue;
            out.L.push_back(F);
            std::deque<TFaceLoop*> q;
            queueAround(F, q);
            while (!q.empty()) {
                TFaceLoop* G = q.front();
                q.pop_front();
                if (!inside(G))
                    continue;
                out.L.push_back(G);
                queueAround(G, q);
            }
            // One fill per rim vertex is enough for the region it reaches. A separate pocket
            // touching the same vertex can still be found from its other rim vertices.
            break;
        }
    }
    out.S.insert(out.L.begin(), out.L.end());
    return out;
}

// Returns distinct vertices in the order found. Callers therefore do not depend on the order of a
// pointer hash, which may change between runs.
std::vector<TVertexItem*> Corners(const std::vector<TFaceLoop*>& AFaces) {
    std::vector<TVertexItem*> out;
    std::unordered_set<TVertexItem*> seen;
    for (TFaceLoop* F : AFaces)
        for (int e = 0; e < F->EdgeCount(); ++e)
            if (seen.insert(F->Edge(e)->FStart).second)
                out.push_back(F->Edge(e)->FStart);
    return out;
}

struct TState {
    THalfEdgeTIN& Tin;
    TMountupVertexList Records;
    // Areas that still decide the heights of all the vertices they lifted. Holds indices into the
    // area list and is walked in ascending order, which keeps the fill marks rising.
    std::set<int> LevelAreas;
    std::unordered_map<TVertexItem*, double> BaseHeight; // mode-2 base heights
};

// Re-hangs AOutside onto the copies, then walls between consecutive
// entries of ARim that both have copies.
void RehangAndWalls(TState& st, const std::vector<TFaceLoop*>& AOutside, std::span<TVertexItem* const> ARim,
                    const std::unordered_map<TVertexItem*, TVertexItem*>& copy) {
    // Every face in AOutside must be a triangle, as exactly three corners are read.
    st.Tin.VertexList()->SetAttr_ListIndex();
    std::vector<std::array<TVertexItem*, 3>> rehang;
    for (TFaceLoop* F : AOutside) {
        std::array<TVertexItem*, 3> t{};
        for (int e = 0; e < 3; ++e) {
            TVertexItem* v = F->Edge(e)->FStart;
            auto it = copy.find(v);
            t[static_cast<size_t>(e)] = it == copy.end() ? v : it->second;
        }
        rehang.push_back(t);
        // The corners are saved before the face is deleted, and all old faces go before new ones
        // are added, so that a new triangle does not meet sides still held by an old one.
        st.Tin.DeleteTriangle(F);
    }
    for (const auto& t : rehang)
        st.Tin.AddTriangle(t[0], t[1], t[2], true, 0, false);
    for (size_t k = 0; k + 1 < ARim.size(); ++k) {
        TVertexItem* p = ARim[k];
        TVertexItem* q = ARim[k + 1];
        auto pc = copy.find(p), qc = copy.find(q);
        // Needs a copy at both ends. If only A and B of a rim A, B, C, A have copies, a wall rises
        // between A and B and nowhere else.
        if (p == q || pc == copy.end() || qc == copy.end())
            continue;
        // With p' and q' as the copies, the triangles (q, p, p') and (p', q', q) fill the upright
        // strip p, q, q', p'. They use their common diagonal in opposite directions, as two
        // neighbouring faces must.
        st.Tin.AddTriangle(q, p, pc->second, true, 0, false);
        st.Tin.AddTriangle(pc->second, qc->second, q, true, 0, false);
    }
}

// Lifts an area to its Value and leaves the surroundings at the old height. The chain repeats its
// first vertex, so a triangle has 4 entries and 3 or fewer enclose nothing.
void LiftWithWalls(TState& st, TTempAreaInfo& a, int i) {
    TVertexList& V = a.VList;
    if (V.Count() <= 3 || std::fabs(a.Value) < 1e-8)
        return;
    // Marks start at 1, because area 0 could not claim a face whose cleared mark is already 0.
    TInside in = Collect(V, i + 1);
    struct TBk {
        double Z, Mtup;
        bool MakeVirt;
    };
    // Taken before anything moves: the height and lift for the lower copies, and whether a face
    // outside the area uses the vertex.
    std::unordered_map<TVertexItem*, TBk> bk;
    for (int k = 0; k < V.Count(); ++k) {
        TVertexItem* v = V[k];
        if (bk.count(v))
            continue;
        const PMountupVertexData r = st.Records.Find(v);
        bool outside = false;
        for (THalfEdge* h : v->FEdgeList)
            if (h->FLoop && !in.S.count(h->FLoop))
                outside = true;
        bk[v] = {v->Vertex.z, r ? r->Value : 0.0, outside};
    }
    for (TVertexItem* v : Corners(in.L)) {
        PMountupVertexData r = st.Records.Find(v);
        // A later area takes over this vertex, so the earlier one is dropped from LevelAreas and
        // its callback heights are not applied. One shared vertex is enough for that.
        if (r && r->AreaIdx != i)
            st.LevelAreas.erase(r->AreaIdx);
        if (!r)
            r = st.Records.AddData(v, i, 0);
        st.LevelAreas.insert(i);
        // The new lift replaces the earlier one instead of adding to it. A vertex at 10 lifted by
        // 2 stands at 12; an area with Value 5 moves it by 5 - 2 to 15, which is 10 + 5.
        v->Vertex.z += a.Value - r->Value;
        r->Value = a.Value;
        r->AreaIdx = i;
    }
    // The faces outside the area that touch its rim.
    std::vector<TFaceLoop*> outside;
    std::unordered_set<TFaceLoop*> seenOut;
    // Stops one short, since the last entry repeats the first.
    for (int k = 0; k + 1 < V.Count(); ++k)
        for (THalfEdge* h : V[k]->FEdgeList) {
            TFaceLoop* F = h->FLoop;
            if (F && F->EdgeCount() == 3 && !in.S.count(F) && seenOut.insert(F).second)
                outside.push_back(F);
        }
    // Lower copies of the rim vertices that carry surrounding surface.
    std::unordered_map<TVertexItem*, TVertexItem*> copy;
    TVertexList& VL = *st.Tin.VertexList();
    for (int k = 0; k < V.Count(); ++k) {
        TVertexItem* v = V[k];
        const TBk& b = bk[v];
        // A rim vertex without outside faces lies on the border of the surface. Nothing has to
        // stay behind there, so it gets neither copy nor wall.
        if (!b.MakeVirt || copy.count(v))
            continue;
        TVertexItem* c = VL.Add(v->Vertex.x, v->Vertex.y, b.Z, true);
        copy[v] = c;
        // The upper vertex remembers its copies; the mode 5 passes use them to move or search the
        // walls below it.
        if (PMountupVertexData r = st.Records.Find(v))
            r->PreMountupVertex.push_back(c);
        // The copy keeps the lift that belonged to its height. In the example above it stays at 12
        // with lift 2, so a later area can lift it correctly.
        st.Records.AddData(c, i, b.Mtup);
    }
    // The closed chain also yields the wall between the last rim vertex and the first.
    RehangAndWalls(st, outside, V.Items(), copy);
}

void Mode2Parameters(TState& st, TTempAreaInfo& a, int i) {
    TDwaMeshAreaItem* src = a.SrcData;
    if (!src || src->Mode != 2 || !src->ParamProc)
        return;
    TInside in = Collect(a.VList, i + 1);
    for (TVertexItem* v : Corners(in.L)) {
        // Where mode 2 areas overlap, the first one in the list sets the base height.
        if (st.BaseHeight.count(v))
            continue;
        double X0, Y0, Th, D1, D2, D;
        double base = v->Vertex.z;
        if (src->ParamProc(X0, Y0, Th, D1, D2, D, v->Vertex.x, v->Vertex.y, v->Vertex.z, src->CalcData)) {
            // Both samples lie on the line through (X0, Y0) at right angles to the direction Th,
            // at the distances D1 and D2. For Th = 0 they are (X0, Y0 + D1) and (X0, Y0 + D2).
            double h1 = 0, h2 = 0;
            const bool ok1 =
                st.Tin.CalcHeight(TPointX(X0 - D1 * std::sin(Th), Y0 + D1 * std::cos(Th), 0), h1);
            const bool ok2 =
                st.Tin.CalcHeight(TPointX(X0 - D2 * std::sin(Th), Y0 + D2 * std::cos(Th), 0), h2);
            // A sample off the surface leaves the vertex's own height.
            if (ok1 && ok2)
                base = D2 == D1 ? h1 : h1 + (h2 - h1) * (D - D1) / (D2 - D1);
        }
        st.BaseHeight[v] = base;
    }
}

// Replaces the lifted heights of mode 1 and mode 2 areas and leaves other modes as lifted. The rim
// walls need no rebuilding, since they hang on the same vertices and follow them.
void Mode12Heights(TState& st, TTempAreaInfo& a, int i) {
    TDwaMeshAreaItem* src = a.SrcData;
    if (!src)
        return;
    const bool m1 = src->Mode == 1 && src->CalcProc;
    const bool m2 = src->Mode == 2 && src->ParamProc;
    if (!m1 && !m2)
        return;
    TInside in = Collect(a.VList, i + 1);
    for (TVertexItem* v : Corners(in.L)) {
        if (m1) {
            double z = v->Vertex.z;
            // The callback writes to a separate variable, so a refused call leaves the vertex
            // height as it was.
            if (src->CalcProc(z, v->Vertex.x, v->Vertex.y, v->Vertex.z, src->CalcData))
                v->Vertex.z = z;
        } else {
            auto it = st.BaseHeight.find(v);
            // Counts from the height sampled before the lift, so the lift is not added a second
            // time.
            if (it != st.BaseHeight.end())
                v->Vertex.z = it->second + src->Value;
        }
    }
}

// Corners of AFaces (marks up to AMaxAttr) on the area item's boundary, by
// side and then by the on-boundary length.
void GetVList(const TDwaMeshAreaItem& AItem, std::vector<TVertexItem*>& AList,
              const std::vector<TFaceLoop*>& AFaces, intptr_t AMaxAttr) {
    AList.clear();
    struct TwkData {
        TVertexItem* v;
        int idx;
        double len;
    };
    std::vector<TwkData> recs;
    std::unordered_set<TVertexItem*> seen;
    for (TFaceLoop* F : AFaces) {
        if (F->FAttr > AMaxAttr)
            continue;
        for (int e = 0; e < F->EdgeCount(); ++e) {
            TVertexItem* v = F->Edge(e)->FStart;
            if (!seen.insert(v).second)
                continue;
            int idx;
            double len;
            if (AItem.VertexOnlineCheck(TPointX(v->Vertex.x, v->Vertex.y, 0), idx, len))
                recs.push_back({v, idx, len});
        }
    }
    // Compares the side first and the length only within a side: side 0 at length 3.0 comes before
    // side 1 at length 0.5. Equal positions keep the order in which the faces gave them.
    std::stable_sort(recs.begin(), recs.end(), [](const TwkData& a, const TwkData& b) {
        return a.idx < b.idx || (a.idx == b.idx && a.len < b.len);
    });
    for (const auto& r : recs)
        AList.push_back(r.v);
}

// Recognises walls standing on the outline: in plan their test point falls on it.
bool OnBoundary(const TDwaMeshAreaItem& AItem, TFaceLoop* F) {
    TFLTrianglePoint T;
    return F->GetTri(T) && AItem.VertexOnlineCheck(TestPoint(T));
}

// Sets the area's heights by callback, then separates it from its surroundings wherever the rim
// has moved. The old rim heights must be saved before the callback runs, as the copies are placed
// at them.
void Mode5HeightsWithWalls(TState& st, TTempAreaInfo& b, int i) {
    TDwaMeshAreaItem* src = b.SrcData;
    if (!src || src->Mode != 5 || !src->CalcProc)
        return;
    TInside in = Collect(b.VList, i + 1);
    TDwaMeshAreaItem area;
    area.SetVertexItems(&b.VList);
    std::vector<TVertexItem*> rim;
    GetVList(area, rim, in.L, i + 1);
    std::unordered_map<TVertexItem*, double> bkZ;
    for (TVertexItem* v : rim)
        bkZ.emplace(v, v->Vertex.z);
    const std::vector<TVertexItem*> corners = Corners(in.L);
    for (TVertexItem* v : corners) {
        double z = v->Vertex.z;
        if (src->CalcProc(z, v->Vertex.x, v->Vertex.y, v->Vertex.z, src->CalcData))
            v->Vertex.z = z;
    }
    // Lower copies that carry no surrounding surface follow their vertex.
    for (TVertexItem* v : corners) {
        PMountupVertexData r = st.Records.Find(v);
        if (!r)
            continue;
        for (TVertexItem* c : r->PreMountupVertex) {
            // Faces inside the area and walls on the outline do not count as surroundings. A copy
            // used by nothing else would only hold up a wall under the moved vertex.
            bool carries = false;
            for (THalfEdge* h : c->FEdgeList)
                if (h->FLoop && !in.S.count(h->FLoop) && !OnBoundary(area, h->FLoop))
                    carries = true;
            if (!carries)
                c->Vertex.z = v->Vertex.z;
        }
    }
    // Every face outside the area at a rim vertex moves onto the copies,
    // walls of the lift included: left on the rim vertex, a wall would share
    // its side with the new wall and the TIN would fork there.
    std::unordered_map<TVertexItem*, TVertexItem*> copy;
    for (TVertexItem* v : rim) {
        if (copy.count(v))
            continue;
        const double z0 = bkZ[v];
        // An unmoved vertex needs no copy, and a wall there would have no height.
        if (std::fabs(v->Vertex.z - z0) < 0.5e-6)
            continue;
        TVertexItem* c = st.Tin.VertexList()->Add(v->Vertex.x, v->Vertex.y, z0, true);
        copy[v] = c;
        if (PMountupVertexData r = st.Records.Find(v))
            r->PreMountupVertex.push_back(c);
    }
    std::vector<TFaceLoop*> outside;
    std::unordered_set<TFaceLoop*> seenOut;
    for (TVertexItem* v : rim) {
        // Around an uncopied vertex there is nothing to re-hang.
        if (!copy.count(v))
            continue;
        for (THalfEdge* h : v->FEdgeList) {
            TFaceLoop* F = h->FLoop;
            if (F && F->EdgeCount() == 3 && !in.S.count(F) && seenOut.insert(F).second)
                outside.push_back(F);
        }
    }
    RehangAndWalls(st, outside, rim, copy);
}

// Both probe points beside (x, y) across the direction angle are open:
// no face there, or AOpen holds for the height found.
template <class Pred> bool BothSidesOpen(THalfEdgeTIN& tin, double x, double y, double angle, Pred AOpen) {
    int opened = 0;
    for (double off : {-0.001, 0.001}) {
        // The offset is at right angles to the angle: for angle 0 the probes are (x, y - 0.001)
        // and (x, y + 0.001). This steps off the wall's own line, where the height would be
        // ambiguous.
        const double px = x - off * std::sin(angle), py = y + off * std::cos(angle);
        double h = 0;
        if (!tin.CalcHeight(TPointX(px, py, 0), h) || AOpen(h))
            ++opened;
    }
    return opened == 2;
}

// Removes walls with no higher ground on either side. It looks at the degenerate faces around each
// rim vertex and around its lower copies.
void HangingWallRemoval(TState& st, TTempAreaInfo& b) {
    TDwaMeshAreaItem* src = b.SrcData;
    if (!src || src->Mode != 5 || !src->CalcProc)
        return;
    // The probes look up faces by position, and the mesh has changed through new walls or earlier
    // removals.
    st.Tin.RefreshGrid();
    std::vector<TFaceLoop*> marked;
    std::unordered_set<TFaceLoop*> isMarked;
    std::unordered_set<TVertexItem*> done;
    for (int k = 0; k < b.VList.Count(); ++k) {
        TVertexItem* v = b.VList[k];
        PMountupVertexData r = st.Records.Find(v);
        // The chain repeats its first vertex, and one visit is enough.
        if (!r || !done.insert(v).second)
            continue;
        std::vector<TVertexItem*> cand(r->PreMountupVertex);
        cand.push_back(v);
        // Runs backwards: the rim vertex first, then its copies from the newest to the oldest.
        for (auto it = cand.rbegin(); it != cand.rend(); ++it) {
            std::vector<TFaceLoop*> walls;
            std::unordered_set<TFaceLoop*> seen;
            for (THalfEdge* h : (*it)->FEdgeList) {
                TFLTrianglePoint T;
                TFaceLoop* F = h->FLoop;
                if (F && F->GetTri(T) && Degenerate(T) && seen.insert(F).second)
                    walls.push_back(F);
            }
            for (TFaceLoop* W : walls) {
                if (isMarked.count(W))
                    continue;
                TFLTrianglePoint T;
                W->GetTri(T);
                bool mark = false;
                // Two corners that compare equal leave no real wall, so it is marked without
                // probing.
                for (int a = 0; a < 3 && !mark; ++a)
                    for (int c = a + 1; c < 3 && !mark; ++c)
                        if (TPointX(T[a].Pnt) == TPointX(T[c].Pnt))
                            mark = true;
                if (!mark) {
                    // The wall's line in plan: through its two corners farthest apart.
                    int pa = 0, pb = 1;
                    double best = -1;
                    for (int a = 0; a < 3; ++a)
                        for (int c = a + 1; c < 3; ++c) {
                            const double d = std::hypot(T[c].Pnt.x - T[a].Pnt.x, T[c].Pnt.y - T[a].Pnt.y);
                            if (d > best) {
                                best = d;
                                pa = a;
                                pb = c;
                            }
                        }
                    const double angle = std::atan2(T[pb].Pnt.y - T[pa].Pnt.y, T[pb].Pnt.x - T[pa].Pnt.x);
                    const double cx = (T[0].Pnt.x + T[1].Pnt.x + T[2].Pnt.x) / 3;
                    const double cy = (T[0].Pnt.y + T[1].Pnt.y + T[2].Pnt.y) / 3;
                    const double cz = (T[0].Pnt.z + T[1].Pnt.z + T[2].Pnt.z) / 3;
                    // A wall with corner heights 10, 10 and 15 has its centre at 11.67. Between
                    // ground at 10 and at 15 the higher side is not open, and the top corner at 15
                    // is not above it either, so the wall stays. With ground at 10 on both sides
                    // it goes.
                    mark = BothSidesOpen(st.Tin, cx, cy, angle,
                                         [&](double h) { return std::fabs(cz - h) < 1e-4 || cz > h; });
                    if (!mark) {
                        int top = 0;
                        for (int a = 1; a < 3; ++a)
                            if (T[a].Pnt.z > T[top].Pnt.z)
                                top = a;
                        const dVertex t = T[top].Pnt;
                        // Second chance at the highest corner, where the surface on both sides
                        // must be lower by more than 1e-4 or absent.
                        mark = BothSidesOpen(st.Tin, t.x, t.y, angle,
                                             [&](double h) { return std::fabs(t.z - h) > 1e-4 && t.z > h; });
                    }
                }
                if (mark) {
                    isMarked.insert(W);
                    marked.push_back(W);
                }
            }
        }
    }
    // Deleted only after all tests, so each probe sees the same mesh and no collected face pointer
    // goes stale.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it)
        st.Tin.DeleteTriangle(*it);
}

} // namespace

void Mountup(THalfEdgeTIN& ATin, TDwaMeshAreaList& AMountupList) {
    if (AMountupList.Count() == 0)
        return;
    TTempAreaInfoList A, B;
    for (int k = 0; k < AMountupList.Count(); ++k) {
        A.AddAreaItem(AMountupList[k]);
        if (AMountupList[k].Mode == 5)
            B.AddAreaItem(AMountupList[k]);
    }
    if (A.Count() == 0)
        return;
    // The height batch of the mount-up, nested in any batch of the caller.
    ATin.BeginCalcHeight();
    // Ends the height batch when the function is left, after the last grid refresh.
    const TScopeRestore endBatch([&ATin] { ATin.EndCalcHeight(); });
    TState st{ATin, {}, {}, {}};
    TVertexList& VL = *ATin.VertexList();
    auto insert = [&](TTempAreaInfoList& list) {
        for (int k = 0; k < list.Count(); ++k) {
            TTempAreaInfo& a = list[k];
            a.PolyVList = std::make_unique<TVertexList>(false);
            bool modified = false;
            ATin.InsertPolylineVertices(a.Poly, *a.PolyVList, modified);
            ATin.RefreshGrid();
            // Repeating the first vertex closes the outline. The count is tested first because an
            // empty list has no first entry.
            if (a.PolyVList->Count() > 0 && a.PolyVList->First() != a.PolyVList->Last())
                a.PolyVList->AddItem(a.PolyVList->First());
            a.UpdateEdgeList();
        }
    };
    auto force = [&](TTempAreaInfoList& list) {
        for (int k = 0; k < list.Count(); ++k) {
            TTempAreaInfo& a = list[k];
            // Marks and vertex indices are set up afresh for each area, since forcing the previous
            // outline may have changed the mesh.
            ATin.ZeroClearAttr();
            VL.SetAttr_ListIndex();
            a.VList.Clear();
            ATin.AddConstEdge(&a.EdgeList, achmTIN, &a.VList);
            if (a.VList.Count() > 0 && a.VList.First() != a.VList.Last())
                a.VList.AddItem(a.VList.First());
        }
    };
    // All outlines enter as vertices before any edge is forced, so no later vertex insertion can
    // split a forced edge.
    insert(A);
    insert(B);
    A.Adjust();
    force(A);
    force(B);
    ATin.RefreshGrid();
    ATin.ZeroClearAttr();
    // Must come before the lift, as the samples have to read the unraised ground. From here on the
    // index k identifies an area in the records and in LevelAreas, so A must keep its order.
    for (int k = 0; k < A.Count(); ++k)
        Mode2Parameters(st, A[k], k);
    ATin.ZeroClearAttr();
    for (int k = 0; k < A.Count(); ++k)
        LiftWithWalls(st, A[k], k);
    ATin.ZeroClearAttr();
    // Runs once every lift is done, when it is settled which areas were not taken over by a later
    // one.
    for (int k : st.LevelAreas)
        Mode12Heights(st, A[k], k);
    if (B.Count() > 0) {
        B.Sort();
        ATin.ZeroClearAttr();
        for (int k = B.Count() - 1; k >= 0; --k)
            Mode5HeightsWithWalls(st, B[k], k);
        // A separate pass, so that walls are judged against the final mode 5 heights of all areas.
        ATin.ZeroClearAttr();
        for (int k = B.Count() - 1; k >= 0; --k)
            HangingWallRemoval(st, B[k]);
    }
    ATin.RefreshGrid();
}

} // namespace kel
