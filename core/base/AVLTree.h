#pragma once
// Height-balanced binary search tree whose nodes are identified by an opaque
// ID and carry a list of values. Descendants order the IDs (Compare) and say
// whether a node keeps one value or many. For coordinate-keyed trees the ID
// points to a Double, which GetRange compares exactly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

enum class TBalance { brLeft, brEqual, brRight };
enum class TDumpNodes { dnPreorder, dnInorder, dnPostorder };

class TAVLTree;

class TAVLTreeNode {
public:
    TAVLTreeNode(const TAVLTreeNode&) = delete;
    TAVLTreeNode& operator=(const TAVLTreeNode&) = delete;
    ~TAVLTreeNode();

    void* ID() const noexcept { return FID; }
    const std::vector<void*>& ItemList() const noexcept { return FItemList; }
    int32_t Count() const noexcept { return static_cast<int32_t>(FItemList.size()); }
    void* GetItemList(int32_t idx) const { return FItemList.at(static_cast<size_t>(idx)); }
    TAVLTreeNode* LeftChild() const noexcept { return FLeft.get(); }
    TAVLTreeNode* RightChild() const noexcept { return FRight.get(); }
    TBalance Balance() const noexcept { return FBalance; }

private:
    friend class TAVLTree;
    TAVLTreeNode(TAVLTree* owner, void* id);

    TAVLTree* FOwner;
    void* FID;
    // The Double the ID points to, in a tree whose IDs are Doubles (kept in
    // the node, so that a search reads one record a level, not two).
    double FKey = 0;
    std::vector<void*> FItemList;
    std::unique_ptr<TAVLTreeNode> FLeft, FRight;
    TBalance FBalance = TBalance::brEqual;
};

// One pending range of the key-range query.
struct TAVLTreeGetRangeRec {
    double StKey = 0, EdKey = 0;
    TAVLTreeNode* Node = nullptr;
};

// Records allocated one by one; Remove leaves an empty slot that Pack drops.
class TAVLTreeGetRangeList {
public:
    void Add(double st, double ed, TAVLTreeNode* node) {
        FItems.push_back(std::make_unique<TAVLTreeGetRangeRec>(TAVLTreeGetRangeRec{st, ed, node}));
    }
    void Remove(int32_t idx) { FItems.at(static_cast<size_t>(idx)).reset(); }
    void Pack();
    void Clear() { FItems.clear(); }
    int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
    // Nullptr for an empty slot.
    TAVLTreeGetRangeRec* GetItems(int32_t idx) const { return FItems.at(static_cast<size_t>(idx)).get(); }

private:
    std::vector<std::unique_ptr<TAVLTreeGetRangeRec>> FItems;
};

using TAVLTreeDumpEvent = std::function<void(TAVLTreeNode* node, void* data)>;

class TAVLTree {
public:
    TAVLTree() = default;
    TAVLTree(const TAVLTree&) = delete;
    TAVLTree& operator=(const TAVLTree&) = delete;
    virtual ~TAVLTree();

    virtual bool IsMultiValue() const { return false; }
    // Finds a value equal to `value` in the node (multi-value trees).
    virtual bool FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const;
    virtual int32_t Compare(void* id1, void* id2) const = 0;
    virtual void FreeNode(TAVLTreeNode* node) { (void)node; }
    virtual void FreeNodeValue(TAVLTreeNode* node, int32_t valueIdx) { (void)node, (void)valueIdx; }
    virtual void Clear();

    int32_t Count() const noexcept { return FCount; }
    TAVLTreeNode* RootNode() const noexcept { return FRoot.get(); }

    void Add(void* newID, void* value, TAVLTreeNode*& node, int32_t& valueIdx, bool& addNode, bool& addItem);
    // Removes one value (multi-value tree, non-null value) or all values of
    // the node; a node left empty is removed. An ID or value not in the tree
    // raises EListError "Not Find %p in the tree." and changes nothing.
    void Delete(void* delID, void* delValue = nullptr);
    TAVLTreeNode* Get(void* id) const;
    // Every node whose key (the Double its ID points to) lies in
    // [stKey, edKey], in level order.
    void GetRange(double stKey, double edKey, std::vector<TAVLTreeNode*>& list) const;
    void DumpNodes(TDumpNodes order, const TAVLTreeDumpEvent& proc, void* data) const;
    void DumpNodes(TDumpNodes order, std::vector<void*>& values) const;
    int32_t GetTreeHeight() const;
    bool CheckBalance() const;
    // A level-by-level picture of the tree (developer aid).
    std::string DebugText() const;

protected:
    // For trees whose IDs point to Doubles that never change while in the
    // tree and whose Compare is the plain order of those Doubles (equal
    // gives 0, less -1, anything else 1): the searches then compare the
    // key kept in each node. Set before the first node is added.
    void SetDoubleKeys(bool AValue) noexcept { FDoubleKeys = AValue; }

private:
    friend class TAVLTreeNode;
    int32_t CompareWith(void* id, const TAVLTreeNode* n) const {
        if (!FDoubleKeys)
            return Compare(id, n->FID);
        const double a = *static_cast<const double*>(id);
        return a == n->FKey ? 0 : (a < n->FKey ? -1 : 1);
    }
    bool Insert(std::unique_ptr<TAVLTreeNode>& link, void* id, void* value, TAVLTreeNode*& node,
                int32_t& valueIdx, bool& addNode, bool& addItem);
    bool Remove(std::unique_ptr<TAVLTreeNode>& link, void* id, void* value);
    std::unique_ptr<TAVLTreeNode> RemoveLargest(std::unique_ptr<TAVLTreeNode>& link, bool& shrank);
    bool BalanceAfterLeftShrink(std::unique_ptr<TAVLTreeNode>& link);
    bool BalanceAfterRightShrink(std::unique_ptr<TAVLTreeNode>& link);
    // Rotations of the subtree at link; the double ones also settle the
    // balances of the three nodes they move.
    static void RotateLeft(std::unique_ptr<TAVLTreeNode>& link);
    static void RotateRight(std::unique_ptr<TAVLTreeNode>& link);
    static void RotateLeftRight(std::unique_ptr<TAVLTreeNode>& link);
    static void RotateRightLeft(std::unique_ptr<TAVLTreeNode>& link);
    [[noreturn]] static void NotFound(void* id);

    int32_t FCount = 0;
    bool FDoubleKeys = false;
    std::unique_ptr<TAVLTreeNode> FRoot;
};

} // namespace kel
