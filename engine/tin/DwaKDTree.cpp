/*
 * Builds a balanced kd-tree over one to three axes and answers nearest, k-nearest and radius
 * queries on it. Build works level by level: the first FAxisCount levels sort their ranges and
 * number the entries along the axis, later levels only select medians by those numbers. Nodes sit
 * in one array, carry their own coordinates and link to children by relative offset, so the index
 * and coordinate buffers are dropped once the nodes exist and Relayout can reorder the array. The
 * searches start at FRoot, where -1 means an empty tree, and give results in ascending distance.
 */
#include "engine/tin/DwaKDTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/sys/KelError.h"

namespace kel {

namespace {

// Parts of the parallel sort: a power of two up to the physical core count
// (1 when it cannot be read).
int SortParts() {
    // Read once, on the first call. With 6 physical cores p goes 1, 2, 4 and stops, since 8
    // exceeds 6.
    static const int parts = [] {
        int cores = 0, logical = 0;
        if (!GetCpuCoreCounts(cores, logical) || cores < 1)
            return 1;
        int p = 1;
        while (p * 2 <= cores)
            p *= 2;
        return p;
    }();
    return parts;
}

// Sorts a[L..R] by ALess on APool: partition passes split the range into up
// to P parts, which are then sorted side by side. The result is the order of
// ALess (a strict total order), whatever the split.
template <class T, class Less> void ParallelSort(T* a, int L, int R, TThreadPool& APool, Less less) {
    const int n = R - L + 1;
    if (n <= 1)
        return;
    int P = std::min(SortParts(), APool.MaxWorkers() + 1);
    // Small inputs are not worth the passes: n = 3000 with P = 8 gives 375 per part, then 750 at P
    // = 4, and ends at P = 2, which takes the plain sort below.
    while (P > 2 && n / P < 1000)
        P /= 2;
    if (P <= 2) {
        std::sort(a + L, a + R + 1, less);
        return;
    }
    std::vector<std::pair<int, int>> items{{L, R}};
    std::mutex lock;
    for (int parts = 1; parts < P; parts *= 2) {
        std::vector<std::pair<int, int>> next;
        // The ranges in items do not overlap, so the tasks swap elements without a lock; only next
        // is shared.
        ParallelFor(static_cast<int64_t>(items.size()), 1, &APool, [&](int64_t k) {
            int l = items[static_cast<size_t>(k)].first, r = items[static_cast<size_t>(k)].second;
            // Median of three. After the three swaps a[l] <= a[m] <= a[r], so both ends stop the
            // scans below, which have no bounds check of their own.
            const int m = l + (r - l) / 2;
            if (less(a[m], a[l]))
                std::swap(a[m], a[l]);
            if (less(a[r], a[l]))
                std::swap(a[r], a[l]);
            if (less(a[r], a[m]))
                std::swap(a[r], a[m]);
            // A copy, because the swaps below can move the element at m.
            const T pivot = a[m];
            int i = l, j = r;
            while (i <= j) {
                while (less(a[i], pivot))
                    ++i;
                while (less(pivot, a[j]))
                    --j;
                // Also taken when i == j: both indices must still move past the pivot, or the
                // outer loop would not end.
                if (i <= j) {
                    std::swap(a[i], a[j]);
                    ++i;
                    --j;
                }
            }
            // Now l..j holds nothing above the pivot and i..r nothing below it; an element left
            // between j and i equals the pivot and is already in place. Ranges of one element are
            // dropped as sorted. The order in which tasks append to next varies, but the ranges
            // stay disjoint, so the result does not.
            std::lock_guard<std::mutex> g(lock);
            if (l < j)
                next.emplace_back(l, j);
            if (i < r)
                next.emplace_back(i, r);
        });
        items.swap(next);
    }
    ParallelFor(static_cast<int64_t>(items.size()), 1, &APool, [&](int64_t k) {
        std::sort(a + items[static_cast<size_t>(k)].first, a + items[static_cast<size_t>(k)].second + 1,
                  less);
    });
}

// Pos is the entry's absolute position in FIndices before the sort, used afterwards to fetch the
// whole entry.
struct TSortKey {
    double Key;
    int32_t Org;
    int32_t Pos;
};

// Equal coordinates are ordered by point index, so the serial and the parallel sort agree: with
// key 5.0 twice, point 3 comes before point 7. Key must not be NaN, which would compare false both
// ways.
inline bool KeyLess(const TSortKey& x, const TSortKey& y) {
    return x.Key < y.Key || (x.Key == y.Key && x.Org < y.Org);
}

} // namespace

// The offset counts from this node's own address, so it may only be followed on a node inside the
// tree's array, not on a copy. 0 means no child, since a node is never its own child.
const TDwaKDTree::TDwaKdNode* TDwaKDTree::TDwaKdNode::GetNext(int ASide) const {
    const int n = FNext[ASide & 1];
    return n == 0 ? nullptr : this + n;
}

// Keeps FList ascending by (distance, index) and free of repeated pairs. With FK = 2 and (1, 4),
// (3, 9) held, pushing (2, 6) leaves (1, 4), (2, 6). At equal distance the smaller index wins the
// last place. FK <= 0 sets no limit.
void TDwaKDTree::TKnnQueue::Push(double ADist, int AIdx) {
    const std::pair<double, int> item{ADist, AIdx};
    auto it = std::lower_bound(FList.begin(), FList.end(), item);
    if (it != FList.end() && *it == item)
        return;
    FList.insert(it, item);
    if (FK > 0 && Count() > FK)
        FList.resize(static_cast<size_t>(FK));
}

TDwaKDTree::TDwaKDTree(int AAxisCount, TThreadPool* APool) : FAxisCount(AAxisCount), FPool(APool) {}

void TDwaKDTree::Clear() {
    FNodes.clear();
    FNodes.shrink_to_fit();
    FRoot = -1;
}

// Sorts the entries ALeft..ARight along AAxis and stores each one's absolute position as its
// SortIdx for that axis. A deeper range on the same axis lies wholly inside one range numbered
// here, so its numbers stay distinct and comparable.
void TDwaKDTree::SortAndUpdateIdx(int ALeft, int ARight, int AAxis, bool AParallel) {
    const int n = ARight - ALeft + 1;
    std::vector<TSortKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TIndices& e = FIndices[static_cast<size_t>(ALeft + i)];
        double k = Coord(e.OrgIdx, AAxis);
        if (std::isnan(k))
            k = std::numeric_limits<double>::infinity(); // keeps the order total
        keys[static_cast<size_t>(i)] = {k, e.OrgIdx, ALeft + i};
    }
    // Without a pool given to the constructor, the current one is used.
    TThreadPool& pool = FPool ? *FPool : CurrentThreadPool();
    if (AParallel)
        ParallelSort(keys.data(), 0, n - 1, pool, KeyLess);
    else
        std::sort(keys.begin(), keys.end(), KeyLess);
    // Entries go through a second array because Pos refers to places that an in-place move would
    // overwrite.
    std::vector<TIndices> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        sorted[static_cast<size_t>(i)] = FIndices[static_cast<size_t>(keys[static_cast<size_t>(i)].Pos)];
        sorted[static_cast<size_t>(i)].SortIdx[AAxis] = ALeft + i;
    }
    std::copy(sorted.begin(), sorted.end(), FIndices.begin() + ALeft);
}

