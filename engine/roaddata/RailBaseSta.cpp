#include "engine/roaddata/RailBaseSta.h"

#include "engine/roaddata/SyuGeoHelpers.h"

namespace kel {

bool TRailLineData::RestoreBaseSta_Core(bool SkipConvert, TTeskSYU* Syu, TTeskSYU* Base, double BaseSta,
                                        double& Result) {
    Result = BaseSta;
    if (!Base || SkipConvert || Base == Syu)
        return true;
    if (!Syu)
        return false;
    TTeskXYD xyd{};
    if (SyuXYDWithOffset(nullptr, Base, nullptr, BaseSta, xyd) != 0)
        return false;
    double sta = 0, xc = 0, yc = 0, dir = 0;
    if (!SyuNearestStaAll(nullptr, Syu, nullptr, xyd.xc, xyd.yc, sta, xc, yc, dir))
        return false;
    Result = sta;
    return true;
}

} // namespace kel
