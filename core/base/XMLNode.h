#pragma once
// XML nodes and node lists over a pugixml tree.
//
// A TXMLNode wraps one node of the document's tree (an element, a text, an
// attribute, ...). Child and attribute lists are built the first time they
// are asked for and kept in step with the tree; lookups by name can create
// the missing child, changes are reported to the document, and insertion can
// indent the output with whitespace text nodes. Typed node classes derive
// from TXMLNode and register the classes of their children by tag.
//
// Ownership: nodes, lists and documents are shared through std::shared_ptr.
// A node keeps the parsed tree alive; its parent and its document are weak
// references (ParentNode()/OwnerDocument() give none once they are gone).
#include "platform/sys/KelError.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace kel {

enum TNodeType {
    ntReserved,
    ntElement,
    ntAttribute,
    ntText,
    ntCData,
    ntEntityRef,
    ntEntity,
    ntProcessingInstr,
    ntComment,
    ntDocument,
    ntDocType,
    ntDocFragment,
    ntNotation
};

enum TNodeListOperation { nlInsert, nlRemove, nlCreateNode };

enum TNodeChange { ncUpdateValue, ncInsertChild, ncRemoveChild, ncAddAttribute, ncRemoveAttribute };

// Errors of the XML layer.
class EXMLDocError : public EKelError {
public:
    using EKelError::EKelError;
};

// A value of an attribute or element: Null (std::monostate), text, a number
// or a Boolean. Numbers become text locale-free (XmlFloatToText).
using XmlVar = std::variant<std::monostate, std::string, double, bool, std::int64_t>;
inline XmlVar XmlNull() {
    return XmlVar{};
}
inline bool VarIsNull(const XmlVar& v) {
    return std::holds_alternative<std::monostate>(v);
}
// Text of a value: Null gives "", doubles XmlFloatToText, Booleans "true"/"false".
std::string XmlVarToText(const XmlVar& v);

// Shortest decimal form with at most 15 significant digits, '.' as separator,
// scientific ("1.5E-7", "1E20") when the exponent is below -5 or the integer
// part needs more than 15 digits; "NaN", "INF", "-INF".
std::string XmlFloatToText(double value);
// Empty or blank text gives 0; "NaN"/"INF"/"-INF" (any case) their values;
// otherwise a decimal number with '.'; EConvertError for anything else.
double XmlTextToFloat(std::string_view text);

class IXMLNode;
class IXMLNodeList;
class IXMLNodeCollection;
class IXMLDocument;
class TXMLNode;
class TXMLNodeList;
class TXMLNodeCollection;
class TXMLDocument;

using IXMLNodePtr = std::shared_ptr<IXMLNode>;
using IXMLNodeListPtr = std::shared_ptr<IXMLNodeList>;
using IXMLNodeCollectionPtr = std::shared_ptr<IXMLNodeCollection>;
using IXMLDocumentPtr = std::shared_ptr<IXMLDocument>;

// The storage of one parsed tree. Nodes taken out of the tree (removed,
// created, cloned) are parked under a hidden element at the end of the
// document, so that every wrapper's handle stays valid until the tree goes.
class TDomHolder {
public:
    pugi::xml_document doc;

    pugi::xml_node Limbo();
    bool IsLimbo(const pugi::xml_node& n) const { return limbo_ && n == limbo_; }
    // The same by the node's handle alone (no call into the parser library),
    // for walks over long sibling runs.
    bool IsLimboFast(const pugi::xml_node& n) const { return RawOf(limbo_) && RawOf(n) == RawOf(limbo_); }
    static const void* RawOf(const pugi::xml_node& n) {
        static_assert(sizeof(pugi::xml_node) == sizeof(void*), "a node handle is one pointer");
        const void* p;
        std::memcpy(&p, &n, sizeof p);
        return p;
    }
    // Children of a node as the layer sees them (the parking element hidden).
    pugi::xml_node FirstChild(const pugi::xml_node& parent) const;
    pugi::xml_node NextSibling(const pugi::xml_node& n) const;
    pugi::xml_node LastChild(const pugi::xml_node& parent) const;
    int ChildCount(const pugi::xml_node& parent) const;
    pugi::xml_node ChildAt(const pugi::xml_node& parent, int index) const;
    // Moves a node under parent, before `before` (or at the end when empty).
    // False when the tree forbids it (a node into its own subtree).
    bool MoveInto(const pugi::xml_node& parent, const pugi::xml_node& child, const pugi::xml_node& before);
    // Parks a node (out of the visible tree).
    void Park(const pugi::xml_node& n);

