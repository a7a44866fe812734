// The hand-written members of the LandXML element binding: the J-LandXML
// values kept in Feature/Property children, the typed values of particular
// elements built on them, cross-sections sorted by station, and search by
// name in surface lists. Names and labels compare ignoring ASCII case.
#include "engine/landxml/LandXMLBinding.h"

#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/Superelevation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

// A number of a slope or widening entry: a decimal with '.', nothing else
// (an empty field too is a conversion error).
double FieldToFloat(std::string_view T) {
    double v = 0;
    const char* b = T.data();
    const char* e = b + T.size();
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
    if (T.empty() || r.ec != std::errc() || r.ptr != e)
        throw EConvertError("'" + std::string(T) + "' is not a valid floating point value");
    return v;
}

int FieldToInt(std::string_view T) {
    int v = 0;
    const char* b = T.data();
    const char* e = b + T.size();
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
    if (T.empty() || r.ec != std::errc() || r.ptr != e)
        throw EConvertError("'" + std::string(T) + "' is not a valid integer value");
    return v;
}

// A value split at single spaces (two spaces give an empty field).
std::vector<std::string_view> Fields(std::string_view V) {
    std::vector<std::string_view> f;
    size_t at = 0;
    for (;;) {
        const size_t sp = V.find(' ', at);
        f.push_back(V.substr(at, sp == std::string_view::npos ? std::string_view::npos : sp - at));
        if (sp == std::string_view::npos)
            return f;
        at = sp + 1;
    }
}

// Entries need a station and a value.
void NeedTwoFields(const std::vector<std::string_view>& F, std::string_view Value) {
    if (F.size() < 2)
        throw EConvertError("'" + std::string(Value) + "' holds no station and value");
}

// Equal within 1e-12 of the smaller magnitude, at least 1e-12.
bool SameValue(double A, double B) {
    const double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(A), std::fabs(B)));
    return std::fabs(A - B) <= tol;
}

// The value of the first such property; Default when there is none.
std::string PropertyText(const IXMLFeatureListPtr& F, std::string_view Name, std::string_view Label,
                         std::string_view Default = {}) {
    IXMLPropertyPtr p = F->FindProperty(Name, Label);
    return p ? p->Get_Value() : std::string(Default);
}

double PropertyNumber(const IXMLFeatureListPtr& F, std::string_view Name, std::string_view Label,
                      double Default) {
    IXMLPropertyPtr p = F->FindProperty(Name, Label);
    return p ? XmlTextToFloat(p->Get_Value()) : Default;
}

