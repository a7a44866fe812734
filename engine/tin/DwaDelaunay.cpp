#include "engine/tin/DwaDelaunay.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "engine/tin/Predicates.h"
#include "engine/tin/RadixSort.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

// Incremental hull sweep: points sorted by distance from the circumcentre of
// a seed triangle are added outside the growing convex hull, each joined to
// the hull sides it sees, then made Delaunay by edge flips with the exact
// in-circle test (strict, so cocircular points keep the first diagonal).
class TSweep {
public:
    TSweep(const std::vector<double>& x, const std::vector<double>& y) : X0(x), Y0(y) {}

    bool Run(const std::vector<int>& ids, const TTriangulateProgressProc& progress, std::vector<int>& left);
    std::vector<int> Tri;
    std::vector<int> Half;
    std::vector<int> Orig;

private:
    const std::vector<double>& X0;
    const std::vector<double>& Y0;
    // Coordinates renumbered in insertion order, so that neighbours in the
    // sweep sit close in memory.
    std::vector<double> X, Y;
    std::vector<int> HullPrev, HullNext, HullTri, HullHash;
    std::vector<int> Stack;
    int HullStart = 0;
    int HashSize = 1;
    double Cx = 0, Cy = 0;

    double Orient(int a, int b, int c) const { return Orient2D(X[a], Y[a], X[b], Y[b], X[c], Y[c]); }
    int HashKey(double px, double py) const {
        const double dx = px - Cx, dy = py - Cy;
        const double s = std::fabs(dx) + std::fabs(dy);
        double p = s > 0 ? dx / s : 0;
        const double a = (dy > 0 ? 3 - p : 1 + p) / 4;
        // a lies in [0, 1]: the key needs no modulo, only the wrap of 1.
        int k = static_cast<int>(a * HashSize);
        if (k >= HashSize)
            k -= HashSize;
        return k < 0 ? 0 : k;
    }
    void Link(int a, int b) {
        Half[static_cast<size_t>(a)] = b;
        if (b >= 0)
            Half[static_cast<size_t>(b)] = a;
    }
    int AddTri(int i0, int i1, int i2, int a, int b, int c) {
        const int t = static_cast<int>(Tri.size());
        Tri.push_back(i0);
        Tri.push_back(i1);
        Tri.push_back(i2);
        Half.push_back(-1);
        Half.push_back(-1);
        Half.push_back(-1);
        Link(t, a);
        Link(t + 1, b);
        Link(t + 2, c);
        return t;
    }
    int Legalize(int a);
};

int TSweep::Legalize(int a) {
    Stack.clear();
    int ar = 0;
    for (;;) {
        const int b = Half[static_cast<size_t>(a)];
        const int a0 = a - a % 3;
        ar = a0 + (a + 2) % 3;
        if (b < 0) {
            if (Stack.empty())
                break;
            a = Stack.back();
            Stack.pop_back();
            continue;
        }
        const int b0 = b - b % 3;
        const int al = a0 + (a + 1) % 3;
        const int bl = b0 + (b + 2) % 3;
        const int p0 = Tri[static_cast<size_t>(ar)], pr = Tri[static_cast<size_t>(a)],
                  pl = Tri[static_cast<size_t>(al)], p1 = Tri[static_cast<size_t>(bl)];
        const bool illegal = InCircle(X[p0], Y[p0], X[pr], Y[pr], X[pl], Y[pl], X[p1], Y[p1]) > 0;
        if (illegal) {
            Tri[static_cast<size_t>(a)] = p1;
            Tri[static_cast<size_t>(b)] = p0;
            const int hbl = Half[static_cast<size_t>(bl)];
            if (hbl < 0) {
                // The hull side of bl starts at bl's own start vertex; the
                // walk round the hull is only a fallback.
                const int s0 = Tri[static_cast<size_t>(bl)];
                if (HullTri[static_cast<size_t>(s0)] == bl) {
                    HullTri[static_cast<size_t>(s0)] = a;
                } else {
                    int e = HullStart;
                    do {
                        if (HullTri[static_cast<size_t>(e)] == bl) {
                            HullTri[static_cast<size_t>(e)] = a;
                            break;
                        }
                        e = HullPrev[static_cast<size_t>(e)];
                    } while (e != HullStart);
                }
            }
            Link(a, hbl);
            Link(b, Half[static_cast<size_t>(ar)]);
            Link(ar, bl);
            Stack.push_back(b0 + (b + 1) % 3);
            continue;
        }
        if (Stack.empty())
            break;
        a = Stack.back();
        Stack.pop_back();
    }
    return ar;
}

