#include "core/base/AVLTree.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace kel {

TAVLTreeNode::TAVLTreeNode(TAVLTree* owner, void* id) : FOwner(owner), FID(id) {
    if (owner->FDoubleKeys)
        FKey = *static_cast<const double*>(id);
}

TAVLTreeNode::~TAVLTreeNode() {
    // Subtrees first, then the node's values, then the node itself.
    FLeft.reset();
    FRight.reset();
    for (size_t i = 0; i < FItemList.size(); ++i)
        FOwner->FreeNodeValue(this, static_cast<int32_t>(i));
    FItemList.clear();
    FOwner->FreeNode(this);
}

void TAVLTreeGetRangeList::Pack() {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
}

TAVLTree::~TAVLTree() {
    TAVLTree::Clear();
}

bool TAVLTree::FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const {
    (void)node, (void)value;
    idx = -1;
    return false;
}

void TAVLTree::Clear() {
    FRoot.reset();
    FCount = 0;
}

void TAVLTree::NotFound(void* id) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Not Find %p in the tree.", id);
    throw EListError(buf);
}

namespace {

using Link = std::unique_ptr<TAVLTreeNode>;

} // namespace

// Rotations shared by insertion and removal. The single ones leave the
// balances to the caller, which knows the case it handles.

// The right child of link's node becomes the subtree's root.
void TAVLTree::RotateLeft(std::unique_ptr<TAVLTreeNode>& link) {
    Link rp = std::move(link->FRight);
    link->FRight = std::move(rp->FLeft);
    rp->FLeft = std::move(link);
    link = std::move(rp);
}

// The left child of link's node becomes the subtree's root.
void TAVLTree::RotateRight(std::unique_ptr<TAVLTreeNode>& link) {
    Link lp = std::move(link->FLeft);
    link->FLeft = std::move(lp->FRight);
    lp->FRight = std::move(link);
    link = std::move(lp);
}

// Left-heavy node whose left child leans right: that child's right child
// becomes the root, balanced.
void TAVLTree::RotateLeftRight(std::unique_ptr<TAVLTreeNode>& link) {
    Link lp = std::move(link->FLeft);
    Link lr = std::move(lp->FRight);
    lp->FRight = std::move(lr->FLeft);
    Link np = std::move(link);
    np->FLeft = std::move(lr->FRight);
    const TBalance b = lr->FBalance;
    np->FBalance = b == TBalance::brLeft ? TBalance::brRight : TBalance::brEqual;
    lp->FBalance = b == TBalance::brRight ? TBalance::brLeft : TBalance::brEqual;
    lr->FLeft = std::move(lp);
    lr->FRight = std::move(np);
    lr->FBalance = TBalance::brEqual;
    link = std::move(lr);
}

// Mirror of RotateLeftRight.
void TAVLTree::RotateRightLeft(std::unique_ptr<TAVLTreeNode>& link) {
    Link rp = std::move(link->FRight);
    Link rl = std::move(rp->FLeft);
    rp->FLeft = std::move(rl->FRight);
    Link np = std::move(link);
    np->FRight = std::move(rl->FLeft);
    const TBalance b = rl->FBalance;
    np->FBalance = b == TBalance::brRight ? TBalance::brLeft : TBalance::brEqual;
    rp->FBalance = b == TBalance::brLeft ? TBalance::brRight : TBalance::brEqual;
    rl->FRight = std::move(rp);
    rl->FLeft = std::move(np);
    rl->FBalance = TBalance::brEqual;
    link = std::move(rl);
}

bool TAVLTree::Insert(std::unique_ptr<TAVLTreeNode>& link, void* id, void* value, TAVLTreeNode*& node,
                      int32_t& valueIdx, bool& addNode, bool& addItem) {
    if (!link) {
        link.reset(new TAVLTreeNode(this, id));
        link->FItemList.push_back(value);
        node = link.get();
        valueIdx = 0;
        addNode = addItem = true;
        ++FCount;
        return true;
    }
    TAVLTreeNode* n = link.get();
    const int32_t c = CompareWith(id, n);
    if (c == 0) {
        node = n;
        addNode = false;
        if (!IsMultiValue()) {
            valueIdx = -1;
            addItem = false;
        } else {
            int32_t idx = -1;
            if (FindValue(n, value, idx)) {
                valueIdx = idx;
                addItem = false;
            } else {
                n->FItemList.push_back(value);
                valueIdx = n->Count() - 1;
                addItem = true;
            }
        }
        return false;
    }
    if (c < 0) {
        if (!Insert(n->FLeft, id, value, node, valueIdx, addNode, addItem))
            return false;
        switch (n->FBalance) {
        case TBalance::brRight:
            n->FBalance = TBalance::brEqual;
            return false;
        case TBalance::brEqual:
            n->FBalance = TBalance::brLeft;
            return true;
        case TBalance::brLeft:
            break;
        }
        if (n->FLeft->FBalance == TBalance::brLeft) {
            RotateRight(link);
            link->FBalance = TBalance::brEqual;
            link->FRight->FBalance = TBalance::brEqual;
        } else {
            RotateLeftRight(link);
        }
        return false;
    }
    if (!Insert(n->FRight, id, value, node, valueIdx, addNode, addItem))
        return false;
    switch (n->FBalance) {
    case TBalance::brLeft:
        n->FBalance = TBalance::brEqual;
        return false;
    case TBalance::brEqual:
        n->FBalance = TBalance::brRight;
        return true;
    case TBalance::brRight:
        break;
    }
    if (n->FRight->FBalance == TBalance::brRight) {
        RotateLeft(link);
        link->FBalance = TBalance::brEqual;
        link->FLeft->FBalance = TBalance::brEqual;
    } else {
        RotateRightLeft(link);
    }
    return false;
}

