#pragma once
// The values of the drive settings dialog: the ranges its entries are kept
// in, the braking sight distance by speed, the names of its choices, and
// what the dialog needs of the scene's routes.
#include "viewer/roadmodel/DriveInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TRDRouteData;

// Sight distance (m) of the first standard speed not below Kmh; 210 above 120 km/h.
double SightDistanceFromSpeed(double Kmh) noexcept;
// Sight distance (m) of an alignment's design-speed code.
double SightDistanceFromDesignCode(std::int32_t Code) noexcept;

double ClampKmh(double Kmh) noexcept;              // 1..9999, whole km/h
double ClampTransferLen(double Len) noexcept;      // 0..999 m
double ClampPauseTime(double Sec) noexcept;        // not negative
double ClampSwingAngle(double Deg) noexcept;       // 0..180
double ClampSightSize(double Metres) noexcept;     // 0.01..100
double ClampSightDistance(double Metres) noexcept; // 0..99999999
double ClampShiftAngle(double Rad) noexcept;       // radians, -180..180 degrees
// Every edited field of a drive setting kept in its range.
void ClampDriveInfo(TDriveInfo& D) noexcept;

extern const char* const kTwoScreenTypeNames[4];
// The division name of 0..3, empty otherwise.
std::string DivisionName(std::int32_t Idx);
extern const char* const kLengthTypeNames[2];

// The settings a drive starts from: with SpFlg the end of the range is
// pulled back by 5 m in the driving direction.
TDriveInfo DriveInfoForStart(const TDriveInfo& D) noexcept;

inline constexpr const char* kPauseNotInRange = "走行範囲内に停止位置が存在しません";

// What the drive settings dialog needs of the scene: the ordinary routes
// (intersection routes are not listed) with their drive settings.
class IDriveSettingsRoutes {
public:
    virtual ~IDriveSettingsRoutes() = default;
    virtual std::int32_t Count() const = 0;
    virtual std::string Name(std::int32_t i) const = 0;
    // The index of the route in the scene's route list.
    virtual std::int32_t SceneIndex(std::int32_t i) const = 0;
    virtual TDriveInfo& DriveInfo(std::int32_t i) = 0;
    // Cross-section area names of the route's current block, and the lane
    // names of one area.
    virtual std::vector<std::string> AreaNames(std::int32_t i) const = 0;
    virtual std::vector<std::string> LaneNames(std::int32_t i, std::int32_t Area) const = 0;
    virtual std::int32_t RunIdx(std::int32_t i, std::int32_t Area, bool Reverse) const = 0;
    virtual void SetRunIdx(std::int32_t i, std::int32_t Area, bool Reverse, std::int32_t Value) = 0;
    virtual void OutputRange(std::int32_t i, double& SSta, double& ESta) const = 0;
    virtual std::int32_t DesignSpeedCode(std::int32_t i) const = 0;
    // Intersection names of the scene (empty: no intersection routes).
    virtual std::vector<std::string> RvinNames() const = 0;
    // The route itself, for its interchange transfer chain (nil: the
    // interchange grid stays empty), and every route of the scene.
    virtual TRDRouteData* RouteData(std::int32_t /*i*/) { return nullptr; }
    virtual std::vector<TRDRouteData*> AllRoutes() { return {}; }
};

// The list position of scene route SceneIdx (-1: none), and back.
std::int32_t ListPosOfScene(const IDriveSettingsRoutes& R, std::int32_t SceneIdx);
std::int32_t SceneOfListPos(const IDriveSettingsRoutes& R, std::int32_t Pos);

} // namespace kel
