/*
 * Builds CgPoints groups and the texts and properties inside them. Coordinates pass through
 * AppendNumber, so they share one number format that does not depend on the locale. Single nodes
 * are added through the XML wrappers, while TCgPointWriter appends to the pugixml node directly
 * and resynchronises the wrappers in its destructor.
 */
#include "engine/roaddata/LandXmlPoints.h"

#include <charconv>
#include <cmath>

namespace kel {

namespace {

// Appends to out, so callers can join several numbers: 1234.5 with 3 decimals adds "1234.500".
// Negative Decimals count as 0.
void AppendNumber(std::string& out, double v, int Decimals) {
    char buf[400];
    if (!std::isfinite(v))
        v = 0;
    if (v == 0)
        v = 0; // no "-0"
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, Decimals < 0 ? 0 : Decimals);
    // A huge value or a large Decimals can overflow the 400 characters; the shortest exact form,
    // which fits, is written then.
    if (r.ec != std::errc())
        r = std::to_chars(buf, buf + sizeof(buf), v);
    out.append(buf, r.ptr);
}

// Returns the first direct child element whose tag and attribute value match exactly, or null. The
// search does not go deeper.
IXMLNodePtr FindChild(const IXMLNodePtr& Parent, std::string_view Tag, std::string_view Attr,
                      std::string_view Value) {
    IXMLNodeListPtr list = Parent->ChildNodes();
    for (int i = 0; i < list->Count(); ++i) {
        IXMLNodePtr n = list->Nodes(i);
        if (n->NodeType() == ntElement && n->NodeName() == Tag && n->AttrExists(Attr) &&
            XmlVarToText(n->AttributeValue(Attr)) == Value)
            return n;
    }
    return nullptr;
}

} // namespace

std::string XmlFixedText(double V, int Decimals) {
    std::string s;
    AppendNumber(s, V, Decimals);
    return s;
}

std::string XYText(double X, double Y, int Decimals) {
    std::string s;
    AppendNumber(s, X, Decimals);
    s += ' ';
    AppendNumber(s, Y, Decimals);
    return s;
}

std::string XYZText(double X, double Y, double Z, int Decimals) {
    std::string s = XYText(X, Y, Decimals);
    s += ' ';
    AppendNumber(s, Z, Decimals);
    return s;
}

IXMLNodePtr AddCgPointsNode(const IXMLNodePtr& Parent) {
    return Parent->AddChild("CgPoints");
}

IXMLNodePtr AddCgPointNode(const IXMLNodePtr& CgPoints, std::string_view Name, std::string_view Desc,
                           std::string_view Text) {
    IXMLNodePtr p = CgPoints->AddChild("CgPoint");
    p->PutAttribute("name", std::string(Name));
    if (!Desc.empty())
        p->PutAttribute("desc", std::string(Desc));
    p->SetText(Text);
    return p;
}

// FGroup is declared before FDom and so is initialised first; FDom must read the member, as the
// parameter has been moved from.
TCgPointWriter::TCgPointWriter(IXMLNodePtr CgPoints)
    : FGroup(std::move(CgPoints)), FDom(FGroup->DOMNode().node) {}

TCgPointWriter::~TCgPointWriter() {
    // An exception leaving a destructor would end the program, so a failing Resync is swallowed.
    try {
        FGroup->Resync();
    } catch (...) {
    }
}

void TCgPointWriter::Add(std::string_view Name, std::string_view Desc, std::string_view Text) {
    // Without a DOM node the point goes through the slower wrapper path.
    if (!FDom) {
        AddCgPointNode(FGroup, Name, Desc, Text);
        return;
    }
    pugi::xml_node p = FDom.append_child("CgPoint");
    // A string_view need not end in a zero, which pugixml expects, hence the temporary string;
    // pugixml copies the text.
    p.append_attribute("name").set_value(std::string(Name).c_str());
    if (!Desc.empty())
        p.append_attribute("desc").set_value(std::string(Desc).c_str());
    p.append_child(pugi::node_pcdata).set_value(std::string(Text).c_str());
}

void SetCgFeatureProperty(const IXMLNodePtr& CgPoints, std::string_view FeatureName, std::string_view Label,
                          std::string_view Value) {
    // Leaving before the search means an empty value creates no Feature and does not erase an
    // existing value.
    if (Value.empty())
        return;
    IXMLNodePtr f = FindChild(CgPoints, "Feature", "name", FeatureName);
    if (!f) {
        f = CgPoints->AddChild("Feature");
        f->PutAttribute("name", std::string(FeatureName));
    }
    IXMLNodePtr p = FindChild(f, "Property", "label", Label);
    if (!p) {
        p = f->AddChild("Property");
        p->PutAttribute("label", std::string(Label));
    }
    p->PutAttribute("value", std::string(Value));
}

} // namespace kel
