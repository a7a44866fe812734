#include "core/base/AVLTree.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>

namespace kel {
namespace {

// IDs point to Doubles compared by value.
class TDoubleTree : public TAVLTree {
public:
    int32_t Compare(void* a, void* b) const override {
        double x = *static_cast<double*>(a), y = *static_cast<double*>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    void FreeNode(TAVLTreeNode*) override { ++freedNodes; }
    void FreeNodeValue(TAVLTreeNode*, int32_t) override { ++freedValues; }
    ~TDoubleTree() override { Clear(); }
    int freedNodes = 0, freedValues = 0;
};

// Many values per node, equal when the pointers are equal.
class TMultiTree : public TDoubleTree {
public:
    bool IsMultiValue() const override { return true; }
    bool FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const override {
        for (int32_t i = 0; i < node->Count(); ++i)
            if (node->GetItemList(i) == value) {
                idx = i;
                return true;
            }
        idx = -1;
        return false;
    }
};

struct Keys {
    explicit Keys(size_t n) : v(n) {
        for (size_t i = 0; i < n; ++i)
            v[i] = static_cast<double>(i + 1);
    }
    double* operator[](size_t i) { return &v[i]; }
    std::vector<double> v;
};

void AddKey(TAVLTree& t, double* key, void* value = nullptr) {
    TAVLTreeNode* node;
    int32_t idx;
    bool addNode, addItem;
    t.Add(key, value ? value : key, node, idx, addNode, addItem);
}

std::vector<double> InorderKeys(const TAVLTree& t) {
    std::vector<double> out;
    t.DumpNodes(
        TDumpNodes::dnInorder, [&](TAVLTreeNode* n, void*) { out.push_back(*static_cast<double*>(n->ID())); },
        nullptr);
    return out;
}

TEST(AVLTreeTest, AscendingInsertKeepsTheTreeBalanced) {
    Keys k(1000);
    TDoubleTree t;
    for (size_t i = 0; i < 1000; ++i) {
        AddKey(t, k[i]);
        ASSERT_TRUE(t.CheckBalance()) << i;
    }
    EXPECT_EQ(t.Count(), 1000);
    // A complete tree of 1000 nodes has 10 levels; AVL insertion in order reaches it.
    EXPECT_EQ(t.GetTreeHeight(), 10);
    EXPECT_EQ(InorderKeys(t), k.v);
}

TEST(AVLTreeTest, RandomInsertAndDeleteStayBalancedAndOrdered) {
    Keys k(2000);
    std::vector<size_t> order(2000);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 rng(42);
    std::shuffle(order.begin(), order.end(), rng);
    TDoubleTree t;
    std::set<double> model;
    for (size_t i : order) {
        AddKey(t, k[i]);
        model.insert(*k[i]);
    }
    ASSERT_TRUE(t.CheckBalance());
    // Height bound of an AVL tree: < 1.45 log2(n + 2).
    EXPECT_LT(t.GetTreeHeight(), 1.45 * std::log2(2002.0));
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t j = 0; j < 1500; ++j) {
        t.Delete(k[order[j]]);
        model.erase(*k[order[j]]);
        ASSERT_TRUE(t.CheckBalance()) << j;
        ASSERT_EQ(t.Count(), static_cast<int32_t>(model.size()));
    }
    EXPECT_EQ(InorderKeys(t), std::vector<double>(model.begin(), model.end()));
    for (size_t j = 0; j < 1500; ++j)
        EXPECT_EQ(t.Get(k[order[j]]), nullptr);
    EXPECT_NE(t.Get(k[order[1600]]), nullptr);
}

TEST(AVLTreeTest, SingleValueTreeKeepsTheFirstValue) {
    double key = 5, same = 5;
    int v1 = 1, v2 = 2;
    TDoubleTree t;
    TAVLTreeNode* node;
    int32_t idx;
    bool addNode, addItem;
    t.Add(&key, &v1, node, idx, addNode, addItem);
    EXPECT_TRUE(addNode);
    EXPECT_TRUE(addItem);
    EXPECT_EQ(idx, 0);
    t.Add(&same, &v2, node, idx, addNode, addItem);
    EXPECT_FALSE(addNode);
    EXPECT_FALSE(addItem);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(node->Count(), 1);
    EXPECT_EQ(node->GetItemList(0), &v1);
    EXPECT_EQ(t.Count(), 1);
}

TEST(AVLTreeTest, MultiValueNodes) {
    double key = 5;
    int v1 = 1, v2 = 2;
    TMultiTree t;
    TAVLTreeNode* node;
    int32_t idx;
    bool addNode, addItem;
    t.Add(&key, &v1, node, idx, addNode, addItem);
    t.Add(&key, &v2, node, idx, addNode, addItem);
    EXPECT_FALSE(addNode);
    EXPECT_TRUE(addItem);
    EXPECT_EQ(idx, 1);
    t.Add(&key, &v2, node, idx, addNode, addItem);
    EXPECT_FALSE(addItem);
    EXPECT_EQ(idx, 1);

    t.Delete(&key, &v1);
    EXPECT_EQ(t.Count(), 1);
    ASSERT_NE(t.Get(&key), nullptr);
    EXPECT_EQ(t.Get(&key)->GetItemList(0), &v2);
    EXPECT_EQ(t.freedValues, 1);
    t.Delete(&key, &v2);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Get(&key), nullptr);
    EXPECT_EQ(t.freedNodes, 1);
}

TEST(AVLTreeTest, DeletingWhatIsNotThereRaisesAndChangesNothing) {
    Keys k(10);
    TMultiTree t;
    for (size_t i = 0; i < 5; ++i)
        AddKey(t, k[i]);
    int other = 0;
    EXPECT_THROW(t.Delete(k[7]), EListError);
    try {
        t.Delete(k[2], &other);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_NE(std::string(e.what()).find("Not Find "), std::string::npos);
        EXPECT_NE(std::string(e.what()).find(" in the tree."), std::string::npos);
    }
    EXPECT_EQ(t.Count(), 5);
    EXPECT_TRUE(t.CheckBalance());
    EXPECT_EQ(InorderKeys(t), std::vector<double>({1, 2, 3, 4, 5}));
}

TEST(AVLTreeTest, GetRangeReturnsNodesWithinClosedBounds) {
    Keys k(100);
    TDoubleTree t;
    for (size_t i = 0; i < 100; ++i)
        AddKey(t, k[i]);
    struct Case {
        double st, ed;
        size_t expected;
    } cases[] = {
        {10, 20, 11}, {10.5, 20.5, 10}, {0, 1000, 100}, {50, 50, 1}, {50.0000001, 50.0000002, 0},
        {20, 10, 0},  {-5, 0.999, 0},
    };
    for (const auto& c : cases) {
        std::vector<TAVLTreeNode*> list{nullptr}; // cleared first
        t.GetRange(c.st, c.ed, list);
        ASSERT_EQ(list.size(), c.expected) << c.st << ".." << c.ed;
        std::set<double> seen;
        for (TAVLTreeNode* n : list) {
            double key = *static_cast<double*>(n->ID());
            EXPECT_GE(key, c.st);
            EXPECT_LE(key, c.ed);
            seen.insert(key);
        }
        EXPECT_EQ(seen.size(), c.expected); // no node twice
        // Level order, each level left to right: the whole tree's, filtered.
        std::vector<TAVLTreeNode*> level{t.RootNode()}, expected;
        for (size_t h = 0; h < level.size(); ++h) {
            TAVLTreeNode* n = level[h];
            const double key = *static_cast<double*>(n->ID());
            if (key >= c.st && key <= c.ed)
                expected.push_back(n);
            for (TAVLTreeNode* child : {n->LeftChild(), n->RightChild()})
                if (child)
                    level.push_back(child);
        }
        EXPECT_EQ(list, expected) << c.st << ".." << c.ed;
    }
    // Level order: the first node is the root when it lies in the range.
    std::vector<TAVLTreeNode*> all;
    t.GetRange(0, 1000, all);
    EXPECT_EQ(all.front(), t.RootNode());
}

// The same tree comparing the keys it keeps in its nodes.
class TKeptKeyTree : public TDoubleTree {
public:
    TKeptKeyTree() { SetDoubleKeys(true); }
};

std::vector<double> PreorderKeys(const TAVLTree& t) {
    std::vector<double> out;
    t.DumpNodes(
        TDumpNodes::dnPreorder,
        [&](TAVLTreeNode* n, void*) { out.push_back(*static_cast<double*>(n->ID())); }, nullptr);
    return out;
}

// Seeded inserts (with repeated keys) and deletes into both trees: the same
// shape after every step, the same nodes found and the same range answers.
TEST(AVLTreeTest, KeysKeptInTheNodesSearchAsTheComparisonDoes) {
    std::mt19937_64 g(5);
    std::uniform_int_distribution<int> pick(0, 399);
    std::vector<double> keys(400);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = -0.5 * 399 + static_cast<double>(i) * 0.5;
    keys[0] = -0.0; // the same key as keys[399]
    TDoubleTree plain;
    TKeptKeyTree kept;
    for (int step = 0; step < 3000; ++step) {
        double* k = &keys[static_cast<size_t>(pick(g))];
        if (step % 4 == 3 && plain.Get(k)) {
            plain.Delete(k);
            kept.Delete(k);
        } else {
            AddKey(plain, k);
            AddKey(kept, k);
        }
        ASSERT_EQ(PreorderKeys(kept), PreorderKeys(plain)) << step;
        ASSERT_EQ(kept.Get(k) != nullptr, plain.Get(k) != nullptr) << step;
        const double lo = -200 + static_cast<double>(pick(g)) * 0.5, hi = lo + pick(g) % 7;
        std::vector<TAVLTreeNode*> a, b;
        kept.GetRange(lo, hi, a);
        plain.GetRange(lo, hi, b);
        ASSERT_EQ(a.size(), b.size()) << step;
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i]->ID(), b[i]->ID()) << step;
    }
    EXPECT_TRUE(kept.CheckBalance());
}