    // Attribute wrappers by attribute, so that removing an attribute first
    // moves its wrappers onto a parked copy.
    std::unordered_multimap<pugi::xml_attribute_struct*, TXMLNode*> attrWrappers;
    void RemoveAttribute(pugi::xml_node elem, pugi::xml_attribute attr);
    // Elements created namespaced that carry their own declaration until
    // they are attached where the namespace is already in scope.
    std::unordered_set<pugi::xml_node_struct*> nsFixups;

private:
    pugi::xml_node limbo_;
};

// A handle to one DOM node: an element, text, ... or, with attr set, an
// attribute of the element `node`.
struct TDomRef {
    pugi::xml_node node;
    pugi::xml_attribute attr;
    // Tested through the handle's pointer: asked on every access of a node.
    bool IsAttribute() const {
        static_assert(sizeof(pugi::xml_attribute) == sizeof(void*), "an attribute handle is one pointer");
        const void* p;
        std::memcpy(&p, &attr, sizeof p);
        return p != nullptr;
    }
    explicit operator bool() const { return static_cast<bool>(node); }
};

// What a node class is constructed from.
struct TXMLNodeInit {
    TDomRef dom;
    std::shared_ptr<TDomHolder> holder;
    std::weak_ptr<TXMLNode> parent;
    std::weak_ptr<TXMLDocument> document;
    TXMLNode* host = nullptr; // set for hosted nodes
};

// A class of node wrappers: how to make one, and how to test an instance.
struct TXMLNodeClass {
    std::shared_ptr<TXMLNode> (*create)(const TXMLNodeInit&) = nullptr;
    bool (*isInstance)(const TXMLNode*) = nullptr;
    explicit operator bool() const { return create != nullptr; }
    bool operator==(const TXMLNodeClass& o) const { return create == o.create; }
};
// The class of T (TXMLNode or a descendant constructible from TXMLNodeInit).
template <class T> TXMLNodeClass NodeClassOf();

// A type test standing for an interface a node offers.
using TInterfaceTest = bool (*)(const IXMLNode*);
template <class I> bool OffersInterface(const IXMLNode* n) {
    return dynamic_cast<const I*>(n) != nullptr;
}

struct TNodeClassInfo {
    std::string NodeName;
    std::string NamespaceURI;
    TXMLNodeClass NodeClass;
};
using TNodeClassArray = std::vector<TNodeClassInfo>;

// Index for inserts (-1 for removals) or tag name for creations.
using TIndexOrName = std::variant<int, std::string>;
// Node is passed by reference so that a creation handler can supply it.
using TNodeListNotification = std::function<void(TNodeListOperation Operation, IXMLNodePtr& Node,
                                                 const TIndexOrName& IndexOrName, bool BeforeOperation)>;

class IXMLNodeList {
public:
    virtual ~IXMLNodeList() = default;
    virtual int Count() const = 0;
    virtual IXMLNodePtr Nodes(int index) = 0;
    virtual IXMLNodePtr Nodes(std::string_view name) = 0;
    virtual int UpdateCount() const = 0;
    virtual int Add(const IXMLNodePtr& node) = 0;
    virtual void BeginUpdate() = 0;
    virtual void Clear() = 0;
    virtual int Delete(int index) = 0;
    virtual int Delete(std::string_view name) = 0;
    virtual int Delete(std::string_view name, std::string_view namespaceURI) = 0;
    virtual void EndUpdate() = 0;
    virtual IXMLNodePtr First() = 0;
    virtual IXMLNodePtr FindNode(std::string_view name) = 0;
    virtual IXMLNodePtr FindNode(std::string_view name, std::string_view namespaceURI) = 0;
    virtual IXMLNodePtr FindNode(TInterfaceTest offers) = 0;
    virtual IXMLNodePtr FindSibling(const IXMLNodePtr& node, int delta) = 0;
    virtual IXMLNodePtr Get(int index) = 0;
    virtual int IndexOf(const IXMLNodePtr& node) const = 0;
    virtual int IndexOf(std::string_view name) const = 0;
    virtual int IndexOf(std::string_view name, std::string_view namespaceURI) const = 0;
    virtual void Insert(int index, const IXMLNodePtr& node) = 0;
    virtual IXMLNodePtr Last() = 0;
    virtual int Remove(const IXMLNodePtr& node) = 0;
    virtual IXMLNodePtr ReplaceNode(const IXMLNodePtr& oldNode, const IXMLNodePtr& newNode) = 0;
};

