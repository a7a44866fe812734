/*
 * Joins loose pieces into longer polylines in two independent ways. MakeCutLines weeds out useless
 * segments and hands the rest to a TMergePolyNodes, whose calls must run in the order AddPoly,
 * MakeLink, MergePoly: the first enters both ends of a piece in a map of rounded points, the
 * second turns near ends into links, and the third follows the links and writes the chains.
 * ConnectPolylines keeps its own hash index of rounded ends and lets a polyline swallow its
 * neighbours directly. Both use rounding to find candidates and a squared distance to accept them,
 * and both change their input polylines.
 */
#include "viewer/tinclip/MergePoly.h"

#include "core/base/Precision.h"
#include "viewer/tinclip/KelClipMeshTin.h"
#include "viewer/tinclip/TinPurge.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kel {

namespace {

// The point map's object at a key: the pieces with an end there.
class TNodeEdgeHolder : public TMakePolyline {
public:
    TNodeEdgeList List;
};

// Bitwise comparison: values that differ in the last digit are different, so MakeCutLines rounds
// both sides to 12 decimals first.
bool SameBits(const TPointX& a, const TPointX& b) {
    return std::memcmp(&a, &b, sizeof(TPointX)) == 0;
}

// Squared distance with height included, so the limits compared with it are squared too: 1e-12
// stands for a gap of 1e-6.
double Sq3(const TPointX& a, const TPointX& b) {
    const double dx = a.dX - b.dX, dy = a.dY - b.dY, dz = a.dZ - b.dZ;
    return dx * dx + dy * dy + dz * dz;
}

bool Contains(const TNodeEdgeList& L, const TNodeEdge* e) {
    return std::find(L.begin(), L.end(), e) != L.end();
}

const TPointX& EndPoint(const TNodeEdge& e, int k) {
    return k == 0 ? e.Edge->First() : e.Edge->Last();
}

} // namespace

TMergePolyNodes::TMergePolyNodes() {
    // AddPoly and MakeLink cast the map's objects to TNodeEdgeHolder without a check, so the map
    // must create nothing else.
    VertexEdgeMap.FCreateFunc = [] { return std::make_unique<TNodeEdgeHolder>(); };
    SetFindNearKeta(4);
}

TMergePolyNodes::~TMergePolyNodes() = default;

// Has to run before AddPoly, which files the ends under keys rounded to this number of decimals.
void TMergePolyNodes::SetFindNearKeta(int Value) {
    FFindNearKeta = Value;
    VertexEdgeMap.SetMapKeta(Value);
}

void TMergePolyNodes::AddPoly(const TPolylineList& AList, int ALevel) {
    Level = std::max(Level, ALevel);
    for (TMakePolyline* poly : AList.List()) {
        if (poly->Count() < 1)
            continue;
        auto e = std::make_unique<TNodeEdge>();
        e->Edge = poly;
        e->Level = ALevel;
        e->Num = static_cast<int>(NodeEdge.size()) + 1;
        // This pointer survives the move and later growth of NodeEdge, because the vector
        // relocates only the owning pointers.
        TNodeEdge* pe = e.get();
        NodeEdge.push_back(std::move(e));
        for (const TPointX& p : {poly->First(), poly->Last()})
            VertexEdgeMap.AddMapDataProc(p, [pe](TMakePolyline& o) {
                TNodeEdgeList& L = static_cast<TNodeEdgeHolder&>(o).List;
                // A piece whose two ends share a key arrives here twice but is listed once.
                if (!Contains(L, pe))
                    L.push_back(pe);
            });
    }
}

void TMergePolyNodes::MakeLink() {
    std::vector<TMakePolyline*> found;
    for (const auto& up : NodeEdge) {
        TNodeEdge* P = up.get();
        for (int k = 0; k < 2; ++k) {
            const TPointX X = EndPoint(*P, k);
            // The keys hold only X and Y and neighbouring keys are returned too, so the answer is
            // coarse. The distance test below settles it and also separates ends that lie above
            // each other.
            VertexEdgeMap.GetPointToList(X, found, true);
            for (TMakePolyline* o : found)
                for (TNodeEdge* Q : static_cast<TNodeEdgeHolder*>(o)->List) {
                    if (Q == P || Contains(P->EdgeMap[k], Q))
                        continue;
                    if (Sq3(Q->Edge->First(), X) < ConnectLength || Sq3(Q->Edge->Last(), X) < ConnectLength)
                        P->EdgeMap[k].push_back(Q);
                }
        }
    }
}