double Dist2(double ax, double ay, double bx, double by) {
    const double dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

bool Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& ox, double& oy,
                  double& r2) {
    // Relative to a, which keeps the terms small far from the origin.
    const double dx = bx - ax, dy = by - ay, ex = cx - ax, ey = cy - ay;
    const double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey;
    const double d = dx * ey - dy * ex;
    if (d == 0)
        return false;
    const double x = (ey * bl - dy * cl) * 0.5 / d;
    const double y = (dx * cl - ex * bl) * 0.5 / d;
    ox = ax + x;
    oy = ay + y;
    r2 = x * x + y * y;
    return std::isfinite(r2);
}

bool TSweep::Run(const std::vector<int>& ids, const TTriangulateProgressProc& progress,
                 std::vector<int>& left) {
    const size_t n = ids.size();
    if (n < 3) {
        left = ids;
        return true;
    }
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i : ids) {
        minX = std::min(minX, X0[static_cast<size_t>(i)]);
        maxX = std::max(maxX, X0[static_cast<size_t>(i)]);
        minY = std::min(minY, Y0[static_cast<size_t>(i)]);
        maxY = std::max(maxY, Y0[static_cast<size_t>(i)]);
    }
    const double mx = (minX + maxX) / 2, my = (minY + maxY) / 2;
    int i0 = -1, i1 = -1, i2 = -1;
    double best = INFINITY;
    for (int i : ids) {
        const double d = Dist2(mx, my, X0[static_cast<size_t>(i)], Y0[static_cast<size_t>(i)]);
        if (d < best)
            best = d, i0 = i;
    }
    best = INFINITY;
    for (int i : ids) {
        if (i == i0)
            continue;
        const double d = Dist2(X0[static_cast<size_t>(i0)], Y0[static_cast<size_t>(i0)],
                               X0[static_cast<size_t>(i)], Y0[static_cast<size_t>(i)]);
        if (d < best && d > 0)
            best = d, i1 = i;
    }
    best = INFINITY;
    double ox = 0, oy = 0, r2 = 0;
    for (int i : ids) {
        if (i == i0 || i == i1 || i1 < 0)
            continue;
        if (Orient2D(X0[static_cast<size_t>(i0)], Y0[static_cast<size_t>(i0)], X0[static_cast<size_t>(i1)],
                     Y0[static_cast<size_t>(i1)], X0[static_cast<size_t>(i)],
                     Y0[static_cast<size_t>(i)]) == 0)
            continue;
        double cx, cy, rr;
        if (!Circumcentre(X0[static_cast<size_t>(i0)], Y0[static_cast<size_t>(i0)],
                          X0[static_cast<size_t>(i1)], Y0[static_cast<size_t>(i1)],
                          X0[static_cast<size_t>(i)], Y0[static_cast<size_t>(i)], cx, cy, rr))
            continue;
        if (rr < best)
            best = rr, i2 = i;
    }
    if (i2 < 0) {
        // All points on one line: no triangle.
        left = ids;
        return true;
    }
    if (Orient2D(X0[static_cast<size_t>(i0)], Y0[static_cast<size_t>(i0)], X0[static_cast<size_t>(i1)],
                 Y0[static_cast<size_t>(i1)], X0[static_cast<size_t>(i2)], Y0[static_cast<size_t>(i2)]) < 0)
        std::swap(i1, i2);
    Circumcentre(X0[static_cast<size_t>(i0)], Y0[static_cast<size_t>(i0)], X0[static_cast<size_t>(i1)],
                 Y0[static_cast<size_t>(i1)], X0[static_cast<size_t>(i2)], Y0[static_cast<size_t>(i2)], ox,
                 oy, r2);
    Cx = ox;
    Cy = oy;

    // By distance from the seed circle's centre (exact keys).
    std::vector<tinsort::TKeyIdx> order;
    order.reserve(n);
    for (int i : ids)
        order.push_back(
            {tinsort::DoubleKey(Dist2(ox, oy, X0[static_cast<size_t>(i)], Y0[static_cast<size_t>(i)])),
             static_cast<uint32_t>(i)});
    tinsort::SortByKey(order);
    // Renumber: position k in the sweep order; the seed corners first.
    Orig.clear();
    Orig.reserve(n);
    Orig.push_back(i0);
    Orig.push_back(i1);
    Orig.push_back(i2);
    for (const auto& oi : order) {
        const int i = static_cast<int>(oi.idx);
        if (i != i0 && i != i1 && i != i2)
            Orig.push_back(i);
    }
    X.resize(n);
    Y.resize(n);
    for (size_t k = 0; k < n; ++k) {
        X[k] = X0[static_cast<size_t>(Orig[k])];
        Y[k] = Y0[static_cast<size_t>(Orig[k])];
    }
    i0 = 0;
    i1 = 1;
    i2 = 2;

    const size_t N = n;
    HullPrev.assign(N, -1);
    HullNext.assign(N, -1);
    HullTri.assign(N, -1);
    HashSize = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    HullHash.assign(static_cast<size_t>(HashSize), -1);
    Tri.clear();
    Half.clear();
    Tri.reserve(n * 6);
    Half.reserve(n * 6);

    HullStart = i0;
    HullNext[static_cast<size_t>(i0)] = HullPrev[static_cast<size_t>(i2)] = i1;
    HullNext[static_cast<size_t>(i1)] = HullPrev[static_cast<size_t>(i0)] = i2;
    HullNext[static_cast<size_t>(i2)] = HullPrev[static_cast<size_t>(i1)] = i0;
    HullTri[static_cast<size_t>(i0)] = 0;
    HullTri[static_cast<size_t>(i1)] = 1;
    HullTri[static_cast<size_t>(i2)] = 2;
    HullHash[static_cast<size_t>(HashKey(X[static_cast<size_t>(i0)], Y[static_cast<size_t>(i0)]))] = i0;
    HullHash[static_cast<size_t>(HashKey(X[static_cast<size_t>(i1)], Y[static_cast<size_t>(i1)]))] = i1;
    HullHash[static_cast<size_t>(HashKey(X[static_cast<size_t>(i2)], Y[static_cast<size_t>(i2)]))] = i2;
    AddTri(i0, i1, i2, -1, -1, -1);

    for (size_t k = 0; k < n; ++k) {
        const int i = static_cast<int>(k);
        if (progress && !progress(i)) {
            // The triangles made so far stay (in the caller's numbering);
            // before the seed's own points were asked for, there are none.
            if (k < 3) {
                Tri.clear();
                Half.clear();
            }
            for (int& v : Tri)
                v = Orig[static_cast<size_t>(v)];
            return false;
        }
        if (i == i0 || i == i1 || i == i2)
            continue;
        const double px = X[static_cast<size_t>(i)], py = Y[static_cast<size_t>(i)];
        int start = 0;
        const int key = HashKey(px, py);
        for (int j = 0; j < HashSize; ++j) {
            start = HullHash[static_cast<size_t>((key + j) % HashSize)];
            if (start >= 0 && start != HullNext[static_cast<size_t>(start)])
                break;
        }
        start = HullPrev[static_cast<size_t>(start)];
        int e = start, q;
        // A hull side e -> q sees the point when it lies strictly right of it.
        while (!(Orient(e, q = HullNext[static_cast<size_t>(e)], i) < 0)) {
            e = q;
            if (e == start) {
                e = -1;
                break;
            }
        }
        if (e < 0) {
            left.push_back(Orig[k]);
            continue;
        }
        int t = AddTri(e, i, HullNext[static_cast<size_t>(e)], -1, -1, HullTri[static_cast<size_t>(e)]);
        HullTri[static_cast<size_t>(i)] = Legalize(t + 2);
        HullTri[static_cast<size_t>(e)] = t;
        int nn = HullNext[static_cast<size_t>(e)];
        while (Orient(nn, q = HullNext[static_cast<size_t>(nn)], i) < 0) {
            t = AddTri(nn, i, q, HullTri[static_cast<size_t>(i)], -1, HullTri[static_cast<size_t>(nn)]);
            HullTri[static_cast<size_t>(i)] = Legalize(t + 2);
            HullNext[static_cast<size_t>(nn)] = nn;
            nn = q;
        }
        if (e == start) {
            while (Orient(q = HullPrev[static_cast<size_t>(e)], e, i) < 0) {
                t = AddTri(q, i, e, -1, HullTri[static_cast<size_t>(e)], HullTri[static_cast<size_t>(q)]);
                Legalize(t + 2);
                HullTri[static_cast<size_t>(q)] = t;
                HullNext[static_cast<size_t>(e)] = e;
                e = q;
            }
        }
        HullStart = HullPrev[static_cast<size_t>(i)] = e;
        HullNext[static_cast<size_t>(e)] = HullPrev[static_cast<size_t>(nn)] = i;
        HullNext[static_cast<size_t>(i)] = nn;
        HullHash[static_cast<size_t>(key)] = i;
        HullHash[static_cast<size_t>(HashKey(X[static_cast<size_t>(e)], Y[static_cast<size_t>(e)]))] = e;
    }
    for (int& v : Tri)
        v = Orig[static_cast<size_t>(v)];
    return true;
}

} // namespace