class IXMLNode {
public:
    virtual ~IXMLNode() = default;
    virtual XmlVar AttributeValue(std::string_view name) = 0;
    virtual IXMLNodeListPtr GetAttrList() = 0;
    virtual IXMLNodeListPtr ChildNodes() = 0;
    virtual XmlVar ChildValue(int index) = 0;
    virtual XmlVar ChildValue(std::string_view name) = 0;
    virtual IXMLNodeCollectionPtr Collection() = 0;
    virtual TDomRef DOMNode() const = 0;
    virtual bool HasChildNodes() const = 0;
    virtual bool IsTextElement() const = 0;
    virtual std::string LocalName() const = 0;
    virtual std::string NamespaceURI() const = 0;
    virtual std::string NodeName() const = 0;
    virtual TNodeType NodeType() const = 0;
    virtual XmlVar NodeValue() = 0;
    virtual IXMLDocumentPtr OwnerDocument() const = 0;
    virtual IXMLNodePtr ParentNode() const = 0;
    virtual std::string Prefix() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual std::string Text() = 0;
    // The same text as a view of the node's characters, without a copy;
    // valid until the node's text changes or the node goes.
    virtual std::string_view TextView() = 0;
    virtual std::string XML() const = 0;
    virtual void PutAttribute(std::string_view name, const XmlVar& value) = 0;
    virtual void SetChildValue(int index, const XmlVar& value) = 0;
    virtual void SetChildValue(std::string_view name, const XmlVar& value) = 0;
    virtual void SetNodeValue(const XmlVar& value) = 0;
    virtual void SetReadOnly(bool value) = 0;
    virtual void SetText(std::string_view value) = 0;
    virtual bool DoSpecialInsert() const = 0;
    virtual void SetDoSpecialInsert(bool value) = 0;
    virtual std::intptr_t Tag() const = 0;
    virtual void SetTag(std::intptr_t value) = 0;
    virtual IXMLNodePtr AddChild(std::string_view tagName, int index = -1) = 0;
    virtual IXMLNodePtr AddChild(std::string_view tagName, std::string_view namespaceURI,
                                 bool generatePrefix = false, int index = -1) = 0;
    virtual IXMLNodePtr CloneNode(bool deep) = 0;
    virtual void DeclareNamespace(std::string_view prefix, std::string_view uri) = 0;
    virtual std::string FindNamespaceURI(std::string_view tagOrPrefix) const = 0;
    virtual IXMLNodePtr FindNamespaceDecl(std::string_view namespaceURI) = 0;
    virtual XmlVar AttributeValueNS(std::string_view name, std::string_view namespaceURI) = 0;
    virtual bool AttrExists(std::string_view name) = 0;
    virtual bool AttrExists(std::string_view name, std::string_view namespaceURI) = 0;
    virtual IXMLNodePtr NextSibling() = 0;
    virtual void Normalize() = 0;
    virtual IXMLNodePtr PreviousSibling() = 0;
    virtual void Resync() = 0;
    virtual void PutAttributeNS(std::string_view name, std::string_view namespaceURI,
                                const XmlVar& value) = 0;
    // XSL transformations are not available: both raise ENotSupportedError.
    virtual std::string TransformNode(const IXMLNodePtr& styleSheet) = 0;
    virtual void TransformNode(const IXMLNodePtr& styleSheet, const IXMLDocumentPtr& outputDoc) = 0;
};

