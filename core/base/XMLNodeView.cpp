#include "core/base/XMLNodeView.h"

#include "core/base/internal/XMLUtil.h"

namespace kel {

using namespace xmlutil;

TXMLNodeView::TXMLNodeView(const IXMLNode& node) {
    const TDomRef dom = node.DOMNode();
    const auto* impl = dynamic_cast<const TXMLNode*>(&node);
    if (!impl || dom.IsAttribute() || dom.node.type() != pugi::node_element)
        return;
    node_ = dom.node;
    holder_ = impl->Holder().get();
}

// The first element from n on among its siblings (the parking element hidden).
// Node handles are tested through their pointer: a walk over a million
// siblings calls into the parser library only to step and to read the kind.
TXMLNodeView TXMLNodeView::ElementFrom(pugi::xml_node n, const TDomHolder* h) {
    while (TDomHolder::RawOf(n) && n.type() != pugi::node_element)
        n = n.next_sibling();
    if (!TDomHolder::RawOf(n) || h->IsLimboFast(n))
        return {};
    return {n, h};
}

std::string_view TXMLNodeView::NodeName() const {
    return node_.name();
}

std::string_view TXMLNodeView::LocalName() const {
    return LocalOf(node_.name());
}

TXMLNodeView TXMLNodeView::Child(std::string_view name) const {
    for (TXMLNodeView c = FirstChild(); c; c = c.NextSibling()) {
        const std::string_view q = c.NodeName();
        if (q == name || LocalOf(q) == name)
            return c;
    }
    return {};
}

TXMLNodeView TXMLNodeView::FirstChild() const {
    if (!TDomHolder::RawOf(node_))
        return {};
    return ElementFrom(node_.first_child(), holder_);
}

TXMLNodeView TXMLNodeView::NextSibling() const {
    if (!TDomHolder::RawOf(node_))
        return {};
    return ElementFrom(node_.next_sibling(), holder_);
}

std::string_view TXMLNodeView::Text() const {
    if (!TDomHolder::RawOf(node_))
        return {};
    const pugi::xml_node c = node_.first_child();
    if (!TDomHolder::RawOf(c))
        return {};
    const pugi::xml_node_type t = c.type();
    if (TDomHolder::RawOf(c.next_sibling()) || (t != pugi::node_pcdata && t != pugi::node_cdata))
        throw EXMLDocError(Format1("要素 \"%s\" に単一のテキスト ノードが含まれていません", node_.name()));
    return c.value();
}

bool TXMLNodeView::AttrExists(std::string_view name) const {
    if (!node_)
        return false;
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute())
        if (name == a.name())
            return true;
    return false;
}

std::string_view TXMLNodeView::Attribute(std::string_view name) const {
    if (!node_)
        return {};
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute())
        if (name == a.name())
            return a.value();
    return {};
}

} // namespace kel
