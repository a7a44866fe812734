#pragma once
// Drive settings of a route: speed, direction and range of the drive, eye
// and sight settings, the two-screen display and the pauses along the route.
// The stored part is a fixed 218-byte form; the pause list is stored as a
// block of its own; the fields behind it exist only while a path is built.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TRDRouteData;

struct TDrivePauseInfo {
    std::string Name;
    bool EnableFlg = false;
    std::int32_t Mode = 0; // 0 still, 1 swing left then right, 2 right then left
    std::int32_t RouteIdx = 0;
    double Sta = 0.0;
    double Offset = 0.0;
    double Time = 0.0;
    double SwingAngleL = 0.0, SwingAngleR = 0.0;
    std::string RvinName;

    // Every field equal; numbers compare exactly (a NaN is never equal).
    friend bool operator==(const TDrivePauseInfo& a, const TDrivePauseInfo& b);
    friend bool operator!=(const TDrivePauseInfo& a, const TDrivePauseInfo& b) { return !(a == b); }
};

// A pause with the defaults of a new one: zero, 3 s, swing 30 degrees each way.
TDrivePauseInfo DefaultPauseInfo();

inline constexpr int DriveInfoReservedSize = 97;
inline constexpr int DriveInfoStoredSize = 218;

struct TDriveInfo {
    double Kmh = 0.0;
    std::int32_t RouteIdx = 0;
    std::int32_t AreaIdx = 0;
    bool RevFlg = false;
    double RSSta = 0.0, RESta = 0.0;
    double EyeHeight = 0.0;
    double EyeAngleH = 0.0, EyeAngleV = 0.0;
    bool SightFlg = false;
    double SightDistance = 0.0, SightOffset = 0.0, SightWidth = 0.0, SightHeight = 0.0;
    bool DriveAll = false;
    double OffsetHorz = 0.0;
    std::int32_t LengthType = 0;
    bool EyeAxis = false, EyeAxisVS = false, CrestStop = false, NoStopInterfere = false, SpFlg = false;
    bool TwoScreenFlg = false;
    std::int32_t TwoScreenType = 0;
    double ChangeEyeHeight = 0.0;
    std::array<std::uint8_t, DriveInfoReservedSize> Reserved{};
    std::vector<TDrivePauseInfo> PauseInfoList;
    // Run-time fields, never stored.
    bool RevRoute = false;
    bool HalfMode = false;
    std::int32_t ConnectMode = 0;
    double ConnectLen = 0.0;
    TRDRouteData* RouteObj = nullptr;
    const TDrivePauseInfo* PauseInfo = nullptr;
};

// Default drive settings of a route. Road: the design speed of the
// alignment's speed class KmhClass (clamped to 0..9); railway: RailSpeed
// when HasRailSpeed, else 60. The drive range is the output range.
void InitDriveInfo(TDriveInfo& D, bool RoadMode, std::int32_t KmhClass, bool HasRailSpeed, double RailSpeed,
                   double PlotSSta, double PlotESta);

// The stored fields up to Reserved: exactly 218 bytes.
void WriteDriveInfoFixed(TStream& S, const TDriveInfo& D);
// Resets D to zero (pauses and run-time fields included), then reads 218 bytes.
void ReadDriveInfoFixed(TStream& S, TDriveInfo& D);
// The oldest forms: speed, route, area, direction, a discarded Int32 list,
// eye and sight fields; WithReserved adds the 97 reserved bytes. Reserved
// becomes zero; fields not in the form keep their values.
void ReadDriveInfoOld(TStream& S, TDriveInfo& D, bool WithReserved);

// One pause as its block content (RouteIdx before Mode).
void WritePauseInfo(TStream& S, const TDrivePauseInfo& P);
void ReadPauseInfo(TStream& S, TDrivePauseInfo& P);
// Int32 count, then one block per pause; the list is read whole or not at all.
void WritePauseList(TStream& S, const std::vector<TDrivePauseInfo>& L);
void ReadPauseList(TStream& S, std::vector<TDrivePauseInfo>& L);

} // namespace kel
