#pragma once
// A drive path as the movie recording and the model output see it: its
// length at a drive time, and the drive line's points.
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadview/ModelOutput.h"
#include "viewer/roadview/MovieOutput.h"

#include <vector>

namespace kel {

class TDrivePathMovie : public IMovieDrive {
public:
    explicit TDrivePathMovie(const TDriveRouteList& path) : FPath(path) {}
    double TotalTime() const override { return FPath.FDriveTime; }
    double PathLength() const override { return FPath.FDriveLen; }
    double LengthAtTime(double t) const override { return FPath.CalcTimeLength(t); }

private:
    const TDriveRouteList& FPath;
};

// Every section from its start length in 1 m steps and at its end: the
// path's point there, raised by the path's eye height.
std::vector<TDriveLinePoint> DriveLinePoints(const TDriveRouteList& path);

} // namespace kel
