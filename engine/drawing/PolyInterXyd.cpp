/*
 * Stores section results as an ownership tree: the container owns sections and surface attributes,
 * a section owns its ground profile and soil profiles, and a profile owns lists of points.
 * Profiles only borrow their attributes, so whatever frees attributes must first drop or detach
 * the soil profiles. Index lookups share one checked accessor and interface queries share one
 * helper. A divider can break one list into several that take over its points.
 */
#include "engine/drawing/PolyInterXyd.h"

#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

// Compares raw bytes, so the struct must stay free of padding, whose content could differ between
// equal ids.
bool TKelGuid::operator==(const TKelGuid& o) const noexcept {
    return std::memcmp(this, &o, sizeof(TKelGuid)) == 0;
}

const TKelGuid IID_ILXMLSurfaceAttr{
    0xD0FB2185, 0xD5CE, 0x429D, {0x94, 0xFC, 0x9E, 0xDC, 0xEF, 0x0F, 0xE5, 0x75}};
const TKelGuid IID_IPolyInterPolyline{
    0xF51B00A9, 0x2E3B, 0x41C2, {0xA2, 0x0F, 0x37, 0x0E, 0x7D, 0xB2, 0x94, 0x52}};
const TKelGuid IID_IPolyInterSoilLayer{
    0xE4AC87C2, 0x12D8, 0x4839, {0x90, 0x85, 0xFB, 0x82, 0xBB, 0x27, 0x02, 0x8D}};
const TKelGuid IID_IPolyInterSection{
    0xE9ABDF64, 0xB82B, 0x4F16, {0x8E, 0x77, 0xC2, 0x93, 0x3E, 0x05, 0xF5, 0x18}};
const TKelGuid IID_IPolyInterXyd{
    0xB40A6A5B, 0xAD46, 0x4D09, {0x8E, 0x82, 0x3A, 0xFA, 0xB5, 0x09, 0xC6, 0x7A}};

namespace {

// The library-wide attributes of profiles without a soil layer.
TInterSurfaceAttr& DefaultAttr() {
    // Built on first use and kept until the program ends, so any profile may hold its address
    // without owning it. Its strings are empty.
    static TInterSurfaceAttr attr{TSurfaceAttrInfo{}};
    return attr;
}

template <class T> T& At(std::vector<T>& items, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(items.size()))
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return items[static_cast<size_t>(i)];
}

template <class I> int32_t Answer(I* self, const TKelGuid& want, const TKelGuid& iid, void** out) {
    if (!out)
        return kNoInterface;
    if (iid == want) {
        *out = self;
        return 0;
    }
    *out = nullptr;
    return kNoInterface;
}

} // namespace

// --- TInterXYDList -------------------------------------------------------

int32_t TInterXYDList::QueryInterface(const TKelGuid& iid, void** out) {
    return Answer<IPolyInterPolyline>(this, IID_IPolyInterPolyline, iid, out);
}

PInterXYD TInterXYDList::GetItems(int32_t n) {
    return At(FList, n);
}

// Searches the whole list, and a match leaves the stored point as it is: after key 10 and Z 5,
// adding key 10.000000005 and Z 5 returns the first index and ignores the new x and y.
int32_t TInterXYDList::AddXyd(double key, double x, double y, double z) {
    for (size_t i = 0; i < FList.size(); ++i)
        if (std::fabs(FList[i]->Key - key) < 1e-8 && std::fabs(FList[i]->Pnt.dZ - z) < 1e-8)
            return static_cast<int32_t>(i);
    auto p = std::make_unique<TInterXYD>();
    p->Pnt.dX = x;
    p->Pnt.dY = y;
    p->Pnt.dZ = z;
    p->Key = key;
    // The unique_ptr lets go only after push_back has succeeded; if that throws, the point is
    // still freed.
    FList.push_back(p.get());
    p.release();
    return static_cast<int32_t>(FList.size()) - 1;
}

// An owning list will delete p in Clear, so p must come from new and must not stay in a second
// owning list.
int32_t TInterXYDList::Add(PInterXYD p) {
    FList.push_back(p);
    return static_cast<int32_t>(FList.size()) - 1;
}

void TInterXYDList::Clear() noexcept {
    if (FOwnsObjects)
        for (PInterXYD p : FList)
            delete p;
    FList.clear();
}

