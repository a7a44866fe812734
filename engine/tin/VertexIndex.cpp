/*
 * Merges incoming points that lie within the vertex tolerance and gives out the remaining vertices
 * sorted by X, then Y. The index starts as a list hashed into plan squares and changes over to an
 * AVL tree keyed by X when the squares cannot settle a lookup; it stays a tree until Clear.
 * AddVertices takes a faster bulk path on an empty index and leaves the squares to be made by a
 * later AddVertex. MakeVertexListFromTree sorts either form alike and numbers the vertices. Below
 * that stand a list of points ordered by length and the circumcircle of a triangle.
 */
#include "engine/tin/VertexIndex.h"

#include "engine/tin/RadixSort.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {
// The comparison of a zero tolerance: equal within 1e-12, relative to the
// smaller magnitude beyond 1.
bool ZeroTolEqual(double a, double b) {
    return std::fabs(a - b) <= std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
}
} // namespace

TVertexAVLTree::~TVertexAVLTree() {
    TAVLTree::Clear();
}

// Compares Y, and Z in 3D mode, but never X: the callers have already limited X to the tolerance
// range. The plan comparison is strict, so a Y difference of exactly the tolerance does not match
// there, while it does in 3D mode.
bool TVertexAVLTree::Matches(const TVertexItem& AProbe, const TVertexItem& AVertex, double ATol) {
    const TVertexItem* p = &AProbe;
    const TVertexItem* v = &AVertex;
    if (Vertex3DCompare()) {
        if (ATol > 0)
            return std::fabs(p->Vertex.y - v->Vertex.y) <= ATol &&
                   std::fabs(p->Vertex.z - v->Vertex.z) <= ATol;
        return ZeroTolEqual(p->Vertex.y, v->Vertex.y) && ZeroTolEqual(p->Vertex.z, v->Vertex.z);
    }
    return std::fabs(p->Vertex.y - v->Vertex.y) < ATol;
}

// The first matching item in the node's order wins; idx is -1 when none matches.
bool TVertexAVLTree::FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const {
    idx = -1;
    const auto* p = static_cast<const TVertexItem*>(value);
    const double tol = VertexTolerance();
    for (int32_t i = 0; i < node->Count(); ++i)
        if (Matches(*p, *static_cast<const TVertexItem*>(node->GetItemList(i)), tol)) {
            idx = i;
            return true;
        }
    return false;
}

