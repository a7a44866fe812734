#include "engine/tin/SurfaceList.h"

#include <cctype>
#include <cstdio>

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

bool SameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

bool IsBlank(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

} // namespace

void WriteAnsiLines(TStream& S, const std::vector<std::string>& ALines) {
    std::string all;
    for (const auto& l : ALines)
        all += l + "\r\n";
    const AnsiString a = ToAnsi(all);
    S.WriteBuffer(a.c_str(), static_cast<int64_t>(a.size()));
}

bool IsSoilLayerName(const std::string& AName) {
    return AName.size() >= 9 && SameNoCase(AName.substr(0, 9), "SoilLayer");
}
bool IsExistingGround(const std::string& AText) {
    return SameNoCase(AText, "ExistingGround");
}
bool IsExistingGroundName(const std::string& AText) {
    return SameNoCase(AText, "ExistingGround") || SameNoCase(AText, "ExistingGrade");
}

std::vector<std::string> ReadAnsiLines(TStream& S) {
    const int64_t n = BytesLeft(S);
    std::string bytes(static_cast<size_t>(n), '\0');
    if (n > 0)
        S.ReadBuffer(bytes.data(), n);
    const std::string text = FromAnsi(std::string_view(bytes));
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find_first_of("\r\n", p);
        if (e == std::string::npos)
            e = text.size();
        out.push_back(text.substr(p, e - p));
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
            ++e;
        p = e + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------

void TDwaSurfAttr::SaveToStream(TStream& S) const {
    WriteBlock(S, [&](TStream& B) {
        WriteBoolean(B, IsLandXML);
        WriteUString(B, Name);
        WriteUString(B, Desc);
        WriteValue(B, BulkingFactorL);
        WriteValue(B, Offset);
        WriteUString(B, std::string());
        WriteUString(B, MaterialUpper);
        WriteUString(B, MaterialLower);
        WriteBlock(B, [&](TStream& L) { WriteAnsiLines(L, AlignmentRefs); });
        WriteBoolean(B, Visible);
        WriteValue(B, Color);
    });
}

void TDwaSurfAttr::LoadFromStream(TStream& S) {
    TDwaSurfAttr a;
    ReadBlock(S, [&](TStream& B) {
        a.IsLandXML = ReadBoolean(B);
        ReadUString(B, a.Name);
        ReadUString(B, a.Desc);
        ReadValue(B, a.BulkingFactorL);
        ReadValue(B, a.Offset);
        (void)ReadUString(B);
        ReadUString(B, a.MaterialUpper);
        ReadUString(B, a.MaterialLower);
        if (!IsStreamEnd(B))
            ReadBlock(B, [&](TStream& L) { a.AlignmentRefs = ReadAnsiLines(L); });
        if (!IsStreamEnd(B))
            a.Visible = ReadBoolean(B);
        if (!IsStreamEnd(B))
            ReadValue(B, a.Color);
    });
    if (IsBlank(a.Desc))
        a.Desc = "ExistingGround";
    *this = std::move(a);
}

// ---------------------------------------------------------------------------

TDwaDelaunay& TDwaDelaunayList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)].Mesh;
}
TDwaSurfAttr& TDwaDelaunayList::GetAttr(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)].Attr;
}

void TDwaDelaunayList::Clear() {
    FList.clear();
    FIsLuV40 = false;
}

int TDwaDelaunayList::Add(std::unique_ptr<TDwaDelaunay> AItem) {
    FList.push_back(TItem{std::make_unique<TDwaSurfAttr>(), std::move(AItem)});
    return Count() - 1;
}

int TDwaDelaunayList::Emplace() {
    return Add(std::make_unique<TDwaDelaunay>());
}

void TDwaDelaunayList::CloneAndAddItems(const TDwaDelaunayList& AItems) {
    for (int i = 0; i < AItems.Count(); ++i) {
        const int k = Emplace();
        GetItems(k).Assign(AItems.GetItems(i));
        GetAttr(k).Assign(AItems.GetAttr(i));
    }
}

