#pragma once
// A light view of one element of a document's tree, for the engine's own
// readers of large documents (the points and faces of a surface): walking
// it makes no node objects and reading a text copies no characters.
//
// A view does not own anything: it is valid while its document is alive and
// its tree is not changed (a node, its document or its document element
// held by the caller keeps the tree alive). Views see the elements of the
// tree only, in document order, as the node lists do.
#include "core/base/XMLNode.h"

#include <string_view>

namespace kel {

class TXMLNodeView {
public:
    TXMLNodeView() = default;
    // The element a node of the layer wraps (an empty view for other kinds).
    explicit TXMLNodeView(const IXMLNode& node);

    explicit operator bool() const { return static_cast<bool>(node_); }
    // Qualified name, and the part after the prefix.
    std::string_view NodeName() const;
    std::string_view LocalName() const;
    // The first child element whose qualified or local name is name (the
    // lookup of the node lists, without creation), else an empty view.
    TXMLNodeView Child(std::string_view name) const;
    // The first child element, and the next element after this one.
    TXMLNodeView FirstChild() const;
    TXMLNodeView NextSibling() const;
    // The element's text: that of its single text or CDATA child, empty
    // without children. Content of several children (or one that is not a
    // text) raises the error of IXMLNode::Text.
    std::string_view Text() const;
    bool AttrExists(std::string_view name) const;
    // The attribute's text, empty when there is none.
    std::string_view Attribute(std::string_view name) const;

private:
    TXMLNodeView(pugi::xml_node n, const TDomHolder* h) : node_(n), holder_(h) {}
    static TXMLNodeView ElementFrom(pugi::xml_node n, const TDomHolder* h);
    pugi::xml_node node_;
    const TDomHolder* holder_ = nullptr;
};

} // namespace kel
