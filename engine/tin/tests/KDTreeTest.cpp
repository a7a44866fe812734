/*
 * Checks a kd-tree's nearest, k-nearest and radius searches against a sort of all the points, and
 * its shape, validation, cancelling and error handling against small prepared sets. GridPoints
 * makes repeating coordinates, Brute turns them into a reference list of distance and index pairs,
 * and the parameterised test compares the two for one, two and three axes. The trees ask for their
 * points through a callback from index to address, so the vectors behind it are filled before
 * Build and not resized afterwards. A search needs a finished Build to find anything; an empty or
 * cancelled one gives empty results.
 */
#include "engine/tin/DwaKDTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/sys/KelError.h"

namespace kel {
namespace {

using TRes = TDwaKDTree::TResults;

// The packed result's distance by value (no reference to a packed field).
double DistOf(const TDwaKDTree::TResult& r) {
    return r.Dist;
}

// The tests compare these distances with the tree's by exact equality, so the formula for each
// axis count matters as well as the value: hypot and the root of a sum of squares can differ in
// the last bit.
double Dist(int axes, const TPointX& a, const TPointX& b) {
    if (axes == 1)
        return std::fabs(a.dX - b.dX);
    if (axes == 2)
        return std::hypot(a.dX - b.dX, a.dY - b.dY);
    const double dx = a.dX - b.dX, dy = a.dY - b.dY, dz = a.dZ - b.dZ;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Random points on a coarse grid, so that many coordinates and distances repeat.
std::vector<TPointX> GridPoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    // Both ends are included, so an axis has ten different values and three axes give at most 1000
    // different points. A set of 1200 must therefore hold exact duplicates.
    std::uniform_int_distribution<int> d(0, 9);
    std::vector<TPointX> p;
    // The order in which the three draws are evaluated is left open by the language, so a seed may
    // give other points with another compiler. No test may count on particular coordinates from
    // here.
    for (int i = 0; i < n; ++i)
        p.emplace_back(d(rng), d(rng), d(rng));
    return p;
}

// Pairs sort by distance first and by index second, which is the order the tree promises for equal
// distances. The first k pairs are thus the reference for a k-nearest search.
std::vector<std::pair<double, int>> Brute(int axes, const std::vector<TPointX>& pts, const TPointX& q) {
    std::vector<std::pair<double, int>> all;
    for (int i = 0; i < static_cast<int>(pts.size()); ++i)
        all.emplace_back(Dist(axes, q, pts[static_cast<size_t>(i)]), i);
    std::sort(all.begin(), all.end());
    return all;
}

class KDTreeAxes : public ::testing::TestWithParam<int> {};

TEST_P(KDTreeAxes, QueriesMatchBruteForce) {
    const int axes = GetParam();
    // Declared before the trees that get its address, so it is destroyed after them.
    TThreadPool pool(3);
    for (unsigned seed : {1u, 2u, 3u}) {
        // Seed 1 gives a single point, seeds 2 and 3 give 800 and 1200.
        const auto pts = GridPoints(seed == 1 ? 1 : 400 * static_cast<int>(seed), seed);
        TDwaKDTree tree(axes, &pool);
        tree.Build(static_cast<int>(pts.size()), [&](int i) { return &pts[static_cast<size_t>(i)]; });
        ASSERT_EQ(tree.NodeCount(), static_cast<int>(pts.size()));
        tree.Validate();
        std::mt19937 rng(seed + 100);
        // The range reaches past the grid's 0 to 9 on both sides, so some queries lie outside all
        // points.
        std::uniform_real_distribution<double> u(-1, 10);
        for (int t = 0; t < 60; ++t) {
            // Every fifth query is a stored point, whose nearest distance must be exactly 0. The
            // remainder keeps the index valid for the one-point set, where it is always 0.
            const TPointX q =
                t % 5 == 0 ? pts[static_cast<size_t>(t) % pts.size()] : TPointX(u(rng), u(rng), u(rng));
            const auto ref = Brute(axes, pts, q);
            TRes r;
            tree.NnSearch(q, r);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(DistOf(r[0]), ref[0].first);
            if (t % 5 == 0) {
                EXPECT_EQ(DistOf(r[0]), 0.0);
            }

            // The last k is larger than the set: 805 asked of 800 points must give 800 results,
            // not an error or padding.
            for (int k : {1, 8, static_cast<int>(pts.size()) + 5}) {
                tree.KnnSearch(q, k, r);
                const size_t want = std::min(static_cast<size_t>(k), pts.size());
                ASSERT_EQ(r.size(), want);
                for (size_t i = 0; i < want; ++i)
                    EXPECT_EQ(DistOf(r[i]), ref[i].first);
                // Nearest first, equal distances by index.
                for (size_t i = 1; i < want; ++i)
                    EXPECT_TRUE(DistOf(r[i - 1]) < DistOf(r[i]) ||
                                (DistOf(r[i - 1]) == DistOf(r[i]) && r[i - 1].Idx < r[i].Idx));
                // Indices are compared only when all points are returned. With a smaller k,
                // several points may tie at the last distance and the search may keep any of them,
                // so there the distances alone are fixed.
                if (k > static_cast<int>(pts.size())) {
                    for (size_t i = 0; i < want; ++i)
                        EXPECT_EQ(r[i].Idx, ref[i].second);
                }
            }
            for (double radius : {0.0, 1.0, 2.5}) {
                tree.RadiusSearch(q, radius, r);
                size_t n = 0;
                // The radius itself is excluded. Radius 0 finds nothing even when the query is a
                // stored point, and radius 1 leaves out a grid neighbour exactly 1 away.
                while (n < ref.size() && ref[n].first < radius)
                    ++n;
                ASSERT_EQ(r.size(), n) << radius;
                for (size_t i = 0; i < n; ++i) {
                    EXPECT_EQ(r[i].Idx, ref[i].second);
                    EXPECT_EQ(DistOf(r[i]), ref[i].first);
                }
            }
            // k <= 0 keeps every visited point: a superset of the nearest,
            // sorted, without repeats.
            tree.KnnSearch(q, 0, r);
            ASSERT_FALSE(r.empty());
            EXPECT_EQ(DistOf(r[0]), ref[0].first);
            for (size_t i = 1; i < r.size(); ++i)
                EXPECT_TRUE(DistOf(r[i - 1]) < DistOf(r[i]) ||
                            (DistOf(r[i - 1]) == DistOf(r[i]) && r[i - 1].Idx < r[i].Idx));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, KDTreeAxes, ::testing::Values(1, 2, 3));

TEST(KDTree, SplitIsLowerMedianWithTiesByIndex) {
    // Five points with equal X: the order is by index, the root is index 2.
    std::vector<TPointX> pts(5, TPointX(1, 1, 1));
    TDwaKDTree tree(1);
    tree.Build(5, [&](int i) { return &pts[static_cast<size_t>(i)]; });
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_EQ(tree.Root()->Idx(), 2);
    // The low side holds indices 0 and 1, the high side 3 and 4; the lower median of two is the
    // first, hence 0 and 3.
    EXPECT_EQ(tree.Root()->GetNext(0)->Idx(), 0);
    EXPECT_EQ(tree.Root()->GetNext(1)->Idx(), 3);
    // Four points: lower median of positions 0..3 is position 1.
    std::vector<TPointX> four = {{3, 0}, {0, 0}, {2, 0}, {1, 0}};
    // Sorted by X the indices run 1, 3, 2, 0. Position 1 is index 3, the low side is index 1
    // alone, and the high side 2, 0 splits at 2 with 0 as its high child.
    tree.Build(4, [&](int i) { return &four[static_cast<size_t>(i)]; });
    EXPECT_EQ(tree.Root()->Idx(), 3);
    EXPECT_EQ(tree.Root()->Axis(), 0);
    EXPECT_EQ(tree.Root()->GetNext(0)->Idx(), 1);
    EXPECT_EQ(tree.Root()->GetNext(1)->Idx(), 2);
    EXPECT_EQ(tree.Root()->GetNext(1)->GetNext(1)->Idx(), 0);
}

TEST(KDTree, EmptyAndSinglePoint) {
    TDwaKDTree tree(3);
    tree.CancelBuild(); // before a build: no effect
    // The result list starts with a leftover entry, so the first empty result shows that a search
    // clears what it is given.
    TRes r{{1, 1.0}};
    tree.Build(0, [](int) -> const TPointX* { return nullptr; });
    EXPECT_EQ(tree.Root(), nullptr);
    tree.NnSearch(TPointX(0, 0, 0), r);
    EXPECT_TRUE(r.empty());
    tree.KnnSearch(TPointX(0, 0, 0), 3, r);
    EXPECT_TRUE(r.empty());
    tree.RadiusSearch(TPointX(0, 0, 0), 5, r);
    EXPECT_TRUE(r.empty());
    const TPointX p(3, 4, 0);
    tree.Build(1, [&](int) { return &p; });
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_EQ(tree.Root()->GetNext(0), nullptr);
    EXPECT_EQ(tree.Root()->GetNext(1), nullptr);
    tree.NnSearch(TPointX(0, 0, 0), r);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Idx, 0);
    EXPECT_DOUBLE_EQ(DistOf(r[0]), 5.0);
    tree.Clear();
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(KDTree, ValidateReadsEachNodesOwnAxis) {
    // Enough points for nodes splitting on Z; breaking a Z split must be found.
    const auto pts = GridPoints(300, 9);
    TDwaKDTree tree(3);
    tree.Build(300, [&](int i) { return &pts[static_cast<size_t>(i)]; });
    tree.Validate();
    const auto* root = tree.Root();
    const auto* z = root->GetNext(0)->GetNext(0); // depth 2: axis 2
    ASSERT_EQ(z->Axis(), 2);
    ASSERT_TRUE(z->GetNext(0) && z->GetNext(1));
    // The difference is the node's index for TestSetCoord only because the root is the first node
    // of that store.
    const int zi = static_cast<int>(z - root); // nodes lie in one store
    const double oldZ = z->Coord()[2];
    // One more than the high child's Z breaks the rule that nothing on the high side sorts before
    // the node.
    tree.TestSetCoord(zi, 2, z->GetNext(1)->Coord()[2] + 1); // above its high child
    // Caught by hand instead of with EXPECT_THROW, so that the message can be compared too.
    try {
        tree.Validate();
        ADD_FAILURE() << "broken Z split not found";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "構造NG");
    }
    // With the old value back the tree must pass again, which ties the failure to this one
    // coordinate.
    tree.TestSetCoord(zi, 2, oldZ);
    tree.Validate();
}

TEST(KDTree, CancelStopsTheBuildQuietly) {
    const auto pts = GridPoints(100, 4);
    TDwaKDTree tree(2);
    // Asked while the points are read: the build ends before the first level.
    tree.Build(100, [&](int i) {
        // The request has to come from inside the callback, once Build is running: a request made
        // before a build has no effect on it.
        if (i == 99)
            tree.CancelBuild();
        return &pts[static_cast<size_t>(i)];
    });
    EXPECT_EQ(tree.Root(), nullptr);
    TDwaKDTree::TResults r;
    tree.NnSearch(TPointX(0, 0), r);
    EXPECT_TRUE(r.empty());
    // The next build starts afresh.
    tree.Build(100, [&](int i) { return &pts[static_cast<size_t>(i)]; });
    EXPECT_EQ(tree.NodeCount(), 100);
}

TEST(KDTree, BadAxisCountAndSourceErrors) {
    const TPointX p(0, 0, 0);
    // The constructor accepts four axes; the count is refused by Build.
    TDwaKDTree bad(4);
    EXPECT_THROW(bad.Build(1, [&](int) { return &p; }), EKelError);
    EXPECT_EQ(bad.Root(), nullptr);
    TDwaKDTree tree(2);
    tree.Build(1, [&](int) { return &p; });
    // The tree already holds one good point. When the source throws at the third point, the error
    // must come through with its own type and the former tree must be gone as well, not half
    // replaced.
    EXPECT_THROW(tree.Build(3,
                            [&](int i) -> const TPointX* {
                                if (i == 2)
                                    throw EReadError("source");
                                return &p;
                            }),
                 EReadError);
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(KDTree, PoolSizeDoesNotChangeTheTree) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<TPointX> pts;
    // Rounding X down leaves about 100 values for 20000 points, some 200 points to each. Many
    // splits on X then depend on the tie rule, where a result that varied with thread timing would
    // show.
    for (int i = 0; i < 20000; ++i)
        pts.emplace_back(std::floor(u(rng)), u(rng), u(rng));
    TThreadPool none(0), many(6);
    TDwaKDTree a(3, &none), b(3, &many);
    a.Build(20000, [&](int i) { return &pts[static_cast<size_t>(i)]; });
    b.Build(20000, [&](int i) { return &pts[static_cast<size_t>(i)]; });
    ASSERT_EQ(a.NodeCount(), b.NodeCount());
    // Both trees are walked in step with two stacks that are pushed and popped alike. Null
    // children are pushed too, so the shapes are compared and not just the indices.
    std::vector<const TDwaKDTree::TDwaKdNode*> sa{a.Root()}, sb{b.Root()};
    while (!sa.empty()) {
        const auto* x = sa.back();
        const auto* y = sb.back();
        sa.pop_back();
        sb.pop_back();
        // Stops the test when only one side is null, before y is read below.
        ASSERT_EQ(x == nullptr, y == nullptr);
        if (!x)
            continue;
        ASSERT_EQ(x->Idx(), y->Idx());
        for (int s = 0; s < 2; ++s) {
            sa.push_back(x->GetNext(s));
            sb.push_back(y->GetNext(s));
        }
    }
}

} // namespace
} // namespace kel
