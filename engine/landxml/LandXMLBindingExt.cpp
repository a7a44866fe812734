// The hand-written members of the LandXML element binding: the J-LandXML
// values kept in Feature/Property children, and search by name in surface
// lists. Names and labels compare ignoring ASCII case.
#include "engine/landxml/LandXMLBinding.h"

namespace kel::landxml {

namespace {

bool SameAsciiText(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i) {
        char a = A[i], b = B[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

template <class TList> int IndexOfNameIn(const TList& List, std::string_view Name) {
    for (int i = 0, n = List.Count(); i < n; ++i)
        if (SameAsciiText(List.Get_Item(i)->Get_Name(), Name))
            return i;
    return -1;
}

} // namespace

IXMLPropertyPtr TXMLPropertyList::FindByLabel(std::string_view Label) {
    for (int i = 0, n = Count(); i < n; ++i) {
        IXMLPropertyPtr p = Get_Item(i);
        if (SameAsciiText(p->Get_Label(), Label))
            return p;
    }
    return nullptr;
}

IXMLFeaturePtr TXMLFeatureList::FindFeature(std::string_view FeatureName) {
    for (int i = 0, n = Count(); i < n; ++i) {
        IXMLFeaturePtr f = Get_Item(i);
        if (SameAsciiText(f->Get_Name(), FeatureName))
            return f;
    }
    return nullptr;
}

IXMLPropertyPtr TXMLFeatureList::FindProperty(std::string_view FeatureName, std::string_view Label) {
    for (int i = 0, n = Count(); i < n; ++i) {
        IXMLFeaturePtr f = Get_Item(i);
        if (!SameAsciiText(f->Get_Name(), FeatureName))
            continue;
        if (IXMLPropertyPtr p = f->Get_Property()->FindByLabel(Label))
            return p;
    }
    return nullptr;
}

void TXMLFeatureList::SetPropertyValue(std::string_view FeatureName, std::string_view Label,
                                       std::string_view Value) {
    if (Value.empty())
        return;
    if (IXMLPropertyPtr p = FindProperty(FeatureName, Label)) {
        p->Set_Value(Value);
        return;
    }
    IXMLFeaturePtr f = FindFeature(FeatureName);
    if (!f) {
        f = Add();
        f->Set_Name(FeatureName); // nothing for the empty name
    }
    IXMLPropertyPtr p = f->Get_Property()->Add();
    p->Set_Label(Label);
    p->Set_Value(Value);
}

void TXMLFeatureList::DeleteProperty(std::string_view FeatureName, std::string_view Label) {
    for (int i = Count() - 1; i >= 0; --i) {
        IXMLFeaturePtr f = Get_Item(i);
        if (!SameAsciiText(f->Get_Name(), FeatureName))
            continue;
        IXMLNodePtr fn = f->Node();
        IXMLNodeListPtr kids = fn->ChildNodes();
        for (int k = kids->Count() - 1; k >= 0; --k) {
            IXMLNodePtr c = kids->Get(k);
            if (c->NodeType() == ntElement && c->LocalName() == "Property" &&
                SameAsciiText(XmlVarToText(c->AttributeValue("label")), Label))
                kids->Delete(k);
        }
        if (fn->ChildNodes()->Count() == 0)
            FParent->ChildNodes()->Remove(fn);
    }
}

int TXMLSurfacesList::IndexOfName(std::string_view Name) {
    return IndexOfNameIn(*this, Name);
}

int TXMLSurfaceList::IndexOfName(std::string_view Name) {
    return IndexOfNameIn(*this, Name);
}

} // namespace kel::landxml