// Keys are compared exactly, without tolerance, so a node holds the vertices of one X value. The
// tolerance comes in through the range that AddVertex searches.
int32_t TVertexAVLTree::Compare(void* id1, void* id2) const {
    const double a = *static_cast<const double*>(id1), b = *static_cast<const double*>(id2);
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

void TVertexAVLTree::Clear() {
    TAVLTree::Clear();
    FKeys.clear();
    FItemCount = 0;
    FListed.clear();
    FSquares.clear();
    // The square side and the mode go back to their starting state too, so the next first vertex
    // sets the side from the tolerance then in force.
    FSquareCount = 0;
    FSquareSide = 0;
    FTreeMode = false;
    FSquaresPending = false;
}

namespace {

// A range spanning more squares than this along X or Y is left to the tree.
constexpr double kMaxSquareSpan = 4;

// The mask must be a table size less one, with the size a power of two. Negative square numbers
// wrap to unsigned values, which is well defined.
size_t SquareSlot(int64_t x, int64_t y, size_t mask) {
    uint64_t h =
        static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<size_t>(h ^ (h >> 29)) & mask;
}

// Division by a positive side and floor keep the order of the values, so
// every value of a range lies in the squares between those of its ends.
bool SquareIndex(double v, double side, int64_t& out) {
    const double b = std::floor(v / side);
    // The bounds lie inside the 64-bit range, so the cast cannot overflow. Written as a negation,
    // the test also turns away NaN.
    if (!(b > -4.0e18 && b < 4.0e18))
        return false;
    out = static_cast<int64_t>(b);
    return true;
}

} // namespace

bool TVertexAVLTree::SquareOf(double x, double y, int64_t& sx, int64_t& sy) const {
    return SquareIndex(x, FSquareSide, sx) && SquareIndex(y, FSquareSide, sy);
}

// The pointer leads into the table, so a later NewSquare that enlarges it makes it invalid. The
// loop ends because at least half the slots are free.
const int32_t* TVertexAVLTree::FindSquare(int64_t sx, int64_t sy) const {
    if (FSquares.empty())
        return nullptr;
    const size_t mask = FSquares.size() - 1;
    for (size_t h = SquareSlot(sx, sy, mask);; h = (h + 1) & mask) {
        const TSquare& e = FSquares[h];
        if (e.Head < 0)
            return nullptr;
        if (e.X == sx && e.Y == sy)
            return &e.Head;
    }
}

// The square must not be in the table yet. The head returned is -1, which also marks a free slot,
// so the caller has to store a list index there at once or the square is not found again.
int32_t* TVertexAVLTree::NewSquare(int64_t sx, int64_t sy) {
    if ((FSquareCount + 1) * 2 > FSquares.size()) {
        // The larger table is filled aside and then swapped in, so a failed allocation leaves the
        // old one as it was.
        std::vector<TSquare> bigger(std::max<size_t>(1024, FSquares.size() * 2), TSquare{0, 0, -1});
        const size_t mask = bigger.size() - 1;
        for (const TSquare& e : FSquares)
            if (e.Head >= 0) {
                size_t h = SquareSlot(e.X, e.Y, mask);
                while (bigger[h].Head >= 0)
                    h = (h + 1) & mask;
                bigger[h] = e;
            }
        FSquares.swap(bigger);
    }
    const size_t mask = FSquares.size() - 1;
    size_t h = SquareSlot(sx, sy, mask);
    while (FSquares[h].Head >= 0)
        h = (h + 1) & mask;
    FSquares[h] = {sx, sy, -1};
    ++FSquareCount;
    return &FSquares[h].Head;
}

// Returns 0 for no match, 1 for a single match in AVertex, and 2 when the squares cannot decide
// and the tree must. FTempVertex has to hold the point already, since Matches reads Y and Z from
// it.
int TVertexAVLTree::ListedMatch(double x, double y, double tol, TVertexItem*& AVertex,
                                TOwnSquare& AOwn) const {
    AOwn.Known = false;
    if (!(tol > 0) || !std::isfinite(tol))
        return 2;
    // X as the tree's range search compares it; Y widened by the rounding
    // of the difference that a match compares with the tolerance.
    const double st = x - tol, ed = x + tol;
    const double slack = 4 * std::numeric_limits<double>::epsilon() * (std::fabs(y) + tol);
    int64_t x0, x1, y0, y1, sx, sy;
    if (!SquareOf(x, y, sx, sy) || !SquareIndex(st, FSquareSide, x0) || !SquareIndex(ed, FSquareSide, x1) ||
        !SquareIndex(y - tol - slack, FSquareSide, y0) || !SquareIndex(y + tol + slack, FSquareSide, y1))
        return 2;
    // The side is four times the tolerance of the first vertex, so a range of two tolerances
    // touches at most two squares each way, give or take rounding. With side 0.04 and tolerance
    // 0.01, x = 0.055 needs square 1 only, x = 0.075 squares 1 and 2. A tolerance raised tenfold
    // since then would span about five squares and goes to the tree. The subtraction is done in
    // doubles because the integer difference could overflow.
    if (static_cast<double>(x1) - static_cast<double>(x0) > kMaxSquareSpan ||
        static_cast<double>(y1) - static_cast<double>(y0) > kMaxSquareSpan)
        return 2;
    // The point's own square lies in the range (the division keeps the
    // order of the values); its entry, or none, is handed back with it.
    AOwn = {true, sx, sy, nullptr};
    int found = 0;
    for (int64_t i = x0; i <= x1; ++i)
        for (int64_t j = y0; j <= y1; ++j) {
            const int32_t* head = FindSquare(i, j);
            if (i == sx && j == sy)
                AOwn.Head = head;
            for (int32_t k = head ? *head : -1; k >= 0; k = FListed[static_cast<size_t>(k)].Next) {
                const TListed& r = FListed[static_cast<size_t>(k)];
                if (!(st <= r.X && r.X <= ed) || !Matches(FTempVertex, *r.V, tol))
                    continue;
                // With several candidates the answer depends on the order in which the tree meets
                // its nodes, which the squares do not know.
                if (++found > 1)
                    return 2;
                AVertex = r.V;
            }
        }
    return found;
}

// Chains each listed vertex in front of its square's chain. A vertex whose square number is out of
// range sends the whole index to the tree, so callers must look at FTreeMode again afterwards.
void TVertexAVLTree::BuildSquares() {
    FSquares.clear();
    FSquareCount = 0;
    for (size_t i = 0; i < FListed.size(); ++i) {
        TListed& r = FListed[i];
        int64_t sx = 0, sy = 0;
        if (!SquareOf(r.X, r.V->Vertex.y, sx, sy)) {
            BuildTree();
            return;
        }
        const int32_t* found = FindSquare(sx, sy);
        int32_t* head = found ? const_cast<int32_t*>(found) : NewSquare(sx, sy);
        r.Next = *head;
        *head = static_cast<int32_t>(i);
    }
    FSquaresPending = false;
}

// Appends the vertices made to ANew and sets ALast to the vertex of the last point, new or
// matched, or to null when there are no points. The bulk path sorts the points by square, marks
// those that may have a partner, and runs only these through a search.
void TVertexAVLTree::AddVertices(const TPointX* P, size_t n, std::vector<TVertexItem*>& ANew,
                                 TVertexItem*& ALast) {
    ALast = nullptr;
    ANew.reserve(ANew.size() + n);
    const double tol = VertexTolerance();
    bool bulk = !FTreeMode && FItemCount == 0 && n > 1 && tol > 0 && std::isfinite(tol) &&
                n < static_cast<size_t>(std::numeric_limits<int32_t>::max());
    // The plan extent, every coordinate finite.
    double big = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (bulk) {
        x0 = x1 = P[0].dX;
        y0 = y1 = P[0].dY;
    }
    for (size_t i = 0; bulk && i < n; ++i) {
        const double x = P[i].dX, y = P[i].dY;
        bulk = std::isfinite(x) && std::isfinite(y);
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    big = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    // Squares of four tolerances a side from the extent's corner, numbered
    // in 32 bits each way (the index's own squares, from the tolerance the
    // first vertex sets, are made later).
    const double side = 4 * tol, inv = 1 / side;
    constexpr double kSpan = double(int64_t(1) << 31);
    // Fewer than 2^31 squares each way leave room for the steps to column + 1 and row + 1 below:
    // key + 1 can never carry from the row into the column.
    bulk = bulk && big <= 1e15 && (x1 - x0) * inv < kSpan && (y1 - y0) * inv < kSpan;
    tinsort::TKeyList k;
    if (bulk) {
        k.resize(n);
        for (size_t i = 0; i < n; ++i)
            k[i] = {static_cast<uint64_t>((P[i].dX - x0) * inv) << 32 |
                        static_cast<uint64_t>((P[i].dY - y0) * inv),
                    static_cast<uint32_t>(i)};
    }
    // One by one, for an index already in use or points that the keys cannot hold.
    if (!bulk) {
        for (size_t i = 0; i < n; ++i) {
            TVertexItem* v = nullptr;
            if (AddVertex(P[i].dX, P[i].dY, P[i].dZ, v))
                ANew.push_back(v);
            ALast = v;
        }
        return;
    }
    tinsort::SortByKey(k);
    // Points that another may match: within the tolerance in plan, widened
    // by the rounding of the index's range and differences. A match lies in
    // the point's square or one beside it; each pair of squares is looked at
    // once (the square itself, the next up, the three of the next column).
    // A square crowded with points leaves them all to the search.
    const double reach = tol + 8 * std::numeric_limits<double>::epsilon() * (big + tol);
    std::vector<uint8_t> near(n, 0);
    // Only marks both points as needing a search; whether they really match is decided later by
    // AddVertex.
    const auto pair = [&](uint32_t a, uint32_t b) {
        if (std::fabs(P[a].dX - P[b].dX) <= reach && std::fabs(P[a].dY - P[b].dY) <= reach)
            near[a] = near[b] = 1;
    };
    const auto against = [&](size_t a, size_t e, size_t g) {
        for (size_t q = a; q < e; ++q)
            pair(k[q].idx, k[g].idx);
    };
    constexpr size_t kCrowded = 64;
    size_t j = 0;
    for (size_t a = 0; a < n;) {
        const uint64_t key = k[a].key;
        size_t e = a + 1;
        while (e < n && k[e].key == key)
            ++e;
        // Comparing all pairs grows with the square of the count: 64 points already make 2016
        // pairs. The neighbouring squares are still compared below, so their points near a crowded
        // square get marked as well.
        if (e - a > kCrowded) {
            for (size_t q = a; q < e; ++q)
                near[k[q].idx] = 1;
        } else {
            for (size_t q = a; q < e; ++q)
                for (size_t r = q + 1; r < e; ++r)
                    pair(k[q].idx, k[r].idx);
        }
        for (size_t f = e; f < n && k[f].key == key + 1; ++f)
            against(a, e, f);
        const uint64_t col = key >> 32, row = key & 0xFFFFFFFFu;
        const uint64_t lo = (col + 1) << 32 | (row > 0 ? row - 1 : 0), hi = (col + 1) << 32 | (row + 1);
        // Keys come in ascending order, so lo never falls and j need not go back: one pass over
        // the keys serves all squares. In row 0 lo stays at row 0 instead of wrapping.
        while (j < n && k[j].key < lo)
            ++j;
        for (size_t g = j; g < n && k[g].key <= hi; ++g)
            against(a, e, g);
        a = e;
    }
    // The keys are done with: their room goes to the vertices made next.
    tinsort::TKeyList().swap(k);
    // A point without a mark has no partner within reach, so the marked points need to be searched
    // only among themselves. The vertices made by sub live on in FListed and ANew after sub is
    // gone.
    std::unique_ptr<TVertexAVLTree> sub;
    if (std::find(near.begin(), near.end(), uint8_t(1)) != near.end())
        sub = std::make_unique<TVertexAVLTree>();
    FSquareSide = side;
    FSquaresPending = true;
    FListed.reserve(n);
    // Points are taken in their input order, not in key order: the first of several matching
    // points becomes the vertex, and FListed keeps the arrival order that the stable sort relies
    // on.
    for (size_t i = 0; i < n; ++i) {
        TVertexItem* v = nullptr;
        bool made = true;
        if (near[i]) {
            made = sub->AddVertex(P[i].dX, P[i].dY, P[i].dZ, v);
        } else {
            v = new TVertexItem(P[i].dX, P[i].dY, P[i].dZ, 0);
        }
        if (made) {
            FListed.push_back({P[i].dX, v, -1});
            ANew.push_back(v);
            ++FItemCount;
        }
        ALast = v;
    }
}

// Feeds the listed vertices to the tree in their arrival order, so each node holds them as if they
// had been added there directly. FItemCount stays, as they were counted when listed.
void TVertexAVLTree::BuildTree() {
    FTreeMode = true;
    FSquaresPending = false;
    for (const TListed& r : FListed) {
        FKeys.push_back(r.X);
        TAVLTreeNode* node = nullptr;
        int32_t valueIdx = -1;
        bool addNode = false, addItem = false;
        Add(&FKeys.back(), r.V, node, valueIdx, addNode, addItem);
        // A new node goes on using the address of its key, so the key is withdrawn only when an
        // existing node took the vertex.
        if (!addNode)
            FKeys.pop_back();
    }
    FListed.clear();
    FListed.shrink_to_fit();
    FSquares.clear();
    FSquares.shrink_to_fit();
    FSquareCount = 0;
}

// Returns true with a new vertex, or false with the one already there. The squares are tried
// first; if they cannot decide, the index is turned into a tree and the same point is searched
// again in it.
bool TVertexAVLTree::AddVertex(double x, double y, double z, TVertexItem*& AVertex) {
    const double tol = VertexTolerance();
    FTempVertex.Vertex = {x, y, z};
    if (!FTreeMode) {
        if (FItemCount == 0)
            FSquareSide = 4 * tol;
        if (FSquaresPending)
            BuildSquares();
    }
    // Asked a second time because BuildSquares may just have changed over to the tree.
    if (!FTreeMode) {
        TVertexItem* match = nullptr;
        TOwnSquare own;
        const int n = ListedMatch(x, y, tol, match, own);
        if (n == 1) {
            AVertex = match;
            return false;
        }
        // Indices into FListed are 32-bit, so a full list also goes over to the tree.
        if (n == 0 && FListed.size() < static_cast<size_t>(std::numeric_limits<int32_t>::max()) &&
            own.Known) {
            auto v = std::make_unique<TVertexItem>(x, y, z, 0);
            FListed.push_back({x, v.get(), -1});
            try {
                int32_t* head = own.Head ? const_cast<int32_t*>(own.Head) : NewSquare(own.X, own.Y);
                FListed.back().Next = *head;
                *head = static_cast<int32_t>(FListed.size() - 1);
            } catch (...) {
                // Enlarging the table can throw; the entry must go, since the unique_ptr is about
                // to free the vertex it points to.
                FListed.pop_back();
                throw;
            }
            AVertex = v.release();
            ++FItemCount;
            return true;
        }
        BuildTree();
    }
    FTempList.clear();
    GetRange(x - tol, x + tol, FTempList);
    for (TAVLTreeNode* n : FTempList) {
        int32_t idx = -1;
        if (FindValue(n, &FTempVertex, idx)) {
            AVertex = static_cast<TVertexItem*>(n->GetItemList(idx));
            return false;
        }
    }
    auto v = std::make_unique<TVertexItem>(x, y, z, 0);
    FKeys.push_back(x);
    TAVLTreeNode* node = nullptr;
    int32_t valueIdx = -1;
    bool addNode = false, addItem = false;
    Add(&FKeys.back(), v.get(), node, valueIdx, addNode, addItem);
    if (!addNode)
        FKeys.pop_back();
    // When the tree refuses the item, this hands back the one it already holds, or null if it
    // names none.
    AVertex = node && valueIdx >= 0 ? static_cast<TVertexItem*>(node->GetItemList(valueIdx)) : nullptr;
    if (!addItem)
        return false; // the unique_ptr frees the refused vertex
    v.release();
    ++FItemCount;
    return true;
}

// The first height given replaces the vertex's own and marks it; later ones can only raise it. A
// vertex at 5 given 3, 7 and 4 goes to 3, then 7, and stays at 7. MakeVertexListFromTree
// overwrites the mark in Attr with an index, so these updates belong before it.
void TVertexAVLTree::UpdateKeepZ(TVertexItem* AVertex, double AZ) const {
    if (!AVertex || FKeepEdge != 1)
        return;
    if (AVertex->Attr == 1) {
        AVertex->Vertex.z = std::max(AVertex->Vertex.z, AZ);
    } else {
        AVertex->Vertex.z = AZ;
        AVertex->Attr = 1;
    }
}

// The list receives the vertex pointers themselves, not copies. AX and AY are filled only when
// both are given.
void TVertexAVLTree::MakeVertexListFromTree(TVertexList& AList, std::vector<double>* AX,
                                            std::vector<double>* AY) const {
    // The vertices go into the list as their order is known.
    AList.ForceSetCount(0);
    AList.Reserve(FItemCount);
    const auto byXY = [](const TVertexItem* a, const TVertexItem* b) {
        return a->Vertex.x < b->Vertex.x || (a->Vertex.x == b->Vertex.x && a->Vertex.y < b->Vertex.y);
    };
    if (FTreeMode) {
        std::vector<TVertexItem*> out;
        out.reserve(static_cast<size_t>(FItemCount));
        DumpNodes(
            TDumpNodes::dnInorder,
            [&](TAVLTreeNode* node, void*) {
                const size_t first = out.size();
                for (int32_t i = 0; i < node->Count(); ++i)
                    out.push_back(static_cast<TVertexItem*>(node->GetItemList(i)));
                // Only the items this node just added are sorted; the inorder walk has already put
                // the nodes in order of X.
                std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), byXY);
            },
            nullptr);
        for (TVertexItem* v : out)
            AList.AddItem(v);
    } else {
        // What the tree's walk gives: the nodes by their key, each node's
        // vertices in the order they came, sorted by X and Y. That is one
        // stable sort by (key, X, Y): a stable radix sort by the key (its
        // bits join -0 with 0, as the comparison does), then each run of one
        // key by X and Y. A NaN key has no place in the key order: a comparison
        // sort then.
        const size_t n = FListed.size();
        tinsort::TKeyList k;
        k.reserve(n);
        bool finite = true;
        for (size_t i = 0; i < n; ++i) {
            const double x = FListed[i].X;
            finite = finite && !std::isnan(x);
            k.push_back({OrderedBits(x), static_cast<uint32_t>(i)});
        }
        if (finite) {
            tinsort::SortByKey(k);
            tinsort::SortRunsOfEqualKeys(k, [&](const tinsort::TKeyIdx& a, const tinsort::TKeyIdx& b) {
                return byXY(FListed[a.idx].V, FListed[b.idx].V);
            });
            for (const tinsort::TKeyIdx& e : k)
                AList.AddItem(FListed[e.idx].V);
        } else {
            std::vector<uint32_t> order(n);
            for (size_t i = 0; i < n; ++i)
                order[i] = static_cast<uint32_t>(i);
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                const TListed &p = FListed[a], &q = FListed[b];
                if (p.X != q.X)
                    return p.X < q.X;
                return byXY(p.V, q.V);
            });
            for (uint32_t i : order)
                AList.AddItem(FListed[i].V);
        }
    }
    AList.ForceSetCount(AList.Count(), true);
    // Each vertex is met once more: its index, and its plan coordinates
    // where they are asked for. The records lie anywhere in memory: each is
    // asked for some ahead.
    const TVertexRow& items = AList.Items();
    const size_t count = items.size();
    if (AX && AY) {
        AX->resize(count);
        AY->resize(count);
    }
    for (size_t i = 0; i < count; ++i) {
        // The prefetch asks for write access because Attr is stored below. It is only a hint and
        // changes no result; the test keeps the look-ahead inside the array.
        if (i + 16 < count)
            __builtin_prefetch(&items[i + 16]->Vertex, 1);
        TVertexItem* v = items[i];
        v->Attr = static_cast<int>(i);
        if (AX && AY) {
            (*AX)[i] = v->Vertex.x;
            (*AY)[i] = v->Vertex.y;
        }
    }
}