// Picks the one piece that may continue P at end b (0 first, 1 last), or returns null at a dead
// end or a fork. ARev tells whether that piece must be turned before it is joined.
TNodeEdge* TMergePolyNodes::FindNext(int b, TNodeEdge* P, bool& ARev) {
    ARev = false;
    const TPointX X = EndPoint(*P, b);
    int touching = 0;
    TNodeEdge* answer = nullptr;
    for (TNodeEdge* Q : P->EdgeMap[b]) {
        // A piece touching both ends of P would close a ring of two, so it is passed over.
        if (Contains(P->EdgeMap[1 - b], Q))
            continue;
        const double d0 = Sq3(Q->Edge->First(), X), d1 = Sq3(Q->Edge->Last(), X);
        // An end of Q counts only while nothing is joined there.
        const bool t0 = d0 < ConnectLength && !Q->Prev;
        const bool t1 = d1 < ConnectLength && !Q->Next;
        if (!t0 && !t1)
            continue;
        // Used pieces count as well: one used and one unused piece with free ends here make 2,
        // which is a fork, and a single used one leaves no answer.
        ++touching;
        if (!Q->IsUsed) {
            Q->bConnectTarget = t0 && t1 ? d1 <= d0 : t1;
            answer = Q;
        }
    }
    if (touching != 1 || !answer)
        return nullptr;
    // Joining at its last point to P's last end, or at its first point to
    // P's first end, needs the piece turned round.
    ARev = (b == 1) == answer->bConnectTarget;
    return answer;
}

// The first pass sets Prev and Next and marks pieces used; the second clears the mark as it writes
// them, so a piece lands in exactly one chain.
void TMergePolyNodes::MergePoly(TPolylineList& AOut) {
    std::vector<TNodeEdge*> order;
    for (const auto& up : NodeEdge)
        order.push_back(up.get());
    auto links = [](const TNodeEdge* e) { return e->EdgeMap[0].size() + e->EdgeMap[1].size(); };
    // Within a level, pieces with few links, such as the loose ends of a chain, start first. Num
    // settles ties, so the order is fixed although std::sort is not stable.
    std::sort(order.begin(), order.end(), [&](const TNodeEdge* a, const TNodeEdge* c) {
        if (a->Level != c->Level)
            return a->Level < c->Level;
        if (links(a) != links(c))
            return links(a) < links(c);
        return a->Num < c->Num;
    });
    for (TNodeEdge* S : order) {
        if (S->IsUsed)
            continue;
        S->IsUsed = true;
        const int firstEnd = S->EdgeMap[1].size() < S->EdgeMap[0].size() ? 1 : 0;
        for (int b : {firstEnd, 1 - firstEnd}) {
            if (S->EdgeMap[b].empty())
                continue;
            TNodeEdge* P = S;
            // Going round a ring, the walk comes back to a used piece, gets null and stops; the
            // last joint of the ring stays unlinked.
            while ((b == 1 ? P->Next : P->Prev) == nullptr) {
                bool rev = false;
                TNodeEdge* N = FindNext(b, P, rev);
                if (!N)
                    break;
                if (rev) {
                    // Links and edge lists turn together with the points, otherwise EdgeMap[0]
                    // would no longer describe the first point.
                    std::swap(N->Prev, N->Next);
                    std::swap(N->EdgeMap[0], N->EdgeMap[1]);
                    N->Edge->Reverse();
                }
                if (b == 1) {
                    P->Next = N;
                    N->Prev = P;
                } else {
                    P->Prev = N;
                    N->Next = P;
                }
                N->IsUsed = true;
                P = N;
            }
        }
    }
    for (TNodeEdge* S : order) {
        if (!S->IsUsed)
            continue;
        TMakePolyline& out = AOut.Items(AOut.Add());
        out.Points() = S->Edge->Points();
        S->IsUsed = false;
        // Predecessors are appended to the reversed copy and the whole is turned back. With S =
        // (c, d) and Prev = (a, b), b meeting c: d c, then d c a, then a c d. The joint keeps the
        // point of S.
        out.Reverse();
        for (TNodeEdge* Q = S->Prev; Q && Q->IsUsed; Q = Q->Prev) {
            const auto& pts = Q->Edge->Points();
            for (int j = static_cast<int>(pts.size()) - 2; j >= 0; --j)
                out.Points().push_back(pts[static_cast<size_t>(j)]);
            Q->IsUsed = false;
        }
        out.Reverse();
        for (TNodeEdge* Q = S->Next; Q && Q->IsUsed; Q = Q->Next) {
            const auto& pts = Q->Edge->Points();
            for (size_t j = 1; j < pts.size(); ++j)
                out.Points().push_back(pts[j]);
            Q->IsUsed = false;
        }
    }
}

