// The height-balanced tree (core/base/AVLTree.h), loaded and emptied by a
// program of adds and deletes of Double keys, single- and multi-valued,
// against a std::map model. Properties after every step: the tree is
// balanced and no taller than an AVL tree of its size can be; the node count,
// the in-order keys, each node's values, Get and GetRange agree with the
// model; deleting what is not there raises EListError and changes nothing.
#include "core/base/AVLTree.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace {

using namespace kel;

// Orders nodes by the double each ID points to. The tree is handed addresses, so a key must stay
// in place and unchanged while a node refers to it.
class DoubleTree : public TAVLTree {
public:
    explicit DoubleTree(bool multi) : multi_(multi) {}
    bool IsMultiValue() const override { return multi_; }
    // A NaN would compare equal to every key; the keys here are made from integers, so none
    // occurs.
    int32_t Compare(void* a, void* b) const override {
        const double x = *static_cast<double*>(a), y = *static_cast<double*>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Values match by address and are not dereferenced; idx is -1 when the value is absent.
    bool FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const override {
        const auto& l = node->ItemList();
        auto it = std::find(l.begin(), l.end(), value);
        idx = it == l.end() ? -1 : static_cast<int32_t>(it - l.begin());
        return it != l.end();
    }

private:
    bool multi_;
};

// The added 1 keeps value 0 from becoming a null pointer, which the delete step passes to mean the
// whole node.
void* Val(int v) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v + 1));
}

using Model = std::map<double, std::vector<void*>>;

// Takes two bytes from the input for the range, so a check in mid-program shifts where the next
// step begins.
void CheckAgainst(const DoubleTree& t, const Model& m, fuzz::Input& in) {
    KEL_FUZZ_CHECK(t.CheckBalance());
    // Counts distinct keys, not values: a key holding three values is one node.
    KEL_FUZZ_CHECK(t.Count() == static_cast<int32_t>(m.size()));
    // An AVL tree of n nodes is at most 1.4405 log2(n + 2) - 0.3277 high.
    KEL_FUZZ_CHECK(t.GetTreeHeight() <= 1.4405 * std::log2(static_cast<double>(m.size()) + 2) + 1e-9);
    std::vector<void*> ids;
    t.DumpNodes(
        TDumpNodes::dnInorder, [&](TAVLTreeNode* n, void*) { ids.push_back(n); }, nullptr);
    KEL_FUZZ_CHECK(ids.size() == m.size());
    // Tree and model are walked in step, which relies on the sizes having been found equal.
    auto it = m.begin();
    for (void* p : ids) {
        auto* n = static_cast<TAVLTreeNode*>(p);
        KEL_FUZZ_CHECK(*static_cast<double*>(n->ID()) == it->first);
        KEL_FUZZ_CHECK(n->ItemList() == it->second);
        ++it;
    }
    // A range query of the input's choosing.
    double a = static_cast<double>(in.Take<std::int8_t>()) / 4,
           b = static_cast<double>(in.Take<std::int8_t>()) / 4;
    std::vector<TAVLTreeNode*> got;
    t.GetRange(a, b, got);
    std::vector<double> keys;
    for (auto* n : got)
        keys.push_back(*static_cast<double*>(n->ID()));
    // Sorting makes the comparison independent of the order in which GetRange delivers nodes.
    std::sort(keys.begin(), keys.end());
    // Both ends belong to the range: bytes -8 and 20 ask for -2 to 5 inclusive. With a above b
    // nothing qualifies, and GetRange must return nothing.
    std::vector<double> want;
    for (const auto& [k, v] : m)
        if (k >= a && k <= b)
            want.push_back(k);
    KEL_FUZZ_CHECK(keys == want);
}

} // namespace