void TAVLTree::Add(void* newID, void* value, TAVLTreeNode*& node, int32_t& valueIdx, bool& addNode,
                   bool& addItem) {
    node = nullptr;
    valueIdx = -1;
    addNode = addItem = false;
    Insert(FRoot, newID, value, node, valueIdx, addNode, addItem);
}

// The left subtree of link's node lost a level; returns whether the whole
// subtree at link did.
bool TAVLTree::BalanceAfterLeftShrink(std::unique_ptr<TAVLTreeNode>& link) {
    TAVLTreeNode* n = link.get();
    switch (n->FBalance) {
    case TBalance::brLeft:
        n->FBalance = TBalance::brEqual;
        return true;
    case TBalance::brEqual:
        n->FBalance = TBalance::brRight;
        return false;
    case TBalance::brRight:
        break;
    }
    const TBalance rb = n->FRight->FBalance;
    if (rb != TBalance::brLeft) {
        RotateLeft(link);
        if (rb == TBalance::brEqual) {
            link->FLeft->FBalance = TBalance::brRight;
            link->FBalance = TBalance::brLeft;
            return false;
        }
        link->FLeft->FBalance = TBalance::brEqual;
        link->FBalance = TBalance::brEqual;
        return true;
    }
    RotateRightLeft(link);
    return true;
}

bool TAVLTree::BalanceAfterRightShrink(std::unique_ptr<TAVLTreeNode>& link) {
    TAVLTreeNode* n = link.get();
    switch (n->FBalance) {
    case TBalance::brRight:
        n->FBalance = TBalance::brEqual;
        return true;
    case TBalance::brEqual:
        n->FBalance = TBalance::brLeft;
        return false;
    case TBalance::brLeft:
        break;
    }
    const TBalance lb = n->FLeft->FBalance;
    if (lb != TBalance::brRight) {
        RotateRight(link);
        if (lb == TBalance::brEqual) {
            link->FRight->FBalance = TBalance::brLeft;
            link->FBalance = TBalance::brRight;
            return false;
        }
        link->FRight->FBalance = TBalance::brEqual;
        link->FBalance = TBalance::brEqual;
        return true;
    }
    RotateLeftRight(link);
    return true;
}

std::unique_ptr<TAVLTreeNode> TAVLTree::RemoveLargest(std::unique_ptr<TAVLTreeNode>& link, bool& shrank) {
    if (link->FRight) {
        bool s = false;
        Link node = RemoveLargest(link->FRight, s);
        shrank = s ? BalanceAfterRightShrink(link) : false;
        return node;
    }
    Link node = std::move(link);
    link = std::move(node->FLeft);
    shrank = true;
    return node;
}

bool TAVLTree::Remove(std::unique_ptr<TAVLTreeNode>& link, void* id, void* value) {
    TAVLTreeNode* n = link.get();
    const int32_t c = CompareWith(id, n);
    if (c < 0)
        return Remove(n->FLeft, id, value) && BalanceAfterLeftShrink(link);
    if (c > 0)
        return Remove(n->FRight, id, value) && BalanceAfterRightShrink(link);

    if (IsMultiValue() && value != nullptr) {
        int32_t idx = -1;
        FindValue(n, value, idx); // checked by Delete before anything changed
        FreeNodeValue(n, idx);
        n->FItemList.erase(n->FItemList.begin() + idx);
    } else {
        for (size_t i = 0; i < n->FItemList.size(); ++i)
            FreeNodeValue(n, static_cast<int32_t>(i));
        n->FItemList.clear();
    }
    if (!n->FItemList.empty())
        return false;

    if (n->FLeft && n->FRight) {
        bool leftShrank = false;
        Link repl = RemoveLargest(n->FLeft, leftShrank);
        repl->FLeft = std::move(n->FLeft);
        repl->FRight = std::move(n->FRight);
        repl->FBalance = n->FBalance;
        Link removed = std::move(link);
        link = std::move(repl);
        --FCount;
        removed.reset();
        return leftShrank ? BalanceAfterLeftShrink(link) : false;
    }
    Link child = n->FRight ? std::move(n->FRight) : std::move(n->FLeft);
    Link removed = std::move(link);
    link = std::move(child);
    --FCount;
    removed.reset();
    return true;
}

