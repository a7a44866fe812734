#include "engine/tin/DwaDelaunay.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "core/base/ScopedSetter.h"
#include "engine/tin/Predicates.h"
#include "engine/tin/RadixSort.h"
#include "platform/sys/KelError.h"
#include "platform/sys/LargeBlock.h"

namespace kel {

namespace {

// Steps of the Hilbert curve index four bits of X and of Y at a time: for
// each of the four turns of the curve (mirrored, swapped) and each pair of
// 4-bit chunks, the 8-bit curve digits and the turn that follows.
struct THilbertTable {
    uint16_t Step[4][256];
    THilbertTable() {
        for (unsigned state = 0; state < 4; ++state)
            for (unsigned c = 0; c < 256; ++c) {
                unsigned mirror = state & 1, swap = state >> 1, out = 0;
                const unsigned xc = c >> 4, yc = c & 15;
                for (int b = 3; b >= 0; --b) {
                    const unsigned rx = (((swap ? yc : xc) >> b) & 1) ^ mirror;
                    const unsigned ry = (((swap ? xc : yc) >> b) & 1) ^ mirror;
                    out = out << 2 | ((3 * rx) ^ ry);
                    if (ry == 0) {
                        mirror ^= rx;
                        swap ^= 1;
                    }
                }
                Step[state][c] = static_cast<uint16_t>(out | (mirror | swap << 1) << 8);
            }
    }
};

const THilbertTable& HilbertTable() {
    static const THilbertTable table;
    return table;
}

// Incremental Delaunay triangulation: the points are inserted in a biased
// randomised order whose rounds follow a Hilbert curve, so that the walk
// that locates each point starts next to it. A point's conflict region (the
// triangles whose circles hold it) is replaced by a fan round the point.
// The hull is closed by ghost triangles over one vertex at infinity. Ties of
// four cocircular points are split by a symbolic perturbation of the lifted
// points in lexicographic (x, y) order, which makes the result the one
// Delaunay triangulation of the points whatever the insertion order.
class TIncremental {
public:
    TIncremental(const std::vector<double>& x, const std::vector<double>& y) : X0(x), Y0(y) {}

    bool Run(const std::vector<int>& ids, const TTriangulateProgressProc& progress, std::vector<int>& left);
    // Count finite triangles (caller's numbering, counter-clockwise) and
    // the opposite half-edge of each side (-1 on the hull).
    largeblock::TBlockArray<int> Tri, Half;
    size_t Count = 0;

private:
    // A triangle's corners, its visit mark and the opposite half-edge of
    // each side in one 32-byte record, so that a visit reads one line.
    // Half-edge e is side e & 3 (corner j to corner j + 1) of triangle
    // e >> 2.
    struct TTri {
        int v[3];
        uint32_t mark; // 2 * stamp (+ 1 in conflict) of the current point
        int h[3];
        int ghost; // 1 when a corner is the vertex at infinity
    };
    static_assert(sizeof(TTri) == 32);
    struct TXY {
        double x, y;
    };
    struct TBorder {
        int u, v, outside;
    };
    static int NextSide(int j) { return j == 2 ? 0 : j + 1; }

    const std::vector<double>& X0;
    const std::vector<double>& Y0;
    // Coordinates renumbered in insertion order; index Inf is the vertex at
    // infinity.
    largeblock::TBlockArray<TXY> P;
    largeblock::TBlockArray<int> Orig;
    int Inf = 0;
    largeblock::TBlockArray<TTri> R; // n points make at most 2n - 2 triangles
    int NT = 0;                      // triangles in use
    uint32_t Stamp = 0;
    // Work lists of one insertion, grown on demand (a cocircular input may
    // make one cavity of nearly every triangle).
    std::vector<int> Stack;
    largeblock::TBlockArray<int> FanAt;
    std::vector<TBorder> Border;
    std::vector<int> Cavity;
    int Last = 0;