void MakeCutLines(TPolylineList& ASegments, TPolylineList& ALines, int AFindNearKeta, int ATinKeta,
                  double AConnectLength) {
    // Walking backwards keeps the indexes still to be visited valid after a deletion.
    for (int i = ASegments.Count() - 1; i >= 0; --i) {
        const TMakePolyline& s = ASegments[i];
        if (s.Count() < 2 || s.First() == s.Last())
            ASegments.Delete(i);
    }
    const int n = ASegments.Count();
    std::vector<TPointX> r0(static_cast<size_t>(n)), r1(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        r0[static_cast<size_t>(i)] = RoundPointX(ASegments[i].First(), 12);
        r1[static_cast<size_t>(i)] = RoundPointX(ASegments[i].Last(), 12);
    }
    std::vector<char> gone(static_cast<size_t>(n), 0);
    TPrecision prec;
    prec.SetPrecision(ATinKeta);
    for (int i = 0; i < n; ++i) {
        if (gone[static_cast<size_t>(i)])
            continue;
        TMakePolyline seg;
        seg.AddPoint(ASegments[i].First());
        seg.AddPoint(ASegments[i].Last());
        const TPointX& a0 = r0[static_cast<size_t>(i)];
        const TPointX& a1 = r1[static_cast<size_t>(i)];
        for (int j = 0; j < n; ++j) {
            if (j == i || gone[static_cast<size_t>(j)])
                continue;
            const TPointX& b0 = r0[static_cast<size_t>(j)];
            const TPointX& b1 = r1[static_cast<size_t>(j)];
            const bool c0 = SameBits(b0, a0) || SameBits(b0, a1);
            const bool c1 = SameBits(b1, a0) || SameBits(b1, a1);
            // Exactly one shared end is wanted: with two the pieces are duplicates, left to the
            // next pass, and with none they are not compared.
            if (c0 == c1)
                continue;
            const TPointX& other = c0 ? b1 : b0;
            // Piece j is dropped when its free end lies on piece i. For i = (0,0)-(10,0) and j =
            // (10,0)-(4,0), the free end (4,0) is on i, so j adds nothing.
            if (TCMTinpurge::FindEdgeOfPoint(seg, other, prec) >= 0)
                gone[static_cast<size_t>(j)] = 1;
        }
    }
    std::vector<TSameLineInfo> seen;
    for (int i = 0; i < n; ++i) {
        if (gone[static_cast<size_t>(i)])
            continue;
        const TPointX& a0 = r0[static_cast<size_t>(i)];
        const TPointX& a1 = r1[static_cast<size_t>(i)];
        bool dup = false;
        // Direction does not matter; the first copy stays and later ones are flagged.
        for (TSameLineInfo& info : seen)
            if ((SameBits(info.p1, a0) && SameBits(info.p2, a1)) ||
                (SameBits(info.p1, a1) && SameBits(info.p2, a0))) {
                ++info.Counter;
                dup = true;
                break;
            }
        if (dup)
            gone[static_cast<size_t>(i)] = 1;
        else
            seen.push_back({a0, a1, 0});
    }
    // Flags and rounded ends are matched by index, so deletion waits until both passes are done.
    ASegments.DeleteFlagged(gone);

    TMergePolyNodes nodes;
    nodes.SetFindNearKeta(AFindNearKeta);
    nodes.ConnectLength = AConnectLength;
    nodes.NearMode = nmBreak;
    // The nodes point into ASegments, so chaining may leave some of the remaining segments
    // reversed.
    nodes.AddPoly(ASegments, 0);
    nodes.MakeLink();
    nodes.MergePoly(ALines);
}

