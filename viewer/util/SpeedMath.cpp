#include "viewer/util/SpeedMath.h"

#include "core/values/ToleranceMath.h"

namespace kel {

double SpeedAccel(double Kmh1, double Kmh2, double Len) {
    if (Len == 0.0 || Kmh1 + Kmh2 == 0.0)
        return 0.0;
    return DriveAcceleration(Kmh1, Kmh2, Len);
}

double SpeedDistance(double Kmh, double Acc, double T) {
    return DriveDistance(Kmh, Acc, T);
}

double SpeedTime(double Kmh, double Acc, double Len) {
    return DriveTime(Kmh, Acc, Len);
}

} // namespace kel
