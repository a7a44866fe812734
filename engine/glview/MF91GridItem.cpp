/*
 * Gives a dialog row one set of properties over either a surface's attributes or a soil layer.
 * Most getters and setters go through A(), which picks the attribute record and may return null,
 * in which case getters return a default and setters do nothing. The item holds plain pointers and
 * frees nothing, so the attributes and the layer must outlive it.
 */
#include "engine/glview/MF91GridItem.h"

#include "engine/glview/LineSetup.h"

namespace kel {

namespace {
std::string Trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    // The bytes are compared as unsigned, so bytes of multibyte characters, 0x80 and up, are not
    // taken for blanks.
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}
} // namespace

// The surface's own attributes win over the layer. A layer without meshes has no record to offer
// and gives null.
TDwaSurfAttr* TMF91GridItem::A() const {
    if (FAttr)
        return FAttr;
    if (FSoil && FSoil->Count() > 0)
        return &FSoil->GetAttr(0);
    return nullptr;
}

std::string TMF91GridItem::Name() const {
    const TDwaSurfAttr* a = A();
    if (!a)
        return {};
    // The placeholder is only returned, not stored, and a soil layer's blank name is returned as
    // it is.
    if (FAttr && !FAttr->IsLandXML && Trimmed(FAttr->Name).empty())
        return "(面データ)";
    return a->Name;
}

void TMF91GridItem::SetName(const std::string& v) {
    if (TDwaSurfAttr* a = A())
        a->Name = v;
}

std::string TMF91GridItem::Desc() const {
    const TDwaSurfAttr* a = A();
    if (!a)
        return {};
    // A known keyword is shown with its label in brackets after it; other text stays unchanged.
    const std::string label = LandXmlDescLabel(a->Desc);
    return label.empty() ? a->Desc : a->Desc + "(" + label + ")";
}

const std::vector<std::string>* TMF91GridItem::AlignmentRefs() const {
    const TDwaSurfAttr* a = A();
    return a ? &a->AlignmentRefs : nullptr;
}

std::string TMF91GridItem::MaterialUpper() const {
    const TDwaSurfAttr* a = A();
    return a ? a->MaterialUpper : std::string();
}

std::string TMF91GridItem::MaterialLower() const {
    const TDwaSurfAttr* a = A();
    return a ? a->MaterialLower : std::string();
}

bool TMF91GridItem::Visible() const {
    if (FAttr)
        return FAttr->Visible;
    if (FSoil)
        return FSoil->Visible();
    return false;
}

void TMF91GridItem::SetVisible(bool v) {
    if (FAttr)
        FAttr->Visible = v;
    // Not an else branch: with both pointers set, both are written, although Visible() then reads
    // only FAttr.
    if (FSoil)
        FSoil->SetVisible(v);
}

double TMF91GridItem::BulkingFactorL() const {
    // The factor belongs to soil layers; for a surface the getter gives 0 and the setter leaves
    // the record alone.
    if (!IsSoil())
        return 0;
    const TDwaSurfAttr* a = A();
    return a ? a->BulkingFactorL : 0;
}

void TMF91GridItem::SetBulkingFactorL(double v) {
    if (!IsSoil())
        return;
    if (TDwaSurfAttr* a = A())
        a->BulkingFactorL = v;
}

std::int32_t TMF91GridItem::Color() const {
    const TDwaSurfAttr* a = A();
    return a ? a->Color : 1;
}

void TMF91GridItem::SetColor(std::int32_t v) {
    if (FAttr)
        FAttr->Color = v;
    if (FSoil && FSoil->Count() > 0)
        FSoil->GetAttr(0).Color = v;
}

} // namespace kel