bool ConnectPolylines(TPolylineList& ASrc, TPolylineList& ADst, int AKeta, double AEps, bool ANearest,
                      bool ADropClosed) {
    using TIndex = std::unordered_map<TPointX, std::vector<TMakePolyline*>, TPointXBitHash, TPointXBitEqual>;
    TIndex index;
    std::vector<TMakePolyline*> closed;
    for (TMakePolyline* L : ASrc.List()) {
        if (L->Count() == 0)
            continue;
        if (L->First() == L->Last()) {
            // Closed polylines never enter the index, so nothing joins them. Single points also
            // have equal ends and are always emptied.
            if (!ADropClosed && L->Count() > 1)
                closed.push_back(L);
            else
                L->Clear();
            continue;
        }
        const TPointX k0 = RoundPointX(L->First(), AKeta), k1 = RoundPointX(L->Last(), AKeta);
        index[k0].push_back(L);
        if (!TPointXBitEqual()(k0, k1))
            index[k1].push_back(L);
    }
    auto Erase = [](std::vector<TMakePolyline*>& v, TMakePolyline* p) {
        v.erase(std::remove(v.begin(), v.end(), p), v.end());
    };
    // One join at L's last end.
    auto JoinLast = [&](TMakePolyline* L) {
        const TPointX X = L->Last();
        auto it = index.find(RoundPointX(X, AKeta));
        if (it == index.end())
            return false;
        TMakePolyline* best = nullptr;
        bool bestRev = false;
        double bestD = 0;
        int touching = 0;
        for (TMakePolyline* C : it->second) {
            if (C == L || C->Count() == 0)
                continue;
            const double d0 = Sq3(C->First(), X), d1 = Sq3(C->Last(), X);
            const bool t0 = d0 < AEps, t1 = d1 < AEps;
            if (!t0 && !t1)
                continue;
            const bool rev = d0 > d1;
            const double d = std::min(d0, d1);
            // ANearest takes the closest candidate, the first one on a tie. Otherwise exactly one
            // candidate may touch, and with only one of its ends.
            if (ANearest) {
                if (!best || d < bestD) {
                    best = C;
                    bestRev = rev;
                    bestD = d;
                }
            } else {
                ++touching;
                best = t0 && t1 ? nullptr : C;
                bestRev = rev;
            }
        }
        if (!best || (!ANearest && touching != 1))
            return false;
        // The joint would appear twice; L gives up its point and the one from the joined piece
        // stays.
        L->DeleteLast();
        if (bestRev)
            for (int j = best->Count() - 1; j >= 0; --j)
                L->Points().push_back(best->PointAry()[j]);
        else
            for (const TPointX& p : best->Points())
                L->Points().push_back(p);
        // The piece is emptied, not deleted, so the walk over ASrc and the pointers in the index
        // stay valid; a count of 0 marks it as consumed.
        best->Clear();
        Erase(it->second, best);
        Erase(it->second, L);
        return true;
    };
    bool any = false;
    for (TMakePolyline* L : ASrc.List()) {
        if (L->Count() == 0 || std::find(closed.begin(), closed.end(), L) != closed.end())
            continue;
        // Turning L lets JoinLast serve its first end too. The loop ends because each join empties
        // one piece.
        for (;;) {
            L->Reverse();
            const bool ok = JoinLast(L);
            L->Reverse();
            if (!ok)
                break;
            any = true;
        }
        while (JoinLast(L))
            any = true;
    }
    // ADst must be a different list from ASrc, since it is cleared before the copying.
    ADst.Clear();
    for (const TMakePolyline* L : ASrc.List())
        if (L->Count() > 0) {
            TMakePolyline& d = ADst.Items(ADst.Add());
            d.Assign(*L);
        }
    return any;
}

} // namespace kel