// Needs SortIdx[AAxis] already set by SortAndUpdateIdx over a range containing this one. It
// compares integers and takes linear time on average, where a full sort per level would cost more.
void TDwaKDTree::SelectBySortIdx(int ALeft, int AMid, int ARight, int AAxis) {
    // Positions numbered along AAxis are distinct, so the entry at AMid and
    // the sets on either side are those of a full sort.
    std::nth_element(
        FIndices.begin() + ALeft, FIndices.begin() + AMid, FIndices.begin() + ARight + 1,
        [AAxis](const TIndices& x, const TIndices& y) { return x.SortIdx[AAxis] < y.SortIdx[AAxis]; });
}

// The old tree is gone even when this throws or ACount is zero or less. A cancel is looked at once
// per level; the nodes made until then are kept, and searches see only those points.
void TDwaKDTree::Build(int ACount, const TDwaGetPoints& AGetPoints) {
    Clear();
    FCancelBuild.exchange(false); // a cancel from before this build has no effect
    if (ACount <= 0)
        return;
    if (FAxisCount < 1 || FAxisCount > 3)
        throw EKelError("Distance: FAxisCountがおかしい");
    // st and ed are both inclusive. Parent is a node position, -1 for the root, and Side the child
    // slot of that parent to fill.
    struct TRange {
        int32_t Parent, Side, Depth, st, ed;
    };
    try {
        FCoords.assign(static_cast<size_t>(ACount) * 3, 0.0);
        for (int i = 0; i < ACount; ++i) {
            const TPointX* p = AGetPoints(i);
            if (!p)
                throw EKelError("TDwaKDTree.Build: no point " + std::to_string(i));
            FCoords[static_cast<size_t>(i) * 3] = p->dX;
            FCoords[static_cast<size_t>(i) * 3 + 1] = p->dY;
            FCoords[static_cast<size_t>(i) * 3 + 2] = p->dZ;
        }
        FIndices.assign(static_cast<size_t>(ACount), TIndices());
        for (int i = 0; i < ACount; ++i)
            FIndices[static_cast<size_t>(i)].OrgIdx = i;
        FNodes.reserve(static_cast<size_t>(ACount));
        std::vector<TRange> cur{{-1, 0, 0, 0, ACount - 1}}, next;
        for (int level = 0;; ++level) {
            next.clear();
            if (cur.empty() || FCancelBuild.load())
                break;
            // Each axis comes up once in the first FAxisCount levels, so from then on the numbers
            // for the current axis exist.
            const bool numbering = level < FAxisCount;
            // A lone range is sorted in parallel within itself; several ranges are instead spread
            // over the pool, one task each.
            const bool single = cur.size() == 1;
            // Ranges of one level are disjoint parts of FIndices, so they can be reordered side by
            // side. Nodes are appended afterwards in a serial loop, which keeps their order fixed.
            ParallelFor(static_cast<int64_t>(cur.size()), 1, FPool, [&](int64_t k) {
                const TRange& r = cur[static_cast<size_t>(k)];
                const int axis = r.Depth % FAxisCount;
                if (numbering)
                    SortAndUpdateIdx(r.st, r.ed, axis, single);
                else
                    SelectBySortIdx(r.st, r.st + (r.ed - r.st) / 2, r.ed, axis);
            });
            for (const TRange& r : cur) {
                // The lower median: for st = 0, ed = 5 mid is 2, leaving 0..1 to the low child and
                // 3..5 to the high one.
                const int mid = r.st + (r.ed - r.st) / 2;
                TDwaKdNode node;
                node.FIdx = FIndices[static_cast<size_t>(mid)].OrgIdx;
                node.FAxis = r.Depth % FAxisCount;
                for (int a = 0; a < 3; ++a)
                    node.FCoord[a] = Coord(node.FIdx, a);
                const int32_t id = static_cast<int32_t>(FNodes.size());
                FNodes.push_back(node);
                if (r.Parent < 0)
                    FRoot = id;
                else
                    FNodes[static_cast<size_t>(r.Parent)].FNext[r.Side] = id - r.Parent;
                if (mid - 1 >= r.st)
                    next.push_back({id, 0, r.Depth + 1, r.st, mid - 1});
                if (r.ed >= mid + 1)
                    next.push_back({id, 1, r.Depth + 1, mid + 1, r.ed});
            }
            cur.swap(next);
        }
    } catch (...) {
        FIndices = {};
        FCoords = {};
        Clear();
        throw;
    }
    FIndices = {};
    FCoords = {};
    Relayout();
}