// Points with equal keys may change their order, as std::sort is not stable.
void TInterXYDList::Sort() {
    std::sort(FList.begin(), FList.end(), [](PInterXYD a, PInterXYD b) { return a->Key < b->Key; });
}

// --- TInterSurfaceAttr ---------------------------------------------------

int32_t TInterSurfaceAttr::QueryInterface(const TKelGuid& iid, void** out) {
    return Answer<ILXMLSurfaceAttr>(this, IID_ILXMLSurfaceAttr, iid, out);
}

const char* TInterSurfaceAttr::GetAlignmentRef(int32_t i) {
    return At(FAttr.AlignmentRefs, i).c_str();
}

// --- TPolyInterPolyline --------------------------------------------------

TPolyInterPolyline::TPolyInterPolyline() : FAttr(&DefaultAttr()) {}

int32_t TPolyInterPolyline::QueryInterface(const TKelGuid& iid, void** out) {
    return Answer<IPolyInterSoilLayer>(this, IID_IPolyInterSoilLayer, iid, out);
}

TInterXYDList* TPolyInterPolyline::Piece(int32_t j) {
    return At(FXyd, j).get();
}

// A refused list is destroyed on return, with the points it owns, because it was passed by value.
bool TPolyInterPolyline::AddXydList(std::unique_ptr<TInterXYDList> list, bool force) {
    if (!list || (!force && list->GetCount() == 0))
        return false;
    FXyd.push_back(std::move(list));
    return true;
}

// Guarantees a first piece, without which Xyd, and through it GetInterCount and GetXyd of the
// container, would raise EListError.
void TPolyInterPolyline::AdjustEmptyData() {
    if (FXyd.empty())
        FXyd.push_back(std::make_unique<TInterXYDList>(true));
}

void TPolyInterPolyline::SetAttr(TInterSurfaceAttr* attr) noexcept {
    FAttr = attr ? attr : &DefaultAttr();
}

// --- TPolyInterSection ---------------------------------------------------

int32_t TPolyInterSection::QueryInterface(const TKelGuid& iid, void** out) {
    return Answer<IPolyInterSection>(this, IID_IPolyInterSection, iid, out);
}

TPolyInterPolyline* TPolyInterSection::SoilItem(int32_t k) {
    return At(FSoilPoly, k).get();
}

// Matches the number of profiles to attrs. Profiles that remain keep their pieces and only change
// attributes; surplus ones are destroyed, so an empty attrs removes them all.
void TPolyInterSection::SetSoilAttr(const std::vector<std::unique_ptr<TInterSurfaceAttr>>& attrs) {
    while (FSoilPoly.size() < attrs.size())
        FSoilPoly.push_back(std::make_unique<TPolyInterPolyline>());
    FSoilPoly.resize(attrs.size());
    for (size_t k = 0; k < attrs.size(); ++k)
        FSoilPoly[k]->SetAttr(attrs[k].get());
}

// Station, direction and enabled state survive; only the results go.
void TPolyInterSection::ClearAnsData() noexcept {
    FMeshPoly.ClearAnsData();
    FSoilPoly.clear();
}

void TPolyInterSection::AdjustEmptyData() {
    FMeshPoly.AdjustEmptyData();
    for (auto& s : FSoilPoly)
        s->AdjustEmptyData();
}

// --- TPolyInterXyd -------------------------------------------------------

int32_t TPolyInterXyd::QueryInterface(const TKelGuid& iid, void** out) {
    int32_t r = Answer<IPolyInterXyd>(this, IID_IPolyInterXyd, iid, out);
    if (r == 0)
        AddRef();
    return r;
}

int32_t TPolyInterXyd::AddRef() {
    return ++FRefCount;
}

// The new count is held in a local because the member is gone once the object has deleted itself.
int32_t TPolyInterXyd::Release() {
    int32_t n = --FRefCount;
    if (n == 0)
        delete this;
    return n;
}

TPolyInterSection& TPolyInterXyd::Item(int32_t i) {
    return *At(FList, i);
}

ILXMLSurfaceAttr* TPolyInterXyd::GetSoilAttr(int32_t k) {
    return At(FSurfAttr, k).get();
}

