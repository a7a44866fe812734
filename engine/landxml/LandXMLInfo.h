#pragma once
// The LandXML header settings that travel with mesh files (chunk 13) and the
// export options, the application-criterion version, the constant name
// tables and the surface codes of the desc attribute with their labels.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/tin/SurfaceList.h"

namespace kel {

class TStream;
class TLuxFile;

struct TLandXMLInfo {
    std::string projectName;
    std::string projectPhase;
    std::string applicationCriterion;
    std::string createdBy;
    std::string company;
    std::string horizontalDatum;
    std::string horizontalCoordinateSystemName;
    std::string verticalDatum;
    std::string differTP;
    int32_t EpsgCodeNo = 0;
    std::string stratumMaindata;
    std::string OriginalApplication = "(non)";
    bool bAreaPnts = false;

    // Thirteen fields: eight ANSI texts, the project name (ANSI), the EPSG
    // code, the stratum data (UTF-16), the original application (ANSI) and
    // the area-point flag; a stream ending before one of the last five
    // leaves it and the rest at their defaults.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    // The EPSG code of the datum and the zone text; stored and returned.
    int32_t MakeEpsgCode();
    bool operator==(const TLandXMLInfo&) const = default;
};

inline constexpr const char* StratumMainDataKinds[] = {"Surface", "CrossSect"};
inline constexpr const char* ImperialLinearUnits[] = {"foot", "USSurveyFoot", "inch", "mile"};
inline constexpr const char* MetricLinearUnits[] = {"millimeter", "centimeter", "meter", "kilometer"};
inline constexpr const char* BoundaryTypes[] = {"outer", "void", "island"};

// The highest criteria version offered for output, coded 0x01mmpp.
inline constexpr int32_t kInitialJLXMLVersion = 0x10300;
int32_t JLXMLVersion() noexcept;
void SetJLXMLVersion(int32_t Value) noexcept;

// The minor number of "MlitLandXmlVer.1.<n>" (the prefix removed once,
// ignoring case, the rest read as an integer); -1 when it is no integer or
// lies above the minor number of the highest output version.
int32_t GetCriteriaMinorVersion(std::string_view Criterion);

bool IsExistingGrade(std::string_view Code);
bool IsFinishedGrade(std::string_view Code);
bool IsExtraFill(std::string_view Code);
bool IsSubBase(std::string_view Code);
bool IsSubGrade(std::string_view Code);
bool IsExcavation(std::string_view Code);
// IsExistingGround, IsExistingGroundName and IsSoilLayerName: SurfaceList.h.
// The Japanese label of a surface code; empty for an unknown code.
std::string SurfaceCodeToLabel(std::string_view Code);

// The chunk-13 record of mesh files: registered for the process (with the
// coordinate-system rule of files that carry no chunk 17), idempotent.
void InstallLandXMLLuxChunks();
// The file's record, changed in place; null while it is not installed.
TLandXMLInfo* LuxLandXMLInfo(const TLuxFile& Lux);

} // namespace kel