void TDwaDelaunayList::Assign(const TDwaDelaunayList& Src) {
    if (&Src == this)
        return;
    TMemoryStream m;
    Src.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

std::unique_ptr<TDwaDelaunay> TDwaDelaunayList::Extract(int Idx) {
    GetItems(Idx);
    auto p = std::move(FList[static_cast<size_t>(Idx)].Mesh);
    FList.erase(FList.begin() + Idx);
    return p;
}

bool TDwaDelaunayList::IsEmpty() const {
    for (const auto& it : FList)
        if (it.Mesh->Tin().FaceCount() > 0)
            return false;
    return true;
}

bool TDwaDelaunayList::HasSoilLayer() const {
    for (const auto& it : FList)
        if (IsSoilLayerName(it.Attr->Desc))
            return true;
    return false;
}

bool TDwaDelaunayList::HasLandXmlSoilLayer() const {
    for (const auto& it : FList)
        if (it.Attr->IsLandXML && IsSoilLayerName(it.Attr->Desc))
            return true;
    return false;
}

void TDwaDelaunayList::SetVisible(bool v) {
    for (auto& it : FList)
        it.Attr->Visible = v;
}

void TDwaDelaunayList::HeightOperation(const std::function<double(double)>& HopFunc) {
    for (auto& it : FList)
        it.Mesh->HeightOperation(HopFunc);
}
void TDwaDelaunayList::TransformBy(const TMatrixd& AMat) {
    for (auto& it : FList)
        it.Mesh->TransformBy(AMat);
}
void TDwaDelaunayList::TransformBy(const TMatrix3Dd& AMat) {
    for (auto& it : FList)
        it.Mesh->TransformBy(AMat);
}

void TDwaDelaunayList::SaveToStream(TStream& S, bool ACompact) const {
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const auto& it : FList)
        WriteBlock(S, [&](TStream& B) { it.Mesh->SaveToStream(B, ACompact); });
    WriteBoolean(S, FIsLuV40);
    WriteBoolean(S, false);
    for (const auto& it : FList)
        WriteBlock(S, [&](TStream& B) { it.Attr->SaveToStream(B); });
}

void TDwaDelaunayList::LoadFromStream(TStream& S, bool ACompact) {
    TDwaDelaunayList L;
    int32_t n = 0;
    ReadValue(S, n);
    // Every surface is at least a block length.
    if (n < 0 || n > BytesLeft(S) / 4)
        throw EReadError("メッシュ数が不正です");
    for (int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TDwaDelaunay>();
        ReadBlock(S, [&](TStream& B) { d->LoadFromStream(B, ACompact); });
        L.Add(std::move(d));
    }
    if (!IsStreamEnd(S))
        L.FIsLuV40 = ReadBoolean(S);
    if (!IsStreamEnd(S))
        ReadSkip(S, 1);
    if (IsStreamEnd(S))
        // Written before attributes existed: every surface is existing ground.
        for (int32_t i = 0; i < n; ++i)
            L.GetAttr(i).Desc = "ExistingGround";
    else
        for (int32_t i = 0; i < n; ++i) {
            // A record shorter than its block length is a damaged stream.
            if (BytesLeft(S) < 4)
                throw EReadError("面属性が不足しています");
            ReadBlock(S, [&](TStream& B) { L.GetAttr(i).LoadFromStream(B); });
        }
    std::swap(FList, L.FList);
    FIsLuV40 = L.FIsLuV40;
}

// ---------------------------------------------------------------------------

namespace {
constexpr int32_t kLayerColors[10] = {1, 17, 30, 33, 50, 55, 200, 222, 231, 243};
}