    static bool IsGhost(const TTri& r) { return r.ghost != 0; }
    double Orient(int a, int b, int c) const {
        const TXY &A = P[static_cast<size_t>(a)], &B = P[static_cast<size_t>(b)],
                  &C = P[static_cast<size_t>(c)];
        return Orient2D(A.x, A.y, B.x, B.y, C.x, C.y);
    }
    bool Less(int a, int b) const {
        const TXY &A = P[static_cast<size_t>(a)], &B = P[static_cast<size_t>(b)];
        return A.x < B.x || (A.x == B.x && A.y < B.y);
    }
    // p inside the circle of r (finite) or beyond its hull side (ghost);
    // the filtered test inline, the ghost and tie cases apart.
    bool InConflict(const TTri& r, int p) const {
        if (IsGhost(r))
            return GhostConflict(r, p);
        const TXY* const P_ = P.data();
        const TXY &A = P_[r.v[0]], &B = P_[r.v[1]], &C = P_[r.v[2]], &D = P_[p];
        const double s = InCircle(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y);
        if (s != 0)
            return s > 0;
        return CocircularConflict(r, p);
    }
    bool GhostConflict(const TTri& r, int p) const;
    bool CocircularConflict(const TTri& r, int p) const;
    int Locate(int p);
    void Insert(int p);
    void Link(int a, int b) {
        R[static_cast<size_t>(a >> 2)].h[a & 3] = b;
        R[static_cast<size_t>(b >> 2)].h[b & 3] = a;
    }
};

bool TIncremental::GhostConflict(const TTri& r, int p) const {
    // A ghost over the hull side u -> v: p beyond the side, or on it
    // strictly between its ends.
    const int a = r.v[0], b = r.v[1], c = r.v[2];
    const int u = a == Inf ? b : b == Inf ? c : a;
    const int v = a == Inf ? c : b == Inf ? a : b;
    const double o = Orient(u, v, p);
    if (o != 0)
        return o > 0;
    return Less(u, v) ? Less(u, p) && Less(p, v) : Less(v, p) && Less(p, u);
}

bool TIncremental::CocircularConflict(const TTri& r, int p) const {
    const int a = r.v[0], b = r.v[1], c = r.v[2];
    // Cocircular: the sign of the leading non-zero term of the perturbed
    // determinant, the points taken from the lexicographically largest.
    int q[4] = {a, b, c, p};
    std::sort(q, q + 4, [this](int i, int j) { return Less(i, j); });
    for (int i = 3; i > 1; --i) {
        if (q[i] == p)
            return false;
        double o = 0;
        if (q[i] == c)
            o = Orient(a, b, p);
        else if (q[i] == b)
            o = Orient(a, p, c);
        else
            o = Orient(p, b, c);
        if (o != 0)
            return o > 0;
    }
    return false;
}

// Visibility walk from the last new triangle to a triangle holding p (closed)
// or to the ghost beyond the hull side that p lies outside of. The sides are
// tried in order 0, 1, 2 (but the one the walk came in through) and the
// first that p lies right of is crossed.
int TIncremental::Locate(int p) {
    const TTri* const R_ = R.data();
    const TXY* const P_ = P.data();
    int t = Last;
    if (IsGhost(R_[t])) {
        const TTri& r = R_[t];
        for (int j = 0; j < 3; ++j)
            if (r.v[j] != Inf && r.v[NextSide(j)] != Inf) {
                t = r.h[j] >> 2;
                break;
            }
    }
    const double px = P_[p].x, py = P_[p].y;
    int entry = 3; // the side the walk came in through (3 none)
    for (;;) {
        const TTri& r = R_[t];
        if (IsGhost(r))
            return t;
        const TXY &A = P_[r.v[0]], &B = P_[r.v[1]], &C = P_[r.v[2]];
        int next;
        if (entry != 0 && Orient2D(A.x, A.y, B.x, B.y, px, py) < 0)
            next = 0;
        else if (entry != 1 && Orient2D(B.x, B.y, C.x, C.y, px, py) < 0)
            next = 1;
        else if (entry != 2 && Orient2D(C.x, C.y, A.x, A.y, px, py) < 0)
            next = 2;
        else
            return t;
        const int from = r.h[next];
        t = from >> 2;
        entry = from & 3;
    }
}

void TIncremental::Insert(int p) {
    const int t0 = Locate(p);
    TTri* const R_ = R.data();
    Stamp += 1;
    const uint32_t in = 2 * Stamp + 1, out = 2 * Stamp;
    // The conflict region by a depth-first search from t0 (last found,
    // first searched); each side towards a triangle out of conflict is a
    // border side, in the order found. The lists are written through
    // pointers, each grown before a triangle can overrun it.
    int* stack = Stack.data();
    int* cavity = Cavity.data();
    TBorder* border = Border.data();
    size_t ns = 0, nc = 0, nb = 0;
    stack[ns++] = t0;
    R_[t0].mark = in;
    while (ns > 0) {
        if (ns + 3 > Stack.size() || nc + 1 > Cavity.size() || nb + 3 > Border.size()) {
            Stack.resize(2 * Stack.size());
            Cavity.resize(2 * Cavity.size());
            Border.resize(2 * Border.size());
            stack = Stack.data();
            cavity = Cavity.data();
            border = Border.data();
        }
        const int t = stack[--ns];
        cavity[nc++] = t;
        const TTri& r = R_[t];
        for (int j = 0; j < 3; ++j) {
            const int o = r.h[j];
            TTri& nr = R_[o >> 2];
            const uint32_t m = nr.mark;
            if (m == in)
                continue;
            if (m != out) {
                if (InConflict(nr, p)) {
                    nr.mark = in;
                    stack[ns++] = o >> 2;
                    continue;
                }
                nr.mark = out;
            }
            border[nb++] = {r.v[j], r.v[NextSide(j)], o};
        }
    }
    // The fan: one triangle (u, v, p) per border side, in the cavity's
    // slots first.
    if (nb > Cavity.size()) {
        Cavity.resize(nb);
        cavity = Cavity.data();
    }
    while (nc < nb) {
        R_[NT].mark = 0;
        cavity[nc++] = NT++;
    }
    int* const fan = FanAt.data();
    for (size_t k = 0; k < nb; ++k) {
        const int t = cavity[k];
        const TBorder& b = border[k];
        TTri& r = R_[t];
        r.v[0] = b.u;
        r.v[1] = b.v;
        r.v[2] = p;
        r.ghost = (b.u == Inf) | (b.v == Inf);
        r.h[0] = b.outside;
        R_[b.outside >> 2].h[b.outside & 3] = 4 * t;
        fan[b.u] = t;
    }
    for (size_t k = 0; k < nb; ++k) {
        const int t = cavity[k];
        // Side v -> p meets side p -> v of the fan triangle starting at v.
        const int u = fan[border[k].v];
        R_[t].h[1] = 4 * u + 2;
        R_[u].h[2] = 4 * t + 1;
    }
    Last = cavity[0];
}

bool TIncremental::Run(const std::vector<int>& ids, const TTriangulateProgressProc& progress,
                       std::vector<int>& left) {
    const size_t n = ids.size();
    Count = 0;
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
    // Biased randomised insertion order: each point falls into round j
    // from the last with probability 3/4 (1/4)^j by a fixed hash of its
    // place, and each round runs along a Hilbert curve over a 2^24 grid;
    // one sort by (round, curve position) makes the order.
    const double sx = maxX > minX ? 16777215.0 / (maxX - minX) : 0;
    const double sy = maxY > minY ? 16777215.0 / (maxY - minY) : 0;
    const THilbertTable& table = HilbertTable();
    tinsort::TKeyList keys;
    keys.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const int i = ids[k];
        const uint32_t hx = static_cast<uint32_t>((X0[static_cast<size_t>(i)] - minX) * sx);
        const uint32_t hy = static_cast<uint32_t>((Y0[static_cast<size_t>(i)] - minY) * sy);
        uint64_t d = 0;
        unsigned state = 0;
        for (int shift = 20; shift >= 0; shift -= 4) {
            const uint16_t e = table.Step[state][((hx >> shift) & 15) << 4 | ((hy >> shift) & 15)];
            d = d << 8 | (e & 255);
            state = e >> 8;
        }
        uint64_t h = (k + 1) * 0x9E3779B97F4A7C15ULL;
        h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
        const uint64_t j = std::min<uint64_t>(h ? static_cast<uint64_t>(__builtin_ctzll(h)) / 2 : 15, 15);
        keys.push_back({(15 - j) << 48 | d, static_cast<uint32_t>(i)});
    }
    tinsort::SortByKey(keys);
    Orig = largeblock::TBlockArray<int>(n);
    P = largeblock::TBlockArray<TXY>(n + 1);
    for (size_t k = 0; k < n; ++k) {
        const size_t i = keys[k].idx;
        Orig[k] = static_cast<int>(i);
        P[k] = {X0[i], Y0[i]};
    }
    tinsort::TKeyList().swap(keys);
    Inf = static_cast<int>(n);
    P[n] = {0, 0};