// ---------------------------------------------------------------------------

void TAnsList::Add(double ALen, const TPointX& APnt, bool AFlg) {
    // Count is taken before the push, so Idx numbers the items in order of arrival. Sort falls
    // back on it for lengths less than 1e-6 apart.
    FList.push_back({Count(), ALen, APnt, AFlg});
}

void TAnsList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const TAnsItem& a, const TAnsItem& b) {
        if (std::fabs(a.len - b.len) < 1e-6)
            return a.Idx < b.Idx;
        return a.len < b.len;
    });
}

// Replaces the heights of items s to e from their neighbours outside that range. At either end of
// the list the one neighbour's height is copied; in between, heights run linearly with plan
// distance. If the range covers the whole list there is no neighbour and nothing changes.
void TAnsList::AdjustHeight(int s, int e) {
    const int n = Count();
    if (s <= 0 && e >= n - 1)
        return;
    auto& L = FList;
    auto at = [&L](int i) -> TAnsItem& { return L[static_cast<size_t>(i)]; };
    if (s <= 0) {
        for (int i = e; i >= 0; --i)
            at(i).Pnt.dZ = at(e + 1).Pnt.dZ;
        return;
    }
    if (e >= n - 1) {
        for (int i = s; i <= n - 1; ++i)
            at(i).Pnt.dZ = at(s - 1).Pnt.dZ;
        return;
    }
    // Running plan distances from item s - 1, so item i finds its own at i - s + 1. With steps 3,
    // 2 and 5 between heights 10 and 20, d is 0, 3, 5, 10 and the two inner items get 13 and 15.
    std::vector<double> d{0};
    for (int i = s; i <= e + 1; ++i)
        d.push_back(d.back() + std::hypot(at(i).Pnt.dX - at(i - 1).Pnt.dX, at(i).Pnt.dY - at(i - 1).Pnt.dY));
    const double D = d.back();
    const double z0 = at(s - 1).Pnt.dZ, z1 = at(e + 1).Pnt.dZ;
    // Where the stretch has no plan length the division is avoided and all items take the height
    // of item s.
    for (int i = s; i <= e; ++i)
        at(i).Pnt.dZ =
            std::fabs(D) < 1e-6 ? at(s).Pnt.dZ : z0 + (z1 - z0) * d[static_cast<size_t>(i - s + 1)] / D;
}