// The layer's own access to a node and its typed children.
class IXMLNodeAccess : public virtual IXMLNode {
public:
    virtual IXMLNodePtr AddChild(std::string_view nodeName, std::string_view namespaceURI,
                                 const TXMLNodeClass& nodeClass, int index) = 0;
    using IXMLNode::AddChild;
    virtual void CheckTextNode() = 0;
    virtual void ClearDocumentRef() = 0;
    virtual IXMLNodePtr CreateAttributeNode(const TDomRef& dom) = 0;
    virtual IXMLNodePtr CreateChildNode(const TDomRef& dom) = 0;
    virtual std::shared_ptr<TXMLNodeCollection> CreateCollection(const TXMLNodeClass& collectionClass,
                                                                 TInterfaceTest itemInterface,
                                                                 std::string_view itemTag,
                                                                 std::string_view itemNamespaceURI = {}) = 0;
    virtual pugi::xml_node DOMElement() const = 0;
    virtual TXMLNode* FindHostedNode(const TXMLNodeClass& nodeClass) = 0;
    virtual const TNodeClassArray& ChildNodeClasses() = 0;
    virtual TXMLNode* HostNode() const = 0;
    virtual TXMLNode* NodeObject() = 0;
    virtual bool HasChildNode(std::string_view childTag) = 0;
    virtual bool HasChildNode(std::string_view childTag, std::string_view namespaceURI) = 0;
    virtual IXMLNodePtr InternalAddChild(const TXMLNodeClass& nodeClass, std::string_view nodeName,
                                         std::string_view namespaceURI, int index) = 0;
    virtual int NestingLevel() const = 0;
    virtual void RegisterChildNode(std::string_view tagName, const TXMLNodeClass& childNodeClass,
                                   std::string_view namespaceURI = {}) = 0;
    virtual void RegisterChildNodes(const std::vector<std::string>& childTags,
                                    const std::vector<TXMLNodeClass>& childNodeClasses) = 0;
    virtual void SetCollection(TXMLNodeCollection* value) = 0;
    virtual void SetParentNode(const std::shared_ptr<TXMLNode>& value) = 0;
};

// The node list of a node's children or attributes.
class TXMLNodeList : public IXMLNodeList {
public:
    TXMLNodeList(std::weak_ptr<TXMLNode> owner, std::string defaultNamespaceURI,
                 TNodeListNotification notificationProc);

    int Count() const override { return static_cast<int>(FList.size()); }
    IXMLNodePtr Nodes(int index) override { return Get(index); }
    IXMLNodePtr Nodes(std::string_view name) override;
    int UpdateCount() const override { return FUpdateCount; }
    int Add(const IXMLNodePtr& node) override;
    void BeginUpdate() override { ++FUpdateCount; }
    void Clear() override;
    int Delete(int index) override;
    int Delete(std::string_view name) override { return Delete(name, FDefaultNamespaceURI); }
    int Delete(std::string_view name, std::string_view namespaceURI) override;
    void EndUpdate() override;
    IXMLNodePtr First() override { return FList.empty() ? nullptr : FList.front(); }
    IXMLNodePtr FindNode(std::string_view name) override { return FindNode(name, FDefaultNamespaceURI); }
    IXMLNodePtr FindNode(std::string_view name, std::string_view namespaceURI) override;
    IXMLNodePtr FindNode(TInterfaceTest offers) override;
    IXMLNodePtr FindSibling(const IXMLNodePtr& node, int delta) override;
    IXMLNodePtr Get(int index) override;
    int IndexOf(const IXMLNodePtr& node) const override;
    int IndexOf(std::string_view name) const override { return IndexOf(name, FDefaultNamespaceURI); }
    int IndexOf(std::string_view name, std::string_view namespaceURI) const override;
    void Insert(int index, const IXMLNodePtr& node) override;
    IXMLNodePtr Last() override { return FList.empty() ? nullptr : FList.back(); }
    int Remove(const IXMLNodePtr& node) override;
    IXMLNodePtr ReplaceNode(const IXMLNodePtr& oldNode, const IXMLNodePtr& newNode) override;

    // Inside the layer: filling without notification, and the insert proper.
    void AddRaw(IXMLNodePtr node) { FList.push_back(std::move(node)); }
    void InsertRaw(int index, IXMLNodePtr node);
    int InternalInsert(int index, const IXMLNodePtr& node);
    const std::vector<IXMLNodePtr>& Items() const { return FList; }
    const std::string& DefaultNamespaceURI() const { return FDefaultNamespaceURI; }
    std::shared_ptr<TXMLNode> Owner() const { return FOwner.lock(); }

private:
    void Notify(TNodeListOperation op, IXMLNodePtr& node, const TIndexOrName& indexOrName, bool before);

    std::vector<IXMLNodePtr> FList;
    TNodeListNotification FNotificationProc;
    std::weak_ptr<TXMLNode> FOwner;
    int FUpdateCount = 0;
    std::string FDefaultNamespaceURI;
};

