#pragma once
// Uniform speed changes of a drive under the names the drive path uses:
// speeds in km/h, accelerations in m/s², lengths in metres, times in
// seconds. The formulas are the engine's (DriveAcceleration, DriveDistance,
// DriveTime); the acceleration over no distance is 0 here.
#include "core/values/ToleranceMath.h"

namespace kel {

// The acceleration of a uniform change from Kmh1 to Kmh2 over Len metres;
// 0 for a zero length or two zero speeds (no finite value exists).
double SpeedAccel(double Kmh1, double Kmh2, double Len);
// The distance after T seconds from Kmh with Acc.
double SpeedDistance(double Kmh, double Acc, double T);
// The time T >= 0 at which Acc/2·T² + Kmh/3.6·T reaches Len (0 without one).
double SpeedTime(double Kmh, double Acc, double Len);

} // namespace kel