// New sections get a soil profile for each present attribute. Shrinking destroys the sections at
// the end, and interfaces borrowed from them become invalid.
void TPolyInterXyd::SetCount(int32_t n) {
    if (n < 0)
        throw EListError("List count out of bounds (" + std::to_string(n) + ")");
    while (static_cast<int32_t>(FList.size()) < n) {
        auto s = std::make_unique<TPolyInterSection>();
        s->SetSoilAttr(FSurfAttr);
        FList.push_back(std::move(s));
    }
    FList.resize(static_cast<size_t>(n));
}

void TPolyInterXyd::AddSectSta(double sta, bool enabled) {
    AddSectSta2(sta, std::numeric_limits<double>::quiet_NaN(), enabled);
}

void TPolyInterXyd::AddSectSta2(double sta, double direction, bool enabled) {
    SetCount(GetCount() + 1);
    TPolyInterSection& s = *FList.back();
    s.FSta = sta;
    s.FEnabled = enabled;
    s.FDirectionAngle = direction;
}

// Sections go first, since their profiles point to the attribute objects.
void TPolyInterXyd::Clear() noexcept {
    FList.clear();
    FSurfAttr.clear();
}

// The sections themselves stay with their stations, ready to be filled again, but the soil layers
// must be set anew.
void TPolyInterXyd::ClearAnsData() noexcept {
    for (auto& s : FList)
        s->ClearAnsData();
    FSurfAttr.clear();
}

void TPolyInterXyd::AdjustEmptyData() {
    for (auto& s : FList)
        s->AdjustEmptyData();
}

void TPolyInterXyd::SetSoilAttrs(const std::vector<TSurfaceAttrInfo>* layers) {
    // Profiles refer to the attribute objects: detach them before freeing.
    std::vector<std::unique_ptr<TInterSurfaceAttr>> none;
    // Besides detaching, this discards all soil results, because the profiles holding them are
    // removed.
    for (auto& s : FList)
        s->SetSoilAttr(none);
    FSurfAttr.clear();
    if (!layers)
        return;
    // The attribute list must be complete before any section sees it: its size decides how many
    // profiles each section gets.
    for (const TSurfaceAttrInfo& info : *layers)
        FSurfAttr.push_back(std::make_unique<TInterSurfaceAttr>(info));
    for (auto& s : FList)
        s->SetSoilAttr(FSurfAttr);
}

// --- TPolyInterXYDListDivider --------------------------------------------

int32_t TPolyInterXYDListDivider::Divide(std::unique_ptr<TInterXYDList>& list, const THeightSource& source) {
    // Probes the surface midway between neighbouring points and starts a new piece where there is
    // no height. With five points and no surface between points 1 and 2, the pieces are 0-1 and
    // 2-3-4. The last two points always share a piece, as the gap between them is not probed.
    FList.clear();
    if (!list)
        return 2;
    const int32_t n = list->GetCount();
    if (!source || n <= 1) {
        FList.push_back(std::move(list));
        return 0;
    }
    TInterXYDList* cur = AddPoly();
    for (int32_t i = 0; i < n; ++i) {
        PInterXYD p = list->GetItems(i);
        // The pointer now sits in two lists, and both would free it if the source list owns its
        // points; hence the ForceClear expected after a result of 1.
        cur->Add(p);
        if (i < n - 2) {
            PInterXYD q = list->GetItems(i + 1);
            double z = 0;
            if (!source((p->Pnt.dX + q->Pnt.dX) / 2, (p->Pnt.dY + q->Pnt.dY) / 2, z))
                cur = AddPoly();
        }
    }
    return 1;
}

TInterXYDList* TPolyInterXYDListDivider::AddPoly() {
    FList.push_back(std::make_unique<TInterXYDList>(true));
    return FList.back().get();
}

TInterXYDList* TPolyInterXYDListDivider::GetItems(int32_t j) {
    return At(FList, j).get();
}

// The slot stays behind holding null, so Count and the indices of the other pieces do not change.
std::unique_ptr<TInterXYDList> TPolyInterXYDListDivider::Take(int32_t j) {
    return std::move(At(FList, j));
}

} // namespace kel

extern "C" {

KEL_EXPORT bool brelCreateInterXydObject(kel::IPolyInterXyd** out) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!out)
            return false;
        *out = nullptr;
        auto* x = new kel::TPolyInterXyd();
        // The count starts at 0, so this makes the caller's reference; the matching Release brings
        // it back to 0 and deletes the object.
        x->AddRef();
        *out = x;
        return true;
    });
}

} // extern "C"