TDwaDelaunayList& TDwaSoilLayerList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)];
}
int TDwaSoilLayerList::Emplace() {
    return Add(std::make_unique<TDwaDelaunayList>());
}
int TDwaSoilLayerList::Add(std::unique_ptr<TDwaDelaunayList> AItem) {
    FList.push_back(std::move(AItem));
    return Count() - 1;
}
bool TDwaSoilLayerList::IsEmpty() const {
    for (const auto& l : FList)
        if (!l->IsEmpty())
            return false;
    return true;
}
bool TDwaSoilLayerList::HasSoilLayer() const {
    for (const auto& l : FList)
        if (l->HasSoilLayer())
            return true;
    return false;
}
bool TDwaSoilLayerList::HasLandXmlSoilLayer() const {
    for (const auto& l : FList)
        if (l->HasLandXmlSoilLayer())
            return true;
    return false;
}
void TDwaSoilLayerList::InitializeColor() {
    for (int i = 0; i < Count(); ++i) {
        TDwaDelaunayList& l = *FList[static_cast<size_t>(i)];
        if (l.Count() == 0)
            continue;
        if (l.GetAttr(0).Color == 0)
            l.GetAttr(0).Color = kLayerColors[i % 10];
    }
}
void TDwaSoilLayerList::OffsetCopy(int ADstIdx, const TDwaDelaunayList& ASrcList, double AOffsetZ) {
    TDwaDelaunayList& d = GetItems(ADstIdx);
    d.Assign(ASrcList);
    d.HeightOperation([AOffsetZ](double z) { return z + AOffsetZ; });
}
void TDwaSoilLayerList::OffsetCopy(int ADstIdx, int ASrcIdx, double AOffsetZ) {
    OffsetCopy(ADstIdx, GetItems(ASrcIdx), AOffsetZ);
}
void TDwaSoilLayerList::HeightOperation(const std::function<double(double)>& HopFunc) {
    for (auto& l : FList)
        l->HeightOperation(HopFunc);
}
void TDwaSoilLayerList::TransformBy(const TMatrixd& AMat) {
    for (auto& l : FList)
        l->TransformBy(AMat);
}
void TDwaSoilLayerList::TransformBy(const TMatrix3Dd& AMat) {
    for (auto& l : FList)
        l->TransformBy(AMat);
}
void TDwaSoilLayerList::SaveToStream(TStream& S) const {
    WriteBlock(S, [&](TStream& B) {
        WriteValue(B, static_cast<int32_t>(FList.size()));
        for (const auto& l : FList)
            l->SaveToStream(B);
    });
}
void TDwaSoilLayerList::LoadFromStream(TStream& S) {
    TDwaSoilLayerList L;
    ReadBlock(S, [&](TStream& B) {
        int32_t n = 0;
        ReadValue(B, n);
        // A mesh list is at least its count and two flag bytes.
        if (n < 0 || n > BytesLeft(B) / 6)
            throw EReadError("土層数が不正です");
        for (int32_t i = 0; i < n; ++i)
            L.GetItems(L.Emplace()).LoadFromStream(B);
    });
    L.InitializeColor();
    std::swap(FList, L.FList);
}

// ---------------------------------------------------------------------------

namespace {
const TLuSoilItem kDefSoils[12] = {
    {"レキ質土", 1.2, 0.9, 0},      {"砂及び砂質土", 1.2, 0.9, 0},  {"粘性土", 1.25, 0.9, 0},
    {"岩塊玉石", 1.2, 1.0, 0},      {"転石混り土Ⅰ", 1.25, 0.96, 0}, {"転石混り土Ⅱ", 1.32, 1.04, 0},
    {"転石混り土Ⅲ", 1.39, 1.11, 0}, {"軟岩Ⅰ", 1.3, 1.15, 0},        {"軟岩Ⅱ", 1.5, 1.2, 0},
    {"中硬石", 1.6, 1.25, 0},       {"硬岩Ⅰ", 1.65, 1.4, 0},        {"硬岩Ⅱ", 1.65, 1.4, 0},
};

void NameLayer(TDwaDelaunayList& L, int& n, double AOffset) {
    char d[32], nm[64];
    std::snprintf(d, sizeof d, "SoilLayer-%d", n);
    std::snprintf(nm, sizeof nm, "土層面-%d", n);
    for (int i = 0; i < L.Count(); ++i) {
        TDwaSurfAttr& a = L.GetAttr(i);
        a.IsLandXML = false;
        a.Desc = d;
        a.Name = nm;
        a.Offset = AOffset;
    }
    ++n;
}
} // namespace