// ---------------------------------------------------------------------------

void TCircleTri::CalcCircumcircle(const TVertexList& AList) {
    const double eps = 1e-8, tol = VertexTolerance();
    const dVertex& A = AList[v[0]]->Vertex;
    const dVertex& B = AList[v[1]]->Vertex;
    const dVertex& C = AList[v[2]]->Vertex;
    Computed = true;
    // All three corners on one level have no circle; a radius of -1 records that. The assignment
    // resets the whole object, corner indices included, so Computed has to be set again.
    if (std::fabs(A.y - B.y) < eps && std::fabs(B.y - C.y) < eps) {
        *this = TCircleTri();
        Computed = true;
        r = -1;
        return;
    }
    if (std::fabs(B.y - A.y) < eps) {
        // The vertical bisector of AB gives cx at once, and the bisector of BC then gives cy. For
        // (0,0), (4,0), (0,3) cx is 2, cy 1.5 and the radius 2.5. C.y - B.y cannot be near zero
        // here, as that case has returned above.
        cx = (A.x + B.x) / 2;
        cy = -(C.x - B.x) / (C.y - B.y) * (cx - (B.x + C.x) / 2) + (B.y + C.y) / 2;
    } else if (std::fabs(C.y - B.y) < eps) {
        cx = (B.x + C.x) / 2;
        cy = -(B.x - A.x) / (B.y - A.y) * (cx - (A.x + B.x) / 2) + (A.y + B.y) / 2;
    } else {
        const double m1 = -(B.x - A.x) / (B.y - A.y), m2 = -(C.x - B.x) / (C.y - B.y);
        const double m1x = (A.x + B.x) / 2, m1y = (A.y + B.y) / 2, m2x = (B.x + C.x) / 2,
                     m2y = (B.y + C.y) / 2;
        // Equal slopes mean parallel bisectors, so the corners lie on one sloping line; the
        // centroid stands in as centre and avoids dividing by zero.
        if (m1 - m2 == 0) {
            cx = (A.x + B.x + C.x) / 3;
            cy = (A.y + B.y + C.y) / 3;
        } else {
            cx = (m1 * m1x - m2 * m2x + m2y - m1y) / (m1 - m2);
            cy = m1 * (cx - m1x) + m1y;
        }
    }
    r = std::hypot(B.x - cx, B.y - cy);
    // Squared radii widened and narrowed by the tolerance: 2.5 with tolerance 0.01 gives 6.3001
    // and 6.2001. Without the clamp a radius below the tolerance would turn negative and its
    // square positive again.
    const double ro = std::max(r + tol, 0.0), ri = std::max(r - tol, 0.0);
    rOut2 = ro * ro;
    rIn2 = ri * ri;
}

} // namespace kel
