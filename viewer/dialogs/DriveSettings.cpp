/*
 * Supplies the value rules of the drive settings: sight distance lookups, range clamps for single
 * entries and for a whole TDriveInfo, the choice names, and the mapping between list positions and
 * scene route indexes. The clamps replace NaN and infinity with a fixed value first, because
 * std::clamp would let NaN through.
 */
#include "viewer/dialogs/DriveSettings.h"

#include "engine/roaddata/AraData.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
struct TSightRow {
    double Kmh, Dist;
};
// Rows must stay in rising speed order, as the lookup takes the first one that is not below the
// given speed: 45 km/h uses the 50 row and gives 55 m.
constexpr TSightRow kSightBySpeed[] = {{20, 20}, {25, 25}, {30, 30},  {35, 35},   {40, 40},
                                       {50, 55}, {60, 75}, {80, 110}, {100, 160}, {120, 210}};
// The same distances as above without the 25 and 35 km/h rows.
constexpr double kSightByStdIndex[] = {20, 30, 40, 55, 75, 110, 160, 210};
} // namespace

double SightDistanceFromSpeed(double Kmh) noexcept {
    for (const auto& r : kSightBySpeed)
        if (r.Kmh >= Kmh)
            return r.Dist;
    return 210;
}

double SightDistanceFromDesignCode(std::int32_t Code) noexcept {
    const int i = StdKmhIndex(Code);
    return (i >= 0 && i < 8) ? kSightByStdIndex[i] : 210;
}

double ClampKmh(double Kmh) noexcept {
    if (!std::isfinite(Kmh))
        return 1;
    // Rounding comes before the limits, so 0.4 becomes 0 and is then raised to 1.
    return std::clamp(std::round(Kmh), 1.0, 9999.0);
}
double ClampTransferLen(double Len) noexcept {
    return std::isfinite(Len) ? std::clamp(Len, 0.0, 999.0) : 0;
}
double ClampPauseTime(double Sec) noexcept {
    return std::isfinite(Sec) && Sec > 0 ? Sec : 0;
}
double ClampSwingAngle(double Deg) noexcept {
    return std::isfinite(Deg) ? std::clamp(Deg, 0.0, 180.0) : 0;
}
double ClampSightSize(double Metres) noexcept {
    // The lower limit keeps sizes above zero.
    return std::isfinite(Metres) ? std::clamp(Metres, 0.01, 100.0) : 0.01;
}
double ClampSightDistance(double Metres) noexcept {
    return std::isfinite(Metres) ? std::clamp(Metres, 0.0, 99999999.0) : 0;
}
double ClampShiftAngle(double Rad) noexcept {
    constexpr double kHalfTurn = 3.14159265358979323846;
    return std::isfinite(Rad) ? std::clamp(Rad, -kHalfTurn, kHalfTurn) : 0;
}

void ClampDriveInfo(TDriveInfo& D) noexcept {
    D.Kmh = ClampKmh(D.Kmh);
    D.EyeAngleH = ClampShiftAngle(D.EyeAngleH);
    D.EyeAngleV = ClampShiftAngle(D.EyeAngleV);
    D.SightDistance = ClampSightDistance(D.SightDistance);
    D.SightOffset = ClampSightSize(D.SightOffset);
    D.SightWidth = ClampSightSize(D.SightWidth);
    D.SightHeight = ClampSightSize(D.SightHeight);
    // Any value other than 1 falls back to 0, so the result can index kLengthTypeNames.
    D.LengthType = D.LengthType == 1 ? 1 : 0;
    D.TwoScreenType = std::clamp(D.TwoScreenType, 0, 3);
    for (auto& p : D.PauseInfoList) {
        p.Time = ClampPauseTime(p.Time);
        p.SwingAngleL = ClampSwingAngle(p.SwingAngleL);
        p.SwingAngleR = ClampSwingAngle(p.SwingAngleR);
        p.Mode = std::clamp(p.Mode, 0, 2);
    }
}

const char* const kTwoScreenTypeNames[4] = {"左右(縦横比を維持)", "上下(縦横比を維持)", "左右", "上下"};
const char* const kLengthTypeNames[2] = {"線形長", "弦長(直線距離)"};

std::string DivisionName(std::int32_t Idx) {
    return (Idx >= 0 && Idx < 4) ? kTwoScreenTypeNames[Idx] : "";
}

// Works on a copy, so the stored range is not shortened again at each start.
TDriveInfo DriveInfoForStart(const TDriveInfo& D) noexcept {
    TDriveInfo r = D;
    if (r.SpFlg) {
        // A reverse drive ends at the low station, so that one moves up: 100 becomes 105. Forward,
        // an end of 500 becomes 495.
        if (r.RevFlg)
            r.RSSta += 5;
        else
            r.RESta -= 5;
    }
    return r;
}

std::int32_t ListPosOfScene(const IDriveSettingsRoutes& R, std::int32_t SceneIdx) {
    for (std::int32_t i = 0; i < R.Count(); ++i)
        if (R.SceneIndex(i) == SceneIdx)
            return i;
    return -1;
}

// Accepts the -1 that ListPosOfScene gives for an unlisted route and passes it on as -1.
std::int32_t SceneOfListPos(const IDriveSettingsRoutes& R, std::int32_t Pos) {
    return (Pos >= 0 && Pos < R.Count()) ? R.SceneIndex(Pos) : -1;
}

} // namespace kel