    // The first triangle: the first two points and the first point after
    // them off their line.
    int c = -1;
    for (size_t k = 2; k < n; ++k)
        if (Orient(0, 1, static_cast<int>(k)) != 0) {
            c = static_cast<int>(k);
            break;
        }
    if (c < 0) {
        // All points on one line: no triangle.
        left = ids;
        return true;
    }
    int a = 0, b = 1;
    if (Orient(a, b, c) < 0)
        std::swap(a, b);
    // Every slot is written before it is read: left unfilled.
    R = largeblock::TBlockArray<TTri>(2 * n + 4);
    FanAt = largeblock::TBlockArray<int>(n + 1);
    const int corner[3] = {a, b, c};
    for (int j = 0; j < 4; ++j) {
        R[static_cast<size_t>(j)].mark = 0;
        R[static_cast<size_t>(j)].ghost = j > 0;
    }
    for (int j = 0; j < 3; ++j) {
        R[0].v[j] = corner[j];
        TTri& g = R[static_cast<size_t>(1 + j)];
        g.v[0] = corner[(j + 1) % 3];
        g.v[1] = corner[j];
        g.v[2] = Inf;
    }
    Stack.resize(64);
    Cavity.resize(64);
    Border.resize(64);
    NT = 4;
    for (int j = 0; j < 3; ++j) {
        Link(j, 4 * (1 + j));
        // Ghost j's side corner[j] -> Inf meets ghost j - 1's side
        // Inf -> corner[j].
        Link(4 * (1 + j) + 1, 4 * (1 + (j + 2) % 3) + 2);
    }
    Last = 0;