// A bulking factor of 0 or 1 is the default and written nowhere.
void PutBulkingFactor(const IXMLFeatureListPtr& F, double V) {
    if (SameValue(V, 0) || SameValue(V, 1))
        return;
    F->SetPropertyValue("material", "bulkingFactorL", XmlFloatToText(V));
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

void TXMLAlignment::GetWideningList(TXMLFeature_WideningList::TWideningList (&Lists)[2]) const {
    Lists[0].clear();
    Lists[1].clear();
    IXMLFeaturePtr f = Get_Feature()->FindFeature("WideningList");
    if (!f)
        return;
    IXMLPropertyListPtr props = f->Get_Property();
    for (int i = 0, n = props->Count(); i < n; ++i) {
        IXMLPropertyPtr p = props->Get_Item(i);
        const std::string label = p->Get_Label();
        const int side = SameAsciiText(label, "widthLeftValue")    ? 0
                         : SameAsciiText(label, "widthRightValue") ? 1
                                                                   : -1;
        if (side < 0)
            continue;
        const std::string value = p->Get_Value();
        const std::vector<std::string_view> fl = Fields(value);
        NeedTwoFields(fl, value);
        TXMLFeature_WideningList::TWideningData d;
        d.Sta = FieldToFloat(fl[0]);
        d.Value[0] = FieldToFloat(fl[1]);
        if (fl.size() > 2)
            d.Flg = TWideningFlg(FieldToInt(fl[2])); // kept in one byte
        Lists[side].push_back(d);
    }
}

void TXMLAlignment::GetSlopeList(TXMLFeature_SlopeList::TSlopeList& List) const {
    List.clear();
    if (IXMLFeaturePtr f = Get_Feature()->FindFeature("SlopeList")) {
        IXMLPropertyListPtr props = f->Get_Property();
        for (int i = 0, n = props->Count(); i < n; ++i) {
            IXMLPropertyPtr p = props->Get_Item(i);
            if (!SameAsciiText(p->Get_Label(), "slopeValue"))
                continue;
            const std::string value = p->Get_Value();
            const std::vector<std::string_view> fl = Fields(value);
            NeedTwoFields(fl, value);
            TXMLFeature_SlopeList::TSlopeData d;
            d.Sta = FieldToFloat(fl[0]);
            d.Value1 = FieldToFloat(fl[1]);
            d.Value2 = fl.size() >= 3 ? FieldToFloat(fl[2]) : -d.Value1;
            List.push_back(d);
        }
        return;
    }
    // Without the feature: the cross slopes of the Superelevation elements.
    auto access = std::dynamic_pointer_cast<IXMLNodeAccess>(FNode);
    if (!access)
        return;
    const TwkSuperElevationList points = MakeWkList(access->DOMElement());
    for (const TwkSuperElevation& pt : points.Items)
        List.push_back({pt.Sta, pt.slope[0], -pt.slope[1]});
}

double TXMLAlignment::GetNormalCrown() const {
    return PropertyNumber(Get_Feature(), "SuperelevationConfig", "normalCrown", 0);
}

double TXMLSpiral::GetA() const {
    return PropertyNumber(Get_Feature(), "", "A", 0);
}

double TXMLCrossSect::GetFormationClOffset() const {
    return PropertyNumber(Get_Feature(), "formation", "clOffset", 0);
}

double TXMLCrossSect::GetFormationFhOffset() const {
    return PropertyNumber(Get_Feature(), "formation", "fhOffset", 0);
}

std::string TXMLCrossSectSurf::GetMaterialUpper() const {
    return PropertyText(Get_Feature(), "material", "upper");
}

std::string TXMLCrossSectSurf::GetMaterialLower() const {
    return PropertyText(Get_Feature(), "material", "lower");
}

double TXMLCrossSectSurf::GetBulkingFactorL() const {
    return PropertyNumber(Get_Feature(), "material", "bulkingFactorL", 1);
}

std::string TXMLDesignCrossSectSurf::GetHeightType() const {
    return PropertyText(Get_Feature(), "", "heightType");
}

bool TXMLCgPoints::IsWidthStakeClosed() const {
    IXMLPropertyPtr p = Get_Feature()->FindProperty("WidthStakePnts", "type");
    return p && SameAsciiText(p->Get_Value(), "close");
}

std::string TXMLProject::GetProjectPhase() const {
    return PropertyText(Get_Feature(), "", "projectPhase");
}

std::string TXMLProject::GetApplicationCriterion() const {
    return PropertyText(Get_Feature(), "", "applicationCriterion");
}

std::string TXMLProject::GetStratumMainData() const {
    return PropertyText(Get_Feature(), "", "stratumMainData");
}

void TXMLProject::SetProjectPhase(std::string_view Value) {
    Get_Feature()->SetPropertyValue("", "projectPhase", Value);
}

void TXMLProject::SetStratumMainData(std::string_view Value) {
    Get_Feature()->SetPropertyValue("", "stratumMainData", Value);
}

void TXMLProject::SetApplicationCriterion(std::string_view Value) {
    Get_Feature()->SetPropertyValue("", "applicationCriterion", Value);
}

std::string TXMLCoordinateSystem::GetDifferTP() const {
    return PropertyText(Get_Feature(), "", "differTP");
}

void TXMLCoordinateSystem::SetDifferTP(std::string_view Value) {
    Get_Feature()->SetPropertyValue("", "differTP", Value);
}

int TXMLSurface::GetCriteriaVersion() const {
    IXMLNodePtr parent = FNode->ParentNode();
    if (!parent || parent->NodeType() != ntElement)
        return 0;
    if (parent->LocalName() != "Surfaces")
        throw EKelError("Invalid class typecast");
    // Up to the root; its first Project names the criterion.
    for (IXMLNodePtr n = parent->ParentNode(); n && n->NodeType() == ntElement; n = n->ParentNode()) {
        if (n->LocalName() != "LandXML")
            continue;
        IXMLProjectPtr project = TXMLLandXML(n).Get_Project();
        return project ? GetCriteriaMinorVersion(project->GetApplicationCriterion()) : -1;
    }
    return 0;
}

TXMLAlignmentRefs TXMLSurface::GetAlignmentRefs() const {
    return TXMLAlignmentRefs(Get_Feature());
}

TXMLAlignmentRefs::TXMLAlignmentRefs(std::shared_ptr<IXMLFeatureList> Features)
    : FFeatures(std::move(Features)) {
    if (!FFeatures)
        throw EXMLDocError("no feature list to bind");
}

void TXMLAlignmentRefs::ForEachAlignmentRef(
    const std::function<bool(int Index, const std::string& Value)>& Callback) const {
    int index = -1;
    for (int i = 0, n = FFeatures->Count(); i < n; ++i) {
        IXMLFeaturePtr f = FFeatures->Get_Item(i);
        if (!f->Get_Name().empty())
            continue;
        IXMLPropertyListPtr props = f->Get_Property();
        for (int k = 0, m = props->Count(); k < m; ++k) {
            IXMLPropertyPtr p = props->Get_Item(k);
            if (!SameAsciiText(p->Get_Label(), "alignmentRefs"))
                continue;
            if (!Callback(++index, p->Get_Value()))
                return;
        }
    }
}

int TXMLAlignmentRefs::GetCount() const {
    int n = 0;
    ForEachAlignmentRef([&](int, const std::string&) {
        ++n;
        return true;
    });
    return n;
}

std::string TXMLAlignmentRefs::GetItems(int Index) const {
    std::string found;
    bool seen = false;
    ForEachAlignmentRef([&](int i, const std::string& v) {
        if (i != Index)
            return true;
        found = v;
        seen = true;
        return false;
    });
    if (!seen)
        throw ERangeError("IXMLStrings.GetItems[" + std::to_string(Index) + "]");
    return found;
}

int TXMLAlignmentRefs::Add(std::string_view S) {
    if (S.empty())
        return -1;
    IXMLFeaturePtr f = FFeatures->FindFeature("");
    if (!f)
        f = FFeatures->Add(); // without a name
    IXMLPropertyPtr p = f->Get_Property()->Add();
    p->Set_Label("alignmentRefs");
    p->Set_Value(S);
    return GetCount() - 1;
}

void TXMLAlignmentRefs::Clear() {
    FFeatures->DeleteProperty("", "alignmentRefs");
}

int TXMLAlignmentRefs::IndexOf(std::string_view S) const {
    int found = -1;
    ForEachAlignmentRef([&](int i, const std::string& v) {
        if (!SameAsciiText(v, S))
            return true;
        found = i;
        return false;
    });
    return found;
}

void TXMLAlignmentRefs::Assign(const std::vector<std::string>& Source) {
    const std::vector<std::string> copy = Source; // Source may be read from this list
    Clear();
    for (const std::string& s : copy)
        Add(s);
}

void TXMLAlignmentRefs::Assign(const TXMLAlignmentRefs& Source) {
    std::vector<std::string> values;
    Source.ForEachAlignmentRef([&](int, const std::string& v) {
        values.push_back(v);
        return true;
    });
    Assign(values);
}

std::string TXMLSurface::GetMaterialUpper() const {
    return PropertyText(Get_Feature(), "material", "upper");
}

std::string TXMLSurface::GetMaterialLower() const {
    return PropertyText(Get_Feature(), "material", "lower");
}

void TXMLSurface::SetMaterialUpper(std::string_view Value) {
    Get_Feature()->SetPropertyValue("material", "upper", Value);
}

void TXMLSurface::SetMaterialLower(std::string_view Value) {
    Get_Feature()->SetPropertyValue("material", "lower", Value);
}

double TXMLSurface::GetBulkingFactorL() const {
    return PropertyNumber(Get_Feature(), "material", "bulkingFactorL", 1);
}

void TXMLSurface::SetBulkingFactorL(double Value) {
    PutBulkingFactor(Get_Feature(), Value);
}

std::vector<std::string> TXMLSurface::GetAreaPnts() const {
    std::vector<std::string> lines;
    IXMLFeatureListPtr features = Get_Feature();
    for (int i = 0, n = features->Count(); i < n; ++i) {
        IXMLFeaturePtr f = features->Get_Item(i);
        if (!SameAsciiText(f->Get_Name(), "AreaPnts"))
            continue;
        IXMLPropertyListPtr props = f->Get_Property();
        for (int k = 0, m = props->Count(); k < m; ++k) {
            IXMLPropertyPtr p = props->Get_Item(k);
            if (SameAsciiText(p->Get_Label(), "areaList"))
                lines.push_back(p->Get_Value());
        }
    }
    return lines;
}

void TXMLSurface::SetAreaPnts(const std::vector<std::string>& Lines) {
    if (Lines.empty())
        return;
    IXMLFeatureListPtr features = Get_Feature();
    IXMLFeaturePtr f = features->FindFeature("AreaPnts");
    if (f) {
        f->Node()->ChildNodes()->Clear();
    } else {
        f = features->Add();
        f->Set_Name("AreaPnts");
    }
    IXMLPropertyListPtr props = f->Get_Property();
    for (const std::string& line : Lines) {
        IXMLPropertyPtr p = props->Add();
        p->Set_Label("areaList");
        p->Set_Value(line);
    }
}

bool TXMLCrossSectList::SortBySta() {
    const int n = Count();
    if (n < 2)
        return true;
    std::vector<IXMLNodePtr> items;
    std::vector<int> slots;
    for (int i = 0; i < n; ++i) {
        slots.push_back(ChildIndex(i));
        items.push_back(ItemNode(i));
    }
    std::vector<double> sta;
    for (const IXMLNodePtr& c : items)
        sta.push_back(XmlTextToFloat(XmlVarToText(c->AttributeValue("sta"))));
    // Each item moves down past the larger stations before it; equal
    // stations keep their order.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    bool moved = false;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = n - 1; j > i; --j) {
            const double a = sta[size_t(order[size_t(j)])], b = sta[size_t(order[size_t(j - 1)])];
            if (a < b && !SameValue(a, b)) {
                std::swap(order[size_t(j)], order[size_t(j - 1)]);
                moved = true;
            }
        }
    if (!moved)
        return true;
    // Each move reaches the tree at once (the layer's update bracket would
    // reorder only its own list, not the siblings in the tree).
    IXMLNodeListPtr kids = FParent->ChildNodes();
    for (const IXMLNodePtr& c : items)
        kids->Remove(c);
    for (int k = 0; k < n; ++k)
        kids->Insert(slots[size_t(k)], items[size_t(order[size_t(k)])]);
    return true;
}

int TXMLSurfacesList::IndexOfName(std::string_view Name) {
    return IndexOfNameIn(*this, Name);
}

int TXMLSurfaceList::IndexOfName(std::string_view Name) {
    return IndexOfNameIn(*this, Name);
}

} // namespace kel::landxml