TEST(AVLTreeTest, EmptyTreeAndClear) {
    TDoubleTree t;
    std::vector<TAVLTreeNode*> list{nullptr, nullptr};
    t.GetRange(0, 1, list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(t.GetTreeHeight(), 0);
    EXPECT_TRUE(t.CheckBalance());
    Keys k(50);
    for (size_t i = 0; i < 50; ++i)
        AddKey(t, k[i]);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.RootNode(), nullptr);
    EXPECT_EQ(t.freedNodes, 50);
    EXPECT_EQ(t.freedValues, 50);
}

TEST(AVLTreeTest, DumpOrders) {
    Keys k(3);
    TDoubleTree t;
    for (size_t i = 0; i < 3; ++i)
        AddKey(t, k[i]); // balanced: 2 at the root
    std::vector<void*> pre, in, post;
    t.DumpNodes(TDumpNodes::dnPreorder, pre);
    t.DumpNodes(TDumpNodes::dnInorder, in);
    t.DumpNodes(TDumpNodes::dnPostorder, post);
    EXPECT_EQ(pre, (std::vector<void*>{k[1], k[0], k[2]}));
    EXPECT_EQ(in, (std::vector<void*>{k[0], k[1], k[2]}));
    EXPECT_EQ(post, (std::vector<void*>{k[0], k[2], k[1]}));
    EXPECT_FALSE(t.DebugText().empty());
}

} // namespace
} // namespace kel
