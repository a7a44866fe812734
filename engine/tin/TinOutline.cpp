// Outer boundaries, face lists, plotting and draping of polylines on the TIN.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/ElevationList.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/Predicates.h"
#include "plot/Plotan.h"

namespace kel {

namespace {

// Spikes (A, B, A) and repeated points; P1 equal to the last drops P0.
bool RemoveSpikes(TMakePolyline& P) {
    bool any = false;
    for (int a = P.Count() - 2; a >= 1; --a) {
        const int n = P.Count();
        if (a + 1 > n) continue;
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
    if (P.Count() > 3 && P[1] == P.Last()) {
        P.DelPoint(0);
        any = true;
    }
    return any;
}

bool InsidePolygon(const TMakePolyline& outer, const TMakePolyline& inner) {
    for (int i = 0; i < inner.Count(); ++i)
        if (!outer.PtInPolygon(inner[i])) return false;
    for (int i = 0; i < outer.Count(); ++i)
        if (inner.PtInPolygon(outer[i])) return false;
    return inner.Count() > 0;
}

}  // namespace

void THalfEdgeTIN::GetOuter(TPolylineList& lpPolyList, bool Optimize) {
    lpPolyList.Clear();
    const std::vector<THalfEdge*> border = CollectBorderEdges();
    // Boundary half-edges by start vertex: each loop follows, from the end of
    // one half-edge, the first unused boundary half-edge starting there.
    std::unordered_map<const TVertexItem*, std::vector<size_t>> byStart;
    for (size_t i = 0; i < border.size(); ++i)
        if (border[i]->FStart != border[i]->EndVertex()) byStart[border[i]->FStart].push_back(i);
    std::vector<char> used(border.size(), 0);
    for (size_t i = 0; i < border.size(); ++i) {
        if (used[i] || border[i]->FStart == border[i]->EndVertex()) continue;
        std::vector<const TVertexItem*> chain{border[i]->FStart};
        size_t cur = i;
        used[cur] = 1;
        for (;;) {
            const TVertexItem* end = border[cur]->EndVertex();
            chain.push_back(end);
            if (end == chain.front()) break;
            size_t next = SIZE_MAX;
            for (size_t j : byStart[end])
                if (!used[j]) {
                    next = j;
                    break;
                }
            if (next == SIZE_MAX) break;
            used[next] = 1;
            cur = next;
        }
        TMakePolyline& P = lpPolyList.Items(lpPolyList.Add());
        for (const TVertexItem* v : chain) P.AddPoint(v->Vertex.x, v->Vertex.y, v->Vertex.z);
        if (Optimize) P.Optimization(1e-8);
        P.AdjustCapacity();
    }
    if (Optimize)
        for (int i = lpPolyList.Count() - 1; i >= 0; --i)
            while (RemoveSpikes(lpPolyList[i])) {
            }
    lpPolyList.SortMenseki(true);
    if (Optimize)
        for (int i = lpPolyList.Count() - 1; i >= 1; --i)
            for (int j = i - 1; j >= 0; --j)
                if (InsidePolygon(lpPolyList[j], lpPolyList[i])) {
                    lpPolyList.Delete(i);
                    break;
                }
}

void THalfEdgeTIN::GetOuter(TMakePolyline& lpPoly, bool Optimize) {
    lpPoly.Clear();
    TPolylineList l;
    GetOuter(l, Optimize);
    if (l.Count() > 0) lpPoly.Assign(l[0]);
}

void THalfEdgeTIN::GetOuterWithType(TPolylineList& lpPolyList) {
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
        depth[static_cast<size_t>(i)] = p < 0 ? 0 : depth[static_cast<size_t>(p)] + 1;
        lpPolyList[i].Tag = depth[static_cast<size_t>(i)];
    }
}

void THalfEdgeTIN::GetTinListA(TPolylineList& lpPolyList) {
    lpPolyList.Clear();
    for (TFaceLoop* F : FFaces) {
        TMakePolyline& P = lpPolyList.Items(lpPolyList.Add());
        for (int i = 0; i < F->EdgeCount(); ++i) {
            const dVertex& v = F->Edge(i)->FStart->Vertex;
            P.AddPoint(v.x, v.y, v.z);
        }
        P.AdjustCapacity();
    }
}

void THalfEdgeTIN::PlotTin_MGR(TMgrCtrl* GrCtrl) {
    for (TFaceLoop* F : FFaces) {
        if (F->EdgeCount() != 3) continue;
        TMgrPointX p[4];
        for (int i = 0; i < 3; ++i) {
            const dVertex& v = F->Edge(i)->FStart->Vertex;
            p[i] = {v.x, v.y, v.z};
        }
        p[3] = p[0];
        mgrPolyline(GrCtrl, 4, p);
    }
}

// ---------------------------------------------------------------------------
// Draping

namespace {

struct TCrossing {
    double t;  // along the traced segment, 0 at its start
    TPointX p;
};

// Segment P->Q against side A->B: parameters of both within [-1e-8, 1 + 1e-8].
bool CrossSide(double px, double py, double qx, double qy, const dVertex& a, const dVertex& b, double& t, double& s) {
    const double dx = qx - px, dy = qy - py, ex = b.x - a.x, ey = b.y - a.y;
    const double den = dx * ey - dy * ex;
    if (den == 0) return false;
    t = ((a.x - px) * ey - (a.y - py) * ex) / den;
    s = ((a.x - px) * dy - (a.y - py) * dx) / den;
    const double e = 1e-8;
    return t >= -e && t <= 1 + e && s >= -e && s <= 1 + e;
}

}  // namespace

// Crossings of P->Q with the sides met walking from face F (which holds P).
static std::vector<TCrossing> TraceCrossings(THalfEdgeTIN& tin, TFaceLoop* F, double px, double py, double qx, double qy) {
    std::vector<TCrossing> out;
    double tcur = 0;
    const THalfEdge* entered = nullptr;
    TFLTrianglePoint T;
    const size_t limit = static_cast<size_t>(tin.FaceCount()) + 8;
    // Faces turn clockwise (mathematical plane): the segment leaves through a
    // side when it runs to that side's left.
    auto Exits = [&](const dVertex& a, const dVertex& b) { return (b.x - a.x) * (qy - py) - (b.y - a.y) * (qx - px) > 0; };
    for (size_t step = 0; F && step < limit; ++step) {
        if (!F->GetTri(T)) break;
        if (PointInTriangle(qx, qy, T)) {
            // The end lies in this face unless the walk must leave first.
            bool leaves = false;
            for (int k = 0; k < 3 && !leaves; ++k) {
                double t, s;
                if (T[k].Edge != entered && Exits(T[k].Pnt, T[(k + 1) % 3].Pnt) &&
                    CrossSide(px, py, qx, qy, T[k].Pnt, T[(k + 1) % 3].Pnt, t, s) && t >= tcur - 1e-9 && t < 1 - 1e-9)
                    leaves = true;
            }
            if (!leaves) break;
        }
        int best = -1;
        double bt = INFINITY, bs = 0;
        for (int k = 0; k < 3; ++k) {
            if (T[k].Edge == entered) continue;
            double t, s;
            if (Exits(T[k].Pnt, T[(k + 1) % 3].Pnt) && CrossSide(px, py, qx, qy, T[k].Pnt, T[(k + 1) % 3].Pnt, t, s) &&
                t >= tcur - 1e-9 && t < bt) {
                bt = t;
                bs = s;
                best = k;
            }
        }
        if (best < 0 || bt >= 1 - 1e-9) break;
        const dVertex& a = T[best].Pnt;
        const dVertex& b = T[(best + 1) % 3].Pnt;
        const double sx = std::clamp(bs, 0.0, 1.0);
        if (bt > 1e-9) out.push_back({bt, TPointX(px + (qx - px) * bt, py + (qy - py) * bt, a.z + (b.z - a.z) * sx)});
        tcur = std::max(tcur, bt);
        THalfEdge* m = T[best].Edge->FMate;
        if (!m) break;  // the segment leaves the TIN here
        entered = m;
        F = m->FLoop;
    }
    return out;
}

void THalfEdgeTIN::CalcPolyLineHeight(TMakePolyline& APoly, bool InsertMidPnt, bool AdjustOuter, bool UnderZero) {
    struct TAns {
        double key;
        int idx;
        TPointX p;
        bool found;
    };
    const int n = APoly.Count();
    std::vector<TAns> ans;
    std::vector<char> found(static_cast<size_t>(n), 0);
    std::vector<TFaceLoop*> face(static_cast<size_t>(n), nullptr);
    int order = 0;
    for (int i = 0; i < n; ++i) {
        const TPointX& P = APoly[i];
        TFLTrianglePoint T;
        double h = NAN;
        TFaceLoop* F = PointToTriangle(P.dX, P.dY, &T);
        if (F) h = PlaneHeight(T[0].Pnt, T[1].Pnt, T[2].Pnt, P.dX, P.dY);
        found[static_cast<size_t>(i)] = F != nullptr;
        face[static_cast<size_t>(i)] = F;
        TPointX a = P;
        if (F && !(UnderZero && P.dZ > 0)) a = TPointX(P.dX, P.dY, h);
        if (InsertMidPnt && i > 0 && F && !found[static_cast<size_t>(i) - 1]) {
            const TPointX& Q = APoly[i - 1];
            for (const TCrossing& c : TraceCrossings(*this, F, P.dX, P.dY, Q.dX, Q.dY))
                ans.push_back({10.0 * (i - 1) + (1 - c.t), order++, c.p, true});
        }
        ans.push_back({10.0 * i, order++, a, F != nullptr});
        if (InsertMidPnt && F && i < n - 1) {
            const TPointX& Q = APoly[i + 1];
            for (const TCrossing& c : TraceCrossings(*this, F, P.dX, P.dY, Q.dX, Q.dY))
                ans.push_back({10.0 * i + c.t, order++, c.p, true});
        }
    }
    std::stable_sort(ans.begin(), ans.end(), [](const TAns& a, const TAns& b) {
        if (std::fabs(a.key - b.key) < 1e-6) return false;
        return a.key < b.key;
    });
    if (AdjustOuter) {
        const int m = static_cast<int>(ans.size());
        for (int i = 0; i < m;) {
            if (ans[static_cast<size_t>(i)].found) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < m && !ans[static_cast<size_t>(j) + 1].found) ++j;
            const int lo = i - 1, hi = j + 1;
            if (lo >= 0 && hi < m) {
                // Along the plan path between the two found answers.
                std::vector<double> acc{0};
                for (int k = lo + 1; k <= hi; ++k) {
                    const TPointX& a = ans[static_cast<size_t>(k) - 1].p;
                    const TPointX& b = ans[static_cast<size_t>(k)].p;
                    acc.push_back(acc.back() + std::hypot(b.dX - a.dX, b.dY - a.dY));
                }
                const double z0 = ans[static_cast<size_t>(lo)].p.dZ, z1 = ans[static_cast<size_t>(hi)].p.dZ;
                for (int k = i; k <= j; ++k) {
                    const double f = acc.back() > 0 ? acc[static_cast<size_t>(k - lo)] / acc.back() : 0;
                    ans[static_cast<size_t>(k)].p.dZ = z0 + (z1 - z0) * f;
                }
            } else if (lo >= 0) {
                for (int k = i; k <= j; ++k) ans[static_cast<size_t>(k)].p.dZ = ans[static_cast<size_t>(lo)].p.dZ;
            } else if (hi < m) {
                for (int k = i; k <= j; ++k) ans[static_cast<size_t>(k)].p.dZ = ans[static_cast<size_t>(hi)].p.dZ;
            }
            i = j + 1;
        }
    }
    APoly.Clear();
    for (const TAns& a : ans) APoly.AddPoint(a.p);
}