class TXMLNode : public IXMLNodeAccess, public std::enable_shared_from_this<TXMLNode> {
public:
    explicit TXMLNode(const TXMLNodeInit& init);
    // The same, taking over the references of init (a wrapper per child of
    // a long list costs no further reference counting).
    explicit TXMLNode(TXMLNodeInit&& init);
    ~TXMLNode() override;
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // Runs once right after construction, when shared_from_this works; typed
    // classes register their child classes and collections here.
    virtual void AfterConstruction() {}

    // IXMLNode
    XmlVar AttributeValue(std::string_view name) override;
    IXMLNodeListPtr GetAttrList() override;
    IXMLNodeListPtr ChildNodes() override;
    XmlVar ChildValue(int index) override;
    XmlVar ChildValue(std::string_view name) override;
    IXMLNodeCollectionPtr Collection() override;
    TDomRef DOMNode() const override { return FDOMNode; }
    bool HasChildNodes() const override;
    bool IsTextElement() const override;
    std::string LocalName() const override;
    std::string NamespaceURI() const override;
    std::string NodeName() const override;
    TNodeType NodeType() const override;
    XmlVar NodeValue() override;
    IXMLDocumentPtr OwnerDocument() const override;
    IXMLNodePtr ParentNode() const override;
    std::string Prefix() const override;
    bool ReadOnly() const override { return FReadOnly; }
    std::string Text() override;
    std::string_view TextView() override;
    std::string XML() const override;
    void PutAttribute(std::string_view name, const XmlVar& value) override;
    void SetChildValue(int index, const XmlVar& value) override;
    void SetChildValue(std::string_view name, const XmlVar& value) override;
    void SetNodeValue(const XmlVar& value) override;
    void SetReadOnly(bool value) override { FReadOnly = value; }
    void SetText(std::string_view value) override;
    bool DoSpecialInsert() const override { return FDoSpecialInsert; }
    void SetDoSpecialInsert(bool value) override { FDoSpecialInsert = value; }
    std::intptr_t Tag() const override { return FTag; }
    void SetTag(std::intptr_t value) override { FTag = value; }
    IXMLNodePtr AddChild(std::string_view tagName, int index = -1) override;
    IXMLNodePtr AddChild(std::string_view tagName, std::string_view namespaceURI, bool generatePrefix = false,
                         int index = -1) override;
    IXMLNodePtr CloneNode(bool deep) override;
    void DeclareNamespace(std::string_view prefix, std::string_view uri) override;
    std::string FindNamespaceURI(std::string_view tagOrPrefix) const override;
    IXMLNodePtr FindNamespaceDecl(std::string_view namespaceURI) override;
    XmlVar AttributeValueNS(std::string_view name, std::string_view namespaceURI) override;
    bool AttrExists(std::string_view name) override;
    bool AttrExists(std::string_view name, std::string_view namespaceURI) override;
    IXMLNodePtr NextSibling() override;
    void Normalize() override;
    IXMLNodePtr PreviousSibling() override;
    void Resync() override;
    void PutAttributeNS(std::string_view name, std::string_view namespaceURI, const XmlVar& value) override;
    std::string TransformNode(const IXMLNodePtr& styleSheet) override;
    void TransformNode(const IXMLNodePtr& styleSheet, const IXMLDocumentPtr& outputDoc) override;

    // IXMLNodeAccess
    IXMLNodePtr AddChild(std::string_view nodeName, std::string_view namespaceURI,
                         const TXMLNodeClass& nodeClass, int index) override;
    void CheckTextNode() override;
    void ClearDocumentRef() override;
    IXMLNodePtr CreateAttributeNode(const TDomRef& dom) override;
    IXMLNodePtr CreateChildNode(const TDomRef& dom) override;
    std::shared_ptr<TXMLNodeCollection> CreateCollection(const TXMLNodeClass& collectionClass,
                                                         TInterfaceTest itemInterface,
                                                         std::string_view itemTag,
                                                         std::string_view itemNamespaceURI = {}) override;
    pugi::xml_node DOMElement() const override;
    TXMLNode* FindHostedNode(const TXMLNodeClass& nodeClass) override;
    const TNodeClassArray& ChildNodeClasses() override;
    TXMLNode* HostNode() const override { return FHostNode; }
    TXMLNode* NodeObject() override { return this; }
    bool HasChildNode(std::string_view childTag) override;
    bool HasChildNode(std::string_view childTag, std::string_view namespaceURI) override;
    IXMLNodePtr InternalAddChild(const TXMLNodeClass& nodeClass, std::string_view nodeName,
                                 std::string_view namespaceURI, int index) override;
    int NestingLevel() const override;
    void RegisterChildNode(std::string_view tagName, const TXMLNodeClass& childNodeClass,
                           std::string_view namespaceURI = {}) override;
    void RegisterChildNodes(const std::vector<std::string>& childTags,
                            const std::vector<TXMLNodeClass>& childNodeClasses) override;
    void SetCollection(TXMLNodeCollection* value) override;
    void SetParentNode(const std::shared_ptr<TXMLNode>& value) override;