    bool done = true;
    for (size_t k = 0; k < n; ++k) {
        const int i = static_cast<int>(k);
        if (progress && !progress(i)) {
            done = false;
            if (k < 3)
                NT = 0;
            break;
        }
        if (i == a || i == b || i == c)
            continue;
        Insert(i);
    }
    // Finite triangles only, in the caller's numbering, in ascending order
    // of their smallest corner (ties in slot order), each turned to start
    // at that corner: whoever builds records from the list then walks the
    // points in order instead of jumping about the insertion history.
    // The corners are renumbered in the records themselves (the search is
    // over); turn[t] is the corner a triangle starts at, at[t] its smallest
    // corner, then its new place times four plus its turn (kGhost for a
    // ghost), so that a mate's place and turn come in one read. Fewer than
    // 2^30 triangles: the half-edge numbers below stay within an int.
    constexpr uint32_t kGhost = ~uint32_t(0);
    const size_t nt = static_cast<size_t>(NT);
    largeblock::TBlockArray<uint32_t> at(nt);
    largeblock::TBlockArray<uint8_t> turn(nt);
    std::vector<int> start(X0.size() + 1, 0);
    for (size_t t = 0; t < nt; ++t) {
        TTri& r = R[t];
        if (IsGhost(r)) {
            at[t] = kGhost;
            continue;
        }
        const int c0 = Orig[static_cast<size_t>(r.v[0])], c1 = Orig[static_cast<size_t>(r.v[1])],
                  c2 = Orig[static_cast<size_t>(r.v[2])];
        r.v[0] = c0;
        r.v[1] = c1;
        r.v[2] = c2;
        const int j = c0 < c1 ? (c0 < c2 ? 0 : 2) : (c1 < c2 ? 1 : 2);
        turn[t] = static_cast<uint8_t>(j);
        at[t] = static_cast<uint32_t>(j == 0 ? c0 : j == 1 ? c1 : c2);
        ++start[static_cast<size_t>(at[t]) + 1];
    }
    for (size_t i = 1; i <= X0.size(); ++i)
        start[i] += start[i - 1];
    const size_t count = static_cast<size_t>(start[X0.size()]);
    // The slots in the new order (a scatter of one index each), then the
    // triangles gathered in that order, so that the lists are written
    // front to back; the slots read next are fetched ahead.
    largeblock::TBlockArray<int> slot(count);
    for (size_t t = 0; t < nt; ++t)
        if (at[t] != kGhost) {
            const int k = start[static_cast<size_t>(at[t])]++;
            at[t] = static_cast<uint32_t>(k) << 2 | turn[t];
            slot[static_cast<size_t>(k)] = static_cast<int>(t);
        }
    std::vector<int>().swap(start);
    // Side s of a triangle turned by r is its side (s - r) mod 3 in the
    // list; corner j of the list is corner (j + r) mod 3 of the record.
    static constexpr uint8_t kFrom[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    static constexpr uint8_t kSide[4][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {0, 0, 0}};
    Count = count;
    Tri = largeblock::TBlockArray<int>(3 * count);
    Half = largeblock::TBlockArray<int>(3 * count);
    int* tri = Tri.data();
    int* half = Half.data();
    constexpr size_t kAhead = 16, kMates = 8;
    for (size_t k = 0; k < count; ++k) {
        if (k + kAhead < count) {
            const size_t u = static_cast<size_t>(slot[k + kAhead]);
            __builtin_prefetch(&R[u]);
            __builtin_prefetch(&at[u]);
        }
        if (k + kMates < count) {
            const TTri& r = R[static_cast<size_t>(slot[k + kMates])];
            for (size_t j = 0; j < 3; ++j)
                __builtin_prefetch(&at[static_cast<size_t>(r.h[j] >> 2)]);
        }
        const size_t t = static_cast<size_t>(slot[k]);
        const TTri& r = R[t];
        const uint8_t* from = kFrom[at[t] & 3];
        const size_t o = 3 * k;
        for (size_t j = 0; j < 3; ++j) {
            const int m = r.h[from[j]];
            tri[o + j] = r.v[from[j]];
            const uint32_t am = at[static_cast<size_t>(m >> 2)];
            half[o + j] = am == kGhost ? -1 : 3 * static_cast<int>(am >> 2) + kSide[m & 3][am & 3];
        }
    }
    return done;
}

} // namespace

namespace {

// The points in X, Y order without exact plan duplicates (the first of each
// keeps its place) or points off the plane, triangulated.
bool Triangulate(const std::vector<double>& x, const std::vector<double>& y, TIncremental& mesh,
                 const TTriangulateProgressProc& AProgress, std::vector<int>& left) {
    const size_t n = x.size();
    // A list already in X, Y order (Mesh2 sorts it) needs no sort here.
    bool inOrder = true;
    for (size_t k = 1; k < n && inOrder; ++k)
        inOrder = x[k - 1] < x[k] || (x[k - 1] == x[k] && y[k - 1] <= y[k]);
    std::vector<int> byXY;
    if (!inOrder) {
        byXY.resize(n);
        std::iota(byXY.begin(), byXY.end(), 0);
        std::sort(byXY.begin(), byXY.end(), [&](int a, int b) {
            if (x[static_cast<size_t>(a)] != x[static_cast<size_t>(b)])
                return x[static_cast<size_t>(a)] < x[static_cast<size_t>(b)];
            if (y[static_cast<size_t>(a)] != y[static_cast<size_t>(b)])
                return y[static_cast<size_t>(a)] < y[static_cast<size_t>(b)];
            return a < b;
        });
    }
    std::vector<int> ids;
    ids.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const int i = inOrder ? static_cast<int>(k) : byXY[k];
        if (!std::isfinite(x[static_cast<size_t>(i)]) || !std::isfinite(y[static_cast<size_t>(i)]))
            continue;
        if (!ids.empty() && x[static_cast<size_t>(ids.back())] == x[static_cast<size_t>(i)] &&
            y[static_cast<size_t>(ids.back())] == y[static_cast<size_t>(i)])
            continue;
        ids.push_back(i);
    }
    return mesh.Run(ids, AProgress, left);
}

} // namespace

