#pragma once
// The node and list bases of the generated LandXML element binding
// (LandXMLBinding.h): attribute reads and writes over the XML document layer,
// children found by local name, new elements made in their parent's
// namespace.
#include "core/base/XMLDocument.h"
#include "core/base/XMLNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kel {
class TStream;
}

namespace kel::landxml {

class IXMLFeatureList;

// The alignment references of a surface: the values of the properties
// labelled "alignmentRefs" of its unnamed features, feature by feature and
// property by property. A list over the surface's features, not a copy.
class TXMLAlignmentRefs {
public:
    explicit TXMLAlignmentRefs(std::shared_ptr<IXMLFeatureList> Features);
    // Calls Callback(index, value) in order until it answers false.
    void ForEachAlignmentRef(const std::function<bool(int Index, const std::string& Value)>& Callback) const;
    int GetCount() const;
    // ERangeError "IXMLStrings.GetItems[n]" for an index that does not exist.
    std::string GetItems(int Index) const;
    // A property in the first unnamed feature (added when there is none);
    // -1 and nothing written for an empty text. Duplicates are kept.
    int Add(std::string_view S);
    // Removes every reference and the unnamed features left empty.
    void Clear();
    // The first equal ignoring ASCII case; -1 when none.
    int IndexOf(std::string_view S) const;
    void Assign(const std::vector<std::string>& Source);
    void Assign(const TXMLAlignmentRefs& Source);

private:
    std::shared_ptr<IXMLFeatureList> FFeatures;
};

// The slope list of an alignment (its "SlopeList" feature): per station the
// cross slopes of the left and the right side.
struct TXMLFeature_SlopeList {
    struct TSlopeData {
        double Sta = 0;
        double Value1 = 0; // left side
        double Value2 = 0; // right side, negated against the point list's right slope
    };
    using TSlopeList = std::vector<TSlopeData>;
};

// One side's widening list of an alignment (its "WideningList" feature).
using TWideningFlg = std::uint8_t; // 0 to 4
struct TXMLFeature_WideningList {
    struct TWideningData {
        double Sta = 0;
        double Value[2] = {0, 0}; // the widening read; the second stays 0
        TWideningFlg Flg = 0;
        // The record keeps nothing in streams.
        void LoadFromStream(TStream&) {}
        void SaveToStream(TStream&) const {}
    };
    using TWideningList = std::vector<TWideningData>;
};

class TLxNode {
public:
    explicit TLxNode(IXMLNodePtr Node);

protected:
    // Absent attributes read as empty text or 0.
    std::string AttrS(const char* Name) const;
    double AttrD(const char* Name) const;
    std::int64_t AttrI(const char* Name) const;
    // A radius: an infinite value reads as 0.
    double AttrR(const char* Name) const;
    // A point code: "(null)" when the element has none.
    std::string AttrCode(const char* Name) const;
    // A point state as an index (StrToStateType).
    int AttrState(const char* Name) const;
    // SkipEmpty: an empty text leaves the element as it is.
    void PutS(const char* Name, std::string_view Value, bool SkipEmpty = false);
    void PutD(const char* Name, double Value);
    void PutI(const char* Name, std::int64_t Value);
    // A radius: 0 writes "INF".
    void PutR(const char* Name, double Value);
    // StateTypeToStr of the index.
    void PutState(const char* Name, int Value);
    // The first child element of that local name; nullptr when none.
    IXMLNodePtr Child(const char* Tag) const;
    // The same, added when missing: before the first child that Order (the
    // element's child tags in schema order, ending in nullptr) puts after it.
    IXMLNodePtr MakeChild(const char* Tag, const char* const* Order);
    std::string TextValue() const;
    void SetTextValue(std::string_view Value);

    IXMLNodePtr FNode;
};

// The child elements of one local name under a parent.
class TLxList {
public:
    // Order: the parent's child tags in schema order, ending in nullptr.
    TLxList(IXMLNodePtr Parent, const char* Tag, const char* const* Order);

protected:
    int Count() const;
    // ERangeError for an index out of the list.
    IXMLNodePtr ItemNode(int Index) const;
    // After the last item; without items, before the first child that the
    // schema order puts after the items (else at the end).
    IXMLNodePtr AddNode();
    // Before item Index; Index equal to the count adds. ERangeError beyond.
    IXMLNodePtr InsertNode(int Index);
    // The index among the parent's child nodes of item Index, or the count
    // of child nodes for Index == Count().
    int ChildIndex(int Index) const;

    IXMLNodePtr FParent;
    const char* FTag;
    const char* const* FOrder;
};

// Point states: 0 "abandoned", 1 "destroyed", 2 "existing", 3 "proposed";
// any other text (compared case-sensitively) is -1, any other index the
// empty text.
int StrToStateType(std::string_view Text);
std::string StateTypeToStr(int Index);

// A new document with the root Tag in the LandXML 1.2 namespace, UTF-8.
IXMLDocumentPtr NewBindingDocument(const char* Tag);

} // namespace kel::landxml
