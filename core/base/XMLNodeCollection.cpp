/*
 * Presents the children of a node that match an item tag, namespace and optional interface as a
 * list of their own. FList is either the child list itself, when every child is an item, or a
 * separate filtered list; comparing the two pointers tells which. It is built on first use and
 * then follows insertions and removals, reported by the node's own child list or by its host's.
 * Adding and removing items goes through the child nodes, and the notifications bring FList in
 * line.
 */
#include "core/base/XMLNodeCollection.h"

#include "core/base/internal/XMLUtil.h"

namespace kel {

using namespace xmlutil;

TXMLNodeCollection::TXMLNodeCollection(const TXMLNodeInit& init) : TXMLNode(init) {}

void TXMLNodeCollection::AfterConstruction() {
    // The handler is stored in this same node, so a strong reference here would be a cycle that
    // keeps the collection alive for good.
    std::weak_ptr<TXMLNode> self = weak_from_this();
    FOnHostChildNotify = [self](TNodeListOperation op, IXMLNodePtr& node, const TIndexOrName& i,
                                bool before) {
        if (auto o = self.lock())
            static_cast<TXMLNodeCollection*>(o.get())->UpdateCollectionList(op, node, i, before);
    };
    if (FItemNS.empty())
        FItemNS = NamespaceURI();
    TXMLNode::AfterConstruction();
}

IXMLNodeListPtr TXMLNodeCollection::List() {
    if (!FList) {
        IXMLNodeListPtr children = ChildNodes();
        // ChildNodes() may already have filled FList through the SetChildNodes override, hence the
        // second test.
        if (!FList)
            SetChildNodes(children);
    }
    return FList;
}

void TXMLNodeCollection::SetChildNodes(IXMLNodeListPtr value) {
    // The base runs first because BuildItemList reads the child list from the node's fields, not
    // from value.
    TXMLNode::SetChildNodes(value);
    FList = value;
    if (FList)
        BuildItemList(true);
}

// An item must pass both the type test (the interface if one is set, else being an element) and
// the name test. Namespaces count only when the node or the tag carries a prefix.
bool TXMLNodeCollection::IsItem(IXMLNode& node) const {
    if (FItemInterface ? !FItemInterface(&node) : node.NodeType() != ntElement)
        return false;
    std::string nodeName = node.NodeName();
    const bool prefixed = !PrefixOf(nodeName).empty() || !PrefixOf(FItemTag).empty();
    std::string compared = prefixed ? node.LocalName() : nodeName;
    if (prefixed) {
        if (IEquals(node.NamespaceURI(), FItemNS) && compared == LocalOf(FItemTag))
            return true;
    } else if (nodeName == FItemTag) {
        return true;
    }
    if (FItemTag.find(';') == std::string::npos)
        return false;
    // The tag may list alternatives: with "row;cell", a node "cell" fails the whole comparison
    // above, then matches the second piece. Pieces are compared by local name alone, and empty
    // ones are skipped.
    std::string_view rest = FItemTag;
    while (!rest.empty()) {
        size_t p = rest.find(';');
        std::string_view piece = rest.substr(0, p);
        rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
        if (!piece.empty() && compared == LocalOf(piece))
            return true;
    }
    return false;
}

// With firstCheck the child list is shared if no child fails IsItem, which includes an empty list.
// Without a child list FList becomes null, so List() tries again.
void TXMLNodeCollection::BuildItemList(bool firstCheck) {
    IXMLNodeListPtr childList = FHostNode ? FHostNode->FChildNodes : FChildNodes;
    if (!childList) {
        FList = nullptr;
        return;
    }
    const auto& children = std::static_pointer_cast<TXMLNodeList>(childList)->Items();
    if (firstCheck) {
        bool all = true;
        for (const auto& c : children) {
            if (IsItem(*c))
                dynamic_cast<IXMLNodeAccess&>(*c).SetCollection(this);
            else
                all = false;
        }
        if (all) {
            FList = childList;
            return;
        }
    }
    // Without owner or notification handler, changes to this list are not reported back as changes
    // of the children.
    auto list = std::make_shared<TXMLNodeList>(std::weak_ptr<TXMLNode>(), FItemNS, nullptr);
    for (const auto& c : children)
        if (IsItem(*c)) {
            dynamic_cast<IXMLNodeAccess&>(*c).SetCollection(this);
            list->AddRaw(c);
        }
    FList = list;
}

void TXMLNodeCollection::InsertInCollection(const IXMLNodePtr& node, int childIndex) {
    if (!FList)
        return; // built on first use
    IXMLNodeListPtr childList = FHostNode ? FHostNode->FChildNodes : FChildNodes;
    const bool separate = FList != childList;
    if (IsItem(*node)) {
        dynamic_cast<IXMLNodeAccess&>(*node).SetCollection(this);
        // A shared list already holds the node, since this runs after the insertion.
        if (!separate)
            return;
        auto list = std::static_pointer_cast<TXMLNodeList>(FList);
        if (childIndex >= 0 && childIndex < list->Count()) {
            int target = childIndex;
            if (childIndex > 0 && childList) {
                // The new item goes before the next item that follows it among the children.
                const auto& children = std::static_pointer_cast<TXMLNodeList>(childList)->Items();
                // Example: children a, x, b with items a, b; inserting n at 1 gives a, n, x, b.
                // The scan starts at 2, passes x, finds b at item index 1, and the items become a,
                // n, b.
                for (size_t j = static_cast<size_t>(childIndex) + 1; j < children.size(); ++j)
                    if (IsItem(*children[j])) {
                        int k = list->IndexOf(children[j]);
                        if (k >= 0)
                            target = k;
                        break;
                    }
            }
            list->InsertRaw(target, node);
        } else {
            list->AddRaw(node);
        }
    } else if (!separate) {
        // The first non-item ends the sharing: the items move to a separate list, with no need to
        // test for sharing again.
        BuildItemList(false);
    }
}

void TXMLNodeCollection::UpdateCollectionList(TNodeListOperation operation, IXMLNodePtr& node,
                                              const TIndexOrName& indexOrName, bool beforeOperation) {
    if (beforeOperation) {
        // Throwing before the operation stops the change while the lists are still untouched.
        if (FReadOnly)
            throw EXMLDocError("ノードは読取専用です");
        return;
    }
    if (operation == nlInsert) {
        InsertInCollection(node, std::holds_alternative<int>(indexOrName) ? std::get<int>(indexOrName) : -1);
    } else if (operation == nlRemove) {
        IXMLNodeListPtr childList = FHostNode ? FHostNode->FChildNodes : FChildNodes;
        // A shared list has already lost the node through the child list.
        if (FList && FList != childList)
            FList->Remove(node);
    }
}

void TXMLNodeCollection::ChildListNotify(TNodeListOperation operation, IXMLNodePtr& node,
                                         const TIndexOrName& indexOrName, bool beforeOperation) {
    TXMLNode::ChildListNotify(operation, node, indexOrName, beforeOperation);
    UpdateCollectionList(operation, node, indexOrName, beforeOperation);
}

IXMLNodePtr TXMLNodeCollection::AddItem(int index) {
    if (FItemTag.empty())
        throw EXMLDocError("ItemTag プロパティは初期化されていません");
    bool generatePrefix = !PrefixOf(FItemTag).empty() || (!FItemNS.empty() && FindNamespaceDecl(FItemNS));
    return AddChild(FItemTag, FItemNS, generatePrefix, index);
}

int TXMLNodeCollection::Remove(const IXMLNodePtr& item) {
    // The index must be taken before the removal; it counts items, not children.
    int idx = List()->IndexOf(item);
    ChildNodes()->Remove(item);
    return idx;
}

void TXMLNodeCollection::Delete(int index) {
    Remove(Items(index));
}

void TXMLNodeCollection::Clear() {
    while (ItemCount() > 0) {
        // Stops when a removal leaves the count unchanged, which would otherwise loop forever.
        // Children that are not items stay.
        int before = ItemCount();
        Remove(Items(0));
        if (ItemCount() >= before)
            break;
    }
}

} // namespace kel