bool DelaunayTriangles(const std::vector<double>& x, const std::vector<double>& y,
                       std::vector<int>& ATriangles, const TTriangulateProgressProc& AProgress,
                       std::vector<int>* ALeft, std::vector<int>* AHalf) {
    TIncremental mesh(x, y);
    std::vector<int> left;
    const bool done = Triangulate(x, y, mesh, AProgress, left);
    ATriangles.assign(mesh.Tri.data(), mesh.Tri.data() + 3 * mesh.Count);
    if (AHalf)
        AHalf->assign(mesh.Half.data(), mesh.Half.data() + 3 * mesh.Count);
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
    ClearTinBeforeVertices();
}

// Every corner of the TIN is a vertex of the list: where the list owns them
// they are freed next, and nothing need be taken off them.
void TDwaDelaunay::ClearTinBeforeVertices() {
    if (FVertexList->OwnsObjects())
        FTin->ClearWithVertices();
    else
        FTin->Clear();
}

void TDwaDelaunay::Clear() {
    ClearTinBeforeVertices();
    FVertexList->ForceSetCount(0);
}

TVertexItem* TDwaDelaunay::AddPoint(double x, double y, double z, bool ForceAdd, int Attr) {
    return FVertexList->Add(x, y, z, ForceAdd, Attr);
}

