/*
 * Gives typed access to XML elements: one class reads and writes attributes, text and single
 * children of a node, the other treats same-named children of a parent as an indexed list. Neither
 * caches children; each call walks the live child list, so changes made elsewhere in the tree show
 * up at once. New elements take the parent's namespace and prefix, and are placed by a tag order
 * that the caller supplies.
 */
#include "engine/landxml/LandXMLBindingBase.h"

#include "engine/landxml/LandXMLWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kel::landxml {

namespace {

bool IsElementNamed(const IXMLNodePtr& N, const char* Tag) {
    return N && N->NodeType() == ntElement && N->LocalName() == Tag;
}

// A new element: in the parent's namespace, without a prefix of its own when
// the parent has none.
IXMLNodePtr NewChild(const IXMLNodePtr& Parent, const char* Tag, int Index) {
    const std::string ns = Parent->NamespaceURI();
    const std::string prefix = Parent->Prefix();
    // With parent prefix "x" and tag "P" the name becomes "x:P", so the child resolves to the same
    // namespace as its parent.
    const std::string name = prefix.empty() ? std::string(Tag) : prefix + ":" + Tag;
    if (ns.empty())
        return Parent->AddChild(name, Index);
    return Parent->AddChild(name, ns, false, Index);
}

// Where a first child Tag goes: before the first child whose tag Order puts
// after Tag; -1 (the end) when none.
int SchemaPlace(const IXMLNodePtr& Parent, const char* Tag, const char* const* Order) {
    // Order is a list ended by a null pointer. For order A, B, C and children A, C, a new B gets
    // index 1, before C. A tag missing from the list goes to the end.
    const char* const* at = Order;
    while (*at && std::strcmp(*at, Tag) != 0)
        ++at;
    if (!*at)
        return -1;
    IXMLNodeListPtr l = Parent->ChildNodes();
    // The index counts all child nodes, including text and comments, because AddChild takes a
    // position among them.
    for (int i = 0, n = l->Count(); i < n; ++i) {
        IXMLNodePtr c = l->Get(i);
        if (c->NodeType() != ntElement)
            continue;
        const std::string name = c->LocalName();
        for (const char* const* later = at + 1; *later; ++later)
            if (name == *later)
                return i;
    }
    return -1;
}

} // namespace

TLxNode::TLxNode(IXMLNodePtr Node) : FNode(std::move(Node)) {
    if (!FNode)
        throw EXMLDocError("no element to bind");
}

std::string TLxNode::AttrS(const char* Name) const {
    return XmlVarToText(FNode->AttributeValue(Name));
}

double TLxNode::AttrD(const char* Name) const {
    return XmlTextToFloat(AttrS(Name));
}

// A missing or blank attribute reads as 0. Blanks around the digits are accepted, so " 12 " gives
// 12, but "12x" throws.
std::int64_t TLxNode::AttrI(const char* Name) const {
    const std::string t = AttrS(Name);
    if (t.find_first_not_of(" \t\r\n") == std::string::npos)
        return 0;
    size_t used = 0;
    std::int64_t v = 0;
    // stoll throws for text without digits and for values beyond 64 bits; both leave here as
    // EConvertError.
    try {
        v = std::stoll(t, &used, 10);
    } catch (const std::exception&) {
        throw EConvertError("'" + t + "' is not a valid integer value");
    }
    if (t.find_first_not_of(" \t\r\n", used) != std::string::npos)
        throw EConvertError("'" + t + "' is not a valid integer value");
    return v;
}

// Counterpart of PutR: an infinite value in the file is 0 in the program, and 0 is written as
// "INF".
double TLxNode::AttrR(const char* Name) const {
    const double v = AttrD(Name);
    return std::isinf(v) ? 0.0 : v;
}

// Lets a caller tell an absent attribute, "(null)", from one that is present but empty.
std::string TLxNode::AttrCode(const char* Name) const {
    return FNode->AttrExists(Name) ? AttrS(Name) : std::string("(null)");
}

int TLxNode::AttrState(const char* Name) const {
    return StrToStateType(AttrS(Name));
}

// An index outside the state table writes an empty attribute, which AttrState reads back as -1.
void TLxNode::PutState(const char* Name, int Value) {
    FNode->PutAttribute(Name, StateTypeToStr(Value));
}

void TLxNode::PutS(const char* Name, std::string_view Value, bool SkipEmpty) {
    // Skipping leaves an existing attribute as it was; it does not remove it.
    if (SkipEmpty && Value.empty())
        return;
    FNode->PutAttribute(Name, std::string(Value));
}

void TLxNode::PutD(const char* Name, double Value) {
    FNode->PutAttribute(Name, XmlFloatToText(Value));
}

