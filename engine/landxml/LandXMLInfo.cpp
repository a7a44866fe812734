/*
 * Stores the LandXML header record in mesh files and interprets criterion texts and surface codes.
 * InstallLandXMLLuxChunks registers a chunk item that wraps the record, and sets a hook that can
 * derive a file's coordinate system from it. LuxLandXMLInfo then gives access to the record inside
 * a file. The highest output version is shared by the whole process and limits which criterion
 * texts GetCriteriaMinorVersion accepts.
 */
#include "engine/landxml/LandXMLInfo.h"

#include "core/base/Stream.h"
#include "engine/gis/CSInfo.h"
#include "engine/gis/LuxChunks.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/tin/LuxFile.h"
#include "platform/sys/KelError.h"

#include <atomic>
#include <charconv>

namespace kel {

// This sequence is the file format and differs from the order of declaration. LoadFromStream must
// read the same sequence with the matching string kinds; a new field can only go at the end, or
// existing files would be misread.
void TLandXMLInfo::SaveToStream(TStream& S) const {
    WriteString(S, projectPhase);
    WriteString(S, applicationCriterion);
    WriteString(S, createdBy);
    WriteString(S, company);
    WriteString(S, horizontalDatum);
    WriteString(S, horizontalCoordinateSystemName);
    WriteString(S, verticalDatum);
    WriteString(S, differTP);
    WriteString(S, projectName);
    WriteValue(S, EpsgCodeNo);
    WriteUString(S, stratumMaindata);
    WriteString(S, OriginalApplication);
    WriteBoolean(S, bAreaPnts);
}

// Reads into a fresh record and assigns it last: an exception leaves this object unchanged, and
// fields absent from the stream get defaults, not their earlier values.
void TLandXMLInfo::LoadFromStream(TStream& S) {
    TLandXMLInfo r;
    ReadString(S, r.projectPhase);
    ReadString(S, r.applicationCriterion);
    ReadString(S, r.createdBy);
    ReadString(S, r.company);
    ReadString(S, r.horizontalDatum);
    ReadString(S, r.horizontalCoordinateSystemName);
    ReadString(S, r.verticalDatum);
    ReadString(S, r.differTP);
    // Sees only an end that falls between two fields; a stream cut inside a field is left to the
    // read call.
    auto atEnd = [&S] { return S.Position() >= S.Size(); };
    if (!atEnd())
        ReadString(S, r.projectName);
    if (!atEnd())
        ReadValue(S, r.EpsgCodeNo);
    if (!atEnd())
        ReadUString(S, r.stratumMaindata);
    if (!atEnd())
        ReadString(S, r.OriginalApplication);
    if (!atEnd())
        r.bAreaPnts = ReadBoolean(S);
    *this = std::move(r);
}

// The stored code does not follow later changes to the two datum texts, so call this again after
// changing them. It is 0 when they give no coordinate system.
int32_t TLandXMLInfo::MakeEpsgCode() {
    TLuCSInfo cs;
    cs.SetXMLAxisMode(horizontalDatum, horizontalCoordinateSystemName);
    EpsgCodeNo = cs.GetCSType() == csNone ? 0 : cs.GetEpsgCode();
    return EpsgCodeNo;
}

namespace {
// Relaxed order is enough because the number stands alone and no other data is published through
// it.
std::atomic<int32_t> gJLXMLVersion{kInitialJLXMLVersion};
} // namespace

int32_t JLXMLVersion() noexcept {
    return gJLXMLVersion.load(std::memory_order_relaxed);
}
void SetJLXMLVersion(int32_t Value) noexcept {
    gJLXMLVersion.store(Value, std::memory_order_relaxed);
}

// With the initial version 0x10300 the highest minor number is 3: "MlitLandXmlVer.1.2" leaves "2"
// and gives 2, while "MlitLandXmlVer.1.4" gives -1. A bare "2" is accepted as well.
int32_t GetCriteriaMinorVersion(std::string_view Criterion) {
    static constexpr std::string_view kPrefix = "MlitLandXmlVer.1.";
    std::string rest(Criterion);
    // The prefix is looked for at every position, not just the start. Adding to i instead of
    // subtracting from the size keeps the unsigned test right for texts shorter than the prefix.
    for (size_t i = 0; i + kPrefix.size() <= rest.size(); ++i)
        if (SameAscii(std::string_view(rest).substr(i, kPrefix.size()), kPrefix)) {
            rest.erase(i, kPrefix.size());
            break;
        }
    int32_t n = 0;
    if (!ParseInt32(rest, n))
        return -1;
    // Takes the middle byte of the version, so raising it with SetJLXMLVersion widens the accepted
    // range at once.
    const int32_t highest = (JLXMLVersion() >> 8) & 0xFF;
    return n > highest ? -1 : n;
}

bool IsExistingGrade(std::string_view Code) {
    return SameAscii(Code, "ExistingGrade");
}
bool IsFinishedGrade(std::string_view Code) {
    return SameAscii(Code, "FinishedGrade");
}
bool IsExtraFill(std::string_view Code) {
    return SameAscii(Code, "ExtraFill");
}
bool IsSubBase(std::string_view Code) {
    return SameAscii(Code, "SubBase");
}
bool IsSubGrade(std::string_view Code) {
    return SameAscii(Code, "SubGrade");
}
bool IsExcavation(std::string_view Code) {
    return SameAscii(Code, "Excavation");
}

std::string SurfaceCodeToLabel(std::string_view Code) {
    static constexpr std::pair<const char*, const char*> kLabels[] = {
        {"Carriageway", "車道"},
        {"CebterStrip", "中央帯"},
        {"RoadShoulder", "路肩"},
        {"StoppingLane", "停車帯"},
        {"SideWalk", "歩道"},
        {"PlantingZone", "植樹帯"},
        {"FrontageRoad", "副道"},
        {"Track", "軌道敷"},
        {"Separator", "分離帯"},
        {"MarginalStrip", "側帯"},
        {"SubBase", "路床面"},
        {"SubGrade", "路体面"},
        {"Excavation", "床堀/掘削"},
        {"SlopeFill", "法面-盛土"},
        {"SlopeCut", "法面-切土"},
        // The berm pair follows the slope pair: fill codes end in 盛土.
        {"BermFill", "小段-盛土"},
        {"BermCut", "小段-切土"},
        {"RetainingWall", "擁壁"},
        {"Drainage", "側溝"},
        {"Pavement", "舗装"},
        {"Other", "その他"},
        {"Crown", "堤防天端"},
        {"EarthWorkBaseLineFill", "土工面-盛土"},
        {"ExistingGrade", "現況地形！"},
        {"ExistingGround", "現況地形"},
        {"FinishedGrade", "計画道路面"},
        {"ExtraFill", "余盛堤防面"},
        {"ConstructionBase", "施工基面"},
        {"FormationLevel", "施工基面"},
        {"RoadSide", "保護路肩"},
        {"RoadSidePart", "平場"},
    };
    // The table is searched before the soil layer test, so a code listed here keeps its own label.
    for (const auto& [code, label] : kLabels)
        if (SameAscii(Code, code))
            return label;
    if (IsSoilLayerName(std::string(Code)))
        return "地層境界面";
    return {};
}

// ---------------------------------------------------------------------------

namespace {

// Adapts the record to the chunk interface, so that a mesh file can load, save and copy it without
// knowing its fields.
class TLandXMLInfoItem final : public TLuxChunkItem {
public:
    TLandXMLInfo Rec;
    // A damaged record reads as the defaults: the meshes stay readable.
    void LoadFromStream(TStream& S) override {
        TLandXMLInfo r;
        // Only EKelError is absorbed. Any other exception passes to the caller and leaves Rec as
        // it was.
        try {
            r.LoadFromStream(S);
        } catch (const EKelError&) {
            r = TLandXMLInfo();
        }
        Rec = std::move(r);
    }
    void SaveToStream(TStream& S) const override { Rec.SaveToStream(S); }
    // The copy holds its own Rec, so changing one file's record leaves the other's alone.
    std::unique_ptr<TLuxChunkItem> Clone() const override {
        return std::make_unique<TLandXMLInfoItem>(*this);
    }
};

std::unique_ptr<TLuxChunkItem> MakeLandXMLInfo() {
    return std::make_unique<TLandXMLInfoItem>();
}

// A file without its own coordinate system takes the one of its LandXML
// header.
void AdjustCsInfo(TLuxFile& Lux, const TLuDataTypeBoolean& Has) {
    // Has tells which chunks are present: a coordinate system of the file's own wins, and without
    // a header there is nothing to derive one from.
    if (Has[__LU_CSINFO__] || !Has[__LU_LANDXMLINFO__])
        return;
    TLuCSInfo* cs = LuxCsInfo(Lux);
    const TLandXMLInfo* info = LuxLandXMLInfo(Lux);
    // Either pointer is null when its chunk item is not installed.
    if (cs && info)
        cs->SetXMLAxisMode(info->horizontalDatum, info->horizontalCoordinateSystemName);
}

} // namespace

void InstallLandXMLLuxChunks() {
    // The hook needs both the coordinate system item and the header item, so both kinds are
    // registered here. Assigning the hook replaces any earlier one.
    InstallGisLuxChunks();
    RegisterLuxChunkItem(__LU_LANDXMLINFO__, &MakeLandXMLInfo);
    TLuxFile::AdjustCsInfoHook() = &AdjustCsInfo;
}

// The pointer leads into the chunk item itself and must not be kept longer than that item. It
// allows changes even though Lux is const.
TLandXMLInfo* LuxLandXMLInfo(const TLuxFile& Lux) {
    auto* item = Lux.ChunkItemAs<TLandXMLInfoItem>(__LU_LANDXMLINFO__);
    return item ? &item->Rec : nullptr;
}

} // namespace kel