void TLuSoilItemList::SetSoilDefItems(std::vector<std::pair<std::string, const TLuSoilItem*>>& AStrings) {
    for (const auto& s : kDefSoils)
        AStrings.emplace_back(s.Name, &s);
}

void TLuSoilItemList::RebuildSoilLayers(const TDwaDelaunayList& AMeshList,
                                        TDwaSoilLayerList& ASoilList) const {
    struct TKeep {
        bool Visible;
        int32_t Color;
    };
    std::vector<TKeep> keep;
    for (int j = 0; j < ASoilList.Count(); ++j) {
        const TDwaDelaunayList& l = ASoilList.GetItems(j);
        keep.push_back(l.Count() ? TKeep{l.GetAttr(0).Visible, l.GetAttr(0).Color} : TKeep{true, 0});
    }
    ASoilList.Clear();
    const int k = Count();
    if (k == 0)
        return;
    int n = 1;
    const int top = ASoilList.Emplace();
    ASoilList.GetItems(top).Assign(AMeshList);
    NameLayer(ASoilList.GetItems(top), n, 0);
    for (int a = 0; a < ASoilList.GetItems(top).Count(); ++a)
        ASoilList.GetItems(top).GetAttr(a).MaterialUpper = "現況地形";
    auto forAll = [&](int layer, const std::function<void(TDwaSurfAttr&)>& f) {
        TDwaDelaunayList& l = ASoilList.GetItems(layer);
        for (int a = 0; a < l.Count(); ++a)
            f(l.GetAttr(a));
    };
    for (int i = 0; i < k; ++i) {
        const TLuSoilItem& it = FList[static_cast<size_t>(i)];
        if (i < k - 1) {
            const int m = ASoilList.Emplace();
            ASoilList.OffsetCopy(m, m - 1, -it.Offset);
            NameLayer(ASoilList.GetItems(m), n, it.Offset);
            forAll(m - 1, [&](TDwaSurfAttr& a) {
                a.MaterialLower = it.Name;
                a.BulkingFactorL = it.L;
            });
            forAll(m, [&](TDwaSurfAttr& a) { a.MaterialUpper = it.Name; });
        } else {
            forAll(k - 1, [&](TDwaSurfAttr& a) {
                a.MaterialLower = it.Name;
                a.BulkingFactorL = it.L;
            });
        }
        TDwaDelaunayList& li = ASoilList.GetItems(i);
        if (li.Count() > 0) {
            const bool had = static_cast<size_t>(i) < keep.size();
            li.GetAttr(0).Visible = had ? keep[static_cast<size_t>(i)].Visible : true;
            li.GetAttr(0).Color = had ? keep[static_cast<size_t>(i)].Color : 0;
        }
    }
    ASoilList.InitializeColor();
}

void TLuSoilItemList::MakeList(const TDwaSoilLayerList& ASoilList) {
    Clear();
    for (int idx = 0; idx < ASoilList.Count(); ++idx) {
        const TDwaDelaunayList& l = ASoilList.GetItems(idx);
        if (l.Count() == 0 || l.GetAttr(0).IsLandXML)
            continue;
        const TDwaSurfAttr& a = l.GetAttr(0);
        if (idx > 0 && !FList.empty())
            FList.back().Offset = a.Offset;
        FList.push_back(TLuSoilItem{a.MaterialLower, a.BulkingFactorL, 0, 0});
    }
}

void TLuSoilItemList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const auto& it : FList) {
        WriteString(S, it.Name);
        WriteValue(S, it.L);
        WriteValue(S, it.C);
        WriteValue(S, it.Offset);
    }
}

void TLuSoilItemList::LoadFromStream(TStream& S) {
    std::vector<TLuSoilItem> L;
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / 28)
        throw EReadError("土質数が不正です");
    for (int32_t i = 0; i < n; ++i) {
        TLuSoilItem it;
        ReadString(S, it.Name);
        ReadValue(S, it.L);
        ReadValue(S, it.C);
        ReadValue(S, it.Offset);
        L.push_back(std::move(it));
    }
    FList.swap(L);
}

} // namespace kel