    // Inside the layer.
    const std::shared_ptr<TDomHolder>& Holder() const { return FHolder; }
    std::shared_ptr<TXMLDocument> Document() const { return FDocument.lock(); }
    void SetDocument(std::weak_ptr<TXMLDocument> doc) { FDocument = std::move(doc); }
    TXMLNodeClass NodeClass() const { return FNodeClass; }
    void SetNodeClass(const TXMLNodeClass& c) { FNodeClass = c; }
    bool IsDocElement() const { return FIsDocElement; }
    // Fields the collection and the hosted protocol use.
    void AddHostedNode(TXMLNode* node) { FHostedNodes.push_back(node); }
    void RemoveHostedNode(TXMLNode* node);
    TNodeListNotification FOnHostChildNotify;
    TNodeListNotification FOnHostAttrNotify;
    // Repoints an attribute wrapper at another DOM attribute.
    void RebindAttribute(const TDomRef& dom);
    // Wraps a DOM node of this tree in a fresh TXMLNode with no parent.
    static std::shared_ptr<TXMLNode> Wrap(const TDomRef& dom, const std::shared_ptr<TDomHolder>& holder,
                                          const std::weak_ptr<TXMLDocument>& doc);
    // True when node has name and namespace (empty namespace matches any).
    static bool NodeMatches(IXMLNode& node, std::string_view name, std::string_view namespaceURI);

protected:
    virtual void ChildListNotify(TNodeListOperation operation, IXMLNodePtr& node,
                                 const TIndexOrName& indexOrName, bool beforeOperation);
    virtual void AttrListNotify(TNodeListOperation operation, IXMLNodePtr& node,
                                const TIndexOrName& indexOrName, bool beforeOperation);
    virtual void DoNodeChange(TNodeChange changeType, bool beforeOperation);
    virtual void SetAttributeNodes(IXMLNodeListPtr value);
    virtual void SetChildNodes(IXMLNodeListPtr value);
    virtual IXMLNodeListPtr CreateAttributeList();
    virtual IXMLNodeListPtr CreateChildList();
    // Brings the DOM in line with the child list after an update in which
    // children were inserted or removed without touching the DOM.
    void SyncChildrenToDom();
    void SetDOMNode(const TDomRef& dom) { FDOMNode = dom; }
    std::string GetPrefixedName(std::string_view name, std::string_view uri);

    friend class TXMLNodeList;
    friend class TXMLNodeCollection;
    friend class TXMLDocument;

    IXMLNodeListPtr FAttributeNodes;
    IXMLNodeListPtr FChildNodes;
    TNodeClassArray FChildNodeClasses;
    std::weak_ptr<TXMLNode> FCollection;
    std::weak_ptr<TXMLDocument> FDocument;
    TDomRef FDOMNode;
    std::shared_ptr<TDomHolder> FHolder;
    TXMLNode* FHostNode = nullptr;
    std::weak_ptr<TXMLNode> FParentNode;
    std::vector<TXMLNode*> FHostedNodes;
    bool FIsDocElement = false;
    bool FReadOnly = false;
    bool FDoSpecialInsert = false;
    bool FPendingSync = false;
    std::intptr_t FTag = 0;
    TXMLNodeClass FNodeClass;
    std::unique_ptr<std::string> FTextBuf; // TextView of a text the layer makes up (declarations)
};

template <class T> TXMLNodeClass NodeClassOf() {
    TXMLNodeClass c;
    c.create = [](const TXMLNodeInit& init) -> std::shared_ptr<TXMLNode> {
        auto node = std::make_shared<T>(init);
        node->SetNodeClass(NodeClassOf<T>());
        node->AfterConstruction();
        return node;
    };
    c.isInstance = [](const TXMLNode* n) { return dynamic_cast<const T*>(n) != nullptr; };
    return c;
}

} // namespace kel
