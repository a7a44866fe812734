#include "viewer/slopegen/SlopeLineEnds.h"

#include "core/base/AnsiTextHelpers.h"
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/RoadPartLength.h"

#include <cmath>

namespace kel {

// --- route identity ---

std::string TAraInfo_Rec::FileName() const {
    return FromAnsi(AraName.view());
}

void TAraInfo_Rec::SetFileName(const std::string& AName) {
    AraName = ToAnsi(AName);
}

void TAraInfo_Rec::Clear() {
    AraName = AnsiString();
    ID = 0;
    UniqID = 0;
}

bool TAraInfo_Rec::SameData(const TAraInfo_Rec& AInfo) const {
    return ID == AInfo.ID || SameTextAnsi(AraName, AInfo.AraName);
}

void TAraInfo_Rec::updateAraName() {
    const TDataFileCtl* ctl = GetProjectFileDataCtl(FileName());
    if (ctl && ctl->lpName)
        SetFileName(Utf16ToUtf8(std::u16string_view(ctl->lpName)));
}

void TAraInfo_Rec::SaveToStream(TStream& AStream) const {
    WriteString(AStream, AraName);
    WriteValue(AStream, UniqID);
    WriteValue(AStream, ID);
}

void TAraInfo_Rec::LoadFromStream(TStream& AStream) {
    TAraInfo_Rec r;
    ReadString(AStream, r.AraName);
    ReadValue(AStream, r.UniqID);
    ReadValue(AStream, r.ID);
    r.updateAraName();
    *this = std::move(r);
}

// --- road kind ---

void TRvinRoadInfo::Clear() {
    FType = kNone;
    FIndex = -1;
}

std::string TRvinRoadInfo::Name() const {
    static const char* const kCircled[6] = {"①", "②", "③", "④", "⑤", "⑥"};
    switch (FType) {
    case kMainRoad:
        if (FIndex >= 0 && FIndex <= 5)
            return std::string("第") + kCircled[FIndex] + "道路";
        return "???";
    case kAttachedRoad:
        if (FIndex >= 0)
            return "取付第" + std::to_string(static_cast<long long>(FIndex) + 1);
        return "???";
    case kRoundabout:
        return "環道";
    default:
        return "???";
    }
}

void TRvinRoadInfo::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, [this](TStream& S) {
        WriteValue(S, FType);
        WriteValue(S, FIndex);
    });
}

void TRvinRoadInfo::LoadFromStream(TStream& AStream) {
    std::int32_t type = 0, index = -1;
    ReadBlock(AStream, [&](TStream& S) {
        ReadValue(S, type);
        ReadValue(S, index);
    });
    FType = type;
    FIndex = index;
}

// --- identifier pairs ---

int TRvinIDpairList::AddPair(std::int32_t ARvinID, std::int32_t APlanID) {
    FList.push_back({ARvinID, APlanID});
    return Count() - 1;
}

std::int32_t TRvinIDpairList::FindRvinID(std::int32_t APlanID) const {
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (it->PlanID == APlanID)
            return it->RvinID;
    return -1;
}

std::int32_t TRvinIDpairList::FindPlanID(std::int32_t ARvinID) const {
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (it->RvinID == ARvinID)
            return it->PlanID;
    return -1;
}

// --- one road end ---

void TRvinIOLineInfo::Clear() {
    FAra.Clear();
    FLR = -1;
    FSta1 = FSta2 = FSta3 = 0;
    FRoad.Clear();
}

void TRvinIOLineInfo::InitData(const TAraInfo_Rec& Ara, std::int32_t ALR, double ASta1, double ASta2,
                               double ASta3, std::int32_t ARType, std::int32_t ARIndex) {
    FAra = Ara;
    FLR = ALR;
    FSta1 = ASta1;
    FSta2 = ASta2;
    FSta3 = ASta3;
    FRoad.SetData(ARType, ARIndex);
}