void TLxNode::PutI(const char* Name, std::int64_t Value) {
    FNode->PutAttribute(Name, std::to_string(Value));
}

void TLxNode::PutR(const char* Name, double Value) {
    FNode->PutAttribute(Name, Value == 0 ? std::string("INF") : XmlFloatToText(Value));
}

IXMLNodePtr TLxNode::Child(const char* Tag) const {
    IXMLNodeListPtr l = FNode->ChildNodes();
    for (int i = 0, n = l->Count(); i < n; ++i) {
        IXMLNodePtr c = l->Get(i);
        if (IsElementNamed(c, Tag))
            return c;
    }
    return nullptr;
}

// Returns the existing child if there is one, so repeated calls do not create duplicates.
IXMLNodePtr TLxNode::MakeChild(const char* Tag, const char* const* Order) {
    if (IXMLNodePtr c = Child(Tag))
        return c;
    return NewChild(FNode, Tag, SchemaPlace(FNode, Tag, Order));
}

std::string TLxNode::TextValue() const {
    return FNode->Text();
}

void TLxNode::SetTextValue(std::string_view Value) {
    FNode->SetText(Value);
}

// Tag and Order are kept as pointers, so the strings and the table must outlive the list. The null
// check looks at FParent because Parent has already been moved from.
TLxList::TLxList(IXMLNodePtr Parent, const char* Tag, const char* const* Order)
    : FParent(std::move(Parent)), FTag(Tag), FOrder(Order) {
    if (!FParent)
        throw EXMLDocError("no element to bind");
}

int TLxList::Count() const {
    IXMLNodeListPtr l = FParent->ChildNodes();
    int k = 0;
    for (int i = 0, n = l->Count(); i < n; ++i)
        k += IsElementNamed(l->Get(i), FTag) ? 1 : 0;
    return k;
}

// Maps an item number to its position among all children. With children text, P, text, P, items 0
// and 1 map to 1 and 3, item 2 maps to 4, one past the end, and 3 throws.
int TLxList::ChildIndex(int Index) const {
    IXMLNodeListPtr l = FParent->ChildNodes();
    int k = 0;
    const int n = l->Count();
    for (int i = 0; i < n; ++i) {
        if (!IsElementNamed(l->Get(i), FTag))
            continue;
        if (k == Index)
            return i;
        ++k;
    }
    if (Index == k)
        return n;
    throw ERangeError(std::string(FTag) + " list index out of bounds (" + std::to_string(Index) + ")");
}

IXMLNodePtr TLxList::ItemNode(int Index) const {
    // Checked here because ChildIndex accepts an index equal to the count, where there is no node
    // to fetch.
    if (Index < 0 || Index >= Count())
        throw ERangeError(std::string(FTag) + " list index out of bounds (" + std::to_string(Index) + ")");
    return FParent->ChildNodes()->Get(ChildIndex(Index));
}

IXMLNodePtr TLxList::AddNode() {
    // After the last item, so that items stay together.
    IXMLNodeListPtr l = FParent->ChildNodes();
    for (int i = l->Count() - 1; i >= 0; --i)
        if (IsElementNamed(l->Get(i), FTag))
            return NewChild(FParent, FTag, i + 1 < l->Count() ? i + 1 : -1);
    // Without an item to follow, the place comes from the schema order.
    return NewChild(FParent, FTag, SchemaPlace(FParent, FTag, FOrder));
}

IXMLNodePtr TLxList::InsertNode(int Index) {
    const int n = Count();
    if (Index < 0 || Index > n)
        throw ERangeError(std::string(FTag) + " list index out of bounds (" + std::to_string(Index) + ")");
    // Inserting at the end goes through AddNode, which puts the element right after the last item
    // instead of behind unrelated siblings.
    if (Index == n)
        return AddNode();
    return NewChild(FParent, FTag, ChildIndex(Index));
}

namespace {
const char* const kStates[] = {"abandoned", "destroyed", "existing", "proposed"};
}

// The match is exact, including case; other text gives -1.
int StrToStateType(std::string_view Text) {
    for (int i = 0; i < 4; ++i)
        if (Text == kStates[i])
            return i;
    return -1;
}

std::string StateTypeToStr(int Index) {
    return Index >= 0 && Index < 4 ? kStates[Index] : "";
}

IXMLDocumentPtr NewBindingDocument(const char* Tag) {
    IXMLDocumentPtr doc = CreateEmptyXMLDocument("1.0");
    doc->SetEncoding("UTF-8");
    // The root carries the LandXML namespace, which NewChild then passes on to the elements added
    // below it.
    doc->AddChild(Tag, kLandXMLNamespace);
    return doc;
}

} // namespace kel::landxml