// Each step reads an op, a key and a value byte. An op divisible by 3 deletes, others add; bit 8
// narrows a delete to one value in a multi-valued tree, and the top bit asks for the full check.
// Op 9 thus deletes a single value there, op 3 the whole node.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool multi = in.Bit();
    DoubleTree t(multi);
    Model m;
    std::deque<double> keys; // stable storage the node IDs point to
    for (int step = 0; step < 512 && !in.Empty(); ++step) {
        const std::uint8_t op = in.Byte();
        // Quarters from -32 to 31.75 are exact in binary, so keys can be compared with ==, and the
        // small range makes repeats likely.
        double key = static_cast<double>(in.Take<std::int8_t>()) / 4;
        const int v = in.Byte() % 4;
        if (op % 3 != 0) {
            // Growing a deque at its back does not move its elements, so addresses given to
            // earlier nodes stay valid.
            keys.push_back(key);
            TAVLTreeNode* node = nullptr;
            int32_t idx = -2;
            bool addNode = false, addItem = false;
            t.Add(&keys.back(), Val(v), node, idx, addNode, addItem);
            // Must come before m[key] below, which inserts a missing key and would hide that it
            // was new.
            auto mit = m.find(key);
            KEL_FUZZ_CHECK(addNode == (mit == m.end()));
            auto& vals = m[key];
            // In a single-valued tree the first value stays: adding 0 and then 1 under one key
            // leaves only 0, and addItem must be false the second time.
            const bool had = std::find(vals.begin(), vals.end(), Val(v)) != vals.end();
            if (addNode || (multi && !had))
                vals.push_back(Val(v));
            KEL_FUZZ_CHECK(node != nullptr && *static_cast<double*>(node->ID()) == key);
            KEL_FUZZ_CHECK(addItem == (addNode || (multi && !had)));
        } else {
            const bool one = multi && (op & 8);
            auto mit = m.find(key);
            bool present = mit != m.end();
            if (present && one)
                present = std::find(mit->second.begin(), mit->second.end(), Val(v)) != mit->second.end();
            // Both outcomes are checked: returning normally requires that the target was present,
            // raising EListError that it was not.
            try {
                t.Delete(&key, one ? Val(v) : nullptr);
                KEL_FUZZ_CHECK(present);
                if (one) {
                    auto& vals = mit->second;
                    vals.erase(std::find(vals.begin(), vals.end(), Val(v)));
                    // Removing the last value of a key must remove its node too.
                    if (vals.empty())
                        m.erase(mit);
                } else {
                    m.erase(mit);
                }
            } catch (const EListError&) {
                KEL_FUZZ_CHECK(!present);
            }
        }
        // Besides the key just used, its upper neighbour is looked up, which may or may not be in
        // the tree.
        for (double probe : {key, key + 0.25}) {
            TAVLTreeNode* n = t.Get(&probe);
            KEL_FUZZ_CHECK((n != nullptr) == (m.count(probe) == 1));
        }
        if (op & 0x80)
            CheckAgainst(t, m, in);
    }
    // Runs whatever the ops asked for, so the final state is compared in full even if no op had
    // its top bit set.
    CheckAgainst(t, m, in);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // Ascending, descending and alternating loads, then deletes.
    for (int multi = 0; multi < 2; ++multi) {
        // Every op written below has its top bit set, so each step is five bytes long, the last
        // two being the range.
        SeedWriter w;
        w.Byte(static_cast<std::uint8_t>(multi));
        for (int i = 0; i < 40; ++i)
            w.Byte(0x81)
                .Put<std::int8_t>(static_cast<std::int8_t>(i))
                .Byte(static_cast<std::uint8_t>(i))
                .Put<std::int8_t>(-8)
                .Put<std::int8_t>(20);
        for (int i = 40; i > 0; i -= 3)
            w.Byte(0x83)
                .Put<std::int8_t>(static_cast<std::int8_t>(-i))
                .Byte(1)
                .Put<std::int8_t>(-30)
                .Put<std::int8_t>(5);
        for (int i = 0; i < 40; i += 2)
            w.Byte(static_cast<std::uint8_t>(0x80 | (i % 2 ? 0 : 8) | 3 * (i % 5 == 0 ? 0 : 1)))
                .Put<std::int8_t>(static_cast<std::int8_t>(i))
                .Byte(2)
                .Put<std::int8_t>(0)
                .Put<std::int8_t>(40);
        out.push_back(w.Str());
    }
}

} // namespace kel::fuzz