bool DelaunayTriangles(const std::vector<double>& x, const std::vector<double>& y,
                       std::vector<int>& ATriangles, const TTriangulateProgressProc& AProgress,
                       std::vector<int>* ALeft, std::vector<int>* AHalf) {
    ATriangles.clear();
    const size_t n = x.size();
    // Exact plan duplicates: the first of each keeps its place.
    std::vector<int> byXY(n);
    std::iota(byXY.begin(), byXY.end(), 0);
    // A list already in X, Y order (Mesh2 sorts it) needs no sort here.
    bool inOrder = true;
    for (size_t k = 1; k < n && inOrder; ++k)
        inOrder = x[k - 1] < x[k] || (x[k - 1] == x[k] && y[k - 1] <= y[k]);
    if (!inOrder)
        std::sort(byXY.begin(), byXY.end(), [&](int a, int b) {
            if (x[static_cast<size_t>(a)] != x[static_cast<size_t>(b)])
                return x[static_cast<size_t>(a)] < x[static_cast<size_t>(b)];
            if (y[static_cast<size_t>(a)] != y[static_cast<size_t>(b)])
                return y[static_cast<size_t>(a)] < y[static_cast<size_t>(b)];
            return a < b;
        });
    std::vector<int> ids;
    ids.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const int i = byXY[k];
        if (!std::isfinite(x[static_cast<size_t>(i)]) || !std::isfinite(y[static_cast<size_t>(i)]))
            continue;
        if (!ids.empty() && x[static_cast<size_t>(ids.back())] == x[static_cast<size_t>(i)] &&
            y[static_cast<size_t>(ids.back())] == y[static_cast<size_t>(i)])
            continue;
        ids.push_back(i);
    }
    TSweep sweep(x, y);
    std::vector<int> left;
    const bool done = sweep.Run(ids, AProgress, left);
    ATriangles.swap(sweep.Tri);
    if (AHalf)
        AHalf->swap(sweep.Half);
    if (ALeft)
        *ALeft = std::move(left);
    return done;
}