void TDwaKDTree::Relayout() {
    // Depth-first order: a node's low child follows it, so descents read
    // neighbouring memory.
    if (FRoot < 0)
        return;
    std::vector<TDwaKdNode> out;
    out.reserve(FNodes.size());
    struct TItem {
        int32_t Old, Parent, Side;
    };
    std::vector<TItem> stack{{FRoot, -1, 0}};
    while (!stack.empty()) {
        const TItem it = stack.back();
        stack.pop_back();
        const TDwaKdNode& n = FNodes[static_cast<size_t>(it.Old)];
        const int32_t id = static_cast<int32_t>(out.size());
        out.push_back(n);
        // The copied offsets belong to the old layout; each child writes its new one here when it
        // is popped.
        out.back().FNext[0] = out.back().FNext[1] = 0;
        if (it.Parent >= 0)
            out[static_cast<size_t>(it.Parent)].FNext[it.Side] = id - it.Parent;
        // The high child is pushed first so that the low one is popped next. If old node 0 has
        // children 1 and 2, and 1 has child 3, the new order is 0, 1, 3, 2 and the root's high
        // offset grows from 2 to 3.
        if (n.FNext[1] != 0)
            stack.push_back({it.Old + n.FNext[1], id, 1});
        if (n.FNext[0] != 0)
            stack.push_back({it.Old + n.FNext[0], id, 0});
    }
    FNodes.swap(out);
    FRoot = 0;
}