void TRvinIOLineInfo::AssignTo(TRvinIOLineInfo& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

std::string TRvinIOLineInfo::OutDebugString() const {
    const char* kind = FRoad.FType == 1   ? "本線道路,"
                       : FRoad.FType == 2 ? "取付道路,"
                       : FRoad.FType == 3 ? "環道(RAB),"
                                          : "未知),";
    return SlopeCommaText({kind, "ID," + std::to_string(FAra.ID), "LR," + std::to_string(FLR),
                           "Sta1," + SlopeFloatText(FSta1), "Sta2," + SlopeFloatText(FSta2),
                           "Sta3," + SlopeFloatText(FSta3)});
}

void TRvinIOLineInfo::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, [this](TStream& S) {
        FAra.SaveToStream(S);
        WriteValue(S, FLR);
        WriteValue(S, FSta1);
        WriteValue(S, FSta2);
        WriteValue(S, FSta3);
    });
    FRoad.SaveToStream(AStream);
}

void TRvinIOLineInfo::LoadFromStream(TStream& AStream) {
    TRvinIOLineInfo r;
    ReadBlock(AStream, [&r](TStream& S) {
        r.FAra.LoadFromStream(S);
        ReadValue(S, r.FLR);
        ReadValue(S, r.FSta1);
        ReadValue(S, r.FSta2);
        ReadValue(S, r.FSta3);
    });
    if (!IsStreamEnd(AStream))
        r.FRoad.LoadFromStream(AStream);
    *this = std::move(r);
}

// --- the line ---

double TRvinIOLine::UniLen() const {
    const int n = FRefPoint.Count();
    if (n < 3)
        return 0;
    double len = 0;
    for (int i = 1; i <= n - 2; ++i)
        len += std::fabs(FRefPoint.Items(i)->SSta() - FRefPoint.Items(i)->ESta());
    return len;
}

void TRvinIOLine::Clear() {
    FIOLine[0].Clear();
    FIOLine[1].Clear();
    FLineIO = rlmDefault;
}

void TRvinIOLine::updateAraName() {
    FIOLine[0].FAra.updateAraName();
    FIOLine[1].FAra.updateAraName();
}

void TRvinIOLine::UpdateAraNameToID(TTeskAraCacheList& AraCacheList, TRvinIDpairList& AList) {
    for (TRvinIOLineInfo& end : FIOLine) {
        const int i = AraCacheList.IndexOfName(end.FAra.FileName(), false);
        if (i < 0) {
            end.FAra.ID = -1;
            continue;
        }
        const std::int32_t id = AraCacheList.GetItems(i)->CacheID();
        AList.AddPair(end.FAra.ID, id);
        end.FAra.ID = id;
    }
}

std::vector<std::string> TRvinIOLine::DebugList() const {
    return {std::string(), FIOLine[0].OutDebugString(), FIOLine[1].OutDebugString()};
}

std::string TRvinIOLine::OutDebugString() const {
    std::string out;
    for (const std::string& s : DebugList())
        out += s + "\n";
    return out;
}

void TRvinIOLine::AssignTo(TRvinIOLine& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

void TRvinIOLine::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, [this](TStream& S) { FIOLine[0].SaveToStream(S); });
    WriteBlock(AStream, [this](TStream& S) { FIOLine[1].SaveToStream(S); });
    WriteBlock(AStream, [this](TStream& S) { WriteValue(S, static_cast<std::uint8_t>(FLineIO)); });
    // Saving numbers the points (their Attr) and changes nothing else.
    auto& points = const_cast<TAOExPointsList&>(FRefPoint);
    WriteBlock(AStream, [&points](TStream& S) {
        points.BeginSaveStream(S);
        points.EndSaveStream();
    });
}

void TRvinIOLine::LoadFromStream(TStream& AStream) {
    std::array<TRvinIOLineInfo, 2> ends;
    std::uint8_t mode = 0;
    TAOExPointsList points(true);
    ReadBlock(AStream, [&](TStream& S) { ends[0].LoadFromStream(S); });
    ReadBlock(AStream, [&](TStream& S) { ends[1].LoadFromStream(S); });
    ReadBlock(AStream, [&](TStream& S) { ReadValue(S, mode); });
    if (mode != rlmDefault)
        throw EReadError("接続法面の線の種類が不正です");
    ReadBlock(AStream, [&](TStream& S) { TAOExLoadScope scope(points, S); });
    FIOLine = std::move(ends);
    FLineIO = static_cast<TRvinLineIOMode>(mode);
    FRefPoint.Copy(points);
}

} // namespace kel