// ---------------------------------------------------------------------------

TDwaDelaunay::TDwaDelaunay()
    : FVertexList(std::make_unique<TVertexList>(true)),
      FTin(std::make_unique<THalfEdgeTIN>(FVertexList.get())) {}

TDwaDelaunay::TDwaDelaunay(const TVertexList& AVertexList)
    : FVertexList(std::make_unique<TVertexList>(false)),
      FTin(std::make_unique<THalfEdgeTIN>(FVertexList.get())) {
    for (int i = 0; i < AVertexList.Count(); ++i)
        FVertexList->AddItem(AVertexList[i]);
}

TDwaDelaunay::~TDwaDelaunay() {
    FTin->Clear();
}

void TDwaDelaunay::Clear() {
    FTin->Clear();
    FVertexList->ForceSetCount(0);
}

TVertexItem* TDwaDelaunay::AddPoint(double x, double y, double z, bool ForceAdd, int Attr) {
    return FVertexList->Add(x, y, z, ForceAdd, Attr);
}

void TDwaDelaunay::MakeVertexList(TVertexAVLTree* AVertexTree) {
    Clear();
    if (AVertexTree)
        AVertexTree->MakeVertexListFromTree(*FVertexList);
    FVertexTree = AVertexTree;
}

void TDwaDelaunay::AddConstEdge(const TConstEdgeList* EdgeList, TAddConstEdgeHeightMode CalcHeightMode,
                                TVertexList* VList) {
    if (!EdgeList || EdgeList->Count() == 0)
        return;
    FTin->FVertexTree = FVertexTree;
    const int offset = FProgressVCount;
    TTriangulateProgressProc progress = FProgress;
    if (progress)
        FTin->FProgress = [progress, offset](int p) { return progress(p + offset); };
    struct TDetach {
        THalfEdgeTIN* t;
        ~TDetach() { t->FProgress = nullptr; }
    } detach{FTin.get()};
    FTin->AddConstEdge(EdgeList, CalcHeightMode, VList);
}

