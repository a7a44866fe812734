#include "engine/tools/MakeMeshInfo.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/base/AnsiTextHelpers.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {
// The mode a layer read without one gets from the polyline switch.
constexpr uint8_t kNoCullMode = 255;

bool LessNoCase(const AnsiString& a, const AnsiString& b) {
    return TAsciiCaseLess()(a.view(), b.view());
}
} // namespace

void InitLayerInfo(TMakeMeshLayerInfo& L) {
    L = TMakeMeshLayerInfo();
    L.FValid = true;
    L.FKeepEdge = 0;
    L.FArcMode = 0;
    L.FCullPolyMode = 1;
    L.FLayerNo = 0;
    L.FColorNo = 0;
    L.FVisible = false;
}
void InitData(TCullingPolyline& C) {
    C.FValid = true;
    C.FLimLen = 4.0;
    C.FLimRad = 0.0698131700797732;
    C.FSkipZero = true;
}
void InitData(TCullingArc& C) {
    C.FValid = true;
    C.FLimRadius = 0.5;
}
void InitData(TLimDistance& C) {
    C.FValid = false;
    C.FLimDistance = 0.0;
}

void SaveToStream(const TMakeMeshLayerInfo& L, TStream& S) {
    WriteString(S, AnsiString(L.FLayerName));
    WriteBoolean(S, L.FValid);
    WriteBoolean(S, true);
    WriteValue(S, L.FArcMode);
    WriteValue(S, L.FCullPolyMode);
    WriteValue(S, L.FKeepEdge);
}

void LoadFromStream(TMakeMeshLayerInfo& L, TStream& S) {
    AnsiString name;
    ReadString(S, name);
    L.FLayerName = name.bytes();
    L.FValid = ReadBoolean(S);
    const bool keepEdges = ReadBoolean(S);
    ReadValue(S, L.FArcMode);
    L.FCullPolyMode = kNoCullMode;
    if (BytesLeft(S) >= 1)
        ReadValue(S, L.FCullPolyMode);
    if (BytesLeft(S) >= 1)
        ReadValue(S, L.FKeepEdge);
    else
        L.FKeepEdge = keepEdges ? 0 : 2;
}

int TMakeMeshLayerInfoList::IndexOf(const AnsiString& ALayerName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAnsi(FList[size_t(i)]->FLayerName, ALayerName.view()))
            return i;
    return -1;
}

int TMakeMeshLayerInfoList::Add(const AnsiString& ALayerName, bool& NewItem) {
    const int i = IndexOf(ALayerName);
    NewItem = i < 0;
    if (!NewItem)
        return i;
    auto item = std::make_unique<TMakeMeshLayerInfo>();
    InitLayerInfo(*item);
    item->FLayerName = ALayerName.bytes();
    FList.push_back(std::move(item));
    return Count() - 1;
}

void TMakeMeshLayerInfoList::Delete(const AnsiString& ALayerName) {
    const int i = IndexOf(ALayerName);
    if (i < 0)
        throw ERangeError("TMakeMeshLayerInfoList.Delete(" + FromAnsi(ALayerName) + ")");
    FList.erase(FList.begin() + i);
}

void TMakeMeshLayerInfoList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        return TAsciiCaseLess()(a->FLayerName, b->FLayerName);
    });
}

void TMakeMeshLayerInfoList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const auto& item : FList)
        WriteBlock(S, [&](TStream& B) { kel::SaveToStream(*item, B); });
}

void TMakeMeshLayerInfoList::LoadFromStream(TStream& S) {
    FList.clear();
    int32_t n = 0;
    ReadValue(S, n);
    // Every item is at least its block length.
    if (n < 0 || int64_t(n) * 4 > BytesLeft(S))
        throw EReadError("面データ作成設定の画層数が不正です");
    std::vector<std::unique_ptr<TMakeMeshLayerInfo>> l;
    l.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<TMakeMeshLayerInfo>();
        InitLayerInfo(*item);
        ReadBlock(S, [&](TStream& B) { kel::LoadFromStream(*item, B); });
        l.push_back(std::move(item));
    }
    FList = std::move(l);
}

void SaveToStream(const TCullingPolyline& C, TStream& S) {
    WriteBoolean(S, C.FValid);
    WriteValue(S, C.FLimLen);
    WriteValue(S, C.FLimRad);
    WriteBoolean(S, C.FSkipZero);
}
void LoadFromStream(TCullingPolyline& C, TStream& S) {
    C.FValid = ReadBoolean(S);
    ReadValue(S, C.FLimLen);
    ReadValue(S, C.FLimRad);
    C.FSkipZero = BytesLeft(S) >= 1 ? ReadBoolean(S) : true;
}
void SaveToStream(const TCullingArc& C, TStream& S) {
    WriteBoolean(S, C.FValid);
    WriteValue(S, C.FLimRadius);
}
void LoadFromStream(TCullingArc& C, TStream& S) {
    C.FValid = ReadBoolean(S);
    ReadValue(S, C.FLimRadius);
}
void SaveToStream(const TLimDistance& C, TStream& S) {
    WriteBoolean(S, C.FValid);
    WriteValue(S, C.FLimDistance);
}
void LoadFromStream(TLimDistance& C, TStream& S) {
    C.FValid = ReadBoolean(S);
    ReadValue(S, C.FLimDistance);
}

