#pragma once
// Collections: the repeated children of one tag of an element presented as
// an indexed list. A collection is hosted on the element that holds the
// items (it wraps the same DOM node and shares its child list); a binding
// class of a list element derives from TXMLNodeCollection directly.
#include "core/base/XMLNode.h"

namespace kel {

class IXMLNodeCollection : public virtual IXMLNode {
public:
    virtual int ItemCount() = 0;
    virtual IXMLNodePtr Items(int index) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual int Remove(const IXMLNodePtr& item) = 0;
};

class TXMLNodeCollection : public TXMLNode, public IXMLNodeCollection {
public:
    explicit TXMLNodeCollection(const TXMLNodeInit& init);

    // Binding classes set item tag, interface and class, then call this.
    void AfterConstruction() override;

    int ItemCount() override { return List()->Count(); }
    IXMLNodePtr Items(int index) override { return List()->Get(index); }
    void Clear() override;
    void Delete(int index) override;
    int Remove(const IXMLNodePtr& item) override;

    // The item list (the child list itself when every child is an item).
    virtual IXMLNodeListPtr List();
    // Adds an item of the item tag at index (-1 at the end).
    virtual IXMLNodePtr AddItem(int index);

    void SetItemTag(std::string_view tag) { FItemTag = tag; }
    const std::string& ItemTag() const { return FItemTag; }
    void SetItemInterface(TInterfaceTest test) { FItemInterface = test; }
    void SetItemNS(std::string_view ns) { FItemNS = ns; }
    const std::string& ItemNS() const { return FItemNS; }
    bool IsItem(IXMLNode& node) const;

protected:
    void ChildListNotify(TNodeListOperation operation, IXMLNodePtr& node, const TIndexOrName& indexOrName,
                         bool beforeOperation) override;
    void SetChildNodes(IXMLNodeListPtr value) override;
    void UpdateCollectionList(TNodeListOperation operation, IXMLNodePtr& node,
                              const TIndexOrName& indexOrName, bool beforeOperation);
    void BuildItemList(bool firstCheck);
    void InsertInCollection(const IXMLNodePtr& node, int childIndex);

    friend class TXMLNode;

    TInterfaceTest FItemInterface = nullptr;
    std::string FItemNS;
    std::string FItemTag;
    IXMLNodeListPtr FList;
};

} // namespace kel