int TDwaDelaunay::Mesh2(const TTriangulateProgressProc& AProgress, const TConstEdgeList* HardEdgeList,
                        const TConstEdgeList* SoftEdgeList, const std::vector<TPointX>* AreaPoly) {
    FProgress = AProgress;
    struct TDetach {
        TDwaDelaunay* s;
        ~TDetach() { s->FProgress = nullptr; }
    } detach{this};
    const int n = FVertexList->Count();
    auto& items = FVertexList->Items();
    std::vector<double> x, y;
    if (!FVertexList->Sorted()) {
        FVertexList->Sort(x, y);
    } else {
        x.resize(static_cast<size_t>(n));
        y.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            x[i] = items[i]->Vertex.x;
            y[i] = items[i]->Vertex.y;
        }
    }
    FProgressVCount = n;
    std::vector<int> tri, left, half;
    const bool done = DelaunayTriangles(x, y, tri, FProgress, &left, &half);
    // The corners and the vertices in no face get their index as Attr.
    FTin->AddSweepTriangles(tri, &half);
    // A stop keeps the faces made so far and ends quietly.
    if (!done)
        return FTin->FaceCount();
    // Points the sweep could not join lie on a hull side: they split the
    // boundary face they lie on, so that no vertex is lost.
    if (!left.empty() && FTin->FaceCount() > 0) {
        TDelayVertexItemList delay;
        TDelayVertexItem& group = delay.AddDelayGroup(FTin->CollectBorderFaces());
        for (int i : left)
            group.AddVertexIdx(items[static_cast<size_t>(i)]);
        bool modified = false;
        FTin->InsertPoint_Tri(delay, modified);
    }
    AddConstEdge(HardEdgeList, achmEdge);
    AddConstEdge(SoftEdgeList, achmTIN);
    DeleteLimDistanceTri();
    DeleteOuterTri(AreaPoly);
    return FTin->FaceCount();
}

void TDwaDelaunay::CutBack(const std::function<bool(TFaceLoop*)>& Accept) {
    std::vector<TFaceLoop*> cand = FTin->CollectBorderFaces();
    std::unordered_map<TFaceLoop*, int> state; // 1 candidate next, 2 marked
    while (!cand.empty()) {
        std::vector<TFaceLoop*> marked, next;
        for (TFaceLoop* F : cand)
            if (Accept(F)) {
                marked.push_back(F);
                state[F] = 2;
            }
        for (TFaceLoop* F : marked)
            for (int i = 0; i < F->EdgeCount(); ++i) {
                TFaceLoop* G = F->Edge(i)->MateLoop();
                if (G && state[G] == 0) {
                    state[G] = 1;
                    next.push_back(G);
                }
            }
        next.erase(std::remove_if(next.begin(), next.end(), [&](TFaceLoop* G) { return state[G] == 2; }),
                   next.end());
        for (TFaceLoop* F : marked)
            FTin->DeleteTriangle(F);
        for (TFaceLoop* G : next)
            state[G] = 0;
        cand.swap(next);
    }
}

void TDwaDelaunay::DeleteLimDistanceTri() {
    if (std::fabs(FLimDistance) < 1e-6)
        return;
    const double lim = FLimDistance;
    CutBack([lim](TFaceLoop* F) {
        for (int i = 0; i < F->EdgeCount(); ++i)
            if (!F->Edge(i)->FMate && F->Edge(i)->Calc2DLength() > lim)
                return true;
        return false;
    });
}

static bool OnPolygon(const TPointX& p, const std::vector<TPointX>& P) {
    for (size_t i = 0; i + 1 < P.size(); ++i)
        if (OnSegment(p, P[i], P[i + 1]))
            return true;
    return false;
}