void TMakeMeshInfo::Clear() {
    FLayerInfo.Clear();
    InitData(FCullPolyline);
    InitData(FCullArc);
    InitData(FLimtDistance);
}

void TMakeMeshInfo::SaveToStream(TStream& S) const {
    WriteBlock(S, [&](TStream& B) { FLayerInfo.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { kel::SaveToStream(FCullPolyline, B); });
    WriteBlock(S, [&](TStream& B) { kel::SaveToStream(FCullArc, B); });
    WriteBlock(S, [&](TStream& B) { kel::SaveToStream(FLimtDistance, B); });
}

void TMakeMeshInfo::LoadFromStream(TStream& S) {
    TMakeMeshLayerInfoList layers;
    TCullingPolyline poly = FCullPolyline;
    TCullingArc arc = FCullArc;
    TLimDistance lim = FLimtDistance;
    // Each block must at least hold its length.
    auto block = [&S](const TBlockStreamProc& proc) {
        if (BytesLeft(S) < 4)
            throw EReadError("面データ作成設定が途中で終わっています");
        ReadBlock(S, proc);
    };
    block([&](TStream& B) { layers.LoadFromStream(B); });
    block([&](TStream& B) { kel::LoadFromStream(poly, B); });
    block([&](TStream& B) { kel::LoadFromStream(arc, B); });
    if (!IsStreamEnd(S))
        block([&](TStream& B) { kel::LoadFromStream(lim, B); });
    for (int i = 0; i < layers.Count(); ++i)
        if (layers.Items(i).FCullPolyMode == kNoCullMode)
            layers.Items(i).FCullPolyMode = poly.FValid ? 1 : 0;
    FLayerInfo = std::move(layers);
    FCullPolyline = poly;
    FCullArc = arc;
    FLimtDistance = lim;
}

std::vector<uint8_t> TMakeMeshInfo::Bytes() const {
    TMemoryStream m;
    SaveToStream(m);
    return m.Bytes();
}

void TMakeMeshInfo::Assign(const TMakeMeshInfo& Src) {
    if (&Src == this)
        return;
    TMemoryStream m(Src.Bytes());
    m.SetPosition(0);
    LoadFromStream(m);
}

void TMakeMeshInfo::UpdateLayerList(const TPlotCtl* APlot) {
    std::set<AnsiString, bool (*)(const AnsiString&, const AnsiString&)> noted(&LessNoCase);
    for (int i = 0; i < FLayerInfo.Count(); ++i)
        noted.insert(AnsiString(FLayerInfo.Items(i).FLayerName));
    if (APlot) {
        for (int i = 0; i < kLayerCount; ++i) {
            const TSetLayer* layer = APlot->lpLayer[i];
            if (!IsTableRecord(layer) || i == 1 || (i >= 4087 && i <= 4094))
                continue;
            const AnsiString name(layer->szName, strnlen(layer->szName, sizeof layer->szName));
            bool isNew = false;
            TMakeMeshLayerInfo& item = FLayerInfo.Items(FLayerInfo.Add(name, isNew));
            if (isNew && i == 4095)
                item.FValid = false;
            item.FLayerNo = i;
            item.FColorNo = layer->nColor;
            item.FVisible = layer->bVisible != 0;
            noted.erase(name);
        }
    }
    for (const AnsiString& name : noted)
        FLayerInfo.Delete(name);
    FLayerInfo.Sort();
}

void TMakeMeshInfo::GetVector(TTMakeMeshLayerInfoDynArray& LayerInfo) {
    LayerInfo.assign(kLayerCount, nullptr);
    for (int i = 0; i < FLayerInfo.Count(); ++i) {
        TMakeMeshLayerInfo& item = FLayerInfo.Items(i);
        if (item.FLayerNo >= 0 && item.FLayerNo < kLayerCount)
            LayerInfo[size_t(item.FLayerNo)] = &item;
    }
}

TMakeMeshInfoRec TMakeMeshInfo::ToRec() const {
    TMakeMeshInfoRec r;
    for (int i = 0; i < FLayerInfo.Count(); ++i)
        r.FLayerInfo.push_back(FLayerInfo.Items(i));
    r.FCullPolyline = FCullPolyline;
    r.FCullArc = FCullArc;
    r.FLimtDistance = FLimtDistance;
    return r;
}

} // namespace kel