void THalfEdgeTIN::CalcPolyLineListHeight(TPolylineList& APoly, bool InsertMidPnt, bool AdjustOuter, bool UnderZero) {
    for (int i = 0; i < APoly.Count(); ++i) CalcPolyLineHeight(APoly[i], InsertMidPnt, AdjustOuter, UnderZero);
}

bool THalfEdgeTIN::ProjZPolyline(const TMakePolyline& APoly, TMakePolyline& APrjPoly) {
    if (APoly.Count() == 0) {
        APrjPoly.Clear();
        return false;
    }
    APrjPoly.Assign(APoly);
    BeginCalcHeight();
    struct TEnd {
        THalfEdgeTIN* t;
        ~TEnd() { t->EndCalcHeight(); }
    } end{this};
    CalcPolyLineHeight(APrjPoly, true, false, false);
    APrjPoly.AdjustCapacity();
    return APrjPoly.Count() > 0;
}

int THalfEdgeTIN::InterPolylineZ(const TMakePolyline& APoly, int AInterMode, TMakePolyline* AInterPoly) {
    if (!AInterPoly) return 0;
    AInterPoly->Clear();
    if (APoly.Count() < 2) return 0;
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
            if (!OnSegment(q, a, b)) continue;
            const double dx = b.dX - a.dX, dy = b.dY - a.dY, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? ((q.dX - a.dX) * dx + (q.dY - a.dY) * dy) / l2 : 0;
            static_cast<TElevationPnt&>(list.GetItems(list.Add())).InitData(q.dX, q.dY, q.dZ, a.dZ + (b.dZ - a.dZ) * t);
            ++onSegments;
            break;
        }
    }
    if (D.Count() < 2 || onSegments != D.Count()) return 0;
    TMakePolyline eq;
    if (list.Count() > 1) list.EnumEqualZ(&eq);
    if (eq.Count() == 0) {
        const int rel = list.Last().FRelZ;
        return rel < 0 ? 3 : rel > 0 ? 2 : 0;
    }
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
    if (!AInterPoly) return false;
    AInterPoly->Clear();
    if (APoly.Count() == 0) return false;
    for (int i = 0; i < APoly.Count(); ++i) {
        TMakePolyline r;
        if (InterPolylineZ(APoly[i], AInterMode, &r) == 1) AInterPoly->Items(AInterPoly->Add()).Assign(r);
    }
    return AInterPoly->Count() > 0;
}

}  // namespace kel