void TDwaDelaunay::DeleteOuterTri(const std::vector<TPointX>* AreaPoly) {
    if (!AreaPoly || AreaPoly->size() <= 2)
        return;
    std::vector<TPointX> P = *AreaPoly;
    P.push_back(P.front());
    CutBack([&P](TFaceLoop* F) {
        TFLTrianglePoint T;
        if (!F->GetTri(T))
            return false;
        for (int k = 0; k < 3; ++k) {
            const dVertex& a = T[k].Pnt;
            const dVertex& b = T[(k + 1) % 3].Pnt;
            const dVertex& c = T[(k + 2) % 3].Pnt;
            const TPointX t(((a.x + b.x) / 2 + c.x) / 2, ((a.y + b.y) / 2 + c.y) / 2);
            if (!PtInPolygon(t, P.data(), static_cast<int>(P.size())) && !OnPolygon(t, P))
                return true;
        }
        return false;
    });
}

void TDwaDelaunay::CheckTin() {
    for (TFaceLoop* F : FTin->Faces()) {
        if (F->EdgeCount() < 3)
            throw EKelError("CheckTin: face with fewer than three half-edges");
        for (int i = 0; i < F->EdgeCount(); ++i) {
            THalfEdge* h = F->Edge(i);
            if (!h || !h->FStart || !h->FNext || h->FLoop != F)
                throw EKelError("CheckTin: missing half-edge");
            if (h->FMate) {
                THalfEdge* m = h->FMate;
                if (m->FMate != h || m->FStart != h->FNext->FStart || !m->FNext ||
                    m->FNext->FStart != h->FStart)
                    throw EKelError("CheckTin: inconsistent mate");
            }
        }
    }
}