double TDwaKDTree::Distance(const double* q, const double* p) const {
    switch (FAxisCount) {
    case 1:
        return std::fabs(q[0] - p[0]);
    case 2:
        return std::hypot(q[0] - p[0], q[1] - p[1]);
    case 3: {
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    default:
        throw EKelError("Distance: FAxisCountがおかしい");
    }
}

namespace {

// The walks compare keys that order points as their distances do: squared
// distances for one and three axes (whose square roots give Distance's
// values bit for bit), the plane distance itself for two.
template <int AX> inline double Key(const double* q, const double* p) {
    if (AX == 2)
        return std::hypot(q[0] - p[0], q[1] - p[1]);
    double s = 0;
    for (int a = 0; a < AX; ++a) {
        const double d = q[a] - p[a];
        s += d * d;
    }
    return s;
}
// Brings the distance to the splitting plane into the unit of Key: a diff of -3 gives 3 for two
// axes and 9 for one or three.
template <int AX> inline double PruneKey(double diff) {
    return AX == 2 ? std::fabs(diff) : diff * diff;
}
template <int AX> inline double KeyToDist(double k) {
    return AX == 2 ? k : std::sqrt(k);
}

} // namespace

template <int AX> void TDwaKDTree::NnRec(int ANode, const double* q, double& ABest2, int& ABestIdx) const {
    const TDwaKdNode& n = FNodes[static_cast<size_t>(ANode)];
    const double d2 = Key<AX>(q, n.FCoord);
    if (d2 < ABest2) {
        ABest2 = d2;
        // Stores the node's position, not the point index, so that NnSearch can read the
        // coordinates again.
        ABestIdx = static_cast<int>(&n - FNodes.data());
    }
    const double diff = q[n.FAxis] - n.FCoord[n.FAxis];
    // A query exactly on the plane goes to the high side first. Points with the same coordinate
    // may lie on either side, because the split breaks ties by index.
    const int nearSide = diff >= 0 ? 1 : 0;
    if (n.FNext[nearSide] != 0)
        NnRec<AX>(ANode + n.FNext[nearSide], q, ABest2, ABestIdx);
    // Tested after the near side, when the best key is as small as it can get. Nothing beyond the
    // plane is closer than diff: with three axes, best key 4 and diff 3, 4 > 9 fails and the side
    // is skipped.
    if (n.FNext[1 - nearSide] != 0 && ABest2 > PruneKey<AX>(diff))
        NnRec<AX>(ANode + n.FNext[1 - nearSide], q, ABest2, ABestIdx);
}

void TDwaKDTree::NnSearch(const TPointX& AQuery, TResults& ARes) const {
    ARes.clear();
    if (FRoot < 0)
        return;
    const double q[3] = {AQuery.dX, AQuery.dY, AQuery.dZ};
    double best2 = std::numeric_limits<double>::infinity();
    int bestNode = -1;
    switch (FAxisCount) {
    case 1:
        NnRec<1>(FRoot, q, best2, bestNode);
        break;
    case 2:
        NnRec<2>(FRoot, q, best2, bestNode);
        break;
    case 3:
        NnRec<3>(FRoot, q, best2, bestNode);
        break;
    default:
        throw EKelError("Distance: FAxisCountがおかしい");
    }
    // Still -1 when no key was below infinity, as with a NaN query; the result is then empty. The
    // distance is computed anew because best2 may be a square.
    if (bestNode >= 0) {
        const TDwaKdNode& n = FNodes[static_cast<size_t>(bestNode)];
        ARes.push_back({n.FIdx, Distance(q, n.FCoord)});
    }
}

template <int AX> void TDwaKDTree::KnnRec(int ANode, const double* q, TKnnQueue& AQueue) const {
    const TDwaKdNode& n = FNodes[static_cast<size_t>(ANode)];
    const double d2 = Key<AX>(q, n.FCoord);
    // Count is tested first, so Last is not asked of an empty queue; K is positive here, as
    // KnnSearch sends k <= 0 to AllRec. Equal keys are passed on and Push decides by index.
    if (AQueue.Count() < AQueue.K() || d2 <= AQueue.Last().first)
        AQueue.Push(d2, n.FIdx);
    const double diff = q[n.FAxis] - n.FCoord[n.FAxis];
    const int nearSide = diff >= 0 ? 1 : 0;
    if (n.FNext[nearSide] != 0)
        KnnRec<AX>(ANode + n.FNext[nearSide], q, AQueue);
    if (n.FNext[1 - nearSide] == 0)
        return;
    // Pruning starts only once the queue is full, so a k above the point count visits the whole
    // tree.
    if (AQueue.Count() >= AQueue.K() && AQueue.Last().first <= PruneKey<AX>(diff))
        return;
    KnnRec<AX>(ANode + n.FNext[1 - nearSide], q, AQueue);
}

// The unbounded walk: every visited point is kept, the far side is pruned
// against the farthest point found so far.
void TDwaKDTree::AllRec(int ANode, const double* q, std::vector<std::pair<double, int>>& AOut,
                        double& AFar) const {
    const TDwaKdNode& n = FNodes[static_cast<size_t>(ANode)];
    const double d = Distance(q, n.FCoord);
    AOut.emplace_back(d, n.FIdx);
    AFar = std::max(AFar, d);
    const double diff = q[n.FAxis] - n.FCoord[n.FAxis];
    const int nearSide = diff >= 0 ? 1 : 0;
    if (n.FNext[nearSide] != 0)
        AllRec(ANode + n.FNext[nearSide], q, AOut, AFar);
    // Written as a negation so that a NaN diff still descends.
    if (n.FNext[1 - nearSide] != 0 && !(AFar <= std::fabs(diff)))
        AllRec(ANode + n.FNext[1 - nearSide], q, AOut, AFar);
}

void TDwaKDTree::KnnSearch(const TPointX& AQuery, int k, TResults& ARes) const {
    ARes.clear();
    if (FRoot < 0)
        return;
    const double q[3] = {AQuery.dX, AQuery.dY, AQuery.dZ};
    if (k <= 0) {
        std::vector<std::pair<double, int>> all;
        // Below any distance, so the first node visited sets it.
        double far = -1;
        AllRec(FRoot, q, all, far);
        std::sort(all.begin(), all.end());
        ARes.reserve(all.size());
        for (const auto& p : all)
            ARes.push_back({p.second, p.first});
        return;
    }
    TKnnQueue queue(k);
    switch (FAxisCount) {
    case 1:
        KnnRec<1>(FRoot, q, queue);
        break;
    case 2:
        KnnRec<2>(FRoot, q, queue);
        break;
    case 3:
        KnnRec<3>(FRoot, q, queue);
        break;
    default:
        throw EKelError("Distance: FAxisCountがおかしい");
    }
    ARes.reserve(static_cast<size_t>(queue.Count()));
    for (int i = 0; i < queue.Count(); ++i) {
        const double k2 = queue.GetItems(i).first;
        // One axis shares the three-axis form, as both keys are squares; the two-axis key is
        // already the distance.
        ARes.push_back({queue.GetItems(i).second, FAxisCount == 2 ? KeyToDist<2>(k2) : KeyToDist<3>(k2)});
    }
}

void TDwaKDTree::RadiusRec(int ANode, const double* q, double ARadius,
                           std::vector<std::pair<double, int>>& AOut) const {
    const TDwaKdNode& n = FNodes[static_cast<size_t>(ANode)];
    const double d = Distance(q, n.FCoord);
    // Strict, so a point exactly at the radius is left out and a radius of zero finds nothing.
    if (ARadius > d)
        AOut.emplace_back(d, n.FIdx);
    const double diff = q[n.FAxis] - n.FCoord[n.FAxis];
    const int nearSide = diff >= 0 ? 1 : 0;
    if (n.FNext[nearSide] != 0)
        RadiusRec(ANode + n.FNext[nearSide], q, ARadius, AOut);
    // Strict here too: points beyond the plane are at least diff away, so none can qualify when
    // diff equals the radius.
    if (n.FNext[1 - nearSide] != 0 && ARadius > std::fabs(diff))
        RadiusRec(ANode + n.FNext[1 - nearSide], q, ARadius, AOut);
}

void TDwaKDTree::RadiusSearch(const TPointX& AQuery, double ARadius, TResults& ARes) const {
    ARes.clear();
    if (FRoot < 0)
        return;
    const double q[3] = {AQuery.dX, AQuery.dY, AQuery.dZ};
    // Each point is met once, so sorting the hits gives the queue's order.
    std::vector<std::pair<double, int>> hits;
    RadiusRec(FRoot, q, ARadius, hits);
    std::sort(hits.begin(), hits.end());
    ARes.reserve(hits.size());
    for (const auto& p : hits)
        ARes.push_back({p.second, p.first});
}

// Compares a node with its two direct children along its own axis, and only where both exist.
// Equal coordinates are allowed on both sides, matching the split by index. An empty tree passes.
void TDwaKDTree::Validate() const {
    if (FRoot < 0)
        return;
    std::vector<int> stack{FRoot};
    while (!stack.empty()) {
        const int id = stack.back();
        const TDwaKdNode& n = FNodes[static_cast<size_t>(id)];
        stack.pop_back();
        if (n.FNext[0] != 0 && n.FNext[1] != 0) {
            const int a = n.FAxis;
            const double lo = FNodes[static_cast<size_t>(id + n.FNext[0])].FCoord[a];
            const double hi = FNodes[static_cast<size_t>(id + n.FNext[1])].FCoord[a];
            if (lo > n.FCoord[a] || n.FCoord[a] > hi)
                throw EKelError("構造NG");
        }
        for (int s = 0; s < 2; ++s)
            if (n.FNext[s] != 0)
                stack.push_back(id + n.FNext[s]);
    }
}

} // namespace kel