void TDwaDelaunay::MakeVertexList(TVertexAVLTree* AVertexTree, std::vector<double>* AX,
                                  std::vector<double>* AY) {
    Clear();
    if (AX && AY) {
        AX->clear();
        AY->clear();
    }
    if (AVertexTree)
        AVertexTree->MakeVertexListFromTree(*FVertexList, AX, AY);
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
    const TScopeRestore detach([t = FTin.get()] { t->FProgress = nullptr; });
    FTin->AddConstEdge(EdgeList, CalcHeightMode, VList);
}

int TDwaDelaunay::Mesh2(const TTriangulateProgressProc& AProgress, const TConstEdgeList* HardEdgeList,
                        const TConstEdgeList* SoftEdgeList, const std::vector<TPointX>* AreaPoly,
                        std::vector<double>* APlanX, std::vector<double>* APlanY) {
    FProgress = AProgress;
    const TScopeRestore detach([this] { FProgress = nullptr; });
    const int n = FVertexList->Count();
    auto& items = FVertexList->Items();
    std::vector<double> x, y;
    if (!FVertexList->Sorted()) {
        FVertexList->Sort(x, y);
    } else if (APlanX && APlanY && APlanX->size() == static_cast<size_t>(n) &&
               APlanY->size() == static_cast<size_t>(n)) {
        x.swap(*APlanX);
        y.swap(*APlanY);
    } else {
        x.resize(static_cast<size_t>(n));
        y.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            x[i] = items[i]->Vertex.x;
            y[i] = items[i]->Vertex.y;
        }
    }
    FProgressVCount = n;
    std::vector<int> left;
    bool done;
    {
        TIncremental mesh(x, y);
        done = Triangulate(x, y, mesh, FProgress, left);
        // The corners and the vertices in no face get their index as Attr.
        FTin->AddSweepTriangles(mesh.Tri.data(), mesh.Half.data(), mesh.Count);
    }
    // A stop keeps the faces made so far and ends quietly.
    if (!done)
        return FTin->FaceCount();
    // Points the triangulation could not join (none when it made faces)
    // split the boundary face they lie on, so that no vertex is lost.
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

void TDwaDelaunay::SaveToStream(TStream& S, bool ACompact) {
    WriteBlock(S, [&](TStream& B) { FVertexList->SaveToStream(B, ACompact); });
    WriteBlock(S, [&](TStream& B) { FTin->SaveToStream(B, ACompact); });
}

void TDwaDelaunay::Swap(TDwaDelaunay& Other) {
    // The vertex lists keep their ownership modes; the TINs go with them.
    std::swap(FVertexList, Other.FVertexList);
    std::swap(FTin, Other.FTin);
}

void TDwaDelaunay::LoadFromStream(TStream& S, bool ACompact) {
    TDwaDelaunay fresh;
    bool gotVertices = false, gotTin = false;
    ReadBlock(S, [&](TStream& B) {
        fresh.FVertexList->LoadFromStream(B, ACompact);
        gotVertices = true;
    });
    ReadBlock(S, [&](TStream& B) {
        fresh.FTin->LoadFromStream(B, ACompact);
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