namespace {
// Vertices indexed by cells of the matching tolerance; a match is looked for
// in the neighbouring cells with the same rule as the linear scan.
class TVertexHash {
public:
    // Cells far larger than the tolerance: a neighbour cell is looked at only
    // for a point within the tolerance of a cell border.
    explicit TVertexHash(double tol) : FTol(tol), FCell(tol * 4096) {}
    struct K {
        int64_t x, y, z;
        bool operator==(const K& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct H {
        size_t operator()(const K& k) const {
            uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL;
            h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(k.z) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    K Key(const dVertex& v) const {
        return {static_cast<int64_t>(std::floor(v.x / FCell)), static_cast<int64_t>(std::floor(v.y / FCell)),
                Vertex3DCompare() ? static_cast<int64_t>(std::floor(v.z / FCell)) : 0};
    }
    TVertexItem* Find(const dVertex& v) const {
        const K k = Key(v);
        auto range = [this](double c, int64_t cell, int& lo, int& hi) {
            lo = (c - static_cast<double>(cell) * FCell) < FTol * 2 ? -1 : 0;
            hi = (static_cast<double>(cell + 1) * FCell - c) < FTol * 2 ? 1 : 0;
        };
        int xl, xh, yl, yh, zl = 0, zh = 0;
        range(v.x, k.x, xl, xh);
        range(v.y, k.y, yl, yh);
        if (Vertex3DCompare())
            range(v.z, k.z, zl, zh);
        TVertexItem* best = nullptr;
        int bestOrder = 0;
        for (int i = xl; i <= xh; ++i)
            for (int j = yl; j <= yh; ++j)
                for (int l = zl; l <= zh; ++l) {
                    auto it = FMap.find({k.x + i, k.y + j, k.z + l});
                    if (it == FMap.end())
                        continue;
                    for (auto& e : it->second)
                        if (VertexMatch(e.second->Vertex, v) && (!best || e.first < bestOrder)) {
                            best = e.second;
                            bestOrder = e.first;
                        }
                }
        return best;
    }
    void Add(TVertexItem* v) { FMap[Key(v->Vertex)].emplace_back(FCount++, v); }
    void Reserve(size_t n) { FMap.reserve(n); }

private:
    double FTol;
    double FCell;
    int FCount = 0;
    std::unordered_map<K, std::vector<std::pair<int, TVertexItem*>>, H> FMap;
};
} // namespace

void TDwaDelaunay::AddFaces(const std::vector<std::vector<TPointX>>& AFaces, bool AExactlyThree,
                            bool AIndexOwn) {
    TVertexMatchGuard guard(8, true);
    TVertexHash index(VertexTolerance());
    if (AIndexOwn) {
        index.Reserve(static_cast<size_t>(FVertexList->Count()) + AFaces.size());
        for (TVertexItem* v : FVertexList->Items())
            index.Add(v);
    }
    for (const auto& poly : AFaces) {
        if (AExactlyThree ? poly.size() != 3 : poly.size() < 3)
            continue;
        TVertexItem* v[3];
        for (int k = 0; k < 3; ++k) {
            const dVertex p{poly[static_cast<size_t>(k)].dX, poly[static_cast<size_t>(k)].dY,
                            poly[static_cast<size_t>(k)].dZ};
            v[k] = index.Find(p);
            if (!v[k]) {
                v[k] = FVertexList->Add(p.x, p.y, p.z, true, 0);
                index.Add(v[k]);
            }
        }
        if (v[0] != v[1] && v[1] != v[2] && v[0] != v[2])
            FTin->AddTriangle(v[0], v[1], v[2], true, 0, false);
    }
}

// The surface's own vertices take part in matching, as a scan of the list would.
void TDwaDelaunay::MergeTIN(TDwaDelaunay& SrcData) {
    AddFaces(SrcData.GetTinListA(), true, true);
}

// Only the points of the given faces are matched with each other.
void TDwaDelaunay::AssignPolyLineList(const std::vector<std::vector<TPointX>>& aFaceList) {
    AddFaces(aFaceList, false, false);
}

std::vector<std::vector<TPointX>> TDwaDelaunay::GetTinListA() {
    std::vector<std::vector<TPointX>> r;
    r.reserve(static_cast<size_t>(FTin->FaceCount()));
    for (TFaceLoop* F : FTin->Faces()) {
        std::vector<TPointX> p;
        for (int i = 0; i < F->EdgeCount(); ++i) {
            const dVertex& v = F->Edge(i)->FStart->Vertex;
            p.emplace_back(v.x, v.y, v.z);
        }
        r.push_back(std::move(p));
    }
    return r;
}

void TDwaDelaunay::HeightOperation(const std::function<double(double)>& HopFunc) {
    for (TVertexItem* v : FVertexList->Items())
        v->Vertex.z = HopFunc(v->Vertex.z);
    FTin->RefreshGrid();
}

void TDwaDelaunay::TransformBy(const TMatrix3Dd& AMat) {
    for (TVertexItem* v : FVertexList->Items()) {
        const TPoint3Dd p = TPoint3Dd(v->Vertex.x, v->Vertex.y, v->Vertex.z) * AMat;
        v->Vertex = {p.X, p.Y, p.Z};
    }
}

void TDwaDelaunay::TransformBy(const TMatrixd& AMat) {
    for (TVertexItem* v : FVertexList->Items()) {
        const TPoint2Dd p = TPoint2Dd(v->Vertex.x, v->Vertex.y) * AMat;
        v->Vertex.x = p.X;
        v->Vertex.y = p.Y;
    }
}

void TDwaDelaunay::SaveToStream(TStream& S) {
    WriteBlock(S, [this](TStream& B) { FVertexList->SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { FTin->SaveToStream(B); });
}

void TDwaDelaunay::Swap(TDwaDelaunay& Other) {
    // The vertex lists keep their ownership modes; the TINs go with them.
    std::swap(FVertexList, Other.FVertexList);
    std::swap(FTin, Other.FTin);
}

void TDwaDelaunay::LoadFromStream(TStream& S) {
    TDwaDelaunay fresh;
    bool gotVertices = false, gotTin = false;
    ReadBlock(S, [&](TStream& B) {
        fresh.FVertexList->LoadFromStream(B);
        gotVertices = true;
    });
    ReadBlock(S, [&](TStream& B) {
        fresh.FTin->LoadFromStream(B);
        gotTin = true;
    });
    if (!gotVertices || !gotTin)
        throw EReadError("TDwaDelaunay: incomplete surface record");
    if (!FVertexList->OwnsObjects()) {
        // A sharing surface takes over the fresh vertices as an owner.
        FTin->Clear();
    }
    Swap(fresh);
}

void TDwaDelaunay::Assign(TDwaDelaunay& Src) {
    TMemoryStream m;
    Src.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

} // namespace kel
