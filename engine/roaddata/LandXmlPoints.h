#pragma once
// Point groups of a LandXML document written as plain nodes: CgPoints,
// CgPoint, Feature and Property elements, with locale-free number texts.
#include "core/base/XMLNode.h"

#include <string>
#include <string_view>

namespace kel {

// The number with Decimals decimals ("%.*f" without the locale) as the
// XML files write it: no "-0", a value that is not finite as 0.
std::string XmlFixedText(double V, int Decimals);
// The numbers with Decimals decimals, separated by single spaces.
std::string XYText(double X, double Y, int Decimals);
std::string XYZText(double X, double Y, double Z, int Decimals);

// A new "CgPoints" element under Parent (the LandXML root, or any node).
IXMLNodePtr AddCgPointsNode(const IXMLNodePtr& Parent);
// A new "CgPoint" under the group, with "name" (always), "desc" (when not
// empty) and the text.
IXMLNodePtr AddCgPointNode(const IXMLNodePtr& CgPoints, std::string_view Name, std::string_view Desc,
                           std::string_view Text);
// Appends many CgPoint elements to a group straight into its DOM node (the
// node's wrappers are brought up to date when the writer goes).
class TCgPointWriter {
public:
    explicit TCgPointWriter(IXMLNodePtr CgPoints);
    ~TCgPointWriter();
    TCgPointWriter(const TCgPointWriter&) = delete;
    TCgPointWriter& operator=(const TCgPointWriter&) = delete;
    void Add(std::string_view Name, std::string_view Desc, std::string_view Text);

private:
    IXMLNodePtr FGroup;
    pugi::xml_node FDom;
};

// When Value is not empty: the Property labelled Label in the Feature named
// FeatureName gets Value; the Feature and the Property are added when missing.
void SetCgFeatureProperty(const IXMLNodePtr& CgPoints, std::string_view FeatureName, std::string_view Label,
                          std::string_view Value);

} // namespace kel