void TAVLTree::Delete(void* delID, void* delValue) {
    TAVLTreeNode* node = Get(delID);
    if (!node)
        NotFound(delID);
    if (IsMultiValue() && delValue != nullptr) {
        int32_t idx = -1;
        if (!FindValue(node, delValue, idx) || idx < 0 || idx >= node->Count())
            NotFound(delID);
    }
    Remove(FRoot, delID, delValue);
}

TAVLTreeNode* TAVLTree::Get(void* id) const {
    TAVLTreeNode* n = FRoot.get();
    while (n) {
        const int32_t c = CompareWith(id, n);
        if (c == 0)
            return n;
        n = c < 0 ? n->FLeft.get() : n->FRight.get();
    }
    return nullptr;
}

void TAVLTree::GetRange(double stKey, double edKey, std::vector<TAVLTreeNode*>& list) const {
    list.clear();
    if (!FRoot)
        return;
    // Level by level, each level's nodes in the order their parents were
    // taken: the order callers see (the first match of a merge wins). A
    // queue read front to back gives that order; its records live in one
    // array kept by the thread instead of one allocation each.
    thread_local std::vector<TAVLTreeGetRangeRec> queue;
    queue.clear();
    queue.push_back({stKey, edKey, FRoot.get()});
    for (size_t head = 0; head < queue.size(); ++head) {
        const TAVLTreeGetRangeRec rec = queue[head];
        const double k = FDoubleKeys ? rec.Node->FKey : *static_cast<const double*>(rec.Node->FID);
        TAVLTreeNode* l = rec.Node->FLeft.get();
        TAVLTreeNode* r = rec.Node->FRight.get();
        if (rec.StKey <= k && k <= rec.EdKey) {
            list.push_back(rec.Node);
            if (l)
                queue.push_back({rec.StKey, k, l});
            if (r)
                queue.push_back({k, rec.EdKey, r});
        } else if (k > rec.EdKey) {
            if (l)
                queue.push_back({rec.StKey, rec.EdKey, l});
        } else if (k < rec.StKey) {
            if (r)
                queue.push_back({rec.StKey, rec.EdKey, r});
        }
    }
}

namespace {

void Walk(TAVLTreeNode* n, TDumpNodes order, const std::function<void(TAVLTreeNode*)>& f) {
    if (!n)
        return;
    if (order == TDumpNodes::dnPreorder)
        f(n);
    Walk(n->LeftChild(), order, f);
    if (order == TDumpNodes::dnInorder)
        f(n);
    Walk(n->RightChild(), order, f);
    if (order == TDumpNodes::dnPostorder)
        f(n);
}

int32_t HeightOf(const TAVLTreeNode* n) {
    if (!n)
        return 0;
    return 1 + std::max(HeightOf(n->LeftChild()), HeightOf(n->RightChild()));
}

// Height of the subtree, or -1 when some stored balance is wrong.
int32_t CheckedHeight(const TAVLTreeNode* n) {
    if (!n)
        return 0;
    const int32_t l = CheckedHeight(n->LeftChild());
    const int32_t r = CheckedHeight(n->RightChild());
    if (l < 0 || r < 0)
        return -1;
    TBalance expect = l == r ? TBalance::brEqual : (l == r + 1 ? TBalance::brLeft : TBalance::brRight);
    if (l > r + 1 || r > l + 1 || expect != n->Balance())
        return -1;
    return 1 + std::max(l, r);
}

} // namespace

void TAVLTree::DumpNodes(TDumpNodes order, const TAVLTreeDumpEvent& proc, void* data) const {
    Walk(FRoot.get(), order, [&](TAVLTreeNode* n) { proc(n, data); });
}

void TAVLTree::DumpNodes(TDumpNodes order, std::vector<void*>& values) const {
    Walk(FRoot.get(), order,
         [&](TAVLTreeNode* n) { values.insert(values.end(), n->ItemList().begin(), n->ItemList().end()); });
}

int32_t TAVLTree::GetTreeHeight() const {
    return HeightOf(FRoot.get());
}

bool TAVLTree::CheckBalance() const {
    return CheckedHeight(FRoot.get()) >= 0;
}

std::string TAVLTree::DebugText() const {
    std::string out;
    std::vector<const TAVLTreeNode*> level;
    if (FRoot)
        level.push_back(FRoot.get());
    int depth = 0;
    while (!level.empty()) {
        std::vector<const TAVLTreeNode*> next;
        out += std::to_string(depth++) + ":";
        for (const TAVLTreeNode* n : level) {
            char buf[48];
            const char b =
                n->Balance() == TBalance::brLeft ? 'L' : (n->Balance() == TBalance::brRight ? 'R' : 'E');
            std::snprintf(buf, sizeof buf, " %p(%c)", n->ID(), b);
            out += buf;
            if (n->LeftChild())
                next.push_back(n->LeftChild());
            if (n->RightChild())
                next.push_back(n->RightChild());
        }
        out += "\n";
        level.swap(next);
    }
    return out;
}

} // namespace kel
